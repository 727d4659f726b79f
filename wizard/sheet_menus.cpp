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

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

}  // namespace

CSheetMenus::CSheetMenus(QWidget* window, CPrompter& prompter,
                         std::function<void(const std::string&)> openJob,
                         std::function<void(int)> showMessage)
    : QObject(window) {
    // No system menu to extend here: the About item lives in a Help menu and on F1.
    m_pMenuBar = new QMenuBar(window);
    QMenu* file = m_pMenuBar->addMenu(Text(kIdsFileMenu));
    m_pFileMenu = file;
    m_pRecentJobs = new CRecentJobsMenu(window, prompter, std::move(openJob));
    file->addMenu(m_pRecentJobs->Menu());
    // The settings sit where desktop users look for them, on the usual preferences shortcut.
    QMenu* settings = m_pMenuBar->addMenu(tr("&Settings"));
    // Each entry reaches its dialog from anywhere in the window; the application installs them.
    auto addEntry = [this, window, settings](const QString& text, const QList<QKeySequence>& keys,
                                             const std::function<void()>& show) {
        auto* action = new QAction(text, window);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        settings->addAction(action);
        window->addAction(action);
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
    m_pAboutAction = new QAction(Text(kIdsAboutMenu), window);
    m_pAboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_pAboutAction->setShortcutContext(Qt::WindowShortcut);
    help->addAction(m_pAboutAction);
    window->addAction(m_pAboutAction);
    connect(m_pAboutAction, &QAction::hovered, this, [showMessage] { showMessage(kIdsAboutTip); });
    connect(help, &QMenu::aboutToHide, this, [showMessage] { showMessage(kIdsReady); });
    connect(m_pAboutAction, &QAction::triggered, this, [this] {
        if (m_showAbout) {
            m_showAbout();
        }
    });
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

void CSheetMenus::EnableSettings(bool enable) {
    m_pSettingsAction->setEnabled(enable);
    m_pInputAction->setEnabled(enable);
}

}  // namespace zv
