// calc/detail/systemplan.cpp
#include "calc/detail/systemplan.h"

#include "calc/results.h"
#include "model/entrytable.h"
#include "numerics/errors.h"
#include "numerics/solvers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calc::detail {

namespace {

using numerics::detail::CscMatrix;

// Reads a 1-based position, giving 0 for an absent matrix or a position past the used area, so
// that the spread matrices may be smaller than the value matrix.
long double readentry(const Tnummatrix* m, std::uint32_t i, std::uint32_t j)
{
    if (m == nullptr || i > m->usedrows || j > m->usedcolumns) return 0;
    return m->readelement(i, j);
}

// The same rule for distribution kinds: an absent or smaller kind matrix reads as kind 0.
std::uint32_t readkind(const Tcountmatrix* m, std::uint32_t i, std::uint32_t j)
{
    if (m == nullptr || i > m->usedrows || j > m->usedcolumns) return 0;
    return m->readelement(i, j);
}

// Every position of a data matrix inside rows x columns that holds a value or a distribution
// (a value of 0 with a dispersion still draws): f(i, j, entry).
template <class F>
void forpositions(const Tnummatrix* values, const SystemInput::Spread& spread, std::uint32_t rows,
                  std::uint32_t columns, F&& f)
{
    // Joins the value with the kind and dispersion at the same position. The value comes in as an
    // argument because the second pass below has none and passes 0.
    auto entry = [&](std::uint32_t i, std::uint32_t j, long double b) {
        PlanEntry e;
        e.b = static_cast<float>(b);
        e.kind = readkind(spread.distr, i, j);
        e.a = static_cast<float>(readentry(spread.unc, i, j));
        return e;
    };
    // Column by column, as the slots lie: a draw then fills the values nearly in order, and the
    // data are read as they are kept.
    for (std::uint32_t j = 1; j <= columns; ++j) {
        // First pass: the nonzero values, with or without a distribution. Positions below the
        // requested rows are skipped.
        if (values != nullptr && j <= values->usedcolumns)
            values->forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
                if (i <= rows && v != 0) f(i, j, entry(i, j, v));
            });
        // Second pass: positions with a distribution but no value. Those with a nonzero value were
        // handled above and are passed over, so a position does not give two entries. A zero
        // dispersion is dropped too, as nothing is left to draw.
        if (spread.distr != nullptr && j <= spread.distr->usedcolumns)
            spread.distr->forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, std::uint32_t kind) {
                if (i > rows || kind == 0 || readentry(values, i, j) != 0) return;
                const PlanEntry e = entry(i, j, 0);
                if (e.a != 0) f(i, j, e);
            });
    }
}

// Collects entries with their (row, column, coefficient) terms, then fixes the pattern.
class PlanBuilder {
public:
    // The row count is also the base of the keys, so each row given to term() or initial() must
    // lie in 1..rows; a larger one would land in the next column.
    PlanBuilder(std::uint32_t rows, std::uint32_t columns) : m_rows(rows), m_columns(columns) {}

    // Opens an entry whose terms start at the current end of m_raw. Its terms must follow before
    // the next entry is opened, since an entry is kept only as a start and a count.
    void entry(const PlanEntry& e) { m_entries.push_back({e, m_raw.size(), 0}); }
    // A term of the last entry; positions 1-based.
    void term(std::uint32_t row, std::uint32_t column, double coefficient)
    {
        m_raw.push_back({key(row, column), coefficient});
        ++m_entries.back().terms;
    }
    // A slot that holds `value` without any entry.
    void initial(std::uint32_t row, std::uint32_t column, double value) { m_initial.push_back({key(row, column), value}); }

