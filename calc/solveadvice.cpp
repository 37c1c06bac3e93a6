// calc/solveadvice.cpp
#include "calc/solveadvice.h"

#include "calc/detail/itemnames.h"
#include "calc/detail/systemplan.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "numerics/connectedparts.h"
#include "numerics/errors.h"
#include "numerics/solvers.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <functional>
#include <map>
#include <numeric>

namespace {

// Lines of one kind a message lists before it counts the rest: the box stays on the screen.
constexpr std::size_t listedrows = 6;           // rows of one alternative
constexpr std::size_t listedalternatives = 4;   // alternatives of a warning on several
constexpr std::size_t inlinerows = 2;           // rows given with each of several alternatives
constexpr std::size_t listedcauses = 6;         // causes of one kind
constexpr std::size_t listednames = 3;          // flows or processes named in one line

std::string rowname(const Ttrans& t, std::uint32_t row)
{
    const Ttrans::ColumnItem item = t.rowitem(row);
    return item.number > 0 ? item_with_kind(t.input, item.kind, static_cast<std::uint32_t>(item.number))
                           : t.getrowlabel(row);
}

std::string columnname(const Ttrans& t, std::uint32_t j)
{
    const Ttrans::ColumnItem c = t.columnitem(j);
    if (c.number <= 0) return t.getcolumnlabel(j);
    if (c.kind == 'P' && c.output != 0) return "process " + t.getcolumnlabel(j) + " " + t.partitionedname(c.number, c.output);
    return item_with_kind(t.input, c.kind, static_cast<std::uint32_t>(c.number));
}

// "1 process", "2 processes"
std::string count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "1 more row", "2 more rows"
std::string more(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " more " + (n == 1 ? one : many);
}

// "a, b, c and 2 more"
std::string listtext(const std::vector<std::string>& names, std::size_t shown = listednames)
{
    std::string text;
    const std::size_t n = std::min(names.size(), shown);
    for (std::size_t i = 0; i < n; ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// Whether the entry v of A on row r makes what the row stands for: a good (or an industry's
// output) put out, a waste taken in.
bool makes(const Ttrans& t, std::uint32_t r, long double v) { return t.getrowkind(r) == 1 ? v < 0 : v > 0; }

// Every non-zero entry of A within the system, column by column (the order its store reads fastest).
template <class Visit>
void eachentry(const Ttrans& t, Visit&& visit)
{
    const Tnummatrix& a = t.technologymatrix;
    for (std::uint32_t j = 1; j <= std::min(t.columns, a.usedcolumns); ++j)
        a.forEachInColumn(j, [&](std::uint32_t r, std::uint32_t, long double v) {
            if (r <= t.rows && v != 0) visit(r, j, v);
        });
}

// Who makes and who takes each row of A as built, 1-based.
struct Shape {
    std::vector<std::vector<std::uint32_t>> makers;   // per row: the columns that make it
    std::vector<std::vector<std::uint32_t>> made;     // per column: the rows it makes
    std::vector<std::vector<std::uint32_t>> takes;    // per column: the rows it takes in
    std::vector<char> rowused, columnused;
    std::vector<char> waste;   // per row, read once: a row's kind comes from parsing its label
    bool makes(std::uint32_t r, long double v) const { return waste[r] != 0 ? v < 0 : v > 0; }
};

Shape shapeof(const Ttrans& t)
{
    Shape s;
    s.makers.assign(std::size_t{t.rows} + 1, {});
    s.made.assign(std::size_t{t.columns} + 1, {});
    s.takes.assign(std::size_t{t.columns} + 1, {});
    s.rowused.assign(std::size_t{t.rows} + 1, 0);
    s.columnused.assign(std::size_t{t.columns} + 1, 0);
    s.waste.assign(std::size_t{t.rows} + 1, 0);
    for (std::uint32_t r = 1; r <= t.rows; ++r) s.waste[r] = t.getrowkind(r) == 1 ? 1 : 0;
    eachentry(t, [&](std::uint32_t r, std::uint32_t j, long double v) {
        s.rowused[r] = s.columnused[j] = 1;
        if (s.makes(r, v)) {
            s.makers[r].push_back(j);
            s.made[j].push_back(r);
        } else {
            s.takes[j].push_back(r);
        }
    });
    return s;
}

// The allocation of the process of column j as the allocation window names it.
std::string allocationof(const Ttrans& t, std::int32_t process)
{
    std::string method;
    const std::vector<std::uint8_t>& methods = t.input.allocationmethod;
    getmethodname(static_cast<std::uint8_t>(static_cast<std::size_t>(process) <= methods.size() ? methods[process - 1] : 1),
                  method);
    return method;
}

// What keeps a demand from being met, found in the supply chain of the rows given: rows it takes
// that no column makes, and process columns that make several rows at once.
struct ChainCauses {
    std::vector<std::uint32_t> unproduced;
    std::vector<std::uint32_t> multioutput;
    std::vector<char> reached;   // per column, 1-based: its chain runs it
};

ChainCauses chaincauses(const Ttrans& t, const Shape& s, const std::vector<std::uint32_t>& start)
{
    ChainCauses causes;
    std::vector<char> rowseen(std::size_t{t.rows} + 1, 0), columnseen(std::size_t{t.columns} + 1, 0);
    std::vector<std::uint32_t> stack;
    for (const std::uint32_t r : start)
        if (r >= 1 && r <= t.rows && rowseen[r] == 0) {
            rowseen[r] = 1;
            stack.push_back(r);
        }
    while (!stack.empty()) {
        const std::uint32_t r = stack.back();
        stack.pop_back();
        for (const std::uint32_t j : s.makers[r]) {
            if (columnseen[j] != 0) continue;
            columnseen[j] = 1;
            for (const std::uint32_t i : s.takes[j])
                if (rowseen[i] == 0) {
                    rowseen[i] = 1;
                    stack.push_back(i);
                }
        }
    }
    for (std::uint32_t r = 1; r <= t.rows; ++r)
        if (rowseen[r] != 0 && s.makers[r].empty()) causes.unproduced.push_back(r);
    for (std::uint32_t j = 1; j <= t.columns; ++j) {
        const Ttrans::ColumnItem column = t.columnitem(j);
        if (columnseen[j] != 0 && s.made[j].size() >= 2 && column.kind == 'P' && column.number > 0)
            causes.multioutput.push_back(j);
    }
    causes.reached = std::move(columnseen);
    return causes;
}

std::string multioutputline(const Ttrans& t, const Shape& s, std::uint32_t j)
{
    std::vector<std::string> names;
    for (const std::uint32_t r : s.made[j]) names.push_back(rowname(t, r));
    const Ttrans::ColumnItem column = t.columnitem(j);
    return item_with_kind(t.input, 'P', static_cast<std::uint32_t>(column.number)) + " makes " + listtext(names) +
           " in one column, as its allocation (" + allocationof(t, column.number) + ") leaves them";
}

std::string quantity(const ResultInput& input, const Ttrans& t, std::uint32_t row, long double v)
{
    const std::string unit = input.unitname ? input.unitname(t.getrowunit(row)) : std::string();
    return extendedtostr(v) + (unit.empty() ? "" : " " + unit);
}

// "economic flow [G2] x: 15 kg supplied where 30 kg is demanded (15 kg short, 50 % of the
// demand)": each flow in its own unit, never added to another, and in its own terms: a waste is
// treated ("8 kg treated where 10 kg is demanded (2 kg left untreated)"), and a good the demand
// gives the system (a negative demand) is taken in, so that short is what is left of either.
std::string rowtext(const Ttrans& t, const ResultInput& input, const UnmetRow& r)
{
    const bool waste = t.getrowkind(r.row) == 1;
    const bool takenin = !waste && r.demanded < 0;
    // In the row's own terms: what is treated or taken in counts up.
    const long double done = waste || takenin ? -r.supplied : r.supplied;
    const long double asked = waste || takenin ? -r.demanded : r.demanded;
    const long double gap = done - asked;
    const std::string verb = waste ? " treated" : takenin ? " taken in" : " supplied";
    std::string text = rowname(t, r.row) + ": " + quantity(input, t, r.row, done) + verb + " where " +
                       quantity(input, t, r.row, asked) + " is demanded (" + quantity(input, t, r.row, std::fabs(gap));
    if (waste)
        text += gap < 0 ? " left untreated" : " treated beyond the demand";
    else if (takenin)
        text += gap < 0 ? " not taken in" : " taken in beyond the demand";
    else
        text += gap < 0 ? " short" : " over";
    if (r.demanded != 0) text += ", " + extendedtostr(100 * std::fabs(gap) / std::fabs(r.demanded)) + " % of the demand";
    return text + ")";
}

// The rows of one alternative in the order they are told: the demanded rows first, then the
// others by their gaps in their own terms (a fuel no process makes, or a co-product left over,
// may be what keeps the demanded row from being met), the largest first, and among equal ones by
// how far they are from being met, relative to what the answer could move them by.
std::vector<const UnmetRow*> toldorder(const UnmetDemand& u)
{
    std::vector<const UnmetRow*> rows, others;
    for (const UnmetRow& r : u.rows) (r.demanded != 0 ? rows : others).push_back(&r);
    const auto larger = [](const UnmetRow* x, const UnmetRow* y) {
        return x->share != y->share ? x->share > y->share : x->weight > y->weight;
    };
    std::stable_sort(rows.begin(), rows.end(), [](const UnmetRow* x, const UnmetRow* y) { return x->share > y->share; });
    std::stable_sort(others.begin(), others.end(), larger);
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

std::string rescalingname(std::int32_t rescaling)
{
    return rescaling == 1 ? "\"Standardize each column\"" : rescaling == 2 ? "\"Normalize each column\"" : "\"None\"";
}

// What to do where the cut-off of the precision chosen (or its rounding) left the gap.
std::string roundingadvice(const ResultInput& input)
{
    std::vector<std::string> choices;
    if (input.inversionprecision != 3) choices.push_back("choose the inversion precision \"Quadruple\"");
    choices.push_back(input.rescaling == 1   ? "try the rescaling " + rescalingname(2)
                      : input.rescaling == 2 ? "try the rescaling " + rescalingname(1)
                                             : "rescale the columns (" + rescalingname(1) + ")");
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) text += (i == 0 ? "" : ", or ") + choices[i];
    return text + " (Advanced inventory calculation)";
}

// Half a unit in the last place of a single: how far a stored entry may sit from what was typed.
constexpr long double storedrounding = FLT_EPSILON / 2;

// A loop's gain (the spectral radius of what its processes take of each other's products per unit
// they make) as typed 1 sits within this of 1 as stored: each ratio of two stored entries moves by
// at most two roundings, and the radius of a non-negative matrix moves no more than its entries.
constexpr long double gaintolerance = 4 * storedrounding;

// The largest eigenvalue of the non-negative irreducible matrix C of one loop (C(k, j): what column
// j takes of the product of column k per unit it makes), bracketed by the Collatz-Wielandt bounds
// of the power iteration of C + I (primitive, so it converges where C alone may cycle). Stops
// once the bracket is narrower than `width`, or (`decide`) lies on one side of 1 beyond the
// tolerance.
struct Gain {
    long double lower = 0, upper = HUGE_VALL;
};

Gain loopgain(const std::vector<std::vector<std::pair<std::uint32_t, long double>>>& takes,
              long double width = gaintolerance / 4, bool decide = true)
{
    // takes[j]: (k, C(k, j)) within the loop, local indices.
    const std::size_t n = takes.size();
    std::vector<long double> v(n, 1.0L), w(n);
    Gain gain;
    const std::size_t entries = std::accumulate(takes.begin(), takes.end(), std::size_t{0},
                                                [](std::size_t s, const auto& c) { return s + c.size(); });
    // Enough rounds for the loops of a database; the cost stays below a few million products.
    const std::size_t rounds = std::clamp<std::size_t>(50'000'000 / std::max<std::size_t>(entries + n, 1), 50, 2000);
    for (std::size_t round = 0; round < rounds; ++round) {
        // w = (C + I)^T-free form: w(k) = v(k) + sum_j C(k, j) v(j)
        std::copy(v.begin(), v.end(), w.begin());
        for (std::size_t j = 0; j < n; ++j)
            for (const auto& [k, c] : takes[j]) w[k] += c * v[j];
        long double lower = HUGE_VALL, upper = 0, largest = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const long double q = w[k] / v[k] - 1;
            lower = std::min(lower, q);
            upper = std::max(upper, q);
            largest = std::max(largest, w[k]);
        }
        gain.lower = std::max(gain.lower, lower);
        gain.upper = std::min(gain.upper, upper);
        if ((decide && (gain.upper < 1 - gaintolerance || gain.lower > 1 + gaintolerance)) ||
            gain.upper - gain.lower <= width)
            break;
        if (!(largest > 0) || !std::isfinite(largest)) break;
        for (std::size_t k = 0; k < n; ++k) v[k] = w[k] / largest;
        if (std::any_of(v.begin(), v.end(), [](long double x) { return !(x > 0); })) break;
    }
    return gain;
}

// The loops of a graph (its strongly connected parts of at least two nodes), each in node order.
std::vector<std::vector<std::uint32_t>> loopsof(const std::vector<std::vector<std::uint32_t>>& next)
{
    std::vector<std::uint32_t> start{0}, link;
    for (const std::vector<std::uint32_t>& links : next) {
        link.insert(link.end(), links.begin(), links.end());
        start.push_back(static_cast<std::uint32_t>(link.size()));
    }
    std::vector<std::vector<std::uint32_t>> loops;
    for (std::vector<std::uint32_t>& part : numerics::connectedparts(start, link))
        if (part.size() >= 2) {
            std::sort(part.begin(), part.end());
            loops.push_back(std::move(part));
        }
    return loops;
}

}  // namespace

std::vector<Degeneracy> find_degeneracies(const Ttrans& t)
{
    std::vector<Degeneracy> found;
    if (!t.technologybuilt) return found;
    // Who makes what, counted (a database's A is read twice, with no list per row or column): per
    // row its makers, per column the rows it makes and the last of them.
    std::vector<char> waste(std::size_t{t.rows} + 1, 0);
    for (std::uint32_t r = 1; r <= t.rows; ++r) waste[r] = t.getrowkind(r) == 1 ? 1 : 0;
    const auto makes = [&waste](std::uint32_t r, long double v) { return waste[r] != 0 ? v < 0 : v > 0; };
    std::vector<std::uint32_t> makers(std::size_t{t.rows} + 1, 0), made(std::size_t{t.columns} + 1, 0),
        madeone(std::size_t{t.columns} + 1, 0);
    eachentry(t, [&](std::uint32_t r, std::uint32_t j, long double v) {
        if (!makes(r, v)) return;
        ++makers[r];
        ++made[j];
        madeone[j] = r;
    });
    // Loops: among the columns that make one row which no other column makes, column j takes
    // C(k, j) = -A(p(k), j) / A(p(k), k) of the product p(k) of column k per unit of its own.
    std::vector<std::uint32_t> product(std::size_t{t.columns} + 1, 0), node(std::size_t{t.columns} + 1, UINT32_MAX),
        columnof;
    for (std::uint32_t j = 1; j <= t.columns; ++j)
        if (made[j] == 1 && makers[madeone[j]] == 1) {
            product[j] = madeone[j];
            node[j] = static_cast<std::uint32_t>(columnof.size());
            columnof.push_back(j);
        }
    std::vector<std::uint32_t> makerof(std::size_t{t.rows} + 1, 0);
    for (const std::uint32_t j : columnof) makerof[product[j]] = j;
    std::vector<long double> own(std::size_t{t.columns} + 1, 0);
    std::vector<std::vector<std::pair<std::uint32_t, long double>>> takes(columnof.size());   // (node k, A(p(k), j))
    eachentry(t, [&](std::uint32_t r, std::uint32_t j, long double v) {
        if (product[j] == r) own[j] = v;
        if (node[j] == UINT32_MAX || makerof[r] == 0 || makerof[r] == j || makes(r, v)) return;
        takes[node[j]].push_back({node[makerof[r]], v});
    });
    std::vector<std::vector<std::uint32_t>> next(columnof.size());
    for (std::size_t j = 0; j < takes.size(); ++j)
        for (auto& [k, v] : takes[j]) {
            v = -v / own[columnof[k]];
            next[j].push_back(k);
        }
    std::vector<std::uint32_t> local(columnof.size(), UINT32_MAX);
    for (const std::vector<std::uint32_t>& component : loopsof(next)) {
        for (std::uint32_t i = 0; i < component.size(); ++i) local[component[i]] = i;
        std::vector<std::vector<std::pair<std::uint32_t, long double>>> inner(component.size());
        for (std::uint32_t i = 0; i < component.size(); ++i)
            for (const auto& [k, c] : takes[component[i]])
                if (local[k] != UINT32_MAX) inner[i].push_back({local[k], c});
        for (const std::uint32_t i : component) local[i] = UINT32_MAX;
        const Gain gain = loopgain(inner);
        if (gain.lower < 1 - gaintolerance || gain.upper > 1 + gaintolerance) continue;
        Degeneracy loop;
        loop.kind = Degeneracy::Kind::loop;
        const Gain precise = loopgain(inner, 4 * LDBL_EPSILON, false);
        loop.gain = (precise.lower + precise.upper) / 2;
        for (const std::uint32_t i : component) {
            loop.columns.push_back(columnof[i]);
            loop.rows.push_back(product[columnof[i]]);
        }
        found.push_back(std::move(loop));
    }
    // Proportional co-producers: columns that make the same rows in the same ratio.
    std::map<std::vector<std::uint32_t>, std::vector<std::uint32_t>> byproducts;
    for (std::uint32_t j = 1; j <= t.columns; ++j) {
        if (made[j] < 2 || j > t.technologymatrix.usedcolumns) continue;
        std::vector<std::uint32_t> rows;
        t.technologymatrix.forEachInColumn(j, [&](std::uint32_t r, std::uint32_t, long double v) {
            if (r <= t.rows && v != 0 && makes(r, v)) rows.push_back(r);
        });
        std::sort(rows.begin(), rows.end());
        byproducts[rows].push_back(j);
    }
    for (const auto& [rows, columns] : byproducts) {
        if (columns.size() < 2) continue;
        const auto entry = [&t](std::uint32_t r, std::uint32_t j) { return t.technologymatrix.getelement(r, j); };
        std::vector<char> taken(columns.size(), 0);
        for (std::size_t a = 0; a < columns.size(); ++a) {
            if (taken[a] != 0) continue;
            Degeneracy group;
            group.kind = Degeneracy::Kind::proportional;
            group.columns.push_back(columns[a]);
            group.rows = rows;
            for (std::size_t b = a + 1; b < columns.size(); ++b) {
                const long double ratio = entry(rows[0], columns[b]) / entry(rows[0], columns[a]);
                bool same = true;
                for (std::size_t i = 1; i < rows.size() && same; ++i) {
                    const long double other = entry(rows[i], columns[b]) / entry(rows[i], columns[a]);
                    same = std::fabs(other - ratio) <= gaintolerance * std::fabs(ratio);
                }
                if (!same) continue;
                taken[b] = 1;
                group.columns.push_back(columns[b]);
            }
            if (group.columns.size() >= 2) found.push_back(std::move(group));
        }
    }
    return found;
}

std::vector<EntryChange> exact_degeneracy(const Ttrans& t, const Degeneracy& d, long double closing)
{
    std::vector<EntryChange> changes;
    if (!t.technologybuilt || d.columns.empty()) return changes;
    if (d.kind == Degeneracy::Kind::loop) {
        // What each process of the loop takes of the others' products, times the factor that brings
        // the gain (linear in them all) that far to 1.
        if (!(d.gain > 0) || !std::isfinite(d.gain)) return changes;
        const long double factor = (d.gain + closing * (1 - d.gain)) / d.gain;
        std::vector<char> product(std::size_t{t.rows} + 1, 0);
        for (const std::uint32_t r : d.rows)
            if (r <= t.rows) product[r] = 1;
        for (std::size_t i = 0; i < d.columns.size(); ++i) {
            const std::uint32_t j = d.columns[i], own = d.rows[i];
            t.technologymatrix.forEachInColumn(j, [&](std::uint32_t r, std::uint32_t, long double v) {
                if (r > t.rows || r == own || product[r] == 0 || v == 0 || makes(t, r, v)) return;
                changes.push_back({r, j, v * factor});
            });
        }
        return changes;
    }
    // The products of every other process in the proportions of the first.
    const auto entry = [&t](std::uint32_t r, std::uint32_t j) { return t.technologymatrix.getelement(r, j); };
    const std::uint32_t first = d.columns.front();
    for (std::size_t b = 1; b < d.columns.size(); ++b) {
        const std::uint32_t j = d.columns[b];
        const long double ratio = entry(d.rows.front(), j) / entry(d.rows.front(), first);
        for (std::size_t i = 1; i < d.rows.size(); ++i) {
            const long double now = entry(d.rows[i], j), exact = ratio * entry(d.rows[i], first);
            changes.push_back({d.rows[i], j, now + closing * (exact - now)});
        }
    }
    return changes;
}

namespace {

// "[P1] takes 10 kg of [G2] y for 1 kg of [G1] x" for each entry by which a column of the loop takes
// the product of another.
std::vector<std::string> loopentries(const Ttrans& t, const ResultInput& input, const Degeneracy& loop)
{
    std::vector<std::string> entries;
    std::vector<std::uint32_t> madeby(std::size_t{t.rows} + 1, 0);
    for (std::size_t i = 0; i < loop.columns.size(); ++i) madeby[loop.rows[i]] = loop.columns[i];
    for (std::size_t i = 0; i < loop.columns.size(); ++i) {
        const std::uint32_t j = loop.columns[i], own = loop.rows[i];
        const long double made = t.technologymatrix.getelement(own, j);
        t.technologymatrix.forEachInColumn(j, [&](std::uint32_t r, std::uint32_t, long double v) {
            if (r > t.rows || r == own || madeby[r] == 0 || v == 0) return;
            entries.push_back(t.getcolumnlabel(j) + " takes " + quantity(input, t, r, std::fabs(v)) + " of " +
                              t.getrowdisplayname(r) + " for " + quantity(input, t, own, std::fabs(made)) + " of " +
                              t.getrowdisplayname(own));
        });
    }
    return entries;
}

std::string columnnames(const Ttrans& t, const std::vector<std::uint32_t>& columns)
{
    std::vector<std::string> names;
    for (const std::uint32_t j : columns) names.push_back(columnname(t, j));
    return listtext(names);
}

// "process [P1] a and process [P2] b form a loop that takes all it makes ([P1] takes ...)", or
// "... make economic flow [G1] heat and economic flow [G2] power in the same proportions".
std::string degeneracytext(const Ttrans& t, const ResultInput& input, const Degeneracy& d)
{
    if (d.kind == Degeneracy::Kind::loop) {
        std::string text = columnnames(t, d.columns) + " form a loop that takes all it makes";
        const std::vector<std::string> entries = loopentries(t, input, d);
        if (!entries.empty() && entries.size() <= listednames) text += " (" + listtext(entries) + ")";
        return text;
    }
    std::vector<std::string> products;
    for (const std::uint32_t r : d.rows) products.push_back(rowname(t, r));
    return columnnames(t, d.columns) + " make " + listtext(products) + " in the same proportions";
}

// What to look at for each degeneracy, one line each.
std::string degeneracyadvice(const Ttrans& t, const ResultInput& input, const Degeneracy& d)
{
    if (d.kind == Degeneracy::Kind::loop)
        return "\n* " + degeneracytext(t, input, d) +
               ": each run of the loop asks for a whole run of it again, so no amount of it balances. Check "
               "its amounts (a loop must take less than it makes).";
    return "\n* " + degeneracytext(t, input, d) +
           ": no data tell how much each of them runs. Let one of them make these products, allocate them "
           "(Allocation window), or correct their amounts.";
}

// The degeneracies of A that reach any of the columns marked (1-based).
std::vector<Degeneracy> degeneraciesof(const Ttrans& t, const std::vector<char>& marked)
{
    std::vector<Degeneracy> found = find_degeneracies(t);
    std::erase_if(found, [&marked](const Degeneracy& d) {
        return std::none_of(d.columns.begin(), d.columns.end(),
                            [&marked](std::uint32_t j) { return j < marked.size() && marked[j] != 0; });
    });
    return found;
}

std::string alternativename(const Ttrans& t, std::uint32_t active)
{
    return item_with_kind(t.input, 'A', static_cast<std::uint32_t>(t.alternativeitem(active)));
}

}  // namespace

namespace {

// Systems up to this many rows are solved again to tell what solves them; a dense solve of a
// larger one would take longer than the user waited for the first.
constexpr std::uint32_t trialrows = 1000;

// Whether the dense method of `input` in `precision` solves A rescaled by `rescaling` (0 none, 1
// by the norm of each column, 2 by its largest entry, as the solve rescales): one demand solved,
// the pivots and the singular values being those of the whole inverse.
bool densesolves(const Ttrans& t, const ResultInput& input, std::int32_t precision, std::int32_t rescaling)
{
    const Tnummatrix& built = t.technologymatrix;
    Tnummatrix a;
    a.setstorageform(2);
    sizematrix(a, built.usedrows, built.usedcolumns);
    std::vector<long double> factor(std::size_t{built.usedcolumns} + 1, 1.0L);
    if (rescaling == 1 || rescaling == 2)
        for (std::uint32_t j = 1; j <= built.usedcolumns; ++j) {
            ColumnFactor column;
            built.forEachInColumn(j, [&column](std::uint32_t, std::uint32_t, long double v) { column.add(v); });
            factor[j] = column.factor_by(rescaling == 1 ? ColumnFactor::norm : ColumnFactor::largest);
        }
    built.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { a.setelement(i, j, v * factor[j]); });
    Tnumvector demand(built.usedrows), x;
    demand.setsize(built.usedrows);
    for (std::uint32_t i = 1; i <= built.usedrows; ++i) demand.setelement(i, 1);
    std::uint16_t options = solveoption::nocondition | (input.inversionmethod == 2 ? solveoption::gaussjordan : solveoption::svd);
    if (calc::detail::runsremoveempty(t)) options |= solveoption::removeempty;
    options |= precision == 3 ? solveoption::extended : precision == 2 ? solveoption::double_ : solveoption::single;
    x.setcapacity(built.usedcolumns);
    Tsolvestatistics statistics;
    try {
        solvewithoptions(a, demand, options, statistics, x);
    } catch (const KavlaError&) {
        return false;
    }
    return statistics.failureflag == 0;
}

}  // namespace

