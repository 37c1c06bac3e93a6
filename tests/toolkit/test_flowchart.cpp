#include "toolkit/flowchart.h"

#include "toolkit/qtcanvas.h"
#include "toolkit/recordingcanvas.h"
#include "tests/toolkit/testpictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr Colour red = packcolour(255, 0, 0);
constexpr Colour blue = packcolour(0, 0, 255);

struct Position {
    float x;
    float y;
    friend bool operator==(const Position&, const Position&) = default;
};

std::vector<Position> positions(const Tflowchart& chart)
{
    std::vector<Position> p;
    for (const Tboxlist& b : chart.boxlist) p.push_back({b.x, b.y});
    return p;
}

void addboxes(Tflowchart& chart, int n)
{
    for (int i = 1; i <= n; ++i) chart.addbox("P" + std::to_string(i), colourblack);
}

}  // namespace

TEST(Tflowchart, GridLayoutFillsRowsOfRoundRootPlusOne)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    addboxes(chart, 4);
    chart.gridlayout();
    EXPECT_EQ(positions(chart), (std::vector<Position>{{40, 40}, {80, 40}, {40, 80}, {80, 80}}));
    chart.addbox("P5", colourblack);
    chart.gridlayout();
    EXPECT_EQ(chart.boxlist[4].x, 120);
    EXPECT_EQ(chart.boxlist[4].y, 80);
}

TEST(Tflowchart, DraggingSnapsBoxesAndFixesLabelPoints)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    chart.addbox("A", red);
    chart.addbox("B", colourblack);
    chart.placebox(1, 40, 40);
    chart.placebox(2, 120, 120);
    chart.addconnection(1, 2, "flow", blue);
    chart.draw();   // the automatic label point: (80, 80)

    chart.mousedown(45, 35);   // inside box 1 (30 .. 50)
    EXPECT_EQ(chart.mousebox, 1u);
    chart.mouseup(57, 83);
    EXPECT_EQ(chart.boxlist[0].x, 40);
    EXPECT_EQ(chart.boxlist[0].y, 80);
    EXPECT_EQ(chart.boxlist[0].colour, red);
    EXPECT_EQ(chart.mousebox, 0u);
    chart.mouseup(200, 200);   // a release without a press moves nothing
    EXPECT_EQ(chart.boxlist[0].x, 40);

    // F (40, 80), T (120, 120): automatic point (80, 100)
    chart.mousedown(82, 98);
    EXPECT_EQ(chart.mouselabel, 1u);
    EXPECT_EQ(chart.mousebox, 0u);
    chart.mouseup(100, 103);   // between the boxes: it stays where it was put
    EXPECT_FALSE(chart.connectionlist[0].automatic);
    EXPECT_EQ(chart.connectionlist[0].labelx, 100);
    EXPECT_EQ(chart.connectionlist[0].labely, 103);
    EXPECT_EQ(chart.connectionlist[0].colour, blue);

    // outside the x range of its boxes: back to the midpoint at the next redraw
    chart.placelabel(1, 150, 100);
    chart.draw();
    EXPECT_TRUE(chart.connectionlist[0].automatic);
    EXPECT_EQ(chart.connectionlist[0].labelx, 80);
    EXPECT_EQ(chart.connectionlist[0].labely, 100);

    chart.snaptogrid = false;
    chart.placebox(2, 57, 83);
    EXPECT_EQ(positions(chart)[1], (Position{57, 83}));
}

