// One factorisation for many right-hand sides.
#include "calc/factorcache.h"

#include <gtest/gtest.h>

#include <vector>

// Takes one lower triangular 2 by 2 matrix through factorising, solving, refactorising and failure
// on a single cache, so each step starts from the state the step before left.
TEST(FactorCache, SolvesBothWaysAndReportsASingularMatrixWithoutThrowing)
{
    Tnummatrix a;
    a.setstorageform(2);
    a.setcapacity(2, 2);
    a.setsize(2, 2);
    a.setelement(1, 1, 1);
    a.setelement(2, 1, -0.5);
    a.setelement(2, 2, 1);
    FactorCache cache;
    EXPECT_EQ(cache.factorise(a).failureflag, 0);
    std::vector<double> x(2);
    // Row 2 reads -0.5 x 1 + x2 = 0, hence 0.5.
    ASSERT_TRUE(cache.solve(std::vector<double>{1, 0}, x));
    EXPECT_DOUBLE_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    ASSERT_TRUE(cache.solve(std::vector<double>{0, 1}, x, true));   // A^T x = (0, 1)
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(x[1], 1);

    a.setelement(2, 1, -0.25);   // new values, same pattern
    EXPECT_EQ(cache.refactorise(a).failureflag, 0);
    ASSERT_TRUE(cache.solve(std::vector<double>{1, 0}, x));
    EXPECT_DOUBLE_EQ(x[1], 0.25);

    a.setelement(2, 2, 0);
    a.setelement(1, 2, 0);
    a.setelement(2, 1, 0);   // second row and column empty
    // The failure is told by flag 1, and after it solve returns false instead of using the earlier
    // factors.
    EXPECT_EQ(cache.factorise(a).failureflag, 1);
    EXPECT_FALSE(cache.factorised());
    EXPECT_FALSE(cache.solve(std::vector<double>{1, 0}, x));

    cache.drop();
    EXPECT_EQ(cache.size(), 0U);
}
