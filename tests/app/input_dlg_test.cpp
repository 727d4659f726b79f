// The Input dialog on the offscreen platform: the boards of a scratch board file, the board the
// tester reads marked and changed only when asked, boards added, changed and removed keeping every
// other line of the file, leaving with changes asked about first, the devices found offered with
// their descriptions, a board that cannot be opened shown with the library's reason and the next
// step, bad values refused before anything is written, and all of it with the keyboard, each
// button on a letter of its own.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <map>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "app/dialog_test_files.h"
#include "app/input_dlg.h"
#include "app/settings_store.h"
#include "support/test_files.h"
#include "wizard/scripted_prompter.h"
#include "wizard/verizo_psh.h"

namespace {

const char kBoardFile[] =
    "; the north yard's stand\n"
    "[Library]\n"
    "PortLog = ports.log\n"
    "\n"
    "[Board0]\n"
    "Pacing = off\n"
    "Signal = leak\n"
    "\n"
    "[board1]\n"
    "# fails to open, for the check\n"
    "pacing = off\n"
    "OpenError = 17\n"
    "\n"
    "[Board2]\n"
    "Kind = soundcard\n"
    "Device = hw:CARD=Gone,DEV=0\n";

// The settings start with board 0 as the input on channel 0; the [Tools] section lets tests check
// that saving leaves other sections alone.
const char kUserFile[] =
    "[Input]\n"
    "Board=0\n"
    "Channel=0\n"
    "[Tools]\n"
    "Editor=vi\n";

// The devices this machine is said to have, whatever it has: the system's default capture
// device first, as the sound-card listing gives it.
std::vector<zv::CInputDevice> Devices(const zv::CBoardKindEntry& kind) {
    // Only the kind named soundcard gets entries; comedi and simulated boards get the empty list
    // below.
    if (std::string(kind.m_pszName) == "soundcard") {
        return {{"default", "The system's default capture device"},
                {"hw:CARD=Test,DEV=0", "Test Card, USB Audio"}};
    }
    return {};
}

}  // namespace

// Each private slot is one test. The helpers build a fresh dialog on the current case's files, and
// init rewrites those files before every test, so no test sees another's edits.
class InputDlgTest : public QObject {
    Q_OBJECT

    std::string BoardPath() const { return m_files.Path("boards.ini").toStdString(); }
    QString UserPath() const { return m_files.Path("Zevodu.conf"); }
    // Both readers return the files' raw text, so tests can compare whole files and see every kept
    // or changed line.
    std::string BoardText() const { return zv::testing::ReadFile(BoardPath()); }
    std::string UserText() const { return zv::testing::ReadFile(UserPath().toStdString()); }
    // Each call builds a new dialog that reads the board file and settings as they are now; tests
    // call it again to see what a Save left behind. The prompter is shared, so every question any
    // dialog asks lands in m_prompter.m_shown.
    std::unique_ptr<zv::CInputDlg> Dialog() {
        return std::make_unique<zv::CInputDlg>(*m_store, m_prompter, BoardPath(), nullptr,
                                               &Devices);
    }
    // Shows the dialog as the active window, so that its mnemonics and Return reach it.
    void Show(zv::CInputDlg& dlg) {
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
    }
    // qFatal ends the run when the form has no line edit for that kind and key, so callers never
    // get a null pointer.
    static QLineEdit* Edit(zv::CInputDlg& dlg, const char* kind, const char* key) {
        auto* edit = qobject_cast<QLineEdit*>(dlg.NewField(kind, key));
        if (edit == nullptr) {
            qFatal("no edit for %s %s", kind, key);
        }
        return edit;
    }
    // The list's columns.
    enum Column { kInput, kBoard, kKind, kSource, kChannels, kPresent, kWhere };
    // Rows are read by position: with the scratch file, rows 0 to 2 are boards 0 to 2 and an added
    // board lands at row 3. Columns follow the enum's order, as board 0's row in the first test
    // shows.
    static QString Cell(zv::CInputDlg& dlg, int row, Column column) {
        return dlg.Boards()->topLevelItem(row)->text(column);
    }
    // Only moves the list's current item; as the tests show, this alone never changes the input
    // board or leaves anything unsaved.
    static void Pick(zv::CInputDlg& dlg, int row) {
        dlg.Boards()->setCurrentItem(dlg.Boards()->topLevelItem(row));
    }

    // Gives each case its folder for boards.ini and Zevodu.conf; init advances it before writing
    // the files.
    zv::testing::CCaseFolders m_files;
    // Rebuilt in init from the settings file, so what one test saves does not carry over; tests
    // read it after Save to see what was stored.
    std::unique_ptr<zv::CSettingsStore> m_store;
    // Hands out the queued m_answers in order and records each question in m_shown; init resets
    // both.
    zv::testing::ScriptedPrompter m_prompter;

private slots:
    // Qt Test runs init before each test function and before each data row. Every case therefore
    // starts from kBoardFile, kUserFile, a simulated library loaded from that same board file, and
    // an empty prompter.
    void init() {
        QVERIFY(m_files.Next());
        zv::testing::WriteFile(BoardPath(), kBoardFile);
        zv::testing::WriteFile(UserPath().toStdString(), kUserFile);
        // Loads the simulated library from the scratch file, so checks open the boards this file
        // describes, board1's failure included.
        zv::SimLoadBoards(BoardPath());
        m_store = zv::CSettingsStore::FromFile(UserPath());
        m_prompter = {};
    }
    // Runs once after the last test and puts the simulated library back on its built-in boards.
    void cleanupTestCase() { zv::SimUseBoards(zv::CSimLibraryConfig::BuiltIn()); }

