// Control of the boards behind the board library. The library reads its configuration at its
// first call; these let a program or a test choose it and look at what the simulated boards saw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/output_file.h"

#include "board_kind.h"
#include "device_deadline.h"
#include "sim_board_config.h"
#include "simulated_board.h"

namespace zv {

// The configuration file the library reads: the file named by ZEVODU_BOARDS when that is set,
// else DefaultBoardConfigPath(). An empty result means the built-in configuration.
std::string BoardConfigPath();

// Forgets every board's state (scan counts, signal position, recording) and reads the
// configuration again from BoardConfigPath(). A file named by ZEVODU_BOARDS must exist; the
// default file may be absent, and then the built-in configuration applies.
void SimReloadBoards();
// The same from the given file.
void SimLoadBoards(const std::string& path);
// The same from a configuration already made.
void SimUseBoards(const CSimLibraryConfig& config);

const CSimLibraryConfig& SimBoardConfiguration();

// The board configuration file in use and every recording its boards play: what the library
// reads, which no output may replace.
std::vector<CProtectedFile> BoardInputFiles();

// The deadlines of the device calls of boards made from now on (tests shorten them).
void SetDeviceDeadlines(const CDeviceDeadlines& deadlines);

// Puts a board made by the caller at a board number of the configuration in use, in place of
// whatever was there (tests of a kind behind the library).
void InstallBoardKind(int board, std::unique_ptr<CBoardKind> kind);

// Opens a board of a configuration and takes the proving reading a capture page takes. A board
// the library holds with the same section is asked through the library (a page may hold its
// device open); any other is made for the check alone and let go. Returns the error code and
// sets text to the library's message for it, as cbGetErrMsg gives it; systemError, when given,
// to the system's error number behind a failure (0 when none is known).
int CheckBoard(const CSimBoardConfig& board, int number, int channel, int gain, std::string& text,
               int* systemError = nullptr);

// What the last cbAInScan of a simulated board was asked for; empty for other kinds.
CSimScanRecord SimLastScan(int board);

}  // namespace zv
