// The sheet's menu bar: File with Open Recent, Settings with the Settings and Input dialogs, Help
// with About. The application installs what each dialog entry shows.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace zv {

class CPrompter;
class CRecentJobsMenu;

class CSheetMenus : public QObject {
    Q_OBJECT

public:
    // window: the sheet, whose shortcuts the entries become; openJob opens a recent job;
    // showMessage puts a string-table text into the message pane. prompter must outlive the
    // menus.
    CSheetMenus(QWidget* window, CPrompter& prompter,
                std::function<void(const std::string&)> openJob,
                std::function<void(int)> showMessage);

    QMenuBar* MenuBar() const { return m_pMenuBar; }
    QMenu* FileMenu() const { return m_pFileMenu; }
    QAction* AboutAction() const { return m_pAboutAction; }
    QAction* SettingsAction() const { return m_pSettingsAction; }
    QAction* InputAction() const { return m_pInputAction; }
    CRecentJobsMenu& RecentJobs() const { return *m_pRecentJobs; }

    void SetAboutHandler(std::function<void()> showAbout);
    void SetSettingsHandler(std::function<void()> showSettings);
    void SetInputHandler(std::function<void()> showInput);
    // Settings change the run in progress: their entries wait while a run holds the sheet.
    void EnableSettings(bool enable);

private:
    std::function<void()> m_showAbout;
    std::function<void()> m_showSettings;
    std::function<void()> m_showInput;
    QMenuBar* m_pMenuBar = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pAboutAction = nullptr;
    QAction* m_pSettingsAction = nullptr;
    QAction* m_pInputAction = nullptr;
    CRecentJobsMenu* m_pRecentJobs = nullptr;
};

}  // namespace zv
