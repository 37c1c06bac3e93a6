/*
 * Checks the plotting class and the chart functions built on it by the exact pixels, colours and
 * texts they produce. The Tplot tests draw on a canvas that records its calls, empty the record
 * after the constructor has cleared the picture where the count or order of calls matters, and
 * compare the rest with positions worked out by hand. The chart functions deliver their drawing
 * through a replaceable window hook, so a capture object stands in for the window and replays the
 * drawing on its own canvas. The last two tests go through real painting instead, once into image
 * files and once into the modal plot dialog.
 */
#include "toolkit/plot.h"

#include "numerics/errors.h"
#include "toolkit/dialogs.h"
#include "toolkit/qtcanvas.h"
#include "toolkit/recordingcanvas.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/testpictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The vector is sized first and then filled from index 1, because setelement counts from 1; the
// counter is therefore raised before each use. An empty list gives a vector of length 0, which
// some tests pass on purpose.
Tnumvector numbers(std::initializer_list<float> values)
{
    Tnumvector v(std::uint32_t(values.size()));
    std::uint32_t i = 0;
    for (const float x : values) v.setelement(++i, x);
    return v;
}

Tstrvector texts(std::initializer_list<const char*> values)
{
    Tstrvector v(std::uint32_t(values.size()));
    std::uint32_t i = 0;
    for (const char* s : values) v.setelement(++i, s);
    return v;
}

// Rows of equal length.
Tnummatrix matrix(std::initializer_list<std::initializer_list<float>> rows)
{
    // The column count comes from the first row, so the list must hold at least one row. Tests
    // that need a matrix without rows use a default Tnummatrix instead.
    Tnummatrix m(std::uint32_t(rows.size()), std::uint32_t(rows.begin()->size()));
    std::uint32_t i = 0;
    for (const auto& row : rows) {
        ++i;
        std::uint32_t j = 0;
        for (const float x : row) m.setelement(i, ++j, x);
    }
    return m;
}

// The plot window replaced by a 400 x 400 recording picture.
struct ChartCapture {
    // The hook keeps a pointer to this object, so it may only be called while the object lives.
    // Each chart raises the count and replaces the recorded calls, which means a test sees the
    // calls of the latest chart only, while the count runs on over all of them.
    ChartCapture()
        : m_old(setchartwindow([this](const std::string& c, const ChartDrawing& draw) {
              ++shown;
              caption = c;
              canvas.calls.clear();
              draw(canvas);
          }))
    {
    }
    // Puts back the handler that was installed before, so that a later test does not call into a
    // destroyed capture.
    ~ChartCapture() { setchartwindow(m_old); }
    // A copy would restore the old handler a second time, while the installed one would still
    // point at the first object.
    ChartCapture(const ChartCapture&) = delete;
    ChartCapture& operator=(const ChartCapture&) = delete;

    int shown = 0;
    std::string caption;
    RecordingCanvas canvas{400, 400};

private:
    ChartWindow m_old;
};

// Looks for a polyline of exactly two points, drawn in either direction. A segment inside a longer
// polyline is not found, so this suits axes, ticks, whiskers and spokes but not curves.
bool hasline(const RecordingCanvas& c, PixelPoint a, PixelPoint b)
{
    return std::ranges::any_of(c.ofkind(CallKind::polyline), [&](const CanvasCall& call) {
        return call.points.size() == 2 && ((call.points[0] == a && call.points[1] == b) ||
                                           (call.points[0] == b && call.points[1] == a));
    });
}

// These are the first three series colours in their order: part, bar or row 1 is blue, 2 is lime
// and 3 is red. Many expectations below rest on that order.
constexpr Colour blue = packcolour(0, 0, 255);
constexpr Colour lime = packcolour(0, 255, 0);
constexpr Colour red = packcolour(255, 0, 0);

}  // namespace

