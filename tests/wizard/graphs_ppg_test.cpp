// The Graphs page's text line, buttons and charts.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "job/judgement.h"
#include "job/samples_csv.h"
#include "report/excel_graph.h"
#include "report/fake_report_sheet.h"
#include "report/graph_generation.h"
#include "report/report_files.h"
#include "report/report_output.h"
#include "report/report_preview.h"
#include "support/test_files.h"
#include "wizard/graphs_ppg.h"
#include "wizard/scripted_prompter.h"
#include "wizard/sheet_reports.h"

namespace zv {
namespace {

// The page's sheet: the report decisions over a test sheet, with the preview and the engine's
// version replaceable as the real sheet has them.
class CFakeGraphsHost : public CGraphsHost {
public:
    // Only a reference to the sheet is kept, so the sheet must outlive the host; each test
    // declares the sheet before the host for that reason.
    explicit CFakeGraphsHost(test::CFakeReportSheet& sheet) : m_sheet(sheet) {}
    bool CanGenerateGraph(std::string* text) const override {
        std::string version;
        // The version lookup runs on every query, so a test can swap m_version between activations
        // and the next OnSetActive sees the change.
        const bool available = m_version(version);
        // When the lookup fails, no version is passed at all, and the shared decision then reports
        // the engine as missing instead of judging the tank's data.
        return zv::CanGenerateGraph(m_sheet, available ? &version : nullptr, text);
    }
    std::string GraphTankTitle() const override { return SelectedTankTitle(m_sheet); }
    // The previewer is dereferenced only at generation time, so a test may point m_previewer
    // elsewhere after the page is built.
    bool GenerateGraph() override { return zv::GenerateGraph(m_sheet, *m_previewer); }
    CGraphsCharts GraphCharts() const override { return ShownTankCharts(m_sheet); }
    bool CanExportSamples() const override { return zv::CanExportSamples(m_sheet); }
    std::string SamplesCsvPath() override { return zv::SamplesCsvPath(m_sheet); }
    std::string ExportSamples(const std::string& path) override {
        // The export labels samples with default engine settings rather than the sheet's profile;
        // ExportWritesTheShownTank builds its expected table with the same default settings.
        return ExportShownSamples(m_sheet, CEngineSettings{}, path);
    }
    CPrompter& Prompter() override { return m_prompter; }

