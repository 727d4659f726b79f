// The test archive: every finished reference and test run kept with its job and tank, so that a
// tank's earlier tests are found again years later. Job files stay the working copy; the
// archive is an index of them. One interface, kept in a local SQLite file or on a company's
// PostgreSQL server (with the local file as the queue while the server cannot be reached).
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "analysis/sample.h"
#include "job/job_data.h"

namespace zv {

class CProfileReader;

enum class ERunKind { Reference, Test };

// "reference" or "test", as the archive stores and prints it.
const char* RunKindWord(ERunKind kind);
std::optional<ERunKind> RunKindFromWord(const std::string& word);

// The bins of the two bands a run was measured with; unknown for runs taken from job files,
// which do not keep them.
struct CArchiveBands {
    int m_nFirst12k = 0;
    int m_nWidth12k = 0;
    int m_nFirst25k = 0;
    int m_nWidth25k = 0;

    bool operator==(const CArchiveBands&) const = default;
};

// One finished run with what it belongs to. A run is known by its run id: saving or importing
// the same run again, from any file, updates the record it made; another run (a new reference,
// a retest, a cancelled run) is a record of its own.
struct CArchiveRecord {
    std::string m_strRunId;   // the UUID the run got when it started, or derived for an older one
    std::string m_strTester;  // the id of the tester that took the run; empty when not known
    // The run this one took the place of in its tank; empty for none.
    std::string m_strReplaces;
    // Read back only: a later run names this one as the run it replaced.
    bool m_bSuperseded = false;
    CJobData m_job;   // m_strUserFile: the job's user file, absolute; empty for a run of no job
    int m_nTank = 0;  // 1 to 4; 0 for a run of no job
    std::string m_strDescription;
    double m_dBeginBottlePressure = 0.0;
    double m_dEndBottlePressure = 0.0;
    double m_dBeginTankPressure = 0.0;
    double m_dEndTankPressure = 0.0;
    ERunKind m_kind = ERunKind::Reference;
    std::string m_strStarted;  // local time, ISO 8601 "YYYY-MM-DDTHH:MM:SS"
    std::string m_strEnded;    // the same; empty when not known
    CSampleList m_samples;
    // A test's reference, as it was judged against: with the thresholds it re-judges the verdict.
    CSampleList m_reference;
    // The judgement unit's word: OK, LOW, HIGH, NOISEY, Incomplete for a reference; GOOD, FAIL,
    // INPUT-FAILED, INCOMPLETE, UNKNOWN for a test.
    std::string m_strStatus;
    CJudgementThresholds m_thresholds;
    std::optional<CArchiveBands> m_bands;
    // Test-to-reference means; NaN for a reference or when they cannot be computed.
    double m_dMeanRatio12k = std::numeric_limits<double>::quiet_NaN();
    double m_dMeanRatio25k = std::numeric_limits<double>::quiet_NaN();
    std::string m_strBoardKind;
    std::string m_strBoardDevice;
    std::string m_strVersion;  // the program's
};

// The mark of a run's samples and reference that ListRuns gives when the archive has none of its
// own: sixteen hex digits.
std::string SamplesMark(const CSampleList& samples, const CSampleList& reference);

// The job's site as one line: "address, city, state zip", leaving out what is empty.
std::string SiteLine(const CJobData& job);
// What a site line is known by in a tank's history: folded as FoldCase folds it, each
// comma-separated part trimmed with its runs of blanks made one, empty parts left out. "1 Harbour
// Road , SPRINGFIELD" and "1 harbour road, Springfield" are one site; "11 Harbour Road" another.
std::string SiteKey(const std::string& siteLine);

// The record with every text decoded as a job text (UTF-8 when valid, else Windows-1252), as
// both archives keep it. notes, when given, receives one line for each text in which a character
// had to be replaced by U+FFFD (a NUL, a byte that is no character), naming the text ("the
// customer", "the description of tank 2").
CArchiveRecord ArchiveTexts(const CArchiveRecord& record,
                            std::vector<std::string>* notes = nullptr);

// What a search asks for; every field left empty matches all. Texts match case-insensitive
// substrings (folded as FoldCase folds); the verdict matches the whole status word in any case;
// dates are YYYY-MM-DD and include their whole day.
struct CArchiveQuery {
    std::string m_strCustomer;
    std::string m_strSite;
    // The whole site, matched by its SiteKey: a tank's history.
    std::string m_strSiteIs;
    // Any of customer, site and description holding this text (the window's one search box).
    std::string m_strText;
    std::optional<int> m_tank;
    std::string m_strVerdict;
    std::string m_strSince;
    std::string m_strUntil;
    std::optional<ERunKind> m_kind;
    std::string m_strBefore;      // started strictly before this ISO time
    std::string m_strNotRun;      // leaves out the run of this id
    bool m_bCurrentOnly = false;  // leaves out superseded runs
    bool m_bNewestFirst = false;
    std::size_t m_nLimit = 0;  // 0: all
    // Only the runs of these ids; each travels as a parameter of its own, so a few hundred at
    // most at a time.
    std::vector<std::string> m_runIds;
};

// A run as a listing gives it: its record without the samples, and a mark of them.
struct CArchiveListing {
    CArchiveRecord m_record;  // m_samples and m_reference empty
    // Changes whenever the run's samples or reference do; only comparable with a mark the same
    // kind of archive made.
    std::string m_strSamplesMark;
};

// Why the archive could not be opened, read or written, in words for the user.
class CArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A run the company's server refused, kept here with its reason.
struct CRefusedRun {
    CArchiveRecord m_record;
    std::string m_strReason;
};

class CArchive {
public:
    virtual ~CArchive() = default;

