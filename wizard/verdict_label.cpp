/*
 * Paints a status word on a rounded, colored plate. SetStatus loads the word by string id, and
 * KindOf maps the id to passed, failed, pending or none, which chooses the plate's color.
 * paintEvent shrinks a bold font from kScale times the base size until the word fits. sizeHint
 * reserves room for "INPUT-FAILED" at full scale.
 */
#include "verdict_label.h"

#include <QPainter>
#include <QPainterPath>

#include "base/string_table.h"

namespace zv {
namespace {

// The word stands this much larger than the page's text, less where the plate is too narrow.
constexpr double kScale = 1.6;

}  // namespace

CVerdictLabel::CVerdictLabel(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Status"));
}

// Id 0 means nothing is shown; any id not listed counts as pending and gets the amber plate.
CVerdictLabel::EKind CVerdictLabel::KindOf(int id) {
    switch (id) {
        case 0:
            return EKind::None;
        case kIdsStatusOk:
        case kIdsResultGood:
            return EKind::Passed;
        case kIdsStatusLow:
        case kIdsStatusHigh:
        case kIdsStatusNoisey:
        case kIdsLeak:
        case kIdsResultFail:
        case kIdsResultInputFailed:
            return EKind::Failed;
        default:
            return EKind::Pending;
    }
}

QColor CVerdictLabel::PlateColor(EKind kind) {
    switch (kind) {
        case EKind::Passed:
            return QColor(0, 128, 0);
        case EKind::Failed:
            return QColor(192, 0, 0);
        case EKind::Pending:
            return QColor(230, 160, 0);
        case EKind::None:
            break;
    }
    return QColor();
}

void CVerdictLabel::SetStatus(int id) {
    m_strText = id != 0 ? QString::fromStdString(LoadString(id)) : QString();
    // An id that loads an empty string also yields None, so nothing is painted.
    m_kind = m_strText.isEmpty() ? EKind::None : KindOf(id);
    setAccessibleDescription(m_strText);
    update();
}

QSize CVerdictLabel::sizeHint() const {
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * kScale);
    const QFontMetrics metrics(big);
    // Width is the widest word plus one line height of padding; height is one and a half lines.
    return {metrics.horizontalAdvance(QStringLiteral("INPUT-FAILED")) + metrics.height(),
            metrics.height() * 3 / 2};
}

void CVerdictLabel::paintEvent(QPaintEvent*) {
    if (m_kind == EKind::None) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, 4, 4);
    painter.fillPath(path, PlateColor(m_kind));

    // As large as the plate allows, up to the scale.
    QFont big = font();
    big.setBold(true);
    // pointSizeF is not positive for a font sized in pixels, so 9 points stands in as the base.
    const double base = big.pointSizeF() > 0 ? big.pointSizeF() : 9.0;
    // Example: a base of 10 tries 16, 15.5 and so on down to about 7. If no size fits, the last
    // size tried stays, even if the word overflows.
    const int room = width() - height() / 2;
    for (double size = base * kScale; size >= base * 0.7; size -= 0.5) {
        big.setPointSizeF(size);
        const QFontMetrics metrics(big);
        if (metrics.horizontalAdvance(m_strText) <= room && metrics.height() <= height()) {
            break;
        }
    }
    painter.setFont(big);
    // Black text on the amber plate, white on green and red.
    painter.setPen(m_kind == EKind::Pending ? QColor(Qt::black) : QColor(Qt::white));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
}

}  // namespace zv
