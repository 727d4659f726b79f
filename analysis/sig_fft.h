// Radix-2 decimation-in-time transform over separate real and imaginary arrays.
#pragma once

namespace zv {

// Fills entries 0 .. n-1 of the sine and cosine tables for block length n
// (angle step -2*pi/n).
void SigFftTables(double* sine, double* cosine, int n);

// Forward, unscaled, in-place transform of n points; n must be a power of two.
// Reads only table entries below n/2.
void SigFft(double* re, double* im, const double* sine, const double* cosine, int n);

// The transform's butterfly passes alone, for input already in bit-reversed order:
// SigFft is the bit-reversal permutation followed by these passes.
void SigFftPasses(double* re, double* im, const double* sine, const double* cosine, int n);

// Position of element i after the bit-reversal permutation of n points (n a power of two).
int SigFftReversed(int i, int n);

}  // namespace zv
