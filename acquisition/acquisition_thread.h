// The thread the window's board calls run on: a device that stalls holds this thread for its
// deadline, never the window. Work runs one piece after another, so the capture page and its
// trace never reach the board at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zv {

class CAcquisitionThread {
public:
    CAcquisitionThread() = default;
    // Stops.
    ~CAcquisitionThread();
    CAcquisitionThread(const CAcquisitionThread&) = delete;
    CAcquisitionThread& operator=(const CAcquisitionThread&) = delete;

    // Queues work; the thread starts with the first. Work posted after Stop is dropped: false.
    bool Post(std::function<void()> work);
    // Work not yet started is dropped; the piece running is waited for, which a device's
    // deadline bounds (CDeadlineBoard).
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_bStopping = false;
    std::thread m_thread;
};

}  // namespace zv
