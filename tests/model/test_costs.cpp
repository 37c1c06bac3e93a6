#include "model/costs.h"

#include "model/settings.h"
#include "tests/model/allocationfixture.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

namespace {
// The session settings the unit texts read, for one test.
struct Session {
    Tsessionsettings settings;
    Session() { sessionsettings = &settings; }
    ~Session() { sessionsettings = nullptr; }
};
}  // namespace

TEST(getprocessunitname, NineCodesAndOthersLeaveTheText)
{
    const char* names[] = {"-", "year", "day", "hour", "sec", "km2", "m2", "ha", "ha*yr"};
    EXPECT_EQ(countprocessunits(), 9);
    for (std::uint8_t code = 0; code < 9; ++code) {
        std::string text;
        getprocessunitname(code, text);
        EXPECT_EQ(text, names[code]);
    }
    std::string text = "kept";
    getprocessunitname(9, text);
    EXPECT_EQ(text, "kept");
}

TEST(totimeunit, PerYearToTheSessionTimeUnit)
{
    Session session;
    struct Case { std::int32_t timeunit; float result; const char* word; };
    const Case cases[] = {{1, 2, "year"}, {2, 730, "day"}, {3, 17520, "hour"}, {4, 63072000, "sec"}};
    for (const Case& c : cases) {
        session.settings.timeunit = c.timeunit;
        EXPECT_EQ(totimeunit(2), c.result);
        std::string word;
        gettimeunitword(word);
        EXPECT_EQ(word, c.word);
    }
    session.settings.timeunit = 5;
    std::string word = "kept";
    gettimeunitword(word);
    EXPECT_EQ(word, "kept");
}

TEST(normalisedunittext, UnitTimesTimeUnitUnlessNotPerYear)
{
    EXPECT_EQ(normalisedunittext("Pt", false, 2), "Pt*day");
    EXPECT_EQ(normalisedunittext("-", false, 3), "hour");
    EXPECT_EQ(normalisedunittext("-", true, 3), "-");
    EXPECT_EQ(normalisedunittext("Pt", true, 1), "Pt");
    EXPECT_EQ(normalisedunittext("Pt", false, 7), "Pt*");
}

TEST(ratiounittext, ColumnUnitDecidesTheQuotient)
{
    EXPECT_EQ(ratiounittext("-", false, "-", false), "");
    EXPECT_EQ(ratiounittext("kg", true, "EUR", true), "kg/EUR");
    EXPECT_EQ(ratiounittext("-", false, "EUR", true), "-/EUR");
    EXPECT_EQ(ratiounittext("kg", true, "-", false), "kg");
}

TEST(UnitBalance, BalancesWithinSinglePrecisionRoundingOnly)
{
    struct Case { const char* what; std::vector<float> amounts; const char* line; };
    const Case cases[] = {
        {"one good in, one out", {1, -1}, "kg: OK"},
        {"no entry in this unit", {}, "kg: OK"},
        {"rounding of the sum", {0.1F, 0.2F, 0.7F, -1.0F}, "kg: OK"},
        {"rounding at a large scale", {1e7F, 0.3F, -1e7F, -0.3F}, "kg: OK"},
        {"an input only", {-2}, "kg: shortage of -2"},
        {"a small true surplus", {1, -0.999F}, "kg: surplus of 0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitBalance balance;
        for (const float a : c.amounts) balance.add(a);
        EXPECT_EQ(balance.line("kg"), c.line);
        EXPECT_EQ(balance.balanced(), std::string(c.line) == "kg: OK");
    }
}

TEST(nocategoriesmessage, TheThreeFamilyMessages)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    nocategoriesmessage();
    nonormalisationmessage();
    noweightingmessage();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
              (std::vector<std::string>{"No categories defined or selected", "Family without normalisation",
                                        "Family without weighting"}));
}

// ---------------------------------------------------------------- with the project's data

