// The comedi board over a fake device in comedilib's place, and its section of the board file.
#include "acquisition/comedi_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/audio_readings.h"
#include "acquisition/board_library.h"
#include "acquisition/sig_analog_input.h"
#include "acquisition/sig_exception.h"
#include "acquisition/sim_boards.h"
#include "analysis/capture_run.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "base/framework_exceptions.h"
#include "base/tick_clock.h"
#include "board_fixture.h"
#include "fake_comedi.h"

namespace zv {
namespace {

using testing::CFakeComedi;
using testing::CFakeComediState;
using testing::CFakePacer;
using namespace std::chrono_literals;

class ComediBoardTest : public BoardFixture {
protected:
    ComediBoardTest() { m_state->calls.reserve(64); }

    std::unique_ptr<CComediBoard> MakeBoard(CComediBoardConfig config = {}) {
        if (config.m_strDevice.empty()) {
            config.m_strDevice = "/dev/comedi0";
        }
        return std::make_unique<CComediBoard>(config, std::make_unique<CFakeComedi>(m_state),
                                              m_notices, std::make_unique<CFakePacer>(m_state));
    }
    // A scan of count readings of channel 0 at 62500 per second with gain 3.
    int Scan(CBoardKind& board, std::vector<std::uint16_t>& readings, long count = 1000) {
        readings.assign(static_cast<std::size_t>(count), 0xFFFF);
        long rate = 62500;
        return board.AInScan(0, 0, count, &rate, 3, readings.data(), 8);
    }

