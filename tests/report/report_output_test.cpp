// The report as files: the .xlsx checked from its XML, the PDF by its text and as an image.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "base/framework_exceptions.h"
#include "qt_test_app.h"
#include "report/chart_painting.h"
#include "report/pagination.h"
#include "report/record_sheet.h"
#include "report/report_output.h"
#include "report/report_page_renderer.h"
#include "report/report_preview.h"
#include "report/report_text.h"
#include "report/xlsx_writer.h"
#include "report_files.h"

namespace zv {
namespace {

using test::CKeepingPreviewer;

// Each test gets its own temporary directory, in which File builds paths. It also gets a previewer
// that keeps a text round-trip copy of whatever workbook the generator last showed it. The writers
// and the PDF readers below all work from that copy.
class ReportOutputTest : public ::testing::Test {
protected:
    // A Qt application must exist before any printer, painter, image or dialog below is made. An
    // invalid temporary directory would leave every File path unusable, so the test stops at once.
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Builds the standard test contents with count rising test samples against the four-point
    // reference, then fills a workbook from them.
    const CWorkbook& Filled(int count) { return Filled(test::TestContents(count)); }
    // Any error text the generator reports becomes a test failure. The reference returned points
    // into m_previewer.m_kept, which the next Filled call in the same test replaces, so a test
    // keeps one filled workbook at a time.
    const CWorkbook& Filled(CReportContents contents) {
        CExcelGraph graph(std::move(contents), &m_previewer,
                          [](const std::string& text) { ADD_FAILURE() << text; });
        EXPECT_TRUE(graph.Generate());
        return *m_previewer.m_kept;
    }
    // A path inside the test's temporary directory, so written files vanish with the fixture.
    std::string File(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // Removed with everything in it when the fixture is destroyed, which is why the forked child
    // below leaves with _exit.
    QTemporaryDir m_dir;
    // Its m_kept is set by PrintPreview during Generate; Filled hands it back.
    CKeepingPreviewer m_previewer;
};

// The shared string at index i of an .xlsx.
std::vector<std::string> SharedStrings(const std::string& xlsx) {
    // Reads the shared-string table straight from the zip, with no XML parser.
    const std::string xml = test::ZipMember(xlsx, "xl/sharedStrings.xml");
    std::vector<std::string> strings;
    // Takes the text of each <si> that holds a single <t>, in file order, which is the order cells
    // index them by in their <v>. Entities such as &amp; come back undecoded, which is why the
    // hostile-text test reads its strings with an XML parser instead.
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
    // The closing quote after ref keeps "C3" from also matching "C30". The t="s" attribute limits
    // the match to shared-string cells, so a numeric or empty cell yields "".
    const std::regex cell("<c r=\"" + ref + "\"[^>]* t=\"s\"[^>]*><v>([0-9]+)</v></c>");
    std::smatch match;
    if (!std::regex_search(sheetXml, match, cell)) {
        return {};
    }
    // The <v> of a shared-string cell is an index into strings. at() throws on an index past the
    // end, which turns a broken table into a test error.
    return strings.at(std::stoul(match[1]));
}

// Fills a 25-sample report and checks the .xlsx part by part: sheet names and defined names in
// workbook.xml, texts in the data sheet, the data rows' extent, and the two charts' axes and
// series ranges.
TEST_F(ReportOutputTest, XlsxHoldsSheetsNamesTextsAndExactChartRanges) {
    const std::string path = File("report.xlsx");
    WriteXlsx(Filled(25), path);

    const std::string workbook = test::ZipMember(path, "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"Plot\""), std::string::npos);
    EXPECT_NE(workbook.find("<sheet name=\"Plot Data\""), std::string::npos);
    // Each defined name points at a fixed cell of column C in "Plot Data", where the report's
    // texts are stored.
    EXPECT_NE(workbook.find("<definedName name=\"CustomerName\">'Plot Data'!$C$3</definedName>"),
              std::string::npos);
    EXPECT_NE(workbook.find("<definedName name=\"Test25KHzRatio\">'Plot Data'!$C$21</definedName>"),
              std::string::npos);
    // The print area of the "Plot" sheet.
    EXPECT_NE(workbook.find("Plot!$A$1:$AZ$48</definedName>"), std::string::npos);

    // Column C's values are texts, including those that look like numbers.
    const std::string data = test::ZipMember(path, "xl/worksheets/sheet2.xml");
    // The data sheet is sheet2.xml: "Plot" is written first, "Plot Data" second.
    const std::vector<std::string> strings = SharedStrings(path);
    // These values must stay texts. "04540" would lose its leading zero as a number, and "2000.0"
    // its decimal. The test date set as 12/04/01 reads 12/04/2001.
    const std::pair<const char*, const char*> cells[] = {{"C3", "Acme Fuel"},
                                                         {"C7", "04540"},
                                                         {"C11", "2000.0"},
                                                         {"C17", "FAIL"},
                                                         {"C18", "12/04/2001"},
                                                         {"C19", "02:05PM"},
                                                         {"B21", "25 kHz Detection Ratio:"}};
    for (const auto& [ref, text] : cells) {
        EXPECT_EQ(CellString(data, strings, ref), text) << ref;
    }
    // Data rows 6 to 30, row 31 emptied.
    EXPECT_NE(data.find("<c r=\"I30\""), std::string::npos);
    // Twenty-five samples starting at row 6 end at row 30 (6 + 25 - 1), so row 31 must carry no
    // value.
    EXPECT_FALSE(std::regex_search(data, std::regex("<c r=\"I31\"[^>]*><v>")));

    std::string charts;
    // Both charts, one per frequency band, share one fixed axis. Ratios of 1.48 and 2.96 both stay
    // under 5, so the value axis runs 0 to 5 in steps of 1.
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
    // The four series must cover exactly rows 6 to 30, the 25 written data rows, and no empty row.
    for (const char* range : {"'Plot Data'!$E$6:$E$30", "'Plot Data'!$F$6:$F$30",
                              "'Plot Data'!$H$6:$H$30", "'Plot Data'!$I$6:$I$30"}) {
        EXPECT_NE(charts.find(std::string("<c:f>") + range + "</c:f>"), std::string::npos) << range;
    }
    // The drawing anchors both charts on the "Plot" sheet under their own names.
    const std::string drawing = test::ZipMember(path, "xl/drawings/drawing1.xml");
    EXPECT_NE(drawing.find("name=\"Chart 1\""), std::string::npos);
    EXPECT_NE(drawing.find("name=\"Chart 2\""), std::string::npos);
}

// Checks the page setup written for "Plot", then lets a real spreadsheet program print the file
// and reads the page sizes it chose.
TEST_F(ReportOutputTest, XlsxPlotSheetPrintsOnOneLandscapeLetterPage) {
    const std::string path = File("report.xlsx");
    WriteXlsx(Filled(25), path);
    const std::string plot = test::ZipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(plot.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos) << plot;
    EXPECT_TRUE(std::regex_search(plot, std::regex("<pageSetup [^>]*orientation=\"landscape\"")));
    // A fitToWidth or fitToHeight of 0 lets that direction spread over any number of pages, so
    // neither may appear here.
    EXPECT_FALSE(std::regex_search(plot, std::regex("fitTo(Width|Height)=\"0\"")));
    EXPECT_NE(plot.find("<pageMargins left=\"0\" right=\"0.46\" top=\"0\" bottom=\"0\""),
              std::string::npos);

    // A spreadsheet program prints it so: "Plot" alone on the first page, in landscape, and
    // "Plot Data" from the next on, upright (a "Plot" spilling over would make page 2 landscape).
    const std::string dir = m_dir.path().toStdString();
    // A profile directory inside the temporary directory keeps the headless conversion apart from
    // any user setup. Its PDF takes the .xlsx's base name, report.pdf.
    test::RunText("cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                  "/office --headless --convert-to pdf --outdir '" + dir + "' '" + path +
                  "' >/dev/null 2>&1");
    // Only the first pages are listed. At 72 points an inch, 792 x 612 is letter paper lying and
    // 612 x 792 is letter paper upright.
    const std::string info = test::RunText("pdfinfo -f 1 -l 9 '" + File("report.pdf") + "' 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex("Page +1 size: +792 x 612 pts"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 size: +612 x 792 pts"))) << info;
}

