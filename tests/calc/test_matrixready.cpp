// What the result windows ask before they show a matrix, on the 2 x 2 chain system
// A = [[1, 0], [-0.5, 1]] with one unit of G1 demanded: s = (1, 0.5).
#include "calc/matrixready.h"

#include "tests/calc/resultfixture.h"

#include <gtest/gtest.h>

namespace {

// Checks that makematrixready does just the work a page needs and reports whether it can be shown.
// Each test starts from the chain system, changes it if needed, asks for a matrix and variety, and
// then looks at both the answer and the shared state in results, trans and projectdata. That state
// matters because the call may build or solve, yet must leave the completeness option as it was.
class MatrixReady : public ResultFixture {
protected:
    void SetUp() override { chain(); }
};

TEST_F(MatrixReady, ScaledSolvesTheAlternativeAndTransformedBuildsItsDemand)
{
    EXPECT_EQ(makematrixready(MatrixKind::technology, variety::scaled, 1).readiness, MatrixReadiness::ready);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(2)), 0.5F);
    // Dropping the first solve lets the last check show that the transformed page builds the
    // demand without solving.
    results->clear();
    EXPECT_EQ(makematrixready(MatrixKind::technology, variety::transformed, 1).readiness, MatrixReadiness::ready);
    EXPECT_TRUE(trans->technologybuilt);
    EXPECT_FLOAT_EQ(static_cast<float>(trans->finaldemand.getelement(1)), 1.0F);
    EXPECT_EQ(results->solved, 0);   // building is not solving
}

TEST_F(MatrixReady, TheWholeInverseUnderPartialCompletenessLeavesTheOptionAsItWas)
{
    ASSERT_FALSE(projectdata->completeness);
    EXPECT_EQ(makematrixready(MatrixKind::intensity, variety::scaled, 1).readiness, MatrixReadiness::ready);
    EXPECT_TRUE(results->intensitybuilt);
    EXPECT_FALSE(projectdata->completeness);
}

TEST_F(MatrixReady, AnUnsolvableSystemHasNoSolution)
{
    // A becomes [[1, 1], [0, 0]]: both processes make G1 and the row of G2 is empty, so it has no
    // inverse.
    tm.setelement(2, 2, 0);   // G2 is made by nobody
    tm.setelement(2, 1, 0);
    tm.setelement(1, 2, 1);
    for (const int v : {variety::scaled, variety::inverted}) {
        SCOPED_TRACE(v);
        results->clear();
        EXPECT_EQ(makematrixready(MatrixKind::technology, v, 1).readiness, MatrixReadiness::nosolution);
        EXPECT_EQ(results->solved, 0);
        EXPECT_FALSE(projectdata->completeness);
    }
    // The original data needs no solution, so it can be shown even for this system.
    EXPECT_EQ(makematrixready(MatrixKind::technology, variety::original, 1).readiness, MatrixReadiness::ready);
}

TEST_F(MatrixReady, TheWholeInverseOfALargeSystemIsAskedForFirst)
{
    constexpr std::uint32_t n = 5001;   // just above the dense-inverse limit
    lists(n, 1, n);
    for (std::uint32_t i = 1; i <= n; ++i) tm.setelement(i, i, 1);
    const MatrixPreparation asked = makematrixready(MatrixKind::technology, variety::inverted, 0);
    EXPECT_EQ(asked.readiness, MatrixReadiness::askfirst);
    EXPECT_EQ(asked.question.rfind("The inverse of the technology matrix (5001 x 5001)", 0), 0u);
    EXPECT_EQ(results->solved, 0);   // nothing computed before the answer
}

}  // namespace
