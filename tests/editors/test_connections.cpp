// The connections tree on the steel project with a rolling mill (P5) that takes the steel and the
// scrap: depth 1 and 2, one direction, alternatives, and the item each node stands for.
#include "editors/connections.h"

#include "tests/editors/editorproject.h"

#include <gtest/gtest.h>

namespace {

// Checks the trees that processconnections and alternativeconnections build, by copying the nodes
// into a plain Tree and comparing it with one written out in the test. Levels repeat in a fixed
// order: a process or alternative, a direction, the flows that way, then the processes at the
// other end of each flow. A neighbour above the last level stays pending until open() makes its
// children, so a test must open it before looking below it. Kind and number are checked on single
// nodes, since Tree holds texts only.
struct Tree {
    std::string text;
    std::vector<Tree> children;
    // Equality goes through the children in order, so siblings listed in another order fail a
    // test.
    bool operator==(const Tree&) const = default;
};

// The texts of the nodes made so far.
Tree shape(const ConnectionNode& node)
{
    // Nothing is opened here: a pending node is copied without children and looks the same as one
    // that has none.
    Tree t{node.text, {}};
    for (const auto& child : node.children) t.children.push_back(shape(*child));
    return t;
}

std::string print(const Tree& t, int indent = 0)
{
    std::string s = std::string(static_cast<std::size_t>(indent), ' ') + t.text + "\n";
    for (const Tree& c : t.children) s += print(c, indent + 2);
    return s;
}

struct Connections : ::testing::Test {
    EditorProject project;

    void SetUp() override
    {
        editortest::addnames(*processes, {"rolling mill"});
        // Rows are flows, columns are processes and a negative amount is an input: P5 takes 1 of
        // steel (row 1) and 0.2 of scrap (row 4).
        processdata->tmatrix.setelement(1, 5, -1);
        processdata->tmatrix.setelement(4, 5, -0.2F);
    }
};

TEST_F(Connections, DepthOneShowsTheNeighboursOfTheRoot)
{
    const auto root = processconnections(1, 0, 1);
    ASSERT_NE(root, nullptr);
    // Coal has no producer and the power sector no supplier: neither stands in the tree.
    const Tree expected{"steel making",
                        {{"upstream",
                          {{"electricity", {{"power plant", {}}, {"combined heat and power", {}}}},
                           {"natural gas", {{"gas extraction", {}}}}}},
                         {"downstream", {{"steel", {{"rolling mill", {}}}}, {"scrap", {{"rolling mill", {}}}}}}}};
    EXPECT_EQ(shape(*root), expected) << print(shape(*root));
    const ConnectionNode& plant = *root->children[0]->children[0]->children[0];
    EXPECT_EQ(plant.kind, 'P');
    EXPECT_EQ(plant.number, 2);
    // At depth 1 the neighbours are the last level, so nothing is left to open below the plant.
    EXPECT_FALSE(plant.pending());
    EXPECT_EQ(root->children[1]->children[1]->kind, 'W');   // scrap is a waste
    EXPECT_EQ(root->children[0]->kind, ' ');
}

TEST_F(Connections, DepthTwoGivesEveryNeighbourBothDirectionsWhenOpened)
{
    // Direction -1 limits the root alone: the plant opened below still gets both branches.
    const auto root = processconnections(1, -1, 2);   // the root upstream only
    ASSERT_EQ(root->children.size(), 1U);
    EXPECT_EQ(root->children[0]->text, "upstream");
    ConnectionNode& plant = *root->children[0]->children[0]->children[0];
    ASSERT_TRUE(plant.pending());
    EXPECT_TRUE(plant.children.empty());   // made when opened
    plant.open();
    const Tree expected{"power plant",
                        {{"upstream", {{"natural gas", {{"gas extraction", {}}}}}},
                         {"downstream", {{"electricity", {{"steel making", {}}}}}}}};
    EXPECT_EQ(shape(plant), expected) << print(shape(plant));
    EXPECT_FALSE(plant.children[0]->children[0]->children[0]->pending());   // level 2 of 2
    plant.open();   // once only
    EXPECT_EQ(plant.children.size(), 2U);
}

TEST_F(Connections, DownstreamOnlyAndLonelyProcesses)
{
    const auto root = processconnections(3, 1, 1);
    ASSERT_EQ(root->children.size(), 1U);
    EXPECT_EQ(shape(*root->children[0]),
              (Tree{"downstream",
                    {{"natural gas", {{"steel making", {}}, {"power plant", {}}, {"combined heat and power", {}}}}}}));
    editortest::addnames(*processes, {"coal stove"});
    // The stove is P6. Its input has no producer and it gives nothing off, so both branches are
    // left out and the root stands alone.
    processdata->tmatrix.setelement(6, 6, -1);   // coal: produced by no one
    EXPECT_TRUE(processconnections(6, 0, 3)->children.empty());
    EXPECT_EQ(processconnections(7, 0, 1), nullptr);
    EXPECT_EQ(alternativeconnections(0, 1), nullptr);
}

TEST_F(Connections, AlternativesShowWhatTheyTakeUpstreamAndWhatTheyGiveOffDownstream)
{
    EXPECT_EQ(shape(*alternativeconnections(3, 1)),
              (Tree{"steel and electricity",
                    {{"upstream",
                      {{"steel", {{"steel making", {}}}},
                       {"electricity", {{"power plant", {}}, {"combined heat and power", {}}}}}}}}));
    // Scrap is given off by this alternative, so its downstream branch leads to the process that
    // takes it in.
    const auto scrap = alternativeconnections(2, 2);
    EXPECT_EQ(shape(*scrap), (Tree{"scrap treatment", {{"downstream", {{"scrap", {{"rolling mill", {}}}}}}}}));
    EXPECT_TRUE(scrap->children[0]->children[0]->children[0]->pending());
    EXPECT_EQ(scrap->kind, 'A');
    EXPECT_EQ(scrap->number, 2);
}

TEST_F(Connections, NodesKnowTheirItemWhateverTheirText)
{
    // items counts from 0, so items[2] is process 3.
    processes->items[2].name = "[P12] gas extraction";   // looks like a label, is process 3
    const auto root = processconnections(2, -1, 1);
    const ConnectionNode& gas = *root->children[0]->children[0]->children[0];
    EXPECT_EQ(gas.text, "[P12] gas extraction");
    EXPECT_EQ(gas.kind, 'P');
    EXPECT_EQ(gas.number, 3);
    programsettings->includelabels = true;
    EXPECT_EQ(processconnections(2, -1, 1)->children[0]->children[0]->text, "[G3] natural gas");
}

TEST_F(Connections, OpeningEverythingStopsAtTheCap)
{
    auto root = processconnections(1, 0, 6);
    std::vector<ConnectionNode*> roots{root.get()};
    EXPECT_FALSE(openall(roots, 20));
    const std::size_t capped = countnodes(*root);
    EXPECT_GE(capped, 20U);
    // The same roots go in again, partly opened; true means that this time the cap did not stop
    // the work.
    EXPECT_TRUE(openall(roots, 100000));   // this project's tree is finite at depth 6
    EXPECT_GT(countnodes(*root), capped);
}

}  // namespace
