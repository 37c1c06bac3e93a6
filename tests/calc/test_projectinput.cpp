// The calculation on a project held in the lists and data objects.
#include "calc/projectinput.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"

#include <gtest/gtest.h>

namespace {

class ProjectInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installcalculation(); }

    // P1 makes G1 ("steel") from 0.5 G2; P2 makes G2; G3 has no producer. Both emit E1; the
    // alternative asks for one G1. C1 characterises E1 by 2, selected by family F1.
    ProjectInput()
    {
        for (int i = 1; i <= 3; ++i) economicflows->insertitem(i);
        economicflows->items[0].name = "steel";
        environmentalflows->insertitem(1);
        for (int i = 1; i <= 2; ++i) processes->insertitem(i);
        processes->items[0].name = "steel making";
        alternatives->insertitem(1);
        categories->insertitem(1);
        families->insertitem(1);
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->tmatrix.setelement(2, 1, -0.5);
        processdata->tmatrix.setelement(3, 1, -4);
        processdata->tmatrix.setelement(2, 2, 1);
        processdata->imatrix.setelement(1, 1, 2);
        processdata->imatrix.setelement(1, 2, 1);
        alternativedata->fmatrix.setelement(1, 1, 1);
        categorydata->cmatrix.setelement(1, 1, 2);
        familydata->categoryselect.setelement(1, 1, true);
        familydata->weightmatrix.setelement(1, 1, 1);
        familydata->totalmatrix.setelement(1, 1, 5);
        familydata->currentfamily = 1;
    }

    Tprojectdata project;
};

}  // namespace

TEST_F(ProjectInput, TheProjectObjectMakesTheCalculationAndItSolvesTheProject)
{
    ASSERT_NE(trans, nullptr);
    ASSERT_NE(results, nullptr);
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    // G3 has no producer: cut off automatically, no row.
    EXPECT_EQ(economicflows->items[2].cutoff, 2);
    EXPECT_EQ(trans->rows, 2U);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(2)), 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->inventory.getelement(1)), 2.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->characterised.getelement(1)), 5.0F);
    EXPECT_FLOAT_EQ(results->weightedindex, 1.0F);
    EXPECT_EQ(trans->getcolumnname(1), "steel making");
    EXPECT_EQ(trans->getrowname(1), "steel");
    results->computecutoffflows();
    EXPECT_FLOAT_EQ(static_cast<float>(results->cutoffflows.getelement(3)), -4.0F);
}

TEST_F(ProjectInput, ListChangesReachTheDoneFlags)
{
    results->solve(1);
    ASSERT_TRUE(trans->dimensioned);
    economicflows->insertitem(4);
    EXPECT_FALSE(trans->dimensioned);
    results->solve(1);
    EXPECT_EQ(results->solved, 1);
    EXPECT_TRUE(trans->dimensioned);

    // A substitution read from the allocation fields: P2 also delivers G4, counted as 3 G1.
    processdata->tmatrix.setelement(4, 2, 1);
    processes->items[1].allocationmethod = 3;
    allocationfields->equivalentflow.setelement(4, 2, 1);
    allocationfields->processexchange.setelement(4, 2, 3);
    trans->reset();
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_EQ(trans->rowindex.getelement(4), trans->rowindex.getelement(1));
    EXPECT_FLOAT_EQ(static_cast<float>(trans->technologymatrix.getelement(1, 2)), 3.0F);
}
