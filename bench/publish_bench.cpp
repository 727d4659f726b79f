// The office's website at scale: an archive of 10,000 tanks with 10 runs each (five visits of a
// reference and a test) published into a new folder, then again with no change, then after one
// new test. Beside them the peer: reading those runs from the archive alone, the floor under
// any publish. Then a record printed by the report (each test's PDF), and the index opened in
// headless Chromium, timing its filters over the 10,000 tanks. The goals: at most 60 s the
// first time and 5 s again, no page over 200 kB, a filter in under 100 ms.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <time.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "archive/archive.h"
#include "base/profile_reader.h"
#include "job/run_identity.h"
#include "publish/chromium_page.h"
#include "publish/due_list.h"
#include "publish/publish_commands.h"
#include "publish/publish_site.h"
#include "publish/record_printer.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTanks = 10000;
constexpr int kVisits = 5;

zv::CSampleList Series(std::size_t count, double band12, double band25, int seed) {
    zv::CSampleList samples;
    for (std::size_t i = 0; i < count; ++i) {
        samples.push_back({band12 + 0.1 * static_cast<double>((i + seed) % 3),
                           band25 + 0.05 * static_cast<double>((i + seed) % 2)});
    }
    return samples;
}

// The runs of one tank of one job at a site: a visit a year, each a reference and a test.
std::vector<zv::CArchiveRecord> TankRuns(int tank) {
    std::vector<zv::CArchiveRecord> runs;
    const int site = tank / 4;
    for (int visit = 0; visit < kVisits; ++visit) {
        zv::CArchiveRecord reference;
        reference.m_job.m_strUserFile = "/jobs/site" + std::to_string(site) + "-" +
                                        std::to_string(2021 + visit) + ".usr";
        reference.m_job.m_strCustName = "Customer " + std::to_string(site % 700);
        reference.m_job.m_strSiteAddress = std::to_string(site) + " Harbour Road";
        reference.m_job.m_strSiteCity = "Springfield";
        reference.m_nTank = tank % 4 + 1;
        reference.m_strDescription = "Diesel 10000 l, south island";
        reference.m_kind = zv::ERunKind::Reference;
        reference.m_strStarted =
            std::to_string(2021 + visit) + "-0" + std::to_string(1 + (tank % 9)) + "-1" +
            std::to_string(tank % 10) + "T10:00:00";
        reference.m_samples = Series(11, 100.0, 50.0, tank);
        reference.m_strStatus = "OK";
        zv::CArchiveRecord test = reference;
        test.m_kind = zv::ERunKind::Test;
        test.m_strStarted.replace(11, 2, "11");
        test.m_reference = reference.m_samples;
        const bool leaking = (tank + visit) % 23 == 0;
        test.m_samples = Series(20, leaking ? 300.0 : 110.0, 52.0, visit);
        test.m_strStatus = leaking ? "FAIL" : "GOOD";
        test.m_dMeanRatio12k = leaking ? 3.0 : 1.1;
        test.m_dMeanRatio25k = 1.04;
        reference.m_strRunId = zv::NewRunId();
        test.m_strRunId = zv::NewRunId();
        runs.push_back(std::move(reference));
        runs.push_back(std::move(test));
    }
    return runs;
}

struct CBenchArchive {
    CBenchArchive() {
        m_strFile = (m_dir / "archive.sqlite").string();
        std::unique_ptr<zv::CArchive> archive = zv::OpenSqliteArchive(m_strFile);
        std::vector<zv::CArchiveRecord> batch;
        for (int tank = 0; tank < kTanks; ++tank) {
            for (zv::CArchiveRecord& run : TankRuns(tank)) {
                batch.push_back(std::move(run));
            }
            if (batch.size() >= 10000) {
                archive->Save(batch);
                batch.clear();
            }
        }
        archive->Save(batch);
    }
    zv::testing::CTestDir m_dir;
    std::string m_strFile;
};

CBenchArchive& Archive() {
    static CBenchArchive archive;
    return archive;
}

fs::path SiteFolder() {
    return Archive().m_dir / "site";
}

// The processor time of the whole process so far (every thread), in seconds: on a machine shared
// with other work the steadier figure.
double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double g_lastCpuSeconds = 0.0;

// Publishes the archive into the bench's site without records; the seconds it took.
double Publish() {
    const double cpuStart = ProcessCpuSeconds();
    zv::CDefaultProfile profile;
    zv::CPublishSetting setting;
    setting.m_profile = &profile;
    setting.m_nToday = zv::DayNumber("2026-06-15").value();
    setting.m_strVersion = "bench";
    zv::CPublishCommand command;
    command.m_strFolder = SiteFolder().string();
    command.m_bRecords = false;
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    const int code = zv::RunPublishCommand(
        command, [] { return zv::OpenSqliteArchive(Archive().m_strFile); }, setting, out, err);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_lastCpuSeconds = ProcessCpuSeconds() - cpuStart;
    if (code != 0) {
        std::fprintf(stderr, "%s", err.str().c_str());
        std::abort();
    }
    std::fprintf(stderr, "%s", out.str().c_str());
    return seconds;
}

// The largest page, script, style or data file of the site, in kB (due.csv, a table to
// download rather than a page, apart).
double LargestPageKb() {
    std::uintmax_t largest = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SiteFolder())) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() &&
            (extension == ".html" || extension == ".js" || extension == ".css")) {
            largest = std::max(largest, entry.file_size());
        }
    }
    return static_cast<double>(largest) / 1000.0;
}

