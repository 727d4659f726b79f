// The recording a board plays, kept by the one rule every board that plays one follows: read at
// its first use, and audio played at the rate each scan asks.
#pragma once

#include <optional>
#include <string>

#include "analysis/recording.h"

namespace zv {

class CBoardRecording {
public:
    explicit CBoardRecording(std::string path) : m_strPath(std::move(path)) {}

    // The recording a scan at rate plays. Audio converted for another rate is converted again
    // for this one and played from its start, so its tones keep their pitch; text readings stand
    // as they are at every rate and go on from their place. Null when the recording cannot be
    // played: Problem names the file and why, and every later use fails alike until Forget.
    CRecording* ForScan(double rate);
    // The recording as it is, for a single reading: read, converted for rate, only when it is
    // not yet. Null as for ForScan.
    CRecording* Loaded(double rate);
    const std::string& Problem() const { return m_strProblem; }
    // Lets the readings and a problem go; the next use reads the file again.
    void Forget();

private:
    CRecording* Load(double rate);

    std::string m_strPath;
    std::optional<CRecording> m_recording;
    bool m_bAudio = false;
    double m_dRate = 0.0;  // the rate an audio recording was converted for
    bool m_bFailed = false;
    std::string m_strProblem;
};

}  // namespace zv
