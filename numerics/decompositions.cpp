#include "numerics/decompositions.h"

#include "numerics/cancel.h"
#include "numerics/detail/blocksplit.h"
#include "numerics/detail/densealgorithms.h"
#include "numerics/detail/densework.h"
#include "numerics/detail/powerseries.h"
#include "numerics/detail/sparselu.h"
#include "numerics/errors.h"

#include <cmath>
#include <vector>

using numerics::detail::Dense;
using numerics::detail::DenseVector;
using numerics::detail::load;
using numerics::detail::store;
using Permutation = std::vector<std::uint32_t>;

namespace {

void checksquare(const Tnummatrix& a)
{
    if (a.usedrows != a.usedcolumns) throw EInvalidArgument(errortext::non_square);
}

void checkrows(std::uint32_t rows, std::uint32_t expected)
{
    if (rows != expected) throw EInvalidArgument(errortext::incompatible_dimension);
}

// The checks every vector solver makes before it works: square A, b of A's rows, x able to
// take the solution (these raise). False when A or b holds a value that is not finite: no
// system to solve, which the solver reports as a failure, not as an error.
bool solvable(const Tnummatrix& a, const Tnumvector& x, const Tnumvector& b)
{
    checksquare(a);
    checkrows(b.length, a.usedrows);
    numerics::detail::checkfits(x, a.usedrows);
    return numerics::detail::allfinite(a) && numerics::detail::allfinite(b);
}

bool solvable(const Tnummatrix& a, const Tnummatrix& x, const Tnummatrix& b)
{
    checksquare(a);
    checkrows(b.usedrows, a.usedrows);
    numerics::detail::checkfits(x, a.usedrows, b.usedcolumns);
    return numerics::detail::allfinite(a) && numerics::detail::allfinite(b);
}

bool invertible(const Tnummatrix& a, const Tnummatrix& x)
{
    checksquare(a);
    numerics::detail::checkfits(x, a.usedrows, a.usedrows);
    return numerics::detail::allfinite(a);
}

Permutation loadpermutation(const Tintvector& p)
{
    Permutation perm(p.length + 1, 0);
    for (std::uint32_t i = 1; i <= p.length; ++i) perm[i] = static_cast<std::uint32_t>(p.getelement(i));
    return perm;
}

void storepermutation(const Permutation& perm, Tintvector& p)
{
    const auto n = static_cast<std::uint32_t>(perm.size() - 1);
    p.setsize(n);
    for (std::uint32_t i = 1; i <= n; ++i) p.storeelement(i, static_cast<std::int32_t>(perm[i]));
}

DenseVector column(const Dense& b, std::uint32_t c, std::uint8_t type)
{
    DenseVector v(b.rows(), type);
    for (std::uint32_t i = 1; i <= b.rows(); ++i) v.set(i, b(i, c));
    return v;
}

void setcolumn(Dense& x, std::uint32_t c, const DenseVector& v)
{
    for (std::uint32_t i = 1; i <= x.rows(); ++i) x.set(i, c, v(i));
}

// v as an n x 1 work matrix of its own type.
Dense columnblock(const DenseVector& v)
{
    Dense block(v.size(), 1, v.type());
    setcolumn(block, 1, v);
    return block;
}

// Sets the flag and writes the solution only when it is whole and finite in the target's
// element type: a working precision wider than the target can hold what the target cannot.
template <class Work, class Target>
void finish(bool ok, const Work& work, Target& target, std::uint8_t& failure)
{
    ok = ok && work.allfinite(target.elementtype);
    failure = ok ? 0 : 1;
    if (ok) store(work, target);
}

// Solves the columns of B one after another with one set of factors; `solve` turns a column
// in B's precision into a solution column. Cancel between columns is a failure.
template <class Solve>
bool solvecolumns(const Dense& b, Dense& x, bool poll, Solve solve)
{
    for (std::uint32_t c = 1; c <= b.columns(); ++c) {
        DenseVector v = solve(c);
        setcolumn(x, c, v);
        if (poll && numerics::pollcancel()) return false;
    }
    return true;
}

struct LuFactors {
    Dense f;
    Permutation perm;
    bool singular;
};

LuFactors lufactors(const Tnummatrix& a, std::uint8_t precision)
{
    LuFactors lu{Dense(a.usedrows, a.usedrows, precision), {}, false};
    lu.singular = numerics::detail::lufactor(load(a), lu.f, lu.perm).singular;
    return lu;
}

struct CroutFactors {
    Dense f;
    Permutation perm;
    bool singular;   // a zero row or a zero pivot: the factors solve nothing
};

CroutFactors croutfactors(const Tnummatrix& a)
{
    CroutFactors lu{load(a), {}, false};
    long double sign = 1;
    lu.singular = numerics::detail::croutfactor(lu.f, lu.perm, sign) != numerics::detail::CroutOutcome::regular;
    return lu;
}

// One refinement step: the residual A x - b in single, solved with the same factors. Not
// multiplymatrixvector: the residual rounds to single at every term, as the published step does.
void refine(const Dense& a, const CroutFactors& lu, const DenseVector& b, DenseVector& x)
{
    const std::uint32_t n = a.rows();
    DenseVector r(n, x.type());
    for (std::uint32_t i = 1; i <= n; ++i) {
        long double sum = -b(i);
        for (std::uint32_t k = 1; k <= n; ++k) sum = numerics::detail::single(sum + a(i, k) * x(k));
        r.set(i, sum);
    }
    numerics::detail::croutsubstitute(lu.f, lu.perm, r);
    for (std::uint32_t i = 1; i <= n; ++i) x.set(i, x(i) - r(i));
}

struct SvdFactors {
    Dense u;
    Dense v;
    DenseVector w;
    bool ok;
};

// A zero or negligible singular value makes the decomposition useless for a solve: dividing
// by it gives inf, NaN or noise blown up to any size. Negligible is below the rounding of the
// largest in the working precision: what that precision cannot tell from 0. A system so
// conditioned has no answer in it, by this method or any other.
SvdFactors svdfactors(Dense u, std::uint8_t type)
{
    SvdFactors f{std::move(u), Dense(0, 0, type), DenseVector(0, type), false};
    f.ok = numerics::detail::svdfactor(f.u, f.v, f.w);
    if (f.ok) {
        const long double tiny = numerics::detail::negligiblesingular(f.w, 1, type);
        for (std::uint32_t k = 1; k <= f.w.size(); ++k)
            if (!(f.w(k) > tiny)) f.ok = false;
    }
    return f;
}

// x = V diag(1/w) U^T b, sums in extended; zero factors skipped. On the work arrays rather than
// through transposematrix and multiplymatrixvector: the division by w sits inside the sum, and
// a product of rounded intermediates would round twice.
DenseVector svdapply(const SvdFactors& f, const DenseVector& b, std::uint8_t type)
{
    const std::uint32_t m = f.u.rows(), n = f.u.columns();
    std::vector<long double> c(n + 1, 0);
    for (std::uint32_t k = 1; k <= n; ++k) {
        long double sum = 0;
        for (std::uint32_t j = 1; j <= m; ++j)
            if (numerics::detail::nonzero(f.u(j, k)) && numerics::detail::nonzero(b(j))) sum += f.u(j, k) * b(j);
        c[k] = sum / f.w(k);
    }
    DenseVector x(n, type);
    for (std::uint32_t i = 1; i <= n; ++i) {
        long double sum = 0;
        for (std::uint32_t k = 1; k <= n; ++k)
            if (numerics::detail::nonzero(f.v(i, k))) sum += f.v(i, k) * c[k];
        x.set(i, sum);
    }
    return x;
}

// One block of a square A that shares no row and no column with the others, decomposed on its
// own. The inverse of A is the inverses of its blocks with zeros between them; a decomposition
// of the whole would spread the rounding of each block over the zeros of all the others, and a
// process no demand reaches would seem to run for it (technology matrices fall apart into many
// such blocks: every supply chain that shares nothing with another).
struct SvdBlock {
    std::vector<std::uint32_t> rows, columns;   // of A, 1-based, ascending
    Dense a;                                    // the block's entries, for the residual
    SvdFactors factors;
};

// The blocks of A, each decomposed in the working precision; false (A singular) for a block
// with more rows than columns or fewer, an empty row or column, or a block whose decomposition
// fails or has a negligible singular value.
bool svdblocks(const Tnummatrix& a, std::uint8_t type, std::vector<SvdBlock>& blocks)
{
    const std::uint32_t n = a.usedrows;
    numerics::detail::CscBuilder pattern(n, n);
    pattern.reserve(a.countnonzero());
    numerics::detail::forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        if (v != 0) pattern.add(i - 1, j - 1, 1.0);
    });
    const numerics::detail::BlockSplit split = numerics::detail::splitblocks(pattern.build());
    for (std::uint32_t i = 0; i < n; ++i)
        if (split.rowblock[i] < 0 || split.columnblock[i] < 0) return false;
    std::vector<Dense> parts;
    std::vector<std::uint32_t> position(n + 1, 0), place(n + 1, 0);   // in its block, of a row and of a column
    blocks.assign(split.rows.size(), SvdBlock{});
    for (std::size_t b = 0; b < split.rows.size(); ++b) {
        const std::size_t k = split.rows[b].size();
        if (split.columns[b].size() != k) return false;
        for (std::uint32_t r = 0; r < k; ++r) {
            blocks[b].rows.push_back(split.rows[b][r] + 1);
            blocks[b].columns.push_back(split.columns[b][r] + 1);
            position[split.rows[b][r] + 1] = r + 1;
            place[split.columns[b][r] + 1] = r + 1;
        }
        parts.emplace_back(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k), type);
    }
    numerics::detail::forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        if (v != 0) parts[static_cast<std::size_t>(split.rowblock[i - 1])].set(position[i], place[j], v);
    });
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b].a = parts[b];
        blocks[b].factors = svdfactors(std::move(parts[b]), type);
        if (!blocks[b].factors.ok) return false;
    }
    return true;
}

