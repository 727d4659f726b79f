#include "engine_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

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

// What each band is named for, and the bins of the default band (of 1024 readings at 62500 per
// second), whose frequencies a band at another rate or count is placed to measure.
struct CBandPlace {
    const char* m_szName;
    double m_dNominal;
    CBandBins m_default;
};
constexpr CBandPlace kBandPlaces[2] = {
    {"12.5 kHz", kNominal12k, {192, 40}},
    {"25 kHz", kNominal25k, {384, 40}},
};

class CProblems {
public:
    void Add(const char* section, const char* key, std::string text) {
        m_problems.push_back({section, key, std::move(text)});
    }
    // A number that must be finite, above a limit (or at least the limit when inclusive) and
    // at most top.
    void CheckNumber(const char* section, const char* key, double value, double limit,
                     bool inclusive, double top, const std::string& meaning) {
        if (std::isfinite(value) && (value > limit || (inclusive && value == limit)) &&
            value <= top) {
            return;
        }
        Add(section, key,
            FormatC("The setting \"%s\" \"%s\" is %g; %s.", section, key, value, meaning.c_str()));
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
    // bins: the bins below half the block, the only ones that measure their own frequency.
    void CheckBand(const char* section, int first, int width, int bins, bool countUsable) {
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
            static_cast<std::int64_t>(first) + width > bins) {
            Add(section, "Index",
                FormatC("The band of \"%s\" (\"Index\" %d, \"Width\" %d) reaches past "
                        "bin %d, the last below half of a block of \"Test\" \"Count\" %d "
                        "readings; bins above it measure other frequencies.",
                        section, first, width, bins - 1, 2 * bins));
        }
    }
    // A band named for a frequency must measure it at the rate and count in force, or it
    // measures another sound than its name says.
    void CheckBandFrequency(const char* section, int band, const CBandBins& bins, int count,
                            int rate) {
        const CBandPlace& place = kBandPlaces[band];
        const CBandEdges edges = BandEdgesOf(bins, count, rate);
        if (edges.Holds(place.m_dNominal)) {
            return;
        }
        const std::optional<CBandBins> placed = BandPlacedAt(band, count, rate);
        if (!placed) {
            const int half = count / 2;
            const double lowest = 2.0 * place.m_dNominal * count / (count - 1);
            Add("Input", "Rate",
                FormatC("The band of \"%s\" cannot measure %s at \"Input\" \"Rate\" %d with "
                        "\"Test\" \"Count\" %d: the highest bin below half the block "
                        "reaches %.0f Hz; %s needs a rate of at least %.0f (for example 62500).",
                        section, place.m_szName, rate, count,
                        (half - 0.5) * rate / static_cast<double>(count), place.m_szName,
                        std::floor(lowest) + 1));
            return;
        }
        Add(section, "Index",
            FormatC("The band of \"%s\" (\"Index\" %d, \"Width\" %d) measures %s at "
                    "\"Input\" \"Rate\" %d and \"Test\" \"Count\" %d, which does not hold "
                    "%s; \"Index\" %d and \"Width\" %d place it at %s.",
                    section, bins.m_nFirst, bins.m_nWidth, FormatBandEdges(edges).c_str(), rate,
                    count, place.m_szName, placed->m_nFirst, placed->m_nWidth,
                    FormatBandEdges(BandEdgesOf(*placed, count, rate)).c_str()));
    }
    std::size_t Count() const { return m_problems.size(); }
    std::vector<CEngineSettingProblem> Take() { return std::move(m_problems); }

private:
    std::vector<CEngineSettingProblem> m_problems;
};

}  // namespace

CBandEdges BandEdgesOf(const CBandBins& bins, int count, int rate) {
    if (count <= 0) {
        return {};
    }
    // A bin measures the frequencies within half a bin of its own.
    const double binHz = static_cast<double>(rate) / count;
    return {std::max(0.0, (bins.m_nFirst - 0.5) * binHz),
            (bins.m_nFirst + (bins.m_nWidth - 0.5)) * binHz};
}

