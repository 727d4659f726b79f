/*
 * Holds a sheet's cells row by row, each row a vector of (column, cell) pairs sorted by column.
 * Lookups use binary search, and a new column past a row's end is appended without one.
 * Number-format texts are kept once each in a process-wide table guarded by a mutex, so a
 * CNumberFormat holds only an index, with 0 meaning the empty format. CMergeIndex lists merged
 * ranges under each row they cross, while MergeContaining scans every merge. Free helpers turn
 * column widths into points, split footer codes into left, center and right parts with page
 * numbers, and escape text for those codes.
 */
#include "worksheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace zv {
namespace {

// The texts of every number format in use, each once; the first is the empty one.
class CNumberFormatTable {
public:
    static CNumberFormatTable& Instance() {
        // The table is built once, on first use; C++ makes this initialization thread-safe.
        static CNumberFormatTable table;
        return table;
    }
    std::uint32_t Add(std::string_view text) {
        const std::lock_guard lock(m_mutex);
        // Repeated text returns the index it was first given.
        const auto found = m_indexes.find(std::string(text));
        if (found != m_indexes.end()) {
            return found->second;
        }
        // Each text is held through a pointer so its address stays fixed when the vector grows. A
        // reference returned by Text therefore stays valid after later calls to Add.
        m_texts.push_back(std::make_unique<const std::string>(text));
        const auto index = static_cast<std::uint32_t>(m_texts.size() - 1);
        m_indexes.emplace(*m_texts.back(), index);
        return index;
    }
    const std::string& Text(std::uint32_t index) {
        const std::lock_guard lock(m_mutex);
        // The index is not checked, so it must have come from Add. The reference outlives the
        // lock, which works because entries are never removed.
        return *m_texts[index];
    }

private:
    // Adding "" first makes index 0 the empty text. This is what lets CNumberFormat use 0 for
    // empty text without touching the table.
    CNumberFormatTable() { Add(""); }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<const std::string>> m_texts;
    std::unordered_map<std::string, std::uint32_t> m_indexes;
};

const std::string kNoFormula;

}  // namespace

CNumberFormat::CNumberFormat(std::string_view text)
    : m_nIndex(text.empty() ? 0 : CNumberFormatTable::Instance().Add(text)) {}

const std::string& CNumberFormat::Text() const {
    static const std::string empty;
    return m_nIndex == 0 ? empty : CNumberFormatTable::Instance().Text(m_nIndex);
}

const std::string& CFormulaText::Text() const {
    return m_text != nullptr ? *m_text : kNoFormula;
}

// Stores pointers into merges, so that vector must outlive the index and must not be resized.
CMergeIndex::CMergeIndex(const std::vector<CCellRange>& merges) {
    for (const CCellRange& merge : merges) {
        for (int row = merge.m_first.m_nRow; row <= merge.m_last.m_nRow; ++row) {
            m_rows[row].push_back(&merge);
        }
    }
}

const CCellRange* CMergeIndex::Containing(const CCellPos& pos) const {
    const auto row = m_rows.find(pos.m_nRow);
    if (row == m_rows.end()) {
        return nullptr;
    }
    // Only the merges that cross this row are checked, and the first match in their stored order
    // is returned.
    for (const CCellRange* merge : row->second) {
        if (merge->Contains(pos)) {
            return merge;
        }
    }
    return nullptr;
}

CCell& CWorksheet::At(const CCellPos& pos) {
    // Creates the cell if it is absent. Rows are added as needed, but a negative row throws.
    if (pos.m_nRow < 0) {
        throw std::out_of_range("negative row");
    }
    const auto index = static_cast<std::size_t>(pos.m_nRow);
    if (index >= m_rows.size()) {
        m_rows.resize(index + 1);
    }
    CRowCells& cells = m_rows[index];
    // Only a row's first use, when its capacity is 0, copies the size of a filled row above it.
    if (cells.capacity() == 0 && index > 0 && !m_rows[index - 1].empty()) {
        // The rows of a table are alike: a new row gets the room of the one above it at once.
        cells.reserve(m_rows[index - 1].size());
    }
    auto place = cells.end();
    // An empty row, or a column past the last one, is appended at the end. Otherwise the column is
    // searched for, and an existing cell is returned unchanged.
    if (!cells.empty() && cells.back().first >= pos.m_nCol) {
        place = std::lower_bound(cells.begin(), cells.end(), pos.m_nCol,
                                 [](const auto& entry, int col) { return entry.first < col; });
        if (place->first == pos.m_nCol) {
            return place->second;
        }
    }
    if (cells.size() == cells.capacity()) {
        // Rows are short: they grow by two cells at a time until they are not, so that little
        // room is left over in a hundred thousand of them (a sample row holds four or six).
        const auto offset = place - cells.begin();
        cells.reserve(cells.size() < 6 ? cells.size() + 2 : cells.size() * 3 / 2);
        place = cells.begin() + offset;
    }
    // Inserting at place keeps the row sorted by column, which Find's binary search relies on.
    return cells.emplace(place, pos.m_nCol, CCell{})->second;
}

