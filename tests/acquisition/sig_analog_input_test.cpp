/*
 * Tests CSigAnalogInput against the simulated board library through BoardFixture. Most tests write
 * a board file with UseBoards, open a channel, and check what OpenChannel, ScanBlock or an
 * engine's Acquire give or throw: error codes, message texts, the settings the channel keeps, and
 * the scan parameters the simulator records. Several tests run one CVerizoTest through a board and
 * replay the same recording with a second engine set from the same CEngineSettings, expecting
 * equal values. The later tests install their own CBoardKind subclasses on boards 0 and 1 to
 * control the delivered rate, the device rate and the words of a failure.
 */
#include "acquisition/sig_analog_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "acquisition/acquisition_turn.h"
#include "acquisition/board_library.h"
#include "acquisition/recording_file.h"
#include "acquisition/sig_exception.h"
#include "analysis/engine_settings.h"
#include "board_fixture.h"

namespace zv {
namespace {

// ZEVODU_EXAMPLES, when set, replaces the examples folder in the source tree.
std::string ExamplePath(const char* name) {
    const char* dir = std::getenv("ZEVODU_EXAMPLES");
    return std::string(dir != nullptr ? dir : ZEVODU_SOURCE_DIR "/examples") + "/" + name;
}

// Turns OpenChannel's outcome into a code: the CSigException's m_nErrorCode, or kNoErrors when it
// returns. Other exception types pass on to the test.
int OpenError(CSigAnalogInput& input, int board, int channel, int rate, int gain) {
    try {
        input.OpenChannel(board, channel, rate, gain);
    } catch (const CSigException& e) {
        return e.m_nErrorCode;
    }
    return kNoErrors;
}

using ChannelTest = BoardFixture;

// Construction alone sets the acquisition turn to the trace, and every setting reads -1 until a
// channel opens.
TEST_F(ChannelTest, ConstructingAChannelHandsTheTurnToTheTrace) {
    SetAcquisitionTurn(kTurnPage);
    CSigAnalogInput input;
    EXPECT_EQ(GetAcquisitionTurn(), kTurnTrace);
    EXPECT_EQ(input.GetBoard(), -1);
    EXPECT_EQ(input.GetChannel(), -1);
    EXPECT_EQ(input.GetRate(), -1);
    EXPECT_EQ(input.GetGain(), -1);
}

// Only Board1 is configured, so opening board 0 throws. All four settings stay at -1, and the
// message joins the settings, the exception's text and the board file's path with \r\n line ends.
TEST_F(ChannelTest, BoardNotInstalledLeavesTheChannelClosedAndExplainsWhy) {
    UseBoards("[Board1]\nPacing = off\n");
    CSigAnalogInput input;
    try {
        input.OpenChannel(0, 0, 62500, 3);
        FAIL() << "board 0 opened";
    } catch (const CException& e) {
        EXPECT_EQ(input.GetBoard(), -1);
        EXPECT_EQ(input.GetChannel(), -1);
        EXPECT_EQ(input.GetRate(), -1);
        EXPECT_EQ(input.GetGain(), -1);
        EXPECT_EQ(FormatOpenFailureMessage(0, 0, 62500, 3, e),
                  "Analog input board #0 not installed\r\n"
                  "Settings: Board=0, Channel=0, Rate=62500, Gain=3\r\n "
                  "Exception Details: Invalid board number: no board is installed at that "
                  "number.\r\nBoard configuration: " +
                      PathOf("boards.ini").string());
    }
    EXPECT_EQ(FormatBoardNotInstalled(7), "Analog input board #7 not installed");
}

// An open error the library has no text for reads as "UL Error" and its number. With the built-in
// boards, the message's last line says no board file is in use.
TEST_F(ChannelTest, UnknownErrorCodeReadsAsULError) {
    UseBoards("[Board0]\nPacing = off\nOpenError = 4711\n");
    CSigAnalogInput input;
    try {
        input.OpenChannel(0, 2, 44100, 1);
        FAIL() << "board 0 opened";
    } catch (const CException& e) {
        EXPECT_EQ(FormatOpenFailureMessage(0, 2, 44100, 1, e),
                  "Analog input board #0 not installed\r\n"
                  "Settings: Board=0, Channel=2, Rate=44100, Gain=1\r\n "
                  "Exception Details: UL Error 4711\r\nBoard configuration: " +
                      PathOf("boards.ini").string());
    }
    SimUseBoards(CSimLibraryConfig::BuiltIn());
    try {
        CSigAnalogInput input;
        input.OpenChannel(3, 0, 62500, 3);
        FAIL() << "board 3 opened";
    } catch (const CException& e) {
        const std::string text = FormatOpenFailureMessage(3, 0, 62500, 3, e);
        EXPECT_EQ(text.substr(text.rfind("\r\n")),
                  "\r\nBoard configuration: built in (no board file)");
    }
}

// Each board file or argument maps to one code. With Channels = 4, channel 4 is the first refused.
// Board 10, the Type value, AnalogInput = no, a missing Recording file and an unknown Pacing value
// each give the code listed.
TEST_F(ChannelTest, OpenFailuresGiveTheLibraryCode) {
    struct Case {
        const char* boards;
        int board, channel, gain;
        int error;
    };
    const Case cases[] = {
        {"[Board0]\nPacing = off\n", 0, 0, 3, kNoErrors},
        {"[Board0]\nPacing = off\nChannels = 4\n", 0, 4, 3, kErrBadChannel},
        {"[Board0]\nPacing = off\n", 0, -1, 3, kErrBadChannel},
        {"[Board0]\nPacing = off\n", 0, 0, 16, kErrBadGain},
        {"[Board0]\nPacing = off\n", 10, 0, 3, kErrBadBoard},
        {"[Board0]\nType = 0x5001\n", 0, 0, 3, kErrNoAnalogInput},
        {"[Board0]\nAnalogInput = no\n", 0, 0, 3, kErrNoAnalogInput},
        {"[Board0]\nPacing = off\nRecording = missing.raw\n", 0, 0, 3, kErrRecording},
        {"[Board0]\nPacing = sometimes\n", 0, 0, 3, kErrConfigFile},
    };
    for (const Case& c : cases) {
        UseBoards(c.boards);
        CSigAnalogInput input;
        EXPECT_EQ(OpenError(input, c.board, c.channel, 62500, c.gain), c.error) << c.boards;
    }
}

// The refused open of board 5 must leave board 0, channel 1, rate 62500 and gain 3 from the open
// before it.
TEST_F(ChannelTest, FailedOpenKeepsTheChannelThatWasOpen) {
    UseBoards("[Board0]\nPacing = off\n");
    CSigAnalogInput input;
    input.OpenChannel(0, 1, 62500, 3);
    EXPECT_EQ(OpenError(input, 5, 0, 1000, 0), kErrBadBoard);
    EXPECT_EQ(input.GetBoard(), 0);
    EXPECT_EQ(input.GetChannel(), 1);
    EXPECT_EQ(input.GetRate(), 62500);
    EXPECT_EQ(input.GetGain(), 3);
}

TEST_F(ChannelTest, ConfigurationFaultIsNamedInTheMessage) {
    UseBoards("[Board0]\nPacing = off\nSignal = loud\n");
    const CSigException e(kErrConfigFile);
    const std::string text = e.ErrorText();
    EXPECT_NE(text.find("boards.ini line 3"), std::string::npos) << text;
    EXPECT_NE(text.find("\"loud\""), std::string::npos) << text;
}

// GetErrorMessage keeps one byte for the terminator: a 10-byte buffer gets the 9 characters
// "Invalid a", and the help value comes back 0. In the same way, a 255-byte buffer gets 254
// characters of the long fault.
TEST_F(ChannelTest, ErrorMessageIsCutToTheCallersBuffer) {
    UseBoards("[Board0]\nPacing = off\n");
    const CSigException e(kErrBadChannel);
    char text[10];
    std::memset(text, 'x', sizeof text);
    unsigned help = 99;
    EXPECT_TRUE(e.GetErrorMessage(text, sizeof text, &help));
    EXPECT_STREQ(text, "Invalid a");
    EXPECT_EQ(help, 0u);

    // A long configuration fault still fits the 255 characters the capture page asks for.
    UseBoards("[Board0]\n" + std::string(300, 'k') + " = 1\n");
    char details[255];
    EXPECT_TRUE(CSigException(kErrConfigFile).GetErrorMessage(details, sizeof details));
    EXPECT_EQ(std::strlen(details), 254u);
}

// The board's ScanError setting surfaces as kErrOverrun with its own text. The failed scan empties
// the array rather than leaving its 50 earlier values.
TEST_F(ChannelTest, FailedScanLeavesTheArrayEmpty) {
    UseBoards("[Board0]\nPacing = off\nScanError = 11\n");
    CSigAnalogInput input;
    input.OpenChannel(0, 0, 62500, 3);
    CWordArray readings(50, 7);
    try {
        input.ScanBlock(readings, 256, kScanOptions);
        FAIL() << "the scan succeeded";
    } catch (const CSigException& e) {
        EXPECT_EQ(e.m_nErrorCode, kErrOverrun);
        EXPECT_EQ(e.ErrorText(), "Input overrun: readings were lost during the scan.");
    }
    EXPECT_TRUE(readings.empty());

    // A channel that never opened scans board -1, which the library refuses.
    CSigAnalogInput closed;
    readings.assign(5, 1);
    EXPECT_THROW(closed.ScanBlock(readings, 256, kScanOptions), CSigException);
    EXPECT_TRUE(readings.empty());
    // No readings asked for is refused as well.
    readings.assign(5, 1);
    EXPECT_THROW(input.ScanBlock(readings, 0, kScanOptions), CSigException);
    EXPECT_TRUE(readings.empty());
}

// Scans are counted from 1. ScanErrorFrom sets the first scan that fails and ScanErrorCount how
// many do; with no count every later scan fails, and with no ScanError none fail. For example,
// From 3 and Count 2 fail the third and fourth of seven. The letters ? and ! would mark a short
// success or a failure that left readings.
TEST_F(ChannelTest, ScanFaultsStartAtTheKthScanAndRecover) {
    struct Case {
        const char* fault;
        const char* outcomes;  // one letter per scan: o succeeds, x fails
    };
    const Case cases[] = {
        {"ScanError = 11\nScanErrorFrom = 3\nScanErrorCount = 2\n", "ooxxooo"},
        {"ScanError = 11\nScanErrorFrom = 2\n", "oxxxxxx"},
        {"ScanError = 11\nScanErrorCount = 1\n", "xoooooo"},
        {"ScanErrorFrom = 2\nScanErrorCount = 1\n", "ooooooo"},
    };
    for (const Case& c : cases) {
        UseBoards(std::string("[Board0]\nPacing = off\n") + c.fault);
        CSigAnalogInput input;
        input.OpenChannel(0, 0, 62500, 3);
        std::string outcomes;
        for (int scan = 0; scan < 7; ++scan) {
            CWordArray readings;
            try {
                input.ScanBlock(readings, 64, kScanOptions);
                outcomes += readings.size() == 64 ? 'o' : '?';
            } catch (const CSigException&) {
                outcomes += readings.empty() ? 'x' : '!';
            }
        }
        EXPECT_EQ(outcomes, c.outcomes) << c.fault;
    }
}

// SimLastScan counts board 2's scans in m_nScans and keeps the last one's arguments. Each scan
// must ask for the configured 44100, and GetRate still reads 44100 afterwards.
TEST_F(ChannelTest, EveryScanAsksForTheConfiguredRate) {
    UseBoards("[Board2]\nPacing = off\n");
    CSigAnalogInput input;
    input.OpenChannel(2, 5, 44100, 1);
    // The board's clock keeps 44053: resampled, which carries the default bands at this rate.
    input.SetHighestFrequency(424.0 * 44100 / 1024);
    for (int scan = 1; scan <= 2; ++scan) {
        CWordArray readings;
        input.ScanBlock(readings, 100, kScanOptions);
        const CSimScanRecord last = SimLastScan(2);
        EXPECT_EQ(last.m_nScans, scan);
        EXPECT_EQ(last.m_nRate, 44100);
        EXPECT_EQ(last.m_nLowChannel, 5);
        EXPECT_EQ(last.m_nHighChannel, 5);
        EXPECT_EQ(last.m_nCount, 100);
        EXPECT_EQ(last.m_nGain, 1);
        EXPECT_EQ(last.m_nOptions, kScanOptions);
    }
    EXPECT_EQ(input.GetRate(), 44100);
}

// A [Library] RevisionError makes SigInitLibrary throw that code, with the generic "UL Error"
// text, and makes cbDeclareRevision return it. With an empty board file, the same declared
// revision gives kErrBadRevision.
TEST_F(ChannelTest, SigInitLibraryRaisesARefusedRevision) {
    UseBoards("[Board0]\nPacing = off\n");
    EXPECT_NO_THROW(SigInitLibrary());
    UseBoards("[Library]\nRevisionError = 42\n");
    try {
        SigInitLibrary();
        FAIL() << "the revision was accepted";
    } catch (const CSigException& e) {
        EXPECT_EQ(e.m_nErrorCode, 42);
        EXPECT_EQ(e.ErrorText(), "UL Error 42");
    }
    float newer = 7.0f;
    EXPECT_EQ(cbDeclareRevision(&newer), 42);
    UseBoards("");
    EXPECT_EQ(cbDeclareRevision(&newer), kErrBadRevision);
}

// Uses a board with a Recording key, whose proving reading at open does consume a reading. The
// distinct starting values make each equality hold only when both engines wrote their outputs, and
// the check against 0 rules out two empty results.
TEST_F(ChannelTest, AcquireGivesTheValuesOfTheSameReadingsReplayed) {
    const std::string recording = ExamplePath("leaking_tank.raw");
    UseBoards("[Board0]\nPacing = off\nRecording = " + recording + "\n");
    CEngineSettings settings;
    CVerizoTest board;
    CVerizoTest replay;
    for (CVerizoTest* engine : {&board, &replay}) {
        settings.ApplyTo(*engine);
        engine->SetShape(settings.m_nSamples, settings.m_nCount);
    }
    const std::string raw = PathOf("run.raw").string();
    board.SetRawPath(raw);

    CSigAnalogInput input;
    input.OpenChannel(0, 0, 62500, 3);
    CRecording file = LoadRecording(recording, 62500);
    // The proving reading of OpenChannel took the first one; the replay skips it too.
    file.Next();
    for (int sample = 0; sample < 3; ++sample) {
        double fromBoard[2] = {-1, -1};
        double fromFile[2] = {-2, -2};
        board.Acquire(input, sample, fromBoard);
        replay.Replay(file, sample, fromFile);
        EXPECT_EQ(fromBoard[0], fromFile[0]) << sample;
        EXPECT_EQ(fromBoard[1], fromFile[1]) << sample;
        EXPECT_GT(fromBoard[0], 0.0);
    }

    // The raw file the run wrote replays to the same values again.
    CVerizoTest again;
    settings.ApplyTo(again);
    again.SetShape(settings.m_nSamples, settings.m_nCount);
    // The written file starts at the readings the scans took, so it is replayed without a skip,
    // while the original skips its first reading again.
    CRecording written = LoadRecording(raw, 62500);
    CRecording original = LoadRecording(recording, 62500);
    original.Next();
    for (int sample = 0; sample < 3; ++sample) {
        double a[2];
        double b[2];
        again.Replay(written, sample, a);
        replay.Replay(original, sample, b);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
    }
}

// A run of the capture page against a board: 20 stored acquisitions, keeping the last keep.
CSampleList AcquireRun(int board, std::size_t keep) {
    // Same engine setup as the replay runs, so live and replayed verdicts come from the same
    // settings.
    CEngineSettings settings;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CSigAnalogInput input;
    input.OpenChannel(board, 0, 62500, 3);
    CSampleList samples;
    for (int i = 0; i < settings.m_nPoints; ++i) {
        double out[2];
        engine.Acquire(input, i, out);
        samples.push_back({out[0], out[1]});
    }
    // Trimming from the front keeps the latest samples, as in a reference of 11 or a test of 20.
    while (samples.size() > keep) {
        samples.pop_front();
    }
    return samples;
}

// Boards 1 to 5 copy board 0 with pacing off, each with its own seed from 101 to 105. Board 0
// gives the reference, board 5 keeps the default signal as a good test, board 1 leaks, and boards
// 2 to 4 give the three faulty reference statuses.
TEST_F(ChannelTest, SimulatedSignalsGiveTheirVerdictsLive) {
    CSimLibraryConfig config = CSimLibraryConfig::BuiltIn();
    config.m_boards[0].m_bPacing = false;
    for (int n = 1; n <= 5; ++n) {
        config.m_boards[n] = config.m_boards[0];
        config.m_boards[n].m_nSeed = 100 + n;
    }
    config.m_boards[1].m_signal = SignalKind::leak;
    config.m_boards[2].m_signal = SignalKind::silent;
    config.m_boards[3].m_signal = SignalKind::overloaded;
    config.m_boards[4].m_signal = SignalKind::unsteady;
    SimUseBoards(config);

    CVerizoTest judge;
    CEngineSettings().ApplyTo(judge);
    const CSampleList reference = AcquireRun(0, 11);
    EXPECT_EQ(judge.EvaluateReference(reference), kStatusOk);
    EXPECT_EQ(judge.EvaluateTest(AcquireRun(5, 20), reference), kResultGood);
    EXPECT_EQ(judge.EvaluateTest(AcquireRun(1, 20), reference), kResultFail);
    EXPECT_EQ(judge.EvaluateReference(AcquireRun(2, 11)), kStatusLow);
    EXPECT_EQ(judge.EvaluateReference(AcquireRun(3, 11)), kStatusHigh);
    EXPECT_EQ(judge.EvaluateReference(AcquireRun(4, 11)), kStatusNoisey);
}

// ScanErrorFrom = 2 lets the first acquisition scan and fails the second. The raw file's size
// after one acquisition is fixed, and the failed acquisition must neither add to it nor touch out.
TEST_F(ChannelTest, FailedAcquireWritesNothingAndLeavesOutAlone) {
    UseBoards("[Board0]\nPacing = off\nScanError = 11\nScanErrorFrom = 2\n");
    CEngineSettings settings;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    const std::string raw = PathOf("run.raw").string();
    engine.SetRawPath(raw);
    CSigAnalogInput input;
    input.OpenChannel(0, 0, 62500, 3);
    double out[2] = {0, 0};
    engine.Acquire(input, 0, out);
    const auto size = std::filesystem::file_size(raw);
    EXPECT_EQ(size, 10u * 1024u * 5u);
    double kept[2] = {out[0], out[1]};
    EXPECT_THROW(engine.Acquire(input, 1, out), CSigException);
    EXPECT_EQ(out[0], kept[0]);
    EXPECT_EQ(out[1], kept[1]);
    EXPECT_EQ(std::filesystem::file_size(raw), size);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// A board that says what rate it delivered and what its device sampled at.
class CRatedBoard : public CBoardKind {
public:
    // delivered 0 leaves the asked rate unchanged in AInScan. deviceRate is what DeviceRate
    // reports.
    CRatedBoard(long delivered, long deviceRate) : m_delivered(delivered), m_device(deviceRate) {}
    int Open() override { return kNoErrors; }
    int AIn(int, int, std::uint16_t* value) override {
        *value = 2048;
        return kNoErrors;
    }
    // Fills every reading with the same value. It writes back a rate only when delivered is
    // positive, which is how this board reports delivering at another rate.
    int AInScan(int, int, long count, long* rate, int, std::uint16_t* buffer, int) override {
        std::fill(buffer, buffer + count, 2048);
        if (m_delivered > 0) {
            *rate = m_delivered;
        }
        return kNoErrors;
    }
    // Refuses every configuration item.
    int GetConfig(int, int*) override { return kErrBadConfigItem; }
    void Close() override {}
    long DeviceRate() const override { return m_device; }

private:
    long m_delivered;
    long m_device;
};

// Each case pairs a board's rates with the scan's outcome. A delivered rate of 62530 for 62500
// passes, while 50000 is refused. A device at 96000 passes. A device at 58824 for 60000 passes
// only when the highest band is given, and 40000 for 62500 is refused. On success GetDeviceRate
// equals the board's DeviceRate.
TEST_F(ChannelTest, ResampledReadingsAreTakenOnlyWhenTheyCarryTheBands) {
    struct Case {
        const char* what;
        int rate;            // configured
        long delivered;      // written back by the board; 0: the asked rate
        long deviceRate;     // the board's device
        double highest;      // the engine's highest band; 0: not said
        int error;           // of the scan
        const char* detail;  // in the refusal's text
    };
    const Case cases[] = {
        {"kept", 62500, 0, 0, 25800, kNoErrors, nullptr},
        {"within the tolerance", 62500, 62530, 0, 25800, kNoErrors, nullptr},
        {"faster card", 62500, 0, 96000, 25800, kNoErrors, nullptr},
        {"rounded period", 60000, 0, 58824, 24844, kNoErrors, nullptr},
        {"slower, bands unknown", 60000, 0, 58824, 0, kErrBadRate, "58824 Hz"},
        {"too slow for the bands", 62500, 0, 40000, 25800, kErrBadRate,
         "board 0 samples at 40000 Hz, the configured rate is 62500 Hz"},
        {"delivered another rate", 62500, 50000, 0, 25800, kErrBadRate,
         "delivered readings at 50000 Hz; the configured rate is 62500 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallBoardKind(0, std::make_unique<CRatedBoard>(c.delivered, c.deviceRate));
        CSigAnalogInput input;
        input.OpenChannel(0, 0, c.rate, 3);
        if (c.highest > 0) {
            input.SetHighestFrequency(c.highest);
        }
        CWordArray readings;
        try {
            input.ScanBlock(readings, 64, 0);
            EXPECT_EQ(c.error, kNoErrors);
            EXPECT_EQ(readings.size(), 64u);
            EXPECT_EQ(input.GetDeviceRate(), c.deviceRate);
        } catch (const CSigException& e) {
            EXPECT_EQ(e.m_nErrorCode, c.error);
            // A case expected to pass has no detail, so "?" is searched for, and an unexpected
            // refusal then fails here as well as on its code.
            EXPECT_NE(e.ErrorText().find(c.detail != nullptr ? c.detail : "?"), std::string::npos)
                << e.ErrorText();
            EXPECT_TRUE(readings.empty());
        }
    }
    // The note names the device rate first and the configured rate second.
    EXPECT_EQ(FormatResampledNote(58824, 60000), "Readings resampled from 58824 Hz to 60000 Hz");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// A board whose scans fail in words of its own.
class CFailingBoard : public CRatedBoard {
public:
    // Every scan returns kErrDeviceGone, and FailureDetail gives the words the board was built
    // with.
    explicit CFailingBoard(std::string words) : CRatedBoard(0, 0), m_words(std::move(words)) {}
    int AInScan(int, int, long, long*, int, std::uint16_t*, int) override {
        return kErrDeviceGone;
    }
    std::string FailureDetail() const override { return m_words; }

private:
    std::string m_words;
};

// A scan's failure is shown later, on the window's thread, after other boards may have failed:
// it keeps the words of its own device from the moment it failed.
TEST_F(ChannelTest, AFailedScanKeepsItsOwnDevicesWords) {
    // Both boards fail with different words. The first failure is kept as an exception_ptr and
    // rethrown only after the second board has failed.
    InstallBoardKind(0, std::make_unique<CFailingBoard>("(card A unplugged)"));
    InstallBoardKind(1, std::make_unique<CFailingBoard>("(card B unplugged)"));
    CSigAnalogInput first;
    first.OpenChannel(0, 0, 62500, 3);
    CSigAnalogInput second;
    second.OpenChannel(1, 0, 62500, 3);
    std::exception_ptr failure;
    CWordArray readings;
    try {
        first.ScanBlock(readings, 64, 0);
    } catch (const CSigException&) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_THROW(second.ScanBlock(readings, 64, 0), CSigException);
    try {
        std::rethrow_exception(failure);
    } catch (const CSigException& e) {
        EXPECT_EQ(e.m_nErrorCode, kErrDeviceGone);
        EXPECT_NE(e.ErrorText().find("card A unplugged"), std::string::npos) << e.ErrorText();
    }
    // The library's operations by number still say the last failure, as they always did.
    char text[kErrMsgLength];
    // Asked by code, the library gives the words of its latest failure, card B, while the kept
    // exception still says card A.
    ASSERT_EQ(cbGetErrMsg(kErrDeviceGone, text), kNoErrors);
    EXPECT_NE(std::string(text).find("card B unplugged"), std::string::npos) << text;
}

}  // namespace
}  // namespace zv
