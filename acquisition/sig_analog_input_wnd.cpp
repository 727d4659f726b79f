/*
 * A QFrame that shows a live trace of readings, driven by a timer on the shared timer source. Each
 * tick refreshes only when the acquisition turn belongs to the trace, then re-arms. A refresh
 * takes a block from the attached channel or from the replay. The channel is scanned through
 * Acquire and its block comes back through OnScanned with a ticket; the replay is read at once.
 * Painting renders grid, rate text, trace and message into an off-screen pixmap, then copies it to
 * the window. m_bRemapZero and m_bRebuildPoints mark the cached zero row and polyline as stale.
 */
#include "sig_analog_input_wnd.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "acquisition/acquisition_turn.h"
#include "acquisition/timer_source.h"
#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/tick_clock.h"

namespace zv {
namespace {

// An 8 x 8 cell whose right column and bottom row are grid lines.
QBrush MakeGridBrush(const QColor& grid, const QColor& background) {
    // The brush tiles this cell, so its bottom row and right column repeat every 8 pixels in both
    // directions.
    QImage cell(8, 8, QImage::Format_RGB32);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool line = row == 7 || column == 7;
            cell.setPixelColor(column, row, line ? grid : background);
        }
    }
    return QBrush(QPixmap::fromImage(cell));
}

}  // namespace

// Example: a client 257 wide and 101 high gives width 256 and height 100. With n 256, x 128 lands
// in column 128. With low 0 and high 4095, the reading 2048 gives (2048 - 4095) * 100 / (0 - 4095)
// = 49.99, so row 50.
QPoint MapTracePoint(const QRect& client, int x, int y, int n, int low, int high) {
    const double width = client.width() - 1;
    const double height = client.height() - 1;
    // With n of zero or less every point falls in the left column.
    const double column = n > 0 ? static_cast<double>(x) * width / n : 0.0;
    // A scale without extent draws everything on the middle row rather than dividing by zero.
    const double row =
        low == high ? height / 2.0 : static_cast<double>(y - high) * height / (low - high);
    return {client.left() + static_cast<int>(std::lround(column)),
            client.top() + static_cast<int>(std::lround(row))};
}