std::string precisionlimittext(const Ttrans& t, const ResultInput& input, float condition)
{
    static const char* const names[] = {"single", "single", "double", "quadruple"};
    const std::int32_t precision = std::clamp(input.inversionprecision, 0, 3);
    const auto limit = [](std::int32_t p) {
        return 1 / (p == 3 ? LDBL_EPSILON : p == 2 ? static_cast<long double>(DBL_EPSILON) : FLT_EPSILON);
    };
    const auto figure = [](long double x) { return format_general(static_cast<double>(x), 3, '.'); };
    // Far within what the precision resolves, the method failed for another reason.
    if (!(condition > 0) || condition < 1e-3 * limit(precision)) return {};
    std::string text = input.inversionmethod == 2 ? "Gauss-Jordan elimination" : "The singular value decomposition";
    text += std::string(" in ") + names[precision] + " precision cannot solve this system: the condition number of its " +
            "technology matrix" + (input.rescaling == 1 || input.rescaling == 2 ? " as rescaled" : "") + ", about " +
            figure(condition) + ", is beyond the " + figure(limit(precision)) + " that " + names[precision] +
            " precision can tell from a singular matrix. LU factorisation solves it";
    if (t.rows > trialrows) return text + " (Advanced inventory calculation); a higher inversion precision or another "
                                          "rescaling may too. The inventory is not solved.";
    // What else solves it, found by solving: the condition of A says too little of the pivots of
    // Gauss-Jordan and the singular values of the SVD, which rescaling and precision move apart.
    std::vector<std::string> also;
    for (std::int32_t higher = std::max(precision, 1) + 1; higher <= 3; ++higher)
        if (densesolves(t, input, higher, input.rescaling)) {
            also.push_back(std::string("the inversion precision \"") + (higher == 2 ? "Double" : "Quadruple") + "\"");
            break;
        }
    for (const std::int32_t rescaling : {1, 2, 0})
        if (rescaling != input.rescaling && densesolves(t, input, precision, rescaling))
            also.push_back("the rescaling " + rescalingname(rescaling));
    if (!also.empty()) text += std::string(", and so ") + (also.size() == 1 ? "does " : "do ") + listtext(also);
    return text + " (Advanced inventory calculation). The inventory is not solved.";
}

