// The board library: the process's board set (board_set.h) behind the operations by board
// number. It is one set per process, as the operations' signatures (a board by number, one last
// failure) imply; SimReloadBoards and its companions replace it.
#include "board_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "base/string_table.h"
#include "base/tester_files.h"
#include "board_set.h"
#include "sim_boards.h"

namespace zv {
namespace {

// The window's acquisition thread and the window itself (the Input dialog's check, a new board
// file) both reach the library; each call holds it whole. Recursive: some calls make others.
class CLibraryLock {
public:
    // Each entry point makes one of these first, so that the board set cannot be replaced while a
    // call is using it.
    CLibraryLock() { Mutex().lock(); }
    ~CLibraryLock() { Mutex().unlock(); }
    CLibraryLock(const CLibraryLock&) = delete;
    CLibraryLock& operator=(const CLibraryLock&) = delete;

private:
    // A function-local static exists from its first use, whichever caller comes first.
    static std::recursive_mutex& Mutex() {
        static std::recursive_mutex mutex;
        return mutex;
    }
};

struct CLibraryState {
    // Replaced in place, so that the configuration SimBoardConfiguration handed out stays where
    // it was.
    std::optional<CBoardSet> set;
    // Kept outside the set, so the deadlines outlive each Reset and are handed to every new set.
    CDeviceDeadlines deadlines;
};

CLibraryState& RawState() {
    static CLibraryState state;
    return state;
}

void Reset(CSimLibraryConfig config) {
    CLibraryState& state = RawState();
    // The old set is destroyed before the new one is built, so two sets never exist at once. The
    // optional itself stays where it is.
    state.set.reset();
    state.set.emplace(std::move(config), state.deadlines);
}

// Loads the boards on first use. It takes no lock of its own: callers already hold it, and
// SimReloadBoards locks again, which the recursive mutex allows.
CBoardSet& Set() {
    CLibraryState& state = RawState();
    if (!state.set) {
        SimReloadBoards();
    }
    return *state.set;
}

// Returns null for a code it does not know.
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

}  // namespace

const char* BoardErrorMessage(int errorCode) {
    return MessageText(errorCode);
}

// An environment variable that is set but empty counts as unset.
std::string BoardConfigPath() {
    const char* named = std::getenv(kBoardConfigVariable);
    if (named != nullptr && named[0] != '\0') {
        return named;
    }
    return DefaultBoardConfigPath();
}

void SimReloadBoards() {
    const CLibraryLock lock;
    // Follows the same rule as BoardConfigPath: a non-empty variable always names the file that is
    // loaded.
    const char* named = std::getenv(kBoardConfigVariable);
    if (named != nullptr && named[0] != '\0') {
        Reset(CSimLibraryConfig::Load(named));
        return;
    }
    // Only an absent default file means the built-in board; anything else there is read (and
    // refused when it is no regular file), never opened just to look.
    const std::string path = DefaultBoardConfigPath();
    struct stat status;
    // lstat does not follow a symbolic link, so a dangling link counts as present and goes to
    // Load. Any other lstat failure, such as EACCES, also goes to Load rather than to the built-in
    // board.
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

// The reference is still in use after the lock is released.
const CSimLibraryConfig& SimBoardConfiguration() {
    const CLibraryLock lock;
    return Set().Config();
}

// Lists the board file first, then each board's recording, each with its text.
std::vector<CProtectedFile> BoardInputFiles() {
    const CLibraryLock lock;
    const CSimLibraryConfig& config = Set().Config();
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

// The deadlines are stored first so that a set built later gets them. A live set is updated too,
// but no set is created here.
void SetDeviceDeadlines(const CDeviceDeadlines& deadlines) {
    const CLibraryLock lock;
    RawState().deadlines = deadlines;
    if (RawState().set) {
        RawState().set->SetDeadlines(deadlines);
    }
}

void InstallBoardKind(int board, std::unique_ptr<CBoardKind> kind) {
    const CLibraryLock lock;
    Set().Install(board, std::move(kind));
}

CSimScanRecord SimLastScan(int board) {
    const CLibraryLock lock;
    return Set().LastScan(board);
}

int CheckBoard(const CSimBoardConfig& board, int number, int channel, int gain, std::string& text,
               int* systemError) {
    const CLibraryLock lock;
    // systemError is passed through to the set's check.
    const CBoardFailure failure = Set().Check(board, number, channel, gain, systemError);
    text = failure.Message();
    return failure.m_nCode;
}

CBoardFailure CallProcessBoard(int board, const std::function<int(CBoardKind&)>& call) {
    const CLibraryLock lock;
    return Set().WithBoard(board, call);
}

// Both arguments are ignored; the call only makes sure the boards are loaded.
int cbErrHandling(int reporting, int handling) {
    (void)reporting;
    (void)handling;
    const CLibraryLock lock;
    Set();
    return kNoErrors;
}

// The boards load before revision is checked for null, so even a null argument reads the board
// file. A revision error set in the configuration comes before the range test.
int cbDeclareRevision(float* revision) {
    const CLibraryLock lock;
    const CSimLibraryConfig& config = Set().Config();
    if (revision == nullptr) {
        return kErrNullPointer;
    }
    if (config.m_nRevisionError != 0) {
        return config.m_nRevisionError;
    }
    // Written as !(> 0) so that NaN is refused as well as zero and negatives.
    if (!(*revision > 0.0f) || *revision > kLibraryRevision) {
        return kErrBadRevision;
    }
    return kNoErrors;
}

int cbAIn(int board, int channel, int gain, std::uint16_t* value) {
    const CLibraryLock lock;
    return Set().AIn(board, channel, gain, value);
}

int cbAInScan(int board, int lowChannel, int highChannel, long count, long* rate, int gain,
              std::uint16_t* buffer, int options) {
    const CLibraryLock lock;
    return Set().AInScan(board, lowChannel, highChannel, count, rate, gain, buffer, options);
}

long BoardDeviceRate(int board) {
    const CLibraryLock lock;
    return Set().DeviceRate(board);
}

// A null buffer is refused before the lock is taken or the boards are loaded.
int cbGetErrMsg(int errorCode, char* text) {
    if (text == nullptr) {
        return kErrNullPointer;
    }
    const CLibraryLock lock;
    const std::string full = Set().Message(errorCode);
    // An empty message means the code is unknown; the buffer is still left holding an empty
    // string.
    if (full.empty()) {
        text[0] = '\0';
        return kErrBadErrorCode;
    }
    // Messages are cut to kErrMsgLength - 1 characters plus the terminator, so the caller's buffer
    // must hold kErrMsgLength characters.
    const std::size_t length = std::min<std::size_t>(full.size(), kErrMsgLength - 1);
    std::memcpy(text, full.data(), length);
    text[length] = '\0';
    return kNoErrors;
}

int cbGetConfig(int infoType, int board, int device, int item, int* value) {
    (void)device;
    const CLibraryLock lock;
    return Set().GetConfig(infoType, board, item, value);
}

int cbOutByte(int board, int port, std::uint16_t value) {
    const CLibraryLock lock;
    // portmode writes the log; the tester's settings and archive are no more a log than the
    // board file is.
    std::vector<CProtectedFile> inputs = BoardInputFiles();
    // The tester's own files join the board inputs, so that the port log is never written over any
    // of them.
    for (CProtectedFile& file : TesterOwnFiles(kTesterName)) {
        inputs.push_back(std::move(file));
    }
    return Set().OutByte(board, port, value, inputs);
}

}  // namespace zv
