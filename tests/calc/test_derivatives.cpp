// Derivatives of the five result levels against central finite differences of an independent
// dense computation in extended precision, and the variance inputs against values by hand.
#include "calc/derivatives.h"

#include "calc/projectinput.h"
#include "calc/trans.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "numerics/errors.h"
#include "tests/calc/calcfixture.h"
#include "tests/calc/handsystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace handsystems;

namespace {

using Matrix = std::vector<std::vector<long double>>;
using Vector = std::vector<long double>;

// How the family normalises: its own values, its own values with one of them 0, a total set.
enum class Family { own, zerovalue, totalset };

// Has to run before solve, since it sets the normalisation input. zerovalue makes the first
// normalisation value 0 and keeps 4 for the second; totalset selects set 1 with totals (5, 2),
// from which the normalisation values follow as Q T.
void family(CalcProject& f, Family kind)
{
    f.method();
    if (kind == Family::zerovalue) f.in.familytotals = {0, 4};
    if (kind == Family::totalset) {
        f.in.totalset = 1;
        f.tot.setelement(1, 1, 5);
        f.tot.setelement(2, 1, 2);
    }
}

// Turns the 1-based entries of a sparse matrix into 0-based rows of a full one; a position without
// an entry stays 0.
Matrix dense(const Tnummatrix& m, std::uint32_t rows, std::uint32_t columns)
{
    Matrix d(rows, Vector(columns, 0));
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        // An entry outside the requested size is dropped; without the test it would be written
        // past the end of d.
        if (i <= rows && j <= columns) d[i - 1][j - 1] = v;
    });
    return d;
}

// A vector shorter than n, such as totals that were not filled in, is padded with zeros.
Vector dense(const Tnumvector& v, std::uint32_t n)
{
    Vector d(n, 0);
    for (std::uint32_t i = 1; i <= n && i <= v.length; ++i) d[i - 1] = v.getelement(i);
    return d;
}

// The parameters of the system as trans holds them, and its levels computed from them.
struct Reference {
    // A s = f gives the scaling factors, B the interventions and Q the characterisation factors. T
    // is used if totalset is true, otherwise Nown; W holds the weights.
    Matrix A, B, Q;
    Vector f, T, Nown, W;
    bool totalset = false;

    // The five levels are s, g, h, n and w. N, the divisor between h and n, is kept beside them
    // but is not a level of its own.
    struct Levels {
        Vector s, g, h, N, n;
        long double w = 0;
    };

    // Call it after solve: it copies the system as trans holds it then, so the row and column
    // numbers agree with those the derivative routines take. The normalisation values come from
    // results instead.
    static Reference fromtrans()
    {
        const Ttrans& t = *trans;
        const std::uint32_t flows = t.input.environmentalflows;
        Reference r;
        r.A = dense(t.technologymatrix, t.rows, t.columns);
        r.B = dense(t.interventionmatrix, flows, t.columns);
        r.Q = dense(t.characterisationmatrix, t.categories, flows);
        r.f = dense(t.finaldemand, t.rows);
        r.T = dense(t.normalisationtotals, flows);
        r.W = dense(t.weights, t.categories);
        r.totalset = t.input.totalset != 0;
        r.Nown = dense(results->normalisationvalues, t.categories);
        return r;
    }

