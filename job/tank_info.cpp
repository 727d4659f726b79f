#include "tank_info.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/path_helpers.h"
#include "job/companion_name.h"
#include "job/error_reporter.h"
#include "job/mirror_file.h"
#include "job/text_lines.h"

namespace zv {
namespace {

constexpr std::size_t kConfigLines = 16;
constexpr std::size_t kPressureLines = 16;

constexpr std::string_view kReferenceMarker = "Zevodu reference data follows";
constexpr std::string_view kTestMarker = "Zevodu Test data follows";
constexpr std::string_view kResultsMarker = "Test Results";
// Follows the results; readers that know nothing of it pass over it.
constexpr std::string_view kJudgedWithMarker = "Judged with";

// "Resampled reference from 58824 Hz to 60000 Hz": no marker begins with an "R", so readers
// that know nothing of it pass over it.
constexpr std::string_view kResampledMarker = "Resampled";

// "Delay test 1000 ms": the milliseconds between the samples of the test run. No marker begins
// with a "D", so readers that know nothing of it pass over it.
constexpr std::string_view kDelayMarker = "Delay";
// "Bands test 12k 192 40 25k 384 40 count 1024 rate 62500": the bins each band of the run summed
// ("Index" and "Width"), the readings per block and per second. No marker begins with a "B".
constexpr std::string_view kBandsMarker = "Bands";
// "Run test id 0f6c...-... tester 9b2e...-... started 2026-03-04T10:00:00 ended
// 2026-03-04T10:02:00 replaces 51a7...-...": a series' run and where it came from, its keys in any
// order, all but the id left out when not known. Like "Resampled" it begins with no marker's
// letter, so readers that know nothing of it pass over it.
constexpr std::string_view kRunMarker = "Run";

constexpr const char* kReferenceLine = "Zevodu reference data follows: ";
constexpr const char* kTestLine = "Zevodu Test data follows ";

std::string FormatLocalTime(std::time_t when, const char* format) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        return {};
    }
    CCLocaleScope c;
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsBlankLine(std::string_view line) {
    for (const char c : line) {
        if (!IsSpace(c)) {
            return false;
        }
    }
    return true;
}

// A line matches a marker when both agree, in any letter case, over the shorter length, so
// the written marker with its colon or trailing space matches and so does a shortened one.
// Blank lines are left out: they would otherwise match every marker.
bool MatchesMarker(std::string_view line, std::string_view marker) {
    const std::size_t length = std::min(line.size(), marker.size());
    return length > 0 && EqualNoCase(line.substr(0, length), marker.substr(0, length));
}

// Tokens separated by space, tab or newline.
std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\n') {
            ++at;
        }
        if (at > start) {
            tokens.emplace_back(line.substr(start, at - start));
        }
    }
    return tokens;
}

// Two numbers separated by white space, as "%lf %lf" reads them; a number that does not
// convert is 0 and stops the reading. line must be followed by a zero byte.
CSample ParseSample(const char* line) {
    CSample sample;
    char* end = nullptr;
    sample.m_dBand12k = StrToDC(line, &end);
    if (end != line) {
        sample.m_dBand25k = StrToDC(end, nullptr);
    }
    return sample;
}

// A pressure as "%lf" writes it (six decimals) when that reads back as the same number, else with
// as many more decimals as it takes: a pressure comes back as it was typed.
std::string FormatPressure(double value) {
    for (int decimals = 6; decimals <= 17; ++decimals) {
        std::string text = FormatC("%.*f", decimals, value);
        if (StrToDC(text.c_str()) == value) {
            return text;
        }
    }
    return FormatC("%.17g", value);
}

// The shortest text that reads back as the same number: "400", "1.5", "1e+300".
std::string FormatExactly(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : FormatC("%.17g", value);
}

// "Judged with Low 5 High 400 Var 3 Max 5 Leak 1.5 Test-Ref-Points 11 Points 20": every number
// as it reads back exactly.
std::string FormatJudgedWith(const CJudgementThresholds& t) {
    return std::string(kJudgedWithMarker) + " Low " + FormatExactly(t.m_dLow) + " High " +
           FormatExactly(t.m_dHigh) + " Var " + FormatExactly(t.m_dVar) + " Max " +
           std::to_string(t.m_nMax) + " Leak " + FormatExactly(t.m_dLeak) + " Test-Ref-Points " +
           std::to_string(t.m_nReferencePoints) + " Points " + std::to_string(t.m_nPoints);
}

