/*
 * Tests the simulated board library's configuration: parsing of the ini-style board file, the
 * faults it reports, the built-in fallback, and how environment variables locate the file. Parse
 * takes the text, a name to use in messages and the folder that relative paths are resolved
 * against. BuiltIn gives the fallback. SimReloadBoards rereads whatever file BoardConfigPath
 * finds, and SimBoardConfiguration returns the result. CEnvironmentValue changes a variable only
 * for one block, so each lookup case starts from known values and the environment is restored
 * afterwards.
 */
#include "acquisition/sim_board_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "support/test_files.h"

namespace zv {
namespace {

// Sets or removes an environment variable for one test and puts it back afterwards.
class CEnvironmentValue {
public:
    // The old value is kept only if the variable was set; otherwise the destructor unsets it.
    // m_name is stored as a pointer, so the name it points to must outlive this object.
    CEnvironmentValue(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Set(value);
    }
    ~CEnvironmentValue() { Set(m_old); }
    // Copying is disabled so that the old value is put back exactly once.
    CEnvironmentValue(const CEnvironmentValue&) = delete;
    CEnvironmentValue& operator=(const CEnvironmentValue&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(BoardConfigTest, ReadsEveryKey) {
    // The text mixes comments that start with ';' or '#' (one of them indented), CRLF line ends,
    // lower-case section and key names, and hex and decimal numbers, and all of it must parse.
    const CSimLibraryConfig config = CSimLibraryConfig::Parse(
        "; the test bench\n"
        "[Library]\n"
        "PortLog = logs/ports.log\n"
        "RevisionError = 3\n"
        "\n"
        "[Board0]\n"
        "Signal = Leak\n"
        "Seed = 12\n"
        "Channels = 4\n"
        "MaxRate = 100000\n"
        "Pacing = off\n"
        "OpenError = 7\n"
        "ScanError = 11\n"
        "ScanErrorFrom = 5\n"
        "ScanErrorCount = 2\n"
        "  # indented comment\n"
        "[board2]\r\n"
        "recording = /data/tank.raw\r\n"
        "analoginput = yes\r\n"
        "type = 0x5001\r\n"
        "[Board9]\n"
        "Type = 16388\n"
        "BaseAddress = 0xFFFC\n"
        "Item150 = 1\n"
        "Item154 = -1\n"
        "ConfigError = 9\n"
        "ConfigErrorItem = 154\n",
        "/cfg/boards.ini", "/cfg");
    ASSERT_EQ(config.m_strProblem, "");
    // PortLog is relative, so it is joined to the "/cfg" folder passed to Parse. The absolute
    // Recording in [board2] is kept as written.
    EXPECT_EQ(config.m_strPortLog, "/cfg/logs/ports.log");
    EXPECT_EQ(config.m_nRevisionError, 3);

    const CSimBoardConfig& b0 = config.m_boards[0];
    EXPECT_TRUE(b0.m_bInstalled);
    EXPECT_TRUE(b0.m_bAnalogInput);
    // Board 0 sets no Type or BaseAddress, so these are the values an installed board gets by
    // default.
    EXPECT_EQ(b0.m_items.at(kItemBoardType), kBoardTypeAnalog);
    EXPECT_EQ(b0.m_items.at(kItemBaseAddress), 0x300);
    EXPECT_EQ(b0.m_signal, SignalKind::leak);
    EXPECT_EQ(b0.m_nSeed, 12u);
    EXPECT_EQ(b0.m_nChannels, 4);
    EXPECT_EQ(b0.m_nMaxRate, 100000);
    EXPECT_FALSE(b0.m_bPacing);
    EXPECT_EQ(b0.m_nOpenError, 7);
    EXPECT_EQ(b0.m_nScanError, 11);
    EXPECT_EQ(b0.m_nScanErrorFrom, 5);
    EXPECT_EQ(b0.m_nScanErrorCount, 2);

    // A board with no section stays uninstalled.
    EXPECT_FALSE(config.m_boards[1].m_bInstalled);
    const CSimBoardConfig& b2 = config.m_boards[2];
    EXPECT_EQ(b2.m_strRecording, "/data/tank.raw");
    EXPECT_TRUE(b2.m_bAnalogInput);  // said so, although of a serial type
    // Pacing is not given in [board2], so it stays on.
    EXPECT_TRUE(b2.m_bPacing);

    const CSimBoardConfig& b9 = config.m_boards[9];
    // [Board9] has no AnalogInput key, and the test expects it not to be an analog input.
    EXPECT_FALSE(b9.m_bAnalogInput);
    EXPECT_EQ(b9.m_items.at(kItemBoardType), kBoardTypeSerial4004);
    EXPECT_EQ(b9.m_items.at(kItemBaseAddress), 0xFFFC);
    // A key made of "Item" and a number stores that item directly, negative values included.
    EXPECT_EQ(b9.m_items.at(150), 1);
    EXPECT_EQ(b9.m_items.at(154), -1);
    EXPECT_EQ(b9.m_nConfigError, 9);
    EXPECT_EQ(b9.m_nConfigErrorItem, 154);
}

TEST(BoardConfigTest, FaultsNameTheLine) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"Signal = quiet\n", "line 1: \"Signal\" comes before any section"},
        {"[Board0]\n[Board10]\n", "line 2: unknown section [Board10]"},
        {"[Boards]\n", "line 1: unknown section [Boards]"},
        {"[Board0\n", "line 1: a section name must end with ']'"},
        {"[Board0]\nSignal\n", "line 2: expected key = value"},
        {"[Board0]\nSignal = loud\n", "line 2: \"Signal\" must be quiet, leak"},
        {"[Board0]\nPacing = maybe\n", "line 2: \"Pacing\" must be on or off"},
        {"[Board0]\nChannels = 0\n", "line 2: \"Channels\" must be a number of channels"},
        {"[Board0]\nType = 0x50G1\n", "line 2: \"Type\" must be an integer"},
        {"[Board0]\nSeed = 12abc\n", "line 2: \"Seed\" must be a non-negative integer"},
        {"[Board0]\nScanErrorFrom = 0\n", "line 2: \"ScanErrorFrom\" must be a scan number"},
        {"[Board0]\nItemX = 1\n", "line 2: unknown key \"ItemX\""},
        {"[Board0]\nColour = red\n", "line 2: unknown key \"Colour\" in [Board0]"},
        {"[Library]\nSeed = 1\n", "line 2: unknown key \"Seed\" in [Library]"},
    };
    for (const Case& c : cases) {
        const CSimLibraryConfig config = CSimLibraryConfig::Parse(c.text, "b.ini", ".");
        EXPECT_NE(config.m_strProblem.find(std::string("b.ini ") + c.problem), std::string::npos)
            << c.text << " gave: " << config.m_strProblem;
        // Nothing of a faulty file is used.
        EXPECT_FALSE(config.m_boards[0].m_bInstalled) << c.text;
    }
}

TEST(BoardConfigTest, BuiltInIsAQuietAnalogBoardZero) {
    const CSimLibraryConfig config = CSimLibraryConfig::BuiltIn();
    EXPECT_TRUE(config.m_boards[0].m_bInstalled);
    EXPECT_TRUE(config.m_boards[0].m_bAnalogInput);
    EXPECT_EQ(config.m_boards[0].m_signal, SignalKind::quiet);
    EXPECT_TRUE(config.m_boards[0].m_bPacing);
    for (int n = 1; n < kBoardCount; ++n) {
        EXPECT_FALSE(config.m_boards[n].m_bInstalled) << n;
    }
}

TEST(BoardConfigTest, FileIsFoundThroughTheVariableOrTheConfigFolder) {
    testing::CTestDir dir;
    const std::string root = dir.Path().string();
    {
        CEnvironmentValue boards(kBoardConfigVariable, std::nullopt);
        CEnvironmentValue xdg("XDG_CONFIG_HOME", root + "/xdg");
        CEnvironmentValue home("HOME", root + "/home");
        // Without the variable, an absolute XDG_CONFIG_HOME supplies the folder and HOME is not
        // used.
        EXPECT_EQ(BoardConfigPath(), root + "/xdg/Tenvik/boards.ini");
        // No file there: the built-in board 0 answers.
        SimReloadBoards();
        // An empty source means no file was read and the built-in configuration is in use.
        EXPECT_EQ(SimBoardConfiguration().m_strSource, "");
        EXPECT_TRUE(SimBoardConfiguration().m_boards[0].m_bAnalogInput);

        std::filesystem::create_directories(dir.Path() / "xdg/Tenvik");
        std::ofstream(dir.Path() / "xdg/Tenvik/boards.ini") << "[Board4]\nSignal = silent\n";
        SimReloadBoards();
        EXPECT_EQ(SimBoardConfiguration().m_strSource, root + "/xdg/Tenvik/boards.ini");
        // A file that is found replaces the built-in set entirely: board 0 is gone because the
        // file names only board 4.
        EXPECT_FALSE(SimBoardConfiguration().m_boards[0].m_bInstalled);
        EXPECT_TRUE(SimBoardConfiguration().m_boards[4].m_bInstalled);
    }
    {
        CEnvironmentValue boards(kBoardConfigVariable, std::nullopt);
        // A relative XDG_CONFIG_HOME is passed over, and the path falls back to .config under
        // HOME.
        CEnvironmentValue xdg("XDG_CONFIG_HOME", std::string("relative/ignored"));
        CEnvironmentValue home("HOME", root + "/home");
        EXPECT_EQ(BoardConfigPath(), root + "/home/.config/Tenvik/boards.ini");
    }
    {
        // A named file must exist: the technician asked for it.
        CEnvironmentValue boards(kBoardConfigVariable, root + "/missing.ini");
        // The variable's path is used as it is, with no folder or file name added.
        EXPECT_EQ(BoardConfigPath(), root + "/missing.ini");
        SimReloadBoards();
        EXPECT_NE(SimBoardConfiguration().m_strProblem.find(root + "/missing.ini cannot be read"),
                  std::string::npos);
        std::uint16_t reading = 0;
        // The failed read reaches the board calls: cbAIn on board 0 reports the configuration
        // fault instead of falling back to a built-in board.
        EXPECT_EQ(cbAIn(0, 0, 3, &reading), kErrConfigFile);
    }
}

}  // namespace
}  // namespace zv
