// The spectrum of a capture page's latest acquisition, beside its trace: the magnitude of every
// bin on a log scale, with the 12.5 kHz and 25 kHz bands the engine measures marked, so that a
// technician sees the noise and where the sensor hears. Handing it readings only copies them;
// the transform waits for the next paint, so the page's tick never pays for it.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QRect>
#include <vector>

#include "analysis/sample.h"

namespace zv {

struct CEngineSettings;

class CSpectrumView : public QFrame {
    Q_OBJECT

public:
    // The scale's ends, in readings (a bin's amplitude): a 12-bit board's quantisation noise lies
    // near the bottom, a full-scale tone near the top.
    static constexpr double kFloor = 1e-2;
    static constexpr double kCeiling = 1e4;
    // At most this many readings are transformed per acquisition (the latest whole blocks), so a
    // paint stays short whatever the settings.
    static constexpr int kMostReadings = 65536;

    explicit CSpectrumView(QWidget* parent = nullptr);

    // The rate and both bands from the engine's settings: "Test-12KHz" and "Test-25KHz" "Index"
    // and "Width" are bins of "Test" "Count" readings, marked in Hz at "Input" "Rate".
    void SetSettings(const CEngineSettings& settings);
    // Readings per second; the axis ends at half of it.
    void SetRate(int rate);
    // Marks band 0 (12.5 kHz) or 1 (25 kHz) from fromHz to toHz.
    void SetBand(int band, double fromHz, double toHz);
    // The readings of the latest acquisition, in blocks of blockLength (a power of two). Only
    // copied here; a length that is no power of two or longer than the readings shows nothing.
    void SetReadings(const CWordArray& readings, int blockLength);
    void Clear();

    // Where the spectrum is drawn (the view less the scale's figures), and the column of a
    // frequency in it.
    QRect PlotRect() const;
    int FrequencyToX(double hz) const;
    // The columns a band's mark covers, the full height of the plot.
    QRect BandRect(int band) const;
    static const char* BandLabel(int band);

    // Amplitude per bin (0 .. n/2) of the latest readings, averaged over their blocks; transforms
    // readings not yet transformed. Empty when there are none.
    const std::vector<double>& Magnitudes();
    double BinFrequency(int bin) const;
    // The frequency of the strongest bin above 0 Hz; 0 without readings.
    double PeakFrequency();
    // How often readings were transformed, and grid, bands and scale drawn, since creation.
    int GetTransforms() const { return m_nTransforms; }
    int GetBackgrounds() const { return m_nBackgrounds; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Transform();
    int FrequencyToX(const QRect& plot, double hz) const;
    int MagnitudeToY(const QRect& plot, double magnitude) const;
    void DrawGrid(QPainter& dc, const QRect& plot);
    // The decades' figures left of the plot, the frequencies' below it.
    void DrawScale(QPainter& dc, const QRect& plot);
    void DrawBands(QPainter& dc, const QRect& plot);
    void DrawSpectrum(QPainter& dc, const QRect& plot);

    int m_nRate = 62500;
    double m_dBandFrom[2] = {0.0, 0.0};
    double m_dBandTo[2] = {0.0, 0.0};
    CWordArray m_pending;  // the readings handed over, not yet transformed
    int m_nBlockLength = 0;
    bool m_bStale = false;
    int m_nTransforms = 0;
    // The transform's tables and working arrays, kept for the block length in use.
    int m_nTableLength = 0;
    std::vector<double> m_sine, m_cosine, m_window, m_re, m_im, m_power;
    std::vector<double> m_magnitudes;
    int m_nMagnitudeLength = 0;  // the block length the magnitudes were made with
    QPixmap m_background;        // grid, bands and scale, kept between paints
    bool m_bBackgroundStale = true;
    int m_nBackgrounds = 0;
};

}  // namespace zv
