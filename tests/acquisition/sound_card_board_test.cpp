// The sound-card board through real alsa-lib, its file plugin standing in for the card: the
// rate conversion keeps the bands, recordings heard this way keep their verdicts, the mapping
// of samples to readings, channel choice, and devices that are missing or come later.
#include "acquisition/sound_card_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/board_library.h"
#include "acquisition/recording_file.h"
#include "acquisition/sig_analog_input.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "board_fixture.h"
#include "support/file_pcm.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Readings per second that scans and the engine ask for; the card's own capture rate may differ.
constexpr long kRate = 62500;

class SoundCardTest : public BoardFixture {
protected:
    // Serves PCM files in the fixture's folder as capture devices, each under the name passed to
    // Add.
    testing::CFilePcms m_pcms{m_dir.Path()};

    // Scans board 0, channel 0 only, checks the return code, and returns the buffer whatever the
    // code was.
    std::vector<std::uint16_t> Scan(long count, int expected = kNoErrors) {
        std::vector<std::uint16_t> readings(static_cast<std::size_t>(count));
        long rate = kRate;
        EXPECT_EQ(cbAInScan(0, 0, 0, count, &rate, 3, readings.data(), 8), expected);
        return readings;
    }
};

TEST_F(SoundCardTest, ToneAt96000LandsInItsBandAtTheConfiguredRate) {
    struct Case {
        double frequency;
        int band;  // 0: 12.5 kHz, 1: 25 kHz
    };
    for (const Case c : {Case{12500.0, 0}, Case{25000.0, 1}}) {
        m_pcms.Add("card", testing::ToneSamples(c.frequency, 96000.0, 0.1, 96000));
        // The Rate key makes the card capture at 96000, so the board must convert to the 62500
        // readings a second the channel opens with.
        UseBoards("[Board0]\nKind = soundcard\nDevice = card\nRate = 96000\n");
        CSigAnalogInput channel;
        channel.OpenChannel(0, 0, kRate, 3);
        CVerizoTest engine = DefaultEngine();
        double out[2] = {0, 0};
        // out holds one value per band, indexed as the band field of each case describes.
        engine.Acquire(channel, 0, out);
        // Captured at 96000 and converted, the tone keeps its frequency at 62500 readings a
        // second: its band holds it, the other band is far below.
        EXPECT_GT(out[c.band], 100.0 * out[1 - c.band]) << c.frequency;
        EXPECT_GT(out[c.band], 1.0) << c.frequency;
    }
}

// The verdicts of the shipped recordings replayed, and heard through a 96 kHz sound card.
struct CVerdicts {
    // Both start as none, so for a case without a test recording, kResultNone is compared with
    // kResultNone.
    int status = kStatusNone;
    int result = kResultNone;
};

// Drops from the front and keeps the newest samples. The list is taken by value, so the caller's
// copy is untouched.
CSampleList KeepLast(CSampleList samples, std::size_t keep) {
    while (samples.size() > keep) {
        samples.pop_front();
    }
    return samples;
}

fs::path ExamplesDir() {
    return fs::path(ZEVODU_SOURCE_DIR) / "examples";
}

// A run as the capture pages make it with the default settings: 21 acquisitions, 20 kept.
template <typename Acquisition>
CSampleList TakeRun(Acquisition acquire, std::size_t keep) {
    CSampleList samples;
    // Acquisitions 0 to 20 run, the output of the last is dropped, and KeepLast then trims the 20
    // kept: a reference keeps its last 11, a test keeps all 20.
    for (int i = 0; i <= 20; ++i) {
        double out[2] = {0, 0};
        acquire(i, out);
        if (i < 20) {
            samples.push_back({out[0], out[1]});
        }
    }
    return KeepLast(samples, keep);
}

CSampleList ReplayRun(CVerizoTest& engine, const std::string& name, std::size_t keep) {
    CRecording recording = LoadRecording((ExamplesDir() / name).string(), 62500);
    return TakeRun([&](int i, double out[2]) { engine.Replay(recording, i, out); }, keep);
}

