// The sheet's hold on the test archive: it opens the archive once the window is up, records each
// saved job and each finished run, sends what waits for the company's server, says in the status
// bar how many records wait, and offers File > Archive... and a tank's History.... A fault is
// told in the status bar and the Archive dialog, each time it keeps runs out of the archive,
// never in a box that stops the work; the save or run goes on as always.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "wizard/archive_dlg.h"

class QAction;
class QLabel;
class QWidget;

namespace zv {

class CArchiveService;
class CDlgStatusBar;
class CHistoryDlg;
class CJobSession;
class CProfileReader;
class CTankInfo;

class CSheetArchive : public QObject {
    Q_OBJECT

public:
    // window: the parent of the dialogs; archiveFile: the archive's file, empty for the one
    // under the data folder; openJob: the window's way of opening a job (asking to save the
    // current one first); pagesToJob moves the pages' texts into the job. All given must
    // outlive the wiring.
    CSheetArchive(QWidget* window, CJobSession& session, const CProfileReader& profile,
                  CDlgStatusBar& statusBar, const std::string& archiveFile,
                  std::function<bool(const std::string&)> openJob,
                  std::function<void()> pagesToJob);
    ~CSheetArchive() override;

    // Opens the archive and sends what waits; the window calls it once it is up.
    void Start();
    // The job was just saved under its user file.
    void OnSaved();
    // A run ended in the tank (index 0 to 3); test false for a reference.
    void OnRunEnded(int tank, bool test);
    // The previous test of the tank as the record names it; empty when none is known.
    std::string PreviousTestText(int tank);

    // File > Archive...: the dialog, shown window-modal; it deletes itself when closed.
    CArchiveDlg* ShowArchive();
    // The tank's (0 to 3) earlier runs at the job's site, shown window-modal.
    CHistoryDlg* ShowHistory(int tank);

    QAction* ArchiveAction() const { return m_pArchiveAction; }
    // The tank list's context entry; the sheet connects it to the selected tank.
    QAction* HistoryAction() const { return m_pHistoryAction; }
    // The status bar's "N records waiting for the archive server", blank when none wait.
    QLabel* QueueLabel() const { return m_pQueueLabel; }
    // The status bar's word from the archive (a fault, a text it had to change), hidden once
    // the next runs are kept without one.
    QLabel* MessageLabel() const { return m_pMessageLabel; }
    CArchiveService& Service() { return *m_pService; }

private:
    void ShowQueue();
    void Tell(const std::string& text);

    QWidget* m_pWindow;
    CJobSession& m_session;
    const CProfileReader& m_profile;
    std::function<bool(const std::string&)> m_openJob;
    std::function<void()> m_pagesToJob;
    std::unique_ptr<CArchiveService> m_pService;
    QAction* m_pArchiveAction = nullptr;
    QAction* m_pHistoryAction = nullptr;
    QLabel* m_pQueueLabel = nullptr;
    QLabel* m_pMessageLabel = nullptr;
    QPointer<CArchiveDlg> m_pArchiveDlg;
};

}  // namespace zv
