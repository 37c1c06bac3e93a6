// The item manager's list commands without a window: moving and dragging items (the fixed
// first item of the simple lists stays first), cleaning up unused items after a question with
// their number, removing quotation marks and the Properties lines.
#include "shell/itemmanagercommands.h"

#include "tests/shell/itemmanagerfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Commands = ItemManagerFixture;

std::vector<std::string> names(ItemKind kind)
{
    // Item numbers start at 1 and the vector at 0, hence i - 1. The generic lambda runs on
    // whichever list withitemlist picks for the kind, and an empty list gives an empty vector.
    return withitemlist(kind, [](const auto& list) {
        std::vector<std::string> result;
        for (std::int32_t i = 1; i <= list.count; ++i) result.push_back(list.items[static_cast<std::size_t>(i - 1)].name);
        return result;
    });
}

TEST_F(Commands, MovesKeepTheFixedFirstUnitFirst)
{
    named(*units, {"m3", "t"});   // "-", kg, MJ, m3, t
    // The top for a unit is place 2, since "-" holds place 1: "t" goes from 5 to 2 and pushes kg,
    // MJ and m3 down one. The result is the item's new number.
    EXPECT_EQ(moveitemto(ItemKind::units, 5, movetarget(ImCommand::movetotop, 5, 5)), 2);
    EXPECT_EQ(names(ItemKind::units), (std::vector<std::string>{"-", "t", "kg", "MJ", "m3"}));
    // After the first move MJ is number 4, so this call sends MJ, not m3, to place 5.
    EXPECT_EQ(moveitemto(ItemKind::units, 4, movetarget(ImCommand::movetobottom, 4, 5)), 5);
    EXPECT_EQ(names(ItemKind::units), (std::vector<std::string>{"-", "t", "kg", "m3", "MJ"}));
    EXPECT_TRUE(status->modified);
    // The references follow the items: steel and scrap still weigh in kg.
    EXPECT_EQ(units->getname(economicflows->item(1).unit), "kg");
    // 0 means that nothing was moved: unit 1 is fixed, and 9 lies beyond the five units.
    EXPECT_EQ(moveitemto(ItemKind::units, 1, 3), 0);
    EXPECT_EQ(moveitemto(ItemKind::units, 9, 1), 0);
}

TEST_F(Commands, DraggingNeverMovesTheFirstItemOrALockedList)
{
    EXPECT_EQ(dragitem(ItemKind::units, 3, 1), 0);
    EXPECT_EQ(dragitem(ItemKind::units, 1, 3), 0);
    EXPECT_FALSE(status->modified) << "an undone drop changes nothing";
    // Economic flows have no fixed first item, so a drop on place 1 counts and the flow's new
    // number comes back.
    EXPECT_EQ(dragitem(ItemKind::economicflows, 3, 1), 1);
    EXPECT_EQ(names(ItemKind::economicflows), (std::vector<std::string>{"scrap", "steel", "electricity"}));
    protection.editprocesses = false;
    EXPECT_EQ(dragitem(ItemKind::processes, 3, 1), 0);
    protection.editprocesses = true;
    EXPECT_EQ(names(ItemKind::processes).front(), "steel production");
}

TEST_F(Commands, CleanUpCountsAsksAndDeletesInOnePass)
{
    named(*units, {"m3", "t"});
    named(*klasses, {"unused"});
    // Only the two units added here have no users: "-" serves the environmental flows, kg and MJ
    // the economic ones.
    EXPECT_EQ(unuseditems(ItemKind::units), (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(cleanupquestion(ItemKind::units, 2), "Delete 2 unused units?");
    EXPECT_EQ(cleanupquestion(ItemKind::klasses, 1), "Delete 1 unused class?");
    EXPECT_EQ(cleanupunused(ItemKind::units), 2U);
    EXPECT_EQ(names(ItemKind::units), (std::vector<std::string>{"-", "kg", "MJ"}));
    EXPECT_TRUE(status->modified);

    // The inactive bike is still an alternative: nothing refers to it.
    status->modified = false;
    // Rows are flows and columns processes. Clearing these two entries in column 3 takes away what
    // kept P3 in use.
    processdata->tmatrix.setelement(3, 3, 0);
    processdata->imatrix.setelement(2, 3, 0);
    EXPECT_EQ(unuseditems(ItemKind::processes), std::vector<std::int32_t>{3});
    EXPECT_EQ(cleanupunused(ItemKind::processes), 1U);
    EXPECT_EQ(processes->count, 2);
    // With P3 gone the two remaining processes are still in use, so a second pass deletes nothing
    // and returns 0.
    EXPECT_EQ(cleanupunused(ItemKind::processes), 0U);
}

TEST_F(Commands, RemovingQuotationMarksMarksTheProjectOnlyWhenANameChanged)
{
    EXPECT_EQ(removequotationmarks(ItemKind::economicflows), 0);
    EXPECT_FALSE(status->modified);
    economicflows->item(1).name = "\"steel\"";
    // Marks go only as a pair around the name: "steel" loses both, while this name has just an
    // opening one and keeps it. The count is therefore 1, not 2.
    economicflows->item(2).name = "\"electricity";
    EXPECT_EQ(removequotationmarks(ItemKind::economicflows), 1);
    EXPECT_EQ(names(ItemKind::economicflows), (std::vector<std::string>{"steel", "\"electricity", "scrap"}));
    EXPECT_TRUE(status->modified);
}

TEST_F(Commands, TheItemOfARowIsReadFromItsLabel)
{
    // Columns come before rows, in the size and in Cells alike: three columns and rows 0 to 3,
    // with the headings in row 0.
    GridData grid(3, 4);
    grid.Cells(0, 0) = "Label";
    grid.Cells(1, 0) = "Name";
    grid.Cells(2, 0) = "Unit *";
    grid.Cells(0, 1) = "[W3]";
    grid.Cells(1, 1) = "scrap";
    grid.Cells(2, 1) = "kg";
    grid.Cells(0, 2) = "[G9]";
    grid.Cells(0, 3) = "[P1]";
    EXPECT_EQ(itemofrow(grid, ItemKind::economicflows, 1), 3);
    EXPECT_EQ(itemofrow(grid, ItemKind::economicflows, 2), 0) << "no flow 9";
    EXPECT_EQ(itemofrow(grid, ItemKind::economicflows, 3), 0) << "a process is no flow";
    // Row 4 lies just past the last row and gives 0 like an unusable label.
    EXPECT_EQ(itemofrow(grid, ItemKind::economicflows, 4), 0);
    // The arguments are column 2, then row 1. The heading is passed on with its " *" mark.
    EXPECT_EQ(propertieslines(grid, 2, 1),
              (std::vector<std::string>{"Row: [W3]", "Column: Unit *", "Item: scrap", "Value: kg"}));
}

}  // namespace
