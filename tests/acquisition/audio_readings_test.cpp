// The audio conversion shared by the sound card and audio recordings: the reading scale, and
// resampling that keeps a tone's frequency and level. Then audio recordings whose headers do not
// match what the file holds, written here byte by byte as recorders and broken copies leave them.
#include "acquisition/audio_readings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "acquisition/recording_file.h"
#include "analysis/recording.h"
#include "base/framework_exceptions.h"

namespace zv {
namespace {

// A sample and the 12-bit reading it must map to.
struct ReadingCase {
    float sample;
    std::uint16_t reading;
};

// The range -1 to 1 spans readings 0 to 4095 with 2048 at zero: 0.5 maps to 2048 + 0.5 * 2048 =
// 3072, and 1/2048 maps one step up, to 2049. Values out of range are clamped, infinities go to
// the nearest end, and NaN reads as the midpoint.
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
    // The sample for reading r is (r - 2048) / 2048, so each of the 4096 readings has a sample
    // that maps back to it exactly.
    std::vector<float> samples;
    for (int r = 0; r < 4096; ++r) {
        samples.push_back(static_cast<float>((r - 2048) / 2048.0));
    }
    CAudioReadings audio(62500, 62500);
    std::vector<std::uint16_t> out;
    audio.Push(samples.data(), samples.size(), out);
    // The count is checked after Flush, so Push and Flush together must give one reading per
    // sample.
    audio.Flush(out);
    ASSERT_EQ(out.size(), samples.size());
    for (int r = 0; r < 4096; ++r) {
        EXPECT_EQ(out[r], r);
    }
}

// A sine of the given amplitude at frequency, sampled count times at rate.
std::vector<float> Tone(double frequency, double amplitude, double rate, std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

struct ToneMeasure {
    // Half the peak-to-peak swing: an input amplitude of 0.5 gives 1024 readings.
    double amplitude;  // of the component at the frequency, in readings
    double rest;       // rms of everything else, in readings
};

// Measures one frequency with a single-bin Fourier sum over readings[first, first + n). The mean
// (about 2048) is taken off first. Then the amplitude is 2|X|/n, and the rest is what remains of
// the total power once the tone's A²/2 is taken away. The phase uses the absolute index i, so the
// start of the window does not change the amplitude.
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
    // Rounding can make the rest slightly negative, so it is clamped at 0 before the square root.
    return {amplitude, std::sqrt(std::max(0.0, rest))};
}

TEST(AudioReadingsTest, ToneKeepsItsFrequencyAndLevelThrough96000To62500) {
    // One second of a 12500 Hz tone at half scale. At 62500 per second that is 5 readings per
    // cycle, and about 62500 readings are expected.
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
    // Half scale is expected to be 0.5 * 2048 = 1024 readings, with under one reading rms of
    // anything else.
    EXPECT_NEAR(tone12.amplitude, 1024, 10);
    EXPECT_LT(tone12.rest, 1.0);
    // A neighbouring frequency holds nothing: the tone did not move.
    EXPECT_LT(Measure(out, 5000, 50000, 12400, 62500).amplitude, 2);
}

// Anything above half of 62500 must be removed before resampling, or it would come back folded
// into the output band.
TEST(AudioReadingsTest, AToneAboveTheTargetBandIsFilteredOut) {
    // 40 kHz lies above 31.25 kHz: it must not fold back into the bands as an alias.
    const std::vector<float> tone = Tone(40000, 0.5, 96000, 96000);
    CAudioReadings audio(96000, 62500);
    std::vector<std::uint16_t> out;
    audio.Push(tone.data(), tone.size(), out);
    audio.Flush(out);
    ASSERT_GE(out.size(), 60000u);
    // A folded 40000 Hz tone would appear at 62500 - 40000 = 22500 Hz, so that is where the test
    // looks.
    EXPECT_LT(Measure(out, 5000, 50000, 62500 - 40000, 62500).amplitude, 2);
}

TEST(AudioReadingsTest, ResetDropsStaleAudio) {
    // One tenth of a second of full-scale tone, then as much silence.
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
    // Every reading must be exactly the midpoint, so no part of the tone held from before Reset
    // reaches the output.
    for (std::uint16_t reading : out) {
        ASSERT_EQ(reading, 2048);
    }
}

TEST(AudioReadingsTest, RatesMustBePositive) {
    // Zero, negative, NaN and infinite rates, each on either side, must be refused when the object
    // is constructed.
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

// Low byte first, in exactly the given number of bytes; higher bytes of value are dropped.
// LittleEndian(16, 4) gives 10 00 00 00.
std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return text;
}

// High byte first, in the given number of bytes.
std::string BigEndian(std::uint64_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; --i) {
        text += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return text;
}

// 16-bit samples that give back exactly these readings at equal rates.
std::vector<std::int16_t> SamplesOf(const std::vector<std::uint16_t>& readings) {
    std::vector<std::int16_t> samples;
    for (std::uint16_t r : readings) {
        // Each reading step is 16 sample steps: reading 4095 gives 2047 * 16 = 32752, and reading
        // 0 gives -32768.
        samples.push_back(static_cast<std::int16_t>((r - 2048) * 16));
    }
    return samples;
}

std::vector<std::uint16_t> Ramp(std::size_t count) {
    std::vector<std::uint16_t> readings;
    for (std::size_t i = 0; i < count; ++i) {
        // Steps of 7 that wrap at 4096, so neighbouring readings always differ and the whole range
        // is used.
        readings.push_back(static_cast<std::uint16_t>((i * 7) % 4096));
    }
    return readings;
}

std::string Pcm16(const std::vector<std::int16_t>& samples) {
    std::string pcm;
    for (std::int16_t s : samples) {
        // The cast to unsigned keeps the two's-complement bits of negative samples.
        pcm += LittleEndian(static_cast<std::uint16_t>(s), 2);
    }
    return pcm;
}

std::string FmtChunk(std::uint32_t rate) {
    // A 16-byte PCM fmt chunk for one channel of 16 bits: 2 bytes per frame, so the byte rate is
    // rate * 2.
    return "fmt " + LittleEndian(16, 4) + LittleEndian(1, 2) + LittleEndian(1, 2) +
           LittleEndian(rate, 4) + LittleEndian(rate * 2, 4) + LittleEndian(2, 2) +
           LittleEndian(16, 2);
}

// A 16-bit mono WAV whose RIFF and data lengths are given as they stand in the header.
std::string Wav(const std::string& pcm, std::uint64_t riffLength, std::uint64_t dataLength) {
    return "RIFF" + LittleEndian(riffLength, 4) + "WAVE" + FmtChunk(62500) + "data" +
           LittleEndian(dataLength, 4) + pcm;
}

std::string Wav(const std::string& pcm) {
    // The RIFF length counts "WAVE" (4), the fmt chunk (8 + 16) and the data header (8), which
    // makes 36, plus the audio.
    return Wav(pcm, 36 + pcm.size(), pcm.size());
}

// A WAV file of 16-bit mono frames at the given rate, all silent.
std::string SilentWav(std::uint32_t rate, std::uint32_t frames) {
    // Two bytes per mono 16-bit frame.
    const std::uint32_t data = frames * 2;
    return "RIFF" + LittleEndian(36 + data, 4) + "WAVE" + FmtChunk(rate) + "data" +
           LittleEndian(data, 4) + std::string(data, '\0');
}

// An RF64 file: the lengths are in the ds64 chunk, the 32-bit ones hold 0xFFFFFFFF.
std::string Rf64(const std::string& pcm, std::uint64_t riffLength, std::uint64_t dataLength) {
    // The ds64 body is 28 bytes: the RIFF length (8), the data length (8), the sample count (8,
    // the data length / 2 for 16-bit mono) and an empty table count (4).
    return "RF64" + LittleEndian(0xFFFFFFFF, 4) + "WAVE" + "ds64" + LittleEndian(28, 4) +
           LittleEndian(riffLength, 8) + LittleEndian(dataLength, 8) +
           LittleEndian(dataLength / 2, 8) + LittleEndian(0, 4) + FmtChunk(62500) + "data" +
           LittleEndian(0xFFFFFFFF, 4) + pcm;
}

std::string Rf64(const std::string& pcm) {
    // WAVE, ds64 (8 + 28), fmt (8 + 16), the data chunk's header, the audio.
    return Rf64(pcm, 4 + 36 + 24 + 8 + pcm.size(), pcm.size());
}

// FLAC: 16-bit mono at 62500 per second in frames of a fixed block size, written here bit for
// bit so that each header field is the one a test names.
std::uint8_t Crc8(const std::string& bytes) {
    // The FLAC frame-header CRC-8: polynomial 0x07, starting at 0, high bit first.
    std::uint8_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc;
}

std::uint16_t Crc16(const std::string& bytes) {
    // The FLAC frame CRC-16: polynomial 0x8005, starting at 0, high bit first, over the whole
    // frame before it.
    std::uint16_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
        }
    }
    return crc;
}

