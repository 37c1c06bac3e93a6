// Copying and deleting whole items on a small steelworks: what each option carries into the
// copy, what a deletion takes along, and how the allocation of the processes touched follows.
#include "model/itemoperations.h"

#include "tests/model/allocationfixture.h"

#include <numeric>

namespace {

// works: steel 6 and slag 2 out (partitioned by mass: 0.75 and 0.25), coke 2 in, 0.5 from the
// power sector, 4 CO2 out; coking: coke 1 out, 0.1 ash out (a waste put out: not a function).
// Alternative "car" demands 1 steel and gives 0.5 coke back. Category climate counts CO2 with 1
// (normal 0.1); family A selects it (total 8, weight 2); total set Europe holds 100 CO2.
struct Steelworks : AllocationFixture {
    // The members are initialised in the order they stand here, and that order hands out the item
    // numbers the tests rely on: steel 1, slag 2, coke 3, ash 4. Captions such as [W4] and the
    // allocation slots (steel before slag) change if these lines are reordered.
    std::int32_t steel = good("steel");
    std::int32_t slag = good("slag");
    std::int32_t coke = good("coke");
    std::int32_t ash = waste("ash");
    std::int32_t co2 = emission("CO2");
    std::int32_t power = industry("power sector");
    // The works is process 1 and coking process 2, so a process added inside a test is number 3,
    // as the caption [P3] for the furnace expects.
    std::int32_t works = process("steelworks");
    std::int32_t coking = process("coking");

    Steelworks()
    {
        // Set before the connections, so that the default is already in place when the second
        // output makes the works multifunctional.
        project.defaultprocessallocation = basisphysical;
        buy(power, works, 0.5F);
        // The sign gives the direction: negative amounts are inputs, positive ones outputs. The
        // mass shares come from the two goods put out: 6 / (6 + 2) = 0.75 for steel and 2 / (6 +
        // 2) = 0.25 for slag.
        connect(coke, works, -2);
        connect(steel, works, 6);
        connect(slag, works, 2);
        emit(co2, works, 4);
        // Distribution, spread and comment are filled for this one entry so that the tests can
        // tell them apart: the copies are expected to keep the first two, while a process copy
        // drops the comment.
        processdata->tmatrixdistr.setelement(coke, works, 1);
        processdata->tmatrixunc.setelement(coke, works, 0.2F);
        processdata->tmatrixcom.setelement(coke, works, "(1,2,1,1,1,1) estimate");
        connect(coke, coking, 1);
        connect(ash, coking, 0.1F);
        alternatives->insertitem(1);
        alternatives->item(1).name = "car";
        // In an alternative a positive amount is a demand and counts as a function, a negative one
        // is a flow given back. Rows are flows, columns alternatives.
        alternativedata->fmatrix.setelement(steel, 1, 1);
        alternativedata->fmatrix.setelement(coke, 1, -0.5F);
        categories->insertitem(1);
        // The category matrices take the category first and the flow second, the reverse of the
        // totals below, where the flow comes first. Both arguments are plain numbers, so a swap
        // would compile.
        categorydata->cmatrix.setelement(1, co2, 1);
        categorydata->cmatrixdistr.setelement(1, co2, 1);
        categorydata->cmatrixunc.setelement(1, co2, 0.1F);
        families->insertitem(1);
        familydata->categoryselect.setelement(1, 1, true);
        familydata->totalmatrix.setelement(1, 1, 8);
        familydata->weightmatrix.setelement(1, 1, 2);
        totals->insertitem(1);
        totaldata->totmatrix.setelement(co2, 1, 100);
        totaldata->totmatrixdistr.setelement(co2, 1, 2);
        totaldata->totmatrixunc.setelement(co2, 1, 10);
        // This is the industry's own use of coke, held in the industry data. It is separate from
        // the 0.5 the works buys from the power sector, which stands in the process data's
        // hmatrix.
        industrydata->hmatrix.setelement(coke, power, -0.3F);
        // Whatever the set-up left in the record is dropped, so that a test starts with it empty.
        user.shown.clear();
    }
};

// Adds up the items of the fourteen lists, so that the difference before and after a deletion
// shows how many items went, whatever their kind. A list left out here would hide the deletions
// made in it.
std::int32_t totalitems()
{
    return economicflows->count + environmentalflows->count + alternatives->count + processes->count +
           categories->count + families->count + totals->count + industries->count + units->count + stages->count +
           klasses->count + compartments->count + regions->count + attributes->count;
}

}  // namespace

