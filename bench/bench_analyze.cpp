// One acquisition (10 blocks of 1024 readings) through the engine, beside a peer that computes
// the same two band values with FFTW's real transform. Prints both times and their ratio.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"

namespace {

constexpr int kBlocks = 10;
constexpr int kLength = 1024;

// Seed 42 makes every call return the same readings, so the engine and the peer analyze identical
// data. Clamping to 0..4095 keeps the conversion to 16 bits from wrapping.
zv::CWordArray Readings() {
    std::mt19937 random(42);
    std::normal_distribution<double> noise(2048.0, 60.0);
    zv::CWordArray readings(kBlocks * kLength);
    for (auto& r : readings) {
        r = static_cast<std::uint16_t>(std::clamp(noise(random), 0.0, 4095.0));
    }
    return readings;
}

void EngineAnalyze(benchmark::State& state) {
    const zv::CWordArray readings = Readings();
    zv::CVerizoTest engine;
    zv::CEngineSettings{}.ApplyTo(engine);
    engine.SetShape(kBlocks, kLength);
    double out[2];
    for (auto _ : state) {
        engine.Analyze(readings, 0, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(EngineAnalyze)->Repetitions(5);

// The same band values the engine produces, computed with a planned real-input FFT.
class FftwPeer {
public:
    // m_in and m_out are declared before m_plan, so both buffers exist when the plan is made.
    // FFTW_MEASURE planning may overwrite the buffers, which is harmless here because input is
    // written only in Analyze.
    FftwPeer()
        : m_in(fftw_alloc_real(kLength)),
          m_out(fftw_alloc_complex(kLength / 2 + 1)),
          m_plan(fftw_plan_dft_r2c_1d(kLength, m_in, m_out, FFTW_MEASURE)) {}
    ~FftwPeer() {
        fftw_destroy_plan(m_plan);
        fftw_free(m_in);
        fftw_free(m_out);
    }
    // Each block's readings become values as (reading - zero) * value span / reading span +
    // offset. The block is then transformed and the energy of its two bands is summed. When the
    // real part of bin 0 exceeds the DC threshold, both band values are replaced by the DC value.
    void Analyze(const zv::CWordArray& readings, double out[2]) {
        const zv::CEngineSettings s;
        double e12[kBlocks], e25[kBlocks];
        for (int j = 0; j < kBlocks; ++j) {
            for (int i = 0; i < kLength; ++i) {
                const int d = readings[j * kLength + i] - s.m_nReadingZero;
                m_in[i] = d * s.m_dValueSpan / s.m_nReadingSpan + s.m_dValueOffset;
            }
            fftw_execute(m_plan);
            e12[j] = Band(s.m_nFirst12k, s.m_nWidth12k);
            e25[j] = Band(s.m_nFirst25k, s.m_nWidth25k);
            if (s.m_dDcThreshold < m_out[0][0]) {
                e12[j] = e25[j] = s.m_dDcValue;
            }
        }
        // Sorting lets the two middle blocks be picked out. With 10 blocks those are indices 4 and
        // 5, and their sum is twice the median.
        std::sort(e12, e12 + kBlocks);
        std::sort(e25, e25 + kBlocks);
        out[0] = e12[kBlocks / 2 - 1] + e12[kBlocks / 2];
        out[1] = e25[kBlocks / 2 - 1] + e25[kBlocks / 2];
    }

private:
    // Sums squared magnitudes of bins first through first + width - 1; the real transform gives
    // only kLength / 2 + 1 = 513 bins, so first + width must stay at or below 513.
    double Band(int first, int width) const {
        double e = 0.0;
        for (int i = first; i < first + width; ++i) {
            e += m_out[i][0] * m_out[i][0] + m_out[i][1] * m_out[i][1];
        }
        return e;
    }
    double* m_in;
    fftw_complex* m_out;
    fftw_plan m_plan;
};

void FftwPeerAnalyze(benchmark::State& state) {
    const zv::CWordArray readings = Readings();
    FftwPeer peer;
    double out[2];
    for (auto _ : state) {
        peer.Analyze(readings, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FftwPeerAnalyze)->Repetitions(5);

// Keeps each benchmark's fastest repetition (the one least disturbed by other work on the
// machine) so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips the mean, median and deviation rows that Repetitions adds, so only measured
            // repetitions compete for the minimum.
            if (run.run_type != Run::RT_Iteration) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            // These benchmarks set no time unit, so this is nanoseconds per iteration, which main
            // divides by 1000 to print microseconds.
            const double time = run.GetAdjustedCPUTime();
            const auto it = m_times.find(name);
            if (it == m_times.end() || time < it->second) {
                m_times[name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    {
        // Prints both analyzers' band values before any timing, so a disagreement between them
        // shows up next to the speed ratio.
        const zv::CWordArray readings = Readings();
        zv::CVerizoTest engine;
        zv::CEngineSettings{}.ApplyTo(engine);
        engine.SetShape(kBlocks, kLength);
        double mine[2], peer[2];
        engine.Analyze(readings, 0, mine);
        FftwPeer().Analyze(readings, peer);
        std::printf("band values: engine %.6f %.6f, FFTW peer %.6f %.6f\n", mine[0], mine[1],
                    peer[0], peer[1]);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto engine = reporter.m_times.find("EngineAnalyze");
    const auto peer = reporter.m_times.find("FftwPeerAnalyze");
    // Either entry is missing when a benchmark filter leaves that benchmark out; the ratio is
    // printed only when both ran.
    if (engine != reporter.m_times.end() && peer != reporter.m_times.end()) {
        std::printf(
            "Analyze of one acquisition (%d x %d), fastest of 5: engine %.1f us, FFTW peer %.1f us, "
            "ratio %.2f (goal: at most 2)\n",
            kBlocks, kLength, engine->second / 1000.0, peer->second / 1000.0,
            engine->second / peer->second);
    }
    benchmark::Shutdown();
    return 0;
}
