// The perturbation multipliers on the hand-solved system, analytical and numerical, against a
// full re-solve by the engine; the limit, the order of the list and its zeros made on demand;
// the text of Delta; a result of 0 and Cancel.
#include "uncertainty/perturbation.h"

#include "calc/perturbed.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/uncertainty/uncertaintyfixture.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

PerturbationChoice choiceof(int level, int code, std::uint32_t item, bool analytical, int suppress = 0)
{
    PerturbationChoice c;
    c.level = level;
    c.code = code;
    c.item = item;
    c.settings.analytical = analytical;
    c.settings.suppress = suppress;
    return c;
}

// The list as text, headings first.
Rows listed(const PerturbationChoice& c, const std::shared_ptr<const Multipliers>& m)
{
    return gridrows(perturbationtable(c, m, AnalysisProject::facts).cells.grid());
}

class Perturbation : public ::testing::Test, public AnalysisProject {
protected:
    std::shared_ptr<Multipliers> calculate(const PerturbationChoice& c)
    {
        auto m = std::make_shared<Multipliers>();
        EXPECT_EQ(calculatemultipliers(c, *m), PerturbationEnd::done);
        return m;
    }
};

}  // namespace

// g1 = 4 with Z(1, :) = (4, 4) and s = (1, 0.5): dg1/dA(k, j) = -4 s_j, so m = -4 s_j A(k, j) / 4:
// -1 for A(1, 1), 0.5 for A(2, 1), -0.5 for A(2, 2) and 0 for the empty A(1, 2). Numerically the
// rank-one denominators 1 + 0.01 A(k, j) A^-1(j, k) are 1.01, 1 and 1.01.
TEST_F(Perturbation, TechnologyMultipliersAnalyticalAndNumerical)
{
    solve();
    const PerturbationChoice analytical = choiceof(2, 1, 1, true);
    EXPECT_EQ(listed(analytical, calculate(analytical)),
              (Rows{{"Process", "Economic flow", "Multiplier"},
                    {"[P1] p1", "[G1] g1", "-1"},
                    {"[P1] p1", "[G2] g2", "0.5"},
                    {"[P2] p2", "[G2] g2", "-0.5"},
                    {"[P2] p2", "[G1] g1", "0"}}));

    PerturbationChoice numerical = choiceof(2, 1, 1, false);
    const auto m = calculate(numerical);
    EXPECT_EQ(listed(numerical, m),
              (Rows{{"Process", "Economic flow", "Multiplier"},
                    {"[P1] p1", "[G1] g1", "-0.99"},
                    {"[P1] p1", "[G2] g2", "0.5"},
                    {"[P2] p2", "[G2] g2", "-0.495"},
                    {"[P2] p2", "[G1] g1", "0"}}));
    // At the default limit of 0.5, -0.495 is not listed.
    numerical.settings.suppress = 5;
    EXPECT_EQ(calculate(numerical)->listrows(), 2U);

    // The matrix layout shapes the same numbers like A, with the labels around them.
    numerical.settings.suppress = 0;
    numerical.settings.matrix = true;
    EXPECT_EQ(listed(numerical, m), (Rows{{"", "[P1]", "[P2]"}, {"[G1]", "-0.99", "0"}, {"[G2]", "0.5", "-0.495"}}));
}

