// The live trace window: mapping, clamping, drawing from its cached points, the timer protocol
// and turn-taking, replay files and the refresh rate.
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "acquisition/acquisition_turn.h"
#include "acquisition/sig_analog_input_wnd.h"
#include "acquisition/timer_source.h"
#include "analysis/recording.h"
#include "analysis/verizo_engine.h"
#include "base/framework_exceptions.h"
#include "virtual_timers.h"

using namespace zv;
using zv::testing::VirtualTimers;

namespace {

// A channel whose readings the test chooses; it fails while failing is set.
class ScriptedSource : public CSigBlockSource {
public:
    // Records each scan's virtual time (0 when no timers are set), then either fills count
    // readings from reading or, while failing is set, empties the buffer and throws.
    void ScanBlock(CWordArray& readings, int count, int options) override {
        scans.push_back(timers ? timers->NowMs() : 0);
        lastOptions = options;
        if (failing) {
            readings.clear();
            throw CInvalidArgException();
        }
        readings.resize(count);
        for (int i = 0; i < count; ++i) {
            readings[i] = reading(i);
        }
    }
    // By default every reading is 2048, a flat trace.
    std::function<std::uint16_t(int)> reading = [](int) { return 2048; };
    bool failing = false;
    int lastOptions = -1;
    std::vector<std::int64_t> scans;
    // Set only by tests that need scan times, so untimed tests record 0 for each scan.
    const VirtualTimers* timers = nullptr;
};

// The window shares its channel with the acquisition thread; the test's own outlives both.
std::shared_ptr<CSigBlockSource> Unowned(CSigBlockSource& source) {
    // Uses the shared_ptr aliasing constructor with an empty owner. The result points at source
    // but owns nothing, so the window never deletes the test's own object.
    return {std::shared_ptr<void>(), &source};
}

// Counts pixels that exactly equal color. Anti-aliased neighbours do not count.
int CountColor(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// Linearizes each channel, using a straight division below the threshold and a 2.4 power above it,
// then takes a weighted sum. White gives 1 and black gives 0.
double RelativeLuminance(const QColor& colour) {
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Brighter plus 0.05 over darker plus 0.05. White on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every window uses m_timers as both its timer source and its clock, so refreshes and scan times
// advance only when a test calls Advance.
class TraceWindowTest : public QObject {
    Q_OBJECT

private:
    // The client area as the window paints it.
    QImage Client(CSigAnalogInputWnd& wnd) { return wnd.grab().toImage().copy(wnd.contentsRect()); }
    std::unique_ptr<CSigAnalogInputWnd> MakeWindow() {
        auto wnd = std::make_unique<CSigAnalogInputWnd>(m_timers, m_timers);
        wnd->resize(258, 102);
        return wnd;
    }

    VirtualTimers m_timers;
    QTemporaryDir m_dir;

private slots:
    // Each test starts with the acquisition turn at the trace, so the window's first refresh may
    // scan.
    void init() { SetAcquisitionTurn(kTurnTrace); }

    void mapping_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<QPoint>("expected");
        // Client 0,0 .. 257 x 101 pixels, blocks of 256 readings.
        QTest::newRow("high on the top row") << 0 << 2303 << 1792 << 2303 << QPoint(0, 0);
        QTest::newRow("low on the bottom row") << 0 << 1792 << 1792 << 2303 << QPoint(0, 100);
        // 256 lies 256 readings above 1792 within an extent of 511, close to half of the 100 rows,
        // so the reading lands on row 50.
        QTest::newRow("middle") << 128 << 2048 << 1792 << 2303 << QPoint(128, 50);
        // Reading 255 of a 256-reading block lands on column 255, one column short of the right
        // edge.
        QTest::newRow("last reading one n-th short")
            << 255 << 2303 << 1792 << 2303 << QPoint(255, 0);
        // When low is greater than high the scale flips, and the top value lies on the bottom row.
        QTest::newRow("upside down") << 0 << 2303 << 2303 << 1792 << QPoint(0, 100);
        // When low equals high, any reading falls on the middle row instead of dividing by a zero
        // extent.
        QTest::newRow("no extent: middle row") << 10 << 5 << 2048 << 2048 << QPoint(10, 50);
    }
    void mapping() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(QPoint, expected);
        QCOMPARE(MapTracePoint(QRect(0, 0, 257, 101), x, y, 256, low, high), expected);
    }

    void readingsOutsideTheScaleLieOnTheNearerEdge() {
        auto wnd = MakeWindow();
        ScriptedSource source;
        // Readings alternate between the lowest and highest raw values, both outside the 1792-2303
        // scale.
        source.reading = [](int i) { return i % 2 == 0 ? 0 : 4095; };
        wnd->SetScale(1792, 2303, 2048);
        // A width of 4 readings gives exactly 4 points.
        wnd->SetWidth(4);
        wnd->AttachInput(Unowned(source));
        wnd->Refresh();
        // The paint triggered by the grab is what builds the points read back below.
        Client(*wnd);
        const int bottom = wnd->contentsRect().height() - 1;
        const std::vector<QPoint>& points = wnd->GetPoints();
        QCOMPARE(points.size(), std::size_t{4});
        QCOMPARE(points[0].y(), bottom);
        QCOMPARE(points[1].y(), 0);
        QCOMPARE(source.lastOptions, 8);

        // Upside down: the larger readings lower.
        wnd->SetScale(2303, 1792, 2048);
        Client(*wnd);
        QCOMPARE(wnd->GetPoints()[0].y(), 0);
        QCOMPARE(wnd->GetPoints()[1].y(), bottom);
    }

    void drawsGridZeroLineTraceAndMessage() {
        auto wnd = MakeWindow();
        ScriptedSource source;
        wnd->SetScale(1792, 2303, 2048);
        wnd->AttachInput(Unowned(source));
        QImage image = Client(*wnd);
        // No readings yet: grid only, no zero line or trace.
        QCOMPARE(CountColor(image, Qt::black), 0);
        // The zero row is where a reading of 2048 maps on the window's client area.
        const int zero = wnd->GetZeroRow();
        const QRect client(QPoint(0, 0), wnd->contentsRect().size());
        QCOMPARE(zero, MapTracePoint(client, 0, 2048, 1, 1792, 2303).y());
        QVERIFY(zero > 40 && zero < 60);
        // The grid is light grey with lines every 8 pixels. It is drawn over the zero row, and the
        // gap at pixel 3 keeps the background.
        QCOMPARE(image.pixelColor(3, zero), QColor(192, 192, 192));  // a grid row on the zero row
        QCOMPARE(image.pixelColor(7, 3), QColor(192, 192, 192));     // grid columns 7, 15, ...
        QCOMPARE(image.pixelColor(15, 3), QColor(192, 192, 192));
        QCOMPARE(image.pixelColor(3, 3), wnd->palette().color(QPalette::Base));

        wnd->Refresh();
        // The message is drawn in dark red, over the black zero line that the refresh produced.
        wnd->SetWindowText("Analog input board #0 not installed");
        image = Client(*wnd);
        QCOMPARE(image.pixelColor(3, zero), QColor(Qt::black));
        QVERIFY(CountColor(image, QColor(128, 0, 0)) > 20);
    }

    void fewerThanTwoReadingsDrawNoTrace_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("failing");
        QTest::newRow("width 1") << 1 << false;
        QTest::newRow("failed scan") << 256 << true;
    }
    // Both a one-reading width and a scan that throws leave fewer than two readings, so no black
    // line is drawn.
    void fewerThanTwoReadingsDrawNoTrace() {
        QFETCH(int, width);
        QFETCH(bool, failing);
        auto wnd = MakeWindow();
        ScriptedSource source;
        wnd->AttachInput(Unowned(source));
        wnd->Refresh();
        source.failing = failing;
        wnd->SetWidth(width);
        wnd->Refresh();
        QCOMPARE(CountColor(Client(*wnd), Qt::black), 0);
    }

