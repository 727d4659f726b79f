/*
 * Draws the three evaluation charts into memory, each once as a one-page PDF and once as a PNG.
 * DrawEvaluationCharts pairs each file name with a painting function. DrawChart runs that function
 * on a painter scaled so that all drawing is in points on a 480 by 320 page. Each painting
 * function starts with DrawFrame, which lays down the page, titles, plot border and y axis, and
 * returns the plot area and fonts it then draws its data into.
 */
#include "evaluation_charts.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <stdexcept>

#include "base/c_locale.h"
#include "report/chart_axis.h"

namespace zv {
namespace {

// The report's chart style: Arial, black axes, a grey plot border, a grey fill on white.
constexpr const char* kFontFamily = "Arial";
const QColor kPlotBorder(0x80, 0x80, 0x80);
const QColor kFill(0xC0, 0xC0, 0xC0);
constexpr double kWidth = 480.0;  // points
constexpr double kHeight = 320.0;

QFont ChartFont(const QPaintDevice* device, double points, bool bold) {
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    // The size is divided by the device's dpi over 72 because the painter is already scaled from
    // points to device pixels: on the 300 dpi PDF writer an 8 point font is set to 1.92, and the
    // scale of 300/72 brings it back to 8.
    font.setPointSizeF(points * 72.0 / device->logicalDpiY());
    font.setBold(bold);
    return font;
}

// What DrawFrame hands back, so each chart draws its data and labels in the same box and type.
struct CChartFrame {
    QRectF plot;
    QFont tick, title;
};

// Axes from 0 to 1 in tenths, the titles, and the plot area; drawn in points.
CChartFrame DrawFrame(QPainter& painter, const QString& xTitle, const QString& yTitle,
                      const QString& heading) {
    // The plot starts 60 points from the left and 36 from the top and is 396 wide and 232 high, so
    // its right edge is at 456 and its bottom at 268, leaving room for labels on the left and
    // below.
    const CChartFrame frame{QRectF(60, 36, kWidth - 84, kHeight - 88),
                            ChartFont(painter.device(), 8, false),
                            ChartFont(painter.device(), 9, true)};
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), Qt::white);
    const QRectF& plot = frame.plot;
    painter.setFont(frame.title);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 8, kWidth, 20), Qt::AlignCenter, heading);
    painter.drawText(QRectF(plot.left(), kHeight - 24, plot.width(), 16), Qt::AlignCenter, xTitle);
    painter.save();
    // The y title is turned a quarter turn against the clock about a point 14 points in at the
    // plot's middle height, so it reads upward; save and restore keep the turn from later drawing.
    painter.translate(14, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter, yTitle);
    painter.restore();
    painter.setPen(QPen(kPlotBorder, 0.75));
    painter.drawRect(plot);
    painter.setPen(QPen(Qt::black, 0.75));
    painter.setFont(frame.tick);
    // Only the y axis gets ticks here; x ticks belong to the sweep chart alone, as the other
    // charts label categories along the bottom.
    for (const CAxisTick& tick : AxisTicks(DrawableAxis(0.0, 1.0, 0.1))) {
        const double y = plot.bottom() - tick.m_dValue * plot.height();
        painter.drawLine(QPointF(plot.left() - 3, y), QPointF(plot.left(), y));
        painter.drawText(QRectF(plot.left() - 40, y - 6, 35, 12), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(tick.m_strLabel));
    }
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    return frame;
}

