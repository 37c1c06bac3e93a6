// Wastes to goods, economic to environmental flows and back, and monetarizing: what each
// conversion carries, what it loses and asks about first, the signs and scales of the entries,
// and the allocation of the processes touched.
#include "model/flowconversions.h"

#include "model/status.h"
#include "tests/model/allocationfixture.h"
#include "toolkit/progress.h"

namespace {

// Cancel is pressed once `at` steps are done.
struct CancelAt : ProgressReporter {
    std::uint32_t at = 0;
    void processmessages() override
    {
        if (stepcount() > 0 && stepsdone() == at) requestcancel();
    }
};

struct Conversions : AllocationFixture {};

TEST_F(Conversions, AWasteBecomesTheTreatmentOfIt)
{
    const std::int32_t sludge = waste("sludge");
    economicflows->item(sludge).price = 10;
    const std::int32_t p = process("plant");
    const std::int32_t q = process("farm");
    connect(sludge, p, -1);
    connect(sludge, q, 2);
    good("water");
    ::status->modified = false;

    EXPECT_EQ(countwastes(), 1);
    EXPECT_EQ(convertwastes("Treatment of ", "", 0, nullptr), 1);

    const Teconomicflow& flow = economicflows->item(sludge);
    EXPECT_EQ(flow.kind, 0);
    EXPECT_EQ(flow.name, "Treatment of sludge");
    EXPECT_EQ(flow.price, -10);
    EXPECT_EQ(value(processdata->tmatrix, sludge, p), 1);
    EXPECT_EQ(value(processdata->tmatrix, sludge, q), -2);
    EXPECT_EQ(economicflows->item(2).name, "water");   // goods are left alone
    EXPECT_TRUE(::status->modified);
}

TEST_F(Conversions, CancelStopsConvertingWastesBetweenTwoFlows)
{
    waste("ash");
    waste("slag");
    CancelAt progress;
    progress.at = 1;
    EXPECT_EQ(convertwastes("", " treatment", 0, &progress), 1);
    EXPECT_EQ(economicflows->item(1).name, "ash treatment");
    EXPECT_EQ(economicflows->item(2).kind, 1);
}

TEST_F(Conversions, AnEconomicFlowBecomesEnvironmentalWithWhatDescribesIt)
{
    const std::int32_t heat = good("waste heat", "MJ", 0.02F);
    const std::int32_t steel = good("steel");
    economicflows->item(heat).code = "H-1";
    economicflows->newmetainformation(heat, 1);
    attributes->insertitem(1);
    economicflows->item(heat).attributevalues.setelement(1, 4);
    const std::int32_t works = process("works");
    const std::int32_t j = industry("sector");
    connect(steel, works, 1);
    connect(heat, works, -3);   // an input good: no function
    processdata->tmatrixdistr.setelement(heat, works, 4);
    processdata->tmatrixunc.setelement(heat, works, 1.5F);
    industrydata->hmatrix.setelement(heat, j, 2);
    const std::int32_t air = compartments->findoradd("air");

    const std::int32_t g =
        convertedtoenvironmental(heat, air, true, true, [](const std::string&) -> bool { throw "not asked"; });

    ASSERT_EQ(g, 1);
    const Tenvironmentalflow& flow = environmentalflows->item(g);
    EXPECT_EQ(flow.name, "waste heat");
    EXPECT_EQ(flow.code, "H-1");
    EXPECT_EQ(units->getname(flow.unit), "MJ");
    EXPECT_EQ(flow.compartment, air);
    EXPECT_FLOAT_EQ(flow.price, 0.02F);
    EXPECT_EQ(flow.metaformat, 1);
    EXPECT_TRUE(flow.metainformation1);
    EXPECT_EQ(flow.attributevalues.getelement(1), 4);
    EXPECT_EQ(value(processdata->imatrix, g, works), -3);
    EXPECT_EQ(value(processdata->imatrixdistr, g, works), 4);
    EXPECT_FLOAT_EQ(value(processdata->imatrixunc, g, works), 1.5);
    EXPECT_EQ(value(industrydata->imatrix, g, j), 2);
    EXPECT_EQ(economicflows->count, 1);
    EXPECT_EQ(value(processdata->tmatrix, 1, works), 1);   // steel, renumbered
}

// An entry goes along whole, whatever its amount: an amount of 0 keeps a spread and notes (an
// import gives them, the calculation draws them). There and back, in processes and industries
// (whose tables keep no notes).
TEST_F(Conversions, EveryEntryGoesAlongWithItsSpreadAndNotesThereAndBack)
{
    struct Kept {
        float amount;
        std::uint32_t distr;
        float unc;
        std::uint32_t info;
        std::string com;
    };
    struct Table {
        Tnummatrix& values;
        Tcountmatrix& distr;
        Tnummatrix& unc;
        Tcountmatrix& info;
        Tstrmatrix& com;
    };
    Tprocessdata& d = *processdata;
    const Table economic{d.tmatrix, d.tmatrixdistr, d.tmatrixunc, d.tmatrixinfo, d.tmatrixcom};
    const Table environmental{d.imatrix, d.imatrixdistr, d.imatrixunc, d.imatrixinfo, d.imatrixcom};
    const std::int32_t steel = good("steel"), heat = good("waste heat", "MJ");
    const std::int32_t works = process("works"), mill = process("mill"), yard = process("yard");
    const std::int32_t j = industry("sector"), k = industry("utilities");
    connect(steel, works, 1);
    const std::vector<std::pair<std::int32_t, Kept>> entries = {
        {works, {-3, 1, 0.5F, 1, "measured"}},
        {mill, {0, 1, 0.3F, 0, "estimated"}},   // a spread on an amount of 0
        {yard, {0, 0, 0, 1, "(2,3,1,1,1,5)"}},  // notes alone
    };
    for (const auto& [p, e] : entries) {
        if (e.amount != 0) connect(heat, p, e.amount);
        economic.distr.setelement(heat, p, e.distr);
        economic.unc.setelement(heat, p, e.unc);
        economic.info.setelement(heat, p, e.info);
        economic.com.setelement(heat, p, e.com);
    }
    Tindustrydata& id = *industrydata;
    id.hmatrix.setelement(heat, j, 2);
    id.hmatrixdistr.setelement(heat, j, 4);
    id.hmatrixunc.setelement(heat, j, 1.1F);
    id.hmatrixdistr.setelement(heat, k, 2);   // a uniform spread on an amount of 0
    id.hmatrixunc.setelement(heat, k, 0.6F);

    const auto comment = [](const Tstrmatrix& m, std::int32_t i, std::int32_t p) {
        const auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(p);
        return r <= m.usedrows && c <= m.usedcolumns ? m.getelement(r, c) : std::string();
    };
    const auto expectkept = [&](const Table& t, std::int32_t flow) {
        for (const auto& [p, e] : entries) {
            SCOPED_TRACE(processes->getname(p));
            EXPECT_EQ(value(t.values, flow, p), e.amount);
            EXPECT_EQ(value(t.distr, flow, p), e.distr);
            EXPECT_FLOAT_EQ(static_cast<float>(value(t.unc, flow, p)), e.unc);
            EXPECT_EQ(value(t.info, flow, p), e.info);
            EXPECT_EQ(comment(t.com, flow, p), e.com);
        }
    };
    const auto expectindustries = [&](const Tnummatrix& values, const Tcountmatrix& distr, const Tnummatrix& unc,
                                      std::int32_t flow) {
        EXPECT_EQ(value(values, flow, j), 2);
        EXPECT_EQ(value(distr, flow, j), 4);
        EXPECT_FLOAT_EQ(static_cast<float>(value(unc, flow, j)), 1.1F);
        EXPECT_EQ(value(values, flow, k), 0);
        EXPECT_EQ(value(distr, flow, k), 2);
        EXPECT_FLOAT_EQ(static_cast<float>(value(unc, flow, k)), 0.6F);
    };

    const std::int32_t g = convertedtoenvironmental(heat, compartments->findoradd("air"), true, true, {});
    expectkept(environmental, g);
    expectindustries(id.imatrix, id.imatrixdistr, id.imatrixunc, g);

    const std::int32_t back = convertedtoeconomic(g, 0, true, true);
    ASSERT_EQ(back, 2);
    expectkept(economic, back);
    expectindustries(id.hmatrix, id.hmatrixdistr, id.hmatrixunc, back);
    EXPECT_EQ(processdata->countfunctionalflows(works), 1);   // an input: no function
}

// Regression: a plant making A and B under both partitionings, fuel -2 MJ typed 0.3 / 0.7 (and 0.6 /
// 0.4 under the second). Converted to an environmental flow the entry got the basis's factors (none
// for typed ones: 0, the fuel in no product), and back again 0 again: the partitioning invalid, and
// said only at the next calculation. The entry's factors go with it both ways; an amount of 0 with
// a spread comes along without any.
TEST_F(Conversions, TypedPartitionFactorsGoWithTheEntryThereAndBack)
{
    const std::int32_t a = good("A"), b = good("B"), fuel = good("fuel", "MJ");
    const std::int32_t plant = process("plant"), boiler = process("boiler");
    connect(a, plant, 1);
    connect(b, plant, 1);
    connect(fuel, plant, -2);
    processdata->tmatrixdistr.setelement(fuel, boiler, 1);   // a spread on an amount of 0
    processdata->tmatrixunc.setelement(fuel, boiler, 0.1F);
    const std::vector<float> typed[2] = {{0.3F, 0.7F}, {0.6F, 0.4F}};
    for (const int w : {1, 2}) {
        partition(plant, basisflexible, w);
        Tnummatrix3& store = w == 1 ? allocationdata->tmatrixall1 : allocationdata->tmatrixall2;
        for (std::int32_t k = 1; k <= 2; ++k) {
            writefactor(store, a, plant, k, k == 1 ? 1.0F : 0.0F);
            writefactor(store, b, plant, k, k == 2 ? 1.0F : 0.0F);
            writefactor(store, fuel, plant, k, typed[w - 1][static_cast<std::size_t>(k - 1)]);
        }
    }
    ASSERT_EQ(status(plant, allocationpartitioning1), "-");

    const std::int32_t g = convertedtoenvironmental(fuel, 1, true, false, {});
    expectfactors(factors(allocationdata->imatrixall1, g, plant, 2), typed[0]);
    expectfactors(factors(allocationdata->imatrixall2, g, plant, 2), typed[1]);
    EXPECT_EQ(status(plant, allocationpartitioning1), "-");

    const std::int32_t back = convertedtoeconomic(g, 0, true, false);
    expectfactors(factors(allocationdata->tmatrixall1, back, plant, 2), typed[0]);
    expectfactors(factors(allocationdata->tmatrixall2, back, plant, 2), typed[1]);
    EXPECT_EQ(status(plant, allocationpartitioning1), "-");
    EXPECT_EQ(status(plant, allocationpartitioning2), "-");
    EXPECT_EQ(value(processdata->tmatrix, back, plant), -2);
    EXPECT_EQ(value(processdata->tmatrixunc, back, boiler), 0.1F);
}

TEST_F(Conversions, LosingAlternativesOrAFunctionIsAskedFirst)
{
    const std::int32_t steel = good("steel");
    const std::int32_t slag = good("slag");
    const std::int32_t works = process("works");
    connect(steel, works, 6);
    connect(slag, works, 2);
    partition(works, basisequal);
    alternatives->insertitem(1);
    alternativedata->fmatrix.setelement(slag, 1, 1);
    std::vector<std::string> asked;
    bool answer = false;
    const auto confirm = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
    };

