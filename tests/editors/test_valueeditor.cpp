/*
 * Checks the value editor's rules without opening a window: which inputs are accepted, which
 * groups and sizes the form takes, how the density curve is computed and how the meta-information
 * text is split and joined. The curve is tested twice, first as numbers from densitycurve and then
 * as drawdensity puts it on a RecordingCanvas, whose stored calls are inspected instead of pixels.
 * Distributions are passed as numbers: 0 none, 1 normal, 2 uniform, 3 triangular, 4 lognormal.
 */
#include "editors/valueeditor.h"

#include "numerics/errors.h"
#include "toolkit/plot.h"
#include "toolkit/recordingcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

TEST(valueinputsvalid, AcceptsOnlyFiniteValuesAboveZeroAndASpreadForADistribution)
{
    struct Case {
        const char* value;
        const char* parameter;
        bool withuncertainty;
        int distribution;
        bool allowzero;
        bool valid;
    };
    // Zero passes only where allowzero is set, and a negative value fails even then. The parameter
    // counts only when withuncertainty is set and the distribution is not 0.
    const Case cases[] = {
        {"2.5", "", false, 0, false, true},
        {"0", "", false, 0, false, false},
        {"0", "", false, 0, true, true},
        {"-1", "", false, 0, true, false},
        {"abc", "", false, 0, false, false},
        {"", "", false, 0, false, false},
        {"1e39", "", false, 0, false, false},   // beyond the single range
        {"inf", "", false, 0, false, false},
        {"nan", "", false, 0, false, false},
        {"2", "0", true, 1, false, false},      // a distribution needs a spread
        {"2", "-1", true, 4, false, false},
        {"2", "x", true, 2, false, false},
        {"2", "1e39", true, 2, false, false},
        {"2", "0.5", true, 3, false, true},
        {"2", "x", true, 0, false, true},       // no distribution: the parameter is not read
        {"2", "x", false, 1, false, true},      // no uncertainty: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.parameter);
        // allowzero goes in third here although it stands fifth in the table. Both it and
        // withuncertainty are bools, so a swap would compile unnoticed.
        EXPECT_EQ(valueinputsvalid({c.value, c.parameter, c.allowzero, c.withuncertainty, c.distribution}), c.valid);
    }
}

TEST(keptnumber, AnUneditedTextGivesBackTheStoredSingleExactly)
{
    const float stored = std::nextafter(0.1F, 1.0F);   // 7 digits read it back as 0.1F
    const std::string shown = numtostrfull(stored);
    // Guards the premise: if the text did parse back to the stored value, the check below would
    // prove nothing.
    ASSERT_NE(strtonum(shown), stored);
    // The arguments are the edited text, the text as first shown and the stored value. Equal texts
    // give back the stored value; a changed text is parsed, which throws when it is no number.
    EXPECT_EQ(keptnumber(shown, shown, stored), stored);
    EXPECT_EQ(keptnumber("0.25", shown, stored), 0.25F);
    EXPECT_THROW(keptnumber("x", shown, stored), EConvertError);
}

TEST(valueeditorlayout, DetailsDecideTheGroupsAndTheLeastSize)
{
    struct Case {
        bool details, withuncertainty, withmeta;
        int distribution;
        bool uncertainty, meta, flow, density;
        int width, height;
    };
    // Height follows details alone, 209 or 471. Width grows from 198 to 634 only when the density
    // plot shows, which takes details, uncertainty and a distribution other than 0.
    const Case cases[] = {
        {false, true, true, 1, false, false, false, false, 198, 209},
        {false, false, false, 0, false, false, false, false, 198, 209},
        {true, true, true, 1, true, true, true, true, 634, 471},
        {true, true, true, 0, true, true, true, false, 198, 471},
        {true, true, false, 4, true, false, true, true, 634, 471},
        // An alternative's coefficient keeps no uncertainty and no text: their groups stay away.
        {true, false, false, 0, false, false, true, false, 198, 471},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.details << c.withuncertainty << c.withmeta << c.distribution);
        const ValueEditorLayout l = valueeditorlayout(c.details, c.withuncertainty, c.withmeta, c.distribution);
        EXPECT_EQ(l.uncertaintyvisible, c.uncertainty);
        EXPECT_EQ(l.metainformationvisible, c.meta);
        EXPECT_EQ(l.flowpropertiesvisible, c.flow);
        EXPECT_EQ(l.densityvisible, c.density);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
    }
}

