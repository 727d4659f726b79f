// The board library: checks what every kind shares and hands each board's calls to the object of
// its kind. It is one state per process, as the operations' signatures (a board by number, one
// last failure) imply; SimReloadBoards and its companions reset it.
#include "board_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "base/tester_files.h"
#include "device_deadline.h"
#include "sim_boards.h"

namespace zv {
namespace {

struct CLibraryState {
    bool loaded = false;
    CSimLibraryConfig config;
    std::array<std::unique_ptr<CBoardKind>, kBoardCount> boards;
    int failureCode = kNoErrors;  // the last failure a device explained,
    std::string failureDetail;    // and its explanation
    CDeviceDeadlines deadlines;
};

// The window's acquisition thread and the window itself (the Input dialog's check, a new board
// file) both reach the library; each call holds it whole. Recursive: some calls make others.
class CLibraryLock {
public:
    CLibraryLock() { Mutex().lock(); }
    ~CLibraryLock() { Mutex().unlock(); }
    CLibraryLock(const CLibraryLock&) = delete;
    CLibraryLock& operator=(const CLibraryLock&) = delete;

private:
    static std::recursive_mutex& Mutex() {
        static std::recursive_mutex mutex;
        return mutex;
    }
};

CLibraryState& RawState() {
    static CLibraryState state;
    return state;
}

void CloseBoards(CLibraryState& state) {
    for (auto& board : state.boards) {
        if (board) {
            board->Close();
            board.reset();
        }
    }
}

// The board of a section. A device of a real kind can block inside its driver or plugin; the
// boards that play a signal or a recording cannot.
std::unique_ptr<CBoardKind> Made(const CBoardKindEntry& kind, const CBoardSection& section,
                                 std::string& problem) {
    std::unique_ptr<CBoardKind> board = kind.m_pfnCreate(section, problem);
    if (!board || !kind.m_bDevice) {
        return board;
    }
    return std::make_unique<CDeadlineBoard>(std::move(board), RawState().deadlines);
}

void Reset(CSimLibraryConfig config) {
    CLibraryState& state = RawState();
    CloseBoards(state);
    state.config = std::move(config);
    state.failureCode = kNoErrors;
    state.failureDetail.clear();
    state.loaded = true;
    for (int n = 0; n < kBoardCount && state.config.m_strProblem.empty(); ++n) {
        const CSimBoardConfig& board = state.config.m_boards[n];
        if (!board.m_bInstalled) {
            continue;
        }
        if (board.m_strKind == "simulated") {
            state.boards[n] = std::make_unique<CSimulatedBoard>(board);
            continue;
        }
        const CBoardKindEntry* kind = FindBoardKind(board.m_strKind);
        std::string problem = "unknown kind of board \"" + board.m_strKind + "\"";
        if (kind != nullptr) {
            state.boards[n] = Made(*kind, board.m_section, problem);
        }
        if (!state.boards[n]) {
            state.config.m_strProblem = problem;
            CloseBoards(state);
        }
    }
}

CLibraryState& State() {
    CLibraryState& state = RawState();
    if (!state.loaded) {
        SimReloadBoards();
    }
    return state;
}

// The board at a number, or null with the error code when the call cannot reach one.
CBoardKind* Board(int board, int& error) {
    CLibraryState& state = State();
    error = kNoErrors;
    if (!state.config.m_strProblem.empty()) {
        error = kErrConfigFile;
    } else if (board < 0 || board >= kBoardCount || !state.boards[board]) {
        error = kErrBadBoard;
    }
    return error == kNoErrors ? state.boards[board].get() : nullptr;
}

// Keeps the device's words on a failure for the error's text.
int Note(CBoardKind& board, int error) {
    if (error != kNoErrors) {
        State().failureCode = error;
        State().failureDetail = board.FailureDetail();
    }
    return error;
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
            return "The recording the board plays cannot be read.";
        case kErrConfigFile:
            return "The board configuration is not valid.";
        case kErrBadErrorCode:
            return "Invalid error code.";
        case kErrBadPort:
            return "Invalid port number.";
        case kErrPortLog:
            return "The port log file cannot be written.";
        case kErrNoDevice:
            return "No such device: the device the board configuration names is not present.";
        case kErrDeviceBusy:
            return "Device busy: another program is using the device.";
        case kErrDeviceGone:
            return "Device gone: the device stopped answering or was removed.";
        case kErrScanTimeout:
            return "Scan timed out: the device delivered too few readings in time.";
        case kErrDeviceFailed:
            return "The device refused the request.";
        case kErrNoAnswer:
            return "Device not answering: a call on the device did not return in time.";
        default:
            return nullptr;
    }
}

std::string WithDetail(const char* message, const std::string& detail) {
    return detail.empty() ? std::string(message) : std::string(message) + " " + detail;
}

bool SameBoard(const CSimBoardConfig& a, const CSimBoardConfig& b) {
    if (a.m_bInstalled != b.m_bInstalled || a.m_strKind != b.m_strKind ||
        a.m_section.m_strFile != b.m_section.m_strFile ||
        a.m_section.m_entries.size() != b.m_section.m_entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.m_section.m_entries.size(); ++i) {
        if (a.m_section.m_entries[i].m_strKey != b.m_section.m_entries[i].m_strKey ||
            a.m_section.m_entries[i].m_strValue != b.m_section.m_entries[i].m_strValue) {
            return false;
        }
    }
    return true;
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
    const CLibraryLock lock;
    const char* named = std::getenv(kBoardConfigVariable);
    if (named != nullptr && named[0] != '\0') {
        Reset(CSimLibraryConfig::Load(named));
        return;
    }
    // Only an absent default file means the built-in board; anything else there is read (and
    // refused when it is no regular file), never opened just to look.
    const std::string path = DefaultBoardConfigPath();
    struct stat status;
    if (path.empty() || (::lstat(path.c_str(), &status) != 0 && errno == ENOENT)) {
        Reset(CSimLibraryConfig::BuiltIn());
        return;
    }
    Reset(CSimLibraryConfig::Load(path));
}

void SimLoadBoards(const std::string& path) {
    const CLibraryLock lock;
    Reset(CSimLibraryConfig::Load(path));
}

void SimUseBoards(const CSimLibraryConfig& config) {
    const CLibraryLock lock;
    Reset(config);
}

const CSimLibraryConfig& SimBoardConfiguration() {
    const CLibraryLock lock;
    return State().config;
}

std::vector<CProtectedFile> BoardInputFiles() {
    const CLibraryLock lock;
    const CSimLibraryConfig& config = State().config;
    std::vector<CProtectedFile> files;
    // With no file read yet, the one the library would read at its next start.
    const std::string source = config.m_strSource.empty() ? BoardConfigPath() : config.m_strSource;
    if (!source.empty()) {
        files.push_back({source, FormatString(kIdsBoardFileNamed, source)});
    }
    for (const CSimBoardConfig& board : config.m_boards) {
        if (!board.m_strRecording.empty()) {
            files.push_back(
                {board.m_strRecording, FormatString(kIdsRecordingNamed, board.m_strRecording)});
        }
    }
    return files;
}

void SetDeviceDeadlines(const CDeviceDeadlines& deadlines) {
    const CLibraryLock lock;
    RawState().deadlines = deadlines;
}

void InstallBoardKind(int board, std::unique_ptr<CBoardKind> kind) {
    const CLibraryLock lock;
    CLibraryState& state = State();
    if (board < 0 || board >= kBoardCount) {
        return;
    }
    if (state.boards[board]) {
        state.boards[board]->Close();
    }
    state.boards[board] = std::move(kind);
    state.config.m_boards[board].m_bInstalled = state.boards[board] != nullptr;
}

CSimScanRecord SimLastScan(int board) {
    const CLibraryLock lock;
    if (board < 0 || board >= kBoardCount) {
        return {};
    }
    const auto* simulated = dynamic_cast<const CSimulatedBoard*>(State().boards[board].get());
    return simulated != nullptr ? simulated->LastScan() : CSimScanRecord{};
}

int CheckBoard(const CSimBoardConfig& board, int number, int channel, int gain, std::string& text,
               int* systemError) {
    const CLibraryLock lock;
    const CLibraryState& state = State();
    int error = kNoErrors;
    int unused = 0;
    int& errnoOut = systemError != nullptr ? *systemError : unused;
    errnoOut = 0;
    if (number >= 0 && number < kBoardCount && state.config.m_strProblem.empty() &&
        state.boards[number] && SameBoard(state.config.m_boards[number], board)) {
        std::uint16_t reading = 0;
        error = cbAIn(number, channel, gain, &reading);
        errnoOut = error != kNoErrors ? state.boards[number]->FailureErrno() : 0;
        char message[kErrMsgLength];
        text = cbGetErrMsg(error, message) == kNoErrors ? message
                                                        : "UL Error " + std::to_string(error);
        return error;
    }
    std::unique_ptr<CBoardKind> kind;
    std::string problem = "unknown kind of board \"" + board.m_strKind + "\"";
    if (!board.m_bInstalled) {
        error = kErrBadBoard;
        problem.clear();
    } else if (board.m_strKind == "simulated") {
        kind = std::make_unique<CSimulatedBoard>(board);
    } else if (const CBoardKindEntry* entry = FindBoardKind(board.m_strKind)) {
        kind = Made(*entry, board.m_section, problem);
    }
    if (error == kNoErrors && !kind) {
        error = kErrConfigFile;
    }
    std::string detail = problem;
    if (kind) {
        std::uint16_t reading = 0;
        error = kind->Open();
        if (error == kNoErrors) {
            error = kind->AIn(channel, gain, &reading);
        }
        detail = error != kNoErrors ? kind->FailureDetail() : std::string();
        errnoOut = error != kNoErrors ? kind->FailureErrno() : 0;
        kind->Close();
    }
    const char* message = MessageText(error);
    text = message != nullptr ? WithDetail(message, detail) : "UL Error " + std::to_string(error);
    return error;
}

int cbErrHandling(int reporting, int handling) {
    const CLibraryLock lock;
    (void)reporting;
    (void)handling;
    State();
    return kNoErrors;
}

int cbDeclareRevision(float* revision) {
    const CLibraryLock lock;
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
    const CLibraryLock lock;
    int error = kNoErrors;
    CBoardKind* kind = Board(board, error);
    if (kind == nullptr) {
        return error;
    }
    if ((error = kind->Open()) != kNoErrors) {
        return Note(*kind, error);
    }
    return Note(*kind, kind->AIn(channel, gain, value));
}

int cbAInScan(int board, int lowChannel, int highChannel, long count, long* rate, int gain,
              std::uint16_t* buffer, int options) {
    const CLibraryLock lock;
    int error = kNoErrors;
    CBoardKind* kind = Board(board, error);
    if (kind == nullptr) {
        return error;
    }
    return Note(*kind, kind->AInScan(lowChannel, highChannel, count, rate, gain, buffer, options));
}

const char* BoardErrorMessage(int errorCode) {
    return MessageText(errorCode);
}

long BoardDeviceRate(int board) {
    const CLibraryLock lock;
    int error = kNoErrors;
    const CBoardKind* kind = Board(board, error);
    return kind != nullptr ? kind->DeviceRate() : 0;
}

int cbGetErrMsg(int errorCode, char* text) {
    const CLibraryLock lock;
    if (text == nullptr) {
        return kErrNullPointer;
    }
    const char* message = MessageText(errorCode);
    if (message == nullptr) {
        text[0] = '\0';
        return kErrBadErrorCode;
    }
    const CLibraryState& state = State();
    const bool configProblem = errorCode == kErrConfigFile && !state.config.m_strProblem.empty();
    const std::string full =
        WithDetail(message, configProblem                    ? state.config.m_strProblem
                            : errorCode == state.failureCode ? state.failureDetail
                                                             : std::string());
    const std::size_t length = std::min<std::size_t>(full.size(), kErrMsgLength - 1);
    std::memcpy(text, full.data(), length);
    text[length] = '\0';
    return kNoErrors;
}

int cbGetConfig(int infoType, int board, int device, int item, int* value) {
    const CLibraryLock lock;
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
    CBoardKind* kind = state.boards[board].get();
    if (kind == nullptr) {
        if (item == kItemBoardType) {
            *value = kBoardTypeNone;
            return kNoErrors;
        }
        return kErrBadBoard;
    }
    const int error = kind->GetConfig(item, value);
    const CSimBoardConfig& config = state.config.m_boards[board];
    const CBoardSection& section = config.m_section;
    if (error == kErrBadConfigItem && !section.m_strFile.empty() &&
        config.m_items.count(item) == 0) {
        // Say where the item belongs, so that the user knows which section to complete.
        RawState().failureCode = error;
        RawState().failureDetail = section.m_strFile + " line " + std::to_string(section.m_nLine) +
                                   ": [Board" + std::to_string(board) + "] sets no Item" +
                                   std::to_string(item) + ".";
        return error;
    }
    return Note(*kind, error);
}

int cbOutByte(int board, int port, std::uint16_t value) {
    const CLibraryLock lock;
    const CLibraryState& state = State();
    if (!state.config.m_strProblem.empty()) {
        return kErrConfigFile;
    }
    if (board < 0 || board >= kBoardCount || !state.boards[board]) {
        return kErrBadBoard;
    }
    if (port < 0 || port > 0xFFFF) {
        return kErrBadPort;
    }
    // Real port access is out of reach here: the write is recorded for the user and the tests.
    if (state.config.m_strPortLog.empty()) {
        return kNoErrors;
    }
    const std::string& path = state.config.m_strPortLog;
    // portmode writes the log; the tester's settings and archive are no more a log than the
    // board file is.
    std::vector<CProtectedFile> inputs = BoardInputFiles();
    for (CProtectedFile& file : TesterOwnFiles(kTesterName)) {
        inputs.push_back(std::move(file));
    }
    std::string failure = OutputRefusal(path, inputs);
    if (failure.empty()) {
        try {
            std::FILE* log = OpenForAppend(path);
            const bool written = FPrintfC(log, "board %d port %d byte %u\n", board, port,
                                          static_cast<unsigned>(value & 0xFF)) > 0;
            const int writeError = errno;
            if (std::fclose(log) != 0 || !written) {
                failure = CFileException(written ? errno : writeError, path).ErrorText();
            }
        } catch (const CFileException& error) {
            failure = error.ErrorText();
        }
    }
    if (failure.empty()) {
        return kNoErrors;
    }
    RawState().failureCode = kErrPortLog;
    RawState().failureDetail = failure;
    return kErrPortLog;
}

}  // namespace zv
