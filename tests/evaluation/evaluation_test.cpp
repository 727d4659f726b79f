/*
 * Tests the evaluation of the leak judgement over a manifest of reference and test recordings.
 * JudgeCases replays each case into a CCaseResult. CountResults, OutcomesOf and FiguresByCondition
 * tally the outcomes, and SplitHalves assigns calibration and validation halves. SweepThresholds
 * judges the stored values again at a range of thresholds, and RecommendLeak and CSummary choose
 * and judge a threshold. WriteEvaluation, RunEvaluation and WriteOutputFiles print or write the
 * results. Shipped recordings pin real verdicts, hand-made results pin the counting and escaping,
 * a simulated set checks the sweep, and the output tests check that a failure leaves old files and
 * inputs unchanged.
 */
#include "evaluation/evaluation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <sstream>

#include "analysis/fake_profile.h"
#include "evaluation/simulated_cases.h"
#include "job/judgement.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;
using testing::FakeProfile;

// ZEVODU_EXAMPLES_DIR comes from the build. The name is joined to it with "/".
std::string Example(const char* name) {
    return std::string(ZEVODU_EXAMPLES_DIR) + "/" + name;
}

// The shipped recordings, whose replayed verdicts the replay's own tests hold.
struct KnownCase {
    const char* reference;
    const char* test;
    // The truth written in the manifest: true for a leak case, false for a tight one.
    bool leak;
    CCaseResult::Kind kind;
    // The verdict the replay should give, empty for a case whose recordings cannot be read.
    const char* verdict;
};
// The results are matched to these entries by index, so their order is also the manifest order.
// The entry with an overloaded reference is set apart as referenceNotOk, and missing.raw makes an
// unusable case.
const KnownCase kKnown[] = {
    {"quiet_tank.raw", "tight_tank.raw", false, CCaseResult::Kind::judged, "GOOD"},
    {"quiet_tank.raw", "leaking_tank.raw", true, CCaseResult::Kind::judged, "FAIL"},
    {"quiet_tank.raw", "dead_sensor.raw", false, CCaseResult::Kind::judged, "INPUT-FAILED"},
    {"quiet_tank.raw", "dead_sensor.raw", true, CCaseResult::Kind::judged, "INPUT-FAILED"},
    {"quiet_tank.raw", "tight_tank.raw", true, CCaseResult::Kind::judged, "GOOD"},
    {"quiet_tank.raw", "unsteady_input.raw", false, CCaseResult::Kind::judged, "FAIL"},
    {"overloaded_input.raw", "leaking_tank.raw", true, CCaseResult::Kind::referenceNotOk, "HIGH"},
    {"quiet_tank.raw", "missing.raw", true, CCaseResult::Kind::unusable, ""},
};

std::vector<CManifestCase> KnownCases() {
    std::vector<CManifestCase> cases;
    long line = 2;
    for (const KnownCase& k : kKnown) {
        CManifestCase c;
        c.m_nLine = line++;
        c.m_strReference = Example(k.reference);
        c.m_strTest = Example(k.test);
        c.m_bLeak = k.leak;
        c.m_strLeakSize = k.leak ? "1" : "";
        c.m_strLabel = std::string(k.test) + (k.leak ? " as leak" : " as tight");
        cases.push_back(c);
    }
    return cases;
}

// getline stops at the end of the text, so a final newline adds no empty line and back() is the
// last printed line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A line's fields are its tabs plus one, so a tab left unescaped inside a field would raise the
// count.
std::size_t Fields(const std::string& line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
}

