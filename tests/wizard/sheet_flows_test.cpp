// The sheet's flows around a capture run and a save, driven through the real sheet on virtual
// timers with a board file of the test's own: a verdict stays with its reference, a run ends
// before the job is offered for saving, a failed save offers another place, and nothing leaves
// a locked page or tank.
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "acquisition/sim_boards.h"
#include "analysis/fake_profile.h"
#include "job/user_file.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "support/test_files.h"
#include "wizard/leak_test_ppg.h"
#include "wizard/reference_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"

using namespace zv;
using zv::testing::CTestDir;
using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;
using zv::testing::SheetServices;
using Answer = CPrompter::Answer;

// Registering Answer with the meta-type system lets QTest::addColumn and QFETCH carry it in data
// rows.
Q_DECLARE_METATYPE(CPrompter::Answer)

namespace {

// The profile gives runs of this many points, so a run that completes leaves exactly kPoints rows
// in a sample list.
constexpr int kPoints = 8;
// Each point waits this long on the virtual timers; a full run is advanced by 8 × 1000 + 3000 =
// 11000 ms, which leaves spare time after the last point.
constexpr int kDelayMs = 1000;
// The expected prompt texts are compared character for character, so any change to the sheet's
// wording must be made here too.
constexpr const char* kNewReferenceWarning =
    "This tank has a test judged against its present reference. Once the new reference is "
    "complete, the test and its result are cleared.";
constexpr const char* kResetReferenceAndTest =
    "Reset discards this tank's reference (OK) and the test and result judged against it. "
    "Discard them?";
constexpr const char* kResetReference =
    "Reset discards this tank's reference, classified OK. Discard it?";
constexpr const char* kResetTest =
    "Reset discards this tank's test and its result, GOOD. Discard them?";

// A prompter that also notes, at every box, whether a capture run was still going.
class WatchingPrompter : public ScriptedPrompter {
public:
    // An empty function counts as not running, because of the check before the call.
    std::function<bool()> running;
    std::vector<bool> runningAtBox;

    Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) override {
        // The state is noted before the box is answered, so it shows what was going on at the
        // moment the box appeared.
        runningAtBox.push_back(running && running());
        return ScriptedPrompter::MessageBox(text, icon, buttons);
    }
};

}  // namespace

class SheetFlowsTest : public QObject {
    Q_OBJECT

private:
    // cleanup releases these in the reverse order of building: the sheet before the services it
    // was given, and the directory last.
    std::unique_ptr<CTestDir> m_dir;
    FakeProfile m_profile;
    WatchingPrompter m_prompter;
    std::unique_ptr<SheetServices> m_services;
    std::unique_ptr<CVerizoPsh> m_sheet;

    CVerizoPsh& Open() {
        // Each test gets new services and a new sheet built over the shared profile and prompter.
        m_services = std::make_unique<SheetServices>();
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, m_services->Get());
        // The callback is set only after the sheet exists, because it reads the sheet's pages
        // every time a box is shown.
        m_prompter.running = [this] {
            return m_sheet->ReferencePage().IsRunning() || m_sheet->TestPage().IsRunning();
        };
        m_sheet->show();
        // An unexposed sheet only logs a warning; the tests go on regardless.
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        return *m_sheet;
    }

    // Starts a run on the page and lets virtual time pass until it has ended.
    void RunToEnd(CAnalogInputPpg& page) {
        // Clicking Start must begin a run at once, and advancing past the last point must end it
        // without any further input.
        page.StartButton()->click();
        QVERIFY(page.IsRunning());
        m_services->Timers().Advance(kPoints * kDelayMs + 3000);
        QVERIFY(!page.IsRunning());
    }

    // Tank 1 with a reference judged OK and a test judged GOOD against it.
    void JudgedTank(CVerizoPsh& sheet) {
        // Each run is started with its page made current; no box may appear on the way, so neither
        // run asked anything.
        sheet.Tabs()->setCurrentWidget(&sheet.ReferencePage());
        RunToEnd(sheet.ReferencePage());
        QCOMPARE(sheet.ReferencePage().StatusText(), QStringLiteral("OK"));
        sheet.Tabs()->setCurrentWidget(&sheet.TestPage());
        RunToEnd(sheet.TestPage());
        QCOMPARE(sheet.TestPage().StatusText(), QStringLiteral("GOOD"));
        // The first cell of the tank's row shows the test verdict.
        QCOMPARE(sheet.TankList()->topLevelItem(0)->text(0), QStringLiteral("GOOD"));
        QVERIFY(m_prompter.m_shown.empty());
    }

    int SelectedRow() {
        const auto rows = m_sheet->TankList()->selectionModel()->selectedRows();
        // The first selected row is returned, or -1 when nothing is selected.
        return rows.isEmpty() ? -1 : rows.front().row();
    }

