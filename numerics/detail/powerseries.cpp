#include "numerics/detail/powerseries.h"

#include "numerics/cancel.h"
#include "numerics/decompositions.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"

#include <algorithm>
#include <cmath>

namespace numerics::detail {

namespace {

const char* const no_arrangement = "Invalid floating point operation";

// The 1-norm of a block: the largest column sum of |t|, summed in single.
long double norm1(const Dense& t)
{
    long double largest = 0;
    for (std::uint32_t c = 1; c <= t.columns(); ++c) {
        long double sum = 0;
        for (std::uint32_t i = 1; i <= t.rows(); ++i)
            if (nonzero(t(i, c))) sum = single(sum + std::fabs(t(i, c)));
        largest = std::max(largest, sum);
    }
    return largest;
}

}  // namespace

PowerSeries::PowerSeries(const Tnummatrix& a)
{
    if (a.usedrows != a.usedcolumns) throw EInvalidArgument(errortext::non_square);
    if (a.usedrows == 0) throw EInvalidArgument(errortext::invalid_argument);
    m_n = a.usedrows;
    const std::uint8_t type = a.elementtype;
    struct Triple {
        std::uint32_t row, column;
        long double value;
    };
    std::vector<Triple> entries;
    m_position.assign(m_n + 1, 0);
    m_scale.assign(m_n + 1, 0);
    forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        entries.push_back({i, j, v});
        if (v > 0) {
            if (m_position[j] != 0) throw EInvalidArgument(no_arrangement);   // two positive elements
            m_position[j] = i;
            m_scale[j] = single(1 / v);
        }
    });
    // Every column needs its own row for the positive element, or no arrangement puts them all
    // on the diagonal.
    std::vector<bool> taken(m_n + 1, false);
    for (std::uint32_t j = 1; j <= m_n; ++j) {
        if (m_position[j] == 0 || taken[m_position[j]]) throw EInvalidArgument(no_arrangement);
        taken[m_position[j]] = true;
    }
    // C = I - M, with M(i, position(j)) = A(i, j) scale(j) rounded to A's type.
    std::vector<std::size_t> count(m_n + 1, 0);
    std::vector<Triple> c;
    c.reserve(entries.size() + m_n);
    for (const Triple& e : entries) {
        const std::uint32_t k = m_position[e.column];
        const long double m = roundto(type, e.value * m_scale[e.column]);
        const long double value = e.row == k ? roundto(type, 1 - m) : -m;
        if (nonzero(value)) c.push_back({e.row, k, value});
    }
    for (const Triple& e : c) ++count[e.row];
    m_rowstart.assign(m_n + 1, 0);
    for (std::uint32_t i = 1; i <= m_n; ++i) m_rowstart[i] = m_rowstart[i - 1] + count[i];
    m_entries.resize(c.size());
    std::vector<std::size_t> next(m_rowstart.begin(), m_rowstart.end() - 1);
    for (const Triple& e : c) m_entries[next[e.row - 1]++] = {e.column, e.value};
}

PowerSeries::Outcome PowerSeries::run(const Dense& start, float tolerance, std::uint32_t limit, Dense& result) const
{
    const std::uint32_t k = start.columns();
    const std::uint8_t precision = start.type();
    Dense term = start;
    Dense sum = start;
    Outcome outcome;
    outcome.ratio = tolerance;
    const long double startnorm = norm1(start);
    const bool bytolerance = tolerance > 0;
    const std::uint32_t bound = bytolerance && limit == 0 ? powerserieslimit : limit;
    bool converged = !bytolerance;
    std::vector<long double> acc(k);
    while (outcome.iterations < bound) {
        Dense next(m_n, k, precision);
        for (std::uint32_t i = 1; i <= m_n; ++i) {
            std::fill(acc.begin(), acc.end(), 0.0L);
            for (std::size_t p = m_rowstart[i - 1]; p < m_rowstart[i]; ++p) {
                const Entry& e = m_entries[p];
                for (std::uint32_t c = 1; c <= k; ++c)
                    if (nonzero(term(e.column, c))) acc[c - 1] += e.value * term(e.column, c);
            }
            for (std::uint32_t c = 1; c <= k; ++c) next.set(i, c, acc[c - 1]);
        }
        term = std::move(next);
        for (std::uint32_t i = 1; i <= m_n; ++i)
            for (std::uint32_t c = 1; c <= k; ++c)
                if (nonzero(term(i, c))) sum.set(i, c, sum(i, c) + term(i, c));
        const long double termnorm = norm1(term), sumnorm = norm1(sum);
        outcome.ratio = static_cast<float>(sumnorm > 0 ? termnorm / sumnorm : 0.0L);
        ++outcome.iterations;
        if (!std::isfinite(outcome.ratio) || !std::isfinite(termnorm) || !std::isfinite(sumnorm)) {
            outcome.failed = true;
            return outcome;
        }
        if (bytolerance && outcome.ratio < tolerance) {
            converged = true;
            break;   // a converged iteration ends before its cancel poll
        }
        if (numerics::pollcancel()) {
            outcome.failed = true;
            return outcome;
        }
    }
    // Terms that have not shrunk below the start after all iterations: the series diverges
    // (or sits on the edge), and its partial sum is no solution.
    const bool diverged = outcome.iterations > 0 && startnorm > 0 && norm1(term) >= startnorm;
    if (diverged || (bytolerance && limit == 0 && !converged) || !sum.allfinite()) {
        outcome.failed = true;
        return outcome;
    }
    Dense x(m_n, k, result.type());
    for (std::uint32_t j = 1; j <= m_n; ++j)
        for (std::uint32_t c = 1; c <= k; ++c) x.set(j, c, m_scale[j] * sum(m_position[j], c));
    result = std::move(x);
    return outcome;
}

}  // namespace numerics::detail
