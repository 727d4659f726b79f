/*
 * Builds the Graphs page's charts from the report template and answers the page's requests for
 * reports and sample export. ShownTankCharts parses the template, which is read once from the
 * resources, writes each band's series into the template's data sheet as the report does, and
 * hands back the workbook with the charts. CSheetReports passes checks and generation to the
 * report library with the sheet, an injectable previewer and an injectable engine-version source.
 * Before a sample file name is made or written, the pages are copied into the job, and each output
 * path is checked against the files the job and tester read.
 */
#include "sheet_reports.h"

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "base/output_file.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "job/companion_name.h"
#include "progress_bar.h"
#include "report/excel_graph.h"
#include "report/graph_generation.h"
#include "report/report_data.h"
#include "report/report_output.h"
#include "report/sheet_application.h"
#include "report/workbook.h"

// The template lives in the report library's resources; the charts of the page are read from
// it without making a report.
static void InitReportTemplate() {
    Q_INIT_RESOURCE(report);
}

namespace zv {
namespace {

// Read on the first call only and kept for the process; an unopenable resource yields an empty
// text that is never read again.
const std::string& ReportTemplateText() {
    static const std::string text = [] {
        InitReportTemplate();
        QFile file(QStringLiteral(":/EXCEL/%1").arg(CExcelGraph::kTemplateId));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }();
    return text;
}

// Each call parses a fresh workbook from the cached text, so series written for one call never
// show in the next; any std::exception while parsing becomes nullptr.
std::unique_ptr<CWorkbook> ReportTemplate() {
    try {
        return CWorkbook::FromText(ReportTemplateText());
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Where the report writes each band's series on "Plot Data" and which chart shows it.
struct CChartBand {
    const char* m_szChart;
    int m_nColumn;
    CDataPointList CReportContents::*m_list;
    EReportCell m_meanCell;
};
// The chart loop indexes this array by position in charts.m_charts, so it needs an entry for every
// chart there; column and mean cell belong to the same band.
constexpr CChartBand kChartBands[] = {
    {"Chart 1", 5, &CReportContents::m_list12k, kTest12KHzRatio},
    {"Chart 2", 8, &CReportContents::m_list25k, kTest25KHzRatio},
};

// The report's "Generating graph" bar in the message pane; the pane says "Ready" again when the
// report is done.
class CReportProgressBar : public CReportProgress {
public:
    explicit CReportProgressBar(const std::string& text)
        : m_pBar(new CProgressBar(QString::fromStdString(text), 100, 100, false, 0)) {}
    // Deleting through the guarded pointer means a bar already deleted by its status bar reads as
    // null, and deleting null does nothing.
    ~CReportProgressBar() override { delete m_pBar.data(); }
    void SetBarPos(int position) override {
        if (m_pBar != nullptr) {
            m_pBar->SetBarPos(position);
        }
    }

private:
    // Guarded: the bar's status bar deletes it should the window go first.
    QPointer<CProgressBar> m_pBar;
};

}  // namespace

// The reason is picked in order: no shown tank, then no reference samples, then no test samples,
// then ReportSizeProblem. The first that applies wins, and an empty reason is the only case in
// which the report's contents are built.
CGraphsCharts ShownTankCharts(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    std::string reason;
    if (tank < 0) {
        reason = LoadString(kIdsInitializing);
    } else if (const CTankInfo& record = sheet.GetTank(tank); record.m_listReference.empty()) {
        reason = LoadString(kIdsChartNoReference);
    } else if (record.m_listTest.empty()) {
        reason = LoadString(kIdsChartNoTest);
    } else {
        reason = ReportSizeProblem(record);
    }

    CGraphsCharts charts;
    std::unique_ptr<CWorkbook> book = ReportTemplate();
    CWorksheet* data = book != nullptr ? book->FindSheet("Plot Data") : nullptr;
    CWorksheet* plot = book != nullptr ? book->FindSheet("Plot") : nullptr;
    const bool complete =
        data != nullptr && plot != nullptr &&
        std::all_of(std::begin(kChartBands), std::end(kChartBands),
                    [plot](const CChartBand& band) { return plot->FindChart(band.m_szChart); });
    // A missing template, a missing data or plot sheet, or any missing band chart gives every
    // chart the engine-missing reason, even over a tank reason, and returns no workbook.
    if (!complete) {
        for (CGraphsChart& chart : charts.m_charts) {
            chart.m_strEmptyReason = LoadString(kIdsEngineMissing);
        }
        return charts;
    }

    std::optional<CReportContents> contents;
    if (reason.empty()) {
        contents = BuildReportContents(sheet.GetJobData(), sheet.GetTank(tank),
                                       CEngineSettings::Read(sheet.Profile()));
        // The verdict is set only with built contents, so it stays empty whenever a reason holds.
        charts.m_strVerdict = contents->m_texts[kTestResult];
    }
    for (std::size_t i = 0; i < charts.m_charts.size(); ++i) {
        const CChartBand& band = kChartBands[i];
        CGraphsChart& chart = charts.m_charts[i];
        chart.m_strEmptyReason = reason;
        if (contents) {
            const CDataPointList& series = (*contents).*band.m_list;
            // A band is drawn only if at least one ratio is finite; a series of NaNs alone falls
            // to the mean ratio cell's text as its reason.
            const bool anyRatio =
                std::any_of(series.begin(), series.end(),
                            [](const CDataPoint& p) { return std::isfinite(p.m_dY); });
            if (anyRatio) {
                // Filled as the report fills it, so the page shows the chart the report prints.
                try {
                    book->Activate(*data);
                    CSheetWorksheet dataSheet(*book, *data);
                    // WriteSeries and RefreshChart get the same start row 6 and band column, so
                    // the chart's ranges cover where the series went.
                    CExcelGraph::WriteSeries(dataSheet, 6, band.m_nColumn, series);
                    book->RefreshChart(band.m_szChart, 6, band.m_nColumn);
                    for (const CDataPoint& point : series) {
                        chart.m_ratios.push_back(point.m_dY);
                    }
                    chart.m_strMeanRatio = contents->m_texts[band.m_meanCell];
                } catch (const CException& error) {
                    // A failed write or refresh leaves its text as the reason, and the check below
                    // then drops any ratios already collected.
                    chart.m_strEmptyReason = error.ErrorText();
                }
            } else {
                // The mean ratio's cell says in words why no ratio could be computed.
                chart.m_strEmptyReason = contents->m_texts[band.m_meanCell];
            }
        }
        // Copied after the refresh so it carries the refreshed ranges; the dereference relies on
        // the completeness check above having found each band's chart.
        chart.m_chart = *plot->FindChart(band.m_szChart);
        if (!chart.m_strEmptyReason.empty()) {
            // No series at all: never the template's sample data, never a made-up curve.
            chart.m_ratios.clear();
            chart.m_strMeanRatio.clear();
            // Making the last row one less than the first leaves the range empty: a range starting
            // at row 7 ends at row 6. Copying m_first first also keeps the column the same.
            for (CCellRange* range : {&chart.m_chart.m_categories, &chart.m_chart.m_values}) {
                range->m_last = range->m_first;
                range->m_last.m_nRow = range->m_first.m_nRow - 1;
            }
        }
    }
    // The workbook goes out with the charts so their ranges still point into the sheet that holds
    // the written data.
    charts.m_pWorkbook = std::move(book);
    return charts;
}

CSheetReports::CSheetReports(CReportSheet& sheet, const CProfileReader& profile,
                             CPrompter& prompter, QWidget* window, std::function<void()> pagesToJob)
    : m_sheet(sheet),
      m_profile(profile),
      m_prompter(prompter),
      m_pagesToJob(std::move(pagesToJob)),
      m_pOwnPreviewer(std::make_unique<CQtPrintPreviewer>(window)),
      m_pPreviewer(m_pOwnPreviewer.get()),
      m_reportVersion(&CExcelGraph::GetExcelVersion) {
    // The owned previewer is known to be a CQtPrintPreviewer, so it is cast back to install the
    // file guard; a previewer passed to SetReportPreviewer gets no guard here.
    static_cast<CQtPrintPreviewer*>(m_pOwnPreviewer.get())
        ->SetFileGuard([this](const std::string& path) { return OutputRefusalOf(path); });
}

CSheetReports::~CSheetReports() = default;

void CSheetReports::SetReportEngineVersion(std::function<bool(std::string&)> source) {
    m_reportVersion = std::move(source);
}

std::unique_ptr<CReportProgress> CSheetReports::BeginReportProgress(const std::string& text) {
    return std::make_unique<CReportProgressBar>(text);
}

bool CSheetReports::CanGenerateGraph(std::string* text) const {
    std::string version;
    // The version is passed only when a source is set and reports success; otherwise nullptr goes
    // in its place.
    const bool available = m_reportVersion && m_reportVersion(version);
    return zv::CanGenerateGraph(m_sheet, available ? &version : nullptr, text);
}

std::string CSheetReports::GraphTankTitle() const {
    return SelectedTankTitle(m_sheet);
}

bool CSheetReports::GenerateGraph() {
    // A null previewer set through SetReportPreviewer makes generation return false without
    // calling the library.
    return m_pPreviewer != nullptr && zv::GenerateGraph(m_sheet, *m_pPreviewer);
}

bool CSheetReports::CanExportSamples() const {
    return zv::CanExportSamples(m_sheet);
}

std::string CSheetReports::SamplesCsvPath() {
    // The pages go into the job first, so the name comes from what the pages hold now, not from
    // older job texts.
    m_pagesToJob();
    return zv::SamplesCsvPath(m_sheet);
}

std::string CSheetReports::OutputRefusalOf(const std::string& path) const {
    // Protected are the board inputs, the tester's files, each replay recording named in the
    // profile (empty entries skipped), and the files of the job's user file and all its tanks.
    std::vector<CProtectedFile> inputs = BoardInputFiles();
    inputs.insert(inputs.end(), m_testerFiles.begin(), m_testerFiles.end());
    for (const char* key : {"Debug-Reference", "Debug-Test"}) {
        const std::string replay = m_profile.GetProfileString("Settings", key, "");
        if (!replay.empty()) {
            inputs.push_back({replay, FormatString(kIdsRecordingNamed, replay)});
        }
    }
    CTankArray tanks;
    for (int index = 0; index < kTankCount; ++index) {
        // Copies every tank's record, in index order, into the array JobFiles takes.
        tanks[static_cast<std::size_t>(index)] = m_sheet.GetTank(index);
    }
    for (CProtectedFile& file : JobFiles(m_sheet.GetJobData().m_strUserFile, tanks)) {
        inputs.push_back(std::move(file));
    }
    return OutputRefusal(path, inputs);
}

std::string CSheetReports::ExportSamples(const std::string& path) {
    // The pages go into the job before the check, so the job file protected is the one the User
    // Info page holds; a non-empty refusal returns before anything is written.
    m_pagesToJob();
    if (std::string refusal = OutputRefusalOf(path); !refusal.empty()) {
        return refusal;
    }
    return ExportShownSamples(m_sheet, CEngineSettings::Read(m_profile), path);
}

}  // namespace zv