TEST_F(SoundCardTest, RecordingsHeardThroughTheCardKeepTheirReplayedVerdicts) {
    struct Case {
        const char* reference;
        const char* test;  // judged against the reference; null: the reference alone
        int status;
        int result;
    };
    const Case cases[] = {
        {"quiet_tank.raw", "leaking_tank.raw", kStatusOk, kResultFail},
        {"quiet_tank.raw", "tight_tank.raw", kStatusOk, kResultGood},
        {"dead_sensor.raw", nullptr, kStatusLow, kResultNone},
        {"overloaded_input.raw", nullptr, kStatusHigh, kResultNone},
        {"unsteady_input.raw", nullptr, kStatusNoisey, kResultNone},
    };
    // Enough audio for a run of 21 acquisitions and what each scan reads beyond them.
    const std::size_t runReadings = 23 * 10 * 1024;
    for (const Case& c : cases) {
        // One engine serves both replay and capture, so both runs are judged with the same
        // settings.
        CVerizoTest engine = DefaultEngine();
        CVerdicts replayed;
        const CSampleList replayedReference = ReplayRun(engine, c.reference, 11);
        replayed.status = engine.EvaluateReference(replayedReference);

        CVerdicts heard;
        CSampleList heardReference;
        // The reference comes first, so heardReference is set before the test recording is judged
        // against it.
        std::vector<const char*> names = {c.reference};
        if (c.test != nullptr) {
            names.push_back(c.test);
            replayed.result = engine.EvaluateTest(ReplayRun(engine, c.test, 20), replayedReference);
        }
        for (const char* name : names) {
            // The recording's readings are turned into audio at 96000 samples a second, so what
            // the card hears must be converted back to 62500 readings.
            m_pcms.Add("card",
                       testing::ReadingsAsAudio(
                           LoadRecording((ExamplesDir() / name).string(), kRate).GetReadings(),
                           runReadings, kRate, 96000.0));
            UseBoards("[Board0]\nKind = soundcard\nDevice = card\nRate = 96000\n");
            CSigAnalogInput channel;
            channel.OpenChannel(0, 0, kRate, 3);
            const bool isReference = name == c.reference;
            const CSampleList samples =
                TakeRun([&](int i, double out[2]) { engine.Acquire(channel, i, out); },
                        isReference ? 11 : 20);
            if (isReference) {
                heardReference = samples;
                heard.status = engine.EvaluateReference(heardReference);
            } else {
                heard.result = engine.EvaluateTest(samples, heardReference);
            }
        }
        // The first two checks pin the replayed verdicts to the table. The last two require the
        // sound-card path to give the same verdicts.
        EXPECT_EQ(replayed.status, c.status) << c.reference;
        EXPECT_EQ(replayed.result, c.result) << c.test;
        EXPECT_EQ(heard.status, replayed.status) << c.reference;
        EXPECT_EQ(heard.result, replayed.result) << c.test;
    }
}

TEST_F(SoundCardTest, FullScaleSpansTheReadingRangeAtTheCardsOwnRate) {
    // The null device can do 62500 itself, so nothing is resampled and each sample is one
    // reading.
    m_pcms.Add("card", {0, 32767, -32768, 16384, -16384, 16, -16});
    UseBoards("[Board0]\nKind = soundcard\nDevice = card\n");
    // Sample 0 gives 2048, and each step of 16 in the sample moves the reading by one: 16384 gives
    // 3072, 16 gives 2049, -16 gives 2047, and the full-scale samples land on 4095 and 0.
    const std::vector<std::uint16_t> expected = {2048, 4095, 0, 3072, 1024, 2049, 2047};
    EXPECT_EQ(Scan(7), expected);
}

TEST_F(SoundCardTest, CardCapturesAtItsRateOrTheScansOwn) {
    m_pcms.Add("card", testing::ToneSamples(1000.0, 96000.0, 0.5, 96000));
    struct Case {
        long configured;  // Rate key; 0: none
        long card;
    };
    // The null device can do any rate, so without the key it takes the scan's own.
    for (const Case c : {Case{0, kRate}, Case{96000, 96000}, Case{192000, 192000}}) {
        // The third field carries the Rate key, with 0 meaning none, as in Case.
        CSoundCardBoard board({"card", 0, c.configured});
        std::vector<std::uint16_t> readings(1024);
        long rate = kRate;
        ASSERT_EQ(board.AInScan(0, 0, 1024, &rate, 3, readings.data(), 8), kNoErrors);
        EXPECT_EQ(board.GetCardRate(), c.card);
        // The caller's rate stays at 62500 whatever the card runs at, because conversion hides the
        // card's rate.
        EXPECT_EQ(rate, kRate);
    }
}

TEST_F(SoundCardTest, ChannelPicksTheCardsChannel) {
    // A card of two channels: silence on channel 0, a loud tone on channel 1.
    const auto tone = testing::ToneSamples(1000.0, kRate, 0.5, 20000);
    std::vector<std::int16_t> frames;
    for (const std::int16_t sample : tone) {
        frames.push_back(0);
        frames.push_back(sample);
    }
    // Frames are interleaved: channel 0, then channel 1.
    m_pcms.Add("card", frames, 2);
    for (const int cardChannel : {0, 1}) {
        UseBoards("[Board0]\nKind = soundcard\nDevice = card\nChannel = " +
                  std::to_string(cardChannel) + "\n");
        const auto readings = Scan(1000);
        const auto [low, high] = std::minmax_element(readings.begin(), readings.end());
        if (cardChannel == 0) {
            // Silence maps to exactly 2048 throughout.
            EXPECT_EQ(*low, 2048);
            EXPECT_EQ(*high, 2048);
        } else {
            // The tone must swing more than 900 each way from 2048.
            EXPECT_LT(*low, 2048 - 900);
            EXPECT_GT(*high, 2048 + 900);
        }
    }
    UseBoards("[Board0]\nKind = soundcard\nDevice = card\nChannel = 2\n");
    // Channel 2 is beyond the card's two channels, and the text ErrorText gives for this code
    // names it.
    Scan(1000, kErrBadChannel);
    const std::string text = ErrorText(kErrBadChannel);
    EXPECT_NE(text.find("has no channel 2"), std::string::npos) << text;
}

