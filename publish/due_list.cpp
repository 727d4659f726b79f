/*
 * Works out when each tank is next due for a test and writes the due list. Dates travel as
 * "YYYY-MM-DD" text; DayNumber turns them into day counts and DateOfDay turns counts back, so
 * adding an interval is plain arithmetic, and LocalToday gives today in the same count. TankDue
 * reduces one tank's runs to a CTankDue. DueList fills in the days overdue, keeps the entries
 * within reach and orders them. DueLine, or DueCsvHeader with DueCsvRow, then writes them in the
 * single column order of DueFields. ReadTestInterval supplies the interval that TankDue adds.
 */
#include "due_list.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "archive/archive_commands.h"
#include "base/c_locale.h"
#include "base/profile_reader.h"

namespace zv {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long DaysFromCivil(long year, unsigned month, unsigned day) {
    // Months are counted from March, so the leap day falls at the end of the counted year; January
    // and February therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years: year -1 gives (-1 - 399) / 400 = -1, not 0.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    // Day of the year counted from 1 March: 1 March gives (0 + 2) / 5 + 1 - 1 = 0, and 1 January
    // (month + 9 = 10) gives 1532 / 5 = 306.
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 134685 + 92 - 3 + 306 =
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Only used to allow 29 February. For example, 2024 is a leap year, 2100 is not and 2000 is.
bool IsLeap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Only spaces and tabs are stripped. Text made only of those gives the empty string, so a blank
// setting counts as unset.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An empty result means the run's start cannot be read as a date; TankDue then leaves that run out
// of every date decision.
std::string DayOf(const std::string& started) {
    return DayNumber(started) ? started.substr(0, 10) : std::string();
}

// The due line is split by tabs and ends at a newline, so any tab or line break inside a field
// becomes a space.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

// The one column order shared by DueLine and DueCsvRow, matching DueCsvHeader. Indexes 2, 3 and 5
// are customer, site and description.
std::vector<std::string> DueFields(const CDueEntry& entry) {
    return {entry.m_due.m_strDueDate,
            std::to_string(entry.m_nDaysOverdue),
            entry.m_strCustomer,
            entry.m_strSite,
            std::to_string(entry.m_nTank),
            entry.m_strDescription,
            entry.m_due.m_strLastVerdict,
            entry.m_due.m_strLastCompleteTest,
            entry.m_due.m_strReason};
}

// Only the customer, site and description columns are marked as job text for CsvField.
bool IsJobText(std::size_t column) {
    return column == 2 || column == 3 || column == 5;
}

}  // namespace

// problem is cleared first, so a non-empty problem alone marks a refusal; the return is then 0,
// and a caller must not use it as an interval.
int ReadTestInterval(const CProfileReader& profile, std::string& problem) {
    problem.clear();
    const std::string text =
        Trimmed(profile.GetProfileString("Archive", "TestInterval", ""));
    if (text.empty()) {
        return kDefaultTestIntervalDays;
    }
    long days = 0;
    // At most six characters, all of them digits, before stol: stol then cannot throw or overflow,
    // and signs, decimals and inner spaces are refused. For example, "0" passes this check but
    // fails days < 1, and "1000000" fails on its length.
    bool number = text.size() <= 6;
    for (const char c : text) {
        number = number && std::isdigit(static_cast<unsigned char>(c));
    }
    if (number) {
        days = std::stol(text);
    }
    if (!number || days < 1 || days > kMaxTestIntervalDays) {
        problem = "[Archive] TestInterval must be a whole number of days from 1 to " +
                  std::to_string(kMaxTestIntervalDays) + ", not \"" + text + "\"";
        return 0;
    }
    return static_cast<int>(days);
}

// The dashes and digits are checked before any conversion, so stol and stoi cannot throw here.
std::optional<long> DayNumber(const std::string& dateText) {
    if (dateText.size() < 10 || dateText[4] != '-' || dateText[7] != '-') {
        return std::nullopt;
    }
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(dateText[at]))) {
            return std::nullopt;
        }
    }
    const long year = std::stol(dateText.substr(0, 4));
    const auto month = static_cast<unsigned>(std::stoi(dateText.substr(5, 2)));
    const auto day = static_cast<unsigned>(std::stoi(dateText.substr(8, 2)));
    static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Rejects days a month does not have instead of rolling them over: 2023-02-29 and 2025-04-31
    // give nullopt, while 2024-02-29 is kept.
    if (month < 1 || month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) {
        return std::nullopt;
    }
    return DaysFromCivil(year, month, day);
}

// Works as the inverse of DaysFromCivil: day 0 gives "1970-01-01", which TankDue writes when it
// has no readable day at all.
std::string DateOfDay(long days) {
    // H. Hinnant's civil_from_days.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, as in DaysFromCivil, so mp 10 and 11 are January and February,
    // which the year step moves into the next year.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const long year = static_cast<long>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return FormatC("%04ld-%02u-%02u", year, month, day);
}

