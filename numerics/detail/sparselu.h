// numerics/detail/sparselu.h: a sparse LU factorisation of a square matrix in compressed
// columns, made once and reused for every right-hand side (and for A^T x = b).
// The column ordering limits fill; the analysis of the pattern can be kept and reused
// when only the values change. Singularity is read from the pivots, never from a
// determinant, which underflows long before a large regular system is in trouble.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace numerics::detail {

// A square or rectangular matrix in compressed-column form, 0-based. Within a column the
// row indices are ascending and unique (`CscBuilder` makes them so). Indices are 32-bit, as
// the LU's 32-bit variant takes them: half the memory of 64-bit ones, and the factorisation
// reads less; a system of 2^31 entries or more is refused by its builder.
struct CscMatrix {
    using index = std::int32_t;
    index rows = 0;
    index columns = 0;
    std::vector<index> colstart{0};   // columns + 1 offsets into rowindex / values
    std::vector<index> rowindex;
    std::vector<double> values;

    std::size_t entries() const noexcept { return values.size(); }
    // y := A x (or A^T x); the residual checks of the solvers use it.
    void multiply(std::span<const double> x, std::span<double> y, bool transposed = false) const;
};

// Collects (row, column, value) triples in any order and builds the compressed form by two
// counting sorts; duplicates are summed in the order they were added and exact zeros dropped.
// std::length_error for 2^31 entries or more.
class CscBuilder {
public:
    CscBuilder(std::int64_t rows, std::int64_t columns);
    void reserve(std::size_t entries);
    void add(std::int64_t row, std::int64_t column, double value);   // 0-based
    CscMatrix build();

private:
    CscMatrix::index m_rows;
    CscMatrix::index m_columns;
    std::vector<CscMatrix::index> m_row;
    std::vector<CscMatrix::index> m_column;
    std::vector<double> m_value;
};

class SparseLu {
public:
    SparseLu();
    ~SparseLu();
    SparseLu(const SparseLu&) = delete;
    SparseLu& operator=(const SparseLu&) = delete;
    SparseLu(SparseLu&&) noexcept;
    SparseLu& operator=(SparseLu&&) noexcept;

    // Orders the columns, then factorises. False when the matrix is singular (a zero pivot),
    // holds a non-finite value, or is not square; solve must not be called then.
    bool factorise(CscMatrix a);
    // New values on the pattern of the last factorise: the ordering is reused. A matrix with
    // another pattern is analysed afresh.
    bool refactorise(CscMatrix a);

    bool factorised() const noexcept { return m_numeric != nullptr; }
    std::int64_t size() const noexcept { return m_a.rows; }
    const CscMatrix& matrix() const noexcept { return m_a; }
    // Entries of L and U together (the unit diagonal of L not counted twice).
    std::size_t factorentries() const noexcept { return m_factorentries; }
    // Smallest over largest pivot magnitude: a cheap hint, not a condition number.
    double pivotratio() const noexcept { return m_pivotratio; }
    // The determinant of the factorised matrix as mantissa x 10^exponent, from the pivots and
    // the permutations: neither part overflows where the plain product would.
    void determinant(double& mantissa, double& exponent) const;

    // x := A^-1 b, or A^-T b; b and x of length size() and not overlapping. A solution that
    // is not finite returns false (the factors stay usable for other right-hand sides).
    // `refine` runs the LU's own iterative refinement against A; a caller that refines around
    // the solve itself (on another matrix) turns it off. The workspace is kept from solve to
    // solve, so one object is not for two threads at once.
    bool solve(std::span<const double> b, std::span<double> x, bool transposed = false, bool refine = true) const;

    void reset() noexcept;

private:
    bool numeric();

    CscMatrix m_a;
    void* m_symbolic = nullptr;
    void* m_numeric = nullptr;
    std::size_t m_factorentries = 0;
    double m_pivotratio = 0.0;
    mutable std::vector<CscMatrix::index> m_wi;   // solve workspace
    mutable std::vector<double> m_w;
};

}  // namespace numerics::detail
