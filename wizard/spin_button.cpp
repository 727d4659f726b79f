/*
 * Attaches arrow buttons to a line edit and steps the pressure it holds. The buttons and the Up
 * and Down keys, caught by an event filter on the edit, all call StepBy. StepBy parses the edit's
 * text, moves it to a neighbouring tenth within 0 to 9999 and writes it back with one decimal.
 */
#include "spin_button.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/c_locale.h"
#include "job/pressure_text.h"

namespace zv {

CSpinButton::CSpinButton(QLineEdit* buddy, QWidget* parent) : QWidget(parent), m_pBuddy(buddy) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("up"));
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("down"));
    for (QToolButton* button : {up, down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Each button is half the edit's height but at least 8 pixels; NoFocus keeps the focus in
        // the edit while clicking.
        button->setFixedSize(16, std::max(8, buddy->sizeHint().height() / 2));
        layout->addWidget(button);
    }
    connect(up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
    buddy->installEventFilter(this);
}

void CSpinButton::StepBy(int steps) {
    // The box takes either decimal mark; what it holds is stepped in tenths, so 4.2 goes to 4.3
    // and back, and a value between tenths moves to the next one in the step's direction.
    const std::optional<double> typed = ParsePressure(m_pBuddy->text().toStdString());
    // Text that does not parse, or parses to a non-finite value, counts as 0, so a step up gives
    // 0.1 and a step down clamps to 0.0.
    const double value = typed && std::isfinite(*typed) ? *typed : 0.0;
    const double tenths = value * kStepsPerUnit;
    // For 4.25, tenths is 42.5: up floors to 42 and gives 4.3, down ceils to 43 and gives 4.2. The
    // 1e-6 makes 41.9999… from 4.2 count as 42, so up gives 4.3 rather than 4.2.
    const double from = steps > 0 ? std::floor(tenths + 1e-6) : std::ceil(tenths - 1e-6);
    const double next = std::clamp((from + steps) / kStepsPerUnit, static_cast<double>(kMinimum),
                                   static_cast<double>(kMaximum));
    m_pBuddy->setText(QString::fromStdString(FormatC("%.1f", next)));
}

bool CSpinButton::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the edit are caught; Up and Down are consumed so the edit never sees
    // them, and every other event passes on.
    if (watched == m_pBuddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
