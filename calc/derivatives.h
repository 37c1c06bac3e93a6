// calc/derivatives.h: the derivatives of one result with respect to every coefficient of the
// technology matrix at once, for first-order uncertainty and perturbation analyses of large
// systems. Every result R of the solved alternative is a weighted sum w . s of the scaling
// factors, so dR/dA(k, j) = -lambda(k) s(j) with lambda = A^-T w: one transposed solve with
// the kept factorisation instead of the whole inverse. The per-coefficient routines and the
// variance builders are members of Ttrans (trans.h).
#pragma once

#include "numerics/nummatrix.h"

#include <cstdint>
#include <vector>

// The result R of a level: 1 scaling factor of column `index`, 2 inventory of environmental
// flow `index`, 3 characterised and 4 normalised result of selected category `index`,
// 5 the weighted index (`index` not read). ERangeError for a level or index outside.
struct ResultChoice {
    std::uint8_t level = 1;
    std::uint32_t index = 1;
};

// u with R = u . g, one weight per environmental flow, for the results of levels 2..5
// (ERangeError for level 1).
std::vector<double> flowweights(ResultChoice result);
// w with R = w . s, one weight per column of A.
std::vector<double> resultweights(ResultChoice result);
// lambda = A^-T w, one value per row of A. Uses the kept factors of the solve, else the whole
// inverse when it stands, else factorises A afresh. ENotExecuted when the system is not
// solved or A cannot be factorised.
std::vector<double> resultadjoint(ResultChoice result);
// dR/dA(k, j) at every stored coefficient (k, j) of A, into a rows x columns matrix of the
// index-map form.
void technologyderivatives(ResultChoice result, Tnummatrix& derivatives);
