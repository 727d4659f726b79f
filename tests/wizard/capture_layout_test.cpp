// The capture pages' layout: at the page's minimum size every control sits at its dialog-unit
// rectangle; room beyond it goes to the sample list, the trace and the spectrum, and nothing
// overlaps or is cut at the window sizes a technician uses. The page names the tank it records.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <vector>

#include "fake_sheet.h"
#include "sheet_services.h"
#include "wizard/leak_test_ppg.h"
#include "wizard/reference_ppg.h"
#include "wizard/tanks_ppg.h"
#include "wizard/verizo_psh.h"

using namespace zv;

namespace {

// A dialog unit: a quarter of the font's average character width across, an eighth of its
// height down.
QRect DialogRect(const QFont& font, int x, int y, int width, int height) {
    const QFontMetrics metrics(font);
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    const int baseY = metrics.height();
    return {x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8};
}

QWidget* Control(QWidget& page, const char* name) {
    auto* control = page.findChild<QWidget*>(QString::fromUtf8(name));
    if (control == nullptr) {
        qFatal("no control %s", name);
    }
    return control;
}

// Rows of the list shown whole.
int WholeRows(QTreeWidget& list) {
    int rows = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QRect row = list.visualItemRect(list.topLevelItem(i));
        if (row.isValid() && list.viewport()->rect().contains(row)) {
            ++rows;
        }
    }
    return rows;
}

// How wide a control must be to show its text whole; a mnemonic's '&' takes no room.
int NeededWidth(QWidget& control) {
    const QFontMetrics metrics(control.font());
    const auto shown = [&metrics](const QString& text) {
        return metrics.size(Qt::TextShowMnemonic, text).width();
    };
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        const int indicator =
            box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
            box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        return indicator + shown(box->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        return shown(button->text());
    }
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        return metrics.horizontalAdvance(label->text()) + 2 * label->margin();
    }
    return 0;
}

// Every shown control of the page lies inside it, apart from every other, and wide and tall
// enough for its text; the problems found, one a line.
QString OverlapsAndCuts(QWidget& page) {
    std::vector<QWidget*> shown;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            shown.push_back(child);
        }
    }
    QStringList problems;
    const auto name = [](QWidget* control) {
        const auto* label = qobject_cast<QLabel*>(control);
        return QString("%1 %2 \"%3\"")
            .arg(control->metaObject()->className(), control->objectName(),
                 label != nullptr ? label->text() : QString());
    };
    for (QWidget* control : shown) {
        if (!page.rect().contains(control->geometry())) {
            problems << name(control) + " leaves the page";
        }
        if (NeededWidth(*control) > control->width()) {
            problems << QString("%1 needs %2 of %3")
                            .arg(name(control))
                            .arg(NeededWidth(*control))
                            .arg(control->width());
        }
        if (qobject_cast<QLabel*>(control) != nullptr &&
            control->fontMetrics().height() > control->height()) {
            problems << name(control) + " is too low";
        }
        for (QWidget* other : shown) {
            if (other < control && control->geometry().intersects(other->geometry())) {
                problems << name(control) + " overlaps " + name(other);
            }
        }
    }
    if (shown.size() < 15) {
        problems << QString("only %1 controls shown").arg(shown.size());
    }
    return problems.join('\n');
}

}  // namespace

class CaptureLayoutTest : public QObject {
    Q_OBJECT

private:
    testing::VirtualTimers m_timers;

private slots:
    // At the page's minimum size every control keeps the rectangle it always had; the spectrum
    // has no room there.
    void minimumSizeKeepsTheDialogUnitRectangles() {
        CReferencePpg page(m_timers, m_timers);
        page.resize(page.minimumSize());
        page.show();
        QCOMPARE(page.minimumSize(), DialogRect(page.font(), 0, 0, 474, 138).size());
        struct Case {
            const char* name;
            int x, y, width, height;
        };
        const Case cases[] = {
            {"SampleList", 7, 23, 111, 91},    {"Trace", 133, 23, 271, 91},
            {"ResetButton", 417, 23, 50, 14},  {"StartButton", 417, 40, 50, 14},
            {"CancelButton", 417, 58, 50, 14}, {"SaveSamplesBox", 408, 79, 61, 10},
            {"SaveTraceBox", 408, 91, 53, 10}, {"Status", 34, 115, 84, 21},
            {"Value12k", 167, 118, 43, 8},     {"ValueStatus12k", 216, 118, 45, 8},
            {"Value25k", 311, 118, 43, 8},     {"ValueStatus25k", 359, 118, 45, 8},
            {"InputLine", 133, 128, 271, 8},
        };
        for (const Case& c : cases) {
            QVERIFY2(Control(page, c.name)->geometry() ==
                         DialogRect(page.font(), c.x, c.y, c.width, c.height),
                     c.name);
        }
        QVERIFY(page.Spectrum().isHidden());
    }

