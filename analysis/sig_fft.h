// Radix-2 decimation-in-time transform over separate real and imaginary arrays.
#pragma once

#include <vector>

namespace zv {

// The transform works on lengths that are whole powers of two.
constexpr bool IsPowerOfTwo(int n) {
    return n >= 1 && (n & (n - 1)) == 0;
}

// Fills entries 0 .. n-1 of the sine and cosine tables for block length n
// (angle step -2*pi/n).
void SigFftTables(double* sine, double* cosine, int n);

// Forward, unscaled, in-place transform of n points; n must be a power of two.
// Reads only table entries below n/2.
void SigFft(double* re, double* im, const double* sine, const double* cosine, int n);

// The transform in two steps for real input x (imaginary parts zero), bit-identical to SigFft:
// SigFftRealStart leaves re and im as SigFft has them after its permutation and its passes of
// span 2, 4 and 8 (reading x in place of the permutation), and SigFftPassesFrom with span 16
// does the remaining passes.
void SigFftRealStart(const double* x, double* re, double* im, const double* sine,
                     const double* cosine, int n);
// The butterfly passes of span `span` and longer.
void SigFftPassesFrom(double* re, double* im, const double* sine, const double* cosine, int n,
                      int span);

// Butterflies first .. last - 1 of the group of a pass that starts at base.
struct CSigFftPlanRun {
    int base;
    int first;
    int last;
};

// The transform of real input for a caller that reads only some bins. Butterflies of the passes
// of span 16 and longer whose outputs lead to none of those bins are skipped; every other one
// does what it does in SigFft, so each bin asked for gets exactly SigFft's bits. The entries of
// the bins not asked for hold values of no meaning.
class CSigFftPlan {
public:
    // n a power of two; wanted has n entries, wanted[b] asks for bin b.
    void Plan(int n, const std::vector<bool>& wanted);
    int GetLength() const { return m_nLength; }
    // x, re and im have GetLength() entries.
    void Transform(const double* x, double* re, double* im) const;

private:
    struct Pass {
        int half;
        std::vector<double> cosine, sine;  // the pass's factors, position by position
        std::vector<CSigFftPlanRun> runs;
    };
    int m_nLength = 0;
    std::vector<double> m_sine, m_cosine;
    std::vector<Pass> m_passes;  // span 16 upward
};

}  // namespace zv
