// Writes the report of one tank of a saved job without a window: the report page as PDF or the
// filled workbook as .xlsx, chosen by the output file's extension.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/output_file.h"

#include "report/report_data.h"

namespace zv {

class CProfileReader;

struct CReportRequest {
    std::string m_strJob;     // the job's user file
    std::string m_strTank;    // tank number 1 to 4, as given
    std::string m_strOutput;  // ".pdf" or ".xlsx"
    // The PDF holds these pages; the workbook leaves out its "Record" sheet for the plot alone
    // (its "Plot" sheet is always there: the record's sheets are filled beside it).
    CReportPages m_pages = CReportPages::All;
    // Files the report must not be written over besides the job's: every other file the tester
    // reads (the settings and board files, the recordings, the archive).
    std::vector<CProtectedFile> m_testerInputs{};
};

// Returns the process exit code: 0 after one line naming the written file on out, or 2 after
// a plain error on err (missing job, bad tank number, tank without data, an output that is no
// regular file or is a file the program reads, unwritable output).
// The record states the thresholds the analysis reads from profile. Needs a QGuiApplication
// (any platform, offscreen included).
int RunHeadlessReport(const CReportRequest& request, const CProfileReader& profile,
                      std::ostream& out, std::ostream& err);

}  // namespace zv
