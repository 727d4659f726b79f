// The live trace on a sound-card board: through real alsa-lib, the file plugin standing in for
// the card, the trace follows the input from refresh to refresh.
#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "acquisition/acquisition_turn.h"
#include "acquisition/sig_analog_input.h"
#include "acquisition/sig_analog_input_wnd.h"
#include "acquisition/sim_boards.h"
#include "support/file_pcm.h"
#include "support/test_files.h"
#include "virtual_timers.h"

using namespace zv;
using zv::testing::VirtualTimers;

class SoundCardTraceTest : public QObject {
    Q_OBJECT

private slots:
    void traceMovesWithTheInput() {
        zv::testing::CTestDir dir;
        zv::testing::CFilePcms pcms(dir.Path());
        // A 96 kHz card hearing 1 kHz at half scale for a few scans' worth of sound (the
        // resampler takes in a good deal more than it gives out at first), then at a quarter
        // of that.
        auto samples = zv::testing::ToneSamples(1000.0, 96000.0, 0.5, 3000);
        const auto quiet = zv::testing::ToneSamples(1000.0, 96000.0, 0.125, 96000);
        samples.insert(samples.end(), quiet.begin(), quiet.end());
        pcms.Add("card", samples);
        zv::testing::WriteFile(dir / "boards.ini",
                               "[Board0]\nKind = soundcard\nDevice = card\nRate = 96000\n");
        SimLoadBoards((dir / "boards.ini").string());

        auto channel = std::make_shared<CSigAnalogInput>();
        channel->OpenChannel(0, 0, 62500, 3);
        VirtualTimers timers;
        CSigAnalogInputWnd wnd(timers, timers);
        wnd.resize(258, 102);
        wnd.SetScale(1024, 3071, 2048);
        wnd.SetWidth(256);
        wnd.AttachInput(channel);
        SetAcquisitionTurn(kTurnTrace);
        wnd.SetRefresh(40);
        wnd.show();

        // Each refresh is one scan of fresh input; the page's side hands the turn back.
        std::vector<int> swings;
        std::vector<std::vector<QPoint>> traces;
        for (int refresh = 0; refresh < 12; ++refresh) {
            const int frames = wnd.GetFrameCount();
            for (int step = 0; step < 20 && wnd.GetFrameCount() == frames; ++step) {
                timers.Advance(10);
            }
            QCOMPARE(wnd.GetFrameCount(), frames + 1);
            SetAcquisitionTurn(kTurnTrace);
            const CWordArray& readings = wnd.GetReadings();
            QCOMPARE(readings.size(), std::size_t{256});
            const auto [low, high] = std::minmax_element(readings.begin(), readings.end());
            swings.push_back(*high - *low);
            wnd.grab();
            traces.push_back(wnd.GetPoints());
        }
        // Loud first (about 2048 from peak to peak), a quarter of that once the input drops;
        // and the trace drawn differs from one refresh to the next, as the input moves on.
        QVERIFY2(swings.front() > 1800, qPrintable(QString::number(swings.front())));
        QVERIFY2(swings.back() > 400 && swings.back() < 600,
                 qPrintable(QString::number(swings.back())));
        for (std::size_t i = 1; i < traces.size(); ++i) {
            QVERIFY(traces[i] != traces[i - 1]);
        }
    }
};

QTEST_MAIN(SoundCardTraceTest)
#include "sound_card_trace_test.moc"
