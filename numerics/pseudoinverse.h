// numerics/pseudoinverse.h: the generalised inverse of a matrix given by its columns, worked out
// in extended precision whatever the element type, so that only what the caller stores is
// rounded, together with what the work found: the rank, the columns that a null space reaches,
// and the least-squares answer of any right-hand side (from which its residual follows).
//
// The matrix is taken apart into the blocks that share no row and no column, each decomposed
// on its own: the generalised inverse of a block-diagonal matrix is block-diagonal, so the runs
// of a column in another block are exactly 0, not the rounding of a decomposition of the whole.
// A block that is square and of full rank is an inverse: an answer can run only the columns
// that its demanded rows reach through the entries (a process reaches the flows it takes in and
// their producers), and the others are 0 there too.
#pragma once

#include "numerics/detail/sparsedeflated.h"
#include "numerics/detail/sparselu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <span>
#include <vector>

namespace numerics {

struct PseudoInverseAsked {
    // The cut-off: singular values at or below eps max(rows, columns) times the largest count as
    // zero, with eps of double (2) or of extended precision (3), as a least-squares solver in
    // that precision cuts them. The arithmetic is extended either way.
    std::uint8_t precision = 2;
    // (A^T A)^-1 A^T by LU of A^T A per block, else the singular value decomposition.
    bool normalequations = false;
    // Decompose A D0 (D0 powers of two near 1 / the column norms) and answer for A: which singular
    // values are cut then does not depend on the units of the columns. Where the answer is not
    // unique it is the least-norm one of A's own columns all the same.
    bool equilibrate = false;
    // Which decomposition serves a block: the dense singular value decomposition in extended
    // precision (or the normal equations) where it takes at most `extendedseconds`; else the
    // one in double on the machine's BLAS, refined against the block in extended precision
    // (numerics/detail/denserefined.h), where it takes at most `denseseconds`; above that the
    // sparse LU with the dependent part taken apart (numerics/detail/sparsedeflated.h). Or one
    // of them for every block. Every block but those of the extended decomposition has its
    // answers checked against what defines them before any is given (the residual orthogonal
    // to the columns, the null space mapped to zero and orthogonal to the answers, the
    // transposed product the transpose): a sparse block that fails goes to the sparse QR, then
    // to the refined dense decomposition where it has at most `densefallback` columns or
    // `confirm` agrees to its figures, else it is refused in words.
    enum class Route : std::uint8_t { automatic, dense, refined, sparse };
    Route route = Route::automatic;
    // The answers the caller will ask for (columns of the inverse and demands), which the choice
    // of the route counts with the decomposition: a thousand refined answers of a block of 3,000
    // take longer than its decomposition.
    std::uint64_t answers = 0;
    double extendedseconds = 0.25;
    double denseseconds = 20;
    std::uint32_t densefallback = 1500;
    // Asked before a sparse block that failed goes to the dense decomposition beyond
    // `densefallback` columns, with its columns and the memory (bytes) and time (s) it takes; false refuses it
    // (the decomposition then stops as at a Cancel). Empty: refused.
    std::function<bool(std::uint32_t processes, double bytes, double seconds)> confirm{};
    // Where a sparse factorisation or a dense decomposition estimated to take longer than
    // `apartabove` seconds runs (a child process that a Cancel ends at once); empty: here.
    detail::RunApart apart{};
    double apartabove = 1.0;
    // Where many answers of a block in double are asked at once (the columns of its inverse),
    // they are worked out side by side in as many child processes as `processors` and the
    // work allow; empty: here, one chunk after another. The answers are the same either way.
    detail::RunTogether run_together{};
    std::uint32_t processors = 1;
};

// What decompose() would take: memory (bytes, at the most) and a rough time (s), of the work
// and of the columns asked for afterwards.
struct PseudoInverseFigures {
    double bytes = 0;
    double seconds = 0;
    double answerseconds = 0;   // of `seconds`, what the answers asked for take
    bool dense = false;   // some block goes to the dense decomposition
};

class PseudoInverse {
public:
    PseudoInverse();
    ~PseudoInverse();
    PseudoInverse(PseudoInverse&&) noexcept;
    PseudoInverse& operator=(PseudoInverse&&) noexcept;

    // The steps a decomposition run apart counts while it tells its progress.
    static constexpr std::uint32_t apartsteps = 50;
    // How often decompose() calls `going` for this matrix, and the steps of the decompositions run
    // apart: the steps of a progress bar.
    static std::uint64_t decomposesteps(const detail::CscMatrix& a, const PseudoInverseAsked& asked);
    // The memory and time of decompose() and of `answers` calls of column() or solve() after it,
    // each block by the route decompose() takes for `asked` (its answers included), from the
    // sizes of the blocks and the analysis of the pattern of the sparse ones (a
    // factorisation longer than `apartabove` counted as run apart, whether or not `apart` is set
    // yet); nothing of the decomposition is done.
    static PseudoInverseFigures estimate(const detail::CscMatrix& a, const PseudoInverseAsked& asked,
                                         std::uint64_t answers);
    // False when a singular value did not converge, the normal matrix of a block is singular, the
    // values are not finite, or `going` said stop (then stopped() is true). `going` is called
    // about once per column of each of the four sweeps of a decomposition. std::bad_alloc where
    // memory runs out (nothing of the decomposition stands then); EInvalidOp saying why where
    // the sparse factorisation fails otherwise or a large block's rank is not decided.
    bool decompose(const detail::CscMatrix& a, const PseudoInverseAsked& asked,
                   const std::function<bool()>& going = {});
    // The same on other values of the pattern of the matrix `decided` decomposed (data moved
    // within their rounding), each block by the route that decided it there, without its checks
    // and fallbacks: false where that route does not decide the block now (the values moved too
    // far for it), as where it fails. A matrix split otherwise is decided afresh.
    bool decomposelike(const detail::CscMatrix& a, const PseudoInverse& decided, const PseudoInverseAsked& asked,
                       const std::function<bool()>& going = {});
    bool stopped() const noexcept;