    std::shared_ptr<CFakeComediState> m_state = std::make_shared<CFakeComediState>();
    std::ostringstream m_notices;
};

TEST(ComediReadingTest, DeviceReadingsSpanTheReadingScale) {
    struct Case {
        std::uint32_t raw, maxdata;
        std::uint16_t reading;
    };
    const Case cases[] = {
        {0, 65535, 0},
        {65535, 65535, 4095},
        {32768, 65535, 2048},
        {1000, 4095, 1000},
        {0xFFFFFF, 0xFFFFFF, 4095},
        {70000, 65535, 4095},  // a driver's value above its maxdata is clipped
        {5, 0, 0},             // no maxdata: nothing to scale by
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CComediBoard::ToReading(c.raw, c.maxdata), c.reading) << c.raw;
    }
}

TEST_F(ComediBoardTest, RangeComesFromTheGainCodeOrTheOverride) {
    m_state->ranges = {{-10, 10, true},   {-5, 5, true}, {-1, 1, true},
                       {-0.1, 0.1, true}, {0, 10, true}, {-20, 20, false}};
    struct Case {
        int gain;
        int range;  // the configured Range, -1: none
        int chosen;
    };
    const Case cases[] = {
        {0, -1, 0},   // ±10 V
        {1, -1, 1},   // ±5 V
        {3, -1, 1},   // ±1.25 V: the narrowest range holding it is ±5 V
        {4, -1, 2},   // ±1 V
        {9, -1, 2},   // ±0.125 V
        {15, -1, 3},  // ±5 mV
        {3, 4, 4},    // the override wins, even a unipolar range
        {3, 6, -1},   // an override the device does not have
        {16, -1, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases) {
        auto board = MakeBoard({"/dev/comedi0", -1, c.range});
        ASSERT_EQ(board->Open(), kNoErrors);
        EXPECT_EQ(board->ChooseRange(0, c.gain), c.chosen) << c.gain << " " << c.range;
        std::uint16_t value = 0;
        EXPECT_EQ(board->AIn(0, c.gain, &value), c.chosen < 0 ? kErrBadGain : kNoErrors);
    }
    // No range holds ±10 V: the widest bipolar one.
    m_state->ranges = {{-1, 1, true}, {-2, 2, true}, {-0.5, 0.5, true}};
    auto board = MakeBoard();
    ASSERT_EQ(board->Open(), kNoErrors);
    EXPECT_EQ(board->ChooseRange(0, 0), 1);
}

TEST_F(ComediBoardTest, SingleReadingIsOneDataRead) {
    m_state->maxdata = 4095;
    m_state->next = 1234;
    auto board = MakeBoard({"/dev/comedi3", 2, -1});
    m_state->analogInput = 2;
    std::uint16_t value = 0;
    EXPECT_EQ(board->AIn(1, 4, &value), kNoErrors);
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(m_state->calls, (std::vector<std::string>{"open /dev/comedi3", "read 2 1 2"}));
    EXPECT_EQ(board->AIn(4, 4, &value), kErrBadChannel);
    EXPECT_EQ(board->AIn(0, 4, nullptr), kErrNullPointer);
}

TEST_F(ComediBoardTest, ScanIsATimedCommandOnTheReadSubdevice) {
    m_state->next = 100;
    m_state->analogInput = 2;
    auto board = MakeBoard({"/dev/comedi0", 2, -1});
    std::vector<std::uint16_t> readings(1000);
    long rate = 62500;
    ASSERT_EQ(board->AInScan(0, 0, 1000, &rate, 3, readings.data(), 8), kNoErrors);
    EXPECT_EQ(rate, 62500);
    EXPECT_EQ(board->DeviceRate(), 0);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        ASSERT_EQ(readings[i], CComediBoard::ToReading(100 + static_cast<std::uint32_t>(i), 65535));
    }
    // The read subdevice is set before every command: reads would deliver the default one.
    EXPECT_EQ(m_state->calls,
              (std::vector<std::string>{"open /dev/comedi0", "read from 2", "test 2 0-0 1 62500",
                                        "start 1000", "cancel"}));
    EXPECT_EQ(m_state->readSubdevice, 2);
    EXPECT_EQ(m_notices.str(), "");
}

TEST_F(ComediBoardTest, SubdevicesOwnFileReadsThatSubdevice) {
    m_state->analogInput = 3;
    m_state->readSubdevice = 3;
    auto board = MakeBoard({"/dev/comedi1_subd3", -1, -1});
    std::vector<std::uint16_t> readings;
    ASSERT_EQ(Scan(*board, readings), kNoErrors);
    EXPECT_EQ(m_state->calls[1], "read from 3");
    EXPECT_EQ(m_state->calls[2], "test 3 0-0 1 62500");
}

// A driver rounds the scan period to its clock: a rate within a thousandth of the asked one is
// used as it is; from any other the readings are resampled to the asked rate, from enough
// device readings to drop the resampler's lead. Whether a slower rate still carries the bands is
// the channel's to judge, which knows them.
TEST_F(ComediBoardTest, KeptRateIsUsedOrResampledToTheAskedRate) {
    struct Case {
        long asked;
        double kept;
        int code;
        long written;     // the rate AInScan writes back
        long deviceRate;  // DeviceRate() after the scan
        const char* start;
    };
    const Case cases[] = {
        {62500, 62500.0, kNoErrors, 62500, 0, "start 1000"},
        {62000, 62040.0, kNoErrors, 62040, 0, "start 1000"},
        {60000, 1e9 / 17000, kNoErrors, 60000, 58824, "start 1232"},
        {62000, 62500.0, kNoErrors, 62000, 62500, "start 1267"},
        {62500, 50000.0, kNoErrors, 62500, 50000, "start 1005"},
    };
    for (const Case& c : cases) {
        m_state = std::make_shared<CFakeComediState>();
        m_state->maxdata = 4095;  // readings are the device's own values
        m_state->next = 100;      // a ramp one reading per device reading
        m_state->keptRate = c.kept;
        auto board = MakeBoard();
        std::vector<std::uint16_t> readings(1000, 0xFFFF);
        long rate = c.asked;
        ASSERT_EQ(board->AInScan(0, 0, 1000, &rate, 3, readings.data(), 8), c.code) << c.kept;
        EXPECT_EQ(rate, c.written) << c.kept;
        EXPECT_EQ(board->DeviceRate(), c.deviceRate) << c.kept;
        EXPECT_EQ(m_state->calls.at(3), c.start) << c.kept;
        // The ramp at the asked rate: reading j was taken lead + j readings of the asked rate
        // after the device's first.
        const double step = c.deviceRate != 0 ? c.kept / static_cast<double>(c.asked) : 1.0;
        const double lead = c.deviceRate != 0 ? static_cast<double>(kResampleLeadReadings) : 0.0;
        for (std::size_t j = 0; j < readings.size(); ++j) {
            ASSERT_NEAR(readings[j], 100.0 + (lead + static_cast<double>(j)) * step, 1.0)
                << c.kept << " reading " << j;
        }
    }
}

TEST_F(ComediBoardTest, FailuresGetTheLibrarysCodes) {
    struct Case {
        int commandError, readError;
        int code;
        const char* detail;
    };
    const Case cases[] = {
        {EBUSY, 0, kErrDeviceBusy,
         "(/dev/comedi0: preparing the acquisition: Device or resource busy)"},
        {EINVAL, 0, kErrDeviceFailed,
         "(/dev/comedi0: preparing the acquisition: Invalid argument)"},
        {0, EPIPE, kErrOverrun, "(/dev/comedi0: scanning: Broken pipe)"},
        {0, ETIMEDOUT, kErrScanTimeout, "(/dev/comedi0: scanning: Connection timed out)"},
    };
    for (const Case& c : cases) {
        m_state = std::make_shared<CFakeComediState>();
        m_state->commandError = c.commandError;
        m_state->readError = c.readError;
        auto board = MakeBoard();
        std::vector<std::uint16_t> readings;
        EXPECT_EQ(Scan(*board, readings), c.code) << c.detail;
        EXPECT_EQ(board->FailureDetail(), c.detail);
        // The device stays open for the next try.
        EXPECT_TRUE(m_state->open) << c.detail;
    }
    // A read subdevice the device does not take (a kernel without the request).
    m_state = std::make_shared<CFakeComediState>();
    m_state->analogInput = 2;
    m_state->readSubdeviceSticks = false;
    auto other = MakeBoard({"/dev/comedi0", 2, -1});
    std::vector<std::uint16_t> readings;
    EXPECT_EQ(Scan(*other, readings), kErrDeviceFailed);
    EXPECT_EQ(other->FailureDetail(),
              "(/dev/comedi0: choosing the subdevice to read: Invalid argument)");
    EXPECT_EQ(m_state->calls.back(), "read from 2");

    m_state = std::make_shared<CFakeComediState>();
    m_state->present = false;
    auto missing = MakeBoard({"/dev/comedi7", -1, -1});
    EXPECT_EQ(missing->Open(), kErrNoDevice);
    EXPECT_EQ(missing->FailureDetail(), "(/dev/comedi7: No such file or directory)");
    m_state->present = true;
    m_state->openError = EBUSY;
    EXPECT_EQ(missing->Open(), kErrDeviceBusy);
    m_state->openError = 0;
    m_state->analogInput = -1;
    EXPECT_EQ(missing->Open(), kErrNoAnalogInput);
    EXPECT_FALSE(m_state->open);
}

// A command's end before its readings are in, with the device still there or gone with it.
TEST_F(ComediBoardTest, CommandThatEndsEarlyIsNotADeviceThatWentAway) {
    struct Case {
        bool vanishes;
        int code;
        const char* detail;
    };
    const Case cases[] = {
        {false, kErrDeviceFailed, "(/dev/comedi0: scanning: the acquisition ended early)"},
        {true, kErrDeviceGone, "(/dev/comedi0: scanning: No such device)"},
    };
    for (const Case& c : cases) {
        m_state = std::make_shared<CFakeComediState>();
        m_state->endAfter = 400;
        m_state->vanishAtEnd = c.vanishes;
        auto board = MakeBoard();
        std::vector<std::uint16_t> readings;
        EXPECT_EQ(Scan(*board, readings), c.code) << c.detail;
        EXPECT_EQ(board->FailureDetail(), c.detail);
        EXPECT_EQ(m_state->open, !c.vanishes) << c.detail;
    }
}

TEST_F(ComediBoardTest, VanishedDeviceFailsScansUntilItIsBack) {
    auto board = MakeBoard();
    std::vector<std::uint16_t> readings;
    std::string outcomes;
    for (int scan = 0; scan < 6; ++scan) {
        m_state->present = scan != 2 && scan != 3;
        const int error = Scan(*board, readings);
        outcomes += error == kNoErrors ? 'o' : (error == kErrDeviceGone ? 'g' : '?');
    }
    EXPECT_EQ(outcomes,
              "oogg"
              "oo");
    EXPECT_EQ(board->FailureDetail(), "(/dev/comedi0: No such file or directory)");
}

// A capture run's page part on a channel: acquisitions through the engine, stored samples counted.
class CChannelSteps : public CCaptureSteps {
public:
    CChannelSteps(CVerizoTest& engine, CSigAnalogInput& input) : m_engine(engine), m_input(input) {}
    void TakeSample(int sample, double values[2]) override {
        m_engine.Acquire(m_input, sample, values);
    }
    void ShowValues(const double*) override {}
    void StoreSample(int, const double*) override { ++m_nStored; }
    void CompleteRun() override { m_pRun->End(); }
    void ShowRemaining(const std::string&, int) override {}

