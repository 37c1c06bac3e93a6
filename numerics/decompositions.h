// numerics/decompositions.h: the dense factorisations and the solvers and inversions built on
// them (LU with scaled partial pivoting, Crout with and without refinement, Gauss-Jordan, the
// singular value decomposition, the power series for technology matrices).
//
// None of them changes the caller's A or b unless it says so. Only wrong arguments raise (a
// non-square A, sizes that do not match, a result object too small); every numerical reason
// is a result, reported through the failure flag of `Tsolvestatistics` with the solution or
// inverse left as it was: a singular matrix (an all-zero row included; only the Crout
// factorisation itself raises for one), a value in A or b that is not finite, a solution that
// is not finite in the element type of its target, a series that diverges or a matrix not of
// the technology kind. Singularity is read from the pivots, never from the determinant, which
// underflows for large regular systems. A cancel from `numerics::pollcancel` is a failure
// too: flag set, nothing written.
//
// Working precision: 1 single, 2 double, 3 extended, the element type of the work objects (for
// Gauss-Jordan and the singular value decomposition, of the copy of A as well).
#pragma once

#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <vector>

// How every solver, inversion, driver and object reports.
struct Tsolvestatistics {
    std::uint8_t failureflag = 0;   // 1: singular, not converged, diverged or cancelled; 0: a result was written
    float conditionnumber = 0;      // written by the drivers and objects only (0 when not asked for)
    std::uint32_t rows = 0;         // of the matrix actually solved or inverted
    std::uint32_t columns = 0;
};

// Factorisations and substitutions.

// Crout factorisation in place, with implicit partial pivoting. Raises EInvalidArgument
// "Singular matrix" for an all-zero row and "Non-square matrix". A zero pivot is replaced by
// 1e-20 so that the factors stay usable; the return value tells that it happened, and the
// solvers then report the matrix as singular.
bool ludecompose(Tnummatrix& a, Tintvector& permutation, long double& sign);
// Forward and back substitution in place with the factors of `ludecompose`.
void lubacksubstitute(const Tnummatrix& factors, const Tintvector& permutation, Tnumvector& b);

// LU with scaled partial pivoting into `factors` (which keeps its element type); rows are
// never moved, all access goes through `permutation`. Returns the determinant, 0 when a pivot
// is 0. `singular`, when given, receives the pivot verdict, which is what the solvers use:
// the determinant of a regular system can underflow to 0.
long double ludecomposedet(const Tnummatrix& a, Tnummatrix& factors, Tintvector& permutation,
                           bool* singular = nullptr);
// Substitution with the factors of `ludecomposedet`; x gets length n.
void lusolve(const Tnummatrix& factors, const Tnumvector& b, const Tintvector& permutation, Tnumvector& x);

// Sum over k = first..last of safeproduct(v(k), M(row, k)) in extended, rounded to single.
float rowdotproduct(const Tnummatrix& m, const Tnumvector& v, std::uint32_t row, std::uint32_t last,
                    std::uint32_t first);
// a x b, but 0 when either is 0 or when |b| <= 1 and |a| <= 1e-74 / |b|: keeps denormal
// arithmetic out of the substitution.
long double safeproduct(long double a, long double b);

// Gauss-Jordan with full pivoting: B becomes A^-1 B; A is work space. "Non-square matrix".
// Non-finite A or B: flag set, both unchanged.
void gaussjordan(Tnummatrix& a, Tnummatrix& b, Tsolvestatistics& statistics);

// det A rounded to single, 0 for a singular matrix. "Non-square matrix".
float determinant(const Tnummatrix& a);

// A determinant of any size: mantissa times 10^exponent, 1 <= |mantissa| < 10 (0 and exponent
// 0 for a singular matrix). The product of the pivots of a large regular system leaves the
// range of every floating type long before the system is in trouble.
struct DecimalDeterminant {
    double mantissa = 0;
    std::int64_t exponent = 0;
};
// det A from the pivots of LU with scaled partial pivoting in extended precision, multiplied
// in base 2 with the exponents apart. "Non-square matrix".
DecimalDeterminant decimal_determinant(const Tnummatrix& a);
// The determinant of the pivots p(1..n) (and the sign of the permutation), as decimal_determinant
// forms it; 0 when a pivot is 0.
DecimalDeterminant decimal_determinant_of(const std::vector<long double>& pivots, bool negative);

// Solvers: (A, solution out, right-hand side, working precision, statistics). The matrix
// forms give X the size n x m and solve column by column. Raise "Non-square matrix" and
// "Arrays of incompatible dimension"; a result object too small raises ERangeError.
void solvelu(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision, Tsolvestatistics& statistics);
void solvematrixlu(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                   Tsolvestatistics& statistics);
void solvecrout(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision,
                Tsolvestatistics& statistics);
void solvematrixcrout(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                      Tsolvestatistics& statistics);
void solverefined(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision,
                  Tsolvestatistics& statistics);
void solvematrixrefined(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                        Tsolvestatistics& statistics);
void solvegaussjordan(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision,
                      Tsolvestatistics& statistics);
void solvematrixgaussjordan(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                            Tsolvestatistics& statistics);
// The SVD solvers and inversion take A apart into its blocks that share no row and no column
// and decompose each on its own, in the working precision: the answer is the same, but no
// block's rounding reaches another's zeros. Each answer is refined against the residual of A
// (summed in extended) while the steps shrink, so that it is as close as a factorisation's. A
// singular value of a block that is 0 or below the rounding of its largest in the working
// precision makes the solve fail. The inversion solves the unit demands of each block and
// polls the cancel hook after each.
void solvesvd(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision,
              Tsolvestatistics& statistics);
void solvematrixsvd(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                    Tsolvestatistics& statistics);

// Power series for a square A with exactly one positive element per column (a technology
// matrix): A^-1 b = Q sum_k C^k b with C = I - M. Stop rule by tolerance and limit:
//   tolerance 0: exactly `limit` iterations;
//   tolerance > 0, limit > 0: until the ratio |term|/|sum| < tolerance or limit iterations;
//   tolerance > 0, limit 0: until ratio < tolerance, at most `powerserieslimit` iterations
//   (reaching that bound is a failure).
// The last ratio and the iterations performed are written back. A series whose terms do not
// shrink (or turn non-finite) has diverged: failure flag set. A matrix without exactly one
// positive element per column, each in a row of its own, has no series: failure flag set.
inline constexpr std::uint32_t powerserieslimit = 100000;
void solvepowerseries(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, float& tolerance, std::uint32_t& limit,
                      std::uint8_t precision, Tsolvestatistics& statistics);
// Column by column; writes back the largest ratio and the most iterations of any column.
void solvematrixpowerseries(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, float& tolerance,
                            std::uint32_t& limit, std::uint8_t precision, Tsolvestatistics& statistics);

// Inversions: (A, inverse out, failure flag out, working precision). On failure the inverse
// is left as it was, except `invertgaussjordan`, which leaves it empty.
void invertlu(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision);
void invertcrout(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision);
void invertgaussjordan(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision);
void invertsvd(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision);
void invertpowerseries(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, float& tolerance,
                       std::uint32_t& limit, std::uint8_t precision);
