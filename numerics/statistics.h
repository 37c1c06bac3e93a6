// numerics/statistics.h: descriptive statistics of samples held in Tnumvector, outlier counts,
// correlation and covariance of two samples and of the columns of a data matrix, and the tests
// the analyses report with their p-values and significance stars. Samples are read, never
// changed; sums run in double precision and results are single. A sample of equal values has no
// variation at all, not a spread of rounding noise. Data that leave a statistic undefined (too
// few values, no variation, non-positive values under a logarithm) raise instead of returning
// inf or NaN.
#pragma once

#include <cstdint>
#include <string>

class Tnumvector;
class Tnummatrix;

struct Tsummary {
    float mean = 0;
    float sd = 0;   // divisor n - 1
    std::uint32_t n = 0;
};

struct Ttestresult {
    float statistic = 0;
    float onesided = 0;
    float twosided = 0;
    std::int32_t df = 0;
};

struct Tsignedrankresult {
    float wplus = 0;       // rank sum of the positive differences
    float wminus = 0;      // rank sum of the negative differences
    float statistic = 0;   // the smaller of the two
    float z = 0;
    float onesided = 0;
    float twosided = 0;
};

// Empty vectors raise EInvalidArgument in all of these.
bool allpositive(const Tnumvector& v);
bool allnonnegative(const Tnumvector& v);
bool allnegative(const Tnumvector& v);
float vectormin(const Tnumvector& v);
float vectormax(const Tnumvector& v);
float vectorsum(const Tnumvector& v);
float sumofsquares(const Tnumvector& v);
float vectormean(const Tnumvector& v);

// At least 2 elements (EInvalidArgument).
void summarize(const Tnumvector& v, Tsummary& s);
float vectorvariance(const Tnumvector& v);
float standarddeviation(const Tnumvector& v);
float vectorcovariance(const Tnumvector& a, const Tnumvector& b);

// Every element must be > 0 (EInvalidOp "Invalid element in array"); geometricsd needs 2.
float geometricmean(const Tnumvector& v);
float geometricsd(const Tnumvector& v);

// Of a sorted copy; the quartiles are the medians of the lower and upper ceil(n/2) values.
float vectormedian(const Tnumvector& v);
float lowerquartile(const Tnumvector& v);
float upperquartile(const Tnumvector& v);
// (Q3 - Q1) / (Q3 + Q1); EInvalidOp "Could not evaluate operation" when Q1 + Q3 is 0.
float quartiledispersion(const Tnumvector& v);

// criterion 'C' Chauvenet (needs variation), 'M' beyond 1.5 interquartile ranges, 'X' beyond 3.
void countoutliers(const Tnumvector& v, char criterion, std::uint32_t& low, std::uint32_t& high);

// One-sample t test of the mean against x0; a sample without variation raises EInvalidOp
// "Array has no variation".
void onesamplettest(const Tnumvector& v, Ttestresult& r, float x0);
void ttestfromsummary(const Tsummary& s, Ttestresult& r, float x0);
void pairedttest(const Tnumvector& a, const Tnumvector& b, Ttestresult& r);

// Wilcoxon signed-rank comparisons. Zero differences carry no sign and are left out of the
// ranking, so identical samples show no difference (T = 0, z = 0, p = 0.5 and 1).
float signedrankstatistic(const Tnumvector& v, float x0);
void signedranktest(const Tnumvector& a, const Tnumvector& b, Tsignedrankresult& r);

float pearsoncorrelation(const Tnumvector& a, const Tnumvector& b);
float spearmancorrelation(const Tnumvector& a, const Tnumvector& b);
// Significance of a coefficient r from n pairs (n > 2, -1 <= r <= 1).
void pearsontest(std::uint32_t n, Ttestresult& t, float r);
void spearmantest(std::uint32_t n, Ttestresult& t, float r);

// Columns x columns matrices of a data matrix whose rows are observations (at least 2). The
// result must be able to take k x k (ERangeError). The cancel poll is asked after each row of
// the result; a cancel leaves the rows not yet computed at 0 apart from their mirrored elements.
void covariancematrix(const Tnummatrix& d, Tnummatrix& c);
// A column without variation raises EInvalidOp "Array has no variation" before anything is written.
void correlationmatrix(const Tnummatrix& d, Tnummatrix& r);

// "***" below 0.001, "**" below 0.01, "*" below 0.05, else empty; p outside 0..1 raises.
std::string significancestars(float p);
