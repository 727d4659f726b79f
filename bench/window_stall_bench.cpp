// How long the window's thread stops answering while the window works with an archive whose
// server takes connections and never answers (its deadlines as they ship: 5 s to connect, 10 s
// for a statement): the longest gap between ticks of a 10 ms timer on that thread, as the
// counter "longest_gap_ms". The goal is 100 ms at most.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "analysis/fake_profile.h"
#include "archive/silent_server.h"
#include "report/report_data.h"
#include "sheet_services.h"
#include "support/test_files.h"
#include "wizard/archive_dlg.h"
#include "wizard/sheet_archive.h"
#include "wizard/tanks_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"
#include "window_gap.h"

namespace {

using namespace zv;

// Everything the window asks of the archive: a save, a finished run with its sync, the record's
// previous test, a tank's history and a search, and the status bar's queue.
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
        gaps.Start();
        gaps.Serve(std::chrono::milliseconds(50));
        CUserInfoPpg& user = sheet->UserInfoPage();
        user.m_strCustName = "Acme Fuel";
        user.UpdateData(false);
        CTanksPpg& tanks = sheet->TanksPage();
        tanks.m_strSiteAddress = "1 Harbour Road";
        tanks.UpdateData(false);
        const std::string file = (dir / "acme.usr").string();
        sheet->SaveUserFile(file);
        gaps.Serve(std::chrono::milliseconds(20));
        sheet->OnRunEnded(false);
        gaps.Serve(std::chrono::milliseconds(20));
        benchmark::DoNotOptimize(PrepareReport(*sheet));
        gaps.Serve(std::chrono::milliseconds(20));
        CHistoryDlg* history = sheet->Archive().ShowHistory(0);
        gaps.Serve(std::chrono::milliseconds(20));
        CArchiveDlg* search = sheet->Archive().ShowArchive();
        gaps.Serve(std::chrono::milliseconds(20));
        sheet->SaveUserFile(file);
        // Long enough for the server's first deadline to pass and the answers to come back.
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
