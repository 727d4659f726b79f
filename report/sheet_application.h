// The spreadsheet application the report generator drives: the operations it calls on the
// workbook, its sheets and ranges, backed by the in-process CWorkbook. Every failure raises a
// CSheetException (or a CFileException) describing it in plain words.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "report/workbook.h"

namespace zv {

// Shows a filled workbook to the operator (or renders it elsewhere) and returns when done.
class CPrintPreviewer {
public:
    virtual ~CPrintPreviewer() = default;
    virtual void PrintPreview(const CWorkbook& workbook) = 0;
    // The same for a workbook that is closed right after: the previewer may empty it as it goes
    // (a report's sample tables are then never held twice).
    virtual void PrintPreviewLast(CWorkbook& workbook) { PrintPreview(workbook); }
    // The file the next preview offers when the report is printed to a file (empty: its own).
    virtual void SuggestFile(const std::string& path) { (void)path; }
};

// An argument of a macro run: a text or a 32-bit integer.
using CMacroArg = std::variant<std::string, int>;

class CSheetApplication;

// A range of one sheet, named or addressed as the generator asks for it.
class CSheetRange {
public:
    CSheetRange(CWorkbook& workbook, CWorksheet& sheet, CCellRange range)
        : m_workbook(workbook), m_sheet(sheet), m_range(std::move(range)) {}
    // Stores a text or a number in every cell of the range. A text in a text-formatted cell
    // stays text exactly as written; elsewhere a text that reads as a number becomes one; the
    // empty text empties the cell.
    void SetFormulaR1C1(const CCellValue& value);
    void Activate();
    const CCellRange& Range() const { return m_range; }

private:
    CWorkbook& m_workbook;
    CWorksheet& m_sheet;
    CCellRange m_range;
};

class CSheetWorksheet {
public:
    CSheetWorksheet(CWorkbook& workbook, CWorksheet& sheet)
        : m_workbook(workbook), m_sheet(sheet) {}
    // A defined name or an A1 address; both arguments name the same cell, as the generator
    // passes them.
    CSheetRange Range(const std::string& first, const std::string& last);
    void Activate();
    CWorksheet& Sheet() { return m_sheet; }

private:
    CWorkbook& m_workbook;
    CWorksheet& m_sheet;
};

class CSheetApplication {
public:
    // previewer: what PrintPreview shows the workbook with; not owned, may be null (the
    // preview is then a failure).
    explicit CSheetApplication(CPrintPreviewer* previewer) : m_previewer(previewer) {}

    // Version of this spreadsheet layer (the report engine).
    static std::string Version();
    static std::string EngineName();

    // Workbooks.Open: loads the workbook file; it becomes the active workbook.
    void Open(const std::string& path);
    // Worksheets.Item of the active workbook.
    CSheetWorksheet Worksheet(const std::string& name);
    // Runs one of the active workbook's macros ("RefreshChart" chart, first row, first column).
    void Run(const std::string& macro, const std::vector<CMacroArg>& args);
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    // ActiveWorkbook then PrintPreview: returns when the previewer is done.
    void PrintPreview();
    // The same when nothing but Quit follows: the workbook may be left empty.
    void PrintPreviewLast();
    // ActiveWorkbook then Save.
    void Save();
    // Closes the workbook without saving; safe to call at any time.
    void Quit() noexcept;

    CWorkbook* ActiveWorkbook() { return m_workbook.get(); }
    bool IsRunning() const { return m_workbook != nullptr; }

private:
    CWorkbook& RequireWorkbook();

    CPrintPreviewer* m_previewer;
    std::unique_ptr<CWorkbook> m_workbook;
    bool m_bVisible = false;
};

}  // namespace zv
