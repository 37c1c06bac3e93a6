// shell/itemmanagergrid.h: what the item manager's grid shows, without a window: the columns
// and rows of each of the fourteen kinds and of the four transformed views (the rows and columns
// of the calculated system), the title with its size suffix, the View captions, the entries of
// the filter box and the order by a heading. The item label stands in column 0 of every row.
#pragma once

#include "shell/itemkinds.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

class ProgressReporter;

// Widths of the label column (and short columns), the name column and the other columns.
struct GridWidths {
    int label = 40;
    int name = 200;
    int column = 64;
};

struct ItemView {
    ItemKind kind = ItemKind::economicflows;
    bool details = false;       // "Item details"
    bool connections = false;   // "Connection details"
    bool transformed = false;   // the Transformed box; read only for the kinds that have the view
    int filter = 0;             // entry of the filter box; 0 none
    int sortcolumn = 0;         // 0 the natural order
};

struct ItemGrid {
    GridData grid;
    std::string title;
    int shown = 0;        // item rows filled
    int sortcolumn = 0;   // the order in force: 0 when the columns no longer have the one asked for
};

// Whether the view is a transformed one (the box checked and the kind having such a view).
bool istransformedview(const ItemView& view);

// The grid of the view: header row, one row per item that passes the filter, widths, look
// (formatgrid, fitted widths with `autowidth`; with `measure`, every column at least as wide as
// its heading), sorted by the view's column (ascending, letter
// case ignored, equal cells keeping their order) with " *" after the heading of the order in
// force. Runs the automatic cut-off before the economic flows when the project asks for it and
// brings the calculation's stages that a view needs up to date; it never sets a final demand.
// One progress step per item (or matrix row or column) examined when `progress` is given.
ItemGrid builditemgrid(const ItemView& view, const GridWidths& widths, ProgressReporter* progress = nullptr,
                       const TextMeasure& measure = {});

// The View entry of a kind with the list's size appended, when `includesizes`: "&Processes (12)".
std::string viewcaption(ItemKind kind, bool includesizes);

// The entries of the filter box for a kind: "All classes" and every class, "All compartments"
// and every compartment, "All stages" and every stage, or "All" alone.
std::vector<std::string> filterentries(ItemKind kind);
