// numerics/detail/sparsedeflated.h: the least-norm least-squares answers of a large sparse block
// from one sparse LU factorisation (UMFPACK) and a small dense problem, for blocks too large for
// the dense singular value decomposition.
//
// The block A (its columns balanced by D0, padded with zero rows or columns to a square) is
// factorised with partial pivoting, P R A Q = L U. A pivot that is small beside the largest
// marks a column that the ones before it nearly make: it is replaced by the largest, which
// gives a regular matrix A + B C^T (B C^T of the rank d of the pivots replaced, C selecting
// their columns). A x = 0 then holds exactly where x = (A + B C^T)^-1 B z with T z = 0, T =
// I - C^T (A + B C^T)^-1 B a dense d x d matrix: its singular value decomposition finds the null
// space and what the rows cannot meet, and each direction is cut only where |A x| / |x| is at
// or below the cut-off, which is how far it bounds a singular value of A. Every answer is
// checked afterwards: the smallest singular value kept comes from power steps on the
// generalised inverse, and a block whose smallest value kept is at the cut-off is not decided
// (the caller takes another decomposition). The factorisation can run in another process,
// where a Cancel ends it at once.
#pragma once

#include "numerics/detail/sparselu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace numerics::detail {

// Figures of the work before it is done, from the ordering's own analysis of the pattern: the
// entries of the factors and the operations of the factorisation.
struct SparseFigures {
    double bytes = 0;
    double seconds = 0;
    double answerseconds = 0;   // of `seconds`, what the answers asked for take
};

// A piece of work to run elsewhere: given where to say how far it has come (a fraction 0..1 of
// it), it makes the bytes to send back.
using ApartWork = std::function<std::string(const std::function<void(double)>& progress)>;
// Runs a piece of work elsewhere (a child process) and gives back the bytes it made, or nothing
// where the user stopped it; raises where it ended otherwise, saying how (std::bad_alloc,
// EInvalidOp). `bytes`: at most what the work sends back.
using RunApart = std::function<std::optional<std::string>(const ApartWork& work, double bytes)>;
// Runs several pieces of work at once, each elsewhere (a child process of its own), and gives
// back the bytes of each in their order, or nothing where the user stopped them, or none at all
// where not every piece could be started elsewhere (the caller then does the work itself);
// raises as RunApart where one ended otherwise. `bytes`: at most what one sends back.
using RunTogether = std::function<std::optional<std::vector<std::string>>(const std::vector<ApartWork>& works, double bytes)>;

// What the pseudo-inverse asks of a decomposition of a large sparse block.
class SparseAnswers {
public:
    virtual ~SparseAnswers() = default;
    virtual std::uint32_t rank() const noexcept = 0;
    // Per column: the diagonal of the projection onto the null space in the metric of A's columns.
    virtual const std::vector<double>& nullshare() const noexcept = 0;
    // The largest singular value of A D0 and (an estimate of) the smallest one kept.
    virtual long double largest() const noexcept = 0;
    virtual long double smallestkept() const noexcept = 0;
    // The least-norm least-squares answers y (n each) of A y = f for `count` demands f (m each),
    // stored one after the other in `f` and `y`.
    virtual void solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count = 1) const = 0;
    // How many demands solve() is worth being given at once: more where one pass over the
    // factors serves them all, 1 where each goes through the factors on its own (then a chunk
    // solved ahead only delays a Cancel and costs what no one asked for).
    virtual std::uint32_t together() const noexcept = 0;
    // The transpose of that map: f := M^T y for one y of n (f gets m), M the matrix that takes a
    // demand to its answer in solve(). What a result weighs the runs by, as weights on the rows.
    virtual void solvetransposed(std::span<const long double> y, std::vector<long double>& f) const = 0;
    // Whether the last solve() or solvetransposed() ended because the user stopped the task
    // (numerics::stopasked); its answers are then not finite and not to be kept.
    virtual bool stopped() const noexcept { return false; }
};

class SparseDeflated : public SparseAnswers {
public:
    SparseDeflated();
    ~SparseDeflated();
    SparseDeflated(const SparseDeflated&) = delete;
    SparseDeflated& operator=(const SparseDeflated&) = delete;

    // The memory and time of factorise() for the block `a` (m x n) and of `answers` right-hand
    // sides solved afterwards, the factorisation run apart where it takes longer than
    // `apartabove` seconds. Analyses the pattern only, and measures the BLAS once a run.
    // EInvalidOp where the ordering fails.
    static SparseFigures estimate(const CscMatrix& a, std::uint64_t answers, double apartabove);

    // Factorises the block `a` with its columns multiplied by `balance` (empty: by 1); singular
    // values at or below `cutoff` are cut. A factorisation estimated to take longer than
    // `apartabove` seconds runs through `apart` where given. False when the values are not
    // finite or `going` said stop; std::bad_alloc where memory runs out (here or apart);
    // EInvalidOp saying what failed otherwise.
    bool factorise(const CscMatrix& a, const std::vector<long double>& balance, long double cutoff,
                   const std::function<bool()>& going, const RunApart& apart = {}, double apartabove = 1.0);

    // False when the smallest singular value kept is not beyond the cut-off: the pivots did not
    // reveal the rank, and the answers are not to be taken.
    bool decided() const noexcept { return m_decided; }
    std::uint32_t rank() const noexcept override { return m_rank; }
    const std::vector<double>& nullshare() const noexcept override { return m_nullshare; }
    long double largest() const noexcept override { return m_largest; }
    long double smallestkept() const noexcept override { return m_smallestkept; }
    void solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count = 1) const override;
    std::uint32_t together() const noexcept override { return 1; }
    void solvetransposed(std::span<const long double> y, std::vector<long double>& f) const override;
    bool stopped() const noexcept override;

    // Entries of L and U (for the figures of a benchmark).
    std::size_t factorentries() const noexcept;

private:
    struct Factors;
    std::unique_ptr<Factors> m_f;
    std::uint32_t m_rank = 0;
    bool m_decided = false;
    std::vector<double> m_nullshare;
    long double m_largest = 0, m_smallestkept = 0;
};

// The largest eigenvalue of a symmetric positive semidefinite map M on vectors of m, by power steps
// from a fixed vector of random signs: the growth |M g| of a unit g, settled to `settle` of itself
// from step `settlefrom` on (at most 16 steps). `step` applies M in place; false from it stops, and
// nothing is answered. The smallest singular value a decomposition keeps is 1 / sqrt of it for
// M = G^T G, G its generalised inverse.
std::optional<long double> powergrowth(std::size_t m, const std::function<bool(std::vector<long double>&)>& step,
                                       int settlefrom, long double settle);

// The largest singular value of A D0 (D0 per column, empty: 1) by a few power steps on
// (A D0)^T (A D0): a lower bound within a few per cent, which is all a cut-off needs.
long double largestsingularvalue(const CscMatrix& a, const std::vector<long double>& balance);

// The n column factors a route works with, from those given (empty or short: 1 for the rest);
// whether any is not 1.
bool takebalance(std::vector<long double>& factors, std::size_t n, const std::vector<long double>& balance);

}  // namespace numerics::detail
