/*
 * Checks how the allocation of a process with several functional flows is kept in step with its
 * entries, and how it is made permanent. The tests build processes through the fixture, change an
 * entry or a flow's kind, call the matching upkeep method and read back method, messages and
 * factor stores. The stores hold one layer, or slot, per functional flow, so the number of
 * functions decides how many layers are needed and whose factor a slot holds. Flow and process
 * numbers start at 1, hence the `- 1` at `items`.
 */
#include "model/allocationupkeep.h"

#include "tests/model/allocationfixture.h"

namespace {
// A refinery whose functional flows the item editor connects one by one.
struct Refinery : AllocationFixture {
    // The members are initialised in this order, which fixes the flow numbers and so which slot a
    // product takes: petrol comes before diesel, and diesel before gas.
    std::int32_t petrol = good("petrol", "kg", 3);
    std::int32_t diesel = good("diesel", "kg", 1);
    std::int32_t gas = good("gas", "m3", 1);
    std::int32_t crude = good("crude");
    std::int32_t fumes = emission("fumes");
    // This is the first process a test creates, so the messages name it [P1].
    std::int32_t refinery = process("refinery");
};
}  // namespace

// The default method must wait for the second function: with petrol alone there is nothing to
// share, so the method stays none and the stores keep one layer. Diesel then triggers the method,
// the basis and the second layer together. Crude was connected before any of this and still gets
// its factors: 6 / (6 + 2) = 0.75 for petrol and 2 / 8 = 0.25 for diesel.
TEST_F(Refinery, TheSecondFunctionBringsTheProjectsDefaultAllocation)
{
    project.defaultprocessallocation = 2;
    connect(crude, refinery, -10);
    connect(petrol, refinery, 6);
    EXPECT_EQ(processes->items[refinery - 1].allocationmethod, allocationnone);
    EXPECT_EQ(allocationdata->tmatrixall1.usedlayers, 1U);
    connect(diesel, refinery, 2);
    EXPECT_EQ(processes->items[refinery - 1].allocationmethod, allocationpartitioning1);
    EXPECT_EQ(processes->items[refinery - 1].basis1, basisphysical);
    for (Tnummatrix3* store : allocationfields->stores()) EXPECT_EQ(store->usedlayers, 2U);
    expectfactors(factors(allocationdata->tmatrixall1, crude, refinery, 2), {0.75F, 0.25F});
    emit(fumes, refinery, 1);   // a new entry is shared out at once
    expectfactors(factors(allocationdata->imatrixall1, fumes, refinery, 2), {0.75F, 0.25F});
    EXPECT_EQ(status(refinery, allocationpartitioning1), "-");
}

// Deleting an entry moves later functions down a slot: without diesel, gas goes from slot 3 to
// slot 2, so a factor left there would be credited to the wrong product.
TEST_F(Refinery, LosingAFunctionClearsTheSlotsThatChangedOwner)
{
    connect(petrol, refinery, 6);
    connect(diesel, refinery, 2);
    connect(gas, refinery, 2);
    connect(crude, refinery, -10);
    processes->items[refinery - 1].allocationmethod = allocationpartitioning1;
    processes->items[refinery - 1].basis1 = basisflexible;
    for (std::int32_t k = 1; k <= 3; ++k) writefactor(allocationdata->tmatrixall1, crude, refinery, k, 0.2F * k);
    writefactor(allocationdata->imatrixall2, fumes, refinery, 1, 1);

    // The count has to be taken while the entry still exists, because `removeeconomicentry` is
    // told how many functions there were, here 3.
    const std::int32_t before = processdata->countfunctionalflows(refinery);
    processdata->tmatrix.setelement(diesel, refinery, 0);   // the editor deletes the entry
    allocationdata->removeeconomicentry(refinery, before);
    // The two slots still in use read 0, slot 1 too, while slot 3 keeps its 0.2 x 3 = 0.6 because
    // it lies past the new count of 2.
    expectfactors(factors(allocationdata->tmatrixall1, crude, refinery, 3), {0, 0, 0.6F});   // slot 3 is gone
    expectfactors(factors(allocationdata->tmatrixall1, petrol, refinery, 2), {0, 0});
    // The second set of factors is cleared as well, although the process uses the first.
    EXPECT_EQ(readfactor(allocationdata->imatrixall2, fumes, refinery, 1), 0);
    EXPECT_EQ(processes->items[refinery - 1].allocationmethod, allocationpartitioning1);

    const std::int32_t two = processdata->countfunctionalflows(refinery);
    // A good is a function as an output, not as an input, so the flip leaves petrol as the single
    // function and the method falls back to none.
    processdata->tmatrix.setelement(gas, refinery, -2);   // flipped: now an input
    allocationdata->flipeconomicentry(gas, refinery, two);
    EXPECT_EQ(processes->items[refinery - 1].allocationmethod, allocationnone);
}

