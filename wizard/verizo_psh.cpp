/*
 * Builds the test sheet and moves the job between its parts. The constructor creates the session,
 * the report objects and the pages, then the menus, tank list, tabs, status bar, archive and
 * title, and connects their actions and signals to the sheet's methods. The tank list consults the
 * sheet before its selection moves: the leaving row's tank is stored from the pages and the new
 * row's tank is loaded into them. Changing tabs validates the leaving page and fills the new one,
 * and a running capture locks both the list and the tabs. Before the job is replaced or the window
 * closes, a run is cancelled and saving is offered.
 */
#include "verizo_psh.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "acquisition/sim_boards.h"
#include "acquisition/timer_source.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "base/tick_clock.h"
#include "dlg_status_bar.h"
#include "leak_test_ppg.h"
#include "main_window.h"
#include "page_job_binding.h"
#include "press_ppg.h"
#include "prompter.h"
#include "recent_jobs_menu.h"
#include "reference_ppg.h"
#include "report/report_text.h"
#include "sheet_archive.h"
#include "sheet_job_files.h"
#include "sheet_keys.h"
#include "sheet_menus.h"
#include "sheet_report_source.h"
#include "sheet_reports.h"
#include "sheet_title.h"
#include "tanks_ppg.h"
#include "user_info_ppg.h"
#include "window_placement.h"
#include "window_state.h"

