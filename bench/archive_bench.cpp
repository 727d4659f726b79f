// The test archive in SQLite: taking in 1,000 saved jobs (goal: under 2 s), and searches over
// 100,000 runs, some of them superseded (goal: under 50 ms with the archive's indexes).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/archive.h"
#include "archive/archive_feed.h"
#include "job/error_reporter.h"
#include "job/run_identity.h"
#include "job/user_file.h"

namespace {

// Prints any reported error and aborts, so a failed save or import stops the benchmark instead of
// timing a partial set.
class AbortingReporter : public zv::CErrorReporter {
public:
    void ReportError(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::abort();
    }
};

// mkdtemp rewrites the trailing XXXXXX in place and creates the folder; on failure the process
// aborts, so callers always get a folder that exists.
std::string ScratchFolder() {
    char pattern[] = "/tmp/zv_archive_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    return pattern;
}

zv::CSampleList Series(int count, double level, int seed) {
    zv::CSampleList series;
    for (int i = 0; i < count; ++i) {
        series.push_back(
            {level + (i * 7919 + seed) % 97 / 50.0, level + (i * 104729 + seed) % 89 / 45.0});
    }
    return series;
}

// 1,000 saved jobs of four tested tanks each, made once.
class BenchJobs {
public:
    static constexpr int kJobs = 1000;
    BenchJobs() : m_folder(ScratchFolder()) {
        AbortingReporter reporter;
        for (int j = 0; j < kJobs; ++j) {
            zv::CJobData job;
            zv::CTankArray tanks;
            // Customer names repeat every 137 jobs, so the import sees the same customer many
            // times.
            job.m_strCustName = "Customer " + std::to_string(j % 137);
            job.m_strSiteAddress = "Site " + std::to_string(j);
            for (int t = 0; t < zv::kTankCount; ++t) {
                zv::CTankInfo& tank = tanks[static_cast<std::size_t>(t)];
                tank.m_strTestDate = "05/04/26";
                tank.m_strTestTime = "02:05PM";
                tank.m_listReference = Series(11, 50.0, j + t);
                tank.m_listTest = Series(20, 52.0, j * 3 + t);
            }
            const std::string path = m_folder + "/job" + std::to_string(j) + ".usr";
            if (!zv::SaveUserFile(path, job, tanks, reporter)) {
                std::abort();
            }
        }
    }
    ~BenchJobs() { std::filesystem::remove_all(m_folder); }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
};

void BM_Import1000Jobs(benchmark::State& state) {
    // Being static, the job files are written once, on the first call and before the timing loop,
    // then shared by both iterations.
    static const BenchJobs jobs;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = ScratchFolder();
        state.ResumeTiming();
        {
            std::unique_ptr<zv::CArchive> archive =
                zv::OpenSqliteArchive(folder + "/archive.sqlite");
            const zv::CImportResult result =
                zv::ImportFolders(*archive, {jobs.Folder()}, zv::CEngineSettings{}, {});
            if (result.m_nJobs != BenchJobs::kJobs) {
                state.SkipWithError("not every job was taken in");
            }
        }
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BenchJobs::kJobs);
}
BENCHMARK(BM_Import1000Jobs)->Unit(benchmark::kMillisecond)->Iterations(2);

