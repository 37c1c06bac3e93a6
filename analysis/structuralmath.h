// analysis/structuralmath.h: the numbers of the structural analysis for systems of any size.
// The stability of a square matrix comes from one sparse factorisation: the determinant from
// its pivots, the norms of the inverse from one solve per column (never an n x n copy), the
// extreme singular values by Lanczos iteration with the factors; small matrices keep the dense
// algorithms of the numerics, and both routes give the same values. The spectral radius comes
// from the strongly connected parts of A on both routes. Beside them the covariance
// and correlation of the columns of a dense table, and the eigen decomposition of a symmetric
// matrix behind the principal components. Every long loop reports through WorkSteps.
#pragma once

#include "numerics/nummatrix.h"
#include "numerics/spectral.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ProgressReporter;

// The steps and the Cancel button of the running task for one computation. Without a reporter
// nothing shows and nothing cancels. Cancel and the bar are hidden again on exit.
class WorkSteps {
public:
    WorkSteps(ProgressReporter* reporter, const std::string& message, std::uint32_t steps);
    ~WorkSteps();
    WorkSteps(const WorkSteps&) = delete;
    WorkSteps& operator=(const WorkSteps&) = delete;

    // Counts one step (or `count`); false once the user pressed Cancel. The window's events run
    // at most every few milliseconds, so a million cheap steps cost no more than a few slow ones.
    bool step();
    bool step(std::uint32_t count);
    // The bar starts again from 0 for `steps` steps of the next part of the work.
    void restart(std::uint32_t steps);
    // Asks for Cancel without counting a step.
    bool going();
    // A new message for the next part of the work.
    void message(const std::string& text);
    bool cancelled() const { return m_cancelled; }

private:
    ProgressReporter* m_reporter;
    std::chrono::steady_clock::time_point m_lastpoll;
    bool m_cancelled = false;
};

// --- Stability of a square matrix

// The six values of the stability page; an empty one could not be computed and shows "?".
struct StabilityValues {
    std::optional<DecimalDeterminant> determinant;   // 0 for a singular matrix
    std::optional<Tnorms> conditions;   // norm(A) x norm(A^-1): 1-norm, 2-norm, Frobenius, infinity
    std::optional<float> spectralradius;   // the largest absolute eigenvalue
    bool cancelled = false;             // the user stopped it: nothing is to be shown
};

// Up to this order the dense algorithms of the numerics serve; above it the sparse route.
inline constexpr std::uint32_t densestabilitylimit = 400;

// The determinant (0 for a singular matrix), the four condition numbers (none for a matrix that
// cannot be inverted) and the spectral radius. A matrix that is not square, or empty, has none
// of them. Each route says which of the three it is working on, in that order.
StabilityValues densestability(const Tnummatrix& a, WorkSteps* steps = nullptr);
// The same from one sparse LU factorisation of A. Counts one step per column of A.
StabilityValues sparsestability(const Tnummatrix& a, WorkSteps* steps = nullptr);
// The route by the order of A.
StabilityValues stabilityof(const Tnummatrix& a, WorkSteps* steps = nullptr);
// Where the spectral radius changes its method for a loop (a strongly connected part of A): up
// to `dense` processes it takes every eigenvalue in double precision (some 10 k^3 operations: 4
// to 40 s and 64 MB at 2,000); a larger loop ARPACK's Arnoldi iteration with products of its
// block, which settles in a few thousand products unless the largest eigenvalue lies in a crowd
// on a circle; such a loop of up to `fallback` processes takes the dense route after all
// (minutes and 256 MB at 4,000), a larger one has no value.
struct LoopLimits {
    std::uint32_t dense = 2000;
    std::uint32_t fallback = 4000;
};

// The spectral radius of both routes: the largest absolute eigenvalue of the diagonal blocks of
// A's strongly connected parts, the diagonal entry of a process in no loop and the eigenvalues
// of each loop as LoopLimits says. None for a matrix that is not square or is empty, after a
// cancel, or for a loop that got no value. The steps start anew: three per process of each
// dense loop, one per process of each larger one (and anew for a dense route after all), spread
// by the work. EInvalidOp "too many iterations" when the QR step on a loop did not converge.
std::optional<float> spectral_radius(const Tnummatrix& a, WorkSteps* steps = nullptr, const LoopLimits& limits = {});

// An operator on vectors of length n: `apply` sets y := M x and may fail (false).
using LinearOperator = std::function<bool(std::span<const double> x, std::span<double> y)>;
using SymmetricOperator = LinearOperator;

// The largest eigenvalue of a symmetric positive semi-definite operator, by Lanczos iteration
// with full reorthogonalisation until the estimate settles to about ten digits or the Krylov
// space is exhausted. None when `apply` failed or the user cancelled.
std::optional<double> largesteigenvalue(std::uint32_t n, const SymmetricOperator& apply, WorkSteps* steps = nullptr);

// The eigenvalues of the symmetric tridiagonal matrix with diagonal d and off-diagonal e
// (e[i] joins i and i + 1; e may be one shorter than d), ascending. EInvalidOp "too many
// iterations" when the QL iteration does not converge.
std::vector<double> tridiagonaleigenvalues(std::vector<double> d, std::vector<double> e);

// --- Tables of columns

// A dense table stored column by column: column c (from 1) holds rows values from
// values[(c - 1) * rows].
struct ColumnTable {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::vector<float> values;

    std::span<const float> column(std::uint32_t c) const
    {
        return {values.data() + static_cast<std::size_t>(c - 1) * rows, rows};
    }
    float at(std::uint32_t row, std::uint32_t c) const { return values[static_cast<std::size_t>(c - 1) * rows + row - 1]; }
    std::uint64_t countnonzero() const;
    // Non-zero entries over rows x columns in single precision; 1 for an empty table.
    float density() const;
};

// A symmetric (or any square) matrix of order n, column by column, in double precision.
struct SquareTable {
    std::uint32_t n = 0;
    std::vector<double> values;

    double at(std::uint32_t i, std::uint32_t j) const { return values[static_cast<std::size_t>(j - 1) * n + i - 1]; }
};

// The covariance matrix of the table's columns (means per column, divisor rows - 1). "Invalid
// argument" for fewer than two rows. False when the user cancelled (one step per block of
// columns: covarianceblocks of them).
bool covarianceof(const ColumnTable& data, SquareTable& result, WorkSteps* steps = nullptr);
std::uint32_t covariancesteps(std::uint32_t columns);
// The correlation matrix from a covariance matrix. A column without variation has no correlation
// with any column, itself included: NaN in its row and column, the rest as computed.
void correlationof(const SquareTable& covariance, SquareTable& result);

// --- Principal components

// The eigenvalues and eigenvectors of a symmetric matrix (only its lower triangle is read).
// `a` becomes the eigenvectors by column, `values` the eigenvalues in the same order. False
// when the QL iteration did not converge or the user cancelled (two steps per order).
bool symmetriceigen(SquareTable& a, std::vector<double>& values, WorkSteps* steps = nullptr);

// Principal components of a covariance matrix as its singular value decomposition gives them:
// values in decreasing order (ties in reverse of their first order), vector k in column k, a
// vector without a positive element negated. `variance` (the "Load./var." form) multiplies each
// vector by the square root of its value and divides each value by the sum of all values.
struct Components {
    std::vector<double> values;
    SquareTable vectors;
};
bool principalcomponents(const SquareTable& covariance, Components& result, WorkSteps* steps = nullptr);
Components componentform(const Components& components, bool variance);