// A customer name starting with "=" must reach the sheet as a shared string, not as a formula.
TEST_F(ReportOutputTest, XlsxTextsNeverBecomeFormulas) {
    CReportContents contents = test::TestContents(2);
    contents.m_texts[kCustomerName] = "=HYPERLINK(\"http://x\")";
    CExcelGraph graph(std::move(contents), &m_previewer,
                      [](const std::string& text) { ADD_FAILURE() << text; });
    ASSERT_TRUE(graph.Generate());
    const std::string path = File("texts.xlsx");
    WriteXlsx(*m_previewer.m_kept, path);
    const std::string data = test::ZipMember(path, "xl/worksheets/sheet2.xml");
    // No <f> anywhere in the data sheet means no cell was written as a formula.
    EXPECT_EQ(data.find("<f>"), std::string::npos);
    EXPECT_EQ(CellString(data, SharedStrings(path), "C3"), "=HYPERLINK(\"http://x\")");
}

// The job's texts reach the .xlsx as well-formed XML whatever bytes the job files hold, and
// every output shows them the same.
TEST_F(ReportOutputTest, XlsxStaysWellFormedWithHostileJobTexts) {
    // The field is a pointer to a member of CJobData, so one loop can put each raw text into
    // whichever job field the case names.
    struct Case {
        const char* name;
        std::string CJobData::*field;
        std::string raw;
        std::string shown;  // a shared string of the workbook
    };
    // The text that shown uses wherever a raw byte or character cannot be kept.
    const std::string replaced(kReplacementChar);
    // Each case puts raw bytes into one job field. shown is the string that must then be found
    // among the workbook's shared strings once they are parsed. The last case expects the text cut
    // to kMaxReportTextChars characters, the last three of them being "...". The "record only"
    // field appears on the record sheet alone.
    const Case cases[] = {
        {"latin1 name", &CJobData::m_strCustName, "Caf\xE9 Fuel", "Caf\xC3\xA9 Fuel"},
        {"cp1252 address", &CJobData::m_strCustAddress,
         "\x93"
         "1 Depot\x94 \x80",
         "\xE2\x80\x9C"
         "1 Depot\xE2\x80\x9D \xE2\x82\xAC"},
        {"control characters", &CJobData::m_strCustName, std::string("Ac\x01me\x0B\0", 7),
         "Ac" + replaced + "me" + replaced + replaced},
        {"noncharacter", &CJobData::m_strCustCity, "Day\xEF\xBF\xBEton", "Day" + replaced + "ton"},
        {"markup", &CJobData::m_strCustName, "<b>&amp;]]></b>", "<b>&amp;]]></b>"},
        {"record only", &CJobData::m_strOperator, "Pat\x1B[0m", "Pat" + replaced + "[0m"},
        {"40000 characters", &CJobData::m_strCustAddress, std::string(40000, 'W'),
         std::string(kMaxReportTextChars - 3, 'W') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fully filled job for every case, so only the named field differs from the
        // standard record job.
        CJobData job = test::RecordJob();
        job.*c.field = c.raw;
        const std::string path = File(std::string(c.name) + ".xlsx");
        // The record contents are included, so fields that only the record sheet shows are written
        // too.
        ASSERT_NO_THROW(WriteXlsx(Filled(test::RecordContents(job, test::RecordTank(8))), path));
        // unzip -Z1 lists the archive's member names, one per line.
        const std::string members = test::RunText("unzip -Z1 '" + path + "'");
        ASSERT_NE(members.find("xl/sharedStrings.xml"), std::string::npos) << members;
        std::istringstream lines(members);
        for (std::string member; std::getline(lines, member);) {
            // Only XML parts (.xml and .rels) are parsed; other members are skipped.
            if (member.size() < 4 || (member.substr(member.size() - 4) != ".xml" &&
                                      member.substr(member.size() - 5) != ".rels")) {
                continue;
            }
            // unzip takes the name as a pattern, where "[" opens a set.
            const std::string pattern = std::regex_replace(member, std::regex("\\["), "[[]");
            // The reader is run to the end because it reports a malformed byte, an unescaped
            // character or a broken tag only through hasError.
            QXmlStreamReader xml(QByteArray::fromStdString(test::ZipMember(path, pattern)));
            while (!xml.atEnd()) {
                xml.readNext();
            }
            EXPECT_FALSE(xml.hasError()) << member << ": " << xml.errorString().toStdString();
        }
        // The shared strings, read by the parser: the text is there, decoded and whole.
        QXmlStreamReader strings(
            QByteArray::fromStdString(test::ZipMember(path, "xl/sharedStrings.xml")));
        bool found = false;
        while (!strings.atEnd()) {
            // readElementText decodes entities. A text with markup characters therefore compares
            // equal to shown only if it was escaped once, no more and no less.
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t") {
                found = found || strings.readElementText().toStdString() == c.shown;
            }
        }
        EXPECT_TRUE(found);
    }
}

// Both writers must report a directory that cannot be written as a CFileException rather than fail
// silently.
TEST_F(ReportOutputTest, UnwritableOutputIsAFileError) {
    const CWorkbook& book = Filled(3);
    EXPECT_THROW(WriteXlsx(book, "/nonexistent-dir/report.xlsx"), CFileException);
    EXPECT_THROW(WriteSheetPdf(book, "/nonexistent-dir/report.pdf"), CFileException);
}

