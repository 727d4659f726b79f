/*
 * Tests the analysis engine from readings to results. Readings are cut into blocks, converted to
 * values and transformed; each block is reduced to its energy in two bands, and each band's block
 * energies to the sum of the sorted middle pair. That sum is compared bit for bit with the same
 * steps built on the reference transform. Other tests cover settings changed between acquisitions,
 * refusals that leave the output unwritten, the spectrum and raw text files, acquiring from a
 * channel and replaying a recording, and the status and result words judged from sample lists.
 */
#include "analysis/verizo_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "analysis/engine_settings.h"
#include "analysis/recording.h"
#include "analysis/sig_fft.h"
#include "base/framework_exceptions.h"
#include "reference_transform.h"
#include "support/test_files.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using TempDir = testing::CTestDir;

// An engine configured as the default settings configure it, with a chosen shape.
CVerizoTest DefaultEngine(int blocks = 10, int length = 1024) {
    // The default settings are applied first, and the shape then replaces their block count and
    // length.
    CVerizoTest engine;
    CEngineSettings{}.ApplyTo(engine);
    engine.SetShape(blocks, length);
    return engine;
}

CWordArray RandomReadings(std::size_t count, unsigned seed, int spread = 300) {
    std::mt19937 random(seed);
    // Readings are uniform within spread of 2048, clamped to 0..65535, so a spread of 40000
    // reaches both ends of the 16-bit range.
    std::uniform_int_distribution<int> reading(std::max(0, 2048 - spread),
                                               std::min(65535, 2048 + spread));
    // The same seed always gives the same readings, and the tests rely on this to rebuild what a
    // fake channel or a recording produced.
    CWordArray readings(count);
    for (auto& r : readings) {
        r = static_cast<std::uint16_t>(reading(random));
    }
    return readings;
}

struct Bands {
    // Each field starts from the default settings' own value, so a default Bands matches a default
    // engine.
    int first12k = CEngineSettings{}.m_nFirst12k;
    int width12k = CEngineSettings{}.m_nWidth12k;
    int first25k = CEngineSettings{}.m_nFirst25k;
    int width25k = CEngineSettings{}.m_nWidth25k;
};

// The band values computed the long way, from the plain reference transform.
std::pair<double, double> ExpectedBandValues(const CWordArray& readings, int blocks, int n,
                                             const Bands& bands = {}) {
    const CEngineSettings s;
    std::vector<double> sine(n), cosine(n), e12, e25;
    SigFftTables(sine.data(), cosine.data(), n);
    for (int j = 0; j < blocks; ++j) {
        std::vector<double> re(n), im(n, 0.0);
        for (int i = 0; i < n; ++i) {
            // Converts as the engine must for equal bits: subtract the zero reading, multiply by
            // the value span, then divide by the reading span, then add the offset.
            const int d = readings[j * n + i] - s.m_nReadingZero;
            re[i] = d * s.m_dValueSpan / s.m_nReadingSpan + s.m_dValueOffset;
        }
        testing::ReferenceFft(re.data(), im.data(), sine.data(), cosine.data(), n);
        auto band = [&](int first, int width) {
            double e = 0.0;
            // A band's energy is the sum of re² + im² over bins first to first+width−1; a width of
            // 0 gives 0.
            for (int i = first; i < first + width; ++i) {
                e += re[i] * re[i] + im[i] * im[i];
            }
            return e;
        };
        // A block is saturated only when bin 0's real part is strictly above the threshold; both
        // of its band energies are then replaced by the overload value.
        const bool saturated = s.m_dDcThreshold < re[0];
        e12.push_back(saturated ? s.m_dDcValue : band(bands.first12k, bands.width12k));
        e25.push_back(saturated ? s.m_dDcValue : band(bands.first25k, bands.width25k));
    }
    std::sort(e12.begin(), e12.end());
    std::sort(e25.begin(), e25.end());
    // After sorting, ranks h−1 and h are the pair summed. For 4 blocks that is ranks 1 and 2; for
    // 5, h = 2 also picks ranks 1 and 2 (the middle and the one below); for 3 it picks ranks 0 and
    // 1.
    const int h = blocks / 2;
    return {e12[h - 1] + e12[h], e25[h - 1] + e25[h]};
}

