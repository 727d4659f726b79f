/*
 * Tests RunHeadlessReplay, which reads a reference recording and an optional test recording under
 * a settings profile. The replay prints the band edges, one line per retained sample, a status
 * line and, when there is a test, a result line, and it can also write a spectrum file. The
 * fixture writes seeded random recordings into a temporary directory and captures the output and
 * error streams. Later tests drive the replay with the shipped example recordings, with WAV copies
 * of them, and against JudgeCases. Refused input always ends with exit 2 and one error line; a
 * reference that is not OK ends with kExitReferenceNotOk.
 */
#include "app/headless_replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "acquisition/recording_file.h"
#include "analysis/engine_settings.h"
#include "analysis/fake_profile.h"
#include "analysis/verizo_engine.h"
#include "app/settings_store.h"
#include "base/c_locale.h"
#include "evaluation/evaluation.h"
#include "job/text_lines.h"
#include "support/readings_wav.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::BandsPlacedAt;
using testing::FakeProfile;

// Each test gets its own temporary directory for the recordings it writes, and two capture streams
// that Run empties before every call, so checks see only the latest run.
class HeadlessReplayTest : public ::testing::Test {
protected:
    // A recording of 2.5 acquisitions, so consecutive samples differ and the file wraps.
    std::string Recording(const char* name, unsigned seed, int spread) {
        const std::string path = m_dir.filePath(name).toStdString();
        std::ofstream out(path);
        // A fixed seed writes the same readings on every run, so line counts and verdicts stay
        // stable.
        std::mt19937 random(seed);
        // Readings are centred on 2048. A spread of 20 gives a quiet recording; a spread of 400
        // gives a loud one that fails against the quiet one.
        std::uniform_int_distribution<int> reading(2048 - spread, 2048 + spread);
        // 25600 readings are 2.5 acquisitions of 10 × 1024 readings, the acquisition size the tone
        // test below writes.
        for (int i = 0; i < 25600; ++i) {
            out << reading(random) << "\n";
        }
        return path;
    }
    // Returns the replay's exit code. Clearing m_out and m_err first keeps output from an earlier
    // Run in the same test out of the checks.
    int Run(const CProfileReader& profile, const CReplayRequest& request) {
        m_out.str("");
        m_err.str("");
        return RunHeadlessReplay(profile, request, m_out, m_err);
    }
    QTemporaryDir m_dir;
    std::ostringstream m_out, m_err;
};

TEST_F(HeadlessReplayTest, PrintsTheStoredSamplesAndTheVerdictsOfBothRuns) {
    const std::string reference = Recording("ref.raw", 1, 20);
    const std::string test = Recording("test.raw", 2, 400);
    // The request holds the reference, the test and the spectrum path; the empty spectrum path
    // asks for no spectrum file.
    ASSERT_EQ(Run(FakeProfile{}, {reference, test, ""}), 0) << m_err.str();
    const auto lines = SplitTextLines(m_out.str());
    // 2 band lines, 11 retained reference samples, the status line, all 20 test samples and the
    // result line. The reference keeps only samples 9 to 19, while the test prints 0 to 19.
    ASSERT_EQ(lines.size(), 2u + 11u + 1u + 20u + 1u);

    // First the frequencies each band sums, at the rate in force.
    EXPECT_EQ(lines[0], "band\t12.5 kHz\t11688 to 14130 Hz");
    // The edges fit bins 192 to 231 and 384 to 423 at 62500 / 1024 ≈ 61.035 Hz per bin, each
    // widened by half a bin: 191.5 × 61.035 ≈ 11688 and 231.5 × 61.035 ≈ 14130.
    EXPECT_EQ(lines[1], "band\t25 kHz\t23407 to 25848 Hz");
    // rfind with position 0 checks only the prefix, since the band values after the sample number
    // vary with the seed.
    EXPECT_EQ(lines[2].rfind("reference\t9\t", 0), 0u);
    EXPECT_EQ(lines[12].rfind("reference\t19\t", 0), 0u);
    EXPECT_EQ(lines[13], "status\tOK");
    EXPECT_EQ(lines[14].rfind("test\t0\t", 0), 0u);
    EXPECT_EQ(lines[33].rfind("test\t19\t", 0), 0u);
    // The test recording's spread of 400 against the reference's 20 is what turns the result into
    // FAIL.
    EXPECT_EQ(lines[34], "result\tFAIL");
    EXPECT_EQ(m_err.str(), "");
}

