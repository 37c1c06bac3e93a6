// The rows an answer leaves unmet beyond the rounding of the work and of the stored data.
#include "numerics/rowgaps.h"

#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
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

namespace {

// The route of a system of two columns by its normal equations N = A^T A, in extended: the answer
// N^-1 A^T g and its transpose A N^-1 v.
numerics::RowRounding::Route normalroute(const std::vector<std::vector<double>>& a)
{
    numerics::RowRounding::Route route;
    route.answer = [a](std::span<const long double> g, std::vector<long double>& x) {
        x = leastsquares(a, std::vector<long double>(g.begin(), g.end()));
        return true;
    };
    route.transposed = [a](std::span<const long double> v, std::vector<long double>& b) {
        long double n11 = 0, n12 = 0, n22 = 0;
        for (const auto& row : a) {
            n11 += static_cast<long double>(row[0]) * row[0];
            n12 += static_cast<long double>(row[0]) * row[1];
            n22 += static_cast<long double>(row[1]) * row[1];
        }
        const long double det = n11 * n22 - n12 * n12;
        const long double w1 = (n22 * v[0] - n12 * v[1]) / det, w2 = (n11 * v[1] - n12 * v[0]) / det;
        b.clear();
        for (const auto& row : a) b.push_back(row[0] * w1 + row[1] * w2);
        return true;
    };
    return route;
}

}  // namespace

// A CHP makes 1 kWh and 2 MJ per run and buys 1E-6 EUR of an industry, which makes EUR. 100 kWh
// and no MJ demanded leave 80 kWh of the 100 unmet (and 40 MJ made that no one asks for), whatever
// else the block demands: a step of 1E9 EUR demanded moves the kWh row by its coupling to the EUR
// row (1E-6 of the step), not by the step, which had been allowed every row of the block and hid
// the 80 kWh. What the rounding of the stored demand leaves stays none where that is all a row has.
TEST(RowRounding, WhatAStepOfTheStoredDataMovesIsAllowedRowByRow)
{
    const std::vector<std::vector<double>> chp{{1, 0}, {2, 0}, {-1e-6F, 1}};
    const CscMatrix columns = columnsof(chp, false);
    const numerics::RowRounding work = numerics::RowRounding::backward(columns, false, 3);
    const numerics::RowRounding::Route route = normalroute(chp);
    for (const double eur : {0.0, 1e6, 1e9}) {
        SCOPED_TRACE(eur);
        const std::vector<long double> f{100, 0, static_cast<float>(eur)};
        const std::vector<long double> y = leastsquares(chp, f);
        EXPECT_NEAR(static_cast<double>(y[0]), 20, 1e-9);
        const std::vector<numerics::RowGap> gaps = work.unmet(columns, y, f, {}, &route);
        ASSERT_EQ(gaps.size(), 2U);
        EXPECT_EQ(gaps[0].row, 0U);
        EXPECT_NEAR(static_cast<double>(gaps[0].supplied), 20, 1e-6);
        EXPECT_EQ(gaps[1].row, 1U);
    }
    const std::vector<std::vector<double>> refinery{{1, 0}, {0.673912F, -1.1F}, {0, 1}};
    const CscMatrix made = columnsof(refinery, false);
    const std::vector<long double> f{2.5L, static_cast<float>(2.5 * 0.673912F), 0};
    const numerics::RowRounding::Route through = normalroute(refinery);
    EXPECT_TRUE(numerics::RowRounding::backward(made, false, 3).unmet(made, leastsquares(refinery, f), f, {}, &through).empty());
}
