// The numbers of the structural analysis: stability by the dense and the sparse route, the
// covariance and correlation of a table's columns, and the principal components by the
// symmetric eigensolver against the numerics' singular value decomposition.
#include "analysis/structuralmath.h"

#include "analysis/structural.h"
#include "numerics/errors.h"
#include "numerics/spectral.h"
#include "tests/numerics/randomloop.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

Tnummatrix sparse(std::uint32_t rows, std::uint32_t columns)
{
    Tnummatrix m;
    m.setstorageform(2);
    m.setcapacity(rows, columns);
    m.setsize(rows, columns);
    return m;
}

// A = [[1, 0], [-0.5, 1]]: det 1, A^-1 = [[1, 0], [0.5, 1]]; the 1-, Frobenius and infinity
// norms are 1.5 for both, the singular values 1.2808 and 0.7808, the eigenvalues 1 and 1.
Tnummatrix fixture()
{
    Tnummatrix a = sparse(2, 2);
    a.setelement(1, 1, 1);
    a.setelement(2, 1, -0.5);
    a.setelement(2, 2, 1);
    return a;
}

// Singular: the second column is twice the first. [[1, 2], [2, 4]] has singular values 5 and 0.
Tnummatrix singularfixture()
{
    Tnummatrix a = sparse(2, 2);
    a.setelement(1, 1, 1);
    a.setelement(2, 1, 2);
    a.setelement(1, 2, 2);
    a.setelement(2, 2, 4);
    return a;
}

// A technology matrix of n processes: 1 on the diagonal, a few inputs of other products.
Tnummatrix technology(std::uint32_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> pick(1, n);
    std::uniform_real_distribution<double> amount(0.01, 0.3);
    Tnummatrix a = sparse(n, n);
    for (std::uint32_t j = 1; j <= n; ++j) {
        a.setelement(j, j, 1 + amount(random));
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = pick(random);
            if (i != j) a.setelement(i, j, -amount(random));
        }
    }
    return a;
}

::testing::AssertionResult relativelynear(double actual, double expected, double tolerance)
{
    if (std::fabs(actual - expected) <= tolerance * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

class CancellingReporter : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

class RecordingReporter : public ProgressReporter {
public:
    std::vector<std::string> messages;

protected:
    void drawmessage(const std::string& text) override { messages.push_back(text); }
};

}  // namespace

TEST(stabilityof, BothRoutesGiveTheFixturesDeterminantConditionNumbersAndSpectralRadius)
{
    const Tnummatrix a = fixture();
    for (const bool dense : {true, false}) {
        SCOPED_TRACE(dense ? "dense" : "sparse");
        const StabilityValues v = dense ? densestability(a) : sparsestability(a);
        ASSERT_TRUE(v.determinant && v.conditions && v.spectralradius);
        EXPECT_TRUE(relativelynear(v.determinant->mantissa, 1, 1e-6));
        EXPECT_EQ(v.determinant->exponent, 0);
        EXPECT_TRUE(relativelynear(v.conditions->norm1, 2.25, 1e-6));
        EXPECT_TRUE(relativelynear(v.conditions->norm2, 1.2808 / 0.7808, 1e-4));   // 1.64
        EXPECT_TRUE(relativelynear(v.conditions->frobenius, 2.25, 1e-6));
        EXPECT_TRUE(relativelynear(v.conditions->norminf, 2.25, 1e-6));
        EXPECT_TRUE(relativelynear(*v.spectralradius, 1, 1e-6));
    }
}

// "Spectral radius" is the largest absolute eigenvalue, by either route, where the row once
// held the largest singular value (numpy: 10.19994, 100.02, 3.256617, 2.350781, 1.356855 in
// turn): triangular matrices (the eigenvalues on the diagonal), a negative one the largest, a
// complex pair 1 -+ i, and a technology matrix of three processes in a loop (eigenvalues 0.507
// and 1.246 -+ 0.349 i, by numpy).
TEST(stabilityof, TheSpectralRadiusIsTheLargestAbsoluteEigenvalue)
{
    struct Case {
        const char* what;
        std::vector<std::vector<double>> rows;
        double radius;
    };
    const Case cases[] = {
        {"triangular", {{10, 2}, {0, 1}}, 10},
        {"triangular, 100", {{100, 2}, {0, 1}}, 100},
        {"negative", {{-3, 1}, {0, 2}}, 3},
        {"complex pair", {{1, -2}, {0.5, 1}}, 1.4142135623730951},
        {"loop of three", {{1, -0.2, -0.5}, {-0.3, 1, 0}, {0, -0.6, 1}}, 1.2943441861186062},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<std::uint32_t>(c.rows.size());
        Tnummatrix a = sparse(n, n);
        for (std::uint32_t i = 1; i <= n; ++i)
            for (std::uint32_t j = 1; j <= n; ++j) a.setelement(i, j, c.rows[i - 1][j - 1]);
        for (const bool dense : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (dense ? ", dense" : ", sparse"));
            const StabilityValues v = dense ? densestability(a) : sparsestability(a);
            ASSERT_TRUE(v.spectralradius);
            EXPECT_TRUE(relativelynear(*v.spectralradius, c.radius, 1e-6));
        }
    }
}

