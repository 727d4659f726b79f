// The board configuration as the Input dialog shows and extends it: one row per board, the keys
// each kind offers for a new board, the check of a new board by the parser the library uses, and
// the file's new text with every line it had kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim_board_config.h"

namespace zv {

// One board of a configuration in words.
struct CBoardRow {
    int m_nBoard = 0;
    std::string m_strKind;
    std::string m_strDevice;  // the Device key; empty for a board that plays a signal or recording
    std::string m_strSource;  // the device, or what the board plays
    int m_nChannels = 0;      // analog input channels; 0: none; -1: only the device knows
    std::string m_strWhere;   // "line 7", or "built in"
};

std::vector<CBoardRow> BoardRows(const CSimLibraryConfig& config);
// The value of the board's Device key; empty when it has none.
std::string BoardDevice(const CSimBoardConfig& board);

// A key the dialog offers for a new board of a kind.
struct CBoardFormKey {
    const char* m_pszKey;      // as written in the file
    const char* m_pszHint;     // what it means, and what applies while it is empty
    const char* m_pszDefault;  // what the field starts with
    const char* m_pszChoices;  // "a|b|c" for a value from a list; null: typed
    bool m_bDevice;            // one of the devices of the kind, or typed
};

// The keys offered for a new board of the kind, in the order they are written; none for a kind
// whose keys the form does not know.
const std::vector<CBoardFormKey>& BoardFormKeys(const std::string& kind);

struct CNewBoard {
    int m_nBoard = 0;
    std::string m_strKind;
    // Key and value in the order written; an empty value is not written (its default applies).
    std::vector<std::pair<std::string, std::string>> m_keys;
};

struct CBoardFormProblem {
    std::size_t m_nKey;     // the key refused (index into m_keys), or npos for the board
    std::string m_strText;  // one sentence naming the key
};

// The first key of a new board that the library would refuse, judged by its own parser.
std::optional<CBoardFormProblem> CheckNewBoard(const CNewBoard& board);

struct CBoardFileEdit {
    std::string m_strText;     // the new text of the file
    std::string m_strProblem;  // why it cannot be written; empty when it can
};

struct CBoardEdits {
    std::vector<int> m_removed;  // boards whose sections go, with every line in them
    // Keys set in a board's own lines (m_strKind unused); an empty value takes the key's line
    // out. Every other line of the section stays.
    std::vector<CNewBoard> m_changed;
    std::vector<CNewBoard> m_added;  // new [BoardN] sections at the end

    bool Empty() const { return m_removed.empty() && m_changed.empty() && m_added.empty(); }
};

// The text of the board file at path with the edits made: boards removed first, so that their
// numbers are free for new ones. exists: the file is there (else the text is empty, and the
// built-in board 0 is written too, so that it stays where it was). Refused when the file cannot
// be used as it stands, when a board to remove or change is not in it, when a number is taken
// already, or when the result would not be a configuration the library can use.
CBoardFileEdit EditBoards(const std::string& text, bool exists, const CBoardEdits& edits,
                          const std::string& path);
// EditBoards with new boards alone.
CBoardFileEdit AddBoards(const std::string& text, bool exists, const std::vector<CNewBoard>& boards,
                         const std::string& path);

}  // namespace zv
