#include "numerics/solvers.h"

#include "numerics/algebra.h"
#include "numerics/cancel.h"
#include "numerics/detail/densework.h"
#include "numerics/detail/sparselu.h"
#include "numerics/errors.h"
#include "numerics/spectral.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

using numerics::detail::roundto;
using numerics::detail::single;

namespace {

enum class Method { lu, crout, refined, gaussjordan, svd, powerseries };

struct Algorithm {
    Method method = Method::lu;
    std::uint8_t precision = 1;
    float tolerance = 0;
    std::uint32_t limit = 100;
};

// --- sparse LU route

bool sparse(const Tnummatrix& a) { return a.storageform != 1; }

numerics::detail::CscMatrix tocsc(const Tnummatrix& a)
{
    numerics::detail::CscBuilder builder(a.usedrows, a.usedcolumns);
    builder.reserve(a.countnonzero());
    numerics::detail::forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        builder.add(i - 1, j - 1, static_cast<double>(v));
    });
    return builder.build();
}

// Solves each column of B with one factorisation and writes X column by column. Nothing is
// written when the factorisation fails; a cancel or a non-finite column clears X.
std::uint8_t sparsesolve(const Tnummatrix& a, std::uint32_t columns, const std::function<void(std::uint32_t, std::vector<double>&)>& column,
                         std::uint8_t precision, const std::function<void(std::uint32_t, const std::vector<double>&)>& write,
                         const std::function<void()>& start, const std::function<void()>& abandon)
{
    numerics::detail::SparseLu lu;
    if (!lu.factorise(tocsc(a))) return 1;
    const std::size_t n = a.usedrows;
    std::vector<double> b(n), x(n);
    start();
    for (std::uint32_t c = 1; c <= columns; ++c) {
        std::fill(b.begin(), b.end(), 0.0);
        column(c, b);
        if (!lu.solve(b, x)) {
            abandon();
            return 1;
        }
        for (double& v : x) v = static_cast<double>(roundto(precision, v));
        write(c, x);
        if (numerics::pollcancel()) {
            abandon();
            return 1;
        }
    }
    return 0;
}

std::uint8_t sparsesolvematrix(const Tnummatrix& a, const Tnummatrix* b, std::uint32_t columns, std::uint8_t precision,
                               Tnummatrix& x)
{
    const std::uint32_t n = a.usedrows;
    return sparsesolve(
        a, columns,
        [&](std::uint32_t c, std::vector<double>& rhs) {
            if (!b) {
                rhs[c - 1] = 1.0;   // the unit columns of the inverse
                return;
            }
            b->forEachInColumn(c, [&](std::uint32_t i, std::uint32_t, long double v) { rhs[i - 1] = static_cast<double>(v); });
        },
        precision,
        [&](std::uint32_t c, const std::vector<double>& v) {
            for (std::uint32_t i = 1; i <= n; ++i)
                if (v[i - 1] != 0) x.storeelement(i, c, v[i - 1]);
        },
        [&] { x.setsize(n, columns); }, [&] { x.clear(); });
}

// --- the algorithms by method; each returns the failure flag

std::uint8_t solvematrix(const Algorithm& alg, const Tnummatrix& a, const Tnummatrix& b, Tnummatrix& x)
{
    Tsolvestatistics s;
    float tolerance = alg.tolerance;
    std::uint32_t limit = alg.limit;
    switch (alg.method) {
    case Method::lu:
        if (sparse(a)) return sparsesolvematrix(a, &b, b.usedcolumns, alg.precision, x);
        solvematrixlu(a, x, b, alg.precision, s);
        break;
    case Method::crout: solvematrixcrout(a, x, b, alg.precision, s); break;
    case Method::refined: solvematrixrefined(a, x, b, alg.precision, s); break;
    case Method::gaussjordan: solvematrixgaussjordan(a, x, b, alg.precision, s); break;
    case Method::svd: solvematrixsvd(a, x, b, alg.precision, s); break;
    case Method::powerseries: solvematrixpowerseries(a, x, b, tolerance, limit, alg.precision, s); break;
    }
    return s.failureflag;
}

