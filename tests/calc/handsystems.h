// tests/calc/handsystems.h: the small systems worked out by hand on which the solve, the
// derivatives, the perturbed and the Monte Carlo calculation are checked, each with its
// technology matrix, scaling factors and inventory for one unit of G1 (alternative 1).
#pragma once

#include "tests/calc/calcfixture.h"

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

namespace handsystems {

// P1 makes G1 from 0.5 G2; P2 makes G2.
inline void chain(CalcProject& f)
{
    f.lists(2, 2, 2);
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(2, 1, -0.5);
    f.tm.setelement(2, 2, 1);
    f.im.setelement(1, 1, 2);
    f.im.setelement(1, 2, 1);
    f.im.setelement(2, 2, 3);
    f.fm.setelement(1, 1, 1);
}

// P1 makes G1 from 0.2 G2; P2 makes G2 from 0.5 G1.
inline void loop(CalcProject& f)
{
    f.lists(2, 2, 2);
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(2, 1, -0.2);
    f.tm.setelement(2, 2, 1);
    f.tm.setelement(1, 2, -0.5);
    f.im.setelement(1, 1, 1);
    f.im.setelement(1, 2, 1);
    f.fm.setelement(1, 1, 1);
}

// P1 makes G1 and leaves 0.3 of waste W2, which P2 treats.
inline void wastetreatment(CalcProject& f)
{
    f.lists(2, 2, 2);
    f.in.flowkind = {0, 1};
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(2, 1, 0.3);
    f.tm.setelement(2, 2, -1);
    f.im.setelement(1, 1, 1);
    f.im.setelement(1, 2, 2);
    f.fm.setelement(1, 1, 1);
}

// P1 makes G1 and 0.5 G2, which substitutes G3 at 2 units of G3 per unit; P2 makes G3.
inline void substitution(CalcProject& f)
{
    f.lists(3, 2, 2);
    f.in.allocationmethod = {3, 1};
    f.in.equivalentflow = {0, 3, 0};
    f.in.exchangerate = {1, 2, 1};
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(2, 1, 0.5);
    f.tm.setelement(3, 2, 1);
    f.im.setelement(1, 1, 1);
    f.im.setelement(1, 2, 4);
    f.fm.setelement(1, 1, 1);
}

// P1 makes 10 G1 (price 2) and 5 G2 (price 1) from 10 G3, emitting 20 E1: the economic basis
// shares 0.8 and 0.2. P2 makes G3.
inline void partitioning(CalcProject& f)
{
    f.lists(3, 2, 2);
    f.in.allocationmethod = {4, 1};
    f.tm.setelement(1, 1, 10);
    f.tm.setelement(2, 1, 5);
    f.tm.setelement(3, 1, -10);
    f.tm.setelement(3, 2, 1);
    f.im.setelement(1, 1, 20);
    f.im.setelement(1, 2, 1);
    f.fm.setelement(1, 1, 1);
    f.factors = {{{'G', 1, 1, 1}, 1}, {{'G', 1, 1, 2}, 0}, {{'G', 2, 1, 1}, 0}, {{'G', 2, 1, 2}, 1},
                 {{'G', 3, 1, 1}, 0.8F}, {{'G', 3, 1, 2}, 0.2F}, {{'E', 1, 1, 1}, 0.8F}, {{'E', 1, 1, 2}, 0.2F}};
}

// P1 makes G1 with 0.5 of industry I1's output; I1 uses 0.2 of itself and 0.1 G1.
inline void hybrid(CalcProject& f)
{
    f.lists(1, 2, 1, 1, 1);
    f.in.blockA12 = f.in.blockA21 = f.in.blockA22 = true;
    f.tm.setelement(1, 1, 1);
    f.hm.setelement(1, 1, -0.5);
    f.itm.setelement(1, 1, 0.2);
    f.ihm.setelement(1, 1, -0.1);
    f.im.setelement(1, 1, 1);
    f.iim.setelement(1, 1, 3);
    f.fm.setelement(1, 1, 1);
}

struct HandSystem {
    const char* name;
    std::function<void(CalcProject&)> setup;
    std::vector<std::vector<double>> a;   // technology matrix, row by row
    std::vector<double> s;                // scaling factors for alternative 1
    std::vector<double> g;                // inventory of E1, E2
};

inline const HandSystem systems[] = {
    {"chain", chain, {{1, 0}, {-0.5, 1}}, {1, 0.5}, {2.5, 1.5}},
    {"loop", loop, {{1, -0.5}, {-0.2, 1}}, {1 / 0.9, 0.2 / 0.9}, {1.2 / 0.9, 0}},
    {"waste treatment", wastetreatment, {{1, 0}, {0.3, -1}}, {1, 0.3}, {1.6, 0}},
    {"substitution", substitution, {{1, 0}, {1, 1}}, {1, -1}, {-3, 0}},
    {"economic partitioning", partitioning, {{10, 0, 0}, {0, 5, 0}, {-8, -2, 1}}, {0.1, 0, 0.8}, {2.4, 0}},
    {"hybrid", hybrid, {{1, -0.1}, {-0.5, 0.8}}, {1 / 0.9375, 0.625 / 0.9375}, {(1 + 3 * 0.625) / 0.9375, 0}},
};

// Both processes make G1 and G2 in the same proportion (P2 twice as much): A is singular.
// P1 emits one E1; the demand is one G1.
inline void proportional(CalcProject& f)
{
    f.lists(2, 1, 2);
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(2, 1, 1);
    f.tm.setelement(1, 2, 2);
    f.tm.setelement(2, 2, 2);
    f.im.setelement(1, 1, 1);
    f.fm.setelement(1, 1, 1);
}

// Every column also emits E2 (0.7 per process, 1 per industry), so that no result of the
// second flow is 0 by construction.
inline void secondemission(CalcProject& f)
{
    for (std::uint32_t p = 1; p <= f.in.processes; ++p) f.im.setelement(2, p, CalcProject::entry(f.im, 2, p) + 0.7L);
    for (std::uint32_t i = 1; i <= f.in.industries; ++i) f.iim.setelement(2, i, CalcProject::entry(f.iim, 2, i) + 1);
}

// Distribution codes and dispersions beside a data matrix, as the project keeps them.
struct Spread {
    Tcountmatrix distr;
    Tnummatrix unc = Tnummatrix::createempty();
    Spread()
    {
        distr.setstorageform(2);
        distr.setcapacity(10, 10);
        distr.setsize(10, 10);
    }
    void set(std::uint32_t i, std::uint32_t j, std::uint32_t kind, float a)
    {
        distr.setelement(i, j, kind);
        unc.setelement(i, j, a);
    }
    SystemInput::Spread borrowed() const { return {&distr, &unc}; }
};

// The stored entries of a matrix, to compare it before and after.
inline std::vector<std::tuple<std::uint32_t, std::uint32_t, long double>> entriesof(const Tnummatrix& m)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, long double>> all;
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { all.emplace_back(i, j, v); });
    return all;
}

}  // namespace handsystems
