// The window's archive worker: the work runs on a thread of its own in the order it was given,
// answers come back only through the delivery, and a worker that closes keeps the records still
// queued. The previous test of a tank tells "none" from "the archive could not be asked".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_service.h"
#include "archive/archive_worker.h"
#include "archive_test_support.h"
#include "job/run_identity.h"
#include "job/tank_info.h"

namespace zv {
namespace {

// Deliveries held until the test runs them, as the window's event loop would.
struct CMailbox {
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_waiting;

    CArchiveWorker::Deliver Deliver() {
        return [this](std::function<void()> work) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.push_back(std::move(work));
        };
    }
    std::size_t RunAll() {
        std::vector<std::function<void()>> work;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            work.swap(m_waiting);
        }
        for (auto& one : work) {
            one();
        }
        return work.size();
    }
};

std::unique_ptr<CArchiveService> ServiceOn(const std::string& file) {
    return std::make_unique<CArchiveService>([file] { return OpenSqliteArchive(file); },
                                             CArchiveSource{});
}

CArchiveRecord TestRun(const std::string& site, const std::string& started) {
    CArchiveRecord record;
    record.m_strRunId = NewRunId();
    record.m_job.m_strUserFile = "/jobs/a.usr";
    record.m_job.m_strSiteAddress = site;
    record.m_nTank = 1;
    record.m_kind = ERunKind::Test;
    record.m_strStarted = started;
    record.m_strStatus = "GOOD";
    record.m_samples = {{10.0, 20.0}};
    return record;
}

TEST(ArchiveWorker, AnswersComeOnlyThroughTheDeliveryInOrder) {
    testing::CTestDir dir;
    CMailbox mailbox;
    CArchiveWorker worker(ServiceOn((dir / "a.sqlite").string()), mailbox.Deliver());
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<long long> answers;
    std::atomic<bool> offThread{true};
    worker.Keep([&](CArchiveService& service) {
        offThread = offThread && std::this_thread::get_id() != caller;
        ASSERT_TRUE(service.Open());
    });
    for (long long i = 0; i < 3; ++i) {
        worker.Ask<long long>(
            [&, i](CArchiveService&) {
                offThread = offThread && std::this_thread::get_id() != caller;
                return i;
            },
            [&](long long answer) { answers.push_back(answer); });
    }
    worker.WaitIdle();
    EXPECT_TRUE(offThread);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(mailbox.RunAll(), 3u);
    EXPECT_EQ(answers, (std::vector<long long>{0, 1, 2}));
}

TEST(ArchiveWorker, ClosingKeepsTheQueuedRecords) {
    testing::CTestDir dir;
    const std::string file = (dir / "a.sqlite").string();
    CMailbox mailbox;
    std::atomic<int> asked{0};
    std::promise<void> closing;
    std::thread release;
    {
        CArchiveWorker worker(ServiceOn(file), mailbox.Deliver());
        // The first piece holds the worker until about when the window closes it.
        std::shared_future<void> closed = closing.get_future().share();
        worker.Post([closed](CArchiveService&) { closed.wait(); });
        for (int i = 0; i < 3; ++i) {
            worker.Keep([i](CArchiveService& service) {
                CJobData job;
                job.m_strUserFile = "/jobs/a.usr";
                job.m_strSiteAddress = "1 Harbour Road";
                CTankInfo tank;
                tank.m_listReference = {{1.0, 2.0}};
                tank.m_referenceRun = CRunIdentity{
                    NewRunId(), "", "2026-01-0" + std::to_string(i + 1) + "T10:00:00", "", ""};
                service.RecordRun(job, 0, tank, ERunKind::Reference, CEngineSettings{});
            });
            worker.Ask<int>([&asked](CArchiveService&) { return ++asked; }, [](int) {});
            worker.Post([&asked](CArchiveService&) { ++asked; });
        }
        // Released about when the destructor begins; either way it waits for the piece running
        // and the saves.
        release = std::thread([&closing] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            closing.set_value();
        });
    }
    release.join();
    EXPECT_EQ(OpenSqliteArchive(file)->Count(), 3);
}

TEST(ArchiveWorker, ThePreviousTestIsNoneOrNotKnown) {
    testing::CTestDir dir;
    const std::string file = (dir / "a.sqlite").string();
    OpenSqliteArchive(file)->Save({TestRun("1 Harbour Road", "2020-05-04T10:00:00")});
    CArchiveService service([file] { return OpenSqliteArchive(file); }, CArchiveSource{});
    EXPECT_EQ(service.PreviousTestText({"1 Harbour Road", 1, "2026-01-01T00:00:00", ""}),
              std::optional<std::string>("05/04/2020 10:00AM, GOOD, at 1 Harbour Road"));
    EXPECT_EQ(service.PreviousTestText({"1 Harbour Road", 1, "2019-01-01T00:00:00", ""}),
              std::optional<std::string>(""));

    // A folder where the file should be: the archive cannot be opened, so nothing is known.
    const std::string folder = (dir / "folder").string();
    std::filesystem::create_directories(folder);
    CArchiveService broken([folder] { return OpenSqliteArchive(folder); }, CArchiveSource{});
    EXPECT_EQ(broken.PreviousTestText({"1 Harbour Road", 1, "2026-01-01T00:00:00", ""}),
              std::nullopt);
}

}  // namespace
}  // namespace zv
