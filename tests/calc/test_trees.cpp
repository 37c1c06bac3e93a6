// Upstream and downstream trees, from the data and from the calculated system.
#include "calc/trees.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "tests/calc/calcfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tree as indented lines, two blanks per level.
std::string outline(const TreeNode& node, int level = 0)
{
    std::string text;
    for (const auto& child : node.children) {
        text += std::string(2 * level, ' ') + child->text + "\n";
        text += outline(*child, level + 1);
    }
    return text;
}

class Trees : public CalcFixture {
protected:
    // P1 makes G1 from G2; P2 makes G2 from nothing; P3 takes G1 (a user of P1's output).
    Trees()
    {
        lists(2, 0, 3);
        tm.setelement(1, 1, 1);
        tm.setelement(2, 1, -1);
        tm.setelement(2, 2, 1);
        tm.setelement(1, 3, -1);
        fm.setelement(1, 1, 1);
    }
};

}  // namespace

TEST_F(Trees, FromDataAlternativeWithOnlyOutputsGetsOnlyAnUpstreamGroup)
{
    TreeNode root;
    buildconnectiontree(root, false, true, 2, 1, 1);
    EXPECT_EQ(outline(root), "upstream\n"
                             "  [G1]\n"
                             "    [P1]\n"
                             "      upstream\n"
                             "        [G2]\n"
                             "          [P2]\n"
                             "      downstream\n"
                             "        [G1]\n"
                             "          [P3]\n");
}

TEST_F(Trees, DepthLimitAndDirectionBoundTheBranches)
{
    TreeNode atlimit;
    addconnectionnodes(atlimit, 0, false, true, 1, 1, 1);   // the first level only, no expansion
    EXPECT_EQ(outline(atlimit), "upstream\n  [G2]\n    [P2]\ndownstream\n  [G1]\n    [P3]\n");
    TreeNode noinputs;
    addconnectionnodes(noinputs, -1, false, true, 3, 1, 2);
    EXPECT_EQ(outline(noinputs), "");
    TreeNode down;
    addconnectionnodes(down, 1, false, true, 1, 1, 1);
    EXPECT_EQ(outline(down), "downstream\n  [G1]\n    [P3]\n");
}

TEST_F(Trees, CalculatedScaledModeLeavesOutColumnsWithScalingFactorZero)
{
    // P3 makes nothing in the system and has no column; give it a column by letting it make G3.
    lists(3, 0, 3);
    tm.setelement(3, 3, 1);
    results->solve(1);   // s = (1, 1, 0)
    ASSERT_EQ(results->solved, 1);
    TreeNode unscaled;
    addconnectionnodes(unscaled, 1, false, false, 1, 1, 1);
    EXPECT_EQ(outline(unscaled), "downstream\n  [G1]\n    [P3]\n");
    TreeNode scaled;
    addconnectionnodes(scaled, 1, true, false, 1, 1, 1);
    EXPECT_EQ(outline(scaled), "downstream\n  [G1]\n");
    TreeNode alternative;
    buildconnectiontree(alternative, true, false, 2, 1, 0);
    EXPECT_EQ(outline(alternative), "upstream\n  [G1]\n    [P1]\n"
                                    "      upstream\n        [G2]\n          [P2]\n"
                                    "      downstream\n        [G1]\n");   // P3 runs at scale 0
}

TEST_F(Trees, FromDataIndustryInputsAndNegativeDemandsGetTheirBranches)
{
    // P2 also takes 0.5 of industry I1, which I1 and I2 supply; the alternative also gives
    // off one G2, which P1 takes.
    lists(2, 0, 3, 1, 2);
    hm.setelement(1, 2, -0.5);
    itm.setelement(1, 1, 0.1);
    itm.setelement(1, 2, 0.3);
    fm.setelement(2, 1, -1);
    TreeNode process;
    addconnectionnodes(process, 0, false, true, 1, 1, 2);
    EXPECT_EQ(outline(process), "upstream\n  [I1]\n    [I1]\n    [I2]\ndownstream\n  [G2]\n    [P1]\n");
    TreeNode alternative;
    buildconnectiontree(alternative, false, true, 1, 1, 1);
    EXPECT_EQ(outline(alternative), "upstream\n  [G1]\n    [P1]\ndownstream\n  [G2]\n    [P1]\n");
}
