// The in-process workbook the report is built in: its sheets, the workbook-wide defined names,
// the active sheet, formula evaluation for display, and the template's chart macro.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/worksheet.h"

namespace zv {

class CWorkbook {
public:
    // Reads a workbook file of our own format; throws CFileException when it cannot be read and
    // CSheetException when its content is not a workbook.
    static std::unique_ptr<CWorkbook> Load(const std::string& path);
    static std::unique_ptr<CWorkbook> FromText(const std::string& text);
    // Writes the workbook back to its file; throws CFileException.
    void Save() const;
    void SaveAs(const std::string& path) const;
    std::string ToText() const;
    const std::string& Path() const { return m_strPath; }

    CWorksheet* FindSheet(const std::string& name);
    const CWorksheet* FindSheet(const std::string& name) const;
    CWorksheet& AddSheet(const std::string& name);
    const std::vector<std::unique_ptr<CWorksheet>>& Sheets() const { return m_sheets; }

    CWorksheet& ActiveSheet() { return *m_sheets.at(m_nActiveSheet); }
    const CWorksheet& ActiveSheet() const { return *m_sheets.at(m_nActiveSheet); }
    void Activate(const CWorksheet& sheet);

    // Workbook-wide names, each naming one absolute cell or range on a named sheet.
    void DefineName(const std::string& name, const CCellRange& target);
    std::optional<CCellRange> FindName(const std::string& name) const;
    const std::vector<std::pair<std::string, CCellRange>>& Names() const { return m_names; }

    // Resolves a name or an A1 address used on sheet to the cells it names.
    std::optional<CCellRange> Resolve(const CWorksheet& sheet, const std::string& reference) const;

    // The value a cell shows: formulas evaluated.
    CCellValue Value(const CWorksheet& sheet, const CCellPos& pos) const;
    // The text a cell shows: values formatted with the cell's number format.
    std::string DisplayText(const CWorksheet& sheet, const CCellPos& pos) const;
    // The same of a cell of sheet already found.
    CCellValue Value(const CWorksheet& sheet, const CCell& cell) const;
    std::string DisplayText(const CWorksheet& sheet, const CCell& cell) const;

    // The template's macros, done natively. FindLastRow looks at most 1000 cells of column col of
    // the active sheet from row first down; the row of the last non-empty cell before the first
    // empty one, nullopt when the first is empty.
    std::optional<int> FindLastRow(int first, int col) const;
    // Points series 1 of the chart on sheet "Plot" at the filled rows of the active sheet's
    // column col (categories) and col + 1 (values), then leaves "Plot" active.
    void RefreshChart(const std::string& chartName, int firstRow, int firstCol);

private:
    // Appends the workbook's text to text, handing each gathered chunk to flush when given.
    void WriteText(std::string& text, const std::function<void(std::string&)>& flush) const;
    CCellValue Evaluate(const CWorksheet& sheet, const std::string& formula, int depth) const;
    CCellValue ValueAt(const CWorksheet& sheet, const CCellPos& pos, int depth) const;

    std::string m_strPath;
    std::vector<std::unique_ptr<CWorksheet>> m_sheets;
    std::size_t m_nActiveSheet = 0;
    std::vector<std::pair<std::string, CCellRange>> m_names;
};

// A number as a cell with that number format shows it ("0", "0.0", "0.00", ... with that many
// decimals; anything else: general).
std::string FormatCellNumber(double value, const std::string& numberFormat);

}  // namespace zv
