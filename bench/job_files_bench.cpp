// Loading and saving a job whose four "ul" files hold 100,000 samples each, beside a bare
// strtod loop over the same sample lines (the floor for any reader of that text).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "job/companion_name.h"
#include "job/error_reporter.h"
#include "job/text_lines.h"
#include "job/user_file.h"

namespace {

// Half of each tank's samples go to the reference list and half to the test list.
constexpr int kSamplesPerTank = 100000;
// The count is widened to 64 bits before the multiply, so the per-job total and the items figures
// built from it cannot overflow an int.
constexpr std::int64_t kSamplesPerJob = std::int64_t{kSamplesPerTank} * zv::kTankCount;

// Prints any reported error and aborts, so a failed load or save stops the run instead of being
// timed as a result.
class AbortingReporter : public zv::CErrorReporter {
public:
    void ReportError(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::abort();
    }
};

// A saved job in a scratch folder, made once for all benchmarks.
class BenchJob {
public:
    BenchJob() {
        // mkdtemp writes the unique folder name into the pattern in place, so the array must stay
        // writable.
        char pattern[] = "/tmp/zv_bench_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        m_folder = pattern;
        m_userFile = m_folder + "/Bench.usr";
        for (int t = 0; t < zv::kTankCount; ++t) {
            zv::CTankInfo& tank = m_tanks[static_cast<std::size_t>(t)];
            for (std::int64_t i = 0; i < kSamplesPerTank; ++i) {
                // i is 64-bit, so i * 104729 cannot overflow. For example, i = 1 gives 100 +
                // 7919/997 ≈ 107.94 and 50 + 4729/1009 ≈ 54.69, so the first value stays within
                // about 100–200 and the second within about 50–149.
                const zv::CSample sample{100.0 + static_cast<double>(i * 7919 % 100000) / 997.0,
                                         50.0 + static_cast<double>(i * 104729 % 100000) / 1009.0};
                (i < kSamplesPerTank / 2 ? tank.m_listReference : tank.m_listTest)
                    .push_back(sample);
            }
        }
        AbortingReporter reporter;
        if (!zv::SaveUserFile(m_userFile, m_job, m_tanks, reporter)) {
            std::abort();
        }
    }
    // Deletes every tank's companion files and the user file before rmdir, which fails if anything
    // else is left in the folder.
    ~BenchJob() {
        for (const char* suffix : {"cf", "ul", "pr"}) {
            for (int t = 0; t < zv::kTankCount; ++t) {
                ::unlink(zv::CompanionPath(m_userFile, suffix, t).c_str());
            }
        }
        ::unlink(m_userFile.c_str());
        ::rmdir(m_folder.c_str());
    }

    std::string m_folder;
    std::string m_userFile;
    zv::CJobData m_job;
    zv::CTankArray m_tanks;
};

// The job is built on first use, inside whichever benchmark runs first, and is then shared by all
// of them.
BenchJob& Job() {
    static BenchJob job;
    return job;
}

void BM_LoadJob(benchmark::State& state) {
    AbortingReporter reporter;
    for (auto _ : state) {
        zv::CJobData job;
        zv::CTankArray tanks;
        if (!zv::LoadUserFile(Job().m_userFile, job, tanks, reporter)) {
            std::abort();
        }
        // Needs at least four tanks with a non-empty test list, which the generated job provides.
        benchmark::DoNotOptimize(tanks[3].m_listTest.back());
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerJob);
}

void BM_SaveJob(benchmark::State& state) {
    AbortingReporter reporter;
    for (auto _ : state) {
        // Overwrites the same file the load benchmark reads.
        if (!zv::SaveUserFile(Job().m_userFile, Job().m_job, Job().m_tanks, reporter)) {
            std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerJob);
}

// Only the two conversions per sample line, over lines already split and in memory.
void BM_BareStrtod(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int t = 0; t < zv::kTankCount; ++t) {
        std::FILE* file = std::fopen(zv::CompanionPath(Job().m_userFile, "ul", t).c_str(), "rb");
        std::string text;
        char chunk[65536];
        std::size_t got = 0;
        // Reads the whole file in 64 KiB chunks. If a file fails to open, that tank adds no lines.
        while (file != nullptr && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            text.append(chunk, got);
        }
        if (file != nullptr) {
            std::fclose(file);
        }
        for (std::string& line : zv::SplitTextLines(text)) {
            // Keeps only lines that begin with a number. All other lines are dropped.
            if (!line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9'))) {
                lines.push_back(std::move(line));
            }
        }
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (const std::string& line : lines) {
            char* end = nullptr;
            sum += std::strtod(line.c_str(), &end);
            // end points just past the first number, so the second conversion parses the rest of
            // the line.
            sum += std::strtod(end, nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts lines, not samples, so the figure compares with the load benchmark per sample line.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

}  // namespace

// A few iterations are enough for a figure and keep the run short.
BENCHMARK(BM_BareStrtod)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadJob)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveJob)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
