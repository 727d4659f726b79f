// The report as files: the .xlsx checked from its XML, the PDF by its text and as an image.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <regex>

#include "base/framework_exceptions.h"
#include "qt_test_app.h"
#include "report/report_page_renderer.h"
#include "report/xlsx_writer.h"
#include "report_files.h"

namespace zv {
namespace {

using test::CKeepingPreviewer;

class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(m_dir.isValid());
    }

    const CWorkbook& Filled(int count) {
        CExcelGraph graph(&m_previewer, [](const std::string& text) { ADD_FAILURE() << text; });
        static_cast<CReportContents&>(graph) = test::TestContents(count);
        EXPECT_TRUE(graph.Generate());
        return *m_previewer.m_kept;
    }
    std::string File(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir m_dir;
    CKeepingPreviewer m_previewer;
};

// The shared string at index i of an .xlsx.
std::vector<std::string> SharedStrings(const std::string& xlsx) {
    const std::string xml = test::ZipMember(xlsx, "xl/sharedStrings.xml");
    std::vector<std::string> strings;
    const std::regex item("<si><t(?: [^>]*)?>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
         ++it) {
        strings.push_back((*it)[1]);
    }
    return strings;
}

// The text of cell ref in sheet xml when it is a shared string, else "".
std::string CellString(const std::string& sheetXml, const std::vector<std::string>& strings,
                       const std::string& ref) {
    const std::regex cell("<c r=\"" + ref + "\"[^>]* t=\"s\"[^>]*><v>([0-9]+)</v></c>");
    std::smatch match;
    if (!std::regex_search(sheetXml, match, cell)) {
        return {};
    }
    return strings.at(std::stoul(match[1]));
}

TEST_F(ReportOutputTest, XlsxHoldsSheetsNamesTextsAndExactChartRanges) {
    const std::string path = File("report.xlsx");
    WriteXlsx(Filled(25), path);

    const std::string workbook = test::ZipMember(path, "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"Plot\""), std::string::npos);
    EXPECT_NE(workbook.find("<sheet name=\"Plot Data\""), std::string::npos);
    EXPECT_NE(workbook.find("<definedName name=\"CustomerName\">'Plot Data'!$C$3</definedName>"),
              std::string::npos);
    EXPECT_NE(workbook.find("<definedName name=\"Test25KHzRatio\">'Plot Data'!$C$21</definedName>"),
              std::string::npos);
    EXPECT_NE(workbook.find("Plot!$A$1:$AZ$48</definedName>"), std::string::npos);

    // Column C's values are texts, including those that look like numbers.
    const std::string data = test::ZipMember(path, "xl/worksheets/sheet2.xml");
    const std::vector<std::string> strings = SharedStrings(path);
    const std::pair<const char*, const char*> cells[] = {{"C3", "Acme Fuel"},
                                                         {"C7", "04540"},
                                                         {"C11", "2000.0"},
                                                         {"C17", "GOOD"},
                                                         {"C18", "12/04/01"},
                                                         {"C19", "02:05PM"},
                                                         {"B21", "25 KHz Detection Ratio:"}};
    for (const auto& [ref, text] : cells) {
        EXPECT_EQ(CellString(data, strings, ref), text) << ref;
    }
    // Data rows 6 to 30, row 31 emptied.
    EXPECT_NE(data.find("<c r=\"I30\""), std::string::npos);
    EXPECT_FALSE(std::regex_search(data, std::regex("<c r=\"I31\"[^>]*><v>")));

    std::string charts;
    for (const char* name : {"xl/charts/chart1.xml", "xl/charts/chart2.xml"}) {
        const std::string chart = test::ZipMember(path, name);
        EXPECT_NE(chart.find("<c:areaChart>"), std::string::npos);
        EXPECT_NE(chart.find("MINUTES"), std::string::npos);
        EXPECT_NE(chart.find("pct50"), std::string::npos);
        EXPECT_NE(chart.find("<c:max val=\"5\"/>"), std::string::npos);
        EXPECT_NE(chart.find("<c:min val=\"0\"/>"), std::string::npos);
        EXPECT_NE(chart.find("<c:majorUnit val=\"1\"/>"), std::string::npos);
        charts += chart;
    }
    for (const char* range : {"'Plot Data'!$E$6:$E$30", "'Plot Data'!$F$6:$F$30",
                              "'Plot Data'!$H$6:$H$30", "'Plot Data'!$I$6:$I$30"}) {
        EXPECT_NE(charts.find(std::string("<c:f>") + range + "</c:f>"), std::string::npos) << range;
    }
    const std::string drawing = test::ZipMember(path, "xl/drawings/drawing1.xml");
    EXPECT_NE(drawing.find("name=\"Chart 1\""), std::string::npos);
    EXPECT_NE(drawing.find("name=\"Chart 2\""), std::string::npos);
}

TEST_F(ReportOutputTest, XlsxTextsNeverBecomeFormulas) {
    CExcelGraph graph(&m_previewer, [](const std::string& text) { ADD_FAILURE() << text; });
    static_cast<CReportContents&>(graph) = test::TestContents(2);
    graph.m_texts[kCustomerName] = "=HYPERLINK(\"http://x\")";
    ASSERT_TRUE(graph.Generate());
    const std::string path = File("texts.xlsx");
    WriteXlsx(*m_previewer.m_kept, path);
    const std::string data = test::ZipMember(path, "xl/worksheets/sheet2.xml");
    EXPECT_EQ(data.find("<f>"), std::string::npos);
    EXPECT_EQ(CellString(data, SharedStrings(path), "C3"), "=HYPERLINK(\"http://x\")");
}

TEST_F(ReportOutputTest, UnwritableOutputIsAFileError) {
    const CWorkbook& book = Filled(3);
    EXPECT_THROW(WriteXlsx(book, "/nonexistent-dir/report.xlsx"), CFileException);
    EXPECT_THROW(WriteSheetPdf(book, "/nonexistent-dir/report.pdf"), CFileException);
}

TEST_F(ReportOutputTest, PdfPageReadsLikeTheReport) {
    const std::string path = File("report.pdf");
    WriteSheetPdf(Filled(25), path);
    const std::string info = test::RunText("pdfinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("792 x 612 pts (letter)"), std::string::npos) << info;
    const std::string text = test::RunText("pdftotext -layout '" + path + "' - 2>&1");
    for (const char* line :
         {"TENVIK", "PLOT OF VERIZO TEST DATA", "Acme Fuel", "1 Depot Rd", "Dayton, OH 04540",
          "Tank 2 - 10000 gal diesel", "TEST RESULT = GOOD",
          "DATE AND TIME OF TEST: 12/04/01 02:05PM", "12KHz DETECTION RATIO = 1.48",
          "25KHz DETECTION RATIO = 2.96", "BEGINNING BOTTLE PRESSURE = 2000.0",
          "ENDING BOTTLE PRESSURE = 1950.0", "BEGINNING TANK PRESSURE = 3.0",
          "ENDING TANK PRESSURE = 2.9", "MINUTES", "12 KHz AMPLITUDE RATIO",
          "25KHz AMPLITUDE RATIO", "2.4"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);

    // An image of the page, kept beside the build for a look.
    const std::string image = std::filesystem::current_path().string() + "/report_page";
    test::RunText("pdftoppm -png -r 100 -singlefile '" + path + "' '" + image + "'");
    EXPECT_TRUE(std::filesystem::exists(image + ".png"));
}

}  // namespace
}  // namespace zv
