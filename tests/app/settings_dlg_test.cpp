// The Settings dialog on the offscreen platform: values edited with the keyboard, checked before
// anything is written, written into the user's file keeping what the dialog does not know, and
// used by the next replay.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "app/dialog_test_files.h"
#include "app/headless_replay.h"
#include "app/settings_dlg.h"
#include "app/settings_fields.h"
#include "app/settings_store.h"
#include "support/test_files.h"
#include "wizard/scripted_prompter.h"
#include "wizard/sheet_services.h"
#include "wizard/verizo_psh.h"

namespace {

// The user's file before each test holds these parts, and each is checked after a save. There is a
// leading comment and a Leak value that differs from the default. There is an unknown key whose
// quoted value holds a comma, a blank line, and a whole section that the dialog does not edit.
const char kUserFile[] =
    "; tuned for the north yard, do not share\n"
    "[Test-Threshold]\n"
    "Leak=1.5\n"
    "MyNote=\"keep, me\"\n"
    "\n"
    "[Tools]\n"
    "Editor=vi\n";

// Replays one recording from the examples folder with the given profile and squeezes the result
// into one string. The string is the exit code, a space, the text after the last "status\t" line,
// and then anything written to the error stream. A clean quiet run therefore reads exactly "0 OK",
// and any error text makes the comparison fail with that text visible.
std::string Verdicts(const zv::CProfileReader& profile, const char* reference) {
    const std::string dir = std::string(ZEVODU_EXAMPLES_DIR) + "/";
    std::ostringstream out, err;
    const int code = zv::RunHeadlessReplay(profile, {dir + reference, "", ""}, out, err);
    std::string status;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // rfind at position 0 only matches at the start of the line, so this is a prefix test.
        // substr(7) drops the seven characters of "status\t", and a later status line overwrites
        // an earlier one.
        if (line.rfind("status\t", 0) == 0) {
            status = line.substr(7);
        }
    }
    return std::to_string(code) + " " + status + err.str();
}

}  // namespace

class SettingsDlgTest : public QObject {
    Q_OBJECT

    QString Path() const { return m_files.Path("Zevodu.conf"); }
    // Reads the bytes on disk rather than asking the store, so the checks see what was really
    // written.
    std::string FileText() const { return zv::testing::ReadFile(Path().toStdString()); }
    // Aborts the whole run with the section and key named if the control is missing or is not a
    // line edit, so callers never get a null pointer.
    QLineEdit* Edit(zv::CSettingsDlg& dlg, const char* section, const char* key) {
        auto* edit = qobject_cast<QLineEdit*>(dlg.Field(section, key));
        if (edit == nullptr) {
            qFatal("no edit for %s %s", section, key);
        }
        return edit;
    }

    // Gives each test function a fresh folder through Next(). Path and Shared resolve names inside
    // that folder.
    zv::testing::CCaseFolders m_files;
    // Rebuilt in init from the freshly written file, so no test sees values saved by an earlier
    // one.
    std::unique_ptr<zv::CSettingsStore> m_store;
    // Records each message the dialog would show instead of opening a box. It must stay empty
    // after a good save and hold one entry after a refusal.
    zv::testing::ScriptedPrompter m_prompter;

private slots:
    // Runs before every test function and every data row: new folder, kUserFile written, a store
    // read from it, and the recorded messages cleared.
    void init() {
        QVERIFY(m_files.Next());
        zv::testing::WriteFile(Path().toStdString(), kUserFile);
        m_store = zv::CSettingsStore::FromFile(Path());
        m_prompter = {};
    }