std::uint8_t invert(const Algorithm& alg, const Tnummatrix& a, Tnummatrix& x)
{
    std::uint8_t failure = 0;
    float tolerance = alg.tolerance;
    std::uint32_t limit = alg.limit;
    switch (alg.method) {
    case Method::lu:
        if (sparse(a)) return sparsesolvematrix(a, nullptr, a.usedrows, alg.precision, x);
        invertlu(a, x, failure, alg.precision);
        break;
    case Method::crout: invertcrout(a, x, failure, alg.precision); break;
    case Method::gaussjordan: invertgaussjordan(a, x, failure, alg.precision); break;
    case Method::svd: invertsvd(a, x, failure, alg.precision); break;
    case Method::powerseries: invertpowerseries(a, x, failure, tolerance, limit, alg.precision); break;
    case Method::refined: break;   // no inversion of its own
    }
    return failure;
}

// --- column scaling

// The divisors of the columns, powers of two (exactcolumnfactor) near 1: the population
// standard deviation of the column (sums in single, zeros included), 2: its largest |a|; 1
// where that is 0. A divisor that is not a power of two would round every scaled entry and
// every unscaled result, and on an ill-conditioned system that rounding alone moves the answer.
std::vector<long double> columnfactors(const Tnummatrix& a, std::uint8_t method)
{
    const std::uint32_t n = a.usedrows, columns = a.usedcolumns;
    std::vector<long double> d(columns + 1, 1);
    std::vector<std::vector<long double>> entries(columns + 1);
    numerics::detail::forentries(a, [&](std::uint32_t, std::uint32_t j, long double v) { entries[j].push_back(v); });
    for (std::uint32_t j = 1; j <= columns; ++j) {
        ColumnFactor column;
        long double sum = 0;
        for (long double v : entries[j]) {
            column.add(v);
            sum = single(sum + v);
        }
        if (method == 2) {
            d[j] = 1 / column.factor_by(ColumnFactor::largest);
            continue;
        }
        const long double mean = single(sum / n);
        long double ss = 0;
        if (a.storageform == 1) {
            for (std::uint32_t i = 1; i <= n; ++i) {
                const long double dev = a.readelement(i, j) - mean;
                ss = single(ss + dev * dev);
            }
        } else {
            // The zeros of a sparse column add mean^2 each, taken together.
            for (long double v : entries[j]) ss = single(ss + (v - mean) * (v - mean));
            ss = single(ss + static_cast<long double>(n - entries[j].size()) * mean * mean);
        }
        if (ss > 0) d[j] = 1 / column.factor_for(single(std::sqrt(ss / n)));
    }
    return d;
}

// A with column j divided by d(j), in A's storage form and element type.
Tnummatrix scaledcopy(const Tnummatrix& a, const std::vector<long double>& d)
{
    Tnummatrix w = Tnummatrix::createcopy(a);
    std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, long double>> entries;
    numerics::detail::forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) { entries.push_back({{i, j}, v}); });
    for (const auto& [at, v] : entries) w.storeelement(at.first, at.second, v / d[at.second]);
    return w;
}

// Row i of X divided by d(i) (or multiplied by 1 / d(i)).
void unscalerows(Tnummatrix& x, const std::vector<long double>& d, bool byreciprocal)
{
    std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, long double>> entries;
    numerics::detail::forentries(x, [&](std::uint32_t i, std::uint32_t j, long double v) { entries.push_back({{i, j}, v}); });
    for (const auto& [at, v] : entries)
        x.storeelement(at.first, at.second, byreciprocal ? v * (1 / d[at.first]) : v / d[at.first]);
}

// --- removal of all-zero rows and columns

struct Kept {
    std::vector<std::uint32_t> rows, columns;   // kept indices, ascending
    std::vector<bool> rowused, columnused;      // 1-based
};

Kept keptof(const Tnummatrix& a)
{
    Kept k;
    k.rowused.assign(a.usedrows + 1, false);
    k.columnused.assign(a.usedcolumns + 1, false);
    numerics::detail::forentries(a, [&](std::uint32_t i, std::uint32_t j, long double) {
        k.rowused[i] = true;
        k.columnused[j] = true;
    });
    for (std::uint32_t i = 1; i <= a.usedrows; ++i)
        if (k.rowused[i]) k.rows.push_back(i);
    for (std::uint32_t j = 1; j <= a.usedcolumns; ++j)
        if (k.columnused[j]) k.columns.push_back(j);
    return k;
}

