#include "verizo_psh.h"

#include <QAction>
#include <QByteArray>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "acquisition/sim_boards.h"
#include "acquisition/timer_source.h"
#include "analysis/engine_settings.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "base/tick_clock.h"
#include "dlg_status_bar.h"
#include "job/judgement.h"
#include "job/user_file.h"
#include "leak_test_ppg.h"
#include "main_window.h"
#include "press_ppg.h"
#include "progress_bar.h"
#include "prompter.h"
#include "recent_jobs_menu.h"
#include "reference_ppg.h"
#include "report/excel_graph.h"
#include "report/graph_generation.h"
#include "report/report_page_renderer.h"
#include "tanks_ppg.h"
#include "user_info_ppg.h"
#include "window_state.h"
#include "wizard/graphs_ppg.h"

namespace zv {
namespace {

// The date in the title is refreshed this often, so it turns over at midnight.
constexpr int kDateRefreshMs = 60 * 1000;

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

// The report's "Generating graph" bar in the message pane; the pane says "Ready" again when the
// report is done.
class CReportProgressBar : public CReportProgress {
public:
    explicit CReportProgressBar(const std::string& text)
        : m_pBar(new CProgressBar(QString::fromStdString(text), 100, 100, false, 0)) {}
    ~CReportProgressBar() override { delete m_pBar.data(); }
    void SetBarPos(int position) override {
        if (m_pBar != nullptr) {
            m_pBar->SetBarPos(position);
        }
    }

private:
    // Guarded: the bar's status bar deletes it should the window go first.
    QPointer<CProgressBar> m_pBar;
};

// The tank list's selection, which asks the sheet before a row loses or gains it; a refused
// change leaves the selection (and the current row) as it was.
class CTankSelectionModel : public QItemSelectionModel {
public:
    CTankSelectionModel(QAbstractItemModel* model, CVerizoPsh& sheet)
        : QItemSelectionModel(model), m_sheet(sheet) {}

    using QItemSelectionModel::select;

    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (m_bApplying) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        // A capture run stores into the selected tank: no change until it ends.
        if (m_sheet.IsSelectionLocked()) {
            return;
        }
        const int oldRow = SelectedRow();
        int newRow = -1;
        if ((command & Select) && !selection.isEmpty() && !selection.indexes().isEmpty()) {
            newRow = selection.indexes().front().row();
        }
        const bool clears = (command & (Clear | Deselect | Toggle)) != 0;
        if (newRow == oldRow || (newRow < 0 && !clears)) {
            Apply(selection, command);
            return;
        }
        if (oldRow >= 0) {
            if (!m_sheet.OnTankLosingSelection(oldRow)) {
                KeepCurrentOn(oldRow);
                return;
            }
            Apply(QItemSelection(), Clear | Rows);
        }
        if (newRow >= 0) {
            if (!m_sheet.OnTankGainingSelection(newRow)) {
                return;
            }
            Apply(selection, command | Rows);
        }
    }

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        if (m_sheet.IsSelectionLocked()) {
            return;
        }
        if ((command & Select) && index.isValid() && index.row() != SelectedRow()) {
            select(index, command | Rows);
            if (SelectedRow() != index.row()) {
                return;
            }
            QItemSelectionModel::setCurrentIndex(index, NoUpdate);
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    int SelectedRow() const {
        const auto rows = selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }

private:
    void Apply(const QItemSelection& selection, SelectionFlags command) {
        m_bApplying = true;
        QItemSelectionModel::select(selection, command);
        m_bApplying = false;
    }

    void KeepCurrentOn(int row) {
        m_bApplying = true;
        QItemSelectionModel::setCurrentIndex(model()->index(row, 0), NoUpdate);
        m_bApplying = false;
    }

    CVerizoPsh& m_sheet;
    bool m_bApplying = false;
};

// The save prompt's questions, put to the user through the sheet's prompter.
class CPrompterSaveQuestions : public CSaveQuestions {
public:
    explicit CPrompterSaveQuestions(CPrompter& prompter) : m_prompter(prompter) {}