namespace zv {
namespace {

// The least the window shrinks to, whatever its pages would allow: the tank list and a page.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;

// Turns the string table's std::string into text for Qt widgets.
QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

// A page gets the timers given in the services, or else the program's default; PageClock below
// follows the same rule for the clock.
CTimerSource& PageTimers(const CSheetServices& services) {
    return services.m_pTimers != nullptr ? *services.m_pTimers : DefaultTimerSource();
}

const CTickClock& PageClock(const CSheetServices& services) {
    return services.m_pClock != nullptr ? *services.m_pClock : SteadyTickClock();
}

}  // namespace

// Members are initialised in declaration order, and this list follows it: the own prompter exists
// before m_pPrompter chooses, and the session exists before the report source that reads it. The
// reports' lambda uses m_pBinding, which is created last, but only when it runs later. The tab
// order in m_pages puts Reference before Begin Press.
CVerizoPsh::CVerizoPsh(const CProfileReader& profile, CPrompter* prompter,
                       const CSheetServices& services, QWidget* parent)
    : QWidget(parent),
      m_profile(profile),
      m_pOwnPrompter(prompter == nullptr ? std::make_unique<CWidgetPrompter>(this) : nullptr),
      m_pPrompter(prompter != nullptr ? prompter : m_pOwnPrompter.get()),
      m_pOwnLockState(std::make_unique<CLedLockKeyState>()),
      m_clock([] { return std::time(nullptr); }),
      m_session(*this, [this] { return m_clock(); }),
      m_pReportSource(std::make_unique<CSheetReportSource>(m_session, profile, *m_pPrompter)),
      m_pReports(std::make_unique<CSheetReports>(*m_pReportSource, profile, *m_pPrompter, this,
                                                 [this] { m_pBinding->PagesToJob(); })),
      m_pageUserInfo(new CUserInfoPpg),
      m_pageTanks(new CTanksPpg),
      m_pageBeginPress(new CBeginPressPpg),
      m_pageReference(new CReferencePpg(PageTimers(services), PageClock(services))),
      m_pageTest(new CTestPpg(PageTimers(services), PageClock(services))),
      m_pageEndPress(new CEndPressPpg),
      m_pageGraphs(new CGraphsPpg(*m_pReports)),
      m_pages{m_pageUserInfo, m_pageTanks,    m_pageReference, m_pageBeginPress,
              m_pageTest,     m_pageEndPress, m_pageGraphs},
      m_pBinding(std::make_unique<CPageJobBinding>(
          CBoundPages{m_pageUserInfo, m_pageTanks, m_pageBeginPress, m_pageEndPress,
                      m_pageReference, m_pageTest, m_pages},
          m_session, *this)) {
    // With this flag the sheet is a top-level window even when it has a parent.
    setWindowFlag(Qt::Window);
    // The destructor removes this registration only if no other window has taken it since.
    SetMainWindow(this);

    // The window takes any size from its minimum up; the pages get whatever room it gains.
    auto* layout = new QVBoxLayout(this);
    // With zero margins the menu bar and the status bar reach the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A recent job is opened through OpenJobFile, with its save offer, and message ids go to the
    // status pane.
    m_pMenus = new CSheetMenus(
        this, *m_pPrompter, [this](const std::string& path) { OpenJobFile(path); },
        [this](int id) { ShowMessageString(id); });
    layout->setMenuBar(m_pMenus->MenuBar());
    // Created after the menus because it needs their recent-jobs list.
    m_pJobFiles = std::make_unique<CSheetJobFiles>(m_session, *m_pBinding, m_profile, *m_pPrompter,
                                                   m_pMenus->RecentJobs(), *m_pageUserInfo);
    connect(m_pMenus->NewAction(), &QAction::triggered, this, [this] { NewUntitledJob(); });
    // The User Info page handles File > Open itself.
    connect(m_pMenus->OpenAction(), &QAction::triggered, m_pageUserInfo, &CUserInfoPpg::OnOpen);
    connect(m_pMenus->SaveAction(), &QAction::triggered, this, [this] { SaveJob(false); });
    connect(m_pMenus->SaveAsAction(), &QAction::triggered, this, [this] { SaveJob(true); });
    connect(m_pMenus->PrintAction(), &QAction::triggered, this, &CVerizoPsh::PrintReport);
    // Exit goes through close(), so closeEvent's save offer still applies.
    connect(m_pMenus->ExitAction(), &QAction::triggered, this, &QWidget::close);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(11, 8, 11, 8);
    m_labelTanks = new QLabel(Text(kIdsSelectTank), this);
    m_labelTanks->setObjectName(QStringLiteral("TankListLabel"));
    QFont big = m_labelTanks->font();
    if (big.pointSizeF() > 0) {
        // A font set in points grows by 7/5, e.g. 9 pt becomes 12.6 pt; a font set in pixels
        // reports a point size of -1 and instead loses the fraction, e.g. 12 px gives 84 / 5 = 16
        // px.
        big.setPointSizeF(big.pointSizeF() * 7 / 5);
    } else {
        big.setPixelSize(big.pixelSize() * 7 / 5);
    }
    m_labelTanks->setFont(big);
    body->addWidget(m_labelTanks);

    m_listTanks = new CTankList(*this, this);
    // The report source can reach the list only from here on, because the list did not exist when
    // the source was built.
    m_pReportSource->Attach(*m_listTanks, *m_pBinding, *m_pReports);
    // Its mnemonic takes the focus to the list.
    m_labelTanks->setBuddy(m_listTanks);
    body->addWidget(m_listTanks);

    m_tabs = new QTabWidget(this);
    // Each page learns its sheet before it becomes a tab, so its prompter and its change reports
    // go to the sheet.
    for (CVerizoPpg* page : m_pages) {
        page->AttachToSheet(this);
        m_tabs->addTab(page, page->Caption());
    }
    // The stretch of 1 gives the tabs all the height the window gains; the tank list keeps its
    // own.
    body->addWidget(m_tabs, 1);
    layout->addLayout(body, 1);

    // The lock indicators read the sheet's own LED state until SetLockKeyState replaces it.
    m_statusBar = new CDlgStatusBar(this, m_pOwnLockState.get());
    layout->addWidget(m_statusBar);

    // The archive opens jobs through OpenJobFile, with its save offer, and is given a callback
    // that copies the pages' values into the job.
    m_pArchive = new CSheetArchive(
        this, m_session, m_profile, *m_statusBar, services.m_strArchiveFile,
        services.m_archiveDeadlines, [this](const std::string& path) { return OpenJobFile(path); },
        [this] { m_pBinding->PagesToJob(); });
    m_pMenus->AddFileEntry(m_pArchive->ArchiveAction());
    m_listTanks->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_listTanks->addAction(m_pArchive->HistoryAction());
    connect(m_pArchive->HistoryAction(), &QAction::triggered, this, [this] {
        // When RowTank gives a negative index, e.g. with no row selected, History... shows
        // nothing.
        const int tank = m_listTanks->RowTank(m_listTanks->SelectedRow());
        if (tank >= 0) {
            m_pArchive->ShowHistory(tank);
        }
    });
    // After each save the job files and the archive are told first, then the status pane names the
    // saved file.
    m_session.SetSavedHandler([this] {
        m_pJobFiles->OnSaved();
        m_pArchive->OnSaved();
        ShowMessageText(FormatString(kIdsJobSaved, m_session.Job().m_strUserFile));
    });
    m_pReports->SetPreviousTestSource(
        [this](int tank) { return m_pArchive->PreviousTestText(tank); });

    connect(m_pageUserInfo, &CUserInfoPpg::OpenJobRequested, this,
            [this](const std::string& path) { OpenJobFile(path); });
    connect(m_pageUserInfo, &CUserInfoPpg::SaveAndCloseRequested, this, &CVerizoPsh::SaveAndClose);

    m_pTitle = new CSheetTitle(this, [this] { return m_clock(); });
    // Each change in the session rewrites the title with the job's file and its modified mark.
    m_session.SetChangedHandler(
        [this] { m_pTitle->SetJob(m_session.Job().m_strUserFile, m_session.IsModified()); });
    // The lambda reads the lock each time it is called, not a copy taken now.
    new CSheetKeys(this, m_tabs, [this] { return m_bSelectionLocked; });

    // Loaded before OnInitDialog shows the pages, so the boards are configured before any page
    // opens one.
    if (!services.m_strBoardFile.empty()) {
        SimLoadBoards(services.m_strBoardFile);
    }
    // The services' list and the archive name are copied into the lambda; the board inputs and the
    // recording settings are read at each call, so a setting changed later is counted.
    m_session.SetTesterFiles(
        [this, testerFiles = services.m_testerFiles, archive = services.m_strArchiveFile] {
            // The board file and recordings in use now, and those the settings name now.
            std::vector<CProtectedFile> files = BoardInputFiles();
            files.insert(files.end(), testerFiles.begin(), testerFiles.end());
            for (CProtectedFile& file :
                 DatabaseFiles(archive, FormatString(kIdsArchiveFileNamed, archive))) {
                files.push_back(std::move(file));
            }
            for (const char* key : {"Debug-Reference", "Debug-Test"}) {
                const std::string replay = m_profile.GetProfileString("Settings", key, "");
                // A recording is added only when its setting is non-empty; with Debug-Test unset,
                // only the Debug-Reference file joins the list.
                if (!replay.empty()) {
                    files.push_back({replay, FormatString(kIdsRecordingNamed, replay)});
                }
            }
            return files;
        });
    m_pReports->SetTesterFiles(services.m_testerFiles);
    m_pageReference->SetTesterFiles(services.m_testerFiles);
    m_pageTest->SetTesterFiles(services.m_testerFiles);
    // Runs after all the wiring, because it fills the tank list and writes to the status bar.
    OnInitDialog();
    // Below this the tabs' pages would be cut off; above it every page takes the room it gets.
    setMinimumSize(layout->minimumSize().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
    // The archive is opened once the window is up, so that a slow one never delays it.
    QTimer::singleShot(0, m_pArchive, &CSheetArchive::Start);
}

CVerizoPsh::~CVerizoPsh() {
    if (GetMainWindow() == this) {
        SetMainWindow(nullptr);
    }
}

// The title is rewritten at once so it shows the new clock's date.
void CVerizoPsh::SetClock(std::function<std::time_t()> clock) {
    m_clock = std::move(clock);
    UpdateTitleDate();
}

QString CVerizoPsh::TitleText() const {
    return m_pTitle->Text();
}

QString CVerizoPsh::ManualSection() const {
    // On a page or on the tabs themselves, the manual speaks of the page shown.
    const QWidget* focus = QApplication::focusWidget();
    const auto* page = qobject_cast<const CVerizoPpg*>(m_tabs->currentWidget());
    // With no focus, no page, or the focus outside the tab widget (e.g. on the tank list), the
    // heading is empty.
    if (focus == nullptr || page == nullptr || !m_tabs->isAncestorOf(focus)) {
        return {};
    }
    return page->ManualSection();
}

void CVerizoPsh::SetLockKeyState(const CLockKeyState* lockState) {
    m_statusBar->SetLockKeyState(lockState);
}

void CVerizoPsh::SetManualHandler(std::function<void()> showManual) {
    m_pMenus->SetManualHandler(std::move(showManual));
}

void CVerizoPsh::SetAboutHandler(std::function<void()> showAbout) {
    m_pMenus->SetAboutHandler(std::move(showAbout));
}

void CVerizoPsh::SetSettingsHandler(std::function<void()> showSettings) {
    m_pMenus->SetSettingsHandler(std::move(showSettings));
}

void CVerizoPsh::SetInputHandler(std::function<void()> showInput) {
    m_pMenus->SetInputHandler(std::move(showInput));
}

QAction* CVerizoPsh::AboutAction() {
    return m_pMenus->AboutAction();
}

QAction* CVerizoPsh::SettingsAction() {
    return m_pMenus->SettingsAction();
}

QAction* CVerizoPsh::InputAction() {
    return m_pMenus->InputAction();
}

CRecentJobsMenu& CVerizoPsh::RecentJobs() {
    return m_pMenus->RecentJobs();
}

void CVerizoPsh::ReloadSettings() {
    m_pageReference->ReloadSettings();
    m_pageTest->ReloadSettings();
    // The stored reference is judged again with the new thresholds, as on selecting the tank.
    if (CTankInfo* tank = GetCurTank()) {
        m_pageReference->LoadSeries(tank->m_listReference);
        m_pageTest->LoadSeries(tank->m_listTest);
        RefreshTankStatus();
    }
}

void CVerizoPsh::SetReportPreviewer(CPrintPreviewer* previewer) {
    m_pReports->SetReportPreviewer(previewer);
}

void CVerizoPsh::SetReportEngineVersion(std::function<bool(std::string&)> source) {
    m_pReports->SetReportEngineVersion(std::move(source));
}

void CVerizoPsh::OnInitDialog() {
    // Every page is shown once, last to first, so each has its controls filled from its
    // members; the User Info page ends up in front.
    m_nActivePage = 0;
    // Tab 0 is already current, so currentChanged would never activate it; it is activated by hand
    // before the connection. The loop then fires currentChanged for index 6 down to 0, and each
    // step validates the leaving page and fills the new one.
    m_pages[0]->OnSetActive();
    connect(m_tabs, &QTabWidget::currentChanged, this, &CVerizoPsh::OnCurrentTabChanged);
    for (int i = static_cast<int>(m_pages.size()) - 1; i >= 0; --i) {
        m_tabs->setCurrentIndex(i);
    }
    // Their first transfer turned the empty pressure boxes into "0", which is no change.
    m_pageBeginPress->SetModified(false);
    m_pageEndPress->SetModified(false);
    // Starting unmodified discards any marks the first transfers left on the session.
    m_session.SetModified(false);
    AddTankList();
    ShowMessageString(kIdsReady);
}

void CVerizoPsh::AddTankList() {
    m_listTanks->Setup();
    // The Graphs page speaks of the selected tank: a new selection while it is shown works its
    // lines and button out again.
    connect(m_listTanks->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_tabs != nullptr && m_tabs->currentWidget() == m_pageGraphs) {
            m_pageGraphs->Refresh();
        }
    });
    FillTankList();
    m_listTanks->FitRows();
}

