/*
 * Works out new orders and previews for item lists, switches the process locks, and takes economic
 * flows out of the model. For a removal, cutoffflows supplies an ascending list that
 * alternativesusing and allocationlosses read to tell what would be affected; both must run before
 * removeflows, because they look at entries it clears. removeflows empties each flow's process
 * entries through releaseflow, then deletes the flows themselves in one batch. Sorting and the
 * move preview use only their arguments; the rest works on the shared model objects.
 */
#include "model/rearrange.h"

#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "model/projectdata.h"

#include <algorithm>
#include <tuple>

// Entry k - 1 of the result is the old number of the item that comes k-th. With the keys "-", "b",
// "B", "a" and `first` 2 the result is 1, 3, 4, 2.
std::vector<std::int32_t> sortedorder(const std::vector<std::string>& keys, std::int32_t first)
{
    std::vector<std::int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 1);
    // Clamped at both ends: a `first` below 1 sorts everything, and one past the end, such as 2
    // for an empty list, sorts nothing.
    const auto start = std::min(static_cast<std::size_t>(std::max(first, 1) - 1), order.size());
    // std::string compares by char, which is signed here: the bytes must count as unsigned, so
    // that a UTF-8 letter sorts after every ASCII one.
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start), order.end(),
                     [&keys](std::int32_t a, std::int32_t b) {
                         const std::string& x = keys[static_cast<std::size_t>(a - 1)];
                         const std::string& y = keys[static_cast<std::size_t>(b - 1)];
                         return std::lexicographical_compare(
                             x.begin(), x.end(), y.begin(), y.end(),
                             [](char c, char d) { return static_cast<unsigned char>(c) < static_cast<unsigned char>(d); });
                     });
    return order;
}

// Position p counts in the list after the move, the names in the list before it. Moving item 4 to
// 2 puts it between old items 1 and 2; moving item 2 to 4 lets 3 and 4 close up, so it lands
// between old items 4 and 5.
MoveNeighbours moveneighbours(std::int32_t c, std::int32_t p, std::int32_t n,
                              const std::function<std::string(std::int32_t)>& name)
{
    const auto below = [&name](std::int32_t k) { return k < 1 ? std::string("move to begin") : name(k); };
    const auto above = [&name, n](std::int32_t k) { return k > n ? std::string("move to end") : name(k); };
    if (p < c) return {below(p - 1), name(p)};
    if (p > c) return {name(p), above(p + 1)};
    return {below(p - 1), above(p + 1)};
}

bool changeprocesslocks(bool lock)
{
    // Tested before the loop, so a refusal leaves each process as it was; locking needs no
    // permission.
    if (!lock && !protection.editprocesses) return false;
    for (std::int32_t p = 1; p <= processes->count; ++p) processes->item(p).locked = lock ? 1 : 0;
    return true;
}

std::vector<std::int32_t> cutoffflows()
{
    std::vector<std::int32_t> found;
    for (std::int32_t e = 1; e <= economicflows->count; ++e)
        if (economicflows->item(e).cutoff != 1) found.push_back(e);
    return found;
}

