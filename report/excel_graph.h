// The report generator: fills the embedded template with one tank's texts and ratio series in
// the spreadsheet layer, points the charts at the filled rows and shows the report page.
#pragma once

#include <functional>
#include <string>

#include "report/report_data.h"

namespace zv {

class CPrintPreviewer;
class CSheetWorksheet;

class CExcelGraph {
public:
    // The template's resource number.
    static constexpr int kTemplateId = 111;

    // contents: what the report shows; previewer shows the filled workbook (not owned);
    // reportError shows a failure once.
    CExcelGraph(CReportContents contents, CPrintPreviewer* previewer,
                std::function<void(const std::string&)> reportError);

    const CReportContents& Contents() const { return m_contents; }

    // The report engine's version; false when the engine cannot make a report here (its
    // template is missing).
    static bool GetExcelVersion(std::string& version);

    // Writes the embedded template with the given number to a new unique file "ull..." in the
    // temporary folder and returns its path; empty when the template or the file is missing.
    static std::string WriteTemplateFile(int id);

    // Makes the report, setting the progress from 0 to 100 when setBarPos is given. True when
    // the report was shown. Whatever fails, the temporary file is removed, the workbook closed
    // and the failure reported once.
    bool Generate(const std::function<void(int)>& setBarPos = {});

    // Writes series from (row, col): x in col, y in col + 1, then empties the row after it. A
    // ratio that cannot be computed leaves its cell empty.
    static void WriteSeries(CSheetWorksheet& sheet, int row, int col, const CDataPointList& series);

private:
    CReportContents m_contents;
    CPrintPreviewer* m_previewer;
    std::function<void(const std::string&)> m_reportError;
};

}  // namespace zv