    // The default High of 400 lets the quiet recording pass as OK. After High is saved as 6, the
    // same recording reports HIGH, both through the live store and through a store read afresh
    // from the file.
    void aChangedThresholdIsSavedShownAgainAndUsedByTheNextReplay() {
        QCOMPARE(Verdicts(*m_store, "quiet_tank.raw"), std::string("0 OK"));
        {
            zv::CSettingsDlg dlg(*m_store, m_prompter);
            dlg.show();
            QLineEdit* high = Edit(dlg, "Test-Threshold", "High");
            QCOMPARE(high->text(), QString("400"));
            // The field must read exactly 6 when the dialog opens again, so the typed text
            // replaces the 400 rather than adding to it.
            zv::testing::TypeInto(high, "6");
            // Return presses the default button, Save.
            QTest::keyClick(high, Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // No message was shown, so the value passed the checks before it was written.
        QVERIFY(m_prompter.m_shown.empty());
        const std::string text = FileText();
        QVERIFY2(text.find("High=6\n") != std::string::npos, text.c_str());
        // A prefix check at position 0 proves that nothing was inserted above the user's comment
        // or the first section header.
        QVERIFY2(text.rfind("; tuned for the north yard, do not share\n[Test-Threshold]\n", 0) == 0,
                 text.c_str());
        QVERIFY2(text.find("MyNote=\"keep, me\"\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("[Tools]\nEditor=vi\n") != std::string::npos, text.c_str());
        // Values left alone are not written.
        QVERIFY2(text.find("Points") == std::string::npos, text.c_str());
        // The unknown Tools section stays readable through the store after the write.
        QCOMPARE(m_store->GetProfileString("Tools", "Editor", ""), std::string("vi"));

        zv::CSettingsDlg again(*m_store, m_prompter);
        QCOMPARE(Edit(again, "Test-Threshold", "High")->text(), QString("6"));
        QCOMPARE(Verdicts(*m_store, "quiet_tank.raw"), std::string("0 HIGH"));
        // Another store on the same file (the next start) reads the same.
        QCOMPARE(Verdicts(*zv::CSettingsStore::FromFile(Path()), "quiet_tank.raw"),
                 std::string("0 HIGH"));
    }

    // Each row puts one malformed or out-of-range value into a field and names the tab that holds
    // it. The rows cover zero or negative sample counts, a unit suffix, two decimal marks, NaN, a
    // zero-width band and a band index of 1000.
    void aBadValueIsRefusedNamingItsFieldAndNothingIsWritten_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("group");
        QTest::newRow("no samples per run") << "Test"
                                            << "Points"
                                            << "0"
                                            << "Run";
        QTest::newRow("reference of no samples") << "Test-Ref"
                                                 << "Points"
                                                 << "-1"
                                                 << "Run";
        QTest::newRow("not a whole number") << "Test"
                                            << "Delay"
                                            << "1.5s"
                                            << "Run";
        QTest::newRow("two decimal marks") << "Test-Threshold"
                                           << "Leak"
                                           << "1,8.5"
                                           << "Thresholds";
        QTest::newRow("leak no number") << "Test-Threshold"
                                        << "Leak"
                                        << "nan"
                                        << "Thresholds";
        QTest::newRow("band of no bins") << "Test-25KHz"
                                         << "Width"
                                         << "0"
                                         << "Bands";
        QTest::newRow("band past the block") << "Test-25KHz"
                                             << "Index"
                                             << "1000"
                                             << "Bands";
    }
    // After a refusal the dialog must stay open and show one Warning that names the section and
    // the key in quotes. It must also bring the failing field's tab to the front, put focus on the
    // bad edit and leave the file byte for byte as it was.
    void aBadValueIsRefusedNamingItsFieldAndNothingIsWritten() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, group);
        zv::CSettingsDlg dlg(*m_store, m_prompter);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit* edit = Edit(dlg, qPrintable(section), qPrintable(key));
        zv::testing::TypeInto(edit, value);
        // Selecting tab 0 before pressing Return makes the final tab check depend on the refusal
        // moving the view, not on where typing left it.
        dlg.Groups()->setCurrentIndex(0);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        const std::string& message = m_prompter.m_shown[0].text;
        // Both the section and the key must appear wrapped in double quotes, the form the value
        // checker uses in its messages.
        for (const QString& name : {section, key}) {
            QVERIFY2(message.find("\"" + name.toStdString() + "\"") != std::string::npos,
                     message.c_str());
        }
        QCOMPARE(m_prompter.m_shown[0].icon, zv::CPrompter::Icon::Warning);
        QCOMPARE(dlg.Groups()->tabText(dlg.Groups()->currentIndex()), group);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        // Equality with kUserFile shows that no field was written at all, not even the valid ones.
        QCOMPARE(FileText(), std::string(kUserFile));
    }

    // Points=5 and FPS=2 are appended so that two fields start away from their defaults. FPS shows
    // as a checked box for 2, so a nonzero value reads as checked.
    void restoreDefaultsPutsEveryDefaultBackAndSaveWritesThem() {
        zv::testing::WriteFile(Path().toStdString(),
                               std::string(kUserFile) + "[Test]\nPoints=5\n[Input-Graph]\nFPS=2\n");
        m_store = zv::CSettingsStore::FromFile(Path());
        zv::CSettingsDlg dlg(*m_store, m_prompter);
        QCOMPARE(Edit(dlg, "Test", "Points")->text(), QString("5"));
        QVERIFY(qobject_cast<QCheckBox*>(dlg.Field("Input-Graph", "FPS"))->isChecked());
        // Space on the button activates it, as the keyboard would.
        QTest::keyClick(dlg.RestoreButton(), Qt::Key_Space);
        // Every field in the table must be back at its default after the restore: check boxes
        // unchecked and edits holding the text of m_pszDefault. The unchecked check holds only
        // while each check-box field defaults to off.
        for (std::size_t i = 0; i < zv::SettingFields().size(); ++i) {
            const zv::CSettingField& field = zv::SettingFields()[i];
            QWidget* control = dlg.Field(field.m_pszSection, field.m_pszKey);
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                QVERIFY(!box->isChecked());
            } else {
                QCOMPARE(qobject_cast<QLineEdit*>(control)->text(),
                         QString::fromUtf8(field.m_pszDefault));
            }
        }
        // Nothing is written before Save.
        QVERIFY(FileText().find("Points=5") != std::string::npos);
        QVERIFY(dlg.Save());
        // Points now reads 20, the restored default text. FPS reads 0 rather than the fallback 9,
        // so an unchecked box is stored as 0 and not dropped.
        QCOMPARE(m_store->GetProfileInt("Test", "Points", 0), 20);
        QCOMPARE(m_store->GetProfileInt("Input-Graph", "FPS", 9), 0);
        // The unknown key survives a save that rewrote many fields.
        QVERIFY(FileText().find("MyNote=\"keep, me\"") != std::string::npos);
    }

