/*
 * Tests that simulated test sets can be repeated, and that they match their manifest and their
 * conditions. PlanTestSet draws each case's conditions from a seed. SimulatedReadings and
 * FlacRecording turn a case into a recording. WriteTestSet writes all the recordings and a
 * manifest into a folder, or returns a message saying why it refused. The tests check that equal
 * seeds give equal bytes on any thread count, that manifest rows follow the plan row by row, that
 * recordings decode back exactly, that disturbances are drawn at the asked rates, and which
 * requests are refused.
 */
#include "evaluation/simulated_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "acquisition/recording_file.h"
#include "analysis/engine_settings.h"
#include "analysis/fake_profile.h"
#include "base/c_locale.h"
#include "evaluation/manifest.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;

// Only the top level of the folder is read. Keying by file name lets two whole test sets be
// compared with one map equality, whatever order the directory lists them in.
std::map<std::string, std::string> Files(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = testing::ReadFile(entry.path());
    }
    return files;
}

// Short recordings: what is tested here does not depend on their length.
CTestSetRequest Request(const CTestDir& dir, int count, std::uint64_t seed, unsigned threads = 0) {
    return {dir.Path().string(), count, seed, {}, 4096, threads};
}

// Seed 42 on one thread and on three threads must give byte-identical folders, and seed 43 must
// give a different folder.
TEST(TestSet, SameSeedSameFilesOnAnyNumberOfThreadsAndAnotherSeedOthers) {
    CTestDir a, b, c;
    ASSERT_EQ(WriteTestSet(Request(a, 3, 42, 1)), "");
    ASSERT_EQ(WriteTestSet(Request(b, 3, 42, 3)), "");
    ASSERT_EQ(WriteTestSet(Request(c, 3, 43)), "");
    const auto first = Files(a.Path());
    // Each of the 3 cases gives a tight and a leak pair, and each pair gives a reference and a
    // test recording: 3 × 4 files plus manifest.csv makes 13.
    EXPECT_EQ(first.size(), 3u * 4u + 1u);
    EXPECT_EQ(first, Files(b.Path()));
    EXPECT_NE(first, Files(c.Path()));
}

TEST(TestSet, ItsManifestNamesEveryPairWithItsTruthAndConditions) {
    CTestDir dir;
    ASSERT_EQ(WriteTestSet(Request(dir, 5, 7)), "");
    const auto cases = LoadManifest((dir / "manifest.csv").string());
    const std::vector<CSimulatedCase> plan = PlanTestSet(5, 7);
    // The 5 cases give 10 manifest rows, one per planned entry. PlanTestSet returns two entries
    // per count, which is why plan[i] is valid up to index 9.
    ASSERT_EQ(cases.size(), 10u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Rows alternate tight then leak, so odd rows are leaks and only those carry a leak size.
        EXPECT_EQ(cases[i].m_bLeak, i % 2 == 1);
        EXPECT_EQ(cases[i].m_strLeakSize.empty(), !cases[i].m_bLeak);
        EXPECT_TRUE(std::filesystem::is_regular_file(cases[i].m_strReference));
        EXPECT_TRUE(std::filesystem::is_regular_file(cases[i].m_strTest));
        // rfind with position 0 is a prefix test: the label must start with "leak" or "tight".
        EXPECT_EQ(cases[i].m_strLabel.rfind(cases[i].m_bLeak ? "leak" : "tight", 0), 0u);
        // The manifest holds gain to 3 decimals and noise to 2, formatted in the C locale, so the
        // text matches the plan whatever the process locale.
        EXPECT_EQ(cases[i].m_strGain, FormatC("%.3f", plan[i].m_dGain));
        EXPECT_EQ(cases[i].m_strNoise, FormatC("%.2f", plan[i].m_dNoise));
        EXPECT_EQ(cases[i].m_strClipping, ClippingName(plan[i].m_clipping));
        EXPECT_EQ(cases[i].m_strDisturbance, plan[i].Disturbance());
    }
}

// The recording is FLAC at the signal model's rate and gives back every reading exactly, as
// many as a run of the settings takes, so no run plays a reading twice.
TEST(TestSet, EachRecordingHoldsItsWholeRunExactly) {
    const CEngineSettings settings = CEngineSettings::Read(testing::FakeProfile{});
    const std::size_t run = ReadingsForRun(settings);
    // With the fake profile a run takes 21 × 10 × 1024 = 215040 readings.
    EXPECT_EQ(run, 21u * 10u * 1024u);
    // Index 1 of a one-case plan is its leak entry, by the alternation checked above.
    const CSimulatedCase c = PlanTestSet(1, 3)[1];
    const std::vector<std::uint16_t> readings = SimulatedReadings(c, true, run);
    ASSERT_EQ(readings.size(), run);
    const std::string flac = FlacRecording(readings);
    // A FLAC stream starts with the "fLaC" marker.
    EXPECT_EQ(flac.rfind("fLaC", 0), 0u);
    // Decoding at the settings' own rate must give back the same readings bit for bit, because
    // FLAC is lossless.
    EXPECT_EQ(RecordingReadings(flac, "x.flac", settings.m_nRate), readings);
    // At another rate the recording is resampled, and still lasts the run.
    const CEngineSettings slower =
        CEngineSettings::Read(testing::FakeProfile{}.Int("Input", "Rate", 48000));
    const std::size_t longer = ReadingsForRun(slower);
    // The 48000 Hz recording is converted to the settings' rate on reading. It must still hold at
    // least one full run at the fake profile's rate.
    EXPECT_GE(RecordingReadings(FlacRecording(SimulatedReadings(c, false, longer)), "x.flac",
                                slower.m_nRate)
                  .size(),
              run);
}

