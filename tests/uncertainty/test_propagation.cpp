// The uncertainty calculation on the hand-solved system: first-order variances by completeness
// and by what was solved before, Monte Carlo runs against them, zero spread, seeds, draws
// without solution, Cancel, and the input matrices with their means and variances.
#include "uncertainty/propagation.h"

#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "numerics/errors.h"
#include "numerics/random.h"
#include "tests/calc/handsystems.h"
#include "tests/calc/largesingular.h"
#include "tests/toolkit/memorylimit.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/uncertainty/uncertaintyfixture.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "uncertainty/uncertaintytables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

UncertaintyView inventoryview(std::uint32_t alternative, std::uint32_t flow, std::uint32_t runs = 100)
{
    UncertaintyView v;
    v.level = 2;
    v.alternative = alternative;
    v.items = {0, flow, 0, 0, 1};
    v.runs = runs;
    return v;
}

class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

double mean(std::span<const float> x)
{
    double sum = 0;
    for (const float v : x) sum += v;
    return sum / static_cast<double>(x.size());
}

double variance(std::span<const float> x)
{
    const double m = mean(x);
    double sum = 0;
    for (const float v : x) sum += (v - m) * (v - m);
    return sum / static_cast<double>(x.size() - 1);
}

class Propagation : public ::testing::Test, public UncertainProject {
protected:
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

class SharedEntry : public ::testing::Test, public SharedEntryProject {
protected:
    static UncertaintyView view(int level, std::uint32_t alternative, std::uint32_t item, std::uint32_t runs = 100)
    {
        UncertaintyView v;
        v.level = level;
        v.alternative = alternative;
        v.items = {item, item, item, item, item == 0 ? 0U : 1U};
        v.runs = runs;
        return v;
    }

    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

// The second producer of tests/calc/largesingular.h beside 5,000 processes of their own, solved
// by "Try both" (the normal inverse needs as many processes as products): s = (0.1, 0.2, 1),
// g1 = 1, and the generalised inverse M = [[0.2, 0.1], [0.4, 0.2], [0, 1]]. Spread on P1's output
// (sd 0.1), on P3's input of G1 (sd 0.05) and its output (sd 0.1), and on P1's emission (sd 0.2).
// With lambda = M^T w: for g1, w = (1, 2, 0.5) and lambda = (1, 1), so var(g1) = (1 x 0.1)^2 0.01 +
// (1 x 1)^2 0.0025 + (1 x 1)^2 0.01 + 0.1^2 0.04 = 0.013; for s1, lambda = (0.2, 0.1), so var(s1) =
// (0.2 x 0.1)^2 0.01 + (0.2 x 1)^2 0.0025 + (0.1 x 1)^2 0.01 = 0.000204.
class LargeSecondProducer : public ::testing::Test, public AnalysisProject {
protected:
    handsystems::Spread technology;
    handsystems::Spread intervention;
    ScriptedUiServices user;
    ScopedUiServices scope{user};

    LargeSecondProducer()
    {
        largesingular::secondproducer(*this, 2);
        technology.set(1, 1, 1, 0.1F);
        technology.set(1, 3, 1, 0.05F);
        technology.set(2, 3, 1, 0.1F);
        intervention.set(1, 1, 1, 0.2F);
        in.tspread = technology.borrowed();
        in.ispread = intervention.borrowed();
        project.solutionmethod = 3;
    }
};

// Two processes whose columns, (1, 1E-17) and (1, 2E-17), stand nearer each other than double
// precision resolves: A has an inverse, [[2, -1E17], [-1, 1E17]], which an LU of A finds, but the
// pseudo-inverse cuts the second singular value and keeps the rank-1 part
// M = v u^T / sigma1 = [[0.5, 7.5E-18], [0.5, 7.5E-18]]: one unit of G1 runs s = (0.5, 0.5).
// A spread of sd 0.1 on P1's G1 moves s1 by -M(1, 1) s1 = -0.25 per unit: var(s1) = 0.000625.
// Through an LU of A it would be -A^-1(1, 1) s1 = -1 per unit (0.01): not the system the results show.
class CutSingularValue : public ::testing::Test, public AnalysisProject {
protected:
    handsystems::Spread technology;
    ScriptedUiServices user;
    ScopedUiServices scope{user};

