// Monte Carlo runs: zero-width distributions reproduce the deterministic results, seeded runs
// repeat, the moments of many draws match their distributions, failed runs are counted.
#include "calc/uncertain.h"

#include "calc/derivatives.h"
#include "calc/trans.h"
#include "numerics/errors.h"
#include "numerics/random.h"
#include "tests/calc/calcfixture.h"
#include "tests/calc/handsystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace handsystems;

namespace {

// A hybrid system with a partitioned process, a substitution, a total set and two alternatives:
// every sampler and every block of the calculation has something to do. P1 makes G1 and
// 0.5 G2, which counts as 2 G3 each; P2 makes 5 G4 and 10 G5 from 10 G3 and 0.4 of I1, shared
// out over its two outputs; P3 makes G3 from 0.1 G1; I1 uses 0.2 of itself and 0.1 G1.
struct Whole : CalcProject {
    // One store of distributions for each data matrix. The constructor hands their borrowed()
    // views to the project while they are still empty, and everywhere() fills them later, so they
    // are members that live as long as the project rather than locals of the constructor.
    Spread st, si, sh, sit, sii, sih, sc, stot;

    // The blocks, methods and rates chosen here give a square system of five rows (G1, G3 with G2
    // on it, G4, G5, I1) and five columns (P1, P2a, P2b, P3, I1). It must stay square and regular,
    // since the Monte Carlo runs solve with the normal inverse.
    Whole()
    {
        lists(5, 2, 3, 2, 1);
        // The blocks that tie industries to processes have to be on, or the entries of hm and ihm
        // would have no place in the system and their samplers nothing to show.
        in.blockA12 = in.blockA21 = in.blockA22 = true;
        in.allocationmethod = {3, 4, 1};
        // G2 has no row of its own: the 0.5 G2 of P1 is entered on the row of G3 as 0.5 x 2 = 1,
        // so one entry of the system comes from a datum multiplied by a rate.
        in.equivalentflow = {0, 3, 0, 0, 0};
        in.exchangerate = {1, 2, 1, 1, 1};
        tm.setelement(1, 1, 1);
        tm.setelement(2, 1, 0.5);
        tm.setelement(4, 2, 5);
        tm.setelement(5, 2, 10);
        tm.setelement(3, 2, -10);
        tm.setelement(3, 3, 1);
        tm.setelement(1, 3, -0.1);
        // Inputs and emissions of P2 are split by factors that differ per item. The 10 G3 become 8
        // for P2a and 2 for P2b, the 20 E1 become 16 and 4, but the 0.4 of I1 is halved to 0.2 and
        // 0.2. Each output has factor 1 in its own column only.
        factors = {{{'G', 4, 2, 1}, 1}, {{'G', 5, 2, 2}, 1}, {{'G', 3, 2, 1}, 0.8F}, {{'G', 3, 2, 2}, 0.2F},
                   {{'E', 1, 2, 1}, 0.8F}, {{'E', 1, 2, 2}, 0.2F}, {{'I', 1, 2, 1}, 0.5F}, {{'I', 1, 2, 2}, 0.5F}};
        im.setelement(1, 1, 1);
        im.setelement(1, 2, 20);
        im.setelement(2, 3, 1);
        hm.setelement(1, 2, -0.4);
        itm.setelement(1, 1, 0.2);
        ihm.setelement(1, 1, -0.1);
        iim.setelement(2, 1, 3);
        fm.setelement(1, 1, 1);
        // Two units of G4 need P2a at 2 / 5 = 0.4, which takes 3.2 G3 and 0.08 of I1, so I1 runs
        // at 0.08 / 0.8 = 0.1. P1 and P3 then settle at 0.3 and 2.9: 0.3 + 2.9 = 3.2 G3, and 0.3 -
        // 0.29 - 0.01 = 0 G1. Alternative 2 thus uses every column but P2b.
        fm.setelement(4, 2, 2);
        method();
        in.totalset = 1;
        tot.setelement(1, 1, 5);
        tot.setelement(2, 1, 2);
        in.tspread = st.borrowed();
        in.ispread = si.borrowed();
        in.hspread = sh.borrowed();
        in.industrytspread = sit.borrowed();
        in.industryispread = sii.borrowed();
        in.industryhspread = sih.borrowed();
        in.cspread = sc.borrowed();
        in.totspread = stot.borrowed();
    }