TEST_F(Refinery, KindChangesAskForAnAllocationAndClearIt)
{
    connect(petrol, refinery, 6);
    connect(diesel, refinery, 2);
    // Shrinking the stores to one layer shows that `requestallocation` itself makes room for two
    // functions.
    for (Tnummatrix3* store : allocationfields->stores()) store->setsize(store->usedrows, store->usedcolumns, 1);
    allocationdata->requestallocation(refinery);
    for (Tnummatrix3* store : allocationfields->stores()) EXPECT_EQ(store->usedlayers, 2U);

    processes->items[refinery - 1].allocationmethod = allocationsurplus;
    allocationdata->truncate.setelement(diesel, refinery, 1);
    // The kind is changed directly in the item, so nothing reacts until `clearallocation` is
    // called.
    economicflows->items[diesel - 1].kind = 1;   // diesel is now a waste output: not functional
    allocationdata->clearallocation(refinery);
    EXPECT_EQ(processes->items[refinery - 1].allocationmethod, allocationnone);
    // Clearing resets the method but does not take layers away.
    EXPECT_EQ(allocationdata->tmatrixall1.usedlayers, 2U);
    EXPECT_EQ(informations(), (std::vector<std::string>{"Please define allocation method and details for [P1]",
                                                        "Allocation method and details cleared for [P1]"}));
    // The setting silences the message: the list still holds the two from before.
    programsettings->notifyallocationchanges = false;
    allocationdata->requestallocation(refinery);
    EXPECT_EQ(informations().size(), 2U);
}

// Details can outlive their entry, since the stores accept a factor for a flow the process does
// not have. Cleanup must drop those and leave the rest: gas and fumes have no entry here, diesel
// and crude do.
TEST_F(Refinery, CleanupKeepsTheDetailsOfEntriesThatExist)
{
    connect(petrol, refinery, 6);
    connect(diesel, refinery, 2);
    connect(crude, refinery, -10);
    processes->items[refinery - 1].allocationmethod = allocationpartitioning1;
    processes->items[refinery - 1].basis1 = basisequal;
    // The second argument picks the basis, 1 for `basis1` and 2 for `basis2`. Equal shares over
    // two functions give 0.5 each.
    allocationdata->applybasis(refinery, 1);
    writefactor(allocationdata->tmatrixall1, gas, refinery, 1, 0.7F);   // stale: gas has no entry
    writefactor(allocationdata->imatrixall1, fumes, refinery, 2, 0.7F);
    allocationdata->truncate.setelement(gas, refinery, 1);
    allocationdata->equivalentflow.setelement(gas, refinery, std::uint32_t(crude));
    allocationdata->equivalentflow.setelement(diesel, refinery, std::uint32_t(crude));
    allocationdata->cleanup(refinery);
    EXPECT_EQ(readfactor(allocationdata->tmatrixall1, gas, refinery, 1), 0);
    EXPECT_EQ(readfactor(allocationdata->imatrixall1, fumes, refinery, 2), 0);
    EXPECT_FALSE(allocationdata->truncate.getelement(gas, refinery));
    EXPECT_EQ(allocationdata->equivalentflow.getelement(gas, refinery), 0U);
    EXPECT_EQ(allocationdata->equivalentflow.getelement(diesel, refinery), std::uint32_t(crude));
    expectfactors(factors(allocationdata->tmatrixall1, crude, refinery, 2), {0.5F, 0.5F});
}

