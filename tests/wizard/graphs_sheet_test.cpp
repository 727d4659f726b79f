// The Graphs page inside the real sheet: its text line and button follow the selected tank,
// and "Generate Graph" shows the report of the job and the tank as the pages hold them.
#include <sys/stat.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/fake_profile.h"
#include "report/excel_graph.h"
#include "report/report_files.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "support/test_files.h"
#include "wizard/dlg_status_bar.h"
#include "wizard/graphs_ppg.h"
#include "wizard/press_ppg.h"
#include "wizard/progress_bar.h"
#include "wizard/tanks_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"

using zv::CSampleList;
using zv::CVerizoPsh;
using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;

namespace {

CSampleList Series(const std::vector<double>& values) {
    CSampleList series;
    for (const double value : values) {
        // The second field is always twice the first; the export test's sample 35 therefore
        // appears as 35 and 70.
        series.push_back({value, 2 * value});
    }
    return series;
}

// This is the message shown whenever either run is missing.
const QString kNoData = QStringLiteral("There is no data available to be graphed.");

}  // namespace

class GraphsSheetTest : public QObject {
    Q_OBJECT

private:
    FakeProfile m_profile;
    ScriptedPrompter m_prompter;
    zv::testing::SheetServices m_services;
    zv::test::CKeepingPreviewer m_previewer;
    // The sheet is declared last, so it is destroyed before the profile, prompter, services and
    // previewer it was given.
    std::unique_ptr<CVerizoPsh> m_sheet;

