// editors/adduncertainty.h: Add uncertainty without its dialog: which matrices a project offers,
// the check of the coefficient of variation, the stored parameter per distribution, the preview
// curve for a value of 1 and the bulk operation that gives every non-zero entry of the chosen
// matrices one distribution, visiting the stored entries only.
#pragma once

#include "editors/valueeditor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The check boxes in their order; each stands for the matrices of its row.
enum class UncertainMatrices : std::uint8_t {
    technology,         // process tmatrix and hmatrix, industry hmatrix and tmatrix
    intervention,       // process and industry imatrix
    characterisation,   // category cmatrix
    totals,             // totmatrix
    categorytotals,     // the families' totalmatrix
    categoryweights,    // the families' weightmatrix
};
inline constexpr std::size_t uncertainmatricescount = 6;

// Which boxes the project's contents allow.
std::array<bool, uncertainmatricescount> uncertainmatricesavailable();

struct AddUncertaintyChoice {
    std::array<bool, uncertainmatricescount> matrices{};
    int distribution = 0;        // 0 "-", 1 normal, 2 uniform, 3 triangular, 4 lognormal
    float cv = 0;
    bool overridepresent = true;   // "&Override present uncertainties"
};

// The CV the edit holds: a number above 0, else nothing.
std::optional<float> cvfromtext(const std::string& text);
// "OK" may be pressed: a distribution, a matrix and a CV above 0.
bool adduncertaintyready(const AddUncertaintyChoice& choice, const std::string& cvtext);

// The parameter factor of a distribution for the CV, in single precision: CV (normal),
// CV x 2 sqrt(3) (uniform width), CV x 2 sqrt(6) (triangular width), sqrt(ln(CV^2 + 1))
// (lognormal, the spread of the logarithm); 0 for another code.
float uncertaintyfactor(int distribution, float cv);
// The parameter stored for an entry of value v: the factor times |v|, the factor alone for lognormal.
float addeduncertainty(int distribution, float factor, float v);

// The preview: the density of the distribution for the value 1 (a lognormal located at
// -0.5 ln(CV^2 + 1), so that its mean is 1).
DensityCurve adduncertaintypreview(int distribution, float cv);

// Gives every non-zero entry of the chosen matrices the distribution and its parameter (an entry
// that has one keeps it unless `overridepresent`); the families' totals that a total set
// computes are left out with a warning. Invalidates what each matrix feeds and marks the project
// modified. Returns the number of entries given a distribution.
std::uint64_t adduncertainty(const AddUncertaintyChoice& choice);
