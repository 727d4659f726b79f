#include "evaluation/simulated_cases.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation/manifest.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;

std::map<std::string, std::string> Files(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = testing::ReadFile(entry.path());
    }
    return files;
}

TEST(TestSet, SameSeedSameFilesAndAnotherSeedOthers) {
    CTestDir a, b, c;
    ASSERT_EQ(WriteTestSet(a.Path().string(), 3, 42), "");
    ASSERT_EQ(WriteTestSet(b.Path().string(), 3, 42), "");
    ASSERT_EQ(WriteTestSet(c.Path().string(), 3, 43), "");
    const auto first = Files(a.Path());
    EXPECT_EQ(first.size(), 3u * 4u + 1u);
    EXPECT_EQ(first, Files(b.Path()));
    EXPECT_NE(first, Files(c.Path()));
}

TEST(TestSet, ItsManifestNamesEveryPairWithItsTruthAndSize) {
    CTestDir dir;
    ASSERT_EQ(WriteTestSet(dir.Path().string(), 5, 7), "");
    const auto cases = LoadManifest((dir / "manifest.csv").string());
    ASSERT_EQ(cases.size(), 10u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].m_bLeak, i % 2 == 1);
        EXPECT_EQ(cases[i].m_strLeakSize.empty(), !cases[i].m_bLeak);
        EXPECT_TRUE(std::filesystem::is_regular_file(cases[i].m_strReference));
        EXPECT_TRUE(std::filesystem::is_regular_file(cases[i].m_strTest));
        EXPECT_EQ(cases[i].m_strLabel.rfind(cases[i].m_bLeak ? "leak" : "tight", 0), 0u);
    }
}

// Many cases cover every condition the set promises: faint and strong leaks, both kinds of
// burst and saturation.
TEST(TestSet, CoversItsRangeOfConditions) {
    const std::vector<CSimulatedCase> plan = PlanTestSet(200, 1);
    std::set<double> leaks;
    std::set<std::string> bursts;
    int saturated = 0;
    for (const CSimulatedCase& c : plan) {
        if (c.m_bLeak) {
            leaks.insert(c.m_dLeak);
        }
        bursts.insert(c.m_strBurst);
        saturated += c.m_bSaturated;
        EXPECT_GE(c.m_dNoise, 2.0);
        EXPECT_LE(c.m_dNoise, 6.0);
    }
    EXPECT_EQ(leaks.size(), 5u);
    EXPECT_EQ(bursts, (std::set<std::string>{"", "traffic", "pump"}));
    EXPECT_GT(saturated, 0);
}

TEST(TestSet, RefusesACountOutOfRange) {
    CTestDir dir;
    EXPECT_NE(WriteTestSet(dir.Path().string(), 0, 1).find("--cases"), std::string::npos);
    EXPECT_NE(WriteTestSet(dir.Path().string(), kMostTestSetCases + 1, 1), "");
    testing::WriteFile(dir / "file", "x");
    EXPECT_NE(WriteTestSet((dir / "file").string(), 1, 1).find("not a folder"), std::string::npos);
}

}  // namespace
}  // namespace zv
