/*
 * Checks the command-line publishing modes. The tests parse and refuse arguments, and run the due
 * list and the site publish against an archive of five known runs on 2026-06-15. The same
 * expectations run on a local SQLite archive and, when a test server is named, on a server schema.
 * Output and errors are captured in string streams. The exit code is 0 on success and 2 for a
 * refused interval or an archive that cannot be opened.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "archive/archive_test_support.h"
#include "base/profile_reader.h"
#include "publish/due_list.h"
#include "publish/publish_commands.h"
#include "publish_test_support.h"

namespace zv {
namespace {

using testing::ArchivedRun;
using testing::ERun;

struct CParseCase {
    std::vector<std::string> m_arguments;
    const char* m_error;  // a part of it; "" when accepted
};

// Each argument list must be recognised as a publish command before it is parsed. The error must
// then be empty or contain the expected fragment. A mode that is not a publish mode is not
// recognised.
TEST(PublishCommandTest, ArgumentsAreCheckedBeforeAnythingIsDone) {
    const CParseCase cases[] = {
        {{"--archive-publish", "/tmp/site"}, ""},
        {{"--archive-publish", "/tmp/site", "--no-records"}, ""},
        {{"--archive-publish"}, "needs the folder"},
        {{"--archive-publish", "a", "b"}, "one folder"},
        {{"--archive-publish", "a", "--format", "csv"}, "not \"--format\""},
        {{"--archive-due"}, ""},
        {{"--archive-due", "--within", "30", "--format", "csv"}, ""},
        {{"--archive-due", "--within", "-3"}, "--within takes a number of days"},
        {{"--archive-due", "--within", "1e3"}, "--within takes a number of days"},
        {{"--archive-due", "--within"}, "needs a value"},
        {{"--archive-due", "--format", "html"}, "--format takes csv or text"},
        {{"--archive-due", "--site", "x"}, "--within and --format only"},
        {{"--tank", "1", "--archive-due"}, "must come first"},
    };
    for (const CParseCase& c : cases) {
        std::string error;
        ASSERT_TRUE(IsPublishCommand(c.m_arguments));
        const CPublishCommand command = ParsePublishCommand(c.m_arguments, error);
        if (std::string(c.m_error).empty()) {
            EXPECT_EQ(error, "") << c.m_arguments.back();
        } else {
            EXPECT_NE(error.find(c.m_error), std::string::npos) << error;
        }
    }
    std::string error;
    const CPublishCommand due =
        ParsePublishCommand({"--archive-due", "--within", "30", "--format", "csv"}, error);
    EXPECT_EQ(due.m_nWithinDays, 30);
    EXPECT_TRUE(due.m_bCsv);
    EXPECT_FALSE(IsPublishCommand({"--archive-search"}));
}

// Answers only Archive/TestInterval with the given text. Every other key falls back to the
// default.
class CIntervalProfile : public CDefaultProfile {
public:
    explicit CIntervalProfile(std::string interval) : m_strInterval(std::move(interval)) {}
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override {
        return section == "Archive" && key == "TestInterval" ? m_strInterval : defaultValue;
    }

private:
    std::string m_strInterval;
};

// Measured from 2026-06-15: tank 1 was tested 410 days ago, tank 2 45 days ago, tank 3 failed 5
// days ago, and tank 4 has only a reference from 1 day ago. That makes two sites, four tanks and
// five runs.
std::vector<CArchiveRecord> Runs() {
    return {
        ArchivedRun(ERun::Reference, "Acme", "1 Quay", 1, "2025-05-01T09:00:00"),
        ArchivedRun(ERun::Good, "Acme", "1 Quay", 1, "2025-05-01T09:30:00"),  // 410 days
        ArchivedRun(ERun::Good, "Acme", "1 Quay", 2, "2026-05-01T09:30:00"),  // 45 days
        ArchivedRun(ERun::Fail, "Zeta Oil", "9 Pier", 3, "2026-06-10T11:00:00"),
        ArchivedRun(ERun::Reference, "Zeta Oil", "9 Pier", 4, "2026-06-14T11:00:00"),
    };
}

// Runs a mode on an archive holding Runs(), on the day 2026-06-15.
int RunMode(const std::vector<std::string>& arguments, const std::function<std::unique_ptr<CArchive>()>& open,
        const std::string& interval, std::string& out, std::string& err) {
    // Parsing must succeed here. The day and the version are fixed, so the output can be compared
    // as text.
    std::string error;
    const CPublishCommand command = ParsePublishCommand(arguments, error);
    EXPECT_EQ(error, "");
    const CIntervalProfile profile(interval);
    CPublishSetting setting;
    setting.m_profile = &profile;
    setting.m_nToday = DayNumber("2026-06-15").value();
    setting.m_strVersion = "1.4.0.0";
    std::ostringstream output;
    std::ostringstream errors;
    const int code = RunPublishCommand(command, open, setting, output, errors);
    out = output.str();
    err = errors.str();
    return code;
}

// By default, tanks 1, 3 and 4 are due at 45, 5 and 1 days. With 350 days of look-ahead, tank 2,
// due in 365 - 45 = 320 days, adds a row after the CSV header. An interval of 30 makes tank 2
// overdue by 15. A second publish into the same folder writes no files.
void ExpectDueListAndSite(const std::function<std::unique_ptr<CArchive>()>& open,
                          const std::filesystem::path& folder) {
    std::string out;
    std::string err;
    ASSERT_EQ(RunMode({"--archive-due"}, open, "", out, err), 0) << err;
    // Sorted by how overdue: 410 days tested with 365 is 45 days over.
    ASSERT_EQ(out.substr(0, out.find('\n')),
              "2026-05-01\t45\tAcme\t1 Quay, Springfield\t1\tDiesel 10000 l\tGOOD\t2025-05-01\t"
              "tested 2025-05-01, every 365 days");
    EXPECT_NE(out.find("\t5\tZeta Oil\t9 Pier, Springfield\t3\t"), std::string::npos);
    EXPECT_NE(out.find("\t1\tZeta Oil\t9 Pier, Springfield\t4\t"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);

    ASSERT_EQ(RunMode({"--archive-due", "--within", "350", "--format", "csv"}, open, "", out, err), 0);
    EXPECT_EQ(out.rfind(DueCsvHeader(), 0), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5);  // tank 2, due in 320 days
    EXPECT_NE(out.find(",-320,Acme,"), std::string::npos);

    ASSERT_EQ(RunMode({"--archive-due"}, open, "30", out, err), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);

    EXPECT_EQ(RunMode({"--archive-due"}, open, "a year", out, err), 2);
    EXPECT_NE(err.find("TestInterval"), std::string::npos);

    ASSERT_EQ(RunMode({"--archive-publish", folder.string()}, open, "", out, err), 0) << err;
    EXPECT_EQ(out.rfind("published 2 sites, 4 tanks and 5 runs to ", 0), 0u) << out;
    EXPECT_NE(out.find("; 3 tanks due"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "index.html"));
    ASSERT_EQ(RunMode({"--archive-publish", folder.string()}, open, "", out, err), 0) << err;
    EXPECT_NE(out.find(": 0 files written"), std::string::npos) << out;
}

TEST(PublishCommandTest, DueListAndSiteOfALocalArchive) {
    testing::CPrivateHome home;
    OpenSqliteArchive(home.File())->Save(Runs());
    ExpectDueListAndSite([&home] { return OpenSqliteArchive(home.File()); },
                         home.Dir() / "site");

    std::string out;
    std::string err;
    // An open that throws must give exit code 2, with the error text after the program's name
    // prefix.
    EXPECT_EQ(RunMode({"--archive-due"}, [&home]() -> std::unique_ptr<CArchive> {
                  throw CArchiveError("the archive cannot be opened");
              }, "", out, err),
              2);
    EXPECT_EQ(err, "Zevodu: the archive cannot be opened\n");
}

TEST(PublishCommandTest, DueListAndSiteOfTheCompanysServer) {
    // Skipped unless a server is named. The records go to a scratch schema, and the config pairs
    // the local file with that schema's URL.
    if (testing::TestServer().empty()) {
        GTEST_SKIP() << "ZEVODU_TEST_PG names no server";
    }
    testing::CPrivateHome home;
    testing::CScratchSchema schema(testing::TestServer());
    const CArchiveConfig config{home.File(), schema.Url()};
    OpenArchive(config)->Save(Runs());
    ExpectDueListAndSite([&config] { return OpenArchive(config); }, home.Dir() / "site");
}

}  // namespace
}  // namespace zv
