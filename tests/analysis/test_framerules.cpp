// The rules of the analysis windows without a window: selectors, fallbacks, percentages, the
// suppress rule with its closing row, and the print heading.
#include "analysis/framerules.h"

#include "tests/analysis/analysisfixture.h"

#include <gtest/gtest.h>

TEST(selectorbuttons, NextAndPreviousStopAtTheEndsAndAtALockedSelector)
{
    struct Case {
        bool label;
        std::uint32_t number, first, last;
        bool next, previous;
    };
    const Case cases[] = {
        {true, 0, 0, 3, true, false},    // "All alternatives" is the first entry
        {true, 1, 1, 3, true, false},    // first item
        {true, 2, 1, 3, true, true},
        {true, 3, 1, 3, false, true},    // last item
        {true, 1, 1, 1, false, false},   // a single item
        {false, 2, 1, 3, false, false},  // an opener fixed the choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " of " << c.first << ".." << c.last << " label " << c.label);
        const SelectorButtons b = selectorbuttons(c.label, c.number, c.first, c.last);
        EXPECT_EQ(b.next, c.next);
        EXPECT_EQ(b.previous, c.previous);
    }
}

TEST(levelfallback, LevelsWithoutCategoriesOrFamilyValuesFallBackToTabTwoWithOneMessage)
{
    struct Case {
        int level;
        FamilyState family;
        bool checknormalisation, checkweighting;
        int shown;
        const char* message;
    };
    const Case cases[] = {
        {2, {0, true, true}, true, true, 2, ""},
        {3, {0, false, false}, true, true, 2, "No categories defined or selected"},
        {4, {0, true, false}, true, true, 2, "No categories defined or selected"},   // one message only
        {5, {0, false, true}, true, true, 2, "No categories defined or selected"},
        {3, {2, true, true}, true, true, 3, ""},
        {4, {2, true, false}, true, true, 2, "Family without normalisation"},
        {4, {2, true, false}, false, true, 4, ""},   // a window that makes no such check
        {5, {2, false, true}, true, true, 2, "Family without weighting"},
        {5, {2, false, true}, true, false, 5, ""},
        {1, {0, true, true}, true, true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " categories " << c.family.categories);
        const LevelFallback f = levelfallback(c.level, c.family, c.checknormalisation, c.checkweighting);
        EXPECT_EQ(f.level, c.shown);
        EXPECT_EQ(f.message, c.message);
    }
}

TEST(nextbyinitial, JumpsForwardToTheNextNameWithTheKeyWithoutWrappingAround)
{
    const std::vector<std::string> names{"steel", "Sand", "", "sulphur", "water"};
    EXPECT_EQ(nextbyinitial(names, 0, 's'), 3);   // case-sensitive: "Sand" is passed over
    EXPECT_EQ(nextbyinitial(names, -1, 's'), 0);
    EXPECT_EQ(nextbyinitial(names, 3, 's'), 3);   // no wrap-around: the current entry stays
    EXPECT_EQ(nextbyinitial(names, 0, ' '), 2);   // an empty name begins with a blank
    EXPECT_EQ(nextbyinitial(names, 4, 'w'), 4);
}

TEST(percenttext, RoundsHalvesToTheEvenNeighbour)
{
    const std::pair<float, const char*> cases[] = {{0.5F, "0"},   {1.5F, "2"},  {2.5F, "2"},   {-2.5F, "-2"},
                                                   {-0.4F, "0"},  {86.2F, "86"}, {6.9F, "7"},  {99.5F, "100"},
                                                   {1e12F, "999999995904"}};
    for (const auto& [p, text] : cases) {
        SCOPED_TRACE(p);
        EXPECT_EQ(percenttext(p), text);
    }
    EXPECT_EQ(contributionpercent(3, 0), 0);   // nothing divides by a total of 0
    EXPECT_EQ(contributionpercent(1, 3), static_cast<float>(100.0L / 3));
}

namespace {

const std::vector<std::string> oneheadings{"Process", "Value (kg)", "Contribution (%)"};

GridData suppressed(int limit, const std::vector<float>& xs, float total)
{
    ContributionRows rows(oneheadings, 1, limit);
    int k = 0;
    for (const float x : xs) rows.addrow({"[P" + std::to_string(++k) + "] p"}, x, total);
    return rows.finish(false);
}

}  // namespace

