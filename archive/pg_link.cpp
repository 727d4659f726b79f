#include <libpq-fe.h>

#include <cstring>
#include <utility>

#include "archive/archive.h"
#include "archive/sql_link.h"
#include "base/c_locale.h"

namespace zv {
namespace {

// Without a timeout of its own, a server that does not answer would hold a save for minutes.
constexpr const char* kConnectTimeoutSeconds = "10";

// libpq's message on one line: its hint lines follow after a space.
std::string Trimmed(const std::string& message) {
    std::string text;
    for (const char c : message) {
        if (c == '\n' || c == '\t' || c == '\r') {
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// "?" to "$1", "$2", ... in our own statements (which hold no "?" inside quotes).
std::string Numbered(const std::string& sql) {
    std::string text;
    int next = 1;
    for (const char c : sql) {
        if (c == '?') {
            text += "$" + std::to_string(next++);
        } else {
            text += c;
        }
    }
    return text;
}

class CResult {
public:
    explicit CResult(PGresult* result) : m_result(result) {}
    ~CResult() { PQclear(m_result); }
    CResult(const CResult&) = delete;
    CResult& operator=(const CResult&) = delete;
    PGresult* Get() const { return m_result; }

private:
    PGresult* m_result;
};

class CPostgresLink : public CSqlLink {
public:
    explicit CPostgresLink(const std::string& url) {
        if (const std::string problem = ServerUrlProblem(url); !problem.empty()) {
            throw CArchiveError(problem);
        }
        // The URL's own connect_timeout, when it has one, comes later and wins.
        const char* keywords[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
        const char* values[] = {kConnectTimeoutSeconds, url.c_str(), "UTF8", nullptr};
        m_conn = PQconnectdbParams(keywords, values, 1);
        if (m_conn == nullptr) {
            throw CArchiveError("the archive server could not be reached: out of memory");
        }
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string why = Trimmed(PQerrorMessage(m_conn));
            PQfinish(m_conn);
            m_conn = nullptr;
            throw CArchiveError("the archive server could not be reached: " + why);
        }
        // The server's notices (a table dropped along, ...) are no news to the user.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        const char* db = PQdb(m_conn);
        const char* host = PQhost(m_conn);
        m_strWhere = std::string("the archive server (database ") + (db ? db : "?") + " on " +
                     (host ? host : "?") + ")";
    }
    ~CPostgresLink() override { PQfinish(m_conn); }

    ESqlDialect Dialect() const override { return ESqlDialect::Postgres; }
    std::string Where() const override { return m_strWhere; }

    void BeginWrite() override { Execute("BEGIN", {}); }
    void Commit() override { Execute("COMMIT", {}); }
    void Rollback() noexcept override {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            PQclear(PQexec(m_conn, "ROLLBACK"));
        }
    }
    bool HasTable(const std::string& name) override {
        const auto rows = Query("SELECT to_regclass(?) IS NOT NULL", {CSqlValue::Text(name)});
        return !rows.empty() && rows.front().front().AsText() == "t";
    }

private:
    void Run(const std::string& sql, const std::vector<CSqlValue>& params,
             std::vector<CSqlRow>* rows) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (!params[i].IsNull()) {
                texts[i] = params[i].AsText();
                values[i] = texts[i].c_str();
            }
        }
        CResult result(PQexecParams(m_conn, Numbered(sql).c_str(), static_cast<int>(params.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(result.Get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string why = Trimmed(PQerrorMessage(m_conn));
            throw CArchiveError(m_strWhere +
                                (PQstatus(m_conn) == CONNECTION_BAD ? " cannot be reached: "
                                                                    : " refused a statement: ") +
                                why);
        }
        if (rows == nullptr) {
            return;
        }
        const int count = PQntuples(result.Get());
        const int columns = PQnfields(result.Get());
        rows->reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            CSqlRow row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                row.push_back(PQgetisnull(result.Get(), r, c)
                                  ? CSqlValue::Null()
                                  : CSqlValue::Text(PQgetvalue(result.Get(), r, c)));
            }
            rows->push_back(std::move(row));
        }
    }

    PGconn* m_conn = nullptr;
    std::string m_strWhere;
};

}  // namespace

std::string ServerUrlProblem(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (options == nullptr) {
        // libpq's message may quote a piece of the string, which is not repeated anywhere.
        PQfreemem(error);
        return "[Archive] Url is no libpq connection URI or string";
    }
    std::string problem;
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr &&
            *option->val != '\0') {
            problem =
                "[Archive] Url carries a password; the settings file is no place for one. Remove "
                "it and put it in the password file (~/.pgpass, or the file PGPASSFILE names), "
                "which libpq reads by itself";
        }
    }
    PQconninfoFree(options);
    return problem;
}

std::unique_ptr<CSqlLink> OpenPostgresLink(const std::string& url) {
    return std::make_unique<CPostgresLink>(url);
}

}  // namespace zv
