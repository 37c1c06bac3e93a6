// editors/selectflow.h: the rules of the flow chooser without its window: which economic flows,
// environmental flows or industries pass its filters, the cells it shows, its order by a column,
// its caption, and what OK gives for a chosen row or for a new flow. A list of any length is
// built and sorted here once per filter change and shown a cell at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the chooser offers: 'G' economic flows, 'E' environmental flows, 'I' industries, 'H'
// economic flows and then industries.
struct FlowFilter {
    char flowkind = 'G';
    std::int32_t klass = 0;         // 0 all classes, else an item of the class list
    std::int32_t compartment = 0;   // 0 all compartments
    std::int32_t region = 0;        // 0 all regions
    bool cutoffflows = true;        // unticked: only economic flows in the system (state 1)
    bool goods = true;
    bool wastes = true;
};

// One row of the chooser: item `item` of the economic flows ('G'), environmental flows ('E')
// or industries ('I').
struct FlowRow {
    char list = 'G';
    std::int32_t item = 0;
};

// What the chooser gives back: the kind letter of the label (G, W, E or I), the number and the
// suffix. A number of the list's count + 1 asks the caller to append a new item; 0 is no choice.
struct FlowChoice {
    char kind = ' ';
    std::int32_t flow = 0;
    char suffix = ' ';
};

// The rows that pass every filter, economic flows before industries, each list in its order.
// With "Cut-off flows" unticked and the project's automatic cut-off on, the states are first
// recomputed (and the calculation invalidated when one changed).
std::vector<FlowRow> buildflowrows(const FlowFilter& filter);

// "Label", "Name", "Code" (with `includecodes`), "Unit".
std::vector<std::string> flowheadings(bool includecodes);
// Column `col` of a row: the label, the full name, the code when shown, the unit name.
std::string flowcell(const FlowRow& row, int col, bool includecodes);

// Orders the rows by the cells of column `col`, ignoring letter case, equal cells keeping
// their order; column 0 is the lists' own order, which the rows have when built.
void sortflowrows(std::vector<FlowRow>& rows, int col, bool includecodes);

// The caption once the list is built, with " (offered)" or, for economic flows,
// " (flows/rows)" when `includesizes` is on.
std::string selectflowcaption(char flowkind, bool includesizes, std::size_t rows);

// The chosen row's label read back.
FlowChoice flowchoiceofrow(const FlowRow& row);

// What OK gives with "New flow" ticked. `wizard` runs the new-flow wizard of a list ('G' or
// 'E'), which appends the flow itself on OK, and says whether it ended with OK; `asktype` asks
// "Economic flow" (0) or "Industry" (1), -1 when cancelled. A cancelled wizard or question
// gives no choice.
struct NewFlowRunners {
    std::function<bool(char list)> wizard;
    std::function<int()> asktype;
};
FlowChoice newflowchoice(char flowkind, const NewFlowRunners& run);

// The first row after `current` (rows counted from 1 as in the grid, `rows` of them) whose
// cell in column `col` begins with `typed` (letter case as typed); 0 when there is none. The
// search does not wrap.
int nextrowbyinitial(int current, int rows, char typed, const std::function<std::string(int row)>& cell);
