/*
 * Checks the arithmetic that turns an order into positions and single moves, then uses it to judge
 * permuteitems on the model's lists. The Rearranged fixture fills a project with entries in
 * several matrices and saves it as a start file. The list tests reread that file, rearrange a list
 * once by single moves and once by one permutation, and compare the two projects as saved text.
 * Since a whole project is compared, a matrix or reference that failed to follow its list shows up
 * too.
 */
#include "model/permutation.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "tests/model/allocationfixture.h"
#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

TEST(Permutation, PositionsAreTheInverseOfAnOrderAndOnlyAPermutationHasThem)
{
    // The order names the old item at each new place, the result the new place of each old item:
    // item 1 stands second, item 2 third, item 3 first. Index 0 is filler, so that items can be
    // looked up by their 1-based number.
    EXPECT_EQ(positionsoforder({3, 1, 2}), (std::vector<std::int32_t>{0, 2, 3, 1}));
    // An empty result marks a refused order: here 1 occurs twice, below 4 exceeds the length 3 and
    // 0 lies under the first number.
    EXPECT_TRUE(positionsoforder({1, 1, 2}).empty());
    EXPECT_TRUE(positionsoforder({1, 4, 2}).empty());
    EXPECT_TRUE(positionsoforder({0, 1}).empty());
    EXPECT_TRUE(isidentity(positionsoforder({1, 2, 3})));
    EXPECT_FALSE(isidentity(positionsoforder({2, 1})));
}

TEST(Permutation, TheMovesOfAPermutationReachItsOrder)
{
    const std::vector<std::vector<std::int32_t>> orders = {{4, 1, 3, 2}, {1, 2, 3}, {3, 2, 1}, {2, 3, 4, 5, 1}};
    for (const auto& order : orders) {
        std::vector<std::int32_t> list(order.size());
        std::iota(list.begin(), list.end(), 1);
        for (const auto& [from, to] : movesofpermutation(positionsoforder(order))) {
            const std::int32_t moving = list[static_cast<std::size_t>(from - 1)];
            // Erasing comes before inserting, so "to" is a place in the finished list: moving 1 to
            // 3 in {1, 2, 3} leaves {2, 3}, then gives {2, 3, 1}.
            list.erase(list.begin() + from - 1);
            list.insert(list.begin() + to - 1, moving);
        }
        EXPECT_EQ(list, order);
    }
}

// The demo project with more to follow: an industry table, an attribute with values in the
// flows and a partitioned process whose output slots follow its flows' order.
struct Rearranged : AllocationFixture {
    testfiles::TempFolder folder;
    std::string start;

    void SetUp() override
    {
        readproject(KAVLA_TEST_DATA_DIR "/../../examples/demo.lca", false);
        const std::int32_t i1 = industry("steel"), i2 = industry("paper");
        industrydata->tmatrix.setelement(1, 2, 0.25);
        industrydata->hmatrix.setelement(2, u(i2), -3);
        industrydata->imatrix.setelement(1, u(i1), 7);
        alternativedata->ymatrix.setelement(u(i2), 1, 1);
        attributes->insertitem(attributes->count + 1);
        attributes->insertitem(attributes->count + 1);
        for (std::int32_t e = 1; e <= economicflows->count; ++e) {
            Tnumvector& values = economicflows->item(e).attributevalues;
            // The capacity has to be there before the size is set to 2; the value is the flow's
            // own number, so a swapped pair of flows is noticed.
            if (values.capacity < 2) values.setcapacity(2);
            values.setsize(2);
            values.setelement(2, static_cast<float>(e));
        }
        const std::int32_t a = good("by-product A"), b = good("by-product B");
        const std::int32_t p = process("refinery");
        connect(1, p, -2);
        connect(a, p, 3);
        connect(b, p, 1);
        connect(4, p, 2);
        buy(i1, p, -1);
        emit(1, p, 5);
        partition(p, 1);
        // Factors of the gas input that tell the slots apart.
        for (std::uint32_t k = 1; k <= 3; ++k) allocationfields->tmatrixall1.setelement(1, u(p), k, 0.1L * k);
        start = (folder.path / "start.lca").string();
        ASSERT_TRUE(writeproject(start, true, nullptr, ""));
    }

    static std::uint32_t u(std::int32_t i) { return static_cast<std::uint32_t>(i); }

    std::string written(const std::string& name)
    {
        const std::string path = (folder.path / name).string();
        EXPECT_TRUE(writeproject(path, true, nullptr, ""));
        return testfiles::slurp(path);
    }
};

