// The rows an answer leaves unmet beyond the rounding of the work and of the stored data.
#include "numerics/rowgaps.h"

#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using numerics::detail::CscMatrix;

// The least-squares answer of a system of two columns by its normal equations, in extended.
std::vector<long double> leastsquares(const std::vector<std::vector<double>>& a, const std::vector<long double>& f)
{
    long double n11 = 0, n12 = 0, n22 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        n11 += static_cast<long double>(a[i][0]) * a[i][0];
        n12 += static_cast<long double>(a[i][0]) * a[i][1];
        n22 += static_cast<long double>(a[i][1]) * a[i][1];
        b1 += a[i][0] * f[i];
        b2 += a[i][1] * f[i];
    }
    const long double det = n11 * n22 - n12 * n12;
    return {(n22 * b1 - n12 * b2) / det, (n11 * b2 - n12 * b1) / det};
}

}  // namespace

// A refinery makes 1 diesel and 0.673912 naphtha (G2); a cracker makes a chemical (G3) from 1.1
// naphtha. Demanding 2.5 diesel with the naphtha the refinery makes with it, stored as a single (as
// System expansion stores it), leaves the two rows a step of a single apart: the least-squares
// answer runs the cracker -1.1E-8 times to take up the difference, and supplies -1.1E-8 of a chemical
// no one asked for, all of that row's terms. That is the rounding of the stored demand, not a gap;
// a demand a ten-thousandth off is.
TEST(RowRounding, AGapTheRoundingOfTheStoredDemandLeavesIsNone)
{
    const std::vector<std::vector<double>> a{{1, 0}, {0.673912F, -1.1F}, {0, 1}};
    const CscMatrix columns = columnsof(a, false);
    const numerics::RowRounding work = numerics::RowRounding::backward(columns, false, 3);
    for (const double off : {0.0, 1e-4}) {
        SCOPED_TRACE(off);
        const std::vector<long double> f{2.5L, static_cast<float>(2.5 * 0.673912F) * (1 + off), 0};
        const std::vector<long double> y = leastsquares(a, f);
        EXPECT_NE(y[1], 0);   // the cracker runs, a little
        const std::vector<numerics::RowGap> gaps = work.unmet(columns, y, f);
        if (off == 0) {
            EXPECT_TRUE(gaps.empty()) << gaps.size();
            continue;
        }
        ASSERT_FALSE(gaps.empty());
        const bool chemical = std::any_of(gaps.begin(), gaps.end(), [](const numerics::RowGap& g) { return g.row == 2; });
        EXPECT_TRUE(chemical);
    }
}

// Each row against its own terms: beside 100,000 kWh a gap of 15 is no gap; 15 of 30 is. A row left
// out is not judged.
TEST(RowRounding, EachRowIsJudgedAgainstItsOwnTerms)
{
    const std::vector<std::vector<double>> a{{1, 0}, {0, 1}};
    const CscMatrix columns = columnsof(a, false);
    const numerics::RowRounding work = numerics::RowRounding::forward(columns, 1e-16L, 2);
    const std::vector<long double> y{99985, 15};
    const std::vector<long double> f{100000, 30};
    const std::vector<numerics::RowGap> gaps = work.unmet(columns, y, f);
    ASSERT_EQ(gaps.size(), 1U);
    EXPECT_EQ(gaps[0].row, 1U);
    EXPECT_EQ(gaps[0].supplied, 15);
    EXPECT_EQ(gaps[0].demanded, 30);
    EXPECT_NEAR(static_cast<double>(gaps[0].share), 15.0 / 45.0, 1e-12);
    const std::vector<char> leftout{0, 1};
    EXPECT_TRUE(work.unmet(columns, y, f, leftout).empty());
}