TEST(Analyze, MatchesTheReferenceTransformBitForBit) {
    // Readings around the zero, over the whole 12-bit range, and beyond it (a replayed file
    // can hold any 16-bit value).
    for (int spread : {300, 2048, 40000}) {
        const CWordArray readings =
            RandomReadings(10 * 1024, static_cast<unsigned>(spread), spread);
        CVerizoTest engine = DefaultEngine();
        double out[2] = {};
        engine.Analyze(readings, 0, out);
        const auto [e12, e25] = ExpectedBandValues(readings, 10, 1024);
        EXPECT_EQ(out[0], e12) << spread;
        EXPECT_EQ(out[1], e25) << spread;
    }
}

// The engine transforms only what leads to bin 0 and the bands; wherever the bands lie, their
// values must still be the whole transform's.
TEST(Analyze, BandsAnywhereGiveTheWholeTransformsValues) {
    struct Case {
        const char* name;
        int length;
        Bands bands;
    };
    // Bands are written as first and width for each band. The cases place them at bin 0, just
    // below and across n/2, at the last bin, overlapping, empty and over the whole spectrum, so a
    // transform that skips a needed butterfly would show.
    const Case cases[] = {
        {"bands from bin 0", 1024, {0, 40, 0, 1}},
        {"band ending at the last bin below the middle", 1024, {472, 40, 511, 1}},
        {"band across the middle", 1024, {500, 24, 192, 40}},
        {"band ending at the last bin", 1024, {984, 40, 1023, 1}},
        {"overlapping bands", 1024, {100, 60, 130, 60}},
        {"single scattered bins", 1024, {1, 1, 777, 1}},
        {"empty band", 1024, {300, 0, 384, 40}},
        {"whole spectrum", 1024, {0, 1024, 0, 512}},
        {"short blocks", 64, {0, 8, 31, 1}},
        {"long blocks", 4096, {1536, 160, 2047, 1}},
    };
    for (const Case& c : cases) {
        // Four blocks from a fixed seed; only the block length changes between cases.
        const CWordArray readings = RandomReadings(4 * static_cast<std::size_t>(c.length), 77);
        CVerizoTest engine = DefaultEngine(4, c.length);
        engine.SetBands(c.bands.first12k, c.bands.width12k, c.bands.first25k, c.bands.width25k);
        double out[2] = {};
        engine.Analyze(readings, 0, out);
        const auto [e12, e25] = ExpectedBandValues(readings, 4, c.length, c.bands);
        EXPECT_EQ(out[0], e12) << c.name;
        EXPECT_EQ(out[1], e25) << c.name;
    }
}

// Moving the bands between acquisitions must not keep the bins of the old ones.
TEST(Analyze, UsesNewBandsAtOnce) {
    const CWordArray readings = RandomReadings(2 * 1024, 12);
    CVerizoTest engine = DefaultEngine(2, 1024);
    double out[2] = {};
    engine.Analyze(readings, 0, out);
    const Bands moved{600, 30, 900, 20};
    engine.SetBands(moved.first12k, moved.width12k, moved.first25k, moved.width25k);
    // The second analysis must equal a fresh computation for the moved bands, so no bin selection
    // from the first run may be reused.
    engine.Analyze(readings, 0, out);
    const auto [e12, e25] = ExpectedBandValues(readings, 2, 1024, moved);
    EXPECT_EQ(out[0], e12);
    EXPECT_EQ(out[1], e25);
}

TEST(Analyze, UsesANewConversionAtOnce) {
    const CWordArray readings = RandomReadings(2 * 1024, 3);
    CVerizoTest engine = DefaultEngine(2, 1024);
    double before[2] = {}, after[2] = {}, fresh[2] = {};
    engine.Analyze(readings, 0, before);
    // Judging by the conversion ExpectedBandValues repeats, the arguments are the zero reading,
    // reading span, offset and value span. The changed engine must differ from before and equal an
    // engine given this conversion from the start.
    engine.SetConversion(2000, 1000, 0.5, 7.0);
    engine.Analyze(readings, 0, after);
    CVerizoTest other = DefaultEngine(2, 1024);
    other.SetConversion(2000, 1000, 0.5, 7.0);
    other.Analyze(readings, 0, fresh);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[0], fresh[0]);
    EXPECT_EQ(after[1], fresh[1]);
}

