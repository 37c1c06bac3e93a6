/*
 * Draws pie, radar, bar, stacked bar, box and point charts on a canvas by turning float world
 * coordinates into whole pixels. A Tplot holds the window in world units, the pixel box and the
 * current colour; setting the window wipes the picture, so it comes before any drawing. The chart
 * functions at the end check their arguments first, then pass a drawing to the one chart window
 * function that is installed, which calls it with a canvas. Bars, slices, radar series and legend
 * entries take their colour from their number alone, so a legend matches its chart without passing
 * colours along.
 */
#include "toolkit/plot.h"

#include "numerics/errors.h"
#include "numerics/statistics.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// The position in the table is the colour index that plots and legends use, so reordering the
// entries recolours the charts.
constexpr std::array<Colour, 22> colourtable = {
    packcolour(255, 255, 255), packcolour(0, 0, 0),       packcolour(0, 0, 255),
    packcolour(0, 255, 0),     packcolour(255, 0, 0),     packcolour(0, 187, 187),
    packcolour(187, 187, 0),   packcolour(187, 0, 187),   packcolour(187, 187, 187),
    packcolour(0, 153, 153),   packcolour(153, 0, 153),   packcolour(153, 153, 0),
    packcolour(153, 153, 153), packcolour(0, 153, 221),   packcolour(153, 221, 0),
    packcolour(221, 0, 153),   packcolour(0, 221, 153),   packcolour(221, 153, 0),
    packcolour(153, 0, 221),   packcolour(0, 102, 187),   packcolour(102, 187, 0),
    packcolour(102, 0, 187),
};
// Series skip entries 0 and 1, white and black: white is the background that clear() paints, and a
// white bar would vanish on it.
constexpr std::uint8_t firstseriescolour = 2;

// Far enough outside any picture, and inside what every painter takes.
constexpr double pixellimit = 16777216.0;

int topixel(double v)
{
    // Neither clamp nor the conversion to int gives a usable result for not-a-number, so it is
    // caught first. The clamp must come before the conversion, since converting a double outside
    // the range of int is undefined.
    if (std::isnan(v)) return 0;
    return int(std::nearbyint(std::clamp(v, -pixellimit, pixellimit)));
}

// Equal bounds pass here, because setwindow widens them afterwards; reversed, infinite and
// not-a-number bounds raise.
void checkwindow(const Trectangle& w)
{
    // Written so that a bound that is not a number is refused as well.
    if (!(w.xmin <= w.xmax) || !(w.ymin <= w.ymax) || !std::isfinite(w.xmin) ||
        !std::isfinite(w.xmax) || !std::isfinite(w.ymin) || !std::isfinite(w.ymax))
        throw EInvalidArgument();
}

// An empty range becomes a unit range around its value; where a float cannot hold value +- 0.5
// apart (above about 5e5) the half-width grows with the value.
void widenempty(float& lower, float& upper)
{
    if (lower != upper) return;
    // A range at 3 becomes 2.5 to 3.5; at 2000000 the half-width is 2, giving 1999998 to 2000002.
    // The two ends have to differ because xpixel and ypixel divide by their distance.
    const float half = std::max(0.5f, std::abs(lower) * 1e-6f);
    lower -= half;
    upper += half;
}

float value(const Tnumvector& v, std::uint32_t i) { return float(v.readelement(i)); }

// A pie share must be a number of at least 0 and finite, or the slices cannot be measured.
void requirepieparts(const Tnumvector& values)
{
    for (std::uint32_t i = 1; i <= values.length; ++i) {
        const float v = value(values, i);
        // The negated comparison also catches not-a-number, for which v >= 0 is false.
        if (!(v >= 0) || std::isinf(v)) throw EInvalidOp(errortext::invalid_element);
    }
}

void requiresamelength(std::uint32_t a, std::uint32_t b)
{
    if (a != b) throw EInvalidArgument(errortext::incompatible_dimension);
}

