// What the window remembers between sessions (File > Open Recent, its position) and what it says
// when it refuses something: the window state file and the sheet driven through its widgets,
// with a state file of the test's own.
#include <sys/stat.h>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "analysis/fake_profile.h"
#include "job/user_file.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "test_job.h"
#include "wizard/press_ppg.h"
#include "wizard/recent_jobs_menu.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"
#include "wizard/window_state.h"

using zv::CPrompter;
using zv::CVerizoPsh;
using zv::CWindowState;
using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;
using Answer = CPrompter::Answer;

namespace {

using zv::testing::kJuly4th2011;

// Writes a small job with the given customer name.
void WriteJob(const std::string& path, const std::string& customer) {
    zv::CJobData job;
    job.m_strCustName = customer;
    if (!zv::testing::WriteTestJob(path, job, zv::testing::FourTanks())) {
        qFatal("cannot write the job %s", path.c_str());
    }
}

QStringList Entries(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->data().toString();
    }
    return texts;
}

}  // namespace

class DesktopHabitsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FakeProfile m_profile;
    ScriptedPrompter m_prompter;
    // The board file is the test's own: the refusals compared below must not depend on the
    // board the person running the tests keeps.
    zv::testing::SheetServices m_services;

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    std::unique_ptr<CVerizoPsh> MakeSheet(CWindowState* state) {
        auto sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, m_services.Get());
        sheet->SetClock([] { return kJuly4th2011; });
        sheet->SetWindowState(state);
        return sheet;
    }

    QMenu* RecentMenu(CVerizoPsh& sheet) { return sheet.RecentJobs().Menu(); }