    EXPECT_EQ(convertedtoenvironmental(slag, 1, true, true, confirm), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("[G2] slag loses its entries in 1 alternative and its function in 1 process"),
              std::string::npos);
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_EQ(environmentalflows->count, 0);

    answer = true;
    const std::int32_t g = convertedtoenvironmental(slag, 1, false, false, confirm);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(value(processdata->imatrix, g, works), 0);   // nothing reconnected
    EXPECT_EQ(processdata->countfunctionalflows(works), 1);
    EXPECT_EQ(processes->item(works).allocationmethod, allocationnone);
}

TEST_F(Conversions, AnEnvironmentalFlowBecomesAGoodOrAWasteAndJoinsTheAllocation)
{
    const std::int32_t steel = good("steel");
    const std::int32_t heat = emission("heat");
    environmentalflows->item(heat).price = 0.5F;
    const std::int32_t works = process("works");
    connect(steel, works, 1);
    emit(heat, works, 5);
    categories->insertitem(1);
    categorydata->cmatrix.setelement(1, heat, 1);

    const std::int32_t e = convertedtoeconomic(heat, 0, true, false);

    EXPECT_EQ(e, 2);
    EXPECT_EQ(economicflows->getlabel(e), "[G2]");
    EXPECT_FLOAT_EQ(economicflows->item(e).price, 0.5F);
    EXPECT_EQ(value(processdata->tmatrix, e, works), 5);
    EXPECT_EQ(processdata->countfunctionalflows(works), 2);   // a good put out: a second function
    EXPECT_EQ(environmentalflows->count, 0);
    EXPECT_EQ(categorydata->cmatrix.countnonzero(), 0u);

    const std::int32_t co2 = emission("CO2");
    EXPECT_EQ(economicflows->getlabel(convertedtoeconomic(co2, 1, true, true)), "[W3]");
}

