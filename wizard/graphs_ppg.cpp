/*
 * Draws the report's ratio charts on the Graphs page and wires the page's buttons to its
 * CGraphsHost. CRatioChartView keeps a pixmap cache. SetChart and resizeEvent mark it stale, and
 * paintEvent, PlottedPoints and ToolTipAt each call Render first. Render repaints only when the
 * cache is stale or the size changed, so points and tips are measured on the picture shown.
 * CGraphsPpg builds its layout once. Refresh, run on activation, pulls the title, text line,
 * button states and both charts from the host. The buttons ask the host again before acting.
 */
#include "graphs_ppg.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/c_locale.h"
#include "base/string_table.h"
#include "report/workbook.h"
#include "wizard/prompter.h"

namespace zv {

CRatioChartView::CRatioChartView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The cache is filled white over the whole widget and drawn at 0,0, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CRatioChartView::SetChart(std::shared_ptr<const CWorkbook> workbook, CGraphsChart chart) {
    m_pWorkbook = std::move(workbook);
    m_chart = std::move(chart);
    // Forces Render to rebuild even when the size has not changed.
    m_bStale = true;
    update();
}

QSize CRatioChartView::sizeHint() const {
    return {360, 260};
}

QSize CRatioChartView::minimumSizeHint() const {
    return {160, 120};
}

void CRatioChartView::Render() {
    // Kept at least 1×1 so a widget of zero size still gets a pixmap to paint on.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // The cache is in device pixels: at a ratio of 2 a 360×260 view needs a 720×520 cache.
    if (!m_bStale && m_cache.size() == size * m_cache.devicePixelRatio()) {
        return;
    }
    m_bStale = false;
    const qreal ratio = devicePixelRatioF();
    m_cache = QPixmap(size * ratio);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(Qt::white);
    // Emptied first so that without a workbook there are no points and no tips.
    m_plotted = {};
    QPainter painter(&m_cache);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (m_pWorkbook != nullptr) {
        // The axes' texts as large as the window's own, whatever the size of the chart.
        const double pixels = QFontInfo(font()).pixelSize();
        const CChartTextSizes sizes{pixels, pixels};
        // Measured on the cache it is painted on, so that the points are where they show.
        DrawChart(painter, *m_pWorkbook, m_chart.m_chart, area, sizes);
        m_plotted = PlotChart(&m_cache, *m_pWorkbook, m_chart.m_chart, area, sizes);
    }
    if (!m_chart.m_strEmptyReason.empty()) {
        // The reason is centred in the plot area when one was plotted, else in the whole view,
        // inset 8 pixels.
        const QRectF box = m_plotted.m_plot.isEmpty() ? area : m_plotted.m_plot;
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(box.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(m_chart.m_strEmptyReason));
    }
}

std::vector<QPointF> CRatioChartView::PlottedPoints() {
    Render();
    return m_plotted.m_points;
}

QString CRatioChartView::ToolTipAt(const QPoint& pos) {
    Render();
    const std::vector<QPointF>& points = m_plotted.m_points;
    // A pointer outside the plot rectangle grown by 4 pixels on each side is rejected before any
    // distance is measured.
    if (points.empty() || !m_plotted.m_plot.adjusted(-4, -4, 4, 4).contains(pos)) {
        return {};
    }
    // Named only near the curve: a tip anywhere in a column would name a value the pointer is
    // nowhere near.
    constexpr double kNearPixels = 6.0;
    const QPointF at(pos);
    double distance = std::numeric_limits<double>::infinity();
    // The distance to each segment between consecutive points, with t clamped to 0..1 to give the
    // nearest point on it. The last point pairs with itself and gives its own distance. With
    // a=(0,0), b=(10,0) and the pointer at (5,3): t=0.5, gap (0,3), distance 3, which is near
    // enough.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = i + 1 < points.size() ? points[i + 1] : points[i];
        const QPointF ab = b - a;
        const double length = QPointF::dotProduct(ab, ab);
        const double t =
            length > 0.0 ? std::clamp(QPointF::dotProduct(at - a, ab) / length, 0.0, 1.0) : 0.0;
        const QPointF gap = at - (a + t * ab);
        distance = std::min(distance, std::hypot(gap.x(), gap.y()));
    }
    // Negated so that a distance that compares false, such as NaN, also gives no tip.
    if (!(distance <= kNearPixels)) {
        return {};
    }
    // The column nearest the pointer along the curve.
    std::size_t nearest = 0;
    // Only the horizontal distance counts; on a tie the earlier sample wins.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (std::abs(points[i].x() - pos.x()) < std::abs(points[nearest].x() - pos.x())) {
            nearest = i;
        }
    }
    // An index with no ratio, or a non-finite ratio, shows the no-ratio text instead of a number.
    const double ratio =
        nearest < m_chart.m_ratios.size() ? m_chart.m_ratios[nearest] : std::nan("");
    const std::string value =
        std::isfinite(ratio) ? FormatC("%0.02lf", ratio) : LoadString(kIdsChartNoRatio);
    QString tip = QString::fromStdString(
        FormatString(kIdsChartPointTip, static_cast<long long>(nearest + 1)));
    return tip.replace(QStringLiteral("%s"), QString::fromStdString(value));
}

