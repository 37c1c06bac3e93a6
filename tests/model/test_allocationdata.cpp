/*
 * Checks how the inputs, emissions and purchases of a process with several functional flows are
 * divided among those flows. The first tests call the free functions with hand-made values:
 * shares, texts and the rules for a sound entry. The later ones build a small project and follow
 * one path: connect the entries, choose a method and basis, let the allocation data fill its
 * factor stores, then read back factors, status and diagnosis. Functional flows own slots in the
 * order of the flow list, so a process's slot numbers depend on that order. The last tests change
 * the lists themselves and expect the stores to follow.
 */
#include "model/allocationdata.h"

#include "tests/model/allocationfixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Each share is a flow's weight divided by the sum of the weights. The weight is 1 for the equal
// basis, the size of the amount for the physical one, and amount times the second value for the
// economic and attribute ones: 10 x 2 = 20 and 5 x 1 = 5 give 20/25 = 0.8 and 0.2.
TEST(basisshares, TheComputedBasesShareOutByAmountPriceOrAttribute)
{
    struct Case {
        const char* what;
        std::uint8_t basis;
        std::vector<FunctionalAmount> functional;
        std::vector<float> shares;   // worked out by hand
    };
    // Signs drop out of the weights: in the energy case 2 x 10 = 20 and 4 x -5 = -20 count
    // equally, giving 0.5 each, while a value of 0 gives share 0. Where all weights are 0 the
    // shares are 0 rather than the result of dividing by zero.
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
        // The sizes must agree before the loop indexes both vectors. For the standard basis the
        // expected result is an empty vector, not a row of zeros, so a caller can tell "nothing
        // computed" from "shares of 0".
        ASSERT_EQ(shares.size(), c.shares.size());
        for (std::size_t k = 0; k < shares.size(); ++k) EXPECT_FLOAT_EQ(shares[k], c.shares[k]);
    }
}

// The second argument picks the first or second partitioning, the third is the number of
// functional flows. Only the equal basis words the two partitionings differently. The last
// argument is the unit for the physical basis and the complete text for the attribute basis; the
// economic basis needs none.
TEST(basisdescription, PartitioningOneNamesTheEqualShare)
{
    EXPECT_EQ(basisdescription(basisequal, 1, 3, ""), "Equal basis (1/3)");
    EXPECT_EQ(basisdescription(basisequal, 2, 3, ""), "Equal basis");
    EXPECT_EQ(basisdescription(basisphysical, 1, 2, "?"), "Physical basis (?)");
    EXPECT_EQ(basisdescription(basisphysical, 2, 2, "kg"), "Physical basis (kg)");
    EXPECT_EQ(basisdescription(basiseconomic, 1, 2, ""), "Economic basis");
    EXPECT_EQ(basisdescription(basisattribute, 2, 2, "[B1] energy"), "[B1] energy");
}

TEST(getmethodname, KnownCodesOnlyOthersLeaveTheText)
{
    // The position in this array is the method code, so the order must match the codes 0 to 5.
    const char* names[] = {"all", "none", "surplus", "substitution", "partitioning1", "partitioning2"};
    for (std::uint8_t m = 0; m < 6; ++m) {
        std::string text = "before";
        getmethodname(m, text);
        EXPECT_EQ(text, names[m]);
    }
    // 6 is the first code past the known ones and 255 the largest a uint8_t holds; both must leave
    // the caller's string as it was.
    for (const std::uint8_t m : {6, 255}) {
        std::string text = "before";
        getmethodname(m, text);
        EXPECT_EQ(text, "before");
    }
    std::string empty;
    getmethodname(9, empty);
    EXPECT_EQ(empty, "");
}