// The rows `rows` and columns `columns` of A (new positions by rank), in A's form and type.
Tnummatrix submatrix(const Tnummatrix& a, const std::vector<std::uint32_t>& rows, const std::vector<std::uint32_t>& columns,
                     const std::vector<bool>& rowused, const std::vector<bool>& columnused)
{
    std::vector<std::uint32_t> rowrank(a.usedrows + 1, 0), columnrank(a.usedcolumns + 1, 0);
    for (std::uint32_t r = 0; r < rows.size(); ++r) rowrank[rows[r]] = r + 1;
    for (std::uint32_t c = 0; c < columns.size(); ++c) columnrank[columns[c]] = c + 1;
    const auto m = static_cast<std::uint32_t>(rows.size()), n = static_cast<std::uint32_t>(columns.size());
    Tnummatrix s(m, n);
    s.setstorageform(a.storageform);
    s.setnumtype(a.elementtype);
    s.setsize(m, n);
    numerics::detail::forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        if (i < rowused.size() && rowused[i] && columnused[j]) s.storeelement(rowrank[i], columnrank[j], v);
    });
    return s;
}

// True when b holds a non-zero value on a row that is being removed: no solution can ignore it.
bool dropsrighthandside(const Kept& k, const Tnummatrix& b)
{
    bool drops = false;
    numerics::detail::forentries(b, [&](std::uint32_t i, std::uint32_t, long double) { drops = drops || !k.rowused[i]; });
    return drops;
}

// Solves A X = B without A's all-zero rows and columns: `solve` gets the reduced system and
// fills X', which comes back into X with a zero row at each removed column. A non-zero entry
// of B on a removed row has no solution and fails without a solve. Statistics rows and
// columns are those of the reduced matrix.
std::uint8_t solvewithoutempty(const Tnummatrix& a, const Tnummatrix& b, Tsolvestatistics& statistics, Tnummatrix& x,
                               const std::function<std::uint8_t(const Tnummatrix&, const Tnummatrix&, Tnummatrix&)>& solve)
{
    const Kept k = keptof(a);
    statistics.rows = static_cast<std::uint32_t>(k.rows.size());
    statistics.columns = static_cast<std::uint32_t>(k.columns.size());
    if (dropsrighthandside(k, b)) return 1;
    std::vector<std::uint32_t> allcolumns(b.usedcolumns);
    for (std::uint32_t c = 0; c < b.usedcolumns; ++c) allcolumns[c] = c + 1;
    const Tnummatrix reduced = submatrix(a, k.rows, k.columns, k.rowused, k.columnused);
    const Tnummatrix reducedb = submatrix(b, k.rows, allcolumns, k.rowused, std::vector<bool>(b.usedcolumns + 1, true));
    numerics::detail::checkfits(x, a.usedcolumns, b.usedcolumns);
    Tnummatrix inner(reduced.usedcolumns, b.usedcolumns);
    inner.setnumtype(x.elementtype);
    const std::uint8_t failure = solve(reduced, reducedb, inner);
    if (failure) return failure;
    x.setsize(a.usedcolumns, b.usedcolumns);
    numerics::detail::forentries(inner, [&](std::uint32_t i, std::uint32_t j, long double v) {
        x.storeelement(k.columns[i - 1], j, v);
    });
    return 0;
}

Tnummatrix columnmatrix(const Tnumvector& v)
{
    Tnummatrix m(v.length, 1);
    m.setnumtype(v.elementtype);
    m.setcolumn(1, v);
    return m;
}

std::uint8_t precisionof(std::uint16_t options)
{
    const int bits = ((options & solveoption::single) != 0) + ((options & solveoption::double_) != 0) +
                     ((options & solveoption::extended) != 0);
    if (bits > 1) throw EInvalidArgument(errortext::incompatible_elements);
    return (options & solveoption::extended) ? 3 : (options & solveoption::double_) ? 2 : 1;
}

Algorithm algorithmof(std::uint16_t options)
{
    Algorithm alg;
    alg.precision = precisionof(options);
    alg.method = (options & solveoption::powerseries)   ? Method::powerseries
                 : (options & solveoption::svd)         ? Method::svd
                 : (options & solveoption::gaussjordan) ? Method::gaussjordan
                 : (options & solveoption::refined)     ? Method::refined
                 : (options & solveoption::crout)       ? Method::crout
                                                        : Method::lu;
    alg.tolerance = 0;   // the series run exactly 100 iterations here
    alg.limit = 100;
    return alg;
}

void checksizes(const Tnummatrix& a, std::uint32_t brows)
{
    if (a.usedrows != a.usedcolumns) throw EInvalidArgument(errortext::non_square);
    if (brows != a.usedrows) throw EInvalidArgument(errortext::incompatible_dimension);
}

