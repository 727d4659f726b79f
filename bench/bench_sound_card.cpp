// One acquisition (10 blocks of 1024 readings at 62500 a second) through the sound-card path:
// alsa-lib's file plugin stands in for a 96 kHz card, and the audio is resampled to the
// configured rate. Beside it the same scan of a simulated board. The CPU time of each is shown
// as a share of the 6 s sample period and of the 100 ms timer tick the scan runs in.
#include <benchmark/benchmark.h>
#include <time.h>

#include <random>
#include <string>
#include <vector>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "support/file_pcm.h"
#include "support/test_files.h"

namespace {

constexpr long kCount = 10 * 1024;
constexpr long kRate = 62500;

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time of one acquisition as a percentage of the sample period and of the timer tick.
void Shares(benchmark::State& state, double cpuSeconds) {
    const double perAcquisition = cpuSeconds / static_cast<double>(state.iterations());
    state.counters["pct_of_6s_period"] = perAcquisition / 6.0 * 100.0;
    state.counters["pct_of_100ms_tick"] = perAcquisition / 0.1 * 100.0;
}

void Acquire(benchmark::State& state) {
    std::vector<std::uint16_t> readings(kCount);
    const double started = CpuSeconds();
    for (auto _ : state) {
        long rate = kRate;
        if (zv::cbAInScan(0, 0, 0, kCount, &rate, 3, readings.data(), 8) != zv::kNoErrors) {
            state.SkipWithError("the scan failed");
            break;
        }
        benchmark::DoNotOptimize(readings.data());
    }
    Shares(state, CpuSeconds() - started);
}

void SoundCardAcquisition(benchmark::State& state) {
    zv::testing::CTestDir dir;
    zv::testing::CFilePcms pcms(dir.Path());
    // Ten seconds of noise around a 12.5 kHz tone; past its end the card hears silence, which
    // costs the converter the same.
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 0.02);
    auto samples = zv::testing::ToneSamples(12500.0, 96000.0, 0.05, 960000);
    for (auto& s : samples) {
        s = static_cast<std::int16_t>(s + static_cast<int>(noise(random) * 32767.0));
    }
    pcms.Add("card", samples);
    zv::testing::WriteFile(dir / "boards.ini",
                           "[Board0]\nKind = soundcard\nDevice = card\nRate = 96000\n");
    zv::SimLoadBoards((dir / "boards.ini").string());
    Acquire(state);
    // The device goes before its scratch folder.
    zv::SimUseBoards(zv::CSimLibraryConfig::BuiltIn());
}
BENCHMARK(SoundCardAcquisition)->Unit(benchmark::kMicrosecond)->Repetitions(3);

void SimulatedAcquisition(benchmark::State& state) {
    zv::testing::CTestDir dir;
    zv::testing::WriteFile(dir / "boards.ini", "[Board0]\nPacing = off\nSignal = quiet\n");
    zv::SimLoadBoards((dir / "boards.ini").string());
    Acquire(state);
}
BENCHMARK(SimulatedAcquisition)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
