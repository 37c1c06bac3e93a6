/*
 * Turns the project's global item lists into chooser rows and turns a picked row, or a request for
 * a new item, into a label choice. A row holds just a list letter and a 1-based item number, so
 * its texts are fetched from the lists at each call and it stays right only while the lists keep
 * their numbering. Sorting and display both go through flowcell, which keeps the order in step
 * with what is shown.
 */
#include "editors/selectflow.h"

#include "model/flows.h"
#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/projectdata.h"

#include <algorithm>
#include <numeric>

namespace {

// Letter case folded the way the chooser compares names: plain ASCII letters only, so that
// other text keeps its byte order.
std::string folded(std::string text)
{
    // Folding goes to upper case, which decides where the signs between 'Z' and 'a' land: an
    // underscore (95) sorts after every letter, since 'b' has become 'B' (66).
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A flow must pass every test. Kind 0 answers to the goods flag and any other kind to the wastes
// flag, so with both off nothing passes.
bool economicpasses(const Teconomicflow& flow, const FlowFilter& filter)
{
    if (filter.klass != 0 && flow.klass != filter.klass) return false;
    if (filter.region != 0 && flow.region != filter.region) return false;
    if (!filter.cutoffflows && flow.cutoff != 1) return false;
    if (!filter.goods && flow.kind == 0) return false;
    if (!filter.wastes && flow.kind != 0) return false;
    return true;
}

}  // namespace

std::vector<FlowRow> buildflowrows(const FlowFilter& filter)
{
    std::vector<FlowRow> rows;
    const char kind = filter.flowkind;
    if (kind == 'G' || kind == 'H') {
        // Has to run before the loop, because economicpasses reads the cut-off states. With
        // cut-off flows admitted the states are not tested, so the work is skipped.
        if (!filter.cutoffflows && projectdata->automaticcutoff) autocutoffforview();
        for (std::int32_t i = 1; i <= economicflows->count; ++i)
            if (economicpasses(economicflows->items[i - 1], filter)) rows.push_back({'G', i});
    }
    if (kind == 'E') {
        for (std::int32_t i = 1; i <= environmentalflows->count; ++i) {
            const Tenvironmentalflow& flow = environmentalflows->items[i - 1];
            if (filter.compartment != 0 && flow.compartment != filter.compartment) continue;
            if (filter.region != 0 && flow.region != filter.region) continue;
            rows.push_back({'E', i});
        }
    }
    // 'H' enters this block as well as the first one, which puts industries after the flows. Of
    // the filters only the region applies to them.
    if (kind == 'I' || kind == 'H') {
        for (std::int32_t i = 1; i <= industries->count; ++i)
            if (filter.region == 0 || industries->items[i - 1].region == filter.region) rows.push_back({'I', i});
    }
    return rows;
}

std::vector<std::string> flowheadings(bool includecodes)
{
    if (includecodes) return {"Label", "Name", "Code", "Unit"};
    return {"Label", "Name", "Unit"};
}

std::string flowcell(const FlowRow& row, int col, bool includecodes)
{
    // With codes hidden, column 2 becomes 3, passes the code test below and reaches the unit name.
    if (!includecodes && col >= 2) ++col;   // the unit stands where the code would
    const std::int32_t i = row.item;
    switch (row.list) {
    case 'G':
        if (col == 0) return economicflows->getlabel(i);
        if (col == 1) return economicflows->getfullname(i);
        if (col == 2) return economicflows->item(i).code;
        return economicflows->getunitname(i);
    case 'E':
        if (col == 0) return environmentalflows->getlabel(i);
        if (col == 1) return environmentalflows->getfullname(i);
        if (col == 2) return environmentalflows->item(i).code;
        return environmentalflows->getunitname(i);
    default:
        if (col == 0) return industries->getlabel(i);
        if (col == 1) return industries->getfullname(i);
        if (col == 2) return industries->item(i).code;
        return industries->getunitname(i);
    }
}

void sortflowrows(std::vector<FlowRow>& rows, int col, bool includecodes)
{
    // Column 0 leaves the rows untouched, so rows already sorted by another column must be built
    // anew to regain list order.
    if (col <= 0 || rows.size() < 2) return;
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    // Each key is fetched and folded once here instead of twice in every comparison.
    for (const FlowRow& row : rows) keys.push_back(folded(flowcell(row, col, includecodes)));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not rows, so that keys[k] keeps belonging to rows[k]. Keys B, A, B give the
    // order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<FlowRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t k : order) sorted.push_back(rows[k]);
    rows = std::move(sorted);
}

std::string selectflowcaption(char flowkind, bool includesizes, std::size_t rows)
{
    const auto sized = [includesizes](std::string caption, const std::string& size) {
        return includesizes ? caption + " (" + size + ")" : caption;
    };
    switch (flowkind) {
    case 'G':
        return sized("Select economic flow", std::to_string(economicflows->count) + "/" + std::to_string(rows));
    case 'E':
        return sized("Select environmental flow", std::to_string(environmentalflows->count));
    case 'I':
        return sized("Select industry", std::to_string(industries->count));
    default:
        return sized("Select economic flow/industry", std::to_string(economicflows->count + industries->count));
    }
}

FlowChoice flowchoiceofrow(const FlowRow& row)
{
    Titemlabel label;
    parseitemlabel(flowcell(row, 0, false), label);
    return {label.kind, label.number, label.suffix};
}

FlowChoice newflowchoice(char flowkind, const NewFlowRunners& run)
{
    switch (flowkind) {
    case 'G':
        if (!programsettings->wizardneweconomicflow) return {'G', economicflows->count + 1};
        if (!run.wizard || !run.wizard('G')) return {};
        // The count is read after the wizard has appended its flow, so it is the new flow's
        // number. Starting from 40 flows, this path and the one without a wizard both give 41, but
        // here flow 41 already exists.
        return {economicflows->item(economicflows->count).kind == 0 ? 'G' : 'W', economicflows->count};
    case 'E':
        if (!programsettings->wizardnewenvironmentalflow) return {'E', environmentalflows->count + 1};
        if (!run.wizard || !run.wizard('E')) return {};
        return {'E', environmentalflows->count};
    case 'I':
        return {'I', industries->count + 1};
    default: {
        // A missing question runner counts as cancelled.
        const int type = run.asktype ? run.asktype() : -1;
        if (type == 0) return {'G', economicflows->count + 1};
        if (type == 1) return {'I', industries->count + 1};
        return {};
    }
    }
}

int nextrowbyinitial(int current, int rows, char typed, const std::function<std::string(int row)>& cell)
{
    // A negative or zero current row starts the search at row 1; standing on the last row leaves
    // nothing to try.
    for (int row = std::max(current, 0) + 1; row <= rows; ++row) {
        const std::string text = cell(row);
        if (!text.empty() && text.front() == typed) return row;
    }
    return 0;
}