std::optional<CBandBins> BandPlacedAt(int band, int count, int rate) {
    if (band < 0 || band > 1 || count < 2 || rate <= 0) {
        return std::nullopt;
    }
    const CBandPlace& place = kBandPlaces[band];
    const int half = count / 2;
    const double binHz = static_cast<double>(rate) / count;
    // The bin that measures the named frequency; only those below half the block measure
    // their own.
    const double nearest = std::floor(place.m_dNominal / binHz + 0.5);
    if (nearest >= half) {
        return std::nullopt;
    }
    // The default band's frequencies at this rate and count, widened where rounding would leave
    // the named frequency out.
    const CBandEdges model = BandEdgesOf(place.m_default, 1024, 62500);
    const int bin = static_cast<int>(nearest);
    int first = static_cast<int>(std::lround(model.m_dLow / binHz + 0.5));
    int end = static_cast<int>(std::lround(model.m_dHigh / binHz + 0.5));
    end = std::max(std::min(end, half), bin + 1);
    first = std::max(std::min(first, bin), 0);
    return CBandBins{first, end - first};
}

std::string FormatBandEdges(const CBandEdges& edges) {
    return FormatC("%.0f to %.0f Hz", edges.m_dLow, edges.m_dHigh);
}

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
    s.m_nRate = profile.GetProfileInt("Input", "Rate", 62500);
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

