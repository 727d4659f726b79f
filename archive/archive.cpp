#include "archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "archive/sql_link.h"
#include "archive/text_fold.h"
#include "base/c_locale.h"
#include "base/job_text.h"
#include "base/profile_reader.h"
#include "base/tester_files.h"
#include "job/run_identity.h"

namespace zv {
namespace {

enum class EColumn { Text, Int, Real };

struct CColumn {
    const char* m_name;
    EColumn m_type;
};

// The job's texts, in the order of their columns.
struct CJobColumn {
    const char* m_name;
    std::string CJobData::*m_field;
};
constexpr CJobColumn kJobColumns[] = {
    {"job_assignment", &CJobData::m_strJobAssignment},
    {"customer", &CJobData::m_strCustName},
    {"customer_address", &CJobData::m_strCustAddress},
    {"customer_city", &CJobData::m_strCustCity},
    {"customer_state", &CJobData::m_strCustState},
    {"customer_zip", &CJobData::m_strCustZip},
    {"customer_phone", &CJobData::m_strCustPhone},
    {"contractor", &CJobData::m_strContName},
    {"contractor_address", &CJobData::m_strContAddress},
    {"contractor_city", &CJobData::m_strContCity},
    {"contractor_state", &CJobData::m_strContState},
    {"contractor_zip", &CJobData::m_strContZip},
    {"contractor_phone", &CJobData::m_strContPhone},
    {"operator", &CJobData::m_strOperator},
    {"certificate", &CJobData::m_strCertification},
    {"certificate_expiration", &CJobData::m_strExpiration},
    {"site_address", &CJobData::m_strSiteAddress},
    {"site_city", &CJobData::m_strSiteCity},
    {"site_state", &CJobData::m_strSiteState},
    {"site_zip", &CJobData::m_strSiteZip},
};

// The columns of a run that the first version made after its key (user_file, tank, kind,
// started). Later versions add theirs by their migration step, never here.
const std::vector<CColumn>& Version1Columns() {
    static const std::vector<CColumn> columns = [] {
        std::vector<CColumn> list = {{"ended", EColumn::Text}};
        for (const CJobColumn& job : kJobColumns) {
            list.push_back({job.m_name, EColumn::Text});
        }
        const CColumn rest[] = {
            {"site", EColumn::Text},
            {"customer_folded", EColumn::Text},
            {"site_folded", EColumn::Text},
            {"description", EColumn::Text},
            {"begin_bottle_pressure", EColumn::Real},
            {"end_bottle_pressure", EColumn::Real},
            {"begin_tank_pressure", EColumn::Real},
            {"end_tank_pressure", EColumn::Real},
            {"status", EColumn::Text},
            {"sample_count", EColumn::Int},
            {"threshold_low", EColumn::Real},
            {"threshold_high", EColumn::Real},
            {"threshold_var", EColumn::Real},
            {"threshold_max", EColumn::Int},
            {"threshold_leak", EColumn::Real},
            {"reference_points", EColumn::Int},
            {"test_points", EColumn::Int},
            {"band_first_12k", EColumn::Int},
            {"band_width_12k", EColumn::Int},
            {"band_first_25k", EColumn::Int},
            {"band_width_25k", EColumn::Int},
            {"mean_ratio_12k", EColumn::Real},
            {"mean_ratio_25k", EColumn::Real},
            {"board_kind", EColumn::Text},
            {"board_device", EColumn::Text},
            {"program_version", EColumn::Text},
        };
        list.insert(list.end(), std::begin(rest), std::end(rest));
        return list;
    }();
    return columns;
}

// The columns the second version added: who took the run and which run it replaced. NULL when
// not known, so that a record sent again without them keeps what was kept.
const CColumn kIdentityColumns[] = {{"tester", EColumn::Text}, {"replaces", EColumn::Text}};

// The columns the third version added, made by this program from the texts: the folded
// description and the site's key a tank's history matches.
const CColumn kFoldColumns[] = {{"description_folded", EColumn::Text}, {"site_key", EColumn::Text}};

// Every column of a record after its run id, in binding order.
const std::vector<CColumn>& RecordColumns() {
    static const std::vector<CColumn> columns = [] {
        std::vector<CColumn> list = {{"user_file", EColumn::Text},
                                     {"tank", EColumn::Int},
                                     {"kind", EColumn::Text},
                                     {"started", EColumn::Text}};
        list.insert(list.end(), Version1Columns().begin(), Version1Columns().end());
        list.insert(list.end(), std::begin(kIdentityColumns), std::end(kIdentityColumns));
        list.insert(list.end(), std::begin(kFoldColumns), std::end(kFoldColumns));
        return list;
    }();
    return columns;
}

bool IsIdentityColumn(const CColumn& column) {
    for (const CColumn& identity : kIdentityColumns) {
        if (std::string(identity.m_name) == column.m_name) {
            return true;
        }
    }
    return false;
}

// A run is superseded once a later run names it as the one it replaced: asked when read, so
// that runs reaching a server in any order, from any tester, mark each other.
constexpr const char* kSuperseded =
    "EXISTS (SELECT 1 FROM runs later WHERE later.replaces = runs.run_id)";
// The same as a number on both backends (PostgreSQL answers a truth value as "t" or "f").
constexpr const char* kSupersededColumn =
    "CASE WHEN EXISTS (SELECT 1 FROM runs later WHERE later.replaces = runs.run_id) THEN 1 ELSE 0 "
    "END";

// What a record is read from: the run's columns, whether it is superseded, then its samples,
// kept apart so that a search scans small rows.
std::string SelectRecords() {
    std::string names = "SELECT runs.run_id";
    for (const CColumn& column : RecordColumns()) {
        names += std::string(", runs.") + column.m_name;
    }
    return names + ", " + kSupersededColumn +
           ", samples.samples, samples.reference_samples FROM runs LEFT JOIN run_samples samples "
           "ON samples.run_id = runs.id";
}

std::string SqlType(EColumn type, ESqlDialect dialect) {
    switch (type) {
        case EColumn::Int:
            return "INTEGER";
        case EColumn::Real:
            return dialect == ESqlDialect::Sqlite ? "REAL" : "DOUBLE PRECISION";
        case EColumn::Text:
            break;
    }
    return "TEXT";
}

// Samples as text, exactly: "%.17g" gives back the very double.
std::string SamplesText(const CSampleList& samples) {
    std::string text;
    text.reserve(samples.size() * 40);
    for (const CSample& sample : samples) {
        text += FormatC("%.17g %.17g\n", sample.m_dBand12k, sample.m_dBand25k);
    }
    return text;
}

CSampleList SamplesFromText(const std::string& text) {
    CSampleList samples;
    const char* at = text.c_str();
    const char* const end = at + text.size();
    while (at < end) {
        char* next = nullptr;
        const double band12 = StrToDC(at, &next);
        if (next == at) {
            break;
        }
        at = next;
        const double band25 = StrToDC(at, &next);
        if (next == at) {
            break;
        }
        at = next;
        samples.push_back({band12, band25});
        while (at < end && (*at == '\n' || *at == ' ')) {
            ++at;
        }
    }
    return samples;
}

CSqlValue TextOrNull(const std::string& text) {
    return text.empty() ? CSqlValue::Null() : CSqlValue::Text(text);
}

// The run id, then the values of RecordColumns; its texts already decoded (ArchiveTexts).
std::vector<CSqlValue> RowValues(const CArchiveRecord& record) {
    std::vector<CSqlValue> values = {
        CSqlValue::Text(record.m_strRunId), CSqlValue::Text(record.m_job.m_strUserFile),
        CSqlValue::Int(record.m_nTank), CSqlValue::Text(RunKindWord(record.m_kind)),
        CSqlValue::Text(record.m_strStarted)};
    values.push_back(CSqlValue::Text(record.m_strEnded));
    for (const CJobColumn& job : kJobColumns) {
        values.push_back(CSqlValue::Text(record.m_job.*job.m_field));
    }
    const std::string site = SiteLine(record.m_job);
    const auto optionalInt = [&record](int CArchiveBands::*field) {
        return record.m_bands ? CSqlValue::Int((*record.m_bands).*field) : CSqlValue::Null();
    };
    const CJudgementThresholds& t = record.m_thresholds;
    const CSqlValue rest[] = {
        CSqlValue::Text(site),
        CSqlValue::Text(FoldCase(record.m_job.m_strCustName)),
        CSqlValue::Text(FoldCase(site)),
        CSqlValue::Text(record.m_strDescription),
        CSqlValue::Real(record.m_dBeginBottlePressure),
        CSqlValue::Real(record.m_dEndBottlePressure),
        CSqlValue::Real(record.m_dBeginTankPressure),
        CSqlValue::Real(record.m_dEndTankPressure),
        CSqlValue::Text(record.m_strStatus),
        CSqlValue::Int(static_cast<long long>(record.m_samples.size())),
        CSqlValue::Real(t.m_dLow),
        CSqlValue::Real(t.m_dHigh),
        CSqlValue::Real(t.m_dVar),
        CSqlValue::Int(t.m_nMax),
        CSqlValue::Real(t.m_dLeak),
        CSqlValue::Int(t.m_nReferencePoints),
        CSqlValue::Int(t.m_nPoints),
        optionalInt(&CArchiveBands::m_nFirst12k),
        optionalInt(&CArchiveBands::m_nWidth12k),
        optionalInt(&CArchiveBands::m_nFirst25k),
        optionalInt(&CArchiveBands::m_nWidth25k),
        CSqlValue::Real(record.m_dMeanRatio12k),
        CSqlValue::Real(record.m_dMeanRatio25k),
        CSqlValue::Text(record.m_strBoardKind),
        CSqlValue::Text(record.m_strBoardDevice),
        CSqlValue::Text(record.m_strVersion),
        TextOrNull(record.m_strTester),
        TextOrNull(record.m_strReplaces),
        CSqlValue::Text(FoldCase(record.m_strDescription)),
        CSqlValue::Text(SiteKey(site)),
    };
    values.insert(values.end(), std::begin(rest), std::end(rest));
    return values;
}

CArchiveRecord RecordFromRow(const CSqlRow& row) {
    CArchiveRecord record;
    std::size_t at = 0;
    auto next = [&row, &at]() -> const CSqlValue& { return row.at(at++); };
    record.m_strRunId = next().AsText();
    record.m_job.m_strUserFile = next().AsText();
    record.m_nTank = static_cast<int>(next().AsInt());
    record.m_kind = RunKindFromWord(next().AsText()).value_or(ERunKind::Reference);
    record.m_strStarted = next().AsText();
    record.m_strEnded = next().AsText();
    for (const CJobColumn& job : kJobColumns) {
        record.m_job.*job.m_field = next().AsText();
    }
    at += 3;  // the site line and the folded texts are made from the fields
    record.m_strDescription = next().AsText();
    record.m_dBeginBottlePressure = next().AsReal();
    record.m_dEndBottlePressure = next().AsReal();
    record.m_dBeginTankPressure = next().AsReal();
    record.m_dEndTankPressure = next().AsReal();
    record.m_strStatus = next().AsText();
    ++at;  // the sample count is the samples'
    CJudgementThresholds& t = record.m_thresholds;
    t.m_dLow = next().AsReal();
    t.m_dHigh = next().AsReal();
    t.m_dVar = next().AsReal();
    t.m_nMax = static_cast<int>(next().AsInt());
    t.m_dLeak = next().AsReal();
    t.m_nReferencePoints = static_cast<int>(next().AsInt());
    t.m_nPoints = static_cast<int>(next().AsInt());
    if (!row.at(at).IsNull()) {
        CArchiveBands bands;
        bands.m_nFirst12k = static_cast<int>(row.at(at).AsInt());
        bands.m_nWidth12k = static_cast<int>(row.at(at + 1).AsInt());
        bands.m_nFirst25k = static_cast<int>(row.at(at + 2).AsInt());
        bands.m_nWidth25k = static_cast<int>(row.at(at + 3).AsInt());
        record.m_bands = bands;
    }
    at += 4;
    record.m_dMeanRatio12k = next().AsReal();
    record.m_dMeanRatio25k = next().AsReal();
    record.m_strBoardKind = next().AsText();
    record.m_strBoardDevice = next().AsText();
    record.m_strVersion = next().AsText();
    record.m_strTester = next().AsText();
    record.m_strReplaces = next().AsText();
    at += 2;  // the folded description and the site's key are made from the fields
    record.m_bSuperseded = next().AsInt() != 0;
    record.m_samples = SamplesFromText(next().AsText());
    record.m_reference = SamplesFromText(next().AsText());
    return record;
}

// A run kept again (a later save, an import, Save As, a moved job) updates its record, which
// then names the job's latest file.
std::string UpsertStatement() {
    std::string names = "run_id";
    std::string marks = "?";
    std::string updates;
    for (const CColumn& column : RecordColumns()) {
        const std::string name = column.m_name;
        names += ", " + name;
        marks += ", ?";
        updates += updates.empty() ? "" : ", ";
        updates += IsIdentityColumn(column)
                       ? name + " = COALESCE(excluded." + name + ", runs." + name + ")"
                       : name + " = excluded." + name;
    }
    return "INSERT INTO runs (" + names + ") VALUES (" + marks +
           ") ON CONFLICT (run_id) DO UPDATE SET " + updates + " RETURNING id";
}

// The tables of one version, as made by an empty archive.
void MakeSchema(CSqlLink& link) {
    const ESqlDialect dialect = link.Dialect();
    std::string runs = "CREATE TABLE runs (id ";
    runs += dialect == ESqlDialect::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
    runs +=
        ", user_file TEXT NOT NULL, tank INTEGER NOT NULL, kind TEXT NOT NULL, "
        "started TEXT NOT NULL";
    for (const CColumn& column : Version1Columns()) {
        runs += std::string(", ") + column.m_name + " " + SqlType(column.m_type, dialect);
    }
    runs += ", UNIQUE (user_file, tank, kind, started))";
    link.Execute(runs);
    link.Execute(std::string("CREATE TABLE run_samples (run_id ") +
                 (dialect == ESqlDialect::Sqlite ? "INTEGER" : "BIGINT") +
                 " PRIMARY KEY REFERENCES runs (id), samples TEXT NOT NULL, reference_samples "
                 "TEXT NOT NULL)");
    link.Execute("CREATE INDEX runs_started ON runs (started)");
    link.Execute("CREATE INDEX runs_site_tank ON runs (site_folded, tank, started)");
    link.Execute("CREATE INDEX runs_status ON runs (status, started)");
    if (dialect == ESqlDialect::Sqlite) {
        // What waits for the company's server; seq grows with every save of the same run, so a
        // send removes only what it sent.
        link.Execute(
            "CREATE TABLE outbox (user_file TEXT NOT NULL, tank INTEGER NOT NULL, kind TEXT NOT "
            "NULL, started TEXT NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (user_file, tank, "
            "kind, started))");
    }
}

// The runs' tables as the second version keeps them, made beside the first version's under a
// name of their own (SQLite cannot drop the first version's key from its table).
void MakeVersion2Runs(CSqlLink& link, const std::string& name) {
    std::string runs = "CREATE TABLE " + name +
                       " (id INTEGER PRIMARY KEY, run_id TEXT NOT NULL UNIQUE, user_file TEXT NOT "
                       "NULL, tank INTEGER NOT NULL, kind TEXT NOT NULL, started TEXT NOT NULL";
    for (const CColumn& column : Version1Columns()) {
        runs += std::string(", ") + column.m_name + " " + SqlType(column.m_type, link.Dialect());
    }
    for (const CColumn& column : kIdentityColumns) {
        runs += std::string(", ") + column.m_name + " " + SqlType(column.m_type, link.Dialect());
    }
    link.Execute(runs + ")");
}

// Version 2: runs are known by their run id, name their tester and the run they replaced. The
// runs kept so far get the ids their jobs derive now (from kind, tank and samples), so that
// taking their jobs in again adds nothing; copies of one run under several user files or
// starts (Save As, a folder taken in through a link, a reference saved again after its test)
// become the one run they are, kept as it was written last. The queue follows the run ids.
void AddRunIdentity(CSqlLink& link) {
    const ESqlDialect dialect = link.Dialect();
    if (dialect == ESqlDialect::Sqlite) {
        link.Execute("ALTER TABLE runs ADD COLUMN run_id TEXT");
    } else {
        link.Execute(
            "ALTER TABLE runs ADD COLUMN run_id TEXT, ADD COLUMN tester TEXT, ADD COLUMN "
            "replaces TEXT");
    }
    const auto rows = link.Query(
        "SELECT runs.id, runs.user_file, runs.tank, runs.kind, runs.started, samples.samples "
        "FROM runs LEFT JOIN run_samples samples ON samples.run_id = runs.id ORDER BY runs.id");
    for (const CSqlRow& row : rows) {
        const long long id = row[0].AsInt();
        std::string kind = row[3].AsText();
        // A run of no job (a capture without a window) is never taken in again; its start keeps
        // apart two runs of the same samples.
        if (row[1].AsText().empty()) {
            kind += " at " + row[4].AsText();
        }
        const std::string runId =
            DerivedRunId(kind, static_cast<int>(row[2].AsInt()), SamplesFromText(row[5].AsText()));
        link.Execute("UPDATE runs SET run_id = ? WHERE id = ?",
                     {CSqlValue::Text(runId), CSqlValue::Int(id)});
    }
    if (dialect == ESqlDialect::Sqlite) {
        link.Execute("CREATE TABLE outbox_v2 (run_id TEXT PRIMARY KEY, seq INTEGER NOT NULL)");
        link.Execute(
            "INSERT INTO outbox_v2 (run_id, seq) SELECT runs.run_id, max(outbox.seq) FROM outbox "
            "JOIN runs ON runs.user_file = outbox.user_file AND runs.tank = outbox.tank AND "
            "runs.kind = outbox.kind AND runs.started = outbox.started GROUP BY runs.run_id");
        link.Execute("DROP TABLE outbox");
        link.Execute("ALTER TABLE outbox_v2 RENAME TO outbox");
    }
    // The copies of a run written before the last one go.
    link.Execute(
        "DELETE FROM run_samples WHERE run_id IN (SELECT id FROM runs WHERE id NOT IN (SELECT "
        "max(id) FROM runs GROUP BY run_id))");
    link.Execute("DELETE FROM runs WHERE id NOT IN (SELECT max(id) FROM runs GROUP BY run_id)");
    if (dialect == ESqlDialect::Sqlite) {
        MakeVersion2Runs(link, "runs_v2");
        std::string names = "id, run_id, user_file, tank, kind, started";
        for (const CColumn& column : Version1Columns()) {
            names += std::string(", ") + column.m_name;
        }
        link.Execute("INSERT INTO runs_v2 (" + names + ") SELECT " + names + " FROM runs");
        link.Execute("DROP TABLE runs");
        link.Execute("ALTER TABLE runs_v2 RENAME TO runs");
        link.Execute("CREATE INDEX runs_started ON runs (started)");
        link.Execute("CREATE INDEX runs_site_tank ON runs (site_folded, tank, started)");
        link.Execute("CREATE INDEX runs_status ON runs (status, started)");
    } else {
        link.Execute("ALTER TABLE runs ALTER COLUMN run_id SET NOT NULL");
        for (const CSqlRow& key :
             link.Query("SELECT conname FROM pg_constraint WHERE conrelid = 'runs'::regclass AND "
                        "contype = 'u'")) {
            link.Execute("ALTER TABLE runs DROP CONSTRAINT \"" + key[0].AsText() + "\"");
        }
        link.Execute("ALTER TABLE runs ADD CONSTRAINT runs_run_id_key UNIQUE (run_id)");
    }
    link.Execute("CREATE INDEX runs_replaces ON runs (replaces)");
}

// Version 3: texts searched through Unicode's case folding, made by this program for both
// backends alike, and a tank's history found by its whole site. The kept texts are decoded as
// job texts, so that a server takes what waits in the queue; the user file, part of a run's key,
// stays as it was. A queued record the server refused is set aside with the reason.
void FoldTexts(CSqlLink& link) {
    const ESqlDialect dialect = link.Dialect();
    for (const CColumn& column : kFoldColumns) {
        link.Execute(std::string("ALTER TABLE runs ADD COLUMN ") + column.m_name + " " +
                     SqlType(column.m_type, dialect));
    }
    // Only the columns this step knows: later versions add others.
    std::string select =
        "SELECT id, description, status, board_kind, board_device, program_version";
    for (const CJobColumn& job : kJobColumns) {
        select += std::string(", ") + job.m_name;
    }
    // Many rows to a statement: a server far away would take a round trip for each.
    std::vector<std::string> columns = {"description", "status", "board_kind", "board_device",
                                        "program_version"};
    for (const CJobColumn& job : kJobColumns) {
        columns.push_back(job.m_name);
    }
    for (const char* made :
         {"site", "customer_folded", "site_folded", "description_folded", "site_key"}) {
        columns.push_back(made);
    }
    constexpr std::size_t kRowsAtOnce = 200;
    const auto update = [&link, &columns](const std::vector<std::vector<CSqlValue>>& rows) {
        if (rows.empty()) {
            return;
        }
        // VALUES names its columns column1, column2, ... on both backends; column1 is the id.
        std::string sql = "UPDATE runs SET ";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            sql += (c == 0 ? "" : ", ") + columns[c] + " = v.column" + std::to_string(c + 2);
        }
        sql += " FROM (VALUES ";
        std::vector<CSqlValue> values;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            sql += r == 0 ? "(" : ", (";
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                sql += c == 0 ? "?" : ", ?";
            }
            sql += ")";
            values.insert(values.end(), rows[r].begin(), rows[r].end());
        }
        link.Execute(sql + ") AS v WHERE runs.id = CAST(v.column1 AS BIGINT)", values);
    };
    std::vector<std::vector<CSqlValue>> pending;
    for (const CSqlRow& row : link.Query(select + " FROM runs")) {
        CArchiveRecord record;
        std::size_t at = 1;
        for (std::string* text :
             {&record.m_strDescription, &record.m_strStatus, &record.m_strBoardKind,
              &record.m_strBoardDevice, &record.m_strVersion}) {
            *text = row.at(at++).AsText();
        }
        for (const CJobColumn& job : kJobColumns) {
            record.m_job.*job.m_field = row.at(at++).AsText();
        }
        record = ArchiveTexts(record);
        std::vector<CSqlValue> values = {CSqlValue::Text(row.at(0).AsText())};
        for (const std::string* text :
             {&record.m_strDescription, &record.m_strStatus, &record.m_strBoardKind,
              &record.m_strBoardDevice, &record.m_strVersion}) {
            values.push_back(CSqlValue::Text(*text));
        }
        for (const CJobColumn& job : kJobColumns) {
            values.push_back(CSqlValue::Text(record.m_job.*job.m_field));
        }
        const std::string site = SiteLine(record.m_job);
        for (const std::string& text : {site, FoldCase(record.m_job.m_strCustName), FoldCase(site),
                                        FoldCase(record.m_strDescription), SiteKey(site)}) {
            values.push_back(CSqlValue::Text(text));
        }
        pending.push_back(std::move(values));
        if (pending.size() == kRowsAtOnce) {
            update(pending);
            pending.clear();
        }
    }
    update(pending);
    link.Execute("DROP INDEX runs_site_tank");
    link.Execute("CREATE INDEX runs_site_key ON runs (site_key, tank, started)");
    if (dialect == ESqlDialect::Sqlite) {
        link.Execute("ALTER TABLE outbox ADD COLUMN refused TEXT");
    }
}

