/*
 * Turns loose (row, column, value) triples into compressed columns and solves square systems with
 * them through UMFPACK. CscBuilder checks and gathers the triples, and build() sorts them and sums
 * duplicates. SparseLu first analyses the pattern and then computes the factors in numeric();
 * refactorise() skips the analysis when the pattern is unchanged. determinant() and solve() need a
 * successful factorisation before them, and solve() also reads the matrix kept in m_a.
 */
#include "numerics/detail/sparselu.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

#include <suitesparse/umfpack.h>

namespace numerics::detail {

// Untransposed, `x` has one value per column and `y` one per row; transposed, the reverse. `y` is
// zeroed before `x` is read, so the two must not overlap.
void CscMatrix::multiply(std::span<const double> x, std::span<double> y, bool transposed) const
{
    std::fill(y.begin(), y.end(), 0.0);
    for (index j = 0; j < columns; ++j) {
        for (index p = colstart[j]; p < colstart[j + 1]; ++p) {
            if (transposed)
                y[j] += values[p] * x[rowindex[p]];
            else
                y[rowindex[p]] += values[p] * x[j];
        }
    }
}

namespace {
constexpr std::int64_t indexlimit = 0x7FFFFFFF;
}  // namespace

CscBuilder::CscBuilder(std::int64_t rows, std::int64_t columns)
{
    // Checked in 64 bits before the narrowing casts below, which could otherwise turn a size too
    // large into a wrong one.
    if (rows < 0 || columns < 0 || rows > indexlimit || columns > indexlimit)
        throw std::length_error("sparse matrix too large");
    m_rows = static_cast<CscMatrix::index>(rows);
    m_columns = static_cast<CscMatrix::index>(columns);
}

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
    // build() stores positions in the triple list as matrix indices, so the number of triples is
    // bounded too, duplicates included.
    if (m_value.size() >= static_cast<std::size_t>(indexlimit)) throw std::length_error("sparse matrix too large");
    m_row.push_back(static_cast<CscMatrix::index>(row));
    m_column.push_back(static_cast<CscMatrix::index>(column));
    m_value.push_back(value);
}

CscMatrix CscBuilder::build()
{
    using index = CscMatrix::index;
    CscMatrix a;
    a.rows = m_rows;
    a.columns = m_columns;
    const std::size_t n = m_value.size();
    // Counting sort by row, then a stable one by column: rows ascend within each column and
    // duplicates meet in the order they were added, in time linear in the entries.
    std::vector<index> byrow(n);
    {
        // Counts are stored one place up, so the running sum leaves in next[r] the first place of
        // row r. Rows {1, 0, 1} give {0, 1, 3}, and byrow becomes {1, 0, 2}.
        std::vector<index> next(static_cast<std::size_t>(m_rows) + 1, 0);
        for (index r : m_row) ++next[static_cast<std::size_t>(r) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        for (std::size_t k = 0; k < n; ++k) byrow[static_cast<std::size_t>(next[static_cast<std::size_t>(m_row[k])]++)] = static_cast<index>(k);
    }
    std::vector<index> count(static_cast<std::size_t>(m_columns) + 1, 0);
    for (index c : m_column) ++count[static_cast<std::size_t>(c) + 1];
    std::partial_sum(count.begin(), count.end(), count.begin());
    std::vector<index> order(n);
    {
        // A copy is advanced, because `count` is needed unchanged below as the limits of the
        // columns.
        std::vector<index> next(count.begin(), count.end() - 1);
        for (index k : byrow) order[static_cast<std::size_t>(next[static_cast<std::size_t>(m_column[static_cast<std::size_t>(k)])]++)] = k;
    }
    // Frees this list before the result's arrays are reserved, to lower the peak of memory.
    std::vector<index>().swap(byrow);
    a.colstart.assign(static_cast<std::size_t>(m_columns) + 1, 0);
    a.rowindex.reserve(n);
    a.values.reserve(n);
    for (index j = 0; j < m_columns; ++j) {
        auto it = order.begin() + count[static_cast<std::size_t>(j)];
        const auto last = order.begin() + count[static_cast<std::size_t>(j) + 1];
        while (it != last) {
            const index row = m_row[static_cast<std::size_t>(*it)];
            double sum = 0.0;
            for (; it != last && m_row[static_cast<std::size_t>(*it)] == row; ++it) sum += m_value[static_cast<std::size_t>(*it)];
            // Values that cancel, such as 2 and -2 in one cell, leave no entry, so the pattern can
            // depend on the values. A NaN is kept, so that factorise() refuses the matrix instead
            // of losing the bad value.
            if (sum != 0.0 || std::isnan(sum)) {
                a.rowindex.push_back(row);
                a.values.push_back(sum);
            }
        }
        a.colstart[static_cast<std::size_t>(j) + 1] = static_cast<index>(a.values.size());
    }
    // The builder is left empty but keeps its dimensions, so it can gather another matrix of the
    // same size.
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
    umfpack_di_defaults(control);
}

}  // namespace

SparseLu::SparseLu() = default;

SparseLu::~SparseLu() { reset(); }

// The handles are taken out of `other`, whose destructor would otherwise free them a second time.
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
        // Frees the handles held so far, which would leak once overwritten; the self-assignment
        // test keeps this from destroying the very factors to be moved.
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
    if (m_numeric) umfpack_di_free_numeric(&m_numeric);
    if (m_symbolic) umfpack_di_free_symbolic(&m_symbolic);
    m_numeric = nullptr;
    m_symbolic = nullptr;
    m_factorentries = 0;
    m_pivotratio = 0.0;
}

