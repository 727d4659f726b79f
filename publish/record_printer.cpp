/*
 * Rebuilds a tank record from an archived test and prints it as a PDF through the report contents
 * and graph the tester uses. TankOfArchivedTest copies the samples, pressures and thresholds, and
 * turns the archived start time into the job files' date and time. PrintRecord judges that tank
 * with the settings in force, fills the report and record contents with the previous test line,
 * and throws a std::runtime_error carrying the graph's own message when generating fails.
 */
#include "record_printer.h"

#include <cstdlib>
#include <stdexcept>

#include "base/c_locale.h"
#include "job/judgement.h"
#include "report/excel_graph.h"
#include "report/report_output.h"

namespace zv {
namespace {

// Two characters starting at at, read as a number; non-digits give 0, as std::atoi does.
int Field(const std::string& text, std::size_t at) {
    return std::atoi(text.substr(at, 2).c_str());
}

}  // namespace

CTankInfo TankOfArchivedTest(const CArchiveRecord& test) {
    CTankInfo tank(std::time_t(0));
    tank.m_strDescription = test.m_strDescription;
    tank.m_dBeginBottlePressure = test.m_dBeginBottlePressure;
    tank.m_dEndBottlePressure = test.m_dEndBottlePressure;
    tank.m_dBeginTankPressure = test.m_dBeginTankPressure;
    tank.m_dEndTankPressure = test.m_dEndTankPressure;
    tank.m_listReference = test.m_reference;
    tank.m_listTest = test.m_samples;
    tank.m_judgedWith = test.m_thresholds;
    // The record's date and time as the job files keep them: "%m/%d/%y" and "%I:%M%p".
    const std::string& started = test.m_strStarted;
    // Example: "2025-03-04T14:05:00" gives "03/04/25" and "02:05PM". Hour 0 gives 12 with AM and
    // hour 12 gives 12 with PM. A start in any other shape leaves both fields empty.
    if (started.size() >= 16 && started[4] == '-' && started[10] == 'T') {
        tank.m_strTestDate = started.substr(5, 2) + "/" + started.substr(8, 2) + "/" +
                             started.substr(2, 2);
        const int hour = Field(started, 11);
        tank.m_strTestTime = FormatC("%02d:%s%s", hour % 12 == 0 ? 12 : hour % 12,
                                     started.substr(14, 2).c_str(), hour < 12 ? "AM" : "PM");
    } else {
        tank.m_strTestDate.clear();
        tank.m_strTestTime.clear();
    }
    return tank;
}

void CReportRecordPrinter::PrintRecord(const CArchiveRecord& test,
                                       const std::string& previousTest,
                                       const std::string& path) {
    CTankInfo tank = TankOfArchivedTest(test);
    ApplyJudgement(tank, m_inForce);
    // A tank number outside 1 to kTankCount falls back to index 0.
    const int index = test.m_nTank >= 1 && test.m_nTank <= kTankCount ? test.m_nTank - 1 : 0;
    CReportContents contents = BuildReportContents(test.m_job, tank, m_inForce);
    contents.m_strReportNumber = ReportNumber(test.m_job.m_strUserFile, index, tank, m_inForce);
    contents.m_record = BuildRecordContents(test.m_job, index, tank, m_inForce, m_strVersion);
    contents.m_record->m_fields[kRecPreviousTest] = previousTest;
    // The site forces its files to disk together before its list names them.
    CPdfPreviewer pdf(path, CReportPages::All, EPdfSync::Later);
    std::string failure;
    // The graph reports why it failed through this callback, and the text is kept for the
    // exception.
    CExcelGraph graph(std::move(contents), &pdf,
                      [&failure](const std::string& text) { failure = text; });
    // This exception is what CRecordPrinter promises. The site's WriteFile catches it, aborts the
    // output and rethrows it as a CPublishError naming the path.
    if (!graph.Generate()) {
        throw std::runtime_error(failure.empty() ? std::string("the record could not be made")
                                                 : failure);
    }
}

}  // namespace zv
