// numerics/rowgaps.h: the rows of A x = f that an answer x leaves unmet beyond what rounding can
// leave on them: the rounding of the work that gave x (of the decomposition or stored inverse,
// block by block of A, as a decomposition takes the blocks apart one by one) and of the data as
// stored (a step of each single of f, which a least-squares fit spreads over the rows of its
// block, and of the row's own terms). Each row is judged against its own terms as well: a gap is
// a gap from a thousandth of what its supply and demand would add up to if none cancelled.
#pragma once

#include "numerics/detail/sparselu.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace numerics {

// A row (0-based) whose supply misses its demand.
struct RowGap {
    std::uint32_t row = 0;
    long double supplied = 0, demanded = 0;
    // The gap over what the answer could move the row by (the row's norm times the norm of the
    // runs of its block): which of the rows is told first, in any unit.
    long double weight = 0;
    // The gap over the sum of the magnitudes of the row's supply and demand terms (1: nothing of
    // it is met).
    long double share = 1;
};

// What the rounding of the work and of the stored data can leave on the supply of each row of A
// (the columns as the work took them, rescaled), worked out once for every demand.
class RowRounding {
public:
    // Runs that carry eps times the condition of rounding themselves (an inverse stored in single,
    // the normal equations): a row's supply moves by eps times the condition, the row's norm and
    // the norm of the runs of its block.
    static RowRounding forward(const detail::CscMatrix& a, long double eps, long double condition);
    // Runs from a backward-stable decomposition (reflections and rotations) of the columns of `a`,
    // balanced first (`balanced`: by powers of two near 1 / their norms) or not: the answer of a
    // matrix within eps max(m, n) of the norm of the columns it took apart, block by block. A supply
    // moves by that times the norm of the runs of those columns, whatever the condition (a run moved
    // along a small singular value barely moves A y), and a least-squares gap by eps (1 + 2
    // condition) times the norm of the block's f besides, as the range of the values kept turns.
    // Runs of 1e8 times the condition would call a row they leave wholly unmet rounding. The
    // condition is that of the values the decomposition kept; eps of extended precision.
    // `eps`: the relative rounding of the answers (of extended precision for a decomposition in it,
    // of double for one in double).
    static RowRounding backward(const detail::CscMatrix& a, bool balanced, long double condition,
                                long double eps = 0x1p-64L);

    // The route that gave y: its least-squares answers x := M g (g per row, x per column) and
    // b := M^T v (v per column, b per row); false where it gave none.
    struct Route {
        std::function<bool(std::span<const long double> g, std::vector<long double>& x)> answer;
        std::function<bool(std::span<const long double> v, std::vector<long double>& b)> transposed;
    };

    // The rows whose supply a y misses f beyond their own terms and beyond what rounding can leave
    // on them (y the runs of the columns of `a`, f per row). Rows marked in `leftout` (0-based) are
    // not judged. With the route, what a step of the stored data moves each row by is worked out
    // row by row, through the route on two draws of steps of every entry of A and f (a step of
    // 1E9 EUR demanded beside 100 kWh moves the kWh row by its coupling to the EUR row, some 1E-6
    // of the step, not by the whole of it); without it, by the norm of the demand of the block,
    // which a least-squares fit spreads over the rows of the block at the most.
    std::vector<RowGap> unmet(const detail::CscMatrix& a, std::span<const long double> y, std::span<const long double> f,
                              std::span<const char> leftout = {}, const Route* route = nullptr) const;

private:
    long double m_eps = 0;
    long double m_condition = 0;
    bool m_backward = false;
    std::vector<long double> m_balance;            // per column; empty where not balanced
    std::vector<std::uint32_t> m_rowblock, m_columnblock;
    std::vector<long double> m_columnsnorm;        // per block, squared
    std::vector<std::uint32_t> m_rows, m_columns;  // per block
};

}  // namespace numerics
