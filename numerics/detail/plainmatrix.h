// numerics/detail/plainmatrix.h: dense work matrices and vectors in extended precision, 1-based
// as the singular value decomposition (golubreinsch.h) reads them; nothing is rounded on store.
#pragma once

#include <cstdint>
#include <vector>

namespace numerics::detail {

// By columns.
class Plain {
public:
    // The product is formed in std::size_t, so large dimensions do not wrap at 32 bits before the
    // allocation.
    Plain(std::uint32_t rows, std::uint32_t columns) : m_rows(rows), m_columns(columns), m_v(std::size_t(rows) * columns, 0.0L) {}
    std::uint32_t rows() const noexcept { return m_rows; }
    std::uint32_t columns() const noexcept { return m_columns; }
    long double operator()(std::uint32_t i, std::uint32_t j) const noexcept { return m_v[at(i, j)]; }
    void set(std::uint32_t i, std::uint32_t j, long double x) noexcept { m_v[at(i, j)] = x; }
    static long double round(long double x) noexcept { return x; }
    // Element (i, j) sits here at 0-based at(i, j); resizing the vector would leave m_rows and
    // m_columns stale.
    std::vector<long double>& values() noexcept { return m_v; }

private:
    // Needs 1 <= i <= rows and 1 <= j <= columns, unchecked; with 3 rows, (2, 3) maps to 2 * 3 + 1
    // = 7.
    std::size_t at(std::uint32_t i, std::uint32_t j) const noexcept { return std::size_t(j - 1) * m_rows + (i - 1); }
    std::uint32_t m_rows, m_columns;
    std::vector<long double> m_v;
};

class PlainVector {
public:
    explicit PlainVector(std::uint32_t n) : m_v(n, 0.0L) {}
    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(m_v.size()); }
    // i runs from 1 to size(), unchecked; 0 would wrap to the largest 32-bit index.
    long double operator()(std::uint32_t i) const noexcept { return m_v[i - 1]; }
    void set(std::uint32_t i, long double x) noexcept { m_v[i - 1] = x; }
    // Indexed from 0 here, and size() follows any resize.
    std::vector<long double>& values() noexcept { return m_v; }

private:
    std::vector<long double> m_v;
};

}  // namespace numerics::detail
