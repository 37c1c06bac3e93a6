/*
 * Checks the growable one-dimensional vectors of numbers, counts, integers, texts and truth
 * values. A vector is either made with a fixed capacity, which writes may not exceed, or made
 * empty and grows as it is written. Length is separate from capacity: a write past the length
 * extends it and fills the gap with defaults, while reads, swaps and deletions stay within it.
 * Indices count from 1, and violations are expected as ERangeError.
 */
#include "numerics/numvector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
std::vector<long double> contents(const Tnumvector& v)
{
    std::vector<long double> out;
    for (std::uint32_t i = 1; i <= v.length; ++i) out.push_back(v.getelement(i));
    return out;
}

// Writes the values in turn, so the length becomes their number; the capacity is fixed and must be
// at least that. Elements start in single precision, so values meant for exact comparison should
// be exact as floats.
Tnumvector filled(std::initializer_list<long double> values, std::uint32_t capacity)
{
    Tnumvector v(capacity);
    std::uint32_t i = 0;
    for (long double x : values) v.setelement(++i, x);
    return v;
}
}  // namespace

TEST(Tnumvector, AutoGrowWriteSetsCapacityExactlyAndFillsTheGapWithDefaults)
{
    Tnumvector v = Tnumvector::createempty();
    EXPECT_EQ(v.capacity, 5u);
    v.setelement(1, 7);
    EXPECT_EQ(v.capacity, 5u);   // within the first five slots nothing grows
    // The capacity becomes exactly the index written, with no reserve beyond it.
    v.setelement(100, 2.5L);
    EXPECT_EQ(v.capacity, 100u);
    EXPECT_EQ(v.length, 100u);
    EXPECT_EQ(v.getelement(1), 7);
    for (std::uint32_t i = 2; i < 100; ++i) ASSERT_EQ(v.getelement(i), 0) << i;
    EXPECT_EQ(v.getelement(100), 2.5L);
    EXPECT_EQ(v.maxlength(), 2147483647u);
}

TEST(Tnumvector, FixedCapacityLimitsWritesAndLengthLimitsReads)
{
    Tnumvector v(3);
    EXPECT_EQ(v.maxlength(), 3u);
    EXPECT_THROW(v.setelement(4, 1), ERangeError);
    EXPECT_THROW(v.setelement(0, 1), ERangeError);
    EXPECT_THROW(v.getelement(3), ERangeError);   // nothing written yet: length 0
    EXPECT_EQ(v.length, 0u);
    // A first write at index 3 makes the length 3 at once, with defaults in 1 and 2.
    v.setelement(3, 9);
    EXPECT_EQ(contents(v), (std::vector<long double>{0, 0, 9}));
    EXPECT_THROW(v.getelement(4), ERangeError);
    EXPECT_THROW(v.getelement(0), ERangeError);

    Tnumvector none(0);
    EXPECT_THROW(none.setelement(1, 1), ERangeError);
}

TEST(Tnumvector, WritesRoundToTheElementTypeAndReadsWidenExactly)
{
    Tnumvector v(2);
    v.setelement(1, 0.1L);
    EXPECT_EQ(v.getelement(1), static_cast<long double>(0.1f));
    v.setnumtype(2);
    EXPECT_EQ(v.elementtype, 2);
    EXPECT_EQ(v.getelement(1), static_cast<long double>(0.1f));   // widening keeps the value
    v.setelement(2, 0.1L);
    EXPECT_EQ(v.getelement(2), static_cast<long double>(0.1));
    // Changing the type only converts what is stored: element 2 would still be the double nearest
    // to 0.1, so it's written again to get the extended value.
    v.setnumtype(3);
    v.setelement(2, 0.1L);
    EXPECT_EQ(v.getelement(2), 0.1L);
    v.setnumtype(1);   // narrowing rounds the kept elements
    EXPECT_EQ(v.getelement(2), static_cast<long double>(0.1f));
    EXPECT_EQ(v.capacity, 2u);
    EXPECT_EQ(v.length, 2u);
}

