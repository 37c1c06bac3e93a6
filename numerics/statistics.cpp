#include "numerics/statistics.h"

#include "numerics/cancel.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "numerics/special.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Every sum runs in double precision, although samples and results are single: a run set of
// 100,000 values summed in single loses digits that the tables show, and the rank
// correlation, whose sum of squared rank differences then cancels against n^3, loses all.

namespace {

using Sample = std::vector<double>;

[[noreturn]] void invalid_argument() { throw EInvalidArgument(); }
[[noreturn]] void no_variation() { throw EInvalidOp(errortext::no_variation); }

Sample sample_of(const Tnumvector& v, std::uint32_t at_least)
{
    if (v.length < at_least) invalid_argument();
    Sample x(v.length);
    for (std::uint32_t i = 1; i <= v.length; ++i) x[i - 1] = static_cast<float>(v.readelement(i));
    return x;
}

void require_pairs(const Tnumvector& a, const Tnumvector& b)
{
    if (a.length != b.length) throw EInvalidArgument(errortext::incompatible_dimension);
}

double sum_of(const Sample& x)
{
    double sum = 0;
    for (double v : x) sum += v;
    return sum;
}

bool constant(const Sample& x)
{
    return std::all_of(x.begin(), x.end(), [first = x.front()](double v) { return v == first; });
}

// A sample of equal values has that value as its mean exactly, so that its deviations are 0:
// a mean a rounding off the value would give a spread of rounding noise, and a t test of it a
// certainty it does not have.
double mean_of(const Sample& x)
{
    if (constant(x)) return x.front();
    return sum_of(x) / static_cast<double>(x.size());
}

// Sum of (x_i - mean x)(y_i - mean y); with y = x the sum of squared deviations.
double cross_deviations(const Sample& x, const Sample& y)
{
    const double mx = mean_of(x), my = mean_of(y);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sum += (x[i] - mx) * (y[i] - my);
    return sum;
}

double variance_of(const Sample& x) { return cross_deviations(x, x) / static_cast<double>(x.size() - 1); }

Sample logarithms_of(const Sample& x)
{
    Sample logs(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] > 0)) throw EInvalidOp(errortext::invalid_element);
        logs[i] = std::log(x[i]);
    }
    return logs;
}

// Median of the sorted values [first, first + count).
double median_of(const Sample& sorted, std::size_t first, std::size_t count)
{
    const std::size_t mid = first + count / 2;
    if (count % 2 == 1) return sorted[mid];
    return (sorted[mid - 1] + sorted[mid]) / 2;
}

Sample sorted_of(const Tnumvector& v, std::uint32_t at_least)
{
    Sample x = sample_of(v, at_least);
    // A NaN has no place in an order: sorting it is undefined and the median meaningless.
    if (std::any_of(x.begin(), x.end(), [](double e) { return std::isnan(e); }))
        throw EInvalidOp(errortext::invalid_element);
    std::sort(x.begin(), x.end());
    return x;
}

struct Quartiles { double lower, upper; };

Quartiles quartiles_of(const Sample& sorted)
{
    const std::size_t half = (sorted.size() + 1) / 2;
    return {median_of(sorted, 0, half), median_of(sorted, sorted.size() - half, half)};
}

template <class Test>
bool every(const Tnumvector& v, Test test)
{
    const Sample x = sample_of(v, 1);
    return std::all_of(x.begin(), x.end(), test);
}

void fill_p_values(Ttestresult& r, float statistic, int df)
{
    r.statistic = statistic;
    r.df = df;
    r.onesided = studenttpvalue(1, df, statistic);
    r.twosided = studenttpvalue(2, df, statistic);
}