    // Turns the collected keys into slots. Sorting and removing duplicates gives one slot per
    // matrix position, however many terms fall there; the terms then keep the slot number instead
    // of the key, while entries keep their order of arrival.
    SystemPlan build()
    {
        std::vector<std::uint64_t> keys;
        keys.reserve(m_raw.size() + m_initial.size());
        for (const Raw& r : m_raw) keys.push_back(r.key);
        for (const Raw& r : m_initial) keys.push_back(r.key);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // Every key asked for is in the sorted list, so the lower bound is its exact position and
        // needs no check for a miss.
        auto slot = [&](std::uint64_t k) {
            return static_cast<std::uint32_t>(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
        };

        SystemPlan plan;
        plan.rows = m_rows;
        plan.columns = m_columns;
        CscMatrix& p = plan.pattern;
        p.rows = m_rows;
        p.columns = m_columns;
        p.colstart.assign(m_columns + 1, 0);
        p.rowindex.resize(keys.size());
        p.values.assign(keys.size(), 0.0);
        plan.slotcolumn.resize(keys.size());
        for (std::size_t s = 0; s < keys.size(); ++s) {
            // Undoes key(): with 3 rows, key 7 gives column 7 / 3 = 2 and row 7 % 3 = 1, both
            // 0-based, which is row 3 - 1 = 2 and column 3 counted from 1.
            const auto column = static_cast<std::uint32_t>(keys[s] / m_rows);
            p.rowindex[s] = static_cast<std::int64_t>(keys[s] % m_rows);
            plan.slotcolumn[s] = column;
            // Counts are kept one place to the right, so that the running sum below turns them
            // into starts: counts 0, 2, 1 become 0, 2, 3, and column j occupies colstart[j] up to
            // colstart[j + 1].
            ++p.colstart[column + 1];
        }
        for (std::uint32_t j = 0; j < m_columns; ++j) p.colstart[j + 1] += p.colstart[j];
        // Initial values are assigned and not added, so a position given twice holds the last one.
        // They stay in the pattern as the base on which draws are added.
        for (const Raw& r : m_initial) p.values[slot(r.key)] = r.coefficient;
        plan.terms.reserve(m_raw.size());
        // The order of m_raw is kept, because firstterm and terms of each entry point into this
        // list.
        for (const Raw& r : m_raw) plan.terms.push_back({slot(r.key), r.coefficient});
        plan.entries.reserve(m_entries.size());
        for (const Pending& e : m_entries) {
            PlanEntry entry = e.entry;
            entry.firstterm = static_cast<std::uint32_t>(e.first);
            entry.terms = e.terms;
            plan.entries.push_back(entry);
        }
        return plan;
    }

private:
    // A position as its key with a number: the coefficient of a term, or the value itself in
    // m_initial.
    struct Raw {
        std::uint64_t key;
        double coefficient;
    };
    // An entry waiting for build(); first and terms mark its run within m_raw.
    struct Pending {
        PlanEntry entry;
        std::size_t first;
        std::uint32_t terms;
    };
    // Column-major order, so that sorted keys are the compressed-column order.
    std::uint64_t key(std::uint32_t row, std::uint32_t column) const
    {
        // With 3 rows, row 2 of column 3 gives 2 * 3 + 1 = 7. The cast widens the product to 64
        // bits before it is formed.
        return static_cast<std::uint64_t>(column - 1) * m_rows + (row - 1);
    }

    std::uint32_t m_rows;
    std::uint32_t m_columns;
    std::vector<Pending> m_entries;
    std::vector<Raw> m_raw;
    std::vector<Raw> m_initial;
};

// The share of entry x of process p that belongs to its output k; 1 when the input has no
// partition function, so the entry goes in full to each output.
double partitionfactor(const SystemInput& in, char store, std::uint32_t x, std::uint32_t p, std::int32_t k)
{
    return in.partitionfactor ? static_cast<double>(in.partitionfactor(store, static_cast<std::int32_t>(x),
                                                                        static_cast<std::int32_t>(p), k))
                              : 1.0;
}

// Terms of an entry of process p placed in row r: one column, or one per output with the
// entry's partition factor.
void processterms(const Ttrans& t, PlanBuilder& plan, char store, std::uint32_t x, std::uint32_t p, std::uint32_t r,
                  double coefficient)
{
    // An unpartitioned process has a single column and takes the entry whole. In the other case
    // the terms share one entry, so a single draw moves the columns of all its outputs together.
    const auto process = static_cast<std::int32_t>(p);
    if (!t.ispartitioned(process)) {
        plan.term(r, static_cast<std::uint32_t>(t.columnindex.getelement(p)), coefficient);
        return;
    }
    // An output without a column is skipped. An entry of 10 with factors 0.7 and 0.3 gives
    // coefficients that place 7 and 3 in the two output columns.
    for (std::int32_t k = 1; k <= t.countfunctionalflows(process); ++k)
        if (const std::uint32_t c = t.output_column(process, k); c != 0)
            plan.term(r, c, coefficient * partitionfactor(t.input, store, x, p, k));
}

// A plan of one column from per-category values of the family.
SystemPlan familyplan(const Ttrans& t, const std::vector<float>& values, const std::vector<std::uint8_t>& kinds,
                      const std::vector<float>& dispersions)
{
    // The values are listed by category of the input, the rows by the position categoryindex
    // gives; a category at position 0 is left out. The three lists may be short: a missing value,
    // kind or dispersion counts as 0.
    PlanBuilder plan(t.categories, 1);
    for (std::uint32_t i = 1; i <= t.categoryindex.length; ++i) {
        const std::int32_t s = t.categoryindex.getelement(i);
        if (s == 0) continue;
        PlanEntry e;
        e.b = i <= values.size() ? values[i - 1] : 0.0F;
        e.kind = i <= kinds.size() ? kinds[i - 1] : 0;
        e.a = i <= dispersions.size() ? dispersions[i - 1] : 0.0F;
        plan.entry(e);
        plan.term(static_cast<std::uint32_t>(s), 1, 1.0);
    }
    return plan.build();
}

}  // namespace