// Functional slot 0 means the entry is not a functional flow: each factor must lie in [0, 1] and
// the factors must add up to 1. Otherwise the entry's own slot must hold 1 and the others 0, again
// with sum 1. A broken slot rule names the output, a broken sum only the entry.
TEST(partitionentrylines, EachBrokenRuleGivesItsLineAndMakesTheEntryUnsound)
{
    const std::vector<std::string> outputs{"[P1a] mill; output of flour", "[P1b] mill; output of bran"};
    struct Case {
        const char* what;
        std::vector<float> factors;
        std::uint32_t functionalslot;
        std::vector<std::string> lines;
    };
    // One fault can break one rule or two. The factors 1.5 and -0.5 add up to 1, so only the two
    // range lines appear. With 1 and 1 for a flow owning slot 1, slot 2 should be 0 and the sum is
    // 2, which gives two lines. The factor 1.0000001 passes because the comparison allows for
    // float rounding.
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
        // The yes-or-no check and the list of lines must agree: an entry is sound exactly when it
        // yields no line.
        EXPECT_EQ(partitionentrysound(entry), c.lines.empty());
    }
    // Comparisons with NaN are false, so a test written as "below 0 or above 1" would let it
    // through; the check has to reject it all the same.
    const std::vector<float> nan{std::nanf(""), 1};
    EXPECT_FALSE(partitionentrysound({nan, 0}));
}

// The second argument is the number of functional flows left after truncation or substitution.
// Exactly 1 is valid and shown as "-"; 0 and anything above 1 are told apart in the full text but
// both shorten to "invalid".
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

// Zeros are skipped, so 0, 0.25, 0.25, 0 is still uniform at 0.25, whereas 0.25 and 0.5 give 0. A
// result of 0 therefore means either no non-zero factor or disagreement. The comparison is exact
// because the factor is handed back without arithmetic.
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

// ---------------------------------------------------------------- with the project's lists

namespace {
// A mill with two functional outputs (flour 10 at price 2, bran 5 at price 1), an input of
// water, an emission of dust and a purchase from an industry.
struct Mill : AllocationFixture {
    // Members are initialised in the order they are declared, and that order sets the list numbers
    // the tests expect: flour is [G1], bran [G2] and water [G3]. Reordering these lines changes
    // the expected texts and also which flow owns slot 1.
    std::int32_t flour = good("flour", "kg", 2);
    std::int32_t bran = good("bran", "kg", 1);
    std::int32_t water = good("water", "m3", 0);
    std::int32_t dust = emission("dust");
    std::int32_t power = industry("power");
    std::int32_t mill = process("mill");
    Mill()
    {
        // The sign gives the direction: positive amounts are outputs, negative ones inputs. Flour
        // and bran are goods put out, hence functional; water is used up and has to be shared out
        // between them.
        connect(flour, mill, 10);
        connect(bran, mill, 5);
        connect(water, mill, -3);
        emit(dust, mill, 0.5F);
        buy(power, mill, -2);
    }
};
}  // namespace

