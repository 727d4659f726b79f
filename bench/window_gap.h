// The longest the window's thread went without serving its event loop: a 10 ms timer on that
// thread notes the time of each tick, and the longest gap between two ticks is what a user
// would have felt as a window that stopped answering.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace zv::bench {

class CWindowGaps {
public:
    explicit CWindowGaps(std::chrono::milliseconds period = std::chrono::milliseconds(10)) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(period);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }

    // Starts the ticks; what the window does from now on is measured.
    void Start() {
        m_last.reset();
        m_longest = {};
        m_timer.start();
        Tick();
    }
    // Serves the event loop until done() holds or timeout has passed; whether done() held.
    bool Serve(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        QEventLoop loop;
        // Waits for events between looks rather than spinning: the cores are the run's too.
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (done() || Clock::now() >= end) {
                loop.quit();
            }
        });
        look.start(5);
        if (!done()) {
            loop.exec();
        }
        return done();
    }
    // Serves the event loop for a while.
    void Serve(std::chrono::milliseconds duration) {
        Serve([] { return false; }, duration);
    }
    // Stops the ticks; the longest gap, in milliseconds, up to now.
    double Stop() {
        Tick();
        m_timer.stop();
        return LongestMs();
    }
    double LongestMs() const {
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Tick() {
        const Clock::time_point now = Clock::now();
        if (m_last) {
            m_longest = std::max(m_longest, now - *m_last);
        }
        m_last = now;
    }

    QTimer m_timer;
    std::optional<Clock::time_point> m_last;
    Clock::duration m_longest{};
};

}  // namespace zv::bench
