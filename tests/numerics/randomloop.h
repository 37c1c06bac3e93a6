// tests/numerics/randomloop.h: a loop of processes drawn at random, the same in the tests and
// in the few lines of Python that work out its spectral radius with numpy (splitmix64 numbers,
// drawn in the same order).
#pragma once

#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t m_state;
};

// n processes (0-based), each making 1 of its product and taking 0.05 to 0.4 of the next one's
// around a ring in a random order, and of up to two others; every entry rounded to single
// precision, as a stored matrix holds it. `put`(i, j, x) receives each entry once. With n as
// the seed, numpy.linalg.eigvals gives the largest absolute eigenvalues 1.4211787747180575
// (n = 800), 1.441699043551607 (1,500; a complex pair) and 1.4321537475815609 (2,500; a pair).
template <class Put>
void randomloop(std::uint32_t n, std::uint64_t seed, const Put& put)
{
    SplitMix64 random(seed);
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    for (std::uint32_t i = n - 1; i > 0; --i) std::swap(order[i], order[random.next() % (i + 1)]);
    std::vector<std::vector<std::uint32_t>> taken(n);   // by column, the rows filled
    const auto add = [&](std::uint32_t i, std::uint32_t j, double x) {
        for (const std::uint32_t r : taken[j])
            if (r == i) return;
        taken[j].push_back(i);
        put(i, j, static_cast<double>(static_cast<float>(x)));
    };
    for (std::uint32_t i = 0; i < n; ++i) add(i, i, 1);
    for (std::uint32_t t = 0; t < n; ++t) add(order[t], order[(t + 1) % n], -(0.05 + 0.35 * random.unit()));
    for (std::uint32_t j = 0; j < n; ++j)
        for (int e = 0; e < 2; ++e) {
            const auto i = static_cast<std::uint32_t>(random.next() % n);
            const double x = -(0.05 + 0.35 * random.unit());
            if (i != j) add(i, j, x);
        }
}