// Each acquisition of this recording is a pure tone in bin 200 of its own amplitude, so every
// printed value is known beforehand: 2 x (amplitude x 20 / 4095 x 1024 / 2)^2 in the 12.5 kHz
// band (twice the median block energy), only rounding noise in the 25 kHz band.
TEST_F(HeadlessReplayTest, PrintsEachRetainedSampleOfItsOwnAcquisition) {
    // 21 acquisitions of 10240 readings each; acquisition n has amplitude 100 + 20n counts.
    const std::string path = m_dir.filePath("tones.raw").toStdString();
    auto amplitude = [](int acquisition) { return 100.0 + 20.0 * acquisition; };
    {
        std::ofstream out(path);
        for (int acquisition = 0; acquisition < 21; ++acquisition) {
            for (int i = 0; i < 10 * 1024; ++i) {
                // Taking i % 1024 repeats one 1024-reading block ten times, so every block of an
                // acquisition has the same energy and the median block equals it. 200 whole
                // periods per block put the tone exactly in bin 200.
                const double tone = std::cos(2 * M_PI * 200 * (i % 1024) / 1024.0);
                out << 2048 + std::lround(amplitude(acquisition) * tone) << "\n";
            }
        }
    }
    // Without a test recording there are no test lines and no result line, only band lines,
    // samples and status.
    ASSERT_EQ(Run(FakeProfile{}, {path, "", ""}), 0) << m_err.str();
    auto lines = SplitTextLines(m_out.str());
    ASSERT_EQ(lines.size(), 2u + 12u);
    // Dropping the two band lines lets row index the sample lines directly.
    lines.erase(lines.begin(), lines.begin() + 2);
    for (int row = 0; row < 11; ++row) {
        const int sample = 9 + row;
        int number = -1;
        double band12k = 0;
        double band25k = 0;
        ASSERT_EQ(
            std::sscanf(lines[row].c_str(), "reference\t%d\t%lf\t%lf", &number, &band12k, &band25k),
            3)
            << lines[row];
        // For sample 9 the amplitude is 280: 280 × 20 / 4095 × 512 ≈ 700.2, so the 12.5 kHz value
        // should be about 2 × 700.2² ≈ 980500, within 0.1 %.
        const double bin = amplitude(sample) * 20 / 4095 * 512;
        EXPECT_EQ(number, sample);
        EXPECT_NEAR(band12k, 2 * bin * bin, 2 * bin * bin * 1e-3) << lines[row];
        // Only the integer rounding of the tone reaches the 25 kHz band, which keeps its value
        // below 1.
        EXPECT_LT(band25k, 1.0) << lines[row];
    }
    // These tones, up to 500 counts, give status HIGH.
    EXPECT_EQ(lines[11], "status\tHIGH");
}

