// The date and time a tank record stores ("%m/%d/%y", "%I:%M%p") read as calendar values.
#pragma once

#include <optional>
#include <string>

namespace zv {

struct CStoredDate {
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nYear = 0;  // four digits
};

// A date as the tank record stores it, a real day of the calendar: years 69 to 99 are 19xx, 00
// to 68 are 20xx. A month or day of one digit is taken too.
std::optional<CStoredDate> ParseStoredDate(const std::string& text);

// Hours and minutes of a time as the tank record stores it, on the 24-hour clock as hhmm.
std::optional<int> ParseStoredTime(const std::string& text);

// A date stored as "%m/%d/%y" with its year in four digits: "12/04/01" gives "12/04/2001"
// (years 69 to 99 are 19xx, 00 to 68 are 20xx). A month or day of one digit is taken too; any
// text that is no such date is returned as it stands.
std::string FourDigitYearDate(const std::string& text);

}  // namespace zv
