// Merging one item into another and the merge of sub-items: the arithmetic of amounts and
// factors by the exchange rate, the choice between colliding factors, what moves along with an
// entry, the twin flows of compartments, and the allocation of the processes touched.
#include "model/merge.h"

#include "model/status.h"
#include "tests/model/allocationfixture.h"
#include "toolkit/progress.h"

#include <cmath>

namespace {

struct Merging : AllocationFixture {
    std::vector<FactorCollision> asked;
    std::vector<FactorAnswer> answers;   // given in order; the parent's value when they run out

    FactorDecision decision()
    {
        return [this](const FactorCollision& c) {
            asked.push_back(c);
            return asked.size() <= answers.size() ? answers[asked.size() - 1] : FactorAnswer{};
        };
    }
    static std::int32_t flowin(const std::string& name, std::int32_t compartment, const std::string& unit = "kg")
    {
        const std::int32_t g = emission(name);
        environmentalflows->item(g).compartment = compartment;
        environmentalflows->item(g).unit = units->findoradd(unit);
        return g;
    }
    static std::int32_t compartment(const std::string& name) { return compartments->findoradd(name); }
    template <class List> static std::vector<std::string> names(const List& list)
    {
        std::vector<std::string> result;
        for (std::int32_t k = 1; k <= list.count; ++k) result.push_back(list.items[k - 1].name);
        return result;
    }
};

TEST(choosefactor, FollowsTheRememberedChoice)
{
    struct Case { FactorChoice choice; float p, c, expected; };
    const Case cases[] = {
        {FactorChoice::parent, 2, 5, 2}, {FactorChoice::child, 2, 5, 5},
        {FactorChoice::largest, 2, 5, 5}, {FactorChoice::largest, 5, 2, 5},
        {FactorChoice::largest, -2, -5, -5},   // a negative parent: the more negative one
        {FactorChoice::largest, -2, 3, -2},
        {FactorChoice::largest, 0, -3, -3},    // no parent value: the child's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.choice) << " " << c.p << " " << c.c);
        EXPECT_EQ(choosefactor(c.choice, c.p, c.c), c.expected);
    }
}

TEST_F(Merging, EconomicEntriesAddAtTheRateAndTheChildGoes)
{
    for (int k = 1; k <= 5; ++k) good("g" + std::to_string(k));
    const std::int32_t p = process("mill");
    const std::int32_t q = process("other");
    const std::int32_t j = industry("sector");
    connect(2, p, 1);
    connect(5, p, 3);
    connect(5, q, -4);   // only the child: its companions come along, the spread at the rate
    processdata->tmatrixdistr.setelement(5, q, 1);
    processdata->tmatrixunc.setelement(5, q, 0.5F);
    processdata->tmatrixcom.setelement(5, q, "measured");
    processdata->tmatrixdistr.setelement(5, p, 4);   // beside the parent's 1 without spread
    processdata->tmatrixunc.setelement(5, p, 1.2F);
    processdata->tmatrixcom.setelement(2, p, "parent's");
    alternatives->insertitem(1);
    alternativedata->fmatrix.setelement(5, 1, 1);
    industrydata->hmatrix.setelement(5, j, 0.25F);
    ::status->modified = false;

    mergeitems('G', 5, 2, 2, {});

    EXPECT_EQ(economicflows->count, 4);
    EXPECT_EQ(value(processdata->tmatrix, 2, p), 7);
    // 6 lognormal of variance (e^1.44 - 1) 36 plus an exact 1: a lognormal of mean 7, same variance.
    EXPECT_EQ(value(processdata->tmatrixdistr, 2, p), 4);
    EXPECT_NEAR(std::expm1(std::pow(value(processdata->tmatrixunc, 2, p), 2)) * 49, std::expm1(1.44) * 36, 1e-4);
    EXPECT_EQ(processdata->tmatrixcom.getelement(2, p), "parent's");
    EXPECT_EQ(value(processdata->tmatrix, 2, q), -8);
    EXPECT_EQ(value(processdata->tmatrixdistr, 2, q), 1);
    EXPECT_FLOAT_EQ(value(processdata->tmatrixunc, 2, q), 1);
    EXPECT_EQ(processdata->tmatrixcom.getelement(2, q), "measured");
    EXPECT_EQ(value(alternativedata->fmatrix, 2, 1), 2);
    EXPECT_EQ(value(industrydata->hmatrix, 2, j), 0.5);   // industry entries move too
    EXPECT_EQ(economicflows->item(4).name, "g4");
    EXPECT_TRUE(::status->modified);
}

TEST_F(Merging, EquivalentFlowsNamingTheChildNameTheParent)
{
    const std::int32_t steel = good("steel");
    const std::int32_t iron = good("iron");
    const std::int32_t scrap = good("scrap");
    const std::int32_t p = process("recycling");
    connect(scrap, p, 2);
    connect(steel, p, 1);
    processes->item(p).allocationmethod = allocationsubstitution;
    allocationdata->equivalentflow.setelement(scrap, p, iron);
    allocationdata->processexchange.setelement(scrap, p, 0.5F);

    mergeitems('G', iron, steel, 4, {});   // 1 iron = 4 steel: 0.5 iron = 2 steel

    EXPECT_EQ(value(allocationdata->equivalentflow, scrap - 1, p), steel);
    EXPECT_FLOAT_EQ(value(allocationdata->processexchange, scrap - 1, p), 2);
}

TEST_F(Merging, AnInputMovesWithItsPartitionFactorsWhereTheParentHadNone)
{
    const std::int32_t steel = good("steel");
    const std::int32_t slag = good("slag");
    const std::int32_t coal = good("coal");
    const std::int32_t coke = good("coke");
    const std::int32_t works = process("works");
    connect(steel, works, 6);
    connect(slag, works, 2);
    connect(coke, works, -2);
    partition(works, basisflexible);
    writefactor(allocationdata->tmatrixall1, coke, works, 1, 0.9F);
    writefactor(allocationdata->tmatrixall1, coke, works, 2, 0.1F);

    mergeitems('G', coke, coal, 1, {});

    EXPECT_EQ(processdata->countfunctionalflows(works), 2);
    EXPECT_EQ(value(processdata->tmatrix, coal, works), -2);
    expectfactors(factors(allocationdata->tmatrixall1, coal, works, 2), {0.9F, 0.1F});
}

TEST_F(Merging, AFunctionalChildLeavesTheAllocationAsDeleteDoes)
{
    const std::int32_t steel = good("steel");
    const std::int32_t slag = good("slag");
    const std::int32_t works = process("works");
    connect(steel, works, 6);
    connect(slag, works, 2);
    partition(works, basisequal);

    mergeitems('G', slag, steel, 1, {});   // one output left: no allocation

    EXPECT_EQ(value(processdata->tmatrix, steel, works), 8);
    EXPECT_EQ(processdata->countfunctionalflows(works), 1);
    EXPECT_EQ(processes->item(works).allocationmethod, allocationnone);
}

// A plant [P1] makes 10 heat and 1 of its own electricity, which it counts as 2 of grid
// electricity; a grid [P2] makes grid electricity. Merging one of the two electricities into the
// other makes the substitution void: the flow would count as itself and get no row. It goes; at
// the substitution's rate the merged amounts are what the substitution counted.
TEST_F(Merging, ASubstitutionBetweenTheTwoFlowsMergedGoesAndTheQuestionSaysWhetherTheRateHolds)
{
    struct Case {
        bool childsubstituted;   // merge the plant's electricity into grid electricity, or the reverse
        float rate;
        const char* question;
    };
    const Case cases[] = {
        {true, 2, "[P1] plant (substitution): its substitution of [G2] by [G3] x 2 goes, as the two become one at that "
                  "rate: the results stay"},
        {true, 1.5F, "[P1] plant (substitution): its substitution of [G2] by [G3] x 2 goes, as the two become one at "
                     "another rate (1 [G2] = 1.5 [G3])"},
        {false, 0.5F, "[P1] plant (substitution): its substitution of [G2] by [G3] x 2 goes, as the two become one at "
                      "that rate: the results stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        project.clearproject();
        const std::int32_t heat = good("heat"), own = good("electricity"), grid = good("grid electricity");
        const std::int32_t plant = process("plant"), station = process("grid");
        connect(heat, plant, 10);
        connect(own, plant, 1);
        connect(grid, station, 1);
        processes->item(plant).allocationmethod = allocationsubstitution;
        allocationdata->equivalentflow.setelement(own, plant, grid);
        allocationdata->processexchange.setelement(own, plant, 2);
        const std::int32_t child = c.childsubstituted ? own : grid, parent = c.childsubstituted ? grid : own;
        EXPECT_EQ(mergeallocationchanges(child, parent, c.rate), (std::vector<std::string>{c.question}));

        mergeitems('G', child, parent, c.rate, {});
        const std::int32_t electricity = 2;   // the one left
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, electricity, plant), c.childsubstituted ? c.rate : 1);
        EXPECT_EQ(value(allocationdata->equivalentflow, electricity, plant), 0);
        EXPECT_EQ(processes->item(plant).allocationmethod, allocationsubstitution);
    }
}