    CutSingularValue()
    {
        tm = Tnummatrix::createempty();
        im = Tnummatrix::createempty();
        fm = Tnummatrix::createempty();
        tm.setelement(1, 1, 1);
        tm.setelement(1, 2, 1);
        tm.setelement(2, 1, 1E-17F);
        tm.setelement(2, 2, 2E-17F);
        im.setelement(1, 1, 1);
        im.setelement(1, 2, 1);
        fm.setelement(1, 1, 1);
        lists(2, 1, 2);
        technology.set(1, 1, 1, 0.1F);
        in.tspread = technology.borrowed();
        project.rescaling = 0;
        project.solutionmethod = 2;
    }
};

}  // namespace

// The first order after the pseudo-inverse goes through the generalised inverse the runs came
// from; it went through an LU of A, made where the solve kept no factors.
TEST_F(CutSingularValue, FirstOrderFollowsTheGeneralisedInverseTheRunsCameFrom)
{
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "partial");
        project.completeness = full;
        results->clear();
        trans->dimension();
        UncertaintyView v = inventoryview(1, 0);
        v.level = 1;
        v.items = {1, 0, 0, 0, 1};
        FirstOrderResult scaling;
        ASSERT_EQ(firstorder(v, scaling), PropagationEnd::done);
        ASSERT_EQ(results->solved, 2);
        ASSERT_EQ(scaling.variance.size(), 2U);
        EXPECT_NEAR(scaling.baseline[0], 0.5, 1e-6);
        EXPECT_NEAR(scaling.variance[0], 0.000625, 1e-8);
    }
}

TEST_F(Propagation, FirstOrderNeedsNoInverseAndGivesTheSameVariancesUnderEitherCompleteness)
{
    secondalternative();
    struct Case {
        bool full;
        std::uint32_t solvedbefore;   // what another window left solved
    };
    for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 2}, Case{true, 2}}) {
        SCOPED_TRACE(std::to_string(c.full) + " after " + std::to_string(c.solvedbefore));
        project.completeness = c.full;
        results->clear();
        trans->dimension();
        if (c.solvedbefore != 0) results->solve(c.solvedbefore);

        FirstOrderResult all;
        ASSERT_EQ(firstorder(inventoryview(1, 0), all), PropagationEnd::done);
        ASSERT_EQ(all.variance.size(), 2U);
        EXPECT_NEAR(all.baseline[0], 4, 1e-6);
        EXPECT_NEAR(all.baseline[1], 1, 1e-6);
        EXPECT_NEAR(all.variance[0], 0.24, 1e-6);
        EXPECT_EQ(all.variance[1], 0);

        FirstOrderResult one;   // one flow: only its column
        ASSERT_EQ(firstorder(inventoryview(1, 1), one), PropagationEnd::done);
        EXPECT_NEAR(one.variance[0], 0.24, 1e-6);

        FirstOrderResult alternatives;   // all alternatives, flow 1: one column each
        ASSERT_EQ(firstorder(inventoryview(0, 1), alternatives), PropagationEnd::done);
        ASSERT_EQ(alternatives.variance.size(), 2U);
        EXPECT_NEAR(alternatives.baseline[1], 4, 1e-6);
        EXPECT_NEAR(alternatives.variance[0], 0.24, 1e-6);
        EXPECT_NEAR(alternatives.variance[1], 0.64, 1e-6);
    }
}

// Under partial completeness only the demanded column of the pseudo-inverse of so large a system is
// stored, and the first order said "Could not solve inventory" of a solved inventory: it factorised
// A, which has no inverse. Now the decomposition of the solve gives M^T w, as the whole inverse
// does under full completeness.
TEST_F(LargeSecondProducer, FirstOrderOfALargeSingularSystemIsGivenUnderEitherCompleteness)
{
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "partial");
        project.completeness = full;
        results->clear();
        trans->dimension();
        FirstOrderResult inventory;
        ASSERT_EQ(firstorder(inventoryview(1, 0), inventory), PropagationEnd::done);
        EXPECT_EQ(results->solved, 2);
        EXPECT_EQ(results->fullinverse, full);
        ASSERT_EQ(inventory.variance.size(), 2U);
        EXPECT_NEAR(inventory.baseline[0], 1, 1e-6);
        EXPECT_NEAR(inventory.variance[0], 0.013, 1e-8);
        EXPECT_EQ(inventory.variance[1], 0);

        UncertaintyView v = inventoryview(1, 0);
        v.level = 1;
        v.items = {1, 0, 0, 0, 1};
        FirstOrderResult scaling;
        ASSERT_EQ(firstorder(v, scaling), PropagationEnd::done);
        ASSERT_EQ(scaling.variance.size(), 3 + largesingular::fillers);   // the chosen one filled
        EXPECT_NEAR(scaling.baseline[0], 0.1, 1e-7);
        EXPECT_NEAR(scaling.variance[0], 0.000204, 1e-10);
    }
}

