#include "engine_settings.h"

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

void CheckBand(std::vector<std::string>& problems, const char* section, int first, int width,
               int count) {
    if (width <= 0) {
        return;
    }
    if (first < 0) {
        problems.push_back(
            FormatC("The setting \"%s\" \"Index\" is %d; the first bin of a band "
                    "cannot be negative.",
                    section, first));
    } else if (static_cast<std::int64_t>(first) + width > count) {
        problems.push_back(
            FormatC("The band of \"%s\" (\"Index\" %d, \"Width\" %d) reaches past "
                    "the last transform bin %d of a block of \"Test\" \"Count\" %d "
                    "readings.",
                    section, first, width, count - 1, count));
    }
}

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

std::vector<std::string> CEngineSettings::Problems() const {
    std::vector<std::string> problems;
    const bool countUsable = IsPowerOfTwo(m_nCount) && m_nCount >= 2;
    if (!countUsable) {
        problems.push_back(
            FormatC("The setting \"Test\" \"Count\" is %d; the readings per block "
                    "must be a power of two of at least 2 (for example 1024).",
                    m_nCount));
    }
    if (m_nSamples < 2) {
        problems.push_back(
            FormatC("The setting \"Test\" \"Samples\" is %d; an acquisition needs "
                    "at least 2 blocks.",
                    m_nSamples));
    } else if (countUsable && static_cast<std::int64_t>(m_nSamples) * m_nCount > INT32_MAX) {
        problems.push_back(
            FormatC("The settings \"Test\" \"Samples\" %d and \"Test\" \"Count\" %d "
                    "ask for more readings in one scan than a board can deliver.",
                    m_nSamples, m_nCount));
    }
    if (m_nReadingSpan == 0) {
        problems.push_back(
            "The setting \"Test-Dev\" \"Scale\" is 0; the raw span of the "
            "readings cannot be zero (for example 4095).");
    }
    if (countUsable) {
        CheckBand(problems, "Test-12KHz", m_nFirst12k, m_nWidth12k, m_nCount);
        CheckBand(problems, "Test-25KHz", m_nFirst25k, m_nWidth25k, m_nCount);
    }
    return problems;
}

int ReadReferencePoints(const CProfileReader& profile) {
    return profile.GetProfileInt("Test-Ref", "Points", 11);
}

}  // namespace zv