// A_b^-1 b for one block in the working precision, refined against the residual of the block's
// own entries (summed in extended) while the steps shrink. The decomposition alone leaves the
// condition times the rounding of the precision on the answer, far more than a factorisation
// does: 1e-4 of the largest run of a published database in double, where LU leaves 1e-8.
DenseVector refinedapply(const SvdBlock& block, const DenseVector& b, std::uint8_t type)
{
    const std::uint32_t k = block.a.rows();
    DenseVector x = svdapply(block.factors, b, type);
    long double previous = HUGE_VALL;
    for (int step = 0; step < 10; ++step) {
        DenseVector r(k, 3);
        for (std::uint32_t i = 1; i <= k; ++i) {
            long double sum = b(i);
            for (std::uint32_t j = 1; j <= k; ++j)
                if (numerics::detail::nonzero(block.a(i, j))) sum -= block.a(i, j) * x(j);
            r.set(i, sum);
        }
        const DenseVector d = svdapply(block.factors, r, 3);
        long double size = 0, norm = 0;
        for (std::uint32_t j = 1; j <= k; ++j) {
            size = std::max(size, std::fabs(d(j)));
            norm = std::max(norm, std::fabs(x(j)));
        }
        // A step that does not shrink is rounding, or the answer has none to give.
        if (!std::isfinite(size) || !(size < previous / 2)) break;
        for (std::uint32_t j = 1; j <= k; ++j) x.set(j, x(j) + d(j));
        if (size <= numerics::detail::epsilonof(type) * norm) break;
        previous = size;
    }
    return x;
}

