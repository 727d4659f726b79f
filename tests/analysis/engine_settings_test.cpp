#include "analysis/engine_settings.h"

#include <gtest/gtest.h>

#include "analysis/verizo_engine.h"
#include "fake_profile.h"

namespace zv {
namespace {

using testing::FakeProfile;

TEST(EngineSettings, AnEmptyStoreGivesTheDefaults) {
    const CEngineSettings s = CEngineSettings::Read(FakeProfile{});
    EXPECT_EQ(s.m_nPoints, 20);
    EXPECT_EQ(s.m_nDelay, 6000);
    EXPECT_EQ(s.m_nCount, 1024);
    EXPECT_EQ(s.m_nSamples, 10);
    EXPECT_EQ(s.m_nReadingZero, 2048);
    EXPECT_EQ(s.m_nReadingSpan, 4095);
    EXPECT_EQ(s.m_dValueOffset, 0.0);
    EXPECT_EQ(s.m_dValueSpan, 20.0);
    EXPECT_EQ(s.m_nFirst12k, 192);
    EXPECT_EQ(s.m_nWidth12k, 40);
    EXPECT_EQ(s.m_nFirst25k, 384);
    EXPECT_EQ(s.m_nWidth25k, 40);
    EXPECT_EQ(s.m_dDcThreshold, 10200.0);
    EXPECT_EQ(s.m_dDcValue, 15000.0);
    EXPECT_EQ(s.m_dLow, 5.0);
    EXPECT_EQ(s.m_dHigh, 400.0);
    EXPECT_EQ(s.m_dVar, 3.0);
    EXPECT_EQ(s.m_nMax, 5);
    EXPECT_EQ(s.m_dLeak, 1.5);
    EXPECT_EQ(ReadReferencePoints(FakeProfile{}), 11);
    EXPECT_TRUE(s.Problems().empty());
}

TEST(EngineSettings, TextSettingsConvertLikeTheCLibrary) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"2.5", 2.5}, {"  7", 7.0}, {"1.5e2x", 150.0}, {"abc", 0.0},
                          {"", 0.0},    {"-3", -3.0}, {"1,5", 1.0}};
    for (const Case& c : cases) {
        const CEngineSettings s =
            CEngineSettings::Read(FakeProfile{}.Text("Test-Threshold", "Leak", c.text));
        EXPECT_EQ(s.m_dLeak, c.value) << c.text;
    }
}

TEST(EngineSettings, AScaleThatIsNotANumberMakesEveryValueTheOffset) {
    const CEngineSettings s = CEngineSettings::Read(
        FakeProfile{}.Text("Test-Log", "Scale", "twenty").Text("Test-Log", "Zero", "3"));
    CVerizoTest engine;
    s.ApplyTo(engine);
    engine.SetBands(0, 1, 1, 1);
    engine.SetDcTest(1e9, 0.0);
    double out[2] = {};
    engine.Analyze(CWordArray(2 * 1024, 100), 0, out);
    EXPECT_EQ(out[0], 2 * (1024 * 3.0) * (1024 * 3.0));
}

TEST(EngineSettings, ApplyConfiguresTheIdleShape) {
    CVerizoTest engine;
    CEngineSettings s;
    s.m_nCount = 512;
    s.ApplyTo(engine);
    EXPECT_EQ(engine.GetBlocks(), 2);
    EXPECT_EQ(engine.GetLength(), 512);
}

TEST(EngineSettings, ProblemsNameEachOffendingSettingAndItsValue) {
    struct Case {
        const char* name;
        FakeProfile profile;
        std::vector<std::string> mentions;  // one entry per expected problem
    };
    const Case cases[] = {
        {"count not a power of two",
         FakeProfile{}.Int("Test", "Count", 1000),
         {"\"Test\" \"Count\" is 1000"}},
        {"count of one", FakeProfile{}.Int("Test", "Count", 1), {"\"Test\" \"Count\" is 1"}},
        {"bands past the last bin",
         FakeProfile{}.Int("Test", "Count", 128),
         {"\"Test-12KHz\" (\"Index\" 192, \"Width\" 40)",
          "\"Test-25KHz\" (\"Index\" 384, \"Width\" 40)"}},
        {"only the upper band past the last bin",
         FakeProfile{}.Int("Test", "Count", 256),
         {"\"Test-25KHz\" (\"Index\" 384, \"Width\" 40)"}},
        {"negative first bin",
         FakeProfile{}.Int("Test-25KHz", "Index", -1),
         {"\"Test-25KHz\" \"Index\" is -1"}},
        {"one block", FakeProfile{}.Int("Test", "Samples", 1), {"\"Test\" \"Samples\" is 1"}},
        {"zero span", FakeProfile{}.Int("Test-Dev", "Scale", 0), {"\"Test-Dev\" \"Scale\" is 0"}},
        {"too many readings",
         FakeProfile{}.Int("Test", "Samples", 1 << 22),
         {"\"Test\" \"Samples\" 4194304"}},
        {"a band of width 0 reaches nothing",
         FakeProfile{}.Int("Test-12KHz", "Index", 5000).Int("Test-12KHz", "Width", 0),
         {}},
    };
    for (const Case& c : cases) {
        const auto problems = CEngineSettings::Read(c.profile).Problems();
        ASSERT_EQ(problems.size(), c.mentions.size()) << c.name;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.mentions[i]), std::string::npos)
                << c.name << ": " << problems[i];
        }
    }
}

}  // namespace
}  // namespace zv
