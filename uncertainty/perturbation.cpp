// uncertainty/perturbation.cpp
#include "uncertainty/perturbation.h"

#include "calc/derivatives.h"
#include "calc/perturbed.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "model/categories.h"
#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "uncertainty/detail/keptfactors.h"
#include "uncertainty/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Computes multipliers, the relative change of a result per relative change of one input element,
// and presents them as a list, a matrix or a bar chart. calculatemultipliers runs a Calculation
// for each chosen item whose result is not 0 and hands the kept values to a Multipliers store.
// perturbationtable turns lookups in that store into cell text on demand, and perturbationchart
// reads this text back. The work rests on the globals trans and results, which must already hold
// the solved alternative. The threshold here counts in tenths: suppress 5 keeps sizes from about
// 0.5 upwards.
bool tabulated(float m, int suppress) { return std::fabs(m) >= static_cast<float>(suppress) * 0.1F; }

std::optional<float> deltaoftext(const std::string& text)
{
    const std::optional<float> x = parse_num(text, DecimalSeparator);
    // A step of 0 would divide by zero in the numerical multiplier, and -1 would remove the
    // element altogether. Written as !(x > -1), the test also rejects NaN.
    if (!x || *x == 0 || !(*x > -1)) return std::nullopt;
    return x;
}

// --- The tabulated multipliers ------------------------------------------------------------------

Multipliers::Multipliers(std::uint32_t columns, std::uint32_t rows, std::vector<Multiplier> kept, bool zeros,
                         std::uint32_t items)
    : m_columns(columns), m_rows(rows), m_buckets(std::uint64_t{columns} * items), m_bycolumn(std::move(kept)),
      m_withzeros(zeros)
{
    // A bucket is one column of one result item, numbered from 1 with the items one after another.
    // This order lets keptbefore, listrow and at use binary search.
    std::sort(m_bycolumn.begin(), m_bycolumn.end(), [this](const Multiplier& a, const Multiplier& b) {
        return bucket(a) != bucket(b) ? bucket(a) < bucket(b) : a.row < b.row;
    });
    // The size order is kept as indices, so the list and the matrix share one copy of the
    // multipliers. The stable sort leaves equal sizes in bucket and row order.
    m_bysize.resize(m_bycolumn.size());
    std::iota(m_bysize.begin(), m_bysize.end(), 0U);
    std::stable_sort(m_bysize.begin(), m_bysize.end(), [this](std::uint32_t a, std::uint32_t b) {
        return std::fabs(m_bycolumn[a].m) > std::fabs(m_bycolumn[b].m);
    });
}

std::uint64_t Multipliers::keptbefore(std::uint64_t b) const
{
    const auto it = std::lower_bound(m_bycolumn.begin(), m_bycolumn.end(), b,
                                     [this](const Multiplier& m, std::uint64_t x) { return bucket(m) < x; });
    return static_cast<std::uint64_t>(it - m_bycolumn.begin());
}

std::uint64_t Multipliers::zerosbefore(std::uint64_t b) const
{
    // The buckets before b have (b - 1) * m_rows places, and those without a kept multiplier are
    // zeros. This needs at most one kept multiplier per place, or the unsigned difference would
    // wrap.
    return m_withzeros ? (b - 1) * m_rows - keptbefore(b) : 0;
}

std::uint64_t Multipliers::listrows() const
{
    // With zeros, every place of every bucket is a list row, but the zeros are not stored; listrow
    // works out where each one lies.
    return m_withzeros ? m_buckets * m_rows : m_bycolumn.size();
}

