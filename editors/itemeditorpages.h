// editors/itemeditorpages.h: the four flow pages of the item editor for alternatives, processes,
// industries, categories and totals, built without a window from the non-zero entries of the
// current item's column (a category's row): economic inflows and outflows, environmental
// resources and emissions, with their magnitudes, units, uncertainty, costs and comments. The
// flow connections that change these entries reuse the builders to find what a page lists.
#pragma once

#include "editors/itemeditor.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <string>

// What the columns of a page depend on.
struct FlowPageStyle {
    bool details = false;
    bool includecodes = false;
    bool financialeconomic = false;
    bool financialenvironmental = false;
    bool autowidth = false;
    int labelwidth = 40;
    std::string costunit;
};
// From the program settings and the project.
FlowPageStyle flowpagestyle(bool details);

// The column headings a page shows, in order (row 0 of the grid). Result views have neither
// uncertainty nor meta-information.
std::vector<std::string> flowpagecolumns(char kind, FlowPage page, const FlowPageStyle& style);

// The page of item `item` of an editable kind: one row per non-zero entry of the page's sign
// (economic flows in list order, then industries; environmental flows in list order), label in
// column 0. Inflows and resources show the magnitude of their negative entries; an industry's
// inflows also list every entry of its industry-by-industry table as stored.
GridData build_flow_page(char kind, std::int32_t item, FlowPage page, const FlowPageStyle& style);

// Row 0 from the headings, the widths of columns 0 and 1, one fixed column, rows selected whole,
// and the grid routine's look (an empty grid is grey and disabled).
void finishflowpage(GridData& grid, const std::vector<std::string>& headings, int datarows, const FlowPageStyle& style);

// The Cut off box of an economic page for the label of the selected row (its kind ' ' when no row
// is selected).
struct CutOffBox {
    bool enabled = false;
    bool checked = false;
};
CutOffBox cutoffbox(char kind, char labelkind, std::int32_t flow, bool editallowed);