bool CRatioChartView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipAt(help->pos());
        // An empty tip hides any tip still shown; true is returned either way so QWidget's own
        // tool-tip handling never runs.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void CRatioChartView::paintEvent(QPaintEvent* /*event*/) {
    Render();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}

// Only marks the cache stale; the next paint rebuilds it at the new size.
void CRatioChartView::resizeEvent(QResizeEvent* event) {
    m_bStale = true;
    QWidget::resizeEvent(event);
}

CGraphsPpg::CGraphsPpg(CGraphsHost& sheet, QWidget* parent)
    : CVerizoPpg("Graphs", parent),
      m_btnGenerate(new QPushButton("&Generate Graph", this)),
      m_btnExport(new QPushButton("E&xport CSV...", this)),
      m_stcText(new QLabel("Static", this)),
      m_stcTank(new QLabel(this)),
      m_stcExported(new QLabel(this)),
      m_charts{new CRatioChartView(this), new CRatioChartView(this)},
      m_stcMeanRatios{new QLabel(this), new QLabel(this)},
      m_stcVerdict(new QLabel(this)),
      m_sheet(sheet) {
    // The control ids become the object names of the button and the text line.
    m_btnGenerate->setObjectName(QString::number(kGenerateButtonId));
    m_stcText->setObjectName(QString::number(kTextId));
    auto* row = new QHBoxLayout;
    row->addWidget(m_btnGenerate);
    row->addSpacing(24);
    row->addWidget(m_stcText, 1);
    m_stcTank->setObjectName(QStringLiteral("TankTitle"));
    m_stcTank->setTextFormat(Qt::PlainText);
    m_stcText->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_stcTank);
    column->addLayout(row);
    // The export stands apart from the report line, whose sentence is about the report only.
    m_btnExport->setObjectName(QStringLiteral("ExportCsv"));
    auto* exportRow = new QHBoxLayout;
    m_stcExported->setObjectName(QStringLiteral("ExportedTo"));
    m_stcExported->setTextFormat(Qt::PlainText);
    exportRow->addWidget(m_btnExport);
    exportRow->addSpacing(24);
    exportRow->addWidget(m_stcExported, 1);
    column->addLayout(exportRow);
    // The charts take whatever room the page has, side by side as the report prints them.
    auto* chartRow = new QHBoxLayout;
    // Index 0 is named "12k" and index 1 "25k", matching the charts' order in CGraphsCharts.
    for (std::size_t i = 0; i < m_charts.size(); ++i) {
        const QString band = i == 0 ? QStringLiteral("12k") : QStringLiteral("25k");
        m_charts[i]->setObjectName(QStringLiteral("Chart") + band);
        m_stcMeanRatios[i]->setObjectName(QStringLiteral("MeanRatio") + band);
        m_stcMeanRatios[i]->setTextFormat(Qt::PlainText);
        m_stcMeanRatios[i]->setAlignment(Qt::AlignHCenter);
        auto* chartColumn = new QVBoxLayout;
        chartColumn->addWidget(m_charts[i], 1);
        chartColumn->addWidget(m_stcMeanRatios[i]);
        chartRow->addLayout(chartColumn, 1);
    }
    column->addLayout(chartRow, 1);
    m_stcVerdict->setObjectName(QStringLiteral("Verdict"));
    m_stcVerdict->setTextFormat(Qt::PlainText);
    column->addWidget(m_stcVerdict);
    connect(m_btnGenerate, &QPushButton::clicked, this, &CGraphsPpg::OnGenerateGraph);
    connect(m_btnExport, &QPushButton::clicked, this, &CGraphsPpg::OnExportCsv);
}