// Values that are not finite make no system to solve; checked before the removal of empty rows
// and columns, which would take a row of NaN for an empty one.
bool finiteinput(const Tnummatrix& a, const Tnummatrix& b)
{
    return numerics::detail::allfinite(a) && numerics::detail::allfinite(b);
}

// A result is kept only when every element of it is finite in its own element type: the
// working precision, the unscaling or the sparse route's double can hold what it cannot.
std::uint8_t keepfinite(std::uint8_t failure, Tnummatrix& x)
{
    if (failure == 0 && numerics::detail::allfinite(x)) return 0;
    x.clear();
    return 1;
}

// The driver core for a matrix right-hand side; the vector driver passes b as one column.
void drive(const Tnummatrix& a, const Tnummatrix& b, std::uint16_t options, Tsolvestatistics& statistics, Tnummatrix& x)
{
    statistics.conditionnumber = 0;
    if (!finiteinput(a, b)) {
        statistics.failureflag = 1;
        return;
    }
    if (options & solveoption::removeempty) {
        statistics.failureflag = solvewithoutempty(a, b, statistics, x, [&](const Tnummatrix& ra, const Tnummatrix& rb, Tnummatrix& rx) {
            drive(ra, rb, static_cast<std::uint16_t>(options & ~solveoption::removeempty), statistics, rx);
            return statistics.failureflag;
        });
        return;
    }
    statistics.rows = a.usedrows;
    statistics.columns = a.usedcolumns;
    checksizes(a, b.usedrows);
    numerics::detail::checkfits(x, b.usedrows, b.usedcolumns);
    const Algorithm alg = algorithmof(options);
    const bool scaled = (options & solveoption::scale) != 0;
    std::vector<long double> d;
    Tnummatrix w;
    if (scaled) {
        d = columnfactors(a, 1);
        w = scaledcopy(a, d);
    }
    const Tnummatrix& solved = scaled ? w : a;
    statistics.failureflag = solvematrix(alg, solved, b, x);
    if (statistics.failureflag) return;
    if (scaled) unscalerows(x, d, false);
    statistics.failureflag = keepfinite(0, x);
    if (statistics.failureflag) return;
    if (!(options & solveoption::nocondition)) statistics.conditionnumber = conditionnumber(solved);
}

void checkscaling(std::uint8_t scaling)
{
    if (scaling > 2) throw EInvalidArgument(errortext::invalid_argument);
}

void checkprecision(std::uint8_t precision)
{
    if (precision > 3) throw EInvalidArgument(errortext::invalid_argument);
}

std::uint8_t workingprecision(std::uint8_t precision) { return precision == 0 ? 1 : precision; }

void emptyresult(Tnummatrix& result, std::uint32_t rows, std::uint32_t columns)
{
    result.clear();
    result.setcapacity(rows, columns);
}

}  // namespace

long double exactcolumnfactor(long double measure, long double smallest, long double largest)
{
    if (!(measure > 0) || !std::isfinite(measure)) return 1;
    // The power of two nearest the measure in the logarithm would bring it into [2^-1/2, 2^1/2),
    // but a column of two equal entries has the norm 2^1/2 exactly, as a column of a single 1 has
    // the norm 1, the edge of (0.5, 1]: one step of an entry then flips the factor, and with it
    // which of many answers the pseudo-inverse gives. The edges are put where no data lie: the
    // measure goes into [e/4, e/2), e being transcendental, so no sum of squares of the decimals
    // data hold comes within the rounding of an edge. A measure that is a power of two still
    // becomes exactly 1.
    constexpr long double edge = 1.35914091422952261768L;   // e/2
    int exponent = 0;
    std::frexp(measure / edge, &exponent);
    long double factor = std::ldexp(1.0L, -exponent);
    if (smallest > 0 && smallest * factor < FLT_MIN) {
        // The least power of two that keeps the smallest entry a normal number.
        std::frexp(FLT_MIN / smallest, &exponent);
        factor = std::ldexp(1.0L, exponent);
        if (largest * factor > FLT_MAX) factor = 1;
    }
    return factor;
}