TEST(Tplot, MapsTheWorldWindowOntoThePictureWithYUpAndHalvesToEven)
{
    RecordingCanvas canvas(400, 400);
    // The window lists xmin, xmax, ymin, ymax. Four units over 400 pixels make 100 pixels per
    // unit, and y is turned over: ypixel(4) is (4 - 4) x 100 = 0 and ypixel(0) is 400.
    const Tplot plot(canvas, {0, 4, 0, 4});
    EXPECT_EQ(plot.xpixel(1), 100);
    EXPECT_EQ(plot.xpixel(0.5f), 50);
    EXPECT_EQ(plot.ypixel(4), 0);
    EXPECT_EQ(plot.ypixel(0), 400);

    const Tplot fine(canvas, {0, 800, 0, 1});   // half a pixel per unit
    EXPECT_EQ(fine.xpixel(1), 0);                // 0.5 goes to 0
    EXPECT_EQ(fine.xpixel(3), 2);                // 1.5 goes to 2
    EXPECT_EQ(fine.xpixel(5), 2);                // 2.5 goes to 2

    // setwindow takes the picture's size and clears it white
    ASSERT_FALSE(canvas.ofkind(CallKind::fillrect).empty());
    const CanvasCall& cleared = canvas.ofkind(CallKind::fillrect).back();
    EXPECT_EQ(cleared.rect, (PixelRect{0, 0, 400, 400}));
    EXPECT_EQ(cleared.state.brushcolour, colourwhite);
}

TEST(Tplot, WindowChecksMarginsAndEqualBounds)
{
    RecordingCanvas canvas(400, 400);
    // A try block instead of EXPECT_THROW, because the text of the message is checked as well as
    // the type.
    try {
        Tplot(canvas, {1, 0, 0, 1});
        FAIL() << "an inverted window was taken";
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument");
    }
    // Here x is in order and only y is inverted (2 down to 1), so both directions have to be
    // checked.
    EXPECT_THROW(Tplot(canvas, {0, 1, 2, 1}), EInvalidArgument);

    // A margin is a fraction of the range, added on both sides: x gets 0.1 x 10 = 1 and becomes -1
    // .. 11, y gets 0.5 x 2 = 1 and becomes -2 .. 2.
    const Tplot wide = Tplot::createwithmargins(canvas, {0, 10, -1, 1}, 0.1f, 0.5f);
    EXPECT_FLOAT_EQ(wide.window.xmin, -1);
    EXPECT_FLOAT_EQ(wide.window.xmax, 11);
    EXPECT_FLOAT_EQ(wide.window.ymin, -2);
    EXPECT_FLOAT_EQ(wide.window.ymax, 2);

    // Regression: equal bounds used to divide by zero in every pixel conversion. The range
    // becomes a unit range around its value, so the value lands in the middle.
    Tplot flat(canvas, {2, 2, 5, 5});
    EXPECT_EQ(flat.xpixel(2), 200);
    EXPECT_EQ(flat.ypixel(5), 200);
    // The widened range is 1.5 .. 2.5, so 2.5 is its right end and lands on pixel 400.
    EXPECT_EQ(flat.xpixel(2.5f), 400);
    flat.drawaxes({0, 4, 0, 4}, "x", "y", true, true);   // draws, no arithmetic fault
}

TEST(Tplot, ColourTableAndSeriesColours)
{
    EXPECT_EQ(Tplot::tablecolour(0), colourwhite);
    EXPECT_EQ(Tplot::tablecolour(1), colourblack);
    EXPECT_EQ(Tplot::tablecolour(21), packcolour(102, 0, 187));
    EXPECT_EQ(Tplot::tablecolour(22), 47080u);
    // Red sits in the lowest byte and green in the next: 232 + 183 x 256 = 47080. The order is the
    // reverse of Qt's QRgb, where blue is lowest.
    EXPECT_EQ(Tplot::tablecolour(22), packcolour(232, 183, 0));

    RecordingCanvas canvas(10, 10);
    Tplot plot(canvas, {0, 1, 0, 1});
    EXPECT_EQ(plot.colour, colourblack);
    plot.firstcolour();
    EXPECT_EQ(plot.colour, blue);
    plot.nextcolour();
    EXPECT_EQ(plot.colour, lime);
    plot.nextcolour();
    EXPECT_EQ(plot.colour, red);
}