// Tight as judged GOOD only; leak as detected on FAIL only; INPUT-FAILED counts against the
// method on either side; a reference that is not OK is set apart; an unreadable case is in
// no figure.
TEST(Evaluation, CountsASmallSetWhoseVerdictsAreKnown) {
    const CEngineSettings settings = CEngineSettings::Read(FakeProfile{});
    // One thread and three threads must give the same results in manifest order.
    for (unsigned threads : {1u, 3u}) {
        const std::vector<CCaseResult> results = JudgeCases(settings, KnownCases(), threads);
        ASSERT_EQ(results.size(), std::size(kKnown));
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].m_kind, kKnown[i].kind) << i << results[i].m_strProblem;
            EXPECT_EQ(results[i].m_strVerdict, kKnown[i].verdict) << i;
            // Each result keeps the manifest line of its case.
            EXPECT_EQ(results[i].m_case.m_nLine, static_cast<long>(i) + 2);
        }
        // The unusable case's problem text names the file that could not be read.
        EXPECT_NE(results.back().m_strProblem.find("missing.raw"), std::string::npos);
        const CFigures f = CountResults(results);
        // Worked counts from kKnown: 8 entries less the unusable one give 7 cases. The tight cases
        // are tight_tank, dead_sensor and unsteady_input, so 3. The leak cases are leaking_tank,
        // dead_sensor, tight_tank and the overloaded reference, so 4. Only leaking_tank's FAIL is
        // detected. Dead_sensor's INPUT-FAILED and tight_tank's GOOD are missed, while the
        // overloaded-reference case is in neither figure. Dead_sensor's INPUT-FAILED and
        // unsteady_input's FAIL are false alarms, and tight_tank's GOOD is the one correct tight.
        EXPECT_EQ(f.m_nCases, 7);
        EXPECT_EQ(f.m_nTight, 3);
        EXPECT_EQ(f.m_nLeak, 4);
        EXPECT_EQ(f.m_nReferenceNotOk, 1);
        EXPECT_EQ(f.m_nDetected, 1);
        EXPECT_EQ(f.m_nMissed, 2);
        EXPECT_EQ(f.m_nFalseAlarm, 2);
        EXPECT_EQ(f.m_nCorrectTight, 1);
    }
}