namespace {
// A bakery: bread (the reference flow) from flour at 3 and power bought from an industry at
// 4, with crumbs sold at 2 and a taxed emission at 0.5.
struct Bakery : AllocationFixture {
    std::int32_t bread = good("bread");
    std::int32_t flour = good("flour", "kg", 3);
    std::int32_t crumbs = good("crumbs", "kg", 2);
    std::int32_t smoke = emission("smoke");
    std::int32_t power = industry("power");
    std::int32_t bakery = process("bakery");
    std::int32_t loaf = 0;
    Bakery()
    {
        environmentalflows->items[smoke - 1].price = 0.5F;
        industries->items[power - 1].price = 4;
        connect(bread, bakery, 1);
        connect(flour, bakery, -2);
        connect(crumbs, bakery, 1);
        processdata->hmatrix.setelement(power, bakery, -1);
        emit(smoke, bakery, 1);
        alternatives->insertitem(1);
        loaf = 1;
        alternativedata->fmatrix.setelement(bread, loaf, 1);
    }
};
}  // namespace

TEST_F(Bakery, AnAlternativeCostsWhatItsProcessPaysLessWhatItsOtherOutputsEarn)
{
    // flour 2 x 3 + power 1 x 4 - crumbs 1 x 2 - smoke 1 x 0.5: every input counts alike,
    // the purchase from the industry too.
    EXPECT_FLOAT_EQ(getcosts(*alternativedata, loaf), 7.5F);
    EXPECT_FLOAT_EQ(getflowcost(*alternativedata, bread, loaf), 0);
    alternativedata->fmatrix.setelement(flour, loaf, 1);   // two reference flows: no one delivers
    EXPECT_EQ(getcosts(*alternativedata, loaf), 0);
}

// The runs the demand asks of the item that delivers it: 3 loaves from a bakery that bakes 2 per
// run are 1.5 runs; 2 kg of waste to an incinerator that takes 1 per run are 2, both signs as
// A s = f has them. An industry delivers 1 per unit less its own use. Regression: a waste that
// its treatment takes in counted as that treatment's cost (its price 10 x 1 here).
TEST_F(Bakery, TheDemandAsksItsRunsOfTheDeliveringItemAndAWasteTreatedIsNoCostOfTreatingIt)
{
    connect(bread, bakery, 2);
    alternativedata->fmatrix.setelement(bread, loaf, 3);
    EXPECT_EQ(demanded_runs(*alternativedata, loaf), 1.5F);

    const std::int32_t rubbish = waste("rubbish");
    economicflows->items[rubbish - 1].price = 10;
    const std::int32_t incinerator = process("incinerator");
    connect(rubbish, incinerator, -1);
    connect(flour, incinerator, -0.5F);
    alternatives->insertitem(2);
    alternativedata->fmatrix.setelement(rubbish, 2, -2);
    EXPECT_EQ(demanded_runs(*alternativedata, 2), 2.0F);
    EXPECT_FLOAT_EQ(getcosts(*alternativedata, 2), 1.5F);   // the flour alone: 0.5 x 3

    alternativedata->fmatrix.setelement(bread, loaf, 0);
    alternativedata->ymatrix.setelement(power, loaf, 0.6F);
    industrydata->tmatrix.setelement(power, power, 0.25F);
    project.blockA22 = true;
    EXPECT_FLOAT_EQ(demanded_runs(*alternativedata, loaf).value_or(-1), 0.8F);   // 0.6 / (1 - 0.25)
    alternativedata->ymatrix.setelement(power, loaf, 0);   // no flow: nothing delivers it
    EXPECT_EQ(demanded_runs(*alternativedata, loaf), 0.0F);
}

// A quotient by 0 is undefined, not 0: an industry that uses all it makes delivers none of
// itself per run.
TEST_F(Bakery, RunsOfAnIndustryThatUsesAllItMakesAreUndefined)
{
    project.blockA22 = true;
    alternativedata->fmatrix.setelement(bread, loaf, 0);
    alternativedata->ymatrix.setelement(power, loaf, 0.6F);
    industrydata->tmatrix.setelement(power, power, 1);
    EXPECT_EQ(demanded_runs(*alternativedata, loaf), std::nullopt);
}

