// numerics/pseudoinverse.cpp
#include "numerics/pseudoinverse.h"

#include "numerics/cancel.h"
#include "numerics/detail/blocksplit.h"
#include "numerics/detail/denserefined.h"
#include "numerics/detail/golubreinsch.h"
#include "numerics/detail/plainmatrix.h"
#include "numerics/detail/sparsecod.h"
#include "numerics/detail/sparsedeflated.h"
#include "numerics/errors.h"
#include "numerics/solvers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>

namespace numerics {

namespace {

using detail::CscMatrix;
using detail::Plain;
using detail::PlainVector;

// A maximum matching of rows to columns of a square block by augmenting paths (iterative, so
// that a long chain of processes cannot overflow the stack). `columnrows[c]`: the rows of
// column c. match[row] = column; false when some row stays unmatched.
bool perfectmatching(const std::vector<std::vector<std::uint32_t>>& columnrows, std::uint32_t n,
                     std::vector<std::uint32_t>& match)
{
    constexpr std::uint32_t none = UINT32_MAX;
    std::vector<std::vector<std::uint32_t>> rowcolumns(n);
    for (std::uint32_t c = 0; c < n; ++c)
        for (const std::uint32_t r : columnrows[c]) rowcolumns[r].push_back(c);
    std::vector<std::uint32_t> rowof(n, none);   // column -> row
    match.assign(n, none);
    std::vector<std::uint32_t> seen(n, none), via(n, none);
    for (std::uint32_t start = 0; start < n; ++start) {
        // Breadth-first search for a free column from `start`, through matched columns.
        std::vector<std::uint32_t> queue{start};
        std::uint32_t free = none;
        for (std::size_t head = 0; head < queue.size() && free == none; ++head) {
            const std::uint32_t r = queue[head];
            for (const std::uint32_t c : rowcolumns[r]) {
                if (seen[c] == start) continue;
                seen[c] = start;
                via[c] = r;
                if (rowof[c] == none) {
                    free = c;
                    break;
                }
                queue.push_back(rowof[c]);
            }
        }
        if (free == none) return false;
        // Flip the path back to `start`.
        for (std::uint32_t c = free;;) {
            const std::uint32_t r = via[c];
            const std::uint32_t previous = match[r];
            match[r] = c;
            rowof[c] = r;
            if (r == start) break;
            c = previous;
        }
    }
    return true;
}

// Of the rows of a matrix, a block's.
double shareof(std::size_t rows, CscMatrix::index all) { return all > 0 ? static_cast<double>(rows) / static_cast<double>(all) : 1.0; }

// The seconds of the dense decomposition in extended precision of an m x n block (U of the
// larger side by n, V, w; the reduction and the sweeps), some 2.3 ns an operation.
double extendedseconds(double m, double n)
{
    const double size = std::max(m, n);
    return (8 * size * n * n + 16 * n * n * n / 3) * 2.3e-9;
}

// D0: powers of two near 1 / the norm of each column.
std::vector<long double> columnbalance(const CscMatrix& a)
{
    std::vector<long double> balance(static_cast<std::size_t>(a.columns), 1.0L);
    for (std::size_t j = 0; j < balance.size(); ++j) {
        ColumnFactor factor;
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) factor.add(a.values[static_cast<std::size_t>(p)]);
        balance[j] = factor.factor_by(ColumnFactor::norm);
    }
    return balance;
}

// The block's own columns and rows, 0-based within it.
CscMatrix blockmatrix(const CscMatrix& a, const std::vector<std::uint32_t>& rows, const std::vector<std::uint32_t>& columns)
{
    std::vector<CscMatrix::index> local(static_cast<std::size_t>(a.rows), -1);
    for (std::size_t i = 0; i < rows.size(); ++i) local[rows[i]] = static_cast<CscMatrix::index>(i);
    CscMatrix b;
    b.rows = static_cast<CscMatrix::index>(rows.size());
    b.columns = static_cast<CscMatrix::index>(columns.size());
    b.colstart.assign(1, 0);
    for (const std::uint32_t c : columns) {
        for (auto p = a.colstart[c]; p < a.colstart[c + 1]; ++p) {
            const double v = a.values[static_cast<std::size_t>(p)];
            if (v == 0) continue;
            b.rowindex.push_back(local[static_cast<std::size_t>(a.rowindex[p])]);
            b.values.push_back(v);
        }
        b.colstart.push_back(static_cast<CscMatrix::index>(b.rowindex.size()));
    }
    return b;
}

}  // namespace

struct PseudoInverse::Block {
    std::vector<std::uint32_t> rows, columns;   // of A, 0-based, ascending
    std::uint32_t size = 0;                     // rows padded to the columns where fewer
    std::vector<long double> u;                 // size x n, by columns
    std::vector<long double> v;                 // n x n, by columns
    std::vector<long double> w;                 // n
    std::vector<long double> scale;             // D0 per column (1 without equilibration)
    std::vector<long double> q;                 // n x k orthonormal: the null space in the answer's metric
    std::vector<long double> direct;            // normal equations: the inverse, n x m by columns
    std::uint32_t kept = 0;
    // A square block of full rank: the column each row is matched to, and the rows of each column.
    std::vector<std::uint32_t> match;
    std::vector<std::vector<std::uint32_t>> columnrows;
    // The sparse route: its decomposition, and the answers of the last chunk of unit demands
    // column() asked for (rows `cachefirst` on, local), solved together as they come in order.
    bool sparse = false;
    bool refined = false;   // cod is the dense decomposition in double, cut once the cut-off is known
    PseudoInverse::Way way = PseudoInverse::Way::extended;   // the route that decided it
    std::unique_ptr<detail::SparseAnswers> cod;
    mutable std::vector<long double> cache;
    mutable std::uint32_t cachefirst = 0, cachecount = 0;
};

PseudoInverse::PseudoInverse() = default;
PseudoInverse::~PseudoInverse() = default;
PseudoInverse::PseudoInverse(PseudoInverse&&) noexcept = default;
PseudoInverse& PseudoInverse::operator=(PseudoInverse&&) noexcept = default;