TEST(Evaluation, PrintsTheFiguresInTheirOrderAndTheMisjudgedCases) {
    const CEngineSettings settings = CEngineSettings::Read(FakeProfile{});
    const std::vector<CCaseResult> results = JudgeCases(settings, KnownCases(), 2);
    std::ostringstream out;
    WriteEvaluation(out, results, SweepThresholds(results, settings.Thresholds()),
                    settings.Thresholds());
    const std::string text = out.str();
    // The text must begin with the figures in a fixed order. PD is 1 detected of 3 judged leaks =
    // 0.3333 with the 1-of-3 interval 0.0084 to 0.9057. PFA is 2 of 3 tights = 0.6667 with 0.0943
    // to 0.9916. PD_size repeats the detection figures for size "1", followed by the counts 1 and
    // 3.
    EXPECT_EQ(text.rfind("cases\t7\ntight\t3\nleak\t4\nreference_not_ok\t1\ndetected\t1\n"
                         "missed\t2\nfalse_alarm\t2\ncorrect_tight\t1\n"
                         "PD\t0.3333\t0.0084\t0.9057\nPFA\t0.6667\t0.0943\t0.9916\n"
                         "PD_size\t1\t0.3333\t0.0084\t0.9057\t1\t3\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("wrong\t4\tdead_sensor.raw as tight\ttight\tINPUT-FAILED\n"),
              std::string::npos);
    EXPECT_NE(text.find("wrong\t6\ttight_tank.raw as leak\tleak\tGOOD\n"), std::string::npos);
    EXPECT_NE(text.find("unusable\t9\tmissing.raw as leak\t"), std::string::npos);
    // The sweep row for the Leak threshold prints the value 1.50 to two decimals, followed by a
    // four-decimal figure.
    EXPECT_NE(text.find("sweep\tLeak\t1.50\t0.3333\t"), std::string::npos);
    // Tight cases on lines 2, 4, 7 and leak cases on 3, 5, 6, 8, 9 alternate within each truth.
    EXPECT_NE(text.find("\nhalf\tcalibration\t4\t2\t2\nhalf\tvalidation\t3\t1\t2\n"),
              std::string::npos)
        << text;
    // Each of these rows must appear at the start of some line after the figures.
    for (const char* name : {"\nrecommended_leak\t", "\nrecommended_max\t",
                             "\nsummary\tthreshold\tLeak\t", "\nsummary\tsmallest_leak_size\t",
                             "\nsummary\tPFA\t", "\nsummary\tcriteria\t", "\nsummary\tnote\t"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    // The summary note is the last line of the output.
    EXPECT_EQ(Lines(text).back().rfind("summary\tnote\t", 0), 0u);
}

// A case made by hand: its verdict as the replay gave it, no band values.
CCaseResult HandCase(long line, bool leak, const char* verdict, std::string label = {}) {
    CCaseResult result;
    result.m_case.m_nLine = line;
    result.m_case.m_bLeak = leak;
    result.m_case.m_strLabel = std::move(label);
    // Hand cases count as judged. Tests that need another kind change m_kind afterwards.
    result.m_kind = CCaseResult::Kind::judged;
    result.m_strVerdict = verdict;
    return result;
}

// A manifest's text goes into the lines escaped, so every line keeps its fields.
TEST(Evaluation, ManifestTextStaysOneFieldOfOneLine) {
    // The labels hold a tab, a newline, a backslash and a carriage return, each of which could
    // break a tab-separated line.
    std::vector<CCaseResult> results = {
        HandCase(2, true, "GOOD", "tank\t7\nnorth"),
        HandCase(3, false, "FAIL", "a\\b\r"),
    };
    results[0].m_case.m_strLeakSize = "0.1\tgal/h";
    results[1].m_case.m_strClipping = "half\nwave";
    CCaseResult unusable = HandCase(4, true, "", "tank 9");
    unusable.m_kind = CCaseResult::Kind::unusable;
    // The problem text of an unusable case is escaped the same way as manifest fields.
    unusable.m_strProblem = "cannot read /data/a\nb.raw";
    results.push_back(unusable);
    SplitHalves(results);
    std::ostringstream out;
    // With an empty sweep and default thresholds, only the case, condition and summary lines carry
    // the data checked here.
    WriteEvaluation(out, results, {}, CJudgementThresholds{});
    const std::string text = out.str();
    // The tab becomes \t and the newline \n, so label, truth and verdict stay in their columns.
    EXPECT_NE(text.find("\nwrong\t2\ttank\\t7\\nnorth\tleak\tGOOD\n"), std::string::npos) << text;
    // The backslash is doubled and the carriage return becomes \r, so the escaping can be undone
    // without ambiguity.
    EXPECT_NE(text.find("\nwrong\t3\ta\\\\b\\r\ttight\tFAIL\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nunusable\t4\ttank 9\tcannot read /data/a\\nb.raw\n"), std::string::npos);
    // The size group is printed escaped. Its one judged leak was GOOD, so detection is 0 of 1 =
    // 0.0000, and the unusable leak case is left out.
    EXPECT_NE(text.find("\nPD_size\t0.1\\tgal/h\t0.0000\t"), std::string::npos) << text;
    // The only tight case has clipping "half\nwave" and was judged FAIL, so its false-alarm rate
    // is 1 of 1 = 1.0000.
    EXPECT_NE(text.find("\nPFA_clipping\thalf\\nwave\t1.0000\t"), std::string::npos) << text;
    // Each kind of line and the field count it must keep. "PD" with a tab does not match
    // "PD_size", so the two are counted apart.
    const std::pair<const char*, std::size_t> widths[] = {
        {"wrong", 5}, {"unusable", 4}, {"PD_size", 7}, {"PFA_clipping", 7}, {"PD", 4},
    };
    for (const std::string& line : Lines(text)) {
        for (const auto& [name, fields] : widths) {
            if (line.rfind(std::string(name) + "\t", 0) == 0) {
                EXPECT_EQ(Fields(line), fields) << line;
            }
        }
    }
    // The tables quote such fields as RFC 4180 says, and read back as one record each.
    const std::vector<CCsvRecord> table = ParseCsv(CaseTableCsv(results));
    // A header plus three cases makes four records, so the newline inside the quoted label did not
    // start a new record.
    ASSERT_EQ(table.size(), 4u);
    // Field 9 is the label column in the cases.csv header. The CSV keeps it raw, not escaped as in
    // the printed lines.
    EXPECT_EQ(table[1].m_fields[9], "tank\t7\nnorth");
    EXPECT_EQ(table[1].m_fields.size(), table[0].m_fields.size());
    // Field 1 of conditions.csv is the group. The first data row is the leak_size group, which
    // keeps the raw tab.
    EXPECT_EQ(ParseCsv(ConditionsCsv(results))[1].m_fields[1], "0.1\tgal/h");
}

TEST(Evaluation, HalvesAlternateWithinEachTruthInManifestOrder) {
    struct Case {
        bool leak;
        CCaseResult::Kind kind;
        bool calibration;
    };
    using K = CCaseResult::Kind;
    // Worked example: the tight cases are 0, 2, 3 and 6, and the leak cases are 1, 4, 5 and 7.
    // Within each truth, turns alternate from calibration in manifest order, giving calibration,
    // validation, calibration, validation. The unusable case 2 and the referenceNotOk case 4 still
    // take a turn, and both fall on validation here.
    const Case cases[] = {
        {false, K::judged, true},  {true, K::judged, true},          {false, K::unusable, false},
        {false, K::judged, true},  {true, K::referenceNotOk, false}, {true, K::judged, true},
        {false, K::judged, false}, {true, K::judged, false},
    };
    std::vector<CCaseResult> results;
    for (const Case& c : cases) {
        results.push_back(HandCase(static_cast<long>(results.size()) + 2, c.leak, "GOOD"));
        results.back().m_kind = c.kind;
    }
    SplitHalves(results);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].m_bCalibration, cases[i].calibration) << i;
    }
}

