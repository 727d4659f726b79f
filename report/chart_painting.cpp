/*
 * Paints a sheet's area chart and reports where its points lie. ChartData reads each category and
 * value cell pair into a point. CChartLayout measures the fonts on the device, places the plot
 * area, sets the category spacing and thins the category labels until they fit. DrawChart and
 * PlotChart both build the same layout from the same inputs, so positions a view asks for agree
 * with what is painted.
 */
#include "report/chart_painting.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "report/cell_layout.h"
#include "report/chart_axis.h"

namespace zv {
namespace {

// color holds red, green and blue in its low three bytes, as 0xRRGGBB.
QColor Rgb(unsigned color) {
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The 50 % pattern: a checkerboard of the colour on white, one square per point, so that it
// shows as a pattern at printer resolution rather than melting into a flat grey.
QBrush PatternBrush(unsigned color) {
    // Two foreground pixels on one diagonal and two white ones on the other form the checkerboard
    // as the tile repeats.
    QImage tile(2, 2, QImage::Format_RGB32);
    const QRgb fg = Rgb(color).rgb();
    const QRgb bg = qRgb(255, 255, 255);
    tile.setPixel(0, 0, fg);
    tile.setPixel(1, 1, fg);
    tile.setPixel(1, 0, bg);
    tile.setPixel(0, 1, bg);
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(1.0, 1.0));
    return brush;
}

struct CChartPoint {
    std::optional<double> m_minute;  // none for a category that is no number
    QString m_strText;               // the category's text when it is no number
    double m_dValue = 0.0;
};

std::vector<CChartPoint> ChartData(const CWorkbook& workbook, const CSheetChart& chart) {
    std::vector<CChartPoint> points;
    const CWorksheet* catSheet = workbook.FindSheet(chart.m_categories.m_strSheet);
    const CWorksheet* valSheet = workbook.FindSheet(chart.m_values.m_strSheet);
    // A missing sheet yields no points, so the chart is drawn with its axes and no series.
    if (catSheet == nullptr || valSheet == nullptr) {
        return points;
    }
    // The values' rows set the count; categories are read at the same offsets from the start of
    // their own range.
    const int count = chart.m_values.m_last.m_nRow - chart.m_values.m_first.m_nRow + 1;
    for (int i = 0; i < count; ++i) {
        const CCellPos catPos{chart.m_categories.m_first.m_nRow + i,
                              chart.m_categories.m_first.m_nCol};
        const CCellPos valPos{chart.m_values.m_first.m_nRow + i, chart.m_values.m_first.m_nCol};
        CChartPoint point;
        const CCellValue category = workbook.Value(*catSheet, catPos);
        // A finite number becomes a minute on the time axis; anything else keeps the text the cell
        // shows, used as its label.
        if (const auto* number = std::get_if<double>(&category); number && std::isfinite(*number)) {
            point.m_minute = *number;
        } else {
            point.m_strText = QString::fromStdString(workbook.DisplayText(*catSheet, catPos));
        }
        // Blanks and texts plot as zero, as in the spreadsheet's area charts.
        const CCellValue value = workbook.Value(*valSheet, valPos);
        if (const auto* number = std::get_if<double>(&value); number && std::isfinite(*number)) {
            point.m_dValue = *number;
        }
        points.push_back(point);
    }
    return points;
}

// The categories' minutes, a category that is no number taking its place in the count.
std::vector<double> Minutes(const std::vector<CChartPoint>& points) {
    std::vector<double> minutes;
    minutes.reserve(points.size());
    for (const CChartPoint& point : points) {
        // Repeating the previous minute (0 at the start) keeps one minute per point, so
        // CategoryTicks' indices line up with the points.
        minutes.push_back(point.m_minute.value_or(minutes.empty() ? 0.0 : minutes.back()));
    }
    return minutes;
}

QString CategoryText(const CChartPoint& point, const CCategoryTicks& ticks) {
    return point.m_minute ? QString::fromStdString(CategoryLabel(*point.m_minute, ticks))
                          : point.m_strText;
}

// Length of a tick mark, in the painter's units.
constexpr double kTick = 3.0;

// Where everything of a chart lies in area, measured with device's fonts: shared by the
// painting and by what a view asks of the points it shows.
struct CChartLayout {
    QFont m_tickFont;
    QFont m_titleFont;
    QFontMetricsF m_tickMetrics;
    QFontMetricsF m_titleMetrics;
    std::vector<CChartPoint> m_points;
    CValueAxis m_axis;
    std::vector<CAxisTick> m_ticks;
    CCategoryTicks m_categoryTicks;
    double m_dPad = 0.0;
    double m_dValueLabelWidth = 0.0;
    double m_dSpacing = 0.0;
    QRectF m_plot;

