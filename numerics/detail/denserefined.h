// numerics/detail/denserefined.h: the least-norm least-squares answers of a block of a few
// thousand columns from its singular value decomposition in double (LAPACK on the machine's
// BLAS: seconds where the same decomposition in extended precision takes minutes), refined
// against the block itself with residuals in extended precision.
//
// A decomposition in double places each singular vector to eps kappa (kappa the largest singular
// value kept over the smallest), some 1E-4 on published data whose units lie far apart: answers
// and null space taken from it as they come would be off by as much. So every answer is refined
// (Bjorck's iteration on the augmented system [I B; B^T 0], the residuals of B in extended
// precision, each step solved by the decomposition), and the null space and what the rows cannot
// meet are refined the same way before any answer is projected on them: each step shrinks the
// error by eps kappa, down to the rounding of the extended residuals.
#pragma once

#include "numerics/detail/sparsedeflated.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace numerics::detail {

class DenseRefined : public SparseAnswers {
public:
    DenseRefined();
    ~DenseRefined() override;
    DenseRefined(const DenseRefined&) = delete;
    DenseRefined& operator=(const DenseRefined&) = delete;

    // The memory and time of factorise() and settle() for an m x n block, and of `answers`
    // answers afterwards; the time from the measured speed of the BLAS.
    static SparseFigures estimate(std::size_t m, std::size_t n, std::uint64_t answers);

    // The singular value decomposition of the block `a` with its columns multiplied by `balance`
    // (empty: by 1), run through `apart` where it is estimated to take longer than `apartabove`
    // seconds. False when the values are not finite or `going` said stop; std::bad_alloc where
    // memory runs out; EInvalidOp where the decomposition does not converge.
    bool factorise(const CscMatrix& a, const std::vector<long double>& balance, const std::function<bool()>& going,
                   const RunApart& apart = {}, double apartabove = 1.0);
    // Cuts the singular values at or below `cutoff` and refines the null space and what the rows
    // cannot meet against the block. False where `going` said stop.
    bool settle(long double cutoff, const std::function<bool()>& going);

    std::uint32_t rank() const noexcept override { return m_rank; }
    const std::vector<double>& nullshare() const noexcept override { return m_nullshare; }
    long double largest() const noexcept override;
    long double smallestkept() const noexcept override;
    // The largest singular value cut (0 where none is).
    long double largestcut() const noexcept;
    // Answers whose refinement did not settle (the block at the limit of double) come out not
    // finite: none is to be shown. Several demands at once are taken for columns of the inverse,
    // which are stored in single: refined to 1E-10 of themselves, one demand to what extended
    // precision resolves of its residual.
    void solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count = 1) const override;
    // Where `run` is given and there are `processors` (two or more), the demands asked at once
    // are solved in child processes side by side, up to `processors` of them and eight, each
    // taking whole chunks of 64 (the same chunks as here): the whole inverse of a block of a few
    // hundred columns is some 4 GFLOP. Eight chunks are asked at once then, so that few
    // processes are started for it.
    void set_together(RunTogether run, std::uint32_t processors);
    std::uint32_t together() const noexcept override { return m_processors > 1 ? chunk * 8 : chunk; }
    // The share of itself an answer is refined to (`columns`: several asked at once).
    static long double settledshare(bool columns) noexcept;
    void solvetransposed(std::span<const long double> y, std::vector<long double>& f) const override;
    bool stopped() const noexcept override { return m_stopped; }

private:
    static constexpr std::uint32_t chunk = 64;
    // The `c` demands from f on, answered into y (the answers refined, projected and unscaled).
    void solvechunk(const long double* f, long double* y, std::size_t c, long double settle) const;
    // The `count` demands in `groups` child processes: false where they were not started there.
    bool solvetogether(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count,
                       std::uint32_t groups, long double settle) const;
    // Nothing of y is an answer: the user stopped the work.
    void stop(std::vector<long double>& y) const;

    struct Parts;
    std::unique_ptr<Parts> m_p;
    RunTogether m_together;
    std::uint32_t m_processors = 1;
    std::uint32_t m_rank = 0;
    std::vector<double> m_nullshare;
    mutable bool m_stopped = false;
};

}  // namespace numerics::detail