    Answer AskToSave(const std::string& question) override {
        switch (m_prompter.MessageBox(question, CPrompter::Icon::Question,
                                      CPrompter::Buttons::YesNoCancel)) {
            case CPrompter::Answer::Yes:
                return Answer::Yes;
            case CPrompter::Answer::No:
                return Answer::No;
            default:
                return Answer::Cancel;
        }
    }
    std::optional<std::string> AskWhereToSave(const std::string& initialName) override {
        const std::optional<std::string> chosen =
            m_prompter.GetSaveFileName(UserFileDialogSpec(initialName));
        if (!chosen) {
            return std::nullopt;
        }
        return ApplyDefaultExtension(*chosen, "usr");
    }

private:
    CPrompter& m_prompter;
};

CTimerSource& PageTimers(const CSheetServices& services) {
    return services.m_pTimers != nullptr ? *services.m_pTimers : DefaultTimerSource();
}

const CTickClock& PageClock(const CSheetServices& services) {
    return services.m_pClock != nullptr ? *services.m_pClock : SteadyTickClock();
}

}  // namespace

CVerizoPsh::CVerizoPsh(const CProfileReader& profile, CPrompter* prompter,
                       const CSheetServices& services, QWidget* parent)
    : QWidget(parent),
      m_profile(profile),
      m_pPrompter(prompter),
      m_clock([] { return std::time(nullptr); }),
      m_session(*this, [this] { return m_clock(); }),
      m_pageUserInfo(new CUserInfoPpg),
      m_pageTanks(new CTanksPpg),
      m_pageBeginPress(new CBeginPressPpg),
      m_pageReference(new CReferencePpg(PageTimers(services), PageClock(services))),
      m_pageTest(new CTestPpg(PageTimers(services), PageClock(services))),
      m_pageEndPress(new CEndPressPpg),
      m_pageGraphs(new CGraphsPpg(*this)),
      m_pOwnPreviewer(std::make_unique<CQtPrintPreviewer>(this)),
      m_pPreviewer(m_pOwnPreviewer.get()),
      m_reportVersion(&CExcelGraph::GetExcelVersion) {
    if (m_pPrompter == nullptr) {
        m_pOwnPrompter = std::make_unique<CWidgetPrompter>(this);
        m_pPrompter = m_pOwnPrompter.get();
    }
    m_pOwnLockState = std::make_unique<CLedLockKeyState>();
    BindFields();
    setWindowFlag(Qt::Window);
    SetMainWindow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // No system menu to extend here: the About item lives in a Help menu and on F1.
    m_pMenuBar = new QMenuBar(this);
    QMenu* file = m_pMenuBar->addMenu(Text(kIdsFileMenu));
    m_pRecentJobs = new CRecentJobsMenu(this, *m_pPrompter,
                                        [this](const std::string& path) { OpenJobFile(path); });
    file->addMenu(m_pRecentJobs->Menu());
    // The settings sit where desktop users look for them, on the usual preferences shortcut.
    QMenu* settings = m_pMenuBar->addMenu(tr("&Settings"));
    // Each entry reaches its dialog from anywhere in the window; the application installs them.
    auto addEntry = [this, settings](const QString& text, const QList<QKeySequence>& keys,
                                     const std::function<void()>& show) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        settings->addAction(action);
        addAction(action);
        connect(action, &QAction::triggered, this, [&show] {
            if (show) {
                show();
            }
        });
        return action;
    };
    QList<QKeySequence> settingsKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    if (!settingsKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Comma))) {
        settingsKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    }
    m_pSettingsAction = addEntry(tr("&Settings..."), settingsKeys, m_showSettings);
    m_pInputAction = addEntry(tr("&Input..."), {QKeySequence(Qt::CTRL | Qt::Key_I)}, m_showInput);
    QMenu* help = m_pMenuBar->addMenu(tr("&Help"));
    m_pAboutAction = new QAction(Text(kIdsAboutMenu), this);
    m_pAboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_pAboutAction->setShortcutContext(Qt::WindowShortcut);
    help->addAction(m_pAboutAction);
    addAction(m_pAboutAction);
    connect(m_pAboutAction, &QAction::hovered, this, [this] { ShowMessageString(kIdsAboutTip); });
    connect(help, &QMenu::aboutToHide, this, [this] { ShowMessageString(kIdsReady); });
    connect(m_pAboutAction, &QAction::triggered, this, [this] {
        if (m_showAbout) {
            m_showAbout();
        }
    });
    layout->setMenuBar(m_pMenuBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(11, 8, 11, 8);
    m_labelTanks = new QLabel(Text(kIdsSelectTank), this);
    m_labelTanks->setObjectName(QStringLiteral("65535"));
    QFont big = m_labelTanks->font();
    if (big.pointSizeF() > 0) {
        big.setPointSizeF(big.pointSizeF() * 7 / 5);
    } else {
        big.setPixelSize(big.pixelSize() * 7 / 5);
    }
    m_labelTanks->setFont(big);
    body->addWidget(m_labelTanks);

    m_listTanks = new QTreeWidget(this);
    m_listTanks->setObjectName(QString::number(kTankListId));
    body->addWidget(m_listTanks);

    m_tabs = new QTabWidget(this);
    // The tab widget's own keys (Ctrl+Tab, Ctrl+PgDn ...) would leave a locked page.
    m_tabs->installEventFilter(this);
    m_pages = {m_pageUserInfo, m_pageTanks,    m_pageReference, m_pageBeginPress,
               m_pageTest,     m_pageEndPress, m_pageGraphs};
    for (CVerizoPpg* page : m_pages) {
        page->AttachToSheet(this);
        m_tabs->addTab(page, page->Caption());
    }
    body->addWidget(m_tabs);
    layout->addLayout(body);

    m_statusBar = new CDlgStatusBar(this, m_pOwnLockState.get());
    layout->addWidget(m_statusBar);

    connect(m_pageUserInfo, &CUserInfoPpg::OpenJobRequested, this,
            [this](const std::string& path) { OpenJobFile(path); });
    connect(m_pageUserInfo, &CUserInfoPpg::SaveAndCloseRequested, this, &CVerizoPsh::SaveAndClose);

    m_pDateTimer = new QTimer(this);
    m_pDateTimer->setInterval(kDateRefreshMs);
    connect(m_pDateTimer, &QTimer::timeout, this, &CVerizoPsh::UpdateTitleDate);
    m_pDateTimer->start();
    UpdateTitleDate();

    if (!services.m_strBoardFile.empty()) {
        SimLoadBoards(services.m_strBoardFile);
    }
    OnInitDialog();
}

