// Dimensioning and building of the system matrices.
#include "calc/trans.h"

#include "calc/results.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/calc/calcfixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using Dimension = CalcFixture;

TEST_F(Dimension, PartitionedProcessGetsOneLetteredColumnPerFunctionalFlow)
{
    // P1 single output; P2 partitioned with three outputs (G2, G3, and the waste W4 it treats).
    lists(5, 0, 2);
    in.flowkind = {0, 0, 0, 1, 0};
    in.allocationmethod = {1, 5};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    tm.setelement(3, 2, 2);
    tm.setelement(4, 2, -1);
    tm.setelement(5, 2, -3);   // an input: not functional
    trans->dimension();
    EXPECT_EQ(trans->columns, 4U);
    const std::vector<std::string> labels = {"[P1]", "[P2a]", "[P2b]", "[P2c]"};
    for (std::uint32_t j = 1; j <= 4; ++j) EXPECT_EQ(trans->getcolumnlabel(j), labels[j - 1]);
    EXPECT_EQ(trans->columnindex.getelement(2), 2);
    EXPECT_EQ(trans->getrowlabel(4), "[W4]");
    Ttrans::ColumnItem item = trans->columnitem(4);
    EXPECT_EQ(item.kind, 'P');
    EXPECT_EQ(item.number, 2);
    EXPECT_EQ(item.output, 3);
    EXPECT_EQ(trans->getfunctionalflow(2, 3), 4);
    EXPECT_EQ(trans->getfunctionalflow(2, 4), 0);
}

TEST_F(Dimension, MethodThatNoLongerFitsBecomesNoneAndMarksTheProjectModified)
{
    // P1 partitioned with one functional flow in the system; P2 substitution with one that is cut off.
    lists(2, 0, 2);
    in.allocationmethod = {4, 3};
    in.flowcutoff = {1, 0};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    std::vector<std::pair<std::int32_t, std::uint8_t>> written;
    in.setallocationmethod = [&](std::int32_t p, std::uint8_t m) { written.emplace_back(p, m); };
    status->modified = false;
    trans->dimension();
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(written, (std::vector<std::pair<std::int32_t, std::uint8_t>>{{1, 1}, {2, 1}}));
    EXPECT_EQ(trans->columns, 1U);   // P1 unlettered; P2 has no functional flow in the system
    EXPECT_EQ(trans->getcolumnlabel(1), "[P1]");
    EXPECT_EQ(trans->columnindex.getelement(2), 0);

    status->modified = false;
    trans->dimension();   // nothing left to change
    EXPECT_FALSE(status->modified);
}

TEST_F(Dimension, FlowsOutsideTheSystemGetNoRowAndSubstitutedFlowsShareTheirEquivalentsRow)
{
    // G1 in; G2 cut off by hand; G3 automatically; G4 surplus; G5 counts as G1; G6 counts as G2.
    lists(6, 0, 1);
    in.flowcutoff = {1, 0, 2, 1, 1, 1};
    in.truncated = {0, 0, 0, 1, 0, 0};
    in.equivalentflow = {0, 0, 0, 0, 1, 2};
    tm.setelement(1, 1, 1);
    trans->dimension();
    EXPECT_EQ(trans->rows, 1U);
    const std::vector<std::int32_t> rowof = {1, 0, 0, 0, 1, 0};
    for (std::uint32_t e = 1; e <= 6; ++e) EXPECT_EQ(trans->rowindex.getelement(e), rowof[e - 1]) << "G" << e;
    // G6's amounts cannot enter the system: that is reported, not dropped in silence.
    ASSERT_EQ(trans->unplacedsubstitutions.size(), 1U);
    EXPECT_EQ(trans->unplacedsubstitutions[0],
              "economic flow [G6] counts as economic flow [G2], which has no row in the system: its amounts are left out");
}

