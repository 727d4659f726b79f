#include "sig_fft.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace zv {

void SigFftTables(double* sine, double* cosine, int n) {
    const double step = -6.283185307179586 / n;
    for (int t = 0; t < n; ++t) {
        sine[t] = std::sin(t * step);
        cosine[t] = std::cos(t * step);
    }
}

namespace {

constexpr std::array<std::uint8_t, 256> ReversedBytes() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            r |= ((i >> bit) & 1u) << (7 - bit);
        }
        table[i] = static_cast<std::uint8_t>(r);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kReversedBytes = ReversedBytes();

std::uint32_t Reverse32(std::uint32_t x) {
    return (std::uint32_t{kReversedBytes[x & 0xFFu]} << 24) |
           (std::uint32_t{kReversedBytes[(x >> 8) & 0xFFu]} << 16) |
           (std::uint32_t{kReversedBytes[(x >> 16) & 0xFFu]} << 8) |
           std::uint32_t{kReversedBytes[x >> 24]};
}

}  // namespace

int SigFftReversed(int i, int n) {
    if (n < 2) {
        return i;
    }
    const int shift = 32 - __builtin_ctz(static_cast<unsigned>(n));
    return static_cast<int>(Reverse32(static_cast<std::uint32_t>(i)) >> shift);
}

namespace {

// The same exchanges as the classic counter walk (swap i with its bit-reversed partner j when
// i < j), with the partner computed directly instead of counted.
void BitReverse(double* re, double* im, int n) {
    for (int i = 1; i < n - 1; ++i) {
        const int j = SigFftReversed(i, n);
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
}

// Passes of span 2 and 4 have too few positions per group for the general loop.
void FirstTwoPasses(double* re, double* im, const double* sine, const double* cosine, int n) {
    for (int i = 0; i + 1 < n; i += 2) {
        const double tr = re[i + 1];
        const double ti = im[i + 1];
        re[i + 1] = re[i] - tr;
        im[i + 1] = im[i] - ti;
        re[i] = re[i] + tr;
        im[i] = im[i] + ti;
    }
    if (n < 4) {
        return;
    }
    const double c = cosine[n / 4];
    const double s = sine[n / 4];
    for (int i = 0; i < n; i += 4) {
        double tr = re[i + 2];
        double ti = im[i + 2];
        re[i + 2] = re[i] - tr;
        im[i + 2] = im[i] - ti;
        re[i] = re[i] + tr;
        im[i] = im[i] + ti;
        tr = c * re[i + 3] - s * im[i + 3];
        ti = s * re[i + 3] + c * im[i + 3];
        re[i + 3] = re[i + 1] - tr;
        im[i + 3] = im[i + 1] - ti;
        re[i + 1] = re[i + 1] + tr;
        im[i + 1] = im[i + 1] + ti;
    }
}

// Positions begin .. end - 1 of one group (lower halves at reLo/imLo, partners at reHi/imHi).
// Cloned for wider vector units; each clone does the same IEEE operations per element (no
// fused multiply-add), so every clone gives the same bits.
__attribute__((target_clones("avx512f", "avx2", "default"))) void Butterflies(
    double* __restrict reLo, double* __restrict imLo, double* __restrict reHi,
    double* __restrict imHi, const double* __restrict chunkCos, const double* __restrict chunkSin,
    int begin, int end) {
    for (int k = begin; k < end; ++k) {
        const double c = chunkCos[k];
        const double s = chunkSin[k];
        const double tr = c * reHi[k] - s * imHi[k];
        const double ti = s * reHi[k] + c * imHi[k];
        reHi[k] = reLo[k] - tr;
        imHi[k] = imLo[k] - ti;
        reLo[k] = reLo[k] + tr;
        imLo[k] = imLo[k] + ti;
    }
}

}  // namespace

void SigFft(double* re, double* im, const double* sine, const double* cosine, int n) {
    BitReverse(re, im, n);
    SigFftPasses(re, im, sine, cosine, n);
}

// Every butterfly of a pass touches its own pair of elements, so any visiting order performs
// exactly the same operations and gives bit-identical results. Positions are taken in chunks
// whose twiddle factors are first gathered into small contiguous arrays; the groups are then
// swept with the chunk's positions innermost, which the compiler turns into vector code.
void SigFftPasses(double* re, double* im, const double* sine, const double* cosine, int n) {
    constexpr int kChunk = 64;
    double chunkCos[kChunk];
    double chunkSin[kChunk];
    FirstTwoPasses(re, im, sine, cosine, n);
    for (int le = 8, h = 4; le <= n; le *= 2, h *= 2) {
        const int step = n / le;
        for (int first = 0; first < h; first += kChunk) {
            const int count = h - first < kChunk ? h - first : kChunk;
            for (int k = 0; k < count; ++k) {
                chunkCos[k] = cosine[(first + k) * step];
                chunkSin[k] = sine[(first + k) * step];
            }
            const int begin = first == 0 ? 1 : 0;
            for (int base = first; base < n; base += le) {
                double* reLo = re + base;
                double* imLo = im + base;
                if (begin == 1) {
                    // Position 0: the factor is 1, the product is the partner itself.
                    const double tr = reLo[h];
                    const double ti = imLo[h];
                    reLo[h] = reLo[0] - tr;
                    imLo[h] = imLo[0] - ti;
                    reLo[0] = reLo[0] + tr;
                    imLo[0] = imLo[0] + ti;
                }
                Butterflies(reLo, imLo, reLo + h, imLo + h, chunkCos, chunkSin, begin, count);
            }
        }
    }
}

}  // namespace zv
