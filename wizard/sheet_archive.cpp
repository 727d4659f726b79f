/*
 * Connects the sheet window to an archive service that runs on a worker thread. The constructor
 * builds the service with fault and note handlers, wraps it in a worker, and adds the menu actions
 * and two hidden status-bar labels. Saves and ended runs reach the worker through Keep as copies
 * of the job; syncs and queries go through Post or Ask. Every answer comes back through Deliver,
 * which queues it onto this object's thread and counts it in m_nDelivering. Each tank's
 * previous-test question is asked ahead and kept as a shared future in m_previous, so a report can
 * read it later with only a short wait.
 */
#include "sheet_archive.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>
#include <chrono>

#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "archive/archive_service.h"
#include "archive/archive_worker.h"
#include "archive_dlg.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "dlg_status_bar.h"
#include "job/job_session.h"
#include "report/report_data.h"

namespace zv {
namespace {

// Loads a string-table entry by id as a QString for the Qt widgets.
QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

// The board the pages capture with and this program, as the records name them.
CArchiveSource WindowSource(const CProfileReader& profile) {
    CArchiveSource source;
    source.m_strVersion = ProgramVersion();
    // The board index comes from the profile's Input/Board entry, 0 when the entry is absent; an
    // index outside the configured boards leaves kind and device empty, so the record carries only
    // the program version.
    const int board = profile.GetProfileInt("Input", "Board", 0);
    const CSimLibraryConfig& config = SimBoardConfiguration();
    if (board < 0 || board >= static_cast<int>(config.m_boards.size())) {
        return source;
    }
    const CSimBoardConfig& kind = config.m_boards[static_cast<std::size_t>(board)];
    source.m_strBoardKind = kind.m_strKind;
    const CBoardSection::CEntry* device = kind.m_section.Find("Device");
    // A board section without a Device entry names the board's recording instead.
    source.m_strBoardDevice = device != nullptr ? device->m_strValue : kind.m_strRecording;
    return source;
}

// How long a report may wait for a previous test the worker is about to answer: short enough
// that the window never feels it.
constexpr std::chrono::milliseconds kPreviousTestWait{40};

}  // namespace

CSheetArchive::CSheetArchive(QWidget* window, CJobSession& session, const CProfileReader& profile,
                             CDlgStatusBar& statusBar, const std::string& archiveFile,
                             const std::optional<CServerDeadlines>& deadlines,
                             std::function<bool(const std::string&)> openJob,
                             std::function<void()> pagesToJob)
    : QObject(window),
      m_pWindow(window),
      m_session(session),
      m_profile(profile),
      m_openJob(std::move(openJob)),
      m_pagesToJob(std::move(pagesToJob)) {
    // Starts from the profile's archive settings; the file and deadlines passed in replace them
    // only when given.
    CArchiveConfig config = CArchiveConfig::Read(profile);
    if (!archiveFile.empty()) {
        config.m_strFile = archiveFile;
    }
    if (deadlines) {
        config.m_deadlines = *deadlines;
    }
    // The service gets a factory that opens the archive from its own copy of config; its source
    // starts empty and is set before each record by SetSource in OnSaved and OnRunEnded.
    auto service = std::make_unique<CArchiveService>([config] { return OpenArchive(config); },
                                                     CArchiveSource{});
    // Both are told on the worker's thread and shown on the window's, without stopping the
    // work: a box would wait on every run's end.
    CArchiveService* told = service.get();
    // LastFault is read on the worker's thread when the handler runs, so the window shows the
    // fault of that moment and not whatever the service holds once the queued call runs.
    service->SetFaultHandler([this, told](const std::string& text) {
        Deliver([this, text, fault = told->LastFault()] {
            Tell(text);
            ShowLastFault(fault);
        });
    });
    service->SetNoteHandler(
        [this](const std::string& text) { Deliver([this, text] { Tell(text); }); });
    // The worker's own answers are routed through Deliver too, so they are also dropped once
    // closing and counted for Settle.
    m_pWorker = std::make_unique<CArchiveWorker>(
        std::move(service), [this](std::function<void()> work) { Deliver(std::move(work)); });

    m_pArchiveAction = new QAction(Text(kIdsArchiveMenu), window);
    connect(m_pArchiveAction, &QAction::triggered, this, [this] { ShowArchive(); });
    m_pHistoryAction = new QAction(Text(kIdsArchiveHistoryMenu), window);

    m_pQueueLabel = new QLabel(&statusBar);
    m_pQueueLabel->setObjectName(QStringLiteral("archiveQueue"));
    // Before the lock indicators, beside the message pane.
    statusBar.insertPermanentWidget(1, m_pQueueLabel);
    m_pQueueLabel->hide();
    m_pMessageLabel = new QLabel(&statusBar);
    m_pMessageLabel->setObjectName(QStringLiteral("archiveMessage"));
    // Inserted at the same index after the queue label, this pushes the queue label one place
    // right, so the message label comes first.
    statusBar.insertPermanentWidget(1, m_pMessageLabel);
    m_pMessageLabel->hide();
}

CSheetArchive::~CSheetArchive() {
    // The worker keeps the records still queued before it goes; what was only asked is dropped
    // and nothing more is shown.
    m_bClosing = true;
    // Resetting here destroys the worker while m_bClosing, m_previous and the other members it may
    // still reach are alive; left to member order, the worker would be destroyed only after them.
    m_pWorker.reset();
}

void CSheetArchive::Deliver(std::function<void()> work) {
    // After closing, work is neither queued nor counted, so nothing runs on this object once its
    // destruction has begun.
    if (m_bClosing) {
        return;
    }
    // The count rises before posting and falls just before the work runs, so Settle can see an
    // answer that is still in flight between the threads.
    ++m_nDelivering;
    // With this as the context and a queued connection, the lambda runs later on this object's
    // thread; Qt discards it if this object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            --m_nDelivering;
            work();
        },
        Qt::QueuedConnection);
}

