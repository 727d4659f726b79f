// The test sheet driven through its real widgets, with the user's answers scripted.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/fake_profile.h"
#include "base/string_table.h"
#include "job/user_file.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "test_job.h"
#include "wizard/dlg_status_bar.h"
#include "wizard/press_ppg.h"
#include "wizard/progress_bar.h"
#include "wizard/sheet_menus.h"
#include "wizard/tanks_ppg.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verizo_psh.h"

using zv::CPrompter;
using zv::CVerizoPsh;
using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;
using Answer = CPrompter::Answer;

// Registers CPrompter::Answer as a Qt meta-type so the data-driven tests can put it in a column
// with addColumn and read it back with QFETCH.
Q_DECLARE_METATYPE(CPrompter::Answer)

namespace {

// A fixed moment: 4 July 2011, noon UTC (the tests run with TZ=UTC).
using zv::testing::kJuly4th2011;

// Lock-key state the test sets by hand: each lock is on, off, or unknown (nullopt), and the status
// bar reads it through IsOn.
class FakeLocks : public zv::CLockKeyState {
public:
    std::optional<bool> caps;
    std::optional<bool> num;
    // Caps returns caps; every other key, Num included, returns num.
    std::optional<bool> IsOn(Key key) const override { return key == Key::Caps ? caps : num; }
};

// Reads the whole file in binary mode, so a byte-for-byte comparison also catches changed line
// endings.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Maps each file name directly in the folder to its full contents, without descending into
// subfolders, so a save can be compared with the files that were there before it.
std::map<std::string, std::string> FilesIn(const QString& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString())) {
        files[entry.path().filename().string()] = ReadAll(entry.path());
    }
    return files;
}

}  // namespace

// Each test function builds a fresh sheet with Open(), and cleanup destroys it. The profile,
// prompter and services persist across functions, but init resets the first two.
class SheetTest : public QObject {
    Q_OBJECT

private:
    FakeProfile m_profile;
    // Replays the answers and paths the test loads into it, and records every message and file
    // dialog the sheet shows, in order.
    ScriptedPrompter m_prompter;
    // Declared before m_sheet, so it is destroyed after the sheet that holds pointers to its
    // timers.
    zv::testing::SheetServices m_services;
    std::unique_ptr<CVerizoPsh> m_sheet;