std::string unmet_demands_message(const Ttrans& t, const ResultInput& input, std::uint8_t solved,
                                  const std::vector<UnmetDemand>& unmet)
{
    if (unmet.empty()) return {};
    const auto alternative = [&t](const UnmetDemand& u) {
        return item_with_kind(t.input, 'A', static_cast<std::uint32_t>(t.alternativeitem(u.alternative)));
    };
    bool anyrounding = false, allrounding = true;
    std::vector<std::uint32_t> start;
    Tnumvector f;
    for (const UnmetDemand& u : unmet) {
        for (const UnmetRow& r : u.rows) {
            anyrounding = anyrounding || r.rounding;
            allrounding = allrounding && r.rounding;
            start.push_back(r.row);
        }
        t.demandof(u.alternative, f);
        for (std::uint32_t r = 1; r <= std::min(f.length, t.rows); ++r)
            if (f.isnonzero(r)) start.push_back(r);
    }
    const Shape shape = shapeof(t);
    const bool normalequations = solved == 2 && input.pseudoinversionmethod == 2;
    // The gaps the cut-off left are told as such; the causes of the others are looked for in the
    // supply chains of the demands concerned.
    const ChainCauses causes = solved == 2 && !allrounding ? chaincauses(t, shape, start) : ChainCauses{};
    const bool structural = !causes.unproduced.empty() || !causes.multioutput.empty();
    std::string reason;
    if (solved != 2)
        reason = "the normal inverse does not solve the system exactly in the inversion method and precision chosen";
    else if (allrounding)
        reason = "the pseudo-inverse does not solve the system exactly in the precision chosen";
    else if (normalequations && !structural)
        reason = "the pseudo-inverse by matrix inversion does not solve the system exactly, as the normal equations "
                 "square its condition";
    else
        reason = "the system has no exact solution, and the pseudo-inverse gives the least-squares one";

    std::string text;
    if (unmet.size() == 1) {
        const UnmetDemand& u = unmet.front();
        text = "The demand of " + alternative(u) + " is not met: " + reason + ". Supply and demand of the rows it misses:";
        const std::vector<const UnmetRow*> rows = toldorder(u);
        for (std::size_t i = 0; i < std::min(rows.size(), listedrows); ++i) text += "\n* " + rowtext(t, input, *rows[i]);
        if (rows.size() > listedrows) text += "\n* and " + more(rows.size() - listedrows, "row", "rows");
    } else {
        text = "The demands of " + std::to_string(unmet.size()) + " alternatives are not met: " + reason +
               ". Supply and demand of the rows each misses:";
        for (std::size_t a = 0; a < std::min(unmet.size(), listedalternatives); ++a) {
            const UnmetDemand& u = unmet[a];
            const std::vector<const UnmetRow*> rows = toldorder(u);
            text += "\n* " + alternative(u) + ": ";
            for (std::size_t i = 0; i < std::min(rows.size(), inlinerows); ++i)
                text += (i == 0 ? "" : "; ") + rowtext(t, input, *rows[i]);
            if (rows.size() > inlinerows) text += "; and " + more(rows.size() - inlinerows, "row", "rows");
        }
        if (unmet.size() > listedalternatives)
            text += "\n* and " + more(unmet.size() - listedalternatives, "alternative", "alternatives");
    }

    if (solved != 2)
        return text + "\nWhat to do: the system is nearly singular for the inversion method and precision chosen; "
                      "choose LU factorisation or a higher precision (Advanced inventory calculation).";
    if (allrounding)
        return text + "\nWhat to do: every row can be met, but the system is too ill-conditioned for the cut-off of "
                      "the precision chosen: " +
               roundingadvice(input) + ".";
    if (normalequations && !structural)
        return text + "\nWhat to do: choose the pseudo-inversion method \"Singular value decomposition\" (Advanced "
                      "inventory calculation).";
    text += "\nWhat to do:";
    if (!causes.unproduced.empty()) {
        std::vector<std::string> names;
        for (const std::uint32_t r : causes.unproduced) names.push_back(rowname(t, r));
        text += "\n* " + listtext(names) + (causes.unproduced.size() == 1 ? " comes" : " come") +
                " from no process: give each flow a process that makes it, or cut off the flows no process makes "
                "(the Diagnosis page lists them).";
    }
    if (causes.multioutput.size() == 1) {
        text += "\n* " + multioutputline(t, shape, causes.multioutput.front()) +
                ": choose an allocation that gives each its own column (Allocation window).";
    } else if (!causes.multioutput.empty()) {
        // Several: named in one line, each box line of them is one the user need not read.
        std::vector<std::string> names;
        for (const std::uint32_t j : causes.multioutput) names.push_back(columnname(t, j));
        text += "\n* " + listtext(names) + " make several products in one column, as their allocation leaves them: "
                "choose an allocation that gives each its own column (Allocation window; the Diagnosis page lists "
                "them).";
    }
    const std::vector<Degeneracy> found = degeneraciesof(t, causes.reached);
    for (const Degeneracy& d : found) text += degeneracyadvice(t, input, d);
    if (!structural && found.empty())
        text += "\n* the flows its supply chain reaches cannot all be balanced: the Diagnosis page lists what keeps the "
                "system from being solved exactly.";
    if (anyrounding)
        text += "\n* some rows are met once every singular value is kept: " + roundingadvice(input) + ".";
    return text;
}