TEST_F(Conversions, MonetarizingScalesEntriesByThePriceAndSkipsWhatCannotBePriced)
{
    project.costunit = "EUR";
    const std::int32_t steel = good("steel", "kg", 2);
    const std::int32_t free = good("air");
    const std::int32_t sand = good("sand");
    const std::int32_t paid = waste("sludge");   // a waste one is paid to take: a good worth 5
    economicflows->item(paid).price = -5;
    const std::int32_t dumped = waste("rubble");   // a waste that costs 5: as a good worth -5
    economicflows->item(dumped).price = 5;
    const std::int32_t works = process("works");
    const std::int32_t j = industry("sector");
    connect(steel, works, 3);
    connect(paid, works, 2);
    connect(dumped, works, 2);
    processdata->tmatrixdistr.setelement(steel, works, 1);   // normal: the spread scales
    processdata->tmatrixunc.setelement(steel, works, 0.5F);
    processdata->tmatrixdistr.setelement(paid, works, 4);    // lognormal: relative, kept
    processdata->tmatrixunc.setelement(paid, works, 1.2F);
    industrydata->hmatrix.setelement(steel, j, -1);
    alternatives->insertitem(1);
    alternativedata->fmatrix.setelement(steel, 1, 1);

    const MonetarizeOutcome outcome = monetarize(0, nullptr);

    EXPECT_EQ(outcome.converted, 2);
    EXPECT_EQ(outcome.unpriced, 2);
    EXPECT_EQ(outcome.negative, 1);
    EXPECT_EQ(monetarizewarnings(outcome), (std::vector<std::string>{"2 unpriced economic flows skipped",
                                                                     "1 economic flows with a negative price skipped"}));
    EXPECT_EQ(value(processdata->tmatrix, steel, works), 6);
    EXPECT_FLOAT_EQ(value(processdata->tmatrixunc, steel, works), 1);
    EXPECT_EQ(value(industrydata->hmatrix, steel, j), -2);
    EXPECT_EQ(value(alternativedata->fmatrix, steel, 1), 2);
    EXPECT_EQ(value(processdata->tmatrix, paid, works), -10);   // -2 as a good, times 5
    EXPECT_FLOAT_EQ(value(processdata->tmatrixunc, paid, works), 1.2);
    EXPECT_EQ(economicflows->item(paid).name, "Treatment of sludge");
    for (const std::int32_t e : {steel, paid}) {
        EXPECT_EQ(economicflows->item(e).price, 1);
        EXPECT_EQ(units->getname(economicflows->item(e).unit), "EUR");
    }
    EXPECT_EQ(economicflows->item(dumped).kind, 1);   // untouched
    EXPECT_EQ(value(processdata->tmatrix, dumped, works), 2);
    EXPECT_EQ(economicflows->item(free).unit, economicflows->item(sand).unit);
}

