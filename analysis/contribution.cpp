// analysis/contribution.cpp
#include "analysis/contribution.h"

#include "calc/factorcache.h"
#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "model/simplelists.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// Reads a 1-based element as single precision and gives 0 outside the vector, so an item past the
// end of a result vector counts as no contribution instead of an invalid access.
float element(const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length ? static_cast<float>(v.getelement(i)) : 0.0F; }

bool tablewithprocesses(const Groupings& g) { return g.processes && !g.stages; }

// The index space of a table: economic flow k, column j (or stage), environmental flow i,
// category c; a dimension that is not ticked has size 1 and index 0. A row's key numbers its
// indices in this nesting order, so rows sorted by key are in the order of the nested sums.
struct KeySpace {
    // The sizes act as divisors in indices(), so none may be 0 when a key is decoded.
    std::uint64_t k = 1, j = 1, i = 1, c = 1;
    std::uint64_t size() const { return k * j * i * c; }
    // With sizes k=2, j=3, i=4, c=1 the 0-based indices (1, 2, 3, 0) give ((1*3+2)*4+3)*1+0 = 23,
    // the last of the 24 keys.
    std::uint64_t key(std::uint64_t kk, std::uint64_t jj, std::uint64_t ii, std::uint64_t cc) const
    {
        return ((kk * j + jj) * i + ii) * c + cc;
    }
    struct Indices {
        std::uint32_t k, j, i, c;   // 0-based
    };
    // Undoes key() by peeling off the innermost dimension first, so the two must change together.
    // For sizes 2, 3, 4, 1 the key 23 gives c = 0, i = 23 % 4 = 3, then 5 % 3 = 2 for j and 5 / 3
    // = 1 for k.
    Indices indices(std::uint64_t key) const
    {
        Indices x{};
        x.c = static_cast<std::uint32_t>(key % c);
        key /= c;
        x.i = static_cast<std::uint32_t>(key % i);
        key /= i;
        x.j = static_cast<std::uint32_t>(key % j);
        x.k = static_cast<std::uint32_t>(key / j);
        return x;
    }
};