namespace {

void CheckRunLength(CProblems& problems, const CJudgementThresholds& t) {
    // Run length and work: every run stores at least one sample and stays bounded.
    problems.CheckRange("Test", "Points", t.m_nPoints, 1, kMaxPoints, "the samples of a run");
    // The reference is the last samples of a run: it cannot hold more than a run stores.
    const int mostReference =
        t.m_nPoints >= 1 && t.m_nPoints <= kMaxPoints ? t.m_nPoints : kMaxPoints;
    problems.CheckRange("Test-Ref", "Points", t.m_nReferencePoints, 1, mostReference,
                        "the samples that form the reference (at most \"Test\" \"Points\")");
}

void CheckVerdictLimits(CProblems& problems, const CJudgementThresholds& t) {
    // Verdicts: a limit that no value can pass would turn a dead, overloaded, unsteady or
    // leaking tank into OK or GOOD.
    const double none = std::numeric_limits<double>::infinity();
    problems.CheckNumber("Test-Threshold", "Low", t.m_dLow, 0.0, false, none,
                         "it must be a number above 0 (for example 5)");
    // A High above every band value a reading can give would count nothing as high.
    if (std::isfinite(t.m_dLow) &&
        !(std::isfinite(t.m_dHigh) && t.m_dHigh > t.m_dLow && t.m_dHigh <= kMaxBandValue)) {
        problems.Add("Test-Threshold", "High",
                     FormatC("The setting \"Test-Threshold\" \"High\" is %g; it must be a "
                             "number above \"Test-Threshold\" \"Low\" %g and at most %g (for "
                             "example 400).",
                             t.m_dHigh, t.m_dLow, kMaxBandValue));
    }
    // Ratios: times any band value they must stay a number, and one that no leak or swell can
    // reach judges nothing.
    problems.CheckNumber(
        "Test-Threshold", "Var", t.m_dVar, 1.0, true, kMaxVar,
        FormatC("the allowed spread is a ratio from 1 to %g (for example 3)", kMaxVar));
    problems.CheckNumber("Test-Threshold", "Leak", t.m_dLeak, 0.0, false, kMaxLeak,
                         FormatC("the leak factor must be a number above 0 and at most %g (for "
                                 "example 1.5)",
                                 kMaxLeak));
    // More tolerated values than a series holds would never change a verdict.
    if (t.m_nPoints >= 1 && t.m_nReferencePoints >= 1) {
        const int kept = std::min(t.m_nReferencePoints, t.m_nPoints);
        const int limit = std::min(t.m_nPoints, 2 * kept);
        if (t.m_nMax < 0 || t.m_nMax >= limit) {
            problems.Add("Test-Threshold", "Max",
                         FormatC("The setting \"Test-Threshold\" \"Max\" is %d; with runs of "
                                 "%d samples and a reference of %d it must be from 0 to %d, or "
                                 "no series could ever be LOW, HIGH or FAIL.",
                                 t.m_nMax, t.m_nPoints, kept, limit - 1));
        }
    }
}

void CheckOverloadTest(CProblems& problems, const CEngineSettings& s, bool countUsable) {
    problems.CheckFinite("Test-DC", "Threshold", s.m_dDcThreshold);
    problems.CheckFinite("Test-DC", "Value", s.m_dDcValue);
    // An overloaded block must read HIGH, never OK or LOW.
    if (std::isfinite(s.m_dDcValue) && std::isfinite(s.m_dHigh) && !(s.m_dDcValue > s.m_dHigh)) {
        problems.Add("Test-DC", "Value",
                     FormatC("The setting \"Test-DC\" \"Value\" is %g; an overloaded block "
                             "must count above \"Test-Threshold\" \"High\" %g (for example "
                             "15000).",
                             s.m_dDcValue, s.m_dHigh));
    }
    if (!countUsable || !std::isfinite(s.m_dDcThreshold) || !std::isfinite(s.m_dValueOffset)) {
        return;
    }
    // The overload test compares a block's plain sum with the threshold: a quiet block, or a
    // dead input resting at the reading zero, must never count as overloaded.
    const double quiet = s.m_dValueOffset * s.m_nCount;
    if (!(s.m_dDcThreshold > quiet)) {
        problems.Add("Test-DC", "Threshold",
                     FormatC("The setting \"Test-DC\" \"Threshold\" is %g; it must lie above "
                             "%g, the sum of a quiet block, or every block counts as overloaded "
                             "(for example 10200).",
                             s.m_dDcThreshold, quiet));
    }
}

// Every band value a reading can give must stay small enough that a ratio threshold times it is
// still a number.
void CheckLargestBandValue(CProblems& problems, const CEngineSettings& s, bool countUsable) {
    if (!countUsable || s.m_nReadingSpan == 0 || s.m_dValueSpan == 0.0 ||
        !std::isfinite(s.m_dValueSpan) || !std::isfinite(s.m_dValueOffset) ||
        !std::isfinite(s.m_dDcValue)) {
        return;
    }
    if (s.LargestBandValue() <= kMaxBandValue) {
        return;
    }
    if (2 * s.m_dDcValue > kMaxBandValue) {
        problems.Add("Test-DC", "Value",
                     FormatC("The setting \"Test-DC\" \"Value\" is %g; twice it, the band "
                             "value of an overloaded acquisition, must stay at most %g (for "
                             "example 15000).",
                             s.m_dDcValue, kMaxBandValue));
        return;
    }
    // Named by the part of the conversion that makes the value so large.
    const double scaled =
        std::max(std::fabs((0.0 - s.m_nReadingZero) * s.m_dValueSpan / s.m_nReadingSpan),
                 std::fabs((65535.0 - s.m_nReadingZero) * s.m_dValueSpan / s.m_nReadingSpan));
    problems.Add("Test-Log", std::fabs(s.m_dValueOffset) > scaled ? "Zero" : "Scale",
                 FormatC("The settings \"Test-Log\" \"Scale\" %g and \"Zero\" %g, with "
                         "\"Test-Dev\" \"Scale\" %d and \"Zero\" %d and \"Test\" \"Count\" "
                         "%d, let a band value reach %g; at most %g keeps the thresholds' "
                         "products with it numbers (for example \"Test-Log\" \"Scale\" 20).",
                         s.m_dValueSpan, s.m_dValueOffset, s.m_nReadingSpan, s.m_nReadingZero,
                         s.m_nCount, s.LargestBandValue(), kMaxBandValue));
}

}  // namespace