    // Every entry gets a distribution of the given kind and dispersion.
    void everywhere(std::uint32_t kind, float a)
    {
        auto spread = [&](Spread& s, const Tnummatrix& values) {
            // Only stored entries are visited, so a cell that is zero in the data gets no
            // distribution and has to stay zero in every draw. The entries must be set before this
            // is called.
            values.forEachEntry([&](std::uint32_t r, std::uint32_t k, long double) { s.set(r, k, kind, a); });
        };
        spread(st, tm), spread(si, im), spread(sh, hm), spread(sit, itm), spread(sii, iim), spread(sih, ihm);
        spread(sc, cm), spread(stot, tot);
        // The weights of the two categories are no matrix and have no Spread: kind and dispersion
        // go into two parallel vectors, one position per category.
        in.familyweightsdistr = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(kind)};
        in.familyweightsunc = {a, a};
    }
};

// Gives the runs for all alternatives their demands, one column per active alternative. It needs a
// dimensioned trans and an existing uncertaintrans. It works through trans->finaldemand and leaves
// the demand of the last alternative there, so a test that runs a single alternative afterwards
// has to set that demand again.
void filldemands()
{
    for (std::uint32_t p = 1; p <= trans->activealternatives; ++p) {
        trans->setfinaldemand(p);
        for (std::uint32_t r = 1; r <= trans->rows; ++r)
            uncertaintrans->demands.setelement(r, p, trans->finaldemand.getelement(r));
    }
}

}  // namespace

// With no width a draw can only be the data themselves, so every level of both kinds of run must
// equal the ordinary calculation. This checks the whole route of a run, allocation, substitution
// and industries included, without any statistics.
TEST(Tuncertainresults, ZeroWidthDistributionsReproduceTheDeterministicResults)
{
    for (const std::uint32_t kind : {0U, 1U, 4U}) {
        SCOPED_TRACE(kind);
        Whole f;
        f.everywhere(kind, 0);
        results->solve(2);
        ASSERT_EQ(results->solved, 1);
        // The sampler can only be made after solve(), because its constructor refuses a system
        // that has not been dimensioned. The runs below reach it through the global
        // uncertaintrans.
        const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
        Tuncertainresults run;
        Talluncertainresults all;
        filldemands();
        // The single run takes its demand from trans, the run for all alternatives from the
        // columns that filldemands() wrote. Both must concern alternative 2 to be comparable with
        // the results of solve(2).
        trans->setfinaldemand(2);
        // The argument is the level up to which a run calculates: 1 gives the scaling factors, 2
        // adds the inventory, 3 the characterised results, and 5 goes on to the weighted index.
        ASSERT_TRUE(run.montecarlorun(5));
        ASSERT_TRUE(all.montecarlorun(5));
        for (std::uint32_t j = 1; j <= trans->columns; ++j) {
            EXPECT_TRUE(near6(CalcProject::element(run.scaling, j), CalcProject::element(results->scaling, j))) << "s" << j;
            EXPECT_TRUE(near6(CalcProject::entry(all.scaling, j, 2), CalcProject::element(results->scaling, j))) << "s" << j;
        }
        for (std::uint32_t e = 1; e <= 2; ++e) {
            EXPECT_TRUE(near6(CalcProject::element(run.inventory, e), CalcProject::element(results->inventory, e)));
            EXPECT_TRUE(near6(CalcProject::entry(all.inventory, e, 2), CalcProject::element(results->inventory, e)));
        }
        for (std::uint32_t c = 1; c <= 2; ++c) {
            EXPECT_TRUE(near6(CalcProject::element(run.characterised, c), CalcProject::element(results->characterised, c)));
            EXPECT_TRUE(near6(CalcProject::element(run.normalisationvalues, c), CalcProject::element(results->normalisationvalues, c)));
            // The normalisation values do not depend on the demand, so the run for all
            // alternatives holds one vector of them and not a column per alternative.
            EXPECT_TRUE(near6(CalcProject::element(all.normalisationvalues, c), CalcProject::element(results->normalisationvalues, c)));
            EXPECT_TRUE(near6(CalcProject::element(run.normalised, c), CalcProject::element(results->normalised, c)));
            EXPECT_TRUE(near6(CalcProject::entry(all.normalised, c, 2), CalcProject::element(results->normalised, c)));
        }
        EXPECT_TRUE(near6(run.weightedindex, results->weightedindex));
        EXPECT_TRUE(near6(CalcProject::element(all.weightedindex, 2), results->weightedindex));
        // The other alternative in the same run is the deterministic one too.
        const float w2 = results->weightedindex;
        // This overwrites results with alternative 1, which is why the index of alternative 2 was
        // copied first. The object of all alternatives keeps its own values and can still be
        // compared.
        results->solve(1);
        // The two alternatives must differ here, or the next check would also pass if both columns
        // held the same alternative.
        EXPECT_NE(results->weightedindex, w2);
        EXPECT_TRUE(near6(CalcProject::element(all.weightedindex, 1), results->weightedindex));
        // The sampler's member is the matrix of trans.
        uncertaintrans->sampletechnologymatrix();
        // The loop below visits only the entries of the unsampled matrix, so an extra entry in the
        // sample would escape it. Equal counts rule that out.
        EXPECT_EQ(uncertaintrans->technologymatrix.countnonzero(), trans->technologymatrix.countnonzero());
        trans->technologymatrix.forEachEntry([](std::uint32_t r, std::uint32_t c, long double v) {
            EXPECT_TRUE(near6(uncertaintrans->technologymatrix.getelement(r, c), v)) << r << ", " << c;
        });
    }
}