    // Whether a save with a server tries to send its records (and what waits) at once, or leaves
    // them queued for the next save or Sync: a run about to be followed by another must not wait
    // for a server that does not answer.
    enum class ESend { now, later };

    // Adds the records, or updates those whose run id is already kept, all in one transaction.
    // Throws CArchiveError (also for a record without a run id); then nothing of them was kept.
    // A server that cannot be reached is no failure: the records wait in the queue
    // (ServerProblem says why).
    virtual void Save(const std::vector<CArchiveRecord>& records, ESend send = ESend::now) = 0;
    // Matching records, oldest first unless asked otherwise. Throws CArchiveError.
    virtual std::vector<CArchiveRecord> Search(const CArchiveQuery& query) = 0;
    // Every run without its samples, in no order a caller may rely on: what a reader that kept
    // what it made of the runs reads to tell which ones changed, and then reads those whole.
    // Throws CArchiveError.
    virtual std::vector<CArchiveListing> ListRuns();
    // How many records are kept. Throws CArchiveError.
    virtual long long Count() = 0;
    // Records kept here that wait to be sent to the company's server, those it refused
    // included; 0 without one.
    virtual long long QueuedCount() { return 0; }
    // The queued records the server refused for what they hold, with its reasons, oldest first.
    // They wait apart, so that the others go on, and are offered again at every Sync.
    virtual std::vector<CRefusedRun> RefusedRuns() { return {}; }
    // Sends what waits for the server; how many records went. Throws CArchiveError when the
    // server cannot be reached (the records stay queued); a record the server refuses is set
    // aside (RefusedRuns) and the others go on.
    virtual std::size_t Sync() { return 0; }
    // Why the last save could not reach the server (its records wait in the queue); empty when
    // it could or there is none.
    virtual std::string ServerProblem() const { return {}; }
    // Where the archive lives, for messages; never a secret.
    virtual std::string Where() const = 0;

    // The last test of a site's tank started before a time, other than the run notRun and
    // those superseded: what the previous test said. The site is the whole site line, matched
    // by its SiteKey.
    std::optional<CArchiveRecord> PreviousTest(const std::string& site, int tank,
                                               const std::string& before,
                                               const std::string& notRun = {});
    // The runs of a site's tank, oldest first, superseded ones too; the site as PreviousTest
    // takes it.
    std::vector<CArchiveRecord> History(const std::string& site, int tank);
};

// How long the company's server may take before it counts as away: a command-line mode that
// meets a server that stops answering waits for one connection or one statement at most, 15 s.
struct CServerDeadlines {
    std::chrono::milliseconds m_connect{5000};     // every host and address the URL names
    std::chrono::milliseconds m_statement{10000};  // each statement, its results read
};

// Where the archive is and how it is reached.
struct CArchiveConfig {
    std::string m_strFile;  // the SQLite file: the archive, or the queue with a server
    std::string m_strUrl;   // the server's libpq connection URI or string; empty: none
    CServerDeadlines m_deadlines;

    // [Archive] Url from the settings; the file under $XDG_DATA_HOME/Tenvik (by default
    // ~/.local/share/Tenvik).
    static CArchiveConfig Read(const CProfileReader& profile);
};

// The archive's file under a data folder.
std::string ArchiveFileIn(const std::string& dataHome);
// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is set.
std::string DataHome();

// Opens (making on first use and migrating) the archive the configuration names. A server is
// not reached here: records wait in the file until a save or Sync reaches it. Throws
// CArchiveError: a file or folder that cannot be made or opened, an archive made by a newer
// program (left untouched), a server URL that carries a password.
std::unique_ptr<CArchive> OpenArchive(const CArchiveConfig& config);

// The SQLite archive at path, made when missing.
std::unique_ptr<CArchive> OpenSqliteArchive(const std::string& path);
// The PostgreSQL archive alone, connected now; for tools and tests.
std::unique_ptr<CArchive> OpenServerArchive(const std::string& url,
                                            const CServerDeadlines& deadlines = {});

// The version of the tables this program makes and reads.
inline constexpr int kArchiveSchemaVersion = 3;

}  // namespace zv