TEST_F(Bakery, ProcessAndIndustryCostsSumTheirEntries)
{
    EXPECT_FLOAT_EQ(getflowcost(*processdata, flour, bakery), -6);
    EXPECT_FLOAT_EQ(getindustrycost(*processdata, power, bakery), -4);
    EXPECT_FLOAT_EQ(getinterventioncost(*processdata, smoke, bakery), 0.5F);
    EXPECT_FLOAT_EQ(getcosts(*processdata, bakery), -6 + 2 - 4 + 0.5F);

    const std::int32_t grid = industry("grid");
    industries->items[grid - 1].price = 2;
    industrydata->tmatrix.setelement(grid, power, 0.25F);   // input coefficients are positive
    industrydata->hmatrix.setelement(flour, power, -1);
    industrydata->imatrix.setelement(smoke, power, 2);
    EXPECT_FLOAT_EQ(getindustrycost(*industrydata, grid, power), 0.5F);
    // A unit of power is worth its price 4, not 1; the grid takes 0.5 of it, the flour 3, and its
    // smoke counts 2 x 0.5.
    EXPECT_FLOAT_EQ(getcosts(*industrydata, power), 4 - 0.5F - 3 + 1);

    alternativedata->fmatrix.setelement(bread, loaf, 0);
    alternativedata->ymatrix.setelement(power, loaf, 1);   // now the industry delivers
    project.blockA22 = true;
    EXPECT_FLOAT_EQ(getcosts(*alternativedata, loaf), 3 + 0.5F - 1);
}

TEST_F(Bakery, TheBalanceWindowHasALinePerUnitThatSomethingCarries)
{
    units->findoradd("MJ");   // carried by nothing: no line
    economicflows->items[crumbs - 1].unit = units->findoradd("m3");
    environmentalflows->items[smoke - 1].unit = units->findoradd("kg");
    industries->items[power - 1].unit = units->findoradd("kWh");
    showbalance(*processdata, bakery);
    ASSERT_EQ(user.shown.size(), 1U);
    EXPECT_EQ(user.shown[0].text, "Balance: [P1] bakery");
    // kg: bread 1, flour -2, smoke 1; m3: crumbs 1; kWh: power -1.
    EXPECT_EQ(user.shown[0].lines,
              (std::vector<std::string>{"[U2] kg: OK", "[U4] m3: surplus of 1", "[U5] kWh: shortage of -1"}));
    EXPECT_FALSE(isbalanced(*processdata, bakery));
    processdata->tmatrix.setelement(crumbs, bakery, 0);
    processdata->hmatrix.setelement(power, bakery, 0);
    EXPECT_TRUE(isbalanced(*processdata, bakery));
    processdata->tmatrix.setelement(flour, bakery, -2.2F);   // 1 - 2.2 + 1.2 is not exactly 0 in floats
    processdata->imatrix.setelement(smoke, bakery, 1.2F);
    EXPECT_TRUE(isbalanced(*processdata, bakery));
}

TEST_F(Bakery, UnitTextsFollowTheItemsAndTheProcessUnit)
{
    EXPECT_EQ(getflowunittext(*processdata, flour, bakery), "kg");
    processes->items[bakery - 1].unit = 1;
    EXPECT_EQ(getflowunittext(*processdata, flour, bakery), "kg/year");
    EXPECT_EQ(getinterventionunittext(*processdata, smoke, bakery), "-/year");
    EXPECT_EQ(getflowunittext(*alternativedata, flour), "kg");

    const std::int32_t grid = industry("grid");
    EXPECT_EQ(getindustryunittext(*industrydata, grid, power), "");
    industries->items[power - 1].unit = units->findoradd("EUR");
    EXPECT_EQ(getindustryunittext(*industrydata, grid, power), "-/EUR");
    EXPECT_EQ(getflowunittext(*industrydata, flour, power), "kg/EUR");
    EXPECT_EQ(getunittext(*totaldata, smoke), "-/yr");
}

TEST_F(AllocationFixture, FamilyUnitsAndTheTimeUnitOfTheWeightedIndex)
{
    families->insertitem(1);
    familydata->currentfamily = 1;
    Tfamily& family = families->items[0];
    sessionsettings->timeunit = 3;
    EXPECT_EQ(getnormalisedunit(*familydata), "hour");
    EXPECT_FLOAT_EQ(familytotimeunit(*familydata, 2), 17520);
    EXPECT_EQ(getunittext(*families, 1), "-");
    family.unit = units->findoradd("Pt");
    family.noyear = 1;
    EXPECT_EQ(getnormalisedunit(*familydata), "Pt");
    EXPECT_FLOAT_EQ(familytotimeunit(*familydata, 2), 2);
    EXPECT_EQ(getunittext(*families, 1), "Pt/yr");
    // Without normalisation the index weighs results that count no years either.
    family.noyear = 0;
    family.withoutnormalisation = 1;
    EXPECT_EQ(getnormalisedunit(*familydata), "Pt");
    EXPECT_FLOAT_EQ(familytotimeunit(*familydata, 2), 2);
}
