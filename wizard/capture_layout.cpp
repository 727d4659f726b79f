/*
 * Lays a capture page out from rectangles given in dialog units, which CDialogUnits converts to
 * pixels from the page's font. Place and PlaceLineIn wrap each control in a layout item that the
 * layout owns until takeAt hands it out. On each setGeometry the room beyond the minimum size is
 * measured once; each ordinary control is moved and stretched by its shares of it through
 * Stretched, while the trace, the spectrum and the spectrum's label are skipped there and placed
 * by SplitLineIn. PlaceLineIn must come before the first layout pass for the split to take place.
 */
#include "capture_layout.h"

#include <QFontMetrics>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <cmath>

namespace zv {

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The alphabet's advance divided by 26 is twice the average letter width; adding 1 and halving
    // rounds it. Example: an advance of 364 gives 14, then (14 + 1) / 2 = 7 pixels.
    m_nBaseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_nBaseY = metrics.height();
}

CCaptureLayout::CCaptureLayout(QWidget* page, const QSize& minimum)
    : QLayout(page), m_minimum(minimum) {
    // No margins: the rectangles are offsets from the bounds' top left as they stand.
    setContentsMargins(0, 0, 0, 0);
}

CCaptureLayout::~CCaptureLayout() {
    // Only the items still held are deleted; an item taken by takeAt belongs to its caller.
    for (CEntry& entry : m_entries) {
        delete entry.item;
    }
}

void CCaptureLayout::Place(QWidget* control, const QRect& rect, CShare share) {
    addChildWidget(control);
    m_entries.push_back({new QWidgetItem(control), rect, share});
}

void CCaptureLayout::PlaceLineIn(QWidget* trace, QWidget* spectrum, QWidget* spectrumLabel,
                                 const QRect& area, const QRect& label, CShare share, int gap,
                                 int minSpectrum) {
    for (QWidget* control : {trace, spectrum, spectrumLabel}) {
        addChildWidget(control);
        // These entries get no rectangle or share because setGeometry leaves them to SplitLineIn;
        // they are still listed so that count, itemAt and takeAt see them.
        m_entries.push_back({new QWidgetItem(control), {}, {}});
    }
    m_pTrace = trace;
    m_pSpectrum = spectrum;
    m_pSpectrumLabel = spectrumLabel;
    // m_lineIn carries no item; Stretched uses only its rectangle and shares.
    m_lineIn = {nullptr, area, share};
    m_rcSpectrumLabel = label;
    m_nGap = gap;
    m_nMinSpectrum = minSpectrum;
}

QLayoutItem* CCaptureLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = m_entries[index].item;
    m_entries.erase(m_entries.begin() + index);
    // A Line In control that leaves the page is placed no more.
    if (item->widget() == m_pTrace) {
        m_pTrace = nullptr;
    } else if (item->widget() == m_pSpectrum || item->widget() == m_pSpectrumLabel) {
        m_pSpectrum = nullptr;
        m_pSpectrumLabel = nullptr;
    }
    return item;
}

QSize CCaptureLayout::sizeHint() const {
    if (m_pSpectrum == nullptr || m_lineIn.share.width <= 0.0) {
        return m_minimum;
    }
    // The extra width makes the area grow by at least gap plus minSpectrum. Example: gap 8,
    // minSpectrum 200 and width share 0.5 give ceil(416) = 416 extra pixels, which widens the area
    // by 208.
    const int extra = static_cast<int>(std::ceil((m_nGap + m_nMinSpectrum) / m_lineIn.share.width));
    return m_minimum + QSize(extra, 0);
}

void CCaptureLayout::setGeometry(const QRect& bounds) {
    QLayout::setGeometry(bounds);
    // Below the minimum size the room is held at 0, so controls never shrink below their
    // rectangles.
    const int dx = std::max(0, bounds.width() - m_minimum.width());
    const int dy = std::max(0, bounds.height() - m_minimum.height());
    for (CEntry& entry : m_entries) {
        QWidget* control = entry.item->widget();
        // Straight to the control: its item would bound the rectangle by the control's size
        // hint, and the page is laid out to these rectangles.
        if (control != nullptr && !IsLineIn(control)) {
            control->setGeometry(Stretched(entry, bounds.topLeft(), dx, dy));
        }
    }
    if (m_pTrace != nullptr) {
        SplitLineIn(bounds.topLeft(), dx, dy);
    }
}

// Edges are rounded rather than sizes, so controls that share an edge keep sharing it.
QRect CCaptureLayout::Stretched(const CEntry& entry, const QPoint& origin, int dx, int dy) {
    const CShare& s = entry.share;
    const QRect& r = entry.rect;
    // Example: dx 3 with x share 0.5 and width share 0.5 moves the left edge by round(1.5) = 2 and
    // the right by 3; a neighbour whose right edge has share 0.5 also moves it by 2, so the two
    // still meet.
    const int left = r.x() + static_cast<int>(std::lround(s.x * dx));
    const int right = r.x() + r.width() + static_cast<int>(std::lround((s.x + s.width) * dx));
    const int top = r.y() + static_cast<int>(std::lround(s.y * dy));
    const int bottom = r.y() + r.height() + static_cast<int>(std::lround((s.y + s.height) * dy));
    return QRect(left, top, right - left, bottom - top).translated(origin);
}

void CCaptureLayout::SplitLineIn(const QPoint& origin, int dx, int dy) {
    const QRect area = Stretched(m_lineIn, origin, dx, dy);
    const int minimum = m_lineIn.rect.width();
    // Example: a 600-pixel area with a 250-pixel trace minimum, gap 8 and minSpectrum 200 has
    // room, since 600 is at least 458.
    const bool room = m_pSpectrum != nullptr && area.width() >= minimum + m_nGap + m_nMinSpectrum;
    // Continuing the example: the trace gets max(250, 296) = 296 pixels, and the spectrum starts
    // 304 pixels in with the remaining 296.
    const int width = room ? std::max(minimum, (area.width() - m_nGap) / 2) : area.width();
    m_pTrace->setGeometry(QRect(area.topLeft(), QSize(width, area.height())));
    if (m_pSpectrum == nullptr) {
        return;
    }
    if (room) {
        const QRect spectrum(area.left() + width + m_nGap, area.top(),
                             area.width() - width - m_nGap, area.height());
        m_pSpectrum->setGeometry(spectrum);
        // The label keeps its own size and height on the page and only follows the spectrum's left
        // edge.
        m_pSpectrumLabel->setGeometry(spectrum.left(), m_rcSpectrumLabel.top() + origin.y(),
                                      m_rcSpectrumLabel.width(), m_rcSpectrumLabel.height());
    }
    // When isHidden equals room, the spectrum's visibility disagrees with the room available, so
    // it and its label are switched only then.
    if (m_pSpectrum->isHidden() == room) {
        m_pSpectrum->setVisible(room);
        m_pSpectrumLabel->setVisible(room);
    }
}

}  // namespace zv