TEST(Tplot, AxisDrawsLineEndTicksValuesAndTitle)
{
    RecordingCanvas canvas(400, 400);
    // x has 100 pixels per unit and y has 200, with y = 0 on pixel row 200, where the x axis is
    // expected.
    Tplot plot(canvas, {0, 4, -1, 1});
    canvas.calls.clear();
    plot.drawxaxis({0, 4}, "x", true);
    EXPECT_TRUE(hasline(canvas, {0, 200}, {400, 200}));
    // a tick only at the end that is not 0, half-length 0.01 x the y range of 2
    EXPECT_TRUE(hasline(canvas, {400, 204}, {400, 196}));
    // The axis line and the one tick at x = 4; the end at 0 gets neither a tick nor a value.
    EXPECT_EQ(canvas.ofkind(CallKind::polyline).size(), 2u);
    const auto labels = canvas.ofkind(CallKind::text);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "4");
    // centred on x = 4 it would end outside the picture (397..403): moved in, so no digit is cut
    EXPECT_EQ(labels[0].at, (PixelPoint{394, 208}));
    EXPECT_EQ(labels[1].text, "x");
    // The title is centred under the middle of the axis: x = 2 is pixel 200, less half of the 6
    // pixels a character takes on this canvas.
    EXPECT_EQ(labels[1].at, (PixelPoint{197, 208}));

    canvas.calls.clear();
    plot.drawyaxis({-1, 1}, "y", false);
    // The last argument is false here, so the values at the ticks are left out and the title is
    // the only text.
    EXPECT_EQ(canvas.texts(), std::vector<std::string>{"y"});
    // right edge at x = -0.08 would put it left of the picture: it starts at the edge instead,
    // vertically centred on 0
    EXPECT_EQ(canvas.ofkind(CallKind::text)[0].at, (PixelPoint{0, 200 - 6}));
    EXPECT_THROW(plot.drawxaxis({1, 0}, "", false), EInvalidArgument);
}

TEST(Tplot, PieSlicesRunCounterClockwiseInSeriesColours)
{
    RecordingCanvas canvas(400, 400);
    Tplot plot(canvas, {-2, 2, -2, 2});
    // Any index that the slices do not end on would do; the last line of the test expects it back
    // after drawpie has stepped through the series colours.
    plot.setcolour(12);
    plot.drawpie(numbers({1, 1, 2}));
    const auto slices = canvas.ofkind(CallKind::pie);
    ASSERT_EQ(slices.size(), 3u);
    // The parts add up to 4, so a part of 1 takes 360 / 4 = 90 degrees and the part of 2 takes
    // 180. Each slice starts where the one before it ended.
    const double starts[] = {0, 90, 180}, spans[] = {90, 90, 180};
    const Colour colours[] = {blue, lime, red};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(slices[i].startdegrees, starts[i]);
        EXPECT_DOUBLE_EQ(slices[i].spandegrees, spans[i]);
        EXPECT_EQ(slices[i].state.brushcolour, colours[i]);
        // centred on the origin (200, 200), radius half of xpixel(1) = 300
        EXPECT_EQ(slices[i].rect, (PixelRect{50, 50, 350, 350}));
    }
    EXPECT_EQ(plot.colourindex, 12);   // the current colour comes back
}

TEST(Tplot, PieRefusesNegativePartsAndDrawsAnEmptyFrameForNothing)
{
    RecordingCanvas canvas(400, 400);
    Tplot plot(canvas, {-2, 2, -2, 2});
    canvas.calls.clear();
    try {
        // These parts also add up to 0, so the exception shows that the sign is checked before the
        // total: a zero total alone would give the empty frame tested below.
        plot.drawpie(numbers({1, -1}));
        FAIL() << "a negative part was drawn";
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "Invalid element in array");
    }
    // The parts are checked before the first drawing call, so a refused pie leaves no
    // half-finished picture.
    EXPECT_TRUE(canvas.calls.empty());

    // Regression: parts that add up to 0 used to divide by zero. The pie shows its frame only.
    plot.drawpie(numbers({0, 0}));
    EXPECT_TRUE(canvas.ofkind(CallKind::pie).empty());
    ASSERT_EQ(canvas.ofkind(CallKind::ellipse).size(), 1u);
    // A clear brush leaves the circle as an outline; a filled one would look like a single part of
    // 100%.
    EXPECT_EQ(canvas.ofkind(CallKind::ellipse)[0].state.brushstyle, BrushStyle::clear);

    // a part of no size draws no slice (some painters fill a whole disc for it)
    canvas.calls.clear();
    plot.drawpie(numbers({0, 1}));
    ASSERT_EQ(canvas.ofkind(CallKind::pie).size(), 1u);
    // The empty first part still uses up blue. Otherwise the slice would no longer match its
    // legend entry, which is coloured by position.
    EXPECT_EQ(canvas.ofkind(CallKind::pie)[0].state.brushcolour, lime);
}