std::string one_of_many_message(const Ttrans& t, const ResultInput& input, const std::vector<std::uint32_t>& nullcolumns,
                                const std::vector<std::uint32_t>& alternatives)
{
    if (nullcolumns.empty() || alternatives.empty()) return {};
    std::vector<std::string> names;
    for (const std::uint32_t a : alternatives) names.push_back(alternativename(t, a));
    std::string text = "The solution of " + std::string(alternatives.size() == 1 ? "" : "each of ") + listtext(names, listedalternatives) +
                       " is one of many: the system solved has fewer independent columns than columns, so other runs "
                       "of some processes meet the demand as well, and the pseudo-inverse chose the runs of these (the "
                       "rescaling decides which):";
    // The processes that make a product another of them makes first, by product: the second maker
    // is the one a user acts on, and among thousands it would fall behind the first few listed.
    const Shape shape = shapeof(t);
    std::vector<char> null(std::size_t{t.columns} + 1, 0), listed(std::size_t{t.columns} + 1, 0);
    for (const std::uint32_t j : nullcolumns)
        if (j <= t.columns) null[j] = 1;
    std::vector<std::uint32_t> order;
    for (std::uint32_t r = 1; r <= t.rows; ++r) {
        const auto alike = std::count_if(shape.makers[r].begin(), shape.makers[r].end(),
                                         [&null](std::uint32_t j) { return null[j] != 0; });
        if (alike < 2) continue;
        for (const std::uint32_t j : shape.makers[r])
            if (null[j] != 0 && listed[j] == 0) {
                listed[j] = 1;
                order.push_back(j);
            }
    }
    for (const std::uint32_t j : nullcolumns)
        if (j <= t.columns && listed[j] == 0) order.push_back(j);
    for (std::size_t i = 0; i < std::min(order.size(), listedrows); ++i) text += "\n* " + columnname(t, order[i]);
    if (order.size() > listedrows) text += "\n* and " + std::to_string(order.size() - listedrows) + " more";
    std::vector<char> marked(std::size_t{t.columns} + 1, 0);
    for (const std::uint32_t j : nullcolumns)
        if (j <= t.columns) marked[j] = 1;
    const std::vector<Degeneracy> found = degeneraciesof(t, marked);
    for (const Degeneracy& d : found)
        for (const std::uint32_t j : d.columns) marked[j] = 0;
    text += "\nWhat to do:";
    for (const Degeneracy& d : found) text += degeneracyadvice(t, input, d);
    // What no loop or proportional co-production explains: co-products and products made alike.
    if (std::any_of(marked.begin(), marked.end(), [](char c) { return c != 0; }))
        text += "\n* let one process make each flow: choose an allocation for a process whose co-product another "
                "process makes, or cut off what two processes make alike (the Diagnosis page lists the flows that "
                "come from more than one process).";
    return text;
}

