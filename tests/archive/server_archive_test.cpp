// The company's server with the local file as its queue: runs saved while the server is down
// wait in the file and are sent, once each, when it answers again.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <sstream>
#include <thread>

#include "archive/archive.h"
#include "archive/archive_commands.h"
#include "archive/sql_link.h"
#include "archive_test_support.h"
#include "base/c_locale.h"
#include "job/error_reporter.h"
#include "job/run_identity.h"
#include "job/user_file.h"
#include "silent_server.h"

namespace zv {
namespace {

using testing::CPrivateHome;
using testing::MakeRecord;

std::vector<CArchiveRecord> Runs(const std::string& job, int count) {
    std::vector<CArchiveRecord> runs;
    for (int i = 0; i < count; ++i) {
        runs.push_back(
            MakeRecord(job, 1 + i % 4, "2026-03-0" + std::to_string(1 + i / 4) + "T10:00:00"));
    }
    return runs;
}

TEST(QueuedArchiveTest, ReachableServerTakesEachSaveAtOnce) {
    ZV_NEED_SERVER(testing::TestServer(), "ZEVODU_TEST_PG");
    CPrivateHome home;
    testing::CScratchSchema schema(testing::TestServer());
    std::unique_ptr<CArchive> archive = OpenArchive({home.File(), schema.Url(), {}});
    archive->Save(Runs("/j/a.usr", 6));
    EXPECT_EQ(archive->ServerProblem(), "");
    EXPECT_EQ(archive->QueuedCount(), 0);
    EXPECT_EQ(OpenServerArchive(schema.Url())->Count(), 6);
    EXPECT_EQ(archive->Search({}).size(), 6u);

    // A run followed by another waits; the last one takes it along.
    archive->Save(Runs("/j/reference.usr", 1), CArchive::ESend::later);
    EXPECT_EQ(archive->QueuedCount(), 1);
    EXPECT_EQ(OpenServerArchive(schema.Url())->Count(), 6);
    archive->Save(Runs("/j/test.usr", 1));
    EXPECT_EQ(archive->QueuedCount(), 0);
    EXPECT_EQ(OpenServerArchive(schema.Url())->Count(), 8);
}

// A server of its own, stopped and started again by the test.
TEST(QueuedArchiveTest, RunsSavedWhileTheServerIsDownAreSentOnceWhenItAnswers) {
    const char* queueDir = std::getenv("ZEVODU_TEST_PG_QUEUE_DIR");
    const std::string dir = queueDir != nullptr ? queueDir : "";
    ZV_NEED_SERVER(dir, "ZEVODU_TEST_PG_QUEUE_DIR");
    auto control = [dir](const char* action) {
        return testing::RunProgram({ZEVODU_PG_SCRATCH, dir, action});
    };
    ASSERT_EQ(control("start"), 0);
    const std::string server = std::string("host=") + dir + " dbname=postgres user=zevodu";
    CPrivateHome home;
    testing::CScratchSchema schema(server);
    std::unique_ptr<CArchive> archive = OpenArchive({home.File(), schema.Url(), {}});
    const std::vector<CArchiveRecord> before = Runs("/j/before.usr", 4);
    archive->Save(before);
    ASSERT_EQ(archive->ServerProblem(), "");

    ASSERT_EQ(control("stop"), 0);
    archive->Save(Runs("/j/during.usr", 8));
    EXPECT_NE(archive->ServerProblem(), "");
    EXPECT_EQ(archive->QueuedCount(), 8);
    CArchiveRecord changed = before.front();
    changed.m_strStatus = "FAIL";
    archive->Save({changed});
    EXPECT_EQ(archive->QueuedCount(), 9);
    EXPECT_THROW(archive->Sync(), CArchiveError);
    // A second tester, started while the server is down, sees the same queue.
    EXPECT_EQ(OpenArchive({home.File(), schema.Url(), {}})->QueuedCount(), 9);

    ASSERT_EQ(control("start"), 0);
    EXPECT_EQ(archive->Sync(), 9u);
    EXPECT_EQ(archive->QueuedCount(), 0);
    EXPECT_EQ(archive->Sync(), 0u);
    std::unique_ptr<CArchive> direct = OpenServerArchive(schema.Url());
    EXPECT_EQ(direct->Count(), 12);
    CArchiveQuery failed;
    failed.m_strVerdict = "FAIL";
    EXPECT_EQ(direct->Search(failed).size(), 1u);
    // The next save finds the server again by itself.
    archive->Save(Runs("/j/after.usr", 2));
    EXPECT_EQ(archive->ServerProblem(), "");
    EXPECT_EQ(direct->Count(), 14);

    // A search sends what waits before it asks.
    ASSERT_EQ(control("stop"), 0);
    archive->Save(Runs("/j/late.usr", 1));
    ASSERT_EQ(control("start"), 0);
    EXPECT_EQ(archive->Search({}).size(), 15u);
    EXPECT_EQ(archive->QueuedCount(), 0);
}

// The mode the arguments ask for, run against the archive the configuration names.
int RunMode(const std::vector<std::string>& arguments, const CArchiveConfig& config,
            std::string& out, std::string& err) {
    std::string error;
    const CArchiveCommand command = ParseArchiveCommand(arguments, error);
    EXPECT_EQ(error, "");
    std::ostringstream printed;
    std::ostringstream said;
    const int code = RunArchiveCommand(
        command, [&config] { return OpenArchive(config); }, CEngineSettings{}, {}, printed, said);
    out = printed.str();
    err = said.str();
    return code;
}

// A record the server refuses (here for a rule of the company's own) is set aside with the
// reason; it never holds up the queue, and goes once the server takes it.
TEST(QueuedArchiveTest, ARecordTheServerRefusesIsSetAsideAndTheRestGoesOn) {
    if (testing::TestServer().empty()) {
        GTEST_SKIP() << "ZEVODU_TEST_PG names no server";
    }
    CPrivateHome home;
    testing::CScratchSchema schema(testing::TestServer());
    const CArchiveConfig config{home.File(), schema.Url(), {}};
    std::unique_ptr<CArchive> archive = OpenArchive(config);
    archive->Save(Runs("/j/first.usr", 1));
    ASSERT_EQ(archive->ServerProblem(), "");
    OpenPostgresLink(schema.Url())
        ->Execute("ALTER TABLE runs ADD CONSTRAINT no_refused CHECK (customer <> 'Refused Ltd')");

    std::vector<CArchiveRecord> waiting = Runs("/j/batch.usr", 3);
    waiting.push_back(MakeRecord("/j/refused.usr", 2, "2026-03-01T09:00:00", "Refused Ltd"));
    // An older tester's job text in Windows-1252, which the server once refused outright.
    waiting.push_back(MakeRecord("/j/old.usr", 3, "2026-03-02T09:00:00", "Caf\xE9 Ltd"));
    archive->Save(waiting, CArchive::ESend::later);
    EXPECT_EQ(archive->Sync(), 4u);
    EXPECT_EQ(archive->QueuedCount(), 1);
    const std::vector<CRefusedRun> refused = archive->RefusedRuns();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].m_record.m_job.m_strCustName, "Refused Ltd");
    EXPECT_NE(refused[0].m_strReason.find("no_refused"), std::string::npos)
        << refused[0].m_strReason;
    std::unique_ptr<CArchive> direct = OpenServerArchive(schema.Url());
    EXPECT_EQ(direct->Count(), 5);
    CArchiveQuery cafe;
    cafe.m_strCustomer = "CAF\xC3\x89";
    EXPECT_EQ(direct->Search(cafe).size(), 1u);

