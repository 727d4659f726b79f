// The acquisition thread: work runs in order away from the caller, and stopping waits for the
// piece running, drops what has not started and takes nothing more.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "acquisition/acquisition_thread.h"

namespace zv {
namespace {

TEST(AcquisitionThreadTest, StoppingWaitsForTheRunningWorkAndDropsTheRest) {
    CAcquisitionThread thread;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> ran;
    std::thread::id where;
    thread.Post([&, released] {
        where = std::this_thread::get_id();
        ran.push_back(1);
        started.set_value();
        released.wait();
    });
    thread.Post([&] { ran.push_back(2); });
    started.get_future().wait();
    std::thread stopper([&] { thread.Stop(); });
    // Stopped once it takes no more work; the first piece still holds the thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread.Post([] {}) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    release.set_value();
    stopper.join();
    EXPECT_FALSE(thread.Post([&] { ran.push_back(3); }));
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_NE(where, std::this_thread::get_id());
}

}  // namespace
}  // namespace zv