    // Computes the whole chain from the parameters: s from A s = f, g = B s, h = Q g, n = h / N
    // and w as the sum of W n. A must be square and regular. The elimination works on copies, so
    // the reference itself stays unchanged.
    Levels levels() const
    {
        Levels l;
        const std::size_t n = A.size();
        Matrix m = A;
        Vector b = f;
        for (std::size_t p = 0; p < n; ++p) {   // Gauss with partial pivoting
            // Takes the largest pivot on or below the diagonal, which also copes with a 0 on the
            // diagonal. The right-hand side is swapped along with the rows.
            std::size_t best = p;
            for (std::size_t i = p + 1; i < n; ++i)
                if (std::fabs(m[i][p]) > std::fabs(m[best][p])) best = i;
            std::swap(m[p], m[best]);
            std::swap(b[p], b[best]);
            for (std::size_t i = p + 1; i < n; ++i) {
                const long double factor = m[i][p] / m[p][p];
                // Starting at column p is enough, as the columns before it are already 0 in both
                // rows.
                for (std::size_t j = p; j < n; ++j) m[i][j] -= factor * m[p][j];
                b[i] -= factor * b[p];
            }
        }
        l.s.assign(n, 0);
        // Back substitution from the last row up. The index is tested before it is lowered, so the
        // unsigned p runs from n - 1 to 0 without wrapping round.
        for (std::size_t p = n; p-- > 0;) {
            long double sum = b[p];
            for (std::size_t j = p + 1; j < n; ++j) sum -= m[p][j] * l.s[j];
            l.s[p] = sum / m[p][p];
        }
        auto product = [](const Matrix& a, const Vector& x) {
            Vector y(a.size(), 0);
            for (std::size_t i = 0; i < a.size(); ++i)
                for (std::size_t j = 0; j < x.size(); ++j) y[i] += a[i][j] * x[j];
            return y;
        };
        l.g = product(B, l.s);
        l.h = product(Q, l.g);
        // With a total set N depends on Q, so a change in Q reaches n both through h and through
        // N. With own values it acts through h alone.
        l.N = totalset ? product(Q, T) : Nown;
        l.n.assign(l.h.size(), 0);
        for (std::size_t c = 0; c < l.h.size(); ++c) {
            // A normalisation value of 0 leaves the normalised result at 0 instead of dividing,
            // and that category then adds nothing to w.
            if (l.N[c] != 0) l.n[c] = l.h[c] / l.N[c];
            l.w += W[c] * l.n[c];
        }
        return l;
    }
};

// One result: level and index (1-based; 0 for the weighted index).
long double result(const Reference::Levels& l, int level, std::uint32_t index)
{
    switch (level) {
    case 1: return l.s[index - 1];
    case 2: return l.g[index - 1];
    case 3: return l.h[index - 1];
    case 4: return l.n[index - 1];
    default: return l.w;
    }
}

// Central difference of the result with respect to one parameter of the reference.
template <class Pick>
long double centraldifference(const Reference& r, Pick pick, int level, std::uint32_t index)
{
    // pick returns a reference to one parameter inside the copy it is given, so the same function
    // reads it here and shifts it in both copies below.
    Reference up = r, down = r;
    const long double p = pick(up);
    // The step grows with the parameter but never drops below 1e-6: a coefficient of 20 moves by
    // 2e-5, a coefficient of 0 by 1e-6.
    const long double step = 1e-6L * std::max(std::fabs(p), 1.0L);
    pick(up) = p + step;
    pick(down) = p - step;
    // Both sides recompute the full chain, so each indirect effect of the parameter is included.
    // The error of a central difference falls with the square of the step.
    return (result(up.levels(), level, index) - result(down.levels(), level, index)) / (2 * step);
}

::testing::AssertionResult agrees(long double derivative, long double difference)
{
    // Relative tolerance of 1e-4 with a floor: a difference of 2.5 allows 2.5e-4, and anything
    // below 0.01, including 0, allows 1e-6. Without the floor a zero derivative would have to
    // match exactly.
    const long double tolerance = 1e-4L * std::max(std::fabs(difference), 1e-2L);
    if (std::fabs(derivative - difference) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "derivative " << static_cast<double>(derivative)
                                         << ", finite difference " << static_cast<double>(difference);
}

// The settings that decide what solve leaves for the derivatives to work from; the expected values
// are the same for each of them.
struct Solution {
    const char* name;
    bool completeness;
    std::int32_t inversionmethod;
};

}  // namespace