// Partitioning replaces the process by one per function. Its own function keeps the full amount,
// and the other entries are multiplied by the factor: crude -10 x 0.5 = -5, fumes 4 x 0.5 = 2.
TEST_F(Refinery, PartitioningForGoodMakesOneProcessPerFunction)
{
    const std::int32_t oil = waste("used oil");
    processes->items[refinery - 1].description = "distillation";
    processes->items[refinery - 1].region = regions->findoradd("NL");
    connect(petrol, refinery, 6);
    connect(oil, refinery, -2);   // a treated waste is a function too
    connect(crude, refinery, -10);
    emit(fumes, refinery, 4);
    processes->items[refinery - 1].allocationmethod = allocationpartitioning2;
    processes->items[refinery - 1].basis2 = basisequal;
    allocationdata->applybasis(refinery, 2);
    const std::int32_t after = process("after");   // the new ones go behind it

    // The old process is removed, so numbers shift: "after" goes from 2 to 1 and the new ones
    // become 2 and 3. From here on `refinery` and `after` no longer hold the numbers of their
    // processes.
    allocateprocess(refinery);
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->items[0].name, "after");
    EXPECT_EQ(processes->items[1].name, "refinery; output of petrol");
    EXPECT_EQ(processes->items[2].name, "refinery; input of used oil");
    for (const std::int32_t q : {2, 3}) {
        EXPECT_EQ(processes->items[q - 1].description, "distillation");
        EXPECT_EQ(processes->items[q - 1].region, regions->findoradd("NL"));
        EXPECT_EQ(processdata->countfunctionalflows(q), 1);
        EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(crude, q), -5);
        EXPECT_FLOAT_EQ(processdata->imatrix.getelement(fumes, q), 2);
    }
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(petrol, 2), 6);
    // The other function must be gone from the new process, or it would still have two.
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(oil, 2), 0);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(oil, 3), -2);
    (void)after;
}

// Unlike partitioning, these methods rewrite the column in place, so the process keeps its number
// and `refinery` stays usable between the two calls.
TEST_F(Refinery, SurplusAndSubstitutionForGoodChangeOnlyTheEntries)
{
    connect(petrol, refinery, 6);
    connect(diesel, refinery, 3);
    connect(gas, refinery, 1);
    connect(crude, refinery, -10);
    processes->items[refinery - 1].allocationmethod = allocationsubstitution;
    allocationdata->equivalentflow.setelement(diesel, refinery, std::uint32_t(petrol));
    // One unit of diesel stands for 2 of petrol, so its 3 units become 6 and petrol goes from 6 to
    // 6 + 3 x 2 = 12.
    allocationdata->processexchange.setelement(diesel, refinery, 2);
    allocateprocess(refinery);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(petrol, refinery), 12);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(diesel, refinery), 0);
    EXPECT_EQ(processes->items[refinery - 1].allocationmethod, allocationsubstitution);

    processes->items[refinery - 1].allocationmethod = allocationsurplus;
    // The truncate mark selects the output that is dropped. Crude stays at -10, as no input is
    // shared out.
    allocationdata->truncate.setelement(gas, refinery, 1);
    allocateprocess(refinery);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(gas, refinery), 0);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(crude, refinery), -10);
    EXPECT_EQ(processes->count, 1);
}

// 27 functions is one more than the limit, the smallest case that must fail. The refusal leaves
// the one process in place instead of splitting off a part of the functions.
TEST_F(AllocationFixture, PartitioningMoreFunctionsThanSlotsIsRefusedWithAMessage)
{
    const std::int32_t p = process("cracker");
    for (int k = 1; k <= 27; ++k) connect(good("fraction " + std::to_string(k)), p, 1);
    processes->items[p - 1].allocationmethod = allocationpartitioning1;
    allocateprocess(p);
    EXPECT_EQ(processes->count, 1);
    EXPECT_EQ(informations(),
              std::vector<std::string>{"Partitioning allows at most 26 functional flows: [P1] cannot be allocated"});
}