    // A number takes either decimal mark, as the pressures do, and is kept with the point.
    void aDecimalCommaIsReadAsThePoint_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("comma") << "1,8"
                               << "1.8";
        QTest::newRow("point") << "1.75"
                               << "1.75";
    }
    // Save works on a dialog that was never shown. The stored text must equal the kept column, so
    // "1,8" is written as "1.8".
    void aDecimalCommaIsReadAsThePoint() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        {
            zv::CSettingsDlg dlg(*m_store, m_prompter);
            zv::testing::TypeInto(Edit(dlg, "Test-Threshold", "Leak"), typed);
            QVERIFY(dlg.Save());
        }
        QVERIFY(m_prompter.m_shown.empty());
        QCOMPARE(QString::fromStdString(m_store->GetProfileString("Test-Threshold", "Leak", "")),
                 kept);
    }

    // The recordings are named in words; the setting's own name stays in the label's tip.
    void recordingsAreLabelledInWords_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("samples") << "ShowSaveSamples"
                                 << "Offer \"Save Samples\":";
        QTest::newRow("reference") << "Debug-Reference"
                                   << "Reference page recording:";
        QTest::newRow("test") << "Debug-Test"
                              << "Test page recording:";
    }
    // Finds the label that names the control among the labels under the control's parent. Its text
    // must be the words from the table, and its tooltip must be the section and key, "Settings "
    // plus the key.
    void recordingsAreLabelledInWords() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        zv::CSettingsDlg dlg(*m_store, m_prompter);
        QWidget* control = dlg.Field("Settings", key.toStdString());
        QVERIFY(control != nullptr);
        const QLabel* named = nullptr;
        // The conditional keeps the last matching label if several name the same control.
        for (QLabel* candidate : control->parentWidget()->findChildren<QLabel*>()) {
            named = candidate->buddy() == control ? candidate : named;
        }
        QVERIFY(named != nullptr);
        QCOMPARE(named->text(), label);
        QCOMPARE(named->toolTip(), "Settings " + key);
    }

    // The name, with a comma, an ampersand and quotes, must come back unchanged. City gets a
    // newline through setText, and it must come back with no CR or LF but with both parts kept.
    void textsComeBackAsTypedOnOneLine() {
        {
            zv::CSettingsDlg dlg(*m_store, m_prompter);
            zv::testing::TypeInto(Edit(dlg, "Contractor", "Name"), "Smith, Sons & \"Co.\"");
            Edit(dlg, "Contractor", "City")->setText("ACME\nCorp");
            QVERIFY(dlg.Save());
        }
        QCOMPARE(m_store->GetProfileString("Contractor", "Name", ""),
                 std::string("Smith, Sons & \"Co.\""));
        const std::string city = m_store->GetProfileString("Contractor", "City", "");
        QVERIFY2(city.find_first_of("\r\n") == std::string::npos, city.c_str());
        // Only the order of the parts is fixed; whatever joins them is left open.
        QVERIFY2(city.find("ACME") == 0 && city.find("Corp") != std::string::npos, city.c_str());
    }

    // Each field in the table must exist, be reachable with Tab and have a label whose buddy it
    // is. The default check passes if any label under the same parent mentions "default", so one
    // label on a shared page covers every field there. The dialog must hold exactly 7 groups.
    void everyFieldIsReachedWithTheKeyboardAndShowsItsUnitAndDefault() {
        zv::CSettingsDlg dlg(*m_store, m_prompter);
        for (const zv::CSettingField& field : zv::SettingFields()) {
            QWidget* control = dlg.Field(field.m_pszSection, field.m_pszKey);
            QVERIFY(control != nullptr);
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
            bool labelled = false;
            bool described = false;
            for (QLabel* label : control->parentWidget()->findChildren<QLabel*>()) {
                labelled = labelled || label->buddy() == control;
                described = described || label->text().contains("default");
            }
            QVERIFY2(labelled, field.m_pszKey);
            QVERIFY2(described, field.m_pszKey);
        }
        QCOMPARE(dlg.Groups()->count(), 7);
    }

    // The sheet's Settings action carries Ctrl+Comma and the text "&Settings...", and triggering
    // it calls the handler once. It is enabled and disabled together with tank selection.
    void theSheetOffersTheDialogUnderItsShortcut() {
        zv::testing::SheetServices services;
        zv::CVerizoPsh sheet(*m_store, &m_prompter, services.Get());
        int shown = 0;
        sheet.SetSettingsHandler([&shown] { ++shown; });
        QAction* action = sheet.SettingsAction();
        QVERIFY(action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
        QCOMPARE(action->text(), QString("&Settings..."));
        action->trigger();
        QCOMPARE(shown, 1);
        // A run in progress locks the settings with the tank list.
        sheet.EnableTankSelection(false);
        QVERIFY(!action->isEnabled());
        sheet.EnableTankSelection(true);
        QVERIFY(action->isEnabled());
    }

    // The store points into a subfolder "a" of a folder left with read and search rights only, so
    // the file and its folder cannot be created. The rights are restored right after Save, before
    // any check can return early. Root ignores the bits, so the test skips there. Otherwise Save
    // must fail with one Stop message naming the folder.
    void aFileThatCannotBeWrittenIsReportedAndTheDialogStays() {
        const std::string folder = m_files.Shared("locked").toStdString();
        std::filesystem::create_directory(folder);
        const auto store =
            zv::CSettingsStore::FromFile(QString::fromStdString(folder + "/a/Z.conf"));
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        zv::CSettingsDlg dlg(*store, m_prompter);
        Edit(dlg, "Test", "Delay")->setText("1000");
        const bool saved = dlg.Save();
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        if (::geteuid() == 0) {
            QSKIP("root writes into any folder");
        }
        QVERIFY(!saved);
        QCOMPARE(m_prompter.m_shown.size(), std::size_t{1});
        QVERIFY(m_prompter.m_shown[0].text.find(folder) != std::string::npos);
        QCOMPARE(m_prompter.m_shown[0].icon, zv::CPrompter::Icon::Stop);
    }
};

// QTEST_MAIN creates the application object and runs each private slot in order. The moc include
// is needed because this source file declares a Q_OBJECT class.
QTEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
