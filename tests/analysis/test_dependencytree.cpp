// The dependency tree of an alternative, opened level by level on the small system.
#include "analysis/dependencytree.h"

#include "tests/analysis/analysisfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

class Dependencies : public ::testing::Test, public AnalysisProject {};

// The tree as far as it opens, one line per node, indented by two blanks per level.
std::vector<std::string> opened(DependencyTree& tree)
{
    std::vector<std::string> lines;
    std::function<void(DependencyTree::Node&, int)> walk = [&](DependencyTree::Node& node, int level) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + node.text);
        for (const auto& child : tree.children(node)) walk(*child, level + 1);
    };
    walk(tree.root(), 0);
    return lines;
}

}  // namespace

TEST_F(Dependencies, OrdersOneGivesTheReferenceFlowsAndTheirSuppliersAndNothingDeeper)
{
    solve(1);
    DependencyTree tree("[A1] a1", true, 1);
    EXPECT_EQ(tree.nodecount(), 1u);   // nothing is looked for before it is opened
    EXPECT_EQ(opened(tree), (std::vector<std::string>{"[A1] a1", "  upstream", "    [G1] g1", "      [P1] p1"}));
    const DependencyTree::Node& p1 = *tree.root().children[0]->children[0]->children[0];
    EXPECT_FALSE(tree.mayhavechildren(p1));
}

TEST_F(Dependencies, DeeperOrdersOpenEachColumnsOwnFlows)
{
    solve(1);
    DependencyTree tree("[A1] a1", true, 3);
    // P1 takes G2 from P2, which delivers it to P1 again; P1's own G1 goes to no other column.
    EXPECT_EQ(tree.wholesize(), 12.0);   // counted before anything is opened
    EXPECT_EQ(opened(tree), (std::vector<std::string>{"[A1] a1", "  upstream", "    [G1] g1", "      [P1] p1",
                                                      "        upstream", "          [G2] g2", "            [P2] p2",
                                                      "              downstream", "                [G2] g2",
                                                      "                  [P1] p1", "        downstream",
                                                      "          [G1] g1"}));
}

// The count Expand is asked by equals the nodes of the whole tree on a system of 40 processes
// in loops, every process making its product and taking three others; nothing takes the
// products of the last ten, which rest: at every order, with and without them.
TEST(DependencyTreeSize, TheCountBeforeExpandingIsTheWholeTree)
{
    CalcProject p;
    constexpr std::uint32_t n = 40;
    p.lists(n, 1, n, 1);
    std::mt19937 random(5);
    std::uniform_int_distribution<std::uint32_t> pick(1, n);
    for (std::uint32_t j = 1; j <= n; ++j) {
        p.tm.setelement(j, j, 1);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = pick(random) % 30 + 1;
            if (i != j) p.tm.setelement(i, j, -0.1);
        }
    }
    p.fm.setelement(20, 1, 1);
    results->clear();
    trans->dimension();
    results->solve(1);
    ASSERT_NE(results->solved, 0);
    for (const bool nosleeping : {true, false})
        for (std::int32_t orders = 1; orders <= 4; ++orders) {
            SCOPED_TRACE(::testing::Message() << "orders " << orders << (nosleeping ? ", no sleeping" : ""));
            DependencyTree tree("a1", nosleeping, orders);
            const double counted = tree.wholesize();
            EXPECT_EQ(counted, static_cast<double>(opened(tree).size()));
            EXPECT_EQ(counted, static_cast<double>(tree.nodecount()));
        }
}

TEST(largetreequestion, SaysTheNodesTheMemoryAndTheTime)
{
    EXPECT_EQ(largetreequestion(1.6e7), "Expanding the whole tree makes about 1.6E7 nodes, which need about 4.27E3 MB "
                                        "of memory and 160 s. Fewer orders give a smaller tree. Continue?");
}

TEST_F(Dependencies, ColumnsAtRestCountOnlyWhenSleepingProcessesAreShown)
{
    // Alternative 2 takes G2: P2 works, P1 (which takes G2) rests.
    secondalternative();
    solve(2);
    DependencyTree awake("[A2] a2", true, 2);
    EXPECT_EQ(opened(awake), (std::vector<std::string>{"[A2] a2", "  upstream", "    [G2] g2", "      [P2] p2",
                                                       "        downstream", "          [G2] g2"}));
    DependencyTree all("[A2] a2", false, 2);
    EXPECT_EQ(opened(all), (std::vector<std::string>{"[A2] a2", "  upstream", "    [G2] g2", "      [P2] p2",
                                                     "        downstream", "          [G2] g2", "            [P1] p1"}));
}
