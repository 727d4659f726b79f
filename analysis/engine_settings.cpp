#include "engine_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/c_locale.h"
#include "base/profile_reader.h"
#include "sig_fft.h"
#include "verizo_engine.h"

namespace zv {
namespace {

double ReadNumber(const CProfileReader& profile, const char* section, const char* key,
                  const char* defaultText) {
    return TextSettingToDouble(profile.GetProfileString(section, key, defaultText));
}

class CProblems {
public:
    void Add(const char* section, const char* key, std::string text) {
        m_problems.push_back({section, key, std::move(text)});
    }
    // A number that must be finite and above a limit (or at least the limit when inclusive).
    void CheckNumber(const char* section, const char* key, double value, double limit,
                     bool inclusive, const char* meaning) {
        if (std::isfinite(value) && (value > limit || (inclusive && value == limit))) {
            return;
        }
        Add(section, key,
            FormatC("The setting \"%s\" \"%s\" is %g; %s.", section, key, value, meaning));
    }
    void CheckFinite(const char* section, const char* key, double value) {
        if (!std::isfinite(value)) {
            Add(section, key,
                FormatC("The setting \"%s\" \"%s\" is %g; it must be a finite number.", section,
                        key, value));
        }
    }
    void CheckRange(const char* section, const char* key, int value, int low, int high,
                    const char* meaning) {
        if (value < low || value > high) {
            Add(section, key,
                FormatC("The setting \"%s\" \"%s\" is %d; %s must be from %d to %d.", section, key,
                        value, meaning, low, high));
        }
    }
    void CheckBand(const char* section, int first, int width, int count, bool countUsable) {
        if (first < 0) {
            Add(section, "Index",
                FormatC("The setting \"%s\" \"Index\" is %d; the first bin of a band "
                        "cannot be negative.",
                        section, first));
        }
        if (width < 1) {
            Add(section, "Width",
                FormatC("The setting \"%s\" \"Width\" is %d; a band needs at least 1 bin.", section,
                        width));
        }
        if (first >= 0 && width >= 1 && countUsable &&
            static_cast<std::int64_t>(first) + width > count) {
            Add(section, "Index",
                FormatC("The band of \"%s\" (\"Index\" %d, \"Width\" %d) reaches past "
                        "the last transform bin %d of a block of \"Test\" \"Count\" %d "
                        "readings.",
                        section, first, width, count - 1, count));
        }
    }
    std::vector<CEngineSettingProblem> Take() { return std::move(m_problems); }

private:
    std::vector<CEngineSettingProblem> m_problems;
};

}  // namespace

double TextSettingToDouble(const std::string& text) {
    return StrToDC(text.c_str());
}

CEngineSettings CEngineSettings::Read(const CProfileReader& profile) {
    CEngineSettings s;
    s.m_nPoints = profile.GetProfileInt("Test", "Points", 20);
    s.m_nDelay = profile.GetProfileInt("Test", "Delay", 6000);
    s.m_nCount = profile.GetProfileInt("Test", "Count", 1024);
    s.m_nSamples = profile.GetProfileInt("Test", "Samples", 10);
    s.m_nReadingZero = profile.GetProfileInt("Test-Dev", "Zero", 2048);
    s.m_nReadingSpan = profile.GetProfileInt("Test-Dev", "Scale", 4095);
    s.m_dValueOffset = ReadNumber(profile, "Test-Log", "Zero", "0");
    s.m_dValueSpan = ReadNumber(profile, "Test-Log", "Scale", "20");
    s.m_nFirst12k = profile.GetProfileInt("Test-12KHz", "Index", 192);
    s.m_nWidth12k = profile.GetProfileInt("Test-12KHz", "Width", 40);
    s.m_nFirst25k = profile.GetProfileInt("Test-25KHz", "Index", 384);
    s.m_nWidth25k = profile.GetProfileInt("Test-25KHz", "Width", 40);
    s.m_dDcThreshold = ReadNumber(profile, "Test-DC", "Threshold", "10200");
    s.m_dDcValue = ReadNumber(profile, "Test-DC", "Value", "15000");
    s.m_dLow = ReadNumber(profile, "Test-Threshold", "Low", "5");
    s.m_dHigh = ReadNumber(profile, "Test-Threshold", "High", "400");
    s.m_dVar = ReadNumber(profile, "Test-Threshold", "Var", "3");
    s.m_nMax = profile.GetProfileInt("Test-Threshold", "Max", 5);
    s.m_dLeak = ReadNumber(profile, "Test-Threshold", "Leak", "1.5");
    s.m_nReferencePoints = ReadReferencePoints(profile);
    return s;
}

void CEngineSettings::ApplyTo(CVerizoTest& engine) const {
    engine.SetShape(2, m_nCount);
    engine.SetConversion(m_nReadingZero, m_nReadingSpan, m_dValueOffset, m_dValueSpan);
    engine.SetBands(m_nFirst12k, m_nWidth12k, m_nFirst25k, m_nWidth25k);
    engine.SetDcTest(m_dDcThreshold, m_dDcValue);
    engine.SetThresholds(m_dLow, m_dHigh, m_dVar, m_nMax);
    engine.SetLeak(m_dLeak);
}

std::vector<CEngineSettingProblem> CEngineSettings::Check() const {
    CProblems problems;
    // Run length and work: every run stores at least one sample and stays bounded.
    problems.CheckRange("Test", "Points", m_nPoints, 1, kMaxPoints, "the samples of a run");
    problems.CheckRange("Test-Ref", "Points", m_nReferencePoints, 1, kMaxPoints,
                        "the samples that form the reference");
    const bool countUsable = IsPowerOfTwo(m_nCount) && m_nCount >= 2 && m_nCount <= kMaxCount;
    if (!countUsable) {
        problems.Add("Test", "Count",
                     FormatC("The setting \"Test\" \"Count\" is %d; the readings per block "
                             "must be a power of two from 2 to %d (for example 1024).",
                             m_nCount, kMaxCount));
    }
    if (m_nSamples < 2 || m_nSamples > kMaxSamples) {
        problems.Add("Test", "Samples",
                     FormatC("The setting \"Test\" \"Samples\" is %d; an acquisition needs "
                             "from 2 to %d blocks.",
                             m_nSamples, kMaxSamples));
    } else if (countUsable && static_cast<std::int64_t>(m_nSamples) * m_nCount > kMaxReadings) {
        problems.Add("Test", "Samples",
                     FormatC("The settings \"Test\" \"Samples\" %d and \"Test\" \"Count\" "
                             "%d ask for %lld readings in one acquisition; at most %d are "
                             "allowed.",
                             m_nSamples, m_nCount, static_cast<long long>(m_nSamples) * m_nCount,
                             kMaxReadings));
    }

    // Conversion of the readings.
    if (m_nReadingSpan == 0) {
        problems.Add("Test-Dev", "Scale",
                     "The setting \"Test-Dev\" \"Scale\" is 0; the raw span of the "
                     "readings cannot be zero (for example 4095).");
    }
    problems.CheckFinite("Test-Log", "Zero", m_dValueOffset);
    problems.CheckFinite("Test-Log", "Scale", m_dValueSpan);

    problems.CheckBand("Test-12KHz", m_nFirst12k, m_nWidth12k, m_nCount, countUsable);
    problems.CheckBand("Test-25KHz", m_nFirst25k, m_nWidth25k, m_nCount, countUsable);
    problems.CheckFinite("Test-DC", "Threshold", m_dDcThreshold);
    problems.CheckFinite("Test-DC", "Value", m_dDcValue);

    // Verdicts: a limit that no value can pass would turn a dead, overloaded, unsteady or
    // leaking tank into OK or GOOD.
    problems.CheckNumber("Test-Threshold", "Low", m_dLow, 0.0, false,
                         "it must be a number above 0 (for example 5)");
    if (std::isfinite(m_dLow) && !(std::isfinite(m_dHigh) && m_dHigh > m_dLow)) {
        problems.Add("Test-Threshold", "High",
                     FormatC("The setting \"Test-Threshold\" \"High\" is %g; it must be a "
                             "number above \"Test-Threshold\" \"Low\" %g (for example 400).",
                             m_dHigh, m_dLow));
    }
    problems.CheckNumber("Test-Threshold", "Var", m_dVar, 1.0, true,
                         "the allowed spread is a ratio of at least 1 (for example 3)");
    problems.CheckNumber("Test-Threshold", "Leak", m_dLeak, 0.0, false,
                         "the leak factor must be a number above 0 (for example 1.5)");
    // More tolerated values than a series holds would never change a verdict.
    if (m_nPoints >= 1 && m_nReferencePoints >= 1) {
        const int kept = std::min(m_nReferencePoints, m_nPoints);
        const int limit = std::min(m_nPoints, 2 * kept);
        if (m_nMax < 0 || m_nMax >= limit) {
            problems.Add("Test-Threshold", "Max",
                         FormatC("The setting \"Test-Threshold\" \"Max\" is %d; with runs of "
                                 "%d samples and a reference of %d it must be from 0 to %d, or "
                                 "no series could ever be LOW, HIGH or FAIL.",
                                 m_nMax, m_nPoints, kept, limit - 1));
        }
    }
    return problems.Take();
}

std::vector<std::string> CEngineSettings::Problems() const {
    std::vector<std::string> texts;
    for (const CEngineSettingProblem& problem : Check()) {
        texts.push_back(problem.m_strText);
    }
    return texts;
}

int ReadReferencePoints(const CProfileReader& profile) {
    return profile.GetProfileInt("Test-Ref", "Points", 11);
}

}  // namespace zv