Multiplier Multipliers::listrow(std::uint64_t r) const
{
    // Kept multipliers come first, largest size first; the zeros follow in bucket and row order.
    if (r < m_bysize.size()) return m_bycolumn[m_bysize[r]];
    if (r >= listrows()) throw ERangeError();
    // Zero number z lies in the last bucket whose zeros before it do not pass it, at the
    // (z - before + 1)th row that holds no kept multiplier.
    const std::uint64_t z = r - m_bysize.size();
    std::uint64_t lo = 1, hi = m_buckets;
    while (lo < hi) {
        // Rounding the middle up makes lo = mid always advance; rounded down, the loop would hang
        // at hi = lo + 1. A bucket without zeros is passed over, since the next one has the same
        // count before it.
        const std::uint64_t mid = lo + (hi - lo + 1) / 2;
        if (zerosbefore(mid) <= z) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    const std::uint64_t b = lo;
    const std::uint64_t wanted = z - zerosbefore(b) + 1;
    // Rows below kept row number x of the bucket that hold none: row(x) - 1 - x (0-based x).
    const Multiplier* begin = m_bycolumn.data() + keptbefore(b);
    const Multiplier* end = m_bycolumn.data() + keptbefore(b + 1);
    auto first = begin;
    auto last = end;
    while (first < last) {
        const auto mid = first + (last - first) / 2;
        // Example: with 5 rows and kept rows 2 and 3, the zeros are rows 1, 4 and 5. Both kept
        // rows have one missing row below them, so for wanted = 2 the search runs to the end,
        // before is 2 and the row is 2 + 2 = 4.
        const std::uint64_t missing = mid->row - 1 - static_cast<std::uint64_t>(mid - begin);
        if (missing >= wanted) {
            last = mid;
        } else {
            first = mid + 1;
        }
    }
    const auto before = static_cast<std::uint64_t>(first - begin);
    // Undoes the bucket number: with 3 columns, bucket 5 is column 4 % 3 + 1 = 2 of item 4 / 3 + 1
    // = 2.
    return {static_cast<std::uint32_t>((b - 1) % m_columns + 1), static_cast<std::uint32_t>(wanted + before), 0.0F,
            static_cast<std::uint32_t>((b - 1) / m_columns + 1)};
}

std::optional<float> Multipliers::at(std::uint32_t column, std::uint32_t row) const
{
    if (column == 0 || column > m_columns || row == 0 || row > m_rows) return std::nullopt;
    // The column serves directly as bucket number, so this looks among the multipliers of item 1,
    // where a calculation for a single item puts its own.
    const auto begin = m_bycolumn.begin() + static_cast<std::ptrdiff_t>(keptbefore(column));
    const auto end = m_bycolumn.begin() + static_cast<std::ptrdiff_t>(keptbefore(std::uint64_t{column} + 1));
    const auto it = std::lower_bound(begin, end, row, [](const Multiplier& m, std::uint32_t r) { return m.row < r; });
    if (it != end && it->row == row) return it->m;
    // A place without a kept multiplier is a true 0 when zeros are listed; otherwise it gives no
    // value, which the matrix shows as an empty cell.
    if (m_withzeros) return 0.0F;
    return std::nullopt;
}

std::pair<std::uint32_t, std::uint32_t> parametersize(int code)
{
    // Sizes come as (columns, rows). The totals and the weights are vectors and count as matrices
    // of one column, so the same bucket scheme serves all five codes.
    const Ttrans& t = *trans;
    const std::uint32_t flows = t.input.environmentalflows;
    switch (code) {
    case 1: return {t.columns, t.rows};
    case 2: return {t.columns, flows};
    case 3: return {t.categories, flows};
    case 4: return {1, flows};
    default: return {1, t.categories};
    }
}

// --- The calculation -------------------------------------------------------------------------

namespace {

// Indices are 1-based, and an index outside the vector reads as 0, so a vector that is shorter or
// not filled needs no check by the callers.
double at(const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length ? static_cast<double>(v.readelement(i)) : 0.0; }

double resultof(int level, std::uint32_t item)
{
    switch (level) {
    case 1: return at(results->scaling, item);
    case 2: return at(results->inventory, item);
    case 3: return at(results->characterised, item);
    case 4: return at(results->normalised, item);
    default: return results->weightedindex;
    }
}

bool hastotalset() { return trans->input.currentfamily != 0 && trans->input.totalset != 0; }

// The solved levels, from which the result of a perturbed B, Q, T or W follows without a solve:
// R is linear in the inventory, and a factor, a total or a weight changes one category's
// indicator or normalisation value (a total every category's).
class SolvedLevels {
public:
    // Copies the indicators, normalisation values and weights once, because a calculation asks for
    // a change per stored element. The index c - 1 in these vectors belongs to category c.
    SolvedLevels(int level, std::uint32_t item) : m_level(level), m_item(item), m_totalset(hastotalset())
    {
        const std::uint32_t categories = trans->categories;
        for (std::uint32_t c = 1; c <= categories; ++c) {
            m_h.push_back(at(results->characterised, c));
            m_N.push_back(at(results->normalisationvalues, c));
            m_W.push_back(at(trans->weights, c));
        }
    }

    // R' - R for the element (column, row) of matrix `code` multiplied by 1 + delta.
    double change(int code, std::uint32_t column, std::uint32_t row, double value, double delta,
                  const std::vector<double>& u) const
    {
        const double dp = value * delta;
        switch (code) {
        // Linear in the element, so the step cancels out later. With u = 2, value 3, step 0.1 and
        // scaling 4 the change is 2.4; over R = 12 times 0.1 that gives 2, the same as the
        // analytical 2 * 4 * 3 / 12.
        case 2: return row <= u.size() ? u[row - 1] * dp * at(results->scaling, column) : 0.0;
        case 3: return factorchange(column, row, dp);
        case 4: return totalchange(row, dp);
        // A weight enters the weighted index alone, multiplied by its category's normalised
        // result, so lower levels do not move.
        default: return m_level == 5 ? dp * normalised(m_h[row - 1], m_N[row - 1]) : 0.0;
        }
    }

private:
    // A category with normalisation value 0 counts as 0 instead of dividing by zero, before the
    // change as well as after it.
    static double normalised(double h, double n) { return n != 0 ? h / n : 0.0; }
    double Q(std::uint32_t c, std::uint32_t e) const { return static_cast<double>(trans->characterisationmatrix.getelement(c, e)); }
    // Without a total set this is 0, so a changed factor moves the indicator but leaves the
    // normalisation value as it was.
    double T(std::uint32_t e) const { return m_totalset ? at(trans->normalisationtotals, e) : 0.0; }

    // The factor of category c for flow e changed by dq: h_c by dq g_e, with a total set N_c
    // by dq T_e.
    double factorchange(std::uint32_t c, std::uint32_t e, double dq) const
    {
        const double h = m_h[c - 1], n = m_N[c - 1];
        // Indicator and normalisation value can pull in opposite directions. With h = 10, n = 20,
        // dq = 0.5, an inventory of 4 and a total of 10, h2 is 12 and n2 is 25: the indicator
        // rises by 2, while the normalised result falls from 0.5 to 0.48.
        const double h2 = h + dq * at(results->inventory, e);
        const double n2 = n + dq * T(e);
        switch (m_level) {
        case 3: return c == m_item ? h2 - h : 0.0;
        case 4: return c == m_item ? normalised(h2, n2) - normalised(h, n) : 0.0;
        default: return m_W[c - 1] * (normalised(h2, n2) - normalised(h, n));
        }
    }

    // The total of flow e changed by dt: with a total set every N_c by Q(c, e) dt.
    double totalchange(std::uint32_t e, double dt) const
    {
        if (!m_totalset) return 0;
        double sum = 0;
        for (std::uint32_t c = 1; c <= m_h.size(); ++c) {
            // At level 4 just the chosen category counts. At level 5 the total shifts the
            // normalisation value of each category, so the weighted changes are summed.
            if (m_level == 4 && c != m_item) continue;
            const double h = m_h[c - 1], n = m_N[c - 1];
            const double d = normalised(h, n + Q(c, e) * dt) - normalised(h, n);
            sum += m_level == 4 ? d : m_W[c - 1] * d;
        }
        return sum;
    }

    int m_level;
    std::uint32_t m_item;
    bool m_totalset;
    std::vector<double> m_h, m_N, m_W;
};

// dR/dp of a Q, T or W element by the engine's routines (column, row of the parameter matrix).
double derivative(int level, std::uint32_t item, int code, std::uint32_t column, std::uint32_t row)
{
    const Ttrans& t = *trans;
    // The check that code is at most level, made in calculatemultipliers, is what lets the last
    // return of each case stand for level 5.
    switch (code) {
    case 3:
        if (level == 3) return t.dcharacteriseddcharacterisation(item, column, row);
        if (level == 4) return t.dnormaliseddcharacterisation(item, column, row);
        return t.dweighteddcharacterisation(column, row);
    case 4: return level == 4 ? t.dnormaliseddtotal(item, row) : t.dweighteddtotal(row);
    default: return t.dweighteddweight(row);
    }
}

// The stored elements of a parameter matrix of Q, T or W: (column, row, value).
std::vector<Multiplier> smallelements(int code)
{
    // Multiplier serves here as a plain triple: its m holds the element's own value, not yet a
    // multiplier.
    std::vector<Multiplier> elements;
    const Ttrans& t = *trans;
    if (code == 3) {
        t.characterisationmatrix.forEachEntry([&](std::uint32_t c, std::uint32_t e, long double q) {
            if (q != 0 && c <= t.categories) elements.push_back({c, e, static_cast<float>(q)});
        });
    } else {
        const Tnumvector& v = code == 4 ? t.normalisationtotals : t.weights;
        const std::uint32_t n = code == 4 ? t.input.environmentalflows : t.categories;
        for (std::uint32_t k = 1; k <= n && k <= v.length; ++k)
            if (v.isnonzero(k)) elements.push_back({1, k, static_cast<float>(v.readelement(k))});
    }
    return elements;
}

class Calculation {
public:
    // The choice and the poll are held by reference and must outlive this object; the loop in
    // calculatemultipliers keeps both alive around it.
    Calculation(const PerturbationChoice& choice, double r, CancelPoll& poll)
        : m_choice(choice), m_r(r), m_poll(poll)
    {
    }

    std::vector<Multiplier> kept;

    bool technology()
    {
        const Ttrans& t = *trans;
        const std::vector<double> lambda = resultadjoint(result());
        // m = -lambda_i s_j A(i, j) / R; a row whose lambda is 0, or a column whose scaling
        // factor is 0, has multipliers of 0 only, also numerically.
        struct Entry {
            std::uint32_t row, column;
            double a, m;
        };
        std::vector<Entry> entries;
        t.technologymatrix.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double a) {
            if (i > lambda.size() || j > t.columns) return;
            const double m = -lambda[i - 1] * at(results->scaling, j) * static_cast<double>(a) / m_r;
            // Entries with m = 0 are dropped before the numerical part, which saves the whole
            // solve for a row that has no others.
            if (m != 0) entries.push_back({i, j, static_cast<double>(a), m});
        });
        if (m_choice.settings.analytical) {
            for (const Entry& e : entries) keep(e.column, e.row, e.m);
            return !m_poll.step();
        }
        // Numerically, row by row (the entries come so): one solve gives A^-1(j, i) for every j.
        std::uint32_t rows = 0;
        // Entries of one row lie next to each other, so counting the changes of row number gives
        // the number of solves, which is also the number of progress steps.
        for (std::size_t k = 0; k < entries.size(); ++k) rows += k == 0 || entries[k].row != entries[k - 1].row ? 1 : 0;
        m_poll.startsteps(rows);
        const double delta = m_choice.settings.delta;
        uncertainty::detail::KeptFactors factors;
        std::vector<double> unit(t.rows, 0.0), u(t.rows, 0.0);
        std::size_t k = 0;
        while (k < entries.size()) {
            if (m_poll.step()) return false;
            const std::uint32_t i = entries[k].row;
            unit[i - 1] = 1;
            // The right-hand side is 1 at row i and 0 elsewhere, so u becomes column i of the
            // inverse. The 1 is taken back at once, or the next row would solve for the sum of two
            // unit vectors.
            const bool solved = factors.solve(unit, u, false);
            unit[i - 1] = 0;
            for (; k < entries.size() && entries[k].row == i; ++k) {
                const Entry& e = entries[k];
                // One solve serves all entries of the row, each reading its own element of u. If
                // the factors cannot solve, each entry gets a perturbed solve of its own.
                const std::optional<double> m = solved ? rankone(e.m, delta * e.a, u[e.column - 1]) : resolved(i, e.column);
                if (m) keep(e.column, i, *m);
            }
        }
        return true;
    }

    bool others()
    {
        const int code = m_choice.code;
        const std::vector<double> u = code == 2 ? flowweights(result()) : std::vector<double>{};
        const SolvedLevels levels(m_choice.level, m_choice.item);
        const double delta = m_choice.settings.delta;
        auto multiplier = [&](std::uint32_t column, std::uint32_t row, double value) {
            // The numerical multiplier is the change of R over R times the step; the analytical
            // one is the derivative times value over R. For code 2 the two agree but for rounding,
            // for a factor or total they can differ because it may sit in a denominator.
            if (!m_choice.settings.analytical) return levels.change(code, column, row, value, delta, u) / (m_r * delta);
            const double d = code == 2 ? (row <= u.size() ? u[row - 1] * at(results->scaling, column) : 0.0)
                                       : derivative(m_choice.level, m_choice.item, code, column, row);
            return d * value / m_r;
        };
        if (code == 2) {
            const Ttrans& t = *trans;
            t.interventionmatrix.forEachEntry([&](std::uint32_t e, std::uint32_t j, long double b) {
                // Weight 0 means the flow does not reach this result, so its elements would give
                // zero multipliers and are left out early.
                if (j <= t.columns && e <= u.size() && u[e - 1] != 0) keep(j, e, multiplier(j, e, static_cast<double>(b)));
            });
            return !m_poll.step();
        }
        for (const Multiplier& e : smallelements(code)) {
            if (m_poll.step()) return false;
            keep(e.column, e.row, multiplier(e.column, e.row, e.m));
        }
        return true;
    }

private:
    ResultChoice result() const
    {
        return {static_cast<std::uint8_t>(m_choice.level), m_choice.level == 5 ? 0U : m_choice.item};
    }

    void keep(std::uint32_t column, std::uint32_t row, double m)
    {
        // The tests work on the rounded float, the value that is stored and shown: a number too
        // small for a float has become 0 and is dropped, as are infinities and NaN.
        const auto x = static_cast<float>(m);
        if (x != 0 && std::isfinite(x) && tabulated(x, m_choice.settings.suppress))
            kept.push_back({column, row, x, m_choice.item});
    }

    // A(i, j) changed by da: R' - R = -lambda_i da s_j / (1 + da A^-1(j, i)), the analytical
    // change over the rank-one denominator. Nothing where the perturbed system is singular.
    static std::optional<double> rankone(double analytic, double da, double inverse)
    {
        const double denominator = 1 + da * inverse;
        if (std::fabs(denominator) < 1e-12) return std::nullopt;
        // Example: element 2, step 0.1 and inverse element 0.5 give a denominator of 1 + 0.2 * 0.5
        // = 1.1, so an analytical multiplier of -1 becomes about -0.909.
        return analytic / denominator;
    }

    // Without factors (a system the sparse LU cannot take): the engine's perturbed solve.
    std::optional<double> resolved(std::uint32_t row, std::uint32_t column)
    {
        // The perturbed objects are made for the first entry that needs them and reused for later
        // ones; most calculations never get here when the factors solve.
        if (!m_perturbed) {
            m_trans.emplace(perturbedtrans);
            m_results.emplace(perturbedresults);
            m_perturbed = true;
        }
        // recompute takes no step as an argument, so the chosen step goes through the session
        // setting for the scope of this call.
        const ScopedValue step(sessionsettings->perturbationdelta, m_choice.settings.delta);
        const auto level = static_cast<std::uint8_t>(m_choice.level);
        if (!perturbedresults->recompute(m_choice.alternative, 1, level, row, column)) return std::nullopt;
        double r2 = 0;
        switch (m_choice.level) {
        case 1: r2 = at(perturbedresults->scaling, m_choice.item); break;
        case 2: r2 = at(perturbedresults->inventory, m_choice.item); break;
        case 3: r2 = at(perturbedresults->characterised, m_choice.item); break;
        case 4: r2 = at(perturbedresults->normalised, m_choice.item); break;
        default: r2 = perturbedresults->weightedindex; break;
        }
        // Example: R = 10, a perturbed result of 10.5 and a step of 0.1 give 0.5 / (10 * 0.1) =
        // 0.5.
        return (r2 - m_r) / (m_r * m_choice.settings.delta);
    }

    const PerturbationChoice& m_choice;
    double m_r;
    CancelPoll& m_poll;
    bool m_perturbed = false;
    std::optional<OwnedGlobal<Tperturbedtrans>> m_trans;
    std::optional<OwnedGlobal<Tperturbedresults>> m_results;
};

}  // namespace

