// The sheet's menu bar: File (New, Open..., Open Recent, Save, Save As..., Print Report...,
// Exit), Settings with the Settings and Input dialogs, Help with the manual and About. The sheet
// connects the File entries; the application installs what the dialog entries show.
#pragma once

#include <QKeySequence>
#include <QList>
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

// The platform's keys of a standard command, with the usual desktop key added where the platform
// names none (some themes give Save As or Quit no key at all).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QKeySequence& usual);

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
    QAction* NewAction() const { return m_pNewAction; }
    QAction* OpenAction() const { return m_pOpenAction; }
    QAction* SaveAction() const { return m_pSaveAction; }
    QAction* SaveAsAction() const { return m_pSaveAsAction; }
    QAction* PrintAction() const { return m_pPrintAction; }
    QAction* ExitAction() const { return m_pExitAction; }
    QAction* ManualAction() const { return m_pManualAction; }
    QAction* AboutAction() const { return m_pAboutAction; }
    QAction* SettingsAction() const { return m_pSettingsAction; }
    QAction* InputAction() const { return m_pInputAction; }
    CRecentJobsMenu& RecentJobs() const { return *m_pRecentJobs; }

    // Puts a further File entry above Exit.
    void AddFileEntry(QAction* action);

    void SetManualHandler(std::function<void()> showManual);
    void SetAboutHandler(std::function<void()> showAbout);
    void SetSettingsHandler(std::function<void()> showSettings);
    void SetInputHandler(std::function<void()> showInput);
    // A run holds the job and the settings: saving, printing and the settings wait until it
    // ends.
    void EnableOutsideRun(bool enable);

private:
    QAction* AddEntry(QMenu* menu, const QString& text, const QList<QKeySequence>& keys);

    QWidget* m_pWindow;
    std::function<void()> m_showManual;
    std::function<void()> m_showAbout;
    std::function<void()> m_showSettings;
    std::function<void()> m_showInput;
    QMenuBar* m_pMenuBar = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pNewAction = nullptr;
    QAction* m_pOpenAction = nullptr;
    QAction* m_pSaveAction = nullptr;
    QAction* m_pSaveAsAction = nullptr;
    QAction* m_pPrintAction = nullptr;
    QAction* m_pExitSeparator = nullptr;
    QAction* m_pExitAction = nullptr;
    QAction* m_pManualAction = nullptr;
    QAction* m_pAboutAction = nullptr;
    QAction* m_pSettingsAction = nullptr;
    QAction* m_pInputAction = nullptr;
    CRecentJobsMenu* m_pRecentJobs = nullptr;
};

}  // namespace zv
