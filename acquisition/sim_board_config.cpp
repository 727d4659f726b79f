#include "sim_board_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>

#include "base/path_helpers.h"

namespace zv {
namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Decimal, or hexadecimal after "0x"; the whole text must be the number.
std::optional<long long> ParseInteger(const std::string& text) {
    std::string digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, base);
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<bool> ParseSwitch(const std::string& text) {
    const std::string word = Lower(text);
    if (word == "on" || word == "yes" || word == "true" || word == "1") {
        return true;
    }
    if (word == "off" || word == "no" || word == "false" || word == "0") {
        return false;
    }
    return std::nullopt;
}

std::string Resolve(const std::string& path, const std::string& folder) {
    if (path.empty() || path[0] == '/' || folder.empty()) {
        return path;
    }
    return folder + "/" + path;
}

// Fills in what a board section leaves out.
void Complete(CSimBoardConfig& board, std::optional<bool> analogInput) {
    board.m_items.emplace(0, 0x300);             // base address
    board.m_items.emplace(1, kBoardTypeAnalog);  // board type
    const int type = board.m_items[1];
    board.m_bAnalogInput =
        analogInput.value_or(type != kBoardTypeSerial5001 && type != kBoardTypeSerial4004);
}

}  // namespace

CSimLibraryConfig CSimLibraryConfig::BuiltIn() {
    CSimLibraryConfig config;
    CSimBoardConfig& board = config.m_boards[0];
    board.m_bInstalled = true;
    Complete(board, true);
    return config;
}

CSimLibraryConfig CSimLibraryConfig::Parse(const std::string& text, const std::string& source,
                                           const std::string& folder) {
    CSimLibraryConfig config;
    config.m_strSource = source;
    std::array<std::optional<bool>, kBoardCount> analogInput;

    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    int board = -1;        // section being read: a board number,
    bool library = false;  // or the library section
    auto fail = [&](const std::string& why) {
        CSimLibraryConfig failed;
        failed.m_strSource = source;
        failed.m_strProblem = source + " line " + std::to_string(lineNumber) + ": " + why;
        return failed;
    };

    while (std::getline(lines, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return fail("a section name must end with ']'");
            }
            const std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
            library = name == "library";
            board = -1;
            if (name.size() == 6 && name.compare(0, 5, "board") == 0 &&
                std::isdigit(static_cast<unsigned char>(name[5]))) {
                board = name[5] - '0';
                config.m_boards[board].m_bInstalled = true;
            } else if (!library) {
                return fail("unknown section [" + Trim(line.substr(1, line.size() - 2)) +
                            "]; use [Library] or [Board0] to [Board9]");
            }
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            return fail("expected key = value");
        }
        const std::string keyText = Trim(line.substr(0, equals));
        const std::string key = Lower(keyText);
        const std::string value = Trim(line.substr(equals + 1));
        if (board < 0 && !library) {
            return fail("\"" + keyText + "\" comes before any section");
        }

        auto integer = [&](long long low, long long high) -> std::optional<long long> {
            const auto number = ParseInteger(value);
            if (!number || *number < low || *number > high) {
                return std::nullopt;
            }
            return number;
        };
        auto badValue = [&](const std::string& expected) {
            return fail("\"" + keyText + "\" must be " + expected + ", not \"" + value + "\"");
        };
        const std::string anInteger = "an integer (decimal, or hexadecimal after 0x)";

        if (library) {
            if (key == "revisionerror") {
                const auto number = integer(INT_MIN, INT_MAX);
                if (!number) {
                    return badValue(anInteger);
                }
                config.m_nRevisionError = static_cast<int>(*number);
            } else if (key == "portlog") {
                config.m_strPortLog = Resolve(value, folder);
            } else {
                return fail("unknown key \"" + keyText + "\" in [Library]");
            }
            continue;
        }

        CSimBoardConfig& b = config.m_boards[board];
        auto setInt = [&](auto& target, long long low, long long high) {
            const auto number = integer(low, high);
            if (!number) {
                return false;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(*number);
            return true;
        };
        if (key == "type" || key == "baseaddress" ||
            (key.size() > 4 && key.compare(0, 4, "item") == 0)) {
            int item = key == "type" ? 1 : 0;
            if (key.compare(0, 4, "item") == 0) {
                const auto number = ParseInteger(key.substr(4));
                if (!number || *number < 0 || *number > 100000) {
                    return fail("unknown key \"" + keyText + "\"; items are Item0, Item1, ...");
                }
                item = static_cast<int>(*number);
            }
            const auto number = integer(INT_MIN, INT_MAX);
            if (!number) {
                return badValue(anInteger);
            }
            b.m_items[item] = static_cast<int>(*number);
        } else if (key == "analoginput") {
            analogInput[board] = ParseSwitch(value);
            if (!analogInput[board]) {
                return badValue("yes or no");
            }
        } else if (key == "channels") {
            if (!setInt(b.m_nChannels, 1, 64)) {
                return badValue("a number of channels from 1 to 64");
            }
        } else if (key == "maxrate") {
            if (!setInt(b.m_nMaxRate, 1, 100000000)) {
                return badValue("readings per second from 1 to 100000000");
            }
        } else if (key == "signal") {
            const auto kind = ParseSignalKind(Lower(value));
            if (!kind) {
                return badValue("quiet, leak, silent, overloaded or unsteady");
            }
            b.m_signal = *kind;
        } else if (key == "seed") {
            long long seed = 0;
            if (!setInt(seed, 0, LLONG_MAX)) {
                return badValue("a non-negative integer");
            }
            b.m_nSeed = static_cast<std::uint64_t>(seed);
        } else if (key == "recording") {
            b.m_strRecording = Resolve(value, folder);
        } else if (key == "pacing") {
            const auto on = ParseSwitch(value);
            if (!on) {
                return badValue("on or off");
            }
            b.m_bPacing = *on;
        } else if (key == "openerror") {
            if (!setInt(b.m_nOpenError, INT_MIN, INT_MAX)) {
                return badValue(anInteger);
            }
        } else if (key == "scanerror") {
            if (!setInt(b.m_nScanError, INT_MIN, INT_MAX)) {
                return badValue(anInteger);
            }
        } else if (key == "scanerrorfrom") {
            if (!setInt(b.m_nScanErrorFrom, 1, LONG_MAX)) {
                return badValue("a scan number of 1 or more");
            }
        } else if (key == "scanerrorcount") {
            if (!setInt(b.m_nScanErrorCount, 0, LONG_MAX)) {
                return badValue("a number of scans (0: never recovers)");
            }
        } else if (key == "configerror") {
            if (!setInt(b.m_nConfigError, INT_MIN, INT_MAX)) {
                return badValue(anInteger);
            }
        } else if (key == "configerroritem") {
            if (!setInt(b.m_nConfigErrorItem, -1, INT_MAX)) {
                return badValue("an item number, or -1 for every item");
            }
        } else {
            return fail("unknown key \"" + keyText + "\" in [Board" + std::to_string(board) + "]");
        }
    }

    for (int n = 0; n < kBoardCount; ++n) {
        if (config.m_boards[n].m_bInstalled) {
            Complete(config.m_boards[n], analogInput[n]);
        }
    }
    return config;
}

CSimLibraryConfig CSimLibraryConfig::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CSimLibraryConfig failed;
        failed.m_strSource = path;
        failed.m_strProblem = path + " cannot be read: " + std::strerror(errno);
        return failed;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, FolderOf(path));
}

std::string DefaultBoardConfigPath() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        folder = std::string(home) + "/.config";
    }
    return folder + "/Tenvik/boards.ini";
}

}  // namespace zv