TEST(Tnumvector, InsertAndDeleteMoveTheTailAndRespectCapacity)
{
    Tnumvector v = filled({1, 2, 3}, 4);
    v.insertelement(2);
    EXPECT_EQ(contents(v), (std::vector<long double>{1, 0, 2, 3}));
    // Index 5 is length + 1 and would append, but all four places are taken.
    EXPECT_THROW(v.insertelement(5), ERangeError);   // full and fixed
    v.deleteelement(1);
    EXPECT_EQ(contents(v), (std::vector<long double>{0, 2, 3}));
    EXPECT_EQ(v.capacity, 4u);
    v.insertelement(4);   // length + 1 appends
    EXPECT_EQ(contents(v), (std::vector<long double>{0, 2, 3, 0}));
    v.deleteelement(4);
    EXPECT_THROW(v.insertelement(5), ERangeError);   // length + 2
    EXPECT_THROW(v.insertelement(0), ERangeError);
    EXPECT_THROW(v.deleteelement(0), ERangeError);
    EXPECT_THROW(v.deleteelement(4), ERangeError);
    EXPECT_EQ(contents(v), (std::vector<long double>{0, 2, 3}));

    Tnumvector empty(2);
    EXPECT_NO_THROW(empty.deleteelement(0));   // an empty vector ignores any index
    EXPECT_NO_THROW(empty.deleteelement(9));

    Tnumvector grows = Tnumvector::createempty();
    // Five elements fill the starting capacity, so the insertion has to grow it, and it does so by
    // one place.
    grows.setsize(5);
    grows.insertelement(1);
    EXPECT_EQ(grows.capacity, 6u);
    EXPECT_EQ(grows.length, 6u);
}

TEST(Tnumvector, SizeAndCapacity)
{
    Tnumvector v = filled({4, 5, 6}, 8);
    v.setsize(2);
    EXPECT_EQ(contents(v), (std::vector<long double>{0, 0}));   // the old values are gone
    EXPECT_THROW(v.setsize(9), ERangeError);
    EXPECT_EQ(v.length, 2u);
    // A capacity below the length of 2 is refused rather than cutting elements off; 5 is accepted
    // because both elements still fit.
    EXPECT_THROW(v.setcapacity(1), ERangeError);
    v.setcapacity(5);
    EXPECT_EQ(v.capacity, 5u);
    v.setcapacity(20);
    v.setelement(20, 1);
    EXPECT_EQ(v.length, 20u);
    v.clear();
    EXPECT_EQ(v.length, 0u);
    EXPECT_EQ(v.capacity, 20u);
    v.setelement(2, 1);   // the slot of 1 held a value before the clear; the gap fill resets it
    EXPECT_EQ(v.getelement(1), 0);
}

TEST(Tnumvector, CreatecopyIsFixedWithTheSourcesTypeLengthAndElements)
{
    Tnumvector source = Tnumvector::createempty();
    // A capacity of 7 differs from both the starting 5 and the later length of 3, so the test can
    // tell which of them the copy takes over.
    source.setcapacity(7);
    source.setnumtype(2);
    source.setelement(3, 0.1L);
    Tnumvector copy = Tnumvector::createcopy(source);
    EXPECT_FALSE(copy.autogrow);
    EXPECT_EQ(copy.capacity, 7u);
    EXPECT_EQ(copy.elementtype, 2);
    EXPECT_EQ(contents(copy), contents(source));
}

TEST(Tnumvector, AddAndMultiplyIgnoreNeutralAndNaNAmountsAndZeroClearsInfinity)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    Tnumvector v = filled({inf, 3, nan}, 3);
    // Infinity times 0 is NaN in floating-point arithmetic, as is NaN times 0, so a factor of 0
    // has to store 0 instead of multiplying.
    v.multiplyelement(1, 0);
    EXPECT_EQ(v.getelement(1), 0);
    v.multiplyelement(3, 0);
    EXPECT_EQ(v.getelement(3), 0);
    v.addtoelement(2, nan);
    v.multiplyelement(2, nan);
    EXPECT_EQ(v.getelement(2), 3);
    v.addtoelement(2, 0.5L);
    // The NaN amounts left 3 in place, so this is (3 + 0.5) * 4 = 14.
    v.multiplyelement(2, 4);
    EXPECT_EQ(v.getelement(2), 14);
    EXPECT_TRUE(v.isnonzero(2));
    EXPECT_FALSE(v.isnonzero(1));
    EXPECT_THROW(v.addtoelement(4, 1), ERangeError);
    EXPECT_THROW(v.multiplyelement(0, 1), ERangeError);
}

