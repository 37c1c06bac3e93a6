// calc/factorcache.h: one sparse LU factorisation of the scaled technology matrix, reused for
// every demand of the system (and, transposed, for the perturbed and Monte Carlo runs).
#pragma once

#include "numerics/decompositions.h"
#include "numerics/nummatrix.h"

#include <cstdint>
#include <memory>
#include <span>

namespace numerics::detail {
class SparseLu;
struct CscMatrix;
}

class FactorCache {
public:
    FactorCache();
    ~FactorCache();
    FactorCache(const FactorCache&) = delete;
    FactorCache& operator=(const FactorCache&) = delete;

    // Factorises a square matrix. A singular or non-square matrix sets the failure flag and
    // leaves nothing factorised; no exception.
    Tsolvestatistics factorise(const Tnummatrix& a);
    // The same for a matrix in compressed columns, which the factors keep.
    Tsolvestatistics factorise(numerics::detail::CscMatrix a);
    // New values on the pattern of the last factorisation: the column ordering is kept.
    Tsolvestatistics refactorise(const Tnummatrix& a);
    // x := A^-1 b (or A^-T b); b and x of length size(). False when nothing is factorised or
    // the solution is not finite. `refine`: iterative refinement against A (an estimate of how far
    // an answer can move needs none).
    bool solve(std::span<const double> b, std::span<double> x, bool transposed = false, bool refine = true) const;
    bool factorised() const noexcept;
    // The determinant of the factorised matrix from the pivots, as mantissa and power of ten (a
    // product of 20,000 pivots leaves the range of every floating type); 0 when nothing is
    // factorised.
    DecimalDeterminant determinant() const;
    std::uint32_t size() const noexcept;
    // Ttrans::reset and every rebuild of A call it: old factors would give wrong results silently.
    void drop() noexcept;

private:
    Tsolvestatistics take(const Tnummatrix& a, bool keepordering);
    Tsolvestatistics take(numerics::detail::CscMatrix a, bool keepordering);

    std::unique_ptr<numerics::detail::SparseLu> m_lu;   // empty: nothing factorised yet
};
