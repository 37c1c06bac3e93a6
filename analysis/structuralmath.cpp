// analysis/structuralmath.cpp
#include "analysis/structuralmath.h"

#include "calc/factorcache.h"
#include "numerics/connectedparts.h"
#include "numerics/decompositions.h"
#include "numerics/eigenradius.h"
#include "numerics/errors.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

// --- WorkSteps

namespace {

// Cancel is asked at most this often: the events of the window are not cheap.
constexpr auto pollinterval = std::chrono::milliseconds(40);

}  // namespace

WorkSteps::WorkSteps(ProgressReporter* reporter, const std::string& message, std::uint32_t steps)
    : m_reporter(reporter)   // the first poll comes at once
{
    if (m_reporter == nullptr) return;
    if (!message.empty()) m_reporter->setmessage(message);
    m_reporter->showcancel();
    m_reporter->startsteps(steps);
}

WorkSteps::~WorkSteps()
{
    if (m_reporter == nullptr) return;
    m_reporter->hidecancel();
    m_reporter->hidesteps();
}

bool WorkSteps::step()
{
    if (m_reporter != nullptr) m_reporter->step();
    return going();
}

bool WorkSteps::step(std::uint32_t count)
{
    if (m_reporter != nullptr)
        for (std::uint32_t k = 0; k < count; ++k) m_reporter->step();
    return going();
}

void WorkSteps::restart(std::uint32_t steps)
{
    if (m_reporter != nullptr) m_reporter->startsteps(steps);
}

void WorkSteps::message(const std::string& text)
{
    if (m_reporter != nullptr) m_reporter->setmessage(text);
}

bool WorkSteps::going()
{
    if (m_reporter == nullptr || m_cancelled) return !m_cancelled;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastpoll < pollinterval) return true;
    m_lastpoll = now;
    m_cancelled = m_reporter->cancelled();
    return !m_cancelled;
}

