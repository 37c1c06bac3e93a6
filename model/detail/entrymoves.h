// model/detail/entrymoves.h: one entry of a data matrix with its companions (distribution code,
// uncertainty parameter, information code, comment), read and moved as a whole by the commands
// that rewrite flows (merges and flow conversions). Lines may lie beyond the used size of a
// matrix, where getelement would raise: reads there give the default.
#pragma once

#include "model/entrytable.h"
#include "model/itemdata.h"
#include "numerics/nummatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace entrymoves {

constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

template <class Matrix>
auto valueat(const Matrix& m, std::int32_t i, std::int32_t j)
{
    using Value = decltype(m.getelement(1, 1));
    if (i < 1 || j < 1 || u32(i) > m.usedrows || u32(j) > m.usedcolumns) return Value{};
    return m.getelement(u32(i), u32(j));
}

// Writes unless both the value and the cell are the default (no entry is made for nothing).
template <class Matrix, class Value>
void writeat(Matrix& m, std::int32_t i, std::int32_t j, const Value& v)
{
    if (v == Value{} && valueat(m, i, j) == Value{}) return;
    m.setelement(u32(i), u32(j), v);
}

// A value matrix with its companions; the flow indexes the rows (`byrow`) or the columns.
struct EntryTable {
    Tnummatrix* values = nullptr;
    Tcountmatrix* distr = nullptr;
    Tnummatrix* unc = nullptr;
    Tcountmatrix* info = nullptr;
    Tstrmatrix* com = nullptr;
    bool byrow = true;
};

// The flow tables of the processes and the industries with every companion they keep (the
// industry tables keep no information codes or comments).
inline EntryTable processeconomic()
{
    Tprocessdata& d = *processdata;
    return {&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc, &d.tmatrixinfo, &d.tmatrixcom, true};
}
inline EntryTable processenvironmental()
{
    Tprocessdata& d = *processdata;
    return {&d.imatrix, &d.imatrixdistr, &d.imatrixunc, &d.imatrixinfo, &d.imatrixcom, true};
}
inline EntryTable industryeconomic()
{
    return {&industrydata->hmatrix, &industrydata->hmatrixdistr, &industrydata->hmatrixunc};
}
inline EntryTable industryenvironmental()
{
    return {&industrydata->imatrix, &industrydata->imatrixdistr, &industrydata->imatrixunc};
}

struct Entry {
    float value = 0;
    std::uint32_t distr = 0;
    float unc = 0;
    std::uint32_t info = 0;
    std::string com;
};

inline std::pair<std::int32_t, std::int32_t> cell(const EntryTable& t, std::int32_t flow, std::int32_t other)
{
    return t.byrow ? std::pair{flow, other} : std::pair{other, flow};
}

inline Entry readentry(const EntryTable& t, std::int32_t flow, std::int32_t other)
{
    const auto [i, j] = cell(t, flow, other);
    Entry e;
    e.value = static_cast<float>(valueat(*t.values, i, j));
    if (t.distr != nullptr) e.distr = valueat(*t.distr, i, j);
    if (t.unc != nullptr) e.unc = static_cast<float>(valueat(*t.unc, i, j));
    if (t.info != nullptr) e.info = valueat(*t.info, i, j);
    if (t.com != nullptr) e.com = valueat(*t.com, i, j);
    return e;
}

inline void writeentry(const EntryTable& t, std::int32_t flow, std::int32_t other, const Entry& e)
{
    const auto [i, j] = cell(t, flow, other);
    writeat(*t.values, i, j, static_cast<long double>(e.value));
    if (t.distr != nullptr) writeat(*t.distr, i, j, e.distr);
    if (t.unc != nullptr) writeat(*t.unc, i, j, static_cast<long double>(e.unc));
    if (t.info != nullptr) writeat(*t.info, i, j, e.info);
    if (t.com != nullptr) writeat(*t.com, i, j, e.com);
}

inline void clearentry(const EntryTable& t, std::int32_t flow, std::int32_t other) { writeentry(t, flow, other, {}); }

// The entry as it reads per `rate` times the unit: normal, uniform and triangular spreads scale
// with |rate|, lognormal parameters are relative and stay.
inline Entry scaled(Entry e, long double rate)
{
    e.value = static_cast<float>(e.value * rate);
    if (e.distr >= 1 && e.distr <= 3) e.unc = static_cast<float>(e.unc * std::fabs(rate));
    return e;
}

