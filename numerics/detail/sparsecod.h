// numerics/detail/sparsecod.h: the least-norm least-squares answers of a large sparse block from
// a complete orthogonal decomposition built on a sparse QR factorisation (SuiteSparseQR) of its
// transpose: the second way for a block whose LU pivots do not reveal its rank (sparsedeflated.h),
// taken only where the smallest singular value it keeps is beyond the cut-off.
//
// With M = (A D0)^T (A the block, D0 its column balance), M E = Q [R11 R12] holds with Q
// orthogonal, R11 upper triangular of the rank r, and E a permutation of A's rows. So A's row
// space is spanned by the first r columns of Q and its null space by the others; the rows of A
// that E puts after the first r are combinations of those before. A demand is first taken to
// the nearest demand the rows can meet (least squares), then met by the runs in the row space
// (least norm); where D0 is not 1, the null space is taken out again in the metric of A's own
// columns. The work is in double, the sums of the substitutions in extended precision.
#pragma once

#include "numerics/detail/sparsedeflated.h"
#include "numerics/detail/sparselu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace numerics::detail {

class SparseCod : public SparseAnswers {
public:
    SparseCod();
    ~SparseCod();
    SparseCod(const SparseCod&) = delete;
    SparseCod& operator=(const SparseCod&) = delete;

    // Factorises the block `a` with its columns multiplied by `balance` (empty: by 1); a row of
    // M whose norm the reflections leave at or below `cutoff` counts as dependent. False when
    // the values are not finite or `going` said stop; std::bad_alloc where memory runs out.
    bool factorise(const CscMatrix& a, const std::vector<long double>& balance, double cutoff,
                   const std::function<bool()>& going);

    std::uint32_t rank() const noexcept override { return m_rank; }
    const std::vector<double>& nullshare() const noexcept override { return m_nullshare; }
    // The smallest is that of [R11 R12], by power steps: the column-norm test of the
    // factorisation does not reveal the rank, so a value kept at the rounding shows here.
    long double largest() const noexcept override { return m_largest; }
    long double smallestkept() const noexcept override { return m_smallestkept; }
    void solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count = 1) const override;
    // The reflections are applied to a chunk of demands in one pass.
    std::uint32_t together() const noexcept override { return 64; }
    void solvetransposed(std::span<const long double> y, std::vector<long double>& f) const override;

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

}  // namespace numerics::detail