void CWorksheet::ClearRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < m_rows.size()) {
        // Swapping with an empty row frees its storage, which clear would keep. The row slot
        // itself stays, and an out-of-range row is ignored.
        CRowCells().swap(m_rows[static_cast<std::size_t>(row)]);
    }
}

const CCell* CWorksheet::Find(const CCellPos& pos) const {
    if (pos.m_nRow < 0 || static_cast<std::size_t>(pos.m_nRow) >= m_rows.size()) {
        return nullptr;
    }
    const CRowCells& cells = m_rows[static_cast<std::size_t>(pos.m_nRow)];
    const auto found =
        std::lower_bound(cells.begin(), cells.end(), pos.m_nCol,
                         [](const auto& entry, int col) { return entry.first < col; });
    return found == cells.end() || found->first != pos.m_nCol ? nullptr : &found->second;
}

bool CWorksheet::IsEmpty(const CCellPos& pos) const {
    const CCell* cell = Find(pos);
    return cell == nullptr || IsEmpty(*cell);
}

// A formula always counts as filled. Otherwise only no value or an empty string counts as empty,
// so a number is never empty.
bool CWorksheet::IsEmpty(const CCell& cell) {
    if (!cell.m_strFormula.empty()) {
        return false;
    }
    if (const auto* text = std::get_if<std::string>(&cell.m_value)) {
        return text->empty();
    }
    return std::holds_alternative<std::monostate>(cell.m_value);
}

double CWorksheet::ColumnWidth(int column) const {
    const auto found = m_columnWidths.find(column);
    // A column with no stored width uses the sheet default; RowHeight below does the same for
    // rows.
    return found == m_columnWidths.end() ? m_dDefaultColumnWidth : found->second;
}

double CWorksheet::RowHeight(int row) const {
    const auto found = m_rowHeights.find(row);
    return found == m_rowHeights.end() ? m_dDefaultRowHeight : found->second;
}

const CCellRange* CWorksheet::MergeContaining(const CCellPos& pos) const {
    // Scans every merge in order and returns the first one that holds pos.
    for (const CCellRange& merge : m_merges) {
        if (merge.Contains(pos)) {
            return &merge;
        }
    }
    return nullptr;
}

CSheetChart* CWorksheet::FindChart(const std::string& name) {
    for (CSheetChart& chart : m_charts) {
        if (chart.m_strName == name) {
            return &chart;
        }
    }
    return nullptr;
}

double ColumnWidthToPoints(double width) {
    // The stored width counts characters plus padding; the spreadsheet rounds to whole pixels.
    const double pixels = std::trunc((256.0 * width + std::trunc(128.0 / 7.0)) / 256.0 * 7.0);
    return pixels * 0.75;
}

CFooterText ExpandFooter(const std::string& code, int page, int pages) {
    CFooterText footer;
    // Text before any section code goes to the center.
    std::string* part = &footer.m_strCenter;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // A lone '&' at the very end is kept as written.
        if (code[i] != '&' || i + 1 == code.size()) {
            *part += code[i];
            continue;
        }
        const char next = code[++i];
        switch (next) {
            case 'L':
                part = &footer.m_strLeft;
                break;
            case 'C':
                part = &footer.m_strCenter;
                break;
            case 'R':
                part = &footer.m_strRight;
                break;
            case 'P':
                *part += std::to_string(page);
                break;
            case 'N':
                *part += std::to_string(pages);
                break;
            case '&':
                *part += '&';
                break;
            case '"':
                // A font name: "&\"Arial,Bold\"".
                i = std::min(code.find('"', i + 1), code.size() - 1);
                break;
            default:
                // Digits set the font size, clamped to the range 1 to 999, so "&12" gives 12 and
                // "&0" gives 1. Any other letter code is dropped without output.
                if (std::isdigit(static_cast<unsigned char>(next)) != 0) {
                    int size = next - '0';
                    while (i + 1 < code.size() &&
                           std::isdigit(static_cast<unsigned char>(code[i + 1])) != 0) {
                        size = std::min(size * 10 + (code[++i] - '0'), 999);
                    }
                    footer.m_dFontSize = std::max(size, 1);
                }
                break;
        }
    }
    return footer;
}

// Doubles each '&' so that ExpandFooter gives the text back: "R&D" becomes "R&&D", which shows as
// "R&D" in the center.
std::string FooterLiteral(const std::string& text) {
    std::string literal;
    for (const char c : text) {
        literal += c;
        if (c == '&') {
            literal += '&';
        }
    }
    return literal;
}

}  // namespace zv