// The thresholds of a "Judged with" line; none unless every one is there as a number (the
// record is then judged with those in force, like a record written before the line existed).
std::optional<CJudgementThresholds> ParseJudgedWith(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line.substr(kJudgedWithMarker.size()));
    CJudgementThresholds t;
    double* const numbers[] = {&t.m_dLow, &t.m_dHigh, &t.m_dVar, &t.m_dLeak};
    int* const counts[] = {&t.m_nMax, &t.m_nReferencePoints, &t.m_nPoints};
    const char* const numberKeys[] = {"Low", "High", "Var", "Leak"};
    const char* const countKeys[] = {"Max", "Test-Ref-Points", "Points"};
    int found = 0;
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
    if (found != (1 << 7) - 1) {
        return std::nullopt;
    }
    return t;
}

std::string FormatResampled(const char* run, const CResampledRun& resampled) {
    return FormatC("%s %s from %ld Hz to %ld Hz", kResampledMarker.data(), run,
                   resampled.m_nDeviceRate, resampled.m_nRate);
}

// The run ("reference" or "test") and rates of a "Resampled" line; none unless it is whole.
std::optional<std::pair<std::string, CResampledRun>> ParseResampled(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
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
        if (end == text || *end != '\0' || *rates[i] <= 0) {
            return std::nullopt;
        }
    }
    return std::make_pair(tokens[1], resampled);
}

std::string FormatDelay(int delay) {
    return FormatC("%s test %d ms", kDelayMarker.data(), delay);
}

// The milliseconds of a "Delay" line; none unless it is whole and within the settings' range.
std::optional<int> ParseDelay(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() != 4 || tokens[0] != kDelayMarker || tokens[1] != "test" ||
        tokens[3] != "ms") {
        return std::nullopt;
    }
    const char* text = tokens[2].c_str();
    char* end = nullptr;
    const long delay = std::strtol(text, &end, 10);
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

// The run ("reference" or "test") and bands of a "Bands" line; none unless it is whole and every
// number one the settings could hold (a band of no bins, no readings or no rate measures nothing).
std::optional<std::pair<std::string, CRunBands>> ParseBands(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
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
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX ||
            (value == 0 && at != 3 && at != 6)) {
            return std::nullopt;
        }
        *number = static_cast<int>(value);
    }
    return std::make_pair(tokens[1], bands);
}

// "YYYY-MM-DDTHH:MM:SS" with digits where digits belong.
bool IsRunTime(const std::string& text) {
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

std::string FormatRun(const char* run, const CRunIdentity& identity) {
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

// The run ("reference" or "test") of a "Run" line and its identity; none without a run id. A
// value that is not what its key keeps is left out, as if it were not written.
std::optional<std::pair<std::string, CRunIdentity>> ParseRun(std::string_view line) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() < 2 || tokens[0] != kRunMarker ||
        (tokens[1] != "reference" && tokens[1] != "test")) {
        return std::nullopt;
    }
    CRunIdentity identity;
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
    if (identity.m_strId.empty()) {
        return std::nullopt;
    }
    // A run never replaces itself.
    if (identity.m_strReplaces == identity.m_strId) {
        identity.m_strReplaces.clear();
    }
    return std::make_pair(tokens[1], identity);
}

// Reads a companion file: the derived path first; the stored name only when the derived file
// exists but cannot be read. Companions are regular files of the job's folder: a link, which
// could lead anywhere, is refused like a FIFO or a device. nullopt means "no file".
std::optional<std::string> ReadCompanion(const std::string& path, const std::string& storedName) {
    try {
        return ReadJobFile(path, ELinks::refuse);
    } catch (const CFileException& first) {
        if (first.m_cause == CFileException::fileNotFound) {
            return std::nullopt;
        }
        const std::string stored = StoredCompanionPath(path, storedName);
        if (stored.empty()) {
            throw;
        }
        try {
            return ReadJobFile(stored, ELinks::refuse);
        } catch (const CFileException& second) {
            if (second.m_cause == CFileException::fileNotFound) {
                return std::nullopt;
            }
            throw CFileException(second.m_cause, second.m_lOsError, path);
        }
    }
}

