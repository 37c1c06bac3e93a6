// The Special menu's bulk operations without a window, each on the smallest project that shows
// its rule; the numbers are worked out by hand beside each test.
#include "shell/specialfunctions.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Lines = std::vector<std::string>;

// A reporter whose user presses Cancel once `after` steps are done.
class CancelAfter : public ProgressReporter {
public:
    explicit CancelAfter(std::uint32_t after) : m_after(after) {}

protected:
    void processmessages() override
    {
        if (stepsdone() >= m_after) requestcancel();
    }

private:
    std::uint32_t m_after;
};

struct SpecialFunctions : ::testing::Test, InstalledProject {
    ProgressReporter progress;

    SpecialFunctions() { status->modified = false; }

    static std::int32_t flow(const std::string& name, std::uint8_t kind = 0)
    {
        const std::int32_t i = economicflows->count + 1;
        economicflows->insertitem(i);
        economicflows->item(i).name = name;
        economicflows->item(i).kind = kind;
        return i;
    }
    static std::int32_t process(const std::string& name, std::initializer_list<std::pair<std::int32_t, float>> entries)
    {
        const std::int32_t p = processes->count + 1;
        processes->insertitem(p);
        processes->item(p).name = name;
        for (const auto& [e, v] : entries) processdata->tmatrix.setelement(e, p, v);
        return p;
    }
    static std::int32_t alternative(std::int32_t demanded, float amount, bool active = true)
    {
        const std::int32_t a = alternatives->count + 1;
        alternatives->insertitem(a);
        alternatives->item(a).active = active ? 1 : 0;
        alternativedata->fmatrix.setelement(demanded, a, amount);
        return a;
    }
    static void surplus(std::int32_t p, std::int32_t truncated)
    {
        processes->item(p).allocationmethod = 2;
        allocationdata->truncate.setelement(truncated, p, 1);
    }
    static Lines flownames()
    {
        Lines names;
        for (std::int32_t e = 1; e <= economicflows->count; ++e) names.push_back(economicflows->item(e).name);
        return names;
    }
    static float t(std::int32_t e, std::int32_t p) { return static_cast<float>(processdata->tmatrix.getelement(e, p)); }
    static float f(std::int32_t e, std::int32_t a) { return static_cast<float>(alternativedata->fmatrix.getelement(e, a)); }
};

TEST_F(SpecialFunctions, CreateAllAlternativesReplacesThemByOnePerFlowAndIndustry)
{
    for (const char* name : {"steel", "copper", "electricity"}) flow(name);
    flow("scrap", 1);
    economicflows->item(2).code = "Cu";
    for (const char* name : {"mining", "transport"}) {
        industries->insertitem(industries->count + 1);
        industries->item(industries->count).name = name;
    }
    alternative(1, 5);
    projectdata->defaultauthor = "R. Heijungs";
    EXPECT_EQ(createallalternativesquestion(), "This will delete 1 alternatives and add 6 new alternatives");

    EXPECT_EQ(createallalternatives(progress), 6);
    ASSERT_EQ(alternatives->count, 6);
    const Lines names{"Output of steel",  "Output of copper",   "Output of electricity",
                      "Input of scrap",   "Output of mining",   "Output of transport"};
    for (std::int32_t a = 1; a <= 6; ++a) EXPECT_EQ(alternatives->item(a).name, names[a - 1]);
    EXPECT_EQ(alternatives->item(2).code, "Cu");
    EXPECT_EQ(alternatives->item(6).author, "R. Heijungs");
    EXPECT_EQ(f(1, 1), 1);   // the old alternative's 5 went with it
    EXPECT_EQ(f(4, 4), -1);
    EXPECT_EQ(alternativedata->fmatrix.countnonzero(), 4U);
    EXPECT_EQ(alternativedata->ymatrix.getelement(1, 5), 1);
    EXPECT_EQ(alternativedata->ymatrix.getelement(2, 6), 1);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(createallalternativesquestion(), "This will delete 6 alternatives and add 6 new alternatives");
}

