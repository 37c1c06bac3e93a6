/*
 * Keeps a diagram as two lists, boxes and connections, and turns them into canvas calls.
 * Connections name their boxes by number from 1, and that number is checked when a connection is
 * used, not when it is added. The layouts, zoom and shift only change the stored coordinates;
 * nothing shows until draw runs, which the menu and a mouse release see to themselves. draw also
 * writes to the connections: it settles the label points that later hit tests and the fit read. A
 * drag is a press that remembers what lies under the mouse, then a release that places it there.
 */
#include "toolkit/flowchart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Nearest integer, halves to even, held inside what a painter takes.
int roundpixel(double v)
{
    // A NaN would pass through clamp, and converting it or a number beyond the int range to int is
    // undefined; hence this test and the clamp before the conversion. Halves go to the even side
    // in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    if (std::isnan(v)) return 0;
    return int(std::nearbyint(std::clamp(v, -16777216.0, 16777216.0)));
}

struct Centre {
    int x;
    int y;
};

Centre centre(const Tboxlist& box) { return {roundpixel(box.x), roundpixel(box.y)}; }

// Where an automatic label point stands: halfway across, halfway between the bottom of the
// source and the top of the target.
Centre automaticlabel(Centre f, Centre t, float s)
{
    return {roundpixel((double(f.x) + t.x) / 2), roundpixel(((f.y + s / 2.0) + (t.y - s / 2.0)) / 2)};
}

// What optimizelayout adds up for one connection.
long long linklength(Centre f, Centre t, long long s, long long c)
{
    // With s = 20 and c = 5, a link from (40, 40) down to (80, 120) counts 40 + 80 - 40 = 80, the
    // same link upwards 40 + 80 + 40 + 10 = 170, so layouts with arrows pointing down win. Boxes
    // at equal height count as upwards. Centres less than 2 s apart in height can give a negative
    // length.
    const long long across = std::llabs(static_cast<long long>(t.x) - f.x);
    if (f.y < t.y) return across + (static_cast<long long>(t.y) - f.y) - 2 * s;
    return across + (static_cast<long long>(f.y) - t.y) + 2 * s + 2 * c;
}

constexpr int optimizesteps = 10;   // grid points 2 .. 11 in each direction

}  // namespace

// clear also paints the picture, so the canvas must be ready for drawing when the chart is made.
Tflowchart::Tflowchart(Canvas& canvas) : image(&canvas) { clear(); }

const std::vector<std::string>& Tflowchart::menuitems()
{
    static const std::vector<std::string> items = {"Zoom &in",      "Zoom &out",    "-",
                                                   "Shift &left",   "Shift &right", "Shift &up",
                                                   "Shift &down",   "-",            "&Full size"};
    return items;
}

// The cases are positions in menuitems, so the two must change together. The separators at 2 and 7
// reach the default, which returns before the redraw.
void Tflowchart::menuclick(std::size_t index)
{
    switch (index) {
    case 0: zoom(2); break;
    case 1: zoom(0.5f); break;
    case 3: shift(-50, 0); break;
    case 4: shift(50, 0); break;
    case 5: shift(0, -50); break;
    case 6: shift(0, 50); break;
    case 8: fittoimage(); break;
    default: return;
    }
    draw();
}

void Tflowchart::clear()
{
    boxsize = 20;
    labelradius = 5;
    arrowheadsize = 2;
    corneroffset = 5;
    gridx = 40;
    gridy = 40;
    snaptogrid = true;
    boxtexts = false;
    boxlist.clear();
    connectionlist.clear();
    mousebox = 0;
    mouselabel = 0;
    clearimage();
}

void Tflowchart::addbox(const std::string& text, Colour colour)
{
    boxlist.push_back({text, 0, 0, colour});
}

void Tflowchart::addconnection(std::uint32_t from, std::uint32_t to, const std::string& label,
                               Colour colour)
{
    // The box numbers are stored unchecked, so a connection may be added before its boxes. It
    // starts automatic, and its label point stays at (0, 0) until draw computes it.
    connectionlist.push_back({label, from, to, true, 0, 0, colour});
}