// Constant blocks have energy only in bin 0, so a test tone in the band gives known energies.
CWordArray ToneBlocks(const std::vector<double>& amplitudes, int n, int bin) {
    CWordArray readings;
    const double pi = 3.141592653589793;
    for (double a : amplitudes) {
        for (int m = 0; m < n; ++m) {
            readings.push_back(
                static_cast<std::uint16_t>(std::lround(2048 + a * std::cos(2 * pi * bin * m / n))));
        }
    }
    return readings;
}

TEST(Analyze, ReducesBlockEnergiesToTheSortedMiddlePair) {
    struct Case {
        int blocks;
        std::vector<double> amplitudes;
        std::vector<int> pick;  // ranks of the block energies whose sum is the band value
    };
    const Case cases[] = {
        {2, {50, 10}, {0, 1}},              // both blocks
        {3, {90, 10, 50}, {0, 1}},          // smallest and middle
        {4, {80, 10, 40, 20}, {1, 2}},      // twice the median
        {5, {10, 50, 30, 90, 70}, {1, 2}},  // middle element and the one below
    };
    for (const Case& c : cases) {
        CVerizoTest engine = DefaultEngine(c.blocks, 1024);
        const CWordArray readings = ToneBlocks(c.amplitudes, 1024, 200);
        double out[2] = {};
        engine.Analyze(readings, 0, out);

        std::vector<double> energies;
        for (std::size_t j = 0; j < c.amplitudes.size(); ++j) {
            // Each block's energy is measured on its own by analysing it twice over as two blocks;
            // the middle pair of two equal energies is their sum, so half of it is that block's
            // energy.
            CVerizoTest single = DefaultEngine(2, 1024);
            CWordArray twice(readings.begin() + j * 1024, readings.begin() + (j + 1) * 1024);
            twice.insert(twice.end(), twice.begin(), twice.end());
            double pair[2] = {};
            single.Analyze(twice, 0, pair);
            energies.push_back(pair[0] / 2);
        }
        std::sort(energies.begin(), energies.end());
        // The band value must be the sum of the two ranks picked for this block count, and
        // positive, so bin 200 must lie in the first band.
        EXPECT_DOUBLE_EQ(out[0], energies[c.pick[0]] + energies[c.pick[1]]) << c.blocks;
        EXPECT_GT(out[0], 0.0);
    }
}

