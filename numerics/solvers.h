// numerics/solvers.h: what the calculation reaches the solvers through. Two drivers steered
// by an option set of bits, for the perturbed and Monte Carlo systems, and two option
// objects, `Tinvertmatrix` (the whole inverse) and `Tsolveequations` (A X = B), that add
// column scaling, removal of all-zero rows and columns and the condition number around the
// algorithms of numerics/decompositions.h.
//
// A matrix in a sparse storage form solved by LU goes to a sparse LU factorisation with a
// fill-reducing column ordering, made once for all right-hand sides, in double precision.
// A singular matrix, a cancel, a divergent series, a matrix the series cannot arrange, a value
// of A or B that is not finite, a result that is not finite in its own element type or a
// right-hand side that the removal of empty rows would silently drop all end with the failure
// flag set and no result written; only wrong arguments raise.
#pragma once

#include "numerics/decompositions.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <functional>
#include <vector>

// The option set of the drivers. Among the algorithm bits the highest wins; none means LU.
// Without a precision bit the working precision is single.
namespace solveoption {
inline constexpr std::uint16_t scale = 0x001;         // columns by their population standard deviation
inline constexpr std::uint16_t removeempty = 0x002;   // solve without all-zero rows and columns
inline constexpr std::uint16_t crout = 0x004;
inline constexpr std::uint16_t refined = 0x008;       // Crout with one refinement step
inline constexpr std::uint16_t gaussjordan = 0x010;
inline constexpr std::uint16_t svd = 0x020;
inline constexpr std::uint16_t powerseries = 0x040;   // tolerance 0, 100 iterations
inline constexpr std::uint16_t nocondition = 0x080;   // the statistics get condition 0
inline constexpr std::uint16_t single = 0x100;
inline constexpr std::uint16_t double_ = 0x200;
inline constexpr std::uint16_t extended = 0x400;
}  // namespace solveoption

// The column factor that rescales a column whose measure (norm, standard deviation or largest
// magnitude) is `measure` and whose non-zero magnitudes run from `smallest` to `largest`: the
// power of two that brings the measure into [e/4, e/2) (about [0.68, 1.36)), whose edges no
// entry of data moved within its rounding crosses; raised where the smallest entry would
// otherwise fall below the normal range of single, and 1 where no power of two keeps both ends
// in range. Rescaling by it and back is exact in binary floating point, so it changes nothing
// but the rounding of the solve itself. 1 for a measure of 0.
long double exactcolumnfactor(long double measure, long double smallest, long double largest);

// The factor above of one column from its entries, given one at a time (zeros are passed
// over): its smallest and largest magnitudes and its norm are taken in the one pass that feeds
// it.
class ColumnFactor {
public:
    enum Measure : std::uint8_t { norm, largest };
    void add(long double v)
    {
        if (v == 0) return;
        const long double magnitude = std::fabs(v);
        m_squares += v * v;
        if (magnitude < m_smallest) m_smallest = magnitude;
        if (magnitude > m_largest) m_largest = magnitude;
    }
    // By a measure of the column's own entries: its Euclidean norm or its largest magnitude.
    long double factor_by(Measure measure) const
    {
        return factor_for(measure == norm ? std::sqrt(m_squares) : m_largest);
    }
    // For a measure the caller worked out from the column (the drivers' standard deviation,
    // which counts the zeros too).
    long double factor_for(long double measure) const { return exactcolumnfactor(measure, m_smallest, m_largest); }

private:
    long double m_squares = 0, m_smallest = HUGE_VALL, m_largest = 0;
};

// A without its all-zero rows and columns, as the drivers and the solver objects solve it when
// told to leave them out: the rows and columns of A kept (1-based, ascending) and the matrix
// they make (positions by rank), in A's storage form and element type.
struct NonemptyPart {
    Tnummatrix matrix;
    std::vector<std::uint32_t> rows, columns;
};
NonemptyPart nonempty_part(const Tnummatrix& a);

// An estimate of the 1-norm condition number of a square A (its norm times that of its inverse,
// the latter by a few solves with a sparse LU factorisation in double precision): what a
// working precision must resolve for an algorithm to tell A from a singular matrix. 0 when the
// factorisation finds A singular, or A is empty or not square.
float estimatedcondition(const Tnummatrix& a);
// The 1-norm of A^-1 for a square A of order n by the estimator of Hager and Higham: a few solves
// through `solve` (x := A^-1 b, or A^-T b where `transposed`), where the inverse itself would cost
// n of them. 0 where a solve fails.
long double inversenorm1(std::size_t n, const std::function<bool(std::span<const double> b, std::span<double> x, bool transposed)>& solve);

// Solves A x = b. Raises "Non-square matrix", "Arrays of incompatible dimension", ERangeError
// when x cannot take the solution, and "Elements of set are incompatible" for two precision
// bits. On success the condition number of the matrix solved (scaled, reduced) is computed
// by a dense singular value decomposition unless `solveoption::nocondition` is set.
void solvewithoptions(const Tnummatrix& a, const Tnumvector& b, std::uint16_t options, Tsolvestatistics& statistics,
                      Tnumvector& x);
// Solves A X = B, column by column with one factorisation.
void solvematrixwithoptions(const Tnummatrix& a, const Tnummatrix& b, std::uint16_t options,
                            Tsolvestatistics& statistics, Tnummatrix& x);

// What the two solver objects share: the options set before execute, the result and the
// statistics. Calling order: the setters, execute, then getresult only after execute returned
// true; getstatistics at any time. After a successful execute every setter raises
// ENotExecuted "Clear method not executed"; a new set of options needs a new object. Setter
// arguments out of range raise "Invalid argument" first. A failed execute leaves the setters
// open again.
class SolverObject {
public:
    void setscaling(std::uint8_t scaling);       // 0 none, 1 standard deviation, 2 largest |a| of the column
    void setremoveempty(bool removeempty);
    void setprecision(std::uint8_t precision);   // 0..3 (0 and 1 single)
    void getresult(Tnummatrix& x) const;         // ENotExecuted "Prior method not executed" before success
    void getstatistics(Tsolvestatistics& statistics) const { statistics = this->statistics; }

    bool executed = false;
    std::uint8_t scaling = 0;
    bool removeempty = false;
    std::uint8_t algorithm = 1;
    std::uint8_t precision = 1;
    std::uint32_t iterationlimit = 1000;
    float tolerance = 0;
    Tnummatrix result;
    Tsolvestatistics statistics;

protected:
    SolverObject();
    void checksettable() const;
};

// The whole inverse of a square matrix.
class Tinvertmatrix : public SolverObject {
public:
    void setalgorithm(std::uint8_t algorithm);   // 0, 1 LU; 2 Crout; 3 Gauss-Jordan; 4 SVD; 5 power series
    // The condition number costs a dense singular value decomposition of the matrix inverted;
    // a caller that computes its own switches it off (statistics then show 0).
    void set_condition_wanted(bool wanted);

    // False when the matrix is singular, the series diverged or the user cancelled.
    bool execute(const Tnummatrix& a);

private:
    bool m_conditionwanted = true;
};

// The solution X of A X = B; the statistics never get a condition number. With removeempty
// the all-zero rows and columns of A are left out as in `Tinvertmatrix` (a non-zero
// right-hand side on such a row fails).
class Tsolveequations : public SolverObject {
public:
    // 0, 1 LU; 2 Crout; 3 Crout refined; 4 Gauss-Jordan; 5 SVD; 6 power series
    void setalgorithm(std::uint8_t algorithm);
    bool execute(const Tnummatrix& a, const Tnummatrix& b);
};
