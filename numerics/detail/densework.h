// numerics/detail/densework.h: the work matrices and vectors of the dense algorithms.
// Each holds its values as extended numbers but rounds every store to its element type
// (1 single, 2 double, 3 extended), so an algorithm run on it gives the same numbers as one
// run element by element on a matrix of that type, at a fraction of the cost.
#pragma once

#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace numerics::detail {

inline long double roundto(std::uint8_t type, long double x) noexcept
{
    switch (type) {
    case 1: return static_cast<float>(x);
    case 2: return static_cast<double>(x);
    default: return x;
    }
}

// The relative spacing of the numbers of an element type: what a store in it can lose.
inline long double epsilonof(std::uint8_t type) noexcept
{
    switch (type) {
    case 1: return std::numeric_limits<float>::epsilon();
    case 2: return std::numeric_limits<double>::epsilon();
    default: return std::numeric_limits<long double>::epsilon();
    }
}

// Rounds to single: the precision of the sums that run "in single".
inline long double single(long double x) noexcept { return static_cast<float>(x); }

// True when a compares less or greater than 0: the algorithms skip a NaN as they skip a 0,
// so every routine that takes outside numbers refuses non-finite ones first (allfinite).
inline bool nonzero(long double a) noexcept { return a < 0 || a > 0; }

inline bool finitevalues(const std::vector<long double>& values, std::uint8_t type) noexcept
{
    for (long double x : values)
        if (!std::isfinite(roundto(type, x))) return false;
    return true;
}

class Dense {
public:
    Dense() = default;
    Dense(std::uint32_t rows, std::uint32_t columns, std::uint8_t type)
        : m_rows(rows), m_columns(columns), m_type(type), m_v(std::size_t(rows) * columns, 0.0L)
    {
    }

    std::uint32_t rows() const noexcept { return m_rows; }
    std::uint32_t columns() const noexcept { return m_columns; }
    std::uint8_t type() const noexcept { return m_type; }
    // x as a store would round it.
    long double round(long double x) const noexcept { return roundto(m_type, x); }

    // 1-based.
    long double operator()(std::uint32_t i, std::uint32_t j) const noexcept { return m_v[at(i, j)]; }
    void set(std::uint32_t i, std::uint32_t j, long double x) noexcept { m_v[at(i, j)] = roundto(m_type, x); }
    void swaprows(std::uint32_t i, std::uint32_t k) noexcept
    {
        for (std::uint32_t j = 1; j <= m_columns; ++j) std::swap(m_v[at(i, j)], m_v[at(k, j)]);
    }
    void swapcolumns(std::uint32_t j, std::uint32_t k) noexcept
    {
        for (std::uint32_t i = 1; i <= m_rows; ++i) std::swap(m_v[at(i, j)], m_v[at(i, k)]);
    }
    // Keeps the values that fit; new cells are 0.
    void resize(std::uint32_t rows, std::uint32_t columns)
    {
        Dense grown(rows, columns, m_type);
        for (std::uint32_t i = 1; i <= std::min(rows, m_rows); ++i)
            for (std::uint32_t j = 1; j <= std::min(columns, m_columns); ++j) grown.m_v[grown.at(i, j)] = (*this)(i, j);
        *this = std::move(grown);
    }
    static Dense identity(std::uint32_t n, std::uint8_t type)
    {
        Dense d(n, n, type);
        for (std::uint32_t i = 1; i <= n; ++i) d.set(i, i, 1.0L);
        return d;
    }
    // Whether every value stays finite once rounded to `type` (the element type of the
    // target it goes to): a double result of 1e60 is infinite in single.
    bool allfinite(std::uint8_t type = 3) const noexcept { return finitevalues(m_v, type); }

private:
    std::size_t at(std::uint32_t i, std::uint32_t j) const noexcept
    {
        return std::size_t(i - 1) * m_columns + (j - 1);
    }

    std::uint32_t m_rows = 0;
    std::uint32_t m_columns = 0;
    std::uint8_t m_type = 1;
    std::vector<long double> m_v;
};

class DenseVector {
public:
    DenseVector() = default;
    DenseVector(std::uint32_t n, std::uint8_t type) : m_type(type), m_v(n, 0.0L) {}

    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(m_v.size()); }
    std::uint8_t type() const noexcept { return m_type; }
    long double operator()(std::uint32_t i) const noexcept { return m_v[i - 1]; }   // 1-based
    void set(std::uint32_t i, long double x) noexcept { m_v[i - 1] = roundto(m_type, x); }
    bool allfinite(std::uint8_t type = 3) const noexcept { return finitevalues(m_v, type); }

private:
    std::uint8_t m_type = 1;
    std::vector<long double> m_v;
};

// Between the containers and the work objects. A load copies the used area in the source's
// element type unless a type is given; a store checks that the target can take the size
// (ERangeError before any change), gives it that size and writes the non-zero elements.
Dense load(const Tnummatrix& a);
Dense load(const Tnummatrix& a, std::uint8_t type);
DenseVector load(const Tnumvector& v);
DenseVector load(const Tnumvector& v, std::uint8_t type);
// Whether every element of the used area is finite (a NaN or an infinity is not); the cost
// follows the stored entries.
bool allfinite(const Tnummatrix& a);
bool allfinite(const Tnumvector& v);
void checkfits(const Tnummatrix& target, std::uint32_t rows, std::uint32_t columns);
void checkfits(const Tnumvector& target, std::uint32_t length);
void store(const Dense& d, Tnummatrix& target);
void store(const DenseVector& d, Tnumvector& target);
// Visits the elements of the used area that differ from 0 (stored zeros and NaN left out), row
// by row with columns ascending; the cost follows the stored entries. A template, since the
// sparse LU copies every entry of the technology matrix through it.
template <class Visit> void forentries(const Tnummatrix& a, Visit&& visit)
{
    a.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        if (nonzero(v)) visit(i, j, v);
    });
}

// Norms over any source of non-zero elements (a callable that passes f(row, column, value) to
// each of them, row by row with columns ascending); sums of absolute values and of squares run
// in single precision.
template <class Visit> float norm1of(std::uint32_t columns, Visit visit)
{
    std::vector<float> sums(columns + 1, 0.0f);
    visit([&](std::uint32_t, std::uint32_t j, long double v) { sums[j] = static_cast<float>(sums[j] + std::fabs(v)); });
    return *std::max_element(sums.begin(), sums.end());
}

template <class Visit> float norminfof(std::uint32_t rows, Visit visit)
{
    std::vector<float> sums(rows + 1, 0.0f);
    visit([&](std::uint32_t i, std::uint32_t, long double v) { sums[i] = static_cast<float>(sums[i] + std::fabs(v)); });
    return *std::max_element(sums.begin(), sums.end());
}

template <class Visit> float frobeniusof(Visit visit)
{
    float sum = 0;
    visit([&](std::uint32_t, std::uint32_t, long double v) { sum = static_cast<float>(sum + v * v); });
    return static_cast<float>(std::sqrt(static_cast<long double>(sum)));
}

inline auto visitmatrix(const Tnummatrix& a)
{
    return [&a](auto f) { forentries(a, f); };
}

inline auto visitdense(const Dense& d)
{
    return [&d](auto f) {
        for (std::uint32_t i = 1; i <= d.rows(); ++i)
            for (std::uint32_t j = 1; j <= d.columns(); ++j)
                if (nonzero(d(i, j))) f(i, j, d(i, j));
    };
}

}  // namespace numerics::detail
