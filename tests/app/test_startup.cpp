// Start-up with a project on the command line: it is read, and it solves.
#include "app/startup.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <string>

TEST(startprogram, OpensTheProjectOfTheCommandLineReadyToSolve)
{
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    const std::string file = std::string(KAVLA_TEST_DATA_DIR) + "/project/golden-5.1.lca";
    startprogram({"/usr/bin/kavla", file});
    ASSERT_NE(projectdata, nullptr);
    EXPECT_EQ(projectdata->project.filename, file);
    ASSERT_NE(trans, nullptr);
    ASSERT_NE(results, nullptr);
    // The project asks for the pseudo-inverse of A = (1 0): P1 makes G1 and the G2 it
    // partitions away. The normal equations cannot invert a wide A; the SVD can.
    projectdata->pseudoinversionmethod = 1;
    results->solve(1);
    EXPECT_EQ(results->solved, 2);
    ASSERT_EQ(trans->columns, 2U);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(1)), 1.0F);
    stopprogram();
    EXPECT_EQ(projectdata, nullptr);
    EXPECT_EQ(trans, nullptr);
}
