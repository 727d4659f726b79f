// The Reference and Test pages driven on virtual time: timed runs, retained samples, verdicts,
// failing boards, replays, capture files and the guards around them.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/acquisition_turn.h"
#include "acquisition/recording_file.h"
#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "fake_sheet.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "support/test_files.h"
#include "virtual_timers.h"
#include "wizard/leak_test_ppg.h"
#include "wizard/reference_ppg.h"
#include "wizard/verdict_label.h"

using namespace zv;
using zv::testing::FakeSheet;
using zv::testing::VirtualTimers;

namespace {

// Reads the recordings from the folder named by ZEVODU_EXAMPLES, or from "examples" relative to
// the working directory when that variable is unset, so the suite can run from a build tree that
// sits elsewhere.
std::string Example(const char* name) {
    const char* dir = std::getenv("ZEVODU_EXAMPLES");
    return std::string(dir != nullptr ? dir : "examples") + "/" + name;
}

// Board 0 plays a quiet tank at once; a scan error, when given, hits every scan.
void UseBoard(int scanError = 0, int openError = 0) {
    // Starts from the built-in board set each time, so a scan or open error left by an earlier
    // call is replaced, not added to. Both errors default to 0, which gives a board that works.
    CSimLibraryConfig config = CSimLibraryConfig::BuiltIn();
    config.m_boards[0].m_bPacing = false;
    config.m_boards[0].m_nScanError = scanError;
    config.m_boards[0].m_nOpenError = openError;
    // The configuration takes effect for every board opened after this call, and also for a run
    // that is already going; failingBoardFreezesTheRunUntilItRecovers relies on that to break and
    // mend the board in mid-run.
    SimUseBoards(config);
}

// Counts lines with getline, so a last line with no trailing newline still counts. A file that
// cannot be opened counts as 0 lines.
std::size_t LineCount(const std::string& path) {
    std::ifstream in(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

// The values a run stores when it replays a recording from its start with the given settings.
std::vector<CSample> ReplayedAcquisitions(const std::string& path, int count) {
    // Builds its own engine, apart from any page, so what the page stored can be checked against
    // an independent replay of the same file.
    CVerizoTest engine;
    // Default-constructed settings are the ones a page uses when the profile sets nothing. The
    // callers set no rate or band keys, so both sides measure alike.
    const CEngineSettings settings;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    // 62500 matches the default rate, which boardNotInstalled also sees in the board's error text
    // ("Rate=62500").
    CRecording recording = LoadRecording(path, 62500);
    std::vector<CSample> samples;
    // Acquisition i is replayed from the recording's start on its own, so element i is the value
    // the page's i-th acquisition of a run should give. For example, expected[9] is the first
    // sample a default run keeps.
    for (int i = 0; i < count; ++i) {
        double values[2];
        engine.Replay(recording, i, values);
        samples.push_back({values[0], values[1]});
    }
    return samples;
}

}  // namespace

// Each test slot builds fresh pages, on one shared set of virtual timers, so no real time passes
// and each run's timing can be stepped to the millisecond.
class CapturePagesTest : public QObject {
    Q_OBJECT

private:
    // The sheet is declared first, so it is destroyed after the pages that were added to it.
    struct Pages {
        FakeSheet sheet;
        std::unique_ptr<CReferencePpg> reference;
        std::unique_ptr<CTestPpg> test;
    };
    // Both pages in a sheet with tank 1 selected; the settings are the test's to set first.
    void Make(Pages& p) {
        // Both pages take the same VirtualTimers twice, so page ticks and acquisitions advance
        // together when the test calls Advance.
        p.reference = std::make_unique<CReferencePpg>(m_timers, m_timers);
        p.test = std::make_unique<CTestPpg>(m_timers, m_timers);
        // The reference page is added as the active one and the test page as inactive. Selecting
        // tank index 0 afterwards loads that tank's stored samples and status into both pages, so
        // any tank data a test sets must already be in p.sheet.tanks before Make.
        p.sheet.Add(*p.reference, true);
        p.sheet.Add(*p.test, false);
        p.sheet.ExchangeTankData(0, false);
    }
    // Presses Start and runs on virtual time until the run ends (or the time is up).
    void RunToEnd(CAnalogInputPpg& page, std::int64_t limit = 130'000) {
        // A QVERIFY failure in this helper only returns from the helper. Qt Test still records the
        // failure, but the calling slot carries on.
        QVERIFY(page.StartButton()->isEnabled());
        page.StartButton()->click();
        // Steps of 100 ms, checked before each step, so the loop stops within one step of the
        // run's end instead of using up the whole limit.
        for (std::int64_t t = 0; t < limit && page.IsRunning(); t += 100) {
            m_timers.Advance(100);
        }
        QVERIFY(!page.IsRunning());
    }

    // Shared by every slot, so an acquisition left held by one test could reach the next one. Each
    // test that holds acquisitions releases them before it ends.
    VirtualTimers m_timers;
    // Lives as long as the test object, so its files stay between slots. The capture-file tests
    // overwrite or remove what they reuse.
    QTemporaryDir m_dir;

private slots:
    // Qt Test calls init before every test function, so a board broken by UseBoard(11) or
    // UseBoard(0, 1) in one test is working again in the next.
    void init() { UseBoard(); }

    // The board's clock keeps 59880 for 60000: the page says its readings were resampled, the
    // tank keeps it for the record, and a replay says nothing of the kind.
    void resampledRunIsSaidOnThePageAndKeptWithTheTank() {
        {
            // The inner scope destroys the first pages before the replay pages are made, so the
            // two runs never share the board.
            Pages p;
            // The 25 kHz band placed where it measures 25 kHz at that rate.
            p.sheet.profile.Int("Input", "Rate", 60000)
                .Int("Test-25KHz", "Index", 400)
                .Int("Test-25KHz", "Width", 42);
            // The rate and band keys must be in the profile before Make, because the pages read
            // the settings when they are created and activated.
            Make(p);
            CReferencePpg& page = *p.reference;
            page.OnSetActive();
            RunToEnd(page);
            QCOMPARE(page.InputText(), QString("Readings resampled from 59880 Hz to 60000 Hz"));
            QVERIFY(p.sheet.tanks[0].m_referenceResampled.has_value());
            // The tank keeps both rates: the 59880 Hz the device ran at and the 60000 Hz the
            // readings were converted to.
            QCOMPARE(p.sheet.tanks[0].m_referenceResampled->m_nDeviceRate, 59880L);
            QCOMPARE(p.sheet.tanks[0].m_referenceResampled->m_nRate, 60000L);
        }
        Pages q;
        q.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"));
        Make(q);
        q.reference->OnSetActive();
        RunToEnd(*q.reference);
        // With a replay the board clock is not involved, so nothing is resampled and the input
        // line stays empty.
        QVERIFY(q.reference->InputText().isEmpty());
        QVERIFY(!q.sheet.tanks[0].m_referenceResampled.has_value());
    }

    // Each page names the frequencies its bands measure, in Hz, as the settings in force place
    // them; after a note the edges follow it.
    void bothPagesSayWhereTheBandsAre() {
        Pages p;
        p.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"));
        Make(p);
        // These edges follow from the default rate and band placement. Both pages must show the
        // same text, both in BandEdgesText and in the InputLine label.
        const QString defaults = "12.5 kHz: 11688 to 14130 Hz, 25 kHz: 23407 to 25848 Hz";
        for (CAnalogInputPpg* page : {static_cast<CAnalogInputPpg*>(p.reference.get()),
                                      static_cast<CAnalogInputPpg*>(p.test.get())}) {
            page->OnSetActive();
            QCOMPARE(page->BandEdgesText(), defaults);
            QCOMPARE(page->findChild<QLabel*>("InputLine")->text(), defaults);
        }
        // Moves both bands at 96 kHz. Only the reference page reloads, so only its text is checked
        // against the new edges.
        p.sheet.profile.Int("Input", "Rate", 96000)
            .Int("Test-12KHz", "Index", 125)
            .Int("Test-12KHz", "Width", 26)
            .Int("Test-25KHz", "Index", 250)
            .Int("Test-25KHz", "Width", 26);
        p.reference->ReloadSettings();
        // Builds the expected text from the same profile with the same formatter, so the test
        // follows the edge arithmetic instead of copying numbers.
        const CEngineSettings moved = CEngineSettings::Read(p.sheet.profile);
        QCOMPARE(p.reference->BandEdgesText().toStdString(),
                 "12.5 kHz: " + FormatBandEdges(moved.BandEdges(0)) +
                     ", 25 kHz: " + FormatBandEdges(moved.BandEdges(1)));
        QVERIFY(p.reference->BandEdgesText() != defaults);

        // A failing board's note comes first, the edges after it.
        Pages q;
        // Scan error 11 hits every scan from here on. The 1.1 s advance lets at least one page
        // tick meet the failure and post its note.
        UseBoard(11);
        Make(q);
        q.reference->OnSetActive();
        m_timers.Advance(1'100);
        const QString line = q.reference->findChild<QLabel*>("InputLine")->text();
        QVERIFY2(!q.reference->InputText().isEmpty(), qPrintable(line));
        // The label joins the two parts in this order: the board's note first, then the band
        // edges.
        QVERIFY2(line.startsWith(q.reference->InputText()), qPrintable(line));
        QVERIFY2(line.endsWith(defaults), qPrintable(line));
    }

    void defaultRunKeepsSamplesNineToNineteenAndEndsAtTwoMinutes() {
        Pages p;
        p.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"));
        Make(p);
        CReferencePpg& page = *p.reference;
        page.OnSetActive();
        // A Debug-Reference path makes the page replay that file instead of reading the board, and
        // it starts ticking as soon as it is active.
        QVERIFY(page.IsReplaying());
        QVERIFY(page.IsTimerRunning());
        QVERIFY(!page.ValueText(0).isEmpty());  // idle values at once
        QVERIFY(page.StartButton()->isEnabled());
        QVERIFY(!page.ResetButton()->isEnabled());

        page.StartButton()->click();
        QVERIFY(page.IsRunning());
        QCOMPARE(page.StatusText(), QString("Running..."));
        // The sheet records one false when the run starts. The second entry, true, appears only
        // once the run has ended (see the check after the end).
        QCOMPARE(p.sheet.selection, std::vector<bool>{false});
        QVERIFY(!page.StartButton()->isEnabled());
        QVERIFY(page.CancelButton()->isEnabled());
        QVERIFY(!page.ResetButton()->isEnabled());
        // At 119.99 s, 20 acquisitions have been counted at 6 s spacing (0 to 114 s). The one due
        // at 120 s comes in the next 110 ms and ends the run, giving 21 in all.
        m_timers.Advance(119'990);
        QVERIFY(page.IsRunning());
        QCOMPARE(page.Run().GetCount(), 20);
        m_timers.Advance(110);
        QVERIFY(!page.IsRunning());
        QCOMPARE(p.sheet.selection, (std::vector<bool>{false, true}));

        // 21 expected values cover acquisitions 0 to 20. Indices 9 to 19 are the 11 that are kept.
        const std::vector<CSample> expected = ReplayedAcquisitions(Example("quiet_tank.raw"), 21);
        const CTankInfo& tank = p.sheet.tanks[0];
        QCOMPARE(tank.m_listReference.size(), std::size_t{11});
        QCOMPARE(page.SampleList().GetItemCount(), 11);
        // Held as the job's "ul" file keeps them, from the moment they are taken.
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(tank.m_listReference[i].m_dBand12k,
                     StoredBandValue(expected[9 + i].m_dBand12k));
            QCOMPARE(tank.m_listReference[i].m_dBand25k,
                     StoredBandValue(expected[9 + i].m_dBand25k));
        }
        // Column 1 of the list is the 12.5 kHz value, printed with four decimals in the C locale.
        QCOMPARE(page.SampleList().GetItemText(0, 1),
                 QString::fromStdString(FormatC("%.4lf", StoredBandValue(expected[9].m_dBand12k))));
        // The 21st acquisition is shown, not stored.
        QCOMPARE(page.ValueText(0), QString::fromStdString(FormatC(
                                        "%.4lf", StoredBandValue(expected[20].m_dBand12k))));
        // The tank's status is set from the kept samples when the run ends, and the sheet is told
        // of a change.
        QCOMPARE(tank.m_nReferenceStatus, int(kStatusOk));
        QCOMPARE(page.StatusText(), QString("OK"));
        QVERIFY(p.sheet.changes > 0);
        QVERIFY(page.ResetButton()->isEnabled());
        QVERIFY(!page.StartButton()->isEnabled());

        // A second run replays the recording from its start again.
        page.ResetButton()->click();
        QVERIFY(tank.m_listReference.empty());
        QCOMPARE(tank.m_nReferenceStatus, -1);
        QCOMPARE(page.StatusText(), QString());
        RunToEnd(page);
        // The first kept value matches expected[9] again, so the replay position starts over with
        // each run instead of carrying on.
        QCOMPARE(tank.m_listReference.front().m_dBand12k, StoredBandValue(expected[9].m_dBand12k));
    }

    void noPointsIsRefusedBeforeAnyRun() {
        Pages p;
        // Zero points is refused when the page is activated, before any Start. The message quotes
        // the profile section, key and value.
        p.sheet.profile.Int("Test", "Points", 0);
        Make(p);
        p.reference->OnSetActive();
        QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        QVERIFY(p.sheet.prompter.messages[0].first.find("\"Test\" \"Points\" is 0") !=
                std::string::npos);
        QVERIFY(!p.reference->StartButton()->isEnabled());
        // Clicking a disabled button does nothing. The checks below confirm that no samples or
        // status were written to the tank.
        p.reference->StartButton()->click();
        QVERIFY(!p.reference->IsRunning());
        QVERIFY(p.sheet.tanks[0].m_listReference.empty());
        QCOMPARE(p.sheet.tanks[0].m_nReferenceStatus, -1);
    }

    void savedSettingsApplyWithoutARestartButNotToARunningRun() {
        Pages p;
        p.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"));
        Make(p);
        CReferencePpg& page = *p.reference;
        page.OnSetActive();
        // 1.1 s lets one idle tick classify a value against the default thresholds.
        m_timers.Advance(1'100);
        QCOMPARE(page.ValueStatusText(0), QString("OK"));

        // A High threshold of 6 makes the idle values of the quiet tank classify as HIGH once the
        // settings are reloaded. No restart of the page is needed.
        p.sheet.profile.Text("Test-Threshold", "High", "6")
            .Int("Test", "Points", 3)
            .Int("Test-Ref", "Points", 3)
            .Int("Test-Threshold", "Max", 2);
        page.ReloadSettings();
        m_timers.Advance(1'100);
        QCOMPARE(page.ValueStatusText(0), QString("HIGH"));
        page.StartButton()->click();
        // The run takes its point count from the settings in force when Start is pressed, here 3.
        QCOMPARE(page.Run().GetPoints(), 3);

        // A run keeps the length it started with.
        p.sheet.profile.Int("Test", "Points", 5).Int("Test-Threshold", "Max", 4);
        page.ReloadSettings();
        QCOMPARE(page.Run().GetPoints(), 3);
        // A 3-point run ends well within 30 s. The status HIGH then comes from the reloaded
        // threshold.
        for (int t = 0; t < 30'000 && page.IsRunning(); t += 100) {
            m_timers.Advance(100);
        }
        QCOMPARE(p.sheet.tanks[0].m_listReference.size(), std::size_t{3});
        QCOMPARE(page.StatusText(), QString("HIGH"));
        QVERIFY(p.sheet.prompter.messages.empty());

        // Refused values: named once, and no run can start.
        p.sheet.profile.Int("Test-Ref", "Points", 0);
        page.ReloadSettings();
        QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        QVERIFY(!page.StartButton()->isEnabled());
    }

    void cancel_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("status");
        // Samples 0 to 8 only settle the signal; sample 9 comes at 54 s.
        QTest::newRow("before any row") << 20 << 0 << "Incomplete";
        QTest::newRow("with rows") << 61 << 2 << "Incomplete";
    }
    void cancel() {
        QFETCH(int, seconds);
        QFETCH(int, rows);
        QFETCH(QString, status);
        Pages p;
        Make(p);
        CReferencePpg& page = *p.reference;
        page.OnSetActive();
        page.StartButton()->click();
        // Acquisitions due at or before the cancel time are kept.
        m_timers.Advance(seconds * 1000);
        page.CancelButton()->click();
        QVERIFY(!page.IsRunning());
        QCOMPARE(page.SampleList().GetItemCount(), rows);
        QCOMPARE(p.sheet.tanks[0].m_listReference.size(), std::size_t(rows));
        // A cancelled run is not evaluated, whatever it kept. The status line says Incomplete
        // instead.
        QCOMPARE(p.sheet.tanks[0].m_nReferenceStatus, -1);  // not evaluated
        QCOMPARE(page.StatusText(), status);
        QCOMPARE(p.sheet.selection, (std::vector<bool>{false, true}));
        QVERIFY(!page.CancelButton()->isEnabled());
        // Reset is only offered when there is something to clear.
        QCOMPARE(page.ResetButton()->isEnabled(), rows > 0);

        // Leaving and coming back keeps the list and the status line.
        QVERIFY(page.OnKillActive());
        QVERIFY(!page.IsTimerRunning());
        QVERIFY(!page.Trace().IsTimerRunning());
        page.OnSetActive();
        QCOMPARE(page.SampleList().GetItemCount(), rows);
        QCOMPARE(page.StatusText(), status);
    }

    void leavingThePageCancelsTheRun() {
        Pages p;
        // With 20 reference points, the acquisitions at 0 s and 6 s are both kept, so 7 s into the
        // run the tank holds two samples.
        p.sheet.profile.Int("Test-Ref", "Points", 20);
        Make(p);
        p.reference->OnSetActive();
        p.reference->StartButton()->click();
        m_timers.Advance(7'000);
        // OnKillActive returns true, so leaving is allowed, and it cancels the run as Cancel
        // would.
        QVERIFY(p.reference->OnKillActive());
        QVERIFY(!p.reference->IsRunning());
        QCOMPARE(p.reference->StatusText(), QString("Incomplete"));
        QCOMPARE(p.sheet.tanks[0].m_listReference.size(), std::size_t{2});
    }

    // The board is reached on the acquisition thread: until it answers, the page waits for it
    // without holding the window. Opening the board, then a run's scan are held here as on a
    // device that does not answer; a scan asked for by a run that is over is never stored in
    // the next one.
    void aDeviceThatHasNotAnsweredHoldsThePageNotTheWindow() {
        Pages p;
        Make(p);
        CReferencePpg& page = *p.reference;
        // While held, each acquisition waits until FinishAcquisition completes it.
        // FinishAcquisition returns false when none is pending.
        m_timers.HoldAcquisitions(true);
        page.OnSetActive();
        QVERIFY(!page.IsInputReady());
        QVERIFY(!page.StartButton()->isEnabled());
        QVERIFY(!page.IsTimerRunning());
        // The page is not ready and starts no timers until this first reading comes back.
        QVERIFY(m_timers.FinishAcquisition());  // the proving reading
        QVERIFY(page.IsInputReady());
        QVERIFY(page.IsTimerRunning());
        QVERIFY(page.Trace().IsTimerRunning());
        // Drains whatever the page and the trace queued, so Start can be enabled.
        while (m_timers.FinishAcquisition()) {
        }
        QVERIFY(page.StartButton()->isEnabled());

        page.StartButton()->click();
        // 2.5 s with no reading completed: the run counts nothing, and the page reports the 2 s
        // wait on its input line.
        m_timers.Advance(2'500);
        QVERIFY(page.IsRunning());
        QCOMPARE(page.Run().GetCount(), 0);
        QVERIFY(page.IsTimerRunning());
        QCOMPARE(page.InputText(), QString("Waiting for the board: no readings for 2 s"));
        // Neither the page nor its trace asks again while its own scan is under way.
        QVERIFY(m_timers.HeldAcquisitions() <= 2);
        while (m_timers.FinishAcquisition()) {
        }
        // Taken as it comes back, not at the next tick.
        QCOMPARE(page.Run().GetCount(), 1);
        QVERIFY(page.InputText().isEmpty());

        // The acquisitions stay held, so 6 more seconds add no sample.
        m_timers.Advance(6'000);
        QCOMPARE(page.Run().GetCount(), 1);
        page.CancelButton()->click();
        QVERIFY(!page.IsRunning());
        QCOMPARE(page.StatusText(), QString("Incomplete"));
        // Scans asked for by the cancelled run are still held. They are completed after the new
        // Start so that their late results meet the new run.
        const std::size_t before = m_timers.HeldAcquisitions();
        QVERIFY(before >= 1);
        QVERIFY(page.StartButton()->isEnabled());
        page.StartButton()->click();
        for (std::size_t i = 0; i < before; ++i) {
            QVERIFY(m_timers.FinishAcquisition());
        }
        QVERIFY(page.IsRunning());
        // Completing those stale scans adds nothing to the new run. Only the scans the new run
        // asked for count, shown by the count of 1 after the drain.
        QCOMPARE(page.Run().GetCount(), 0);
        while (m_timers.FinishAcquisition()) {
        }
        QCOMPARE(page.Run().GetCount(), 1);

        // Released, the rest of the run proceeds on virtual time, and all 11 samples end up stored
        // as in a default run.
        m_timers.HoldAcquisitions(false);
        m_timers.Advance(130'000);
        QVERIFY(!page.IsRunning());
        QCOMPARE(p.sheet.tanks[0].m_listReference.size(), std::size_t{11});
        QCOMPARE(page.StatusText(), QString("OK"));
    }

    void failingBoardFreezesTheRunUntilItRecovers() {
        Pages p;
        p.sheet.profile.Int("Test-Ref", "Points", 20);
        Make(p);
        CReferencePpg& page = *p.reference;
        page.OnSetActive();
        page.StartButton()->click();
        // 30.05 s covers acquisitions at 0, 6, 12, 18, 24 and 30 s: a count of 6.
        m_timers.Advance(30'050);
        QCOMPARE(page.Run().GetCount(), 6);

        UseBoard(11);  // every scan fails from now on
        m_timers.Advance(6'000);
        // Recorded 6 s after the failure began. Sixty more seconds must change neither the count,
        // the progress text nor the shown value, so the run's clock stops while the board fails.
        const std::string frozen = page.Run().GetProgressText();
        const QString shown = page.ValueText(0);
        m_timers.Advance(60'000);
        QVERIFY(page.IsRunning());
        QCOMPARE(page.Run().GetCount(), 6);
        QCOMPARE(page.Run().GetProgressText(), frozen);
        // 1:24 remaining of the 120 s run means 36 s had elapsed on the run's clock when it
        // stopped.
        QCOMPARE(frozen, std::string("Time Remaining: 1:24"));
        QCOMPARE(page.ValueText(0), shown);
        QVERIFY(page.CancelButton()->isEnabled());
        // The trace shows no readings while every scan fails.
        QVERIFY(page.Trace().GetReadings().empty());
        // The page says why, and stops saying it once the board is back.
        QVERIFY2(page.InputText().startsWith("The input failed: Input overrun"),
                 qPrintable(page.InputText()));

        UseBoard();  // recovered: the run goes on from where it stood
        m_timers.Advance(1'000);
        QVERIFY(page.InputText().isEmpty());
        // The 7th acquisition comes within a second of recovery, and the remaining time resumes
        // from 1:23, one second on from where it stopped.
        QCOMPARE(page.Run().GetCount(), 7);
        QCOMPARE(page.Run().GetProgressText(), std::string("Time Remaining: 1:23"));
        // 90 s is enough for the remaining 13 acquisitions at 6 s each.
        m_timers.Advance(90'000);
        QVERIFY(!page.IsRunning());
        QCOMPARE(p.sheet.tanks[0].m_listReference.size(), std::size_t{20});
        QVERIFY(!page.Trace().GetReadings().empty());
    }

    void testStartNeedsAnOkReference_data() {
        // Reference status values as the rows name them: -1 none, 0 OK, 1 LOW, 2 HIGH, 3 NOISEY.
        // Only 0 allows a test run.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << -1 << false;
        QTest::newRow("OK") << 0 << true;
        QTest::newRow("LOW") << 1 << false;
        QTest::newRow("HIGH") << 2 << false;
        QTest::newRow("NOISEY") << 3 << false;
    }
    void testStartNeedsAnOkReference() {
        QFETCH(int, status);
        QFETCH(bool, enabled);
        Pages p;
        // Set before Make, so the tank's status is loaded when tank 0 is selected.
        p.sheet.tanks[0].m_nReferenceStatus = status;
        Make(p);
        p.test->OnSetActive();
        QCOMPARE(p.test->StartButton()->isEnabled(), enabled);
        // Called directly, bypassing the button, so the handler's own guard is tested and not just
        // the button's enabled state.
        p.test->OnStartButton();
        QCOMPARE(p.test->IsRunning(), enabled);
    }

    void referenceThenTestOnTheShippedRecordings_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("tight tank") << "tight_tank.raw"
                                    << "GOOD";
        QTest::newRow("leaking tank") << "leaking_tank.raw"
                                      << "FAIL";
    }
    void referenceThenTestOnTheShippedRecordings() {
        QFETCH(QString, recording);
        QFETCH(QString, verdict);
        Pages p;
        // The reference replays the quiet tank. The test page replays the recording under test.
        p.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"))
            .Text("Settings", "Debug-Test", Example(recording.toUtf8().constData()));
        Make(p);
        p.test->OnSetActive();
        // Before any reference run, the test page cannot start.
        QVERIFY(!p.test->StartButton()->isEnabled());
        QVERIFY(p.test->OnKillActive());

        p.reference->OnSetActive();
        RunToEnd(*p.reference);
        QCOMPARE(p.reference->StatusText(), QString("OK"));
        QVERIFY(p.reference->OnKillActive());

        p.test->OnSetActive();
        QVERIFY(p.test->IsReplaying());
        RunToEnd(*p.test);
        const CTankInfo& tank = p.sheet.tanks[0];
        // A test run keeps 20 samples, and the verdict also goes to the sheet's Status cell.
        QCOMPARE(tank.m_listTest.size(), std::size_t{20});
        QCOMPARE(p.test->SampleList().GetItemCount(), 20);
        QCOMPARE(p.test->StatusText(), verdict);
        QCOMPARE(QString::fromStdString(p.sheet.statusCell), verdict);
        if (verdict == "FAIL") {
            QVERIFY(p.test->ValueStatusText(0) == "LEAK" || p.test->ValueStatusText(1) == "LEAK");
        } else {
            QVERIFY(p.test->ValueStatusText(0) != "LEAK" && p.test->ValueStatusText(1) != "LEAK");
        }
        // The verdict stands on its plate; each listed sample is numbered and its values marked
        // LEAK exactly where the record marks them.
        QCOMPARE(p.test->StatusLabel().Kind(),
                 verdict == "GOOD" ? CVerdictLabel::EKind::Passed : CVerdictLabel::EKind::Failed);
        // Recomputes each mark from the stored values, with the reference level from the tank's
        // reference samples and the leak threshold from the profile, so the list text is checked
        // against the rule and not against itself.
        const auto checkMarks = [&] {
            const double leak = CEngineSettings::Read(p.sheet.profile).m_dLeak;
            int marked = 0;
            for (int row = 0; row < 20; ++row) {
                // Column 0 numbers the rows from 1.
                QCOMPARE(p.test->SampleList().GetItemText(row, 0), QString::number(row + 1));
                const double values[2] = {tank.m_listTest[row].m_dBand12k,
                                          tank.m_listTest[row].m_dBand25k};
                for (int band = 0; band < 2; ++band) {
                    const bool leaks =
                        IsLeakValue(values[band], ReferenceLevel(tank.m_listReference, band), leak);
                    const QString text = p.test->SampleList().GetItemText(row, band + 1);
                    QCOMPARE(text.endsWith(" LEAK"), leaks);
                    marked += leaks ? 1 : 0;
                }
            }
            // A FAIL verdict must go with at least one marked value, and GOOD with none.
            QCOMPARE(marked > 0, verdict == "FAIL");
        };
        checkMarks();

        // Selecting the tank again shows the stored verdicts.
        p.sheet.ExchangeTankData(1, false);
        QCOMPARE(p.test->StatusText(), QString());
        p.sheet.ExchangeTankData(0, false);
        QCOMPARE(p.test->StatusText(), verdict);
        QCOMPARE(p.reference->StatusText(), QString("OK"));
        checkMarks();

        // Resetting the test clears the verdict and the Status cell.
        p.test->ResetButton()->click();
        // -1 is the test result's "none" value, as for the reference status.
        QCOMPARE(tank.m_nTestResult, -1);
        QCOMPARE(p.sheet.statusCell, std::string());
        QVERIFY(p.test->StartButton()->isEnabled());
    }

    // The tank's date and time are those of its test run's end, by the sheet's clock; a
    // reference run or a cancelled test run leaves them as they were.
    void testRunStampsItsTankWhenItEnds() {
        Pages p;
        p.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"))
            .Text("Settings", "Debug-Test", Example("tight_tank.raw"));
        Make(p);
        // 1'000'000'000 seconds is only a fixed starting instant.
        const std::time_t made = 1'000'000'000;  // the job was made
        const std::time_t tested = made + 5 * 60 + 86'400;
        p.sheet.tanks[0] = CTankInfo(made);
        const std::string madeDate = FormatTankDate(made);
        const std::string madeTime = FormatTankTime(made);
        QVERIFY(FormatTankTime(tested) != madeTime && FormatTankDate(tested) != madeDate);

        // The sheet's clock stays at this instant for every later step, so the stamp equals it
        // whichever step writes it.
        p.sheet.now = tested;
        p.reference->OnSetActive();
        RunToEnd(*p.reference);
        QVERIFY(p.reference->OnKillActive());
        QCOMPARE(p.sheet.tanks[0].m_strTestDate, madeDate);

        p.test->OnSetActive();
        p.test->StartButton()->click();
        // 70 s into a test run, then cancelled: a run that did not end leaves the stamp alone.
        m_timers.Advance(70'000);
        p.test->CancelButton()->click();
        QCOMPARE(p.sheet.tanks[0].m_strTestDate, madeDate);
        QCOMPARE(p.sheet.tanks[0].m_strTestTime, madeTime);

        p.test->ResetButton()->click();
        RunToEnd(*p.test);
        QCOMPARE(p.sheet.tanks[0].m_strTestDate, FormatTankDate(tested));
        QCOMPARE(p.sheet.tanks[0].m_strTestTime, FormatTankTime(tested));
    }

    void selectingATankReclassifiesOrSaysIncomplete() {
        Pages p;
        // With 3 reference points, tank 0's three stored samples form a complete reference and are
        // classified OK as soon as Make selects that tank.
        p.sheet.profile.Int("Test-Ref", "Points", 3);
        const CSampleList quiet = {{100, 100}, {101, 100}, {100, 101}};
        p.sheet.tanks[0].m_listReference = quiet;
        // Tank 1 has one of the three samples, so it shows Incomplete and its status stays -1.
        p.sheet.tanks[1].m_listReference = {{100, 100}};
        // Tank 2 has no reference samples but has test samples with no result, so the reference
        // status is empty and the test page shows Incomplete.
        p.sheet.tanks[2].m_listTest = {{100, 100}};  // test samples without a result
        Make(p);
        QCOMPARE(p.sheet.tanks[0].m_nReferenceStatus, int(kStatusOk));
        QCOMPARE(p.reference->StatusText(), QString("OK"));
        p.sheet.ExchangeTankData(1, false);
        QCOMPARE(p.reference->StatusText(), QString("Incomplete"));
        QCOMPARE(p.sheet.tanks[1].m_nReferenceStatus, -1);
        p.sheet.ExchangeTankData(2, false);
        QCOMPARE(p.reference->StatusText(), QString());
        QCOMPARE(p.test->StatusText(), QString("Incomplete"));
    }

    void captureFiles_data() {
        QTest::addColumn<bool>("samples");
        QTest::addColumn<bool>("trace");
        QTest::addColumn<QString>("name");
        QTest::newRow("samples and trace") << true << true << "run";
        QTest::newRow("only trace") << false << true << "run";
        QTest::newRow("typed extension kept") << true << true << "run.txt";
    }
    void captureFiles() {
        QFETCH(bool, samples);
        QFETCH(bool, trace);
        QFETCH(QString, name);
        // A directory per data row, so the file count at the end covers this row's files only.
        QTemporaryDir dir;
        Pages p;
        // Two points on each page and a Max of 1 keep each run short, with three acquisitions, as
        // the comment below counts.
        p.sheet.profile.Int("Settings", "ShowSaveSamples", 1)
            .Int("Settings", "ShowSaveTrace", 1)
            .Int("Test", "Points", 2)
            .Int("Test-Ref", "Points", 2)
            .Int("Test-Threshold", "Max", 1);
        Make(p);
        CReferencePpg& page = *p.reference;
        page.OnSetActive();
        QVERIFY(!page.SaveSamplesBox()->isHidden());
        QVERIFY(!page.SaveTraceBox()->isHidden());
        page.SaveSamplesBox()->setChecked(samples);
        page.SaveTraceBox()->setChecked(trace);
        const std::string base = dir.filePath(name).toStdString();
        // The save dialog of the fake prompter answers with this base name. The page adds ".raw"
        // and ".ult" itself.
        p.sheet.prompter.saveAnswer = base;

        for (int run = 1; run <= 2; ++run) {
            RunToEnd(page);
            QCOMPARE(p.sheet.prompter.saveDialogs, run);
            // No default extension is offered to the dialog, so a name typed as "run.txt" keeps
            // ".txt", and the suffixes are added after it.
            QCOMPARE(p.sheet.prompter.lastOptions.m_strDefaultExtension, std::string());
            // Three acquisitions of 10 x 1024 readings per run, appended run after run.
            if (samples) {
                // Each run appends to the same file, so after run 2 it has twice the lines of run
                // 1: 2 × 3 × 10240 = 61440.
                QCOMPARE(LineCount(base + ".raw"), std::size_t(run * 3 * 10240));
            }
            QCOMPARE(QFile::exists(QString::fromStdString(base + ".raw")), samples);
            QCOMPARE(QFile::exists(QString::fromStdString(base + ".ult")), trace);
            // Both engine paths are cleared once a run ends, so a later run without boxes checked
            // writes nothing.
            QVERIFY(page.Engine().GetRawPath().empty());
            QVERIFY(page.Engine().GetSpectrumPath().empty());
            page.ResetButton()->click();
        }
        // The bools add as 0 or 1, giving one file for each checked box.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype(samples + trace));
    }

    // A capture file may land on nothing the tester reads, and on nothing but a regular file.
    void captureFileThatIsAnInputIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("page replay") << "replay"
                                     << "is the recording";
        QTest::newRow("board recording") << "board"
                                         << "is the recording";
        QTest::newRow("board file") << "board file"
                                    << "is the board configuration file";
        QTest::newRow("FIFO") << "fifo"
                              << "is not a regular file";
    }
    void captureFileThatIsAnInputIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        // The recording is copied into the shared temp directory so the test can link to it. Its
        // size is taken afterwards, to prove it was never written.
        const std::string recording = m_dir.filePath("tank.raw").toStdString();
        const std::string boardFile = m_dir.filePath("boards.ini").toStdString();
        std::filesystem::copy_file(Example("quiet_tank.raw"), recording,
                                   std::filesystem::copy_options::overwrite_existing);
        // The board configuration file's contents are checked byte for byte at the end.
        std::ofstream(boardFile) << "[Board0]\nPacing = off\n";
        const auto size = std::filesystem::file_size(recording);
        CSimLibraryConfig config = CSimLibraryConfig::BuiltIn();
        config.m_boards[0].m_bPacing = false;
        // "board" makes the board itself play the recording, and "board file" names the
        // configuration file as the board set's source.
        if (kind == "board") {
            config.m_boards[0].m_strRecording = recording;
        }
        if (kind == "board file") {
            config.m_strSource = boardFile;
        }
        SimUseBoards(config);
        Pages p;
        p.sheet.profile.Int("Settings", "ShowSaveSamples", 1).Int("Settings", "ShowSaveTrace", 1);
        if (kind == "replay") {
            p.sheet.profile.Text("Settings", "Debug-Reference", recording);
        }
        Make(p);
        p.reference->OnSetActive();
        p.reference->SaveTraceBox()->setChecked(true);
        // "tank" + ".ult" reaches the input through a link of that name, or is a FIFO.
        const std::string link = m_dir.filePath("tank.ult").toStdString();
        // Removed first because m_dir outlives each data row, and create_symlink or mkfifo fails
        // if the name already exists.
        std::filesystem::remove(link);
        if (kind == "fifo") {
            // A FIFO with owner-only read and write: not a regular file, so it must be refused
            // before the page opens it.
            QCOMPARE(::mkfifo(link.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(kind == "board file" ? boardFile : recording, link);
        }
        p.sheet.prompter.saveAnswer = m_dir.filePath("tank").toStdString();
        // The refusal happens on Start: one message naming the link and the reason, and no run.
        p.reference->StartButton()->click();
        QVERIFY(!p.reference->IsRunning());
        QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        const std::string& message = p.sheet.prompter.messages[0].first;
        QVERIFY2(message.find(link + " " + refusal.toStdString()) != std::string::npos,
                 message.c_str());
        // The recording's size and the board file's text are unchanged, so nothing was written
        // through the link.
        QCOMPARE(std::filesystem::file_size(recording), size);
        QCOMPARE(zv::testing::ReadFile(boardFile), std::string("[Board0]\nPacing = off\n"));
        QVERIFY(p.reference->Engine().GetSpectrumPath().empty());
        std::filesystem::remove(link);
    }

    void captureFilesThatCannotStartTheRun_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("file cannot be opened") << false;
    }
    void captureFilesThatCannotStartTheRun() {
        QFETCH(bool, cancelled);
        Pages p;
        p.sheet.profile.Int("Settings", "ShowSaveSamples", 1).Int("Settings", "ShowSaveTrace", 1);
        Make(p);
        p.reference->OnSetActive();
        p.reference->SaveSamplesBox()->setChecked(true);
        p.reference->SaveTraceBox()->setChecked(true);
        if (!cancelled) {
            // An answer in a folder that does not exist cannot be opened. Leaving the answer unset
            // is the cancelled case.
            p.sheet.prompter.saveAnswer = m_dir.filePath("no/such/folder/run").toStdString();
        }
        p.reference->StartButton()->click();
        QVERIFY(!p.reference->IsRunning());
        // No run started: the sheet got no selection call, no message was shown, no raw path was
        // kept, and Start stays enabled.
        QVERIFY(p.sheet.selection.empty());
        QVERIFY(p.sheet.prompter.messages.empty());
        QVERIFY(p.reference->Engine().GetRawPath().empty());
        QVERIFY(p.reference->StartButton()->isEnabled());
    }

    void unplayableReplayFallsBackToTheBoard() {
        // Writes the bytes in binary mode and returns the path. The string length is passed
        // explicitly in the WAV case, because its bytes include nulls.
        const auto file = [&](const char* name, const std::string& bytes) {
            const std::string path = m_dir.filePath(name).toStdString();
            std::ofstream(path, std::ios::binary) << bytes;
            return path;
        };
        // A directory named like a recording cannot be played either.
        const std::string folder = m_dir.filePath("folder.raw").toStdString();
        QDir().mkpath(QString::fromStdString(folder));
        // Five unplayable inputs: a missing file, an empty file, a number list with a word in it,
        // a truncated WAV header, and a directory.
        const std::string cases[] = {
            m_dir.filePath("missing.raw").toStdString(),
            file("empty.raw", ""),
            file("word.raw", "1\n2\nthree\n"),
            file("cut.wav", std::string("RIFF\xff\xff\x00\x00WAVEfmt ", 16)),
            folder,
        };
        for (const std::string& recording : cases) {
            Pages p;
            p.sheet.profile.Text("Settings", "Debug-Test", recording);
            Make(p);
            p.test->OnSetActive();
            QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
            QVERIFY2(p.sheet.prompter.messages[0].first.find(recording) != std::string::npos,
                     recording.c_str());
            // The message names the path, with the Stop icon. The page then reads the board
            // instead and is ready.
            QCOMPARE(p.sheet.prompter.messages[0].second, CPrompter::Icon::Stop);
            QVERIFY(!p.test->IsReplaying());
            QVERIFY(p.test->IsInputReady());
            // Leaving and coming back does not repeat the message: the count stays at one.
            p.test->OnKillActive();
            p.test->OnSetActive();
            QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        }
    }

    void boardNotInstalled() {
        // Open error 1 makes board 0 fail to open.
        UseBoard(0, 1);
        Pages p;
        Make(p);
        p.reference->OnSetActive();
        QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        const std::string& text = p.sheet.prompter.messages[0].first;
        // rfind at position 0 is a starts-with check. The text after "Exception Details:" is not
        // checked.
        QVERIFY(text.rfind("Analog input board #0 not installed\r\nSettings: Board=0, Channel=0, "
                           "Rate=62500, Gain=3\r\n Exception Details: ",
                           0) == 0);
        // The trace shows only the first line of the message.
        QCOMPARE(p.reference->Trace().GetWindowText(),
                 std::string("Analog input board #0 not installed"));
        QVERIFY(!p.reference->IsInputReady());
        QVERIFY(!p.reference->IsTimerRunning());
        QVERIFY(!p.reference->Trace().IsTimerRunning());
        QVERIFY(!p.reference->StartButton()->isEnabled());
        // Three seconds with no board produce no value, so no timer is measuring.
        m_timers.Advance(3'000);
        QCOMPARE(p.reference->ValueText(0), QString());
        p.reference->OnKillActive();
        QVERIFY(!p.reference->Trace().IsTimerRunning());
    }

    void unusableSettingsAreReportedOnceAndMeasureNothing() {
        Pages p;
        // Both unusable values are named in the same single message.
        p.sheet.profile.Int("Test", "Count", 1000).Int("Test", "Samples", 1);
        Make(p);
        p.reference->OnSetActive();
        QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        const std::string& text = p.sheet.prompter.messages[0].first;
        QVERIFY(text.find("\"Test\" \"Count\" is 1000") != std::string::npos);
        QVERIFY(text.find("\"Test\" \"Samples\" is 1") != std::string::npos);
        QVERIFY(!p.reference->StartButton()->isEnabled());
        p.reference->OnKillActive();
        // Coming back to the page does not show the message again.
        p.reference->OnSetActive();
        m_timers.Advance(3'000);
        QCOMPARE(p.sheet.prompter.messages.size(), std::size_t{1});
        QCOMPARE(p.reference->ValueText(0), QString());
        // The live trace keeps taking its turns although nothing is measured.
        QVERIFY(p.reference->Trace().GetFrameCount() > 10);
    }

    void noTankSelectedIsHarmless() {
        Pages p;
        Make(p);
        // -1 selects no tank. Every handler below must then do nothing to the tank, and the
        // sheet's status is never refreshed.
        p.sheet.ExchangeTankData(-1, false);
        p.reference->OnSetActive();
        // Samples put straight into the list would enable Reset on a real tank. With none
        // selected, Start stays disabled and Reset only empties the list.
        p.reference->SampleList().SetSamples({{1, 2}});
        p.reference->UpdateButtons();
        QVERIFY(!p.reference->StartButton()->isEnabled());
        p.reference->OnStartButton();
        QVERIFY(!p.reference->IsRunning());
        p.reference->OnResetButton();
        QCOMPARE(p.reference->SampleList().GetItemCount(), 0);
        p.test->OnSetActive();
        p.test->OnStartButton();
        p.test->OnResetButton();
        QVERIFY(!p.test->IsRunning());
        QCOMPARE(p.sheet.statusRefreshes, 0);
    }

    // The spectrum beside the trace shows the readings of the page's latest acquisition, board
    // or replay, at the settings' rate and bands; the page's tick hands them over without
    // transforming them.
    void spectrumShowsTheLatestAcquisition_data() {
        QTest::addColumn<bool>("replay");
        QTest::newRow("board") << false;
        QTest::newRow("replay") << true;
    }
    void spectrumShowsTheLatestAcquisition() {
        QFETCH(bool, replay);
        Pages p;
        // A 96 kHz rate with moved bands, so the spectrum must follow the settings and not the
        // defaults.
        p.sheet.profile.Int("Input", "Rate", 96000)
            .Int("Test-12KHz", "Index", 125)
            .Int("Test-12KHz", "Width", 26)
            .Int("Test-25KHz", "Index", 250)
            .Int("Test-25KHz", "Width", 26);
        if (replay) {
            p.sheet.profile.Text("Settings", "Debug-Reference", Example("quiet_tank.raw"));
        }
        Make(p);
        CReferencePpg& page = *p.reference;
        page.OnSetActive();
        // 1.5 s lets idle acquisitions run before the spectrum is examined.
        m_timers.Advance(1500);
        CSpectrumView& spectrum = page.Spectrum();
        QCOMPARE(spectrum.GetTransforms(), 0);
        // 513 magnitudes is 1024 / 2 + 1, the bins of a 1024-reading block. Each bin is 96000 /
        // 1024 = 93.75 Hz wide, as checked below.
        QCOMPARE(spectrum.Magnitudes().size(), std::size_t{513});

        // A separate view with the same size and settings must place the band rectangles exactly
        // where the page's spectrum places them.
        CSpectrumView expected;
        expected.resize(spectrum.size());
        expected.SetSettings(CEngineSettings::Read(p.sheet.profile));
        QCOMPARE(spectrum.BandRect(0), expected.BandRect(0));
        QCOMPARE(spectrum.BandRect(1), expected.BandRect(1));
        QCOMPARE(spectrum.BinFrequency(1), 96000.0 / 1024);
        if (replay) {
            // Two idle acquisitions of 2 blocks: the second took readings 2048 to 4095.
            const CRecording recording = LoadRecording(Example("quiet_tank.raw"), 96000);
            const std::vector<std::uint16_t>& all = recording.GetReadings();
            // Passes the second idle acquisition's readings with a block length of 1024, so the
            // view's magnitudes match the page's only if the page handed over exactly those
            // readings.
            expected.SetReadings(CWordArray(all.begin() + 2048, all.begin() + 4096), 1024);
            QCOMPARE(spectrum.Magnitudes(), expected.Magnitudes());
        }
    }

    void turnsAlternateBetweenPageAndTrace() {
        Pages p;
        Make(p);
        p.reference->OnSetActive();
        // The scan count before the loop, to show that scans did happen during it.
        const long scans = SimLastScan(0).m_nScans;
        int traceReadings = 0;
        int pageReadings = 0;
        // 40 steps of 50 ms cover 2 s. At most one scan may happen in each step, so the page and
        // the trace never scan together.
        for (int i = 0; i < 40; ++i) {
            const long before = SimLastScan(0).m_nScans;
            m_timers.Advance(50);
            const CSimScanRecord scan = SimLastScan(0);
            QVERIFY(scan.m_nScans - before <= 1);
            if (scan.m_nScans > before) {
                (scan.m_nCount == 256 ? traceReadings : pageReadings) += 1;
            }
        }
        // Two seconds: the trace about ten times a second, the idle page once a second.
        QVERIFY(traceReadings >= 19 && traceReadings <= 21);
        QCOMPARE(pageReadings, 2);
        QVERIFY(SimLastScan(0).m_nScans > scans);
    }
};

// QTEST_MAIN builds the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CapturePagesTest)
#include "capture_pages_test.moc"