private slots:
    void init() {
        // Runs before every test function and every data row: a fresh directory, a profile giving
        // 8 points of 1000 ms for the test and 8 points for the reference, and a prompter with no
        // answers or records left from earlier.
        m_dir = std::make_unique<CTestDir>();
        m_profile = FakeProfile();
        m_profile.Int("Test", "Points", kPoints)
            .Int("Test", "Delay", kDelayMs)
            .Int("Test-Ref", "Points", kPoints);
        m_prompter = WatchingPrompter();
    }
    void cleanup() {
        // The sheet goes first because it was built over the services and the prompter.
        m_sheet.reset();
        m_services.reset();
        m_dir.reset();
    }

    void referenceResetAsksAndTakesTheTestJudgedAgainstIt_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("ok: reference, test and result go") << Answer::Ok;
        QTest::newRow("cancel: everything stays") << Answer::Cancel;
    }
    void referenceResetAsksAndTakesTheTestJudgedAgainstIt() {
        QFETCH(Answer, answer);
        CVerizoPsh& sheet = Open();
        JudgedTank(sheet);
        CReferencePpg& reference = sheet.ReferencePage();
        CTestPpg& test = sheet.TestPage();

        sheet.Tabs()->setCurrentWidget(&reference);
        // One queued answer is used for the one box that reset is expected to show.
        m_prompter.m_answers = {answer};
        reference.ResetButton()->click();
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{kResetReferenceAndTest});
        // Only OK and Cancel are offered, so Cancel is the way to keep everything.
        QVERIFY(m_prompter.m_shown[0].buttons == CPrompter::Buttons::OkCancel);

        const CTankInfo& tank = sheet.Tanks()[0];
        const bool cleared = answer == Answer::Ok;
        QCOMPARE(tank.m_listReference.empty(), cleared);
        QCOMPARE(tank.m_listTest.empty(), cleared);
        // After these runs a GOOD verdict is stored as 0 in this setup; -1 means no result.
        QCOMPARE(tank.m_nTestResult, cleared ? -1 : 0);
        QCOMPARE(sheet.TankList()->topLevelItem(0)->text(0),
                 cleared ? QString() : QStringLiteral("GOOD"));
        QCOMPARE(test.SampleList().GetItemCount(), cleared ? 0 : kPoints);
        QCOMPARE(test.StatusText(), cleared ? QString() : QStringLiteral("GOOD"));
        QCOMPARE(reference.StatusText(), cleared ? QString() : QStringLiteral("OK"));
        if (cleared) {
            QVERIFY(sheet.IsModified());
            std::string why;
            // With no reference left, no graph can be made, and a reason is written into why.
            QVERIFY(!sheet.CanGenerateGraph(&why));
            // The next reference has no test to warn of.
            RunToEnd(reference);
        }
        // Still one box in total: the reference run after the reset had no test left to warn
        // about.
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
    }

    // A job whose file holds a test but no reference: the first reference warns that it will
    // take the test along, and does so only when it completes.
    void newReferenceWarnsOfTheTestItWillClear_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("cancelRun");
        QTest::newRow("ok, run completes: the test goes") << Answer::Ok << false;
        QTest::newRow("cancel: no run, the test stays") << Answer::Cancel << false;
        QTest::newRow("ok, run cancelled: the test stays") << Answer::Ok << true;
    }
    void newReferenceWarnsOfTheTestItWillClear() {
        QFETCH(Answer, answer);
        QFETCH(bool, cancelRun);
        CVerizoPsh& sheet = Open();
        JudgedTank(sheet);
        CReferencePpg& reference = sheet.ReferencePage();
        // Clearing the stored reference and reloading the page leaves a test with no reference, as
        // a job file could.
        sheet.Tanks()[0].m_listReference.clear();
        reference.LoadSeries(sheet.Tanks()[0].m_listReference);
        sheet.Tabs()->setCurrentWidget(&reference);
        m_prompter.m_answers = {answer};
        reference.StartButton()->click();
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{kNewReferenceWarning});
        // With OK the run starts; with Cancel it never starts.
        QCOMPARE(reference.IsRunning(), answer == Answer::Ok);
        if (cancelRun) {
            // One point is captured before the run is cancelled, so the run has begun but not
            // completed.
            m_services->Timers().Advance(kDelayMs);
            reference.CancelButton()->click();
        } else {
            m_services->Timers().Advance(kPoints * kDelayMs + 3000);
        }
        QVERIFY(!reference.IsRunning());
        // The test goes only when the warning was accepted and the run then completed; a cancelled
        // run keeps it.
        const bool cleared = answer == Answer::Ok && !cancelRun;
        QCOMPARE(sheet.Tanks()[0].m_listTest.empty(), cleared);
        QCOMPARE(sheet.TestPage().SampleList().GetItemCount(), cleared ? 0 : kPoints);
    }

    void testResetAsksBeforeDiscardingAVerdict() {
        CVerizoPsh& sheet = Open();
        JudgedTank(sheet);
        CTestPpg& test = sheet.TestPage();
        // With no answer queued, the scripted prompter answers a box that is not OK-only with
        // Cancel.
        test.ResetButton()->click();  // answered Cancel
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{kResetTest});
        QCOMPARE(test.SampleList().GetItemCount(), kPoints);
        QCOMPARE(sheet.Tanks()[0].m_nTestResult, 0);
        m_prompter.m_answers = {Answer::Ok};
        test.ResetButton()->click();
        QCOMPARE(test.SampleList().GetItemCount(), 0);
        QCOMPARE(sheet.Tanks()[0].m_nTestResult, -1);
        // Without a verdict the cell shows the reference's status again.
        QCOMPARE(sheet.TankList()->topLevelItem(0)->text(0), QString("Reference OK"));
        // The reference stays, and with it the right to test.
        QCOMPARE(sheet.Tanks()[0].m_listReference.size(), std::size_t(kPoints));
        QVERIFY(test.StartButton()->isEnabled());
    }

    // A reference with no test asks only about its own status, and the run after the reset asks
    // nothing.
    void referenceOfATankWithoutTestAsksOnlyBeforeDiscardingItsStatus() {
        CVerizoPsh& sheet = Open();
        sheet.Tabs()->setCurrentWidget(&sheet.ReferencePage());
        RunToEnd(sheet.ReferencePage());
        m_prompter.m_answers = {Answer::Ok};
        sheet.ReferencePage().ResetButton()->click();
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{kResetReference});
        RunToEnd(sheet.ReferencePage());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
    }

    void closeDuringARunCancelsItBeforeAsking() {
        CVerizoPsh& sheet = Open();
        CReferencePpg& reference = sheet.ReferencePage();
        sheet.Tabs()->setCurrentWidget(&reference);
        reference.StartButton()->click();
        // Close is tried one point into the run.
        m_services->Timers().Advance(kDelayMs);
        QVERIFY(reference.IsRunning());

        m_prompter.m_answers = {Answer::Cancel};
        // Close must first cancel the run, so the box sees nothing running; Cancel keeps the sheet
        // open with the partial reference marked Incomplete and the tank list usable again.
        QVERIFY(!sheet.close());
        QCOMPARE(m_prompter.runningAtBox, std::vector<bool>{false});
        QCOMPARE(reference.StatusText(), QStringLiteral("Incomplete"));
        QVERIFY(sheet.TankList()->isEnabled());

        // Nothing goes on behind the next prompt, and what is saved is what stays.
        const std::string path = (*m_dir / "Run.usr").string();
        // Yes to saving, and the save dialog answers with this path.
        m_prompter.m_answers = {Answer::Yes};
        m_prompter.m_savePaths = {path};
        // The count is the partial reference left by the cancelled run; the saved file must hold
        // the same number of points.
        const std::size_t stored = sheet.Tanks()[0].m_listReference.size();
        QVERIFY(sheet.close());
        QCOMPARE(m_prompter.runningAtBox, (std::vector<bool>{false, false}));
        CJobData job;
        CTankArray tanks;
        // The reporter logs load errors as warnings, so a failed load shows its reason in the test
        // output.
        struct : CErrorReporter {
            void ReportError(const std::string& text) override { qWarning("%s", text.c_str()); }
        } reporter;
        QVERIFY(zv::LoadUserFile(path, job, tanks, reporter));
        QCOMPARE(tanks[0].m_listReference.size(), stored);
    }

    void openingAnotherJobDuringARunCancelsItBeforeAsking() {
        CVerizoPsh& sheet = Open();
        CTestPpg& test = sheet.TestPage();
        JudgedTank(sheet);
        // The test is reset with OK first, so the next Start has no verdict to ask about; the
        // records are then cleared so only the prompt about opening counts.
        m_prompter.m_answers = {Answer::Ok};
        test.ResetButton()->click();
        m_prompter.m_shown.clear();
        m_prompter.runningAtBox.clear();
        test.StartButton()->click();
        m_services->Timers().Advance(kDelayMs);
        QVERIFY(test.IsRunning());

        // No declines saving; the new job then has an empty reference on tank 0.
        m_prompter.m_answers = {Answer::No};
        QVERIFY(sheet.OpenJobFile((*m_dir / "Other.usr").string()));
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{"Save changes?"});
        QCOMPARE(m_prompter.runningAtBox, std::vector<bool>{false});
        QVERIFY(!test.IsRunning());
        QVERIFY(sheet.TankList()->isEnabled());
        QVERIFY(sheet.Tabs()->tabBar()->isEnabled());
        QVERIFY(sheet.Tanks()[0].m_listReference.empty());
        // Time is advanced well past the cancelled run's points to show that none of them reach
        // the new job's test list.
        m_services->Timers().Advance(10 * kDelayMs);
        QVERIFY(sheet.Tanks()[0].m_listTest.empty());
    }

    void failedSaveOffersAnotherPlace_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("job with a user file") << true;
        QTest::newRow("job without a user file") << false;
    }
    void failedSaveOffersAnotherPlace() {
        QFETCH(bool, named);
        // A folder below a plain file cannot be written, whoever runs the test.
        zv::testing::WriteFile(*m_dir / "plain", "x");
        // The failing path lies under a plain file, so it can never be created as a folder.
        const std::string failing = (*m_dir / "plain" / "Job.usr").string();
        const std::string good = (*m_dir / "Job.usr").string();
        CVerizoPsh& sheet = Open();
        CUserInfoPpg& user = sheet.UserInfoPage();
        if (named) {
            // In the named case the job's user file is the failing path, so the save goes straight
            // to it.
            user.m_strUserFile = failing;
            // UpdateData(false) copies the member into the page's controls.
            QVERIFY(user.UpdateData(false));
        }
        // Setting the box from the job is no change; typing is.
        QVERIFY(!sheet.IsModified());
        // Typing into the line edit named "1024" is a change; the name typed comes back later as
        // the customer name in the saved file.
        QTest::keyClicks(user.findChild<QLineEdit*>("1024"), "Smith");
        QVERIFY(sheet.IsModified());

        // Yes, the save fails, the dialog offers another place, and cancelling it keeps the job.
        m_prompter.m_answers = {Answer::Yes};
        // When named, the failed save opens one dialog, which is cancelled; when unnamed, the
        // first dialog picks the failing path and the dialog offered after the failure is
        // cancelled.
        m_prompter.m_savePaths =
            named ? std::deque<std::optional<std::string>>{std::nullopt}
                  : std::deque<std::optional<std::string>>{failing, std::nullopt};
        QVERIFY(!sheet.close());
        QVERIFY(sheet.isVisible());
        // Two boxes: the question whether to save, then the error with the Stop icon.
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{2});
        QVERIFY(m_prompter.m_shown[1].icon == CPrompter::Icon::Stop);
        QCOMPARE(m_prompter.m_saveDialogs.size(), std::size_t(named ? 1 : 2));
        // The dialog offered after the failure starts with the failing path as its name.
        QCOMPARE(m_prompter.m_saveDialogs.back().m_strInitialName, failing);
        // A failed save leaves an unnamed job unnamed.
        QCOMPARE(user.m_strUserFile, named ? failing : std::string());
        for (const CTankInfo& tank : sheet.Tanks()) {
            // No tank is given a config file by a save that failed.
            QCOMPARE(tank.m_strConfigFile, std::string());
        }
        QVERIFY(sheet.IsModified());

        // Again, and this time the other place takes it.
        m_prompter.m_shown.clear();
        m_prompter.m_saveDialogs.clear();
        m_prompter.m_answers = {Answer::Yes};
        m_prompter.m_savePaths = named ? std::deque<std::optional<std::string>>{good}
                                       : std::deque<std::optional<std::string>>{failing, good};
        QVERIFY(sheet.close());
        QCOMPARE(user.m_strUserFile, good);
        // Saving to Job.usr names tank 0's config file Job.cf1.
        QCOMPARE(sheet.Tanks()[0].m_strConfigFile, std::string("Job.cf1"));
        CJobData job;
        CTankArray tanks;
        struct : CErrorReporter {
            void ReportError(const std::string& text) override { qWarning("%s", text.c_str()); }
        } reporter;
        QVERIFY(zv::LoadUserFile(good, job, tanks, reporter));
        QCOMPARE(job.m_strCustName, std::string("Smith"));
        // The failed attempts left nothing at the failing path.
        QVERIFY(!std::filesystem::exists(failing));
    }

    void nothingLeavesALockedPageOrTank_data() {
        // Positive keys are pressed with their modifiers, 0 clicks tank row 2, -1 clicks the tab
        // after the reference page, and -2 sets the selection and tab from code.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Tab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier);
        QTest::newRow("click on the tank list") << 0 << 0;
        QTest::newRow("click on a tab") << -1 << 0;
        QTest::newRow("selection set by the program") << -2 << 0;
    }
    void nothingLeavesALockedPageOrTank() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        CVerizoPsh& sheet = Open();
        CReferencePpg& reference = sheet.ReferencePage();
        const int page = sheet.Tabs()->indexOf(&reference);
        sheet.Tabs()->setCurrentIndex(page);
        reference.StartButton()->click();
        QVERIFY(reference.IsRunning());

        if (key > 0) {
            // Focus is put inside the running page, so the key reaches the locked page itself.
            reference.CancelButton()->setFocus();
            QTest::keyClick(reference.CancelButton(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
        } else if (key == 0) {
            QTreeWidget* list = sheet.TankList();
            // The click lands in the middle of the third tank's row.
            const QRect rect = list->visualItemRect(list->topLevelItem(2));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        } else if (key == -1) {
            QTabBar* bar = sheet.Tabs()->tabBar();
            // The tab clicked is the one right after the reference page.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page + 1).center());
        } else {
            sheet.TankList()->setCurrentItem(sheet.TankList()->topLevelItem(2));
            sheet.Tabs()->setCurrentIndex(0);
        }
        // None of these inputs may stop the run, switch the page, or move the selection or current
        // tank away from the first tank.
        QVERIFY(reference.IsRunning());
        QCOMPARE(sheet.Tabs()->currentIndex(), page);
        QCOMPARE(SelectedRow(), 0);
        QCOMPARE(sheet.CurrentTankIndex(), 0);

        // The same input works again once the run is over.
        m_services->Timers().Advance(kPoints * kDelayMs + 3000);
        QVERIFY(!reference.IsRunning());
        // Only the Tab keys are tried again; once the run is over the same keys must change the
        // page.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            QTest::keyClick(reference.ResetButton(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
            QVERIFY(sheet.Tabs()->currentIndex() != page);
        }
    }
};

QTEST_MAIN(SheetFlowsTest)
#include "sheet_flows_test.moc"