// T, the smaller rank sum of the signed differences, with zero differences left out: they
// carry no sign, and counting them as positive made identical samples look different.
Tsignedrankresult signed_ranks(const Sample& differences)
{
    Tnumvector magnitude(static_cast<std::uint32_t>(differences.size()));
    std::uint32_t n = 0;
    for (double d : differences)
        if (d != 0) magnitude.setelement(++n, std::fabs(d));
    Tsignedrankresult r;
    if (n == 0) {
        r.onesided = normalpvalue(1, 0);
        r.twosided = normalpvalue(2, 0);
        return r;
    }
    ranknumvector(magnitude);
    // Rank sums reach n^2 / 4, beyond the integers a single holds exactly from n = 10,000 on.
    double wplus = 0, wminus = 0;
    std::uint32_t p = 0;
    for (double d : differences) {
        if (d == 0) continue;
        (d > 0 ? wplus : wminus) += magnitude.readelement(++p);
    }
    const double statistic = std::min(wplus, wminus);
    const double nn = n;
    const double z = (statistic - nn * (nn + 1) / 4) / std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24);
    r.wplus = static_cast<float>(wplus);
    r.wminus = static_cast<float>(wminus);
    r.statistic = static_cast<float>(statistic);
    r.z = static_cast<float>(wplus < wminus ? -z : z);
    r.onesided = normalpvalue(1, std::fabs(r.z));
    r.twosided = normalpvalue(2, std::fabs(r.z));
    return r;
}

// Deviations from the column means of a data matrix, one column after another, read once so
// that the products below never search a sparse store. m >= 2 (the divisor is m - 1).
std::vector<Sample> column_deviations(const Tnummatrix& d, Tnummatrix& result)
{
    const std::uint32_t m = d.usedrows, k = d.usedcolumns;
    if (result.maxrows() < k || result.maxcolumns() < k) throw ERangeError();
    if (m < 2) invalid_argument();
    std::vector<Sample> columns(k, Sample(m, 0.0));
    if (d.storageform == 1) {
        for (std::uint32_t i = 1; i <= m; ++i)
            for (std::uint32_t j = 1; j <= k; ++j) columns[j - 1][i - 1] = static_cast<float>(d.readelement(i, j));
    } else {
        d.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) {
            columns[j - 1][i - 1] = static_cast<float>(x);
        });
    }
    for (Sample& column : columns) {
        const double mean = mean_of(column);
        for (double& x : column) x -= mean;
    }
    return columns;
}

// k x k matrix of the sums of products of the columns divided by m - 1, mirrored; polls the
// cancel hook after each row.
void crossproduct_matrix(const std::vector<Sample>& columns, Tnummatrix& result)
{
    const std::uint32_t k = static_cast<std::uint32_t>(columns.size());
    result.clear();
    result.setsize(k, k);
    if (k == 0) return;
    const double divisor = static_cast<double>(columns[0].size() - 1);
    for (std::uint32_t j = 1; j <= k; ++j) {
        for (std::uint32_t l = j; l <= k; ++l) {
            double sum = 0;
            for (std::size_t i = 0; i < columns[j - 1].size(); ++i) sum += columns[j - 1][i] * columns[l - 1][i];
            result.storeelement(j, l, sum / divisor);
            result.storeelement(l, j, sum / divisor);
        }
        if (numerics::pollcancel()) return;
    }
}

// t = sqrt(n) (mean - x0) / sd with n - 1 degrees of freedom.
void one_sample_t(double mean, double sd, std::uint32_t n, Ttestresult& r, float x0)
{
    if (!(sd > 0)) no_variation();
    fill_p_values(r, static_cast<float>(std::sqrt(static_cast<double>(n)) * (mean - x0) / sd), static_cast<int>(n) - 1);
}

void correlation_test(std::uint32_t n, Ttestresult& t, float r)
{
    if (n <= 2 || !(r >= -1 && r <= 1)) invalid_argument();
    const double rd = r;
    const double statistic = rd * std::sqrt((n - 2.0) / ((1 - rd + 1e-20) * (1 + rd + 1e-20)));
    fill_p_values(t, static_cast<float>(statistic), static_cast<int>(n - 2));
}

}  // namespace

bool allpositive(const Tnumvector& v) { return every(v, [](double x) { return x > 0; }); }
bool allnonnegative(const Tnumvector& v) { return every(v, [](double x) { return x >= 0; }); }
bool allnegative(const Tnumvector& v) { return every(v, [](double x) { return x < 0; }); }

float vectormin(const Tnumvector& v)
{
    const Sample x = sample_of(v, 1);
    double m = x[0];
    for (double e : x)
        if (e < m) m = e;
    return static_cast<float>(m);
}

float vectormax(const Tnumvector& v)
{
    const Sample x = sample_of(v, 1);
    double m = x[0];
    for (double e : x)
        if (e > m) m = e;
    return static_cast<float>(m);
}