// Each alternative Ak demands one unit of Gk. Whatever keeps a flow out of the system, a demand
// on it reaches no process and is listed with the cause: G2 is cut off by hand though P2 makes
// it; G3 is cut off by hand (as "Automatic" unticked leaves a flow) and nothing makes it, so a
// process that comes to make it would not bring it back; G4 is cut off automatically; G5 is the
// surplus of P3; G6 counts as G3, which has no row. G7 counts as G1 and shares its row, so A1 and
// A7 lose nothing; A8 is inactive and no part of the system.
TEST_F(Dimension, EveryDemandOnAFlowWithoutARowIsListedWithWhatKeepsTheFlowOut)
{
    lists(7, 0, 3, 8);
    in.flowcutoff = {1, 0, 0, 2, 1, 1, 1};
    in.truncated = {0, 0, 0, 0, 1, 0, 0};
    in.truncated_by = {0, 0, 0, 0, 3, 0, 0};
    in.equivalentflow = {0, 0, 0, 0, 0, 3, 1};
    in.allocationmethod = {1, 1, 2};
    in.alternativeactive = {1, 1, 1, 1, 1, 1, 1, 0};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    tm.setelement(1, 3, 1);
    tm.setelement(5, 3, 0.5);
    for (std::uint32_t k = 1; k <= 7; ++k) fm.setelement(k, k, 1);
    fm.setelement(4, 8, 1);
    trans->dimension();
    struct Dropped {
        std::uint32_t alternative;
        std::int32_t flow;
        DropCause cause;
        std::int32_t other;
    };
    const Dropped expected[] = {{2, 2, DropCause::cutbyhand, 0},
                                {3, 3, DropCause::cutbyhandunmade, 0},
                                {4, 4, DropCause::noproducer, 0},
                                {5, 5, DropCause::truncated, 3},
                                {6, 6, DropCause::substitution, 3}};
    ASSERT_EQ(trans->dropped_demands.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const DroppedDemand& d = trans->dropped_demands[i];
        EXPECT_EQ(d.alternative, expected[i].alternative);
        EXPECT_EQ(d.flow, expected[i].flow);
        EXPECT_EQ(d.cause, expected[i].cause);
        EXPECT_EQ(d.other, expected[i].other);
    }
    EXPECT_EQ(dropped_flows(*trans, 5), std::vector<std::string>{
                                            "economic flow [G5] is truncated by the surplus allocation of process [P3]"});
    EXPECT_EQ(dropped_flows(*trans, 3),
              std::vector<std::string>{"economic flow [G3] is cut off by hand and comes from no process"});
    EXPECT_TRUE(dropped_flows(*trans, 7).empty());
    const std::string message = dropped_demands_message(*trans);
    EXPECT_NE(message.find("\n* a flow cut off by hand that comes from no process: add a process that provides it and "
                           "put the flow back in the system (Uncut in the Cut-off window), or change the reference "
                           "flows of the alternative"),
              std::string::npos);
}

// A1 demands 1 of G1 and 2 of industry I1, each of which the system serves only while its block
// is on: the process block (A11) for an economic flow, the industry block (A22) for an industry.
TEST_F(Dimension, ADemandOnABlockThatIsOffIsListedWithTheBlock)
{
    lists(1, 0, 1, 1, 1);
    tm.setelement(1, 1, 1);
    fm.setelement(1, 1, 1);
    ym.setelement(1, 1, 2);
    struct Case {
        bool a11, a22;
        std::vector<std::string> dropped;
    };
    const Case cases[] = {
        {true, false, {"industry [I1] has no row while the industry block (A22) is off"}},
        {false, true, {"economic flow [G1] has no row while the process block (A11) is off"}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a11 << c.a22);
        in.blockA11 = c.a11;
        in.blockA22 = c.a22;
        trans->dimension();
        EXPECT_EQ(dropped_flows(*trans, 1), c.dropped);
        const std::string message = dropped_demands_message(*trans);
        EXPECT_EQ(message.find("switch the block A11 on") != std::string::npos, !c.a11);
        EXPECT_EQ(message.find("switch the block A22 on") != std::string::npos, !c.a22);
    }
}