PseudoInverse::Way PseudoInverse::wayof(const PseudoInverseAsked& asked, std::size_t rows, std::size_t columns, double share)
{
    using Route = PseudoInverseAsked::Route;
    switch (asked.route) {
    case Route::dense: return Way::extended;
    case Route::refined: return Way::refined;
    case Route::sparse: return Way::sparse;
    case Route::automatic: break;
    }
    const auto m = static_cast<double>(rows), n = static_cast<double>(columns);
    if (extendedseconds(m, n) <= asked.extendedseconds) return Way::extended;
    const auto answers = static_cast<std::uint64_t>(static_cast<double>(asked.answers) * share);
    if (detail::DenseRefined::estimate(rows, columns, answers).seconds <= asked.denseseconds) return Way::refined;
    return Way::sparse;
}

std::uint64_t PseudoInverse::decomposesteps(const CscMatrix& a, const PseudoInverseAsked& asked)
{
    // A dense block in extended precision polls per column of each sweep; another before and
    // after its decomposition and per chunk of its bases, counted here as four.
    const detail::BlockSplit parts = detail::splitblocks(a);
    std::uint64_t steps = 0;
    for (std::size_t b = 0; b < parts.columns.size(); ++b) {
        const Way way = wayof(asked, parts.rows[b].size(), parts.columns[b].size(), shareof(parts.rows[b].size(), a.rows));
        if (way == Way::extended) {
            steps += (asked.normalequations ? 2 : 4) * parts.columns[b].size();
            continue;
        }
        steps += 4;
        if (!asked.apart) continue;
        const double seconds =
            way == Way::refined
                ? detail::DenseRefined::estimate(parts.rows[b].size(), parts.columns[b].size(), 0).seconds
                : detail::SparseDeflated::estimate(blockmatrix(a, parts.rows[b], parts.columns[b]), 0, asked.apartabove).seconds;
        if (seconds > asked.apartabove) steps += apartsteps;
    }
    return steps;
}

PseudoInverseFigures PseudoInverse::estimate(const CscMatrix& a, const PseudoInverseAsked& asked, std::uint64_t answers)
{
    // Each block by the route decompose() takes for it, which counts the answers `asked` names:
    // a quote of another route is not what the work takes.
    PseudoInverseFigures figures;
    const detail::BlockSplit parts = detail::splitblocks(a);
    const double rows = std::max<double>(static_cast<double>(a.rows), 1);
    for (std::size_t b = 0; b < parts.columns.size(); ++b) {
        const double n = static_cast<double>(parts.columns[b].size());
        const double m = static_cast<double>(parts.rows[b].size());
        // The answers that reach this block, in proportion to its rows.
        const double reach = static_cast<double>(answers) * m / rows;
        const Way way = wayof(asked, parts.rows[b].size(), parts.columns[b].size(), shareof(parts.rows[b].size(), a.rows));
        if (way != Way::extended) {
            const detail::SparseFigures f =
                way == Way::refined
                    ? detail::DenseRefined::estimate(parts.rows[b].size(), parts.columns[b].size(), static_cast<std::uint64_t>(reach))
                    : detail::SparseDeflated::estimate(blockmatrix(a, parts.rows[b], parts.columns[b]),
                                                       static_cast<std::uint64_t>(reach), asked.apartabove);
            figures.bytes += f.bytes;
            figures.seconds += f.seconds;
            figures.answerseconds += f.answerseconds;
            figures.dense = figures.dense || way == Way::refined;
            continue;
        }
        figures.dense = true;
        const double size = std::max(m, n);
        if (asked.normalequations) {
            // A^T A and its LU, the inverse of the block; n^3 / 3 for the LU, refinement per row.
            figures.bytes += 16 * (n * n + n * m + 2 * (m + n));
            figures.seconds += (n * n * n / 3 + 12 * m * (n * n + 2 * static_cast<double>(a.entries()))) * 5e-9;
        } else {
            // U (size x n), V (n x n), w, in extended precision; an answer costs a pass over U and V.
            figures.bytes += 16 * (size * n + 2 * n * n + 4 * n);
            figures.seconds += extendedseconds(m, n) + reach * (size + n) * n * 4e-9;
            figures.answerseconds += reach * (size + n) * n * 4e-9;
        }
    }
    return figures;
}

bool PseudoInverse::stopped() const noexcept { return m_stopped; }
std::uint32_t PseudoInverse::rows() const noexcept { return m_rows; }
std::uint32_t PseudoInverse::columns() const noexcept { return m_columns; }
std::uint32_t PseudoInverse::rank() const noexcept { return m_rank; }
const std::vector<double>& PseudoInverse::nullshare() const noexcept { return m_nullshare; }
long double PseudoInverse::condition() const noexcept { return m_condition; }
long double PseudoInverse::keptcondition() const noexcept { return m_keptcondition; }

long double PseudoInverse::resolution() const noexcept
{
    // The refined decomposition in double answers with residuals of the extended precision its
    // refinement works them out in.
    long double eps = LDBL_EPSILON;
    for (const auto& block : m_blocks)
        if (block->sparse && !block->refined) eps = DBL_EPSILON;
    return eps;
}

bool PseudoInverse::decomposelike(const CscMatrix& a, const PseudoInverse& decided, const PseudoInverseAsked& asked,
                                  const std::function<bool()>& going)
{
    m_again = true;
    struct Back {
        bool& again;
        ~Back() { again = false; }
    } back{m_again};
    return decompose(a, asked, going, &decided);
}

bool PseudoInverse::decompose(const CscMatrix& a, const PseudoInverseAsked& asked, const std::function<bool()>& going)
{
    return decompose(a, asked, going, nullptr);
}