    // The window counts how often it rebuilds its points and its bitmap, and repeated paints must
    // reuse both.
    void paintsFromCachedPointsUntilTheNextRefresh() {
        auto wnd = MakeWindow();
        ScriptedSource source;
        wnd->AttachInput(Unowned(source));
        wnd->Refresh();
        const QImage first = Client(*wnd);
        QCOMPARE(wnd->GetPointBuilds(), 1);
        QCOMPARE(wnd->GetBitmapBuilds(), 1);
        // Uncovered: the same picture from the same points and bitmap.
        QCOMPARE(Client(*wnd), first);
        QCOMPARE(wnd->GetPointBuilds(), 1);
        QCOMPARE(wnd->GetBitmapBuilds(), 1);

        // The same scale again changes nothing; another scale rebuilds the points.
        wnd->SetScale(0, 4095, 2048);
        // The previous scale had the same values, so the points are not rebuilt.
        Client(*wnd);
        QCOMPARE(wnd->GetPointBuilds(), 1);
        wnd->SetScale(1792, 2303, 2048);
        Client(*wnd);
        QCOMPARE(wnd->GetPointBuilds(), 2);

        // A new size makes a new bitmap and moves the zero line at once; the points wait.
        wnd->resize(200, 62);
        Client(*wnd);
        QCOMPARE(wnd->GetBitmapBuilds(), 2);
        // The zero row moves to the middle of the new height at once: for a client 61 rows high,
        // (61 - 1) / 2 = 30.
        QCOMPARE(wnd->GetZeroRow(), (wnd->contentsRect().height() - 1) / 2);
        QCOMPARE(wnd->GetPointBuilds(), 2);
        // The points are rebuilt only at the next refresh, not on resize.
        wnd->Refresh();
        Client(*wnd);
        QCOMPARE(wnd->GetPointBuilds(), 3);
    }

