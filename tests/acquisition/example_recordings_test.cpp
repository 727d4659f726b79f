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
#include <tuple>
#include <vector>

#include <sndfile.h>
#include <soxr.h>

#include "acquisition/recording_file.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "support/test_files.h"

extern char** environ;

namespace zv {
namespace {

namespace fs = std::filesystem;

fs::path ExamplesDir() {
    const char* dir = std::getenv("ZEVODU_EXAMPLES");
    return dir != nullptr ? fs::path(dir) : fs::path(ZEVODU_SOURCE_DIR) / "examples";
}

using testing::ReadFile;

struct CRunResult {
    CSampleList reference;
    CSampleList test;
    int status = kStatusNone;
    int result = kResultNone;
};

// The forms a recording can take: the shipped text, and audio a field recorder would write.
enum class Form { text, wav, flac, wav96k };

const char* FormName(Form form) {
    switch (form) {
        case Form::text:
            return "text";
        case Form::wav:
            return "wav";
        case Form::flac:
            return "flac";
        case Form::wav96k:
            return "wav96k";
    }
    return "";
}

// Writes readings as mono audio: 16-bit WAV or FLAC at 62500 per second keep every reading
// exactly; a float WAV at 96000 per second is what a sound card's recorder would make.
fs::path WriteAudio(const fs::path& raw, Form form, const fs::path& folder) {
    const CRecording text = LoadRecording(raw.string(), 62500);
    std::vector<float> samples;
    for (std::uint16_t r : text.GetReadings()) {
        samples.push_back(static_cast<float>((r - 2048) / 2048.0));
    }
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 62500;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (form == Form::flac) {
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    } else if (form == Form::wav96k) {
        info.samplerate = 96000;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        std::vector<float> resampled(samples.size() * 96000 / 62500 + 64);
        std::size_t made = 0;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        EXPECT_EQ(soxr_oneshot(62500, 96000, 1, samples.data(), samples.size(), nullptr,
                               resampled.data(), resampled.size(), &made, &io, &quality, nullptr),
                  nullptr);
        resampled.resize(made);
        samples = std::move(resampled);
    }
    // The name hides what the file is: audio is recognised by its content.
    const fs::path path = folder / (raw.stem().string() + "." + FormName(form) + ".rec");
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    if (sound != nullptr) {
        EXPECT_EQ(sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(samples.size())),
                  static_cast<sf_count_t>(samples.size()));
        sf_close(sound);
    }
    return path;
}

// A capture run with the default settings: 21 acquisitions of 10 blocks read on from the file,
// 20 stored; the reference keeps the last 11 of them.
CSampleList ReplayRun(CVerizoTest& engine, const fs::path& path, std::size_t keep) {
    CRecording recording = LoadRecording(path.string(), 62500);
    CSampleList samples;
    const int points = 20;
    for (int i = 0; i <= points; ++i) {
        double out[2] = {0, 0};
        engine.Replay(recording, i, out);
        if (i < points) {
            samples.push_back({out[0], out[1]});
        }
    }
    while (samples.size() > keep) {
        samples.pop_front();
    }
    return samples;
}

CRunResult Judge(const std::string& reference, const std::string& test, Form form) {
    testing::CTestDir dir;
    const auto recording = [&](const std::string& name) {
        const fs::path raw = ExamplesDir() / name;
        return form == Form::text ? raw : WriteAudio(raw, form, dir.Path());
    };
    CEngineSettings settings;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CRunResult run;
    run.reference = ReplayRun(engine, recording(reference), 11);
    run.status = engine.EvaluateReference(run.reference);
    if (!test.empty()) {
        run.test = ReplayRun(engine, recording(test), 20);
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

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.reference << (c.test[0] != '\0' ? " then " : "") << c.test;
}

class ExampleVerdictTest : public ::testing::TestWithParam<std::tuple<VerdictCase, Form>> {};

TEST_P(ExampleVerdictTest, DefaultSettingsGiveTheVerdict) {
    const auto& [c, form] = GetParam();
    const CRunResult run = Judge(c.reference, c.test, form);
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

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleVerdictTest,
    ::testing::Combine(
        ::testing::Values(VerdictCase{"quiet_tank.raw", "tight_tank.raw", kStatusOk, kResultGood},
                          VerdictCase{"quiet_tank.raw", "leaking_tank.raw", kStatusOk, kResultFail},
                          VerdictCase{"dead_sensor.raw", "", kStatusLow, kResultNone},
                          VerdictCase{"overloaded_input.raw", "", kStatusHigh, kResultNone},
                          VerdictCase{"unsteady_input.raw", "", kStatusNoisey, kResultNone}),
        ::testing::Values(Form::text, Form::wav, Form::flac, Form::wav96k)));

// 16-bit audio at the configured rate carries the readings themselves: the same values, not
// only the same verdict.
TEST(ExampleRecordingsTest, LosslessAudioAtTheConfiguredRateKeepsEveryReading) {
    testing::CTestDir dir;
    const fs::path raw = ExamplesDir() / "leaking_tank.raw";
    const CRecording text = LoadRecording(raw.string(), 62500);
    for (Form form : {Form::wav, Form::flac}) {
        const CRecording audio = LoadRecording(WriteAudio(raw, form, dir.Path()).string(), 62500);
        EXPECT_TRUE(audio.GetReadings() == text.GetReadings()) << FormName(form);
    }
}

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
    EXPECT_EQ(count, 6u);
}

}  // namespace
}  // namespace zv
