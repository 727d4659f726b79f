// The Graphs page: the button "Generate Graph" with one line saying which report engine will be
// used or why no report can be made, the button "Export CSV..." for the tank's samples, and the
// report's two ratio charts of the selected tank drawn on the page itself.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "report/chart_painting.h"
#include "report/worksheet.h"
#include "wizard/verizo_ppg.h"

class QLabel;
class QPushButton;

namespace zv {

class CPrompter;
class CWorkbook;

// One of the page's charts: the report's chart of one band over the shown tank's ratios, or
// empty with the reason.
struct CGraphsChart {
    // The report's chart, its ranges in the workbook the charts are handed with; a chart without
    // a series has empty ranges.
    CSheetChart m_chart;
    // The ratio of each plotted test sample, in order; NaN where none could be computed.
    std::vector<double> m_ratios;
    // The report's mean-ratio text ("1.50", or why it is not computed); empty without a series.
    std::string m_strMeanRatio;
    // Not empty: the chart has no series and shows this instead.
    std::string m_strEmptyReason;
};

// The two charts of the shown tank, 12.5 kHz first, and the words the report judges it with.
struct CGraphsCharts {
    // The data the charts read; none when the report template could not be read.
    std::shared_ptr<const CWorkbook> m_pWorkbook;
    std::array<CGraphsChart, 2> m_charts;
    // The test result as the report prints it (from the judgement); empty without a series.
    std::string m_strVerdict;
};

// One ratio chart on the page, painted by the report's own painter; it grows with the page and
// names the sample and ratio under the pointer.
class CRatioChartView : public QWidget {
    Q_OBJECT
public:
    explicit CRatioChartView(QWidget* parent = nullptr);

    void SetChart(std::shared_ptr<const CWorkbook> workbook, CGraphsChart chart);
    const CGraphsChart& Chart() const { return m_chart; }
    // The top of each plotted point in the view, one per test sample; none for an empty chart.
    std::vector<QPointF> PlottedPoints();
    // What hovering at pos shows: "Sample 7: 1.23" for the sample whose column pos is over,
    // when pos is within a few pixels of the curve; empty elsewhere.
    QString ToolTipAt(const QPoint& pos);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Paints the chart into the cache for the view's present size when it is out of date.
    void Render();

    std::shared_ptr<const CWorkbook> m_pWorkbook;
    CGraphsChart m_chart;
    QPixmap m_cache;
    CPlottedChart m_plotted;
    bool m_bStale = true;
};

// What the Graphs page asks of its sheet: whether a report of the selected tank can be made (with
// the sentence the page shows) and making it. The page itself holds no data.
class CGraphsHost {
public:
    virtual ~CGraphsHost() = default;
    virtual bool CanGenerateGraph(std::string* text) const = 0;
    // Names the tank the report would be of ("Tank 2: T2 Diesel, south island").
    virtual std::string GraphTankTitle() const = 0;
    // Returns when the preview is closed; false when no report was made.
    virtual bool GenerateGraph() = 0;
    // The shown tank's two ratio charts, from its stored samples as the report would draw them.
    virtual CGraphsCharts GraphCharts() const = 0;
    // Whether the tank shown holds samples to export as a CSV table.
    virtual bool CanExportSamples() const = 0;
    // Where the save dialog suggests the table ("<job name>-tank<N>.csv" in the job's folder).
    virtual std::string SamplesCsvPath() = 0;
    // Writes the shown tank's samples to path; the empty text on success, else why not.
    virtual std::string ExportSamples(const std::string& path) = 0;
    // Asks the user: the save dialog and the box of a failed export.
    virtual CPrompter& Prompter() = 0;
};

class CGraphsPpg : public CVerizoPpg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 110;
    static constexpr int kGenerateButtonId = 1003;
    static constexpr int kTextId = 1043;

    explicit CGraphsPpg(CGraphsHost& sheet, QWidget* parent = nullptr);
    ~CGraphsPpg() override;

    // Called by the sheet every time the page becomes the current page: recomputes the text
    // line and the button's state. The page can always be shown.
    void OnSetActive() override;
    QString ManualSection() const override { return QStringLiteral("The report (Graphs page)"); }
    // Works out the tank line, the text line, the button's state and the charts again; the sheet
    // calls it when another tank is selected while the page is shown.
    void Refresh();

    // "Generate Graph": asks again whether a report can be made (the selection may have changed
    // since activation) and makes it; returns when the preview is closed.
    void OnGenerateGraph();
    // "Export CSV...": asks where, suggesting the job's folder, writes the shown tank's samples
    // there, says beside the button where they went, and shows a failure in a message box.
    void OnExportCsv();

    QPushButton* m_btnGenerate;
    QPushButton* m_btnExport;
    QLabel* m_stcText;
    QLabel* m_stcTank;
    QLabel* m_stcExported;
    std::array<CRatioChartView*, 2> m_charts;
    std::array<QLabel*, 2> m_stcMeanRatios;
    QLabel* m_stcVerdict;

private:
    CGraphsHost& m_sheet;
};

}  // namespace zv
