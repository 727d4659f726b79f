#include "sheet_archive.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "archive/archive_service.h"
#include "archive_dlg.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "dlg_status_bar.h"
#include "job/job_session.h"
#include "report/report_data.h"

namespace zv {
namespace {

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

// The board the pages capture with and this program, as the records name them.
CArchiveSource WindowSource(const CProfileReader& profile) {
    CArchiveSource source;
    source.m_strVersion = ProgramVersion();
    const int board = profile.GetProfileInt("Input", "Board", 0);
    const CSimLibraryConfig& config = SimBoardConfiguration();
    if (board < 0 || board >= static_cast<int>(config.m_boards.size())) {
        return source;
    }
    const CSimBoardConfig& kind = config.m_boards[static_cast<std::size_t>(board)];
    source.m_strBoardKind = kind.m_strKind;
    const CBoardSection::CEntry* device = kind.m_section.Find("Device");
    source.m_strBoardDevice = device != nullptr ? device->m_strValue : kind.m_strRecording;
    return source;
}

}  // namespace

CSheetArchive::CSheetArchive(QWidget* window, CJobSession& session, const CProfileReader& profile,
                             CDlgStatusBar& statusBar, const std::string& archiveFile,
                             std::function<bool(const std::string&)> openJob,
                             std::function<void()> pagesToJob)
    : QObject(window),
      m_pWindow(window),
      m_session(session),
      m_profile(profile),
      m_openJob(std::move(openJob)),
      m_pagesToJob(std::move(pagesToJob)) {
    CArchiveConfig config = CArchiveConfig::Read(profile);
    if (!archiveFile.empty()) {
        config.m_strFile = archiveFile;
    }
    m_pService = std::make_unique<CArchiveService>([config] { return OpenArchive(config); },
                                                   CArchiveSource{});
    // Told where it is seen without stopping the work: a box would wait on every run's end.
    m_pService->SetFaultHandler([this](const std::string& text) {
        Tell(text);
        if (m_pArchiveDlg) {
            m_pArchiveDlg->ShowFault(m_pService->LastFault());
        }
    });
    m_pService->SetNoteHandler([this](const std::string& text) { Tell(text); });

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
    statusBar.insertPermanentWidget(1, m_pMessageLabel);
    m_pMessageLabel->hide();
}

CSheetArchive::~CSheetArchive() = default;

void CSheetArchive::Start() {
    m_pService->Sync();
    ShowQueue();
}

void CSheetArchive::Tell(const std::string& text) {
    // The whole text on hover: a long reason would crowd the bar.
    m_pMessageLabel->setText(QString::fromStdString(text));
    m_pMessageLabel->setToolTip(QString::fromStdString(text));
    m_pMessageLabel->show();
}

void CSheetArchive::OnSaved() {
    m_pMessageLabel->hide();
    m_pService->SetSource(WindowSource(m_profile));
    m_pService->RecordSaved(m_session, CEngineSettings::Read(m_profile));
    ShowQueue();
}

void CSheetArchive::OnRunEnded(int tank, bool test) {
    if (m_pagesToJob) {
        m_pagesToJob();
    }
    m_pMessageLabel->hide();
    m_pService->SetSource(WindowSource(m_profile));
    m_pService->RecordRun(m_session, tank, test ? ERunKind::Test : ERunKind::Reference,
                          CEngineSettings::Read(m_profile));
    // The run is over: a server that answers gets it now, one away is left for a minute.
    m_pService->Sync();
    ShowQueue();
}

std::string CSheetArchive::PreviousTestText(int tank) {
    if (tank < 0 || tank >= kTankCount) {
        return {};
    }
    return m_pService->PreviousTestText(m_session.Job(), tank, m_session.Tank(tank));
}

void CSheetArchive::ShowQueue() {
    const long long waiting = m_pService->QueuedCount();
    if (waiting <= 0) {
        m_pQueueLabel->clear();
        m_pQueueLabel->hide();
        return;
    }
    m_pQueueLabel->setText(QString::fromStdString(waiting == 1
                                                      ? LoadString(kIdsArchiveWaitingOne)
                                                      : FormatString(kIdsArchiveWaiting, waiting)));
    m_pQueueLabel->show();
}

CArchiveDlg* CSheetArchive::ShowArchive() {
    auto* dialog = new CArchiveDlg(*m_pService, m_openJob, m_pWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    m_pArchiveDlg = dialog;
    return dialog;
}

CHistoryDlg* CSheetArchive::ShowHistory(int tank) {
    if (m_pagesToJob) {
        m_pagesToJob();
    }
    const CArchiveFindings found = m_pService->History(m_session.Job(), tank);
    const std::string site = SiteLine(m_session.Job());
    std::string note = found.m_strError;
    if (note.empty() && SiteKey(site).empty()) {
        note = LoadString(kIdsArchiveHistoryNoSite);
    } else if (note.empty() && found.m_records.empty()) {
        note = LoadString(kIdsArchiveHistoryNone);
    }
    auto* dialog = new CHistoryDlg(found.m_records, tank, site, note, m_pWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

}  // namespace zv