// One mill goes through all cases in turn, so a basis must fully replace what the one before it
// left in the same set. The helper also switches the method to the partitioning in question, which
// is why getflowfactor then reads the set just filled.
TEST_F(Mill, TheBasesShareOutEveryEntryAndDescribeThemselves)
{
    struct Case { std::uint8_t basis; int w; float first; const char* description; };
    const Case cases[] = {
        {basisequal, 1, 0.5F, "Equal basis (1/2)"},
        {basisequal, 2, 0.5F, "Equal basis"},
        {basisphysical, 1, 2.0F / 3, "Physical basis (kg)"},
        {basiseconomic, 2, 0.8F, "Economic basis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.basis) << " w" << c.w);
        partition(mill, c.basis, c.w);
        const auto set = allocationdata->stores(c.w);
        expectfactors(factors(set.economic, water, mill, 2), {c.first, 1 - c.first});
        expectfactors(factors(set.environmental, dust, mill, 2), {c.first, 1 - c.first});
        expectfactors(factors(set.industry, power, mill, 2), {c.first, 1 - c.first});
        // A functional flow belongs wholly to its own slot whatever the basis, so these two rows
        // stay 1, 0 and 0, 1 while the shares of the other entries change.
        expectfactors(factors(set.economic, flour, mill, 2), {1, 0});
        expectfactors(factors(set.economic, bran, mill, 2), {0, 1});
        EXPECT_EQ((c.w == 1 ? allocationdata->descr1 : allocationdata->descr2).getelement(mill), c.description);
        EXPECT_EQ(status(mill, c.w == 1 ? allocationpartitioning1 : allocationpartitioning2), "-");
        EXPECT_FLOAT_EQ(allocationdata->getflowfactor(water, mill, 1), c.first);
        EXPECT_FLOAT_EQ(allocationdata->getinterventionfactor(dust, mill, 2), 1 - c.first);
    }
}

// 10 kg of flour and 5 m3 of bran give the shares 2/3 and 1/3 all the same: the check says
// which units the basis adds, while the status keeps the partitioning valid.
TEST_F(Mill, PhysicalBasisOverDifferentUnitsNamesNoUnitAndTheCheckNamesTheUnits)
{
    // The unit has to change before the basis is applied, since the description is made at that
    // moment. Water is in m3 from the start without harming "kg" in the other tests: only the
    // units of functional flows matter.
    economicflows->items[bran - 1].unit = units->findoradd("m3");
    partition(mill, basisphysical);
    EXPECT_EQ(allocationdata->descr1.getelement(mill), "Physical basis (?)");
    expectfactors(factors(allocationdata->tmatrixall1, water, mill, 2), {2.0F / 3, 1.0F / 3});
    EXPECT_EQ(status(mill, allocationpartitioning1), "-");
    const std::vector<std::string> line{"Physical basis over different units: [G1] flour in kg, [G2] bran in m3 (their "
                                        "amounts are added as they are) => one unit"};
    EXPECT_EQ(diagnosis(mill, allocationpartitioning1), line);
    EXPECT_EQ(allocationdata->physical_units_differ(mill, 1), (std::vector<std::int32_t>{flour, bran}));
    EXPECT_TRUE(allocationdata->physical_units_differ(mill, 2).empty());   // the second has no basis

    partition(mill, basisequal);   // another principle over the same units: nothing to say
    EXPECT_TRUE(diagnosis(mill, allocationpartitioning1).empty());
}

TEST_F(Mill, AttributeBasisWeighsByTheAttributeValue)
{
    attributes->findoradd("energy");
    economicflows->items[flour - 1].attributevalues.setelement(1, 1);   // 10 x 1
    economicflows->items[bran - 1].attributevalues.setelement(1, 6);    // 5 x 6
    // The attribute must be chosen before the basis is applied, because the weights are read from
    // it then: flour 10 x 1 = 10 and bran 5 x 6 = 30, so 10/40 = 0.25 and 0.75.
    processes->items[mill - 1].attribute1 = 1;
    partition(mill, basisattribute);
    expectfactors(factors(allocationdata->tmatrixall1, water, mill, 2), {0.25F, 0.75F});
    EXPECT_EQ(allocationdata->descr1.getelement(mill), "[B1] energy");
    EXPECT_EQ(allocationdata->getdetailstext(mill), "attribute: [B1]");
}

TEST_F(Mill, EconomicBasisWithoutPricesIsReportedNotRejected)
{
    economicflows->items[flour - 1].price = 0;
    economicflows->items[bran - 1].price = 0;
    partition(mill, basiseconomic);
    // Without prices both weights are 0, so the water gets 0 and 0. That breaks the rule that
    // factors add up to 1, and the status and the diagnosis report it from there.
    expectfactors(factors(allocationdata->tmatrixall1, water, mill, 2), {0, 0});
    EXPECT_EQ(status(mill, allocationpartitioning1), "invalid partitioning");
    EXPECT_EQ(status(mill, allocationpartitioning1, false), "invalid");
    // Flour and bran are absent because they keep their own 1 and 0. The lines come in the order
    // economic flows, industries, environmental flows.
    EXPECT_EQ(diagnosis(mill, allocationpartitioning1),
              (std::vector<std::string>{"[G3] water: 0 => 1", "[I1] power: 0 => 1", "[E1] dust: 0 => 1"}));
}

TEST_F(Mill, DiagnosisNamesTheOutputAndTheRuleBroken)
{
    // With the flexible basis the factors are set by hand, here written straight into the stores.
    // Flour, power and dust are sound and must produce no line.
    partition(mill, basisflexible);
    writefactor(allocationdata->tmatrixall1, water, mill, 1, 1.5F);
    writefactor(allocationdata->tmatrixall1, water, mill, 2, -0.5F);
    writefactor(allocationdata->tmatrixall1, flour, mill, 1, 1);
    // Half of the bran in each slot adds up to 1, so there is no line for the sum; the two lines
    // come from slot 1, which should be 0, and slot 2, which should be 1.
    writefactor(allocationdata->tmatrixall1, bran, mill, 1, 0.5F);
    writefactor(allocationdata->tmatrixall1, bran, mill, 2, 0.5F);
    writefactor(allocationdata->hmatrixall1, power, mill, 1, 1);
    writefactor(allocationdata->imatrixall1, dust, mill, 2, 1);
    EXPECT_EQ(diagnosis(mill, allocationpartitioning1),
              (std::vector<std::string>{"[P1a] mill; output of flour: [G2] bran: 0.5 => 0",
                                        "[P1b] mill; output of bran: [G2] bran: 0.5 => 1",
                                        "[P1a] mill; output of flour: [G3] water: 1.5 => [0, 1]",
                                        "[P1b] mill; output of bran: [G3] water: -0.5 => [0, 1]"}));
}

TEST_F(Mill, StandardBasisKeepsOnlyAUniformFactor)
{
    partition(mill, basisequal);
    writefactor(allocationdata->imatrixall1, dust, mill, 1, 0.3F);   // slot 1 no longer uniform
    // The basis is set directly instead of through partition(), which would apply it at once and
    // overwrite the factors before the uniform ones could be read.
    processes->items[mill - 1].basis1 = basisstandard;
    // The arguments are process, slot and set. Slot 1 now holds 0.5 for water and 0.3 for dust, so
    // it has no uniform factor; slot 2 holds 0.5 throughout. The functional flows' own 1s are left
    // out, or bran's 1 would spoil slot 2. Set 3 does not exist and gives 0.
    EXPECT_EQ(allocationdata->getuniformfactor(mill, 1, 1), 0);
    EXPECT_EQ(allocationdata->getuniformfactor(mill, 2, 1), 0.5F);
    EXPECT_EQ(allocationdata->getuniformfactor(mill, 2, 3), 0);
    allocationdata->applybasis(mill, 1);
    // Applying the standard basis writes each slot's uniform factor to all non-functional entries,
    // so the differing slot 1 drops to 0 even for water, which had 0.5 there.
    expectfactors(factors(allocationdata->tmatrixall1, water, mill, 2), {0, 0.5F});
    expectfactors(factors(allocationdata->imatrixall1, dust, mill, 2), {0, 0.5F});
    expectfactors(factors(allocationdata->tmatrixall1, flour, mill, 2), {1, 0});
    EXPECT_EQ(allocationdata->descr1.getelement(mill), "Equal basis (1/2)");   // not rewritten
}

TEST_F(Mill, NoBasisWipesTheFactorsAndTheDescription)
{
    partition(mill, basiseconomic);
    partition(mill, basisnone);
    expectfactors(factors(allocationdata->tmatrixall1, water, mill, 2), {0, 0});
    // Even the 1 in flour's own slot goes, unlike with the computed bases, which set it.
    expectfactors(factors(allocationdata->tmatrixall1, flour, mill, 2), {0, 0});
    expectfactors(factors(allocationdata->imatrixall1, dust, mill, 2), {0, 0});
    EXPECT_EQ(allocationdata->descr1.getelement(mill), "");
    EXPECT_EQ(allocationdata->getdetailstext(mill), "error");
}

TEST_F(Mill, SurplusAndSubstitutionCountTheRemainingFunctions)
{
    // The count starts at 2, flour and bran. Each truncation mark takes one away, so marking bran
    // leaves 1, which is valid, and marking flour too leaves 0, which is not. The details text
    // names the flow that remains and reads "error" while more than one does.
    processes->items[mill - 1].allocationmethod = allocationnone;
    EXPECT_EQ(status(mill, allocationnone), "not allocated");
    EXPECT_EQ(diagnosis(mill, allocationnone), std::vector<std::string>{"Remaining functionality = 2 => 1"});

    processes->items[mill - 1].allocationmethod = allocationsurplus;
    EXPECT_EQ(status(mill, allocationsurplus), "invalid surplus: too many functional flows");
    EXPECT_EQ(diagnosis(mill, allocationsurplus), std::vector<std::string>{"Remaining functionality = 2 => 1"});
    EXPECT_EQ(allocationdata->getdetailstext(mill), "error");
    allocationdata->truncate.setelement(bran, mill, 1);
    EXPECT_EQ(status(mill, allocationsurplus), "-");
    EXPECT_EQ(allocationdata->getdetailstext(mill), "surplus: [G1]");
    EXPECT_TRUE(allocationdata->istruncated(bran));
    allocationdata->truncate.setelement(flour, mill, 1);
    EXPECT_EQ(status(mill, allocationsurplus), "invalid surplus: no functional flows");
    EXPECT_EQ(diagnosis(mill, allocationsurplus), std::vector<std::string>{"Remaining functionality = 0 => 1"});
    // Clearing the details removes the marks of both flows, so the substitution part below starts
    // again from two functions.
    allocationdata->cleardetails(mill, allocationsurplus);
    EXPECT_FALSE(allocationdata->istruncated(bran));
    EXPECT_EQ(allocationdata->truncating_process(bran), 0);

    processes->items[mill - 1].allocationmethod = allocationsubstitution;
    EXPECT_EQ(status(mill, allocationsubstitution, false), "invalid");
    // The element holds the number of the replacing flow, with 0 for none. A non-zero number takes
    // bran out of the count just as a truncation mark does under surplus.
    allocationdata->equivalentflow.setelement(bran, mill, std::uint32_t(water));
    EXPECT_EQ(status(mill, allocationsubstitution), "-");
    EXPECT_EQ(allocationdata->getdetailstext(mill), "substitution: [G1]");
    EXPECT_FALSE(allocationdata->istruncated(bran));   // marks count only under surplus
}

TEST_F(Mill, OnlyPartitioningReadsTheFactorStores)
{
    partition(mill, basiseconomic);
    for (const std::uint8_t m : {allocationnone, allocationsurplus, allocationsubstitution}) {
        processes->items[mill - 1].allocationmethod = m;
        // Slot 2 of the first set still holds 0.2 for water from the economic basis, so a 1 here
        // shows that the method, not the stored factor, decides.
        EXPECT_EQ(allocationdata->getflowfactor(water, mill, 2), 1);
        EXPECT_EQ(allocationdata->getindustryfactor(power, mill, 30), 1);   // no store is read
    }
    processes->items[mill - 1].allocationmethod = allocationpartitioning2;   // empty second set
    EXPECT_EQ(allocationdata->getflowfactor(water, mill, 1), 0);
}

// Two plants make steam and are allocated by surplus; the first drops its heat, only the second
// its steam: the second truncates the steam, whichever plant makes it first in the list.
TEST_F(AllocationFixture, TheProcessThatTruncatesAFlowIsTheOneThatMarksIt)
{
    const std::int32_t steam = good("steam");
    const std::int32_t heat = good("heat");
    const std::int32_t power = good("power");
    const std::int32_t first = process("first plant");
    const std::int32_t second = process("second plant");
    connect(steam, first, 1);
    connect(heat, first, 1);
    connect(steam, second, 1);
    connect(power, second, 1);
    for (const std::int32_t p : {first, second}) processes->items[p - 1].allocationmethod = allocationsurplus;
    // Steam is made by both plants but marked by the second alone. A search that stopped at the
    // first plant making steam would give the wrong process.
    allocationdata->truncate.setelement(heat, first, 1);
    allocationdata->truncate.setelement(steam, second, 1);
    EXPECT_EQ(allocationdata->truncating_process(steam), second);
    EXPECT_EQ(allocationdata->truncating_process(heat), first);
    EXPECT_EQ(allocationdata->truncating_process(power), 0);
    processes->items[second - 1].allocationmethod = allocationnone;   // a mark counts only under surplus
    EXPECT_EQ(allocationdata->truncating_process(steam), 0);
}

TEST_F(AllocationFixture, TheFirstSubstitutingProcessGivesTheRateAndConflictsAreReported)
{
    const std::int32_t heat = good("heat");
    const std::int32_t power = good("power");
    const std::int32_t gas = good("gas");
    const std::int32_t coal = good("coal");
    const std::int32_t first = process("first chp");
    const std::int32_t second = process("second chp");
    for (const std::int32_t p : {first, second}) {
        connect(heat, p, 1);
        connect(power, p, 1);
        processes->items[p - 1].allocationmethod = allocationsubstitution;
    }
    // With no substitution entered the defaults are flow 0, meaning none, and rate 1.
    EXPECT_EQ(allocationdata->getequivalentflow(heat), 0);
    EXPECT_EQ(allocationdata->getexchangerate(heat), 1);

    // Both processes replace heat by the same flow at the same rate, so neither the flow nor the
    // rate conflicts and the status stays valid.
    allocationdata->equivalentflow.setelement(heat, first, std::uint32_t(gas));
    allocationdata->processexchange.setelement(heat, first, 2);
    allocationdata->equivalentflow.setelement(heat, second, std::uint32_t(gas));
    allocationdata->processexchange.setelement(heat, second, 2);
    EXPECT_EQ(allocationdata->getequivalentflow(heat), gas);
    EXPECT_EQ(allocationdata->getexchangerate(heat), 2);
    EXPECT_EQ(status(first, allocationsubstitution), "-");   // the same substitution twice agrees

    // Now the two disagree, coal x 3 against gas x 2. The lookup still takes the first process in
    // the list, but both processes become invalid, and each diagnosis puts its own substitution
    // first and then the one the calculation uses.
    allocationdata->equivalentflow.setelement(heat, second, std::uint32_t(coal));
    allocationdata->processexchange.setelement(heat, second, 3);
    EXPECT_EQ(allocationdata->getequivalentflow(heat), gas);   // the first process in list order
    EXPECT_EQ(allocationdata->getexchangerate(heat), 2);
    EXPECT_EQ(status(first, allocationsubstitution), "invalid substitution: substituted differently by another process");
    EXPECT_EQ(status(second, allocationsubstitution, false), "invalid");
    EXPECT_EQ(diagnosis(first, allocationsubstitution),
              std::vector<std::string>{"[G1] heat: substituted by [G3] gas x 2 here, by [G4] coal x 3 in [P2]; the "
                                       "calculation uses [G3] gas x 2 of [P1] for both"});
    EXPECT_EQ(diagnosis(second, allocationsubstitution),
              std::vector<std::string>{"[G1] heat: substituted by [G4] coal x 3 here, by [G3] gas x 2 in [P1]; the "
                                       "calculation uses [G3] gas x 2 of [P1] for both"});

    processes->items[first - 1].allocationmethod = allocationnone;   // only substituting processes count
    EXPECT_EQ(allocationdata->getequivalentflow(heat), coal);
    EXPECT_EQ(allocationdata->getexchangerate(heat), 3);
}

TEST_F(AllocationFixture, DefaultExchangeRatesAreOneWhereNothingIsSubstituted)
{
    const std::int32_t heat = good("heat");
    const std::int32_t gas = good("gas");
    const std::int32_t p = process("boiler");
    connect(heat, p, 1);
    // These are leftovers with no replacing flow beside them: a stale 4 for heat and a 0 for gas,
    // which the boiler does not even have as an entry. Both must return to 1.
    allocationdata->processexchange.setelement(heat, p, 4);
    allocationdata->processexchange.setelement(gas, p, 0);
    allocationdata->setdefaultexchangerates();
    EXPECT_EQ(allocationdata->processexchange.getelement(heat, p), 1);
    EXPECT_EQ(allocationdata->processexchange.getelement(gas, p), 1);
    // Once a replacing flow is set, the same call must leave the rate of 4 alone.
    allocationdata->equivalentflow.setelement(heat, p, std::uint32_t(gas));
    allocationdata->processexchange.setelement(heat, p, 4);
    allocationdata->setdefaultexchangerates();
    EXPECT_EQ(allocationdata->processexchange.getelement(heat, p), 4);
}

TEST_F(AllocationFixture, MoreFunctionsThanSlotsAreRefusedNotACrash)
{
    const std::int32_t p = process("refinery");
    const std::int32_t input = good("crude");
    // This fills all 26 slots exactly, so the next product is the first one that does not fit.
    for (int k = 1; k <= 26; ++k) connect(good("product " + std::to_string(k)), p, 1);
    processes->items[p - 1].allocationmethod = allocationpartitioning1;
    processes->items[p - 1].basis1 = basisequal;
    // The method is already partitioning when the 27th product arrives, so it meets the limit as
    // an added entry. The input connected after it must not repeat the message: exactly one is
    // expected below.
    connect(good("product 27"), p, 1);
    connect(input, p, -1);
    // The store stops at the slot limit instead of growing a layer for the 27th flow.
    EXPECT_EQ(allocationdata->tmatrixall1.usedlayers, outputslots);
    EXPECT_EQ(status(p, allocationpartitioning1), "invalid partitioning: more than 26 functional flows");
    EXPECT_EQ(status(p, allocationpartitioning1, false), "invalid");
    EXPECT_EQ(diagnosis(p, allocationpartitioning1), std::vector<std::string>{"Functional flows = 27 => at most 26"});
    EXPECT_EQ(informations(),
              std::vector<std::string>{"Partitioning allows at most 26 functional flows: [P1] cannot be partitioned"});
    allocationdata->applybasis(p, 1);   // refused quietly: the status tells
    EXPECT_EQ(readfactor(allocationdata->tmatrixall1, input, p, 1), 0);
}

TEST_F(Mill, FactorStoresFollowTheLists)
{
    partition(mill, basiseconomic);
    economicflows->insertitem(1);   // every flow moves down one row
    // The rows shift but the variables keep their old numbers, so water has to be looked up one
    // row further down.
    const std::int32_t water2 = water + 1;
    expectfactors(factors(allocationdata->tmatrixall1, water2, mill, 2), {0.8F, 0.2F});
    const std::int32_t before = process("before");
    // The new process is appended as number 2 and moved to the front, which pushes the mill from 1
    // to 2; deleting it again brings the mill back to 1. The factors must travel with the column
    // each time.
    processes->moveitem(before, 1);   // the mill is now process 2
    expectfactors(factors(allocationdata->tmatrixall1, water2, 2, 2), {0.8F, 0.2F});
    expectfactors(factors(allocationdata->imatrixall1, dust, 2, 2), {0.8F, 0.2F});
    processes->deleteitem(1);
    expectfactors(factors(allocationdata->hmatrixall1, power, 1, 2), {0.8F, 0.2F});
    environmentalflows->deleteitem(dust);
    // Dust was the only environmental flow, so deleting its row must leave no factor behind.
    EXPECT_EQ(allocationdata->imatrixall1.countnonzero(), 0U);
}

TEST_F(Mill, MovingAFunctionalFlowMovesItsSlot)
{
    partition(mill, basiseconomic);
    // The order becomes bran, flour, water. Slots follow the list order, so the stored shares must
    // swap with them: water goes from 0.8, 0.2 to 0.2, 0.8. If only the rows moved, bran would
    // receive flour's share.
    economicflows->moveitem(bran, 1);   // bran comes first: it owns slot 1 now
    expectfactors(factors(allocationdata->tmatrixall1, 1, mill, 2), {1, 0});
    expectfactors(factors(allocationdata->tmatrixall1, 2, mill, 2), {0, 1});
    expectfactors(factors(allocationdata->tmatrixall1, water, mill, 2), {0.2F, 0.8F});
    expectfactors(factors(allocationdata->imatrixall1, dust, mill, 2), {0.2F, 0.8F});
    EXPECT_EQ(status(mill, allocationpartitioning1), "-");

    processes->deleteitem(mill);   // no multifunctional process left: the slots go
    EXPECT_EQ(allocationdata->tmatrixall1.usedlayers, 0U);
}
