// The companion files of one tank: "cf", "ul" and "pr", their layouts, the open fallback and
// what foreign or damaged content does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analysis/verizo_engine.h"
#include "job/companion_name.h"
#include "job/config_file.h"
#include "job/job_data.h"
#include "job/pressure_file.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "job_test_support.h"

namespace zv {
namespace {

using testing::ReadWhole;
using testing::WriteWhole;

// A scratch folder, a reporter that collects message texts, and one tank record shared by all
// steps of a test.
class CompanionFileTest : public ::testing::Test {
protected:
    // Reads text as the "ul" file of a fresh tank.
    bool ReadSamples(const std::string& text) {
        WriteWhole(m_folder / "job.ul1", text);
        return ReadSampleFile(m_folder / "job.ul1", m_tank, m_reporter);
    }

    // Flattens the samples into alternating 12k and 25k values, so a whole list compares as one
    // vector with readable failure output.
    static std::vector<double> Bands(const CSampleList& list) {
        std::vector<double> values;
        for (const CSample& sample : list) {
            values.push_back(sample.m_dBand12k);
            values.push_back(sample.m_dBand25k);
        }
        return values;
    }

    testing::ScratchFolder m_folder;
    testing::CaptureReporter m_reporter;
    CTankInfo m_tank;
};

// The layout uses CRLF line ends and fixed six-decimal numbers, so -0.0000004 is written as
// "-0.000000". The verdict is a word: result 0 is written as GOOD.
TEST_F(CompanionFileTest, SampleFileHasTheExactLayout) {
    m_tank.m_listReference = {{1.5, 2.25}, {-0.0000004, 1e6}};
    m_tank.m_listTest = {{3.0, 4.0}};
    m_tank.m_nTestResult = 0;
    m_tank.m_strTestDate = "07/04/11";
    m_tank.m_strTestTime = "02:05PM";
    m_tank.m_dResultValue1 = 1.0;
    m_tank.m_dResultValue4 = -2.5;
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    EXPECT_EQ(ReadWhole(m_folder / "job.ul1"),
              "Zevodu reference data follows: \r\n"
              "1.500000   2.250000\r\n"
              "-0.000000   1000000.000000\r\n"
              "Zevodu Test data follows \r\n"
              "3.000000   4.000000\r\n"
              "Test Results CHAN 0 TNK 0-- test0     GOOD\r\n"
              "07/04/11   02:05PM   1.000000      0.000000      0.000000     -2.500000\r\n");
    // A successful write reports nothing.
    EXPECT_TRUE(m_reporter.m_texts.empty());
}

// With no samples, both section markers are still written. The default result of -1 is written as
// UNKNOWN, and the four result values as zeros.
TEST_F(CompanionFileTest, EmptyTankWritesMarkersAndUnknown) {
    m_tank.m_strTestDate = "01/02/03";
    m_tank.m_strTestTime = "11:59AM";
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    EXPECT_EQ(ReadWhole(m_folder / "job.ul1"),
              "Zevodu reference data follows: \r\n"
              "Zevodu Test data follows \r\n"
              "Test Results CHAN 0 TNK 0-- test0     UNKNOWN\r\n"
              "01/02/03   11:59AM   0.000000      0.000000      0.000000     0.000000\r\n");
}

// Each case gives the file text, the expected flattened reference and test bands, and the verdict.
// FAIL and fail read as 1, GOOD as 0, and no verdict as -1.
TEST_F(CompanionFileTest, SampleFileSectionsAndMarkers) {
    const struct {
        const char* name;
        std::string text;
        std::vector<double> reference;
        std::vector<double> test;
        int result;
    } cases[] = {
        {"second reference section wins",
         "Zevodu reference data follows: \r\n1 2\r\nZevodu Test data follows \r\n3 4\r\n"
         "Zevodu reference data follows: \r\n5 6\r\n",
         {5, 6},
         {3, 4},
         -1},
        {"markers in any case, with or without colon and space",
         "ZEVODU REFERENCE DATA FOLLOWS\n1 2\nzevodu test data follows:\n3 4\n"
         "TEST RESULTS x x x x x fail\n",
         {1, 2},
         {3, 4},
         1},
        {"a shortened marker still counts",
         "Zevodu ref\n1 2\nZevodu Te\n3 4\n",
         {1, 2},
         {3, 4},
         -1},
        {"blank lines neither clear nor add",
         "Zevodu reference data follows: \r\n1 2\r\n\r\n   \r\n3 4\r\n\t\r\n"
         "Zevodu Test data follows \r\n\r\n5 6\r\n",
         {1, 2, 3, 4},
         {5, 6},
         -1},
        {"foreign text adds zero samples",
         "Zevodu reference data follows: \nabc\n1.5 xyz\n  7e1\t-2 \n",
         {0, 0, 1.5, 0, 70, -2},
         {},
         -1},
        {"lines before any marker are ignored",
         "hello\n1 2\nZevodu Test data follows\n9 8\n",
         {},
         {9, 8},
         -1},
        {"results line ends the test section",
         "Zevodu Test data follows \n1 2\nTest Results CHAN 0 TNK 0-- test0     GOOD\n"
         "d t 1 2 3 4\n5 6\n",
         {},
         {1, 2},
         0},
        {"a results line of fewer than eight tokens leaves the verdict",
         "Test Results\nd t 1 2 3 4\n",
         {},
         {},
         -1},
    };
    // Each case reads into a fresh record, and every case must still report success.
    for (const auto& c : cases) {
        CTankInfo tank;
        WriteWhole(m_folder / "case.ul1", c.text);
        EXPECT_TRUE(ReadSampleFile(m_folder / "case.ul1", tank, m_reporter)) << c.name;
        EXPECT_EQ(Bands(tank.m_listReference), c.reference) << c.name;
        EXPECT_EQ(Bands(tank.m_listTest), c.test) << c.name;
        EXPECT_EQ(tank.m_nTestResult, c.result) << c.name;
    }
    EXPECT_TRUE(m_reporter.m_texts.empty());
}

// Even without a verdict token, the following line is still read as date, time and four values.
TEST_F(CompanionFileTest, BareResultsLineStillTakesTheNextLineAsValues) {
    m_tank.m_nTestResult = -1;
    ASSERT_TRUE(ReadSamples("Test Results\r\n12/31/99   11:00PM   1.5 2.5 3.5 4.5\r\n"));
    EXPECT_EQ(m_tank.m_nTestResult, -1);
    EXPECT_EQ(m_tank.m_strTestDate, "12/31/99");
    EXPECT_EQ(m_tank.m_strTestTime, "11:00PM");
    EXPECT_EQ(m_tank.m_dResultValue1, 1.5);
    EXPECT_EQ(m_tank.m_dResultValue4, 4.5);
}

// A values line with only date, time and one value returns false and reports one message. What was
// already read stays: both sample lists, the FAIL verdict, the date, the time and the first value.
// Value 2 stays 0.
TEST_F(CompanionFileTest, ThreeTokenValuesLineKeepsWhatWasReadAndReportsImproperArgument) {
    EXPECT_FALSE(
        ReadSamples("Zevodu reference data follows: \r\n1 2\r\nZevodu Test data follows \r\n3 4\r\n"
                    "Test Results CHAN 0 TNK 0-- test0     FAIL\r\n06/01/10 09:30AM 7.25\r\n"));
    EXPECT_EQ(m_reporter.m_texts, (std::vector<std::string>{"Encountered an improper argument."}));
    EXPECT_EQ(Bands(m_tank.m_listReference), (std::vector<double>{1, 2}));
    EXPECT_EQ(Bands(m_tank.m_listTest), (std::vector<double>{3, 4}));
    EXPECT_EQ(m_tank.m_nTestResult, 1);
    EXPECT_EQ(m_tank.m_strTestDate, "06/01/10");
    EXPECT_EQ(m_tank.m_strTestTime, "09:30AM");
    EXPECT_EQ(m_tank.m_dResultValue1, 7.25);
    EXPECT_EQ(m_tank.m_dResultValue2, 0.0);
}

// The thresholds are written as a "Judged with" line after the two results lines. The result
// kResultInputFailed is written as INPUT-FAILED and read back as the same value.
TEST_F(CompanionFileTest, ThresholdsThatJudgedTheTestFollowTheResultsAndComeBackExactly) {
    CJudgementThresholds judged;
    judged.m_dLow = 0.1;
    judged.m_dHigh = 1e6 / 3;
    judged.m_dVar = 2.5;
    judged.m_nMax = 3;
    judged.m_dLeak = 1.25;
    judged.m_nReferencePoints = 7;
    judged.m_nPoints = 30;
    m_tank.m_listTest = {{3.0, 4.0}};
    m_tank.m_nTestResult = kResultInputFailed;
    m_tank.m_strTestDate = "07/04/11";
    m_tank.m_strTestTime = "02:05PM";
    m_tank.m_judgedWith = judged;
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    const std::string text = ReadWhole(m_folder / "job.ul1");
    // After the two results lines, where a reader that knows nothing of it passes over it.
    EXPECT_NE(text.find("Test Results CHAN 0 TNK 0-- test0     INPUT-FAILED\r\n07/04/11   02:05PM"
                        "   0.000000      0.000000      0.000000     0.000000\r\nJudged with Low "
                        "0.1 High "),
              std::string::npos)
        << text;

    CTankInfo read;
    ASSERT_TRUE(ReadSampleFile(m_folder / "job.ul1", read, m_reporter));
    ASSERT_TRUE(read.m_judgedWith.has_value());
    EXPECT_EQ(*read.m_judgedWith, judged);
    EXPECT_EQ(read.m_nTestResult, kResultInputFailed);
    EXPECT_EQ(Bands(read.m_listTest), (std::vector<double>{3, 4}));
}

// Each threshold is written in the shortest form that reads back to the same double. 1e6/3 needs
// 16 significant digits. The other fields keep their defaults: Low 5, Var 3, Max 5, Leak 1.5,
// Test-Ref-Points 11, Points 20.
TEST_F(CompanionFileTest, ThresholdsAreWrittenInTheirShortestExactForm) {
    const std::pair<double, const char*> cases[] = {
        {400.0, "400"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1e6 / 3, "333333.3333333333"},
        {1e300, "1e+300"},
        {2e-05, "2e-05"},
        {123456789.0, "123456789"},
        {0.0, "0"},
    };
    for (const auto& [value, text] : cases) {
        CJudgementThresholds judged;
        judged.m_dHigh = value;
        m_tank.m_judgedWith = judged;
        ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
        EXPECT_NE(ReadWhole(m_folder / "job.ul1")
                      .find(std::string("Judged with Low 5 High ") + text +
                            " Var 3 Max 5 Leak 1.5 Test-Ref-Points 11 Points 20\r\n"),
                  std::string::npos)
            << text;
        CTankInfo read;
        ASSERT_TRUE(ReadSampleFile(m_folder / "job.ul1", read, m_reporter));
        EXPECT_EQ(read.m_judgedWith, std::optional(judged)) << text;
    }
}

// A missing Points field, a Leak that is not a number, a fractional Max, or a truncated line all
// leave no thresholds at all, not part of them. The samples read before stay as they were.
TEST_F(CompanionFileTest, AJudgedWithLineMissingAThresholdCountsAsNone) {
    const std::string results =
        "Zevodu Test data follows \r\n3 4\r\nTest Results CHAN 0 TNK 0-- test0     GOOD\r\n"
        "06/01/10 09:30AM 0 0 0 0\r\n";
    const char* const lines[] = {
        "",
        "Judged with Low 5 High 400 Var 3 Max 5 Leak 1.5 Test-Ref-Points 11\r\n",
        "Judged with Low 5 High 400 Var 3 Max 5 Leak x Test-Ref-Points 11 Points 20\r\n",
        "Judged with Low 5 High 400 Var 3 Max 5.5 Leak 1.5 Test-Ref-Points 11 Points 20\r\n",
        "Judged with\r\n",
        "J\r\n",
        "Judged\r\n",
    };
    for (const char* line : lines) {
        // Set before each read to prove the read clears it when the line is missing or bad.
        m_tank.m_judgedWith = CJudgementThresholds{};
        ASSERT_TRUE(ReadSamples(results + line)) << line;
        EXPECT_FALSE(m_tank.m_judgedWith.has_value()) << line;
        EXPECT_EQ(Bands(m_tank.m_listTest), (std::vector<double>{3, 4})) << line;
    }
}

// A note is kept for each run that was resampled, giving its original and new rate in Hz. Each
// note sits on its own line after the results.
TEST_F(CompanionFileTest, ResampledRunsAreKeptAfterTheResultsAndReadBack) {
    m_tank.m_listReference = {{1.0, 2.0}};
    m_tank.m_listTest = {{3.0, 4.0}};
    m_tank.m_referenceResampled = CResampledRun{58824, 60000};
    m_tank.m_testResampled = CResampledRun{96000, 62500};
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    const std::string text = ReadWhole(m_folder / "job.ul1");
    EXPECT_NE(text.find("\r\nResampled reference from 58824 Hz to 60000 Hz\r\n"
                        "Resampled test from 96000 Hz to 62500 Hz\r\n"),
              std::string::npos)
        << text;
    CTankInfo read;
    ASSERT_TRUE(ReadSampleFile(m_folder / "job.ul1", read, m_reporter));
    EXPECT_EQ(read.m_referenceResampled, (CResampledRun{58824, 60000}));
    EXPECT_EQ(read.m_testResampled, (CResampledRun{96000, 62500}));

    // A line that is not whole says nothing; a cleared run forgets its note.
    const std::string results =
        "Zevodu Test data follows \r\n3 4\r\nTest Results CHAN 0 TNK 0-- test0     GOOD\r\n"
        "06/01/10 09:30AM 0 0 0 0\r\n";
    // A line cut short, a rate that is not a number, and a zero rate are all rejected, leaving no
    // note.
    for (const char* line :
         {"Resampled test from 96000 Hz to\r\n", "Resampled test from x Hz to 62500 Hz\r\n",
          "Resampled test from 0 Hz to 62500 Hz\r\n"}) {
        ASSERT_TRUE(ReadSamples(results + line)) << line;
        EXPECT_FALSE(m_tank.m_testResampled.has_value()) << line;
    }
    // ClearTest drops only the test run's note, and the reference note stays.
    read.ClearTest();
    EXPECT_FALSE(read.m_testResampled.has_value());
    EXPECT_TRUE(read.m_referenceResampled.has_value());
}

// Only the test run's delay is stored, in milliseconds, on its own line after the results.
TEST_F(CompanionFileTest, TheTestRunsDelayIsKeptAfterTheResultsAndReadBack) {
    m_tank.m_listReference = {{1.0, 2.0}};
    m_tank.m_listTest = {{3.0, 4.0}, {5.0, 6.0}};
    m_tank.m_testResampled = CResampledRun{96000, 62500};
    m_tank.m_nTestDelay = 1000;
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    const std::string text = ReadWhole(m_folder / "job.ul1");
    EXPECT_NE(text.find("\r\nDelay test 1000 ms\r\n"), std::string::npos) << text;
    CTankInfo read;
    ASSERT_TRUE(ReadSampleFile(m_folder / "job.ul1", read, m_reporter));
    EXPECT_EQ(read.m_nTestDelay, std::optional(1000));
    EXPECT_EQ(Bands(read.m_listTest), (std::vector<double>{3, 4, 5, 6}));
    EXPECT_EQ(read.m_testResampled, (CResampledRun{96000, 62500}));

    // A run stored before the delay was kept, or a line that is not whole or out of the setting's
    // range, has none: the charts take the default delay.
    const std::string results =
        "Zevodu Test data follows \r\n3 4\r\nTest Results CHAN 0 TNK 0-- test0     GOOD\r\n"
        "06/01/10 09:30AM 0 0 0 0\r\n";
    // These lines are all refused: a missing value, a missing unit, a value that is not a number,
    // -1, 60001, and a delay named for the reference run. The value 500 set before each read shows
    // that the read clears the delay.
    for (const char* line :
         {"", "Delay test ms\r\n", "Delay test 1000\r\n", "Delay test x ms\r\n",
          "Delay test -1 ms\r\n", "Delay test 60001 ms\r\n", "Delay reference 1000 ms\r\n"}) {
        m_tank.m_nTestDelay = 500;
        ASSERT_TRUE(ReadSamples(results + line)) << line;
        EXPECT_FALSE(m_tank.m_nTestDelay.has_value()) << line;
        EXPECT_EQ(Bands(m_tank.m_listTest), (std::vector<double>{3, 4})) << line;
    }
    read.ClearTest();
    EXPECT_FALSE(read.m_nTestDelay.has_value());
}

// Each run's bands line holds the start and width of the 12k and 25k bins, then the count and the
// rate, in that fixed order.
TEST_F(CompanionFileTest, EachRunsBandsAreKeptAfterTheResultsAndReadBack) {
    m_tank.m_listReference = {{1.0, 2.0}};
    m_tank.m_listTest = {{3.0, 4.0}};
    m_tank.m_nTestDelay = 1000;
    CRunBands reference;
    reference.m_bins = {CBandBins{0, 40}, CBandBins{384, 40}};
    reference.m_nCount = 1024;
    reference.m_nRate = 62500;
    CRunBands test = reference;
    test.m_bins[0] = CBandBins{150, 36};
    test.m_nRate = 48000;
    m_tank.m_referenceBands = reference;
    m_tank.m_testBands = test;
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    const std::string text = ReadWhole(m_folder / "job.ul1");
    EXPECT_NE(text.find("\r\nDelay test 1000 ms\r\n"
                        "Bands reference 12k 0 40 25k 384 40 count 1024 rate 62500\r\n"
                        "Bands test 12k 150 36 25k 384 40 count 1024 rate 48000\r\n"),
              std::string::npos)
        << text;
    CTankInfo read;
    ASSERT_TRUE(ReadSampleFile(m_folder / "job.ul1", read, m_reporter));
    EXPECT_EQ(read.m_referenceBands, std::optional(reference));
    EXPECT_EQ(read.m_testBands, std::optional(test));
    EXPECT_EQ(read.m_nTestDelay, std::optional(1000));

    // A run stored before the bands were kept, or a line that is not whole or holds a number no
    // setting could, has none: the record names the bands of the settings in force.
    const std::string results =
        "Zevodu Test data follows \r\n3 4\r\nTest Results CHAN 0 TNK 0-- test0     GOOD\r\n"
        "06/01/10 09:30AM 0 0 0 0\r\n";
    // Refused lines include: a missing rate, a trailing unit, a zero width, a zero count, a
    // negative start, an oversized rate, a bad number, swapped band order, and an unknown run
    // name. None of them sets the bands, disturbs the test samples, or changes the GOOD verdict.
    for (const char* line : {"", "Bands test 12k 192 40 25k 384 40 count 1024 rate\r\n",
                             "Bands test 12k 192 40 25k 384 40 count 1024 rate 62500 Hz\r\n",
                             "Bands test 12k 192 0 25k 384 40 count 1024 rate 62500\r\n",
                             "Bands test 12k 192 40 25k 384 40 count 0 rate 62500\r\n",
                             "Bands test 12k -1 40 25k 384 40 count 1024 rate 62500\r\n",
                             "Bands test 12k 192 40 25k 384 40 count 1024 rate 9999999999\r\n",
                             "Bands test 12k 192 4x 25k 384 40 count 1024 rate 62500\r\n",
                             "Bands test 25k 192 40 12k 384 40 count 1024 rate 62500\r\n",
                             "Bands tank 12k 192 40 25k 384 40 count 1024 rate 62500\r\n"}) {
        m_tank.m_testBands = test;
        // The reference bands are set too, to show a read clears them when the file has no
        // reference bands line.
        m_tank.m_referenceBands = reference;
        ASSERT_TRUE(ReadSamples(results + line)) << line;
        EXPECT_FALSE(m_tank.m_testBands.has_value()) << line;
        EXPECT_FALSE(m_tank.m_referenceBands.has_value()) << line;
        EXPECT_EQ(Bands(m_tank.m_listTest), (std::vector<double>{3, 4})) << line;
        EXPECT_EQ(m_tank.GetResultWord(false), "GOOD") << line;
    }
    // Each Reset takes its run's bands along, and only those.
    read.ClearTest();
    EXPECT_FALSE(read.m_testBands.has_value());
    EXPECT_EQ(read.m_referenceBands, std::optional(reference));
    read.ClearReference();
    EXPECT_FALSE(read.m_referenceBands.has_value());
}

// A missing companion file is no error and reports nothing. The read still resets the record: the
// description is emptied and the pressure is zeroed. The date and time keep their earlier values.
TEST_F(CompanionFileTest, MissingFilesLeaveAFreshRecordAsItWas) {
    m_tank.m_strDescription = "will be emptied";
    m_tank.m_dEndTankPressure = 3.0;
    const std::string date = m_tank.m_strTestDate;
    const std::string time = m_tank.m_strTestTime;
    EXPECT_TRUE(ReadSampleFile(m_folder / "none.ul1", m_tank, m_reporter));
    EXPECT_TRUE(ReadConfigFile(m_folder / "none.cf1", m_tank, m_reporter));
    EXPECT_TRUE(ReadPressureFile(m_folder / "none.pr1", m_tank, m_reporter));
    EXPECT_TRUE(m_reporter.m_texts.empty());
    EXPECT_TRUE(m_tank.m_listReference.empty());
    EXPECT_EQ(m_tank.m_nTestResult, -1);
    EXPECT_EQ(m_tank.m_strTestDate, date);
    EXPECT_EQ(m_tank.m_strTestTime, time);
    EXPECT_EQ(m_tank.m_strDescription, "");
    EXPECT_EQ(m_tank.m_dEndTankPressure, 0.0);
}

// The config file is 16 lines, with the eleventh written blank. The pressure file is four
// six-decimal values followed by twelve empty lines.
TEST_F(CompanionFileTest, ConfigAndPressureFilesRoundTripAndKeepTheirLayout) {
    m_tank.m_strDescription = "Unleaded";
    m_tank.m_strProductType = "Gasoline";
    m_tank.m_strCapacity = "10000 gal";
    m_tank.m_strLevel = "40%";
    m_tank.m_strSpare1 = "s1";
    m_tank.m_strSpare2 = "s2";
    m_tank.m_strMaterial = "Steel";
    m_tank.m_strManufacturer = "Acme";
    m_tank.m_strSpare3 = "s3";
    m_tank.m_strSpare4 = "s4";
    m_tank.m_strSpare5 = "s5";
    m_tank.m_strSpare6 = "s6";
    m_tank.m_strSpare7 = "s7";
    m_tank.m_strSGU = "0.74";
    m_tank.m_strDiameter = "8 ft";
    m_tank.m_dBeginBottlePressure = 2200.5;
    m_tank.m_dEndBottlePressure = -1.25;
    m_tank.m_dBeginTankPressure = 3.0;
    m_tank.m_dEndTankPressure = 0.000002;
    ASSERT_TRUE(WriteConfigFile(m_folder / "job.cf1", m_tank, m_reporter));
    ASSERT_TRUE(WritePressureFile(m_folder / "job.pr1", m_tank, m_reporter));
    EXPECT_EQ(ReadWhole(m_folder / "job.cf1"),
              "Unleaded\r\nGasoline\r\n10000 gal\r\n40%\r\ns1\r\ns2\r\nSteel\r\nAcme\r\ns3\r\n"
              "s4\r\n\r\ns5\r\ns6\r\ns7\r\n0.74\r\n8 ft\r\n");
    EXPECT_EQ(
        ReadWhole(m_folder / "job.pr1"),
        "2200.500000\r\n-1.250000\r\n3.000000\r\n0.000002\r\n" + [] {
            std::string empty;
            for (int i = 0; i < 12; ++i) {
                empty += "\r\n";
            }
            return empty;
        }());

    CTankInfo back;
    ASSERT_TRUE(ReadConfigFile(m_folder / "job.cf1", back, m_reporter));
    ASSERT_TRUE(ReadPressureFile(m_folder / "job.pr1", back, m_reporter));
    EXPECT_EQ(back.m_strSpare5, "s5");
    EXPECT_EQ(back.m_strDiameter, "8 ft");
    EXPECT_EQ(back.m_strManufacturer, "Acme");
    EXPECT_EQ(back.m_dEndBottlePressure, -1.25);
    EXPECT_EQ(back.m_dEndTankPressure, 0.000002);
}

TEST_F(CompanionFileTest, ShortConfigFileEmptiesTheRestAndLine10IsIgnored) {
    WriteWhole(m_folder / "job.cf1", "Desc\nProduct\n");
    m_tank.m_strDiameter = "old";
    ASSERT_TRUE(ReadConfigFile(m_folder / "job.cf1", m_tank, m_reporter));
    EXPECT_EQ(m_tank.m_strProductType, "Product");
    EXPECT_EQ(m_tank.m_strDiameter, "");

    WriteWhole(m_folder / "job.cf1", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\nten\n11\n12\n13\n14\n15\n16\n");
    ASSERT_TRUE(ReadConfigFile(m_folder / "job.cf1", m_tank, m_reporter));
    EXPECT_EQ(m_tank.m_strSpare4, "9");
    EXPECT_EQ(m_tank.m_strSpare5, "11");
    EXPECT_EQ(m_tank.m_strDiameter, "15");
}

// The stored name is tried only when the derived path cannot be opened. A folder at the derived
// path forces that here.
TEST_F(CompanionFileTest, StoredNameIsTriedOnlyWhenTheDerivedFileCannotBeOpened) {
    // The derived path exists but is a folder, so it cannot be opened: the stored name is read.
    ASSERT_EQ(::mkdir((m_folder / "job.cf1").c_str(), 0755), 0);
    WriteWhole(m_folder / "stored.cf1", "From the stored name\n");
    m_tank.m_strConfigFile = m_folder / "stored.cf1";
    ASSERT_TRUE(ReadConfigFile(m_folder / "job.cf1", m_tank, m_reporter));
    EXPECT_EQ(m_tank.m_strDescription, "From the stored name");

    // Stored file missing too: no file, no message.
    m_tank.m_strConfigFile = m_folder / "gone.cf1";
    // When the stored file is missing too, the read succeeds, leaves no message, and leaves the
    // description empty.
    ASSERT_TRUE(ReadConfigFile(m_folder / "job.cf1", m_tank, m_reporter));
    EXPECT_EQ(m_tank.m_strDescription, "");
    EXPECT_TRUE(m_reporter.m_texts.empty());

    // Stored name unusable for another reason: the error names the derived path.
    ASSERT_EQ(::mkdir((m_folder / "alsofolder").c_str(), 0755), 0);
    m_tank.m_strConfigFile = m_folder / "alsofolder";
    EXPECT_FALSE(ReadConfigFile(m_folder / "job.cf1", m_tank, m_reporter));
    EXPECT_EQ(m_reporter.m_texts,
              (std::vector<std::string>{m_folder / "job.cf1" + " is not a regular file."}));

    // A derived file that exists and opens is read even when the stored name differs.
    WriteWhole(m_folder / "job.pr1", "5\n");
    m_tank.m_strPressureFile = m_folder / "stored.cf1";
    ASSERT_TRUE(ReadPressureFile(m_folder / "job.pr1", m_tank, m_reporter));
    EXPECT_EQ(m_tank.m_dBeginBottlePressure, 5.0);
}

// Companion files handed over with a job: none may block, exhaust memory or bring in a file
// from outside the job's folder.
TEST_F(CompanionFileTest, HostileCompanionsAreRefusedWithTheirPath) {
    // A FIFO would block a read, /dev/zero never ends, and a symlink would reach a file outside
    // the job. huge.cf1 is one byte over 16 MiB, made by truncate.
    WriteWhole(m_folder / "secret", "SECRET\n");
    ASSERT_EQ(::mkfifo((m_folder / "fifo.cf1").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (m_folder / "zero.cf1").c_str()), 0);
    ASSERT_EQ(::symlink((m_folder / "secret").c_str(), (m_folder / "link.cf1").c_str()), 0);
    WriteWhole(m_folder / "huge.cf1", "");
    ASSERT_EQ(::truncate((m_folder / "huge.cf1").c_str(), 16 * 1024 * 1024 + 1), 0);
    struct Case {
        const char* name;
        const char* reason;
    } const cases[] = {
        {"fifo.cf1", " is not a regular file."},
        {"zero.cf1", " is not a regular file."},
        {"link.cf1", " is not a regular file."},
        {"huge.cf1", " is too large to be read."},
    };
    for (const Case& c : cases) {
        m_reporter.m_texts.clear();
        CTankInfo tank;
        // The stored name equals the derived one, so the fallback offers no other file.
        tank.m_strConfigFile = c.name;
        EXPECT_FALSE(ReadConfigFile(m_folder / c.name, tank, m_reporter)) << c.name;
        EXPECT_EQ(m_reporter.m_texts, (std::vector<std::string>{m_folder / c.name + c.reason}));
        EXPECT_EQ(tank.m_strDescription, "") << c.name;
    }
}

TEST_F(CompanionFileTest, StoredNamesReachNoFileOutsideTheJobFolder) {
    // The job lives in a folder of its own; the file it must not read lies beside that folder.
    const std::string job = m_folder / "job";
    ASSERT_EQ(::mkdir(job.c_str(), 0755), 0);
    WriteWhole(m_folder / "secret.cf1", "SECRET\n");
    ASSERT_EQ(::symlink((m_folder / "secret.cf1").c_str(), (job + "/lnk.cf1").c_str()), 0);
    // The derived file exists but cannot be read, so the stored name is tried.
    ASSERT_EQ(::mkdir((job + "/J.cf1").c_str(), 0755), 0);
    // Every form of escape must read nothing from the secret: an absolute path, "../" with either
    // slash, a bare "..", a symlink inside the job folder pointing out, and climbing out through a
    // subfolder. Only the description is checked, not the return value.
    const std::string stored[] = {
        m_folder / "secret.cf1", "../secret.cf1", "..\\secret.cf1", "..", "lnk.cf1",
        "sub/../../secret.cf1"};
    for (const std::string& name : stored) {
        CTankInfo tank;
        tank.m_strConfigFile = name;
        ReadConfigFile(job + "/J.cf1", tank, m_reporter);
        EXPECT_EQ(tank.m_strDescription, "") << name;
    }
    // A bare stored name inside the job's folder still works, wherever the program runs.
    WriteWhole(job + "/Old.cf1", "Old tank\n");
    CTankInfo tank;
    tank.m_strConfigFile = "Old.cf1";
    EXPECT_TRUE(ReadConfigFile(job + "/J.cf1", tank, m_reporter));
    EXPECT_EQ(tank.m_strDescription, "Old tank");
}

// Every file a load may read a tank from is a file of the job: the stored names too, as the
// load places them in the job's folder.
TEST_F(CompanionFileTest, TheJobsFilesIncludeTheStoredNamesAsTheyAreRead) {
    // Stored names are reduced to their file name and placed in the job's folder:
    // "../elsewhere/K.pdf" becomes /jobs/K.pdf, and ".." adds nothing. So the list is the job
    // file, the sixteen derived paths, then the two stored names.
    CTankArray tanks;
    tanks[0].m_strConfigFile = "Old.cf1";
    tanks[0].m_strSampleFile = "../elsewhere/K.pdf";
    tanks[2].m_strPressureFile = "..";
    std::vector<std::string> paths;
    for (const CProtectedFile& file : JobFiles("/jobs/J.usr", tanks)) {
        paths.push_back(file.m_strPath);
        EXPECT_EQ(file.m_strWhat, "a file of the job (" + file.m_strPath + ")");
    }
    ASSERT_EQ(paths.size(), 1u + 16u + 2u);
    EXPECT_EQ(paths.front(), "/jobs/J.usr");
    EXPECT_EQ(std::vector<std::string>(paths.end() - 2, paths.end()),
              (std::vector<std::string>{"/jobs/Old.cf1", "/jobs/K.pdf"}));
}

TEST_F(CompanionFileTest, WriteFailureIsReportedAndReturnsFalse) {
    // A path whose folders do not exist is reported as not found, and the write returns false.
    EXPECT_FALSE(WriteSampleFile(m_folder / "no/such/job.ul1", m_tank, m_reporter));
    EXPECT_EQ(m_reporter.m_texts,
              (std::vector<std::string>{(m_folder / "no/such/job.ul1") + " was not found."}));
}

// Values that are written with six decimals must read back within 5e-7. That holds even for large
// magnitudes like -i × 98765.4321, because the decimals are fixed rather than the significant
// digits. Date and time must also come back unchanged.
TEST_F(CompanionFileTest, SamplesSurviveToSixDecimals) {
    for (int i = 0; i < 50; ++i) {
        m_tank.m_listReference.push_back({i * 1.2345678901, -i * 98765.4321});
        m_tank.m_listTest.push_back({i / 7.0, i * i / 3.0});
    }
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    CTankInfo back;
    ASSERT_TRUE(ReadSampleFile(m_folder / "job.ul1", back, m_reporter));
    ASSERT_EQ(back.m_listReference.size(), 50u);
    ASSERT_EQ(back.m_listTest.size(), 50u);
    for (std::size_t i = 0; i < 50; ++i) {
        EXPECT_NEAR(back.m_listReference[i].m_dBand12k, m_tank.m_listReference[i].m_dBand12k, 5e-7);
        EXPECT_NEAR(back.m_listReference[i].m_dBand25k, m_tank.m_listReference[i].m_dBand25k, 5e-7);
        EXPECT_NEAR(back.m_listTest[i].m_dBand12k, m_tank.m_listTest[i].m_dBand12k, 5e-7);
        EXPECT_NEAR(back.m_listTest[i].m_dBand25k, m_tank.m_listTest[i].m_dBand25k, 5e-7);
    }
    EXPECT_EQ(back.m_strTestDate, m_tank.m_strTestDate);
    EXPECT_EQ(back.m_strTestTime, m_tank.m_strTestTime);
}

}  // namespace
}  // namespace zv
