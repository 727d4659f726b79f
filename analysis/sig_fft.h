// Radix-2 decimation-in-time transform over separate real and imaginary arrays.
#pragma once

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

}  // namespace zv