TEST_F(Steelworks, ACopiedFlowTakesTheLinksAskedForWithItsKindAndUnit)
{
    struct Case {
        const char* what;
        std::int32_t source;
        // An empty option set still copies the metadata, as the first case shows, so a case
        // without metadata has to switch it off by name. The links start switched off.
        CopyFlowOptions options;
        double works, coking, car, power;   // the copy's entries
        bool described;                     // code, class and region came along
    };
    const Case cases[] = {
        {"metadata only", coke, {}, 0, 0, 0, 0, true},
        {"processes", coke, {.processes = true, .metadata = false}, -2, 1, 0, 0, false},
        {"alternatives", coke, {.alternatives = true}, 0, 0, -0.5, 0, true},
        {"industries", coke, {.industries = true}, 0, 0, 0, -0.3, true},
        {"a waste without metadata", ash, {.processes = true, .metadata = false}, 0, 0.1, 0, 0, false},
    };
    // Code, region and class get values a new flow does not have. Otherwise a copy that ignored
    // the metadata would look the same as one that took it.
    economicflows->item(coke).code = "C-1";
    economicflows->item(coke).region = regions->findoradd("NL");
    economicflows->item(coke).klass = klasses->findoradd("fuels");
    // The copy is expected to have 1 even when the metadata comes along, so the source needs
    // another value to show that the cutoff stays behind.
    economicflows->item(coke).cutoff = 0;
    // The ash case runs without metadata, so this unit shows that the unit travels even then.
    economicflows->item(ash).unit = units->findoradd("t");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copies stay in the project from case to case, which is harmless because the checks
        // read only the rows of the new number n.
        const std::int32_t n = copyeconomicflow(c.source, c.options);
        // The references are taken after the copy is made: appending a flow can move the records
        // in memory, and a reference from before would then dangle.
        const Teconomicflow& source = economicflows->item(c.source);
        const Teconomicflow& copy = economicflows->item(n);
        EXPECT_EQ(n, economicflows->count);
        EXPECT_EQ(copy.name, "Copy of " + source.name);
        // Whatever is copied, an entry means what it meant: a waste stays a waste in its unit.
        EXPECT_EQ(copy.kind, source.kind);
        EXPECT_EQ(copy.unit, source.unit);
        EXPECT_EQ(copy.code, c.described ? source.code : "");
        EXPECT_EQ(copy.region, c.described ? source.region : 1);
        EXPECT_EQ(copy.klass, c.described ? source.klass : 1);
        EXPECT_EQ(copy.cutoff, 1);
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, n, works), c.works);
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, n, coking), c.coking);
        EXPECT_FLOAT_EQ(value(alternativedata->fmatrix, n, 1), c.car);
        EXPECT_FLOAT_EQ(value(industrydata->hmatrix, n, power), c.power);
        // Distribution 1 and spread 0.2 stand only at coke in the works, so a copy has them
        // exactly when it took that entry; the other cases must read 0.
        EXPECT_EQ(value(processdata->tmatrixdistr, n, works), c.works != 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(value(processdata->tmatrixunc, n, works), c.works != 0 ? 0.2 : 0);
    }
}