// A surplus or substitution mark acts on the flow in every process: on a parent that other
// items use it cannot go along with the child's output. It stays with the child, and the question
// says so; on a parent used nowhere else (a copy) it goes along.
TEST_F(Merging, TheChildsMarkGoesToTheParentOnlyWhereItActsOnNothingElse)
{
    for (const bool usedelsewhere : {true, false}) {
        SCOPED_TRACE(usedelsewhere);
        project.clearproject();
        const std::int32_t heat = good("heat"), own = good("electricity"), grid = good("grid electricity");
        const std::int32_t plant = process("plant"), smelter = process("smelter");
        connect(heat, plant, 10);
        connect(own, plant, 1);
        if (usedelsewhere) connect(grid, smelter, -1.5F);
        processes->item(plant).allocationmethod = allocationsurplus;
        allocationdata->truncate.setelement(own, plant, 1);
        const std::vector<std::string> lines = mergeallocationchanges(own, grid, 1);
        if (usedelsewhere)
            EXPECT_EQ(lines, (std::vector<std::string>{"[P1] plant (surplus): its surplus [G2] becomes [G3], an output "
                                                       "that counts: as a surplus, [G3] would leave the system "
                                                       "wherever it is used"}));
        else
            EXPECT_TRUE(lines.empty());
        mergeitems('G', own, grid, 1, {});
        EXPECT_EQ(value(allocationdata->truncate, 2, plant), usedelsewhere ? 0 : 1);
    }
}