    // Extra room widens and lengthens the list and the Line In area, where the spectrum then
    // shows beside the trace; the buttons keep their size at the right and the value lines stay
    // at the bottom. Back at the minimum everything is where it was.
    void extraRoomGoesToTheListTraceAndSpectrum() {
        CTestPpg page(m_timers, m_timers);
        page.resize(page.minimumSize());
        page.show();
        QWidget* list = &page.SampleList();
        QWidget* trace = &page.Trace();
        QWidget* start = page.StartButton();
        QWidget* value = Control(page, "Value25k");
        std::vector<QRect> before;
        std::vector<QWidget*> shown;
        for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                shown.push_back(child);
                before.push_back(child->geometry());
            }
        }
        const QRect listAt = list->geometry();
        const QRect traceAt = trace->geometry();
        const QRect startAt = start->geometry();
        const QRect valueAt = value->geometry();

        const int dx = 800;
        const int dy = 300;
        page.resize(page.minimumSize() + QSize(dx, dy));
        QCoreApplication::processEvents();
        QCOMPARE(list->height(), listAt.height() + dy);
        QVERIFY(list->width() > listAt.width());
        QCOMPARE(trace->height(), traceAt.height() + dy);
        QVERIFY(trace->width() > traceAt.width());
        QVERIFY(page.Spectrum().isVisible());
        QCOMPARE(page.Spectrum().geometry().top(), trace->geometry().top());
        QCOMPARE(page.Spectrum().height(), trace->height());
        QVERIFY(page.Spectrum().geometry().left() > trace->geometry().right());
        QVERIFY(page.Spectrum().geometry().right() < start->geometry().left());
        QCOMPARE(start->size(), startAt.size());
        QCOMPARE(start->geometry().topLeft(), startAt.topLeft() + QPoint(dx, 0));
        QCOMPARE(page.SaveTraceBox()->size(), Control(page, "SaveTraceBox")->size());
        QCOMPARE(value->size(), valueAt.size());
        QCOMPARE(value->geometry().top(), valueAt.top() + dy);

        page.resize(page.minimumSize());
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < before.size(); ++i) {
            QWidget* child = shown[i];
            QVERIFY2(child->geometry() == before[i], qPrintable(child->objectName()));
        }
        QVERIFY(page.Spectrum().isHidden());
    }

    // A taller page shows more samples at once.
    void tallerListShowsMoreRows() {
        CReferencePpg page(m_timers, m_timers);
        CSampleList samples(60, CSample{1.0, 2.0});
        page.SampleList().InsertColumns("12.5 kHz", "25 kHz");
        page.SampleList().SetSamples(samples);
        page.resize(page.minimumSize());
        page.show();
        QCoreApplication::processEvents();
        const int few = WholeRows(page.SampleList());
        QVERIFY(few >= 5);
        page.resize(page.minimumSize() + QSize(0, 400));
        QCoreApplication::processEvents();
        const int many = WholeRows(page.SampleList());
        const int rowHeight =
            page.SampleList().visualItemRect(page.SampleList().topLevelItem(0)).height();
        QVERIFY2(many >= few + 400 / rowHeight - 1,
                 qPrintable(QString("%1 -> %2").arg(few).arg(many)));
    }

    // The sheet as a technician sees it, at its own size and grown to common screens (the
    // second run of this test does it at a device pixel ratio of 2).
    void nothingOverlapsOrIsCutAtWindowSizes_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("own size") << QSize();
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void nothingOverlapsOrIsCutAtWindowSizes() {
        QFETCH(QSize, window);
        testing::FakeProfile profile;
        profile.Int("Settings", "ShowSaveSamples", 1).Int("Settings", "ShowSaveTrace", 1);
        testing::FakePrompter prompter;
        testing::SheetServices services;
        CVerizoPsh sheet(profile, &prompter, services.Get());
        if (window.isValid()) {
            // The sheet as it is when it may be resized.
            sheet.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            sheet.setMinimumSize(0, 0);
            sheet.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            sheet.resize(window);
        }
        sheet.show();
        for (CAnalogInputPpg* page : {static_cast<CAnalogInputPpg*>(&sheet.ReferencePage()),
                                      static_cast<CAnalogInputPpg*>(&sheet.TestPage())}) {
            sheet.Tabs()->setCurrentWidget(page);
            QCoreApplication::processEvents();
            if (window.isValid()) {
                QVERIFY(page->width() > page->minimumWidth());
                QVERIFY(page->Spectrum().isVisible());
            }
            const QString problems = OverlapsAndCuts(*page);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        }
        sheet.Tabs()->setCurrentIndex(0);
    }

    // The page names the selected tank with its description as the Tanks page holds it, edited
    // or not.
    void namesTheTankItRecords() {
        testing::FakeProfile profile;
        testing::FakePrompter prompter;
        testing::SheetServices services;
        CVerizoPsh sheet(profile, &prompter, services.Get());
        sheet.show();
        CReferencePpg& reference = sheet.ReferencePage();
        sheet.Tabs()->setCurrentWidget(&reference);
        QCOMPARE(reference.TankTitle(), QString("Tank 1"));

        sheet.Tanks()[1].m_strDescription = "T2 Diesel";
        sheet.TankList()->setCurrentItem(sheet.TankList()->topLevelItem(1));
        QCOMPARE(sheet.CurrentTankIndex(), 1);
        QCOMPARE(reference.TankTitle(), QString("Tank 2: T2 Diesel"));
        QVERIFY(reference.findChild<QLabel*>("TankTitle")->isVisible());

        sheet.Tabs()->setCurrentWidget(&sheet.TanksPage());
        auto* description = sheet.TanksPage().findChild<QLineEdit*>("1038");
        QVERIFY(description != nullptr);
        QCOMPARE(description->text(), QString("T2 Diesel"));
        description->setText("T2 Diesel, south island");
        sheet.Tabs()->setCurrentWidget(&sheet.TestPage());
        QCOMPARE(sheet.TestPage().TankTitle(), QString("Tank 2: T2 Diesel, south island"));
        sheet.Tabs()->setCurrentIndex(0);
    }
};

QTEST_MAIN(CaptureLayoutTest)
#include "capture_layout_test.moc"
