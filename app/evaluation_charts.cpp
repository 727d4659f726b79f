#include "evaluation_charts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <functional>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "job/mirror_file.h"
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
    font.setPointSizeF(points * 72.0 / device->logicalDpiY());
    font.setBold(bold);
    return font;
}

struct CChartFrame {
    QRectF plot;
    QFont tick, title;
};

// Axes from 0 to 1 in tenths, the titles, and the plot area; drawn in points.
CChartFrame DrawFrame(QPainter& painter, const QString& xTitle, const QString& yTitle,
                      const QString& heading) {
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
    painter.translate(14, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter, yTitle);
    painter.restore();
    painter.setPen(QPen(kPlotBorder, 0.75));
    painter.drawRect(plot);
    painter.setPen(QPen(Qt::black, 0.75));
    painter.setFont(frame.tick);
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
    const CChartFrame frame = DrawFrame(painter, "PFA (rate of false alarm)",
                                        "PD (rate of detection)", "PD against PFA over Leak");
    const QRectF& plot = frame.plot;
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
        const auto pd = point.m_figures.Detection().Value();
        const auto pfa = point.m_figures.FalseAlarm().Value();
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
    if (const auto best = RecommendLeak(evaluation.m_sweep)) {
        const QPointF p =
            at(*best->m_figures.FalseAlarm().Value(), *best->m_figures.Detection().Value());
        painter.setBrush(Qt::black);
        painter.drawEllipse(p, 3.5, 3.5);
        painter.drawText(QRectF(p.x() + 6, p.y() + 2, 120, 12), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(FormatC("Leak %.2f", best->m_dValue)));
    }
}

void PaintSizes(QPainter& painter, const CEvaluation& evaluation) {
    const CChartFrame frame =
        DrawFrame(painter, "LEAK SIZE", "PD (rate of detection)", "PD by leak size");
    const QRectF& plot = frame.plot;
    const auto sizes = DetectionBySize(evaluation.m_results);
    const double slot = sizes.empty() ? plot.width() : plot.width() / sizes.size();
    painter.setFont(frame.tick);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double x = plot.left() + i * slot;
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

// Draws into the temporary file of the chart's safe replacement, which replaces the target
// only once the drawing is written whole.
void WriteChart(const std::string& path, const std::vector<CProtectedFile>& inputs,
                const std::function<void(QPainter&)>& paint, bool pdf) {
    if (const std::string refusal = OutputRefusal(path, inputs); !refusal.empty()) {
        throw std::runtime_error(refusal);
    }
    CMirrorFile file;
    file.Open(path, CMirrorFile::Mode::write);
    const QString temp = QString::fromStdString(file.GetTempPath());
    bool written = false;
    if (pdf) {
        QPdfWriter writer(temp);
        writer.setPageSize(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter;
        if (painter.begin(&writer)) {
            painter.scale(300.0 / 72.0, 300.0 / 72.0);
            paint(painter);
            written = painter.end();
        }
    } else {
        QImage image(int(kWidth * 2), int(kHeight * 2), QImage::Format_RGB32);
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(5669);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(2.0 * 72.0 / 144.0 * 2.0, 2.0 * 72.0 / 144.0 * 2.0);
        paint(painter);
        painter.end();
        written = image.save(temp, "PNG");
    }
    if (!written) {
        file.Abort();
        throw CFileException(CFileException::genericException, 0, path);
    }
    file.Close();
}

}  // namespace

int WriteEvaluationCharts(const CEvaluation& evaluation, const std::string& folder,
                          std::ostream& err) {
    const std::filesystem::path base(folder);
    const std::pair<const char*, std::function<void(QPainter&)>> charts[] = {
        {"pd_pfa", [&](QPainter& p) { PaintSweep(p, evaluation); }},
        {"pd_size", [&](QPainter& p) { PaintSizes(p, evaluation); }},
    };
    for (const auto& [name, paint] : charts) {
        for (const bool pdf : {true, false}) {
            const std::string path =
                (base / (std::string(name) + (pdf ? ".pdf" : ".png"))).string();
            try {
                WriteChart(path, evaluation.m_inputs, paint, pdf);
            } catch (const CException& e) {
                err << "Zevodu: " << e.ErrorText() << "\n";
                return 2;
            } catch (const std::exception& e) {
                err << "Zevodu: " << e.what() << "\n";
                return 2;
            }
        }
    }
    return 0;
}

}  // namespace zv
