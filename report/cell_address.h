// Cell addresses of the report workbook: "C3", "$C$3", "'Plot Data'!$E$6:$E$25" and the R1C1
// references the chart macro builds.
#pragma once

#include <optional>
#include <string>

namespace zv {

// One cell, 1-based like the spreadsheet: row 1 / column 1 is A1.
struct CCellPos {
    int m_nRow = 0;
    int m_nCol = 0;
    friend bool operator==(const CCellPos&, const CCellPos&) = default;
    friend auto operator<=>(const CCellPos&, const CCellPos&) = default;
};

// A rectangular block of cells, optionally on a named sheet.
struct CCellRange {
    std::string m_strSheet;  // empty = the sheet the reference is used on
    CCellPos m_first;
    CCellPos m_last;
    friend bool operator==(const CCellRange&, const CCellRange&) = default;
    bool Contains(const CCellPos& pos) const {
        return pos.m_nRow >= m_first.m_nRow && pos.m_nRow <= m_last.m_nRow &&
               pos.m_nCol >= m_first.m_nCol && pos.m_nCol <= m_last.m_nCol;
    }
};

// Column letters: 1 = "A", 26 = "Z", 27 = "AA". Empty for a column below 1.
std::string ColumnLetters(int column);

// "C3" or "$C$3" (no sheet); nullopt for anything else.
std::optional<CCellPos> ParseCellAddress(const std::string& text);

// "A1:AZ48", "$E$6:$E$25", "'Plot Data'!$E$6:$E$25", "Sheet!C3" or "C3" (a one-cell range);
// a leading "=" is allowed. nullopt when malformed or when the first cell lies after the last.
std::optional<CCellRange> ParseRangeReference(const std::string& text);

// "=" 'sheet' "!R" r "C" c ":R" r "C" c, the form the chart macro builds.
std::optional<CCellRange> ParseR1C1Reference(const std::string& text);

// "'Plot Data'!$E$6:$E$30" (absolute A1 form, the sheet quoted when it is not a plain word).
std::string FormatRangeReference(const CCellRange& range);

// "C3" (relative A1 form, no sheet).
std::string FormatCellAddress(const CCellPos& pos);

}  // namespace zv