// The grouping accumulator: each term, formed in extended precision, is added to its row's
// sum held in single precision, so every partial sum is rounded as a single. Small key spaces
// are summed in place, large ones (process by flow tables) by hash.
class Accumulator {
public:
    explicit Accumulator(std::uint64_t space)
    {
        // Up to 2^22 = 4,194,304 keys get a slot each. Above that both arrays stay empty, and an
        // empty m_dense is what makes add() and rows() use the hash map.
        if (space <= (std::uint64_t{1} << 22)) {
            m_dense.assign(space, 0.0F);
            m_touched.assign(space, 0);
        }
    }
    void add(std::uint64_t key, long double term)
    {
        if (!m_dense.empty()) {
            float& sum = m_dense[key];
            // The addition runs in extended precision and is rounded once per term. The sum
            // therefore depends on the order in which terms arrive, and reordering the loops that
            // call add() can change the last digits.
            sum = static_cast<float>(sum + term);
            // A separate flag is needed because a sum of 0 does not mean an untouched row: terms
            // of +2 and -2 cancel, yet the key was reached and is still listed, once.
            if (m_touched[key] == 0) {
                m_touched[key] = 1;
                m_keys.push_back(key);
            }
            return;
        }
        // The first access creates the entry with 0, so presence in the map does the work that
        // m_touched does for the dense store.
        float& sum = m_sparse[key];
        sum = static_cast<float>(sum + term);
    }
    // The rows in key order.
    std::vector<std::pair<std::uint64_t, float>> rows() const
    {
        std::vector<std::pair<std::uint64_t, float>> out;
        if (!m_dense.empty()) {
            out.reserve(m_keys.size());
            for (const std::uint64_t key : m_keys) out.emplace_back(key, m_dense[key]);
        } else {
            out.assign(m_sparse.begin(), m_sparse.end());
        }
        // Neither store yields its keys in ascending order. The binary search that fills the cells
        // in decomposecontribution depends on this sort.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }

private:
    std::vector<float> m_dense;
    std::vector<char> m_touched;
    std::vector<std::uint64_t> m_keys;
    std::unordered_map<std::uint64_t, float> m_sparse;
};

// Column k of the inverse of A (the economic flow k), as the engine keeps it in single
// precision: one solve with the engine's factors, or the column the engine computed.
std::vector<float> inversecolumn(std::uint32_t k)
{
    const std::uint32_t n = trans->columns;
    std::vector<float> column(n + 1, 0.0F);
    const FactorCache& lu = results->factors();
    // The factors serve only a square system whose columns each have a scale. Otherwise, or when
    // the solve fails, the stored inverse is read further down.
    if (lu.factorised() && lu.size() == trans->rows && trans->rows == n && results->columnscale.length >= n) {
        std::vector<double> b(n, 0.0), x(n, 0.0);
        // The right-hand side is the unit vector of flow k, whose solution is column k of the
        // inverse. k is 1-based and must lie in 1..n.
        b[k - 1] = 1.0;
        // The solution still belongs to the scaled matrix: where column j was scaled by 0.5, a
        // solved value of 4 stands for 4 * 0.5 = 2 in the inverse of A.
        if (lu.solve(b, x)) {
            // The factors belong to A with its columns scaled: A^-1 = D (A D)^-1.
            for (std::uint32_t j = 1; j <= n; ++j)
                if (x[j - 1] != 0)
                    column[j] = static_cast<float>(static_cast<float>(x[j - 1]) * results->columnscale.readelement(j));
            return column;
        }
    }
    // A column beyond the used ones leaves the result all zero, so flow k then adds no terms.
    const Tnummatrix& inverse = results->inverse;
    if (k <= inverse.usedcolumns)
        inverse.forEachInColumn(k, [&](std::uint32_t j, std::uint32_t, long double v) {
            if (j <= n) column[j] = static_cast<float>(v);
        });
    return column;
}

// B by columns, made once per calculation: the entries of column j with their rows ascending.
struct Columns {
    // Indexed by the 1-based column: the entries of column j stand at start[j] up to but not
    // including start[j + 1]. Slot 0 is unused.
    std::vector<std::uint32_t> start;   // columns + 2
    std::vector<std::uint32_t> row;
    std::vector<float> value;
};

// A counting sort in two passes: count the entries per column, turn the counts into offsets, then
// place the entries. Both passes must skip exactly the same entries, or the offsets no longer
// match what is written.
Columns bycolumns(const Tnummatrix& m, std::uint32_t columns)
{
    Columns out;
    out.start.assign(columns + 2, 0);
    m.forEachEntry([&](std::uint32_t, std::uint32_t j, long double v) {
        // Counted one slot ahead, so that the running sum below turns counts into beginnings.
        // Counts of 2, 0 and 1 for three columns become start[1..4] = 0, 2, 2, 3, where column 2
        // is an empty range.
        if (j <= columns && v != 0) ++out.start[j + 1];
    });
    for (std::uint32_t j = 1; j <= columns; ++j) out.start[j + 1] += out.start[j];
    out.row.resize(out.start[columns + 1]);
    out.value.resize(out.start[columns + 1]);
    // The next free position of each column. It is a copy, because start must keep the beginnings
    // while these advance.
    std::vector<std::uint32_t> next(out.start.begin(), out.start.end() - 1);
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {   // rows ascending
        if (j > columns || v == 0) return;
        const std::uint32_t at = next[j]++;
        out.row[at] = i;
        out.value[at] = static_cast<float>(v);
    });
    return out;
}

