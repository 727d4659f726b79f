#include "archive_service.h"

#include <utility>

#include "base/c_locale.h"
#include "base/string_table.h"
#include "job/tank_info.h"

namespace zv {
namespace {

// A server that did not answer is left alone this long, as the archive's own saves leave it.
constexpr std::chrono::seconds kServerRetry{60};

}  // namespace

std::string ArchiveTimeShown(const std::string& started) {
    if (started.size() < 16 || started[10] != 'T') {
        return started;
    }
    return started.substr(0, 10) + " " + started.substr(11, 5);
}

std::string RecordTimeShown(const std::string& started) {
    const auto digits = [&started](std::size_t at, std::size_t count) {
        return started.size() >= at + count &&
               std::all_of(started.begin() + static_cast<std::ptrdiff_t>(at),
                           started.begin() + static_cast<std::ptrdiff_t>(at + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(0, 4) || started[4] != '-' || !digits(5, 2) || started[7] != '-' ||
        !digits(8, 2) || started[10] != 'T' || !digits(11, 2) || started[13] != ':' ||
        !digits(14, 2)) {
        return started;
    }
    const int hour = std::stoi(started.substr(11, 2));
    return started.substr(5, 2) + "/" + started.substr(8, 2) + "/" + started.substr(0, 4) + " " +
           FormatC("%02d", hour % 12 == 0 ? 12 : hour % 12) + ":" + started.substr(14, 2) +
           (hour < 12 ? "AM" : "PM");
}

CArchiveService::CArchiveService(Opener open, CArchiveSource source, Clock clock)
    : m_open(std::move(open)), m_source(std::move(source)), m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] { return std::chrono::steady_clock::now(); };
    }
}

CArchiveService::~CArchiveService() = default;

void CArchiveService::SetFaultHandler(std::function<void(const std::string&)> tell) {
    m_tell = std::move(tell);
}

void CArchiveService::Fault(const std::string& why) {
    // A broken archive is opened again at its next use: a full disk may have room by then.
    m_archive.reset();
    if (m_bFaultTold) {
        return;
    }
    m_bFaultTold = true;
    if (m_tell) {
        m_tell(FormatString(kIdsArchiveFault, why));
    }
}

bool CArchiveService::Open() {
    if (m_archive) {
        return true;
    }
    try {
        m_archive = m_open ? m_open() : nullptr;
        if (!m_archive) {
            throw CArchiveError("there is no archive");
        }
    } catch (const CArchiveError& error) {
        Fault(error.what());
        return false;
    }
    return true;
}

void CArchiveService::RecordSaved(const CJobSession& session, const CEngineSettings& inForce) {
    if (!Open()) {
        return;
    }
    try {
        CJobData job = session.Job();
        job.m_strUserFile = ArchivedUserFile(job.m_strUserFile);
        const std::vector<CArchiveRecord> records =
            JobRecords(job, session.Tanks(), inForce, m_source);
        if (!records.empty()) {
            // The server is tried by Sync, which leaves a failed one alone for a while.
            m_archive->Save(records, CArchive::ESend::later);
        }
    } catch (const CArchiveError& error) {
        Fault(error.what());
    }
}

void CArchiveService::RecordRun(const CJobSession& session, int tank, ERunKind kind,
                                const CEngineSettings& inForce) {
    // A job without a file yet is recorded whole at its first save, under the file it gets.
    if (tank < 0 || tank >= kTankCount || session.Job().m_strUserFile.empty() || !Open()) {
        return;
    }
    try {
        CJobData job = session.Job();
        job.m_strUserFile = ArchivedUserFile(job.m_strUserFile);
        // Only the tank that ran: the others are kept as they were when the job is saved.
        CTankArray tanks;
        tanks[static_cast<std::size_t>(tank)] = session.Tank(tank);
        std::vector<CArchiveRecord> records;
        for (CArchiveRecord& record : JobRecords(job, tanks, inForce, m_source)) {
            if (record.m_kind == kind) {
                records.push_back(std::move(record));
            }
        }
        if (!records.empty()) {
            m_archive->Save(records, CArchive::ESend::later);
        }
    } catch (const CArchiveError& error) {
        Fault(error.what());
    }
}

std::size_t CArchiveService::Sync() {
    if (m_lastServerFailure && m_clock() - *m_lastServerFailure < kServerRetry) {
        return 0;
    }
    if (!Open()) {
        return 0;
    }
    try {
        const std::size_t sent = m_archive->Sync();
        m_lastServerFailure.reset();
        return sent;
    } catch (const CArchiveError&) {
        // The records stay queued; the status bar says how many.
        m_lastServerFailure = m_clock();
        return 0;
    }
}

long long CArchiveService::QueuedCount() {
    if (!Open()) {
        return 0;
    }
    try {
        return m_archive->QueuedCount();
    } catch (const CArchiveError& error) {
        Fault(error.what());
        return 0;
    }
}

CArchiveFindings CArchiveService::Search(const std::string& text) {
    CArchiveFindings findings;
    if (!Open()) {
        findings.m_strError = LoadString(kIdsArchiveUnavailable);
        return findings;
    }
    try {
        CArchiveQuery query;
        query.m_strText = text;
        findings.m_records = m_archive->Search(query);
    } catch (const CArchiveError& error) {
        findings.m_strError = error.what();
    }
    return findings;
}

CArchiveFindings CArchiveService::History(const CJobData& job, int tank) {
    CArchiveFindings findings;
    const std::string site = SiteLine(job);
    // Without a site every tank of that number would match.
    if (site.empty() || tank < 0 || tank >= kTankCount) {
        return findings;
    }
    if (!Open()) {
        findings.m_strError = LoadString(kIdsArchiveUnavailable);
        return findings;
    }
    try {
        findings.m_records = m_archive->History(site, tank + 1);
    } catch (const CArchiveError& error) {
        findings.m_strError = error.what();
    }
    return findings;
}

std::string CArchiveService::PreviousTestText(const CJobData& job, int tank,
                                              const CTankInfo& record) {
    const std::string site = SiteLine(job);
    // The tank's own test is no previous one: the last other test started before it.
    const CRunIdentity* test =
        !record.m_listTest.empty() && record.m_testRun ? &*record.m_testRun : nullptr;
    const std::string before =
        test && !test->m_strStarted.empty() ? test->m_strStarted : ArchiveTimeOfTank(record);
    if (site.empty() || before.empty() || tank < 0 || tank >= kTankCount || !Open()) {
        return {};
    }
    try {
        const std::optional<CArchiveRecord> previous =
            m_archive->PreviousTest(site, tank + 1, before, test ? test->m_strId : std::string());
        if (!previous) {
            return {};
        }
        return RecordTimeShown(previous->m_strStarted) + ", " + previous->m_strStatus;
    } catch (const CArchiveError&) {
        // A report is never held up by the archive: it goes without the line.
        return {};
    }
}

}  // namespace zv