// The steps from each version to the next; step i makes version i + 1 of version i.
using CMigration = void (*)(CSqlLink&);
const CMigration kMigrations[] = {MakeSchema, AddRunIdentity, FoldTexts};
static_assert(std::size(kMigrations) == kArchiveSchemaVersion);

int StoredVersion(CSqlLink& link) {
    if (!link.HasTable("schema_version")) {
        return 0;
    }
    const auto rows = link.Query("SELECT max(version) FROM schema_version");
    return rows.empty() || rows.front().empty() ? 0 : static_cast<int>(rows.front()[0].AsInt());
}

void RefuseNewer(CSqlLink& link, int version) {
    if (version > kArchiveSchemaVersion) {
        throw CArchiveError(link.Where() + " was made by a newer Zevodu (archive version " +
                            std::to_string(version) + "; this one reads up to " +
                            std::to_string(kArchiveSchemaVersion) +
                            "). It is left as it is; use that version or a newer one.");
    }
}

// An archive file that exists is read first through a read-only link, so that one made by a newer
// program is refused with the file and its write-ahead log exactly as they were: a read-write
// link would merge the log into the file on closing. What cannot be read so is left to the
// read-write opening to tell.
void RefuseNewerFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    int version = 0;
    std::unique_ptr<CSqlLink> look;
    try {
        look = OpenSqliteLink(path, ESqliteAccess::ReadOnly);
        version = StoredVersion(*look);
    } catch (const CArchiveError&) {
        return;
    }
    RefuseNewer(*look, version);
}

}  // namespace

