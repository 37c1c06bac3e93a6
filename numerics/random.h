// numerics/random.h: the one random generator of the program and the draws of the four
// distributions of the uncertainty model. A run seeds itself from the clock at its first draw;
// seedrandom makes a run reproducible (tests, repeatable Monte Carlo runs).
#pragma once

#include "numerics/special.h"

#include <cstdint>
#include <span>

// Seeds the generator and drops a kept normal deviate, so that the draws that follow depend
// on the seed alone.
void seedrandom(std::uint64_t seed);

// Back to the state at program start: the next draw seeds from the clock and computes a fresh
// pair of normal deviates.
void resetrandom();

// Whether the generator has been seeded in this run.
bool randomseeded();

// Uniform on [0, 1): never 1, and 0 only with probability 2^-24.
float randomunit();

// One draw each; EInvalidArgument for a record the parameter routine would refuse.
// The normal draw keeps the second deviate of each polar pair for the next normal or
// lognormal draw, whatever its parameters. A triangular record of width 0 gives its mode.
float randomuniform(const Tdistribution& d);
float randomtriangular(const Tdistribution& d);
float randomnormal(const Tdistribution& d);
float randomlognormal(const Tdistribution& d);

// One random value of a data entry with distribution code kind, dispersion a and value b:
// normal with standard deviation a; uniform and triangular of width a centred on b; lognormal
// with log-standard deviation a and mean |b|, negated for b < 0. Kind 0 or a = 0 give b, a
// lognormal entry of value 0 gives 0, an unknown kind 0.
float drawvalue(int kind, float a, float b);

// A data entry made ready for many draws: what drawvalue works out from (kind, a, b) before it
// draws, done once and kept small, since a run reads one per entry. An entry whose parameters
// drawvalue would refuse keeps them, so that its draw raises as drawvalue does.
struct Tpreparedvalue {
    std::uint8_t kind = 0;    // 0: the constant d.first; 1..4 the distributions; 5: refused
    std::uint8_t given = 0;   // a refused entry's kind, with a and b in d
    bool negate = false;      // a lognormal entry of negative value
    Tdistribution d{};
};
Tpreparedvalue preparevalue(int kind, float a, float b);

// One draw of each prepared entry, in order, into out (of the same length): the values that
// drawvalue would give one by one from the same point of the random stream.
void drawvalues(std::span<const Tpreparedvalue> values, std::span<float> out);
