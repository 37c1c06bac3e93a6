// tests/uncertainty/uncertaintyfixture.h: the small system of the analysis tests with spread on
// three entries, worked out by hand. A = [[1, 0], [-0.5, 1]] with A(2,1) normal, sd 0.05;
// B = [[2, 4], [1, 0]] with B(1,1) normal, sd 0.2 and B(1,2) normal, sd 0.8. Alternative 1
// (one unit of G1): s = (1, 0.5), g = (4, 1). First order: Z = B A^-1 = [[4, 4], [1, 0]],
// u = (0, s1^2 0.05^2) = (0, 0.0025), so var(g1) = 4^2 0.0025 + 1 0.04 + 0.25 0.64 = 0.24 and
// var(g2) = 0. Alternative 2 (one unit of G2, when asked for): s = (0, 1), g = (4, 0),
// var(g1) = 0.64.
#pragma once

#include "tests/analysis/analysisfixture.h"
#include "tests/calc/handsystems.h"

class UncertainProject : public AnalysisProject {
public:
    handsystems::Spread technology;
    handsystems::Spread intervention;

    explicit UncertainProject(float sdA = 0.05F, float sdB11 = 0.2F, float sdB12 = 0.8F)
    {
        technology.set(2, 1, 1, sdA);
        intervention.set(1, 1, 1, sdB11);
        intervention.set(1, 2, 1, sdB12);
        in.tspread = technology.borrowed();
        in.ispread = intervention.borrowed();
    }
};
