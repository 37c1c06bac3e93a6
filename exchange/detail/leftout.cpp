/*
 * Builds the texts that name what an export leaves out, reading the global model lists and
 * matrices without changing them. Numbers passed in are 1-based, so record number n sits at
 * items[n - 1], while matrices and string vectors take n itself. Two functions describe one
 * process each and return an empty string when there is nothing to tell; the third filters a list
 * of flows into one line per flow.
 */
#include "exchange/detail/leftout.h"

#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "toolkit/numtext.h"

#include <algorithm>

namespace {

// Reads a cell without leaving the used area: a cell outside it gives the matrix's default. The
// unsigned casts turn a negative index into a huge one, so the upper bounds reject it too.
template <class Matrix>
auto stored(const Matrix& m, std::int32_t i, std::int32_t p)
{
    const auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(p);
    return r >= 1 && c >= 1 && r <= m.usedrows && c <= m.usedcolumns ? m.getelement(r, c) : m.defaultelement;
}

}  // namespace

std::string allocationleftout(std::int32_t p, bool partitioning1)
{
    // No range check here: p must be the number of an existing process.
    const Tprocess& process = processes->items[static_cast<std::size_t>(p - 1)];
    const std::uint8_t method = process.allocationmethod;
    if (method != allocationsurplus && method != allocationsubstitution && method != allocationpartitioning2 &&
        !(partitioning1 && method == allocationpartitioning1))
        return {};
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    if (functional.size() < 2) return {};
    std::string text;
    getmethodname(method, text);
    const Tallocationdata& a = *allocationdata;
    std::string details;
    for (const std::int32_t e : functional) {
        // Under surplus only flows with a nonzero truncate entry are listed; with none, the method
        // name stands without parentheses.
        if (method == allocationsurplus && stored(a.truncate, e, p) != 0) {
            details += (details.empty() ? "" : ", ") + economicflows->getname(e) + " a surplus";
        } else if (method == allocationsubstitution) {
            // The rate as the calculation reads it: 1 where none was ever typed.
            for (const Tallocationdata::Substitution& s : a.substitutions_of(e))
                if (s.process == p)
                    details += (details.empty() ? "" : ", ") + economicflows->getname(e) + " counted as " +
                               economicflows->getname(s.equivalent) + " x " + numtostr(s.rate);
        }
    }
    // The description vectors may be shorter than the process list; a process past their end has
    // no description.
    const auto description = [p](const Tstrvector& texts) {
        const auto k = static_cast<std::uint32_t>(p);
        return k <= texts.length ? texts.getelement(k) : std::string();
    };
    if (method == allocationpartitioning1) details = description(a.descr1);
    if (method == allocationpartitioning2) details = description(a.descr2);
    if (!details.empty()) text += " (" + details + ")";
    return processes->getlabel(p) + " " + process.name + ": " + text;
}

std::vector<std::string> cutoffbyhand(std::vector<std::int32_t> flows)
{
    // std::unique drops only adjacent repeats, so sorting comes first: 3, 1, 3 becomes 1, 3.
    std::sort(flows.begin(), flows.end());
    flows.erase(std::unique(flows.begin(), flows.end()), flows.end());
    std::vector<std::string> lines;
    for (const std::int32_t e : flows)
        if (e >= 1 && e <= economicflows->count && economicflows->items[static_cast<std::size_t>(e - 1)].cutoff == 0)
            lines.push_back(economicflows->getlabel(e) + " " +
                            economicflows->items[static_cast<std::size_t>(e - 1)].name);
    return lines;
}

std::string purchasesleftout(std::int32_t p)
{
    const Tnummatrix& purchases = processdata->hmatrix;
    const auto column = static_cast<std::uint32_t>(p);
    // A process beyond the used columns has no purchases stored.
    if (column > purchases.usedcolumns) return {};
    std::string sellers;
    purchases.forEachInColumn(column, [&](std::uint32_t j, std::uint32_t, long double v) {
        const auto industry = static_cast<std::int32_t>(j);
        // Skips stored zeros and rows past the end of the industry list, which have no label or
        // name.
        if (v == 0 || industry > industries->count) return;
        sellers += (sellers.empty() ? "" : ", ") + industries->getlabel(industry) + " " + industries->getname(industry);
    });
    if (sellers.empty()) return {};
    return processes->getlabel(p) + " " + processes->items[static_cast<std::size_t>(p - 1)].name + ": " + sellers;
}