// The sparse route on 1,000 processes whose eigenvalues are known by construction: 500 blocks
// [[a, -b], [b, a]] (eigenvalues a -+ i b), coupled only from later blocks to earlier ones and
// then renumbered at random, so that A is block triangular in a hidden order and its
// eigenvalues are the blocks'. The largest has modulus 1.25 (1.2 -+ 0.35 i); a real -1.2475
// lies within 0.2 % of it, as the largest ones of a process database do.
TEST(stabilityof, TheSparseRouteFindsTheSpectralRadiusOfALargeSystemWithKnownEigenvalues)
{
    constexpr std::uint32_t blocks = 500, n = 2 * blocks;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 1u);
    std::shuffle(order.begin(), order.end(), random);
    Tnummatrix a = sparse(n, n);
    auto put = [&](std::uint32_t i, std::uint32_t j, double x) { a.setelement(order[i], order[j], x); };
    for (std::uint32_t k = 0; k < blocks; ++k) {
        double re = 0.6 + 0.5 * unit(random), im = 0.3 * unit(random);   // modulus below 1.2
        if (k == 137) re = 1.2, im = 0.35;
        const std::uint32_t i = 2 * k;
        if (k == 311) {
            put(i, i, -1.2475);
            put(i + 1, i + 1, 0.5);
        } else {
            put(i, i, re);
            put(i, i + 1, -im);
            put(i + 1, i, im);
            put(i + 1, i + 1, re);
        }
        for (int c = 0; c < 3 && k > 0; ++c) {
            const auto earlier = static_cast<std::uint32_t>(unit(random) * 2 * k);   // a row of an earlier block
            put(earlier, i + static_cast<std::uint32_t>(c % 2), unit(random) - 0.5);
        }
    }
    const StabilityValues v = stabilityof(a);
    ASSERT_TRUE(v.spectralradius);
    EXPECT_TRUE(relativelynear(*v.spectralradius, 1.25, 1e-6));
}