TEST(barchart, BarsFromZeroWithWhiskersWhereAnErrorIsGiven)
{
    // The empty caption at the end of the call asks for the default one, and the second bar's
    // error of 0 means no whisker.
    ChartCapture chart;
    barchart(numbers({3, -1}), numbers({0.5f, 0}), {-1, 3}, "kg", texts({"a", "b"}), "Title", "");
    ASSERT_EQ(chart.shown, 1);
    EXPECT_EQ(chart.caption, formcaption("Bar chart"));
    // Window x -0.3 .. 3.3 and y -1.4 .. 3.4 (margins 0.1): x -> (x + 0.3) x 400 / 3.6,
    // y -> (3.4 - y) x 400 / 4.8.
    std::vector<CanvasCall> bars;
    // Other rectangles are sorted out by brush colour. Legend squares carry the same series
    // colours and may pass too, so the test asks for at least two and relies on the bars being
    // drawn first.
    for (const CanvasCall& c : chart.canvas.ofkind(CallKind::rectangle))
        if (c.state.brushcolour == blue || c.state.brushcolour == lime) bars.push_back(c);
    ASSERT_GE(bars.size(), 2u);
    // Bar 1 runs from x 0.1 to 0.9: (0.1 + 0.3) x 111.1 = 44 and (0.9 + 0.3) x 111.1 = 133. Its
    // top is (3.4 - 3) x 83.3 = 33 and its foot, y = 0, is 283. The negative bar below has that
    // same 283 as its top.
    EXPECT_EQ(bars[0].rect, (PixelRect{44, 33, 133, 283}));
    EXPECT_EQ(bars[0].state.brushcolour, blue);
    EXPECT_EQ(bars[1].rect, (PixelRect{156, 283, 244, 367}));
    EXPECT_EQ(bars[1].state.brushcolour, lime);
    // whisker 2.5 .. 3.5 at x 0.5 with caps from 0.3 to 0.7, in the colour before the bars
    EXPECT_TRUE(hasline(chart.canvas, {89, 75}, {89, -8}));
    // The caps are at 2.5 and 3.5, the value 3 less and plus its error 0.5. The upper one falls at
    // row -8, above the picture, and is still passed to the canvas: drawing is not cut off at the
    // window.
    EXPECT_TRUE(hasline(chart.canvas, {67, 75}, {111, 75}));
    EXPECT_TRUE(hasline(chart.canvas, {67, -8}, {111, -8}));
    // no whisker at the second bar (x 1.5 -> 200)
    for (const CanvasCall& c : chart.canvas.ofkind(CallKind::polyline))
        EXPECT_FALSE(c.points.size() == 2 && c.points[0].x == 200 && c.points[1].x == 200);
    const auto shown = chart.canvas.texts();
    EXPECT_NE(std::ranges::find(shown, "Title"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "kg"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "b"), shown.end());   // legend
}

TEST(Tplot, StackedBarsGoUpAndDownFromZeroInRowOrder)
{
    RecordingCanvas canvas(400, 400);
    Tplot plot(canvas, {0, 4, -4, 4});
    canvas.calls.clear();
    // column 1: 2 up, -1 down, 0 nothing, -2 below the -1; column 2: 1 then 3 on top of it
    plot.drawstackedbars(matrix({{2, 1}, {-1, 3}, {0, 0}, {-2, 0}}));
    const auto rects = canvas.ofkind(CallKind::rectangle);
    // Of the eight cells three are 0 and draw nothing. The rectangles come column by column, and
    // within a column in row order.
    ASSERT_EQ(rects.size(), 5u);
    // x -> 100 x; y -> (4 - y) x 50
    const PixelRect expected[] = {{10, 100, 90, 200}, {10, 200, 90, 250}, {10, 250, 90, 350},
                                  {110, 150, 190, 200}, {110, 0, 190, 150}};
    // Colours follow the row, so column 2 starts again with blue. Upward and downward parts are
    // stacked separately: the -1 starts from 0 although the 2 was drawn before it, and the -2
    // starts from -1.
    const Colour colours[] = {blue, lime, Tplot::tablecolour(5), blue, lime};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(rects[k].rect, expected[k]) << k;
        EXPECT_EQ(rects[k].state.brushcolour, colours[k]) << k;
    }
}