namespace {

// Worked out in double and rounded to single at the end, since the curve's values are compared as
// singles. The lognormal check reuses it with log(x) in place of x.
float normalpdf(double x, double mean, double sd)
{
    return float(std::exp(-(x - mean) * (x - mean) / (2 * sd * sd)) / (sd * std::sqrt(2 * std::numbers::pi)));
}

}  // namespace

TEST(densitycurve, SpansTheWindowOfEachDistributionWithItsMarkerAtTheValue)
{
    const DensityCurve normal = densitycurve(1, 10, 2);
    ASSERT_TRUE(normal.drawable);
    EXPECT_EQ(normal.title, "normal");
    EXPECT_EQ(normal.xs.length, 1000U);
    // Three spreads below the value would be 10 - 6 = 4, yet the window starts at 0.
    EXPECT_FLOAT_EQ(normal.window.xmin, 0);
    EXPECT_FLOAT_EQ(normal.window.xmax, 16);                     // 10 + 3 x 2
    EXPECT_FLOAT_EQ(normal.window.ymax, normalpdf(10, 10, 2));   // the peak, 0.1995
    EXPECT_FLOAT_EQ(normal.markerx, 10);
    EXPECT_FLOAT_EQ(normal.markery, normal.window.ymax);
    // Elements count from 1, so 1 is the left edge and 1000 the right one.
    EXPECT_FLOAT_EQ(float(normal.xs.getelement(1000)), 16);
    EXPECT_FLOAT_EQ(float(normal.ys.getelement(1)), normalpdf(0, 10, 2));

    // Uniform 10 / 4: flat 1/4 on [8, 12], nothing beside it; the window reaches 1.1 x 12.
    const DensityCurve uniform = densitycurve(2, 10, 4);
    ASSERT_TRUE(uniform.drawable);
    EXPECT_FLOAT_EQ(uniform.window.xmax, 13.2F);
    EXPECT_FLOAT_EQ(uniform.window.ymax, 0.25F);
    for (std::uint32_t i = 1; i <= uniform.xs.length; ++i) {
        const double x = double(uniform.xs.getelement(i));
        const float y = float(uniform.ys.getelement(i));
        // Samples lie about 13.2 / 999 = 0.013 apart. Those within 0.01 of the edges at 8 and 12
        // are left out, because rounding may put them on either side of the jump.
        if (x < 7.99 || x > 12.01) {
            EXPECT_FLOAT_EQ(y, 0) << x;
        } else if (x > 8.01 && x < 11.99) {
            EXPECT_FLOAT_EQ(y, 0.25F) << x;
        }
    }
    // Triangular 10 / 4: the peak 2 / 4 at the value.
    const DensityCurve triangular = densitycurve(3, 10, 4);
    EXPECT_FLOAT_EQ(triangular.window.ymax, 0.5F);
    EXPECT_FLOAT_EQ(triangular.markery, 0.5F);

    // Lognormal 10 / 0.5: mu = ln 10 - 0.125; the y window tops at the mode exp(mu - 0.25), the
    // marker stands at the mean 10.
    const DensityCurve lognormal = densitycurve(4, 10, 0.5F);
    ASSERT_TRUE(lognormal.drawable);
    const double mu = std::log(10.0) - 0.125;
    // A lognormal density is the normal density of log(x) divided by x. With mu about 2.178 the
    // mode is exp(1.928), about 6.87, so the curve peaks left of the marker at 10.
    const auto pdf = [mu](double x) { return normalpdf(std::log(x), mu, 0.5) / float(x); };
    EXPECT_FLOAT_EQ(lognormal.window.xmax, 30);
    EXPECT_NEAR(lognormal.window.ymax, pdf(std::exp(mu - 0.25)), 1e-6);
    EXPECT_FLOAT_EQ(lognormal.markerx, 10);
    EXPECT_NEAR(lognormal.markery, pdf(10), 1e-6);
    EXPECT_FLOAT_EQ(float(lognormal.ys.getelement(1)), 0);   // no density at x = 0

    // A negative value is drawn at its magnitude (the editors show magnitudes).
    EXPECT_FLOAT_EQ(densitycurve(1, -10, 2).markerx, 10);

    // Nothing to draw: no spread, no distribution, a lognormal value that is no magnitude.
    EXPECT_FALSE(densitycurve(1, 10, 0).drawable);
    EXPECT_FALSE(densitycurve(0, 10, 2).drawable);
    EXPECT_FALSE(densitycurve(4, 0, 0.5F).drawable);
    // The right edge would be 3e38 + 3 x 3e38 = 1.2e39, while a single ends near 3.4e38.
    EXPECT_FALSE(densitycurve(1, 3e38F, 3e38F).drawable);   // a window beyond the single range
}