// Brings the tables to the version, this program's unless a test asks for an older one. A newer
// archive is refused before anything is written to it.
void MigrateArchive(CSqlLink& link, int target) {
    target = std::min(target, kArchiveSchemaVersion);
    const int seen = StoredVersion(link);
    RefuseNewer(link, seen);
    if (seen >= target) {
        return;
    }
    if (link.Dialect() == ESqlDialect::Sqlite) {
        UseWriteAheadLog(link);
    }
    CSqlWrite write(link);
    if (link.Dialect() == ESqlDialect::Postgres) {
        // Two testers starting on an empty server: one makes the tables, the other waits.
        link.Query("SELECT pg_advisory_xact_lock(7301962)");
    }
    const int version = StoredVersion(link);
    RefuseNewer(link, version);
    if (version == 0) {
        link.Execute("CREATE TABLE schema_version (version INTEGER NOT NULL)");
    }
    for (int step = version; step < target; ++step) {
        kMigrations[step](link);
    }
    if (version < target) {
        link.Execute("DELETE FROM schema_version");
        link.Execute("INSERT INTO schema_version (version) VALUES (?)", {CSqlValue::Int(target)});
    }
    write.Commit();
}

namespace {

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return text;
}

// One archive over one database.
class CSqlArchive : public CArchive {
public:
    explicit CSqlArchive(std::unique_ptr<CSqlLink> link) : m_link(std::move(link)) {
        MigrateArchive(*m_link);
        if (m_link->Dialect() == ESqlDialect::Sqlite) {
            UseWriteAheadLog(*m_link);
        }
    }

