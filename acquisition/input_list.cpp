/*
 * Prints, for each board kind in the order BoardKinds gives, the devices that kind finds and the
 * installed configuration sections that use them. The board configuration is fetched first; if it
 * carries a problem, nothing else is printed and the exit code is 2. A kind with no list function
 * prints only its installed sections. A kind with one prints each device it finds, each followed
 * by the sections whose BoardDevice equals that device, and then every section whose device was
 * not found, marked as not present.
 */
#include "input_list.h"

#include <string>
#include <vector>

#include "board_file_edit.h"
#include "board_kind.h"
#include "sim_boards.h"

namespace zv {
namespace {

// "[Board1] /cfg/boards.ini line 7: Device = /dev/comedi0"
std::string BoardLine(const CSimBoardConfig& board) {
    const CBoardSection& section = board.m_section;
    const CBoardSection::CEntry* device = section.Find("Device");
    std::string line = "[Board" + std::to_string(section.m_nBoard) + "] " + section.m_strFile +
                       " line " +
                       std::to_string(device != nullptr ? device->m_nLine : section.m_nLine);
    if (device != nullptr) {
        line += ": " + device->m_strKey + " = " + device->m_strValue;
    }
    return line;
}

}  // namespace

int ListInputs(std::ostream& out, std::ostream& err) {
    SimReloadBoards();
    const CSimLibraryConfig& config = SimBoardConfiguration();
    if (!config.m_strProblem.empty()) {
        err << "Zevodu: the board configuration cannot be used: " << config.m_strProblem << "\n";
        return 2;
    }
    out << "Board configuration: "
        << (config.m_strSource.empty() ? "none (board 0 is the simulated quiet tank)"
                                       : config.m_strSource)
        << "\n";
    for (const CBoardKindEntry& kind : BoardKinds()) {
        std::vector<const CSimBoardConfig*> boards;
        for (const CSimBoardConfig& board : config.m_boards) {
            // Only installed sections of this kind are gathered, so a section that is not
            // installed never appears in the list.
            if (board.m_bInstalled && board.m_strKind == kind.m_pszName) {
                boards.push_back(&board);
            }
        }
        // An empty file name marks the built-in board, which has no line of its own to cite.
        if (kind.m_pfnList == nullptr) {
            for (const CSimBoardConfig* board : boards) {
                out << kind.m_pszName << "\t"
                    << (board->m_section.m_strFile.empty() ? "[Board0] built in"
                                                           : BoardLine(*board))
                    << "\n";
            }
            continue;
        }
        const std::vector<CInputDevice> devices = kind.m_pfnList();
        // "no devices found" does not end the kind: its sections are still reported as not present
        // by the loop below.
        if (devices.empty()) {
            out << kind.m_pszName << "\tno devices found\n";
        }
        for (const CInputDevice& device : devices) {
            out << kind.m_pszName << "\t" << device.m_strDevice << "\t" << device.m_strDescription
                << "\n";
            for (const CSimBoardConfig* board : boards) {
                // Several sections may name the same device; each one is printed under it.
                if (BoardDevice(*board) == device.m_strDevice) {
                    out << "\t" << BoardLine(*board) << "\n";
                }
            }
        }
        for (const CSimBoardConfig* board : boards) {
            bool present = false;
            for (const CInputDevice& device : devices) {
                present = present || BoardDevice(*board) == device.m_strDevice;
            }
            if (!present) {
                out << kind.m_pszName << "\tnot present\t" << BoardLine(*board) << "\n";
            }
        }
    }
    return 0;
}

}  // namespace zv
