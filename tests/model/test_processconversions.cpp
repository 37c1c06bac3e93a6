#include "model/processconversions.h"

#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "tests/model/allocationfixture.h"
#include "tests/model/cancelat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::uint32_t u(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// A plant makes 2 of good G from 4 of F and 1 of industry I1; a workshop uses 3 of G.
struct Plant : AllocationFixture {
    std::int32_t f = 0, g = 0, i1 = 0, plant = 0, workshop = 0, co2 = 0;

    void SetUp() override
    {
        f = good("fuel");
        g = good("gear", "kg", 4);
        economicflows->item(g).code = "GR";
        i1 = industry("steel");
        co2 = emission("CO2");
        plant = process("gear plant");
        processes->item(plant).description = "casts gears";
        processes->item(plant).author = "ann";
        connect(g, plant, 2);
        connect(f, plant, -4);
        buy(i1, plant, -1);
        emit(co2, plant, 6);
        workshop = process("workshop");
        connect(g, workshop, -3);
        alternatives->insertitem(1);
        alternativedata->fmatrix.setelement(u(g), 1, 5);
    }
};

TEST_F(Plant, AProcessBecomesAnIndustryPerUnitOfItsProduct)
{
    // The fuel entry: normal with spread 0.4, so per unit of 2 gears 0.2; the emission
    // lognormal, its relative spread kept.
    processdata->tmatrixdistr.setelement(u(f), u(plant), 1);
    processdata->tmatrixunc.setelement(u(f), u(plant), 0.4f);
    processdata->imatrixdistr.setelement(u(co2), u(plant), 4);
    processdata->imatrixunc.setelement(u(co2), u(plant), 1.5f);

    const ConversionReport report = convertprocess(plant);
    EXPECT_EQ(report.converted, 1);
    EXPECT_TRUE(report.warnings.empty());
    ASSERT_EQ(industries->count, 2);
    const std::uint32_t n = 2;
    const Tindustry& made = industries->item(2);
    EXPECT_EQ(made.name, "gear");
    EXPECT_EQ(made.code, "GR");
    EXPECT_EQ(made.description, "casts gears");
    EXPECT_EQ(made.author, "ann");
    EXPECT_FLOAT_EQ(made.price, 4);
    // The gear is gone: the fuel is flow 1 still, the workshop process 1.
    ASSERT_EQ(economicflows->count, 1);
    ASSERT_EQ(processes->count, 1);
    EXPECT_FLOAT_EQ(industrydata->hmatrix.getelement(u(f), n), -2);
    EXPECT_EQ(industrydata->hmatrixdistr.getelement(u(f), n), 1U);
    EXPECT_FLOAT_EQ(industrydata->hmatrixunc.getelement(u(f), n), 0.2f);
    EXPECT_FLOAT_EQ(industrydata->tmatrix.getelement(u(i1), n), 0.5);
    EXPECT_FLOAT_EQ(industrydata->imatrix.getelement(u(co2), n), 3);
    EXPECT_FLOAT_EQ(industrydata->imatrixunc.getelement(u(co2), n), 1.5f);
    EXPECT_FLOAT_EQ(processdata->hmatrix.getelement(n, 1), -3);
    EXPECT_FLOAT_EQ(alternativedata->ymatrix.getelement(n, 1), 5);
    // Processes remain: their block stays on and the links join them to the industries.
    EXPECT_TRUE(projectdata->blockA11);
    EXPECT_TRUE(projectdata->blockA12 && projectdata->blockA21 && projectdata->blockA22);
}

TEST_F(Plant, AWasteIsTreatedFirstAndTheIndustryTakesTheTreatmentsName)
{
    const std::int32_t ash = waste("ash");
    const std::int32_t dump = process("dump");
    connect(ash, dump, -1);
    convertprocess(dump);
    EXPECT_EQ(industries->item(industries->count).name, "Treatment of ash");
}

TEST_F(Plant, ConvertingAllSkipsWhatCannotBeConvertedAndSaysSoOnce)
{
    const std::int32_t twin = process("second gear plant");   // produces the gear too
    connect(g, twin, 1);
    CancelAt user(100);
    const ConversionReport report = convertallprocesses(&user);
    EXPECT_EQ(report.converted, 0);
    ASSERT_EQ(report.warnings.size(), 3U);
    EXPECT_EQ(report.warnings[0], "Process [P1] could not be converted: other processes also produce [G2]");
    EXPECT_EQ(report.warnings[1], "Process [P2] could not be converted: it needs exactly one functional flow");
    EXPECT_EQ(processes->count, 3);   // nothing that was not converted goes
    EXPECT_EQ(industries->count, 1);
}

TEST_F(Plant, ConvertingAllProcessesLeavesThePureInputOutputTable)
{
    const std::int32_t h = good("heat");
    connect(h, workshop, 1);   // the workshop makes heat from gears
    const ConversionReport report = convertallprocesses(nullptr);
    EXPECT_EQ(report.converted, 2);
    EXPECT_EQ(processes->count, 0);
    EXPECT_EQ(economicflows->count, 1);   // the fuel
    EXPECT_EQ(industries->count, 3);
    // The workshop's gear input became its demand on the gear industry (2), per unit of heat.
    EXPECT_FLOAT_EQ(industrydata->tmatrix.getelement(2, 3), 3);
    EXPECT_FALSE(projectdata->blockA11 || projectdata->blockA12 || projectdata->blockA21);
    EXPECT_TRUE(projectdata->blockA22);
}

TEST_F(Plant, ACancelStopsTheConversionAndDeletesOnlyWhatWasConverted)
{
    connect(good("heat"), workshop, 1);
    CancelAt user(1);
    const ConversionReport report = convertallprocesses(&user);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.converted, 1);
    ASSERT_EQ(processes->count, 1);
    EXPECT_EQ(processes->item(1).name, "workshop");
    EXPECT_TRUE(projectdata->blockA11);
}

