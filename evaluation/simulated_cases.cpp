#include "simulated_cases.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <random>

#include "acquisition/signal_model.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "evaluation/evaluation.h"

namespace zv {
namespace {

// Uniform in [0, 1) from the generator's bits, the same on every standard library.
double Uniform(std::mt19937_64& random) {
    return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

double Between(std::mt19937_64& random, double low, double high) {
    return low + (high - low) * Uniform(random);
}

// Leak strengths from below what the method hears (0.5) to plainly audible (3).
constexpr double kLeakLevels[] = {0.5, 1.0, 1.5, 2.0, 3.0};

}  // namespace

std::string CSimulatedCase::Name() const {
    return FormatC("case%04d-%s", m_nIndex + 1, m_bLeak ? "leak" : "tight");
}

std::string CSimulatedCase::Label() const {
    std::string label =
        FormatC("%s noise %.1f gain %.2f", m_bLeak ? "leak" : "tight", m_dNoise, m_dGain);
    if (m_bLeak) {
        label += FormatC(" hiss %.1f", m_dLeak);
    }
    if (!m_strBurst.empty()) {
        label += " " + m_strBurst;
    }
    if (m_bSaturated) {
        label += " saturated";
    }
    return label;
}

std::vector<CSimulatedCase> PlanTestSet(int count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<CSimulatedCase> cases;
    for (int i = 0; i < count; ++i) {
        CSimulatedCase tight;
        tight.m_nIndex = i;
        tight.m_dNoise = Between(random, 2.0, 6.0);
        tight.m_dGain = std::exp(Between(random, std::log(0.6), std::log(1.6)));
        const double disturbance = Uniform(random);
        tight.m_strBurst = disturbance < 0.15 ? "traffic" : disturbance < 0.25 ? "pump" : "";
        tight.m_bSaturated = Uniform(random) < 0.05;
        CSimulatedCase leak = tight;
        leak.m_bLeak = true;
        leak.m_dLeak = kLeakLevels[random() % std::size(kLeakLevels)];
        for (CSimulatedCase* c : {&tight, &leak}) {
            c->m_nReferenceSeed = random();
            c->m_nTestSeed = random();
        }
        cases.push_back(tight);
        cases.push_back(leak);
    }
    return cases;
}

std::string RecordingText(const CSimulatedCase& simulated, bool test) {
    CSignalParams params = CSignalParams::ForKind(SignalKind::quiet);
    params.m_dNoise = simulated.m_dNoise;
    params.m_dGain = simulated.m_dGain;
    std::uint64_t seed = simulated.m_nReferenceSeed;
    if (test) {
        seed = simulated.m_nTestSeed;
        params.m_dHiss = simulated.m_dLeak;
        // The disturbance and the overload are drawn from the case's seed, so the tight and
        // the leaking tank of a pair meet them alike.
        std::mt19937_64 random(simulated.m_nTestSeed ^ 0x5DEECE66Dull);
        if (simulated.m_strBurst == "traffic") {
            params.m_bursts.push_back(
                {static_cast<std::uint64_t>(Between(random, 0, kTestSetReadings - 25000)),
                 static_cast<std::uint64_t>(Between(random, 6250, 25000)),
                 Between(random, 8.0, 20.0), 0.0});
        } else if (simulated.m_strBurst == "pump") {
            const std::uint64_t start =
                static_cast<std::uint64_t>(Between(random, 0, kTestSetReadings / 2.0));
            params.m_bursts.push_back({start, kTestSetReadings - start, Between(random, 3.0, 10.0),
                                       Between(random, 8000.0, 28000.0)});
        }
        if (simulated.m_bSaturated) {
            params.m_dGain *= 400.0;
        }
    }
    CSignalModel model(params, seed);
    std::string text;
    text.reserve(kTestSetReadings * 5);
    char digits[8];
    for (std::size_t i = 0; i < kTestSetReadings; ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, model.Next()).ptr;
        text.append(digits, end);
        text += '\n';
    }
    return text;
}

std::string WriteTestSet(const std::string& folder, int count, std::uint64_t seed) {
    if (count < 1 || count > kMostTestSetCases) {
        return FormatC("--cases is %d; it is 1 to %d", count, kMostTestSetCases);
    }
    if (const std::string problem = PrepareOutputFolder(folder); !problem.empty()) {
        return problem;
    }
    const std::filesystem::path base(folder);
    std::string manifest = "reference,test,truth,leak_size,label\n";
    try {
        for (const CSimulatedCase& c : PlanTestSet(count, seed)) {
            const std::string reference = c.Name() + "-ref.raw";
            const std::string test = c.Name() + "-test.raw";
            for (const auto& [name, isTest] : {std::pair{reference, false}, {test, true}}) {
                if (std::string refusal =
                        WriteOutputFile((base / name).string(), RecordingText(c, isTest), {});
                    !refusal.empty()) {
                    return refusal;
                }
            }
            manifest += reference + "," + test + "," + (c.m_bLeak ? "leak" : "tight") + "," +
                        (c.m_bLeak ? FormatC("%.1f", c.m_dLeak) : std::string()) + "," +
                        CsvField(c.Label()) + "\n";
        }
        return WriteOutputFile((base / "manifest.csv").string(), manifest, {});
    } catch (const CException& e) {
        return e.ErrorText();
    }
}

}  // namespace zv
