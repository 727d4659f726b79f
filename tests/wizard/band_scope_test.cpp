// The spectrum view beside a capture page's trace: where it marks the engine's bands, where a
// tone shows up, what its scale says, and that it transforms only when it paints.
#include <QApplication>
#include <QImage>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "analysis/engine_settings.h"
#include "wizard/band_scope.h"

using namespace zv;

namespace {

// blocks x count readings of a tone of the given amplitude around the middle of a 12-bit board.
CWordArray Tone(double hz, double amplitude, int rate, int count = 1024, int blocks = 10) {
    CWordArray readings(static_cast<std::size_t>(count) * blocks);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const double value = 2048.0 + amplitude * std::sin(2.0 * std::numbers::pi * hz *
                                                           static_cast<double>(i) / rate);
        readings[i] = static_cast<std::uint16_t>(std::lround(value));
    }
    return readings;
}

// The column of the highest pixel the spectrum is drawn with, -1 when none is.
int HighestSpectrumColumn(CSpectrumView& view) {
    const QImage image = view.grab().toImage();
    const QRect plot = view.PlotRect().adjusted(1, 1, -1, -1);
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            if (image.pixelColor(x, y) == QColor(0, 0, 0)) {
                return x;
            }
        }
    }
    return -1;
}

CEngineSettings Settings(int rate, int count, int first12k, int width12k, int first25k,
                         int width25k) {
    CEngineSettings settings;
    settings.m_nRate = rate;
    settings.m_nCount = count;
    settings.m_nFirst12k = first12k;
    settings.m_nWidth12k = width12k;
    settings.m_nFirst25k = first25k;
    settings.m_nWidth25k = width25k;
    return settings;
}

}  // namespace