// The terms of one table, generated for one alternative after another.
class TermGenerator {
public:
    TermGenerator(const ContributionChoice& choice, const ContributionNames& names) : m_choice(choice)
    {
        const Groupings& g = choice.groupings;
        m_columns = trans->columns;
        m_flows = trans->input.environmentalflows;
        // Level 1 is split by economic flow whether or not that grouping is ticked, as
        // labelheadings and labels() assume too.
        m_space.k = g.economicflows || choice.level == 1 ? trans->rows : 1;
        // A stage count of 0 still gives size 1, which keeps the keys decodable.
        if (choice.level >= 2 && g.processes) m_space.j = g.stages ? std::max<std::uint32_t>(names.stagecount, 1) : m_columns;
        if (choice.level >= 3 && g.envflows) m_space.i = std::max<std::uint32_t>(m_flows, 1);
        if (choice.level == 5 && g.categories) m_space.c = std::max<std::uint32_t>(trans->categories, 1);
        if (g.stages) {
            // The stage number of each column, 1-based; columnterms leaves out a column whose
            // number is 0 or beyond the stage count.
            m_stage.assign(m_columns + 1, 0);
            for (std::uint32_t j = 1; j <= m_columns; ++j) m_stage[j] = trans->getcolumnstage(j);
        }
        // Levels 3 to 5 run through whole columns of B, while level 2 needs just the row of the
        // decomposed flow, so each prepares only its own form.
        if (choice.level >= 3) m_b = bycolumns(trans->interventionmatrix, m_columns);
        if (choice.level == 2) {
            m_brow.assign(m_columns + 1, 0.0F);
            if (choice.item <= trans->interventionmatrix.usedrows)
                trans->interventionmatrix.forEachInRow(choice.item, [&](std::uint32_t, std::uint32_t j, long double v) {
                    if (j <= m_columns) m_brow[j] = static_cast<float>(v);
                });
        }
    }

    const KeySpace& space() const { return m_space; }

    // The combinations with a term for the alternative solved last, summed by row.
    Accumulator terms() const
    {
        Accumulator acc(m_space.size());
        const Groupings& g = m_choice.groupings;
        // Above level 1 a table without any grouping has no label to tell rows apart, so it gets
        // no rows.
        if (!g.economicflows && !g.processes && !g.envflows && !g.categories && m_choice.level != 1) return acc;
        prepare();
        const Tnumvector& f = trans->finaldemand;
        if (m_choice.level == 1 || g.economicflows) {
            // Only the economic flows with demand have non-zero terms.
            for (std::uint32_t k = 1; k <= trans->rows && k <= f.length; ++k) {
                // Splitting by economic flow costs one inverse column per flow with demand. The
                // terms inv(j, k) f(k) add up over k to the scaling factor s(j), apart from
                // rounding: inverse entries 0.5 and 2 with demands 4 and 1 give 2 + 2 = 4.
                const float fk = f.readelement(k);
                if (fk == 0) continue;
                const std::vector<float> column = inversecolumn(k);
                if (m_choice.level == 1) {
                    // On level 1 the item is the column whose scaling factor is decomposed, so one
                    // element of the inverse column is the whole term.
                    if (m_choice.item <= m_columns) acc.add(k - 1, static_cast<long double>(column[m_choice.item]) * fk);
                    continue;
                }
                std::vector<long double> weight(m_columns + 1, 0.0L);
                for (std::uint32_t j = 1; j <= m_columns; ++j) weight[j] = static_cast<long double>(column[j]) * fk;
                columnterms(acc, k - 1, weight);
            }
            return acc;
        }
        std::vector<long double> weight(m_columns + 1, 0.0L);
        // Without the split by economic flow the solved scaling factors are the weights
        // themselves, and everything falls under k = 0. They are those of the latest solve, so
        // terms() has to run before another alternative is solved.
        for (std::uint32_t j = 1; j <= m_columns; ++j) weight[j] = element(results->scaling, j);
        columnterms(acc, 0, weight);
        return acc;
    }

