// The report as files: the .xlsx checked from its XML, the PDF by its text and as an image.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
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

    const CWorkbook& Filled(int count) { return Filled(test::TestContents(count)); }
    const CWorkbook& Filled(CReportContents contents) {
        CExcelGraph graph(std::move(contents), &m_previewer,
                          [](const std::string& text) { ADD_FAILURE() << text; });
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

TEST_F(ReportOutputTest, XlsxPlotSheetPrintsOnOneLandscapeLetterPage) {
    const std::string path = File("report.xlsx");
    WriteXlsx(Filled(25), path);
    const std::string plot = test::ZipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(plot.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos) << plot;
    EXPECT_TRUE(std::regex_search(plot, std::regex("<pageSetup [^>]*orientation=\"landscape\"")));
    EXPECT_FALSE(std::regex_search(plot, std::regex("fitTo(Width|Height)=\"0\"")));
    EXPECT_NE(plot.find("<pageMargins left=\"0\" right=\"0.46\" top=\"0\" bottom=\"0\""),
              std::string::npos);

    // A spreadsheet program prints it so: "Plot" alone on the first page, in landscape, and
    // "Plot Data" from the next on, upright (a "Plot" spilling over would make page 2 landscape).
    const std::string dir = m_dir.path().toStdString();
    test::RunText("cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                  "/office --headless --convert-to pdf --outdir '" + dir + "' '" + path +
                  "' >/dev/null 2>&1");
    const std::string info = test::RunText("pdfinfo -f 1 -l 9 '" + File("report.pdf") + "' 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex("Page +1 size: +792 x 612 pts"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 size: +612 x 792 pts"))) << info;
}

TEST_F(ReportOutputTest, XlsxTextsNeverBecomeFormulas) {
    CReportContents contents = test::TestContents(2);
    contents.m_texts[kCustomerName] = "=HYPERLINK(\"http://x\")";
    CExcelGraph graph(std::move(contents), &m_previewer,
                      [](const std::string& text) { ADD_FAILURE() << text; });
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

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ReportOutputTest, FullDiskIsAFileErrorAndKeepsTheEarlierFile) {
    const CWorkbook& book = Filled(25);
    using Writer = std::function<void(const CWorkbook&, const std::string&)>;
    const std::pair<const char*, Writer> writers[] = {
        {"report.xlsx", WriteXlsx},
        {"report.pdf", [](const CWorkbook& workbook, const std::string& path) {
             WriteSheetPdf(workbook, path);
         }}};
    for (const auto& [name, write] : writers) {
        const std::string path = File(name);
        write(book, path);
        const std::string earlier = Contents(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No file as large as the report fits on this process's disk.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlim_t size = earlier.size() / 2;
            const rlimit limit{size, size};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                write(book, path);
            } catch (const CFileException& error) {
                ::_exit(error.m_strFileName == path ? 2 : 3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << name << ": " << status;
        EXPECT_TRUE(Contents(path) == earlier) << name;
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"report.pdf", "report.xlsx"}));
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

// The words pdftotext finds on the page, with their boxes.
struct CPdfWord {
    double m_dLeft, m_dTop, m_dRight, m_dBottom;
    std::string m_strText;
};
std::vector<CPdfWord> PdfWords(const std::string& pdf) {
    const std::string html = test::RunText("pdftotext -bbox '" + pdf + "' - 2>&1");
    const std::regex word(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
        "yMax=\"([-0-9.]+)\">([^<]*)</word>");
    std::vector<CPdfWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it) {
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
    }
    return words;
}

TEST_F(ReportOutputTest, LeakingTankShowsItsCurveOnAGrownAxisInPdfAndXlsx) {
    CReportContents contents = test::TestContents(25);
    for (CDataPoint& point : contents.m_list12k) {
        point.m_dY = 6.95;
    }
    for (CDataPoint& point : contents.m_list25k) {
        point.m_dY = 6.69;
    }
    const CWorkbook& book = Filled(std::move(contents));

    const std::string xlsx = File("leak.xlsx");
    WriteXlsx(book, xlsx);
    for (const char* name : {"xl/charts/chart1.xml", "xl/charts/chart2.xml"}) {
        const std::string chart = test::ZipMember(xlsx, name);
        EXPECT_NE(chart.find("<c:max val=\"7\"/>"), std::string::npos) << name;
        EXPECT_NE(chart.find("<c:min val=\"0\"/>"), std::string::npos) << name;
    }

    // Both value axes are labelled up to 7 in the PDF, and no label goes beyond.
    const std::string pdf = File("leak.pdf");
    WriteSheetPdf(book, pdf);
    int sevens = 0;
    for (const CPdfWord& word : PdfWords(pdf)) {
        sevens += word.m_strText == "7";
        EXPECT_NE(word.m_strText, "8");
    }
    EXPECT_EQ(sevens, 2);
}

TEST_F(ReportOutputTest, LongTextsStayInsideThePage) {
    std::string name;
    while (name.size() < 5000) {
        name += "Acme Fuel ";
    }
    CReportContents contents = test::TestContents(5);
    contents.m_texts[kCustomerName] = name;
    contents.m_texts[kCustomerAddress] = std::string(5000, 'W');
    contents.m_texts[kCustomerCity] = std::string(5000, 'C');
    contents.m_texts[kTankDescription] = name;
    const std::string pdf = File("long.pdf");
    WriteSheetPdf(Filled(std::move(contents)), pdf);
    const std::vector<CPdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    bool sawName = false;
    bool sawAddress = false;
    for (const CPdfWord& word : words) {
        EXPECT_GE(word.m_dLeft, 0.0) << word.m_strText;
        EXPECT_LE(word.m_dRight, 792.0) << word.m_strText;
        sawName = sawName || word.m_strText == "Acme";
        sawAddress = sawAddress || word.m_strText.rfind("WWWW", 0) == 0;
    }
    EXPECT_TRUE(sawName);
    EXPECT_TRUE(sawAddress);
}

TEST_F(ReportOutputTest, PrintDialogOffersTheTanksOwnFile) {
    const CWorksheet& plot = *Filled(3).FindSheet("Plot");
    QPrinter printer;
    SetUpReportPrinter(printer, plot, File("acme-tank2.pdf"));
    EXPECT_EQ(printer.outputFileName().toStdString(), File("acme-tank2.pdf"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    QPrinter unnamed;
    SetUpReportPrinter(unnamed, plot, "");
    EXPECT_TRUE(unnamed.outputFileName().isEmpty());
}

TEST_F(ReportOutputTest, RatiosUnderFiveKeepTheFixedAxis) {
    const std::string pdf = File("fixed.pdf");
    WriteSheetPdf(Filled(25), pdf);
    int fives = 0;
    for (const CPdfWord& word : PdfWords(pdf)) {
        fives += word.m_strText == "5";
        EXPECT_NE(word.m_strText, "6");
    }
    EXPECT_EQ(fives, 2);
}

}  // namespace
}  // namespace zv
