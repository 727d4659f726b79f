// The File menu of the real sheet driven by its keys, with the user's answers scripted and a
// state file of the test's own: each entry does its job, only a real change asks to save, and
// every job saved or opened joins Open Recent.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "analysis/fake_profile.h"
#include "job/user_file.h"
#include "report/report_files.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "test_job.h"
#include "wizard/press_ppg.h"
#include "wizard/recent_jobs_menu.h"
#include "wizard/reference_ppg.h"
#include "wizard/sheet_archive.h"
#include "wizard/sheet_menus.h"
#include "wizard/sheet_reports.h"
#include "wizard/tanks_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"
#include "wizard/window_state.h"

using zv::CPrompter;
using zv::CSheetMenus;
using zv::CVerizoPsh;
using zv::CWindowState;
using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;
using Answer = CPrompter::Answer;

// QTest data columns and QFETCH need these registered metatypes to carry prompter answers and
// standard keys.
Q_DECLARE_METATYPE(CPrompter::Answer)
Q_DECLARE_METATYPE(QKeySequence::StandardKey)

namespace {

using zv::testing::kJuly4th2011;

// Turns load errors into warnings, so a failed read shows in the test log while CustomerIn still
// returns its marker.
struct Warn : zv::CErrorReporter {
    void ReportError(const std::string& text) override { qWarning("%s", text.c_str()); }
};

// A job for "Smith Fuel" with a described, measured and judged tank 2.
void WriteJob(const std::string& path) {
    // Tank index 1 gets 11 reference samples, 20 test samples and a GOOD result, so later checks
    // have a full tank to compare against. A failed write stops the whole run with qFatal, because
    // every caller depends on the file.
    zv::CJobData job;
    job.m_strCustName = "Smith Fuel";
    job.m_strCustState = "TX";
    job.m_strSiteAddress = "12 Depot Rd";
    zv::CTankArray tanks = zv::testing::FourTanks();
    tanks[0].m_strDescription = "Diesel";
    tanks[1].m_strDescription = "Gasoline";
    tanks[1].m_dBeginBottlePressure = 12.5;
    tanks[1].m_dEndTankPressure = 0.75;
    tanks[1].m_listReference.assign(11, {51.5, 52.25});
    tanks[1].m_listTest.assign(20, {55.5, 53.25});
    tanks[1].SetResultWord("GOOD");
    if (!zv::testing::WriteTestJob(path, job, tanks)) {
        qFatal("cannot write the job %s", path.c_str());
    }
}

// Reads the job back from disk. "(unreadable)" is what a never-written path yields, and
// saveAndCloseAsksOnce compares against it.
std::string CustomerIn(const std::string& path) {
    zv::CJobData job;
    zv::CTankArray tanks;
    Warn reporter;
    return zv::LoadUserFile(path, job, tanks, reporter) ? job.m_strCustName : "(unreadable)";
}

}  // namespace

class FileMenuTest : public QObject {
    Q_OBJECT

private:
    // Every job, recording and state file lives under this directory. init deletes its state
    // folder, so each test starts with no recent jobs.
    QTemporaryDir m_dir;
    FakeProfile m_profile;
    ScriptedPrompter m_prompter;
    zv::testing::SheetServices m_services;
    // The sheet is handed a raw pointer to this state, so cleanup destroys the sheet before the
    // state.
    std::unique_ptr<CWindowState> m_state;
    std::unique_ptr<CVerizoPsh> m_sheet;
    // Open copies these into the sheet's services, so a test must set them before calling Open.
    std::vector<zv::CProtectedFile> m_testerFiles;

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string StatePath() const { return Path("state/Zevodu.state"); }