    std::uint32_t rows() const noexcept;
    std::uint32_t columns() const noexcept;
    // The number of singular values kept; the columns of every block for the normal equations.
    std::uint32_t rank() const noexcept;
    // Per column (0-based): the diagonal of the projection onto the null space, in the metric of
    // the answer: how much of the column's runs other runs can stand in for. Only the singular
    // values that the extended arithmetic does not tell from zero count: a value the cut-off of a
    // lower precision drops leaves a system that is ill-conditioned, not one of many answers.
    const std::vector<double>& nullshare() const noexcept;
    // The largest singular value over the smallest, when every column has a value kept; an
    // infinite value otherwise. Not computed by the normal equations (0).
    long double condition() const noexcept;
    // The relative rounding of the answers' residuals: of extended precision where every block was
    // decomposed in it or refined in it, of double where a sparse route answers a block.
    long double resolution() const noexcept;
    // The largest singular value over the smallest one kept (for the normal equations the square
    // root of the ratio of the largest pivot of A^T A to the smallest): how much the rounding of
    // the arithmetic can grow in the answer, for judging what it leaves. At least 1.
    long double keptcondition() const noexcept;
    // Column k (0-based) of the generalised inverse: the runs that answer one unit of row k, 0
    // where below what the arithmetic resolves (eps of extended max(m, n) of their norm).
    void column(std::uint32_t k, std::vector<long double>& x) const;
    // The least-squares answer of A x = b (b has rows(), x gets columns()), its runs below what the
    // arithmetic resolves 0 as column() gives them. `finest` keeps every
    // singular value the extended arithmetic resolves (eps of extended precision), to tell a
    // residual that the cut-off asked for leaves from one that no answer avoids. A block of the
    // sparse route keeps what double resolves either way.
    void solve(std::span<const long double> b, std::vector<long double>& x, bool finest = false) const;
    // The transpose of solve() (without `finest`): b := M^T y for y of columns() (b gets rows()),
    // M the generalised inverse whose columns column() gives. Element k is what a result that
    // weighs the runs by y gains per unit of row k, so that products with M and M^T serve where
    // the whole of M is not stored. Runs that a square block of full rank leaves exactly 0 are
    // not told apart here: their weights carry the rounding of the others (some 1E-19 of them).
    void solvetransposed(std::span<const long double> y, std::vector<long double>& b) const;
    // Frees the answers column() solved ahead for the rows after the one asked (a chunk per block
    // of the sparse route), once the columns wanted are taken.
    void forgetcolumns() const noexcept;

private:
    struct Block;
    bool decompose(const detail::CscMatrix& a, const PseudoInverseAsked& asked, const std::function<bool()>& going,
                   const PseudoInverse* like);
    // The routes a block can take; `qr` is where the sparse route ended on the sparse QR.
    enum class Way : std::uint8_t { extended, refined, sparse, qr };
    // `share`: of the rows of the matrix, the block's (the answers that reach it).
    static Way wayof(const PseudoInverseAsked& asked, std::size_t rows, std::size_t columns, double share);
    bool decomposeblock(Block& block, const detail::CscMatrix& a, const PseudoInverseAsked& asked,
                        const std::function<bool()>& going);
    bool decomposesparse(Block& block, const detail::CscMatrix& a, const PseudoInverseAsked& asked,
                         const std::function<bool()>& going);
    // The block's own rows and columns, its column factors (D0, or 1) and size set.
    detail::CscMatrix prepare(Block& block, const detail::CscMatrix& a, const PseudoInverseAsked& asked) const;
    // `going`, which a stop also marks stopped().
    std::function<bool()> poller(const std::function<bool()>& going);
    // The dense decomposition in double of a block (not yet cut: settled once the cut-off is known).
    bool decomposerefined(Block& block, const detail::CscMatrix& a, const PseudoInverseAsked& asked,
                          const std::function<bool()>& going);
    // Empty where the answers of the block's decomposition are what define them; else why not.
    std::string check(const Block& block, const detail::CscMatrix& a, long double cutoff, long double largest) const;
    // `given`: the block's runs already solved (n of them), to be placed and trimmed only.
    void answer(const Block& block, std::span<const long double> b, std::vector<long double>& x, bool finest,
                const long double* given = nullptr) const;
    // The runs of the block below what its arithmetic resolves, 0; `column`: as column() gives them.
    void trim(const Block& block, std::vector<long double>& x, bool column) const;
    void answertransposed(const Block& block, std::span<const long double> y, std::vector<long double>& b) const;

    std::uint32_t m_rows = 0, m_columns = 0, m_rank = 0;
    bool m_stopped = false;
    bool m_again = false;   // decomposelike(): the routes of another decomposition, unchecked
    long double m_cutoff = 0, m_finest = 0, m_condition = 0, m_keptcondition = 1, m_sparsecutoff = 0;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::int32_t> m_rowblock, m_columnblock;   // -1: an empty row or column
    std::vector<double> m_nullshare;
};

}  // namespace numerics
