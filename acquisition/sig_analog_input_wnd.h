// The live trace of a capture page: a small oscilloscope that takes a short block of readings
// from the page's channel (or a replay file) at each refresh and draws it over a grid. It takes
// turns with its page for the board through the acquisition turn.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/recording.h"
#include "analysis/sample.h"

namespace zv {

class CSigBlockSource;
class CTickClock;
class CTimerSource;

// Maps the point (x, y) of reading space into the client rectangle for a block of n readings:
// high on the top row, low on the bottom row, the last of n readings one n-th short of the right
// edge. With low equal to high every reading is on the middle row.
QPoint MapTracePoint(const QRect& client, int x, int y, int n, int low, int high);

class CSigAnalogInputWnd : public QFrame {
    Q_OBJECT

public:
    static constexpr int kTimerPeriod = 100;            // ms between ticks after the first refresh
    static constexpr std::int64_t kRateWindow = 10000;  // ms before the rate restarts

    // timers and clock must outlive the window.
    CSigAnalogInputWnd(CTimerSource& timers, const CTickClock& clock, QWidget* parent = nullptr);
    ~CSigAnalogInputWnd() override;

    void SetScale(int low, int high, int origin);
    void SetWidth(int count) { m_nWidth = count; }
    // Stores the delay of the first refresh and starts the timer.
    void SetRefresh(int ms);
    void ShowRate(bool show) { m_bShowRate = show; }
    // The page's channel; a channel ends any replay, none only detaches the input. It is scanned
    // through the timer source's Acquire, on the acquisition thread, which shares it.
    void AttachInput(std::shared_ptr<CSigBlockSource> input);
    // Detaches the input and plays the recording from its start, with a place of its own.
    void OpenReplay(const CRecording& recording);
    void CloseReplay() { m_replay.reset(); }
    void Start();
    void Stop();

    // The message text: stored only; the next paint shows it.
    void SetWindowText(const std::string& text) { m_strText = text; }
    const std::string& GetWindowText() const { return m_strText; }
    int GetWindowTextLength() const { return static_cast<int>(m_strText.size()); }

    bool IsTimerRunning() const { return m_nTimer != 0; }
    bool HasReplay() const { return m_replay.has_value(); }
    int GetLow() const { return m_nLow; }
    int GetHigh() const { return m_nHigh; }
    int GetOrigin() const { return m_nOrigin; }
    int GetWidth() const { return m_nWidth; }
    bool IsRateShown() const { return m_bShowRate; }
    int GetFrameCount() const { return m_nFrames; }
    // The readings of the last refresh, the polyline drawn from them, the zero line's row.
    const CWordArray& GetReadings() const { return m_readings; }
    const std::vector<QPoint>& GetPoints() const { return m_points; }
    int GetZeroRow() const { return m_ptZero.y(); }
    // How often the points were computed and the off-screen bitmap made, since creation.
    int GetPointBuilds() const { return m_nPointBuilds; }
    int GetBitmapBuilds() const { return m_nBitmapBuilds; }
    // "%6.1f FPS " as the paint would draw it now; empty when no figure is drawn.
    std::string RateText() const;

    // One timer tick: refresh when the turn is the trace's, then tick again in 100 ms.
    void OnTimer();
    // Takes the next block of readings and asks for a paint: from a replay at once, from the
    // channel once its scan comes back (a scan still under way is not asked for again).
    void Refresh();
    bool IsScanning() const { return m_bScanning; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBackground(QPainter& dc, const QRect& client);
    void DrawTrace(QPainter& dc, const QRect& client);
    void DrawText(QPainter& dc, const QRect& client);
    void KillTimer();
    void OnScanned(unsigned ticket, CWordArray readings);

    CTimerSource& m_timers;
    const CTickClock& m_clock;
    QColor m_crGrid{192, 192, 192};
    QColor m_crTrace{0, 0, 0};
    QColor m_crText{128, 0, 0};
    int m_nLow = 0;
    int m_nHigh = 4095;
    int m_nOrigin = 2048;
    CWordArray m_readings;
    std::vector<QPoint> m_points;
    bool m_bRebuildPoints = false;
    QBrush m_brGrid;  // made at the first paint (again only if the palette changes)
    QColor m_crGridBackground;
    QPoint m_ptZero{0, 0};
    bool m_bRemapZero = false;
    QPixmap m_bitmap;  // the off-screen bitmap, kept between paints
    int m_nTimer = 0;
    int m_nRefreshDelay = 40;
    int m_nWidth = 256;
    int m_nScanOptions = 8;
    std::shared_ptr<CSigBlockSource> m_pInput;
    bool m_bScanning = false;
    unsigned m_nScan = 0;  // the ticket of the latest scan asked for
    std::optional<CRecording> m_replay;
    std::string m_strText;
    int m_nFrames = 0;
    std::int64_t m_nRateStart = 0;
    bool m_bRateStarted = false;
    bool m_bShowRate = false;
    int m_nPointBuilds = 0;
    int m_nBitmapBuilds = 0;
};

}  // namespace zv
