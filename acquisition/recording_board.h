// The recording board: a board whose one analog input plays a recording (text readings, WAV or
// FLAC), so that a recording reaches the engine through the board library like any device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board_kind.h"
#include "board_recording.h"

namespace zv {

// The keys of a [BoardN] section with Kind=recording.
struct CRecordingBoardConfig {
    std::string
        m_strFile;  // the recording (File), relative ones taken from the board file's folder
    bool m_bPacing = true;  // a scan of n readings takes n / rate seconds (Pacing)
};

// Reads the keys of a recording board's section. A fault sets problem, naming the file and line.
bool ParseRecordingSection(const CBoardSection& section, CRecordingBoardConfig& config,
                           std::string& problem);

class CRecordingBoard : public CBoardKind {
public:
    explicit CRecordingBoard(CRecordingBoardConfig config);

    // Loads the recording, unless it is loaded already; a recording that cannot be played fails
    // every call (kErrRecording, its reason in FailureDetail) until the board is closed.
    int Open() override;
    // The reading the next scan begins with: proving the board does not move its place, so a run
    // through the board hears the same readings as a replay of the recording.
    int AIn(int channel, int gain, std::uint16_t* value) override;
    // The next count readings, wrapping at the recording's end. An audio recording is converted
    // to the scan's rate; a scan at another rate than the last plays it afresh at that rate.
    int AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                std::uint16_t* buffer, int options) override;
    // Lets the readings go; the next call loads the file again.
    void Close() override;
    std::string FailureDetail() const override { return m_strDetail; }

private:
    // The recording for this use, or null with the failure set when it cannot be played.
    CRecording* Recording(bool scan, double rate);

    CRecordingBoardConfig m_config;
    CBoardRecording m_recording;
    std::string m_strDetail;  // of the last call
};

std::unique_ptr<CBoardKind> CreateRecordingBoard(const CBoardSection& section,
                                                 std::string& problem);

}  // namespace zv