void BM_ReadArchive(benchmark::State& state) {
    Archive();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        const std::size_t runs = zv::OpenSqliteArchive(Archive().m_strFile)->Search({}).size();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["cpu_s"] = ProcessCpuSeconds() - cpuStart;
        state.counters["runs"] = static_cast<double>(runs);
    }
}
BENCHMARK(BM_ReadArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PublishFirst(benchmark::State& state) {
    Archive();
    for (auto _ : state) {
        fs::remove_all(SiteFolder());
        const double seconds = Publish();
        state.SetIterationTime(seconds);
        state.counters["cpu_s"] = g_lastCpuSeconds;
        state.counters["goal_s"] = 60;
        state.counters["largest_page_kB"] = LargestPageKb();
        state.counters["due_csv_kB"] =
            static_cast<double>(fs::file_size(SiteFolder() / "due.csv")) / 1000.0;
        state.counters["within_goals"] = seconds <= 60 && LargestPageKb() <= 200;
    }
}
BENCHMARK(BM_PublishFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PublishAgain(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = Publish();
        state.SetIterationTime(seconds);
        state.counters["cpu_s"] = g_lastCpuSeconds;
        state.counters["goal_s"] = 5;
        state.counters["within_goal"] = seconds <= 5;
    }
}
BENCHMARK(BM_PublishAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PublishOneNewTest(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<zv::CArchiveRecord> runs = TankRuns(77);
        runs.back().m_strStarted = "2026-06-01T09:" + std::to_string(10 + state.iterations()) + ":00";
        runs.back().m_strRunId = zv::NewRunId();
        zv::OpenSqliteArchive(Archive().m_strFile)->Save({runs.back()});
        state.ResumeTiming();
        state.SetIterationTime(Publish());
    }
}
BENCHMARK(BM_PublishOneNewTest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The records are drawn without a window.
void NeedGuiApplication() {
    static int argc = 1;
    static char name[] = "publish_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
}

// One test's record printed by the report, as a publish prints each new test's.
void BM_PrintRecord(benchmark::State& state) {
    NeedGuiApplication();
    zv::CReportRecordPrinter printer(zv::CEngineSettings{}, "bench");
    const zv::CArchiveRecord test = TankRuns(5)[1];
    static const zv::testing::CTestDir folder;
    const std::string path = (folder / "record.pdf").string();
    for (auto _ : state) {
        printer.PrintRecord(test, "2025-03-04 10:00, GOOD", path);
    }
}
BENCHMARK(BM_PrintRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

// The records of 100 tanks' tests (500) printed by a publish on every core, as a first publish
// prints all of them: the time per record, and what the 50,000 tests of the bench's archive
// take at that pace.
void BM_PublishRecords(benchmark::State& state) {
    NeedGuiApplication();
    std::vector<zv::CArchiveRecord> records;
    for (int tank = 0; tank < 100; ++tank) {
        for (zv::CArchiveRecord& run : TankRuns(tank)) {
            records.push_back(std::move(run));
        }
    }
    zv::CReportRecordPrinter printer(zv::CEngineSettings{}, "bench");
    for (auto _ : state) {
        const zv::testing::CTestDir folder;
        zv::CPublishOptions options;
        options.m_strFolder = (folder / "site").string();
        options.m_nIntervalDays = 365;
        options.m_nToday = zv::DayNumber("2026-06-15").value();
        options.m_strVersion = "bench";
        options.m_printer = &printer;
        options.m_nPrintThreads = std::max(1u, std::thread::hardware_concurrency());
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const zv::CPublishResult result = zv::PublishSite(records, options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        const double printed = static_cast<double>(result.m_nRecords);
        state.counters["records"] = printed;
        state.counters["threads"] = static_cast<double>(options.m_nPrintThreads);
        state.counters["ms_per_record"] = 1000.0 * seconds / printed;
        state.counters["cpu_ms_per_record"] = 1000.0 * cpu / printed;
        state.counters["s_for_50000"] = 50000.0 * seconds / printed;
    }
}
BENCHMARK(BM_PublishRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The index of 10,000 tanks in headless Chromium: each filter typed or chosen, and the list
// laid out again, timed in the page.
void BM_IndexFilter(benchmark::State& state) {
    if (!fs::exists(SiteFolder() / "index.html")) {
        Publish();
    }
    zv::testing::CChromiumPage page;
    if (!page.Problem().empty() || !page.Resize(1280, 800) ||
        !page.Open("file://" + (SiteFolder() / "index.html").string())) {
        state.SkipWithError(page.Problem().empty() ? "the index did not open" : page.Problem().c_str());
        return;
    }
    const char* timing = R"((() => {
      const times = [];
      const set = (id, value) => {
        const f = document.getElementById(id);
        const start = performance.now();
        f.value = value;
        f.dispatchEvent(new Event(f.tagName === 'SELECT' ? 'change' : 'input'));
        void document.body.offsetHeight;
        times.push(performance.now() - start);
      };
      for (const text of ['c', 'cu', 'customer 1', 'customer 12', '']) set('f-customer', text);
      for (const text of ['9', '99 harbour', '']) set('f-site', text);
      for (const word of ['FAIL', 'GOOD', 'none', '']) set('f-verdict', word);
      for (const day of ['2026-06-15', '2027-01-01', '']) set('f-due', day);
      const start = performance.now();
      document.querySelector('th[data-sort=due] button').click();
      void document.body.offsetHeight;
      times.push(performance.now() - start);
      return Math.max(...times);
    })())";
    for (auto _ : state) {
        const double slowest = page.Evaluate(timing).toDouble(-1);
        state.SetIterationTime(slowest / 1000.0);
        state.counters["slowest_filter_ms"] = slowest;
        state.counters["tanks"] = page.Evaluate("(self.zevoduTanks || []).length").toDouble();
        state.counters["within_goal"] = slowest >= 0 && slowest < 100;
    }
}
BENCHMARK(BM_IndexFilter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
