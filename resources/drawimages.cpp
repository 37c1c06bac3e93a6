// resources/drawimages.cpp: draws the program's pictures into resources/images, where they are
// kept as sources of the picture list (toolkit/imagelist.h), and the icon files KAVLA.ico and
// GREBE.ico into resources, which the build puts beside the program. Run it after changing a
// drawing:
//
//     cmake --build build --target kavla_drawimages
//     QT_QPA_PLATFORM=offscreen build/resources/kavla_drawimages resources
//
// Every picture is drawn on a grid of 16 units with lines on half units, so that it stays sharp
// at 16 px and at 32 px. One palette for all: a mid-tone fill that stands out on a dark
// background, edged with a darker shade of the same hue that stands out on a light one.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// use() makes the fill the brush and the edge the pen. Drawings that need only one of the two
// colours take it from the tone directly.
struct Tone {
    QColor fill;
    QColor edge;
};
const Tone blue{QColor(0x4a, 0x90, 0xd9), QColor(0x1f, 0x4e, 0x79)};
const Tone green{QColor(0x5c, 0xb8, 0x5c), QColor(0x2d, 0x6a, 0x2d)};
const Tone orange{QColor(0xf0, 0xa0, 0x30), QColor(0x8a, 0x5a, 0x10)};
const Tone red{QColor(0xe0, 0x50, 0x50), QColor(0x8b, 0x1e, 0x1e)};
const Tone purple{QColor(0x9b, 0x72, 0xcf), QColor(0x4f, 0x32, 0x78)};
const Tone grey{QColor(0xa0, 0xaa, 0xb4), QColor(0x4a, 0x52, 0x5a)};
const Tone yellow{QColor(0xf2, 0xd2, 0x4b), QColor(0x8a, 0x74, 0x14)};
const Tone teal{QColor(0x3f, 0xb8, 0xaf), QColor(0x1d, 0x61, 0x5c)};
const Tone brown{QColor(0xb0, 0x7d, 0x4f), QColor(0x5e, 0x3f, 0x22)};
const Tone pink{QColor(0xd3, 0x6f, 0xa8), QColor(0x7a, 0x2b, 0x5c)};
const Tone paper{QColor(0xf6, 0xf6, 0xf6), QColor(0x5a, 0x5a, 0x5a)};
const Tone sky{QColor(0x8f, 0xc7, 0xf0), QColor(0x1f, 0x4e, 0x79)};

