// numerics/rowgaps.cpp
#include "numerics/rowgaps.h"

#include "numerics/detail/blocksplit.h"
#include "numerics/solvers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace numerics {

namespace {

// A demanded row or not, each row is judged against its own terms: what its supply and demand
// would add up to if none cancelled (beside 100,000 kWh, 15 of 30 kg unsupplied is no rounding).
// A gap is told from a thousandth of them on, where the figures shown with three digits part.
constexpr long double owntolerance = 1e-3L;

// One step of a stored single, relatively: how far the stored data may sit from what was typed.
constexpr long double storedstep = FLT_EPSILON;
// The told rows whose moves under a step of the data are worked out row by row (a solve each).
constexpr std::size_t mostcoupled = 64;

}  // namespace

RowRounding RowRounding::forward(const detail::CscMatrix& a, long double eps, long double condition)
{
    RowRounding work;
    work.m_eps = eps;
    work.m_condition = condition;
    // The blocks of A that share no row and no column; a row or column without entries is a block
    // of its own.
    const detail::BlockSplit split = detail::splitblocks(a);
    auto count = static_cast<std::uint32_t>(split.rows.size());
    const auto own = [&count](std::int32_t block) { return block >= 0 ? static_cast<std::uint32_t>(block) : count++; };
    for (const std::int32_t block : split.rowblock) work.m_rowblock.push_back(own(block));
    for (const std::int32_t block : split.columnblock) work.m_columnblock.push_back(own(block));
    work.m_columnsnorm.assign(count, 0.0L);
    work.m_rows.assign(count, 0);
    work.m_columns.assign(count, 0);
    for (const std::uint32_t b : work.m_rowblock) ++work.m_rows[b];
    for (const std::uint32_t b : work.m_columnblock) ++work.m_columns[b];
    return work;
}

RowRounding RowRounding::backward(const detail::CscMatrix& a, bool balanced, long double condition, long double eps)
{
    RowRounding work = forward(a, eps, condition);
    work.m_backward = true;
    if (balanced) work.m_balance.assign(static_cast<std::size_t>(a.columns), 1.0L);
    for (std::size_t j = 0; j < static_cast<std::size_t>(a.columns); ++j) {
        if (balanced) {
            ColumnFactor factor;
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) factor.add(a.values[static_cast<std::size_t>(p)]);
            work.m_balance[j] = factor.factor_by(ColumnFactor::norm);
        }
        const long double d = balanced ? work.m_balance[j] : 1.0L;
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
            const long double v = a.values[static_cast<std::size_t>(p)] * d;
            work.m_columnsnorm[work.m_columnblock[j]] += v * v;
        }
    }
    return work;
}

