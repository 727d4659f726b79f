// Window timers as an interface: the trace window and the capture pages arm and kill their
// periodic timers through it, so that tests can fire them on a clock of their own.
#pragma once

#include <functional>
#include <map>
#include <memory>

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
};

// Timers of the Qt event loop on the user-interface thread.
class CQtTimerSource : public CTimerSource {
public:
    CQtTimerSource();
    ~CQtTimerSource() override;
    int SetTimer(int periodMs, std::function<void()> fire) override;
    void KillTimer(int id) override;

private:
    std::map<int, QTimer*> m_timers;
    int m_nLastId = 0;
};

// The program's timer source.
CTimerSource& DefaultTimerSource();

}  // namespace zv