TEST(Analyze, ReadingsAtZeroGiveZeroBandValues) {
    CVerizoTest engine = DefaultEngine();
    double out[2] = {-1, -1};
    // Constant readings put everything into bin 0, and the test expects both band values to be
    // exactly zero.
    engine.Analyze(CWordArray(10 * 1024, 2048), 0, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

TEST(Analyze, ConvertsByMultiplyingBeforeDividing) {
    // (3 * 0.1) / 3 and 3 * (0.1 / 3) differ in the last bit; only the first is right.
    CVerizoTest engine;
    engine.SetShape(2, 2);
    engine.SetConversion(0, 3, 0.0, 0.1);
    engine.SetBands(1, 1, 1, 1);
    engine.SetDcTest(1e300, 0.0);
    double out[2] = {};
    engine.Analyze(CWordArray{3, 0, 3, 0}, 0, out);
    const int d = 3;
    const double v = d * 0.1 / 3;
    ASSERT_NE(v, d * (0.1 / 3));
    EXPECT_EQ(out[0], 2 * (v * v));
}

TEST(Analyze, SaturatedBlocksTakeTheOverloadValueOnlyAboveTheThreshold) {
    // All readings 4095: re[0] = 1024 * 2047 * 20 / 4095 > 10200.
    CVerizoTest engine = DefaultEngine();
    double out[2] = {};
    engine.Analyze(CWordArray(10 * 1024, 4095), 0, out);
    EXPECT_EQ(out[0], 30000.0);
    EXPECT_EQ(out[1], 30000.0);

    // A threshold equal to re[0] is not exceeded.
    CVerizoTest exact = DefaultEngine(2, 1024);
    CWordArray readings(2 * 1024, 4095);
    std::vector<double> re(1024), im(1024, 0.0), sine(1024), cosine(1024);
    SigFftTables(sine.data(), cosine.data(), 1024);
    for (int i = 0; i < 1024; ++i) {
        // Each point is converted as the engine converts 4095, multiplying before dividing, so the
        // reference's bin 0 has the engine's bits.
        re[i] = 2047 * 20.0 / 4095;
    }
    testing::ReferenceFft(re.data(), im.data(), sine.data(), cosine.data(), 1024);
    // The threshold is set exactly to bin 0, which the strict comparison does not exceed; one
    // representable step below it, the block counts as saturated.
    exact.SetDcTest(re[0], 15000.0);
    exact.Analyze(readings, 0, out);
    EXPECT_NE(out[0], 30000.0);
    exact.SetDcTest(std::nextafter(re[0], 0.0), 15000.0);
    exact.Analyze(readings, 0, out);
    EXPECT_EQ(out[0], 30000.0);
}

TEST(Analyze, RefusesIndexesOutsideTheirArraysAndLeavesOutUnchanged) {
    struct Case {
        const char* name;
        int blocks;
        int length;
        std::size_t readings;
    };
    // One block, no blocks, a 256-point block with the default bands beyond its last bin, one
    // reading short, and a length of 1000 must each throw before out is written.
    const Case cases[] = {
        {"one block", 1, 1024, 1024},
        {"no blocks", 0, 1024, 0},
        {"band past the last bin", 2, 256, 512},
        {"too few readings", 10, 1024, 10 * 1024 - 1},
        {"length not a power of two", 2, 1000, 2000},
    };
    for (const Case& c : cases) {
        CVerizoTest engine = DefaultEngine(c.blocks, c.length);
        double out[2] = {7.0, 8.0};
        // All readings are 2100, so only the shape decides the refusal.
        EXPECT_THROW(engine.Analyze(CWordArray(c.readings, 2100), 0, out), CInvalidArgException)
            << c.name;
        EXPECT_EQ(out[0], 7.0) << c.name;
        EXPECT_EQ(out[1], 8.0) << c.name;
    }
}

TEST(Analyze, UsesANewBlockLengthThroughout) {
    CVerizoTest engine = DefaultEngine(2, 1024);
    double out[2] = {};
    // A first acquisition at length 1024 runs before the shape changes, so anything kept from it
    // would spoil the second result.
    engine.Analyze(RandomReadings(2048, 9), 0, out);
    engine.SetShape(4, 2048);
    const CWordArray readings = RandomReadings(4 * 2048, 10);
    engine.Analyze(readings, 0, out);
    const auto [e12, e25] = ExpectedBandValues(readings, 4, 2048);
    EXPECT_EQ(out[0], e12);
    EXPECT_EQ(out[1], e25);
}

TEST(SpectrumFile, HoldsTheCoefficientAndBandSectionsOfEachAcquisition) {
    TempDir dir;
    CVerizoTest engine;
    // Shape and settings small enough to spell out the whole file: two blocks of 4 points,
    // readings taken as values (zero 0, span 1, offset 0, value span 1), bands at bin 1 and bins
    // 2–3, threshold 5, overload value 99.
    engine.SetShape(2, 4);
    engine.SetConversion(0, 1, 0.0, 1.0);
    engine.SetBands(1, 1, 2, 2);
    engine.SetDcTest(5.0, 99.0);
    engine.SetSpectrumPath((dir / "run.ult").string());
    double out[2] = {};
    // Block 0: 1 0 0 0 -> flat spectrum; block 1: 2 2 2 2 -> bin 0 = 8 > 5, saturated.
    engine.Analyze(CWordArray{1, 0, 0, 0, 2, 2, 2, 2}, 3, out);
    // The second acquisition, numbered 4, adds its sections after those of acquisition 3.
    engine.Analyze(CWordArray{1, 0, 0, 0, 2, 2, 2, 2}, 4, out);
    // For each block, the acquisition number and block index, then bin, real and imaginary with
    // six decimals. A band section follows with one line per block: block 0 has 1 (bin 1) and 1+1
    // = 2 (bins 2 and 3); block 1 is saturated, so it has 99 twice.
    const std::string one =
        "FFT Coefficients\t%d\t0\n"
        "-----------------------------------------\n"
        "0\t1.000000\t0.000000\n1\t1.000000\t0.000000\n"
        "2\t1.000000\t0.000000\n3\t1.000000\t0.000000\n\n"
        "FFT Coefficients\t%d\t1\n"
        "-----------------------------------------\n"
        "0\t8.000000\t0.000000\n1\t0.000000\t0.000000\n"
        "2\t0.000000\t0.000000\n3\t0.000000\t0.000000\n\n"
        "Esq Values\t%d\n"
        "-----------------------------------------\n"
        "0\t1.000000\t2.000000\n1\t99.000000\t99.000000\n\n";
    auto section = [&](int s) {
        std::string text = one;
        for (std::size_t at; (at = text.find("%d")) != std::string::npos;) {
            text.replace(at, 2, std::to_string(s));
        }
        return text;
    };
    EXPECT_EQ(ReadFile(dir / "run.ult"), section(3) + section(4));
    // Each band value is the sum of its two block energies: 1 + 99 = 100 and 2 + 99 = 101.
    EXPECT_EQ(out[0], 100.0);
    EXPECT_EQ(out[1], 101.0);
}

TEST(SpectrumFile, DefaultShapeWritesOneSectionPerBlockAndASummary) {
    TempDir dir;
    CVerizoTest engine = DefaultEngine();
    engine.SetSpectrumPath((dir / "run.ult").string());
    double out[2] = {};
    engine.Analyze(RandomReadings(10 * 1024, 4), 0, out);
    const std::string text = ReadFile(dir / "run.ult");
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // Each block section has a title, a rule, 81 coefficient lines and a blank line, and the band
    // section a title, a rule, one line per block and a blank line: 10·84 + 13 lines.
    EXPECT_EQ(lines, 10 * (2 + 81 + 1) + (2 + 10 + 1));
}

TEST(SpectrumFile, IsClosedWhenTheAnalysisFailsAndTheNextAcquisitionAppends) {
    TempDir dir;
    CVerizoTest engine = DefaultEngine(1, 1024);
    engine.SetSpectrumPath((dir / "run.ult").string());
    double out[2] = {};
    // The refused analysis has already written to the file; the next acquisition must make the
    // file grow, not start it again.
    EXPECT_THROW(engine.Analyze(RandomReadings(1024, 1), 0, out), CInvalidArgException);
    const auto failedSize = fs::file_size(dir / "run.ult");
    EXPECT_GT(failedSize, 0u);
    engine.SetShape(2, 1024);
    engine.Analyze(RandomReadings(2048, 1), 1, out);
    EXPECT_GT(fs::file_size(dir / "run.ult"), failedSize);
}

TEST(CapturePaths, SettersCreateTheFileOrThrowAndKeepThePath) {
    TempDir dir;
    CVerizoTest engine;
    engine.SetRawPath((dir / "a.raw").string());
    // The setter creates the file at once, before any acquisition.
    EXPECT_TRUE(fs::exists(dir / "a.raw"));
    const std::string missing = (dir / "no-such-folder" / "b.raw").string();
    try {
        engine.SetRawPath(missing);
        FAIL() << "expected a file exception";
    } catch (const CFileException& e) {
        // A file in a missing folder fails with the OS error and the name, and the earlier path is
        // kept.
        EXPECT_EQ(e.m_lOsError, ENOENT);
        EXPECT_EQ(e.m_strFileName, missing);
    }
    EXPECT_EQ(engine.GetRawPath(), (dir / "a.raw").string());
    EXPECT_THROW(engine.SetSpectrumPath(missing), CFileException);
    // An empty path turns raw capture off and reads back empty.
    engine.SetRawPath("");
    EXPECT_EQ(engine.GetRawPath(), "");
}

class FakeChannel : public CSigBlockSource {
public:
    // Records the count and options it was asked for. On failure it clears the array and throws;
    // otherwise it gives readings from seed 5, so a test can rebuild them.
    void ScanBlock(CWordArray& readings, int count, int options) override {
        lastCount = count;
        lastOptions = options;
        if (fail) {
            readings.clear();
            throw CInvalidArgException();
        }
        readings = RandomReadings(static_cast<std::size_t>(count), 5);
    }
    bool fail = false;
    int lastCount = 0;
    int lastOptions = 0;
};

TEST(RawFile, AcquireAppendsEveryReadingOnALineAndIsItselfAReplayFile) {
    TempDir dir;
    CVerizoTest engine = DefaultEngine(2, 1024);
    engine.SetRawPath((dir / "run.raw").string());
    FakeChannel channel;
    double acquired[2] = {};
    engine.Acquire(channel, 0, acquired);
    // Both blocks of 1024 come from one scan of 2048 readings, and the engine passes 8 as its
    // options.
    EXPECT_EQ(channel.lastCount, 2048);
    EXPECT_EQ(channel.lastOptions, 8);

    // The same seed as the fake channel, each reading written as a decimal on its own line.
    const CWordArray readings = RandomReadings(2048, 5);
    std::string expected;
    for (auto r : readings) {
        expected += std::to_string(r) + "\n";
    }
    EXPECT_EQ(ReadFile(dir / "run.raw"), expected);

    // Raw capture is off before the replay; the file parsed back must give the same band values,
    // so a raw file serves as a replay file.
    engine.SetRawPath("");
    CRecording recording(ParseRecordingText(ReadFile(dir / "run.raw"), "run.raw"), "run.raw");
    double replayed[2] = {};
    engine.Replay(recording, 0, replayed);
    EXPECT_EQ(replayed[0], acquired[0]);
    EXPECT_EQ(replayed[1], acquired[1]);
}

TEST(RawFile, AFailedScanWritesNothingAndLeavesOutUnchanged) {
    TempDir dir;
    CVerizoTest engine = DefaultEngine(2, 1024);
    engine.SetRawPath((dir / "run.raw").string());
    FakeChannel channel;
    channel.fail = true;
    double out[2] = {1.0, 2.0};
    // The failed scan leaves out unwritten and the raw file at the zero bytes the setter created.
    EXPECT_THROW(engine.Acquire(channel, 0, out), CException);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(fs::file_size(dir / "run.raw"), 0u);
}

TEST(Replay, PlaysTheRecordingInALoop) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> readings;
    };
    const Case cases[] = {
        {"wraps at the end", {2000, 2100, 2200}},
        {"single reading repeats", {2047}},
        {"exactly one acquisition", RandomReadings(16, 3)},
    };
    for (const Case& c : cases) {
        // Two blocks of 8 take 16 readings per acquisition, and expected repeats the recording
        // modulo its length, for example 2000 2100 2200 2000 and so on.
        CVerizoTest engine = DefaultEngine(2, 8);
        engine.SetBands(1, 3, 4, 3);
        CRecording recording(c.readings, "r.raw");
        double replayed[2] = {};
        engine.Replay(recording, 0, replayed);

        CWordArray expected(16);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expected[i] = c.readings[i % c.readings.size()];
        }
        double direct[2] = {};
        engine.Analyze(expected, 0, direct);
        EXPECT_EQ(replayed[0], direct[0]) << c.name;
        EXPECT_EQ(replayed[1], direct[1]) << c.name;
    }
}

