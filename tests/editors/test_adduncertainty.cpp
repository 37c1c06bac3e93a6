/*
 * Checks how a coefficient of variation becomes a stored uncertainty, which matrix entries receive
 * it, when a choice may be applied and what the preview curve looks like. A choice made by
 * choose() goes to adduncertainty, which writes a distribution code and a parameter into matrices
 * that lie beside the values. The data are globals such as processdata and familydata, so a test
 * that reads them constructs a FamiliesProject first. The tests of the parameter formula and of
 * the preview need no project.
 */
#include "editors/adduncertainty.h"

#include "tests/editors/familiesproject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Shown = ScriptedUiServices::Shown;

// Counts codes other than 0, as 0 means that an entry has no distribution.
std::uint32_t countcodes(const Tcountmatrix& m)
{
    std::uint32_t n = 0;
    m.forEachEntry([&n](std::uint32_t, std::uint32_t, std::uint32_t code) { n += code != 0; });
    return n;
}

// Ticks a single matrix group. Unless told otherwise the choice replaces distributions already
// present; with false it leaves them as they are.
AddUncertaintyChoice choose(UncertainMatrices m, int distribution, float cv, bool overridepresent = true)
{
    AddUncertaintyChoice c;
    c.matrices[static_cast<std::size_t>(m)] = true;
    c.distribution = distribution;
    c.cv = cv;
    c.overridepresent = overridepresent;
    return c;
}

TEST(TAddUncertaintyForm, EachDistributionStoresItsParameterForTheCV)
{
    // Worked out by hand: 0.1 x 5; 0.1 x 2 x sqrt(12); 0.1 x 2 x sqrt(24); sqrt(ln 1.25).
    const struct {
        // The value's sign plays no part: -5 with CV 0.1 gives 0.5. The roots of 12 and 24 are the
        // full width over the standard deviation of a uniform and a symmetric triangular
        // distribution. Code 4 ignores the value, so 2 and -300 both give 0.47238.
        int distribution;
        float cv, value, parameter;
    } cases[] = {{1, 0.1F, -5, 0.5F}, {2, 0.1F, 2, 0.69282F}, {3, 0.1F, 2, 0.97980F}, {4, 0.5F, 2, 0.47238F},
                 {4, 0.5F, -300, 0.47238F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distribution);
        EXPECT_NEAR(addeduncertainty(c.distribution, uncertaintyfactor(c.distribution, c.cv), c.value), c.parameter,
                    5e-6F);
    }
}

TEST(TAddUncertaintyForm, OnlyNonZeroEntriesOfTheChosenMatricesGetTheDistribution)
{
    FamiliesProject project;
    // The technology group spans four matrices, two of the processes and two of the industries.
    // The expected count is one less than their non-zero entries because the lognormal electricity
    // entry is not overridden.
    Tprocessdata& pd = *processdata;
    // Steel making's electricity is lognormal already; its gas is -3.
    EXPECT_EQ(adduncertainty(choose(UncertainMatrices::technology, 1, 0.1F, false)),
              static_cast<std::uint64_t>(pd.tmatrix.countnonzero() + pd.hmatrix.countnonzero() +
                                         industrydata->hmatrix.countnonzero() + industrydata->tmatrix.countnonzero() - 1));
    EXPECT_EQ(pd.tmatrixdistr.getelement(2, 1), 4U);
    EXPECT_FLOAT_EQ(static_cast<float>(pd.tmatrixunc.getelement(2, 1)), 1.2F);
    EXPECT_EQ(pd.tmatrixdistr.getelement(3, 1), 1U);
    // 0.1 times the size of the gas entry, 3.
    EXPECT_FLOAT_EQ(static_cast<float>(pd.tmatrixunc.getelement(3, 1)), 0.3F);
    EXPECT_EQ(pd.tmatrixdistr.getelement(5, 1), 0U);   // no entry, no distribution
    EXPECT_EQ(countcodes(pd.imatrixdistr), 0U);     // not chosen
    // The fixture cleared this flag at the end of its constructor, so the call must have set it.
    EXPECT_TRUE(status->modified);
    // Now with overriding on, so the electricity entry trades code 4 for 2.
    adduncertainty(choose(UncertainMatrices::technology, 2, 0.1F));
    EXPECT_EQ(pd.tmatrixdistr.getelement(2, 1), 2U);
}

TEST(TAddUncertaintyForm, TotalsThatASetComputesAreLeftOutWithAWarning)
{
    FamiliesProject project;
    // F1's total of 4 was entered directly, while F3 takes its totals from set T1; hence only F1
    // gets a code and the warning names F3.
    familydata->computenormalisationvalues(3);
    adduncertainty(choose(UncertainMatrices::categorytotals, 1, 0.1F));
    EXPECT_EQ(familydata->totalmatrixdistr.getelement(1, 1), 1U);
    EXPECT_EQ(familydata->totalmatrixdistr.getelement(3, 1), 0U);
    EXPECT_EQ(project.user.texts(Shown::warning).back(),
              "Category totals computed from a total set get no uncertainty: [F3]");
}

TEST(TAddUncertaintyForm, OKNeedsADistributionAMatrixAndAPositiveCV)
{
    FamiliesProject project;
    // The choice itself holds CV 0 and still passes with "0.1": readiness is judged by the text in
    // the edit box.
    AddUncertaintyChoice c = choose(UncertainMatrices::totals, 1, 0);
    EXPECT_TRUE(adduncertaintyready(c, "0.1"));
    for (const char* text : {"0", "-0.1", "x", ""}) EXPECT_FALSE(adduncertaintyready(c, text)) << text;
    c.distribution = 0;
    EXPECT_FALSE(adduncertaintyready(c, "0.1"));
    AddUncertaintyChoice nomatrix;
    nomatrix.distribution = 1;
    EXPECT_FALSE(adduncertaintyready(nomatrix, "0.1"));
    // Without families the last two groups, totals and weights per category, have nothing to act
    // on.
    families->clear();
    const auto available = uncertainmatricesavailable();
    EXPECT_TRUE(available[0] && available[1] && available[2] && available[3]);
    EXPECT_FALSE(available[4] || available[5]);
}

TEST(TAddUncertaintyForm, TheLognormalPreviewHasItsMeanAtOne)
{
    const float cv = 0.5F;
    const DensityCurve curve = adduncertaintypreview(4, cv);
    ASSERT_TRUE(curve.drawable);
    EXPECT_EQ(curve.title, "lognormal");
    EXPECT_EQ(curve.window.xmax, 3.0F);
    EXPECT_EQ(curve.markerx, 1.0F);
    // The top of the y range: the density at the mode exp(mu - s^2) with mu = -0.5 ln(CV^2 + 1).
    const double s2 = std::log(1.25), mu = -0.5 * s2, mode = std::exp(mu - s2);
    const double top = std::exp(-(std::log(mode) - mu) * (std::log(mode) - mu) / (2 * s2)) /
                       (mode * std::sqrt(2 * 3.14159265358979 * s2));
    EXPECT_NEAR(curve.window.ymax, top, 1e-4);
    const DensityCurve normal = adduncertaintypreview(1, 0.1F);
    // The mean 1 plus three standard deviations of 0.1.
    EXPECT_NEAR(normal.window.xmax, 1.3, 1e-6);
}

}  // namespace
