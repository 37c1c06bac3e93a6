/*
 * Exercises the routines that reorder, recode, lock and prune the project's lists. Sorting order
 * and the move dialog's texts are checked as plain functions over tables of cases, with no project
 * behind them. The other tests build a small project through the fixture's helpers, call one
 * operation, then read the shared lists and matrices back. Items are addressed by position
 * starting at 1, so much of the checking is that whatever refers to an item still finds it after
 * positions change.
 */
#include "model/rearrange.h"

#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "tests/model/allocationfixture.h"
#include "tests/model/cancelat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> unitnames()
{
    std::vector<std::string> names;
    for (std::int32_t k = 1; k <= units->count; ++k) names.push_back(units->getname(k));
    return names;
}

struct Lists : AllocationFixture {
    void addunits(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) units->findoradd(name);
    }
};

// The result lists old positions in their new order, and the number passed in is the first
// position that takes part. With 2, "-" stays put and the rest become MJ (3), kg (4), m2 (2). With
// 3 on two keys nothing is left to sort. The accented key begins with byte 0xC3, above 'z' (0x7A),
// so bytes must compare as unsigned.
TEST(SortedOrder, IsStableByteOrderWithCapitalsFirstAndFixedLeadingItems)
{
    struct Case {
        std::vector<std::string> keys;
        std::int32_t first;
        std::vector<std::int32_t> order;
    };
    const Case cases[] = {
        {{"-", "m2", "MJ", "kg"}, 2, {1, 3, 4, 2}},
        {{"b", "a", "b", "a"}, 1, {2, 4, 1, 3}},             // equal keys keep their order
        {{"\xc3\xa9t\xc3\xa9", "zinc", "Zinc"}, 1, {3, 2, 1}},  // a UTF-8 letter after every ASCII one
        {{"z", "a"}, 3, {1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(sortedorder(c.keys, c.first), c.order) << c.keys.front();
}

TEST_F(Lists, SortingUnitsKeepsTheNoneItemFirstAndTheReferencesWithTheirItems)
{
    addunits({"m2", "MJ", "kg"});
    // kg is the last unit added and ends up third, so the flow still shows kg only if its unit
    // reference is renumbered along with the sort.
    const std::int32_t f = good("steel", "kg");
    // Three, although the list holds four items: the leading "-" is not counted.
    EXPECT_EQ(sortcount(*units), 3);
    EXPECT_TRUE(sortitems(*units, false, nullptr));
    EXPECT_EQ(unitnames(), (std::vector<std::string>{"-", "MJ", "kg", "m2"}));
    EXPECT_EQ(economicflows->getunitname(f), "kg");
    EXPECT_FALSE(sortitems(*units, false, nullptr));   // sorted already: nothing to change
}

TEST_F(Lists, ProcessesWithOneFullNameKeepTheirOrderAndCancelLeavesTheList)
{
    const std::int32_t a = process("mill"), b = process("mill"), c = process("dryer");
    // The codes are the only way to tell the two mills apart once positions change.
    processes->item(a).code = "first";
    processes->item(b).code = "second";
    CancelAt user(2);
    // False also comes back for a list already in order, so the result alone does not tell a
    // cancel from nothing to do.
    EXPECT_FALSE(sortitems(*processes, true, &user));
    // A sorted list would have a mill at position 3, so finding dryer there shows that no part of
    // the new order was applied.
    EXPECT_EQ(processes->item(c).name, "dryer");
    EXPECT_TRUE(sortitems(*processes, true, nullptr));
    EXPECT_EQ(processes->item(1).name, "dryer");
    EXPECT_EQ(processes->item(2).code, "first");
    EXPECT_EQ(processes->item(3).code, "second");
}

// Arguments are the current position, the target and the item count; the names shown are those
// before the move. Moving down, the items passed close up, so 1 to 4 lands between items 4 and 5.
// Moving up pushes the target item back, so 5 to 3 lands between 2 and 3. Staying at 4 shows 3 and
// 5, never the item itself.
TEST(MoveNeighbours, TheRuleOfTheMoveDialog)
{
    const auto name = [](std::int32_t k) { return "item " + std::to_string(k); };
    struct Case {
        std::int32_t c, p, n;
        const char* after;
        const char* before;
    };
    const Case cases[] = {
        {5, 1, 8, "move to begin", "item 1"},
        {5, 3, 8, "item 2", "item 3"},
        {1, 8, 8, "item 8", "move to end"},
        {1, 4, 8, "item 4", "item 5"},
        {4, 4, 8, "item 3", "item 5"},
        {1, 1, 1, "move to begin", "move to end"},
    };
    for (const Case& c : cases) {
        const MoveNeighbours shown = moveneighbours(c.c, c.p, c.n, name);
        EXPECT_EQ(shown.after, c.after) << c.c << " to " << c.p;
        EXPECT_EQ(shown.before, c.before) << c.c << " to " << c.p;
    }
}

TEST_F(Lists, ChangeCodeWritesPrefixTextAndSuffixOnTheItemsChosen)
{
    const std::int32_t water = good("water"), steel = good("steel");
    economicflows->item(steel).code = "ST";
    ChangeCodeOptions options;
    options.items = ChangeCodeOptions::Items::withoutcode;
    const std::vector<std::int32_t> chosen = codeitems(*economicflows, options, 0);
    EXPECT_EQ(chosen, std::vector<std::int32_t>{water});
    // The text, prefix and suffix are still the defaults here, which give the flow's name in angle
    // brackets.
    changecodes(*economicflows, options, chosen);
    EXPECT_EQ(economicflows->item(water).code, "<water>");
    EXPECT_EQ(economicflows->item(steel).code, "ST");

    options.items = ChangeCodeOptions::Items::selected;
    options.text = ChangeCodeOptions::Text::id;
    options.prefix = options.suffix = "";
    // Unlike the first pass, choosing the selected item overwrites a code that is already there:
    // "ST" gives way to the source id.
    changecodes(*economicflows, options, codeitems(*economicflows, options, steel));
    EXPECT_EQ(economicflows->item(steel).code, economicflows->getsourceid(steel));
    EXPECT_EQ(economicflows->item(water).code, "<water>");
}

TEST_F(Lists, UnlockingNeedsTheProjectLocksPermission)
{
    const std::int32_t p = process("mill");
    EXPECT_TRUE(changeprocesslocks(true));
    EXPECT_EQ(processes->item(p).locked, 1);
    protection.editprocesses = false;
    // A refusal must show in the result and also leave the lock as it was.
    EXPECT_FALSE(changeprocesslocks(false));
    EXPECT_EQ(processes->item(p).locked, 1);
    protection.editprocesses = true;
    EXPECT_TRUE(changeprocesslocks(false));
    EXPECT_EQ(processes->item(p).locked, 0);
}

TEST_F(Lists, RemovingCutOffFlowsBringsAllocationInStepAndNamesTheAlternatives)
{
    const std::int32_t gas = good("gas"), heat = good("heat"), power = good("power"), ash = waste("ash");
    economicflows->item(gas).cutoff = 0;
    economicflows->item(power).cutoff = 2;
    economicflows->item(ash).cutoff = 0;
    const std::int32_t chp = process("chp");
    connect(gas, chp, -1);
    connect(heat, chp, 2);
    connect(power, chp, 1);
    connect(ash, chp, 0.5f);
    partition(chp, basisequal);
    alternatives->insertitem(1);
    alternatives->insertitem(2);
    // Rows are flows and columns alternatives: power is used by alternative 2 and heat by 1. Only
    // power is to be removed, so only 2 may be named.
    alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(power), 2, 1);
    alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(heat), 1, 1);

    const std::vector<std::int32_t> doomed = cutoffflows();
    EXPECT_EQ(doomed, (std::vector<std::int32_t>{gas, power, ash}));
    // Has to be asked before the removal, while the positions in the list still belong to the
    // doomed flows.
    EXPECT_EQ(alternativesusing(doomed), std::vector<std::int32_t>{2});
    ProgressReporter progress;
    EXPECT_EQ(removeflows(doomed, &progress), 3);
    EXPECT_EQ(progress.stepsdone(), 3U);
    // Stops the test here on failure, since the checks below read position 1 as heat.
    ASSERT_EQ(economicflows->count, 1);
    EXPECT_EQ(economicflows->item(1).name, "heat");
    EXPECT_EQ(processdata->countfunctionalflows(chp), 1);
    // Heat moved from position 2 to 1, and its amount of 2 in the process must have moved to row 1
    // with it, as must its entry for alternative 1.
    EXPECT_EQ(processdata->tmatrix.getelement(1, static_cast<std::uint32_t>(chp)), 2);
    EXPECT_EQ(alternativedata->fmatrix.getelement(1, 1), 1);
    EXPECT_TRUE(cutoffflows().empty());
}

}  // namespace
