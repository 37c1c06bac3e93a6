#include "numerics/detail/sparselu.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

#include <suitesparse/umfpack.h>

namespace numerics::detail {

void CscMatrix::multiply(std::span<const double> x, std::span<double> y, bool transposed) const
{
    std::fill(y.begin(), y.end(), 0.0);
    for (std::int64_t j = 0; j < columns; ++j) {
        for (std::int64_t p = colstart[j]; p < colstart[j + 1]; ++p) {
            if (transposed)
                y[j] += values[p] * x[rowindex[p]];
            else
                y[rowindex[p]] += values[p] * x[j];
        }
    }
}

CscBuilder::CscBuilder(std::int64_t rows, std::int64_t columns) : m_rows(rows), m_columns(columns) {}

void CscBuilder::reserve(std::size_t entries)
{
    m_row.reserve(entries);
    m_column.reserve(entries);
    m_value.reserve(entries);
}

void CscBuilder::add(std::int64_t row, std::int64_t column, double value)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        throw std::out_of_range("sparse entry outside the matrix");
    m_row.push_back(row);
    m_column.push_back(column);
    m_value.push_back(value);
}

CscMatrix CscBuilder::build()
{
    CscMatrix a;
    a.rows = m_rows;
    a.columns = m_columns;
    // Counting sort by column, then by row within each column: linear in the entries.
    std::vector<std::int64_t> count(static_cast<std::size_t>(m_columns) + 1, 0);
    for (std::int64_t c : m_column) ++count[static_cast<std::size_t>(c) + 1];
    std::partial_sum(count.begin(), count.end(), count.begin());
    std::vector<std::size_t> order(m_value.size());
    {
        std::vector<std::int64_t> next(count.begin(), count.end() - 1);
        for (std::size_t k = 0; k < m_value.size(); ++k)
            order[static_cast<std::size_t>(next[static_cast<std::size_t>(m_column[k])]++)] = k;
    }
    a.colstart.assign(static_cast<std::size_t>(m_columns) + 1, 0);
    a.rowindex.reserve(m_value.size());
    a.values.reserve(m_value.size());
    for (std::int64_t j = 0; j < m_columns; ++j) {
        auto first = order.begin() + count[static_cast<std::size_t>(j)];
        auto last = order.begin() + count[static_cast<std::size_t>(j) + 1];
        std::sort(first, last, [&](std::size_t l, std::size_t r) { return m_row[l] < m_row[r]; });
        for (auto it = first; it != last;) {
            const std::int64_t row = m_row[*it];
            double sum = 0.0;
            for (; it != last && m_row[*it] == row; ++it) sum += m_value[*it];
            if (sum != 0.0 || std::isnan(sum)) {
                a.rowindex.push_back(row);
                a.values.push_back(sum);
            }
        }
        a.colstart[static_cast<std::size_t>(j) + 1] = static_cast<std::int64_t>(a.values.size());
    }
    m_row.clear();
    m_column.clear();
    m_value.clear();
    return a;
}

namespace {

bool allfinite(const CscMatrix& a)
{
    return std::all_of(a.values.begin(), a.values.end(), [](double v) { return std::isfinite(v); });
}

void defaultcontrol(double (&control)[UMFPACK_CONTROL])
{
    umfpack_dl_defaults(control);
}

}  // namespace

SparseLu::SparseLu() = default;

SparseLu::~SparseLu() { reset(); }

SparseLu::SparseLu(SparseLu&& other) noexcept
    : m_a(std::move(other.m_a)),
      m_symbolic(std::exchange(other.m_symbolic, nullptr)),
      m_numeric(std::exchange(other.m_numeric, nullptr)),
      m_factorentries(other.m_factorentries),
      m_pivotratio(other.m_pivotratio)
{
}

SparseLu& SparseLu::operator=(SparseLu&& other) noexcept
{
    if (this != &other) {
        reset();
        m_a = std::move(other.m_a);
        m_symbolic = std::exchange(other.m_symbolic, nullptr);
        m_numeric = std::exchange(other.m_numeric, nullptr);
        m_factorentries = other.m_factorentries;
        m_pivotratio = other.m_pivotratio;
    }
    return *this;
}

