// The board library's dispatch to the kinds of board, and the Kind key of the board file.
#include "acquisition/board_kind.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "board_fixture.h"

namespace zv {
namespace {

// A kind that answers as told and writes down what it was asked.
struct CCallLog {
    // Each call the kind receives appends one line here: "open", "ain <channel> <gain>" or "scan
    // <low>-<high> <count> <rate> <gain> <options>", so a test can compare the whole sequence in
    // one check.
    std::vector<std::string> calls;
    // Set only by Close; the test reads it to see when the library lets go of the kind.
    bool closed = false;
};

// Open and the two reads return m_nOpen and m_nRead, while the values they produce are fixed: AIn
// gives 1234, AInScan fills 0, 1, 2 and so on and reports 48000, and GetConfig gives ten times the
// item.
class CScriptedKind : public CBoardKind {
public:
    // Only a reference is kept, so the log must outlive the kind; the test keeps it on its own
    // stack while the library owns the kind.
    explicit CScriptedKind(CCallLog& log) : m_log(log) {}
    int Open() override {
        m_log.calls.push_back("open");
        return m_nOpen;
    }
    int AIn(int channel, int gain, std::uint16_t* value) override {
        m_log.calls.push_back("ain " + std::to_string(channel) + " " + std::to_string(gain));
        *value = 1234;
        return m_nRead;
    }
    int AInScan(int low, int high, long count, long* rate, int gain, std::uint16_t* buffer,
                int options) override {
        // The rate is logged as it arrives, before it is overwritten, so the log shows what the
        // library passed on from the caller.
        m_log.calls.push_back("scan " + std::to_string(low) + "-" + std::to_string(high) + " " +
                              std::to_string(count) + " " + std::to_string(*rate) + " " +
                              std::to_string(gain) + " " + std::to_string(options));
        // Writes exactly count readings, each its own index, so in a 16-reading scan buffer[15] is
        // 15.
        for (long i = 0; i < count; ++i) {
            buffer[i] = static_cast<std::uint16_t>(i);
        }
        *rate = 48000;
        return m_nRead;
    }
    int GetConfig(int item, int* value) override {
        *value = item * 10;
        return kNoErrors;
    }
    void Close() override { m_log.closed = true; }
    // The library appends this after a code's message, as the test checks for kErrNoDevice.
    std::string FailureDetail() const override { return "(/dev/thing: gone away)"; }