bool PseudoInverse::decompose(const CscMatrix& a, const PseudoInverseAsked& asked, const std::function<bool()>& going,
                              const PseudoInverse* like)
{
    m_rows = static_cast<std::uint32_t>(a.rows);
    m_columns = static_cast<std::uint32_t>(a.columns);
    m_rank = 0;
    m_stopped = false;
    m_keptcondition = 1;
    m_blocks.clear();
    m_nullshare.assign(m_columns, 0.0);
    m_rowblock.assign(m_rows, -1);
    m_columnblock.assign(m_columns, -1);
    for (const double x : a.values)
        if (!std::isfinite(x)) return false;

    detail::BlockSplit parts = detail::splitblocks(a);
    // The blocks of the decomposition taken after, where the values moved leave them as they were.
    const bool same = like != nullptr && like->m_blocks.size() == parts.rows.size() &&
                      std::equal(parts.rows.begin(), parts.rows.end(), like->m_blocks.begin(),
                                 [](const auto& rows, const auto& block) { return rows == block->rows; }) &&
                      std::equal(parts.columns.begin(), parts.columns.end(), like->m_blocks.begin(),
                                 [](const auto& columns, const auto& block) { return columns == block->columns; });
    if (!same) m_again = false;
    m_rowblock = std::move(parts.rowblock);
    m_columnblock = std::move(parts.columnblock);
    for (std::size_t b = 0; b < parts.rows.size(); ++b) {
        m_blocks.push_back(std::make_unique<Block>());
        Block& block = *m_blocks.back();
        block.rows = std::move(parts.rows[b]);
        block.columns = std::move(parts.columns[b]);
        block.way = same ? like->m_blocks[b]->way : wayof(asked, block.rows.size(), block.columns.size(), shareof(block.rows.size(), a.rows));
        block.sparse = block.way != Way::extended;
        block.refined = block.way == Way::refined;
    }
    // The dense blocks first: their largest singular value is exact, and a sparse block's
    // cut-off, which its factorisation applies as it goes, is relative to the largest of all.
    for (const auto& block : m_blocks) {
        if (!block->sparse && !decomposeblock(*block, a, asked, going)) return false;
        if (block->refined && !decomposerefined(*block, a, asked, going)) return false;
    }
    const auto largestsofar = [this] {
        long double largest = 0;
        for (const auto& block : m_blocks) {
            for (const long double s : block->w) largest = std::max(largest, s);
            if (block->cod) largest = std::max(largest, block->cod->largest());
        }
        return largest;
    };
    const long double size = std::max<long double>(std::max(m_rows, m_columns), 1);
    if (std::any_of(m_blocks.begin(), m_blocks.end(), [](const auto& b) { return b->sparse && !b->refined; })) {
        std::vector<long double> balance;
        if (asked.equilibrate) balance = columnbalance(a);
        const long double largest = std::max(largestsofar(), detail::largestsingularvalue(a, balance));
        m_sparsecutoff = DBL_EPSILON * size * largest;
        for (const auto& block : m_blocks)
            if (block->sparse && !block->refined && !decomposesparse(*block, a, asked, going)) return false;
    }
    // The blocks decomposed in double are cut at the cut-off of the whole matrix, but no finer
    // than double resolves, and their answers checked.
    {
        const long double largest = largestsofar();
        const long double cutoff = DBL_EPSILON * size * largest;
        for (const auto& block : m_blocks) {
            if (!block->refined) continue;
            if (!static_cast<detail::DenseRefined&>(*block->cod).settle(cutoff, going)) {
                m_stopped = going && !going();
                return false;
            }
            const std::string why = m_again ? std::string() : check(*block, a, cutoff, largest);
            if (block->cod->stopped()) {
                m_stopped = true;
                return false;
            }
            if (!why.empty())
                throw EInvalidOp("the answers of the dense decomposition of a block of " + std::to_string(block->columns.size()) +
                                 " processes fail their check: " + why);
        }
    }

    // One cut-off for all blocks, relative to the largest singular value of the whole matrix, as
    // a decomposition of the whole would cut them.
    const long double largest = largestsofar();
    const bool sparse = std::any_of(m_blocks.begin(), m_blocks.end(), [](const auto& b) { return b->sparse; });
    const long double eps = asked.precision >= 3 ? LDBL_EPSILON : DBL_EPSILON;
    m_cutoff = eps * size * largest;
    m_finest = LDBL_EPSILON * size * largest;
    long double smallest = largest;
    for (const auto& block : m_blocks)
        for (const long double s : block->w) smallest = std::min(smallest, s);
    long double smallestkept = largest;
    for (const auto& block : m_blocks)
        for (const long double s : block->w)
            if (s > m_cutoff) smallestkept = std::min(smallestkept, s);
    for (const auto& blockptr : m_blocks) {
        Block& block = *blockptr;
        const std::uint32_t n = static_cast<std::uint32_t>(block.columns.size());
        const std::uint32_t m = static_cast<std::uint32_t>(block.rows.size());
        block.kept = 0;
        if (block.sparse) {
            // Its rank and null space come from the factorisation, which cut what double does not
            // resolve: every value cut is one the arithmetic cannot tell from zero.
            block.kept = block.cod->rank();
            if (asked.normalequations && block.kept < n) return false;   // A^T A is singular
            const std::vector<double>& share = block.cod->nullshare();
            for (std::uint32_t j = 0; j < n; ++j) m_nullshare[block.columns[j]] = share[j];
            if (block.kept < n) smallest = 0;
            else smallest = std::min(smallest, block.cod->smallestkept());
            if (block.kept > 0) smallestkept = std::min(smallestkept, block.cod->smallestkept());
        } else if (asked.normalequations)
            block.kept = n;
        else
            for (const long double s : block.w) block.kept += s > m_cutoff ? 1 : 0;
        m_rank += block.kept;
        if (block.kept < n && !block.sparse) {
            // The null space in the metric of the answer: D0 times the right singular vectors of
            // the values cut, made orthonormal again where D0 is not 1; those of the values that
            // even the extended arithmetic does not tell from zero first, as only they make the
            // answer one of many (the others are the cut-off of the precision asked for).
            std::vector<std::uint32_t> order;
            for (std::uint32_t l = 0; l < n; ++l)
                if (!(block.w[l] > m_finest)) order.push_back(l);
            const std::size_t dependent = order.size();
            for (std::uint32_t l = 0; l < n; ++l)
                if (!(block.w[l] > m_cutoff) && block.w[l] > m_finest) order.push_back(l);
            std::vector<std::vector<long double>> basis;
            std::size_t dependentbasis = 0;
            for (std::size_t at = 0; at < order.size(); ++at) {
                const std::uint32_t l = order[at];
                // Entries at the rounding of the decomposition are 0 before D0 takes them: D0 may
                // span 1E18, and the dependencies that make null spaces leave them exactly 0.
                std::vector<long double> x(n);
                for (std::uint32_t j = 0; j < n; ++j) {
                    const long double v = block.v[std::size_t(l) * n + j];
                    x[j] = std::fabs(v) <= 8 * LDBL_EPSILON * std::sqrt(static_cast<long double>(n)) ? 0.0L : block.scale[j] * v;
                }
                for (int pass = 0; pass < 2; ++pass)   // twice is enough (Kahan)
                    for (const auto& e : basis) {
                        long double dot = 0;
                        for (std::uint32_t j = 0; j < n; ++j) dot += e[j] * x[j];
                        for (std::uint32_t j = 0; j < n; ++j) x[j] -= dot * e[j];
                    }
                long double norm = 0;
                for (const long double y : x) norm += y * y;
                norm = std::sqrt(norm);
                if (!(norm > 0)) continue;
                for (long double& y : x) y /= norm;
                basis.push_back(std::move(x));
                if (at < dependent) dependentbasis = basis.size();
            }
            const bool scaled = std::any_of(block.scale.begin(), block.scale.end(), [](long double d) { return d != 1; });
            for (std::size_t k = 0; k < basis.size(); ++k) {
                const std::vector<long double>& e = basis[k];
                if (k < dependentbasis)
                    for (std::uint32_t j = 0; j < n; ++j) m_nullshare[block.columns[j]] += static_cast<double>(e[j] * e[j]);
                if (scaled) block.q.insert(block.q.end(), e.begin(), e.end());
            }
        }
        if (block.kept == n && n == m) {
            // Square and of full rank: the matching of rows to columns gives the reach.
            block.columnrows.assign(n, {});
            std::vector<std::uint32_t> local(m_rows, 0);
            for (std::uint32_t i = 0; i < m; ++i) local[block.rows[i]] = i;
            for (std::uint32_t j = 0; j < n; ++j) {
                const std::uint32_t c = block.columns[j];
                for (auto p = a.colstart[c]; p < a.colstart[c + 1]; ++p)
                    if (a.values[static_cast<std::size_t>(p)] != 0) block.columnrows[j].push_back(local[a.rowindex[p]]);
            }
            if (!perfectmatching(block.columnrows, n, block.match)) {
                block.match.clear();
                block.columnrows.clear();
            }
        }
    }
    if ((!asked.normalequations || sparse) && smallestkept > 0) m_keptcondition = std::max(m_keptcondition, largest / smallestkept);
    // Condition: of the values kept, when every column keeps one.
    m_condition = asked.normalequations ? 0.0L
                  : m_rank == m_columns && smallest > 0 ? largest / smallest
                                                         : HUGE_VALL;
    return true;
}