TEST_F(Plant, AllocatingAllReplacesAPartitionedProcessByItsPartsWithNoMethod)
{
    const std::int32_t a = good("A"), b = good("B");
    const std::int32_t refinery = process("refinery");
    connect(f, refinery, -3);
    connect(a, refinery, 1);
    connect(b, refinery, 1);
    connect(g, refinery, 1);
    partition(refinery, basisequal);
    processes->item(workshop).allocationmethod = allocationsubstitution;   // never applied here
    EXPECT_EQ(counteligibleprocesses(), 1);
    EXPECT_EQ(allocateallprocesses(nullptr), 1);
    ASSERT_EQ(processes->count, 5);
    for (std::int32_t p = 3; p <= 5; ++p) {
        EXPECT_EQ(processes->item(p).allocationmethod, 1);
        EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(u(f), u(p)), -1);
    }
    EXPECT_EQ(processes->item(2).allocationmethod, allocationsubstitution);
}

TEST_F(Plant, AllocatingAllWalksTheOriginalProcessesOnlyAndStopsOnCancel)
{
    for (const char* name : {"r1", "r2"}) {
        const std::int32_t p = process(name);
        connect(g, p, 1);
        connect(good(std::string(name) + " by-product"), p, 1);
        partition(p, basisequal);
    }
    CancelAt user(1);
    EXPECT_EQ(allocateallprocesses(&user), 1);
    EXPECT_EQ(processes->count, 5);   // r1 into two parts; r2 left
    EXPECT_EQ(processes->item(3).name, "r2");
    EXPECT_EQ(allocateallprocesses(nullptr), 1);
    EXPECT_EQ(processes->count, 6);
}

// A combined heat and power plant makes 10 MJ heat at 0.04 and 2 kWh electricity at 0.3 from
// 20 MJ gas with 5 kg CO2, partitioned on the economic basis: 0.4 : 0.6. Allocating it shares
// out by the factors the calculation would use, from the prices as they stand: with power at 0.1
// 0.4 : 0.2, so 2/3 and 1/3; in a project whose factors were never computed, 0.4 : 0.6.
// Regression: the parts took the factors last stored (0.4 : 0.6 after the price change; all 0
// where none were stored).
TEST_F(Plant, AllocatingSharesOutByTheBasisAsItStandsNotByTheFactorsLastStored)
{
    struct Case {
        const char* what;
        bool computed;       // the factors computed once, at the old price
        float powerprice;
        float heatshare;
    };
    for (const Case c : {Case{"price changed", true, 0.1F, 2.0F / 3}, Case{"never computed", false, 0.3F, 0.4F}}) {
        SCOPED_TRACE(c.what);
        const std::int32_t heat = good("heat", "MJ", 0.04F), power = good("electricity", "kWh", 0.3F);
        const std::int32_t gas = good("gas", "MJ");
        const std::int32_t chp = process("heat and power");
        connect(heat, chp, 10);
        connect(power, chp, 2);
        connect(gas, chp, -20);
        emit(co2, chp, 5);
        if (c.computed) {
            partition(chp, basiseconomic);
            ASSERT_FLOAT_EQ(readfactor(allocationdata->imatrixall1, co2, chp, 1), 0.4F);
        } else {
            processes->item(chp).allocationmethod = allocationpartitioning1;
            processes->item(chp).basis1 = basiseconomic;
            allocationdata->cleardetails(chp, allocationpartitioning1);
        }
        economicflows->item(power).price = c.powerprice;
        allocateoneprocess(chp);
        const std::int32_t heatpart = processes->count - 1, powerpart = processes->count;
        EXPECT_EQ(processes->item(heatpart).name, "heat and power; output of heat");
        EXPECT_FLOAT_EQ(static_cast<float>(value(processdata->imatrix, co2, heatpart)), 5 * c.heatshare);
        EXPECT_FLOAT_EQ(static_cast<float>(value(processdata->imatrix, co2, powerpart)), 5 * (1 - c.heatshare));
        EXPECT_FLOAT_EQ(static_cast<float>(value(processdata->tmatrix, gas, powerpart)), -20 * (1 - c.heatshare));
        EXPECT_FLOAT_EQ(static_cast<float>(value(processdata->tmatrix, power, powerpart)), 2);
        EXPECT_FLOAT_EQ(static_cast<float>(value(processdata->tmatrix, heat, heatpart)), 10);
    }
}

TEST_F(Plant, RescalingSelectedAndAllProcesses)
{
    EXPECT_EQ(rescaleflows(plant), (std::vector<std::int32_t>{f, g}));
    EXPECT_EQ(rescalestartflow(plant), g);
    EXPECT_FALSE(rescaletargetvalid(2, -5));
    EXPECT_FALSE(rescaletargetvalid(2, 0));
    EXPECT_TRUE(rescaletargetvalid(-2, -5));
    rescaleoneprocess(plant, 2, 5);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(u(f), u(plant)), -10);
    EXPECT_FLOAT_EQ(processdata->imatrix.getelement(u(co2), u(plant)), 15);

    const std::int32_t ash = waste("ash");
    const std::int32_t dump = process("dump");
    connect(ash, dump, -4);
    CancelAt user(1);
    EXPECT_EQ(rescaleallprocesses(1, &user), 1);   // Cancel after the first step
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(u(g), u(plant)), 1);
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(u(ash), u(dump)), -4);
    EXPECT_EQ(rescaleallprocesses(1, nullptr), 2);   // the workshop has no functional flow
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(u(ash), u(dump)), -1);
}

}  // namespace