TEST(Tplot, RadarSpokesLabelsSquaresAndDashedPolygon)
{
    RecordingCanvas canvas(400, 400);
    Tplot plot(canvas, {-2, 2, -2, 2});
    canvas.calls.clear();
    // A row is an axis and a column is a series, so this is one series with the value 1 on four
    // axes. The axes start in the east and go round counter-clockwise.
    plot.drawradar(matrix({{1}, {1}, {1}, {1}}), texts({"E", "N", "W", "S"}));
    // x -> 100 (x + 2), y -> 100 (2 - y): spokes to the four compass points
    EXPECT_TRUE(hasline(canvas, {200, 200}, {300, 200}));
    EXPECT_TRUE(hasline(canvas, {200, 200}, {200, 100}));
    EXPECT_TRUE(hasline(canvas, {200, 200}, {100, 200}));
    EXPECT_TRUE(hasline(canvas, {200, 200}, {200, 300}));
    const auto labels = canvas.ofkind(CallKind::text);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[1].text, "N");
    EXPECT_EQ(labels[1].at, (PixelPoint{200 - 3, 90 - 6}));   // centred at 1.1 along the spoke
    std::vector<CanvasCall> dashed;
    // Pen style tells the polygon of the series from the spokes, which are lines of two points as
    // well.
    for (const CanvasCall& c : canvas.ofkind(CallKind::polyline))
        if (c.state.penstyle == PenStyle::dashed) dashed.push_back(c);
    ASSERT_EQ(dashed.size(), 4u);
    EXPECT_EQ(dashed[3].points[0], (PixelPoint{200, 300}));   // the last joins back to the first
    EXPECT_EQ(dashed[3].points[1], (PixelPoint{300, 200}));
    EXPECT_EQ(dashed[0].state.pencolour, blue);
    // One square marks the value on each axis.
    EXPECT_EQ(canvas.ofkind(CallKind::rectangle).size(), 4u);
}

