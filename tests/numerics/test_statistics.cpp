/*
 * Checks descriptive statistics, outlier counts, t tests, the signed rank test, correlations and
 * covariance matrices on samples small enough to work out by hand. Most tests feed vectors from
 * makevector to a routine and compare the returned float, or the fields of a result record, with
 * the hand value. The two-sample tests reduce each pair to a difference first, so shifted or
 * identical samples are edge cases of their own. Data that leave a statistic undefined must raise
 * a specific error text, while identical samples in the signed rank test give a defined result.
 */
#include "numerics/statistics.h"

#include "numerics/cancel.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "tests/numerics/fixtures.h"
#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using fixtures::expect_raises;

// The sample 2, 4, 4, 4, 5, 5, 7, 9: mean 5, variance 32/7, geometric mean 201600^(1/8).
TEST(statistics, DescriptiveValuesOfAFixedSample)
{
    const Tnumvector v = makevector({4, 9, 2, 5, 4, 7, 4, 5});
    struct Case { const char* what; float value; double expected; };
    // Sorted, the halves are 2, 4, 4, 4 and 5, 5, 7, 9, with medians 4 and 6; the dispersion is (6
    // - 4) / (6 + 4) = 0.2. The variance divides by n - 1: (232 - 40^2 / 8) / 7 = 32/7.
    const Case cases[] = {
        {"min", vectormin(v), 2},
        {"max", vectormax(v), 9},
        {"sum", vectorsum(v), 40},
        {"sum of squares", sumofsquares(v), 232},
        {"mean", vectormean(v), 5},
        {"variance", vectorvariance(v), 32.0 / 7},
        {"standard deviation", standarddeviation(v), 2.1380899353},
        {"covariance with itself", vectorcovariance(v, v), 32.0 / 7},
        {"geometric mean", geometricmean(v), 4.6032155960},
        {"geometric sd", geometricsd(v), 1.5178279461},
        {"median", vectormedian(v), 4.5},
        {"lower quartile", lowerquartile(v), 4},
        {"upper quartile", upperquartile(v), 6},
        {"quartile dispersion", quartiledispersion(v), 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance is relative above 1 and absolute below it. For the sum of squares it is
        // 232 * 2e-6, about 4.6e-4, since a float cannot hold 2e-6 at that size.
        EXPECT_NEAR(c.value, c.expected, 2e-6 * std::max(1.0, std::abs(c.expected)));
    }
    Tsummary s;
    summarize(v, s);
    EXPECT_EQ(s.mean, 5);
    EXPECT_NEAR(s.sd, 2.1380899353, 1e-6);
    EXPECT_EQ(s.n, 8u);
    EXPECT_TRUE(allpositive(v));
    EXPECT_TRUE(allnonnegative(makevector({0, 1})));
    // Zero is what separates the two predicates: it is nonnegative but not positive.
    EXPECT_FALSE(allpositive(makevector({0, 1})));
    EXPECT_TRUE(allnegative(makevector({-1, -0.5f})));
}

TEST(statistics, MediansAndQuartilesOfOddAndEvenCounts)
{
    EXPECT_EQ(vectormedian(makevector({3, 1, 2})), 2);
    EXPECT_EQ(vectormedian(makevector({4, 1, 3, 2})), 2.5);
    // A quartile is the median of one half: 1, 2, 3, 4 gives 2.5 and 5, 6, 7, 8 gives 6.5.
    EXPECT_EQ(lowerquartile(makevector({1, 2, 3, 4, 5, 6, 7, 8})), 2.5);
    EXPECT_EQ(upperquartile(makevector({8, 7, 6, 5, 4, 3, 2, 1})), 6.5);
    // With an odd count the middle value belongs to both halves: 1, 2, 3 gives 2 and 3, 4, 5 gives
    // 4. Leaving it out would give 1.5 and 4.5.
    EXPECT_EQ(lowerquartile(makevector({1, 2, 3, 4, 5})), 2);
    EXPECT_EQ(upperquartile(makevector({1, 2, 3, 4, 5})), 4);
}

// Sorting a NaN broke the sort's ordering rule (undefined behaviour, a crash at worst).
TEST(statistics, NotANumberHasNoMedian)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    expect_raises([&] { vectormedian(makevector({3, nan, 2})); }, "Invalid element in array");
    expect_raises([&] { lowerquartile(makevector({nan, 1, 2, 3})); }, "Invalid element in array");
}

