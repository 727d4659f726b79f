// The headless capture on simulated boards, with a clock that jumps to each due moment.
#include "app/headless_capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/board_fixture.h"
#include "analysis/fake_profile.h"
#include "archive/archive.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "job/text_lines.h"
#include "support/readings_wav.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::BandsPlacedAt;
using testing::FakeProfile;

class HeadlessCaptureTest : public BoardFixture {
protected:
    int Run(const FakeProfile& profile, const CCaptureRequest& request) {
        m_out.str("");
        m_err.str("");
        m_time = CJumpClock();
        return RunHeadlessCapture(profile, request, m_time, m_out, m_err);
    }
    CJumpClock m_time;
    std::ostringstream m_out, m_err;
};

TEST_F(HeadlessCaptureTest, CapturesBothRunsOnTheBoardAndJudgesThem) {
    struct Case {
        const char* signal;
        const char* status;
        const char* result;  // none: no verdict against that reference
        int code;
    };
    const Case cases[] = {
        {"quiet", "OK", "GOOD", 0},
        {"silent", "LOW", nullptr, kExitReferenceNotOk},
    };
    for (const Case& c : cases) {
        UseBoards(std::string("[Board2]\nPacing = off\nSignal = ") + c.signal + "\n");
        ASSERT_EQ(Run(FakeProfile{}.Int("Input", "Board", 2), {true, "", ""}), c.code)
            << m_err.str();
        const auto lines = SplitTextLines(m_out.str());
        ASSERT_EQ(lines.size(), 2u + 11u + 1u + 20u + (c.result != nullptr ? 1u : 0u)) << c.signal;
        EXPECT_EQ(lines[0], "band\t12.5 kHz\t11688 to 14130 Hz");
        EXPECT_EQ(lines[1], "band\t25 kHz\t23407 to 25848 Hz");
        EXPECT_EQ(lines[2].rfind("reference\t9\t", 0), 0u) << lines[2];
        EXPECT_EQ(lines[13], std::string("status\t") + c.status);
        EXPECT_EQ(lines[14].rfind("test\t0\t", 0), 0u) << lines[14];
        if (c.result != nullptr) {
            EXPECT_EQ(lines[34], std::string("result\t") + c.result);
        }
        // Both runs kept the settings' timing: 20 samples 6 s apart and the completing one.
        EXPECT_EQ(m_time.NowMs(), 2 * 20 * 6000) << c.signal;
    }
}

TEST_F(HeadlessCaptureTest, RunStandsStillWhileTheBoardFailsAndGivesUpAfterAMinute) {
    struct Case {
        const char* fault;
        int exitCode;
        std::int64_t endsAt;
    };
    const Case cases[] = {
        // Five failed scans from the third: the run waits five page ticks, then goes on.
        {"ScanError = 19\nScanErrorFrom = 3\nScanErrorCount = 5\n", 0, 20 * 6000 + 5 * 100},
        // A board that never comes back: given up a minute after its first failure.
        {"ScanError = 19\nScanErrorFrom = 3\n", 2, 2 * 6000 + kGiveUpMs},
    };
    for (const Case& c : cases) {
        UseBoards(std::string("[Board0]\nPacing = off\n") + c.fault);
        EXPECT_EQ(Run(FakeProfile{}, {false, "", ""}), c.exitCode) << c.fault;
        EXPECT_EQ(m_time.NowMs(), c.endsAt) << c.fault;
        if (c.exitCode == 0) {
            const auto lines = SplitTextLines(m_out.str());
            ASSERT_EQ(lines.size(), 2u + 12u);
            EXPECT_EQ(lines.back(), "status\tOK");
        } else {
            EXPECT_EQ(m_err.str(),
                      "Zevodu: Device gone: the device stopped answering or was "
                      "removed.\n");
        }
    }
}

TEST_F(HeadlessCaptureTest, BoardThatCannotBeOpenedIsExplained) {
    UseBoards("[Board0]\nPacing = off\n");
    // Twice the rate and the block: the bins keep their frequencies.
    EXPECT_EQ(Run(FakeProfile{}
                      .Int("Input", "Board", 4)
                      .Int("Input", "Rate", 125000)
                      .Int("Test", "Count", 2048),
                  {false, "", ""}),
              2);
    EXPECT_EQ(m_err.str(),
              "Zevodu: Analog input board #4 not installed\n"
              "Settings: Board=4, Channel=0, Rate=125000, Gain=3\n"
              " Exception Details: Invalid board number: no board is installed at "
              "that number.\nBoard configuration: " +
                  PathOf("boards.ini").string() + "\n");
    EXPECT_EQ(m_out.str(), "");

    EXPECT_EQ(Run(FakeProfile{}.Int("Test", "Count", 1000), {false, "", ""}), 2);
    EXPECT_NE(m_err.str().find("the settings cannot be used"), std::string::npos) << m_err.str();
}

