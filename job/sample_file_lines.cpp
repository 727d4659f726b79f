/*
 * Formats and parses the extra "ul" lines that follow the results: judged-with thresholds,
 * resampling rates, the test delay, band bins and run identities. Each Format function writes a
 * marker word followed by fixed words and values. Its Parse partner splits the line into
 * whitespace tokens, checks the marker, layout and numbers, and gives nullopt for anything else.
 * The reader can therefore try each parser on a line in turn.
 */
#include "sample_file_lines.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/c_locale.h"
#include "job/marker_text.h"

namespace zv {
namespace {

constexpr std::string_view kResampledMarker = "Resampled";
constexpr std::string_view kDelayMarker = "Delay";
constexpr std::string_view kBandsMarker = "Bands";
constexpr std::string_view kRunMarker = "Run";

// The shortest text that reads back as the same number: "400", "1.5", "1e+300".
std::string FormatExactly(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // With no format given, to_chars produces the shortest round-trip text. %.17g is used only if
    // the buffer is too small.
    return error == std::errc() ? std::string(text, end) : FormatC("%.17g", value);
}

// "YYYY-MM-DDTHH:MM:SS" with digits where digits belong.
bool IsRunTime(const std::string& text) {
    // Only the shape is checked, so a month of 13 passes while a time without seconds fails.
    if (text.size() != 19) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char expected = i == 4 || i == 7     ? '-'
                              : i == 10            ? 'T'
                              : i == 13 || i == 16 ? ':'
                                                   : '0';
        if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The keys follow the marker in pairs, with the thresholds in round-trip form and the counts as
// integers.
std::string FormatJudgedWith(const CJudgementThresholds& t) {
    return std::string(kJudgedWithMarker) + " Low " + FormatExactly(t.m_dLow) + " High " +
           FormatExactly(t.m_dHigh) + " Var " + FormatExactly(t.m_dVar) + " Max " +
           std::to_string(t.m_nMax) + " Leak " + FormatExactly(t.m_dLeak) + " Test-Ref-Points " +
           std::to_string(t.m_nReferencePoints) + " Points " + std::to_string(t.m_nPoints);
}

std::optional<CJudgementThresholds> ParseJudgedWith(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line.substr(kJudgedWithMarker.size()));
    CJudgementThresholds t;
    double* const numbers[] = {&t.m_dLow, &t.m_dHigh, &t.m_dVar, &t.m_dLeak};
    int* const counts[] = {&t.m_nMax, &t.m_nReferencePoints, &t.m_nPoints};
    const char* const numberKeys[] = {"Low", "High", "Var", "Leak"};
    const char* const countKeys[] = {"Max", "Test-Ref-Points", "Points"};
    int found = 0;
    // Tokens are read as key-value pairs, so an unknown key is skipped and an odd last token is
    // ignored. Each key sets its bit in found once its value converts fully: bits 0 to 3 are Low,
    // High, Var and Leak, and bits 4 to 6 are Max, Test-Ref-Points and Points.
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const std::string& key = tokens[i];
        const char* text = tokens[i + 1].c_str();
        char* end = nullptr;
        for (std::size_t k = 0; k < 4; ++k) {
            if (key == numberKeys[k]) {
                *numbers[k] = StrToDC(text, &end);
                found |= (end != text && *end == '\0') ? 1 << k : 0;
            }
        }
        for (std::size_t k = 0; k < 3; ++k) {
            if (key == countKeys[k]) {
                const long value = std::strtol(text, &end, 10);
                if (end != text && *end == '\0' && value >= INT_MIN && value <= INT_MAX) {
                    *counts[k] = static_cast<int>(value);
                    found |= 1 << (4 + k);
                }
            }
        }
    }
    // All seven bits (127) are required. A missing key or a value that does not convert gives no
    // thresholds at all.
    if (found != (1 << 7) - 1) {
        return std::nullopt;
    }
    return t;
}

std::string FormatResampled(const char* run, const CResampledRun& resampled) {
    return FormatC("%s %s from %ld Hz to %ld Hz", kResampledMarker.data(), run,
                   resampled.m_nDeviceRate, resampled.m_nRate);
}

std::optional<std::pair<std::string, CResampledRun>> ParseResampled(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
    // The line must have exactly eight tokens. The run name in the second token is not checked
    // here; it is returned for the caller to match.
    if (tokens.size() != 8 || tokens[0] != kResampledMarker || tokens[2] != "from" ||
        tokens[4] != "Hz" || tokens[5] != "to" || tokens[7] != "Hz") {
        return std::nullopt;
    }
    CResampledRun resampled;
    long* const rates[] = {&resampled.m_nDeviceRate, &resampled.m_nRate};
    for (std::size_t i = 0; i < 2; ++i) {
        const char* text = tokens[3 + 3 * i].c_str();
        char* end = nullptr;
        *rates[i] = std::strtol(text, &end, 10);
        // Both rates must be whole and positive.
        if (end == text || *end != '\0' || *rates[i] <= 0) {
            return std::nullopt;
        }
    }
    return std::make_pair(tokens[1], resampled);
}

std::string FormatDelay(int delay) {
    return FormatC("%s test %d ms", kDelayMarker.data(), delay);
}

std::optional<int> ParseDelay(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() != 4 || tokens[0] != kDelayMarker || tokens[1] != "test" ||
        tokens[3] != "ms") {
        return std::nullopt;
    }
    const char* text = tokens[2].c_str();
    char* end = nullptr;
    const long delay = std::strtol(text, &end, 10);
    // The delay must be between 0 and kMaxDelay milliseconds, inclusive.
    if (end == text || *end != '\0' || delay < 0 || delay > kMaxDelay) {
        return std::nullopt;
    }
    return static_cast<int>(delay);
}