    // These members are public so tests can reach the prompter's script and swap the previewer and
    // version lookup after construction.
    test::CFakeReportSheet& m_sheet;
    testing::ScriptedPrompter m_prompter;
    // This defaults to the host's own Qt previewer, which opens a real modal dialog; tests that
    // must not block replace it with a keeping previewer.
    CPrintPreviewer* m_previewer = &m_preview;
    // This defaults to the real engine lookup, so the "both" row depends on the engine named by
    // ZEVODU_TEST_ENGINE being present.
    std::function<bool(std::string&)> m_version = &CExcelGraph::GetExcelVersion;

private:
    // The preview has no parent widget; the host owns it for its whole lifetime.
    CQtPrintPreviewer m_preview{nullptr};
};

// The tooltip the chart shows when hovered at pos, through the event the pointer resting there
// sends; empty when the chart leaves the event to others.
QString HoverText(CRatioChartView& chart, const QPoint& pos) {
    // The event carries both the local point and its global position, as a resting pointer's
    // tooltip event would.
    QHelpEvent event(QEvent::ToolTip, pos, chart.mapToGlobal(pos));
    QApplication::sendEvent(&chart, &event);
    // The tooltip's text counts only if the chart accepted the event and a tooltip is actually up;
    // otherwise any stale tooltip is ignored.
    return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class GraphsPpgTest : public QObject {
    Q_OBJECT
private slots:
    // Rows give sample counts for each run, each sample being 1.0; generating needs both runs, so
    // only the last row enables the button.
    void TextAndButton_data() {
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("test");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::newRow("no data") << 0 << 0 << false << "There is no data available to be graphed.";
        QTest::newRow("reference only")
            << 11 << 0 << false << "There is no data available to be graphed.";
        // The expected line is built by adjacent-literal concatenation with the engine version
        // macro, so it matches whatever engine the build names.
        QTest::newRow("both") << 11 << 20 << true
                              << "Using the Zevodu report engine version " ZEVODU_TEST_ENGINE ".";
    }

    void TextAndButton() {
        QFETCH(int, reference);
        QFETCH(int, test);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        test::CFakeReportSheet sheet;
        // A count of zero yields an empty run, which is how the rows express a missing reference
        // or test.
        sheet.m_tanks[0] =
            test::MakeTank(std::vector<double>(reference, 1.0), std::vector<double>(test, 1.0));
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        // Before activation the label still holds its placeholder; the page fills it only when
        // OnSetActive runs.
        QCOMPARE(page.m_stcText->text(), QString("Static"));
        page.OnSetActive();
        QCOMPARE(page.m_btnGenerate->isEnabled(), enabled);
        QCOMPARE(page.m_stcText->text(), text);
    }

    void EngineMissingOrStillInitializing() {
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({1}, {1});
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        // The lookup is replaced after the page exists, which works only because the page asks for
        // the version when activated, not when built.
        host.m_version = [](std::string&) { return false; };
        page.OnSetActive();
        QVERIFY(!page.m_btnGenerate->isEnabled());
        QVERIFY(page.m_stcText->text().startsWith("The Zevodu report engine must be installed"));

        // Here the engine is reported present with a non-empty version, so the next message can
        // come only from the sheet not being ready.
        host.m_version = [](std::string& version) {
            version.assign(1, '1');
            return true;
        };
        // Readiness is checked even with the engine present and data complete; the page waits for
        // the sheet before offering anything.
        sheet.m_bReady = false;
        page.OnSetActive();
        QVERIFY(!page.m_btnGenerate->isEnabled());
        QCOMPARE(page.m_stcText->text(), QString("The application is still initializing."));
    }

    void GenerateShowsTheReport() {
        test::CFakeReportSheet sheet;
        // Four reference and two test samples make a complete pair of runs, which the generate
        // decision needs.
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        test::CKeepingPreviewer previewer;
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        host.m_previewer = &previewer;
        page.OnSetActive();
        QTest::mouseClick(page.m_btnGenerate, Qt::LeftButton);
        // The keeping previewer counts its showings instead of opening a dialog, so one click must
        // show exactly one report.
        QCOMPARE(previewer.m_nShown, 1);
        QVERIFY(sheet.m_errors.empty());
    }

    // The operator's preview opens on the report page and returns once it is closed.
    void PrintPreviewOpensAndCloses() {
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        bool seen = false;
        // A zero-delay timer runs inside the modal dialog's event loop. It looks for the preview
        // and rejects it so that click() can return; without the timer the test would hang in the
        // dialog.
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<CReportPreviewDlg*>(QApplication::activeModalWidget());
            seen = dialog != nullptr;
            if (dialog != nullptr) {
                dialog->reject();
            }
        });
        page.OnSetActive();
        // click() blocks until the preview closes, so when it returns, the timer callback has
        // already run.
        page.m_btnGenerate->click();
        QVERIFY(seen);
        QVERIFY(sheet.m_errors.empty());
    }

    // Printing to a file is refused where the guard refuses the file; no file, no refusal.
    void PrintToAFileAsksTheGuard() {
        // An empty workbook is enough here; only the file guard on the printer's output name is
        // exercised.
        const CWorkbook book;
        CReportPreviewDlg dialog(book, {}, "");
        // The guard returns a non-empty message to refuse a path and an empty string to let it
        // through.
        dialog.SetFileGuard([](const std::string& path) {
            return path == "/jobs/J.ul1" ? path + " is a file of the job" : std::string();
        });
        QPrinter printer;
        // PDF output is chosen so the printer carries an output file name for the guard to judge.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName("/jobs/J.ul1");
        QCOMPARE(dialog.PrintFileRefusal(printer), std::string("/jobs/J.ul1 is a file of the job"));
        printer.setOutputFileName("/jobs/J-1.pdf");
        QCOMPARE(dialog.PrintFileRefusal(printer), std::string());
        // With no output file name there is nothing to guard, so no refusal is expected and the
        // guard's answer is not needed.
        printer.setOutputFileName(QString());
        QCOMPARE(dialog.PrintFileRefusal(printer), std::string());
    }

