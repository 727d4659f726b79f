/*
 * Builds the sheet's menu bar and makes every entry a window-wide shortcut. The constructor fills
 * the File, Settings and Help menus through AddEntry, which puts each action both in its menu and
 * on the window. The Settings, Input, Manual and About entries call handlers that are installed
 * later through the Set...Handler methods, and they do nothing until one is set. AddFileEntry
 * relies on the separator kept above Exit, and EnableOutsideRun switches the entries a run must
 * not reach.
 */
#include "sheet_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "base/string_table.h"
#include "recent_jobs_menu.h"

namespace zv {
namespace {

// Loads a string-table text by id and converts it for Qt.
QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

}  // namespace

// The platform's bindings come first and keep their order, and the usual key is appended only when
// it is missing, so no key is listed twice; a platform with no Save As binding gives just
// Ctrl+Shift+S.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QKeySequence& usual) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(usual)) {
        keys.append(usual);
    }
    return keys;
}

CSheetMenus::CSheetMenus(QWidget* window, CPrompter& prompter,
                         std::function<void(const std::string&)> openJob,
                         std::function<void(int)> showMessage)
    : QObject(window), m_pWindow(window) {
    // Parented to the window, which therefore owns the bar.
    m_pMenuBar = new QMenuBar(window);

    QMenu* file = m_pMenuBar->addMenu(Text(kIdsFileMenu));
    m_pFileMenu = file;
    m_pNewAction =
        AddEntry(file, tr("&New"), StandardKeys(QKeySequence::New, Qt::CTRL | Qt::Key_N));
    m_pOpenAction =
        AddEntry(file, tr("&Open..."), StandardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
    // Open Recent sits between Open and the first separator; openJob is handed to the recent-jobs
    // menu, and the File menu is not told of it again.
    m_pRecentJobs = new CRecentJobsMenu(window, prompter, std::move(openJob));
    file->addMenu(m_pRecentJobs->Menu());
    file->addSeparator();
    m_pSaveAction =
        AddEntry(file, tr("&Save"), StandardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    m_pSaveAsAction =
        AddEntry(file, tr("Save &As..."),
                 StandardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    m_pPrintAction = AddEntry(file, tr("&Print Report..."),
                              StandardKeys(QKeySequence::Print, Qt::CTRL | Qt::Key_P));
    // Kept so that AddFileEntry can insert further entries directly above Exit, below Print
    // Report.
    m_pExitSeparator = file->addSeparator();
    m_pExitAction =
        AddEntry(file, tr("E&xit"), StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));

    // The settings sit where desktop users look for them, on the usual preferences shortcut.
    QMenu* settings = m_pMenuBar->addMenu(tr("&Settings"));
    m_pSettingsAction = AddEntry(settings, tr("&Settings..."),
                                 StandardKeys(QKeySequence::Preferences, Qt::CTRL | Qt::Key_Comma));
    m_pInputAction = AddEntry(settings, tr("&Input..."), {QKeySequence(Qt::CTRL | Qt::Key_I)});
    // The handler is looked up when the entry fires, not when it is connected, so
    // SetSettingsHandler may be called after construction; with no handler set, the entry does
    // nothing.
    connect(m_pSettingsAction, &QAction::triggered, this, [this] {
        if (m_showSettings) {
            m_showSettings();
        }
    });
    connect(m_pInputAction, &QAction::triggered, this, [this] {
        if (m_showInput) {
            m_showInput();
        }
    });

    // No system menu to extend here: the manual and the About item live in a Help menu, the
    // manual on the usual help key.
    QMenu* help = m_pMenuBar->addMenu(tr("&Help"));
    m_pManualAction =
        AddEntry(help, tr("Zevodu &Manual"), StandardKeys(QKeySequence::HelpContents, Qt::Key_F1));
    help->addSeparator();
    // About gets an empty key list, so it has no shortcut.
    m_pAboutAction = AddEntry(help, Text(kIdsAboutMenu), {});
    connect(m_pManualAction, &QAction::triggered, this, [this] {
        if (m_showManual) {
            m_showManual();
        }
    });
    // Hovering About puts its tip in the message pane, and closing the Help menu restores the
    // ready text; showMessage is captured by value in both lambdas.
    connect(m_pAboutAction, &QAction::hovered, this, [showMessage] { showMessage(kIdsAboutTip); });
    connect(help, &QMenu::aboutToHide, this, [showMessage] { showMessage(kIdsReady); });
    connect(m_pAboutAction, &QAction::triggered, this, [this] {
        if (m_showAbout) {
            m_showAbout();
        }
    });
}

QAction* CSheetMenus::AddEntry(QMenu* menu, const QString& text, const QList<QKeySequence>& keys) {
    // Each entry is reached from anywhere in the window, the menu bar shown or not.
    auto* action = new QAction(text, m_pWindow);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    m_pWindow->addAction(action);
    return action;
}

void CSheetMenus::AddFileEntry(QAction* action) {
    // Inserting before the separator keeps Exit last: each added entry lands directly above the
    // separator, after any entries added before it.
    m_pFileMenu->insertAction(m_pExitSeparator, action);
}

void CSheetMenus::SetManualHandler(std::function<void()> showManual) {
    m_showManual = std::move(showManual);
}

void CSheetMenus::SetAboutHandler(std::function<void()> showAbout) {
    m_showAbout = std::move(showAbout);
}

void CSheetMenus::SetSettingsHandler(std::function<void()> showSettings) {
    m_showSettings = std::move(showSettings);
}

void CSheetMenus::SetInputHandler(std::function<void()> showInput) {
    m_showInput = std::move(showInput);
}

// Only Save, Save As, Print, Settings and Input change; New, Open, Exit, Manual and About stay
// enabled throughout a run.
void CSheetMenus::EnableOutsideRun(bool enable) {
    for (QAction* action :
         {m_pSaveAction, m_pSaveAsAction, m_pPrintAction, m_pSettingsAction, m_pInputAction}) {
        action->setEnabled(enable);
    }
}

}  // namespace zv
