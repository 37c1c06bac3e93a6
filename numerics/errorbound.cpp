// numerics/errorbound.cpp
#include "numerics/errorbound.h"

#include "numerics/cancel.h"
#include "numerics/detail/drawkeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace numerics {

using detail::CscMatrix;

double singlestep(double v)
{
    const float magnitude = std::fabs(static_cast<float>(v));
    if (magnitude == 0 || !std::isfinite(magnitude)) return 0;
    // The step is 2^(e - 23) for a single of exponent e (2^-149 below the normal range): read from
    // its bits, as a step is asked for every entry of A.
    const auto exponent = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(magnitude) >> 23);
    return std::bit_cast<double>((exponent == 0 ? 1023 - 149 : exponent + 1023 - 150) << 52);
}

std::uint32_t structural_rank(const CscMatrix& a)
{
    const auto rows = static_cast<std::size_t>(std::max<CscMatrix::index>(a.rows, 0));
    const auto columns = static_cast<std::size_t>(std::max<CscMatrix::index>(a.columns, 0));
    std::vector<std::int64_t> rowmatch(rows, -1), columnmatch(columns, -1);
    std::uint32_t matched = 0;
    // Most columns of a technology matrix meet a row of their own at once.
    for (std::size_t j = 0; j < columns; ++j)
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
            const auto r = static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)]);
            if (a.values[static_cast<std::size_t>(p)] == 0 || rowmatch[r] >= 0) continue;
            rowmatch[r] = static_cast<std::int64_t>(j);
            columnmatch[j] = static_cast<std::int64_t>(r);
            ++matched;
            break;
        }
    // The others by a breadth-first search along alternating paths, each to a free row if any.
    std::vector<std::int64_t> parent(columns, -1), rowfrom(rows, -1);
    std::vector<std::size_t> seen(rows, 0), queue;
    std::size_t stamp = 0;
    for (std::size_t start = 0; start < columns; ++start) {
        if (columnmatch[start] >= 0) continue;
        ++stamp;
        queue.assign(1, start);
        std::int64_t freerow = -1;
        for (std::size_t q = 0; q < queue.size() && freerow < 0; ++q) {
            const std::size_t j = queue[q];
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
                const auto r = static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)]);
                if (a.values[static_cast<std::size_t>(p)] == 0 || seen[r] == stamp) continue;
                seen[r] = stamp;
                rowfrom[r] = static_cast<std::int64_t>(j);
                if (rowmatch[r] < 0) {
                    freerow = static_cast<std::int64_t>(r);
                    break;
                }
                const auto next = static_cast<std::size_t>(rowmatch[r]);
                parent[next] = static_cast<std::int64_t>(j);
                queue.push_back(next);
            }
        }
        if (freerow < 0) continue;
        // Flip the path: each column on it takes the row the search reached it from.
        auto r = static_cast<std::size_t>(freerow);
        while (true) {
            const auto j = static_cast<std::size_t>(rowfrom[r]);
            const std::int64_t previous = columnmatch[j];
            rowmatch[r] = static_cast<std::int64_t>(j);
            columnmatch[j] = static_cast<std::int64_t>(r);
            if (j == start) break;
            r = static_cast<std::size_t>(previous);
        }
        ++matched;
    }
    return matched;
}

namespace {

// A demand is told where its estimate passes a third of the share: an estimate from two draws may
// read a run's move low by that much.
constexpr double toldmargin = 3;
// The mixtures of every demand tell that nothing moves below a tenth of that: a mixture may cancel
// one demand's move in one draw, seldom by a tenth in both.
constexpr double screenmargin = 10;
// The finer step of the second new solve, and the first: a move that does not shrink with the
// step is multiplied up as one that does.
constexpr double finestep = 1.0 / 32;

// The move of every stored entry of A D in one draw: `step` of its single step, up or down.
std::vector<double> entrymoves(const CscMatrix& a, double step, const detail::DrawKeys& keys, std::uint64_t draw)
{
    std::vector<double> moves(a.values.size());
    for (std::size_t p = 0; p < moves.size(); ++p)
        moves[p] = detail::DrawKeys::sign(keys.entry[p], draw) * step * singlestep(a.values[p]);
    return moves;
}

// Products with the moves of the entries, dA: out := dA x (x per column, out per row), or dA^T y.
void moveproduct(const CscMatrix& a, const std::vector<double>& moves, std::span<const double> x, std::span<double> out)
{
    std::fill(out.begin(), out.end(), 0.0);
    for (std::size_t j = 0; j < static_cast<std::size_t>(a.columns); ++j) {
        if (x[j] == 0) continue;
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
            out[static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)])] += moves[static_cast<std::size_t>(p)] * x[j];
    }
}

