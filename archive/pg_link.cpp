#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "archive/archive.h"
#include "archive/sql_link.h"
#include "base/c_locale.h"

namespace zv {
namespace {

using Clock = std::chrono::steady_clock;

// Keepalives notice a network cut while the connection rests between saves; the URL may set
// its own, but not the encoding, which comes after it. The server's own limit on a statement
// (a lock waited for, a slow disk) is set once connected; the program's deadlines hold even when
// the server says nothing at all.
const char* const kKeywords[] = {
    "keepalives",       "keepalives_idle", "keepalives_interval", "keepalives_count",
    "tcp_user_timeout", "dbname",          "client_encoding",     nullptr};
const char* const kValues[] = {"1", "10", "5", "3", "10000", nullptr, "UTF8", nullptr};
constexpr std::size_t kUrlAt = 5;

// Error classes of a statement the server refuses for what one record holds: data exceptions,
// integrity constraints, program limits (a text too long). Anything else is the server's.
bool RefusesTheRecord(const char* state) {
    return state != nullptr &&
           (std::strncmp(state, "22", 2) == 0 || std::strncmp(state, "23", 2) == 0 ||
            std::strncmp(state, "54", 2) == 0);
}

std::string Seconds(std::chrono::milliseconds span) {
    return FormatC("%g s", static_cast<double>(span.count()) / 1000.0);
}

// Waits until the socket is ready for events or the deadline passes; false at the deadline.
bool WaitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd descriptor{socket, events, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return true;  // libpq's next call names the fault
        }
    }
}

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
    CPostgresLink(const std::string& url, const CServerDeadlines& deadlines)
        : m_deadlines(deadlines) {
        if (const std::string problem = ServerUrlProblem(url); !problem.empty()) {
            throw CArchiveError(problem);
        }
        Connect(url);
        // The server's notices (a table dropped along, ...) are no news to the user.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        const char* db = PQdb(m_conn);
        const char* host = PQhost(m_conn);
        m_strWhere = std::string("the archive server (database ") + (db ? db : "?") + " on " +
                     (host ? host : "?") + ")";
        try {
            Execute("SELECT set_config('statement_timeout', ?, false)",
                    {CSqlValue::Text(std::to_string(m_deadlines.m_statement.count()))});
        } catch (const CArchiveError&) {
            PQfinish(m_conn);
            m_conn = nullptr;
            throw;
        }
    }
    ~CPostgresLink() override { PQfinish(m_conn); }

    ESqlDialect Dialect() const override { return ESqlDialect::Postgres; }
    std::string Where() const override { return m_strWhere; }

    void BeginWrite() override { Execute("BEGIN", {}); }
    void Commit() override { Execute("COMMIT", {}); }
    void Rollback() noexcept override {
        if (m_conn == nullptr || PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
            return;
        }
        try {
            Execute("ROLLBACK", {});
        } catch (const CArchiveError&) {
            // A server that does not answer has lost the connection, and the transaction with it.
        }
    }
    bool HasTable(const std::string& name) override {
        const auto rows = Query("SELECT to_regclass(?) IS NOT NULL", {CSqlValue::Text(name)});
        return !rows.empty() && rows.front().front().AsText() == "t";
    }

