// The settings that configure an analysis engine and the length of a capture run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zv {

class CProfileReader;
class CVerizoTest;

// A setting that cannot be used: its section and key, and one plain sentence naming it and its
// value.
struct CEngineSettingProblem {
    std::string m_strSection;
    std::string m_strKey;
    std::string m_strText;
};

// Upper bounds that keep one run's work and memory small: at most kMaxPoints samples per run,
// blocks of at most kMaxCount readings, at most kMaxSamples blocks and kMaxReadings readings
// per acquisition (about 17 s of signal at 62500 readings per second).
constexpr int kMaxPoints = 1000;
constexpr int kMaxCount = 65536;
constexpr int kMaxSamples = 1024;
constexpr int kMaxReadings = 1048576;
// "Input" "Rate" in readings per second, as far as the boards are read; the longest pause
// between two samples of a run.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 1000000;
constexpr int kMaxDelay = 60000;
// Every band value a reading can give stays at most kMaxBandValue, and the ratios Leak and Var
// at most kMaxLeak and kMaxVar, so that a ratio times any band value is still a number and no
// verdict rests on an overflow. A leak a hundred times the level of the tank at rest (20 dB) is
// past doubt; a larger factor would pass nearly every leak and every unsteady input.
constexpr double kMaxBandValue = 1e300;
constexpr double kMaxLeak = 100.0;
constexpr double kMaxVar = 100.0;

// The frequencies the two bands are named for, in Hz.
constexpr double kNominal12k = 12500.0;
constexpr double kNominal25k = 25000.0;

// The frequencies a band measures: a bin measures those within half a bin of its own, so the
// band runs from (Index − ½) × Rate ÷ Count to (Index + Width − ½) × Rate ÷ Count (never below
// 0 Hz).
struct CBandEdges {
    double m_dLow = 0.0;
    double m_dHigh = 0.0;

    bool operator==(const CBandEdges&) const = default;
    // Whether the band measures frequency (its lower edge included, its upper one not).
    bool Holds(double frequency) const { return m_dLow <= frequency && frequency < m_dHigh; }
};

// "11688 to 14130 Hz": the edges in whole Hz.
std::string FormatBandEdges(const CBandEdges& edges);

// The bins of a band: "Index" and "Width".
struct CBandBins {
    int m_nFirst = 0;
    int m_nWidth = 0;

    bool operator==(const CBandBins&) const = default;
};
// The frequencies bins measure in blocks of count readings taken at rate readings per second.
CBandEdges BandEdgesOf(const CBandBins& bins, int count, int rate);

// Where a run's two bands lay: their bins, in blocks of m_nCount readings at m_nRate readings per
// second. Kept with the run, so that its record names the frequencies it measured.
struct CRunBands {
    std::array<CBandBins, 2> m_bins{};
    int m_nCount = 0;
    int m_nRate = 0;

    bool operator==(const CRunBands&) const = default;
    // The frequencies band 0 (12.5 kHz) or 1 (25 kHz) measured.
    CBandEdges Edges(int band) const;
};
// The bins that place band 0 (12.5 kHz) or 1 (25 kHz) at its frequency in blocks of count
// readings at rate: those of the default band's frequencies, widened where rounding would leave
// the named frequency out. None when no bin below half the block measures that frequency.
std::optional<CBandBins> BandPlacedAt(int band, int count, int rate);

// The thresholds a reference status or a test verdict is judged with. They travel with a
// stored verdict, so that it can be judged again and printed with the thresholds that made it.
struct CJudgementThresholds {
    double m_dLow = 5.0;          // "Test-Threshold" "Low"
    double m_dHigh = 400.0;       // "Test-Threshold" "High"
    double m_dVar = 3.0;          // "Test-Threshold" "Var"
    int m_nMax = 5;               // "Test-Threshold" "Max"
    double m_dLeak = 1.5;         // "Test-Threshold" "Leak"
    int m_nReferencePoints = 11;  // "Test-Ref" "Points"
    int m_nPoints = 20;           // "Test" "Points"

    bool operator==(const CJudgementThresholds&) const = default;
    // Every threshold that would make a verdict meaningless; empty when they can judge.
    std::vector<CEngineSettingProblem> Check() const;
};

// The thresholds (and the run's points) come from the base; the rest configures the measuring.
struct CEngineSettings : CJudgementThresholds {
    int m_nDelay = 6000;              // "Test" "Delay"
    int m_nCount = 1024;              // "Test" "Count"
    int m_nSamples = 10;              // "Test" "Samples"
    int m_nReadingZero = 2048;        // "Test-Dev" "Zero"
    int m_nReadingSpan = 4095;        // "Test-Dev" "Scale"
    double m_dValueOffset = 0.0;      // "Test-Log" "Zero"
    double m_dValueSpan = 20.0;       // "Test-Log" "Scale"
    int m_nFirst12k = 192;            // "Test-12KHz" "Index"
    int m_nWidth12k = 40;             // "Test-12KHz" "Width"
    int m_nFirst25k = 384;            // "Test-25KHz" "Index"
    int m_nWidth25k = 40;             // "Test-25KHz" "Width"
    double m_dDcThreshold = 10200.0;  // "Test-DC" "Threshold"
    double m_dDcValue = 15000.0;      // "Test-DC" "Value"
    int m_nRate = 62500;              // "Input" "Rate"

    // Reads every value above in the order a capture page reads them at initialisation.
    static CEngineSettings Read(const CProfileReader& profile);

    // Configures the engine's conversion, bands, overload test and thresholds, and its shape
    // for idle measurements (2 blocks of Count readings).
    void ApplyTo(CVerizoTest& engine) const;

    CJudgementThresholds Thresholds() const;

    // The top of the higher band in Hz at the configured rate: the readings must carry the
    // input up to there.
    double HighestBandFrequency() const;
    // The frequencies band 0 (12.5 kHz) or 1 (25 kHz) measures at the configured rate and count.
    CBandEdges BandEdges(int band) const;
    // The bands as a run taken with these settings lays them.
    CRunBands Bands() const;
    // The largest band value any reading (0 to 65535) can give through the conversion, or the
    // overload value when that is larger.
    double LargestBandValue() const;

    // Every setting whose value would make every acquisition fail, a verdict meaningless or a
    // run's work unbounded; empty when the settings can be used. It hides the thresholds' own
    // check, which it includes.
    std::vector<CEngineSettingProblem> Check() const;
    // The sentences of Check().
    std::vector<std::string> Problems() const;
};

// "Test-Ref" "Points": how many of the last reference samples form the reference.
int ReadReferencePoints(const CProfileReader& profile);

// Converts a text setting the way the C library does: leading blanks skipped, the longest
// numeric prefix taken, 0.0 when the text does not begin with a number.
double TextSettingToDouble(const std::string& text);

}  // namespace zv
