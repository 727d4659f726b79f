// Zevodu --export run as a user runs it: the program itself, a saved job, a German locale and a
// settings folder (with its board file) of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "job/error_reporter.h"
#include "job/samples_csv.h"
#include "job/user_file.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;

// Turns any error that SaveUserFile reports into a test failure, so a broken job file is not set
// up silently.
class CFailOnError : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { ADD_FAILURE() << text; }
};

class ExportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every path below is built under m_dir, so the fixture stops if no test directory was
        // made.
        ASSERT_FALSE(m_dir.Path().empty());
        std::filesystem::create_directories(m_dir / "config/Tenvik");
        // The job name holds a space and an apostrophe, and it is passed to the program as a
        // single argument.
        m_strJob = (m_dir / "Smith's job.usr").string();
        CJobData job;
        // m_tanks[1] is the tank that --tank 2 selects. m_tanks[0], tank 1, is left without
        // samples for the "holds no samples" case.
        m_tanks[1].m_listReference = {{10, 100}, {20, 300}, {30, 500}};
        m_tanks[1].m_listTest = {{30, 300}, {30.5, 451}};
        CFailOnError reporter;
        // Saving writes the .usr file and, next to it, the samples file "Smith's job.ul2" that the
        // tests below read, link to and rename.
        ASSERT_TRUE(SaveUserFile(m_strJob, job, m_tanks, reporter));
    }

    // Runs the program with the arguments; the exit code, with standard output and error kept.
    int Run(const std::vector<std::string>& arguments) {
        testing::CProgramRun run = testing::RunProgram(m_dir, ZEVODU_EXECUTABLE, arguments);
        m_strOut = std::move(run.m_strOut);
        m_strErr = std::move(run.m_strErr);
        return run.m_nCode;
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
    // The output name holds a space and is passed as one argument.
    ASSERT_EQ(Run({"--export", m_strJob, "--tank", "2", "--output", output}), 0) << m_strErr;
    // On success the program prints the path of the table it wrote.
    EXPECT_NE(m_strOut.find(output), std::string::npos) << m_strOut;
    // The expected table is built in the test process with the same leak limit of 2 applied to a
    // fresh engine. The file must then equal SamplesCsv of that tank byte for byte.
    CEngineSettings settings;
    settings.m_dLeak = 2.0;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    const std::string table = testing::ReadFile(output);
    EXPECT_EQ(table, SamplesCsv(m_tanks[1], engine));
    // The last test sample, 30.5 at 451, is checked on its own, together with the CRLF line end of
    // the table.
    EXPECT_NE(table.find("Test,2,30.500000,451.000000,OK,HIGH\r\n"), std::string::npos) << table;
}

TEST_F(ExportCommandTest, FailuresExitNonZeroWithAReason) {
    // The folder does not exist, so the output cannot be opened and the message names the path.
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
    // A snapshot of the job file taken before the failing runs. None of them may change it,
    // including the case whose output is the job file itself.
    const std::string jobBefore = testing::ReadFile(m_strJob);
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), 2) << c.name;
        EXPECT_NE(m_strErr.find(c.reason), std::string::npos) << c.name << ": " << m_strErr;
        EXPECT_EQ(m_strOut, "") << c.name;
    }
    EXPECT_EQ(testing::ReadFile(m_strJob), jobBefore);
    // No failing case may leave a partial t.csv behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "t.csv"));

    // Count=0 makes the settings unusable, and the export is refused before any file is written.
    testing::WriteFile(m_dir / "config/Tenvik/Zevodu.conf", "[Test]\nCount=0\n");
    EXPECT_EQ(Run({"--export", m_strJob, "--tank", "2", "--output", output}), 2);
    EXPECT_NE(m_strErr.find("These settings would make every measurement fail"), std::string::npos)
        << m_strErr;
}

