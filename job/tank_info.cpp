#include "tank_info.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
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

// Opens a companion file for reading: the derived path first; the name stored in the record
// only when the derived file exists but cannot be opened. False means "no file".
bool OpenCompanion(CMirrorFile& file, const std::string& path, const std::string& storedName) {
    try {
        file.Open(path, CMirrorFile::Mode::read);
        return true;
    } catch (const CFileException& first) {
        if (first.m_cause == CFileException::fileNotFound) {
            return false;
        }
    }
    try {
        file.Open(storedName, CMirrorFile::Mode::read);
        return true;
    } catch (const CFileException& second) {
        if (second.m_cause == CFileException::fileNotFound) {
            return false;
        }
        throw CFileException(second.m_cause, second.m_lOsError, path);
    }
}

// Runs one companion operation: a failure is reported, the file abandoned, false returned.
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
    });
}

}  // namespace

std::string FormatTankDate(std::time_t when) {
    return FormatLocalTime(when, "%m/%d/%y");
}

std::string FormatTankTime(std::time_t when) {
    return FormatLocalTime(when, "%I:%M%p");
}

CTankInfo::CTankInfo() : CTankInfo(std::time(nullptr)) {}

CTankInfo::CTankInfo(std::time_t when)
    : m_strTestDate(FormatTankDate(when)), m_strTestTime(FormatTankTime(when)) {}

void CTankInfo::SetResultWord(const std::string& word) {
    if (EqualNoCase(word, "GOOD")) {
        m_nTestResult = 0;
    } else if (EqualNoCase(word, "FAIL")) {
        m_nTestResult = 1;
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
    return true;
}

bool CTankInfo::ClearTest() {
    if (m_listTest.empty()) {
        return false;
    }
    m_listTest.clear();
    m_nTestResult = -1;
    return true;
}

bool CTankInfo::ReadConfigFile(const std::string& path, CErrorReporter& reporter) {
    CMirrorFile file;
    return RunReporting(file, reporter, [&] {
        const bool opened = OpenCompanion(file, path, m_strConfigFile);
        std::vector<std::string> lines;
        ReadTextLines(opened ? &file : nullptr, lines, kConfigLines);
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
    const std::vector<std::string> lines = {
        m_strDescription, m_strProductType, m_strCapacity, m_strLevel,
        m_strSpare1,      m_strSpare2,      m_strMaterial, m_strManufacturer,
        m_strSpare3,      m_strSpare4,      std::string(), m_strSpare5,
        m_strSpare6,      m_strSpare7,      m_strSGU,      m_strDiameter,
    };
    return WriteLines(path, lines, reporter);
}

bool CTankInfo::ReadPressureFile(const std::string& path, CErrorReporter& reporter) {
    CMirrorFile file;
    return RunReporting(file, reporter, [&] {
        const bool opened = OpenCompanion(file, path, m_strPressureFile);
        std::vector<std::string> lines;
        ReadTextLines(opened ? &file : nullptr, lines, kPressureLines);
        m_dBeginBottlePressure = StrToDC(lines[0].c_str());
        m_dEndBottlePressure = StrToDC(lines[1].c_str());
        m_dBeginTankPressure = StrToDC(lines[2].c_str());
        m_dEndTankPressure = StrToDC(lines[3].c_str());
    });
}

bool CTankInfo::WritePressureFile(const std::string& path, CErrorReporter& reporter) const {
    std::vector<std::string> lines(kPressureLines);
    lines[0] = FormatC("%lf", m_dBeginBottlePressure);
    lines[1] = FormatC("%lf", m_dEndBottlePressure);
    lines[2] = FormatC("%lf", m_dBeginTankPressure);
    lines[3] = FormatC("%lf", m_dEndTankPressure);
    return WriteLines(path, lines, reporter);
}

bool CTankInfo::ReadSampleFile(const std::string& path, CErrorReporter& reporter) {
    CMirrorFile file;
    return RunReporting(file, reporter, [&] {
        if (!OpenCompanion(file, path, m_strSampleFile)) {
            return;
        }
        std::string text = file.ReadAll();
        enum class Mode { none, reference, test, results, values } mode = Mode::none;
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
    lines.push_back(FormatC("%s   %s   %lf      %lf      %lf     %lf", m_strTestDate.c_str(),
                            m_strTestTime.c_str(), m_dResultValue1, m_dResultValue2,
                            m_dResultValue3, m_dResultValue4));
    return WriteLines(path, lines, reporter);
}

}  // namespace zv