TEST(Tuncertainresults, SeededRunsRepeatAndAllAlternativesShareOneDraw)
{
    Whole f;
    f.everywhere(1, 0.01F);
    results->solve(1);
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    filldemands();
    trans->setfinaldemand(1);
    // Seeds the generator and starts with a fresh run object, so that the outcome depends on the
    // seed alone. Two values are stored per run, which puts the weighted indices at positions 0,
    // 2, 4 and so on.
    auto series = [](std::uint64_t seed) {
        seedrandom(seed);
        Tuncertainresults run;
        std::vector<float> values;
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(run.montecarlorun(5));
            values.push_back(run.weightedindex);
            values.push_back(static_cast<float>(run.scaling.getelement(2)));
        }
        return values;
    };
    const std::vector<float> first = series(7);
    EXPECT_EQ(series(7), first);
    EXPECT_NE(series(8), first);
    // These are the weighted indices of the first and the second run: within one seeded series
    // each run has to draw anew.
    EXPECT_NE(first[0], first[2]);

    // Alternative 2 is 2 units of G4, made only by P2: with one draw for both alternatives,
    // a first alternative of 4 units of G4 doubles every result of the second.
    f.fm.setelement(4, 1, 4);
    // Together with the line above this turns alternative 1 from 1 G1 into 4 G4. Only the demand
    // changes, so the system needs no new solve(), but the demand columns must be filled again.
    f.fm.setelement(1, 1, 0);
    filldemands();
    Talluncertainresults all;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(all.montecarlorun(3));
        // The factor of 2 holds because the results are linear in the demand for a fixed matrix: 4
        // G4 against 2 G4. Had each alternative its own draw, the matrices would differ and the
        // ratio would wander from run to run.
        for (std::uint32_t j = 1; j <= trans->columns; ++j)
            EXPECT_TRUE(near6(CalcProject::entry(all.scaling, j, 1), 2 * CalcProject::entry(all.scaling, j, 2)));
        EXPECT_TRUE(near6(CalcProject::entry(all.characterised, 1, 1), 2 * CalcProject::entry(all.characterised, 1, 2)));
    }
}