CVerizoPsh::~CVerizoPsh() {
    if (GetMainWindow() == this) {
        SetMainWindow(nullptr);
    }
}

void CVerizoPsh::SetClock(std::function<std::time_t()> clock) {
    m_clock = std::move(clock);
    UpdateTitleDate();
}

void CVerizoPsh::SetLockKeyState(const CLockKeyState* lockState) {
    m_statusBar->SetLockKeyState(lockState);
}

void CVerizoPsh::SetAboutHandler(std::function<void()> showAbout) {
    m_showAbout = std::move(showAbout);
}

void CVerizoPsh::SetSettingsHandler(std::function<void()> showSettings) {
    m_showSettings = std::move(showSettings);
}

void CVerizoPsh::SetInputHandler(std::function<void()> showInput) {
    m_showInput = std::move(showInput);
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
    m_pPreviewer = previewer;
}

void CVerizoPsh::SetReportEngineVersion(std::function<bool(std::string&)> source) {
    m_reportVersion = std::move(source);
}

void CVerizoPsh::BindFields() {
    CUserInfoPpg& user = *m_pageUserInfo;
    CTanksPpg& site = *m_pageTanks;
    m_jobFields = {
        {&CJobData::m_strUserFile, &user.m_strUserFile},
        {&CJobData::m_strJobAssignment, &user.m_strJobAssignment},
        {&CJobData::m_strCustName, &user.m_strCustName},
        {&CJobData::m_strCustAddress, &user.m_strCustAddress},
        {&CJobData::m_strCustCity, &user.m_strCustCity},
        {&CJobData::m_strCustState, &user.m_strCustState},
        {&CJobData::m_strCustZip, &user.m_strCustZip},
        {&CJobData::m_strCustPhone, &user.m_strCustPhone},
        {&CJobData::m_strContName, &user.m_strContName},
        {&CJobData::m_strContAddress, &user.m_strContAddress},
        {&CJobData::m_strContCity, &user.m_strContCity},
        {&CJobData::m_strContState, &user.m_strContState},
        {&CJobData::m_strContZip, &user.m_strContZip},
        {&CJobData::m_strContPhone, &user.m_strContPhone},
        {&CJobData::m_strOperator, &user.m_strOperator},
        {&CJobData::m_strCertification, &user.m_strCertification},
        {&CJobData::m_strExpiration, &user.m_strExpiration},
        {&CJobData::m_strSiteAddress, &site.m_strSiteAddress},
        {&CJobData::m_strSiteCity, &site.m_strSiteCity},
        {&CJobData::m_strSiteState, &site.m_strSiteState},
        {&CJobData::m_strSiteZip, &site.m_strSiteZip},
    };
    m_tankTexts = {
        {&CTankInfo::m_strDescription, &site.m_strDescription},
        {&CTankInfo::m_strCapacity, &site.m_strCapacity},
        {&CTankInfo::m_strDiameter, &site.m_strDiameter},
        {&CTankInfo::m_strMaterial, &site.m_strMaterial},
        {&CTankInfo::m_strManufacturer, &site.m_strManufacturer},
        {&CTankInfo::m_strProductType, &site.m_strProductType},
        {&CTankInfo::m_strLevel, &site.m_strLevel},
        {&CTankInfo::m_strSGU, &site.m_strSGU},
    };
    m_tankPressures = {
        {&CTankInfo::m_dBeginBottlePressure, &m_pageBeginPress->m_dBottlePressure},
        {&CTankInfo::m_dBeginTankPressure, &m_pageBeginPress->m_dTankPressure},
        {&CTankInfo::m_dEndBottlePressure, &m_pageEndPress->m_dBottlePressure},
        {&CTankInfo::m_dEndTankPressure, &m_pageEndPress->m_dTankPressure},
    };
}