// The systems an Arnoldi iteration on the whole of A got wrong ("?" for all but the first, 1.33
// for it): their eigenvalues are those of the strongly connected parts, mostly single
// processes. Each system is numbered at random, so that no order of the processes shows the
// parts. By numpy: every eigenvalue of the chain of 50 beside 550 processes that take nothing
// is 1 (a Jordan block of 50, which no iteration on A resolves); the chain of 401 has its
// outputs on the diagonal, 3 for the first 200; the nilpotent system makes nothing of what it
// takes; the acyclic one of 800 has its outputs as eigenvalues (2.5 for every second); the last
// hides a loop of four processes whose eigenvalue 2 has one eigenvector only (M = S J S^-1 with
// integer S and S^-1, J the Jordan block of 2 of order 4; numpy reads 2 +- 1.3E-4) in a chain
// of 600 whose outputs are 1.
TEST(stabilityof, TheSpectralRadiusOfLargeSystemsComesFromTheirStronglyConnectedParts)
{
    struct Case {
        const char* what;
        std::uint32_t n;
        std::function<void(const std::function<void(std::uint32_t, std::uint32_t, double)>&)> entries;
        double radius;
    };
    const Case cases[] = {
        {"a chain of 50 beside 550 processes", 600,
         [](const auto& put) {
             for (std::uint32_t j = 1; j <= 600; ++j) put(j, j, 1);
             for (std::uint32_t j = 2; j <= 50; ++j) put(j - 1, j, -0.7);
         },
         1},
        {"a chain of 401 whose largest output is 3", 401,
         [](const auto& put) {
             for (std::uint32_t j = 1; j <= 401; ++j) put(j, j, j <= 200 ? 3 : 1);
             for (std::uint32_t j = 2; j <= 401; ++j) put(j - 1, j, -0.5);
         },
         3},
        {"a nilpotent system", 500,
         [](const auto& put) {
             for (std::uint32_t j = 2; j <= 500; ++j) put(j - 1, j, -1);
         },
         0},
        {"an acyclic system of 800", 800,
         [](const auto& put) {
             std::mt19937 random(3);
             std::uniform_int_distribution<std::uint32_t> pick(1, 800);
             std::uniform_real_distribution<double> output(0.5, 2);
             for (std::uint32_t j = 1; j <= 800; ++j) {
                 put(j, j, j % 2 == 0 ? 2.5 : output(random));
                 for (int k = 0; k < 4; ++k) {
                     const std::uint32_t i = pick(random);
                     if (i < j) put(i, j, -0.3);   // inputs from earlier processes only
                 }
             }
         },
         2.5},
        {"a defective loop in a chain of 600", 600,
         [](const auto& put) {
             const double m[4][4] = {{1, -1, -2, 1}, {-3, 1, -2, 2}, {1, -1, 1, 0}, {-3, -3, -5, 5}};
             for (std::uint32_t i = 1; i <= 4; ++i)
                 for (std::uint32_t j = 1; j <= 4; ++j) put(i, j, m[i - 1][j - 1]);
             for (std::uint32_t j = 5; j <= 600; ++j) {
                 put(j, j, 1);
                 put(j - 1, j, -0.4);
             }
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> order(c.n);
        std::iota(order.begin(), order.end(), 1u);
        std::shuffle(order.begin(), order.end(), std::mt19937(17));
        Tnummatrix a = sparse(c.n, c.n);
        c.entries([&](std::uint32_t i, std::uint32_t j, double x) { a.setelement(order[i - 1], order[j - 1], x); });
        // Both routes take it from the parts; the page's route is chosen by the size.
        const StabilityValues v = stabilityof(a);
        ASSERT_TRUE(v.spectralradius);
        if (c.radius == 0)
            EXPECT_EQ(*v.spectralradius, 0.0f);
        else
            EXPECT_TRUE(relativelynear(*v.spectralradius, c.radius, 1e-6));
    }
}

// A loop of 6,000 processes, each taking 1.5 of the next one's product and the first making 1.52
// of its own, has the roots of x^5999 (x - 1.52) = 1.5^6000 as eigenvalues: 1.52 + 4E-35 and
// 5,999 others within 0.1 % of the circle of radius 1.5 (scipy's eigs: 1.5199999809, the entry
// being 1.52 in single precision). The Arnoldi iteration settles the largest value at once and
// no value of the crowd beside it; the page read "?" while it waited for eight of them.
TEST(stabilityof, TheLargestEigenvalueOfALargeLoopStandingOutsideACrowdedCircleIsShown)
{
    constexpr std::uint32_t n = 6000;
    Tnummatrix a = sparse(n, n);
    for (std::uint32_t j = 1; j <= n; ++j) a.setelement(j % n + 1, j, -1.5);
    a.setelement(1, 1, 1.52);
    const StabilityValues v = stabilityof(a);
    ASSERT_TRUE(v.spectralradius);
    EXPECT_TRUE(relativelynear(*v.spectralradius, 1.52, 1e-6));
    EXPECT_EQ(stabilitytable(&v).Cells[1][6], "1.52");
}

// A ring of 48 processes whose couplings compound, each making 1 and taking of the next one's
// product 89 up to the middle and 0.0089 beyond it: A = D (I - 0.89 P) D^-1 with D =
// diag(100^min(j, 48 - j)), eigenvalues 1 - 0.89 w^k, the largest 1 + 0.89 (1.8899999891 with
// the couplings in single precision, by their product). Each process balanced within a factor
// of 2 once ended the balancing, with the couplings along half the ring compounding to 1E48:
// the page read 6.11.
TEST(stabilityof, ARingWhoseCouplingsCompoundKeepsItsRadius)
{
    constexpr std::uint32_t n = 48;
    const auto scale = [](std::uint32_t j) { return std::pow(100.0, std::min(j, n - j)); };
    Tnummatrix a = sparse(n, n);
    for (std::uint32_t j = 0; j < n; ++j) {
        const std::uint32_t i = (j + 1) % n;
        a.setelement(j + 1, j + 1, 1);
        a.setelement(i + 1, j + 1, -0.89 * scale(i) / scale(j));
    }
    const StabilityValues v = stabilityof(a);
    ASSERT_TRUE(v.spectralradius);
    EXPECT_TRUE(relativelynear(*v.spectralradius, 1.8899999891, 1e-7));
    EXPECT_EQ(stabilitytable(&v).Cells[1][6], "1.89");
}

// A loop's eigenvalues may lie on a circle, which the rule for a repeated eigenvalue scattered by
// rounding once took for one and read as its centre: n processes in a ring, each making 1 and
// taking c of the next one's product, have the eigenvalues 1 - c w^k (w the n-th roots of unity),
// so 1 + c is the largest for even n (the page takes the radius of A itself, outputs positive and
// inputs negative); 1.5 also with the ring feeding 584 further processes. Random loops against
// numpy.linalg.eigvals (tests/numerics/randomloop.h): that of 800 processes takes every
// eigenvalue, that of 2,500 the Arnoldi iteration.
TEST(spectral_radius, ALoopsCircleOfEigenvaluesIsNotTakenForOneScatteredEigenvalue)
{
    struct Case {
        const char* what;
        std::uint32_t n;
        std::function<void(const std::function<void(std::uint32_t, std::uint32_t, double)>&)> entries;
        double radius;
    };
    const auto ring = [](std::uint32_t n, double c) {
        return [n, c](const auto& put) {
            for (std::uint32_t j = 1; j <= n; ++j) {
                put(j, j, 1);
                put(j % n + 1, j, -c);
            }
        };
    };
    const auto random = [](std::uint32_t n) {
        return [n](const auto& put) { randomloop(n, n, [&put](std::uint32_t i, std::uint32_t j, double x) { put(i + 1, j + 1, x); }); };
    };
    const Case cases[] = {
        {"16 taking 0.5", 16, ring(16, 0.5), 1.5},
        {"16 taking 0.5 among 600", 600,
         [&ring](const auto& put) {
             ring(16, 0.5)(put);
             for (std::uint32_t j = 17; j <= 600; ++j) {
                 put(j, j, 1);
                 put(j % 16 + 1, j, -0.3);
                 put(j - 1, j, -0.2);
             }
         },
         1.5},
        {"8 taking 0.05", 8, ring(8, 0.05), 1.05},
        {"10 taking 0.05", 10, ring(10, 0.05), 1.05},
        {"24 taking 2", 24, ring(24, 2), 3},
        {"32 taking 2", 32, ring(32, 2), 3},
        {"a random loop of 800", 800, random(800), 1.4211787747180575},
        {"a random loop of 2,500", 2500, random(2500), 1.4321537475815609},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> order(c.n);
        std::iota(order.begin(), order.end(), 1u);
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        Tnummatrix a = sparse(c.n, c.n);
        c.entries([&](std::uint32_t i, std::uint32_t j, double x) { a.setelement(order[i - 1], order[j - 1], x); });
        const std::optional<float> radius = spectral_radius(a);
        ASSERT_TRUE(radius);
        EXPECT_TRUE(relativelynear(*radius, c.radius, 1e-6));
    }
}

// A loop whose eigenvalues crowd on a circle, where the Arnoldi iteration does not settle, takes
// the dense route after all up to the second limit, and has no value above it: a ring of 600
// taking 0.5 (1.5 by hand) with the limits lowered, so that 600 counts as a large loop.
TEST(spectral_radius, ALargeLoopOnWhichTheIterationDoesNotSettleTakesTheDenseRouteOrHasNoValue)
{
    Tnummatrix a = sparse(600, 600);
    for (std::uint32_t j = 1; j <= 600; ++j) {
        a.setelement(j, j, 1);
        a.setelement(j % 600 + 1, j, -0.5);
    }
    const std::optional<float> fallback = spectral_radius(a, nullptr, LoopLimits{100, 1000});
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(relativelynear(*fallback, 1.5, 1e-6));
    EXPECT_FALSE(spectral_radius(a, nullptr, LoopLimits{100, 500}));
}

// Cancel stops the Arnoldi iteration on a large loop: nothing to show.
TEST(spectral_radius, CancelStopsTheIterationOnALargeLoop)
{
    Tnummatrix a = sparse(2500, 2500);
    randomloop(2500, 2500, [&a](std::uint32_t i, std::uint32_t j, double x) { a.setelement(i + 1, j + 1, x); });
    CancellingReporter reporter;
    WorkSteps steps(&reporter, "", 1);
    EXPECT_FALSE(spectral_radius(a, &steps));
    EXPECT_TRUE(steps.cancelled());
}

// 500 processes each making 0.5 of their product and taking 0.25 of the next one's: det =
// 0.5^500 = 3.0549363634996E-151 (exact), condition number 3 in the 1-norm (numpy), where the
// determinant in single precision read 0, which says singular.
TEST(stabilityof, ADeterminantBeyondTheRangeOfASingleKeepsItsMantissaAndPowerOfTen)
{
    Tnummatrix a = sparse(500, 500);
    for (std::uint32_t j = 1; j <= 500; ++j) {
        a.setelement(j, j, 0.5);
        if (j < 500) a.setelement(j + 1, j, -0.25);
    }
    const StabilityValues v = stabilityof(a);
    ASSERT_TRUE(v.determinant && v.conditions);
    EXPECT_TRUE(relativelynear(v.determinant->mantissa, 3.0549363634996047, 1e-12));
    EXPECT_EQ(v.determinant->exponent, -151);
    EXPECT_TRUE(relativelynear(v.conditions->norm1, 3, 1e-5));
}

TEST(stabilityof, ANonSquareMatrixHasNoValueAndASingularOneADeterminantOfZero)
{
    Tnummatrix tall = sparse(3, 2);
    tall.setelement(1, 1, 1);
    tall.setelement(2, 2, 1);
    tall.setelement(3, 1, 1);
    const Tnummatrix singular = singularfixture();
    for (const bool dense : {true, false}) {
        SCOPED_TRACE(dense ? "dense" : "sparse");
        const StabilityValues t = dense ? densestability(tall) : sparsestability(tall);
        EXPECT_FALSE(t.determinant || t.conditions || t.spectralradius);
        const StabilityValues s = dense ? densestability(singular) : sparsestability(singular);
        ASSERT_TRUE(s.determinant);
        EXPECT_EQ(s.determinant->mantissa, 0.0);
        EXPECT_FALSE(s.conditions);   // no inverse: "?", never a number
        ASSERT_TRUE(s.spectralradius);   // [[1, 2], [2, 4]]: eigenvalues 5 and 0
        EXPECT_TRUE(relativelynear(*s.spectralradius, 5, 1e-6));
    }
}

TEST(stabilityof, SparseAndDenseRoutesAgreeOnARandomSparseSystemOf300)
{
    const Tnummatrix a = technology(300, 7);
    const StabilityValues dense = densestability(a);
    const StabilityValues sparseroute = sparsestability(a);
    ASSERT_TRUE(dense.determinant && dense.conditions && dense.spectralradius);
    ASSERT_TRUE(sparseroute.determinant && sparseroute.conditions && sparseroute.spectralradius);
    // The dense route inverts in single precision; the digits shown agree.
    EXPECT_EQ(sparseroute.determinant->exponent, dense.determinant->exponent);
    EXPECT_TRUE(relativelynear(sparseroute.determinant->mantissa, dense.determinant->mantissa, 1e-4));
    EXPECT_TRUE(relativelynear(sparseroute.conditions->norm1, dense.conditions->norm1, 1e-4));
    EXPECT_TRUE(relativelynear(sparseroute.conditions->norm2, dense.conditions->norm2, 1e-4));
    EXPECT_TRUE(relativelynear(sparseroute.conditions->frobenius, dense.conditions->frobenius, 1e-4));
    EXPECT_TRUE(relativelynear(sparseroute.conditions->norminf, dense.conditions->norminf, 1e-4));
    EXPECT_TRUE(relativelynear(*sparseroute.spectralradius, *dense.spectralradius, 1e-5));
    EXPECT_EQ(stabilityof(a).determinant->mantissa, dense.determinant->mantissa);   // 300 is small: the dense route
}

// Each route says what it works on, in the order of the page's rows, for a matrix that has all
// three values and for a singular one that has no condition numbers.
TEST(stabilityof, BothRoutesSayTheDeterminantTheConditionNumbersAndTheSpectralRadiusInTurn)
{
    const Tnummatrix full = fixture();
    const Tnummatrix singular = singularfixture();
    for (const Tnummatrix* a : {&full, &singular}) {
        for (const bool dense : {true, false}) {
            SCOPED_TRACE(dense ? "dense" : "sparse");
            RecordingReporter reporter;
            {
                WorkSteps steps(&reporter, "", 2);
                const StabilityValues v = dense ? densestability(*a, &steps) : sparsestability(*a, &steps);
                EXPECT_TRUE(v.spectralradius);
            }
            EXPECT_EQ(reporter.messages, (std::vector<std::string>{"Constructing determinant", "Constructing condition number",
                                                                   "Constructing spectral radius"}));
        }
    }
}

TEST(stabilityof, CancelStopsTheSparseRouteWithNothingToShow)
{
    CancellingReporter reporter;
    const Tnummatrix a = technology(500, 3);
    WorkSteps steps(&reporter, "", 500);
    const StabilityValues v = sparsestability(a, &steps);
    EXPECT_TRUE(v.cancelled);
    EXPECT_FALSE(v.conditions);
}

TEST(covarianceof, ColumnsOfTheFixturesIntensityMatrixAndTheConstantColumnOfTheCorrelation)
{
    // Z^T = [[4, 1], [4, 0]]: flow 1 does not vary, flow 2 has variance 0.5.
    ColumnTable z;
    z.rows = 2;
    z.columns = 2;
    z.values = {4, 4, 1, 0};
    SquareTable c;
    ASSERT_TRUE(covarianceof(z, c));
    EXPECT_EQ(c.values, (std::vector<double>{0, 0, 0, 0.5}));
    // Flow 1 correlates with nothing, itself included; flow 2 with itself.
    SquareTable r;
    correlationof(c, r);
    ASSERT_EQ(r.n, 2u);
    EXPECT_TRUE(std::isnan(r.at(1, 1)) && std::isnan(r.at(1, 2)) && std::isnan(r.at(2, 1)));
    EXPECT_DOUBLE_EQ(r.at(2, 2), 1);

    z.rows = 1;
    z.values = {1, 2};
    EXPECT_THROW(covarianceof(z, c), EInvalidArgument);
}

TEST(covarianceof, CovarianceAndCorrelationOfThreeObservationsByHand)
{
    // x = (1, 2, 3), y = (2, 4, 7), w = (3, 2, 1): means 2, 13/3, 2.
    ColumnTable t;
    t.rows = 3;
    t.columns = 3;
    t.values = {1, 2, 3, 2, 4, 7, 3, 2, 1};
    SquareTable c, r;
    ASSERT_TRUE(covarianceof(t, c));
    EXPECT_DOUBLE_EQ(c.at(1, 1), 1);
    EXPECT_DOUBLE_EQ(c.at(1, 2), 2.5);
    EXPECT_DOUBLE_EQ(c.at(2, 1), 2.5);
    EXPECT_NEAR(c.at(2, 2), 19.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(c.at(1, 3), -1);
    correlationof(c, r);
    EXPECT_NEAR(r.at(1, 2), 2.5 / std::sqrt(19.0 / 3.0), 1e-12);
    EXPECT_NEAR(r.at(1, 3), -1, 1e-12);
    EXPECT_NEAR(r.at(3, 3), 1, 1e-12);
}

TEST(principalcomponents, AgreeWithTheSortedSingularValueDecompositionInBothForms)
{
    // A covariance matrix of 12 variables over 40 observations.
    std::mt19937 random(11);
    std::normal_distribution<double> normal;
    ColumnTable t;
    t.rows = 40;
    t.columns = 12;
    for (std::uint32_t k = 0; k < t.rows * t.columns; ++k) t.values.push_back(static_cast<float>(normal(random)));
    SquareTable c;
    ASSERT_TRUE(covarianceof(t, c));
    Components components;
    ASSERT_TRUE(principalcomponents(c, components));
    for (const std::uint8_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Tnummatrix a(12, 12), v(12, 12);
        a.setsize(12, 12);
        for (std::uint32_t i = 1; i <= 12; ++i)
            for (std::uint32_t j = 1; j <= 12; ++j) a.setelement(i, j, c.at(i, j));
        Tnumvector w(12);
        w.setsize(12);
        ASSERT_TRUE(sortedsvd(a, w, v, mode));
        const Components mine = componentform(components, mode == 2);
        double sum = 0;
        for (std::uint32_t k = 1; k <= 12; ++k) {
            EXPECT_TRUE(relativelynear(mine.values[k - 1], static_cast<double>(w.getelement(k)), 1e-4)) << k;
            sum += mine.values[k - 1];
            // A vector with elements of both signs may come out of either decomposition either
            // way round; one without a positive element never does.
            double agreement = 0;
            for (std::uint32_t b = 1; b <= 12; ++b) agreement += mine.vectors.at(b, k) * static_cast<double>(v.getelement(b, k));
            const double sign = agreement < 0 ? -1 : 1;
            for (std::uint32_t b = 1; b <= 12; ++b)
                EXPECT_NEAR(sign * mine.vectors.at(b, k), static_cast<double>(v.getelement(b, k)), 2e-4) << b << ", " << k;
            EXPECT_TRUE(std::any_of(&mine.vectors.values[(k - 1) * 12], &mine.vectors.values[k * 12],
                                    [](double x) { return x > 0; }));
        }
        if (mode == 2) {
            EXPECT_NEAR(sum, 1, 1e-12);   // "Load./var.": the fractions of the variance
        }
    }
}

TEST(principalcomponents, AZeroCovarianceGivesZeroValuesAndVectorsWithAPositiveElement)
{
    // The fixture's covariance [[0, 0], [0, 0.5]]: one component of 0.5 along flow 2.
    SquareTable c;
    c.n = 2;
    c.values = {0, 0, 0, 0.5};
    Components p;
    ASSERT_TRUE(principalcomponents(c, p));
    EXPECT_EQ(p.values, (std::vector<double>{0.5, 0}));
    EXPECT_EQ(p.vectors.at(2, 1), 1);
    EXPECT_EQ(p.vectors.at(1, 2), 1);
    const Components variance = componentform(p, true);
    EXPECT_EQ(variance.values, (std::vector<double>{1, 0}));
    EXPECT_NEAR(variance.vectors.at(2, 1), std::sqrt(0.5), 1e-15);

    SquareTable zero;
    zero.n = 2;
    zero.values = {0, 0, 0, 0};
    ASSERT_TRUE(principalcomponents(zero, p));
    EXPECT_EQ(componentform(p, true).values, (std::vector<double>{0, 0}));   // no variance to share: no NaN
}