void SparseLu::reset() noexcept
{
    if (m_numeric) umfpack_dl_free_numeric(&m_numeric);
    if (m_symbolic) umfpack_dl_free_symbolic(&m_symbolic);
    m_numeric = nullptr;
    m_symbolic = nullptr;
    m_factorentries = 0;
    m_pivotratio = 0.0;
}

bool SparseLu::factorise(CscMatrix a)
{
    reset();
    m_a = std::move(a);
    if (m_a.rows != m_a.columns || !allfinite(m_a)) return false;
    double control[UMFPACK_CONTROL];
    defaultcontrol(control);
    double info[UMFPACK_INFO];
    const auto status = umfpack_dl_symbolic(m_a.rows, m_a.columns, m_a.colstart.data(), m_a.rowindex.data(),
                                            m_a.values.data(), &m_symbolic, control, info);
    if (status == UMFPACK_ERROR_out_of_memory) throw std::bad_alloc();
    if (status != UMFPACK_OK) {
        reset();
        return false;
    }
    return numeric();
}

bool SparseLu::refactorise(CscMatrix a)
{
    const bool samepattern = m_symbolic && a.rows == m_a.rows && a.columns == m_a.columns &&
                             a.colstart == m_a.colstart && a.rowindex == m_a.rowindex;
    if (!samepattern) return factorise(std::move(a));
    if (m_numeric) umfpack_dl_free_numeric(&m_numeric);
    m_numeric = nullptr;
    m_a = std::move(a);
    if (!allfinite(m_a)) return false;
    return numeric();
}

bool SparseLu::numeric()
{
    double control[UMFPACK_CONTROL];
    defaultcontrol(control);
    double info[UMFPACK_INFO];
    const auto status = umfpack_dl_numeric(m_a.colstart.data(), m_a.rowindex.data(), m_a.values.data(),
                                           m_symbolic, &m_numeric, control, info);
    if (status == UMFPACK_ERROR_out_of_memory) {
        reset();
        throw std::bad_alloc();
    }
    // UMFPACK reports an exactly zero pivot as a warning and still returns factors; for us
    // that is a singular matrix. A tiny pivot is not: scaled LCA systems have them.
    m_pivotratio = info[UMFPACK_RCOND];
    if (status != UMFPACK_OK || !(m_pivotratio > 0.0) || !std::isfinite(m_pivotratio)) {
        if (m_numeric) umfpack_dl_free_numeric(&m_numeric);
        m_numeric = nullptr;
        return false;
    }
    m_factorentries = static_cast<std::size_t>(info[UMFPACK_LNZ] + info[UMFPACK_UNZ] - m_a.rows);
    return true;
}

void SparseLu::determinant(double& mantissa, double& exponent) const
{
    if (!m_numeric) throw std::logic_error("sparse LU determinant before a successful factorisation");
    double info[UMFPACK_INFO];
    mantissa = 0.0;
    exponent = 0.0;
    const auto status = umfpack_dl_get_determinant(&mantissa, &exponent, m_numeric, info);
    if (status == UMFPACK_ERROR_out_of_memory) throw std::bad_alloc();
}

bool SparseLu::solve(std::span<const double> b, std::span<double> x, bool transposed) const
{
    if (!m_numeric) throw std::logic_error("sparse LU solve before a successful factorisation");
    const auto n = static_cast<std::size_t>(m_a.rows);
    if (b.size() != n || x.size() != n) throw std::invalid_argument("sparse LU solve of the wrong length");
    double control[UMFPACK_CONTROL];
    defaultcontrol(control);
    double info[UMFPACK_INFO];
    std::vector<std::int64_t> wi(n);
    std::vector<double> w(5 * n);
    const auto status =
        umfpack_dl_wsolve(transposed ? UMFPACK_At : UMFPACK_A, m_a.colstart.data(), m_a.rowindex.data(),
                          m_a.values.data(), x.data(), b.data(), m_numeric, control, info, wi.data(), w.data());
    if (status != UMFPACK_OK) return false;
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace numerics::detail
