// Cases judged per second by --evaluate: 1,000 cases of 20-sample test runs (11-sample
// references), each loaded from its text recordings and replayed as the headless replay does,
// on one worker and on every core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "analysis/engine_settings.h"
#include "base/profile_reader.h"
#include "evaluation/evaluation.h"
#include "evaluation/simulated_cases.h"

namespace {

constexpr int kCases = 1000;

// Ten simulated pairs, listed over and over to make 1,000 cases.
const std::vector<zv::CManifestCase>& Cases() {
    static const std::vector<zv::CManifestCase> cases = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "zevodu-bench-XXXXXX");
        if (mkdtemp(folder.data()) == nullptr || !zv::WriteTestSet(folder, 10, 1).empty()) {
            std::abort();
        }
        const std::vector<zv::CManifestCase> set = zv::LoadManifest(folder + "/manifest.csv");
        std::vector<zv::CManifestCase> all;
        for (int i = 0; i < kCases; ++i) {
            all.push_back(set[static_cast<std::size_t>(i) % set.size()]);
        }
        return all;
    }();
    return cases;
}

void BM_EvaluateThousandCases(benchmark::State& state) {
    const zv::CEngineSettings settings = zv::CEngineSettings::Read(zv::CDefaultProfile{});
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const auto& cases = Cases();
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::JudgeCases(settings, cases, threads));
    }
    state.counters["cases_per_s"] = benchmark::Counter(double(kCases) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
// 0: one worker per core.
BENCHMARK(BM_EvaluateThousandCases)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