TEST_F(SpecialFunctions, ACancelDuringTheFlowsKeepsWhatWasMadeAndSkipsTheIndustries)
{
    for (const char* name : {"steel", "copper", "electricity"}) flow(name);
    industries->insertitem(1);
    CancelAfter user(2);
    EXPECT_EQ(createallalternatives(user), 2);
    EXPECT_EQ(alternatives->count, 2);
    EXPECT_EQ(alternativedata->ymatrix.countnonzero(), 0U);
    EXPECT_TRUE(user.taskcancelled());
}

// Refinery P1 makes 1 petrol and 0.5 naphtha, the naphtha dropped as a surplus; plant P2 makes
// 1 heat and 2 steam (surplus), and nothing asks for heat. A1 (not calculated) asks for naphtha,
// A2 for petrol: A2 is solved as active alternative 1, its scaling puts P1 at 1, so 0.5 naphtha
// is truncated and becomes A2's second function. Steam's truncated amount is 0: P2 keeps its
// surplus allocation.
TEST_F(SpecialFunctions, SystemExpansionWritesTheTruncatedAmountsAtTheAlternativesPlaces)
{
    const std::int32_t petrol = flow("petrol"), naphtha = flow("naphtha"), heat = flow("heat"), steam = flow("steam");
    surplus(process("refinery", {{petrol, 1}, {naphtha, 0.5}}), naphtha);
    surplus(process("plant", {{heat, 1}, {steam, 2}}), steam);
    alternative(naphtha, 1, false);
    alternative(petrol, 1);

    const ExpansionResult expansion = systemexpansion(progress);
    ASSERT_TRUE(expansion.solved);
    EXPECT_EQ(expansion.lines, (Lines{"Expanded systems", "[A1]: 0 flows", "[A2]: 1 flows", "Surplus allocation removed",
                                      "[P1]", "Inventory method changed from normal into normal+pseudo"}));
    EXPECT_FLOAT_EQ(f(naphtha, 2), 0.5F);
    EXPECT_EQ(f(naphtha, 1), 1);   // the inactive alternative is left alone
    EXPECT_EQ(f(petrol, 2), 1);
    EXPECT_EQ(processes->item(1).allocationmethod, 1);
    EXPECT_EQ(processes->item(2).allocationmethod, 2);
    EXPECT_EQ(projectdata->solutionmethod, 3);
    EXPECT_TRUE(status->modified);
    EXPECT_FALSE(trans->dimensioned);
}

// The refinery P1 makes 1 petrol and 0.5 kg naphtha, the naphtha a surplus, so it has no row.
// A1 asks for 1 petrol and 1 kg naphtha: P1 runs once, and the 0.5 kg naphtha truncated takes
// the place of A1's own 1 kg, which the report names. A2 asks for petrol alone: its naphtha is
// added, nothing of its own replaced.
TEST_F(SpecialFunctions, SystemExpansionNamesTheOwnDemandItReplaces)
{
    const std::int32_t petrol = flow("petrol"), naphtha = flow("naphtha");
    economicflows->item(naphtha).unit = units->findoradd("kg");
    surplus(process("refinery", {{petrol, 1}, {naphtha, 0.5}}), naphtha);
    alternative(petrol, 1);
    alternativedata->fmatrix.setelement(naphtha, 1, 1);
    alternative(petrol, 1);

    const ExpansionResult expansion = systemexpansion(progress);
    ASSERT_TRUE(expansion.solved);
    EXPECT_EQ(expansion.lines, (Lines{"Expanded systems", "[A1]: 1 flows",
                                      "[A1]: own demand of [G2] naphtha replaced: 1 kg by 0.5 kg", "[A2]: 1 flows",
                                      "Surplus allocation removed", "[P1]",
                                      "Inventory method changed from normal into normal+pseudo"}));
    EXPECT_FLOAT_EQ(f(naphtha, 1), 0.5F);
    EXPECT_FLOAT_EQ(f(naphtha, 2), 0.5F);
}