void Tflowchart::placebox(std::uint32_t box, float x, float y)
{
    // 0 is what boxat returns for no box, so mouseup can pass its result on untested.
    if (box == 0 || box > boxcount()) return;
    if (snaptogrid) {
        // With a grid of 40, 130 is 3.25 steps and goes to 120; 100 is 2.5 steps and goes to the
        // even one, 80.
        x = gridx * float(std::nearbyint(x / gridx));
        y = gridy * float(std::nearbyint(y / gridy));
    }
    boxlist[box - 1].x = x;
    boxlist[box - 1].y = y;
}

void Tflowchart::placelabel(std::uint32_t connection, float x, float y)
{
    if (connection == 0 || connection > connectioncount()) return;
    Tconnectionlist& c = connectionlist[connection - 1];
    c.labelx = x;
    c.labely = y;
    // Holds only while the point lies between the two boxes: draw turns automatic placement on
    // again otherwise.
    c.automatic = false;
}

void Tflowchart::zoom(float factor)
{
    // The grid grows with the boxes, so a box on a grid point stays on one. Positions scale about
    // the picture's top left corner: factor 2 takes (40, 80) to (80, 160).
    for (float* g : {&boxsize, &labelradius, &arrowheadsize, &corneroffset, &gridx, &gridy})
        *g *= factor;
    for (Tboxlist& b : boxlist) {
        b.x *= factor;
        b.y *= factor;
    }
    for (Tconnectionlist& c : connectionlist) {
        c.labelx *= factor;
        c.labely *= factor;
    }
}

// The grid itself does not move: a shift by 50 takes boxes off a grid of 40 until they are placed
// or laid out again.
void Tflowchart::shift(float dx, float dy)
{
    for (Tboxlist& b : boxlist) {
        b.x += dx;
        b.y += dy;
    }
    for (Tconnectionlist& c : connectionlist) {
        c.labelx += dx;
        c.labely += dy;
    }
}

void Tflowchart::fittoimage()
{
    if (boxlist.empty()) return;
    float xmin = boxlist.front().x, xmax = xmin, ymin = boxlist.front().y, ymax = ymin;
    const auto take = [&](float x, float y) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    };
    for (const Tboxlist& b : boxlist) take(b.x, b.y);
    for (const Tconnectionlist& c : connectionlist) take(c.labelx, c.labely);
    shift(-xmin, -ymin);
    // A direction without extent has no scale of its own: the other one decides, and with
    // neither the size stays as it is.
    float factor = std::numeric_limits<float>::infinity();
    // The smaller factor wins so that both directions fit: an extent of 200 by 100 on a picture of
    // 400 by 300 allows 2 and 3, and is zoomed by 2.
    if (xmax > xmin) factor = std::min(factor, float(image->width()) / (xmax - xmin));
    if (ymax > ymin) factor = std::min(factor, float(image->height()) / (ymax - ymin));
    // Infinity means there was no extent at all; 0 comes from a picture without width or height
    // and would collapse the chart for good.
    if (std::isfinite(factor) && factor > 0) zoom(factor);
}

void Tflowchart::gridlayout()
{
    const auto n = boxcount();
    const std::uint32_t k = std::uint32_t(std::nearbyint(std::sqrt(double(n)))) + 1;
    float x = 0;
    float y = gridy;
    for (std::uint32_t i = 1; i <= n; ++i) {
        // The row changes before box k is placed, which makes the first row one shorter. For 9
        // boxes k is 4: boxes 1 to 3, then 4 to 7, then 8 and 9.
        if (i % k == 0) {
            x = 0;
            y += gridy;
        }
        x += gridx;
        boxlist[i - 1].x = x;
        boxlist[i - 1].y = y;
    }
}