// Under a basis computed from amounts, prices or attribute values, the same outputs can share the
// process out otherwise once one is the parent: 10 kg of A and 5 kg of B share 2 : 1 by mass,
// 10000 g of A and 5 kg of B would share 0.9995 : 0.0005. The factors stay, the basis becomes
// flexible. Three outputs shared equally, two of them made one, keep 2/3 : 1/3, not 1/2 : 1/2.
TEST_F(Merging, AComputedBasisThatWouldShareTheSameOutputsOtherwiseKeepsItsFactorsAsFlexible)
{
    const std::int32_t a = good("A"), b = good("B"), grams = good("A in g", "g");
    const std::int32_t plant = process("plant");
    connect(a, plant, 10);
    connect(b, plant, 5);
    emit(emission("X"), plant, 9);
    partition(plant, basisphysical);
    EXPECT_EQ(mergeallocationchanges(a, grams, 1000),
              (std::vector<std::string>{"[P1] plant (partitioning1): its output [G1] becomes [G3]; its shares by the "
                                        "physical basis would go from 0.333 and 0.667 to 0.0005 and 1 for [G2] and [G3], "
                                        "so its partition factors stay, with the basis set to flexible"}));
    mergeitems('G', a, grams, 1000, {});
    EXPECT_EQ(processes->item(plant).basis1, basisflexible);
    // B is [G1], A in g [G2]: slots b and a.
    expectfactors(factors(allocationdata->imatrixall1, 1, plant, 2), {1.0F / 3, 2.0F / 3});
    EXPECT_EQ(status(plant, allocationpartitioning1), "-");

    project.clearproject();
    const std::int32_t x = good("x"), y = good("y"), z = good("z");
    const std::int32_t mill = process("mill");
    for (const std::int32_t e : {x, y, z}) connect(e, mill, 1);
    emit(emission("dust"), mill, 3);
    partition(mill, basisequal);
    EXPECT_EQ(mergeallocationchanges(z, y, 1),
              (std::vector<std::string>{"[P1] mill (partitioning1): its outputs [G3] and [G2] become one, with the "
                                        "partition factors of both; its shares by the equal basis would go from 0.333 "
                                        "and 0.667 to 0.5 and 0.5 for [G1] and [G2], so its partition factors stay, "
                                        "with the basis set to flexible"}));
    mergeitems('G', z, y, 1, {});
    EXPECT_EQ(processes->item(mill).basis1, basisflexible);
    expectfactors(factors(allocationdata->imatrixall1, 1, mill, 2), {1.0F / 3, 2.0F / 3});
}