// The other items where the flow's line of `m` holds something, appended to `others`.
template <class Matrix>
void addentriesof(const Matrix& m, bool byrow, std::int32_t flow, std::vector<std::int32_t>& others)
{
    const auto add = [&others, byrow](std::uint32_t i, std::uint32_t j, const auto&) {
        others.push_back(static_cast<std::int32_t>(byrow ? j : i));
    };
    if (byrow && flow >= 1 && u32(flow) <= m.usedrows) m.forEachInRow(u32(flow), add);
    if (!byrow && flow >= 1 && u32(flow) <= m.usedcolumns) m.forEachInColumn(u32(flow), add);
}

// The other items with an entry of the flow, gathered before anything changes.
inline std::vector<std::int32_t> entriesof(const EntryTable& t, std::int32_t flow)
{
    std::vector<std::int32_t> others;
    addentriesof(*t.values, t.byrow, flow, others);
    return others;
}

// The other items where the flow holds an amount, or on an amount of 0 a spread, an information
// code or a comment (which the calculation draws, and the notes explain), in ascending order.
inline std::vector<std::int32_t> entriesheld(const EntryTable& t, std::int32_t flow)
{
    std::vector<std::int32_t> others;
    addentriesof(*t.values, t.byrow, flow, others);
    if (t.distr != nullptr) addentriesof(*t.distr, t.byrow, flow, others);
    if (t.unc != nullptr) addentriesof(*t.unc, t.byrow, flow, others);
    if (t.info != nullptr) addentriesof(*t.info, t.byrow, flow, others);
    if (t.com != nullptr) addentriesof(*t.com, t.byrow, flow, others);
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    return others;
}

// Nothing stands at the entry: no amount, spread, code or comment.
inline bool isblank(const Entry& e)
{
    return e.value == 0 && e.distr == 0 && e.unc == 0 && e.info == 0 && e.com.empty();
}

// The variance of an entry's distribution: normal, uniform and triangular by their standard
// deviation or width, lognormal by its log-spread about the entry's value.
inline long double entryvariance(const Entry& e) { return distributionvariance(e.distr, e.unc, e.value); }

// The spread of the sum of two independent entries, the child's already at the rate, as one
// stored form (spreadofsum of model/entrytable.h): where no form holds it, the parent's spread
// stays and the child's goes.
inline SumSpread spreadofsum(const Entry& child, const Entry& parent, long double sum)
{
    return spreadofsum(SpreadAmount{child.value, child.distr, child.unc}, SpreadAmount{parent.value, parent.distr, parent.unc},
                       sum);
}

// The comments of two entries that became one: both, the parent's first, each once.
inline std::string joinednotes(const std::string& parent, const std::string& child)
{
    if (child.empty() || child == parent) return parent;
    if (parent.empty()) return child;
    return parent + "; " + child;
}

// The child's entry at `rate` added onto the parent's: where the parent had nothing the child's
// comes with its companions (spread scaled); else the amounts add, the spread is that of the
// sum (spreadofsum), an amount of 0 with a spread counting as any other, and the notes of both
// stay: the parent's information code (the child's where the parent has none) and both comments.
inline Entry addedentry(const Entry& child, const Entry& parent, long double rate)
{
    if (isblank(parent)) return scaled(child, rate);
    const long double sum = rate * child.value + parent.value;
    Entry merged = parent;
    merged.value = static_cast<float>(sum);
    const SumSpread spread = spreadofsum(scaled(child, rate), parent, sum);
    merged.distr = spread.distr;
    merged.unc = spread.unc;
    if (merged.info == 0) merged.info = child.info;
    merged.com = joinednotes(parent.com, child.com);
    return merged;
}

// The child's entry onto the parent's in one table (addedentry); the child's entry is cleared.
// Returns the parent's value before.
inline float moveentry(const EntryTable& t, std::int32_t child, std::int32_t parent, std::int32_t other, long double rate)
{
    const Entry from = readentry(t, child, other);
    const Entry to = readentry(t, parent, other);
    clearentry(t, child, other);
    writeentry(t, parent, other, addedentry(from, to, rate));
    return to.value;
}

// Every entry of the child onto the parent's, those of amount 0 included (no allocation involved).
inline void moveline(const EntryTable& t, std::int32_t child, std::int32_t parent, long double rate)
{
    for (const std::int32_t other : entriesheld(t, child)) moveentry(t, child, parent, other, rate);
}

// Every entry of the flow's line in `from`, those of amount 0 included, as it stands onto the
// empty line of `newflow` in `to`: a flow that changes list takes its entries along. The old line
// stays for the deletion of the old flow, which settles what goes with it.
inline void copyline(const EntryTable& from, std::int32_t flow, const EntryTable& to, std::int32_t newflow)
{
    for (const std::int32_t other : entriesheld(from, flow))
        writeentry(to, newflow, other, readentry(from, flow, other));
}

}  // namespace entrymoves
