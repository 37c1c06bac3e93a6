// The perturbed recalculation on small systems worked out by hand.
#include "calc/perturbed.h"

#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "tests/calc/calcfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// P1 makes G1 from 0.5 G2; P2 makes G2. Emissions E1 = 2 s1 + s2, E2 = 3 s2; s = (1, 0.5).
void chain(CalcProject& f)
{
    f.lists(2, 2, 2);
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(2, 1, -0.5);
    f.tm.setelement(2, 2, 1);
    f.im.setelement(1, 1, 2);
    f.im.setelement(1, 2, 1);
    f.im.setelement(2, 2, 3);
    f.fm.setelement(1, 1, 1);
    f.method();
}

std::vector<std::tuple<std::uint32_t, std::uint32_t, long double>> entriesof(const Tnummatrix& m)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, long double>> all;
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { all.emplace_back(i, j, v); });
    return all;
}

}  // namespace

// g = (2.5, 1.5), h = (5.5, 1.25), n = (0.55, 0.3125), w = 1.175 unperturbed.
TEST(Tperturbedresults, RecomputesEveryLevelWithOneCoefficientTimesOnePlusDelta)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint32_t row, column;
        std::vector<double> s, g, h;
    };
    const Case cases[] = {
        // The reference output of P1: its scaling factor and everything after it by 1 / 1.01.
        {"A(1, 1)", 1, 1, 1, {1 / 1.01, 0.5 / 1.01}, {2.5 / 1.01, 1.5 / 1.01}, {5.5 / 1.01, 1.25 / 1.01}},
        {"A(2, 1)", 1, 2, 1, {1, 0.505}, {2.505, 1.515}, {5.535, 1.2525}},
        {"B(1, 1)", 2, 1, 1, {1, 0.5}, {2.52, 1.5}, {5.52, 1.26}},
        {"Q(1, 2)", 3, 1, 2, {1, 0.5}, {2.5, 1.5}, {5.53, 1.25}},
        {"no coefficient at A(1, 2)", 1, 1, 2, {1, 0.5}, {2.5, 1.5}, {5.5, 1.25}},
    };
    for (const std::int32_t method : {1, 2}) {   // kept sparse factors; the library's Gauss-Jordan
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
            CalcProject f;
            chain(f);
            f.project.inversionmethod = method;
            results->solve(1);
            const auto before = entriesof(trans->technologymatrix);
            const OwnedGlobal<Tperturbedtrans> perturbedtransobject(perturbedtrans);
            Tperturbedresults perturbed;
            ASSERT_TRUE(perturbed.recompute(c.kind, c.column, c.row, 5));
            for (std::uint32_t j = 1; j <= 2; ++j) {
                EXPECT_TRUE(near6(CalcProject::element(perturbed.scaling, j), c.s[j - 1])) << "s" << j;
                EXPECT_TRUE(near6(CalcProject::element(perturbed.inventory, j), c.g[j - 1])) << "g" << j;
                EXPECT_TRUE(near6(CalcProject::element(perturbed.characterised, j), c.h[j - 1])) << "h" << j;
            }
            EXPECT_TRUE(near6(CalcProject::element(perturbed.normalised, 1), c.h[0] / 10));
            EXPECT_TRUE(near6(CalcProject::element(perturbed.normalised, 2), c.h[1] / 4));
            EXPECT_TRUE(near6(perturbed.weightedindex, c.h[0] / 10 + 2 * c.h[1] / 4));
            // Nothing of the calculation itself moves.
            EXPECT_EQ(entriesof(trans->technologymatrix), before);
            EXPECT_TRUE(near6(CalcProject::element(results->scaling, 2), 0.5));
            // A later perturbation starts from the unperturbed system again.
            ASSERT_TRUE(perturbed.recompute(2, 2, 2, 2));
            EXPECT_TRUE(near6(CalcProject::element(perturbed.scaling, 2), 0.5));
            EXPECT_TRUE(near6(CalcProject::element(perturbed.inventory, 2), 1.515));
        }
    }
}

// Regression: the position the analysis passes is a position in the matrices of trans, not
// a row and column of the data matrices. In a partitioned system the two differ: A(3, 2) is
// P1's share of its G3 input for its second output, while data entry (3, 2) is P2's output.
TEST(Tperturbedresults, PerturbsTheCoefficientAtThePositionInTransNotADataEntry)
{
    CalcProject f;
    f.lists(3, 2, 2);
    f.in.allocationmethod = {4, 1};
    f.tm.setelement(1, 1, 10);
    f.tm.setelement(2, 1, 5);
    f.tm.setelement(3, 1, -10);
    f.tm.setelement(3, 2, 1);
    f.im.setelement(1, 2, 1);
    f.fm.setelement(2, 1, 1);   // one unit of G2: s = (0, 0.2, 0.4)
    f.factors = {{{'G', 1, 1, 1}, 1}, {{'G', 1, 1, 2}, 0}, {{'G', 2, 1, 1}, 0}, {{'G', 2, 1, 2}, 1},
                 {{'G', 3, 1, 1}, 0.8F}, {{'G', 3, 1, 2}, 0.2F}};
    results->solve(1);
    ASSERT_TRUE(near6(CalcProject::element(results->scaling, 3), 0.4));
    const OwnedGlobal<Tperturbedtrans> perturbedtransobject(perturbedtrans);
    Tperturbedresults perturbed;
    ASSERT_TRUE(perturbed.recompute(1, 2, 3, 2));
    EXPECT_TRUE(near6(CalcProject::element(perturbed.scaling, 3), 0.404));
    EXPECT_TRUE(near6(CalcProject::element(perturbed.inventory, 1), 0.404));

    perturbedtrans->buildtechnologymatrix(3, 2);
    auto expected = entriesof(trans->technologymatrix);
    for (auto& [i, j, v] : expected)
        if (i == 3 && j == 2) v = static_cast<float>(v * 1.01L);
    EXPECT_EQ(entriesof(perturbedtrans->technologymatrix), expected);
}

TEST(Tperturbedresults, ReportsAPerturbationThatMakesTheSystemSingular)
{
    // A = [[0.5, -0.5], [-2, 1]]; with delta 1 the coefficient A(1, 1) becomes 1: det 0.
    for (const std::int32_t method : {1, 2}) {
        SCOPED_TRACE(method);
        CalcProject f;
        f.lists(2, 1, 2);
        f.tm.setelement(1, 1, 0.5);
        f.tm.setelement(2, 1, -2);
        f.tm.setelement(1, 2, -0.5);
        f.tm.setelement(2, 2, 1);
        f.im.setelement(1, 1, 1);
        f.fm.setelement(1, 1, 1);
        f.project.inversionmethod = method;
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        sessionsettings->perturbationdelta = 1;
        const OwnedGlobal<Tperturbedtrans> perturbedtransobject(perturbedtrans);
        Tperturbedresults perturbed;
        EXPECT_FALSE(perturbed.recompute(1, 1, 1, 2));
        EXPECT_EQ(perturbed.scaling.length, 0U);
        EXPECT_EQ(perturbed.inventory.length, 0U);
        EXPECT_THROW(perturbed.recompute(4, 1, 1, 2), EInvalidArgument);
    }
}
