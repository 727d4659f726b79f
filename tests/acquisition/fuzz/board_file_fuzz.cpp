// Feeds arbitrary bytes to the board-file reader as the text of a board configuration file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "acquisition/board_kind.h"
#include "acquisition/sim_board_config.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zv::CSimLibraryConfig config = zv::CSimLibraryConfig::Parse(text, "f.ini", "/cfg");
    Check(config.m_strSource == "f.ini");
    if (!config.m_strProblem.empty()) {
        // A fault names the file and line, and nothing of the file is used.
        Check(config.m_strProblem.compare(0, 11, "f.ini line ") == 0);
        for (const zv::CSimBoardConfig& board : config.m_boards) {
            Check(!board.m_bInstalled);
        }
        return 0;
    }
    for (int n = 0; n < zv::kBoardCount; ++n) {
        const zv::CSimBoardConfig& board = config.m_boards[n];
        if (!board.m_bInstalled) {
            continue;
        }
        Check(zv::FindBoardKind(board.m_strKind) != nullptr);
        Check(board.m_section.m_nBoard == n && board.m_section.m_nLine >= 1);
        for (const auto& entry : board.m_section.m_entries) {
            Check(entry.m_nLine > board.m_section.m_nLine - 1);
        }
        Check(board.m_nChannels >= 1 && board.m_nChannels <= 64);
        Check(board.m_nMaxRate >= 1);
        Check(board.m_strRecording.empty() || board.m_strRecording[0] == '/');
    }
    return 0;
}
