// tests/uncertainty/manyruns.h: two stored run sets of 100,000 runs, the size at which sums in
// single precision show in the tables. They are drawn by a plain 64-bit linear congruential
// generator and simple arithmetic only, so that a reference computation in double precision
// elsewhere draws exactly the same runs; its results stand in the tests as numbers.
#pragma once

#include "uncertainty/runstore.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace manyruns {

inline constexpr std::uint32_t runcount = 100000;

// Knuth's MMIX multiplier and increment; u in [0, 1) from the upper 53 bits of the state.
class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : m_state(seed) {}
    double next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(m_state >> 11) * 0x1p-53;
    }

private:
    std::uint64_t m_state;
};

// Runs of the method "Rank": the ranks within each run of four alternatives whose values take
// a few levels only, so that every column is ties through and through. Five draws per run
// (seed 2024): c = floor(5 u0) shared by v1 = c + floor(4 u1) and v2 = c + floor(4 u2),
// v3 = floor(5 u3), v4 = floor(u4) = 0; rank = 1 + the count of smaller values + half the
// count of equal ones.
inline RunStore tiedranks()
{
    RunStore runs;
    runs.reset(runcount, 4);
    Lcg random(2024);
    std::vector<double> v(4);
    std::vector<float> ranks(4);
    for (std::uint32_t r = 0; r < runcount; ++r) {
        double u[5];
        for (double& x : u) x = random.next();
        const double c = std::floor(5 * u[0]);
        v = {c + std::floor(4 * u[1]), c + std::floor(4 * u[2]), std::floor(5 * u[3]), std::floor(1 * u[4])};
        for (std::size_t i = 0; i < 4; ++i) {
            double rank = 1;
            for (std::size_t j = 0; j < 4; ++j)
                if (j != i) rank += (v[j] < v[i] ? 1.0 : 0.0) + (v[j] == v[i] ? 0.5 : 0.0);
            ranks[i] = static_cast<float>(rank);
        }
        runs.addrun(ranks);
    }
    return runs;
}

// Runs of the method "Value" for four alternatives (seed 78, five draws per run): a and b on
// one common draw 0.035 (1 + 0.2 (u0 - 0.5)), each with noise 1e-5 (u - 0.5) of its own and a
// 2.6e-8 more in a, so that they differ by little against their spread; c = 0.0015 + u3 - 0.5
// around 0; g = 0.035 (1 + 0.001 (u4 - 0.5)), a spread of 0.03 %.
inline RunStore values()
{
    RunStore runs;
    runs.reset(runcount, 4);
    Lcg random(78);
    for (std::uint32_t r = 0; r < runcount; ++r) {
        double u[5];
        for (double& x : u) x = random.next();
        const double common = 0.035 * (1 + 0.2 * (u[0] - 0.5));
        runs.addrun(std::vector<float>{static_cast<float>(common + 1e-5 * (u[1] - 0.5) + 2.6e-8),
                                       static_cast<float>(common + 1e-5 * (u[2] - 0.5)), static_cast<float>(0.0015 + (u[3] - 0.5)),
                                       static_cast<float>(0.035 * (1 + 0.001 * (u[4] - 0.5)))});
    }
    return runs;
}

}  // namespace manyruns