    void Save(const std::vector<CArchiveRecord>& records, ESend) override { Store(records, false); }

    // Saves and, with queue, marks the records as waiting for the server.
    void Store(const std::vector<CArchiveRecord>& given, bool queue) {
        const std::string upsert = UpsertStatement();
        CSqlWrite write(*m_link);
        for (const CArchiveRecord& raw : given) {
            if (raw.m_strRunId.empty()) {
                throw CArchiveError(m_link->Where() + " keeps no run without its run id");
            }
            // Both archives hold the same well-formed texts: a server refuses what is not UTF-8.
            const CArchiveRecord record = ArchiveTexts(raw);
            const auto id = m_link->Query(upsert, RowValues(record));
            if (id.empty()) {
                throw CArchiveError(m_link->Where() + " did not keep a run");
            }
            m_link->Execute(
                "INSERT INTO run_samples (run_id, samples, reference_samples) VALUES (?, ?, ?) "
                "ON CONFLICT (run_id) DO UPDATE SET samples = excluded.samples, "
                "reference_samples = excluded.reference_samples",
                {CSqlValue::Int(id.front().front().AsInt()),
                 CSqlValue::Text(SamplesText(record.m_samples)),
                 CSqlValue::Text(SamplesText(record.m_reference))});
            if (queue) {
                m_link->Execute(
                    "INSERT INTO outbox (run_id, seq) VALUES (?, 1) ON CONFLICT (run_id) DO "
                    "UPDATE SET seq = outbox.seq + 1, refused = NULL",
                    {CSqlValue::Text(record.m_strRunId)});
            }
        }
        write.Commit();
    }