TEST_F(HeadlessCaptureTest, CaptureFilesReceiveEveryAcquisition) {
    UseBoards("[Board0]\nPacing = off\n");
    const std::string raw = PathOf("run.raw").string();
    const std::string spectrum = PathOf("run.ult").string();
    ASSERT_EQ(Run(FakeProfile{}
                      .Int("Test", "Points", 2)
                      .Int("Test-Ref", "Points", 2)
                      .Int("Test-Threshold", "Max", 1),
                  {true, spectrum, raw}),
              0)
        << m_err.str();
    const std::string readings = testing::ReadFile(raw);
    EXPECT_EQ(std::count(readings.begin(), readings.end(), '\n'), 2 * 3 * 10240);
    const std::string spectra = testing::ReadFile(spectrum);
    std::size_t summaries = 0;
    for (auto at = spectra.find("Esq Values\t"); at != std::string::npos;
         at = spectra.find("Esq Values\t", at + 1)) {
        ++summaries;
    }
    EXPECT_EQ(summaries, 2u * 3u);

    EXPECT_EQ(Run(FakeProfile{}, {false, "", PathOf("no/such/run.raw").string()}), 2);
    EXPECT_NE(m_err.str().find("run.raw"), std::string::npos) << m_err.str();
}

// A capture file appended to the board's own recording, or to the board file, would change what
// the board plays next time; a FIFO would hold the run, a device swallow it.
TEST_F(HeadlessCaptureTest, CaptureFilesNeverLandOnWhatTheBoardReads) {
    testing::WriteFile(PathOf("site.raw"), "2048\n2050\n2046\n");
    UseBoards("[Board0]\nPacing = off\nRecording = site.raw\n");
    ASSERT_EQ(mkfifo(PathOf("pipe.ult").c_str(), 0600), 0);
    std::filesystem::create_symlink(PathOf("site.raw"), PathOf("link.raw"));
    const std::string recording = PathOf("site.raw").string();
    const std::string board = PathOf("boards.ini").string();
    const std::string boardText = testing::ReadFile(board);
    struct Case {
        std::string spectrum, raw, message;
    } const cases[] = {
        {recording, "", recording + " is the recording " + recording + "; choose another name."},
        {"", PathOf("link.raw").string(),
         PathOf("link.raw").string() + " is the recording " + recording + "; choose another name."},
        {"", board,
         board + " is the board configuration file (" + board + "); choose another name."},
        {PathOf("pipe.ult").string(), "", PathOf("pipe.ult").string() + " is not a regular file."},
        {"", "/dev/full", "/dev/full is not a regular file."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(FakeProfile{}, {false, c.spectrum, c.raw}), 2) << c.message;
        EXPECT_EQ(m_err.str(), "Zevodu: " + c.message + "\n");
        EXPECT_EQ(m_out.str(), "");
    }
    EXPECT_EQ(testing::ReadFile(recording), "2048\n2050\n2046\n");
    EXPECT_EQ(testing::ReadFile(board), boardText);
}

