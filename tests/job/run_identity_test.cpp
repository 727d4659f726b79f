// A run's identity: new ids, ids derived from what an older run is, the "Run" lines of the "ul"
// file, the ids a job keeps through load and save, the run a new run replaces, and samples held
// as the file keeps them so that a reopened job judges as it was judged.
#include "job/run_identity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "analysis/fake_profile.h"
#include "job/job_session.h"
#include "job/judgement.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "job/user_file.h"
#include "job_test_support.h"

namespace zv {
namespace {

using testing::ReadWhole;
using testing::WriteWhole;

const std::string kTester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";

TEST(RunIdTest, NewIdsAreRandomUuidsNeverRepeated) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = NewRunId();
        ASSERT_TRUE(IsRunId(id)) << id;
        EXPECT_EQ(id[14], '4') << id;  // version 4
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(RunIdTest, DerivedIdsAreNameBasedUuidsOfKindTankAndStoredSamples) {
    // As RFC 4122 makes them (Python's uuid.uuid5 with the same namespace and name agrees).
    EXPECT_EQ(DerivedRunId("reference", 1, {{10.0, 20.0}, {10.5, 21.0}}),
              "146d5287-da67-50c7-967c-ab5d0f8b77ff");
    CSampleList many;
    for (int i = 0; i < 64; ++i) {
        many.push_back({1.5 + i, 2.5});
    }
    EXPECT_EQ(DerivedRunId("test", 3, many), "f44bb9e4-6039-5415-b03a-35ab2181d45f");

    const CSampleList samples = {{10.0, 20.0}, {10.5, 21.0}};
    const std::string id = DerivedRunId("reference", 1, samples);
    // What the file keeps decides: a difference beyond six decimals is none.
    EXPECT_EQ(DerivedRunId("reference", 1, {{10.0000000004, 20.0}, {10.5, 21.0}}), id);
    EXPECT_NE(DerivedRunId("test", 1, samples), id);
    EXPECT_NE(DerivedRunId("reference", 2, samples), id);
    EXPECT_NE(DerivedRunId("reference", 1, {{10.000001, 20.0}, {10.5, 21.0}}), id);
    EXPECT_NE(DerivedRunId("reference", 1, {{10.0, 20.0}}), id);
}

TEST(RunIdTest, OnlyLowerCaseUuidsAreRunIds) {
    EXPECT_TRUE(IsRunId("146d5287-da67-50c7-967c-ab5d0f8b77ff"));
    for (const char* text :
         {"", "146D5287-DA67-50C7-967C-AB5D0F8B77FF", "146d5287da6750c7967cab5d0f8b77ff",
          "146d5287-da67-50c7-967c-ab5d0f8b77f", "146d5287-da67-50c7-967c-ab5d0f8b77ffa",
          "146d5287-da67-50c7-967c_ab5d0f8b77ff", "146d5287-da67-50c7-967c-ab5d0f8b77fg"}) {
        EXPECT_FALSE(IsRunId(text)) << text;
    }
    EXPECT_EQ(TesterIdIn(testing::FakeProfile{}.Text("Archive", "Tester", kTester)), kTester);
    EXPECT_EQ(TesterIdIn(testing::FakeProfile{}.Text("Archive", "Tester", "bench 3")), "");
    EXPECT_EQ(TesterIdIn(testing::FakeProfile{}), "");
}

class RunLinesTest : public ::testing::Test {
protected:
    bool ReadSamples(const std::string& text) {
        m_tank = CTankInfo();
        WriteWhole(m_folder / "job.ul1", text);
        return ReadSampleFile(m_folder / "job.ul1", m_tank, m_reporter);
    }