// Copies a 1-based vector into a 0-based one of exactly n elements: a shorter source is filled up
// with zeros, a longer one is cut off.
std::vector<double> densevector(const Tnumvector& v, std::uint32_t n)
{
    std::vector<double> d(n, 0.0);
    for (std::uint32_t i = 1; i <= v.length && i <= n; ++i) d[i - 1] = static_cast<double>(v.readelement(i));
    return d;
}

namespace {
constexpr std::uint8_t refusedkind = 5;   // Tpreparedvalue's kind of an entry drawvalue refuses
}

// Gives the 0-based index of the first refused entry, or -1 when there is none. It prepares each
// entry anew, so an earlier holdrefused() does not change the answer.
std::int64_t SystemPlan::refusedentry() const
{
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (preparevalue(static_cast<int>(entries[k].kind), entries[k].a, entries[k].b).kind == refusedkind)
            return static_cast<std::int64_t>(k);
    return -1;
}

// The same test over the whole list, giving the index of each refused entry in entry order.
std::vector<std::uint32_t> SystemPlan::refusedentries() const
{
    std::vector<std::uint32_t> refused;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (preparevalue(static_cast<int>(entries[k].kind), entries[k].a, entries[k].b).kind == refusedkind)
            refused.push_back(static_cast<std::uint32_t>(k));
    return refused;
}

// Prepares a refused entry again with kind 0 and dispersion 0, keeping its value b. The entries
// themselves stay as they are, and later draws use the replacement, since prepare() keeps its list
// while the number of entries is the same.
void SystemPlan::holdrefused() const
{
    // Fills m_prepared first; the loop below indexes it by entry.
    prepare();
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (m_prepared[k].kind == refusedkind) m_prepared[k] = preparevalue(0, 0, entries[k].b);
}

// Fills values with one draw of the matrix, one number per slot. An entry is drawn once, and that
// number goes into each of its terms, so positions that depend on the same entry move together.
void SystemPlan::draw(std::vector<double>& values) const
{
    prepare();
    // In the direct case each slot is overwritten, so sizing is enough. Otherwise the slots start
    // from the pattern's initial values, such as the ones on the industry diagonal, and the draws
    // are added to them.
    if (m_direct)
        values.resize(terms.size());
    else
        values = pattern.values;
    // The draws go through a block that stays in the cache, block by block in entry order.
    constexpr std::size_t block = 4096;
    m_drawn.resize(std::min(block, entries.size()));
    for (std::size_t first = 0; first < entries.size(); first += block) {
        // The last block may be shorter: 10000 entries go as 4096, 4096 and 1808.
        const std::size_t n = std::min(block, entries.size() - first);
        drawvalues(std::span(m_prepared).subspan(first, n), std::span(m_drawn).first(n));
        if (m_direct) {
            for (std::size_t k = 0; k < n; ++k) values[terms[first + k].slot] = m_drawn[k] * terms[first + k].coefficient;
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const double x = m_drawn[k];
            if (x == 0) continue;
            const PlanEntry& e = entries[first + k];
            for (std::uint32_t t = e.firstterm; t < e.firstterm + e.terms; ++t) values[terms[t].slot] += x * terms[t].coefficient;
        }
    }
}

// Work done once and kept for the following draws. The number of entries alone tells whether it is
// still valid, so entries changed in place after the first call are not prepared again.
void SystemPlan::prepare() const
{
    if (m_prepared.size() != entries.size()) {
        m_prepared.clear();
        m_prepared.reserve(entries.size());
        for (const PlanEntry& e : entries) m_prepared.push_back(preparevalue(static_cast<int>(e.kind), e.a, e.b));
        // One term per entry, each slot taking exactly one and holding no value of its own (the
        // plain process system): every slot is then its entry's draw times its coefficient.
        std::vector<std::uint32_t> hits(pattern.values.size(), 0);
        // Counts the terms per slot; a slot with an initial value but no term keeps 0 hits and
        // rules out the direct way.
        for (const PlanTerm& t : terms) ++hits[t.slot];
        m_direct = terms.size() == entries.size() && std::all_of(hits.begin(), hits.end(), [](std::uint32_t h) { return h == 1; }) &&
                   std::all_of(pattern.values.begin(), pattern.values.end(), [](double v) { return v == 0; });
    }
}

