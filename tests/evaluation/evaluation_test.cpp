#include "evaluation/evaluation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "analysis/fake_profile.h"
#include "evaluation/simulated_cases.h"
#include "job/judgement.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;
using testing::FakeProfile;

std::string Example(const char* name) {
    return std::string(ZEVODU_EXAMPLES_DIR) + "/" + name;
}

// The shipped recordings, whose replayed verdicts the replay's own tests hold.
struct KnownCase {
    const char* reference;
    const char* test;
    bool leak;
    CCaseResult::Kind kind;
    const char* verdict;
};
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

// Tight as judged GOOD only; leak as detected on FAIL only; INPUT-FAILED counts against the
// method on either side; a reference that is not OK is set apart; an unreadable case is in
// no figure.
TEST(Evaluation, CountsASmallSetWhoseVerdictsAreKnown) {
    const CEngineSettings settings = CEngineSettings::Read(FakeProfile{});
    for (unsigned threads : {1u, 3u}) {
        const std::vector<CCaseResult> results = JudgeCases(settings, KnownCases(), threads);
        ASSERT_EQ(results.size(), std::size(kKnown));
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].m_kind, kKnown[i].kind) << i << results[i].m_strProblem;
            EXPECT_EQ(results[i].m_strVerdict, kKnown[i].verdict) << i;
            EXPECT_EQ(results[i].m_case.m_nLine, static_cast<long>(i) + 2);
        }
        EXPECT_NE(results.back().m_strProblem.find("missing.raw"), std::string::npos);
        const CFigures f = CountResults(results);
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
    WriteEvaluation(out, results, SweepThresholds(results, settings.Thresholds()));
    const std::string text = out.str();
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
    EXPECT_NE(text.find("sweep\tLeak\t1.50\t0.3333\t"), std::string::npos);
    EXPECT_NE(text.find("\nrecommended_leak\t"), std::string::npos);
}

// A simulated set with leaks near the edge of hearing, so the threshold matters.
class SweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(WriteTestSet(m_dir.Path().string(), 4, 11), "");
        m_results = JudgeCases(m_settings, LoadManifest((m_dir / "manifest.csv").string()));
        m_sweep = SweepThresholds(m_results, m_settings.Thresholds());
    }
    CTestDir m_dir;
    CEngineSettings m_settings = CEngineSettings::Read(FakeProfile{});
    std::vector<CCaseResult> m_results;
    std::vector<CSweepPoint> m_sweep;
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
            EXPECT_LE(point.m_figures.m_nDetected, previous->m_nDetected) << point.m_dValue;
            EXPECT_LE(point.m_figures.m_nFalseAlarm, previous->m_nFalseAlarm) << point.m_dValue;
            EXPECT_EQ(point.m_figures.m_nCases, previous->m_nCases);
        }
        previous = &point.m_figures;
    }
    EXPECT_GT(points, 50);
}

// Judging the stored values again with the thresholds in force gives what the replay gave.
TEST_F(SweepTest, TheSettingsOwnValueGivesTheReplaysCounts) {
    const CFigures counted = CountResults(m_results);
    EXPECT_EQ(counted.m_nCases, 8);
    for (const CSweepPoint& point : m_sweep) {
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

TEST(Recommendation, HighestDetectionAtFewFalseAlarmsElseNone) {
    auto point = [](double leak, int detected, int missed, int falseAlarms, int correct) {
        CSweepPoint p{"Leak", leak, {}};
        p.m_figures.m_nDetected = detected;
        p.m_figures.m_nMissed = missed;
        p.m_figures.m_nFalseAlarm = falseAlarms;
        p.m_figures.m_nCorrectTight = correct;
        return p;
    };
    const std::vector<CSweepPoint> sweep = {point(1.1, 20, 0, 10, 10), point(1.5, 19, 1, 1, 19),
                                            point(2.0, 18, 2, 0, 20), point(3.0, 18, 2, 0, 20)};
    const std::optional<CSweepPoint> best = RecommendLeak(sweep);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->m_dValue, 1.5);
    EXPECT_FALSE(RecommendLeak({point(1.1, 20, 0, 10, 10)}));
    EXPECT_EQ(RecommendLeak({sweep[2], sweep[3]})->m_dValue, 3.0);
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
    EXPECT_EQ(RunEvaluation(FakeProfile{}.Int("Test", "Count", 1000), {(dir / "set.csv").string()},
                            out, err),
              2);
    EXPECT_NE(err.str().find("\"Test\" \"Count\""), std::string::npos) << err.str();
}

TEST(Evaluation, WritesItsTablesButNeverOverAnInput) {
    CTestDir dir;
    ASSERT_EQ(WriteTestSet(dir.Path().string(), 1, 5), "");
    const std::string manifest = (dir / "manifest.csv").string();
    std::ostringstream out, err;
    ASSERT_EQ(RunEvaluation(FakeProfile{}, {manifest, (dir / "out").string()}, out, err), 0)
        << err.str();
    EXPECT_EQ(testing::ReadFile(dir / "out" / "cases.csv")
                  .rfind("line,reference,test,truth,leak_size,label,outcome,verdict", 0),
              0u);
    EXPECT_EQ(testing::ReadFile(dir / "out" / "sweep.csv").rfind("threshold,value,", 0), 0u);
    // An output folder holding the manifest under the table's name is refused.
    testing::WriteFile(dir / "cases.csv", "");
    std::filesystem::remove(dir / "cases.csv");
    std::filesystem::create_symlink(manifest, dir / "cases.csv");
    const std::string before = testing::ReadFile(manifest);
    err.str("");
    EXPECT_EQ(RunEvaluation(FakeProfile{}, {manifest, dir.Path().string()}, out, err), 2);
    EXPECT_NE(err.str().find("manifest"), std::string::npos) << err.str();
    EXPECT_EQ(testing::ReadFile(manifest), before);
}

}  // namespace
}  // namespace zv
