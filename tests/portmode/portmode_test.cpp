// portmode run as a program against simulated boards described by configuration files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

// Starting environment that RunPortmode copies, so the child sees this process's variables apart
// from those a test replaces or removes.
extern char** environ;

namespace zv {
namespace {

namespace fs = std::filesystem;

using testing::CTestDir;
using testing::ReadFile;
using testing::WriteFile;

// Outcome of one portmode run. Both output streams are read back from files. The exit code stays
// -1000 when the program did not start or did not exit normally.
struct CRun {
    std::string out;
    std::string err;
    int exitCode = -1000;
};

// Runs portmode with the given name as its first command-line word and the given variables
// replacing those of this process; a value of nullptr removes the variable.
CRun RunPortmode(const fs::path& folder,
                 const std::vector<std::pair<std::string, const char*>>& variables,
                 const std::string& name = PORTMODE_PATH) {
    // Copy every entry except those whose name is listed. The match is on "NAME=", so a longer
    // name that merely starts with the same letters is kept.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [key, value] : variables) {
            replaced = replaced || entry.compare(0, key.size() + 1, key + "=") == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    // Listed variables are added afterwards. A nullptr value was already removed above and is
    // simply not added back, which is how a test unsets a variable.
    for (const auto& [key, value] : variables) {
        if (value != nullptr) {
            env.push_back(key + "=" + value);
        }
    }
    // envp points into the strings of env, so env must outlive the posix_spawn call below.
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    const std::string outPath = (folder / "stdout.txt").string();
    const std::string errPath = (folder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 go to files in the test folder, truncated on each run, so a
    // test reads exactly what this run printed.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // argv[0] is the name given, while the executable started is always PORTMODE_PATH; this lets a
    // test check the name portmode prints.
    std::string argv0 = name;
    char* argv[] = {argv0.data(), nullptr};
    pid_t pid = 0;
    CRun run;
    const int spawned = posix_spawn(&pid, PORTMODE_PATH, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // When spawning fails the run keeps exitCode -1000 and empty outputs, so the test's own
    // expectations fail too, after this added failure.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start portmode";
        return run;
    }
    int status = 0;
    // A child ended by a signal has no exit status; -1000 keeps that from matching any expected
    // code.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

// Expected standard error for a setting portmode cannot map. It starts with a bell character, and
// every case below that expects it also expects status 255.
constexpr const char* kUnknown = "\aPORTMODE Error\nUnknown configuration\nPlease run Instacal\n";

// One configuration and what portmode is expected to produce from it. The invocation name line
// that starts standard output is added by the test itself.
struct PortmodeCase {
    const char* name;
    const char* boards;  // board sections of the configuration file
    const char* out;     // standard output after the name line
    const char* err;     // {file} stands for the configuration file
    int exitCode;
    const char* ports;  // the recorded port writes
};

// Lets googletest name a case by its name instead of dumping the structure's bytes.
void PrintTo(const PortmodeCase& c, std::ostream* os) {
    *os << c.name;
}

class PortmodeTest : public ::testing::TestWithParam<PortmodeCase> {};

TEST_P(PortmodeTest, SetsTheBoards) {
    const PortmodeCase& c = GetParam();
    CTestDir dir;
    const fs::path config = dir.Path() / "boards.ini";
    WriteFile(config, std::string("[Library]\nPortLog = ports.log\n") + c.boards);
    const std::string configText = config.string();
    const CRun run = RunPortmode(dir.Path(), {{"ZEVODU_BOARDS", configText.c_str()}});
    EXPECT_EQ(run.out, std::string(PORTMODE_PATH) + "\n" + c.out);
    std::string err = c.err;
    // Only the first {file} is replaced; each expected message below contains at most one.
    if (const auto at = err.find("{file}"); at != std::string::npos) {
        err.replace(at, 6, configText);
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Each port write is one line "board N port P byte B", where P is the base address plus 7; for
    // example, 0x300 is 768 and gives port 775.
    EXPECT_EQ(ReadFile(dir.Path() / "ports.log"), c.ports);
}

// Each case is named by its name field through the lambda at the end, so names must stay unique
// identifiers. The expected data encodes the rules. For Type 0x5001, also accepted as decimal
// 20481, Item150 values 1 to 5 write bytes 2, 0, 0, 3, 1. For 0x4004 (16388) the byte is Item150
// plus twice Item154, so 1 and 1 give 3. The port wraps at 16 bits, so 0xFFFC plus 7 is 65539 and
// becomes 3. An unknown value stops the run at that board, after earlier boards were set.
INSTANTIATE_TEST_SUITE_P(
    Configurations, PortmodeTest,
    ::testing::Values(
        PortmodeCase{"OnlyAnalogBoards", "[Board0]\n[Board3]\nSignal = leak\n", "", "", 0, ""},
        PortmodeCase{"Board5001EveryMode",
                     "[Board0]\nType = 0x5001\nBaseAddress = 0x300\nItem150 = 1\n"
                     "[Board1]\nType = 0x5001\nBaseAddress = 0x308\nItem150 = 2\n"
                     "[Board2]\nType = 20481\nBaseAddress = 0x310\nItem150 = 3\n"
                     "[Board4]\nType = 0x5001\nBaseAddress = 0x318\nItem150 = 4\n"
                     "[Board9]\nType = 0x5001\nBaseAddress = 0x320\nItem150 = 5\n",
                     "\tBoard Number 0 Set for RS232 Standard.\n"
                     "\tBoard Number 1 Set for RS232 No Control.\n"
                     "\tBoard Number 2 Set for Current Loop.\n"
                     "\tBoard Number 4 Set for RS422 Standard.\n"
                     "\tBoard Number 9 Set for RS422 No Control.\n",
                     "", 0,
                     "board 0 port 775 byte 2\nboard 1 port 783 byte 0\nboard 2 port 791 byte 0\n"
                     "board 4 port 799 byte 3\nboard 9 port 807 byte 1\n"},
        PortmodeCase{"Board4004Combinations",
                     "[Board1]\nType = 0x4004\nBaseAddress = 0x200\nItem150 = 0\nItem154 = 0\n"
                     "[Board2]\nType = 16388\nBaseAddress = 0x200\nItem150 = 1\nItem154 = 0\n"
                     "[Board3]\nType = 0x4004\nBaseAddress = 0x200\nItem150 = 0\nItem154 = 1\n"
                     "[Board5]\nType = 0x4004\nBaseAddress = 0x200\nItem150 = 1\nItem154 = 1\n",
                     "\tBoard Number 1 Set for RS232 with Ctrl Lines Disabled.\n"
                     "\tBoard Number 2 Set for RS422 with Ctrl Lines Disabled.\n"
                     "\tBoard Number 3 Set for RS232 with Ctrl Lines Enabled.\n"
                     "\tBoard Number 5 Set for RS422 with Ctrl Lines Enabled.\n",
                     "", 0,
                     "board 1 port 519 byte 0\nboard 2 port 519 byte 1\nboard 3 port 519 byte 2\n"
                     "board 5 port 519 byte 3\n"},
        PortmodeCase{
            "PortWrapsAt16Bits", "[Board0]\nType = 0x5001\nBaseAddress = 0xFFFC\nItem150 = 4\n",
            "\tBoard Number 0 Set for RS422 Standard.\n", "", 0, "board 0 port 3 byte 3\n"},
        PortmodeCase{"ControlLinesUnknownStopsAtThatBoard",
                     "[Board0]\nType = 0x4004\nBaseAddress = 0x200\nItem150 = 1\nItem154 = 0\n"
                     "[Board2]\nType = 0x4004\nBaseAddress = 0x208\nItem150 = 0\nItem154 = 2\n"
                     "[Board3]\nType = 0x5001\nBaseAddress = 0x210\nItem150 = 1\n",
                     "\tBoard Number 0 Set for RS422 with Ctrl Lines Disabled.\n", kUnknown, 255,
                     "board 0 port 519 byte 1\n"},
        PortmodeCase{"InterfaceUnknown",
                     "[Board0]\nType = 0x4004\nBaseAddress = 0x200\nItem150 = 2\nItem154 = 0\n", "",
                     kUnknown, 255, ""},
        PortmodeCase{"LineModeUnknown",
                     "[Board0]\nType = 0x5001\nItem150 = 1\n[Board1]\nType = 0x5001\nItem150 = 0\n",
                     "\tBoard Number 0 Set for RS232 Standard.\n", kUnknown, 255,
                     "board 0 port 775 byte 2\n"},
        PortmodeCase{"BoardTypeReadFails",
                     "[Board0]\nType = 0x5001\nItem150 = 1\n"
                     "[Board1]\nConfigError = 9\nConfigErrorItem = 1\n"
                     "[Board2]\nType = 0x5001\nItem150 = 1\n",
                     "\tBoard Number 0 Set for RS232 Standard.\n",
                     "portmode: This configuration item is not set for the board.\n", 255,
                     "board 0 port 775 byte 2\n"},
        PortmodeCase{"LineModeNotConfigured", "[Board0]\nType = 0x5001\n", "",
                     "portmode: This configuration item is not set for the board. {file} line 3: "
                     "[Board0] sets no Item150.\n",
                     255, ""},
        PortmodeCase{"ControlLinesReadFails",
                     "[Board0]\nType = 0x4004\nItem150 = 1\nItem154 = 1\nConfigError = 77\n"
                     "ConfigErrorItem = 154\n",
                     "", "portmode: UL Error 77\n", 255, ""},
        PortmodeCase{"BaseAddressReadFailsAfterTheLine",
                     "[Board0]\nType = 0x5001\nItem150 = 4\nConfigError = 1\nConfigErrorItem = 0\n",
                     "\tBoard Number 0 Set for RS422 Standard.\n",
                     "portmode: Invalid board number: no board is installed at that number.\n", 255,
                     ""},
        PortmodeCase{"ConfigurationNotValid", "[Board0]\nType = 0x5001\nItem150 = four\n", "",
                     "portmode: The board configuration is not valid. {file} line 5: \"Item150\" "
                     "must be an integer (decimal, or hexadecimal after 0x), not \"four\"\n",
                     255, ""}),
    [](const ::testing::TestParamInfo<PortmodeCase>& info) { return info.param.name; });

// ZEVODU_BOARDS is removed and XDG_CONFIG_HOME points at the empty test folder, so nothing is
// found there and no file of the person running the tests is read. Only the name line is expected.
TEST(PortmodeProgramTest, NoConfigurationFileMeansNoSerialBoards) {
    CTestDir dir;
    const std::string home = dir.Path().string();
    const CRun run =
        RunPortmode(dir.Path(), {{"ZEVODU_BOARDS", nullptr}, {"XDG_CONFIG_HOME", home.c_str()}});
    EXPECT_EQ(run.out, std::string(PORTMODE_PATH) + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(PortmodeProgramTest, BoardFileThatCannotBeUsedIsExplained) {
    CTestDir dir;
    // Each of these paths exists but is unusable: a folder, a FIFO, a link to /dev/zero, and 2 <<
    // 20 = 2097152 bytes of semicolons.
    fs::create_directory(dir.Path() / "folder.ini");
    const std::string fifo = (dir.Path() / "fifo.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(dir.Path() / "huge.ini", std::string(2 << 20, ';'));
    fs::create_symlink("/dev/zero", dir.Path() / "zero.ini");
    struct Case {
        std::string file;
        const char* why;
    };
    const Case cases[] = {
        {(dir.Path() / "missing.ini").string(), "cannot be read: No such file or directory"},
        {(dir.Path() / "folder.ini").string(), "cannot be read: not a regular file"},
        {fifo, "cannot be read: not a regular file"},
        {(dir.Path() / "zero.ini").string(), "cannot be read: not a regular file"},
        {(dir.Path() / "huge.ini").string(), "cannot be read: larger than"},
    };
    for (const Case& c : cases) {
        const CRun run = RunPortmode(dir.Path(), {{"ZEVODU_BOARDS", c.file.c_str()}});
        EXPECT_EQ(run.exitCode, 255) << c.file;
        EXPECT_EQ(run.out, std::string(PORTMODE_PATH) + "\n") << c.file;
        // rfind at position 0 returns 0 only when err starts with the text. This checks a prefix
        // and leaves the rest unchecked, such as whatever follows "larger than".
        EXPECT_EQ(run.err.rfind(
                      "portmode: The board configuration is not valid. " + c.file + " " + c.why, 0),
                  0u)
            << run.err;
    }
}

// The port log is written like every output: never over the board file, never into a FIFO or a
// device, and a write that fails is said, naming the log, and fails the run.
TEST(PortmodeProgramTest, APortLogThatCannotBeWrittenFailsNamingIt) {
    // PortLog is resolved relative to the configuration file's folder, so each case gives the full
    // path the message should name. link.log is a symlink to the configuration file itself, which
    // must be recognised through the link.
    CTestDir dir;
    const fs::path config = dir.Path() / "boards.ini";
    ASSERT_EQ(mkfifo((dir.Path() / "fifo.log").c_str(), 0600), 0);
    fs::create_directory(dir.Path() / "folder.log");
    fs::create_symlink(config, dir.Path() / "link.log");
    struct Case {
        std::string log;       // as written after PortLog =
        std::string resolved;  // the file the message names
        std::string why;
    } const cases[] = {
        {"boards.ini", (dir.Path() / "boards.ini").string(),
         " is the board configuration file (" + config.string() + "); choose another name."},
        {"link.log", (dir.Path() / "link.log").string(),
         " is the board configuration file (" + config.string() + "); choose another name."},
        {"fifo.log", (dir.Path() / "fifo.log").string(), " is not a regular file."},
        {"/dev/full", "/dev/full", " is not a regular file."},
        {"folder.log", (dir.Path() / "folder.log").string(), " is not a regular file."},
        {"no folder/ports.log", (dir.Path() / "no folder/ports.log").string(), " was not found."},
    };
    // The same configuration file is rewritten for each case. The expected output stops after
    // Board2's line, so the failed log write ends the run before Board3 is reached.
    const std::string configText = config.string();
    for (const Case& c : cases) {
        const std::string text = "[Library]\nPortLog = " + c.log +
                                 "\n[Board2]\nType = 0x5001\nItem150 = 4\n"
                                 "[Board3]\nType = 0x5001\nItem150 = 1\n";
        WriteFile(config, text);
        const CRun run = RunPortmode(dir.Path(), {{"ZEVODU_BOARDS", configText.c_str()}});
        EXPECT_EQ(run.exitCode, 255) << c.log;
        EXPECT_EQ(run.out,
                  std::string(PORTMODE_PATH) + "\n\tBoard Number 2 Set for RS422 Standard.\n")
            << c.log;
        EXPECT_EQ(run.err,
                  "portmode: The port log file cannot be written. " + c.resolved + c.why + "\n")
            << c.log;
        // Reading the file back shows that a PortLog naming the configuration file, directly or
        // through link.log, left it untouched.
        EXPECT_EQ(ReadFile(config), text) << c.log;
    }
}

// The name is printed as given, including a folder and a space, although the file spawned is still
// PORTMODE_PATH.
TEST(PortmodeProgramTest, PrintsItsInvocationNameAsGiven) {
    CTestDir dir;
    const fs::path config = dir.Path() / "boards.ini";
    WriteFile(config, "[Board7]\nType = 0x5001\nItem150 = 2\n");
    const std::string configText = config.string();
    const CRun run =
        RunPortmode(dir.Path(), {{"ZEVODU_BOARDS", configText.c_str()}}, "./some dir/PortMode");
    EXPECT_EQ(run.out, "./some dir/PortMode\n\tBoard Number 7 Set for RS232 No Control.\n");
    EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace zv
