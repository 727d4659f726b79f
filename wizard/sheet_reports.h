// What the Graphs page asks of the sheet, answered from the sheet's job and selection: whether
// a report of the selected tank can be made, making and showing it, and exporting its samples.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/output_file.h"
#include "wizard/graphs_ppg.h"

class QWidget;

namespace zv {

class CPrintPreviewer;
class CProfileReader;
class CPrompter;
class CReportProgress;
class CReportSheet;

// The charts the Graphs page draws of the sheet's shown tank: the report template's two charts
// over the tank's stored ratios, filled as the report fills them and judged with the settings of
// the sheet's profile. A tank without reference or test samples, or whose ratios cannot be
// computed, gets charts without a series, each saying why.
CGraphsCharts ShownTankCharts(const CReportSheet& sheet);

class CSheetReports : public CGraphsHost {
public:
    // sheet: the job and the selection the reports are of; prompter: who answers; window: the
    // parent of the print preview; pagesToJob: moves the job's texts from the pages into the
    // job before a file name is made from them. All must outlive the facade.
    CSheetReports(CReportSheet& sheet, const CProfileReader& profile, CPrompter& prompter,
                  QWidget* window, std::function<void()> pagesToJob);
    ~CSheetReports() override;

    // Where reports are shown (default: the print preview dialog over the window); not owned.
    void SetReportPreviewer(CPrintPreviewer* previewer) { m_pPreviewer = previewer; }
    // Where the report engine's version comes from (default: CExcelGraph::GetExcelVersion).
    void SetReportEngineVersion(std::function<bool(std::string&)> source);
    // The files of the tester's own (its settings, its archive) the sample table must never
    // replace, besides the job's, the board file and the recordings.
    void SetTesterFiles(std::vector<CProtectedFile> files) { m_testerFiles = std::move(files); }
    // Where the record's previous test of a tank comes from (default: none).
    void SetPreviousTestSource(std::function<std::string(int)> source) {
        m_previousTest = std::move(source);
    }
    // The tank's previous test as the record names it; empty when none is known.
    std::string PreviousTestText(int tank) const {
        return m_previousTest ? m_previousTest(tank) : std::string();
    }
    // The report's "Generating graph" bar in the message pane.
    static std::unique_ptr<CReportProgress> BeginReportProgress(const std::string& text);

    // CGraphsHost
    bool CanGenerateGraph(std::string* text) const override;
    std::string GraphTankTitle() const override;
    bool GenerateGraph() override;
    CGraphsCharts GraphCharts() const override { return ShownTankCharts(m_sheet); }
    bool CanExportSamples() const override;
    // Both take the job's file as the User Info page holds it; the table's values are labelled
    // with the thresholds of the settings, as the capture pages label them.
    std::string SamplesCsvPath() override;
    std::string ExportSamples(const std::string& path) override;
    CPrompter& Prompter() override { return m_prompter; }

    // Why a table or a report printed to a file must not be written at path: one of the job's
    // files as read, the board file, a recording, the settings or the archive. Empty: it may.
    std::string OutputRefusalOf(const std::string& path) const;

private:
    CReportSheet& m_sheet;
    const CProfileReader& m_profile;
    CPrompter& m_prompter;
    std::function<void()> m_pagesToJob;
    std::unique_ptr<CPrintPreviewer> m_pOwnPreviewer;
    CPrintPreviewer* m_pPreviewer = nullptr;
    std::function<bool(std::string&)> m_reportVersion;
    std::function<std::string(int)> m_previousTest;
    std::vector<CProtectedFile> m_testerFiles;
};

}  // namespace zv
