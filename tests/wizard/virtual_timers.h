// Window timers and a clock on virtual time: Advance fires every timer that falls due, in order
// of due time (then of arming), moving the clock to each moment first. A two-minute capture run
// takes milliseconds. Acquisitions run at once, unless the test holds them to finish them
// itself, as a device that is slow or stalls would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>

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
    void Acquire(std::function<void()> work, std::function<void()> done) override {
        if (!m_bHoldAcquisitions) {
            CTimerSource::Acquire(std::move(work), std::move(done));
            return;
        }
        m_held.emplace_back(std::move(work), std::move(done));
    }

    // Held, an acquisition waits until FinishAcquisition, as on a device that has not answered.
    void HoldAcquisitions(bool hold) { m_bHoldAcquisitions = hold; }
    std::size_t HeldAcquisitions() const { return m_held.size(); }
    // Runs the oldest held acquisition and hands its result back; false when none is held.
    bool FinishAcquisition() {
        if (m_held.empty()) {
            return false;
        }
        auto [work, done] = std::move(m_held.front());
        m_held.pop_front();
        work();
        done();
        return true;
    }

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
    bool m_bHoldAcquisitions = false;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> m_held;
    std::int64_t m_nNow = 7'000'000;
    int m_nLastId = 0;
    long m_nArmed = 0;
};

}  // namespace zv::testing