std::string undetermined_runs_message(const Ttrans& t, const ResultInput& input,
                                      const std::vector<UndeterminedDemand>& undetermined)
{
    if (undetermined.empty()) return {};
    const std::string rounding = "moving the stored entries within their rounding (a single keeps about 7 digits)";
    std::string text;
    if (undetermined.size() == 1) {
        const UndeterminedDemand& u = undetermined.front();
        text = "The runs of " + alternativename(t, u.alternative) + " are not determined by the data as stored: " +
               rounding + " can move them by up to " + extendedtostr(u.largestmove) + ", where the largest run is " +
               extendedtostr(u.largestrun) + ".";
    } else {
        text = "The runs of " + std::to_string(undetermined.size()) + " alternatives are not determined by the data as stored: " +
               rounding + " can move them by more than a hundredth of their largest run:";
        for (std::size_t a = 0; a < std::min(undetermined.size(), listedalternatives); ++a)
            text += "\n* " + alternativename(t, undetermined[a].alternative) + ": by up to " +
                    extendedtostr(undetermined[a].largestmove) + ", where the largest run is " +
                    extendedtostr(undetermined[a].largestrun);
        if (undetermined.size() > listedalternatives)
            text += "\n* and " + more(undetermined.size() - listedalternatives, "alternative", "alternatives");
    }
    // The processes moved most, each by its largest move over the alternatives, relative to their
    // largest runs.
    std::vector<long double> share(std::size_t{t.columns} + 1, 0), move(std::size_t{t.columns} + 1, 0);
    std::vector<char> marked(std::size_t{t.columns} + 1, 0);
    for (const UndeterminedDemand& u : undetermined)
        for (const auto& [j, by] : u.moved) {
            if (j > t.columns) continue;
            marked[j] = 1;
            if (by / u.largestrun > share[j]) {
                share[j] = by / u.largestrun;
                move[j] = by;
            }
        }
    std::vector<std::uint32_t> moved;
    for (std::uint32_t j = 1; j <= t.columns; ++j)
        if (marked[j] != 0) moved.push_back(j);
    std::stable_sort(moved.begin(), moved.end(), [&share](std::uint32_t x, std::uint32_t y) { return share[x] > share[y]; });
    text += "\nThe runs it moves most:";
    for (std::size_t i = 0; i < std::min(moved.size(), listedrows); ++i)
        text += "\n* " + columnname(t, moved[i]) + ": by up to " + extendedtostr(move[moved[i]]);
    if (moved.size() > listedrows) text += "\n* and " + more(moved.size() - listedrows, "process", "processes");
    text += "\nWhat to look at:";
    const std::vector<Degeneracy> found = degeneraciesof(t, marked);
    for (const Degeneracy& d : found) text += degeneracyadvice(t, input, d);
    if (found.empty())
        text += "\n* the system is nearly singular where these processes are: look for processes that make nearly the "
                "same products in nearly the same proportions, or a loop that takes nearly all it makes.";
    if (t.activealternatives > undetermined.size()) text += "\nThe runs of the other alternatives are determined by the data.";
    return text;
}

