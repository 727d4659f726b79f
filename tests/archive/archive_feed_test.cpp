// Jobs into the archive: a saved job's tanks become records judged by the judgement unit, and a
// folder of jobs taken in twice adds nothing the second time.
#include "archive/archive_feed.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive/archive_service.h"
#include "archive_test_support.h"
#include "job/band_ratios.h"
#include "job/error_reporter.h"
#include "job/job_session.h"
#include "job/run_identity.h"
#include "job/tank_info.h"
#include "job/user_file.h"

namespace zv {
namespace {

using testing::CPrivateHome;

class CQuietReporter : public CErrorReporter {
public:
    void ReportError(const std::string&) override {}
};

CSampleList Series(std::size_t count, double value) {
    CSampleList series;
    for (std::size_t i = 0; i < count; ++i) {
        series.push_back({value + static_cast<double>(i % 3), value + static_cast<double>(i % 2)});
    }
    return series;
}

// A job with a tested tank 1, a tank 2 holding only a reference and two empty tanks.
void FillJob(CJobData& job, CTankArray& tanks) {
    job.m_strCustName = "Hansen \"Öl\"; GmbH";
    job.m_strSiteAddress = "Kai 7";
    job.m_strSiteCity = "Kiel";
    tanks[0].m_strDescription = "Heizöl";
    tanks[0].m_strTestDate = "05/04/26";
    tanks[0].m_strTestTime = "02:05PM";
    tanks[0].m_listReference = Series(11, 50.0);
    tanks[0].m_listTest = Series(20, 200.0);
    tanks[0].m_dBeginTankPressure = 1.5;
    tanks[1].m_strTestDate = "05/04/26";
    tanks[1].m_strTestTime = "03:00PM";
    tanks[1].m_listReference = Series(11, 50.0);
    CJudgementThresholds kept;
    kept.m_dLeak = 5.0;  // loose enough that tank 1's test would pass with it
    tanks[2].m_judgedWith = kept;
    tanks[2].m_strTestDate = "01/31/99";
    tanks[2].m_strTestTime = "12:30AM";
    tanks[2].m_listReference = Series(11, 50.0);
    tanks[2].m_listTest = Series(20, 200.0);
}

TEST(JobRecordsTest, EachRunIsJudgedByTheJudgementUnit) {
    CJobData job;
    job.m_strUserFile = "/jobs/hansen.usr";
    CTankArray tanks;
    FillJob(job, tanks);
    const CEngineSettings inForce;
    CArchiveSource source{"simulated", "", "1.4.0.0"};
    const auto records = JobRecords(job, tanks, inForce, source);
    ASSERT_EQ(records.size(), 5u);  // tank 1: two runs, tank 2: a reference, tank 3: two runs

    EXPECT_EQ(records[0].m_nTank, 1);
    EXPECT_EQ(records[0].m_kind, ERunKind::Reference);
    EXPECT_EQ(records[0].m_strStatus, "OK");
    EXPECT_EQ(records[0].m_strStarted, "2026-05-04T14:05:00");
    // A tank that keeps no ids: its runs are known by the ids their samples derive.
    EXPECT_EQ(records[0].m_strRunId, DerivedRunId("reference", 1, tanks[0].m_listReference));
    EXPECT_EQ(records[1].m_strRunId, DerivedRunId("test", 1, tanks[0].m_listTest));
    EXPECT_EQ(records[0].m_strTester, "");
    EXPECT_EQ(records[1].m_kind, ERunKind::Test);
    EXPECT_EQ(records[1].m_strStatus, VerdictWord(JudgeTank(tanks[0], inForce)));
    EXPECT_EQ(records[1].m_strStatus, "FAIL");
    EXPECT_EQ(records[1].m_thresholds, static_cast<const CJudgementThresholds&>(inForce));
    EXPECT_EQ(records[1].m_dMeanRatio12k,
              MeanTestRatio(tanks[0].m_listReference, tanks[0].m_listTest, &CSample::m_dBand12k));
    EXPECT_EQ(records[1].m_reference.size(), 11u);
    EXPECT_EQ(records[1].m_dBeginTankPressure, 1.5);
    EXPECT_EQ(records[1].m_strDescription, "Heizöl");
    EXPECT_EQ(records[1].m_job, job);
    EXPECT_EQ(records[1].m_strVersion, "1.4.0.0");
    EXPECT_FALSE(records[1].m_bands.has_value());

    EXPECT_EQ(records[2].m_nTank, 2);
    EXPECT_EQ(records[2].m_strStarted, "2026-05-04T15:00:00");

    // A tank judged with thresholds of its own keeps them and their verdict.
    EXPECT_EQ(records[4].m_nTank, 3);
    EXPECT_EQ(records[4].m_thresholds.m_dLeak, 5.0);
    EXPECT_EQ(records[4].m_strStatus, VerdictWord(JudgeTank(tanks[2], inForce)));
    EXPECT_EQ(records[4].m_strStatus, "GOOD");
    EXPECT_EQ(records[4].m_strStarted, "1999-01-31T00:30:00");
}

TEST(JobRecordsTest, ARunIsNamedAsItsTankKeepsIt) {
    CJobData job;
    CTankArray tanks;
    FillJob(job, tanks);
    const CRunIdentity reference{NewRunId(), "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b",
                                 "2026-05-04T13:50:00", "2026-05-04T13:52:00", ""};
    const CRunIdentity test{NewRunId(), "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b",
                            "2026-05-04T14:02:00", "", NewRunId()};
    tanks[0].m_referenceRun = reference;
    tanks[0].m_testRun = test;
    const auto records = JobRecords(job, tanks, CEngineSettings{}, {});
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].m_strRunId, reference.m_strId);
    EXPECT_EQ(records[0].m_strTester, reference.m_strTester);
    EXPECT_EQ(records[0].m_strStarted, "2026-05-04T13:50:00");
    EXPECT_EQ(records[0].m_strEnded, "2026-05-04T13:52:00");
    EXPECT_EQ(records[1].m_strRunId, test.m_strId);
    EXPECT_EQ(records[1].m_strReplaces, test.m_strReplaces);
    // A start the tank does not know is its date and time, as for an older job.
    EXPECT_EQ(records[1].m_strStarted, "2026-05-04T14:02:00");
    tanks[0].m_testRun->m_strStarted.clear();
    EXPECT_EQ(JobRecords(job, tanks, CEngineSettings{}, {})[1].m_strStarted, "2026-05-04T14:05:00");
}

