// A report of one tank from a saved job, headless, as PDF and as .xlsx, for 10,000 and 100,000
// reference and test samples each: time and peak memory of the whole process (a fresh one per
// report, so each figure is that report's own). Beside it the peer: the same process only
// loading the job, the floor under any report of it. The largest report a tank may ask for
// (100,000 of each) is meant to stay within 250 MB and 3 s.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "base/profile_reader.h"
#include "job/companion_name.h"
#include "job/error_reporter.h"
#include "job/user_file.h"
#include "report/headless_report.h"

namespace {

class AbortingReporter : public zv::CErrorReporter {
public:
    void ReportError(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::abort();
    }
};

// A job in a scratch folder whose first tank holds count reference and count test samples.
class BenchJob {
public:
    explicit BenchJob(int count) {
        char pattern[] = "/tmp/zv_report_bench_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        m_folder = pattern;
        m_userFile = m_folder + "/Bench.usr";
        zv::CJobData job;
        zv::CTankArray tanks;
        zv::CTankInfo& tank = tanks[0];
        for (int i = 0; i < count; ++i) {
            tank.m_listReference.push_back({100.0 + i % 11, 50.0 + i % 13});
        }
        for (int i = 0; i < count; ++i) {
            tank.m_listTest.push_back({100.0 + static_cast<double>(i * 7919 % 1000) / 97.0,
                                       50.0 + static_cast<double>(i * 104729 % 1000) / 101.0});
        }
        tank.m_nTestResult = 0;
        AbortingReporter reporter;
        if (!zv::SaveUserFile(m_userFile, job, tanks, reporter)) {
            std::abort();
        }
    }
    ~BenchJob() {
        for (const char* suffix : {"cf", "ul", "pr"}) {
            for (int t = 0; t < zv::kTankCount; ++t) {
                ::unlink(zv::CompanionPath(m_userFile, suffix, t).c_str());
            }
        }
        ::unlink(m_userFile.c_str());
        for (const char* output : {"/report.pdf", "/report.xlsx"}) {
            ::unlink((m_folder + output).c_str());
        }
        ::rmdir(m_folder.c_str());
    }

    std::string m_folder;
    std::string m_userFile;
};

BenchJob& Job(int count) {
    static std::map<int, BenchJob> jobs;
    return jobs.try_emplace(count, count).first->second;
}

// What one report process used: its peak resident memory and its processor time, which on a
// machine shared with other work is the steadier figure of the two times.
struct ChildUse {
    double m_dPeakMb = 0.0;
    double m_dCpuSeconds = 0.0;
};

// Runs work in a fresh process and returns what it used. Aborts when the work does not end with
// exit code 0.
template <class Work>
ChildUse InChild(Work&& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        std::abort();
    }
    if (child == 0) {
        ::_exit(work());
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child failed (status %d)\n", status);
        std::abort();
    }
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return {static_cast<double>(usage.ru_maxrss) / 1024.0,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

int Report(const std::string& job, const std::string& output) {
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    std::ostringstream out;
    std::ostringstream err;
    const int code = zv::RunHeadlessReport({job, "1", output}, zv::CDefaultProfile(), out, err);
    if (code != 0) {
        std::fprintf(stderr, "%s", err.str().c_str());
    }
    return code;
}

void RunReport(benchmark::State& state, const char* extension) {
    const int count = static_cast<int>(state.range(0));
    const BenchJob& job = Job(count);
    double peak = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        const ChildUse use =
            InChild([&] { return Report(job.m_userFile, job.m_folder + "/report" + extension); });
        peak = std::max(peak, use.m_dPeakMb);
        cpu = std::max(cpu, use.m_dCpuSeconds);
    }
    state.counters["peak_MB"] = peak;
    state.counters["cpu_s"] = cpu;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReportPdf(benchmark::State& state) {
    RunReport(state, ".pdf");
}

void BM_ReportXlsx(benchmark::State& state) {
    RunReport(state, ".xlsx");
}

// The peer: the same kind of process loading the same job and nothing else.
void BM_LoadOnly(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const BenchJob& job = Job(count);
    double peak = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        const ChildUse use = InChild([&] {
            zv::CJobData data;
            zv::CTankArray tanks;
            AbortingReporter reporter;
            return zv::LoadUserFile(job.m_userFile, data, tanks, reporter) ? 0 : 1;
        });
        peak = std::max(peak, use.m_dPeakMb);
        cpu = std::max(cpu, use.m_dCpuSeconds);
    }
    state.counters["peak_MB"] = peak;
    state.counters["cpu_s"] = cpu;
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

// Each iteration is a whole process: a few are enough for a figure.
BENCHMARK(BM_LoadOnly)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ReportPdf)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ReportXlsx)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