bool PseudoInverse::decomposeblock(Block& block, const CscMatrix& a, const PseudoInverseAsked& asked,
                                   const std::function<bool()>& going)
{
    const std::uint32_t n = static_cast<std::uint32_t>(block.columns.size());
    const std::uint32_t m = static_cast<std::uint32_t>(block.rows.size());
    std::vector<std::uint32_t> local(m_rows, 0);
    for (std::uint32_t i = 0; i < m; ++i) local[block.rows[i]] = i;
    block.scale.assign(n, 1.0L);
    if (asked.equilibrate)
        for (std::uint32_t j = 0; j < n; ++j) {
            ColumnFactor factor;
            const std::uint32_t c = block.columns[j];
            for (auto p = a.colstart[c]; p < a.colstart[c + 1]; ++p) factor.add(a.values[static_cast<std::size_t>(p)]);
            block.scale[j] = factor.factor_by(ColumnFactor::norm);
        }
    const auto poll = [&going, this] {
        if (!going || going()) return true;
        m_stopped = true;
        return false;
    };
    const auto fill = [&](Plain& p) {
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint32_t c = block.columns[j];
            for (auto k = a.colstart[c]; k < a.colstart[c + 1]; ++k)
                p.set(local[a.rowindex[k]] + 1, j + 1, a.values[static_cast<std::size_t>(k)] * block.scale[j]);
        }
    };
    if (asked.normalequations) {
        // N = (A D0)^T (A D0), factorised by LU with partial pivoting; X = D0 N^-1 (A D0)^T, each
        // column refined against the residual of A D0 itself (the normal equations square the
        // condition, and a refinement step wins back what that lost while it converges).
        std::vector<std::vector<std::pair<std::uint32_t, long double>>> column(n);   // (A D0) by columns
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint32_t c = block.columns[j];
            for (auto k = a.colstart[c]; k < a.colstart[c + 1]; ++k)
                column[j].push_back({local[a.rowindex[k]], a.values[static_cast<std::size_t>(k)] * block.scale[j]});
        }
        Plain lu(n, n);
        std::vector<long double> dense(m);
        for (std::uint32_t j = 0; j < n; ++j) {
            if (!poll()) return false;
            std::fill(dense.begin(), dense.end(), 0.0L);
            for (const auto& [r, v] : column[j]) dense[r] = v;
            for (std::uint32_t i = 0; i <= j; ++i) {
                long double sum = 0;
                for (const auto& [r, v] : column[i]) sum += v * dense[r];
                lu.set(i + 1, j + 1, sum);
                lu.set(j + 1, i + 1, sum);
            }
        }
        long double diagonal = 0;
        for (std::uint32_t k = 1; k <= n; ++k) diagonal = std::max(diagonal, std::fabs(lu(k, k)));
        // A pivot at the rounding of the largest diagonal entry is a zero: A^T A is singular (A has
        // fewer independent columns than columns) and has no inverse by this route.
        const long double zero = LDBL_EPSILON * n * diagonal;
        std::vector<std::uint32_t> pivot(n + 1);
        for (std::uint32_t k = 1; k <= n; ++k) {
            if (!poll()) return false;
            std::uint32_t p = k;
            for (std::uint32_t i = k + 1; i <= n; ++i)
                if (std::fabs(lu(i, k)) > std::fabs(lu(p, k))) p = i;
            pivot[k] = p;
            if (!(std::fabs(lu(p, k)) > zero)) return false;
            if (p != k)
                for (std::uint32_t j = 1; j <= n; ++j) {
                    const long double t = lu(k, j);
                    lu.set(k, j, lu(p, j));
                    lu.set(p, j, t);
                }
            for (std::uint32_t i = k + 1; i <= n; ++i) {
                const long double f = lu(i, k) / lu(k, k);
                lu.set(i, k, f);
                if (f != 0)
                    for (std::uint32_t j = k + 1; j <= n; ++j) lu.set(i, j, lu(i, j) - f * lu(k, j));
            }
        }
        long double top = 0, bottom = HUGE_VALL;
        for (std::uint32_t k = 1; k <= n; ++k) {
            top = std::max(top, std::fabs(lu(k, k)));
            bottom = std::min(bottom, std::fabs(lu(k, k)));
        }
        m_keptcondition = std::max(m_keptcondition, std::sqrt(top / bottom));
        // x := N^-1 x, x 1-based.
        const auto solve = [&](std::vector<long double>& x) {
            for (std::uint32_t k = 1; k <= n; ++k) std::swap(x[k], x[pivot[k]]);
            for (std::uint32_t i = 2; i <= n; ++i)
                for (std::uint32_t k = 1; k < i; ++k) x[i] -= lu(i, k) * x[k];
            for (std::uint32_t i = n; i >= 1; --i) {
                for (std::uint32_t k = i + 1; k <= n; ++k) x[i] -= lu(i, k) * x[k];
                x[i] /= lu(i, i);
            }
        };
        // y := y + N^-1 (A D0)^T (e_q - A D0 y) while the steps shrink.
        block.direct.assign(std::size_t(n) * m, 0.0L);
        std::vector<long double> y(n + 1), step(n + 1), residual(m);
        for (std::uint32_t q = 0; q < m; ++q) {
            std::fill(y.begin(), y.end(), 0.0L);
            long double last = HUGE_VALL;
            for (int round = 0; round < 12; ++round) {
                std::fill(residual.begin(), residual.end(), 0.0L);
                residual[q] = 1;
                for (std::uint32_t j = 0; j < n; ++j)
                    for (const auto& [r, v] : column[j]) residual[r] -= v * y[j + 1];
                long double size = 0, change = 0;
                for (std::uint32_t j = 0; j < n; ++j) {
                    long double sum = 0;
                    for (const auto& [r, v] : column[j]) sum += v * residual[r];
                    step[j + 1] = sum;
                }
                solve(step);
                for (std::uint32_t j = 1; j <= n; ++j) {
                    change += step[j] * step[j];
                    size += (y[j] + step[j]) * (y[j] + step[j]);
                }
                if (!(change < last)) break;   // no longer converging: keep what stands
                for (std::uint32_t j = 1; j <= n; ++j) y[j] += step[j];
                last = change;
                if (change <= LDBL_EPSILON * LDBL_EPSILON * size) break;
            }
            for (std::uint32_t j = 0; j < n; ++j) {
                const long double value = y[j + 1] * block.scale[j];
                if (!std::isfinite(value)) return false;
                block.direct[std::size_t(q) * n + j] = value;
            }
        }
        return true;
    }
    block.size = std::max(m, n);
    Plain u(block.size, n), v(n, n);
    fill(u);
    PlainVector w(n), e(n);
    const bool converged = detail::golub_reinsch<long double>(u, v, w, e, [&poll](bool first) {
        if (first) return poll();
        numerics::keepalive();
        return true;
    });
    if (!converged) return false;
    block.u = std::move(u.values());
    block.v = std::move(v.values());
    block.w = std::move(w.values());
    for (const long double s : block.w)
        if (!std::isfinite(s)) return false;
    return true;
}

