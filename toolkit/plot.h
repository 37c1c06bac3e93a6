// toolkit/plot.h: Tplot maps a rectangle of world coordinates onto a whole picture and draws
// every chart of the program through the canvas interface: axes with end ticks, texts,
// markers, lines, curves, bars with whiskers, stacked bars, pies, radar polygons, box plots
// and legends. The chart routines below validate their data, draw a ready-made chart and hand
// it to the plot window. Nothing here needs a window.
#pragma once

#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "toolkit/canvas.h"
#include "toolkit/numtext.h"

#include <cstdint>
#include <functional>
#include <string>

class Tplot {
public:
    // create: EInvalidArgument "Invalid argument" when xmin > xmax or ymin > ymax.
    Tplot(Canvas& image, const Trectangle& window);
    // The window widened by the margins times its width and height on each side.
    static Tplot createwithmargins(Canvas& image, const Trectangle& window, float xmargin,
                                   float ymargin);

    Canvas* image;             // not owned
    PixelRect pixelbox;        // left 0, top 0, right and bottom the picture's size
    float ticklength = 0.01f;  // half-length of a tick, a fraction of the other axis' range
    int markerradius = 2;
    int squarehalfsize = 2;
    std::uint8_t colourindex = 1;
    float barhalfwidth = 0.4f;
    float whiskerhalfwidth = 0.2f;
    float boxhalfwidth = 0.05f;
    float xmargin = 0;
    float ymargin = 0;
    Trectangle window;
    Colour colour = colourblack;   // the current colour of lines and texts

    // The same check as create. A range of no width (xmin = xmax, or ymin = ymax) becomes a
    // unit range centred on its value, so that every point still has a pixel. Takes the pixel
    // box from the picture's size and clears it.
    void setwindow(const Trectangle& w);

    // Nearest pixel, halves to even; ymax is at the top. Far outside points are held at
    // +-16777216 pixels.
    int xpixel(float x) const;
    int ypixel(float y) const;

    void clear();   // the whole picture white

    // The colour table: 0 white, 1 black, 2 blue, 3 lime, 4 red, ... up to 21; above that the
    // packed value index x 2140.
    static Colour tablecolour(std::uint8_t index);
    void setcolour(std::uint8_t index);
    void firstcolour();   // series colours start with blue (2)
    void nextcolour();

    // World coordinates; lines and texts in the current colour.
    void drawxaxis(const Tinterval& range, const std::string& title, bool values);
    void drawyaxis(const Tinterval& range, const std::string& title, bool values);
    void drawaxes(const Trectangle& w, const std::string& xtitle, const std::string& ytitle,
                  bool xvalues, bool yvalues);
    void drawxtick(bool values, float x);
    void drawytick(bool values, float y);
    void drawxlabel(const std::string& text, float x);
    void drawylabel(const std::string& text, float y);
    void drawtext(const std::string& text, float x, float y);
    void drawtitle(const std::string& text);
    void drawmarker(float x, float y);
    void drawsquare(float x, float y);
    // "Arrays of incompatible dimension" when the lengths differ.
    void drawsquares(const Tnumvector& xs, const Tnumvector& ys);
    void drawcurve(const Tnumvector& xs, const Tnumvector& ys);
    void drawline(float x1, float y1, float x2, float y2);
    void drawdashedline(float x1, float y1, float x2, float y2);
    // Bar i spans x i - 1 .. i; a whisker where error i > 0. Lengths must agree.
    void drawbars(const Tnumvector& values, const Tnumvector& errors);
    // One bar per column, the rows stacked: positive parts upwards, negative ones downwards.
    void drawstackedbars(const Tnummatrix& m);
    // EInvalidOp "Invalid element in array" for a negative (or not finite) value, before
    // anything is drawn. Values that add up to 0 leave an empty pie: only its circle.
    void drawpie(const Tnumvector& values);
    // Labels are drawn where given (entry i for spoke i).
    void drawradar(const Tnummatrix& m, const Tstrvector& axislabels);
    // EInvalidArgument "Invalid argument" for no values.
    void drawboxplot(const Tnumvector& values, float x);
    void drawlegend(const Tstrvector& labels, float x, float y);

private:
    // Series k (from 1): the colour firstcolour and k - 1 calls of nextcolour give.
    void seriescolour(std::uint32_t k);
    PixelPoint pixel(float x, float y) const { return {xpixel(x), ypixel(y)}; }
    PixelRect worldrect(float x1, float y1, float x2, float y2) const;
    void usepen(Colour c, PenStyle style = PenStyle::solid);
    void usefill(Colour c);
    void text(const std::string& text, int left, int top);
};

// --- Charts in the plot window

// How a drawn chart reaches the screen: `draw` paints it on a canvas of the window's picture,
// which the window shows modally under `caption`. The Qt side installs the plot window; until
// then charts are validated and nothing is shown. Returns the one installed before.
using ChartDrawing = std::function<void(Canvas&)>;
using ChartWindow = std::function<void(const std::string& caption, const ChartDrawing& draw)>;
ChartWindow setchartwindow(ChartWindow window);

// Every routine validates before anything is shown: EInvalidArgument "Invalid argument" for no
// values (no rows) and for a value range whose lower end is not below its upper end;
// "Arrays of incompatible dimension" for labels (when any) not matching the values, errors not
// matching the values, xs not matching ys; EInvalidOp "Invalid element in array" for negative
// pie values or errors. An empty caption gives the default (program name + " - Pie chart" ...).
void piechart(const Tnumvector& values, const Tstrvector& labels, const std::string& title,
              const std::string& caption = {});
// Axis labels one per row, series labels one per column.
void radarchart(const Tnummatrix& m, const Tstrvector& axislabels, const Tstrvector& serieslabels,
                const std::string& title, const std::string& caption = {});
void barchart(const Tnumvector& values, const Tnumvector& errors, const Tinterval& range,
              const std::string& ytitle, const Tstrvector& labels, const std::string& title,
              const std::string& caption);
void barchartdefaultcaption(const Tnumvector& values, const Tnumvector& errors,
                            const Tinterval& range, const std::string& ytitle,
                            const Tstrvector& labels, const std::string& title);
void barchartunlabelled(const Tnumvector& values, const Tnumvector& errors, const Tinterval& range,
                        const std::string& ytitle, const std::string& title,
                        const std::string& caption);
// Without whiskers; the labels are required ("Arrays of incompatible dimension" when empty).
void barchartnoerrors(const Tnumvector& values, const Tinterval& range, const std::string& ytitle,
                      const Tstrvector& labels, const std::string& title,
                      const std::string& caption);
void barchartnoerrorsdefaultcaption(const Tnumvector& values, const Tinterval& range,
                                    const std::string& ytitle, const Tstrvector& labels,
                                    const std::string& title);
void barchartnoerrorsunlabelled(const Tnumvector& values, const Tinterval& range,
                                const std::string& ytitle, const std::string& title,
                                const std::string& caption);
// One bar per column of m; the labels name the parts (rows).
void stackedbarchart(const Tnummatrix& m, const Tinterval& range, const std::string& ytitle,
                     const Tstrvector& labels, const std::string& title,
                     const std::string& caption = {});
void boxplot(const Tnumvector& values, const Tinterval& range, const std::string& ytitle,
             const Tstrvector& labels, const std::string& title, const std::string& caption = {});
// One square per point; with labels each in its own series colour and a legend. "Invalid
// argument" for no points or a window without width or height.
void boxchart(const Tnumvector& xs, const Tnumvector& ys, const Trectangle& window,
              const std::string& xtitle, const std::string& ytitle, const Tstrvector& labels,
              const std::string& title);
