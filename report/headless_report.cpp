/*
 * Produces one tank's report from a saved job without a window. RunHeadlessReport checks these in
 * order: the output extension, the tank number, the job load, that the output is not a file the
 * program reads, that the tank has both sample lists, its size, and thresholds that can judge it.
 * Each refusal writes one line to err and returns 2. The contents then go through CExcelGraph with
 * a previewer chosen by extension: CPdfPreviewer for .pdf, or CXlsxPreviewer, which saves the
 * workbook instead of showing it.
 */
#include "headless_report.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/path_helpers.h"
#include "job/companion_name.h"
#include "job/judgement.h"
#include "job/user_file.h"
#include "report/excel_graph.h"
#include "report/report_output.h"
#include "report/xlsx_writer.h"

namespace zv {
namespace {

// Saves the filled workbook as .xlsx where the window would show its print preview.
class CXlsxPreviewer : public CPrintPreviewer {
public:
    explicit CXlsxPreviewer(std::string path) : m_strPath(std::move(path)) {}
    void PrintPreview(const CWorkbook& workbook) override { WriteXlsx(workbook, m_strPath); }
    // The last preview gets a non-const workbook and goes through WriteXlsxEmptying, while
    // PrintPreview writes a const one with WriteXlsx.
    void PrintPreviewLast(CWorkbook& workbook) override { WriteXlsxEmptying(workbook, m_strPath); }

private:
    std::string m_strPath;
};

// Lowering the extension lets ".PDF" or ".Xlsx" pass the check, and the cast to unsigned char
// keeps tolower defined for bytes above 127.
std::string LowerExtension(const std::string& path) {
    std::string extension = ExtensionOf(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

int RunHeadlessReport(const CReportRequest& request, const CProfileReader& profile,
                      std::ostream& out, std::ostream& err) {
    // Every refusal returns 2 through this lambda, with the text prefixed and written as one line.
    auto fail = [&err](const std::string& text) {
        err << "Zevodu: " << text << "\n";
        return 2;
    };
    const std::string extension = LowerExtension(request.m_strOutput);
    if (extension != ".pdf" && extension != ".xlsx") {
        return fail("the report is written as .pdf or .xlsx; \"" + request.m_strOutput +
                    "\" names neither");
    }
    const std::string& tankText = request.m_strTank;
    const std::optional<int> tank = TankIndexFromNumber(tankText);
    if (!tank) {
        return fail("--tank takes a tank number from 1 to 4, not \"" + tankText + "\"");
    }

    CJobData job;
    CTankArray tanks;
    if (std::string problem = LoadJobForCommand(request.m_strJob, job, tanks, err);
        !problem.empty()) {
        return fail(problem);
    }
    // The companion files as the load read them, stored names included.
    std::vector<CProtectedFile> inputs = JobFiles(request.m_strJob, tanks);
    // The tester's inputs are appended so that the output check also covers files besides the
    // job's own.
    inputs.insert(inputs.end(), request.m_testerInputs.begin(), request.m_testerInputs.end());
    if (const std::string refusal = OutputRefusal(request.m_strOutput, inputs); !refusal.empty()) {
        return fail(refusal);
    }
    const CTankInfo& record = tanks[*tank];
    if (record.m_listReference.empty() || record.m_listTest.empty()) {
        return fail("tank " + tankText + " of \"" + request.m_strJob +
                    "\" has no data to report: it needs both reference and test samples");
    }

    if (const std::string refusal = ReportSizeProblem(record); !refusal.empty()) {
        return fail("tank " + tankText + " of \"" + request.m_strJob + "\": " + refusal);
    }

    // A record is printed only with thresholds that can judge it: those it keeps, else the
    // settings in force, which must pass their check as for a capture.
    const CEngineSettings inForce = CEngineSettings::Read(profile);
    if (const CJudge judge = JudgeFor(record, inForce); !judge.Usable()) {
        return fail("tank " + tankText + " of \"" + request.m_strJob +
                    "\" cannot be judged: " + judge.Problems().front());
    }
    CReportContents contents = BuildReportContents(job, record, inForce);
    contents.m_strReportNumber = ReportNumber(job.m_strUserFile, *tank, record, inForce);
    // With CReportPages::Plot the record contents stay unbuilt, and any other choice fills
    // m_record.
    if (request.m_pages != CReportPages::Plot) {
        contents.m_record = BuildRecordContents(job, *tank, record, inForce, ProgramVersion());
    }
    // Both previewers are built but only the one matching the extension is passed, and the cast
    // gives the conditional a common pointer type.
    CPdfPreviewer pdf(request.m_strOutput, request.m_pages);
    CXlsxPreviewer xlsx(request.m_strOutput);
    std::string failure;
    CExcelGraph graph(std::move(contents),
                      extension == ".pdf" ? static_cast<CPrintPreviewer*>(&pdf) : &xlsx,
                      [&failure](const std::string& text) { failure = text; });
    if (!graph.Generate()) {
        // The callback keeps only the latest text, and a generic message stands in when Generate
        // fails without reporting one.
        return fail(failure.empty() ? std::string("the report could not be made") : failure);
    }
    out << "Wrote the report of tank " << tankText << " to " << request.m_strOutput << "\n";
    return 0;
}

}  // namespace zv