    // The selection changes to a tank without test samples after the page was shown: the
    // button is still enabled, but no report is made.
    void NoReportWhenTheTankLostItsData() {
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        // The second tank has a reference but no test run, so it cannot be reported.
        sheet.m_tanks[1] = test::MakeTank({10, 20, 30, 40}, {});
        test::CKeepingPreviewer previewer;
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        host.m_previewer = &previewer;
        page.OnSetActive();
        QVERIFY(page.m_btnGenerate->isEnabled());
        // The selection changes without Refresh, so the button keeps the state from the earlier
        // activation; GenerateGraph must check the data again itself.
        sheet.m_nSelectedRow = 1;
        QTest::mouseClick(page.m_btnGenerate, Qt::LeftButton);
        QCOMPARE(previewer.m_nShown, 0);
        // Nothing is stored in the sheet either, so a refused generation leaves no trace.
        QVERIFY(sheet.m_stored.empty());
    }

    // A tank with both runs: two charts of the report's ratios, one point per test sample, with
    // the report's own titles; its mean ratios and verdict under them.
    void ChartsOfATankWithRuns() {
        test::CFakeReportSheet sheet;
        // Baselines 25 (12.5 kHz) and 50 (25 kHz, twice the values).
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30, 40}, {25, 50, 75});
        // Doubling only the reference's 25 kHz band halves that chart's ratios. Against baseline
        // 25, the test values 25, 50 and 75 give 1, 2 and 3; against baseline 50 they give 0.5, 1
        // and 1.5.
        for (CSample& sample : sheet.m_tanks[0].m_listReference) {
            sample.m_dBand25k *= 2;
        }
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        // The page gets a real size so the charts have a plot area in which points can be placed.
        page.resize(900, 600);
        page.OnSetActive();
        const std::vector<double> ratios12{1.0, 2.0, 3.0};
        const std::vector<double> ratios25{0.5, 1.0, 1.5};
        for (std::size_t i = 0; i < page.m_charts.size(); ++i) {
            CRatioChartView& chart = *page.m_charts[i];
            QVERIFY(chart.Chart().m_strEmptyReason.empty());
            QCOMPARE(chart.PlottedPoints().size(), std::size_t(3));
            // The first chart is the 12.5 kHz one and the second the 25 kHz one, as the expected
            // ratio vectors show.
            QCOMPARE(chart.Chart().m_ratios, i == 0 ? ratios12 : ratios25);
            QCOMPARE(chart.Chart().m_chart.m_strCategoryTitle, std::string("MINUTES"));
        }
        QCOMPARE(page.m_charts[0]->Chart().m_chart.m_strValueTitle,
                 std::string("12 kHz AMPLITUDE RATIO"));
        QCOMPARE(page.m_charts[1]->Chart().m_chart.m_strValueTitle,
                 std::string("25 kHz AMPLITUDE RATIO"));
        // The means are the averages of the plotted ratios, (1+2+3)/3 = 2 and (0.5+1+1.5)/3 = 1,
        // shown with two decimals.
        QCOMPARE(page.m_stcMeanRatios[0]->text(), QString("Mean ratio: 2.00"));
        QCOMPARE(page.m_stcMeanRatios[1]->text(), QString("Mean ratio: 1.00"));
        // The judgement's word, as the report prints it.
        const CJudgement judgement =
            JudgeTank(sheet.m_tanks[0], CEngineSettings::Read(sheet.m_profile));
        QCOMPARE(page.m_stcVerdict->text(),
                 QString::fromStdString("Test result: " + VerdictWord(judgement)));
        // Higher ratios stand higher.
        const std::vector<QPointF> points = page.m_charts[0]->PlottedPoints();
        // Widget y grows downward, so rising ratios appear as falling y values while x advances
        // with each sample.
        QVERIFY(points[0].y() > points[1].y() && points[1].y() > points[2].y());
        QVERIFY(points[0].x() < points[1].x() && points[1].x() < points[2].x());
    }

    // Without a complete pair of runs there is no curve, the template's sample data least of
    // all, but a reason; a ratio that cannot be computed is not drawn as one either.
    void EmptyChartsSayWhy_data() {
        // A missing reference is reported before a missing test, as the "test only" row shows. An
        // all-zero reference gives a zero baseline, so no ratio is computed. A sheet that is not
        // ready overrides complete data.
        QTest::addColumn<std::vector<double>>("reference");
        QTest::addColumn<std::vector<double>>("test");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no samples") << std::vector<double>{} << std::vector<double>{} << true
                                    << "No reference samples yet: record the reference to see "
                                       "this tank's ratios.";
        QTest::newRow("test only") << std::vector<double>{} << std::vector<double>{1, 2} << true
                                   << "No reference samples yet: record the reference to see "
                                      "this tank's ratios.";
        QTest::newRow("reference only")
            << std::vector<double>{1, 2, 3} << std::vector<double>{} << true
            << "No test samples yet: run the test to see this tank's ratios.";
        QTest::newRow("zero reference") << std::vector<double>{0, 0, 0} << std::vector<double>{1, 2}
                                        << true << "NOT COMPUTED: ZERO REFERENCE";
        QTest::newRow("still initializing")
            << std::vector<double>{1, 2, 3} << std::vector<double>{1, 2} << false
            << "The application is still initializing.";
    }
    // Every chart must show the same reason, plot no points, hold no ratios and offer no tooltip,
    // even at its centre.
    void EmptyChartsSayWhy() {
        QFETCH(std::vector<double>, reference);
        QFETCH(std::vector<double>, test);
        QFETCH(bool, ready);
        QFETCH(QString, reason);
        test::CFakeReportSheet sheet;
        sheet.m_bReady = ready;
        sheet.m_tanks[0] = test::MakeTank(reference, test);
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.resize(900, 600);
        page.OnSetActive();
        for (CRatioChartView* chart : page.m_charts) {
            QCOMPARE(QString::fromStdString(chart->Chart().m_strEmptyReason), reason);
            QVERIFY(chart->PlottedPoints().empty());
            QVERIFY(chart->Chart().m_ratios.empty());
            QVERIFY(chart->ToolTipAt(chart->rect().center()).isEmpty());
        }
        // The mean-ratio labels are blanked whenever the charts are empty.
        for (QLabel* mean : page.m_stcMeanRatios) {
            QVERIFY(mean->text().isEmpty());
        }
    }

    // The charts are of the selected tank and change with it when the sheet refreshes the page.
    void ChartsFollowTheSelection() {
        test::CFakeReportSheet sheet;
        // Tank 0's baseline is 20, so its test samples 20 and 40 give ratios 1 and 2.
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30}, {20, 40});
        sheet.m_tanks[1] = test::MakeTank({10, 20, 30}, {10, 20, 30, 40, 50});
        sheet.m_tanks[2] = test::MakeTank({10, 20, 30}, {});
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.resize(900, 600);
        page.OnSetActive();
        // Only two test samples exist at first, so the 25 kHz chart plots two points.
        QCOMPARE(page.m_charts[1]->PlottedPoints().size(), std::size_t(2));
        sheet.m_nSelectedRow = 1;
        // The page recomputes only when refreshed; changing the selected row alone would leave the
        // old charts.
        page.Refresh();
        QCOMPARE(page.m_charts[1]->PlottedPoints().size(), std::size_t(5));
        // Tank 1's last test sample 50 over baseline 20 gives 2.5.
        QCOMPARE(page.m_charts[0]->Chart().m_ratios.back(), 2.5);
        sheet.m_nSelectedRow = 2;
        page.Refresh();
        QVERIFY(page.m_charts[0]->PlottedPoints().empty());
        QVERIFY(!page.m_charts[0]->Chart().m_strEmptyReason.empty());
        // A tank without test samples has no judgement, so the verdict line is cleared rather than
        // left from tank 1.
        QVERIFY(page.m_stcVerdict->text().isEmpty());
    }

    // The charts take the room the page gives them, and their points move with it.
    void ChartsGrowWithThePage() {
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30}, {20, 40, 60});
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.resize(700, 450);
        // The page is shown and exposed so the layout gives the charts real sizes that follow
        // later resizes.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.OnSetActive();
        const QSize small = page.m_charts[0]->size();
        const double smallSpan =
            page.m_charts[0]->PlottedPoints().back().x() - page.m_charts[0]->PlottedPoints()[0].x();
        page.resize(1400, 900);
        // Processing events lets the layout apply the resize before the charts are measured again.
        QApplication::processEvents();
        const QSize large = page.m_charts[0]->size();
        QVERIFY(large.width() > small.width() + 250);
        QVERIFY(large.height() > small.height() + 250);
        const double largeSpan =
            page.m_charts[0]->PlottedPoints().back().x() - page.m_charts[0]->PlottedPoints()[0].x();
        // The points are placed from the chart's current size, so the spread between the first and
        // last point widens as the chart grows.
        QVERIFY(largeSpan > smallSpan + 250);
        // Grabbing renders the chart at its current size, so a drawing matching the widget shows
        // the new size is painted, not only laid out.
        QVERIFY(page.m_charts[0]->grab().size() == large);
    }

    // Hovering a point names its sample (counted from 1) and its ratio as the report rounds it.
    void HoverNamesSampleAndValue() {
        test::CFakeReportSheet sheet;
        // Baseline 10; the third ratio cannot be computed (a test value that is no number).
        sheet.m_tanks[0] = test::MakeTank(
            {5, 10, 15}, {12.3, 4.567, std::numeric_limits<double>::quiet_NaN(), 20, 30, 40, 50});
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.OnSetActive();
        CRatioChartView& chart = *page.m_charts[0];
        const std::vector<QPointF> points = chart.PlottedPoints();
        QCOMPARE(points.size(), std::size_t(7));
        QCOMPARE(chart.ToolTipAt(points[0].toPoint()), QString("Sample 1: 1.23"));
        // A few pixels off the point still names it, so hovering tolerates small misses.
        QCOMPARE(chart.ToolTipAt(points[1].toPoint() + QPoint(2, -3)), QString("Sample 2: 0.46"));
        QCOMPARE(chart.ToolTipAt(points[2].toPoint()), QString("Sample 3: not computed"));
        // This one goes through the real tooltip event path rather than ToolTipAt, checking that
        // the chart answers hover events the same way.
        QCOMPARE(HoverText(chart, points[6].toPoint()), QString("Sample 7: 5.00"));
        // In a point's column but far from the curve, above or below it, nothing is named.
        for (const int off : {-30, 30}) {
            QVERIFY2(chart.ToolTipAt(points[1].toPoint() + QPoint(0, off)).isEmpty(),
                     qPrintable(QString::number(off)));
            QVERIFY(HoverText(chart, points[5].toPoint() + QPoint(0, off)).isEmpty());
        }
        // Between two points, on the line that joins them, the nearer one is named.
        const QPointF between = points[3] + (points[4] - points[3]) * 0.25;
        QCOMPARE(chart.ToolTipAt(between.toPoint()), QString("Sample 4: 2.00"));
        // Outside the plot, over the titles, nothing is named.
        QVERIFY(chart.ToolTipAt(QPoint(1, 1)).isEmpty());
        QVERIFY(HoverText(chart, QPoint(1, 1)).isEmpty());
    }

    void ExportButtonFollowsTheShownTank_data() {
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("test");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("enabled");
        // Exporting needs samples of either run, unlike generating, which needs both; a sheet that
        // is not ready disables it in every case.
        QTest::newRow("no samples") << 0 << 0 << true << false;
        QTest::newRow("reference only") << 11 << 0 << true << true;
        QTest::newRow("test only") << 0 << 20 << true << true;
        QTest::newRow("both") << 11 << 20 << true << true;
        QTest::newRow("still initializing") << 11 << 20 << false << false;
    }

    void ExportButtonFollowsTheShownTank() {
        QFETCH(int, reference);
        QFETCH(int, test);
        QFETCH(bool, ready);
        QFETCH(bool, enabled);
        test::CFakeReportSheet sheet;
        sheet.m_bReady = ready;
        // Only tank 2 is filled, so the button starts disabled while another row is selected,
        // whatever the row's counts.
        sheet.m_tanks[2] =
            test::MakeTank(std::vector<double>(reference, 1.0), std::vector<double>(test, 1.0));
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.OnSetActive();
        QVERIFY(!page.m_btnExport->isEnabled());
        sheet.m_nSelectedRow = 2;
        page.Refresh();
        QCOMPARE(page.m_btnExport->isEnabled(), enabled);
        // The ampersand makes X the button's mnemonic, so Alt+X presses it.
        QCOMPARE(page.m_btnExport->text(), QString("E&xport CSV..."));
    }

    // The dialog suggests the table beside the job; the shown tank's samples are written there.
    void ExportWritesTheShownTank() {
        testing::CTestDir dir;
        test::CFakeReportSheet sheet;
        // The job's user file sets the folder and stem for the suggested CSV name.
        sheet.m_job.m_strUserFile = (dir / "Smith.usr").string();
        sheet.m_tanks[1] = test::MakeTank({10, 20, 30}, {25, 60});
        sheet.m_nSelectedRow = 1;
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.OnSetActive();
        const std::string chosen = (dir / "chosen.csv").string();
        // The scripted prompter answers the next save dialog with this path instead of asking a
        // person.
        host.m_prompter.m_savePaths = {chosen};
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(host.m_prompter.m_saveDialogs.size(), std::size_t(1));
        const CFileDialogOptions& options = host.m_prompter.m_saveDialogs[0];
        // The stem "Smith" of the user file plus the tank number counted from 1 gives
        // Smith-tank2.csv in the same folder.
        QCOMPARE(options.m_strInitialName, (dir / "Smith-tank2.csv").string());
        QCOMPARE(options.m_strDefaultExtension, std::string("csv"));
        QCOMPARE(options.m_filters.front().second, std::string("*.csv"));
        // A successful export shows no message box; the only feedback is the "Written to" line.
        QVERIFY(host.m_prompter.m_shown.empty());
        CVerizoTest engine;
        CEngineSettings{}.ApplyTo(engine);
        // The engine gets the same default settings the host's export uses, so the expected table
        // is built the same way as the written one.
        QCOMPARE(testing::ReadFile(chosen), SamplesCsv(sheet.m_tanks[1], engine));
        QCOMPARE(page.m_stcExported->text(), QString::fromStdString("Written to " + chosen));
        // Another tank: the line no longer speaks of it.
        page.Refresh();
        // Refresh clears the "Written to" line, so it never speaks for a tank other than the one
        // exported.
        QVERIFY(page.m_stcExported->text().isEmpty());

        // Cancelling the dialog writes nothing and says nothing.
        std::filesystem::remove(chosen);
        // No further save path is scripted, and the expected result is that of a cancelled dialog:
        // no file and no message.
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QVERIFY(!std::filesystem::exists(chosen));
        QVERIFY(host.m_prompter.m_shown.empty());
    }

    void ExportFailureIsShown() {
        testing::CTestDir dir;
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({10}, {});
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.OnSetActive();
        // The folder does not exist, so writing fails.
        const std::string unwritable = (dir / "no folder/t.csv").string();
        host.m_prompter.m_savePaths = {unwritable};
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(host.m_prompter.m_shown.size(), std::size_t(1));
        // The failure is reported with a stop icon and names the path, and no partial file is left
        // behind.
        QCOMPARE(host.m_prompter.m_shown[0].icon, CPrompter::Icon::Stop);
        QVERIFY(host.m_prompter.m_shown[0].text.find(unwritable) != std::string::npos);
        QVERIFY(!std::filesystem::exists(unwritable));
        QVERIFY(page.m_stcExported->text().isEmpty());

        // The tank lost its samples after the page was shown: no dialog, no file.
        sheet.m_tanks[0] = test::MakeTank({}, {});
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(host.m_prompter.m_saveDialogs.size(), std::size_t(1));
    }
};

}  // namespace zv

QTEST_MAIN(zv::GraphsPpgTest)
#include "graphs_ppg_test.moc"
