/*
 * Carries the window's archive traffic through one CArchive that is opened only when first needed:
 * each use calls TryOpen first, and any CArchiveError caught by Fault drops the archive, so the
 * next use builds it afresh with the opener. Saved jobs and finished runs become records through
 * JobRecords and pass through Keep, which saves them to be sent later and reports faults and
 * character replacements through the two handlers. Sync and PreviousTestText share
 * m_lastServerFailure, so a failure in either keeps both away from the server for kServerRetry.
 * Search and History put the reason they failed into the findings' error text.
 */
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

// Only the length and the 'T' at index 10 are checked, not the digits: "2025-03-04T14:05:09" gives
// "2025-03-04 14:05", the date followed by the five characters of hours and minutes.
std::string ArchiveTimeShown(const std::string& started) {
    if (started.size() < 16 || started[10] != 'T') {
        return started;
    }
    return started.substr(0, 10) + " " + started.substr(11, 5);
}

std::string RecordTimeShown(const std::string& started) {
    // True when count characters from index at exist and are all ASCII digits; the size test runs
    // first, so the iterators stay in range.
    const auto digits = [&started](std::size_t at, std::size_t count) {
        return started.size() >= at + count &&
               std::all_of(started.begin() + static_cast<std::ptrdiff_t>(at),
                           started.begin() + static_cast<std::ptrdiff_t>(at + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // The pattern checked is "DDDD-DD-DDTDD:DD"; seconds and any zone after it are ignored.
    if (!digits(0, 4) || started[4] != '-' || !digits(5, 2) || started[7] != '-' ||
        !digits(8, 2) || started[10] != 'T' || !digits(11, 2) || started[13] != ':' ||
        !digits(14, 2)) {
        return started;
    }
    // Traced: "2025-03-04T14:05" gives hour 14, 14 % 12 = 2, so "03/04/2025 02:05PM". Hour 0 shows
    // as 12AM and hour 12 as 12PM.
    const int hour = std::stoi(started.substr(11, 2));
    return started.substr(5, 2) + "/" + started.substr(8, 2) + "/" + started.substr(0, 4) + " " +
           FormatC("%02d", hour % 12 == 0 ? 12 : hour % 12) + ":" + started.substr(14, 2) +
           (hour < 12 ? "AM" : "PM");
}

CArchiveService::CArchiveService(Opener open, CArchiveSource source, Clock clock)
    : m_open(std::move(open)), m_source(std::move(source)), m_clock(std::move(clock)) {
    // Without a clock, the retry waits of Sync and PreviousTestText would have no time to compare
    // against.
    if (!m_clock) {
        m_clock = [] { return std::chrono::steady_clock::now(); };
    }
}

CArchiveService::~CArchiveService() = default;

void CArchiveService::SetFaultHandler(std::function<void(const std::string&)> tell) {
    m_tell = std::move(tell);
}

void CArchiveService::SetNoteHandler(std::function<void(const std::string&)> tell) {
    m_note = std::move(tell);
}

void CArchiveService::Fault(const std::string& why, bool runsLost) {
    // A broken archive is opened again at its next use: a full disk may have room by then.
    m_archive.reset();
    // Once a fault has been told, later faults that lose no runs stay silent until Keep succeeds
    // and clears m_bFaultTold. Lost runs are told every time and become LastFault.
    if (m_bFaultTold && !runsLost) {
        return;
    }
    m_bFaultTold = true;
    const std::string text = FormatString(kIdsArchiveFault, why);
    if (runsLost) {
        m_strLastFault = text;
    }
    if (m_tell) {
        m_tell(text);
    }
}

std::string CArchiveService::TryOpen() {
    if (m_archive) {
        return {};
    }
    try {
        // A missing opener or a null archive is turned into a CArchiveError, so it is reported the
        // same way as a failed opening. Only CArchiveError is caught here.
        m_archive = m_open ? m_open() : nullptr;
        if (!m_archive) {
            throw CArchiveError("there is no archive");
        }
    } catch (const CArchiveError& error) {
        return error.what();
    }
    return {};
}

bool CArchiveService::Open() {
    if (const std::string why = TryOpen(); !why.empty()) {
        // Reported as a fault that loses no runs, so repeated failures to open are told once.
        Fault(why, false);
        return false;
    }
    return true;
}

void CArchiveService::Keep(const std::vector<CArchiveRecord>& records) {
    // An empty list does not even open the archive.
    if (records.empty()) {
        return;
    }
    std::string why = TryOpen();
    if (why.empty()) {
        try {
            // The server is tried by Sync, which leaves a failed one alone for a while.
            m_archive->Save(records, CArchive::ESend::later);
            // A successful save clears the last fault and lets the next fault be told again.
            m_strLastFault.clear();
            m_bFaultTold = false;
        } catch (const CArchiveError& error) {
            why = error.what();
        }
    }
    if (!why.empty()) {
        Fault(why, true);
        return;
    }
    std::vector<std::string> notes;
    for (const CArchiveRecord& record : records) {
        ArchiveTexts(record, &notes);
    }
    // Sorting and removing duplicates means each distinct note reaches the note handler once,
    // however many records carry it.
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    for (const std::string& note : notes) {
        if (m_note) {
            m_note(FormatString(kIdsArchiveNote, note));
        }
    }
}

void CArchiveService::RecordSaved(const CJobData& saved, const CTankArray& tanks,
                                  const CEngineSettings& inForce) {
    // The copy means the archived user file name goes into the records only, never into the
    // caller's job.
    CJobData job = saved;
    job.m_strUserFile = ArchivedUserFile(job.m_strUserFile);
    Keep(JobRecords(job, tanks, inForce, m_source));
}

void CArchiveService::RecordRun(const CJobData& ran, int tank, const CTankInfo& record,
                                ERunKind kind, const CEngineSettings& inForce) {
    // A job without a file yet is recorded whole at its first save, under the file it gets.
    if (tank < 0 || tank >= kTankCount || ran.m_strUserFile.empty()) {
        return;
    }
    CJobData job = ran;
    job.m_strUserFile = ArchivedUserFile(job.m_strUserFile);
    // Only the tank that ran: the others are kept as they were when the job is saved.
    CTankArray tanks;
    // The other three tanks stay default-constructed. Only records of the kind that ran are kept
    // from what JobRecords makes.
    tanks[static_cast<std::size_t>(tank)] = record;
    std::vector<CArchiveRecord> records;
    for (CArchiveRecord& one : JobRecords(job, tanks, inForce, m_source)) {
        if (one.m_kind == kind) {
            records.push_back(std::move(one));
        }
    }
    Keep(records);
}

std::size_t CArchiveService::Sync() {
    // Example: if the server failed at time t, a call at t+30s returns 0 without opening the
    // archive, and a call at t+60s tries again.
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
        // Fault also drops the archive, so the next call opens it again.
        Fault(error.what(), false);
        return 0;
    }
}

CArchiveFindings CArchiveService::Search(const std::string& text) {
    CArchiveFindings findings;
    if (!Open()) {
        // A failed opening gives the string-table message; a failed query gives the archive's own
        // error text. In both cases m_records stays empty.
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
        // The archive numbers tanks from 1, so index 0 asks for tank 1.
        findings.m_records = m_archive->History(site, tank + 1);
    } catch (const CArchiveError& error) {
        findings.m_strError = error.what();
    }
    return findings;
}

std::optional<CArchiveService::CPreviousTestAsk> CArchiveService::PreviousTestAskOf(
    const CJobData& job, int tank, const CTankInfo& record) {
    const std::string site = SiteLine(job);
    // The tank's own test is no previous one: the last other test started before it.
    const CRunIdentity* test =
        !record.m_listTest.empty() && record.m_testRun ? &*record.m_testRun : nullptr;
    const std::string before =
        test && !test->m_strStarted.empty() ? test->m_strStarted : ArchiveTimeOfTank(record);
    if (site.empty() || before.empty() || tank < 0 || tank >= kTankCount) {
        return std::nullopt;
    }
    return CPreviousTestAsk{site, tank + 1, before, test ? test->m_strId : std::string()};
}

std::optional<std::string> CArchiveService::PreviousTestText(const CPreviousTestAsk& ask) {
    // Asked ahead for every tank: a server away would hold every one for its deadlines, and the
    // saves queued behind them.
    if (m_lastServerFailure && m_clock() - *m_lastServerFailure < kServerRetry) {
        return std::nullopt;
    }
    if (!Open()) {
        return std::nullopt;
    }
    try {
        const std::optional<CArchiveRecord> previous =
            m_archive->PreviousTest(ask.m_strSite, ask.m_nTank, ask.m_strBefore, ask.m_strNotRun);
        if (!previous) {
            // An empty text means the archive was asked and holds no earlier test; nullopt means
            // it could not be asked at all.
            return std::string();
        }
        return RecordTimeShown(previous->m_strStarted) + ", " + previous->m_strStatus + ", at " +
               SiteLine(previous->m_job);
    } catch (const CArchiveError&) {
        // Setting the time here also makes Sync hold back for the same interval.
        m_lastServerFailure = m_clock();
        return std::nullopt;
    }
}

}  // namespace zv