    // Replaces any earlier sheet. The fixed clock makes every date the sheet shows, the window
    // title included, the same on every run. If the window is not exposed, Open only warns and
    // goes on, so a later check fails instead.
    CVerizoPsh& Open() {
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, m_services.Get());
        m_sheet->SetClock([] { return kJuly4th2011; });
        m_sheet->show();
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        return *m_sheet;
    }

    // Finds a child control by its object name. These are numeric ids such as "1039", and the same
    // id can occur on different pages.
    template <typename T>
    T* Control(QWidget& page, const char* id) {
        T* control = page.findChild<T*>(QString::fromLatin1(id));
        if (control == nullptr) {
            // qFatal aborts the whole run, so a renamed or missing control fails at once rather
            // than as a null dereference.
            qFatal("no control %s", id);
        }
        return control;
    }

    // Clicks the centre of the row on the viewport, so the change of tank goes through the list's
    // own mouse handling, page validation included, just as a user's click would.
    void ClickTank(int row) {
        QTreeWidget* list = m_sheet->TankList();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    int SelectedRow() {
        const auto rows = m_sheet->TankList()->selectionModel()->selectedRows();
        // Returns -1 when nothing is selected, otherwise the first selected row.
        return rows.isEmpty() ? -1 : rows.front().row();
    }

    QString Cell(int row, int column) {
        return m_sheet->TankList()->topLevelItem(row)->text(column);
    }

    // Clears the box, then types key by key, so the box's input filtering and edit signals see
    // real typing.
    void TypeInto(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

private slots:
    // Qt Test calls this before every test function and every data row, so scripted answers never
    // leak from one test into the next.
    void init() {
        m_profile = FakeProfile();
        m_prompter = ScriptedPrompter();
    }
    void cleanup() { m_sheet.reset(); }

    void startState() {
        CVerizoPsh& sheet = Open();
        QTreeWidget* list = sheet.TankList();
        QCOMPARE(list->topLevelItemCount(), 4);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(Cell(row, 0), QString());
            QCOMPARE(Cell(row, 1), QStringLiteral("Tank %1").arg(row + 1));
            QCOMPARE(Cell(row, 2), QString());
            // Each row carries its tank index as user data; startState checks that it matches the
            // row for all four tanks.
            QCOMPARE(list->topLevelItem(row)->data(0, Qt::UserRole).toInt(), row);
        }
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Status"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Tank"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Description"));
        QCOMPARE(SelectedRow(), 0);
        QCOMPARE(sheet.CurrentTankIndex(), 0);
        QCOMPARE(sheet.Tabs()->currentIndex(), 0);

        const QStringList captions = {
            "User Info", "Tanks",           "Reference", "Beginning Pressure",
            "Test",      "Ending Pressure", "Graphs"};
        QCOMPARE(sheet.Tabs()->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(sheet.Tabs()->tabText(i), captions[i]);
        }
        // No button on the sheet may read OK, Cancel, Apply or Help once its mnemonic ampersand is
        // removed.
        for (const QPushButton* button : sheet.findChildren<QPushButton*>()) {
            // The capture pages' own Cancel stops a run; it is no sheet button.
            if (button->objectName() == QStringLiteral("CancelButton")) {
                continue;
            }
            const QString text = button->text().remove('&');
            QVERIFY2(!QStringList({"OK", "Cancel", "Apply", "Help"}).contains(text),
                     qPrintable(text));
        }
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Untitled - Tenvik Tank Test - Date: 07/04/11"));
        QCOMPARE(sheet.StatusBar()->GetPaneText(0), QStringLiteral("Ready"));
        // A fresh sheet shows box 1039 as "0", not as an empty box.
        QCOMPARE(Control<QLineEdit>(sheet.BeginPressPage(), "1039")->text(), QStringLiteral("0"));
        QVERIFY(!sheet.IsModified());

        // An unmodified sheet closes without asking anything.
        QVERIFY(sheet.close());
        QVERIFY(m_prompter.m_shown.empty());
    }

    // Escape and Return in a line edit, and Escape on the sheet itself, must neither close the
    // sheet nor prompt.
    void enterAndEscapeCloseNothing() {
        CVerizoPsh& sheet = Open();
        QLineEdit* name = Control<QLineEdit>(sheet.UserInfoPage(), "1024");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Escape);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(sheet.isVisible());
        QVERIFY(m_prompter.m_shown.empty());
    }

    void closeAsksWhenModified_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel keeps the sheet open") << Answer::Cancel << false;
        QTest::newRow("no closes without saving") << Answer::No << true;
        // The row expects Yes to open a save dialog that ends without a file, which leaves the
        // sheet open.
        QTest::newRow("yes with a cancelled save dialog keeps it open") << Answer::Yes << false;
    }
    void closeAsksWhenModified() {
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        CVerizoPsh& sheet = Open();
        QTest::keyClicks(Control<QLineEdit>(sheet.UserInfoPage(), "1024"), "Smith");
        QVERIFY(sheet.IsModified());

        // Exactly one answer is queued, for the one expected "Save changes?" prompt.
        m_prompter.m_answers = {answer};
        QCOMPARE(sheet.close(), closes);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QCOMPARE(m_prompter.m_shown[0].text, std::string("Save changes?"));
        QVERIFY(m_prompter.m_shown[0].buttons == CPrompter::Buttons::YesNoCancel);
        // The save dialog appears only after Yes. For Cancel and No, the count must be zero.
        QCOMPARE(m_prompter.m_saveDialogs.size(),
                 static_cast<std::size_t>(answer == Answer::Yes ? 1 : 0));
        if (answer == Answer::Yes) {
            const auto& filters = m_prompter.m_saveDialogs[0].m_filters;
            QCOMPARE(filters.front().first, std::string("User Files (*.usr)"));
            QCOMPARE(m_prompter.m_saveDialogs[0].m_strDefaultExtension, std::string("usr"));
        }
    }

    // The tank description box commits to the list's Description column only when the user
    // switches tanks, not while typing.
    void descriptionReachesRowOnSwitch() {
        CVerizoPsh& sheet = Open();
        sheet.Tabs()->setCurrentIndex(1);
        QLineEdit* description = Control<QLineEdit>(sheet.TanksPage(), "1038");
        QTest::keyClicks(description, "Diesel, north wall");
        QCOMPARE(Cell(0, 2), QString());

        ClickTank(1);
        QCOMPARE(SelectedRow(), 1);
        QCOMPARE(sheet.CurrentTankIndex(), 1);
        QCOMPARE(Cell(0, 2), QStringLiteral("Diesel, north wall"));
        // After the switch, the box shows tank 1's description, which is still empty.
        QCOMPARE(description->text(), QString());

        ClickTank(0);
        QCOMPARE(description->text(), QStringLiteral("Diesel, north wall"));
        QCOMPARE(sheet.Tanks()[0].m_strDescription, std::string("Diesel, north wall"));
    }

    // A pressure that does not parse blocks the tank switch with a message naming the box, and
    // leaves the selection, the current tank and the tab unchanged.
    void pressureThatIsNoNumberKeepsTheTank() {
        CVerizoPsh& sheet = Open();
        sheet.Tabs()->setCurrentIndex(3);
        TypeInto(Control<QLineEdit>(sheet.BeginPressPage(), "1039"), "psi 12");

        ClickTank(1);
        QCOMPARE(m_prompter.Texts(),
                 std::vector<std::string>{
                     "Input Beginning Bottle Pressure: \"psi 12\" is not a pressure in psi."});
        QCOMPARE(SelectedRow(), 0);
        QCOMPARE(sheet.CurrentTankIndex(), 0);
        QCOMPARE(sheet.Tabs()->currentIndex(), 3);

        // Nor can the page be left while it holds the value.
        sheet.Tabs()->setCurrentIndex(0);
        QCOMPARE(sheet.Tabs()->currentIndex(), 3);
        // The attempt to leave the tab produced a second message, so the refusal repeats on every
        // try.
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{2});
    }

    // Leaving the page validates the box: a pressure with either decimal mark and an optional
    // unit is stored; anything else names the box, keeps the page and the tank's old value.
    void pressureBoxTakesEitherMarkOrNamesItself_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("point") << "4.2" << 4.2 << "";
        QTest::newRow("comma") << "4,2" << 4.2 << "";
        QTest::newRow("unit") << "12 PSI" << 12.0 << "";
        // Any text after the number, even after a valid comma decimal, rejects the whole entry.
        QTest::newRow("trailing text")
            << "4,2x" << 0.0 << "Input Beginning Tank Pressure: \"4,2x\" is not a pressure in psi.";
        QTest::newRow("two marks")
            << "4..2" << 0.0 << "Input Beginning Tank Pressure: \"4..2\" is not a pressure in psi.";
        // A thousands separator together with a decimal point counts as two marks and is refused,
        // not read as 1234.5.
        QTest::newRow("thousands") << "1,234.5" << 0.0
                                   << "Input Beginning Tank Pressure: \"1,234.5\" is not a "
                                      "pressure in psi.";
        // An empty box gets its own refusal text instead of the "is not a pressure" wording.
        QTest::newRow("empty") << "" << 0.0 << "Input Beginning Tank Pressure: Enter a number.";
    }
    void pressureBoxTakesEitherMarkOrNamesItself() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, refusal);
        CVerizoPsh& sheet = Open();
        // Box 1040 carries a unit label, checked before any typing.
        QLineEdit* tank = Control<QLineEdit>(sheet.BeginPressPage(), "1040");
        QCOMPARE(Control<QLabel>(sheet.BeginPressPage(), "1040Unit")->text(),
                 QStringLiteral("psi"));
        sheet.Tabs()->setCurrentIndex(3);
        TypeInto(tank, typed);

        // Leaving the tab is what validates the typed value.
        sheet.Tabs()->setCurrentIndex(0);
        if (refusal.isEmpty()) {
            QVERIFY(m_prompter.m_shown.empty());
            QCOMPARE(sheet.Tabs()->currentIndex(), 0);
            ClickTank(1);
            // Switching tanks stores tank 0's value. For example, "12 PSI" lands as 12.0 and "4,2"
            // as 4.2.
            QCOMPARE(sheet.Tanks()[0].m_dBeginTankPressure, stored);
            return;
        }
        QCOMPARE(m_prompter.Texts(), std::vector<std::string>{refusal.toStdString()});
        QCOMPARE(sheet.Tabs()->currentIndex(), 3);
        // On refusal, focus returns to the offending box with its whole text selected, ready to be
        // typed over.
        QCOMPARE(QApplication::focusWidget(), tank);
        QCOMPARE(tank->selectedText(), typed);
        ClickTank(1);
        QCOMPARE(SelectedRow(), 0);
        // The refused entry never reached the tank, so it keeps its earlier 0.0.
        QCOMPARE(sheet.Tanks()[0].m_dBeginTankPressure, stored);
    }

    // Values typed on two different pages are all committed for tank 0 when another tank is
    // clicked, and all come back when tank 0 is reselected.
    void pressuresSurviveSwitchingTanks() {
        CVerizoPsh& sheet = Open();
        QLineEdit* beginBottle = Control<QLineEdit>(sheet.BeginPressPage(), "1039");
        QLineEdit* beginTank = Control<QLineEdit>(sheet.BeginPressPage(), "1040");
        QLineEdit* endBottle = Control<QLineEdit>(sheet.EndPressPage(), "1039");
        QLineEdit* endTank = Control<QLineEdit>(sheet.EndPressPage(), "1040");
        sheet.Tabs()->setCurrentIndex(3);
        TypeInto(beginBottle, "12.5");
        TypeInto(beginTank, "12 psi");
        sheet.Tabs()->setCurrentIndex(5);
        TypeInto(endBottle, "1.23456789012345678");
        TypeInto(endTank, " 0.75");

        // Tank 2 has never been edited, so all four boxes show "0".
        ClickTank(2);
        QVERIFY(m_prompter.m_shown.empty());
        for (QLineEdit* edit : {beginBottle, beginTank, endBottle, endTank}) {
            QCOMPARE(edit->text(), QStringLiteral("0"));
        }
        ClickTank(0);
        QCOMPARE(beginBottle->text(), QStringLiteral("12.5"));
        // The unit is stripped on the way back: "12 psi" returns as "12", and " 0.75" loses its
        // leading space.
        QCOMPARE(beginTank->text(), QStringLiteral("12"));
        // Values are redisplayed to 15 significant digits. 1.23456789012345678 rounds to
        // 1.23456789012346.
        QCOMPARE(endBottle->text(), QStringLiteral("1.23456789012346"));
        QCOMPARE(endTank->text(), QStringLiteral("0.75"));
        const zv::CTankInfo& tank = sheet.Tanks()[0];
        QCOMPARE(tank.m_dBeginBottlePressure, 12.5);
        QCOMPARE(tank.m_dBeginTankPressure, 12.0);
        QCOMPARE(tank.m_dEndTankPressure, 0.75);
    }

    // The arrows step a pressure by a tenth, the finest a gauge is read to; a value between
    // tenths moves to the next one in the arrow's direction, and the range ends at 0.
    void spinArrowsStepByATenth_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up") << "4.2" << int(Qt::Key_Up) << "4.3";
        QTest::newRow("down") << "4.2" << int(Qt::Key_Down) << "4.1";
        QTest::newRow("comma up") << "4,2" << int(Qt::Key_Up) << "4.3";
        QTest::newRow("between tenths, up") << "12.55" << int(Qt::Key_Up) << "12.6";
        QTest::newRow("between tenths, down") << "12.55" << int(Qt::Key_Down) << "12.5";
        QTest::newRow("whole up") << "12" << int(Qt::Key_Up) << "12.1";
        // At 0 the down arrow holds at the floor, and the stepped value is shown with one decimal
        // as "0.0". Likewise "12" stepped up shows "12.1".
        QTest::newRow("at the floor") << "0" << int(Qt::Key_Down) << "0.0";
    }
    void spinArrowsStepByATenth() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        CVerizoPsh& sheet = Open();
        QLineEdit* bottle = Control<QLineEdit>(sheet.BeginPressPage(), "1039");
        sheet.Tabs()->setCurrentIndex(3);
        TypeInto(bottle, typed);
        QTest::keyClick(bottle, static_cast<Qt::Key>(key));
        QCOMPARE(bottle->text(), shown);
        // Stepping with an arrow marks the sheet as modified, just as typing does.
        QVERIFY(sheet.IsModified());
        // Up then down comes back to the same tenth.
        QTest::keyClick(bottle, Qt::Key_Up);
        QTest::keyClick(bottle, Qt::Key_Down);
        QCOMPARE(bottle->text(), shown);
    }

    void newJob_data() {
        QTest::addColumn<bool>("withContractor");
        QTest::newRow("no contractor settings") << false;
        QTest::newRow("contractor settings") << true;
    }
    void newJob() {
        QFETCH(bool, withContractor);
        // These profile entries are expected to fill the contractor boxes of a new job. The state
        // is stored in lower case, and the state box must show it as "TX".
        if (withContractor) {
            m_profile.Text("Contractor", "Name", "Tenvik Service")
                .Text("Contractor", "Address", "1 Main St")
                .Text("Contractor", "City", "Austin")
                .Text("Contractor", "State", "tx")
                .Text("Contractor", "Zip", "78701")
                .Text("Contractor", "Telephone", "555-0100")
                .Text("Contractor", "Operator", "J. Doe")
                .Text("Contractor", "Certificate", "C-42")
                .Text("Contractor", "Expiration", "12/31/12");
        }
        QTemporaryDir folder;
        const std::string path = (folder.path() + "/Smith").toStdString();
        CVerizoPsh& sheet = Open();
        // Something of an earlier job on the pages, site fields included.
        sheet.Tabs()->setCurrentIndex(1);
        // Site text typed into the tanks page must be cleared by the new job as well.
        QTest::keyClicks(Control<QLineEdit>(sheet.TanksPage(), "1003"), "Old site");
        sheet.Tabs()->setCurrentIndex(0);
        QTest::keyClicks(Control<QLineEdit>(sheet.UserInfoPage(), "1024"), "Old customer");

        // The first answer agrees to create the missing job file. The second declines saving the
        // earlier job.
        m_prompter.m_answers = {Answer::Yes, Answer::No};  // create the file; do not save
        m_prompter.m_openPaths = {path};
        // Button 1023 opens the file dialog that picks the job.
        QTest::mouseClick(Control<QPushButton>(sheet.UserInfoPage(), "1023"), Qt::LeftButton);

        QCOMPARE(m_prompter.m_openDialogs.size(), std::size_t{1});
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{2});
        QVERIFY(m_prompter.m_shown[0].text.find("does not exist") != std::string::npos);
        QCOMPARE(m_prompter.m_shown[1].text, std::string("Save changes?"));

        QWidget& user = sheet.UserInfoPage();
        // A path given without an extension gets ".usr" appended, as the shown text proves.
        QCOMPARE(Control<QLineEdit>(user, "1022")->text().toStdString(), path + ".usr");
        QCOMPARE(Control<QLineEdit>(user, "1024")->text(), QString());
        QCOMPARE(Control<QLineEdit>(sheet.TanksPage(), "1003")->text(), QString());
        // Keyed by const char*, so the map is ordered by pointer value. Only lookups by id matter
        // here, not order.
        const std::map<const char*, QString> contractor = {
            {"1029", "Tenvik Service"}, {"1030", "1 Main St"}, {"1031", "Austin"},
            {"1032", "78701"},          {"1037", "555-0100"},  {"1033", "J. Doe"},
            {"1034", "C-42"},           {"1014", "12/31/12"}};
        for (const auto& [id, value] : contractor) {
            QCOMPARE(Control<QLineEdit>(user, id)->text(), withContractor ? value : QString());
        }
        QCOMPARE(Control<QComboBox>(user, "1010")->currentText(),
                 withContractor ? QStringLiteral("TX") : QString());
        QCOMPARE(SelectedRow(), 0);
        // Creating the new job only names the file. Nothing is written until a save.
        QVERIFY(!std::filesystem::exists(path + ".usr"));
    }

    void openExistingJobAndSaveItBackUnchanged() {
        QTemporaryDir folder;
        const std::string path = (folder.path() + "/A.usr").toStdString();
        {
            zv::CJobData job;
            job.m_strCustName = "Smith Fuel";
            job.m_strCustCity = "Dallas";
            job.m_strCustState = "TX";
            job.m_strCustZip = "75201";
            job.m_strContName = "Tenvik Service";
            job.m_strSiteAddress = "12 Depot Rd";
            // Builds the four default tanks, which are then edited and written as the job's files.
            zv::CTankArray tanks = zv::testing::FourTanks();
            tanks[0].m_strDescription = "Diesel";
            tanks[1].m_strDescription = "Gasoline";
            tanks[1].m_dBeginBottlePressure = 12.5;
            // A reference and a test of the default lengths that the stored values judge GOOD.
            tanks[1].m_listReference.assign(11, {51.5, 52.25});
            tanks[1].m_listTest.assign(20, {55.5, 53.25});
            tanks[1].SetResultWord("GOOD");
            QVERIFY(zv::testing::WriteTestJob(path, job, tanks));
        }
        const auto before = FilesIn(folder.path());
        // The one job is written as 13 files in the folder, and all of them are compared after the
        // save.
        QCOMPARE(before.size(), std::size_t{13});

        CVerizoPsh& sheet = Open();
        m_prompter.m_openPaths = {path};
        QTest::mouseClick(Control<QPushButton>(sheet.UserInfoPage(), "1023"), Qt::LeftButton);
        // Opening an existing file asks nothing, because no changes are pending.
        QVERIFY(m_prompter.m_shown.empty());
        QCOMPARE(Control<QLineEdit>(sheet.UserInfoPage(), "1024")->text(),
                 QStringLiteral("Smith Fuel"));
        QCOMPARE(Cell(0, 2), QStringLiteral("Diesel"));
        QCOMPARE(Cell(1, 0), QStringLiteral("GOOD"));
        QCOMPARE(Cell(1, 2), QStringLiteral("Gasoline"));
        ClickTank(1);
        QCOMPARE(Control<QLineEdit>(sheet.BeginPressPage(), "1039")->text(),
                 QStringLiteral("12.5"));

        // Showing the job changed nothing: saving it writes the files it came from.
        QVERIFY(!sheet.IsModified());
        // Saves through the menu action, as a user would.
        sheet.Menus().SaveAction()->trigger();
        QVERIFY(m_prompter.m_shown.empty());
        const auto after = FilesIn(folder.path());
        QCOMPARE(after.size(), before.size());
        for (const auto& [name, content] : before) {
            QVERIFY2(after.at(name) == content, name.c_str());
        }
        // Nor is there anything to ask about on closing.
        QTest::mouseClick(Control<QPushButton>(sheet.UserInfoPage(), "1585"), Qt::LeftButton);
        QVERIFY(m_prompter.m_shown.empty());
        // Button 1585 closes the sheet outright when it is unmodified.
        QVERIFY(!sheet.isVisible());
    }

    void openThatCannotReadKeepsThePreviousJob() {
        QTemporaryDir folder;
        // A folder named like a job exists but cannot be read as one.
        const std::string path = (folder.path() + "/Folder.usr").toStdString();
        // A directory with the job's file name, so opening it fails at read time and not at the
        // dialog.
        std::filesystem::create_directory(path);
        CVerizoPsh& sheet = Open();
        QTest::keyClicks(Control<QLineEdit>(sheet.UserInfoPage(), "1024"), "Kept");
        // The one answer declines saving "Kept" before the open is tried.
        m_prompter.m_answers = {Answer::No};
        m_prompter.m_openPaths = {path};
        QTest::mouseClick(Control<QPushButton>(sheet.UserInfoPage(), "1023"), Qt::LeftButton);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{2});
        // Two prompts in all, the second with a Stop icon for the failed open. The typed name
        // survives in the page data.
        QVERIFY(m_prompter.m_shown[1].icon == CPrompter::Icon::Stop);
        QCOMPARE(sheet.UserInfoPage().m_strCustName, std::string("Kept"));
    }

    // The progress bar fills pane 0 to the right of its caption plus four spaces. It is inset
    // vertically by a tenth of the pane height: a 20-pixel pane gives an inset of 2 and a bar 16
    // pixels high.
    void progressBarGeometry() {
        CVerizoPsh& sheet = Open();
        zv::CDlgStatusBar* bar = sheet.StatusBar();
        const QRect pane = bar->GetItemRect(0);
        const QFontMetrics metrics(bar->font());
        const QString text = QStringLiteral("Time Remaining: 2:00");
        const int start = pane.left() + metrics.horizontalAdvance(text) +
                          4 * metrics.horizontalAdvance(QLatin1Char(' '));
        const int inset = pane.height() / 10;
        const int right = pane.left() + pane.width();
        {
            zv::CProgressBar progress(text, 100, 100, false, 0);
            QVERIFY(progress.HasWindow());
            QCOMPARE(bar->GetPaneText(0), text);
            const QRect rect = progress.BarRect();
            QCOMPARE(rect.left(), start);
            QCOMPARE(rect.left() + rect.width(), right);
            QCOMPARE(rect.top(), pane.top() + inset);
            QCOMPARE(rect.height(), pane.height() - 2 * inset);
            // The widget's geometry is exactly the computed bar rectangle.
            QCOMPARE(progress.geometry(), rect);
        }
        // Destroying the bar restores pane 0's "Ready" text.
        QCOMPARE(bar->GetPaneText(0), QStringLiteral("Ready"));
        {
            zv::CProgressBar half(text, 50, 100, false, 0);
            // With 50 in place of the first 100, the bar's width is span - span*50/100. For a span
            // of 200 pixels, that is 200 - 100 = 100.
            QCOMPARE(half.BarRect().width(), (right - start) - (right - start) * 50 / 100);
            zv::CProgressBar untitled(QString(), 100, 100, false, 0);
            // With no caption, the bar starts at the pane's left edge.
            QCOMPARE(untitled.BarRect().left(), pane.left());
        }
        {
            zv::CProgressBar wide(QString(400, QLatin1Char('W')), 100, 100, false, 0);
            // A caption wider than the pane leaves a bar of width 0, never a negative width.
            QCOMPARE(wide.BarRect().width(), 0);
        }
        QCOMPARE(bar->GetPaneText(0), QStringLiteral("Ready"));
        // A bar on pane 1 must put back the text that pane held before it.
        bar->SetPaneText(1, QStringLiteral("before"));
        { zv::CProgressBar other(QStringLiteral("x"), 100, 100, false, 1); }
        QCOMPARE(bar->GetPaneText(1), QStringLiteral("before"));
    }

    // With no sheet open there is no status bar, so the bar has no window and each of its calls
    // reports that it did nothing.
    void progressBarWithoutStatusBarDoesNothing() {
        zv::CProgressBar progress(QStringLiteral("Generating graph"), 100, 100, false, 0);
        QVERIFY(!progress.HasWindow());
        QVERIFY(!progress.SetBarRange(0, 10, 1));
        QCOMPARE(progress.SetBarPos(5), 0);
        QVERIFY(!progress.Relayout());
    }

    void lockIndicators() {
        CVerizoPsh& sheet = Open();
        FakeLocks locks;
        sheet.SetLockKeyState(&locks);
        zv::CDlgStatusBar& bar = *sheet.StatusBar();
        const auto shown = [&bar](int pane) { return bar.IsPaneShown(pane); };
        // A lock whose state is not known has no pane at all, not an empty one.
        QVERIFY(!shown(1));
        QVERIFY(!shown(2));
        locks.caps = true;
        locks.num = false;
        bar.UpdateIndicators();
        QVERIFY(shown(1));
        QCOMPARE(bar.GetPaneText(1), QStringLiteral("CAPS"));
        QVERIFY(shown(2));
        // A lock known to be off keeps its pane, but the pane is empty.
        QCOMPARE(bar.GetPaneText(2), QString());
        locks.caps = std::nullopt;
        locks.num = true;
        bar.UpdateIndicators();
        QVERIFY(!shown(1));
        QCOMPARE(bar.GetPaneText(1), QString());
        QCOMPARE(bar.GetPaneText(2), QStringLiteral("NUM"));
        // Detaching the lock-key state makes every lock unknown again, which hides its pane.
        sheet.SetLockKeyState(nullptr);
        QVERIFY(!shown(2));
    }

    void aboutAndTheManualAreReachable() {
        CVerizoPsh& sheet = Open();
        int shown = 0;
        int manual = 0;
        sheet.SetAboutHandler([&shown] { ++shown; });
        sheet.SetManualHandler([&manual] { ++manual; });
        QCOMPARE(sheet.AboutAction()->text(), QStringLiteral("&About Zevodu..."));
        // F1 is the manual's; About has no key.
        QVERIFY(sheet.AboutAction()->shortcuts().isEmpty());
        // Hovering over the action puts its status tip in pane 0. Closing the Help menu afterwards
        // puts back "Ready".
        sheet.AboutAction()->hover();
        QCOMPARE(sheet.StatusBar()->GetPaneText(0),
                 QStringLiteral("Displays the program information and copyright"));
        QMenu* help = nullptr;
        for (QAction* entry : sheet.findChild<QMenuBar*>()->actions()) {
            if (entry->text() == QStringLiteral("&Help")) {
                help = entry->menu();
            }
        }
        QVERIFY(help != nullptr);
        help->popup(QPoint(0, 0));
        help->hide();
        QCOMPARE(sheet.StatusBar()->GetPaneText(0), QStringLiteral("Ready"));
        // F1 goes to the manual handler only, never to About.
        QTest::keyClick(&sheet, Qt::Key_F1);
        QCOMPARE(manual, 1);
        QCOMPARE(shown, 0);
        sheet.AboutAction()->trigger();
        QCOMPARE(shown, 1);
    }

    // Loading a stored state into box 1027 selects the first entry that begins with the stored
    // text, ignoring case. If no entry matches, the text stays as stored.
    void stateBoxTakesTheFirstMatchingEntry_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower case") << "tx"
                                    << "TX";
        // "n" selects "NC", the first entry of the box that begins with N.
        QTest::newRow("one letter") << "n"
                                    << "NC";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no entry begins with it") << "Texas"
                                                 << "Texas";
    }
    void stateBoxTakesTheFirstMatchingEntry() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        CVerizoPsh& sheet = Open();
        sheet.UserInfoPage().m_strCustState = stored.toStdString();
        // UpdateAllPages(false) loads page data into the controls. UpdateAllPages(true) reads the
        // controls back into the data and reports whether they validated.
        QVERIFY(sheet.UpdateAllPages(false));
        QCOMPARE(Control<QComboBox>(sheet.UserInfoPage(), "1027")->currentText(), shown);
        QVERIFY(sheet.UpdateAllPages(true));
        // The round trip stores the shown text, so "tx" comes back as "TX".
        QCOMPARE(sheet.UserInfoPage().m_strCustState, shown.toStdString());
    }

    void zipTakesDigitsOnly() {
        CVerizoPsh& sheet = Open();
        QLineEdit* zip = Control<QLineEdit>(sheet.UserInfoPage(), "1028");
        QTest::keyClicks(zip, "75a2-01");
        // Box 1028 drops every non-digit keystroke, so "75a2-01" becomes "75201". The site box
        // 1006 takes any text.
        QCOMPARE(zip->text(), QStringLiteral("75201"));
        QLineEdit* siteZip = Control<QLineEdit>(sheet.TanksPage(), "1006");
        QTest::keyClicks(siteZip, "75201-A");
        QCOMPARE(siteZip->text(), QStringLiteral("75201-A"));
    }

    // 261 characters is one over the 260 the box accepts. Loading succeeds, but reading the box
    // back fails with one message.
    void userFileLongerThanTheBoxIsRefused() {
        CVerizoPsh& sheet = Open();
        sheet.UserInfoPage().m_strUserFile = std::string(261, 'a');
        QVERIFY(sheet.UpdateAllPages(false));
        QVERIFY(!sheet.UpdateAllPages(true));
        QCOMPARE(m_prompter.Texts(),
                 std::vector<std::string>{"User File: Enter no more than 260 characters."});
    }
};

QTEST_MAIN(SheetTest)
#include "sheet_test.moc"
