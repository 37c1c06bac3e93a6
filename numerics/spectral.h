// numerics/spectral.h: the singular value decomposition and what is built on it (sorted
// values, condition numbers, generalised inverses, principal components), the eigenvalues of
// a general real matrix, and the matrix and vector norms. Results are single precision.
#pragma once

#include "numerics/decompositions.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <optional>
#include <vector>

// 1-norm, 2-norm, Frobenius norm, infinity norm; or the four condition numbers.
struct Tnorms {
    float norm1 = 0;
    float norm2 = 0;
    float frobenius = 0;
    float norminf = 0;
};

// Stands for an infinite condition.
inline constexpr float infinitecondition = 3.4e38f;

long double transfersign(long double a, long double b);   // |b| with the sign of a (a >= 0 positive)
float transfersignsingle(float a, float b);
long double hypotenuse(long double a, long double b);      // sqrt(a^2 + b^2) without overflow
std::uint32_t minimumcardinal(std::uint32_t a, std::uint32_t b);

// A = U diag(w) V^T; A (m x n) becomes U, V gets n x n, w length n, unsorted and >= 0.
// failure := 1 when a singular value did not converge in 30 iterations (outputs then partly
// transformed).
void svd(Tnummatrix& a, Tnummatrix& v, Tnumvector& w, std::uint8_t& failure);
// Decreasing singular values of A (padded to square when it has fewer rows than columns).
// False when the decomposition failed; w is then not sorted.
bool singularvalues(const Tnummatrix& a, Tnumvector& w);
// P := A followed by zero rows up to n rows when A has fewer rows than columns.
void padtosquare(const Tnummatrix& a, Tnummatrix& p);

// Generalised inverses (X is n x max(m, n) by the SVD, n x m by the normal equations), worked
// out in extended precision whatever the precision (1 single, 2 double, 3 extended) and rounded
// once as X is stored (numerics/pseudoinverse.h). Singular values at or below max(m, n) eps max w
// count as zero, eps of double, or of extended for precision 3. condition := 0 on failure
// (nothing else written); the SVD gives max w / min w (infinitecondition when one counts as
// zero), the normal equations 0.1.
void pseudoinversesvd(const Tnummatrix& a, Tnummatrix& x, float& condition, std::uint8_t precision);
void pseudoinversenormal(const Tnummatrix& a, Tnummatrix& x, float& condition, std::uint8_t precision);
// Option byte: 0x01 scale columns by their standard deviation, 0x02 normal equations,
// 0x08 / 0x10 / 0x20 single / double / extended (the cut-off of double for the first two). Two
// precision bits: "Elements of set are incompatible". The record gets the condition; failure
// flag := condition is 0.
void pseudoinverse(const Tnummatrix& a, std::uint8_t options, Tnummatrix& x, Tsolvestatistics& result);

// Principal components: square A decomposed, w sorted decreasing with V's columns; mode 2
// and 3 rescale (see the analyses). False, with nothing sorted, when the decomposition failed.
bool sortedsvd(Tnummatrix& a, Tnumvector& w, Tnummatrix& v, std::uint8_t mode);

void balancematrix(Tnummatrix& a);
void hessenberg(Tnummatrix& a);
// Eigenvalues of an upper Hessenberg matrix. EInvalidOp "too many iterations".
void hqreigenvalues(Tnummatrix& h, Tnumvector& realparts, Tnumvector& imaginaryparts);
// A is replaced by n x 2: real parts, imaginary parts, in the order found.
void eigenvalues(Tnummatrix& a);
// Empty input: EInvalidArgument "Invalid argument".
float vectornorm1(const Tnumvector& v);
float matrixnorm1(const Tnummatrix& a);
float matrixnorm2(const Tnummatrix& a);
float frobeniusnorm(const Tnummatrix& a);
float matrixnorminf(const Tnummatrix& a);
void matrixnorms(const Tnummatrix& a, Tnorms& norms);
// Largest / smallest singular value; infinitecondition when the smallest is 0 or the
// decomposition failed. "Non-square matrix".
float conditionnumber(const Tnummatrix& a);
// norm(A) norm(A^-1) for the four norms; a singular A raises "Invalid argument".
void normconditionnumbers(const Tnummatrix& a, Tnorms& norms);
float largestsingularvalue(const Tnummatrix& a);
