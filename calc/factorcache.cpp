// calc/factorcache.cpp
#include "calc/factorcache.h"

#include "numerics/detail/sparselu.h"

#include <utility>

using numerics::detail::CscMatrix;
using numerics::detail::SparseLu;

// Keeps one sparse LU factorisation and answers solves and determinants from it. Both factorise
// forms and refactorise end in the take for compressed columns, which creates the SparseLu on
// first use and resets it when factorising fails. The reading methods therefore ask factorised()
// first and give false, 0 or a default value without factors.
FactorCache::FactorCache() = default;
FactorCache::~FactorCache() = default;

Tsolvestatistics FactorCache::factorise(const Tnummatrix& a) { return take(a, false); }

// An ordering can be kept only once a SparseLu exists; a first call is a plain factorisation.
Tsolvestatistics FactorCache::refactorise(const Tnummatrix& a) { return take(a, m_lu != nullptr); }

Tsolvestatistics FactorCache::factorise(CscMatrix a) { return take(std::move(a), false); }

Tsolvestatistics FactorCache::take(const Tnummatrix& a, bool keepordering)
{
    // Column by column: the compressed form needs no sort.
    CscMatrix m;
    m.rows = static_cast<CscMatrix::index>(a.usedrows);
    m.columns = static_cast<CscMatrix::index>(a.usedcolumns);
    m.colstart.assign(std::size_t{a.usedcolumns} + 1, 0);
    m.rowindex.reserve(a.countnonzero());
    m.values.reserve(a.countnonzero());
    for (std::uint32_t j = 1; j <= a.usedcolumns; ++j) {
        a.forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
            // A stored zero would otherwise become part of the pattern.
            if (v == 0) return;
            m.rowindex.push_back(static_cast<CscMatrix::index>(i - 1));
            m.values.push_back(static_cast<double>(v));
        });
        // The end of column j is the start of the next: columns with 2 and 3 non-zeros give
        // colstart 0, 2, 5.
        m.colstart[j] = static_cast<CscMatrix::index>(m.rowindex.size());
    }
    return take(std::move(m), keepordering);
}

Tsolvestatistics FactorCache::take(CscMatrix a, bool keepordering)
{
    Tsolvestatistics statistics;
    statistics.rows = static_cast<std::uint32_t>(a.rows);
    statistics.columns = static_cast<std::uint32_t>(a.columns);
    if (!m_lu) m_lu = std::make_unique<SparseLu>();
    const bool square = a.rows == a.columns;
    // The test of square comes first, so a non-square matrix never reaches the LU. The matrix is
    // moved away here; its sizes had to be read before.
    const bool ok = square && (keepordering ? m_lu->refactorise(std::move(a)) : m_lu->factorise(std::move(a)));
    if (!ok) {
        m_lu->reset();
        statistics.failureflag = 1;
    }
    return statistics;
}

bool FactorCache::solve(std::span<const double> b, std::span<double> x, bool transposed, bool refine) const
{
    return factorised() && m_lu->solve(b, x, transposed, refine);
}

DecimalDeterminant FactorCache::determinant() const
{
    if (!factorised()) return {};
    double mantissa = 0.0;
    double exponent = 0.0;
    m_lu->determinant(mantissa, exponent);
    if (mantissa == 0) return {};
    return {mantissa, static_cast<std::int64_t>(exponent)};
}

bool FactorCache::factorised() const noexcept { return m_lu != nullptr && m_lu->factorised(); }

std::uint32_t FactorCache::size() const noexcept { return factorised() ? static_cast<std::uint32_t>(m_lu->size()) : 0; }

void FactorCache::drop() noexcept
{
    // The object stays and only its factors go, so a non-null m_lu does not mean factorised.
    if (m_lu) m_lu->reset();
}