// The conditions of the manifest, grouped and counted: leak sizes give detection only, gains
// fall into octave bands, disturbance is with or without, clipping as written.
TEST(Evaluation, CountsDetectionAndFalseAlarmsByCondition) {
    struct Case {
        bool leak;
        const char* verdict;
        const char* size;
        const char* gain;
        const char* disturbance;
        const char* clipping;
    };
    // Worked example for the rows below. An INPUT-FAILED leak counts as a trial without a
    // detection, so size 2 has 1 of 2. Gain 0.21 falls below 0.25, and 2 falls in "2 and above",
    // so each band includes its lower edge. An empty gain, disturbance or clipping keeps the case
    // out of that condition's rows, while "none" counts as without disturbance or as no clipping.
    const Case cases[] = {
        {true, "FAIL", "2", "0.3", "none", "none"},
        {true, "GOOD", "0.5", "0.21", "traffic in test", "none"},
        {true, "FAIL", "10", "1.5", "", "half-wave"},
        {true, "INPUT-FAILED", "2", "2", "pump in reference", "none"},
        {false, "GOOD", "", "0.3", "none", "none"},
        {false, "FAIL", "", "0.7", "traffic in reference", "both ends"},
        {false, "GOOD", "", "", "none", ""},
    };
    std::vector<CCaseResult> results;
    for (const Case& c : cases) {
        results.push_back(HandCase(static_cast<long>(results.size()) + 2, c.leak, c.verdict));
        CManifestCase& m = results.back().m_case;
        m.m_strLeakSize = c.size;
        m.m_strGain = c.gain;
        m.m_strDisturbance = c.disturbance;
        m.m_strClipping = c.clipping;
    }
    struct Row {
        const char* condition;
        const char* group;
        int detected, leaks, falseAlarms, tights;
    };
    // Leak sizes are ordered by number, not as text, since "10" comes after "2". Tight cases add
    // nothing to the leak_size rows.
    const Row expected[] = {
        {"leak_size", "0.5", 0, 1, 0, 0},
        {"leak_size", "2", 1, 2, 0, 0},
        {"leak_size", "10", 1, 1, 0, 0},
        {"gain", "below 0.25", 0, 1, 0, 0},
        {"gain", "0.25-0.5", 1, 1, 0, 1},
        {"gain", "0.5-1", 0, 0, 1, 1},
        {"gain", "1-2", 1, 1, 0, 0},
        {"gain", "2 and above", 0, 1, 0, 0},
        {"disturbance", "without", 1, 1, 0, 2},
        {"disturbance", "with", 0, 2, 1, 1},
        {"clipping", "none", 1, 3, 0, 1},
        {"clipping", "both ends", 0, 0, 1, 1},
        {"clipping", "half-wave", 1, 1, 0, 0},
    };
    // OutcomesOf gives each result's outcome, from which the rows count successes and trials per
    // group.
    const std::vector<CConditionRow> rows = FiguresByCondition(results, OutcomesOf(results));
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& e = expected[i];
        EXPECT_EQ(rows[i].m_strCondition, e.condition) << i;
        EXPECT_EQ(rows[i].m_strGroup, e.group) << i;
        EXPECT_EQ(rows[i].m_detection.m_nSuccesses, e.detected) << e.group;
        EXPECT_EQ(rows[i].m_detection.m_nTrials, e.leaks) << e.group;
        EXPECT_EQ(rows[i].m_falseAlarm.m_nSuccesses, e.falseAlarms) << e.group;
        EXPECT_EQ(rows[i].m_falseAlarm.m_nTrials, e.tights) << e.group;
    }
}

