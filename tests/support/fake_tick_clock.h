// A clock that moves only when the test moves it.
#pragma once

#include <cstdint>

#include "base/tick_clock.h"

namespace zv::testing {

class FakeTickClock : public CTickClock {
public:
    std::int64_t NowMs() const override { return m_nNow; }
    void Advance(std::int64_t ms) { m_nNow += ms; }
    void Set(std::int64_t ms) { m_nNow = ms; }

private:
    // Not zero, so nothing may rely on a clock that starts at zero.
    std::int64_t m_nNow = 5'000'000;
};

}  // namespace zv::testing