// A recording board playing the examples as one WAV, the tank at rest and then leaking, at the
// rates a sound card or a board keeps: a leak is never GOOD. A rate that cannot carry a band is
// refused before the board is read; at one that can, bands placed at their frequency find it.
TEST_F(HeadlessCaptureTest, ALeakPlayedByARecordingBoardIsNeverGoodAtAnyRate) {
    const std::string dir = std::string(ZEVODU_EXAMPLES_DIR) + "/";
    const std::vector<std::uint16_t> quiet = testing::ReadTextReadings(dir + "quiet_tank.raw");
    const std::vector<std::uint16_t> leak = testing::ReadTextReadings(dir + "leaking_tank.raw");
    ASSERT_FALSE(quiet.empty());
    ASSERT_FALSE(leak.empty());
    // 3.5 s at rest, more than a reference run reads at 62500 per second (21 acquisitions of
    // 10240 readings), then 4 s of the leak.
    std::vector<std::uint16_t> played;
    for (std::size_t i = 0; i < 218750; ++i) {
        played.push_back(quiet[i % quiet.size()]);
    }
    for (std::size_t i = 0; i < 250000; ++i) {
        played.push_back(leak[i % leak.size()]);
    }
    ASSERT_TRUE(testing::WriteReadingsWav(PathOf("site.wav").string(), played, 62500));
    UseBoards("[Board0]\nKind = recording\nFile = site.wav\nPacing = off\n");
    struct Case {
        const char* name;
        FakeProfile profile;
        int code;
        const char* says;  // on the error stream, or the last line printed
    };
    const Case cases[] = {
        {"44100", FakeProfile{}.Int("Input", "Rate", 44100), 2, "does not hold 12.5 kHz"},
        {"48000", FakeProfile{}.Int("Input", "Rate", 48000), 2, "does not hold 12.5 kHz"},
        {"50000", FakeProfile{}.Int("Input", "Rate", 50000), 2, "does not hold 12.5 kHz"},
        {"48000, the 12.5 kHz band placed", BandsPlacedAt(48000), 2, "cannot measure 25 kHz"},
        {"50000, the 12.5 kHz band placed", BandsPlacedAt(50000), 2, "cannot measure 25 kHz"},
        {"62500", FakeProfile{}, 0, "result\tFAIL"},
        {"96000, both bands placed", BandsPlacedAt(96000), 0, "result\tFAIL"},
    };
    for (const Case& c : cases) {
        // Each capture plays the recording from its start.
        UseBoards("[Board0]\nKind = recording\nFile = site.wav\nPacing = off\n");
        EXPECT_EQ(Run(c.profile, {true, "", ""}), c.code) << c.name << ": " << m_err.str();
        const auto lines = SplitTextLines(m_out.str());
        const std::string said = c.code == 0 && !lines.empty() ? lines.back() : m_err.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(m_out.str().find("GOOD"), std::string::npos) << c.name;
    }
}

