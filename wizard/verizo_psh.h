// The test sheet: the tester's main window and the owner of the job in memory. Above the seven
// tabbed pages it shows the list of the job's four tanks, below them a status bar; it moves the
// selected tank's values between its record and the pages, tracks whether the job changed and
// asks to save before the job is replaced or the window closes.
#pragma once

#include <QWidget>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "job/error_reporter.h"
#include "job/job_data.h"
#include "page_host.h"
#include "wizard/graphs_ppg.h"
#include "report/report_data.h"

class QAction;
class QLabel;
class QMenuBar;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace zv {

class CBeginPressPpg;
class CDlgStatusBar;
class CEndPressPpg;
class CGraphsPpg;
class CPrintPreviewer;
class CReferencePpg;
class CTestPpg;
class CLockKeyState;
class CTanksPpg;
class CUserInfoPpg;

class CVerizoPsh : public QWidget,
                   public CPageHost,
                   public CErrorReporter,
                   public CReportSheet,
                   public CGraphsHost {
    Q_OBJECT

public:
    // The tank list's control number.
    static constexpr int kTankListId = 100;

    // profile: the settings (contractor defaults of a new job); prompter: who answers the
    // message boxes and file dialogs (none: the boxes on screen).
    explicit CVerizoPsh(const CProfileReader& profile, CPrompter* prompter = nullptr,
                        QWidget* parent = nullptr);
    ~CVerizoPsh() override;

    // Where the date in the title comes from (default: the system clock).
    void SetClock(std::function<std::time_t()> clock);
    // Where the lock indicators take their state from (default: the keyboard LEDs).
    void SetLockKeyState(const CLockKeyState* lockState);
    // Where reports are shown (default: the print preview dialog over this window); not owned.
    void SetReportPreviewer(CPrintPreviewer* previewer);
    // Where the report engine's version comes from (default: CExcelGraph::GetExcelVersion).
    void SetReportEngineVersion(std::function<bool(std::string&)> source);
    // What "About Zevodu..." shows; the application installs its About box.
    void SetAboutHandler(std::function<void()> showAbout);
    // What "Settings..." shows; the application installs its Settings dialog.
    void SetSettingsHandler(std::function<void()> showSettings);
    // The capture pages read the engine, run and trace settings again, as a restart would
    // (the board and the replayed recordings stay until the next start).
    void ReloadSettings();

    // CPageHost
    void OnPageChanged(CVerizoPpg& page) override;
    void ShowPage(CVerizoPpg& page) override;
    CPrompter& Prompter() override { return *m_pPrompter; }
    const CProfileReader& Profile() const override { return m_profile; }
    CDlgStatusBar* StatusBar() override { return m_statusBar; }
    CTankInfo* GetCurTank() override;
    bool IsReferenceOk() override;
    bool ExchangeTankData(int index, bool store) override;
    void EnableTankSelection(bool enable) override;
    void RefreshTankStatus() override;

    // CErrorReporter and CReportSheet: file and report errors appear with the stop icon.
    void ReportError(const std::string& text) override;

    // CReportSheet
    bool IsTankListReady() const override;
    int GetSelectedRow() const override { return SelectedRow(); }
    int GetRowTank(int row) const override;
    const CTankInfo& GetTank(int tank) const override;
    const CJobData& GetJobData() const override;
    bool StoreForReport(int tank) override;
    std::unique_ptr<CReportProgress> BeginReportProgress(const std::string& text) override;

    // Whether a report of the selected tank can be made; fills text (when given) with the
    // sentence the Graphs page shows.
    bool CanGenerateGraph(std::string* text) const override;
    // Makes the selected tank's report and shows it; returns when the preview is closed. False
    // when no report was made.
    bool GenerateGraph() override;

    bool UpdateAllPages(bool saveAndValidate);
    bool NewJob(const std::string& path);
    bool LoadUserFile(const std::string& path);
    bool SaveUserFile(const std::string& path);
    bool OpenJobFile(const std::string& path);
    void FillTankList();
    void ResetJob();
    bool ConfirmSave();
    bool PromptSave();
    // "Save and Close": offer saving, then close unless the user cancelled or the save failed.
    void SaveAndClose();
    // Shows the text of string number id in the message pane; returns the number shown before.
    int ShowMessageString(int id);
    // Rewrites the title with the caption and today's date.
    void UpdateTitleDate();

    bool IsModified() const { return m_bModified; }
    int CurrentTankIndex() const { return m_nCurTank; }
    CTankArray& Tanks() { return m_tanks; }
    std::vector<CVerizoPpg*> Pages() const { return m_pages; }
    CUserInfoPpg& UserInfoPage() { return *m_pageUserInfo; }
    CTanksPpg& TanksPage() { return *m_pageTanks; }
    CBeginPressPpg& BeginPressPage() { return *m_pageBeginPress; }
    CEndPressPpg& EndPressPage() { return *m_pageEndPress; }
    CReferencePpg& ReferencePage() { return *m_pageReference; }
    CTestPpg& TestPage() { return *m_pageTest; }
    CGraphsPpg& GraphsPage() { return *m_pageGraphs; }
    QTreeWidget* TankList() { return m_listTanks; }
    QTabWidget* Tabs() { return m_tabs; }
    QAction* AboutAction() { return m_pAboutAction; }
    QAction* SettingsAction() { return m_pSettingsAction; }

    // The selection protocol of the tank list: a row losing the selection stores the pages into
    // its tank, a row gaining it loads its tank; false refuses the change.
    bool OnTankLosingSelection(int row);
    bool OnTankGainingSelection(int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void AddTankList();
    void OnCurrentTabChanged(int index);
    CJobData JobFromPages() const;
    void JobToPages(const CJobData& job);
    void SetRowCells(int row, const CTankInfo& tank);
    int SelectedRow() const;
    void SizeTankColumns();

    const CProfileReader& m_profile;
    std::unique_ptr<CPrompter> m_pOwnPrompter;
    CPrompter* m_pPrompter;
    std::unique_ptr<CLockKeyState> m_pOwnLockState;
    std::function<std::time_t()> m_clock;
    std::function<void()> m_showAbout;
    std::function<void()> m_showSettings;

    CUserInfoPpg* m_pageUserInfo;
    CTanksPpg* m_pageTanks;
    CBeginPressPpg* m_pageBeginPress;
    CReferencePpg* m_pageReference;
    CTestPpg* m_pageTest;
    CEndPressPpg* m_pageEndPress;
    CGraphsPpg* m_pageGraphs;
    std::vector<CVerizoPpg*> m_pages;  // in tab order

    std::unique_ptr<CPrintPreviewer> m_pOwnPreviewer;
    CPrintPreviewer* m_pPreviewer = nullptr;
    std::function<bool(std::string&)> m_reportVersion;
    // The job as the report last asked for it.
    mutable CJobData m_reportJob;

    CDlgStatusBar* m_statusBar = nullptr;
    int m_nLastMessageId = 0;
    QTreeWidget* m_listTanks = nullptr;
    QLabel* m_labelTanks = nullptr;
    QTabWidget* m_tabs = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    QAction* m_pAboutAction = nullptr;
    QAction* m_pSettingsAction = nullptr;
    QTimer* m_pDateTimer = nullptr;
    bool m_bModified = false;
    CTankArray m_tanks;
    int m_nCurTank = -1;

    int m_nActivePage = -1;
    bool m_bRevertingTab = false;
    bool m_bCloseConfirmed = false;
    bool m_bRebuildingList = false;
};

}  // namespace zv