    // These results stay public so a test can change them through a reference after the kind has
    // been moved into the library.
    int m_nOpen = kNoErrors;
    int m_nRead = kNoErrors;

private:
    CCallLog& m_log;
};

using BoardKindTest = BoardFixture;

TEST_F(BoardKindTest, KindKeyChoosesTheBoard) {
    struct Case {
        const char* text;
        const char* problem;  // empty: accepted, board 0 simulated
    };
    const Case cases[] = {
        {"[Board0]\nPacing = off\n", ""},
        {"[Board0]\nKind = simulated\nPacing = off\n", ""},
        {"[Board0]\nPacing = off\nKIND = Simulated\n", ""},
        {"[Board0]\nKind = laser\n", "b.ini line 2: \"Kind\" must be simulated"},
        {"[Board0]\nKind =\n", "b.ini line 2: \"Kind\" must be simulated"},
        // A key the kind does not know is named with its line, after the section is read.
        {"[Board0]\nDevice = /dev/comedi0\nKind = simulated\n",
         "b.ini line 2: unknown key \"Device\" in [Board0]"},
        {"[Board0]\nPacing = off\n[Board1]\nSignal = loud\n[Board0]\nSeed = x\n",
         "b.ini line 4: \"Signal\" must be"},
    };
    for (const Case& c : cases) {
        const CSimLibraryConfig config = CSimLibraryConfig::Parse(c.text, "b.ini", ".");
        if (c.problem[0] == '\0') {
            EXPECT_EQ(config.m_strProblem, "") << c.text;
            EXPECT_TRUE(config.m_boards[0].m_bInstalled) << c.text;
            EXPECT_EQ(config.m_boards[0].m_strKind, "simulated") << c.text;
            EXPECT_FALSE(config.m_boards[0].m_bPacing) << c.text;
        } else {
            // rfind with position 0 can only match at the start, so this is a starts-with test and
            // the message may carry more text.
            EXPECT_EQ(config.m_strProblem.rfind(c.problem, 0), 0u)
                << c.text << " gave: " << config.m_strProblem;
            // Any problem, even in another board's section, leaves board 0 uninstalled.
            EXPECT_FALSE(config.m_boards[0].m_bInstalled) << c.text;
        }
    }
}

// Every kind reads its section alike: a repeated key counts from its last line, the earlier
// lines unread, and a key the kind does not know is refused with its line.
TEST_F(BoardKindTest, EveryKindTakesARepeatedKeyFromItsLastLine) {
    struct Case {
        const char* text;
        const char* problem;  // empty: accepted
    };
    const Case cases[] = {
        {"[Board0]\nChannels = 0\nChannels = 2\n", ""},
        {"[Board0]\nChannels = 2\nChannels = 0\n", "b.ini line 3: \"Channels\" must be"},
        {"[Board0]\nKind = soundcard\nDevice = hw:9\nChannel = x\nchannel = 1\n", ""},
        {"[Board0]\nKind = soundcard\nDevice = hw:9\nChannel = 1\nCHANNEL = x\n",
         "b.ini line 5: \"CHANNEL\" must be"},
        {"[Board0]\nKind = comedi\nDevice = /tmp/x\nDevice = /dev/comedi0\n", ""},
        {"[Board0]\nKind = comedi\nDevice = /dev/comedi0\nSubdevice = 900\nSubdevice = 1\n", ""},
        {"[Board0]\nKind = comedi\nDevice = /dev/comedi0\nDevice = /tmp/x\n",
         "b.ini line 4: \"Device\" must be"},
        {"[Board0]\nKind = comedi\nDevice = /dev/comedi0\nGain = 1\n",
         "b.ini line 4: unknown key \"Gain\" in [Board0]"},
    };
    for (const Case& c : cases) {
        const CSimLibraryConfig config = CSimLibraryConfig::Parse(c.text, "b.ini", ".");
        if (c.problem[0] == '\0') {
            EXPECT_EQ(config.m_strProblem, "") << c.text;
        } else {
            EXPECT_EQ(config.m_strProblem.rfind(c.problem, 0), 0u)
                << c.text << " gave: " << config.m_strProblem;
        }
    }
}

TEST_F(BoardKindTest, SectionKeepsItsLinesForTheKind) {
    // The two [Board2] headers make one section, and the third argument is the directory relative
    // paths are resolved against.
    const CSimLibraryConfig config = CSimLibraryConfig::Parse(
        "[Board2]\nSignal = leak\n\n[Board2]\nseed = 4\nSeed = 5\n", "/cfg/b.ini", "/cfg");
    ASSERT_EQ(config.m_strProblem, "");
    const CBoardSection& section = config.m_boards[2].m_section;
    EXPECT_EQ(section.m_nLine, 1);
    EXPECT_EQ(section.m_nBoard, 2);
    ASSERT_NE(section.Find("SEED"), nullptr);
    EXPECT_EQ(section.Find("SEED")->m_nLine, 6);  // the last one counts
    EXPECT_EQ(config.m_boards[2].m_nSeed, 5u);
    EXPECT_EQ(section.Find("Device"), nullptr);
    EXPECT_EQ(section.ResolvePath("a.raw"), "/cfg/a.raw");
    EXPECT_EQ(section.ResolvePath("/x/a.raw"), "/x/a.raw");
}

TEST_F(BoardKindTest, LibraryHandsEachBoardsCallsToItsKind) {
    UseBoards("[Board0]\nPacing = off\n");
    CCallLog log;
    auto kind = std::make_unique<CScriptedKind>(log);
    CScriptedKind& scripted = *kind;
    // After the move the kind is reached only through scripted, which the library keeps alive
    // until the configuration is loaded again.
    InstallBoardKind(3, std::move(kind));

    std::uint16_t reading = 0;
    EXPECT_EQ(cbAIn(3, 1, 2, &reading), kNoErrors);
    EXPECT_EQ(reading, 1234);
    std::vector<std::uint16_t> buffer(16, 999);
    long rate = 62500;
    // The arguments are board 3, channels 1 to 1, 16 readings, rate 62500, gain 2 and options 8,
    // and the kind receives them in that order.
    EXPECT_EQ(cbAInScan(3, 1, 1, 16, &rate, 2, buffer.data(), 8), kNoErrors);
    EXPECT_EQ(rate, 48000);
    // The buffer was filled with 999, so 15 here shows the kind wrote the last slot.
    EXPECT_EQ(buffer[15], 15);
    int value = 0;
    EXPECT_EQ(cbGetConfig(kBoardInfo, 3, 0, 150, &value), kNoErrors);
    EXPECT_EQ(value, 1500);
    // GetConfig logs nothing, and there is a single "open" ahead of the first read, not one per
    // call.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open", "ain 1 2", "scan 1-1 16 62500 2 8"}));

    // A failing proving open stops there; the device's words follow the code's text.
    scripted.m_nOpen = kErrNoDevice;
    log.calls.clear();
    // This cbAIn calls Open again and, with Open failing, never reaches AIn; the kind's code comes
    // back to the caller as it is.
    EXPECT_EQ(cbAIn(3, 1, 2, &reading), kErrNoDevice);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open"}));
    char text[kErrMsgLength];
    ASSERT_EQ(cbGetErrMsg(kErrNoDevice, text), kNoErrors);
    // The device's words follow the code's own text after a single space.
    EXPECT_EQ(std::string(text),
              "No such device: the device the board configuration names is not present. "
              "(/dev/thing: gone away)");
    // Another code's text is not given this device's words.
    ASSERT_EQ(cbGetErrMsg(kErrDeviceBusy, text), kNoErrors);
    EXPECT_EQ(std::string(text), "Device busy: another program is using the device.");

    // Board 0 is still the simulated one; loading the configuration again closes the kind.
    EXPECT_EQ(cbAIn(0, 0, 3, &reading), kNoErrors);
    // Reading board 0 leaves the kind at board 3 untouched.
    EXPECT_FALSE(log.closed);
    UseBoards("[Board0]\nPacing = off\n");
    EXPECT_TRUE(log.closed);
    // The new configuration names only Board0, so board 3 is gone.
    EXPECT_EQ(cbAIn(3, 1, 2, &reading), kErrBadBoard);
}

// The timeout in milliseconds is twice count over rate seconds plus one second: 10240 readings at
// 62500 take 163.84 ms, doubled 327.68, plus 1000 gives 1328.
TEST(ScanTimeoutTest, IsTwiceTheScanAndASecond) {
    EXPECT_EQ(ScanTimeout(62500, 62500).count(), 3000);
    EXPECT_EQ(ScanTimeout(10240, 62500).count(), 1328);
    // A zero rate or a negative count leaves just the one second.
    EXPECT_EQ(ScanTimeout(1, 0).count(), 1000);
    EXPECT_EQ(ScanTimeout(-5, 100).count(), 1000);
    // An absurd request still ends within a day and a second.
    EXPECT_EQ(ScanTimeout(2'000'000'000L, 1).count(), 86'401'000);
}

}  // namespace
}  // namespace zv