// Used as both the minimum and maximum block size in STREAMINFO, so every frame except the last
// holds 4096 samples.
constexpr std::uint32_t kFlacBlock = 4096;

// The stream marker and its STREAMINFO; a total of 0 is what a streaming encoder writes.
std::string FlacStart(std::uint64_t totalSamples) {
    // The rate sits in the top 20 bits, 15 (bits per sample minus 1) at bit 36, and the total
    // sample count in the low 36 bits. The two 3-byte zeros before it leave the frame sizes
    // unknown, and the 16 zero bytes leave the MD5 signature unset.
    const std::uint64_t format =
        std::uint64_t{62500} << 44 | std::uint64_t{15} << 36 | totalSamples;
    return "fLaC" + BigEndian(0x80, 1) + BigEndian(34, 3) + BigEndian(kFlacBlock, 2) +
           BigEndian(kFlacBlock, 2) + BigEndian(0, 3) + BigEndian(0, 3) + BigEndian(format, 8) +
           std::string(16, '\0');
}

// Frame numbers are coded as UTF-8 codes are.
std::string FlacNumber(std::uint32_t n) {
    // Below 0x80 the number is one byte. Below 0x800 it is two bytes: 200 gives 0xC3 0x88.
    // Otherwise it is three bytes, which holds numbers up to 0xFFFF.
    if (n < 0x80) {
        return BigEndian(n, 1);
    }
    if (n < 0x800) {
        return BigEndian(0xc0 | n >> 6, 1) + BigEndian(0x80 | (n & 0x3f), 1);
    }
    return BigEndian(0xe0 | n >> 12, 1) + BigEndian(0x80 | ((n >> 6) & 0x3f), 1) +
           BigEndian(0x80 | (n & 0x3f), 1);
}

