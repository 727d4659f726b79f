// Runs in the window's order of things: runs, resets, cancels, saves, Save As, reopenings and
// imports, each kept once in the archive, with the runs later ones replaced marked superseded.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_feed.h"
#include "archive/archive_service.h"
#include "archive_test_support.h"
#include "job/error_reporter.h"
#include "job/job_session.h"
#include "job/judgement.h"
#include "job/run_identity.h"
#include "job/sample_file.h"
#include "job/user_file.h"

namespace zv {
namespace {

using testing::EBackend;

const std::string kTester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
constexpr const char* kSite = "1 Harbour Road";

class CQuietReporter : public CErrorReporter {
public:
    void ReportError(const std::string&) override {}
};

// kind, status word, superseded
using CShown = std::tuple<std::string, std::string, bool>;

// One job's runs, saves and imports against an archive of its own.
class CRunSequence {
public:
    explicit CRunSequence(EBackend backend) : m_backend(backend) {
        if (backend == EBackend::Postgres) {
            m_schema = std::make_unique<testing::CScratchSchema>(testing::TestServer());
        }
        std::filesystem::create_directory(m_jobs / "jobs");
        m_session.New((m_jobs / "jobs/a.usr").string(), {});
        m_session.Job().m_strSiteAddress = kSite;
        m_session.SelectTank(0);
    }

    std::unique_ptr<CArchive> Open() {
        return m_backend == EBackend::Sqlite ? OpenSqliteArchive(m_home.File())
                                             : OpenServerArchive(m_schema->Url());
    }
    // The archive as a second tester sees it, asked and fed apart from the window's.
    CArchive& Other() {
        if (!m_other) {
            m_other = Open();
        }
        return *m_other;
    }

    // A reference run as the Reference page makes it; a new reference outdates the test.
    void Reference(double level, int samples = 11) {
        CTankInfo& tank = m_session.Tank(0);
        BeginReferenceRun(tank, kTester, m_now += 60);
        for (int i = 0; i < samples; ++i) {
            tank.m_listReference.push_back({level + 0.1 * (i % 3), level + 0.2 * (i % 2)});
        }
        if (samples < 11) {
            return;  // cancelled: the samples stay, nothing is judged
        }
        if (EndReferenceRun(tank, m_settings, std::nullopt, m_now += 60).m_bTestOutdated) {
            m_session.ClearOutdatedTest();
        }
        m_service.RecordRun(m_session, 0, ERunKind::Reference, m_settings);
    }
    void Test(double level, int samples = 20) {
        CTankInfo& tank = m_session.Tank(0);
        BeginTestRun(tank, kTester, m_now += 60);
        for (int i = 0; i < samples; ++i) {
            tank.m_listTest.push_back({level + 0.1 * (i % 3), level + 0.2 * (i % 2)});
        }
        if (samples < 20) {
            return;
        }
        EndTestRun(m_session.Tank(0), m_settings, std::nullopt, m_now += 120);
        m_service.RecordRun(m_session, 0, ERunKind::Test, m_settings);
    }
    void ResetReference() {
        if (zv::ResetReference(m_session.Tank(0)).m_bTestOutdated) {
            m_session.ClearOutdatedTest();
        }
    }
    void ResetTest() { zv::ResetTest(m_session.Tank(0)); }
    void Save(const std::string& name) {
        ASSERT_TRUE(m_session.Save((m_jobs / name).string()));
        m_service.RecordSaved(m_session, m_settings);
    }
    void Reopen(const std::string& name) {
        ASSERT_TRUE(m_session.Load((m_jobs / name).string()));
        m_session.SelectTank(0);
    }
    void Import(const std::string& folder) {
        const CImportResult result =
            ImportFolders(Other(), {(m_jobs / folder).string()}, m_settings, {});
        EXPECT_TRUE(result.m_failures.empty()) << result.m_failures.front();
    }

    std::vector<CShown> Shown() {
        std::vector<CShown> shown;
        for (const CArchiveRecord& record : Other().History(kSite, 1)) {
            shown.emplace_back(RunKindWord(record.m_kind), record.m_strStatus,
                               record.m_bSuperseded);
        }
        return shown;
    }

