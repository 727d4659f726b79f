#include "app/headless_replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <random>
#include <sstream>

#include "acquisition/recording_file.h"
#include "analysis/engine_settings.h"
#include "analysis/fake_profile.h"
#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::FakeProfile;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class HeadlessReplayTest : public ::testing::Test {
protected:
    // A recording of 2.5 acquisitions, so consecutive samples differ and the file wraps.
    std::string Recording(const char* name, unsigned seed, int spread) {
        const std::string path = m_dir.filePath(name).toStdString();
        std::ofstream out(path);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> reading(2048 - spread, 2048 + spread);
        for (int i = 0; i < 25600; ++i) {
            out << reading(random) << "\n";
        }
        return path;
    }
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
    ASSERT_EQ(Run(FakeProfile{}, {reference, test, ""}), 0) << m_err.str();
    const auto lines = Lines(m_out.str());
    ASSERT_EQ(lines.size(), 11u + 1u + 20u + 1u);

    // The same run done by hand: rewound recording, 10 blocks per acquisition.
    CVerizoTest engine;
    CEngineSettings{}.ApplyTo(engine);
    engine.SetShape(10, 1024);
    CRecording file = LoadRecording(reference, 62500);
    CSampleList kept;
    for (int i = 0; i < 20; ++i) {
        double values[2];
        engine.Replay(file, i, values);
        if (i >= 9) {
            kept.push_back({values[0], values[1]});
            EXPECT_EQ(lines[i - 9], FormatC("reference\t%d\t%.6f\t%.6f", i, values[0], values[1]));
        }
    }
    EXPECT_EQ(lines[11], "status\tOK");
    EXPECT_EQ(lines[12].rfind("test\t0\t", 0), 0u);
    EXPECT_EQ(lines[31].rfind("test\t19\t", 0), 0u);
    EXPECT_EQ(lines[32], "result\tFAIL");
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(HeadlessReplayTest, FollowsTheRunLengthSettings) {
    const std::string reference = Recording("ref.raw", 1, 20);
    struct Case {
        const char* name;
        FakeProfile profile;
        std::size_t referenceLines;
        const char* first;
    };
    const Case cases[] = {
        {"no points", FakeProfile{}.Int("Test", "Points", 0), 0, "status\tOK"},
        {"keep more than the run",
         FakeProfile{}.Int("Test", "Points", 4).Int("Test-Ref", "Points", 9), 4, "reference\t0\t"},
        {"keep fewer", FakeProfile{}.Int("Test", "Points", 4).Int("Test-Ref", "Points", 1), 1,
         "reference\t3\t"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.profile, {reference, "", ""}), 0) << c.name;
        const auto lines = Lines(m_out.str());
        ASSERT_EQ(lines.size(), c.referenceLines + 1) << c.name;
        EXPECT_EQ(lines.front().rfind(c.first, 0), 0u) << c.name << ": " << lines.front();
    }
}

TEST_F(HeadlessReplayTest, SpectrumFileReceivesEveryAcquisitionOfBothRuns) {
    const std::string reference = Recording("ref.raw", 1, 20);
    const std::string spectrum = m_dir.filePath("run.ult").toStdString();
    ASSERT_EQ(Run(FakeProfile{}.Int("Test", "Points", 2), {reference, reference, spectrum}), 0);
    std::ifstream in(spectrum);
    int summaries = 0;
    for (std::string line; std::getline(in, line);) {
        summaries += line.rfind("Esq Values\t", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(summaries, 2 * 3);
}

TEST_F(HeadlessReplayTest, ASpectrumFileThatIsARecordingByAnotherNameIsRefused) {
    const std::string reference = Recording("ref.raw", 1, 20);
    const std::string test = Recording("test.raw", 2, 400);
    const std::string before = testing::ReadFile(test);
    const std::string link = m_dir.filePath("link.ult").toStdString();
    ASSERT_EQ(::symlink(test.c_str(), link.c_str()), 0);
    const std::string hard = m_dir.filePath("hard.ult").toStdString();
    ASSERT_EQ(::link(test.c_str(), hard.c_str()), 0);
    for (const std::string& spectrum : {link, hard}) {
        EXPECT_EQ(Run(FakeProfile{}, {reference, test, spectrum}), 2) << spectrum;
        EXPECT_NE(m_err.str().find("is the recording " + test), std::string::npos) << m_err.str();
    }
    EXPECT_EQ(testing::ReadFile(test), before);
}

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
    std::string noise(20 * 1024, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::string empty = file("empty.raw", "");
    const std::string blank = file("blank.raw", " \n\t\n");
    const std::string random = file("random.raw", noise);
    const std::string word = file("word.raw", "2048\n2049\nnoise\n");
    const std::string riff = file("cut.wav", std::string("RIFF\xff\xff\x00\x00WAVEfmt ", 16));
    const std::string folder = m_dir.filePath("folder.raw").toStdString();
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
        {"spectrum on a full disk",
         {},
         {reference, "", "/dev/full"},
         "Disk full while accessing /dev/full"},
        {"unusable settings",
         FakeProfile{}.Int("Test", "Count", 1000),
         {reference, "", ""},
         "\"Test\" \"Count\" is 1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.profile, c.request), 2) << c.name;
        const std::string err = m_err.str();
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(HeadlessReplayExamples, JudgeTheShippedRecordings) {
    const char* folder = ZEVODU_EXAMPLES_DIR;
    struct Case {
        const char* reference;
        const char* test;
        const char* verdicts;
    };
    const Case cases[] = {
        {"quiet_tank.raw", "tight_tank.raw", "status\tOK\nresult\tGOOD\n"},
        {"quiet_tank.raw", "leaking_tank.raw", "status\tOK\nresult\tFAIL\n"},
        {"dead_sensor.raw", "", "status\tLOW\n"},
        {"overloaded_input.raw", "", "status\tHIGH\n"},
        {"unsteady_input.raw", "", "status\tNOISEY\n"},
    };
    for (const Case& c : cases) {
        const std::string dir = std::string(folder) + "/";
        CReplayRequest request{dir + c.reference, *c.test ? dir + c.test : "", ""};
        std::ostringstream out, err;
        ASSERT_EQ(RunHeadlessReplay(testing::FakeProfile{}, request, out, err), 0) << err.str();
        std::string verdicts;
        for (const std::string& line : Lines(out.str())) {
            if (line.rfind("status\t", 0) == 0 || line.rfind("result\t", 0) == 0) {
                verdicts += line + "\n";
            }
        }
        EXPECT_EQ(verdicts, c.verdicts) << c.reference << " " << c.test;
    }
}

}  // namespace
}  // namespace zv