void PaintSweep(QPainter& painter, const CEvaluation& evaluation) {
    const CChartFrame frame =
        DrawFrame(painter, "PFA (rate of false alarm)", "PD (rate of detection)",
                  "PD against PFA over Leak, calibration half");
    const QRectF& plot = frame.plot;
    // Maps a rate pair into the plot: pfa 0.1 and pd 0.8 give x = 60 + 0.1 × 396 = 99.6 and y =
    // 268 − 0.8 × 232 = 82.4, so higher detection is drawn higher.
    auto at = [&](double pfa, double pd) {
        return QPointF(plot.left() + pfa * plot.width(), plot.bottom() - pd * plot.height());
    };
    painter.setFont(frame.tick);
    for (const CAxisTick& tick : AxisTicks(DrawableAxis(0.0, 1.0, 0.1))) {
        const double x = plot.left() + tick.m_dValue * plot.width();
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        painter.drawText(QRectF(x - 20, plot.bottom() + 4, 40, 12), Qt::AlignCenter,
                         QString::fromStdString(tick.m_strLabel));
    }
    // The most false alarms a threshold may give.
    painter.setPen(QPen(kPlotBorder, 0.75, Qt::DashLine));
    painter.drawLine(at(kMostFalseAlarmRate, 0), at(kMostFalseAlarmRate, 1));
    QPolygonF curve;
    for (const CSweepPoint& point : evaluation.m_sweep) {
        const auto pd = point.m_calibration.Detection().Value();
        const auto pfa = point.m_calibration.FalseAlarm().Value();
        // Only Leak points with both rates defined join the curve, in the order m_sweep holds
        // them; a point missing either rate is left out rather than drawn at zero.
        if (point.m_strKey == "Leak" && pd && pfa) {
            curve << at(*pfa, *pd);
        }
    }
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawPolyline(curve);
    painter.setBrush(kFill);
    for (const QPointF& p : curve) {
        painter.drawEllipse(p, 2.0, 2.0);
    }
    // When RecommendLeak picks a threshold, its calibration point is drawn as a solid black dot
    // and its validation point as a white square, each repeated beside a line of text in the
    // legend.
    if (const auto best = RecommendLeak(evaluation.m_sweep)) {
        const std::string leak = ThresholdText("Leak", best->m_dValue);
        // The points lie close together, so their names go into a legend at the lower right.
        const QPointF legend(plot.right() - 190, plot.bottom() - 34);
        const QPointF p =
            at(*best->m_calibration.FalseAlarm().Value(), *best->m_calibration.Detection().Value());
        painter.setBrush(Qt::black);
        painter.drawEllipse(p, 3.5, 3.5);
        // The legend origin is (266, 234), so this marker sits at (272, 240) and the validation
        // square 16 points lower at (272, 256), each with its text 16 points to the right.
        painter.drawEllipse(legend + QPointF(6, 6), 3.5, 3.5);
        painter.drawText(QRectF(legend.x() + 16, legend.y(), 180, 12),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString("Leak " + leak + " chosen (calibration)"));
        // Where the chosen Leak lands on the cases it was not chosen on.
        const auto pd = best->m_validation.Detection().Value();
        const auto pfa = best->m_validation.FalseAlarm().Value();
        // The validation point and its legend line appear only when both validation rates have
        // values.
        if (pd && pfa) {
            painter.setBrush(Qt::white);
            for (const QPointF& v : {at(*pfa, *pd), legend + QPointF(6, 22)}) {
                painter.drawRect(QRectF(v.x() - 3.5, v.y() - 3.5, 7, 7));
            }
            painter.drawText(QRectF(legend.x() + 16, legend.y() + 16, 180, 12),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString("Leak " + leak + " on validation"));
        }
    }
}

void PaintSizes(QPainter& painter, const CEvaluation& evaluation) {
    const CChartFrame frame =
        DrawFrame(painter, "LEAK SIZE", "PD (rate of detection)", "PD by leak size");
    const QRectF& plot = frame.plot;
    const auto sizes = DetectionBySize(evaluation.m_results);
    // An empty list gets the whole width as one slot, so there is no division by zero; with four
    // sizes each slot is 99 points and its bar fills the middle 60 %, from 19.8 to 79.2 points
    // into it.
    const double slot = sizes.empty() ? plot.width() : plot.width() / sizes.size();
    painter.setFont(frame.tick);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double x = plot.left() + i * slot;
        // A size with no rate is drawn as a bar of zero height, while its whisker and label are
        // still drawn.
        const double pd = sizes[i].second.Value().value_or(0.0);
        const QRectF bar(x + slot * 0.2, plot.bottom() - pd * plot.height(), slot * 0.6,
                         pd * plot.height());
        painter.setBrush(kFill);
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawRect(bar);
        // The 95 % interval as a whisker.
        const CRateInterval interval = sizes[i].second.Interval();
        const double cx = x + slot / 2;
        painter.drawLine(QPointF(cx, plot.bottom() - interval.m_dLow * plot.height()),
                         QPointF(cx, plot.bottom() - interval.m_dHigh * plot.height()));
        painter.drawText(QRectF(x, plot.bottom() + 4, slot, 12), Qt::AlignCenter,
                         QString::fromStdString(sizes[i].first));
    }
}

