/*
 * Runs the command-line report end to end on a job saved into a temporary directory and reads back
 * what it wrote, with pdftotext and pdfinfo for PDFs and by opening zip members for workbooks.
 * SetUp saves a job whose second tank has reference and test samples, its kept thresholds, a date
 * and a time, and whose third tank has reference samples only. Each test calls RunHeadlessReport
 * with the job path, a one-based tank number and an output path. Success returns 0 and names the
 * output on the output stream. Failure returns 2, gives the reason on the error stream, and leaves
 * either no file or the earlier file as it was.
 */
#include "report/headless_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "analysis/fake_profile.h"
#include "job/error_reporter.h"
#include "job/user_file.h"
#include "qt_test_app.h"
#include "report_files.h"

namespace zv {
namespace {

// Turns any error the save reports into a test failure, on top of the false return that the ASSERT
// catches.
class CFailOnError : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { ADD_FAILURE() << text; }
};

class HeadlessReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object must exist before any report paints or measures text.
        test::EnsureQtApp();
        ASSERT_TRUE(m_dir.isValid());
        CJobData job;
        job.m_strCustName = "Acme Fuel";
        job.m_strCustCity = "Dayton";
        job.m_strCustState = "OH";
        job.m_strCustZip = "45402";
        CTankArray tanks;
        // Command-line tank "2" is this index 1, which is why the report number carries T2.
        tanks[1] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        tanks[1].m_strDescription = "North diesel";
        // A short run, judged GOOD with the thresholds it keeps: one leak tolerated.
        CJudgementThresholds judged;
        judged.m_nReferencePoints = 2;
        judged.m_nPoints = 2;
        judged.m_nMax = 1;
        tanks[1].m_judgedWith = judged;
        // With this date and time the report number reads job-T2-20011204-1405: "12/04/01" is read
        // as month, day and two-digit year, and "02:05PM" as 14:05.
        tanks[1].m_strTestDate = "12/04/01";
        tanks[1].m_strTestTime = "02:05PM";
        // Reference samples but no test run, so asking for tank "3" must fail with "has no data".
        tanks[2] = test::MakeTank({10, 20}, {});
        // The report number's "job" comes from this file name.
        m_strJob = File("job.usr");
        CFailOnError reporter;
        ASSERT_TRUE(SaveUserFile(m_strJob, job, tanks, reporter));
    }
    // Paths inside the temporary directory, which QTemporaryDir removes when the fixture is
    // destroyed.
    std::string File(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // Clears both streams first, so each assertion sees only this run's output; the request lists
    // no pages, so the default selection applies.
    int Run(const std::string& job, const std::string& tank, const std::string& output) {
        m_out.str({});
        m_err.str({});
        return RunHeadlessReport({job, tank, output}, m_profile, m_out, m_err);
    }

    QTemporaryDir m_dir;
    testing::FakeProfile m_profile;
    std::string m_strJob;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(HeadlessReportTest, WritesPdfOrXlsxByExtension) {
    // The upper-case extension checks that the output type is matched regardless of case.
    const std::string pdf = File("tank2.PDF");
    ASSERT_EQ(Run(m_strJob, "2", pdf), 0) << m_err.str();
    EXPECT_NE(m_out.str().find(pdf), std::string::npos);
    const std::string text = test::RunText("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find("TEST RESULT = GOOD"), std::string::npos) << text;
    EXPECT_NE(text.find("12kHz DETECTION RATIO = 1.50"), std::string::npos) << text;
    EXPECT_NE(text.find("North diesel"), std::string::npos) << text;
    // The number of this tank test, from the job's file name, as any reprint carries it.
    EXPECT_NE(text.find("Report No. job-T2-20011204-1405"), std::string::npos) << text;

    const std::string xlsx = File("tank2.xlsx");
    ASSERT_EQ(Run(m_strJob, "2", xlsx), 0) << m_err.str();
    EXPECT_NE(
        test::ZipMember(xlsx, "xl/worksheets/sheet1.xml").find("Report No. job-T2-20011204-1405"),
        std::string::npos);
    const std::string chart = test::ZipMember(xlsx, "xl/charts/chart1.xml") +
                              test::ZipMember(xlsx, "xl/charts/chart2.xml");
    // The two test samples fill rows 6 and 7 of the Plot Data sheet, and the charts' series must
    // cite exactly those rows.
    EXPECT_NE(chart.find("'Plot Data'!$F$6:$F$7"), std::string::npos);
    EXPECT_NE(chart.find("'Plot Data'!$I$6:$I$7"), std::string::npos);
}

// The settings changed since the test; the record prints the thresholds the tank keeps.
TEST_F(HeadlessReportTest, WritesThePagesAskedForWithTheThresholdsThatJudgedTheTest) {
    // The settings now say Leak 2.5, yet every record must print 1.5, the value held in the
    // thresholds the tank kept.
    m_profile.Text("Test-Threshold", "Leak", "2.5");
    struct Case {
        CReportPages pages;
        const char* output;
        // A PDF has two pages for All and one for Plot or Record.
        int pdfPages;  // 0 for the workbook
        bool record;
    };
    const Case cases[] = {
        {CReportPages::All, "all.pdf", 2, true},       {CReportPages::Plot, "plot.pdf", 1, false},
        {CReportPages::Record, "record.pdf", 1, true}, {CReportPages::All, "all.xlsx", 0, true},
        {CReportPages::Plot, "plot.xlsx", 0, false},
    };
    for (const Case& c : cases) {
        const std::string output = File(c.output);
        m_out.str({});
        m_err.str({});
        ASSERT_EQ(RunHeadlessReport({m_strJob, "2", output, c.pages}, m_profile, m_out, m_err), 0)
            << c.output << ": " << m_err.str();
        std::string text;
        if (c.pdfPages > 0) {
            const std::string info = test::RunText("pdfinfo '" + output + "' 2>&1");
            EXPECT_NE(info.find("Pages:           " + std::to_string(c.pdfPages) + "\n"),
                      std::string::npos)
                << c.output << "\n"
                << info;
            text = test::RunText("pdftotext -layout '" + output + "' - 2>&1");
            // The plot's title appears in every PDF except the one that asks only for the record.
            EXPECT_EQ(text.find("PLOT OF VERIZO TEST DATA") != std::string::npos,
                      c.pages != CReportPages::Record)
                << c.output;
        } else {
            // A workbook is checked through its sheet list and shared strings; the Record sheet
            // must exist exactly when the record was asked for.
            text = test::ZipMember(output, "xl/workbook.xml") +
                   test::ZipMember(output, "xl/sharedStrings.xml");
            EXPECT_EQ(text.find("<sheet name=\"Record\"") != std::string::npos, c.record)
                << c.output;
        }
        EXPECT_EQ(text.find("RECORD OF VERIZO TEST") != std::string::npos, c.record) << c.output;
        if (c.record) {
            EXPECT_NE(text.find("North diesel"), std::string::npos) << c.output;
            // In a workbook the label and the value are separate shared strings, so the pattern
            // allows the closing and opening tags between them.
            EXPECT_TRUE(std::regex_search(text, std::regex("Leak: *(</t></si><si><t>)?1\\.5")))
                << c.output << "\n"
                << text;
        }
    }
}

TEST_F(HeadlessReportTest, FailuresExitNonZeroWithAReason) {
    struct Case {
        const char* name;
        std::string job;
        std::string tank;
        std::string output;
        const char* reason;
    };
    // Every case must exit with 2 and leave no output file; an unwritable path is reported by
    // naming the path itself.
    const Case cases[] = {
        {"missing job", File("nope.usr"), "2", File("a.pdf"), "could not be loaded"},
        {"tank without test data", m_strJob, "3", File("b.pdf"), "has no data"},
        {"fresh tank", m_strJob, "1", File("c.xlsx"), "has no data"},
        {"tank number", m_strJob, "5", File("d.pdf"), "1 to 4"},
        {"unwritable output", m_strJob, "2", "/nonexistent-dir/e.pdf", "/nonexistent-dir/e.pdf"},
        {"unwritable xlsx", m_strJob, "2", "/nonexistent-dir/e.xlsx", "/nonexistent-dir/e.xlsx"},
        {"other extension", m_strJob, "2", File("f.doc"), ".pdf or .xlsx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.job, c.tank, c.output), 2) << c.name;
        EXPECT_NE(m_err.str().find(c.reason), std::string::npos) << c.name << ": " << m_err.str();
        EXPECT_FALSE(std::filesystem::exists(c.output)) << c.name;
    }
}

// Tank "1" holds one sample over kMaxReportSamples and tank "2" exactly that many: the limit is
// inclusive, and a refused tank leaves no file behind.
TEST_F(HeadlessReportTest, TankBeyondTheSampleLimitIsRefusedBeforeAnythingIsWritten) {
    CJobData job;
    CTankArray tanks;
    tanks[0] = test::MakeTank({10, 20, 30}, {});
    tanks[0].m_listTest.assign(kMaxReportSamples + 1, {25, 50});
    tanks[1] = test::MakeTank({10, 20, 30}, {});
    tanks[1].m_listTest.assign(kMaxReportSamples, {25, 50});
    const std::string path = File("big.usr");
    CFailOnError reporter;
    ASSERT_TRUE(SaveUserFile(path, job, tanks, reporter));
    EXPECT_EQ(Run(path, "1", File("big.pdf")), 2);
    EXPECT_NE(m_err.str().find("at most 100000 in each series"), std::string::npos) << m_err.str();
    EXPECT_FALSE(std::filesystem::exists(File("big.pdf")));
    EXPECT_EQ(Run(path, "2", File("limit.xlsx")), 0) << m_err.str();
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string, since the failed stream yields no characters.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HeadlessReportTest, OutputThatCannotBeWrittenWholeFailsAndKeepsWhatWasThere) {
    // Each output already holds an earlier report (or is something no report may replace): a
    // failure leaves it as it was, says why, and writes no success line.
    std::filesystem::create_symlink("/dev/full", File("full.pdf"));
    std::filesystem::create_symlink("/dev/full", File("full.xlsx"));
    // A FIFO with no reader would block any open for writing, so the refusal has to come before
    // the output is opened or the test hangs.
    ASSERT_EQ(::mkfifo(File("fifo.pdf").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string output;
        const char* reason;
    };
    const Case cases[] = {
        {"pdf through a link to a device", File("full.pdf"), "is not a regular file"},
        {"xlsx through a link to a device", File("full.xlsx"), "is not a regular file"},
        {"a FIFO named like the output", File("fifo.pdf"), "is not a regular file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(m_strJob, "2", c.output), 2) << c.name;
        // An empty output stream means no success line was printed.
        EXPECT_EQ(m_out.str(), "") << c.name;
        EXPECT_NE(m_err.str().find(c.output + " " + c.reason), std::string::npos)
            << c.name << ": " << m_err.str();
    }
    // The link itself must still point at the device, not be replaced by a regular file.
    EXPECT_EQ(std::filesystem::read_symlink(File("full.pdf")), "/dev/full");
}

// A report written through a link, or under another spelling, onto a file the program reads
// would replace it: the job's own files, the board file and the recording a board plays.
TEST_F(HeadlessReportTest, OutputThatIsAnInputIsRefusedAndTheInputKept) {
    const std::string board = File("boards.ini");
    const std::string recording = File("site.raw");
    // The board file names the recording, and both are handed to the report as files it must not
    // overwrite.
    std::ofstream(board) << "[Board0]\nRecording = site.raw\n";
    std::ofstream(recording) << "2048\n";
    const std::vector<CProtectedFile> boardInputs{
        {board, "the board configuration file (" + board + ")"},
        {recording, "the recording " + recording}};
    struct Case {
        const char* link;
        std::string target;
        std::string what;
    } const cases[] = {
        {"out.pdf", File("job.ul1"), "a file of the job (" + File("job.ul1") + ")"},
        {"out.xlsx", File("job.ul1"), "a file of the job (" + File("job.ul1") + ")"},
        {"user.pdf", m_strJob, "a file of the job (" + m_strJob + ")"},
        {"press.xlsx", File("job.pr4"), "a file of the job (" + File("job.pr4") + ")"},
        {"boards.pdf", board, "the board configuration file (" + board + ")"},
        {"site.xlsx", recording, "the recording " + recording},
    };
    for (const Case& c : cases) {
        const std::string output = File(c.link);
        const std::string before = Contents(c.target);
        std::filesystem::create_symlink(c.target, output);
        m_out.str({});
        m_err.str({});
        CReportRequest request{m_strJob, "2", output};
        request.m_testerInputs = boardInputs;
        EXPECT_EQ(RunHeadlessReport(request, m_profile, m_out, m_err), 2) << c.link;
        // The whole error stream must be this one line, naming the output and what it would have
        // replaced.
        EXPECT_EQ(m_err.str(), "Zevodu: " + output + " is " + c.what + "; choose another name.\n");
        EXPECT_EQ(m_out.str(), "");
        // The target's bytes must be unchanged after the refused run.
        EXPECT_TRUE(Contents(c.target) == before) << c.link;
    }
}

TEST_F(HeadlessReportTest, FullDiskFailsWithExit2AndKeepsTheEarlierReport) {
    for (const char* name : {"full-disk.pdf"}) {
        const std::string output = File(name);
        // A first successful run provides the earlier report that the failing run must leave
        // intact.
        ASSERT_EQ(Run(m_strJob, "2", output), 0) << m_err.str();
        const std::string earlier = Contents(output);
        // The child may write no file as large as the report: the disk is full for it. The
        // template's working copy, far smaller, still fits.
        int pipeEnds[2];
        // The child's streams live in its own memory, so it sends their text back through this
        // pipe.
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // One byte less than the earlier report, so the new report can never be written whole.
            const rlim_t size = earlier.size() - 1;
            const rlimit limit{size, size};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const int code = Run(m_strJob, "2", output);
            const std::string said = m_out.str() + m_err.str();
            (void)!::write(pipeEnds[1], said.data(), said.size());
            ::_exit(code);
        }
        ::close(pipeEnds[1]);
        std::string said;
        char chunk[512];
        for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
            said.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << name;
        EXPECT_EQ(WEXITSTATUS(status), 2) << name << ": " << said;
        // A success line would start with "Wrote"; the failed run must not print one.
        EXPECT_EQ(said.find("Wrote"), std::string::npos) << name << ": " << said;
        EXPECT_NE(said.find(output), std::string::npos) << name << ": " << said;
        EXPECT_TRUE(Contents(output) == earlier) << name;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_dir.path().toStdString())) {
        ++entries;
    }
    // A temporary file left behind by the failed write would push the count to 15.
    EXPECT_EQ(entries, 14u) << "the job's 13 files and the report; no temporary file";
}

}  // namespace
}  // namespace zv
