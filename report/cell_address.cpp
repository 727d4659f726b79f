/*
 * Parses and formats spreadsheet cell references: single A1 cells, A1 ranges with an optional
 * sheet prefix, and R1C1 ranges. Each parser moves one index i through the text. ReadSheet takes
 * an optional sheet prefix, then ReadCell or the R1C1 lambda takes each cell. A parse succeeds
 * only when i ends at the end of the text and the range runs top-left to bottom-right. The
 * formatters work the other way, turning column numbers back into letters and quoting sheet names
 * that need it.
 */
#include "cell_address.h"

#include <cctype>
#include <limits>

namespace zv {
namespace {

// The largest sheet the workbook format can hold.
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

// Reads decimal digits at i into value and moves i past them. Returns false when there is no
// digit, or when the number goes above the int maximum. Adding up in long long and checking after
// each digit stops overflow on long digit runs.
bool ReadNumber(const std::string& text, std::size_t& i, int& value) {
    const std::size_t start = i;
    long long number = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number = number * 10 + (text[i] - '0');
        if (number > std::numeric_limits<int>::max()) {
            return false;
        }
        ++i;
    }
    value = static_cast<int>(number);
    return i > start;
}

// Reads "$C$3" / "C3" at i.
bool ReadCell(const std::string& text, std::size_t& i, CCellPos& pos) {
    if (i < text.size() && text[i] == '$') {
        ++i;
    }
    long long column = 0;
    const std::size_t start = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
        // Letters count in base 26 with no zero digit: "AB" gives 1*26 + 2 = 28. Checking after
        // each letter stops long letter runs early, so "XFE" (16385) fails.
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        if (column > kMaxCol) {
            return false;
        }
        ++i;
    }
    // No letters means no column, so "$3" or "3" fails.
    if (i == start) {
        return false;
    }
    if (i < text.size() && text[i] == '$') {
        ++i;
    }
    int row = 0;
    // Row 0 and rows past the sheet are rejected, so "A0" fails.
    if (!ReadNumber(text, i, row) || row < 1 || row > kMaxRow) {
        return false;
    }
    pos = {row, static_cast<int>(column)};
    return true;
}

// Reads an optional "Sheet!" or "'Sheet name'!" prefix.
bool ReadSheet(const std::string& text, std::size_t& i, std::string& sheet) {
    if (i < text.size() && text[i] == '\'') {
        std::string name;
        ++i;
        while (true) {
            if (i >= text.size()) {
                return false;
            }
            if (text[i] == '\'') {
                // A doubled quote inside a quoted name stands for one quote, so "'It''s'!" gives
                // the sheet It's.
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    name += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            name += text[i++];
        }
        if (i >= text.size() || text[i] != '!') {
            return false;
        }
        ++i;
        sheet = name;
        return true;
    }
    // An unquoted name is everything up to the first '!'. Without a '!' there is no prefix and
    // sheet stays as it was. An empty name, as in "!A1", fails.
    const std::size_t bang = text.find('!', i);
    if (bang != std::string::npos) {
        sheet = text.substr(i, bang - i);
        i = bang + 1;
        return !sheet.empty();
    }
    return true;
}

// A plain word is letters, digits and underscores only. Any other name is quoted when formatted.
bool IsPlainWord(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ColumnLetters(int column) {
    std::string letters;
    // Works from the last letter back: 28 gives (27 % 26) = 1 → 'B', then 27 / 26 = 1 gives 'A',
    // so "AB". A column of zero or less gives an empty string.
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

std::optional<CCellPos> ParseCellAddress(const std::string& text) {
    std::size_t i = 0;
    CCellPos pos;
    // No sheet prefix is read here, so "Sheet!C3" fails, and so does any trailing text.
    if (!ReadCell(text, i, pos) || i != text.size()) {
        return std::nullopt;
    }
    return pos;
}

std::optional<CCellRange> ParseRangeReference(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '=') {
        ++i;
    }
    CCellRange range;
    if (!ReadSheet(text, i, range.m_strSheet) || !ReadCell(text, i, range.m_first)) {
        return std::nullopt;
    }
    // A lone cell becomes a one-cell range.
    range.m_last = range.m_first;
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!ReadCell(text, i, range.m_last)) {
            return std::nullopt;
        }
    }
    // Reversed corners are rejected, not swapped: "B2:A1" gives nullopt.
    if (i != text.size() || range.m_last.m_nRow < range.m_first.m_nRow ||
        range.m_last.m_nCol < range.m_first.m_nCol) {
        return std::nullopt;
    }
    return range;
}

std::optional<CCellRange> ParseR1C1Reference(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '=') {
        ++i;
    }
    CCellRange range;
    if (!ReadSheet(text, i, range.m_strSheet)) {
        return std::nullopt;
    }
    // "R" and "C" are accepted in either case. Only absolute numbers pass, so a bracketed form
    // like "R[1]C" fails because ReadNumber finds no digit.
    auto readCell = [&](CCellPos& pos) {
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != 'R') {
            return false;
        }
        ++i;
        if (!ReadNumber(text, i, pos.m_nRow) || pos.m_nRow < 1 || pos.m_nRow > kMaxRow) {
            return false;
        }
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != 'C') {
            return false;
        }
        ++i;
        return ReadNumber(text, i, pos.m_nCol) && pos.m_nCol >= 1 && pos.m_nCol <= kMaxCol;
    };
    if (!readCell(range.m_first)) {
        return std::nullopt;
    }
    range.m_last = range.m_first;
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!readCell(range.m_last)) {
            return std::nullopt;
        }
    }
    if (i != text.size() || range.m_last.m_nRow < range.m_first.m_nRow ||
        range.m_last.m_nCol < range.m_first.m_nCol) {
        return std::nullopt;
    }
    return range;
}

std::string FormatCellAddress(const CCellPos& pos) {
    return ColumnLetters(pos.m_nCol) + std::to_string(pos.m_nRow);
}

std::string FormatRangeReference(const CCellRange& range) {
    std::string text;
    // An empty sheet writes no prefix at all.
    if (!range.m_strSheet.empty()) {
        if (IsPlainWord(range.m_strSheet)) {
            text = range.m_strSheet;
        } else {
            text = "'";
            for (const char c : range.m_strSheet) {
                text += c;
                if (c == '\'') {
                    text += '\'';
                }
            }
            text += "'";
        }
        text += "!";
    }
    auto absolute = [](const CCellPos& pos) {
        return "$" + ColumnLetters(pos.m_nCol) + "$" + std::to_string(pos.m_nRow);
    };
    text += absolute(range.m_first);
    // A one-cell range is written as one cell, "$C$3", not "$C$3:$C$3".
    if (!(range.m_first == range.m_last)) {
        text += ":" + absolute(range.m_last);
    }
    return text;
}

}  // namespace zv
