// The sound-card board on a card like a USB audio interface, through real alsa-lib and the
// stand-in card plugin: only the interface's own rates, captures paced by the clock, and a
// card that overruns, stalls or goes away part way through a scan; the cards ALSA names listed
// with their descriptions, and a card the system refuses checked with what to do about it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/board_file_model.h"
#include "acquisition/board_library.h"
#include "acquisition/sig_analog_input.h"
#include "acquisition/sound_card_board.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "board_fixture.h"
#include "support/standin_card.h"

namespace zv {
namespace {

using testing::CCardBehaviour;
using Clock = std::chrono::steady_clock;

constexpr long kRate = 62500;
constexpr long kScanCount = 10 * 1024;  // what one acquisition of the default engine scans

CCardBehaviour Tone(double frequency) {
    CCardBehaviour card;
    card.tone = frequency;
    card.level = 0.5;
    return card;
}

class StandInCardTest : public BoardFixture {
protected:
    testing::CStandInCards m_cards{m_dir.Path()};

    void UseCard(const CCardBehaviour& behaviour, const std::string& keys = "") {
        m_cards.Add("card", behaviour);
        UseBoards("[Board0]\nKind = soundcard\nDevice = card\n" + keys);
    }
    // The 12.5 kHz and 25 kHz band values of one acquisition by the default engine.
    static std::vector<double> Bands() {
        CEngineSettings settings;
        CVerizoTest engine;
        settings.ApplyTo(engine);
        engine.SetShape(settings.m_nSamples, settings.m_nCount);
        CSigAnalogInput channel;
        channel.OpenChannel(0, 0, kRate, 3);
        double out[2] = {0, 0};
        engine.Acquire(channel, 0, out);
        return {out[0], out[1]};
    }
    static int Scan(long count, long rate = kRate) {
        std::vector<std::uint16_t> readings(static_cast<std::size_t>(count));
        return cbAInScan(0, 0, 0, count, &rate, 3, readings.data(), 8);
    }
    // How late a call may return past its scan's deadline on a busy machine.
    static constexpr auto kSlack = std::chrono::milliseconds(1500);
};

TEST_F(StandInCardTest, ScanRateWithoutACardRateIsTakenAtTheSlowestFasterOneAndResampled) {
    UseCard(Tone(12500.0));
    const std::vector<double> tone = Bands();
    EXPECT_EQ(BoardDeviceRate(0), 96000);
    UseCard(Tone(0.0));
    const std::vector<double> silence = Bands();
    // The tone keeps its frequency through the conversion from 96 kHz: its band holds it.
    EXPECT_GT(tone[0], 1.0);
    EXPECT_GT(tone[0], 100.0 * silence[0]) << silence[0];
    EXPECT_GT(tone[0], 100.0 * tone[1]) << tone[1];
}

TEST_F(StandInCardTest, CardRateFollowsTheScansRate) {
    struct Case {
        long scanRate;
        long cardRate;
        long deviceRate;  // 0: the readings are the card's own samples
    };
    const Case cases[] = {
        {62500, 96000, 96000},    // the rate most USB cards are asked for
        {48000, 48000, 0},        // the card has it
        {44100, 44100, 0},        //
        {48030, 48000, 0},        // within the tolerance every kind keeps to
        {48100, 96000, 96000},    // beyond it
        {100000, 192000, 192000}  // only the fastest is fast enough
    };
    m_cards.Add("card", Tone(1000.0));
    for (const Case& c : cases) {
        CSoundCardBoard board({"card", 0, 0});
        std::vector<std::uint16_t> readings(256);
        long rate = c.scanRate;
        ASSERT_EQ(board.AInScan(0, 0, 256, &rate, 3, readings.data(), 8), kNoErrors)
            << c.scanRate << board.FailureDetail();
        EXPECT_EQ(board.GetCardRate(), c.cardRate) << c.scanRate;
        EXPECT_EQ(board.DeviceRate(), c.deviceRate) << c.scanRate;
    }
}

TEST_F(StandInCardTest, KeptRatePassesTheSamplesThroughUnchanged) {
    // A tone at a quarter of the card's rate, sampled at its peaks and zero crossings: passed
    // through, the readings repeat four values exactly; any filter would smear them.
    m_cards.Add("card", Tone(12000.0));
    for (const long scanRate : {48000L, 48030L}) {
        CSoundCardBoard board({"card", 0, 0});
        std::vector<std::uint16_t> readings(400);
        long rate = scanRate;
        ASSERT_EQ(board.AInScan(0, 0, 400, &rate, 3, readings.data(), 8), kNoErrors);
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const std::uint16_t expected[] = {2048, 3072, 2048, 1024};
            const std::size_t phase = (i + (readings[0] == 2048 ? 0 : 2)) % 4;
            ASSERT_EQ(readings[i], expected[phase]) << scanRate << " reading " << i;
        }
    }
}

TEST_F(StandInCardTest, RateTheCardCannotReachIsRefusedNamingItsFastest) {
    struct Case {
        const char* keys;
        long scanRate;
        const char* named;
    };
    const Case cases[] = {
        {"", 250000, "250000 Hz or faster"},
        {"Rate = 62500\n", kRate, "62500 Hz, the rate its section names"},
    };
    for (const Case& c : cases) {
        UseCard(Tone(1000.0), c.keys);
        EXPECT_EQ(Scan(256, c.scanRate), kErrBadRate) << c.keys;
        const std::string text = ErrorText(kErrBadRate);
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_NE(text.find("its fastest rate is 192000 Hz"), std::string::npos) << text;
    }
}

TEST_F(StandInCardTest, OneOverrunIsRecoveredWithinTheScan) {
    CCardBehaviour card = Tone(12500.0);
    card.overrunMs = 40;  // part way through the first acquisition's capture
    card.overruns = 1;
    UseCard(card);
    const std::vector<double> bands = Bands();
    EXPECT_GT(bands[0], 1.0);
    EXPECT_GT(bands[0], 100.0 * bands[1]) << bands[1];
}

TEST_F(StandInCardTest, CardThatKeepsOverrunningFailsTheScanAtItsDeadline) {
    CCardBehaviour card = Tone(12500.0);
    card.overrunMs = 40;  // sooner than any capture of the scan can end
    card.overruns = -1;
    UseCard(card);
    const auto begin = Clock::now();
    EXPECT_EQ(Scan(kScanCount), kErrOverrun);
    // It was taken afresh until the deadline, then given up.
    const auto took = Clock::now() - begin;
    EXPECT_GE(took, ScanTimeout(kScanCount, kRate));
    EXPECT_LE(took, ScanTimeout(kScanCount, kRate) + kSlack);
    const std::string text = ErrorText(kErrOverrun);
    EXPECT_NE(text.find("\"card\""), std::string::npos) << text;
    EXPECT_NE(text.find("lost samples"), std::string::npos) << text;
}

TEST_F(StandInCardTest, CardThatStopsDeliveringTimesOutAtTheDeadline) {
    // Quiet once stalled, or still waking the waiter with nothing to read: either way the scan
    // waits for the card until its deadline, not beyond.
    for (const bool wakes : {false, true}) {
        CCardBehaviour card = Tone(12500.0);
        card.stallMs = 30;
        card.stallWakes = wakes;
        UseCard(card);
        const auto begin = Clock::now();
        EXPECT_EQ(Scan(kScanCount), kErrScanTimeout) << wakes;
        const auto took = Clock::now() - begin;
        EXPECT_GE(took, ScanTimeout(kScanCount, kRate)) << wakes;
        EXPECT_LE(took, ScanTimeout(kScanCount, kRate) + kSlack) << wakes;
        const std::string text = ErrorText(kErrScanTimeout);
        EXPECT_NE(text.find("\"card\""), std::string::npos) << text;
    }
}

TEST_F(StandInCardTest, CardThatVanishesIsGoneUntilItComesBack) {
    CCardBehaviour card = Tone(12500.0);
    card.vanishMs = 60;
    UseCard(card);
    const auto begin = Clock::now();
    EXPECT_EQ(Scan(kScanCount), kErrDeviceGone);
    EXPECT_LE(Clock::now() - begin, ScanTimeout(kScanCount, kRate) + kSlack);
    std::string text = ErrorText(kErrDeviceGone);
    EXPECT_NE(text.find("sound card \"card\""), std::string::npos) << text;
    EXPECT_NE(text.find("during the scan: No such device"), std::string::npos) << text;

    // Each later call tries the card again: still away, then back.
    EXPECT_EQ(Scan(256), kErrDeviceGone);
    text = ErrorText(kErrDeviceGone);
    EXPECT_NE(text.find("cannot open the capture device"), std::string::npos) << text;
    std::filesystem::remove(m_cards.GoneMark("card"));
    m_cards.Add("card", Tone(12500.0));
    EXPECT_EQ(Scan(256), kNoErrors);
}

TEST_F(StandInCardTest, ListedInputsAreTheNamedCapturePcmsWithTheirDescriptions) {
    CCardBehaviour named = Tone(1000.0);
    named.description = "Yard Interface, USB Audio";
    m_cards.Add("yard", named);
    CCardBehaviour bench = named;
    bench.description = "Bench Interface\nDirect hardware device";
    m_cards.Add("bench", bench);
    m_cards.Add("unhinted", Tone(1000.0));

    const std::vector<CInputDevice> devices = ListSoundCardInputs();
    auto described = [&devices](const std::string& name) -> std::string {
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&name](const auto& d) { return d.m_strDevice == name; });
        return found != devices.end() ? "listed: " + found->m_strDescription : "not listed";
    };
    EXPECT_EQ(described("yard"), "listed: Yard Interface, USB Audio");
    EXPECT_EQ(described("bench"), "listed: Bench Interface Direct hardware device")
        << "a description's lines are one line in a list";
    EXPECT_EQ(described("unhinted"), "not listed") << "ALSA names only devices with a hint";
    // A new board starts on the system's default device; "null" captures nothing.
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().m_strDevice, "default");
    EXPECT_EQ(described("null"), "not listed");
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(),
                            [](const auto& d) { return d.m_strDevice == "default"; }),
              1);
}

TEST_F(StandInCardTest, ACardTheSystemRefusesIsCheckedWithWhatToDoAboutIt) {
    struct Case {
        int openError;
        int code;
        const char* next;
    };
    const Case cases[] = {
        {EACCES, kErrDeviceFailed, "Check the permissions of /dev/snd"},
        {ENOENT, kErrNoDevice, "Plug in the card"},
        {EBUSY, kErrDeviceBusy, "Close the program that holds \"card\""},
    };
    for (const Case& c : cases) {
        CCardBehaviour refused = Tone(1000.0);
        refused.openError = c.openError;
        m_cards.Add("card", refused);
        const CSimLibraryConfig config =
            CSimLibraryConfig::Parse("[Board1]\nKind = soundcard\nDevice = card\n", "", "");
        std::string text;
        int systemError = -1;
        EXPECT_EQ(CheckBoard(config.m_boards[1], 1, 0, 3, text, &systemError), c.code) << text;
        EXPECT_EQ(systemError, c.openError) << text;
        const std::string next = CheckNextStep("soundcard", "card", c.code, systemError,
                                               BoardDeviceFile("soundcard", "card"));
        EXPECT_EQ(next.rfind(c.next, 0), 0u) << next;
    }
}

}  // namespace
}  // namespace zv