    std::vector<CArchiveRecord> Search(const CArchiveQuery& query) override {
        const char* contains = m_link->Dialect() == ESqlDialect::Sqlite ? "instr" : "strpos";
        std::string sql = SelectRecords() + " WHERE 1 = 1";
        std::vector<CSqlValue> params;
        auto add = [&sql, &params](const std::string& condition, CSqlValue value) {
            sql += " AND " + condition;
            params.push_back(std::move(value));
        };
        if (!query.m_strCustomer.empty()) {
            add(std::string(contains) + "(customer_folded, ?) > 0",
                CSqlValue::Text(FoldCase(query.m_strCustomer)));
        }
        if (!query.m_strSite.empty()) {
            add(std::string(contains) + "(site_folded, ?) > 0",
                CSqlValue::Text(FoldCase(query.m_strSite)));
        }
        if (!query.m_strSiteIs.empty()) {
            add("site_key = ?", CSqlValue::Text(SiteKey(query.m_strSiteIs)));
        }
        if (!query.m_strText.empty()) {
            const std::string any = std::string("(") + contains + "(customer_folded, ?) > 0 OR " +
                                    contains + "(site_folded, ?) > 0 OR " + contains +
                                    "(description_folded, ?) > 0)";
            const std::string folded = FoldCase(query.m_strText);
            add(any, CSqlValue::Text(folded));
            params.push_back(CSqlValue::Text(folded));
            params.push_back(CSqlValue::Text(folded));
        }
        if (query.m_tank) {
            add("tank = ?", CSqlValue::Int(*query.m_tank));
        }
        if (!query.m_strVerdict.empty()) {
            add("upper(status) = ?", CSqlValue::Text(Upper(query.m_strVerdict)));
        }
        if (!query.m_strSince.empty()) {
            add("started >= ?", CSqlValue::Text(query.m_strSince));
        }
        if (!query.m_strUntil.empty()) {
            // Any time of that day sorts before its date followed by "U".
            add("started < ?", CSqlValue::Text(query.m_strUntil + "U"));
        }
        if (query.m_kind) {
            add("kind = ?", CSqlValue::Text(RunKindWord(*query.m_kind)));
        }
        if (!query.m_strBefore.empty()) {
            add("started < ?", CSqlValue::Text(query.m_strBefore));
        }
        if (!query.m_strNotRun.empty()) {
            add("runs.run_id <> ?", CSqlValue::Text(query.m_strNotRun));
        }
        if (query.m_bCurrentOnly) {
            sql += std::string(" AND NOT ") + kSuperseded;
        }
        // SQLite would walk the date index to save the sort and fetch every row at random;
        // matches are few, so it scans and sorts them (a date range still uses the index).
        const std::string started =
            m_link->Dialect() == ESqlDialect::Sqlite ? "+runs.started" : "runs.started";
        sql += query.m_bNewestFirst ? " ORDER BY " + started + " DESC, runs.id DESC"
                                    : " ORDER BY " + started + ", runs.id";
        if (query.m_nLimit > 0) {
            sql += " LIMIT ?";
            params.push_back(CSqlValue::Int(static_cast<long long>(query.m_nLimit)));
        }
        std::vector<CArchiveRecord> records;
        for (const CSqlRow& row : m_link->Query(sql, params)) {
            records.push_back(RecordFromRow(row));
        }
        return records;
    }