    // Later runs go as they come; the refused one stays listed by --archive-sync.
    archive->Save(Runs("/j/later.usr", 2));
    EXPECT_EQ(archive->ServerProblem(), "");
    EXPECT_EQ(direct->Count(), 7);
    std::string out;
    std::string err;
    EXPECT_EQ(RunMode({"--archive-sync"}, config, out, err), kExitArchivePartly);
    EXPECT_NE(out.find("sent 0 runs; 1 waiting, 1 of them refused by the server\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("refused\t2026-03-01T09:00:00\tRefused Ltd\t"), std::string::npos) << out;
    EXPECT_NE(out.find("no_refused"), std::string::npos) << out;

    // The server put right takes it at the next sync.
    OpenPostgresLink(schema.Url())->Execute("ALTER TABLE runs DROP CONSTRAINT no_refused");
    EXPECT_EQ(RunMode({"--archive-sync"}, config, out, err), 0) << err;
    EXPECT_EQ(out, "sent 1 run; 0 waiting\n");
    EXPECT_EQ(direct->Count(), 8);
    EXPECT_TRUE(archive->RefusedRuns().empty());
}

// A queue left by a tester of the first version, stuck behind a Windows-1252 text the server
// refused: the new version decodes it and the queue goes.
TEST(QueuedArchiveTest, AnOlderQueueStuckOnAnOldTextGoes) {
    if (testing::TestServer().empty()) {
        GTEST_SKIP() << "ZEVODU_TEST_PG names no server";
    }
    CPrivateHome home;
    testing::CScratchSchema schema(testing::TestServer());
    {
        std::unique_ptr<CSqlLink> link = OpenSqliteLink(home.File());
        MigrateArchive(*link, 1);
        for (const char* started : {"2020-01-01T10:00:00", "2020-01-02T10:00:00"}) {
            testing::InsertVersionOneRun(*link, "/j/old.usr", started, "Caf\xE9 Ltd",
                                         "Stra\xDF"
                                         "e 1",
                                         "Heiz\xF6l");
            link->Execute(
                "INSERT INTO outbox (user_file, tank, kind, started, seq) VALUES (?, 1, 'test', "
                "?, 1)",
                {CSqlValue::Text("/j/old.usr"), CSqlValue::Text(started)});
        }
    }
    std::unique_ptr<CArchive> archive = OpenArchive({home.File(), schema.Url(), {}});
    EXPECT_EQ(archive->QueuedCount(), 2);
    EXPECT_EQ(archive->Sync(), 2u);
    EXPECT_EQ(archive->QueuedCount(), 0);
    CArchiveQuery site;
    site.m_strSite = "strasse";
    const auto found = OpenServerArchive(schema.Url())->Search(site);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_job.m_strCustName, "Caf\xC3\xA9 Ltd");
    EXPECT_EQ(found[0].m_strDescription, "Heiz\xC3\xB6l");
}

class CQuietReporter : public CErrorReporter {
public:
    void ReportError(const std::string&) override {}
};

// A server that stops answering, on connecting or on every statement, costs each command-line
// mode one deadline: the server is tried once, the runs wait in the queue, and every mode ends.
TEST(ServerDeadlineTest, AServerThatStopsAnsweringCostsOneDeadline) {
    using EGreeting = testing::CSilentServer::EGreeting;
    const CServerDeadlines deadlines{std::chrono::milliseconds(200),
                                     std::chrono::milliseconds(200)};
    testing::CTestDir jobs;
    double level = 50.0;
    for (const char* name : {"a.usr", "b.usr", "c.usr"}) {
        CJobData job;
        CTankArray tanks;
        job.m_strCustName = "Acme";
        tanks[0].m_strTestDate = "05/04/26";
        tanks[0].m_strTestTime = "02:05PM";
        // Three runs of their own: a run is known by what it measured.
        tanks[0].m_listReference = testing::Samples(11, level++);
        CQuietReporter reporter;
        ASSERT_TRUE(SaveUserFile((jobs / name).string(), job, tanks, reporter));
    }
    for (const EGreeting greeting : {EGreeting::None, EGreeting::Answered}) {
        SCOPED_TRACE(greeting == EGreeting::None ? "silent on connecting"
                                                 : "silent on every statement");
        testing::CSilentServer server(greeting);
        ASSERT_FALSE(server.Url().empty());
        try {
            OpenServerArchive(server.Url(), deadlines);
            ADD_FAILURE() << "a server that says nothing was opened";
        } catch (const CArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("did not answer within 0.2 s"),
                      std::string::npos)
                << error.what();
        }

        CPrivateHome home;
        const CArchiveConfig config{home.File(), server.Url(), deadlines};
        std::string out;
        std::string err;
        int tried = server.Connections();
        EXPECT_EQ(RunMode({"--archive-import", jobs.Path().string()}, config, out, err), 0);
        EXPECT_EQ(out, "took 3 jobs and 3 tanks (3 runs)\n");
        EXPECT_NE(err.find("did not answer"), std::string::npos) << err;
        EXPECT_NE(err.find("3 runs wait to be sent"), std::string::npos) << err;
        EXPECT_EQ(server.Connections(), tried + 1);
        for (const char* mode : {"--archive-search", "--archive-sync"}) {
            tried = server.Connections();
            EXPECT_EQ(RunMode({mode}, config, out, err), 2) << mode;
            EXPECT_NE(err.find("did not answer"), std::string::npos) << err;
            EXPECT_EQ(server.Connections(), tried + 1) << mode;
        }
        EXPECT_EQ(OpenSqliteArchive(home.File())->QueuedCount(), 3);
    }
}