TEST(Ttrans, DerivativesOfEveryLevelAgreeWithCentralDifferences)
{
    // Whole inverse, kept factors of the demanded columns, and neither (a fresh factorisation).
    const Solution solutions[] = {{"full", true, 1}, {"partial LU", false, 1}, {"partial Gauss-Jordan", false, 2}};
    const std::pair<const char*, Family> families[] = {
        {"own values", Family::own}, {"a value 0", Family::zerovalue}, {"total set", Family::totalset}};
    // Each hand system is run with three kinds of normalisation and three ways of solving, nine
    // runs in all, each on a new project.
    for (const HandSystem& system : systems) {
        for (const auto& [familyname, familykind] : families) {
            for (const Solution& solution : solutions) {
                SCOPED_TRACE(std::string(system.name) + ", " + familyname + ", " + solution.name);
                CalcProject f;
                system.setup(f);
                secondemission(f);
                family(f, familykind);
                f.project.completeness = solution.completeness;
                f.project.inversionmethod = solution.inversionmethod;
                results->solve(1);
                ASSERT_EQ(results->solved, 1);
                results->buildintensitymatrix();
                const Ttrans& t = *trans;
                // The reference is taken after solve, when both the system in trans and the
                // normalisation values in results are there to copy.
                const Reference r = Reference::fromtrans();
                const std::uint32_t rows = t.rows, columns = t.columns, flows = t.input.environmentalflows;
                const std::uint32_t categories = t.categories;

                // (level, index) of every result, with the derivative routines of that result.
                for (int level = 1; level <= 5; ++level) {
                    // The number of results at a level: one scaling factor per column, one
                    // inventory result per environmental flow, one result per category at levels 3
                    // and 4, and a single weighted index.
                    const std::uint32_t count = level == 1 ? columns : level == 2 ? flows : level == 5 ? 1 : categories;
                    for (std::uint32_t x = 1; x <= count; ++x) {
                        SCOPED_TRACE("level " + std::to_string(level) + ", result " + std::to_string(x));
                        Tnummatrix all;
                        // This call gives the derivatives to all technology coefficients at once;
                        // they are checked against the same differences as the routines for a
                        // single position.
                        technologyderivatives({static_cast<std::uint8_t>(level), x}, all);
                        for (std::uint32_t k = 1; k <= rows; ++k)
                            for (std::uint32_t j = 1; j <= columns; ++j) {
                                // The lambda returns a reference, so that centraldifference can
                                // write through it. Positions are 1-based in trans and 0-based in
                                // the reference.
                                const long double fd = centraldifference(r, [&](Reference& p) -> long double& { return p.A[k - 1][j - 1]; }, level, x);
                                const float d = level == 1   ? t.dscalingdtechnology(x, k, j)
                                                : level == 2 ? t.dinventorydtechnology(x, k, j)
                                                : level == 3 ? t.dcharacteriseddtechnology(x, k, j)
                                                : level == 4 ? t.dnormaliseddtechnology(x, k, j)
                                                             : t.dweighteddtechnology(k, j);
                                EXPECT_TRUE(agrees(d, fd)) << "A(" << k << ", " << j << ")";
                                // The matrix of all derivatives is compared where A has a nonzero
                                // coefficient; the single routines above are compared at the zeros
                                // as well.
                                if (r.A[k - 1][j - 1] != 0) {
                                    EXPECT_TRUE(agrees(CalcProject::entry(all, k, j), fd)) << "all, A(" << k << ", " << j << ")";
                                }
                            }
                        // Scaling factors follow from A and f alone, so level 1 has nothing to
                        // compare for B, Q, totals, normalisation values or weights.
                        if (level == 1) continue;
                        for (std::uint32_t k = 1; k <= flows; ++k)
                            for (std::uint32_t j = 1; j <= columns; ++j) {
                                const long double fd = centraldifference(r, [&](Reference& p) -> long double& { return p.B[k - 1][j - 1]; }, level, x);
                                const float d = level == 2   ? t.dinventorydintervention(x, k, j)
                                                : level == 3 ? t.dcharacteriseddintervention(x, k, j)
                                                : level == 4 ? t.dnormaliseddintervention(x, k, j)
                                                             : t.dweighteddintervention(k, j);
                                EXPECT_TRUE(agrees(d, fd)) << "B(" << k << ", " << j << ")";
                            }
                        // The inventory is B s, in which Q and everything after it play no part.
                        if (level == 2) continue;
                        for (std::uint32_t k = 1; k <= categories; ++k)
                            for (std::uint32_t j = 1; j <= flows; ++j) {
                                const long double fd = centraldifference(r, [&](Reference& p) -> long double& { return p.Q[k - 1][j - 1]; }, level, x);
                                const float d = level == 3   ? t.dcharacteriseddcharacterisation(x, k, j)
                                                : level == 4 ? t.dnormaliseddcharacterisation(x, k, j)
                                                             : t.dweighteddcharacterisation(k, j);
                                EXPECT_TRUE(agrees(d, fd)) << "Q(" << k << ", " << j << ")";
                            }
                        // Characterised results come before normalisation, so levels 4 and 5 are
                        // the ones left for the totals and normalisation values.
                        if (level == 3) continue;
                        for (std::uint32_t j = 1; j <= flows; ++j) {
                            // Unless a total set is in use, levels() doesn't read T: the
                            // difference is then 0, and the routine has to give 0 too.
                            const long double fd = centraldifference(r, [&](Reference& p) -> long double& { return p.T[j - 1]; }, level, x);
                            EXPECT_TRUE(agrees(level == 4 ? t.dnormaliseddtotal(x, j) : t.dweighteddtotal(j), fd)) << "T(" << j << ")";
                        }
                        for (std::uint32_t c = 1; c <= categories; ++c) {
                            // At a value of 0 the normalised result jumps (0 by definition):
                            // no difference quotient to compare with.
                            if (r.Nown[c - 1] == 0) continue;
                            // The reverse of the totals: with a total set N is computed from Q and
                            // T, so shifting Nown changes nothing and the derivative must be 0.
                            const long double fd = centraldifference(r, [&](Reference& p) -> long double& { return p.Nown[c - 1]; }, level, x);
                            EXPECT_TRUE(agrees(level == 4 ? t.dnormaliseddnormalisation(x, c) : t.dweighteddnormalisation(c), fd))
                                << "N(" << c << ")";
                            if (level == 5) {
                                // Weights enter at the last level alone. The weighted index is
                                // linear in them, so this derivative is the normalised result of
                                // category c.
                                const long double fw = centraldifference(r, [&](Reference& p) -> long double& { return p.W[c - 1]; }, level, x);
                                EXPECT_TRUE(agrees(t.dweighteddweight(c), fw)) << "W(" << c << ")";
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(Ttrans, DerivativesRefuseUnsolvedSystemsAndPositionsOutside)
{
    CalcProject f;
    chain(f);
    f.method();
    // Asked before solve, when the position (1, 1, 1) would be valid, so the missing solution is
    // what is refused.
    EXPECT_THROW(trans->dscalingdtechnology(1, 1, 1), ENotExecuted);
    results->solve(1);
    results->buildintensitymatrix();
    // From here on the system is solved, and the position is what is refused: in turn process 3,
    // economic flow 3, process 3 and category 3, where the system has two of each.
    EXPECT_THROW(trans->dscalingdtechnology(3, 1, 1), ERangeError);
    EXPECT_THROW(trans->dinventorydtechnology(1, 3, 1), ERangeError);
    EXPECT_THROW(trans->dcharacteriseddintervention(1, 1, 3), ERangeError);
    EXPECT_THROW(trans->dweighteddweight(3), ERangeError);
    Tnummatrix all;
    // There are five levels, so level 6 is refused even though index 1 exists at the others.
    EXPECT_THROW(technologyderivatives({6, 1}, all), ERangeError);
}

// The chain with G3 kept in the system though no process makes or uses it: skip empty rows and
// columns solves A without G3's row under either completeness, and the derivatives stand on
// that system too. For g1 = 2 s1 + s2: lambda = A^-T (2, 1) = (2.5, 1, 0) and s = (1, 0.5), so
// dg1/dA(k, j) = -lambda(k) s(j): -2.5 at (1, 1), -1 at (2, 1), -0.5 at (2, 2). The LU solve
// keeps the factors of A without G3's row, which the derivatives take; after another method
// they come from A as that solve left it, not from A reduced afresh by a library call.
TEST(Ttrans, DerivativesOfASystemSolvedWithoutItsEmptyRows)
{
    for (const std::int32_t method : {1, 2}) {
        for (const bool full : {false, true}) {
            SCOPED_TRACE(std::to_string(method) + (full ? " full" : " partial"));
            CalcProject f;
            chain(f);
            // Raises the number of economic flows after chain has filled the matrices, which adds
            // G3 as a row without entries.
            f.in.economicflows = 3;
            f.project.skipempty = 1;
            f.project.completeness = full;
            f.project.inversionmethod = method;
            results->solve(1);
            ASSERT_EQ(results->solved, 1);
            // Size 2 shows that the LU factors were made without G3's row. The other method keeps
            // no factors, hence the 0.
            EXPECT_EQ(results->factors().factorised() ? results->factors().size() : 0U, method == 1 ? 2U : 0U);
            // Level 2, result 1, that is g1. From A^T lambda = (2, 1) the second equation gives
            // lambda(2) = 1, and the first, lambda(1) - 0.5 lambda(2) = 2, gives 2.5.
            const std::vector<double> lambda = resultadjoint({2, 1});
            // The adjoint is numbered by the full list of economic flows, so the row left out of
            // the solve still has its place, with a 0.
            ASSERT_EQ(lambda.size(), 3U);
            EXPECT_TRUE(near6(lambda[0], 2.5));
            EXPECT_TRUE(near6(lambda[1], 1));
            EXPECT_EQ(lambda[2], 0);
            EXPECT_TRUE(near6(trans->dinventorydtechnology(1, 1, 1), -2.5));
            EXPECT_TRUE(near6(trans->dinventorydtechnology(1, 2, 1), -1));
            EXPECT_TRUE(near6(trans->dinventorydtechnology(1, 2, 2), -0.5));
        }
    }
}

TEST(Ttrans, VarianceOfEachDistribution)
{
    // a is the spread and b the value of the coefficient. The odd 7 in the first cases shows that
    // b doesn't matter there; the lognormal kind 4 does scale with its square.
    struct Case {
        std::uint32_t kind;
        float a, b;
        double variance;
    };
    // Kind 1 gives a^2, 0.25 for 0.5; kind 2 a^2 / 12, 1.44 / 12 = 0.12; kind 3 a^2 / 24, 0.06;
    // kind 4 (exp(a^2) - 1) b^2. With a = 1e-4 that is about 1e-8 times 9, which would vanish if
    // exp were rounded to single precision. Kinds 0 and 5 give no variance.
    const Case cases[] = {{1, 0.5F, 7, 0.25},   {2, 1.2F, 7, 0.12},          {3, 1.2F, 7, 0.06},
                          {4, 1, 3, (std::exp(1.0) - 1) * 9}, {4, 1e-4F, 3, 9e-8}, {0, 1, 3, 0},
                          {5, 1, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + ", " + std::to_string(c.a));
        // The relative part suits the tiny lognormal case; the absolute part leaves some room
        // where the variance is 0.
        EXPECT_NEAR(Ttrans::variance(c.kind, c.a, c.b), c.variance, 1e-6 * c.variance + 1e-12);
    }
}

using VarianceInputs = CalcFixture;

// The variance of a coefficient that is a data entry times an exchange rate or a partition
// factor is the entry's variance times the square of that factor, not times the factor.
TEST_F(VarianceInputs, ScaleWithTheSquareOfExchangeRatesAndPartitionFactors)
{
    // Four economic flows, two environmental flows and three processes, before allocation splits
    // P2 into two columns.
    lists(4, 2, 3);
    // P1 substitutes: its 0.5 G2 counts as 2 G3 each. P2 is partitioned 0.8 / 0.2 over G1, G4.
    in.allocationmethod = {3, 4, 1};
    // G2 is replaced by flow 3 at the exchange rate 2 given in the next line, so its entry ends up
    // in G3's row.
    in.equivalentflow = {0, 3, 0, 0};
    in.exchangerate = {1, 2, 1, 1};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 0.5);
    tm.setelement(1, 2, 10);
    tm.setelement(4, 2, 5);
    tm.setelement(3, 2, -10);
    tm.setelement(3, 3, 1);
    im.setelement(1, 2, 20);
    im.setelement(2, 3, 1);
    // Each key names kind, item, process and part. The products G1 and G4 go wholly to their own
    // part of P2, while the input G3 and the emission E1 are shared 0.8 to 0.2.
    factors = {{{'G', 1, 2, 1}, 1}, {{'G', 4, 2, 2}, 1}, {{'G', 3, 2, 1}, 0.8F}, {{'G', 3, 2, 2}, 0.2F},
               {{'E', 1, 2, 1}, 0.8F}, {{'E', 1, 2, 2}, 0.2F}};
    Spread ts, is;
    // The arguments are row, column, kind of distribution and spread, numbered as in the project's
    // data and not as in the allocated system.
    ts.set(2, 1, 1, 0.1F);   // normal, sd 0.1
    ts.set(3, 2, 2, 6);      // uniform of width 6: variance 3
    ts.set(4, 3, 1, 0.5F);   // a value 0 with a distribution still counts
    is.set(1, 2, 1, 2);
    is.set(2, 3, 1, 0);      // without dispersion: nothing
    in.tspread = ts.borrowed();
    in.ispread = is.borrowed();
    results->solve(0);
    trans->buildtechnologyvariance();
    trans->buildinterventionvariance();
    ASSERT_TRUE(trans->technologyvariancebuilt && trans->interventionvariancebuilt);
    // Rows G1, G3, G4 (G2 counts as G3); columns P1, P2a, P2b, P3.
    const Tnummatrix& va = trans->technologyvariance;
    // G2's variance 0.1^2 = 0.01 times the exchange rate squared, 4, gives 0.04 in G3's row; a
    // factor of 2 would give 0.02.
    EXPECT_TRUE(near6(CalcProject::entry(va, 2, 1), 0.01 * 4));
    // The width 6 gives 36 / 12 = 3. The two parts of P2 get 3 * 0.8^2 = 1.92 and 3 * 0.2^2 =
    // 0.12, which together are less than 3.
    EXPECT_TRUE(near6(CalcProject::entry(va, 2, 2), 3 * 0.64));
    EXPECT_TRUE(near6(CalcProject::entry(va, 2, 3), 3 * 0.04));
    EXPECT_TRUE(near6(CalcProject::entry(va, 3, 4), 0.25));
    // The count rules out stray entries, such as one left in a row for G2.
    EXPECT_EQ(va.countnonzero(), 4U);
    const Tnummatrix& vb = trans->interventionvariance;
    // A normal distribution with standard deviation 2 has variance 4, shared as 2.56 and 0.16 by
    // the squared partition factors.
    EXPECT_TRUE(near6(CalcProject::entry(vb, 1, 2), 4 * 0.64));
    EXPECT_TRUE(near6(CalcProject::entry(vb, 1, 3), 4 * 0.04));
    EXPECT_EQ(vb.countnonzero(), 2U);
}

TEST_F(VarianceInputs, CoverTheIndustryBlockFactorsTotalsNormalisationValuesAndWeights)
{
    hybrid(*this);
    method();
    // Selection renumbers the categories: C2 of the data is row 1 in trans, and the variances have
    // to follow the same numbering.
    in.categoryselected = {0, 1};   // only C2: selected number 1
    in.totalset = 1;
    tot.setelement(1, 1, 5);
    Spread its, cs, tots;
    its.set(1, 1, 3, 1.2F);   // triangular of width 1.2: 0.06
    cs.set(1, 1, 1, 1);       // C1 is not selected: no row for it
    cs.set(2, 1, 1, 0.2F);
    tots.set(1, 1, 4, 1);     // lognormal, a = 1, value 5
    in.industrytspread = its.borrowed();
    in.cspread = cs.borrowed();
    in.totspread = tots.borrowed();
    // The values of the unselected C1 differ on purpose: taking its spread 3 would give a
    // normalisation variance of 9 instead of 0.5^2 = 0.25.
    in.familytotalsdistr = {1, 1};
    in.familytotalsunc = {3, 0.5F};
    in.familyweightsdistr = {0, 2};
    in.familyweightsunc = {0, 1.2F};
    results->solve(0);
    trans->buildtechnologyvariance();
    trans->buildcharacterisationvariance();
    trans->buildtotalsvariance();
    trans->buildnormalisationvariance();
    trans->buildweightsvariance();
    // Position (1, 1) of the industry data lands at (2, 2), because the industry block follows the
    // process part of the matrix.
    EXPECT_TRUE(near6(CalcProject::entry(trans->technologyvariance, 2, 2), 0.06));
    EXPECT_EQ(trans->technologyvariance.countnonzero(), 1U);
    // Row 1 is C2 with 0.2^2 = 0.04. C1's spread of 1 must not show up, which the count of one
    // entry confirms.
    EXPECT_TRUE(near6(CalcProject::entry(trans->characterisationvariance, 1, 1), 0.04));
    EXPECT_EQ(trans->characterisationvariance.countnonzero(), 1U);
    // The lognormal variance scales with the square of the total: (e - 1) * 5^2, about 42.96.
    EXPECT_TRUE(near6(CalcProject::element(trans->totalsvariance, 1), (std::exp(1.0) - 1) * 25));
    EXPECT_EQ(trans->normalisationvariance.length, 1U);
    EXPECT_TRUE(near6(CalcProject::element(trans->normalisationvariance, 1), 0.25));
    EXPECT_TRUE(near6(CalcProject::element(trans->weightsvariance, 1), 0.12));
}

// The distributions come from the companions of the project's own data matrices.
TEST(VarianceInputsOfAProject, ReadTheDistributionsKeptBesideTheData)
{
    installcalculation();
    Tprojectdata project;
    for (int i = 1; i <= 2; ++i) economicflows->insertitem(i);
    environmentalflows->insertitem(1);
    for (int i = 1; i <= 2; ++i) processes->insertitem(i);
    alternatives->insertitem(1);
    categories->insertitem(1);
    families->insertitem(1);
    processdata->tmatrix.setelement(1, 1, 1);
    processdata->tmatrix.setelement(2, 1, -0.5);
    processdata->tmatrix.setelement(2, 2, 1);
    // The kind of distribution and its spread lie in two companion matrices, at the same row and
    // column as the value: here a normal with 0.1 on the input of 0.5 G2.
    processdata->tmatrixdistr.setelement(2, 1, 1);
    processdata->tmatrixunc.setelement(2, 1, 0.1);
    processdata->imatrix.setelement(1, 2, 1);
    processdata->imatrixdistr.setelement(1, 2, 2);
    processdata->imatrixunc.setelement(1, 2, 1.2);
    alternativedata->fmatrix.setelement(1, 1, 1);
    categorydata->cmatrix.setelement(1, 1, 2);
    categorydata->cmatrixdistr.setelement(1, 1, 3);
    categorydata->cmatrixunc.setelement(1, 1, 1.2);
    // The category has to be selected in the family, and the family made current below, for its
    // normalisation value and weight to take part.
    familydata->categoryselect.setelement(1, 1, true);
    familydata->weightmatrix.setelement(1, 1, 1);
    familydata->weightmatrixdistr.setelement(1, 1, 1);
    familydata->weightmatrixunc.setelement(1, 1, 0.5);
    familydata->totalmatrix.setelement(1, 1, 5);
    // Kind 4 with spread 1 on the value 5, so the expected variance needs the value as well as its
    // two companions.
    familydata->totalmatrixdistr.setelement(1, 1, 4);
    familydata->totalmatrixunc.setelement(1, 1, 1);
    familydata->currentfamily = 1;
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    trans->buildtechnologyvariance();
    trans->buildinterventionvariance();
    trans->buildcharacterisationvariance();
    trans->buildnormalisationvariance();
    trans->buildweightsvariance();
    // The spreads 0.1, 1.2, 1.2, 1 and 0.5 belong to five different kinds of data, and each
    // expected variance follows from its own entry, so mixed-up companions would show.
    EXPECT_TRUE(near6(CalcProject::entry(trans->technologyvariance, 2, 1), 0.01));
    EXPECT_TRUE(near6(CalcProject::entry(trans->interventionvariance, 1, 2), 0.12));
    EXPECT_TRUE(near6(CalcProject::entry(trans->characterisationvariance, 1, 1), 0.06));
    EXPECT_TRUE(near6(CalcProject::element(trans->normalisationvariance, 1), (std::exp(1.0) - 1) * 25));
    EXPECT_TRUE(near6(CalcProject::element(trans->weightsvariance, 1), 0.25));
}