// Twelve alternatives demand flows no process makes (as "Create all alternatives" makes them on a
// database): the box lists eight and counts the rest, so that its OK button stays on the screen.
TEST_F(Dimension, ManyDroppedDemandsAreListedUpToEightAndCounted)
{
    lists(13, 0, 1, 12);
    in.flowcutoff.assign(13, 2);   // cut off automatically: no process makes them
    in.flowcutoff[0] = 1;
    in.alternativeactive.assign(12, 1);
    tm.setelement(1, 1, 1);
    for (std::uint32_t a = 1; a <= 12; ++a) fm.setelement(a + 1, a, 1);
    trans->dimension();
    ASSERT_EQ(trans->dropped_demands.size(), 12U);
    const std::string message = dropped_demands_message(*trans);
    std::size_t listed = 0;
    for (std::size_t at = message.find("\n* alternative "); at != std::string::npos;
         at = message.find("\n* alternative ", at + 1))
        ++listed;
    EXPECT_EQ(listed, 8U);
    EXPECT_NE(message.find("economic flow [G9] comes from no process\n* and 4 more\nWhat to do:"), std::string::npos)
        << message;
}

TEST_F(Dimension, IndustriesFollowTheProcessPartOrStandAlone)
{
    lists(2, 1, 2, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    in.blockA22 = true;
    trans->dimension();
    EXPECT_EQ(trans->rows, 4U);
    EXPECT_EQ(trans->columnindex.getelement(2 + 2), 4);   // after both listed processes
    EXPECT_EQ(trans->rowindex.getelement(2 + 1), 3);
    EXPECT_EQ(trans->getrowlabel(4), "[I2]");

    // Without the process block the industries are rows and columns 1, 2, and B and f still
    // place them there although processes and flows are listed.
    in.blockA11 = false;
    im.setelement(1, 1, 5);
    iim.setelement(1, 2, 7);
    ym.setelement(2, 1, 3);
    fm.setelement(1, 1, 9);
    trans->dimension();
    EXPECT_EQ(trans->rows, 2U);
    EXPECT_EQ(trans->columns, 2U);
    EXPECT_EQ(trans->columnindex.getelement(2 + 1), 1);
    EXPECT_EQ(trans->rowindex.getelement(2 + 2), 2);
    EXPECT_EQ(trans->processcount, 0U);
    trans->buildinterventionmatrix();
    trans->setfinaldemand(1);
    EXPECT_EQ(trans->interventionmatrix.getelement(1, 2), 7);
    EXPECT_EQ(trans->interventionmatrix.getelement(1, 1), 0);
    EXPECT_EQ(trans->finaldemand.getelement(2), 3);
    EXPECT_EQ(trans->finaldemand.getelement(1), 0);

    in.blockA22 = false;   // neither block: nothing at all
    trans->dimension();
    EXPECT_EQ(trans->rows, 0U);
    EXPECT_EQ(trans->columns, 0U);
}

TEST_F(Dimension, AlternativesAndCategoriesAreNumberedAmongTheActiveAndSelected)
{
    lists(1, 1, 1, 4);
    tm.setelement(1, 1, 1);
    in.alternativeactive = {1, 0, 1, 0};
    in.currentalternative = 4;   // inactive: the last active one before it
    in.categories = 3;
    in.currentfamily = 1;
    in.categoryselected = {0, 1, 1};
    trans->dimension();
    EXPECT_EQ(trans->activealternatives, 2U);
    EXPECT_EQ(trans->currentalternative, 2U);
    EXPECT_EQ(trans->getalternativelabel(2), "[A3]");
    EXPECT_EQ(trans->getalternativelabel(3), "");
    EXPECT_EQ(trans->categories, 2U);
    EXPECT_EQ(trans->getcategorylabel(1), "[C2]");

    in.currentfamily = 0;   // no family: no categories
    trans->dimension();
    EXPECT_EQ(trans->categories, 0U);
}

using Build = CalcFixture;

TEST_F(Build, IndustryTableEntersAsIdentityMinusCoefficientsAndProcessInputsAsThey)
{
    lists(1, 0, 1, 0, 2);
    in.blockA21 = in.blockA22 = true;
    in.exchangerate = {2};   // never applied to industry inputs
    tm.setelement(1, 1, 1);
    itm.setelement(1, 1, 0.2);
    itm.setelement(2, 1, 0.1);
    hm.setelement(2, 1, -5);
    trans->dimension();
    trans->buildtechnologymatrix();
    const Tnummatrix& a = trans->technologymatrix;
    EXPECT_FLOAT_EQ(static_cast<float>(a.getelement(2, 2)), 0.8F);
    EXPECT_FLOAT_EQ(static_cast<float>(a.getelement(3, 2)), -0.1F);
    EXPECT_FLOAT_EQ(static_cast<float>(a.getelement(3, 3)), 1.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(a.getelement(3, 1)), -5.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(a.getelement(1, 1)), 2.0F);
}

// G3 substitutes G1 at rate 2 and shares its row: its entries are doubled and added there,
// though they come after G2's in each column. In P2 they cancel G1's own entry, and a sum of 0
// stores nothing.
TEST_F(Build, SubstitutedEntriesAddUpOnTheRowOfTheirEquivalentFlow)
{
    lists(3, 0, 2);
    in.equivalentflow = {0, 0, 1};
    in.exchangerate = {1, 1, 2};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -0.25);
    tm.setelement(3, 1, 0.5);
    tm.setelement(1, 2, 1);
    tm.setelement(2, 2, 1);
    tm.setelement(3, 2, -0.5);
    trans->dimension();
    trans->buildtechnologymatrix();
    const Tnummatrix& a = trans->technologymatrix;
    ASSERT_EQ(trans->rows, 2U);
    EXPECT_EQ(a.getelement(1, 1), 2);   // 1 + 0.5 x 2
    EXPECT_EQ(a.getelement(2, 1), -0.25);
    EXPECT_FALSE(a.isnonzero(1, 2));    // 1 - 0.5 x 2
    EXPECT_EQ(a.getelement(2, 2), 1);
    EXPECT_EQ(a.countnonzero(), 3U);
    std::vector<std::uint32_t> rows;   // visited row by row as any matrix is
    a.forEachEntry([&rows](std::uint32_t i, std::uint32_t, long double) { rows.push_back(i); });
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{1, 2, 2}));
}

