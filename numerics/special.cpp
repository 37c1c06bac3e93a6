/*
 * Evaluates the gamma, beta, normal and Student t functions, fills and checks distribution
 * records, converts pedigrees to and from text, and sorts or ranks vectors. The public
 * single-precision functions are thin casts around the `_wide` versions, which call each other in
 * double, so a p-value runs from the distribution function through an incomplete gamma or beta
 * down to a series or continued fraction and lngamma_wide. Bad arguments raise EInvalidArgument,
 * and a loop that runs out of terms raises EInvalidOp. The sorts copy a vector into a 1-based
 * std::vector, run one shared heap sort and store the result back; ranking builds on the sort that
 * carries an index along.
 */
#include "numerics/special.h"

#include "numerics/algebra.h"
#include "numerics/errors.h"
#include "numerics/numvector.h"
#include "toolkit/fields.h"

#include <cmath>
#include <numbers>
#include <utility>

// Intermediate values are carried in double and rounded to single precision only when a result
// leaves a routine: the convergence tests (3e-7) sit close to single-precision resolution and
// would otherwise stall on rounding noise.

namespace {

// Relative change at which the series and both continued fractions stop; a loop that has not
// reached it after max_terms passes ends in no_convergence.
constexpr double convergence = 3e-7;
constexpr int max_terms = 100;

[[noreturn]] void invalid_argument() { throw EInvalidArgument(); }
[[noreturn]] void no_convergence() { throw EInvalidOp(errortext::could_not_evaluate); }

// Lanczos approximation of ln Gamma(y + 1) with y = x - 1. For x = 1, t is 5.5 and s about
// 41.6244, so the logarithm 4.6476 plus 0.8524 minus 5.5 gives 0, which is ln Gamma(1).
double lngamma_wide(double x)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is rejected
    // together with 0 and negative values.
    if (!(x > 0)) invalid_argument();
    const double y = x - 1;
    const double t = y + 5.5;
    const double s = 1 + 76.18009173 / (y + 1) - 86.50532033 / (y + 2) + 24.01409822 / (y + 3)
                     - 1.231739516 / (y + 4) + 0.00120858003 / (y + 5) - 0.00000536382 / (y + 6);
    return std::log(2.50662827465 * s) + (y + 0.5) * std::log(t) - t;
}

// e^(-x) x^a / Gamma(a): the factor shared by both evaluations of the incomplete gamma.
double gamma_prefactor(double a, double x)
{
    return std::exp(a * std::log(x) - x - lngamma_wide(a));
}

// Lower incomplete gamma as a power series: each term is the previous one times x / (a + n),
// starting at 1 / a. For a = 1 and x = 1 the sum 1 + 1/2 + 1/6 + ... tends to 1.71828, and the
// prefactor e^-1 turns it into 0.63212.
double gammaseries_wide(double a, double x)
{
    if (x < 0) invalid_argument();
    // Returning here keeps std::log(0) out of gamma_prefactor.
    if (x == 0) return 0;
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n <= max_terms; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < convergence * std::fabs(sum)) return sum * gamma_prefactor(a, x);
    }
    no_convergence();
}

// Gives the upper tail Q(a, x), not P; incompletegamma_wide takes the complement. For a = 1 and x
// = 2 the first two passes both give g = 0.5, and the prefactor 0.27067 makes it 0.13534, which is
// e^-2.
double gammacontinuedfraction_wide(double a, double x)
{
    double a0 = 1, a1 = x, b0 = 0, b1 = 1, f = 1, g_old = 0;
    for (int n = 1; n <= max_terms; ++n) {
        a0 = (a1 + (n - a) * a0) * f;
        b0 = (b1 + (n - a) * b0) * f;
        a1 = x * a0 + n * f * a1;
        b1 = x * b0 + n * f * b1;
        // The factor f rescales the next pass by 1 / a1, which keeps the growing numerators and
        // denominators in range. When a1 is 0 there is no quotient to test, so the old f and g_old
        // stay in force for another pass.
        if (a1 != 0) {
            f = 1 / a1;
            const double g = b1 * f;
            if (std::fabs((g - g_old) / g) < convergence) return g * gamma_prefactor(a, x);
            g_old = g;
        }
    }
    no_convergence();
}

