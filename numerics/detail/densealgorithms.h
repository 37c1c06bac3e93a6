// numerics/detail/densealgorithms.h: the dense algorithms on work objects, shared by the
// decompositions, the spectral routines and the drivers. 1-based throughout.
#pragma once

#include "numerics/detail/densework.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace numerics::detail {

// Crout with implicit pivoting, in place. `zerorow`: an all-zero row, found before anything
// changes; `zeropivot`: a zero pivot had to be replaced by 1e-20. Raises only for a non-square a.
enum class CroutOutcome { regular, zeropivot, zerorow };
CroutOutcome croutfactor(Dense& a, std::vector<std::uint32_t>& permutation, long double& sign);
// b is overwritten by the solution; sums in single precision.
void croutsubstitute(const Dense& factors, const std::vector<std::uint32_t>& permutation, DenseVector& b);

// LU with scaled partial pivoting; `factors` must be n x n in the wanted element type.
struct LuResult {
    bool singular = false;
    long double determinant = 0;
};
LuResult lufactor(const Dense& a, Dense& factors, std::vector<std::uint32_t>& permutation);
void lusubstitute(const Dense& factors, const DenseVector& b, const std::vector<std::uint32_t>& permutation,
                  DenseVector& x);
long double safeproduct(long double a, long double b) noexcept;

// Gauss-Jordan with full pivoting on a and b, in a's element type (the working precision the
// caller loaded it in); false when singular or cancelled (the cancel hook is polled after each
// pivot step, as the other decompositions poll per column). Singular includes a pivot below the
// rounding of its column's largest element in that precision.
bool gaussjordanelimination(Dense& a, Dense& b);

// Golub-Reinsch: a (m x n) becomes U, v gets n x n, w length n. False when a singular value
// did not converge in 30 iterations (a, v and w are then partly transformed).
bool svdfactor(Dense& a, Dense& v, DenseVector& w);
// The threshold below which a singular value counts as zero: size eps(type) max w (size 1: the
// rounding of the largest in that precision itself).
long double negligiblesingular(const DenseVector& w, std::uint32_t size, std::uint8_t type);

// The whole inverse by LU, for the routines that need one (normal equations, norm condition
// numbers). False when singular or cancelled; x untouched then.
bool invertbylu(const Dense& a, Dense& x, std::uint8_t precision);

// Where the columns of a square matrix with one positive element per column go: column j's
// positive element sits in row position(j), so column j becomes column position(j) of M = A Q,
// scaled by scale(j) = 1 / that element rounded to single; M has a unit diagonal and
// A^-1 = Q M^-1. One pass over A's entries, nothing changed. Raises "Non-square matrix" or
// "Invalid argument" (empty); nullopt when there is no arrangement (a column without exactly
// one positive element, or two columns whose positive elements share a row). 1-based.
struct MonomialArrangement {
    std::vector<std::uint32_t> position;
    std::vector<long double> scale;
};
std::optional<MonomialArrangement> findmonomial(const Tnummatrix& a);
// The same, raising "Invalid floating point operation" where findmonomial has none.
MonomialArrangement arrangemonomial(const Tnummatrix& a);

}  // namespace numerics::detail