// The lines of a companion file a reader uses; with no file, that many empty lines.
std::vector<std::string> CompanionLines(const std::optional<std::string>& text, std::size_t count) {
    return FirstTextLines(text ? std::string_view(*text) : std::string_view(), count);
}

// Runs one companion reader: a failure is reported and false returned; running out of memory
// on a file too rich for it is a failure of that file like any other.
template <class Operation>
bool ReadReporting(const std::string& path, CErrorReporter& reporter, Operation&& operation) {
    try {
        operation();
        return true;
    } catch (const CException& error) {
        reporter.ReportException(error);
    } catch (const std::bad_alloc&) {
        reporter.ReportException(CFileException(CFileException::noMemory, 0, path));
    }
    return false;
}

// Runs one companion writer: a failure is reported, the file abandoned, false returned.
template <class Operation>
bool RunReporting(CMirrorFile& file, CErrorReporter& reporter, Operation&& operation) {
    try {
        operation();
        file.Close();
        return true;
    } catch (const CException& error) {
        file.Abort();
        reporter.ReportException(error);
        return false;
    }
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines,
                CErrorReporter& reporter) {
    CMirrorFile file;
    return RunReporting(file, reporter, [&] {
        file.Open(path, CMirrorFile::Mode::write);
        WriteTextLines(file, lines);
        file.Flush();
        reporter.ReportReplacing(path);
    });
}

}  // namespace

double StoredBandValue(double value) {
    return StrToDC(FormatC("%.06lf", value).c_str());
}

void HoldAsStored(double values[2]) {
    values[0] = StoredBandValue(values[0]);
    values[1] = StoredBandValue(values[1]);
}

std::string FormatTankDate(std::time_t when) {
    return FormatLocalTime(when, "%m/%d/%y");
}

std::string FormatTankTime(std::time_t when) {
    return FormatLocalTime(when, "%I:%M%p");
}

CTankInfo::CTankInfo() : CTankInfo(std::time(nullptr)) {}

CTankInfo::CTankInfo(std::time_t when)
    : m_strTestDate(FormatTankDate(when)), m_strTestTime(FormatTankTime(when)) {}

void CTankInfo::StampTestTime(std::time_t when) {
    m_strTestDate = FormatTankDate(when);
    m_strTestTime = FormatTankTime(when);
}

void CTankInfo::SetResultWord(const std::string& word) {
    if (EqualNoCase(word, "GOOD")) {
        m_nTestResult = 0;
    } else if (EqualNoCase(word, "FAIL")) {
        m_nTestResult = 1;
    } else if (EqualNoCase(word, "INPUT-FAILED")) {
        m_nTestResult = 2;
    } else {
        m_nTestResult = -1;
    }
}

std::string CTankInfo::GetResultWord(bool bBlankIfUnknown) const {
    switch (m_nTestResult) {
        case 0:
            return "GOOD";
        case 1:
            return "FAIL";
        case 2:
            return "INPUT-FAILED";
        default:
            return bBlankIfUnknown ? std::string() : std::string("UNKNOWN");
    }
}

bool CTankInfo::ClearReference() {
    if (m_listReference.empty()) {
        return false;
    }
    m_listReference.clear();
    m_nReferenceStatus = -1;
    m_judgedWith.reset();
    m_referenceResampled.reset();
    m_referenceBands.reset();
    if (m_referenceRun) {
        m_strReferenceDiscarded = m_referenceRun->m_strId;
        m_referenceRun.reset();
    }
    return true;
}

bool CTankInfo::ClearTest() {
    if (m_listTest.empty()) {
        return false;
    }
    m_listTest.clear();
    m_nTestResult = -1;
    m_testResampled.reset();
    m_nTestDelay.reset();
    m_testBands.reset();
    if (m_testRun) {
        m_strTestDiscarded = m_testRun->m_strId;
        m_testRun.reset();
    }
    return true;
}

