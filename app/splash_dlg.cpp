#include "splash_dlg.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "report/report_data.h"

namespace zv {

CSplashDlg::CSplashDlg(QWidget* parent, int showMs)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_nShowMs(showMs) {
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    outer->addWidget(frame);

    auto* grid = new QHBoxLayout(frame);
    auto* left = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(frame);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    head->addWidget(icon);
    auto* product = new QLabel(tr("Tenvik Zevodu"), frame);
    QFont big = product->font();
    big.setBold(true);
    product->setFont(big);
    head->addWidget(product);
    head->addStretch(1);
    left->addLayout(head);
    auto* line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    left->addWidget(line);
    // The edition names the platform it runs on.
    left->addWidget(new QLabel(tr("Linux"), frame));
    // The version in the one form the About box, the record and the archive show too.
    left->addWidget(
        new QLabel(tr("Version %1").arg(QString::fromStdString(ProgramVersion())), frame));
    left->addWidget(new QLabel(tr("Copyright (C) 2011 Tenvik"), frame));
    left->addWidget(new QLabel(tr("All rights reserved."), frame));
    grid->addLayout(left, 1);

    auto* exitColumn = new QVBoxLayout;
    exitColumn->addStretch(1);
    // It opens the tester at once: a button saying "Exit" would read as leaving it.
    auto* exit = new QPushButton(tr("&Continue"), frame);
    exit->setObjectName(QStringLiteral("1002"));
    exit->setMinimumSize(88, 30);
    exitColumn->addWidget(exit);
    grid->addSpacing(48);
    grid->addLayout(exitColumn);
    // The button only shortens the wait; start-up goes on.
    connect(exit, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

void CSplashDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    adjustSize();
    const QWidget* owner = parentWidget();
    const QRect area = owner != nullptr
                           ? owner->frameGeometry()
                           : (screen() != nullptr ? screen()->availableGeometry() : QRect());
    if (area.isValid()) {
        move(area.center() - rect().center());
    }
    if (m_nTimerId == 0) {
        m_nTimerId = startTimer(m_nShowMs);
    }
}

void CSplashDlg::timerEvent(QTimerEvent*) {
    killTimer(m_nTimerId);
    m_nTimerId = 0;
    done(QDialog::Accepted);
}

}  // namespace zv