// A plant [P1] makes heat [G1] and its own electricity [G2], partitioned equally; a station [P2]
// makes grid electricity [G3], which a smelter [P3] uses. Merged one into the other, the
// electricity has two producers: rows one fewer, columns as many, and the normal inverse solves
// nothing that needs it. The question says so first; where the plant does not make its
// electricity in its own right (a surplus), or one process makes both, or the parent is cut off,
// there is nothing to say.
TEST_F(Merging, AMergeThatGivesAFlowTwoProducersNamesThemFirst)
{
    enum class Setup { plain, surplus, onemaker, cutoff };
    struct Case {
        const char* what;
        Setup setup;
        bool intogrid;   // the plant's electricity into the grid's, or the reverse
        std::vector<std::int32_t> producers;
    };
    const Case cases[] = {
        {"plant's into grid's", Setup::plain, true, {1, 2}},
        {"grid's into plant's", Setup::plain, false, {1, 2}},
        {"plant's a surplus", Setup::surplus, true, {}},
        {"the plant makes both", Setup::onemaker, true, {}},
        {"the parent cut off by the user", Setup::cutoff, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.clearproject();
        const std::int32_t heat = good("heat"), own = good("electricity"), grid = good("grid electricity");
        const std::int32_t plant = process("plant"), station = process("station"), smelter = process("smelter");
        connect(heat, plant, 10);
        connect(own, plant, 2);
        connect(grid, c.setup == Setup::onemaker ? plant : station, 1);
        connect(grid, smelter, -1.5F);
        if (c.setup == Setup::surplus) {
            processes->item(plant).allocationmethod = allocationsurplus;
            allocationdata->truncate.setelement(own, plant, 1);
        } else {
            partition(plant, basisequal);
        }
        const std::int32_t child = c.intogrid ? own : grid, parent = c.intogrid ? grid : own;
        if (c.setup == Setup::cutoff) economicflows->item(parent).cutoff = 0;
        EXPECT_EQ(mergeproducers(child, parent, 1), c.producers);
        if (c.setup != Setup::plain) continue;
        const std::string parentname = c.intogrid ? "[G3] grid electricity" : "[G2] electricity";
        EXPECT_EQ(mergequestion('G', child, parent, 1),
                  "Merging " + std::string(c.intogrid ? "[G2] electricity" : "[G3] grid electricity") + " into " +
                      parentname + ":\n" + parentname +
                      " will have two producers, [P1] plant and [P2] station: the normal inverse then solves no "
                      "alternative that needs it, whose results need the pseudo-inverse or a cut-off or allocation "
                      "that leaves one producer.\nContinue?");
    }

    // With a change of the allocation to say as well, one question says both.
    project.clearproject();
    const std::int32_t heat = good("heat", "MJ"), own = good("electricity", "kWh"), grid = good("grid power", "Wh");
    const std::int32_t plant = process("plant"), station = process("station");
    connect(heat, plant, 10);
    connect(own, plant, 2);
    connect(grid, station, 1);
    partition(plant, basisphysical);
    const std::string question = mergequestion('G', own, grid, 1000);
    EXPECT_EQ(question.rfind("Merging [G2] electricity into [G3] grid power changes the allocation of these "
                             "processes:\n[P1] plant (partitioning1): its output [G2] becomes [G3]; its shares by the "
                             "physical basis would go from",
                             0),
              0U)
        << question;
    EXPECT_NE(question.find("\n[G3] grid power will have two producers, [P1] plant and [P2] station: "), std::string::npos)
        << question;
}

TEST_F(Merging, FactorsMoveAsValueOverRateAndCollisionsAreDecided)
{
    const std::int32_t parent = emission("CO2");
    const std::int32_t child = emission("carbon dioxide, g");
    const std::int32_t p = process("stack");
    const std::int32_t t = (totals->insertitem(1), 1);
    for (int k = 0; k < 4; ++k) categories->insertitem(categories->count + 1);
    emit(child, p, 1000);
    totaldata->totmatrix.setelement(child, t, 500);
    // 1 g = 0.001 kg: the child's factors per kg are 1000 times larger.
    categorydata->cmatrix.setelement(1, child, 0.001F);   // 1 per kg: equal to the parent's, no question
    categorydata->cmatrix.setelement(1, parent, 1);
    categorydata->cmatrix.setelement(2, child, 0.002F);   // the parent has none: no question
    categorydata->cmatrixdistr.setelement(2, child, 1);
    categorydata->cmatrixunc.setelement(2, child, 0.001F);
    categorydata->cmatrix.setelement(3, child, 0.003F);   // 3 against 5: asked, the child's chosen
    categorydata->cmatrix.setelement(3, parent, 5);
    categorydata->cmatrix.setelement(4, child, 0.004F);   // 4 against 1: asked, closed otherwise
    categorydata->cmatrix.setelement(4, parent, 1);
    // The value taken carries its own spread and notes: the child's sd 0.0005 per g is 0.5 per kg.
    for (const std::int32_t k : {3, 4}) {
        categorydata->cmatrixdistr.setelement(k, child, 1);
        categorydata->cmatrixunc.setelement(k, child, 0.0005F);
        categorydata->cmatrixcom.setelement(k, child, "child's source");
        categorydata->cmatrixdistr.setelement(k, parent, 1);
        categorydata->cmatrixunc.setelement(k, parent, 0.1F);
        categorydata->cmatrixcom.setelement(k, parent, "parent's source");
    }
    answers = {{FactorChoice::child, true}, {FactorChoice::ask, false}};

    mergeitems('E', child, parent, 0.001F, decision());

    ASSERT_EQ(asked.size(), 2u);   // "Do not ask again" is not consulted here
    EXPECT_EQ(asked[0].category, 3);
    EXPECT_FLOAT_EQ(asked[0].parentvalue, 5);
    EXPECT_FLOAT_EQ(asked[0].childvalue, 3);
    EXPECT_EQ(environmentalflows->count, 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, parent), 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 2, parent), 2);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrixunc, 2, parent), 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 3, parent), 3);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrixunc, 3, parent), 0.5F);
    EXPECT_EQ(categorydata->cmatrixcom.getelement(3, parent), "child's source");
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 4, parent), 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrixunc, 4, parent), 0.1F);
    EXPECT_EQ(categorydata->cmatrixcom.getelement(4, parent), "parent's source");
    EXPECT_FLOAT_EQ(value(processdata->imatrix, parent, p), 1);
    EXPECT_FLOAT_EQ(value(totaldata->totmatrix, parent, t), 0.5);
}

