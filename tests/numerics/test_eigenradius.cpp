// The largest absolute eigenvalue of a loop: every eigenvalue in double precision with a
// scattered repeated eigenvalue counted as its mean only where it is confirmed, the balancing
// before it, and ARPACK's Arnoldi iteration for large loops.
#include "numerics/eigenradius.h"

#include "tests/numerics/randomloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Rows = std::vector<std::vector<double>>;

SparseSquare fromrows(const Rows& rows)
{
    SparseSquare a;
    a.n = static_cast<std::uint32_t>(rows.size());
    for (std::uint32_t i = 0; i < a.n; ++i)
        for (std::uint32_t j = 0; j < a.n; ++j)
            if (rows[i][j] != 0) a.add(i, j, rows[i][j]);
    return a;
}

// n processes in a ring, each making 1 and taking `coupling` of the next one's product: A = I -
// c P with P the cyclic shift, eigenvalues 1 - c w^k on a circle of radius c around 1 (w the
// n-th roots of unity); for even n one of them is 1 + c.
SparseSquare ring(std::uint32_t n, double coupling)
{
    SparseSquare a;
    a.n = n;
    for (std::uint32_t j = 0; j < n; ++j) {
        a.add(j, j, 1);
        a.add((j + 1) % n, j, -coupling);
    }
    return a;
}

// The Jordan block of order m for the eigenvalue 2, hidden as S J S^-1 with S = (I + a L)(I + b U),
// L the ones below the diagonal and U those above it; (I + a L)^-1 has the entries (-a)^(i - j)
// on and below the diagonal and (I + b U)^-1 likewise above it.
SparseSquare hiddenjordan(std::uint32_t m, double a, double b)
{
    using Square = std::vector<std::vector<double>>;
    const auto product = [m](const Square& x, const Square& y) {
        Square z(m, std::vector<double>(m, 0.0));
        for (std::uint32_t i = 0; i < m; ++i)
            for (std::uint32_t k = 0; k < m; ++k)
                for (std::uint32_t l = 0; l < m; ++l) z[i][k] += x[i][l] * y[l][k];
        return z;
    };
    Square lower(m, std::vector<double>(m, 0.0)), lowerinverse = lower, upper = lower, upperinverse = lower, j = lower;
    for (std::uint32_t i = 0; i < m; ++i) {
        lower[i][i] = upper[i][i] = 1;
        if (i > 0) {
            lower[i][i - 1] = a;
            upper[i - 1][i] = b;
        }
        for (std::uint32_t k = 0; k <= i; ++k) {
            lowerinverse[i][k] = std::pow(-a, i - k);
            upperinverse[k][i] = std::pow(-b, i - k);
        }
        j[i][i] = 2;
        if (i + 1 < m) j[i][i + 1] = 1;
    }
    const Square s = product(lower, upper), inverse = product(upperinverse, lowerinverse);
    return fromrows(product(product(s, j), inverse));
}

}  // namespace