CscMatrix PseudoInverse::prepare(Block& block, const CscMatrix& a, const PseudoInverseAsked& asked) const
{
    CscMatrix local = blockmatrix(a, block.rows, block.columns);
    block.scale.assign(block.columns.size(), 1.0L);
    if (asked.equilibrate) block.scale = columnbalance(local);
    block.size = static_cast<std::uint32_t>(std::max(block.rows.size(), block.columns.size()));
    return local;
}

std::function<bool()> PseudoInverse::poller(const std::function<bool()>& going)
{
    return [&going, this] {
        if (!going || going()) return true;
        m_stopped = true;
        return false;
    };
}

bool PseudoInverse::decomposesparse(Block& block, const CscMatrix& a, const PseudoInverseAsked& asked,
                                    const std::function<bool()>& going)
{
    const std::function<bool()> poll = poller(going);
    const CscMatrix local = prepare(block, a, asked);
    const std::vector<long double> balance = asked.equilibrate ? block.scale : std::vector<long double>{};
    const long double largest = m_sparsecutoff / (DBL_EPSILON * static_cast<long double>(std::max<std::uint32_t>(std::max(m_rows, m_columns), 1)));
    // Each decomposition kept only where its answers pass their check: why the last one failed.
    // Taken again on moved values, the route that decided the block, unchecked, or nothing.
    std::string why;
    const auto passes = [&](std::unique_ptr<detail::SparseAnswers> cod) {
        block.cod = std::move(cod);
        why = m_again ? std::string() : check(block, a, m_sparsecutoff, largest);
        if (block.cod->stopped()) m_stopped = true;
        if (why.empty() || m_stopped) return true;
        block.cod.reset();
        return false;
    };
    if (block.way == Way::sparse) {
        auto deflated = std::make_unique<detail::SparseDeflated>();
        if (!deflated->factorise(local, balance, m_sparsecutoff, poll, asked.apart, asked.apartabove)) return false;
        if (!deflated->decided()) why = "its sparse LU factorisation leaves the smallest singular value kept at the cut-off";
        else if (passes(std::move(deflated))) return !m_stopped;
        if (m_again) return false;
    }
    // The pivots did not reveal the rank (the regular matrix is too ill-conditioned for the
    // values kept, as on a block whose units lie far apart), or the answers failed their check:
    // a sparse QR, which keeps its orthogonal part exact, where the smallest value it keeps is
    // beyond the cut-off; else the dense decomposition, where the block is small enough for it or
    // the user agrees to what it takes.
    {
        auto qr = std::make_unique<detail::SparseCod>();
        if (!qr->factorise(local, balance, static_cast<double>(m_sparsecutoff), poll)) return false;
        if (qr->rank() != 0 && !(qr->smallestkept() > 2 * m_sparsecutoff))
            why = "its sparse QR factorisation leaves the smallest singular value kept at the cut-off";
        else if (passes(std::move(qr))) {
            block.way = Way::qr;
            return !m_stopped;
        }
        if (m_again) return false;
    }
    if (block.columns.size() > asked.densefallback) {
        const detail::SparseFigures need = detail::DenseRefined::estimate(block.rows.size(), block.columns.size(), 0);
        if (!asked.confirm) {
            std::ostringstream text;
            text << "a block of " << block.columns.size() << " processes could not be solved by its sparse factorisations ("
                 << why << ")";
            throw EInvalidOp(text.str());
        }
        if (!asked.confirm(static_cast<std::uint32_t>(block.columns.size()), need.bytes, need.seconds)) {
            m_stopped = true;
            return false;
        }
    }
    block.refined = true;
    block.way = Way::refined;
    return decomposerefined(block, a, asked, going);
}

