#include "report/report_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <string_view>

#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "job/mirror_file.h"
#include "report/pagination.h"
#include "report/record_sheet.h"
#include "report/report_preview.h"
#include "report/report_page_renderer.h"
#include "report/sheet_exception.h"

namespace zv {

std::vector<const CWorksheet*> PrintedSheets(const CWorkbook& workbook, CReportPages pages) {
    std::vector<const CWorksheet*> sheets;
    const CWorksheet& plot = workbook.ActiveSheet();
    if (pages != CReportPages::Record) {
        sheets.push_back(&plot);
    }
    const CWorksheet* record = workbook.FindSheet(kRecordSheetName);
    if (pages != CReportPages::Plot && record != nullptr && record != &plot) {
        sheets.push_back(record);
    }
    if (sheets.empty()) {
        throw CSheetException("The report has no record page.");
    }
    return sheets;
}

void WriteSheetPdf(const CWorkbook& workbook, const std::string& path, CReportPages pages,
                   EPdfSync sync) {
    const std::vector<const CWorksheet*> sheets = PrintedSheets(workbook, pages);
    // Opened first, to report the system's reason before any drawing; the pages are made in
    // memory and replace the file only once it is wholly on disk, like a job file.
    CMirrorFile file;
    if (sync == EPdfSync::Later) {
        file.SyncLater();
    }
    file.Open(path, CMirrorFile::Mode::write);
    QByteArray content;
    {
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(SheetPageLayout(*sheets.front()));
        writer.setCreator("Zevodu");
        writer.setTitle(sheets.front()->Name() == kRecordSheetName
                            ? QString::fromStdString(LoadString(kIdsRecordTitle))
                            : QString("PLOT OF VERIZO TEST DATA"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw CFileException(CFileException::genericException, 0, path);
        }
        RenderReport(painter, writer, workbook, sheets);
        if (!painter.end()) {
            throw CFileException(CFileException::hardIO, 0, path);
        }
    }
    file.Write(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    file.Close();
}

void SetUpReportPrinter(QPrinter& printer, const CWorksheet& sheet, const std::string& suggested) {
    printer.setFullPage(true);
    printer.setPageLayout(SheetPageLayout(sheet));
    printer.setDocName("PLOT OF VERIZO TEST DATA");
    if (!suggested.empty()) {
        // Each tank gets its own file beside the job, so a second tank's PDF does not replace
        // the first. Naming the file turns the printer into a PDF writer: turn it back into
        // the system's printer where there is one.
        printer.setOutputFileName(QFileInfo(QString::fromStdString(suggested)).absoluteFilePath());
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
}

void CQtPrintPreviewer::PrintPreview(const CWorkbook& workbook) {
    CReportPreviewDlg dialog(workbook, PrintedSheets(workbook, CReportPages::All), m_strSuggested,
                             m_parent);
    dialog.SetFileGuard(m_guard);
    dialog.exec();
}

}  // namespace zv