void CSheetArchive::Settle() {
    // Repeats until, after draining, the worker is still idle and no delivered answer is waiting,
    // so no answer can slip in between the two checks.
    do {
        m_pWorker->WaitIdle();
        // Runs the queued meta-calls, which are the delivered answers, right here without needing
        // an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        // Idle first: a piece of work hands its answer over before the worker counts as idle, so
        // the count read after it holds every answer of the work done.
    } while (!m_pWorker->WaitIdleFor(std::chrono::milliseconds(0)) || m_nDelivering > 0);
}

CArchiveService& CSheetArchive::Service() {
    return m_pWorker->Service();
}

void CSheetArchive::Start() {
    m_pWorker->Post([](CArchiveService& service) { service.Sync(); });
    ShowQueue();
    AskPreviousTests();
}

void CSheetArchive::Tell(const std::string& text) {
    // The whole text on hover: a long reason would crowd the bar.
    m_pMessageLabel->setText(QString::fromStdString(text));
    m_pMessageLabel->setToolTip(QString::fromStdString(text));
    m_pMessageLabel->show();
}

void CSheetArchive::ShowLastFault(const std::string& fault) {
    // Kept so that an Archive dialog opened later starts with it; an open dialog is updated at
    // once, and the guarded pointer is null once that dialog has deleted itself on close.
    m_strLastFault = fault;
    if (m_pArchiveDlg) {
        m_pArchiveDlg->ShowFault(fault);
    }
}

void CSheetArchive::OnSaved() {
    // Each save hides the previous message; a fault from this save shows it again through the
    // fault handler.
    m_pMessageLabel->hide();
    // The worker gets its own copy: the window goes on changing the job while it saves.
    m_pWorker->Keep([this, source = WindowSource(m_profile), job = m_session.Job(),
                     tanks = m_session.Tanks(),
                     inForce = CEngineSettings::Read(m_profile)](CArchiveService& service) {
        service.SetSource(source);
        service.RecordSaved(job, tanks, inForce);
        // The fault read right after recording, empty when the runs were kept, replaces the last
        // fault on the window's thread.
        Deliver([this, fault = service.LastFault()] { ShowLastFault(fault); });
    });
    ShowQueue();
    AskPreviousTests();
}

void CSheetArchive::OnRunEnded(int tank, bool test) {
    // The pages' texts go into the job first, so the job copied for the worker holds what the
    // pages show.
    if (m_pagesToJob) {
        m_pagesToJob();
    }
    // An out-of-range tank still gets its pages moved into the job, but nothing is recorded.
    if (tank < 0 || tank >= kTankCount) {
        return;
    }
    m_pMessageLabel->hide();
    m_pWorker->Keep([this, source = WindowSource(m_profile), job = m_session.Job(), tank,
                     record = m_session.Tank(tank),
                     kind = test ? ERunKind::Test : ERunKind::Reference,
                     inForce = CEngineSettings::Read(m_profile)](CArchiveService& service) {
        service.SetSource(source);
        service.RecordRun(job, tank, record, kind, inForce);
        Deliver([this, fault = service.LastFault()] { ShowLastFault(fault); });
    });
    // The run is over: a server that answers gets it now, one away is left for a minute.
    m_pWorker->Post([](CArchiveService& service) { service.Sync(); });
    ShowQueue();
    AskPreviousTests();
}

void CSheetArchive::OnJobChanged() {
    AskPreviousTests();
}

std::shared_future<std::optional<std::string>> CSheetArchive::AskPreviousTest(
    const CArchiveService::CPreviousTestAsk& ask) {
    // The promise is shared because both the posted task and the future outlive this call; if the
    // worker drops the task unrun, the promise dies unset and the future reports broken_promise,
    // which PreviousTestText catches.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    std::shared_future<std::optional<std::string>> answer = promise->get_future().share();
    m_pWorker->Post([ask, promise](CArchiveService& service) {
        promise->set_value(service.PreviousTestText(ask));
    });
    return answer;
}

