// Simulated test sets: tight and leaking tanks made by the signal model under a spread of
// conditions, with their manifest, so the method can be explored without a tank. They explore;
// they prove nothing to an evaluator, who needs recordings of real tight and leaking tanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

struct CEngineSettings;

// At most this many cases of each truth.
constexpr int kMostTestSetCases = 5000;
// At most this many readings in a simulated recording (a run of about 4.5 minutes of readings).
constexpr std::size_t kMaxSimulatedReadings = std::size_t{16} << 20;

// How often the conditions that upset a judgement occur, each a share from 0 to 1. Traffic and a
// pump are drawn for every run on its own, reference and test alike; clipping belongs to the
// sensor, so it holds for both runs of a case.
struct CTestSetRates {
    double m_dTraffic = 0.15;   // runs with traffic passing
    double m_dPump = 0.10;      // runs with a pump starting
    double m_dClipping = 0.05;  // cases whose input is clipped
};

// The disturbance of one run.
enum class RunDisturbance { none, traffic, pump };
const char* DisturbanceName(RunDisturbance disturbance);

enum class Clipping {
    none,
    halfWave,  // the sensor rests at the bottom of the converter's range: every wave loses half
    bothEnds,  // the input is overdriven and cut at both ends
};
const char* ClippingName(Clipping clipping);

// The conditions of one simulated tank; every level in readings of the 12-bit converter.
struct CSimulatedCase {
    int m_nIndex = 0;
    bool m_bLeak = false;
    double m_dNoise = 0.0;  // background noise rms
    double m_dGain = 1.0;   // sensor gain
    double m_dLeak = 0.0;   // leak hiss rms in each band; 0 for a tight tank
    Clipping m_clipping = Clipping::none;
    RunDisturbance m_reference = RunDisturbance::none;
    RunDisturbance m_test = RunDisturbance::none;
    std::uint64_t m_nReferenceSeed = 0;
    std::uint64_t m_nTestSeed = 0;

    std::string Name() const;         // case0007-leak
    std::string Label() const;        // the conditions in words
    std::string Disturbance() const;  // "none", "traffic in reference", ...
};

struct CTestSetRequest {
    std::string m_strFolder;
    int m_nCount = 0;  // cases of each truth
    std::uint64_t m_nSeed = 0;
    CTestSetRates m_rates{};
    // Readings in each recording: at least a whole run (see ReadingsForRun).
    std::size_t m_nReadings = 0;
    unsigned m_nThreads = 0;  // 0: one per core
};

// The readings a run of these settings takes from its recording (its samples and the one more
// acquisition that finds it complete), as a recording at the signal model's rate must hold them
// so that no run plays any reading twice.
std::size_t ReadingsForRun(const CEngineSettings& settings);

// Why the rates cannot be used, in one sentence; empty when they can.
std::string RatesProblem(const CTestSetRates& rates);

// The cases: count tight and count leaking tanks of seed, in pairs under the same tank and
// sensor, each run with its own disturbance.
std::vector<CSimulatedCase> PlanTestSet(int count, std::uint64_t seed,
                                        const CTestSetRates& rates = {});

// The readings of a case's reference or test run.
std::vector<std::uint16_t> SimulatedReadings(const CSimulatedCase& simulated, bool test,
                                             std::size_t readings);

// Readings as a mono 16-bit FLAC file at the signal model's rate, each reading r stored as
// (r - 2048) x 16 so that reading it back gives r exactly. Throws std::runtime_error when the
// encoder fails.
std::string FlacRecording(const std::vector<std::uint16_t>& readings);

// Writes the FLAC recordings of every case and manifest.csv into the folder (made when absent),
// the cases spread over the threads; the same request gives the same bytes. Returns the sentence
// of the first failure, naming the file, or empty.
std::string WriteTestSet(const CTestSetRequest& request);

}  // namespace zv