// The variance of each slot. A coefficient counts squared: variance 4 with coefficient -0.5 adds 4
// * 0.25 = 1. Entries that share a slot have their variances added, as for independent draws, and
// initial values add nothing.
void SystemPlan::variance(std::vector<double>& values) const
{
    values.assign(pattern.values.size(), 0.0);
    for (const PlanEntry& e : entries) {
        const auto v = static_cast<double>(distributionvariance(e.kind, e.a, e.b));
        if (v == 0) continue;
        for (std::uint32_t t = e.firstterm; t < e.firstterm + e.terms; ++t)
            values[terms[t].slot] += v * terms[t].coefficient * terms[t].coefficient;
    }
}

// Writes slot values into a project matrix of the plan's size, going from 0-based pattern indices
// to 1-based elements. Zeros are not stored.
void SystemPlan::store(const std::vector<double>& values, Tnummatrix& m) const
{
    sizematrix(m, rows, columns);
    for (std::size_t s = 0; s < values.size(); ++s)
        if (values[s] != 0)
            m.storeelement(static_cast<std::uint32_t>(pattern.rowindex[s] + 1), slotcolumn[s] + 1, values[s]);
}

// Computes y = A x with the pattern and the given slot values. y is cleared first and then added
// to column by column, so it must not share storage with x.
void SystemPlan::multiply(const std::vector<double>& values, std::span<const double> x, std::span<double> y) const
{
    std::fill(y.begin(), y.end(), 0.0);
    for (std::uint32_t j = 0; j < columns; ++j)
        for (auto s = pattern.colstart[j]; s < pattern.colstart[j + 1]; ++s)
            y[static_cast<std::size_t>(pattern.rowindex[s])] += values[s] * x[j];
}

// Finds the slot of a 1-based position by binary search within its column, which works because
// build() leaves the rows of a column in rising order. Gives -1 outside the matrix and where the
// pattern has no slot.
std::int64_t SystemPlan::slot(std::uint32_t row, std::uint32_t column) const
{
    if (row == 0 || column == 0 || row > rows || column > columns) return -1;
    const auto first = pattern.rowindex.begin() + pattern.colstart[column - 1];
    const auto last = pattern.rowindex.begin() + pattern.colstart[column];
    const auto it = std::lower_bound(first, last, static_cast<std::int64_t>(row - 1));
    return it != last && *it == static_cast<CscMatrix::index>(row - 1) ? it - pattern.rowindex.begin() : -1;
}

// Adds the slots of each row into a dense vector. For a plan of one column this is that column,
// with 0 in rows without a slot.
std::vector<double> SystemPlan::column(const std::vector<double>& values) const
{
    std::vector<double> v(rows, 0.0);
    for (std::size_t s = 0; s < values.size(); ++s) v[pattern.rowindex[s]] += values[s];
    return v;
}

