// numerics/errorbound.h: whether the data as stored determine the answers of A x = f: how far the
// answers move when every stored entry of A and f moves within its rounding (one step of its
// single, up or down), judged on what the route that solved the system gives for such data, not
// on a bound over every singular value it keeps. A bound in the rounding unit takes in singular
// values that the stored singles do not resolve and that the computed answer does not follow
// (it calls answers undetermined that no step of the data moves), and no linear bound sees a
// value the route cut that a step of the data brings back. So the stored entries are moved at
// random, the route solves again, and the answers are compared (a statistical estimate after
// Kenney and Laub), with a margin for the estimate; a few products with the inverse the route
// already made tell first, at the cost of a solve or two, whether any answer can move at all.
#pragma once

#include "numerics/detail/sparsedeflated.h"
#include "numerics/detail/sparselu.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace numerics {

// One step of the single v: the distance from |v| to the next single away from zero (how far a
// stored entry may sit from the number it stands for); 0 for v = 0.
double singlestep(double v);

namespace detail {
struct DrawKeys;
}
// The moves of one draw of the stored data within their rounding, each entry and each demanded
// amount up or down by a direction drawn from what it is (detail/drawkeys.h), so that every order
// of the lists draws alike: every stored entry of A by `step` of its single step, and the amount
// of a demand on row `row` by one step.
std::vector<double> entrymoves(const detail::CscMatrix& a, double step, const detail::DrawKeys& keys, std::uint64_t draw);
double demandmove(const detail::DrawKeys& keys, std::uint32_t row, double amount, std::uint64_t draw);

// The most columns of A that can be matched to distinct rows through its entries: the rank of A
// for all values of its pattern but a few. A rank below it comes of values that cancel exactly
// (processes that make the same products in the same proportions, a loop that takes all it
// makes), which a step of one entry undoes.
std::uint32_t structural_rank(const detail::CscMatrix& a);

// The route that solved A D y = f (D the column factors, powers of two; the runs shown are D y),
// as the judgement uses it.
struct AnswerRoute {
    // Products with M, the inverse or generalised inverse of A D that the answers come from:
    // out := M in (in per row, out per column) and out := M^T in. False when a product failed.
    // Without them the answers are compared after a new solve whatever they are.
    std::function<bool(std::span<const double> in, std::span<double> out)> apply, applytransposed;
    // M is a generalised inverse: an answer moves with the null space and the residual as well.
    bool generalised = false;
    // The rank the route found A D to have (a generalised inverse only).
    std::uint32_t rank = 0;
    // The same route on A D with other values on its pattern (false where it found no answer);
    // `answer` then gives its y for a demand f (rows 0-based, the amounts given).
    std::function<bool(const detail::CscMatrix& scaled)> resolve;
    std::function<bool(std::span<const std::pair<std::uint32_t, double>> f, std::vector<double>& y)> answer;
    // Why the last `resolve` found no answer, in the route's words (empty: it said nothing).
    std::function<std::string()> refusal;
    // Where set, the new solves run side by side, each group of them with its answers in a child
    // process, as many as `processors`; the judgement is the same either way.
    detail::RunTogether together;
    std::uint32_t processors = 1;
    // The route takes values between two singles (it works in double or wider): a move can then be
    // asked of a fraction of a step.
    bool finevalues = true;
};

// A demand of the system as the judgement reads it.
struct JudgedDemand {
    std::vector<std::pair<std::uint32_t, double>> f;   // rows 0-based, amounts as stored
    std::vector<double> runs;                          // per column, as shown (D y)
    // Of a least-squares answer that leaves rows unmet, where asked (`withresidual`): f - A D y of
    // the route's own answer, per row. Empty where the answer meets the demand.
    bool withresidual = false;
    std::vector<double> residual;
};

// A demand whose shown runs the rounding of the stored entries moves by more than the share asked
// of its largest run.
struct RoundingMove {
    std::size_t demand = 0;
    double largestrun = 0;
    double move = 0;   // the estimate of how far a run can move, the largest over the runs
    // The runs (columns 0-based) whose estimate passes the share, by it, the largest first.
    std::vector<std::pair<std::uint32_t, double>> moved;
};

struct RoundingJudgement {
    bool judged = false;   // false: `going` said stop, or no new solve of the route succeeded
    std::vector<RoundingMove> moved;
    std::string refusal;   // the words of the last new solve the route refused, where it said any
};

// Judges the `count` demands that `demand` gives one at a time (twice or three times each), of A D
// as the route took it (`scaled`, whose values are the stored singles times D) with its column
// factors `scale`. A demand is told where the estimate of how far its runs move passes a third of
// `share` of its largest run: the estimate is the largest move of two new solves, one with every
// entry moved by a whole step, and one with every entry moved by a 32nd of a step (where the route
// takes such values) times 32, as rounding scales; an answer that moves as far whatever the size
// of the step is no rounding of determined data. Where the route gives products with its inverse,
// two random mixtures of every demand's move, to first order, tell first whether any answer can
// move by a thirtieth of the share; where none can, no new solve is made. A generalised inverse
// whose rank is below the structural rank of A is solved anew all the same: what it cut, a step of
// the data brings back. Each of `nearby` (a move per stored entry of `scaled`, within a few steps)
// takes the data onto a system the rounding cannot tell from them that cancels exactly, or nearly
// so (a loop that takes all it makes, processes making the same products in the same
// proportions): steps of the data land there now and then, and a route that drops a value at
// once as it reaches zero answers otherwise there than a little away. Each is solved too, as a
// whole step, and none is left to the products. `going` is asked between the solves.
RoundingJudgement judge_rounding_moves(const detail::CscMatrix& scaled, std::span<const long double> scale,
                                       std::size_t count, const std::function<void(std::size_t, JudgedDemand&)>& demand,
                                       AnswerRoute& route, double share = 1e-2,
                                       const std::function<bool()>& going = {},
                                       const std::vector<std::vector<double>>& nearby = {});

}  // namespace numerics
