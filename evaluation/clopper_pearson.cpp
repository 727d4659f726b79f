/*
 * Computes the regularized incomplete beta function and its inverse through Boost.Math, and builds
 * the two-sided Clopper-Pearson interval from the inverse. Both functions check their arguments
 * before calling Boost. If a or b is not above zero, or x or p is NaN, they return NaN. An x or p
 * at or beyond either end of [0, 1] is clamped to 0 or 1 without calling Boost.
 */
#include "clopper_pearson.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <limits>

namespace zv {
namespace {

// Errors come back as NaN instead of exceptions: the callers check their arguments first, and a
// figure that cannot be computed must never pass for a number.
using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

}  // namespace

double RegularizedIncompleteBeta(double a, double b, double x) {
    if (!(a > 0.0) || !(b > 0.0) || std::isnan(x)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x <= 0.0) {
        return 0.0;
    }
    if (x >= 1.0) {
        return 1.0;
    }
    return boost::math::ibeta(a, b, x, Quiet());
}

double InverseRegularizedIncompleteBeta(double a, double b, double p) {
    if (!(a > 0.0) || !(b > 0.0) || std::isnan(p)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (p <= 0.0) {
        return 0.0;
    }
    if (p >= 1.0) {
        return 1.0;
    }
    return boost::math::ibeta_inv(a, b, p, Quiet());
}

// Out-of-range counts return the default interval [0, 1].
CRateInterval ClopperPearson(int k, int n, double confidence) {
    CRateInterval interval;
    if (n <= 0 || k < 0 || k > n) {
        return interval;
    }
    const double alpha = 1.0 - confidence;
    // The lower bound is the alpha/2 quantile of Beta(k, n-k+1). At k = 0 that would need a = 0,
    // which gives NaN, so the bound is set to 0. For example, k = 0, n = 10 at 0.95 gives low 0,
    // and high is the 0.975 quantile of Beta(1, 10): 1 - 0.025^0.1, about 0.308.
    interval.m_dLow = k == 0 ? 0.0 : InverseRegularizedIncompleteBeta(k, n - k + 1, alpha / 2.0);
    interval.m_dHigh =
        k == n ? 1.0 : InverseRegularizedIncompleteBeta(k + 1, n - k, 1.0 - alpha / 2.0);
    return interval;
}

}  // namespace zv
