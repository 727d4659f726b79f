// Simulated test sets: tight and leaking tanks made by the signal model under a spread of
// conditions, with their manifest, so the method can be explored without a tank. They explore;
// they prove nothing to an evaluator, who needs recordings of real tight and leaking tanks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// At most this many cases of each truth; each case writes about 640 kB.
constexpr int kMostTestSetCases = 5000;
// Readings in each recording: three acquisitions of 10 x 1024 and a half block, so the replay
// wraps inside a block and successive samples differ.
constexpr std::size_t kTestSetReadings = 31232;

// The conditions of one simulated tank; every level in readings of the 12-bit converter.
struct CSimulatedCase {
    int m_nIndex = 0;
    bool m_bLeak = false;
    double m_dNoise = 0.0;   // background noise rms
    double m_dGain = 1.0;    // sensor gain
    double m_dLeak = 0.0;    // leak hiss rms in each band; 0 for a tight tank
    std::string m_strBurst;  // "", "traffic" or "pump"
    bool m_bSaturated = false;
    std::uint64_t m_nReferenceSeed = 0;
    std::uint64_t m_nTestSeed = 0;

    std::string Name() const;   // case0007-leak
    std::string Label() const;  // the conditions in words
};

// The cases count tight and count leaking tanks of seed, in pairs under the same conditions.
std::vector<CSimulatedCase> PlanTestSet(int count, std::uint64_t seed);

// The text recordings of a case: reference, then test.
std::string RecordingText(const CSimulatedCase& simulated, bool test);

// Writes the recordings of every case and manifest.csv into folder (made when absent). Returns
// the sentence of the first failure, naming the file, or empty.
std::string WriteTestSet(const std::string& folder, int count, std::uint64_t seed);

}  // namespace zv
