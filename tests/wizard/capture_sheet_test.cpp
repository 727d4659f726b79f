// The capture pages inside the real sheet: the tank list locks during a run, the verdicts reach
// the tank list's Status column, and closing the window mid-run is safe.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "fake_sheet.h"
#include "sheet_services.h"
#include "wizard/leak_test_ppg.h"
#include "wizard/reference_ppg.h"
#include "wizard/verizo_psh.h"

using namespace zv;

namespace {

std::string Example(const char* name) {
    const char* dir = std::getenv("ZEVODU_EXAMPLES");
    return std::string(dir != nullptr ? dir : "examples") + "/" + name;
}

// Runs the page's steps by hand: with no delay every step takes the next acquisition.
void RunSteps(CAnalogInputPpg& page) {
    page.StartButton()->click();
    for (int i = 0; i < 50 && page.IsRunning(); ++i) {
        page.CaptureTick();
    }
    QVERIFY(!page.IsRunning());
}

}  // namespace

class CaptureSheetTest : public QObject {
    Q_OBJECT

private slots:
    void verdictsReachTheTankList() {
        testing::FakeProfile profile;
        profile.Int("Test", "Points", 8)
            .Int("Test", "Delay", 0)
            .Int("Test-Ref", "Points", 8)
            .Text("Settings", "Debug-Reference", Example("quiet_tank.raw"))
            .Text("Settings", "Debug-Test", Example("leaking_tank.raw"));
        testing::FakePrompter prompter;
        testing::SheetServices services;
        auto sheet = std::make_unique<CVerizoPsh>(profile, &prompter, services.Get());
        QCOMPARE(sheet->CurrentTankIndex(), 0);
        CReferencePpg& reference = sheet->ReferencePage();
        CTestPpg& test = sheet->TestPage();

        sheet->Tabs()->setCurrentWidget(&reference);
        reference.StartButton()->click();
        QVERIFY(!sheet->TankList()->isEnabled());
        reference.CancelButton()->click();
        QVERIFY(sheet->TankList()->isEnabled());
        reference.ResetButton()->click();
        RunSteps(reference);
        QCOMPARE(reference.StatusText(), QString("OK"));
        QCOMPARE(sheet->Tanks()[0].m_listReference.size(), std::size_t{8});

        sheet->Tabs()->setCurrentWidget(&test);
        RunSteps(test);
        QCOMPARE(test.StatusText(), QString("FAIL"));
        QCOMPARE(sheet->TankList()->topLevelItem(0)->text(0), QString("FAIL"));
        QVERIFY(sheet->IsModified());
        // Reset asks before it discards the verdict.
        test.ResetButton()->click();
        QCOMPARE(prompter.messages.size(), std::size_t{1});
        QVERIFY(prompter.messages[0].first.find("FAIL") != std::string::npos);
        prompter.messages.clear();
        // Without a verdict the cell shows the reference's status again.
        QCOMPARE(sheet->TankList()->topLevelItem(0)->text(0), QString("Reference OK"));

        // Closing the window in the middle of a run.
        test.StartButton()->click();
        QVERIFY(test.IsRunning());
        QVERIFY(test.Progress() != nullptr);
        sheet.reset();
        QVERIFY(prompter.messages.empty());
    }

    void disabledStartSaysItNeedsAnOkReference() {
        testing::FakeProfile profile;
        testing::FakePrompter prompter;
        testing::SheetServices services;
        auto sheet = std::make_unique<CVerizoPsh>(profile, &prompter, services.Get());
        CTestPpg& test = sheet->TestPage();
        sheet->Tabs()->setCurrentWidget(&test);
        QVERIFY(!test.StartButton()->isEnabled());
        QCOMPARE(test.StartButton()->toolTip(), QString("Record an OK reference first"));

        sheet->Tanks()[0].m_nReferenceStatus = kStatusOk;
        test.UpdateButtons();
        QVERIFY(test.StartButton()->isEnabled());
        QCOMPARE(test.StartButton()->toolTip(), QString());
        sheet->Tabs()->setCurrentIndex(0);
    }
};

QTEST_MAIN(CaptureSheetTest)
#include "capture_sheet_test.moc"