TEST_F(Steelworks, ACopiedFlowJoinsTheAllocationOfEveryProcessItEntersOrFeeds)
{
    // An input of the partitioned works gets its share of both outputs at once.
    const std::int32_t input = copyeconomicflow(coke, {.processes = true});
    // The last argument of factors is the number of slots to read, one for each function of the
    // process, in the order of the flows.
    expectfactors(factors(allocationdata->tmatrixall1, input, works, 2), {0.75F, 0.25F});
    EXPECT_EQ(status(works, allocationpartitioning1), "-");
    // A copied output is a third function: the physical basis shares the input out anew by mass
    // (6 + 2 + 6 kg), and the copy owns slot 3.
    const std::int32_t output = copyeconomicflow(steel, {.processes = true});
    EXPECT_EQ(processdata->countfunctionalflows(works), 3);
    // The total is now 14 kg, so the shares of coke change from 0.75 and 0.25 to about 0.43, 0.14
    // and 0.43. Keeping the old factors would leave the new output without any input.
    expectfactors(factors(allocationdata->tmatrixall1, coke, works, 3), {6.0F / 14, 2.0F / 14, 6.0F / 14});
    // A function belongs wholly to itself: 1 in its own slot and 0 in the others.
    expectfactors(factors(allocationdata->tmatrixall1, output, works, 3), {0, 0, 1});
    EXPECT_EQ(status(works, allocationpartitioning1), "-");
    // coking becomes multifunctional with the copy of its coke, and gets the project's default.
    copyeconomicflow(coke, {.processes = true});
    EXPECT_EQ(processes->item(coking).allocationmethod, allocationpartitioning1);
}

TEST_F(Steelworks, ACopysMetaInformationIsItsOwnRecord)
{
    // The second argument picks the format, and with it which of the two records is created: 1
    // fills metainformation1, 2 fills metainformation2.
    economicflows->newmetainformation(steel, 1);
    economicflows->item(steel).metainformation1->name = "steel, low-alloyed";
    environmentalflows->newmetainformation(co2, 2);
    environmentalflows->item(co2).metainformation2->baseName = "carbon dioxide";
    const std::int32_t copy = copyeconomicflow(steel, {});
    ASSERT_EQ(economicflows->item(copy).metaformat, 1);
    EXPECT_EQ(economicflows->item(copy).metainformation1->name, "steel, low-alloyed");
    // Writing through the copy exposes a shared record: if both flows pointed at the same one, the
    // name of steel would change too.
    economicflows->item(copy).metainformation1->name = "changed";
    EXPECT_EQ(economicflows->item(steel).metainformation1->name, "steel, low-alloyed");

    const std::int32_t other = copyenvironmentalflow(co2, {});
    const Tenvironmentalflow& record = environmentalflows->item(other);
    // An ASSERT, because the next lines dereference the record of format 2 and the test must stop
    // if it was not made.
    ASSERT_EQ(record.metaformat, 2);
    EXPECT_EQ(record.metainformation2->baseName, "carbon dioxide");
    // Two flows with one UUID would pass for one data set in every ILCD exchange.
    EXPECT_NE(record.metainformation2->UUID, environmentalflows->item(co2).metainformation2->UUID);
    // Being different is not enough: a blank UUID would also differ from a source that has one.
    EXPECT_FALSE(isnullguid(record.metainformation2->UUID));
}

TEST_F(Steelworks, ACopiedEnvironmentalFlowTakesItsFactorsTotalsAndEntries)
{
    environmentalflows->item(co2).code = "124-38-9";
    const std::int32_t n =
        copyenvironmentalflow(co2, {.processes = true, .categories = true, .totals = true, .metadata = true});
    EXPECT_EQ(environmentalflows->item(n).name, "Copy of CO2");
    EXPECT_EQ(environmentalflows->item(n).code, "124-38-9");
    EXPECT_FLOAT_EQ(value(processdata->imatrix, n, works), 4);
    // The copy is a new column in the category matrices but a new row in the totals and the
    // process entries, hence the changing place of n.
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, n), 1);
    EXPECT_EQ(value(categorydata->cmatrixdistr, 1, n), 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrixunc, 1, n), 0.1);
    EXPECT_FLOAT_EQ(value(totaldata->totmatrix, n, 1), 100);
    EXPECT_EQ(value(totaldata->totmatrixdistr, n, 1), 2);
    EXPECT_FLOAT_EQ(value(totaldata->totmatrixunc, n, 1), 10);
    // The emission of the partitioned works is shared out like the original.
    expectfactors(factors(allocationdata->imatrixall1, n, works, 2), {0.75F, 0.25F});
}

