/*
 * Keeps a workbook's sheets and defined names in plain vectors searched linearly, names in
 * definition order. Resolve joins both lookups, trying a reference as a name first and only then
 * as an address.
 */
#include "workbook.h"

namespace zv {

CWorksheet* CWorkbook::FindSheet(const std::string& name) {
    for (auto& sheet : m_sheets) {
        if (sheet->Name() == name) {
            return sheet.get();
        }
    }
    return nullptr;
}

const CWorksheet* CWorkbook::FindSheet(const std::string& name) const {
    return const_cast<CWorkbook*>(this)->FindSheet(name);
}

CWorksheet& CWorkbook::AddSheet(const std::string& name) {
    m_sheets.push_back(std::make_unique<CWorksheet>(name));
    return *m_sheets.back();
}

void CWorkbook::Activate(const CWorksheet& sheet) {
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        // A sheet this workbook does not hold leaves the active sheet unchanged.
        if (m_sheets[i].get() == &sheet) {
            m_nActiveSheet = i;
            return;
        }
    }
}

void CWorkbook::DefineName(const std::string& name, const CCellRange& target) {
    for (auto& entry : m_names) {
        if (entry.first == name) {
            // Redefining a name replaces its target in place, keeping its position in the list.
            entry.second = target;
            return;
        }
    }
    m_names.emplace_back(name, target);
}

std::optional<CCellRange> CWorkbook::FindName(const std::string& name) const {
    for (const auto& [entryName, target] : m_names) {
        if (entryName == name) {
            return target;
        }
    }
    return std::nullopt;
}

std::optional<CCellRange> CWorkbook::Resolve(const CWorksheet& sheet,
                                             const std::string& reference) const {
    if (auto named = FindName(reference)) {
        return named;
    }
    auto range = ParseRangeReference(reference);
    // An address naming no sheet is taken on the given sheet; a defined name wins over an address
    // of the same text.
    if (range && range->m_strSheet.empty()) {
        range->m_strSheet = sheet.Name();
    }
    return range;
}

}  // namespace zv
