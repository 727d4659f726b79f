/*
 * Implements the spreadsheet calls the report generator makes, on top of one in-process CWorkbook.
 * CSheetApplication owns the workbook that Open loads and hands out CSheetWorksheet and
 * CSheetRange views that hold references into it, so a view must not be used after a later Open or
 * Quit replaces or destroys that workbook. Every call that needs a workbook goes through
 * RequireWorkbook, and each failure is a CSheetException with a readable message.
 */
#include "sheet_application.h"

#include "base/c_locale.h"
#include "report/sheet_exception.h"

namespace zv {

void CSheetRange::SetFormulaR1C1(const CCellValue& value) {
    // Every cell of the range, row by row from top-left to bottom-right, gets the same value.
    for (int row = m_range.m_first.m_nRow; row <= m_range.m_last.m_nRow; ++row) {
        for (int col = m_range.m_first.m_nCol; col <= m_range.m_last.m_nCol; ++col) {
            CCell& cell = m_sheet.At({row, col});
            // Cleared first so a cell that held a formula shows the new value rather than the old
            // formula.
            cell.m_strFormula.clear();
            const auto* text = std::get_if<std::string>(&value);
            if (text == nullptr) {
                cell.m_value = value;
            } else if (text->empty()) {
                cell.m_value = std::monostate{};
            } else if (cell.m_format.m_strNumberFormat == "@") {
                cell.m_value = *text;
            } else if (text->front() == '=') {
                cell.m_strFormula = text->substr(1);
            } else {
                char* end = nullptr;
                const double number = StrToDC(text->c_str(), &end);
                // A number only when StrToDC consumed at least one character and stopped at the
                // end: "12.5" becomes 12.5, "12 kg" stays text.
                const bool whole = end != text->c_str() && *end == '\0';
                cell.m_value = whole ? CCellValue(number) : CCellValue(*text);
            }
        }
    }
}

void CSheetRange::Activate() {
    m_workbook.Activate(m_sheet);
    m_sheet.m_activeCell = m_range.m_first;
}

CSheetRange CSheetWorksheet::Range(const std::string& first, const std::string& last) {
    const auto from = m_workbook.Resolve(m_sheet, first);
    const auto to = m_workbook.Resolve(m_sheet, last);
    // Both ends must resolve, by defined name or address, to cells of this sheet; when the first
    // fails its text is named in the message, otherwise the last's.
    if (!from || !to || from->m_strSheet != m_sheet.Name() || to->m_strSheet != m_sheet.Name()) {
        throw CSheetException("The sheet \"" + m_sheet.Name() + "\" has no cell named \"" +
                              (from ? last : first) + "\".");
    }
    // The range runs from the first reference's top-left to the second's bottom-right: "B2" and
    // "D5" give B2:D5, while "D5" then "B2" is refused below.
    CCellRange range = *from;
    range.m_last = to->m_last;
    if (range.m_last.m_nRow < range.m_first.m_nRow || range.m_last.m_nCol < range.m_first.m_nCol) {
        throw CSheetException("\"" + first + "\" and \"" + last + "\" do not form a range.");
    }
    return CSheetRange(m_workbook, m_sheet, range);
}

void CSheetWorksheet::Activate() {
    m_workbook.Activate(m_sheet);
}

std::string CSheetApplication::Version() {
    return ZEVODU_REPORT_ENGINE_VERSION;
}

std::string CSheetApplication::EngineName() {
    return "Zevodu report engine";
}

void CSheetApplication::Open(const std::string& path) {
    // If Load throws, the assignment never happens and the previously open workbook stays.
    m_workbook = CWorkbook::Load(path);
}

CWorkbook& CSheetApplication::RequireWorkbook() {
    if (m_workbook == nullptr) {
        throw CSheetException("No workbook is open.");
    }
    return *m_workbook;
}

CSheetWorksheet CSheetApplication::Worksheet(const std::string& name) {
    CWorkbook& workbook = RequireWorkbook();
    CWorksheet* sheet = workbook.FindSheet(name);
    if (sheet == nullptr) {
        throw CSheetException("The workbook has no sheet named \"" + name + "\".");
    }
    return CSheetWorksheet(workbook, *sheet);
}

void CSheetApplication::Run(const std::string& macro, const std::vector<CMacroArg>& args) {
    CWorkbook& workbook = RequireWorkbook();
    if (macro != "RefreshChart") {
        throw CSheetException("The workbook has no macro named \"" + macro + "\".");
    }
    // Exactly three arguments, typed text, int, int in that order; any other count or type leaves
    // a pointer null and is refused.
    const std::string* chart = args.size() == 3 ? std::get_if<std::string>(&args[0]) : nullptr;
    const int* row = args.size() == 3 ? std::get_if<int>(&args[1]) : nullptr;
    const int* col = args.size() == 3 ? std::get_if<int>(&args[2]) : nullptr;
    if (chart == nullptr || row == nullptr || col == nullptr || *row < 1 || *col < 1) {
        throw CSheetException("RefreshChart needs a chart name, a first row and a first column.");
    }
    workbook.RefreshChart(*chart, *row, *col);
}

void CSheetApplication::PrintPreview() {
    CWorkbook& workbook = RequireWorkbook();
    if (m_previewer == nullptr) {
        throw CSheetException("No print preview is available.");
    }
    m_previewer->PrintPreview(workbook);
}

void CSheetApplication::PrintPreviewLast() {
    CWorkbook& workbook = RequireWorkbook();
    if (m_previewer == nullptr) {
        throw CSheetException("No print preview is available.");
    }
    m_previewer->PrintPreviewLast(workbook);
}

void CSheetApplication::Save() {
    RequireWorkbook().Save();
}

void CSheetApplication::Quit() noexcept {
    // Destroying the workbook discards unsaved changes and leaves every worksheet and range view
    // made from it dangling.
    m_workbook.reset();
    m_bVisible = false;
}

}  // namespace zv
