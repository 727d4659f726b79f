/*
 * Runs posted work in order on one worker thread, which the first Post starts. Post, Run and Stop
 * share the queue and the stop flag under one mutex. Stop is final: later Posts are refused.
 */
#include "acquisition_thread.h"

#include <utility>

namespace zv {

CAcquisitionThread::~CAcquisitionThread() {
    Stop();
}

void CAcquisitionThread::Stop() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CAcquisitionThread::Post(std::function<void()> work) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping) {
            return false;
        }
        m_queue.push_back(std::move(work));
        if (!m_thread.joinable()) {
            // The thread is started under the lock, so two first Posts at once cannot both start
            // one.
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
    return true;
}

void CAcquisitionThread::Run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
            if (m_bStopping) {
                return;
            }
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The work runs outside the lock, so Post and Stop are not held up by slow work.
        work();
    }
}

}  // namespace zv