// The uncertainty window's Matrices tab: it draws a matrix N times and reads the sampled copy
// element by element over the sizes of the matrix of trans, for sums and sums of squares.
TEST(Tuncertaintrans, SampledCopiesHaveTheLayoutOfTransAndTheMomentsOfTheVarianceStores)
{
    Whole f;
    f.everywhere(2, 0.2F);   // uniform of width 0.2 on every entry
    results->solve(1);
    // The variance matrices supply the expected spread. A uniform width of 0.2 has variance 0.2 x
    // 0.2 / 12 = 0.0033; an entry that carries a factor has it times the square of that factor, so
    // the G2 of P1, entered at rate 2, has 4 x 0.0033 = 0.0133.
    trans->buildtechnologyvariance();
    trans->buildinterventionvariance();
    trans->buildcharacterisationvariance();
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    // Pairs each sampler with the matrix it fills and with its expected mean and variance. The
    // matrices are held by reference, so the loop sees the values of the latest draw without
    // fetching the matrix again.
    struct Matrix {
        const char* name;
        void (Tuncertaintrans::*sample)();
        const Tnummatrix& sampled;
        const Tnummatrix& baseline;
        const Tnummatrix& variance;
    };
    const Matrix matrices[] = {
        {"A", &Tuncertaintrans::sampletechnologymatrix, uncertaintrans->technologymatrix, trans->technologymatrix,
         trans->technologyvariance},
        {"B", &Tuncertaintrans::sampleinterventionmatrix, uncertaintrans->interventionmatrix,
         trans->interventionmatrix, trans->interventionvariance},
        {"Q", &Tuncertaintrans::samplecharacterisationmatrix, uncertaintrans->characterisationmatrix,
         trans->characterisationmatrix, trans->characterisationvariance},
    };
    const int runs = 4000;
    // A fixed seed makes the statistical checks repeatable: they pass or fail the same way each
    // time.
    seedrandom(5);
    for (const Matrix& m : matrices) {
        SCOPED_TRACE(m.name);
        const std::uint32_t rows = m.baseline.usedrows, columns = m.baseline.usedcolumns;
        // Both sums are stored row by row with indices from 0, while the matrices count from 1: in
        // a matrix of 5 columns, element (2, 3) is at 1 x 5 + 3 - 1 = 7. Widening rows first keeps
        // the product out of 32 bits.
        std::vector<double> sum(std::size_t{rows} * columns), squares(sum.size());
        for (int r = 0; r < runs; ++r) {
            (uncertaintrans->*m.sample)();
            // Checked after every draw and with ASSERT, because the loops read the sample over the
            // sizes of the unsampled matrix.
            ASSERT_EQ(m.sampled.usedrows, rows);
            ASSERT_EQ(m.sampled.usedcolumns, columns);
            for (std::uint32_t i = 1; i <= rows; ++i)
                for (std::uint32_t j = 1; j <= columns; ++j) {
                    const auto x = static_cast<double>(m.sampled.getelement(i, j));
                    sum[(i - 1) * columns + j - 1] += x;
                    squares[(i - 1) * columns + j - 1] += x * x;
                }
        }
        for (std::uint32_t i = 1; i <= rows; ++i)
            for (std::uint32_t j = 1; j <= columns; ++j) {
                const double mean = sum[(i - 1) * columns + j - 1] / runs;
                // The unbiased variance from the two running sums. For the values 1 and 3 the
                // squares add up to 10 and the mean is 2, giving (10 - 2 x 4) / 1 = 2.
                const double variance = (squares[(i - 1) * columns + j - 1] - runs * mean * mean) / (runs - 1);
                const auto expectedmean = static_cast<double>(CalcProject::entry(m.baseline, i, j));
                const auto expectedvariance = static_cast<double>(CalcProject::entry(m.variance, i, j));
                // Five standard errors of the mean are allowed: for a variance of 0.0033 and 4000
                // runs that is 5 x 0.00091 = 0.0046. The small relative term leaves room for
                // rounding where the variance is 0.
                EXPECT_NEAR(mean, expectedmean, 5 * std::sqrt(expectedvariance / runs) + 1e-6 * std::fabs(expectedmean))
                    << "(" << i << ", " << j << ")";
                // For a single uniform entry the relative standard error of the variance is about
                // sqrt(0.8 / 4000) = 1.4 %, so 10 % is a wide margin. The constant term serves
                // entries whose expected variance is 0.
                EXPECT_NEAR(variance, expectedvariance, 0.1 * expectedvariance + 1e-9) << "(" << i << ", " << j << ")";
            }
    }
}

