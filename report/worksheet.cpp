#include "worksheet.h"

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

}  // namespace zv
