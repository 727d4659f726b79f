#include "sheet_reports.h"

#include <QPointer>
#include <utility>
#include <vector>

#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "base/output_file.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "progress_bar.h"
#include "report/excel_graph.h"
#include "report/graph_generation.h"
#include "report/report_data.h"
#include "report/report_output.h"

namespace zv {
namespace {

// The report's "Generating graph" bar in the message pane; the pane says "Ready" again when the
// report is done.
class CReportProgressBar : public CReportProgress {
public:
    explicit CReportProgressBar(const std::string& text)
        : m_pBar(new CProgressBar(QString::fromStdString(text), 100, 100, false, 0)) {}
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

CSheetReports::CSheetReports(CReportSheet& sheet, const CProfileReader& profile,
                             CPrompter& prompter, QWidget* window, std::function<void()> pagesToJob)
    : m_sheet(sheet),
      m_profile(profile),
      m_prompter(prompter),
      m_pagesToJob(std::move(pagesToJob)),
      m_pOwnPreviewer(std::make_unique<CQtPrintPreviewer>(window)),
      m_pPreviewer(m_pOwnPreviewer.get()),
      m_reportVersion(&CExcelGraph::GetExcelVersion) {}

CSheetReports::~CSheetReports() = default;

void CSheetReports::SetReportEngineVersion(std::function<bool(std::string&)> source) {
    m_reportVersion = std::move(source);
}

std::unique_ptr<CReportProgress> CSheetReports::BeginReportProgress(const std::string& text) {
    return std::make_unique<CReportProgressBar>(text);
}

bool CSheetReports::CanGenerateGraph(std::string* text) const {
    std::string version;
    const bool available = m_reportVersion && m_reportVersion(version);
    return zv::CanGenerateGraph(m_sheet, available ? &version : nullptr, text);
}

std::string CSheetReports::GraphTankTitle() const {
    return SelectedTankTitle(m_sheet);
}

bool CSheetReports::GenerateGraph() {
    return m_pPreviewer != nullptr && zv::GenerateGraph(m_sheet, *m_pPreviewer);
}

bool CSheetReports::CanExportSamples() const {
    return zv::CanExportSamples(m_sheet);
}

std::string CSheetReports::SamplesCsvPath() {
    m_pagesToJob();
    return zv::SamplesCsvPath(m_sheet);
}

std::string CSheetReports::ExportSamples(const std::string& path) {
    m_pagesToJob();
    std::vector<CProtectedFile> inputs = BoardInputFiles();
    for (const char* key : {"Debug-Reference", "Debug-Test"}) {
        const std::string replay = m_profile.GetProfileString("Settings", key, "");
        if (!replay.empty()) {
            inputs.push_back({replay, FormatString(kIdsRecordingNamed, replay)});
        }
    }
    if (std::string refusal = OutputRefusal(path, inputs); !refusal.empty()) {
        return refusal;
    }
    return ExportShownSamples(m_sheet, CEngineSettings::Read(m_profile), path);
}

}  // namespace zv
