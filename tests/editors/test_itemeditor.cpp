// The item editor's rules on the steel project: moving between items within the list, the
// Details layout, and the item part of the refresh per kind (captions, counts, lock, allocation).
#include "editors/itemeditor.h"

#include "tests/editors/editorproject.h"

#include <gtest/gtest.h>

namespace {

using editortest::position;

// GoogleTest builds the fixture anew for each TEST_F, so every one starts on a newly constructed
// project. Tests that need another project, or none, use TEST and construct what they need
// themselves.
struct ItemEditorRules : ::testing::Test {
    EditorProject project;
};

TEST(ItemEditorMoves, NextAndPreviousNeverLeaveTheList)
{
    ChainProject chain;   // two columns; stages "-", production, energy
    chain.solve();
    // Both results are counted from index, not one after the other: for {'P', 1} next gives 2,
    // while previous, again from 1, stays at 1.
    struct Case { char kind; std::int32_t index; bool next, previous; std::int32_t afternext, afterprevious; };
    // The lowest index depends on the kind. Processes start at 1, but the result views '2' and '6'
    // have index 0 for their "All" entry. So '2' runs from 0 to 2 for two columns and '6' from 0
    // to 3 for three stages.
    const Case cases[] = {
        {'P', 1, true, false, 2, 1},     // the first process
        {'P', 2, false, true, 2, 1},     // the last
        {'2', 0, true, false, 1, 0},     // "All processes"
        {'2', 2, false, true, 2, 1},     // the last column
        {'6', 3, false, true, 3, 2},     // the last stage
        {'6', 0, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.index));
        ItemEditorPosition p = position(c.kind, c.index);
        EXPECT_EQ(nextenabled(p), c.next);
        EXPECT_EQ(previousenabled(p), c.previous);
        // The move is tried even where nextenabled is false: at the end of the list it has to
        // leave the index alone, not rely on a disabled button.
        nextitem(p);
        EXPECT_EQ(p.index(), c.afternext);
        // nextitem may have moved the position, so the index goes back to that of the case before
        // the other direction is tried.
        p.index() = c.index;
        previousitem(p);
        EXPECT_EQ(p.index(), c.afterprevious);
    }
}

TEST_F(ItemEditorRules, ComboEntriesAndTypedKeysSelectWithinTheList)
{
    ItemEditorPosition p = position('P', 1);
    // Combo entries count from 0 and processes from 1, so entry 2 is process 3. An entry past the
    // end leaves the position as it was.
    selectcomboentry(p, 2);
    EXPECT_EQ(p.processindex, 3);
    selectcomboentry(p, 9);   // no such entry
    EXPECT_EQ(p.processindex, 3);
    // steel making, power plant, gas extraction, combined heat and power
    p.processindex = 1;
    // From entry 0 the key "g" finds "gas extraction" at entry 2, which is process 3.
    itemcombokey(p, 0, 4, 'g');
    EXPECT_EQ(p.processindex, 3);
    // "steel making" does begin with "s", but it stands at entry 0, before the current entry 2,
    // and the search does not wrap round to it.
    itemcombokey(p, 2, 4, 's');   // no later name begins with "s": the selection stays
    EXPECT_EQ(p.processindex, 3);
    // "combined heat and power" follows at entry 3, yet its small "c" does not match the capital
    // typed.
    itemcombokey(p, 2, 4, 'C');   // exact case
    EXPECT_EQ(p.processindex, 3);

    ItemEditorPosition view = position('3', 0);
    itemcombokey(view, 0, 4, 'p');
    EXPECT_EQ(view.resultstage, 0);
}

TEST_F(ItemEditorRules, AnIndexBeyondTheCountNamesNoItem)
{
    // currentitem answers 0 for "no item" and leaves the index at 7. It is keepinlist that moves
    // it, to the last of the four processes and not to the first, as deletecurrentitem does after
    // the last item.
    ItemEditorPosition p = position('P', 7);
    EXPECT_EQ(currentitem(p), 0);
    keepinlist(p);
    EXPECT_EQ(p.processindex, 4);
}

TEST(ItemEditorMoves, AnEmptyListKeepsIndexOne)
{
    InstalledProject empty;   // no items at all: the editor opens with index 1
    ItemEditorPosition none = position('T', 1);
    EXPECT_EQ(currentitem(none), 0);
    // With a count of 0, limiting the index to the count would give 0. The position must stay at
    // 1, where the first item will be once there is one.
    keepinlist(none);
    EXPECT_EQ(none.totalindex, 1);
    EXPECT_FALSE(nextenabled(none));
    EXPECT_FALSE(previousenabled(none));
}