TEST_F(Steelworks, ASimpleItemCopyIsANameAndNothingElse)
{
    const std::int32_t kg = units->findoradd("kg");
    // The kind letter selects the list and the number the item in it; the result is the number of
    // the new item.
    const std::int32_t u = copysimpleitem('U', kg);
    EXPECT_EQ(units->item(u).name, "Copy of kg");
    attributes->insertitem(1);
    attributes->item(1).name = "mass";
    attributes->item(1).unit = kg;
    const std::int32_t b = copysimpleitem('B', 1);
    EXPECT_EQ(attributes->item(b).name, "Copy of mass");
    EXPECT_EQ(attributes->item(b).unit, 1);   // what a new attribute gets
    // Processes are main items with links of their own and go through copymainitem, so this
    // function refuses their letter.
    EXPECT_THROW(copysimpleitem('P', 1), ERangeError);
}

TEST_F(Steelworks, TheCopyDialogOffersWhatTheItemHas)
{
    // A process that has an input but no output offers no functional flows, and therefore nothing
    // to clone and nothing to allocate.
    const std::int32_t inputsonly = process("furnace");
    connect(coke, inputsonly, -1);
    // The counterpart of category 1: with neither factors nor a family, its environmental and
    // family boxes must be off.
    categories->insertitem(2);   // selected by no family, without factors
    struct Case {
        char kind;
        std::int32_t item;
        const char* caption;
        CopyBox functional, clone, nonfunctional, environmental, families, allocation;
    };
    // A box is either offered and ticked or neither. The preset ticks whatever the item has, so
    // accepting the dialog unchanged copies the most.
    const CopyBox on{true, true}, off{false, false};
    const Case cases[] = {
        {'P', works, "Copy process [P1]", on, on, on, on, off, on},
        {'P', inputsonly, "Copy process [P3]", off, off, on, off, off, off},
        // The car's coke returned (-0.5, no function) is offered with the steel it demands.
        {'A', 1, "Copy alternative [A1]", on, on, on, off, off, off},
        {'C', 1, "Copy category [C1]", off, off, off, on, on, off},
        {'C', 2, "Copy category [C2]", off, off, off, off, off, off},
        {'T', 1, "Copy total [T1]", off, off, off, on, off, off},
        {'I', power, "Copy industry [I1]", off, off, on, off, off, off},
    };
    const auto same = [](const CopyBox& a, const CopyBox& b) { return a.enabled == b.enabled && a.checked == b.checked; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const CopyItemOptions o = copyitempreset(c.kind, c.item);
        EXPECT_EQ(o.caption, c.caption);
        EXPECT_TRUE(same(o.descriptive, on));
        EXPECT_TRUE(same(o.functional, c.functional));
        EXPECT_TRUE(same(o.clone, c.clone));
        EXPECT_TRUE(same(o.nonfunctional, c.nonfunctional));
        EXPECT_TRUE(same(o.environmental, c.environmental));
        EXPECT_TRUE(same(o.families, c.families));
        EXPECT_TRUE(same(o.allocation, c.allocation));
        // The selection box is off in all these cases, whatever the kind of item.
        EXPECT_TRUE(same(o.selection, off));
    }
    EXPECT_EQ(copyitempreset('P', works).name, "Copy of steelworks");
}

