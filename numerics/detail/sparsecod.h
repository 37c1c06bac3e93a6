// numerics/detail/sparsecod.h: the least-norm least-squares answers of a large sparse block from
// a complete orthogonal decomposition built on a sparse QR factorisation (SuiteSparseQR) of its
// transpose, for blocks too large for the dense singular value decomposition.
//
// With M = (A D0)^T (A the block, D0 its column balance), M E = Q [R11 R12] holds with Q
// orthogonal, R11 upper triangular of the rank r, and E a permutation of A's rows. So A's row
// space is spanned by the first r columns of Q and its null space by the others; the rows of A
// that E puts after the first r are combinations of those before. A demand is first taken to
// the nearest demand the rows can meet (least squares), then met by the runs in the row space
// (least norm); where D0 is not 1, the null space is taken out again in the metric of A's own
// columns. The work is in double, the sums of the substitutions in extended precision.
#pragma once

#include "numerics/detail/sparselu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace numerics::detail {

// Figures of the work before it is done: the entries of the factors that the analysis of the
// pattern bounds, and what they and the dense work of the null space take.
struct SparseCodFigures {
    double bytes = 0;
    double seconds = 0;
};

class SparseCod {
public:
    SparseCod();
    ~SparseCod();
    SparseCod(const SparseCod&) = delete;
    SparseCod& operator=(const SparseCod&) = delete;

    // A bound on the memory and a rough time of factorise() for the block `a` (m x n), with
    // `answers` right-hand sides solved afterwards. Analyses the pattern only.
    static SparseCodFigures estimate(const CscMatrix& a, std::uint64_t answers);

    // Factorises the block `a` with its columns multiplied by `balance` (empty: by 1); a row of
    // M whose norm the reflections leave at or below `cutoff` counts as dependent. False when
    // the values are not finite or `going` said stop; std::bad_alloc where memory runs out.
    bool factorise(const CscMatrix& a, const std::vector<long double>& balance, double cutoff,
                   const std::function<bool()>& going);

    std::uint32_t rank() const noexcept { return m_rank; }
    // Per column: the diagonal of the projection onto the null space in the metric of A's columns.
    const std::vector<double>& nullshare() const noexcept { return m_nullshare; }
    // Estimates of the largest singular value of A D0 and of the smallest of R11: the range of
    // the singular values kept.
    long double largest() const noexcept { return m_largest; }
    long double smallestkept() const noexcept { return m_smallestkept; }

    // The least-norm least-squares answers y (n each) of A y = f for `count` demands f (m each),
    // stored one after the other in `f` and `y`.
    void solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count = 1) const;
    // The transpose of that map: f := M^T y for one y of n (f gets m), M the matrix that takes a
    // demand to its answer in solve(). What a result weighs the runs by, as weights on the rows.
    void solvetransposed(std::span<const long double> y, std::vector<long double>& f) const;

    // What the structure holds (for the figures of a benchmark): entries of R and of the
    // Householder vectors.
    std::size_t factorentries() const noexcept;

private:
    struct Factors;
    std::unique_ptr<Factors> m_f;
    std::uint32_t m_rows = 0, m_columns = 0, m_rank = 0;
    std::vector<double> m_nullshare;
    long double m_largest = 0, m_smallestkept = 0;
};

// The largest singular value of A D0 (D0 per column, empty: 1) by a few power steps on
// (A D0)^T (A D0): a lower bound within a few per cent, which is all a cut-off needs.
long double largestsingularvalue(const CscMatrix& a, const std::vector<long double>& balance);

}  // namespace numerics::detail