float vectorsum(const Tnumvector& v) { return static_cast<float>(sum_of(sample_of(v, 1))); }

float sumofsquares(const Tnumvector& v)
{
    double sum = 0;
    for (double e : sample_of(v, 1)) sum += e * e;
    return static_cast<float>(sum);
}

float vectormean(const Tnumvector& v) { return static_cast<float>(mean_of(sample_of(v, 1))); }

void summarize(const Tnumvector& v, Tsummary& s)
{
    const Sample x = sample_of(v, 2);
    s.mean = static_cast<float>(mean_of(x));
    s.sd = static_cast<float>(std::sqrt(variance_of(x)));
    s.n = static_cast<std::uint32_t>(x.size());
}

float vectorvariance(const Tnumvector& v) { return static_cast<float>(variance_of(sample_of(v, 2))); }
float standarddeviation(const Tnumvector& v) { return static_cast<float>(std::sqrt(variance_of(sample_of(v, 2)))); }

float vectorcovariance(const Tnumvector& a, const Tnumvector& b)
{
    require_pairs(a, b);
    const Sample x = sample_of(a, 2), y = sample_of(b, 2);
    return static_cast<float>(cross_deviations(x, y) / static_cast<double>(x.size() - 1));
}

float geometricmean(const Tnumvector& v) { return static_cast<float>(std::exp(mean_of(logarithms_of(sample_of(v, 1))))); }

float geometricsd(const Tnumvector& v)
{
    const Sample logs = logarithms_of(sample_of(v, 2));
    return static_cast<float>(std::exp(std::sqrt(cross_deviations(logs, logs) / static_cast<double>(logs.size()))));
}

float vectormedian(const Tnumvector& v)
{
    const Sample x = sorted_of(v, 1);
    return static_cast<float>(median_of(x, 0, x.size()));
}

float lowerquartile(const Tnumvector& v) { return static_cast<float>(quartiles_of(sorted_of(v, 1)).lower); }
float upperquartile(const Tnumvector& v) { return static_cast<float>(quartiles_of(sorted_of(v, 1)).upper); }

float quartiledispersion(const Tnumvector& v)
{
    // The quartiles as the tables show them, single: their dispersion is what those numbers say.
    const Quartiles q = quartiles_of(sorted_of(v, 2));
    const float lower = static_cast<float>(q.lower), upper = static_cast<float>(q.upper);
    if (upper + lower == 0) throw EInvalidOp(errortext::could_not_evaluate);
    return (upper - lower) / (upper + lower);
}

void countoutliers(const Tnumvector& v, char criterion, std::uint32_t& low, std::uint32_t& high)
{
    if (criterion != 'C' && criterion != 'M' && criterion != 'X') invalid_argument();
    std::uint32_t below = 0, above = 0;
    if (criterion == 'C') {
        Tsummary s;
        summarize(v, s);
        // Chauvenet's criterion divides by the spread: constant data have none.
        if (!(s.sd > 0)) no_variation();
        for (const double x : sample_of(v, 2)) {
            if (static_cast<float>(s.n) * standardnormaldensity((x - s.mean) / s.sd) >= 0.5f) continue;
            below += x < s.mean;
            above += x > s.mean;
        }
    } else {
        const Sample x = sorted_of(v, 1);
        const Quartiles q = quartiles_of(x);
        const float k = criterion == 'M' ? 1.5f : 3.0f;
        const auto lower = static_cast<float>(q.lower), upper = static_cast<float>(q.upper);
        const float range = upper - lower;
        for (const double e : x) {
            below += e < lower - k * range;
            above += e > upper + k * range;
        }
    }
    low = below;
    high = above;
}

void ttestfromsummary(const Tsummary& s, Ttestresult& r, float x0)
{
    if (s.n == 0) invalid_argument();
    one_sample_t(s.mean, s.sd, s.n, r, x0);
}

void onesamplettest(const Tnumvector& v, Ttestresult& r, float x0)
{
    const Sample x = sample_of(v, 2);
    one_sample_t(mean_of(x), std::sqrt(variance_of(x)), static_cast<std::uint32_t>(x.size()), r, x0);
}

