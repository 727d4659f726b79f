// The company's server with the local file as its queue: runs saved while the server is down
// wait in the file and are sent, once each, when it answers again.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive_test_support.h"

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

}  // namespace
}  // namespace zv