double incompletegamma_wide(double a, double x)
{
    if (!(a > 0) || !(x >= 0)) invalid_argument();
    // The series converges quickly below a + 1 and the continued fraction above it. As a > 0, x =
    // 0 goes to the series, and the fraction sees only x > 1.
    if (x < a + 1) return gammaseries_wide(a, x);
    return 1 - gammacontinuedfraction_wide(a, x);
}

double errorfunction_wide(double x)
{
    // erf(x) equals P(1/2, x^2) for x >= 0; squaring loses the sign, which the next line puts back
    // because the function is odd.
    const double p = incompletegamma_wide(0.5, x * x);
    return x >= 0 ? p : -p;
}

// Each pass applies the even and then the odd coefficient of the fraction and divides by bpp, so
// that bz is 1 and az is itself the current value. For a = b = 1 and x = 0.25 az goes from 1 to
// 1.3333 in the first pass and stays there in the second, which ends the loop.
double betacontinuedfraction_wide(double a, double b, double x)
{
    double am = 1, bm = 1, az = 1;
    double bz = 1 - (a + b) * x / (a + 1);
    for (int m = 1; m <= max_terms; ++m) {
        const double em = m;
        const double tem = 2.0 * m;
        double d = em * (b - em) * x / ((a - 1 + tem) * (a + tem));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + em) * (a + b + em) * x / ((a + 1 + tem) * (a + tem));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        const double az_old = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        if (std::fabs(az - az_old) < convergence * std::fabs(az)) return az;
    }
    no_convergence();
}

double incompletebeta_wide(double a, double b, double x)
{
    if (!(a >= 0) || !(b >= 0) || !(x >= 0) || !(x <= 1)) invalid_argument();
    double bt = 0;
    // At 0 and 1 one of the logarithms would be infinite; bt stays 0 there, which gives the
    // results 0 and 1 for positive a and b.
    if (x != 0 && x != 1)
        bt = std::exp(lngamma_wide(a + b) - lngamma_wide(a) - lngamma_wide(b) + a * std::log(x)
                      + b * std::log(1 - x));
    // The fraction converges fast below this limit; above it the symmetry I_x(a, b) = 1 -
    // I_(1-x)(b, a) is used. With a = b = 1 the limit is 0.5: x = 0.25 gives 0.1875 * 1.3333 =
    // 0.25 directly, and x = 0.75 gives 1 - 0.25.
    if (x < (a + 1) / (a + b + 2)) return bt * betacontinuedfraction_wide(a, b, x) / a;
    return 1 - bt * betacontinuedfraction_wide(b, a, 1 - x) / b;
}

double normalcdf_wide(double z) { return (1 + errorfunction_wide(z / std::numbers::sqrt2)) / 2; }

double studenttcdf_wide(int df, double t)
{
    if (df < 1) invalid_argument();
    if (df >= 1000) return normalcdf_wide(t);
    // The incomplete beta of u is the mass of both tails beyond |t|, so half of it is one tail.
    // For df = 1 and t = 1, u is 0.5, the beta is 0.5, q is 0.25 and the result is 0.75.
    const double u = df / (df + t * t);
    const double q = incompletebeta_wide(df / 2.0, 0.5, u) / 2;
    return t >= 0 ? 1 - q : q;
}

// One-sided upper tail, or both tails for mode 2, of a symmetric distribution function.
template <class Cdf>
double pvalue(int mode, double statistic, Cdf cdf)
{
    // Doubles the tail on the statistic's own side: -1.96 gives 2 * 0.025 = 0.05, as does +1.96.
    // The one-sided form below does not look at the sign and gives 0.975 for -1.96.
    if (mode == 2) return statistic >= 0 ? 2 * (1 - cdf(statistic)) : 2 * cdf(statistic);
    return 1 - cdf(statistic);
}

