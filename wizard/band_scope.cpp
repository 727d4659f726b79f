/*
 * Draws the spectrum view: SetReadings only copies readings and marks them stale, and the next
 * Magnitudes call (from a paint or PeakFrequency) runs Transform, which averages the power of
 * every whole block's windowed FFT into one amplitude per bin. The grid, band marks and scale
 * figures are painted into a cached pixmap that a new rate, a new band, a palette or font change,
 * or a resize invalidates. Each paint copies that pixmap and draws the spectrum line over it.
 * PlotRect, FrequencyToX and MagnitudeToY share one mapping: frequency runs linearly from 0 to
 * half the rate, amplitude logarithmically from kFloor to kCeiling.
 */
#include "band_scope.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/engine_settings.h"
#include "analysis/sig_fft.h"
#include "sample_list_ctrl.h"

namespace zv {
namespace {

// Vertical grid lines fall every 5 kHz and frequency figures every 10 kHz; both loops stop below
// half the rate.
constexpr int kGridStepHz = 5000;
constexpr int kLabelStepHz = 10000;
const QColor kGridColor(192, 192, 192);
const QColor kScaleColor(128, 128, 128);
const QColor kSpectrumColor(0, 0, 0);

constexpr int kFirstDecade = -2;  // kFloor
constexpr int kLastDecade = 4;    // kCeiling

// Negative exponents keep as many decimals as needed, so -2 gives "0.01"; the others print as
// whole numbers, so 4 gives "10000".
QString DecadeText(int exponent) {
    return exponent < 0 ? QString::number(std::pow(10.0, exponent), 'f', -exponent)
                        : QString::number(static_cast<long>(std::lround(std::pow(10.0, exponent))));
}

}  // namespace

CSpectrumView::CSpectrumView(QWidget* parent) : QFrame(parent) {
    // paintEvent covers the whole contents from the background pixmap, so Qt need not erase the
    // widget before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void CSpectrumView::SetSettings(const CEngineSettings& settings) {
    SetRate(settings.m_nRate);
    // Band 0 and band 1 both come from the settings' BandEdges; SetBand puts each pair in order.
    for (int band = 0; band < 2; ++band) {
        const CBandEdges edges = settings.BandEdges(band);
        SetBand(band, edges.m_dLow, edges.m_dHigh);
    }
}

void CSpectrumView::SetRate(int rate) {
    // Only a different rate invalidates the background, because the grid, the bands' columns and
    // the figures all depend on it.
    if (rate != m_nRate) {
        m_nRate = rate;
        m_bBackgroundStale = true;
        update();
    }
}

void CSpectrumView::SetBand(int band, double fromHz, double toHz) {
    if (band < 0 || band > 1) {
        return;
    }
    // Ordering the pair keeps BandRect's left edge from lying right of its right edge.
    m_dBandFrom[band] = std::min(fromHz, toHz);
    m_dBandTo[band] = std::max(fromHz, toHz);
    m_bBackgroundStale = true;
    update();
}

void CSpectrumView::SetReadings(const CWordArray& readings, int blockLength) {
    // Only the latest whole blocks are kept; assign reuses the buffer, so a tick allocates
    // nothing once the first acquisition has been seen.
    m_nBlockLength = blockLength;
    // Example: blockLength 1000 is refused as no power of two, and 1024 with only 900 readings is
    // refused as too short; either way nothing is shown.
    if (!IsPowerOfTwo(blockLength) || blockLength < 2 || blockLength > kMostReadings ||
        readings.size() < static_cast<std::size_t>(blockLength)) {
        m_pending.clear();
    } else {
        const std::size_t n = static_cast<std::size_t>(blockLength);
        // Example: 100000 readings in blocks of 1024 give min(97, 64) = 64 blocks, so the last
        // 65536 readings are kept; 5000 readings give 4 blocks, the last 4096.
        const std::size_t blocks =
            std::min(readings.size() / n, static_cast<std::size_t>(kMostReadings) / n);
        m_pending.assign(readings.end() - static_cast<std::ptrdiff_t>(blocks * n), readings.end());
    }
    // Marked stale even when cleared, so that the next Magnitudes call empties the curve instead
    // of showing the previous one.
    m_bStale = true;
    update();
}

void CSpectrumView::Clear() {
    m_pending.clear();
    m_bStale = true;
    update();
}

QRect CSpectrumView::PlotRect() const {
    QRect plot = contentsRect();
    const QFontMetrics metrics(font());
    // The left strip is as wide as the widest decade figure "10000" plus 6 pixels; the bottom
    // strip is one text line plus 2.
    const int left = metrics.horizontalAdvance(DecadeText(kLastDecade)) + 6;
    const int bottom = metrics.height() + 2;
    // The scale's figures get a strip beside and one below the plot where the view has room.
    if (plot.width() > 4 * left && plot.height() > 4 * bottom) {
        plot.adjust(left, 0, 0, -bottom);
    }
    return plot;
}

int CSpectrumView::FrequencyToX(double hz) const {
    return FrequencyToX(PlotRect(), hz);
}

int CSpectrumView::FrequencyToX(const QRect& plot, double hz) const {
    const double top = m_nRate / 2.0;
    if (top <= 0.0 || plot.width() < 1 || !std::isfinite(hz)) {
        return plot.left();
    }
    // Frequencies outside 0 to half the rate are clamped to the plot's edges. Example: rate 62500
    // gives top 31250, so 12500 Hz on a 501-pixel plot lands 0.4 * 500 = 200 columns in.
    const double column = std::clamp(hz / top, 0.0, 1.0) * (plot.width() - 1);
    return plot.left() + static_cast<int>(std::lround(column));
}

QRect CSpectrumView::BandRect(int band) const {
    const QRect plot = PlotRect();
    if (band < 0 || band > 1) {
        return {};
    }
    const int left = FrequencyToX(plot, m_dBandFrom[band]);
    const int right = FrequencyToX(plot, m_dBandTo[band]);
    return {QPoint(left, plot.top()), QPoint(right, plot.bottom())};
}

const char* CSpectrumView::BandLabel(int band) {
    return band == 0 ? "12.5 kHz" : "25 kHz";
}

double CSpectrumView::BinFrequency(int bin) const {
    // Example: rate 62500 and 1024-reading blocks give bin 1 about 61 Hz, and bin 512 gives 31250
    // Hz, the end of the axis.
    return m_nMagnitudeLength > 0 ? static_cast<double>(bin) * m_nRate / m_nMagnitudeLength : 0.0;
}

const std::vector<double>& CSpectrumView::Magnitudes() {
    if (m_bStale) {
        Transform();
    }
    return m_magnitudes;
}

double CSpectrumView::PeakFrequency() {
    const std::vector<double>& magnitudes = Magnitudes();
    if (magnitudes.size() < 2) {
        return 0.0;
    }
    // The search starts at bin 1, so the 0 Hz bin can never be reported as the peak.
    const auto peak = std::max_element(magnitudes.begin() + 1, magnitudes.end());
    return BinFrequency(static_cast<int>(peak - magnitudes.begin()));
}

void CSpectrumView::Transform() {
    // Cleared first, so with no readings the empty result stands and is not recomputed on every
    // paint.
    m_bStale = false;
    m_magnitudes.clear();
    const int n = m_nBlockLength;
    if (m_pending.empty()) {
        return;
    }
    // The FFT tables, the window and the working arrays are rebuilt only when the block length
    // changes.
    if (m_nTableLength != n) {
        m_sine.resize(n);
        m_cosine.resize(n);
        SigFftTables(m_sine.data(), m_cosine.data(), n);
        // A Hann window: a strong tone's leakage would otherwise hide the noise floor across the
        // whole spectrum.
        m_window.resize(n);
        for (int i = 0; i < n; ++i) {
            m_window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
        }
        m_re.resize(n);
        m_im.resize(n);
        m_nTableLength = n;
    }
    // A real block of n readings has n/2 + 1 distinct bins, 0 Hz through half the rate: 513 for n
    // = 1024.
    const int bins = n / 2 + 1;
    m_power.assign(bins, 0.0);
    const std::size_t blocks = m_pending.size() / static_cast<std::size_t>(n);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint16_t* block = m_pending.data() + b * n;
        double mean = 0.0;
        for (int i = 0; i < n; ++i) {
            // Subtracting each block's mean removes the readings' constant offset, which would
            // otherwise swamp bin 0 and, through the window, its neighbours.
            mean += block[i];
        }
        mean /= n;
        for (int i = 0; i < n; ++i) {
            m_re[i] = (block[i] - mean) * m_window[i];
            m_im[i] = 0.0;
        }
        // SigFft is given the sine and cosine tables built for this n; the code then reads each
        // bin's result back out of m_re and m_im.
        SigFft(m_re.data(), m_im.data(), m_sine.data(), m_cosine.data(), n);
        for (int k = 0; k < bins; ++k) {
            m_power[k] += m_re[k] * m_re[k] + m_im[k] * m_im[k];
        }
    }
    // The window's coherent gain is one half: a tone of amplitude A peaks at A * n / 4.
    const double scale = 4.0 / n;
    // Example: n = 1024 and a tone of amplitude 100 peak at 100 * 1024 / 4 = 25600, and 25600 * 4
    // / 1024 gives back 100.
    m_magnitudes.resize(bins);
    for (int k = 0; k < bins; ++k) {
        // Power is averaged over the blocks before the square root, so the result is the blocks'
        // RMS amplitude rather than a mean of amplitudes.
        m_magnitudes[k] = std::sqrt(m_power[k] / static_cast<double>(blocks)) * scale;
    }
    m_nMagnitudeLength = n;
    ++m_nTransforms;
}