TEST(Tplot, BoxPlotWhiskersEndAtTheFenceAndMarkOutliers)
{
    struct Case {
        std::initializer_list<float> values;
        // A whisker ends at the fence itself or at the extreme value, whichever is nearer the box.
        // It does not stop at the last value inside the fence: for 1, 2, 3, 4, 100 the upper
        // whisker reaches 7, though no value lies between 4 and 100.
        float low, q1, q3, high;     // whisker ends and box
        std::vector<std::string> marks;
    };
    // With r = q3 - q1, the fences are q1 - 1.5r and q3 + 1.5r. Values beyond them get "+", and
    // those beyond 3r get "*". For 1, 2, 3, 4, 8 the limits are 4 + 3 = 7 and 4 + 6 = 10, so 8
    // gets "+".
    const Case cases[] = {
        // q1 2, q3 4, r 2: the upper fence 7 is below the maximum; 100 is beyond q3 + 3r
        {{1, 2, 3, 4, 100}, 1, 2, 4, 7, {"*"}},
        // a value that is no number is left out
        {{1, 2, std::nanf(""), 3, 4, 100}, 1, 2, 4, 7, {"*"}},
        // 8 lies between the fences 7 and 10
        {{1, 2, 3, 4, 8}, 1, 2, 4, 7, {"+"}},
        // q1 1, q3 3: the lower fence -2 is above the minimum, -100 far below it
        {{-100, 1, 2, 3, 4}, -2, 1, 3, 4, {"*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>(c.values)));
        RecordingCanvas canvas(400, 400);
        // One pixel per unit in y keeps the whole-number quartiles and fences exact, so no
        // rounding hides a whisker that ends one unit off.
        Tplot plot(canvas, {0, 1, -200, 200});   // x -> 400 x, y -> 200 - y
        canvas.calls.clear();
        plot.drawboxplot(numbers(c.values), 0.5f);
        const auto y = [](float v) { return int(std::nearbyint(200 - v)); };
        EXPECT_TRUE(hasline(canvas, {200, y(c.q1)}, {200, y(c.low)}));
        EXPECT_TRUE(hasline(canvas, {200, y(c.q3)}, {200, y(c.high)}));
        EXPECT_TRUE(hasline(canvas, {180, y(c.q1)}, {220, y(c.q1)}));
        EXPECT_TRUE(hasline(canvas, {180, y(c.q3)}, {220, y(c.q3)}));
        EXPECT_TRUE(hasline(canvas, {180, y(c.q1)}, {180, y(c.q3)}));
        EXPECT_EQ(canvas.texts(), c.marks);
    }
    RecordingCanvas canvas(10, 10);
    Tplot plot(canvas, {0, 1, 0, 1});
    // Without values there are no quartiles to draw, so an empty vector is refused.
    EXPECT_THROW(plot.drawboxplot(Tnumvector(), 0.5f), EInvalidArgument);
}

TEST(Tplot, LegendSquaresAndLabelsStepDown)
{
    RecordingCanvas canvas(400, 400);
    Tplot plot(canvas, {0, 4, 0, 4});
    canvas.calls.clear();
    plot.drawlegend(texts({"one", "two"}), 1, 3);   // pixel (100, 100)
    const auto squares = canvas.ofkind(CallKind::rectangle);
    ASSERT_EQ(squares.size(), 2u);
    // A square reaches 5 pixels to each side of the given point, and the next entry lies 15 pixels
    // lower. The label starts 2 pixels to the right of the square.
    EXPECT_EQ(squares[0].rect, (PixelRect{95, 95, 105, 105}));
    EXPECT_EQ(squares[1].rect, (PixelRect{95, 110, 105, 120}));
    EXPECT_EQ(squares[1].state.brushcolour, lime);
    const auto labels = canvas.ofkind(CallKind::text);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].at, (PixelPoint{107, 93}));
    EXPECT_EQ(labels[1].at, (PixelPoint{107, 108}));
}

TEST(Tplot, CurvesAndSquaresWantVectorsOfOneLength)
{
    RecordingCanvas canvas(400, 400);
    Tplot plot(canvas, {0, 4, 0, 4});
    canvas.calls.clear();
    plot.drawcurve(numbers({0, 1, 2}), numbers({0, 1, 4}));
    // The whole curve is one polyline with a point per pair, not a line per segment.
    ASSERT_EQ(canvas.ofkind(CallKind::polyline).size(), 1u);
    EXPECT_EQ(canvas.ofkind(CallKind::polyline)[0].points,
              (std::vector<PixelPoint>{{0, 400}, {100, 300}, {200, 0}}));
    try {
        plot.drawsquares(numbers({1, 2}), numbers({1}));
        FAIL() << "vectors of two lengths were drawn";
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Arrays of incompatible dimension");
    }
    EXPECT_THROW(plot.drawcurve(numbers({1}), numbers({})), EInvalidArgument);
}

