// The window's test archive, driven through the real sheet on virtual timers with an archive of
// the test's own: saves and finished runs are recorded, a broken archive is told in the status
// bar and the Archive dialog each time it keeps runs out, never in a box and never stopping a
// save, the Archive dialog finds and opens a job, a tank's history and its previous test come
// from the archive by the whole site, and the status bar counts what waits for a server away.
// The archive works on a thread of its own: a server that does not answer never holds up the
// window, a run it could not send waits in the queue, and a window closed with work still queued
// keeps its runs and takes no late answer.
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <memory>

#include "analysis/fake_profile.h"
#include "archive/archive.h"
#include "archive/archive_service.h"
#include "archive/silent_server.h"
#include "base/string_table.h"
#include "job/run_identity.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "report/report_data.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "support/test_files.h"
#include "wizard/archive_dlg.h"
#include "wizard/leak_test_ppg.h"
#include "wizard/reference_ppg.h"
#include "wizard/sheet_archive.h"
#include "wizard/tanks_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"

using namespace zv;
using zv::testing::CTestDir;
using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;
using zv::testing::SheetServices;

namespace {

constexpr int kPoints = 8;
constexpr int kDelayMs = 1000;
constexpr const char* kSite = "1 Harbour Road";

// A test run of tank at the site, as an earlier tester left it in the archive.
CArchiveRecord EarlierRun(const std::string& site, int tank, const std::string& started,
                          ERunKind kind, const std::string& status, double ratio) {
    CArchiveRecord record;
    record.m_strRunId = NewRunId();
    record.m_job.m_strUserFile = "/jobs/earlier.usr";
    record.m_job.m_strCustName = "Earlier Fuel";
    record.m_job.m_strSiteAddress = site;
    record.m_nTank = tank;
    record.m_kind = kind;
    record.m_strStarted = started;
    record.m_strStatus = status;
    record.m_samples = {{10.0, 20.0}, {10.5, 20.5}};
    if (kind == ERunKind::Test) {
        record.m_dMeanRatio12k = ratio;
        record.m_dMeanRatio25k = ratio + 0.1;
    }
    return record;
}

}  // namespace

class ArchiveWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestDir> m_dir;
    FakeProfile m_profile;
    ScriptedPrompter m_prompter;
    std::unique_ptr<SheetServices> m_services;
    std::unique_ptr<CVerizoPsh> m_sheet;
    std::string m_strArchive;

    // settle false: the window's own work only, the archive's answers left on their way.
    CVerizoPsh& Open(bool ownArchive = true,
                     std::optional<CServerDeadlines> deadlines = std::nullopt, bool settle = true) {
        m_services = std::make_unique<SheetServices>();
        CSheetServices services = m_services->Get();
        services.m_strArchiveFile = ownArchive ? m_strArchive : std::string();
        services.m_archiveDeadlines = deadlines;
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, services);
        m_sheet->show();
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        // The archive is opened once the window is up.
        QCoreApplication::processEvents();
        if (settle) {
            Settle();
        }
        return *m_sheet;
    }

    void RunToEnd(CAnalogInputPpg& page, bool settle = true) {
        m_sheet->Tabs()->setCurrentWidget(&page);
        page.StartButton()->click();
        QVERIFY(page.IsRunning());
        m_services->Timers().Advance(kPoints * kDelayMs + 3000);
        QVERIFY(!page.IsRunning());
        if (settle) {
            Settle();
        }
    }

    // The worker done and its answers shown.
    void Settle() { m_sheet->Archive().Settle(); }

    void SetJob(const std::string& customer, const std::string& site,
                const std::string& userFile = "") {
        CUserInfoPpg& user = m_sheet->UserInfoPage();
        user.m_strCustName = customer;
        user.m_strUserFile = userFile;
        QVERIFY(user.UpdateData(false));
        CTanksPpg& tanks = m_sheet->TanksPage();
        tanks.m_strSiteAddress = site;
        QVERIFY(tanks.UpdateData(false));
    }

    std::vector<CArchiveRecord> Kept(const std::string& text = "") {
        Settle();
        return m_sheet->Archive().Service().Search(text).m_records;
    }

    void Seed(const std::vector<CArchiveRecord>& records) {
        OpenSqliteArchive(m_strArchive)->Save(records);
    }

