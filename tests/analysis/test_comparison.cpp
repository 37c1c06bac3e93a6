// The comparative analysis without a window: the tabulation rules on hand-made stored values,
// the headers per reference and mode, and the construction on the hand-solved system with an
// inactive alternative and one whose solve fails.
#include "analysis/comparison.h"

#include "numerics/errors.h"
#include "tests/analysis/comparisonfixture.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

namespace {

// One item ("[E1]", unit "kg") with these values of n alternatives, tabulated.
Row tabulated(const std::vector<float>& values, const ComparisonChoice& choice, ComparisonStore* kept = nullptr)
{
    const auto n = static_cast<std::uint32_t>(values.size());
    // With values {2, 1, 2} this becomes a matrix of one row and three columns, filled by hand, so
    // the tabulation rules are tried without solving any system.
    ComparisonStore store;
    store.comparisonmatrix = Tnummatrix(1, n);
    store.comparisonmatrix.setsize(1, n);
    for (std::uint32_t a = 1; a <= n; ++a) store.comparisonmatrix.setelement(1, a, values[a - 1]);
    // No alternative is marked undefined here, so an "undefined" cell in these tests comes from
    // the arithmetic and not from a failed solve.
    store.undefined.assign(n, false);
    // A level other than 0 stands for values that are held, which lets a caller see whether the
    // tabulation dropped them.
    store.comparisonlevel = 2;
    std::vector<ComparisonAlternative> alternatives;
    for (std::uint32_t a = 1; a <= n; ++a) alternatives.push_back({"[A" + std::to_string(a) + "] a", "", ""});
    GridData grid = comparisonheaders({{"[E1]", "e1", "kg"}}, alternatives, choice, "EUR");
    tabulatecomparison(grid, store, choice);
    // The store is handed over after the tabulation, so the caller sees what the tabulation did to
    // it and not just the input.
    if (kept != nullptr) *kept = std::move(store);
    Row cells;
    // Cells are addressed by column, then row. Label and Name take columns 0 and 1, so alternative
    // a stands in column a + 1, and row 0 is the heading.
    for (std::uint32_t a = 1; a <= n; ++a) cells.push_back(grid.Cells[static_cast<int>(a) + 1][1]);
    return cells;
}

// The reference is a position: 0 for none, 1 to n for the listed alternatives, n + 1 for the
// smallest and n + 2 for the largest. The same number therefore changes its meaning with n: 4 is
// the largest of two alternatives, but the smallest of three.
ComparisonChoice choose(int reference, int mode, ComparisonSettings settings = {})
{
    return {reference, mode, settings};
}

class Construction : public ::testing::Test, public ComparisonProject {
protected:
    void SetUp() override { solve(1); }
    // A new fixture object is made for each test, so a level held in this store cannot pass from
    // one test to the next.
    ComparisonStore store;
    ProgressReporter progress;
};

}  // namespace

