/*
 * Checks how CEngineSettings is read from a FakeProfile store, how its text values convert, what
 * ApplyTo sets on a CVerizoTest engine, and which settings Problems and Check refuse. Each
 * validation test builds a profile with one or a few entries, reads it, and matches the reported
 * texts by substring, so a message's wording matters only where a case names it. Problems gives
 * plain texts; Check also names the section and key of each problem. Band placement is tested with
 * fixed numbers, and by a sweep that compares BandPlacedAt with BandEdgesOf over many rates and
 * block lengths.
 */
#include "analysis/engine_settings.h"

#include <gtest/gtest.h>

#include "analysis/verizo_engine.h"
#include "fake_profile.h"

namespace zv {
namespace {

using testing::FakeProfile;

// An empty store gives 20 points 6000 ms apart, blocks of 1024 readings taken 10 at a time,
// readings centred on 2048, and 40-bin bands starting at bins 192 and 384. ReadReferencePoints
// gives the same 11.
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
    EXPECT_EQ(s.m_nReferencePoints, 11);
    EXPECT_EQ(ReadReferencePoints(FakeProfile{}), 11);
    EXPECT_TRUE(s.Problems().empty());
}

// The conversion skips leading spaces and ignores trailing text ("1.5e2x" gives 150); text with no
// number gives 0, and a comma ends the number ("1,5" gives 1).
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

// "twenty" reads as 0, so every reading converts to the Zero value 3. The expected value 2 * (1024
// * 3)^2 equals two blocks each summing 1024 values of 3 and squaring the sum.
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

// Each case lists one substring per expected problem, in the order Problems returns them, and the
// number of problems must match exactly.
TEST(EngineSettings, ProblemsNameEachOffendingSettingAndItsValue) {
    struct Case {
        const char* name;
        FakeProfile profile;
        std::vector<std::string> mentions;  // one entry per expected problem
    };
    // At 62500 Hz each bin spans 62500/Count Hz. With Count 512, half the block is 256: the 12 kHz
    // bins 191.5 to 231.5 then give 23376 to 28259 Hz, and 384 + 40 passes bin 255. Index 400 with
    // Width 112 ends exactly at 512, half of 1024, and is accepted.
    const Case cases[] = {
        {"count not a power of two",
         FakeProfile{}.Int("Test", "Count", 1000),
         {"\"Test\" \"Count\" is 1000"}},
        {"count of one", FakeProfile{}.Int("Test", "Count", 1), {"\"Test\" \"Count\" is 1"}},
        {"bands past the last bin",
         FakeProfile{}.Int("Test", "Count", 128),
         {"\"Test-12KHz\" (\"Index\" 192, \"Width\" 40)",
          "\"Test-25KHz\" (\"Index\" 384, \"Width\" 40)"}},
        {"bands above half the block measure other frequencies",
         FakeProfile{}.Int("Test", "Count", 256),
         {"\"Test-12KHz\" (\"Index\" 192, \"Width\" 40)",
          "\"Test-25KHz\" (\"Index\" 384, \"Width\" 40)"}},
        {"only the upper band above half the block",
         FakeProfile{}.Int("Test", "Count", 512),
         {"\"Test-12KHz\" (\"Index\" 192, \"Width\" 40) measures 23376 to 28259 Hz",
          "\"Test-25KHz\" (\"Index\" 384, \"Width\" 40) reaches past bin 255"}},
        {"a band ending at half the block is accepted",
         FakeProfile{}.Int("Test-25KHz", "Index", 400).Int("Test-25KHz", "Width", 112),
         {}},
        {"every block taken as overloaded",
         FakeProfile{}.Text("Test-DC", "Threshold", "-20000").Text("Test-DC", "Value", "100"),
         {"\"Test-DC\" \"Value\" is 100", "\"Test-DC\" \"Threshold\" is -20000"}},
        {"an overloaded block that would read OK",
         FakeProfile{}.Text("Test-DC", "Value", "100"),
         {"\"Test-DC\" \"Value\" is 100"}},
        {"a dead input taken as overloaded",
         FakeProfile{}.Text("Test-DC", "Threshold", "0"),
         {"\"Test-DC\" \"Threshold\" is 0"}},
        {"no rate", FakeProfile{}.Int("Input", "Rate", 0), {"\"Input\" \"Rate\" is 0"}},
        {"a negative rate", FakeProfile{}.Int("Input", "Rate", -1), {"\"Input\" \"Rate\" is -1"}},
        {"a rate beyond the boards",
         FakeProfile{}.Int("Input", "Rate", kMaxRate + 1),
         {"\"Input\" \"Rate\" is 1000001"}},
        {"a negative delay", FakeProfile{}.Int("Test", "Delay", -5), {"\"Test\" \"Delay\" is -5"}},
        {"a delay of weeks",
         FakeProfile{}.Int("Test", "Delay", 2147483647),
         {"\"Test\" \"Delay\" is 2147483647"}},
        {"the longest delay is accepted", FakeProfile{}.Int("Test", "Delay", kMaxDelay), {}},
        {"the lowest rate carries neither band",
         FakeProfile{}.Int("Input", "Rate", kMinRate),
         {"cannot measure 12.5 kHz", "cannot measure 25 kHz"}},
        {"negative first bin",
         FakeProfile{}.Int("Test-25KHz", "Index", -1),
         {"\"Test-25KHz\" \"Index\" is -1"}},
        {"one block", FakeProfile{}.Int("Test", "Samples", 1), {"\"Test\" \"Samples\" is 1"}},
        {"zero span", FakeProfile{}.Int("Test-Dev", "Scale", 0), {"\"Test-Dev\" \"Scale\" is 0"}},
        {"too many readings in one acquisition",
         FakeProfile{}
             .Int("Test", "Samples", 1024)
             .Int("Test", "Count", 2048)
             .Int("Test-12KHz", "Index", 384)
             .Int("Test-12KHz", "Width", 80)
             .Int("Test-25KHz", "Index", 768)
             .Int("Test-25KHz", "Width", 80),
         {"\"Test\" \"Samples\" 1024 and \"Test\" \"Count\" 2048"}},
        {"too many blocks",
         FakeProfile{}.Int("Test", "Samples", 1025),
         {"\"Test\" \"Samples\" is 1025"}},
        {"a block too long to transform in a tick",
         FakeProfile{}.Int("Test", "Count", 536870912).Int("Test", "Samples", 2),
         {"\"Test\" \"Count\" is 536870912"}},
        {"a band of width 0 reaches nothing",
         FakeProfile{}.Int("Test-12KHz", "Index", 5000).Int("Test-12KHz", "Width", 0),
         {"\"Test-12KHz\" \"Width\" is 0"}},
        {"a band of negative width",
         FakeProfile{}.Int("Test-25KHz", "Width", -3),
         {"\"Test-25KHz\" \"Width\" is -3"}},
        {"a run of no samples",
         FakeProfile{}.Int("Test", "Points", 0),
         {"\"Test\" \"Points\" is 0"}},
        {"a run without end",
         FakeProfile{}.Int("Test", "Points", 1073741824),
         {"\"Test\" \"Points\" is 1073741824"}},
        {"a reference of no samples",
         FakeProfile{}.Int("Test-Ref", "Points", 0),
         {"\"Test-Ref\" \"Points\" is 0"}},
        {"a reference of minus one sample",
         FakeProfile{}.Int("Test-Ref", "Points", -1),
         {"\"Test-Ref\" \"Points\" is -1"}},
        {"the largest bounds are accepted",
         FakeProfile{}
             .Int("Test", "Points", kMaxPoints)
             .Int("Test-Ref", "Points", kMaxPoints)
             .Int("Test", "Count", kMaxCount)
             .Int("Test", "Samples", kMaxReadings / kMaxCount)
             .Int("Test-12KHz", "Index", 192 * 64)
             .Int("Test-12KHz", "Width", 40 * 64)
             .Int("Test-25KHz", "Index", 384 * 64)
             .Int("Test-25KHz", "Width", 40 * 64),
         {}},
        {"a reference longer than the run it is kept from",
         FakeProfile{}.Int("Test-Ref", "Points", 30),
         {"\"Test-Ref\" \"Points\" is 30"}},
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

// Thresholds that no value can pass would judge a dead, overloaded or leaking tank OK or GOOD.
TEST(EngineSettings, ProblemsNameThresholdsThatMakeAVerdictMeaningless) {
    // Max is an int setting, so it is stored with Int through stoi; every other key is stored as
    // text so that "nan" and "inf" reach the conversion.
    struct Case {
        const char* section;
        const char* key;
        const char* text;  // the stored text; an int setting when it is a whole number
        bool refused;
    };
    // The bounds these cases mark: Leak above 0 and at most 100, High above the default Low of 5,
    // Var from 1 to 100, Max from 0 to 19, and Log Scale nonzero (-20 passes). Log Scale of 1e140
    // passes but 1e150 does not, and DC Value of 4e299 passes but 1e300 does not.
    const Case cases[] = {
        {"Test-Threshold", "Leak", "nan", true},
        {"Test-Threshold", "Leak", "inf", true},
        {"Test-Threshold", "Leak", "0", true},
        {"Test-Threshold", "Leak", "-1.5", true},
        {"Test-Threshold", "Leak", "0.5", false},
        {"Test-Threshold", "Low", "0", true},
        {"Test-Threshold", "Low", "nan", true},
        {"Test-Threshold", "Low", "-5", true},
        {"Test-Threshold", "High", "inf", true},
        {"Test-Threshold", "High", "5", true},
        {"Test-Threshold", "High", "5.01", false},
        {"Test-Threshold", "Var", "0.99", true},
        {"Test-Threshold", "Var", "1", false},
        {"Test-Threshold", "Var", "infinity", true},
        {"Test-Threshold", "Max", "-1", true},
        {"Test-Threshold", "Max", "0", false},
        {"Test-Threshold", "Max", "19", false},
        {"Test-Threshold", "Max", "20", true},
        {"Test-DC", "Threshold", "nan", true},
        {"Test-DC", "Value", "-inf", true},
        {"Test-Log", "Scale", "inf", true},
        {"Test-Log", "Zero", "nan", true},
        {"Test-Log", "Scale", "0", true},
        {"Test-Log", "Scale", "-20", false},
        // Ratios so large that times a band value they are no number, or that no leak or swell
        // could reach.
        {"Test-Threshold", "Leak", "1e308", true},
        {"Test-Threshold", "Leak", "1e9", true},
        {"Test-Threshold", "Leak", "100", false},
        {"Test-Threshold", "Leak", "100.01", true},
        {"Test-Threshold", "Var", "1e300", true},
        {"Test-Threshold", "Var", "1e308", true},
        {"Test-Threshold", "Var", "100", false},
        {"Test-Threshold", "Var", "100.01", true},
        // A conversion or an overload value that lets a band value pass every product.
        {"Test-Log", "Scale", "1e150", true},
        {"Test-Log", "Scale", "-1e150", true},
        {"Test-Log", "Zero", "-1e150", true},
        {"Test-Log", "Scale", "1e140", false},
        {"Test-DC", "Value", "1e300", true},
        {"Test-DC", "Value", "4e299", false},
    };
    for (const Case& c : cases) {
        FakeProfile profile;
        if (std::string(c.key) == "Max") {
            profile.Int(c.section, c.key, std::stoi(c.text));
        } else {
            profile.Text(c.section, c.key, c.text);
        }
        // Each refused value must give exactly one problem, and that problem must carry the
        // section and key of the setting, with the quoted key in its text.
        const auto problems = CEngineSettings::Read(profile).Check();
        const std::string name = std::string(c.section) + " " + c.key + "=" + c.text;
        if (!c.refused) {
            EXPECT_TRUE(problems.empty()) << name << ": " << problems.front().m_strText;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << name;
        EXPECT_EQ(problems[0].m_strSection, c.section) << name;
        EXPECT_EQ(problems[0].m_strKey, c.key) << name;
        EXPECT_NE(problems[0].m_strText.find(std::string("\"") + c.key + "\""), std::string::npos)
            << name << ": " << problems[0].m_strText;
    }
}

// The message gives the allowed range as from 0 to 5, one less than the 6 values the reference
// holds.
TEST(EngineSettings, MaxMustLeaveTheShortestSeriesAVerdict) {
    // A reference of 3 values in two bands holds 6 values: Max 6 could never make it LOW.
    const auto problems =
        CEngineSettings::Read(
            FakeProfile{}.Int("Test-Ref", "Points", 3).Int("Test-Threshold", "Max", 6))
            .Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("from 0 to 5"), std::string::npos) << problems[0];
}

// At any rate and block length a band named 12.5 kHz or 25 kHz measures that frequency, or the
// settings are refused, naming the bins that would place it there.
TEST(EngineSettings, BandsMustMeasureTheFrequencyTheyAreNamedFor) {
    struct Case {
        const char* name;
        FakeProfile profile;
        // Per problem, the texts it must hold.
        std::vector<std::vector<std::string>> texts;
    };
    // At 48000 Hz and Count 1024 a bin is 46.875 Hz wide, so bins 191.5 to 231.5 give 8977 to
    // 10852 Hz. The highest bin below half, 511, ends at 511.5 * 48000 / 1024 = 23977 Hz. Reaching
    // 25000 Hz needs 25000 * 1024 / 511.5 = 50048.9, hence 50049.
    const Case cases[] = {
        {"the defaults at the default rate", FakeProfile{}, {}},
        {"48000 readings per second",
         FakeProfile{}.Int("Input", "Rate", 48000),
         {{"The band of \"Test-12KHz\" (\"Index\" 192, \"Width\" 40) measures 8977 to 10852 "
           "Hz at \"Input\" \"Rate\" 48000 and \"Test\" \"Count\" 1024, which does not hold "
           "12.5 kHz; \"Index\" 250 and \"Width\" 52 place it at 11695 to 14133 Hz."},
          {"The band of \"Test-25KHz\" cannot measure 25 kHz at \"Input\" \"Rate\" 48000 with "
           "\"Test\" \"Count\" 1024: the highest bin below half the block reaches 23977 Hz; "
           "25 kHz needs a rate of at least 50049"}}},
        {"44100 readings per second",
         FakeProfile{}.Int("Input", "Rate", 44100),
         {{"\"Index\" 272 and \"Width\" 57"}, {"cannot measure 25 kHz"}}},
        {"50000 readings per second: 25 kHz lies at half the rate",
         FakeProfile{}.Int("Input", "Rate", 50000),
         {{"\"Index\" 240 and \"Width\" 50"}, {"cannot measure 25 kHz"}}},
        {"the lowest rate that carries 25 kHz in blocks of 1024",
         FakeProfile{}
             .Int("Input", "Rate", 50049)
             .Int("Test-12KHz", "Index", 240)
             .Int("Test-12KHz", "Width", 50)
             .Int("Test-25KHz", "Index", 480)
             .Int("Test-25KHz", "Width", 32),
         {}},
        {"a 12.5 kHz band moved below its frequency",
         FakeProfile{}.Int("Test-12KHz", "Index", 100),
         {{"(\"Index\" 100, \"Width\" 40) measures 6073 to 8514 Hz",
           "\"Index\" 192 and \"Width\" 40 place it at 11688 to 14130 Hz"}}},
        {"a 25 kHz band moved below its frequency",
         FakeProfile{}.Int("Test-25KHz", "Index", 300),
         {{"\"Test-25KHz\" (\"Index\" 300", "\"Index\" 384 and \"Width\" 40"}}},
        {"longer blocks at the default rate",
         FakeProfile{}.Int("Test", "Count", 2048),
         {{"\"Index\" 384 and \"Width\" 80"}, {"\"Index\" 768 and \"Width\" 80"}}},
    };
    // Each problem must hold every text listed for it, and the number of problems must match the
    // number of lists.
    for (const Case& c : cases) {
        const auto problems = CEngineSettings::Read(c.profile).Check();
        ASSERT_EQ(problems.size(), c.texts.size()) << c.name;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            for (const std::string& text : c.texts[i]) {
                EXPECT_NE(problems[i].m_strText.find(text), std::string::npos)
                    << c.name << ": " << problems[i].m_strText;
            }
        }
    }
}

TEST(EngineSettings, PlacedBandsHoldTheirFrequencyBelowHalfTheBlock) {
    // For each rate, block length and band, either BandPlacedAt returns bins that stay below half
    // the block and hold the named frequency, or no single bin below half the block holds it.
    const double nominal[] = {kNominal12k, kNominal25k};
    for (const int rate : {kMinRate, 8000, 25000, 44100, 48000, 50000, 50048, 50049, 62500, 96000,
                           192000, kMaxRate}) {
        for (const int count : {2, 4, 64, 1024, kMaxCount}) {
            for (int band = 0; band < 2; ++band) {
                const std::string name = std::to_string(rate) + "/" + std::to_string(count) +
                                         " band " + std::to_string(band);
                const std::optional<CBandBins> placed = BandPlacedAt(band, count, rate);
                if (!placed) {
                    // No bin below half the block measures the frequency.
                    for (int bin = 0; bin < count / 2; ++bin) {
                        ASSERT_FALSE(BandEdgesOf({bin, 1}, count, rate).Holds(nominal[band]))
                            << name << " bin " << bin;
                    }
                    continue;
                }
                EXPECT_GE(placed->m_nFirst, 0) << name;
                EXPECT_GE(placed->m_nWidth, 1) << name;
                EXPECT_LE(placed->m_nFirst + placed->m_nWidth, count / 2) << name;
                EXPECT_TRUE(BandEdgesOf(*placed, count, rate).Holds(nominal[band])) << name;
            }
        }
    }
}

TEST(EngineSettings, BandEdgesReachHalfABinBeyondTheirBins) {
    const CEngineSettings settings;
    EXPECT_EQ(settings.BandEdges(0), (CBandEdges{191.5 * 62500 / 1024, 231.5 * 62500 / 1024}));
    EXPECT_EQ(settings.BandEdges(1), (CBandEdges{383.5 * 62500 / 1024, 423.5 * 62500 / 1024}));
    EXPECT_EQ(FormatBandEdges(settings.BandEdges(0)), "11688 to 14130 Hz");
    // Bin 0 measures nothing below 0 Hz.
    EXPECT_EQ(BandEdgesOf({0, 2}, 1024, 62500).m_dLow, 0.0);
}

}  // namespace
}  // namespace zv
