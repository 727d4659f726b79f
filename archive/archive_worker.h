// The window's archive traffic on a thread of its own: saves, the server's sync, searches, a
// tank's history and its previous test run there one after another, and their answers come back
// through the delivery the window gives, to run on its thread. A server that does not answer or
// a file another program holds keeps the worker waiting, never the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "archive/archive_service.h"

namespace zv {

class CArchiveWorker {
public:
    // Hands a piece of work to the window's thread, to be run there later (or dropped, should
    // the window be gone by then). It is called on the worker's thread.
    using Deliver = std::function<void(std::function<void()>)>;

    // service: the archive the work runs on, used on the worker's thread alone from now on.
    CArchiveWorker(std::unique_ptr<CArchiveService> service, Deliver deliver);
    // Questions and syncs not yet begun are dropped and nothing more is delivered; records
    // waiting to be kept are kept first, so that nothing of a finished run is lost when the
    // window closes. The wait is the one piece of work running now (a server's deadlines at
    // most) and the local saves behind it.
    ~CArchiveWorker();
    CArchiveWorker(const CArchiveWorker&) = delete;
    CArchiveWorker& operator=(const CArchiveWorker&) = delete;

    // Work that keeps records (a saved job, a finished run): it runs even when the window closes
    // first.
    void Keep(std::function<void(CArchiveService&)> work);
    // Work that may be left undone when the window closes (a sync: its records stay queued).
    void Post(std::function<void(CArchiveService&)> work);
    // A question of the archive; done gets the answer on the window's thread, unless the worker
    // is closing by then.
    template <class T>
    void Ask(std::function<T(CArchiveService&)> work, std::function<void(T)> done) {
        Queue(
            [this, work = std::move(work), done = std::move(done)](CArchiveService& service) {
                auto answer = std::make_shared<T>(work(service));
                Hand([done, answer] { done(std::move(*answer)); });
            },
            false);
    }
    // Hands work to the window's thread through the delivery, unless the worker is closing.
    void Hand(std::function<void()> work);

    // Waits until everything queued so far has run; its answers are then on their way to the
    // window's thread. For tests and benchmarks.
    void WaitIdle();
    // The same, for at most timeout; whether the worker is idle.
    bool WaitIdleFor(std::chrono::milliseconds timeout);
    // The service, for a caller on another thread only while the worker is idle.
    CArchiveService& Service() { return *m_pService; }

private:
    struct CWork {
        std::function<void(CArchiveService&)> m_run;
        bool m_bKeep = false;
    };
    void Queue(std::function<void(CArchiveService&)> work, bool keep);
    void Run();

    std::unique_ptr<CArchiveService> m_pService;
    Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<CWork> m_queue;
    bool m_bRunning = false;  // a piece of work is running now
    bool m_bStopping = false;
    std::thread m_thread;
};

}  // namespace zv