int CSpectrumView::MagnitudeToY(const QRect& plot, double magnitude) const {
    const double low = std::log10(kFloor);
    const double high = std::log10(kCeiling);
    // Non-finite values and values at or below kFloor sit on the plot's bottom; values above
    // kCeiling are held at the top.
    const double value =
        std::isfinite(magnitude) && magnitude > kFloor ? std::log10(magnitude) : low;
    // Example: six decades on a 601-pixel plot give 100 pixels per decade, so an amplitude of 1
    // (log 0) gets share 2/6 and sits 200 pixels above the bottom.
    const double share = (std::min(value, high) - low) / (high - low);
    return plot.bottom() - static_cast<int>(std::lround(share * (plot.height() - 1)));
}

void CSpectrumView::paintEvent(QPaintEvent*) {
    const QRect client = contentsRect();
    const QRect plot = PlotRect();
    const qreal ratio = devicePixelRatioF();
    // Grid, bands and figures change only with the size and the settings: drawn once into a
    // bitmap, so that a new acquisition costs a copy and one line.
    if (m_bBackgroundStale || m_background.size() != client.size() * ratio) {
        m_bBackgroundStale = false;
        // The pixmap is sized in device pixels and tagged with the ratio, so it stays sharp on
        // high-density screens yet is drawn at the contents' size.
        m_background = QPixmap(client.size() * ratio);
        m_background.setDevicePixelRatio(ratio);
        QPainter background(&m_background);
        // Shifting by the contents' origin lets the drawing helpers use widget coordinates while
        // writing to the pixmap from its top left.
        background.translate(-client.topLeft());
        background.fillRect(client, palette().color(QPalette::Base));
        if (!plot.isEmpty()) {
            // Grid lines and band tints are clipped to the plot; clipping is switched off before
            // the scale because its figures lie outside the plot.
            background.setClipRect(plot);
            DrawGrid(background, plot);
            DrawBands(background, plot);
            background.setClipping(false);
            DrawScale(background, plot);
        }
        ++m_nBackgrounds;
    }
    QPainter dc(this);
    dc.drawPixmap(client.topLeft(), m_background);
    if (!plot.isEmpty()) {
        dc.setClipRect(plot);
        DrawSpectrum(dc, plot);
        dc.setClipping(false);
    }
    // The frame is drawn last so that the pixmap cannot cover it.
    drawFrame(&dc);
}

