// The comedi board through its real library calls, with a stand-in libcomedi in the real one's
// place (loaded through LD_LIBRARY_PATH by ctest): a device that rounds scan periods to whole
// microseconds, reads its default subdevice unless told otherwise, splits samples across reads,
// and whose commands end early or whose device goes away on request.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/board_library.h"
#include "acquisition/comedi_board.h"
#include "acquisition/comedi_calls.h"
#include "acquisition/sig_analog_input.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "board_fixture.h"

namespace zv {
namespace {

using namespace std::chrono_literals;

class ComediStandinTest : public BoardFixture {
protected:
    void SetUp() override {
        UseDevice("[/dev/comedi0]\n");
        auto calls = MakeComediLibCalls();
        ASSERT_EQ(calls->Open("/dev/comedi0"), 0);
        // Run outside ctest, the real library would answer and every case would mean nothing.
        ASSERT_EQ(calls->Describe(), "standin_comedi, standin")
            << "the stand-in libcomedi is not the one loaded";
    }
    void TearDown() override { ::unsetenv("ZEVODU_STANDIN_COMEDI"); }

    // The stand-in's devices for the rest of the test.
    void UseDevice(const std::string& text) {
        const std::string path = PathOf("standin_comedi.ini").string();
        std::ofstream(path) << text;
        ::setenv("ZEVODU_STANDIN_COMEDI", path.c_str(), 1);
    }
    // Board 0 on the stand-in's /dev/comedi0, subdevice as given.
    void UseBoard(int subdevice) {
        UseBoards("[Board0]\nKind = comedi\nDevice = /dev/comedi0\nSubdevice = " +
                  std::to_string(subdevice) + "\n");
    }
};

// The frequency between from and to whose component in the readings is strongest, in steps.
double StrongestFrequency(const std::vector<std::uint16_t>& readings, double rate, double from,
                          double to, double step) {
    double mean = 0.0;
    for (std::uint16_t r : readings) {
        mean += r;
    }
    mean /= static_cast<double>(readings.size());
    double best = from;
    double bestPower = -1.0;
    for (double f = from; f <= to; f += step) {
        double re = 0.0;
        double im = 0.0;
        const double w = 2.0 * std::numbers::pi * f / rate;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const double x = readings[i] - mean;
            re += x * std::cos(w * static_cast<double>(i));
            im += x * std::sin(w * static_cast<double>(i));
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

// A 12.5 kHz tone on subdevice 2, silence on the default read subdevice 0: the configured
// subdevice is the one read, and at a rate the driver cannot keep (60000 asked, 17 us kept) the
// readings are resampled so that the tone stays where the engine looks for it.
TEST_F(ComediStandinTest, ToneOnTheConfiguredSubdeviceLandsInTheEnginesBand) {
    struct Case {
        int rate;
        int bits;
        int subdevice;
        long deviceRate;  // BoardDeviceRate after the scans
    };
    const Case cases[] = {
        {62500, 16, 2, 0},     {62500, 32, 2, 0}, {60000, 16, 2, 58824},
        {60000, 32, 2, 58824}, {62500, 16, 0, 0},
    };
    double silence = -1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) +
                     " bits, subdevice " + std::to_string(c.subdevice));
        UseDevice("[/dev/comedi0]\nsamples = " + std::to_string(c.bits) +
                  "\nread_subdevice = 0\nwave = 2 0 sine 12500 0.5\nchunk = 333\n");
        UseBoard(c.subdevice);
        CSigAnalogInput channel;
        channel.OpenChannel(0, 0, c.rate, 3);
        CEngineSettings settings;
        settings.m_nRate = c.rate;
        channel.SetHighestFrequency(settings.HighestBandFrequency());
        CVerizoTest engine = DefaultEngine();
        double out[2] = {0, 0};
        engine.Acquire(channel, 0, out);
        EXPECT_EQ(BoardDeviceRate(0), c.deviceRate);

        std::vector<std::uint16_t> readings(8192);
        long rate = c.rate;
        ASSERT_EQ(cbAInScan(0, 0, 0, 8192, &rate, 3, readings.data(), 8), kNoErrors);
        EXPECT_EQ(rate, c.rate);  // the readings are at the asked rate, whatever the device kept
        EXPECT_EQ(BoardDeviceRate(0), c.deviceRate);
        if (c.subdevice == 0) {
            silence = out[0];
            EXPECT_LT(out[0], 1.0);
            continue;
        }
        EXPECT_GT(out[0], 1.0);
        EXPECT_GT(out[0], 100.0 * out[1]);
        // Taken as the asked rate, readings of the kept one would put it at 12750 Hz.
        EXPECT_NEAR(StrongestFrequency(readings, c.rate, 12000.0, 13000.0, 5.0), 12500.0, 10.0);
    }
    ASSERT_GE(silence, 0.0);
}

// Samples split across reads at odd byte counts are put together again: a ramp of one reading
// step per sample arrives whole, on one channel and on two.
TEST_F(ComediStandinTest, SamplesSplitAcrossReadsArriveWhole) {
    struct Case {
        int bits;
        int chunk;
        int highChannel;
        long count;  // few at tiny chunks: each chunk waits for the one before to be read
    };
    const Case cases[] = {{16, 333, 1, 3000},
                          {32, 333, 1, 3000},
                          {32, 7, 1, 400},
                          {16, 1001, 2, 3000},
                          {32, 1001, 2, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, chunk " + std::to_string(c.chunk) +
                     ", channels 1-" + std::to_string(c.highChannel));
        UseDevice("[/dev/comedi0]\nsamples = " + std::to_string(c.bits) +
                  "\nchunk = " + std::to_string(c.chunk) + "\nwave = 2 1 ramp\nwave = 2 2 ramp\n");
        UseBoard(2);
        const long count = c.count;
        std::vector<std::uint16_t> readings(static_cast<std::size_t>(count));
        long rate = 62500;
        ASSERT_EQ(cbAInScan(0, 1, c.highChannel, count, &rate, 3, readings.data(), 8), kNoErrors);
        EXPECT_EQ(rate, 62500);
        EXPECT_EQ(BoardDeviceRate(0), 0);
        const std::uint64_t maxdata = c.bits == 32 ? 0xFFFFFF : 0xFFFF;
        const std::uint64_t step = (maxdata + 1) / 4096;
        const int channels = c.highChannel;
        for (long i = 0; i < count; ++i) {
            const std::uint64_t scan = static_cast<std::uint64_t>(i / channels);
            const auto raw = static_cast<std::uint32_t>((scan * step) % (maxdata + 1));
            ASSERT_EQ(readings[static_cast<std::size_t>(i)],
                      CComediBoard::ToReading(raw, static_cast<std::uint32_t>(maxdata)))
                << "reading " << i;
        }
    }
}

// read() giving nothing more means the command ended; whether the device went with it decides
// between an early end and a device gone, both well before the scan's deadline.
TEST_F(ComediStandinTest, CommandThatEndsEarlyIsNotADeviceThatVanished) {
    struct Case {
        const char* key;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {"end_after", kErrDeviceFailed, "scanning: the acquisition ended early)"},
        {"vanish_after", kErrDeviceGone, "scanning: No such device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        UseDevice(std::string("[/dev/comedi0]\nwave = 2 0 sine 12500 0.5\n") + c.key + " = 3000\n");
        UseBoard(2);
        const long count = 10240;
        std::vector<std::uint16_t> readings(count);
        long rate = 62500;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(cbAInScan(0, 0, 0, count, &rate, 3, readings.data(), 8), c.code);
        EXPECT_LT(std::chrono::steady_clock::now() - started, ScanTimeout(count, 62500));
        const std::string text = ErrorText(c.code);
        EXPECT_NE(text.find(std::string("(/dev/comedi0: ") + c.reason), std::string::npos) << text;
    }
}

// A clock that moves on by a step at every look, so that readings seem to take that long.
class CSteppingPacer : public CComediPacer {
public:
    explicit CSteppingPacer(std::chrono::nanoseconds step) : m_step(step) {}
    TimePoint Now() override {
        const TimePoint now = m_now;
        m_now += m_step;
        return now;
    }
    void SleepUntil(TimePoint when) override { m_now = std::max(m_now, when); }

private:
    std::chrono::nanoseconds m_step;
    TimePoint m_now{};
};

// A subdevice without commands is read one reading at a time; a scan that did not keep the
// rate that way is refused, naming both rates.
TEST_F(ComediStandinTest, PacedReadingsKeepTheRateOrAreRefused) {
    UseDevice("[/dev/comedi0]\ncommands = no\nwave = 2 1 ramp\n");
    struct Case {
        std::chrono::nanoseconds step;
        int code;
    };
    for (const Case c : {Case{0ns, kNoErrors}, Case{100us, kErrBadRate}}) {
        SCOPED_TRACE(c.step.count());
        std::ostringstream notices;
        CComediBoard board({"/dev/comedi0", 2, -1}, MakeComediLibCalls(), notices,
                           std::make_unique<CSteppingPacer>(c.step));
        std::vector<std::uint16_t> readings(200);
        long rate = 62500;
        ASSERT_EQ(board.AInScan(1, 1, 200, &rate, 3, readings.data(), 8), c.code);
        EXPECT_EQ(notices.str(),
                  "Zevodu: /dev/comedi0 subdevice 2 cannot run timed commands; its scans are "
                  "paced single readings.\n");
        EXPECT_EQ(rate, 62500);
        if (c.code == kNoErrors) {
            for (std::size_t i = 0; i < readings.size(); ++i) {
                ASSERT_EQ(readings[i],
                          CComediBoard::ToReading(static_cast<std::uint32_t>(i * 16), 0xFFFF));
            }
            continue;
        }
        const std::string detail = board.FailureDetail();
        EXPECT_EQ(detail.rfind("(/dev/comedi0: paced single readings kept ", 0), 0u) << detail;
        EXPECT_NE(detail.find(" readings per second, asked for 62500)"), std::string::npos)
            << detail;
    }
}

}  // namespace
}  // namespace zv
