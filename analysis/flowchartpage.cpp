// analysis/flowchartpage.cpp
#include "analysis/flowchartpage.h"

#include "analysis/structuralmath.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "toolkit/flowchart.h"

#include <algorithm>

// Turns a calculated alternative into the boxes and connections of a flow chart and keeps the
// colour codes of its items. calculatedsystem wraps the global trans and results in callbacks, and
// buildflowchart reads only those: it adds a box per working column, then joins producers to
// consumers row by row. The column-to-box table it fills is what processbox needs later to find a
// process in the chart. Codes are stored per item number, with 0 for no code, and become colours
// only while the chart is built; 0 and unknown codes give black.
Colour colourofcode(std::uint32_t code)
{
    switch (code) {
    case 1: return packcolour(255, 0, 0);
    case 2: return packcolour(0, 0, 255);
    case 3: return packcolour(0, 128, 0);
    case 4: return packcolour(255, 255, 0);
    default: return colourblack;
    }
}

// --- Colour codes

namespace {

// Serves const and changeable colours alike: the return type follows the constness of the
// argument. The three lists must therefore keep one type. An unlisted kind gives null, which code
// and setcode check.
template <class Colours>
auto codesof(Colours& c, char kind) -> decltype(&c.processes)
{
    switch (kind) {
    case 'P': return &c.processes;
    case 'G': return &c.economicflows;
    case 'S': return &c.stages;
    default: return nullptr;
    }
}

// A negative count becomes 0; cast directly to an unsigned size it would ask for an enormous list.
std::size_t count(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

FlowchartColours FlowchartColours::forlists(std::int32_t processcount, std::int32_t flowcount, std::int32_t stagecount)
{
    FlowchartColours c;
    c.processes.assign(count(processcount), 0);
    c.economicflows.assign(count(flowcount), 0);
    c.stages.assign(count(stagecount), 0);
    return c;
}

// Numbers count from 1. An unknown kind or a number outside its list reads as 0, the same as an
// item without a code.
std::uint32_t FlowchartColours::code(char kind, std::int32_t number) const
{
    const std::vector<std::uint32_t>* codes = codesof(*this, kind);
    return codes != nullptr && number >= 1 && static_cast<std::size_t>(number) <= codes->size()
               ? (*codes)[static_cast<std::size_t>(number - 1)]
               : 0;
}

void FlowchartColours::setcode(char kind, std::int32_t number, std::uint32_t value)
{
    std::vector<std::uint32_t>* codes = codesof(*this, kind);
    if (codes != nullptr && number >= 1 && static_cast<std::size_t>(number) <= codes->size())
        (*codes)[static_cast<std::size_t>(number - 1)] = value;
}

// Lists processes, then economic flows, then stages, each by ascending number. With process codes
// 0, 1, 1 and flow code 1, asking for code 1 gives P2, P3, G1. The position in this list is the
// index deletecolourentry expects, so the order must not differ between the two calls.
std::vector<ColourEntry> colourentries(const FlowchartColours& colours, std::uint32_t code)
{
    std::vector<ColourEntry> entries;
    const std::pair<char, const std::vector<std::uint32_t>*> lists[] = {
        {'P', &colours.processes}, {'G', &colours.economicflows}, {'S', &colours.stages}};
    for (const auto& [kind, codes] : lists)
        for (std::size_t i = 0; i < codes->size(); ++i)
            if ((*codes)[i] == code) entries.push_back({kind, static_cast<std::int32_t>(i + 1)});
    return entries;
}

// Builds the list anew on each call. Deleting an entry moves the later ones up by one, so several
// indices taken from one listing must be deleted from the highest down.
void deletecolourentry(FlowchartColours& colours, std::uint32_t code, int index)
{
    const std::vector<ColourEntry> entries = colourentries(colours, code);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    const ColourEntry& e = entries[static_cast<std::size_t>(index)];
    colours.setcode(e.kind, e.number, 0);
}

void deleteallcolours(FlowchartColours& colours)
{
    std::fill(colours.processes.begin(), colours.processes.end(), 0);
    std::fill(colours.economicflows.begin(), colours.economicflows.end(), 0);
}

// --- The chart

ChartSystem calculatedsystem(const FlowchartColours& colours)
{
    // The two sizes are copied here, but the callbacks look into trans and results when called,
    // and the colour callbacks hold a reference to colours. The colours must outlive the returned
    // system, and it should be used before another alternative is solved.
    ChartSystem s;
    s.rows = trans->rows;
    s.columns = trans->columns;
    s.eachincolumn = [](std::uint32_t column, const std::function<void(std::uint32_t, float)>& visit) {
        const Tnummatrix& a = trans->technologymatrix;
        const Tnumvector& scaling = results->scaling;
        if (column > a.usedcolumns) return;
        // A column beyond the scaling vector counts as at rest, here as in the scaling callback
        // below.
        const float sj = column <= scaling.length ? static_cast<float>(scaling.readelement(column)) : 0.0f;
        a.forEachInColumn(column, [&](std::uint32_t i, std::uint32_t, long double v) {
            // The sign after scaling decides the side: an entry of -2 at scaling 3 gives -6, a
            // consumer, but at scaling -3 it gives 6, a producer.
            visit(i, static_cast<float>(v) * sj);
        });
    };
    s.scaling = [](std::uint32_t column) {
        const Tnumvector& scaling = results->scaling;
        return column <= scaling.length ? static_cast<float>(scaling.readelement(column)) : 0.0f;
    };
    s.columnname = [](std::uint32_t column) { return trans->getcolumndisplayname(column); };
    s.rowname = [](std::uint32_t row) { return trans->getrowdisplayname(row); };
    // Codes belong to items: the column's process (every output of a partitioned one), the
    // row's economic flow; industries have none.
    s.columncode = [&colours](std::uint32_t column) {
        const Ttrans::ColumnItem item = trans->columnitem(column);
        return item.kind == 'P' ? colours.code('P', item.number) : 0u;
    };
    s.rowcode = [&colours](std::uint32_t row) {
        const Ttrans::ColumnItem item = trans->rowitem(row);
        return item.kind == 'G' || item.kind == 'W' ? colours.code('G', item.number) : 0u;
    };
    return s;
}

// Uses the same test as buildflowchart, so the number is known before any box is made.
std::uint32_t countchartboxes(const ChartSystem& system)
{
    std::uint32_t boxes = 0;
    for (std::uint32_t j = 1; j <= system.columns; ++j)
        if (system.scaling(j) != 0) ++boxes;
    return boxes;
}

std::string largechartquestion(std::uint32_t boxes)
{
    return "The flow chart of this alternative has " + std::to_string(boxes) +
           " processes. Drawing and arranging so many boxes can take long and gives a crowded picture. Continue?";
}

// Returns false when a step reports a stop; the chart then keeps the boxes and connections added
// so far. A full run takes two steps per column, one in each pass, and without steps it cannot be
// stopped.
bool buildflowchart(Tflowchart& chart, const ChartSystem& system, std::vector<std::uint32_t>& boxofcolumn,
                    WorkSteps* steps)
{
    const auto step = [steps] { return steps == nullptr || steps->step(); };
    boxofcolumn.assign(system.columns, 0);
    for (std::uint32_t j = 1; j <= system.columns; ++j) {
        if (!step()) return false;
        if (system.scaling(j) == 0) continue;
        chart.addbox(system.columnname(j), colourofcode(system.columncode(j)));
        // The count just after adding is the number of the new box, from 1, which leaves 0 free to
        // mean a column without a box.
        boxofcolumn[j - 1] = chart.boxcount();
    }
    // Each row's producers and consumers among the working columns, columns ascending.
    struct Side {
        std::vector<std::uint32_t> producers;
        std::vector<std::uint32_t> consumers;
    };
    // Rows count from 1, so slot 0 stays unused. Indexing the rows first spares comparing every
    // column with every other.
    std::vector<Side> index(system.rows + 1);
    for (std::uint32_t j = 1; j <= system.columns; ++j) {
        if (boxofcolumn[j - 1] == 0) continue;
        system.eachincolumn(j, [&](std::uint32_t i, float x) {
            if (i > system.rows) return;
            if (x > 0) index[i].producers.push_back(j);
            if (x < 0) index[i].consumers.push_back(j);
        });
    }
    if (steps != nullptr) steps->message("Adding economic flows");
    std::vector<std::string> names(system.rows + 1);
    std::vector<bool> named(system.rows + 1, false);
    for (std::uint32_t d = 1; d <= system.columns; ++d) {
        if (!step()) return false;
        if (boxofcolumn[d - 1] == 0) continue;
        system.eachincolumn(d, [&](std::uint32_t i, float x) {
            if (i > system.rows || x == 0) return;
            // The partners of d in this row on the other side of the flow, later columns only,
            // so that each pair of columns is looked at once per row.
            const std::vector<std::uint32_t>& others = x > 0 ? index[i].consumers : index[i].producers;
            // The binary search relies on the ascending order of the lists. With producers 1 and 4
            // and consumers 2 and 5, column 1 meets 2 and 5, column 2 meets 4, column 4 meets 5
            // and column 5 nobody: four connections, none twice.
            auto e = std::upper_bound(others.begin(), others.end(), d);
            if (e == others.end()) return;
            // The name is looked up at the first connection of a row and kept, so rows without a
            // connection cost no lookup.
            if (!named[i]) {
                names[i] = system.rowname(i);
                named[i] = true;
            }
            const Colour colour = colourofcode(system.rowcode(i));
            for (; e != others.end(); ++e) {
                // Connections run from producer to consumer, whichever of the two columns comes
                // first.
                const std::uint32_t from = x > 0 ? boxofcolumn[d - 1] : boxofcolumn[*e - 1];
                const std::uint32_t to = x > 0 ? boxofcolumn[*e - 1] : boxofcolumn[d - 1];
                chart.addconnection(from, to, names[i], colour);
            }
        });
    }
    return true;
}

// Gives 0 when the alternative has no item, no alternative data is loaded, or what delivers it is
// not a process; processbox answers 0 to that in turn.
std::int32_t deliveringprocess(std::uint32_t alternative)
{
    const std::int32_t item = trans->alternativeitem(alternative);
    if (item <= 0 || alternativedata == nullptr) return 0;
    Titemlabel label;
    alternativedata->getdeliveringitem(item, label);
    return label.kind == 'P' && label.number > 0 ? label.number : 0;
}

std::uint32_t processbox(std::int32_t process, const std::vector<std::uint32_t>& boxofcolumn)
{
    if (process <= 0 || static_cast<std::uint32_t>(process) > trans->columnindex.length) return 0;
    // An entry of 0 or less means the process has no column to look for.
    const std::int32_t first = trans->columnindex.getelement(static_cast<std::uint32_t>(process));
    if (first <= 0) return 0;
    // A partitioned process has a column per functional flow, and some may be at rest. The first
    // output that has a box stands for the process; 0 means none has.
    const std::int32_t outputs = trans->ispartitioned(process) ? trans->countfunctionalflows(process) : 1;
    for (std::int32_t k = 1; k <= outputs; ++k) {
        const std::size_t column = trans->output_column(process, k);   // 0: an output without a row
        if (column != 0 && column <= boxofcolumn.size() && boxofcolumn[column - 1] != 0) return boxofcolumn[column - 1];
    }
    return 0;
}
