// How the window and its dialogs look: each is drawn at two sizes and compared with a committed
// picture, so a layout that breaks (a control cut, moved or overlapping) shows as a changed
// picture. Small differences of anti-aliasing pass; ZEVODU_UPDATE_PICTURES=1 writes the pictures
// afresh after a change that is meant.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "analysis/fake_profile.h"
#include "app/about_dlg.h"
#include "app/help_window.h"
#include "app/input_dlg.h"
#include "app/settings_dlg.h"
#include "app/settings_store.h"
#include "job/user_file.h"
#include "wizard/archive_dlg.h"
#include "wizard/graphs_ppg.h"
#include "wizard/reference_ppg.h"
#include "wizard/scripted_prompter.h"
#include "wizard/sheet_archive.h"
#include "wizard/sheet_services.h"
#include "wizard/tanks_ppg.h"
#include "wizard/test_job.h"
#include "wizard/verizo_psh.h"

using zv::testing::FakeProfile;
using zv::testing::ScriptedPrompter;

namespace {

using zv::testing::kJuly4th2011;
// A pixel counts as changed when a channel moves by more than this; a picture as changed when
// more than kChangedShare of its pixels do.
constexpr int kChannelTolerance = 48;
constexpr double kChangedShare = 0.004;

QString PicturePath(const QString& name) {
    return QStringLiteral(ZEVODU_PICTURES_DIR "/") + name + QStringLiteral(".png");
}

// Where a changed picture and its difference are left for a look.
QString ChangedPath(const QString& name, const char* what) {
    return QDir::current().filePath(name + QLatin1Char('-') + QLatin1String(what) +
                                    QStringLiteral(".png"));
}

// The share of pixels that differ beyond the tolerance, and a picture of where.
double ChangedShare(const QImage& a, const QImage& b, QImage& where) {
    where = QImage(a.size(), QImage::Format_RGB32);
    where.fill(Qt::white);
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > kChannelTolerance) {
                ++changed;
                where.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

}  // namespace

class WindowPicturesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeProfile m_profile;
    ScriptedPrompter m_prompter;
    zv::testing::SheetServices m_services;

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // Paths of the test's own folder read the same in every run.
    void HideScratchPaths(QWidget& widget) {
        const QString scratch = m_dir.path();
        const QString shown = QStringLiteral("/home/tech");
        for (QLabel* label : widget.findChildren<QLabel*>()) {
            if (label->text().contains(scratch)) {
                label->setText(label->text().replace(scratch, shown));
            }
        }
        for (QLineEdit* edit : widget.findChildren<QLineEdit*>()) {
            if (edit->text().contains(scratch)) {
                edit->setText(edit->text().replace(scratch, shown));
            }
        }
    }

    // Shows the widget at the size, draws it and compares it with its committed picture.
    void Compare(QWidget& widget, const QSize& size, const QString& name) {
        widget.resize(size);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QApplication::processEvents();
        HideScratchPaths(widget);
        // A field with the focus would draw its cursor only now and then.
        if (QWidget* focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        QApplication::processEvents();
        QCOMPARE(widget.size(), size);
        const QImage drawn = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = PicturePath(name);
        if (qEnvironmentVariableIsSet("ZEVODU_UPDATE_PICTURES")) {
            QVERIFY2(drawn.save(path), qPrintable(path));
            return;
        }
        QImage committed(path);
        QVERIFY2(!committed.isNull(), qPrintable(QStringLiteral("no picture ") + path));
        committed = committed.convertToFormat(QImage::Format_RGB32);
        if (committed.size() != drawn.size()) {
            drawn.save(ChangedPath(name, "drawn"));
            QFAIL(qPrintable(QStringLiteral("%1 is drawn %2x%3, its picture is %4x%5")
                                 .arg(name)
                                 .arg(drawn.width())
                                 .arg(drawn.height())
                                 .arg(committed.width())
                                 .arg(committed.height())));
        }
        QImage where;
        const double share = ChangedShare(drawn, committed, where);
        if (share > kChangedShare) {
            drawn.save(ChangedPath(name, "drawn"));
            where.save(ChangedPath(name, "changed"));
            QFAIL(qPrintable(QStringLiteral("%1 differs from its picture in %2 % of its pixels; "
                                            "see %3")
                                 .arg(name)
                                 .arg(share * 100.0, 0, 'f', 2)
                                 .arg(ChangedPath(name, "changed"))));
        }
    }

    void WriteJob(const std::string& path) {
        zv::CJobData job;
        job.m_strCustName = "Acme Fuel";
        job.m_strCustAddress = "1 Depot Rd";
        job.m_strSiteAddress = "12 Harbour Way";
        zv::CTankArray tanks = zv::testing::FourTanks();
        tanks[0].m_strDescription = "T1 Diesel, south island";
        tanks[1].m_strDescription = "T2 Gasoline";
        // Tank 1 holds a whole run, so that the Graphs page draws its two charts.
        for (int i = 0; i < 11; ++i) {
            tanks[0].m_listReference.push_back({20.0 + i % 3, 28.0 - i % 2});
        }
        for (int i = 0; i < 20; ++i) {
            tanks[0].m_listTest.push_back({22.0 + i * 0.5, 29.0 + (i % 4) * 0.25});
        }
        QVERIFY(zv::testing::WriteTestJob(path, job, tanks));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Never the settings, state or archive of the person running the tests.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
            qputenv(name, m_dir.filePath(QString::fromLatin1(name)).toLocal8Bit());
        }
        // One look whatever the desktop: its style, its font, no blinking cursor.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QApplication::setCursorFlashTime(0);
    }