// Every output of the headless modes follows one rule: never a file the program reads, whatever
// link leads there, and never anything but a regular file or a new one.
TEST_F(ExportCommandTest, NoOutputReplacesWhatTheProgramReads) {
    const std::filesystem::path boards = m_dir / "config/Tenvik/boards.ini";
    const std::string recording = (m_dir / "site.raw").string();
    testing::WriteFile(boards, "[Board0]\nPacing = off\nRecording = " + recording + "\n");
    testing::WriteFile(recording, "2048\n2050\n2046\n2049\n");
    // out.pdf and out.xlsx lead to the job's samples file, so writing a report there would
    // overwrite the job's data.
    std::filesystem::create_symlink(m_dir / "Smith's job.ul2", m_dir / "out.pdf");
    std::filesystem::create_symlink(m_dir / "Smith's job.ul2", m_dir / "out.xlsx");
    std::filesystem::create_symlink(recording, m_dir / "site.csv");
    std::filesystem::create_symlink(boards, m_dir / "boards.xlsx");
    // Opening a FIFO for writing would block until a reader appears, so the program has to refuse
    // it as not a regular file before opening it.
    ASSERT_EQ(mkfifo((m_dir / "pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((m_dir / "pipe.ult").c_str(), 0600), 0);
    const std::string out = (m_dir / "out.pdf").string();
    const std::string settings = (m_dir / "config/Tenvik/Zevodu.conf").string();
    const std::string archive = (m_dir / "data/Tenvik/Zevodu-archive.sqlite").string();
    // Only the archive's folder exists. archive.pdf below is a link to an archive that has not
    // been created yet.
    std::filesystem::create_directories(m_dir / "data/Tenvik");
    // A link to where the archive will be.
    std::filesystem::create_symlink(archive, m_dir / "archive.pdf");
    struct Case {
        std::vector<std::string> arguments;
        // the whole of standard error after "Zevodu: "
        std::string message;  // the whole of standard error after "Zevodu: "
    } const cases[] = {
        {{"--report", m_strJob, "--tank", "2", "--output", out},
         out + " is a file of the job (" + (m_dir / "Smith's job.ul2").string() +
             "); choose another name."},
        {{"--report", m_strJob, "--tank", "2", "--output", (m_dir / "out.xlsx").string()},
         (m_dir / "out.xlsx").string() + " is a file of the job (" +
             (m_dir / "Smith's job.ul2").string() + "); choose another name."},
        {{"--report", m_strJob, "--tank", "2", "--output", (m_dir / "boards.xlsx").string()},
         (m_dir / "boards.xlsx").string() + " is the board configuration file (" + boards.string() +
             "); choose another name."},
        {{"--export", m_strJob, "--tank", "2", "--output", (m_dir / "site.csv").string()},
         (m_dir / "site.csv").string() + " is the recording " + recording +
             "; choose another name."},
        {{"--export", m_strJob, "--tank", "2", "--output", (m_dir / "pipe.csv").string()},
         (m_dir / "pipe.csv").string() + " is not a regular file."},
        {{"--capture-reference", "--spectrum", recording},
         recording + " is the recording " + recording + "; choose another name."},
        {{"--capture-reference", "--raw", recording},
         recording + " is the recording " + recording + "; choose another name."},
        {{"--capture-reference", "--spectrum", (m_dir / "pipe.ult").string()},
         (m_dir / "pipe.ult").string() + " is not a regular file."},
        {{"--capture-reference", "--raw", "/dev/full"}, "/dev/full is not a regular file."},
        {{"--replay-reference", recording, "--spectrum", boards.string()},
         boards.string() + " is the board configuration file (" + boards.string() +
             "); choose another name."},
        // The settings and the archive, though neither exists yet: the tester would read them at
        // its next start.
        {{"--export", m_strJob, "--tank", "2", "--output", settings},
         settings + " is the settings file (" + settings + "); choose another name."},
        {{"--replay-reference", recording, "--spectrum", settings},
         settings + " is the settings file (" + settings + "); choose another name."},
        {{"--export", m_strJob, "--tank", "2", "--output", archive},
         archive + " is the test archive (" + archive + "); choose another name."},
        {{"--report", m_strJob, "--tank", "2", "--output", (m_dir / "archive.pdf").string()},
         (m_dir / "archive.pdf").string() + " is the test archive (" + archive +
             "); choose another name."},
        {{"--capture-reference", "--raw", archive + "-wal"},
         archive + "-wal is the test archive (" + archive + "); choose another name."},
        {{"--export", m_strJob, "--tank", "2", "--output", archive + "-shm"},
         archive + "-shm is the test archive (" + archive + "); choose another name."},
    };
    // These are snapshots of what the cases point at. After the loop each must be unchanged, and
    // the settings file and the archive with its -wal and -shm files must still be absent.
    const std::string samples = testing::ReadFile(m_dir / "Smith's job.ul2");
    const std::string boardText = testing::ReadFile(boards);
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), 2) << c.arguments[0] << " " << c.arguments.back();
        // Qt may say something of its own about the session first (the report draws off screen).
        const std::size_t ours = m_strErr.find("Zevodu: ");
        ASSERT_NE(ours, std::string::npos) << m_strErr;
        // The check compares the whole remainder, so nothing may follow the single line of the
        // message.
        EXPECT_EQ(m_strErr.substr(ours), "Zevodu: " + c.message + "\n");
        EXPECT_EQ(m_strOut, "");
    }
    EXPECT_EQ(testing::ReadFile(m_dir / "Smith's job.ul2"), samples);
    EXPECT_EQ(testing::ReadFile(recording), "2048\n2050\n2046\n2049\n");
    EXPECT_EQ(testing::ReadFile(boards), boardText);
    EXPECT_FALSE(std::filesystem::exists(settings));
    for (const char* ending : {"", "-wal", "-shm"}) {
        EXPECT_FALSE(std::filesystem::exists(archive + ending)) << ending;
    }
}