TEST_F(SpecialFunctions, SystemExpansionWithoutSurplusStillWidensTheMethodAndAnUnsolvableSystemChangesNothing)
{
    const std::int32_t steel = flow("steel");
    process("furnace", {{steel, 1}});
    alternative(steel, 1);
    EXPECT_EQ(systemexpansion(progress).lines,
              (Lines{"Expanded systems", "[A1]: 0 flows", "Surplus allocation removed",
                     "Inventory method changed from normal into normal+pseudo"}));
    projectdata->solutionmethod = 3;
    EXPECT_EQ(systemexpansion(progress).lines.back(), "Surplus allocation removed");   // already "try both"

    projectdata->solutionmethod = 1;
    status->modified = false;
    process("blast furnace", {{steel, 1}});   // a column without a row: no normal inverse
    resetcalculation();
    EXPECT_FALSE(systemexpansion(progress).solved);
    EXPECT_EQ(projectdata->solutionmethod, 1);
    EXPECT_FALSE(status->modified);
}

// A refinery (P1) makes 1 diesel and 0.673912 naphtha, the naphtha dropped as a surplus, from crude
// and power; a cracker (P4) makes a chemical from naphtha. System expansion demands, beside each
// alternative's diesel, the naphtha the refinery makes with it, stored as a single: 2.5 kg diesel
// ask 1.68478 kg naphtha, a step of a single from 2.5 x 0.673912. Solved as the user then solves,
// the least-squares answer runs the cracker -1.3E-8 times to take up that step, which was told as
// "not met: -1.23E-8 kg supplied where 0 kg is demanded" with advice to choose an allocation for
// two alternatives whose demands the exact amounts meet. The rounding of the stored data is
// allowed for now: nothing is said, and the runs are the diesel asked for.
TEST_F(SpecialFunctions, SystemExpansionLeavesNoDemandUnmetByTheRoundingOfTheAmountsItStores)
{
    const std::int32_t diesel = flow("diesel"), naphtha = flow("naphtha"), crude = flow("crude"), power = flow("power");
    const std::int32_t chemical = flow("chemical");
    const std::int32_t refinery = process("refinery", {{diesel, 1}, {naphtha, 0.673912F}, {crude, -1.7F}, {power, -0.05F}});
    surplus(refinery, naphtha);
    process("extraction", {{crude, 1}, {power, -0.013F}});
    process("power plant", {{power, 1}, {crude, -0.31F}});
    process("cracker", {{chemical, 1}, {naphtha, -1.1F}, {power, -0.2F}});
    const float diesels[] = {1, 2.5F, 0.3F};
    for (const float amount : diesels) alternative(diesel, amount);
    alternativedata->fmatrix.setelement(power, 3, 1);
    ASSERT_TRUE(systemexpansion(progress).solved);
    EXPECT_EQ(f(naphtha, 2), static_cast<float>(2.5 * 0.673912F));
    for (const std::int32_t rescaling : {0, 1, 2}) {
        SCOPED_TRACE(rescaling);
        projectdata->rescaling = rescaling;
        user.shown.clear();
        resetcalculation();
        for (std::uint32_t a = 1; a <= 3; ++a) {
            results->solve(a);
            ASSERT_EQ(results->solved, 2);
            EXPECT_NEAR(results->scaling.getelement(1), diesels[a - 1], 1e-6);
            EXPECT_LT(std::fabs(results->scaling.getelement(4)), 1e-7);   // the cracker barely runs
        }
        EXPECT_TRUE(results->findings().unmet.empty());
        EXPECT_TRUE(user.shown.empty()) << user.shown.front().text;
    }
}