void Tflowchart::treelayout(std::uint32_t root)
{
    const auto n = boxcount();
    if (root == 0 || root > n) return;
    // For every box, the boxes with an arrow into it and those it has an arrow into, each in
    // box order, so that a pass visits them as a scan over all boxes would.
    std::vector<std::vector<std::uint32_t>> sources(n + 1), targets(n + 1);
    for (const Tconnectionlist& c : connectionlist) {
        if (!valid(c)) continue;
        sources[c.to].push_back(c.from);
        targets[c.from].push_back(c.to);
    }
    for (auto* lists : {&sources, &targets})
        for (auto& list : *lists) {
            // Several connections between the same two boxes leave one entry; unique only finds
            // neighbours, so the sort must come first.
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }

    for (Tboxlist& b : boxlist) b.x = b.y = 0;
    // A box is placed once it joins a layer; the root's layer starts with the root alone, so
    // boxes that merely share its height are not mistaken for members of it.
    std::vector<bool> placed(n + 1, false);
    placed[root] = true;
    // Places one layer per pass, starting from the root's, and returns the height of the last
    // layer that received a box. Each further pass needs a newly placed box, so cycles of arrows
    // end too.
    const auto spread = [&](const std::vector<std::vector<std::uint32_t>>& links, float step) {
        float layer = 0;
        for (;;) {
            float nextx = 0;
            bool any = false;
            for (std::uint32_t i = 1; i <= n; ++i) {
                // Exact comparison of floats works here because a box's y and the next layer are
                // the same sum, layer + step.
                if (!placed[i] || boxlist[i - 1].y != layer) continue;
                for (const std::uint32_t j : links[i]) {
                    if (placed[j]) continue;
                    nextx += gridx;
                    boxlist[j - 1].x = nextx;
                    boxlist[j - 1].y = layer + step;
                    placed[j] = true;
                    any = true;
                }
            }
            if (!any) return layer;
            layer += step;
        }
    };
    // Boxes above go first, so one that both leads to the root and is reached from it stays above.
    // The second spread starts again at height 0, where the root is the only placed box.
    const float top = spread(sources, -gridy);
    spread(targets, gridy);
    // Brings the top layer to gridy. With a grid of 40 and two layers above, top is -80 and the
    // root lands at (40, 120); boxes that were not reached share that point.
    shift(gridx, gridy - top);
}

long long Tflowchart::connectionlength() const
{
    const long long s = roundpixel(boxsize);
    const long long c = roundpixel(corneroffset);
    long long total = 0;
    for (const Tconnectionlist& link : connectionlist)
        if (valid(link))
            total += linklength(centre(boxlist[link.from - 1]), centre(boxlist[link.to - 1]), s, c);
    return total;
}

void Tflowchart::optimizelayout()
{
    const auto n = boxcount();
    const long long s = roundpixel(boxsize);
    const long long c = roundpixel(corneroffset);
    // Only the connections of the box being moved change the total, so each trial adds up
    // those alone: the same comparison as over the whole total, at a fraction of the work.
    std::vector<std::vector<std::uint32_t>> touching(n + 1);
    for (std::uint32_t k = 0; k < connectioncount(); ++k) {
        const Tconnectionlist& link = connectionlist[k];
        if (!valid(link)) continue;
        touching[link.from].push_back(k);
        // A connection from a box to itself is entered once, or its length would be added twice.
        if (link.to != link.from) touching[link.to].push_back(k);
    }
    // How many boxes stand exactly on each trial point.
    std::array<float, optimizesteps> xs{}, ys{};
    for (int k = 0; k < optimizesteps; ++k) {
        xs[k] = gridx * float(k + 2);
        ys[k] = gridy * float(k + 2);
    }
    std::array<std::array<int, optimizesteps>, optimizesteps> occupied{};
    const auto cell = [&](const Tboxlist& b, int& kx, int& ky) {
        // Exact equality is enough: a box that merely stands near a trial point does not block it.
        const auto fx = std::find(xs.begin(), xs.end(), b.x);
        const auto fy = std::find(ys.begin(), ys.end(), b.y);
        kx = int(fx - xs.begin());
        ky = int(fy - ys.begin());
        return fx != xs.end() && fy != ys.end();
    };
    const auto count = [&](const Tboxlist& b, int delta) {
        int kx = 0, ky = 0;
        if (cell(b, kx, ky)) occupied[kx][ky] += delta;
    };
    for (const Tboxlist& b : boxlist) count(b, 1);

    for (std::uint32_t i = 1; i <= n; ++i) {
        Tboxlist& box = boxlist[i - 1];
        const Tboxlist old = box;
        // The highest value lets the first free point win whatever its total, including 0 for a
        // box without connections.
        long long best = std::numeric_limits<long long>::max();
        float bestx = old.x, besty = old.y;
        for (int kx = 0; kx < optimizesteps; ++kx)
            for (int ky = 0; ky < optimizesteps; ++ky) {
                // The box being moved is still counted, so the point it stands on is not a
                // candidate.
                if (occupied[kx][ky] > 0) continue;
                // box refers into boxlist, so the trial position is what centre reads for this box
                // below.
                box.x = xs[kx];
                box.y = ys[ky];
                long long total = 0;
                for (const std::uint32_t k : touching[i]) {
                    const Tconnectionlist& link = connectionlist[k];
                    total += linklength(centre(boxlist[link.from - 1]), centre(boxlist[link.to - 1]), s, c);
                }
                // Strictly less keeps the first of equals: the smallest x, and within it the
                // smallest y.
                if (total < best) {
                    best = total;
                    bestx = box.x;
                    besty = box.y;
                }
            }
        // The old position must be back before the count is lowered, or the trial point tried last
        // would lose a box it never had.
        box.x = old.x;
        box.y = old.y;
        count(box, -1);
        box.x = bestx;
        box.y = besty;
        count(box, 1);
    }
}