// A^-1 b, block by block, in the working precision.
DenseVector svdsolve(const std::vector<SvdBlock>& blocks, const DenseVector& b, std::uint8_t type)
{
    DenseVector x(b.size(), type);
    for (const SvdBlock& block : blocks) {
        const auto k = static_cast<std::uint32_t>(block.rows.size());
        DenseVector part(k, b.type());
        bool any = false;
        for (std::uint32_t r = 1; r <= k; ++r) {
            part.set(r, b(block.rows[r - 1]));
            any = any || numerics::detail::nonzero(part(r));
        }
        if (!any) continue;   // a block no demand reaches runs 0
        const DenseVector solved = refinedapply(block, part, type);
        for (std::uint32_t c = 1; c <= k; ++c) x.set(block.columns[c - 1], solved(c));
    }
    return x;
}

}  // namespace

bool ludecompose(Tnummatrix& a, Tintvector& permutation, long double& sign)
{
    Dense work = load(a);
    Permutation perm;
    const auto outcome = numerics::detail::croutfactor(work, perm, sign);
    if (outcome == numerics::detail::CroutOutcome::zerorow) throw EInvalidArgument(errortext::singular_matrix);
    store(work, a);
    storepermutation(perm, permutation);
    return outcome == numerics::detail::CroutOutcome::zeropivot;
}