// By hand: a defective pair (eigenvalue 2 twice, one eigenvector), a Jordan block of four hidden
// by an integer similarity (numpy reads 2 +- 1.3E-4), the same of order 16 (numpy: 2 +- 0.12,
// largest 2.12), a nilpotent loop, a complex pair 1 -+ i, two distinct values 1.2 and 1.20001;
// rings of 16 taking 0.5 (1.5), of 16 taking 0.00001 (1.00001: a circle far tighter than the
// scatter the rule allows for 16 values, which only the regular A - I tells apart), of 32 taking
// 2 (3) and of 15 taking 0.5 (no value at -1 on the circle: sqrt(1.25 + cos(pi / 15))); and a
// dense 60 x 60 matrix (numpy.linalg.eigvals: 5.83870648156419).
TEST(spectral_radius_dense, CountsAScatteredRepeatedEigenvalueAsItsMeanButNeverALoopsCircle)
{
    struct Case {
        const char* what;
        SparseSquare a;
        double radius;
    };
    Rows sines(60, std::vector<double>(60));
    for (std::uint32_t i = 0; i < 60; ++i)
        for (std::uint32_t j = 0; j < 60; ++j) sines[i][j] = std::sin(1 + 7.0 * i + 3.0 * j + 0.01 * i * j * j);
    const Case cases[] = {
        {"a defective pair", fromrows({{1, -1}, {1, 3}}), 2},
        {"a Jordan block of four, hidden", fromrows({{1, -1, -2, 1}, {-3, 1, -2, 2}, {1, -1, 1, 0}, {-3, -3, -5, 5}}), 2},
        {"a Jordan block of 8, hidden", hiddenjordan(8, 0.3, 0.7), 2},
        {"a Jordan block of 16, hidden", hiddenjordan(16, 0.3, 0.7), 2},
        {"a nilpotent loop", fromrows({{1, 1}, {-1, -1}}), 0},
        {"a complex pair", fromrows({{1, -2}, {0.5, 1}}), std::numbers::sqrt2},
        {"close but distinct", fromrows({{1.2, 1}, {0, 1.20001}}), 1.20001},
        {"one process", fromrows({{-3}}), 3},
        {"a ring of 16 taking 0.5", ring(16, 0.5), 1.5},
        {"a ring of 16 taking 0.00001", ring(16, 1e-5), 1.00001},
        {"a ring of 32 taking 2", ring(32, 2), 3},
        {"a ring of 15 taking 0.5", ring(15, 0.5), std::sqrt(1.25 + std::cos(std::numbers::pi / 15))},
        {"a dense matrix of 60", fromrows(sines), 5.83870648156419},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> radius = spectral_radius_dense(c.a);
        ASSERT_TRUE(radius);
        EXPECT_NEAR(*radius, c.radius, 1e-12 * std::max(1.0, c.radius));
    }
}

// The steps add up to what the routine announces, so that the bar ends at 100 %; asked to stop,
// it gives nothing.
TEST(spectral_radius_dense, CountsItsStepsAndStopsWhenAsked)
{
    for (const std::uint32_t n : {1u, 2u, 3u, 50u}) {
        SCOPED_TRACE(n);
        std::uint64_t counted = 0;
        EXPECT_TRUE(spectral_radius_dense(ring(n, 0.5), [&counted](std::uint32_t k) {
            counted += k;
            return true;
        }));
        EXPECT_EQ(counted, densesteps(n));
    }
    EXPECT_FALSE(spectral_radius_dense(ring(50, 0.5), [](std::uint32_t) { return false; }));
}

// Balancing moves no eigenvalue: a loop whose entries span 18 powers of ten (units such as kg
// and t*km beside each other) keeps its radius; A = D (I - 0.5 P) D^-1 for a ring of 16.
TEST(spectral_radius_dense, AnUnbalancedLoopKeepsItsRadius)
{
    SparseSquare a;
    a.n = 16;
    const auto scale = [](std::uint32_t i) { return std::pow(10.0, (i * 7 % 16) * 1.2 - 9); };
    for (std::uint32_t j = 0; j < 16; ++j) {
        a.add(j, j, 1);
        const std::uint32_t i = (j + 1) % 16;
        a.add(i, j, -0.5 * scale(i) / scale(j));
    }
    const std::optional<double> radius = spectral_radius_dense(a);
    ASSERT_TRUE(radius);
    EXPECT_NEAR(*radius, 1.5, 1e-12);
}