// P1 makes 1 steel and emits 2 CO2; P2 treats 1 waste, using 0.5 steel, and emits 3 CO2.
// A = [[1, -0.5], [0, -1]] is its own inverse, so B A^-1 = [2, -4]: a unit of waste treated
// (demand -1) emits 3 + 0.5 x 2 = 4, which the aggregated treatment process (-1 waste) carries.
TEST_F(SpecialFunctions, AggregateMakesOneProcessPerRowWithItsCumulativeInterventions)
{
    // LU keeps the solve's factors; Gauss-Jordan leaves none, and the aggregation factorises A.
    for (const std::int32_t method : {1, 2}) {
        SCOPED_TRACE(method);
        project.newproject();
        projectdata->inversionmethod = method;
        const std::int32_t steel = flow("steel"), waste = flow("waste", 1);
        economicflows->item(steel).code = "S1";
        process("furnace", {{steel, 1}});
        process("incinerator", {{waste, -1}, {steel, -0.5F}});
        environmentalflows->insertitem(1);
        environmentalflows->insertitem(2);   // no entry anywhere
        processdata->imatrix.setelement(1, 1, 2);
        processdata->imatrix.setelement(1, 2, 3);
        alternative(steel, 1);
        status->modified = false;

        EXPECT_EQ(aggregateprocessdata(progress), AggregateEnd::done);
        ASSERT_EQ(flownames(), (Lines{"steel", "waste"}));
        ASSERT_EQ(processes->count, 2);
        EXPECT_EQ(alternatives->count, 0);
        EXPECT_EQ(economicflows->item(1).code, "S1");
        EXPECT_EQ(economicflows->item(2).kind, 1);
        EXPECT_EQ(processes->item(2).name, "waste");
        EXPECT_EQ(t(1, 1), 1);
        EXPECT_EQ(t(2, 2), -1);
        EXPECT_EQ(processdata->tmatrix.countnonzero(), 2U);
        EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrix.getelement(1, 1)), 2);
        EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrix.getelement(1, 2)), 4);
        EXPECT_EQ(processdata->imatrix.countnonzero(), 2U);
        EXPECT_TRUE(status->modified);
    }
}

TEST_F(SpecialFunctions, AggregateIsRefusedOutsideASquareProcessSystemSolvedByTheNormalInverse)
{
    const std::int32_t steel = flow("steel"), waste = flow("waste", 1);
    process("furnace", {{steel, 1}});
    process("incinerator", {{waste, -1}, {steel, -0.5F}});
    struct Case {
        const char* what;
        std::function<void()> setup;
        AggregateEnd end;
    };
    const Case cases[] = {
        {"industries on", [] { projectdata->blockA22 = true; }, AggregateEnd::refused},
        {"pseudo-inverse", [] { projectdata->solutionmethod = 2; }, AggregateEnd::refused},
        {"not square, try both", [] { projectdata->solutionmethod = 3; process("second furnace", {{1, 1}}); },
         AggregateEnd::refused},
        {"not square", [] { projectdata->solutionmethod = 1; }, AggregateEnd::nosolution},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        resetcalculation();
        status->modified = false;
        EXPECT_EQ(aggregateprocessdata(progress), c.end);
        projectdata->blockA22 = false;
        EXPECT_GE(processes->count, 2);
        EXPECT_EQ(economicflows->item(2).name, "waste");
        EXPECT_FALSE(status->modified);
    }
}

TEST_F(SpecialFunctions, StandardizeRefusesWhatCannotEndWithOneFunctionalFlowPerProcess)
{
    const std::int32_t steel = flow("steel"), slag = flow("slag");
    const std::int32_t furnace = process("furnace", {{steel, 1}, {slag, 1}});
    EXPECT_EQ(standardizetechnologymatrix(progress), unallocatedrefusal);

    surplus(furnace, slag);
    process("mill", {{steel, 2}});
    EXPECT_EQ(standardizerefusal(), "Processes [P1] and [P2] have the same functional flow [G1].");
    processdata->tmatrix.setelement(steel, 2, -2);
    EXPECT_EQ(standardizerefusal(), "Process [P2] will not have exactly one functional flow of its own.");
    status->modified = false;
    EXPECT_EQ(standardizetechnologymatrix(progress), "Process [P2] will not have exactly one functional flow of its own.");
    EXPECT_EQ(t(slag, furnace), 1);
    EXPECT_FALSE(status->modified);
}

TEST_F(SpecialFunctions, StandardizeOfAStandardMatrixOnlyScalesTheProcesses)
{
    const std::int32_t steel = flow("steel"), coal = flow("coal");
    process("furnace", {{steel, 2}, {coal, -1}});
    process("mine", {{coal, 4}});
    EXPECT_EQ(standardizetechnologymatrix(progress), "");
    EXPECT_EQ(flownames(), (Lines{"steel", "coal"}));
    EXPECT_EQ(t(1, 1), 1);
    EXPECT_EQ(t(2, 1), -0.5F);
    EXPECT_EQ(t(2, 2), 1);
}

