/*
 * Draws random numbers from a single 64-bit Mersenne Twister held with its bookkeeping in one
 * function-local static. The uniform and triangular draws take one unit number each, while the
 * normal and lognormal draws share a polar routine that makes deviates in pairs and keeps one. An
 * entry (kind, a, b) is drawn either directly by drawvalue, or by preparevalue once and drawvalues
 * many times. Both ways must consume the stream in the same order and round at the same places, so
 * a change to one belongs in the other.
 */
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
    // Set only after the generator is seeded, and dropped by both seeding and resetting, so a kept
    // deviate implies a seeded engine.
    bool has_spare = false;
    // Stored with mean 0 and deviation 1, so the next draw can apply its own parameters.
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
    // The engine keeps its old state; clearing the flag is enough, because the next fresh draw
    // reseeds it.
    s.seeded = false;
    s.has_spare = false;
}

bool randomseeded() { return state().seeded; }

namespace {

RandomState& seededstate()
{
    RandomState& s = state();
    if (!s.seeded)
        seedrandom(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return s;
}

// 24 random bits fill a float's mantissa exactly: no rounding can reach 1.
inline float unit(RandomState& s) { return static_cast<float>(s.engine() >> 40) * 0x1p-24f; }

// The polar method; the second deviate of each pair is kept for the next normal draw.
inline float normal(RandomState& s, const Tdistribution& d)
{
    if (s.has_spare) {
        s.has_spare = false;
        return static_cast<float>(d.first + static_cast<double>(d.second) * s.spare);
    }
    double w1, w2, r;
    do {
        // Separate statements fix which number goes to w1 and which to w2, which a seeded run
        // needs to repeat.
        w1 = 2.0 * unit(s) - 1;
        w2 = 2.0 * unit(s) - 1;
        r = w1 * w1 + w2 * w2;
    } while (!(r > 0 && r < 1));   // r > 0 keeps the logarithm finite
    // With w1 = w2 = 0.5, r is 0.5 and f about 1.665, so both deviates are about 0.833.
    const double f = std::sqrt(-2 * std::log(r) / r);
    s.spare = static_cast<float>(w1 * f);
    s.has_spare = true;
    return static_cast<float>(d.first + d.second * w2 * f);
}

}  // namespace

float randomunit() { return unit(seededstate()); }

float randomuniform(const Tdistribution& d)
{
    // Written as a negation so that a NaN bound is refused too.
    if (!(d.first <= d.second)) throw EInvalidArgument();
    const float u = randomunit();
    return static_cast<float>(d.first + static_cast<double>(u) * (static_cast<double>(d.second) - d.first));
}

float randomtriangular(const Tdistribution& d)
{
    if (!(d.first <= d.second)) throw EInvalidArgument();
    // Returns without advancing the random stream.
    if (d.first == d.second) return d.first;
    const double u = randomunit();
    const double h = (static_cast<double>(d.second) - d.first) / 2;
    // Inverts the cumulative distribution on each side of the mode: on [0, 2], u = 0.125 gives 0.5
    // and u = 0.875 gives 1.5.
    if (u < 0.5) return static_cast<float>(d.first + h * std::sqrt(2 * u));
    return static_cast<float>(d.second - h * std::sqrt(2 - 2 * u));
}

float randomnormal(const Tdistribution& d)
{
    if (!(d.second > 0)) throw EInvalidArgument();
    RandomState& s = state();
    // A kept deviate needs no seed; a fresh pair seeds the generator first when it must.
    return normal(s.has_spare ? s : seededstate(), d);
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
        // A lognormal mean is exp(mu + a²/2), so subtracting a²/2 makes it |b|: for b = 100 and a
        // = 0.5, mu is 4.605 - 0.125 = 4.480.
        lognormalparameters(static_cast<float>(std::log(magnitude) - static_cast<double>(a) * a / 2), a, d);
        const float x = randomlognormal(d);
        return b < 0 ? -x : x;
    }
    default:
        return 0;
    }
}

Tpreparedvalue preparevalue(int kind, float a, float b)
{
    Tpreparedvalue p;
    // Kind stays 0 here, so drawvalues copies the constant and consumes no random number.
    if (kind == distribution_none || a == 0 || (kind == distribution_lognormal && b == 0)) {
        p.d.first = b;
        return p;
    }
    try {
        switch (kind) {
        case distribution_normal: normalparameters(b, a, p.d); break;
        case distribution_uniform: uniformparameters(b - a / 2, b + a / 2, p.d); break;
        case distribution_triangular: triangularparameters(b - a / 2, b + a / 2, p.d); break;
        case distribution_lognormal:
            lognormalparameters(static_cast<float>(std::log(std::fabs(static_cast<double>(b))) - static_cast<double>(a) * a / 2), a,
                                p.d);
            p.negate = b < 0;
            break;
        default: p.d.first = 0; return p;
        }
    } catch (const EInvalidArgument&) {
        p.kind = 5;
        p.given = static_cast<std::uint8_t>(kind);
        // The order is a, then b, as drawvalues hands them back to drawvalue.
        p.d = {a, b};
        return p;
    }
    p.kind = static_cast<std::uint8_t>(kind);
    return p;
}

void drawvalues(std::span<const Tpreparedvalue> values, std::span<float> out)
{
    // The prepared parameters passed the checks of the draws: the normal deviates are made
    // here, without a call per value.
    RandomState& s = seededstate();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const Tpreparedvalue& p = values[k];
        switch (p.kind) {
        case 0: out[k] = p.d.first; break;
        case distribution_normal: out[k] = normal(s, p.d); break;
        case distribution_uniform: out[k] = randomuniform(p.d); break;
        case distribution_triangular: out[k] = randomtriangular(p.d); break;
        case distribution_lognormal: {
            // The normal deviate is rounded to single before the exponential, as in
            // randomlognormal; skipping that could change last digits.
            const auto x = static_cast<float>(std::exp(static_cast<double>(normal(s, p.d))));
            out[k] = p.negate ? -x : x;
            break;
        }
        default: out[k] = drawvalue(p.given, p.d.first, p.d.second); break;   // raises as it would have
        }
    }
}