bool PseudoInverse::decomposerefined(Block& block, const CscMatrix& a, const PseudoInverseAsked& asked,
                                     const std::function<bool()>& going)
{
    const std::function<bool()> poll = poller(going);
    const CscMatrix local = prepare(block, a, asked);
    auto dense = std::make_unique<detail::DenseRefined>();
    if (!dense->factorise(local, asked.equilibrate ? block.scale : std::vector<long double>{}, poll, asked.apart,
                          asked.apartabove))
        return false;
    // The judgement's solves on moved data ask one demand at a time.
    if (!m_again) dense->set_together(asked.run_together, asked.processors);
    block.cod = std::move(dense);
    return true;
}

std::string PseudoInverse::check(const Block& block, const CscMatrix& a, long double cutoff, long double largest) const
{
    const detail::SparseAnswers& cod = *block.cod;
    const std::size_t m = block.rows.size(), n = block.columns.size();
    if (cod.rank() > std::min(m, n)) {
        std::ostringstream text;
        text << "the rank it found, " << cod.rank() << ", is above the number of its " << (m < n ? "rows" : "columns");
        return text.str();
    }
    const CscMatrix local = blockmatrix(a, block.rows, block.columns);
    const std::vector<long double>& d = block.scale;   // D0: the answers are x = D0 y, y of B = A D0
    // A x and A^T y of the block as stored, in extended precision.
    const auto times = [&local](const std::vector<long double>& x) {
        std::vector<long double> out(static_cast<std::size_t>(local.rows), 0.0L);
        for (std::size_t j = 0; j < x.size(); ++j)
            for (auto p = local.colstart[j]; p < local.colstart[j + 1]; ++p)
                out[static_cast<std::size_t>(local.rowindex[static_cast<std::size_t>(p)])] +=
                    static_cast<long double>(local.values[static_cast<std::size_t>(p)]) * x[j];
        return out;
    };
    const auto norm = [](const std::vector<long double>& v) {
        long double sum = 0;
        for (const long double e : v) sum += e * e;
        return std::sqrt(sum);
    };
    std::uint64_t seed = 0x5851F42D4C957F2DULL + 1315423911ULL * m + n;
    const auto probe = [&seed](std::size_t size) {
        std::vector<long double> v(size);
        for (long double& e : v) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            e = static_cast<long double>(seed >> 11) / 4503599627370496.0L - 1;
        }
        return v;
    };
    // What the rounding of a route in double leaves of an answer, in B's terms: a sparse LU whose
    // replaced pivots leave its regular matrix less well conditioned than A answers a 600 x 500
    // least-squares system with |A^T r| five times what a backward-stable answer would leave.
    // Answers off by a share of themselves leave residuals that many orders above it.
    const long double work = 4096 * DBL_EPSILON * std::sqrt(static_cast<long double>(std::max(m, n)));
    // How far the arithmetic moves an answer: the kept condition times the rounding.
    const long double keptcondition = cod.smallestkept() > 0 ? largest / cod.smallestkept() : 1.0L;
    const auto finite = [](const std::vector<long double>& v) {
        return std::all_of(v.begin(), v.end(), [](long double e) { return std::isfinite(e); });
    };
    std::ostringstream text;
    text.precision(3);
    std::vector<long double> first, answer;
    for (int round = 0; round < 2; ++round) {
        const std::vector<long double> f = probe(m);
        cod.solve(f, answer);
        if (cod.stopped()) return {};
        if (!finite(answer)) return "its answers did not settle (the block is at the limit of double precision)";
        std::vector<long double> y(n), r = times(answer);
        for (std::size_t j = 0; j < n; ++j) y[j] = answer[j] / d[j];
        for (std::size_t i = 0; i < m; ++i) r[i] = f[i] - r[i];
        // B^T r = D0 A^T r: what the values cut leave of it and the rounding, no more.
        std::vector<long double> g(n, 0.0L);
        for (std::size_t j = 0; j < n; ++j) {
            long double sum = 0;
            for (auto p = local.colstart[j]; p < local.colstart[j + 1]; ++p)
                sum += static_cast<long double>(local.values[static_cast<std::size_t>(p)]) *
                       r[static_cast<std::size_t>(local.rowindex[static_cast<std::size_t>(p)])];
            g[j] = sum * d[j];
        }
        const long double allowed = 8 * cutoff * norm(r) + work * largest * (largest * norm(y) + norm(f));
        if (norm(g) > allowed) {
            text << "its answers leave residuals that are not orthogonal to its columns (|A^T r| "
                 << static_cast<double>(norm(g)) << " where the cut-off and the rounding allow "
                 << static_cast<double>(allowed) << ")";
            return text.str();
        }
        if (round == 0) first = answer;
    }
    // z = w - M A w lies in the null space: A takes it to zero, and the answers are orthogonal
    // to it (least norm). w = D0 v for a probe v: in the metric of A's own columns, which D0 may
    // scale by many orders of magnitude, a probe of A's columns as they come would test only the
    // rounding of the columns D0 makes large.
    std::vector<long double> w = probe(n);
    for (std::size_t j = 0; j < n; ++j) w[j] *= d[j];
    std::vector<long double> taken;
    cod.solve(times(w), taken);
    if (cod.stopped()) return {};
    if (!finite(taken)) return "its answers did not settle (the block is at the limit of double precision)";
    std::vector<long double> z(n), zb(n), tb(n);
    for (std::size_t j = 0; j < n; ++j) {
        z[j] = w[j] - taken[j];
        zb[j] = z[j] / d[j];
        tb[j] = taken[j] / d[j];
    }
    const long double moved = norm(times(z));
    const long double allowed = 8 * cutoff * norm(zb) + work * largest * (largest * norm(tb) + norm(times(w)));
    if (moved > allowed) {
        text << "what it gives for its null space is not taken to zero by the block (|A z| " << static_cast<double>(moved)
             << " where at most " << static_cast<double>(allowed) << ")";
        return text.str();
    }
    // Where there is no null space, z is the rounding of the answer M A w alone.
    long double dot = 0;
    for (std::size_t j = 0; j < n; ++j) dot += z[j] * first[j];
    if (std::fabs(dot) > (1e-6L * norm(z) + work * keptcondition * norm(w)) * norm(first))
        return "its answers are not the least-norm ones";
    // The transposed product is the transpose of the answers: f . M^T t = (M f) . t.
    const std::vector<long double> t = probe(n);
    std::vector<long double> h;
    cod.solvetransposed(t, h);
    if (cod.stopped()) return {};
    seed = 0x5851F42D4C957F2DULL + 1315423911ULL * m + n;
    const std::vector<long double> f = probe(m);
    long double left = 0, right = 0;
    for (std::size_t i = 0; i < m; ++i) left += f[i] * h[i];
    for (std::size_t j = 0; j < n; ++j) right += first[j] * t[j];
    if (!(std::fabs(left - right) <= 1e-7L * (norm(f) * norm(h) + norm(first) * norm(t))))
        return "its transposed product is not the transpose of its answers";
    return {};
}