TEST(ContributionRows, OneAlternativeKeepsRowsAboveTheLimitSortedWithAClosingRowOfTheKeptSums)
{
    // T = 200, x = (150, 48, 2): p = (75, 24, 1); a contribution exactly at the limit goes.
    EXPECT_EQ(gridrows(suppressed(1, {2, 150, 48}, 200)),
              (Rows{oneheadings, {"[P2] p", "150", "75"}, {"[P3] p", "48", "24"}, {"All", "198", "99"}}));
    // Without a limit every non-zero row is listed and the percentages close at 100.
    EXPECT_EQ(gridrows(suppressed(0, {2, 150, 0, 48}, 200)),
              (Rows{oneheadings, {"[P2] p", "150", "75"}, {"[P4] p", "48", "24"}, {"[P1] p", "2", "1"}, {"All", "200", "100"}}));
    // A negative total sorts ascending, and the percentages still add up.
    EXPECT_EQ(gridrows(suppressed(1, {-150, -50}, -200)),
              (Rows{oneheadings, {"[P1] p", "-150", "75"}, {"[P2] p", "-50", "25"}, {"All", "-200", "100"}}));
    // Nothing above the limit, or a total of 0: the heading row alone.
    EXPECT_EQ(gridrows(suppressed(50, {2, 48}, 200)), Rows{oneheadings});
    EXPECT_EQ(gridrows(suppressed(1, {2, 48}, 0)), Rows{oneheadings});
}

TEST(ContributionRows, TheClosingPercentageSumsTheUnroundedPercentages)
{
    // Three thirds round to 33 each, but their sum is 100.
    ContributionRows rows(oneheadings, 1, 0);
    for (int k = 0; k < 3; ++k) rows.addrow({"[P1] p"}, 1, 3);
    const GridData g = rows.finish(false);
    EXPECT_EQ(gridrow(g, 3), (Row{"[P1] p", "1", "33"}));
    EXPECT_EQ(gridrow(g, 4), (Row{"All", "3", "100"}));
}

TEST(ContributionRows, ANegativeContributionMakesTheTableUndrawable)
{
    ContributionRows rows(oneheadings, 1, 1);
    rows.addrow({"[P1] p"}, 120, 100);
    EXPECT_TRUE(rows.drawable());
    rows.addrow({"[P2] p"}, -20, 100);
    EXPECT_FALSE(rows.drawable());
    EXPECT_EQ(gridrow(rows.finish(false), 3), (Row{"All", "100", "100"}));
}

TEST(ContributionRows, AllAlternativesZeroOnlyCellsBelowTheLimitAndDropRowsOfZeros)
{
    const std::vector<std::string> headings{"Process", "[A1] one", "[A2] two"};
    ContributionRows rows(headings, 1, 1);
    const float xs[][2] = {{150, 0}, {48, 0}, {2, 0}, {0.5F, 0}, {0, 10}};
    for (int r = 1; r <= 5; ++r) {
        rows.addcell(r, {"[P" + std::to_string(r) + "] p"}, 1, xs[r - 1][0], 200);
        rows.addcell(r, {}, 2, xs[r - 1][1], 10);
    }
    // 0.5 of 200 is 0.25 %, below the limit: its row reads 0 everywhere and goes; 1 % stays.
    EXPECT_EQ(gridrows(rows.finish(true)), (Rows{headings,
                                                 {"[P1] p", "75", "0"},
                                                 {"[P2] p", "24", "0"},
                                                 {"[P3] p", "1", "0"},
                                                 {"[P5] p", "0", "100"}}));
}

TEST(removezerorows, DeletesRowsWhoseValueCellsAllReadZero)
{
    GridData g(3, 4);
    const Row cells[] = {{"h", "a", "b"}, {"x", "0", "0"}, {"y", "0", "3"}, {"z", "0", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) g.Cells[c][r] = cells[r][static_cast<std::size_t>(c)];
    removezerorows(g, 1, 2);
    EXPECT_EQ(gridrows(g), (Rows{{"h", "a", "b"}, {"y", "0", "3"}}));
}

TEST(printheading, NamesAllAlternativesAsSuchAndTheItemOnLevelsOneToFour)
{
    EXPECT_EQ(printheading(2, 1, "[A1] bike", "[E1] CO2"),
              (std::vector<std::string>{"Alternative = [A1] bike", "Environmental flow = [E1] CO2"}));
    // Number 0 names no alternative: never the name of an inactive one.
    EXPECT_EQ(printheading(1, 0, "[A3] inactive", "[P1] steel"),
              (std::vector<std::string>{"Alternative = All alternatives", "Process = [P1] steel"}));
    EXPECT_EQ(printheading(4, 2, "[A2] car", "[C1] climate").back(), "Category = [C1] climate");
    EXPECT_EQ(printheading(5, 2, "[A2] car", "Weighted index"), (std::vector<std::string>{"Alternative = [A2] car"}));
}