// Puts the current colour back when a series drawing ends, also when it raises.
class KeepColour {
public:
    explicit KeepColour(Tplot& plot) : m_plot(plot), m_index(plot.colourindex), m_colour(plot.colour) {}
    ~KeepColour()
    {
        // Both fields are written back directly: setcolour would replace a colour that is not the
        // table entry for its index.
        m_plot.colourindex = m_index;
        m_plot.colour = m_colour;
    }
    // A copy would put the colour back a second time, at the end of its own life.
    KeepColour(const KeepColour&) = delete;
    KeepColour& operator=(const KeepColour&) = delete;

private:
    Tplot& m_plot;
    std::uint8_t m_index;
    Colour m_colour;
};

}  // namespace

// --- Coordinates and set-up

Tplot::Tplot(Canvas& canvas, const Trectangle& w) : image(&canvas)
{
    // The canvas pointer is set in the initializer list because setwindow asks the canvas for its
    // size and paints on it.
    setwindow(w);
}

// The margins are fractions of the window's width and height, added on both sides: -1 to 1.5 with
// a margin of 0.1 becomes -1.25 to 1.75. A range with equal ends gets no margin, as its extent is
// 0, and is then widened by setwindow.
Tplot Tplot::createwithmargins(Canvas& canvas, const Trectangle& w, float xmargin, float ymargin)
{
    checkwindow(w);
    const float dx = w.xmax - w.xmin;
    const float dy = w.ymax - w.ymin;
    Tplot plot(canvas, {w.xmin - dx * xmargin, w.xmax + dx * xmargin, w.ymin - dy * ymargin,
                        w.ymax + dy * ymargin});
    plot.xmargin = xmargin;
    plot.ymargin = ymargin;
    return plot;
}

// The check comes before any change, so a refused window leaves the plot and its picture as they
// were. An accepted one takes the canvas's current size and erases what was drawn.
void Tplot::setwindow(const Trectangle& w)
{
    checkwindow(w);
    window = w;
    widenempty(window.xmin, window.xmax);
    widenempty(window.ymin, window.ymax);
    pixelbox = {0, 0, image->width(), image->height()};
    clear();
}

// Maps the window linearly onto the pixel box, in double so that subtracting close floats loses
// nothing more. With a window of -1.25 to 1.75 on 300 pixels, x = 0 gives 1.25 * 300 / 3 = 125.
// Points outside the window are not cut off here.
int Tplot::xpixel(float x) const
{
    return topixel((double(x) - window.xmin) * (pixelbox.right - pixelbox.left) /
                       (double(window.xmax) - window.xmin) +
                   pixelbox.left);
}

// Measured from ymax, since pixel rows count downwards while world y grows upwards. With a window
// of -1.2 to 1.2 on 240 pixels, y = 1.2 gives row 0 and y = 0 gives -1.2 * 240 / -2.4 = 120.
int Tplot::ypixel(float y) const
{
    return topixel((double(y) - window.ymax) * (pixelbox.bottom - pixelbox.top) /
                       (double(window.ymin) - window.ymax) +
                   pixelbox.top);
}

void Tplot::clear()
{
    image->setbrushstyle(BrushStyle::solid);
    image->setbrushcolour(colourwhite);
    image->fillrect({0, 0, image->width(), image->height()});
}

// Any index gives a colour: beyond the table it is computed, so index 22 gives 22 * 2140 = 47080,
// and no chart fails for having many series.
Colour Tplot::tablecolour(std::uint8_t index)
{
    if (index < colourtable.size()) return colourtable[index];
    return Colour(index) * 2140u;
}

void Tplot::setcolour(std::uint8_t index)
{
    colourindex = index;
    colour = tablecolour(index);
}

void Tplot::firstcolour() { setcolour(firstseriescolour); }

// Index 255 is followed by 0, as the cast keeps eight bits.
void Tplot::nextcolour() { setcolour(std::uint8_t(colourindex + 1)); }

// Series count from 1: k = 1 gives index 2 and k = 20 gives 21, the last table entry. Later series
// get computed colours, and the index wraps at 256.
void Tplot::seriescolour(std::uint32_t k) { setcolour(std::uint8_t(firstseriescolour + k - 1)); }