// A ring of 48 whose couplings compound: A = D (I - 0.89 P) D^-1 with D = diag(100^min(j, 48 - j)),
// so that each process takes 89 of the next one's product up to the middle and 0.0089 beyond
// it. Every process is balanced within a factor of 2 as it stands, which once ended the
// balancing, while the couplings along half the ring compound to 1E48 and the eigenvalues
// scatter (7.26 read for 1.89). Balanced, the couplings lie within a factor of 4 of each other,
// each entry multiplied by a power of two only.
TEST(balancesquare, ARingWhoseCouplingsCompoundIsBalancedAsAWhole)
{
    SparseSquare a;
    a.n = 48;
    const auto scale = [](std::uint32_t j) { return std::pow(100.0, std::min(j, 48 - j)); };
    for (std::uint32_t j = 0; j < 48; ++j) {
        a.add(j, j, 1);
        const std::uint32_t i = (j + 1) % 48;
        a.add(i, j, -0.89 * scale(i) / scale(j));
    }
    SparseSquare balanced = a;
    balancesquare(balanced);
    double low = std::numeric_limits<double>::infinity(), high = 0;
    for (std::size_t e = 0; e < a.value.size(); ++e) {
        int power = 0;
        EXPECT_EQ(std::frexp(balanced.value[e] / a.value[e], &power), 0.5);
        if (a.row[e] == a.column[e]) continue;
        low = std::min(low, std::fabs(balanced.value[e]));
        high = std::max(high, std::fabs(balanced.value[e]));
    }
    EXPECT_LE(high / low, 4);
    const std::optional<double> radius = spectral_radius_dense(a);
    ASSERT_TRUE(radius);
    EXPECT_NEAR(*radius, 1.89, 1e-12);
}

// A random loop of 2,500 processes: its largest eigenvalues are a complex pair (numpy: modulus
// 1.4321537475815609) with the next at 1.42326, 0.6 % lower, as in a disk of eigenvalues.
TEST(spectral_radius_arnoldi, FindsTheLargestModulusOfARandomLoop)
{
    SparseSquare a;
    a.n = 2500;
    randomloop(2500, 2500, [&a](std::uint32_t i, std::uint32_t j, double x) { a.add(i, j, x); });
    std::uint64_t counted = 0;
    const ArnoldiRadius r = spectral_radius_arnoldi(a, [&counted](std::uint32_t k) {
        counted += k;
        return true;
    });
    ASSERT_TRUE(r.settled && r.radius);
    EXPECT_NEAR(*r.radius, 1.4321537475815609, 1e-9);
    EXPECT_EQ(counted, arnoldisteps(2500));
    // Asked to stop, it gives nothing and says there is nothing to fall back on.
    const ArnoldiRadius stopped = spectral_radius_arnoldi(a, [](std::uint32_t) { return false; });
    EXPECT_TRUE(stopped.settled);
    EXPECT_FALSE(stopped.radius);
}

// A loop whose largest eigenvalue stands alone beside a crowd on a circle: 2,500 processes, each
// taking 1.5 of the next one's product and the first making 1.52 of its own, have the roots of
// x^2499 (x - 1.52) = 1.5^2500 as eigenvalues, 1.52 + 6E-15 and the others within 0.3 % of the
// circle of radius 1.5. The largest settles within a few restarts; the eight largest, which the
// iteration once waited for, never do.
TEST(spectral_radius_arnoldi, SettlesOnTheLargestValueAloneWhereTheNextCrowdOnACircle)
{
    SparseSquare a;
    a.n = 2500;
    for (std::uint32_t j = 0; j < 2500; ++j) a.add((j + 1) % 2500, j, -1.5);
    a.add(0, 0, 1.52);
    const ArnoldiRadius r = spectral_radius_arnoldi(a);
    ASSERT_TRUE(r.settled && r.radius);
    EXPECT_NEAR(*r.radius, 1.52, 1e-9);
}

// A ring of 2,500 has its eigenvalues evenly on a circle: no Arnoldi iteration of a basis of 40
// separates the largest from its neighbours (1.5 against 1.5 - 1.6E-6 and so on around the
// circle), so it must say it did not settle rather than give a value.
TEST(spectral_radius_arnoldi, SaysSoWhenTheLargestEigenvaluesCrowdOnACircle)
{
    const ArnoldiRadius r = spectral_radius_arnoldi(ring(2500, 0.5));
    EXPECT_FALSE(r.settled);
    EXPECT_FALSE(r.radius);
}
