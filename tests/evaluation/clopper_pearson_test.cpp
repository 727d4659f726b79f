/*
 * Checks ClopperPearson's two-sided intervals against tabled values and against four-decimal
 * printed examples, including the case of no trials. It also checks the regularized incomplete
 * beta function and its inverse, whose quantiles the Clopper-Pearson bounds are.
 */
#include "evaluation/clopper_pearson.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zv {
namespace {

// Exact 95 % intervals as published in binomial tables (and computed to 40 digits).
TEST(ClopperPearson, MatchesTheTabledIntervals) {
    // k successes in n trials, with the expected lower and upper bounds. Zero successes give a low
    // bound of 0, and k equal to n gives a high bound of 1.
    struct Case {
        int k, n;
        double low, high;
    };
    const Case cases[] = {
        {0, 10, 0.0, 0.308497107819},
        {1, 10, 0.00252857854446, 0.445016117028},
        {5, 10, 0.187086028447, 0.812913971553},
        {10, 10, 0.691502892181, 1.0},
        {95, 100, 0.887165088895, 0.983568120818},
        {19, 20, 0.751267237228, 0.998734910502},
        {0, 30, 0.0, 0.115703308222},
        {57, 60, 0.860756753279, 0.989567670356},
    };
    for (const Case& c : cases) {
        const CRateInterval interval = ClopperPearson(c.k, c.n);
        EXPECT_NEAR(interval.m_dLow, c.low, 1e-9) << c.k << "/" << c.n;
        EXPECT_NEAR(interval.m_dHigh, c.high, 1e-9) << c.k << "/" << c.n;
    }
}

// The worked examples the README gives, to the four decimals it prints.
TEST(ClopperPearson, GivesTheWorkedExamplesToFourDecimals) {
    struct Case {
        int k, n;
        const char* printed;
    };
    const Case cases[] = {
        {9, 10, "0.5550 0.9975"}, {2, 10, "0.0252 0.5561"}, {20, 20, "0.8316 1.0000"},
        {1, 2, "0.0126 0.9874"},  {1, 3, "0.0084 0.9057"},  {2, 3, "0.0943 0.9916"},
    };
    for (const Case& c : cases) {
        const CRateInterval interval = ClopperPearson(c.k, c.n);
        char text[32];
        // Printing with %.4f checks that rounding gives exactly the printed digits, not just a
        // value within a tolerance.
        std::snprintf(text, sizeof text, "%.4f %.4f", interval.m_dLow, interval.m_dHigh);
        EXPECT_STREQ(text, c.printed) << c.k << "/" << c.n;
    }
}

TEST(ClopperPearson, NoTrialsLeaveTheWholeRange) {
    // With no trials the data rule nothing out, so the interval is exactly 0 to 1, compared
    // without tolerance.
    const CRateInterval interval = ClopperPearson(0, 0);
    EXPECT_EQ(interval.m_dLow, 0.0);
    EXPECT_EQ(interval.m_dHigh, 1.0);
}

TEST(RegularizedIncompleteBeta, MatchesKnownValuesOnBothSidesOfTheSwitch) {
    // Worked value: I_0.4(2,3) is the chance of at least 2 successes in 4 trials at p = 0.4. That
    // is 6·0.16·0.36 + 4·0.064·0.6 + 0.0256 = 0.3456 + 0.1536 + 0.0256 = 0.5248.
    EXPECT_NEAR(RegularizedIncompleteBeta(2, 3, 0.4), 0.5248, 1e-12);
    EXPECT_NEAR(RegularizedIncompleteBeta(0.5, 0.5, 0.3), 0.369010119565545, 1e-12);
    EXPECT_NEAR(RegularizedIncompleteBeta(10, 20, 0.6), 0.998477777826913, 1e-12);
    // At x = 0 and x = 1 the function is exactly 0 and 1.
    EXPECT_EQ(RegularizedIncompleteBeta(3, 4, 0.0), 0.0);
    EXPECT_EQ(RegularizedIncompleteBeta(3, 4, 1.0), 1.0);
    // Inverting the value from the first check returns x = 0.4, so the inverse undoes the forward
    // function.
    EXPECT_NEAR(InverseRegularizedIncompleteBeta(2, 3, 0.5248), 0.4, 1e-12);
}

}  // namespace
}  // namespace zv
