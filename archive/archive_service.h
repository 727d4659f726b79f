// The window's hold on the test archive: opened on first use, fed with every saved job and
// finished run, asked for searches, a tank's history and its previous test. A fault never
// stops the window's own work: it is told through the fault handler each time it keeps a run
// out of the archive (and once otherwise), and the archive is tried again at its next use.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine_settings.h"
#include "archive/archive.h"
#include "archive/archive_feed.h"
#include "job/job_data.h"
#include "job/job_session.h"

namespace zv {

// What a search of the window found, or why it could not be made.
struct CArchiveFindings {
    std::vector<CArchiveRecord> m_records;
    std::string m_strError;  // empty when the search was made
};

class CArchiveService {
public:
    using Opener = std::function<std::unique_ptr<CArchive>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // open: makes the archive (may throw CArchiveError); clock: when a failed server may be
    // tried again (default: the steady clock).
    CArchiveService(Opener open, CArchiveSource source, Clock clock = {});
    ~CArchiveService();
    CArchiveService(const CArchiveService&) = delete;
    CArchiveService& operator=(const CArchiveService&) = delete;

    // What the next records carry besides their run: the board and the program's version.
    void SetSource(CArchiveSource source) { m_source = std::move(source); }
    // Who is told that the archive could not be opened or written: each time runs could not be
    // kept, and once for any other fault until a run is kept again.
    void SetFaultHandler(std::function<void(const std::string&)> tell);
    // Who is told that a text of the runs kept had a character replaced (a NUL, ...).
    void SetNoteHandler(std::function<void(const std::string&)> tell);

    // The archive, opened now unless it is; false after a fault.
    bool Open();
    // The job just saved under its user file, with its tanks.
    void RecordSaved(const CJobData& job, const CTankArray& tanks, const CEngineSettings& inForce);
    void RecordSaved(const CJobSession& session, const CEngineSettings& inForce) {
        RecordSaved(session.Job(), session.Tanks(), inForce);
    }
    // The run that just ended in tank (index 0 to 3, record as it holds it) of the job; nothing
    // for a job with no user file yet, whose runs are kept at its first save.
    void RecordRun(const CJobData& job, int tank, const CTankInfo& record, ERunKind kind,
                   const CEngineSettings& inForce);
    void RecordRun(const CJobSession& session, int tank, ERunKind kind,
                   const CEngineSettings& inForce) {
        if (tank >= 0 && tank < kTankCount) {
            RecordRun(session.Job(), tank, session.Tank(tank), kind, inForce);
        }
    }
    // Sends what waits for the company's server, unless the server failed less than a minute
    // ago; how many went. A server away is no fault: its records wait.
    std::size_t Sync();
    // Records waiting for the server; 0 without one or while the archive cannot be opened.
    long long QueuedCount();

    // Runs whose customer, site or description holds text (all with none), oldest first.
    CArchiveFindings Search(const std::string& text);
    // The runs of the tank (index 0 to 3) at the job's site, oldest first; none without a site.
    CArchiveFindings History(const CJobData& job, int tank);
    // What the previous test of a tank is asked by: the whole site, the tank (1 to 4), the time
    // the record's own test started (the last test started before it is the previous one) and
    // that test's run id, which is no previous test of itself.
    struct CPreviousTestAsk {
        std::string m_strSite;
        int m_nTank = 0;
        std::string m_strBefore;
        std::string m_strNotRun;
        bool operator==(const CPreviousTestAsk&) const = default;
    };
    // The question for the tank (index 0 to 3) of the job as record holds it; none when there is
    // nothing to ask (no site, no time).
    static std::optional<CPreviousTestAsk> PreviousTestAskOf(const CJobData& job, int tank,
                                                             const CTankInfo& record);
    // "03/04/2025 02:05PM, GOOD, at 1 Harbour Road, Springfield": the last test of the tank at
    // the whole site started before the time, written as the record writes its dates
    // (RecordTimeShown); empty when the archive holds none; none when it cannot be asked, which
    // leaves the server alone for a minute as Sync does.
    std::optional<std::string> PreviousTestText(const CPreviousTestAsk& ask);

    // Whether a fault was told.
    bool FaultTold() const { return m_bFaultTold; }
    // The fault told last that kept runs out of the archive; empty once a run is kept again.
    const std::string& LastFault() const { return m_strLastFault; }

private:
    // The archive, opened now unless it is; why not, or empty.
    std::string TryOpen();
    // runsLost: the fault kept runs out of the archive, which is told every time.
    void Fault(const std::string& why, bool runsLost);
    // Keeps the records, or tells why not.
    void Keep(const std::vector<CArchiveRecord>& records);

    Opener m_open;
    CArchiveSource m_source;
    Clock m_clock;
    std::function<void(const std::string&)> m_tell;
    std::function<void(const std::string&)> m_note;
    std::unique_ptr<CArchive> m_archive;
    std::optional<std::chrono::steady_clock::time_point> m_lastServerFailure;
    bool m_bFaultTold = false;
    std::string m_strLastFault;
};

// "YYYY-MM-DD HH:MM" of an archive time; the text as it stands when it is no such time.
std::string ArchiveTimeShown(const std::string& started);
// "MM/DD/YYYY hh:mmAM" of an archive time, as the record prints a test's date and time; the
// text as it stands when it is no such time.
std::string RecordTimeShown(const std::string& started);

}  // namespace zv
