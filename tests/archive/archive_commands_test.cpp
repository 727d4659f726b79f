// The archive's command-line modes: what they accept, how they print, and that any archive
// fault ends them with status 2 and the reason.
#include "archive/archive_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "archive_test_support.h"
#include "job/error_reporter.h"
#include "job/user_file.h"

namespace zv {
namespace {

using testing::CPrivateHome;
using testing::MakeRecord;

TEST(ArchiveCommandParseTest, AcceptsAndRefuses) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // a piece of the error; "" when accepted
    };
    const Case cases[] = {
        {{"--archive-import", "/a", "/b c"}, ""},
        {{"--archive-import"}, "needs one folder"},
        {{"--archive-import", "/a", "--site"}, "folders only"},
        {{"--archive-search"}, ""},
        {{"--archive-search", "--customer", "acme", "--site", "main", "--tank", "2", "--verdict",
          "fail", "--since", "2025-01-01", "--until", "2025-12-31", "--format", "csv"},
         ""},
        {{"--archive-search", "--tank", "5"}, "1 to 4"},
        {{"--archive-search", "--tank", "0"}, "1 to 4"},
        {{"--archive-search", "--since", "2025-1-1"}, "YYYY-MM-DD"},
        {{"--archive-search", "--until", "2025-13-01"}, "YYYY-MM-DD"},
        {{"--archive-search", "--since", "2025-02-30"}, "YYYY-MM-DD"},
        {{"--archive-search", "--since", "2025-02-29"}, "YYYY-MM-DD"},
        {{"--archive-search", "--since", "2024-02-29"}, ""},
        {{"--archive-search", "--since", "1900-02-29"}, "YYYY-MM-DD"},
        {{"--archive-search", "--since", "2000-02-29"}, ""},
        {{"--archive-search", "--until", "2025-04-31"}, "YYYY-MM-DD"},
        {{"--archive-search", "--until", "2025-12-31"}, ""},
        {{"--archive-search", "--since", "2025-01-00"}, "YYYY-MM-DD"},
        {{"--archive-search", "--verdict", "FAILED"},
         "--verdict takes one of GOOD, FAIL, INPUT-FAILED, INCOMPLETE, UNKNOWN, OK, LOW, HIGH, "
         "NOISEY (in any letter case), not \"FAILED\""},
        {{"--archive-search", "--verdict", "input-failed"}, ""},
        {{"--archive-search", "--verdict", "Incomplete"}, ""},
        {{"--archive-search", "--verdict", "noisey"}, ""},
        {{"--archive-search", "--verdict", "GOO"}, "--verdict takes one of"},
        {{"--archive-search", "--format", "xml"}, "csv or text"},
        {{"--archive-search", "--customer"}, "needs a value"},
        {{"--archive-search", "--color", "red"}, "unknown option --color"},
        {{"--archive-history", "--site", "main", "--tank", "1"}, ""},
        {{"--archive-history", "--site", "main"}, "needs --site and --tank"},
        {{"--archive-history", "--site", "main", "--tank", "1", "--customer", "x"},
         "--site and --tank only"},
        {{"--archive-sync"}, ""},
        {{"--archive-sync", "now"}, "goes alone"},
        {{"--archive-fly"}, "unknown option --archive-fly"},
        {{"--tank", "1", "--archive-search"}, "must come first"},
    };
    for (const Case& c : cases) {
        std::string error;
        const CArchiveCommand command = ParseArchiveCommand(c.arguments, error);
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.arguments.front();
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    const CArchiveCommand search = ParseArchiveCommand(
        {"--archive-search", "--tank", "2", "--verdict", "fail", "--format", "csv"}, error);
    EXPECT_EQ(search.m_mode, CArchiveCommand::Mode::Search);
    EXPECT_EQ(search.m_query.m_tank, 2);
    EXPECT_EQ(search.m_query.m_strVerdict, "fail");
    EXPECT_TRUE(search.m_bCsv);
    EXPECT_TRUE(IsArchiveCommand({"--archive-sync"}));
    EXPECT_FALSE(IsArchiveCommand({"--report", "x.usr"}));
}

TEST(ArchiveOutputTest, CsvQuotesWhatNeedsIt) {
    CArchiveRecord record = MakeRecord("/jobs/a,b.usr", 2, "2026-05-04T14:05:00",
                                       "Smith, \"Big\" Oil", "Line 1\nLine 2");
    record.m_job.m_strSiteCity.clear();
    record.m_strDescription = "plain";
    record.m_dMeanRatio25k = std::nan("");
    record.m_strRunId = "0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516";
    EXPECT_EQ(SearchCsvRow(record),
              "2026-05-04T14:05:00,\"Smith, \"\"Big\"\" Oil\",\"Line 1\nLine 2\",2,plain,test,"
              "GOOD,20,1.11,,\"/jobs/a,b.usr\",0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516,,\r\n");
    EXPECT_EQ(SearchCsvHeader(),
              "Date and time,Customer,Site,Tank,Description,Kind,Status,Samples,"
              "Mean ratio 12.5 kHz,Mean ratio 25 kHz,User file,Run id,Tester,Superseded\r\n");
    EXPECT_EQ(SearchLine(record),
              "2026-05-04T14:05:00\tSmith, \"Big\" Oil\tLine 1 Line 2\t2\tplain\ttest\tGOOD\t20\t"
              "1.11\t\t/jobs/a,b.usr\t0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516\t\t\n");
    EXPECT_EQ(HistoryLine(record), "2026-05-04T14:05:00\ttest\tGOOD\t1.11\t\tLine 1 Line 2\t\n");
    // A run a later one replaced says so.
    record.m_strTester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
    record.m_bSuperseded = true;
    EXPECT_EQ(HistoryLine(record),
              "2026-05-04T14:05:00\ttest\tGOOD\t1.11\t\tLine 1 Line 2\tsuperseded\n");
    EXPECT_EQ(SearchLine(record).substr(SearchLine(record).find("/jobs/a,b.usr")),
              "/jobs/a,b.usr\t0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516\t"
              "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b\tsuperseded\n");
    record.m_strTester.clear();
    record.m_bSuperseded = false;

    // A job text a spreadsheet would run stays text; numbers stay numbers.
    record.m_job.m_strCustName = "=HYPERLINK(\"x\")";
    record.m_strDescription = "-5 l";
    record.m_dMeanRatio12k = -0.5;
    EXPECT_EQ(SearchCsvRow(record),
              "2026-05-04T14:05:00,\"'=HYPERLINK(\"\"x\"\")\",\"Line 1\nLine 2\",2,'-5 l,test,"
              "GOOD,20,-0.50,,\"/jobs/a,b.usr\",0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516,,\r\n");
}

class ArchiveCommandRunTest : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& arguments) {
        std::string error;
        const CArchiveCommand command = ParseArchiveCommand(arguments, error);
        EXPECT_EQ(error, "");
        m_out.str("");
        m_err.str("");
        return RunArchiveCommand(
            command,
            [this] {
                return OpenArchive(CArchiveConfig{m_home.File(), m_strUrl, {}});
            },
            CEngineSettings{}, {}, m_out, m_err);
    }

    CPrivateHome m_home;
    std::string m_strUrl;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(ArchiveCommandRunTest, SearchAndHistoryPrintTheRuns) {
    OpenSqliteArchive(m_home.File())
        ->Save({MakeRecord("/j/b.usr", 1, "2026-02-01T10:00:00"),
                MakeRecord("/j/a.usr", 1, "2025-02-01T10:00:00", "Other"),
                MakeRecord("/j/a.usr", 2, "2025-02-01T11:00:00", "Other")});
    EXPECT_EQ(Run({"--archive-search", "--customer", "other", "--format", "csv"}), 0);
    const std::string csv = m_out.str();
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
    EXPECT_EQ(Run({"--archive-history", "--site", "main st 1, SPRINGFIELD", "--tank", "1"}), 0);
    EXPECT_EQ(m_out.str(),
              "2025-02-01T10:00:00\ttest\tGOOD\t1.11\t1.05\tMain St 1, Springfield\t\n"
              "2026-02-01T10:00:00\ttest\tGOOD\t1.11\t1.05\tMain St 1, Springfield\t\n");
    EXPECT_EQ(m_err.str(), "");
    // A part of the site finds no history, and says how the site is written.
    EXPECT_EQ(Run({"--archive-history", "--site", "main st", "--tank", "1"}), 0);
    EXPECT_EQ(m_out.str(), "");
    EXPECT_NE(m_err.str().find("as --archive-search prints it"), std::string::npos) << m_err.str();
    EXPECT_EQ(Run({"--archive-sync"}), 0);
    EXPECT_EQ(m_out.str(), "sent 0 runs; 0 waiting\n");
}