std::vector<RowGap> RowRounding::unmet(const detail::CscMatrix& a, std::span<const long double> y,
                                       std::span<const long double> f, std::span<const char> leftout,
                                       const Answer& answer) const
{
    const auto m = static_cast<std::size_t>(a.rows);
    const std::size_t blocks = m_columnsnorm.size();
    std::vector<long double> supply(m, 0.0L), terms(m, 0.0L), rownorm(m, 0.0L);
    std::vector<long double> ynorm(blocks, 0.0L), fnorm(blocks, 0.0L), runsnorm(blocks, 0.0L);
    for (std::size_t r = 0; r < m && r < f.size(); ++r) fnorm[m_rowblock[r]] += f[r] * f[r];
    for (std::size_t j = 0; j < static_cast<std::size_t>(a.columns) && j < y.size(); ++j) {
        const std::uint32_t b = m_columnblock[j];
        ynorm[b] += y[j] * y[j];
        const long double z = m_balance.empty() ? y[j] : y[j] / m_balance[j];
        runsnorm[b] += z * z;
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
            const auto r = static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)]);
            const long double v = a.values[static_cast<std::size_t>(p)];
            supply[r] += v * y[j];
            terms[r] += std::fabs(v * y[j]);
            rownorm[r] += v * v;
        }
    }
    // Per told row, the rounding of the work, for the second look below.
    std::vector<RowGap> rows;
    std::vector<long double> workof;
    for (std::size_t r = 0; r < m; ++r) {
        if (r < leftout.size() && leftout[r] != 0) continue;
        const std::uint32_t b = m_rowblock[r];
        const long double reach = m_eps * std::max(m_rows[b], m_columns[b]);
        const long double fr = r < f.size() ? f[r] : 0.0L;
        const long double gap = fr - supply[r];
        const long double scale = std::sqrt(rownorm[r] * ynorm[b]);
        const long double own = terms[r] + std::fabs(fr);
        // The work's own rounding, the rounding of f in it (eps max(m, n) of its norm in the block)
        // included. So a row whose terms are rounding is not called unmet: on a published database
        // such rows read "1.56E-12 kg supplied where 0 kg is demanded" by the hundred; nor is a gap
        // of 1e-7 kg one where the block of the row holds nothing near that size.
        const long double work =
            (m_backward ? reach * std::sqrt(m_columnsnorm[b] * runsnorm[b]) + 2 * m_eps * m_condition * std::sqrt(fnorm[b])
                        : m_eps * m_condition * scale) +
            reach * std::sqrt(fnorm[b]);
        // The rounding of the stored data: each row moves with its own terms; and a demand stored
        // as a single (a co-product's amount that System expansion wrote) may part from what the
        // columns make in their last digit, which a least-squares fit then spreads over the rows
        // of the block (a projection, which never lengthens it): 1.2E-8 kg of a product no one
        // asked for, where a process that takes the co-product ran to take up the difference.
        // Without the route, the whole of that at every row; with it, row by row below.
        const long double stored = storedstep * (own + (answer ? 0.0L : std::sqrt(fnorm[b])));
        if (std::fabs(gap) <= std::max(owntolerance * own, work + stored)) continue;
        rows.push_back({static_cast<std::uint32_t>(r), supply[r], fr, scale > 0 ? std::fabs(gap) / scale : HUGE_VALL,
                        own > 0 ? std::fabs(gap) / own : 1.0L});
        workof.push_back(work + storedstep * own);
    }
    if (!answer || rows.empty()) return rows;
    // A step of each stored single of f and of each row's terms moves row i of the residual
    // r = (I - P) f by at most sum_k |(I - P)_ik| w_k (w_k a step of row k's demand and terms), P the
    // projection onto what the columns make; and a step of A's entries turns the columns under r
    // besides, by |A^+ e_i|^T (a step of |A|^T |r|). Both from the answer x of the unit demand of
    // row i: (I - P) e_i = e_i - A x, P symmetric. Rows after the first `mostcoupled` keep the
    // allowance of their block.
    std::vector<long double> w(m, 0.0L), turned(static_cast<std::size_t>(a.columns), 0.0L), residual(m, 0.0L);
    for (std::size_t r = 0; r < m; ++r) {
        w[r] = storedstep * (terms[r] + (r < f.size() ? std::fabs(f[r]) : 0.0L));
        residual[r] = (r < f.size() ? f[r] : 0.0L) - supply[r];
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(a.columns); ++j)
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
            turned[j] += storedstep * std::fabs(a.values[static_cast<std::size_t>(p)] *
                                                residual[static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)])]);
    std::vector<RowGap> kept;
    std::vector<long double> e(m, 0.0L), x, c(m);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RowGap& g = rows[k];
        const long double gap = std::fabs(g.demanded - g.supplied);
        if (k >= mostcoupled) {
            if (gap > workof[k] + storedstep * std::sqrt(fnorm[m_rowblock[g.row]])) kept.push_back(g);
            continue;
        }
        e[g.row] = 1;
        const bool answered = answer(e, x);
        e[g.row] = 0;
        if (!answered) {
            kept.push_back(g);
            continue;
        }
        std::fill(c.begin(), c.end(), 0.0L);
        c[g.row] = 1;
        long double moved = 0;
        for (std::size_t j = 0; j < static_cast<std::size_t>(a.columns) && j < x.size(); ++j) {
            moved += std::fabs(x[j]) * turned[j];
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
                c[static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)])] -= a.values[static_cast<std::size_t>(p)] * x[j];
        }
        for (std::size_t i = 0; i < m; ++i) moved += std::fabs(c[i]) * w[i];
        if (gap > workof[k] + moved) kept.push_back(g);
    }
    return kept;
}

}  // namespace numerics