CGraphsPpg::~CGraphsPpg() = default;

void CGraphsPpg::OnSetActive() {
    // The page has no values to move into its controls; the base only marks it shown.
    CVerizoPpg::OnSetActive();
    Refresh();
}

void CGraphsPpg::Refresh() {
    // A description may be thousands of characters long; the line keeps to the page.
    constexpr int kMostTitleChars = 120;
    // A 200-character title becomes its first 117 characters plus "...", 120 in all.
    QString title = QString::fromStdString(m_sheet.GraphTankTitle());
    if (title.size() > kMostTitleChars) {
        title = title.left(kMostTitleChars - 3) + QStringLiteral("...");
    }
    m_stcTank->setText(title);
    std::string text;
    // The sentence comes back in text whether or not a report can be made, and is shown either
    // way.
    const bool ok = m_sheet.CanGenerateGraph(&text);
    m_btnGenerate->setEnabled(ok);
    m_btnExport->setEnabled(m_sheet.CanExportSamples());
    m_stcText->setText(QString::fromStdString(text));
    // The line speaks of the tank it was written for.
    m_stcExported->clear();
    // A local copy: each chart is moved into its view, while both views share the one workbook
    // pointer.
    CGraphsCharts charts = m_sheet.GraphCharts();
    for (std::size_t i = 0; i < m_charts.size(); ++i) {
        const std::string& mean = charts.m_charts[i].m_strMeanRatio;
        m_stcMeanRatios[i]->setText(
            mean.empty() ? QString()
                         : QString::fromStdString(FormatString(kIdsChartMeanRatio, mean)));
        // The mean text was read above, before the chart is moved out.
        m_charts[i]->SetChart(charts.m_pWorkbook, std::move(charts.m_charts[i]));
    }
    m_stcVerdict->setText(
        charts.m_strVerdict.empty()
            ? QString()
            : QString::fromStdString(FormatString(kIdsChartVerdict, charts.m_strVerdict)));
}

void CGraphsPpg::OnGenerateGraph() {
    // The selected tank may have changed since the page was activated.
    if (m_sheet.CanGenerateGraph(nullptr)) {
        // Its result is not used; the page changes nothing after the preview closes.
        m_sheet.GenerateGraph();
    }
}

void CGraphsPpg::OnExportCsv() {
    // The selected tank may have changed since the button was enabled.
    if (!m_sheet.CanExportSamples()) {
        return;
    }
    CFileDialogOptions options;
    options.m_filters = {{"CSV Files (*.csv)", "*.csv"}, {"All Files (*.*)", "*.*"}};
    options.m_strDefaultExtension = "csv";
    options.m_strInitialName = m_sheet.SamplesCsvPath();
    // No path means the dialog was cancelled, and the page is left as it was.
    const std::optional<std::string> path = m_sheet.Prompter().GetSaveFileName(options);
    if (!path) {
        return;
    }
    // Cleared before the attempt, so a failed export leaves no earlier "Written to" line.
    m_stcExported->clear();
    if (const std::string failure = m_sheet.ExportSamples(*path); !failure.empty()) {
        m_sheet.Prompter().MessageBox(failure, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
        return;
    }
    // A saved table is said where it went, so that a silent page never leaves the user guessing.
    m_stcExported->setText(QStringLiteral("Written to %1").arg(QString::fromStdString(*path)));
}

}  // namespace zv
