/*
 * Makes the report of the sheet's selected tank: it opens a progress display, prepares the
 * contents, suggests a PDF path to the previewer, then hands the contents to CExcelGraph, whose
 * failures go back to the sheet.
 */
#include "graph_generation.h"

#include "base/string_table.h"
#include "report/excel_graph.h"
#include "report/report_data.h"
#include "report/sheet_application.h"

namespace zv {
namespace {}  // namespace

bool GenerateGraph(CReportSheet& sheet, CPrintPreviewer& previewer) {
    const std::unique_ptr<CReportProgress> progress =
        sheet.BeginReportProgress(LoadString(kIdsGeneratingGraph));
    std::optional<CReportContents> contents = PrepareReport(sheet);
    if (!contents) {
        return false;
    }
    const int tank = sheet.GetRowTank(sheet.GetSelectedRow());
    previewer.SuggestFile(ReportPdfPath(sheet.GetJobData().m_strUserFile, tank));
    CExcelGraph graph(std::move(*contents), &previewer,
                      [&sheet](const std::string& text) { sheet.ReportError(text); });
    // The progress object may be null, in which case the lambda drops each position.
    return graph.Generate([&progress](int position) {
        if (progress != nullptr) {
            progress->SetBarPos(position);
        }
    });
}

}  // namespace zv
