// The splash and About boxes and the version information they show.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/splash_dlg.h"
#include "app/verizo_app.h"
#include "app/version_info.h"
#include "base/framework_exceptions.h"
#include "wizard/scripted_prompter.h"

// This test program carries version information of its own, unlike the tester's.
extern const char kTestVersionResource[];
// The used attribute keeps the array in the test executable although nothing refers to it. Placed
// in the .zv_version section, it is what GetVersionText and GetCopyrightText read when given this
// program's own path. The first translation's block has only CompanyName; the second has
// LegalCopyright.
__attribute__((used, section(".zv_version"))) const char kTestVersionResource[] =
    "FILEVERSION 2,10,3,7\n"
    "TRANSLATION 0x0407 0x04e4 0x0409 0x04b0\n"
    "BLOCK 040704e4\n"
    "CompanyName=Tenvik\n"
    "END\n"
    "BLOCK 040904b0\n"
    "LegalCopyright=Copyright (C) Second Pair\n"
    "END\n";

class WindowStartTest : public QObject {
    Q_OBJECT

    // The settings and board files the window reads are the test's own, never the runner's.
    QTemporaryDir m_home;

    // Built the same way the store locates its file: config/Tenvik below the redirected
    // XDG_CONFIG_HOME, named after this executable's base name.
    QString SettingsFile() const {
        return m_home.filePath(
            QStringLiteral("config/Tenvik/%1.conf")
                .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    }

private slots:
    // Runs once before every other slot, so no window code reads the runner's home, configuration,
    // data folder or board list.
    void initTestCase() {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qunsetenv("ZEVODU_BOARDS");
        QVERIFY(QDir().mkpath(m_home.filePath("config/Tenvik")));
    }

    void versionOfTheDeliveredExecutable() {
        QCOMPARE(zv::GetVersionText(ZEVODU_EXECUTABLE), std::string("1.4.0.0"));
        QCOMPARE(zv::GetCopyrightText(ZEVODU_EXECUTABLE), std::string("Copyright (C) 2011 Tenvik"));
    }

    void versionOfAnotherExecutable() {
        const std::string self = QCoreApplication::applicationFilePath().toStdString();
        QCOMPARE(zv::GetVersionText(self), std::string("2.10.3.7"));
        // The first translation has no copyright; the second one's is shown.
        QCOMPARE(zv::GetCopyrightText(self), std::string("Copyright (C) Second Pair"));
    }

    void versionBlocksThatGiveNothing_data() {
        QTest::addColumn<QString>("block");
        QTest::newRow("no file version") << "TRANSLATION 0x0409 0x04b0\n";
        // 65536 does not fit in 16 bits, and a version needs all four parts; either way both texts
        // come back empty.
        QTest::newRow("part beyond 16 bits") << "FILEVERSION 1,65536,0,0\n";
        QTest::newRow("three parts") << "FILEVERSION 1,4,0\n";
    }
    void versionBlocksThatGiveNothing() {
        QFETCH(QString, block);
        QCOMPARE(zv::VersionTextFromBlock(block.toStdString()), std::string());
        QCOMPARE(zv::CopyrightTextFromBlock(block.toStdString()), std::string());
    }

    void missingVersionInformation() {
        QCOMPARE(zv::GetVersionText("/nonexistent/Zevodu"), std::string());
        // The source file is not an executable and carries no version block.
        QCOMPARE(zv::GetCopyrightText(ZEVODU_SOURCE_FILE), std::string());
        zv::CAboutDlg about("/nonexistent/Zevodu");
        // The line keeps its fixed prefix and simply ends where the version would stand.
        QCOMPARE(about.VersionLine(), QStringLiteral("Zevodu Tank Test Version "));
        QCOMPARE(about.CopyrightLine(), QString());
    }

    void aboutShowsVersionAndCopyright() {
        zv::CAboutDlg about(ZEVODU_EXECUTABLE);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Zevodu"));
        // Labels and the button are found by object names, 1020, 1021 and 1; button 1 must be the
        // default and close the box as accepted.
        QCOMPARE(about.findChild<QLabel*>("1020")->text(),
                 QStringLiteral("Zevodu Tank Test Version 1.4.0.0"));
        QCOMPARE(about.findChild<QLabel*>("1021")->text(),
                 QStringLiteral("Copyright (C) 2011 Tenvik"));
        QPushButton* ok = about.findChild<QPushButton*>("1");
        QVERIFY(ok->isDefault());
        about.show();
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void refusedLibraryEndsBeforeTheSplash() {
        struct Refusal : zv::CException {
            std::string ErrorText() const override { return "The board library refused 6.51."; }
        };
        zv::testing::ScriptedPrompter prompter;
        zv::CVerizoApp::COptions options;
        options.m_initLibrary = [] { throw Refusal(); };
        options.m_pPrompter = &prompter;
        // The library hook throws, so InitInstance returns 1 and exactly one Stop prompt carries
        // the exception's ErrorText.
        QCOMPARE(zv::CVerizoApp(*qobject_cast<QApplication*>(qApp), options).InitInstance(), 1);
        QCOMPARE(prompter.m_shown.size(), std::size_t{1});
        QCOMPARE(prompter.m_shown[0].text, std::string("The board library refused 6.51."));
        QVERIFY(prompter.m_shown[0].icon == zv::CPrompter::Icon::Stop);
    }

    // Settings that cannot be read are said once, and the window goes on (here as far as the
    // board library, which refuses) without writing over them.
    void unreadableSettingsAreSaidOnceAndKept() {
        const QByteArray path = SettingsFile().toUtf8();
        // A FIFO where the settings file belongs makes the settings unreadable for this start.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        struct Refusal : zv::CException {
            std::string ErrorText() const override { return "The board library refused 6.51."; }
        };
        zv::testing::ScriptedPrompter prompter;
        zv::CVerizoApp::COptions options;
        options.m_initLibrary = [] { throw Refusal(); };
        options.m_pPrompter = &prompter;
        QCOMPARE(zv::CVerizoApp(*qobject_cast<QApplication*>(qApp), options).InitInstance(), 1);
        // Two prompts in order: the settings warning, then the library refusal.
        QCOMPARE(prompter.m_shown.size(), std::size_t{2});
        QCOMPARE(prompter.m_shown[0].text,
                 "The settings file " + path.toStdString() +
                     " cannot be read: not a regular file.\nThe tester uses the default settings "
                     "and leaves the file as it is.");
        QVERIFY(prompter.m_shown[0].icon == zv::CPrompter::Icon::Warning);
        QCOMPARE(prompter.m_shown[1].text, std::string("The board library refused 6.51."));
        struct stat info {};
        QCOMPARE(::stat(path.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        // Removed so later slots start with no settings file.
        QFile::remove(SettingsFile());
    }

    void splashClosesByItself() {
        // The second argument is the splash's time in milliseconds; at 5 it closes by itself, and
        // exec returns Accepted.
        zv::CSplashDlg splash(nullptr, 5);
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
    }

    // The box's one button goes on into the tester, and says so; the version reads as the
    // About box has it.
    void splashContinueClosesAtOnce() {
        // A timer that would not fire within the test: only the button can end the box.
        zv::CSplashDlg splash(nullptr, 24 * 3600 * 1000);
        QCOMPARE(splash.findChild<QPushButton*>("1002")->text(), QStringLiteral("&Continue"));
        QStringList texts;
        for (const QLabel* label : splash.findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("Version 1.4.0.0")), qPrintable(texts.join('|')));
        // The zero-delay timer fires only once exec's event loop is running, so the click lands on
        // the shown box.
        QTimer::singleShot(0, &splash, [&splash] {
            QTest::mouseClick(splash.findChild<QPushButton*>("1002"), Qt::LeftButton);
        });
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(WindowStartTest)
#include "window_start_test.moc"
