#include "signal_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/c_locale.h"

namespace zv {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Centres of the engine's two bands (bins 192-231 and 384-423 of a 1024-point block).
constexpr double kHiss12kCentre = 211.5 * CSignalModel::kRate / 1024.0;
constexpr double kHiss25kCentre = 403.5 * CSignalModel::kRate / 1024.0;

// Uniform in (0, 1), built from the generator's bits so that every standard library gives the
// same numbers for the same seed.
double Uniform(std::mt19937_64& random) {
    return (static_cast<double>(random() >> 11) + 0.5) * 0x1.0p-53;
}

}  // namespace

const char* SignalKindName(SignalKind kind) {
    switch (kind) {
        case SignalKind::quiet:
            return "quiet";
        case SignalKind::leak:
            return "leak";
        case SignalKind::silent:
            return "silent";
        case SignalKind::overloaded:
            return "overloaded";
        case SignalKind::unsteady:
            return "unsteady";
    }
    return "quiet";
}

std::optional<SignalKind> ParseSignalKind(const std::string& name) {
    for (SignalKind kind : {SignalKind::quiet, SignalKind::leak, SignalKind::silent,
                            SignalKind::overloaded, SignalKind::unsteady}) {
        if (name == SignalKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

CSignalParams CSignalParams::ForKind(SignalKind kind) {
    // The levels are chosen against the default analysis settings: a quiet tank gives band
    // values of about 25, well inside Low 5 .. High 400, and a leak about five times that.
    CSignalParams p;
    const std::vector<CSignalTone> mainsAndPump = {{50.0, 2.0}, {3150.0, 1.5}};
    switch (kind) {
        case SignalKind::quiet:
            p.m_dOffset = -3.0;
            p.m_dNoise = 3.5;
            p.m_tones = mainsAndPump;
            break;
        case SignalKind::leak:
            p.m_dOffset = -3.0;
            p.m_dNoise = 3.5;
            p.m_dHiss = 2.5;
            p.m_tones = mainsAndPump;
            break;
        case SignalKind::silent:
            p.m_dOffset = -6.0;
            p.m_dNoise = 0.3;
            break;
        case SignalKind::overloaded:
            p.m_dOffset = 150.0;
            p.m_dNoise = 1400.0;
            p.m_tones = {{1000.0, 2600.0}};
            break;
        case SignalKind::unsteady:
            p.m_dOffset = -3.0;
            p.m_dNoise = 6.0;
            p.m_tones = mainsAndPump;
            p.m_dSwellDepth = 0.75;
            // Two acquisitions of 10 x 1024 readings per cycle: one falls on the swell, the
            // next on the lull.
            p.m_dSwellPeriod = 20480.0;
            break;
    }
    return p;
}

double CSignalModel::CBiquad::Step(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

CSignalModel::CBandNoise CSignalModel::MakeBand(double centre, double q) {
    // Band-pass with 0 dB at the centre, two sections in cascade for steeper skirts.
    const double w0 = kTwoPi * centre / kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    CBiquad section;
    section.b0 = alpha / a0;
    section.b2 = -alpha / a0;
    section.a1 = -2.0 * std::cos(w0) / a0;
    section.a2 = (1.0 - alpha) / a0;

    CBandNoise band;
    band.first = section;
    band.second = section;
    // Noise gain from the impulse response, so that the hiss level means its rms.
    CBandNoise probe = band;
    double energy = 0.0;
    for (int i = 0; i < 16384; ++i) {
        const double h = probe.Step(i == 0 ? 1.0 : 0.0);
        energy += h * h;
    }
    band.gain = energy > 0.0 ? 1.0 / std::sqrt(energy) : 0.0;
    return band;
}

CSignalModel::CSignalModel(const CSignalParams& params, std::uint64_t seed)
    : m_params(params),
      m_random(seed),
      m_burstRandom(seed ^ 0x9E3779B97F4A7C15ull),
      m_band12k(MakeBand(kHiss12kCentre, 3.5)),
      m_band25k(MakeBand(kHiss25kCentre, 6.5)) {
    for (std::size_t i = 0; i < m_params.m_tones.size(); ++i) {
        m_phases.push_back(kTwoPi * Uniform(m_random));
    }
}

double CSignalModel::Gaussian() {
    if (m_bHaveSpare) {
        m_bHaveSpare = false;
        return m_dSpare;
    }
    const double radius = std::sqrt(-2.0 * std::log(Uniform(m_random)));
    const double angle = kTwoPi * Uniform(m_random);
    m_dSpare = radius * std::sin(angle);
    m_bHaveSpare = true;
    return radius * std::cos(angle);
}

std::uint16_t CSignalModel::Next() {
    const double n = static_cast<double>(m_nIndex++);
    double level = 1.0;
    if (m_params.m_dSwellDepth != 0.0 && m_params.m_dSwellPeriod > 0.0) {
        level += m_params.m_dSwellDepth * std::sin(kTwoPi * n / m_params.m_dSwellPeriod);
    }
    // Draw every random number each time, so the noise does not depend on which parts are on.
    const double noise = Gaussian();
    const double hiss = m_band12k.Step(Gaussian()) + m_band25k.Step(Gaussian());
    double x = m_params.m_dOffset + level * (m_params.m_dNoise * noise + m_params.m_dHiss * hiss);
    for (std::size_t i = 0; i < m_params.m_tones.size(); ++i) {
        const CSignalTone& tone = m_params.m_tones[i];
        x += tone.m_dAmplitude * std::sin(kTwoPi * tone.m_dFrequency * n / kRate + m_phases[i]);
    }
    for (const CSignalBurst& burst : m_params.m_bursts) {
        if (m_nIndex <= burst.m_nStart || m_nIndex > burst.m_nStart + burst.m_nLength ||
            burst.m_nLength == 0) {
            continue;
        }
        const double t = static_cast<double>(m_nIndex - 1 - burst.m_nStart) /
                         static_cast<double>(burst.m_nLength);
        if (burst.m_dFrequency > 0.0) {
            const double rise = std::min(1.0, 4.0 * t);
            x += rise * burst.m_dLevel * std::sin(kTwoPi * burst.m_dFrequency * n / kRate);
        } else {
            const double swell = std::sin(std::numbers::pi * t);
            const double radius = std::sqrt(-2.0 * std::log(Uniform(m_burstRandom)));
            x += swell * burst.m_dLevel * radius * std::cos(kTwoPi * Uniform(m_burstRandom));
        }
    }
    if (m_params.m_dGain != 1.0) {
        x *= m_params.m_dGain;
    }
    const double reading = std::clamp(std::nearbyint(2048.0 + x), 0.0, 4095.0);
    return static_cast<std::uint16_t>(reading);
}

void CSignalModel::Generate(std::uint16_t* readings, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        readings[i] = Next();
    }
}

bool WriteRecording(const std::string& path, CSignalModel& model, std::size_t count) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i) {
        ok = FPrintfC(file, "%u\n", static_cast<unsigned>(model.Next())) > 0;
    }
    return std::fclose(file) == 0 && ok;
}

}  // namespace zv