// Both flows have an amount in the stack: the merged amount is their sum, whose spread one stored
// form holds only for some pairs; for the others the parent's spread stays, the child's goes and
// the question says so. Variances by hand: normal sd^2, uniform w^2/12, triangular w^2/24,
// lognormal (e^(a^2) - 1) b^2; the child's at rate r scale by r^2.
TEST_F(Merging, AnAmountAddedOntoAnotherTakesTheSpreadOfTheSumOrTheQuestionNamesTheSpreadThatGoes)
{
    struct Spread { float value; std::uint32_t distr; float unc; };
    struct Case {
        const char* what;
        Spread child, parent;
        float rate;
        std::uint32_t distr;     // of the merged amount
        double variance;         // of the merged amount; for a spread that goes, the parent's kept
        const char* line;        // of the question; none where the spread is carried
    };
    const double ln05 = std::expm1(0.25), ln03 = std::expm1(0.09);
    const Case cases[] = {
        {"two normals", {1.3F, 1, 0.4F}, {2, 1, 0.23F}, 1, 1, 0.16 + 0.0529, nullptr},
        {"a normal at rate 2 beside none", {0.5F, 1, 0.2F}, {-0.5F, 0, 0}, 2, 1, 0.16, nullptr},
        {"none beside a uniform", {1, 0, 0}, {2, 2, 1.2F}, 1, 2, 0.12, nullptr},
        {"a triangular beside none", {1, 3, 1.2F}, {2, 0, 0}, 1, 3, 0.06, nullptr},
        {"two lognormals", {1, 4, 0.5F}, {2, 4, 0.3F}, 1, 4, ln05 + 4 * ln03, nullptr},
        {"a lognormal beside none", {1, 4, 0.5F}, {2, 0, 0}, 1, 4, ln05, nullptr},
        {"two uniforms", {1, 2, 1.2F}, {2, 2, 2.4F}, 1, 2, 0.48, "its uniform spread goes, the uniform one stays"},
        // A lognormal spread that stays is relative to the amount: the line says what it is on the sum.
        {"a normal beside a lognormal", {1, 1, 0.4F}, {2, 4, 0.3F}, 1, 4, 9 * ln03,
         "its normal spread goes, the lognormal one stays, with a variance of 0.848 on the sum 3 (0.377 before)"},
        {"lognormals of both signs", {1, 4, 0.5F}, {-3, 4, 0.3F}, 1, 4, 4 * ln03,
         "its lognormal spread goes, the lognormal one stays, with a variance of 0.377 on the sum -2 (0.848 before)"},
        {"lognormals that cancel", {3, 4, 0.5F}, {-3, 4, 0.3F}, 1, 4, 0,
         "its lognormal spread goes, the lognormal one stays, which on a sum of 0 is no spread"},
        {"a lognormal turned by a larger input", {1, 4, 0.5F}, {-3, 0, 0}, 1, 0, 0,
         "its lognormal spread goes, and the amount keeps none"},
        {"an input that turns a lognormal", {-3, 0, 0}, {2, 4, 0.3F}, 1, 4, ln03,
         "the lognormal spread stays, on an amount of the other sign, with a variance of 0.0942 on the sum -1 "
         "(0.377 before)"},
        // An amount of 0 with a spread is an amount like any other.
        {"a normal onto a normal of 0", {2, 1, 0.4F}, {0, 1, 0.3F}, 1, 1, 0.25, nullptr},
        {"a normal of 0 onto a normal", {0, 1, 0.4F}, {2, 1, 0.3F}, 1, 1, 0.25, nullptr},
        {"two normals of 0", {0, 1, 0.4F}, {0, 1, 0.3F}, 1, 1, 0.25, nullptr},
        {"a normal of 0 at rate 2", {0, 1, 0.2F}, {-1, 1, 0.3F}, 2, 1, 0.25, nullptr},
        {"a uniform of 0 beside a normal", {0, 2, 1.2F}, {2, 1, 0.3F}, 1, 1, 0.09,
         "its uniform spread goes, the normal one stays"},
        {"a lognormal of 0 under a normal", {2, 1, 0.4F}, {0, 4, 0.3F}, 1, 1, 0.16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.clearproject();
        const std::int32_t co2 = emission("CO2"), carbondioxide = emission("carbon dioxide");
        const std::int32_t plant = process("plant");
        const auto put = [plant](std::int32_t g, const Spread& s) {
            emit(g, plant, s.value);
            processdata->imatrixdistr.setelement(g, plant, s.distr);
            processdata->imatrixunc.setelement(g, plant, s.unc);
        };
        put(carbondioxide, c.child);
        put(co2, c.parent);
        const std::string question = mergequestion('E', carbondioxide, co2, c.rate);
        if (c.line == nullptr)
            EXPECT_EQ(question, "");
        else
            EXPECT_EQ(question, std::string("Merging [E2] carbon dioxide into [E1] CO2:\nWhere no form of spread "
                                            "holds the spread of the sum, the merged amount keeps the spread of [E1] "
                                            "CO2 and that of [E2] carbon dioxide goes:\n[P1] plant: ") +
                                    c.line + ".\nContinue?");

        mergeitems('E', carbondioxide, co2, c.rate, {});
        const double sum = static_cast<double>(c.rate) * c.child.value + c.parent.value;
        EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, plant), sum);
        EXPECT_EQ(value(processdata->imatrixdistr, co2, plant), c.distr);
        const double a = value(processdata->imatrixunc, co2, plant);
        const double variance = c.distr == 1   ? a * a
                                : c.distr == 2 ? a * a / 12
                                : c.distr == 3 ? a * a / 24
                                : c.distr == 4 ? std::expm1(a * a) * sum * sum
                                               : 0;
        EXPECT_NEAR(variance, c.variance, 1e-6 * c.variance + 1e-12);
    }
}

