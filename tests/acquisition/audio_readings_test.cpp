// The audio conversion shared by the sound card and audio recordings: the reading scale, and
// resampling that keeps a tone's frequency and level.
#include "acquisition/audio_readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "acquisition/recording_file.h"
#include "analysis/recording.h"
#include "base/framework_exceptions.h"

namespace zv {
namespace {

struct ReadingCase {
    float sample;
    std::uint16_t reading;
};

TEST(AudioReadingsTest, FullScaleSpansTheReadingRange) {
    const ReadingCase cases[] = {
        {-1.0f, 0},   {-2.0f, 0},       {0.0f, 2048},   {1.0f, 4095},
        {2.0f, 4095}, {0.5f, 3072},     {-0.5f, 1024},  {1.0f / 2048, 2049},
        {NAN, 2048},  {INFINITY, 4095}, {-INFINITY, 0},
    };
    for (const ReadingCase& c : cases) {
        EXPECT_EQ(CAudioReadings::ToReading(c.sample), c.reading) << c.sample;
    }
}

TEST(AudioReadingsTest, EqualRatesKeepEveryReadingExactly) {
    std::vector<float> samples;
    for (int r = 0; r < 4096; ++r) {
        samples.push_back(static_cast<float>((r - 2048) / 2048.0));
    }
    CAudioReadings audio(62500, 62500);
    std::vector<std::uint16_t> out;
    audio.Push(samples.data(), samples.size(), out);
    audio.Flush(out);
    ASSERT_EQ(out.size(), samples.size());
    for (int r = 0; r < 4096; ++r) {
        EXPECT_EQ(out[r], r);
    }
}

std::vector<float> Tone(double frequency, double amplitude, double rate, std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

struct ToneMeasure {
    double amplitude;  // of the component at the frequency, in readings
    double rest;       // rms of everything else, in readings
};

ToneMeasure Measure(const std::vector<std::uint16_t>& readings, std::size_t first, std::size_t n,
                    double frequency, double rate) {
    double re = 0, im = 0, mean = 0;
    for (std::size_t i = first; i < first + n; ++i) {
        mean += readings[i];
    }
    mean /= static_cast<double>(n);
    double power = 0;
    for (std::size_t i = first; i < first + n; ++i) {
        const double x = readings[i] - mean;
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += x * std::cos(phase);
        im += x * std::sin(phase);
        power += x * x;
    }
    const double amplitude = 2 * std::hypot(re, im) / static_cast<double>(n);
    const double rest = power / static_cast<double>(n) - amplitude * amplitude / 2;
    return {amplitude, std::sqrt(std::max(0.0, rest))};
}

TEST(AudioReadingsTest, ToneKeepsItsFrequencyAndLevelThrough96000To62500) {
    const std::vector<float> tone = Tone(12500, 0.5, 96000, 96000);
    CAudioReadings audio(96000, 62500);
    std::vector<std::uint16_t> out;
    // In pieces, as a sound card delivers it.
    for (std::size_t at = 0; at < tone.size(); at += 1000) {
        audio.Push(tone.data() + at, std::min<std::size_t>(1000, tone.size() - at), out);
    }
    audio.Flush(out);
    EXPECT_NEAR(static_cast<double>(out.size()), 62500, 2);
    ASSERT_GE(out.size(), 60000u);
    // 50000 readings hold a whole number of cycles; the edges of the stream are left out.
    const ToneMeasure tone12 = Measure(out, 5000, 50000, 12500, 62500);
    EXPECT_NEAR(tone12.amplitude, 1024, 10);
    EXPECT_LT(tone12.rest, 1.0);
    // A neighbouring frequency holds nothing: the tone did not move.
    EXPECT_LT(Measure(out, 5000, 50000, 12400, 62500).amplitude, 2);
}

TEST(AudioReadingsTest, AToneAboveTheTargetBandIsFilteredOut) {
    // 40 kHz lies above 31.25 kHz: it must not fold back into the bands as an alias.
    const std::vector<float> tone = Tone(40000, 0.5, 96000, 96000);
    CAudioReadings audio(96000, 62500);
    std::vector<std::uint16_t> out;
    audio.Push(tone.data(), tone.size(), out);
    audio.Flush(out);
    ASSERT_GE(out.size(), 60000u);
    EXPECT_LT(Measure(out, 5000, 50000, 62500 - 40000, 62500).amplitude, 2);
}

TEST(AudioReadingsTest, ResetDropsStaleAudio) {
    const std::vector<float> tone = Tone(12500, 1.0, 96000, 9600);
    const std::vector<float> silence(9600, 0.0f);
    CAudioReadings audio(96000, 62500);
    std::vector<std::uint16_t> out;
    audio.Push(tone.data(), tone.size(), out);
    audio.Reset();
    out.clear();
    audio.Push(silence.data(), silence.size(), out);
    audio.Flush(out);
    ASSERT_FALSE(out.empty());
    for (std::uint16_t reading : out) {
        ASSERT_EQ(reading, 2048);
    }
}

TEST(AudioReadingsTest, RatesMustBePositive) {
    const double bad[][2] = {{0, 62500}, {96000, 0}, {-1, 62500}, {NAN, 62500}, {96000, INFINITY}};
    for (const auto& rates : bad) {
        EXPECT_THROW(CAudioReadings(rates[0], rates[1]), CInvalidArgException)
            << rates[0] << " " << rates[1];
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// A WAV file of 16-bit mono frames at the given rate, all silent.
std::string SilentWav(std::uint32_t rate, std::uint32_t frames) {
    auto le = [](std::uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i) {
            text += static_cast<char>((value >> (8 * i)) & 0xff);
        }
        return text;
    };
    const std::uint32_t data = frames * 2;
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) +
           std::string(data, '\0');
}

TEST(AudioRecordingTest, FramesTooFewForOneReadingAreNoReadingRatherThanAnEmptyRecording) {
    try {
        const auto readings = RecordingReadings(SilentWav(1536000, 1), "short.wav", 62500.0);
        FAIL() << readings.size() << " readings";
    } catch (const CRecordingException& e) {
        EXPECT_EQ(e.m_problem, CRecordingException::noReading);
        EXPECT_NE(e.ErrorText().find("short.wav"), std::string::npos) << e.ErrorText();
    }
    EXPECT_FALSE(RecordingReadings(SilentWav(8000, 4000), "ok.wav", 62500.0).empty());
}

}  // namespace
}  // namespace zv