void lubacksubstitute(const Tnummatrix& factors, const Tintvector& permutation, Tnumvector& b)
{
    checksquare(factors);
    checkrows(b.length, factors.usedrows);
    checkrows(permutation.length, factors.usedrows);
    DenseVector work = load(b);
    numerics::detail::croutsubstitute(load(factors), loadpermutation(permutation), work);
    store(work, b);
}

long double ludecomposedet(const Tnummatrix& a, Tnummatrix& factors, Tintvector& permutation, bool* singular)
{
    checksquare(a);
    const std::uint32_t n = a.usedrows;
    numerics::detail::checkfits(factors, n, n);
    Dense f(n, n, factors.elementtype);
    Permutation perm;
    const auto result = numerics::detail::lufactor(load(a), f, perm);
    store(f, factors);
    storepermutation(perm, permutation);
    if (singular) *singular = result.singular;
    return result.singular ? 0.0L : result.determinant;
}

void lusolve(const Tnummatrix& factors, const Tnumvector& b, const Tintvector& permutation, Tnumvector& x)
{
    checksquare(factors);
    checkrows(b.length, factors.usedrows);
    checkrows(permutation.length, factors.usedrows);
    numerics::detail::checkfits(x, factors.usedrows);
    DenseVector work(factors.usedrows, x.elementtype);
    numerics::detail::lusubstitute(load(factors), load(b), loadpermutation(permutation), work);
    store(work, x);
}

float rowdotproduct(const Tnummatrix& m, const Tnumvector& v, std::uint32_t row, std::uint32_t last, std::uint32_t first)
{
    long double sum = 0;
    for (std::uint32_t k = first; k <= last; ++k) sum += safeproduct(v.getelement(k), m.getelement(row, k));
    return static_cast<float>(sum);
}

long double safeproduct(long double a, long double b) { return numerics::detail::safeproduct(a, b); }

void gaussjordan(Tnummatrix& a, Tnummatrix& b, Tsolvestatistics& statistics)
{
    checksquare(a);
    checkrows(b.usedrows, a.usedrows);
    if (!numerics::detail::allfinite(a) || !numerics::detail::allfinite(b)) {
        statistics.failureflag = 1;
        return;
    }
    Dense work = load(a), right = load(b);
    const bool ok = numerics::detail::gaussjordanelimination(work, right) && right.allfinite(b.elementtype);
    statistics.failureflag = ok ? 0 : 1;
    store(work, a);
    store(right, b);
}

float determinant(const Tnummatrix& a)
{
    checksquare(a);
    Dense f(a.usedrows, a.usedrows, 1);
    Permutation perm;
    const auto result = numerics::detail::lufactor(load(a), f, perm);
    return result.singular ? 0.0f : static_cast<float>(result.determinant);
}

DecimalDeterminant decimal_determinant_of(const std::vector<long double>& pivots, bool negative)
{
    long double mantissa = negative ? -1.0L : 1.0L;
    std::int64_t twos = 0;   // the power of two beside the mantissa
    for (const long double p : pivots) {
        if (p == 0) return {};
        int e = 0;
        mantissa = std::frexp(mantissa * p, &e);
        twos += e;
    }
    // mantissa x 2^twos = 10^(log10 |mantissa| + twos log10 2), split into whole and fraction.
    const long double power = std::log10(std::fabs(mantissa)) + static_cast<long double>(twos) * std::log10(2.0L);
    long double whole = std::floor(power);
    long double digits = std::pow(10.0L, power - whole);
    if (digits >= 10) {   // rounding at the edge of the decade
        digits /= 10;
        whole += 1;
    }
    DecimalDeterminant d;
    d.mantissa = static_cast<double>(mantissa < 0 ? -digits : digits);
    d.exponent = static_cast<std::int64_t>(whole);
    return d;
}

DecimalDeterminant decimal_determinant(const Tnummatrix& a)
{
    checksquare(a);
    const std::uint32_t n = a.usedrows;
    Dense f(n, n, 3);
    Permutation perm;
    if (numerics::detail::lufactor(load(a, 3), f, perm).singular) return {};
    std::vector<long double> pivots(n);
    for (std::uint32_t j = 1; j <= n; ++j) pivots[j - 1] = f(perm[j], j);
    // The sign of the row permutation: each cycle of length c is c - 1 swaps.
    bool negative = false;
    std::vector<bool> seen(std::size_t{n} + 1, false);
    for (std::uint32_t i = 1; i <= n; ++i) {
        std::uint32_t length = 0;
        for (std::uint32_t k = i; !seen[k]; k = perm[k]) {
            seen[k] = true;
            ++length;
        }
        if (length > 0 && length % 2 == 0) negative = !negative;
    }
    return decimal_determinant_of(pivots, negative);
}

