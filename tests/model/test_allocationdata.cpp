#include "model/allocationdata.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(basisshares, TheComputedBasesShareOutByAmountPriceOrAttribute)
{
    struct Case {
        const char* what;
        std::uint8_t basis;
        std::vector<FunctionalAmount> functional;
        std::vector<float> shares;   // worked out by hand
    };
    const Case cases[] = {
        {"equal, three outputs", basisequal, {{1, 0}, {7, 0}, {-2, 0}}, {1.0F / 3, 1.0F / 3, 1.0F / 3}},
        {"physical, 10 kg and 5 m3", basisphysical, {{10, 0}, {5, 0}}, {2.0F / 3, 1.0F / 3}},
        {"physical, a treated waste counts by its size", basisphysical, {{3, 0}, {-1, 0}}, {0.75F, 0.25F}},
        {"economic, 10 at 2 and 5 at 1", basiseconomic, {{10, 2}, {5, 1}}, {0.8F, 0.2F}},
        {"economic, no prices", basiseconomic, {{10, 0}, {5, 0}}, {0, 0}},
        {"attribute, energy content", basisattribute, {{2, 10}, {4, -5}, {1, 0}}, {0.5F, 0.5F, 0}},
        {"attribute, all values 0", basisattribute, {{2, 0}, {4, 0}}, {0, 0}},
        {"standard is no computed basis", basisstandard, {{1, 1}, {1, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> shares = basisshares(c.basis, c.functional);
        ASSERT_EQ(shares.size(), c.shares.size());
        for (std::size_t k = 0; k < shares.size(); ++k) EXPECT_FLOAT_EQ(shares[k], c.shares[k]);
    }
}

TEST(basisdescription, PartitioningOneNamesTheEqualShare)
{
    EXPECT_EQ(basisdescription(basisequal, 1, 3, ""), "Equal basis (1/3)");
    EXPECT_EQ(basisdescription(basisequal, 2, 3, ""), "Equal basis");
    EXPECT_EQ(basisdescription(basisphysical, 1, 2, "?"), "Physical basis (?)");
    EXPECT_EQ(basisdescription(basisphysical, 2, 2, "kg"), "Physical basis (kg)");
    EXPECT_EQ(basisdescription(basiseconomic, 1, 2, ""), "Economic basis");
    EXPECT_EQ(basisdescription(basisattribute, 2, 2, "[X1] energy"), "[X1] energy");
}

TEST(getmethodname, KnownCodesOnlyOthersLeaveTheText)
{
    const char* names[] = {"all", "none", "surplus", "substitution", "partitioning1", "partitioning2"};
    for (std::uint8_t m = 0; m < 6; ++m) {
        std::string text = "before";
        getmethodname(m, text);
        EXPECT_EQ(text, names[m]);
    }
    for (const std::uint8_t m : {6, 255}) {
        std::string text = "before";
        getmethodname(m, text);
        EXPECT_EQ(text, "before");
    }
    std::string empty;
    getmethodname(9, empty);
    EXPECT_EQ(empty, "");
}

TEST(partitionentrylines, EachBrokenRuleGivesItsLineAndMakesTheEntryUnsound)
{
    const std::vector<std::string> outputs{"[P1a] mill; output of flour", "[P1b] mill; output of bran"};
    struct Case {
        const char* what;
        std::vector<float> factors;
        std::uint32_t functionalslot;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"sound input", {0.8F, 0.2F}, 0, {}},
        {"sound functional flow", {0, 1}, 2, {}},
        {"functional flow off by float rounding", {0, 1.0000001F}, 2, {}},
        {"input beyond 1", {1.5F, -0.5F}, 0,
         {"[P1a] mill; output of flour: water: 1.5 => [0, 1]", "[P1b] mill; output of bran: water: -0.5 => [0, 1]"}},
        {"input not shared out", {0, 0}, 0, {"water: 0 => 1"}},
        {"functional flow in the other slot", {1, 1}, 1,
         {"[P1b] mill; output of bran: water: 1 => 0", "water: 2 => 1"}},
        {"functional flow short of 1", {0.5F, 0}, 1,
         {"[P1a] mill; output of flour: water: 0.5 => 1", "water: 0.5 => 1"}},
        {"no slots: the sum fails", {}, 0, {"water: 0 => 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PartitionEntry entry{c.factors, c.functionalslot};
        std::vector<std::string> lines;
        partitionentrylines(entry, outputs, "water", lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(partitionentrysound(entry), c.lines.empty());
    }
    const std::vector<float> nan{std::nanf(""), 1};
    EXPECT_FALSE(partitionentrysound({nan, 0}));
}

TEST(remainingstatustext, OneRemainingFunctionIsSound)
{
    struct Case { std::uint8_t m; std::uint32_t r; const char* full; const char* brief; };
    const Case cases[] = {
        {allocationsurplus, 1, "-", "-"},
        {allocationsurplus, 2, "invalid surplus: too many functional flows", "invalid"},
        {allocationsurplus, 0, "invalid surplus: no functional flows", "invalid"},
        {allocationsubstitution, 1, "-", "-"},
        {allocationsubstitution, 3, "invalid substitution: too many functional flows", "invalid"},
        {allocationsubstitution, 0, "invalid substitution: no functional flows", "invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.m) << " " << c.r);
        EXPECT_EQ(remainingstatustext(c.m, c.r, true), c.full);
        EXPECT_EQ(remainingstatustext(c.m, c.r, false), c.brief);
    }
    EXPECT_EQ(remainingline(2), "Remaining functionality = 2 => 1");
}

TEST(UniformFactor, FirstNonZeroFactorUnlessAnotherDiffers)
{
    struct Case { std::vector<float> factors; float result; };
    const Case cases[] = {{{}, 0}, {{0, 0}, 0}, {{0, 0.25F, 0.25F, 0}, 0.25F}, {{0.25F, 0.5F}, 0}, {{0.4F}, 0.4F}};
    for (const Case& c : cases) {
        UniformFactor u;
        for (const float f : c.factors) u.visit(f);
        EXPECT_EQ(u.result(), c.result);
    }
}
