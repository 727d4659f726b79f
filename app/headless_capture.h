// Captures without a window on the configured board: what a full capture run on the Reference
// page (and then the Test page) does, with the run's timing from the settings.
#pragma once

#include <ostream>
#include <string>

#include "headless_replay.h"

namespace zv {

class CProfileReader;

struct CCaptureRequest {
    bool m_bTest = false;       // a test run after the reference run
    std::string m_strSpectrum;  // spectrum file both runs append to; empty = none
    std::string m_strRaw;       // raw readings file both runs append to; empty = none
};

// Prints what the headless replay prints. Returns the process exit code: 0, or 2 after an error
// on err (settings that cannot be used, a board that cannot be opened, a capture file that
// cannot be written, or a board that failed for kGiveUpMs in a row).
int RunHeadlessCapture(const CProfileReader& profile, const CCaptureRequest& request,
                       CRunTime& time, std::ostream& out, std::ostream& err);

}  // namespace zv
