// File > Open Recent: the jobs opened or saved last, latest first, kept in the window state.
// Picking one opens it through the sheet; one that has gone meanwhile is offered for creation
// like a new name typed in the Open box, and dropped from the list when the offer is declined.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace zv {

class CPrompter;
class CWindowState;

class CRecentJobsMenu : public QObject {
    Q_OBJECT

public:
    // open: opens a job, which the sheet then remembers; the menu lives in parent.
    CRecentJobsMenu(QWidget* parent, CPrompter& prompter,
                    std::function<void(const std::string&)> open);

    QMenu* Menu() const { return m_pMenu; }
    // Where the list is kept (not owned; none: the menu stays empty and disabled).
    void SetState(CWindowState* state);
    // Puts the job first in the list and keeps the list.
    void Remember(const std::string& path);
    // Opens the entry as if it had been picked from the menu.
    void OpenEntry(const std::string& path);

private:
    void Rebuild();
    void Keep();

    QMenu* m_pMenu;
    CPrompter& m_prompter;
    std::function<void(const std::string&)> m_open;
    CWindowState* m_pState = nullptr;
};

}  // namespace zv
