/*
 * Builds and owns the boards of one configuration and hands each library operation to the board at
 * its number, remembering the last failure's device words for messages. The constructor makes
 * every installed board through Make, which wraps device kinds in a CDeadlineBoard; a
 * configuration problem, or any board that cannot be made, leaves the array empty and makes Find
 * answer kErrConfigFile. WithBoard joins Find, the call and Keep, so a failure's detail lands in
 * m_last and Message appends it when asked about that same code. Check proves a section on the
 * held board when it matches, otherwise on a board made and closed for the check alone.
 */
#include "board_set.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "board_library.h"

namespace zv {
namespace {

// An empty detail leaves the message bare; otherwise they join with one space, e.g. "Device busy"
// and "(dev: busy)" give "Device busy (dev: busy)".
std::string WithDetail(const char* message, const std::string& detail) {
    return detail.empty() ? std::string(message) : std::string(message) + " " + detail;
}

// Installation, kind, source file and every key and value, in order, must agree; Check uses this
// to decide whether the held board stands for the section it is asked about.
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

// A code with no library text, say 99, gives "UL Error 99" and drops the detail.
std::string CBoardFailure::Message() const {
    const char* message = BoardErrorMessage(m_nCode);
    return message != nullptr ? WithDetail(message, m_strDetail)
                              : "UL Error " + std::to_string(m_nCode);
}

// A board that cannot be opened reports its open error and AIn is never called.
int OpenAndRead(CBoardKind& board, int channel, int gain, std::uint16_t* value) {
    const int error = board.Open();
    return error != kNoErrors ? error : board.AIn(channel, gain, value);
}

CBoardSet::CBoardSet(CSimLibraryConfig config, CDeviceDeadlines deadlines)
    : m_config(std::move(config)), m_deadlines(deadlines) {
    // The loop stops once a problem is recorded, so boards after a failed one are never made.
    for (int n = 0; n < kBoardCount && m_config.m_strProblem.empty(); ++n) {
        if (!m_config.m_boards[n].m_bInstalled) {
            continue;
        }
        std::string problem;
        m_boards[n] = Make(m_config.m_boards[n], problem);
        if (!m_boards[n]) {
            m_config.m_strProblem = problem;
            // Boards already made are dropped too, so no number is reachable and Find answers
            // kErrConfigFile for all of them.
            for (auto& board : m_boards) {
                board.reset();
            }
        }
    }
}

CBoardSet::~CBoardSet() {
    for (auto& board : m_boards) {
        if (board) {
            board->Close();
        }
    }
}

std::unique_ptr<CBoardKind> CBoardSet::Make(const CSimBoardConfig& board,
                                            std::string& problem) const {
    // The simulated kind is built straight from the whole board configuration, not through the
    // kind table.
    if (board.m_strKind == "simulated") {
        return std::make_unique<CSimulatedBoard>(board);
    }
    const CBoardKindEntry* kind = FindBoardKind(board.m_strKind);
    if (kind == nullptr) {
        problem = "unknown kind of board \"" + board.m_strKind + "\"";
        return nullptr;
    }
    std::unique_ptr<CBoardKind> made = kind->m_pfnCreate(board.m_section, problem);
    // A device of a real kind can block inside its driver or plugin; the boards that play a
    // signal or a recording cannot.
    if (!made || !kind->m_bDevice) {
        return made;
    }
    return std::make_unique<CDeadlineBoard>(std::move(made), m_deadlines);
}

CBoardKind* CBoardSet::Find(int board, CBoardFailure& failure) const {
    // The configuration problem outranks the number: even a valid board gets kErrConfigFile with
    // the problem as detail.
    if (!m_config.m_strProblem.empty()) {
        failure = {kErrConfigFile, m_config.m_strProblem};
    } else if (board < 0 || board >= kBoardCount || !m_boards[board]) {
        failure = {kErrBadBoard, {}};
    } else {
        failure = {};
        return m_boards[board].get();
    }
    return nullptr;
}

void CBoardSet::Keep(const CBoardFailure& failure) {
    // Only failures overwrite m_last; a later success leaves the last explained failure for
    // Message.
    if (failure) {
        m_last = failure;
    }
}

int CBoardSet::AIn(int board, int channel, int gain, std::uint16_t* value) {
    return WithBoard(board,
                     [&](CBoardKind& kind) { return OpenAndRead(kind, channel, gain, value); })
        .m_nCode;
}

int CBoardSet::AInScan(int board, int lowChannel, int highChannel, long count, long* rate, int gain,
                       std::uint16_t* buffer, int options) {
    return WithBoard(board,
                     [&](CBoardKind& kind) {
                         return kind.AInScan(lowChannel, highChannel, count, rate, gain, buffer,
                                             options);
                     })
        .m_nCode;
}

long CBoardSet::DeviceRate(int board) const {
    CBoardFailure failure;
    const CBoardKind* kind = Find(board, failure);
    // A missing board or a configuration problem gives 0, the same as a board whose readings were
    // not resampled.
    return kind != nullptr ? kind->DeviceRate() : 0;
}

int CBoardSet::GetConfig(int infoType, int board, int item, int* value) {
    // The checks run in this order, so a null value with a bad board number reports kErrBadBoard.
    if (!m_config.m_strProblem.empty()) {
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
    CBoardKind* kind = m_boards[board].get();
    // An empty slot still answers the board-type item with kBoardTypeNone, letting a caller probe
    // for absent boards; any other item fails with kErrBadBoard.
    if (kind == nullptr) {
        if (item == kItemBoardType) {
            *value = kBoardTypeNone;
            return kNoErrors;
        }
        return kErrBadBoard;
    }
    const int error = kind->GetConfig(item, value);
    const CSimBoardConfig& config = m_config.m_boards[board];
    const CBoardSection& section = config.m_section;
    if (error == kErrBadConfigItem && !section.m_strFile.empty() &&
        config.m_items.count(item) == 0) {
        // Say where the item belongs, so that the user knows which section to complete.
        m_last = {error, section.m_strFile + " line " + std::to_string(section.m_nLine) +
                             ": [Board" + std::to_string(board) + "] sets no Item" +
                             std::to_string(item) + "."};
        return error;
    }
    if (error != kNoErrors) {
        Keep({error, kind->FailureDetail()});
    }
    return error;
}

int CBoardSet::OutByte(int board, int port, std::uint16_t value,
                       const std::vector<CProtectedFile>& inputs) {
    if (!m_config.m_strProblem.empty()) {
        return kErrConfigFile;
    }
    if (board < 0 || board >= kBoardCount || !m_boards[board]) {
        return kErrBadBoard;
    }
    // The port is checked after the board, so a bad port on a missing board reports kErrBadBoard.
    if (port < 0 || port > 0xFFFF) {
        return kErrBadPort;
    }
    // Real port access is out of reach here: the write is recorded for the user and the tests.
    if (m_config.m_strPortLog.empty()) {
        return kNoErrors;
    }
    const std::string& path = m_config.m_strPortLog;
    // A non-empty text refuses the log path because of the inputs, and the write is skipped.
    std::string failure = OutputRefusal(path, inputs);
    if (failure.empty()) {
        try {
            std::FILE* log = OpenForAppend(path);
            // Only the low byte is logged: a value of 0x1234 is written as 52.
            const bool written = FPrintfC(log, "board %d port %d byte %u\n", board, port,
                                          static_cast<unsigned>(value & 0xFF)) > 0;
            // errno is kept right after the write, since fclose may change it; a failed write
            // reports its own error, a failed close the close's.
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
    m_last = {kErrPortLog, failure};
    return kErrPortLog;
}

std::string CBoardSet::Message(int code) const {
    const char* message = BoardErrorMessage(code);
    if (message == nullptr) {
        return {};
    }
    // For kErrConfigFile the configuration problem is shown ahead of m_last; m_last's detail goes
    // only with its own code, and any other code gets the bare text.
    const bool configProblem = code == kErrConfigFile && !m_config.m_strProblem.empty();
    return WithDetail(message, configProblem            ? m_config.m_strProblem
                               : code == m_last.m_nCode ? m_last.m_strDetail
                                                        : std::string());
}

CBoardFailure CBoardSet::Check(const CSimBoardConfig& board, int number, int channel, int gain,
                               int* systemError) {
    // With systemError null the reference binds a local, so the writes below need no checks.
    int unused = 0;
    int& errnoOut = systemError != nullptr ? *systemError : unused;
    errnoOut = 0;
    if (number >= 0 && number < kBoardCount && m_config.m_strProblem.empty() && m_boards[number] &&
        SameBoard(m_config.m_boards[number], board)) {
        std::uint16_t reading = 0;
        // Going through WithBoard records a failure in m_last like any other call.
        return WithBoard(number, [&](CBoardKind& kind) {
            const int error = OpenAndRead(kind, channel, gain, &reading);
            errnoOut = error != kNoErrors ? kind.FailureErrno() : 0;
            return error;
        });
    }
    if (!board.m_bInstalled) {
        return {kErrBadBoard, {}};
    }
    std::string problem;
    std::unique_ptr<CBoardKind> kind = Make(board, problem);
    // A section whose board cannot be made is reported as kErrConfigFile with the maker's words.
    if (!kind) {
        return {kErrConfigFile, problem};
    }
    std::uint16_t reading = 0;
    CBoardFailure failure;
    failure.m_nCode = OpenAndRead(*kind, channel, gain, &reading);
    if (failure) {
        failure.m_strDetail = kind->FailureDetail();
        errnoOut = kind->FailureErrno();
    }
    // The board made for the check is closed whether or not its reading failed.
    kind->Close();
    return failure;
}

void CBoardSet::Install(int board, std::unique_ptr<CBoardKind> kind) {
    if (board < 0 || board >= kBoardCount) {
        return;
    }
    // The old board is closed before it is replaced; a null kind empties the slot and marks the
    // board not installed.
    if (m_boards[board]) {
        m_boards[board]->Close();
    }
    m_boards[board] = std::move(kind);
    m_config.m_boards[board].m_bInstalled = m_boards[board] != nullptr;
}

CSimScanRecord CBoardSet::LastScan(int board) const {
    if (board < 0 || board >= kBoardCount) {
        return {};
    }
    // Only simulated boards keep a scan record; any other kind or an empty slot gives an empty
    // one.
    const auto* simulated = dynamic_cast<const CSimulatedBoard*>(m_boards[board].get());
    return simulated != nullptr ? simulated->LastScan() : CSimScanRecord{};
}

}  // namespace zv