// Every byte of a file. A missing file gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// For each writer: write once, then write again in a child process whose file-size limit is half
// the earlier file. For example, a 40000-byte file gives a 20000-byte limit. The child must fail
// with a CFileException naming the path, and the earlier file must be left unchanged.
TEST_F(ReportOutputTest, FullDiskIsAFileErrorAndKeepsTheEarlierFile) {
    const CWorkbook& book = Filled(25);
    using Writer = std::function<void(const CWorkbook&, const std::string&)>;
    // WriteSheetPdf is wrapped in a lambda because its defaulted third argument cannot be bound
    // straight to a two-argument std::function.
    const std::pair<const char*, Writer> writers[] = {
        {"report.xlsx", WriteXlsx},
        {"report.pdf", [](const CWorkbook& workbook, const std::string& path) {
             WriteSheetPdf(workbook, path);
         }}};
    for (const auto& [name, write] : writers) {
        const std::string path = File(name);
        write(book, path);
        const std::string earlier = Contents(path);
        // The child process carries the limit, so the parent and the test runner can still write
        // files.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child exits with 2 when the exception names the target path, 3 when it names another
        // file, and 0 when the write succeeded despite the limit. It leaves with _exit, so its
        // copy of the fixture does not delete the shared temporary directory.
        if (child == 0) {
            // No file as large as the report fits on this process's disk.
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write beyond this limit fails with an error instead of
            // killing the child.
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
        // WIFEXITED rules out a child killed by a signal. Only exit code 2 passes.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << name << ": " << status;
        EXPECT_TRUE(Contents(path) == earlier) << name;
    }
    // Only the two finished reports may remain, so a failed write must leave no partial or
    // temporary file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"report.pdf", "report.xlsx"}));
}

// Ratios of any size give an axis every output can draw and write.
TEST_F(ReportOutputTest, AxisStaysFiniteForRatiosOfAnySize) {
    // A single reference sample and two test samples give extreme ratios. Each case names the axis
    // top expected in the chart XML and as printed in the PDF.
    struct Case {
        const char* name;
        double reference;
        double test;
        const char* xmlTop;  // the value axis's top in the charts' XML
        const char* pdfTop;  // and its label in the PDF
    };
    // In double arithmetic, 1e300 / 1e-300 overflows to infinity and 1e-300 / 1e300 underflows to
    // zero. A negative reference gives a negative ratio. Except in the first case, the axis keeps
    // its fixed top of 5.
    const Case cases[] = {
        {"beyond any round number", 1e-300, 1.7e8, "1E+300", "1e+300"},
        {"infinite", 1e-300, 1e300, "5", "5"},
        {"negative", -2.0, 3.0, "5", "5"},
        {"tiny", 1e300, 1e-300, "5", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTankInfo tank(0);
        tank.m_listReference = {{c.reference, c.reference}};
        // The second test sample is half the first, so each run holds two distinct values.
        tank.m_listTest = {{c.test, c.test}, {c.test / 2, c.test / 2}};
        const CWorkbook& book =
            Filled(BuildReportContents(test::CustomerJob(), tank, CEngineSettings{}));
        const std::string xlsx = File(std::string(c.name) + ".xlsx");
        const std::string pdf = File(std::string(c.name) + ".pdf");
        ASSERT_NO_THROW(WriteXlsx(book, xlsx));
        // Only the plot page is printed, so the layout text holds nothing but the charts' labels
        // and the plot's texts.
        ASSERT_NO_THROW(WriteSheetPdf(book, pdf, CReportPages::Plot));
        for (const char* name : {"xl/charts/chart1.xml", "xl/charts/chart2.xml"}) {
            const std::string chart = test::ZipMember(xlsx, name);
            EXPECT_NE(chart.find(std::string("<c:max val=\"") + c.xmlTop + "\"/>"),
                      std::string::npos)
                << chart;
            // The text form of an infinite or undefined double must never reach the chart XML.
            EXPECT_EQ(chart.find("inf"), std::string::npos);
            EXPECT_EQ(chart.find("nan"), std::string::npos);
        }
        const std::string text = test::RunText("pdftotext -layout '" + pdf + "' - 2>&1");
        // The axis top is the last word of its printed line, so it is searched with a leading
        // space and a trailing newline.
        EXPECT_NE(text.find(std::string(" ") + c.pdfTop + "\n"), std::string::npos) << text;
    }
}

// The plot's PDF is one landscape letter page.
TEST_F(ReportOutputTest, PdfPageReadsLikeTheReport) {
    const std::string path = File("report.pdf");
    WriteSheetPdf(Filled(25), path);
    const std::string info = test::RunText("pdfinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("792 x 612 pts (letter)"), std::string::npos) << info;
    const std::string text = test::RunText("pdftotext -layout '" + path + "' - 2>&1");
    // In 25 samples, the 12 kHz values rise from 25 to 49 and have a mean of 37. The 25 kHz values
    // rise from 50 to 98 and have a mean of 74. The reference mean is 25, so the ratios read 37 /
    // 25 = 1.48 and 74 / 25 = 2.96.
    for (const char* line :
         {"TENVIK", "PLOT OF VERIZO TEST DATA", "Acme Fuel", "1 Depot Rd", "Dayton, OH 04540",
          "Tank 2 - 10000 gal diesel", "TEST RESULT = FAIL",
          "DATE AND TIME OF TEST: 12/04/2001 02:05PM", "12kHz DETECTION RATIO = 1.48",
          "25kHz DETECTION RATIO = 2.96", "BEGINNING BOTTLE PRESSURE = 2000.0",
          "ENDING BOTTLE PRESSURE = 1950.0", "BEGINNING TANK PRESSURE = 3.0",
          "ENDING TANK PRESSURE = 2.9", "MINUTES", "12 kHz AMPLITUDE RATIO",
          "25 kHz AMPLITUDE RATIO", "2.0"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // Besides the text checks, the page is rendered to an image in the working directory for a
    // person to inspect.
    EXPECT_EQ(text.find("inf"), std::string::npos);

    // An image of the page, kept beside the build for a look.
    const std::string image = std::filesystem::current_path().string() + "/report_page";
    test::RunText("pdftoppm -png -r 100 -singlefile '" + path + "' '" + image + "'");
    EXPECT_TRUE(std::filesystem::exists(image + ".png"));
}

// The words pdftotext finds on the page, with their boxes.
struct CPdfWord {
    // A word's box in points, with the top left corner of the page as origin, so m_dTop is smaller
    // than m_dBottom.
    double m_dLeft, m_dTop, m_dRight, m_dBottom;
    std::string m_strText;
};
// Runs pdftotext -bbox over the whole file and takes every <word> element, across all pages. The
// text comes back as written, with entities undecoded.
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

// Every ratio is set to just under 7 in both bands, which must raise both value axes from 5 to 7.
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
    // Each chart prints its axis top once, so the whole page holds exactly two words "7" and never
    // an "8".
    for (const CPdfWord& word : PdfWords(pdf)) {
        sevens += word.m_strText == "7";
        EXPECT_NE(word.m_strText, "8");
    }
    EXPECT_EQ(sevens, 2);
}

// The customer name is "Acme Fuel " repeated 500 times, 5000 characters, and the other texts are
// 5000-character runs. Each word pdftotext finds must lie between the left edge and the 792-point
// width of the landscape page.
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
        // Seeing a word that starts with "WWWW" proves the long address was printed, not dropped.
        sawAddress = sawAddress || word.m_strText.rfind("WWWW", 0) == 0;
    }
    EXPECT_TRUE(sawName);
    EXPECT_TRUE(sawAddress);
}

// SetUpReportPrinter takes its orientation from the plot sheet and its output file from the given
// path. An empty path leaves the printer's file name empty.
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

// With ratios of 1.48 and 2.96, each chart's top label is "5" and no "6" is printed.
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

// Each page of a PDF: its size and the words on it.
struct CPdfPage {
    // Page size in points, as pdftotext reports it.
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    std::vector<CPdfWord> m_words;
};
// Cuts the -bbox output at each <page> element. The words inside run up to the following </page>,
// so each word is assigned to its own page.
std::vector<CPdfPage> PdfPages(const std::string& pdf) {
    const std::string html = test::RunText("pdftotext -bbox '" + pdf + "' - 2>&1");
    const std::regex page("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    std::vector<CPdfPage> pages;
    std::size_t from = 0;
    for (std::smatch match; std::regex_search(html.begin() + from, html.end(), match, page);) {
        // match.position counts from the search's own start, so from is added back to get an index
        // into html.
        const std::size_t start = from + match.position(0);
        const std::size_t end = html.find("</page>", start);
        CPdfPage made{std::stod(match[1]), std::stod(match[2]), {}};
        const std::string body = html.substr(start, end - start);
        const std::string file = pdf + ".page";
        made.m_words = [&] {
            // The words of this page alone, read as PdfWords reads a whole file's.
            std::vector<CPdfWord> words;
            const std::regex word(
                "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                "yMax=\"([-0-9.]+)\">([^<]*)</word>");
            for (auto it = std::sregex_iterator(body.begin(), body.end(), word);
                 it != std::sregex_iterator(); ++it) {
                words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                                 std::stod((*it)[4]), (*it)[5]});
            }
            return words;
        }();
        pages.push_back(std::move(made));
        // The next search starts after this page's end, which prevents finding the same <page>
        // again.
        from = end;
    }
    return pages;
}

// The text of page (from 1) of a PDF, laid out.
std::string PdfPageText(const std::string& pdf, int page) {
    const std::string number = std::to_string(page);
    return test::RunText("pdftotext -layout -f " + number + " -l " + number + " '" + pdf +
                         "' - 2>&1");
}

// Every word of every page lies inside its paper.
void ExpectWordsInsideTheirPages(const std::vector<CPdfPage>& pages) {
    // Checks against each page's own size, so landscape and upright pages in one PDF are each
    // judged correctly.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (const CPdfWord& word : pages[i].m_words) {
            EXPECT_GE(word.m_dLeft, 0.0) << "page " << i + 1 << ": " << word.m_strText;
            EXPECT_GE(word.m_dTop, 0.0) << "page " << i + 1 << ": " << word.m_strText;
            EXPECT_LE(word.m_dRight, pages[i].m_dWidth)
                << "page " << i + 1 << ": " << word.m_strText;
            EXPECT_LE(word.m_dBottom, pages[i].m_dHeight)
                << "page " << i + 1 << ": " << word.m_strText;
        }
    }
}