// Every multiplier the numerical method gives must be the one a full re-solve of the perturbed
// system gives, on every level and for every matrix the engine can perturb.
TEST_F(Perturbation, NumericalMultipliersAgreeWithAFullResolve)
{
    in.familyweights = {2};
    solve();
    const ScopedValue delta(sessionsettings->perturbationdelta, 0.1F);
    const OwnedGlobal<Tperturbedtrans> ptrans(perturbedtrans);
    const OwnedGlobal<Tperturbedresults> presults(perturbedresults);
    auto result = [](int level, std::uint32_t item) -> double {
        const Tperturbedresults& p = *perturbedresults;
        switch (level) {
        case 1: return p.scaling.getelement(item);
        case 2: return p.inventory.getelement(item);
        case 3: return p.characterised.getelement(item);
        case 4: return p.normalised.getelement(item);
        default: return p.weightedindex;
        }
    };
    const double r[] = {1, 4, 29, 2.9, 5.8};   // s1, g1, h1, n1, I
    for (int level = 1; level <= 5; ++level) {
        for (int code = 1; code <= std::min(level, 3); ++code) {
            SCOPED_TRACE(std::to_string(level) + " " + std::to_string(code));
            PerturbationChoice c = choiceof(level, code, 1, false);
            c.settings.delta = 0.1F;
            const auto m = calculate(c);
            ASSERT_GT(m->listrows(), 0U);
            for (std::uint64_t k = 0; k < m->listrows(); ++k) {
                const Multiplier x = m->listrow(k);
                // The engine names a factor by (flow, category) as the window lays Q out.
                ASSERT_TRUE(perturbedresults->recompute(1, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(level),
                                                        x.row, x.column));
                const double expected = (result(level, 1) - r[level - 1]) / (r[level - 1] * 0.1);
                EXPECT_NEAR(x.m, expected, 1e-5) << x.column << " " << x.row;
            }
        }
    }
}

// A total set makes the normalisation value Q T: perturbing T(1) = 20 or T(2) = 2 divides n by
// the new N = 1 x T1 + 25 T2 = 70; the weight W = 2 enters the index as W n.
TEST_F(Perturbation, TotalsAndWeightsOnTheLevelsThatUseThem)
{
    tot.setelement(1, 1, 20);
    tot.setelement(2, 1, 2);
    in.totalset = 1;
    in.familyweights = {2};
    solve();
    const double n = 29.0 / 70;
    struct Case {
        int level, code;
        bool analytical;
        std::uint32_t row;
        double expected;
    };
    const Case cases[] = {
        {4, 4, true, 1, -20.0 / 70},   // dn/dT1 T1 / n = -Q11 h / N^2 T1 / n = -T1 / N
        {4, 4, true, 2, -50.0 / 70},   // -25 T2 / N
        {4, 4, false, 2, (29.0 / 70.5 - n) / (n * 0.01)},
        {5, 4, false, 1, (2 * 29.0 / 70.2 - 2 * n) / (2 * n * 0.01)},
        {5, 5, true, 1, 1},            // I = W n: the weight's share is the whole index
        {5, 5, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.code) + " " + std::to_string(c.analytical));
        const auto m = calculate(choiceof(c.level, c.code, 1, c.analytical));
        ASSERT_TRUE(m->at(1, c.row).has_value());
        EXPECT_NEAR(*m->at(1, c.row), c.expected, 1e-4);
    }
}

TEST(tabulated, TheLimitInTenthsKeepsAMultiplierAtItAndLeavesOutOneBelow)
{
    struct Case {
        float m;
        int suppress;
        bool kept;
    };
    for (const Case c : {Case{0.5F, 5, true}, Case{-0.5F, 5, true}, Case{0.49F, 5, false}, Case{0, 0, true},
                         Case{4.9F, 50, false}, Case{5, 50, true}}) {
        SCOPED_TRACE(std::to_string(c.m) + " " + std::to_string(c.suppress));
        EXPECT_EQ(tabulated(c.m, c.suppress), c.kept);
    }
}