    long long Count() override {
        const auto rows = m_link->Query("SELECT count(*) FROM runs");
        return rows.empty() ? 0 : rows.front().front().AsInt();
    }

    long long QueuedCount() override {
        if (m_link->Dialect() != ESqlDialect::Sqlite) {
            return 0;
        }
        const auto rows = m_link->Query("SELECT count(*) FROM outbox");
        return rows.empty() ? 0 : rows.front().front().AsInt();
    }

    std::vector<CRefusedRun> RefusedRuns() override {
        std::vector<CRefusedRun> refused;
        if (m_link->Dialect() != ESqlDialect::Sqlite) {
            return refused;
        }
        const auto keys = m_link->Query(
            "SELECT run_id, seq, refused FROM outbox WHERE refused IS NOT NULL ORDER BY rowid");
        for (const CSqlRow& key : keys) {
            const auto rows = m_link->Query(SelectRecords() + " WHERE runs.run_id = ?", {key[0]});
            if (!rows.empty()) {
                refused.push_back({RecordFromRow(rows.front()), key[2].AsText()});
            }
        }
        return refused;
    }

    // Sends the queued records to server in batches, each removed only once the server holds
    // it as it was sent. A record the server refuses for what it holds is set aside with the
    // reason and the others go on; what was set aside is tried again after them.
    std::size_t SendQueued(CSqlArchive& server) {
        constexpr int kBatch = 200;
        const std::string keyColumns = "SELECT run_id, seq FROM outbox";
        std::size_t sent = 0;
        for (;;) {
            const auto keys =
                m_link->Query(keyColumns + " WHERE refused IS NULL ORDER BY rowid LIMIT ?",
                              {CSqlValue::Int(kBatch)});
            if (keys.empty()) {
                break;
            }
            sent += Deliver(server, keys);
        }
        // Once each send: a server put right takes them, one still refusing costs a statement.
        const auto setAside =
            m_link->Query(keyColumns + " WHERE refused IS NOT NULL ORDER BY rowid");
        for (std::size_t at = 0; at < setAside.size(); at += kBatch) {
            const auto end = setAside.begin() +
                             static_cast<std::ptrdiff_t>(std::min(setAside.size(), at + kBatch));
            sent += Deliver(server, std::vector<CSqlRow>(
                                        setAside.begin() + static_cast<std::ptrdiff_t>(at), end));
        }
        return sent;
    }