void Tflowchart::clearimage() { image->fillrect({0, 0, image->width(), image->height()}); }

void Tflowchart::draw()
{
    clearimage();
    image->setpenstyle(PenStyle::solid);
    const float s = boxsize;
    for (const Tboxlist& b : boxlist) {
        const PixelRect r{roundpixel(b.x - s / 2), roundpixel(b.y - s / 2), roundpixel(b.x + s / 2),
                          roundpixel(b.y + s / 2)};
        image->setpencolour(b.colour);
        image->rectangle(r);
        if (boxtexts)
            image->textrect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, r.left + 1, r.top + 1,
                            b.text);
    }
    const double half = s / 2.0;
    const double c = corneroffset;
    const double a = arrowheadsize;
    const int r = roundpixel(labelradius);
    for (Tconnectionlist& link : connectionlist) {
        if (!valid(link)) continue;
        const Centre f = centre(boxlist[link.from - 1]);
        const Centre t = centre(boxlist[link.to - 1]);
        if (!link.automatic) {
            // A label point dragged beyond the span of the two centres returns to automatic for
            // good. A direction in which the centres coincide is not tested, since any offset
            // there would count as outside.
            const bool outsidex = f.x != t.x && (link.labelx < std::min(f.x, t.x) || link.labelx > std::max(f.x, t.x));
            const bool outsidey = f.y != t.y && (link.labely < std::min(f.y, t.y) || link.labely > std::max(f.y, t.y));
            if (outsidex || outsidey) link.automatic = true;
        }
        if (link.automatic) {
            const Centre l = automaticlabel(f, t, s);
            // Stored rather than only drawn, because labelat and fittoimage read these fields.
            link.labelx = float(l.x);
            link.labely = float(l.y);
        }
        const double lx = link.labelx;
        const double ly = link.labely;
        const auto p = [](double x, double y) { return PixelPoint{roundpixel(x), roundpixel(y)}; };
        image->setpencolour(link.colour);
        // The target is far enough below for a direct route that crosses at the label's height.
        // With a box size of 20, (40, 40) to (120, 120) has its label at (80, 80) and runs (40,
        // 50), (40, 80), (120, 80), (120, 110).
        if (t.y - c > f.y + c) {
            const PixelPoint route[] = {p(f.x, f.y + half), p(f.x, ly), p(t.x, ly), p(t.x, t.y - half)};
            image->polyline(route);
        } else {
            // Otherwise the line leaves downwards, passes both boxes at the label's x and enters
            // from above. From (120, 120) to (40, 40) with offset 5 and label x 80: (120, 130),
            // (120, 135), (80, 135), (80, 25), (40, 25), (40, 30).
            const PixelPoint route[] = {p(f.x, f.y + half),         p(f.x, f.y + c + half),
                                        p(lx, f.y + c + half),      p(lx, t.y - c - half),
                                        p(t.x, t.y - c - half),     p(t.x, t.y - half)};
            image->polyline(route);
        }
        // Both triangles point down, as lines leave at the bottom of a box and enter at the top:
        // this one has its base on the source, the next its tip on the target.
        const PixelPoint start[] = {p(f.x, f.y + half + a), p(f.x - a, f.y + half), p(f.x + a, f.y + half)};
        image->polygon(start);
        const PixelPoint head[] = {p(t.x, t.y - half), p(t.x - a, t.y - half - a), p(t.x + a, t.y - half - a)};
        image->polygon(head);
        const PixelPoint l = p(lx, ly);
        image->ellipse({l.x - r, l.y - r, l.x + r, l.y + r});
    }
}