TEST(ItemEditorDetails, DetailsLayout)
{
    struct Case { bool details, view; DetailsLayout expected; };
    // The four expected values stand in the member order of DetailsLayout, so a change of that
    // order changes what the rows mean. Three of the parts follow details alone; copyandlocked
    // also needs view to be false.
    const Case cases[] = {
        {true, false, {true, true, true, true}},
        {false, false, {false, false, false, false}},
        {true, true, {true, false, true, true}},   // Copy and Locked stay hidden in the result views
        {false, true, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const DetailsLayout l = detailslayout(c.details, c.view);
        EXPECT_EQ(l.lessbutton, c.expected.lessbutton);
        EXPECT_EQ(l.copyandlocked, c.expected.copyandlocked);
        EXPECT_EQ(l.flipandtransfer, c.expected.flipandtransfer);
        EXPECT_EQ(l.description, c.expected.description);
    }
}

TEST_F(ItemEditorRules, PageCaptionsCountTheEntriesByBlocks)
{
    using Captions = std::array<std::string, 4>;
    struct Case { char kind; std::int32_t item; bool a11, a22; Captions captions; };
    // A caption shows "n+m" where the page counts entries in both blocks, and then a zero is
    // written too, as in "(2+0)". A single count of zero drops the brackets. For an industry just
    // the inflow page has two counts: its one outflow entry belongs to A11 and disappears when
    // that block is off. The environmental counts do not depend on the blocks.
    const Case cases[] = {
        {'P', 1, true, false,
         {"Economic &inflows (3)", "Economic &outflows (2)", "Environmental &resources (1)", "Environmental e&missions (1)"}},
        {'P', 1, true, true,
         {"Economic &inflows (3+1)", "Economic &outflows (2+0)", "Environmental &resources (1)",
          "Environmental e&missions (1)"}},
        {'P', 3, false, true,   // industries only: the process has no industry entries
         {"Economic &inflows", "Economic &outflows", "Environmental &resources", "Environmental e&missions (1)"}},
        {'I', 1, true, true,    // the industry-by-industry entry counts on the inflow page
         {"Economic &inflows (1+1)", "Economic &outflows (1)", "Environmental &resources",
          "Environmental e&missions (1)"}},
        {'I', 1, false, true,
         {"Economic &inflows (1)", "Economic &outflows", "Environmental &resources", "Environmental e&missions (1)"}},
        {'A', 3, true, false,
         {"Economic &inflows", "Economic &outflows (2)", "Environmental &resources", "Environmental e&missions"}},
        {'C', 2, true, false,
         {"Economic &inflows", "Economic &outflows", "Environmental &resources (1)", "Environmental e&missions"}},
        {'T', 1, true, false,
         {"Economic &inflows", "Economic &outflows", "Environmental &resources", "Environmental e&missions (1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.item));
        // builditempart gets no blocks as arguments; it reads them from the project, so they must
        // be set before the call.
        projectdata->blockA11 = c.a11;
        projectdata->blockA22 = c.a22;
        EXPECT_EQ(builditempart(position(c.kind, c.item), true).pagecaptions, c.captions);
    }
    EXPECT_EQ(builditempart(position('P', 1), true).caption, "Processes (4)");
    // The last case left A11 on and A22 off, so with sizes the first page would read "(3)" here.
    // Without includesizes both the item caption and the page captions lose their counts.
    programsettings->includesizes = false;
    const ItemPart bare = builditempart(position('P', 1), true);
    EXPECT_EQ(bare.caption, "Processes");
    EXPECT_EQ(bare.pagecaptions[0], "Economic &inflows");
    EXPECT_EQ(bare.pagecaptions[3], "Environmental e&missions");
}

TEST_F(ItemEditorRules, LockAndPermissionDecideWhatMayChange)
{
    // The items array counts from 0 while positions count from 1: items[1] is process 2.
    processes->items[1].locked = 1;
    const ItemPart locked = builditempart(position('P', 2), true);
    EXPECT_TRUE(locked.lockedchecked);
    // The lock stops Delete but not Copy, and its own check box stays enabled, since otherwise the
    // item could not be unlocked again.
    EXPECT_TRUE(locked.lockedenabled);
    EXPECT_FALSE(locked.remove);
    EXPECT_TRUE(locked.copy);

    // The permission is switched off just for the one call and given back before the checks, which
    // read the returned part, so it does not stay off for later tests.
    protection.editprocesses = false;
    const ItemPart forbidden = builditempart(position('P', 1), true);
    protection.editprocesses = true;
    EXPECT_FALSE(forbidden.permission);
    EXPECT_TRUE(forbidden.lockedchecked);   // shown locked: nothing of it may change
    EXPECT_FALSE(forbidden.lockedenabled);
    EXPECT_FALSE(forbidden.newitem);
    EXPECT_FALSE(forbidden.remove);
    EXPECT_TRUE(forbidden.print);
}

TEST_F(ItemEditorRules, AllocationGroupStaysForMultifunctionalProcessesWithoutDetails)
{
    // Two functions make the process multifunctional, so the group shows although details is
    // false. Process 2 has nothing to allocate and shows the group when details is true.
    const ItemPart chp = builditempart(position('P', 4), false);   // electricity and heat
    EXPECT_TRUE(chp.allocationgroup);
    EXPECT_TRUE(chp.allocationbutton);
    EXPECT_EQ(chp.allocationlabel, "none");
    EXPECT_EQ(chp.diagnoseallocationlabel, "not allocated");
    const ItemPart plant = builditempart(position('P', 2), false);
    EXPECT_FALSE(plant.allocationgroup);
    EXPECT_FALSE(plant.allocationbutton);
    EXPECT_EQ(plant.diagnoseallocationlabel, "OK");
    EXPECT_TRUE(builditempart(position('P', 2), true).allocationgroup);
}

TEST(ItemEditorEmpty, AnEmptyListOffersOnlyNew)
{
    InstalledProject empty;
    // Index 1 with a count of 0 is what the editor has on an empty project. New must stay possible
    // there, or no first item could be made.
    const ItemPart part = builditempart(position('P', 1), false);
    EXPECT_FALSE(part.hasitems);
    EXPECT_TRUE(part.newitem);
    EXPECT_FALSE(part.next || part.previous || part.copy || part.remove || part.lockedenabled || part.print);
    EXPECT_EQ(part.allocationlabel, "None");
    EXPECT_EQ(part.diagnoseallocationlabel, "-");
    EXPECT_FALSE(part.allocationgroup);
}

TEST_F(ItemEditorRules, AlternativePartShowsItsMarks)
{
    // This unselects alternative 2, as items counts from 0; currentalternative counts from 1 and
    // makes alternative 1 the reference. An alternative that is not selected cannot be made the
    // reference, so its box is disabled.
    alternatives->items[1].active = 0;
    alternativedata->currentalternative = 1;
    const ItemPart first = builditempart(position('A', 1), true);
    EXPECT_TRUE(first.selectalternativechecked);
    EXPECT_TRUE(first.referencealternativeenabled);
    EXPECT_TRUE(first.referencealternativechecked);
    const ItemPart second = builditempart(position('A', 2), true);
    EXPECT_FALSE(second.selectalternativechecked);
    EXPECT_FALSE(second.referencealternativeenabled);
}

TEST(ItemEditorMoves, ResultViewsAlwaysOfferTheirAllEntry)
{
    ChainProject chain;
    chain.solve();
    struct Case { bool a11, a22; const char* label; const char* first; };
    const Case cases[] = {{true, true, "&Pr./ind.", "All processes/industries"},
                          {true, false, "&Process", "All processes"},
                          {false, true, "&Industries", "All industries"},
                          {false, false, "&Process", "All processes"}};
    // The texts are worked out at each call from the blocks then set, so one solved project serves
    // all cases. With both blocks off they fall back to the process wording.
    for (const Case& c : cases) {
        projectdata->blockA11 = c.a11;
        projectdata->blockA22 = c.a22;
        EXPECT_EQ(kindtexts('2').itemlabel, c.label);
        EXPECT_EQ(itemcomboentries('5').front(), c.first);
    }
    // The "All" entry comes first, so in the result views the entry number equals the index: entry
    // 2 is stage 2, "production".
    const std::vector<std::string> stages = itemcomboentries('3');
    EXPECT_EQ(stages, (std::vector<std::string>{"All stages", "-", "production", "energy"}));
    // "All processes" and the two columns. The loop left both blocks off, which does not shorten
    // the list.
    EXPECT_EQ(itemcomboentries('2').size(), 3U);
    EXPECT_EQ(kindtexts('6').caption, "Characterisation table - stage view");
}

}  // namespace