void CSpectrumView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // Band colours and the grid come from the palette, figure sizes from the font, so either
        // change rebuilds the background at the next paint.
        m_bBackgroundStale = true;
    }
    QFrame::changeEvent(event);
}

void CSpectrumView::DrawGrid(QPainter& dc, const QRect& plot) {
    dc.setPen(kGridColor);
    // One horizontal line per decade from kFirstDecade to kLastDecade, seven lines in all.
    for (int exponent = kFirstDecade; exponent <= kLastDecade; ++exponent) {
        const int y = MagnitudeToY(plot, std::pow(10.0, exponent));
        dc.drawLine(plot.left(), y, plot.right(), y);
    }
    // Example: rate 62500 puts lines at 5, 10, 15, 20, 25 and 30 kHz, all below 31250.
    for (int hz = kGridStepHz; hz < m_nRate / 2.0; hz += kGridStepHz) {
        const int x = FrequencyToX(plot, hz);
        dc.drawLine(x, plot.top(), x, plot.bottom());
    }
}

void CSpectrumView::DrawScale(QPainter& dc, const QRect& plot) {
    const QRect client = contentsRect();
    if (plot == client) {
        return;
    }
    const QFontMetrics metrics(font());
    dc.setFont(font());
    dc.setPen(kScaleColor);
    // A decade's figure where it does not run into the one below it.
    int free = client.bottom() + metrics.height();
    for (int exponent = kFirstDecade; exponent <= kLastDecade; ++exponent) {
        const int y = MagnitudeToY(plot, std::pow(10.0, exponent));
        const QRect box(client.left(), y - metrics.height() / 2, plot.left() - client.left() - 3,
                        metrics.height());
        if (box.bottom() < free && box.top() >= client.top()) {
            dc.drawText(box, Qt::AlignRight | Qt::AlignVCenter, DecadeText(exponent));
            free = box.top();
        }
    }
    int taken = plot.left();
    // Frequency figures go left to right, and each is skipped unless it starts more than 4 pixels
    // past the last one drawn and ends inside the view.
    for (int hz = kLabelStepHz; hz < m_nRate / 2.0; hz += kLabelStepHz) {
        // Integer division keeps the figures whole: 10000 Hz shows as "10 kHz".
        const QString text = QStringLiteral("%1 kHz").arg(hz / 1000);
        const int width = metrics.horizontalAdvance(text);
        const QRect box(FrequencyToX(plot, hz) - width / 2, plot.bottom() + 2, width,
                        metrics.height());
        if (box.left() > taken + 4 && box.right() <= client.right()) {
            dc.drawText(box, Qt::AlignCenter, text);
            taken = box.right();
        }
    }
}