// PD (grey) and PFA (white) side by side for each group of the conditions other than leak size,
// each with its interval as a whisker.
void PaintConditions(QPainter& painter, const CEvaluation& evaluation) {
    const CChartFrame frame =
        DrawFrame(painter, "CONDITION", "RATE", "PD (grey) and PFA (white) by condition");
    const QRectF& plot = frame.plot;
    std::vector<CConditionRow> rows;
    for (CConditionRow& row :
         FiguresByCondition(evaluation.m_results, OutcomesOf(evaluation.m_results))) {
        // Leak size is left out because the size chart already shows it.
        if (row.m_strCondition != "leak_size") {
            rows.push_back(std::move(row));
        }
    }
    const double slot = rows.empty() ? plot.width() : plot.width() / rows.size();
    painter.setFont(frame.tick);
    auto bar = [&](double left, double width, const CRate& rate, const QColor& fill) {
        const auto value = rate.Value();
        // A rate with no value draws neither bar nor whisker, leaving its half of the slot empty.
        if (!value) {
            return;
        }
        painter.setBrush(fill);
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawRect(
            QRectF(left, plot.bottom() - *value * plot.height(), width, *value * plot.height()));
        const CRateInterval interval = rate.Interval();
        const double cx = left + width / 2;
        painter.drawLine(QPointF(cx, plot.bottom() - interval.m_dLow * plot.height()),
                         QPointF(cx, plot.bottom() - interval.m_dHigh * plot.height()));
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double x = plot.left() + i * slot;
        // PD takes 15 % to 50 % of the slot and PFA 50 % to 85 %, so the two bars touch in the
        // middle.
        bar(x + slot * 0.15, slot * 0.35, rows[i].m_detection, kFill);
        bar(x + slot * 0.5, slot * 0.35, rows[i].m_falseAlarm, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x, plot.bottom() + 4, slot, 24), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(rows[i].m_strCondition + "\n" +
                                                EscapedField(rows[i].m_strGroup)));
    }
    // The most false alarms a threshold may have, and the least detection a size needs.
    painter.setPen(QPen(kPlotBorder, 0.75, Qt::DashLine));
    for (const double level : {kMostFalseAlarmRate, kLeastDetectionRate}) {
        const double y = plot.bottom() - level * plot.height();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

// The chart drawn into memory as PDF or PNG; throws naming the file when it cannot be.
std::string DrawChart(const std::string& name, const std::function<void(QPainter&)>& paint,
                      bool pdf) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    if (pdf) {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter;
        if (painter.begin(&writer)) {
            // The PDF page is exactly the chart's size with no margins, and at 300 dpi this scale
            // of 300/72 lets the painting functions draw in points.
            painter.scale(300.0 / 72.0, 300.0 / 72.0);
            paint(painter);
            // drawn is true only when begin succeeded and end finished the page; otherwise the
            // chart is refused below.
            drawn = painter.end();
        }
    } else {
        // The PNG is 960 by 640 pixels with the painter scaled by 2; 5669 dots per metre is about
        // 144 per inch, twice 72, so ChartFont halves the font sizes and the scale doubles them
        // back.
        QImage image(int(kWidth * 2), int(kHeight * 2), QImage::Format_RGB32);
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(5669);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(2.0, 2.0);
        paint(painter);
        painter.end();
        drawn = image.save(&buffer, "PNG");
    }
    buffer.close();
    // Fails when the painter or the PNG encoder reported failure, or when nothing reached the
    // buffer.
    if (!drawn || bytes.isEmpty()) {
        throw std::runtime_error("the chart " + name + " cannot be drawn.");
    }
    return bytes.toStdString();
}

}  // namespace

std::vector<COutputFile> DrawEvaluationCharts(const CEvaluation& evaluation) {
    // Each name becomes both the file name and the name in an error; the lambdas hold evaluation
    // by reference and run only within this call.
    const std::pair<const char*, std::function<void(QPainter&)>> charts[] = {
        {"pd_pfa", [&](QPainter& p) { PaintSweep(p, evaluation); }},
        {"pd_size", [&](QPainter& p) { PaintSizes(p, evaluation); }},
        {"conditions", [&](QPainter& p) { PaintConditions(p, evaluation); }},
    };
    std::vector<COutputFile> files;
    for (const auto& [name, paint] : charts) {
        // PDF before PNG for each chart gives six files in a fixed order; the first chart that
        // cannot be drawn throws, and the files already made are dropped with the vector.
        for (const bool pdf : {true, false}) {
            const std::string file = std::string(name) + (pdf ? ".pdf" : ".png");
            files.push_back({file, DrawChart(file, paint, pdf)});
        }
    }
    return files;
}

}  // namespace zv