// Every level's first order on the system whose entries each feed two coefficients (the
// fixture's hand solution), one alternative with all items and all alternatives with one item.
TEST_F(SharedEntry, FirstOrderTakesADataEntryAsOneParameterOnEveryLevel)
{
    struct Case {
        int level;
        std::vector<float> baseline;
        std::vector<double> variance;
    };
    const Case cases[] = {{1, {0.1F, 0.2F, 1.2F}, {0, 0, 0.0144}},
                          {2, {3.6F, 0}, {0.072, 0}},
                          {3, {3.6F, 1.8F}, {0.072, 0.018}},
                          {4, {0.36F, 0.45F}, {0.00072, 0.001125}},
                          {5, {1.26F}, {0.00882}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        UncertaintyView v = view(c.level, 1, 0);
        FirstOrderResult r;
        ASSERT_EQ(firstorder(v, r), PropagationEnd::done);
        ASSERT_EQ(r.variance.size(), c.variance.size());
        for (std::size_t k = 0; k < c.variance.size(); ++k) {
            EXPECT_NEAR(r.baseline[k], c.baseline[k], 1e-5);
            EXPECT_NEAR(r.variance[k], c.variance[k], 1e-6 + 1e-5 * c.variance[k]);
        }
        // All alternatives (there is one), the first item: the same numbers.
        v = view(c.level, 0, c.level == 1 ? 3 : 1);
        ASSERT_EQ(firstorder(v, r), PropagationEnd::done);
        ASSERT_EQ(r.variance.size(), 1U);
        EXPECT_NEAR(r.variance[0], c.variance[c.level == 1 ? 2 : 0], 1e-6 + 1e-5 * c.variance[0]);
    }
}

// The same system drawn: 20,000 seeded runs of the category results lie within four standard
// errors of the first-order variances (the standard error of a sample variance is about
// var sqrt(2 / (N - 1)), 1 % here), where one-by-one coefficients (0.04 for h1) lie 44 % off.
// What an entry no run can draw reaches, result by result, beyond A and B: the method C1 = E1 +
// 2 E2, C2 = 0.5 E1 (no E2 emitted: g = (3.6, 0)), normalised by 10 and 4, weighted 1 and 2. A
// factor reaches the indicator (and normalised result) of its category where its flow is
// emitted, a normalisation value that category's normalised result for every alternative, a
// weight the index; none is drawn below its level.
TEST_F(SharedEntry, AnEntryThatCannotBeDrawnReachesTheResultsItsChangeMoves)
{
    handsystems::Spread factors;
    const auto spoilvalue = [this] {
        in.familytotalsdistr = {0, 1};
        in.familytotalsunc = {0, -1};
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::uint8_t level;
        std::vector<std::uint32_t> items;          // of every item asked
        std::vector<std::uint32_t> alternatives;   // at work
    };
    const Case cases[] = {
        {"C2 of E1 on its indicator", [&] { factors.set(2, 1, 1, -1); }, 3, {2}, {1}},
        {"C2 of E1 on the index", [&] { factors.set(2, 1, 1, -1); }, 5, {1}, {1}},
        {"C1 of E2, which nothing emits", [&] { factors.set(1, 2, 1, -1); }, 3, {1}, {}},
        {"a normalisation value", [&] { spoilvalue(); }, 4, {2}, {1}},
        {"a normalisation value below its level", [&] { spoilvalue(); }, 3, {}, {}},
        {"a weight", [&] { in.familyweightsdistr = {1, 0}; in.familyweightsunc = {-1, 0}; }, 5, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factors = handsystems::Spread();
        in.cspread = factors.borrowed();
        in.familytotalsdistr = in.familyweightsdistr = {};
        in.familytotalsunc = in.familyweightsunc = {};
        c.spoil();
        solve(1);
        const std::vector<UndrawableEntry> found = undrawableentries(c.level, {1}, 0);
        ASSERT_EQ(found.size(), c.items.empty() ? 0U : 1U);
        if (found.empty()) continue;
        EXPECT_EQ(found[0].items, c.items);
        EXPECT_EQ(found[0].alternatives, c.alternatives);
    }
}

TEST_F(SharedEntry, MonteCarloAgreesWithFirstOrderWithinItsStandardError)
{
    seedrandom(17);
    RunStore store;
    ASSERT_EQ(drawruns(view(3, 1, 0, 20000), store), PropagationEnd::done);
    ASSERT_EQ(store.runs(), 20000U);
    FirstOrderResult first;
    ASSERT_EQ(firstorder(view(3, 1, 0), first), PropagationEnd::done);
    for (std::uint32_t c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        const double expected = first.variance[c - 1];
        const double se = expected * std::sqrt(2.0 / 19999);
        EXPECT_NEAR(variance(store.column(c)), expected, 4 * se);
        EXPECT_NEAR(mean(store.column(c)), first.baseline[c - 1], 4 * std::sqrt(expected / 20000));
    }
}

// The family's normalisation value N = 10 of C1 normal with sd 0.2 besides the spread of A and
// B: n = h / N with h = 29 and var(h) = 0.24 has the first-order variance 0.24 / 10^2 +
// 29^2 0.2^2 / 10^4 = 0.005764, the same for the weighted index (weight 1). The runs draw N as
// first order counts it: 20,000 seeded runs for one alternative and for all alternatives at
// once (the runs of the discernibility analysis) lie within four standard errors of it. n is
// nearly normal (excess kurtosis 0.04), so the sample variance has a standard error of about
// var sqrt(2 / (N - 1)), 1 % here; first order itself is 0.5 % below the variance of n (the
// product of A's and B's spreads, the curvature of 1 / N). Runs that left N undrawn had 0.0024.
TEST_F(Propagation, MonteCarloDrawsTheNormalisationValuesFirstOrderCounts)
{
    in.familytotalsdistr = {1};
    in.familytotalsunc = {0.2F};
    results->clear();
    trans->dimension();
    constexpr std::uint32_t runs = 20000;
    const double expected = 0.24 / 100 + 29.0 * 29 * 0.04 / 1e4;
    const double se = expected * std::sqrt(2.0 / (runs - 1));
    for (const int level : {4, 5}) {
        for (const std::uint32_t alternative : {1U, 0U}) {
            SCOPED_TRACE(::testing::Message() << "level " << level << (alternative == 0 ? ", all alternatives" : ", one alternative"));
            UncertaintyView v;
            v.level = level;
            v.alternative = alternative;
            v.items = {1, 1, 1, 1, 1};
            v.runs = runs;
            FirstOrderResult first;
            ASSERT_EQ(firstorder(v, first), PropagationEnd::done);
            EXPECT_NEAR(first.variance[0], expected, 1e-6);
            seedrandom(23);
            RunStore store;
            ASSERT_EQ(drawruns(v, store), PropagationEnd::done);
            ASSERT_EQ(store.runs(), runs);
            EXPECT_NEAR(variance(store.column(1)), expected, 4 * se);
        }
    }
}

TEST_F(Propagation, FirstOrderComputesNothingForAllAlternativesAndAllItemsAndReportsAnUnsolvedSystem)
{
    FirstOrderResult r;
    EXPECT_EQ(firstorder(inventoryview(0, 0), r), PropagationEnd::done);   // layout A
    EXPECT_TRUE(r.variance.empty());

    tm.setelement(1, 1, 0);   // G1 has no producer: A is singular
    tm.setelement(2, 1, 0);
    results->clear();
    trans->dimension();
    EXPECT_EQ(firstorder(inventoryview(1, 0), r), PropagationEnd::nosolution);
}

// Memory that runs out for the factorisation the first-order figures make where the solve kept
// none (the power series) reached the window's guard as "std::bad_alloc", the figures of the
// calculation before left standing; now the figures go, the window can say what they needed, and
// the results stand. The chain beside 20,000 processes that each take of the 80 after them.
TEST_F(Propagation, MemoryThatRunsOutForTheFirstOrderFiguresEndsThemAndTheResultsStand)
{
    largesingular::sparsedata(*this);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -0.5);
    tm.setelement(2, 2, 1);
    im.setelement(1, 1, 2);
    im.setelement(1, 2, 4);
    fm.setelement(1, 1, 1);
    largesingular::band(*this, 2, 20000, 80);
    lists(20002, 2, 20002);
    project.inversionmethod = 4;
    project.completeness = false;
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    FirstOrderResult r;
    {
        const ScopedMemoryLimit tight(0);
        EXPECT_EQ(firstorder(inventoryview(1, 1), r), PropagationEnd::outofmemory);
    }
    EXPECT_TRUE(r.variance.empty());
    EXPECT_EQ(results->solved, 1);
    EXPECT_EQ(firstordermemorytext(20002, 20002),
              "There is not enough memory for the first-order figures: they factorise the technology matrix (20002 x "
              "20002) once more for the derivatives of the results. Nothing is calculated and the project is as it "
              "was; close other programs and calculate again.");
    ASSERT_EQ(firstorder(inventoryview(1, 1), r), PropagationEnd::done);   // with the memory back
    EXPECT_EQ(r.variance.size(), 2U);
}

TEST_F(Propagation, SeededMonteCarloRunsAgreeWithFirstOrderAndRepeat)
{
    RunStore store;
    seedrandom(11);
    ASSERT_EQ(drawruns(inventoryview(1, 0, 4000), store), PropagationEnd::done);
    ASSERT_EQ(store.runs(), 4000U);
    ASSERT_EQ(store.columns(), 2U);   // every flow of the level
    EXPECT_EQ(store.failedruns(), 0U);
    // var(g1) is 0.2416 exactly (first order drops the product term 0.64 x 0.0025); the
    // sample mean and variance of 4000 runs lie within 0.03 and 0.03 of it nearly always.
    EXPECT_NEAR(mean(store.column(1)), 4, 0.03);
    EXPECT_NEAR(variance(store.column(1)), 0.24, 0.03);
    EXPECT_EQ(variance(store.column(2)), 0);
    EXPECT_GT(results->montecarlotime, 0);

    RunStore again;
    seedrandom(11);
    ASSERT_EQ(drawruns(inventoryview(1, 0, 4000), again), PropagationEnd::done);
    for (std::uint32_t r = 1; r <= 4000; r += 333) EXPECT_EQ(again.value(r, 1), store.value(r, 1));
}

TEST_F(Propagation, WithoutSpreadEveryRunEqualsTheBaselineOnEveryLevelAndLayout)
{
    // Zero width in three kinds of distribution: normal, lognormal, uniform.
    technology.set(2, 1, 1, 0);
    intervention.set(1, 1, 4, 0);
    intervention.set(1, 2, 2, 0);
    secondalternative();
    results->clear();
    trans->dimension();
    results->solve(2);
    const long double baselines[] = {results->scaling.getelement(2), results->inventory.getelement(1),
                                     results->characterised.getelement(1), results->normalised.getelement(1),
                                     results->weightedindex};
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        UncertaintyView v = inventoryview(2, 0, 5);
        v.level = level;
        RunStore one;
        ASSERT_EQ(drawruns(v, one), PropagationEnd::done);
        const std::uint32_t item = level == 1 ? 2 : 1;
        for (std::uint32_t r = 1; r <= 5; ++r) EXPECT_FLOAT_EQ(one.value(r, item), static_cast<float>(baselines[level - 1]));

        v.alternative = 0;   // all alternatives, the same item: its column of alternative 2
        v.items = {2, 1, 1, 1, 1};
        RunStore all;
        ASSERT_EQ(drawruns(v, all), PropagationEnd::done);
        ASSERT_EQ(all.columns(), 2U);
        for (std::uint32_t r = 1; r <= 5; ++r) EXPECT_FLOAT_EQ(all.value(r, 2), static_cast<float>(baselines[level - 1]));
    }
}