    // The label cells of a row, in the order of the label columns.
    std::vector<std::string> labels(std::uint64_t key, const ContributionNames& names) const
    {
        const Groupings& g = m_choice.groupings;
        const KeySpace::Indices x = m_space.indices(key);
        std::vector<std::string> cells;
        // Key indices are 0-based and the name lookups 1-based, hence the + 1 here and below. The
        // conditions and their order must match labelheadings, or cells end up under the wrong
        // heading.
        if (m_choice.level == 1 || g.economicflows) cells.push_back(trans->getrowdisplayname(x.k + 1));
        if (m_choice.level == 1) return cells;
        if (g.processes)
            cells.push_back(g.stages ? names.facts('S', static_cast<std::int32_t>(x.j + 1)).displayname
                                     : trans->getcolumndisplayname(x.j + 1));
        if (m_choice.level >= 3 && g.envflows) cells.push_back(names.facts('E', static_cast<std::int32_t>(x.i + 1)).displayname);
        if (m_choice.level == 5 && g.categories) cells.push_back(trans->getcategorydisplayname(x.c + 1));
        return cells;
    }

private:
    // The factors of the level that do not depend on the alternative: Q(c0, i) (divided by
    // N(c0) on level 4), and on level 5 W(c) / N(c) Q(c, i) by flow. A category whose
    // normalisation value is 0 contributes nothing.
    void prepare() const
    {
        const int level = m_choice.level;
        if (level == 3 || level == 4) {
            // Refilled with zeros before the early return below, so a normalisation value of 0 or
            // a category without a stored row leaves no factor, and columnterms adds nothing.
            m_q.assign(m_flows + 1, 0.0L);
            const std::uint32_t c0 = m_choice.item;
            const long double n = level == 4 ? element(results->normalisationvalues, c0) : 1.0L;
            if (n == 0 || c0 > trans->characterisationmatrix.usedrows) return;
            trans->characterisationmatrix.forEachInRow(c0, [&](std::uint32_t, std::uint32_t i, long double v) {
                // With Q = 3 and N = 6 the factor on level 4 is 0.5; level 3 takes Q undivided.
                if (i <= m_flows) m_q[i] = level == 4 ? static_cast<long double>(static_cast<float>(v)) / n : v;
            });
        } else if (level == 5) {
            // Held by flow, so columnterms visits only the categories a flow actually has. The
            // assignment also empties the lists of an earlier call, which would otherwise be
            // counted twice.
            m_qc.assign(m_flows + 1, {});
            trans->characterisationmatrix.forEachEntry([&](std::uint32_t c, std::uint32_t i, long double v) {
                const long double n = element(results->normalisationvalues, c);
                if (i > m_flows || n == 0 || v == 0) return;
                // For W = 0.5, N = 10 and Q = 20 the factor is 0.5 / 10 * 20 = 1. A weight of 0
                // still stores a pair, so its row is reached with the value 0.
                m_qc[i].emplace_back(c, element(trans->weights, c) / n * v);
            });
        }
    }