TEST(Replay, ContinuesWhereThePreviousAcquisitionStopped) {
    // A three-block recording is played by two-block acquisitions; the second acquisition starts
    // at reading 2048, runs to the end and wraps to the first 1024.
    CVerizoTest engine = DefaultEngine(2, 1024);
    CRecording recording(RandomReadings(3 * 1024, 7), "r.raw");
    double first[2] = {}, second[2] = {};
    engine.Replay(recording, 0, first);
    engine.Replay(recording, 1, second);
    CWordArray readings = RandomReadings(3 * 1024, 7);
    CWordArray wrapped(readings.begin() + 2048, readings.end());
    wrapped.insert(wrapped.end(), readings.begin(), readings.begin() + 1024);
    double expected[2] = {};
    engine.Analyze(wrapped, 1, expected);
    EXPECT_EQ(second[0], expected[0]);
    EXPECT_EQ(second[1], expected[1]);
}

// Each pair becomes one sample, with the first value for the 12 kHz band and the second for the 25
// kHz band.
CSampleList Series(std::initializer_list<std::pair<double, double>> values) {
    CSampleList list;
    for (auto [a, b] : values) {
        list.push_back({a, b});
    }
    return list;
}

TEST(EvaluateReference, ClassifiesBySpreadCountsAndPrecedence) {
    struct Case {
        const char* name;
        CSampleList samples;
        int status;
    };
    // The limits come from the default settings. The cases cover an empty list, counts of values
    // below Low and above High against Max, the spread between the chosen lowest and highest
    // samples against Var, and high winning over low.
    const Case cases[] = {
        {"no samples are never OK", {}, kStatusNone},
        {"one sample, in range", Series({{10, 10}}), kStatusOk},
        {"one sample, low in both bands (2 <= Max)", Series({{1, 1}}), kStatusOk},
        {"two samples within Var", Series({{10, 20}, {30, 60}}), kStatusOk},
        {"two samples beyond Var", Series({{10, 20}, {31, 60}}), kStatusNoisey},
        {"extremes ignored with four or more", Series({{1, 50}, {10, 50}, {20, 50}, {300, 50}}),
         kStatusOk},
        // With three, the second lowest and second highest would be one sample.
        {"three samples: lowest and highest beyond Var", Series({{100, 50}, {10, 50}, {390, 50}}),
         kStatusNoisey},
        {"three samples: lowest and highest within Var", Series({{10, 50}, {20, 50}, {30, 50}}),
         kStatusOk},
        {"second values spread in the 25 kHz band",
         Series({{50, 10}, {50, 10}, {50, 40}, {50, 40}}), kStatusNoisey},
        {"exactly Max low values", Series({{1, 10}, {1, 10}, {1, 10}, {1, 10}, {1, 10}, {10, 10}}),
         kStatusOk},
        {"Max + 1 low values over both bands", Series({{1, 1}, {1, 1}, {1, 1}}), kStatusLow},
        {"a value equal to Low is not low", Series({{5, 5}, {5, 5}, {5, 5}}), kStatusOk},
        {"a value equal to High is not high", Series({{400, 400}, {400, 400}, {400, 400}}),
         kStatusOk},
        {"Max + 1 high values", Series({{401, 401}, {401, 401}, {401, 401}}), kStatusHigh},
        {"high wins over low", Series({{401, 1}, {401, 1}, {401, 1}, {401, 1}, {401, 1}, {401, 1}}),
         kStatusHigh},
    };
    const CVerizoTest engine = DefaultEngine();
    for (const Case& c : cases) {
        EXPECT_EQ(engine.EvaluateReference(c.samples), c.status) << c.name;
    }
}

