#include "sig_fft.h"

#include <algorithm>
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

int SigFftReversed(int i, int n) {
    if (n < 2) {
        return i;
    }
    const int shift = 32 - __builtin_ctz(static_cast<unsigned>(n));
    return static_cast<int>(Reverse32(static_cast<std::uint32_t>(i)) >> shift);
}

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

// One butterfly on the elements lo and hi: the partner hi is updated first, from the old lo.
// With the factor 1 the product is the partner itself.
inline void UnitButterfly(double* re, double* im, int lo, int hi) {
    const double tr = re[hi];
    const double ti = im[hi];
    re[hi] = re[lo] - tr;
    im[hi] = im[lo] - ti;
    re[lo] = re[lo] + tr;
    im[lo] = im[lo] + ti;
}

inline void Butterfly(double* re, double* im, int lo, int hi, double c, double s) {
    const double tr = c * re[hi] - s * im[hi];
    const double ti = s * re[hi] + c * im[hi];
    re[hi] = re[lo] - tr;
    im[hi] = im[lo] - ti;
    re[lo] = re[lo] + tr;
    im[lo] = im[lo] + ti;
}

// Passes of span 2 and 4 have too few positions per group for the general loop.
void FirstTwoPasses(double* re, double* im, const double* sine, const double* cosine, int n) {
    for (int i = 0; i + 1 < n; i += 2) {
        UnitButterfly(re, im, i, i + 1);
    }
    if (n < 4) {
        return;
    }
    const double c = cosine[n / 4];
    const double s = sine[n / 4];
    for (int i = 0; i < n; i += 4) {
        UnitButterfly(re, im, i, i + 2);
        Butterfly(re, im, i + 1, i + 3, c, s);
    }
}

// Positions begin .. end - 1 of one group (lower halves at reLo/imLo, partners at reHi/imHi);
// position 0 has the factor 1, so its product is the partner itself.
inline __attribute__((always_inline)) void GroupButterflies(
    double* __restrict reLo, double* __restrict imLo, double* __restrict reHi,
    double* __restrict imHi, const double* __restrict c, const double* __restrict s, int begin,
    int end) {
    if (begin == 1) {
        const double tr = reHi[0];
        const double ti = imHi[0];
        reHi[0] = reLo[0] - tr;
        imHi[0] = imLo[0] - ti;
        reLo[0] = reLo[0] + tr;
        imLo[0] = imLo[0] + ti;
    }
    for (int k = begin; k < end; ++k) {
        const double tr = c[k] * reHi[k] - s[k] * imHi[k];
        const double ti = s[k] * reHi[k] + c[k] * imHi[k];
        reHi[k] = reLo[k] - tr;
        imHi[k] = imLo[k] - ti;
        reLo[k] = reLo[k] + tr;
        imLo[k] = imLo[k] + ti;
    }
}

// Positions first .. first + count - 1 of every group of a pass (span le, half span h). Cloned
// for wider vector units; each clone does the same IEEE operations per element (no fused
// multiply-add), so every clone gives the same bits.
__attribute__((target_clones("avx512f", "avx2", "default"))) void PassChunk(double* re, double* im,
                                                                            int n, int le, int h,
                                                                            int first, int count,
                                                                            const double* c,
                                                                            const double* s) {
    const int begin = first == 0 ? 1 : 0;
    for (int base = first; base < n; base += le) {
        GroupButterflies(re + base, im + base, re + base + h, im + base + h, c, s, begin, count);
    }
}

// Eight independent values side by side; each operation acts on every lane alone, with the
// same IEEE operation as on a scalar (contraction is off), so a lane gives the scalar's bits.
using Lanes = double __attribute__((vector_size(64)));

inline __attribute__((always_inline)) void UnitButterfly(Lanes* re, Lanes* im, int lo, int hi) {
    const Lanes tr = re[hi];
    const Lanes ti = im[hi];
    re[hi] = re[lo] - tr;
    im[hi] = im[lo] - ti;
    re[lo] = re[lo] + tr;
    im[lo] = im[lo] + ti;
}

inline __attribute__((always_inline)) void Butterfly(Lanes* re, Lanes* im, int lo, int hi, double c,
                                                     double s) {
    const Lanes tr = c * re[hi] - s * im[hi];
    const Lanes ti = s * re[hi] + c * im[hi];
    re[hi] = re[lo] - tr;
    im[hi] = im[lo] - ti;
    re[lo] = re[lo] + tr;
    im[lo] = im[lo] + ti;
}

