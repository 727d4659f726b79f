// The test sheet as the report sees it, and what the Graphs page asks of it: whether a report or
// a table can be made, of which tank, and the report itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/engine_settings.h"
#include "job/job_data.h"
#include "report/report_contents.h"

namespace zv {

class CProfileReader;

// A progress display that lives as long as the report is being made.
class CReportProgress {
public:
    virtual ~CReportProgress() = default;
    virtual void SetBarPos(int position) = 0;
};

// The test sheet as the report sees it; the sheet implements this.
class CReportSheet {
public:
    virtual ~CReportSheet() = default;
    // False while the application is still initializing (the tank list has no window yet).
    virtual bool IsTankListReady() const = 0;
    // The selected row of the tank list, -1 when none.
    virtual int GetSelectedRow() const = 0;
    // The tank index the row's item data names.
    virtual int GetRowTank(int row) const = 0;
    virtual const CTankInfo& GetTank(int tank) const = 0;
    virtual const CJobData& GetJobData() const = 0;
    // The settings the capture pages read their thresholds from.
    virtual const CProfileReader& Profile() const = 0;
    // Moves the pages' values into their members and the tank's page values into its record
    // (UpdateAllPages, then ExchangeTankData storing); false when a page refused.
    virtual bool StoreForReport(int tank) = 0;
    // The progress bar of the report ("Generating graph"), or none.
    virtual std::unique_ptr<CReportProgress> BeginReportProgress(const std::string& text) = 0;
    // Shows a failure while the report is made, once, in plain words.
    virtual void ReportError(const std::string& text) = 0;
    // The tank's previous test as the record names it (date, time and verdict); empty when
    // none is known.
    virtual std::string PreviousTestText(int /*tank*/) { return {}; }
};

// Whether a report of the selected tank can be made; fills text (when given) with the sentence
// the Graphs page shows. engineVersion is null when the report engine is not available.
bool CanGenerateGraph(const CReportSheet& sheet, const std::string* engineVersion,
                      std::string* text);

// The tank the Graphs page is about: the tank of the selected row, the first with none; -1 while
// the tank list is not ready or the row names no tank.
int ShownTank(const CReportSheet& sheet);

// Names the tank whose report the Graphs page offers: "Tank 2: T2 Diesel, south island" (the
// tank of the selected row, the first with none; "Tank 2" without a description); empty while
// the tank list is not ready.
std::string SelectedTankTitle(const CReportSheet& sheet);

// Whether the tank the Graphs page shows holds samples to export as a table.
bool CanExportSamples(const CReportSheet& sheet);
// Where the table of that tank is suggested: "<job name>-tank<N>.csv" in the job's folder; empty
// when the job has no file yet.
std::string SamplesCsvPath(const CReportSheet& sheet);
// Writes the samples of that tank to path, labelled with the thresholds of settings; the empty
// text on success, else the sentence saying why nothing was written.
std::string ExportShownSamples(const CReportSheet& sheet, const CEngineSettings& settings,
                               const std::string& path);

// The selected tank's report, after storing the pages into the record; nullopt when there is
// no valid selected row, a page refused its values, or the tank has no data to report.
std::optional<CReportContents> PrepareReport(CReportSheet& sheet);

}  // namespace zv