    // The terms of every column j with its weight (s(j), or inv(j, k) f(k)).
    void columnterms(Accumulator& acc, std::uint64_t k, const std::vector<long double>& weight) const
    {
        const Groupings& g = m_choice.groupings;
        // Decides only whether progress is shown; the sums are the same either way. With economic
        // flows ticked this function runs once per flow with demand, and so does the task.
        const bool aggregate = g.stages && m_choice.alternative != 0 && (m_choice.level == 2 || m_choice.level == 3) &&
                               !(m_choice.level == 3 && g.economicflows && g.envflows);
        std::unique_ptr<ProgressTask> task;
        if (aggregate) {
            task = std::make_unique<ProgressTask>("Aggregating stages");
            (*task)->startsteps(m_columns);
        }
        for (std::uint32_t j = 1; j <= m_columns; ++j) {
            // Stepped before any column is skipped, so that the count reaches m_columns.
            if (task) (*task)->step();
            const long double w = weight[j];
            if (w == 0) continue;
            std::uint64_t jj = 0;
            if (g.processes) {
                if (g.stages) {
                    // A column without a valid stage is left out altogether, so the rows of a
                    // stage table can add up to less than the decomposed total.
                    if (m_stage[j] == 0 || m_stage[j] > m_space.j) continue;
                    jj = m_stage[j] - 1;
                } else {
                    jj = j - 1;
                }
            }
            if (m_choice.level == 2) {
                if (m_brow[j] != 0) acc.add(m_space.key(k, jj, 0, 0), static_cast<long double>(m_brow[j]) * w);
                continue;
            }
            for (std::uint32_t at = m_b.start[j]; at < m_b.start[j + 1]; ++at) {
                const std::uint32_t i = m_b.row[at];
                // Rows of the matrix past the environmental flows have no slot in m_q or m_qc.
                if (i > m_flows) continue;
                const long double bw = static_cast<long double>(m_b.value[at]) * w;
                // A grouping that is not ticked sends its terms to index 0, where they share a key
                // and are summed into one row.
                const std::uint64_t ii = g.envflows ? i - 1 : 0;
                if (m_choice.level == 5) {
                    // One inventory term spreads over the flow's categories: separate rows when
                    // categories are ticked, otherwise one weighted sum.
                    for (const auto& [c, factor] : m_qc[i])
                        acc.add(m_space.key(k, jj, ii, g.categories ? c - 1 : 0), factor * bw);
                } else if (m_q[i] != 0) {
                    acc.add(m_space.key(k, jj, ii, 0), m_q[i] * bw);
                }
            }
        }
        if (task) task->finish();
    }

    // A reference, not a copy: the choice passed to the constructor must outlive the generator.
    const ContributionChoice& m_choice;
    KeySpace m_space;
    std::uint32_t m_columns = 0;
    std::uint32_t m_flows = 0;
    std::vector<std::uint32_t> m_stage;
    std::vector<float> m_brow;
    Columns m_b;
    // Working storage that prepare() refills on each call of terms(), although both are const. One
    // generator must therefore not run two such calls at the same time.
    mutable std::vector<long double> m_q;
    mutable std::vector<std::vector<std::pair<std::uint32_t, long double>>> m_qc;
};

}  // namespace

ContributionNames projectcontributionnames()
{
    ContributionNames names;
    // Without a stage list the count is 0, which groupingstate turns into a stage option that is
    // not offered.
    names.stagecount = stages != nullptr ? static_cast<std::uint32_t>(stages->count) : 0;
    return names;
}

Groupings groupingsof(std::string_view letters)
{
    Groupings g;
    for (const char l : letters) {
        g.economicflows |= l == 'E';
        // "S" sets both flags, because a stage table is a process table with its columns gathered
        // by stage: "ES" gives economicflows, processes and stages. Other letters are ignored.
        g.processes |= l == 'P' || l == 'S';
        g.stages |= l == 'S';
        g.envflows |= l == 'V';
        g.categories |= l == 'C';
    }
    return g;
}

GroupingState groupingstate(int level, const Groupings& ticked, std::uint32_t alternative, std::uint32_t referenceflows,
                            std::uint32_t stagecount, bool familywithtotalset)
{
    GroupingState state;
    // For one alternative with a single reference flow this split would repeat the total in one
    // row, so it needs at least two flows or the table of all alternatives.
    state.economicflows = alternative == 0 || referenceflows > 1;
    state.stages = ticked.processes && stagecount > 1;
    // A tick on an option that is not available counts as not ticked.
    const bool economic = ticked.economicflows && state.economicflows;
    // Totals need environmental flows as the only label column. A row key is then simply the flow
    // number minus 1, which decomposecontribution relies on when it merges the totals into the
    // rows.
    state.withtotals = level == 4 && !economic && !ticked.processes && ticked.envflows && alternative == 0 &&
                       familywithtotalset;
    return state;
}

