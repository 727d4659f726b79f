// The board library over simulated boards. Like the vendor's library it is one state per
// process; SimReloadBoards and its companions reset it.
#include "board_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/c_locale.h"
#include "sim_boards.h"

namespace zv {
namespace {

// The scan clock: rates are whole divisions of it, as on a real board.
constexpr double kClock = 10'000'000.0;
constexpr int kMaxGain = 15;

// A raw readings file played the way a replay reads it: each reading a number after optional
// white space, the file starting again at its end, and 65535 for good once text that is not a
// number is met.
struct CRecording {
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
};

struct CBoardState {
    CSimScanRecord scan;
    std::unique_ptr<CSignalModel> model;
    std::unique_ptr<CRecording> recording;
    bool recordingFailed = false;
};

struct CLibraryState {
    bool loaded = false;
    CSimLibraryConfig config;
    std::array<CBoardState, kBoardCount> boards;
};

CLibraryState& RawState() {
    static CLibraryState state;
    return state;
}

void Reset(CSimLibraryConfig config) {
    CLibraryState& state = RawState();
    state.config = std::move(config);
    state.boards = {};
    state.loaded = true;
}

CLibraryState& State() {
    CLibraryState& state = RawState();
    if (!state.loaded) {
        SimReloadBoards();
    }
    return state;
}

std::unique_ptr<CRecording> ReadRecording(const std::string& path) {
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

// The board's signal source, made at its first use. Returns an error code.
int PrepareSignal(int board) {
    CBoardState& b = State().boards[board];
    const CSimBoardConfig& config = State().config.m_boards[board];
    if (!config.m_strRecording.empty()) {
        if (!b.recording && !b.recordingFailed) {
            b.recording = ReadRecording(config.m_strRecording);
            b.recordingFailed = !b.recording;
        }
        return b.recordingFailed ? kErrRecording : kNoErrors;
    }
    if (!b.model) {
        b.model = std::make_unique<CSignalModel>(config.m_signal, config.m_nSeed);
    }
    return kNoErrors;
}

std::uint16_t NextReading(int board) {
    CBoardState& b = State().boards[board];
    return b.recording ? b.recording->Next() : b.model->Next();
}

// Checks that an analog input board is installed at board. Returns an error code.
int CheckAnalogBoard(int board) {
    const CLibraryState& state = State();
    if (!state.config.m_strProblem.empty()) {
        return kErrConfigFile;
    }
    if (board < 0 || board >= kBoardCount || !state.config.m_boards[board].m_bInstalled) {
        return kErrBadBoard;
    }
    if (!state.config.m_boards[board].m_bAnalogInput) {
        return kErrNoAnalogInput;
    }
    return kNoErrors;
}

const char* MessageText(int code) {
    switch (code) {
        case kNoErrors:
            return "No error has occurred.";
        case kErrBadBoard:
            return "Invalid board number: no board is installed at that number.";
        case kErrNoAnalogInput:
            return "This board has no analog input.";
        case kErrBadChannel:
            return "Invalid analog input channel.";
        case kErrBadGain:
            return "Invalid gain (range) code.";
        case kErrBadCount:
            return "Invalid number of readings.";
        case kErrBadRate:
            return "Invalid sample rate.";
        case kErrNullPointer:
            return "A required pointer argument was null.";
        case kErrBadConfigType:
            return "Invalid configuration information type.";
        case kErrBadConfigItem:
            return "This configuration item is not set for the board.";
        case kErrBadRevision:
            return "Revision number not supported by this library.";
        case kErrOverrun:
            return "Input overrun: readings were lost during the scan.";
        case kErrRecording:
            return "The recording the simulated board plays cannot be read.";
        case kErrConfigFile:
            return "The board configuration is not valid.";
        case kErrBadErrorCode:
            return "Invalid error code.";
        case kErrBadPort:
            return "Invalid port number.";
        case kErrPortLog:
            return "The port log file cannot be written.";
        default:
            return nullptr;
    }
}

}  // namespace

std::string BoardConfigPath() {
    const char* named = std::getenv(kBoardConfigVariable);
    if (named != nullptr && named[0] != '\0') {
        return named;
    }
    return DefaultBoardConfigPath();
}

void SimReloadBoards() {
    const char* named = std::getenv(kBoardConfigVariable);
    if (named != nullptr && named[0] != '\0') {
        Reset(CSimLibraryConfig::Load(named));
        return;
    }
    const std::string path = DefaultBoardConfigPath();
    std::FILE* probe = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (probe == nullptr) {
        Reset(CSimLibraryConfig::BuiltIn());
        return;
    }
    std::fclose(probe);
    Reset(CSimLibraryConfig::Load(path));
}

void SimLoadBoards(const std::string& path) {
    Reset(CSimLibraryConfig::Load(path));
}

void SimUseBoards(const CSimLibraryConfig& config) {
    Reset(config);
}

const CSimLibraryConfig& SimBoardConfiguration() {
    return State().config;
}

CSimScanRecord SimLastScan(int board) {
    if (board < 0 || board >= kBoardCount) {
        return {};
    }
    return State().boards[board].scan;
}

int cbErrHandling(int reporting, int handling) {
    (void)reporting;
    (void)handling;
    State();
    return kNoErrors;
}

int cbDeclareRevision(float* revision) {
    const CLibraryState& state = State();
    if (revision == nullptr) {
        return kErrNullPointer;
    }
    if (state.config.m_nRevisionError != 0) {
        return state.config.m_nRevisionError;
    }
    if (!(*revision > 0.0f) || *revision > kLibraryRevision) {
        return kErrBadRevision;
    }
    return kNoErrors;
}

int cbAIn(int board, int channel, int gain, std::uint16_t* value) {
    if (const int error = CheckAnalogBoard(board)) {
        return error;
    }
    const CSimBoardConfig& config = State().config.m_boards[board];
    if (config.m_nOpenError != 0) {
        return config.m_nOpenError;
    }
    if (channel < 0 || channel >= config.m_nChannels) {
        return kErrBadChannel;
    }
    if (gain < 0 || gain > kMaxGain) {
        return kErrBadGain;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    if (const int error = PrepareSignal(board)) {
        return error;
    }
    *value = NextReading(board);
    return kNoErrors;
}

int cbAInScan(int board, int lowChannel, int highChannel, long count, long* rate, int gain,
              std::uint16_t* buffer, int options) {
    if (const int error = CheckAnalogBoard(board)) {
        return error;
    }
    const CSimBoardConfig& config = State().config.m_boards[board];
    if (lowChannel < 0 || highChannel < lowChannel || highChannel >= config.m_nChannels) {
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
    if (*rate < 1 || *rate > config.m_nMaxRate) {
        return kErrBadRate;
    }

    CSimScanRecord& scan = State().boards[board].scan;
    ++scan.m_nScans;
    scan.m_nLowChannel = lowChannel;
    scan.m_nHighChannel = highChannel;
    scan.m_nCount = count;
    scan.m_nRate = *rate;
    scan.m_nGain = gain;
    scan.m_nOptions = options;

    if (config.m_nScanError != 0 && scan.m_nScans >= config.m_nScanErrorFrom &&
        (config.m_nScanErrorCount == 0 ||
         scan.m_nScans - config.m_nScanErrorFrom < config.m_nScanErrorCount)) {
        return config.m_nScanError;
    }
    if (const int error = PrepareSignal(board)) {
        return error;
    }

    const auto started = std::chrono::steady_clock::now();
    const double divisor = std::max(1.0, std::round(kClock / static_cast<double>(*rate)));
    const double achieved = kClock / divisor;
    *rate = std::lround(achieved);
    // Every channel of the board carries the board's one signal; readings come in scan order.
    for (long i = 0; i < count; ++i) {
        buffer[i] = NextReading(board);
    }
    if (config.m_bPacing) {
        std::this_thread::sleep_until(
            started + std::chrono::duration<double>(static_cast<double>(count) / achieved));
    }
    return kNoErrors;
}

int cbGetErrMsg(int errorCode, char* text) {
    if (text == nullptr) {
        return kErrNullPointer;
    }
    const char* message = MessageText(errorCode);
    if (message == nullptr) {
        text[0] = '\0';
        return kErrBadErrorCode;
    }
    std::string full = message;
    if (errorCode == kErrConfigFile && !State().config.m_strProblem.empty()) {
        full += " " + State().config.m_strProblem;
    }
    const std::size_t length = std::min<std::size_t>(full.size(), kErrMsgLength - 1);
    std::memcpy(text, full.data(), length);
    text[length] = '\0';
    return kNoErrors;
}

int cbGetConfig(int infoType, int board, int device, int item, int* value) {
    (void)device;
    const CLibraryState& state = State();
    if (!state.config.m_strProblem.empty()) {
        return kErrConfigFile;
    }
    if (infoType != kBoardInfo) {
        return kErrBadConfigType;
    }
    if (board < 0 || board >= kBoardCount) {
        return kErrBadBoard;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    const CSimBoardConfig& config = state.config.m_boards[board];
    if (!config.m_bInstalled) {
        if (item == kItemBoardType) {
            *value = kBoardTypeNone;
            return kNoErrors;
        }
        return kErrBadBoard;
    }
    if (config.m_nConfigError != 0 &&
        (config.m_nConfigErrorItem == -1 || config.m_nConfigErrorItem == item)) {
        return config.m_nConfigError;
    }
    const auto found = config.m_items.find(item);
    if (found == config.m_items.end()) {
        return kErrBadConfigItem;
    }
    *value = found->second;
    return kNoErrors;
}

int cbOutByte(int board, int port, std::uint16_t value) {
    const CLibraryState& state = State();
    if (!state.config.m_strProblem.empty()) {
        return kErrConfigFile;
    }
    if (board < 0 || board >= kBoardCount || !state.config.m_boards[board].m_bInstalled) {
        return kErrBadBoard;
    }
    if (port < 0 || port > 0xFFFF) {
        return kErrBadPort;
    }
    // Real port access is out of reach here: the write is recorded for the user and the tests.
    if (state.config.m_strPortLog.empty()) {
        return kNoErrors;
    }
    std::FILE* log = std::fopen(state.config.m_strPortLog.c_str(), "a");
    if (log == nullptr) {
        return kErrPortLog;
    }
    const bool written = FPrintfC(log, "board %d port %d byte %u\n", board, port,
                                  static_cast<unsigned>(value & 0xFF)) > 0;
    return (std::fclose(log) == 0 && written) ? kNoErrors : kErrPortLog;
}

}  // namespace zv
