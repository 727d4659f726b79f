/*
 * Tests CTankInfo. The constructor stamps a date and time from a time_t, and SetResultWord and
 * GetResultWord map result words to numbers and back. Copy assignment, appending and clearing are
 * also covered. The TankInfoTime fixture pins TZ to UTC and restores TZ and the C locale
 * afterwards, so the expected stamps do not depend on the host.
 */
#include "job/tank_info.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

namespace zv {
namespace {

// 4 July 2011, 14:05:00 UTC.
std::time_t JulyFourth() {
    // tm_year counts from 1900 and tm_mon from zero, and timegm reads the fields as UTC whatever
    // TZ holds.
    std::tm moment{};
    moment.tm_year = 2011 - 1900;
    moment.tm_mon = 6;
    moment.tm_mday = 4;
    moment.tm_hour = 14;
    moment.tm_min = 5;
    return timegm(&moment);
}

class TankInfoTime : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied before setenv, which may invalidate the pointer. An unset TZ is kept
        // distinct from an empty one, so TearDown restores the exact state.
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        m_tz = m_hadTz ? tz : "";
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Saved so that a test switching the locale cannot leak it into later tests.
        m_locale = std::setlocale(LC_ALL, nullptr);
    }
    void TearDown() override {
        std::setlocale(LC_ALL, m_locale.c_str());
        if (m_hadTz) {
            ::setenv("TZ", m_tz.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    bool m_hadTz = false;
    std::string m_tz;
    std::string m_locale;
};

TEST_F(TankInfoTime, RecordIsStampedWithTwoDigitDateAndTwelveHourTime) {
    // Date as mm/dd/yy and time as hh:mm with AM/PM on a 12-hour clock: 14:05 becomes 02:05PM.
    const CTankInfo tank(JulyFourth());
    EXPECT_EQ(tank.m_strTestDate, "07/04/11");
    EXPECT_EQ(tank.m_strTestTime, "02:05PM");
}

TEST_F(TankInfoTime, StampIgnoresTheUserLocale) {
    // Skips rather than fails when the locale is absent, since the check is about ignoring it.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed (scripts/install-deps generates it)";
    }
    const CTankInfo tank(JulyFourth());
    EXPECT_EQ(tank.m_strTestDate, "07/04/11");
    EXPECT_EQ(tank.m_strTestTime, "02:05PM");
}

TEST_F(TankInfoTime, RecordsAMinuteApartDifferInTime) {
    const CTankInfo first(JulyFourth());
    // Sixty seconds later moves the minute, so the stamp carries minutes and not a coarser unit.
    const CTankInfo second(JulyFourth() + 60);
    EXPECT_EQ(second.m_strTestTime, "02:06PM");
    EXPECT_NE(first.m_strTestTime, second.m_strTestTime);
}

TEST(TankInfo, FreshRecordHasNoVerdictsSamplesOrTexts) {
    const CTankInfo tank;
    EXPECT_EQ(tank.m_nReferenceStatus, -1);
    EXPECT_EQ(tank.m_nTestResult, -1);
    EXPECT_TRUE(tank.m_listReference.empty());
    EXPECT_TRUE(tank.m_listTest.empty());
    EXPECT_TRUE(tank.m_strConfigFile.empty());
    EXPECT_TRUE(tank.m_strSpare7.empty());
    EXPECT_EQ(tank.m_dResultValue4, 0.0);
    // Eight and seven characters match the mm/dd/yy and hh:mmPM forms of the stamp.
    EXPECT_EQ(tank.m_strTestDate.size(), 8u);
    EXPECT_EQ(tank.m_strTestTime.size(), 7u);
}

// Only whole, case-insensitive GOOD, FAIL and INPUT-FAILED map to 0, 1 and 2; prefixes,
// extensions, LEAK and the empty word all give -1.
TEST(TankInfo, SetResultWordIgnoresCaseAndMapsEverythingElseToUnknown) {
    const struct {
        const char* word;
        int result;
    } cases[] = {
        {"good", 0},         {"Good", 0},         {"GOOD", 0},   {"fail", 1},   {"FaIl", 1},
        {"LEAK", -1},        {"UNKNOWN", -1},     {"", -1},      {"GOODS", -1}, {"GOO", -1},
        {"INPUT-FAILED", 2}, {"input-failed", 2}, {"INPUT", -1},
    };
    for (const auto& c : cases) {
        CTankInfo tank;
        // The starting value always differs from the expected one (0 starts at 1, -1 at 2), so a
        // SetResultWord that changed nothing cannot pass.
        tank.m_nTestResult = 1 - c.result;  // something else than expected
        tank.SetResultWord(c.word);
        EXPECT_EQ(tank.m_nTestResult, c.result) << '"' << c.word << '"';
    }
}

// Results outside 0 to 2, including -1 and 3, read UNKNOWN, or an empty word when the blank form
// is asked for.
TEST(TankInfo, GetResultWordGivesBlankOrUnknownForEveryOtherResult) {
    const struct {
        int result;
        const char* word;
        const char* blankForm;
    } cases[] = {
        {0, "GOOD", "GOOD"}, {1, "FAIL", "FAIL"}, {2, "INPUT-FAILED", "INPUT-FAILED"},
        {-1, "UNKNOWN", ""}, {3, "UNKNOWN", ""},
    };
    for (const auto& c : cases) {
        CTankInfo tank;
        tank.m_nTestResult = c.result;
        EXPECT_EQ(tank.GetResultWord(false), c.word) << c.result;
        EXPECT_EQ(tank.GetResultWord(true), c.blankForm) << c.result;
    }
}

TEST(TankInfo, AssignmentCopiesSeriesAndStaysIndependent) {
    CTankInfo source;
    for (int i = 0; i < 5; ++i) {
        source.m_listReference.push_back({1.0 + i, 10.0 + i});
    }
    for (int i = 0; i < 3; ++i) {
        source.m_listTest.push_back({2.0 + i, 20.0 + i});
    }
    source.m_strDescription = "Diesel 1";
    source.m_nTestResult = 1;
    source.m_strTestTime = "09:00AM";

    CTankInfo target;
    target.m_listReference.push_back({99.0, 99.0});
    target.m_listTest.assign(7, {98.0, 98.0});
    // The target's earlier samples (one reference, seven test) must be replaced, not appended to.
    target = source;

    ASSERT_EQ(target.m_listReference.size(), 5u);
    ASSERT_EQ(target.m_listTest.size(), 3u);
    EXPECT_EQ(target.m_listReference[4].m_dBand12k, 5.0);
    EXPECT_EQ(target.m_listTest[2].m_dBand25k, 22.0);
    EXPECT_EQ(target.m_strDescription, "Diesel 1");
    EXPECT_EQ(target.m_nTestResult, 1);
    EXPECT_EQ(target.m_strTestTime, "09:00AM");

    // Changing the source or clearing the target afterwards proves the two records share no sample
    // storage.
    source.m_listReference.push_back({7.0, 7.0});
    source.m_listTest[0].m_dBand12k = -1.0;
    target.m_listTest.clear();
    EXPECT_EQ(target.m_listReference.size(), 5u);
    EXPECT_EQ(source.m_listTest.size(), 3u);
    EXPECT_EQ(source.m_listTest[0].m_dBand12k, -1.0);
}

TEST(TankInfo, AppendingKeepsEarlierSamplesInPlace) {
    CTankInfo tank;
    tank.m_listReference.push_back({1.0, 2.0});
    const CSample* first = &tank.m_listReference.front();
    // A thousand appends must not move the first sample, so pointers to earlier samples stay valid
    // as a run grows.
    for (int i = 0; i < 1000; ++i) {
        tank.m_listReference.push_back({0.0, 0.0});
    }
    EXPECT_EQ(first, &tank.m_listReference.front());
    EXPECT_EQ(first->m_dBand25k, 2.0);
}

TEST(TankInfo, ClearingResetsOnlyItsOwnVerdictAndOnlyWhenThereWereSamples) {
    CTankInfo tank;
    tank.m_nReferenceStatus = 2;
    tank.m_nTestResult = 0;
    // With empty runs, clearing reports false and leaves both verdicts as set.
    EXPECT_FALSE(tank.ClearTest());
    EXPECT_FALSE(tank.ClearReference());
    EXPECT_EQ(tank.m_nTestResult, 0);
    EXPECT_EQ(tank.m_nReferenceStatus, 2);

    tank.m_listReference.push_back({1.0, 1.0});
    tank.m_listTest.push_back({2.0, 2.0});
    // Clearing the reference resets only the reference status and leaves the test run and its
    // result alone.
    EXPECT_TRUE(tank.ClearReference());
    EXPECT_EQ(tank.m_nReferenceStatus, -1);
    EXPECT_EQ(tank.m_nTestResult, 0);
    EXPECT_EQ(tank.m_listTest.size(), 1u);
    EXPECT_TRUE(tank.ClearTest());
    EXPECT_EQ(tank.m_nTestResult, -1);
    EXPECT_TRUE(tank.m_listTest.empty());
}

}  // namespace
}  // namespace zv
