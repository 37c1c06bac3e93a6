// The perturbed recalculation on small systems worked out by hand.
#include "calc/perturbed.h"

#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "tests/calc/calcfixture.h"
#include "tests/calc/handsystems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace handsystems;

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
            f.method();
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
    partitioning(f);
    f.fm.setelement(1, 1, 0);
    f.fm.setelement(2, 1, 1);   // one unit of G2: s = (0, 0.2, 0.4), E1 = 20 x 0.2 s2 + s3
    results->solve(1);
    ASSERT_TRUE(near6(CalcProject::element(results->scaling, 3), 0.4));
    const OwnedGlobal<Tperturbedtrans> perturbedtransobject(perturbedtrans);
    Tperturbedresults perturbed;
    ASSERT_TRUE(perturbed.recompute(1, 2, 3, 2));
    EXPECT_TRUE(near6(CalcProject::element(perturbed.scaling, 3), 0.404));
    EXPECT_TRUE(near6(CalcProject::element(perturbed.inventory, 1), 0.8 + 0.404));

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

// The perturbation window's call: the numerical multiplier (R' - R) / R / delta of every
// element of A, B and Q, named as the window lays the matrices out (Q with the flows as rows),
// meets the analytical multiplier derivative x element / R of the same element. Alternative
// 2 is analysed while trans holds the demand of alternative 1.
TEST(Tperturbedresults, NumericalMultipliersOfTheWindowsElementsMeetTheAnalyticalOnes)
{
    CalcProject f;
    loop(f);
    secondemission(f);
    f.method();
    f.lists(2, 2, 2, 2);
    f.fm.setelement(2, 2, 1);   // alternative 2: one unit of G2
    results->solve(2);
    results->buildintensitymatrix();
    trans->setfinaldemand(1);
    const float delta = 1e-4F;
    sessionsettings->perturbationdelta = delta;
    const OwnedGlobal<Tperturbedtrans> perturbedtransobject(perturbedtrans);
    Tperturbedresults perturbed;
    const Ttrans& t = *trans;
    const std::uint32_t flows = t.input.environmentalflows;
    auto check = [&](std::uint8_t kind, std::uint8_t level, std::uint32_t item, std::uint32_t k, std::uint32_t j,
                     long double derivative, long double element) {
        SCOPED_TRACE("kind " + std::to_string(kind) + ", level " + std::to_string(level) + ", item " +
                     std::to_string(item) + ", (" + std::to_string(k) + ", " + std::to_string(j) + ")");
        const Tnumvector& base = level == 1 ? results->scaling : level == 2 ? results->inventory : results->characterised;
        const Tnumvector& changed = level == 1 ? perturbed.scaling : level == 2 ? perturbed.inventory : perturbed.characterised;
        ASSERT_TRUE(perturbed.recompute(2U, kind, level, k, j));
        const long double r = base.getelement(item);
        const long double numerical = (changed.getelement(item) - r) / r / delta;
        const long double analytical = derivative * element / r;
        // The difference quotient is of first order in delta, and single precision rounds R'.
        EXPECT_NEAR(static_cast<double>(numerical), static_cast<double>(analytical), 5e-3 * std::fabs(analytical) + 2e-3);
    };
    for (std::uint32_t k = 1; k <= t.rows; ++k)
        for (std::uint32_t j = 1; j <= t.columns; ++j) {
            const long double a = CalcProject::entry(t.technologymatrix, k, j);
            for (std::uint32_t x = 1; x <= t.columns; ++x) check(1, 1, x, k, j, t.dscalingdtechnology(x, k, j), a);
            for (std::uint32_t x = 1; x <= flows; ++x) check(1, 2, x, k, j, t.dinventorydtechnology(x, k, j), a);
            for (std::uint32_t x = 1; x <= t.categories; ++x) check(1, 3, x, k, j, t.dcharacteriseddtechnology(x, k, j), a);
        }
    for (std::uint32_t k = 1; k <= flows; ++k)
        for (std::uint32_t j = 1; j <= t.columns; ++j) {
            const long double b = CalcProject::entry(t.interventionmatrix, k, j);
            for (std::uint32_t x = 1; x <= flows; ++x) check(2, 2, x, k, j, t.dinventorydintervention(x, k, j), b);
            for (std::uint32_t x = 1; x <= t.categories; ++x) check(2, 3, x, k, j, t.dcharacteriseddintervention(x, k, j), b);
        }
    // Q: row k the flow, column j the category; its element is Q(j, k) of trans.
    for (std::uint32_t k = 1; k <= flows; ++k)
        for (std::uint32_t j = 1; j <= t.categories; ++j) {
            const long double q = CalcProject::entry(t.characterisationmatrix, j, k);
            for (std::uint32_t x = 1; x <= t.categories; ++x)
                check(3, 3, x, k, j, t.dcharacteriseddcharacterisation(x, j, k), q);
        }
    EXPECT_THROW(perturbed.recompute(0U, 1, 1, 1, 1), ERangeError);
    EXPECT_THROW(perturbed.recompute(3U, 1, 1, 1, 1), ERangeError);
}