constexpr int kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Lane l of the eight rows, as a row of eight values, goes to to + rev3(l) step: a transpose in
// three rounds of interleaving.
inline __attribute__((always_inline)) void StoreColumns(const Lanes* rows, double* to, int step) {
    Lanes a[8];
    for (int q = 0; q < 8; q += 2) {
        a[q] = __builtin_shufflevector(rows[q], rows[q + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        a[q + 1] = __builtin_shufflevector(rows[q], rows[q + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    // b[0], b[1], b[2], b[3]: rows 0-3 at lanes (0, 4), (1, 5), (2, 6), (3, 7); b[4] .. b[7]
    // the same of rows 4-7.
    Lanes b[8];
    for (int h = 0; h < 8; h += 4) {
        b[h] = __builtin_shufflevector(a[h], a[h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        b[h + 2] = __builtin_shufflevector(a[h], a[h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        b[h + 1] = __builtin_shufflevector(a[h + 1], a[h + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        b[h + 3] = __builtin_shufflevector(a[h + 1], a[h + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int l = 0; l < 4; ++l) {
        const Lanes low = __builtin_shufflevector(b[l], b[l + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        const Lanes high = __builtin_shufflevector(b[l], b[l + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        __builtin_memcpy(to + kRev3[l] * step, &low, sizeof low);
        __builtin_memcpy(to + kRev3[l + 4] * step, &high, sizeof high);
    }
}

// The first three passes for eight consecutive j at a time (n >= 64), one j per lane; lane l
// of j0 lands at reverse(j0) + rev3(l) n/8.
__attribute__((target_clones("avx512f", "avx2", "default"))) void RealStartLanes(
    const double* x, double* re, double* im, const double* sine, const double* cosine, int n) {
    const int eighth = n / 8;
    const double c4 = cosine[n / 4];
    const double s4 = sine[n / 4];
    double c8[4];
    double s8[4];
    for (int k = 1; k < 4; ++k) {
        c8[k] = cosine[k * eighth];
        s8[k] = sine[k * eighth];
    }
    const Lanes zero = {};
    for (int j0 = 0; j0 < eighth; j0 += 8) {
        Lanes vr[8];
        Lanes vi[8];
        for (int q = 0; q < 8; ++q) {
            __builtin_memcpy(&vr[q], x + j0 + kRev3[q] * eighth, sizeof vr[q]);
            vi[q] = zero;
        }
        for (int q = 0; q < 8; q += 2) {
            UnitButterfly(vr, vi, q, q + 1);
        }
        for (int q = 0; q < 8; q += 4) {
            UnitButterfly(vr, vi, q, q + 2);
            Butterfly(vr, vi, q + 1, q + 3, c4, s4);
        }
        UnitButterfly(vr, vi, 0, 4);
        for (int k = 1; k < 4; ++k) {
            Butterfly(vr, vi, k, k + 4, c8[k], s8[k]);
        }
        const int r = SigFftReversed(j0, n);
        StoreColumns(vr, re + r, eighth);
        StoreColumns(vi, im + r, eighth);
    }
}

// Positions first .. last - 1 of one group with the general butterfly (lower halves at
// reLo/imLo, partners at reHi/imHi).
inline __attribute__((always_inline)) void RunButterflies(
    double* __restrict reLo, double* __restrict imLo, double* __restrict reHi,
    double* __restrict imHi, const double* __restrict c, const double* __restrict s, int first,
    int last) {
    for (int k = first; k < last; ++k) {
        const double tr = c[k] * reHi[k] - s[k] * imHi[k];
        const double ti = s[k] * reHi[k] + c[k] * imHi[k];
        reHi[k] = reLo[k] - tr;
        imHi[k] = imLo[k] - ti;
        reLo[k] = reLo[k] + tr;
        imLo[k] = imLo[k] + ti;
    }
}

// The runs of one pass (half span `half`; c and s hold the pass's factors by position). A run
// that starts at position 0 sweeps it with the general butterfly too, so the vector loop stays
// whole, and then redoes it from the kept inputs with the factor 1, as SigFft does it.
__attribute__((target_clones("avx512f", "avx2", "default"))) void RunPass(
    double* re, double* im, int half, const CSigFftPlanRun* runs, int count, const double* c,
    const double* s) {
    for (int r = 0; r < count; ++r) {
        const CSigFftPlanRun run = runs[r];
        double* reLo = re + run.base;
        double* imLo = im + run.base;
        double* reHi = reLo + half;
        double* imHi = imLo + half;
        const double lr = reLo[0];
        const double li = imLo[0];
        const double hr = reHi[0];
        const double hi = imHi[0];
        RunButterflies(reLo, imLo, reHi, imHi, c, s, run.first, run.last);
        if (run.first == 0) {
            reHi[0] = lr - hr;
            imHi[0] = li - hi;
            reLo[0] = lr + hr;
            imLo[0] = li + hi;
        }
    }
}

}  // namespace

void SigFft(double* re, double* im, const double* sine, const double* cosine, int n) {
    BitReverse(re, im, n);
    FirstTwoPasses(re, im, sine, cosine, n);
    SigFftPassesFrom(re, im, sine, cosine, n, 8);
}

// The permutation puts x[j + rev3(q) n/8] at position r + q (q = 0 .. 7, r = reverse(j),
// j < n/8), and the passes of span 2, 4 and 8 combine exactly those eight: they run here on
// registers, each element going through the same operations in the same order as in SigFft.
// Imaginary parts start as +0 and are carried through those operations, so even the signs of
// their zeros come out the same.
void SigFftRealStart(const double* x, double* re, double* im, const double* sine,
                     const double* cosine, int n) {
    const double zero = 0.0;
    if (n < 8) {
        for (int i = 0; i < n; ++i) {
            re[SigFftReversed(i, n)] = x[i];
            im[i] = zero;
        }
        FirstTwoPasses(re, im, sine, cosine, n);
        return;
    }
    if (n >= 64) {
        RealStartLanes(x, re, im, sine, cosine, n);
        return;
    }
    const int eighth = n / 8;
    const double c4 = cosine[n / 4];
    const double s4 = sine[n / 4];
    double c8[4];
    double s8[4];
    for (int k = 1; k < 4; ++k) {
        c8[k] = cosine[k * eighth];
        s8[k] = sine[k * eighth];
    }
    for (int j = 0; j < eighth; ++j) {
        double vr[8];
        double vi[8];
        for (int q = 0; q < 8; ++q) {
            vr[q] = x[j + kRev3[q] * eighth];
            vi[q] = zero;
        }
        for (int q = 0; q < 8; q += 2) {
            UnitButterfly(vr, vi, q, q + 1);
        }
        for (int q = 0; q < 8; q += 4) {
            UnitButterfly(vr, vi, q, q + 2);
            Butterfly(vr, vi, q + 1, q + 3, c4, s4);
        }
        UnitButterfly(vr, vi, 0, 4);
        for (int k = 1; k < 4; ++k) {
            Butterfly(vr, vi, k, k + 4, c8[k], s8[k]);
        }
        const int r = SigFftReversed(j, n);
        for (int q = 0; q < 8; ++q) {
            re[r + q] = vr[q];
            im[r + q] = vi[q];
        }
    }
}

// Every butterfly of a pass touches its own pair of elements, so any visiting order performs
// exactly the same operations and gives bit-identical results. Positions are taken in chunks
// whose twiddle factors are first gathered into small contiguous arrays; the groups are then
// swept with the chunk's positions innermost, which the compiler turns into vector code.
void SigFftPassesFrom(double* re, double* im, const double* sine, const double* cosine, int n,
                      int span) {
    constexpr int kChunk = 64;
    double chunkCos[kChunk];
    double chunkSin[kChunk];
    for (int le = span, h = span / 2; le <= n; le *= 2, h *= 2) {
        const int step = n / le;
        for (int first = 0; first < h; first += kChunk) {
            const int count = h - first < kChunk ? h - first : kChunk;
            // The last pass reads the tables with stride 1: no need to gather.
            const double* c = cosine + first;
            const double* s = sine + first;
            if (step != 1) {
                for (int k = 0; k < count; ++k) {
                    chunkCos[k] = cosine[(first + k) * step];
                    chunkSin[k] = sine[(first + k) * step];
                }
                c = chunkCos;
                s = chunkSin;
            }
            PassChunk(re, im, n, le, h, first, count, c, s);
        }
    }
}

void CSigFftPlan::Plan(int n, const std::vector<bool>& wanted) {
    m_nLength = n;
    m_sine.assign(n, 0.0);
    m_cosine.assign(n, 0.0);
    SigFftTables(m_sine.data(), m_cosine.data(), n);
    m_passes.clear();
    // From the last pass back: a butterfly is needed when either of its outputs is, and then
    // both of its inputs are.
    std::vector<bool> needed(wanted.begin(), wanted.end());
    for (int span = n; span >= 16; span /= 2) {
        Pass pass;
        pass.half = span / 2;
        const int step = n / span;
        for (int k = 0; k < pass.half; ++k) {
            pass.cosine.push_back(m_cosine[k * step]);
            pass.sine.push_back(m_sine[k * step]);
        }
        for (int base = 0; base < n; base += span) {
            int k = 0;
            while (k < pass.half) {
                const int first = k;
                while (k < pass.half && (needed[base + k] || needed[base + pass.half + k])) {
                    needed[base + k] = true;
                    needed[base + pass.half + k] = true;
                    ++k;
                }
                if (k > first) {
                    pass.runs.push_back({base, first, k});
                }
                while (k < pass.half && !needed[base + k] && !needed[base + pass.half + k]) {
                    ++k;
                }
            }
        }
        m_passes.push_back(std::move(pass));
    }
    std::reverse(m_passes.begin(), m_passes.end());
}

void CSigFftPlan::Transform(const double* x, double* re, double* im) const {
    SigFftRealStart(x, re, im, m_sine.data(), m_cosine.data(), m_nLength);
    for (const Pass& pass : m_passes) {
        RunPass(re, im, pass.half, pass.runs.data(), static_cast<int>(pass.runs.size()),
                pass.cosine.data(), pass.sine.data());
    }
}

}  // namespace zv