class SpectrumViewTest : public QObject {
    Q_OBJECT

private slots:
    // The bands' marks cover their bins, in Hz at the configured rate, on an axis that ends at
    // half the rate.
    void bandsAreMarkedWhereTheirBinsLie_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first12k");
        QTest::addColumn<int>("first25k");
        QTest::addColumn<int>("width");
        QTest::newRow("defaults") << 62500 << 1024 << 192 << 384 << 40;
        QTest::newRow("96 kHz, 2048") << 96000 << 2048 << 256 << 512 << 54;
        QTest::newRow("50 kHz, 512") << 50000 << 512 << 118 << 230 << 20;
    }
    void bandsAreMarkedWhereTheirBinsLie() {
        QFETCH(int, rate);
        QFETCH(int, count);
        QFETCH(int, first12k);
        QFETCH(int, first25k);
        QFETCH(int, width);
        CSpectrumView view;
        view.resize(501, 200);
        view.SetSettings(Settings(rate, count, first12k, width, first25k, width));
        view.show();
        const QRect plot = view.PlotRect();
        const auto column = [&](double bin) {
            const double hz = bin * rate / count;
            return plot.left() +
                   static_cast<int>(std::lround(hz / (rate / 2.0) * (plot.width() - 1)));
        };
        const int firsts[2] = {first12k, first25k};
        for (int band = 0; band < 2; ++band) {
            const QRect mark = view.BandRect(band);
            QCOMPARE(mark.left(), column(firsts[band] - 0.5));
            QCOMPARE(mark.right(), column(firsts[band] + width - 0.5));
            QCOMPARE(mark.top(), plot.top());
            QCOMPARE(mark.bottom(), plot.bottom());
        }
        QCOMPARE(QString(CSpectrumView::BandLabel(0)), QString("12.5 kHz"));
        QCOMPARE(QString(CSpectrumView::BandLabel(1)), QString("25 kHz"));
        // Drawn in the colours of the sample list's titles: blue and green.
        const QImage image = view.grab().toImage();
        const QRect marks[2] = {view.BandRect(0), view.BandRect(1)};
        QCOMPARE(image.pixelColor(marks[0].left(), plot.center().y()), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(marks[1].right(), plot.center().y()), QColor(0, 128, 0));
    }

    // A tone shows as the spectrum's peak, inside the marked band when it is one the engine
    // measures.
    void toneShowsWhereItsFrequencyIs_data() {
        QTest::addColumn<double>("hz");
        QTest::addColumn<int>("band");
        QTest::newRow("12.5 kHz") << 12500.0 << 0;
        QTest::newRow("25 kHz") << 25000.0 << 1;
        QTest::newRow("5 kHz") << 5000.0 << -1;
    }
    void toneShowsWhereItsFrequencyIs() {
        QFETCH(double, hz);
        QFETCH(int, band);
        CSpectrumView view;
        view.resize(401, 180);
        view.SetSettings(CEngineSettings{});
        view.SetReadings(Tone(hz, 200.0, 62500), 1024);
        view.show();
        QVERIFY(std::abs(view.PeakFrequency() - hz) <= 62500.0 / 1024);
        const int peak = HighestSpectrumColumn(view);
        QVERIFY(std::abs(peak - view.FrequencyToX(hz)) <= 1);
        for (int b = 0; b < 2; ++b) {
            const QRect mark = view.BandRect(b);
            QCOMPARE(peak >= mark.left() && peak <= mark.right(), b == band);
        }
    }

    // A tone on a bin's frequency reads its amplitude in readings; silence reads nothing above
    // the scale's floor.
    void scaleReadsAmplitudesInReadings() {
        CSpectrumView view;
        const double hz = 205.0 * 62500 / 1024;
        view.SetReadings(Tone(hz, 300.0, 62500), 1024);
        const std::vector<double>& magnitudes = view.Magnitudes();
        QCOMPARE(magnitudes.size(), std::size_t{513});
        QVERIFY(std::abs(magnitudes[205] - 300.0) < 3.0);
        QVERIFY(magnitudes[150] < 1.0);

        view.SetReadings(CWordArray(2048, 2048), 1024);
        for (double magnitude : view.Magnitudes()) {
            QVERIFY(magnitude < CSpectrumView::kFloor);
        }
    }

    // Readings that do not make a block of a power of two show no spectrum.
    void unusableBlocksShowNothing_data() {
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("length");
        QTest::newRow("not a power of two") << 3000 << 1000;
        QTest::newRow("shorter than a block") << 512 << 1024;
        QTest::newRow("no length") << 1024 << 0;
    }
    void unusableBlocksShowNothing() {
        QFETCH(int, readings);
        QFETCH(int, length);
        CSpectrumView view;
        view.resize(300, 150);
        view.SetReadings(Tone(12500, 200.0, 62500), 1024);
        QVERIFY(!view.Magnitudes().empty());
        view.SetReadings(CWordArray(static_cast<std::size_t>(readings), 2100), length);
        QVERIFY(view.Magnitudes().empty());
        view.show();
        QCOMPARE(HighestSpectrumColumn(view), -1);
    }

    // Handing over readings costs no transform: it waits for a paint, and one paint transforms
    // only the latest readings once, however many came before it. A hidden view never does.
    void transformsOnlyWhenItPaints() {
        CSpectrumView view;
        view.resize(300, 150);
        for (int i = 0; i < 20; ++i) {
            view.SetReadings(Tone(12500 + i, 200.0, 62500), 1024);
        }
        QCoreApplication::processEvents();
        QCOMPARE(view.GetTransforms(), 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.repaint();
        QCOMPARE(view.GetTransforms(), 1);
        const int backgrounds = view.GetBackgrounds();
        view.repaint();
        QCOMPARE(view.GetTransforms(), 1);
        // Grid, bands and figures are drawn again only when the settings change.
        view.SetReadings(Tone(12500, 200.0, 62500), 1024);
        view.repaint();
        QCOMPARE(view.GetTransforms(), 2);
        QCOMPARE(view.GetBackgrounds(), backgrounds);
        view.SetRate(50000);
        view.repaint();
        QCOMPARE(view.GetBackgrounds(), backgrounds + 1);
        view.hide();
        view.SetReadings(Tone(12500, 200.0, 62500), 1024);
        QCoreApplication::processEvents();
        QCOMPARE(view.GetTransforms(), 2);
    }
};

QTEST_MAIN(SpectrumViewTest)
#include "band_scope_test.moc"
