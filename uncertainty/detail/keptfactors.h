// uncertainty/detail/keptfactors.h: solves with the technology matrix of the solved system
// without refactorising it for every right-hand side: with the factors the solve of `results`
// kept, else with one factorisation of A made here on the first solve and kept for the next;
// after the pseudo-inverse, with the generalised inverse the runs came from.
#pragma once

#include "calc/factorcache.h"

#include <span>

namespace uncertainty::detail {

class KeptFactors {
public:
    // x := A^-1 b, or A^-T b when `transposed`; b and x one value per row of A. False when
    // no factorisation serves (A not square, or one the sparse LU cannot take): the caller
    // then reads the whole inverse or the engine's derivatives.
    bool solve(std::span<const double> b, std::span<double> x, bool transposed);

private:
    FactorCache m_factors;
    int m_own = -1;   // own factors: -1 not tried, 0 A cannot be factorised, 1 made
};

}  // namespace uncertainty::detail
