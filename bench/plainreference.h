// bench/plainreference.h: the plain programs the calculation benchmarks measure the project's
// code against. They do the same work with the same sparse LU, written as directly as it goes:
// the system read once from the benchmark files into triplet arrays (outside the timing), then
// compressed columns from the triplets by counting sort, the factorisation and solve, g = B s,
// the characterisation, normalisation and weighting of the benchmark project (three categories,
// category c holding every third flow from c with factor 1, normalisation value 100, weight 1).
// Header-only; no class of the project is used, so that nothing of it is timed here.
#pragma once

#include "bench/matrixmarket.h"

#include <suitesparse/umfpack.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace plain {

struct Triplets {
    int rows = 0;
    int columns = 0;
    std::vector<int> row, column;   // 0-based
    std::vector<double> value;
};

// The coordinate file as read by a plain buffered reader.
inline Triplets readtriplets(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot open " + path);
    Triplets t;
    std::vector<char> buffer(1 << 20);
    std::string pending;
    bool header = true;
    std::size_t got;
    auto line = [&](std::string_view text) {
        if (text.empty() || text[0] == '%') return;
        const char* p = text.data();
        const char* end = p + text.size();
        auto number = [&](auto& v) {
            while (p < end && (*p == ' ' || *p == '\t')) ++p;
            p = std::from_chars(p, end, v).ptr;
        };
        if (header) {
            long entries = 0;
            number(t.rows);
            number(t.columns);
            number(entries);
            t.row.reserve(static_cast<std::size_t>(entries));
            t.column.reserve(static_cast<std::size_t>(entries));
            t.value.reserve(static_cast<std::size_t>(entries));
            header = false;
            return;
        }
        int i = 0, j = 0;
        double v = 0;
        number(i);
        number(j);
        number(v);
        t.row.push_back(i - 1);
        t.column.push_back(j - 1);
        t.value.push_back(v);
    };
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        pending.append(buffer.data(), got);
        std::size_t start = 0, stop;
        while ((stop = pending.find('\n', start)) != std::string::npos) {
            line(std::string_view(pending).substr(start, stop - start));
            start = stop + 1;
        }
        pending.erase(0, start);
    }
    if (!pending.empty()) line(pending);
    std::fclose(f);
    return t;
}

struct Csc {
    int rows = 0;
    int columns = 0;
    std::vector<int> start, index;
    std::vector<double> value;
};

// Counting sort by column, then rows ascending within a column; duplicates summed.
inline Csc compress(const Triplets& t)
{
    Csc m;
    m.rows = t.rows;
    m.columns = t.columns;
    const std::size_t n = t.value.size();
    std::vector<int> count(static_cast<std::size_t>(t.rows) + 1, 0);
    for (int i : t.row) ++count[static_cast<std::size_t>(i) + 1];
    for (int i = 0; i < t.rows; ++i) count[i + 1] += count[i];
    std::vector<int> byrow(n);
    for (std::size_t k = 0; k < n; ++k) byrow[static_cast<std::size_t>(count[t.row[k]]++)] = static_cast<int>(k);
    m.start.assign(static_cast<std::size_t>(t.columns) + 1, 0);
    for (int j : t.column) ++m.start[static_cast<std::size_t>(j) + 1];
    for (int j = 0; j < t.columns; ++j) m.start[j + 1] += m.start[j];
    std::vector<int> next(m.start.begin(), m.start.end() - 1);
    m.index.resize(n);
    m.value.resize(n);
    for (int k : byrow) {
        const int p = next[t.column[k]]++;
        m.index[p] = t.row[k];
        m.value[p] = t.value[k];
    }
    return m;
}

inline void multiply(const Csc& m, const std::vector<double>& x, std::vector<double>& y)
{
    y.assign(static_cast<std::size_t>(m.rows), 0.0);
    for (int j = 0; j < m.columns; ++j) {
        if (x[j] == 0) continue;
        for (int p = m.start[j]; p < m.start[j + 1]; ++p) y[m.index[p]] += m.value[p] * x[j];
    }
}

