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

// Each test gets a fresh CTestDir; SetUp makes config/Tenvik inside it, the folder where the tests
// below place boards.ini and Zevodu.conf for the program to find.
class EvaluateCommandTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_dir / "config/Tenvik"); }
    // Runs the built program with the test directory passed to RunProgram and returns its exit
    // code. It keeps standard output and error in the members, so each call replaces what the
    // previous run left, and Names and the message checks always read the latest run.
    int Run(const std::vector<std::string>& arguments) {
        testing::CProgramRun run = testing::RunProgram(m_dir, ZEVODU_EXECUTABLE, arguments);
        m_strOut = std::move(run.m_strOut);
        m_strErr = std::move(run.m_strErr);
        return run.m_nCode;
    }
    // Keeps the text before the first tab of each output line: "cases\t6" gives "cases". A line
    // with no tab, such as "summary", is kept whole because find returns npos and substr(0, npos)
    // takes all of it.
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

// Three cases asked for give six in the figures, three tight and three leak, so the made set holds
// a tight and a leaking run for each case.
TEST_F(EvaluateCommandTest, MakesASetThenPrintsItsFiguresTablesAndCharts) {
    const std::string set = (m_dir / "set").string();
    ASSERT_EQ(Run({"--make-test-set", set, "--cases", "3", "--seed", "7"}), 0) << m_strErr;
    const std::string out = (m_dir / "result").string();
    ASSERT_EQ(Run({"--evaluate", set + "/manifest.csv", "--output", out}), 0) << m_strErr;
    const std::vector<std::string> names = Names();
    const std::vector<std::string> head = {"cases",    "tight",  "leak",        "reference_not_ok",
                                           "detected", "missed", "false_alarm", "correct_tight",
                                           "PD",       "PFA"};
    // Guards the slice on the next line, which would read past the end if fewer names were printed
    // than the expected head.
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    // rfind with position 0 returns 0 only when the output starts with these lines, so this checks
    // the first three figures and their order.
    EXPECT_EQ(m_strOut.rfind("cases\t6\ntight\t3\nleak\t3\n", 0), 0u) << m_strOut;
    // The halves, the recommendations on both, and the summary closing the lines.
    EXPECT_NE(m_strOut.find("\nhalf\tcalibration\t4\t2\t2\nhalf\tvalidation\t2\t1\t1\n"),
              std::string::npos)
        << m_strOut;
    // Only the key is checked here, because the recommended value depends on the made set.
    EXPECT_NE(m_strOut.find("\nrecommended_max\t"), std::string::npos);
    EXPECT_EQ(names.back(), "summary");
    // The made set names every condition, so every table by condition is printed.
    for (const char* table : {"\nPD_size\t", "\nPD_gain\t", "\nPFA_gain\t", "\nPD_disturbance\t",
                              "\nPFA_disturbance\t", "\nPD_clipping\t"}) {
        // Each table name is searched with its leading newline and trailing tab, so it must begin
        // a line and be followed by a value.
        EXPECT_NE(m_strOut.find(table), std::string::npos) << table;
    }
    // Numbers in the C locale whatever the user's.
    EXPECT_NE(m_strOut.find("sweep\tLeak\t1.50\t"), std::string::npos) << m_strOut;
    // file_size throws when the file is absent, so a missing output fails the test as well as an
    // empty one.
    for (const char* file : {"cases.csv", "sweep.csv", "conditions.csv", "pd_pfa.pdf", "pd_pfa.png",
                             "pd_size.pdf", "pd_size.png", "conditions.pdf", "conditions.png"}) {
        EXPECT_GT(std::filesystem::file_size(m_dir / "result" / file), 0u) << file;
    }
    for (const char* chart : {"pd_pfa", "pd_size", "conditions"}) {
        const std::string name = std::string("result/") + chart;
        // The PDF and PNG charts are checked by their leading signature bytes, not by their
        // content.
        EXPECT_EQ(testing::ReadFile(m_dir / (name + ".pdf")).rfind("%PDF", 0), 0u) << chart;
        EXPECT_EQ(testing::ReadFile(m_dir / (name + ".png")).rfind("\x89PNG", 0), 0u) << chart;
    }
}