std::vector<CEngineSettingProblem> CJudgementThresholds::Check() const {
    CProblems problems;
    CheckRunLength(problems, *this);
    CheckVerdictLimits(problems, *this);
    return problems.Take();
}

CJudgementThresholds CEngineSettings::Thresholds() const {
    return *this;
}

std::vector<CEngineSettingProblem> CEngineSettings::Check() const {
    CProblems problems;
    const CJudgementThresholds thresholds = Thresholds();
    CheckRunLength(problems, thresholds);
    problems.CheckRange("Test", "Delay", m_nDelay, 0, kMaxDelay,
                        "the milliseconds between two samples");
    problems.CheckRange("Input", "Rate", m_nRate, kMinRate, kMaxRate, "the readings per second");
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
    if (m_dValueSpan == 0.0) {
        // Every reading would become the same value: any input, dead or alive, looks alike.
        problems.Add("Test-Log", "Scale",
                     "The setting \"Test-Log\" \"Scale\" is 0; the readings would all become "
                     "one value (for example 20).");
    } else {
        problems.CheckFinite("Test-Log", "Scale", m_dValueSpan);
    }

    // Bins above half the block mirror those below it: a band there measures another frequency.
    const int usableBins = countUsable ? m_nCount / 2 : 0;
    const bool rateUsable = m_nRate >= kMinRate && m_nRate <= kMaxRate;
    const std::pair<int, int> bands[2] = {{m_nFirst12k, m_nWidth12k}, {m_nFirst25k, m_nWidth25k}};
    for (int band = 0; band < 2; ++band) {
        const char* section = band == 0 ? "Test-12KHz" : "Test-25KHz";
        const auto [first, width] = bands[band];
        const std::size_t before = problems.Count();
        problems.CheckBand(section, first, width, usableBins, countUsable);
        if (problems.Count() == before && countUsable && rateUsable) {
            problems.CheckBandFrequency(section, band, {first, width}, m_nCount, m_nRate);
        }
    }
    CheckOverloadTest(problems, *this, countUsable);
    CheckLargestBandValue(problems, *this, countUsable);

    CheckVerdictLimits(problems, thresholds);
    return problems.Take();
}

double CEngineSettings::HighestBandFrequency() const {
    const int top = std::max(m_nFirst12k + m_nWidth12k, m_nFirst25k + m_nWidth25k);
    return m_nCount > 0 ? static_cast<double>(top) * m_nRate / m_nCount : 0.0;
}

CBandEdges CRunBands::Edges(int band) const {
    return BandEdgesOf(m_bins[band == 0 ? 0 : 1], m_nCount, m_nRate);
}

CRunBands CEngineSettings::Bands() const {
    CRunBands bands;
    bands.m_bins = {CBandBins{m_nFirst12k, m_nWidth12k}, CBandBins{m_nFirst25k, m_nWidth25k}};
    bands.m_nCount = m_nCount;
    bands.m_nRate = m_nRate;
    return bands;
}

CBandEdges CEngineSettings::BandEdges(int band) const {
    return band == 0 ? BandEdgesOf({m_nFirst12k, m_nWidth12k}, m_nCount, m_nRate)
                     : BandEdgesOf({m_nFirst25k, m_nWidth25k}, m_nCount, m_nRate);
}

double CEngineSettings::LargestBandValue() const {
    // The conversion is linear in the reading, so its largest size lies at an end of the range.
    double largest = 0.0;
    for (const double reading : {0.0, 65535.0}) {
        const double value =
            (reading - m_nReadingZero) * m_dValueSpan / m_nReadingSpan + m_dValueOffset;
        largest = std::max(largest, std::fabs(value));
    }
    // All the bins of a block hold Count times the sum of its squared values (Parseval), so no
    // band of a block exceeds (Count × largest)²; a band value adds two blocks' energies.
    const double block = std::pow(static_cast<double>(m_nCount) * largest, 2);
    return 2.0 * std::max(block, m_dDcValue);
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