void CSheetArchive::AskPreviousTests() {
    // A tank with no question drops its kept answer; one whose question is unchanged and still
    // open is left waiting; any other tank, answered or with a changed question, is asked anew.
    for (int tank = 0; tank < kTankCount; ++tank) {
        const std::optional<CArchiveService::CPreviousTestAsk> ask =
            CArchiveService::PreviousTestAskOf(m_session.Job(), tank, m_session.Tank(tank));
        auto& kept = m_previous[static_cast<std::size_t>(tank)];
        if (!ask) {
            kept.reset();
            continue;
        }
        // A question still open is not asked twice: a server away would pile them up.
        if (kept && kept->m_ask == *ask &&
            kept->m_answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            continue;
        }
        kept = CPreviousTest{*ask, AskPreviousTest(*ask)};
    }
}

std::string CSheetArchive::PreviousTestText(int tank) {
    if (tank < 0 || tank >= kTankCount) {
        return {};
    }
    const std::optional<CArchiveService::CPreviousTestAsk> ask =
        CArchiveService::PreviousTestAskOf(m_session.Job(), tank, m_session.Tank(tank));
    if (!ask) {
        return {};
    }
    auto& kept = m_previous[static_cast<std::size_t>(tank)];
    // A question that differs from the kept one, such as after an edit with no AskPreviousTests
    // since, is asked right here.
    if (!kept || !(kept->m_ask == *ask)) {
        kept = CPreviousTest{*ask, AskPreviousTest(*ask)};
    }
    const std::string notKnown = LoadString(kIdsPreviousTestNotKnown);
    // Waits at most 40 ms and then reports "not known" while the answer keeps coming.
    if (kept->m_answer.wait_for(kPreviousTestWait) != std::future_status::ready) {
        return notKnown;
    }
    std::optional<std::string> answer;
    try {
        answer = kept->m_answer.get();
    } catch (const std::future_error&) {
        // Dropped unasked: the window is closing.
    }
    // answer is empty both when the service had none to give and when the future broke.
    if (!answer) {
        // Asked again for the next report: the archive may be back by then.
        kept = CPreviousTest{*ask, AskPreviousTest(*ask)};
        return notKnown;
    }
    return *answer;
}

void CSheetArchive::Search(const std::string& text, QObject* receiver,
                           std::function<void(CArchiveFindings)> found) {
    // The QPointer turns null once receiver is destroyed, so findings for a closed dialog are
    // dropped instead of handed to found.
    QPointer<QObject> alive(receiver);
    m_pWorker->Ask<CArchiveFindings>(
        [text](CArchiveService& service) { return service.Search(text); },
        [alive, found = std::move(found)](CArchiveFindings findings) {
            if (alive) {
                found(std::move(findings));
            }
        });
}

void CSheetArchive::ShowQueue() {
    m_pWorker->Ask<long long>([](CArchiveService& service) { return service.QueuedCount(); },
                              [this](long long waiting) {
                                  // A count of zero or less clears and hides the label; a count of
                                  // 1 uses its own singular text, and 3, for example, is formatted
                                  // into kIdsArchiveWaiting.
                                  if (waiting <= 0) {
                                      m_pQueueLabel->clear();
                                      m_pQueueLabel->hide();
                                      return;
                                  }
                                  m_pQueueLabel->setText(QString::fromStdString(
                                      waiting == 1 ? LoadString(kIdsArchiveWaitingOne)
                                                   : FormatString(kIdsArchiveWaiting, waiting)));
                                  m_pQueueLabel->show();
                              });
}

CArchiveDlg* CSheetArchive::ShowArchive() {
    // Each call makes a new dialog and m_pArchiveDlg tracks only the newest; the dialog gets
    // searches routed through Search, the window's job opener and the last fault to show first.
    auto* dialog = new CArchiveDlg(
        [this](const std::string& text, QObject* receiver,
               std::function<void(CArchiveFindings)> found) {
            Search(text, receiver, std::move(found));
        },
        m_openJob, m_strLastFault, m_pWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    m_pArchiveDlg = dialog;
    return dialog;
}

CHistoryDlg* CSheetArchive::ShowHistory(int tank) {
    // The pages' texts go into the job first, so the site line is read from what the pages show.
    if (m_pagesToJob) {
        m_pagesToJob();
    }
    const CJobData job = m_session.Job();
    const std::string site = SiteLine(job);
    // Without a site key there is nothing to search: the dialog opens with the no-site note and
    // the worker is never asked.
    const bool noSite = SiteKey(site).empty();
    auto* dialog = new CHistoryDlg(
        {}, tank, site, LoadString(noSite ? kIdsArchiveHistoryNoSite : kIdsArchiveSearching),
        m_pWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    if (noSite) {
        return dialog;
    }
    QPointer<CHistoryDlg> alive(dialog);
    m_pWorker->Ask<CArchiveFindings>(
        [job, tank](CArchiveService& service) { return service.History(job, tank); },
        [alive](CArchiveFindings found) {
            if (!alive) {
                return;
            }
            std::string note = found.m_strError;
            // An error from the archive takes precedence; with no error and no records, the dialog
            // shows the "none found" text.
            if (note.empty() && found.m_records.empty()) {
                note = LoadString(kIdsArchiveHistoryNone);
            }
            alive->SetFindings(found.m_records, note);
        });
    return dialog;
}

}  // namespace zv
