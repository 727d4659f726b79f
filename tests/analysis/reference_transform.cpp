/*
 * Runs an in-place radix-2 transform over n complex points held as separate real and imaginary
 * arrays. It first reorders the points by bit reversal, then runs log2(n) butterfly passes that
 * take twiddles from the caller's sine and cosine tables at index k times n/le. The index
 * arithmetic assumes n is a power of two; with n of 1 neither phase does anything.
 */
#include "reference_transform.h"

namespace zv::testing {

void ReferenceFft(double* re, double* im, const double* sine, const double* cosine, int n) {
    int j = 0;
    for (int i = 0; i <= n - 2; ++i) {
        if (i < j) {
            double t = re[i];
            re[i] = re[j];
            re[j] = t;
            t = im[i];
            im[i] = im[j];
            im[j] = t;
        }
        int m = n / 2;
        while (j >= m) {
            j = j - m;
            m = m / 2;
        }
        j = j + m;
    }
    int passes = 0;
    for (int rest = n; rest > 1; rest /= 2) {
        ++passes;
    }
    int le = 2;
    int h = 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int step = n / le;
        for (int k = 0; k < h; ++k) {
            const int t = k * step;
            for (int i = k; i < n; i += le) {
                const int p = i + h;
                double tr;
                double ti;
                // At twiddle index 0 the partner value is used as it is, so no table entry is
                // multiplied into it.
                if (k == 0) {
                    tr = re[p];
                    ti = im[p];
                } else {
                    tr = cosine[t] * re[p] - sine[t] * im[p];
                    ti = sine[t] * re[p] + cosine[t] * im[p];
                }
                re[p] = re[i] - tr;
                im[p] = im[i] - ti;
                re[i] = re[i] + tr;
                im[i] = im[i] + ti;
            }
        }
        le = 2 * le;
        h = 2 * h;
    }
}

}  // namespace zv::testing
