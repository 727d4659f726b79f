// What the archive tests share: a private data folder (so no test touches the user's archive),
// records made to order, and a scratch PostgreSQL schema on the server the test run names.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/sql_link.h"
#include "job/run_identity.h"
#include "support/test_files.h"

extern char** environ;

namespace zv::testing {

// HOME and XDG_DATA_HOME pointed at a scratch folder for the test's life.
class CPrivateHome {
public:
    CPrivateHome() {
        Keep("HOME");
        Keep("XDG_DATA_HOME");
        ::setenv("HOME", m_dir.Path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir.Path() / "data").c_str(), 1);
    }
    ~CPrivateHome() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    const CTestDir& Dir() const { return m_dir; }
    std::string File() const { return ArchiveFileIn((m_dir.Path() / "data").string()); }

private:
    void Keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    CTestDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

inline CSampleList Samples(std::size_t count, double base) {
    CSampleList samples;
    for (std::size_t i = 0; i < count; ++i) {
        samples.push_back({base + 0.1 * static_cast<double>(i), 2 * base + 0.01 * i});
    }
    return samples;
}

// A test record of a job file's tank at a given start: a run of its own.
inline CArchiveRecord MakeRecord(const std::string& userFile, int tank, const std::string& started,
                                 const std::string& customer = "Acme Fuel",
                                 const std::string& site = "Main St 1") {
    CArchiveRecord record;
    record.m_strRunId = NewRunId();
    record.m_job.m_strUserFile = userFile;
    record.m_job.m_strCustName = customer;
    record.m_job.m_strSiteAddress = site;
    record.m_job.m_strSiteCity = "Springfield";
    record.m_nTank = tank;
    record.m_strDescription = "Diesel 10000 l";
    record.m_kind = ERunKind::Test;
    record.m_strStarted = started;
    record.m_samples = Samples(20, 10.0);
    record.m_reference = Samples(11, 9.0);
    record.m_strStatus = "GOOD";
    record.m_dMeanRatio12k = 1.11;
    record.m_dMeanRatio25k = 1.05;
    record.m_strVersion = "1.4.0.0";
    return record;
}

// The server the test run started, as a libpq key=value string; empty when none was.
inline std::string TestServer() {
    const char* server = std::getenv("ZEVODU_TEST_PG");
    return server != nullptr ? server : "";
}

// Leaves the test when the run names no server: a skip on a developer's machine, a failure
// under a run that started one (ZEVODU_TEST_PG_REQUIRED), where a missing server is a fault.
#define ZV_NEED_SERVER(value, variable)                                                  \
    do {                                                                                 \
        if ((value).empty()) {                                                           \
            const char* required = std::getenv("ZEVODU_TEST_PG_REQUIRED");               \
            if (required != nullptr && *required != '\0') {                              \
                FAIL() << variable << " names no server, yet this run started one";      \
            }                                                                            \
            GTEST_SKIP() << variable << " names no server";                              \
        }                                                                                \
    } while (false)

// A schema of its own on the test server, dropped afterwards; tests running side by side never
// see each other's tables.
class CScratchSchema {
public:
    explicit CScratchSchema(const std::string& server) : m_strServer(server) {
        std::random_device seed;
        m_strName = "zv_test_" + std::to_string(seed()) + "_" + std::to_string(seed());
        m_admin = OpenPostgresLink(server);
        m_admin->Execute("CREATE SCHEMA " + m_strName);
    }
    ~CScratchSchema() {
        // A connection of its own: the test may have restarted the server meanwhile.
        try {
            m_admin.reset();
            OpenPostgresLink(m_strServer)->Execute("DROP SCHEMA " + m_strName + " CASCADE");
        } catch (const CArchiveError&) {
        }
    }
    std::string Url() const { return m_strServer + " options='-csearch_path=" + m_strName + "'"; }

private:
    std::string m_strServer;
    std::string m_strName;
    std::unique_ptr<CSqlLink> m_admin;
};

// A run as the archive's first version kept it, with the hand-folded texts of the time (here
// the texts as they stand), straight into its tables.
inline void InsertVersionOneRun(CSqlLink& link, const std::string& userFile,
                                const std::string& started, const std::string& customer,
                                const std::string& siteAddress, const std::string& description) {
    link.Execute(
        "INSERT INTO runs (user_file, tank, kind, started, ended, customer, site_address, site, "
        "customer_folded, site_folded, description, status, sample_count) VALUES (?, 1, 'test', "
        "?, '', ?, ?, ?, ?, ?, ?, 'GOOD', 2)",
        {CSqlValue::Text(userFile), CSqlValue::Text(started), CSqlValue::Text(customer),
         CSqlValue::Text(siteAddress), CSqlValue::Text(siteAddress), CSqlValue::Text(customer),
         CSqlValue::Text(siteAddress), CSqlValue::Text(description)});
    const auto id = link.Query("SELECT id FROM runs WHERE user_file = ? AND started = ?",
                               {CSqlValue::Text(userFile), CSqlValue::Text(started)});
    // Samples of its own: the next version knows a run by what it measured.
    static int made = 0;
    link.Execute(
        "INSERT INTO run_samples (run_id, samples, reference_samples) VALUES (?, ?, '1 2\n')",
        {id.at(0).at(0), CSqlValue::Text("1 2\n3 " + std::to_string(++made) + "\n")});
}

enum class EBackend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<EBackend>& info) {
    return info.param == EBackend::Sqlite ? "Sqlite" : "Postgres";
}

// Runs a program with arguments, no shell; its exit status, -1 when it could not start.
inline int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace zv::testing
