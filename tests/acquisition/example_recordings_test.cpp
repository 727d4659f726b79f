// The shipped recordings: the tool remakes them byte for byte, and the default settings give
// each its verdict.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "support/test_files.h"

// Passed to posix_spawn so the recordings tool runs with the test's own environment.
extern char** environ;

namespace zv {
namespace {

namespace fs = std::filesystem;

// When ZEVODU_EXAMPLES is set, it replaces the source tree's examples folder, so the same checks
// can run against recordings kept elsewhere.
fs::path ExamplesDir() {
    const char* dir = std::getenv("ZEVODU_EXAMPLES");
    return dir != nullptr ? fs::path(dir) : fs::path(ZEVODU_SOURCE_DIR) / "examples";
}

using testing::ReadFile;

// Holds the lists a Judge call replayed and its two verdicts. status and result stay at their None
// values when that evaluation is not run, which is what the reference-only cases expect for
// result.
struct CRunResult {
    CSampleList reference;
    CSampleList test;
    int status = kStatusNone;
    int result = kResultNone;
};

// A capture run with the default settings: 21 acquisitions of 10 blocks read on from the file,
// 20 stored; the reference keeps the last 11 of them.
CSampleList ReplayRun(CVerizoTest& engine, const fs::path& path, std::size_t keep) {
    // A file that cannot be opened fails the test through EXPECT_NE and gives an empty list, so
    // Replay is never handed a null file.
    std::FILE* file = std::fopen(path.c_str(), "r");
    EXPECT_NE(file, nullptr) << path;
    CSampleList samples;
    if (file == nullptr) {
        return samples;
    }
    const int points = 20;
    for (int i = 0; i <= points; ++i) {
        double out[2] = {0, 0};
        engine.Replay(file, i, out);
        if (i < points) {
            samples.push_back({out[0], out[1]});
        }
    }
    std::fclose(file);
    // Trimming from the front keeps the latest samples: with keep 11, samples 9 to 19 of the 20
    // stay, and with keep 20 nothing is dropped.
    while (samples.size() > keep) {
        samples.pop_front();
    }
    return samples;
}

// One engine, set up once, judges both recordings, so the test run is read with the same settings
// and shape as the reference. An empty test name stops after the reference status.
CRunResult Judge(const std::string& reference, const std::string& test) {
    CEngineSettings settings;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CRunResult run;
    run.reference = ReplayRun(engine, ExamplesDir() / reference, 11);
    run.status = engine.EvaluateReference(run.reference);
    if (!test.empty()) {
        run.test = ReplayRun(engine, ExamplesDir() / test, 20);
        run.result = engine.EvaluateTest(run.test, run.reference);
    }
    return run;
}

struct VerdictCase {
    const char* reference;
    const char* test;
    int status;
    int result;
};

// gtest uses this to name each case in its output, for example "quiet_tank.raw then
// leaking_tank.raw", or just the reference name when test is empty.
void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.reference << (c.test[0] != '\0' ? " then " : "") << c.test;
}

class ExampleVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ExampleVerdictTest, DefaultSettingsGiveTheVerdict) {
    const VerdictCase& c = GetParam();
    const CRunResult run = Judge(c.reference, c.test);
    // The band values of every sample go into one line, reference then test after a bar, so a
    // wrong verdict shows the numbers it came from.
    std::ostringstream values;
    for (const CSample& s : run.reference) {
        values << " " << s.m_dBand12k << "/" << s.m_dBand25k;
    }
    values << " |";
    for (const CSample& s : run.test) {
        values << " " << s.m_dBand12k << "/" << s.m_dBand25k;
    }
    EXPECT_EQ(run.status, c.status) << values.str();
    EXPECT_EQ(run.result, c.result) << values.str();
}

// The first two cases judge a test recording against the same quiet reference. The other three
// judge only a reference status, with no test recording.
INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleVerdictTest,
    ::testing::Values(VerdictCase{"quiet_tank.raw", "tight_tank.raw", kStatusOk, kResultGood},
                    VerdictCase{"quiet_tank.raw", "leaking_tank.raw", kStatusOk, kResultFail},
                    VerdictCase{"dead_sensor.raw", "", kStatusLow, kResultNone},
                    VerdictCase{"overloaded_input.raw", "", kStatusHigh, kResultNone},
                    VerdictCase{"unsteady_input.raw", "", kStatusNoisey, kResultNone}));

// The tool gets the temporary folder as its only argument and must exit with status 0 before any
// file is compared.
TEST(ExampleRecordingsTest, ToolRemakesTheCommittedFiles) {
    testing::CTestDir dir;
    const std::string tool = MAKE_RECORDINGS_PATH;
    const std::string folder = dir.Path().string();
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::size_t count = 0;
    // Files other than .raw are skipped. Each shipped .raw must have been remade by the tool byte
    // for byte and must stay under 150 KiB.
    for (const auto& entry : fs::directory_iterator(ExamplesDir())) {
        if (entry.path().extension() != ".raw") {
            continue;
        }
        ++count;
        const fs::path made = dir.Path() / entry.path().filename();
        ASSERT_TRUE(fs::exists(made)) << made;
        EXPECT_TRUE(ReadFile(made) == ReadFile(entry.path())) << entry.path().filename();
        EXPECT_LT(fs::file_size(entry.path()), 150u * 1024u) << entry.path().filename();
    }
    // The count pins the set to the six recordings the verdict cases name, so a file added to or
    // lost from the folder fails here.
    EXPECT_EQ(count, 6u);
}

}  // namespace
}  // namespace zv