TEST_F(HeadlessReplayTest, FollowsTheRunLengthSettings) {
    const std::string reference = Recording("ref.raw", 1, 20);
    struct Case {
        const char* name;
        FakeProfile profile;
        std::size_t referenceLines;
        const char* first;
    };
    // "Test" "Points" sets how many samples a run takes and "Test-Ref" "Points" how many of them
    // the reference keeps. Keeping 1 of 4 leaves only the last one, sample 3.
    const Case cases[] = {
        {"keep the whole run",
         FakeProfile{}
             .Int("Test", "Points", 4)
             .Int("Test-Ref", "Points", 4)
             .Int("Test-Threshold", "Max", 1),
         4, "reference\t0\t"},
        {"keep fewer",
         FakeProfile{}
             .Int("Test", "Points", 4)
             .Int("Test-Ref", "Points", 1)
             .Int("Test-Threshold", "Max", 1),
         1, "reference\t3\t"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.profile, {reference, "", ""}), 0) << c.name;
        const auto lines = SplitTextLines(m_out.str());
        // 2 band lines, the retained samples and the status line.
        ASSERT_EQ(lines.size(), 2 + c.referenceLines + 1) << c.name;
        EXPECT_EQ(lines[2].rfind(c.first, 0), 0u) << c.name << ": " << lines[2];
    }
}

TEST_F(HeadlessReplayTest, SpectrumFileReceivesEveryAcquisitionOfBothRuns) {
    const std::string reference = Recording("ref.raw", 1, 20);
    const std::string spectrum = m_dir.filePath("run.ult").toStdString();
    // The same recording is used as reference and test, so both runs write to the one spectrum
    // file.
    ASSERT_EQ(Run(FakeProfile{}
                      .Int("Test", "Points", 2)
                      .Int("Test-Ref", "Points", 2)
                      .Int("Test-Threshold", "Max", 1),
                  {reference, reference, spectrum}),
              0);
    std::ifstream in(spectrum);
    int summaries = 0;
    for (std::string line; std::getline(in, line);) {
        summaries += line.rfind("Esq Values\t", 0) == 0 ? 1 : 0;
    }
    // Each line starting "Esq Values\t" counts once: 2 runs with 3 such lines each under these
    // settings.
    EXPECT_EQ(summaries, 2 * 3);
}

TEST_F(HeadlessReplayTest, ASpectrumFileThatIsARecordingByAnotherNameIsRefused) {
    const std::string reference = Recording("ref.raw", 1, 20);
    const std::string test = Recording("test.raw", 2, 400);
    const std::string before = testing::ReadFile(test);
    const std::string link = m_dir.filePath("link.ult").toStdString();
    // A symbolic link and a hard link both name the test recording under a spectrum name. Each
    // must be refused before anything is written, which the content check after the loop confirms.
    ASSERT_EQ(::symlink(test.c_str(), link.c_str()), 0);
    const std::string hard = m_dir.filePath("hard.ult").toStdString();
    ASSERT_EQ(::link(test.c_str(), hard.c_str()), 0);
    for (const std::string& spectrum : {link, hard}) {
        EXPECT_EQ(Run(FakeProfile{}, {reference, test, spectrum}), 2) << spectrum;
        EXPECT_NE(m_err.str().find("is the recording " + test), std::string::npos) << m_err.str();
    }
    EXPECT_EQ(testing::ReadFile(test), before);
}