TEST_F(ArchiveCommandRunTest, AnArchiveFaultEndsWithStatusTwoAndTheReason) {
    std::filesystem::create_directories(m_home.File());  // a folder where the file belongs
    EXPECT_EQ(Run({"--archive-search"}), 2);
    EXPECT_NE(m_err.str().find("not a regular file"), std::string::npos) << m_err.str();

    std::filesystem::remove(m_home.File());
    m_strUrl = "postgresql://tech:hunter2@localhost/tests";
    EXPECT_EQ(Run({"--archive-sync"}), 2);
    EXPECT_NE(m_err.str().find("password"), std::string::npos);
    EXPECT_EQ(m_err.str().find("hunter2"), std::string::npos);

    // A server that is not there: the search cannot be answered.
    m_strUrl = "host=" + (m_home.Dir().Path() / "nothing").string() + " dbname=none";
    EXPECT_EQ(Run({"--archive-search"}), 2);
    EXPECT_NE(m_err.str().find("could not be reached"), std::string::npos) << m_err.str();
    const std::string said = m_err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

class CQuietReporter : public CErrorReporter {
public:
    void ReportError(const std::string&) override {}
};

TEST_F(ArchiveCommandRunTest, ImportTakesWhatItCanAndEndsWithFourWhenAFileWasNotRead) {
    testing::CTestDir jobs;
    CJobData job;
    CTankArray tanks;
    job.m_strCustName = std::string("Ann\0a", 5);  // a NUL in an old job file
    tanks[0].m_strTestDate = "05/04/26";
    tanks[0].m_strTestTime = "02:05PM";
    tanks[0].m_listReference = testing::Samples(11, 50.0);
    CQuietReporter reporter;
    const std::string good = (jobs / "good.usr").string();
    ASSERT_TRUE(SaveUserFile(good, job, tanks, reporter));
    EXPECT_EQ(Run({"--archive-import", jobs.Path().string()}), 0);
    EXPECT_EQ(m_out.str(), "took 1 job and 1 tank (1 run)\n");
    EXPECT_EQ(m_err.str(), "Zevodu: " + good +
                               ": the customer held a NUL or a byte that is no character; "
                               "the archive keeps U+FFFD in its place\n");

    testing::WriteFile(jobs / "huge.usr", "");
    std::filesystem::resize_file(jobs / "huge.usr", 17u * 1024 * 1024);
    EXPECT_EQ(Run({"--archive-import", jobs.Path().string(), (jobs / "missing").string()}),
              kExitArchivePartly);
    EXPECT_EQ(m_out.str(), "took 1 job and 1 tank (1 run)\n");
    EXPECT_NE(m_err.str().find("could not read " + (jobs / "huge.usr").string()), std::string::npos)
        << m_err.str();
    EXPECT_NE(m_err.str().find("could not read " + (jobs / "missing").string()), std::string::npos)
        << m_err.str();

    // Nothing readable at all is no success either.
    std::filesystem::remove(good);
    EXPECT_EQ(Run({"--archive-import", jobs.Path().string()}), kExitArchivePartly);
    EXPECT_EQ(m_out.str(), "took 0 jobs and 0 tanks (0 runs)\n");
    CArchiveQuery anna;
    anna.m_strCustomer =
        "ann\xEF\xBF\xBD"
        "a";
    EXPECT_EQ(OpenSqliteArchive(m_home.File())->Search(anna).size(), 1u);
}

}  // namespace
}  // namespace zv
