// Zevodu --export run as a user runs it: the program itself, a saved job, a German locale and a
// settings folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "job/error_reporter.h"
#include "job/samples_csv.h"
#include "job/user_file.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;

class CFailOnError : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { ADD_FAILURE() << text; }
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class ExportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        std::filesystem::create_directories(m_dir / "config/Tenvik");
        m_strJob = (m_dir / "Smith's job.usr").string();
        CJobData job;
        m_tanks[1].m_listReference = {{10, 100}, {20, 300}, {30, 500}};
        m_tanks[1].m_listTest = {{30, 300}, {30.5, 451}};
        CFailOnError reporter;
        ASSERT_TRUE(SaveUserFile(m_strJob, job, m_tanks, reporter));
    }

    // Runs the program with the arguments; the exit code, with standard output and error kept.
    int Run(const std::vector<std::string>& arguments) {
        std::string command = "XDG_CONFIG_HOME=" + Quoted((m_dir / "config").string()) +
                              " LC_ALL=de_DE.UTF-8 " + Quoted(ZEVODU_EXECUTABLE);
        for (const std::string& argument : arguments) {
            command += " " + Quoted(argument);
        }
        command +=
            " >" + Quoted((m_dir / "out").string()) + " 2>" + Quoted((m_dir / "err").string());
        const int status = std::system(command.c_str());
        m_strOut = testing::ReadFile(m_dir / "out");
        m_strErr = testing::ReadFile(m_dir / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    CTestDir m_dir;
    std::string m_strJob;
    CTankArray m_tanks;
    std::string m_strOut;
    std::string m_strErr;
};

TEST_F(ExportCommandTest, WritesTheTanksTableWithTheSettingsThresholds) {
    // A leak limit of 2 times the reference level: 451 against a level of 300 is no leak.
    testing::WriteFile(m_dir / "config/Tenvik/Zevodu.conf", "[Test-Threshold]\nLeak=2\n");
    const std::string output = (m_dir / "tank 2.csv").string();
    ASSERT_EQ(Run({"--export", m_strJob, "--tank", "2", "--output", output}), 0) << m_strErr;
    EXPECT_NE(m_strOut.find(output), std::string::npos) << m_strOut;
    CEngineSettings settings;
    settings.m_dLeak = 2.0;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    const std::string table = testing::ReadFile(output);
    EXPECT_EQ(table, SamplesCsv(m_tanks[1], engine));
    EXPECT_NE(table.find("Test,2,30.500000,451.000000,OK,HIGH\r\n"), std::string::npos) << table;
}

TEST_F(ExportCommandTest, FailuresExitNonZeroWithAReason) {
    const std::string missingFolder = (m_dir / "no such folder/t.csv").string();
    const std::string output = (m_dir / "t.csv").string();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;  // part of the message on standard error
    };
    const Case cases[] = {
        {"missing job",
         {"--export", (m_dir / "none.usr").string(), "--tank", "2", "--output", output},
         "could not be loaded"},
        {"tank out of range",
         {"--export", m_strJob, "--tank", "5", "--output", output},
         "--tank takes a tank number from 1 to 4"},
        {"tank without samples",
         {"--export", m_strJob, "--tank", "1", "--output", output},
         "holds no samples"},
        {"unwritable output",
         {"--export", m_strJob, "--tank", "2", "--output", missingFolder},
         missingFolder},
        {"output over the job",
         {"--export", m_strJob, "--tank", "2", "--output", m_strJob},
         "is a file of the job"},
        {"incomplete command", {"--export", m_strJob, "--tank", "2"}, "go together"},
    };
    const std::string jobBefore = testing::ReadFile(m_strJob);
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), 2) << c.name;
        EXPECT_NE(m_strErr.find(c.reason), std::string::npos) << c.name << ": " << m_strErr;
        EXPECT_EQ(m_strOut, "") << c.name;
    }
    EXPECT_EQ(testing::ReadFile(m_strJob), jobBefore);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "t.csv"));

    testing::WriteFile(m_dir / "config/Tenvik/Zevodu.conf", "[Test]\nCount=0\n");
    EXPECT_EQ(Run({"--export", m_strJob, "--tank", "2", "--output", output}), 2);
    EXPECT_NE(m_strErr.find("These settings would make every measurement fail"), std::string::npos)
        << m_strErr;
}

}  // namespace
}  // namespace zv