TEST_F(Steelworks, AProcessCopyWithClonesCarriesItsAllocationToTheClones)
{
    processes->newmetainformation(works, 1);
    processes->item(works).metainformation1->name = "steel, at plant";
    // The preset ticks functional flows and clones for the works; only the name is changed, as a
    // user would do in the dialog.
    CopyItemOptions options = copyitempreset('P', works);
    options.name = "steelworks 2";
    std::vector<std::int32_t> edited;
    const std::int32_t flows = economicflows->count;
    // The callback gets the number of each cloned flow. With four flows at the start, the clone of
    // steel is 5 and that of slag 6, in the order of their originals.
    const std::int32_t n = copymainitem('P', works, options, [&edited](std::int32_t flow) { edited.push_back(flow); });
    ASSERT_EQ(edited, (std::vector<std::int32_t>{flows + 1, flows + 2}));
    EXPECT_EQ(economicflows->item(flows + 1).name, "Copy of steel");
    EXPECT_EQ(economicflows->item(flows + 2).name, "Copy of slag");
    const Tprocess& copy = processes->item(n);
    EXPECT_EQ(copy.name, "steelworks 2");
    EXPECT_EQ(copy.allocationmethod, allocationpartitioning1);
    EXPECT_EQ(copy.basis1, basisphysical);
    EXPECT_EQ(copy.metainformation1->name, "steel, at plant");
    // The reference is const, but that protects only the pointer and not the record it points to,
    // so this assignment compiles and tests that the copy owns its record.
    copy.metainformation1->name = "edited";
    EXPECT_EQ(processes->item(works).metainformation1->name, "steel, at plant");
    // The clones are the copy's outputs; its input keeps its spread but not its comment.
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, flows + 1, n), 6);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, flows + 2, n), 2);
    // The clone takes the place of steel in the copy. Were both present, the process would put out
    // 12 of steel and have more than two functions.
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, steel, n), 0);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, coke, n), -2);
    EXPECT_EQ(value(processdata->tmatrixdistr, coke, n), 1);
    EXPECT_EQ(processdata->tmatrixcom.getelement(coke, n), "");
    EXPECT_FLOAT_EQ(value(processdata->hmatrix, power, n), 0.5);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, n), 4);
    expectfactors(factors(allocationdata->tmatrixall1, coke, n, 2), {0.75F, 0.25F});
    // The factors have to follow the clones: flow 5 takes over the slot of steel and flow 6 that
    // of slag. Factors left at the old flow numbers would leave these rows empty.
    expectfactors(factors(allocationdata->tmatrixall1, flows + 1, n, 2), {1, 0});
    expectfactors(factors(allocationdata->tmatrixall1, flows + 2, n, 2), {0, 1});
    expectfactors(factors(allocationdata->imatrixall1, co2, n, 2), {0.75F, 0.25F});
    expectfactors(factors(allocationdata->hmatrixall1, power, n, 2), {0.75F, 0.25F});
    EXPECT_EQ(status(n, allocationpartitioning1), "-");
    // The source is as it was.
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, steel, works), 6);
    EXPECT_EQ(status(works, allocationpartitioning1), "-");
}

TEST_F(Steelworks, AProcessCopyWithoutClonesSharesTheFlowsAndTakesOnlyWhatIsTicked)
{
    CopyItemOptions options = copyitempreset('P', works);
    // Functional flows stay ticked while cloning is off, so the copy puts out the same steel and
    // slag as the works.
    options.clone.checked = false;
    options.environmental.checked = false;
    options.allocation.checked = false;
    options.descriptive.checked = false;
    // The works gets a code so that the blank one expected in the copy proves the descriptive data
    // was left out.
    processes->item(works).code = "SW";
    const std::int32_t flows = economicflows->count;
    const std::int32_t n = copymainitem('P', works, options);
    EXPECT_EQ(economicflows->count, flows);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, steel, n), 6);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, slag, n), 2);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, n), 0);
    EXPECT_EQ(processes->item(n).code, "");
    // The copy has two functions and the project has a default method, yet with the allocation box
    // unticked it stays unallocated and its factors stay 0.
    EXPECT_EQ(processes->item(n).allocationmethod, allocationnone);
    expectfactors(factors(allocationdata->tmatrixall1, coke, n, 2), {0, 0});
}

TEST_F(Steelworks, AnAlternativeCopyDemandsTheCloneInsteadOfTheFlowNotBesideIt)
{
    alternatives->item(1).cost = 12;
    const CopyItemOptions options = copyitempreset('A', 1);
    const std::int32_t flows = economicflows->count;
    const std::int32_t n = copymainitem('A', 1, options);
    EXPECT_EQ(alternatives->item(n).cost, 12);
    // Demanded steel is a function, so it is replaced by its clone, flow 5. The coke given back is
    // none, so the copy refers to the original coke.
    EXPECT_FLOAT_EQ(value(alternativedata->fmatrix, flows + 1, n), 1);
    EXPECT_FLOAT_EQ(value(alternativedata->fmatrix, steel, n), 0);
    EXPECT_FLOAT_EQ(value(alternativedata->fmatrix, coke, n), -0.5);
    // The clone and the coke make two; a third flow would mean that the original steel was still
    // demanded as well.
    EXPECT_EQ(alternativedata->countflows(n), 2);
}