// 100,000 test runs of 1,000 customers, 20,000 sites and four tanks, made once.
class BenchArchive {
public:
    static constexpr int kRuns = 100000;
    // Records are saved in batches of 5000 and no save follows the loop, so every record reaches
    // the archive only because kRuns is a multiple of 5000.
    BenchArchive() : m_folder(ScratchFolder()) {
        m_archive = zv::OpenSqliteArchive(m_folder + "/archive.sqlite");
        std::vector<zv::CArchiveRecord> batch;
        for (int i = 0; i < kRuns; ++i) {
            zv::CArchiveRecord record;
            record.m_strRunId = zv::NewRunId();
            record.m_strTester = m_strTester;
            // Every tenth run is a retest that replaced the run before it.
            if (i % 10 == 9 && !m_strLast.empty()) {
                record.m_strReplaces = m_strLast;
            }
            m_strLast = record.m_strRunId;
            // Four consecutive runs share a user file, so runs 0 to 3 all name "/jobs/0.usr".
            record.m_job.m_strUserFile = "/jobs/" + std::to_string(i / 4) + ".usr";
            record.m_job.m_strCustName = "Customer " + std::to_string(i % 1000);
            record.m_job.m_strSiteAddress = "Site " + std::to_string(i % 20000);
            record.m_nTank = 1 + i % 4;
            record.m_kind = zv::ERunKind::Test;
            char started[32];
            // Year cycles through 2010 to 2025, month through 1 to 12 and day through 1 to 28; for
            // example, i 5 gives "2015-06-06T10:00:00".
            std::snprintf(started, sizeof started, "20%02d-%02d-%02dT10:00:00", 10 + i % 16,
                          1 + i % 12, 1 + i % 28);
            record.m_strStarted = started;
            record.m_samples = Series(20, 52.0, i);
            record.m_reference = Series(11, 50.0, i);
            // Every 17th run, starting at run 0, is a failure.
            record.m_strStatus = i % 17 == 0 ? "FAIL" : "GOOD";
            batch.push_back(std::move(record));
            if (batch.size() == 5000) {
                m_archive->Save(batch);
                batch.clear();
            }
        }
    }
    // The archive is released before its folder is deleted, so the database is closed first.
    ~BenchArchive() {
        m_archive.reset();
        std::filesystem::remove_all(m_folder);
    }
    zv::CArchive& Archive() const { return *m_archive; }

private:
    std::string m_folder;
    // Default member initializers run before the constructor body, so m_strTester is ready when
    // the body copies it into each record.
    std::string m_strTester = zv::NewRunId();
    std::string m_strLast;
    std::unique_ptr<zv::CArchive> m_archive;
};

const BenchArchive& Archive100k() {
    static const BenchArchive archive;
    return archive;
}

// Archive100k is called before the timing loop, so the first search benchmark builds the 100,000
// runs without timing the build.
void RunSearch(benchmark::State& state, const zv::CArchiveQuery& query) {
    const BenchArchive& archive = Archive100k();
    std::size_t found = 0;
    for (auto _ : state) {
        found = archive.Archive().Search(query).size();
        benchmark::DoNotOptimize(found);
    }
    // Reports the count from the last iteration; every iteration runs the same query.
    state.counters["found"] = static_cast<double>(found);
}

void BM_SearchCustomer(benchmark::State& state) {
    zv::CArchiveQuery query;
    // Customer 999 in stored form, as i % 1000 gives it, belongs to 100 of the runs.
    query.m_strCustomer = "customer 999";
    RunSearch(state, query);
}
BENCHMARK(BM_SearchCustomer)->Unit(benchmark::kMillisecond);

void BM_SearchFailuresOfAYear(benchmark::State& state) {
    zv::CArchiveQuery query;
    query.m_strVerdict = "fail";
    // Year 2024 comes from runs with i % 16 == 14.
    query.m_strSince = "2024-01-01";
    query.m_strUntil = "2024-12-31";
    RunSearch(state, query);
}
BENCHMARK(BM_SearchFailuresOfAYear)->Unit(benchmark::kMillisecond);

void BM_HistoryOfATank(benchmark::State& state) {
    const BenchArchive& archive = Archive100k();
    for (auto _ : state) {
        // Site 12345 has five runs (i = 12345, 32345, ..., 92345). All five are on tank 2, because
        // 20000 is a multiple of 4 and 12345 % 4 is 1.
        benchmark::DoNotOptimize(archive.Archive().History("site 12345", 2).size());
    }
}
BENCHMARK(BM_HistoryOfATank)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