// A simulated set with leaks near the edge of hearing, so the threshold matters; made and
// judged once for the tests that read it.
class SweepTest : public ::testing::Test {
protected:
    // The directory lasts only through this setup, so the set is written, judged and swept here,
    // and only the results and sweep are kept. An empty string from WriteTestSet means success.
    static void SetUpTestSuite() {
        const CTestDir dir;
        ASSERT_EQ(WriteTestSet({dir.Path().string(), 6, 11, {}, ReadingsForRun(m_settings)}), "");
        m_results = JudgeCases(m_settings, LoadManifest((dir / "manifest.csv").string()));
        m_sweep = SweepThresholds(m_results, m_settings.Thresholds());
    }
    // It is an inline static, so the settings already exist when SetUpTestSuite reads them.
    static inline const CEngineSettings m_settings = CEngineSettings::Read(FakeProfile{});
    static inline std::vector<CCaseResult> m_results;
    static inline std::vector<CSweepPoint> m_sweep;
};

TEST_F(SweepTest, DetectionAndFalseAlarmsFallAsTheLeakThresholdRises) {
    const CFigures* previous = nullptr;
    int points = 0;
    for (const CSweepPoint& point : m_sweep) {
        if (point.m_strKey != "Leak") {
            continue;
        }
        ++points;
        if (previous != nullptr) {
            // A higher Leak threshold may only lower or keep the detections and false alarms,
            // never raise them.
            EXPECT_LE(point.m_figures.m_nDetected, previous->m_nDetected) << point.m_dValue;
            EXPECT_LE(point.m_figures.m_nFalseAlarm, previous->m_nFalseAlarm) << point.m_dValue;
            // Every threshold judges the same set of cases, so the case count stays the same.
            EXPECT_EQ(point.m_figures.m_nCases, previous->m_nCases);
        }
        // The calibration and validation halves together hold every counted case at each point.
        EXPECT_EQ(point.m_calibration.m_nCases + point.m_validation.m_nCases,
                  point.m_figures.m_nCases);
        previous = &point.m_figures;
    }
    // The sweep covers 80 Leak values.
    EXPECT_EQ(points, 80);
}

// Judging the stored values again with the thresholds in force gives what the replay gave.
TEST_F(SweepTest, TheSettingsOwnValueGivesTheReplaysCounts) {
    const CFigures counted = CountResults(m_results);
    // The simulated set gives 12 counted cases.
    EXPECT_EQ(counted.m_nCases, 12);
    for (const CSweepPoint& point : m_sweep) {
        // The exact comparison works because the sweep holds the settings' own value, as the Sweep
        // test below shows. Keys other than Leak are compared with m_nMax.
        const bool own = point.m_strKey == "Leak" ? point.m_dValue == m_settings.m_dLeak
                                                  : point.m_dValue == m_settings.m_nMax;
        if (own) {
            const CFigures& f = point.m_figures;
            EXPECT_EQ(f.m_nDetected, counted.m_nDetected) << point.m_strKey;
            EXPECT_EQ(f.m_nMissed, counted.m_nMissed) << point.m_strKey;
            EXPECT_EQ(f.m_nFalseAlarm, counted.m_nFalseAlarm) << point.m_strKey;
            EXPECT_EQ(f.m_nCorrectTight, counted.m_nCorrectTight) << point.m_strKey;
            EXPECT_EQ(f.m_nReferenceNotOk, counted.m_nReferenceNotOk) << point.m_strKey;
        }
    }
}