void solvelu(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision, Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const LuFactors lu = lufactors(a, precision);
    DenseVector work(a.usedrows, precision);
    if (!lu.singular) numerics::detail::lusubstitute(lu.f, load(b, precision), lu.perm, work);
    finish(!lu.singular, work, x, statistics.failureflag);
}

void solvematrixlu(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                   Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const LuFactors lu = lufactors(a, precision);
    const Dense right = load(b, precision);
    Dense work(a.usedrows, b.usedcolumns, precision);
    const bool ok = !lu.singular && solvecolumns(right, work, true, [&](std::uint32_t c) {
        DenseVector solution(a.usedrows, precision);
        numerics::detail::lusubstitute(lu.f, column(right, c, precision), lu.perm, solution);
        return solution;
    });
    finish(ok, work, x, statistics.failureflag);
}

void solvecrout(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t, Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const CroutFactors lu = croutfactors(a);
    DenseVector work = load(b, x.elementtype);
    if (!lu.singular) numerics::detail::croutsubstitute(lu.f, lu.perm, work);
    finish(!lu.singular, work, x, statistics.failureflag);
}

void solvematrixcrout(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t,
                      Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const CroutFactors lu = croutfactors(a);
    const Dense right = load(b);
    Dense work(a.usedrows, b.usedcolumns, x.elementtype);
    const bool ok = !lu.singular && solvecolumns(right, work, true, [&](std::uint32_t c) {
        DenseVector solution = column(right, c, x.elementtype);
        numerics::detail::croutsubstitute(lu.f, lu.perm, solution);
        return solution;
    });
    finish(ok, work, x, statistics.failureflag);
}

void solverefined(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t, Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const CroutFactors lu = croutfactors(a);
    const DenseVector right = load(b);
    DenseVector work = load(b, x.elementtype);
    if (!lu.singular) {
        numerics::detail::croutsubstitute(lu.f, lu.perm, work);
        refine(load(a), lu, right, work);
    }
    finish(!lu.singular, work, x, statistics.failureflag);
}

void solvematrixrefined(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t,
                        Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const CroutFactors lu = croutfactors(a);
    const Dense original = load(a), right = load(b);
    Dense work(a.usedrows, b.usedcolumns, x.elementtype);
    const bool ok = !lu.singular && solvecolumns(right, work, true, [&](std::uint32_t c) {
        DenseVector solution = column(right, c, x.elementtype);
        numerics::detail::croutsubstitute(lu.f, lu.perm, solution);
        refine(original, lu, column(right, c, right.type()), solution);
        return solution;
    });
    finish(ok, work, x, statistics.failureflag);
}

void solvegaussjordan(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision,
                      Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    Dense work = load(a, precision);
    Dense right = columnblock(load(b, precision));
    const bool ok = numerics::detail::gaussjordanelimination(work, right);
    finish(ok, column(right, 1, x.elementtype), x, statistics.failureflag);
}

void solvematrixgaussjordan(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                            Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    Dense work = load(a, precision), right = load(b, precision);
    const bool ok = numerics::detail::gaussjordanelimination(work, right);
    finish(ok, right, x, statistics.failureflag);
}

void solvesvd(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, std::uint8_t precision,
              Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    std::vector<SvdBlock> blocks;
    const bool ok = svdblocks(a, precision, blocks);
    DenseVector work(a.usedrows, precision);
    if (ok) work = svdsolve(blocks, load(b, precision), precision);
    finish(ok, work, x, statistics.failureflag);
}

void solvematrixsvd(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision,
                    Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    std::vector<SvdBlock> blocks;
    const Dense right = load(b, precision);
    Dense work(a.usedrows, b.usedcolumns, x.elementtype);
    const bool ok = svdblocks(a, precision, blocks) && solvecolumns(right, work, false, [&](std::uint32_t c) {
        return svdsolve(blocks, column(right, c, right.type()), precision);
    });
    finish(ok, work, x, statistics.failureflag);
}

