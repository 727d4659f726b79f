// The little the archive needs of a database: parameterised statements, typed values, write
// transactions. Statements are written with "?" placeholders; every value travels as a
// parameter, never inside the text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace zv {

// A statement the server refused for what one record holds (a text it cannot take, a constraint
// of its own), not for its own state: that record is set aside and the others go on.
class CArchiveRefusal : public CArchiveError {
public:
    using CArchiveError::CArchiveError;
};

struct CSqlValue {
    enum class Type { Null, Int, Real, Text };
    Type m_type = Type::Null;
    long long m_nInt = 0;
    double m_dReal = 0.0;
    std::string m_strText;

    static CSqlValue Null() { return {}; }
    static CSqlValue Int(long long value);
    // NaN becomes NULL: databases disagree on it.
    static CSqlValue Real(double value);
    static CSqlValue Text(std::string value);

    bool IsNull() const { return m_type == Type::Null; }
    // Text values (the server's results) are converted in the C locale; NULL gives 0, "" or NaN.
    long long AsInt() const;
    double AsReal() const;
    std::string AsText() const;
};

using CSqlRow = std::vector<CSqlValue>;

enum class ESqlDialect { Sqlite, Postgres };

class CSqlLink {
public:
    virtual ~CSqlLink() = default;
    virtual ESqlDialect Dialect() const = 0;
    // Throws CArchiveError with the database's reason.
    void Execute(const std::string& sql, const std::vector<CSqlValue>& params = {}) {
        Run(sql, params, nullptr);
    }
    std::vector<CSqlRow> Query(const std::string& sql, const std::vector<CSqlValue>& params = {}) {
        std::vector<CSqlRow> rows;
        Run(sql, params, &rows);
        return rows;
    }
    // A transaction that holds the write lock from its start.
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // Whether the table exists (in the connection's schema).
    virtual bool HasTable(const std::string& name) = 0;
    virtual std::string Where() const = 0;

protected:
    // Runs one statement with its parameters bound; rows, when given, receives what it returns.
    virtual void Run(const std::string& sql, const std::vector<CSqlValue>& params,
                     std::vector<CSqlRow>* rows) = 0;
};

// A write transaction rolled back unless committed.
class CSqlWrite {
public:
    explicit CSqlWrite(CSqlLink& link) : m_link(link) { m_link.BeginWrite(); }
    ~CSqlWrite() {
        if (!m_bDone) {
            m_link.Rollback();
        }
    }
    CSqlWrite(const CSqlWrite&) = delete;
    CSqlWrite& operator=(const CSqlWrite&) = delete;
    void Commit() {
        m_link.Commit();
        m_bDone = true;
    }

private:
    CSqlLink& m_link;
    bool m_bDone = false;
};

enum class ESqliteAccess { ReadWrite, ReadOnly };
// The SQLite file at path, made (with its folder) when missing. Nothing is written to it here.
// Read-only, the file must exist, and neither it nor its log is ever written through the link.
std::unique_ptr<CSqlLink> OpenSqliteLink(const std::string& path,
                                         ESqliteAccess access = ESqliteAccess::ReadWrite);
// Brings the tables to a version (by default, and at most, this program's), making them when
// there are none, all steps in one transaction; an archive of a later version is refused before
// anything is written to it. Tests make the archives of earlier versions with it. Throws
// CArchiveError.
void MigrateArchive(CSqlLink& link, int target = kArchiveSchemaVersion);
// Switches an opened SQLite file to write-ahead logging, once it is known to be ours.
void UseWriteAheadLog(CSqlLink& link);
// The server the libpq connection URI or string names, every wait on it bounded by the deadlines.
// Refuses one that carries a password.
std::unique_ptr<CSqlLink> OpenPostgresLink(const std::string& url,
                                           const CServerDeadlines& deadlines = {});
// Why a connection string cannot be used, or the empty text: no password may be written in it.
std::string ServerUrlProblem(const std::string& url);

}  // namespace zv