TEST(JobRecordsTest, TankDatesAndTimes) {
    struct Case {
        const char* date;
        const char* time;
        const char* iso;
    };
    const Case cases[] = {
        {"07/04/11", "02:05PM", "2011-07-04T14:05:00"},
        {"12/31/68", "12:00PM", "2068-12-31T12:00:00"},
        {"1/2/69", "12:59AM", "1969-01-02T00:59:00"},
        {"07/04/2011", "11:05am", "2011-07-04T11:05:00"},
        {"13/04/11", "02:05PM", ""},
        {"07/04/11", "13:05PM", ""},
        {"07-04-11", "02:05PM", ""},
        {"07/04/11", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CTankInfo tank;
        tank.m_strTestDate = c.date;
        tank.m_strTestTime = c.time;
        EXPECT_EQ(ArchiveTimeOfTank(tank), c.iso) << c.date << " " << c.time;
    }
}

// The previous test on a record reads as the record's own date and time.
TEST(JobRecordsTest, ArchiveTimesAsTheRecordWritesThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"2020-05-04T10:00:00", "05/04/2020 10:00AM"},
        {"2026-12-16T18:17:00", "12/16/2026 06:17PM"},
        {"2026-12-16T00:05:00", "12/16/2026 12:05AM"},
        {"2026-12-16T12:30:59", "12/16/2026 12:30PM"},
        {"2026-12-16T18:17", "12/16/2026 06:17PM"},
        {"2026-12-16 18:17", "2026-12-16 18:17"},
        {"2026-12-1", "2026-12-1"},
        {"", ""},
    };
    for (const auto& [started, shown] : cases) {
        EXPECT_EQ(RecordTimeShown(started), shown) << started;
    }
}

TEST(RunRecordTest, ARunOfNoJobCarriesItsBoardBandsAndTimes) {
    const CJudge judge{CJudgementThresholds{}};
    const CSampleList reference = Series(11, 50.0);
    const CSampleList test = Series(20, 51.0);
    const std::time_t start = 1'700'000'000;
    const CRunIdentity run{NewRunId(), "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b", ArchiveTime(start),
                           ArchiveTime(start + 130), ""};
    const CArchiveRecord record =
        RunRecord(ERunKind::Test, run, test, reference, judge, CArchiveBands{192, 40, 384, 40},
                  {"comedi", "/dev/comedi0", "1.4.0.0"});
    EXPECT_EQ(record.m_strRunId, run.m_strId);
    EXPECT_EQ(record.m_strTester, run.m_strTester);
    EXPECT_EQ(record.m_strStarted, ArchiveTime(start));
    EXPECT_EQ(record.m_strEnded, ArchiveTime(start + 130));
    EXPECT_EQ(record.m_strStatus, VerdictWord(judge.Judge(reference, test)));
    EXPECT_EQ(record.m_strBoardDevice, "/dev/comedi0");
    EXPECT_EQ(record.m_nTank, 0);
    EXPECT_TRUE(record.m_job.m_strUserFile.empty());
    const CArchiveRecord ref =
        RunRecord(ERunKind::Reference, {NewRunId(), "", "", "", ""}, reference, {}, judge, {}, {});
    EXPECT_EQ(ref.m_strStatus, "OK");
    EXPECT_TRUE(std::isnan(ref.m_dMeanRatio12k));
}

