// The recording board through the board library: it plays a recording's readings as a device
// delivers them, and a run through it gives the values of the same recording replayed.
#include "acquisition/recording_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/board_library.h"
#include "acquisition/recording_file.h"
#include "acquisition/sig_analog_input.h"
#include "analysis/engine_settings.h"
#include "board_fixture.h"
#include "support/tone_wav.h"

namespace zv {
namespace {

// ZEVODU_EXAMPLES, when set, replaces the examples folder in the source tree.
std::string ExamplePath(const char* name) {
    const char* dir = std::getenv("ZEVODU_EXAMPLES");
    return std::string(dir != nullptr ? dir : ZEVODU_SOURCE_DIR "/examples") + "/" + name;
}

// Scans channel 0 alone, and any code other than kNoErrors fails the test. The rate is passed by
// address because a board may write back the rate it delivered.
std::vector<std::uint16_t> Scan(int board, long count, long rate = 62500) {
    std::vector<std::uint16_t> readings(static_cast<std::size_t>(count));
    EXPECT_EQ(cbAInScan(board, 0, 0, count, &rate, 3, readings.data(), 8), kNoErrors);
    return readings;
}

// A tone whose readings depend on the rate they are converted to.
constexpr double kToneHertz = 5000.0;

using RecordingBoardTest = BoardFixture;

// Each scan goes on from where the last one stopped and wraps to the first reading. With 1 2 3,
// four readings give 1 2 3 1 and the next five give 2 3 1 2 3. Spaces and blank lines only
// separate readings.
TEST_F(RecordingBoardTest, ScansPlayTheRecordingsReadingsWrappingAtItsEnd) {
    struct Case {
        const char* text;
        std::vector<std::uint16_t> first, second;  // a scan of 4 readings, then one of 5
    };
    const Case cases[] = {
        {"1\n2\n3\n", {1, 2, 3, 1}, {2, 3, 1, 2, 3}},
        {"  10 20\n\n30 40 50 60", {10, 20, 30, 40}, {50, 60, 10, 20, 30}},
        {"7", {7, 7, 7, 7}, {7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        testing::WriteFile(PathOf("signal.raw"), c.text);
        // A relative File is found beside the configuration file.
        UseBoards("[Board4]\nKind = recording\nFile = signal.raw\nPacing = off\n");
        EXPECT_EQ(Scan(4, 4), c.first) << c.text;
        EXPECT_EQ(Scan(4, 5), c.second) << c.text;
    }
}

// cbAIn returns the reading at the board's position without moving it. From position 0, cbAIn
// gives 5 and the scan gives 5 6, leaving position 2. cbAIn then gives 7, and the scan gives 7 and
// wraps to 5.
TEST_F(RecordingBoardTest, TheProvingReadingLeavesTheBoardsPlace) {
    testing::WriteFile(PathOf("signal.raw"), "5 6 7\n");
    UseBoards("[Board0]\nKind = recording\nFile = signal.raw\nPacing = off\n");
    std::uint16_t value = 0;
    EXPECT_EQ(cbAIn(0, 0, 3, &value), kNoErrors);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(Scan(0, 2), (std::vector<std::uint16_t>{5, 6}));
    EXPECT_EQ(cbAIn(0, 0, 3, &value), kNoErrors);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Scan(0, 2), (std::vector<std::uint16_t>{7, 5}));
}

// The tone's readings change with the scan rate. At each rate the scan must match the first 300
// readings LoadRecording converts for that rate, so the 62500 scan's expectation also starts at
// the first reading.
TEST_F(RecordingBoardTest, AnAudioRecordingIsConvertedToTheScansRate) {
    const std::string tone = PathOf("tone.wav").string();
    ASSERT_TRUE(testing::WriteToneWav(tone, kToneHertz, 4800));
    UseBoards("[Board0]\nKind = recording\nFile = tone.wav\nPacing = off\n");
    std::uint16_t value = 0;
    ASSERT_EQ(cbAIn(0, 0, 3, &value), kNoErrors);
    for (const long rate : {50000L, 62500L}) {
        const std::vector<std::uint16_t> expected = LoadRecording(tone, rate).GetReadings();
        EXPECT_EQ(Scan(0, 300, rate),
                  std::vector<std::uint16_t>(expected.begin(), expected.begin() + 300))
            << rate;
    }
}

// Text readings are not converted, so the position runs on across a rate change: 1 2 at 50000,
// then 3 4 5 1 at 62500.
TEST_F(RecordingBoardTest, TextReadingsPlayOnWhateverTheScansRate) {
    testing::WriteFile(PathOf("signal.raw"), "1 2 3 4 5\n");
    UseBoards("[Board0]\nKind = recording\nFile = signal.raw\nPacing = off\n");
    EXPECT_EQ(Scan(0, 2, 50000), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(Scan(0, 4, 62500), (std::vector<std::uint16_t>{3, 4, 5, 1}));
}

// Each unplayable recording must make both cbAInScan and cbAIn return kErrRecording. The error
// text must hold the fixed sentence, the path and the case's reason, and OpenChannel must throw
// with the path in its text.
TEST_F(RecordingBoardTest, ARecordingThatCannotBePlayedIsABoardErrorNamingIt) {
    struct Case {
        const char* name;
        const char* file;    // written as the recording; null: none
        const char* reason;  // in the error's text
    };
    // Makes folder.raw a directory, so the "folder" case finds something at its path that is not a
    // regular file.
    std::filesystem::create_directory(PathOf("folder.raw"));
    const Case cases[] = {
        {"missing", nullptr, "No such file"},
        {"folder", nullptr, "not a regular file"},
        {"not a reading", "1\n2\nbad\n", "line 3"},
        {"empty", "", "holds no reading"},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf(std::string(c.name) + ".raw").string();
        if (c.file != nullptr) {
            testing::WriteFile(path, c.file);
        }
        UseBoards("[Board1]\nKind = recording\nFile = " + path + "\nPacing = off\n");
        std::vector<std::uint16_t> readings(4);
        long rate = 62500;
        EXPECT_EQ(cbAInScan(1, 0, 0, 4, &rate, 3, readings.data(), 8), kErrRecording) << c.name;
        std::string text = ErrorText(kErrRecording);
        EXPECT_NE(text.find("The recording the board plays cannot be read."), std::string::npos)
            << text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        std::uint16_t value = 0;
        EXPECT_EQ(cbAIn(1, 0, 3, &value), kErrRecording) << c.name;

        CSigAnalogInput input;
        try {
            input.OpenChannel(1, 0, 62500, 3);
            ADD_FAILURE() << c.name << ": the channel opened";
        } catch (const CException& e) {
            EXPECT_NE(e.ErrorText().find(path), std::string::npos) << e.ErrorText();
        }
    }
}

TEST_F(RecordingBoardTest, ASectionWithoutAPlayableSetupIsRefusedWithItsLine) {
    struct Case {
        const char* section;
        const char* problem;
    };
    const Case cases[] = {
        {"[Board2]\nKind = recording\nPacing = off\n",
         "line 1: [Board2] of kind recording needs \"File\""},
        {"[Board2]\nKind = recording\nFile =\n", "line 3: \"File\" must be a recording file"},
        {"[Board2]\nKind = recording\nFile = a.raw\nPacing = fast\n",
         "line 4: \"Pacing\" must be on or off"},
        {"[Board2]\nKind = recording\nFile = a.raw\nSignal = leak\n",
         "line 4: unknown key \"Signal\""},
    };
    for (const Case& c : cases) {
        UseBoards(c.section);
        const std::string& problem = SimBoardConfiguration().m_strProblem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        std::vector<std::uint16_t> readings(4);
        long rate = 62500;
        EXPECT_EQ(cbAInScan(2, 0, 0, 4, &rate, 3, readings.data(), 8), kErrConfigFile);
    }
}

// The recording board takes only channel 0. Each refused argument returns its library code, and
// the loop's refusals must not move the position, as the check after it shows.
TEST_F(RecordingBoardTest, OneAnalogInputAndTheLibrarysArgumentChecks) {
    testing::WriteFile(PathOf("signal.raw"), "1 2 3\n");
    UseBoards("[Board0]\nKind = recording\nFile = signal.raw\nPacing = off\n");
    std::vector<std::uint16_t> readings(4);
    struct Case {
        const char* name;
        int low, high;
        long count, rate;
        int gain;
        int error;
    };
    const Case cases[] = {
        {"channel 1", 1, 1, 4, 62500, 3, kErrBadChannel},
        {"two channels", 0, 1, 4, 62500, 3, kErrBadChannel},
        {"gain 16", 0, 0, 4, 62500, 16, kErrBadGain},
        {"no reading", 0, 0, 0, 62500, 3, kErrBadCount},
        {"rate 0", 0, 0, 4, 0, 3, kErrBadRate},
        {"rate above a million", 0, 0, 4, 1000001, 3, kErrBadRate},
    };
    for (const Case& c : cases) {
        long rate = c.rate;
        EXPECT_EQ(cbAInScan(0, c.low, c.high, c.count, &rate, c.gain, readings.data(), 8), c.error)
            << c.name;
    }
    // A refused scan plays nothing.
    EXPECT_EQ(Scan(0, 2), (std::vector<std::uint16_t>{1, 2}));
    int type = 0;
    EXPECT_EQ(cbGetConfig(kBoardInfo, 0, 0, kItemBoardType, &type), kNoErrors);
    EXPECT_EQ(type, kBoardTypeAnalog);
    // What the board plays is an input no output may replace.
    const std::vector<CProtectedFile> inputs = BoardInputFiles();
    // The board's recording is listed second among the protected input files.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[1].m_strPath, PathOf("signal.raw").string());
}

// No reading is skipped before the replay here, because a recording board's proving reading leaves
// its position where it was. The distinct starting values -1 and -2 make each equality pass only
// when both calls wrote their outputs.
TEST_F(RecordingBoardTest, ARunThroughTheBoardGivesTheValuesOfItsReplay) {
    const std::string recording = ExamplePath("leaking_tank.raw");
    UseBoards("[Board3]\nKind = recording\nFile = " + recording + "\nPacing = off\n");
    CEngineSettings settings;
    CVerizoTest board;
    CVerizoTest replay;
    for (CVerizoTest* engine : {&board, &replay}) {
        settings.ApplyTo(*engine);
        engine->SetShape(settings.m_nSamples, settings.m_nCount);
    }
    CSigAnalogInput input;
    input.OpenChannel(3, 0, 62500, 3);
    CRecording file = LoadRecording(recording, 62500);
    // Enough acquisitions to wrap the recording.
    const int acquisitions =
        static_cast<int>(file.GetReadings().size() / (settings.m_nSamples * settings.m_nCount)) + 2;
    for (int sample = 0; sample < acquisitions; ++sample) {
        double fromBoard[2] = {-1, -1};
        double fromFile[2] = {-2, -2};
        board.Acquire(input, sample, fromBoard);
        replay.Replay(file, sample, fromFile);
        EXPECT_EQ(fromBoard[0], fromFile[0]) << sample;
        EXPECT_EQ(fromBoard[1], fromFile[1]) << sample;
    }
}

}  // namespace
}  // namespace zv