void CVerizoPsh::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The columns are sized when the window is shown as well as on each resize.
    m_listTanks->SizeColumns();
}

void CVerizoPsh::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The description column takes the width the window gains.
    if (m_listTanks != nullptr) {
        m_listTanks->SizeColumns();
    }
}

void CVerizoPsh::FillTankList() {
    // Each stored reference is classified as its page would, so that the list shows its status
    // before the tank is visited.
    const CEngineSettings inForce = CEngineSettings::Read(m_profile);
    for (CTankInfo& tank : m_session.Tanks()) {
        if (!tank.m_listReference.empty()) {
            JudgeStoredReference(tank, inForce);
        }
    }
    m_listTanks->Fill(m_session.Tanks());
    // The first row's tank becomes the session's current tank and the list's current row;
    // RowTank(0) tells which tank that row holds.
    m_session.SelectTank(m_listTanks->RowTank(0));
    m_listTanks->setCurrentItem(m_listTanks->topLevelItem(0));
}

bool CVerizoPsh::OnTankLosingSelection(int row) {
    // A missing row, or a list being rebuilt, lets the selection move without storing anything.
    if (m_listTanks->topLevelItem(row) == nullptr || m_listTanks->IsRebuilding()) {
        return true;
    }
    const int tank = m_listTanks->RowTank(row);
    // When the pages refuse a value, false keeps the selection on this row.
    if (!ExchangeTankData(tank, true)) {
        return false;
    }
    m_listTanks->SetRowCells(row, m_session.Tank(tank));
    return true;
}

