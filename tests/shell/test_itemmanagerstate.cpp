// The item manager's decisions without a window: the command table per kind, view and row, the
// zoom steps, jump targets and the rows they land on, the contents line's hint and the history.
#include "shell/itemmanagerstate.h"

#include "tests/shell/itemmanagerfixture.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using C = ImCommand;

ButtonInputs inputs(ItemKind kind, std::int32_t rows, std::int32_t row, std::int32_t count = -1)
{
    // Describes a view in its natural order: the item number equals the row, and the count equals
    // the rows unless a filter is to hide some. Capacity equals the count, so a test that needs
    // room must raise it.
    ButtonInputs in;
    in.kind = kind;
    in.rows = rows;
    in.row = row;
    in.number = row;
    in.count = count < 0 ? rows : count;
    in.capacity = in.count;
    return in;
}

bool on(const CommandStates& states, ImCommand command) { return entry(states, command).enabled; }

// The commands enabled, as their names, for a compact comparison.
std::vector<ImCommand> enabled(const CommandStates& states)
{
    std::vector<ImCommand> commands;
    // The states are indexed by the command's value, so the result comes in the order of
    // ImCommand. Expected lists must be written in that order too.
    for (std::size_t c = 0; c < imcommandcount; ++c)
        if (states[c].enabled) commands.push_back(static_cast<ImCommand>(c));
    return commands;
}

TEST(decidecommands, TheFixedFirstItemOfASimpleListStaysWhereItIs)
{
    const CommandStates first = decidecommands(inputs(ItemKind::units, 5, 1));
    for (const C c : {C::edit, C::deleteitem, C::merge, C::moveup, C::movedown, C::movetotop, C::removequotes})
        EXPECT_FALSE(on(first, c)) << static_cast<int>(c);
    const CommandStates second = decidecommands(inputs(ItemKind::units, 5, 2));
    EXPECT_FALSE(on(second, C::moveup)) << "nothing may move above item 1";
    EXPECT_TRUE(on(second, C::movedown));
    EXPECT_TRUE(on(second, C::edit));
    // Row 5 of 5 is the last item and cannot go down.
    EXPECT_FALSE(on(decidecommands(inputs(ItemKind::units, 5, 5)), C::movedown));
    // Item 3 is the first one that can go to the top, since the top of a simple list is place 2.
    EXPECT_TRUE(on(decidecommands(inputs(ItemKind::units, 5, 3)), C::movetotop));
}

TEST(decidecommands, AFilterClosesTheRearrangeMenu)
{
    // Three rows shown of ten items is what a filter leaves. The filter field is still 0 for the
    // first check, which shows that it is the filter and not the smaller row count that closes the
    // menu.
    ButtonInputs in = inputs(ItemKind::economicflows, 3, 2, 10);
    EXPECT_TRUE(on(decidecommands(in), C::rearrange));
    in.filter = 2;
    EXPECT_FALSE(on(decidecommands(in), C::rearrange));
    in.kind = ItemKind::processes;
    const CommandStates processes = decidecommands(in);
    EXPECT_FALSE(on(processes, C::rearrange));
    EXPECT_FALSE(on(processes, C::moveup));
    EXPECT_FALSE(on(processes, C::movetoposition));
}

TEST(decidecommands, WithoutEditPermissionAlternativesAreOnlyInspected)
{
    ButtonInputs in = inputs(ItemKind::alternatives, 3, 2);
    in.permission = false;
    const CommandStates states = decidecommands(in);
    // Compares the whole set, so a command that becomes enabled without permission by mistake
    // fails here as well. Edit stays on because it is also the way to look at an alternative.
    EXPECT_EQ(enabled(states), (std::vector<C>{C::edit, C::compare, C::find, C::print, C::rearrange, C::checkall,
                                               C::showconnections}));
}

