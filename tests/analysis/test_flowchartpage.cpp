// The flow chart page without a window: the chart built from A, s and the colour codes, the
// colours of items carried to the columns and rows of a partitioned system, the root box of the
// tree layout, and the rules of the colours dialog.
#include "analysis/flowchartpage.h"

#include "analysis/structuralmath.h"
#include "tests/analysis/analysisfixture.h"
#include "tests/calc/handsystems.h"
#include "toolkit/flowchart.h"
#include "toolkit/progress.h"
#include "toolkit/recordingcanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

class Chart : public ::testing::Test, public AnalysisProject {
protected:
    RecordingCanvas canvas{400, 300};
    Tflowchart chart{canvas};
    std::vector<std::uint32_t> boxes;
};

using Arrow = std::tuple<std::uint32_t, std::uint32_t, std::string, Colour>;

std::vector<Arrow> arrows(const Tflowchart& chart)
{
    std::vector<Arrow> found;
    for (const Tconnectionlist& c : chart.connectionlist) found.emplace_back(c.from, c.to, c.label, c.colour);
    return found;
}

// A system given by hand: A by columns and s.
ChartSystem handsystem(std::map<std::pair<std::uint32_t, std::uint32_t>, float> a, std::vector<float> s)
{
    ChartSystem sys;
    sys.columns = static_cast<std::uint32_t>(s.size());
    for (const auto& [at, x] : a) sys.rows = std::max(sys.rows, at.first);
    sys.eachincolumn = [a, s](std::uint32_t j, const std::function<void(std::uint32_t, float)>& visit) {
        for (const auto& [at, x] : a)
            if (at.second == j) visit(at.first, x * s[j - 1]);
    };
    sys.scaling = [s](std::uint32_t j) { return s[j - 1]; };
    sys.columnname = [](std::uint32_t j) { return "P" + std::to_string(j); };
    sys.rowname = [](std::uint32_t i) { return "G" + std::to_string(i); };
    sys.columncode = [](std::uint32_t) { return 0u; };
    sys.rowcode = [](std::uint32_t) { return 0u; };
    return sys;
}

const Colour red = packcolour(255, 0, 0);
const Colour blue = packcolour(0, 0, 255);
const Colour green = packcolour(0, 128, 0);

}  // namespace