// The settings' own Leak is one of the sweep's values or a value of its own, printed once
// either way and told from its neighbours.
TEST(Sweep, HoldsEachLeakValueOnce) {
    // Some values lie on the sweep's grid and some between its points. Worked example: 1.15 prints
    // "1.15", while 1.153 needs a third decimal, "1.153", to be told apart from it.
    const std::pair<double, const char*> cases[] = {
        {1.15, "1.15"},   {1.40, "1.40"}, {2.30, "2.30"},       {1.5, "1.50"},
        {1.153, "1.153"}, {4.95, "4.95"}, {3.14159, "3.14159"},
    };
    for (const auto& [leak, printed] : cases) {
        CJudgementThresholds thresholds;
        thresholds.m_dLeak = leak;
        std::set<std::string> seen;
        int own = 0;
        // No results are given, because only the threshold values are checked here.
        for (const CSweepPoint& point : SweepThresholds({}, thresholds)) {
            if (point.m_strKey != "Leak") {
                continue;
            }
            const std::string text = ThresholdText("Leak", point.m_dValue);
            // insert returns false when the text is already present, which would mean two points
            // print alike.
            EXPECT_TRUE(seen.insert(text).second) << leak << " prints " << text << " twice";
            own += text == printed;
        }
        // Exactly one point prints as the settings' own value.
        EXPECT_EQ(own, 1) << leak;
    }
}

// A threshold is chosen on the calibration half only; the validation half's figures are what
// it is reported with.
TEST(Recommendation, ChosenOnTheCalibrationHalf) {
    auto figures = [](int detected, int missed, int falseAlarms, int correct) {
        CFigures f;
        f.m_nDetected = detected;
        f.m_nMissed = missed;
        f.m_nFalseAlarm = falseAlarms;
        f.m_nCorrectTight = correct;
        return f;
    };
    auto point = [&](double leak, CFigures calibration, CFigures validation) {
        return CSweepPoint{"Leak", leak, {}, calibration, validation};
    };
    // Worked example: on calibration, 1.1 has 10 false alarms out of 20 tights, 1.5 has 1 false
    // alarm with 19 detections, and 2.0 and 3.0 have none with 18. 1.5 is chosen although its
    // validation half misses 10, so validation plays no part in the choice.
    const std::vector<CSweepPoint> sweep = {
        point(1.1, figures(20, 0, 10, 10), figures(20, 0, 0, 20)),
        point(1.5, figures(19, 1, 1, 19), figures(10, 10, 5, 15)),
        point(2.0, figures(18, 2, 0, 20), figures(20, 0, 0, 20)),
        point(3.0, figures(18, 2, 0, 20), figures(20, 0, 0, 20)),
    };
    const std::optional<CSweepPoint> best = RecommendLeak(sweep);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->m_dValue, 1.5);
    EXPECT_EQ(best->m_validation.m_nMissed, 10);
    // Given only the 1.1 point, there is no recommendation.
    EXPECT_FALSE(RecommendLeak({sweep[0]}));
    // When 2.0 and 3.0 are tied on calibration, 3.0 is returned.
    EXPECT_EQ(RecommendLeak({sweep[2], sweep[3]})->m_dValue, 3.0);
    // The sweep holds no Max points, so there is no recommendation for Max.
    EXPECT_FALSE(RecommendThreshold(sweep, "Max"));
}

