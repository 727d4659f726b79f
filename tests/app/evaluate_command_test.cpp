// --make-test-set and --evaluate run as the program itself, in a comma-decimal locale.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/program_run.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;

class EvaluateCommandTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_dir / "config/Tenvik"); }
    int Run(const std::vector<std::string>& arguments) {
        testing::CProgramRun run = testing::RunProgram(m_dir, ZEVODU_EXECUTABLE, arguments);
        m_strOut = std::move(run.m_strOut);
        m_strErr = std::move(run.m_strErr);
        return run.m_nCode;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::istringstream in(m_strOut);
        for (std::string line; std::getline(in, line);) {
            names.push_back(line.substr(0, line.find('\t')));
        }
        return names;
    }
    CTestDir m_dir;
    std::string m_strOut, m_strErr;
};

TEST_F(EvaluateCommandTest, MakesASetThenPrintsItsFiguresTablesAndCharts) {
    const std::string set = (m_dir / "set").string();
    ASSERT_EQ(Run({"--make-test-set", set, "--cases", "3", "--seed", "7"}), 0) << m_strErr;
    const std::string out = (m_dir / "result").string();
    ASSERT_EQ(Run({"--evaluate", set + "/manifest.csv", "--output", out}), 0) << m_strErr;
    const std::vector<std::string> names = Names();
    const std::vector<std::string> head = {"cases",    "tight",  "leak",        "reference_not_ok",
                                           "detected", "missed", "false_alarm", "correct_tight",
                                           "PD",       "PFA"};
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    EXPECT_EQ(m_strOut.rfind("cases\t6\ntight\t3\nleak\t3\n", 0), 0u) << m_strOut;
    EXPECT_EQ(names.back(), "recommended_leak");
    // Numbers in the C locale whatever the user's.
    EXPECT_NE(m_strOut.find("sweep\tLeak\t1.50\t"), std::string::npos) << m_strOut;
    for (const char* file :
         {"cases.csv", "sweep.csv", "pd_pfa.pdf", "pd_pfa.png", "pd_size.pdf", "pd_size.png"}) {
        EXPECT_GT(std::filesystem::file_size(m_dir / "result" / file), 0u) << file;
    }
    EXPECT_EQ(testing::ReadFile(m_dir / "result/pd_pfa.pdf").rfind("%PDF", 0), 0u);
}

TEST_F(EvaluateCommandTest, RefusesWithOneLineAndExitTwo) {
    testing::WriteFile(m_dir / "bad.csv", "reference,test,truth\na.raw,b.raw,sealed\n");
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--evaluate", (m_dir / "bad.csv").string()}, "line 2, column 3"},
        {{"--evaluate", (m_dir / "none.csv").string()}, "none.csv"},
        {{"--make-test-set", (m_dir / "s").string(), "--cases", "0", "--seed", "1"}, "--cases"},
        {{"--make-test-set", (m_dir / "s").string(), "--cases", "2"}, "go together"},
        {{"--evaluate", (m_dir / "bad.csv").string(), "--tank", "1"}, "--output only"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), 2) << c.mentions;
        EXPECT_NE(m_strErr.find(c.mentions), std::string::npos) << m_strErr;
        EXPECT_EQ(m_strOut, "") << c.mentions;
    }
}

}  // namespace
}  // namespace zv