// Each bad input or setting must give exit 2 and exactly one error line naming the file, the line
// or the setting.
TEST_F(HeadlessReplayTest, FailsWithOneClearLine) {
    const std::string reference = Recording("ref.raw", 1, 20);
    struct Case {
        const char* name;
        FakeProfile profile;
        CReplayRequest request;
        const char* mentions;
    };
    const std::string missing = m_dir.filePath("missing.raw").toStdString();
    const auto file = [&](const char* name, const std::string& bytes) {
        const std::string path = m_dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // Fills 20 KiB with bytes that vary with their position, so the file is not readable as a
    // recording.
    std::string noise(20 * 1024, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::string empty = file("empty.raw", "");
    const std::string blank = file("blank.raw", " \n\t\n");
    const std::string random = file("random.raw", noise);
    const std::string word = file("word.raw", "2048\n2049\nnoise\n");
    // The length 16 keeps the embedded zero bytes. The result is a RIFF header whose size field
    // promises far more than the file holds, cut off inside the "fmt " chunk.
    const std::string riff = file("cut.wav", std::string("RIFF\xff\xff\x00\x00WAVEfmt ", 16));
    const std::string folder = m_dir.filePath("folder.raw").toStdString();
    // A directory given a recording's name must be refused as a recording.
    QDir().mkpath(QString::fromStdString(folder));
    const Case cases[] = {
        {"missing reference", {}, {missing, "", ""}, "missing.raw"},
        {"missing test", {}, {reference, missing, ""}, "missing.raw"},
        {"empty reference", {}, {empty, "", ""}, "empty.raw"},
        {"empty test", {}, {reference, empty, ""}, "empty.raw"},
        {"only blanks", {}, {blank, blank, ""}, "blank.raw"},
        {"random bytes", {}, {random, random, ""}, "random.raw"},
        {"a word on line 3", {}, {word, "", ""}, "line 3 holds"},
        {"folder", {}, {folder, folder, ""}, "folder.raw"},
        {"device", {}, {"/dev/zero", "/dev/zero", ""}, "/dev/zero"},
        {"cut-off audio", {}, {riff, "", ""}, "cut.wav"},
        {"spectrum is the reference", {}, {reference, "", reference}, "is the recording"},
        {"unwritable spectrum",
         {},
         {reference, "", m_dir.filePath("no/dir.ult").toStdString()},
         "dir.ult"},
        {"spectrum on a device",
         {},
         {reference, "", "/dev/full"},
         "/dev/full is not a regular file."},
        {"unusable settings",
         FakeProfile{}.Int("Test", "Count", 1000),
         {reference, "", ""},
         "\"Test\" \"Count\" is 1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.profile, c.request), 2) << c.name;
        const std::string err = m_err.str();
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.name << ": " << err;
        // Counting newlines proves the error is a single line, not several.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Settings files that would judge a dead sensor OK or a leaking tank GOOD, or run without bound,
// are refused before any acquisition: exit 2, the setting named, no verdict printed.
TEST(HeadlessReplayExamples, RefusesSettingsThatWouldMakeAVerdictMeaningless) {
    // ZEVODU_EXAMPLES_DIR is supplied at build time and points at the shipped recordings.
    const std::string dir = std::string(ZEVODU_EXAMPLES_DIR) + "/";
    struct Case {
        const char* ini;
        const char* reference;
        const char* mentions;
    };
    const Case cases[] = {
        {"[Test-Ref]\nPoints=0\n", "dead_sensor.raw", "\"Test-Ref\" \"Points\" is 0"},
        {"[Test-Ref]\nPoints=-1\n", "dead_sensor.raw", "\"Test-Ref\" \"Points\" is -1"},
        {"[Test]\nPoints=0\n", "quiet_tank.raw", "\"Test\" \"Points\" is 0"},
        {"[Test-12KHz]\nWidth=0\n", "quiet_tank.raw", "\"Test-12KHz\" \"Width\" is 0"},
        {"[Test-25KHz]\nWidth=-40\n", "quiet_tank.raw", "\"Test-25KHz\" \"Width\" is -40"},
        {"[Test-Threshold]\nLeak=nan\n", "quiet_tank.raw", "\"Test-Threshold\" \"Leak\" is nan"},
        {"[Test-Threshold]\nLeak=inf\n", "quiet_tank.raw", "\"Test-Threshold\" \"Leak\" is inf"},
        {"[Test]\nCount=536870912\nSamples=2\n", "quiet_tank.raw",
         "\"Test\" \"Count\" is 536870912"},
        {"[Test]\nPoints=1073741824\n", "quiet_tank.raw", "\"Test\" \"Points\" is 1073741824"},
        {"[Test]\nPoints=4\n[Test-Ref]\nPoints=9\n[Test-Threshold]\nMax=1\n", "quiet_tank.raw",
         "\"Test-Ref\" \"Points\" is 9"},
        {"[Test-DC]\nThreshold=-20000\nValue=100\n", "dead_sensor.raw",
         "\"Test-DC\" \"Value\" is 100"},
        {"[Test-DC]\nThreshold=-20000\n", "dead_sensor.raw", "\"Test-DC\" \"Threshold\" is -20000"},
        {"[Test-DC]\nValue=100\n", "overloaded_input.raw", "\"Test-DC\" \"Value\" is 100"},
        {"[Test-Log]\nScale=0\n", "quiet_tank.raw", "\"Test-Log\" \"Scale\" is 0"},
        {"[Test]\nCount=512\n", "quiet_tank.raw", "\"Test-12KHz\" (\"Index\" 192"},
        // Ratios so large that nothing is ever a leak or unsteady, or their products overflow.
        {"[Test-Threshold]\nLeak=1e308\n", "quiet_tank.raw",
         "\"Test-Threshold\" \"Leak\" is 1e+308"},
        {"[Test-Threshold]\nLeak=1e9\n", "quiet_tank.raw", "\"Test-Threshold\" \"Leak\" is 1e+09"},
        {"[Test-Threshold]\nVar=1e300\n", "unsteady_input.raw",
         "\"Test-Threshold\" \"Var\" is 1e+300"},
        {"[Test-Threshold]\nVar=1e308\n", "unsteady_input.raw",
         "\"Test-Threshold\" \"Var\" is 1e+308"},
        // Bands that measure other frequencies than they are named for.
        {"[Input]\nRate=48000\n", "quiet_tank.raw", "\"Index\" 250 and \"Width\" 52"},
        {"[Test-12KHz]\nIndex=100\n", "quiet_tank.raw", "\"Index\" 192 and \"Width\" 40"},
        {"[Test-25KHz]\nIndex=300\n", "quiet_tank.raw", "\"Index\" 384 and \"Width\" 40"},
        {"[Input]\nRate=0\n", "quiet_tank.raw", "\"Input\" \"Rate\" is 0"},
        {"[Input]\nRate=-1\n", "quiet_tank.raw", "\"Input\" \"Rate\" is -1"},
        {"[Test]\nDelay=-5\n", "quiet_tank.raw", "\"Test\" \"Delay\" is -5"},
        {"[Test]\nDelay=2147483647\n", "quiet_tank.raw", "\"Test\" \"Delay\" is 2147483647"},
    };
    const QTemporaryDir scratch;
    int index = 0;
    for (const Case& c : cases) {
        // A file of its own per case: the settings store keeps what it read while a file's size
        // and time look unchanged, and "Leak=nan" and "Leak=inf" are the same size.
        const QString ini = scratch.filePath(QString("Zevodu%1.conf").arg(index++));
        std::ofstream(ini.toStdString(), std::ios::trunc) << c.ini;
        const auto store = CSettingsStore::FromFile(ini);
        // The test recording is always the leaking tank. The settings must be refused whatever the
        // recordings hold, so nothing may reach the output stream.
        CReplayRequest request{dir + c.reference, dir + "leaking_tank.raw", ""};
        std::ostringstream out, err;
        // FromFile returns a handle to the store, which is dereferenced to pass the profile
        // itself.
        EXPECT_EQ(RunHeadlessReplay(*store, request, out, err), 2) << c.ini;
        EXPECT_NE(err.str().find(c.mentions), std::string::npos) << c.ini << err.str();
        EXPECT_EQ(out.str(), "") << c.ini;
    }
}

// The examples recorded as WAV files and replayed at the rates a sound card or a board keeps: a
// leak is never GOOD. Where the rate cannot carry a band at all the settings are refused, and
// where it can, bands placed at their frequency find the leak.
TEST(HeadlessReplayExamples, ALeakIsNeverGoodAtAnyRate) {
    const std::string dir = std::string(ZEVODU_EXAMPLES_DIR) + "/";
    const QTemporaryDir scratch;
    // Converts an example's text readings into a WAV file at 62500 in the scratch directory.
    // EXPECT_TRUE marks a failed write without stopping the test.
    const auto wav = [&](const char* example) {
        const std::string path = scratch.filePath(example).toStdString() + ".wav";
        EXPECT_TRUE(
            testing::WriteReadingsWav(path, testing::ReadTextReadings(dir + example), 62500));
        return path;
    };
    const std::string quiet = wav("quiet_tank.raw");
    const std::string leaking = wav("leaking_tank.raw");
    struct Case {
        const char* name;
        FakeProfile profile;
        int code;
        const char* says;  // on the error stream, or the last line printed
    };
    // The three lower rates refuse the default bands. With the 12.5 kHz band placed they still
    // fail, because half of 44100, 48000 or 50000 is at most 25000 Hz, too low to hold a 25 kHz
    // band. At 96000 both bands fit, so the leak is found.
    const Case cases[] = {
        {"44100", FakeProfile{}.Int("Input", "Rate", 44100), 2, "\"Index\" 272 and \"Width\" 57"},
        {"48000", FakeProfile{}.Int("Input", "Rate", 48000), 2, "\"Index\" 250 and \"Width\" 52"},
        {"50000", FakeProfile{}.Int("Input", "Rate", 50000), 2, "\"Index\" 240 and \"Width\" 50"},
        {"44100, the 12.5 kHz band placed", BandsPlacedAt(44100), 2, "cannot measure 25 kHz"},
        {"48000, the 12.5 kHz band placed", BandsPlacedAt(48000), 2, "cannot measure 25 kHz"},
        {"50000, the 12.5 kHz band placed", BandsPlacedAt(50000), 2, "cannot measure 25 kHz"},
        {"62500", FakeProfile{}, 0, "result\tFAIL"},
        {"96000, both bands placed", BandsPlacedAt(96000), 0, "result\tFAIL"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunHeadlessReplay(c.profile, {quiet, leaking, ""}, out, err), c.code)
            << c.name << ": " << err.str();
        const auto lines = SplitTextLines(out.str());
        // On success the verdict is the last printed line; otherwise the reason is looked for in
        // the error text.
        const std::string said = c.code == 0 && !lines.empty() ? lines.back() : err.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        // Whether the run is refused or judged, "GOOD" must never appear in the output.
        EXPECT_EQ(out.str().find("GOOD"), std::string::npos) << c.name;
    }
}

TEST(HeadlessReplayExamples, JudgeTheShippedRecordings) {
    const char* folder = ZEVODU_EXAMPLES_DIR;
    struct Case {
        const char* reference;
        const char* test;
        const char* verdicts;
        int code;
    };
    // Each case lists only the status and result lines it expects, in order, with the exit code.
    const Case cases[] = {
        {"quiet_tank.raw", "tight_tank.raw", "status\tOK\nresult\tGOOD\n", 0},
        {"quiet_tank.raw", "leaking_tank.raw", "status\tOK\nresult\tFAIL\n", 0},
        {"dead_sensor.raw", "", "status\tLOW\n", 0},
        {"overloaded_input.raw", "", "status\tHIGH\n", 0},
        {"unsteady_input.raw", "", "status\tNOISEY\n", 0},
        // A sensor that dies, sticks or overloads between the reference and the test.
        {"quiet_tank.raw", "dead_sensor.raw", "status\tOK\nresult\tINPUT-FAILED\n", 0},
        // Its bursts pass the leak limit: a leak is a leak, however unsteady the input.
        {"quiet_tank.raw", "unsteady_input.raw", "status\tOK\nresult\tFAIL\n", 0},
        {"quiet_tank.raw", "overloaded_input.raw", "status\tOK\nresult\tFAIL\n", 0},
        // No verdict against a reference that is not OK.
        {"overloaded_input.raw", "leaking_tank.raw", "status\tHIGH\n", kExitReferenceNotOk},
        {"overloaded_input.raw", "tight_tank.raw", "status\tHIGH\n", kExitReferenceNotOk},
        {"dead_sensor.raw", "tight_tank.raw", "status\tLOW\n", kExitReferenceNotOk},
    };
    for (const Case& c : cases) {
        const std::string dir = std::string(folder) + "/";
        // An empty test name leaves the request with a reference alone.
        CReplayRequest request{dir + c.reference, *c.test ? dir + c.test : "", ""};
        std::ostringstream out, err;
        EXPECT_EQ(RunHeadlessReplay(testing::FakeProfile{}, request, out, err), c.code)
            << c.reference << " " << c.test << ": " << err.str();
        // A reference that is not OK still prints its status, but the exit code and the error say
        // why no result follows.
        if (c.code == kExitReferenceNotOk) {
            EXPECT_NE(err.str().find("only against an OK reference"), std::string::npos)
                << err.str();
        }
        std::string verdicts;
        for (const std::string& line : SplitTextLines(out.str())) {
            // Sample and band lines are skipped, so only the verdict lines are compared.
            if (line.rfind("status\t", 0) == 0 || line.rfind("result\t", 0) == 0) {
                verdicts += line + "\n";
            }
        }
        EXPECT_EQ(verdicts, c.verdicts) << c.reference << " " << c.test;
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The evaluation judges each case with the replay's own code: case by case, its verdict is the
// replay's result line, and a reference that is not OK is set apart where the replay gives none.
TEST(HeadlessReplayExamples, TheEvaluationGivesTheReplaysVerdictCaseByCase) {
    const std::string dir = std::string(ZEVODU_EXAMPLES_DIR) + "/";
    const char* const pairs[][2] = {
        {"quiet_tank.raw", "tight_tank.raw"},       {"quiet_tank.raw", "leaking_tank.raw"},
        {"quiet_tank.raw", "dead_sensor.raw"},      {"quiet_tank.raw", "unsteady_input.raw"},
        {"quiet_tank.raw", "overloaded_input.raw"}, {"overloaded_input.raw", "tight_tank.raw"},
        {"dead_sensor.raw", "leaking_tank.raw"},
    };
    std::vector<CManifestCase> cases;
    for (const auto& pair : pairs) {
        CManifestCase entry;
        // Cases take line numbers from 2 upward, one per pair.
        entry.m_nLine = static_cast<long>(cases.size()) + 2;
        entry.m_strReference = dir + pair[0];
        entry.m_strTest = dir + pair[1];
        // The leak flags alternate false, true, false and so on. The checks below compare
        // JudgeCases only with the replay's own outcome, never with this flag.
        entry.m_bLeak = cases.size() % 2 == 1;
        cases.push_back(entry);
    }
    const FakeProfile profile;
    // JudgeCases reads its settings from the same profile the replay uses, so both judge each pair
    // under identical settings.
    const std::vector<CCaseResult> results = JudgeCases(CEngineSettings::Read(profile), cases, 2);
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::ostringstream out, err;
        const int code =
            RunHeadlessReplay(profile, {cases[i].m_strReference, cases[i].m_strTest, ""}, out, err);
        const auto lines = SplitTextLines(out.str());
        // Where the replay refuses the pair for its reference, the evaluation must set it apart as
        // referenceNotOk instead of giving a verdict.
        if (code == kExitReferenceNotOk) {
            EXPECT_EQ(results[i].m_kind, CCaseResult::Kind::referenceNotOk) << i;
        } else {
            ASSERT_EQ(code, 0) << err.str();
            EXPECT_EQ(results[i].m_kind, CCaseResult::Kind::judged) << i;
            // A judged case's verdict must equal the replay's last line after "result\t".
            EXPECT_EQ("result\t" + results[i].m_strVerdict, lines.back()) << i;
        }
    }
}

}  // namespace
}  // namespace zv
