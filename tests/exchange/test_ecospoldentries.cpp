// The entry of a flow a data set lists more than once: the signed sum of its exchanges, with the
// spread of the sum where one distribution holds it (as merges keep it) and none where none does.
#include "exchange/detail/ecospoldentries.h"

#include <gtest/gtest.h>

#include <string>

// Pairs of exchanges of one flow, each an amount with its distribution. The spreads worked out
// apart (numpy, 2,000,000 draws, agrees within 0.4 %): two normals sd 0.3 and 0.4 add to sd 0.5;
// lognormals of sigma 0.2 on 1 and 0.3 on 2 have the variance expm1(0.04) + 4 expm1(0.09) = 0.41751
// on their sum 3, the lognormal of sigma 0.212946; the first beside a certain 2, expm1(0.04) on 3,
// sigma 0.0672628. A lognormal amount of the other sign than the sum, and pairs of ranges or of
// a range and a normal, have no one distribution: none kept.
TEST(ColumnSums, AnEntryOfSeveralExchangesKeepsTheSpreadOfTheirSumWhereOneDistributionHoldsIt)
{
    struct Exchange {
        float value;
        std::int32_t distr = 0;
        float parameter = 0;
    };
    struct Case {
        const char* name;
        Exchange first, second;
        std::int32_t distr;
        float parameter;
    };
    const Case cases[] = {
        {"two normals", {2, 1, 0.3F}, {3, 1, 0.4F}, 1, 0.5F},
        {"two lognormals", {1, 4, 0.2F}, {2, 4, 0.3F}, 4, 0.212946F},
        {"a lognormal and a certain amount", {1, 4, 0.2F}, {2}, 4, 0.0672628F},
        {"a lognormal against the sum's sign", {-1, 4, 0.2F}, {2}, 0, 0},
        {"a triangle moved by a certain amount", {6.65F, 3, 1.3F}, {0.001F}, 3, 1.3F},
        {"a certain amount and a uniform", {0.5F}, {0.3F, 2, 0.2F}, 2, 0.2F},
        {"two triangles", {2.99F, 3, 1.2F}, {0.0007F, 3, 0.0007F}, 0, 0},
        {"a uniform and a normal", {0.5F, 2, 0.2F}, {0.3F, 1, 0.1F}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnSums sums;
        sums.start();
        sums.add(true, 1, c.first.value, {c.first.distr, c.first.parameter}, 0);
        sums.add(true, 1, c.second.value, {c.second.distr, c.second.parameter}, 1);
        ASSERT_EQ(sums.entries().size(), 1U);
        const ColumnSums::Entry& e = sums.entries()[0];
        EXPECT_FLOAT_EQ(static_cast<float>(e.sum), c.first.value + c.second.value);
        const EntryUncertainty u = ColumnSums::of(e);
        EXPECT_EQ(u.distr, c.distr);
        EXPECT_NEAR(u.parameter, c.parameter, 1e-6);
    }
}
