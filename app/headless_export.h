// Writes the samples of one tank of a saved job as a CSV table, without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/output_file.h"

namespace zv {

class CProfileReader;

struct CExportRequest {
    std::string m_strJob;     // the job's user file
    std::string m_strTank;    // tank number 1 to 4, as given
    std::string m_strOutput;  // the table's file
    // Files the table must not be written over besides the job's: every other file the tester
    // reads (TesterInputFiles).
    std::vector<CProtectedFile> m_testerInputs{};
};

// Returns the process exit code: 0 after one line naming the written file on out, or 2 after a
// plain error on err (missing job, bad tank number, tank without samples, settings that cannot
// label the values, an output that is no regular file or is a file the program reads, unwritable
// output). The labels use the thresholds of profile.
int RunHeadlessExport(const CProfileReader& profile, const CExportRequest& request,
                      std::ostream& out, std::ostream& err);

}  // namespace zv
