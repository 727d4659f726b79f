/*
 * Checks the simulated signal generator by its output alone: readings from one seed repeat,
 * overload reaches both ends of the reading range, hiss and tones put their energy in the expected
 * FFT bins, and bursts and gain act only where and as much as they should. Readings copies a model
 * and draws from it. Spectrum turns readings into per-bin energy with the analysis FFT. Sum and
 * Spread reduce those to the numbers the assertions compare.
 */
#include "acquisition/signal_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/sig_fft.h"

namespace zv {
namespace {

std::vector<std::uint16_t> Readings(const CSignalModel& prototype, std::size_t count) {
    // Generate changes the model's state, so it runs on a copy, and every call with the same
    // prototype starts from the same point.
    CSignalModel model = prototype;
    std::vector<std::uint16_t> readings(count);
    model.Generate(readings.data(), count);
    return readings;
}

// Mean energy per bin over blocks of 1024 readings, mean removed.
std::vector<double> Spectrum(const std::vector<std::uint16_t>& readings) {
    const int n = 1024;
    std::vector<double> sine(n), cosine(n), re(n), im(n), sum(n, 0.0);
    SigFftTables(sine.data(), cosine.data(), n);
    // Only whole blocks count: a tail shorter than 1024 is dropped, and fewer than 1024 readings
    // give all zeros. Energies are added over blocks without dividing by their number, which
    // leaves the ratios between bins that the tests compare unchanged.
    for (std::size_t at = 0; at + n <= readings.size(); at += n) {
        double mean = 0;
        for (int i = 0; i < n; ++i) {
            mean += readings[at + i];
        }
        // Subtracting the block mean empties bin 0, so an offset cannot swamp the ratios.
        mean /= n;
        for (int i = 0; i < n; ++i) {
            re[i] = readings[at + i] - mean;
            im[i] = 0;
        }
        SigFft(re.data(), im.data(), sine.data(), cosine.data(), n);
        for (int i = 0; i < n; ++i) {
            sum[i] += re[i] * re[i] + im[i] * im[i];
        }
    }
    return sum;
}

// Both ends are inclusive, so Sum(s, 192, 231) adds 40 bins.
double Sum(const std::vector<double>& spectrum, int first, int last) {
    double total = 0;
    for (int i = first; i <= last; ++i) {
        total += spectrum[i];
    }
    return total;
}

TEST(SignalModelTest, SameSeedSameReadings) {
    for (SignalKind kind : {SignalKind::quiet, SignalKind::leak, SignalKind::silent,
                            SignalKind::overloaded, SignalKind::unsteady}) {
        const auto a = Readings(CSignalModel(kind, 5), 4096);
        EXPECT_EQ(a, Readings(CSignalModel(kind, 5), 4096)) << SignalKindName(kind);
        EXPECT_NE(a, Readings(CSignalModel(kind, 6), 4096)) << SignalKindName(kind);
        // Each kind's name must parse back to that same kind.
        EXPECT_EQ(ParseSignalKind(SignalKindName(kind)), kind);
    }
    EXPECT_EQ(ParseSignalKind("noisy"), std::nullopt);
}

TEST(SignalModelTest, OverloadClipsAtBothEnds) {
    const auto readings = Readings(CSignalModel(SignalKind::overloaded, 1), 8192);
    EXPECT_EQ(*std::min_element(readings.begin(), readings.end()), 0);
    EXPECT_EQ(*std::max_element(readings.begin(), readings.end()), 4095);
}

TEST(SignalModelTest, LeakHissLiesInTheTwoBands) {
    CSignalParams hissOnly;
    hissOnly.m_dHiss = 40.0;
    const auto spectrum = Spectrum(Readings(CSignalModel(hissOnly, 3), 32 * 1024));
    // Bins 1 to 511 are every bin but DC, up to just below half the block, which is the half of a
    // real signal's spectrum that is not mirrored.
    const double total = Sum(spectrum, 1, 511);
    const double bands = Sum(spectrum, 192, 231) + Sum(spectrum, 384, 423);
    EXPECT_GT(bands / total, 0.6);
    // Each band gets about half.
    EXPECT_NEAR(Sum(spectrum, 192, 231) / bands, 0.5, 0.1);
}

TEST(SignalModelTest, ToneAndOffsetLandWhereAsked) {
    CSignalParams tone;
    tone.m_dOffset = 100.0;
    // A frequency of 50 * kRate / 1024 fits exactly 50 cycles into one 1024-reading block, so its
    // energy falls in bin 50 and the cycles add nothing to the mean.
    tone.m_tones = {{50 * CSignalModel::kRate / 1024.0, 300.0}};
    const auto readings = Readings(CSignalModel(tone, 1), 1024);
    double mean = 0;
    for (auto r : readings) {
        mean += r;
    }
    // With the tone averaging to zero, the expected mean of 2148 is 100 above 2048, which the
    // offset of 100 accounts for.
    EXPECT_NEAR(mean / 1024.0, 2148.0, 0.5);
    const auto spectrum = Spectrum(readings);
    // The search starts at bin 1 to skip DC and stops before bin 512.
    EXPECT_EQ(std::max_element(spectrum.begin() + 1, spectrum.begin() + 512) - spectrum.begin(),
              50);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

double Spread(const std::vector<std::uint16_t>& readings, std::size_t from, std::size_t to) {
    double sum = 0.0;
    double squares = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += readings[i];
        squares += double(readings[i]) * readings[i];
    }
    const double n = double(to - from);
    // Population standard deviation, from the mean of squares minus the squared mean, over [from,
    // to); the range must not be empty.
    return std::sqrt(squares / n - (sum / n) * (sum / n));
}

// A burst disturbs only its own stretch, and adding one changes nothing outside it.
TEST(SignalModelTest, ABurstStaysInItsStretch) {
    CSignalParams params = CSignalParams::ForKind(SignalKind::quiet);
    const auto plain = Readings(CSignalModel(params, 9), 30000);
    // The seed matches the plain run. The equality checks below show that the burst covers
    // readings 10000 to 19999 and leaves the random stream outside it unchanged.
    params.m_bursts.push_back({10000, 10000, 30.0, 0.0});
    const auto traffic = Readings(CSignalModel(params, 9), 30000);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 10000, traffic.begin()));
    EXPECT_TRUE(std::equal(plain.begin() + 20000, plain.end(), traffic.begin() + 20000));
    // Measured well inside the burst, clear of its edges, the spread must grow more than fourfold.
    EXPECT_GT(Spread(traffic, 12000, 18000), 4.0 * Spread(plain, 12000, 18000));
}

TEST(SignalModelTest, AHighGainSaturatesTheInput) {
    CSignalParams params = CSignalParams::ForKind(SignalKind::quiet);
    params.m_dGain = 400.0;
    const auto readings = Readings(CSignalModel(params, 3), 4096);
    // 0 and 4095 are the bottom and top of the reading range, as the overload test shows.
    const auto top = std::count(readings.begin(), readings.end(), 4095);
    const auto bottom = std::count(readings.begin(), readings.end(), 0);
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
    EXPECT_GT(top + bottom, 1000);  // a quarter of the readings and more
}

}  // namespace
}  // namespace zv