namespace {

bool going(WorkSteps* steps) { return steps == nullptr || steps->going(); }
bool step(WorkSteps* steps) { return steps == nullptr || steps->step(); }
void say(WorkSteps* steps, const std::string& text)
{
    if (steps != nullptr) steps->message(text);
}

// Dot product of two vectors in four interleaved sums: a fixed order, so the same bits on every
// run, and one the compiler can keep in vector registers.
double dot(const double* x, const double* y, std::size_t n)
{
    double s[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t k = 0; k < 4; ++k) s[k] += x[i + k] * y[i + k];
    for (; i < n; ++i) s[0] += x[i] * y[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

float single(long double x) { return static_cast<float>(x); }

// The stored entries of a matrix, for repeated products without the container's lookups.
struct Entries {
    std::vector<std::uint32_t> row;
    std::vector<std::uint32_t> column;
    std::vector<double> value;

    Entries() = default;
    explicit Entries(const Tnummatrix& a)
    {
        a.forEachEntry([this](std::uint32_t i, std::uint32_t j, long double v) {
            if (v == 0) return;
            row.push_back(i - 1);
            column.push_back(j - 1);
            value.push_back(static_cast<double>(v));
        });
    }
    // y := A x.
    void product(std::span<const double> x, std::span<double> y) const
    {
        std::fill(y.begin(), y.end(), 0.0);
        for (std::size_t k = 0; k < value.size(); ++k) y[row[k]] += value[k] * x[column[k]];
    }
    // y := A^T A x, through t := A x.
    void normalproduct(std::span<const double> x, std::span<double> y, std::vector<double>& t) const
    {
        std::fill(t.begin(), t.end(), 0.0);
        for (std::size_t k = 0; k < value.size(); ++k) t[row[k]] += value[k] * x[column[k]];
        std::fill(y.begin(), y.end(), 0.0);
        for (std::size_t k = 0; k < value.size(); ++k) y[column[k]] += value[k] * t[row[k]];
    }
};

// The 1-norm, Frobenius norm and infinity norm of a matrix from column and row sums of
// absolute values and the sum of squares.
struct NormSums {
    std::vector<long double> column;
    std::vector<long double> row;
    long double squares = 0;

    explicit NormSums(std::uint32_t n) : column(n, 0.0L), row(n, 0.0L) {}
    void add(std::uint32_t i, std::uint32_t j, long double v)
    {
        column[j] += std::fabs(v);
        row[i] += std::fabs(v);
        squares += v * v;
    }
    long double norm1() const { return *std::max_element(column.begin(), column.end()); }
    long double norminf() const { return *std::max_element(row.begin(), row.end()); }
    long double frobenius() const { return std::sqrt(squares); }
};

// The implicit QL iteration on the symmetric tridiagonal matrix with diagonal d and
// off-diagonal e (e[i] joins i and i + 1; the last is ignored): d becomes the eigenvalues.
// With `vectors` (n x n, column-major) its columns are rotated alike, so that eigenvectors of
// the matrix it was reduced from result. False when an eigenvalue takes more than 60
// iterations or the user cancelled (one step per eigenvalue).
bool implicitql(std::vector<double>& d, std::vector<double>& e, double* vectors, WorkSteps* steps)
{
    const std::size_t n = d.size();
    if (n == 0) return true;
    e[n - 1] = 0;
    const double eps = std::ldexp(1.0, -52);
    double f = 0;
    double tst1 = 0;
    for (std::size_t l = 0; l < n; ++l) {
        tst1 = std::max(tst1, std::fabs(d[l]) + std::fabs(e[l]));
        std::size_t m = l;
        while (m < n - 1 && std::fabs(e[m]) > eps * tst1) ++m;
        if (m > l) {
            int iterations = 0;
            do {
                if (++iterations > 60) return false;
                double g = d[l];
                double p = (d[l + 1] - g) / (2.0 * e[l]);
                double r = std::hypot(p, 1.0);
                if (p < 0) r = -r;
                d[l] = e[l] / (p + r);
                d[l + 1] = e[l] * (p + r);
                const double dl1 = d[l + 1];
                double h = g - d[l];
                for (std::size_t i = l + 2; i < n; ++i) d[i] -= h;
                f += h;
                p = d[m];
                double c = 1, c2 = 1, c3 = 1;
                const double el1 = e[l + 1];
                double s = 0, s2 = 0;
                for (std::size_t i = m; i-- > l;) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = std::hypot(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    if (vectors == nullptr) continue;
                    double* left = vectors + i * n;
                    double* right = left + n;
                    for (std::size_t k = 0; k < n; ++k) {
                        const double t = right[k];
                        right[k] = s * left[k] + c * t;
                        left[k] = c * left[k] - s * t;
                    }
                }
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (std::fabs(e[l]) > eps * tst1);
        }
        d[l] += f;
        e[l] = 0;
        if (vectors != nullptr && !step(steps)) return false;
    }
    return true;
}

// The strongly connected parts of A's graph, in which an entry (i, j) off the diagonal links
// process j to process i. A in the order of its parts is block triangular, so its eigenvalues are
// those of the parts' diagonal blocks: a process in no loop gives its diagonal entry. Processes
// are numbered from 0.
std::vector<std::vector<std::uint32_t>> connectedparts(const Entries& entries, std::uint32_t n)
{
    std::vector<std::uint32_t> start(std::size_t{n} + 1, 0);
    for (std::size_t k = 0; k < entries.value.size(); ++k)
        if (entries.row[k] != entries.column[k]) ++start[entries.column[k] + 1];
    for (std::uint32_t j = 0; j < n; ++j) start[j + 1] += start[j];
    std::vector<std::uint32_t> link(start[n]);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t k = 0; k < entries.value.size(); ++k)
        if (entries.row[k] != entries.column[k]) link[next[entries.column[k]]++] = entries.row[k];
    return numerics::connectedparts(start, link);
}

// The largest absolute eigenvalue of A from its strongly connected parts. None when the user
// cancelled or a large loop's eigenvalues could not be had. The steps: three per process of a
// dense loop, one per process of a larger one.
std::optional<float> spectralradiusbyparts(const Entries& entries, std::uint32_t n, WorkSteps* steps, const LoopLimits& limits)
{
    const std::vector<std::vector<std::uint32_t>> parts = connectedparts(entries, n);
    std::vector<std::uint32_t> partof(n), localof(n);
    for (std::uint32_t p = 0; p < parts.size(); ++p)
        for (std::uint32_t t = 0; t < parts[p].size(); ++t) {
            partof[parts[p][t]] = p;
            localof[parts[p][t]] = t;
        }
    // The entries of the diagonal blocks of the loops; the diagonal entries of the others.
    double largest = 0;
    std::vector<SparseSquare> blocks(parts.size());
    for (std::uint32_t p = 0; p < parts.size(); ++p) blocks[p].n = static_cast<std::uint32_t>(parts[p].size());
    for (std::size_t k = 0; k < entries.value.size(); ++k) {
        const std::uint32_t i = entries.row[k], j = entries.column[k];
        const std::uint32_t p = partof[i];
        if (p != partof[j]) continue;
        if (parts[p].size() == 1) {
            largest = std::max(largest, std::fabs(entries.value[k]));
            continue;
        }
        blocks[p].add(localof[i], localof[j], entries.value[k]);
    }
    const auto stepsof = [&limits](std::uint32_t k) { return k <= limits.dense ? densesteps(k) : arnoldisteps(k); };
    std::uint64_t total = 0;
    for (const SparseSquare& block : blocks)
        if (block.n > 1) total += stepsof(block.n);
    if (steps != nullptr) steps->restart(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX)));
    const EigenSteps advance = [steps](std::uint32_t k) { return steps == nullptr || steps->step(k); };
    for (std::uint32_t p = 0; p < parts.size(); ++p) {
        const std::uint32_t k = blocks[p].n;
        if (k == 1) continue;
        total -= stepsof(k);
        std::optional<double> radius;
        if (k <= limits.dense) {
            radius = spectral_radius_dense(std::move(blocks[p]), advance);
        } else {
            const ArnoldiRadius r = spectral_radius_arnoldi(blocks[p], advance);
            if (r.settled) {
                radius = r.radius;
            } else if (k <= limits.fallback) {
                // The bar starts again for what is left, this loop's dense route first.
                if (steps != nullptr) steps->restart(static_cast<std::uint32_t>(std::min<std::uint64_t>(total + densesteps(k), UINT32_MAX)));
                radius = spectral_radius_dense(std::move(blocks[p]), advance);
            }
        }
        blocks[p] = SparseSquare{};
        if (!radius) return std::nullopt;
        largest = std::max(largest, *radius);
    }
    return single(largest);
}

StabilityValues cancelledstability()
{
    StabilityValues v;
    v.cancelled = true;
    return v;
}

// Enough for ten digits of the extreme eigenvalues of any system we meet; the basis of a
// Krylov space this large is the memory the iterations take (2.4 MB per 1,000 processes).
constexpr std::uint32_t krylovlimit = 300;

// A start with no structure of its own: never orthogonal to what we look for in practice.
// `pattern` gives another such vector.
std::vector<double> startvector(std::uint32_t n, std::uint32_t pattern)
{
    std::vector<double> v(n);
    const std::uint32_t step = 7919u + 104u * pattern;
    for (std::uint32_t i = 0; i < n; ++i) v[i] = 1.0 + static_cast<double>((i * step + pattern) % 1009u) / 1009.0;
    return v;
}

double norm2(const std::vector<double>& v) { return std::sqrt(dot(v.data(), v.data(), v.size())); }

// w := w less its parts along every vector of the basis, twice: rounding would otherwise bring
// back copies of the values already found. The parts taken out are added to `parts`.
void orthogonalise(const std::vector<std::vector<double>>& basis, std::vector<double>& w, std::vector<double>& parts)
{
    const std::size_t n = w.size();
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t j = 0; j < basis.size(); ++j) {
            const double c = dot(basis[j].data(), w.data(), n);
            for (std::size_t i = 0; i < n; ++i) w[i] -= c * basis[j][i];
            parts[j] += c;
        }
}

}  // namespace