TEST(EvaluateReference, ValuesThatAreNotNumbersAreNeverOk) {
    const CVerizoTest engine = DefaultEngine();
    const double nan = std::nan("");
    struct Case {
        const char* name;
        CSampleList samples;
        int status;
    };
    CSampleList mostlyNan;
    for (int i = 0; i < 40; ++i) {
        // Two of every three first values are not numbers, and the others rise steadily.
        mostlyNan.push_back({i % 3 ? nan : 10.0 + i, 10.0});
    }
    const Case cases[] = {
        {"most values no number", mostlyNan, kStatusNoisey},
        {"one value no number among steady ones",
         Series({{10, 10}, {11, 10}, {12, nan}, {10, 10}, {11, 10}}), kStatusNoisey},
        {"a single sample that is no number", Series({{nan, nan}}), kStatusNoisey},
        {"high values still win",
         Series({{401, nan}, {401, 1}, {401, 1}, {401, 1}, {401, 1}, {401, 1}}), kStatusHigh},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine.EvaluateReference(c.samples), c.status) << c.name;
    }
}

TEST(EvaluateTest, CountsEachBandAgainstTheReferenceLevel) {
    const double nan = std::nan("");
    const CSampleList six15 = Series({{15, 10}, {15, 10}, {15, 10}, {15, 10}, {15, 10}, {15, 10}});
    struct Case {
        const char* name;
        CSampleList test;
        CSampleList reference;
        int result;
    };
    // The level is taken from the reference by rank: the lower of two, the second lowest of three.
    // A test value above Leak times the level is a leak, and either band can fail on its own.
    const Case cases[] = {
        {"an empty reference judges nothing", six15, {}, kResultNone},
        {"an empty test is never GOOD", {}, Series({{10, 10}, {10, 10}, {10, 10}}), kResultNone},
        {"test values that are no number count as leaks",
         Series({{nan, 1}, {nan, 1}, {nan, 1}, {nan, 1}, {nan, 1}, {nan, 1}}), Series({{10, 10}}),
         kResultFail},
        {"a reference level that is no number passes no test", six15,
         Series({{nan, 10}, {nan, 10}, {nan, 10}}), kResultFail},
        {"value equal to Leak x level is no leak", six15, Series({{10, 10}, {10, 10}, {10, 10}}),
         kResultGood},
        {"two references: the lower is the level", six15, Series({{9.9, 10}, {100, 10}}),
         kResultFail},
        {"three references: the second lowest is the level", six15,
         Series({{1, 10}, {10, 10}, {100, 10}}), kResultGood},
        {"only Max values above", Series({{16, 1}, {16, 1}, {16, 1}, {16, 1}, {16, 1}, {1, 1}}),
         Series({{10, 10}}), kResultGood},
        {"the 25 kHz band alone can fail",
         Series({{1, 16}, {1, 16}, {1, 16}, {1, 16}, {1, 16}, {1, 16}}), Series({{10, 10}}),
         kResultFail},
    };
    const CVerizoTest engine = DefaultEngine();
    for (const Case& c : cases) {
        EXPECT_EQ(engine.EvaluateTest(c.test, c.reference), c.result) << c.name;
    }
}