TEST(Tflowchart, ArrowsGoStraightDownOrRoundAboutTheSource)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    addboxes(chart, 3);
    chart.snaptogrid = false;
    chart.placebox(1, 40, 40);
    chart.placebox(2, 80, 140);    // 100 pixels below
    chart.placebox(3, 120, 40);    // at the same height
    chart.addconnection(1, 2, "down", blue);
    chart.addconnection(1, 3, "across", red);
    canvas.calls.clear();
    chart.draw();

    const auto routes = canvas.ofkind(CallKind::polyline);
    ASSERT_EQ(routes.size(), 2u);
    // label (60, 90): down to its height, across, down into the target
    EXPECT_EQ(routes[0].points, (std::vector<PixelPoint>{{40, 50}, {40, 90}, {80, 90}, {80, 130}}));
    EXPECT_EQ(routes[0].state.pencolour, blue);
    // label (80, 40): below the source, across at the label's x, up above the target, into it
    EXPECT_EQ(routes[1].points,
              (std::vector<PixelPoint>{{40, 50}, {40, 55}, {80, 55}, {80, 25}, {120, 25}, {120, 30}}));
    const auto triangles = canvas.ofkind(CallKind::polygon);
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[2].points, (std::vector<PixelPoint>{{40, 52}, {38, 50}, {42, 50}}));
    EXPECT_EQ(triangles[3].points, (std::vector<PixelPoint>{{120, 30}, {118, 28}, {122, 28}}));
    const auto circles = canvas.ofkind(CallKind::ellipse);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[1].rect, (PixelRect{75, 35, 85, 45}));
    // boxes: squares of the box size, outlined in their colour, filled with the canvas brush
    const auto boxes = canvas.ofkind(CallKind::rectangle);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].rect, (PixelRect{70, 130, 90, 150}));
    EXPECT_EQ(boxes[1].state.brushcolour, colourwhite);
    EXPECT_TRUE(canvas.ofkind(CallKind::text).empty());   // box texts are off after clearing

    chart.boxtexts = true;
    canvas.calls.clear();
    chart.draw();
    const auto names = canvas.ofkind(CallKind::text);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[0].clipped);
    EXPECT_EQ(names[0].rect, (PixelRect{31, 31, 49, 49}));
}

TEST(Tflowchart, MenuZoomsShiftsAndFits)
{
    RecordingCanvas canvas(400, 300);
    Tflowchart chart(canvas);
    const auto& items = Tflowchart::menuitems();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0], "Zoom &in");
    EXPECT_EQ(items[8], "&Full size");
    addboxes(chart, 2);
    chart.placebox(1, 40, 40);
    chart.placebox(2, 80, 120);
    chart.menuclick(0);   // Zoom in
    EXPECT_EQ(chart.boxsize, 40);
    EXPECT_EQ(chart.gridx, 80);
    EXPECT_EQ(chart.gridy, 80);
    EXPECT_EQ(positions(chart), (std::vector<Position>{{80, 80}, {160, 240}}));
    chart.menuclick(3);   // Shift left
    chart.menuclick(6);   // Shift down
    EXPECT_EQ(positions(chart), (std::vector<Position>{{30, 130}, {110, 290}}));
    chart.menuclick(8);   // Full size: extent 80 x 160 onto 400 x 300 -> factor 1.875
    EXPECT_EQ(positions(chart), (std::vector<Position>{{0, 0}, {150, 300}}));
    EXPECT_EQ(chart.boxsize, 75);
}

// Regression: fitting positions without extent used to divide by zero.
TEST(Tflowchart, FullSizeOfOneBoxOrAStraightChainStaysFinite)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart one(canvas);
    addboxes(one, 1);
    one.placebox(1, 80, 120);
    one.fittoimage();
    EXPECT_EQ(positions(one), (std::vector<Position>{{0, 0}}));
    EXPECT_EQ(one.boxsize, 20);

    Tflowchart chain(canvas);
    addboxes(chain, 3);
    chain.placebox(1, 40, 40);
    chain.placebox(2, 40, 80);
    chain.placebox(3, 40, 120);
    chain.addconnection(1, 2, "", colourblack);
    chain.addconnection(2, 3, "", colourblack);
    chain.draw();          // label points (40, 60) and (40, 100) lie in the column too
    chain.fittoimage();    // the height decides: 80 -> 400
    EXPECT_EQ(positions(chain), (std::vector<Position>{{0, 0}, {0, 200}, {0, 400}}));

    Tflowchart empty(canvas);
    empty.fittoimage();   // nothing to fit
}

TEST(Tflowchart, HintListsEveryBoxAndAutomaticLabelUnderThePoint)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    chart.snaptogrid = false;
    chart.addbox("first", colourblack);
    chart.addbox("second", colourblack);
    chart.addbox("third", colourblack);
    chart.placebox(1, 40, 40);
    chart.placebox(2, 50, 45);   // overlaps box 1
    chart.placebox(3, 40, 200);
    chart.addconnection(1, 3, "steel", colourblack);   // automatic label (40, 120)
    chart.mousemove(45, 42);
    EXPECT_EQ(chart.hint, "first\rsecond");
    EXPECT_TRUE(chart.showhint);
    EXPECT_EQ(chart.boxat(45, 42), 1u);
    chart.mousemove(42, 118);
    EXPECT_EQ(chart.hint, "steel");
    chart.mousemove(300, 300);
    EXPECT_EQ(chart.hint, "");
    EXPECT_FALSE(chart.showhint);
    EXPECT_EQ(chart.boxat(30, 40), 0u);   // on the edge is not inside
}