// Renders the pages of a PDF to name-1.png, name-2.png ... beside the build, for a look.
void KeepImages(const std::string& pdf, const std::string& name) {
    // pdftoppm without -singlefile writes one image per page and numbers each one after name.
    const std::string image = std::filesystem::current_path().string() + "/" + name;
    test::RunText("pdftoppm -png -r 100 '" + pdf + "' '" + image + "'");
}

// Every page of the PDF carries "Report No. number" and "Page N of M", at its foot.
void ExpectPageLines(const std::string& pdf, const std::string& number, int pages) {
    // Without multiline mode, "$" in std::regex matches only at the end of the text. The footer
    // must therefore be the last thing on each page.
    for (int page = 1; page <= pages; ++page) {
        const std::string text = PdfPageText(pdf, page);
        const std::string line = "Report No. " + number + " +Page " + std::to_string(page) +
                                 " of " + std::to_string(pages) + "\\s*$";
        EXPECT_TRUE(std::regex_search(text, std::regex(line))) << page << "\n" << text;
    }
}

// Prints the plot and record pages for the standard record job with 20 test samples, then reads
// the record page's texts, marks and sizes.
TEST_F(ReportOutputTest, RecordPageReadsLikeATestCertificate) {
    const std::string pdf = File("record.pdf");
    // Made under a comma-decimal locale: the page keeps its decimal points.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    WriteSheetPdf(Filled(test::RecordContents(test::RecordJob(), test::RecordTank(20))), pdf);
    // The "C" locale is restored before anything else formats or parses a number.
    std::setlocale(LC_NUMERIC, "C");
    KeepImages(pdf, "report_record");
    const std::vector<CPdfPage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].m_dWidth, 792.0);
    EXPECT_EQ(pages[1].m_dWidth, 612.0);
    EXPECT_EQ(pages[1].m_dHeight, 792.0);
    ExpectWordsInsideTheirPages(pages);

    const std::string text = PdfPageText(pdf, 2);
    // The reference's second lowest values are 20.5 in the 12.5 kHz band and 41 in the other,
    // printed as 20.5000 and 41.0000. The job's expiration 06/30/27 reads 06/30/2027.
    for (const char* expected : {"TENVIK",
                                 "RECORD OF VERIZO TEST",
                                 "CUSTOMER",
                                 "CONTRACTOR",
                                 "Acme Fuel",
                                 "1 Depot Rd",
                                 "Dayton, OH 04540",
                                 "937-555-0100",
                                 "Tight Tanks Inc",
                                 "9 Mill St",
                                 "Xenia, OH 45385",
                                 "937-555-0199",
                                 "Pat Smith",
                                 "UT-4711",
                                 "06/30/2027",
                                 "200 Route 35",
                                 "Fairborn, OH 45324",
                                 "T2 Diesel, south island",
                                 "TEST RESULT: FAIL",
                                 "12/04/2001",
                                 "02:05PM",
                                 "2000.0 psi",
                                 "1950.0 psi",
                                 "3.0 psi",
                                 "2.9 psi",
                                 "THRESHOLDS THAT JUDGED THE TEST",
                                 "Test-Ref Points:",
                                 "400",
                                 "20.5000",
                                 "41.0000",
                                 "REFERENCE SAMPLES",
                                 "TEST SAMPLES",
                                 "31.2500",
                                 "Zevodu version 9.8.7",
                                 "Operator's signature:",
                                 "Date:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_TRUE(std::regex_search(text, std::regex("Tank number: +2")));
    EXPECT_TRUE(std::regex_search(text, std::regex("Reference status: +OK")));
    EXPECT_EQ(text.find("nan"), std::string::npos);

    // The marks stand beside exactly the values beyond the limit: every fourth test sample's
    // 12.5 kHz value, none of the reference (the figures above the tables name the mark too).
    double tablesTop = 0.0;
    for (const CPdfWord& word : pages[1].m_words) {
        if (word.m_strText == "REFERENCE" && tablesTop == 0.0) {
            tablesTop = word.m_dTop;
        }
    }
    ASSERT_GT(tablesTop, 0.0);
    int leaks = 0;
    for (const CPdfWord& word : pages[1].m_words) {
        leaks += word.m_strText == "LEAK" && word.m_dTop > tablesTop;
    }
    // With the limit at 1.5 x 20.5 = 30.75, only the test value 31.25 is above it. That value sits
    // at samples 4, 8, 12, 16 and 20, which makes five marks. No reference value goes past 25.
    EXPECT_EQ(leaks, 5);
    // Each marked row reads its sample number, 31.2500, LEAK and then its 45.0000 in the other
    // band.
    const std::regex leakRow("\\b(4|8|12|16|20) +31\\.2500 +LEAK +45\\.0000\\s");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), leakRow),
                            std::sregex_iterator()),
              5)
        << text;
}

// The first number of both bands on the printed line that starts with label.
std::pair<double, double> PrintedFigures(const std::string& text, const std::string& label) {
    const std::regex line("\\n *" + label + "[^\\n]*? +([0-9]+\\.[0-9]+) +([0-9]+\\.[0-9]+) *\\n");
    std::smatch match;
    if (!std::regex_search(text, match, line)) {
        // A missing line is reported and then gives zeros, so the test's other checks still run.
        ADD_FAILURE() << label << " is not printed:\n" << text;
        return {0.0, 0.0};
    }
    return {std::stod(match[1]), std::stod(match[2])};
}

// Rebuilds the record's figures from the printed page alone and compares them with the figures
// printed beside them.
TEST_F(ReportOutputTest, RecordFiguresCanBeRedoneFromThePrintedPage) {
    // Spread reference values: its trimmed mean, second lowest value and plain mean all differ.
    CTankInfo tank = test::RecordTank(20);
    // Sorted, the 12.5 kHz reference reads 19.5, 21.7, 22.24, 22.6, 22.9, 23.3, 23.8, 24.4, 25.1,
    // 26.0, 30.2. That gives a second lowest of 21.7. Without 19.5 and 30.2, the nine values sum
    // to 212.04 and have a mean of 23.56. The plain mean of all eleven is about 23.79.
    tank.m_listReference = {{22.24, 41},  {19.5, 40}, {23.8, 44}, {25.1, 43},
                            {22.9, 47},   {30.2, 42}, {24.4, 45}, {23.3, 46},
                            {22.6, 40.5}, {26.0, 48}, {21.7, 49}};
    const std::string pdf = File("figures.pdf");
    WriteSheetPdf(Filled(test::RecordContents(test::RecordJob(), tank)), pdf, CReportPages::Record);
    const std::string text = PdfPageText(pdf, 1);

    // The sample tables as printed: reference values on the left, test values on the right.
    std::vector<double> reference12k;
    std::vector<double> test12k;
    // A line holds either a reference row and a test row side by side, or a test row alone. Group
    // 4 matches only in the first kind.
    const std::regex row(
        "\\n *([0-9]+) +([0-9]+\\.[0-9]{4})(?: +LEAK)? +([0-9]+\\.[0-9]{4})"
        "(?: +([0-9]+) +([0-9]+\\.[0-9]{4})(?: +LEAK)? +([0-9]+\\.[0-9]{4}))?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        // The test assumes the reference table stands on the left, so its 12.5 kHz value is group
        // 2.
        if (match[4].matched) {
            reference12k.push_back(std::stod(match[2]));
            test12k.push_back(std::stod(match[5]));
        } else {
            // Below the reference table only the test table goes on.
            test12k.push_back(std::stod(match[2]));
        }
    }
    ASSERT_EQ(reference12k.size(), 11u) << text;
    // Eleven reference rows and twenty test rows must all be found, or the figures below would be
    // checked against partial tables.
    ASSERT_EQ(test12k.size(), 20u) << text;
    std::sort(reference12k.begin(), reference12k.end());

    const auto [testMean, testMean25k] = PrintedFigures(text, "Test mean: the mean of all 20");
    const auto [referenceMean, referenceMean25k] =
        PrintedFigures(text,
                       "Reference mean: the mean of the 11 reference samples less one "
                       "lowest and one highest");
    const auto [ratio, ratio25k] = PrintedFigures(text, "Ratio: test mean / reference mean");
    const auto [level, level25k] = PrintedFigures(text, "LEAK level[^\\n]*second lowest");
    const auto [limit, limit25k] = PrintedFigures(text, "LEAK limit: Leak 1.5 x LEAK level");

    double sum = 0.0;
    for (const double value : test12k) {
        sum += value;
    }
    EXPECT_NEAR(testMean, sum / 20, 1e-4);
    sum = 0.0;
    // Skipping the first and last sorted values drops one lowest and one highest, which leaves
    // nine values to average.
    for (std::size_t i = 1; i + 1 < reference12k.size(); ++i) {
        sum += reference12k[i];
    }
    EXPECT_NEAR(referenceMean, sum / 9, 1e-4);
    // The ratio is printed with two decimals, so it may differ from the quotient by half a
    // hundredth. The extra 1e-6 absorbs floating-point error.
    EXPECT_NEAR(ratio, testMean / referenceMean, 0.005 + 1e-6);
    EXPECT_NEAR(ratio25k, testMean25k / referenceMean25k, 0.005 + 1e-6);
    // Both numbers are parsed from the page's digits, so the level must equal the table's second
    // lowest value exactly.
    EXPECT_EQ(level, reference12k[1]);
    EXPECT_NEAR(limit, 1.5 * level, 1e-4);
    EXPECT_NEAR(limit25k, 1.5 * level25k, 1e-4);
    // The figure the old record printed as its only reference level is not the ratio's.
    EXPECT_GT(std::abs(referenceMean - level), 0.5);
}

