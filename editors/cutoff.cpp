/*
 * Reads and changes the cut-off state of the economic flows and builds the tables that show it. A
 * state of 0 is a cut made by hand, 1 is not cut and 2 is an automatic cut. The counts, lists and
 * changes that concern flows without a producer rest on the marks from findproducers, which must
 * be made anew once the flows or the matrix change. Functions that alter the model also invalidate
 * the calculation and mark the status modified.
 */
#include "editors/cutoff.h"

#include "model/flows.h"
#include "model/itemdata.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "toolkit/progress.h"

namespace {

// Gives a reference, so assigning to the result changes the flow. Numbers start at 1 and are not
// checked here; callers loop from 1 to count or test the number first.
std::uint8_t& state(std::int32_t i) { return economicflows->items[static_cast<std::size_t>(i - 1)].cutoff; }

// Sets every flow that `select` picks to `to`; returns how many changed.
template <class Select> std::int32_t setstates(std::uint8_t to, Select select)
{
    std::int32_t changed = 0;
    for (std::int32_t i = 1; i <= economicflows->count; ++i) {
        // A flow already in the target state is not counted, so a result of 0 means that nothing
        // changed.
        if (!select(i) || state(i) == to) continue;
        state(i) = to;
        ++changed;
    }
    return changed;
}

}  // namespace

// Element i belongs to flow i, and element 0 stays unused so that flow numbers index directly. One
// fitting matrix entry is enough to mark a flow.
std::vector<char> findproducers()
{
    std::vector<char> producers(static_cast<std::size_t>(economicflows->count) + 1, 0);
    const Tnummatrix& t = processdata->tmatrix;
    t.forEachEntry([&producers](std::uint32_t e, std::uint32_t, long double v) {
        if (e >= producers.size()) return;
        const bool good = economicflows->items[e - 1].kind == 0;
        // The sign that counts as producing depends on the kind: 5 marks a flow of kind 0, while a
        // flow of another kind needs a negative entry such as -5.
        if (good ? v > 0 : v < 0) producers[e] = 1;
    });
    return producers;
}

// The groups overlap: a flow without a producer is missing whatever its state, and deletable as
// well when that state is 2. The marks must cover the present number of flows, since they are
// indexed up to count.
CutOffCounts countcutoff(const std::vector<char>& producers)
{
    CutOffCounts counts;
    counts.flows = economicflows->count;
    for (std::int32_t i = 1; i <= economicflows->count; ++i) {
        const Teconomicflow& flow = economicflows->items[static_cast<std::size_t>(i - 1)];
        if (flow.cutoff == 0) ++counts.manual;
        if (flow.cutoff == 2) ++counts.automatic;
        if (!producers[static_cast<std::size_t>(i)]) ++counts.missing;
        if (!producers[static_cast<std::size_t>(i)] && flow.cutoff == 2) ++counts.deletable;
        if (flow.infra != 0) ++counts.infra;
    }
    return counts;
}

std::vector<std::int32_t> missingflows(const std::vector<char>& producers)
{
    std::vector<std::int32_t> missing;
    for (std::int32_t i = 1; i <= economicflows->count; ++i)
        if (!producers[static_cast<std::size_t>(i)]) missing.push_back(i);
    return missing;
}

// The numbers come in ascending order, which deleteflows relies on.
std::vector<std::int32_t> deletableflows(const std::vector<char>& producers)
{
    std::vector<std::int32_t> deletable;
    for (const std::int32_t i : missingflows(producers))
        if (state(i) == 2) deletable.push_back(i);
    return deletable;
}

