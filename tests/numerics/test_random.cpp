/*
 * Checks the random samplers statistically, by replaying their algorithm, and at the edges of
 * their parameter ranges. The samplers share one generator, so what a draw returns depends on the
 * last seed and on the draws made since. Tests that compare exact values therefore reseed first
 * and then draw in a fixed order.
 */
#include "numerics/random.h"

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The infinite starting values let the first draw replace both extremes.
struct Moments { double mean = 0, variance = 0; double min = INFINITY, max = -INFINITY; };

// Keeps the draws so that a second pass can sum squared deviations from the finished mean. The
// division by n - 1 needs n of at least 2.
Moments moments_of(int n, const std::function<float()>& draw)
{
    std::vector<double> x(n);
    Moments m;
    for (double& v : x) {
        v = draw();
        m.mean += v;
        m.min = std::min(m.min, v);
        m.max = std::max(m.max, v);
    }
    m.mean /= n;
    for (double v : x) m.variance += (v - m.mean) * (v - m.mean);
    m.variance /= n - 1;
    return m;
}

}  // namespace

// Each sampler is checked against its exact mean and variance over a seeded run; the mean is
// allowed five standard errors, the variance ten percent.
TEST(randomdraws, MomentsMatchTheirDistribution)
{
    const int n = 200000;
    const double lognormal_mean = std::exp(0.125);
    const double lognormal_variance = (std::exp(0.25) - 1) * std::exp(0.25);
    struct Case {
        const char* what; std::function<float()> draw; double mean, variance, lower, upper;
    };
    // For drawvalue the arguments are kind, spread and centre: (2, 3, 3.5) has width 3 around 3.5,
    // hence bounds 2 to 5 and variance 9 / 12 = 0.75. The negative lognormal centre mirrors the
    // distribution, so its draws stay below 0.
    const Case cases[] = {
        {"unit", randomunit, 0.5, 1.0 / 12, 0, 1},
        {"uniform(2, 5)", [] { return randomuniform({2, 5}); }, 3.5, 0.75, 2, 5},
        {"triangular(0, 4)", [] { return randomtriangular({0, 4}); }, 2, 4.0 / 6, 0, 4},
        {"normal(10, 2)", [] { return randomnormal({10, 2}); }, 10, 4, -INFINITY, INFINITY},
        {"lognormal(0, 0.5)", [] { return randomlognormal({0, 0.5f}); }, lognormal_mean, lognormal_variance,
         0, INFINITY},
        {"drawvalue normal", [] { return drawvalue(1, 2, 10); }, 10, 4, -INFINITY, INFINITY},
        {"drawvalue uniform", [] { return drawvalue(2, 3, 3.5f); }, 3.5, 0.75, 2, 5},
        {"drawvalue triangular", [] { return drawvalue(3, 4, 2); }, 2, 4.0 / 6, 0, 4},
        {"drawvalue lognormal keeps the mean", [] { return drawvalue(4, 0.5f, -3); }, -3,
         9 * (std::exp(0.25) - 1), -INFINITY, 0},
    };
    // Seeded once for the whole table, so adding or reordering cases changes the numbers later
    // cases see.
    seedrandom(20240611);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Moments m = moments_of(n, c.draw);
        EXPECT_NEAR(m.mean, c.mean, 5 * std::sqrt(c.variance / n));
        EXPECT_NEAR(m.variance, c.variance, 0.1 * c.variance);
        EXPECT_GE(m.min, c.lower);
        // Strict, so the upper bound itself must not be drawn; with INFINITY it still rejects an
        // infinite draw.
        EXPECT_LT(m.max, c.upper);
    }
}

TEST(randomdraws, SeedingRepeatsTheRun)
{
    seedrandom(7);
    const float a = randomunit(), b = randomnormal({0, 1});
    seedrandom(7);
    EXPECT_EQ(randomunit(), a);
    EXPECT_EQ(randomnormal({0, 1}), b);
}

TEST(randomdraws, FirstDrawOfARunSeedsFromTheClock)
{
    resetrandom();
    EXPECT_FALSE(randomseeded());
    randomunit();
    EXPECT_TRUE(randomseeded());
}

// The second deviate of the polar pair is kept for the next normal draw, whose own
// parameters scale it; a reseed (as at start-up) drops it.
TEST(randomnormal, TwoDrawsShareOnePolarPair)
{
    seedrandom(99);
    double w1, w2, s;
    // Repeats the sampler's rejection loop on the same stream, w1 before w2. Zero is rejected
    // because s is a divisor and a logarithm's argument.
    do {
        w1 = 2.0 * randomunit() - 1;
        w2 = 2.0 * randomunit() - 1;
        s = w1 * w1 + w2 * w2;
    } while (!(s > 0 && s < 1));
    const double f = std::sqrt(-2 * std::log(s) / s);
    // Marks the stream position just after the accepted pair.
    const float after_pair = randomunit();

    seedrandom(99);
    // The deviate from w2 comes out first; the one from w1 is kept.
    EXPECT_NEAR(randomnormal({5, 2}), 5 + 2 * w2 * f, 1e-5);
    EXPECT_NEAR(randomnormal({-1, 3}), -1 + 3 * static_cast<float>(w1 * f), 1e-5);
    EXPECT_EQ(randomunit(), after_pair);   // the second draw took no uniform numbers
}

TEST(randomdraws, DegenerateAndInvalidRecords)
{
    EXPECT_EQ(randomtriangular({3, 3}), 3);   // zero width: the mode, not a failure
    EXPECT_EQ(randomuniform({3, 3}), 3);
    EXPECT_EQ(drawvalue(3, 0, 7), 7);
    EXPECT_EQ(drawvalue(0, 5, 7), 7);
    EXPECT_EQ(drawvalue(4, 0.5f, 0), 0);   // no logarithm of 0
    // An unknown kind yields 0 instead of throwing.
    EXPECT_EQ(drawvalue(9, 1, 7), 0);
    const std::function<void()> calls[] = {
        [] { randomuniform({2, 1}); },   [] { randomtriangular({2, 1}); },
        [] { randomnormal({0, 0}); },    [] { randomlognormal({0, -1}); },
        [] { drawvalue(1, -1, 5); },
    };
    for (const auto& call : calls) EXPECT_THROW(call(), EInvalidArgument);
}
