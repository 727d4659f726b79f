// The millisecond clock that paces capture runs and the trace's refresh rate. It is monotonic
// and 64 bits wide, so it never wraps and never steps back with the wall clock; tests replace it
// with a clock they advance themselves.
#pragma once

#include <chrono>
#include <cstdint>

namespace zv {

class CTickClock {
public:
    virtual ~CTickClock() = default;
    // Milliseconds since an arbitrary fixed moment.
    virtual std::int64_t NowMs() const = 0;
};

class CSteadyTickClock : public CTickClock {
public:
    std::int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// The program's clock.
inline const CTickClock& SteadyTickClock() {
    static const CSteadyTickClock clock;
    return clock;
}

}  // namespace zv
