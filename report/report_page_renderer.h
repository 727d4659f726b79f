// Draws a sheet's print area on one printed page as the spreadsheet lays it out: cell texts
// with their fonts and alignment in merged ranges, and the embedded area charts.
#pragma once

#include <QPageLayout>
#include <string>

#include "report/sheet_application.h"

class QPainter;
class QPrinter;
class QWidget;

namespace zv {

// Paper, orientation and margins of the sheet's page (Letter; the sheet places its print area
// inside the page itself, so the layout's own margins are 0).
QPageLayout SheetPageLayout(const CWorksheet& sheet);

// Draws the page of sheet on painter, whose device is a whole page of SheetPageLayout (full-page
// coordinates, origin at the paper's corner).
void RenderSheetPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet);

// Writes the active sheet's page as a one-page PDF; throws CFileException when it cannot.
void WriteSheetPdf(const CWorkbook& workbook, const std::string& path);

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

// Stands in for the preview where there is no operator: writes the page to a PDF file.
class CPdfPreviewer : public CPrintPreviewer {
public:
    explicit CPdfPreviewer(std::string path) : m_strPath(std::move(path)) {}
    void PrintPreview(const CWorkbook& workbook) override { WriteSheetPdf(workbook, m_strPath); }

private:
    std::string m_strPath;
};

}  // namespace zv
