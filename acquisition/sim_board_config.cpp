/*
 * Reads board configuration text into a CSimLibraryConfig. A [Library] section holds library-wide
 * keys; the lines of [Board0] to [Board9] sections are only collected while reading. A board's
 * lines are judged when the next header or the end of text is reached, by ParseBoardSection, which
 * picks the parser from the Kind key; the simulated kind goes through ParseSimulatedSection and
 * Complete. The first problem stops parsing and returns a config holding only the source and a
 * message. Load reads the file with a size limit first, and DefaultBoardConfigPath finds where it
 * is expected.
 */
#include "sim_board_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <type_traits>

#include "base/bounded_file.h"
#include "base/path_helpers.h"
#include "base/text_helpers.h"
#include "recording_board.h"

namespace zv {
namespace {

// Fills in what a board section leaves out.
void Complete(CSimBoardConfig& board, std::optional<bool> analogInput) {
    // emplace inserts only absent items, so an explicit BaseAddress, Type or ItemN keeps its
    // value.
    board.m_items.emplace(0, 0x300);             // base address
    board.m_items.emplace(1, kBoardTypeAnalog);  // board type
    const int type = board.m_items[1];
    // An explicit AnalogInput wins; otherwise only the two serial board types default to no analog
    // input.
    board.m_bAnalogInput =
        analogInput.value_or(type != kBoardTypeSerial5001 && type != kBoardTypeSerial4004);
}

// Example: kinds named A, B and C give "A, B or C"; a single kind gives its name alone.
std::string KindNames() {
    std::string names;
    const auto& kinds = BoardKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) {
            names += i + 1 == kinds.size() ? " or " : ", ";
        }
        names += kinds[i].m_pszName;
    }
    return names;
}

}  // namespace

bool ParseBoardSection(const CBoardSection& section, CSimBoardConfig& board, std::string& problem) {
    const CBoardSection::CEntry* kindEntry = section.Find("Kind");
    // A section without a Kind key is read as simulated.
    const CBoardKindEntry* kind =
        FindBoardKind(kindEntry != nullptr ? kindEntry->m_strValue : "simulated");
    if (kind == nullptr) {
        problem = section.BadValue(*kindEntry, KindNames());
        return false;
    }
    // The board is assigned only after every check passes, so a failed section leaves it
    // untouched.
    CSimBoardConfig made;
    const std::string name = kind->m_pszName;
    if (name == "simulated") {
        if (!ParseSimulatedSection(section, made, problem)) {
            return false;
        }
    } else if (name == "recording") {
        CRecordingBoardConfig recording;
        if (!ParseRecordingSection(section, recording, problem)) {
            return false;
        }
        // Of a recording section only the file path is kept in the board.
        made.m_strRecording = recording.m_strFile;
    } else if (!kind->m_pfnCreate(section, problem)) {
        return false;
    }
    made.m_bInstalled = true;
    made.m_strKind = kind->m_pszName;
    made.m_section = section;
    board = std::move(made);
    return true;
}

