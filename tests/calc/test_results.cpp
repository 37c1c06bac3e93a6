// Solving and the five result levels on small systems computed by hand.
#include "calc/results.h"

#include "calc/trans.h"
#include "numerics/errors.h"
#include "tests/calc/calcfixture.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct HandSystem {
    const char* name;
    std::function<void(CalcProject&)> setup;
    std::vector<std::vector<double>> a;   // expected technology matrix, row by row
    std::vector<double> s;                // scaling factors for alternative 1
    std::vector<double> g;                // inventory of E1, E2
};

// P1 makes G1 from 0.5 G2; P2 makes G2.
void chain(CalcProject& f)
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
void loop(CalcProject& f)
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
void wastetreatment(CalcProject& f)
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
void substitution(CalcProject& f)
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
void partitioning(CalcProject& f)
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
void hybrid(CalcProject& f)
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

const HandSystem systems[] = {
    {"chain", chain, {{1, 0}, {-0.5, 1}}, {1, 0.5}, {2.5, 1.5}},
    {"loop", loop, {{1, -0.5}, {-0.2, 1}}, {1 / 0.9, 0.2 / 0.9}, {1.2 / 0.9, 0}},
    {"waste treatment", wastetreatment, {{1, 0}, {0.3, -1}}, {1, 0.3}, {1.6, 0}},
    {"substitution", substitution, {{1, 0}, {1, 1}}, {1, -1}, {-3, 0}},
    {"economic partitioning", partitioning, {{10, 0, 0}, {0, 5, 0}, {-8, -2, 1}}, {0.1, 0, 0.8}, {2.4, 0}},
    {"hybrid", hybrid, {{1, -0.1}, {-0.5, 0.8}}, {1 / 0.9375, 0.625 / 0.9375}, {(1 + 3 * 0.625) / 0.9375, 0}},
};

struct Settings {
    std::int32_t solutionmethod;
    bool completeness;
};

}  // namespace

using Results = CalcFixture;

TEST(Tresults, HandComputedSystemsAgreeOnEveryLevelForEveryMethodAndCompleteness)
{
    const Settings settings[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};
    for (const HandSystem& system : systems) {
        for (const Settings& setting : settings) {
            SCOPED_TRACE(std::string(system.name) + ", method " + std::to_string(setting.solutionmethod) +
                         (setting.completeness ? ", full" : ", partial"));
            CalcProject f;
            system.setup(f);
            f.method();
            f.project.solutionmethod = setting.solutionmethod;
            f.project.completeness = setting.completeness;
            results->solve(1);
            ASSERT_EQ(results->solved, setting.solutionmethod == 2 ? 2 : 1);
            const Tnummatrix& a = trans->technologymatrix;
            ASSERT_EQ(a.usedrows, system.a.size());
            for (std::uint32_t i = 1; i <= system.a.size(); ++i)
                for (std::uint32_t j = 1; j <= system.a[i - 1].size(); ++j)
                    EXPECT_TRUE(near6(CalcProject::entry(a, i, j), system.a[i - 1][j - 1])) << "A(" << i << ", " << j << ")";
            for (std::uint32_t j = 1; j <= system.s.size(); ++j)
                EXPECT_TRUE(near6(CalcProject::element(results->scaling, j), system.s[j - 1])) << "s(" << j << ")";
            const double g1 = system.g[0], g2 = system.g[1];
            EXPECT_TRUE(near6(CalcProject::element(results->inventory, 1), g1));
            EXPECT_TRUE(near6(CalcProject::element(results->inventory, 2), g2));
            const double h1 = g1 + 2 * g2, h2 = 0.5 * g1;
            EXPECT_TRUE(near6(CalcProject::element(results->characterised, 1), h1));
            EXPECT_TRUE(near6(CalcProject::element(results->characterised, 2), h2));
            EXPECT_TRUE(near6(CalcProject::element(results->normalisationvalues, 1), 10));
            EXPECT_TRUE(near6(CalcProject::element(results->normalised, 1), h1 / 10));
            EXPECT_TRUE(near6(CalcProject::element(results->normalised, 2), h2 / 4));
            EXPECT_TRUE(near6(results->weightedindex, h1 / 10 + 2 * h2 / 4));
            EXPECT_TRUE(near6(CalcProject::element(results->weightedindexvector, 1), h1 / 10 + 2 * h2 / 4));
            results->computesupply();
            EXPECT_LT(results->residualnorm(), 1e-6);
        }
    }
}
