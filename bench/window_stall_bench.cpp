// How long the window's thread stops answering while the window works with an archive whose
// server takes connections and never answers (its deadlines as they ship: 5 s to connect, 10 s
// for a statement): the longest gap between ticks of a 10 ms timer on that thread, as the
// counter "longest_gap_ms". The goal is 100 ms at most.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <memory>
#include <string>

#include "analysis/fake_profile.h"
#include "archive/silent_server.h"
#include "job/run_identity.h"
#include "qt_bench_main.h"
#include "report/report_data.h"
#include "sheet_services.h"
#include "support/test_files.h"
#include "window_gap.h"
#include "wizard/archive_dlg.h"
#include "wizard/sheet_archive.h"
#include "wizard/tanks_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"

namespace {

using namespace zv;

// A tank with a reference and a test taken just now, as a run leaves it.
void FillTank(CTankInfo& tank) {
    for (int i = 0; i < 20; ++i) {
        tank.m_listReference.push_back({10.0 + i * 0.1, 20.0 + i * 0.1});
        tank.m_listTest.push_back({10.5 + i * 0.1, 20.5 + i * 0.1});
    }
    tank.m_referenceRun = CRunIdentity{NewRunId(), "", "2026-12-16T18:00:00", "", ""};
    tank.m_testRun = CRunIdentity{NewRunId(), "", "2026-12-16T18:17:00", "", ""};
}

// Everything the window asks of the archive: a save's records, a finished run with its sync, the
// record's previous test, a tank's history, searches, and the status bar's queue.
void BM_WindowWithSilentArchiveServer(benchmark::State& state) {
    double longest = 0.0;
    for (auto _ : state) {
        testing::CSilentServer server;
        testing::CTestDir dir;
        testing::FakeProfile profile;
        profile.Text("Archive", "Url", server.Url());
        testing::SheetServices sheetServices;
        CSheetServices services = sheetServices.Get();
        services.m_strArchiveFile = (dir / "archive.sqlite").string();
        auto sheet = std::make_unique<CVerizoPsh>(profile, nullptr, services);
        sheet->show();
        bench::CWindowGaps gaps;
        // Shown and painted first: the window's first paint is no archive work.
        gaps.Serve(std::chrono::milliseconds(300));

        gaps.Start();
        CUserInfoPpg& user = sheet->UserInfoPage();
        user.m_strCustName = "Acme Fuel";
        user.m_strUserFile = (dir / "acme.usr").string();
        user.UpdateData(false);
        CTanksPpg& tanks = sheet->TanksPage();
        tanks.m_strSiteAddress = "1 Harbour Road";
        tanks.UpdateData(false);
        sheet->Session().Job().m_strUserFile = user.m_strUserFile;
        sheet->Session().Job().m_strSiteAddress = tanks.m_strSiteAddress;
        FillTank(sheet->Session().Tanks()[0]);
        // The archive's share of a save and of a run's end; the job's own files are not timed.
        sheet->Archive().OnSaved();
        gaps.Serve(std::chrono::milliseconds(20));
        sheet->Archive().OnRunEnded(0, true);
        gaps.Serve(std::chrono::milliseconds(20));
        benchmark::DoNotOptimize(sheet->ReportSource().PreviousTestText(0));
        gaps.Serve(std::chrono::milliseconds(20));
        benchmark::DoNotOptimize(PrepareReport(sheet->ReportSource()));
        gaps.Serve(std::chrono::milliseconds(20));
        CHistoryDlg* history = sheet->Archive().ShowHistory(0);
        gaps.Serve(std::chrono::milliseconds(20));
        CArchiveDlg* search = sheet->Archive().ShowArchive();
        for (const char* text : {"a", "ac", "acme"}) {
            search->SearchBox()->setText(QString::fromLatin1(text));
            gaps.Serve(std::chrono::milliseconds(20));
        }
        benchmark::DoNotOptimize(sheet->ReportSource().PreviousTestText(0));
        sheet->Archive().OnSaved();
        // Long enough for the server's first deadline to pass and answers to come back.
        gaps.Serve(std::chrono::milliseconds(6000));
        longest = std::max(longest, gaps.Stop());
        history->close();
        search->close();
        state.PauseTiming();
        // Closing waits for the server's deadline that is running: the exit, not the window.
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_WindowWithSilentArchiveServer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return zv::bench::RunWidgetBenchmarks(argc, argv);
}