// No table or chart of an evaluation lands on a file the tester reads, present or not yet; none
// of the outputs is written then.
TEST_F(EvaluateCommandTest, NoOutputReplacesTheTestersOwnFiles) {
    const std::string set = (m_dir / "set").string();
    ASSERT_EQ(Run({"--make-test-set", set, "--cases", "1", "--seed", "3"}), 0) << m_strErr;
    // The board file names site.raw as Board0's recording, which makes the recording a file the
    // tester reads.
    const std::filesystem::path boards = m_dir / "config/Tenvik/boards.ini";
    const std::filesystem::path recording = m_dir / "site.raw";
    testing::WriteFile(boards, "[Board0]\nPacing = off\nRecording = " + recording.string() + "\n");
    testing::WriteFile(recording, "2048\n2050\n");
    const std::filesystem::path settings = m_dir / "config/Tenvik/Zevodu.conf";
    testing::WriteFile(settings, "[Test]\n");
    // Only the archive's folder is made. The archive and its -wal companion stay absent, which
    // covers the case of a link to a protected file that does not exist yet.
    const std::filesystem::path archive = m_dir / "data/Tenvik/Zevodu-archive.sqlite";
    std::filesystem::create_directories(archive.parent_path());
    struct Case {
        const char* output;
        std::filesystem::path leadsTo;
        std::string what;
    } const cases[] = {
        {"cases.csv", settings, "the settings file (" + settings.string() + ")"},
        {"sweep.csv", boards, "the board configuration file (" + boards.string() + ")"},
        {"pd_pfa.png", recording, "the recording " + recording.string()},
        {"conditions.csv", archive, "the test archive (" + archive.string() + ")"},
        {"pd_size.pdf", archive.string() + "-wal", "the test archive (" + archive.string() + ")"},
    };
    // The tables folder is emptied and remade on each pass, so it holds only this case's link when
    // the evaluation runs.
    for (const Case& c : cases) {
        const std::filesystem::path out = m_dir / "tables" / c.output;
        std::filesystem::remove_all(m_dir / "tables");
        std::filesystem::create_directories(m_dir / "tables");
        // The output name is made a link to the protected file, so writing through it would land
        // on that file.
        std::filesystem::create_symlink(c.leadsTo, out);
        // The recording, the board file and the settings file exist here, but the archive and its
        // -wal file do not. Their absence is checked again after the run.
        const bool existed = std::filesystem::exists(c.leadsTo);
        const std::string before = existed ? testing::ReadFile(c.leadsTo) : "";
        EXPECT_EQ(
            Run({"--evaluate", set + "/manifest.csv", "--output", (m_dir / "tables").string()}), 2)
            << c.output;
        EXPECT_NE(m_strErr.find(out.string() + " is " + c.what + "; choose another name."),
                  std::string::npos)
            << m_strErr;
        // The run must neither create a protected file that was absent nor remove one that was
        // present.
        EXPECT_EQ(std::filesystem::exists(c.leadsTo), existed) << c.output;
        if (existed) {
            EXPECT_EQ(testing::ReadFile(c.leadsTo), before) << c.output;
        }
        // A single entry means only the link is left: no other table or chart was written before
        // the refusal, not even the files that come earlier in the list.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "tables"), {}), 1)
            << c.output;
    }
}

// The shares of the options reach the set: every run disturbed by traffic, no tank clipped.
TEST_F(EvaluateCommandTest, MakesASetAtTheSharesAsked) {
    const std::string set = (m_dir / "set").string();
    // A traffic share of 1 with pump and clipping at 0 asks for every run to be disturbed by
    // traffic and none to be clipped.
    ASSERT_EQ(Run({"--make-test-set", set, "--cases", "2", "--seed", "3", "--traffic", "1",
                   "--pump", "0", "--clipping", "0"}),
              0)
        << m_strErr;
    std::istringstream manifest(testing::ReadFile(m_dir / "set/manifest.csv"));
    std::string line;
    std::getline(manifest, line);
    EXPECT_EQ(line, "reference,test,truth,leak_size,gain,noise,clipping,disturbance,label");
    int cases = 0;
    for (; std::getline(manifest, line); ++cases) {
        // The disturbance field is quoted because its text holds a comma. The clipping field just
        // before it must read none.
        EXPECT_NE(line.find(",none,\"traffic in reference, traffic in test\","), std::string::npos)
            << line;
    }
    // Two cases make four rows, a tight and a leaking run for each.
    EXPECT_EQ(cases, 4);
}

TEST_F(EvaluateCommandTest, RefusesWithOneLineAndExitTwo) {
    testing::WriteFile(m_dir / "bad.csv", "reference,test,truth\na.raw,b.raw,sealed\n");
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    // The cases are, in order: a bad truth value, a manifest that does not exist, zero cases,
    // --cases without --seed, traffic and pump shares of 0.6 each that together exceed 1, and
    // --tank given to --evaluate.
    const Case cases[] = {
        {{"--evaluate", (m_dir / "bad.csv").string()}, "line 2, column 3"},
        {{"--evaluate", (m_dir / "none.csv").string()}, "none.csv"},
        {{"--make-test-set", (m_dir / "s").string(), "--cases", "0", "--seed", "1"}, "--cases"},
        {{"--make-test-set", (m_dir / "s").string(), "--cases", "2"}, "go together"},
        {{"--make-test-set", (m_dir / "s").string(), "--cases", "2", "--seed", "1", "--traffic",
          "0.6", "--pump", "0.6"},
         "add up"},
        {{"--evaluate", (m_dir / "bad.csv").string(), "--tank", "1"}, "--output only"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), 2) << c.mentions;
        EXPECT_NE(m_strErr.find(c.mentions), std::string::npos) << m_strErr;
        // A refusal prints nothing on standard output; the reason goes to standard error only.
        EXPECT_EQ(m_strOut, "") << c.mentions;
    }
}

}  // namespace
}  // namespace zv