    // Each place depends on the one before: the value labels' widths fix the plot's left edge, the
    // plot width fixes the category spacing, the spacing fixes how far labels are thinned, and the
    // title and label heights fix top and bottom.
    CChartLayout(const QPaintDevice* device, const CWorkbook& workbook, const CSheetChart& chart,
                 const QRectF& area, const CChartTextSizes& sizes)
        : m_tickFont(PageFont(device, sizes.m_dTick)),
          m_titleFont(PageFont(device, sizes.m_dTitle, true)),
          m_tickMetrics(m_tickFont, device),
          m_titleMetrics(m_titleFont, device),
          m_points(ChartData(workbook, chart)),
          m_axis(DrawableAxis(chart.m_dValueMin, chart.m_dValueMax, chart.m_dMajorUnit)),
          m_ticks(AxisTicks(m_axis)),
          m_dPad(sizes.m_dTick * 0.75) {
        for (const CAxisTick& tick : m_ticks) {
            m_dValueLabelWidth =
                std::max(m_dValueLabelWidth,
                         m_tickMetrics.horizontalAdvance(QString::fromStdString(tick.m_strLabel)));
        }
        // From the left: padding, the rotated value title's height plus 4, the widest value label,
        // a tick and a gap of 2.
        const double left =
            area.left() + m_dPad + m_titleMetrics.height() + 4 + m_dValueLabelWidth + kTick + 2;
        // Room for half of the last label beyond the plot; a label is at most this wide.
        const double halfLabel = m_tickMetrics.horizontalAdvance(QStringLiteral("00000.00")) / 2;
        const double right = area.right() - m_dPad - halfLabel;
        const double plotWidth = std::max(1.0, right - left);
        // With a single point the spacing is the whole width, and XOf puts that point at the
        // centre.
        m_dSpacing = m_points.size() > 1 ? plotWidth / (m_points.size() - 1) : plotWidth;
        // Labels thinned until each has room for itself and a gap as wide as a digit pair.
        const std::vector<double> minutes = Minutes(m_points);
        const double gap = m_tickMetrics.horizontalAdvance(QStringLiteral("00"));
        m_categoryTicks = CategoryTicks(minutes);
        // Each round measures the kept labels; if a label plus gap needs more categories than
        // m_nEvery, the ticks are recomputed with that as the least spacing, and since the new
        // round choice can change decimals and widths it repeats. Example: spacing 6, widest 28,
        // gap 10 need ceil(38 / 6) = 7 categories.
        for (int round = 0; round < 4; ++round) {
            double widest = 0.0;
            for (std::size_t i = 0; i < m_points.size();
                 i += static_cast<std::size_t>(m_categoryTicks.m_nEvery)) {
                widest = std::max(widest, m_tickMetrics.horizontalAdvance(
                                              CategoryText(m_points[i], m_categoryTicks)));
            }
            const double needed = std::ceil((widest + gap) / m_dSpacing);
            if (!(needed > m_categoryTicks.m_nEvery)) {
                break;
            }
            m_categoryTicks = CategoryTicks(
                minutes, static_cast<int>(std::min(needed, double(m_points.size()))));
        }
        const double bottom = area.bottom() - m_dPad - m_titleMetrics.height() - 4 -
                              m_tickMetrics.height() - kTick - 2;
        // Half a label's height above the plot keeps the top value label, centred on its tick,
        // inside the area's clip.
        const double top = area.top() + m_dPad + m_tickMetrics.height() / 2;
        m_plot = QRectF(QPointF(left, top), QPointF(right, std::max(top + 1, bottom)));
    }

    double YOf(double value) const {
        // The axis minimum maps to the plot's bottom and the maximum to its top; DrawableAxis
        // keeps max above min, so the division is defined.
        const double t =
            (PlottedValue(m_axis, value) - m_axis.m_dMin) / (m_axis.m_dMax - m_axis.m_dMin);
        return m_plot.bottom() - t * m_plot.height();
    }
    double XOf(std::size_t i) const {
        return m_points.size() > 1 ? m_plot.left() + i * m_dSpacing : m_plot.center().x();
    }
};

}  // namespace

// Only the samples decide these; CChartLayout's thinning by label width is not applied.
CCategoryTicks ChartCategoryTicks(const CWorkbook& workbook, const CSheetChart& chart) {
    return CategoryTicks(Minutes(ChartData(workbook, chart)));
}

CPlottedChart PlotChart(const QPaintDevice* device, const CWorkbook& workbook,
                        const CSheetChart& chart, const QRectF& area,
                        const CChartTextSizes& sizes) {
    // Built exactly as DrawChart builds it, so the points match the drawing for the same device,
    // area and sizes.
    const CChartLayout layout(device, workbook, chart, area, sizes);
    CPlottedChart plotted;
    plotted.m_plot = layout.m_plot;
    plotted.m_ticks = layout.m_categoryTicks;
    for (std::size_t i = 0; i < layout.m_points.size(); ++i) {
        plotted.m_points.emplace_back(layout.XOf(i), layout.YOf(layout.m_points[i].m_dValue));
    }
    return plotted;
}

void DrawChart(QPainter& painter, const CWorkbook& workbook, const CSheetChart& chart,
               const QRectF& area, const CChartTextSizes& sizes) {
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);