TEST_F(Propagation, RunsLeaveTheFinalDemandWithTheAlternativeTheResultsHaveSolved)
{
    secondalternative();
    results->clear();
    trans->dimension();
    results->solve(1);
    RunStore store;
    ASSERT_EQ(drawruns(inventoryview(0, 1, 3), store), PropagationEnd::done);
    EXPECT_EQ(results->solvedalternative, 1U);
    EXPECT_EQ(trans->demandalternative, results->solvedalternative);
    ASSERT_EQ(drawruns(inventoryview(2, 0, 3), store), PropagationEnd::done);
    EXPECT_EQ(trans->demandalternative, results->solvedalternative);
}

TEST_F(Propagation, DrawsWithoutSolutionAreCountedAndLeftOut)
{
    // An unknown distribution code draws 0: A(1, 1) = 0 makes every sampled system singular,
    // while the baseline keeps its 1 and solves.
    technology.set(1, 1, 9, 0.1F);
    RunStore store;
    ASSERT_EQ(drawruns(inventoryview(1, 0, 6), store), PropagationEnd::done);
    EXPECT_EQ(store.runs(), 0U);
    EXPECT_EQ(store.failedruns(), 6U);
    // Nothing to summarise: the statistics cannot be evaluated, and say so.
    const LevelFacts f = levelfacts(inventoryview(1, 1), facts);
    UncertaintyTable t = uncertaintyheadings(inventoryview(1, 1), samplingresults::parametric, f, 40);
    tabulatesampled(t, inventoryview(1, 1), samplingresults::parametric, f, store);
    EXPECT_TRUE(t.filled);
    EXPECT_EQ(t.text(1, 2), "undefined");
}