// Kept multipliers by absolute size (ties in column order); with the limit 0 the zeros of
// every other position follow, column by column, without being stored.
TEST(Multipliers, ListBySizeThenTheZerosOfEveryOtherPosition)
{
    const Multipliers m(3, 4, {{2, 3, 1.5F}, {1, 2, -2}, {3, 1, 1.5F}, {1, 4, 0.7F}}, true);
    ASSERT_EQ(m.listrows(), 12U);
    std::vector<std::tuple<std::uint32_t, std::uint32_t, float>> rows;
    for (std::uint64_t r = 0; r < m.listrows(); ++r) {
        const Multiplier x = m.listrow(r);
        rows.emplace_back(x.column, x.row, x.m);
    }
    using T = std::tuple<std::uint32_t, std::uint32_t, float>;
    EXPECT_EQ(rows, (std::vector<T>{T{1, 2, -2}, T{2, 3, 1.5F}, T{3, 1, 1.5F}, T{1, 4, 0.7F}, T{1, 1, 0}, T{1, 3, 0},
                                    T{2, 1, 0}, T{2, 2, 0}, T{2, 4, 0}, T{3, 2, 0}, T{3, 3, 0}, T{3, 4, 0}}));
    EXPECT_THROW(m.listrow(12), ERangeError);
    EXPECT_EQ(m.at(2, 3), 1.5F);
    EXPECT_EQ(m.at(2, 2), 0.0F);

    const Multipliers limited(3, 4, {{2, 3, 1.5F}}, false);
    EXPECT_EQ(limited.listrows(), 1U);
    EXPECT_FALSE(limited.at(2, 2).has_value());
}

// Item 0: every flow's multipliers, the flow first. g2 = s1 with Z(2, :) = (1, 0): A(1, 1) gives
// -1 and every other element 0; E1's are those of the test above. Equal sizes keep the order of
// the items; with the limit 0 each item's zeros follow, item by item.
TEST_F(Perturbation, EveryItemOfTheLevelIsListedWithTheItemFirst)
{
    solve();
    PerturbationChoice every = choiceof(2, 1, 0, true, 5);
    EXPECT_EQ(listed(every, calculate(every)),
              (Rows{{"Environmental flow", "Process", "Economic flow", "Multiplier"},
                    {"[E1] e1", "[P1] p1", "[G1] g1", "-1"},
                    {"[E2] e2", "[P1] p1", "[G1] g1", "-1"},
                    {"[E1] e1", "[P1] p1", "[G2] g2", "0.5"},
                    {"[E1] e1", "[P2] p2", "[G2] g2", "-0.5"}}));
    every.settings.suppress = 0;
    const Rows all = listed(every, calculate(every));
    ASSERT_EQ(all.size(), 9U);
    EXPECT_EQ(all[5], (Row{"[E1] e1", "[P2] p2", "[G1] g1", "0"}));
    EXPECT_EQ(all[8], (Row{"[E2] e2", "[P2] p2", "[G2] g2", "0"}));

    // Alternative 2 (s = (0, 1)) has g2 = 0: that flow has no multipliers, and g1 = 4 s2 only
    // the -1 of A(2, 2).
    secondalternative();
    solve(2);
    every.settings.suppress = 5;
    const auto second = calculate(every);
    ASSERT_EQ(second->listrows(), 1U);
    EXPECT_EQ(second->listrow(0).item, 1U);
}

TEST(deltaoftext, ANumberOtherThanZeroAndAboveMinusOne)
{
    EXPECT_EQ(deltaoftext("0.01"), 0.01F);
    EXPECT_EQ(deltaoftext("-0.5"), -0.5F);
    for (const char* text : {"0", "-1", "-2", "abc", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(deltaoftext(text).has_value());
    }
}

TEST_F(Perturbation, AResultOfZeroGivesNoMultipliersAndCancelStops)
{
    secondalternative();
    solve(2);   // g2 = 0 for alternative 2
    Multipliers m;
    EXPECT_EQ(calculatemultipliers(choiceof(2, 1, 2, true), m), PerturbationEnd::zeroresult);
    EXPECT_EQ(m.listrows(), 0U);
    EXPECT_THROW(calculatemultipliers(choiceof(2, 3, 1, true), m), EInvalidArgument);

    const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
    EXPECT_EQ(calculatemultipliers(choiceof(2, 1, 1, false), m), PerturbationEnd::cancelled);
}
