#include "model/itemlist.h"

#include "userlists.h"

#include <gtest/gtest.h>

namespace {
using Refs = std::vector<std::int32_t>;
using Names = std::vector<std::string>;
}  // namespace

TEST(Titemlist, CapacityGrowsByOneAndSetCapacityNeverDropsItems)
{
    ProjectFixture f;
    Tthings things{f.project.references(), Referrer::processes};
    EXPECT_EQ(things.count, 0);
    EXPECT_EQ(things.capacity, 1);
    things.fill({1, 1}, &Tthing::unit);
    EXPECT_EQ(things.capacity, 2);   // full at count 1: exactly one more
    things.setcapacity(10);
    EXPECT_EQ(things.items.size(), 10U);
    things.insertitem(3);
    EXPECT_EQ(things.capacity, 10);
    things.trimcapacity();
    EXPECT_EQ(things.capacity, 3);
    EXPECT_EQ(things.items.size(), 3U);
    EXPECT_THROW(things.setcapacity(2), ERangeError);
    EXPECT_EQ(things.count, 3);
    EXPECT_EQ(things.getname(1), "thing 1");
    things.clear();
    EXPECT_EQ(things.capacity, 3);   // clear keeps the records it has
}

TEST(Titemlist, RecordsTravelWithInsertDeleteAndMove)
{
    ProjectFixture f;
    Tthings things{f.project.references(), Referrer::processes};
    things.fill({1, 1, 1, 1}, &Tthing::unit);
    things.insertitem(2);
    EXPECT_EQ(things.names(), (Names{"thing 1", "new thing", "thing 2", "thing 3", "thing 4"}));
    things.moveitem(2, 5);
    EXPECT_EQ(things.names(), (Names{"thing 1", "thing 2", "thing 3", "thing 4", "new thing"}));
    things.moveitem(4, 1);
    EXPECT_EQ(things.names(), (Names{"thing 4", "thing 1", "thing 2", "thing 3", "new thing"}));
    things.deleteitem(1);
    EXPECT_EQ(things.names(), (Names{"thing 1", "thing 2", "thing 3", "new thing"}));
    EXPECT_EQ(things.items[4].name, "");   // the freed record is spare and empty
    EXPECT_EQ(things.getlabel(0), "[P0]");
    EXPECT_THROW(things.item(5), ERangeError);
}

TEST(Titemlist, PurgeDeletesUnusedItemsFromTheLastAndNeverItemOne)
{
    ProjectFixture f;
    Tthings things{f.project.references(), Referrer::processes};
    nameitems(*units, 6);
    things.fill({3, 5, 5}, &Tthing::unit);
    EXPECT_EQ(units->countuses(5), 2);
    EXPECT_EQ(units->countuses(1), 0);
    units->purgeunused();
    EXPECT_EQ(units->count, 3);
    EXPECT_EQ(units->getname(1), "-");   // unused, but item 1 stays
    EXPECT_EQ(units->getname(2), "b");
    EXPECT_EQ(units->getname(3), "d");
    EXPECT_EQ(things.column(&Tthing::unit), (Refs{2, 3, 3}));
    EXPECT_TRUE(status->modified);

    status->modified = false;
    units->purgeunused();                // nothing to purge: nothing marked
    EXPECT_FALSE(status->modified);

    things.purgeunused();                // nobody refers to things: all go
    EXPECT_EQ(things.count, 0);
}

TEST(Titemlist, FindNextByInitialSearchesAfterTheSelectionWithoutWrapping)
{
    ProjectFixture f;
    Tthings things{f.project.references(), Referrer::processes};
    things.fill({1, 1, 1, 1, 1}, &Tthing::unit);
    const char* names[] = {"steel", "Sand", "", "sugar", "steam"};
    for (std::int32_t k = 1; k <= 5; ++k) things.item(k).name = names[k - 1];
    struct Case { std::int32_t selected, entries; char letter; std::int32_t found; };
    const Case cases[] = {
        {-1, 5, 's', 1},   // nothing selected: from the first item
        {0, 5, 's', 4},    // after item 1; "Sand" has the wrong case
        {3, 5, 's', 5},
        {4, 5, 's', 5},    // nothing after the last: the current item
        {-1, 5, 'x', 0},   // not found, nothing selected
        {1, 5, ' ', 3},    // an empty name begins with a blank
        {0, 3, 's', 1},    // the combo lists fewer entries than the list has items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.letter);
        EXPECT_EQ(things.findnextbyinitial(c.selected, c.entries, c.letter), c.found);
    }
}