TEST_F(SoundCardTest, MissingDeviceIsAClearErrorNamingIt) {
    UseBoards("[Board0]\nKind = soundcard\nDevice = nosuch\n");
    std::uint16_t reading = 0;
    // A single reading fails the same way as a scan, and the message quotes the device name.
    EXPECT_EQ(cbAIn(0, 0, 3, &reading), kErrNoDevice);
    const std::string text = ErrorText(kErrNoDevice);
    EXPECT_NE(text.find("No such device"), std::string::npos) << text;
    EXPECT_NE(text.find("\"nosuch\""), std::string::npos) << text;
    Scan(1024, kErrNoDevice);
}

TEST_F(SoundCardTest, DeviceThatAppearsLaterIsUsedWithoutReloading) {
    UseBoards("[Board0]\nKind = soundcard\nDevice = later\n");
    Scan(256, kErrNoDevice);
    m_pcms.Add("later", testing::ToneSamples(1000.0, kRate, 0.5, 20000));
    // No UseBoards call comes between the two scans: the scan finds the device added after the
    // failed one, without the board file being reloaded.
    const auto readings = Scan(256);
    EXPECT_GT(*std::max_element(readings.begin(), readings.end()), 2048 + 900);
}

TEST_F(SoundCardTest, ScanArgumentsAreCheckedBeforeTheDevice) {
    UseBoards("[Board0]\nKind = soundcard\nDevice = nosuch\n");
    std::vector<std::uint16_t> readings(16);
    long rate = kRate;
    struct Case {
        int low, high, gain;
        long count;
        int expected;
    };
    // The device does not exist, yet each case returns its own argument error rather than
    // kErrNoDevice, which shows that arguments are checked first. A channel range other than 0 to
    // 0, gain 16 and a count of 0 are each refused.
    for (const Case c : {Case{1, 1, 3, 16, kErrBadChannel}, Case{0, 1, 3, 16, kErrBadChannel},
                         Case{0, 0, 16, 16, kErrBadGain}, Case{0, 0, 3, 0, kErrBadCount}}) {
        EXPECT_EQ(cbAInScan(0, c.low, c.high, c.count, &rate, c.gain, readings.data(), 8),
                  c.expected);
    }
    long badRate = 0;
    // A rate of 0 and a null buffer are refused in the same way before the device is tried.
    EXPECT_EQ(cbAInScan(0, 0, 0, 16, &badRate, 3, readings.data(), 8), kErrBadRate);
    EXPECT_EQ(cbAInScan(0, 0, 0, 16, &rate, 3, nullptr, 8), kErrNullPointer);
}

TEST_F(SoundCardTest, SectionFaultsNameTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A soundcard section needs Device and rejects an empty Device, a negative Channel, a Rate
    // that is not a number, and simulator keys such as Signal. Each fault names its line or the
    // missing key.
    const Case cases[] = {
        {"[Board0]\nKind = soundcard\n", "needs \"Device\""},
        {"[Board0]\nKind = soundcard\nDevice = card\nChannel = -1\n", "line 4"},
        {"[Board0]\nKind = soundcard\nDevice = card\nRate = fast\n", "line 4"},
        {"[Board0]\nKind = soundcard\nDevice = card\nSignal = leak\n", "unknown key"},
        {"[Board0]\nKind = soundcard\nDevice =\n", "line 3"},
    };
    for (const Case& c : cases) {
        UseBoards(c.text);
        std::uint16_t reading = 0;
        // As with a missing file, a faulty section makes cbAIn report kErrConfigFile.
        EXPECT_EQ(cbAIn(0, 0, 3, &reading), kErrConfigFile) << c.text;
        const std::string text = ErrorText(kErrConfigFile);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.text << "\n" << text;
    }
}

TEST_F(SoundCardTest, ListedInputsIncludeTheConfiguredDevices) {
    m_pcms.Add("card", testing::ToneSamples(1000.0, kRate, 0.5, 100));
    // A device added to m_pcms appears among the listed inputs, with the description the test file
    // plugin gives it.
    const auto devices = ListSoundCardInputs();
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [](const CInputDevice& d) { return d.m_strDevice == "card"; });
    ASSERT_NE(found, devices.end());
    EXPECT_EQ(found->m_strDescription, "Test file card");
}

}  // namespace
}  // namespace zv