struct Lu {
    void* symbolic = nullptr;
    void* numeric = nullptr;
    ~Lu()
    {
        if (numeric) umfpack_di_free_numeric(&numeric);
        if (symbolic) umfpack_di_free_symbolic(&symbolic);
    }
    bool factorise(const Csc& a)
    {
        return umfpack_di_symbolic(a.rows, a.columns, a.start.data(), a.index.data(), a.value.data(), &symbolic,
                                   nullptr, nullptr) == UMFPACK_OK &&
               umfpack_di_numeric(a.start.data(), a.index.data(), a.value.data(), symbolic, &numeric, nullptr,
                                  nullptr) == UMFPACK_OK;
    }
    bool solve(const Csc& a, const double* b, double* x, const double* control = nullptr) const
    {
        return umfpack_di_solve(UMFPACK_A, a.start.data(), a.index.data(), a.value.data(), x, b, numeric, control,
                                nullptr) == UMFPACK_OK;
    }
};

// Characterisation, normalisation and weighting of the inventory g.
inline double weightedindex(const std::vector<double>& g)
{
    double h[3] = {0, 0, 0};
    for (std::size_t e = 0; e < g.size(); ++e) h[e % 3] += g[e];
    double w = 0;
    for (double v : h) w += v / 100;
    return w;
}

struct System {
    Triplets a, b;
    std::int64_t n = 0;
};

inline System readsystem(std::int64_t n)
{
    return System{readtriplets(bench_system(n)), readtriplets(bench_system(n, "interv")), n};
}

// The whole calculation of the benchmark project; returns the weighted index.
inline double calculation(const System& s)
{
    const Csc a = compress(s.a);
    const Csc b = compress(s.b);
    Lu lu;
    if (!lu.factorise(a)) throw std::runtime_error("plain reference: singular");
    std::vector<double> f(static_cast<std::size_t>(a.rows), 0.0), x(static_cast<std::size_t>(a.columns));
    f[static_cast<std::size_t>(s.n / 2)] = 1;
    if (!lu.solve(a, f.data(), x.data())) throw std::runtime_error("plain reference: not solved");
    std::vector<double> g;
    multiply(b, x, g);
    return weightedindex(g);
}

// Every column of A divided by its Euclidean norm, as the project's default rescaling does.
inline void standardise(Csc& a)
{
    for (int j = 0; j < a.columns; ++j) {
        double sum = 0;
        for (int p = a.start[j]; p < a.start[j + 1]; ++p) sum += a.value[p] * a.value[p];
        if (sum > 0)
            for (int p = a.start[j]; p < a.start[j + 1]; ++p) a.value[p] /= std::sqrt(sum);
    }
}

// Every column of the inverse of A by the LU, one unit demand after another, into a dense
// columns x rows array; returns its sum as a check. `rescale`: of A with standardised columns.
inline double fullinverse(const System& s, bool rescale)
{
    Csc a = compress(s.a);
    if (rescale) standardise(a);
    Lu lu;
    if (!lu.factorise(a)) throw std::runtime_error("plain reference: singular");
    const auto n = static_cast<std::size_t>(a.rows);
    std::vector<float> inverse(n * n);
    std::vector<double> b(n, 0.0), x(n);
    for (std::size_t r = 0; r < n; ++r) {
        b[r] = 1;
        if (!lu.solve(a, b.data(), x.data())) throw std::runtime_error("plain reference: not solved");
        b[r] = 0;
        for (std::size_t j = 0; j < n; ++j) inverse[r * n + j] = static_cast<float>(x[j]);
    }
    double sum = 0;
    for (float v : inverse) sum += v;
    return sum;
}

// The first factorisation and solve of A, from the triplets.
inline double firstfactorisation(const System& s)
{
    const Csc a = compress(s.a);
    Lu lu;
    std::vector<double> f(static_cast<std::size_t>(a.rows), 0.0), x(f.size());
    f[static_cast<std::size_t>(s.n / 2)] = 1;
    if (!lu.factorise(a) || !lu.solve(a, f.data(), x.data())) throw std::runtime_error("plain reference: singular");
    return x[static_cast<std::size_t>(s.n / 2)];
}

}  // namespace plain