bool ParseSimulatedSection(const CBoardSection& section, CSimBoardConfig& config,
                           std::string& problem) {
    CSimBoardConfig b;
    b.m_bInstalled = true;
    std::optional<bool> analogInput;
    const std::string anInteger = "an integer (decimal, or hexadecimal after 0x)";

    for (const CBoardSection::CEntry& entry : section.Keys()) {
        const std::string key = Lower(entry.m_strKey);
        const std::string& value = entry.m_strValue;
        // The range is inclusive; text that does not parse counts as out of range.
        auto integer = [&](long long low, long long high) -> std::optional<long long> {
            const auto number = ParseBoardInteger(value);
            if (!number || *number < low || *number > high) {
                return std::nullopt;
            }
            return number;
        };
        auto badValue = [&](const std::string& expected) {
            problem = section.BadValue(entry, expected);
            return false;
        };
        // After the range check the number is cast to the target's own type; on failure the target
        // is left unchanged.
        auto setInt = [&](auto& target, long long low, long long high) {
            const auto number = integer(low, high);
            if (!number) {
                return false;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(*number);
            return true;
        };

        // "type" is item 1, "baseaddress" item 0, and "item" followed by a number that item, as
        // "Item12" for item 12; a bare "item" falls through to unknown key.
        if (key == "type" || key == "baseaddress" ||
            (key.size() > 4 && key.compare(0, 4, "item") == 0)) {
            int item = key == "type" ? 1 : 0;
            if (key.compare(0, 4, "item") == 0) {
                const auto number = ParseBoardInteger(key.substr(4));
                if (!number || *number < 0 || *number > 100000) {
                    problem = section.Problem(entry, "unknown key \"" + entry.m_strKey +
                                                         "\"; items are Item0, Item1, ...");
                    return false;
                }
                item = static_cast<int>(*number);
            }
            const auto number = integer(INT_MIN, INT_MAX);
            if (!number) {
                return badValue(anInteger);
            }
            // A later key for the same item overwrites an earlier one, so Type followed by Item1
            // keeps the Item1 value.
            b.m_items[item] = static_cast<int>(*number);
        } else if (key == "analoginput") {
            // Kept as an optional so Complete can tell an explicit no from an absent key.
            analogInput = ParseBoardSwitch(value);
            if (!analogInput) {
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
            // Signal names are matched case-insensitively.
            const auto kind = ParseSignalKind(Lower(value));
            if (!kind) {
                return badValue("quiet, leak, silent, overloaded or unsteady");
            }
            b.m_signal = *kind;
        } else if (key == "seed") {
            long long seed = 0;
            // Parsed as long long, so seeds stop at LLONG_MAX.
            if (!setInt(seed, 0, LLONG_MAX)) {
                return badValue("a non-negative integer");
            }
            b.m_nSeed = static_cast<std::uint64_t>(seed);
        } else if (key == "recording") {
            b.m_strRecording = section.ResolvePath(value);
        } else if (key == "pacing") {
            const auto on = ParseBoardSwitch(value);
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
            problem = section.UnknownKey(entry);
            return false;
        }
    }
    // Defaults are applied after all keys so they never replace a value the section gave.
    Complete(b, analogInput);
    b.m_section = section;
    config = std::move(b);
    return true;
}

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
    // A board header repeated later adds its lines to the same section.
    std::array<CBoardSection, kBoardCount> sections;

    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    int board = -1;        // section being read: a board number,
    bool library = false;  // or the library section
    // A failure drops everything parsed so far and keeps only the source and the problem.
    auto fail = [&](const std::string& problem) {
        CSimLibraryConfig failed;
        failed.m_strSource = source;
        failed.m_strProblem = problem;
        return failed;
    };
    auto failAtLine = [&](const std::string& why) {
        return fail(source + " line " + std::to_string(lineNumber) + ": " + why);
    };
    // A board's keys are judged when its section ends, by the kind the section names.
    auto finishBoard = [&](std::string& problem) {
        // With no board open, as in [Library] or before any header, there is nothing to judge.
        return board < 0 || ParseBoardSection(sections[board], config.m_boards[board], problem);
    };

    while (std::getline(lines, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        // Blank lines and lines starting with ';' or '#' are skipped.
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return failAtLine("a section name must end with ']'");
            }
            std::string problem;
            // The previous board is judged before the new header is read, so a fault in [Board0]
            // is reported on reaching [Board1].
            if (!finishBoard(problem)) {
                return fail(problem);
            }
            const std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
            library = name == "library";
            board = -1;
            // The name is lower-cased, so "[BOARD3]" works, but "[Board10]" has seven characters
            // and is an unknown section.
            if (name.size() == 6 && name.compare(0, 5, "board") == 0 &&
                std::isdigit(static_cast<unsigned char>(name[5]))) {
                board = name[5] - '0';
                CBoardSection& section = sections[board];
                // Only the first header of a board records its file, folder and line.
                if (section.m_nLine == 0) {
                    section.m_strFile = source;
                    section.m_strFolder = folder;
                    section.m_nBoard = board;
                    section.m_nLine = lineNumber;
                }
            } else if (!library) {
                return failAtLine("unknown section [" + Trim(line.substr(1, line.size() - 2)) +
                                  "]; use [Library] or [Board0] to [Board9]");
            }
            continue;
        }
        // The first '=' splits the line, so "PortLog = a=b" has the value "a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            return failAtLine("expected key = value");
        }
        const std::string keyText = Trim(line.substr(0, equals));
        const std::string key = Lower(keyText);
        const std::string value = Trim(line.substr(equals + 1));
        if (board < 0 && !library) {
            return failAtLine("\"" + keyText + "\" comes before any section");
        }
        if (board >= 0) {
            // Board lines are stored with the key's original case and line number for later
            // messages.
            sections[board].m_entries.push_back({keyText, value, lineNumber});
            continue;
        }
        if (key == "revisionerror") {
            const auto number = ParseBoardInteger(value);
            if (!number || *number < INT_MIN || *number > INT_MAX) {
                return failAtLine("\"" + keyText +
                                  "\" must be an integer (decimal, or hexadecimal after 0x), "
                                  "not \"" +
                                  value + "\"");
            }
            config.m_nRevisionError = static_cast<int>(*number);
        } else if (key == "portlog") {
            // A relative path is joined to the file's folder: folder "/data" and value "port.log"
            // give "/data/port.log"; absolute or empty values stay as given.
            config.m_strPortLog =
                value.empty() || value[0] == '/' || folder.empty() ? value : folder + "/" + value;
        } else {
            return failAtLine("unknown key \"" + keyText + "\" in [Library]");
        }
    }
    std::string problem;
    // The last board is judged here, since no header follows it.
    if (!finishBoard(problem)) {
        return fail(problem);
    }
    return config;
}

CSimLibraryConfig CSimLibraryConfig::Load(const std::string& path) {
    const CFileReadResult read = ReadRegularFile(path, kMaxBoardFileBytes);
    if (!read.Ok()) {
        CSimLibraryConfig failed;
        failed.m_strSource = path;
        failed.m_strProblem = path + " cannot be read: " + read.Reason(kMaxBoardFileBytes);
        return failed;
    }
    // The file's folder is passed on so relative paths inside it resolve against it.
    return Parse(read.m_strText, path, FolderOf(path));
}

std::string DefaultBoardConfigPath() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME there is no default path, and the empty string says so.
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        // Example: HOME of /home/u with no absolute XDG_CONFIG_HOME gives the folder
        // /home/u/.config.
        folder = std::string(home) + "/.config";
    }
    return folder + "/Tenvik/boards.ini";
}

}  // namespace zv