    EBackend m_backend;
    testing::CPrivateHome m_home;
    std::unique_ptr<testing::CScratchSchema> m_schema;
    std::unique_ptr<CArchive> m_other;
    testing::CTestDir m_jobs;
    CQuietReporter m_reporter;
    CJobSession m_session{m_reporter, [] { return std::time_t{1'780'000'000}; }};
    CArchiveService m_service{[this] { return Open(); }, CArchiveSource{}};
    CEngineSettings m_settings;
    std::time_t m_now = 1'780'000'000;
};

struct SequenceCase {
    const char* name;
    std::function<void(CRunSequence&)> steps;
    std::vector<CShown> shown;
};

class RunSequenceTest : public ::testing::TestWithParam<EBackend> {
protected:
    void SetUp() override {
        if (GetParam() == EBackend::Postgres && testing::TestServer().empty()) {
            GTEST_SKIP() << "ZEVODU_TEST_PG names no server";
        }
    }
};

TEST_P(RunSequenceTest, NoSequenceLosesOrDoublesARun) {
    using T = CRunSequence;
    const CShown ref{"reference", "OK", false};
    const CShown refSuperseded{"reference", "OK", true};
    const CShown good{"test", "GOOD", false};
    const CShown goodSuperseded{"test", "GOOD", true};
    const SequenceCase cases[] = {
        {"a reference, its test ending later, then a save",
         [](T& t) {
             t.Reference(50);
             t.Test(51);
             t.Save("jobs/a.usr");
         },
         {ref, good}},
        {"a Reset and a new reference before any test",
         [](T& t) {
             t.Reference(50);
             t.ResetReference();
             t.Reference(60);
             t.Save("jobs/a.usr");
         },
         {refSuperseded, ref}},
        {"today's reference and test in a job of an earlier visit",
         [](T& t) {
             t.Reference(50);
             t.Test(51);
             t.Save("jobs/a.usr");
             t.Reopen("jobs/a.usr");
             t.ResetReference();
             t.Reference(60);
             t.Test(61);
             t.Save("jobs/a.usr");
         },
         {refSuperseded, goodSuperseded, ref, good}},
        {"a job taken in, a new reference, taken in again",
         [](T& t) {
             t.Reference(50);
             t.Test(51);
             t.Save("jobs/a.usr");
             t.Import("jobs");
             t.Reopen("jobs/a.usr");
             t.ResetReference();
             t.Reference(60);
             t.Save("jobs/a.usr");
             t.Import("jobs");
         },
         // The test judged against the first reference stays as it was judged.
         {refSuperseded, good, ref}},
        {"a job taken in, a test reset and cancelled, taken in again",
         [](T& t) {
             t.Reference(50);
             t.Test(51);
             t.Save("jobs/a.usr");
             t.Import("jobs");
             t.Reopen("jobs/a.usr");
             t.ResetTest();
             t.Test(51, 5);
             t.Save("jobs/a.usr");
             t.Import("jobs");
         },
         {ref, goodSuperseded, {"test", "INCOMPLETE", false}}},
        {"a cancelled reference saved, reset and recorded again",
         [](T& t) {
             t.Reference(50, 4);
             t.Save("jobs/a.usr");
             t.ResetReference();
             t.Reference(50);
             t.Save("jobs/a.usr");
         },
         {{"reference", "Incomplete", true}, ref}},
        {"Save As, then both files taken in",
         [](T& t) {
             t.Reference(50);
             t.Test(51);
             t.Save("jobs/a.usr");
             t.Save("jobs/b.usr");
             t.Import("jobs");
         },
         {ref, good}},
        {"the folder taken in through a link too",
         [](T& t) {
             t.Reference(50);
             t.Test(51);
             t.Save("jobs/a.usr");
             std::filesystem::create_directory_symlink(t.m_jobs / "jobs", t.m_jobs / "link");
             t.Import("jobs");
             t.Import("link");
         },
         {ref, good}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRunSequence sequence(GetParam());
        c.steps(sequence);
        EXPECT_EQ(sequence.Shown(), c.shown);
        EXPECT_EQ(sequence.Other().Count(), static_cast<long long>(c.shown.size()));
    }
}

// Save As and a moved job keep their runs' ids: the records name the job's latest file, through
// no link, and the tester that took the runs.
TEST_P(RunSequenceTest, TheRecordFollowsTheJobsLatestFile) {
    CRunSequence sequence(GetParam());
    sequence.Reference(50);
    sequence.Test(51);
    sequence.Save("jobs/a.usr");
    std::filesystem::create_directory(sequence.m_jobs / "other");
    sequence.Save("other/b.usr");
    const auto userFiles = [&sequence] {
        std::vector<std::string> files;
        for (const CArchiveRecord& record : sequence.Other().History(kSite, 1)) {
            files.push_back(record.m_job.m_strUserFile);
            EXPECT_EQ(record.m_strTester, kTester);
        }
        return files;
    };
    const std::string real = std::filesystem::canonical(sequence.m_jobs.Path()).string();
    EXPECT_EQ(userFiles(), std::vector<std::string>(2, real + "/other/b.usr"));

    std::filesystem::rename(sequence.m_jobs / "other", sequence.m_jobs / "moved");
    sequence.Import("moved");
    EXPECT_EQ(userFiles(), std::vector<std::string>(2, real + "/moved/b.usr"));
    std::filesystem::create_directory_symlink(sequence.m_jobs / "moved", sequence.m_jobs / "link");
    sequence.Import("link");
    EXPECT_EQ(userFiles(), std::vector<std::string>(2, real + "/moved/b.usr"));
    EXPECT_EQ(sequence.Other().Count(), 2);
}

// Around the LEAK limit (Leak 1.5 times the reference level): the verdict shown when the test
// ends is the one the saved job gives reopened, the archive keeps and the archived run gives
// when it is judged again.
TEST_P(RunSequenceTest, TheArchivedVerdictIsTheOneShown) {
    struct Case {
        double reference;
        double test;
        const char* verdict;
    };
    const Case cases[] = {
        {10.0000004999, 15.0000007, "FAIL"},  // GOOD at full precision
        {10.0, 15.0000004, "GOOD"},           // FAIL at full precision
        {10.0000005, 15.0000007, "GOOD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        CRunSequence sequence(GetParam());
        CTankInfo& tank = sequence.m_session.Tank(0);
        const auto take = [](double value) {
            double values[2] = {value, value};
            HoldAsStored(values);
            return CSample{values[0], values[1]};
        };
        BeginReferenceRun(tank, kTester, 1'780'000'000);
        tank.m_listReference.assign(11, take(c.reference));
        EndReferenceRun(tank, sequence.m_settings, std::nullopt, 1'780'000'060);
        BeginTestRun(tank, kTester, 1'780'000'100);
        tank.m_listTest.assign(20, take(c.test));
        EndTestRun(tank, sequence.m_settings, std::nullopt, 1'780'000'220);
        const std::string shown = tank.GetResultWord(false);
        EXPECT_EQ(shown, c.verdict);
        sequence.m_service.RecordRun(sequence.m_session, 0, ERunKind::Test, sequence.m_settings);
        sequence.Save("jobs/a.usr");
        sequence.Reopen("jobs/a.usr");
        EXPECT_EQ(sequence.m_session.Tank(0).GetResultWord(false), shown);
        EXPECT_EQ(VerdictWord(JudgeTank(sequence.m_session.Tank(0), sequence.m_settings)), shown);
        CArchiveQuery tests;
        tests.m_kind = ERunKind::Test;
        const auto archived = sequence.Other().Search(tests);
        ASSERT_EQ(archived.size(), 1u);
        EXPECT_EQ(archived[0].m_strStatus, shown);
        EXPECT_EQ(StatusWordAgain(archived[0]), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RunSequenceTest,
                         ::testing::Values(EBackend::Sqlite, EBackend::Postgres),
                         testing::BackendName);

}  // namespace
}  // namespace zv