void CVerizoPsh::PagesToJob() {
    for (const auto& [field, page] : m_jobFields) {
        m_session.Job().*field = *page;
    }
}

void CVerizoPsh::JobToPages() {
    for (const auto& [field, page] : m_jobFields) {
        *page = m_session.Job().*field;
    }
}

void CVerizoPsh::OnInitDialog() {
    // Every page is shown once, last to first, so each has its controls filled from its
    // members; the User Info page ends up in front.
    m_nActivePage = 0;
    m_pages[0]->OnSetActive();
    connect(m_tabs, &QTabWidget::currentChanged, this, &CVerizoPsh::OnCurrentTabChanged);
    for (int i = static_cast<int>(m_pages.size()) - 1; i >= 0; --i) {
        m_tabs->setCurrentIndex(i);
    }
    // Their first transfer turned the empty pressure boxes into "0", which is no change.
    m_pageBeginPress->SetModified(false);
    m_pageEndPress->SetModified(false);
    m_session.SetModified(false);
    AddTankList();
    ShowMessageString(kIdsReady);
}

void CVerizoPsh::AddTankList() {
    m_listTanks->setColumnCount(3);
    m_listTanks->setHeaderLabels(
        {Text(kIdsColumnStatus), Text(kIdsColumnTank), Text(kIdsColumnDescription)});
    m_listTanks->setRootIsDecorated(false);
    m_listTanks->setItemsExpandable(false);
    m_listTanks->setUniformRowHeights(true);
    m_listTanks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listTanks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listTanks->setAllColumnsShowFocus(true);
    m_listTanks->header()->setSectionsMovable(false);
    m_listTanks->header()->setStretchLastSection(true);
    QItemSelectionModel* standard = m_listTanks->selectionModel();
    m_listTanks->setSelectionModel(new CTankSelectionModel(m_listTanks->model(), *this));
    delete standard;
    // The Graphs page speaks of the selected tank: a new selection while it is shown works its
    // lines and button out again.
    connect(m_listTanks->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_tabs != nullptr && m_tabs->currentWidget() == m_pageGraphs) {
            m_pageGraphs->Refresh();
        }
    });
    FillTankList();
    // Room for the heading and the four rows.
    const int rowHeight = std::max(m_listTanks->sizeHintForRow(0), 1);
    m_listTanks->setFixedHeight(m_listTanks->header()->sizeHint().height() +
                                kTankCount * rowHeight + 2 * m_listTanks->frameWidth() + 4);
}

void CVerizoPsh::SizeTankColumns() {
    const int width = m_listTanks->viewport()->width();
    const int column = width / 5;
    m_listTanks->setColumnWidth(0, column);
    m_listTanks->setColumnWidth(1, column);
    m_listTanks->setColumnWidth(2, width - 2 * column);
}

void CVerizoPsh::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SizeTankColumns();
}

void CVerizoPsh::SetRowCells(int row, const CTankInfo& tank) {
    QTreeWidgetItem* item = m_listTanks->topLevelItem(row);
    if (item == nullptr) {
        return;
    }
    item->setText(0, QString::fromStdString(tank.GetResultWord(true)));
    item->setText(2, QString::fromStdString(tank.m_strDescription));
}

