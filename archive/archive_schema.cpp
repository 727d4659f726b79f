#include "archive/archive_schema.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "archive/archive_rows.h"
#include "archive/text_fold.h"
#include "job/run_identity.h"

namespace zv {
namespace {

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

}  // namespace

// A read-write link would merge the log into the file on closing.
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

}  // namespace zv
