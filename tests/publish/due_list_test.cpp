/*
 * Checks the due rule and the due list. Each case builds archived runs dated a number of days
 * before a fixed day and turns them into a publish model. DueList then decides which tanks are
 * due, by how many days, and with what reason. Further tests check the order of the list and its
 * look-ahead window, the text and CSV rows, the conversion between dates and day numbers, and how
 * the test interval is read from a profile.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/profile_reader.h"
#include "publish/due_list.h"
#include "publish/site_model.h"
#include "publish_test_support.h"

namespace zv {
namespace {

using testing::ArchivedRun;
using testing::ERun;

// value() throws std::bad_optional_access when DayNumber refuses the text, so only well-formed
// dates belong here. Day("1970-01-01") is 0, as DaysAndDates checks.
long Day(const std::string& date) {
    return DayNumber(date).value();
}

// The day interval days before today, at ten in the morning.
std::string DaysBefore(long today, long days) {
    // With today = Day("2026-06-15") and days = 400, this gives the date 400 days earlier with
    // "T10:00:00" appended, the start-time form ArchivedRun takes.
    return DateOfDay(today - days) + "T10:00:00";
}

// One archived run of a case: its kind, how many days before today it started, and whether it is
// marked superseded before the model is built.
struct CStep {
    ERun m_kind;
    long m_nDaysAgo;
    bool m_bSuperseded = false;
};

// m_nDaysOverdue and m_reason are only checked when m_bDue is set. m_reason is matched as the
// start of the entry's reason, not the whole of it.
struct CDueCase {
    const char* m_name;
    std::vector<CStep> m_runs;
    int m_nInterval;
    bool m_bDue;
    long m_nDaysOverdue;  // when due
    const char* m_reason;
};

class DueRuleTest : public ::testing::TestWithParam<CDueCase> {};

// Every run is for tank 2 at one site, so the model must hold exactly one tank. DueList with a
// look-ahead of 0 keeps only tanks already due. For example, a GOOD run 400 days ago with an
// interval of 365 is 400 - 365 = 35 days overdue.
TEST_P(DueRuleTest, TankIsDueByTheCompanysRule) {
    const CDueCase& c = GetParam();
    const long today = Day("2026-06-15");
    std::vector<CPublishRun> runs;
    for (const CStep& step : c.m_runs) {
        CPublishRun run = PublishRunFromRecord(
            ArchivedRun(step.m_kind, "Acme", "1 Harbour Road", 2, DaysBefore(today, step.m_nDaysAgo)));
        run.m_bSuperseded = step.m_bSuperseded;
        runs.push_back(run);
    }
    const CPublishModel model = BuildPublishModel(runs, c.m_nInterval);
    ASSERT_EQ(model.m_tanks.size(), 1u);
    const std::vector<CDueEntry> due = DueList(DueEntries(model), today, 0);
    ASSERT_EQ(due.size(), c.m_bDue ? 1u : 0u);
    if (c.m_bDue) {
        EXPECT_EQ(due[0].m_nDaysOverdue, c.m_nDaysOverdue);
        // rfind with position 0 can only match at the start, so this passes exactly when the
        // reason begins with the expected text.
        EXPECT_EQ(due[0].m_due.m_strReason.rfind(c.m_reason, 0), 0u) << due[0].m_due.m_strReason;
    }
}

// A test exactly interval days ago is due with 0 days overdue. A FAIL counts from its own day: 10
// days ago gives 10. A superseded FAIL drops out, leaving a GOOD from 30 days ago that is within
// 365. An interval of 30 against a test 45 days ago gives 15.
INSTANTIATE_TEST_SUITE_P(
    Rules, DueRuleTest,
    ::testing::Values(
        CDueCase{"TestedLongerAgoThanTheInterval",
                 {{ERun::Reference, 400}, {ERun::Good, 400}}, 365, true, 35, "tested"},
        CDueCase{"TestedWithinTheInterval", {{ERun::Good, 300}}, 365, false, 0, ""},
        CDueCase{"DueOnTheDayTheIntervalEnds", {{ERun::Good, 365}}, 365, true, 0, "tested"},
        CDueCase{"AFailIsDueAtOnce", {{ERun::Good, 100}, {ERun::Fail, 10}}, 365, true, 10,
                 "last verdict FAIL"},
        CDueCase{"OnlyAReference", {{ERun::Reference, 20}}, 365, true, 20, "no test"},
        CDueCase{"AnIncompleteRetestAfterAGood",
                 {{ERun::Good, 30}, {ERun::NoReference, 5}}, 365, true, 5, "last verdict"},
        CDueCase{"ASupersededFailDoesNotCount",
                 {{ERun::Good, 30}, {ERun::Fail, 10, true}}, 365, false, 0, ""},
        CDueCase{"AShortIntervalOfTheCompany", {{ERun::Good, 45}}, 30, true, 15, "tested"}),
    [](const auto& info) { return std::string(info.param.m_name); });

// Tests 500 and 370 days old are 135 and 5 days over 365, so "1 Quay" comes before "3 Quay". With
// 30 days of look-ahead, the 350-day test is due in 15 days: -15 days overdue, due 2026-06-30. The
// 100-day test stays out either way.
TEST(DueListTest, MostOverdueFirstAndWithinAddsTheNextDays) {
    const long today = Day("2026-06-15");
    std::vector<CPublishRun> runs;
    const std::pair<const char*, long> tested[] = {
        {"3 Quay", 370}, {"1 Quay", 500}, {"2 Quay", 350}, {"4 Quay", 100}};
    for (const auto& [site, days] : tested) {
        runs.push_back(
            PublishRunFromRecord(ArchivedRun(ERun::Good, "Acme", site, 1, DaysBefore(today, days))));
    }
    const CPublishModel model = BuildPublishModel(runs, 365);
    std::vector<std::string> order;
    for (const CDueEntry& entry : DueList(DueEntries(model), today, 0)) {
        order.push_back(entry.m_strSite);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1 Quay, Springfield", "3 Quay, Springfield"}));
    const std::vector<CDueEntry> within = DueList(DueEntries(model), today, 30);
    ASSERT_EQ(within.size(), 3u);
    EXPECT_EQ(within[2].m_strSite, "2 Quay, Springfield");
    EXPECT_EQ(within[2].m_nDaysOverdue, -15);
    EXPECT_EQ(within[2].m_due.m_strDueDate, "2026-06-30");
}

// The text line turns the tab in the description into a space. The CSV row keeps that tab. It puts
// an apostrophe before the leading '=', doubles the quotes, quotes the field that holds a comma,
// and ends in CRLF.
TEST(DueListTest, LinesAndCsvCarryTheSameColumns) {
    CDueEntry entry;
    entry.m_strCustomer = "=HYPERLINK(\"x\")";
    entry.m_strSite = "1 Quay, Springfield";
    entry.m_nTank = 3;
    entry.m_strDescription = "Diesel\tsouth";
    entry.m_due = {"FAIL", "2026-06-05", "2026-01-02", "2026-06-05", "last verdict FAIL"};
    entry.m_nDaysOverdue = 10;
    EXPECT_EQ(DueLine(entry),
              "2026-06-05\t10\t=HYPERLINK(\"x\")\t1 Quay, Springfield\t3\tDiesel south\tFAIL\t"
              "2026-01-02\tlast verdict FAIL\n");
    EXPECT_EQ(DueCsvRow(entry),
              "2026-06-05,10,\"'=HYPERLINK(\"\"x\"\")\",\"1 Quay, Springfield\",3,Diesel\tsouth,"
              "FAIL,2026-01-02,last verdict FAIL\r\n");
    EXPECT_EQ(DueCsvHeader().substr(0, 22), "Due date,Days overdue,");
}

// 2024 is a leap year and 2100 is not, being a century not divisible by 400, while 2000 is. A time
// after the date is accepted. Impossible days or months, a two-digit year, other separators and
// empty text are all refused.
TEST(DueListTest, DaysAndDates) {
    EXPECT_EQ(Day("1970-01-01"), 0);
    EXPECT_EQ(Day("2024-03-01") - Day("2024-02-28"), 2);  // a leap year
    EXPECT_EQ(Day("2100-03-01") - Day("2100-02-28"), 1);  // none
    EXPECT_EQ(DateOfDay(Day("2000-02-29")), "2000-02-29");
    EXPECT_EQ(DateOfDay(Day("2026-12-31T23:59:59") + 1), "2027-01-01");
    for (const char* wrong : {"2025-02-29", "2025-13-01", "2025-00-10", "25-01-01", "2025/01/01",
                              ""}) {
        EXPECT_FALSE(DayNumber(wrong)) << wrong;
    }
}

using Values = std::map<std::string, std::string>;

// A profile whose strings are looked up under "section/key". Every integer read gets the caller's
// default, so only the string path is exercised.
class MapProfile : public CProfileReader {
public:
    explicit MapProfile(std::map<std::string, std::string> values) : m_values(std::move(values)) {}
    int GetProfileInt(const std::string&, const std::string&, int defaultValue) const override {
        return defaultValue;
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override {
        const auto found = m_values.find(section + "/" + key);
        return found == m_values.end() ? defaultValue : found->second;
    }

private:
    std::map<std::string, std::string> m_values;
};

// Without the key, the default comes back with no problem. Spaces around a number are accepted.
// Zero, negatives, fractions, text, trailing letters and values from 36501 up each leave a problem
// naming the key.
TEST(DueListTest, TestIntervalIsAWholeNumberOfDaysOrRefused) {
    std::string problem;
    EXPECT_EQ(ReadTestInterval(MapProfile(Values{}), problem), kDefaultTestIntervalDays);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ReadTestInterval(MapProfile(Values{{"Archive/TestInterval", " 30 "}}), problem), 30);
    EXPECT_EQ(problem, "");
    for (const char* wrong : {"0", "abc", "-5", "1.5", "36501", "99999999", "12abc"}) {
        ReadTestInterval(MapProfile(Values{{"Archive/TestInterval", wrong}}), problem);
        EXPECT_NE(problem.find("TestInterval"), std::string::npos) << wrong;
    }
}

}  // namespace
}  // namespace zv