// The width is in grid units, because main() scales the painter: 1.0 gives a line of one pixel at
// 16 px and of two at 32 px. Pen and brush stay set afterwards, so a drawing can change the brush
// alone and keep the same outline.
void use(QPainter& p, const Tone& tone, double width = 1.0)
{
    p.setPen(QPen(tone.edge, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(tone.fill);
}

// This replaces the painter's pen and leaves the brush alone, so a shape drawn next gets the
// line's colour and width unless the pen is set again.
void line(QPainter& p, const QColor& colour, double width, QPointF from, QPointF to)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
}

QPolygonF polygon(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

// --- the pictures of the item kinds and of the menu

void gear(QPainter& p)   // processes
{
    QPainterPath path;
    const int teeth = 8;
    for (int k = 0; k < teeth * 4; ++k) {
        // The 32 corners lie 11.25 degrees apart, four to a tooth: two on the outer radius, two on
        // the inner. The half step centres the first tooth on the horizontal, with k = 0 at -5.625
        // degrees and k = 1 at +5.625.
        const double angle = (k - 0.5) * std::numbers::pi / (teeth * 2);
        const double radius = (k % 4 == 0 || k % 4 == 1) ? 7.2 : 5.2;
        const QPointF point(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    // The path keeps the default odd-even fill rule, so this second outline inside the first
    // becomes a transparent hole and not a disc.
    path.addEllipse(QPointF(8, 8), 2.2, 2.2);
    use(p, blue);
    p.drawPath(path);
}

void factory(QPainter& p)   // industries
{
    use(p, purple);
    // The outline starts at the bottom left, goes up and over the chimney, and then follows the
    // saw-tooth roof to the right wall.
    p.drawPolygon(polygon({{1.5, 14.5}, {1.5, 2.5}, {4.5, 2.5}, {4.5, 8.5}, {8, 6}, {8, 8.5}, {11.5, 6},
                           {11.5, 8.5}, {14.5, 6}, {14.5, 14.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xe9, 0x9a));
    for (const double x : {5.5, 8.5, 11.5}) p.drawRect(QRectF(x, 10.5, 1.8, 2));
}

void target(QPainter& p)   // alternatives: what the product system delivers
{
    use(p, red);
    // The rings are whole discs painted from large to small, each hiding the middle of the one
    // before, so the order matters. The pen stays the red edge throughout.
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    p.setBrush(paper.fill);
    p.drawEllipse(QPointF(8, 8), 4.4, 4.4);
    p.setBrush(red.fill);
    p.drawEllipse(QPointF(8, 8), 2, 2);
}

void gauge(QPainter& p)   // categories: an indicator on a scale
{
    // The centre of this square is (8, 11), where the needle and its hub are placed. Only the
    // upper half is used, so the dial fills y from 4.5 to 11.
    const QRectF dial(1.5, 4.5, 13, 13);
    p.setPen(Qt::NoPen);
    const QColor segments[] = {green.fill, yellow.fill, red.fill};
    for (int k = 0; k < 3; ++k) {
        p.setBrush(segments[k]);
        // Angles count in sixteenths of a degree, anticlockwise from three o'clock. The segments
        // start at 180, 120 and 60 degrees and run 60 degrees clockwise, which puts green on the
        // left and red on the right.
        p.drawPie(dial, (180 - 60 * k) * 16, -60 * 16);
    }
    p.setPen(QPen(orange.edge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawChord(dial, 0, 180 * 16);
    line(p, QColor(0x30, 0x30, 0x30), 1.4, {8, 11}, {11.5, 6.5});
    p.setBrush(QColor(0x30, 0x30, 0x30));
    // The hub is outlined with the pen that line() left behind, so it matches the needle.
    p.drawEllipse(QPointF(8, 11), 1.2, 1.2);
}

void globe(QPainter& p)   // totals: the world's interventions
{
    use(p, blue);
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    p.setPen(Qt::NoPen);
    p.setBrush(green.fill);
    p.drawPolygon(polygon({{4, 4}, {7, 3}, {8, 5.5}, {6, 7.5}, {6.5, 10}, {4.5, 11}, {3, 8}}));
    p.drawPolygon(polygon({{9.5, 8}, {12.5, 7}, {13, 10}, {10.5, 12.5}, {9.5, 10.5}}));
    p.setPen(QPen(blue.edge, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 3, 6.8);
    p.drawLine(QPointF(1.2, 8), QPointF(14.8, 8));
    p.setPen(QPen(blue.edge, 1));
    // The rim is drawn a second time to cover the ends of the thinner meridian and equator. The
    // brush must be off here, or the circle would hide the continents.
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
}

void layers(QPainter& p)   // families: categories taken together
{
    const Tone tones[] = {teal, green, yellow};
    for (int k = 0; k < 3; ++k) {
        // The lowest sheet comes first, so that each later one overlaps it: y is 8.5, 5.5 and 2.5,
        // and the last, yellow sheet reaches from 2 to 8.
        const double y = 8.5 - 3 * k;
        use(p, tones[k]);
        p.drawPolygon(polygon({{8, y - 0.5}, {14.5, y + 2.5}, {8, y + 5.5}, {1.5, y + 2.5}}));
    }
}

void parcel(QPainter& p)   // economic flows: goods and wastes
{
    p.setPen(QPen(orange.edge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Three shades of one fill give the box its depth: a lighter top, a darker side and the plain
    // tone in front.
    p.setBrush(orange.fill.lighter(125));
    p.drawPolygon(polygon({{1.5, 5.5}, {5.5, 2.5}, {14.5, 2.5}, {10.5, 5.5}}));
    p.setBrush(orange.fill.darker(115));
    p.drawPolygon(polygon({{10.5, 5.5}, {14.5, 2.5}, {14.5, 11.5}, {10.5, 14.5}}));
    p.setBrush(orange.fill);
    p.drawRect(QRectF(1.5, 5.5, 9, 9));
    line(p, orange.edge, 1, {6, 5.5}, {6, 9.5});
    // The tape crosses the lid by 4 units right and 3 up, the same slant as the lid's own side
    // edges, so it looks flat on the box.
    line(p, orange.edge, 1, {6, 5.5}, {10, 2.5});
}

void leaf(QPainter& p)   // environmental flows
{
    QPainterPath path;
    path.moveTo(2.5, 13.5);
    // One curve runs from the stalk to the tip at (14, 2) and the next comes back to the starting
    // point, so the outline closes without closeSubpath().
    path.cubicTo(1.5, 6, 6, 2, 14, 2);
    path.cubicTo(14.5, 10, 10, 14, 2.5, 13.5);
    use(p, green);
    p.drawPath(path);
    // The vein begins outside the leaf's outline, and the part that sticks out forms the stalk.
    line(p, green.edge, 1, {1.5, 14.5}, {10.5, 5.5});
}

void ruler(QPainter& p)   // units
{
    use(p, yellow);
    p.drawRect(QRectF(0.5, 4.5, 15, 7));
    for (int k = 0; k < 7; ++k) {
        // Marks stand at 2.5, 4.5 and so on to 14.5; those with an even k are long, the others
        // short.
        const double x = 2.5 + 2 * k;
        line(p, yellow.edge, 1, {x, 4.5}, {x, k % 2 == 0 ? 8.5 : 6.5});
    }
}

void stairs(QPainter& p)   // stages of the life cycle
{
    use(p, teal);
    p.drawPolygon(polygon({{1.5, 14.5}, {1.5, 10.5}, {5.5, 10.5}, {5.5, 6.5}, {9.5, 6.5}, {9.5, 2.5},
                           {14.5, 2.5}, {14.5, 14.5}}));
}

void tag(QPainter& p)   // classes
{
    use(p, pink);
    p.drawPolygon(polygon({{1.5, 8}, {6.5, 2.5}, {14.5, 2.5}, {14.5, 13.5}, {6.5, 13.5}}));
    p.setBrush(paper.fill);
    // The hole is painted in the paper colour and not cut out, so it stays light on a dark
    // background too.
    p.drawEllipse(QPointF(6, 8), 1.5, 1.5);
}

void compartments(QPainter& p)   // air, water, soil
{
    p.setPen(Qt::NoPen);
    p.setBrush(sky.fill);
    p.drawRect(QRectF(1.5, 1.5, 13, 4.5));
    p.setBrush(blue.fill);
    p.drawRect(QRectF(1.5, 6, 13, 4.5));
    p.setBrush(brown.fill);
    p.drawRect(QRectF(1.5, 10.5, 13, 4));
    p.setPen(QPen(grey.edge, 1));
    p.setBrush(Qt::NoBrush);
    // The frame comes after the three bands, which together fill the same 13 units; drawn earlier,
    // the inner half of its line would be covered.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
}

void pin(QPainter& p)   // regions
{
    QPainterPath path;
    path.moveTo(8, 15);
    path.cubicTo(6, 11, 3, 9, 3, 6);
    // The arc starts at 180 degrees, which is (3, 6), exactly where the curve before it ended, and
    // sweeps clockwise over the top to (13, 6). A change to the circle must move both curve ends
    // and the dot at its centre (8, 6) as well.
    path.arcTo(QRectF(3, 1, 10, 10), 180, -180);
    path.cubicTo(13, 9, 10, 11, 8, 15);
    path.closeSubpath();
    use(p, Tone{QColor(0xe8, 0x64, 0x3c), QColor(0x7e, 0x2a, 0x10)});
    p.drawPath(path);
    p.setBrush(paper.fill);
    p.drawEllipse(QPointF(8, 6), 1.8, 1.8);
}

void bulletlist(QPainter& p)   // attributes
{
    use(p, paper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    for (int k = 0; k < 3; ++k) {
        const double y = 4.5 + 3.5 * k;
        // The tone is set again in each round because line() below changes the pen.
        use(p, purple, 0.8);
        p.drawEllipse(QPointF(4.5, y), 1.2, 1.2);
        line(p, grey.edge, 1, {7, y}, {12.5, y});
    }
}

void calculator(QPainter& p)
{
    use(p, grey);
    p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
    p.setPen(QPen(green.edge, 0.8));
    p.setBrush(QColor(0xc8, 0xe6, 0xc0));
    p.drawRect(QRectF(4, 2, 8, 3.5));
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The keys start at x = 4, 7 and 10 and at y = 7, 9.8 and 12.6; only the bottom right
            // one is orange.
            p.setBrush(r == 2 && c == 2 ? orange.fill : paper.fill);
            p.drawRect(QRectF(4 + 3 * c, 7 + 2.8 * r, 2, 1.8));
        }
}

void question(QPainter& p)   // help topics
{
    use(p, blue);
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    QFont font("DejaVu Sans");
    font.setBold(true);
    // The size is in grid units like all else: the mark is drawn as a path, so it grows with the
    // painter's scale to 22 pixels in the 32-pixel picture.
    font.setPixelSize(11);
    QPainterPath mark;
    mark.addText(0, 0, font, "?");
    const QRectF box = mark.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The mark is centred by the box of its outline and not by font metrics, so it sits in the
    // middle of the disc even if another font is substituted.
    p.drawPath(mark.translated(8 - box.center().x(), 8 - box.center().y()));
}

void notepad(QPainter& p)
{
    use(p, paper);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(red.fill);
    // The strip starts at x = 3 because the page's outline, one unit wide around 2.5, covers 2 to
    // 3; a wider strip would paint over it.
    p.drawRect(QRectF(3, 2, 10, 2.5));
    for (int k = 0; k < 4; ++k) line(p, blue.fill, 0.8, {4.5, 6.5 + 2 * k}, {11.5, 6.5 + 2 * k});
}

void page(QPainter& p)   // a document with a folded corner
{
    use(p, paper);
    p.drawPolygon(polygon({{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}}));
    // A polyline is not filled, so this adds just the two lines of the fold. The painter is left
    // with the paper tone, and callers set their own.
    p.drawPolyline(polygon({{9.5, 0.5}, {9.5, 4.5}, {13.5, 4.5}}));
}

void register_(QPainter& p)   // register files and icons: a document the desktop knows
{
    page(p);
    use(p, green);
    // The disc overhangs the page at the lower right. With half its line width it reaches y = 16,
    // the very edge of the picture, so it cannot move further down.
    p.drawEllipse(QPointF(10.5, 11.5), 4, 4);
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(polygon({{8.6, 11.6}, {10, 13}, {12.5, 10}}));
}

// The program: a leaf inside the circle of a life cycle.
void program(QPainter& p)
{
    p.setPen(QPen(teal.edge, 0.8));
    p.setBrush(teal.edge);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QPainterPath cycle;
    // arcMoveTo() starts the path on the arc itself; without it arcTo() would first draw a line
    // from the origin.
    cycle.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 110);
    // The arc runs 300 degrees anticlockwise from 110 to 50 degrees and leaves a gap of 60 at the
    // top. It ends near (11.5, 3.8), where the arrowhead is attached, its first corner being the
    // tip.
    cycle.arcTo(QRectF(2.5, 2.5, 11, 11), 110, 300);
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cycle);
    const QPointF end = cycle.currentPosition();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(polygon({end + QPointF(-1.8, -1.6), end + QPointF(2.2, -0.6), end + QPointF(-0.6, 2.2)}));
    QPainterPath inner;
    inner.moveTo(5.3, 10.7);
    inner.cubicTo(4.8, 7, 7, 5, 11, 5);
    inner.cubicTo(11.2, 9, 9, 11, 5.3, 10.7);
    p.setPen(QPen(green.edge, 0.6));
    p.setBrush(QColor(0x9a, 0xe0, 0x7a));
    p.drawPath(inner);
}

// The client edition: a greenhouse-gas cloud with an arrow down.
void client(QPainter& p)
{
    p.setPen(QPen(blue.edge, 0.8));
    p.setBrush(blue.edge);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QPainterPath cloud;
    // With the default odd-even rule the places where two of these shapes overlap would become
    // holes. The rule has to be set before simplified() merges them into one outline.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QPointF(5.5, 7), 2.8, 2.5);
    cloud.addEllipse(QPointF(9, 5.6), 3.4, 3.2);
    cloud.addEllipse(QPointF(11.5, 7.8), 2.4, 2.2);
    cloud.addRect(QRectF(5.5, 7, 6, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(cloud.simplified());
    p.setBrush(QColor(0x9a, 0xe0, 0x7a));
    p.drawPolygon(polygon({{7, 10}, {9, 10}, {9, 12}, {11, 12}, {8, 15}, {5, 12}, {7, 12}}));
}

// --- the item manager's tool buttons

void pencil(QPainter& p)
{
    p.save();
    // Moving the origin to the centre before turning makes the picture rotate about its middle.
    // The pencil is described upright with its point at (0, 6.5), which ends up at the lower left.
    p.translate(8, 8);
    p.rotate(45);
    use(p, yellow);
    p.drawRect(QRectF(-1.8, -6.5, 3.6, 9));
    use(p, pink);
    p.drawRect(QRectF(-1.8, -7.5, 3.6, 1.6));
    use(p, Tone{QColor(0xf0, 0xd8, 0xb0), brown.edge});
    p.drawPolygon(polygon({{-1.8, 2.5}, {1.8, 2.5}, {0, 6.5}}));
    p.restore();
}

void plus(QPainter& p)
{
    use(p, green);
    p.drawPolygon(polygon({{6, 1.5}, {10, 1.5}, {10, 6}, {14.5, 6}, {14.5, 10}, {10, 10}, {10, 14.5}, {6, 14.5},
                           {6, 10}, {1.5, 10}, {1.5, 6}, {6, 6}}));
}

void cross(QPainter& p)
{
    p.save();
    p.translate(8, 8);
    p.rotate(45);
    use(p, red);
    // This is a plus sign about the origin, turned by 45 degrees. Its arms reach 7 units, yet the
    // turned corners extend only about 6.2 units sideways, so it stays within the grid.
    p.drawPolygon(polygon({{-1.8, -7}, {1.8, -7}, {1.8, -1.8}, {7, -1.8}, {7, 1.8}, {1.8, 1.8}, {1.8, 7},
                           {-1.8, 7}, {-1.8, 1.8}, {-7, 1.8}, {-7, -1.8}, {-1.8, -1.8}}));
    p.restore();
}

void magnifier(QPainter& p)
{
    // The handle is a dark stroke under a narrower light one, which leaves an edge of 0.7 on each
    // side. The lens follows last to hide the handle's inner end.
    line(p, brown.edge, 3, {10, 10}, {14, 14});
    line(p, brown.fill, 1.6, {10.2, 10.2}, {13.8, 13.8});
    use(p, sky, 1.2);
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
}

void findnext(QPainter& p)
{
    p.save();
    // The magnifier moves one unit left to make room for the triangle. The restore() must come
    // before the triangle, which has its place on the unmoved grid.
    p.translate(-1, 0);
    magnifier(p);
    p.restore();
    use(p, green);
    p.drawPolygon(polygon({{9.5, 1.5}, {14.5, 4.5}, {9.5, 7.5}}));
}

void details(QPainter& p)
{
    page(p);
    // The lines stand at y = 6.5, 8.7, 10.9 and 13.1, below the fold; the last is shorter, like
    // the end of a paragraph.
    for (int k = 0; k < 4; ++k) line(p, grey.edge, 1, {4.5, 6.5 + 2.2 * k}, {k == 3 ? 9 : 11.5, 6.5 + 2.2 * k});
}

void connections(QPainter& p)
{
    const QPointF root(3.5, 8), top(12.5, 3.5), bottom(12.5, 12.5);
    // The lines are drawn before the circles, which then cover their ends.
    for (const QPointF& end : {top, bottom}) line(p, grey.edge, 1.2, root, end);
    use(p, blue);
    p.drawEllipse(root, 2.4, 2.4);
    use(p, orange);
    p.drawEllipse(top, 2.2, 2.2);
    use(p, green);
    p.drawEllipse(bottom, 2.2, 2.2);
}

// An icon file of the pictures, largest last: the small ones in the bitmap form every reader
// knows (as Qt writes a one-picture icon), the 256-pixel one as PNG, as icon files hold it.
bool writeicon(const QString& file, const std::vector<QImage>& images)
{
    // The file is opened only after every picture has been encoded, so a failed encoding leaves an
    // existing icon untouched.
    std::vector<QByteArray> entries;   // 16-byte directory entry + data
    for (const QImage& image : images) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.width() >= 256) {
            if (!image.save(&buffer, "PNG")) return false;
            // Width and height stay 0, which in an icon directory stands for 256. The data size
            // and offset at bytes 8 and 12 are filled in below, when all entries are known.
            QByteArray entry(16, '\0');
            entry[4] = 1;    // planes
            entry[6] = 32;   // bits per pixel
            entries.push_back(entry + bytes);
        } else {
            // Qt writes icons through its ICO image plugin; where that cannot be loaded, save()
            // fails and so does the whole icon.
            if (!image.save(&buffer, "ICO")) return false;
            entries.push_back(bytes.mid(6));   // the one entry and its data, after the header
        }
    }
    QByteArray out;
    // Numbers are stored low byte first, as the icon format wants, whatever the byte order of the
    // machine.
    const auto put16 = [](QByteArray& b, int at, quint32 v) {
        b[at] = static_cast<char>(v & 0xff);
        b[at + 1] = static_cast<char>(v >> 8 & 0xff);
    };
    const auto put32 = [&](QByteArray& b, int at, quint32 v) { put16(b, at, v & 0xffff); put16(b, at + 2, v >> 16); };
    out.resize(6);
    put16(out, 0, 0);
    put16(out, 2, 1);
    put16(out, 4, static_cast<quint32>(entries.size()));
    // The data begins after the 6-byte header and all directory entries: with four pictures at 6 +
    // 64 = 70. Each later picture starts where the one before it ends.
    quint32 offset = 6 + 16 * static_cast<quint32>(entries.size());
    QByteArray data;
    for (const QByteArray& entry : entries) {
        QByteArray directory = entry.left(16);
        const QByteArray body = entry.mid(16);
        put32(directory, 8, static_cast<quint32>(body.size()));
        // The offset Qt wrote belongs to a file with a single picture, so it has to be replaced
        // for the small pictures too.
        put32(directory, 12, offset);
        offset += static_cast<quint32>(body.size());
        out += directory;
        data += body;
    }
    QFile icon(file);
    return icon.open(QIODevice::WriteOnly | QIODevice::Truncate) && icon.write(out + data) == out.size() + data.size();
}

// The name becomes the stem of the file names. The drawing function expects a painter already
// scaled to the 16-unit grid, and the sizes are in ascending order, which is the order of the
// pictures in an icon file.
struct Picture {
    const char* name;
    std::function<void(QPainter&)> draw;
    std::vector<int> sizes;
};

}  // namespace

int main(int argc, char** argv)
{
    // The application object must exist before any font is used, which question() does.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavla_drawimages <resources folder>\n");
        return 1;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    // The folder is not created here; if it is missing, the first save fails and the program ends
    // with a message.
    const QDir folder(resources.filePath("images"));
    const std::vector<int> small{16, 32};
    const std::vector<int> large{16, 32, 48, 256};
    const std::vector<Picture> pictures{
        {"processes", gear, small},          {"industries", factory, small},
        {"alternatives", target, small},     {"categories", gauge, small},
        {"totals", globe, small},            {"families", layers, small},
        {"economicflows", parcel, small},    {"environmentalflows", leaf, small},
        {"units", ruler, small},             {"stages", stairs, small},
        {"classes", tag, small},             {"compartments", compartments, small},
        {"regions", pin, small},             {"attributes", bulletlist, small},
        {"calculator", calculator, small},   {"helptopics", question, small},
        {"notepad", notepad, small},         {"registerfiles", register_, small},
        {"program", program, large},         {"client", client, large},
        {"edit", pencil, small},             {"add", plus, small},
        {"delete", cross, small},            {"find", magnifier, small},
        {"findnext", findnext, small},       {"details", details, small},
        {"connections", connections, small},
    };
    for (const Picture& picture : pictures) {
        std::vector<QImage> drawn;
        for (const int size : picture.sizes) {
            QImage image(size, size, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it must be cleared before a drawing that
            // leaves parts of it open.
            image.fill(Qt::transparent);
            // Each size gets its own painter, so pens, brushes and transformations left by one
            // drawing never reach the next.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(size / 16.0, size / 16.0);
            picture.draw(p);
            // The painter has to let go of the image before it is saved and copied.
            p.end();
            const QString file = folder.filePath(QString("%1-%2.png").arg(picture.name).arg(size));
            if (!image.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            drawn.push_back(image);
        }
        // The icon files beside the program, for the desktop and the client edition's window.
        const QString name(picture.name);
        // Only these two pictures have an icon file; the empty name skips the step for the others.
        const QString icon = name == "program" ? "KAVLA.ico" : name == "client" ? "GREBE.ico" : "";
        if (!icon.isEmpty() && !writeicon(resources.filePath(icon), drawn)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(icon));
            return 1;
        }
    }
    return 0;
}