// Lays out A in four blocks: economic flows by processes, industries by industries, and the two
// that link them. A flow, process or industry whose index is 0 has no row or column, and its
// entries are dropped before plan.entry(), so that they are not drawn at all.
SystemPlan plantechnology(const Ttrans& t)
{
    const SystemInput& in = t.input;
    PlanBuilder plan(t.rows, t.columns);
    // Economic values are scaled by the rate of their flow. The vector is read without a range
    // check, so it needs an element for each economic flow with data.
    auto rate = [&](std::uint32_t e) { return static_cast<double>(in.exchangerate[e - 1]); };
    if (in.blockA11)
        forpositions(in.tmatrix, in.tspread, in.economicflows, in.processes,
                     [&](std::uint32_t e, std::uint32_t p, const PlanEntry& entry) {
                         const std::int32_t r = t.rowindex.getelement(e);
                         if (r == 0 || t.columnindex.getelement(p) == 0) return;
                         plan.entry(entry);
                         processterms(t, plan, 'G', e, p, static_cast<std::uint32_t>(r), rate(e));
                     });
    if (in.blockA22) {
        // The industry block is the identity minus the coefficients. The 1 is an initial value and
        // the coefficient a term of -1, so an industry using 0.2 of its own output gets 1 - 0.2 =
        // 0.8, and only the 0.2 is drawn.
        for (std::uint32_t j = 1; j <= in.industries; ++j) plan.initial(t.processrows + j, t.processcolumns + j, 1);
        forpositions(in.industrytmatrix, in.industrytspread, in.industries, in.industries,
                     [&](std::uint32_t i, std::uint32_t j, const PlanEntry& entry) {
                         plan.entry(entry);
                         plan.term(t.processrows + i, t.processcolumns + j, -1);
                     });
    }
    if (in.blockA21)
        forpositions(in.hmatrix, in.hspread, in.industries, in.processes,
                     [&](std::uint32_t j, std::uint32_t p, const PlanEntry& entry) {
                         // Industries follow the economic flows in rowindex, hence the offset; in
                         // the same way they follow the processes in columnindex below.
                         const std::int32_t r = t.rowindex.getelement(in.economicflows + j);
                         if (r == 0 || t.columnindex.getelement(p) == 0) return;
                         plan.entry(entry);
                         processterms(t, plan, 'I', j, p, static_cast<std::uint32_t>(r), 1);
                     });
    if (in.blockA12)
        forpositions(in.industryhmatrix, in.industryhspread, in.economicflows, in.industries,
                     [&](std::uint32_t e, std::uint32_t i, const PlanEntry& entry) {
                         const std::int32_t r = t.rowindex.getelement(e);
                         const std::int32_t c = t.columnindex.getelement(in.processes + i);
                         if (r == 0 || c == 0) return;
                         plan.entry(entry);
                         plan.term(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), rate(e));
                     });
    return plan.build();
}

// Columns are placed exactly as in A, partitioned outputs included, so a solution s of A can be
// multiplied by this matrix directly. Rows are the environmental flows in input order, without an
// index.
SystemPlan planintervention(const Ttrans& t)
{
    const SystemInput& in = t.input;
    PlanBuilder plan(in.environmentalflows, t.columns);
    if (in.blockA11)
        forpositions(in.imatrix, in.ispread, in.environmentalflows, in.processes,
                     [&](std::uint32_t g, std::uint32_t p, const PlanEntry& entry) {
                         if (t.columnindex.getelement(p) == 0) return;
                         plan.entry(entry);
                         processterms(t, plan, 'E', g, p, g, 1);
                     });
    if (in.blockA22)
        forpositions(in.industryimatrix, in.industryispread, in.environmentalflows, in.industries,
                     [&](std::uint32_t g, std::uint32_t i, const PlanEntry& entry) {
                         const std::int32_t c = t.columnindex.getelement(in.processes + i);
                         if (c == 0) return;
                         plan.entry(entry);
                         plan.term(g, static_cast<std::uint32_t>(c), 1);
                     });
    return plan.build();
}

// Rows are the categories at their position in categoryindex, columns the environmental flows,
// matching the rows of the intervention matrix.
SystemPlan plancharacterisation(const Ttrans& t)
{
    const SystemInput& in = t.input;
    PlanBuilder plan(t.categories, in.environmentalflows);
    forpositions(in.cmatrix, in.cspread, in.categories, in.environmentalflows,
                 [&](std::uint32_t i, std::uint32_t g, const PlanEntry& entry) {
                     const std::int32_t s = t.categoryindex.getelement(i);
                     if (s == 0) return;
                     plan.entry(entry);
                     plan.term(static_cast<std::uint32_t>(s), g, 1);
                 });
    return plan.build();
}

// One column with the totals of the chosen set. Without a family or a set the plan has its rows
// but no entries, so it reads as zeros.
SystemPlan plantotals(const Ttrans& t)
{
    const SystemInput& in = t.input;
    PlanBuilder plan(in.environmentalflows, 1);
    if (in.currentfamily != 0 && in.totalset != 0) {
        const auto set = static_cast<std::uint32_t>(in.totalset);
        forpositions(in.totmatrix, in.totspread, in.environmentalflows, set,
                     [&](std::uint32_t g, std::uint32_t x, const PlanEntry& entry) {
                         // The walk covers columns 1 up to the set, and only the last of them is
                         // wanted.
                         if (x != set) return;
                         plan.entry(entry);
                         plan.term(g, 1, 1);
                     });
    }
    return plan.build();
}

SystemPlan planweights(const Ttrans& t)
{
    return familyplan(t, t.input.familyweights, t.input.familyweightsdistr, t.input.familyweightsunc);
}