// Must hold before boxlist is indexed with from - 1 or to - 1; a 0 would wrap round to a huge
// index.
bool Tflowchart::valid(const Tconnectionlist& c) const
{
    return c.from >= 1 && c.from <= boxcount() && c.to >= 1 && c.to <= boxcount();
}

bool Tflowchart::contains(const Tboxlist& b, int x, int y) const
{
    const float half = boxsize / 2;
    // Uses the rounding of draw and leaves out the frame: a box of size 20 at 40 is drawn from 30
    // to 50 and hit from 31 to 49.
    return roundpixel(b.x - half) < x && x < roundpixel(b.x + half) && roundpixel(b.y - half) < y &&
           y < roundpixel(b.y + half);
}

std::uint32_t Tflowchart::boxat(int x, int y) const
{
    for (std::uint32_t i = 1; i <= boxcount(); ++i)
        if (contains(boxlist[i - 1], x, y)) return i;
    return 0;
}

std::uint32_t Tflowchart::labelat(int x, int y) const
{
    for (std::uint32_t i = 1; i <= connectioncount(); ++i) {
        const Tconnectionlist& c = connectionlist[i - 1];
        // The target is a square around the stored point, so it follows what draw last settled.
        if (std::abs(c.labelx - float(x)) < labelradius && std::abs(c.labely - float(y)) < labelradius)
            return i;
    }
    return 0;
}

std::string Tflowchart::textat(int x, int y) const
{
    std::string text;
    for (const Tboxlist& b : boxlist)
        if (contains(b, x, y)) text += b.text + '\r';
    for (const Tconnectionlist& c : connectionlist) {
        if (!valid(c)) continue;
        // Computed from the boxes instead of read from labelx and labely, so it needs no draw
        // beforehand.
        const Centre l = automaticlabel(centre(boxlist[c.from - 1]), centre(boxlist[c.to - 1]), boxsize);
        if (std::abs(float(l.x - x)) < labelradius && std::abs(float(l.y - y)) < labelradius)
            text += c.label + '\r';
    }
    // Each text brought its own separator; the last one goes, so a single empty text leaves
    // nothing to show.
    if (!text.empty()) text.pop_back();
    return text;
}

void Tflowchart::mousemove(int x, int y)
{
    hint = textat(x, y);
    showhint = !hint.empty();
}

void Tflowchart::mousedown(int x, int y)
{
    // Box and label point are looked up independently; where they overlap, both are held and both
    // move on release.
    mousebox = boxat(x, y);
    mouselabel = labelat(x, y);
}

void Tflowchart::mouseup(int x, int y)
{
    // The centre goes to the mouse point, and only the box snaps to the grid. A click without
    // movement places too: it can snap the box and fixes a label point where it was clicked.
    placebox(mousebox, float(x), float(y));
    placelabel(mouselabel, float(x), float(y));
    // A release is the end of the drag that the press began; one without a press on the
    // chart (dragged in from outside) moves nothing.
    mousebox = 0;
    mouselabel = 0;
    draw();
}