void movetransposed(const CscMatrix& a, const std::vector<double>& moves, std::span<const double> y, std::span<double> out)
{
    for (std::size_t j = 0; j < static_cast<std::size_t>(a.columns); ++j) {
        double sum = 0;
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
            sum += moves[static_cast<std::size_t>(p)] * y[static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)])];
        out[j] = sum;
    }
}

double largestof(const std::vector<double>& v)
{
    double largest = 0;
    for (const double x : v) largest = std::max(largest, std::fabs(x));
    return largest;
}

// One random mixture of the moves of every demand to first order, in the runs of the rescaled
// columns: the demands' moves weighed by random signs over their largest runs, for one draw of the
// moves of the stored entries. Per demand y moves by M (df - dA y), and a generalised inverse's
// answer also by (I - M A D) dA^T M^T y and M M^T dA^T r (r the residual).
struct Mixture {
    std::uint64_t draw = 0;
    std::vector<double> moves;            // of the entries of A D
    std::vector<double> runs, demand;     // the weighed runs (per column) and demand moves (per row)
    std::vector<double> residual;         // the weighed residuals (per row)
    bool anyresidual = false;
};

// The largest run move of a mixture (of the columns as shown: D times the rescaled runs), or a
// negative value where a product failed.
double mixedmove(const CscMatrix& a, std::span<const long double> scale, Mixture& x, AnswerRoute& route)
{
    const auto m = static_cast<std::size_t>(a.rows), n = static_cast<std::size_t>(a.columns);
    std::vector<double> w(m), z(n), t(m), u(n), v(m), mv(n);
    moveproduct(a, x.moves, x.runs, w);
    for (std::size_t i = 0; i < m; ++i) w[i] = x.demand[i] - w[i];
    if (!route.apply(w, z)) return -1;
    if (route.generalised) {
        if (!route.applytransposed(x.runs, t)) return -1;
        movetransposed(a, x.moves, t, u);
        a.multiply(u, v);
        if (!route.apply(v, mv)) return -1;
        for (std::size_t j = 0; j < n; ++j) z[j] += u[j] - mv[j];
        if (x.anyresidual) {
            movetransposed(a, x.moves, x.residual, u);
            if (!route.applytransposed(u, t) || !route.apply(t, mv)) return -1;
            for (std::size_t j = 0; j < n; ++j) z[j] += mv[j];
        }
    }
    double largest = 0;
    for (std::size_t j = 0; j < n; ++j) largest = std::max(largest, std::fabs(static_cast<double>(scale[j]) * z[j]));
    return std::isfinite(largest) ? largest : -1;
}

// Whether no demand's runs can move, to first order, by a thirtieth of the share: two mixtures of
// every demand, each below it.
bool nothingmoves(const CscMatrix& a, std::span<const long double> scale, std::size_t count,
                  const std::function<void(std::size_t, JudgedDemand&)>& demand, AnswerRoute& route, double share,
                  const detail::DrawKeys& keys)
{
    const auto m = static_cast<std::size_t>(a.rows), n = static_cast<std::size_t>(a.columns);
    Mixture mixtures[2];
    for (std::size_t d = 0; d < 2; ++d) {
        Mixture& x = mixtures[d];
        x.draw = d;
        x.moves = entrymoves(a, 1.0, keys, x.draw);
        x.runs.assign(n, 0.0);
        x.demand.assign(m, 0.0);
        x.residual.assign(m, 0.0);
    }
    JudgedDemand one;
    one.withresidual = route.generalised;
    for (std::size_t k = 0; k < count; ++k) {
        demand(k, one);
        const double largest = largestof(one.runs);
        if (largest == 0) continue;
        // A demand is weighed by a direction of what it asks.
        std::uint64_t asks = 0;
        for (const auto& [row, amount] : one.f) asks += keys.demandkey(row, amount);
        for (Mixture& x : mixtures) {
            const double weight = detail::DrawKeys::sign(asks, 16 + x.draw) / largest;
            for (std::size_t j = 0; j < n && j < one.runs.size(); ++j)
                if (one.runs[j] != 0) x.runs[j] += weight * one.runs[j] / static_cast<double>(scale[j]);
            for (const auto& [row, amount] : one.f)
                if (row < m) x.demand[row] += weight * detail::DrawKeys::sign(keys.demandkey(row, amount), x.draw) * singlestep(amount);
            for (std::size_t i = 0; i < m && i < one.residual.size(); ++i) {
                x.residual[i] += weight * one.residual[i];
                x.anyresidual = x.anyresidual || one.residual[i] != 0;
            }
        }
    }
    for (Mixture& x : mixtures) {
        const double largest = mixedmove(a, scale, x, route);
        if (largest < 0 || largest > share / (toldmargin * screenmargin)) return false;
    }
    return true;
}

}  // namespace