// Feeds the local calendar date to DaysFromCivil, so the count uses the same scale as DayNumber on
// a date text.
long LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DaysFromCivil(local.tm_year + 1900L, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

// Matches exactly and case-sensitively; the empty status and every other word count as not
// complete.
bool IsCompleteTestStatus(const std::string& status) {
    return status == "GOOD" || status == "FAIL" || status == "INPUT-FAILED";
}

// One pass collects three things: the earliest readable day of any run, the latest non-superseded
// test with a readable day, and the latest of those tests that is complete. "Latest" compares the
// m_strStarted text; on equal text the run met first is kept.
CTankDue TankDue(const std::vector<const CPublishRun*>& runs, int intervalDays) {
    CTankDue due;
    const CPublishRun* lastTest = nullptr;
    const CPublishRun* lastComplete = nullptr;
    std::string firstDay;
    for (const CPublishRun* run : runs) {
        const std::string day = DayOf(run->m_strStarted);
        // Comparing "YYYY-MM-DD" text orders the same way as comparing the dates.
        if (!day.empty() && (firstDay.empty() || day < firstDay)) {
            firstDay = day;
        }
        // Superseded runs still count toward the first day seen. A tank whose tests were all
        // superseded is therefore due from its first appearance.
        if (run->m_bSuperseded) {
            continue;
        }
        // References, and tests whose start cannot be read, give no verdict.
        if (run->m_kind != ERunKind::Test || day.empty()) {
            continue;
        }
        if (lastTest == nullptr || run->m_strStarted > lastTest->m_strStarted) {
            lastTest = run;
        }
        if (IsCompleteTestStatus(run->m_strStatus) &&
            (lastComplete == nullptr || run->m_strStarted > lastComplete->m_strStarted)) {
            lastComplete = run;
        }
    }
    if (lastComplete != nullptr) {
        due.m_strLastCompleteTest = DayOf(lastComplete->m_strStarted);
    }
    if (lastTest == nullptr) {
        // Never tested, or only at times that cannot be read: due since it was first seen, and
        // from the start of the calendar when not even that can be told.
        due.m_strDueDate = firstDay.empty() ? DateOfDay(0) : firstDay;
        due.m_strReason = "no test";
        return due;
    }
    due.m_strLastVerdict = lastTest->m_strStatus;
    due.m_strLastTest = DayOf(lastTest->m_strStarted);
    // Any last verdict other than GOOD, including FAIL, a cut-short status or an empty one, makes
    // the tank due from the day of that test, so it shows as overdue at once.
    if (lastTest->m_strStatus != "GOOD") {
        due.m_strDueDate = due.m_strLastTest;
        due.m_strReason = "last verdict " + (lastTest->m_strStatus.empty() ? std::string("none")
                                                                           : lastTest->m_strStatus);
        return due;
    }
    // The last test has a readable day here, because runs without one were skipped, so
    // dereferencing DayNumber is sound. For example, GOOD on 2025-03-04 with 365 days gives
    // 2026-03-04.
    due.m_strDueDate = DateOfDay(*DayNumber(due.m_strLastTest) + intervalDays);
    due.m_strReason =
        "tested " + due.m_strLastTest + ", every " + std::to_string(intervalDays) + " days";
    return due;
}

// Takes the entries by value so that the kept ones can be moved into the result. For example, with
// today 20000 and a due day of 20010, the entry is -10 days overdue: it is dropped with withinDays
// 7 and kept with 10.
std::vector<CDueEntry> DueList(std::vector<CDueEntry> tanks, long today, int withinDays) {
    std::vector<CDueEntry> list;
    for (CDueEntry& entry : tanks) {
        const std::optional<long> dueDay = DayNumber(entry.m_due.m_strDueDate);
        // A tank whose due date cannot be told is due now rather than never.
        entry.m_nDaysOverdue = dueDay ? today - *dueDay : 0;
        if (entry.m_nDaysOverdue >= -static_cast<long>(withinDays)) {
            list.push_back(std::move(entry));
        }
    }
    // stable_sort keeps the input order of entries that tie on days overdue, site and tank, so the
    // same input always gives the same list.
    std::stable_sort(list.begin(), list.end(), [](const CDueEntry& a, const CDueEntry& b) {
        if (a.m_nDaysOverdue != b.m_nDaysOverdue) {
            return a.m_nDaysOverdue > b.m_nDaysOverdue;
        }
        if (a.m_strSite != b.m_strSite) {
            return a.m_strSite < b.m_strSite;
        }
        return a.m_nTank < b.m_nTank;
    });
    return list;
}

// Fields are joined by tabs with no quoting, which is why OneLine removes tabs and line breaks
// from each field first.
std::string DueLine(const CDueEntry& entry) {
    const std::vector<std::string> fields = DueFields(entry);
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? "" : "\t") + OneLine(fields[i]);
    }
    return line + "\n";
}

// Ends in CR LF, the same as every DueCsvRow.
std::string DueCsvHeader() {
    return "Due date,Days overdue,Customer,Site,Tank,Description,Last verdict,Last complete "
           "test,Reason\r\n";
}

// Each field is quoted as CsvField decides, with the job-text flag set only for the customer, site
// and description columns.
std::string DueCsvRow(const CDueEntry& entry) {
    const std::vector<std::string> fields = DueFields(entry);
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        row += (i == 0 ? "" : ",") + CsvField(fields[i], IsJobText(i));
    }
    return row + "\r\n";
}

}  // namespace zv