TEST_F(Steelworks, CategoryTotalAndIndustryCopiesTakeTheirLines)
{
    CopyItemOptions options = copyitempreset('C', 1);
    const std::int32_t c = copymainitem('C', 1, options);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, c, co2), 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrixunc, c, co2), 0.1);
    // The family's side is copied too: its selection, its total 8 and its weight 2 for category 1
    // must also hold for the new category.
    EXPECT_TRUE(familydata->categoryselect.getelement(1, c));
    EXPECT_FLOAT_EQ(value(familydata->totalmatrix, 1, c), 8);
    EXPECT_FLOAT_EQ(value(familydata->weightmatrix, 1, c), 2);

    const std::int32_t t = copymainitem('T', 1, copyitempreset('T', 1));
    EXPECT_FLOAT_EQ(value(totaldata->totmatrix, co2, t), 100);
    EXPECT_EQ(value(totaldata->totmatrixdistr, co2, t), 2);
    EXPECT_FLOAT_EQ(value(totaldata->totmatrixunc, co2, t), 10);

    // An entry of the industry with itself. Its copy keeps the row of the source and changes only
    // the column, so it lands at (power, i) and not at (i, i).
    industrydata->tmatrix.setelement(power, power, 1);
    industries->item(power).price = 3;
    CopyItemOptions industry = copyitempreset('I', power);
    const std::int32_t i = copymainitem('I', power, industry);
    EXPECT_FLOAT_EQ(value(industrydata->hmatrix, coke, i), -0.3);
    EXPECT_FLOAT_EQ(value(industrydata->tmatrix, power, i), 1);   // the source's own entry, in its row
    EXPECT_EQ(industries->item(i).price, 1);                       // not copied
}

TEST_F(Steelworks, DeletingAFunctionalFlowBringsTheProcessAllocationInStepFirst)
{
    // Goods and wastes share one list and one numbering, so ash is number 4 there; its kind shows
    // only in the letter W.
    EXPECT_EQ(inusequestion('W', ash), "Economic flow [W4] is in use. Delete anyhow?");
    EXPECT_EQ(inusequestion('P', works), "Process [P1] is in use. Delete anyhow?");
    // The flows behind slag move up by one: coke goes from 3 to 2 and ash from 4 to 3. The
    // fixture's members keep their old values, so below coke is reached as coke - 1 or as slag.
    deletemainitem('G', slag);
    // One function left: no allocation, and the factor of the slot steel keeps is cleared.
    EXPECT_EQ(processes->item(works).allocationmethod, allocationnone);
    // Partitioned by mass, this slot held 0.75. It must not survive the switch to no allocation,
    // because steel still occupies slot 1.
    EXPECT_EQ(readfactor(allocationdata->tmatrixall1, coke - 1, works, 1), 0);
    EXPECT_EQ(economicflows->item(slag).name, "coke");
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, slag, works), -2);   // coke moved up
}

