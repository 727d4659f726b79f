// When each tank is due for its next test. A tank is due when its last complete test is older
// than the company's test interval, when its last verdict is not GOOD, or when it has never had
// a test at all. Nothing here turns a missing or doubtful test into one that is not due.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "publish/publish_run.h"

namespace zv {

class CProfileReader;

// The days between two tests of a tank when the company sets none.
inline constexpr int kDefaultTestIntervalDays = 365;
inline constexpr int kMaxTestIntervalDays = 36500;

// [Archive] TestInterval: whole days from 1 to kMaxTestIntervalDays. A value that is no such
// number is refused (problem says why) rather than read as some other interval.
int ReadTestInterval(const CProfileReader& profile, std::string& problem);

// A calendar day as a count of days since 1970-01-01; nullopt for text that is no date
// ("YYYY-MM-DD", any time after it is ignored).
std::optional<long> DayNumber(const std::string& dateText);
// The day's date, "YYYY-MM-DD".
std::string DateOfDay(long day);
// Today in local time.
long LocalToday();

// A test ended with a verdict: GOOD, FAIL or INPUT-FAILED (not cut short, not unknown).
bool IsCompleteTestStatus(const std::string& status);

// Where a tank stands. Dates are "YYYY-MM-DD"; empty when there is none.
struct CTankDue {
    std::string m_strLastVerdict;       // of its last test that is not superseded; empty: none
    std::string m_strLastTest;          // the day of that test
    std::string m_strLastCompleteTest;  // the day of its last complete test
    std::string m_strDueDate;           // from this day on the tank is due
    // Why it is due from that day: "no complete test", "last verdict FAIL", "tested
    // 2025-03-04, every 365 days".
    std::string m_strReason;
};

// The standing of one tank from all its runs (any order); superseded runs do not count.
CTankDue TankDue(const std::vector<const CPublishRun*>& runs, int intervalDays);

// One line of the due list.
struct CDueEntry {
    std::string m_strCustomer;
    std::string m_strSite;
    int m_nTank = 0;
    std::string m_strDescription;
    CTankDue m_due;
    long m_nDaysOverdue = 0;  // negative: due in that many days
};

// The tanks due on today or within the days after it, the most overdue first (then by site
// and tank).
std::vector<CDueEntry> DueList(std::vector<CDueEntry> tanks, long today, int withinDays);

// The due list's columns and rows: plain lines separated by tabs, or CSV with a header (CR LF,
// job texts that a spreadsheet would run as formulas behind an apostrophe).
std::string DueLine(const CDueEntry& entry);
std::string DueCsvHeader();
std::string DueCsvRow(const CDueEntry& entry);

}  // namespace zv