void solvepowerseries(const Tnummatrix& a, Tnumvector& x, const Tnumvector& b, float& tolerance, std::uint32_t& limit,
                      std::uint8_t precision, Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const numerics::detail::PowerSeries series(a);
    Dense result(a.usedrows, 1, x.elementtype);
    const auto outcome = series.run(columnblock(load(b, precision)), tolerance, limit, result);
    tolerance = outcome.ratio;
    limit = outcome.iterations;
    finish(!outcome.failed, column(result, 1, x.elementtype), x, statistics.failureflag);
}

void solvematrixpowerseries(const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, float& tolerance,
                            std::uint32_t& limit, std::uint8_t precision, Tsolvestatistics& statistics)
{
    if (!solvable(a, x, b)) {
        statistics.failureflag = 1;
        return;
    }
    const numerics::detail::PowerSeries series(a);
    const Dense right = load(b, precision);
    Dense work(a.usedrows, b.usedcolumns, x.elementtype);
    float ratio = 0;
    std::uint32_t iterations = 0;
    bool ok = true;
    for (std::uint32_t c = 1; c <= b.usedcolumns && ok; ++c) {
        Dense result(a.usedrows, 1, x.elementtype);
        const auto outcome = series.run(columnblock(column(right, c, precision)), tolerance, limit, result);
        ok = !outcome.failed;
        ratio = std::max(ratio, outcome.ratio);
        iterations = std::max(iterations, outcome.iterations);
        setcolumn(work, c, column(result, 1, x.elementtype));
    }
    tolerance = ratio;
    limit = iterations;
    finish(ok, work, x, statistics.failureflag);
}

void invertlu(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision)
{
    if (!invertible(a, x)) {
        failure = 1;
        return;
    }
    Dense inverse(a.usedrows, a.usedrows, x.elementtype);
    const bool ok = numerics::detail::invertbylu(load(a), inverse, precision);
    finish(ok, inverse, x, failure);
}

void invertcrout(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t)
{
    if (!invertible(a, x)) {
        failure = 1;
        return;
    }
    const std::uint32_t n = a.usedrows;
    const CroutFactors lu = croutfactors(a);
    Dense inverse(n, n, x.elementtype);
    const Dense identity = Dense::identity(n, x.elementtype);
    const bool ok = !lu.singular && solvecolumns(identity, inverse, true, [&](std::uint32_t c) {
        DenseVector unit(n, x.elementtype);
        unit.set(c, 1);
        numerics::detail::croutsubstitute(lu.f, lu.perm, unit);
        return unit;
    });
    finish(ok, inverse, x, failure);
}

void invertgaussjordan(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision)
{
    bool ok = invertible(a, x);
    Dense inverse = Dense::identity(a.usedrows, precision);
    if (ok) {
        Dense work = load(a, precision);
        ok = numerics::detail::gaussjordanelimination(work, inverse);
    }
    finish(ok, inverse, x, failure);
    if (failure) x.clear();   // never the work matrix: it looks like a result but is none
}

void invertsvd(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision)
{
    if (!invertible(a, x)) {
        failure = 1;
        return;
    }
    const std::uint32_t n = a.usedrows;
    std::vector<SvdBlock> blocks;
    bool ok = svdblocks(a, precision, blocks);
    Dense inverse(n, n, x.elementtype);
    // Block by block, column `rows[k]` of the inverse is the answer to the unit demand of row k.
    for (const SvdBlock& block : blocks) {
        const auto size = static_cast<std::uint32_t>(block.rows.size());
        for (std::uint32_t k = 1; k <= size && ok; ++k) {
            DenseVector unit(size, precision);
            unit.set(k, 1);
            const DenseVector column = refinedapply(block, unit, precision);
            for (std::uint32_t i = 1; i <= size; ++i) inverse.set(block.columns[i - 1], block.rows[k - 1], column(i));
            if (numerics::pollcancel()) ok = false;
        }
    }
    finish(ok, inverse, x, failure);
}

void invertpowerseries(const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, float& tolerance,
                       std::uint32_t& limit, std::uint8_t precision)
{
    if (!invertible(a, x)) {
        failure = 1;
        return;
    }
    const numerics::detail::PowerSeries series(a);
    Dense inverse(a.usedrows, a.usedrows, x.elementtype);
    const auto outcome = series.run(Dense::identity(a.usedrows, precision), tolerance, limit, inverse);
    tolerance = outcome.ratio;
    limit = outcome.iterations;
    finish(!outcome.failed, inverse, x, failure);
}