// The customer name and the tank description each hold the 500 "Acme" words. The contractor
// address is one 5000-character word that has to be broken.
TEST_F(ReportOutputTest, RecordWrapsLongTextsInsideThePage) {
    CJobData job = test::RecordJob();
    std::string name;
    while (name.size() < 5000) {
        name += "Acme Fuel ";
    }
    job.m_strCustName = name;
    job.m_strContAddress = std::string(5000, 'W');
    CTankInfo tank = test::RecordTank(20);
    tank.m_strDescription = name;
    const std::string pdf = File("long-record.pdf");
    WriteSheetPdf(Filled(test::RecordContents(job, tank)), pdf, CReportPages::Record);
    KeepImages(pdf, "report_record_long");
    const std::vector<CPdfPage> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 2u);
    ExpectWordsInsideTheirPages(pages);
    // Nothing is cut off: every word of both long texts is there, and every W of the word that
    // had to be broken.
    int acme = 0;
    std::size_t ws = 0;
    for (const CPdfPage& page : pages) {
        for (const CPdfWord& word : page.m_words) {
            acme += word.m_strText == "Acme";
            // Every W-only word counts toward the total, however the long word was broken across
            // lines.
            if (word.m_strText.find_first_not_of('W') == std::string::npos) {
                ws += word.m_strText.size();
            }
        }
    }
    // Five hundred "Acme" words in each of the two long texts make 1000.
    EXPECT_EQ(acme, 1000);
    EXPECT_EQ(ws, 5000u);
}

// With 150 test samples, the record tables run over at least three pages. Each sample number must
// appear exactly once, and every page must repeat the table's headings and carry its footer.
TEST_F(ReportOutputTest, RecordTablesGoOnOverTheNextPages) {
    const std::string pdf = File("many.pdf");
    WriteSheetPdf(Filled(test::RecordContents(test::RecordJob(), test::RecordTank(150))), pdf,
                  CReportPages::Record);
    const std::vector<CPdfPage> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 3u);
    ExpectWordsInsideTheirPages(pages);
    // Every sample number is printed once in the test table, the last one included.
    std::vector<int> seen(151, 0);
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
        const std::string text = PdfPageText(pdf, page);
        // Each page the tables go on over names them and their columns again.
        EXPECT_TRUE(std::regex_search(text, std::regex("TEST SAMPLES\\s+No\\. +12\\.5 kHz")))
            << page << "\n"
            << text;
        // Requiring 45.0000 after the value excludes reference rows. Reference sample 4 also reads
        // 21.5000, but its other band reads 43.0000.
        const std::regex row("\\b([0-9]+) +(21\\.5000|31\\.2500 +LEAK) +45\\.0000");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
             it != std::sregex_iterator(); ++it) {
            const int number = std::stoi((*it)[1]);
            // Keeps an unexpected number from writing past the end of seen.
            ASSERT_LE(number, 150);
            ++seen[number];
        }
    }
    for (int number = 1; number <= 150; ++number) {
        EXPECT_EQ(seen[number], 1) << number;
    }
    // The expected number has the same pieces as the inputs: UNSAVED with no user file, T2 for
    // tank index 1, the test date 20011204, and 1405 for 02:05PM.
    ExpectPageLines(pdf, "UNSAVED-T2-20011204-1405", static_cast<int>(pages.size()));
    EXPECT_NE(PdfPageText(pdf, static_cast<int>(pages.size())).find("Operator's signature:"),
              std::string::npos);
}

// Finds the sample-number column of each table and checks that every number's right edge lines up
// with its "No." heading.
TEST_F(ReportOutputTest, RecordNumbersEndAtTheRightOfTheirColumns) {
    const std::string pdf = File("aligned.pdf");
    WriteSheetPdf(Filled(test::RecordContents(test::RecordJob(), test::RecordTank(150))), pdf,
                  CReportPages::Record);
    // A sample's number: a word of digits with its 12.5 kHz value beside it on its line.
    const std::regex digits("[0-9]{1,3}");
    const std::regex value("[0-9]+\\.[0-9]{4}");
    const std::vector<CPdfWord> words = PdfWords(pdf);
    std::map<bool, std::vector<const CPdfWord*>> numbers;  // by table: reference, test
    for (const CPdfWord& word : words) {
        // Sample numbers are words of one to three digits.
        if (!std::regex_match(word.m_strText, digits)) {
            continue;
        }
        // A word counts as a sample number only when a four-decimal value starts within 60 points
        // to its right on the same line. That excludes footer numbers and other stray digits.
        const bool beside = std::any_of(words.begin(), words.end(), [&](const CPdfWord& next) {
            return std::abs(next.m_dTop - word.m_dTop) < 0.5 && next.m_dLeft > word.m_dRight &&
                   next.m_dLeft - word.m_dRight < 60 && std::regex_match(next.m_strText, value);
        });
        if (beside) {
            // Words left of 250 points belong to the reference table and the rest to the test
            // table. The map's key is therefore false for reference and true for test.
            numbers[word.m_dLeft > 250].push_back(&word);
        }
    }
    ASSERT_EQ(numbers.size(), 2u);
    for (const auto& [test, column] : numbers) {
        // The column's heading ends where its cells end.
        const auto heading = std::find_if(words.begin(), words.end(), [&](const CPdfWord& word) {
            return word.m_strText == "No." && (word.m_dLeft > 250) == test;
        });
        ASSERT_NE(heading, words.end());
        std::set<std::size_t> lengths;
        for (const CPdfWord* word : column) {
            lengths.insert(word->m_strText.size());
            EXPECT_NEAR(word->m_dRight, heading->m_dRight, 0.1) << word->m_strText;
        }
        // Test numbers 1 to 150 have one, two or three digits, and reference numbers 1 to 11 have
        // one or two. The column must hold that many widths, all right-aligned.
        EXPECT_EQ(lengths.size(), test ? 3u : 2u);
    }
}

