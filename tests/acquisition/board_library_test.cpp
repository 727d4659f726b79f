/*
 * Tests the board library's calls for scans, single readings, configuration items, port writes and
 * error texts against boards each test describes through the fixture's UseBoards. A simulated
 * board plays a seeded signal model, a text recording or an audio recording, and successive reads
 * continue one stream until the configuration is loaded again or, for audio, the rate changes.
 * Scan is the shared path for reading channel 0, and PeakHertz checks the pitch of audio readings.
 * Tests that change environment variables put them back before they end.
 */
#include "acquisition/board_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "acquisition/recording_file.h"
#include "acquisition/signal_model.h"
#include "board_fixture.h"
#include "support/tone_wav.h"

namespace zv {
namespace {

using BoardLibraryTest = BoardFixture;

// The rate is taken by value, so the caller's variable is never rewritten, and a failing scan is
// recorded as a test failure while its readings are still returned.
std::vector<std::uint16_t> Scan(int board, long count, long rate = 62500) {
    std::vector<std::uint16_t> readings(static_cast<std::size_t>(count));
    const int error = cbAInScan(board, 0, 0, count, &rate, 3, readings.data(), 8);
    EXPECT_EQ(error, kNoErrors);
    return readings;
}

TEST_F(BoardLibraryTest, ErrorMessagesComeOnlyForKnownCodes) {
    // An empty configuration installs no boards, yet the library's messages are still given.
    UseBoards("");
    char text[kErrMsgLength];
    EXPECT_EQ(cbGetErrMsg(kErrBadBoard, text), kNoErrors);
    EXPECT_STREQ(text, "Invalid board number: no board is installed at that number.");
    EXPECT_NE(cbGetErrMsg(4711, text), kNoErrors);
    EXPECT_NE(cbGetErrMsg(-1, text), kNoErrors);
}

TEST_F(BoardLibraryTest, BoardPlaysTheSignalModelOfItsKindAndSeed) {
    UseBoards("[Board3]\nPacing = off\nSignal = leak\nSeed = 17\n");
    const auto first = Scan(3, 300);
    // The two scans of 300 and 200 together equal the first 500 readings of a fresh model with the
    // same kind and seed, so a scan goes on where the last one stopped.
    const auto second = Scan(3, 200);
    CSignalModel model(SignalKind::leak, 17);
    std::vector<std::uint16_t> expected(500);
    model.Generate(expected.data(), expected.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), expected.begin() + 300));
}

TEST_F(BoardLibraryTest, RecordingIsPlayedTheWayAReplayReadsIt) {
    struct Case {
        const char* text;
        std::vector<std::uint16_t> readings;
    };
    // Readings are separated by any whitespace, including blank lines, the last one needs no
    // newline, and the recording wraps to its start, so seven readings from three give 1, 2, 3, 1,
    // 2, 3, 1.
    const Case cases[] = {
        {"1\n2\n3\n", {1, 2, 3, 1, 2, 3, 1}},
        {"  10 20\n\n30", {10, 20, 30, 10, 20, 30, 10}},
    };
    for (const Case& c : cases) {
        std::ofstream(PathOf("signal.raw"), std::ios::binary) << c.text;
        // A relative recording is found beside the configuration file.
        UseBoards("[Board0]\nPacing = off\nRecording = signal.raw\n");
        EXPECT_EQ(Scan(0, 7), c.readings) << c.text;
    }
}

TEST_F(BoardLibraryTest, ARecordingThatCannotBePlayedFailsEveryScan) {
    // A non-number, an empty file, whitespace only, and 70000 (beyond the 65535 a reading holds)
    // each make every scan and single reading fail.
    for (const char* text : {"1\n2\nbad\n3\n", "", " \n", "70000"}) {
        std::ofstream(PathOf("signal.raw"), std::ios::binary) << text;
        UseBoards("[Board0]\nPacing = off\nRecording = signal.raw\n");
        std::vector<std::uint16_t> readings(4);
        long rate = 62500;
        EXPECT_EQ(cbAInScan(0, 0, 0, 4, &rate, 3, readings.data(), 8), kErrRecording) << text;
        std::uint16_t value = 0;
        EXPECT_EQ(cbAIn(0, 0, 3, &value), kErrRecording) << text;
    }
}