class ImportTest : public ::testing::Test {
protected:
    // shift: how far the job's samples lie from another job's, so that its runs are its own.
    std::string SaveJob(const std::string& path, double shift = 0.0) {
        CJobData job;
        CTankArray tanks;
        FillJob(job, tanks);
        for (CTankInfo& tank : tanks) {
            for (CSampleList* series : {&tank.m_listReference, &tank.m_listTest}) {
                for (CSample& sample : *series) {
                    sample.m_dBand12k += shift;
                }
            }
        }
        CQuietReporter reporter;
        EXPECT_TRUE(SaveUserFile(path, job, tanks, reporter));
        return path;
    }

    CPrivateHome m_home;
    testing::CTestDir m_jobs;
};

TEST_F(ImportTest, TakingAFolderInTwiceAddsNothing) {
    std::filesystem::create_directories(m_jobs / "2026/north");
    SaveJob((m_jobs / "a.usr").string());
    SaveJob((m_jobs / "2026/north/B.USR").string(), 0.5);
    testing::WriteFile(m_jobs / "notes.txt", "not a job");
    std::unique_ptr<CArchive> archive = OpenSqliteArchive(m_home.File());
    const CEngineSettings inForce;

    const CImportResult first = ImportFolders(*archive, {m_jobs.Path().string()}, inForce, {});
    EXPECT_EQ(first.m_nJobs, 2);
    EXPECT_EQ(first.m_nTanks, 6);
    EXPECT_EQ(first.m_nRecords, 10);
    EXPECT_TRUE(first.m_failures.empty()) << first.m_failures.front();
    const CImportResult again = ImportFolders(*archive, {m_jobs.Path().string()}, inForce, {});
    EXPECT_EQ(again.m_nJobs, 2);
    EXPECT_EQ(archive->Count(), 10);

    CArchiveQuery query;
    query.m_tank = 1;
    query.m_kind = ERunKind::Test;
    const auto found = archive->Search(query);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_job.m_strCustName, "Hansen \"Öl\"; GmbH");
    EXPECT_TRUE(found[0].m_job.m_strUserFile.front() == '/');

    // Every archived word comes back when the run is judged again with the thresholds it kept,
    // whatever the settings in force are now.
    for (const CArchiveRecord& record : archive->Search({})) {
        EXPECT_EQ(StatusWordAgain(record), record.m_strStatus)
            << record.m_nTank << RunKindWord(record.m_kind);
    }
}

TEST_F(ImportTest, FilesThatCannotBeReadAreNamedAndTheRestIsTaken) {
    SaveJob((m_jobs / "good.usr").string());
    // Beyond the bound of a job file.
    {
        testing::WriteFile(m_jobs / "huge.usr", "");
        std::filesystem::resize_file(m_jobs / "huge.usr", 17u * 1024 * 1024);
    }
    // Never opened: a FIFO would block a reader, a link may lead anywhere, a folder is no file.
    ASSERT_EQ(::mkfifo((m_jobs / "pipe.usr").c_str(), 0600), 0);
    std::filesystem::create_symlink(m_jobs / "good.usr", m_jobs / "link.usr");
    std::filesystem::create_directories(m_jobs / "folder.usr");
    std::unique_ptr<CArchive> archive = OpenSqliteArchive(m_home.File());

    const CImportResult result = ImportFolders(
        *archive, {m_jobs.Path().string(), (m_jobs / "missing").string()}, CEngineSettings{}, {});
    EXPECT_EQ(result.m_nJobs, 1);
    ASSERT_EQ(result.m_failures.size(), 2u);
    EXPECT_NE(result.m_failures[0].find("huge.usr"), std::string::npos) << result.m_failures[0];
    EXPECT_NE(result.m_failures[1].find("missing"), std::string::npos) << result.m_failures[1];
    EXPECT_EQ(archive->Count(), 5);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

class CNoReporter : public CErrorReporter {
public:
    void ReportError(const std::string&) override {}
};

// A job saved in the window and recorded after the save finds the same records an import of
// its files makes: saving it again and importing it add nothing.
TEST(RecordSessionTest, ASavedJobAndItsImportAreTheSameRuns) {
    testing::CPrivateHome home;
    testing::CTestDir jobs;
    CNoReporter reporter;
    CJobSession session(reporter, [] { return std::time_t{1'700'000'000}; });
    FillJob(session.Job(), session.Tanks());
    const std::string path = (jobs / "site.usr").string();
    ASSERT_TRUE(session.Save(path));
    std::unique_ptr<CArchive> archive = OpenSqliteArchive(home.File());
    EXPECT_EQ(RecordSession(*archive, session, CEngineSettings{}, {}), 5u);
    session.Tanks()[0].m_strDescription = "Diesel";
    ASSERT_TRUE(session.Save(path));
    RecordSession(*archive, session, CEngineSettings{}, {});
    ImportFolders(*archive, {jobs.Path().string()}, CEngineSettings{}, {});
    EXPECT_EQ(archive->Count(), 5);
    CArchiveQuery tank1;
    tank1.m_tank = 1;
    for (const CArchiveRecord& record : archive->Search(tank1)) {
        EXPECT_EQ(record.m_strDescription, "Diesel");
        EXPECT_EQ(record.m_job.m_strUserFile, path);
    }
}

}  // namespace
}  // namespace zv
