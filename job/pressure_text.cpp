#include "pressure_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zv {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EndsWithUnit(std::string_view text) {
    constexpr std::string_view kUnit = "psi";
    if (text.size() < kUnit.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - kUnit.size());
    for (std::size_t i = 0; i < kUnit.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kUnit[i]) {
            return false;
        }
    }
    return true;
}

// Skips a run of digits from at; returns how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t& at) {
    const std::size_t from = at;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at - from;
}

}  // namespace

std::optional<double> ParsePressure(std::string_view text) {
    text = Trimmed(text);
    if (EndsWithUnit(text)) {
        text = Trimmed(text.substr(0, text.size() - 3));
    }
    // The grammar is checked by hand so that nothing the conversion would stop at unseen (a
    // second mark, a thousands separator, trailing text) is taken as part of a number.
    std::string number(text);
    std::size_t at = 0;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
        ++at;
    }
    std::size_t digits = SkipDigits(number, at);
    if (at < number.size() && (number[at] == '.' || number[at] == ',')) {
        number[at] = '.';
        ++at;
        digits += SkipDigits(number, at);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
            ++at;
        }
        if (SkipDigits(number, at) == 0) {
            return std::nullopt;
        }
    }
    if (at != number.size()) {
        return std::nullopt;
    }
    // from_chars takes no leading '+' and reads in no locale at all.
    const char* first = number.data() + (number.front() == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string QuotedPressureText(std::string_view text) {
    constexpr std::size_t kMostQuoted = 40;
    if (text.size() <= kMostQuoted) {
        return std::string(text);
    }
    // Cut on a character boundary of the UTF-8 text, not inside one.
    std::size_t cut = kMostQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace zv
