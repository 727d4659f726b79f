// Draws a sheet's print area on one printed page as the spreadsheet lays it out: cell texts
// with their fonts and alignment in merged ranges, and the embedded area charts.
#pragma once

#include <QPageLayout>
#include <map>
#include <string>
#include <vector>

#include "report/report_data.h"
#include "report/sheet_application.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace zv {

// Paper, orientation and margins of the sheet's page (Letter; the sheet places its print area
// inside the page itself, so the layout's own margins are 0).
QPageLayout SheetPageLayout(const CWorksheet& sheet);

// The height each row holding wrapped text needs to show all its lines (at least the row's
// own height), measured with the fonts of device; rows without wrapped text are left out.
std::map<int, double> FittedRowHeights(const CWorkbook& workbook, const CWorksheet& sheet,
                                       const QPaintDevice* device);

// How many pages sheet prints on: one when its page setup shrinks it onto one page, else as
// many as its rows need at the width it is fitted to.
int SheetPageCount(const CWorkbook& workbook, const CWorksheet& sheet, const QPaintDevice* device);

// Draws page (from 0) of sheet on painter, whose device is a whole page of SheetPageLayout
// (full-page coordinates, origin at the paper's corner).
void RenderSheetPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                     int page = 0);

// The sheets printed for pages: the active sheet is the plot, the sheet "Record" the record
// (when the workbook has one). Throws CSheetException when none is left.
std::vector<const CWorksheet*> PrintedSheets(const CWorkbook& workbook, CReportPages pages);

// Draws every page of sheets, each sheet on its own paper, starting a new page on device
// between them.
void RenderReport(QPainter& painter, QPagedPaintDevice& device, const CWorkbook& workbook,
                  const std::vector<const CWorksheet*>& sheets);

// Writes the chosen pages as a PDF; throws CFileException when it cannot.
void WriteSheetPdf(const CWorkbook& workbook, const std::string& path,
                   CReportPages pages = CReportPages::All);

// The operator's print preview (Qt's print preview dialog), from which the page is printed or
// printed to a PDF file. Blocks until the operator closes it.
class CQtPrintPreviewer : public CPrintPreviewer {
public:
    explicit CQtPrintPreviewer(QWidget* parent) : m_parent(parent) {}
    void PrintPreview(const CWorkbook& workbook) override;
    void SuggestFile(const std::string& path) override { m_strSuggested = path; }

private:
    QWidget* m_parent;
    std::string m_strSuggested;
};

// Sets printer up for the page of sheet; suggested (when not empty) is the file the print
// dialog offers for printing to a file, while a real printer stays the default.
void SetUpReportPrinter(QPrinter& printer, const CWorksheet& sheet, const std::string& suggested);

// Stands in for the preview where there is no operator: writes the pages to a PDF file.
class CPdfPreviewer : public CPrintPreviewer {
public:
    explicit CPdfPreviewer(std::string path, CReportPages pages = CReportPages::All)
        : m_strPath(std::move(path)), m_pages(pages) {}
    void PrintPreview(const CWorkbook& workbook) override {
        WriteSheetPdf(workbook, m_strPath, m_pages);
    }

private:
    std::string m_strPath;
    CReportPages m_pages;
};

}  // namespace zv