// One filled workbook, printed three ways into the same file. The page widths and the first page's
// heading show which sheets were chosen.
TEST_F(ReportOutputTest, PagesChooseThePlotTheRecordOrBoth) {
    const CWorkbook& book = Filled(test::RecordContents(test::RecordJob(), test::RecordTank(20)));
    struct Case {
        CReportPages pages;
        std::vector<double> widths;
        const char* first;
    };
    const Case cases[] = {
        {CReportPages::Plot, {792.0}, "PLOT OF VERIZO TEST DATA"},
        {CReportPages::Record, {612.0}, "RECORD OF VERIZO TEST"},
        {CReportPages::All, {792.0, 612.0}, "PLOT OF VERIZO TEST DATA"},
    };
    for (const Case& c : cases) {
        const std::string pdf = File("pages.pdf");
        WriteSheetPdf(book, pdf, c.pages);
        std::vector<double> widths;
        for (const CPdfPage& page : PdfPages(pdf)) {
            widths.push_back(page.m_dWidth);
        }
        EXPECT_EQ(widths, c.widths) << c.first;
        EXPECT_NE(PdfPageText(pdf, 1).find(c.first), std::string::npos) << c.first;
        // Each page names the report and counts the pages of this document.
        ExpectPageLines(pdf, "UNSAVED-T2-20011204-1405", static_cast<int>(c.widths.size()));
    }
}

// Prints through a high-resolution printer set up from the first sheet, as print-to-file does.
// RenderReport must switch to upright paper for the record.
TEST_F(ReportOutputTest, PrinterGivesEachPageItsOwnPaper) {
    // What the print preview's "print to file" makes: the plot lying, the record standing.
    const CWorkbook& book = Filled(test::RecordContents(test::RecordJob(), test::RecordTank(20)));
    const std::vector<const CWorksheet*> sheets = PrintedSheets(book, CReportPages::All);
    ASSERT_EQ(sheets.size(), 2u);
    QPrinter printer(QPrinter::HighResolution);
    SetUpReportPrinter(printer, *sheets.front(), "");
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = File("printed.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    {
        QPainter painter(&printer);
        RenderReport(painter, printer, book, sheets);
    }
    std::vector<std::pair<double, double>> sizes;
    for (const CPdfPage& page : PdfPages(pdf)) {
        sizes.push_back({page.m_dWidth, page.m_dHeight});
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{792, 612}, {612, 792}}));
    EXPECT_NE(PdfPageText(pdf, 2).find("RECORD OF VERIZO TEST"), std::string::npos);
}

// A device that keeps its first paper, as the print preview does.
class CFixedPaperWriter : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    // Refuses every change of page layout, leaving the device on the paper it was first given.
    bool setPageLayout(const QPageLayout&) override { return false; }
};

TEST_F(ReportOutputTest, PaperThatCannotChangeShowsTheRecordWholeOnThePlotsPaper) {
    const CWorkbook& book = Filled(test::RecordContents(test::RecordJob(), test::RecordTank(20)));
    const std::vector<const CWorksheet*> sheets = PrintedSheets(book, CReportPages::All);
    const std::string pdf = File("preview.pdf");
    {
        CFixedPaperWriter writer(QString::fromStdString(pdf));
        // The base class's version is called directly, so the first paper is set despite the
        // override.
        writer.QPdfWriter::setPageLayout(SheetPageLayout(*sheets.front()));
        QPainter painter(&writer);
        RenderReport(painter, writer, book, sheets);
    }
    // Both pages stay 792 points wide. The record must then be fitted onto landscape paper with
    // all its words inside the page.
    const std::vector<CPdfPage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].m_dWidth, 792.0);
    ExpectWordsInsideTheirPages(pages);
    // The record's last line, under the sample tables, is still on its page.
    EXPECT_NE(PdfPageText(pdf, 2).find("Operator's signature"), std::string::npos);
}

// WriteXlsxEmptying clears the workbook as it writes. It must produce every archive member exactly
// as WriteXlsx does from an intact copy, and leave no cell behind.
TEST_F(ReportOutputTest, XlsxWrittenWhileEmptyingTheWorkbookIsTheSame) {
    // Formulas that read other sheets and rows of wrapped text, whose heights are measured.
    CJobData job = test::RecordJob();
    // A 900-character address wraps over several lines. The 300 samples give long tables, so row
    // heights and cross-sheet formulas are exercised.
    job.m_strCustAddress = std::string(900, 'w');
    const CWorkbook& kept = Filled(test::RecordContents(job, test::RecordTank(300)));
    // An independent copy through the text form, so emptying it leaves kept intact for the
    // comparison.
    const auto emptied = CWorkbook::FromText(kept.ToText());
    const std::string keptPath = File("kept.xlsx");
    const std::string emptiedPath = File("emptied.xlsx");
    WriteXlsx(kept, keptPath);
    WriteXlsxEmptying(*emptied, emptiedPath);

    std::istringstream members(test::RunText("unzip -Z1 '" + keptPath + "'"));
    int compared = 0;
    for (std::string member; std::getline(members, member);) {
        if (member == "docProps/core.xml") {
            continue;  // the time it was made
        }
        EXPECT_EQ(test::ZipMember(emptiedPath, member), test::ZipMember(keptPath, member))
            << member;
        ++compared;
    }
    // More than ten members compared shows the listing and the comparison really ran.
    EXPECT_GT(compared, 10);
    // After writing, every sheet of the emptied copy must hold no cell at all.
    for (const auto& sheet : emptied->Sheets()) {
        sheet->ForEachCell([&](const CCellPos& pos, const CCell&) {
            ADD_FAILURE() << sheet->Name() << " still holds " << FormatCellAddress(pos);
        });
    }
}

