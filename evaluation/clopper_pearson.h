// Exact binomial confidence intervals for the rates of detection and false alarm.
#pragma once

namespace zv {

// The regularized incomplete beta function I_x(a, b), for a, b > 0 and x in [0, 1] (Boost.Math);
// NaN for arguments outside those ranges.
double RegularizedIncompleteBeta(double a, double b, double x);

// The x in [0, 1] with I_x(a, b) = p; NaN for a or b not above 0 or p NaN.
double InverseRegularizedIncompleteBeta(double a, double b, double p);

struct CRateInterval {
    double m_dLow = 0.0;
    double m_dHigh = 1.0;
};

// The two-sided Clopper-Pearson interval of a rate with k successes in n trials at the given
// confidence (0.95 for 95 %): the rates for which k or more (k or fewer) successes have a
// probability of at least half the rest. n = 0 gives the whole of [0, 1].
CRateInterval ClopperPearson(int k, int n, double confidence = 0.95);

}  // namespace zv