// --- Stability

StabilityValues densestability(const Tnummatrix& a, WorkSteps* steps)
{
    StabilityValues v;
    say(steps, "Constructing determinant");
    try {
        v.determinant = decimal_determinant(a);
    } catch (const KavlaError&) {
    }
    say(steps, "Constructing condition number");
    try {
        Tnorms norms;
        normconditionnumbers(a, norms);
        v.conditions = norms;
    } catch (const KavlaError&) {
        // A matrix that is not square, or cannot be inverted, has no condition numbers.
    }
    say(steps, "Constructing spectral radius");
    try {
        v.spectralradius = spectral_radius(a, steps);
    } catch (const KavlaError&) {
    }
    return v;
}

StabilityValues sparsestability(const Tnummatrix& a, WorkSteps* steps)
{
    StabilityValues v;
    const std::uint32_t n = a.usedrows;
    if (n == 0 || a.usedcolumns != n) return v;

    const Entries entries(a);
    NormSums norms(n);
    for (std::size_t k = 0; k < entries.value.size(); ++k) norms.add(entries.row[k], entries.column[k], entries.value[k]);

    const auto cancelled = [steps] { return steps != nullptr && steps->cancelled(); };

    say(steps, "Constructing determinant");
    FactorCache lu;
    lu.factorise(a);
    v.determinant = lu.determinant();   // no factors: an exactly zero pivot, 0

    say(steps, "Constructing condition number");
    // The inverse column by column: each column adds to the three norms and is gone again. Its
    // largest singular value, 1 / the smallest of A, by A^-1 A^-T with the factors, and the
    // largest of A by A^T A give the 2-norm.
    NormSums inverse(n);
    std::optional<double> inverselargest, largest;
    if (lu.factorised()) {
        std::vector<double> unit(n, 0.0), x(n);
        bool inverted = true;
        for (std::uint32_t k = 0; k < n && inverted; ++k) {
            unit[k] = 1.0;
            inverted = lu.solve(unit, x);
            unit[k] = 0.0;
            for (std::uint32_t i = 0; i < n && inverted; ++i)
                if (x[i] != 0) inverse.add(i, k, x[i]);
            if (!step(steps)) return cancelledstability();
        }
        if (inverted) {
            std::vector<double> half(n);
            inverselargest = largesteigenvalue(
                n,
                [&](std::span<const double> xin, std::span<double> y) {
                    return lu.solve(xin, half, true) && lu.solve(half, y);
                },
                steps);
            if (cancelled()) return cancelledstability();
        }
        if (inverselargest) {
            std::vector<double> work(n);
            largest = largesteigenvalue(
                n,
                [&](std::span<const double> x, std::span<double> y) {
                    entries.normalproduct(x, y, work);
                    return true;
                },
                steps);
            if (cancelled()) return cancelledstability();
        }
    }

    say(steps, "Constructing spectral radius");
    try {
        v.spectralradius = spectralradiusbyparts(entries, n, steps, LoopLimits{});
    } catch (const KavlaError&) {
    }
    if (cancelled()) return cancelledstability();

    if (inverselargest && largest) {
        Tnorms c;
        c.norm1 = single(norms.norm1() * inverse.norm1());
        c.norm2 = single(std::sqrt(static_cast<long double>(std::max(*largest, 0.0))) *
                         std::sqrt(static_cast<long double>(std::max(*inverselargest, 0.0))));
        c.frobenius = single(norms.frobenius() * inverse.frobenius());
        c.norminf = single(norms.norminf() * inverse.norminf());
        v.conditions = c;
    }
    return v;
}