// Checks the record as a third sheet set up for upright letter paper. Every sheet must carry the
// footer. The spreadsheet program's print must put the record on one upright page.
TEST_F(ReportOutputTest, XlsxRecordSheetHoldsTheRecordOnUprightLetterPages) {
    CJobData job = test::RecordJob();
    job.m_strCustName = "=HYPERLINK(\"http://x\")";
    const std::string path = File("record.xlsx");
    WriteXlsx(Filled(test::RecordContents(job, test::RecordTank(20))), path);

    const std::string workbook = test::ZipMember(path, "xl/workbook.xml");
    EXPECT_TRUE(
        std::regex_search(workbook, std::regex("<sheet name=\"Plot\".*<sheet name=\"Plot Data\".*"
                                               "<sheet name=\"Record\"")))
        << workbook;
    const std::string record = test::ZipMember(path, "xl/worksheets/sheet3.xml");
    // paperSize 1 is letter in SpreadsheetML's paper codes.
    EXPECT_TRUE(std::regex_search(record, std::regex("<pageSetup [^>]*paperSize=\"1\""))) << record;
    EXPECT_FALSE(std::regex_search(record, std::regex("orientation=\"landscape\"")));
    EXPECT_NE(record.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos);
    // fitToPage with fitToHeight 0 fits the record to the page width while letting it run over as
    // many pages as it needs.
    EXPECT_NE(record.find("fitToHeight=\"0\""), std::string::npos) << record;
    EXPECT_EQ(record.find("<f>"), std::string::npos);
    // Every sheet prints the report's number and counts the pages, whichever is printed.
    for (const char* sheet :
         {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"}) {
        // In the footer codes, &C centres the text, &8 sets 8-point type, and &P and &N give the
        // page and the page count. The ampersands are escaped as &amp; in the XML.
        EXPECT_NE(test::ZipMember(path, sheet)
                      .find("<oddFooter>&amp;C&amp;8Report No. UNSAVED-T2-20011204-1405     Page "
                            "&amp;P of &amp;N</oddFooter>"),
                  std::string::npos)
            << sheet;
    }

    const std::vector<std::string> strings = SharedStrings(path);
    std::set<std::string> texts;
    // Collects the text of every shared-string cell on the record sheet, whatever its address.
    const std::regex cell("<c r=\"[A-Z]+[0-9]+\"[^>]* t=\"s\"[^>]*><v>([0-9]+)</v></c>");
    for (auto it = std::sregex_iterator(record.begin(), record.end(), cell);
         it != std::sregex_iterator(); ++it) {
        texts.insert(strings.at(std::stoul((*it)[1])));
    }
    for (const char* expected : {"RECORD OF VERIZO TEST",
                                 "=HYPERLINK(\"http://x\")",
                                 "Tight Tanks Inc",
                                 "937-555-0199",
                                 "Pat Smith",
                                 "UT-4711",
                                 "06/30/2027",
                                 "Fairborn, OH 45324",
                                 "T2 Diesel, south island",
                                 "TEST RESULT: FAIL",
                                 "OK",
                                 "2000.0 psi",
                                 "1.5",
                                 "400",
                                 "Test-Ref Points:",
                                 "11",
                                 "20.5000",
                                 "REFERENCE SAMPLES",
                                 "TEST SAMPLES",
                                 "LEAK",
                                 "Zevodu version 9.8.7",
                                 "Operator's signature:"}) {
        EXPECT_TRUE(texts.count(expected)) << expected;
    }
    // A spreadsheet program prints the record upright, as wide as the page, after the plot.
    const std::string dir = m_dir.path().toStdString();
    test::RunText("cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                  "/office --headless --convert-to pdf --outdir '" + dir + "' '" + path +
                  "' >/dev/null 2>&1");
    const std::vector<CPdfPage> printed = PdfPages(File("record.pdf"));
    ASSERT_GE(printed.size(), 3u);
    KeepImages(File("record.pdf"), "report_record_xlsx");
    // A page counts as part of the record when it shows the record's heading or its signature
    // line. Such a page must be upright letter.
    int recordPages = 0;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::string text = PdfPageText(File("record.pdf"), static_cast<int>(i) + 1);
        if (text.find("RECORD OF VERIZO TEST") != std::string::npos ||
            text.find("Operator's signature:") != std::string::npos) {
            ++recordPages;
            EXPECT_EQ(printed[i].m_dWidth, 612.0) << i;
            EXPECT_EQ(printed[i].m_dHeight, 792.0) << i;
        }
    }
    EXPECT_EQ(recordPages, 1) << "the record of 20 test samples prints on one page";
    for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_NE(PdfPageText(File("record.pdf"), static_cast<int>(i) + 1)
                      .find("Report No. UNSAVED-T2-20011204-1405"),
                  std::string::npos)
            << i;
    }
    ExpectWordsInsideTheirPages(printed);

    // The samples are numbers: test sample 4 of row 4 of the table is 31.25 beside its mark.
    EXPECT_TRUE(std::regex_search(record, std::regex("<c r=\"H([0-9]+)\"[^>]*><v>31.25</v></c>"
                                                     "<c r=\"I\\1\"[^>]* t=\"s\"")))
        << record;
}


// The labels under a chart's time axis, left to right: the numbers on the one line of the
// chart's half of the page that holds more than one of them (the value axis holds one a line).
std::vector<CPdfWord> TimeLabels(const std::vector<CPdfWord>& words, bool left) {
    const std::regex number("[0-9]+(\\.[0-9]+)?");
    std::map<long, std::vector<CPdfWord>> lines;
    for (const CPdfWord& word : words) {
        if ((word.m_dLeft < 396) == left && std::regex_match(word.m_strText, number)) {
            lines[std::lround(word.m_dTop * 2)].push_back(word);
        }
    }
    std::vector<CPdfWord> labels;
    for (auto& [top, line] : lines) {
        if (line.size() > labels.size()) {
            labels = line;
        }
    }
    std::sort(labels.begin(), labels.end(),
              [](const CPdfWord& a, const CPdfWord& b) { return a.m_dLeft < b.m_dLeft; });
    return labels;
}

// Each sample at its own minute, from the run's delay; at most ten labels at round times, none
// over another, in the PDF and in the .xlsx alike, whatever the length of the run.
TEST_F(ReportOutputTest, TimeAxisIsTheRunsOwnAndReadableAtAnyLength) {
    // Each case gives a run length and an optional delay, plus the PDF's expected time labels and
    // the .xlsx's label step and number format.
    struct Case {
        int count;
        std::optional<int> delay;
        std::vector<std::string> labels;
        const char* every;  // the .xlsx's label and tick spacing
        const char* format;
    };
    // The expected labels fit one sample per delay in milliseconds. With 60000, every second
    // sample is labelled 0, 2 and on to 18. With 1000, three samples make 0.05. Without a delay,
    // they fit six seconds a sample: five samples make half a minute, and 1000 samples give labels
    // every 100, from 0 to 90.
    const Case cases[] = {
        {25, std::nullopt, {"0.0", "0.5", "1.0", "1.5", "2.0"}, "5", "0.0"},
        {20, 1000, {"0.00", "0.05", "0.10", "0.15", "0.20", "0.25", "0.30"}, "3", "0.00"},
        {20, 60000, {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}, "2", "0"},
        // The most a chart plots: the template's chart macro reads 1000 rows.
        {1000,
         std::nullopt,
         {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"},
         "100",
         "0"},
    };
    for (const Case& c : cases) {
        const CWorkbook& book = Filled(test::TestContents(c.count, c.delay));
        const std::string pdf = File("time.pdf");
        WriteSheetPdf(book, pdf, CReportPages::Plot);
        const std::vector<CPdfWord> words = PdfWords(pdf);
        for (const bool left : {true, false}) {
            const std::vector<CPdfWord> labels = TimeLabels(words, left);
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                texts.push_back(labels[i].m_strText);
                if (i > 0) {
                    // Neighbouring labels must leave at least two points between them.
                    EXPECT_LT(labels[i - 1].m_dRight + 2, labels[i].m_dLeft) << c.count;
                }
                // Lying, and as large as the print's other small texts.
                EXPECT_GT(labels[i].m_dBottom - labels[i].m_dTop, 8.0) << c.count;
                EXPECT_LT(labels[i].m_dRight - labels[i].m_dLeft, 30.0) << c.count;
            }
            EXPECT_EQ(texts, c.labels) << c.count << (left ? " left" : " right");
        }
        const std::string xlsx = File("time.xlsx");
        WriteXlsx(book, xlsx);
        for (const char* name : {"xl/charts/chart1.xml", "xl/charts/chart2.xml"}) {
            const std::string chart = test::ZipMember(xlsx, name);
            // The .xlsx labels and ticks every c.every-th category, the same step the PDF uses.
            EXPECT_NE(chart.find(std::string("<c:tickLblSkip val=\"") + c.every + "\"/>"),
                      std::string::npos)
                << c.count << "\n"
                << chart;
            EXPECT_NE(chart.find(std::string("<c:tickMarkSkip val=\"") + c.every + "\"/>"),
                      std::string::npos)
                << c.count;
            EXPECT_NE(chart.find(std::string("formatCode=\"") + c.format + "\""), std::string::npos)
                << c.count;
        }
    }
}

// The record printed for values that differ below the fourth decimal: every LEAK mark can be
// redone from the printed value and limit, by the rule the page states.
TEST_F(ReportOutputTest, RecordLeakMarksFollowFromThePrintedFigures) {
    CTankInfo tank = test::RecordTank(20);
    tank.m_listReference = {{150.0, 40}, {150.7500015, 41}, {151.0, 42}, {152.0, 43}};
    for (std::size_t i = 0; i < tank.m_listTest.size(); ++i) {
        tank.m_listTest[i] = {i % 2 == 0 ? 150.750001 : 150.750002, 40.5};
    }
    CJudgementThresholds judged;
    judged.m_dLeak = 1.0;
    judged.m_nReferencePoints = 4;
    tank.m_judgedWith = judged;
    const std::string pdf = File("marks.pdf");
    WriteSheetPdf(Filled(test::RecordContents(test::RecordJob(), tank)), pdf, CReportPages::Record);
    const std::string text = PdfPageText(pdf, 1);
    // The limit is printed with enough decimals to tell the two test values apart, beside 41.0000,
    // the second lowest of the other band.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("LEAK limit: Leak 1 x LEAK level[^\\n]* 150\\.750001 +41\\.0000")))
        << text;
    const auto count = [&text](const std::string& pattern) {
        const std::regex row(pattern);
        return std::distance(std::sregex_iterator(text.begin(), text.end(), row),
                             std::sregex_iterator());
    };
    EXPECT_EQ(count("\\b[0-9]+ +150\\.750002 +LEAK +40\\.5000"), 10) << text;
    EXPECT_EQ(count("\\b[0-9]+ +150\\.750001 +40\\.5000"), 10) << text;
    EXPECT_NE(text.find("the decimals shown decide every mark"), std::string::npos) << text;
}

