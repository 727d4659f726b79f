// The Graphs page's text line and button.
#include <QApplication>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "job/samples_csv.h"
#include "report/excel_graph.h"
#include "report/fake_report_sheet.h"
#include "report/graph_generation.h"
#include "report/report_files.h"
#include "report/report_output.h"
#include "support/test_files.h"
#include "wizard/graphs_ppg.h"
#include "wizard/scripted_prompter.h"

namespace zv {
namespace {

// The page's sheet: the report decisions over a test sheet, with the preview and the engine's
// version replaceable as the real sheet has them.
class CFakeGraphsHost : public CGraphsHost {
public:
    explicit CFakeGraphsHost(test::CFakeReportSheet& sheet) : m_sheet(sheet) {}
    bool CanGenerateGraph(std::string* text) const override {
        std::string version;
        const bool available = m_version(version);
        return zv::CanGenerateGraph(m_sheet, available ? &version : nullptr, text);
    }
    std::string GraphTankTitle() const override { return SelectedTankTitle(m_sheet); }
    bool GenerateGraph() override { return zv::GenerateGraph(m_sheet, *m_previewer); }
    bool CanExportSamples() const override { return zv::CanExportSamples(m_sheet); }
    std::string SamplesCsvPath() override { return zv::SamplesCsvPath(m_sheet); }
    std::string ExportSamples(const std::string& path) override {
        return ExportShownSamples(m_sheet, CEngineSettings{}, path);
    }
    CPrompter& Prompter() override { return m_prompter; }

    test::CFakeReportSheet& m_sheet;
    testing::ScriptedPrompter m_prompter;
    CPrintPreviewer* m_previewer = &m_preview;
    std::function<bool(std::string&)> m_version = &CExcelGraph::GetExcelVersion;

private:
    CQtPrintPreviewer m_preview{nullptr};
};

}  // namespace

class GraphsPpgTest : public QObject {
    Q_OBJECT
private slots:
    void TextAndButton_data() {
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("test");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::newRow("no data") << 0 << 0 << false << "There is no data available to be graphed.";
        QTest::newRow("reference only")
            << 11 << 0 << false << "There is no data available to be graphed.";
        QTest::newRow("both") << 11 << 20 << true
                              << "Using the Zevodu report engine version " ZEVODU_TEST_ENGINE ".";
    }

    void TextAndButton() {
        QFETCH(int, reference);
        QFETCH(int, test);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] =
            test::MakeTank(std::vector<double>(reference, 1.0), std::vector<double>(test, 1.0));
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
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
        host.m_version = [](std::string&) { return false; };
        page.OnSetActive();
        QVERIFY(!page.m_btnGenerate->isEnabled());
        QVERIFY(page.m_stcText->text().startsWith("The Zevodu report engine must be installed"));

        host.m_version = [](std::string& version) {
            version.assign(1, '1');
            return true;
        };
        sheet.m_bReady = false;
        page.OnSetActive();
        QVERIFY(!page.m_btnGenerate->isEnabled());
        QCOMPARE(page.m_stcText->text(), QString("The application is still initializing."));
    }

    void GenerateShowsTheReport() {
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        test::CKeepingPreviewer previewer;
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        host.m_previewer = &previewer;
        page.OnSetActive();
        QTest::mouseClick(page.m_btnGenerate, Qt::LeftButton);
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
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            seen = dialog != nullptr;
            if (dialog != nullptr) {
                dialog->reject();
            }
        });
        page.OnSetActive();
        page.m_btnGenerate->click();
        QVERIFY(seen);
        QVERIFY(sheet.m_errors.empty());
    }

    // The selection changes to a tank without test samples after the page was shown: the
    // button is still enabled, but no report is made.
    void NoReportWhenTheTankLostItsData() {
        test::CFakeReportSheet sheet;
        sheet.m_tanks[0] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        sheet.m_tanks[1] = test::MakeTank({10, 20, 30, 40}, {});
        test::CKeepingPreviewer previewer;
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        host.m_previewer = &previewer;
        page.OnSetActive();
        QVERIFY(page.m_btnGenerate->isEnabled());
        sheet.m_nSelectedRow = 1;
        QTest::mouseClick(page.m_btnGenerate, Qt::LeftButton);
        QCOMPARE(previewer.m_nShown, 0);
        QVERIFY(sheet.m_stored.empty());
    }

    void ExportButtonFollowsTheShownTank_data() {
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("test");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("enabled");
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
        sheet.m_tanks[2] =
            test::MakeTank(std::vector<double>(reference, 1.0), std::vector<double>(test, 1.0));
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.OnSetActive();
        QVERIFY(!page.m_btnExport->isEnabled());
        sheet.m_nSelectedRow = 2;
        page.Refresh();
        QCOMPARE(page.m_btnExport->isEnabled(), enabled);
        QCOMPARE(page.m_btnExport->text(), QString("Export CSV..."));
    }

    // The dialog suggests the table beside the job; the shown tank's samples are written there.
    void ExportWritesTheShownTank() {
        testing::CTestDir dir;
        test::CFakeReportSheet sheet;
        sheet.m_job.m_strUserFile = (dir / "Smith.usr").string();
        sheet.m_tanks[1] = test::MakeTank({10, 20, 30}, {25, 60});
        sheet.m_nSelectedRow = 1;
        CFakeGraphsHost host(sheet);
        CGraphsPpg page(host);
        page.OnSetActive();
        const std::string chosen = (dir / "chosen.csv").string();
        host.m_prompter.m_savePaths = {chosen};
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(host.m_prompter.m_saveDialogs.size(), std::size_t(1));
        const CFileDialogOptions& options = host.m_prompter.m_saveDialogs[0];
        QCOMPARE(options.m_strInitialName, (dir / "Smith-tank2.csv").string());
        QCOMPARE(options.m_strDefaultExtension, std::string("csv"));
        QCOMPARE(options.m_filters.front().second, std::string("*.csv"));
        QVERIFY(host.m_prompter.m_shown.empty());
        CVerizoTest engine;
        CEngineSettings{}.ApplyTo(engine);
        QCOMPARE(testing::ReadFile(chosen), SamplesCsv(sheet.m_tanks[1], engine));
        QCOMPARE(page.m_stcExported->text(), QString::fromStdString("Written to " + chosen));
        // Another tank: the line no longer speaks of it.
        page.Refresh();
        QVERIFY(page.m_stcExported->text().isEmpty());

        // Cancelling the dialog writes nothing and says nothing.
        std::filesystem::remove(chosen);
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
        const std::string unwritable = (dir / "no folder/t.csv").string();
        host.m_prompter.m_savePaths = {unwritable};
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(host.m_prompter.m_shown.size(), std::size_t(1));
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