namespace {

// The items of a level: columns of the system, environmental flows, selected categories, the
// weighted index.
std::uint32_t levelitems(int level)
{
    switch (level) {
    case 1: return trans->columns;
    case 2: return trans->input.environmentalflows;
    case 3:
    case 4: return trans->categories;
    default: return 1;
    }
}

}  // namespace

PerturbationEnd calculatemultipliers(const PerturbationChoice& choice, Multipliers& out)
{
    // An input acts on the results of its own level and later ones, so code may not exceed level;
    // the heading arrays and the cases above count on these ranges.
    if (choice.level < 1 || choice.level > 5 || choice.code < 1 || choice.code > choice.level)
        throw EInvalidArgument();
    const auto [columns, rows] = parametersize(choice.code);
    // Any higher threshold excludes 0, so zeros are listed for suppress 0 alone.
    const bool zeros = choice.settings.suppress == 0;
    const bool every = choice.item == 0;
    const std::uint32_t items = every ? levelitems(choice.level) : 1;
    // Emptied first: after Cancel, or when the results are all 0, the caller holds an empty table
    // and not the multipliers of an earlier choice.
    out = Multipliers(columns, rows, {}, false, items);
    if (!trans->interventionbuilt) trans->buildinterventionmatrix();
    // Only a changed technology matrix is solved again; the other inputs change the levels of
    // the solved system.
    if (choice.code == 1 && !choice.settings.analytical) checkrunsystem(SystemRuns::perturbation);

    ProgressTask progress("Calculating multipliers");
    progress->showcancel();
    CancelPoll poll(*progress);
    std::vector<Multiplier> kept;
    bool any = false;
    for (std::uint32_t k = every ? 1 : choice.item; k <= (every ? items : choice.item); ++k) {
        PerturbationChoice one = choice;
        one.item = k;
        const double r = resultof(choice.level, k);
        // A multiplier is relative to the result and would divide by it, so items with result 0
        // are passed over. If that leaves none, the end is zeroresult.
        if (r == 0) continue;
        any = true;
        Calculation calculation(one, r, poll);
        const bool complete = choice.code == 1 ? calculation.technology() : calculation.others();
        if (!complete) return PerturbationEnd::cancelled;
        for (Multiplier& m : calculation.kept) {
            // A table for one item has a single block of buckets, so its multipliers go under item
            // 1 whatever the chosen number; keeping the real number would put them past the last
            // bucket.
            m.item = every ? k : 1;
            kept.push_back(m);
        }
    }
    if (!any) return PerturbationEnd::zeroresult;
    out = Multipliers(columns, rows, std::move(kept), zeros, items);
    progress.finish();
    return PerturbationEnd::done;
}