std::optional<float> spectral_radius(const Tnummatrix& a, WorkSteps* steps, const LoopLimits& limits)
{
    if (a.usedrows == 0 || a.usedcolumns != a.usedrows) return std::nullopt;
    return spectralradiusbyparts(Entries(a), a.usedrows, steps, limits);
}

StabilityValues stabilityof(const Tnummatrix& a, WorkSteps* steps)
{
    return a.usedrows <= densestabilitylimit && a.usedcolumns <= densestabilitylimit ? densestability(a, steps)
                                                                                    : sparsestability(a, steps);
}

std::optional<double> largesteigenvalue(std::uint32_t n, const SymmetricOperator& apply, WorkSteps* steps)
{
    if (n == 0) return std::nullopt;
    const std::uint32_t limit = std::min(n, krylovlimit);
    std::vector<std::vector<double>> basis;
    std::vector<double> alpha, beta;
    std::vector<double> v = startvector(n, 0);
    const double start = norm2(v);
    for (double& x : v) x /= start;

    std::vector<double> w(n);
    double previous = 0;
    int settled = 0;
    for (std::uint32_t k = 0; k < limit; ++k) {
        basis.push_back(v);
        if (!apply(basis.back(), w)) return std::nullopt;
        alpha.push_back(dot(v.data(), w.data(), n));
        std::vector<double> parts(basis.size(), 0.0);
        orthogonalise(basis, w, parts);
        const double b = norm2(w);
        const std::vector<double> ritz = tridiagonaleigenvalues(alpha, beta);
        const double theta = ritz.back();
        if (!going(steps)) return std::nullopt;
        if (!std::isfinite(theta)) return std::nullopt;
        settled = k > 0 && std::fabs(theta - previous) <= 1e-12 * std::fabs(theta) ? settled + 1 : 0;
        previous = theta;
        if (settled >= 2 || b <= 1e-14 * std::max(std::fabs(theta), 1e-300)) return theta;
        beta.push_back(b);
        for (std::uint32_t i = 0; i < n; ++i) v[i] = w[i] / b;
    }
    return previous;
}

