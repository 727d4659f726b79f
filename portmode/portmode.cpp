// portmode: puts every configured serial board into the line mode recorded for it in the board
// configuration, and prints one line per board it set.
//
// A console program has no message box here: an unrecognised configuration rings the terminal
// bell and writes the caption and the two lines of the message to standard error instead. Every
// failed library call is said on standard error too, and a port write that was not recorded
// fails portmode: a run that says nothing must have set every board.
#include <cstdio>

#include "acquisition/board_library.h"
#include "acquisition/sim_board_config.h"

namespace {

constexpr int kItemLineMode = 150;      // 0x5001: line mode 1..5; 0x4004: 0 RS-232, 1 RS-422
constexpr int kItemControlLines = 154;  // 0x4004: 0 disabled, 1 enabled
constexpr int kFailed = -1;

struct Mode {
    int value;
    const char* message;
};

constexpr Mode kModes5001[] = {
    {2, " Set for RS232 Standard."},    // item 150 = 1
    {0, " Set for RS232 No Control."},  // 2
    {0, " Set for Current Loop."},      // 3
    {3, " Set for RS422 Standard."},    // 4
    {1, " Set for RS422 No Control."},  // 5
};

constexpr const char* kMessages4004[] = {
    " Set for RS232 with Ctrl Lines Disabled.",
    " Set for RS422 with Ctrl Lines Disabled.",
    " Set for RS232 with Ctrl Lines Enabled.",
    " Set for RS422 with Ctrl Lines Enabled.",
};

int ReportUnknownConfiguration() {
    std::fputs("\aPORTMODE Error\nUnknown configuration\nPlease run Instacal\n", stderr);
    std::fflush(stderr);
    return kFailed;
}

// A failed library call ends portmode, said on standard error in the library's words (which name
// the board file and line, or the port log), since nothing else would tell the user why.
int ReportFailure(int error) {
    char text[zv::kErrMsgLength];
    if (zv::cbGetErrMsg(error, text) != zv::kNoErrors) {
        std::snprintf(text, sizeof text, "UL Error %d", error);
    }
    std::fprintf(stderr, "portmode: %s\n", text);
    std::fflush(stderr);
    return kFailed;
}

void PrintLine(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    PrintLine(argc > 0 && argv[0] != nullptr ? argv[0] : "");

    for (int board = 0; board < 10; ++board) {
        int type = 0;
        if (const int error =
                zv::cbGetConfig(zv::kBoardInfo, board, 0, zv::kItemBoardType, &type)) {
            return ReportFailure(error);
        }
        int mode = 0;
        const char* message = nullptr;
        if (type == zv::kBoardTypeSerial5001) {
            int lineMode = 0;
            if (const int error =
                    zv::cbGetConfig(zv::kBoardInfo, board, 0, kItemLineMode, &lineMode)) {
                return ReportFailure(error);
            }
            if (lineMode < 1 || lineMode > 5) {
                return ReportUnknownConfiguration();
            }
            mode = kModes5001[lineMode - 1].value;
            message = kModes5001[lineMode - 1].message;
        } else if (type == zv::kBoardTypeSerial4004) {
            int interface = 0;
            if (const int error =
                    zv::cbGetConfig(zv::kBoardInfo, board, 0, kItemLineMode, &interface)) {
                return ReportFailure(error);
            }
            if (interface != 0 && interface != 1) {
                return ReportUnknownConfiguration();
            }
            int controlLines = 0;
            if (const int error =
                    zv::cbGetConfig(zv::kBoardInfo, board, 0, kItemControlLines, &controlLines)) {
                return ReportFailure(error);
            }
            if (controlLines != 0 && controlLines != 1) {
                return ReportUnknownConfiguration();
            }
            mode = interface + 2 * controlLines;
            message = kMessages4004[mode];
        } else {
            continue;
        }

        std::printf("\tBoard Number %d%s\n", board, message);
        std::fflush(stdout);
        int base = 0;
        if (const int error =
                zv::cbGetConfig(zv::kBoardInfo, board, 0, zv::kItemBaseAddress, &base)) {
            return ReportFailure(error);
        }
        const int port = static_cast<int>((static_cast<unsigned>(base) + 7u) & 0xFFFFu);
        if (const int error = zv::cbOutByte(board, port, static_cast<std::uint16_t>(mode))) {
            return ReportFailure(error);
        }
    }
    return 0;
}