    // Measured on the painter's own device, so the widths used for placing match the text drawn.
    const CChartLayout layout(painter.device(), workbook, chart, area, sizes);
    const QFont& tickFont = layout.m_tickFont;
    const QFont& titleFont = layout.m_titleFont;
    const QFontMetricsF& tickMetrics = layout.m_tickMetrics;
    const QFontMetricsF& titleMetrics = layout.m_titleMetrics;
    const std::vector<CChartPoint>& points = layout.m_points;
    const CValueAxis& axis = layout.m_axis;
    const std::vector<CAxisTick>& ticks = layout.m_ticks;
    const double valueLabelWidth = layout.m_dValueLabelWidth;
    const double spacing = layout.m_dSpacing;
    const CCategoryTicks& categoryTicks = layout.m_categoryTicks;
    const double pad = layout.m_dPad;
    const QRectF& plot = layout.m_plot;

    painter.fillRect(plot, Qt::white);
    auto yOf = [&](double value) { return layout.YOf(value); };
    auto xOf = [&](std::size_t i) { return layout.XOf(i); };

    // The series: ratios above the axis maximum run off the top of the plot area.
    if (!points.empty()) {
        QPainterPath path;
        // The area fills down to 0, or to the axis end nearest 0 when the axis does not span it.
        const double base = yOf(std::clamp(0.0, axis.m_dMin, axis.m_dMax));
        // A lone point has no neighbour to join, so it fills the whole plot width as a bar.
        if (points.size() == 1) {
            const double y = yOf(points[0].m_dValue);
            path.addRect(QRectF(QPointF(plot.left(), y), QPointF(plot.right(), base)));
        } else {
            path.moveTo(xOf(0), base);
            for (std::size_t i = 0; i < points.size(); ++i) {
                path.lineTo(xOf(i), yOf(points[i].m_dValue));
            }
            path.lineTo(xOf(points.size() - 1), base);
            path.closeSubpath();
        }
        painter.save();
        // Intersected with the plot so values held beyond the axis are cut at its edge; the
        // restore drops this clip before the border is drawn.
        painter.setClipRect(plot, Qt::IntersectClip);
        painter.setBrush(PatternBrush(chart.m_nPatternColor));
        painter.setPen(QPen(Rgb(chart.m_nOutlineColor), 0.5));
        painter.drawPath(path);
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Rgb(chart.m_nPlotBorderColor), 0.75));
    painter.drawRect(plot);

    // Value axis with a tick and a label at every major unit.
    painter.setPen(QPen(Qt::black, 0.75));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.setFont(tickFont);
    for (const CAxisTick& tick : ticks) {
        const double y = yOf(tick.m_dValue);
        painter.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        // Labels are right-aligned in a box as wide as the widest one, ending 2 short of the tick.
        const QRectF box(plot.left() - kTick - 2 - valueLabelWidth, y - tickMetrics.height() / 2,
                         valueLabelWidth, tickMetrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(tick.m_strLabel));
    }

    // Category axis, crossing the value axis at the first category: a tick and a label at
    // the categories the thinning keeps, the labels lying, never on top of each other.
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    // Each label may use the width of the categories up to the next kept one; TextDontClip still
    // draws one that is wider.
    const double labelWidth = spacing * categoryTicks.m_nEvery;
    for (std::size_t i = 0; i < points.size(); i += static_cast<std::size_t>(categoryTicks.m_nEvery)) {
        const double x = xOf(i);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTick));
        const double y = plot.bottom() + kTick + 2;
        painter.drawText(QRectF(x - labelWidth / 2, y, labelWidth, tickMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                         CategoryText(points[i], categoryTicks));
    }

    // Axis titles: the value title turned 90 degrees.
    painter.setFont(titleFont);
    painter.drawText(QRectF(plot.left(), area.bottom() - pad - titleMetrics.height(), plot.width(),
                            titleMetrics.height()),
                     Qt::AlignCenter | Qt::TextDontClip,
                     QString::fromStdString(chart.m_strCategoryTitle));
    painter.save();
    // After translating and rotating by -90 the local x axis runs up the page, so the box centred
    // on 0 spans the plot's height and lies right of area.left() + pad, in the room the layout
    // kept for it.
    painter.translate(area.left() + pad, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), titleMetrics.height()),
                     Qt::AlignCenter | Qt::TextDontClip,
                     QString::fromStdString(chart.m_strValueTitle));
    painter.restore();
    // Matches the save at the start, undoing the clip to area for the caller.
    painter.restore();
}

}  // namespace zv
