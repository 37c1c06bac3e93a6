#include "numerics/random.h"

#include "numerics/errors.h"

#include <chrono>
#include <cmath>
#include <random>

namespace {

// The generator and the normal spare, shared by every caller of the program.
struct RandomState {
    std::mt19937_64 engine;
    bool seeded = false;
    bool has_spare = false;
    float spare = 0;
};

RandomState& state()
{
    static RandomState s;
    return s;
}

}  // namespace

void seedrandom(std::uint64_t seed)
{
    RandomState& s = state();
    s.engine.seed(seed);
    s.seeded = true;
    s.has_spare = false;
}

void resetrandom()
{
    RandomState& s = state();
    s.seeded = false;
    s.has_spare = false;
}

bool randomseeded() { return state().seeded; }

float randomunit()
{
    RandomState& s = state();
    if (!s.seeded)
        seedrandom(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // 24 random bits fill a float's mantissa exactly: no rounding can reach 1.
    return static_cast<float>(s.engine() >> 40) * 0x1p-24f;
}

float randomuniform(const Tdistribution& d)
{
    if (!(d.first <= d.second)) throw EInvalidArgument();
    const float u = randomunit();
    return static_cast<float>(d.first + static_cast<double>(u) * (static_cast<double>(d.second) - d.first));
}

float randomtriangular(const Tdistribution& d)
{
    if (!(d.first <= d.second)) throw EInvalidArgument();
    if (d.first == d.second) return d.first;
    const double u = randomunit();
    const double h = (static_cast<double>(d.second) - d.first) / 2;
    if (u < 0.5) return static_cast<float>(d.first + h * std::sqrt(2 * u));
    return static_cast<float>(d.second - h * std::sqrt(2 - 2 * u));
}

float randomnormal(const Tdistribution& d)
{
    if (!(d.second > 0)) throw EInvalidArgument();
    RandomState& s = state();
    if (s.has_spare) {
        s.has_spare = false;
        return static_cast<float>(d.first + static_cast<double>(d.second) * s.spare);
    }
    double w1, w2, r;
    do {
        w1 = 2.0 * randomunit() - 1;
        w2 = 2.0 * randomunit() - 1;
        r = w1 * w1 + w2 * w2;
    } while (!(r > 0 && r < 1));   // r > 0 keeps the logarithm finite
    const double f = std::sqrt(-2 * std::log(r) / r);
    s.spare = static_cast<float>(w1 * f);
    s.has_spare = true;
    return static_cast<float>(d.first + d.second * w2 * f);
}

float randomlognormal(const Tdistribution& d)
{
    if (!(d.second > 0)) throw EInvalidArgument();
    return static_cast<float>(std::exp(static_cast<double>(randomnormal(d))));
}

float drawvalue(int kind, float a, float b)
{
    if (kind == distribution_none || a == 0) return b;
    Tdistribution d;
    switch (kind) {
    case distribution_normal:
        normalparameters(b, a, d);
        return randomnormal(d);
    case distribution_uniform:
        uniformparameters(b - a / 2, b + a / 2, d);
        return randomuniform(d);
    case distribution_triangular:
        triangularparameters(b - a / 2, b + a / 2, d);
        return randomtriangular(d);
    case distribution_lognormal: {
        // ln 0 has no value: an entry of 0 has mean 0 and stays 0.
        if (b == 0) return 0;
        const double magnitude = std::fabs(static_cast<double>(b));
        lognormalparameters(static_cast<float>(std::log(magnitude) - static_cast<double>(a) * a / 2), a, d);
        const float x = randomlognormal(d);
        return b < 0 ? -x : x;
    }
    default:
        return 0;
    }
}