// A missing row lets the selection move without loading anything.
bool CVerizoPsh::OnTankGainingSelection(int row) {
    if (m_listTanks->topLevelItem(row) == nullptr) {
        return true;
    }
    const int tank = m_listTanks->RowTank(row);
    try {
        m_session.SelectTank(tank);
    } catch (const CException& e) {
        ReportError(e.ErrorText());
        return false;
    }
    // Otherwise the answer is whether the tank's data loaded into the pages.
    return ExchangeTankData(tank, false);
}

void CVerizoPsh::OnCurrentTabChanged(int index) {
    // Each revert below calls setCurrentIndex, which fires this handler again; the flag makes that
    // call return at once.
    if (m_bRevertingTab) {
        return;
    }
    // E.g. with page 4 running, a click on tab 2 puts tab 4 back in front, and m_nActivePage stays
    // 4.
    if (m_bSelectionLocked && m_nActivePage >= 0 && index != m_nActivePage) {
        // The running page keeps the front; leaving it would cancel the run.
        m_bRevertingTab = true;
        m_tabs->setCurrentIndex(m_nActivePage);
        m_bRevertingTab = false;
        return;
    }
    if (m_nActivePage >= 0 && m_nActivePage != index) {
        CVerizoPpg* leaving = m_pages[m_nActivePage];
        // Only a page that has been shown is validated, because only then do its controls hold its
        // members.
        if (leaving->HasWindow() && !leaving->OnKillActive()) {
            // The page keeps the front while its values do not validate.
            m_bRevertingTab = true;
            m_tabs->setCurrentIndex(m_nActivePage);
            m_bRevertingTab = false;
            return;
        }
    }
    m_nActivePage = index;
    // Qt reports -1 when no tab is current, and then no page is activated.
    if (index >= 0) {
        m_pages[index]->OnSetActive();
    }
}