Groupings applygroupingstate(int level, Groupings ticked, const GroupingState& state)
{
    if (!state.economicflows || level == 1) ticked.economicflows = false;
    if (level == 1) ticked.processes = false;
    // Must follow the line that clears processes: on level 1 with processes and stages ticked,
    // processes goes first and stages then falls with it.
    if (!state.stages || !ticked.processes) ticked.stages = false;
    if (level < 3) ticked.envflows = false;
    if (level < 5) ticked.categories = false;
    return ticked;
}

std::uint32_t referenceflowcount(std::uint32_t a)
{
    // 0, which stands for all alternatives, and numbers past the active ones have no reference
    // flows of their own.
    if (a == 0 || a > trans->activealternatives) return 0;
    const SystemInput& in = trans->input;
    const auto x = static_cast<std::uint32_t>(trans->alternativeitem(a));
    std::uint32_t n = 0;
    // Counts the non-zero entries in the alternative's column. A missing matrix or a column
    // outside the used ones adds nothing.
    auto count = [&n, x](const Tnummatrix* m) {
        if (m != nullptr && x >= 1 && x <= m->usedcolumns)
            m->forEachInColumn(x, [&n](std::uint32_t, std::uint32_t, long double v) { n += v != 0 ? 1 : 0; });
    };
    if (in.blockA11) count(in.fmatrix);
    if (in.blockA22) count(in.ymatrix);
    return n;
}

std::vector<std::string> labelheadings(int level, const Groupings& g)
{
    // The length of this list becomes the table's number of label columns, so its conditions must
    // stay in step with TermGenerator::labels.
    if (level == 1) return {"Economic flow"};
    std::vector<std::string> h;
    if (g.economicflows) h.emplace_back("Economic flow");
    if (g.processes) h.emplace_back(g.stages ? "Stage" : "Process");
    if (level >= 3 && g.envflows) {
        // The weighting tab has always headed this table so; printed output relies on it.
        const bool misspelt = level == 5 && g.categories && !g.economicflows && !g.processes;
        h.emplace_back(misspelt ? "Environmetal flow" : "Environmental flow");
    }
    if (level == 5 && g.categories) h.emplace_back("Category");
    return h;
}

std::vector<std::string> contributionheadings(const ContributionChoice& choice, const std::string& unit)
{
    std::vector<std::string> h = labelheadings(choice.level, choice.groupings);
    if (choice.alternative != 0) {
        h.push_back("Value (" + unit + ")");
        h.emplace_back("Contribution (%)");
        return h;
    }
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) h.push_back(trans->getalternativedisplayname(a));
    // Stands after all the alternatives: with one label column and three alternatives its 0-based
    // index is 1 + 3 = 4, the column where decomposecontribution writes the shares.
    if (choice.level == 4 && choice.withtotals) h.emplace_back("Category total");
    return h;
}

float decomposedvalue(int level, std::uint32_t item)
{
    switch (level) {
    case 1: return element(results->scaling, item);
    case 2: return element(results->inventory, item);
    case 3: return element(results->characterised, item);
    case 4: return element(results->normalised, item);
    // Level 5 has a single value, so the item is ignored. The vector's first element takes
    // precedence over the separate scalar.
    default: return results->weightedindexvector.length >= 1 ? element(results->weightedindexvector, 1) : results->weightedindex;
    }
}