std::vector<double> tridiagonaleigenvalues(std::vector<double> d, std::vector<double> e)
{
    e.resize(d.size(), 0.0);
    if (!implicitql(d, e, nullptr, nullptr)) throw EInvalidOp(errortext::too_many_iterations);
    std::sort(d.begin(), d.end());
    return d;
}

// --- Tables of columns

std::uint64_t ColumnTable::countnonzero() const
{
    return static_cast<std::uint64_t>(std::count_if(values.begin(), values.end(), [](float x) { return x != 0; }));
}

float ColumnTable::density() const
{
    if (rows == 0 || columns == 0) return 1.0f;
    const long double area = static_cast<long double>(rows) * columns;
    return static_cast<float>(static_cast<long double>(countnonzero()) / area);
}

namespace {

// The covariance works through the rows in chunks of this many and through the columns in
// blocks of this many, so that the two blocks of one product stay in the cache.
constexpr std::uint32_t covariancechunk = 256;
constexpr std::uint32_t covarianceblock = 48;

}  // namespace

std::uint32_t covariancesteps(std::uint32_t rows) { return (rows + covariancechunk - 1) / covariancechunk; }

bool covarianceof(const ColumnTable& data, SquareTable& result, WorkSteps* steps)
{
    const std::uint32_t m = data.rows;
    const std::uint32_t k = data.columns;
    if (m < 2) throw EInvalidArgument(errortext::invalid_argument);
    std::vector<double> mean(k, 0.0);
    for (std::uint32_t c = 1; c <= k; ++c) {
        double sum = 0;
        for (const float x : data.column(c)) sum += x;
        mean[c - 1] = sum / m;
    }
    std::vector<double> sums(static_cast<std::size_t>(k) * k, 0.0);
    // The deviations of one chunk of rows, column by column.
    std::vector<double> chunk(static_cast<std::size_t>(covariancechunk) * k);
    for (std::uint32_t first = 0; first < m; first += covariancechunk) {
        const std::uint32_t length = std::min(covariancechunk, m - first);
        for (std::uint32_t c = 0; c < k; ++c) {
            const float* x = data.values.data() + static_cast<std::size_t>(c) * m + first;
            double* d = chunk.data() + static_cast<std::size_t>(c) * covariancechunk;
            for (std::uint32_t t = 0; t < length; ++t) d[t] = x[t] - mean[c];
        }
        for (std::uint32_t jb = 0; jb < k; jb += covarianceblock)
            for (std::uint32_t ib = 0; ib <= jb; ib += covarianceblock)
                for (std::uint32_t j = jb; j < std::min(k, jb + covarianceblock); ++j) {
                    const double* dj = chunk.data() + static_cast<std::size_t>(j) * covariancechunk;
                    double* column = sums.data() + static_cast<std::size_t>(j) * k;
                    for (std::uint32_t i = ib; i < std::min(j + 1, ib + covarianceblock); ++i)
                        column[i] += dot(chunk.data() + static_cast<std::size_t>(i) * covariancechunk, dj, length);
                }
        if (!step(steps)) return false;
    }
    for (std::uint32_t j = 0; j < k; ++j)
        for (std::uint32_t i = 0; i <= j; ++i) {
            const double c = sums[static_cast<std::size_t>(j) * k + i] / (m - 1);
            sums[static_cast<std::size_t>(j) * k + i] = c;
            sums[static_cast<std::size_t>(i) * k + j] = c;
        }
    result.n = k;
    result.values = std::move(sums);
    return true;
}

