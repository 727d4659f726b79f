/*
 * Parses the date and time texts a tank record stores. ParseStoredDate and ParseStoredTime walk
 * the text with TakeDigits and Skip, which share one position that each moves past what it
 * accepts, and both refuse a text with characters left over. FourDigitYearDate rewrites a text
 * only when ParseStoredDate accepts it.
 */
#include "stored_date.h"

#include <array>
#include <cctype>

namespace zv {
namespace {

// The number of one to most digits at text[at], moving at past it; nullopt with fewer than
// least digits.
std::optional<int> TakeDigits(const std::string& text, std::size_t& at, std::size_t least,
                              std::size_t most) {
    int value = 0;
    std::size_t digits = 0;
    while (at < text.size() && digits < most &&
           std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        // Stops after most digits even when more follow: "123" with most 2 yields 12 and leaves at
        // on the "3".
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    return digits >= least ? std::optional(value) : std::nullopt;
}

bool Skip(const std::string& text, std::size_t& at, char wanted) {
    if (at < text.size() && text[at] == wanted) {
        ++at;
        return true;
    }
    return false;
}

}  // namespace

std::optional<CStoredDate> ParseStoredDate(const std::string& text) {
    std::size_t at = 0;
    const std::optional<int> month = TakeDigits(text, at, 1, 2);
    if (!month || !Skip(text, at, '/')) {
        return std::nullopt;
    }
    const std::optional<int> day = TakeDigits(text, at, 1, 2);
    if (!day || !Skip(text, at, '/')) {
        return std::nullopt;
    }
    // The year takes exactly two digits, and nothing may follow it.
    const std::optional<int> year = TakeDigits(text, at, 2, 2);
    if (!year || at != text.size()) {
        return std::nullopt;
    }
    // The pivot of the C library's "%y": 69 to 99 are the 1900s, 00 to 68 the 2000s.
    const int fullYear = *year >= 69 ? 1900 + *year : 2000 + *year;
    // Gregorian rule: 2000 is a leap year, so "2/29/00" is accepted while "2/29/01" is refused
    // below.
    const bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1 ||
        *day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    return CStoredDate{*month, *day, fullYear};
}

std::optional<int> ParseStoredTime(const std::string& text) {
    std::size_t at = 0;
    const std::optional<int> hour = TakeDigits(text, at, 1, 2);
    if (!hour || !Skip(text, at, ':')) {
        return std::nullopt;
    }
    const std::optional<int> minute = TakeDigits(text, at, 2, 2);
    // Exactly two characters must follow the minutes, the second an M in either case.
    if (!minute || *hour < 1 || *hour > 12 || *minute > 59 || text.size() != at + 2 ||
        std::toupper(static_cast<unsigned char>(text[at + 1])) != 'M') {
        return std::nullopt;
    }
    const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    if (half != 'A' && half != 'P') {
        return std::nullopt;
    }
    // 12 AM becomes hour 0 and 12 PM stays 12: "12:05AM" gives 5, "1:30pm" gives 1330.
    return (*hour % 12 + (half == 'P' ? 12 : 0)) * 100 + *minute;
}

std::string FourDigitYearDate(const std::string& text) {
    const std::optional<CStoredDate> date = ParseStoredDate(text);
    // Keeps the text through its last '/' so a one-digit month or day stays as written: "1/5/99"
    // gives "1/5/1999".
    return date ? text.substr(0, text.rfind('/') + 1) + std::to_string(date->m_nYear) : text;
}

}  // namespace zv