void CSpectrumView::DrawBands(QPainter& dc, const QRect& plot) {
    const QFontMetrics metrics(font());
    for (int band = 0; band < 2; ++band) {
        // Each band takes the colour CSampleHdr::TitleColor gives for band + 1; the fill uses that
        // colour at alpha 40 so the grid shows through.
        const QColor color = CSampleHdr::TitleColor(band + 1, palette());
        QColor tint = color;
        tint.setAlpha(40);
        const QRect mark = BandRect(band);
        dc.fillRect(mark, tint);
        dc.setPen(color);
        dc.drawLine(mark.topLeft(), mark.bottomLeft());
        dc.drawLine(mark.topRight(), mark.bottomRight());
        const QString label = QString::fromUtf8(BandLabel(band));
        const int width = metrics.horizontalAdvance(label);
        // The label is centred over the band but held inside the plot, so a band at either end
        // still shows its whole label.
        const int x = std::clamp(mark.center().x() - width / 2, plot.left(), plot.right() - width);
        dc.drawText(x, plot.top() + metrics.ascent() + 1, label);
    }
}

void CSpectrumView::DrawSpectrum(QPainter& dc, const QRect& plot) {
    const std::vector<double>& magnitudes = Magnitudes();
    if (magnitudes.size() < 2) {
        return;
    }
    // The strongest bin of every column: more bins than columns must not hide a narrow peak.
    std::vector<double> strongest(static_cast<std::size_t>(plot.width()), -1.0);
    // Bin 0 is skipped; each later bin raises the maximum of the column its frequency maps to, and
    // non-finite amplitudes count as 0.
    for (std::size_t k = 1; k < magnitudes.size(); ++k) {
        const int column = FrequencyToX(plot, BinFrequency(static_cast<int>(k))) - plot.left();
        if (column >= 0 && column < plot.width()) {
            double& cell = strongest[static_cast<std::size_t>(column)];
            const double magnitude = std::isfinite(magnitudes[k]) ? magnitudes[k] : 0.0;
            cell = std::max(cell, magnitude);
        }
    }
    std::vector<QPoint> points;
    points.reserve(strongest.size());
    for (std::size_t column = 0; column < strongest.size(); ++column) {
        // Columns still at -1 received no bin and are left out, so with fewer bins than columns
        // the line joins the neighbouring bins directly.
        if (strongest[column] >= 0.0) {
            points.emplace_back(plot.left() + static_cast<int>(column),
                                MagnitudeToY(plot, strongest[column]));
        }
    }
    dc.setPen(QPen(kSpectrumColor, 1));
    dc.drawPolyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace zv