TEST(countoutliers, CountsBelowAndAboveByEachCriterion)
{
    struct Case { const char* what; Tnumvector v; char criterion; std::uint32_t low, high; };
    // For 1, 2, 3, 4, 100 the quartiles are 2 and 4, so M accepts -1 to 7 and X accepts -4 to 10;
    // a 9 is therefore an outlier for M but not for X. In the Chauvenet row the mean is 1.9 and
    // the deviation about 2.85, so 10 lies 2.85 deviations out. About 0.04 such values are
    // expected among ten, below the limit of one half.
    const Case cases[] = {
        {"M: beyond 1.5 interquartile ranges", makevector({1, 2, 3, 4, 100}), 'M', 0, 1},
        {"X: beyond 3", makevector({-100, 2, 3, 4, 9}), 'X', 1, 0},
        {"X keeps what M drops", makevector({1, 2, 3, 4, 9}), 'X', 0, 0},
        {"C: Chauvenet", makevector({1, 1, 1, 1, 1, 1, 1, 1, 1, 10}), 'C', 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts start at a value no row expects, so the side without outliers has to be set
        // to 0 as well.
        std::uint32_t low = 99, high = 99;
        countoutliers(c.v, c.criterion, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(ttests, StatisticDegreesOfFreedomAndPValues)
{
    Ttestresult r;
    // The summary holds mean, standard deviation and count, and the last argument is the mean to
    // test against: t = (1 - 0) / (2 / sqrt(16)) = 2.
    ttestfromsummary({1, 2, 16}, r, 0);
    EXPECT_FLOAT_EQ(r.statistic, 2);
    EXPECT_EQ(r.df, 15);
    EXPECT_NEAR(r.twosided, 0.0639450073, 2e-6);
    EXPECT_NEAR(r.onesided, 0.0319725036, 2e-6);

    // Differences 0, -1, 1, -1, -2: mean -0.6, standard deviation sqrt(1.3).
    pairedttest(makevector({1, 2, 3, 4, 5}), makevector({1, 3, 2, 5, 7}), r);
    // The statistic keeps the sign of first minus second: -0.6 / (sqrt(1.3) / sqrt(5)) = -1.1767.
    // Four degrees of freedom remain from five pairs.
    EXPECT_NEAR(r.statistic, -1.1766968108, 1e-6);
    EXPECT_EQ(r.df, 4);
    EXPECT_NEAR(r.twosided, 0.3045587847, 2e-6);   // from |t|
    EXPECT_NEAR(r.onesided, 0.3045587847 / 2, 2e-6);

    onesamplettest(makevector({1, 2, 3}), r, 2);
    // The sample mean equals the tested mean, so t is exactly 0 and the two-sided p is 1.
    EXPECT_EQ(r.statistic, 0);
    EXPECT_NEAR(r.twosided, 1, 1e-6);
}

// Differences 1, -2, 3, 4 rank 1..4: W+ = 8, W- = 2, z = (2 - 5) / sqrt(7.5).
TEST(signedranktest, RanksTheSignedDifferences)
{
    Tsignedrankresult r;
    signedranktest(makevector({2, 0, 4, 9}), makevector({1, 2, 1, 5}), r);
    EXPECT_EQ(r.wplus, 8);
    EXPECT_EQ(r.wminus, 2);
    EXPECT_EQ(r.statistic, 2);
    // For n = 4 the expected rank sum is 4 * 5 / 4 = 5 and its variance 4 * 5 * 9 / 24 = 7.5.
    EXPECT_NEAR(r.z, -1.0954451150, 1e-6);
    EXPECT_NEAR(r.twosided, 0.2733216783, 2e-6);
    EXPECT_NEAR(r.onesided, 0.1366608391, 2e-6);

    // The differences are -1, 2, -3, -4, so W+ = 2 and W- = 8. The sign of z follows W-: (8 - 5) /
    // sqrt(7.5), although the smaller sum is 2.
    signedranktest(makevector({1, 2, 3, 4}), makevector({2, 0, 6, 8}), r);   // W+ < W-: z turns positive
    EXPECT_NEAR(r.z, 1.0954451150, 1e-6);

    // A zero difference carries no sign: adding one changes nothing.
    Tsignedrankresult with_zero;
    signedranktest(makevector({2, 0, 4, 9, 7}), makevector({1, 2, 1, 5, 7}), with_zero);
    signedranktest(makevector({2, 0, 4, 9}), makevector({1, 2, 1, 5}), r);
    EXPECT_EQ(with_zero.statistic, r.statistic);
    EXPECT_EQ(with_zero.z, r.z);
    // The one-sample form takes differences from 5, which are 1, -2, 3, 4 again, and returns only
    // the smaller rank sum.
    EXPECT_EQ(signedrankstatistic(makevector({6, 3, 8, 9}), 5), 2);
}

// Counting zero differences as positive made two identical samples look significantly different.
TEST(signedranktest, IdenticalSamplesShowNoDifference)
{
    Tsignedrankresult r;
    const Tnumvector a = makevector({3, 1, 4, 1, 5, 9, 2, 6});
    // All differences are zero, so no pair is left to rank. The general formula for z would be 0 /
    // 0; the result has to be z = 0 with p values 1 and 0.5.
    signedranktest(a, a, r);
    EXPECT_EQ(r.wplus, 0);
    EXPECT_EQ(r.wminus, 0);
    EXPECT_EQ(r.statistic, 0);
    EXPECT_EQ(r.z, 0);
    EXPECT_EQ(r.twosided, 1);
    EXPECT_EQ(r.onesided, 0.5);
    EXPECT_EQ(significancestars(r.twosided), "");
}

TEST(correlation, CoefficientsAndTheirTests)
{
    // The products of the deviations sum to 6 and their squares to 10 and 6, so r = 6 / sqrt(60) =
    // 0.7746.
    EXPECT_NEAR(pearsoncorrelation(makevector({1, 2, 3, 4, 5}), makevector({2, 4, 5, 4, 5})), 0.7745966692, 1e-6);
    EXPECT_EQ(pearsoncorrelation(makevector({1, 2, 3}), makevector({2, 4, 6})), 1);
    EXPECT_EQ(spearmancorrelation(makevector({1, 2, 3}), makevector({3, 2, 1})), -1);
    // With ties the corrected coefficient is Pearson's of the mean ranks.
    EXPECT_NEAR(spearmancorrelation(makevector({1, 2, 2, 3, 5}), makevector({2, 1, 4, 4, 9})), 0.7631578947, 1e-6);

    Ttestresult t;
    // t = r * sqrt((n - 2) / (1 - r^2)) = 0.5 * sqrt(8 / 0.75) = 1.633. With r = 1 the divisor is
    // 0, which is why the perfect coefficient needs a case of its own.
    pearsontest(10, t, 0.5f);
    EXPECT_NEAR(t.statistic, 1.6329931619, 1e-6);
    EXPECT_EQ(t.df, 8);
    EXPECT_NEAR(t.twosided, 0.1411132813, 2e-6);
    spearmantest(10, t, 1);   // a perfect coefficient stays finite
    EXPECT_GT(t.statistic, 1e6);
    EXPECT_EQ(t.twosided, 0);
}

TEST(significancestars, ThresholdsAndRange)
{
    struct Case { float p; const char* stars; };
    // The limits are strict: 0.001 itself gets two stars, not three, and 0.05 gets none. Both ends
    // of the range, 0 and 1, are legal p values.
    const Case cases[] = {{0.0009f, "***"}, {0.001f, "**"}, {0.0099f, "**"}, {0.04f, "*"},
                          {0.05f, ""},      {1, ""},          {0, "***"}};
    for (const Case& c : cases) EXPECT_EQ(significancestars(c.p), c.stars) << c.p;
    expect_raises([] { significancestars(-0.1f); }, "Invalid argument");
    expect_raises([] { significancestars(1.5f); }, "Invalid argument");
}

// Data that leave a statistic undefined raise instead of giving inf or NaN.
TEST(statistics, DegenerateDataRaise)
{
    const Tnumvector empty(3), one = makevector({2}), constant = makevector({4, 4, 4, 4});
    const Tnumvector ramp = makevector({1, 2, 3, 4});
    // Left unset on purpose of the table below: each call that receives them has to raise before a
    // count is of use.
    std::uint32_t low, high;
    Ttestresult t;
    Tsignedrankresult w;
    Tnummatrix result(3, 3);
    struct Case { const char* what; std::function<void()> call; const char* text; };
    // Each row breaks one condition. In the paired t test both samples vary, but every difference
    // is -1, so the deviation in the divisor is 0. Quartiles of -1 and 1 sum to 0, which is the
    // divisor of the dispersion. Two pairs leave a correlation test no degrees of freedom.
    const Case cases[] = {
        {"mean of nothing", [&] { vectormean(empty); }, "Invalid argument"},
        {"min of nothing", [&] { vectormin(empty); }, "Invalid argument"},
        {"median of nothing", [&] { vectormedian(empty); }, "Invalid argument"},
        {"variance of one", [&] { vectorvariance(one); }, "Invalid argument"},
        {"geometric sd of one", [&] { geometricsd(one); }, "Invalid argument"},
        {"signed rank of nothing", [&] { signedrankstatistic(empty, 0); }, "Invalid argument"},
        {"unequal pairs", [&] { pearsoncorrelation(ramp, one); }, "Arrays of incompatible dimension"},
        {"unequal signed-rank pairs", [&] { signedranktest(ramp, one, w); }, "Arrays of incompatible dimension"},
        {"lower-case criterion", [&] { countoutliers(ramp, 'm', low, high); }, "Invalid argument"},
        {"logarithm of 0", [&] { geometricmean(makevector({1, 0})); }, "Invalid element in array"},
        {"quartiles summing to 0", [&] { quartiledispersion(makevector({-1, 1})); }, "Could not evaluate operation"},
        {"t test of constant data", [&] { onesamplettest(constant, t, 0); }, "Array has no variation"},
        {"t test of a summary of one", [&] { ttestfromsummary({1, 1, 0}, t, 0); }, "Invalid argument"},
        {"paired t test of shifted data", [&] { pairedttest(ramp, makevector({2, 3, 4, 5}), t); }, "Array has no variation"},
        {"Chauvenet on constant data", [&] { countoutliers(constant, 'C', low, high); }, "Array has no variation"},
        {"Pearson, first constant", [&] { pearsoncorrelation(constant, ramp); }, "Array has no variation"},
        {"Pearson, second constant", [&] { pearsoncorrelation(ramp, constant); }, "Array has no variation"},
        {"Spearman, constant", [&] { spearmancorrelation(ramp, constant); }, "Array has no variation"},
        {"correlation test of 2 pairs", [&] { pearsontest(2, t, 0.5f); }, "Invalid argument"},
        {"coefficient beyond 1", [&] { spearmantest(5, t, 1.01f); }, "Invalid argument"},
        {"covariance of one observation", [&] { covariancematrix(makematrix({{1, 2}}), result); }, "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_raises(c.call, c.text);
    }
}

// D = (1, 2), (2, 4), (3, 7): variances 1 and 19/3, covariance 5/2.
TEST(covariancematrix, HandComputedMatricesInEveryForm)
{
    for (std::uint8_t form : {1, 2, 3}) {
        SCOPED_TRACE("form " + std::to_string(form));
        const Tnummatrix d = makematrix({{1, 2}, {2, 4}, {3, 7}}, form);
        Tnummatrix c(2, 2);
        // The result matrix takes the same storage form as the data, so reading and writing are
        // both covered for each form.
        c.setstorageform(form);
        // The column means are 2 and 13/3. The products of the deviations are 7/3, 0 and 8/3,
        // which sum to 5, and dividing by n - 1 = 2 gives 2.5.
        covariancematrix(d, c);
        EXPECT_NEAR(c.getelement(1, 1), 1, 1e-6);
        EXPECT_NEAR(c.getelement(1, 2), 2.5, 1e-6);
        EXPECT_NEAR(c.getelement(2, 1), 2.5, 1e-6);
        EXPECT_NEAR(c.getelement(2, 2), 19.0 / 3, 1e-5);
        // The covariances in c are overwritten by the correlations; the off-diagonal is 2.5 /
        // sqrt(1 * 19/3) = 0.9934.
        correlationmatrix(d, c);
        EXPECT_NEAR(c.getelement(1, 1), 1, 1e-6);
        EXPECT_NEAR(c.getelement(2, 1), 0.9933992678, 1e-6);
        EXPECT_NEAR(c.getelement(1, 2), 0.9933992678, 1e-6);
    }
}

TEST(correlationmatrix, ConstantColumnRaisesBeforeAnythingIsWritten)
{
    Tnummatrix r(2, 2);
    // A single marker element makes usedrows 1. Any write by the failing call would change the 7
    // or enlarge the used part.
    r.setelement(1, 1, 7);
    expect_raises([&] { correlationmatrix(makematrix({{1, 5}, {2, 5}, {3, 5}}), r); }, "Array has no variation");
    EXPECT_EQ(r.usedrows, 1u);
    EXPECT_EQ(r.getelement(1, 1), 7);
    Tnummatrix small(1, 1);
    // Two columns need a 2 by 2 result; a target with room for only 1 by 1 is refused, not
    // resized.
    expect_raises([&] { covariancematrix(makematrix({{1, 5}, {2, 6}}), small); }, "Range check error");
}

TEST(covariancematrix, CancelAfterTheFirstRowLeavesTheRestAtZero)
{
    Tnummatrix c(2, 2);
    {
        // The request to cancel is true from the start, yet the first row is still finished. The
        // inner block ends the cancellation before the results are checked.
        const ScopedCancel cancel([] { return true; });
        covariancematrix(makematrix({{1, 2}, {2, 4}, {3, 7}}), c);
    }
    EXPECT_NEAR(c.getelement(1, 1), 1, 1e-6);
    EXPECT_NEAR(c.getelement(2, 1), 2.5, 1e-6);   // mirrored from row 1
    // A complete run would put the variance 19/3 here, so the 0 shows that the second row was not
    // computed.
    EXPECT_EQ(c.getelement(2, 2), 0);
}