std::string undetermined_unjudged_message(bool cancelled, const std::string& failure)
{
    if (!failure.empty())
        return "The judgement of whether the data as stored determine the runs could not be made: the system with its "
               "entries moved within their rounding could not be solved (" +
               failure + "). The results stand, but whether a change in the last digit of the data would move them is not known.";
    return std::string(cancelled ? "The judgement of whether the data as stored determine the runs was cancelled"
                                 : "There is not enough memory to judge whether the data as stored determine the runs") +
           " (the system is solved once more with its entries moved within their rounding). The results stand, but "
           "whether a change in the last digit of the data would move them is not known; " +
           (cancelled ? "" : "close other programs and ") + "calculate again to know.";
}

std::vector<std::string> unsolvable_causes(const Ttrans& t)
{
    std::vector<std::string> lines;
    if (!t.technologybuilt) return lines;
    const Shape s = shapeof(t);
    std::uint32_t rows = 0, columns = 0;
    for (std::uint32_t r = 1; r <= t.rows; ++r) rows += s.rowused[r] != 0 ? 1 : 0;
    for (std::uint32_t j = 1; j <= t.columns; ++j) columns += s.columnused[j] != 0 ? 1 : 0;
    if (t.rows != t.columns)
        lines.push_back("the system has " + count(t.rows, "economic flow", "economic flows") + " and " +
                        count(t.columns, "process", "processes") +
                        (rows != t.rows || columns != t.columns
                             ? " (" + std::to_string(rows) + " and " + std::to_string(columns) + " with an entry)"
                             : std::string()) +
                        ": a normal inverse needs as many of each");
    // One line per kind of cause: the first few named, the rest counted.
    const auto add = [&lines](const std::vector<std::string>& found, const std::string& what) {
        if (found.empty()) return;
        lines.push_back(what + ": " + listtext(found));
    };
    std::vector<std::string> several, none, multi, emptyrows, emptycolumns;
    for (std::uint32_t r = 1; r <= t.rows; ++r) {
        if (s.makers[r].size() >= 2) {
            std::vector<std::string> labels;
            for (const std::uint32_t j : s.makers[r]) labels.push_back(t.getcolumnlabel(j));
            several.push_back(rowname(t, r) + " (" + listtext(labels) + ")");
        }
        if (s.makers[r].empty() && s.rowused[r] != 0) none.push_back(rowname(t, r));
        if (s.rowused[r] == 0) emptyrows.push_back(rowname(t, r));
    }
    for (std::uint32_t j = 1; j <= t.columns; ++j) {
        const Ttrans::ColumnItem column = t.columnitem(j);
        if (s.made[j].size() >= 2 && column.kind == 'P' && column.number > 0) {
            std::vector<std::string> labels;
            for (const std::uint32_t r : s.made[j]) labels.push_back(t.getrowlabel(r));
            multi.push_back(columnname(t, j) + " (" + listtext(labels) + ", " + allocationof(t, column.number) + ")");
        }
        if (s.columnused[j] == 0) emptycolumns.push_back(columnname(t, j));
    }
    add(several, "flows that come from more than one process");
    add(none, "flows that come from no process");
    add(multi, "processes that make several products in one column");
    add(emptyrows, "flows without an entry in the system");
    add(emptycolumns, "processes without an entry in the system");
    std::vector<std::string> proportional;
    for (const Degeneracy& d : find_degeneracies(t)) {
        std::vector<std::string> labels, products;
        for (const std::uint32_t j : d.columns) labels.push_back(t.getcolumnlabel(j));
        for (const std::uint32_t r : d.rows) products.push_back(t.getrowlabel(r));
        if (d.kind == Degeneracy::Kind::loop)
            lines.push_back("a loop that takes all it makes: " + listtext(labels));
        else
            proportional.push_back(listtext(labels) + " (" + listtext(products) + ")");
    }
    add(proportional, "processes that make the same products in the same proportions");
    std::vector<std::string> invalid;
    for (const AllocationWarning& w : t.allocation_warnings)
        if (w.kind == AllocationWarning::Kind::invalidpartitioning) invalid.push_back(w.text);
    for (std::size_t i = 0; i < std::min(invalid.size(), listedcauses); ++i) lines.push_back(invalid[i]);
    if (invalid.size() > listedcauses)
        lines.push_back("and " + more(invalid.size() - listedcauses, "invalid partitioning", "invalid partitionings"));
    return lines;
}