TEST(decidecommands, ALockedProcessCanBeEditedButNotDeleted)
{
    ButtonInputs in = inputs(ItemKind::processes, 3, 2);
    in.locked = true;
    const CommandStates states = decidecommands(in);
    EXPECT_TRUE(on(states, C::edit));
    EXPECT_FALSE(on(states, C::deleteitem));
    // Visible and enabled are separate: these checks only ask whether the command is offered in
    // the process view at all.
    EXPECT_TRUE(entry(states, C::checkbalance).visible);
    EXPECT_FALSE(entry(states, C::showconnections).visible == false);
}

TEST(decidecommands, TransformedViewsOfferOnlyPrint)
{
    for (const ItemKind kind : {ItemKind::economicflows, ItemKind::alternatives, ItemKind::processes, ItemKind::categories}) {
        SCOPED_TRACE(itemkindspec(kind).treetext);
        ButtonInputs in = inputs(kind, 3, 1);
        in.transformed = true;
        // A search text is set so that Find next would have what it needs; the transformed view
        // must still keep it off.
        in.findtext = true;
        const CommandStates states = decidecommands(in);
        EXPECT_EQ(enabled(states), std::vector<C>{C::print});
        EXPECT_FALSE(entry(states, C::showconnections).visible);
        EXPECT_FALSE(entry(states, C::checkbalance).visible);
    }
    // Print depends on the rows shown: with row count 0 even this last command goes off.
    ButtonInputs empty = inputs(ItemKind::economicflows, 0, 0);
    empty.transformed = true;
    EXPECT_FALSE(on(decidecommands(empty), C::print)) << "the flow rows need at least one row to print";
}

TEST(decidecommands, MendedEntries)
{
    // Change lock belongs to the process view alone.
    for (const ItemKind kind : {ItemKind::economicflows, ItemKind::alternatives, ItemKind::categories,
                                ItemKind::families, ItemKind::totals, ItemKind::industries})
        EXPECT_FALSE(on(decidecommands(inputs(kind, 3, 2)), C::changelock)) << itemkindspec(kind).treetext;
    EXPECT_TRUE(on(decidecommands(inputs(ItemKind::processes, 3, 2)), C::changelock));
    // Attributes are never merged.
    EXPECT_FALSE(on(decidecommands(inputs(ItemKind::attributes, 3, 2)), C::merge));
    // The first economic flow can be recoded and the list cleaned up from its row.
    const CommandStates first = decidecommands(inputs(ItemKind::economicflows, 3, 1));
    EXPECT_TRUE(on(first, C::changecode));
    EXPECT_TRUE(on(first, C::cleanup));
    // Number 1 has nothing above it, whatever the kind; only the other commands treat the first
    // flow like the rest.
    EXPECT_FALSE(on(first, C::moveup));
    // Moves take the item from the label: under a sort, item 3 in row 1 can still go up.
    ButtonInputs sorted = inputs(ItemKind::economicflows, 3, 1);
    // Row and number now differ: the item stands in row 1 but is the last of three. Judged by the
    // row, the two answers below would be the other way round.
    sorted.number = 3;
    sorted.sorted = true;
    const CommandStates moved = decidecommands(sorted);
    EXPECT_TRUE(on(moved, C::moveup));
    EXPECT_FALSE(on(moved, C::movedown));
}

TEST(decidecommands, InsertStandardWantsAFreshListWithRoom)
{
    // A fresh unit list holds just its fixed first item. It takes a capacity of 8 to offer the
    // standard units; 7 is one too few.
    ButtonInputs units = inputs(ItemKind::units, 1, 1, 1);
    units.capacity = 8;
    EXPECT_TRUE(on(decidecommands(units), C::insertstandard));
    units.capacity = 7;
    EXPECT_FALSE(on(decidecommands(units), C::insertstandard));
    // An attribute list has no fixed item, so a fresh one is empty: no rows, and no row selected.
    ButtonInputs attrs = inputs(ItemKind::attributes, 0, 0, 0);
    attrs.capacity = 5;
    EXPECT_TRUE(on(decidecommands(attrs), C::insertstandard));
    EXPECT_FALSE(entry(decidecommands(inputs(ItemKind::processes, 1, 1)), C::insertstandard).visible);
}