// An entry of amount 0 keeps a spread and notes (an import gives them, the calculation draws
// them): whichever side holds it, in every way a merge adds amounts, the merged entry has the
// variance of the sum (normal sd 0.3 and 0.4: 0.25) and the notes of both.
TEST_F(Merging, AnEntryOfAmount0KeepsItsSpreadAndNotesInEveryMerge)
{
    enum class Way : std::uint8_t { economic, environmental, compartment, subcompartments };
    for (const Way way : {Way::economic, Way::environmental, Way::compartment, Way::subcompartments})
        for (const bool childofzero : {false, true}) {
            SCOPED_TRACE(::testing::Message() << int(way) << (childofzero ? " child of 0" : " parent of 0"));
            project.clearproject();
            const bool economic = way == Way::economic;
            std::int32_t parent = 0, child = 0;
            if (economic) {
                parent = good("steel");
                child = good("steel, recycled");
            } else if (way == Way::environmental) {
                parent = emission("CO2");
                child = emission("carbon dioxide");
            } else {
                parent = flowin("CO2", compartment("air_urban"));
                child = flowin("CO2", compartment("air_rural"));
            }
            const std::int32_t product = good("car"), plant = process("car plant");
            connect(product, plant, 1);
            Tnummatrix& values = economic ? processdata->tmatrix : processdata->imatrix;
            Tcountmatrix& distr = economic ? processdata->tmatrixdistr : processdata->imatrixdistr;
            Tnummatrix& unc = economic ? processdata->tmatrixunc : processdata->imatrixunc;
            Tcountmatrix& info = economic ? processdata->tmatrixinfo : processdata->imatrixinfo;
            Tstrmatrix& com = economic ? processdata->tmatrixcom : processdata->imatrixcom;
            const auto put = [&](std::int32_t flow, float amount, float sd, const std::string& note) {
                if (amount != 0) {
                    if (economic)
                        connect(flow, plant, amount);
                    else
                        emit(flow, plant, amount);
                }
                distr.setelement(flow, plant, 1);
                unc.setelement(flow, plant, sd);
                info.setelement(flow, plant, 1);
                com.setelement(flow, plant, note);
            };
            const float amount = economic ? -2.0F : 2.0F;   // an input of steel, an emission of CO2
            put(parent, childofzero ? amount : 0, 0.3F, "(1,2,1,1,1,1)measured");
            put(child, childofzero ? 0 : amount, 0.4F, "estimated");

            // Nothing goes, so nothing is asked.
            if (way == Way::subcompartments) {
                EXPECT_EQ(mergesubitems('M', nullptr, {}), 1);
            } else {
                const char kind = economic ? 'G' : way == Way::environmental ? 'E' : 'M';
                const std::int32_t c = kind == 'M' ? 3 : child, into = kind == 'M' ? 2 : parent;
                EXPECT_EQ(mergequestion(kind, c, into, 1), "");
                mergeitems(kind, c, into, 1, {});
            }
            EXPECT_FLOAT_EQ(value(values, parent, plant), amount);
            EXPECT_EQ(value(distr, parent, plant), 1);
            EXPECT_NEAR(value(unc, parent, plant), 0.5, 1e-6);
            EXPECT_EQ(value(info, parent, plant), 1);
            EXPECT_EQ(com.getelement(parent, plant), "(1,2,1,1,1,1)measured; estimated");
            if (economic) {
                EXPECT_EQ(economicflows->count, 2);
                EXPECT_EQ(processdata->countfunctionalflows(plant), 1);
            } else if (way == Way::environmental) {
                EXPECT_EQ(environmentalflows->count, 1);
            } else {   // the emptied twin stays a flow, with nothing at the plant
                EXPECT_EQ(value(distr, child, plant), 0);
                EXPECT_EQ(value(unc, child, plant), 0);
                EXPECT_EQ(com.getelement(child, plant), "");
            }
        }
}

