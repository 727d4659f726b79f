// Judges recordings again without a window: what a full capture run on the Reference page (and
// then the Test page) does when it replays those recordings with the current settings.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "evaluation/capture_runs.h"

namespace zv {

class CProfileReader;
struct CEngineSettings;

struct CReplayRequest {
    std::string m_strReference;  // recording replayed by the Reference page
    std::string m_strTest;       // recording replayed by the Test page; empty = none
    std::string m_strSpectrum;   // spectrum file both runs append to; empty = none
    // Files the spectrum must not be written over besides the two recordings: every other file
    // the tester reads (TesterInputFiles).
    std::vector<CProtectedFile> m_testerInputs{};
};

// The frequencies each band measures, one line each before the samples:
// "band<TAB>12.5 kHz<TAB>11688 to 14130 Hz".
void PrintBandEdges(const CEngineSettings& settings, std::ostream& out);

// Prints the bands' frequencies, one line per stored sample, then the status and, with a test
// recording, the result. Returns the process exit code: 0, or 2 after a one-line error on err.
int RunHeadlessReplay(const CProfileReader& profile, const CReplayRequest& request,
                      std::ostream& out, std::ostream& err);

}  // namespace zv