// Bounds of a uniform or triangular record: reversed bounds are invalid, equal ones a point.
void check_bounds(float lower, float upper)
{
    // A NaN bound fails the comparison and is therefore rejected as well.
    if (!(lower <= upper)) invalid_argument();
}

void check_spread(float spread)
{
    if (!(spread > 0)) invalid_argument();
}

}  // namespace

bool approxequal(float a, float b)
{
    // Wide enough that the product of two tiny non-zero singles does not underflow, so 0 here
    // means that an operand is 0. For a positive product the ratio decides: 1000 and 1000.0005
    // agree, 1000 and 1000.01 do not.
    const long double product = static_cast<long double>(a) * b;
    if (product == 0) return std::fabs(static_cast<long double>(a) - b) < 1e-6L;
    if (product > 0) {
        const long double ratio = static_cast<long double>(b) / a;
        return ratio > 0.999999L && ratio < 1.000001L;
    }
    return false;
}

float logbase10(float x)
{
    if (!(x > 0)) invalid_argument();
    return static_cast<float>(std::log(static_cast<double>(x)) / std::numbers::ln10);
}

float lngamma(float x) { return static_cast<float>(lngamma_wide(x)); }
float gammaseries(float a, float x) { return static_cast<float>(gammaseries_wide(a, x)); }
float gammacontinuedfraction(float a, float x)
{
    return static_cast<float>(gammacontinuedfraction_wide(a, x));
}
float incompletegamma(float a, float x) { return static_cast<float>(incompletegamma_wide(a, x)); }
float errorfunction(float x) { return static_cast<float>(errorfunction_wide(x)); }
float betacontinuedfraction(float a, float b, float x)
{
    return static_cast<float>(betacontinuedfraction_wide(a, b, x));
}
float incompletebeta(float a, float b, float x)
{
    return static_cast<float>(incompletebeta_wide(a, b, x));
}
float normalcdf(float z) { return static_cast<float>(normalcdf_wide(z)); }
float studenttcdf(int df, float t) { return static_cast<float>(studenttcdf_wide(df, t)); }

float normalpvalue(int mode, float z)
{
    return static_cast<float>(pvalue(mode, z, normalcdf_wide));
}

float studenttpvalue(int mode, int df, float t)
{
    if (df < 1) invalid_argument();
    return static_cast<float>(pvalue(mode, t, [df](double s) { return studenttcdf_wide(df, s); }));
}

void normalparameters(float mean, float sd, Tdistribution& d)
{
    check_spread(sd);
    d = {mean, sd};
}

void uniformparameters(float lower, float upper, Tdistribution& d)
{
    check_bounds(lower, upper);
    d = {lower, upper};
}

void triangularparameters(float lower, float upper, Tdistribution& d)
{
    check_bounds(lower, upper);
    d = {lower, upper};
}

void lognormalparameters(float mu, float sigma, Tdistribution& d)
{
    check_spread(sigma);
    d = {mu, sigma};
}

float standardnormaldensity(float x)
{
    const double xd = x;
    // inv_sqrtpi / sqrt2 is 1 / sqrt(2 pi), about 0.39894, the density at 0.
    return static_cast<float>(std::exp(-xd * xd / 2) * std::numbers::inv_sqrtpi / std::numbers::sqrt2);
}

float normaldensity(const Tdistribution& d, float x)
{
    check_spread(d.second);
    const double z = (static_cast<double>(x) - d.first) / d.second;
    return static_cast<float>(std::exp(-z * z / 2) * std::numbers::inv_sqrtpi / std::numbers::sqrt2
                              / d.second);
}

