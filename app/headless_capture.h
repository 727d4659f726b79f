// Captures without a window on the configured board: what a full capture run on the Reference
// page (and then the Test page) does, with the run's timing from the settings.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "headless_replay.h"

namespace zv {

class CArchive;
class CProfileReader;

struct CCaptureRequest {
    bool m_bTest = false;       // a test run after the reference run
    std::string m_strSpectrum;  // spectrum file both runs append to; empty = none
    std::string m_strRaw;       // raw readings file both runs append to; empty = none
    // Files the capture files must not be written over besides the boards' own: every other
    // file the tester reads (TesterInputFiles).
    std::vector<CProtectedFile> m_testerInputs{};
};

// Prints what the headless replay prints. Returns the process exit code: 0, or 2 after an error
// on err (settings that cannot be used, a board that cannot be opened, a capture file that
// cannot be written, or a board that failed for kGiveUpMs in a row). With an archive (opened
// when the first run is judged), each judged run is kept in it, naming the tester id the
// profile holds once the archive is opened; an archive that fails changes neither the output nor
// the exit code, it is said once on err.
using CArchiveOpener = std::function<std::unique_ptr<CArchive>()>;
int RunHeadlessCapture(const CProfileReader& profile, const CCaptureRequest& request,
                       CRunTime& time, std::ostream& out, std::ostream& err,
                       const CArchiveOpener& openArchive = {});

// The board's kind and device as the archive records them.
struct CArchiveSource;
CArchiveSource BoardSource(int board);

}  // namespace zv
