/*
 * Implements the recording board kind: a [BoardN] section is parsed into a CRecordingBoardConfig,
 * and CBoardRecording serves readings from the loaded file. Open and AIn ask for the recording at
 * kOpeningRate, while AInScan asks for it at the scan's own rate. Close forgets the recording so
 * that the next call loads the file again. Each call clears m_strDetail first, so FailureDetail
 * describes only the latest call.
 */
#include "recording_board.h"

#include <chrono>
#include <thread>

#include "base/text_helpers.h"
#include "board_library.h"
#include "sim_board_config.h"

namespace zv {
namespace {

// The highest rate a scan may ask for, passed to CheckScanArguments.
constexpr long kMaxRate = 1'000'000;
// The rate a recording is converted at when the board is opened before any scan: the tester's
// default rate, which a first scan at another rate replaces.
constexpr double kOpeningRate = 62500.0;

}  // namespace

// Keys are matched case-insensitively through Lower. The first unknown key or bad value stops
// parsing with problem set. config is assigned only on success, because the keys are gathered in
// made first.
bool ParseRecordingSection(const CBoardSection& section, CRecordingBoardConfig& config,
                           std::string& problem) {
    CRecordingBoardConfig made;
    for (const CBoardSection::CEntry& entry : section.Keys()) {
        const std::string key = Lower(entry.m_strKey);
        if (key == "file") {
            if (entry.m_strValue.empty()) {
                problem = section.BadValue(entry, "a recording file");
                return false;
            }
            made.m_strFile = section.ResolvePath(entry.m_strValue);
        } else if (key == "pacing") {
            const auto on = ParseBoardSwitch(entry.m_strValue);
            if (!on) {
                problem = section.BadValue(entry, "on or off");
                return false;
            }
            made.m_bPacing = *on;
        } else {
            problem = section.UnknownKey(entry);
            return false;
        }
    }
    // A missing File has no entry to point at, so the fault is reported at the section's own line.
    if (made.m_strFile.empty()) {
        problem = section.Problem({"", "", section.m_nLine},
                                  "[Board" + std::to_string(section.m_nBoard) +
                                      "] of kind recording needs \"File\", the recording to play");
        return false;
    }
    config = std::move(made);
    return true;
}

CRecordingBoard::CRecordingBoard(CRecordingBoardConfig config)
    : m_config(std::move(config)), m_recording(m_config.m_strFile) {}

// A scan uses ForScan at the asked rate, and every other call uses Loaded. On failure, the
// recording's own problem text becomes this board's failure detail.
CRecording* CRecordingBoard::Recording(bool scan, double rate) {
    CRecording* recording = scan ? m_recording.ForScan(rate) : m_recording.Loaded(rate);
    if (recording == nullptr) {
        m_strDetail = m_recording.Problem();
    }
    return recording;
}

int CRecordingBoard::Open() {
    m_strDetail.clear();
    return Recording(false, kOpeningRate) ? kNoErrors : kErrRecording;
}

int CRecordingBoard::AIn(int channel, int gain, std::uint16_t* value) {
    m_strDetail.clear();
    if (channel != 0) {
        return kErrBadChannel;
    }
    if (gain < 0 || gain > kMaxGainCode) {
        return kErrBadGain;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    const CRecording* recording = Recording(false, kOpeningRate);
    if (recording == nullptr) {
        return kErrRecording;
    }
    // A copy shares the readings and has a place of its own.
    *value = CRecording(*recording).Next();
    return kNoErrors;
}

int CRecordingBoard::AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                             std::uint16_t* buffer, int) {
    m_strDetail.clear();
    // Arguments are checked before the recording is touched, so a bad argument fails without
    // loading the file.
    if (const int error = CheckScanArguments({1, true, kMaxRate}, lowChannel, highChannel, count,
                                             rate, gain, buffer)) {
        return error;
    }
    // Taken before loading and reading, so the time spent on those counts against the paced
    // duration. For example, 62500 readings at 62500 Hz return no sooner than 1 s after this
    // point; if loading took 0.3 s, the sleep is about 0.7 s.
    const auto started = std::chrono::steady_clock::now();
    const double asked = static_cast<double>(*rate);
    CRecording* recording = Recording(true, asked);
    if (recording == nullptr) {
        return kErrRecording;
    }
    recording->Read(buffer, static_cast<std::size_t>(count));
    // Without pacing, a scan returns as soon as the readings are copied.
    if (m_config.m_bPacing) {
        std::this_thread::sleep_until(
            started + std::chrono::duration<double>(static_cast<double>(count) / asked));
    }
    return kNoErrors;
}

void CRecordingBoard::Close() {
    m_recording.Forget();
    m_strDetail.clear();
}

// Returns null, with problem set, when the section cannot be parsed.
std::unique_ptr<CBoardKind> CreateRecordingBoard(const CBoardSection& section,
                                                 std::string& problem) {
    CRecordingBoardConfig config;
    if (!ParseRecordingSection(section, config, problem)) {
        return nullptr;
    }
    return std::make_unique<CRecordingBoard>(std::move(config));
}

}  // namespace zv
