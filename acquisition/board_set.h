// The boards of one board configuration, owned: each made from its section by its kind, every
// call for a board handed to that board, and the last failure a device explained kept for its
// message. The board library's operations (board_library.h) are a thin facade over one set per
// process; a channel reaches its board through the set as a CBoardKind& and gets its failure
// as a value, never through the library's shared last failure.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "board_kind.h"
#include "device_deadline.h"
#include "sim_board_config.h"
#include "simulated_board.h"

namespace zv {

// What a board call came to: the library's error code, and the device's own words on it (or
// the configuration's problem) for its message.
struct CBoardFailure {
    int m_nCode = 0;  // kNoErrors
    std::string m_strDetail;

    explicit operator bool() const { return m_nCode != 0; }
    // The code's text with the words after it, as cbGetErrMsg gives it; "UL Error N" for a code
    // the library has no text for.
    std::string Message() const;
};

// Opens the board's device and takes one reading from a channel: what cbAIn does, and how a
// channel or a check proves a board.
int OpenAndRead(CBoardKind& board, int channel, int gain, std::uint16_t* value);

class CBoardSet {
public:
    // The boards of config; a configuration with a problem, or a board that cannot be made,
    // leaves every board refused with kErrConfigFile.
    explicit CBoardSet(CSimLibraryConfig config, CDeviceDeadlines deadlines = {});
    // Closes every board.
    ~CBoardSet();
    CBoardSet(const CBoardSet&) = delete;
    CBoardSet& operator=(const CBoardSet&) = delete;

    const CSimLibraryConfig& Config() const { return m_config; }
    // The deadlines of the boards made from now on (a check's board, an installed one).
    void SetDeadlines(const CDeviceDeadlines& deadlines) { m_deadlines = deadlines; }

    // Runs call on the board at a number; the failure when there is no board to reach or the
    // call fails, with the device's words.
    template <class Call>
    CBoardFailure WithBoard(int board, Call&& call) {
        CBoardFailure failure;
        if (CBoardKind* kind = Find(board, failure)) {
            failure.m_nCode = call(*kind);
            failure.m_strDetail = failure.m_nCode != 0 ? kind->FailureDetail() : std::string();
            Keep(failure);
        }
        return failure;
    }

    // The operations behind the facade; each returns the library's error code.
    int AIn(int board, int channel, int gain, std::uint16_t* value);
    int AInScan(int board, int lowChannel, int highChannel, long count, long* rate, int gain,
                std::uint16_t* buffer, int options);
    long DeviceRate(int board) const;
    int GetConfig(int infoType, int board, int item, int* value);
    // Appends the write to the port log when the configuration names one; inputs are the files
    // the log must never land on.
    int OutByte(int board, int port, std::uint16_t value,
                const std::vector<CProtectedFile>& inputs);
    // The message of a code: its text and, for the last failure's code, the device's words.
    // Empty when the library has no text for the code.
    std::string Message(int code) const;

    // Opens the board of a section for a check alone and lets it go; a board the set holds
    // with the same section is asked here instead (a page may hold its device open).
    CBoardFailure Check(const CSimBoardConfig& board, int number, int channel, int gain,
                        int* systemError);
    void Install(int board, std::unique_ptr<CBoardKind> kind);
    CSimScanRecord LastScan(int board) const;

private:
    CBoardKind* Find(int board, CBoardFailure& failure) const;
    void Keep(const CBoardFailure& failure);
    // The board of a configuration's section; null with the problem when it cannot be made.
    std::unique_ptr<CBoardKind> Make(const CSimBoardConfig& board, std::string& problem) const;

    CSimLibraryConfig m_config;
    CDeviceDeadlines m_deadlines;
    std::array<std::unique_ptr<CBoardKind>, kBoardCount> m_boards;
    CBoardFailure m_last;  // the last failure a device explained
};

// Runs call on a board of the process's set, the one the board library's operations use,
// holding the library for the call: how a channel reaches its board as a CBoardKind& and gets
// its failure as a value.
CBoardFailure CallProcessBoard(int board, const std::function<int(CBoardKind&)>& call);

}  // namespace zv