long double inversenorm1(std::size_t n, const std::function<bool(std::span<const double> b, std::span<double> x, bool transposed)>& solve)
{
    std::vector<double> x(n, 1.0 / static_cast<double>(n)), y(n), z(n), w(n);
    auto norm1 = [](const std::vector<double>& v) {
        long double sum = 0;
        for (double e : v) sum += std::fabs(e);
        return sum;
    };
    long double estimate = 0;
    std::size_t last = n;
    for (int round = 0; round < 5; ++round) {
        if (!solve(x, y, false)) return 0;
        estimate = std::max(estimate, norm1(y));
        for (std::size_t i = 0; i < n; ++i) w[i] = y[i] < 0 ? -1.0 : 1.0;
        if (!solve(w, z, true)) return 0;
        std::size_t at = 0;
        long double along = 0;
        for (std::size_t i = 0; i < n; ++i) {
            along += static_cast<long double>(z[i]) * x[i];
            if (std::fabs(z[i]) > std::fabs(z[at])) at = i;
        }
        if (std::fabs(z[at]) <= along || at == last) break;
        std::fill(x.begin(), x.end(), 0.0);
        x[at] = 1;
        last = at;
    }
    // Higham's alternating vector catches the matrices the iteration above reads low.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = (i % 2 ? -1.0 : 1.0) * (1.0 + (n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0));
    if (!solve(x, y, false)) return 0;
    return std::max(estimate, 2 * norm1(y) / (3 * static_cast<long double>(n)));
}

float estimatedcondition(const Tnummatrix& a)
{
    if (a.usedrows != a.usedcolumns || a.usedrows == 0 || !numerics::detail::allfinite(a)) return 0;
    numerics::detail::SparseLu lu;
    if (!lu.factorise(tocsc(a))) return 0;
    // A few solves with the factors just made.
    const long double inverse = inversenorm1(a.usedrows, [&lu](std::span<const double> b, std::span<double> x, bool transposed) {
        return lu.solve(b, x, transposed);
    });
    if (!(inverse > 0)) return 0;
    const long double condition = static_cast<long double>(matrixnorm1(a)) * inverse;
    return condition < FLT_MAX ? static_cast<float>(condition) : FLT_MAX;
}

NonemptyPart nonempty_part(const Tnummatrix& a)
{
    Kept k = keptof(a);
    NonemptyPart part;
    part.matrix = submatrix(a, k.rows, k.columns, k.rowused, k.columnused);
    part.rows = std::move(k.rows);
    part.columns = std::move(k.columns);
    return part;
}

void solvewithoptions(const Tnummatrix& a, const Tnumvector& b, std::uint16_t options, Tsolvestatistics& statistics,
                      Tnumvector& x)
{
    if (!(options & solveoption::removeempty)) {
        checksizes(a, b.length);
        numerics::detail::checkfits(x, b.length);
    } else {
        numerics::detail::checkfits(x, a.usedcolumns);
    }
    precisionof(options);
    const Tnummatrix column = columnmatrix(b);
    Tnummatrix solution(a.usedcolumns, 1);
    solution.setnumtype(x.elementtype);
    drive(a, column, options, statistics, solution);
    if (statistics.failureflag) return;
    x.setsize(solution.usedrows);
    for (std::uint32_t i = 1; i <= solution.usedrows; ++i) x.storeelement(i, solution.readelement(i, 1));
}

void solvematrixwithoptions(const Tnummatrix& a, const Tnummatrix& b, std::uint16_t options, Tsolvestatistics& statistics,
                            Tnummatrix& x)
{
    precisionof(options);
    drive(a, b, options, statistics, x);
}

// --- the state both objects share

SolverObject::SolverObject() : result(1, 1) {}

void SolverObject::checksettable() const
{
    if (executed) throw ENotExecuted(errortext::clear_not_executed);
}

void SolverObject::setscaling(std::uint8_t value)
{
    checkscaling(value);
    checksettable();
    scaling = value;
}

void SolverObject::setremoveempty(bool value)
{
    checksettable();
    removeempty = value;
}

void SolverObject::setprecision(std::uint8_t value)
{
    checkprecision(value);
    checksettable();
    precision = value;
}

void SolverObject::getresult(Tnummatrix& x) const
{
    if (!executed) throw ENotExecuted(errortext::prior_not_executed);
    copynummatrix(result, x);
}

// --- Tinvertmatrix

void Tinvertmatrix::setalgorithm(std::uint8_t value)
{
    if (value > 5) throw EInvalidArgument(errortext::invalid_argument);
    checksettable();
    algorithm = value;
}

void Tinvertmatrix::set_condition_wanted(bool wanted)
{
    checksettable();
    m_conditionwanted = wanted;
}