// One draw serves every alternative: a run for all of them and a run for one, on the same
// seed, agree column by column, also for an alternative whose demand trans does not hold.
TEST(Talluncertainresults, ARunForAllAlternativesIsTheRunOfEachOnTheSameDraw)
{
    Whole f;
    f.everywhere(2, 0.3F);
    results->solve(1);
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    filldemands();
    // trans holds alternative 1 throughout the loop, so the run for alternative 2 must find its
    // demand elsewhere, in the columns of filldemands().
    trans->setfinaldemand(1);
    Talluncertainresults all;
    Tuncertainresults run;
    for (const std::uint64_t seed : {3U, 4U}) {
        seedrandom(seed);
        ASSERT_TRUE(all.montecarlorun(5));
        for (std::uint32_t a = 1; a <= 2; ++a) {
            SCOPED_TRACE("alternative " + std::to_string(a));
            // Seeding again before every single run replays the numbers that the run for all
            // alternatives used. The comparison therefore also requires both kinds of run to draw
            // their entries in the same order.
            seedrandom(seed);
            ASSERT_TRUE(run.montecarlorun(a, 5));
            for (std::uint32_t j = 1; j <= trans->columns; ++j)
                EXPECT_TRUE(near6(CalcProject::entry(all.scaling, j, a), CalcProject::element(run.scaling, j))) << "s" << j;
            for (std::uint32_t c = 1; c <= 2; ++c)
                EXPECT_TRUE(near6(CalcProject::entry(all.normalised, c, a), CalcProject::element(run.normalised, c)));
            EXPECT_TRUE(near6(CalcProject::element(all.weightedindex, a), run.weightedindex));
        }
    }
    EXPECT_NE(CalcProject::element(all.weightedindex, 1), CalcProject::element(all.weightedindex, 2));
    // Alternatives are numbered from 1 to the number of active ones, here 2, so 0 and 3 lie just
    // outside at either end.
    EXPECT_THROW(run.montecarlorun(0U, 5), ERangeError);
    EXPECT_THROW(run.montecarlorun(3U, 5), ERangeError);
    // The analyses store the time per run beside the results; a new calculation clears it.
    results->montecarlotime = 0.25F;
    results->clear();
    EXPECT_EQ(results->montecarlotime, 0.0F);
}

// Small draws are solved by refinement on the factors of the unsampled system, large ones by
// a factorisation of their own: either way the scaling factors solve the draw.
TEST(Tuncertainresults, EveryRunSolvesItsOwnDraw)
{
    // The width is absolute: with 4, an entry of 1 is drawn between -1 and 3, so signs may turn
    // and some draws may have no usable solution, while 0.002 hardly moves the system.
    for (const float width : {0.002F, 0.5F, 4.0F}) {
        SCOPED_TRACE(width);
        Whole f;
        f.everywhere(2, width);
        results->solve(1);
        const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
        // Gives access to the matrix of the latest draw, so that the solution can be checked
        // against the very system it belongs to and not against the unsampled one.
        calc::detail::RunSystem& system = uncertaintrans->system();
        Tuncertainresults run;
        seedrandom(11);
        for (int k = 0; k < 20; ++k) {
            // A failed run has no solution to check. The count after the loop makes sure that not
            // all twenty went this way, which would leave nothing tested.
            if (!run.montecarlorun(1)) continue;
            std::vector<double> s(trans->columns), supply(trans->rows);
            for (std::uint32_t j = 1; j <= trans->columns; ++j) s[j - 1] = static_cast<double>(run.scaling.getelement(j));
            system.a.multiply(system.avalues, s, supply);
            // The error allowed has to grow with the numbers in the product. The scale starts at
            // the largest coefficient and is raised by scaling factors above 1 in size: a
            // coefficient of 10 and a factor of 2.9 give 29, and so a tolerance of 0.00029.
            double size = 0;
            for (std::size_t i = 0; i < system.avalues.size(); ++i) size = std::max(size, std::fabs(system.avalues[i]));
            for (const double x : s) size = std::max(size, std::fabs(x) * size);
            for (std::uint32_t i = 1; i <= trans->rows; ++i)
                EXPECT_NEAR(supply[i - 1], static_cast<double>(trans->finaldemand.getelement(i)), 1e-5 * size) << "row " << i;
        }
        EXPECT_LT(run.failedruns, 20U);
    }
}

