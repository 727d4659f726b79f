#include "record_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/c_locale.h"

namespace zv {
namespace {

// The magnitude of a fixed-point figure ("-012.50"): its whole digits without leading zeros and
// its decimals; false when it is no such figure.
bool SplitFixed(const std::string& text, bool& negative, std::string& whole,
                std::string& decimals) {
    std::size_t at = 0;
    negative = at < text.size() && text[at] == '-';
    at += negative ? 1 : 0;
    const std::size_t point = text.find('.', at);
    whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
    decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    const auto digits = [](const std::string& part) {
        return part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (whole.empty() || !digits(whole) || !digits(decimals)) {
        return false;
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    return true;
}

}  // namespace

std::string RecordValueText(double value, int decimals) {
    if (std::isnan(value)) {
        return {};
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[512];
    const auto [end, error] = decimals >= 0 ? std::to_chars(text, text + sizeof text, value,
                                                            std::chars_format::fixed, decimals)
                                            : std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : FormatC("%.17g", value);
}

int CompareRecordFigures(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return 0;
    }
    bool negativeA = false;
    bool negativeB = false;
    std::string wholeA, wholeB, decimalsA, decimalsB;
    if (!SplitFixed(a, negativeA, wholeA, decimalsA) ||
        !SplitFixed(b, negativeB, wholeB, decimalsB)) {
        // Infinities and exponents are written only by forms that read back exactly.
        const double x = StrToDC(a.c_str());
        const double y = StrToDC(b.c_str());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const std::size_t places = std::max(decimalsA.size(), decimalsB.size());
    decimalsA.resize(places, '0');
    decimalsB.resize(places, '0');
    // The magnitudes compared: longer whole parts are larger, else digit by digit.
    int magnitude = wholeA.size() != wholeB.size()
                        ? (wholeA.size() < wholeB.size() ? -1 : 1)
                        : (wholeA + decimalsA).compare(wholeB + decimalsB);
    magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    const auto isZero = [](const std::string& whole, const std::string& decimals) {
        return whole.empty() && decimals.find_first_not_of('0') == std::string::npos;
    };
    // "-0.0000" is the zero it prints.
    negativeA = negativeA && !isZero(wholeA, decimalsA);
    negativeB = negativeB && !isZero(wholeB, decimalsB);
    if (negativeA != negativeB) {
        return negativeA ? -1 : 1;
    }
    return negativeA ? -magnitude : magnitude;
}

int RecordDecimals(const std::vector<double>& values, double limit) {
    if (!std::isfinite(limit)) {
        return kLeastRecordDecimals;
    }
    // Rounding keeps the order of numbers: a value at most at the limit never prints above it,
    // and every marked value prints at least as high as the lowest of them.
    std::optional<double> lowestMarked;
    for (const double value : values) {
        if (value > limit && (!lowestMarked || value < *lowestMarked)) {
            lowestMarked = value;
        }
    }
    if (!lowestMarked || !std::isfinite(*lowestMarked)) {
        return kLeastRecordDecimals;
    }
    for (int decimals = kLeastRecordDecimals; decimals <= kMostRecordDecimals; ++decimals) {
        if (CompareRecordFigures(RecordValueText(*lowestMarked, decimals),
                                 RecordValueText(limit, decimals)) > 0) {
            return decimals;
        }
    }
    return kExactRecordFigures;
}

}  // namespace zv