void PseudoInverse::column(std::uint32_t k, std::vector<long double>& x) const
{
    std::vector<long double> b(m_rows, 0.0L);
    if (k < m_rows) b[k] = 1;
    x.assign(m_columns, 0.0L);
    if (k >= m_rows || m_rowblock[k] < 0) return;
    const Block& block = *m_blocks[static_cast<std::size_t>(m_rowblock[k])];
    if (block.sparse) {
        // The unit demands of a chunk of the block's rows are solved together where one pass over
        // the factors serves them all, and the rows are asked for in order.
        const auto q = static_cast<std::uint32_t>(std::lower_bound(block.rows.begin(), block.rows.end(), k) - block.rows.begin());
        const std::size_t n = block.columns.size(), m = block.rows.size();
        if (q < block.cachefirst || q >= block.cachefirst + block.cachecount) {
            // Ahead only where the rows come in order (the whole inverse): a demanded row here
            // and there would pay for the chunk after each.
            const bool inorder = block.cachecount > 0 && q == block.cachefirst + block.cachecount;
            const auto count =
                static_cast<std::uint32_t>(std::min<std::size_t>(inorder || q == 0 ? block.cod->together() : 1, m - q));
            std::vector<long double> f(m * count, 0.0L);
            for (std::uint32_t t = 0; t < count; ++t) f[t * m + q + t] = 1;
            block.cache.clear();
            block.cachecount = 0;
            block.cod->solve(f, block.cache, count);
            block.cachefirst = q;
            block.cachecount = count;
        }
        answer(block, b, x, false, block.cache.data() + std::size_t(q - block.cachefirst) * n);
        // Answers a Cancel cut short are not finite: none is kept for the next column asked.
        if (block.cod->stopped()) block.cachecount = 0;
    } else {
        answer(block, b, x, false);
    }
    trim(block, x, true);
}

void PseudoInverse::trim(const Block& block, std::vector<long double>& x, bool column) const
{
    // A decomposition mixes every column of a block: a run that is exactly 0 comes out as the
    // rounding of the others, 1E-19 of them, which stored would read as an inventory of 1E-18 kg of
    // everything its process emits. No run below eps max(m, n) of the norm of the runs (of the
    // columns as decomposed) is resolved by the arithmetic, in this or any precision. A square
    // block of full rank leaves its unreached runs 0 itself and its reached ones alone.
    if (!block.direct.empty() || !block.match.empty()) return;
    long double norm = 0;
    for (std::size_t j = 0; j < block.columns.size(); ++j) {
        const long double z = x[block.columns[j]] / block.scale[j];
        norm += z * z;
    }
    // The refined decomposition in double answers to what its refinement settles at, the
    // sparse routes to the rounding of double.
    const long double resolved =
        (block.refined ? 4 * detail::DenseRefined::settledshare(column)
                       : (block.sparse ? DBL_EPSILON : LDBL_EPSILON) * static_cast<long double>(block.size)) *
        std::sqrt(norm);
    for (std::size_t j = 0; j < block.columns.size(); ++j)
        if (std::fabs(x[block.columns[j]] / block.scale[j]) <= resolved) x[block.columns[j]] = 0;
}

void PseudoInverse::solve(std::span<const long double> b, std::vector<long double>& x, bool finest) const
{
    x.assign(m_columns, 0.0L);
    std::vector<char> touched(m_blocks.size(), 0);
    for (std::uint32_t i = 0; i < m_rows && i < b.size(); ++i)
        if (b[i] != 0 && m_rowblock[i] >= 0) touched[static_cast<std::size_t>(m_rowblock[i])] = 1;
    for (std::size_t k = 0; k < m_blocks.size(); ++k) {
        if (touched[k] == 0) continue;
        answer(*m_blocks[k], b, x, finest);
        if (!finest) trim(*m_blocks[k], x, false);
    }
}