RoundingJudgement judge_rounding_moves(const CscMatrix& scaled, std::span<const long double> scale, std::size_t count,
                                       const std::function<void(std::size_t, JudgedDemand&)>& demand, AnswerRoute& route,
                                       double share, const std::function<bool()>& going,
                                       const std::vector<std::vector<double>>& nearby)
{
    RoundingJudgement judgement;
    const auto m = static_cast<std::size_t>(scaled.rows), n = static_cast<std::size_t>(scaled.columns);
    if (count == 0 || m == 0 || n == 0) {
        judgement.judged = true;
        return judgement;
    }
    const bool products = route.apply && (!route.generalised || route.applytransposed);
    const bool cut = route.generalised && route.rank < structural_rank(scaled);
    const detail::DrawKeys keys(scaled);
    if (products && !cut && nearby.empty() && nothingmoves(scaled, scale, count, demand, route, share, keys)) {
        judgement.judged = true;
        return judgement;
    }
    if (!route.resolve || !route.answer) return judgement;

    // Per demand: how far its runs moved (the largest move of a run), whether that tells, and the
    // runs that passed, by move. A random draw tells from a third of the share on (an estimate);
    // a nearby exact system is no estimate, and tells from the share itself.
    std::vector<double> largestmove(count, 0.0);
    std::vector<char> told(count, 0);
    std::vector<std::map<std::uint32_t, double>> moved(count);
    std::vector<double> y;
    std::vector<std::pair<std::uint32_t, double>> f;
    JudgedDemand one;
    bool solved = false;
    const double steps[] = {1.0, route.finevalues ? finestep : 1.0};
    for (std::size_t d = 0; d < 2 + nearby.size(); ++d) {
        if (going && !going()) return {};
        const std::uint64_t draw = 2 + d;
        const bool atrandom = d < 2;
        const double step = atrandom ? steps[d] : 1.0;
        const double limit = atrandom ? share / toldmargin : share;
        CscMatrix other = scaled;
        const std::vector<double> moves = atrandom ? entrymoves(scaled, step, keys, draw) : nearby[d - 2];
        for (std::size_t p = 0; p < moves.size() && p < other.values.size(); ++p) other.values[p] += moves[p];
        if (!route.resolve(other)) continue;
        solved = true;
        for (std::size_t k = 0; k < count; ++k) {
            // Each answer is a pass over the factors, seconds on a large database: a Cancel is
            // heard between two, and the poll (which counts a step) asked only then.
            if (going && stopasked() && !going()) return {};
            demand(k, one);
            const double largest = largestof(one.runs);
            if (largest == 0) continue;
            f = one.f;
            for (auto& [row, amount] : f) amount += detail::DrawKeys::sign(keys.demandkey(row, amount), draw) * step * singlestep(amount);
            if (!route.answer(f, y) || y.size() < n) continue;
            for (std::size_t j = 0; j < n; ++j) {
                // Against the runs shown: their rounding to single, times 32, stays far below
                // what is told.
                const double now = j < one.runs.size() ? one.runs[j] : 0.0;
                const double by = std::fabs(static_cast<double>(scale[j]) * y[j] - now) / step;
                if (!(by <= HUGE_VAL)) continue;
                largestmove[k] = std::max(largestmove[k], by);
                if (by <= limit * largest) continue;
                told[k] = 1;
                double& kept = moved[k][static_cast<std::uint32_t>(j)];
                kept = std::max(kept, by);
            }
        }
    }
    if (!solved || (going && !going())) return judgement;
    judgement.judged = true;
    for (std::size_t k = 0; k < count; ++k) {
        if (told[k] == 0) continue;
        demand(k, one);
        RoundingMove r;
        r.demand = k;
        r.largestrun = largestof(one.runs);
        r.move = largestmove[k];
        r.moved.assign(moved[k].begin(), moved[k].end());
        std::stable_sort(r.moved.begin(), r.moved.end(), [](const auto& x, const auto& z) { return x.second > z.second; });
        judgement.moved.push_back(std::move(r));
    }
    return judgement;
}

}  // namespace numerics