// A run up to level 2 replaces the scaling factors and the inventory and nothing else. Results of
// higher levels stay from the earlier run, so a caller must not read them as belonging to the
// latest draw.
TEST(Tuncertainresults, ARunLeavesTheLevelsAboveItsOwnAsTheyWere)
{
    Whole f;
    f.everywhere(2, 0.1F);
    results->solve(1);
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    Tuncertainresults run;
    ASSERT_TRUE(run.montecarlorun(5));
    // Values are copied, since the second run writes into the same object.
    const long double s1 = run.scaling.getelement(1), g1 = run.inventory.getelement(1);
    const long double h1 = run.characterised.getelement(1), n1 = run.normalised.getelement(1);
    const long double nv = run.normalisationvalues.getelement(1);
    const float w = run.weightedindex;
    ASSERT_TRUE(run.montecarlorun(2));
    EXPECT_NE(run.scaling.getelement(1), s1);
    EXPECT_NE(run.inventory.getelement(1), g1);
    EXPECT_EQ(run.characterised.getelement(1), h1);
    EXPECT_EQ(run.normalisationvalues.getelement(1), nv);
    EXPECT_EQ(run.normalised.getelement(1), n1);
    EXPECT_EQ(run.weightedindex, w);
    // Level 5 is the highest; a level beyond it is an error of the caller and raises instead of
    // counting as a failed run.
    EXPECT_THROW(run.montecarlorun(6), EInvalidArgument);
}

// One process making one unit of G1 and emitting b of E1: the inventory is the draw itself.
TEST(Tuncertainresults, MomentsOfSeededRunsOnOneByOneMatchTheDistribution)
{
    // Here a is the dispersion and b the intervention in the data; low and high bound every single
    // draw, with infinity where the distribution has no limit.
    struct Case {
        const char* name;
        std::uint32_t kind;
        float a, b;
        double mean, variance, low, high;
    };
    const double inf = HUGE_VAL;
    // The dispersion means something else per kind. For the normal it is the standard deviation
    // (0.5 gives 0.25), for the uniform and triangular the full width (2 about 10 gives 9 to 11,
    // with variances 4 / 12 and 4 / 24), for the lognormal the deviation of the logarithm:
    // (exp(0.09) - 1) x 16 = 1.51. A negative value keeps its sign and its mean.
    const Case cases[] = {
        {"normal", 1, 0.5F, 3, 3, 0.25, -inf, inf},
        {"normal about 0", 1, 1, 0, 0, 1, -inf, inf},
        {"uniform", 2, 2, 10, 10, 1.0 / 3, 9, 11},
        {"triangular", 3, 2, 10, 10, 1.0 / 6, 9, 11},
        {"lognormal of a negative value", 4, 0.3F, -4, -4, (std::exp(0.09) - 1) * 16, -inf, 0},
    };
    const int runs = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalcProject f;
        f.lists(1, 1, 1);
        f.tm.setelement(1, 1, 1);
        // With b = 0 the data hold no entry at all, and the draw has to come from the distribution
        // alone.
        if (c.b != 0) f.im.setelement(1, 1, c.b);
        f.fm.setelement(1, 1, 1);
        Spread spread;
        spread.set(1, 1, c.kind, c.a);
        f.in.ispread = spread.borrowed();
        results->solve(1);
        const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
        Tuncertainresults run;
        seedrandom(2024);
        double sum = 0, squares = 0, low = inf, high = -inf;
        for (int k = 0; k < runs; ++k) {
            // P1 has to make exactly the 1 G1 demanded, so its scaling factor is 1 and the
            // inventory at level 2 equals the drawn intervention.
            ASSERT_TRUE(run.montecarlorun(2));
            const double x = static_cast<double>(run.inventory.getelement(1));
            sum += x;
            squares += x * x;
            low = std::min(low, x);
            high = std::max(high, x);
        }
        const double mean = sum / runs;
        const double variance = (squares - runs * mean * mean) / (runs - 1);
        // Four standard errors: for the first case 4 x sqrt(0.25 / 20000) = 0.014.
        EXPECT_NEAR(mean, c.mean, 4 * std::sqrt(c.variance / runs));
        EXPECT_NEAR(variance, c.variance, 0.05 * c.variance);
        EXPECT_GE(low, c.low);
        EXPECT_LE(high, c.high);
    }
}

