/*
 * Reads the recording lazily on first use, drops a converted audio recording when a scan asks
 * another rate, and remembers a failed read.
 */
#include "board_recording.h"

#include "recording_file.h"

namespace zv {

CRecording* CBoardRecording::ForScan(double rate) {
    if (m_recording && m_bAudio && m_dRate != rate) {
        m_recording.reset();
    }
    return Loaded(rate);
}

CRecording* CBoardRecording::Loaded(double rate) {
    if (m_recording) {
        return &*m_recording;
    }
    return Load(rate);
}

CRecording* CBoardRecording::Load(double rate) {
    if (m_bFailed) {
        return nullptr;
    }
    try {
        m_recording = LoadRecording(m_strPath, rate, m_bAudio);
        m_dRate = rate;
        return &*m_recording;
    } catch (const CException& e) {
        // The flag makes every later Load return null without touching the file again; only Forget
        // clears it.
        m_bFailed = true;
        m_strProblem = e.ErrorText();
        return nullptr;
    }
}

void CBoardRecording::Forget() {
    m_recording.reset();
    m_bFailed = false;
    m_strProblem.clear();
}

}  // namespace zv