// The order reversed, and a shuffle: what the lists and every user make of one rearrangement
// must be what the single moves make of it.
template <class List>
void expectsameasmoves(Rearranged& fixture, List& list, const char* name)
{
    SCOPED_TRACE(name);
    // A none item keeps place 1, so rearranging starts at 2 for the lists that have one.
    const std::int32_t first = List::hasnoneitem ? 2 : 1;
    std::vector<std::vector<std::int32_t>> orders(2);
    for (std::int32_t k = 1; k < first; ++k)
        for (auto& order : orders) order.push_back(k);
    for (std::int32_t k = list.count; k >= first; --k) orders[0].push_back(k);
    for (std::int32_t k = first; k <= list.count; ++k) orders[1].push_back(k);
    // A repeatable shuffle without a random source: the partner index stays between the first
    // movable place and k. With four items and a none item, {1, 2, 3, 4} becomes {1, 4, 3, 2} and
    // then {1, 3, 4, 2}.
    for (std::size_t k = orders[1].size() - 1; k > static_cast<std::size_t>(first - 1); --k)
        std::swap(orders[1][k], orders[1][static_cast<std::size_t>(first - 1) + (k * 7) % (k + 1 - static_cast<std::size_t>(first - 1))]);
    for (const auto& order : orders) {
        // Both ways start from the same file. The list is held by reference across the reading, so
        // this relies on the project being refilled in the same list objects.
        readproject(fixture.start, false);
        for (const auto& [from, to] : movesofpermutation(positionsoforder(order))) list.moveitem(from, to);
        const std::string moved = fixture.written("moved.lca");
        readproject(fixture.start, false);
        list.permuteitems(order);
        // Compared as a bool, so a failure does not print two whole project files.
        EXPECT_TRUE(fixture.written("permuted.lca") == moved);
    }
}

TEST_F(Rearranged, OnePermutationEndsAsItsSingleMovesInEveryListAndMatrix)
{
    ASSERT_GE(economicflows->count, 7);
    expectsameasmoves(*this, *economicflows, "economic flows");
    expectsameasmoves(*this, *environmentalflows, "environmental flows");
    expectsameasmoves(*this, *processes, "processes");
    expectsameasmoves(*this, *industries, "industries");
    expectsameasmoves(*this, *alternatives, "alternatives");
    expectsameasmoves(*this, *categories, "categories");
    expectsameasmoves(*this, *families, "families");
    expectsameasmoves(*this, *totals, "totals");
    expectsameasmoves(*this, *units, "units");
    expectsameasmoves(*this, *regions, "regions");
    expectsameasmoves(*this, *compartments, "compartments");
    expectsameasmoves(*this, *attributes, "attributes");
}

TEST_F(Rearranged, APartitionedProcessKeepsEachFactorWithItsOutput)
{
    // The refinery's outputs in flow order are [G4], A and B: its slots 1, 2 and 3. Reversed,
    // the flows put B first and [G4] last, and the factors of the gas input go along.
    const std::int32_t p = processes->count;
    const std::vector<float> before = factors(allocationfields->tmatrixall1, 1, p, 3);
    // With equal outer factors the reversal below would prove nothing.
    ASSERT_NE(before[0], before[2]);
    std::vector<std::int32_t> order(static_cast<std::size_t>(economicflows->count));
    // Counting up from the back gives the reversed order, {3, 2, 1} for three flows.
    std::iota(order.rbegin(), order.rend(), 1);
    economicflows->permuteitems(order);
    // The gas was flow 1 and is now the last one, hence the row economicflows->count.
    expectfactors(factors(allocationfields->tmatrixall1, economicflows->count, p, 3), {before[2], before[1], before[0]});
}

TEST_F(Rearranged, AnOrderThatIsNoPermutationOrMovesTheNoneItemChangesNothing)
{
    const std::string before = written("before.lca");
    // A proper permutation, refused only because it moves the none item from place 1.
    std::vector<std::int32_t> unitorder(static_cast<std::size_t>(units->count));
    std::iota(unitorder.begin(), unitorder.end(), 1);
    std::swap(unitorder[0], unitorder[1]);
    EXPECT_THROW(units->permuteitems(unitorder), ERangeError);
    EXPECT_THROW(economicflows->permuteitems({1, 2}), ERangeError);
    // The right length, but filled with 1 throughout, so only the duplicates can give it away.
    std::vector<std::int32_t> doubled(static_cast<std::size_t>(processes->count), 1);
    EXPECT_THROW(processes->permuteitems(doubled), ERangeError);
    EXPECT_TRUE(written("after.lca") == before);
}

}  // namespace
