// The sheet's hold on the test archive: it opens the archive once the window is up, records each
// saved job and each finished run, sends what waits for the company's server, says in the status
// bar how many records wait, and offers File > Archive... and a tank's History.... A fault is
// told in the status bar and the Archive dialog, each time it keeps runs out of the archive,
// never in a box that stops the work; the save or run goes on as always. All archive traffic
// runs on a worker thread: a server that does not answer, or a file another program holds, never
// holds up the window; answers come back to the window's thread when they are there.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/archive_service.h"
#include "job/job_data.h"
#include "wizard/archive_dlg.h"

class QAction;
class QLabel;
class QWidget;

namespace zv {

class CArchiveWorker;
class CDlgStatusBar;
class CHistoryDlg;
class CJobSession;
class CProfileReader;
class CTankInfo;

class CSheetArchive : public QObject {
    Q_OBJECT

public:
    // window: the parent of the dialogs; archiveFile: the archive's file, empty for the one
    // under the data folder; deadlines: the server's, unset for the archive's own; openJob: the
    // window's way of opening a job (asking to save the current one first); pagesToJob moves
    // the pages' texts into the job. All given must outlive the wiring.
    CSheetArchive(QWidget* window, CJobSession& session, const CProfileReader& profile,
                  CDlgStatusBar& statusBar, const std::string& archiveFile,
                  const std::optional<CServerDeadlines>& deadlines,
                  std::function<bool(const std::string&)> openJob,
                  std::function<void()> pagesToJob);
    ~CSheetArchive() override;

    // Opens the archive and sends what waits; the window calls it once it is up.
    void Start();
    // The job was just saved under its user file.
    void OnSaved();
    // A run ended in the tank (index 0 to 3); test false for a reference.
    void OnRunEnded(int tank, bool test);
    // Another job is in the window: the archive is asked for its tanks' previous tests.
    void OnJobChanged();
    // The previous test of the tank as the record names it; empty when the archive holds none;
    // "not known, the archive is not reachable" when it could not answer at once. The answers
    // are asked for ahead (a job opened or saved, a run ended) and kept; one not there waits a
    // few tens of milliseconds at most.
    std::string PreviousTestText(int tank);
    // Searches the archive as the Archive dialog does; found gets the findings on the window's
    // thread, unless receiver is gone by then.
    void Search(const std::string& text, QObject* receiver,
                std::function<void(CArchiveFindings)> found);

    // File > Archive...: the dialog, shown window-modal; it deletes itself when closed. Its
    // runs come when the archive has answered.
    CArchiveDlg* ShowArchive();
    // The tank's (0 to 3) earlier runs at the job's site, shown window-modal; they come when
    // the archive has answered.
    CHistoryDlg* ShowHistory(int tank);

    QAction* ArchiveAction() const { return m_pArchiveAction; }
    // The tank list's context entry; the sheet connects it to the selected tank.
    QAction* HistoryAction() const { return m_pHistoryAction; }
    // The status bar's "N records waiting for the archive server", blank when none wait.
    QLabel* QueueLabel() const { return m_pQueueLabel; }
    // The status bar's word from the archive (a fault, a text it had to change), hidden once
    // the next runs are kept without one.
    QLabel* MessageLabel() const { return m_pMessageLabel; }
    // The fault told last that kept runs out of the archive; empty once a run is kept again.
    const std::string& LastFault() const { return m_strLastFault; }

    // Waits until the worker has done everything asked so far and its answers have reached the
    // window. For tests and benchmarks: it waits as long as the archive takes.
    void Settle();
    // The archive itself, for tests, only once Settle returned.
    CArchiveService& Service();

private:
    // The previous test of a tank, asked of the worker: the answer or the question still open.
    struct CPreviousTest {
        CArchiveService::CPreviousTestAsk m_ask;
        std::shared_future<std::optional<std::string>> m_answer;
    };

    void ShowQueue();
    void Tell(const std::string& text);
    void ShowLastFault(const std::string& fault);
    // Asks the worker the previous test of each tank of the job, as the window holds it now.
    void AskPreviousTests();
    std::shared_future<std::optional<std::string>> AskPreviousTest(
        const CArchiveService::CPreviousTestAsk& ask);
    // Runs work on the window's thread later, unless this is closing or gone by then; called on
    // the worker's thread.
    void Deliver(std::function<void()> work);

    QWidget* m_pWindow;
    CJobSession& m_session;
    const CProfileReader& m_profile;
    std::function<bool(const std::string&)> m_openJob;
    std::function<void()> m_pagesToJob;
    std::unique_ptr<CArchiveWorker> m_pWorker;
    // Answers handed to the window's thread and not yet run there.
    std::atomic<int> m_nDelivering{0};
    std::atomic<bool> m_bClosing{false};
    std::array<std::optional<CPreviousTest>, kTankCount> m_previous;
    std::string m_strLastFault;
    QAction* m_pArchiveAction = nullptr;
    QAction* m_pHistoryAction = nullptr;
    QLabel* m_pQueueLabel = nullptr;
    QLabel* m_pMessageLabel = nullptr;
    QPointer<CArchiveDlg> m_pArchiveDlg;
};

}  // namespace zv