SystemPlan plannormalisationvalues(const Ttrans& t)
{
    return familyplan(t, t.input.familytotals, t.input.familytotalsdistr, t.input.familytotalsunc);
}

// --- RunSystem ---------------------------------------------------------------------------

namespace {
// Evaluates an entry at its own value, leaving the distribution out.
double plainvalue(const PlanEntry& e) { return e.b; }
}  // namespace

// Option 1 removes empty lines in every case, option 2 only when the system has an empty row or
// column. Without results the option counts as 0, and nothing is removed.
bool runsremoveempty(const Ttrans& t)
{
    // "When necessary" too: the results stand on A without them, and a run that kept an empty
    // row would have a system with no solution where the results have one.
    const std::int32_t skipempty = results != nullptr ? results->input.skipempty : 0;
    return skipempty == 1 || (skipempty == 2 && t.hasemptyrowcolumn());
}

// Builds the plans and evaluates each at its plain values, so the system can be solved before a
// draw is made. m_plain keeps a copy of A, against which later draws are compared and from which
// solveplain() works.
RunSystem::RunSystem(const Ttrans& t)
    : a(plantechnology(t)), b(planintervention(t)), q(plancharacterisation(t)), totals(plantotals(t)),
      weights(planweights(t)), familyvalues(plannormalisationvalues(t)),
      totalset(t.input.currentfamily != 0 && t.input.totalset != 0)
{
    a.evaluate(avalues, plainvalue);
    m_plain = avalues;
    b.evaluate(bvalues, plainvalue);
    q.evaluate(qvalues, plainvalue);
    totals.evaluate(tvalues, plainvalue);
    weights.evaluate(wvalues, plainvalue);
    familyvalues.evaluate(nvalues, plainvalue);
    const ResultInput options = results != nullptr ? results->input : ResultInput();
    const std::int32_t method = options.inversionmethod;
    m_removeempty = runsremoveempty(t);
    // Kept factors need a square, non-empty system solved by method 1, and no lines to remove,
    // since the factors cover the full pattern. Other cases go through the library's driver in
    // solve().
    m_sparse = method == 1 && t.rows == t.columns && t.rows > 0 && !(m_removeempty && t.hasemptyrowcolumn());
    if (m_removeempty) {
        // The rows the results leave out as empty: a demand on one drops out of every run too,
        // as it drops out of the results, instead of failing the run.
        const Ttrans::NonemptyLines& used = t.nonempty_lines();
        m_emptyrow.assign(a.rows, 0);
        // The list of used rows is 1-based and m_emptyrow 0-based. Rows past the end of that list
        // count as not empty.
        for (std::uint32_t i = 1; i <= a.rows && i < used.row.size(); ++i) m_emptyrow[i - 1] = used.row[i] == 0 ? 1 : 0;
    }
}

bool RunSystem::factorise(numerics::detail::SparseLu& lu, const std::vector<double>& values)
{
    CscMatrix m;
    m.rows = a.pattern.rows;
    m.columns = a.pattern.columns;
    m.colstart = a.pattern.colstart;
    m.rowindex = a.pattern.rowindex;
    m.values = values;
    // The pattern is the same in every run: the ordering and analysis of the first serve.
    return lu.refactorise(std::move(m));
}

// Factorises the plain A on first need. A negative state means not tried yet; a failure is
// remembered as 0, so it is not tried again.
bool RunSystem::plainfactors()
{
    if (m_plainstate < 0) m_plainstate = factorise(m_lu, m_plain) ? 1 : 0;
    return m_plainstate == 1;
}

// Iterative refinement of A' s = f on the factors of the plain A: s += A^-1 (f - A' s). A draw
// moves A little, so a few solves with kept factors replace a factorisation. It gives up
// (false) as soon as the steps do not shrink fast; the caller then factorises A'.
bool RunSystem::refine(std::span<const double> f, std::span<double> s) const
{
    const std::size_t n = a.rows;
    m_residual.resize(n);
    m_step.resize(n);
    std::vector<double>& r = m_residual;
    std::vector<double>& step = m_step;
    // The refinement is this loop's: the LU's own would refine against the plain A.
    if (!m_lu.solve(f, s, false, false)) return false;
    // Infinite at the start, so the first step cannot be refused for shrinking too slowly.
    double previous = HUGE_VAL;
    for (int iteration = 0; iteration < 30; ++iteration) {
        a.multiply(avalues, s, r);
        for (std::size_t i = 0; i < n; ++i) r[i] = f[i] - r[i];
        if (!m_lu.solve(r, step, false, false)) return false;
        double stepnorm = 0, norm = 0;
        for (std::size_t i = 0; i < n; ++i) {
            s[i] += step[i];
            stepnorm = std::max(stepnorm, std::fabs(step[i]));
            norm = std::max(norm, std::fabs(s[i]));
        }
        if (!std::isfinite(stepnorm) || !std::isfinite(norm)) return false;
        // Far below the single precision of the stored results.
        if (stepnorm <= 1e-11 * norm) return true;
        // Steps of 1, 0.2 and 0.1 end here, as 0.1 is more than 0.3 * 0.2 = 0.06. The solution is
        // then left half refined, and the caller must overwrite it.
        if (stepnorm > 0.3 * previous) return false;
        previous = stepnorm;
    }
    return false;
}