// For one alternative nothing is solved here: the results must already hold that alternative. For
// all alternatives each one is solved in turn, which overwrites the shared results and leaves them
// at the last one tried.
ContributionTable decomposecontribution(const ContributionChoice& choice, const ContributionNames& names,
                                        const std::string& unit)
{
    ContributionTable table;
    const std::vector<std::string> headings = contributionheadings(choice, unit);
    table.labelcolumns = static_cast<int>(labelheadings(choice.level, choice.groupings).size());
    ContributionRows rows(headings, table.labelcolumns, choice.limit);
    const TermGenerator generator(choice, names);

    if (choice.alternative != 0) {
        const float total = decomposedvalue(choice.level, choice.item);
        // "All" is the whole decomposed, also where the limit leaves rows out.
        rows.closewithwhole();
        // rows() returns its own copy, which the loop keeps alive after the temporary accumulator
        // is gone; returning a reference to a member instead would leave the loop reading freed
        // memory.
        if (total != 0)   // T = 0: the headings only, nothing divides by it
            for (const auto& [key, x] : generator.terms().rows())
                if (rows.offer(x, total)) rows.addrow(generator.labels(key, names), x, total);
        table.grid = rows.finish(false);
        table.datarows = rows.datarows();
        table.drawable = rows.drawable();
        table.keptpercent = rows.keptpercent();
        table.structure = choice.level >= 2 && tablewithprocesses(choice.groupings);
        return table;
    }

    // All alternatives: each alternative's rows are kept by key; the table has the rows of
    // every key some alternative reached, in key order, and a cell for every alternative.
    struct Column {
        // In ascending key order, as the binary search below requires.
        std::vector<std::pair<std::uint64_t, float>> rows;
        float total = 0;
    };
    std::vector<Column> done;
    std::string failure;
    // A report of the solves (a demand that drops out) comes after the progress window.
    const HeldReports held;
    {
        ProgressTask task(results->solveprogresstext(1));
        task->showcancel();
        task->startsteps(trans->activealternatives);
        for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) {
            task->setmessage(results->solveprogresstext(a));
            try {
                results->solve(a);
            } catch (const std::exception& e) {
                results->solved = 0;   // a half-done solve must not pass for a solution
                failure = e.what();
                break;
            }
            task->step();
            // A solve can also end without a solution and without raising; the loop then stops
            // with an empty failure text and an incomplete table.
            if (results->solved == 0) break;
            Column column;
            // Total and rows are taken before the next solve replaces the results they come from.
            column.total = decomposedvalue(choice.level, choice.item);
            // With a total of 0 no rows are kept, and the alternative's cells read 0 in rows that
            // others reached.
            if (column.total != 0) column.rows = generator.terms().rows();
            done.push_back(std::move(column));
            // Tested after the column is stored, so a cancel during the last alternative still
            // leaves a complete table.
            if (task->cancelled() || task->taskcancelled()) break;
        }
        table.complete = done.size() == trans->activealternatives;
        if (table.complete) task.finish();
    }
    // The union of the keys of all alternatives: {0, 4} and {4, 7} become the rows 0, 4 and 7, and
    // the second alternative gets the value 0 in row 0.
    std::vector<std::uint64_t> keys;
    for (const Column& column : done)
        for (const auto& row : column.rows) keys.push_back(row.first);
    // The composition of the category total itself, by environmental flow.
    std::vector<float> categorytotal;
    // Presumes that withtotals was set under the rule in groupingstate. With further groupings a
    // key would no longer be a flow index into categorytotal.
    const bool withtotals = choice.level == 4 && choice.withtotals && !done.empty();
    if (withtotals) {
        const std::uint32_t c0 = choice.item;
        const std::int32_t item = trans->categoryitem(c0);
        // Item numbers are 1-based. A category without a total gets 0, and its shares then stay 0
        // without a division.
        const float m = item >= 1 && static_cast<std::size_t>(item) <= trans->input.familytotals.size()
                            ? trans->input.familytotals[static_cast<std::size_t>(item - 1)] : 0.0F;
        categorytotal.assign(generator.space().i, 0.0F);
        if (m != 0 && c0 <= trans->characterisationmatrix.usedrows)
            trans->characterisationmatrix.forEachInRow(c0, [&](std::uint32_t, std::uint32_t i, long double q) {
                if (i > categorytotal.size()) return;
                // The flow's percentage of the category total: a factor of 2, a normalisation
                // total of 5 and a category total of 40 give 100 * 2 * 5 / 40 = 25.
                const float p = static_cast<float>(100.0L * q * element(trans->normalisationtotals, i) / m);
                categorytotal[i - 1] = p;
                // A flow that matters to the total gets a row even when no alternative reaches it.
                if (p != 0) keys.push_back(i - 1);
            });
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (std::size_t r = 0; r < keys.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        const std::vector<std::string> labels = generator.labels(keys[r], names);
        for (std::uint32_t a = 1; a <= done.size(); ++a) {
            const Column& column = done[a - 1];
            const auto at = std::lower_bound(column.rows.begin(), column.rows.end(), keys[r],
                                             [](const auto& row, std::uint64_t key) { return row.first < key; });
            // lower_bound finds the first key that is not smaller, so equality has to be checked
            // before the value is used.
            const float x = at != column.rows.end() && at->first == keys[r] ? at->second : 0.0F;
            // The labels go in with the first alternative only; the other cells of the row pass an
            // empty list.
            rows.addcell(row, a == 1 ? labels : std::vector<std::string>{}, a, x, column.total);
        }
        if (withtotals) {
            // The limit applies to the size of the share, whatever its sign: with a limit of 5 a
            // share of -3 is shown as 0, while its row stays.
            float p = categorytotal[keys[r]];
            if (std::fabs(p) < static_cast<float>(choice.limit)) p = 0;
            rows.addextracell(row, table.labelcolumns + static_cast<int>(trans->activealternatives), p);
        }
    }
    table.grid = rows.finish(true);
    table.datarows = table.grid.RowCount() - 1;
    table.failure = failure;
    return table;
}

