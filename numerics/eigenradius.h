// numerics/eigenradius.h: the largest absolute eigenvalue of a square sparse matrix, for the
// spectral radius of a loop of processes. Up to a few thousand rows it takes every eigenvalue
// in double precision; larger matrices go to ARPACK's implicitly restarted Arnoldi iteration,
// which needs nothing but products with the matrix.
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A square matrix of order n by its entries, 0-based; entries at the same place add up.
struct SparseSquare {
    std::uint32_t n = 0;
    std::vector<std::uint32_t> row;
    std::vector<std::uint32_t> column;
    std::vector<double> value;

    void add(std::uint32_t i, std::uint32_t j, double x)
    {
        row.push_back(i);
        column.push_back(j);
        value.push_back(x);
    }
};

// How a long computation reports: advance(k) counts k more of the steps the routine is said to
// take, and answers false when the user asked to stop. An empty one never stops.
using EigenSteps = std::function<bool(std::uint32_t)>;

// Balancing by powers of two (no entry is rounded, so the eigenvalues stay exactly those of
// the matrix): row i divided and column i multiplied by the same factor until the sums of
// each row and column off the diagonal are alike. Matrices whose entries span ten or more
// powers of ten, as those of process databases do, otherwise lose digits in every method. A
// strongly connected matrix is balanced until its norm settles, so that no drift of the
// factors along a chain of processes is left (a ring whose couplings compound); where the
// first balancing came within a factor of 4 of that, it stays as it was.
void balancesquare(SparseSquare& a);

// The steps spectral_radius_dense takes for order n: n for the reduction to Hessenberg form and
// 2 n for the eigenvalues, each spread by the work done.
std::uint32_t densesteps(std::uint32_t n);

// Every eigenvalue of `a` in double precision: balancing, Hessenberg form by elimination,
// shifted QR. A repeated eigenvalue without a full set of eigenvectors (a Jordan block of
// order m) comes out of any such method scattered on a small round set around it, of radius
// about the norm times (n eps)^(1/m); the mean of the set is exact to rounding, since its sum
// is a trace. Such a set counts as its mean, but only where A - mean I is singular up to
// rounding: a loop's genuine circle of eigenvalues leaves it regular (its smallest singular
// value is the coupling around the loop). None when `steps` said stop. EInvalidOp "too many
// iterations" when an eigenvalue takes more than 100 QR steps. Memory: 2 n^2 doubles.
std::optional<double> spectral_radius_dense(SparseSquare a, const EigenSteps& steps = {});

// The same by ARPACK (largest modulus, exact shifts, 8 values kept from a basis of 40): a
// value when the Ritz value of largest modulus has settled to about ten digits, whatever the
// others do. `settled` false when it did not settle within the restarts or ARPACK failed, for a
// matrix whose largest eigenvalue lies in a crowd on a circle (the caller may take the dense
// route); none with `settled` true when `steps` said stop. Counts `arnoldisteps`(n) steps in all.
struct ArnoldiRadius {
    std::optional<double> radius;
    bool settled = false;
};
std::uint32_t arnoldisteps(std::uint32_t n);
ArnoldiRadius spectral_radius_arnoldi(SparseSquare a, const EigenSteps& steps = {});

// The largest modulus of computed eigenvalues, each round set of up to 32 that a repeated
// eigenvalue without a full set of eigenvectors scattered counting as its mean when
// `singular`(mean) confirms that the matrix less mean I is singular up to rounding. `scale`
// is the Frobenius norm of the matrix the values came from, `order` its order.
double confirmed_cluster_radius(const std::vector<std::complex<double>>& values, double scale, std::uint32_t order,
                                const std::function<bool(std::complex<double>)>& singular);