// Heat plant P1 makes 2 heat and 4 electricity, the electricity a surplus; incinerator P2 treats
// 5 waste using 1 heat; P3 makes electricity. After: the waste is "Treatment of waste", a good P2
// makes 5 of; every process makes one unit; the flows follow their processes: heat, treatment,
// electricity, and the alternative's electricity moves with its flow.
TEST_F(SpecialFunctions, StandardizeConvertsAllocatesScalesAndPutsEachFunctionOnTheDiagonal)
{
    const std::int32_t electricity = flow("electricity"), waste = flow("waste", 1), heat = flow("heat");
    surplus(process("heat plant", {{heat, 2}, {electricity, 4}}), electricity);
    process("incinerator", {{waste, -5}, {heat, -1}});
    process("power plant", {{electricity, 1}});
    alternative(electricity, 3);

    EXPECT_EQ(standardizetechnologymatrix(progress), "");
    EXPECT_EQ(flownames(), (Lines{"heat", "Treatment of waste", "electricity"}));
    EXPECT_EQ(economicflows->item(2).kind, 0);
    EXPECT_EQ(t(1, 1), 1);
    EXPECT_EQ(t(3, 1), 0);   // the surplus went
    EXPECT_EQ(t(2, 2), 1);
    EXPECT_FLOAT_EQ(t(1, 2), -0.2F);
    EXPECT_EQ(t(3, 3), 1);
    EXPECT_EQ(processdata->tmatrix.countnonzero(), 4U);
    EXPECT_EQ(processes->item(1).allocationmethod, 1);
    EXPECT_EQ(f(3, 1), 3);
    EXPECT_TRUE(status->modified);
}

TEST_F(SpecialFunctions, APermutationOfTheFlowsCarriesTheirEntries)
{
    using Order = std::vector<std::int32_t>;
    const Order orders[] = {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {2, 3, 4, 5, 1}, {5, 1, 2, 3, 4}, {3, 1, 5, 2, 4}};
    for (const Order& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        for (std::int32_t e = 1; e <= 5; ++e) flow(std::to_string(e));
        process("all", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
        permuteeconomicflows(order);
        for (std::int32_t j = 1; j <= 5; ++j) {
            EXPECT_EQ(economicflows->item(j).name, std::to_string(order[j - 1]));
            EXPECT_EQ(t(j, 1), order[j - 1]);
        }
        economicflows->clear();
        processes->clear();
    }
    flow("1");
    flow("2");
    for (const Order& wrong : {Order{1}, Order{1, 1}, Order{1, 3}})
        EXPECT_THROW(permuteeconomicflows(wrong), EInvalidArgument);
    EXPECT_EQ(flownames(), (Lines{"1", "2"}));
}

TEST_F(SpecialFunctions, AnalyseTotalAddsAFlowAProcessEmittingTheTotalsAndAnAlternative)
{
    flow("steel");
    for (std::int32_t g = 1; g <= 3; ++g) environmentalflows->insertitem(g);
    totals->insertitem(1);
    totals->item(1).name = "Europe 2000";
    totaldata->totmatrix.setelement(1, 1, 5);
    totaldata->totmatrix.setelement(3, 1, 7);

    EXPECT_EQ(analysetotal(1), 1);
    EXPECT_EQ(economicflows->item(2).name, "1 year of Europe 2000");
    EXPECT_EQ(processes->item(1).name, "Europe 2000");
    EXPECT_EQ(alternatives->item(1).name, "1 year of Europe 2000");
    EXPECT_EQ(t(2, 1), 1);
    EXPECT_EQ(processdata->imatrix.getelement(1, 1), 5);
    EXPECT_EQ(processdata->imatrix.getelement(3, 1), 7);
    EXPECT_EQ(processdata->imatrix.countnonzero(), 2U);
    EXPECT_EQ(f(2, 1), 1);
    EXPECT_TRUE(status->modified);
}

}  // namespace