// A tank read from the companion name its user file stores, because the derived file cannot be
// read, was read from that file: no report or table may replace it.
TEST_F(ExportCommandTest, TheCompanionATankWasReadFromIsNoOutput) {
    // The user file now stores K.pdf as the name of tank 2's samples file.
    m_tanks[1].m_strSampleFile = "K.pdf";
    CFailOnError reporter;
    CJobData job;
    ASSERT_TRUE(SaveUserFile(m_strJob, job, m_tanks, reporter));
    const std::filesystem::path stored = m_dir / "K.pdf";
    // The samples move to K.pdf and a folder takes the derived name. The derived file can then no
    // longer be read, and the tank can only be loaded from the stored name.
    std::filesystem::rename(m_dir / "Smith's job.ul2", stored);
    std::filesystem::create_directory(m_dir / "Smith's job.ul2");
    const std::string samples = testing::ReadFile(stored);
    // The report and the export must both treat K.pdf as a file of the job and refuse to write
    // over it.
    for (const char* mode : {"--report", "--export"}) {
        EXPECT_EQ(Run({mode, m_strJob, "--tank", "2", "--output", stored.string()}), 2) << mode;
        EXPECT_NE(m_strErr.find(stored.string() + " is a file of the job (" + stored.string() +
                                "); choose another name."),
                  std::string::npos)
            << mode << ": " << m_strErr;
        EXPECT_EQ(testing::ReadFile(stored), samples) << mode;
    }
    // The tank is read from there indeed: its table holds the samples.
    const std::string table = (m_dir / "t.csv").string();
    // The successful export to another name shows the samples really came from K.pdf: the table
    // holds the test sample 30.5 at 451.
    ASSERT_EQ(Run({"--export", m_strJob, "--tank", "2", "--output", table}), 0) << m_strErr;
    EXPECT_NE(testing::ReadFile(table).find("Test,2,30.500000,451.000000"), std::string::npos);
}

// Settings that exist but cannot be read stop a headless run, naming the file, rather than let it
// judge by the defaults; a FIFO there is never waited on.
TEST_F(ExportCommandTest, SettingsThatCannotBeReadStopEveryHeadlessMode) {
    const std::filesystem::path settings = m_dir / "config/Tenvik/Zevodu.conf";
    const std::string recording = (m_dir / "site.raw").string();
    testing::WriteFile(recording, "2048\n2050\n2046\n2049\n");
    // These are the four headless modes. Each must stop on unreadable settings rather than fall
    // back to the defaults.
    const std::vector<std::vector<std::string>> modes = {
        {"--export", m_strJob, "--tank", "2", "--output", (m_dir / "t.csv").string()},
        {"--report", m_strJob, "--tank", "2", "--output", (m_dir / "t.pdf").string()},
        {"--replay-reference", recording},
        {"--capture-reference"},
    };
    for (const char* kind : {"fifo", "folder"}) {
        // remove_all clears whatever the previous pass left at the settings path, a FIFO or a
        // folder, before the next kind is made there.
        std::filesystem::remove_all(settings);
        if (std::string(kind) == "fifo") {
            // If the program opened this FIFO for reading it would wait for a writer that never
            // comes, so the run only ends if the FIFO is refused without being opened.
            ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(settings);
        }
        for (const auto& arguments : modes) {
            EXPECT_EQ(Run(arguments), 2) << kind << " " << arguments[0];
            const std::size_t ours = m_strErr.find("Zevodu: ");
            ASSERT_NE(ours, std::string::npos) << m_strErr;
            EXPECT_EQ(m_strErr.substr(ours), "Zevodu: The settings file " + settings.string() +
                                                 " cannot be read: not a regular file.\n");
            EXPECT_EQ(m_strOut, "");
        }
    }
    // No export or report output may be left after a refused run.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "t.csv"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "t.pdf"));
}

}  // namespace
}  // namespace zv
