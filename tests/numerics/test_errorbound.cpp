// The estimate of |M| g from products with M and M^T alone.
#include "numerics/errorbound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// M dense by rows, given to the estimator only through its products.
numerics::MatrixProducts productsof(const std::vector<std::vector<double>>& m)
{
    numerics::MatrixProducts p;
    p.rows = m.size();
    p.columns = m.empty() ? 0 : m[0].size();
    p.apply = [&m](std::span<const double> in, std::span<double> out) {
        for (std::size_t i = 0; i < m.size(); ++i) {
            out[i] = 0;
            for (std::size_t k = 0; k < in.size(); ++k) out[i] += m[i][k] * in[k];
        }
        return true;
    };
    p.applytransposed = [&m](std::span<const double> in, std::span<double> out) {
        std::fill(out.begin(), out.end(), 0.0);
        for (std::size_t i = 0; i < m.size(); ++i)
            for (std::size_t k = 0; k < out.size(); ++k) out[k] += m[i][k] * in[i];
        return true;
    };
    return p;
}

}  // namespace

// On matrices of mixed signs, of one dominant direction (the inverse of a nearly singular
// system) and rectangular ones, the estimate is a lower bound of the largest element of |M| g,
// within a factor of 3, exact for the element it names, and every move is a lower bound of its
// element.
TEST(estimate_absolute_product, BoundsTheLargestElementOfTheAbsoluteProductFromBelow)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (const auto& [rows, columns, dominant] : {std::tuple{1, 1, false}, {5, 5, false}, {40, 40, false}, {40, 40, true},
                                                  {30, 12, false}, {12, 30, true}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns) + (dominant ? " dominant" : ""));
        std::vector<std::vector<double>> m(rows, std::vector<double>(columns));
        std::vector<double> u(rows), v(columns), g(columns);
        for (double& x : u) x = uniform(random);
        for (double& x : v) x = uniform(random);
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < columns; ++k) m[i][k] = uniform(random) + (dominant ? 1e8 * u[i] * v[k] : 0.0);
        for (double& x : g) x = std::fabs(uniform(random));
        std::vector<double> exact(rows, 0.0);
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < columns; ++k) exact[i] += std::fabs(m[i][k]) * g[k];
        const double largest = *std::max_element(exact.begin(), exact.end());
        const numerics::AbsoluteProductEstimate e = numerics::estimate_absolute_product(productsof(m), g);
        ASSERT_TRUE(e.ok);
        EXPECT_LE(e.largest, largest * (1 + 1e-12));
        EXPECT_GE(e.largest, largest / 3);
        if (dominant) {
            EXPECT_GE(e.largest, largest * (1 - 1e-6));
        }
        ASSERT_EQ(e.moves.size(), static_cast<std::size_t>(rows));
        EXPECT_NEAR(e.moves[e.at], exact[e.at], 1e-9 * largest);
        for (int i = 0; i < rows; ++i) EXPECT_LE(e.moves[i], exact[i] * (1 + 1e-12) + 1e-300);
    }
}

// A product that fails (a solve whose answer is not finite) gives no estimate.
TEST(estimate_absolute_product, AFailedProductGivesNoEstimate)
{
    std::vector<std::vector<double>> m{{1, 2}, {3, 4}};
    numerics::MatrixProducts p = productsof(m);
    p.apply = [](std::span<const double>, std::span<double>) { return false; };
    const std::vector<double> g{1, 1};
    EXPECT_FALSE(numerics::estimate_absolute_product(p, g).ok);
}
