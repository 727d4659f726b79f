#include "simulated_board.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/c_locale.h"
#include "board_library.h"

namespace zv {
namespace {

// The scan clock: rates are whole divisions of it, as on a real board.
constexpr double kClock = 10'000'000.0;
constexpr int kMaxGain = 15;

}  // namespace

// A raw readings file played the way a replay reads it: each reading a number after optional
// white space, the file starting again at its end, and 65535 for good once text that is not a
// number is met.
struct CSimulatedBoard::CRecording {
    std::vector<std::uint16_t> readings;
    bool stoppedByText = false;
    std::size_t position = 0;

    std::uint16_t Next() {
        if (position == readings.size()) {
            if (stoppedByText || readings.empty()) {
                return 65535;
            }
            position = 0;
        }
        return readings[position++];
    }

    static std::unique_ptr<CRecording> Read(const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) {
            return nullptr;
        }
        auto recording = std::make_unique<CRecording>();
        CCLocaleScope c;
        unsigned short value = 0;
        while (std::fscanf(file, " %hu", &value) == 1) {
            recording->readings.push_back(value);
        }
        recording->stoppedByText = !std::feof(file);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        return failed ? nullptr : std::move(recording);
    }
};

CSimulatedBoard::CSimulatedBoard(CSimBoardConfig config) : m_config(std::move(config)) {}

CSimulatedBoard::~CSimulatedBoard() = default;

// The board's signal source, made at its first use.
int CSimulatedBoard::PrepareSignal() {
    if (!m_config.m_strRecording.empty()) {
        if (!m_recording && !m_bRecordingFailed) {
            m_recording = CRecording::Read(m_config.m_strRecording);
            m_bRecordingFailed = !m_recording;
        }
        return m_bRecordingFailed ? kErrRecording : kNoErrors;
    }
    if (!m_model) {
        m_model = std::make_unique<CSignalModel>(m_config.m_signal, m_config.m_nSeed);
    }
    return kNoErrors;
}

std::uint16_t CSimulatedBoard::NextReading() {
    return m_recording ? m_recording->Next() : m_model->Next();
}

int CSimulatedBoard::Open() {
    if (!m_config.m_bAnalogInput) {
        return kErrNoAnalogInput;
    }
    return m_config.m_nOpenError;
}

int CSimulatedBoard::AIn(int channel, int gain, std::uint16_t* value) {
    if (channel < 0 || channel >= m_config.m_nChannels) {
        return kErrBadChannel;
    }
    if (gain < 0 || gain > kMaxGain) {
        return kErrBadGain;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    if (const int error = PrepareSignal()) {
        return error;
    }
    *value = NextReading();
    return kNoErrors;
}

int CSimulatedBoard::AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                             std::uint16_t* buffer, int options) {
    if (!m_config.m_bAnalogInput) {
        return kErrNoAnalogInput;
    }
    if (lowChannel < 0 || highChannel < lowChannel || highChannel >= m_config.m_nChannels) {
        return kErrBadChannel;
    }
    if (gain < 0 || gain > kMaxGain) {
        return kErrBadGain;
    }
    if (count < 1) {
        return kErrBadCount;
    }
    if (rate == nullptr || buffer == nullptr) {
        return kErrNullPointer;
    }
    if (*rate < 1 || *rate > m_config.m_nMaxRate) {
        return kErrBadRate;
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
    if (const int error = PrepareSignal()) {
        return error;
    }

    const auto started = std::chrono::steady_clock::now();
    const double divisor = std::max(1.0, std::round(kClock / static_cast<double>(*rate)));
    const double achieved = kClock / divisor;
    *rate = std::lround(achieved);
    // Every channel of the board carries the board's one signal; readings come in scan order.
    for (long i = 0; i < count; ++i) {
        buffer[i] = NextReading();
    }
    // The pacing is the scan's own length, so it stays within its timeout.
    if (m_config.m_bPacing) {
        std::this_thread::sleep_until(
            started + std::chrono::duration<double>(static_cast<double>(count) / achieved));
    }
    return kNoErrors;
}

int CSimulatedBoard::GetConfig(int item, int* value) {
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
