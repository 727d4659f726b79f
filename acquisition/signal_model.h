// A seeded synthetic sensor signal: 12-bit readings around 2048 at 62500 readings per second,
// made of background noise, band-limited leak hiss, tones and a DC offset, clipped at 0 and 4095.
// The simulated boards play it, and the example recordings are written from it. The same seed
// and parameters always give the same readings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zv {

enum class SignalKind {
    quiet,       // a tank at rest, or a tight tank under pressure: low background noise
    leak,        // gas escaping through a leak: hiss around 12.9 kHz and 24.6 kHz on top of quiet
    silent,      // a dead or disconnected sensor: a flat line at an offset
    overloaded,  // an overdriven input, clipped at both ends of the range
    unsteady,    // background noise whose level swells and fades a few times a second
};

// "quiet", "leak", "silent", "overloaded" or "unsteady".
const char* SignalKindName(SignalKind kind);
std::optional<SignalKind> ParseSignalKind(const std::string& name);

struct CSignalTone {
    double m_dFrequency = 0.0;  // Hz
    double m_dAmplitude = 0.0;  // readings, peak
};

// A short disturbance on top of the signal: traffic passing (broadband noise that swells and
// fades) or a pump starting (a hum that comes up and then runs at its level), between reading
// m_nStart and m_nStart + m_nLength.
struct CSignalBurst {
    std::uint64_t m_nStart = 0;
    std::uint64_t m_nLength = 0;
    double m_dLevel = 0.0;      // rms of the noise, or the peak of the hum, in readings
    double m_dFrequency = 0.0;  // Hz of the hum; 0 for broadband noise
};

// Amplitudes are in readings (counts of the 12-bit converter).
struct CSignalParams {
    double m_dOffset = 0.0;  // DC offset from 2048
    double m_dNoise = 0.0;   // rms of the white background noise
    double m_dHiss = 0.0;    // rms of the leak hiss in each of its two bands
    std::vector<CSignalTone> m_tones;
    double m_dSwellDepth = 0.0;   // 0..1: how far the noise level swings around its mean
    double m_dSwellPeriod = 0.0;  // readings per swell cycle
    std::vector<CSignalBurst> m_bursts;
    // The sensor's gain: the whole signal around 2048 is scaled by it before the converter
    // clips it at 0 and 4095, so a high gain saturates the input.
    double m_dGain = 1.0;

    static CSignalParams ForKind(SignalKind kind);
};

class CSignalModel {
public:
    static constexpr double kRate = 62500.0;

    CSignalModel(const CSignalParams& params, std::uint64_t seed);
    CSignalModel(SignalKind kind, std::uint64_t seed)
        : CSignalModel(CSignalParams::ForKind(kind), seed) {}

    // The next count readings of the signal.
    void Generate(std::uint16_t* readings, std::size_t count);
    std::uint16_t Next();

private:
    // Second-order band-pass section (direct form I).
    struct CBiquad {
        double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double Step(double x);
    };
    struct CBandNoise {
        CBiquad first, second;
        double gain = 1.0;  // makes unit-variance input come out at unit variance
        double Step(double x) { return gain * second.Step(first.Step(x)); }
    };
    static CBandNoise MakeBand(double centre, double q);
    double Gaussian();

    CSignalParams m_params;
    std::mt19937_64 m_random;
    // The bursts draw from their own generator, so a signal without them is the same as before
    // they existed.
    std::mt19937_64 m_burstRandom;
    bool m_bHaveSpare = false;
    double m_dSpare = 0.0;
    std::vector<double> m_phases;
    CBandNoise m_band12k;
    CBandNoise m_band25k;
    std::uint64_t m_nIndex = 0;
};

// Writes count readings of the model as a raw readings file ("%u\n" per reading). Returns false
// when the file cannot be written.
bool WriteRecording(const std::string& path, CSignalModel& model, std::size_t count);

}  // namespace zv