// --- Drawing

PixelRect Tplot::worldrect(float x1, float y1, float x2, float y2) const
{
    // The corners may come in any order. A bar below zero has its second corner under the first
    // and one above zero over it; taking minimum and maximum gives an ordered rectangle for both.
    const PixelPoint a = pixel(x1, y1);
    const PixelPoint b = pixel(x2, y2);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void Tplot::usepen(Colour c, PenStyle style)
{
    image->setpencolour(c);
    image->setpenstyle(style);
}

// The pen gets the same colour as the brush, so a filled shape has no outline of another colour. A
// line or text in a different colour needs its own usepen afterwards.
void Tplot::usefill(Colour c)
{
    usepen(c);
    image->setbrushstyle(BrushStyle::solid);
    image->setbrushcolour(c);
}

void Tplot::text(const std::string& s, int left, int top)
{
    if (s.empty()) return;
    usepen(colour);
    // A label that would start or end outside the picture (a long number beside the y axis of a
    // narrow margin) is moved inside, so no digit is cut; one wider than the picture starts at
    // its left edge.
    const int width = image->textextent(s).width;
    if (left + width > pixelbox.right) left = pixelbox.right - width;
    // Tested after the right edge so that the left edge wins. In a box from 0 to 200, a text 50
    // wide at 180 moves to 150; one 250 wide is first moved to -50 and then to 0.
    if (left < pixelbox.left) left = pixelbox.left;
    image->textout(left, top, s);
}

// The axis lies on y = 0 wherever the window is. An end at 0 gets no tick, since the y axis stands
// there: a range of 0 to 3 has one tick, at 3, and its title is centred at 1.5.
void Tplot::drawxaxis(const Tinterval& range, const std::string& title, bool values)
{
    if (range.lower > range.upper) throw EInvalidArgument();
    drawline(range.lower, 0, range.upper, 0);
    if (range.lower != 0) drawxtick(values, range.lower);
    if (range.upper != 0) drawxtick(values, range.upper);
    drawxlabel(title, (range.lower + range.upper) / 2);
}

void Tplot::drawyaxis(const Tinterval& range, const std::string& title, bool values)
{
    if (range.lower > range.upper) throw EInvalidArgument();
    drawline(0, range.lower, 0, range.upper);
    if (range.lower != 0) drawytick(values, range.lower);
    if (range.upper != 0) drawytick(values, range.upper);
    drawylabel(title, (range.lower + range.upper) / 2);
}

void Tplot::drawaxes(const Trectangle& w, const std::string& xtitle, const std::string& ytitle,
                     bool xvalues, bool yvalues)
{
    // Both ranges are checked before drawing, so a bad y range does not leave a lone x axis
    // behind.
    if (w.xmin > w.xmax || w.ymin > w.ymax) throw EInvalidArgument();
    drawxaxis({w.xmin, w.xmax}, xtitle, xvalues);
    drawyaxis({w.ymin, w.ymax}, ytitle, yvalues);
}

void Tplot::drawxtick(bool values, float x)
{
    // The tick length is a fraction of the window's extent across the axis, so ticks keep their
    // size on the picture whatever the units. Each reaches equally far to both sides of the axis.
    const float t = ticklength * (window.ymax - window.ymin);
    drawline(x, -t, x, t);
    if (values) drawxlabel(numtostr(x), x);
}

void Tplot::drawytick(bool values, float y)
{
    const float t = ticklength * (window.xmax - window.xmin);
    drawline(-t, y, t, y);
    if (values) drawylabel(numtostr(y), y);
}

// Centres the text on x, with its top edge 2% of the window height below y = 0. Tick values and
// the axis title both come through here and share that row.
void Tplot::drawxlabel(const std::string& s, float x)
{
    const TextSize size = image->textextent(s);
    text(s, xpixel(x) - size.width / 2, ypixel(-0.02f * (window.ymax - window.ymin)));
}

// The right edge of the text ends 2% of the window width left of x = 0, so long and short numbers
// line up beside the axis.
void Tplot::drawylabel(const std::string& s, float y)
{
    const TextSize size = image->textextent(s);
    text(s, xpixel(-0.02f * (window.xmax - window.xmin)) - size.width, ypixel(y) - size.height / 2);
}

void Tplot::drawtext(const std::string& s, float x, float y)
{
    const TextSize size = image->textextent(s);
    text(s, xpixel(x) - size.width / 2, ypixel(y) - size.height / 2);
}

void Tplot::drawtitle(const std::string& s)
{
    const TextSize size = image->textextent(s);
    // Placed in pixels, not world units, so the title stays at the top centre whatever the window.
    text(s, (pixelbox.right - pixelbox.left - size.width) / 2 + pixelbox.left, pixelbox.top + 5);
}

void Tplot::drawmarker(float x, float y)
{
    const PixelPoint p = pixel(x, y);
    usepen(colour);
    // The clear brush leaves the inside of the circle open, so lines under the marker stay
    // visible. The brush stays clear until a later call such as usefill sets it.
    image->setbrushstyle(BrushStyle::clear);
    image->ellipse({p.x - markerradius, p.y - markerradius, p.x + markerradius, p.y + markerradius});
}

void Tplot::drawsquare(float x, float y)
{
    const PixelPoint p = pixel(x, y);
    usefill(colour);
    image->rectangle(
        {p.x - squarehalfsize, p.y - squarehalfsize, p.x + squarehalfsize, p.y + squarehalfsize});
}

void Tplot::drawsquares(const Tnumvector& xs, const Tnumvector& ys)
{
    requiresamelength(xs.length, ys.length);
    for (std::uint32_t i = 1; i <= xs.length; ++i) drawsquare(value(xs, i), value(ys, i));
}

// Joins the points in element order, without sorting by x and without closing the curve.
void Tplot::drawcurve(const Tnumvector& xs, const Tnumvector& ys)
{
    requiresamelength(xs.length, ys.length);
    std::vector<PixelPoint> points;
    points.reserve(xs.length);
    for (std::uint32_t i = 1; i <= xs.length; ++i) points.push_back(pixel(value(xs, i), value(ys, i)));
    usepen(colour);
    image->polyline(points);
}

void Tplot::drawline(float x1, float y1, float x2, float y2)
{
    usepen(colour);
    image->line(xpixel(x1), ypixel(y1), xpixel(x2), ypixel(y2));
}

void Tplot::drawdashedline(float x1, float y1, float x2, float y2)
{
    usepen(colour, PenStyle::dashed);
    image->line(xpixel(x1), ypixel(y1), xpixel(x2), ypixel(y2));
    // The dashed style stays on the canvas beyond this call, so solid is put back for whatever is
    // drawn next.
    image->setpenstyle(PenStyle::solid);
}

// Bar i is centred on i - 0.5, so n bars fill the x range 0 to n. Each stands on y = 0 and hangs
// below it for a negative value.
void Tplot::drawbars(const Tnumvector& values, const Tnumvector& errors)
{
    requiresamelength(values.length, errors.length);
    const KeepColour keep(*this);
    // Taken before the loop, because seriescolour replaces the current colour for every bar.
    const Colour whisker = colour;
    for (std::uint32_t i = 1; i <= values.length; ++i) {
        seriescolour(i);
        const float centre = float(i) - 0.5f;
        const float v = value(values, i);
        usefill(colour);
        image->rectangle(worldrect(centre - barhalfwidth, 0, centre + barhalfwidth, v));
        const float e = value(errors, i);
        // Zero, negative and not-a-number errors draw no whisker. The whisker comes after the bar
        // so that its lower half shows on top of the fill: v = 5 with e = 1 runs from 4 to 6.
        if (e > 0) {
            usepen(whisker);
            image->line(xpixel(centre), ypixel(v - e), xpixel(centre), ypixel(v + e));
            for (const float end : {v - e, v + e})
                image->line(xpixel(centre - whiskerhalfwidth), ypixel(end),
                            xpixel(centre + whiskerhalfwidth), ypixel(end));
        }
    }
}

// Each column of the matrix is one bar and each row one series. Positive and negative values stack
// separately away from zero: a column of 3, -1, 2 draws 0 to 3, 0 to -1 and 3 to 5.
void Tplot::drawstackedbars(const Tnummatrix& m)
{
    const KeepColour keep(*this);
    for (std::uint32_t j = 1; j <= m.usedcolumns; ++j) {
        const float centre = float(j) - 0.5f;
        double up = 0;
        double down = 0;
        for (std::uint32_t i = 1; i <= m.usedrows; ++i) {
            // Set by row even when the value draws nothing, so a series keeps its colour in every
            // bar and in the legend.
            seriescolour(i);
            const double v = double(m.getelement(i, j));
            double& base = v > 0 ? up : down;
            if (!(v > 0) && !(v < 0)) continue;   // zeros (and not-a-number) draw nothing
            usefill(colour);
            image->rectangle(worldrect(centre - barhalfwidth, float(base), centre + barhalfwidth,
                                       float(base + v)));
            base += v;
        }
    }
}

void Tplot::drawpie(const Tnumvector& values)
{
    // Refuses bad values before anything is drawn and before they can spoil the sum.
    requirepieparts(values);
    double sum = 0;
    for (std::uint32_t i = 1; i <= values.length; ++i) sum += value(values, i);
    const KeepColour keep(*this);
    const PixelPoint centre = pixel(0, 0);
    const int radius = xpixel(1) / 2;
    const PixelRect box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    if (!(sum > 0)) {
        // Nothing to share out: the frame of the pie, so that the chart shows it is empty.
        usepen(colour);
        image->setbrushstyle(BrushStyle::clear);
        image->ellipse(box);
        return;
    }
    double start = 0;
    for (std::uint32_t i = 1; i <= values.length; ++i) {
        seriescolour(i);
        // Shares are taken of the sum, so the values need not add up to 1 or 100: 1, 1, 2 give 90,
        // 90 and 180 degrees, starting at 0, 90 and 180.
        const double span = double(value(values, i)) / sum * 360.0;
        // A slice of no angle draws nothing; some painters would draw a whole disc for it.
        if (span > 0) {
            usefill(colour);
            image->pie(box, start, span);
        }
        start += span;
    }
}

// Each row of the matrix is an axis and each column a series. Axes are 1 long and values are not
// scaled, so a value of 1 lies at the end of its axis. With four rows the axes point right, up,
// left and down.
void Tplot::drawradar(const Tnummatrix& m, const Tstrvector& axislabels)
{
    const std::uint32_t n = m.usedrows;
    if (n == 0) return;
    const KeepColour keep(*this);
    std::vector<double> cosines(n), sines(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * i / n;
        cosines[i] = std::cos(angle);
        sines[i] = std::sin(angle);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        drawline(0, 0, float(cosines[i]), float(sines[i]));
        // There may be fewer labels than axes, even none; the remaining axes stay without one. The
        // factor 1.1 puts the label just past the end of the axis.
        if (i < axislabels.length)
            drawtext(axislabels.getelement(i + 1), float(1.1 * cosines[i]), float(1.1 * sines[i]));
    }
    for (std::uint32_t j = 1; j <= m.usedcolumns; ++j) {
        seriescolour(j);
        // All corners of a series are worked out first, because each dashed line needs the next
        // corner too.
        std::vector<std::pair<float, float>> ends(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const double r = double(m.getelement(i + 1, j));
            ends[i] = {float(r * cosines[i]), float(r * sines[i])};
            drawsquare(ends[i].first, ends[i].second);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            // The remainder closes the outline: with four axes, corner 3 is joined to corner 0.
            const auto& [x2, y2] = ends[(i + 1) % n];
            drawdashedline(ends[i].first, ends[i].second, x2, y2);
        }
    }
}

void Tplot::drawboxplot(const Tnumvector& values, float x)
{
    // Values that are not numbers have no place in the order of a sorted copy: left out.
    std::vector<float> v;
    v.reserve(values.length);
    for (std::uint32_t i = 1; i <= values.length; ++i)
        if (const float e = value(values, i); !std::isnan(e)) v.push_back(e);
    Tnumvector sample(std::uint32_t(v.size()));
    // The vector counts from 1 and v from 0.
    for (std::uint32_t i = 1; i <= sample.capacity; ++i) sample.setelement(i, v[i - 1]);
    const float minimum = vectormin(sample);   // raises for no values
    const float maximum = vectormax(sample);
    const float median = vectormedian(sample);
    const float q1 = lowerquartile(sample);
    const float q3 = upperquartile(sample);
    const float w = boxhalfwidth;
    const float r = q3 - q1;
    for (const float level : {median, q1, q3}) drawline(x - w, level, x + w, level);
    drawline(x - w, q1, x - w, q3);
    drawline(x + w, q1, x + w, q3);

    // The whisker reaches the minimum, or stops at the fence when values lie beyond it. With
    // quartiles 2 and 4 the range is 2 and the fence is -1: a minimum of 0 ends the whisker at 0,
    // while a value of -2 ends it at -1 and is marked "+". A value below -4, three ranges out, is
    // marked "*".
    const float lowfence = q1 - 1.5f * r;
    if (lowfence >= minimum) {
        drawline(x, q1, x, lowfence);
        const float farfence = q1 - 3 * r;
        for (const float point : v)
            if (point < lowfence) drawtext(point < farfence ? "*" : "+", x, point);
    } else {
        drawline(x, q1, x, minimum);
    }
    // The mirror image of the lower side: with quartiles 2 and 4 the fences are 7 and 10, so 8 is
    // marked "+" and 11 "*". A value exactly on a fence gets no mark.
    const float highfence = q3 + 1.5f * r;
    if (highfence > maximum) {
        drawline(x, q3, x, maximum);
    } else {
        drawline(x, q3, x, highfence);
        const float farfence = q3 + 3 * r;
        for (const float point : v)
            if (point > highfence) drawtext(point > farfence ? "*" : "+", x, point);
    }
}

// Takes the current colour for the texts and the series colours for the squares. The entries are
// 15 pixels apart whatever the window, starting at the given point and running down.
void Tplot::drawlegend(const Tstrvector& labels, float x, float y)
{
    const KeepColour keep(*this);
    const Colour textcolour = colour;
    const PixelPoint p = pixel(x, y);
    for (std::uint32_t k = 1; k <= labels.length; ++k) {
        seriescolour(k);
        const int cy = p.y + 15 * int(k - 1);
        usefill(colour);
        image->rectangle({p.x - 5, cy - 5, p.x + 5, cy + 5});
        const std::string label = labels.getelement(k);
        // An empty label keeps its square and its row, so the entries after it do not move up.
        if (label.empty()) continue;
        usepen(textcolour);
        image->textout(p.x + 7, cy - 7, label);
    }
}

// --- Charts in the plot window

namespace {

ChartWindow& chartwindow()
{
    // Created at the first call, so it can be set even while other static objects are being
    // initialized. It is empty until setchartwindow fills it.
    static ChartWindow window;
    return window;
}

void requirevalues(std::uint32_t count)
{
    if (count == 0) throw EInvalidArgument();
}

// Also refuses ends that are not finite numbers, which no window can show.
void requirerange(const Tinterval& range)
{
    // Stricter than the checks in Tplot: equal ends are refused too, not widened. The negated
    // comparison catches not-a-number.
    if (!(range.lower < range.upper) || std::isinf(range.lower) || std::isinf(range.upper))
        throw EInvalidArgument();
}

void requirelabels(const Tstrvector& labels, std::uint32_t count)
{
    // An empty list means no labels and passes; any other list needs one label for each item.
    if (labels.length != 0) requiresamelength(labels.length, count);
}

void requirenonnegative(const Tnumvector& values)
{
    // A not-a-number error passes, as the comparison is false for it, and drawbars then draws no
    // whisker.
    for (std::uint32_t i = 1; i <= values.length; ++i)
        if (value(values, i) < 0) throw EInvalidOp(errortext::invalid_element);
}

// Without an installed window nothing is drawn, though the callers have checked their arguments by
// then. The drawings refer to their callers' arguments, so the installed function must not keep
// one to call after it returns.
void showchart(const std::string& caption, const std::string& defaultword, const ChartDrawing& draw)
{
    if (const ChartWindow& window = chartwindow())
        window(caption.empty() ? formcaption(defaultword) : caption, draw);
}

// Builds a fresh plot with a tenth of the window added on every side, so a drawing called again
// starts from a clean picture. The title, ticks and labels use that margin.
Tplot chartplot(Canvas& canvas, const Trectangle& window, const std::string& title)
{
    Tplot plot = Tplot::createwithmargins(canvas, window, 0.1f, 0.1f);
    plot.drawtitle(title);
    return plot;
}

// The bar-chart family; `errors` null draws no whiskers.
void showbars(const Tnumvector& values, const Tnumvector* errors, const Tinterval& range,
              const std::string& ytitle, const Tstrvector* labels, const std::string& title,
              const std::string& caption)
{
    requirevalues(values.length);
    requirerange(range);
    if (labels) requirelabels(*labels, values.length);
    if (errors) {
        requiresamelength(errors->length, values.length);
        requirenonnegative(*errors);
    }
    const auto n = float(values.length);
    showchart(caption, "Bar chart", [&](Canvas& canvas) {
        // One unit more than the bars need is left on the right, for the legend: three bars are
        // centred at 0.5, 1.5 and 2.5, and the legend starts at 3.5.
        Tplot plot = chartplot(canvas, {0, n + 1, range.lower, range.upper}, title);
        plot.drawxaxis({0, n}, "", false);
        plot.drawyaxis(range, ytitle, true);
        if (errors) {
            plot.drawbars(values, *errors);
        } else {
            // drawbars demands errors of the same length as the values, and an error of 0 draws no
            // whisker.
            Tnumvector zeros(values.length);
            zeros.setsize(values.length);
            plot.drawbars(values, zeros);
        }
        if (labels) plot.drawlegend(*labels, n + 0.5f, range.upper);
    });
}

}  // namespace

// Returns the function installed before, so that a caller can put it back. An empty one turns the
// display of charts off.
ChartWindow setchartwindow(ChartWindow window) { return std::exchange(chartwindow(), std::move(window)); }

void piechart(const Tnumvector& values, const Tstrvector& labels, const std::string& title,
              const std::string& caption)
{
    requirevalues(values.length);
    requirelabels(labels, values.length);
    requirepieparts(values);
    showchart(caption, "Pie chart", [&](Canvas& canvas) {
        // The pie is centred on 0, 0; the window reaches to 1.5 on the right to make room for the
        // legend at 1.2.
        Tplot plot = chartplot(canvas, {-1, 1.5f, -1, 1}, title);
        plot.drawpie(values);
        if (labels.length > 0) plot.drawlegend(labels, 1.2f, 1);
    });
}

void radarchart(const Tnummatrix& m, const Tstrvector& axislabels, const Tstrvector& serieslabels,
                const std::string& title, const std::string& caption)
{
    requirevalues(m.usedrows);
    requirelabels(axislabels, m.usedrows);
    requirelabels(serieslabels, m.usedcolumns);
    showchart(caption, "Radar chart", [&](Canvas& canvas) {
        Tplot plot = chartplot(canvas, {-1, 1.5f, -1, 1}, title);
        plot.drawradar(m, axislabels);
        plot.drawlegend(serieslabels, 1.2f, 1);
    });
}

void barchart(const Tnumvector& values, const Tnumvector& errors, const Tinterval& range,
              const std::string& ytitle, const Tstrvector& labels, const std::string& title,
              const std::string& caption)
{
    showbars(values, &errors, range, ytitle, &labels, title, caption);
}

void barchartdefaultcaption(const Tnumvector& values, const Tnumvector& errors,
                            const Tinterval& range, const std::string& ytitle,
                            const Tstrvector& labels, const std::string& title)
{
    showbars(values, &errors, range, ytitle, &labels, title, {});
}

void barchartunlabelled(const Tnumvector& values, const Tnumvector& errors, const Tinterval& range,
                        const std::string& ytitle, const std::string& title,
                        const std::string& caption)
{
    showbars(values, &errors, range, ytitle, nullptr, title, caption);
}

void barchartnoerrors(const Tnumvector& values, const Tinterval& range, const std::string& ytitle,
                      const Tstrvector& labels, const std::string& title,
                      const std::string& caption)
{
    // showbars would accept an empty list as no labels; here it is refused, and
    // barchartnoerrorsunlabelled serves charts without labels.
    if (labels.length == 0) throw EInvalidArgument(errortext::incompatible_dimension);
    showbars(values, nullptr, range, ytitle, &labels, title, caption);
}

void barchartnoerrorsdefaultcaption(const Tnumvector& values, const Tinterval& range,
                                    const std::string& ytitle, const Tstrvector& labels,
                                    const std::string& title)
{
    barchartnoerrors(values, range, ytitle, labels, title, {});
}

void barchartnoerrorsunlabelled(const Tnumvector& values, const Tinterval& range,
                                const std::string& ytitle, const std::string& title,
                                const std::string& caption)
{
    showbars(values, nullptr, range, ytitle, nullptr, title, caption);
}

void stackedbarchart(const Tnummatrix& m, const Tinterval& range, const std::string& ytitle,
                     const Tstrvector& labels, const std::string& title, const std::string& caption)
{
    requirevalues(m.usedrows);
    requirerange(range);
    // The labels name the rows, which are the stacked series, not the bars along the x axis.
    requirelabels(labels, m.usedrows);
    const auto n = float(m.usedcolumns);
    showchart(caption, "Bar chart", [&](Canvas& canvas) {
        Tplot plot = chartplot(canvas, {0, n + 1, range.lower, range.upper}, title);
        plot.drawxaxis({0, n}, "", false);
        plot.drawyaxis(range, ytitle, true);
        plot.drawstackedbars(m);
        plot.drawlegend(labels, n + 0.5f, range.upper);
    });
}

void boxplot(const Tnumvector& values, const Tinterval& range, const std::string& ytitle,
             const Tstrvector& labels, const std::string& title, const std::string& caption)
{
    requirevalues(values.length);
    requirerange(range);
    requirelabels(labels, values.length);
    showchart(caption, "Box plot", [&](Canvas& canvas) {
        Tplot plot = chartplot(canvas, {0, 1, range.lower, range.upper}, title);
        plot.drawxaxis({0, 1}, "", false);
        plot.drawyaxis(range, ytitle, true);
        plot.drawboxplot(values, 0.5f);
        plot.drawlegend(labels, 0.5f, range.upper);
    });
}

void boxchart(const Tnumvector& xs, const Tnumvector& ys, const Trectangle& window,
              const std::string& xtitle, const std::string& ytitle, const Tstrvector& labels,
              const std::string& title)
{
    requirevalues(xs.length);
    requiresamelength(xs.length, ys.length);
    requirerange({window.xmin, window.xmax});
    requirerange({window.ymin, window.ymax});
    requirelabels(labels, xs.length);
    showchart({}, "Box chart", [&](Canvas& canvas) {
        Tplot plot = chartplot(canvas, window, title);
        plot.drawaxes(window, xtitle, ytitle, true, true);
        plot.firstcolour();
        for (std::uint32_t i = 1; i <= xs.length; ++i) {
            // With labels every point gets its own colour, in the order the legend uses: point 1
            // has index 2 and point 2 index 3, as seriescolour gives them. Without labels all
            // points share the first series colour.
            if (labels.length > 0 && i > 1) plot.nextcolour();
            plot.drawsquare(value(xs, i), value(ys, i));
        }
        if (labels.length > 0) plot.drawlegend(labels, window.xmax + 0.5f, window.ymax);
    });
}