namespace plain {

// One Monte Carlo run of the benchmark project written plainly: every entry with a spread (the
// inputs of A and every entry of B: lognormal, 10%) drawn into its place of the compressed
// columns, the drawn A solved by refinement on the factors of the plain A (no refinement inside
// the LU's solves), then g, h, n and w. The generator and its polar normal deviates are the
// usual ones, written out.
class MonteCarlo {
public:
    explicit MonteCarlo(const System& s) : m_a(compress(s.a)), m_b(compress(s.b)), m_n(s.n)
    {
        if (!m_lu.factorise(m_a)) throw std::runtime_error("plain reference: singular");
        m_drawna = m_a;
        m_drawnb = m_b;
        prepare(m_a, true, m_adraws);
        prepare(m_b, false, m_bdraws);
        m_engine.seed(1);
        umfpack_di_defaults(m_control);
        m_control[UMFPACK_IRSTEP] = 0;
        const auto rows = static_cast<std::size_t>(m_a.rows);
        m_f.assign(rows, 0.0);
        m_f[static_cast<std::size_t>(m_n / 2)] = 1;
        m_s.resize(rows);
        m_r.resize(rows);
        m_step.resize(rows);
        m_wi.resize(rows);
        m_w.resize(rows);
    }

    double run()
    {
        draw(m_adraws, m_drawna);
        draw(m_bdraws, m_drawnb);
        const std::size_t n = m_s.size();
        solve(m_f.data(), m_s.data());
        double previous = HUGE_VAL;
        for (int iteration = 0; iteration < 30; ++iteration) {
            multiply(m_drawna, m_s, m_r);
            for (std::size_t i = 0; i < n; ++i) m_r[i] = m_f[i] - m_r[i];
            solve(m_r.data(), m_step.data());
            double stepnorm = 0, norm = 0;
            for (std::size_t i = 0; i < n; ++i) {
                m_s[i] += m_step[i];
                stepnorm = std::max(stepnorm, std::fabs(m_step[i]));
                norm = std::max(norm, std::fabs(m_s[i]));
            }
            if (stepnorm <= 1e-11 * norm) break;
            if (stepnorm > 0.3 * previous) throw std::runtime_error("plain reference: no convergence");
            previous = stepnorm;
        }
        multiply(m_drawnb, m_s, m_g);
        return weightedindex(m_g);
    }

private:
    struct Draw {
        int slot;
        float mu, sigma;
        bool negative;
    };

    static void prepare(const Csc& m, bool offdiagonal, std::vector<Draw>& draws)
    {
        for (int j = 0; j < m.columns; ++j)
            for (int p = m.start[j]; p < m.start[j + 1]; ++p) {
                const double b = m.value[p];
                if ((offdiagonal && m.index[p] == j) || b == 0) continue;
                draws.push_back({p, static_cast<float>(std::log(std::fabs(b)) - 0.1 * 0.1 / 2), 0.1F, b < 0});
            }
    }

    double unit() { return static_cast<double>(static_cast<float>(m_engine() >> 40) * 0x1p-24f); }

    double normal()
    {
        if (m_hasspare) {
            m_hasspare = false;
            return m_spare;
        }
        double w1, w2, r;
        do {
            w1 = 2.0 * unit() - 1;
            w2 = 2.0 * unit() - 1;
            r = w1 * w1 + w2 * w2;
        } while (!(r > 0 && r < 1));
        const double f = std::sqrt(-2 * std::log(r) / r);
        m_spare = w1 * f;
        m_hasspare = true;
        return w2 * f;
    }

    void draw(const std::vector<Draw>& draws, Csc& target)
    {
        for (const Draw& d : draws) {
            const double x = std::exp(static_cast<double>(static_cast<float>(d.mu + d.sigma * normal())));
            target.value[static_cast<std::size_t>(d.slot)] = d.negative ? -x : x;
        }
    }

    void solve(const double* b, double* x)
    {
        double info[UMFPACK_INFO];
        if (umfpack_di_wsolve(UMFPACK_A, m_a.start.data(), m_a.index.data(), m_a.value.data(), x, b, m_lu.numeric,
                              m_control, info, m_wi.data(), m_w.data()) != UMFPACK_OK)
            throw std::runtime_error("plain reference: not solved");
    }

    Csc m_a, m_b, m_drawna, m_drawnb;
    std::int64_t m_n;
    Lu m_lu;
    std::vector<Draw> m_adraws, m_bdraws;
    std::mt19937_64 m_engine;
    bool m_hasspare = false;
    double m_spare = 0;
    double m_control[UMFPACK_CONTROL];
    std::vector<double> m_f, m_s, m_r, m_step, m_g, m_w;
    std::vector<int> m_wi;
};

}  // namespace plain
