// The test sheet: the tester's main window and the owner of the job in memory. Above the seven
// tabbed pages it shows the list of the job's four tanks, below them a status bar. It wires its
// parts: the tank list and its veto, the menus, the binding of the pages to the job, the job
// files and the reports; and it asks to save before the job is replaced or the window closes.
#pragma once

#include <QWidget>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/output_file.h"
#include "job/error_reporter.h"
#include "job/job_data.h"
#include "job/job_session.h"
#include "page_host.h"
#include "report/report_data.h"
#include "tank_list.h"
#include "wizard/graphs_ppg.h"

class QAction;
class QLabel;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace zv {

class CBeginPressPpg;
class CDlgStatusBar;
class CEndPressPpg;
class CGraphsPpg;
class CLockKeyState;
class CPageJobBinding;
class CPrintPreviewer;
class CRecentJobsMenu;
class CSheetArchive;
class CReferencePpg;
class CSheetJobFiles;
class CSheetMenus;
class CSheetTitle;
class CSheetReportSource;
class CSheetReports;
class CTanksPpg;
class CTestPpg;
class CUserInfoPpg;
class CWindowState;

class CTickClock;
class CTimerSource;

// What the sheet's capture pages take from the world. Unset members take the program's own: the
// event loop's timers, the steady clock, and the board configuration the library finds itself.
struct CSheetServices {
    CTimerSource* m_pTimers = nullptr;
    const CTickClock* m_pClock = nullptr;
    // A board configuration file read before any page opens its board.
    std::string m_strBoardFile;
    // The test archive's file; empty: the one under the user's data folder.
    std::string m_strArchiveFile;
    // How long the archive's server may take; unset: as the archive's own deadlines.
    std::optional<CServerDeadlines> m_archiveDeadlines;
    // The files of the tester's own that no report, table or capture file may replace: its
    // settings file and its archive with the -wal and -shm files.
    std::vector<CProtectedFile> m_testerFiles;
};

class CVerizoPsh : public QWidget,
                   public CPageHost,
                   public CErrorReporter,
                   public CTankSelectionVeto {
    Q_OBJECT

public:
    // profile: the settings (contractor defaults of a new job); prompter: who answers the
    // message boxes and file dialogs (none: the boxes on screen); services: timers, clock and
    // boards of the capture pages, which must outlive the sheet.
    explicit CVerizoPsh(const CProfileReader& profile, CPrompter* prompter = nullptr,
                        const CSheetServices& services = {}, QWidget* parent = nullptr);
    ~CVerizoPsh() override;

    // Where the date in the title comes from (default: the system clock).
    void SetClock(std::function<std::time_t()> clock);
    // Where the lock indicators take their state from (default: the keyboard LEDs).
    void SetLockKeyState(const CLockKeyState* lockState);
    // Where reports are shown (default: the print preview dialog over this window); not owned.
    void SetReportPreviewer(CPrintPreviewer* previewer);
    // Where the report engine's version comes from (default: CExcelGraph::GetExcelVersion).
    void SetReportEngineVersion(std::function<bool(std::string&)> source);
    // What Help > Manual (F1) shows; the application installs its help window.
    void SetManualHandler(std::function<void()> showManual);
    // What "About Zevodu..." shows; the application installs its About box.
    void SetAboutHandler(std::function<void()> showAbout);
    // What "Settings..." shows; the application installs its Settings dialog.
    void SetSettingsHandler(std::function<void()> showSettings);
    // What "Input..." shows; the application installs its Input dialog.
    void SetInputHandler(std::function<void()> showInput);
    // The capture pages read the engine, run and trace settings again, as a restart would
    // (the board and the replayed recordings stay until the next start).
    void ReloadSettings();
    // Where the recent jobs and the window's position are kept (not owned; none: nothing is
    // remembered). Restores the position, so set it before the window is shown.
    void SetWindowState(CWindowState* state);

    // CPageHost
    void OnPageChanged(CVerizoPpg& page) override;
    void ShowPage(CVerizoPpg& page) override;
    CPrompter& Prompter() override { return *m_pPrompter; }
    const CProfileReader& Profile() const override { return m_profile; }
    CDlgStatusBar* StatusBar() override { return m_statusBar; }
    CTankInfo* GetCurTank() override;
    std::string CurTankTitle() override;
    bool IsReferenceOk() override;
    bool ExchangeTankData(int index, bool store) override;
    void EnableTankSelection(bool enable) override;
    void RefreshTankStatus() override;
    std::time_t Now() const override { return m_clock(); }
    void ClearTankTest() override;
    void OnRunEnded(bool test) override;

    // CErrorReporter: file errors appear with the stop icon.
    void ReportError(const std::string& text) override;

    // Whether a report of the selected tank can be made; fills text (when given) with the
    // sentence the Graphs page shows.
    bool CanGenerateGraph(std::string* text) const;
    // Makes the selected tank's report and shows it; returns when the preview is closed. False
    // when no report was made.
    bool GenerateGraph();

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
    // File > New: offers saving as Open... does, then an empty job without a file, with the
    // settings' contractor defaults.
    bool NewUntitledJob();
    // File > Save (askName false) and Save As... (true): the pages' values into the selected
    // tank, then the job into its file, asking for a name when it has none or when asked to.
    // False when a page refused a value, the user cancelled or the save failed.
    bool SaveJob(bool askName);
    // File > Print Report...: the Graphs page's report of the selected tank in the preview, or
    // the sentence saying why there is none.
    bool PrintReport();
    // Shows the text of string number id in the message pane; returns the number shown before.
    int ShowMessageString(int id);
    // Shows the text in the message pane.
    void ShowMessageText(const std::string& text);
    // Rewrites the title with the job's file, the caption and today's date.
    void UpdateTitleDate();
    // The title as written ("Acme.usr* - Tenvik Tank Test - Date: 07/04/11").
    QString TitleText() const;
    // The heading of the manual's section on the page shown, when the focus is on it or on
    // the tabs; empty when the focus is elsewhere (the manual then opens at its top).
    QString ManualSection() const;

    // Cancels a capture run in progress, as leaving its page does.
    void CancelRun();

    // CTankSelectionVeto: while a capture run holds the tank list and the tabs, the selection
    // stands; a row losing the selection stores the pages into its tank, a row gaining it
    // loads its tank.
    bool IsSelectionLocked() const override { return m_bSelectionLocked; }
    bool OnTankLosingSelection(int row) override;
    bool OnTankGainingSelection(int row) override;

    bool IsModified() const { return m_session.IsModified(); }
    int CurrentTankIndex() const { return m_session.CurTank(); }
    CTankArray& Tanks() { return m_session.Tanks(); }
    // The job in memory; its job-level texts are the pages' as of the last store from them.
    CJobSession& Session() { return m_session; }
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
    QAction* AboutAction();
    // The menu bar and its entries.
    CSheetMenus& Menus() { return *m_pMenus; }
    QAction* SettingsAction();
    QAction* InputAction();
    CRecentJobsMenu& RecentJobs();
    // The test archive: File > Archive..., a tank's History..., the queue in the status bar.
    CSheetArchive& Archive() { return *m_pArchive; }
    CSheetReports& Reports() { return *m_pReports; }
    // The sheet as the report sees it: the selected tank, the job, the pages stored first.
    CReportSheet& ReportSource();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void AddTankList();
    void OnCurrentTabChanged(int index);

    const CProfileReader& m_profile;
    std::unique_ptr<CPrompter> m_pOwnPrompter;
    CPrompter* m_pPrompter;
    std::unique_ptr<CLockKeyState> m_pOwnLockState;
    std::function<std::time_t()> m_clock;
    CJobSession m_session;
    // The sheet as the reports see it.
    std::unique_ptr<CSheetReportSource> m_pReportSource;
    std::unique_ptr<CSheetReports> m_pReports;

    CUserInfoPpg* m_pageUserInfo;
    CTanksPpg* m_pageTanks;
    CBeginPressPpg* m_pageBeginPress;
    CReferencePpg* m_pageReference;
    CTestPpg* m_pageTest;
    CEndPressPpg* m_pageEndPress;
    CGraphsPpg* m_pageGraphs;
    std::vector<CVerizoPpg*> m_pages;  // in tab order
    std::unique_ptr<CPageJobBinding> m_pBinding;
    std::unique_ptr<CSheetJobFiles> m_pJobFiles;

    CDlgStatusBar* m_statusBar = nullptr;
    int m_nLastMessageId = 0;
    CTankList* m_listTanks = nullptr;
    QLabel* m_labelTanks = nullptr;
    QTabWidget* m_tabs = nullptr;
    CSheetMenus* m_pMenus = nullptr;
    CSheetArchive* m_pArchive = nullptr;
    CWindowState* m_pWindowState = nullptr;
    CSheetTitle* m_pTitle = nullptr;

    int m_nActivePage = -1;
    bool m_bRevertingTab = false;
    bool m_bCloseConfirmed = false;
    bool m_bSelectionLocked = false;
};

}  // namespace zv