bool CTankInfo::ReadConfigFile(const std::string& path, CErrorReporter& reporter) {
    return ReadReporting(path, reporter, [&] {
        const std::vector<std::string> lines =
            CompanionLines(ReadCompanion(path, m_strConfigFile), kConfigLines);
        m_strDescription = lines[0];
        m_strProductType = lines[1];
        m_strCapacity = lines[2];
        m_strLevel = lines[3];
        m_strSpare1 = lines[4];
        m_strSpare2 = lines[5];
        m_strMaterial = lines[6];
        m_strManufacturer = lines[7];
        m_strSpare3 = lines[8];
        m_strSpare4 = lines[9];
        m_strSpare5 = lines[11];
        m_strSpare6 = lines[12];
        m_strSpare7 = lines[13];
        m_strSGU = lines[14];
        m_strDiameter = lines[15];
    });
}

bool CTankInfo::WriteConfigFile(const std::string& path, CErrorReporter& reporter) const {
    std::vector<std::string> lines = {
        m_strDescription, m_strProductType, m_strCapacity, m_strLevel,
        m_strSpare1,      m_strSpare2,      m_strMaterial, m_strManufacturer,
        m_strSpare3,      m_strSpare4,      std::string(), m_strSpare5,
        m_strSpare6,      m_strSpare7,      m_strSGU,      m_strDiameter,
    };
    for (std::string& line : lines) {
        line = SingleLine(std::move(line));
    }
    return WriteLines(path, lines, reporter);
}

bool CTankInfo::ReadPressureFile(const std::string& path, CErrorReporter& reporter) {
    return ReadReporting(path, reporter, [&] {
        const std::vector<std::string> lines =
            CompanionLines(ReadCompanion(path, m_strPressureFile), kPressureLines);
        m_dBeginBottlePressure = StrToDC(lines[0].c_str());
        m_dEndBottlePressure = StrToDC(lines[1].c_str());
        m_dBeginTankPressure = StrToDC(lines[2].c_str());
        m_dEndTankPressure = StrToDC(lines[3].c_str());
    });
}

bool CTankInfo::WritePressureFile(const std::string& path, CErrorReporter& reporter) const {
    std::vector<std::string> lines(kPressureLines);
    lines[0] = FormatPressure(m_dBeginBottlePressure);
    lines[1] = FormatPressure(m_dEndBottlePressure);
    lines[2] = FormatPressure(m_dBeginTankPressure);
    lines[3] = FormatPressure(m_dEndTankPressure);
    return WriteLines(path, lines, reporter);
}