    void messageTextWaitsForThePaint() {
        auto wnd = MakeWindow();
        wnd->SetWindowText("Analog input board #3 not installed");
        QCOMPARE(wnd->GetWindowText(), std::string("Analog input board #3 not installed"));
        // The length is the character count of the text, 35 here.
        QCOMPARE(wnd->GetWindowTextLength(), 35);
    }

    // A page-like partner: ticks every 100 ms and hands the turn back after its own step.
    void turnsAlternateWithThePage() {
        // The window scans only when the turn is the trace's, and then passes it to the page. The
        // partner timer below plays the page and returns the turn.
        auto wnd = MakeWindow();
        ScriptedSource source;
        source.timers = &m_timers;
        wnd->AttachInput(Unowned(source));
        const std::int64_t start = m_timers.NowMs();
        // A refresh every 40 virtual ms. The first scan therefore comes 40 ms after start.
        wnd->SetRefresh(40);
        QVERIFY(wnd->IsTimerRunning());
        std::vector<std::int64_t> pageSteps;
        // Marks itself busy while stepping, then hands the turn back to the trace.
        const int page = m_timers.SetTimer(100, [&] {
            if (GetAcquisitionTurn() == kTurnPage) {
                SetAcquisitionTurn(kTurnBusy);
                pageSteps.push_back(m_timers.NowMs());
                SetAcquisitionTurn(kTurnTrace);
            }
        });
        m_timers.Advance(1000);
        m_timers.KillTimer(page);

        // The first refresh comes after the refresh delay, then the two sides alternate.
        QVERIFY(!source.scans.empty());
        QCOMPARE(source.scans.front() - start, std::int64_t{40});
        std::vector<std::pair<std::int64_t, char>> order;
        for (auto t : source.scans)
            order.push_back({t, 'T'});
        for (auto t : pageSteps)
            order.push_back({t, 'P'});
        // Sorted by time, scans and page steps must alternate, starting with a scan.
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i) {
            QCOMPARE(order[i].second, i % 2 == 0 ? 'T' : 'P');
        }
        QVERIFY(source.scans.size() >= 4);