void correlationof(const SquareTable& covariance, SquareTable& result)
{
    const std::uint32_t n = covariance.n;
    // A column without variation (a flow no process emits) correlates with nothing: its sd is
    // taken as NaN, which carries into its row and column only.
    std::vector<double> sd(n);
    for (std::uint32_t i = 1; i <= n; ++i) {
        const double v = covariance.at(i, i);
        sd[i - 1] = v > 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    }
    SquareTable r;
    r.n = n;
    r.values.resize(covariance.values.size());
    for (std::uint32_t j = 1; j <= n; ++j)
        for (std::uint32_t i = 1; i <= n; ++i)
            r.values[static_cast<std::size_t>(j - 1) * n + i - 1] = covariance.at(i, j) / (sd[i - 1] * sd[j - 1]);
    result = std::move(r);
}

// --- Principal components

namespace {

// Householder reduction of the symmetric matrix (lower triangle, column-major) to tridiagonal
// form d, e, with the transformations accumulated in `v`. Column-major storage makes every
// inner loop run down a column.
bool tridiagonalise(SquareTable& a, std::vector<double>& d, std::vector<double>& e, WorkSteps* steps)
{
    const std::uint32_t n = a.n;
    double* base = a.values.data();
    const auto V = [base, n](std::uint32_t i, std::uint32_t j) -> double& { return base[static_cast<std::size_t>(j) * n + i]; };
    for (std::uint32_t j = 0; j < n; ++j) d[j] = V(n - 1, j);
    for (std::uint32_t i = n - 1; i > 0; --i) {
        double scale = 0;
        double h = 0;
        for (std::uint32_t k = 0; k < i; ++k) scale += std::fabs(d[k]);
        if (scale == 0) {
            e[i] = d[i - 1];
            for (std::uint32_t j = 0; j < i; ++j) {
                d[j] = V(i - 1, j);
                V(i, j) = 0;
                V(j, i) = 0;
            }
        } else {
            for (std::uint32_t k = 0; k < i; ++k) {
                d[k] /= scale;
                h += d[k] * d[k];
            }
            double f = d[i - 1];
            double g = std::sqrt(h);
            if (f > 0) g = -g;
            e[i] = scale * g;
            h -= f * g;
            d[i - 1] = f - g;
            for (std::uint32_t j = 0; j < i; ++j) e[j] = 0;
            for (std::uint32_t j = 0; j < i; ++j) {
                f = d[j];
                V(j, i) = f;
                g = e[j] + V(j, j) * f;
                const double* column = &V(0, j);
                for (std::uint32_t k = j + 1; k < i; ++k) {
                    g += column[k] * d[k];
                    e[k] += column[k] * f;
                }
                e[j] = g;
            }
            f = 0;
            for (std::uint32_t j = 0; j < i; ++j) {
                e[j] /= h;
                f += e[j] * d[j];
            }
            const double hh = f / (h + h);
            for (std::uint32_t j = 0; j < i; ++j) e[j] -= hh * d[j];
            for (std::uint32_t j = 0; j < i; ++j) {
                f = d[j];
                g = e[j];
                double* column = &V(0, j);
                for (std::uint32_t k = j; k < i; ++k) column[k] -= f * e[k] + g * d[k];
                d[j] = V(i - 1, j);
                V(i, j) = 0;
            }
        }
        d[i] = h;
        if (!step(steps)) return false;
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        V(n - 1, i) = V(i, i);
        V(i, i) = 1;
        const double h = d[i + 1];
        if (h != 0) {
            const double* next = &V(0, i + 1);
            for (std::uint32_t k = 0; k <= i; ++k) d[k] = next[k] / h;
            for (std::uint32_t j = 0; j <= i; ++j) {
                double* column = &V(0, j);
                const double g = dot(next, column, i + 1);
                for (std::uint32_t k = 0; k <= i; ++k) column[k] -= g * d[k];
            }
        }
        for (std::uint32_t k = 0; k <= i; ++k) V(k, i + 1) = 0;
        if (!going(steps)) return false;
    }
    for (std::uint32_t j = 0; j < n; ++j) {
        d[j] = V(n - 1, j);
        V(n - 1, j) = 0;
    }
    V(n - 1, n - 1) = 1;
    e[0] = 0;
    return true;
}

}  // namespace