// The pitch of the strongest tone in readings taken at rate, to the nearest bin.
double PeakHertz(const std::vector<std::uint16_t>& readings, double rate) {
    // This is a direct discrete Fourier transform over bins 1 to n/2; subtracting the mean keeps a
    // constant offset out of it, and the result is bin times rate over n.
    const std::size_t n = readings.size();
    double mean = 0.0;
    for (const std::uint16_t r : readings) {
        mean += r;
    }
    mean /= static_cast<double>(n);
    std::size_t peak = 0;
    double strongest = -1.0;
    for (std::size_t bin = 1; bin <= n / 2; ++bin) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < n; ++i) {
            sum += (readings[i] - mean) *
                   std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(bin * i % n) /
                                       static_cast<double>(n));
        }
        // The strict comparison means that on a tie the lower bin wins.
        if (std::abs(sum) > strongest) {
            strongest = std::abs(sum);
            peak = bin;
        }
    }
    // With 1000 readings each bin is 50 Hz at 50000 and 62.5 Hz at 62500, so 12500 Hz is exactly
    // bin 250 or bin 200, which makes the exact comparison hold.
    return static_cast<double>(peak) * rate / static_cast<double>(n);
}

// A proving reading before the first scan must not fix an audio recording's rate: every scan
// hears the tone at its own pitch, as the recording kind plays it.
TEST_F(BoardLibraryTest, AnAudioRecordingIsPlayedAtEachScansRate) {
    const std::string tone = PathOf("tone.wav").string();
    ASSERT_TRUE(testing::WriteToneWav(tone, 12500.0, 4800));
    UseBoards("[Board0]\nPacing = off\nRecording = tone.wav\n");
    std::uint16_t value = 0;
    ASSERT_EQ(cbAIn(0, 0, 3, &value), kNoErrors);
    // The proving reading is the recording's first reading converted for 62500.
    EXPECT_EQ(value, LoadRecording(tone, 62500).GetReadings().front());
    constexpr long kCount = 1000;
    // Each rate differs from the scan before, so each scan starts again from the start of the
    // recording converted for that rate, even on the return to 50000.
    for (const long rate : {50000L, 62500L, 50000L}) {
        const std::vector<std::uint16_t> readings = Scan(0, kCount, rate);
        EXPECT_DOUBLE_EQ(PeakHertz(readings, static_cast<double>(rate)), 12500.0) << rate;
        // Converted afresh, it plays from its start.
        const std::vector<std::uint16_t> expected = LoadRecording(tone, rate).GetReadings();
        EXPECT_EQ(readings, std::vector<std::uint16_t>(expected.begin(), expected.begin() + kCount))
            << rate;
    }
    // At the rate it was converted for, it plays on.
    const std::vector<std::uint16_t> expected = LoadRecording(tone, 50000).GetReadings();
    // A scan at the same rate as the last one continues at reading 1000.
    EXPECT_EQ(Scan(0, 10, 50000), std::vector<std::uint16_t>(expected.begin() + kCount,
                                                             expected.begin() + kCount + 10));
}

// Text readings are readings at every rate: a scan at another rate goes on from their place.
TEST_F(BoardLibraryTest, ATextRecordingPlaysOnWhateverTheRate) {
    std::ofstream(PathOf("signal.raw"), std::ios::binary) << "1 2 3 4 5\n";
    UseBoards("[Board0]\nPacing = off\nRecording = signal.raw\n");
    std::uint16_t value = 0;
    ASSERT_EQ(cbAIn(0, 0, 3, &value), kNoErrors);
    EXPECT_EQ(value, 1);
    // The text readings go 1 from cbAIn, then 2 and 3 at 50000, then 4 and 5 at 62500 before
    // wrapping to 1, with no restart when the rate changes.
    EXPECT_EQ(Scan(0, 2, 50000), (std::vector<std::uint16_t>{2, 3}));
    EXPECT_EQ(Scan(0, 3, 62500), (std::vector<std::uint16_t>{4, 5, 1}));
}

TEST_F(BoardLibraryTest, ReadingsComeAtTheAskedRateAndTheClocksOwnIsSaid) {
    // MaxRate bounds the rates a scan accepts.
    UseBoards("[Board0]\nPacing = off\nMaxRate = 100000\n");
    std::vector<std::uint16_t> readings(10);
    struct Case {
        long asked;
        long deviceRate;  // 0: the clock keeps the asked rate within the tolerance
    };
    // The board's 10 MHz clock divides to 62500 exactly, to 59880 for 60000 and to 44053
    // (0.11 % off) for 44100.
    for (const Case c : {Case{62500, 0}, Case{60000, 59880}, Case{44100, 44053}}) {
        long rate = c.asked;
        EXPECT_EQ(cbAInScan(0, 0, 0, 10, &rate, 3, readings.data(), 8), kNoErrors);
        // The caller's rate is always left as asked, and only BoardDeviceRate tells the clock's
        // own rate; since 44053 is reported, the tolerance is below 0.11 %.
        EXPECT_EQ(rate, c.asked);
        EXPECT_EQ(BoardDeviceRate(0), c.deviceRate) << c.asked;
    }
    // Rates above MaxRate or of zero are refused, and a null rate pointer gets its own code.
    long rate = 100001;
    EXPECT_EQ(cbAInScan(0, 0, 0, 10, &rate, 3, readings.data(), 8), kErrBadRate);
    rate = 0;
    EXPECT_EQ(cbAInScan(0, 0, 0, 10, &rate, 3, readings.data(), 8), kErrBadRate);
    EXPECT_EQ(cbAInScan(0, 0, 0, 10, nullptr, 3, readings.data(), 8), kErrNullPointer);
}