// Many cases cover every condition the set promises, each run drawing its own disturbance at
// the rates asked for; the tanks stay the same whatever the rates.
TEST(TestSet, DrawsEveryRunsDisturbanceAtItsRate) {
    // A count of 2000 gives 4000 cases. Each case has a reference and a test run, so 8000 runs are
    // counted and total is 2 × plan.size().
    const std::vector<CSimulatedCase> plan = PlanTestSet(2000, 1);
    std::set<double> leaks;
    int runs[3] = {};
    int clipped = 0;
    int differ = 0;
    for (const CSimulatedCase& c : plan) {
        if (c.m_bLeak) {
            leaks.insert(c.m_dLeak);
        }
        ++runs[static_cast<int>(c.m_reference)];
        ++runs[static_cast<int>(c.m_test)];
        clipped += c.m_clipping != Clipping::none;
        differ += c.m_reference != c.m_test;
        EXPECT_GE(c.m_dNoise, 2.0);
        EXPECT_LE(c.m_dNoise, 6.0);
        EXPECT_GE(c.m_dGain, 0.2);
        EXPECT_LE(c.m_dGain, 2.0);
    }
    // Leak cases use exactly five distinct leak sizes.
    EXPECT_EQ(leaks.size(), 5u);
    const double total = 2.0 * static_cast<double>(plan.size());
    // The default rates give traffic on about 15% of runs and pump on about 10%. Clipping is drawn
    // per case, not per run, at about 5%, with a tighter tolerance.
    EXPECT_NEAR(runs[static_cast<int>(RunDisturbance::traffic)] / total, 0.15, 0.02);
    EXPECT_NEAR(runs[static_cast<int>(RunDisturbance::pump)] / total, 0.10, 0.02);
    EXPECT_NEAR(clipped / static_cast<double>(plan.size()), 0.05, 0.015);
    // Reference and test runs draw separately, so at least one case must have differing
    // disturbances.
    EXPECT_GT(differ, 0);
    // The rate fields are traffic, pump and clipping, in the order the refusal messages below name
    // them. With all three at zero, every other draw matches the default plan index by index, so
    // the rates do not shift the rest of the random sequence.
    const std::vector<CSimulatedCase> calm = PlanTestSet(2000, 1, {0.0, 0.0, 0.0});
    for (std::size_t i = 0; i < calm.size(); ++i) {
        EXPECT_EQ(calm[i].m_reference, RunDisturbance::none);
        EXPECT_EQ(calm[i].m_test, RunDisturbance::none);
        EXPECT_EQ(calm[i].m_clipping, Clipping::none);
        EXPECT_EQ(calm[i].m_dGain, plan[i].m_dGain);
        EXPECT_EQ(calm[i].m_dLeak, plan[i].m_dLeak);
        EXPECT_EQ(calm[i].m_nTestSeed, plan[i].m_nTestSeed);
    }
}

// Each refusal is a non-empty message, and most must name the offending option so the caller can
// point at it.
TEST(TestSet, RefusesWhatItCannotMake) {
    CTestDir dir;
    EXPECT_NE(WriteTestSet(Request(dir, 0, 1)).find("--cases"), std::string::npos);
    EXPECT_NE(WriteTestSet(Request(dir, kMostTestSetCases + 1, 1)), "");
    CTestSetRequest request = Request(dir, 1, 1);
    request.m_nReadings = 0;
    EXPECT_NE(WriteTestSet(request), "");
    // Each rate must lie within [0, 1]. Traffic plus pump may not exceed 1: 0.6 + 0.5 = 1.1 is
    // refused with "add up".
    const std::pair<CTestSetRates, const char*> rates[] = {
        {{-0.1, 0.1, 0.0}, "--traffic"},
        {{0.1, 1.5, 0.0}, "--pump"},
        {{0.1, 0.1, 2.0}, "--clipping"},
        {{0.6, 0.5, 0.0}, "add up"},
    };
    for (const auto& [r, mentions] : rates) {
        request = Request(dir, 1, 1);
        request.m_rates = r;
        EXPECT_NE(WriteTestSet(request).find(mentions), std::string::npos) << mentions;
    }
    // Traffic 1.0, pump 0.0 and clipping 1.0 pass, so clipping is bounded on its own and not
    // counted in the sum.
    EXPECT_EQ(RatesProblem({1.0, 0.0, 1.0}), "");
    testing::WriteFile(dir / "file", "x");
    request = Request(dir, 1, 1);
    // The target is an existing regular file, not a folder.
    request.m_strFolder = (dir / "file").string();
    EXPECT_NE(WriteTestSet(request).find("not a folder"), std::string::npos);
}

}  // namespace
}  // namespace zv
