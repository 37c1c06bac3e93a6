// numerics/errorbound.cpp
#include "numerics/errorbound.h"

#include "numerics/cancel.h"
#include "numerics/detail/drawkeys.h"
#include "numerics/detail/vectorbytes.h"
#include "numerics/errors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <string>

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

std::vector<double> entrymoves(const CscMatrix& a, double step, const detail::DrawKeys& keys, std::uint64_t draw)
{
    // A pass over every entry of a database on every solve: the sign goes straight into the bits
    // of the step (a power of two, exact), as DrawKeys::sign() would give it.
    const std::uint64_t drawn = detail::DrawKeys::drawkey(draw);
    std::vector<double> moves(a.values.size());
    for (std::size_t p = 0; p < moves.size(); ++p) {
        const std::uint64_t down = ~(detail::mixed(keys.entry[p] ^ drawn) >> 63) << 63;
        moves[p] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(step * singlestep(a.values[p])) | down);
    }
    return moves;
}

double demandmove(const detail::DrawKeys& keys, std::uint32_t row, double amount, std::uint64_t draw)
{
    return detail::DrawKeys::sign(keys.demandkey(row, amount), draw) * singlestep(amount);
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
                if (row < m) x.demand[row] += weight * demandmove(keys, row, amount, x.draw);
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

// What one new solve of the judgement told: per demand, how far its runs moved (the largest
// move of a run) and the runs that passed their limit, by move.
struct DrawOutcome {
    bool solved = false;
    std::string refusal;   // why the route found no answer, in its words (empty: none said)
    std::vector<double> largestmove;
    std::vector<std::vector<std::pair<std::uint32_t, double>>> moved;
};

// The draws and what they share: draws 0 and 1 move every stored entry at random (a whole step,
// and a fine one where the route takes such values), the others take the data to a nearby
// exact system.
struct Draws {
    const CscMatrix& scaled;
    std::span<const long double> scale;
    std::size_t count;
    const std::function<void(std::size_t, JudgedDemand&)>& demand;
    AnswerRoute& route;
    double share;
    const std::vector<std::vector<double>>& nearby;
    const detail::DrawKeys keys;
    // Each demand as `demand` gives it, the same in every draw: asked once where all of them fit
    // in some 128 MB beside the rest, else again in each draw.
    mutable std::vector<std::optional<JudgedDemand>> given{};

    std::size_t size() const { return 2 + nearby.size(); }

    void keepdemands()
    {
        const auto lines = static_cast<double>(scaled.rows + scaled.columns);
        if (static_cast<double>(count) * lines <= double(1 << 24)) given.resize(count);
    }
    const JudgedDemand& demandof(std::size_t k, JudgedDemand& scratch) const
    {
        if (k >= given.size()) {
            demand(k, scratch);
            return scratch;
        }
        if (!given[k]) {
            given[k].emplace();
            demand(k, *given[k]);
        }
        return *given[k];
    }

    // Draw d solved anew and every demand answered and compared on it; nothing where `going`
    // said stop between two answers.
    std::optional<DrawOutcome> judge(std::size_t d, const std::function<bool()>& going) const
    {
        const auto n = static_cast<std::size_t>(scaled.columns);
        const std::uint64_t draw = 2 + d;
        const bool atrandom = d < 2;
        // A random draw tells from a third of the share on (an estimate); a nearby exact system
        // is no estimate, and tells from the share itself.
        const double step = atrandom ? (d == 1 && route.finevalues ? finestep : 1.0) : 1.0;
        const double limit = atrandom ? share / toldmargin : share;
        DrawOutcome outcome;
        CscMatrix other = scaled;
        const std::vector<double> moves = atrandom ? entrymoves(scaled, step, keys, draw) : nearby[d - 2];
        for (std::size_t p = 0; p < moves.size() && p < other.values.size(); ++p) other.values[p] += moves[p];
        if (!route.resolve(other)) {
            if (route.refusal) outcome.refusal = route.refusal();
            return outcome;
        }
        outcome.solved = true;
        outcome.largestmove.assign(count, 0.0);
        outcome.moved.resize(count);
        std::vector<double> y;
        std::vector<std::pair<std::uint32_t, double>> f;
        JudgedDemand scratch;
        std::map<std::uint32_t, double> moved;
        for (std::size_t k = 0; k < count; ++k) {
            // Each answer is a pass over the factors, seconds on a large database: a Cancel is
            // heard between two, and the poll (which counts a step) asked only then.
            if (going && stopasked() && !going()) return std::nullopt;
            const JudgedDemand& one = demandof(k, scratch);
            const double largest = largestof(one.runs);
            if (largest == 0) continue;
            f = one.f;
            for (auto& [row, amount] : f) amount += step * demandmove(keys, row, amount, draw);
            if (!route.answer(f, y) || y.size() < n) continue;
            moved.clear();
            for (std::size_t j = 0; j < n; ++j) {
                // Against the runs shown: their rounding to single, times 32, stays far below
                // what is told.
                const double now = j < one.runs.size() ? one.runs[j] : 0.0;
                const double by = std::fabs(static_cast<double>(scale[j]) * y[j] - now) / step;
                if (!(by <= HUGE_VAL)) continue;
                outcome.largestmove[k] = std::max(outcome.largestmove[k], by);
                if (by <= limit * largest) continue;
                double& kept = moved[static_cast<std::uint32_t>(j)];
                kept = std::max(kept, by);
            }
            outcome.moved[k].assign(moved.begin(), moved.end());
        }
        return outcome;
    }

    // The outcomes of the draws from `first` to `last`, as bytes for the way back from a child.
    std::string judgeapart(std::size_t first, std::size_t last) const
    {
        std::string bytes;
        for (std::size_t d = first; d < last; ++d) {
            const DrawOutcome outcome = *judge(d, {});
            detail::putvector(bytes, std::vector<char>(outcome.refusal.begin(), outcome.refusal.end()));
            detail::putvector(bytes, std::vector<double>{outcome.solved ? 1.0 : 0.0});
            detail::putvector(bytes, outcome.largestmove);
            std::vector<double> flat;
            for (std::size_t k = 0; k < outcome.moved.size(); ++k)
                for (const auto& [j, by] : outcome.moved[k]) flat.insert(flat.end(), {static_cast<double>(k), static_cast<double>(j), by});
            detail::putvector(bytes, flat);
        }
        return bytes;
    }

    // The outcomes judgeapart() sent back, in order; false where the bytes hold no such.
    bool takeapart(const std::string& bytes, std::size_t draws, std::vector<DrawOutcome>& out) const
    {
        const auto never = [] { return false; };
        std::size_t at = 0;
        std::vector<char> words;
        std::vector<double> flag, flat;
        for (std::size_t d = 0; d < draws; ++d) {
            DrawOutcome outcome;
            if (!detail::takevector(bytes, at, words, never) || !detail::takevector(bytes, at, flag, never) ||
                !detail::takevector(bytes, at, outcome.largestmove, never) || !detail::takevector(bytes, at, flat, never) ||
                flag.size() != 1 || flat.size() % 3 != 0)
                return false;
            outcome.refusal.assign(words.begin(), words.end());
            outcome.solved = flag[0] != 0;
            if (outcome.solved && outcome.largestmove.size() != count) return false;
            outcome.moved.resize(outcome.solved ? count : 0);
            for (std::size_t e = 0; e < flat.size(); e += 3) {
                const auto k = static_cast<std::size_t>(flat[e]);
                if (k >= outcome.moved.size()) return false;
                outcome.moved[k].emplace_back(static_cast<std::uint32_t>(flat[e + 1]), flat[e + 2]);
            }
            out.push_back(std::move(outcome));
        }
        return at == bytes.size();
    }
};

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
    Draws draws{scaled, scale, count, demand, route, share, nearby, detail::DrawKeys(scaled)};
    if (products && !cut && nearby.empty() && nothingmoves(scaled, scale, count, demand, route, share, draws.keys)) {
        judgement.judged = true;
        return judgement;
    }
    if (!route.resolve || !route.answer) return judgement;
    draws.keepdemands();

    std::vector<DrawOutcome> outcomes;
    const std::size_t groups = route.together ? std::min<std::size_t>(draws.size(), route.processors) : 1;
    bool apart = false;
    if (groups > 1) {
        // Each draw is a solve of its own: side by side, each group of them in a child process,
        // the demands asked here once for all of them.
        if (going && !going()) return {};
        JudgedDemand scratch;
        for (std::size_t k = 0; k < draws.given.size(); ++k) {
            if (going && stopasked() && !going()) return {};
            draws.demandof(k, scratch);
        }
        std::vector<detail::ApartWork> works;
        std::vector<std::size_t> first(groups + 1);
        for (std::size_t g = 0; g <= groups; ++g) first[g] = draws.size() * g / groups;
        for (std::size_t g = 0; g < groups; ++g)
            works.push_back([&draws, from = first[g], to = first[g + 1]](const std::function<void(double)>&) {
                return draws.judgeapart(from, to);
            });
        const double most = static_cast<double>(first[1] + 1) * (4096 + 64 + static_cast<double>(count) * (16 + 24.0 * static_cast<double>(n)));
        const std::optional<std::vector<std::string>> got = route.together(works, most);
        // Asked once more either way: a stop the children's wait heard becomes the task's own.
        const bool goingon = !going || going();
        if (!got || !goingon) return {};
        // Where no process could be started for them, they are solved here.
        apart = !got->empty();
        for (std::size_t g = 0; g < groups && apart; ++g)
            if (got->size() != groups || !draws.takeapart((*got)[g], first[g + 1] - first[g], outcomes))
                throw EInvalidOp("the new solves of the judgement came back damaged");
    }
    if (!apart) {
        for (std::size_t d = 0; d < draws.size(); ++d) {
            if (going && !going()) return {};
            std::optional<DrawOutcome> outcome = draws.judge(d, going);
            if (!outcome) return {};
            outcomes.push_back(std::move(*outcome));
        }
    }

    std::vector<double> largestmove(count, 0.0);
    std::vector<std::map<std::uint32_t, double>> moved(count);
    bool solved = false;
    for (const DrawOutcome& outcome : outcomes) {
        if (!outcome.solved) {
            if (!outcome.refusal.empty()) judgement.refusal = outcome.refusal;
            continue;
        }
        solved = true;
        for (std::size_t k = 0; k < count; ++k) {
            largestmove[k] = std::max(largestmove[k], outcome.largestmove[k]);
            for (const auto& [j, by] : outcome.moved[k]) {
                double& kept = moved[k][j];
                kept = std::max(kept, by);
            }
        }
    }
    if (!solved || (going && !going())) return judgement;
    judgement.judged = true;
    JudgedDemand scratch;
    for (std::size_t k = 0; k < count; ++k) {
        if (moved[k].empty()) continue;
        const JudgedDemand& one = draws.demandof(k, scratch);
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
