// calc/perturbed.h: the numerical branch of the perturbation analysis. Tperturbedtrans holds
// the system of the solved `trans` once more, Tperturbedresults recomputes the levels with one
// coefficient of A, B or Q multiplied by 1 + delta (the session's perturbation delta), without
// touching `trans` or `results`. The coefficient is named by its position in the matrices of
// `trans`, the same position the analytical multiplier speaks of.
#pragma once

#include "calc/detail/systemplan.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <vector>

class Tperturbedtrans : public calc::detail::RunTrans {
public:
    // From `trans`, which must be dimensioned with A built (the analyses solve first).
    Tperturbedtrans();

    // The matrix of `trans` with the coefficient at (row, column) times 1 + delta; a position
    // without a coefficient leaves the matrix as `trans` has it.
    void buildtechnologymatrix(std::uint32_t row, std::uint32_t column);
    void buildinterventionmatrix(std::uint32_t row, std::uint32_t column);
    void buildcharacterisationmatrix(std::uint32_t row, std::uint32_t column);

    // The factor of the perturbation: 1 + the session's delta.
    static double perturbation();
};

class Tperturbedresults : public calc::detail::RunLevels {
public:
    Tperturbedresults();

    // Levels 1..level for the final demand of `trans` with one coefficient perturbed: kind 1
    // A, 2 B, 3 Q at (row, column) of that matrix in `trans`; levels 4 and 5 with the totals and
    // weights of `trans`. Returns false, with the members emptied, when the perturbed system
    // cannot be solved. Needs the global `perturbedtrans`; EInvalidArgument for a kind or level
    // outside 1..3 and 1..5.
    bool recompute(std::uint8_t kind, std::uint32_t column, std::uint32_t row, std::uint8_t level);
    // The same for the demand of active alternative `alternative`, whatever final demand `trans`
    // holds, with the element named as the perturbation window lays out its matrices: A and B
    // as `trans` holds them, Q turned so that `row` is the environmental flow and `column` the
    // selected category (the element the analytical multiplier
    // dcharacteriseddcharacterisation(c, column, row) speaks of). ERangeError for an
    // alternative outside 1..activealternatives.
    bool recompute(std::uint32_t alternative, std::uint8_t kind, std::uint8_t level, std::uint32_t row,
                   std::uint32_t column);

private:
    bool recomputefor(const std::vector<double>& demand, std::uint8_t kind, std::uint32_t column, std::uint32_t row,
                      std::uint8_t level);
    bool solveperturbed(calc::detail::RunSystem& system, const std::vector<double>& demand, std::uint32_t row,
                        std::uint32_t column, std::vector<double>& s);

    std::vector<double> m_demand;   // the demand m_base solves
    std::vector<double> m_base;     // unperturbed scaling factors in double precision
    bool m_baseok = false;
};

extern Tperturbedtrans* perturbedtrans;
extern Tperturbedresults* perturbedresults;
