#include "numerics/detail/powerseries.h"

#include "numerics/cancel.h"
#include "numerics/decompositions.h"
#include "numerics/detail/densealgorithms.h"
#include "numerics/nummatrix.h"

#include <algorithm>
#include <cmath>

namespace numerics::detail {

namespace {

long double norm1(const Dense& t) { return norm1of(t.columns(), visitdense(t)); }

}  // namespace

PowerSeries::PowerSeries(const Tnummatrix& a)
{
    std::optional<MonomialArrangement> arrangement = findmonomial(a);
    m_n = a.usedrows;
    if (!arrangement) return;
    m_arranged = true;
    m_position = std::move(arrangement->position);
    m_scale = std::move(arrangement->scale);
    const std::uint8_t type = a.elementtype;
    struct Triple {
        std::uint32_t row, column;
        long double value;
    };
    // C = I - M, with M(i, position(j)) = A(i, j) scale(j) rounded to A's type.
    std::vector<Triple> c;
    c.reserve(a.countnonzero());
    forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        const std::uint32_t k = m_position[j];
        const long double m = roundto(type, v * m_scale[j]);
        const long double value = i == k ? roundto(type, 1 - m) : -m;
        if (nonzero(value)) c.push_back({i, k, value});
    });
    std::vector<std::size_t> count(m_n + 1, 0);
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
    if (!m_arranged) {
        outcome.failed = true;
        return outcome;
    }
    const long double startnorm = norm1(start);
    const bool bytolerance = tolerance > 0;
    const std::uint32_t bound = bytolerance && limit == 0 ? powerserieslimit : limit;
    bool converged = !bytolerance;
    std::vector<long double> acc(k);
    // T := C T and S := S + T round as multiplymatrices and addtomatrix do (extended sums,
    // one rounding per element) but stay on the work arrays: on the 20,000-process system a
    // step through the containers takes about twice as long, and the series repeats it up to
    // hundreds of times.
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
    if (!x.allfinite()) {
        outcome.failed = true;
        return outcome;
    }
    result = std::move(x);
    return outcome;
}

}  // namespace numerics::detail