TEST(BandStatus, LabelsValuesAgainstLimitsAndTheReference) {
    const CVerizoTest engine = DefaultEngine();
    const CSampleList reference = Series({{10, 100}, {20, 200}, {30, 300}});
    struct Case {
        double values[2];
        int band;
        bool withReference;
        const char* word;
    };
    // Without a reference the word follows Low and High; with one, a value above the band's
    // reference level is LEAK. A value that is not a number gives NOISEY or LEAK, and infinities
    // count as high and low.
    const Case cases[] = {
        {{5, 0}, 0, false, "OK"},
        {{4.9, 0}, 0, false, "LOW"},
        {{400, 0}, 0, false, "OK"},
        {{0, 401}, 1, false, "HIGH"},
        {{30, 0}, 0, true, "OK"},
        {{30.1, 0}, 0, true, "LEAK"},
        {{0, 301}, 1, true, "LEAK"},
        {{4, 0}, 0, true, "LOW"},
        {{401, 0}, 0, false, "HIGH"},
        {{0, 300}, 1, true, "OK"},
        // A value that is no number is never OK, with or without a reference.
        {{NAN, 0}, 0, false, "NOISEY"},
        {{0, NAN}, 1, true, "LEAK"},
        {{INFINITY, 0}, 0, false, "HIGH"},
        {{-INFINITY, 0}, 0, false, "LOW"},
    };
    for (const Case& c : cases) {
        const std::string word = c.withReference
                                     ? engine.GetTestBandStatus(c.values, c.band, reference)
                                     : engine.GetBandStatus(c.values, c.band);
        EXPECT_EQ(word, c.word) << c.values[0] << " " << c.values[1] << " band " << c.band;
        if (!c.withReference) {
            // An empty reference must give the same word as no reference at all.
            EXPECT_EQ(engine.GetTestBandStatus(c.values, c.band, {}), word);
        }
    }
}

}  // namespace
}  // namespace zv
