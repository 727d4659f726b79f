/*
 * Answers what the Graphs page asks through the CReportSheet interface: which tank is shown,
 * whether its report or sample table can be made, and the report's contents. ShownTank is the
 * selection rule most functions here share: the selected row's tank, tank 0 with no selection.
 * PrepareReport reads the selected row itself, gives nothing without one, and stores the pages
 * into the tank's record before checking its data. The report contents, number and record are all
 * built from one reading of the engine settings.
 */
#include "report_sheet.h"

#include "base/string_table.h"
#include "job/companion_name.h"
#include "job/samples_csv.h"
#include "report/report_number.h"
#include "report/report_text.h"
#include "report/tank_file_path.h"

namespace zv {
namespace {

// A report needs both reference and test samples; a sample table needs only one of them
// (CanExportSamples).
bool HasData(const CTankInfo& tank) {
    return !tank.m_listReference.empty() && !tank.m_listTest.empty();
}

}  // namespace

bool CanGenerateGraph(const CReportSheet& sheet, const std::string* engineVersion,
                      std::string* text) {
    // Writes the sentence only when the caller passed text, and returns ok, so each return sets
    // both at once.
    auto answer = [text](std::string sentence, bool ok) {
        if (text != nullptr) {
            *text = std::move(sentence);
        }
        return ok;
    };
    // The checks run in order: engine, then tank list, then data, then size; the first that fails
    // gives the sentence.
    if (engineVersion == nullptr) {
        return answer(LoadString(kIdsEngineMissing), false);
    }
    if (!sheet.IsTankListReady()) {
        return answer(LoadString(kIdsInitializing), false);
    }
    const int tank = ShownTank(sheet);
    // A tank of -1 falls through to the no-data sentence.
    if (tank >= 0 && HasData(sheet.GetTank(tank))) {
        if (std::string refusal = ReportSizeProblem(sheet.GetTank(tank)); !refusal.empty()) {
            return answer(std::move(refusal), false);
        }
        return answer(FormatString(kIdsUsingEngine, *engineVersion), true);
    }
    return answer(LoadString(kIdsNoData), false);
}

int ShownTank(const CReportSheet& sheet) {
    if (!sheet.IsTankListReady()) {
        return -1;
    }
    const int row = sheet.GetSelectedRow();
    // No selection means tank 0; a row naming a tank outside 0 to kTankCount - 1 gives -1.
    const int tank = row < 0 ? 0 : sheet.GetRowTank(row);
    return tank >= 0 && tank < kTankCount ? tank : -1;
}

std::string SelectedTankTitle(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    if (tank < 0) {
        return {};
    }
    std::string title = FormatString(kIdsTankNumber, tank + 1);
    const std::string& description = sheet.GetTank(tank).m_strDescription;
    if (!description.empty()) {
        // The description goes through ReportText before joining the title.
        title += ": " + ReportText(description);
    }
    return title;
}

std::optional<CReportContents> PrepareReport(CReportSheet& sheet) {
    const int row = sheet.GetSelectedRow();
    // With no selection this gives nothing, where ShownTank would take tank 0.
    if (row < 0 || row >= kTankCount) {
        return std::nullopt;
    }
    const int tank = sheet.GetRowTank(row);
    // The record is read only after StoreForReport succeeds, so the report shows the pages' latest
    // values.
    if (tank < 0 || tank >= kTankCount || !sheet.StoreForReport(tank)) {
        return std::nullopt;
    }
    // The selected tank may have lost its data since the page offered the report.
    if (!HasData(sheet.GetTank(tank)) || !ReportSizeProblem(sheet.GetTank(tank)).empty()) {
        return std::nullopt;
    }
    // Read once, so the contents, the report number and the record agree on the settings.
    const CEngineSettings inForce = CEngineSettings::Read(sheet.Profile());
    CReportContents contents =
        BuildReportContents(sheet.GetJobData(), sheet.GetTank(tank), inForce);
    contents.m_strReportNumber =
        ReportNumber(sheet.GetJobData().m_strUserFile, tank, sheet.GetTank(tank), inForce);
    contents.m_record = BuildRecordContents(sheet.GetJobData(), tank, sheet.GetTank(tank), inForce,
                                            ProgramVersion());
    // The previous test's text replaces the record's field after the record is built.
    contents.m_record->m_fields[kRecPreviousTest] = sheet.PreviousTestText(tank);
    return contents;
}

bool CanExportSamples(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    return tank >= 0 && (!sheet.GetTank(tank).m_listReference.empty() ||
                         !sheet.GetTank(tank).m_listTest.empty());
}

std::string SamplesCsvPath(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    return tank < 0 ? std::string() : TankFilePath(sheet.GetJobData().m_strUserFile, tank, ".csv");
}

std::string ExportShownSamples(const CReportSheet& sheet, const CEngineSettings& settings,
                               const std::string& path) {
    const int tank = ShownTank(sheet);
    if (tank < 0) {
        // With no tank shown, the sentence is returned and nothing is written.
        return LoadString(kIdsExportNoSamples);
    }
    // JobFiles gets every tank of the job, not only the shown one.
    CTankArray tanks;
    for (int index = 0; index < kTankCount; ++index) {
        tanks[static_cast<std::size_t>(index)] = sheet.GetTank(index);
    }
    return ExportSamplesCsv(sheet.GetTank(tank), settings,
                            JobFiles(sheet.GetJobData().m_strUserFile, tanks), path);
}

}  // namespace zv
