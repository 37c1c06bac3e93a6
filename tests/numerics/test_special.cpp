/*
 * Checks the special functions, distribution helpers, pedigree text conversion, sorting and
 * ranking against values worked out by hand. Numeric tests walk tables whose rows hold input and
 * expected result, with SCOPED_TRACE naming the failing row; refusals go through expect_raises,
 * which is given a call and the expected error text. Vectors are built with makevector, passed to
 * a routine that changes them in place, and read back as doubles through valuesof. Vector
 * positions count from 1, while the C++ arrays beside them count from 0.
 */
#include "numerics/special.h"

#include "numerics/errors.h"
#include "numerics/numvector.h"
#include "tests/numerics/fixtures.h"
#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

using fixtures::expect_raises;

TEST(approxequal, AgreesToSixDigitsAndNeverAcrossSigns)
{
    struct Case { float a, b; bool equal; };
    // Around 0 the accepted gap lies between 5e-7 and 2e-6, so zero still matches a tiny value. At
    // -2.5 the gap of about 1.2e-6 is only about 5e-7 of the value and passes. The pair -1 and 1
    // has equal magnitudes and must still differ.
    const Case cases[] = {{0, 5e-7f, true},   {0, 2e-6f, false},     {1, 1.0000005f, true},
                          {1, 1.00001f, false}, {-1, 1, false},      {-2.5f, -2.5000012f, true},
                          {1e30f, 1e30f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(approxequal(c.a, c.b), c.equal);
    }
}

// Reference values from closed forms: Gamma(5) = 24, Gamma(1/2) = sqrt(pi), P(1, x) = 1 - e^-x,
// I_x(1, 1) = x, I_x(2, 1) = x^2, the t distribution with 1 and 2 degrees of freedom in closed
// form, and the 97.5% points of the normal and of t with 10 degrees of freedom.
TEST(specialfunctions, MatchClosedForms)
{
    struct Case { const char* what; std::function<float()> f; double expected; double tolerance; };
    // The t rows follow from 1/2 + atan(t)/pi for one degree of freedom, so t = 1 gives 0.75, and
    // 1/2 + t / (2 sqrt(2 + t^2)) for two, so t = 1 gives 0.788675. A p value takes the number of
    // sides first: one-sided t1 at 1 is 1 - 0.75 = 0.25. A tolerance of 0 demands the exact value,
    // used at the ends of a domain and at erf(0).
    const Case cases[] = {
        {"lngamma(5)", [] { return lngamma(5); }, 3.1780538303, 2e-6},
        {"lngamma(0.5)", [] { return lngamma(0.5f); }, 0.5723649429, 2e-6},
        {"lngamma(1)", [] { return lngamma(1); }, 0.0, 2e-6},
        {"logbase10(1000)", [] { return logbase10(1000); }, 3.0, 1e-6},
        {"P(1, 2.5)", [] { return incompletegamma(1, 2.5f); }, 0.9179150014, 1e-6},
        {"P(1, 0.3) by the series", [] { return incompletegamma(1, 0.3f); }, 0.2591817793, 1e-6},
        {"P(3, 0)", [] { return incompletegamma(3, 0); }, 0.0, 0},
        {"erf(0)", [] { return errorfunction(0); }, 0.0, 0},
        {"erf(0.5)", [] { return errorfunction(0.5f); }, 0.5204998778, 1e-6},
        {"erf(-1.5)", [] { return errorfunction(-1.5f); }, -0.9661051465, 1e-6},
        {"I_0.3(1, 1)", [] { return incompletebeta(1, 1, 0.3f); }, 0.3, 1e-6},
        {"I_0.8(2, 1)", [] { return incompletebeta(2, 1, 0.8f); }, 0.64, 1e-6},
        {"I_1(2, 3)", [] { return incompletebeta(2, 3, 1); }, 1.0, 0},
        {"Phi(0)", [] { return normalcdf(0); }, 0.5, 1e-7},
        {"Phi(1.96)", [] { return normalcdf(1.96f); }, 0.9750021049, 1e-6},
        {"t1(1)", [] { return studenttcdf(1, 1); }, 0.75, 1e-6},
        {"t2(1)", [] { return studenttcdf(2, 1); }, 0.7886751346, 1e-6},
        {"t2(-1)", [] { return studenttcdf(2, -1); }, 0.2113248654, 1e-6},
        {"t10(2.228139)", [] { return studenttcdf(10, 2.228139f); }, 0.975, 2e-6},
        {"two-sided p of z 1.96", [] { return normalpvalue(2, 1.96f); }, 0.0499957903, 1e-6},
        {"two-sided p of z -1.96", [] { return normalpvalue(2, -1.96f); }, 0.0499957903, 1e-6},
        {"one-sided p of z 1.96", [] { return normalpvalue(1, 1.96f); }, 0.0249978951, 1e-6},
        {"two-sided p of t10 -2.228139", [] { return studenttpvalue(2, 10, -2.228139f); }, 0.05, 4e-6},
        {"one-sided p of t1 1", [] { return studenttpvalue(1, 1, 1); }, 0.25, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The function runs here and not while the table is built, so an exception it throws is
        // reported under the name of its row.
        EXPECT_NEAR(c.f(), c.expected, c.tolerance);
    }
}

TEST(studenttcdf, FromAThousandDegreesIsTheNormal)
{
    // Exact equality, not nearness: from 1000 degrees on, both functions must return the very same
    // float.
    for (float t : {-2.5f, 0.0f, 0.7f, 3.0f}) EXPECT_EQ(studenttcdf(1000, t), normalcdf(t));
}

TEST(specialfunctions, RefuseArgumentsOutsideTheirDomain)
{
    // Zero is refused wherever a strictly positive value is needed: the logarithm, the gamma
    // arguments and the degrees of freedom. The beta function also refuses x = 1.5, because its x
    // must lie in 0..1.
    const std::function<void()> calls[] = {
        [] { logbase10(0); },              [] { logbase10(-1); },
        [] { lngamma(0); },                [] { incompletegamma(0, 1); },
        [] { incompletegamma(1, -1); },    [] { incompletebeta(1, 1, 1.5f); },
        [] { incompletebeta(-1, 1, 0.5f); }, [] { studenttcdf(0, 1); },
        [] { studenttpvalue(2, 0, 1); },
    };
    for (const auto& call : calls) expect_raises(call, "Invalid argument");
}

TEST(gammaseries, GivesUpAfterAHundredTerms)
{
    // Far beyond a + 1 the series would need thousands of terms.
    expect_raises([] { gammaseries(1, 500); }, "Could not evaluate operation");
}

TEST(distributions, ParameterRoutinesCheckTheirRecord)
{
    Tdistribution d;
    // A standard deviation of 0 is already an error for the normal, and reversed limits such as 2,
    // 1 are one for the uniform and the triangular form.
    expect_raises([&] { normalparameters(1, 0, d); }, "Invalid argument");
    expect_raises([&] { lognormalparameters(1, -1, d); }, "Invalid argument");
    expect_raises([&] { uniformparameters(2, 1, d); }, "Invalid argument");
    expect_raises([&] { triangularparameters(2, 1, d); }, "Invalid argument");
    triangularparameters(3, 3, d);   // width 0 is allowed
    EXPECT_EQ(d.first, 3);
    EXPECT_EQ(d.second, 3);
}

TEST(distributions, DensitiesMatchClosedForms)
{
    const double root2pi = std::sqrt(2 * std::numbers::pi);
    EXPECT_NEAR(standardnormaldensity(0), 1 / root2pi, 1e-7);
    // Here z = (3 - 1) / 2 = 1, hence e^-0.5, and the spread of 2 divides the density once more.
    EXPECT_NEAR(normaldensity({1, 2}, 3), std::exp(-0.5) / (2 * root2pi), 1e-7);
    EXPECT_NEAR(lognormaldensity({0, 1}, 1), 1 / root2pi, 1e-7);
    // At x = e the logarithm is 1, so z = 1; the extra division by e is the 1/x factor of the
    // lognormal density.
    EXPECT_NEAR(lognormaldensity({0, 1}, std::exp(1.0f)), std::exp(-0.5) / (std::exp(1.0) * root2pi), 1e-7);
    // Zero and negative x lie outside the lognormal's support and must give density 0 rather than
    // an error from the logarithm.
    EXPECT_EQ(lognormaldensity({0, 1}, 0), 0);
    EXPECT_EQ(lognormaldensity({0, 1}, -1), 0);
    // The lower limit belongs to the interval: at x = 2 the density is already 1 / (6 - 2) = 0.25.
    EXPECT_NEAR(uniformdensity({2, 6}, 2), 0.25, 1e-7);
    EXPECT_EQ(uniformdensity({2, 6}, 6.5f), 0);
    EXPECT_NEAR(triangulardensity({0, 4}, 2), 0.5, 1e-7);    // the mode
    // The triangle over 0..4 peaks at 2 / 4 = 0.5 in the middle, and x = 1 is halfway up the
    // slope.
    EXPECT_NEAR(triangulardensity({0, 4}, 1), 0.25, 1e-7);
    EXPECT_EQ(triangulardensity({0, 4}, 4.5f), 0);
    // A record filled by hand skips the parameter routines, so the densities must check it
    // themselves.
    expect_raises([] { normaldensity({0, 0}, 1); }, "Invalid argument");
    expect_raises([] { uniformdensity({3, 1}, 2); }, "Invalid argument");
}

TEST(distributions, PointDistributionsHaveNoDensityInsteadOfInfinity)
{
    for (float x : {1.0f, 2.0f, 3.0f}) {
        // Equal limits are legal, unlike reversed ones, but 1 / width would divide by zero. The
        // result is 0 even at x = 2, the point itself.
        EXPECT_EQ(uniformdensity({2, 2}, x), 0);
        EXPECT_EQ(triangulardensity({2, 2}, x), 0);
    }
}

TEST(pedigree, TextFormRoundTrips)
{
    Tpedigree p;
    const std::uint8_t scores[6] = {0, 1, 2, 3, 4, 5};
    std::copy(scores, scores + 6, p.score);
    // A score of 0 is written as a dash, the others as their digit.
    EXPECT_EQ(pedigreetotext(p), "(-,1,2,3,4,5)");
    EXPECT_EQ(pedigreechar(12), '1');
}

TEST(pedigree, ParsesTheTextForm)
{
    struct Case { const char* text; std::uint8_t scores[6]; };
    // Only a field that is exactly one digit from 1 to 5 counts in these rows: " 2" with its
    // blank, "6" and "12" all become 0. The closing bracket may be missing, and text after it is
    // ignored.
    const Case cases[] = {
        {"(1,2,x,4,5,3)", {1, 2, 0, 4, 5, 3}},
        {"(-,1,2,3,4,5)", {0, 1, 2, 3, 4, 5}},
        {"(1, 2,6,,5,3) and more", {1, 0, 0, 0, 5, 3}},   // blanks, 6 and empty give 0
        {"(5,4,3", {5, 4, 3, 0, 0, 0}},                    // missing fields give 0
        {"(1,2,3,4,5,12)", {1, 2, 3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tpedigree p;
        // No row expects a 9, so a field the parser leaves unwritten shows up as a mismatch.
        std::fill(p.score, p.score + 6, 9);
        texttopedigree(c.text, p);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(p.score[i], c.scores[i]) << "field " << i + 1;
    }
    Tpedigree p;
    // The opening bracket is the one part that is required, and the message quotes the rejected
    // text.
    expect_raises([&] { texttopedigree("1,2,3,4,5,3)", p); }, "'1,2,3,4,5,3)' is not a valid pedigree");
    expect_raises([&] { texttopedigree("", p); }, "'' is not a valid pedigree");
}

TEST(sorting, SortsAscendingAndCarriesTheIndexAlong)
{
    Tnumvector v = makevector({3, -1, 2.5f, 10, -1, 0});
    sortnumvector(v);
    EXPECT_EQ(valuesof(v), (std::vector<double>{-1, -1, 0, 2.5f, 3, 10}));

    Tnumvector w = makevector({30, 10, 20});
    Tintvector index(3);
    // The index starts as 11, 22, 33. Sorting 30, 10, 20 moves position 2 to the front, then 3,
    // then 1, so the index must end as 22, 33, 11.
    for (std::int32_t i = 1; i <= 3; ++i) index.setelement(i, i * 11);
    sortwithindex(w, index);
    EXPECT_EQ(valuesof(w), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(index.getelement(1), 22);
    EXPECT_EQ(index.getelement(2), 33);
    EXPECT_EQ(index.getelement(3), 11);

    // Byte order: capitals before small letters, UTF-8 letters after both.
    std::vector<std::string> list = {"b", "\xC3\x84pfel", "B", "a", "ab"};
    // Bytes have to compare as unsigned: 0xC3 is 195 and sorts after 'b' (98), whereas as a signed
    // char it would be negative and come first.
    sortstringlist(list);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\x84pfel"}));

    Tnumvector single = makevector({4});
    sortnumvector(single);
    EXPECT_EQ(valuesof(single), std::vector<double>{4});
}

TEST(sorting, ErrorsBeforeAnyChange)
{
    // The constructor argument only reserves room; with no element set, the vector counts as
    // empty.
    Tnumvector empty(2);
    Tstrvector no_texts(2);
    Tnumvector two = makevector({2, 1});
    Tintvector three(3);
    // Gives the index three used elements against two values, so the lengths really disagree.
    three.setsize(3);
    double tiesum = 0;
    expect_raises([&] { sortnumvector(empty); }, "Invalid argument");
    expect_raises([&] { sortstrvector(no_texts); }, "Invalid argument");
    expect_raises([&] { rankwithties(empty, tiesum); }, "Invalid argument");
    expect_raises([&] { sortwithindex(two, three); }, "Arrays of incompatible dimension");
    EXPECT_EQ(valuesof(two), (std::vector<double>{2, 1}));
}

TEST(ranking, MeanRanksForTiesWrittenBackInPlace)
{
    struct Case { std::vector<double> values, ranks; double tiesum; };
    // Equal values share the mean of the places they fill: the two 20s take places 2 and 3 and
    // both get 2.5. Each group of t equal values adds t^3 - t to the tie sum, so a pair gives 6, a
    // triple 24, and two pairs 12.
    const Case cases[] = {
        {{10, 20, 20, 30}, {1, 2.5f, 2.5f, 4}, 6},
        {{30, 20, 10, 20}, {4, 2.5f, 1, 2.5f}, 6},
        {{5, 5, 5}, {2, 2, 2}, 24},
        {{2, 1, 1, 3, 3}, {3, 1.5f, 1.5f, 4.5f, 4.5f}, 12},
        {{7}, {1}, 0},
    };
    for (const Case& c : cases) {
        Tnumvector v(static_cast<std::uint32_t>(c.values.size()));
        for (std::uint32_t i = 1; i <= c.values.size(); ++i) v.setelement(i, c.values[i - 1]);
        // Starts at a value no row expects, so the routine has to write the sum even when there
        // are no ties and it is 0.
        double tiesum = -1;
        rankwithties(v, tiesum);
        EXPECT_EQ(valuesof(v), c.ranks);
        EXPECT_EQ(tiesum, c.tiesum);
    }
    Tnumvector v = makevector({0.5f, 0.1f});
    ranknumvector(v);
    EXPECT_EQ(valuesof(v), (std::vector<double>{2, 1}));
}