bool symmetriceigen(SquareTable& a, std::vector<double>& values, WorkSteps* steps)
{
    const std::uint32_t n = a.n;
    values.assign(n, 0.0);
    if (n == 0) return true;
    std::vector<double> e(n, 0.0);
    if (!tridiagonalise(a, values, e, steps)) return false;
    // The reduction leaves e[i] joining i - 1 and i.
    for (std::uint32_t i = 1; i < n; ++i) e[i - 1] = e[i];
    return implicitql(values, e, a.values.data(), steps);
}

bool principalcomponents(const SquareTable& covariance, Components& result, WorkSteps* steps)
{
    const std::uint32_t n = covariance.n;
    SquareTable vectors = covariance;
    std::vector<double> values;
    if (!symmetriceigen(vectors, values, steps)) return false;
    // The singular values of a symmetric matrix are the magnitudes of its eigenvalues, with the
    // eigenvectors as right factors; a covariance matrix has none below 0 but by rounding.
    for (double& v : values) v = std::fabs(v);
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) { return values[l] < values[r]; });
    std::reverse(order.begin(), order.end());
    Components c;
    c.values.resize(n);
    c.vectors.n = n;
    c.vectors.values.resize(vectors.values.size());
    for (std::uint32_t k = 0; k < n; ++k) {
        c.values[k] = values[order[k]];
        const double* from = vectors.values.data() + static_cast<std::size_t>(order[k]) * n;
        double* to = c.vectors.values.data() + static_cast<std::size_t>(k) * n;
        const bool positive = std::any_of(from, from + n, [](double x) { return x > 0; });
        for (std::uint32_t b = 0; b < n; ++b) to[b] = positive ? from[b] : -from[b];
    }
    result = std::move(c);
    return true;
}

Components componentform(const Components& components, bool variance)
{
    Components c = components;
    if (!variance) return c;
    const std::uint32_t n = c.vectors.n;
    double total = 0;
    for (const double v : c.values) total += v;
    for (std::uint32_t k = 0; k < n; ++k) {
        const double root = std::sqrt(c.values[k]);
        double* column = c.vectors.values.data() + static_cast<std::size_t>(k) * n;
        for (std::uint32_t b = 0; b < n; ++b) column[b] *= root;
        // A covariance matrix of zeros has no variance to share out.
        c.values[k] = total != 0 ? c.values[k] / total : 0.0;
    }
    return c;
}
