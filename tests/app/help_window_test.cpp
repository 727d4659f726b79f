// The manual as F1 shows it from the sheet: the README of this tree, built in, readable and
// searchable in a window of its own.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

#include "analysis/fake_profile.h"
#include "app/help_window.h"
#include "wizard/scripted_prompter.h"
#include "wizard/sheet_menus.h"
#include "wizard/sheet_services.h"
#include "wizard/verizo_psh.h"

using zv::CHelpWindow;
using zv::CVerizoPsh;

namespace {

QString SourceReadme() {
    QFile file(QStringLiteral(ZEVODU_README));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", ZEVODU_README);
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

private:
    zv::testing::FakeProfile m_profile;
    zv::testing::ScriptedPrompter m_prompter;
    zv::testing::SheetServices m_services;
    std::unique_ptr<CVerizoPsh> m_sheet;

    CVerizoPsh& Open() {
        m_sheet = std::make_unique<CVerizoPsh>(m_profile, &m_prompter, m_services.Get());
        zv::InstallManual(*m_sheet);
        m_sheet->show();
        if (!QTest::qWaitForWindowExposed(m_sheet.get())) {
            qWarning("sheet not exposed");
        }
        return *m_sheet;
    }

    CHelpWindow* Help() {
        return m_sheet->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    }

private slots:
    void cleanup() { m_sheet.reset(); }

    void f1ShowsTheManualOfThisTree() {
        CVerizoPsh& sheet = Open();
        QCOMPARE(Help(), nullptr);
        QTest::keyClick(&sheet, Qt::Key_F1);
        CHelpWindow* help = Help();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        QVERIFY(help->isWindow());
        const QString shown = help->Browser()->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("Zevodu — acoustic ullage leak tester")));
        // Formatted, not the Markdown source: every heading of the README is there as text.
        const QString source = SourceReadme();
        const QRegularExpression heading(QStringLiteral("^#+ (.+)$"),
                                         QRegularExpression::MultilineOption);
        int headings = 0;
        for (const auto& match : heading.globalMatch(source)) {
            const QString text = match.captured(1).remove('`');
            QVERIFY2(shown.contains(text), qPrintable(text));
            ++headings;
        }
        QVERIFY(headings > 10);
        QVERIFY(!shown.contains(QStringLiteral("## ")));

        // Again, by key or from the Help menu: the same window, in front.
        help->hide();
        QTest::keyClick(&sheet, Qt::Key_F1);
        QCOMPARE(Help(), help);
        QVERIFY(help->isVisible());
        sheet.Menus().ManualAction()->trigger();
        QCOMPARE(sheet.findChildren<CHelpWindow*>().size(), 1);
    }

    // F1 opens the manual at its top, or at the section of the page that has the focus.
    // F1 opens the manual at its top, or at the section of the page that has the focus (on a
    // field of the page, or on its tab).
    void f1OpensAtTheTopOrAtThePagesSection_data() {
        QTest::addColumn<QString>("page");  // none: the focus in the tank list
        QTest::addColumn<bool>("onTab");
        QTest::addColumn<QString>("heading");
        QTest::newRow("tank list") << "" << false << "";
        QTest::newRow("User Info field")
            << "User Info" << false << "Opening, creating and saving a job";
        QTest::newRow("Reference button")
            << "Reference" << false << "Testing one tank step by step";
        QTest::newRow("Graphs tab") << "Graphs" << true << "The report (Graphs page)";
    }
    void f1OpensAtTheTopOrAtThePagesSection() {
        QFETCH(QString, page);
        QFETCH(bool, onTab);
        QFETCH(QString, heading);
        CVerizoPsh& sheet = Open();
        QWidget* target = sheet.TankList();
        for (int index = 0; index < sheet.Tabs()->count(); ++index) {
            if (sheet.Tabs()->tabText(index) != page) {
                continue;
            }
            sheet.Tabs()->setCurrentIndex(index);
            QWidget* shown = sheet.Tabs()->widget(index);
            target = sheet.Tabs()->tabBar();
            for (QWidget* child : shown->findChildren<QWidget*>()) {
                if (!onTab && child->isEnabled() && child->isVisible() &&
                    child->focusPolicy() != Qt::NoFocus) {
                    target = child;
                    break;
                }
            }
        }
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_F1);
        CHelpWindow* help = Help();
        QVERIFY(help != nullptr);
        QTextBrowser* browser = help->Browser();
        if (heading.isEmpty()) {
            QCOMPARE(browser->textCursor().position(), 0);
            QCOMPARE(browser->verticalScrollBar()->value(), 0);
        } else {
            QVERIFY(SourceReadme().contains(QRegularExpression(
                QStringLiteral("\\n#+ ") + QRegularExpression::escape(heading) + "\\n")));
            QCOMPARE(browser->textCursor().block().text(), heading);
            QVERIFY(browser->verticalScrollBar()->value() > 0);
        }
    }

    void findGoesRoundTheManual() {
        Open();
        CHelpWindow& help = zv::ShowManual(m_sheet.get());
        const QString text = help.Browser()->toPlainText();
        const qsizetype count = text.count(QStringLiteral("Open Recent"), Qt::CaseInsensitive);
        QVERIFY(count >= 2);

        help.FindLine()->setText(QStringLiteral("open recent"));
        QVERIFY(help.FindNext());
        const int first = help.Browser()->textCursor().selectionStart();
        QCOMPARE(help.Browser()->textCursor().selectedText().toLower(),
                 QStringLiteral("open recent"));
        for (qsizetype i = 1; i < count; ++i) {
            QVERIFY(help.FindNext());
            QVERIFY(help.Browser()->textCursor().selectionStart() > first);
        }
        // Past the last one it starts from the top again, and back from there to the last.
        QVERIFY(help.FindNext());
        QCOMPARE(help.Browser()->textCursor().selectionStart(), first);
        QVERIFY(help.FindNext(true));
        QVERIFY(help.Browser()->textCursor().selectionStart() > first);

        // Enter in the line finds too; what is nowhere is said.
        help.FindLine()->setText(QStringLiteral("no such words in the manual"));
        QTest::keyClick(help.FindLine(), Qt::Key_Return);
        QCOMPARE(help.findChild<QLabel*>(QStringLiteral("findResult"))->text(),
                 QStringLiteral("Not found"));
    }

    void linksWithinTheManualGoToTheirHeading() {
        Open();
        CHelpWindow& help = zv::ShowManual(m_sheet.get());
        QVERIFY(SourceReadme().contains(QStringLiteral("(#files-the-tester-writes)")));
        emit help.Browser()->anchorClicked(QUrl(QStringLiteral("#files-the-tester-writes")));
        QCOMPARE(help.Browser()->textCursor().block().text(),
                 QStringLiteral("Files the tester writes"));
        // A link to a file of the source tree leads nowhere and changes nothing.
        const QString shown = help.Browser()->toPlainText();
        emit help.Browser()->anchorClicked(QUrl(QStringLiteral("docs/architecture.md")));
        QCOMPARE(help.Browser()->toPlainText(), shown);
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