TEST(decidecommands, FindNextNeedsFindAndASearchString)
{
    ButtonInputs in = inputs(ItemKind::economicflows, 2, 1);
    EXPECT_FALSE(on(decidecommands(in), C::findnext));
    in.findtext = true;
    EXPECT_TRUE(on(decidecommands(in), C::findnext));
    // The search text is still set, so here it is the missing rows that turn the command off.
    in.rows = 0;
    in.row = 0;
    EXPECT_FALSE(on(decidecommands(in), C::findnext));
}

TEST(rowmoving, OnlyTheListInItsOwnOrderCanBeDragged)
{
    // This is the one combination that allows dragging; each line after it changes a single
    // argument, and that alone is enough to forbid it.
    EXPECT_TRUE(rowmoving(true, 0, false, false));
    EXPECT_FALSE(rowmoving(false, 0, false, false));
    EXPECT_FALSE(rowmoving(true, 2, false, false));
    EXPECT_FALSE(rowmoving(true, 0, true, false));
    EXPECT_FALSE(rowmoving(true, 0, false, true));
}

TEST(zoom, StepsRoundToNearestWithHalvesToEven)
{
    // A step in multiplies by 1.15 and a step out divides by it: 10 gives 11.5, and 28 gives
    // 24.35. The result is a whole number again.
    EXPECT_EQ(zoomedin(10), 12);   // 11.5
    EXPECT_EQ(zoomedin(50), 58);   // 57.5
    EXPECT_EQ(zoomedin(24), 28);   // 27.6
    EXPECT_EQ(zoomedout(28), 24);  // 24.35
    EXPECT_EQ(zoomedout(8), 7);    // 6.96
    // Each step works on the rounded size before it: the font goes from 8 to 9 (9.2) and then to
    // 10 (10.35). The label width goes from 40 to 46, and 46 / 1.15 is 40 again.
    const GridZoom start = originalzoom(40);
    const GridZoom in = zoomin(start);
    EXPECT_EQ(in.fontsize, 9);
    EXPECT_EQ(zoomin(in).fontsize, 10);
    EXPECT_EQ(in.labelwidth, 46);
    EXPECT_EQ(in.namewidth, 230);
    EXPECT_EQ(zoomout(in), start) << "one step in and one out give the defaults back";
}

TEST(captions, BackFindNextAndHistory)
{
    EXPECT_EQ(backcaption(""), "&Back");
    EXPECT_EQ(backcaption("[P3]"), "&Back to [P3]");
    EXPECT_EQ(findnextcaption(""), "Find next");
    EXPECT_EQ(findnextcaption("steel"), "Find next 'steel'");
    std::vector<std::string> history;
    addhistory(history, "[G1] steel");
    // Only a repeat of the latest entry is dropped. The same text may come back once another entry
    // stands between, as the last call shows.
    addhistory(history, "[G1] steel");
    EXPECT_EQ(history.size(), 1U);
    addhistory(history, "[G2] electricity");
    addhistory(history, "[G1] steel");
    EXPECT_EQ(history, (std::vector<std::string>{"[G1] steel", "[G2] electricity", "[G1] steel"}));
}

