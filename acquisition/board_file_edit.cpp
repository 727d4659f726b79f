/*
 * Builds the dialog's view of the board file and its edits to it. BoardRows turns each installed
 * board of a parsed configuration into a row of text. BoardFormKeys lists the keys a kind offers.
 * CheckNewBoard runs a new board's keys through ParseBoardSection one key at a time. EditBoards
 * removes sections and keys and then applies changes and additions through the INI editing
 * helpers. It parses the result again and refuses, keeping the old text, whenever the file before
 * or after could not be used.
 */
#include "board_file_edit.h"

#include <array>
#include <map>

#include "base/ini_edit.h"
#include "base/path_helpers.h"

namespace zv {
namespace {

// A recording takes precedence over the signal. Otherwise the text names the signal and seed, plus
// a note when either fault code is nonzero.
std::string Simulated(const CSimBoardConfig& board) {
    if (!board.m_strRecording.empty()) {
        return "recording " + board.m_strRecording;
    }
    std::string text = std::string(SignalKindName(board.m_signal)) + " tank, seed " +
                       std::to_string(board.m_nSeed);
    if (board.m_nOpenError != 0 || board.m_nScanError != 0) {
        text += ", with faults";
    }
    return text;
}

// A board's keys are one line each; the file's reader trims what surrounds a value.
bool FitsOnItsLine(const std::string& value) {
    for (const char c : value) {
        // Control characters, including tab and DEL, cannot be kept on one value line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    // Leading or trailing spaces would be trimmed away by the reader. An empty value passes,
    // because empty values are handled as key removals.
    return value.empty() || (value.front() != ' ' && value.back() != ' ');
}

std::string SectionName(int board) {
    return "Board" + std::to_string(board);
}

}  // namespace

std::string BoardDevice(const CSimBoardConfig& board) {
    const CBoardSection::CEntry* device = board.m_section.Find("Device");
    return device != nullptr ? device->m_strValue : std::string();
}

std::vector<CBoardRow> BoardRows(const CSimLibraryConfig& config) {
    std::vector<CBoardRow> rows;
    for (int n = 0; n < kBoardCount; ++n) {
        const CSimBoardConfig& board = config.m_boards[n];
        if (!board.m_bInstalled) {
            continue;
        }
        CBoardRow row;
        row.m_nBoard = n;
        row.m_strKind = board.m_strKind;
        // A board with no file behind its section is the built-in one.
        row.m_strWhere = board.m_section.m_strFile.empty()
                             ? std::string("built in")
                             : "line " + std::to_string(board.m_section.m_nLine);
        if (board.m_strKind == "simulated") {
            row.m_strSource = Simulated(board);
            // A simulated board without analog input shows 0 channels, so no channel of it can be
            // picked.
            row.m_nChannels = board.m_bAnalogInput ? board.m_nChannels : 0;
        } else if (board.m_strKind == "recording") {
            row.m_strSource = "recording " + board.m_strRecording;
            row.m_nChannels = 1;
        } else {
            row.m_strDevice = BoardDevice(board);
            row.m_strSource = row.m_strDevice;
            // A sound card is one analog input; a comedi device tells its count when opened.
            row.m_nChannels = board.m_strKind == "soundcard" ? 1 : -1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::vector<CBoardFormKey>& BoardFormKeys(const std::string& kind) {
    // Each kind's keys are listed in the order they are written into a new section. The first key
    // for soundcard and comedi is the one that names a device.
    static const std::map<std::string, std::vector<CBoardFormKey>> keys = {
        {"simulated",
         {{"Signal", "the simulated sensor", "quiet", "quiet|leak|silent|overloaded|unsteady",
           false},
          {"Recording", "a recording to play instead of the signal; empty: none", "", nullptr,
           false},
          {"Seed", "the same seed gives the same readings", "1", nullptr, false},
          {"Channels", "analog input channels, 1 to 64", "8", nullptr, false}}},
        {"soundcard",
         {{"Device", "the ALSA capture device", "default", nullptr, true},
          {"Channel", "the card's channel of the sensor: 0 left, 1 right", "0", nullptr, false},
          {"Rate", "capture rate 1000 to 1000000; empty: chosen", "", nullptr, false}}},
        {"comedi",
         {{"Device", "/dev/comedi0 to /dev/comedi999, or a subdevice's /dev/comediN_subdM", "",
           nullptr, true},
          {"Subdevice", "empty: M of a _subdM file, else the first analog input subdevice", "",
           nullptr, false},
          {"Range", "a range number of the subdevice; empty: from the Gain setting", "", nullptr,
           false}}},
        {"recording",
         {{"File", "the recording to play: text readings, WAV or FLAC", "", nullptr, false}}},
    };
    static const std::vector<CBoardFormKey> none;
    const auto found = keys.find(kind);
    // An unknown kind gets a static empty list, so the returned reference stays valid.
    return found != keys.end() ? found->second : none;
}

std::optional<CBoardFormProblem> CheckNewBoard(const CNewBoard& board) {
    // This marks a problem that belongs to the board as a whole rather than to one key.
    const std::size_t none = static_cast<std::size_t>(-1);
    if (board.m_nBoard < 0 || board.m_nBoard >= kBoardCount) {
        return CBoardFormProblem{
            none, "The board number must be 0 to 9, not " + std::to_string(board.m_nBoard) + "."};
    }
    // Every value is checked for one-line form before any parsing, so a malformed value is named
    // even when an earlier key would also fail.
    for (std::size_t i = 0; i < board.m_keys.size(); ++i) {
        if (!FitsOnItsLine(board.m_keys[i].second)) {
            return CBoardFormProblem{
                i, "\"" + board.m_keys[i].first + "\" must be one line without blanks around it."};
        }
    }
    // The keys are judged one more at a time, so that a refusal names the key that caused it.
    CBoardSection section;
    section.m_nBoard = board.m_nBoard;
    section.m_entries.push_back({"Kind", board.m_strKind, 0});
    std::string problem;
    CSimBoardConfig made;
    // The section grows one key per pass and is parsed each time, so the first index whose
    // addition makes parsing fail is the one reported. An empty value adds nothing but is still
    // parsed, so Kind alone failing shows up at key 0.
    for (std::size_t i = 0; i < board.m_keys.size(); ++i) {
        if (!board.m_keys[i].second.empty()) {
            section.m_entries.push_back({board.m_keys[i].first, board.m_keys[i].second, 0});
        }
        if (!ParseBoardSection(section, made, problem)) {
            return CBoardFormProblem{i, problem};
        }
    }
    // With no keys the loop never runs, so this judges Kind alone. Otherwise it repeats the last
    // pass's check.
    if (!ParseBoardSection(section, made, problem)) {
        return CBoardFormProblem{none, problem};
    }
    return std::nullopt;
}

CBoardFileEdit EditBoards(const std::string& text, bool exists, const CBoardEdits& edits,
                          const std::string& path) {
    const std::string folder = FolderOf(path);
    // A missing file starts from the built-in configuration, so edits are judged against what the
    // tester currently uses.
    const CSimLibraryConfig before =
        exists ? CSimLibraryConfig::Parse(text, path, folder) : CSimLibraryConfig::BuiltIn();
    // A file that already fails to parse is left untouched; the original text goes back with the
    // problem.
    if (!before.m_strProblem.empty()) {
        return {text,
                "The board configuration cannot be used as it stands, so it was not "
                "changed: " +
                    before.m_strProblem};
    }
    std::array<bool, kBoardCount> removed{};
    std::vector<CIniRemoval> removals;
    // A board can be removed or changed only if it is installed in an existing file. The built-in
    // board 0 of a missing file counts as absent.
    auto inFile = [&](int board, const char* what) -> std::optional<std::string> {
        if (board < 0 || board >= kBoardCount || !exists || !before.m_boards[board].m_bInstalled) {
            return "There is no board " + std::to_string(board) + " in " + path + " to " + what +
                   " any more.";
        }
        return std::nullopt;
    };
    for (const int board : edits.m_removed) {
        if (auto problem = inFile(board, "remove")) {
            return {text, *problem};
        }
        // This is safe to index, because inFile has already checked the range.
        removed[board] = true;
        removals.push_back({SectionName(board), ""});
    }
    std::vector<CIniChange> changes;
    for (const CNewBoard& board : edits.m_changed) {
        if (auto problem = inFile(board.m_nBoard, "change")) {
            return {text, *problem};
        }
        // A board that is removed in the same edit drops its pending key changes.
        if (removed[board.m_nBoard]) {
            continue;  // a board that goes keeps no change
        }
        for (const auto& [key, value] : board.m_keys) {
            if (!FitsOnItsLine(value)) {
                return {text, "\"" + key + "\" must be one line without blanks around it."};
            }
            // An empty value takes the key's line out, so the key's default applies again.
            if (value.empty()) {
                removals.push_back({SectionName(board.m_nBoard), key});
            } else {
                changes.push_back({SectionName(board.m_nBoard), key, value});
            }
        }
    }
    bool replacesBuiltIn = false;
    for (const CNewBoard& board : edits.m_added) {
        replacesBuiltIn = replacesBuiltIn || board.m_nBoard == 0;
    }
    // When the file is created by adding boards other than 0, a Board0 section of kind simulated
    // is written too. That keeps board 0 in place instead of losing the built-in one.
    if (!exists && !replacesBuiltIn && !edits.m_added.empty()) {
        changes.push_back({SectionName(0), "Kind", "simulated"});
    }
    for (const CNewBoard& board : edits.m_added) {
        if (const auto problem = CheckNewBoard(board)) {
            return {text, problem->m_strText};
        }
        // A number already used in the file is refused, unless that board is removed in the same
        // edit.
        if (exists && before.m_boards[board.m_nBoard].m_bInstalled && !removed[board.m_nBoard]) {
            return {text, "There is a board " + std::to_string(board.m_nBoard) + " in " + path +
                              " already."};
        }
        changes.push_back({SectionName(board.m_nBoard), "Kind", board.m_strKind});
        for (const auto& [key, value] : board.m_keys) {
            if (!value.empty()) {
                changes.push_back({SectionName(board.m_nBoard), key, value});
            }
        }
    }
    // The board file's reader: names ignore case, a value runs to the end of its line.
    CIniDialect dialect;
    dialect.m_bIgnoreCase = true;
    dialect.m_pszAssign = " = ";
    // Removals run before changes, so a removed board's number can take a new section.
    CBoardFileEdit edit{
        ApplyIniChanges(RemoveIniEntries(text, removals, dialect), changes, dialect), {}};
    // The new text is parsed by the same reader. If it is unusable, the original text is returned
    // with the reason.
    const CSimLibraryConfig after = CSimLibraryConfig::Parse(edit.m_strText, path, folder);
    if (!after.m_strProblem.empty()) {
        edit.m_strProblem = after.m_strProblem;
        edit.m_strText = text;
        return edit;
    }
    // A board removed and not re-added must be gone after the edit. If it is still installed, its
    // section could not be found alone, and the whole edit is refused.
    for (int n = 0; n < kBoardCount; ++n) {
        bool added = false;
        for (const CNewBoard& board : edits.m_added) {
            added = added || board.m_nBoard == n;
        }
        if (removed[n] && !added && after.m_boards[n].m_bInstalled) {
            return {text, "Board " + std::to_string(n) + " of " + path +
                              " cannot be told apart from the lines around it, so it was not "
                              "removed."};
        }
    }
    return edit;
}

CBoardFileEdit AddBoards(const std::string& text, bool exists, const std::vector<CNewBoard>& boards,
                         const std::string& path) {
    // Only additions are made, so no removal or change checks apply.
    CBoardEdits edits;
    edits.m_added = boards;
    return EditBoards(text, exists, edits, path);
}

}  // namespace zv