// Solves for count demands lying one after another in f, each of a.rows numbers, and writes the
// solutions in the same way to s, each of a.columns numbers. It stops at the first failure, so on
// false part of s may already be written.
bool RunSystem::solve(std::span<const double> f, std::span<double> s, std::uint32_t count)
{
    const std::uint32_t n = a.rows;
    const std::uint32_t m = a.columns;
    if (m_sparse) {
        // A draw equal to the plain A can use the plain factors without refinement.
        if (m_changed && avalues == m_plain) m_changed = false;
        const bool plain = plainfactors();
        for (std::uint32_t x = 0; x < count; ++x) {
            const std::span<const double> demand = f.subspan(std::size_t{x} * n, n);
            const std::span<double> solution = s.subspan(std::size_t{x} * m, m);
            if (!m_changed) {
                if (!plain || !m_lu.solve(demand, solution)) return false;
                continue;
            }
            if (!m_runfactored && plain && refine(demand, solution)) continue;
            // Refinement did not serve, or the plain A has no factors: the drawn A is factorised
            // once, and m_runfactored lets the remaining demands go straight to those factors.
            if (!m_runfactored && !(m_runfactored = factorise(m_runlu, avalues))) return false;
            if (!m_runlu.solve(demand, solution)) return false;
        }
        return true;
    }
    // The library's driver with the project's algorithm and precision; columns scaled by their
    // spread. In single precision a run of a system the results solved in double would fail.
    std::uint16_t options = solveoption::scale | solveoption::nocondition;
    if (results != nullptr) {
        if (m_removeempty) options |= solveoption::removeempty;
        // Indexed by the method number, which is clamped to 1..4: method 1 adds no option, and a 7
        // would be taken as 4.
        static const std::uint16_t algorithm[] = {0, 0, solveoption::gaussjordan, solveoption::svd,
                                                  solveoption::powerseries};
        options |= algorithm[std::clamp(results->input.inversionmethod, 1, 4)];
        if (results->input.inversionprecision == 2) options |= solveoption::double_;
        if (results->input.inversionprecision == 3) options |= solveoption::extended;
    }
    Tnummatrix matrix;
    matrix.setstorageform(2);
    a.store(avalues, matrix);
    for (std::uint32_t x = 0; x < count; ++x) {
        Tnumvector demand, solution;
        demand.setcapacity(n);
        demand.setsize(n);
        for (std::uint32_t i = 0; i < n; ++i)
            if (f[std::size_t{x} * n + i] != 0 && (m_emptyrow.empty() || m_emptyrow[i] == 0))
                demand.setelement(i + 1, f[std::size_t{x} * n + i]);
        solution.setcapacity(m);
        Tsolvestatistics statistics;
        solvewithoptions(matrix, demand, options, statistics, solution);
        if (statistics.failureflag != 0) return false;
        for (std::uint32_t j = 0; j < m; ++j) {
            // A solution shorter than the number of columns is filled up with zeros, while a value
            // that is not finite makes the whole call fail.
            const double v = j < solution.length ? static_cast<double>(solution.readelement(j + 1)) : 0.0;
            if (!std::isfinite(v)) return false;
            s[std::size_t{x} * m + j] = v;
        }
    }
    return true;
}

// Solves against the plain A in the middle of a run. The swap matters for the driver path, which
// reads avalues; the factor path is steered by m_changed alone.
bool RunSystem::solveplain(std::span<const double> f, std::span<double> s, std::uint32_t count)
{
    if (!m_changed) return solve(f, s, count);
    // The draw goes aside and comes back as it was, with its factors.
    std::vector<double> drawn = std::exchange(avalues, m_plain);
    // The plain solve does not touch the factors of the draw, so their flag can be put back and
    // they still fit the restored values.
    const bool runfactored = m_runfactored;
    m_changed = false;
    const bool solved = solve(f, s, count);
    avalues = std::move(drawn);
    m_changed = true;
    m_runfactored = runfactored;
    return solved;
}