// A change on any page marks the whole job modified.
void CVerizoPsh::OnPageChanged(CVerizoPpg&) {
    m_session.SetModified();
}

void CVerizoPsh::ShowPage(CVerizoPpg& page) {
    const int index = m_tabs->indexOf(&page);
    // Switching here runs neither OnKillActive on the page being left nor OnSetActive on the one
    // shown; only m_nActivePage follows.
    if (index >= 0 && index != m_tabs->currentIndex()) {
        m_bRevertingTab = true;
        m_tabs->setCurrentIndex(index);
        m_bRevertingTab = false;
        m_nActivePage = index;
    }
}

CTankInfo* CVerizoPsh::GetCurTank() {
    return m_session.GetCurTank();
}

std::string CVerizoPsh::CurTankTitle() {
    const int tank = m_session.CurTank();
    if (tank < 0) {
        return {};
    }
    // Named as the Graphs page names it, with the description as the Tanks page holds it: the
    // record gets an edited one only when the tank is stored.
    std::string title = FormatString(kIdsTankNumber, tank + 1);
    if (!m_pageTanks->m_strDescription.empty()) {
        title += ": " + ReportText(m_pageTanks->m_strDescription);
    }
    return title;
}

bool CVerizoPsh::IsReferenceOk() {
    return m_session.IsReferenceOk();
}