// The settings and the archive are read at the next start: a capture file there, present or not
// yet, would replace what the tester reads with readings.
TEST_F(HeadlessCaptureTest, CaptureFilesNeverLandOnTheSettingsOrTheArchive) {
    UseBoards("[Board0]\nPacing = off\n");
    const std::string settings = PathOf("Zevodu.conf").string();
    testing::WriteFile(settings, "[Test]\nDelay=1000\n");
    const std::string archive = PathOf("archive.sqlite").string();
    CCaptureRequest request{false, "", "", {{settings, "the settings file (" + settings + ")"}}};
    for (CProtectedFile& file : DatabaseFiles(archive, "the test archive (" + archive + ")")) {
        request.m_testerInputs.push_back(std::move(file));
    }
    struct Case {
        std::string spectrum, raw, what;
    } const cases[] = {
        {settings, "", "the settings file (" + settings + ")"},
        {"", archive + "-wal", "the test archive (" + archive + ")"},
        {PathOf("sub/../archive.sqlite").string(), "", "the test archive (" + archive + ")"},
    };
    std::filesystem::create_directory(PathOf("sub"));
    for (const Case& c : cases) {
        request.m_strSpectrum = c.spectrum;
        request.m_strRaw = c.raw;
        EXPECT_EQ(RunHeadlessCapture(FakeProfile{}, request, m_time, m_out, m_err), 2) << c.what;
        EXPECT_NE(m_err.str().find(" is " + c.what + "; choose another name."), std::string::npos)
            << m_err.str();
        m_err.str("");
    }
    EXPECT_EQ(testing::ReadFile(settings), "[Test]\nDelay=1000\n");
    EXPECT_FALSE(std::filesystem::exists(archive + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(archive));
}

// Time that takes the capture folder away once the run is under way.
class CFolderRemovingTime : public CJumpClock {
public:
    explicit CFolderRemovingTime(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    void WaitUntil(std::int64_t ms) override {
        if (ms > 0) {
            std::filesystem::remove_all(m_folder);
        }
        CJumpClock::WaitUntil(ms);
    }

private:
    std::filesystem::path m_folder;
};

TEST_F(HeadlessCaptureTest, AWriteThatFailsDuringTheRunNamesItsFile) {
    UseBoards("[Board0]\nPacing = off\n");
    std::filesystem::create_directory(PathOf("captures"));
    const std::string raw = PathOf("captures/run.raw").string();
    CFolderRemovingTime time(PathOf("captures"));
    m_err.str("");
    EXPECT_EQ(RunHeadlessCapture(FakeProfile{}, {false, "", raw}, time, m_out, m_err), 2);
    EXPECT_EQ(m_err.str(),
              "Zevodu: the capture file was not written whole: " + raw + " was not found.\n");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(HeadlessCaptureTest, EachJudgedRunIsArchived) {
    UseBoards("[Board2]\nPacing = off\nSignal = quiet\n");
    testing::CTestDir dir;
    const std::string file = (dir / "archive.sqlite").string();
    const FakeProfile profile = FakeProfile{}.Int("Input", "Board", 2);
    m_time = CJumpClock();
    ASSERT_EQ(RunHeadlessCapture(profile, {true, "", ""}, m_time, m_out, m_err,
                                 [&file] { return OpenSqliteArchive(file); }),
              0)
        << m_err.str();
    EXPECT_EQ(m_err.str(), "");
    const auto records = OpenSqliteArchive(file)->Search({});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_kind, ERunKind::Reference);
    EXPECT_EQ(records[0].m_strStatus, "OK");
    EXPECT_EQ(records[0].m_samples.size(), 11u);
    EXPECT_EQ(records[1].m_kind, ERunKind::Test);
    EXPECT_EQ(records[1].m_strStatus, "GOOD");
    EXPECT_EQ(records[1].m_samples.size(), 20u);
    EXPECT_EQ(records[1].m_reference.size(), 11u);
    EXPECT_EQ(records[1].m_strBoardKind, "simulated");
    EXPECT_TRUE(records[1].m_bands.has_value());
    EXPECT_FALSE(records[1].m_strVersion.empty());
}

// Eight captures started in the same second, each in a process of its own, on an archive not
// made yet: every run is kept, under its own id, naming the tester, as the job files would hold
// its samples.
TEST_F(HeadlessCaptureTest, CapturesStartedTogetherKeepEveryRun) {
    UseBoards("[Board2]\nPacing = off\nSignal = quiet\n");
    testing::CTestDir dir;
    const std::string file = (dir / "archive.sqlite").string();
    const std::string tester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
    const FakeProfile profile =
        FakeProfile{}.Int("Input", "Board", 2).Text("Archive", "Tester", tester);
    constexpr int kCaptures = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < kCaptures; ++i) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            CJumpClock time;
            std::ostringstream out;
            std::ostringstream err;
            const int code = RunHeadlessCapture(profile, {true, "", ""}, time, out, err,
                                                [&file] { return OpenSqliteArchive(file); });
            _exit(code == 0 && err.str().empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto records = OpenSqliteArchive(file)->Search({});
    ASSERT_EQ(records.size(), 2u * kCaptures);
    std::set<std::string> ids;
    for (const CArchiveRecord& record : records) {
        ids.insert(record.m_strRunId);
        EXPECT_EQ(record.m_strTester, tester);
        for (const CSample& sample : record.m_samples) {
            EXPECT_EQ(sample.m_dBand12k, StoredBandValue(sample.m_dBand12k));
            EXPECT_EQ(sample.m_dBand25k, StoredBandValue(sample.m_dBand25k));
        }
    }
    EXPECT_EQ(ids.size(), 2u * kCaptures);
}

TEST_F(HeadlessCaptureTest, AnArchiveThatFailsNeitherStopsNorChangesTheRun) {
    UseBoards("[Board2]\nPacing = off\nSignal = quiet\n");
    const FakeProfile profile = FakeProfile{}.Int("Input", "Board", 2);
    ASSERT_EQ(Run(profile, {true, "", ""}), 0);
    const std::string unarchived = m_out.str();
    UseBoards("[Board2]\nPacing = off\nSignal = quiet\n");  // the same signal from its start
    m_out.str("");
    m_err.str("");
    m_time = CJumpClock();
    int opened = 0;
    EXPECT_EQ(RunHeadlessCapture(profile, {true, "", ""}, m_time, m_out, m_err,
                                 [&opened]() -> std::unique_ptr<CArchive> {
                                     ++opened;
                                     throw CArchiveError("the archive /x could not be opened");
                                 }),
              0);
    EXPECT_EQ(m_out.str(), unarchived);
    // Tried again for the test run, and each run that was not kept is told.
    EXPECT_EQ(m_err.str(),
              "Zevodu: the reference run was not archived: the archive /x could not be opened\n"
              "Zevodu: the test run was not archived: the archive /x could not be opened\n");
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace zv