TEST(tabulatecomparison, ReferencesModesAndSwitchesGiveTheCellsOfTheTable)
{
    using namespace comparisonmode;
    ComparisonSettings log;
    log.logarithmofratio = true;
    ComparisonSettings reduction;
    reduction.differenceasreduction = true;
    ComparisonSettings ranked;
    ranked.rankedvalues = true;
    struct Case {
        const char* what;
        std::vector<float> values;
        ComparisonChoice choice;
        Row cells;
    };
    // Smallest and largest go by magnitude and keep the sign: of -5 and 3 the smallest is 3, so -5
    // reads -5 / 3 = -1.67, and the largest is -5, so 3 reads -0.6. A relative change divides by
    // the magnitude of the reference: 3920 against -50 gives 3970 / 50 = 7940 per cent. Equal
    // values share the mean of their ranks: the two 2s hold ranks 2 and 3 and both read 2.5.
    const Case cases[] = {
        {"none", {1.5F, -2}, choose(0, none), {"1.5", "-2"}},
        {"ratio to A2", {3, 1.5F}, choose(2, ratio), {"2", "1"}},
        {"ratio to 0", {3, 0}, choose(2, ratio), {"undefined", "undefined"}},
        {"difference to 0", {1.5F, 0}, choose(2, difference), {"1.5", "0"}},
        {"difference", {1.5F, 1}, choose(2, difference), {"0.5", "0"}},
        {"reduction", {1.5F, 1}, choose(2, difference, reduction), {"-0.5", "0"}},
        {"relative change", {1.5F, 1}, choose(2, relativechange), {"50", "0"}},
        {"relative reduction", {1.5F, 1}, choose(2, relativechange, reduction), {"-50", "0"}},
        // 0.5, 1.5 and 2.5 per cent: halves go to the even neighbour
        {"halves", {201, 203, 205, 200}, choose(4, relativechange), {"0", "2", "2", "0"}},
        {"relative to 0", {1, 0}, choose(2, relativechange), {"undefined", "undefined"}},
        // against the magnitude of a negative reference: both values above -50 are increases
        {"relative to -50", {-50, 3920, 5}, choose(1, relativechange), {"0", "7940", "110"}},
        {"relative reduction from -50", {-50, 3920, 5}, choose(1, relativechange, reduction), {"0", "-7940", "-110"}},
        {"relative to the largest, -50", {5, -50}, choose(4, relativechange), {"110", "0"}},
        {"logarithm", {20, 2}, choose(2, ratio, log), {"1", "0"}},
        {"logarithm of a negative ratio", {-1, 2}, choose(2, ratio, log), {"undefined", "0"}},
        {"smallest of -5 and 3", {-5, 3}, choose(3, ratio), {"-1.67", "1"}},
        {"smallest of -3 and 3 keeps the first", {-3, 3}, choose(3, ratio), {"1", "-1"}},
        {"largest of -5 and 3", {-5, 3}, choose(4, ratio), {"1", "-0.6"}},
        {"largest of 3 and -3 keeps the first", {3, -3}, choose(4, ratio), {"1", "-1"}},
        {"ranks", {2, 1, 2}, choose(0, none, ranked), {"2.5", "1", "2.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tabulated(c.values, c.choice), c.cells);
    }
}

TEST(tabulatecomparison, RanksReplaceTheStoredValuesSoThatTheNextCalculationRebuildsThem)
{
    ComparisonSettings ranked;
    ranked.rankedvalues = true;
    ComparisonStore store;
    tabulated({2, 1, 2}, choose(0, comparisonmode::none, ranked), &store);
    // A construction that finds its level held solves nothing again. Were the level kept here, the
    // next table would take the ranks 2.5, 1, 2.5 for results; level 0 forces the values to be
    // built anew.
    EXPECT_EQ(store.comparisonlevel, 0);
    EXPECT_EQ(store.comparisonmatrix.getelement(1, 1), 2.5L);
    EXPECT_EQ(store.comparisonmatrix.getelement(1, 2), 1.0L);
}

TEST(comparisonheaders, TheUnitFollowsTheReferenceAndTheModeAlsoWhenTransposed)
{
    using namespace comparisonmode;
    ComparisonSettings ranked;
    ranked.rankedvalues = true;
    ComparisonSettings percost;
    percost.perunitcost = true;
    struct Case {
        ComparisonChoice choice;
        const char* unit;
    };
    // Two alternatives are listed below, so reference 1 is the first of them, 3 the smallest and 4
    // the largest. Ranks, ratios and their logarithms have no unit, a difference keeps the unit of
    // its values, and a relative change is in per cent.
    const Case cases[] = {
        {choose(0, none), "kg"},          {choose(0, none, ranked), "-"},  {choose(0, none, percost), "kg/EUR"},
        {choose(1, ratio), "-"},          {choose(1, difference), "kg"},   {choose(1, relativechange), "%"},
        {choose(3, relativechange), "%"},
        // Differences of values per unit cost are per unit cost too; ratios and changes are not.
        {choose(1, difference, percost), "kg/EUR"}, {choose(1, ratio, percost), "-"},
        {choose(4, relativechange, percost), "%"},
    };
    const std::vector<ComparisonAlternative> alternatives{{"[A1] a1", "[A1]", "a1"}, {"[A3] a3", "[A3]", "a3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // A copy, because the case is const and the same choice is used twice, first plain and
        // then transposed.
        ComparisonChoice choice = c.choice;
        const GridData plain = comparisonheaders({{"[E1]", "e1", "kg"}}, alternatives, choice, "EUR");
        // The headers leave the value cells empty; filling them is left to tabulatecomparison.
        EXPECT_EQ(gridrows(plain), (Rows{{"Label", "Name", "[A1] a1", "[A3] a3", "Unit"}, {"[E1]", "e1", "", "", c.unit}}));
        choice.settings.transposedtable = true;
        const GridData transposed = comparisonheaders({{"[E1]", "e1", "kg"}}, alternatives, choice, "EUR");
        // Transposed, the unit column is gone and the unit moves into the heading of the item, as
        // in "[E1] e1 (kg)". The alternatives become rows, with label and name in cells of their
        // own.
        EXPECT_EQ(gridrows(transposed), (Rows{{"Label", "Name", std::string("[E1] e1 (") + c.unit + ")"},
                                              {"[A1]", "a1", ""},
                                              {"[A3]", "a3", ""}}));
    }
}

TEST(comparisonprintheading, NamesTheReferenceAndTheTabulationWithTheSettingsThatChangeTheNumbers)
{
    using namespace comparisonmode;
    ComparisonSettings all;
    // All switches are on so that the expected lines show which ones are left out: ranks appear
    // without a reference, the logarithm with a ratio, the reduction with a relative change, and
    // the transposed layout is not mentioned because it leaves the numbers alone.
    all.rankedvalues = all.perunitcost = all.logarithmofratio = all.differenceasreduction = all.transposedtable = true;
    struct Case {
        const char* reference;
        const char* mode;
        ComparisonChoice choice;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"None", "", choose(0, none), {"Reference = None"}},
        {"None", "", choose(0, none, all), {"Reference = None", "Tabulate = Ranked values, Per unit cost"}},
        {"[A1] a1", "Val/Ref", choose(1, ratio, all),
         {"Reference = [A1] a1", "Tabulate = Val/Ref, Per unit cost, Logarithm of ratio"}},
        {"Smallest", "Rel.change", choose(3, relativechange, all),
         {"Reference = Smallest", "Tabulate = Rel.change, Per unit cost, Difference as reduction"}},
        {"Largest", "Val-Ref", choose(4, difference), {"Reference = Largest", "Tabulate = Val-Ref"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        EXPECT_EQ(comparisonprintheading(c.reference, c.mode, c.choice), c.lines);
    }
}

TEST_F(Construction, EachActiveAlternativeIsSolvedAndOneThatFailsReadsUndefinedNotTheLevelsBeforeIt)
{
    ASSERT_EQ(trans->activealternatives, 3U);
    // The costs are passed, but the flag after them is false, so nothing is divided: E1 of A1
    // stays 4 although its cost is 12.5.
    const ConstructionResult built = constructcomparison(store, 2, 2, {12.5F, 0.1F, 2}, false, failsforA4, progress);
    // One failed solve does not make the construction incomplete; the failure is kept per
    // alternative, and A4 still counts as one of the three steps.
    ASSERT_TRUE(built.complete);
    EXPECT_EQ(store.comparisonlevel, 2);
    EXPECT_EQ(progress.stepsdone(), 3U);
    const std::vector<ComparisonItem> items = comparisonitems(2, facts);
    const std::vector<ComparisonAlternative> alternatives = comparisonalternatives();
    ASSERT_EQ(alternatives.size(), 3U);
    // One construction serves several tables, since tabulating without ranks leaves the store as
    // it was. References count the active alternatives: with A2 inactive, 3 means A4, and 5 is the
    // largest of three.
    const auto table = [&](int reference, int mode) {
        GridData grid = comparisonheaders(items, alternatives, choose(reference, mode), "EUR");
        tabulatecomparison(grid, store, choose(reference, mode));
        return gridrows(grid);
    };
    // A4's solve failed right after A3's: the results still hold A3's levels, which are not A4's.
    EXPECT_EQ(table(0, comparisonmode::none), (Rows{{"Label", "Name", "[A1] a1", "[A3] a3", "[A4] a4", "Unit"},
                                                   {"[E1]", "e1", "4", "4", "undefined", "kg"},
                                                   {"[E2]", "e2", "1", "0", "undefined", "kg"}}));
    // The largest is taken over the alternatives that have values.
    EXPECT_EQ(table(5, comparisonmode::ratio), (Rows{{"Label", "Name", "[A1] a1", "[A3] a3", "[A4] a4", "Unit"},
                                                    {"[E1]", "e1", "1", "1", "undefined", "-"},
                                                    {"[E2]", "e2", "1", "0", "undefined", "-"}}));
    // A failed reference leaves every cell undefined.
    EXPECT_EQ(table(3, comparisonmode::difference)[1], (Row{"[E1]", "e1", "undefined", "undefined", "undefined", "kg"}));
}

// A result per unit of no cost is undefined: it reads so, and it is never the reference, where
// its 0 made every other cell "undefined".
TEST_F(Construction, PerUnitCostDividesByTheCostAndACostOfZeroIsUndefinedAndNeverTheReference)
{
    // The costs follow the active alternatives in order: A1 costs 0, A3 costs 2 and A4 costs 1.
    ASSERT_TRUE(constructcomparison(store, 3, 1, {0, 2, 1}, true, failsforA4, progress).complete);
    // The quotient itself is stored, in column 2 because A3 is the second active alternative.
    EXPECT_EQ(store.comparisonmatrix.getelement(1, 2), 2.0L);   // 4 / 2
    const std::vector<ComparisonItem> items = comparisonitems(3, facts);
    const auto table = [&](int reference, int mode) {
        GridData grid = comparisonheaders(items, comparisonalternatives(), choose(reference, mode), "EUR");
        tabulatecomparison(grid, store, choose(reference, mode));
        return gridrows(grid)[1];
    };
    // A1: 29 at no cost; A3: 4 for 2 EUR; A4 unsolved.
    EXPECT_EQ(table(0, comparisonmode::none), (Row{"[C1]", "c1", "undefined", "2", "undefined", "kg CO2-eq"}));
    // A3 is the one alternative with a defined value, so it is its own reference: 2 / 2 = 1.
    EXPECT_EQ(table(4, comparisonmode::ratio), (Row{"[C1]", "c1", "undefined", "1", "undefined", "-"}));   // Smallest
}

TEST_F(Construction, CancelLeavesNoLevelAndAnotherConstructionStartsAfresh)
{
    CancellingProgress cancelling;
    EXPECT_FALSE(constructcomparison(store, 1, 2, {1, 1, 1}, false, solveactivealternative, cancelling).complete);
    // One alternative was done before the cancel took effect. Level 0 keeps the partly filled
    // matrix from being taken for a finished one.
    EXPECT_EQ(store.comparisonlevel, 0);
    EXPECT_EQ(cancelling.stepsdone(), 1U);
    // The same store is used again, and three steps show that the alternative done before the
    // cancel is solved once more.
    ASSERT_TRUE(constructcomparison(store, 1, 2, {1, 1, 1}, false, solveactivealternative, progress).complete);
    EXPECT_EQ(progress.stepsdone(), 3U);
    // The level held: nothing is solved again.
    int solves = 0;
    // The counting solver passes each call on to the real one, so an unexpected solve would still
    // succeed and show up in the count alone.
    const AlternativeSolver counting = [&solves](std::uint32_t a) {
        ++solves;
        return solveactivealternative(a);
    };
    EXPECT_TRUE(constructcomparison(store, 1, 2, {1, 1, 1}, false, counting, progress).complete);
    EXPECT_EQ(solves, 0);
}

TEST_F(Construction, AnEngineThatCannotSolveGivesNoValues)
{
    tm.setelement(1, 1, 0);
    tm.setelement(2, 1, 0);   // P1 makes nothing: A is singular
    // SetUp has already solved the system. Clearing the results makes the next solve invert again
    // and so meet the changed matrix.
    results->clear();
    trans->dimension();
    // The singular system is reported by the return value; no exception reaches the caller.
    EXPECT_FALSE(solveactivealternative(1));
    // An alternative number is turned into its position among the active ones: with A2 inactive,
    // alternative 4 is at position 3. Here 0 means no reference, both for an inactive alternative
    // and for alternative 0.
    EXPECT_EQ(currentreference(1), 1);
    EXPECT_EQ(currentreference(2), 0);   // inactive: no preselection
    EXPECT_EQ(currentreference(4), 3);
    EXPECT_EQ(currentreference(0), 0);
}

TEST(comparisonbars, UndefinedCountsZeroAndTheLabelsAreTheItemLabels)
{
    GridData grid(5, 3);
    const Rows rows{{"Label", "Name", "[A1] a1", "[A3] a3", "Unit"},
                    {"[E1]", "e1", "4", "undefined", "kg"},
                    {"[E2]", "e2", "-1.5", "2", "kg"}};
    // The rows are written as they are read, while the grid takes the column first, so the two
    // indices change places.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) grid.Cells[c][r] = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    // The selected row decides which item the bars show, here E1. The radar below takes both items
    // whatever the selection.
    grid.Row = 1;
    const ComparisonBars bars = comparisonbars(grid, false, 2);
    EXPECT_EQ(bars.values, (std::vector<float>{4, 0}));
    EXPECT_EQ(bars.labels, (std::vector<std::string>{"[A1]", "[A3]"}));
    EXPECT_EQ(bars.title, "[E1] e1 (kg)");
    const ComparisonRadar radar = comparisonradar(grid, 2);
    // There is one inner list per item, holding the values of A1 and A3 in that order; the
    // undefined cell counts 0 here too.
    EXPECT_EQ(radar.values, (std::vector<std::vector<float>>{{4, 0}, {-1.5F, 2}}));
    EXPECT_EQ(radar.axislabels, (std::vector<std::string>{"[E1]", "[E2]"}));
    EXPECT_EQ(zerobasedinterval({4, 0}).lower, 0.0F);
    // The interval starts at 0 unless a value is negative; then it reaches down to that value, so
    // that the bar of -1.5 fits.
    EXPECT_EQ(zerobasedinterval({-1.5F, 2}).lower, -1.5F);
    // Bars that are all 0 are refused with an exception, so a caller must be ready for a row
    // without any extent.
    EXPECT_THROW(zerobasedbars({0, 0}, {"[A1]", "[A3]"}, "", "title", "Comparative analysis"), EInvalidArgument);
}