private slots:
    void init() {
        m_prompter = ScriptedPrompter();
        std::filesystem::remove_all(Path("state"));
    }

    // --- the state file

    void stateKeepsRecentJobsAndGeometry() {
        CWindowState state(Path("state/Zevodu.state"));
        state.Load();
        QVERIFY(state.Error().empty());
        QVERIFY(state.RecentJobs().empty());
        for (int i = 0; i < 10; ++i) {
            state.AddRecentJob("/jobs/job" + std::to_string(i) + ".usr");
        }
        state.AddRecentJob("/jobs/job5.usr");
        state.AddRecentJob("/jobs/two\nlines.usr");
        state.SetGeometry("AdnQywADAAA=");
        QVERIFY2(state.Save(), state.Error().c_str());

        CWindowState again(Path("state/Zevodu.state"));
        again.Load();
        QVERIFY(again.Error().empty());
        // Latest first, each once, no more than the limit; a name with a line break is not kept.
        const std::vector<std::string> expected{
            "/jobs/job5.usr", "/jobs/job9.usr", "/jobs/job8.usr", "/jobs/job7.usr",
            "/jobs/job6.usr", "/jobs/job4.usr", "/jobs/job3.usr", "/jobs/job2.usr"};
        QCOMPARE(again.RecentJobs(), expected);
        QCOMPARE(again.Geometry(), std::string("AdnQywADAAA="));
    }

    void unreadableStateIsEmptyAndSaysWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("huge") << "huge";
    }
    void unreadableStateIsEmptyAndSaysWhy() {
        QFETCH(QString, kind);
        const std::string path = Path("state/Zevodu.state");
        std::filesystem::create_directories(Path("state"));
        if (kind == "folder") {
            std::filesystem::create_directory(path);
        } else if (kind == "fifo") {
            // Reading must not wait for a writer that never comes.
            QCOMPARE(mkfifo(path.c_str(), 0600), 0);
        } else {
            std::ofstream(path) << "recent=/jobs/a.usr\n" << std::string(200 * 1024, 'x');
        }
        CWindowState state(path);
        state.Load();
        QVERIFY(state.RecentJobs().empty());
        QVERIFY(!state.Error().empty());
    }

    void stateThatCannotBeWrittenSaysSo() {
        std::ofstream(Path("blocker")) << "a file where the folder should be";
        CWindowState state(Path("blocker/Zevodu.state"));
        state.AddRecentJob("/jobs/a.usr");
        QVERIFY(!state.Save());
        QVERIFY(!state.Error().empty());
    }

    void stateFileLivesInTheStateFolder() {
        qputenv("XDG_STATE_HOME", "/scratch/state");
        QCOMPARE(zv::DefaultWindowStatePath("Zevodu"),
                 std::string("/scratch/state/Tenvik/Zevodu.state"));
        // A relative XDG_STATE_HOME is to be ignored.
        qputenv("XDG_STATE_HOME", "relative");
        qputenv("HOME", "/home/tech");
        QCOMPARE(zv::DefaultWindowStatePath("Zevodu"),
                 std::string("/home/tech/.local/state/Tenvik/Zevodu.state"));
    }

    // --- the window

    void openRecentListsSavedAndOpenedJobs() {
        const std::string first = Path("first.usr");
        const std::string second = Path("second.usr");
        WriteJob(first, "First Fuel");
        WriteJob(second, "Second Fuel");
        CWindowState state(Path("state/Zevodu.state"));
        {
            auto sheet = MakeSheet(&state);
            QVERIFY(!RecentMenu(*sheet)->isEnabled());
            QVERIFY(sheet->OpenJobFile(first));
            // Opening a job is no change: the next one is opened without a question.
            QVERIFY(sheet->OpenJobFile(second));
            QVERIFY(m_prompter.m_shown.empty());
            QCOMPARE(Entries(RecentMenu(*sheet)),
                     (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
            m_prompter.m_answers = {Answer::No};
        }

        // Next session: the list is there, and picking an entry opens that job.
        CWindowState next(Path("state/Zevodu.state"));
        next.Load();
        auto sheet = MakeSheet(&next);
        QMenu* menu = RecentMenu(*sheet);
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(menu->actions()[1]->text().startsWith("&2 "));
        m_prompter.m_shown.clear();
        menu->actions()[1]->trigger();
        QCOMPARE(sheet->UserInfoPage().m_strUserFile, first);
        QCOMPARE(sheet->findChild<QLineEdit*>("1024")->text(), QStringLiteral("First Fuel"));
        // The job opened moves to the top.
        QCOMPARE(Entries(menu).first(), QString::fromStdString(first));
        QVERIFY(m_prompter.m_shown.empty());

        // The menu is reached from the menu bar's File menu.
        QMenu* file = sheet->findChild<QMenuBar*>()->actions().first()->menu();
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QVERIFY(file->actions().contains(menu->menuAction()));
        m_prompter.m_answers = {Answer::No};
    }

    void recentJobThatHasGoneIsOfferedOrDropped() {
        const std::string gone = Path("gone.usr");
        CWindowState state(Path("state/Zevodu.state"));
        state.AddRecentJob(gone);
        auto sheet = MakeSheet(&state);
        QMenu* menu = RecentMenu(*sheet);

        m_prompter.m_answers = {Answer::No};
        menu->actions().first()->trigger();
        QCOMPARE(m_prompter.Texts(),
                 std::vector<std::string>{gone + "\nThis file does not exist.\nDo you want to "
                                                 "create it?"});
        QVERIFY(state.RecentJobs().empty());
        QVERIFY(!menu->isEnabled());
        CWindowState kept(Path("state/Zevodu.state"));
        kept.Load();
        QVERIFY(kept.RecentJobs().empty());

        // Agreeing starts a new job under that name, as the Open box does.
        state.AddRecentJob(gone);
        sheet->RecentJobs().SetState(&state);
        m_prompter.m_shown.clear();
        m_prompter.m_answers = {Answer::Yes};
        menu->actions().first()->trigger();
        QCOMPARE(sheet->UserInfoPage().m_strUserFile, gone);
    }

    void windowComesBackWhereItWas() {
        CWindowState state(Path("state/Zevodu.state"));
        {
            auto sheet = MakeSheet(&state);
            sheet->show();
            QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
            sheet->move(137, 91);
            QTRY_COMPARE(sheet->pos(), QPoint(137, 91));
            QVERIFY(sheet->close());
        }
        QVERIFY(!state.Geometry().empty());
        CWindowState next(Path("state/Zevodu.state"));
        next.Load();
        QCOMPARE(next.Geometry(), state.Geometry());
        auto sheet = MakeSheet(&next);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QCOMPARE(sheet->pos(), QPoint(137, 91));
    }

    void windowGrowsAndComesBackAtItsSize() {
        CWindowState state(Path("state/Zevodu.state"));
        QSize grown;
        {
            auto sheet = MakeSheet(&state);
            sheet->show();
            QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
            QVERIFY(sheet->minimumWidth() >= 640 && sheet->minimumHeight() >= 480);
            QWidget* page = sheet->Tabs()->currentWidget();
            QCOMPARE(page, static_cast<QWidget*>(&sheet->UserInfoPage()));
            const QSize tabs = sheet->Tabs()->size();
            const QSize pageSize = page->size();
            const int list = sheet->TankList()->height();
            grown = sheet->size() + QSize(300, 200);
            sheet->resize(grown);
            QTRY_COMPARE(sheet->size(), grown);
            // The room goes to the page: the tabs and the page grow by all of it, the tank list
            // keeps its rows' height and its description column widens.
            QTRY_COMPARE(sheet->Tabs()->size(), tabs + QSize(300, 200));
            QCOMPARE(page->size(), pageSize + QSize(300, 200));
            QCOMPARE(sheet->TankList()->height(), list);
            QTreeWidget* tanks = sheet->TankList();
            const int listWidth = tanks->viewport()->width();
            QCOMPARE(tanks->columnWidth(2), listWidth - 2 * (listWidth / 5));
            // It shrinks back no further than its minimum.
            sheet->resize(100, 100);
            QTRY_COMPARE(sheet->size(), sheet->minimumSize());
            sheet->resize(grown);
            QTRY_COMPARE(sheet->size(), grown);
            QVERIFY(sheet->close());
        }
        CWindowState next(Path("state/Zevodu.state"));
        next.Load();
        auto sheet = MakeSheet(&next);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QCOMPARE(sheet->size(), grown);
    }

    // A window kept far off and larger than the screen (another, larger monitor) comes back on
    // the screen there is, as large as it allows.
    void restoredWindowFitsTheScreen() {
        CWindowState state(Path("state/Zevodu.state"));
        {
            auto sheet = MakeSheet(&state);
            sheet->show();
            QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
            sheet->resize(4000, 3000);
            sheet->move(5000, 4000);
            QTRY_COMPARE(sheet->pos(), QPoint(5000, 4000));
            QVERIFY(sheet->close());
        }
        CWindowState next(Path("state/Zevodu.state"));
        next.Load();
        auto sheet = MakeSheet(&next);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        const QRect room = sheet->screen()->availableGeometry();
        const QRect frame = sheet->frameGeometry();
        QVERIFY(room.contains(frame.topLeft()));
        // The window's frame is known only once it is shown: its few pixels are let pass.
        constexpr int kFrame = 16;
        QVERIFY(sheet->width() <= room.width() && sheet->width() >= room.width() - kFrame);
        QVERIFY(sheet->height() <= room.height() && sheet->height() >= room.height() - kFrame);
    }

    void withoutStateNothingIsRemembered() {
        auto sheet = MakeSheet(nullptr);
        const std::string job = Path("alone.usr");
        WriteJob(job, "Alone");
        QVERIFY(sheet->OpenJobFile(job));
        QVERIFY(!RecentMenu(*sheet)->isEnabled());
        QVERIFY(!std::filesystem::exists(Path("state")));
        m_prompter.m_answers = {Answer::No};
    }

    // --- refusals

    void refusalNamesTheField_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bottle")
            << "1039"
            << "Input Beginning Bottle Pressure: \"psi\" is not a pressure in psi.";
        QTest::newRow("tank") << "1040"
                              << "Input Beginning Tank Pressure: \"psi\" is not a pressure in psi.";
    }
    void refusalNamesTheField() {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        auto sheet = MakeSheet(nullptr);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->Tabs()->setCurrentWidget(&sheet->BeginPressPage());
        auto* edit = sheet->BeginPressPage().findChild<QLineEdit*>(control);
        edit->setText("psi");
        QVERIFY(!sheet->UpdateAllPages(true));
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{expected.toStdString()});
        m_prompter.m_answers = {Answer::No};
    }
};

QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