    void listsTheBoardsOfTheFileWithTheTestersOnePicked() {
        const auto dlg = Dialog();
        // The label names the file the boards were read from.
        QVERIFY(dlg->FileLabel()->text().contains(QString::fromStdString(BoardPath())));
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 3);
        const QStringList board0 = {"input",  "0",      "simulated", "leak tank, seed 1",
                                    "0 to 7", "always", "line 5"};
        for (int column = 0; column < board0.size(); ++column) {
            // Each cell of board 0's row, left to right.
            QCOMPARE(Cell(*dlg, 0, Column(column)), board0[column]);
        }
        QCOMPARE(Cell(*dlg, 1, kInput), QString());
        QCOMPARE(Cell(*dlg, 2, kKind), QString("soundcard"));
        QCOMPARE(Cell(*dlg, 2, kSource), QString("hw:CARD=Gone,DEV=0"));
        // hw:CARD=Gone is not among the devices Devices lists.
        QCOMPARE(Cell(*dlg, 2, kPresent), QString("not present"));
        // The list opens on the input board that the settings give.
        QCOMPARE(dlg->SelectedBoard(), 0);
        QCOMPARE(dlg->InputLabel()->text(),
                 QString("The tester reads board 0 (simulated, leak tank, seed 1)."));
        QCOMPARE(dlg->ChannelEdit()->text(), QString("0"));
        // A new sound card starts on the system's default device; the card the machine has is
        // offered beside it.
        dlg->NewKind()->setCurrentText("soundcard");
        // For a sound card the device field is a QComboBox; a later test checks that it is
        // editable.
        auto* device = qobject_cast<QComboBox*>(dlg->NewField("soundcard", "Device"));
        QCOMPARE(device->currentText(), QString("default"));
        QVERIFY(device->findText("hw:CARD=Test,DEV=0") >= 0);
        // Free numbers only.
        QCOMPARE(dlg->NewNumber()->itemText(0), QString("3"));
    }

    void aBoardMadeTheInputIsSavedAndMarkedOnReopening() {
        {
            // Picking a board in the list changes nothing.
            const auto dlg = Dialog();
            Pick(*dlg, 2);
            QCOMPARE(dlg->InputBoard(), 0);
            QVERIFY(dlg->UnsavedChanges().empty());
            // Saving with nothing changed still succeeds and keeps board 0 in the settings.
            QVERIFY(dlg->Save());
            QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 0);
        }
        {
            const auto dlg = Dialog();
            Pick(*dlg, 2);
            QVERIFY(dlg->UseAsInputButton()->isEnabled());
            // Using the picked board as input turns the button off, since the picked board now is
            // the input. The row is marked "at Save", and the label keeps board 0 until then.
            QVERIFY(dlg->UseSelectedAsInput());
            QVERIFY(!dlg->UseAsInputButton()->isEnabled());
            QCOMPARE(Cell(*dlg, 2, kInput), QString("input, at Save"));
            QCOMPARE(Cell(*dlg, 0, kInput), QString());
            // The pending input's source is shown bold and the old input's is not.
            QVERIFY(dlg->Boards()->topLevelItem(2)->font(kSource).bold());
            QVERIFY(!dlg->Boards()->topLevelItem(0)->font(kSource).bold());
            QCOMPARE(dlg->InputLabel()->text(),
                     QString("The tester reads board 2 (soundcard, hw:CARD=Gone,DEV=0) once "
                             "saved; board 0 until then."));
            // Picking another board afterwards leaves the input as it was made.
            Pick(*dlg, 1);
            // Saves with board 1 picked; the stored input is still 2.
            QVERIFY(dlg->Save());
        }
        // Neither Save needed a question.
        QVERIFY(m_prompter.m_shown.empty());
        QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 2);
        // Saving the input rewrites Input but keeps [Tools] and its key.
        QVERIFY2(UserText().find("[Tools]\nEditor=vi\n") != std::string::npos, UserText().c_str());
        // Only the settings changed, so the board file is left as it was.
        QCOMPARE(BoardText(), std::string(kBoardFile));
        const auto reopened = Dialog();
        // Reopened, the list starts on the saved input and marks it plain "input", no longer "at
        // Save".
        QCOMPARE(reopened->SelectedBoard(), 2);
        QCOMPARE(reopened->InputBoard(), 2);
        QCOMPARE(Cell(*reopened, 2, kInput), QString("input"));
    }

    void anAddedBoardIsWrittenKeepingEveryLineOfTheFile() {
        const auto dlg = Dialog();
        dlg->NewKind()->setCurrentText("simulated");
        // The new simulated board gets signal quiet and seed 5; Channels is left alone and is
        // still written below as 8.
        qobject_cast<QComboBox*>(dlg->NewField("simulated", "Signal"))->setCurrentText("quiet");
        zv::testing::TypeInto(Edit(*dlg, "simulated", "Seed"), "5");
        // AddBoard only adds to the list; the new board takes the first free number, 3, and is
        // picked.
        QVERIFY(dlg->AddBoard());
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 4);
        QCOMPARE(dlg->SelectedBoard(), 3);
        QVERIFY(Cell(*dlg, 3, kWhere).startsWith("new"));
        // The new board is picked, but the tester's input stays where it was.
        QCOMPARE(dlg->InputBoard(), 0);
        QCOMPARE(Cell(*dlg, 0, kInput), QString("input"));
        QCOMPARE(Cell(*dlg, 3, kInput), QString());
        // Nothing is written before Save.
        QCOMPARE(BoardText(), std::string(kBoardFile));
        QVERIFY(dlg->Save());
        // The new section follows the file's last line after one blank line, keyed Kind, Signal,
        // Seed, Channels in that order, and everything before it is unchanged.
        QCOMPARE(BoardText(), std::string(kBoardFile) +
                                  "\n[Board3]\nKind = simulated\nSignal = quiet\nSeed = 5\n"
                                  "Channels = 8\n");
        QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 0);
        // Adding a board does not touch the settings file.
        QCOMPARE(UserText(), std::string(kUserFile));
        // Reading the saved file through the library's loader checks it: no problem text, seed 5
        // for board 3, and the relative ports.log resolved against the board file's folder.
        const zv::CSimLibraryConfig config = zv::CSimLibraryConfig::Load(BoardPath());
        QCOMPARE(config.m_strProblem, std::string());
        QCOMPARE(config.m_boards[3].m_nSeed, std::uint64_t{5});
        QCOMPARE(config.m_strPortLog, m_files.Path("ports.log").toStdString());
    }

    void aBoardWithoutAFileKeepsTheBuiltInBoardZero() {
        // With no board file, the dialog lists a single board 0 that the library has built in.
        QFile::remove(QString::fromStdString(BoardPath()));
        const auto dlg = Dialog();
        QVERIFY(dlg->FileLabel()->text().contains("none yet"));
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 1);
        QCOMPARE(Cell(*dlg, 0, kWhere), QString("built in"));
        // The built-in board stands in no file: nothing to remove or change.
        QVERIFY(!dlg->RemoveButton()->isEnabled());
        QVERIFY(!dlg->ModifyButton()->isEnabled());
        // Each refused call shows one message, so there are two in all; the first says there is
        // nothing to remove.
        QVERIFY(!dlg->RemoveSelected());
        QVERIFY(!dlg->ModifySelected());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{2});
        QVERIFY2(m_prompter.m_shown[0].text.find("nothing to remove") != std::string::npos,
                 m_prompter.m_shown[0].text.c_str());
        m_prompter.m_shown.clear();
        // Board 1 is chosen as the new number, with a comedi device.
        dlg->NewNumber()->setCurrentText("1");
        dlg->NewKind()->setCurrentText("comedi");
        qobject_cast<QComboBox*>(dlg->NewField("comedi", "Device"))->setCurrentText("/dev/comedi0");
        QVERIFY(dlg->AddBoard());
        // Save creates the file: the built-in board 0 is written as a section of its own with its
        // kind, ahead of the new board 1.
        QVERIFY(dlg->Save());
        QCOMPARE(BoardText(), std::string("[Board0]\nKind = simulated\n\n[Board1]\nKind = comedi\n"
                                          "Device = /dev/comedi0\n"));
    }

    // Two ways a board file can be unusable: a folder at its path, and an entry the loader rejects
    // on the file's second line.
    void aBoardFileThatCannotBeUsedIsNamedAndNothingIsAdded_data() {
        QTest::addColumn<QString>("said");
        QTest::newRow("a folder") << "not a regular file";
        QTest::newRow("a faulty line") << "line 2";
    }
    void aBoardFileThatCannotBeUsedIsNamedAndNothingIsAdded() {
        QFETCH(QString, said);
        QFile::remove(QString::fromStdString(BoardPath()));
        if (said.contains("line")) {
            // The second line, Colour = red, is the one refused.
            zv::testing::WriteFile(BoardPath(), "[Board0]\nColour = red\n");
        } else {
            QVERIFY(QDir().mkdir(QString::fromStdString(BoardPath())));
        }
        const auto dlg = Dialog();
        QVERIFY2(dlg->FileLabel()->text().contains(said), qPrintable(dlg->FileLabel()->text()));
        // An unusable file lists no boards and refuses to add one, so nothing can be written into
        // it.
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 0);
        QVERIFY(!dlg->AddButton()->isEnabled());
        QVERIFY(!dlg->AddBoard());
        // The channel can still be saved: it is the settings file's.
        dlg->ChannelEdit()->setText("2");
        // Save still writes the channel to the settings file, and the input board stays 0.
        QVERIFY(dlg->Save());
        QCOMPARE(m_store->GetProfileInt("Input", "Channel", -1), 2);
        QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 0);
        // The refused file itself is left as it was.
        if (said.contains("line")) {
            QCOMPARE(BoardText(), std::string("[Board0]\nColour = red\n"));
        }
    }

    void aRemovedBoardGoesAtSaveWithEveryLineOfItsSectionAlone() {
        const auto dlg = Dialog();
        Show(*dlg);
        // One Yes is queued for the removal question.
        m_prompter.m_answers = {zv::CPrompter::Answer::Yes};
        // Keyboard only: Down moves from board 0 to board 1, and Delete asks whether to remove it.
        QTest::keyClick(dlg->Boards(), Qt::Key_Down);
        QCOMPARE(dlg->SelectedBoard(), 1);
        QTest::keyClick(dlg->Boards(), Qt::Key_Delete);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QCOMPARE(m_prompter.m_shown[0].buttons, zv::CPrompter::Buttons::YesNo);
        QVERIFY2(m_prompter.m_shown[0].text.find("board 1 (simulated") != std::string::npos,
                 m_prompter.m_shown[0].text.c_str());
        // The board leaves the list at once, but the file is untouched until Save.
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 2);
        // The tester's board is picked again, and the freed number offered.
        QCOMPARE(dlg->SelectedBoard(), 0);
        // Number 1 is free again, so it is offered first.
        QCOMPARE(dlg->NewNumber()->itemText(0), QString("1"));
        QCOMPARE(BoardText(), std::string(kBoardFile));
        QVERIFY(dlg->Save());
        std::string expected = kBoardFile;
        const auto section = expected.find("[board1]");
        // The expected text drops everything from the [board1] header up to [Board2]: its comment,
        // both keys and the blank line after them. Every other line stays.
        expected.erase(section, expected.find("[Board2]") - section);
        QCOMPARE(BoardText(), expected);
        QCOMPARE(UserText(), std::string(kUserFile));
        const zv::CSimLibraryConfig config = zv::CSimLibraryConfig::Load(BoardPath());
        QCOMPARE(config.m_strProblem, std::string());
        // Read back, board 1 is no longer installed.
        QVERIFY(!config.m_boards[1].m_bInstalled);
    }

    void aRemovalRefusedOrDeclinedChangesNothing_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("said");
        // Row 2 is asked about and answered No. Row 0 is the tester's input, so its removal is
        // refused with a warning naming the Input Board setting, and no question is asked.
        QTest::newRow("the technician says No") << 2 << true << "Remove board 2";
        QTest::newRow("the board the tester reads") << 0 << false << "\"Input\" \"Board\"";
    }
    void aRemovalRefusedOrDeclinedChangesNothing() {
        QFETCH(int, row);
        QFETCH(bool, asked);
        QFETCH(QString, said);
        const auto dlg = Dialog();
        m_prompter.m_answers = {zv::CPrompter::Answer::No};
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(row));
        // Remove stays enabled even for the input board; the refusal comes when it is used.
        QVERIFY(dlg->RemoveButton()->isEnabled());
        QVERIFY(!dlg->RemoveSelected());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        // A question icon for the asked row, a warning for the refused one.
        QCOMPARE(m_prompter.m_shown[0].icon,
                 asked ? zv::CPrompter::Icon::Question : zv::CPrompter::Icon::Warning);
        QVERIFY2(QString::fromStdString(m_prompter.m_shown[0].text).contains(said),
                 m_prompter.m_shown[0].text.c_str());
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 3);
        // Save after a declined or refused removal leaves the file unchanged.
        QVERIFY(dlg->Save());
        QCOMPARE(BoardText(), std::string(kBoardFile));
    }

    void aFileChangedBeforeSaveKeepsItsChange_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("saved");  // empty: refused, the file as it was meanwhile
        // In the first row another board is added to the file before Save; the expected text is
        // the file as changed meanwhile, minus board1's section, so Save works on the file as it
        // stands then. In the second row board 1 is gone, so Save fails and leaves the file as it
        // was written meanwhile.
        QTest::newRow("a board added meanwhile")
            << QString(kBoardFile) + "\n[Board7]\nSignal = silent\n"
            << "; the north yard's stand\n[Library]\nPortLog = ports.log\n\n[Board0]\n"
               "Pacing = off\nSignal = leak\n\n[Board2]\nKind = soundcard\n"
               "Device = hw:CARD=Gone,DEV=0\n\n[Board7]\nSignal = silent\n";
        QTest::newRow("the board removed meanwhile") << "[Board0]\nPacing = off\n"
                                                     << "";
    }
    void aFileChangedBeforeSaveKeepsItsChange() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, saved);
        const auto dlg = Dialog();
        m_prompter.m_answers = {zv::CPrompter::Answer::Yes};
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(1));
        // Board 1's removal is queued in the dialog before the file changes under it.
        QVERIFY(dlg->RemoveSelected());
        zv::testing::WriteFile(BoardPath(), meanwhile.toStdString());
        // Save succeeds exactly when a saved text is expected.
        QCOMPARE(dlg->Save(), !saved.isEmpty());
        QCOMPARE(BoardText(), (saved.isEmpty() ? meanwhile : saved).toStdString());
        if (saved.isEmpty()) {
            // The failure names the board it could not find.
            QVERIFY2(m_prompter.m_shown.back().text.find("no board 1") != std::string::npos,
                     m_prompter.m_shown.back().text.c_str());
        }
    }

    void aModifiedBoardKeepsItsCommentsAndKeysTheFormDoesNotShow() {
        const auto dlg = Dialog();
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(1));
        // Modify loads board 1 into the new-board form and locks the kind box.
        QVERIFY(dlg->ModifySelected());
        // The form shows the board as the file has it; a key left out shows its default.
        QCOMPARE(dlg->NewKind()->currentText(), QString("simulated"));
        QVERIFY(!dlg->NewKind()->isEnabled());
        QCOMPARE(dlg->NewNumber()->currentText(), QString("1"));
        auto* signal = qobject_cast<QComboBox*>(dlg->NewField("simulated", "Signal"));
        // board1 has no Signal key, so the box shows the default, quiet; Seed has no key either
        // and shows empty.
        QCOMPARE(signal->currentText(), QString("quiet"));
        QCOMPARE(Edit(*dlg, "simulated", "Seed")->text(), QString());
        signal->setCurrentText("unsteady");
        zv::testing::TypeInto(Edit(*dlg, "simulated", "Seed"), "4");
        // While a board is being modified, AddBoard applies the form to that board instead of
        // adding one: the count stays 3, the kind box is enabled again, and the row is marked
        // changed, with nothing written yet.
        QVERIFY(dlg->AddBoard());
        QVERIFY(dlg->NewKind()->isEnabled());
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 3);
        QCOMPARE(Cell(*dlg, 1, kSource), QString("unsteady tank, seed 4, with faults"));
        QVERIFY(Cell(*dlg, 1, kWhere).startsWith("changed"));
        QCOMPARE(BoardText(), std::string(kBoardFile));
        // Board 0's signal in its own line.
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(0));
        QVERIFY(dlg->ModifySelected());
        // The same signal box now shows board 0's leak.
        QCOMPARE(signal->currentText(), QString("leak"));
        signal->setCurrentText("quiet");
        QVERIFY(dlg->AddBoard());
        // Neither change raised a question.
        QVERIFY(m_prompter.m_shown.empty());
        QVERIFY(dlg->Save());
        std::string expected = kBoardFile;
        // Board 0's Signal line is replaced where it stands; 13 is the length of "Signal = leak".
        expected.replace(expected.find("Signal = leak"), 13, "Signal = quiet");
        // Board 1's new keys go right after its last line, "OpenError = 17" and its newline, 15
        // characters in all; its comment and its lower-case pacing line stay.
        expected.insert(expected.find("OpenError = 17\n") + 15, "Signal = unsteady\nSeed = 4\n");
        QCOMPARE(BoardText(), expected);
        // The result still loads without a problem.
        QCOMPARE(zv::CSimLibraryConfig::Load(BoardPath()).m_strProblem, std::string());
    }

    void aSoundCardIsModifiedWithTheKeyboardAndABadValueRefused() {
        const auto dlg = Dialog();
        Show(*dlg);
        // End picks the last row, board 2.
        QTest::keyClick(dlg->Boards(), Qt::Key_End);
        QCOMPARE(dlg->SelectedBoard(), 2);
        // A button's mnemonic clicks it once its press has been shown.
        QTest::keyClick(dlg.get(), Qt::Key_M, Qt::AltModifier);
        QWidget* device = dlg->NewField("soundcard", "Device");
        // The device box is an editable combo, so focus may sit in its line edit child; QTRY waits
        // for the mnemonic's delayed click.
        QTRY_VERIFY(device->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == device);
        // The form shows board 2's device as the file has it.
        QCOMPARE(qobject_cast<QComboBox*>(device)->currentText(), QString("hw:CARD=Gone,DEV=0"));
        // Alt+H moves focus to the channel field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
        QLineEdit* channel = Edit(*dlg, "soundcard", "Channel");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(channel));
        // Ctrl+A selects the old value so that 300 replaces it. Return then applies the change,
        // which is refused with one warning naming Channel, and focus goes back to the field.
        QTest::keyClick(channel, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(channel, "300");
        QTest::keyClick(channel, Qt::Key_Return);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QVERIFY2(m_prompter.m_shown[0].text.find("\"Channel\"") != std::string::npos,
                 m_prompter.m_shown[0].text.c_str());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(channel));
        // Leaving the change keeps the board as it was and brings back the new board's form.
        QTest::keyClick(channel, Qt::Key_L, Qt::AltModifier);
        QTRY_VERIFY(!dlg->LeaveButton()->isVisible());
        QCOMPARE(dlg->NewNumber()->itemText(0), QString("3"));
        QVERIFY(dlg->NewNumber()->isEnabled());
        QCOMPARE(channel->text(), QString("0"));
        // Again, with a device of this machine.
        dlg->Boards()->setFocus();
        QTest::keyClick(dlg.get(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(dlg->LeaveButton()->isVisible());
        qobject_cast<QComboBox*>(device)->setCurrentText("hw:CARD=Test,DEV=0");
        // Return applies this time: no second message, and the device this machine has marks board
        // 2 present.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QCOMPARE(Cell(*dlg, 2, kPresent), QString("present"));
        // Return in the list saves and accepts the dialog.
        QTest::keyClick(dlg->Boards(), Qt::Key_Return);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        std::string expected = kBoardFile;
        // Only the device changes in the file; 12 is the length of "hw:CARD=Gone".
        expected.replace(expected.find("hw:CARD=Gone"), 12, "hw:CARD=Test");
        QCOMPARE(BoardText(), expected);
        // Changing a board does not move the input.
        QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 0);
    }

    // Check waits on the device away from the dialog: it says it is checking, and takes no
    // second check, until the answer comes.
    void checkWaitsForTheBoardAwayFromTheDialog() {
        const auto dlg = Dialog();
        // Each held pair is the work the dialog hands off and what to run once that work ends.
        std::vector<std::pair<std::function<void()>, std::function<void()>>> held;
        // The runner only stores both functions, so the dialog stays in its checking state until
        // the test runs them.
        dlg->SetRunner([&](std::function<void()> work, std::function<void()> done) {
            held.emplace_back(std::move(work), std::move(done));
        });
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(0));
        QTest::mouseClick(dlg->CheckButton(), Qt::LeftButton);
        QCOMPARE(dlg->CheckResult()->text(), QString("Checking board 0..."));
        QVERIFY(!dlg->CheckButton()->isEnabled());
        QCOMPARE(held.size(), std::size_t{1});
        // Running the work and then its completion gives the check's result and enables the button
        // again.
        held[0].first();
        held[0].second();
        QCOMPARE(dlg->CheckResult()->text(), QString("Board 0 opens and reads channel 0."));
        QVERIFY(dlg->CheckButton()->isEnabled());
    }

    void aBoardThatCannotBeOpenedShowsTheLibrarysReason() {
        const auto dlg = Dialog();
        // Buffer for the library's message for kErrNoDevice, which board 1's failure is expected
        // to quote.
        char reason[zv::kErrMsgLength];
        QCOMPARE(zv::cbGetErrMsg(zv::kErrNoDevice, reason), int(zv::kNoErrors));
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(1));
        // With the dialog's own runner, the check's result is already shown when the click
        // returns.
        QTest::mouseClick(dlg->CheckButton(), Qt::LeftButton);
        QCOMPARE(dlg->CheckResult()->text(),
                 QString("Board 1 cannot be opened: %1\nNext: Pick another board.")
                     .arg(QString::fromUtf8(reason)));
        dlg->Boards()->setCurrentItem(dlg->Boards()->topLevelItem(0));
        dlg->CheckSelected();
        QCOMPARE(dlg->CheckResult()->text(), QString("Board 0 opens and reads channel 0."));
        // A new board is opened before it is saved.
        dlg->NewKind()->setCurrentText("comedi");
        qobject_cast<QComboBox*>(dlg->NewField("comedi", "Device"))
            ->setCurrentText("/dev/comedi987");
        // The added board is number 3 and is picked, so it is checked before being saved.
        QVERIFY(dlg->AddBoard());
        dlg->CheckSelected();
        const QString text = dlg->CheckResult()->text();
        // The message gives the reason, the device path and a next step about the comedi driver.
        QVERIFY2(text.startsWith("Board 3 cannot be opened: No such device") &&
                     text.contains("/dev/comedi987") &&
                     text.contains("\nNext: Load the board's comedi driver"),
                 qPrintable(text));
    }

    // The advice after a failed Check names the button that works for the board: Modify for a
    // board of the file, Remove and Add for one added and not saved yet, where Modify is off.
    void aFailedCheckNamesTheButtonThatWorks_data() {
        // Each row gives where the board comes from and the text the advice must end with.
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("advice");
        QTest::newRow("a board of the file") << false << "or pick another device with Modify.";
        QTest::newRow("a board just added")
            << true << "or pick another device (Remove the board, then Add it again).";
    }
    void aFailedCheckNamesTheButtonThatWorks() {
        QFETCH(bool, added);
        QFETCH(QString, advice);
        const auto dlg = Dialog();
        // An unsaved board is added through the form; a saved one is written into the file
        // instead.
        if (added) {
            dlg->NewKind()->setCurrentText("comedi");
            qobject_cast<QComboBox*>(dlg->NewField("comedi", "Device"))
                ->setCurrentText("/dev/comedi987");
            QVERIFY(dlg->AddBoard());
        } else {
            zv::testing::WriteFile(BoardPath(), std::string(kBoardFile) +
                                                    "\n[Board3]\nKind = comedi\n"
                                                    "Device = /dev/comedi987\n");
            // The library is reloaded from the file and a second dialog built on it, so board 3 is
            // read as a board of the file, with Modify enabled.
            zv::SimLoadBoards(BoardPath());
            const auto reread = Dialog();
            Pick(*reread, 3);
            reread->CheckSelected();
            const QString text = reread->CheckResult()->text();
            QVERIFY(reread->ModifyButton()->isEnabled());
            QVERIFY2(text.endsWith(advice), qPrintable(text));
            return;
        }
        QCOMPARE(dlg->SelectedBoard(), 3);
        // An added, unsaved board cannot be modified, so the advice names Remove and Add instead,
        // and Modify appears nowhere in it.
        QVERIFY(!dlg->ModifyButton()->isEnabled());
        dlg->CheckSelected();
        const QString text = dlg->CheckResult()->text();
        QVERIFY2(text.endsWith(advice), qPrintable(text));
        QVERIFY2(!text.contains("Modify"), qPrintable(text));
    }

    // The device boxes are wide enough for a device's whole name.
    void deviceFieldsShowWholeNames_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("comedi") << "comedi"
                                << "/dev/comedi0";
        QTest::newRow("sound card") << "soundcard"
                                    << "hw:CARD=Test,DEV=0";
    }
    void deviceFieldsShowWholeNames() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const auto dlg = Dialog();
        Show(*dlg);
        dlg->NewKind()->setCurrentText(kind);
        auto* device =
            qobject_cast<QComboBox*>(dlg->NewField(kind.toStdString().c_str(), "Device"));
        // The device box must be editable to have a line edit.
        QVERIFY(device != nullptr && device->lineEdit() != nullptr);
        device->setCurrentText(name);
        // The line edit must be wider than the name's width in its own font, so the whole name
        // shows.
        QVERIFY2(
            device->lineEdit()->width() > device->lineEdit()->fontMetrics().horizontalAdvance(name),
            qPrintable(QString::number(device->lineEdit()->width())));
    }

    void aBadValueIsRefusedNamingItsFieldAndNothingIsWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row is one field of one kind with a value the form refuses: a sound-card channel of
        // 300, 65 simulated channels, a subdevice that is not a number, and a rate of 10.
        QTest::newRow("sound-card channel out of range") << "soundcard"
                                                         << "Channel"
                                                         << "300";
        QTest::newRow("too many simulated channels") << "simulated"
                                                     << "Channels"
                                                     << "65";
        QTest::newRow("a comedi subdevice that is no number") << "comedi"
                                                              << "Subdevice"
                                                              << "first";
        QTest::newRow("a rate no card has") << "soundcard"
                                            << "Rate"
                                            << "10";
    }
    void aBadValueIsRefusedNamingItsFieldAndNothingIsWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto dlg = Dialog();
        Show(*dlg);
        dlg->NewKind()->setCurrentText(kind);
        qobject_cast<QComboBox*>(dlg->NewField("comedi", "Device"))->setCurrentText("/dev/comedi0");
        QLineEdit* edit = Edit(*dlg, qPrintable(kind), qPrintable(key));
        zv::testing::TypeInto(edit, value);
        // Return in a field of the new board adds it.
        QTest::keyClick(edit, Qt::Key_Return);
        // The refusal keeps the dialog open with one warning that names the key in quotes, and it
        // returns focus to the bad field.
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        const std::string& message = m_prompter.m_shown[0].text;
        QVERIFY2(message.find("\"" + key.toStdString() + "\"") != std::string::npos,
                 message.c_str());
        QCOMPARE(m_prompter.m_shown[0].icon, zv::CPrompter::Icon::Warning);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        // No board was added, and a Save afterwards leaves both files unchanged.
        QCOMPARE(dlg->Boards()->topLevelItemCount(), 3);
        QVERIFY(dlg->Save());
        QCOMPARE(BoardText(), std::string(kBoardFile));
        QCOMPARE(UserText(), std::string(kUserFile));
    }

    void anInputChannelTheBoardLacksIsRefused_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("said");
        // Row 0 is the simulated board with eight channels, so 8 is one past its last; row 2 is
        // the sound card, which has channel 0 only; "left" is no number.
        QTest::newRow("beyond the simulated board's 8") << 0 << "8"
                                                        << "0 to 7";
        QTest::newRow("a sound card has channel 0 only") << 2 << "1"
                                                         << "channels 0 only";
        QTest::newRow("no number") << 0 << "left"
                                   << "not a channel number";
    }
    void anInputChannelTheBoardLacksIsRefused() {
        QFETCH(int, row);
        QFETCH(QString, channel);
        QFETCH(QString, said);
        const auto dlg = Dialog();
        Show(*dlg);
        // The channel is the input board's.
        Pick(*dlg, row);
        // Making the picked row the input means the channel is checked against that board.
        dlg->UseSelectedAsInput();
        QCOMPARE(dlg->InputBoard(), row);
        zv::testing::TypeInto(dlg->ChannelEdit(), channel);
        // Return in the channel field tries to save. The refusal keeps the dialog open, names the
        // Input Channel setting with its reason, puts focus back and leaves the settings file
        // unchanged.
        QTest::keyClick(dlg->ChannelEdit(), Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        const QString message = QString::fromStdString(m_prompter.m_shown[0].text);
        QVERIFY2(message.contains("\"Input\" \"Channel\"") && message.contains(said),
                 qPrintable(message));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg->ChannelEdit()));
        QCOMPARE(UserText(), std::string(kUserFile));
    }

    void aSoundCardIsAddedAndPickedWithTheKeyboardAlone() {
        const auto dlg = Dialog();
        Show(*dlg);
        // The list has focus when the dialog is shown.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg->Boards()));
        QTest::keyClick(dlg->Boards(), Qt::Key_Down);
        QCOMPARE(dlg->SelectedBoard(), 1);
        QTest::keyClick(dlg.get(), Qt::Key_I, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg->NewKind()));
        QTest::keyClick(dlg->NewKind(), Qt::Key_Down);
        QCOMPARE(dlg->NewKind()->currentText(), QString("soundcard"));
        // The kind's fields follow in the tab order: the device offered, then its channel.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* device = qobject_cast<QComboBox*>(dlg->NewField("soundcard", "Device"));
        QVERIFY(device->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == device);
        // A new card starts on the system's default device; the arrow picks the card.
        QCOMPARE(device->currentText(), QString("default"));
        // Down in the device box moves from default to this machine's card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(device->currentText(), QString("hw:CARD=Test,DEV=0"));
        // Alt+H jumps to the sound card's channel field; Ctrl+A then 1 replaces its value, and
        // Return adds the board without a question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dlg->NewField("soundcard", "Channel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(m_prompter.m_shown.empty());
        // The new board takes number 3 and is picked.
        QCOMPARE(dlg->SelectedBoard(), 3);
        // The card is found; its long description stays out of the columns.
        QCOMPARE(Cell(*dlg, 3, kPresent), QString("present"));
        // The device's description goes into the tooltip of the present column.
        QCOMPARE(dlg->Boards()->topLevelItem(3)->toolTip(kPresent),
                 QString("Test Card, USB Audio"));
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->InputBoard(), 0);
        // The new board becomes the input on its own key, from the list.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg->Boards()));
        QTest::keyClick(dlg.get(), Qt::Key_U, Qt::AltModifier);
        // Alt+U makes board 3 the input; QTRY waits for the button's click.
        QTRY_COMPARE(dlg->InputBoard(), 3);
        // Alt+P moves to the input channel field.
        QTest::keyClick(dlg.get(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg->ChannelEdit()));
        // Return outside the new board's fields saves.
        QTest::keyClick(dlg->ChannelEdit(), Qt::Key_Return);
        QVERIFY2(m_prompter.m_shown.empty(),
                 m_prompter.m_shown.empty() ? "" : m_prompter.m_shown[0].text.c_str());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // The board is written with the device picked and channel 1 as typed, and the settings
        // name board 3 as the input.
        QVERIFY2(BoardText().find("\n[Board3]\nKind = soundcard\nDevice = hw:CARD=Test,DEV=0\n"
                                  "Channel = 1\n") != std::string::npos,
                 BoardText().c_str());
        QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 3);

        // Escape leaves without writing.
        const auto again = Dialog();
        Show(*again);
        // Moving in the list changes nothing, so Escape rejects at once and the input stays 3.
        QTest::keyClick(again->Boards(), Qt::Key_Up);
        QTest::keyClick(again->Boards(), Qt::Key_Escape);
        QCOMPARE(again->result(), int(QDialog::Rejected));
        QCOMPARE(m_store->GetProfileInt("Input", "Board", -1), 3);
    }

    void leavingAsksFirstOnlyWithChanges_data() {
        QTest::addColumn<QString>("change");  // none, add, input, channel, form
        QTest::addColumn<QString>("leave");   // escape, cancel, close
        // An answer of -1 means no question is expected; any other value is cast to
        // zv::CPrompter::Answer.
        QTest::addColumn<int>("answer");      // the prompter's answer, when asked
        QTest::addColumn<bool>("closed");
        using A = zv::CPrompter::Answer;
        QTest::newRow("nothing changed: Escape closes at once") << "none"
                                                                << "escape" << -1 << true;
        QTest::newRow("nothing changed: Cancel closes at once") << "none"
                                                                << "cancel" << -1 << true;
        QTest::newRow("a board added, Escape, Cancel stays") << "add"
                                                             << "escape" << int(A::Cancel) << false;
        QTest::newRow("a board added, Escape, Discard leaves") << "add"
                                                               << "escape" << int(A::No) << true;
        QTest::newRow("a board added, Escape, Save writes") << "add"
                                                            << "escape" << int(A::Yes) << true;
        QTest::newRow("the input changed, close button, Cancel stays")
            << "input"
            << "close" << int(A::Cancel) << false;
        QTest::newRow("the channel changed, Cancel button, Discard leaves")
            << "channel"
            << "cancel" << int(A::No) << true;
        QTest::newRow("a changed board not applied, Escape, Save applies and writes")
            << "form"
            << "escape" << int(A::Yes) << true;
    }
    void leavingAsksFirstOnlyWithChanges() {
        QFETCH(QString, change);
        QFETCH(QString, leave);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        const auto dlg = Dialog();
        Show(*dlg);
        if (change == "add") {
            dlg->NewKind()->setCurrentText("simulated");
            QVERIFY(dlg->AddBoard());
        } else if (change == "input") {
            Pick(*dlg, 1);
            QVERIFY(dlg->UseSelectedAsInput());
        } else if (change == "channel") {
            dlg->ChannelEdit()->setText("3");
        } else if (change == "form") {
            Pick(*dlg, 1);
            QVERIFY(dlg->ModifySelected());
            Edit(*dlg, "simulated", "Seed")->setText("4");
        }
        // The answer is queued only for rows that expect a question.
        if (answer >= 0) {
            m_prompter.m_answers = {zv::CPrompter::Answer(answer)};
        }
        if (leave == "escape") {
            // Escape goes to whichever widget has focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (leave == "cancel") {
            QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
        } else {
            // close() stands for the window's close button.
            dlg->close();
        }
        // Cancel keeps the dialog open; Discard and Save close it.
        QCOMPARE(dlg->isVisible(), !closed);
        // With no change there is no question, and the dialog is rejected.
        if (answer < 0) {
            QVERIFY(m_prompter.m_shown.empty());
            QCOMPARE(dlg->result(), int(QDialog::Rejected));
            return;
        }
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        const zv::testing::ScriptedPrompter::Shown& asked = m_prompter.m_shown[0];
        QCOMPARE(asked.buttons, zv::CPrompter::Buttons::SaveDiscardCancel);
        // rfind at position 0 checks that the text starts with these words.
        QVERIFY2(asked.text.rfind("Discard the changes to the boards (", 0) == 0,
                 asked.text.c_str());
        const bool saved = answer == int(zv::CPrompter::Answer::Yes);
        // A file differs from its starting text exactly when the answer was Save.
        QCOMPARE(BoardText() != std::string(kBoardFile) || UserText() != std::string(kUserFile),
                 saved);
        if (closed) {
            QCOMPARE(dlg->result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
        }
        // Saving with a Modify form still open applies it first, so Seed = 4 reaches board 1.
        if (change == "form" && saved) {
            QVERIFY2(BoardText().find("Seed = 4\n") != std::string::npos, BoardText().c_str());
        }
    }

    // Every button, and every label of a field, on a letter of its own, whichever kind's fields
    // the form shows and whether it adds a board or changes one.
    void everyButtonHasAShortcutLetterOfItsOwn() {
        const auto dlg = Dialog();
        Show(*dlg);
        // Collects the mnemonic letters of every visible button and of every label that has a
        // buddy, and fails on the first letter used twice.
        auto check = [&dlg](const QString& when) {
            std::map<QChar, QString> letters;
            const auto widgets = dlg->findChildren<QWidget*>();
            for (QWidget* widget : widgets) {
                if (!widget->isVisible()) {
                    continue;
                }
                QString text;
                if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                    text = button->text();
                } else if (auto* label = qobject_cast<QLabel*>(widget);
                           label != nullptr && label->buddy() != nullptr) {
                    text = label->text();
                } else {
                    continue;
                }
                // "&&" is a literal ampersand, so it is dropped before looking for the marker; the
                // letter after the first single & is the shortcut, compared in lower case.
                const qsizetype amp = QString(text).replace("&&", "").indexOf('&');
                QVERIFY2(amp >= 0 && amp + 1 < text.size(),
                         qPrintable(when + ": no letter in \"" + text + "\""));
                const QChar letter = QString(text).replace("&&", "").at(amp + 1).toLower();
                // emplace fails on a letter already taken, and at then points to the text that
                // took it.
                const auto [at, fresh] = letters.emplace(letter, text);
                QVERIFY2(fresh, qPrintable(when + ": \"" + text + "\" and \"" + at->second +
                                           "\" share " + letter));
            }
            // Each form checked uses at least twelve distinct letters.
            QVERIFY(letters.size() >= 12);
        };
        // The form's fields change with the kind, so each kind is checked in turn, and then the
        // form while board 2 is being changed.
        for (const char* kind : {"simulated", "soundcard", "comedi"}) {
            dlg->NewKind()->setCurrentText(kind);
            check(QString("adding a %1 board").arg(kind));
        }
        Pick(*dlg, 2);
        QVERIFY(dlg->ModifySelected());
        check("changing the sound card");
        // The Save button's letter is S.
        QCOMPARE(dlg->SaveButton()->text(), QString("&Save"));
    }

    void theDeviceFieldOffersTheDevicesFoundWithTheirDescriptions() {
        const auto dlg = Dialog();
        // Each offered entry is the device name, a tab, then its description, in the order Devices
        // gives them.
        const QStringList found = {"default\tThe system's default capture device",
                                   "hw:CARD=Test,DEV=0\tTest Card, USB Audio"};
        QCOMPARE(dlg->OfferedDevices("soundcard"), found);
        auto* device = qobject_cast<QComboBox*>(dlg->NewField("soundcard", "Device"));
        // The box is editable, so a device that was not found can be typed.
        QVERIFY(device->isEditable());
        QCOMPARE(device->currentText(), QString("default"));
        // A board of the file whose device is not found offers it too while it is changed.
        Pick(*dlg, 2);
        QVERIFY(dlg->ModifySelected());
        // While board 2 is modified, its missing device is added after the found ones with a note,
        // and it becomes the current text.
        QCOMPARE(dlg->OfferedDevices("soundcard"),
                 found + QStringList{"hw:CARD=Gone,DEV=0\tnot found on this machine"});
        QCOMPARE(device->currentText(), QString("hw:CARD=Gone,DEV=0"));
        // Leaving Modify drops that extra entry again.
        dlg->LeaveModify();
        QCOMPARE(dlg->OfferedDevices("soundcard"), found);
        // What is typed is kept as typed, and written as the device.
        dlg->NewKind()->setCurrentText("soundcard");
        // A typed name not in the list is kept as typed, shown as the board's source, and not
        // added to the offered devices.
        device->setCurrentText("plughw:CARD=Bench,DEV=1");
        QVERIFY(dlg->AddBoard());
        QCOMPARE(Cell(*dlg, 3, kSource), QString("plughw:CARD=Bench,DEV=1"));
        QCOMPARE(dlg->OfferedDevices("soundcard"), found);
    }

    void theSheetOpensTheDialogOnItsShortcutOutsideARun() {
        // The sheet gets the store and prompter; the handler set next counts how often the sheet
        // asks for the Input dialog.
        zv::CVerizoPsh sheet(*m_store, &m_prompter);
        int shown = 0;
        sheet.SetInputHandler([&shown] { ++shown; });
        QCOMPARE(sheet.InputAction()->text(), QString("&Input..."));
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QTest::keyClick(&sheet, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(shown, 1);
        // A run in progress locks the board with the settings.
        sheet.EnableTankSelection(false);
        QTest::keyClick(&sheet, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(shown, 1);
        sheet.EnableTankSelection(true);
        QTest::keyClick(&sheet, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(shown, 2);
    }
};

// Builds the application object and runs every private slot of InputDlgTest, with init before each
// one.
QTEST_MAIN(InputDlgTest)
#include "input_dlg_test.moc"