    testing::ScratchFolder m_folder;
    testing::CaptureReporter m_reporter;
    CTankInfo m_tank;
};

TEST_F(RunLinesTest, EachSeriesKeepsItsRunAfterTheResults) {
    CRunIdentity reference{"0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516", kTester, "2026-03-04T10:00:00",
                           "2026-03-04T10:02:00", ""};
    CRunIdentity test{"51a7c3e9-2d4b-4f6a-8c1e-3b5d7f9a0c2e", "", "2026-03-04T10:05:00", "",
                      "77aa0000-1111-4222-8333-444455556666"};
    m_tank.m_listReference = {{10.0, 20.0}};
    m_tank.m_listTest = {{15.0, 30.0}};
    m_tank.m_referenceRun = reference;
    m_tank.m_testRun = test;
    m_tank.m_strTestDate = "03/04/26";
    m_tank.m_strTestTime = "10:07AM";
    ASSERT_TRUE(WriteSampleFile(m_folder / "job.ul1", m_tank, m_reporter));
    const std::string text = ReadWhole(m_folder / "job.ul1");
    EXPECT_NE(text.find("10:07AM   0.000000      0.000000      0.000000     0.000000\r\n"
                        "Run reference id 0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516 tester " +
                        kTester +
                        " started 2026-03-04T10:00:00 ended 2026-03-04T10:02:00\r\n"
                        "Run test id 51a7c3e9-2d4b-4f6a-8c1e-3b5d7f9a0c2e started "
                        "2026-03-04T10:05:00 replaces 77aa0000-1111-4222-8333-444455556666\r\n"),
              std::string::npos)
        << text;

    ASSERT_TRUE(ReadSamples(text));
    EXPECT_EQ(m_tank.m_referenceRun, reference);
    EXPECT_EQ(m_tank.m_testRun, test);
    EXPECT_EQ(m_tank.m_listReference.size(), 1u);
    EXPECT_EQ(m_tank.m_listTest.size(), 1u);
    EXPECT_EQ(m_tank.m_strTestTime, "10:07AM");
}

TEST_F(RunLinesTest, ALineThatNamesNoUsableRunIsPassedOver) {
    const std::string head =
        "Zevodu reference data follows: \r\n10.000000   20.000000\r\n"
        "Zevodu Test data follows \r\n15.000000   30.000000\r\n"
        "Test Results CHAN 0 TNK 0-- test0     FAIL\r\n"
        "03/04/26   10:07AM   0.000000      0.000000      0.000000     0.000000\r\n";
    const std::string id = "0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516";
    struct Case {
        std::string line;
        bool run;
        CRunIdentity identity;
    };
    const Case cases[] = {
        {"Run test id " + id, true, {id, "", "", "", ""}},
        {"Run test started 2026-03-04T10:00:00 id " + id,
         true,
         {id, "", "2026-03-04T10:00:00", "", ""}},
        {"Run test id " + id + " tester bench-3 started yesterday ended 2026-3-4T10:00:00",
         true,
         {id, "", "", "", ""}},
        {"Run test id " + id + " replaces " + id, true, {id, "", "", "", ""}},
        {"Run test id 0F6C8A2E-1B3D-4E5F-9A7B-C1D2E3F40516", false, {}},
        {"Run test", false, {}},
        {"Run tank id " + id, false, {}},
        {"Runs test id " + id, false, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadSamples(head + c.line + "\r\n")) << c.line;
        EXPECT_EQ(m_tank.m_testRun.has_value(), c.run) << c.line;
        if (c.run) {
            EXPECT_EQ(*m_tank.m_testRun, c.identity) << c.line;
        }
        EXPECT_FALSE(m_tank.m_referenceRun.has_value()) << c.line;
        EXPECT_EQ(m_tank.GetResultWord(false), "FAIL") << c.line;
        EXPECT_EQ(m_tank.m_listTest.size(), 1u) << c.line;
    }
    // An id names the samples written with it: a series without them has no run.
    ASSERT_TRUE(
        ReadSamples("Zevodu reference data follows: \r\nZevodu Test data follows \r\n"
                    "Test Results CHAN 0 TNK 0-- test0     UNKNOWN\r\n"
                    "03/04/26   10:07AM   0   0   0   0\r\nRun reference id " +
                    id + "\r\n"));
    EXPECT_FALSE(m_tank.m_referenceRun.has_value());
}

// A job of the time before run ids: its runs get the ids their samples derive, started at the
// record's date, the same wherever the job lies; a save keeps them.
TEST(JobRunIdsTest, AnOlderJobGetsDerivedIdsThatItsSaveKeeps) {
    testing::ScratchFolder folder;
    testing::CaptureReporter reporter;
    CJobData job;
    CTankArray tanks;
    tanks[1].m_listReference = {{10.0, 20.0}, {10.5, 21.0}};
    tanks[1].m_listTest = {{15.0, 30.0}};
    tanks[1].m_strTestDate = "03/04/26";
    tanks[1].m_strTestTime = "10:07AM";
    ASSERT_TRUE(SaveUserFile(folder / "old.usr", job, tanks, reporter));
    // Written as the older tester wrote it: no "Run" lines. The same job lies in another folder.
    const std::string ul = ReadWhole(folder / "old.ul2");
    WriteWhole(folder / "old.ul2", ul.substr(0, ul.find("Run reference")));
    std::filesystem::create_directory(folder / "elsewhere");
    for (const std::string& name : folder.Entries()) {
        if (name != "elsewhere") {
            std::filesystem::copy_file(folder / name, folder / ("elsewhere/" + name));
        }
    }

    const std::string reference = DerivedRunId("reference", 2, tanks[1].m_listReference);
    const std::string test = DerivedRunId("test", 2, tanks[1].m_listTest);
    for (const char* name : {"old.usr", "elsewhere/old.usr", "elsewhere/../old.usr"}) {
        CJobData loadedJob;
        CTankArray loaded;
        ASSERT_TRUE(LoadUserFile(folder / name, loadedJob, loaded, reporter)) << name;
        ASSERT_TRUE(loaded[1].m_referenceRun.has_value()) << name;
        EXPECT_EQ(loaded[1].m_referenceRun->m_strId, reference) << name;
        EXPECT_EQ(loaded[1].m_referenceRun->m_strStarted, "2026-03-04T10:07:00") << name;
        EXPECT_EQ(loaded[1].m_referenceRun->m_strTester, "") << name;
        ASSERT_TRUE(loaded[1].m_testRun.has_value()) << name;
        EXPECT_EQ(loaded[1].m_testRun->m_strId, test) << name;
        EXPECT_FALSE(loaded[0].m_referenceRun || loaded[0].m_testRun) << name;
    }

    CJobData loadedJob;
    CTankArray loaded;
    ASSERT_TRUE(LoadUserFile(folder / "old.usr", loadedJob, loaded, reporter));
    const CRunIdentity kept = *loaded[1].m_referenceRun;
    // A later stamp of the record leaves the run's start as the job kept it.
    loaded[1].m_strTestTime = "11:30AM";
    ASSERT_TRUE(SaveUserFile(folder / "moved.usr", loadedJob, loaded, reporter));
    EXPECT_NE(ReadWhole(folder / "moved.ul2").find("Run reference id " + reference),
              std::string::npos);
    CTankArray again;
    ASSERT_TRUE(LoadUserFile(folder / "moved.usr", loadedJob, again, reporter));
    EXPECT_EQ(again[1].m_referenceRun, kept);
    EXPECT_TRUE(reporter.m_texts.empty()) << reporter.m_texts.front();
}

TEST(RunSessionTest, ANewRunNamesTheRunItReplaces) {
    CTankInfo tank;
    const std::time_t at = 1'700'000'000;
    BeginReferenceRun(tank, kTester, at);
    ASSERT_TRUE(tank.m_referenceRun.has_value());
    const CRunIdentity first = *tank.m_referenceRun;
    EXPECT_TRUE(IsRunId(first.m_strId));
    EXPECT_EQ(first.m_strTester, kTester);
    EXPECT_EQ(first.m_strStarted, RunTime(at));
    EXPECT_EQ(first.m_strReplaces, "");
    tank.m_listReference = {{10.0, 20.0}};
    EndReferenceRun(tank, CEngineSettings{}, std::nullopt, at + 66);
    EXPECT_EQ(tank.m_referenceRun->m_strEnded, RunTime(at + 66));

    // A Reset, then a new reference: the new run replaces the one discarded.
    EXPECT_TRUE(ResetReference(tank).m_bCleared);
    EXPECT_FALSE(tank.m_referenceRun.has_value());
    BeginReferenceRun(tank, kTester, at + 100);
    const CRunIdentity second = *tank.m_referenceRun;
    EXPECT_NE(second.m_strId, first.m_strId);
    EXPECT_EQ(second.m_strReplaces, first.m_strId);
    EXPECT_EQ(second.m_strEnded, "");

    // A test cleared because its reference was replaced is replaced by the next test.
    testing::CaptureReporter reporter;
    CJobSession session(reporter);
    session.SelectTank(0);
    CTankInfo& selected = session.Tank(0);
    BeginTestRun(selected, "", at);
    const std::string cleared = selected.m_testRun->m_strId;
    selected.m_listTest = {{15.0, 30.0}};
    EXPECT_TRUE(session.ClearOutdatedTest());
    BeginTestRun(selected, "", at + 200);
    EXPECT_EQ(selected.m_testRun->m_strReplaces, cleared);
    // A cancelled run keeps its own id with its samples; the next run after a Reset replaces it.
    selected.m_listTest = {{15.0, 30.0}};
    const std::string cancelled = selected.m_testRun->m_strId;
    ResetTest(selected);
    BeginTestRun(selected, "", at + 300);
    EXPECT_EQ(selected.m_testRun->m_strReplaces, cancelled);
}

// Values around the LEAK limit (Leak 1.5 × the reference level): the verdict of the samples as
// taken and held is the one the saved, reopened job gives.
TEST(JudgedAsStoredTest, TheVerdictOfAReopenedJobIsTheVerdictShown) {
    struct Case {
        double reference;
        double test;
        const char* verdict;    // of the samples as held, everywhere
        const char* unrounded;  // what full precision would have shown in the window
    };
    const Case cases[] = {
        // Full precision: just under 1.5 times the reference; the file's six decimals: just over.
        {10.0000004999, 15.0000007, "FAIL", "GOOD"},
        {10.0000005, 15.0000007, "GOOD", "GOOD"},
        {10.0, 14.9999994, "GOOD", "GOOD"},
        // Just over at full precision, exactly the limit as stored.
        {10.0, 15.0000004, "GOOD", "FAIL"},
        {10.0, 15.0000006, "FAIL", "FAIL"},
        {9.9999995, 15.0, "FAIL", "FAIL"},
    };
    testing::ScratchFolder folder;
    testing::CaptureReporter reporter;
    const CEngineSettings settings;
    for (const Case& c : cases) {
        CJobData job;
        CTankArray tanks;
        CTankInfo& tank = tanks[0];
        for (int i = 0; i < settings.m_nPoints; ++i) {
            double values[2] = {c.reference, c.reference};
            HoldAsStored(values);
            if (i < settings.m_nReferencePoints) {
                tank.m_listReference.push_back({values[0], values[1]});
            }
            double test[2] = {c.test, c.test};
            HoldAsStored(test);
            tank.m_listTest.push_back({test[0], test[1]});
        }
        EndReferenceRun(tank, settings, std::nullopt);
        EndTestRun(tank, settings, std::nullopt, std::nullopt);
        const std::string shown = tank.GetResultWord(false);
        EXPECT_EQ(shown, c.verdict) << c.reference << " " << c.test;
        CTankInfo unrounded = tank;
        unrounded.m_listReference.assign(settings.m_nReferencePoints, {c.reference, c.reference});
        unrounded.m_listTest.assign(settings.m_nPoints, {c.test, c.test});
        ApplyJudgement(unrounded, settings);
        EXPECT_EQ(unrounded.GetResultWord(false), c.unrounded) << c.reference << " " << c.test;

        ASSERT_TRUE(SaveUserFile(folder / "job.usr", job, tanks, reporter));
        CJobData reopenedJob;
        CTankArray reopened;
        ASSERT_TRUE(LoadUserFile(folder / "job.usr", reopenedJob, reopened, reporter));
        EXPECT_EQ(reopened[0].GetResultWord(false), shown) << "as stored";
        ApplyJudgement(reopened[0], settings);
        EXPECT_EQ(reopened[0].GetResultWord(false), shown) << "judged again";
        EXPECT_EQ(VerdictWord(JudgeTank(reopened[0], settings)), shown);
    }
}

TEST(JudgedAsStoredTest, AStoredValueIsItsOwnStoredValue) {
    for (const double value : {0.0, 10.0000004999, 15.0000007, -0.0000004, 1e300, 123456.7890125}) {
        const double stored = StoredBandValue(value);
        EXPECT_EQ(StoredBandValue(stored), stored) << value;
        EXPECT_LE(std::fabs(stored - value), 5e-7 * (1 + std::fabs(value))) << value;
    }
    EXPECT_TRUE(std::isnan(StoredBandValue(std::nan(""))));
    EXPECT_EQ(StoredBandValue(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace zv
