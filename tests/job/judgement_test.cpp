/*
 * Tests how CJudge turns a reference series and a test series into a status, a result and a
 * verdict word, using series built by the small helpers below. The tests cover five things: a
 * usable reference with each kind of test run, references that are not ok or not complete,
 * thresholds that fail their own check, engine settings checked beyond their thresholds, and a
 * stored tank judged with the thresholds it keeps. The table-driven tests run every case through
 * one judge and tag each expectation with the case name, so a failure says which case broke.
 */
#include "job/judgement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "job/tank_info.h"

namespace zv {
namespace {

// Puts a sample that holds no number into a series; the test cases use it for a whole series and
// for a single sample in a test or a reference.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both bands of every sample get the same value, so only the count and the level set a case apart.
CSampleList Series(std::size_t count, double value) {
    return CSampleList(count, CSample{value, value});
}

// A reference at rest of the default length, both bands near 50.
CSampleList QuietReference() {
    // Eleven samples rising by one: the first band runs 50 to 60 and the second 48 to 58.
    CSampleList series;
    for (int i = 0; i < 11; ++i) {
        series.push_back({50.0 + i, 48.0 + i});
    }
    return series;
}

// Takes the series by value and overwrites both bands at each index given; an index must lie
// inside the series, because operator[] does not check it.
CSampleList WithSamples(CSampleList series, std::initializer_list<std::pair<int, double>> values) {
    for (const auto& [at, value] : values) {
        series[at] = {value, value};
    }
    return series;
}

TEST(JudgeTest, NoDeadOrMeaninglessTestIsGood) {
    struct Case {
        const char* name;
        CSampleList reference;
        CSampleList test;
        int result;
        const char* word;
    };
    // Twenty samples at 55, the length of every test run these cases treat as complete; the
    // five-sample case is the one judged INCOMPLETE.
    const CSampleList quiet = Series(20, 55.0);
    const Case cases[] = {
        {"steady test like its reference", QuietReference(), quiet, kResultGood, "GOOD"},
        {"leaking", QuietReference(), Series(20, 200.0), kResultFail, "FAIL"},
        {"a few leaking values are tolerated", QuietReference(),
         WithSamples(quiet, {{0, 90}, {5, 90}, {9, 90}}), kResultGood, "GOOD"},
        {"sensor dead during the test", QuietReference(), Series(20, 0.0), kResultInputFailed,
         "INPUT-FAILED"},
        {"test stuck below Low", QuietReference(), Series(20, 1.0), kResultInputFailed,
         "INPUT-FAILED"},
        {"every test value no number", QuietReference(), Series(20, kNaN), kResultInputFailed,
         "INPUT-FAILED"},
        {"one test value no number", QuietReference(), WithSamples(quiet, {{7, kNaN}}),
         kResultInputFailed, "INPUT-FAILED"},
        {"unsteady", QuietReference(), WithSamples(quiet, {{2, 6}, {11, 6}}), kResultInputFailed,
         "INPUT-FAILED"},
        {"above High without passing the leak limit", Series(11, 300.0), Series(20, 420.0),
         kResultInputFailed, "INPUT-FAILED"},
        {"overloaded, far above any leak limit", QuietReference(), Series(20, 30000.0), kResultFail,
         "FAIL"},
        {"test run cut short", QuietReference(), Series(5, 55.0), kResultNone, "INCOMPLETE"},
        {"no test", QuietReference(), {}, kResultNone, "UNKNOWN"},
    };
    // Judge is called on a const judge, so every case is judged with the same default thresholds.
    const CJudge judge{CJudgementThresholds{}};
    for (const Case& c : cases) {
        const CJudgement judgement = judge.Judge(c.reference, c.test);
        // Every case expects kStatusOk, the 300-level reference included, so each INPUT-FAILED
        // here comes from the test series and not from the reference.
        EXPECT_EQ(judgement.m_nStatus, kStatusOk) << c.name;
        EXPECT_EQ(judgement.m_nResult, c.result) << c.name;
        EXPECT_EQ(VerdictWord(judgement), c.word) << c.name;
    }
}

TEST(JudgeTest, NoVerdictWithoutACompleteOkReference) {
    struct Case {
        const char* name;
        CSampleList reference;
        int status;
        bool incomplete;
    };
    // The status names the check the reference fails; only the four-sample reference sets
    // m_bReferenceIncomplete, while an empty one has status None without being incomplete.
    const Case cases[] = {
        {"overloaded reference", Series(11, 30000.0), kStatusHigh, false},
        {"dead reference", Series(11, 0.0), kStatusLow, false},
        {"reference holding no number", WithSamples(QuietReference(), {{3, kNaN}}), kStatusNoisey,
         false},
        {"reference run cut short", Series(4, 50.0), kStatusNone, true},
        {"no reference", {}, kStatusNone, false},
    };
    const CJudge judge{CJudgementThresholds{}};
    for (const Case& c : cases) {
        // A test that would be GOOD against a quiet reference.
        const CJudgement judgement = judge.Judge(c.reference, Series(20, 55.0));
        EXPECT_EQ(judgement.m_nStatus, c.status) << c.name;
        EXPECT_EQ(judgement.m_bReferenceIncomplete, c.incomplete) << c.name;
        EXPECT_EQ(judgement.m_nResult, kResultNone) << c.name;
        EXPECT_NE(VerdictWord(judgement), "GOOD") << c.name;
        EXPECT_TRUE(judgement.ReferenceNotOk()) << c.name;
    }
}

TEST(JudgeTest, ThresholdsThatFailTheirCheckJudgeNothing) {
    struct Case {
        const char* name;
        void (*change)(CJudgementThresholds&);
    };
    // Each lambda changes one field of the default thresholds, so the defaults must pass and each
    // single change alone must make them fail.
    const Case cases[] = {
        {"Leak 0 marks every value", [](CJudgementThresholds& t) { t.m_dLeak = 0; }},
        {"Max beyond the series", [](CJudgementThresholds& t) { t.m_nMax = 40; }},
        {"High below Low", [](CJudgementThresholds& t) { t.m_dHigh = 1; }},
        {"Var below 1", [](CJudgementThresholds& t) { t.m_dVar = 0.5; }},
        {"reference longer than a run", [](CJudgementThresholds& t) { t.m_nReferencePoints = 25; }},
        {"Low no number", [](CJudgementThresholds& t) { t.m_dLow = kNaN; }},
        // Times a level a Leak or Var this large is no number, or a limit no value reaches.
        {"Leak 1e308", [](CJudgementThresholds& t) { t.m_dLeak = 1e308; }},
        {"Leak 1e9", [](CJudgementThresholds& t) { t.m_dLeak = 1e9; }},
        {"Var 1e300", [](CJudgementThresholds& t) { t.m_dVar = 1e300; }},
        {"High above every band value", [](CJudgementThresholds& t) { t.m_dHigh = 1e301; }},
    };
    for (const Case& c : cases) {
        CJudgementThresholds thresholds;
        c.change(thresholds);
        const CJudge judge(thresholds);
        // Usable reports the failed check before any judging; Judge with the same thresholds must
        // then refuse, leaving both status and result None.
        EXPECT_FALSE(judge.Usable()) << c.name;
        const CJudgement judgement = judge.Judge(QuietReference(), Series(20, 55.0));
        EXPECT_TRUE(judgement.Refused()) << c.name;
        EXPECT_EQ(judgement.m_nStatus, kStatusNone) << c.name;
        EXPECT_EQ(judgement.m_nResult, kResultNone) << c.name;
    }
}

TEST(JudgeTest, SettingsInForceMustPassTheWholeCheck) {
    // The thresholds are fine; the overload test would take every block as overloaded.
    CEngineSettings settings;
    settings.m_dDcThreshold = -20000;
    settings.m_dDcValue = 100;
    // The settings constructor checks more than the thresholds it extracts: the same settings pass
    // as bare thresholds on the next line, and default settings pass as a whole.
    EXPECT_FALSE(CJudge(settings).Usable());
    EXPECT_TRUE(CJudge(settings.Thresholds()).Usable());
    EXPECT_TRUE(CJudge(CEngineSettings{}).Usable());
}

TEST(JudgeTankTest, AStoredTankIsJudgedWithTheThresholdsThatJudgedIt) {
    CTankInfo tank(0);
    tank.m_listReference = QuietReference();
    // The 25 kHz level is 49: 80 passes 1.5 x 49 but not 2 x 49.
    tank.m_listTest = Series(20, 80.0);
    tank.m_nTestResult = kResultGood;  // the word a file may carry counts for nothing

    CEngineSettings inForce;
    // The tank keeps no thresholds yet, so the settings in force with the default leak factor
    // judge it and find it leaking.
    EXPECT_EQ(JudgeTank(tank, inForce).m_nResult, kResultFail);

    CJudgementThresholds lenient;
    lenient.m_dLeak = 2.0;
    // Once m_judgedWith is set, JudgeTank uses it in place of the settings in force, and JudgeFor
    // builds its judge from it.
    tank.m_judgedWith = lenient;
    EXPECT_EQ(JudgeTank(tank, inForce).m_nResult, kResultGood);
    EXPECT_EQ(JudgeFor(tank, inForce).Thresholds(), lenient);

    // Settings in force that cannot judge do not matter to a tank that keeps its thresholds...
    inForce.m_dLeak = 0;
    EXPECT_EQ(JudgeTank(tank, inForce).m_nResult, kResultGood);
    // ...and judge nothing for one that does not.
    tank.m_judgedWith.reset();
    // ApplyJudgement writes the result and the reference status into the tank, replacing the Good
    // set above with None on both.
    ApplyJudgement(tank, inForce);
    EXPECT_EQ(tank.m_nTestResult, kResultNone);
    EXPECT_EQ(tank.m_nReferenceStatus, kStatusNone);
}

}  // namespace
}  // namespace zv