float lognormaldensity(const Tdistribution& d, float x)
{
    check_spread(d.second);
    // No density at or below 0; the return also keeps the logarithm away from such x. The spread
    // is checked first, so a bad record raises whatever x is.
    if (x <= 0) return 0;
    const double z = (std::log(static_cast<double>(x)) - d.first) / d.second;
    return static_cast<float>(std::exp(-z * z / 2) * std::numbers::inv_sqrtpi / std::numbers::sqrt2
                              / (static_cast<double>(x) * d.second));
}

float uniformdensity(const Tdistribution& d, float x)
{
    check_bounds(d.first, d.second);
    if (d.first == d.second || x < d.first || x > d.second) return 0;
    return static_cast<float>(1 / (static_cast<double>(d.second) - d.first));
}

float triangulardensity(const Tdistribution& d, float x)
{
    check_bounds(d.first, d.second);
    if (d.first == d.second || x < d.first || x > d.second) return 0;
    // h is half the width and c the midpoint; the density falls linearly from 1 / h at c to 0 at
    // the bounds. For bounds 2 and 6, h = 2 and c = 4, so x = 4 gives 0.5 and x = 5 gives 0.25.
    const double h = (static_cast<double>(d.second) - d.first) / 2;
    const double c = (static_cast<double>(d.first) + d.second) / 2;
    return static_cast<float>((h - std::fabs(x - c)) / (h * h));
}

char pedigreechar(std::uint8_t score)
{
    if (score == 0) return '-';
    return std::to_string(score).front();
}

std::string pedigreetotext(const Tpedigree& p)
{
    std::string text = "(";
    for (int i = 0; i < 6; ++i) {
        if (i > 0) text += ',';
        text += pedigreechar(p.score[i]);
    }
    return text + ")";
}

void texttopedigree(const std::string& text, Tpedigree& p)
{
    if (text.empty() || text.front() != '(') throw EConvertError("'" + text + "' is not a valid pedigree");
    std::string rest = text.substr(1);
    std::string field;
    for (int i = 0; i < 6; ++i) {
        cutfield(i < 5 ? ',' : ')', rest, field);
        // One character from '1' to '5' counts as a score; "-", "9" and "12" become 0 without an
        // error.
        const bool score = field.size() == 1 && field[0] >= '1' && field[0] <= '5';
        p.score[i] = score ? static_cast<std::uint8_t>(field[0] - '0') : 0;
    }
}

namespace {

// The heap sort of the library: the heap is built from the middle down, then the largest
// element is swapped to the end and the new first one sifted down. `exchange` performs every
// move, so that a companion can follow; the order of equal elements is that of the algorithm.
template <class Less, class Exchange>
void heapsort(std::size_t n, Less less, Exchange exchange)
{
    // Restores the heap below root, in positions counted from 1 so that the children of k are 2k
    // and 2k + 1. Both subtrees must already be heaps. The test child < last keeps the comparison
    // of siblings inside the part still being sorted.
    auto siftdown = [&](std::size_t root, std::size_t last) {
        while (2 * root <= last) {
            std::size_t child = 2 * root;
            if (child < last && less(child, child + 1)) ++child;
            if (!less(root, child)) return;
            exchange(root, child);
            root = child;
        }
    };
    for (std::size_t start = n / 2; start >= 1; --start) siftdown(start, n);
    for (std::size_t last = n; last >= 2; --last) {
        exchange(1, last);
        siftdown(1, last - 1);
    }
}

// Sorts the 1-based values (index 0 unused) and writes them back through store.
template <class T, class Store>
void sortvalues(std::vector<T>& x, Store store, std::vector<std::int32_t>* companion = nullptr)
{
    // Slot 0 must exist even though it is unused, since the count is size() - 1. A companion needs
    // the same 1-based layout, because it is swapped at the same positions.
    heapsort(
        x.size() - 1, [&](std::size_t i, std::size_t j) { return x[i] < x[j]; },
        [&](std::size_t i, std::size_t j) {
            std::swap(x[i], x[j]);
            if (companion) std::swap((*companion)[i], (*companion)[j]);
        });
    for (std::uint32_t i = 1; i < x.size(); ++i) store(i, x[i]);
}

std::vector<long double> numbers_of(const Tnumvector& v)
{
    std::vector<long double> x(v.length + 1);
    for (std::uint32_t i = 1; i <= v.length; ++i) x[i] = v.readelement(i);
    return x;
}

}  // namespace

