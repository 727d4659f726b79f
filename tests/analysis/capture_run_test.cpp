/*
 * Drives a CCaptureRun with a fake tick clock and a recording set of capture steps, checking when
 * samples are taken, stored and counted down. RecordingSteps logs each call with the clock's time
 * and can throw from TakeSample to act out a failing acquisition. Its CompleteRun calls End on the
 * run, so the steps' run pointer must be set before the run can finish. The fixture sets a
 * 20-point run with 6000 ms between points. It then ticks the run every 200 ms and drops each
 * CException, so a failed Tick never stops the ticking.
 */
#include "analysis/capture_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/framework_exceptions.h"
#include "support/fake_tick_clock.h"

namespace zv {
namespace {

using testing::FakeTickClock;

// Records what the run asks of its page; acquisitions fail while failing() says so.
class RecordingSteps : public CCaptureSteps {
public:
    // It throws before recording anything, so a failed acquisition adds nothing to taken; the
    // values carry the sample index (sample + 0.5, sample + 0.25), which lets StoreSample check it
    // was handed that same sample's values.
    void TakeSample(int sample, double values[2]) override {
        if (failing && failing()) {
            throw CInvalidArgException();
        }
        taken.push_back({clock->NowMs(), sample});
        values[0] = sample + 0.5;
        values[1] = sample + 0.25;
    }
    void ShowValues(const double values[2]) override { shown.push_back(values[0]); }
    void StoreSample(int sample, const double values[2]) override {
        stored.push_back({clock->NowMs(), sample});
        EXPECT_EQ(values[0], sample + 0.5);
    }
    // Ending the run here is what makes IsRunning false once the last sample is done.
    void CompleteRun() override {
        completedAt.push_back(clock->NowMs());
        run->End();
    }
    void ShowRemaining(const std::string& text, int position) override {
        texts.push_back(text);
        positions.push_back(position);
    }

    struct Event {
        std::int64_t at;
        int sample;
    };
    // Set after construction by whoever owns the steps; both must point at live objects before the
    // run is ticked.
    const FakeTickClock* clock = nullptr;
    CCaptureRun* run = nullptr;
    std::function<bool()> failing;
    std::vector<Event> taken, stored;
    std::vector<double> shown;
    std::vector<std::int64_t> completedAt;
    std::vector<std::string> texts;
    std::vector<int> positions;
};

class CaptureRunTest : public ::testing::Test {
protected:
    // m_start is the clock reading that Since measures every recorded time from.
    CaptureRunTest() {
        m_steps.clock = &m_clock;
        m_steps.run = &m_run;
        m_run.SetLength(20, 6000);
        m_start = m_clock.NowMs();
    }
    // The page's timer step as the turn allows it: every 200 ms, dropping failures.
    void TickFor(std::int64_t ms) {
        // Advances in 200 ms steps until at least ms has passed; if ms is not a multiple of 200,
        // the last step goes past the end.
        for (std::int64_t end = m_clock.NowMs() + ms; m_clock.NowMs() < end;) {
            m_clock.Advance(200);
            TickOnce();
        }
    }
    // A throwing TakeSample surfaces here as a CException from Tick and is dropped, so the next
    // tick runs as usual.
    void TickOnce() {
        try {
            m_run.Tick();
        } catch (const CException&) {
        }
    }
    std::int64_t Since(std::int64_t at) const { return at - m_start; }