// --- The tables ----------------------------------------------------------------------------------

namespace {

const char* const levelitemheadings[] = {"Process", "Environmental flow", "Category", "Category", "Weighted index"};
const char* const columnheadings[] = {"Process", "Process", "Category", "Total", "Weighted index"};
const char* const rowheadings[] = {"Economic flow", "Environmental flow", "Environmental flow", "Environmental flow",
                                   "Category"};

std::string totalsetname()
{
    const std::int32_t set = trans->input.totalset;
    // The column of totals stays without a name when no total set is in use or the set is no
    // longer in the list.
    if (!hastotalset() || totals == nullptr || !totals->isitem(set)) return {};
    return totals->getdisplayname(set);
}

// The name of a column or row of the parameter matrix: its display name in the list, its
// label in the matrix headings.
std::string columnname(int code, std::uint32_t j, bool label)
{
    switch (code) {
    case 1:
    case 2: return label ? trans->getcolumnlabel(j) : trans->getcolumndisplayname(j);
    case 3: return label ? trans->getcategorylabel(j) : trans->getcategorydisplayname(j);
    case 4: return totalsetname();
    default: return "Weighted index";
    }
}

std::string rowname(int code, std::uint32_t k, bool label, const ItemFactsSource& facts)
{
    switch (code) {
    case 1: return label ? trans->getrowlabel(k) : trans->getrowdisplayname(k);
    case 5: return label ? trans->getcategorylabel(k) : trans->getcategorydisplayname(k);
    default: {
        const ItemFacts f = facts('E', static_cast<std::int32_t>(k));
        return label ? f.label : f.displayname;
    }
    }
}

// The display name of an item of a level.
std::string itemname(int level, std::uint32_t item, const ItemFactsSource& facts)
{
    switch (level) {
    case 1: return trans->getcolumndisplayname(item);
    case 2: return facts('E', static_cast<std::int32_t>(item)).displayname;
    case 3:
    case 4: return trans->getcategorydisplayname(item);
    default: return "Weighted index";
    }
}

}  // namespace

