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

// One data entry that feeds two coefficients: the economic partitioning of the hand systems
// (P1 makes 10 G1 and 5 G2 from 10 G3, shares 0.8 and 0.2, and emits 20 E1; P2 makes G3 and
// emits 1 E1), with one unit each of G1 and G2 demanded: s = (0.1, 0.2, 1.2), g1 = 3.6. The
// G3 input x = -10 of P1 is normal with sd 1 and its E1 emission y = 20 normal with sd 2; each
// enters two columns (0.8 x and 0.2 x), so s3 = -0.12 x and g1 = 0.12 y - 0.12 x: var(g1) =
// 0.12^2 (1 + 4) = 0.072 exactly (g1 is linear in x and y), where coefficients taken one by
// one would give (0.08^2 + 0.04^2)(1 + 4) = 0.04. var(s3) = 0.0144. The method C1 = E1 + 2 E2,
// C2 = 0.5 E1, normalised by 10 and 4, weighted 1 and 2: var(h1) = 0.072, var(h2) = 0.018,
// var(n1) = 0.00072, var(n2) = 0.001125, and the weighted index 0.35 g1 has 0.00882.
class SharedEntryProject : public AnalysisProject {
public:
    handsystems::Spread technology;
    handsystems::Spread intervention;

    SharedEntryProject()
    {
        tm = Tnummatrix::createempty();
        im = Tnummatrix::createempty();
        fm = Tnummatrix::createempty();
        cm = Tnummatrix::createempty();
        handsystems::partitioning(*this);
        fm.setelement(2, 1, 1);
        method();
        technology.set(3, 1, 1, 1);
        intervention.set(1, 1, 1, 2);
        in.tspread = technology.borrowed();
        in.ispread = intervention.borrowed();
    }
};