bool Tinvertmatrix::execute(const Tnummatrix& a)
{
    executed = false;
    if (!numerics::detail::allfinite(a)) {
        statistics = Tsolvestatistics{};
        statistics.rows = a.usedrows;
        statistics.columns = a.usedcolumns;
        statistics.failureflag = 1;
        result.clear();
        return false;
    }
    if (removeempty) {
        const Kept k = keptof(a);
        emptyresult(result, a.usedcolumns, a.usedrows);
        Tinvertmatrix inner;
        inner.scaling = scaling;
        inner.algorithm = algorithm;
        inner.precision = precision;
        inner.m_conditionwanted = m_conditionwanted;
        const bool ok = inner.execute(submatrix(a, k.rows, k.columns, k.rowused, k.columnused));
        statistics = inner.statistics;
        if (ok) {
            // Inverse rows belong to columns of A, its columns to rows of A: zero rows and
            // columns go back where A's empty columns and rows were.
            result.setsize(a.usedcolumns, a.usedrows);
            numerics::detail::forentries(inner.result, [&](std::uint32_t i, std::uint32_t j, long double v) {
                result.storeelement(k.columns[i - 1], k.rows[j - 1], v);
            });
        }
        executed = ok;
        return ok;
    }
    statistics = Tsolvestatistics{};
    statistics.rows = a.usedrows;
    statistics.columns = a.usedcolumns;
    if (a.usedrows != a.usedcolumns) throw EInvalidArgument(errortext::non_square);
    const std::uint32_t n = a.usedrows;
    emptyresult(result, n, n);
    static const Method methods[] = {Method::lu, Method::lu, Method::crout, Method::gaussjordan, Method::svd,
                                     Method::powerseries};
    const Algorithm alg{methods[algorithm], workingprecision(precision), tolerance, iterationlimit};
    const bool scaled = scaling != 0;
    std::vector<long double> d;
    Tnummatrix w;
    if (scaled) {
        d = columnfactors(a, scaling);
        w = scaledcopy(a, d);
    }
    const Tnummatrix& inverted = scaled ? w : a;
    statistics.failureflag = invert(alg, inverted, result);
    if (statistics.failureflag == 0 && scaled) unscalerows(result, d, true);
    statistics.failureflag = keepfinite(statistics.failureflag, result);
    if (statistics.failureflag) return false;
    if (m_conditionwanted) statistics.conditionnumber = conditionnumber(inverted);
    executed = true;
    return true;
}

// --- Tsolveequations

void Tsolveequations::setalgorithm(std::uint8_t value)
{
    if (value > 6) throw EInvalidArgument(errortext::invalid_argument);
    checksettable();
    algorithm = value;
}

bool Tsolveequations::execute(const Tnummatrix& a, const Tnummatrix& b)
{
    executed = false;
    statistics = Tsolvestatistics{};
    statistics.rows = a.usedrows;
    statistics.columns = a.usedcolumns;
    // Without its empty rows and columns A may be square where it is not whole: the inverter
    // asks that of the reduced matrix too, and a system one of them solves the other solves.
    if (removeempty) {
        if (b.usedrows != a.usedrows) throw EInvalidArgument(errortext::incompatible_dimension);
    } else {
        checksizes(a, b.usedrows);
    }
    emptyresult(result, a.usedcolumns, b.usedcolumns);
    static const Method methods[] = {Method::lu,  Method::lu, Method::crout, Method::refined, Method::gaussjordan,
                                     Method::svd, Method::powerseries};
    const Algorithm alg{methods[algorithm], workingprecision(precision), tolerance, iterationlimit};
    // Scaling, solving and unscaling of the system that is actually solved.
    auto solve = [&](const Tnummatrix& system, const Tnummatrix& right, Tnummatrix& x) {
        if (scaling == 0) return solvematrix(alg, system, right, x);
        const std::vector<long double> d = columnfactors(system, scaling);
        const std::uint8_t failure = solvematrix(alg, scaledcopy(system, d), right, x);
        if (!failure) unscalerows(x, d, true);
        return failure;
    };
    if (!finiteinput(a, b)) {
        statistics.failureflag = 1;
    } else if (removeempty) {
        statistics.failureflag = solvewithoutempty(a, b, statistics, result, [&](const Tnummatrix& ra, const Tnummatrix& rb, Tnummatrix& rx) {
            checksizes(ra, rb.usedrows);
            return solve(ra, rb, rx);
        });
    } else {
        statistics.failureflag = solve(a, b, result);
    }
    statistics.failureflag = keepfinite(statistics.failureflag, result);
    if (statistics.failureflag) return false;
    executed = true;
    return true;
}
