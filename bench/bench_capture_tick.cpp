// One step of a capture page's 100 ms timer without the board scan: the due acquisition's
// analysis (10 blocks of 1024 readings during a run, 2 while idle), the two value texts, the
// stored sample and the remaining-time text. Its peer is the timer period the step must fit in.
// With the spectrum view shown beside the trace the step also hands its readings to the view,
// whose transform waits for its next paint; a step followed at once by that paint is the most
// a step can cost the window's thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <random>
#include <string>

#include "analysis/capture_run.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/tick_clock.h"
#include "qt_bench_main.h"
#include "wizard/band_scope.h"

namespace {

zv::CWordArray Readings(int blocks) {
    std::mt19937 random(42);
    std::normal_distribution<double> noise(2048.0, 60.0);
    zv::CWordArray readings(static_cast<std::size_t>(blocks) * 1024);
    for (auto& r : readings) {
        r = static_cast<std::uint16_t>(std::clamp(noise(random), 0.0, 4095.0));
    }
    return readings;
}

class StepClock : public zv::CTickClock {
public:
    std::int64_t NowMs() const override { return m_nNow; }
    std::int64_t m_nNow = 0;
};

// The page's part of a step, with the scan replaced by readings already in memory.
class PageSteps : public zv::CCaptureSteps {
public:
    PageSteps(zv::CVerizoTest& engine, const zv::CWordArray& readings, zv::CSpectrumView* view)
        : m_engine(engine), m_readings(readings), m_pView(view) {}
    void TakeSample(int sample, double values[2]) override {
        m_engine.Analyze(m_readings, sample, values);
        if (m_pView != nullptr) {
            m_pView->SetReadings(m_readings, m_engine.GetLength());
        }
    }
    void ShowValues(const double values[2]) override {
        m_shown[0] = zv::FormatC("%.4lf", values[0]);
        m_shown[1] = zv::FormatC("%.4lf", values[1]);
    }
    void StoreSample(int, const double values[2]) override {
        m_series.push_back({values[0], values[1]});
        if (m_series.size() > 20) {
            m_series.pop_front();
        }
    }
    void CompleteRun() override {}
    void ShowRemaining(const std::string& text, int) override { m_progress = text; }

private:
    zv::CVerizoTest& m_engine;
    const zv::CWordArray& m_readings;
    zv::CSpectrumView* m_pView;
    std::string m_shown[2];
    std::string m_progress;
    zv::CSampleList m_series;
};

enum class Spectrum { none, shown, painted };

void Tick(benchmark::State& state, int blocks, bool running, Spectrum spectrum = Spectrum::none) {
    const zv::CWordArray readings = Readings(blocks);
    zv::CVerizoTest engine;
    zv::CEngineSettings{}.ApplyTo(engine);
    engine.SetShape(blocks, 1024);
    // About the size the view has beside the trace in a 1280 x 800 window.
    zv::CSpectrumView view;
    view.resize(320, 520);
    view.SetSettings(zv::CEngineSettings{});
    if (spectrum != Spectrum::none) {
        view.show();
        QApplication::processEvents();
    }
    PageSteps steps(engine, readings, spectrum != Spectrum::none ? &view : nullptr);
    StepClock clock;
    zv::CCaptureRun run(steps, clock);
    // A run that never completes, so every measured step takes a sample.
    run.SetLength(1 << 30, 6000);
    if (running) {
        run.Begin();
    }
    for (auto _ : state) {
        clock.m_nNow = run.GetNextDue();
        run.Tick();
        if (spectrum == Spectrum::painted) {
            view.repaint();
        }
    }
    // Seconds per step as a percentage of the 0.1 s period: elapsed / (iterations / 1000).
    state.counters["pct_of_100ms_timer"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunningTick(benchmark::State& state) {
    Tick(state, 10, true);
}
void IdleTick(benchmark::State& state) {
    Tick(state, 2, false);
}
void RunningTickWithSpectrum(benchmark::State& state) {
    Tick(state, 10, true, Spectrum::shown);
}
void IdleTickWithSpectrum(benchmark::State& state) {
    Tick(state, 2, false, Spectrum::shown);
}
void RunningTickWithSpectrumPainted(benchmark::State& state) {
    Tick(state, 10, true, Spectrum::painted);
}
BENCHMARK(RunningTick)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(RunningTickWithSpectrum)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(IdleTickWithSpectrum)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(RunningTickWithSpectrumPainted)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    return zv::bench::RunWidgetBenchmarks(argc, argv);
}