void sortnumvector(Tnumvector& v)
{
    if (v.length == 0) invalid_argument();
    std::vector<long double> x = numbers_of(v);
    sortvalues(x, [&](std::uint32_t i, long double value) { v.storeelement(i, value); });
}

void sortstrvector(Tstrvector& v)
{
    if (v.length == 0) invalid_argument();
    std::vector<std::string> x(v.length + 1);
    for (std::uint32_t i = 1; i <= v.length; ++i) x[i] = v.getelement(i);
    // std::string compares by unsigned byte values: the ordinal, case-sensitive order.
    sortvalues(x, [&](std::uint32_t i, const std::string& s) { v.setelement(i, s); });
}

void sortstringlist(std::vector<std::string>& list)
{
    Tstrvector v(static_cast<std::uint32_t>(list.size()));
    for (std::uint32_t i = 1; i <= list.size(); ++i) v.setelement(i, list[i - 1]);
    sortstrvector(v);
    for (std::uint32_t i = 1; i <= list.size(); ++i) list[i - 1] = v.getelement(i);
}

void sortwithindex(Tnumvector& v, Tintvector& index)
{
    if (v.length == 0) invalid_argument();
    // Checked before the sort, so a mismatch leaves both vectors as they were.
    if (index.length != v.length) throw EInvalidArgument(errortext::incompatible_dimension);
    std::vector<long double> x = numbers_of(v);
    std::vector<std::int32_t> companion(v.length + 1);
    for (std::uint32_t i = 1; i <= v.length; ++i) companion[i] = index.readelement(i);
    sortvalues(x, [&](std::uint32_t i, long double value) { v.storeelement(i, value); }, &companion);
    for (std::uint32_t i = 1; i <= v.length; ++i) index.storeelement(i, companion[i]);
}

// Sorts v with an index, ranks the sorted values, then sends each rank back to its original
// position. For (20, 10, 20) the sorted values 10, 20, 20 get the ranks 1, 2.5, 2.5, v becomes
// (2.5, 1, 2.5) and tiesum is 2^3 - 2 = 6.
void rankwithties(Tnumvector& v, double& tiesum)
{
    const std::uint32_t n = v.length;
    if (n == 0) invalid_argument();
    Tintvector index(n);
    // index must hold the positions 1 to n before the sort, because the final loop uses its
    // elements as places in v.
    indexvector(n, index);
    sortwithindex(v, index);
    std::vector<long double> x = numbers_of(v);
    std::vector<long double> rank(n + 1);
    long double sum = 0;
    std::uint32_t j = 1;
    while (j < n) {
        if (x[j + 1] != x[j]) {
            rank[j] = j;
            ++j;
            continue;
        }
        std::uint32_t end = j + 1;   // one past the run of equal values
        while (end <= n && x[end] == x[j]) ++end;
        // The run covers ranks j to end - 1, whose mean is half the sum of the first and the last.
        const long double mean = (j + end - 1) / 2.0L;
        for (std::uint32_t m = j; m < end; ++m) rank[m] = mean;
        const long double t = end - j;
        sum += t * t * t - t;
        j = end;
    }
    // The loop stops at j = n when the last value belongs to no run, and that value still needs
    // its rank; after a run that reaches the end, j is n + 1. This also covers a single element.
    if (j == n) rank[n] = n;
    for (std::uint32_t p = 1; p <= n; ++p) v.storeelement(static_cast<std::uint32_t>(index.readelement(p)), rank[p]);
    tiesum = static_cast<double>(sum);
}

void ranknumvector(Tnumvector& v)
{
    double tiesum = 0;
    rankwithties(v, tiesum);
}
