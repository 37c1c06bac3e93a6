// numerics/algebra.h: copies, builders, transposes, sums and products of the library's vectors
// and matrices. Products accumulate in extended precision and round once per stored element;
// sparse operands cost their stored entries, never rows x columns.
//
// Results go into an object the caller created: it must be able to take the result's size
// (ERangeError otherwise, before it is touched; an auto-grow object takes any size), it is
// cleared and sized with every element 0, and it keeps its storage form and element type.
// Operands whose sizes do not fit raise EInvalidArgument "Arrays of incompatible dimension"
// before the capacity is tested. A result may be one of the operands.
#pragma once

#include <cstdint>

class Tnummatrix;
class Tnumvector;
class Tintvector;

// T gets S's used size and elements (a NaN of a dense S included).
void copynummatrix(const Tnummatrix& s, Tnummatrix& t);
void copynumvector(const Tnumvector& s, Tnumvector& t);

// Zero sizes raise EInvalidArgument "Invalid argument".
void onesmatrix(std::uint32_t r, std::uint32_t c, Tnummatrix& t);
// 1 on the diagonal positions 1..min(r, c).
void identitymatrix(std::uint32_t r, std::uint32_t c, Tnummatrix& t);
void onesvector(std::uint32_t n, Tnumvector& t);
// 1, 2, ..., n.
void indexvector(std::uint32_t n, Tintvector& t);

// T is S's columns x rows; only S's non-zero elements are written.
void transposematrix(const Tnummatrix& s, Tnummatrix& t);

// t(i) = a(i) +/- b(i), written only where a(i) or b(i) is non-zero.
void addvectors(const Tnumvector& a, const Tnumvector& b, Tnumvector& t);
void subtractvectors(const Tnumvector& a, const Tnumvector& b, Tnumvector& t);
// a(i) += b(i) (or -b(i)) for every non-zero b(i).
void addtovector(Tnumvector& a, const Tnumvector& b);
void subtractfromvector(Tnumvector& a, const Tnumvector& b);
// A(i, j) += B(i, j) (or -B(i, j)) for every non-zero B(i, j); the used sizes must agree.
void addtomatrix(Tnummatrix& a, const Tnummatrix& b);
void subtractfrommatrix(Tnummatrix& a, const Tnummatrix& b);

// C = A B (A m x k, B k x n): each C(i, j) sums, for l ascending, the products of the pairs
// in which both A(i, l) and B(l, j) are non-zero. Costs the pairs of entries that meet.
void multiplymatrices(const Tnummatrix& a, const Tnummatrix& b, Tnummatrix& c);
// y = A x (A m x k, x of length k); costs A's entries.
void multiplymatrixvector(const Tnummatrix& a, const Tnumvector& x, Tnumvector& y);

// For a square A whose every column holds exactly one positive element: rearranges its
// columns so that these lie on the diagonal and scales them to 1, in place, and returns in Q
// the column permutation times scaling that does it (new A = old A Q). Raises "Non-square
// matrix", then "Invalid argument" for an empty A, ERangeError when Q cannot take n x n, and
// EInvalidArgument "Invalid floating point operation" for a column with no or several
// positive elements or two columns whose positive elements share a row; the last leaves A as
// it was and Q the identity.
void invertmonomialmatrix(Tnummatrix& a, Tnummatrix& q);
