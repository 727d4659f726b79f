// The headless capture on a sound card, through real alsa-lib with its file plugin playing the
// card: a quiet tank and then a leaking one, heard at 96 kHz, give the verdicts of their replays;
// and with the stand-in card plugin, a card that goes away during the run ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "acquisition/board_fixture.h"
#include "acquisition/recording_file.h"
#include "acquisition/sim_boards.h"
#include "analysis/fake_profile.h"
#include "app/headless_capture.h"
#include "support/file_pcm.h"
#include "support/standin_card.h"

namespace zv {
namespace {

// The readings of an example recording, read as the program reads a recording.
std::vector<std::uint16_t> ExampleReadings(const std::string& name) {
    return LoadRecording(std::string(ZEVODU_EXAMPLES_DIR) + "/" + name, 62500.0).GetReadings();
}

using SoundCardCaptureTest = BoardFixture;

TEST_F(SoundCardCaptureTest, QuietThenLeakingTankGiveOkAndFail) {
    testing::CFilePcms pcms(m_dir.Path());
    // The tank starts leaking once the reference run is over: quiet for a little more than
    // its acquisitions take in (the resampler reads somewhat ahead of the readings it gives).
    const std::size_t runReadings = 21 * 10 * 1024 + 21 * 1500;
    auto audio =
        testing::ReadingsAsAudio(ExampleReadings("quiet_tank.raw"), runReadings, 62500.0, 96000.0);
    const auto leaking = testing::ReadingsAsAudio(ExampleReadings("leaking_tank.raw"),
                                                  23 * 10 * 1024, 62500.0, 96000.0);
    audio.insert(audio.end(), leaking.begin(), leaking.end());
    pcms.Add("card", audio);
    UseBoards("[Board0]\nKind = soundcard\nDevice = card\nRate = 96000\n");

    CJumpClock time;
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadlessCapture(testing::FakeProfile{}, {true, "", ""}, time, out, err), 0)
        << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("status\tOK\n"), std::string::npos) << text;
    EXPECT_NE(text.find("result\tFAIL\n"), std::string::npos) << text;
}

TEST_F(SoundCardCaptureTest, MissingCardEndsTheCaptureWithItsName) {
    testing::CFilePcms pcms(m_dir.Path());
    UseBoards("[Board0]\nKind = soundcard\nDevice = nosuch\n");
    CJumpClock time;
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessCapture(testing::FakeProfile{}, {false, "", ""}, time, out, err), 2);
    EXPECT_NE(err.str().find("No such device"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("\"nosuch\""), std::string::npos) << err.str();
    EXPECT_EQ(time.NowMs(), 0);
}

// A card behind alsa-lib's file plugin whose input is a FIFO blocks inside the library: in its
// open while no one writes, in its read while the writer is silent. Either way the capture ends
// by the device's deadline with a message, not a verdict.
TEST_F(SoundCardCaptureTest, CardBlockingInsideAlsaEndsTheCaptureByItsDeadline) {
    using namespace std::chrono_literals;
    SetDeviceDeadlines({300ms, 300ms});
    const std::string fifo = PathOf("card.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::CFilePcms pcms(m_dir.Path());
    pcms.AddInput("card", fifo);

    for (const bool silentWriter : {false, true}) {
        SCOPED_TRACE(silentWriter ? "silent writer" : "no writer");
        // Opening for reading and writing never blocks and keeps a writer on the FIFO.
        const int writer = silentWriter ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
        UseBoards("[Board0]\nKind = soundcard\nDevice = card\nRate = 62500\n");
        CJumpClock time;
        std::ostringstream out, err;
        EXPECT_EQ(RunHeadlessCapture(testing::FakeProfile{}, {false, "", ""}, time, out, err), 2);
        EXPECT_NE(err.str().find("Device not answering"), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find("status"), std::string::npos) << out.str();

        // Let the call left behind finish: a writer that opens and closes gives it the end of
        // its input.
        const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (release >= 0) {
            ::close(release);
        }
        if (writer >= 0) {
            ::close(writer);
        }
        SimUseBoards(CSimLibraryConfig::BuiltIn());
    }
    SetDeviceDeadlines({});
}

TEST_F(SoundCardCaptureTest, CardThatVanishesEndsTheRunWithoutAVerdict) {
    testing::CStandInCards cards(m_dir.Path());
    testing::CCardBehaviour card;
    card.tone = 12500.0;
    card.vanishMs = 300;  // in the reference run's first acquisitions
    cards.Add("card", card);
    UseBoards("[Board0]\nKind = soundcard\nDevice = card\n");
    CJumpClock time;
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessCapture(testing::FakeProfile{}, {true, "", ""}, time, out, err), 2);
    // The run stood still while the card was tried again, then gave up on it.
    EXPECT_GE(time.NowMs(), kGiveUpMs);
    EXPECT_NE(err.str().find("Device gone"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("sound card \"card\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("No such device"), std::string::npos) << err.str();
    EXPECT_EQ(out.str().find("status\t"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("result\t"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace zv