    std::string Where() const override { return m_link->Where(); }

private:
    // Sends the records of the outbox's keys (run id, seq) in one transaction, or each
    // alone when the server refuses one of them; how many the server took.
    std::size_t Deliver(CSqlArchive& server, const std::vector<CSqlRow>& keys) {
        std::vector<CSqlRow> found;
        std::vector<CSqlRow> gone;
        std::vector<CArchiveRecord> records;
        const std::string select = SelectRecords() + " WHERE runs.run_id = ?";
        for (const CSqlRow& key : keys) {
            const auto rows = m_link->Query(select, {key[0]});
            if (!rows.empty()) {
                found.push_back(key);
                records.push_back(RecordFromRow(rows.front()));
            } else {
                gone.push_back(key);
            }
        }
        try {
            server.Store(records, false);
            Dequeue(keys, {});
            return records.size();
        } catch (const CArchiveRefusal&) {
        }
        Dequeue(gone, {});
        std::size_t taken = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            try {
                server.Store({records[i]}, false);
                Dequeue({found[i]}, {});
                ++taken;
            } catch (const CArchiveRefusal& refusal) {
                Dequeue({found[i]}, refusal.what());
            }
        }
        return taken;
    }

    // Removes the keys from the outbox, or with a reason sets them aside, unless the run was
    // saved again meanwhile (its seq grew): that newer save still waits.
    void Dequeue(const std::vector<CSqlRow>& keys, const std::string& refused) {
        CSqlWrite write(*m_link);
        for (const CSqlRow& key : keys) {
            std::vector<CSqlValue> values = key;
            if (refused.empty()) {
                m_link->Execute("DELETE FROM outbox WHERE run_id = ? AND seq = ?", values);
            } else {
                values.insert(values.begin(), CSqlValue::Text(refused));
                m_link->Execute("UPDATE outbox SET refused = ? WHERE run_id = ? AND seq = ?",
                                values);
            }
        }
        write.Commit();
    }

    std::unique_ptr<CSqlLink> m_link;
};

// The company's server with the local file as its queue: every save lands in the file first,
// so a server that cannot be reached loses nothing; it is sent when the server answers.
class CQueuedArchive : public CArchive {
public:
    CQueuedArchive(std::unique_ptr<CSqlArchive> local, std::string url,
                   const CServerDeadlines& deadlines)
        : m_local(std::move(local)), m_strUrl(std::move(url)), m_deadlines(deadlines) {}

    void Save(const std::vector<CArchiveRecord>& records, ESend send) override {
        m_local->Store(records, true);
        if (send == ESend::later) {
            return;
        }
        // A server that did not answer is left alone until a Sync reaches it: an import of a
        // thousand jobs waits for one deadline, not a thousand.
        if (m_bServerAway) {
            return;
        }
        try {
            Sync();
            m_strServerProblem.clear();
        } catch (const CArchiveError& error) {
            m_strServerProblem = error.what();
        }
    }

    // What waits is sent first, so that the server answers with this tester's runs too.
    std::vector<CArchiveRecord> Search(const CArchiveQuery& query) override {
        Sync();
        return Server().Search(query);
    }
    long long Count() override {
        Sync();
        return Server().Count();
    }
    long long QueuedCount() override { return m_local->QueuedCount(); }
    std::vector<CRefusedRun> RefusedRuns() override { return m_local->RefusedRuns(); }

    std::size_t Sync() override {
        try {
            const std::size_t sent = m_local->SendQueued(Server());
            m_bServerAway = false;
            return sent;
        } catch (const CArchiveError&) {
            // A broken connection is made again at the next try.
            m_server.reset();
            m_bServerAway = true;
            throw;
        }
    }
    std::string ServerProblem() const override { return m_strServerProblem; }
    std::string Where() const override {
        return m_server ? m_server->Where() : "the archive server";
    }

private:
    CSqlArchive& Server() {
        if (!m_server) {
            m_server = std::make_unique<CSqlArchive>(OpenPostgresLink(m_strUrl, m_deadlines));
        }
        return *m_server;
    }

    std::unique_ptr<CSqlArchive> m_local;
    std::string m_strUrl;
    CServerDeadlines m_deadlines;
    std::unique_ptr<CSqlArchive> m_server;
    std::string m_strServerProblem;
    bool m_bServerAway = false;
};

}  // namespace

const char* RunKindWord(ERunKind kind) {
    return kind == ERunKind::Test ? "test" : "reference";
}