// False for a matrix that is not square, not finite, refused by the analysis or singular; running
// out of memory throws instead. After false there are no factors, and solve() throws.
bool SparseLu::factorise(CscMatrix a)
{
    reset();
    m_a = std::move(a);
    if (m_a.rows != m_a.columns || !allfinite(m_a)) return false;
    double control[UMFPACK_CONTROL];
    defaultcontrol(control);
    double info[UMFPACK_INFO];
    const auto status = umfpack_di_symbolic(m_a.rows, m_a.columns, m_a.colstart.data(), m_a.rowindex.data(),
                                            m_a.values.data(), &m_symbolic, control, info);
    if (status == UMFPACK_ERROR_out_of_memory) throw std::bad_alloc();
    if (status != UMFPACK_OK) {
        reset();
        return false;
    }
    // If this finds the matrix singular, the analysis is kept, so refactorise() can still use it
    // for other values in the same pattern.
    return numeric();
}

bool SparseLu::refactorise(CscMatrix a)
{
    // Both the column starts and the row indices must match, since the analysis holds for one
    // pattern; an entry that build() dropped as zero is enough to need a new one.
    const bool samepattern = m_symbolic && a.rows == m_a.rows && a.columns == m_a.columns &&
                             a.colstart == m_a.colstart && a.rowindex == m_a.rowindex;
    if (!samepattern) return factorise(std::move(a));
    // The old factors go before the new values are checked, so a refusal cannot leave solve()
    // working with factors of another matrix.
    if (m_numeric) umfpack_di_free_numeric(&m_numeric);
    m_numeric = nullptr;
    m_a = std::move(a);
    if (!allfinite(m_a)) return false;
    return numeric();
}

// Needs m_symbolic made from the pattern now in m_a; both callers see to that.
bool SparseLu::numeric()
{
    double control[UMFPACK_CONTROL];
    defaultcontrol(control);
    double info[UMFPACK_INFO];
    const auto status = umfpack_di_numeric(m_a.colstart.data(), m_a.rowindex.data(), m_a.values.data(),
                                           m_symbolic, &m_numeric, control, info);
    if (status == UMFPACK_ERROR_out_of_memory) {
        reset();
        throw std::bad_alloc();
    }
    // UMFPACK reports an exactly zero pivot as a warning and still returns factors; for us
    // that is a singular matrix. A tiny pivot is not: scaled LCA systems have them.
    m_pivotratio = info[UMFPACK_RCOND];
    // Written as !(ratio > 0) so that a NaN is refused too. Pivots of 1e-12 and 1 pass, an exact
    // zero does not.
    if (status != UMFPACK_OK || !(m_pivotratio > 0.0) || !std::isfinite(m_pivotratio)) {
        if (m_numeric) umfpack_di_free_numeric(&m_numeric);
        m_numeric = nullptr;
        return false;
    }
    // UMFPACK counts the diagonal in both L and U, so it is taken off once: a 3 x 3 diagonal
    // matrix gives 3 + 3 - 3 = 3.
    m_factorentries = static_cast<std::size_t>(info[UMFPACK_LNZ] + info[UMFPACK_UNZ] - m_a.rows);
    return true;
}

// The determinant is mantissa times 10 to the exponent, so a value such as 2.5e400, beyond the
// range of a double, can still be given.
void SparseLu::determinant(double& mantissa, double& exponent) const
{
    if (!m_numeric) throw std::logic_error("sparse LU determinant before a successful factorisation");
    double info[UMFPACK_INFO];
    mantissa = 0.0;
    exponent = 0.0;
    const auto status = umfpack_di_get_determinant(&mantissa, &exponent, m_numeric, info);
    if (status == UMFPACK_ERROR_out_of_memory) throw std::bad_alloc();
    // Warnings (a zero or out-of-range determinant) are positive and leave a valid answer.
    if (status < 0) throw std::logic_error("sparse LU determinant failed");
}

// Misuse throws, while a numerical failure returns false, and `x` is then not to be used. The
// workspace belongs to the object and is reused between calls, so two solves on one object must
// not overlap in time.
bool SparseLu::solve(std::span<const double> b, std::span<double> x, bool transposed, bool refine) const
{
    if (!m_numeric) throw std::logic_error("sparse LU solve before a successful factorisation");
    const auto n = static_cast<std::size_t>(m_a.rows);
    if (b.size() != n || x.size() != n) throw std::invalid_argument("sparse LU solve of the wrong length");
    double control[UMFPACK_CONTROL];
    defaultcontrol(control);
    // Zero steps turn refinement off, which saves the passes over the matrix at some cost in
    // accuracy.
    if (!refine) control[UMFPACK_IRSTEP] = 0;
    double info[UMFPACK_INFO];
    // Refinement needs five vectors of workspace, a plain solve one.
    m_wi.resize(n);
    m_w.resize(5 * n);
    const auto status =
        umfpack_di_wsolve(transposed ? UMFPACK_At : UMFPACK_A, m_a.colstart.data(), m_a.rowindex.data(),
                          m_a.values.data(), x.data(), b.data(), m_numeric, control, info, m_wi.data(), m_w.data());
    if (status != UMFPACK_OK) return false;
    // Tiny pivots are accepted, so a solve that reports success can still overflow; the values are
    // checked here.
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace numerics::detail