// The totals and industries take the same rule; a database of many such places lists eight and
// counts the rest, so that the question stays on the screen.
TEST_F(Merging, TheQuestionNamesEveryPlaceWhereASpreadGoesUpToEight)
{
    const std::int32_t co2 = emission("CO2"), carbondioxide = emission("carbon dioxide");
    totals->insertitem(1);
    totals->item(1).name = "World";
    totaldata->totmatrix.setelement(co2, 1, 4e13F);
    totaldata->totmatrixdistr.setelement(co2, 1, 1);
    totaldata->totmatrixunc.setelement(co2, 1, 1e12F);
    totaldata->totmatrix.setelement(carbondioxide, 1, 1e12F);
    totaldata->totmatrixdistr.setelement(carbondioxide, 1, 2);
    totaldata->totmatrixunc.setelement(carbondioxide, 1, 1e11F);
    for (int k = 1; k <= 10; ++k) {
        const std::int32_t q = process("plant " + std::to_string(k));
        emit(co2, q, 1);
        emit(carbondioxide, q, 1);
        processdata->imatrixdistr.setelement(co2, q, 1);
        processdata->imatrixunc.setelement(co2, q, 0.1F);
        processdata->imatrixdistr.setelement(carbondioxide, q, 3);
        processdata->imatrixunc.setelement(carbondioxide, q, 0.1F);
    }
    const std::int32_t sector = industry("sector");
    industrydata->imatrix.setelement(co2, sector, 2);
    industrydata->imatrix.setelement(carbondioxide, sector, 2);
    industrydata->imatrixdistr.setelement(carbondioxide, sector, 1);   // beside none: carried
    industrydata->imatrixunc.setelement(carbondioxide, sector, 0.5F);

    const std::string question = mergequestion('E', carbondioxide, co2, 1);
    EXPECT_NE(question.find("\n[P1] plant 1: its triangular spread goes, the normal one stays\n"), std::string::npos)
        << question;
    EXPECT_NE(question.find("\n[P8] plant 8: its triangular spread goes, the normal one stays\nand 3 more.\nContinue?"),
              std::string::npos)
        << question;
    EXPECT_EQ(question.find("sector"), std::string::npos) << question;

    mergeitems('E', carbondioxide, co2, 1, {});
    EXPECT_EQ(value(totaldata->totmatrixdistr, co2, 1), 1);
    EXPECT_FLOAT_EQ(value(totaldata->totmatrixunc, co2, 1), 1e12F);
    EXPECT_EQ(value(industrydata->imatrixdistr, co2, sector), 1);
    EXPECT_FLOAT_EQ(value(industrydata->imatrixunc, co2, sector), 0.5F);
}

TEST_F(Merging, ASimpleItemsUsersGoToTheParentTheDefaultRegionIncluded)
{
    const std::int32_t kg = units->findoradd("kg");
    const std::int32_t kilo = units->findoradd("kilogram");
    const std::int32_t g = good("steel", "kilogram");
    attributes->insertitem(1);
    attributes->item(1).unit = kilo;
    mergeitems('U', kilo, kg, 1, {});
    EXPECT_EQ(economicflows->item(g).unit, kg);
    EXPECT_EQ(attributes->item(1).unit, kg);
    EXPECT_EQ(attributes->count, 1);

    const std::int32_t eu = regions->findoradd("Europe");
    const std::int32_t europe = regions->findoradd("EU-27");
    project.defaultregion = europe;
    const std::int32_t p = process("mill");
    processes->item(p).region = europe;
    mergeitems('R', europe, eu, 1, {});
    EXPECT_EQ(project.defaultregion, eu);
    EXPECT_EQ(processes->item(p).region, eu);
}

TEST_F(Merging, RefusesWhatCannotMergeBeforeAnyChange)
{
    good("steel");
    good("iron");
    EXPECT_THROW(mergeitems('G', 1, 1, 1, {}), ERangeError);
    EXPECT_THROW(mergeitems('G', 2, 1, 0, {}), ERangeError);
    EXPECT_THROW(mergeitems('G', 3, 1, 1, {}), ERangeError);
    EXPECT_THROW(mergeitems('P', 2, 1, 1, {}), ERangeError);
    EXPECT_THROW(mergeitems('U', 1, 2, 1, {}), ERangeError);   // "-" is never merged away
    EXPECT_EQ(economicflows->count, 2);
}

TEST_F(Merging, ACompartmentsFlowsEmptyIntoTheirFirstTwin)
{
    const std::int32_t air = compartment("air");
    const std::int32_t urban = compartment("air, urban");
    const std::int32_t a1 = flowin("NOx", air);
    const std::int32_t a2 = flowin("NOx", air);   // a second twin: left alone
    const std::int32_t u = flowin("NOx", urban);
    const std::int32_t other = flowin("NOx", urban, "g");   // another unit: no twin
    const std::int32_t p = process("truck");
    categories->insertitem(1);
    categories->insertitem(2);
    emit(a1, p, 1);
    emit(u, p, 2);
    categorydata->cmatrix.setelement(1, a1, 1);
    categorydata->cmatrix.setelement(1, u, 3);
    categorydata->cmatrix.setelement(2, a1, 2);
    categorydata->cmatrix.setelement(2, u, 7);
    answers = {{FactorChoice::largest, true}};

    mergeitems('M', urban, air, 1, decision());

    EXPECT_EQ(asked.size(), 1u);   // remembered for the rest of the pair
    EXPECT_EQ(value(processdata->imatrix, a1, p), 3);
    EXPECT_EQ(value(processdata->imatrix, a2, p), 0);
    EXPECT_EQ(value(processdata->imatrix, u, p), 0);
    EXPECT_EQ(value(categorydata->cmatrix, 1, a1), 3);
    EXPECT_EQ(value(categorydata->cmatrix, 2, a1), 7);
    EXPECT_EQ(value(categorydata->cmatrix, 1, u), 0);
    EXPECT_EQ(environmentalflows->count, 4);   // the emptied twin stays a flow
    EXPECT_EQ(environmentalflows->item(u).compartment, air);
    EXPECT_EQ(environmentalflows->item(other).compartment, air);
    EXPECT_EQ(compartments->count, 2);
}