// The chart functions are stricter than Tplot, which widens equal bounds to a unit range: here an
// empty range is an error. The number of labels must fit the data too, although several charts
// also accept no labels at all.
TEST(charts, RefuseBadDataBeforeAnyWindowOpens)
{
    ChartCapture chart;
    const Tnumvector none;
    const Tstrvector nolabels;
    const Tnumvector two = numbers({1, 2});
    const std::string invalid = "Invalid argument", dimension = "Arrays of incompatible dimension",
                      element = "Invalid element in array";
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // Each case breaks one rule and names the message for it. The NaN cases matter because NaN
    // compares false with everything, so a test for "less than 0" alone would let it through.
    const Case cases[] = {
        {"pie of nothing", [&] { piechart(none, nolabels, "t"); }, invalid},
        {"pie with a negative part", [&] { piechart(numbers({1, -1}), nolabels, "t"); }, element},
        {"pie with a part that is no number", [&] { piechart(numbers({1, std::nanf("")}), nolabels, "t"); }, element},
        {"pie with too few labels", [&] { piechart(two, texts({"a"}), "t"); }, dimension},
        {"bars over an empty range", [&] { barchart(two, numbers({0, 0}), {0, 0}, "", nolabels, "", ""); }, invalid},
        {"bars over an inverted range", [&] { barchart(two, numbers({0, 0}), {1, 0}, "", nolabels, "", ""); }, invalid},
        {"bars over an endless range", [&] { barchart(two, numbers({0, 0}), {0, HUGE_VALF}, "", nolabels, "", ""); }, invalid},
        {"bars with a negative error", [&] { barchart(two, numbers({0, -1}), {0, 2}, "", nolabels, "", ""); }, element},
        {"bars with too few errors", [&] { barchartunlabelled(two, numbers({0}), {0, 2}, "", "", ""); }, dimension},
        {"bars of nothing", [&] { barchartnoerrorsunlabelled(none, {0, 2}, "", "", ""); }, invalid},
        {"bars without errors need labels", [&] { barchartnoerrors(two, {0, 2}, "", nolabels, "", ""); }, dimension},
        {"the same with the default caption", [&] { barchartnoerrorsdefaultcaption(two, {0, 2}, "", nolabels, ""); }, dimension},
        {"stacked bars of no rows", [&] { stackedbarchart(Tnummatrix(), {0, 1}, "", nolabels, ""); }, invalid},
        {"stacked bars, labels per row", [&] { stackedbarchart(matrix({{1, 2}}), {0, 3}, "", texts({"a", "b"}), ""); }, dimension},
        {"radar, axis labels per row", [&] { radarchart(matrix({{1, 2}}), texts({"a", "b"}), nolabels, ""); }, dimension},
        {"radar, series labels per column", [&] { radarchart(matrix({{1, 2}}), nolabels, texts({"a"}), ""); }, dimension},
        {"box plot over an empty range", [&] { boxplot(two, {3, 3}, "", nolabels, ""); }, invalid},
        {"points of two lengths", [&] { boxchart(two, numbers({1}), {0, 1, 0, 1}, "", "", nolabels, ""); }, dimension},
        {"points in a window without width", [&] { boxchart(two, two, {0, 0, 0, 1}, "", "", nolabels, ""); }, invalid},
        {"points in a window without height", [&] { boxchart(two, two, {0, 1, 1, 1}, "", "", nolabels, ""); }, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "accepted";
        } catch (const KavlaError& e) {
            // Catching the common base class lets one loop serve all the error types; the message
            // tells which check refused the data.
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(chart.shown, 0);
}

TEST(charts, CaptionsAndWindows)
{
    ChartCapture chart;
    piechart(numbers({1, 3}), texts({"a", "b"}), "Shares", "My caption");
    EXPECT_EQ(chart.caption, "My caption");
    // window x -1.25 .. 1.75 (margins 0.1): the legend of the labels starts at x = 1.2
    const auto squares = chart.canvas.ofkind(CallKind::rectangle);
    ASSERT_EQ(squares.size(), 2u);
    // A legend square is 10 pixels wide, so its left edge plus 5 is its centre. The slices are
    // recorded as pie calls, which leaves the two legend squares as the only rectangles.
    EXPECT_EQ(squares[0].rect.left + 5, 327);   // (1.2 + 1.25) x 400 / 3 = 326.7
    radarchart(matrix({{1, 2}, {2, 1}, {1, 1}}), texts({"a", "b", "c"}), texts({"A1", "A2"}), "");
    EXPECT_EQ(chart.caption, formcaption("Radar chart"));
    stackedbarchart(matrix({{1, 2}, {3, 4}}), {0, 10}, "%", texts({"p", "q"}), "");
    EXPECT_EQ(chart.caption, formcaption("Bar chart"));
    boxplot(numbers({1, 2, 3}), {0, 4}, "", texts({}), "");
    EXPECT_EQ(chart.caption, formcaption("Box plot"));
    barchartnoerrorsdefaultcaption(numbers({1, 2}), {0, 2}, "", texts({"a", "b"}), "");
    EXPECT_EQ(chart.caption, formcaption("Bar chart"));
    // One window for each of the five charts above; the count is not reset between them.
    EXPECT_EQ(chart.shown, 5);
}

TEST(boxchart, OneSquarePerPointInItsOwnColourWithLabels)
{
    ChartCapture chart;
    boxchart(numbers({1, 2}), numbers({1, 2}), {0, 2, 0, 2}, "cost", "impact", texts({"A1", "A2"}), "Eco");
    EXPECT_EQ(chart.caption, formcaption("Box chart"));
    std::vector<Colour> squares;
    for (const CanvasCall& c : chart.canvas.ofkind(CallKind::rectangle)) squares.push_back(c.state.brushcolour);
    // With labels, each point has a colour of its own and the legend repeats the colours in the
    // same order.
    EXPECT_EQ(squares, (std::vector<Colour>{blue, lime, blue, lime}));   // points, then the legend

    boxchart(numbers({1, 2}), numbers({1, 2}), {0, 2, 0, 2}, "cost", "impact", texts({}), "Eco");
    squares.clear();
    for (const CanvasCall& c : chart.canvas.ofkind(CallKind::rectangle)) squares.push_back(c.state.brushcolour);
    // Without labels there is no legend to tell the points apart, so they share the first series
    // colour and only two squares are drawn.
    EXPECT_EQ(squares, (std::vector<Colour>{blue, blue}));
}

// Every kind of chart through the QPainter canvas, saved where a person can look at it.
TEST(charts, RenderOffscreenIntoPictures)
{
    // The callback below reads this by reference to name the picture, so it has to be set before
    // each chart is drawn. It is declared before the hook so that it is destroyed after it.
    std::string kind;
    const auto pictures = ScopedHook<ChartWindow>::adopt(setchartwindow, installchartwindow([&](const std::string& caption, const QImage& picture) {
        EXPECT_EQ(picture.size(), QSize(400, 400));
        EXPECT_FALSE(caption.empty());
        // Counts the pixels that are not white. The threshold of 500 out of 160000 is low enough
        // for thin lines and text, but catches a picture that was only cleared.
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) inked += picture.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(inked, 500) << kind << " is nearly blank";
        EXPECT_TRUE(picture.save(testpicture("chart-" + kind + ".png"))) << kind;
    }));
    kind = "pie";
    piechart(numbers({1, 1, 2}), texts({"one", "two", "three"}), "Pie");
    kind = "radar";
    radarchart(matrix({{1, 0.5f}, {0.8f, 1}, {0.6f, 0.2f}, {1, 1}, {0.3f, 0.9f}}), texts({"a", "b", "c", "d", "e"}),
               texts({"A1", "A2"}), "Radar");
    kind = "bar";
    barchart(numbers({3, -1, 2}), numbers({0.5f, 0, 1}), {-2, 4}, "kg", texts({"a", "b", "c"}), "Bars", "");
    kind = "stackedbar";
    stackedbarchart(matrix({{2, 1, 3}, {-1, 3, 1}, {1, 1, -2}}), {-3, 6}, "%", texts({"p", "q", "r"}), "Stacked");
    kind = "boxplot";
    boxplot(numbers({1, 2, 3, 4, 100, 2.5f, 3.5f, -30}), {-40, 110}, "value", texts({}), "Box plot");
    kind = "boxchart";
    boxchart(numbers({1, 2, -1}), numbers({1, 3, 2}), {-2, 3, 0, 4}, "cost", "impact", texts({"A1", "A2", "A3"}),
             "Points");
}

TEST(charts, OpenThePlotWindowWithTheirPicture)
{
    const auto plotwindow = ScopedHook<ChartWindow>::adopt(setchartwindow, installplotwindow());
    std::string caption;
    QSize size;
    QRgb centre = 0;
    // The timer is set before the chart because piechart blocks while the modal window is open.
    // The callback runs inside that window's event loop, copies what the test needs, and closes
    // the form so that piechart can return.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TPlotForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        caption = str(form->windowTitle());
        size = form->Image->image.size();
        // The first part is 1 of 4 and fills the quarter from east to north, up and right of the
        // centre. The centre lies at x = 1.25 x 400 / 3 = 167, so column 200 is to its right.
        centre = form->Image->image.pixel(200, 100);   // inside the blue quarter
        form->reject();
    });
    piechart(numbers({1, 3}), texts({}), "Pie");
    EXPECT_EQ(caption, formcaption("Pie chart"));
    EXPECT_EQ(size, QSize(400, 400));
    // The mask drops the alpha byte of QRgb; what is left has blue in the lowest byte.
    EXPECT_EQ(centre & 0xFFFFFF, 0x0000FFu);
}