TEST_F(Build, RebuildHoldsTheNewValuesOnly)
{
    lists(2, 0, 2);
    in.equivalentflow = {0, 0};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -0.5);
    tm.setelement(2, 2, 1);
    trans->dimension();
    trans->buildtechnologymatrix();
    tm.setelement(2, 1, -0.25);
    trans->buildtechnologymatrix();
    EXPECT_FLOAT_EQ(static_cast<float>(trans->technologymatrix.getelement(2, 1)), -0.25F);
    EXPECT_FALSE(trans->hasemptyrowcolumn());
    tm.setelement(2, 1, 0);
    tm.setelement(2, 2, 0);
    tm.setelement(1, 2, 1);   // G2 now has no entry: an empty row
    trans->buildtechnologymatrix();
    EXPECT_TRUE(trans->hasemptyrowcolumn());
}

TEST_F(Build, PartitionedProcessSharesEveryEntryAndRecomputesItsFactorsFirst)
{
    // Outputs G1, G2 of P1 with factors 0.7 / 0.3 on the input of 10 G3 and on 4 E1.
    lists(3, 1, 1);
    in.allocationmethod = {5};
    in.flowcutoff = {1, 1, 0};
    tm.setelement(1, 1, 2);
    tm.setelement(2, 1, 3);
    tm.setelement(3, 1, -10);
    im.setelement(1, 1, 4);
    std::vector<std::pair<std::int32_t, std::int32_t>> applied;
    in.applybasis = [&](std::int32_t p, std::int32_t w) {
        applied.emplace_back(p, w);
        factors = {{{'G', 1, 1, 1}, 1}, {{'G', 2, 1, 2}, 1}, {{'G', 3, 1, 1}, 0.7F}, {{'G', 3, 1, 2}, 0.3F},
                   {{'E', 1, 1, 1}, 0.7F}, {{'E', 1, 1, 2}, 0.3F}};
    };
    trans->dimension();
    trans->buildtechnologymatrix();
    trans->buildinterventionmatrix();
    EXPECT_EQ(applied, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}}));
    const Tnummatrix& a = trans->technologymatrix;
    EXPECT_EQ(a.getelement(1, 1), 2);
    EXPECT_EQ(a.getelement(1, 2), 0);
    EXPECT_EQ(a.getelement(2, 2), 3);
    EXPECT_FLOAT_EQ(static_cast<float>(trans->interventionmatrix.getelement(1, 1)), 2.8F);
    EXPECT_FLOAT_EQ(static_cast<float>(trans->interventionmatrix.getelement(1, 2)), 1.2F);
    programsettings->outputtext = "output of ";
    in.itemtext = [](char kind, std::int32_t item, ItemText) { return std::string(1, kind) + std::to_string(item); };
    EXPECT_EQ(trans->getcolumnfunctions(1), "G1");
    EXPECT_EQ(trans->getrowproducers(2), "P1; output of G2");
    programsettings->includelabels = true;
    EXPECT_EQ(trans->getcolumndisplayname(2), "[P1b] P1; output of G2");
    EXPECT_EQ(trans->getcolumnname(2), "P1; output of G2");
}