bool CTankInfo::ReadSampleFile(const std::string& path, CErrorReporter& reporter) {
    return ReadReporting(path, reporter, [&] {
        const std::optional<std::string> content = ReadCompanion(path, m_strSampleFile);
        if (!content) {
            return;
        }
        const std::string& text = *content;
        enum class Mode { none, reference, test, results, values } mode = Mode::none;
        m_judgedWith.reset();
        m_referenceResampled.reset();
        m_testResampled.reset();
        m_nTestDelay.reset();
        m_referenceBands.reset();
        m_testBands.reset();
        m_referenceRun.reset();
        m_testRun.reset();
        std::string scratch;
        ForEachTextLine(text, [&](std::string_view line) {
            if (IsBlankLine(line)) {
                // Never written by the tester; a hand-edited blank line changes nothing.
                return;
            }
            if (MatchesMarker(line, kReferenceMarker)) {
                m_listReference.clear();
                mode = Mode::reference;
                return;
            }
            if (MatchesMarker(line, kTestMarker)) {
                m_listTest.clear();
                mode = Mode::test;
                return;
            }
            if (MatchesMarker(line, kResultsMarker)) {
                mode = Mode::results;
            }
            // Only whole: the shortened matches older markers allow would take any line that
            // begins with a "J".
            if (line.size() >= kJudgedWithMarker.size() && MatchesMarker(line, kJudgedWithMarker)) {
                m_judgedWith = ParseJudgedWith(line);
                mode = Mode::none;
                return;
            }
            if (mode == Mode::none) {
                if (const auto resampled = ParseResampled(line)) {
                    if (resampled->first == "reference") {
                        m_referenceResampled = resampled->second;
                    } else if (resampled->first == "test") {
                        m_testResampled = resampled->second;
                    }
                    return;
                }
                if (const std::optional<int> delay = ParseDelay(line)) {
                    m_nTestDelay = delay;
                    return;
                }
                if (const auto bands = ParseBands(line)) {
                    if (bands->first == "reference") {
                        m_referenceBands = bands->second;
                    } else if (bands->first == "test") {
                        m_testBands = bands->second;
                    }
                    return;
                }
                if (const auto run = ParseRun(line)) {
                    (run->first == "reference" ? m_referenceRun : m_testRun) = run->second;
                    return;
                }
            }
            switch (mode) {
                case Mode::reference:
                case Mode::test: {
                    scratch.assign(line);
                    const CSample sample = ParseSample(scratch.c_str());
                    (mode == Mode::reference ? m_listReference : m_listTest).push_back(sample);
                    break;
                }
                case Mode::results: {
                    const std::vector<std::string> tokens = Tokens(line);
                    if (tokens.size() >= 8) {
                        SetResultWord(tokens[7]);
                    }
                    mode = Mode::values;
                    break;
                }
                case Mode::values: {
                    const std::vector<std::string> tokens = Tokens(line);
                    mode = Mode::none;
                    double* const values[] = {&m_dResultValue1, &m_dResultValue2, &m_dResultValue3,
                                              &m_dResultValue4};
                    for (std::size_t i = 0; i < 6; ++i) {
                        if (i >= tokens.size()) {
                            throw CInvalidArgException();
                        }
                        if (i == 0) {
                            m_strTestDate = tokens[0];
                        } else if (i == 1) {
                            m_strTestTime = tokens[1];
                        } else {
                            *values[i - 2] = StrToDC(tokens[i].c_str());
                        }
                    }
                    break;
                }
                case Mode::none:
                    break;
            }
        });
        // An id names the samples it was written with; a series without them has no run.
        if (m_listReference.empty()) {
            m_referenceRun.reset();
        }
        if (m_listTest.empty()) {
            m_testRun.reset();
        }
    });
}

bool CTankInfo::WriteSampleFile(const std::string& path, CErrorReporter& reporter) const {
    std::vector<std::string> lines;
    lines.reserve(m_listReference.size() + m_listTest.size() + 4);
    lines.emplace_back(kReferenceLine);
    for (const CSample& sample : m_listReference) {
        lines.push_back(FormatC("%.06lf   %.06lf", sample.m_dBand12k, sample.m_dBand25k));
    }
    lines.emplace_back(kTestLine);
    for (const CSample& sample : m_listTest) {
        lines.push_back(FormatC("%.06lf   %.06lf", sample.m_dBand12k, sample.m_dBand25k));
    }
    lines.push_back("Test Results CHAN 0 TNK 0-- test0     " + GetResultWord(false));
    lines.push_back(FormatC("%s   %s   %lf      %lf      %lf     %lf",
                            SingleLine(m_strTestDate).c_str(), SingleLine(m_strTestTime).c_str(),
                            m_dResultValue1, m_dResultValue2, m_dResultValue3, m_dResultValue4));
    if (m_judgedWith) {
        lines.push_back(FormatJudgedWith(*m_judgedWith));
    }
    if (m_referenceResampled) {
        lines.push_back(FormatResampled("reference", *m_referenceResampled));
    }
    if (m_testResampled) {
        lines.push_back(FormatResampled("test", *m_testResampled));
    }
    if (m_nTestDelay) {
        lines.push_back(FormatDelay(*m_nTestDelay));
    }
    if (m_referenceBands) {
        lines.push_back(FormatBands("reference", *m_referenceBands));
    }
    if (m_testBands) {
        lines.push_back(FormatBands("test", *m_testBands));
    }
    if (m_referenceRun && !m_listReference.empty()) {
        lines.push_back(FormatRun("reference", *m_referenceRun));
    }
    if (m_testRun && !m_listTest.empty()) {
        lines.push_back(FormatRun("test", *m_testRun));
    }
    return WriteLines(path, lines, reporter);
}

}  // namespace zv