std::string FlacFrame(std::uint32_t number, std::size_t count, const std::string& subframe) {
    // Sync, block size in 16 bits at the end of the header, rate from STREAMINFO, mono, 16 bits.
    std::string frame = "\xff\xf8\x70\x08" + FlacNumber(number) + BigEndian(count - 1, 2);
    frame += static_cast<char>(Crc8(frame));
    frame += subframe;
    // The CRC-16 covers the header, its CRC-8 and the subframe.
    return frame + BigEndian(Crc16(frame), 2);
}

std::string Flac(const std::vector<std::int16_t>& samples, std::uint64_t totalSamples) {
    std::string flac = FlacStart(totalSamples);
    std::uint32_t number = 0;
    // Frames are numbered from 0, and the last frame holds whatever is left over.
    for (std::size_t at = 0; at < samples.size(); at += kFlacBlock, ++number) {
        const std::size_t count = std::min<std::size_t>(kFlacBlock, samples.size() - at);
        std::string verbatim = "\x02";
        for (std::size_t i = at; i < at + count; ++i) {
            // Each sample is written as is, in 16 big-endian bits.
            verbatim += BigEndian(static_cast<std::uint16_t>(samples[i]), 2);
        }
        flac += FlacFrame(number, count, verbatim);
    }
    return flac;
}