std::int32_t changecutoff(CutOffChange change, std::int32_t flow)
{
    const bool one = change == CutOffChange::cut || change == CutOffChange::uncut || change == CutOffChange::toggle;
    if (one) economicflows->item(flow);   // a range error for a number that names no flow
    // Moves the flow only out of the expected state, so an automatic cut (2) stays as it is under
    // cut, uncut and toggle alike.
    const auto single = [flow](std::uint8_t from, std::uint8_t to) {
        std::uint8_t& s = state(flow);
        if (s != from) return 0;
        s = to;
        return 1;
    };
    std::vector<char> producers;
    // Captures by reference because the vector is filled only afterwards, and just for the two
    // changes that need the walk through the matrix.
    const auto missing = [&producers](std::int32_t i) { return !producers[static_cast<std::size_t>(i)]; };
    if (change == CutOffChange::cutmissing || change == CutOffChange::automaticon) producers = findproducers();
    std::int32_t changed = 0;
    switch (change) {
    case CutOffChange::cut: changed = single(1, 0); break;
    case CutOffChange::uncut: changed = single(0, 1); break;
    case CutOffChange::toggle: changed = state(flow) == 1 ? single(1, 0) : single(0, 1); break;
    case CutOffChange::cutall: changed = setstates(0, [](std::int32_t i) { return state(i) == 1; }); break;
    case CutOffChange::uncutall: changed = setstates(1, [](std::int32_t i) { return state(i) == 0; }); break;
    // A flow without a producer that was cut by hand becomes an automatic cut too. Unlike
    // automaticon, this leaves the project option alone.
    case CutOffChange::cutmissing: changed = setstates(2, missing); break;
    case CutOffChange::automaticoff:
        projectdata->automaticcutoff = false;
        // The flows stay cut but now count as cut by hand, so uncutall can release them.
        changed = setstates(0, [](std::int32_t i) { return state(i) == 2; });
        break;
    case CutOffChange::automaticon:
        projectdata->automaticcutoff = true;
        changed = setstates(2, missing);
        break;
    case CutOffChange::cutinfra:
        changed = setstates(0, [](std::int32_t i) { return economicflows->items[i - 1].infra != 0; });
        break;
    }
    // The switch itself is a project option that the calculation's dimensioning reads.
    const bool switched = change == CutOffChange::automaticoff || change == CutOffChange::automaticon;
    // Turning the switch counts as a change even when no flow altered its state.
    if (changed > 0 || switched) {
        economicflows->invalidatecalculation();
        status->markmodified();
    }
    return changed;
}

// The argument selected is the state of the chosen flow, so an automatic cut offers neither cut
// nor uncut.
CutOffEnables cutoffenables(const CutOffCounts& counts, int selected, bool automatic, bool locked)
{
    CutOffEnables on;
    if (locked) return on;
    on.cut = selected == 1;
    on.uncut = selected == 0;
    on.toggle = true;
    // Off when no uncut flow is left, as with 3 manual and 7 automatic cuts among 10 flows.
    on.cutall = counts.manual + counts.automatic != counts.flows;
    on.uncutall = counts.manual > 0;
    on.cutmissing = !automatic;
    on.automatic = true;
    on.cutinfra = counts.infra > 0;
    on.deletemissing = counts.deletable > 0;
    return on;
}

// Row 0 holds the headings, so any other row number is also the number of its flow.
std::string cutoffcell(int col, int row, bool details)
{
    if (!details && col >= 2) ++col;   // the state stands where "Infra" would
    if (row == 0) {
        static const char* const headings[] = {"Label", "Economic flow", "Infra", "Cut-off"};
        return col >= 0 && col < 4 ? headings[col] : "";
    }
    switch (col) {
    case 0: return economicflows->getlabel(row);
    case 1: return economicflows->getfullname(row);
    case 2: return economicflows->item(row).infra != 0 ? "yes" : "-";
    default: return Teconomicflows::getcutofftext(economicflows->item(row).cutoff);
    }
}

GridData cutoffprinttable()
{
    GridData table(2, economicflows->count + 1);
    table.Cells(0, 0) = "Economic flow";
    table.Cells(1, 0) = "Cut off";
    for (std::int32_t i = 1; i <= economicflows->count; ++i) {
        table.Cells(0, i) = economicflows->getdisplayname(i);
        table.Cells(1, i) = Teconomicflows::getcutofftext(economicflows->item(i).cutoff);
    }
    return table;
}

// Works from the end of an ascending list, so that the numbers still to come stay good when the
// flows behind a deleted one move up. Deleting 3 first from {3, 7} would turn the old 7 into 6.
std::int32_t deleteflows(const std::vector<std::int32_t>& flows, ProgressReporter& progress)
{
    std::int32_t deleted = 0;
    for (auto flow = flows.rbegin(); flow != flows.rend() && !progress.cancelled(); ++flow) {
        economicflows->deleteitem(*flow, 0);
        ++deleted;
        progress.step();
    }
    // After a cancel the flows already deleted stay deleted, so a partial run must invalidate the
    // calculation too.
    if (deleted > 0) {
        economicflows->invalidatecalculation();
        status->markmodified();
    }
    return deleted;
}