TEST(Summary, MeetsTheCriteriaOnlyWithADetectedSizeAndFewFalseAlarms) {
    auto rate = [](int successes, int trials) { return CRate{successes, trials}; };
    struct Case {
        std::vector<CConditionRow> rows;
        int falseAlarms, tights;
        const char* smallest;  // "" for none
        bool met;
    };
    // Worked example: size 1 at 10 of 20 is not counted as detected but 3 at 20 of 20 is, and 19
    // of 20 makes size 1 the smallest. 1 or 2 false alarms out of 40 tights meet the criteria,
    // while 3 do not. 18 of 20 with only a gain row detects no size, and a row with no trials
    // gives none.
    const Case cases[] = {
        {{{"leak_size", "1", rate(10, 20), {}}, {"leak_size", "3", rate(20, 20), {}}},
         1,
         40,
         "3",
         true},
        {{{"leak_size", "1", rate(19, 20), {}}, {"leak_size", "3", rate(20, 20), {}}},
         2,
         40,
         "1",
         true},
        {{{"leak_size", "3", rate(20, 20), {}}}, 3, 40, "3", false},
        {{{"leak_size", "3", rate(18, 20), {}}, {"gain", "1-2", rate(20, 20), {}}},
         0,
         40,
         "",
         false},
        {{{"leak_size", "3", {}, {}}}, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        CSummary summary;
        summary.m_rows = c.rows;
        summary.m_figures.m_nFalseAlarm = c.falseAlarms;
        // The correct tights are the tights minus the false alarms, so the two add up to the tight
        // count.
        summary.m_figures.m_nCorrectTight = c.tights - c.falseAlarms;
        const std::optional<CConditionRow> smallest = summary.SmallestDetectedSize();
        EXPECT_EQ(smallest ? smallest->m_strGroup : "", c.smallest);
        EXPECT_EQ(summary.CriteriaMet(), c.met) << c.smallest;
    }
}

TEST(Evaluation, RefusesAManifestWithoutAUsableCase) {
    CTestDir dir;
    testing::WriteFile(dir / "set.csv", "reference,test,truth\nnone.raw,none.raw,tight\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunEvaluation(FakeProfile{}, {(dir / "set.csv").string()}, out, err), 2);
    EXPECT_NE(err.str().find("line 2"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    testing::WriteFile(dir / "bad.csv", "reference,test,truth\na,b,maybe\n");
    err.str("");
    EXPECT_EQ(RunEvaluation(FakeProfile{}, {(dir / "bad.csv").string()}, out, err), 2);
    EXPECT_NE(err.str().find("line 2, column 3"), std::string::npos) << err.str();
    err.str("");
    // A Count of 1000 under Test is refused, and the error quotes the section and the key.
    EXPECT_EQ(RunEvaluation(FakeProfile{}.Int("Test", "Count", 1000), {(dir / "set.csv").string()},
                            out, err),
              2);
    EXPECT_NE(err.str().find("\"Test\" \"Count\""), std::string::npos) << err.str();
}

// A set of one pair of the shipped recordings, copied so the test may link to them.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recordings are copied into the test's own folder, so links made later point into it
        // and the shipped files stay untouched.
        for (const char* name : {"quiet_tank.raw", "tight_tank.raw", "leaking_tank.raw"}) {
            std::filesystem::copy_file(Example(name), m_dir / name);
        }
        testing::WriteFile(m_dir / "set.csv",
                           "reference,test,truth\nquiet_tank.raw,tight_tank.raw,tight\n"
                           "quiet_tank.raw,leaking_tank.raw,leak\n");
    }
    // Both streams are cleared first, so each run's messages are read on their own.
    int Run(const std::string& output) {
        m_out.str("");
        m_err.str("");
        return RunEvaluation(FakeProfile{}, {Manifest(), output}, m_out, m_err);
    }
    std::string Manifest() const { return (m_dir / "set.csv").string(); }
    CTestDir m_dir;
    std::ostringstream m_out, m_err;
};

TEST_F(OutputTest, WritesItsTablesButNeverOverAnInput) {
    ASSERT_EQ(Run((m_dir / "out").string()), 0) << m_err.str();
    // Each table starts with its header. The cases header fixes the column order that other tests
    // index into.
    EXPECT_EQ(testing::ReadFile(m_dir / "out" / "cases.csv")
                  .rfind("line,reference,test,truth,leak_size,gain,noise,clipping,disturbance,"
                         "label,half,outcome,verdict",
                         0),
              0u);
    EXPECT_EQ(testing::ReadFile(m_dir / "out" / "sweep.csv").rfind("threshold,value,cases,", 0),
              0u);
    EXPECT_EQ(testing::ReadFile(m_dir / "out" / "conditions.csv").rfind("condition,group,", 0), 0u);
    // An output that leads to the manifest or a recording, by a link or a hard link, is refused
    // and every old output stays as it was.
    struct Case {
        const char* output;
        const char* input;
        bool hardLink;
        const char* mentions;
    };
    const Case cases[] = {
        {"cases.csv", "set.csv", false, "manifest"},
        {"sweep.csv", "tight_tank.raw", true, "tight_tank.raw"},
        {"conditions.csv", "quiet_tank.raw", false, "quiet_tank.raw"},
    };
    for (const Case& c : cases) {
        CTestDir out;
        testing::WriteFile(out / "cases.csv", "old cases");
        testing::WriteFile(out / "sweep.csv", "old sweep");
        testing::WriteFile(out / "conditions.csv", "old conditions");
        // The old file is removed so that a link to an input can take its name.
        std::filesystem::remove(out / c.output);
        if (c.hardLink) {
            std::filesystem::create_hard_link(m_dir / c.input, out / c.output);
        } else {
            std::filesystem::create_symlink(m_dir / c.input, out / c.output);
        }
        const std::string before = testing::ReadFile(m_dir / c.input);
        // Exit code 2 means the outputs were refused.
        EXPECT_EQ(Run(out.Path().string()), 2) << c.output;
        EXPECT_NE(m_err.str().find(c.mentions), std::string::npos) << m_err.str();
        // The input the link leads to keeps its content.
        EXPECT_EQ(testing::ReadFile(m_dir / c.input), before) << c.input;
        for (const char* name : {"cases.csv", "sweep.csv", "conditions.csv"}) {
            if (std::string(name) != c.output) {
                // The other outputs keep their old text, so nothing was written before the
                // refusal.
                EXPECT_EQ(testing::ReadFile(out / name).rfind("old ", 0), 0u) << name;
            }
        }
    }
}

// The charts come from the caller; one that cannot be drawn stops every file.
TEST_F(OutputTest, AChartThatCannotBeDrawnKeepsEveryOldFile) {
    std::filesystem::create_directories(m_dir / "out");
    testing::WriteFile(m_dir / "out" / "cases.csv", "old cases");
    CEvaluationRequest request{Manifest(), (m_dir / "out").string()};
    // The chart callback throws, which must stop every file, even the tables drawn before it.
    request.m_charts = [](const CEvaluation&) -> std::vector<COutputFile> {
        throw std::runtime_error("the chart pd_pfa.png cannot be drawn.");
    };
    EXPECT_EQ(RunEvaluation(FakeProfile{}, request, m_out, m_err), 2);
    // The exception's text is printed after "Zevodu: " and nothing else goes to the error stream.
    EXPECT_EQ(m_err.str(), "Zevodu: the chart pd_pfa.png cannot be drawn.\n");
    EXPECT_EQ(testing::ReadFile(m_dir / "out" / "cases.csv"), "old cases");
}

// A file size limit makes the system refuse bytes the way a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
        // process.
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft limit back.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is put back before the handler, the reverse of the order in which they were set.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    sighandler_t m_previousHandler;
};

// Whichever file the disk fills on, the failure names it and no old file gives way, not even
// those written in full before it.
TEST(OutputFiles, AFullDiskKeepsEveryOldFileAndNamesTheOneThatFailed) {
    // 256 KiB is four times the 64 KiB limit set below, so writing this content must fail.
    const std::string big(256 * 1024, 'x');
    for (std::size_t failing = 0; failing < 3; ++failing) {
        CTestDir dir;
        std::vector<COutputFile> files = {
            {"cases.csv", "new cases"}, {"pd_pfa.pdf", "new pdf"}, {"pd_pfa.png", "new png"}};
        // Each round makes a different file too big: the first, the middle or the last.
        files[failing].m_strContent = big;
        for (const COutputFile& file : files) {
            testing::WriteFile(dir / file.m_strName, "old " + file.m_strName);
        }
        std::string failure;
        {
            // The limit lasts only for this block, so the checks below read and list files without
            // it.
            const FileSizeLimit limit(64 * 1024);
            failure = WriteOutputFiles(dir.Path().string(), files, {});
        }
        // The failure message holds the full path of the file that failed.
        EXPECT_NE(failure.find((dir / files[failing].m_strName).string()), std::string::npos)
            << failure;
        for (const COutputFile& file : files) {
            EXPECT_EQ(testing::ReadFile(dir / file.m_strName), "old " + file.m_strName);
        }
        // No temporary file is left beside them.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  3);
    }
    CTestDir dir;
    // Without a limit, the same big content is written in full and the empty string reports
    // success.
    EXPECT_EQ(WriteOutputFiles(dir.Path().string(), {{"a.csv", big}, {"b.png", "b"}}, {}), "");
    EXPECT_EQ(testing::ReadFile(dir / "a.csv"), big);
    EXPECT_EQ(testing::ReadFile(dir / "b.png"), "b");
}

}  // namespace
}  // namespace zv