std::optional<ERunKind> RunKindFromWord(const std::string& word) {
    if (word == "test") {
        return ERunKind::Test;
    }
    if (word == "reference") {
        return ERunKind::Reference;
    }
    return std::nullopt;
}

std::string SiteLine(const CJobData& job) {
    std::string stateZip = job.m_strSiteState;
    if (!job.m_strSiteZip.empty()) {
        stateZip += (stateZip.empty() ? "" : " ") + job.m_strSiteZip;
    }
    std::string line;
    for (const std::string* part : std::initializer_list<const std::string*>{
             &job.m_strSiteAddress, &job.m_strSiteCity, &stateZip}) {
        if (!part->empty()) {
            line += (line.empty() ? "" : ", ") + *part;
        }
    }
    return line;
}

std::string SiteKey(const std::string& siteLine) {
    const std::string folded = FoldCase(siteLine);
    std::string key;
    std::string part;
    auto endPart = [&key, &part] {
        while (!part.empty() && part.back() == ' ') {
            part.pop_back();
        }
        if (!part.empty()) {
            key += (key.empty() ? "" : ", ") + part;
        }
        part.clear();
    };
    for (const char c : folded) {
        if (c == ',') {
            endPart();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!part.empty() && part.back() != ' ') {
                part += ' ';
            }
        } else {
            part += c;
        }
    }
    endPart();
    return key;
}

CArchiveRecord ArchiveTexts(const CArchiveRecord& record, std::vector<std::string>* notes) {
    CArchiveRecord decoded = record;
    // name: the text's, spaced; the tank's own texts name the tank too.
    auto decode = [notes](std::string& text, std::string name) {
        bool replaced = false;
        text = JobTextUtf8(text, &replaced);
        if (replaced && notes != nullptr) {
            std::replace(name.begin(), name.end(), '_', ' ');
            notes->push_back("the " + name +
                             " held a NUL or a byte that is no character; the archive keeps "
                             "U+FFFD in its place");
        }
    };
    for (const CJobColumn& job : kJobColumns) {
        decode(decoded.m_job.*job.m_field, job.m_name);
    }
    decode(decoded.m_job.m_strUserFile, "user_file");
    decode(decoded.m_strDescription, decoded.m_nTank > 0
                                         ? "description of tank " + std::to_string(decoded.m_nTank)
                                         : "description");
    decode(decoded.m_strStatus, "status");
    decode(decoded.m_strBoardKind, "board_kind");
    decode(decoded.m_strBoardDevice, "board_device");
    decode(decoded.m_strVersion, "program_version");
    return decoded;
}

std::optional<CArchiveRecord> CArchive::PreviousTest(const std::string& site, int tank,
                                                     const std::string& before,
                                                     const std::string& notRun) {
    if (SiteKey(site).empty()) {
        return std::nullopt;
    }
    CArchiveQuery query;
    query.m_strSiteIs = site;
    query.m_tank = tank;
    query.m_kind = ERunKind::Test;
    query.m_strBefore = before;
    query.m_strNotRun = notRun;
    // A test a later one replaced (a cancelled run, a retest) said nothing that still holds.
    query.m_bCurrentOnly = true;
    query.m_bNewestFirst = true;
    query.m_nLimit = 1;
    std::vector<CArchiveRecord> found = Search(query);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::vector<CArchiveRecord> CArchive::History(const std::string& site, int tank) {
    // Without a site every tank of that number would match.
    if (SiteKey(site).empty()) {
        return {};
    }
    CArchiveQuery query;
    query.m_strSiteIs = site;
    query.m_tank = tank;
    return Search(query);
}

std::string DataHome() {
    return DataHomeFolder();
}

std::string ArchiveFileIn(const std::string& dataHome) {
    return ArchiveFileUnder(dataHome);
}

CArchiveConfig CArchiveConfig::Read(const CProfileReader& profile) {
    CArchiveConfig config;
    const std::string home = DataHome();
    config.m_strFile = home.empty() ? std::string() : ArchiveFileIn(home);
    config.m_strUrl = profile.GetProfileString("Archive", "Url", "");
    return config;
}

std::unique_ptr<CArchive> OpenSqliteArchive(const std::string& path) {
    RefuseNewerFile(path);
    return std::make_unique<CSqlArchive>(OpenSqliteLink(path));
}

// A command-line mode meets at most one connection and one statement that time out.
static_assert(CServerDeadlines{}.m_connect + CServerDeadlines{}.m_statement <=
              std::chrono::seconds(15));

std::unique_ptr<CArchive> OpenServerArchive(const std::string& url,
                                            const CServerDeadlines& deadlines) {
    return std::make_unique<CSqlArchive>(OpenPostgresLink(url, deadlines));
}

std::unique_ptr<CArchive> OpenArchive(const CArchiveConfig& config) {
    if (config.m_strFile.empty()) {
        throw CArchiveError(
            "there is no folder for the archive: neither XDG_DATA_HOME nor HOME is set");
    }
    if (!config.m_strUrl.empty()) {
        if (const std::string problem = ServerUrlProblem(config.m_strUrl); !problem.empty()) {
            throw CArchiveError(problem);
        }
    }
    RefuseNewerFile(config.m_strFile);
    auto local = std::make_unique<CSqlArchive>(OpenSqliteLink(config.m_strFile));
    if (config.m_strUrl.empty()) {
        return local;
    }
    return std::make_unique<CQueuedArchive>(std::move(local), config.m_strUrl, config.m_deadlines);
}

}  // namespace zv