TEST_F(Chart, TheFixtureHasOneArrowFromP2ToP1LabelledG2)
{
    solve(1);
    const FlowchartColours colours = FlowchartColours::forlists(2, 2, 1);
    ASSERT_TRUE(buildflowchart(chart, calculatedsystem(colours), boxes));
    ASSERT_EQ(chart.boxcount(), 2u);
    EXPECT_EQ(chart.boxlist[0].text, "[P1] p1");
    EXPECT_EQ(chart.boxlist[1].text, "[P2] p2");
    EXPECT_EQ(arrows(chart), (std::vector<Arrow>{{2, 1, "[G2] g2", colourblack}}));
    EXPECT_EQ(boxes, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(Chart, ProducersOfOneGoodGetNoArrowBetweenThemEachGetsOneToItsConsumer)
{
    // P1 and P2 make G1, P3 takes it; P4 rests.
    const ChartSystem sys =
        handsystem({{{1, 1}, 1}, {{1, 2}, 2}, {{1, 3}, -3}, {{1, 4}, -1}, {{2, 3}, 1}}, {1, 1, 1, 0});
    EXPECT_EQ(countchartboxes(sys), 3u);
    ASSERT_TRUE(buildflowchart(chart, sys, boxes));
    EXPECT_EQ(arrows(chart), (std::vector<Arrow>{{1, 3, "G1", colourblack}, {2, 3, "G1", colourblack}}));
    EXPECT_EQ(boxes, (std::vector<std::uint32_t>{1, 2, 3, 0}));

    // Every process at rest: an empty chart.
    Tflowchart idle(canvas);
    ASSERT_TRUE(buildflowchart(idle, handsystem({{{1, 1}, 1}, {{1, 2}, -1}}, {0, 0}), boxes));
    EXPECT_EQ(idle.boxcount(), 0u);
    EXPECT_EQ(idle.connectioncount(), 0u);
}

TEST_F(Chart, CancelStopsTheBuildWithTheBoxesAddedSoFar)
{
    class Cancelling : public ProgressReporter {
    protected:
        void processmessages() override { requestcancel(); }
    } reporter;
    solve(1);
    const FlowchartColours colours = FlowchartColours::forlists(2, 2, 1);
    WorkSteps steps(&reporter, "Adding processes", 4);
    EXPECT_FALSE(buildflowchart(chart, calculatedsystem(colours), boxes, &steps));
    EXPECT_EQ(chart.connectioncount(), 0u);
}

TEST_F(Chart, ColoursOfItemsReachEveryColumnOfAPartitionedProcessAndTheRowOfTheirFlow)
{
    // P1 partitioned into P1a (G1) and P1b (G2), both taking G3 from P2. One G1: s = (0.1, 0, 0.8).
    tm.clear();
    im.clear();
    fm.clear();
    handsystems::partitioning(*this);
    solve(1);
    ASSERT_EQ(trans->columns, 3u);
    FlowchartColours colours = FlowchartColours::forlists(2, 3, 1);
    colours.setcode('P', 1, 1);   // red
    colours.setcode('P', 2, 3);   // green
    colours.setcode('G', 3, 2);   // blue
    colours.setcode('P', 3, 4);   // no process 3: nothing happens
    const ChartSystem sys = calculatedsystem(colours);
    EXPECT_EQ(sys.columncode(1), 1u);
    EXPECT_EQ(sys.columncode(2), 1u);
    EXPECT_EQ(sys.columncode(3), 3u);
    EXPECT_EQ(sys.rowcode(3), 2u);
    ASSERT_TRUE(buildflowchart(chart, sys, boxes));
    ASSERT_EQ(chart.boxcount(), 2u);   // P1b rests
    EXPECT_EQ(chart.boxlist[0].colour, red);
    EXPECT_EQ(chart.boxlist[1].colour, green);
    ASSERT_EQ(chart.connectioncount(), 1u);
    EXPECT_EQ(chart.connectionlist[0].colour, blue);
    EXPECT_EQ(chart.connectionlist[0].from, 2u);
    EXPECT_EQ(chart.connectionlist[0].to, 1u);

    // The tree layout's root: the box of a process found through its columns, not its number.
    const std::vector<std::uint32_t> boxofcolumn = {0, 5, 7};
    EXPECT_EQ(processbox(1, boxofcolumn), 5u);   // P1a has no box, P1b has
    EXPECT_EQ(processbox(2, boxofcolumn), 7u);
    EXPECT_EQ(processbox(3, boxofcolumn), 0u);
    EXPECT_EQ(processbox(0, boxofcolumn), 0u);
    EXPECT_EQ(processbox(2, {0, 5}), 0u);   // a map shorter than the system
}

TEST(colourofcode, TheFourCodesAndBlack)
{
    EXPECT_EQ(colourofcode(0), colourblack);
    EXPECT_EQ(colourofcode(1), red);
    EXPECT_EQ(colourofcode(2), blue);
    EXPECT_EQ(colourofcode(3), green);
    EXPECT_EQ(colourofcode(4), packcolour(255, 255, 0));
    EXPECT_EQ(colourofcode(9), colourblack);
}

TEST(colourentries, ListProcessesThenFlowsThenStagesAndDeleteAllLeavesStageColours)
{
    FlowchartColours c = FlowchartColours::forlists(3, 2, 2);
    c.setcode('G', 1, 1);
    c.setcode('P', 3, 1);
    c.setcode('S', 2, 1);
    c.setcode('P', 1, 2);
    c.setcode('G', 5, 1);   // no such flow
    const auto listed = [&c](std::uint32_t code) {
        std::vector<std::string> items;
        for (const ColourEntry& e : colourentries(c, code)) items.push_back(e.kind + std::to_string(e.number));
        return items;
    };
    EXPECT_EQ(listed(1), (std::vector<std::string>{"P3", "G1", "S2"}));
    deletecolourentry(c, 1, 1);   // the selected row: G1
    EXPECT_EQ(listed(1), (std::vector<std::string>{"P3", "S2"}));
    deletecolourentry(c, 1, 5);   // no such row
    EXPECT_EQ(listed(1), (std::vector<std::string>{"P3", "S2"}));
    deleteallcolours(c);
    EXPECT_EQ(listed(1), (std::vector<std::string>{"S2"}));
    EXPECT_TRUE(listed(2).empty());
}

TEST(largechartquestion, StatesTheNumberOfBoxes)
{
    EXPECT_NE(largechartquestion(20000).find("20000 processes"), std::string::npos);
}