        // Stopped, the window neither ticks nor scans.
        wnd->Stop();
        QVERIFY(!wnd->IsTimerRunning());
        const std::size_t scans = source.scans.size();
        // Handing the turn back must still not cause a scan once the window is stopped.
        SetAcquisitionTurn(kTurnTrace);
        m_timers.Advance(1000);
        QCOMPARE(source.scans.size(), scans);
    }

    void rateFigureCountsRefreshesPerSecond() {
        auto wnd = MakeWindow();
        ScriptedSource source;
        wnd->AttachInput(Unowned(source));
        // A refresh every 100 ms, so two seconds with the turn returned each time gives 10
        // refreshes per second.
        wnd->SetRefresh(100);
        QCOMPARE(wnd->RateText(), std::string());
        wnd->ShowRate(true);
        const int page = m_timers.SetTimer(100, [&] {
            if (GetAcquisitionTurn() == kTurnPage) {
                SetAcquisitionTurn(kTurnTrace);
            }
        });
        m_timers.Advance(2000);
        // The rate is padded on both sides and shown with one decimal.
        QCOMPARE(QString::fromStdString(wnd->RateText()), QString("  10.0 FPS "));
        // The count restarts after ten seconds.
        m_timers.Advance(9000);
        // Once the count restarts, fewer than 10 frames have been counted since.
        QVERIFY(wnd->GetFrameCount() < 10);
        m_timers.KillTimer(page);
        wnd->Stop();
        QCOMPARE(wnd->RateText(), std::string());
    }

    void rateFigureIsReadable_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(30, 30, 30) << QColor(235, 235, 235);
    }
    void rateFigureIsReadable() {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        auto wnd = MakeWindow();
        QPalette palette = wnd->palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        wnd->setPalette(palette);
        ScriptedSource source;
        // A flat line at the bottom keeps the trace away from the figure in the top left.
        source.reading = [](int) { return 1792; };
        wnd->AttachInput(Unowned(source));
        wnd->SetRefresh(100);
        wnd->ShowRate(true);
        const int page = m_timers.SetTimer(100, [&] {
            if (GetAcquisitionTurn() == kTurnPage) {
                SetAcquisitionTurn(kTurnTrace);
            }
        });
        m_timers.Advance(2000);
        QVERIFY(!wnd->RateText().empty());
        const QImage client = Client(*wnd);
        // The figure's box is the font bounding box moved down by the ascent and clipped to the
        // client area, and its pixels are searched for the strongest contrast.
        const QRect box = QFontMetrics(wnd->font())
                              .boundingRect(QString::fromStdString(wnd->RateText()))
                              .translated(0, QFontMetrics(wnd->font()).ascent())
                              .intersected(client.rect());
        // The strongest ink of the figure against the background, as WCAG measures contrast;
        // 4.5 is its level for normal text.
        double best = 1.0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                best = std::max(best, ContrastRatio(client.pixelColor(x, y), base));
            }
        }
        m_timers.KillTimer(page);
        wnd->Stop();
        QVERIFY2(best >= 4.5, qPrintable(QString("contrast %1").arg(best)));
    }

    // A recording shorter than a block is read cyclically to fill each 256-reading block.
    void replayRepeatsAShortRecording() {
        std::vector<std::uint16_t> readings;
        for (int i = 0; i < 100; ++i) {
            readings.push_back(static_cast<std::uint16_t>(1000 + i));
        }
        CRecording recording(readings, "short.raw");
        // Advances the recording's own position. The window must not share this position.
        recording.Next();
        auto wnd = MakeWindow();
        ScriptedSource source;
        wnd->AttachInput(Unowned(source));
        wnd->OpenReplay(recording);
        QVERIFY(wnd->HasReplay());
        wnd->Refresh();
        // While a replay is open, refreshes read the recording and never scan the channel.
        QVERIFY(source.scans.empty());
        // The window plays from the start with a place of its own.
        QCOMPARE(wnd->GetReadings().size(), std::size_t{256});
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(int(wnd->GetReadings()[i]), 1000 + i % 100);
        }
        wnd->Refresh();
        // The second block continues from the window's own place: 256 readings into a 100-reading
        // loop is index 56, so the block starts at 1056.
        QCOMPARE(int(wnd->GetReadings()[0]), 1000 + 56);
        // The recording's own position moved on only by this test's calls, so Next now returns
        // 1001.
        QCOMPARE(int(recording.Next()), 1001);
        // A channel closes the replay.
        wnd->AttachInput(Unowned(source));
        QVERIFY(!wnd->HasReplay());
        wnd->OpenReplay(recording);
        wnd->CloseReplay();
        QVERIFY(!wnd->HasReplay());
        wnd->Refresh();
        QVERIFY(source.scans.empty());
    }

    // The window's own timer source runs an acquisition on the acquisition thread and hands
    // its result back on the window's thread; while the acquisition waits, as on a device that
    // does not answer, the window's timers go on.
    void theWindowsTimerSourceAcquiresAwayFromTheWindow() {
        // Uses real threads and Qt's event loop, not the virtual timers.
        CQtTimerSource source;
        std::promise<void> answer;
        // A shared future is copied into the work lambda, so the wait does not depend on this
        // function's locals.
        std::shared_future<void> answered = answer.get_future().share();
        std::thread::id workThread;
        std::thread::id doneThread;
        bool done = false;
        source.Acquire(
            [&workThread, answered] {
                workThread = std::this_thread::get_id();
                answered.wait();
            },
            [&] {
                doneThread = std::this_thread::get_id();
                done = true;
            });
        int ticks = 0;
        const int timer = source.SetTimer(10, [&ticks] { ++ticks; });
        // QTRY processes events while it waits, so ticks reaching 5 shows the window thread's
        // timers run while the work is blocked.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 10'000);
        QVERIFY(!done);
        // Releases the blocked work. Only then may the completion run.
        answer.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10'000);
        source.KillTimer(timer);
        QVERIFY(workThread != std::this_thread::get_id());
        // The work ran on another thread, and the completion was delivered back on the test's
        // thread.
        QCOMPARE(doneThread, std::this_thread::get_id());
    }
};

QTEST_MAIN(TraceWindowTest)
#include "sig_analog_input_wnd_test.moc"