    FakeTickClock m_clock;
    RecordingSteps m_steps;
    // Declared after m_steps and m_clock, so both already exist when the run is built from
    // references to them.
    CCaptureRun m_run{m_steps, m_clock};
    std::int64_t m_start = 0;
};

// The Tick right after Begin takes sample 0 at time 0. Later samples land at 6000, 12000, ...
// 114000 ms, and the 21st acquisition, at 120000 ms, completes the run.
TEST_F(CaptureRunTest, DefaultRunStoresTwentySamplesSixSecondsApartAndEndsAtTwoMinutes) {
    m_run.Begin();
    EXPECT_EQ(m_run.GetProgressText(), "Time Remaining: 2:00");
    EXPECT_EQ(m_run.GetProgressUpper(), 120);
    m_run.Tick();
    TickFor(130'000);

    ASSERT_EQ(m_steps.stored.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m_steps.stored[i].sample, i);
        EXPECT_EQ(Since(m_steps.stored[i].at), i * 6000);
    }
    ASSERT_EQ(m_steps.completedAt.size(), 1u);
    EXPECT_EQ(Since(m_steps.completedAt[0]), 120'000);
    // The 21st acquisition ends the run: shown, not stored.
    EXPECT_EQ(m_steps.taken[20].sample, 20);
    EXPECT_EQ(Since(m_steps.taken[20].at), 120'000);
    EXPECT_EQ(m_steps.shown[20], 20.5);
    EXPECT_FALSE(m_run.IsRunning());

    // The countdown shows every second from 1:59 down to 0:00, once each.
    ASSERT_EQ(m_steps.texts.size(), 120u);
    EXPECT_EQ(m_steps.texts.front(), "Time Remaining: 1:59");
    EXPECT_EQ(m_steps.texts[59], "Time Remaining: 1:00");
    EXPECT_EQ(m_steps.texts.back(), "Time Remaining: 0:00");
    EXPECT_EQ(m_steps.positions.front(), 1);
    EXPECT_EQ(m_steps.positions.back(), 120);

    // Idle again: one acquisition a second, nothing stored.
    const std::size_t taken = m_steps.taken.size();
    // 10 s of 200 ms ticks yield exactly ten more acquisitions, so an idle page acquires once per
    // 1000 ms.
    TickFor(10'000);
    EXPECT_EQ(m_steps.taken.size(), taken + 10);
    EXPECT_EQ(m_steps.stored.size(), 20u);
}

// With zero points, the first Tick still acquires once, then completes at once: no store and no
// countdown text.
TEST_F(CaptureRunTest, NoPointsEndsAtOnceWithNothingStored) {
    m_run.SetLength(0, 6000);
    m_run.Begin();
    m_run.Tick();
    EXPECT_FALSE(m_run.IsRunning());
    EXPECT_EQ(m_steps.taken.size(), 1u);
    EXPECT_TRUE(m_steps.stored.empty());
    EXPECT_EQ(m_steps.completedAt.size(), 1u);
    EXPECT_TRUE(m_steps.texts.empty());
}

TEST_F(CaptureRunTest, FailingAcquisitionsFreezeTheRunAndItsCountdown) {
    struct Case {
        const char* name;
        std::int64_t failFrom, failTo;  // since the start
        int storedWhileFailing;
        const char* frozenText;
    };
    // In each case the text count is taken 5 s into the failure and must not grow until just
    // before the failure ends; the run must still be running and must not have stored past
    // storedWhileFailing samples.
    const Case cases[] = {
        {"mid-run", 31'000, 61'000, 6, "Time Remaining: 1:24"},
        // The acquisition that would end the run keeps failing: it stays at zero, no wrap.
        {"at the end", 119'000, 400'000, 20, "Time Remaining: 0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTickClock clock;
        RecordingSteps steps;
        CCaptureRun run(steps, clock);
        steps.clock = &clock;
        steps.run = &run;
        const std::int64_t start = clock.NowMs();
        // The predicate reads the elapsed time on each call, so the same steps start and stop
        // failing purely as the clock advances.
        steps.failing = [&] {
            const std::int64_t t = clock.NowMs() - start;
            return t >= c.failFrom && t < c.failTo;
        };
        run.SetLength(20, 6000);
        run.Begin();
        run.Tick();
        const auto tickUntil = [&](std::int64_t since) {
            while (clock.NowMs() - start < since) {
                clock.Advance(200);
                try {
                    run.Tick();
                } catch (const CException&) {
                }
            }
        };
        tickUntil(c.failFrom + 5'000);
        const std::size_t texts = steps.texts.size();
        tickUntil(c.failTo - 200);
        EXPECT_EQ(steps.stored.size(), static_cast<std::size_t>(c.storedWhileFailing));
        EXPECT_EQ(steps.texts.size(), texts) << steps.texts.back();
        EXPECT_EQ(run.GetProgressText(), c.frozenText);
        EXPECT_TRUE(run.IsRunning());

        // Recovery continues the run where it stood.
        tickUntil(c.failTo + 130'000);
        EXPECT_EQ(steps.stored.size(), 20u);
        ASSERT_EQ(steps.completedAt.size(), 1u);
        for (std::size_t i = 1; i < steps.texts.size(); ++i) {
            EXPECT_NE(steps.texts[i], steps.texts[i - 1]);
            EXPECT_LE(steps.positions[i - 1], steps.positions[i]);
        }
    }
}

// The Reference page keeps the last "Test-Ref" "Points" samples of a run, the Test page all.
TEST_F(CaptureRunTest, KeepsTheLastSamplesOfARun) {
    // The kept samples are the last keep of 20, so firstKept is 20 - keep, floored at 0: keep 11
    // keeps 9 to 19, and keep 25 keeps all.
    struct Case {
        int keep;
        int firstKept;
    } const cases[] = {{11, 9}, {20, 0}, {1, 19}, {25, 0}};
    for (const Case& c : cases) {
        for (int sample = 0; sample < 20; ++sample) {
            EXPECT_EQ(m_run.IsKept(sample, c.keep), sample >= c.firstKept)
                << "keep " << c.keep << ", sample " << sample;
        }
    }
}

// 200 points of 6000 ms last 1200 s, so the countdown starts at 20:00, with both minute digits,
// and the progress bar's upper bound is 1200.
TEST_F(CaptureRunTest, LongRunsShowEveryDigitOfTheMinutes) {
    m_run.SetLength(200, 6000);
    m_run.Begin();
    m_run.Tick();
    TickFor(1'000);
    ASSERT_FALSE(m_steps.texts.empty());
    EXPECT_EQ(m_steps.texts.front(), "Time Remaining: 20:00");
    EXPECT_EQ(m_steps.texts.back(), "Time Remaining: 19:59");
    EXPECT_EQ(m_run.GetProgressUpper(), 1200);
}

// Milliseconds are cut to whole seconds (59999 gives 0:59), and a negative time shows as 0:00.
TEST(FormatRemainingTest, MinutesAndSeconds) {
    EXPECT_EQ(FormatRemaining(0), "Time Remaining: 0:00");
    EXPECT_EQ(FormatRemaining(59'999), "Time Remaining: 0:59");
    EXPECT_EQ(FormatRemaining(61'000), "Time Remaining: 1:01");
    EXPECT_EQ(FormatRemaining(-5), "Time Remaining: 0:00");
}

}  // namespace
}  // namespace zv