TEST(jumptarget, ReadsOneLabelAndItsKind)
{
    struct Case {
        const char* text;
        bool valid;
        ItemKind kind = ItemKind::economicflows;
        std::int32_t number = 0;
    };
    // Blanks around a label are allowed, other text is not. W counts as an economic flow, and the
    // letter in [P12b] is not part of the number 12.
    const Case cases[] = {{" [W3] ", true, ItemKind::economicflows, 3},
                          {"[K2]", true, ItemKind::klasses, 2},
                          {"[P12b]", true, ItemKind::processes, 12},
                          {"P3", false},
                          {"[P3] steel", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<JumpTarget> target = jumptarget(c.text);
        ASSERT_EQ(target.has_value(), c.valid);
        // An invalid text has no target to read. The ASSERT above also stops the test before an
        // empty optional could be dereferenced.
        if (!c.valid) continue;
        EXPECT_EQ(target->kind, c.kind);
        EXPECT_EQ(target->label.number, c.number);
    }
}

TEST(rowoftarget, FindsTheItemByItsLabelWhereverItStands)
{
    GridData grid(2, 5);
    grid.Cells(0, 1) = "[P2]";
    grid.Cells(0, 2) = "[P1a]";
    grid.Cells(0, 3) = "[P1b]";
    // A label without a letter finds the first column of a partitioned process, here [P1a] in row
    // 2; with a letter it must match exactly. Row 0 is the heading, which leaves 0 free to mean
    // not found.
    EXPECT_EQ(rowoftarget(grid, *jumptarget("[P1]")), 2);
    EXPECT_EQ(rowoftarget(grid, *jumptarget("[P1b]")), 3);
    EXPECT_EQ(rowoftarget(grid, *jumptarget("[G3]")), 0) << "a process grid has no flows";
    GridData flows(2, 3);
    flows.Cells(0, 1) = "[G1]";
    flows.Cells(0, 2) = "[W3]";
    EXPECT_EQ(rowoftarget(flows, *jumptarget("[G3]")), 2) << "G and W name the same list";
    EXPECT_EQ(rowoftarget(flows, *jumptarget("[G9]")), 0);
}

TEST(characterat, TheFirstPrefixThatReachesThePosition)
{
    // Seven pixels a character without a font.
    EXPECT_EQ(characterat("[P1] steel", 1, {}), 0U);
    // "[P" is 14 pixels wide and still reaches position 14, which gives index 1. Position 15 needs
    // a third character, hence 2. All of "[P1]" is 28 wide, so 29 has no character.
    EXPECT_EQ(characterat("[P1] steel", 14, {}), 1U);
    EXPECT_EQ(characterat("[P1] steel", 15, {}), 2U);
    EXPECT_FALSE(characterat("[P1]", 29, {}).has_value());
    // A character of two bytes is never cut: "é" spans bytes 1 and 2.
    EXPECT_EQ(characterat("aé]", 14, {}), 1U);
}

using Hint = ItemManagerFixture;

TEST_F(Hint, DescribesAnExistingItemAndNothingElseWithoutAsking)
{
    processes->item(1).code = "ST-1";
    const std::string line = "made by [P1] from [G2] in [K2] at [P999] or [P1b] or [Q1]";
    // A position on the opening bracket or anywhere inside the label finds the same item. The text
    // is label, name and code.
    EXPECT_EQ(hinttext(line, line.find("[P1]") + 2), "[P1] steel production ST-1");
    // The flow has no code, and the blank before it remains. A class, next, has no code field in
    // its hint and so no blank at the end.
    EXPECT_EQ(hinttext(line, line.find("[G2]")), "[G2] electricity ");
    EXPECT_EQ(hinttext(line, line.find("[K2]") + 3), "[K2] metals");
    EXPECT_EQ(hinttext(line, line.find("from")), "") << "between two labels the brackets enclose no label";
    // Three ways to name nothing: a number beyond the list, a lettered column of a process, and a
    // letter that is no item kind.
    for (const char* label : {"[P999]", "[P1b]", "[Q1]"}) EXPECT_EQ(hinttext(line, line.find(label) + 1), "") << label;
    // The position just past the end and a bracket that is never closed both give an empty hint.
    EXPECT_EQ(hinttext(line, line.size()), "");
    EXPECT_EQ(hinttext("steel [P1", 7), "");
    EXPECT_TRUE(user.shown.empty()) << "a mouse move asks nothing and reports nothing";
}

}  // namespace
