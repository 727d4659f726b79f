#include "simulated_board.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "board_library.h"

namespace zv {
namespace {

// The scan clock: rates are whole divisions of it, as on a real board.
constexpr double kClock = 10'000'000.0;
// An audio recording first met by a single reading is converted for the tester's default rate.
constexpr double kSingleReadingRate = 62500.0;

}  // namespace

CSimulatedBoard::CSimulatedBoard(CSimBoardConfig config) : m_config(std::move(config)) {
    if (!m_config.m_strRecording.empty()) {
        m_recording.emplace(m_config.m_strRecording);
    }
}

CSimulatedBoard::~CSimulatedBoard() = default;

CRecording* CSimulatedBoard::Recording(bool scan, double rate) {
    CRecording* recording = scan ? m_recording->ForScan(rate) : m_recording->Loaded(rate);
    if (recording == nullptr) {
        m_strDetail = m_recording->Problem();
    }
    return recording;
}

// The signal model is made at the board's first use and plays on from there.
CSignalModel& CSimulatedBoard::Model() {
    if (!m_model) {
        m_model = std::make_unique<CSignalModel>(m_config.m_signal, m_config.m_nSeed);
    }
    return *m_model;
}

int CSimulatedBoard::Open() {
    m_strDetail.clear();
    if (!m_config.m_bAnalogInput) {
        return kErrNoAnalogInput;
    }
    return m_config.m_nOpenError;
}

int CSimulatedBoard::AIn(int channel, int gain, std::uint16_t* value) {
    m_strDetail.clear();
    if (channel < 0 || channel >= m_config.m_nChannels) {
        return kErrBadChannel;
    }
    if (gain < 0 || gain > kMaxGainCode) {
        return kErrBadGain;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    if (!m_recording) {
        *value = Model().Next();
        return kNoErrors;
    }
    // The proving reading plays the recording as it stands, or at the tester's default rate
    // when nothing has read it yet; it takes the reading it shows.
    CRecording* recording = Recording(false, kSingleReadingRate);
    if (recording == nullptr) {
        return kErrRecording;
    }
    *value = recording->Next();
    return kNoErrors;
}

int CSimulatedBoard::AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                             std::uint16_t* buffer, int options) {
    m_strDetail.clear();
    if (!m_config.m_bAnalogInput) {
        return kErrNoAnalogInput;
    }
    if (const int error = CheckScanArguments({m_config.m_nChannels, true, m_config.m_nMaxRate},
                                             lowChannel, highChannel, count, rate, gain, buffer)) {
        return error;
    }

    ++m_scan.m_nScans;
    m_scan.m_nLowChannel = lowChannel;
    m_scan.m_nHighChannel = highChannel;
    m_scan.m_nCount = count;
    m_scan.m_nRate = *rate;
    m_scan.m_nGain = gain;
    m_scan.m_nOptions = options;

    if (m_config.m_nScanError != 0 && m_scan.m_nScans >= m_config.m_nScanErrorFrom &&
        (m_config.m_nScanErrorCount == 0 ||
         m_scan.m_nScans - m_config.m_nScanErrorFrom < m_config.m_nScanErrorCount)) {
        return m_config.m_nScanError;
    }
    const auto started = std::chrono::steady_clock::now();
    // The board's clock keeps a whole division of itself; its readings are resampled to the
    // asked rate as every kind's are, which for a made signal is making it at that rate.
    const double divisor = std::max(1.0, std::round(kClock / static_cast<double>(*rate)));
    const double achieved = kClock / divisor;
    const double asked = static_cast<double>(*rate);
    // An audio recording is played at the asked rate, as the engine takes the readings.
    CRecording* recording = m_recording ? Recording(true, asked) : nullptr;
    if (m_recording && recording == nullptr) {
        return kErrRecording;
    }
    m_nDeviceRate = RateKept(achieved, asked) ? 0 : std::lround(achieved);
    // Every channel of the board carries the board's one signal; readings come in scan order.
    if (recording != nullptr) {
        recording->Read(buffer, static_cast<std::size_t>(count));
    } else {
        Model().Generate(buffer, static_cast<std::size_t>(count));
    }
    // The pacing is the scan's own length, so it stays within its timeout.
    if (m_config.m_bPacing) {
        std::this_thread::sleep_until(
            started + std::chrono::duration<double>(static_cast<double>(count) / asked));
    }
    return kNoErrors;
}

int CSimulatedBoard::GetConfig(int item, int* value) {
    m_strDetail.clear();
    if (m_config.m_nConfigError != 0 &&
        (m_config.m_nConfigErrorItem == -1 || m_config.m_nConfigErrorItem == item)) {
        return m_config.m_nConfigError;
    }
    const auto found = m_config.m_items.find(item);
    if (found == m_config.m_items.end()) {
        return kErrBadConfigItem;
    }
    *value = found->second;
    return kNoErrors;
}

std::unique_ptr<CBoardKind> CreateSimulatedBoard(const CBoardSection& section,
                                                 std::string& problem) {
    CSimBoardConfig config;
    if (!ParseSimulatedSection(section, config, problem)) {
        return nullptr;
    }
    return std::make_unique<CSimulatedBoard>(std::move(config));
}

}  // namespace zv