TEST(Tuncertainresults, CountsARunThatCannotBeSolvedAndKeepsNothingOfIt)
{
    // Two processes making G1 and G2 in the same ratio: A is singular in every draw.
    CalcProject f;
    proportional(f);
    // The layout comes first, as the matrix and the demand are placed on the rows and columns it
    // sets up.
    trans->dimension();
    trans->buildtechnologymatrix();
    trans->setfinaldemand(1);
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    filldemands();
    Tuncertainresults run;
    Talluncertainresults all;
    // Two runs show that the count adds up over the runs of one object and that a failure does not
    // stop the next run.
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(run.montecarlorun(5));
        EXPECT_FALSE(all.montecarlorun(5));
    }
    EXPECT_EQ(run.failedruns, 2U);
    EXPECT_EQ(all.failedruns, 2U);
    // No run of these objects ever succeeded, so their vectors and matrices still have size 0 and
    // the single index is 0.
    EXPECT_EQ(run.scaling.length, 0U);
    EXPECT_EQ(run.weightedindex, 0.0F);
    EXPECT_EQ(all.scaling.usedcolumns, 0U);
    EXPECT_EQ(all.weightedindex.length, 0U);
}

// The library refuses the draw; the message names the entry, which a bare "Invalid argument"
// left the user to find among thousands.
TEST(Tuncertainresults, ANegativeDispersionRaisesNamingTheEntryAndIsNoFailedRun)
{
    struct Case {
        bool technology;   // else the intervention
        std::uint32_t kind;
        const char* says;
    };
    const Case cases[] = {{true, 1, "Monte Carlo runs cannot draw the technology coefficient of [G1] in [P1]: its "
                                    "distribution N(-0.5) has a negative or undefined dispersion. Correct its uncertainty."},
                          {false, 2, "Monte Carlo runs cannot draw the intervention of [E1] in [P1]: its "
                                     "distribution U(-0.5) has a negative or undefined dispersion. Correct its uncertainty."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        CalcProject f;
        f.lists(1, 1, 1);
        f.tm.setelement(1, 1, 2);
        f.im.setelement(1, 1, 1);
        f.fm.setelement(1, 1, 1);
        Spread spread;
        spread.set(1, 1, c.kind, -0.5F);
        (c.technology ? f.in.tspread : f.in.ispread) = spread.borrowed();
        // The ordinary calculation draws nothing and accepts the data; the bad dispersion only
        // shows once a run samples it.
        results->solve(1);
        const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
        Tuncertainresults run;
        try {
            run.montecarlorun(2);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidArgument& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
        // A mistake in the data is kept apart from a draw that cannot be solved: it raises and
        // leaves the count at 0.
        EXPECT_EQ(run.failedruns, 0U);
    }
}

// Every run solves its changed system with the normal inverse. A system with more columns than
// rows, or more rows than columns once the runs leave out the empty ones, or a square one that
// is singular, is refused in words before any run; an empty row that "When necessary" leaves
// out, as the results do, is solved, and so is a regular system solved by the pseudo-inverse
// chosen. On every system the pseudo-inverse solved, the first-order figures say that they
// follow the normal-inverse formula.
TEST(checkrunsystem, RefusesASystemOnlyThePseudoInverseSolvesAndNoOther)
{
    // Makes a setup that extends the chain of two flows to the given number. A third flow has no
    // entry in any process and so forms an empty row. The number is captured by value, because the
    // setup is called long after chainwith has returned.
    const auto chainwith = [](std::uint32_t flows) {
        return [flows](CalcProject& f) {
            chain(f);
            f.in.economicflows = flows;
        };
    };
    struct Case {
        const char* name;
        std::function<void(CalcProject&)> setup;
        // As the case names show, 0 never leaves out empty rows, 1 always does and 2 does when
        // necessary.
        std::int32_t skipempty;
        const char* says;   // empty: the runs solve it, to s = (1, 0.5) of the chain
        std::int32_t solutionmethod = 3;
    };
    const Case cases[] = {
        {"two processes make G1", [](CalcProject& f) {
             f.lists(1, 1, 2);
             f.tm.setelement(1, 1, 1);
             f.tm.setelement(1, 2, 1);
             f.fm.setelement(1, 1, 1);
         }, 0, "more processes than flows (2 process columns, 1 flow row)."},
        {"P1 uses G3, which no process makes", [](CalcProject& f) {
             chain(f);
             f.in.economicflows = 3;
             // This entry makes the row of G3 not empty, so even skipempty 1 keeps it and three
             // rows face two columns.
             f.tm.setelement(3, 1, -0.1);
         }, 1, "more flows than processes (2 process columns, 3 flow rows)."},
        {"G3 in no process, never left out", chainwith(3), 0, "more flows than processes (2 process columns, 3 flow rows)."},
        {"G3 in no process, left out when necessary", chainwith(3), 2, ""},
        {"G3 in no process, always left out", chainwith(3), 1, ""},
        {"the chain", chainwith(2), 0, ""},
        {"the chain by the pseudo-inverse", chainwith(2), 0, "", 2},
        {"both processes make G1 and G2 in the same proportion", proportional, 0,
         ": its technology matrix is singular (2 process columns, 2 flow rows), so the normal inverse has no solution. "
         "Only the pseudo-inverse solves such a system, but every run solves its changed system with the normal inverse. "
         "Allocate the multi-functional processes, give each flow one process that makes it, and cut off the flows "
         "that no process makes (the Diagnosis page of the inventory results lists them)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalcProject f;
        c.setup(f);
        f.project.solutionmethod = c.solutionmethod;
        f.project.skipempty = c.skipempty;
        results->solve(1);
        ASSERT_NE(results->solved, 0);
        // solved is 1 when the normal inverse gave the results; for any other solution the note on
        // the first-order figures must appear.
        EXPECT_EQ(firstordernote().empty(), results->solved == 1);
        if (*c.says != 0) {
            try {
                checkrunsystem(SystemRuns::montecarlo);
                ADD_FAILURE() << "not refused";
            } catch (const ERectangularSystem& e) {
                EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            }
            // A refused system gets no runs: the checks below are for the systems that are
            // accepted.
            continue;
        }
        EXPECT_NO_THROW(checkrunsystem(SystemRuns::montecarlo));
        const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
        Tuncertainresults run;
        // No entry has a distribution here, so one run up to level 1 must return the scaling
        // factors of the chain itself, also where an empty row was left out or the pseudo-inverse
        // gave the results.
        ASSERT_TRUE(run.montecarlorun(1));
        EXPECT_TRUE(near6(CalcProject::element(run.scaling, 1), 1));
        EXPECT_TRUE(near6(CalcProject::element(run.scaling, 2), 0.5));
    }
}

TEST(checkrunsystem, SaysWhyAndWhatToDoInTheWordsOfItsAnalysis)
{
    CalcProject f;
    f.lists(1, 1, 2);
    f.tm.setelement(1, 1, 1);
    f.tm.setelement(1, 2, 1);
    f.fm.setelement(1, 1, 1);
    f.project.solutionmethod = 3;
    results->solve(1);
    // The reason and the advice are common to both analyses. Only the opening words and the place
    // where the analytical method is found differ, and the whole message is compared, so any
    // change of wording has to be made here too.
    const std::string why = ": it has more processes than flows (2 process columns, 1 flow row). Only the pseudo-inverse "
                            "solves such a system, but every run solves its changed system with the normal inverse, which "
                            "needs one process for each flow. Allocate the multi-functional processes and leave one "
                            "process for each flow. The analytical method";
    const std::string firstorder = " gives first-order figures of the normal-inverse formula, which may be wrong for such "
                                   "a system.";
    const std::pair<SystemRuns, std::string> cases[] = {
        {SystemRuns::montecarlo, "Monte Carlo runs cannot solve this system" + why + " of the uncertainty analysis" + firstorder},
        {SystemRuns::perturbation,
         "The numerical method cannot perturb the technology matrix of this system" + why + " (Settings)" + firstorder}};
    for (const auto& [runs, says] : cases) {
        try {
            checkrunsystem(runs);
            ADD_FAILURE() << "not refused";
        } catch (const ERectangularSystem& e) {
            EXPECT_EQ(std::string(e.what()), says);
        }
    }
}

TEST(Tuncertaintrans, NeedsADimensionedSystemAndAnObjectToRunOn)
{
    CalcProject f;
    // The project has no lists and trans was never dimensioned, so there are no sizes to set up
    // the sampler with.
    EXPECT_THROW({ Tuncertaintrans object; }, ENotExecuted);
    Tuncertainresults run;
    // A results object can be made without a sampler; it is the run that needs one and raises.
    EXPECT_THROW(run.montecarlorun(1), ENotExecuted);
}