TEST(metainformation, PedigreeAndCommentRoundTrip)
{
    const MetaInformationText split = splitmetainformation("(1,2,-,-,5,3)measured");
    const std::uint8_t expected[6] = {1, 2, 0, 0, 5, 3};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(split.pedigree.score[k], expected[k]) << k;
    EXPECT_EQ(split.comment, "measured");
    EXPECT_EQ(joinmetainformation(split.pedigree, split.comment), "(1,2,-,-,5,3)measured");

    // Texts without a pedigree are all comment; joining gives them six empty scores.
    for (const char* text : {"measured in 2004", "", " ", "(1,2 unfinished"}) {
        SCOPED_TRACE(text);
        // The last text opens like a pedigree but never closes, so it must come back whole rather
        // than lose its start.
        const MetaInformationText plain = splitmetainformation(text);
        for (const std::uint8_t score : plain.pedigree.score) EXPECT_EQ(score, 0);
        EXPECT_EQ(plain.comment, text);
    }
    EXPECT_EQ(joinmetainformation(Tpedigree{}, "x"), "(-,-,-,-,-,-)x");
}

TEST(metaformat, AnyTextShowsEcoSpoldAndChoosingAFormatNeverWipesIt)
{
    EXPECT_EQ(metaformatstart(""), 0);
    // One space already counts as a text in format 1. That tells chosen but still empty
    // meta-information from none, and it is why metatextforformat turns an empty text into a
    // space.
    EXPECT_EQ(metaformatstart(" "), 1);
    EXPECT_EQ(metaformatstart("(1,2,-,-,5,3)measured"), 1);
    EXPECT_EQ(metaformatstart("a comment"), 1);
    EXPECT_EQ(metatextforformat(""), " ");
    EXPECT_EQ(metatextforformat("(1,2,-,-,5,3)measured"), "(1,2,-,-,5,3)measured");
    EXPECT_EQ(metaformatnames()[size_t(metaformatstart("x"))], "EcoSpold");
}

TEST(drawdensity, DrawsTitleAxesCurveAndMarkerOrLeavesThePictureWhite)
{
    RecordingCanvas image(400, 300);
    drawdensity(image, densitycurve(1, 10, 2));
    const std::vector<std::string> texts = image.texts();
    EXPECT_EQ(texts.front(), "normal");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "f(x)"), texts.end());
    const std::vector<CanvasCall> lines = image.ofkind(CallKind::polyline);
    ASSERT_GE(lines.size(), 2U);
    // The curve and then the marker are the last two polylines, whatever was drawn before them.
    // The size check above keeps this index from wrapping below 0.
    const CanvasCall& curve = lines[lines.size() - 2];
    EXPECT_EQ(curve.points.size(), 1000U);
    EXPECT_EQ(curve.state.pencolour, Tplot::tablecolour(2));   // the first series colour, blue
    const CanvasCall& marker = lines.back();
    EXPECT_NE(marker.state.pencolour, curve.state.pencolour);
    ASSERT_EQ(marker.points.size(), 2U);
    EXPECT_EQ(marker.points[0].x, marker.points[1].x);   // vertical, at the value
    // The peak of the curve is the top of the marker.
    int top = image.height();
    // Pixel y grows downwards, so the smallest y is the highest point; the comparison below allows
    // one pixel for rounding.
    for (const PixelPoint& p : curve.points) top = std::min(top, p.y);
    EXPECT_NEAR(std::min(marker.points[0].y, marker.points[1].y), top, 1);

    RecordingCanvas blank(400, 300);
    // A spread of 0 makes the curve not drawable, and then nothing is drawn, not even the title or
    // axes.
    drawdensity(blank, densitycurve(1, 10, 0));
    EXPECT_TRUE(blank.ofkind(CallKind::polyline).empty());
    EXPECT_TRUE(blank.texts().empty());
}
