/*
 * SQLite's side of CSqlLink, with the CSqlValue conversions that both links share. The constructor
 * makes the folders when needed, opens the file, and registers zv_samples_mark before any
 * statement runs. Run prepares each distinct SQL text once and caches it. It binds the parameters,
 * steps to SQLITE_DONE and turns each result column into a CSqlValue. A guard resets the statement
 * on every exit. BeginWrite, Commit and Rollback map onto SQLite transactions for CSqlWrite, and
 * UseWriteAheadLog is called separately once the schema is in place.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "archive/archive.h"
#include "archive/sql_link.h"
#include "base/c_locale.h"
#include "base/path_helpers.h"

namespace zv {
namespace {

// Long enough for a busy tester's save, short enough that a hung peer is noticed.
constexpr int kBusyTimeoutMs = 30'000;

// Folders of the archive are the user's own: nobody else reads the tests kept in them.
bool MakeFolders(const std::string& folder) {
    // A path with no folder part needs nothing made.
    if (folder.empty()) {
        return true;
    }
    struct stat status {};
    // An existing path counts only if it is a directory, so a plain file standing where a folder
    // should be fails here.
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    // Parents are made before their children: with only "/a" existing, "/a/b/c" recurses to make
    // "/a/b" first.
    if (!MakeFolders(FolderOf(folder))) {
        return false;
    }
    // EEXIST is accepted because another process may make the same folder between the stat and the
    // mkdir.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// zv_samples_mark(samples, reference): SamplesMark of the kept texts, so that a listing of the
// runs neither copies nor parses their samples.
void SamplesMarkFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    // FNV-1a over 64 bits: the well-known offset basis here and prime below.
    std::uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < count; ++i) {
        // A separator byte is mixed in between arguments, so ("ab", "c") and ("a", "bc") give
        // different marks.
        if (i > 0) {
            hash ^= 0x1fu;
            hash *= 1099511628211ull;
        }
        const auto* text = sqlite3_value_text(values[i]);
        const int bytes = sqlite3_value_bytes(values[i]);
        // A NULL argument has no text and adds no bytes, so NULL and "" hash alike.
        for (int at = 0; text != nullptr && at < bytes; ++at) {
            hash ^= text[at];
            hash *= 1099511628211ull;
        }
    }
    // Always 16 lowercase hex digits, zero-padded.
    const std::string mark = FormatC("%016llx", static_cast<unsigned long long>(hash));
    // SQLITE_TRANSIENT makes SQLite copy the text before the local string is freed.
    sqlite3_result_text(context, mark.c_str(), static_cast<int>(mark.size()), SQLITE_TRANSIENT);
}

class CSqliteLink : public CSqlLink {
public:
    CSqliteLink(std::string path, bool readOnly) : m_strPath(std::move(path)) {
        std::string folder = FolderOf(m_strPath);
        // Trailing slashes are trimmed, but a lone "/" is kept.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        // A read-only link never creates folders.
        if (!readOnly && !MakeFolders(folder)) {
            throw CArchiveError("the archive's folder " + folder +
                                " could not be made: " + std::strerror(errno));
        }
        struct stat status {};
        // A directory or device at the path is refused here; a missing file passes and
        // SQLITE_OPEN_CREATE makes it.
        if (::stat(m_strPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            throw CArchiveError("the archive " + m_strPath + " is not a regular file");
        }
        // NOMUTEX leaves the connection unserialised, so one link must not be used by two threads
        // at once.
        const int flags =
            (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(m_strPath.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            // A failed open can still return a handle that must be closed; only a null handle
            // means memory ran out.
            const std::string why = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            m_db = nullptr;
            throw CArchiveError("the archive " + m_strPath + " could not be opened: " + why);
        }
        sqlite3_extended_result_codes(m_db, 1);
        // Registered on each connection so the listing query can call it; its result is not
        // checked.
        sqlite3_create_function_v2(m_db, "zv_samples_mark", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   SamplesMarkFunction, nullptr, nullptr, nullptr);
        // Another connection's lock is waited on for up to 30 s before the step fails as busy.
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        if (readOnly) {
            // The last connection to close would merge the log into the file.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
    }
    ~CSqliteLink() override {
        // Every cached statement must be finalized before the connection can fully close.
        for (auto& [sql, stmt] : m_prepared) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close_v2(m_db);
    }

    ESqlDialect Dialect() const override { return ESqlDialect::Sqlite; }
    std::string Where() const override { return m_strPath; }

    // IMMEDIATE takes the write lock at BEGIN, so a busy database fails or waits here rather than
    // at the first write inside the transaction.
    void BeginWrite() override { Execute("BEGIN IMMEDIATE", {}); }
    void Commit() override { Execute("COMMIT", {}); }
    void Rollback() noexcept override {
        // Only an open transaction is rolled back. Errors are ignored because CSqlWrite calls this
        // from its destructor and it must not throw.
        if (sqlite3_get_autocommit(m_db) == 0) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    bool HasTable(const std::string& name) override {
        return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                      {CSqlValue::Text(name)})
                    .empty();
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        // sqlite3_errmsg gives the connection's latest error, so Fail must be called right after
        // the failing call.
        throw CArchiveError("the archive " + m_strPath + " " + what + ": " + sqlite3_errmsg(m_db));
    }

    // A statement prepared once and kept: an import runs the same few statements thousands of
    // times, and parsing them again would cost more than running them. Null when it cannot be.
    sqlite3_stmt* Prepared(const std::string& sql) {
        if (const auto found = m_prepared.find(sql); found != m_prepared.end()) {
            return found->second;
        }
        sqlite3_stmt* stmt = nullptr;
        // PERSISTENT tells SQLite the statement will be kept and reused.
        if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        // When the cache reaches 64 statements, all of them are finalized rather than one being
        // evicted. The 65th distinct text leaves the cache holding just itself.
        if (m_prepared.size() >= kMostPrepared) {
            for (auto& [kept, old] : m_prepared) {
                sqlite3_finalize(old);
            }
            m_prepared.clear();
        }
        m_prepared.emplace(sql, stmt);
        return stmt;
    }

    void Run(const std::string& sql, const std::vector<CSqlValue>& params,
             std::vector<CSqlRow>* rows) override {
        sqlite3_stmt* stmt = Prepared(sql);
        if (stmt == nullptr) {
            // A statement that will not prepare, such as one with a syntax error, is reported with
            // SQLite's reason.
            Fail("could not be read");
        }
        // Reset whatever way this ends, so that a kept statement holds no lock between runs.
        struct CReset {
            sqlite3_stmt* m_stmt;
            ~CReset() {
                sqlite3_reset(m_stmt);
                sqlite3_clear_bindings(m_stmt);
            }
        } reset{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const CSqlValue& value = params[i];
            // SQLite numbers parameters from 1.
            const int at = static_cast<int>(i) + 1;
            int done = SQLITE_OK;
            switch (value.m_type) {
                case CSqlValue::Type::Null:
                    done = sqlite3_bind_null(stmt, at);
                    break;
                case CSqlValue::Type::Int:
                    done = sqlite3_bind_int64(stmt, at, value.m_nInt);
                    break;
                case CSqlValue::Type::Real:
                    done = sqlite3_bind_double(stmt, at, value.m_dReal);
                    break;
                case CSqlValue::Type::Text:
                    done =
                        sqlite3_bind_text64(stmt, at, value.m_strText.data(),
                                            value.m_strText.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
            }
            if (done != SQLITE_OK) {
                Fail("could not be written");
            }
        }
        for (;;) {
            const int step = sqlite3_step(stmt);
            if (step == SQLITE_DONE) {
                return;
            }
            // Any other code, such as busy after the timeout or a constraint failure, throws; the
            // reset still runs.
            if (step != SQLITE_ROW) {
                Fail(rows != nullptr ? "could not be read" : "could not be written");
            }
            // Execute ignores returned rows but still steps to SQLITE_DONE so the statement
            // finishes.
            if (rows == nullptr) {
                continue;
            }
            CSqlRow row;
            const int columns = sqlite3_column_count(stmt);
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        row.push_back(CSqlValue::Int(sqlite3_column_int64(stmt, c)));
                        break;
                    case SQLITE_FLOAT:
                        row.push_back(CSqlValue::Real(sqlite3_column_double(stmt, c)));
                        break;
                    case SQLITE_NULL:
                        row.push_back(CSqlValue::Null());
                        break;
                    // Both TEXT and BLOB columns arrive here; a blob is taken as its raw bytes.
                    default: {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        const int bytes = sqlite3_column_bytes(stmt, c);
                        row.push_back(CSqlValue::Text(
                            text == nullptr ? std::string()
                                            : std::string(text, static_cast<std::size_t>(bytes))));
                    }
                }
            }
            rows->push_back(std::move(row));
        }
    }

    static constexpr std::size_t kMostPrepared = 64;
    std::string m_strPath;
    sqlite3* m_db = nullptr;
    // Keyed by the exact SQL text, so texts that differ only in spacing are cached separately.
    std::unordered_map<std::string, sqlite3_stmt*> m_prepared;
};

}  // namespace

CSqlValue CSqlValue::Int(long long value) {
    CSqlValue v;
    v.m_type = Type::Int;
    v.m_nInt = value;
    return v;
}

CSqlValue CSqlValue::Real(double value) {
    CSqlValue v;
    if (std::isnan(value)) {
        return v;
    }
    v.m_type = Type::Real;
    v.m_dReal = value;
    return v;
}

CSqlValue CSqlValue::Text(std::string value) {
    CSqlValue v;
    v.m_type = Type::Text;
    v.m_strText = std::move(value);
    return v;
}

long long CSqlValue::AsInt() const {
    switch (m_type) {
        case Type::Int:
            return m_nInt;
        case Type::Real:
            // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<long long>(m_dReal);
        case Type::Text:
            // Reads leading decimal digits only: "12abc" gives 12 and "abc" gives 0.
            return std::strtoll(m_strText.c_str(), nullptr, 10);
        case Type::Null:
            break;
    }
    return 0;
}

double CSqlValue::AsReal() const {
    switch (m_type) {
        case Type::Int:
            return static_cast<double>(m_nInt);
        case Type::Real:
            return m_dReal;
        case Type::Text:
            return StrToDC(m_strText.c_str());
        case Type::Null:
            break;
    }
    return std::nan("");
}

std::string CSqlValue::AsText() const {
    switch (m_type) {
        case Type::Int:
            return std::to_string(m_nInt);
        case Type::Real:
            // Seventeen significant digits let the text be parsed back to the same double, as in
            // 0.1 giving "0.10000000000000001".
            return FormatC("%.17g", m_dReal);
        case Type::Text:
            return m_strText;
        case Type::Null:
            break;
    }
    return {};
}

std::unique_ptr<CSqlLink> OpenSqliteLink(const std::string& path, ESqliteAccess access) {
    return std::make_unique<CSqliteLink>(path, access == ESqliteAccess::ReadOnly);
}

void UseWriteAheadLog(CSqlLink& link) {
    // A killed writer leaves its unfinished transaction in the log, which the next opening
    // drops: the archive holds whole saves only. FULL makes a finished save survive a power
    // cut too.
    const auto mode = link.Query("PRAGMA journal_mode = WAL");
    if (mode.empty() || mode.front().empty() || mode.front().front().AsText() != "wal") {
        throw CArchiveError("the archive " + link.Where() +
                            " could not be switched to write-ahead logging");
    }
    // FULL syncs at every commit, not only at checkpoints.
    link.Execute("PRAGMA synchronous = FULL");
}

}  // namespace zv
