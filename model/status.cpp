/*
 * Keeps the change state of the open project and turns two snapshots of the item counts into
 * report lines. A caller takes a snapshot with countitems before it changes data and hands it to
 * changesreport afterwards, which counts again and shows the differences. The counts are read
 * through the global list objects, so these must exist at both moments.
 */
#include "model/status.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/uiservices.h"

#include <array>
#include <utility>

Tstatus* status = nullptr;

namespace {

// The reported kinds, in the record's order, with the words of their report lines.
using CountField = std::int32_t Titemcounts::*;
// The order here is the order of the report lines. Each text begins with a space because the
// number is put directly before it.
constexpr std::array<std::pair<CountField, const char*>, 13> reportedkinds{{
    {&Titemcounts::alternatives, " alternatives"},
    {&Titemcounts::processes, " processes"},
    {&Titemcounts::categories, " categories"},
    {&Titemcounts::totals, " totals"},
    {&Titemcounts::families, " families"},
    {&Titemcounts::industries, " industries"},
    {&Titemcounts::economicflows, " economic flows"},
    {&Titemcounts::environmentalflows, " environmental flows"},
    {&Titemcounts::units, " units"},
    {&Titemcounts::classes, " classes"},
    {&Titemcounts::stages, " stages"},
    {&Titemcounts::compartments, " compartments"},
    {&Titemcounts::regions, " regions"},
}};

}  // namespace

void Tstatus::markmodified()
{
    modified = true;
    backedup = false;
    // The counter moves even when modified was already true, so a caller holding an earlier value
    // can notice a further change.
    ++changes;
}

void Tstatus::countitems(Titemcounts& counts) const
{
    counts.alternatives = alternatives->count;
    counts.processes = processes->count;
    counts.categories = categories->count;
    counts.totals = totals->count;
    counts.families = families->count;
    counts.industries = industries->count;
    counts.economicflows = economicflows->count;
    counts.environmentalflows = environmentalflows->count;
    counts.units = units->count;
    counts.classes = klasses->count;
    counts.stages = stages->count;
    counts.compartments = compartments->count;
    counts.regions = regions->count;
    counts.attributes = attributes->count;
}

void Tstatus::changesreport(const Titemcounts& before) const
{
    Titemcounts now;
    countitems(now);
    ui().showreport("Changes in data", changesreportlines(before, now));
}

std::vector<std::string> changesreportlines(const Titemcounts& before, const Titemcounts& now)
{
    std::vector<std::string> lines;
    for (const auto& [field, words] : reportedkinds) {
        // 64 bits: two 32-bit counts may lie further apart than a 32-bit difference holds.
        const std::int64_t change = std::int64_t{now.*field} - std::int64_t{before.*field};
        // With 5 processes before and 8 now the line is "3 processes added"; with 8 before and 5
        // now, "3 processes removed". Only the net change shows: one item removed and another
        // added cancel out.
        if (change > 0) lines.push_back(std::to_string(change) + words + " added");
        if (change < 0) lines.push_back(std::to_string(-change) + words + " removed");
    }
    if (lines.empty()) lines.emplace_back("no items added or removed");
    return lines;
}
