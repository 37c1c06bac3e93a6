// calc/impacttables.h: the tables of the impact assessment results window, built without a
// widget from the solved calculation: classification, characterisation, normalisation and
// weighting, the information lines and the numbers of the normalisation graph. The caller
// solves the alternative first (and computes the cut-off flows for "Flows not followed").
#pragma once

#include "calc/inventorytables.h"
#include "toolkit/numtext.h"

#include <cstdint>
#include <string>
#include <vector>

// The three entries of the category combo after the S selected categories.
inline constexpr std::int32_t withoutfactorsentry = 1;   // S + 1
inline constexpr std::int32_t withouttotalsentry = 2;    // S + 2
inline constexpr std::int32_t notfollowedentry = 3;      // S + 3

// The entries of the category combo: the selected categories' display names, then "Flows
// without characterisation factors", "Flows without normalisation totals", "Flows not followed".
std::vector<std::string> classificationentries(const ResultSource& src);

struct ClassificationFilter {
    std::int32_t entry = 1;   // 1..S a category, S + 1..S + 3 the special entries
    bool resources = true;
    bool emissions = true;
    bool absent = false;
};
GridData build_classification_table(const ResultSource& src, const ClassificationFilter& filter);

GridData build_characterisation_table(const ResultSource& src);

// Normalised results per the time unit; "undefined" with an empty unit where the category's
// normalisation value is 0.
GridData build_normalisation_table(const ResultSource& src, std::int32_t timeunit);

// The family's index unit: the unit alone when its index is not per year (index_per_year); else
// the unit name, "*" and the time-unit word, the word alone for the unit "-".
struct WeightingUnit {
    bool noyear = false;   // the index is not per year
    std::string unitname = "-";
    std::int32_t timeunit = 1;
};
std::string weightingunittext(const WeightingUnit& unit);
GridData build_weighting_table(const ResultSource& src, const WeightingUnit& unit);

// The lines of the information page; `categorycount` is the number of categories in the project.
std::vector<std::string> impactinformationlines(const ResultSource& src, std::int32_t categorycount);

// The bar chart of the normalisation page: one bar per category whose normalisation value is
// not 0, taken from the results (not from the rounded grid texts), in the order of `order`
// (selected category numbers as the grid shows them; empty: 1..S).
struct GraphData {
    std::vector<float> values;
    std::vector<std::string> labels;
    Tinterval range;
};
GraphData normalisationgraph(const ResultSource& src, std::int32_t timeunit, const std::vector<std::uint32_t>& order);

// The display name of the alternative with active number a: "none" texts are the caller's.
std::string alternativedisplayname(const ResultSource& src, std::uint32_t a);
