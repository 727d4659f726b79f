/*
 * Checks the production transform against the plain reference one and requires identical bits, not
 * just closeness. This covers full complex input, the real-input start followed by the remaining
 * passes, and a plan that computes only chosen bins. Helpers build the sine and cosine tables for
 * a length and run the transform on a copy of a signal. Further cases check known results: a sum
 * and difference at length 2, a flat spectrum from an impulse, the sign of a sine's coefficients,
 * and tables rebuilt over an earlier shorter build.
 */
#include "analysis/sig_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "reference_transform.h"

namespace zv {
namespace {

struct Tables {
    // Both vectors are sized to n before SigFftTables runs, so the raw pointers it receives reach
    // n entries each.
    explicit Tables(int n) : sine(n), cosine(n) { SigFftTables(sine.data(), cosine.data(), n); }
    std::vector<double> sine, cosine;
};

struct Signal {
    std::vector<double> re, im;
};

// The signal is taken by value, so the caller's copy stays as it was and the transformed copy is
// returned.
Signal Transform(Signal s, int n) {
    Tables t(n);
    SigFft(s.re.data(), s.im.data(), t.sine.data(), t.cosine.data(), n);
    return s;
}

// Compares raw bytes, so 0.0 and -0.0 differ; the sizes are compared first, so memcmp never reads
// past the shorter vector.
bool BitIdentical(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(SigFftTables, FillsEveryEntryFromOneAngleStep) {
    const int n = 16;
    Tables t(n);
    // The forward step is -2π/n, and each entry must equal the library's sin and cos of i times it
    // exactly; for n = 16, entry 4 holds sin(-π/2) and cos(-π/2).
    const double step = -6.283185307179586 / n;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(t.sine[i], std::sin(i * step)) << i;
        EXPECT_EQ(t.cosine[i], std::cos(i * step)) << i;
    }
}

class SigFftMatchesReferenceTransform : public ::testing::TestWithParam<int> {};

TEST_P(SigFftMatchesReferenceTransform, BitForBitOnRandomComplexInput) {
    const int n = GetParam();
    // The seed depends on n, so each length gets its own input while every run sees the same
    // numbers.
    std::mt19937_64 random(1234 + n);
    std::uniform_real_distribution<double> value(-2048.0, 2048.0);
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        s.re[i] = value(random);
        s.im[i] = value(random);
    }
    // expected starts as a copy of the same input and goes through the reference transform in
    // place.
    Signal expected = s;
    Tables t(n);
    testing::ReferenceFft(expected.re.data(), expected.im.data(), t.sine.data(), t.cosine.data(),
                          n);
    const Signal actual = Transform(s, n);
    EXPECT_TRUE(BitIdentical(actual.re, expected.re));
    EXPECT_TRUE(BitIdentical(actual.im, expected.im));
}

// Real input, including exact zeros whose signs the shortcut must keep.
TEST_P(SigFftMatchesReferenceTransform, RealInputShortcutBitForBit) {
    const int n = GetParam();
    std::mt19937_64 random(99 + n);
    std::uniform_int_distribution<int> reading(-3, 3);
    std::vector<double> x(n);
    for (double& v : x) {
        // Multiples of 0.1 from -0.3 to 0.3 give exact zeros next to values whose sums round, and
        // x[0] is forced to -0.0 so that sign handling shows.
        v = reading(random) * 0.1;
    }
    x[0] = -0.0;
    Signal expected{x, std::vector<double>(n, 0.0)};
    Tables t(n);
    testing::ReferenceFft(expected.re.data(), expected.im.data(), t.sine.data(), t.cosine.data(),
                          n);
    // The outputs are prefilled with 7.0, so any entry the real start fails to write shows up as a
    // mismatch.
    Signal actual{std::vector<double>(n, 7.0), std::vector<double>(n, 7.0)};
    SigFftRealStart(x.data(), actual.re.data(), actual.im.data(), t.sine.data(), t.cosine.data(),
                    n);
    SigFftPassesFrom(actual.re.data(), actual.im.data(), t.sine.data(), t.cosine.data(), n, 16);
    EXPECT_TRUE(BitIdentical(actual.re, expected.re));
    EXPECT_TRUE(BitIdentical(actual.im, expected.im));
}

// Every length is a power of two, from the trivial 1 and 2 up to 4096.
INSTANTIATE_TEST_SUITE_P(Lengths, SigFftMatchesReferenceTransform,
                         ::testing::Values(1, 2, 4, 8, 16, 64, 256, 1024, 4096));

// The planned transform skips the butterflies that lead to no wanted bin; the wanted bins must
// keep every bit, zero signs included, however few or scattered they are.
TEST(SigFftPlan, WantedBinsMatchTheWholeTransformBitForBit) {
    struct Case {
        const char* name;
        int n;
        std::vector<std::pair<int, int>> ranges;  // first and last bin of each wanted range
    };
    const Case cases[] = {
        {"bin 0 alone", 1024, {{0, 0}}},
        {"last bin alone", 1024, {{1023, 1023}}},
        {"last bin below the middle", 1024, {{511, 511}}},
        {"the engine's default bands", 1024, {{0, 0}, {192, 231}, {384, 423}}},
        {"a bin in each quarter", 1024, {{5, 5}, {300, 300}, {700, 700}, {1000, 1000}}},
        {"odd and even neighbours", 256, {{17, 19}, {200, 200}}},
        {"every bin", 64, {{0, 63}}},
        {"shortest pruned length", 16, {{3, 3}}},
        {"below the pruned passes", 8, {{1, 1}}},
        {"one point", 1, {{0, 0}}},
        {"long blocks", 4096, {{0, 0}, {1535, 2047}}},
    };
    for (const Case& c : cases) {
        // wanted marks every bin of each inclusive range; the plan is built once per case and then
        // used for both inputs.
        std::vector<bool> wanted(c.n, false);
        for (const auto& [first, last] : c.ranges) {
            for (int b = first; b <= last; ++b) {
                wanted[b] = true;
            }
        }
        CSigFftPlan plan;
        plan.Plan(c.n, wanted);
        // Small random values, and negative zeros, whose spectrum is all zeros of either sign.
        std::mt19937_64 random(7 + c.n);
        std::uniform_int_distribution<int> reading(-3, 3);
        // An all -0.0 input gives a spectrum of zeros whose signs depend on which butterflies add
        // and which subtract. A wanted bin reached any other way would show up as a sign
        // difference.
        std::vector<double> noise(c.n), zeros(c.n, -0.0);
        for (double& v : noise) {
            v = reading(random) * 0.1;
        }
        noise[0] = -0.0;
        for (const std::vector<double>& x : {noise, zeros}) {
            const Signal whole = Transform({x, std::vector<double>(c.n, 0.0)}, c.n);
            // Only wanted bins are compared, so bins the plan skips may keep the 7.0 or any other
            // value.
            std::vector<double> re(c.n, 7.0), im(c.n, 7.0);
            plan.Transform(x.data(), re.data(), im.data());
            for (int b = 0; b < c.n; ++b) {
                if (wanted[b]) {
                    // Bytes are compared with memcmp, because == treats 0.0 and -0.0 as equal.
                    EXPECT_EQ(std::memcmp(&re[b], &whole.re[b], sizeof(double)), 0)
                        << c.name << " " << b;
                    EXPECT_EQ(std::memcmp(&im[b], &whole.im[b], sizeof(double)), 0)
                        << c.name << " " << b;
                }
            }
        }
    }
}

TEST(SigFft, LengthOneLeavesTheArraysUnchanged) {
    // With one point there is no butterfly, so both values come back exactly as given.
    const Signal out = Transform({{3.5}, {-1.25}}, 1);
    EXPECT_EQ(out.re[0], 3.5);
    EXPECT_EQ(out.im[0], -1.25);
}

TEST(SigFft, LengthTwoIsSumAndDifference) {
    // The bins are (3+1, 2+5) = (4, 7) and (3-1, 2-5) = (2, -3).
    const Signal out = Transform({{3.0, 1.0}, {2.0, 5.0}}, 2);
    EXPECT_EQ(out.re, (std::vector<double>{4.0, 2.0}));
    EXPECT_EQ(out.im, (std::vector<double>{7.0, -3.0}));
}

TEST(SigFft, ConstantInputPutsThePlainSumInBinZero) {
    const int n = 64;
    const Signal out = Transform({std::vector<double>(n, 2.5), std::vector<double>(n, 0.0)}, n);
    // Bin 0 is 64 times 2.5 = 160, exact in binary, so it is compared exactly; the other bins only
    // need to be near zero, because twiddle products round.
    EXPECT_EQ(out.re[0], n * 2.5);
    for (int k = 1; k < n; ++k) {
        EXPECT_NEAR(out.re[k], 0.0, 1e-12) << k;
        EXPECT_NEAR(out.im[k], 0.0, 1e-12) << k;
    }
}

TEST(SigFft, ImpulseGivesAFlatSpectrum) {
    const int n = 32;
    Signal s{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    s.re[0] = 1.0;
    const Signal out = Transform(s, n);
    // Every butterfly adds or subtracts only zeros to the impulse's path, so each bin comes out as
    // exactly 1 and 0.
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(out.re[k], 1.0) << k;
        EXPECT_EQ(out.im[k], 0.0) << k;
    }
}

// The forward direction shows in the sign of a sine's coefficients.
TEST(SigFft, CosineAndSineLandInTheirBinsWithTheForwardSign) {
    const int n = 128;
    const int k0 = 5;
    const double amplitude = 3.0;
    const double pi = 3.141592653589793;
    Signal cosine{std::vector<double>(n), std::vector<double>(n, 0.0)};
    Signal sine = cosine;
    for (int m = 0; m < n; ++m) {
        cosine.re[m] = amplitude * std::cos(2 * pi * k0 * m / n);
        sine.re[m] = amplitude * std::sin(2 * pi * k0 * m / n);
    }
    const Signal c = Transform(cosine, n);
    const Signal s = Transform(sine, n);
    // A real cosine of amplitude 3 at bin 5 puts 3·128/2 = 192 in the real parts of bins 5 and
    // 123. A sine puts -192 in the imaginary part of bin 5 and +192 in that of bin 123, the sign
    // of the forward direction.
    const double peak = amplitude * n / 2;
    EXPECT_NEAR(c.re[k0], peak, 1e-9);
    EXPECT_NEAR(c.re[n - k0], peak, 1e-9);
    EXPECT_NEAR(c.im[k0], 0.0, 1e-9);
    EXPECT_NEAR(s.im[k0], -peak, 1e-9);
    EXPECT_NEAR(s.im[n - k0], peak, 1e-9);
    EXPECT_NEAR(s.re[k0], 0.0, 1e-9);
}

TEST(SigFft, RebuiltTablesGiveTheSameResultAsAFreshBuild) {
    const int n = 64;
    std::vector<double> sine(n), cosine(n);
    // The build for 16 writes only the first 16 entries; the build for 64 must overwrite all of
    // them, so the result matches fresh tables.
    SigFftTables(sine.data(), cosine.data(), 16);
    SigFftTables(sine.data(), cosine.data(), n);
    Signal s{std::vector<double>(n), std::vector<double>(n, 0.0)};
    for (int i = 0; i < n; ++i) {
        // (i·37) % 11 − 5 gives the whole numbers −5 to 5 in a scattered order.
        s.re[i] = (i * 37) % 11 - 5.0;
    }
    Signal rebuilt = s;
    SigFft(rebuilt.re.data(), rebuilt.im.data(), sine.data(), cosine.data(), n);
    const Signal fresh = Transform(s, n);
    EXPECT_TRUE(BitIdentical(rebuilt.re, fresh.re));
    EXPECT_TRUE(BitIdentical(rebuilt.im, fresh.im));
}

}  // namespace
}  // namespace zv