TEST_F(Merging, SubclassesShareTheirBase)
{
    for (const char* name : {"materials_plastics", "materials_natural", "energy", "energy_x", "materials"})
        klasses->findoradd(name);
    const std::int32_t pvc = good("pvc");
    economicflows->item(pvc).klass = 3;   // materials_natural
    const std::int32_t coal = good("coal");
    economicflows->item(coal).klass = 5;   // energy_x
    const std::int32_t wood = good("wood");
    economicflows->item(wood).klass = 6;   // materials without "_": never merged
    ::status->modified = false;

    EXPECT_EQ(mergesubitemsmessage('K'), "Merging 5 classes");
    EXPECT_EQ(mergesubitems('K', nullptr, {}), 2);

    EXPECT_EQ(names(*klasses), (std::vector<std::string>{"-", "materials", "energy", "materials"}));
    EXPECT_EQ(economicflows->item(pvc).klass, 2);
    EXPECT_EQ(economicflows->item(coal).klass, 3);
    EXPECT_EQ(economicflows->item(wood).klass, 4);
    EXPECT_TRUE(::status->modified);
}

TEST_F(Merging, SubcompartmentsMergeTheirTwinsAndCancelKeepsWhatIsDone)
{
    const std::int32_t urban = compartment("air_urban");
    const std::int32_t rural = compartment("air_rural");
    const std::int32_t fresh = compartment("water_fresh");
    const std::int32_t sea = compartment("water_sea");
    const std::int32_t u = flowin("NOx", urban);
    const std::int32_t r = flowin("NOx", rural);
    flowin("P", fresh);
    const std::int32_t s = flowin("P", sea);
    const std::int32_t p = process("truck");
    emit(u, p, 1);
    emit(r, p, 2);

    // Cancel before the second group: the air compartments are merged, the water ones stay.
    struct CancelAt : ProgressReporter {
        int polls = 0, at = 0;
        void processmessages() override
        {
            if (++polls == at) requestcancel();
        }
    } progress;
    progress.showcancel();
    progress.polls = 0;
    progress.at = 2;   // polled before "air_urban" and "water_fresh"; "air_rural" is merged away
    EXPECT_EQ(mergesubitems('M', &progress, {}), 1);

    EXPECT_EQ(value(processdata->imatrix, u, p), 3);
    EXPECT_EQ(value(processdata->imatrix, r, p), 0);
    EXPECT_EQ(environmentalflows->item(r).compartment, urban);
    EXPECT_EQ(names(*compartments), (std::vector<std::string>{"-", "air", "water_fresh", "water_sea"}));
    EXPECT_EQ(environmentalflows->item(s).compartment, 4);
}

}  // namespace

// A plant [P1] makes 10 heat [G1] and 2 of its electricity [G2], a surplus or substituted by 3
// heat each, and takes 0.5 grid electricity [G3]. Merged into its electricity, the grid's is
// netted out: 1.5 electricity, which stays a surplus or substituted as it was, and the question
// has nothing to say of the plant.
TEST_F(Merging, AParentOutputThatTakesTheChildsInputKeepsItsMark)
{
    for (const std::uint8_t method : {allocationsurplus, allocationsubstitution}) {
        SCOPED_TRACE(int(method));
        project.clearproject();
        const std::int32_t heat = good("heat"), own = good("electricity"), grid = good("grid electricity");
        const std::int32_t plant = process("plant");
        connect(heat, plant, 10);
        connect(own, plant, 2);
        connect(grid, plant, -0.5F);
        processes->item(plant).allocationmethod = method;
        if (method == allocationsurplus) {
            allocationdata->truncate.setelement(own, plant, 1);
        } else {
            allocationdata->equivalentflow.setelement(own, plant, heat);
            allocationdata->processexchange.setelement(own, plant, 3);
        }
        EXPECT_TRUE(mergeallocationchanges(grid, own, 1).empty());
        mergeitems('G', grid, own, 1, {});
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, own, plant), 1.5F);
        EXPECT_EQ(processes->item(plant).allocationmethod, method);
        EXPECT_EQ(value(allocationdata->truncate, own, plant), method == allocationsurplus ? 1 : 0);
        EXPECT_EQ(value(allocationdata->equivalentflow, own, plant), method == allocationsurplus ? 0 : heat);
        EXPECT_FLOAT_EQ(value(allocationdata->processexchange, own, plant), method == allocationsurplus ? 1 : 3);
    }
}
