// The company's server with the local file as its queue: runs saved while the server is down
// wait in the file and are sent, once each, when it answers again.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

#include "archive/archive.h"
#include "archive/sql_link.h"
#include "archive_test_support.h"
#include "base/c_locale.h"
#include "job/run_identity.h"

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
    std::unique_ptr<CArchive> archive = OpenArchive({home.File(), schema.Url()});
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
    std::unique_ptr<CArchive> archive = OpenArchive({home.File(), schema.Url()});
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
    EXPECT_EQ(OpenArchive({home.File(), schema.Url()})->QueuedCount(), 9);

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
