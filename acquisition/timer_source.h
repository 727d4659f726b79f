// Window timers as an interface: the trace window and the capture pages arm and kill their
// periodic timers through it, and take their readings through it away from the window, so that
// tests can fire them on a clock of their own.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>

#include "acquisition_thread.h"

class QTimer;

namespace zv {

class CTimerSource {
public:
    virtual ~CTimerSource() = default;
    // Starts a timer that calls fire every periodMs milliseconds until it is killed. Returns its
    // id, never 0.
    virtual int SetTimer(int periodMs, std::function<void()> fire) = 0;
    // Stops the timer; an id that is not running is ignored. Safe from inside its own callback.
    virtual void KillTimer(int id) = 0;
    // Runs work where it may wait on a device, then done on the window's thread. work must own
    // what it touches; done must check that its receiver still exists. This base runs both at
    // once, in order, as a test's virtual time wants.
    virtual void Acquire(std::function<void()> work, std::function<void()> done) {
        work();
        done();
    }
};

// Timers of the Qt event loop on the user-interface thread.
class CQtTimerSource : public CTimerSource {
public:
    CQtTimerSource();
    ~CQtTimerSource() override;
    int SetTimer(int periodMs, std::function<void()> fire) override;
    void KillTimer(int id) override;
    // work runs on the acquisition thread; done comes back through the window's event loop.
    void Acquire(std::function<void()> work, std::function<void()> done) override;

private:
    std::map<int, QTimer*> m_timers;
    int m_nLastId = 0;
    QObject m_receiver;  // where done is delivered: it lives on the window's thread
    // Declared last: stopped before the receiver goes.
    CAcquisitionThread m_thread;
};

// The program's timer source.
CTimerSource& DefaultTimerSource();

}  // namespace zv