// A streaming FLAC of count silent samples, cheap at any length: each frame holds one value.
std::string SilentStreamingFlac(std::size_t count) {
    std::string flac = FlacStart(0);
    std::uint32_t number = 0;
    for (std::size_t at = 0; at < count; at += kFlacBlock, ++number) {
        // A frame is the same few bytes whatever its sample count, so the file grows only with the
        // number of frames.
        flac +=
            FlacFrame(number, std::min<std::size_t>(kFlacBlock, count - at), std::string(3, '\0'));
    }
    return flac;
}

TEST(AudioRecordingTest, FramesTooFewForOneReadingAreNoReadingRatherThanAnEmptyRecording) {
    try {
        // At 1536000 per second, one frame lasts far less than one reading at 62500 per second.
        // The expected result is an exception, not an empty list of readings.
        const auto readings = RecordingReadings(SilentWav(1536000, 1), "short.wav", 62500.0);
        FAIL() << readings.size() << " readings";
    } catch (const CRecordingException& e) {
        EXPECT_EQ(e.m_problem, CRecordingException::noReading);
        EXPECT_NE(e.ErrorText().find("short.wav"), std::string::npos) << e.ErrorText();
    }
    // Half a second at 8000 per second is long enough to give readings.
    EXPECT_FALSE(RecordingReadings(SilentWav(8000, 4000), "ok.wav", 62500.0).empty());
}

// A file that must be refused, the problem it must be refused for, and a part of the message.
struct RefusedCase {
    const char* name;
    std::string bytes;
    CRecordingException::Problem problem;
    const char* why;  // in the message
};

TEST(AudioRecordingTest, AFileThatDoesNotHoldWhatItsHeaderSaysIsRefusedForThatReason) {
    const std::string pcm = Pcm16(SamplesOf(Ramp(1000)));
    const std::string wav = Wav(pcm);
    const std::string rf64 = Rf64(pcm);
    const char* const cutShort = "the file is cut short";
    const char* const dataBeyond = "data chunk is larger than the file";
    // Each case breaks one rule about lengths. The data is cut at half, or one byte short, for
    // truncatedAudio. A data length past the file's end, even by one byte or beside a placeholder
    // length, gives dataBeyondFile. A file with audio headers but no audio gives noReading.
    const RefusedCase cases[] = {
        {"WAV cut short", wav.substr(0, wav.size() / 2), CRecordingException::truncatedAudio,
         cutShort},
        {"RF64 cut short", rf64.substr(0, rf64.size() / 2), CRecordingException::truncatedAudio,
         cutShort},
        {"RF64 short by one byte", rf64.substr(0, rf64.size() - 1),
         CRecordingException::truncatedAudio, cutShort},
        {"WAV data chunk beyond a whole file", Wav(pcm, 36 + pcm.size(), pcm.size() + 1000),
         CRecordingException::dataBeyondFile, dataBeyond},
        {"WAV data chunk longer by one byte", Wav(pcm, 36 + pcm.size(), pcm.size() + 1),
         CRecordingException::dataBeyondFile, dataBeyond},
        {"RF64 data chunk beyond a whole file",
         Rf64(pcm, 4 + 36 + 24 + 8 + pcm.size(), pcm.size() + 1000),
         CRecordingException::dataBeyondFile, dataBeyond},
        {"WAV placeholder RIFF length, data chunk beyond the file",
         Wav(pcm, 0xFFFFFFFF, pcm.size() + 1000), CRecordingException::dataBeyondFile, dataBeyond},
        {"WAV whole RIFF length, placeholder data length", Wav(pcm, 36 + pcm.size(), 0xFFFFFFFF),
         CRecordingException::dataBeyondFile, dataBeyond},
        {"FLAC cut short", Flac(SamplesOf(Ramp(10000)), 10000).substr(0, 10000),
         CRecordingException::truncatedAudio, cutShort},
        {"FLAC with no frame", FlacStart(0), CRecordingException::noReading, "holds no reading"},
        {"WAV with no frame", Wav(""), CRecordingException::noReading, "holds no reading"},
    };
    for (const RefusedCase& c : cases) {
        try {
            const auto readings = RecordingReadings(c.bytes, "/rec/field.rec", 62500.0);
            ADD_FAILURE() << c.name << ": " << readings.size() << " readings";
        } catch (const CRecordingException& e) {
            EXPECT_EQ(e.m_problem, c.problem) << c.name << ": " << e.ErrorText();
            EXPECT_NE(e.ErrorText().find(c.why), std::string::npos)
                << c.name << ": " << e.ErrorText();
            // The message must also name the file it was read from.
            EXPECT_NE(e.ErrorText().find("/rec/field.rec"), std::string::npos) << c.name;
        }
    }
}