    // Each call builds a fresh state from the file and a fresh sheet, replacing any earlier ones.
    // The sheet runs on a fixed clock and is shown and exposed, so keys and clicks sent afterwards
    // reach a visible window.
    CVerizoPsh& Open() {
        m_state = std::make_unique<CWindowState>(StatePath());
        m_state->Load();
        zv::CSheetServices services = m_services.Get();
        services.m_testerFiles = m_testerFiles;
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, services);
        m_sheet->SetClock([] { return kJuly4th2011; });
        m_sheet->SetWindowState(m_state.get());
        m_sheet->show();
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        return *m_sheet;
    }

    CSheetMenus& Menus() { return m_sheet->Menus(); }

    // Presses the entry's first key in the window, as the user would.
    void Press(QAction* action) {
        // value(0) is empty when the entry has no key, so the check fails instead of silently
        // sending nothing.
        const QKeySequence key = action->shortcuts().value(0);
        QVERIFY(!key.isEmpty());
        QTest::keySequence(m_sheet.get(), key);
    }

    QLineEdit* Customer() { return m_sheet->UserInfoPage().findChild<QLineEdit*>("1024"); }

    // Switches to the page first so the field is on the shown tab, then types key by key as a user
    // would. The later IsModified checks show that this typing marks the job changed.
    void TypeCustomer(const QString& text) {
        m_sheet->Tabs()->setCurrentWidget(&m_sheet->UserInfoPage());
        Customer()->clear();
        QTest::keyClicks(Customer(), text);
    }

    // The recent jobs as the menu shows them and as the state file keeps them.
    void CheckRecentFirst(const std::string& path) {
        QMenu* menu = m_sheet->RecentJobs().Menu();
        QVERIFY(!menu->actions().isEmpty());
        QCOMPARE(menu->actions().first()->data().toString(), QString::fromStdString(path));
        CWindowState kept(StatePath());
        kept.Load();
        QVERIFY(!kept.RecentJobs().empty());
        QCOMPARE(kept.RecentJobs().front(), path);
    }

    // Clicks the centre of the row's rectangle in the viewport, the way a user picks a tank.
    void ClickTank(int row) {
        QTreeWidget* list = m_sheet->TankList();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    // Runs before each test. It resets the profile and the scripted prompter's answers, paths and
    // records, so no test sees another's script.
    void init() {
        m_profile = FakeProfile();
        m_prompter = ScriptedPrompter();
        m_testerFiles.clear();
        std::filesystem::remove_all(Path("state"));
    }
    // Runs after each test. The sheet is destroyed before the state it points to.
    void cleanup() {
        if (m_sheet) {
            // Whatever a test left changed is dropped without a box.
            m_sheet->Session().SetModified(false);
        }
        m_sheet.reset();
        m_state.reset();
    }

    // --- the entries

    void entriesAndTheirKeys_data() {
        // Each row holds the menu text with its & mnemonic, the platform's standard key, and the
        // key expected when the platform has none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence::StandardKey>("standard");
        QTest::addColumn<QKeySequence>("usual");
        QTest::newRow("New") << "&New" << QKeySequence::New << QKeySequence("Ctrl+N");
        QTest::newRow("Open") << "&Open..." << QKeySequence::Open << QKeySequence("Ctrl+O");
        QTest::newRow("Save") << "&Save" << QKeySequence::Save << QKeySequence("Ctrl+S");
        QTest::newRow("Save As") << "Save &As..." << QKeySequence::SaveAs
                                 << QKeySequence("Ctrl+Shift+S");
        QTest::newRow("Print Report")
            << "&Print Report..." << QKeySequence::Print << QKeySequence("Ctrl+P");
        QTest::newRow("Exit") << "E&xit" << QKeySequence::Quit << QKeySequence("Ctrl+Q");
        QTest::newRow("Manual") << "Zevodu &Manual" << QKeySequence::HelpContents
                                << QKeySequence("F1");
    }
    void entriesAndTheirKeys() {
        QFETCH(QString, name);
        QFETCH(QKeySequence::StandardKey, standard);
        QFETCH(QKeySequence, usual);
        CVerizoPsh& sheet = Open();
        QAction* found = nullptr;
        // Searches the window's own actions, whose keys work while the window has focus.
        for (QAction* action : sheet.actions()) {
            if (action->text() == name) {
                found = action;
            }
        }
        QVERIFY2(found != nullptr, qPrintable(name));
        // The platform's keys, and the usual one where the platform names none.
        for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
            QVERIFY(found->shortcuts().contains(key));
        }
        QVERIFY(found->shortcuts().contains(usual));

        // Every key of the entry reaches it from the window. On an unchanged job with every
        // dialog cancelled the entries do no harm; Exit closes the window, shown again here.
        for (const QKeySequence& key : found->shortcuts()) {
            // A fresh spy for each key, so a key that fires the entry twice, or not at all, fails
            // with that key named.
            QSignalSpy triggered(found, &QAction::triggered);
            QTest::keySequence(&sheet, key);
            QVERIFY2(triggered.count() == 1, qPrintable(key.toString()));
            // Exit hides the window, so it is shown again before the next key is sent.
            if (!sheet.isVisible()) {
                sheet.show();
                QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            }
        }
    }

    void fileMenuInOrder() {
        CVerizoPsh& sheet = Open();
        // The first action of the menu bar carries the File menu.
        QMenu* file = sheet.findChild<QMenuBar*>()->actions().first()->menu();
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QStringList texts;
        for (QAction* action : file->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        const QStringList expected = {
            "&New", "&Open...",         "Open &Recent", "-", "&Save", "Save &As...",
            "-",    "&Print Report...", texts.value(8), "-", "E&xit"};
        QCOMPARE(texts, expected);
        QCOMPARE(file->actions()[8], sheet.Archive().ArchiveAction());
        // About is in the Help menu, on no key.
        QVERIFY(sheet.AboutAction()->shortcuts().isEmpty());
    }

    void newClearsTheJob() {
        m_profile.Text("Contractor", "Name", "Tenvik Service");
        const std::string path = Path("Smith.usr");
        WriteJob(path);
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(path));
        // Selecting tank 2 and typing a customer makes the job changed before New is pressed.
        ClickTank(1);
        TypeCustomer("Jones Oil");

        // The changes are offered for saving first; Cancel keeps everything.
        Press(Menus().NewAction());
        // Exactly one box, naming the opened path. No answer is scripted, and the typed customer
        // stays.
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{"Save changes to " + path + "?"});
        QCOMPARE(Customer()->text(), QStringLiteral("Jones Oil"));

        m_prompter.m_shown.clear();
        m_prompter.m_answers = {Answer::No};
        Press(Menus().NewAction());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QCOMPARE(Customer()->text(), QString());
        QCOMPARE(sheet.UserInfoPage().findChild<QLineEdit*>("1022")->text(), QString());
        QCOMPARE(sheet.UserInfoPage().findChild<QLineEdit*>("1029")->text(),
                 QStringLiteral("Tenvik Service"));
        QCOMPARE(sheet.TanksPage().findChild<QLineEdit*>("1003")->text(), QString());
        // After New the first tank is selected again and every tank is emptied.
        QCOMPARE(sheet.CurrentTankIndex(), 0);
        for (const zv::CTankInfo& tank : sheet.Tanks()) {
            QVERIFY(tank.m_listReference.empty());
            QCOMPARE(tank.m_strDescription, std::string());
        }
        QCOMPARE(sheet.TankList()->topLevelItem(1)->text(0), QString());
        QVERIFY(!sheet.IsModified());
        // No did not save, so the file on disk still holds the old customer.
        QCOMPARE(CustomerIn(path), std::string("Smith Fuel"));

        // The first save of the new job asks where, and it joins the recent jobs.
        TypeCustomer("New Customer");
        // The chosen name has no extension. The dialog's default extension "usr" makes the file
        // Fresh.usr.
        const std::string chosen = Path("Fresh");
        m_prompter.m_savePaths = {chosen};
        Press(Menus().SaveAction());
        QCOMPARE(m_prompter.m_saveDialogs.size(), std::size_t{1});
        QCOMPARE(m_prompter.m_saveDialogs[0].m_strDefaultExtension, std::string("usr"));
        QCOMPARE(CustomerIn(chosen + ".usr"), std::string("New Customer"));
        QCOMPARE(sheet.UserInfoPage().m_strUserFile, chosen + ".usr");
        QCOMPARE(sheet.UserInfoPage().findChild<QLineEdit*>("1022")->text().toStdString(),
                 chosen + ".usr");
        CheckRecentFirst(chosen + ".usr");
        // After the save, closing asks nothing.
        m_prompter.m_shown.clear();
        QVERIFY(sheet.close());
        QVERIFY(m_prompter.m_shown.empty());
    }

    // A named job saves in place, with no box and no dialog. The edited description and customer
    // are written, and the 20 test samples from WriteJob survive the round trip.
    void saveWritesWhatThePagesShow() {
        const std::string path = Path("Smith.usr");
        WriteJob(path);
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(path));
        ClickTank(1);
        sheet.Tabs()->setCurrentWidget(&sheet.TanksPage());
        auto* description = sheet.TanksPage().findChild<QLineEdit*>("1038");
        description->clear();
        QTest::keyClicks(description, "Gasoline, east");
        TypeCustomer("Smith & Sons");
        QVERIFY(sheet.IsModified());

        Press(Menus().SaveAction());
        QVERIFY(m_prompter.m_shown.empty());
        QVERIFY(m_prompter.m_saveDialogs.empty());
        QVERIFY(!sheet.IsModified());
        QCOMPARE(CustomerIn(path), std::string("Smith & Sons"));
        zv::CJobData job;
        zv::CTankArray tanks;
        Warn reporter;
        QVERIFY(zv::LoadUserFile(path, job, tanks, reporter));
        QCOMPARE(tanks[1].m_strDescription, std::string("Gasoline, east"));
        QCOMPARE(tanks[1].m_listTest.size(), std::size_t{20});
        // Column 2 of the tank list shows the new description.
        QCOMPARE(sheet.TankList()->topLevelItem(1)->text(2), QStringLiteral("Gasoline, east"));
        CheckRecentFirst(path);

        // Saved, the job closes without a question.
        QVERIFY(sheet.close());
        QVERIFY(m_prompter.m_shown.empty());
    }

    void saveRefusedByAPageWritesNothing() {
        const std::string path = Path("Smith.usr");
        WriteJob(path);
        // Taken before any edit, so an unchanged write time proves the refused save wrote nothing.
        const auto written = std::filesystem::last_write_time(path);
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(path));
        sheet.Tabs()->setCurrentWidget(&sheet.BeginPressPage());
        auto* bottle = sheet.BeginPressPage().findChild<QLineEdit*>("1039");
        bottle->clear();
        // An entry that is not a number makes the pressure page refuse the save, with one box
        // naming the field and the text typed.
        QTest::keyClicks(bottle, "4,2x");
        Press(Menus().SaveAction());
        QCOMPARE(m_prompter.Texts(),
                 std::vector<std::string>{
                     "Input Beginning Bottle Pressure: \"4,2x\" is not a pressure in psi."});
        QCOMPARE(std::filesystem::last_write_time(path), written);
        QVERIFY(sheet.IsModified());
    }

    // No save path is scripted for the first press, so its dialog is cancelled. That dialog starts
    // on the opened file's path.
    void saveAsAsksAndWritesElsewhere() {
        const std::string first = Path("First.usr");
        const std::string second = Path("Second.usr");
        WriteJob(first);
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(first));
        TypeCustomer("Second Fuel");

        // A cancelled dialog writes nothing and keeps the job as it was.
        Press(Menus().SaveAsAction());
        QCOMPARE(m_prompter.m_saveDialogs.size(), std::size_t{1});
        QCOMPARE(m_prompter.m_saveDialogs[0].m_strInitialName, first);
        QVERIFY(!std::filesystem::exists(second));
        QVERIFY(sheet.IsModified());

        // Second.usr is written, First.usr keeps its customer, and a Second.cf2 with the same stem
        // appears beside it. The job now belongs to Second.usr and is unchanged.
        m_prompter.m_savePaths = {second};
        Press(Menus().SaveAsAction());
        QCOMPARE(CustomerIn(second), std::string("Second Fuel"));
        QCOMPARE(CustomerIn(first), std::string("Smith Fuel"));
        QVERIFY(std::filesystem::exists(Path("Second.cf2")));
        QCOMPARE(sheet.UserInfoPage().m_strUserFile, second);
        QVERIFY(!sheet.IsModified());
        CheckRecentFirst(second);
        QVERIFY(m_prompter.m_shown.empty());
    }

    // Save As never lands on a file the tester reads: a box names it and the file stays.
    void saveAsRefusesTheTestersFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        QTest::newRow("settings file") << "Zevodu.conf" << "the settings file";
        QTest::newRow("recording in use") << "site.raw" << "the recording";
        QTest::newRow("archive's -wal") << "archive.sqlite-wal" << "the test archive";
    }
    // The settings file is named through the tester files, and the recording through the profile
    // key the sheet reads. Both are written first so they exist. The -wal row targets the archive
    // path from the services plus "-wal", which may not exist; the test then only checks that it
    // was not created.
    void saveAsRefusesTheTestersFiles() {
        QFETCH(QString, name);
        QFETCH(QString, what);
        const std::string archive = m_services.Get().m_strArchiveFile;
        const std::string target =
            name.endsWith("-wal") ? archive + "-wal" : Path(qPrintable(name));
        m_testerFiles = {{Path("Zevodu.conf"), "the settings file " + Path("Zevodu.conf")}};
        m_profile.Text("Settings", "Debug-Reference", Path("site.raw"));
        zv::testing::WriteFile(Path("Zevodu.conf"), "[Test]\n");
        zv::testing::WriteFile(Path("site.raw"), "2048\n2048\n");
        const std::string first = Path("First.usr");
        WriteJob(first);
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(first));
        TypeCustomer("Second Fuel");

        const bool existed = std::filesystem::exists(target);
        const std::string before = existed ? zv::testing::ReadFile(target) : "";
        m_prompter.m_savePaths = {target};
        Press(Menus().SaveAsAction());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        const std::string box = m_prompter.Texts().front();
        // rfind at position 0 is a starts-with test: the box must begin with the target path and
        // what the file is.
        QVERIFY2(box.rfind(target + " is " + what.toStdString(), 0) == 0, box.c_str());
        QCOMPARE(std::filesystem::exists(target), existed);
        if (existed) {
            QCOMPARE(zv::testing::ReadFile(target), before);
        }
        // After the refusal the job stays on First.usr, still changed, and First.usr keeps its
        // customer.
        QCOMPARE(sheet.UserInfoPage().m_strUserFile, first);
        QVERIFY(sheet.IsModified());
        QCOMPARE(CustomerIn(first), std::string("Smith Fuel"));
    }

    // A report printed to a file or a table exported from the window never lands on the job's
    // files as read (stored names included) nor on the tester's own.
    void reportFilesRefuseWhatTheTesterReads() {
        // Set before Open, which copies the tester files into the sheet's services.
        m_testerFiles = {{Path("Zevodu.conf"), "the settings file " + Path("Zevodu.conf")}};
        const std::string first = Path("First.usr");
        WriteJob(first);
        zv::testing::WriteFile(Path("K.pdf"), "tank 2\n");
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(first));
        // Tank 2 as a load reads it when its derived file is unusable.
        sheet.Tanks()[1].m_strSampleFile = "K.pdf";
        const struct {
            std::string path;
            std::string refusal;
        } cases[] = {
            {Path("K.pdf"), Path("K.pdf") + " is a file of the job (" + Path("K.pdf") + ")"},
            {Path("First.ul2"),
             Path("First.ul2") + " is a file of the job (" + Path("First.ul2") + ")"},
            {Path("Zevodu.conf"), Path("Zevodu.conf") + " is the settings file"},
            {Path("First-2.pdf"), ""},
        };
        for (const auto& c : cases) {
            // An empty expectation means the path must pass. Otherwise the refusal must begin with
            // the expected text.
            const std::string refusal = sheet.Reports().OutputRefusalOf(c.path);
            QVERIFY2(c.refusal.empty() ? refusal.empty() : refusal.rfind(c.refusal, 0) == 0,
                     refusal.c_str());
        }
        // The refusal check only inspects; the sample file's contents are left as they were.
        QCOMPARE(zv::testing::ReadFile(Path("K.pdf")), std::string("tank 2\n"));
    }

    void exitClosesTheWindow_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("unchanged: no question") << false << Answer::Cancel << true;
        QTest::newRow("changed, No") << true << Answer::No << true;
        QTest::newRow("changed, Cancel") << true << Answer::Cancel << false;
    }
    void exitClosesTheWindow() {
        QFETCH(bool, modified);
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        CVerizoPsh& sheet = Open();
        if (modified) {
            TypeCustomer("Smith");
        }
        m_prompter.m_answers = {answer};
        Press(Menus().ExitAction());
        // A box appears only when the job was changed. With Cancel the window stays shown.
        QCOMPARE(m_prompter.m_shown.size(), std::size_t(modified ? 1 : 0));
        QCOMPARE(sheet.isVisible(), !closes);
    }

    void printReportShowsThePreviewOrSaysWhy() {
        // Counts the previews and keeps the last report, so the test can look inside it.
        zv::test::CKeepingPreviewer previewer;
        CVerizoPsh& sheet = Open();
        sheet.SetReportPreviewer(&previewer);
        Press(Menus().PrintAction());
        QCOMPARE(m_prompter.Texts(),
                 std::vector<std::string>{"There is no data available to be graphed."});
        QCOMPARE(previewer.m_nShown, 0);

        m_prompter.m_shown.clear();
        // The samples are set directly on tank 1, with no edit in the window, and that is enough
        // for Print to show a preview with a "Plot" sheet.
        zv::CTankInfo& tank = sheet.Tanks()[0];
        tank.m_listReference.assign(11, {10.0, 20.0});
        tank.m_listTest.assign(20, {12.0, 24.0});
        Press(Menus().PrintAction());
        QVERIFY(m_prompter.m_shown.empty());
        QCOMPARE(previewer.m_nShown, 1);
        QVERIFY(previewer.m_kept != nullptr);
        QVERIFY(previewer.m_kept->FindSheet("Plot") != nullptr);
    }

    // --- the modified flag

    void openingAJobChangesNothing_data() {
        // 0 opens through the Open dialog, 1 through the first entry of Open Recent.
        QTest::addColumn<int>("via");
        QTest::newRow("Open...") << 0;
        QTest::newRow("Open Recent") << 1;
    }
    void openingAJobChangesNothing() {
        QFETCH(int, via);
        const std::string path = Path("Smith.usr");
        WriteJob(path);
        CVerizoPsh& sheet = Open();
        if (via == 0) {
            m_prompter.m_openPaths = {path};
            Press(Menus().OpenAction());
        } else {
            // The path is added to the state, and the state is handed to the menu again before its
            // first entry is triggered.
            m_state->AddRecentJob(path);
            sheet.RecentJobs().SetState(m_state.get());
            sheet.RecentJobs().Menu()->actions().first()->trigger();
        }
        QCOMPARE(Customer()->text(), QStringLiteral("Smith Fuel"));
        QVERIFY(!sheet.IsModified());
        // Looking at every tank and every page is no change either.
        for (int row : {1, 2, 3, 0, 1}) {
            ClickTank(row);
            for (int tab = 0; tab < sheet.Tabs()->count(); ++tab) {
                sheet.Tabs()->setCurrentIndex(tab);
            }
        }
        QCOMPARE(sheet.BeginPressPage().findChild<QLineEdit*>("1039")->text(),
                 QStringLiteral("12.5"));
        QVERIFY(!sheet.IsModified());
        QVERIFY(sheet.close());
        QVERIFY(m_prompter.m_shown.empty());
        // Both ways of opening put the path first in the recent jobs.
        CheckRecentFirst(path);
    }

    void saveAndCloseAsksOnce_data() {
        // named opens a written job. Unnamed starts a new job whose Yes needs the scripted save
        // path.
        QTest::addColumn<bool>("named");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("named, Yes: saved and closed") << true << Answer::Yes << true << true;
        QTest::newRow("unnamed, Yes: named, saved and closed")
            << false << Answer::Yes << true << true;
        QTest::newRow("No: closed unsaved") << true << Answer::No << true << false;
        QTest::newRow("Cancel: stays") << true << Answer::Cancel << false << false;
    }
    void saveAndCloseAsksOnce() {
        QFETCH(bool, named);
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        const std::string path = Path("Smith.usr");
        CVerizoPsh& sheet = Open();
        if (named) {
            WriteJob(path);
            QVERIFY(sheet.OpenJobFile(path));
        } else {
            m_prompter.m_savePaths = {path};
        }
        TypeCustomer("Jones Oil");
        m_prompter.m_answers = {answer};
        // The page's button found by its object name, which this test uses as save and close.
        QTest::mouseClick(sheet.UserInfoPage().findChild<QPushButton*>("1585"), Qt::LeftButton);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QCOMPARE(sheet.isVisible(), !closes);
        // Saved means the new customer is on disk. Unsaved but named leaves the old customer.
        // Unnamed and unsaved never writes the file, so it reads as "(unreadable)".
        QCOMPARE(CustomerIn(path), saved   ? std::string("Jones Oil")
                                   : named ? std::string("Smith Fuel")
                                           : std::string("(unreadable)"));
        if (saved) {
            CheckRecentFirst(path);
        }
        if (!closes) {
            // The window stays, and closing it later asks again.
            m_prompter.m_answers = {Answer::Cancel};
            QVERIFY(!sheet.close());
            QCOMPARE(m_prompter.m_shown.size(), std::size_t{2});
        }
    }

    void saveAndCloseOfASavedJobAsksNothing() {
        const std::string path = Path("Smith.usr");
        WriteJob(path);
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(path));
        TypeCustomer("Jones Oil");
        Press(Menus().SaveAction());
        // After Save, the button closes the window with no box.
        QTest::mouseClick(sheet.UserInfoPage().findChild<QPushButton*>("1585"), Qt::LeftButton);
        QVERIFY(m_prompter.m_shown.empty());
        QVERIFY(!sheet.isVisible());
    }

    // A new job has no file. Yes on closing asks for a path, writes it, and adds it to Open
    // Recent.
    void saveOnClosingJoinsOpenRecent() {
        const std::string path = Path("Closing.usr");
        CVerizoPsh& sheet = Open();
        TypeCustomer("Closing Fuel");
        m_prompter.m_answers = {Answer::Yes};
        m_prompter.m_savePaths = {path};
        QVERIFY(sheet.close());
        QCOMPARE(CustomerIn(path), std::string("Closing Fuel"));
        CheckRecentFirst(path);
    }

    // While the reference run is going, Save, Save As and Print Report are disabled. Cancelling
    // the run enables them again.
    void duringARunNothingIsSavedOrPrinted() {
        CVerizoPsh& sheet = Open();
        auto& reference = sheet.ReferencePage();
        sheet.Tabs()->setCurrentWidget(&reference);
        reference.StartButton()->click();
        QVERIFY(reference.IsRunning());
        for (QAction* action :
             {Menus().SaveAction(), Menus().SaveAsAction(), Menus().PrintAction()}) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        }
        reference.CancelButton()->click();
        for (QAction* action :
             {Menus().SaveAction(), Menus().SaveAsAction(), Menus().PrintAction()}) {
            QVERIFY(action->isEnabled());
        }
    }
};

// Generates main, which runs every private slot with init and cleanup around each. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(FileMenuTest)
#include "file_menu_test.moc"