bool CVerizoPsh::UpdateAllPages(bool saveAndValidate) {
    return m_pBinding->UpdateAllPages(saveAndValidate);
}

bool CVerizoPsh::ExchangeTankData(int index, bool store) {
    return m_pBinding->ExchangeTankData(index, store);
}

void CVerizoPsh::EnableTankSelection(bool enable) {
    // OnCurrentTabChanged and the tank list's veto both read this flag.
    m_bSelectionLocked = !enable;
    if (enable) {
        m_listTanks->viewport()->update();
    }
    m_listTanks->setEnabled(enable);
    m_tabs->tabBar()->setEnabled(enable);
    // Settings change the run in progress, and a save or report would take a series half
    // taken: they wait until it ends.
    m_pMenus->EnableOutsideRun(enable);
}

void CVerizoPsh::RefreshTankStatus() {
    const int row = m_listTanks->SelectedRow();
    if (row < 0) {
        return;
    }
    const int tank = m_listTanks->RowTank(row);
    // A row whose tank falls outside 0 to kTankCount - 1 gets no status.
    if (tank >= 0 && tank < kTankCount) {
        m_listTanks->SetRowStatus(row, m_session.Tanks()[tank]);
    }
}

void CVerizoPsh::ClearTankTest() {
    // Only when the session actually dropped an outdated test do the Test page and the row status
    // need refreshing.
    if (m_session.ClearOutdatedTest()) {
        m_pageTest->LoadSeries(m_session.GetCurTank()->m_listTest);
        RefreshTankStatus();
    }
}

void CVerizoPsh::OnRunEnded(bool test) {
    m_pArchive->OnRunEnded(m_session.CurTank(), test);
}

void CVerizoPsh::CancelRun() {
    // Both capture pages share this base, and the casts give the initializer list a single type;
    // each page that is running is cancelled through its cancel button's handler.
    for (CAnalogInputPpg* page : {static_cast<CAnalogInputPpg*>(m_pageReference),
                                  static_cast<CAnalogInputPpg*>(m_pageTest)}) {
        if (page->IsRunning()) {
            page->OnCancelButton();
        }
    }
}

