#include "sig_fft.h"

#include <cmath>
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

void BitReverse(double* re, double* im, int n) {
    int j = 0;
    for (int i = 0; i < n - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int m = n / 2;
        while (j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

}  // namespace

// Every butterfly of a pass touches its own pair of elements, so visiting the groups in the
// outer loop (contiguous memory) performs exactly the same operations as the position-major
// order and gives bit-identical results.
void SigFft(double* re, double* im, const double* sine, const double* cosine, int n) {
    BitReverse(re, im, n);
    for (int le = 2, h = 1; le <= n; le *= 2, h *= 2) {
        const int step = n / le;
        for (int base = 0; base < n; base += le) {
            double* reLo = re + base;
            double* imLo = im + base;
            double* reHi = reLo + h;
            double* imHi = imLo + h;
            // k = 0: the factor is 1, the product is the partner itself.
            {
                const double tr = reHi[0];
                const double ti = imHi[0];
                reHi[0] = reLo[0] - tr;
                imHi[0] = imLo[0] - ti;
                reLo[0] = reLo[0] + tr;
                imLo[0] = imLo[0] + ti;
            }
            for (int k = 1, t = step; k < h; ++k, t += step) {
                const double c = cosine[t];
                const double s = sine[t];
                const double tr = c * reHi[k] - s * imHi[k];
                const double ti = s * reHi[k] + c * imHi[k];
                reHi[k] = reLo[k] - tr;
                imHi[k] = imLo[k] - ti;
                reLo[k] = reLo[k] + tr;
                imLo[k] = imLo[k] + ti;
            }
        }
    }
}

}  // namespace zv