// A file whose readings must come back unchanged.
struct AcceptedCase {
    const char* name;
    std::string bytes;
};

TEST(AudioRecordingTest, StreamingWritersLengthsAreTakenFromWhatTheFileHolds) {
    const std::vector<std::uint16_t> ramp = Ramp(10000);
    const std::string pcm = Pcm16(SamplesOf(ramp));
    // Each file holds the same ramp at 62500 per second, so readings pass through unchanged.
    // Placeholder lengths are taken from what follows in the file: a trailing half frame is
    // dropped, and a LIST chunk after exact audio is not read as audio.
    const AcceptedCase cases[] = {
        {"WAV", Wav(pcm)},
        {"RF64", Rf64(pcm)},
        {"FLAC", Flac(SamplesOf(ramp), ramp.size())},
        {"WAV placeholder RIFF length", Wav(pcm, 0xFFFFFFFF, pcm.size())},
        {"WAV placeholder RIFF and data lengths", Wav(pcm, 0xFFFFFFFF, 0xFFFFFFFF)},
        {"WAV placeholder lengths, half a frame at the end",
         Wav(pcm + "\x01", 0xFFFFFFFF, 0xFFFFFFFF)},
        {"WAV placeholder RIFF length, a chunk after the audio",
         Wav(pcm, 0xFFFFFFFF, pcm.size()) + "LIST" + LittleEndian(4, 4) + "INFO"},
        {"streaming FLAC", Flac(SamplesOf(ramp), 0)},
    };
    for (const AcceptedCase& c : cases) {
        try {
            EXPECT_EQ(RecordingReadings(c.bytes, "field.rec", 62500.0), ramp) << c.name;
        } catch (const CRecordingException& e) {
            ADD_FAILURE() << c.name << ": " << e.ErrorText();
        }
    }
}

TEST(AudioRecordingTest, AStreamingFlacIsRefusedAsTooLongOnlyPastTheReadingCap) {
    const std::vector<std::uint16_t> full =
        RecordingReadings(SilentStreamingFlac(kMaxRecordingReadings), "full.flac", 62500.0);
    EXPECT_EQ(full.size(), kMaxRecordingReadings);
    try {
        RecordingReadings(SilentStreamingFlac(kMaxRecordingReadings + 1), "over.flac", 62500.0);
        ADD_FAILURE() << "one reading over the cap accepted";
    } catch (const CRecordingException& e) {
        EXPECT_EQ(e.m_problem, CRecordingException::tooLong);
        EXPECT_NE(e.ErrorText().find("more than 67108864 readings"), std::string::npos)
            << e.ErrorText();
        EXPECT_NE(e.ErrorText().find("over.flac"), std::string::npos) << e.ErrorText();
    }
}

}  // namespace
}  // namespace zv