TEST_F(Conversions, MonetarizeIsRefusedWithoutACostUnit)
{
    const std::int32_t steel = good("steel", "kg", 2);
    project.costunit.clear();
    EXPECT_FALSE(monetarizerefusal().empty());
    EXPECT_THROW(monetarize(steel, nullptr), EInvalidArgument);
    EXPECT_EQ(economicflows->item(steel).price, 2);
}

// Electricity [I1] in kWh: it uses 0.05 kWh of itself and 0.0004 t coal [I2] per kWh (coal
// uses 20 kWh per t), 0.1 kg fuel and emits 0.5 kg CO2 per kWh, costs 0.2; a smelter buys 15
// kWh, an alternative asks 10. In MWh (1 kWh = 0.001 MWh): per MWh 1000 times as much, of it
// 0.001 times as much; its own use per unit stays 0.05. Spreads: normal with the amount,
// lognormal as it is.
TEST_F(Conversions, AnIndustrysUnitChangeConvertsWhatIsPerItsUnit)
{
    const std::int32_t power = industry("electricity"), coal = industry("coal");
    const std::int32_t fuel = good("fuel"), co2 = emission("CO2");
    const std::int32_t smelter = process("smelter");
    industries->item(power).price = 0.2F;
    Tindustrydata& d = *industrydata;
    d.tmatrix.setelement(power, power, 0.05F);
    d.tmatrixdistr.setelement(power, power, 1);
    d.tmatrixunc.setelement(power, power, 0.01F);
    d.tmatrix.setelement(coal, power, 0.0004F);
    d.tmatrixdistr.setelement(coal, power, 1);
    d.tmatrixunc.setelement(coal, power, 0.0001F);
    d.tmatrix.setelement(power, coal, 20);
    d.hmatrix.setelement(fuel, power, -0.1F);
    d.imatrix.setelement(co2, power, 0.5F);
    d.imatrixdistr.setelement(co2, power, 4);
    d.imatrixunc.setelement(co2, power, 0.2F);
    processdata->hmatrix.setelement(power, smelter, -15);
    alternatives->insertitem(1);
    alternativedata->ymatrix.setelement(power, 1, 10);
    EXPECT_TRUE(industryhasunitnumbers(power));
    EXPECT_FALSE(industryhasunitnumbers(industry("new sector")));

    convert_industry_unit(power, 0.001L);

    EXPECT_FLOAT_EQ(value(d.tmatrix, power, power), 0.05F);
    EXPECT_FLOAT_EQ(value(d.tmatrixunc, power, power), 0.01F);
    EXPECT_FLOAT_EQ(value(d.tmatrix, coal, power), 0.4F);
    EXPECT_FLOAT_EQ(value(d.tmatrixunc, coal, power), 0.1F);
    EXPECT_FLOAT_EQ(value(d.tmatrix, power, coal), 0.02F);
    EXPECT_FLOAT_EQ(value(d.hmatrix, fuel, power), -100);
    EXPECT_FLOAT_EQ(value(d.imatrix, co2, power), 500);
    EXPECT_FLOAT_EQ(value(d.imatrixunc, co2, power), 0.2F);
    EXPECT_FLOAT_EQ(value(processdata->hmatrix, power, smelter), -0.015F);
    EXPECT_FLOAT_EQ(value(alternativedata->ymatrix, power, 1), 0.01F);
    EXPECT_FLOAT_EQ(industries->item(power).price, 200);
    EXPECT_THROW(convert_industry_unit(power, 0), ERangeError);
    EXPECT_THROW(convert_industry_unit(9, 2), ERangeError);
}

