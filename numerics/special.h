// numerics/special.h: the scalar mathematics of the library: the gamma and beta families behind the
// normal and Student t p-values, the parameter records and densities of the four distributions of
// the uncertainty model, the text form of a data-quality pedigree, and the heap sorts and ranks.
// Random draws live beside it in numerics/random.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Tnumvector;
class Tintvector;
class Tstrvector;

// True when a and b agree to about six digits; for a product of 0 (one of them 0) the
// difference must be below 1e-6, and numbers of opposite sign never agree.
bool approxequal(float a, float b);

// Base-10 logarithm; x <= 0 raises EInvalidArgument.
float logbase10(float x);

// ln Gamma(x) for x > 0 (EInvalidArgument otherwise).
float lngamma(float x);

// The series and continued-fraction evaluations behind incompletegamma. Both raise EInvalidOp
// "Could not evaluate operation" when they do not converge within 100 terms.
float gammaseries(float a, float x);
float gammacontinuedfraction(float a, float x);

// Regularised lower incomplete gamma P(a, x); needs a > 0 and x >= 0.
float incompletegamma(float a, float x);

float errorfunction(float x);

// The continued fraction behind incompletebeta; EInvalidOp when it does not converge.
float betacontinuedfraction(float a, float b, float x);

// Regularised incomplete beta I_x(a, b); needs a, b >= 0 and 0 <= x <= 1.
float incompletebeta(float a, float b, float x);

float normalcdf(float z);

// Student t distribution function; df >= 1 (from 1000 on the normal distribution serves).
float studenttcdf(int df, float t);

// p of a statistic: mode 2 two-sided, any other mode one-sided (upper tail).
float normalpvalue(int mode, float z);
float studenttpvalue(int mode, int df, float t);

// Distribution codes of the uncertainty model.
enum : int {
    distribution_none = 0,
    distribution_normal = 1,
    distribution_uniform = 2,
    distribution_triangular = 3,
    distribution_lognormal = 4,
};

// The two parameters of one distribution: normal mean and standard deviation; uniform and
// triangular lower and upper bound; lognormal mean and standard deviation of the logarithm.
struct Tdistribution {
    float first = 0;
    float second = 0;
};

// Fill the record after checking it: the bounds must be ordered (equal bounds are allowed,
// a distribution of width 0), the spreads must be > 0. EInvalidArgument otherwise.
void normalparameters(float mean, float sd, Tdistribution& d);
void uniformparameters(float lower, float upper, Tdistribution& d);
void triangularparameters(float lower, float upper, Tdistribution& d);
void lognormalparameters(float mu, float sigma, Tdistribution& d);

float standardnormaldensity(float x);

// Densities at x; EInvalidArgument for a record whose spread is not > 0 or whose bounds are
// reversed. A uniform or triangular distribution of width 0 is a point mass, which has no
// density: it reads 0 everywhere rather than dividing by zero.
float normaldensity(const Tdistribution& d, float x);
float uniformdensity(const Tdistribution& d, float x);
float triangulardensity(const Tdistribution& d, float x);
float lognormaldensity(const Tdistribution& d, float x);

// Six data-quality scores 1..5, 0 meaning not given.
struct Tpedigree {
    std::uint8_t score[6] = {0, 0, 0, 0, 0, 0};
};

// "-" for 0, else the first character of the score's decimal text.
char pedigreechar(std::uint8_t score);
// "(" + six characters separated by "," + ")", e.g. "(1,2,-,4,5,3)".
std::string pedigreetotext(const Tpedigree& p);
// Parses the text form; fields other than "1".."5" give 0. A text that does not begin
// with "(" raises EConvertError "'<text>' is not a valid pedigree".
void texttopedigree(const std::string& text, Tpedigree& p);

// Heap sorts, ascending, not stable. An empty vector raises EInvalidArgument.
void sortnumvector(Tnumvector& v);
// Byte-wise, case-sensitive order.
void sortstrvector(Tstrvector& v);
void sortstringlist(std::vector<std::string>& list);
// Sorts v and applies every move to index as well; unequal lengths raise
// "Arrays of incompatible dimension".
void sortwithindex(Tnumvector& v, Tintvector& index);

// Replaces every element by its rank, ties by their mean rank; tiesum receives the sum of
// t^3 - t over the runs of t equal values, in double: a single loses n^3 - n of a constant
// sample from a few hundred values on. An empty vector raises EInvalidArgument.
void rankwithties(Tnumvector& v, double& tiesum);
void ranknumvector(Tnumvector& v);
