#include <algorithm>
#include <chrono>
#include <utility>

#include "archive/archive.h"
#include "archive/archive_rows.h"
#include "archive/archive_schema.h"
#include "archive/sql_link.h"
#include "archive/text_fold.h"

namespace zv {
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
        if (!query.m_runIds.empty()) {
            sql += " AND runs.run_id IN (?";
            for (std::size_t i = 1; i < query.m_runIds.size(); ++i) {
                sql += ", ?";
            }
            sql += ")";
            for (const std::string& id : query.m_runIds) {
                params.push_back(CSqlValue::Text(id));
            }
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
        const std::vector<CSqlRow> rows = m_link->Query(sql, params);
        // Reserved: a record's samples are deques, which a growing vector copies rather than
        // moves.
        std::vector<CArchiveRecord> records;
        records.reserve(rows.size());
        for (const CSqlRow& row : rows) {
            records.push_back(RecordFromRow(row));
        }
        return records;
    }

    std::vector<CArchiveListing> ListRuns() override {
        const std::vector<CSqlRow> rows = m_link->Query(SelectListing(m_link->Dialect()));
        std::vector<CArchiveListing> listing;
        listing.reserve(rows.size());
        for (const CSqlRow& row : rows) {
            CArchiveListing run;
            run.m_record = RecordFromRow(row, ERowSamples::Mark);
            run.m_strSamplesMark = row.back().AsText();
            listing.push_back(std::move(run));
        }
        return listing;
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
    std::vector<CArchiveListing> ListRuns() override {
        Sync();
        return Server().ListRuns();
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

