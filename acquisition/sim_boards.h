// Control of the simulated boards behind the board library. The library reads its configuration
// at its first call; these let a program or a test choose it and look at what the boards saw.
#pragma once

#include <string>

#include "sim_board_config.h"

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

// What the last cbAInScan of a board was asked for, and how many scans it had.
struct CSimScanRecord {
    long m_nScans = 0;  // scans asked of the board, failed ones included
    int m_nLowChannel = -1;
    int m_nHighChannel = -1;
    long m_nCount = 0;
    long m_nRate = 0;  // the rate asked for, before the board wrote back its own
    int m_nGain = -1;
    int m_nOptions = 0;
};
CSimScanRecord SimLastScan(int board);

}  // namespace zv
