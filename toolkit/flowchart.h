// toolkit/flowchart.h: Tflowchart draws a diagram of boxes joined by orthogonal arrows with
// label points, and lets the user rearrange it: grid, layered and greedy layouts, zoom, shift,
// fit to the picture, and dragging of boxes and label points through the mouse calls the
// owning window forwards. It draws through the canvas interface and needs no window; the Qt
// side shows its popup menu and hint.
#pragma once

#include "toolkit/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// One box: its name and the pixel coordinates of its centre.
struct Tboxlist {
    std::string text;
    float x = 0;
    float y = 0;
    Colour colour = colourblack;
};

// One arrow between two boxes (numbered from 1) and its label point.
struct Tconnectionlist {
    std::string label;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    bool automatic = true;   // the label point follows the boxes
    float labelx = 0;
    float labely = 0;
    Colour colour = colourblack;
};

class Tflowchart {
public:
    // create: binds the chart to the picture (not owned) and clears.
    explicit Tflowchart(Canvas& image);

    Canvas* image;
    // Geometry in pixels; zoom scales all six.
    float boxsize = 20;
    float labelradius = 5;
    float arrowheadsize = 2;
    float corneroffset = 5;
    float gridx = 40;
    float gridy = 40;
    std::vector<Tboxlist> boxlist;                 // box i is boxlist[i - 1]
    std::vector<Tconnectionlist> connectionlist;   // connection i is connectionlist[i - 1]
    std::uint32_t mousebox = 0;     // remembered at a mouse press, 0 for none
    std::uint32_t mouselabel = 0;
    bool snaptogrid = true;
    bool boxtexts = false;          // box texts are drawn inside the boxes only when on
    std::string hint;               // what the picture's hint shows, lines joined by "\r"
    bool showhint = false;

    std::uint32_t boxcount() const noexcept { return std::uint32_t(boxlist.size()); }
    std::uint32_t connectioncount() const noexcept { return std::uint32_t(connectionlist.size()); }

    // The popup menu of the picture, "-" for a separator, and its handlers: each runs the
    // item's action and redraws. An index that is no item, or a separator, does nothing.
    static const std::vector<std::string>& menuitems();
    void menuclick(std::size_t index);

    // Geometry back to the defaults, snapping on, box texts off, no boxes, no connections,
    // nothing remembered, picture cleared.
    void clear();
    void addbox(const std::string& text, Colour colour);   // at (0, 0)
    void addconnection(std::uint32_t from, std::uint32_t to, const std::string& label, Colour colour);
    // With snapping the point goes to the nearest grid point. A number that is no box or
    // connection changes nothing.
    void placebox(std::uint32_t box, float x, float y);
    // Fixes the label point there (automatic placement off).
    void placelabel(std::uint32_t connection, float x, float y);
    void zoom(float factor);
    void shift(float dx, float dy);
    // Shifts the smallest x and y of all boxes and label points to 0 and zooms the extent onto
    // the picture. An extent of no width or height is left unscaled in that direction (the
    // other one decides), so one box or a straight chain still fits.
    void fittoimage();

    // Boxes row by row, round(sqrt(n)) + 1 to a row, the first row one shorter.
    void gridlayout();
    // Layers around `root`: the boxes it is reached from above it, layer by layer, those it
    // reaches below. Boxes not connected to it stay beside it. A root that is no box changes
    // nothing.
    void treelayout(std::uint32_t root);
    // Each box in turn goes to the free point of the 10 x 10 grid from (2 gridx, 2 gridy) that
    // gives the least total connection length, the first of equals. A box that finds no free
    // point stays where it is.
    void optimizelayout();
    // The total connection length that optimizelayout minimises.
    long long connectionlength() const;

    void draw();
    void clearimage();   // the whole picture in the canvas's brush colour

    // The first box or label point under the pixel, 0 when none.
    std::uint32_t boxat(int x, int y) const;
    std::uint32_t labelat(int x, int y) const;
    // The texts of all boxes and of all automatic label points under the pixel.
    std::string textat(int x, int y) const;

    void mousemove(int x, int y);
    void mousedown(int x, int y);
    // Moves what the press took hold of, then forgets it and redraws.
    void mouseup(int x, int y);

private:
    bool valid(const Tconnectionlist& c) const;
    bool contains(const Tboxlist& box, int x, int y) const;
};