    void theSheetsPages_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        const QSize small(1000, 600);
        const QSize large(1280, 800);
        QTest::newRow("User Info") << "User Info" << small << "sheet-user-info-1000x600";
        QTest::newRow("Tanks") << "Tanks" << large << "sheet-tanks-1280x800";
        // An empty size: the size the window opens at.
        QTest::newRow("Reference, own size")
            << "Reference" << QSize() << "sheet-reference-own-size";
        QTest::newRow("Reference, small") << "Reference" << small << "sheet-reference-1000x600";
        QTest::newRow("Reference, large") << "Reference" << large << "sheet-reference-1280x800";
        QTest::newRow("Graphs") << "Graphs" << large << "sheet-graphs-1280x800";
    }
    void theSheetsPages() {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        QFETCH(QString, name);
        const std::string job = Path("Acme.usr");
        WriteJob(job);
        zv::CVerizoPsh sheet(m_profile, &m_prompter, m_services.Get());
        sheet.SetClock([] { return kJuly4th2011; });
        QVERIFY(sheet.OpenJobFile(job));
        int index = 0;
        while (index < sheet.Tabs()->count() &&
               sheet.Tabs()->tabText(index).remove(QLatin1Char('&')) != page) {
            ++index;
        }
        QVERIFY2(index < sheet.Tabs()->count(), qPrintable(page));
        sheet.Tabs()->setCurrentIndex(index);
        Compare(sheet, size.isEmpty() ? sheet.sizeHint() : size, name);
    }

    void theDialogs_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("large");
        for (const char* dialog : {"settings", "input", "about", "archive", "manual"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, own size").arg(dialog)))
                << QString::fromLatin1(dialog) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, larger").arg(dialog)))
                << QString::fromLatin1(dialog) << true;
        }
    }
    void theDialogs() {
        QFETCH(QString, dialog);
        QFETCH(bool, large);
        const QString folder = m_dir.filePath(dialog + (large ? "-large" : "-own"));
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<zv::CSettingsStore> store =
            zv::CSettingsStore::FromFile(folder + QStringLiteral("/Zevodu.conf"));
        std::unique_ptr<zv::CVerizoPsh> sheet;
        std::unique_ptr<QWidget> shown;
        QWidget* target = nullptr;
        if (dialog == "settings") {
            shown = std::make_unique<zv::CSettingsDlg>(*store, m_prompter);
        } else if (dialog == "input") {
            shown = std::make_unique<zv::CInputDlg>(
                *store, m_prompter, (folder + QStringLiteral("/boards.ini")).toStdString(), nullptr,
                [](const zv::CBoardKindEntry& kind) {
                    return std::string(kind.m_pszName) == "soundcard"
                               ? std::vector<zv::CInputDevice>{{"hw:CARD=USB,DEV=0",
                                                                "USB Audio, USB Audio"}}
                               : std::vector<zv::CInputDevice>{};
                });
        } else if (dialog == "about") {
            shown = std::make_unique<zv::CAboutDlg>(std::string());
        } else if (dialog == "manual") {
            shown = std::make_unique<zv::CHelpWindow>();
        } else {
            sheet = std::make_unique<zv::CVerizoPsh>(m_profile, &m_prompter, m_services.Get());
            // The sheet keeps its archive window.
            target = sheet->Archive().ShowArchive();
            QVERIFY(target != nullptr);
            // Drawn with the archive's answer in, not while it is being asked.
            sheet->Archive().Settle();
        }
        if (target == nullptr) {
            target = shown.get();
        }
        target->adjustSize();
        const QSize own = target->size().expandedTo(target->minimumSizeHint());
        Compare(*target, large ? own + QSize(320, 200) : own,
                dialog + (large ? QStringLiteral("-larger") : QStringLiteral("-own-size")));
    }
};

QTEST_MAIN(WindowPicturesTest)
#include "window_pictures_test.moc"
