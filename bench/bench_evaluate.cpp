// --make-test-set and --evaluate over a made set of 2,000 cases (1,000 tight, 1,000 leaking) of
// the default settings: each recording a whole 20-sample run in FLAC.
//  - BM_MakeTestSet: cases made and written per second, and bytes per case on disk.
//  - BM_ReadTestSet: cases whose two recordings are read per second, on one worker.
//  - BM_EvaluateTestSet: cases judged per second, each loaded from its recordings and replayed
//    as the headless replay does, on one worker and on every core.
// Goals: making at least 200 cases/s at most 100 kB a case, judging at least 1,000 cases/s on
// every core. Each also gives cases per CPU second of the whole process, which other work on a
// shared machine disturbs far less than the wall clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>

#include "acquisition/recording_file.h"
#include "analysis/engine_settings.h"
#include "base/profile_reader.h"
#include "evaluation/evaluation.h"
#include "evaluation/simulated_cases.h"

namespace {

constexpr int kPairs = 1000;

// CPU seconds of every thread of the process: on a machine shared with other work the wall clock
// counts their time too, so the rate per CPU second is the steadier figure.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const zv::CEngineSettings& Settings() {
    static const zv::CEngineSettings settings = zv::CEngineSettings::Read(zv::CDefaultProfile{});
    return settings;
}

std::string NewFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "zevodu-bench-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    return folder;
}

// The set BM_MakeTestSet made last, judged by BM_EvaluateTestSet.
std::string& SetFolder() {
    static std::string folder;
    return folder;
}

void MakeSet(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!SetFolder().empty()) {
            std::filesystem::remove_all(SetFolder());
        }
        SetFolder() = NewFolder();
        state.ResumeTiming();
        const double cpu = ProcessCpuSeconds();
        if (!zv::WriteTestSet({SetFolder(), kPairs, 1, {}, zv::ReadingsForRun(Settings())})
                 .empty()) {
            state.SkipWithError("the set could not be written");
            return;
        }
        state.counters["cases_per_cpu_s"] = 2.0 * kPairs / (ProcessCpuSeconds() - cpu);
    }
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SetFolder())) {
        bytes += entry.file_size();
    }
    state.counters["cases_per_s"] =
        benchmark::Counter(2.0 * kPairs * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["kB_per_case"] = double(bytes) / 1000.0 / (2.0 * kPairs);
}
BENCHMARK(MakeSet)->Name("BM_MakeTestSet")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The reading alone: every recording of the set loaded as the evaluation loads it, on one worker.
void BM_ReadTestSet(benchmark::State& state) {
    if (SetFolder().empty()) {
        state.SkipWithError("no set: BM_MakeTestSet makes it");
        return;
    }
    const std::vector<zv::CManifestCase> cases = zv::LoadManifest(SetFolder() + "/manifest.csv");
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        for (const zv::CManifestCase& c : cases) {
            for (const std::string& path : {c.m_strReference, c.m_strTest}) {
                benchmark::DoNotOptimize(zv::LoadRecording(path, Settings().m_nRate));
            }
        }
        state.counters["cases_per_cpu_s"] = double(cases.size()) / (ProcessCpuSeconds() - cpu);
    }
    state.counters["cases_per_s"] = benchmark::Counter(
        double(cases.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadTestSet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_EvaluateTestSet(benchmark::State& state) {
    if (SetFolder().empty()) {
        state.SkipWithError("no set: BM_MakeTestSet makes it");
        return;
    }
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const std::vector<zv::CManifestCase> cases = zv::LoadManifest(SetFolder() + "/manifest.csv");
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        benchmark::DoNotOptimize(zv::JudgeCases(Settings(), cases, threads));
        state.counters["cases_per_cpu_s"] = double(cases.size()) / (ProcessCpuSeconds() - cpu);
    }
    state.counters["cases_per_s"] = benchmark::Counter(
        double(cases.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// 0: one worker per core.
BENCHMARK(BM_EvaluateTestSet)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!SetFolder().empty()) {
        std::filesystem::remove_all(SetFolder());
    }
    return 0;
}
