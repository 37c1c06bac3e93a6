#include "model/references.h"

#include "numerics/nummatrix.h"
#include "userlists.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Units "-", a, b, c, d, e and one thing per unit 1..6, each thing referring to its unit.
struct UnitUsers : ProjectFixture {
    Tthings things{project.references(), Referrer::economicflows};
    UnitUsers()
    {
        nameitems(*units, 6);
        things.fill({1, 2, 3, 4, 5, 6}, &Tthing::unit);
    }
    std::vector<std::string> unitnames() const
    {
        std::vector<std::string> names;
        for (std::int32_t k = 1; k <= things.count; ++k) names.push_back(units->getname(things.items[k - 1].unit));
        return names;
    }
};

using Refs = std::vector<std::int32_t>;

}  // namespace

TEST(ReferenceTable, InsertRaisesEveryReferenceAtOrAboveThePosition)
{
    struct Case { std::int32_t i; Refs after; };
    const Case cases[] = {{2, {1, 3, 4, 5, 6, 7}}, {6, {1, 2, 3, 4, 5, 7}}, {7, {1, 2, 3, 4, 5, 6}},
                          {1, {2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        UnitUsers f;
        const auto names = f.unitnames();
        units->insertitem(c.i);
        EXPECT_EQ(f.things.column(&Tthing::unit), c.after);
        EXPECT_EQ(f.unitnames(), names);   // every thing still names the same unit
        EXPECT_EQ(units->getname(c.i), "new unit");
    }
}

TEST(ReferenceTable, DeleteRedirectsToTheReplacementOrDeletesTheUsers)
{
    struct Case { std::int32_t i, r; Refs after; std::vector<std::string> left; };
    const Case cases[] = {
        // the users of 3 go to 5, which is 4 after the deletion; users above 3 move down
        {3, 5, {1, 2, 4, 3, 4, 5}, {"thing 1", "thing 2", "thing 3", "thing 4", "thing 5", "thing 6"}},
        {3, 1, {1, 2, 1, 3, 4, 5}, {"thing 1", "thing 2", "thing 3", "thing 4", "thing 5", "thing 6"}},
        {6, 2, {1, 2, 3, 4, 5, 2}, {"thing 1", "thing 2", "thing 3", "thing 4", "thing 5", "thing 6"}},
        {3, 0, {1, 2, 3, 4, 5}, {"thing 1", "thing 2", "thing 4", "thing 5", "thing 6"}},
        {6, 0, {1, 2, 3, 4, 5}, {"thing 1", "thing 2", "thing 3", "thing 4", "thing 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << " by " << c.r);
        UnitUsers f;
        const std::string replacement = units->getname(c.r == 0 ? 1 : c.r);
        units->deleteitem(c.i, c.r);
        EXPECT_EQ(units->count, 5);
        EXPECT_EQ(f.things.column(&Tthing::unit), c.after);
        EXPECT_EQ(f.things.names(), c.left);
        if (c.r != 0) {
            EXPECT_EQ(units->getname(f.things.item(c.i).unit), replacement);
        }
    }
}

TEST(ReferenceTable, DeleteWithoutReplacementLowersEachSurvivorOnceAcrossDeletions)
{
    // Users of the deleted unit sit next to each other and next to users above it: each
    // survivor must be lowered exactly once, however many deletions happened before it.
    UnitUsers f;
    f.things.clear();
    f.things.fill({2, 5, 2, 2, 5, 3, 2}, &Tthing::unit);
    units->deleteitem(2, 0);
    EXPECT_EQ(f.things.column(&Tthing::unit), (Refs{4, 4, 2}));
    EXPECT_EQ(f.things.names(), (std::vector<std::string>{"thing 2", "thing 5", "thing 6"}));
}

TEST(ReferenceTable, MoveKeepsEveryReferenceOnItsItem)
{
    struct Case { std::int32_t from, to; Refs after; };
    const Case cases[] = {{2, 4, {1, 4, 2, 3, 5, 6}}, {4, 2, {1, 3, 4, 2, 5, 6}},
                          {3, 3, {1, 2, 3, 4, 5, 6}}, {6, 1, {2, 3, 4, 5, 6, 1}},
                          {1, 6, {6, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        UnitUsers f;
        const auto names = f.unitnames();
        const std::string moved = units->getname(c.from);
        units->moveitem(c.from, c.to);
        EXPECT_EQ(f.things.column(&Tthing::unit), c.after);
        EXPECT_EQ(f.unitnames(), names);
        EXPECT_EQ(units->getname(c.to), moved);
    }
}

TEST(ReferenceTable, BadPositionsRaiseBeforeAnythingChanges)
{
    struct Case { const char* what; std::function<void()> call; };
    const Case cases[] = {
        {"insert 0", [] { units->insertitem(0); }},
        {"insert count + 2", [] { units->insertitem(8); }},
        {"delete 0", [] { units->deleteitem(0, 0); }},
        {"delete the item -", [] { units->deleteitem(1, 0); }},
        {"delete count + 1", [] { units->deleteitem(7, 0); }},
        {"replacement above count", [] { units->deleteitem(2, 7); }},
        {"replacement negative", [] { units->deleteitem(2, -1); }},
        {"replacement is the item itself", [] { units->deleteitem(2, 2); }},
        {"move from 0", [] { units->moveitem(0, 2); }},
        {"move to count + 1", [] { units->moveitem(2, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitUsers f;
        EXPECT_THROW(c.call(), ERangeError);
        EXPECT_EQ(units->count, 6);
        EXPECT_EQ(units->getname(2), "a");
        EXPECT_EQ(f.things.column(&Tthing::unit), (Refs{1, 2, 3, 4, 5, 6}));
    }
}

TEST(ReferenceTable, UsersAreVisitedInRankOrderWhateverTheAttachOrder)
{
    // A later-attached user of lower rank is visited first: when a cascade deletes from both,
    // the deletions happen in the order the table fixes.
    ProjectFixture f;
    nameitems(*units, 3);
    Tthings late{f.project.references(), Referrer::industries};
    Tthings early{f.project.references(), Referrer::economicflows};
    late.fill({2, 3}, &Tthing::unit);
    early.fill({2, 3}, &Tthing::unit);

    struct Spy final : ScopedReference {
        std::vector<std::int32_t>* seen;
        Tthings* a; Tthings* b;
        Spy(ReferenceTable& t, const ItemListBase& l, Referrer r, std::vector<std::int32_t>& s, Tthings& x, Tthings& y)
            : ScopedReference(t, l, r), seen(&s), a(&x), b(&y) {}
        void iteminserted(std::int32_t) override {}
        void itemdeleted(std::int32_t, std::int32_t) override { seen->push_back(a->count * 10 + b->count); }
        void itemmoved(std::int32_t, std::int32_t) override {}
        std::int32_t countuses(std::int32_t) const override { return 0; }
        void markused(std::vector<char>&) const override {}
    };
    std::vector<std::int32_t> seen;
    Spy betweenthem(f.project.references(), *units, Referrer::processes, seen, early, late);
    units->deleteitem(2, 0);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{12}));   // early already done, late not yet
    EXPECT_EQ(early.column(&Tthing::unit), (Refs{2}));
    EXPECT_EQ(late.column(&Tthing::unit), (Refs{2}));
}

TEST(ReferenceTable, UsersAttachedOrGoneSinceTheLastNotificationAreSeenByTheNext)
{
    // The table keeps each list's users between notifications: an attach or a detach, even
    // one made by a user while a notification runs, must reach the next one and not this one.
    ProjectFixture f;
    ReferenceTable& table = f.project.references();
    struct Counter final : ScopedReference {
        std::function<void()> oninsert;
        std::int32_t inserts = 0;
        Counter(ReferenceTable& t, const ItemListBase& l) : ScopedReference(t, l, Referrer::others) {}
        void iteminserted(std::int32_t) override
        {
            ++inserts;
            if (oninsert) std::exchange(oninsert, nullptr)();
        }
        void itemdeleted(std::int32_t, std::int32_t) override {}
        void itemmoved(std::int32_t, std::int32_t) override {}
        std::int32_t countuses(std::int32_t) const override { return 0; }
        void markused(std::vector<char>&) const override {}
    };
    Counter first(table, *units);
    std::unique_ptr<Counter> later;
    first.oninsert = [&] { later = std::make_unique<Counter>(table, *units); };
    units->insertitem(units->count + 1);   // attaches `later` while the insert is told
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->inserts, 0);
    units->insertitem(units->count + 1);
    EXPECT_EQ(first.inserts, 2);
    EXPECT_EQ(later->inserts, 1);
    later.reset();          // gone: the next insert must not reach it
    units->insertitem(units->count + 1);
    EXPECT_EQ(first.inserts, 3);
}

TEST(ReferenceTable, ClearedReferencesAndSingleNumbersFollowTheirList)
{
    ProjectFixture f;
    nameitems(*units, 2);
    Tthings partners{f.project.references(), Referrer::totals};
    Tthings owners{f.project.references(), Referrer::families};
    partners.fill({1, 1, 1, 1}, &Tthing::unit);
    owners.fill({1, 1, 1, 1}, &Tthing::unit);
    for (std::int32_t k = 1; k <= 4; ++k) owners.item(k).partner = 5 - k;   // 4, 3, 2, 1
    RecordReference<Tthings> partner(f.project.references(), partners, Referrer::families, owners,
                                     &Tthing::partner, OnDelete::clear);
    std::int32_t current = 3;
    ValueReference currentref(f.project.references(), partners, Referrer::others, current, 0);

    partners.moveitem(4, 1);   // 4 1 2 3
    EXPECT_EQ(owners.column(&Tthing::partner), (Refs{1, 4, 3, 2}));
    EXPECT_EQ(current, 4);
    partners.deleteitem(4);    // the old item 3 goes: its owner is cleared, not deleted
    EXPECT_EQ(owners.column(&Tthing::partner), (Refs{1, 0, 3, 2}));
    EXPECT_EQ(current, 0);
    partners.insertitem(1);
    EXPECT_EQ(owners.column(&Tthing::partner), (Refs{2, 0, 4, 3}));
    EXPECT_EQ(partners.countuses(2), 1);
    EXPECT_EQ(owners.count, 4);
}

TEST(MatrixAxisReference, LinesFollowTheirItemsAndCountAsUses)
{
    ProjectFixture f;
    ReferenceTable& table = f.project.references();
    Tthings flows{table, Referrer::economicflows};
    Tthings processes{table, Referrer::processes};
    flows.fill({1, 1, 1}, &Tthing::unit);
    Tnummatrix tmatrix = Tnummatrix::createempty();
    Tnummatrix hmatrix = Tnummatrix::createempty();   // entries keep a process, uncounted
    MatrixAxisReference<Tnummatrix> trows(table, flows, tmatrix, MatrixAxis::rows, processes, MatrixUse::counted);
    MatrixAxisReference<Tnummatrix> tcolumns(table, processes, tmatrix, MatrixAxis::columns, flows,
                                             MatrixUse::counted);
    MatrixAxisReference<Tnummatrix> hcolumns(table, processes, hmatrix, MatrixAxis::columns, flows,
                                             MatrixUse::kept);

    processes.insertitem(1);   // into an empty list: one column by the flows there are
    EXPECT_EQ(tmatrix.usedrows, 3U);
    EXPECT_EQ(tmatrix.usedcolumns, 1U);
    processes.insertitem(2);
    processes.insertitem(3);
    processes.insertitem(4);
    tmatrix.setelement(1, 1, 11);
    tmatrix.setelement(2, 3, 23);
    tmatrix.setelement(3, 3, 33);
    hmatrix.setelement(1, 4, 14);

    processes.moveitem(3, 1);   // 3 1 2 4
    EXPECT_EQ(tmatrix.getelement(2, 1), 23);
    EXPECT_EQ(tmatrix.getelement(3, 1), 33);
    EXPECT_EQ(tmatrix.getelement(1, 2), 11);
    EXPECT_EQ(processes.countuses(1), 2);
    EXPECT_EQ(processes.countuses(2), 1);
    EXPECT_EQ(processes.countuses(4), 0);   // hmatrix entries are not counted...

    processes.purgeunused();                // ...but keep the process: only old 2 goes
    EXPECT_EQ(processes.count, 3);
    EXPECT_EQ(tmatrix.usedcolumns, 3U);
    EXPECT_EQ(hmatrix.getelement(1, 3), 14);

    flows.deleteitem(2);
    EXPECT_EQ(tmatrix.usedrows, 2U);
    EXPECT_EQ(tmatrix.getelement(2, 1), 33);
    EXPECT_EQ(flows.countuses(2), 1);
    flows.insertitem(1);
    EXPECT_EQ(tmatrix.getelement(3, 1), 33);
    EXPECT_EQ(tmatrix.getelement(2, 2), 11);

    // The last process takes the matrix down to nothing; the next first process sizes it by
    // the flows there are, not by what the matrix still says.
    while (processes.count > 0) processes.deleteitem(processes.count);
    flows.insertitem(1);
    processes.insertitem(1);
    EXPECT_EQ(tmatrix.usedrows, 4U);
    EXPECT_EQ(tmatrix.usedcolumns, 1U);
}
