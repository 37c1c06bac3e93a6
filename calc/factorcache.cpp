// calc/factorcache.cpp
#include "calc/factorcache.h"

#include "numerics/detail/sparselu.h"

#include <cmath>

using numerics::detail::CscBuilder;
using numerics::detail::SparseLu;

FactorCache::FactorCache() = default;
FactorCache::~FactorCache() = default;

Tsolvestatistics FactorCache::factorise(const Tnummatrix& a) { return take(a, false); }

Tsolvestatistics FactorCache::refactorise(const Tnummatrix& a) { return take(a, m_lu != nullptr); }

Tsolvestatistics FactorCache::take(const Tnummatrix& a, bool keepordering)
{
    Tsolvestatistics statistics;
    statistics.rows = a.usedrows;
    statistics.columns = a.usedcolumns;
    CscBuilder builder(a.usedrows, a.usedcolumns);
    builder.reserve(a.countnonzero());
    a.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { builder.add(i - 1, j - 1, static_cast<double>(v)); });
    if (!m_lu) m_lu = std::make_unique<SparseLu>();
    const bool ok = a.usedrows == a.usedcolumns &&
                    (keepordering ? m_lu->refactorise(builder.build()) : m_lu->factorise(builder.build()));
    if (!ok) {
        m_lu->reset();
        statistics.failureflag = 1;
    }
    return statistics;
}

bool FactorCache::solve(std::span<const double> b, std::span<double> x, bool transposed) const
{
    return factorised() && m_lu->solve(b, x, transposed);
}

long double FactorCache::determinant() const
{
    if (!factorised()) return 0.0L;
    double mantissa = 0.0;
    double exponent = 0.0;
    m_lu->determinant(mantissa, exponent);
    return static_cast<long double>(mantissa) * std::pow(10.0L, static_cast<long double>(exponent));
}

bool FactorCache::factorised() const noexcept { return m_lu != nullptr && m_lu->factorised(); }

std::uint32_t FactorCache::size() const noexcept { return factorised() ? static_cast<std::uint32_t>(m_lu->size()) : 0; }

void FactorCache::drop() noexcept
{
    if (m_lu) m_lu->reset();
}