// A normal of negative spread on A(2, 1), P1's input of G2 (as an import stored a range whose
// bounds came in the wrong order): P1 runs for alternative 1 (s = (1, 0.5)), not for alternative
// 2 (s = (0, 1)), and the entry moves s2 alone (A^-1 e2 = (0, 1)), so g1 = 2 s1 + 4 s2 and not
// g2 = s1. Monte Carlo refused every alternative and every level for it, while the first order
// took its square for a variance. Both judge it alike, result by result: g1 of alternative 1 is
// refused, naming the flow and the process, and in the table of its flows only g1 stays empty,
// and is said; alternative 2 gets its figures (var(g1) = 0.64, from B(1, 2) alone); with all
// alternatives only the column of alternative 1 stays empty, and is said.
TEST_F(Propagation, AnEntryThatCannotBeDrawnStopsOnlyTheAlternativesItReaches)
{
    technology.set(2, 1, 1, -0.05F);
    secondalternative();
    solve(1);
    const std::string entry = "the technology coefficient of [G2] g2 in [P1] p1: its distribution N(-0.05) has a "
                              "negative or undefined dispersion. Correct its uncertainty.";
    RunStore runs;
    FirstOrderResult first;
    const auto refusal = [](const auto& calculate) {
        try {
            calculate();
        } catch (const EInvalidArgument& e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    EXPECT_EQ(refusal([&] { drawruns(inventoryview(1, 1), runs); }), "Monte Carlo runs cannot draw " + entry);
    EXPECT_EQ(refusal([&] { firstorder(inventoryview(1, 1), first); }), "The first-order expansion cannot take " + entry);
    ASSERT_EQ(drawruns(inventoryview(1, 0), runs), PropagationEnd::done);
    EXPECT_EQ(runs.stopped.columns, std::vector<std::uint32_t>{1});
    EXPECT_EQ(runnotes(runs), std::vector<std::string>{"Nothing for [E1]: Monte Carlo runs cannot draw " + entry});
    ASSERT_EQ(firstorder(inventoryview(1, 0), first), PropagationEnd::done);
    EXPECT_EQ(first.stopped.columns, std::vector<std::uint32_t>{1});
    EXPECT_EQ(first.variance, (std::vector<float>{0, 0}));
    const LevelFacts one = levelfacts(inventoryview(1, 0), facts);
    UncertaintyTable items = uncertaintyheadings(inventoryview(1, 0), samplingresults::parametric, one, 40);
    tabulatesampled(items, inventoryview(1, 0), samplingresults::parametric, one, runs);
    EXPECT_EQ(items.text(3, 1), "");    // the mean of g1
    EXPECT_EQ(items.text(3, 2), "1");   // of g2 = s1, which no draw moves

    seedrandom(5);
    ASSERT_EQ(drawruns(inventoryview(2, 0, 4000), runs), PropagationEnd::done);
    EXPECT_NEAR(mean(runs.column(1)), 4, 0.05);
    EXPECT_NEAR(variance(runs.column(1)), 0.64, 0.05);
    EXPECT_TRUE(runnotes(runs).empty());
    ASSERT_EQ(firstorder(inventoryview(2, 0), first), PropagationEnd::done);
    EXPECT_FLOAT_EQ(first.variance[0], 0.64F);

    const UncertaintyView all = inventoryview(0, 1, 200);
    ASSERT_EQ(drawruns(all, runs), PropagationEnd::done);
    EXPECT_EQ(runs.stopped.columns, std::vector<std::uint32_t>{1});
    EXPECT_EQ(runnotes(runs), std::vector<std::string>{"Nothing for [A1]: Monte Carlo runs cannot draw " + entry});
    const LevelFacts f = levelfacts(all, facts);
    UncertaintyTable t = uncertaintyheadings(all, samplingresults::parametric, f, 40);
    tabulatesampled(t, all, samplingresults::parametric, f, runs);
    EXPECT_EQ(t.text(1, 2), "");   // the mean of alternative 1
    EXPECT_NE(t.text(2, 2), "");
    ASSERT_EQ(firstorder(all, first), PropagationEnd::done);
    EXPECT_EQ(first.stopped.columns, std::vector<std::uint32_t>{1});
    EXPECT_FLOAT_EQ(first.variance[1], 0.64F);
}

// The alternatives an entry stops are named five at a time, the others counted: six are named in
// full, where "[A5] and 1 more alternatives" had stood.
TEST_F(Propagation, TheStoppedAlternativesAreNamedFiveAtATimeOrAllSix)
{
    technology.set(2, 1, 1, -0.05F);   // reaches g1 wherever P1 runs
    for (const std::uint32_t stopped : {6U, 7U}) {
        in.alternatives = static_cast<std::int32_t>(stopped) + 1;
        for (std::uint32_t a = 1; a <= stopped; ++a) fm.setelement(1, a, 1);
        fm.setelement(2, stopped + 1, 1);   // the last demands G2 only: P1 does not run
        solve(1);
        RunStore runs;
        ASSERT_EQ(drawruns(inventoryview(0, 1, 20), runs), PropagationEnd::done);
        ASSERT_EQ(runs.stopped.columns.size(), stopped);
        const std::string named = runnotes(runs).at(0);
        EXPECT_EQ(named.substr(0, named.find(':')), stopped == 6 ? "Nothing for [A1], [A2], [A3], [A4], [A5] and [A6]"
                                                                 : "Nothing for [A1], [A2], [A3], [A4], [A5] and 2 more alternatives");
    }
}

// A CO2 entry no run can draw (B(1, 1), P1's E1, normal of spread -0.2) beside a CH4 one that can
// (B(2, 1), P1's E2, sd 0.1): the CO2 entry reaches no CH4 result, and refused them all, in
// the all-alternatives view too ("Nothing for [A1]..."). Judged per result: the CH4 results of
// both alternatives stand (alternative 1: g2 = s1 = 1, var 0.01; alternative 2 runs no P1: g2 =
// 0), and the CO2 result of alternative 1 alone is stopped, where P1 runs.
TEST_F(Propagation, AnEntryThatCannotBeDrawnLeavesTheResultsItDoesNotReachStanding)
{
    intervention.set(1, 1, 1, -0.2F);
    intervention.set(2, 1, 1, 0.1F);
    secondalternative();
    solve(1);
    RunStore runs;
    FirstOrderResult first;
    seedrandom(11);
    ASSERT_EQ(drawruns(inventoryview(1, 2, 4000), runs), PropagationEnd::done);
    EXPECT_TRUE(runs.stopped.columns.empty());
    EXPECT_NEAR(mean(runs.column(2)), 1, 0.01);
    EXPECT_NEAR(variance(runs.column(2)), 0.01, 0.001);
    ASSERT_EQ(drawruns(inventoryview(0, 2, 200), runs), PropagationEnd::done);
    EXPECT_TRUE(runs.stopped.columns.empty());
    ASSERT_EQ(firstorder(inventoryview(0, 2), first), PropagationEnd::done);
    ASSERT_EQ(first.variance.size(), 2U);
    EXPECT_NEAR(first.variance[0], 0.01, 1e-8);
    EXPECT_EQ(first.variance[1], 0);

    ASSERT_EQ(drawruns(inventoryview(0, 1, 200), runs), PropagationEnd::done);
    EXPECT_EQ(runs.stopped.columns, std::vector<std::uint32_t>{1});
    EXPECT_EQ(runnotes(runs), std::vector<std::string>{
                                  "Nothing for [A1]: Monte Carlo runs cannot draw the intervention of [E1] e1 in [P1] "
                                  "p1: its distribution N(-0.2) has a negative or undefined dispersion. Correct its "
                                  "uncertainty."});
}

// A regular loop, A = [[1, -0.9], [-1.05, 1]] (det 0.055), with a lognormal of GSD^2 1.5 on the
// 0.9 (sigma ln(1.5) / 2): where a draw exceeds 1 / 1.05 the determinant turns negative and both
// scaling factors with it (the baseline of one unit of G1: 18.18 and 19.09; of minus one unit:
// -18.18 and -19.09). That happens with probability 0.3518 (ln x normal about ln 0.9 - sigma^2 /
// 2; numpy, 200,000 draws: 0.3515 for either demand), 704 +- 21 of 2,000 runs, which were averaged
// without a word, and for a negative demand not even counted. They stay in the statistics as drawn,
// and are counted and said whatever the sign of the demand, for one alternative and for all at
// once; a spread that stays clear of the singularity says nothing.
TEST_F(Propagation, RunsPastASingularityAreCountedAndSaidWhateverTheSignOfTheDemand)
{
    tm.setelement(2, 1, -1.05F);
    tm.setelement(1, 2, -0.9F);
    technology.set(2, 1, 0, 0);
    secondalternative();
    fm.setelement(2, 2, 0);
    fm.setelement(1, 2, -1);   // alternative 2: minus one unit of G1
    for (const std::uint32_t alternative : {1U, 2U, 0U})
        for (const float gsd2 : {1.5F, 1.01F}) {
            SCOPED_TRACE(std::to_string(alternative) + " " + std::to_string(gsd2));
            technology.set(1, 2, 4, std::log(gsd2) / 2);
            solve(alternative == 0 ? 1 : alternative);
            const double baseline = alternative == 2 ? -1 / 0.055 : 1 / 0.055;
            ASSERT_NEAR(static_cast<double>(results->scaling.getelement(1)), baseline, 1e-4);
            UncertaintyView v = inventoryview(alternative, 0, 2000);
            v.level = 1;
            v.items[0] = alternative == 0 ? 1 : 0;   // all alternatives: process 1
            RunStore runs;
            seedrandom(7);
            ASSERT_EQ(drawruns(v, runs), PropagationEnd::done);
            ASSERT_EQ(runs.runs(), 2000U);
            // Of the other sign than the baseline: s1 > 0 for the negative demand.
            std::uint32_t other = 0;
            for (const float s1 : runs.column(1)) other += (alternative == 2 ? s1 > 0 : s1 < 0) ? 1 : 0;
            EXPECT_EQ(runs.crossedruns(), other);
            if (gsd2 > 1.1F) {
                EXPECT_NEAR(static_cast<double>(other), 704, 64);   // kept as drawn, among the 2,000
                ASSERT_EQ(runnotes(runs).size(), 1U);
                EXPECT_EQ(runnotes(runs)[0], std::to_string(other) +
                                                 " of 2000 runs gave scaling factors of the other sign than the "
                                                 "baseline's: so does a sampled technology matrix past a singularity "
                                                 "(its determinant of the other sign), or an input drawn across 0. They "
                                                 "are in the statistics as drawn.");
            } else {
                EXPECT_EQ(other, 0U);
                EXPECT_TRUE(runnotes(runs).empty());
            }
        }
}

TEST_F(Propagation, CancelLeavesNothingStored)
{
    solve(1);   // the window's refresh solved before: Cancel meets the runs
    const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
    RunStore store;
    EXPECT_EQ(drawruns(inventoryview(1, 0, 10), store), PropagationEnd::cancelled);
    EXPECT_EQ(store.runs(), 0U);
    EXPECT_EQ(store.columns(), 0U);
    FirstOrderResult r;
    EXPECT_EQ(firstorder(inventoryview(1, 0), r), PropagationEnd::cancelled);
    EXPECT_TRUE(r.variance.empty());
}

TEST_F(Propagation, MatricesShowValuesMeansAndVariancesOnTheEntries)
{
    solve(1);
    InputMatrixStatistics first;
    ASSERT_EQ(inputmatrixstatistics(InputMatrix::technology, false, 0, first), PropagationEnd::done);
    GridData variance = inputmatrixtable(InputMatrix::technology, InputValues::variance, &first, facts).grid();
    EXPECT_EQ(variance.Cells[1][2], "0.0025");
    EXPECT_EQ(variance.Cells[1][1], "0");
    EXPECT_EQ(variance.Cells[1][0], trans->getcolumnlabel(1));
    EXPECT_EQ(variance.Cells[0][2], trans->getrowlabel(2));

    seedrandom(3);
    InputMatrixStatistics sampled;
    ASSERT_EQ(inputmatrixstatistics(InputMatrix::technology, true, 2000, sampled), PropagationEnd::done);
    // A coefficient without spread: its value and no variance, exactly.
    EXPECT_EQ(sampled.mean.getelement(1, 1), 1);
    EXPECT_EQ(sampled.variance.getelement(1, 1), 0);
    EXPECT_EQ(sampled.variance.getelement(2, 2), 0);
    EXPECT_NEAR(static_cast<double>(sampled.mean.getelement(2, 1)), -0.5, 0.005);
    EXPECT_NEAR(static_cast<double>(sampled.variance.getelement(2, 1)), 0.0025, 0.0004);
    EXPECT_EQ(sampled.mean.countnonzero(), 3U);   // the positions of the entries only

    // The characterisation matrix shows flows as rows: the factor of C1 for E2 in row 2.
    InputMatrixStatistics q;
    ASSERT_EQ(inputmatrixstatistics(InputMatrix::characterisation, false, 0, q), PropagationEnd::done);
    const GridData factors = inputmatrixtable(InputMatrix::characterisation, InputValues::baseline, &q, facts).grid();
    EXPECT_EQ(factors.Cells[1][2], "25");
    EXPECT_EQ(factors.Cells[0][2], "[E2]");
    EXPECT_EQ(factors.Cells[1][0], trans->getcategorylabel(1));
    // Before a calculation only the headings stand.
    EXPECT_EQ(inputmatrixtable(InputMatrix::characterisation, InputValues::baseline, nullptr, facts).grid().Cells[1][2], "");
}

// Large coefficients drawn in single precision: B(1, 1) = 12345.678 with sd 0.2, and without
// spread B(1, 2) = 12345.678 and B(2, 1) = 98765.43. Sums of x and x^2 over 2000 draws alike
// give the last two -3.7e-7 and 2.9e-4 even in double precision; sums of the deviations from
// the matrix's value give exactly 0. The sample variance of B(1, 1) lies within 0.006 of 0.04
// (about five of its standard errors, 0.04 sqrt(2 / 1999) = 0.0013), its mean within 0.03.
TEST_F(Propagation, SampledVariancesOfLargeCoefficientsSurviveCancellation)
{
    im.setelement(1, 1, 12345.678F);
    im.setelement(1, 2, 12345.678F);
    intervention.set(1, 2, 0, 0);
    im.setelement(2, 1, 98765.43F);
    solve(1);
    seedrandom(5);
    InputMatrixStatistics sampled;
    ASSERT_EQ(inputmatrixstatistics(InputMatrix::intervention, true, 2000, sampled), PropagationEnd::done);
    EXPECT_NEAR(static_cast<double>(sampled.variance.getelement(1, 1)), 0.04, 0.006);
    EXPECT_NEAR(static_cast<double>(sampled.mean.getelement(1, 1)), 12345.678F, 0.03);
    EXPECT_EQ(sampled.variance.getelement(1, 2), 0);
    EXPECT_EQ(sampled.mean.getelement(1, 2), 12345.678F);
    EXPECT_EQ(sampled.variance.getelement(2, 1), 0);
    EXPECT_EQ(sampled.mean.getelement(2, 1), 98765.43F);
}
