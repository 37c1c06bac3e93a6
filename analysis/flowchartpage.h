// analysis/flowchartpage.h: the "Flowchart" page of the structural analysis without a widget:
// the chart of an alternative built from A, its scaling factors and the colour codes of the
// "Colors" dialog, the root of its tree layout, and the colour codes themselves with the
// dialog's list, add and delete rules. Colours belong to items (processes, economic flows,
// stages by their numbers in the lists) and are carried to the columns and rows of the system
// when the chart is built, so a partitioned process colours all its columns.
#pragma once

#include "toolkit/canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Tflowchart;
class WorkSteps;

// Colour codes: 0 none, 1 "Red", 2 "Blue", 3 "Green", 4 "Yellow".
inline constexpr std::uint32_t colourcodes = 4;
// The drawn colour of a code: black, red, blue, green (0, 128, 0), yellow; black for others.
Colour colourofcode(std::uint32_t code);

// The colour code of every process, economic flow and stage, by item number (item i at i - 1).
struct FlowchartColours {
    std::vector<std::uint32_t> processes;
    std::vector<std::uint32_t> economicflows;
    std::vector<std::uint32_t> stages;

    // All codes 0, one per item of the lists as they stand.
    static FlowchartColours forlists(std::int32_t processcount, std::int32_t flowcount, std::int32_t stagecount);
    // The code of an item ('P', 'G' or 'S'); 0 for any number outside its list.
    std::uint32_t code(char kind, std::int32_t number) const;
    // Sets the code of an item; a number outside its list changes nothing.
    void setcode(char kind, std::int32_t number, std::uint32_t code);
};

// One line of the dialog's grid.
struct ColourEntry {
    char kind = 'P';
    std::int32_t number = 0;
};
// The items that carry `code`: the processes, then the economic flows, then the stages, each
// in list order.
std::vector<ColourEntry> colourentries(const FlowchartColours& colours, std::uint32_t code);
// Delete "Selected": the entry at `index` (from 0) of the list of `code` goes back to 0.
void deletecolourentry(FlowchartColours& colours, std::uint32_t code, int index);
// Delete "All": every process and economic-flow code 0; stage codes stay.
void deleteallcolours(FlowchartColours& colours);

// What the chart needs of the system; `trans` and `results` give it in the window.
struct ChartSystem {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    // A(i, j) s(j) for the stored entries of column j, rows ascending (single precision).
    std::function<void(std::uint32_t column, const std::function<void(std::uint32_t row, float x)>& visit)> eachincolumn;
    std::function<float(std::uint32_t column)> scaling;
    std::function<std::string(std::uint32_t column)> columnname;
    std::function<std::string(std::uint32_t row)> rowname;
    std::function<std::uint32_t(std::uint32_t column)> columncode;
    std::function<std::uint32_t(std::uint32_t row)> rowcode;
};
// The system in `trans` with the scaling factors in `results`; colours by the column's process
// and the row's economic flow (an industry has none).
ChartSystem calculatedsystem(const FlowchartColours& colours);

// The boxes the chart of the system will have: the columns with a scaling factor other than 0.
std::uint32_t countchartboxes(const ChartSystem& system);
// Above this many boxes the page asks before it builds.
inline constexpr std::uint32_t largechart = 300;
std::string largechartquestion(std::uint32_t boxes);

// Builds the chart: one box per working column (its name and colour), then for each column d,
// each of its rows and each later column e whose amount x = A s has the other sign, an arrow
// from the producer to the consumer labelled with the row's name in the row's colour. Pairs
// are found through an index of each row's producers and consumers, never by trying all pairs
// of columns. Two steps per column; false when the user cancelled (the chart keeps what it has).
// `boxofcolumn` receives the box of each column (0 none), column j at j - 1.
bool buildflowchart(Tflowchart& chart, const ChartSystem& system, std::vector<std::uint32_t>& boxofcolumn,
                    WorkSteps* steps = nullptr);

// The root of the tree layout: the process that delivers the alternative (its active number),
// 0 when none does, and the box of the first of the process's columns that has one (a
// partitioned process has a column per output), 0 when none has.
std::int32_t deliveringprocess(std::uint32_t alternative);
std::uint32_t processbox(std::int32_t process, const std::vector<std::uint32_t>& boxofcolumn);