TEST_F(Build, AccessorsCountFunctionalRowsAndReadCategoryOrientation)
{
    // P1 delivers G1 and treats the waste W2 (method none): two functional rows.
    lists(3, 2, 2);
    in.flowkind = {0, 1, 0};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -1);
    tm.setelement(3, 2, 1);
    in.categories = 3;
    in.currentfamily = 1;
    in.categoryselected = {1, 1, 1};
    cm.setelement(1, 1, -1);
    cm.setelement(2, 1, -1);
    cm.setelement(2, 2, 3);
    trans->dimension();
    trans->buildtechnologymatrix();
    trans->buildcharacterisationmatrix();
    EXPECT_EQ(trans->getcolumnfunctions(1), "2");
    EXPECT_EQ(trans->getcolumnfunctions(2), "[G3]");
    EXPECT_EQ(trans->getrowproducers(2), "[P1]");
    EXPECT_EQ(trans->getcategoryorientation(1), "resource-oriented");
    EXPECT_EQ(trans->getcategoryorientation(2), "mixed");
    EXPECT_EQ(trans->getcategoryorientation(3), "none");
}

TEST_F(Build, FamilyWithoutTotalSetOrSelectionGivesZeroTotalsAndEmptyFactors)
{
    lists(1, 2, 1);
    tm.setelement(1, 1, 1);
    tot.setelement(1, 1, 10);
    tot.setelement(2, 1, 5);
    method();   // two selected categories, no total set
    trans->dimension();
    trans->buildnormalisationtotals();
    EXPECT_EQ(trans->normalisationtotals.length, 2U);
    EXPECT_FALSE(trans->normalisationtotals.isnonzero(1) || trans->normalisationtotals.isnonzero(2));
    in.totalset = 1;
    trans->buildnormalisationtotals();
    EXPECT_EQ(trans->normalisationtotals.getelement(2), 5);

    in.categoryselected = {0, 0};
    trans->dimension();
    trans->buildcharacterisationmatrix();
    trans->buildweights();
    EXPECT_EQ(trans->categories, 0U);
    EXPECT_EQ(trans->characterisationmatrix.usedrows, 0U);
    EXPECT_EQ(trans->weights.length, 0U);
}

TEST_F(Dimension, NoFunctionalFlowInTheSystemGivesNoColumns)
{
    // P1's only output G1 is cut off by hand; G2, an input, keeps its row.
    lists(2, 0, 1);
    in.flowcutoff = {0, 1};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -1);
    trans->dimension();
    EXPECT_EQ(trans->columns, 0U);
    EXPECT_EQ(trans->rows, 1U);
    EXPECT_EQ(trans->columnindex.getelement(1), 0);
}

TEST_F(Dimension, AccessorsRefuseRowsAndColumnsOutsideTheSystem)
{
    lists(1, 0, 1, 3);
    tm.setelement(1, 1, 1);
    in.alternativeactive = {1, 0, 1};
    trans->dimension();
    trans->buildtechnologymatrix();
    for (const std::uint32_t outside : {0U, 2U}) {
        SCOPED_TRACE(outside);
        EXPECT_THROW(trans->getcolumnlabel(outside), ERangeError);
        EXPECT_THROW(trans->getcolumnname(outside), ERangeError);
        EXPECT_THROW(trans->getcolumnfunctions(outside), ERangeError);
        EXPECT_THROW(trans->getrowlabel(outside), ERangeError);
        EXPECT_THROW(trans->getrowproducers(outside), ERangeError);
    }
    // Active number 0 is the number of every inactive alternative: the first of them answers.
    EXPECT_EQ(trans->getalternativedisplayname(0), "[A2]");
    EXPECT_EQ(trans->getalternativedisplayname(3), "");
}
