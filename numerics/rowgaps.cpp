// numerics/rowgaps.cpp
#include "numerics/rowgaps.h"

#include "numerics/detail/blocksplit.h"
#include "numerics/detail/drawkeys.h"
#include "numerics/errorbound.h"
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
                                       const Route* route) const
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
        const long double stored = storedstep * (own + (route ? 0.0L : std::sqrt(fnorm[b])));
        if (std::fabs(gap) <= std::max(owntolerance * own, work + stored)) continue;
        rows.push_back({static_cast<std::uint32_t>(r), supply[r], fr, scale > 0 ? std::fabs(gap) / scale : HUGE_VALL,
                        own > 0 ? std::fabs(gap) / own : 1.0L});
        workof.push_back(work + storedstep * own);
    }
    if (!route || rows.empty()) return rows;
    // A step of the stored data moves the residual r = f - A y by (I - P)(df - dA y) - (A^+)^T dA^T r
    // to first order, P the projection onto what the columns make: through the route on two draws
    // of steps of every entry of A and f, each up or down as drawkeys.h gives it, a row allowed four
    // times the larger of its two moves.
    const detail::DrawKeys keys(a);
    const auto n = static_cast<std::size_t>(a.columns);
    std::vector<long double> residual(m, 0.0L), moved(m, 0.0L), h(m), g(n), x, back, ax(m);
    for (std::size_t r = 0; r < m; ++r) residual[r] = (r < f.size() ? f[r] : 0.0L) - supply[r];
    for (std::uint64_t draw = 0; draw < 2; ++draw) {
        std::fill(h.begin(), h.end(), 0.0L);
        for (std::size_t r = 0; r < m && r < f.size(); ++r)
            if (f[r] != 0) h[r] = demandmove(keys, static_cast<std::uint32_t>(r), static_cast<double>(f[r]), draw);
        const std::vector<double> steps = entrymoves(a, 1.0, keys, draw);
        for (std::size_t j = 0; j < n; ++j) {
            long double turned = 0;
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
                const auto at = static_cast<std::size_t>(p);
                const auto r = static_cast<std::size_t>(a.rowindex[at]);
                const long double step = steps[at];
                if (j < y.size()) h[r] -= step * y[j];
                turned += step * residual[r];
            }
            g[j] = turned;
        }
        if (!route->answer(h, x) || !route->transposed(g, back)) return rows;
        std::fill(ax.begin(), ax.end(), 0.0L);
        for (std::size_t j = 0; j < n && j < x.size(); ++j)
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
                ax[static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)])] += a.values[static_cast<std::size_t>(p)] * x[j];
        for (std::size_t r = 0; r < m; ++r)
            moved[r] = std::max(moved[r], std::fabs(h[r] - ax[r] - (r < back.size() ? back[r] : 0.0L)));
    }
    std::vector<RowGap> kept;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (std::fabs(rows[k].demanded - rows[k].supplied) > workof[k] + 4 * moved[rows[k].row]) kept.push_back(rows[k]);
    return kept;
}

}  // namespace numerics