// An industry whose only number is a spread on an amount of 0 still has it per its unit: the
// unit change asks and scales it (kWh to MWh: a purchase 1000 times smaller, an emission per
// MWh 1000 times larger). A lognormal spread is relative: nothing to convert.
TEST_F(Conversions, ASpreadOnAnAmountOf0IsANumberPerTheIndustrysUnit)
{
    const std::int32_t co2 = emission("CO2"), smelter = process("smelter");
    struct Case {
        const char* what;
        bool purchase;   // else the industry's emission
        std::uint32_t distr;
        bool asks;
        float after;
    };
    const Case cases[] = {
        {"a normal purchase", true, 1, true, 0.0003F},
        {"a triangular emission", false, 3, true, 300},
        {"a lognormal purchase", true, 4, false, 0.3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t j = industry("electricity");
        Tnummatrix& unc = c.purchase ? processdata->hmatrixunc : industrydata->imatrixunc;
        Tcountmatrix& distr = c.purchase ? processdata->hmatrixdistr : industrydata->imatrixdistr;
        const std::int32_t row = c.purchase ? j : co2, column = c.purchase ? smelter : j;
        distr.setelement(row, column, c.distr);
        unc.setelement(row, column, 0.3F);
        EXPECT_EQ(industryhasunitnumbers(j), c.asks);
        convert_industry_unit(j, 0.001L);
        EXPECT_FLOAT_EQ(static_cast<float>(value(unc, row, column)), c.after);
        EXPECT_EQ(value(distr, row, column), c.distr);
    }
}

}  // namespace