private slots:
    void init() {
        m_dir = std::make_unique<CTestDir>();
        m_strArchive = (*m_dir / "archive.sqlite").string();
        m_profile = FakeProfile();
        m_profile.Int("Test", "Points", kPoints)
            .Int("Test", "Delay", kDelayMs)
            .Int("Test-Ref", "Points", kPoints);
        m_prompter = ScriptedPrompter();
    }
    void cleanup() {
        m_sheet.reset();
        m_services.reset();
        m_dir.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    void finishedRunsAreRecordedAsTheyEnd() {
        CVerizoPsh& sheet = Open();
        SetJob("Acme Fuel", kSite, (*m_dir / "acme.usr").string());
        RunToEnd(sheet.ReferencePage());
        std::vector<CArchiveRecord> kept = Kept();
        QCOMPARE(kept.size(), std::size_t{1});
        QVERIFY(kept[0].m_kind == ERunKind::Reference);
        QCOMPARE(kept[0].m_strStatus, std::string("OK"));
        QCOMPARE(kept[0].m_nTank, 1);
        QCOMPARE(kept[0].m_job.m_strCustName, std::string("Acme Fuel"));

        RunToEnd(sheet.TestPage());
        kept = Kept();
        QCOMPARE(kept.size(), std::size_t{2});
        QVERIFY(kept[1].m_kind == ERunKind::Test);
        QCOMPARE(kept[1].m_strStatus, std::string("GOOD"));
        QCOMPARE(kept[1].m_samples.size(), std::size_t{kPoints});
        QVERIFY(m_prompter.m_shown.empty());
    }

    // A run named by its id from its start, with this tester's id, its samples as the job's
    // files keep them; a new reference after a Reset is a run of its own, and the first one
    // stays, superseded, in the tank's history.
    void aNewReferenceAfterAResetIsARunOfItsOwn() {
        const std::string tester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
        m_profile.Text("Archive", "Tester", tester);
        CVerizoPsh& sheet = Open();
        SetJob("Acme Fuel", kSite, (*m_dir / "acme.usr").string());
        CReferencePpg& reference = sheet.ReferencePage();
        RunToEnd(reference);
        const std::optional<CRunIdentity> first = sheet.Session().Tank(0).m_referenceRun;
        QVERIFY(first.has_value());
        QVERIFY(IsRunId(first->m_strId));
        QCOMPARE(first->m_strTester, tester);
        QVERIFY(!first->m_strStarted.empty() && !first->m_strEnded.empty());
        for (const CSample& sample : sheet.Session().Tank(0).m_listReference) {
            QCOMPARE(sample.m_dBand12k, StoredBandValue(sample.m_dBand12k));
            QCOMPARE(sample.m_dBand25k, StoredBandValue(sample.m_dBand25k));
        }

        m_prompter.m_answers.push_back(CPrompter::Answer::Ok);
        reference.ResetButton()->click();
        QCOMPARE(reference.SampleList().GetItemCount(), 0);
        RunToEnd(reference);
        const CRunIdentity second = *sheet.Session().Tank(0).m_referenceRun;
        QVERIFY(second.m_strId != first->m_strId);
        QCOMPARE(second.m_strReplaces, first->m_strId);
        QVERIFY(sheet.SaveUserFile((*m_dir / "acme.usr").string()));

        const std::vector<CArchiveRecord> kept = Kept();
        QCOMPARE(kept.size(), std::size_t{2});
        QCOMPARE(kept[0].m_strRunId, first->m_strId);
        QVERIFY(kept[0].m_bSuperseded);
        QCOMPARE(kept[1].m_strRunId, second.m_strId);
        QVERIFY(!kept[1].m_bSuperseded);
        QCOMPARE(kept[1].m_strTester, tester);
        CHistoryDlg* dialog = sheet.Archive().ShowHistory(0);
        Settle();
        QCOMPARE(dialog->Table()->rowCount(), 2);
        QCOMPARE(dialog->Table()->item(0, 6)->text(), QStringLiteral("superseded"));
        QCOMPARE(dialog->Table()->item(1, 6)->text(), QString());
        dialog->close();
    }

    void aSaveRecordsTheJob() {
        CVerizoPsh& sheet = Open();
        SetJob("Acme Fuel", kSite);
        RunToEnd(sheet.ReferencePage());
        RunToEnd(sheet.TestPage());
        const std::string path = (*m_dir / "acme.usr").string();
        QVERIFY(sheet.SaveUserFile(path));
        std::vector<std::string> files;
        for (const CArchiveRecord& record : Kept("ACME")) {
            files.push_back(record.m_job.m_strUserFile);
        }
        // Runs of a job with no file yet are kept with it at its first save, once.
        QCOMPARE(files, std::vector<std::string>(2, path));
        QVERIFY(Kept("nobody").empty());
    }

    void anUnusableArchiveIsToldEachTimeARunIsLostAndTheJobIsStillWritten() {
        // A data folder that is a plain file: no archive can be made below it.
        const std::string plain = (*m_dir / "plain").string();
        zv::testing::WriteFile(plain, "x");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(plain));
        CVerizoPsh& sheet = Open(false);
        QLabel* message = sheet.Archive().MessageLabel();
        // Said when the window opens, before any run is lost.
        QVERIFY(!message->isHidden());
        QVERIFY(message->text().contains(QStringLiteral("test archive")));
        SetJob("Acme Fuel", kSite, (*m_dir / "first.usr").string());
        message->clear();
        RunToEnd(sheet.ReferencePage());
        QVERIFY(!message->isHidden());
        QVERIFY(message->text().contains(QStringLiteral("test archive")));
        CArchiveDlg* dialog = sheet.Archive().ShowArchive();
        Settle();
        QVERIFY(!dialog->Fault()->isHidden());
        QCOMPARE(dialog->Fault()->text(), message->text());

        // Every lost save is told again, the open dialog too.
        const std::string first = (*m_dir / "first.usr").string();
        const std::string second = (*m_dir / "second.usr").string();
        for (const std::string& path : {first, second}) {
            message->clear();
            dialog->ShowFault("");
            QVERIFY(sheet.SaveUserFile(path));
            Settle();
            QVERIFY(std::filesystem::is_regular_file(path));
            QVERIFY(!message->isHidden());
            QVERIFY(message->text().contains(QStringLiteral("test archive")));
            QVERIFY(!dialog->Fault()->isHidden());
        }
        dialog->close();
        QVERIFY(m_prompter.m_shown.empty());
        QVERIFY(sheet.Archive().QueueLabel()->isHidden());

        // The folder put right: the runs are kept again and the word goes.
        std::filesystem::remove(plain);
        QVERIFY(sheet.SaveUserFile(first));
        Settle();
        QVERIFY(message->isHidden());
        QVERIFY(sheet.Archive().LastFault().empty());
    }

    void aTextTheArchiveHadToChangeIsSaid() {
        CVerizoPsh& sheet = Open();
        SetJob(std::string("Acme\0Fuel", 9), kSite, (*m_dir / "acme.usr").string());
        RunToEnd(sheet.ReferencePage());
        QLabel* message = sheet.Archive().MessageLabel();
        QVERIFY(!message->isHidden());
        QVERIFY(message->text().contains(QStringLiteral("U+FFFD")));
        QCOMPARE(Kept("acme").size(), std::size_t{1});
    }

    void theArchiveDialogFindsARecordAndOpensItsJob_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }
    void theArchiveDialogFindsARecordAndOpensItsJob() {
        QFETCH(bool, byKey);
        CVerizoPsh& sheet = Open();
        SetJob("Acme Fuel", kSite);
        const std::string path = (*m_dir / "acme.usr").string();
        sheet.UserInfoPage().m_strUserFile = path;
        QVERIFY(sheet.UserInfoPage().UpdateData(false));
        QVERIFY(sheet.SaveUserFile(path));
        // A run of a named job and its save afterwards are one record.
        RunToEnd(sheet.ReferencePage());
        QVERIFY(sheet.SaveUserFile(path));
        Settle();
        Seed({EarlierRun("9 Other Street", 2, "2019-01-01T09:00:00", ERunKind::Test, "FAIL", 2.0)});
        // Another job in the window; the open path offers to save first, as always.
        m_prompter.m_answers = {CPrompter::Answer::No, CPrompter::Answer::No};
        QVERIFY(sheet.OpenJobFile((*m_dir / "other.usr").string()));
        QCOMPARE(sheet.UserInfoPage().m_strUserFile, (*m_dir / "other.usr").string());

        QVERIFY(sheet.Archive().ArchiveAction() != nullptr);
        CArchiveDlg* dialog = sheet.Archive().ShowArchive();
        QVERIFY(dialog->isVisible());
        Settle();
        QCOMPARE(dialog->Table()->rowCount(), 2);
        // Customer, site and description are searched in any letter case.
        dialog->SearchBox()->setText("harbour ROAD");
        Settle();
        QCOMPARE(dialog->Table()->rowCount(), 1);
        dialog->SearchBox()->setText("other street");
        Settle();
        QCOMPARE(dialog->Table()->rowCount(), 1);
        // Typed on while a search is out: the last text is the one answered.
        dialog->SearchBox()->setText("a");
        dialog->SearchBox()->setText("aC");
        dialog->SearchBox()->setText("aCmE");
        Settle();
        QCOMPARE(dialog->Table()->rowCount(), 1);
        QCOMPARE(dialog->Table()->item(0, 1)->text(), QStringLiteral("Acme Fuel"));
        QCOMPARE(dialog->Table()->item(0, 10)->text(), QString::fromStdString(path));

        QTableWidget* table = dialog->Table();
        table->setCurrentCell(0, 0);
        if (byKey) {
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            const QRect cell = table->visualItemRect(table->item(0, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QCOMPARE(sheet.UserInfoPage().m_strUserFile, path);
        QCOMPARE(sheet.UserInfoPage().m_strCustName, std::string("Acme Fuel"));
        QVERIFY(!dialog->isVisible());
    }

    // The start of a run reads as the record dates a test, and sorts by time, not by the text
    // (12/01/2020 before 06/01/2021, and 1 PM after 9 AM).
    void theTableDatesRunsAsTheRecordAndSortsByTime() {
        Seed({EarlierRun(kSite, 1, "2021-06-01T13:05:00", ERunKind::Test, "GOOD", 1.0),
              EarlierRun(kSite, 1, "2020-12-01T09:00:00", ERunKind::Test, "GOOD", 1.0),
              EarlierRun(kSite, 1, "2021-06-01T09:30:00", ERunKind::Test, "FAIL", 1.0)});
        CVerizoPsh& sheet = Open();
        CArchiveDlg* dialog = sheet.Archive().ShowArchive();
        Settle();
        QTableWidget* table = dialog->Table();
        QCOMPARE(table->rowCount(), 3);
        table->sortByColumn(0, Qt::AscendingOrder);
        const QStringList ascending = {"12/01/2020 09:00AM", "06/01/2021 09:30AM",
                                       "06/01/2021 01:05PM"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(table->item(row, 0)->text(), ascending[row]);
        }
        table->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(table->item(0, 0)->text(), ascending[2]);
        dialog->close();
    }

    void theTableSortsNumbersByValue() {
        Seed({EarlierRun(kSite, 1, "2021-01-01T09:00:00", ERunKind::Test, "GOOD", 10.0),
              EarlierRun(kSite, 1, "2022-01-01T09:00:00", ERunKind::Test, "GOOD", 9.0)});
        CVerizoPsh& sheet = Open();
        CArchiveDlg* dialog = sheet.Archive().ShowArchive();
        Settle();
        dialog->Table()->sortByColumn(8, Qt::AscendingOrder);
        QCOMPARE(dialog->Table()->item(0, 8)->text(), QStringLiteral("9.00"));
        QCOMPARE(dialog->Table()->item(1, 8)->text(), QStringLiteral("10.00"));
        dialog->close();
    }

    void theHistoryListsTheTanksRunsOldestFirst() {
        Seed(
            {EarlierRun(kSite, 1, "2023-06-01T10:00:00", ERunKind::Test, "FAIL", 1.5),
             EarlierRun(kSite, 1, "2021-06-01T10:00:00", ERunKind::Reference, "OK", 0.0),
             EarlierRun(kSite, 1, "2021-06-01T11:00:00", ERunKind::Test, "GOOD", 1.1),
             EarlierRun(kSite, 2, "2022-06-01T10:00:00", ERunKind::Test, "GOOD", 1.2),
             EarlierRun("2 Mill Lane", 1, "2022-06-01T10:00:00", ERunKind::Test, "GOOD", 1.3),
             EarlierRun("11 Harbour Road", 1, "2022-07-01T10:00:00", ERunKind::Test, "FAIL", 1.4)});
        CVerizoPsh& sheet = Open();
        SetJob("Acme Fuel", kSite);
        sheet.TankList()->setCurrentItem(sheet.TankList()->topLevelItem(0));
        QAction* history = sheet.Archive().HistoryAction();
        QVERIFY(sheet.TankList()->actions().contains(history));
        history->trigger();
        auto* dialog = sheet.findChild<CHistoryDlg*>();
        QVERIFY(dialog != nullptr);
        Settle();
        QTableWidget* table = dialog->Table();
        QCOMPARE(dialog->Site()->text(), QStringLiteral("Site: 1 Harbour Road"));
        QCOMPARE(table->rowCount(), 3);
        const QStringList expected[] = {
            {"06/01/2021 10:00AM", "reference", "OK", "", "", kSite, ""},
            {"06/01/2021 11:00AM", "test", "GOOD", "1.10", "1.20", kSite, ""},
            {"06/01/2023 10:00AM", "test", "FAIL", "1.50", "1.60", kSite, ""}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 6; ++column) {
                QCOMPARE(table->item(row, column)->text(), expected[row][column]);
            }
        }
        // Two tests with ratios, in time order.
        const auto& points = dialog->Chart()->Points12k();
        QCOMPARE(points.size(), std::size_t{2});
        QVERIFY(points[0].m_dTime < points[1].m_dTime);
        QCOMPARE(points[1].m_dRatio, 1.5);
        QVERIFY(!dialog->Chart()->grab().isNull());
        dialog->close();
    }

    void aJobWithoutASiteHasNoHistory() {
        Seed({EarlierRun(kSite, 1, "2021-06-01T11:00:00", ERunKind::Test, "GOOD", 1.1)});
        CVerizoPsh& sheet = Open();
        CHistoryDlg* dialog = sheet.Archive().ShowHistory(0);
        QCOMPARE(dialog->Table()->rowCount(), 0);
        QVERIFY(!dialog->Note()->text().isEmpty());
        dialog->close();
    }

    void theRecordNamesThePreviousTest() {
        Seed({EarlierRun(kSite, 1, "2020-05-04T10:00:00", ERunKind::Test, "FAIL", 1.9),
              EarlierRun(kSite, 1, "2019-05-04T10:00:00", ERunKind::Test, "GOOD", 1.0),
              EarlierRun("11 Harbour Road", 1, "2021-05-04T10:00:00", ERunKind::Test, "GOOD", 1.0),
              EarlierRun(kSite, 2, "2021-05-04T10:00:00", ERunKind::Test, "GOOD", 1.0)});
        CVerizoPsh& sheet = Open();
        SetJob("Acme Fuel", kSite);
        RunToEnd(sheet.ReferencePage());
        RunToEnd(sheet.TestPage());
        const std::optional<CReportContents> report = PrepareReport(sheet.ReportSource());
        QVERIFY(report.has_value());
        QVERIFY(report->m_record.has_value());
        // The test just run is archived too, but it is no previous test of itself.
        QCOMPARE(report->m_record->m_fields[kRecPreviousTest],
                 std::string("05/04/2020 10:00AM, FAIL, at 1 Harbour Road"));
        QCOMPARE(sheet.ReportSource().PreviousTestText(2), std::string());
    }

    void theStatusBarCountsWhatWaitsForTheServer() {
        m_profile.Text("Archive", "Url", "host=/nonexistent dbname=x");
        CVerizoPsh& sheet = Open();
        QLabel* queue = sheet.Archive().QueueLabel();
        QVERIFY(queue->isHidden());
        SetJob("Acme Fuel", kSite, (*m_dir / "acme.usr").string());
        RunToEnd(sheet.ReferencePage());
        QCOMPARE(queue->text(), QStringLiteral("1 record waiting for the archive server"));
        QVERIFY(!queue->isHidden());
        RunToEnd(sheet.TestPage());
        QCOMPARE(queue->text(), QStringLiteral("2 records waiting for the archive server"));
        // A server away is no fault to tell.
        QVERIFY(m_prompter.m_shown.empty());
    }
    // A server that takes connections and never answers, with its deadlines as they ship: the
    // runs end, the record is made and a tank's history opens at once, the report saying that
    // the previous test is not known; closed then, the window keeps both runs in the queue.
    void aSilentServerNeverHoldsUpTheWindow() {
        zv::testing::CSilentServer server;
        QVERIFY(!server.Url().empty());
        m_profile.Text("Archive", "Url", server.Url());
        CVerizoPsh& sheet = Open(true, std::nullopt, false);
        QElapsedTimer clock;
        clock.start();
        SetJob("Acme Fuel", kSite, (*m_dir / "acme.usr").string());
        RunToEnd(sheet.ReferencePage(), false);
        RunToEnd(sheet.TestPage(), false);
        const std::optional<CReportContents> report = PrepareReport(sheet.ReportSource());
        QVERIFY(report.has_value() && report->m_record.has_value());
        QCOMPARE(report->m_record->m_fields[kRecPreviousTest],
                 std::string("not known, the archive is not reachable"));
        CHistoryDlg* history = sheet.Archive().ShowHistory(0);
        QVERIFY(history->isVisible());
        QCOMPARE(history->Note()->text(), QStringLiteral("Searching the archive..."));
        // The server's first deadline is 5 s: a window that waited on it would be past it.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(server.Connections() >= 1);

        m_sheet.reset();
        CArchiveConfig config;
        config.m_strFile = m_strArchive;
        config.m_strUrl = server.Url();
        std::unique_ptr<CArchive> queue = OpenArchive(config);
        QCOMPARE(queue->QueuedCount(), 2LL);
    }

    // The same with short deadlines, waited out: the answers come to the window later, and none
    // to a dialog closed before.
    void theAnswersOfASilentServerComeLater() {
        zv::testing::CSilentServer server;
        m_profile.Text("Archive", "Url", server.Url());
        CServerDeadlines deadlines;
        deadlines.m_connect = std::chrono::milliseconds(200);
        deadlines.m_statement = std::chrono::milliseconds(200);
        CVerizoPsh& sheet = Open(true, deadlines);
        SetJob("Acme Fuel", kSite, (*m_dir / "acme.usr").string());
        RunToEnd(sheet.ReferencePage());
        QCOMPARE(sheet.Archive().QueueLabel()->text(),
                 QStringLiteral("1 record waiting for the archive server"));
        QVERIFY(sheet.Archive().MessageLabel()->isHidden());

        CHistoryDlg* history = sheet.Archive().ShowHistory(0);
        QCOMPARE(history->Table()->rowCount(), 0);
        QCOMPARE(history->Note()->text(), QStringLiteral("Searching the archive..."));
        QPointer<CArchiveDlg> closed = sheet.Archive().ShowArchive();
        closed->close();
        delete closed.data();
        QPointer<CHistoryDlg> gone = sheet.Archive().ShowHistory(0);
        delete gone.data();
        Settle();
        // The server could not be asked: said in the dialog, not as runs found or none.
        QVERIFY(!history->Note()->text().isEmpty());
        QVERIFY(history->Note()->text() != QStringLiteral("Searching the archive..."));
        QVERIFY(history->Note()->text() !=
                QString::fromStdString(LoadString(kIdsArchiveHistoryNone)));
        history->close();
    }
};

QTEST_MAIN(ArchiveWindowTest)
#include "archive_window_test.moc"