PerturbationTable perturbationtable(const PerturbationChoice& choice, std::shared_ptr<const Multipliers> multipliers,
                                    const ItemFactsSource& facts)
{
    PerturbationTable table;
    const int code = choice.code;
    MatrixTable& t = table.cells;
    if (choice.settings.matrix) {
        const auto [columns, rows] = parametersize(code);
        table.matrix = true;
        t.cols = static_cast<int>(columns) + 1;
        t.rows = static_cast<int>(rows) + 1;
        // Cells are made when asked for, so the function holds its own share of the multipliers
        // and a copy of facts and does not depend on the caller's variables.
        t.cell = [code, multipliers, facts](int col, int row) -> std::string {
            if (col == 0 && row == 0) return {};
            if (row == 0) return columnname(code, static_cast<std::uint32_t>(col), true);
            if (col == 0) return rowname(code, static_cast<std::uint32_t>(row), true, facts);
            if (multipliers == nullptr) return {};
            const std::optional<float> m = multipliers->at(static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row));
            return m ? numtostr(*m) : std::string();
        };
        return table;
    }
    std::vector<std::string> headings;
    if (choice.item == 0) headings.emplace_back(levelitemheadings[choice.level - 1]);
    headings.emplace_back(columnheadings[code - 1]);
    headings.emplace_back(rowheadings[code - 1]);
    headings.emplace_back("Multiplier");
    table.widths.assign(headings.size() - 1, 120);
    table.widths.push_back(64);
    t.cols = static_cast<int>(headings.size());
    // Without multipliers the list is its heading row alone; the cell function then has no data
    // row to look up and never reaches the null pointer.
    const std::uint64_t listed = multipliers != nullptr ? multipliers->listrows() : 0;
    // A grid counts its rows in an int: a larger list shows as many as it can.
    t.rows = static_cast<int>(std::min<std::uint64_t>(listed + 1, INT32_MAX));
    const int level = choice.level;
    const int first = choice.item == 0 ? 1 : 0;   // the level's item leads the list of every item
    t.cell = [code, level, first, multipliers, facts, headings](int col, int row) -> std::string {
        if (row == 0) return headings[static_cast<std::size_t>(col)];
        const Multiplier m = multipliers->listrow(static_cast<std::uint64_t>(row - 1));
        if (col < first) return itemname(level, m.item, facts);
        // Subtracting first lines both layouts up: with a leading item column, column 2 is the row
        // name, and without it column 1 is.
        switch (col - first) {
        case 0: return columnname(code, m.column, false);
        case 1: return rowname(code, m.row, false, facts);
        default: return numtostr(m.m);
        }
    };
    return table;
}

PerturbationChart perturbationchart(const MatrixTable& table)
{
    // Beyond this a bar is narrower than a pixel of any screen.
    constexpr int mostbars = 100'000;
    if (table.rows - 1 > mostbars) throw EInvalidArgument("Too many rows to show in a chart");
    PerturbationChart chart;
    const int last = table.cols - 1;
    for (int r = 1; r < table.rows; ++r) {
        // Reads the multiplier from the last column as displayed, so the bars match the rounded
        // figures in the list and not the stored ones.
        const float x = strtonum(table.cell(last, r));
        chart.values.push_back(x);
        chart.labels.push_back(itemlabelprefix(table.cell(0, r)) + itemlabelprefix(table.cols > 1 ? table.cell(1, r) : ""));
        chart.lower = std::min(chart.lower, x);
        chart.upper = std::max(chart.upper, x);
    }
    return chart;
}