void PseudoInverse::solvetransposed(std::span<const long double> y, std::vector<long double>& b) const
{
    b.assign(m_rows, 0.0L);
    std::vector<char> touched(m_blocks.size(), 0);
    for (std::uint32_t j = 0; j < m_columns && j < y.size(); ++j)
        if (y[j] != 0 && m_columnblock[j] >= 0) touched[static_cast<std::size_t>(m_columnblock[j])] = 1;
    for (std::size_t k = 0; k < m_blocks.size(); ++k)
        if (touched[k] != 0) answertransposed(*m_blocks[k], y, b);
}

void PseudoInverse::forgetcolumns() const noexcept
{
    for (const auto& block : m_blocks) {
        block->cache.clear();
        block->cache.shrink_to_fit();
        block->cachefirst = 0;
        block->cachecount = 0;
    }
}

void PseudoInverse::answertransposed(const Block& block, std::span<const long double> y, std::vector<long double>& b) const
{
    const std::uint32_t n = static_cast<std::uint32_t>(block.columns.size());
    const std::uint32_t m = static_cast<std::uint32_t>(block.rows.size());
    std::vector<long double> z(n), f(m, 0.0L);
    for (std::uint32_t j = 0; j < n; ++j) z[j] = block.columns[j] < y.size() ? y[block.columns[j]] : 0.0L;
    if (block.sparse) {
        block.cod->solvetransposed(z, f);
    } else if (!block.direct.empty()) {
        for (std::uint32_t q = 0; q < m; ++q) {
            long double sum = 0;
            for (std::uint32_t j = 0; j < n; ++j) sum += block.direct[std::size_t(q) * n + j] * z[j];
            f[q] = sum;
        }
    } else {
        // answer() is P D V W^-1 U^T over the values kept, P the symmetric projection that takes
        // out the null space in the answer's metric: its transpose is U W^-1 V^T D P.
        for (std::size_t at = 0; at < block.q.size(); at += n) {
            long double dot = 0;
            for (std::uint32_t j = 0; j < n; ++j) dot += block.q[at + j] * z[j];
            for (std::uint32_t j = 0; j < n; ++j) z[j] -= dot * block.q[at + j];
        }
        for (std::uint32_t j = 0; j < n; ++j) z[j] *= block.scale[j];
        for (std::uint32_t l = 0; l < n; ++l) {
            if (!(block.w[l] > m_cutoff)) continue;
            long double c = 0;
            for (std::uint32_t j = 0; j < n; ++j) c += block.v[std::size_t(l) * n + j] * z[j];
            if (c == 0) continue;
            c /= block.w[l];
            for (std::uint32_t q = 0; q < m; ++q) f[q] += block.u[std::size_t(l) * block.size + q] * c;
        }
    }
    for (std::uint32_t q = 0; q < m; ++q) b[block.rows[q]] = f[q];
}

void PseudoInverse::answer(const Block& block, std::span<const long double> b, std::vector<long double>& x,
                           bool finest, const long double* given) const
{
    const std::uint32_t n = static_cast<std::uint32_t>(block.columns.size());
    const std::uint32_t m = static_cast<std::uint32_t>(block.rows.size());
    std::vector<long double> y(n, 0.0L);
    if (given != nullptr) {
        std::copy(given, given + n, y.begin());
    } else if (block.sparse) {
        std::vector<long double> f(m, 0.0L);
        for (std::uint32_t q = 0; q < m; ++q) f[q] = block.rows[q] < b.size() ? b[block.rows[q]] : 0.0L;
        block.cod->solve(f, y);
    } else if (!block.direct.empty()) {
        for (std::uint32_t q = 0; q < m; ++q) {
            const long double bq = block.rows[q] < b.size() ? b[block.rows[q]] : 0.0L;
            if (bq == 0) continue;
            for (std::uint32_t j = 0; j < n; ++j) y[j] += block.direct[std::size_t(q) * n + j] * bq;
        }
    } else {
        const long double below = finest ? m_finest : m_cutoff;
        for (std::uint32_t l = 0; l < n; ++l) {
            if (!(block.w[l] > below)) continue;
            long double c = 0;
            for (std::uint32_t q = 0; q < m; ++q) {
                const long double bq = block.rows[q] < b.size() ? b[block.rows[q]] : 0.0L;
                if (bq != 0) c += block.u[std::size_t(l) * block.size + q] * bq;
            }
            if (c == 0) continue;
            c /= block.w[l];
            for (std::uint32_t j = 0; j < n; ++j) y[j] += block.v[std::size_t(l) * n + j] * c;
        }
        for (std::uint32_t j = 0; j < n; ++j) y[j] *= block.scale[j];
        // Least norm in the answer's own metric: take out what lies in the null space.
        if (!finest && !block.q.empty())
            for (std::size_t at = 0; at < block.q.size(); at += n) {
                long double dot = 0;
                for (std::uint32_t j = 0; j < n; ++j) dot += block.q[at + j] * y[j];
                for (std::uint32_t j = 0; j < n; ++j) y[j] -= dot * block.q[at + j];
            }
    }
    if (!block.match.empty()) {
        // Only the columns the demanded rows reach run; the rest is rounding of exact zeros.
        std::vector<char> reached(m, 0);
        std::vector<std::uint32_t> stack;
        for (std::uint32_t q = 0; q < m; ++q)
            if (block.rows[q] < b.size() && b[block.rows[q]] != 0) {
                reached[q] = 1;
                stack.push_back(q);
            }
        while (!stack.empty()) {
            const std::uint32_t r = stack.back();
            stack.pop_back();
            for (const std::uint32_t i : block.columnrows[block.match[r]])
                if (reached[i] == 0) {
                    reached[i] = 1;
                    stack.push_back(i);
                }
        }
        std::vector<char> runs(n, 0);
        for (std::uint32_t r = 0; r < m; ++r)
            if (reached[r] != 0) runs[block.match[r]] = 1;
        for (std::uint32_t j = 0; j < n; ++j)
            if (runs[j] == 0) y[j] = 0;
    }
    for (std::uint32_t j = 0; j < n; ++j) x[block.columns[j]] = y[j];
}

}  // namespace numerics