TEST(Tnumvector, SwapelementsExchangesWithinTheLength)
{
    Tnumvector v = filled({1, 2, 3}, 5);
    v.swapelements(1, 3);
    v.swapelements(2, 2);
    EXPECT_EQ(contents(v), (std::vector<long double>{3, 2, 1}));
    // Index 4 is within the capacity of 5 but beyond the length of 3.
    EXPECT_THROW(v.swapelements(1, 4), ERangeError);
}

TEST(Tnumvector, FindvalueListsMatchesAndFailsOnAFullPositionVector)
{
    Tnumvector v = filled({2, 5, 2, 7}, 4);
    Tcountvector found = Tcountvector::createempty();
    found.setelement(1, 99);   // cleared first
    // The value 2 stands at positions 1 and 3, and these are written to the vector passed in,
    // replacing its old content.
    v.findvalue(2, found);
    ASSERT_EQ(found.length, 2u);
    EXPECT_EQ(found.getelement(1), 1u);
    EXPECT_EQ(found.getelement(2), 3u);

    Tcountvector one(1);
    EXPECT_THROW(v.findvalue(2, one), ERangeError);
    EXPECT_EQ(one.length, 1u);   // the first match was stored before the second failed
}

TEST(Tcountvector, AddWrapsAtThirtyTwoBits)
{
    Tcountvector c(2);
    // Gives the two elements a length and a starting value of 0; the sums below then run modulo
    // 2^32, 0 - 1 to 4294967295 and that plus 2 to 1.
    c.setsize(2);
    c.addtoelement(1, -1);
    EXPECT_EQ(c.getelement(1), 4294967295u);
    c.addtoelement(1, 2);
    EXPECT_EQ(c.getelement(1), 1u);
    EXPECT_THROW(c.addtoelement(3, 1), ERangeError);
    EXPECT_THROW(c.insertelement(1), ERangeError);   // fixed and full
}

TEST(Tintvector, KeepsSignedValuesAndSwaps)
{
    Tintvector v = Tintvector::createempty();
    v.setelement(2, -7);
    // Element 1 is the default that the write at index 2 left in the gap, so the swap gives -7, 0.
    v.swapelements(1, 2);
    EXPECT_EQ(v.getelement(1), -7);
    EXPECT_EQ(v.getelement(2), 0);
    EXPECT_EQ(v.elementtype, 3);
    // A capacity equal to the length is still allowed; one less is not.
    v.setcapacity(2);
    EXPECT_THROW(v.setcapacity(1), ERangeError);
}

TEST(Tstrvector, MoveTrimAndCountTexts)
{
    Tstrvector v = Tstrvector::createempty();
    // Writing at length + 1 appends, and the vector grows as needed.
    for (const char* t : {"a", "b", "", "d"}) v.setelement(v.length + 1, t);
    // The target is the position after removal: the original elements 1 to 4 stand as 2, 3, 1, 4
    // after this move, and as 4, 2, 3, 1 after the move from 4 to 1 below.
    v.moveelement(1, 3);
    EXPECT_EQ(v.getelement(1), "b");
    EXPECT_EQ(v.getelement(2), "");
    EXPECT_EQ(v.getelement(3), "a");
    v.moveelement(4, 1);
    EXPECT_EQ(v.getelement(1), "d");
    EXPECT_EQ(v.getelement(4), "a");
    EXPECT_THROW(v.moveelement(1, 5), ERangeError);
    EXPECT_EQ(v.countnondefault(), 3u);
    v.insertelement(2);
    EXPECT_EQ(v.getelement(2), "");
    // Drops the text d, so b, which the insertion had pushed to 3, is at 2 for the copy check at
    // the end.
    v.deleteelement(1);
    EXPECT_EQ(v.getelement(1), "");
    v.trimcapacity();
    EXPECT_EQ(v.capacity, v.length);

    std::string held = v.getelement(2);   // a read is a copy
    held += "x";
    EXPECT_EQ(v.getelement(2), "b");
}

TEST(Tbooleanvector, GapsAreFalse)
{
    Tbooleanvector v(4);
    v.setelement(3, true);
    EXPECT_FALSE(v.getelement(1));
    EXPECT_TRUE(v.getelement(3));
    EXPECT_THROW(v.setelement(5, true), ERangeError);
    // Setting the size resets existing elements as well as new ones, so element 3 loses its true.
    v.setsize(4);
    EXPECT_FALSE(v.getelement(3));
}