// Eight testers keep a thousand runs each, every one in its own local file, through the same
// job path, tanks and minutes, while the server is stopped and started twice; once every queue
// is sent, the server holds every run once.
TEST(QueuedArchiveTest, EightTestersThroughTwoOutagesKeepEveryRunOnce) {
    const char* dir = std::getenv("ZEVODU_TEST_PG_QUEUE_DIR");
    if (dir == nullptr || *dir == '\0') {
        GTEST_SKIP() << "ZEVODU_TEST_PG_QUEUE_DIR names no server to stop";
    }
    auto control = [dir](const char* action) {
        return testing::RunProgram({ZEVODU_PG_SCRATCH, dir, action});
    };
    ASSERT_EQ(control("start"), 0);
    const std::string server = std::string("host=") + dir + " dbname=postgres user=zevodu";
    testing::CScratchSchema schema(server);
    OpenServerArchive(schema.Url());
    testing::CTestDir files;

    constexpr int kTesters = 8;
    constexpr int kPhases = 4;  // server up, down, up, down; it is started again for the end
    constexpr int kRunsPerPhase = 250;
    constexpr int kBatch = 125;
    std::atomic<int> controlFailures{0};
    int phase = 0;
    // When every tester has ended a phase, the server is stopped or started for the next.
    std::barrier turn(kTesters, [&]() noexcept {
        ++phase;
        if (control(phase % 2 == 1 ? "stop" : "start") != 0) {
            ++controlFailures;
        }
    });
    std::vector<std::string> failures(kTesters);
    std::vector<std::string> testers(kTesters);
    std::vector<std::thread> threads;
    for (int t = 0; t < kTesters; ++t) {
        testers[t] = NewRunId();
        threads.emplace_back([&, t] {
            try {
                std::unique_ptr<CArchive> archive = OpenArchive(
                    {(files / ("tester" + std::to_string(t) + ".sqlite")).string(), schema.Url()});
                for (int p = 0; p < kPhases; ++p) {
                    // As the window does when it opens: what waits goes first, when it can.
                    try {
                        archive->Sync();
                    } catch (const CArchiveError&) {
                    }
                    for (int b = 0; b < kRunsPerPhase / kBatch; ++b) {
                        std::vector<CArchiveRecord> batch;
                        for (int i = 0; i < kBatch; ++i) {
                            const int run = (p * kRunsPerPhase + b * kBatch + i) % 240;
                            CArchiveRecord record =
                                MakeRecord("/jobs/site.usr", 1 + run % 4,
                                           FormatC("2026-03-01T%02d:%02d:00", run / 60, run % 60));
                            record.m_strTester = testers[t];
                            batch.push_back(std::move(record));
                        }
                        archive->Save(batch);
                    }
                    turn.arrive_and_wait();
                }
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (archive->QueuedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
                    try {
                        archive->Sync();
                    } catch (const CArchiveError&) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                }
                if (archive->QueuedCount() > 0) {
                    failures[t] = std::to_string(archive->QueuedCount()) + " runs still wait";
                }
            } catch (const CArchiveError& error) {
                failures[t] = error.what();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (phase % 2 == 1) {
        ASSERT_EQ(control("start"), 0);
    }
    EXPECT_EQ(controlFailures, 0);
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
    std::unique_ptr<CSqlLink> direct = OpenPostgresLink(schema.Url());
    const auto counts = direct->Query("SELECT count(*), count(DISTINCT run_id) FROM runs");
    EXPECT_EQ(counts[0][0].AsInt(), kTesters * kPhases * kRunsPerPhase);
    EXPECT_EQ(counts[0][1].AsInt(), kTesters * kPhases * kRunsPerPhase);
    for (const std::string& tester : testers) {
        EXPECT_EQ(direct
                      ->Query("SELECT count(*) FROM runs WHERE tester = ?",
                              {CSqlValue::Text(tester)})[0][0]
                      .AsInt(),
                  kPhases * kRunsPerPhase);
    }
}

}  // namespace
}  // namespace zv