TEST_F(BoardLibraryTest, ConfigurationItems) {
    // The Type and BaseAddress keys answer the board type and base address, and ItemNNN answers
    // item NNN.
    UseBoards("[Board1]\nType = 0x4004\nBaseAddress = 0x2E8\nItem150 = 1\n");
    struct Case {
        int infoType, board, item;
        int error;
        int value;
    };
    const Case cases[] = {
        {kBoardInfo, 1, kItemBoardType, kNoErrors, 0x4004},
        {kBoardInfo, 1, kItemBaseAddress, kNoErrors, 0x2E8},
        {kBoardInfo, 1, 150, kNoErrors, 1},
        {kBoardInfo, 1, 154, kErrBadConfigItem, -5},
        {kBoardInfo, 0, kItemBoardType, kNoErrors, kBoardTypeNone},  // an empty slot
        {kBoardInfo, 0, kItemBaseAddress, kErrBadBoard, -5},
        {kBoardInfo, 10, kItemBoardType, kErrBadBoard, -5},
        {1, 1, kItemBoardType, kErrBadConfigType, -5},
    };
    for (const Case& c : cases) {
        // The value starts at -5 so each failing case can show the call left it unwritten.
        int value = -5;
        // Board 0 is not described: its board type reads as kBoardTypeNone without error, but its
        // base address fails, and board 10 fails even for the board type.
        EXPECT_EQ(cbGetConfig(c.infoType, c.board, 0, c.item, &value), c.error) << c.item;
        EXPECT_EQ(value, c.value) << c.item;
    }
}

TEST_F(BoardLibraryTest, PortWritesAreAppendedToTheLog) {
    UseBoards("[Library]\nPortLog = " + PathOf("ports.log").string() +
              "\n[Board4]\nType = 0x5001\n");
    EXPECT_EQ(cbOutByte(4, 0x307, 3), kNoErrors);
    EXPECT_EQ(cbOutByte(4, 3, 0), kNoErrors);
    EXPECT_EQ(cbOutByte(5, 3, 0), kErrBadBoard);
    EXPECT_EQ(cbOutByte(4, 0x10000, 0), kErrBadPort);
    std::ifstream in(PathOf("ports.log"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each successful write adds "board B port P byte V" with the port in decimal (0x307 is 775);
    // the calls refused for board 5 and for port 0x10000, above 0xFFFF, add nothing.
    EXPECT_EQ(text, "board 4 port 775 byte 3\nboard 4 port 3 byte 0\n");

    // A log in a folder that does not exist makes the write itself fail with kErrPortLog.
    UseBoards("[Library]\nPortLog = " + PathOf("no/such/folder/ports.log").string() +
              "\n[Board4]\nType = 0x5001\n");
    EXPECT_EQ(cbOutByte(4, 0x307, 3), kErrPortLog);
}

// portmode writes the log; the tester's settings and archive, present or not, are no log.
TEST_F(BoardLibraryTest, ThePortLogNeverLandsOnTheTestersOwnFiles) {
    const std::string config = PathOf("config").string();
    const std::string data = PathOf("data").string();
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string keptConfig = oldConfig != nullptr ? oldConfig : "";
    const std::string keptData = oldData != nullptr ? oldData : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::filesystem::create_directories(config + "/Tenvik");
    std::filesystem::create_directories(data + "/Tenvik");
    const std::string settings = config + "/Tenvik/Zevodu.conf";
    std::ofstream(settings) << "[Test]\nDelay=1000\n";
    const std::string archive = data + "/Tenvik/Zevodu-archive.sqlite";
    // The settings file exists but the archive and its "-wal" file do not, and each is refused
    // alike, with the error text naming the path followed by " is the ".
    for (const std::string& log : {settings, archive, archive + "-wal"}) {
        UseBoards("[Library]\nPortLog = " + log + "\n[Board4]\nType = 0x5001\n");
        EXPECT_EQ(cbOutByte(4, 0x307, 3), kErrPortLog) << log;
        EXPECT_NE(ErrorText(kErrPortLog).find(log + " is the "), std::string::npos)
            << ErrorText(kErrPortLog);
    }
    // A refused log is not even created.
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_FALSE(std::filesystem::exists(archive + "-wal"));
    std::ifstream in(settings);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "[Test]\nDelay=1000\n");
    // The saved values are put back, and a variable that was unset or empty is removed again.
    for (const auto& [name, value] :
         {std::pair{"XDG_CONFIG_HOME", keptConfig}, std::pair{"XDG_DATA_HOME", keptData}}) {
        if (value.empty()) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    }
}

}  // namespace
}  // namespace zv