// Solves the plain A for a demand of 1 on row k, counted from 1. False also means that the system
// does not use kept factors, not only that it could not be solved.
bool RunSystem::solveunit(std::uint32_t k, std::span<double> u)
{
    if (!m_sparse || !plainfactors()) return false;
    std::vector<double> e(a.rows, 0.0);
    e[k - 1] = 1.0;
    return m_lu.solve(e, u);
}

// Works upward from the scaling vector v.s, which must be filled already: inventory, characterised
// results, normalised results and the weighted index, each level using the one before. Vectors
// above the asked level are left alone.
void RunSystem::levels(std::uint8_t level, LevelVectors& v) const
{
    if (level >= 2) {
        v.g.assign(b.rows, 0.0);
        b.multiply(bvalues, v.s, v.g);
    }
    if (level >= 3) {
        v.h.assign(q.rows, 0.0);
        q.multiply(qvalues, v.g, v.h);
    }
    if (level >= 4) {
        // With a totals set the normalisation values are derived by characterising the set's
        // flows; otherwise the family's own values are taken.
        if (totalset) {
            v.N.assign(q.rows, 0.0);
            q.multiply(qvalues, totals.column(tvalues), v.N);
        } else {
            v.N = familyvalues.column(nvalues);
        }
        v.n.assign(q.rows, 0.0);
        // A category whose normalisation value is 0 keeps a normalised result of 0 instead of a
        // division by zero. With h = 6 and N = 2, n is 3, and a weight of 0.5 adds 1.5 to the
        // index.
        for (std::uint32_t c = 0; c < q.rows; ++c)
            if (v.N[c] != 0) v.n[c] = v.h[c] / v.N[c];
    }
    if (level >= 5) {
        const std::vector<double> w = weights.column(wvalues);
        // The sum and both factors are in single precision, so the order of the categories can
        // affect the last digits.
        float sum = 0;
        for (std::uint32_t c = 0; c < q.rows; ++c) sum += static_cast<float>(w[c]) * static_cast<float>(v.n[c]);
        v.w = sum;
    }
}

// --- RunTrans ----------------------------------------------------------------------------

RunTrans::RunTrans()
{
    // The sizes below and the plans of RunSystem are read from trans, so its dimensions and
    // technology must be in place first.
    if (trans == nullptr || !trans->dimensioned || !trans->technologybuilt) throw ENotExecuted("Prior method not executed");
    for (Tnummatrix* m : {&demands, &technologymatrix, &interventionmatrix, &characterisationmatrix}) m->setstorageform(2);
    sizematrix(demands, trans->rows, trans->input.alternatives);
    sizematrix(technologymatrix, trans->rows, trans->columns);
    sizematrix(interventionmatrix, trans->input.environmentalflows, trans->columns);
    sizematrix(characterisationmatrix, trans->categories, trans->input.environmentalflows);
    sizevector(normalisationtotals, trans->input.environmentalflows);
    sizevector(weights, trans->categories);
    m_system = std::make_unique<RunSystem>(*trans);
}

// --- RunLevels ---------------------------------------------------------------------------

void storevector(Tnumvector& target, const std::vector<double>& values)
{
    // Writes only the nonzero values; the other elements rest on what sizevector leaves in them.
    const auto n = static_cast<std::uint32_t>(values.size());
    sizevector(target, n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (values[i] != 0) target.setelement(i + 1, values[i]);
}

// Stores the levels up to the asked one. Higher levels keep what they held before, so they are
// current only if cleared or stored separately.
void RunLevels::storelevels(std::uint8_t level, const LevelVectors& v)
{
    storevector(scaling, v.s);
    if (level >= 2) storevector(inventory, v.g);
    if (level >= 3) storevector(characterised, v.h);
    if (level >= 4) {
        storevector(normalisationvalues, v.N);
        storevector(normalised, v.n);
    }
    if (level >= 5) weightedindex = v.w;
}

// Empties the five vectors and sets the index to 0, so that nothing of an earlier run remains in
// levels a later one does not reach.
void RunLevels::clearlevels()
{
    for (Tnumvector* m : {&scaling, &inventory, &characterised, &normalisationvalues, &normalised}) m->clear();
    weightedindex = 0;
}

}  // namespace calc::detail