TEST(Tflowchart, TreeLayoutStacksSuppliersAboveAndCustomersBelowTheRoot)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    addboxes(chart, 6);
    chart.addconnection(1, 2, "", colourblack);
    chart.addconnection(2, 3, "", colourblack);
    chart.addconnection(3, 5, "", colourblack);
    chart.addconnection(6, 3, "", colourblack);
    chart.treelayout(3);
    // Regression: every box still at the root's height used to count as a member of the
    // root's layer, so box 1 joined box 2's layer. Now 1 stands above 2, 2 and 6 above the
    // root, 5 below it, and box 4, not connected, stays with the root at the left.
    EXPECT_EQ(positions(chart), (std::vector<Position>{{80, 40}, {80, 80}, {40, 120}, {40, 120}, {80, 160}, {120, 80}}));

    const auto before = positions(chart);
    chart.treelayout(7);   // no such box
    EXPECT_EQ(positions(chart), before);
}

TEST(Tflowchart, OptimizeLayoutTakesTheFirstShortestFreePoint)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    addboxes(chart, 2);
    chart.addconnection(1, 2, "", colourblack);
    chart.optimizelayout();
    // Box 1 against box 2 at (0, 0): x + y + 2 s + 2 c is least at (80, 80). Box 2 below box 1:
    // 0 across + 40 down - 2 s = 0 at (80, 120).
    EXPECT_EQ(positions(chart), (std::vector<Position>{{80, 80}, {80, 120}}));
    EXPECT_EQ(chart.connectionlength(), 0);

    // 101 boxes without connections: the first 100 fill the grid column by column; the last
    // finds no free point and stays.
    Tflowchart full(canvas);
    addboxes(full, 101);
    full.optimizelayout();
    EXPECT_EQ(full.boxlist[0].x, 80);
    EXPECT_EQ(full.boxlist[1].y, 120);
    EXPECT_EQ(full.boxlist[99].x, 440);
    EXPECT_EQ(full.boxlist[99].y, 440);
    EXPECT_EQ(positions(full)[100], (Position{0, 0}));
}

TEST(Tflowchart, ClearRestoresTheDefaults)
{
    RecordingCanvas canvas(400, 400);
    Tflowchart chart(canvas);
    addboxes(chart, 2);
    chart.addconnection(1, 2, "", colourblack);
    chart.addconnection(1, 9, "", colourblack);   // no box 9: neither drawn nor laid out
    chart.zoom(2);
    chart.boxtexts = true;
    chart.snaptogrid = false;
    chart.optimizelayout();
    chart.draw();
    canvas.calls.clear();
    chart.clear();
    EXPECT_EQ(chart.boxcount(), 0u);
    EXPECT_EQ(chart.connectioncount(), 0u);
    EXPECT_EQ(chart.boxsize, 20);
    EXPECT_EQ(chart.gridy, 40);
    EXPECT_TRUE(chart.snaptogrid);
    EXPECT_FALSE(chart.boxtexts);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].kind, CallKind::fillrect);
}

// The picture control: a press and release with the left button drag a box, and the chart
// paints into the control's picture.
TEST(FlowchartImage, ForwardsTheMouseAndDrawsIntoItsPicture)
{
    FlowchartImage image;
    image.resize(400, 400);
    Tflowchart& chart = image.chart();
    chart.addbox("A", red);
    chart.addbox("B", blue);
    chart.placebox(1, 40, 40);
    chart.placebox(2, 120, 160);
    chart.addconnection(1, 2, "flow", colourblack);
    chart.draw();
    EXPECT_EQ(image.picture.pixelColor(30, 40), QColor(255, 0, 0));   // left edge of box 1

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), QPointF(40, 40), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&image, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(203, 117), QPointF(203, 117), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&image, &release);
    EXPECT_EQ(chart.boxlist[0].x, 200);
    EXPECT_EQ(chart.boxlist[0].y, 120);
    EXPECT_EQ(image.picture.pixelColor(190, 120), QColor(255, 0, 0));
    EXPECT_TRUE(image.picture.save(testpicture("flowchart.png")));
}