private:
    // Connects without waiting past the connection deadline, whatever the hosts and addresses
    // the URL names (libpq's own timeout applies to each of them in turn).
    void Connect(const std::string& url) {
        const char* values[std::size(kValues)];
        std::copy(std::begin(kValues), std::end(kValues), values);
        values[kUrlAt] = url.c_str();
        m_conn = PQconnectStartParams(kKeywords, values, 1);
        if (m_conn == nullptr) {
            throw CArchiveError("the archive server could not be reached: out of memory");
        }
        const Clock::time_point deadline = Clock::now() + m_deadlines.m_connect;
        PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
        while (PQstatus(m_conn) != CONNECTION_BAD && polled != PGRES_POLLING_OK &&
               polled != PGRES_POLLING_FAILED) {
            const short events = polled == PGRES_POLLING_READING ? POLLIN : POLLOUT;
            if (!WaitFor(PQsocket(m_conn), events, deadline)) {
                PQfinish(m_conn);
                m_conn = nullptr;
                throw CArchiveError(
                    "the archive server could not be reached: it did not answer within " +
                    Seconds(m_deadlines.m_connect));
            }
            polled = PQconnectPoll(m_conn);
        }
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string why = Trimmed(PQerrorMessage(m_conn));
            PQfinish(m_conn);
            m_conn = nullptr;
            throw CArchiveError("the archive server could not be reached: " + why);
        }
        // Sending never blocks either: a full socket is waited on under the deadline.
        PQsetnonblocking(m_conn, 1);
    }

    // A connection given up on: every later statement fails at once, and the archive connects
    // again at its next try.
    [[noreturn]] void Abandon(const std::string& why) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw CArchiveError(m_strWhere + " cannot be reached: " + why);
    }

    // Sends the statement and takes its last result, never waiting past the statement deadline.
    PGresult* Send(const std::string& sql, int count, const char* const* values) {
        if (m_conn == nullptr) {
            throw CArchiveError(m_strWhere + " cannot be reached: the connection was given up");
        }
        if (PQsendQueryParams(m_conn, Numbered(sql).c_str(), count, nullptr, values, nullptr,
                              nullptr, 0) == 0) {
            Abandon(Trimmed(PQerrorMessage(m_conn)));
        }
        const Clock::time_point deadline = Clock::now() + m_deadlines.m_statement;
        const std::string late = "it did not answer within " + Seconds(m_deadlines.m_statement);
        for (int flushed = PQflush(m_conn); flushed != 0; flushed = PQflush(m_conn)) {
            if (flushed < 0) {
                Abandon(Trimmed(PQerrorMessage(m_conn)));
            }
            if (!WaitFor(PQsocket(m_conn), POLLIN | POLLOUT, deadline)) {
                Abandon(late);
            }
            if (PQconsumeInput(m_conn) == 0) {
                Abandon(Trimmed(PQerrorMessage(m_conn)));
            }
        }
        PGresult* kept = nullptr;
        for (;;) {
            while (PQisBusy(m_conn) != 0) {
                if (!WaitFor(PQsocket(m_conn), POLLIN, deadline)) {
                    PQclear(kept);
                    Abandon(late);
                }
                if (PQconsumeInput(m_conn) == 0) {
                    PQclear(kept);
                    Abandon(Trimmed(PQerrorMessage(m_conn)));
                }
            }
            PGresult* next = PQgetResult(m_conn);
            if (next == nullptr) {
                return kept;
            }
            // The first failure says why; later results of the statement add nothing.
            const ExecStatusType status = PQresultStatus(kept);
            if (kept != nullptr && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                PQclear(next);
            } else {
                PQclear(kept);
                kept = next;
            }
        }
    }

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
        CResult result(Send(sql, static_cast<int>(params.size()), values.data()));
        const ExecStatusType status = PQresultStatus(result.Get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* message = result.Get() != nullptr ? PQresultErrorMessage(result.Get())
                                                          : PQerrorMessage(m_conn);
            const std::string why = Trimmed(message != nullptr ? message : "");
            if (PQstatus(m_conn) == CONNECTION_BAD) {
                Abandon(why);
            }
            if (RefusesTheRecord(PQresultErrorField(result.Get(), PG_DIAG_SQLSTATE))) {
                throw CArchiveRefusal(m_strWhere + " refused a record: " + why);
            }
            throw CArchiveError(m_strWhere + " refused a statement: " + why);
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

    CServerDeadlines m_deadlines;
    PGconn* m_conn = nullptr;
    std::string m_strWhere = "the archive server";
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

std::unique_ptr<CSqlLink> OpenPostgresLink(const std::string& url,
                                           const CServerDeadlines& deadlines) {
    return std::make_unique<CPostgresLink>(url, deadlines);
}

}  // namespace zv
