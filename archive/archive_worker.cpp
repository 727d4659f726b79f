/*
 * Runs queued work on one thread, in order, against the service the worker owns. m_mutex guards
 * the deque and the m_bRunning and m_bStopping flags; m_wake wakes the thread for new work or a
 * stop, and m_idle wakes anyone waiting for it to go quiet. Work queued through Keep survives
 * shutdown, while work from Post and Ask is dropped. Hand passes answers to the window only until
 * stopping begins.
 */
#include "archive_worker.h"

#include <algorithm>

namespace zv {

CArchiveWorker::CArchiveWorker(std::unique_ptr<CArchiveService> service, Deliver deliver)
    : m_pService(std::move(service)), m_deliver(std::move(deliver)) {
    // Started in the body, after every member exists, because Run reads the queue and the service
    // at once.
    m_thread = std::thread([this] { Run(); });
}

CArchiveWorker::~CArchiveWorker() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        // Only work that keeps records stays; the thread drains it and then exits on the empty
        // queue.
        std::erase_if(m_queue, [](const CWork& work) { return !work.m_bKeep; });
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CArchiveWorker::Keep(std::function<void(CArchiveService&)> work) {
    Queue(std::move(work), true);
}

void CArchiveWorker::Post(std::function<void(CArchiveService&)> work) {
    Queue(std::move(work), false);
}

void CArchiveWorker::Queue(std::function<void(CArchiveService&)> work, bool keep) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping && !keep) {
            return;
        }
        m_queue.push_back({std::move(work), keep});
    }
    m_wake.notify_one();
}

void CArchiveWorker::Hand(std::function<void()> work) {
    // Held while delivering, so that the destructor cannot pass between the check and the call.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopping || !m_deliver) {
        return;
    }
    m_deliver(std::move(work));
}

void CArchiveWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue alone is not enough: the item just taken off it may still be running.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_bRunning; });
}

bool CArchiveWorker::WaitIdleFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_bRunning; });
}

void CArchiveWorker::Run() {
    for (;;) {
        CWork work;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
            if (m_queue.empty()) {
                // Waiters are released when the thread ends, so a wait that was begun before
                // shutdown does not hang.
                m_idle.notify_all();
                return;
            }
            work = std::move(m_queue.front());
            m_queue.pop_front();
            m_bRunning = true;
        }
        // Runs outside the lock, so Queue, Hand and the waits can take the mutex meanwhile.
        work.m_run(*m_pService);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bRunning = false;
        }
        m_idle.notify_all();
    }
}

}  // namespace zv
