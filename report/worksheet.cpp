#include "worksheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zv {

const CCell* CWorksheet::Find(const CCellPos& pos) const {
    const auto found = m_cells.find(pos);
    return found == m_cells.end() ? nullptr : &found->second;
}

bool CWorksheet::IsEmpty(const CCellPos& pos) const {
    const CCell* cell = Find(pos);
    if (cell == nullptr) {
        return true;
    }
    if (!cell->m_strFormula.empty()) {
        return false;
    }
    if (const auto* text = std::get_if<std::string>(&cell->m_value)) {
        return text->empty();
    }
    return std::holds_alternative<std::monostate>(cell->m_value);
}

double CWorksheet::ColumnWidth(int column) const {
    const auto found = m_columnWidths.find(column);
    return found == m_columnWidths.end() ? m_dDefaultColumnWidth : found->second;
}

double CWorksheet::RowHeight(int row) const {
    const auto found = m_rowHeights.find(row);
    return found == m_rowHeights.end() ? m_dDefaultRowHeight : found->second;
}

const CCellRange* CWorksheet::MergeContaining(const CCellPos& pos) const {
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
    std::string* part = &footer.m_strCenter;
    for (std::size_t i = 0; i < code.size(); ++i) {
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
