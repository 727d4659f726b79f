// What the technician reads from the window at a glance and reaches from the keyboard: the
// status plate of the capture pages, the title with the job's file and its unsaved mark, what
// the status bar says of a save, the tank list's reference status, the page keys and the
// mnemonics of every menu and page. The real sheet, with answers scripted and files of the
// test's own.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "analysis/fake_profile.h"
#include "base/string_table.h"
#include "scripted_prompter.h"
#include "sheet_services.h"
#include "test_job.h"
#include "wizard/dlg_status_bar.h"
#include "wizard/prompter.h"
#include "wizard/reference_ppg.h"
#include "wizard/sheet_menus.h"
#include "wizard/sheet_title.h"
#include "wizard/user_info_ppg.h"
#include "wizard/verdict_label.h"
#include "wizard/verizo_psh.h"

using zv::CVerdictLabel;
using zv::CVerizoPsh;
using Kind = CVerdictLabel::EKind;

Q_DECLARE_METATYPE(CVerdictLabel::EKind)

namespace {

using zv::testing::kJuly4th2011;

// The letter after a single '&' in a caption, lower case; none for a caption without one.
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    }
    return {};
}

// The mnemonics of the visible captions under widget: labels with a buddy, buttons, check
// boxes and group boxes, each letter with the captions that use it.
void CollectMnemonics(const QWidget& widget, std::map<QChar, QStringList>& letters) {
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&widget)) {
            continue;
        }
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            text = label->buddy() != nullptr ? label->text() : QString();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            text = button->text();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(child)) {
            text = group->title();
        }
        if (const QChar letter = Mnemonic(text); !letter.isNull()) {
            letters[letter] << text;
        }
    }
}

QString Clashes(const std::map<QChar, QStringList>& letters) {
    QStringList clashes;
    for (const auto& [letter, texts] : letters) {
        if (texts.size() > 1) {
            clashes << texts.join(QStringLiteral(" / "));
        }
    }
    return clashes.join(QStringLiteral("; "));
}

}  // namespace

class WindowCuesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    zv::testing::FakeProfile m_profile;
    zv::testing::ScriptedPrompter m_prompter;
    zv::testing::SheetServices m_services;
    std::unique_ptr<CVerizoPsh> m_sheet;

    CVerizoPsh& Open() {
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, m_services.Get());
        m_sheet->SetClock([] { return kJuly4th2011; });
        m_sheet->show();
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        return *m_sheet;
    }

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    void TypeCustomer(const QString& text) {
        m_sheet->Tabs()->setCurrentWidget(&m_sheet->UserInfoPage());
        auto* customer = m_sheet->UserInfoPage().findChild<QLineEdit*>("1024");
        QVERIFY(customer != nullptr);
        QTest::keyClicks(customer, text);
    }