int CVerizoPsh::SelectedRow() const {
    const auto rows = m_listTanks->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CVerizoPsh::FillTankList() {
    // Removing the rows is no change of tank: nothing is stored.
    m_bRebuildingList = true;
    m_listTanks->clear();
    m_bRebuildingList = false;
    for (int i = 0; i < kTankCount; ++i) {
        auto* item = new QTreeWidgetItem;
        const CTankInfo& tank = m_session.Tanks()[i];
        item->setText(0, QString::fromStdString(tank.GetResultWord(true)));
        item->setText(1, QString::fromStdString(FormatString(kIdsTankNumber, i + 1)));
        item->setText(2, QString::fromStdString(tank.m_strDescription));
        item->setData(0, Qt::UserRole, i);
        m_listTanks->addTopLevelItem(item);
    }
    m_session.SelectTank(m_listTanks->topLevelItem(0)->data(0, Qt::UserRole).toInt());
    m_listTanks->setCurrentItem(m_listTanks->topLevelItem(0));
}

bool CVerizoPsh::OnTankLosingSelection(int row) {
    QTreeWidgetItem* item = m_listTanks->topLevelItem(row);
    if (item == nullptr || m_bRebuildingList) {
        return true;
    }
    const int tank = item->data(0, Qt::UserRole).toInt();
    if (!ExchangeTankData(tank, true)) {
        return false;
    }
    SetRowCells(row, m_session.Tank(tank));
    return true;
}

bool CVerizoPsh::OnTankGainingSelection(int row) {
    QTreeWidgetItem* item = m_listTanks->topLevelItem(row);
    if (item == nullptr) {
        return true;
    }
    const int tank = item->data(0, Qt::UserRole).toInt();
    try {
        m_session.SelectTank(tank);
    } catch (const CException& e) {
        ReportError(e.ErrorText());
        return false;
    }
    return ExchangeTankData(tank, false);
}

void CVerizoPsh::OnCurrentTabChanged(int index) {
    if (m_bRevertingTab) {
        return;
    }
    if (m_bSelectionLocked && m_nActivePage >= 0 && index != m_nActivePage) {
        // The running page keeps the front; leaving it would cancel the run.
        m_bRevertingTab = true;
        m_tabs->setCurrentIndex(m_nActivePage);
        m_bRevertingTab = false;
        return;
    }
    if (m_nActivePage >= 0 && m_nActivePage != index) {
        CVerizoPpg* leaving = m_pages[m_nActivePage];
        if (leaving->HasWindow() && !leaving->OnKillActive()) {
            // The page keeps the front while its values do not validate.
            m_bRevertingTab = true;
            m_tabs->setCurrentIndex(m_nActivePage);
            m_bRevertingTab = false;
            return;
        }
    }
    m_nActivePage = index;
    if (index >= 0) {
        m_pages[index]->OnSetActive();
    }
}

void CVerizoPsh::OnPageChanged(CVerizoPpg&) {
    m_session.SetModified();
}

void CVerizoPsh::ShowPage(CVerizoPpg& page) {
    const int index = m_tabs->indexOf(&page);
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

bool CVerizoPsh::IsReferenceOk() {
    return m_session.IsReferenceOk();
}

bool CVerizoPsh::UpdateAllPages(bool saveAndValidate) {
    bool result = true;
    for (CVerizoPpg* page : m_pages) {
        if (page->HasWindow() && !page->UpdateData(saveAndValidate)) {
            result = false;
        }
    }
    return result;
}

bool CVerizoPsh::ExchangeTankData(int index, bool store) {
    if (!UpdateAllPages(true)) {
        return false;
    }
    CTankInfo* record = nullptr;
    try {
        record = &m_session.Tank(index);
    } catch (const CException& e) {
        ReportError(e.ErrorText());
        return false;
    }
    CTankInfo& tank = *record;
    if (store) {
        for (const auto& [field, page] : m_tankTexts) {
            tank.*field = *page;
        }
        for (const auto& [field, page] : m_tankPressures) {
            tank.*field = *page;
        }
        return UpdateAllPages(true);
    }
    for (const auto& [field, page] : m_tankTexts) {
        *page = tank.*field;
    }
    for (const auto& [field, page] : m_tankPressures) {
        *page = tank.*field;
    }
    m_pageReference->LoadSeries(tank.m_listReference);
    m_pageTest->LoadSeries(tank.m_listTest);
    return UpdateAllPages(false);
}

void CVerizoPsh::EnableTankSelection(bool enable) {
    m_bSelectionLocked = !enable;
    if (enable) {
        m_listTanks->viewport()->update();
    }
    m_listTanks->setEnabled(enable);
    m_tabs->tabBar()->setEnabled(enable);
    // Settings change the run in progress: they wait until it ends.
    m_pSettingsAction->setEnabled(enable);
    m_pInputAction->setEnabled(enable);
}

void CVerizoPsh::RefreshTankStatus() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    QTreeWidgetItem* item = m_listTanks->topLevelItem(row);
    const int tank = item->data(0, Qt::UserRole).toInt();
    if (tank >= 0 && tank < kTankCount) {
        item->setText(0, QString::fromStdString(m_session.Tanks()[tank].GetResultWord(true)));
    }
}

void CVerizoPsh::ClearTankTest() {
    if (m_session.ClearOutdatedTest()) {
        m_pageTest->LoadSeries(m_session.GetCurTank()->m_listTest);
        RefreshTankStatus();
    }
}

void CVerizoPsh::CancelRun() {
    for (CAnalogInputPpg* page : {static_cast<CAnalogInputPpg*>(m_pageReference),
                                  static_cast<CAnalogInputPpg*>(m_pageTest)}) {
        if (page->IsRunning()) {
            page->OnCancelButton();
        }
    }
}

void CVerizoPsh::ReportError(const std::string& text) {
    m_pPrompter->MessageBox(text, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
}

bool CVerizoPsh::IsTankListReady() const {
    // The list gets its rows at the end of initialisation, after every page was shown once.
    return m_listTanks != nullptr && m_listTanks->topLevelItemCount() > 0;
}

int CVerizoPsh::GetRowTank(int row) const {
    const QTreeWidgetItem* item = m_listTanks->topLevelItem(row);
    return item == nullptr ? -1 : item->data(0, Qt::UserRole).toInt();
}

const CTankInfo& CVerizoPsh::GetTank(int tank) const {
    return m_session.Tank(tank);
}

const CJobData& CVerizoPsh::GetJobData() const {
    return m_session.Job();
}

bool CVerizoPsh::StoreForReport(int tank) {
    if (!UpdateAllPages(true) || !ExchangeTankData(tank, true)) {
        return false;
    }
    PagesToJob();
    return true;
}

std::unique_ptr<CReportProgress> CVerizoPsh::BeginReportProgress(const std::string& text) {
    return std::make_unique<CReportProgressBar>(text);
}

bool CVerizoPsh::CanGenerateGraph(std::string* text) const {
    std::string version;
    const bool available = m_reportVersion && m_reportVersion(version);
    return zv::CanGenerateGraph(*this, available ? &version : nullptr, text);
}

bool CVerizoPsh::GenerateGraph() {
    return m_pPreviewer != nullptr && zv::GenerateGraph(*this, *m_pPreviewer);
}

std::string CVerizoPsh::SamplesCsvPath() {
    PagesToJob();
    return zv::SamplesCsvPath(*this);
}

std::string CVerizoPsh::ExportSamples(const std::string& path) {
    PagesToJob();
    std::vector<CProtectedFile> inputs = BoardInputFiles();
    for (const char* key : {"Debug-Reference", "Debug-Test"}) {
        const std::string replay = m_profile.GetProfileString("Settings", key, "");
        if (!replay.empty()) {
            inputs.push_back({replay, FormatString(kIdsRecordingNamed, replay)});
        }
    }
    if (std::string refusal = OutputRefusal(path, inputs); !refusal.empty()) {
        return refusal;
    }
    return ExportShownSamples(*this, CEngineSettings::Read(m_profile), path);
}

bool CVerizoPsh::NewJob(const std::string& path) {
    PagesToJob();
    m_session.New(path, CContractorDefaults::Read(m_profile));
    JobToPages();
    return UpdateAllPages(false);
}

bool CVerizoPsh::LoadUserFile(const std::string& path) {
    PagesToJob();
    if (!m_session.Load(path)) {
        return false;
    }
    // The list shows what the stored values say, not the word a file carries.
    const CEngineSettings inForce = CEngineSettings::Read(m_profile);
    for (CTankInfo& tank : m_session.Tanks()) {
        ApplyJudgement(tank, inForce);
    }
    JobToPages();
    return UpdateAllPages(false);
}

bool CVerizoPsh::SaveUserFile(const std::string& path) {
    PagesToJob();
    if (!m_session.Save(path)) {
        return false;
    }
    m_pRecentJobs->Remember(path);
    return true;
}

bool CVerizoPsh::OpenJobFile(const std::string& path) {
    CancelRun();
    if (!ConfirmSave()) {
        return false;
    }
    ResetJob();
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        if (LoadUserFile(path)) {
            m_pRecentJobs->Remember(path);
        }
    } else {
        NewJob(path);
    }
    FillTankList();
    return true;
}

void CVerizoPsh::ResetJob() {
    const int row = SelectedRow();
    if (row != 0 && m_listTanks->topLevelItemCount() > 0) {
        m_listTanks->setCurrentItem(m_listTanks->topLevelItem(0));
    }
    for (CVerizoPpg* page : m_pages) {
        page->ResetPage();
    }
    m_session.SetModified(false);
    for (int i = 0; i < m_listTanks->topLevelItemCount(); ++i) {
        m_listTanks->topLevelItem(i)->setText(0, QString());
        m_listTanks->topLevelItem(i)->setText(2, QString());
    }
}

bool CVerizoPsh::ConfirmSave() {
    const int row = SelectedRow();
    if (row >= 0) {
        // A refused value is reported; the save offer still follows, the tank keeping what it
        // had.
        ExchangeTankData(m_listTanks->topLevelItem(row)->data(0, Qt::UserRole).toInt(), true);
    }
    return IsModified() ? PromptSave() : true;
}

bool CVerizoPsh::PromptSave() {
    PagesToJob();
    CPrompterSaveQuestions questions(*m_pPrompter);
    const bool goOn = m_session.PromptSave(questions);
    // A save under a new name makes it the job's user file.
    std::string& userFile = m_pageUserInfo->m_strUserFile;
    if (userFile != m_session.Job().m_strUserFile) {
        userFile = m_session.Job().m_strUserFile;
        m_pageUserInfo->UpdateData(false);
    }
    return goOn;
}

void CVerizoPsh::SaveAndClose() {
    if (ConfirmSave()) {
        m_bCloseConfirmed = true;
        close();
    }
}

int CVerizoPsh::ShowMessageString(int id) {
    if (id != 0) {
        const std::string text = LoadString(id);
        if (!text.empty() && m_statusBar != nullptr) {
            m_statusBar->SetPaneText(0, QString::fromStdString(text));
        }
    }
    const int previous = m_nLastMessageId;
    m_nLastMessageId = id;
    return previous;
}

void CVerizoPsh::UpdateTitleDate() {
    const std::time_t now = m_clock();
    std::tm local{};
    char date[64] = "";
    if (localtime_r(&now, &local) != nullptr) {
        const std::string format = LoadString(kIdsTitleDate);
        const CCLocaleScope cLocale;
        if (std::strftime(date, sizeof date, format.c_str(), &local) == 0) {
            date[0] = '\0';
        }
    }
    setWindowTitle(Text(kIdsSheetTitle) + " - " + QString::fromLocal8Bit(date));
}

void CVerizoPsh::SetWindowState(CWindowState* state) {
    m_pWindowState = state;
    m_pRecentJobs->SetState(state);
    if (state != nullptr && !state->Geometry().empty()) {
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(state->Geometry())));
    }
}

void CVerizoPsh::closeEvent(QCloseEvent* event) {
    // A run in progress ends first, so the save offer sees the job as it will stay.
    CancelRun();
    if (m_bCloseConfirmed || !IsModified() || ConfirmSave()) {
        event->accept();
        KeepWindowPosition();
        return;
    }
    event->ignore();
}

void CVerizoPsh::KeepWindowPosition() {
    if (m_pWindowState == nullptr) {
        return;
    }
    m_pWindowState->SetGeometry(saveGeometry().toBase64().toStdString());
    // Where the window stood is a convenience: failing to keep it must not keep it open.
    if (!m_pWindowState->Save()) {
        std::cerr << "Zevodu: the window's position could not be kept: " << m_pWindowState->Error()
                  << "\n";
    }
}

bool CVerizoPsh::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabs && m_bSelectionLocked && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool control = (key->modifiers() & Qt::ControlModifier) != 0;
        switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                if (control) {
                    event->accept();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CVerizoPsh::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape close nothing and press no button here.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace zv