TEST_F(Steelworks, AChangedEntryKeepsTheAllocationInStep)
{
    struct Case {
        const char* what;
        std::int32_t flow;
        float after;
        std::uint8_t method;
        std::vector<float> coke;   // the input's factors afterwards; none: not read
    };
    // With steel at 2 the outputs weigh 2 and 2, so the shares become 0.5 each. Slag at 0 or -2
    // leaves steel as the only function, and a process with one function needs no allocation.
    const Case cases[] = {
        {"an amount: the mass basis shares anew", steel, 2, allocationpartitioning1, {0.5F, 0.5F}},
        {"a function goes", slag, 0, allocationnone, {}},
        {"a function turns into an input", slag, -2, allocationnone, {}},
        {"an unchanged amount", steel, 6, allocationpartitioning1, {0.75F, 0.25F}},
    };
    for (const Case& c : cases) {
        // A fresh twin for each case keeps the cases independent, since a change can remove the
        // allocation for good.
        SCOPED_TRACE(c.what);
        // A twin of the works, partitioned by mass the same way.
        const std::int32_t twin = process("twin");
        connect(coke, twin, -2);
        connect(steel, twin, 6);
        connect(slag, twin, 2);
        // The old amount and the old number of functions are read before the matrix is written;
        // afterwards they could no longer be found there.
        const float before = processdata->tmatrix.getelement(c.flow, twin);
        const std::int32_t functional = processdata->countfunctionalflows(twin);
        processdata->tmatrix.setelement(c.flow, twin, c.after);
        // Called after the write, with the old values passed in, so that it can compare before and
        // after: slag going from 2 to 0 takes the functions from 2 to 1.
        economicentrychanged(c.flow, twin, before, functional);
        EXPECT_EQ(processes->item(twin).allocationmethod, c.method);
        if (!c.coke.empty()) expectfactors(factors(allocationdata->tmatrixall1, coke, twin, 2), c.coke);
    }
    // A new entry gets its share at once.
    const std::int32_t extra = good("lime");
    processdata->tmatrix.setelement(extra, works, -1);
    // The old amount is 0 because lime had no entry, and the works had 2 functions. An input of -1
    // adds none, so the existing shares apply to it.
    economicentrychanged(extra, works, 0, 2);
    expectfactors(factors(allocationdata->tmatrixall1, extra, works, 2), {0.75F, 0.25F});
}

TEST_F(Steelworks, RemovingTheUsersOfASimpleItemCountsEveryItemThatGoes)
{
    // Appends an attribute and returns its number, so that the call can stand directly as an
    // argument of holds.
    const auto attribute = [](const char* name, std::int32_t unit) {
        attributes->insertitem(attributes->count + 1);
        attributes->item(attributes->count).name = name;
        attributes->item(attributes->count).unit = unit;
        return attributes->count;
    };
    const auto holds = [](std::int32_t flow, std::int32_t b, float v) {
        Tnumvector& values = economicflows->item(flow).attributevalues;
        // The vector is first sized to reach element b, as elements are numbered by attribute from
        // 1.
        values.setsize(static_cast<std::uint32_t>(b));
        values.setelement(static_cast<std::uint32_t>(b), v);
    };
    const std::int32_t mj = units->findoradd("MJ");
    economicflows->item(coke).unit = mj;              // goes with its unit
    // A chain of two steps: MJ is the unit of this attribute, and steel holds a value for it.
    // Deleting MJ must therefore also reach steel, which does not use MJ itself.
    holds(steel, attribute("energy content", mj), 30);   // goes with the unit's attribute
    holds(slag, attribute("mass", units->findoradd("kg")), 2);
    const std::int32_t nl = regions->findoradd("NL");
    processes->item(coking).region = nl;
    totals->item(1).region = nl;
    struct Case {
        char kind;
        const char* name;
        std::int32_t removed;
    };
    // The mass goes with slag (1), NL with coking and the total set (2), and MJ with coke, the
    // energy attribute and steel (3). The attribute case comes first because it uses the fixed
    // number 2, which would shift once the energy attribute is gone.
    const Case cases[] = {{'B', "mass", 1}, {'R', "NL", 2}, {'U', "MJ", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Regions and units are looked up by name at the start of their case, as an earlier
        // deletion may have renumbered them. The names still exist, so nothing is added.
        const std::int32_t item = c.kind == 'B' ? 2 : c.kind == 'R' ? regions->findoradd(c.name) : units->findoradd(c.name);
        // The count has to be taken while the item and its users still exist; the deletion below
        // must then agree with it.
        EXPECT_EQ(countremovedusers(c.kind, item), c.removed);
        const std::int32_t before = totalitems();
        deletesimpleitem(c.kind, item, 0);
        // For MJ this makes 3 + 1 = 4 items. An item reached along two paths must be counted once,
        // or the announced number and the real loss would differ.
        EXPECT_EQ(before - totalitems(), c.removed + 1);   // the users and the item itself
    }
}