std::vector<std::int32_t> alternativesusing(const std::vector<std::int32_t>& flows)
{
    std::vector<char> doomed(static_cast<std::size_t>(economicflows->count) + 1, 0);
    for (std::int32_t e : flows) doomed[static_cast<std::size_t>(e)] = 1;
    std::vector<std::int32_t> found;
    alternativedata->fmatrix.forEachEntry([&](std::uint32_t e, std::uint32_t a, long double v) {
        if (v != 0 && e < doomed.size() && doomed[e] && static_cast<std::int32_t>(a) <= alternatives->count)
            found.push_back(static_cast<std::int32_t>(a));
    });
    // An alternative is found once per matching flow, so one that demands two of them stands here
    // twice until unique drops the repeat, which needs sorted input.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::string> allocationlosses(const std::vector<std::int32_t>& flows)
{
    std::vector<char> doomed(static_cast<std::size_t>(economicflows->count) + 1, 0);
    for (std::int32_t e : flows)
        if (e >= 1 && e <= economicflows->count) doomed[static_cast<std::size_t>(e)] = 1;
    // Flow 0 is never marked, so an equivalent flow of 0 (none set) answers false.
    const auto goes = [&doomed](std::uint32_t e) { return e < doomed.size() && doomed[e] != 0; };
    const Tallocationfields& a = *allocationfields;
    // Reads 0 for a cell outside the used part of the matrix, the same as for an unset mark.
    const auto mark = [](const Tcountmatrix& m, std::int32_t e, std::int32_t q) -> std::uint32_t {
        const auto i = static_cast<std::uint32_t>(e), j = static_cast<std::uint32_t>(q);
        return i <= m.usedrows && j <= m.usedcolumns ? m.getelement(i, j) : 0;
    };
    std::vector<std::string> lines;
    for (std::int32_t q = 1; q <= processes->count; ++q) {
        const Tprocess& process = processes->item(q);
        const std::uint8_t method = process.allocationmethod;
        if (method == allocationnone) continue;
        const std::vector<std::int32_t> functional = functionalflowsof(q);
        std::size_t lost = 0;
        bool remaininglost = false, equivalentlost = false;
        for (const std::int32_t e : functional) {
            if (goes(static_cast<std::uint32_t>(e))) {
                ++lost;
                // The output the surplus or substitution keeps: its going leaves none.
                if (method == allocationsurplus && mark(a.truncate, e, q) == 0) remaininglost = true;
                if (method == allocationsubstitution && mark(a.equivalentflow, e, q) == 0) remaininglost = true;
            } else if (method == allocationsubstitution && goes(mark(a.equivalentflow, e, q))) {
                equivalentlost = true;
            }
        }
        std::string change;
        // Tested first, since losing the whole allocation outweighs a change within it: with three
        // functional flows of which two go, one is left.
        if (functional.size() >= 2 && functional.size() - lost < 2 && lost > 0)
            change = "with one output left its allocation goes";
        else if (lost > 0 && (method == allocationpartitioning1 || method == allocationpartitioning2)) {
            const std::uint8_t basis = method == allocationpartitioning1 ? process.basis1 : process.basis2;
            const bool computed = basis == basisequal || basis == basisphysical || basis == basiseconomic ||
                                  basis == basisattribute;
            change = computed ? "the partition factors of its other outputs are computed again"
                              : "the partition factors of its other outputs go";
        } else if (remaininglost)
            change = "the output its allocation keeps goes";
        else if (equivalentlost)
            change = "an equivalent flow of its substitution goes";
        else
            continue;
        std::string name;
        getmethodname(method, name);
        lines.push_back(processes->getlabel(q) + " " + processes->getname(q) + " (" + name + "): " + change);
    }
    return lines;
}

void releaseflow(std::int32_t e)
{
    Tprocessdata& data = *processdata;
    const auto row = static_cast<std::uint32_t>(e);
    // Collected first, because clearing entries during the walk would change the row being walked.
    std::vector<std::pair<std::uint32_t, float>> entries;
    if (row <= data.tmatrix.usedrows)
        data.tmatrix.forEachInRow(row, [&entries](std::uint32_t, std::uint32_t p, float v) { entries.emplace_back(p, v); });
    for (const auto& [p, v] : entries) {
        // economicentrychanged runs after the clearing but needs the count and the value from
        // before it, so the count is taken here.
        const std::int32_t before = data.countfunctionalflows(static_cast<std::int32_t>(p));
        data.tmatrix.setelement(row, p, 0);
        data.tmatrixdistr.setelement(row, p, 0);
        data.tmatrixunc.setelement(row, p, 0);
        economicentrychanged(e, static_cast<std::int32_t>(p), v, before);
    }
}

std::int32_t removeflows(const std::vector<std::int32_t>& flows, ProgressReporter* progress)
{
    if (flows.empty()) return 0;
    for (std::int32_t e : flows) economicflows->item(e);   // every number checked first
    if (progress) progress->startsteps(static_cast<std::uint32_t>(flows.size()));
    // releaseflow leaves the rows in place, so the numbers in `flows` stay valid until the batch
    // deletion below.
    for (auto k = flows.rbegin(); k != flows.rend(); ++k) {
        releaseflow(*k);
        if (progress) progress->step();
    }
    economicflows->deleteitems(flows);
    return static_cast<std::int32_t>(flows.size());
}