private slots:
    void init() { m_prompter = zv::testing::ScriptedPrompter(); }
    void cleanup() { m_sheet.reset(); }

    // The status stands as a word on a plate of its colour: green for what passed, red for
    // what did not, amber while a run goes on or when it was cut short; nothing without one.
    void statusPlateShowsTheWordInItsColour_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("word");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("none") << 0 << "" << Kind::None;
        QTest::newRow("reference OK") << int(zv::kIdsStatusOk) << "OK" << Kind::Passed;
        QTest::newRow("test GOOD") << int(zv::kIdsResultGood) << "GOOD" << Kind::Passed;
        QTest::newRow("test FAIL") << int(zv::kIdsResultFail) << "FAIL" << Kind::Failed;
        QTest::newRow("reference LOW") << int(zv::kIdsStatusLow) << "LOW" << Kind::Failed;
        QTest::newRow("reference HIGH") << int(zv::kIdsStatusHigh) << "HIGH" << Kind::Failed;
        QTest::newRow("reference NOISEY") << int(zv::kIdsStatusNoisey) << "NOISEY" << Kind::Failed;
        QTest::newRow("input failed")
            << int(zv::kIdsResultInputFailed) << "INPUT-FAILED" << Kind::Failed;
        QTest::newRow("running") << int(zv::kIdsRunning) << "Running..." << Kind::Pending;
        QTest::newRow("cut short") << int(zv::kIdsIncomplete) << "Incomplete" << Kind::Pending;
        QTest::newRow("test incomplete")
            << int(zv::kIdsResultIncomplete) << "INCOMPLETE" << Kind::Pending;
    }
    void statusPlateShowsTheWordInItsColour() {
        QFETCH(int, id);
        QFETCH(QString, word);
        QFETCH(Kind, kind);
        CVerdictLabel plate;
        plate.resize(plate.sizeHint());
        plate.SetStatus(id);
        QCOMPARE(plate.Text(), word);
        QCOMPARE(plate.Kind(), kind);
        QCOMPARE(plate.accessibleDescription(), word);

        const QColor colour = CVerdictLabel::PlateColor(kind);
        QImage image(plate.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        plate.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Just inside the left edge, halfway down: the plate, clear of the word.
        const QColor edge = image.pixelColor(3, plate.height() / 2);
        if (kind == Kind::None) {
            QCOMPARE(edge.alpha(), 0);
            return;
        }
        QCOMPARE(edge, colour);
        // The word is drawn over it, in a colour of its own.
        int others = 0;
        for (int x = 0; x < image.width(); ++x) {
            others += image.pixelColor(x, plate.height() / 2) != colour ? 1 : 0;
        }
        QVERIFY(others > 0);
    }

    // The three kinds are told apart by colour as well as by the word.
    void platesOfEachKindDiffer() {
        const QColor passed = CVerdictLabel::PlateColor(Kind::Passed);
        const QColor failed = CVerdictLabel::PlateColor(Kind::Failed);
        const QColor pending = CVerdictLabel::PlateColor(Kind::Pending);
        QVERIFY(passed != failed && failed != pending && pending != passed);
        QVERIFY(passed.green() > passed.red());
        QVERIFY(failed.red() > failed.green());
        QVERIFY(!CVerdictLabel::PlateColor(Kind::None).isValid());
    }

    // The word stands larger than the page's own text.
    void plateWordIsLargerThanThePageText() {
        CVerdictLabel plate;
        const QFontMetrics page(plate.font());
        QVERIFY(plate.sizeHint().height() > page.height());
        QVERIFY(plate.sizeHint().width() > page.horizontalAdvance(QStringLiteral("INPUT-FAILED")));
    }

    // The title names the job's file, marks unsaved changes with "*", and keeps the caption
    // and the date.
    void titleNamesTheFileAndMarksChanges_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("title");
        QTest::newRow("no file yet")
            << "" << false << "Untitled - Tenvik Tank Test - Date: 07/04/11";
        QTest::newRow("no file, changed")
            << "" << true << "Untitled* - Tenvik Tank Test - Date: 07/04/11";
        QTest::newRow("saved") << "/jobs/site/Acme.usr" << false
                               << "Acme.usr - Tenvik Tank Test - Date: 07/04/11";
        QTest::newRow("changed") << "/jobs/site/Acme.usr" << true
                                 << "Acme.usr* - Tenvik Tank Test - Date: 07/04/11";
    }
    void titleNamesTheFileAndMarksChanges() {
        QFETCH(QString, file);
        QFETCH(bool, modified);
        QFETCH(QString, title);
        QWidget window;
        zv::CSheetTitle sheetTitle(&window, [] { return kJuly4th2011; });
        sheetTitle.SetJob(file.toStdString(), modified);
        QCOMPARE(sheetTitle.Text(), title);
        QCOMPARE(window.windowTitle(), title);
    }

    // The sheet's title follows the job as it is changed, saved under a name and opened; the
    // status bar says what the save did.
    void sheetTitleFollowsTheJob() {
        CVerizoPsh& sheet = Open();
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Untitled - Tenvik Tank Test - Date: 07/04/11"));
        TypeCustomer("Acme Fuel");
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Untitled* - Tenvik Tank Test - Date: 07/04/11"));

        const std::string path = Path("Acme.usr");
        m_prompter.m_savePaths = {path};
        sheet.Menus().SaveAction()->trigger();
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Acme.usr - Tenvik Tank Test - Date: 07/04/11"));
        QCOMPARE(sheet.StatusBar()->GetPaneText(0),
                 QString::fromStdString("Saved " + path + " with its companion files."));

        TypeCustomer(" Ltd");
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Acme.usr* - Tenvik Tank Test - Date: 07/04/11"));
        // A save the user calls off writes nothing, says so, and keeps the mark.
        m_prompter.m_savePaths = {std::nullopt};
        sheet.Menus().SaveAsAction()->trigger();
        QCOMPARE(sheet.StatusBar()->GetPaneText(0), QStringLiteral("The job was not saved."));
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Acme.usr* - Tenvik Tank Test - Date: 07/04/11"));

        // Another job opened shows its own name, unchanged.
        const std::string other = Path("Baker.usr");
        QVERIFY(zv::testing::WriteTestJob(other, zv::CJobData(), zv::testing::FourTanks()));
        m_prompter.m_answers = {zv::CPrompter::Answer::No};
        QVERIFY(sheet.OpenJobFile(other));
        QCOMPARE(sheet.windowTitle(),
                 QStringLiteral("Baker.usr - Tenvik Tank Test - Date: 07/04/11"));
    }

    // Until a test gives a verdict the tank list shows the reference's status, classified as
    // the job is opened; the verdict then takes its place.
    void tankListShowsTheReferenceUntilAVerdict() {
        const std::string path = Path("Tanks.usr");
        zv::CTankArray tanks = zv::testing::FourTanks();
        tanks[0].m_listReference.assign(11, {51.5, 52.25});
        // Below "Test-Threshold" "Low" (5) in every sample: a dead sensor.
        tanks[1].m_listReference.assign(11, {1.5, 2.25});
        tanks[2].m_listReference.assign(11, {51.5, 52.25});
        tanks[2].m_listTest.assign(20, {55.5, 53.25});
        tanks[2].SetResultWord("GOOD");
        QVERIFY(zv::testing::WriteTestJob(path, zv::CJobData(), tanks));
        CVerizoPsh& sheet = Open();
        QVERIFY(sheet.OpenJobFile(path));
        const QStringList expected = {"Reference OK", "Reference LOW", "GOOD", ""};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(sheet.TankList()->topLevelItem(row)->text(0), expected[row]);
        }
    }

    // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one
    // before, round at the ends, from wherever the focus is; the tank list keeps its tank.
    void pageKeysWorkFromAnywhere_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const QKeySequence next(Qt::CTRL | Qt::Key_Tab);
        const QKeySequence down(Qt::CTRL | Qt::Key_PageDown);
        const QKeySequence back(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
        const QKeySequence up(Qt::CTRL | Qt::Key_PageUp);
        QTest::newRow("tank list, Ctrl+Tab") << "tanks" << next << 0 << 1;
        QTest::newRow("tank list, Ctrl+PgDn") << "tanks" << down << 1 << 2;
        QTest::newRow("tank list, Ctrl+PgUp") << "tanks" << up << 2 << 1;
        QTest::newRow("tank list, Ctrl+Shift+Tab") << "tanks" << back << 1 << 0;
        QTest::newRow("page field, Ctrl+Tab") << "field" << next << 0 << 1;
        QTest::newRow("page field, Ctrl+PgUp") << "field" << up << 0 << 6;
        QTest::newRow("last page, Ctrl+PgDn") << "tanks" << down << 6 << 0;
    }
    void pageKeysWorkFromAnywhere() {
        QFETCH(QString, focus);
        QFETCH(QKeySequence, key);
        QFETCH(int, from);
        QFETCH(int, to);
        CVerizoPsh& sheet = Open();
        sheet.Tabs()->setCurrentIndex(from);
        QTreeWidget* list = sheet.TankList();
        list->setCurrentItem(list->topLevelItem(0));
        QWidget* target = list;
        if (focus == QLatin1String("field")) {
            target = sheet.UserInfoPage().findChild<QLineEdit*>("1024");
            QVERIFY(target != nullptr && target->isVisible());
        }
        target->setFocus();
        QTest::keySequence(QApplication::focusWidget(), key);
        QCOMPARE(sheet.Tabs()->currentIndex(), to);
        QCOMPARE(sheet.CurrentTankIndex(), 0);
    }

    // While a run holds the pages the keys move nowhere.
    void pageKeysWaitForARun() {
        CVerizoPsh& sheet = Open();
        sheet.TankList()->setCurrentItem(sheet.TankList()->topLevelItem(0));
        sheet.Tabs()->setCurrentWidget(&sheet.ReferencePage());
        const int at = sheet.Tabs()->currentIndex();
        sheet.ReferencePage().StartButton()->click();
        QVERIFY(sheet.ReferencePage().IsRunning());
        QTest::keySequence(&sheet, QKeySequence(Qt::CTRL | Qt::Key_Tab));
        QTest::keySequence(&sheet, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
        QCOMPARE(sheet.Tabs()->currentIndex(), at);
        QVERIFY(sheet.ReferencePage().IsRunning());
    }

    // Enter or Escape in a Save / Discard / Cancel question, pressed on the way out, goes back
    // to where the question came from: only a choice saves or drops.
    void saveDiscardQuestionGoesBackOnEnterAndEscape_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void saveDiscardQuestionGoesBackOnEnterAndEscape() {
        QFETCH(int, key);
        QWidget parent;
        parent.show();
        zv::CWidgetPrompter prompter(&parent);
        bool pressed = false;
        bool cancelIsDefault = false;
        // Looks for the question once it is up, and answers it with the key.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, &parent, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            watch.stop();
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            QTest::keyClick(box, static_cast<Qt::Key>(key));
            pressed = true;
            if (box->isVisible()) {
                box->done(QMessageBox::Save);
            }
        });
        watch.start();
        const auto answer =
            prompter.MessageBox("Discard the changes?", zv::CPrompter::Icon::Question,
                                zv::CPrompter::Buttons::SaveDiscardCancel);
        QVERIFY(pressed);
        QVERIFY(cancelIsDefault);
        QCOMPARE(answer, zv::CPrompter::Answer::Cancel);
    }

    // Every menu gives each entry a letter of its own, and every page's captions use letters
    // that neither clash among themselves nor with the menu bar and the tank list's label.
    void mnemonicsAreUniquePerMenuAndPage() {
        CVerizoPsh& sheet = Open();
        std::map<QChar, QStringList> window;
        auto* bar = sheet.findChild<QMenuBar*>();
        QVERIFY(bar != nullptr);
        for (QAction* title : bar->actions()) {
            window[Mnemonic(title->text())] << title->text();
            std::map<QChar, QStringList> entries;
            for (QAction* entry : title->menu()->actions()) {
                if (entry->isSeparator()) {
                    continue;
                }
                const QChar letter = Mnemonic(entry->text());
                QVERIFY2(!letter.isNull(), qPrintable(entry->text()));
                entries[letter] << entry->text();
            }
            QVERIFY2(Clashes(entries).isEmpty(), qPrintable(Clashes(entries)));
        }
        for (QLabel* label : sheet.findChildren<QLabel*>()) {
            if (label->buddy() == sheet.TankList()) {
                window[Mnemonic(label->text())] << label->text();
            }
        }
        QCOMPARE(window.size(), std::size_t(bar->actions().size() + 1));

        for (int page = 0; page < sheet.Tabs()->count(); ++page) {
            sheet.Tabs()->setCurrentIndex(page);
            std::map<QChar, QStringList> letters = window;
            CollectMnemonics(*sheet.Tabs()->widget(page), letters);
            QVERIFY2(Clashes(letters).isEmpty(),
                     qPrintable(sheet.Tabs()->tabText(page) + ": " + Clashes(letters)));
        }
        // The run's buttons are reached by their letters.
        for (QAbstractButton* button :
             {static_cast<QAbstractButton*>(sheet.ReferencePage().StartButton()),
              static_cast<QAbstractButton*>(sheet.ReferencePage().ResetButton()),
              static_cast<QAbstractButton*>(sheet.ReferencePage().CancelButton())}) {
            QVERIFY2(!Mnemonic(button->text()).isNull(), qPrintable(button->text()));
        }
    }
};

QTEST_MAIN(WindowCuesTest)
#include "window_cues_test.moc"