CSigAnalogInputWnd::CSigAnalogInputWnd(CTimerSource& timers, const CTickClock& clock,
                                       QWidget* parent)
    : QFrame(parent), m_timers(timers), m_clock(clock) {
    // Every pixel is painted from the off-screen bitmap, so no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

// Any pending tick is removed, because its callback holds a pointer to this window.
CSigAnalogInputWnd::~CSigAnalogInputWnd() {
    KillTimer();
}

void CSigAnalogInputWnd::SetScale(int low, int high, int origin) {
    // An unchanged scale keeps the cached zero row and points and asks for no paint.
    if (low == m_nLow && high == m_nHigh && origin == m_nOrigin) {
        return;
    }
    m_nLow = low;
    m_nHigh = high;
    m_nOrigin = origin;
    m_bRemapZero = true;
    m_bRebuildPoints = true;
    update();
}

// Only the first tick waits ms; OnTimer re-arms with kTimerPeriod.
void CSigAnalogInputWnd::SetRefresh(int ms) {
    m_nRefreshDelay = ms;
    Start();
}

void CSigAnalogInputWnd::AttachInput(std::shared_ptr<CSigBlockSource> input) {
    // Only a real channel ends the replay; null leaves it in place.
    if (input != nullptr) {
        m_replay.reset();
    }
    m_pInput = std::move(input);
    // A scan of the channel before is no trace of this one.
    ++m_nScan;
    // The bumped ticket makes OnScanned drop the old scan when it returns, and clearing the flag
    // lets the next Refresh start a scan of the new input at once.
    m_bScanning = false;
}

void CSigAnalogInputWnd::OpenReplay(const CRecording& recording) {
    AttachInput(nullptr);
    m_replay.emplace(recording);
    m_replay->Rewind();
}

void CSigAnalogInputWnd::Start() {
    // Stopping first leaves at most one timer armed, and the frame count and rate window restart
    // from now.
    Stop();
    m_nTimer = m_timers.SetTimer(m_nRefreshDelay, [this] { OnTimer(); });
    m_nFrames = 0;
    m_nRateStart = m_clock.NowMs();
    m_bRateStarted = true;
}

void CSigAnalogInputWnd::Stop() {
    KillTimer();
    m_nFrames = 0;
    m_bRateStarted = false;
}

void CSigAnalogInputWnd::KillTimer() {
    if (m_nTimer != 0) {
        m_timers.KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CSigAnalogInputWnd::OnTimer() {
    // A tick arriving after Stop has cleared the handle does nothing and does not re-arm.
    if (m_nTimer == 0) {
        return;
    }
    KillTimer();
    // The turn is busy during the refresh and handed to the page afterwards; on any other turn the
    // tick only re-arms.
    if (GetAcquisitionTurn() == kTurnTrace) {
        SetAcquisitionTurn(kTurnBusy);
        Refresh();
        SetAcquisitionTurn(kTurnPage);
    }
    m_nTimer = m_timers.SetTimer(kTimerPeriod, [this] { OnTimer(); });
}

void CSigAnalogInputWnd::Refresh() {
    // Points are marked stale even before a new block arrives, so the next paint recomputes them
    // from the readings already held.
    m_bRebuildPoints = true;
    update();
    ++m_nFrames;
    if (m_pInput && !m_bScanning) {
        m_bScanning = true;
        const unsigned ticket = ++m_nScan;
        auto readings = std::make_shared<CWordArray>();
        m_timers.Acquire(
            [input = m_pInput, readings, width = m_nWidth, options = m_nScanOptions] {
                try {
                    input->ScanBlock(*readings, width, options);
                } catch (...) {
                    // A failed scan leaves an empty trace until a later one succeeds.
                    readings->clear();
                }
            },
            [wnd = QPointer<CSigAnalogInputWnd>(this), ticket, readings] {
                // The QPointer is null once the window is destroyed, so a late result is dropped.
                if (wnd) {
                    wnd->OnScanned(ticket, std::move(*readings));
                }
            });
    } else if (!m_pInput && m_replay) {
        // A replay is read here on the calling thread, and only when no channel is attached.
        try {
            m_replay->ScanBlock(m_readings, m_nWidth, m_nScanOptions);
        } catch (...) {
            m_readings.clear();
        }
    }
    const std::int64_t now = m_clock.NowMs();
    // Example: 250 frames counted when the window passes 10000 ms read about 25 FPS, and then the
    // count restarts.
    if (m_bRateStarted && now - m_nRateStart > kRateWindow) {
        m_nFrames = 0;
        m_nRateStart = now;
    }
}

void CSigAnalogInputWnd::OnScanned(unsigned ticket, CWordArray readings) {
    // A stale ticket is ignored and leaves m_bScanning as it is.
    if (ticket != m_nScan) {
        return;
    }
    m_bScanning = false;
    m_readings = std::move(readings);
    m_bRebuildPoints = true;
    update();
}

std::string CSigAnalogInputWnd::RateText() const {
    const std::int64_t now = m_clock.NowMs();
    // Equal times would divide by zero, so no figure is given then.
    if (!m_bShowRate || !m_bRateStarted || now == m_nRateStart) {
        return {};
    }
    // Example: 50 frames over 2000 ms give 25.0, padded to six characters as "  25.0 FPS ".
    return FormatC("%6.1f FPS ", m_nFrames * 1000.0 / static_cast<double>(now - m_nRateStart));
}

void CSigAnalogInputWnd::paintEvent(QPaintEvent*) {
    const QRect client = contentsRect();
    if (client.isEmpty()) {
        return;
    }
    // The zero row depends on the height, so a new pixmap size also remaps it.
    if (m_bitmap.size() != client.size()) {
        m_bitmap = QPixmap(client.size());
        m_bRemapZero = true;
        ++m_nBitmapBuilds;
    }
    const QRect local(QPoint(0, 0), client.size());
    {
        QPainter dc(&m_bitmap);
        DrawBackground(dc, local);
        DrawTrace(dc, local);
        DrawText(dc, local);
    }
    QPainter window(this);
    window.drawPixmap(client.topLeft(), m_bitmap);
    drawFrame(&window);
}

void CSigAnalogInputWnd::DrawBackground(QPainter& dc, const QRect& client) {
    const QColor background = palette().color(QPalette::Base);
    if (m_bRemapZero) {
        m_bRemapZero = false;
        // Default scale 0, 4095, origin 2048 and height 100 give zero row 50, brush origin 50 % 8
        // + 1 = 3, and grid rows 10, 18, ..., 50.
        m_ptZero = MapTracePoint(client, 0, m_nOrigin, 1, m_nLow, m_nHigh);
    }
    // Puts a horizontal grid line on the zero line; the vertical lines fall on columns 7, 15, ...
    dc.setBrushOrigin(0, m_ptZero.y() % 8 + 1);
    // The brush is rebuilt when none exists yet or the palette's base colour has changed.
    if (m_brGrid.style() == Qt::NoBrush || m_crGridBackground != background) {
        m_brGrid = MakeGridBrush(m_crGrid, background);
        m_crGridBackground = background;
    }
    dc.fillRect(client, m_brGrid);
    dc.setBrushOrigin(0, 0);

    const std::string rate = RateText();
    if (!rate.empty()) {
        const QString text = QString::fromStdString(rate);
        // The rate text's box is cleared to the background so the grid does not show through it.
        const QRect box = dc.boundingRect(client, Qt::AlignLeft | Qt::AlignTop, text);
        dc.fillRect(box, background);
        // In the palette's text colour: the light grid colour is hard to read on the background.
        dc.setPen(palette().color(QPalette::Text));
        dc.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

void CSigAnalogInputWnd::DrawTrace(QPainter& dc, const QRect& client) {
    // With fewer than two readings neither the zero line nor the trace is drawn.
    if (m_readings.size() < 2) {
        return;
    }
    if (m_bRebuildPoints) {
        m_bRebuildPoints = false;
        ++m_nPointBuilds;
        // The smaller and larger bound are used, so an inverted scale still clamps; MapTracePoint
        // then draws it upside down.
        const int lo = std::min(m_nLow, m_nHigh);
        const int hi = std::max(m_nLow, m_nHigh);
        const int n = static_cast<int>(m_readings.size());
        m_points.resize(m_readings.size());
        for (int i = 0; i < n; ++i) {
            const int reading = std::clamp<int>(m_readings[i], lo, hi);
            m_points[i] = MapTracePoint(client, i, reading, n, m_nLow, m_nHigh);
        }
    }
    dc.setPen(QPen(m_crTrace, 1));
    // The zero row comes from DrawBackground, which paintEvent always runs first.
    dc.drawLine(client.left(), m_ptZero.y(), client.right(), m_ptZero.y());
    dc.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
}

void CSigAnalogInputWnd::DrawText(QPainter& dc, const QRect& client) {
    if (m_strText.empty()) {
        return;
    }
    dc.setFont(font());
    dc.setPen(m_crText);
    dc.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(m_strText));
}

}  // namespace zv