void CVerizoPsh::ReportError(const std::string& text) {
    // The prompter shows the box, so a prompter given to the constructor answers it instead of the
    // screen.
    m_pPrompter->MessageBox(text, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
}

CReportSheet& CVerizoPsh::ReportSource() {
    return *m_pReportSource;
}

bool CVerizoPsh::CanGenerateGraph(std::string* text) const {
    return m_pReports->CanGenerateGraph(text);
}

bool CVerizoPsh::GenerateGraph() {
    return m_pReports->GenerateGraph();
}

bool CVerizoPsh::NewJob(const std::string& path) {
    return m_pJobFiles->NewJob(path);
}

bool CVerizoPsh::LoadUserFile(const std::string& path) {
    return m_pJobFiles->LoadUserFile(path);
}

bool CVerizoPsh::SaveUserFile(const std::string& path) {
    return m_pJobFiles->SaveUserFile(path);
}

bool CVerizoPsh::OpenJobFile(const std::string& path) {
    // The order matters: the run stops, then the pages are stored and saving is offered (refusing
    // leaves the job as it was), then the pages and cells are emptied before the new job is read
    // in and listed.
    CancelRun();
    if (!ConfirmSave()) {
        return false;
    }
    ResetJob();
    m_pJobFiles->OpenOrCreate(path);
    FillTankList();
    m_pArchive->OnJobChanged();
    return true;
}

void CVerizoPsh::ResetJob() {
    const int row = m_listTanks->SelectedRow();
    // The selection goes back to the first row before the pages are emptied.
    if (row != 0 && m_listTanks->topLevelItemCount() > 0) {
        m_listTanks->setCurrentItem(m_listTanks->topLevelItem(0));
    }
    for (CVerizoPpg* page : m_pages) {
        page->ResetPage();
    }
    m_session.SetModified(false);
    m_listTanks->ClearCells();
}

bool CVerizoPsh::ConfirmSave() {
    const int row = m_listTanks->SelectedRow();
    if (row >= 0) {
        // A refused value is reported; the save offer still follows, the tank keeping what it
        // had.
        ExchangeTankData(m_listTanks->RowTank(row), true);
    }
    // True when the job is unmodified or PromptSave lets the change go ahead.
    return IsModified() ? PromptSave() : true;
}

bool CVerizoPsh::PromptSave() {
    return m_pJobFiles->PromptSave();
}

void CVerizoPsh::SaveAndClose() {
    if (ConfirmSave()) {
        // With this flag set, closeEvent accepts the close without offering a second save.
        m_bCloseConfirmed = true;
        // Should the window stay after all, a later close asks again.
        if (!close()) {
            m_bCloseConfirmed = false;
        }
    }
}

bool CVerizoPsh::NewUntitledJob() {
    CancelRun();
    if (!ConfirmSave()) {
        return false;
    }
    ResetJob();
    // An empty path gives a job with no file.
    NewJob(std::string());
    FillTankList();
    return true;
}

bool CVerizoPsh::SaveJob(bool askName) {
    // What the pages show is what is saved: a value they refuse keeps the job unsaved.
    const int row = m_listTanks->SelectedRow();
    if (row >= 0) {
        const int tank = m_listTanks->RowTank(row);
        if (!ExchangeTankData(tank, true)) {
            return false;
        }
        m_listTanks->SetRowCells(row, m_session.Tank(tank));
    } else if (!UpdateAllPages(true)) {
        return false;
    }
    const bool saved = m_pJobFiles->SaveJob(askName);
    if (!saved) {
        ShowMessageString(kIdsJobNotSaved);
    }
    return saved;
}

bool CVerizoPsh::PrintReport() {
    std::string why;
    // When no report can be made, the reason is shown as information and nothing is printed.
    if (!CanGenerateGraph(&why)) {
        m_pPrompter->MessageBox(why, CPrompter::Icon::Information, CPrompter::Buttons::Ok);
        return false;
    }
    return GenerateGraph();
}

int CVerizoPsh::ShowMessageString(int id) {
    // Id 0, or a string with empty text, leaves the pane as it is but is still recorded as the
    // latest id.
    if (id != 0) {
        const std::string text = LoadString(id);
        if (!text.empty() && m_statusBar != nullptr) {
            m_statusBar->SetPaneText(0, QString::fromStdString(text));
        }
    }
    // Returning the earlier id lets a caller restore it afterwards; e.g. after ShowMessageText,
    // the call returns 0.
    const int previous = m_nLastMessageId;
    m_nLastMessageId = id;
    return previous;
}

void CVerizoPsh::ShowMessageText(const std::string& text) {
    if (m_statusBar != nullptr) {
        m_statusBar->SetPaneText(0, QString::fromStdString(text));
    }
    // A text that is not from the string table is recorded as id 0.
    m_nLastMessageId = 0;
}

void CVerizoPsh::UpdateTitleDate() {
    m_pTitle->Update();
}

void CVerizoPsh::SetWindowState(CWindowState* state) {
    m_pWindowState = state;
    m_pMenus->RecentJobs().SetState(state);
    // With no state nothing is restored; the recent-jobs list receives the null as well.
    if (state != nullptr) {
        RestoreWindowPlacement(*this, *state);
    }
}

void CVerizoPsh::closeEvent(QCloseEvent* event) {
    // A run in progress ends first, so the save offer sees the job as it will stay.
    CancelRun();
    // A confirmed close or an unmodified job closes at once; otherwise ConfirmSave decides, and
    // the window's placement is kept only when the close is accepted.
    if (m_bCloseConfirmed || !IsModified() || ConfirmSave()) {
        event->accept();
        if (m_pWindowState != nullptr) {
            KeepWindowPlacement(*this, *m_pWindowState);
        }
        return;
    }
    event->ignore();
}

}  // namespace zv