// A heading row is one holding a non-empty cell with a bottom border.
bool IsHeadingRow(const CWorksheet& sheet, int row) {
    bool heading = false;
    sheet.ForEachCell(
        [&](const CCellPos&, const CCell& cell) {
            heading = heading || (cell.m_format.m_bBottomBorder && !CWorksheet::IsEmpty(cell));
        },
        row, row);
    return heading;
}

// True when any cell of the row holds a number, as sample rows do.
bool HoldsNumber(const CWorksheet& sheet, int row) {
    bool number = false;
    sheet.ForEachCell([&](const CCellPos&,
                          const CCell& cell) { number = number || std::holds_alternative<double>(cell.m_value); },
                      row, row);
    return number;
}

// Whatever the number of samples: no page ends with a heading, headings repeated over a page
// stand over rows they head, and the signature lines share their page with the last samples.
TEST_F(ReportOutputTest, RecordHeadingsAlwaysStandOverTheirRows) {
    // A buffer that is only written to gives the writer a device to measure text on without making
    // a file.
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter device(&nowhere);
    // The resolution sets the device on which PlanSheet measures text.
    device.setResolution(600);
    CTankInfo tank = test::RecordTank(0);
    int splitTails = 0;
    for (int count = 12; count <= 110; ++count) {
        tank.m_listTest.push_back({count % 4 == 3 ? 31.25 : 21.5, 45.0});
        CRecordContents record =
            BuildRecordContents(test::RecordJob(), 1, tank, CEngineSettings{}, "9.8.7");
        // A previous-test line lengthens the record's head, so page breaks fall at other rows.
        record.m_fields[kRecPreviousTest] = "12/16/2026 06:17PM, GOOD";
        CWorkbook book;
        const CWorksheet& sheet = AddRecordSheet(book, record);
        int signature = 0;
        int lastSample = 0;
        sheet.ForEachCell([&](const CCellPos& pos, const CCell& cell) {
            if (const auto* text = std::get_if<std::string>(&cell.m_value);
                text != nullptr && *text == "Operator's signature:") {
                signature = pos.m_nRow;
            }
            // Numbers in column 7 mark sample rows. The last such row is the last sample.
            if (pos.m_nCol == 7 && std::holds_alternative<double>(cell.m_value)) {
                lastSample = pos.m_nRow;
            }
        });
        ASSERT_GT(signature, lastSample);
        const CSheetPlan plan = PlanSheet(book, sheet, &device);
        for (const CSheetPlan::CPage& page : plan.m_pages) {
            // A page of more than one row must not end with a heading, which would leave it apart
            // from the rows it heads.
            EXPECT_FALSE(page.m_nLast > page.m_nFirst && IsHeadingRow(sheet, page.m_nLast))
                << count << " samples: a page ends with a heading";
            // m_nHeadLast >= m_nHeadFirst means the page repeats a heading range. The first row
            // under it must then be a sample.
            if (page.m_nHeadLast >= page.m_nHeadFirst) {
                EXPECT_TRUE(HoldsNumber(sheet, page.m_nFirst))
                    << count << " samples: headings repeated over row " << page.m_nFirst;
            }
            // The signature's page must start at or above the last sample. Counting such pages
            // that are not the first shows that splits really happened.
            if (page.m_nFirst <= signature && signature <= page.m_nLast) {
                EXPECT_LE(page.m_nFirst, lastSample) << count << " samples";
                splitTails += page.m_nFirst > plan.m_pages.front().m_nFirst ? 1 : 0;
            }
        }
    }
    // The samples went over onto a second page, several times.
    EXPECT_GT(splitTails, 10);
}

// The preview shows every page as the PDF has it, each on its own paper, and says nothing of
// paper it cannot change.
TEST_F(ReportOutputTest, PreviewShowsEachPageOnItsOwnPaper) {
    const CWorkbook& book = Filled(test::RecordContents(test::RecordJob(), test::RecordTank(150)));
    const std::string pdf = File("all.pdf");
    WriteSheetPdf(book, pdf);
    const std::vector<CPdfPage> printed = PdfPages(pdf);
    ASSERT_GE(printed.size(), 3u);

    // Static, because a lambda passed as a QtMessageHandler must capture nothing to convert to a
    // function pointer.
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg) {
                warnings.push_back(text.toStdString());
            }
        });
    {
        CReportPreviewDlg preview(book, PrintedSheets(book, CReportPages::All), "");
        ASSERT_EQ(preview.PageCount(), static_cast<int>(printed.size()));
        for (int page = 0; page < preview.PageCount(); ++page) {
            CPreviewPageView& view = *preview.PageView(page);
            EXPECT_EQ(view.Paper(), QSizeF(printed[page].m_dWidth, printed[page].m_dHeight))
                << page;
            // Only the first page, the plot, lies wider than tall. All record pages stand.
            EXPECT_EQ(view.width() > view.height(), page == 0) << page;
            // Drawn, not blank.
            const QImage picture = view.Picture();
            // Shrinking the page to one smoothed grey pixel gives its average lightness. Anything
            // below 254 means something was drawn on the white page.
            EXPECT_LT(picture.convertToFormat(QImage::Format_Grayscale8)
                          .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .pixelColor(0, 0)
                          .lightness(),
                      254)
                << page;
        }
        const QSize before = preview.PageView(1)->size();
        preview.m_btnZoomIn->click();
        EXPECT_GT(preview.PageView(1)->width(), before.width());
        preview.m_btnZoomOut->click();
        // Zooming out after zooming in must return the view to exactly its earlier size.
        EXPECT_EQ(preview.PageView(1)->size(), before);
    }
    // The previous handler is restored only after the dialog is destroyed, so messages from its
    // teardown are caught too.
    qInstallMessageHandler(previous);
    // The message after << is evaluated only when the check fails, so front() is reached only when
    // warnings holds at least one entry.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A chart drawn small, or with large text as on a screen, labels fewer samples, so that its
// labels still stand side by side.
TEST_F(ReportOutputTest, ChartLabelsThinToFitTheirTextSize) {
    // One hundred samples let the label step be tested for both narrow charts and large text.
    const CWorkbook& book = Filled(test::TestContents(100));
    const CSheetChart& chart = book.FindSheet("Plot")->m_charts.front();
    QImage image(800, 400, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dots per inch
    image.setDotsPerMeterY(3780);
    // Returns the sample step between time labels that PlotChart picks for a chart of the given
    // width and label text size.
    const auto every = [&](double width, double text) {
        return PlotChart(&image, book, chart, QRectF(0, 0, width, 300), {text, text})
            .m_ticks.m_nEvery;
    };
    // At 800 wide with 9-point text, every tenth sample gets a label, giving ten labels.
    EXPECT_EQ(every(800, 9), 10);  // ten labels, a minute apart
    EXPECT_GT(every(160, 9), 10);
    EXPECT_GT(every(300, 24), every(300, 9));
    QPainter painter(&image);
    // The narrow chart with large text must still draw without error.
    DrawChart(painter, book, chart, QRectF(0, 0, 160, 300), {24, 24});
}

}  // namespace
}  // namespace zv
