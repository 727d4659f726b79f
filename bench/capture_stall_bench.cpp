// The longest wait of a 10 ms timer on the window's thread while a reference run goes on, with
// a sound card that answers and with one that stops delivering part way through every scan (a
// stand-in card through real alsa-lib). The stalled scans run into their timeouts on the
// acquisition thread; the window's thread should never wait more than 100 ms.
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/fake_profile.h"
#include "qt_bench_main.h"
#include "support/standin_card.h"
#include "support/test_files.h"
#include "window_gap.h"
#include "wizard/fake_sheet.h"
#include "wizard/reference_ppg.h"
#include "wizard/verizo_psh.h"

namespace {

// range(0): after how many milliseconds of every scan the card stops delivering; -1: never.
void BM_WindowTimerGapDuringARun(benchmark::State& state) {
    const long stallMs = static_cast<long>(state.range(0));
    zv::testing::CTestDir dir;
    zv::testing::CStandInCards cards(dir.Path());
    zv::testing::CCardBehaviour card;
    card.tone = 12500.0;
    card.stallMs = stallMs;
    cards.Add("card", card);
    const std::filesystem::path boards = dir.Path() / "boards.ini";
    zv::testing::WriteFile(boards, "[Board0]\nKind = soundcard\nDevice = card\n");

    zv::testing::FakeProfile profile;
    zv::testing::FakePrompter prompter;
    zv::CSheetServices services;  // the window's own timers, clock and acquisition thread
    services.m_strBoardFile = boards.string();
    services.m_strArchiveFile = (dir.Path() / "archive.sqlite").string();

    double longest = 0.0;
    int samples = 0;
    for (auto _ : state) {
        zv::bench::CWindowGaps gaps;
        auto sheet = std::make_unique<zv::CVerizoPsh>(profile, &prompter, services);
        zv::CReferencePpg& page = sheet->ReferencePage();
        sheet->Tabs()->setCurrentWidget(&page);
        if (!gaps.Serve([&] { return page.StartButton()->isEnabled(); },
                        std::chrono::seconds(10))) {
            state.SkipWithError("the card was not opened");
            return;
        }
        page.StartButton()->click();
        // Long enough for a stalled scan to run into its timeout and the next to start.
        gaps.Start();
        gaps.Serve(std::chrono::seconds(12));
        longest = std::max(longest, gaps.Stop());
        samples = page.Run().GetCount();
        page.CancelButton()->click();
        sheet.reset();
        // A scan under way ends within its timeout; the card must outlast it.
        gaps.Serve(std::chrono::milliseconds(2'500));
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["samples_taken"] = samples;
}
BENCHMARK(BM_WindowTimerGapDuringARun)
    ->ArgName("stall_ms")
    ->Arg(-1)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return zv::bench::RunWidgetBenchmarks(argc, argv);
}