std::string FormatBands(const char* run, const CRunBands& bands) {
    return FormatC("%s %s 12k %d %d 25k %d %d count %d rate %d", kBandsMarker.data(), run,
                   bands.m_bins[0].m_nFirst, bands.m_bins[0].m_nWidth, bands.m_bins[1].m_nFirst,
                   bands.m_bins[1].m_nWidth, bands.m_nCount, bands.m_nRate);
}

std::optional<std::pair<std::string, CRunBands>> ParseBands(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
    // The twelve tokens are the marker, the run name, the first bin and width for 12k and for 25k,
    // then the count and the rate.
    if (tokens.size() != 12 || tokens[0] != kBandsMarker || tokens[2] != "12k" ||
        tokens[5] != "25k" || tokens[8] != "count" || tokens[10] != "rate") {
        return std::nullopt;
    }
    CRunBands bands;
    const std::pair<std::size_t, int*> numbers[] = {
        {3, &bands.m_bins[0].m_nFirst}, {4, &bands.m_bins[0].m_nWidth},
        {6, &bands.m_bins[1].m_nFirst}, {7, &bands.m_bins[1].m_nWidth},
        {9, &bands.m_nCount},           {11, &bands.m_nRate}};
    for (const auto& [at, number] : numbers) {
        const char* text = tokens[at].c_str();
        char* end = nullptr;
        // errno is cleared so that ERANGE tells an overflowing value apart from one that really is
        // LONG_MAX.
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        // Only the first bins, tokens 3 and 6, may be zero; the widths, count and rate must be
        // positive.
        if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX ||
            (value == 0 && at != 3 && at != 6)) {
            return std::nullopt;
        }
        *number = static_cast<int>(value);
    }
    return std::make_pair(tokens[1], bands);
}

std::string FormatRun(const char* run, const CRunIdentity& identity) {
    // Fields after the id are written only when set. The parser accepts them in any order.
    std::string line = std::string(kRunMarker) + " " + run + " id " + identity.m_strId;
    const std::pair<const char*, const std::string*> keys[] = {
        {"tester", &identity.m_strTester},
        {"started", &identity.m_strStarted},
        {"ended", &identity.m_strEnded},
        {"replaces", &identity.m_strReplaces},
    };
    for (const auto& [key, value] : keys) {
        if (!value->empty()) {
            line += std::string(" ") + key + " " + *value;
        }
    }
    return line;
}

std::optional<std::pair<std::string, CRunIdentity>> ParseRun(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() < 2 || tokens[0] != kRunMarker ||
        (tokens[1] != "reference" && tokens[1] != "test")) {
        return std::nullopt;
    }
    CRunIdentity identity;
    // A field is kept only when its value has the right shape, so a bad value drops just that
    // field. Unknown keys are ignored, and for a repeated key the last valid value wins.
    for (std::size_t i = 2; i + 1 < tokens.size(); i += 2) {
        const std::string& key = tokens[i];
        const std::string& value = tokens[i + 1];
        if (key == "id" && IsRunId(value)) {
            identity.m_strId = value;
        } else if (key == "tester" && IsRunId(value)) {
            identity.m_strTester = value;
        } else if (key == "started" && IsRunTime(value)) {
            identity.m_strStarted = value;
        } else if (key == "ended" && IsRunTime(value)) {
            identity.m_strEnded = value;
        } else if (key == "replaces" && IsRunId(value)) {
            identity.m_strReplaces = value;
        }
    }
    // Without a valid id the whole line is declined, whatever else it held.
    if (identity.m_strId.empty()) {
        return std::nullopt;
    }
    // A run never replaces itself.
    if (identity.m_strReplaces == identity.m_strId) {
        identity.m_strReplaces.clear();
    }
    return std::make_pair(tokens[1], identity);
}

}  // namespace zv
