// Window timers and a clock on virtual time: Advance fires every timer that falls due, in order
// of due time (then of arming), moving the clock to each moment first. A two-minute capture run
// takes milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "base/tick_clock.h"
#include "acquisition/timer_source.h"

namespace zv::testing {

class VirtualTimers : public CTimerSource, public CTickClock {
public:
    std::int64_t NowMs() const override { return m_nNow; }

    int SetTimer(int periodMs, std::function<void()> fire) override {
        const int id = ++m_nLastId;
        m_timers[id] = {periodMs < 1 ? 1 : periodMs, m_nNow + (periodMs < 1 ? 1 : periodMs),
                        ++m_nArmed, std::move(fire)};
        return id;
    }
    void KillTimer(int id) override { m_timers.erase(id); }

    // Moves the clock by ms, firing the timers due on the way.
    void Advance(std::int64_t ms) {
        const std::int64_t end = m_nNow + ms;
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->second.due <= end &&
                    (next == m_timers.end() || it->second.due < next->second.due ||
                     (it->second.due == next->second.due &&
                      it->second.armed < next->second.armed))) {
                    next = it;
                }
            }
            if (next == m_timers.end()) {
                break;
            }
            m_nNow = next->second.due;
            next->second.due += next->second.period;
            next->second.armed = ++m_nArmed;
            auto fire = next->second.fire;  // the callback may kill or re-arm its timer
            fire();
        }
        m_nNow = end;
    }
    // Moves the clock without firing anything.
    void Skip(std::int64_t ms) { m_nNow += ms; }
    std::size_t RunningCount() const { return m_timers.size(); }

private:
    struct Timer {
        int period;
        std::int64_t due;
        long armed;
        std::function<void()> fire;
    };
    std::map<int, Timer> m_timers;
    std::int64_t m_nNow = 7'000'000;
    int m_nLastId = 0;
    long m_nArmed = 0;
};

}  // namespace zv::testing