// Works from the cell texts of the finished table, so the chart shows the values as rounded there.
// labelcolumns must be the count the table was made with.
ContributionChart contributionchart(const GridData& grid, int labelcolumns, bool allalternatives, float keptpercent)
{
    ContributionChart chart;
    chart.pie = !allalternatives;
    // The item labels that begin the row's label cells, joined by `separator`.
    const auto itemlabels = [&](int r, const char* separator) {
        std::string text;
        for (int c = 0; c < labelcolumns; ++c) {
            const std::string label = itemlabelprefix(grid.Cells[c][r]);
            // Skipped before a separator is added, so an empty label leaves no stray blank between
            // the others.
            if (label.empty()) continue;
            text += (text.empty() ? "" : separator) + label;
        }
        return text;
    };
    const auto number = [](const std::string& text) {
        // A text that is not a number counts as 0, so the values stay aligned with their labels.
        const std::optional<float> v = parse_num(text, '.');
        return v ? *v : 0.0F;
    };
    if (!allalternatives) {
        const int last = grid.RowCount() - 1;   // the closing row
        for (int r = 1; r < last; ++r) {
            // labelcolumns is the index of the value column, and the one after it holds the
            // percentage.
            chart.values.push_back(number(grid.Cells[labelcolumns + 1][r]));
            chart.labels.push_back(itemlabels(r, ""));
        }
        // The rows the limit left out: what the kept ones lack of the whole, rounded as the
        // table rounds a percentage.
        const float kept = static_cast<float>(std::nearbyint(keptpercent));
        // 92.4 percent kept rounds to 92 and leaves a slice of 8, whereas 99.6 rounds to 100 and
        // gets no slice.
        if (last >= 1 && kept < 100) {
            chart.values.push_back(100 - kept);
            chart.labels.emplace_back("other");
        }
        return chart;
    }
    for (int r = 1; r < grid.RowCount(); ++r) {
        std::vector<float> parts;
        // Runs to the last column, so a category total, where the table has one, becomes a further
        // part after the alternatives.
        for (int c = labelcolumns; c < grid.ColCount(); ++c) parts.push_back(number(grid.Cells[c][r]));
        chart.parts.push_back(std::move(parts));
        chart.labels.push_back(itemlabels(r, " "));
    }
    return chart;
}
