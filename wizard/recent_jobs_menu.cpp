/*
 * Mirrors the recent-jobs list held in a CWindowState. Each change to that list is saved at once
 * through Keep and then followed by Rebuild, which recreates one action per entry. Picking an
 * entry goes through OpenEntry, which checks that the file exists before calling the open
 * callback.
 */
#include "recent_jobs_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <filesystem>
#include <iostream>

#include "base/string_table.h"
#include "prompter.h"
#include "window_state.h"

namespace zv {

CRecentJobsMenu::CRecentJobsMenu(QWidget* parent, CPrompter& prompter,
                                 std::function<void(const std::string&)> open)
    : QObject(parent),
      m_pMenu(new QMenu(QString::fromStdString(LoadString(kIdsOpenRecent)), parent)),
      m_prompter(prompter),
      m_open(std::move(open)) {
    // With no state yet, this leaves the menu empty and disabled.
    Rebuild();
}

void CRecentJobsMenu::SetState(CWindowState* state) {
    m_pState = state;
    Rebuild();
}

void CRecentJobsMenu::Remember(const std::string& path) {
    if (m_pState == nullptr || path.empty()) {
        return;
    }
    m_pState->AddRecentJob(path);
    Keep();
    Rebuild();
}

void CRecentJobsMenu::OpenEntry(const std::string& path) {
    std::error_code error;
    // With the error_code overload, a filesystem error counts as a missing file instead of
    // throwing.
    if (!std::filesystem::exists(path, error)) {
        if (m_prompter.MessageBox(FormatString(kIdsCreateFile, path), CPrompter::Icon::Warning,
                                  CPrompter::Buttons::YesNo) != CPrompter::Answer::Yes) {
            // Declining to create the file drops the entry, then saves and rebuilds the list.
            if (m_pState != nullptr) {
                m_pState->RemoveRecentJob(path);
                Keep();
                Rebuild();
            }
            return;
        }
    }
    // Also reached after a Yes for a missing file, so the callback may receive a path that does
    // not exist.
    m_open(path);
}

void CRecentJobsMenu::Rebuild() {
    m_pMenu->clear();
    const bool any = m_pState != nullptr && !m_pState->RecentJobs().empty();
    m_pMenu->setEnabled(any);
    if (!any) {
        return;
    }
    int number = 1;
    for (const std::string& path : m_pState->RecentJobs()) {
        // The number is the entry's keyboard accelerator; '&' in a name must stay a character.
        QString label = QString::fromStdString(path);
        label.replace("&", "&&");
        QAction* action =
            m_pMenu->addAction(number < 10 ? QString("&%1 %2").arg(number).arg(label) : label);
        action->setData(QString::fromStdString(path));
        // The path is captured by value, so the action still holds it after the list changes.
        connect(action, &QAction::triggered, this, [this, path] { OpenEntry(path); });
        ++number;
    }
}

void CRecentJobsMenu::Keep() {
    // The list is a convenience: failing to keep it must not stop the work, but it is said.
    if (!m_pState->Save()) {
        std::cerr << "Zevodu: the recent jobs could not be kept: " << m_pState->Error() << "\n";
    }
}

}  // namespace zv
