// The report's pages leaving the program: written as a PDF file, or shown in the operator's
// print preview, from which they are printed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "report/report_data.h"
#include "report/sheet_application.h"

class QPrinter;
class QWidget;

namespace zv {

// The sheets printed for pages: the active sheet is the plot, the sheet "Record" the record
// (when the workbook has one). Throws CSheetException when none is left.
std::vector<const CWorksheet*> PrintedSheets(const CWorkbook& workbook, CReportPages pages);

// Whether a PDF is forced to disk before it replaces its file, or left to a writer of many
// files that forces them all at once (CMirrorFile::SyncLater).
enum class EPdfSync { Now, Later };

// Writes the chosen pages as a PDF; throws CFileException when it cannot.
void WriteSheetPdf(const CWorkbook& workbook, const std::string& path,
                   CReportPages pages = CReportPages::All, EPdfSync sync = EPdfSync::Now);

// The operator's print preview (CReportPreviewDlg), each page on its own paper, from which the
// report is printed or printed to a PDF file. Blocks until the operator closes it.
class CQtPrintPreviewer : public CPrintPreviewer {
public:
    explicit CQtPrintPreviewer(QWidget* parent) : m_parent(parent) {}
    void PrintPreview(const CWorkbook& workbook) override;
    void SuggestFile(const std::string& path) override { m_strSuggested = path; }
    // Why a file chosen to print to must not be written (empty: it may); none: any may.
    void SetFileGuard(std::function<std::string(const std::string&)> guard) {
        m_guard = std::move(guard);
    }

private:
    QWidget* m_parent;
    std::string m_strSuggested;
    std::function<std::string(const std::string&)> m_guard;
};

// Sets printer up for the page of sheet; suggested (when not empty) is the file the print
// dialog offers for printing to a file, while a real printer stays the default.
void SetUpReportPrinter(QPrinter& printer, const CWorksheet& sheet, const std::string& suggested);

// Stands in for the preview where there is no operator: writes the pages to a PDF file.
class CPdfPreviewer : public CPrintPreviewer {
public:
    explicit CPdfPreviewer(std::string path, CReportPages pages = CReportPages::All,
                           EPdfSync sync = EPdfSync::Now)
        : m_strPath(std::move(path)), m_pages(pages), m_sync(sync) {}
    void PrintPreview(const CWorkbook& workbook) override {
        WriteSheetPdf(workbook, m_strPath, m_pages, m_sync);
    }

private:
    std::string m_strPath;
    CReportPages m_pages;
    EPdfSync m_sync;
};

}  // namespace zv