    CCaptureRun* m_pRun = nullptr;
    int m_nStored = 0;

private:
    CVerizoTest& m_engine;
    CSigAnalogInput& m_input;
};

class CSteppedClock : public CTickClock {
public:
    std::int64_t NowMs() const override { return m_nNow; }
    std::int64_t m_nNow = 0;
};

TEST_F(ComediBoardTest, CaptureRunStandsStillWhileTheDeviceIsGoneAndGoesOnWhenItIsBack) {
    UseBoards("[Board0]\nPacing = off\n");
    m_state->chunk = 4096;
    InstallBoardKind(1, MakeBoard());
    CSigAnalogInput input;
    input.OpenChannel(1, 0, 62500, 3);
    CVerizoTest engine;
    CEngineSettings settings;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CSteppedClock clock;
    CChannelSteps steps(engine, input);
    CCaptureRun run(steps, clock);
    steps.m_pRun = &run;
    run.SetLength(5, 1000);
    run.Begin();
    // One page tick every 100 ms; the device is unplugged from 1.5 s to 4 s.
    std::string stored;
    while (run.IsRunning() && clock.m_nNow < 20'000) {
        m_state->present = clock.m_nNow < 1500 || clock.m_nNow >= 4000;
        try {
            run.Tick();
        } catch (const CSigException& e) {
            EXPECT_EQ(e.m_nErrorCode, kErrDeviceGone);
        }
        if (clock.m_nNow % 500 == 0) {
            stored += std::to_string(steps.m_nStored);
        }
        clock.m_nNow += 100;
    }
    EXPECT_FALSE(run.IsRunning());
    // Stored samples every 500 ms: two before, none while gone (the one due at 2 s waits), the
    // rest from 4 s on, 1 s apart; the completing acquisition at 7 s ends the run.
    EXPECT_EQ(stored, "112222223344555");
    EXPECT_EQ(clock.m_nNow, 7100);
}

TEST_F(ComediBoardTest, WithoutCommandsScansArePacedReadingsAndSaySoOnce) {
    m_state->commands = false;
    auto board = MakeBoard();
    std::vector<std::uint16_t> readings(6);
    long rate = 1'000'000;
    ASSERT_EQ(board->AInScan(1, 2, 6, &rate, 0, readings.data(), 8), kNoErrors);
    EXPECT_EQ(m_state->calls,
              (std::vector<std::string>{"open /dev/comedi0", "read 0 1 0", "read 0 2 0",
                                        "read 0 1 0", "read 0 2 0", "read 0 1 0", "read 0 2 0"}));
    board->Close();
    ASSERT_EQ(board->AInScan(1, 2, 6, &rate, 0, readings.data(), 8), kNoErrors);
    EXPECT_EQ(m_notices.str(),
              "Zevodu: /dev/comedi0 subdevice 0 cannot run timed commands; its scans are paced "
              "single readings.\n");
}

// One reading per system call: a scan whose readings took longer than its scans' periods did
// not keep the rate and is refused, not passed off as taken at it.
TEST_F(ComediBoardTest, PacedReadingsThatCannotKeepTheRateAreRefused) {
    struct Case {
        std::chrono::nanoseconds readTime;
        int highChannel;
        int code;
        const char* detail;
    };
    const Case cases[] = {
        {10us, 0, kNoErrors, ""},
        {16us, 0, kNoErrors, ""},
        {16010ns, 0, kNoErrors, ""},  // within a thousandth
        {16500ns, 0, kErrBadRate,
         "(/dev/comedi0: paced single readings kept 60606 readings per second, asked for 62500)"},
        {10us, 1, kErrBadRate,
         "(/dev/comedi0: paced single readings kept 50000 readings per second, asked for 62500)"},
    };
    for (const Case& c : cases) {
        m_state = std::make_shared<CFakeComediState>();
        m_state->commands = false;
        m_state->readTime = c.readTime;
        auto board = MakeBoard();
        std::vector<std::uint16_t> readings(1000);
        long rate = 62500;
        EXPECT_EQ(board->AInScan(0, c.highChannel, 1000, &rate, 3, readings.data(), 8), c.code)
            << c.readTime.count();
        EXPECT_EQ(board->FailureDetail(), c.detail) << c.readTime.count();
        EXPECT_EQ(rate, 62500);
    }
}

TEST_F(ComediBoardTest, SectionNamesAComediDevice) {
    struct Case {
        const char* text;
        const char* problem;  // empty: accepted
    };
    const Case cases[] = {
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0\n", ""},
        {"[Board1]\nkind = COMEDI\nDevice = /dev/comedi12\nSubdevice = 3\nRange = 0x2\n", ""},
        {"[Board1]\nKind = comedi\n", "b.ini line 1: [Board1] of kind comedi needs Device"},
        {"[Board1]\nKind = comedi\nDevice = /etc/passwd\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0/../sda\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0_subd2\n", ""},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi999_subd255\nSubdevice = 1\n", ""},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0_subd256\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0_subd\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi_subd2\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0_subd2/x\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi1000\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0_subd1_subd2\n",
         "b.ini line 3: \"Device\" must be a comedi device"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0\nSubdevice = 256\n",
         "b.ini line 4: \"Subdevice\" must be a number from 0 to 255"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0\nRange = -1\n",
         "b.ini line 4: \"Range\" must be"},
        {"[Board1]\nKind = comedi\nDevice = /dev/comedi0\nSignal = leak\n",
         "b.ini line 4: unknown key \"Signal\" in [Board1]"},
    };
    for (const Case& c : cases) {
        const CSimLibraryConfig config = CSimLibraryConfig::Parse(c.text, "b.ini", ".");
        if (c.problem[0] == '\0') {
            EXPECT_EQ(config.m_strProblem, "") << c.text;
            EXPECT_EQ(config.m_boards[1].m_strKind, "comedi") << c.text;
        } else {
            EXPECT_EQ(config.m_strProblem.rfind(c.problem, 0), 0u)
                << c.text << " gave: " << config.m_strProblem;
        }
    }
}

TEST_F(ComediBoardTest, MissingDeviceThroughTheLibraryNamesIt) {
    // No comedi device exists on a test machine at so high a number: the real library answers.
    UseBoards("[Board0]\nKind = comedi\nDevice = /dev/comedi987\n");
    std::uint16_t value = 0;
    EXPECT_EQ(cbAIn(0, 0, 3, &value), kErrNoDevice);
    char text[kErrMsgLength];
    ASSERT_EQ(cbGetErrMsg(kErrNoDevice, text), kNoErrors);
    EXPECT_NE(std::string(text).find("(/dev/comedi987: "), std::string::npos) << text;
    int type = 0;
    EXPECT_EQ(cbGetConfig(kBoardInfo, 0, 0, kItemBoardType, &type), kNoErrors);
    EXPECT_EQ(type, kBoardTypeAnalog);
}

}  // namespace
}  // namespace zv