    CVerizoPsh& Open() {
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, m_services.Get());
        // The keeping previewer replaces the real one, so generating never opens a modal dialog in
        // these tests.
        m_sheet->SetReportPreviewer(&m_previewer);
        m_sheet->show();
        // A window that fails to appear only logs a warning; later checks then report the real
        // failure.
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        return *m_sheet;
    }

    zv::CGraphsPpg& ShowGraphs() {
        // Making the graphs tab current activates the page, which recomputes its text, button and
        // charts from the sheet's current tanks.
        m_sheet->Tabs()->setCurrentWidget(&m_sheet->GraphsPage());
        return m_sheet->GraphsPage();
    }

    void ClickTank(int row) {
        QTreeWidget* list = m_sheet->TankList();
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport, not
        // to the tree widget itself.
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // This mirrors the real engine lookup, so the expected line matches whatever engine this
    // machine has, or a marker when there is none.
    static QString UsingEngine() {
        std::string version;
        if (!zv::CExcelGraph::GetExcelVersion(version)) {
            return QStringLiteral("no engine");
        }
        return QStringLiteral("Using the Zevodu report engine version %1.")
            .arg(QString::fromStdString(version));
    }

private slots:
    void init() {
        // Members persist between test functions, so each fixture is replaced with a fresh one
        // before every test.
        m_profile = FakeProfile();
        m_prompter = ScriptedPrompter();
        m_previewer = zv::test::CKeepingPreviewer();
    }
    // The sheet is destroyed after each test so the next test opens a new one on fresh fixtures.
    void cleanup() { m_sheet.reset(); }

    // The page was last shown before the tank list had its rows; it says so until it is shown.
    void stillInitializingUntilShown() {
        CVerizoPsh& sheet = Open();
        // The page took its text while the tank list was still empty, so it reports that the
        // application is initializing.
        QCOMPARE(sheet.GraphsPage().m_stcText->text(),
                 QStringLiteral("The application is still initializing."));
        QVERIFY(!sheet.GraphsPage().m_btnGenerate->isEnabled());
        // Bringing the page to the front recomputes the text; with no samples in any tank, it is
        // the no-data message.
        QCOMPARE(ShowGraphs().m_stcText->text(), kNoData);
    }

    void textAndButton_data() {
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("test");
        QTest::addColumn<bool>("engine");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        // Generation needs both runs and the engine; the rows vary one condition at a time.
        QTest::newRow("no data") << 0 << 0 << true << false << kNoData;
        QTest::newRow("reference only") << 11 << 0 << true << false << kNoData;
        QTest::newRow("test only") << 0 << 20 << true << false << kNoData;
        QTest::newRow("both") << 11 << 20 << true << true << UsingEngine();
        QTest::newRow("both, engine missing")
            << 11 << 20 << false << false
            << "The Zevodu report engine must be installed on this computer in order to "
               "generate a graph.";
    }

    void textAndButton() {
        QFETCH(int, reference);
        QFETCH(int, test);
        QFETCH(bool, engine);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        CVerizoPsh& sheet = Open();
        if (!engine) {
            // The lookup is replaced before the page is shown, so the decision at activation sees
            // a missing engine.
            sheet.SetReportEngineVersion([](std::string&) { return false; });
        }
        // The tanks are filled directly, before the page is activated, so activation sees these
        // counts.
        sheet.Tanks()[0].m_listReference = Series(std::vector<double>(reference, 10.0));
        sheet.Tanks()[0].m_listTest = Series(std::vector<double>(test, 12.0));
        zv::CGraphsPpg& page = ShowGraphs();
        QCOMPARE(page.m_stcText->text(), text);
        QCOMPARE(page.m_btnGenerate->isEnabled(), enabled);
        // The sheet's own decision agrees with the page's button, asked here without wanting a
        // message.
        QCOMPARE(sheet.CanGenerateGraph(nullptr), enabled);
    }

    // What the pages hold (not yet stored in the record) reaches the report; the progress bar
    // shows while the preview is open and the pane says "Ready" again afterwards.
    void generateShowsTheFilledReport() {
        CVerizoPsh& sheet = Open();
        zv::CTankInfo& tank = sheet.Tanks()[0];
        tank.m_listReference = Series({10, 20, 30, 40});
        tank.m_listTest = Series({25, 50});
        // A short run judged GOOD with the thresholds it keeps: one leak tolerated.
        zv::CJudgementThresholds judged;
        judged.m_nReferencePoints = 2;
        judged.m_nPoints = 2;
        judged.m_nMax = 1;
        tank.m_judgedWith = judged;
        // The short date and the 12-hour time are widened in the printed line and turned into
        // 24-hour digits in the report number.
        tank.m_strTestDate = "12/04/01";
        tank.m_strTestTime = "02:05PM";
        sheet.UserInfoPage().m_strUserFile = "/srv/jobs/acme.usr";
        sheet.UserInfoPage().m_strCustName = "Acme Fuel";
        sheet.UserInfoPage().m_strCustCity = "Dayton";
        sheet.UserInfoPage().m_strCustState = "OH";
        sheet.UserInfoPage().m_strCustZip = "04540";
        sheet.TanksPage().m_strDescription = "North diesel";
        sheet.BeginPressPage().m_dBottlePressure = 2000;
        sheet.BeginPressPage().m_dTankPressure = 3;
        sheet.EndPressPage().m_dBottlePressure = 1950;
        sheet.EndPressPage().m_dTankPressure = 2.5;
        // Updating moves the page values into the tank record; the end tank pressure and
        // description checked below prove it.
        QVERIFY(sheet.UpdateAllPages(false));

        QString paneDuringPreview;
        int barDuringPreview = -1;
        // The previewer calls this while the report is shown, so it captures the progress bar and
        // status pane at that moment.
        m_previewer.m_then = [&](const zv::CWorkbook&) {
            auto* bar = sheet.StatusBar()->findChild<zv::CProgressBar*>();
            barDuringPreview = bar != nullptr && bar->isVisible() ? bar->value() : -1;
            paneDuringPreview = sheet.StatusBar()->GetPaneText(0);
        };
        zv::CGraphsPpg& page = ShowGraphs();
        QVERIFY(page.m_btnGenerate->isEnabled());
        QTest::mouseClick(page.m_btnGenerate, Qt::LeftButton);

        QCOMPARE(m_previewer.m_nShown, 1);
        // The suggested PDF name takes the user file's folder and stem "acme" with the tank number
        // counted from 1.
        QCOMPARE(m_previewer.m_strSuggested, std::string("/srv/jobs/acme-tank1.pdf"));
        QVERIFY(m_prompter.m_shown.empty());
        QCOMPARE(barDuringPreview, 100);
        QCOMPARE(sheet.StatusBar()->findChild<zv::CProgressBar*>(), nullptr);
        QCOMPARE(sheet.StatusBar()->GetPaneText(0), QStringLiteral("Ready"));
        // No file remains at the path the previewer was handed once previewing ends.
        QVERIFY(!std::filesystem::exists(m_previewer.m_strPath));
        QCOMPARE(tank.m_dEndTankPressure, 2.5);
        QCOMPARE(tank.m_strDescription, std::string("North diesel"));

        const zv::CWorkbook& book = *m_previewer.m_kept;
        const zv::CWorksheet& plot = *book.FindSheet("Plot");
        const std::vector<std::pair<zv::CCellPos, std::string>> lines = {
            {{7, 3}, "Acme Fuel"},
            {{9, 3}, "Dayton, OH 04540"},
            {{11, 3}, "North diesel"},
            {{36, 3}, "12kHz DETECTION RATIO = 1.50"},
            {{36, 28}, "25kHz DETECTION RATIO = 1.50"},
            {{38, 3}, "TEST RESULT = GOOD"},
            {{40, 3}, "DATE AND TIME OF TEST: 12/04/2001 02:05PM"},
            {{42, 3}, "BEGINNING BOTTLE PRESSURE = 2000.0"},
            {{44, 28}, "ENDING TANK PRESSURE = 2.5"},
        };
        for (const auto& [pos, text] : lines) {
            QCOMPARE(book.DisplayText(plot, pos), text);
        }
        // Every page carries the number of this tank test.
        for (const auto& printed : book.Sheets()) {
            // The report number joins the job stem, the tank number and the test's date and time.
            QVERIFY2(printed->m_page.m_strFooter.find("Report No. acme-T1-20011204-1405") !=
                         std::string::npos,
                     printed->m_page.m_strFooter.c_str());
        }
    }

    // The page offered the report for tank 1; then tank 2, without test samples, was selected
    // in the list while the page stayed in front: the page says so at once and names the tank.
    void pageFollowsTheTankList() {
        CVerizoPsh& sheet = Open();
        sheet.Tanks()[0].m_listReference = Series({10, 20, 30, 40});
        sheet.Tanks()[0].m_listTest = Series({25, 50});
        sheet.Tanks()[0].m_strDescription = "T1 Regular";
        // Updating copies the tanks page's description into the shown tank, so it is set to the
        // same text to keep it.
        sheet.TanksPage().m_strDescription = "T1 Regular";  // tank 1 is shown in the pages
        QVERIFY(sheet.UpdateAllPages(false));
        // Tank 2 is filled after the update and gets only a reference run, so it cannot be
        // graphed.
        sheet.Tanks()[1].m_listReference = Series({10, 20, 30, 40});
        sheet.Tanks()[1].m_strDescription = "T2 Diesel, south island";
        zv::CGraphsPpg& page = ShowGraphs();
        QVERIFY(page.m_btnGenerate->isEnabled());
        QCOMPARE(page.m_stcTank->text(), QStringLiteral("Tank 1: T1 Regular"));
        // The charts follow too: two test samples plotted, then none.
        for (zv::CRatioChartView* chart : page.m_charts) {
            QCOMPARE(chart->PlottedPoints().size(), std::size_t(2));
        }

        // Clicking the tank list alone, with the page kept in front, must refresh the page.
        ClickTank(1);
        QCOMPARE(sheet.CurrentTankIndex(), 1);
        QCOMPARE(page.m_stcTank->text(), QStringLiteral("Tank 2: T2 Diesel, south island"));
        QCOMPARE(page.m_stcText->text(), kNoData);
        QVERIFY(!page.m_btnGenerate->isEnabled());
        for (zv::CRatioChartView* chart : page.m_charts) {
            QVERIFY(chart->PlottedPoints().empty());
            QCOMPARE(chart->Chart().m_strEmptyReason,
                     std::string("No test samples yet: run the test to see this tank's ratios."));
        }

        ClickTank(0);
        QCOMPARE(page.m_stcTank->text(), QStringLiteral("Tank 1: T1 Regular"));
        QCOMPARE(page.m_stcText->text(), UsingEngine());
        QVERIFY(page.m_btnGenerate->isEnabled());
        QCOMPARE(page.m_charts[0]->PlottedPoints().size(), std::size_t(2));
        // Baseline 25 and test samples 25 and 50 give ratios 1 and 2.
        QCOMPARE(page.m_charts[0]->Chart().m_ratios, (std::vector<double>{1.0, 2.0}));

        // A description of thousands of characters is cut short on the page.
        sheet.Tanks()[2].m_strDescription = std::string(5000, 'x');
        ClickTank(2);
        QVERIFY(page.m_stcTank->text().startsWith(QStringLiteral("Tank 3: xxx")));
        QVERIFY(page.m_stcTank->text().size() <= 120);
    }

    // The selected tank lost its data after the page offered its report.
    void noReportWhenTheSelectedTankLostItsData() {
        CVerizoPsh& sheet = Open();
        sheet.Tanks()[0].m_listReference = Series({10, 20, 30, 40});
        sheet.Tanks()[0].m_listTest = Series({25, 50});
        sheet.Tanks()[1].m_listReference = Series({10, 20, 30, 40});
        zv::CGraphsPpg& page = ShowGraphs();
        QVERIFY(page.m_btnGenerate->isEnabled());

        ClickTank(1);
        QCOMPARE(sheet.CurrentTankIndex(), 1);
        QVERIFY(!page.m_btnGenerate->isEnabled());
        // The button is disabled, so this click must show nothing.
        QTest::mouseClick(page.m_btnGenerate, Qt::LeftButton);
        QCOMPARE(m_previewer.m_nShown, 0);
        // Asking the sheet directly is refused too, with no message box and the status pane back
        // at "Ready".
        QVERIFY(!sheet.GenerateGraph());
        QCOMPARE(m_previewer.m_nShown, 0);
        QVERIFY(m_prompter.m_shown.empty());
        QCOMPARE(sheet.StatusBar()->GetPaneText(0), QStringLiteral("Ready"));
    }

    // "Export CSV..." writes the tank selected in the list beside the job, labelled with the
    // thresholds of the settings.
    void exportFollowsTheTankListAndTheSettings() {
        zv::testing::CTestDir dir;
        // The leak threshold is set to twice the reference level before the sheet reads its
        // profile.
        m_profile.Text("Test-Threshold", "Leak", "2");
        CVerizoPsh& sheet = Open();
        sheet.UserInfoPage().m_strUserFile = (dir / "acme.usr").string();
        QVERIFY(sheet.UpdateAllPages(false));
        sheet.Tanks()[1].m_listReference = Series({10, 20, 30});
        sheet.Tanks()[1].m_listTest = Series({35});
        zv::CGraphsPpg& page = ShowGraphs();
        // Tank 1 is not yet selected, and the selected tank has no samples, so export starts
        // disabled.
        QVERIFY(!page.m_btnExport->isEnabled());
        ClickTank(1);
        QVERIFY(page.m_btnExport->isEnabled());

        const std::string chosen = (dir / "chosen.csv").string();
        m_prompter.m_savePaths = {chosen};
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(m_prompter.m_saveDialogs.size(), std::size_t(1));
        QCOMPARE(m_prompter.m_saveDialogs[0].m_strInitialName, (dir / "acme-tank2.csv").string());
        QVERIFY(m_prompter.m_shown.empty());
        // 35 and 70 against twice the levels 20 and 40: no leak (at 1.5 times both would be).
        const std::string table = zv::testing::ReadFile(chosen);
        // Rows end in CRLF, and the sample columns use six decimals.
        QVERIFY2(table.find("\r\nTest,1,35.000000,70.000000,OK,OK\r\n") != std::string::npos,
                 table.c_str());
    }

    // The table never lands on a file the tester reads nor on anything but a regular file.
    void exportRefusesInputsAndFifos() {
        zv::testing::CTestDir dir;
        const std::string recording = (dir / "site.raw").string();
        zv::testing::WriteFile(recording, "2048\n");
        // The CSV name is a symlink to the recording, so writing through it would overwrite an
        // input.
        std::filesystem::create_symlink(recording, dir / "site.csv");
        // The FIFO is created with owner-only permissions; mkfifo returns 0 on success.
        QCOMPARE(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
        // This setting names the recording, which makes it a file the tester reads.
        m_profile.Text("Settings", "Debug-Test", recording);
        CVerizoPsh& sheet = Open();
        sheet.UserInfoPage().m_strUserFile = (dir / "acme.usr").string();
        QVERIFY(sheet.UpdateAllPages(false));
        sheet.Tanks()[1].m_listReference = Series({10, 20, 30});
        zv::CGraphsPpg& page = ShowGraphs();
        ClickTank(1);
        const std::string site = (dir / "site.csv").string();
        const std::string pipe = (dir / "pipe.csv").string();
        // The two scripted paths answer the two clicks in order.
        m_prompter.m_savePaths = {site, pipe};
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QTest::mouseClick(page.m_btnExport, Qt::LeftButton);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t(2));
        QVERIFY2(m_prompter.m_shown[0].text.find(site + " is the recording " + recording) !=
                     std::string::npos,
                 m_prompter.m_shown[0].text.c_str());
        QVERIFY2(
            m_prompter.m_shown[1].text.find(pipe + " is not a regular file.") != std::string::npos,
            m_prompter.m_shown[1].text.c_str());
        // The recording is unchanged and the FIFO still exists, so neither refused export wrote
        // anything.
        QCOMPARE(zv::testing::ReadFile(recording), std::string("2048\n"));
        QVERIFY(std::filesystem::is_fifo(dir / "pipe.csv"));
    }
};

QTEST_MAIN(GraphsSheetTest)
#include "graphs_sheet_test.moc"