void pairedttest(const Tnumvector& a, const Tnumvector& b, Ttestresult& r)
{
    require_pairs(a, b);
    const Sample x = sample_of(a, 2), y = sample_of(b, 2);
    // The spread of the differences taken one by one: the same as var a + var b - 2 cov(a, b),
    // without its cancellation when the two samples run close together.
    Sample d(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] - y[i];
    const double n = static_cast<double>(d.size());
    const double spread = variance_of(d);
    if (!(spread > 0)) no_variation();
    const auto t = static_cast<float>(mean_of(d) / std::sqrt(spread / n));
    const int df = static_cast<int>(x.size()) - 1;
    r.statistic = t;
    r.df = df;
    r.onesided = studenttpvalue(1, df, std::fabs(t));
    r.twosided = studenttpvalue(2, df, std::fabs(t));
}

float signedrankstatistic(const Tnumvector& v, float x0)
{
    Sample d = sample_of(v, 1);
    for (double& e : d) e -= x0;
    return signed_ranks(d).statistic;
}

void signedranktest(const Tnumvector& a, const Tnumvector& b, Tsignedrankresult& r)
{
    require_pairs(a, b);
    Sample d = sample_of(a, 1);
    const Sample y = sample_of(b, 1);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] -= y[i];
    r = signed_ranks(d);
}

float pearsoncorrelation(const Tnumvector& a, const Tnumvector& b)
{
    require_pairs(a, b);
    const Sample x = sample_of(a, 2), y = sample_of(b, 2);
    const double sxx = cross_deviations(x, x), syy = cross_deviations(y, y);
    if (!(sxx > 0) || !(syy > 0)) no_variation();
    const double r = cross_deviations(x, y) / std::sqrt(sxx * syy);
    // Rounding can carry a perfect correlation just past 1, which the tests would refuse.
    return static_cast<float>(std::clamp(r, -1.0, 1.0));
}

float spearmancorrelation(const Tnumvector& a, const Tnumvector& b)
{
    require_pairs(a, b);
    // A constant sample has no ranks to correlate, whatever the tie sums round to.
    const Sample x = sample_of(a, 2), y = sample_of(b, 2);
    const auto constant = [](const Sample& v) { return std::all_of(v.begin(), v.end(), [&v](double e) { return e == v.front(); }); };
    if (constant(x) || constant(y)) no_variation();
    Tnumvector ra = Tnumvector::createcopy(a), rb = Tnumvector::createcopy(b);
    double sf = 0, sg = 0;
    rankwithties(ra, sf);
    rankwithties(rb, sg);
    // Ranks are whole or half numbers, so every square is a multiple of 1/4 and the sum, below
    // n^3 / 3, is exact in double for any sample the memory holds; in single it cancels
    // against n^3 from a few thousand runs on.
    double d = 0;
    for (std::uint32_t i = 1; i <= ra.length; ++i) {
        const double diff = static_cast<double>(ra.readelement(i)) - static_cast<double>(rb.readelement(i));
        d += diff * diff;
    }
    const double n = a.length;
    const double e = n * n * n - n;
    if (sf >= e || sg >= e) no_variation();
    const double rs = (1 - (6.0 / e) * (d + (sf + sg) / 12.0)) / std::sqrt((1 - sf / e) * (1 - sg / e));
    return static_cast<float>(std::clamp(rs, -1.0, 1.0));
}

void pearsontest(std::uint32_t n, Ttestresult& t, float r) { correlation_test(n, t, r); }
void spearmantest(std::uint32_t n, Ttestresult& t, float r) { correlation_test(n, t, r); }

void covariancematrix(const Tnummatrix& d, Tnummatrix& c)
{
    crossproduct_matrix(column_deviations(d, c), c);
}

void correlationmatrix(const Tnummatrix& d, Tnummatrix& r)
{
    std::vector<Sample> columns = column_deviations(d, r);
    for (Sample& column : columns) {
        const double sd = std::sqrt(cross_deviations(column, column) / static_cast<double>(column.size() - 1));
        if (!(sd > 0)) no_variation();
        for (double& x : column) x /= sd;
    }
    crossproduct_matrix(columns, r);
}

std::string significancestars(float p)
{
    if (!(p >= 0 && p <= 1)) invalid_argument();
    if (p < 0.001f) return "***";
    if (p < 0.01f) return "**";
    if (p < 0.05f) return "*";
    return "";
}
