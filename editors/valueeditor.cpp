/*
 * Holds the editor's decisions as plain functions on values, so that a dialog only has to pass in
 * its fields and show the results. Distribution codes 0 to 4 run through most of it: they choose
 * the name, the parameter label, the input check, the layout and the curve. For the plot,
 * densitycurve computes all numbers first and drawdensity only paints them. Meta-information is
 * kept as one text, which is split into scores and comment for editing and joined again
 * afterwards.
 */
#include "editors/valueeditor.h"

#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/plot.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

const std::vector<std::string>& distributionnames()
{
    // The position in this list is the distribution code, and densitycurve takes its title by that
    // index, so the order must not change.
    static const std::vector<std::string> names{"-", "normal", "uniform", "triangular", "lognormal"};
    return names;
}

std::string parameterlabel(int distribution)
{
    switch (distribution) {
    case 1: return "&Sigma";
    case 2:
    case 3: return "&Width";
    case 4: return "&Phi";
    default: return "&Parameter";
    }
}

namespace {

// The number of a text when it is one the program can keep (finite, within the single range).
std::optional<float> finitenumber(const std::string& text)
{
    const std::optional<float> x = parse_num(text, DecimalSeparator);
    // A text can parse and still be no usable number, such as one that overflows to infinity; it
    // is refused like a text that does not parse.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

}  // namespace

bool valueinputsvalid(const ValueInputs& inputs)
{
    const std::optional<float> value = finitenumber(inputs.value);
    // Negative values are refused even when zero is allowed.
    if (!value || *value < 0 || (*value == 0 && !inputs.allowzero)) return false;
    // Without a distribution the parameter has no meaning, so whatever its edit holds does not
    // block OK.
    if (!inputs.withuncertainty || inputs.distribution == 0) return true;
    const std::optional<float> parameter = finitenumber(inputs.parameter);
    return parameter && *parameter > 0;
}

float keptnumber(const std::string& text, const std::string& showntext, float shownnumber)
{
    // The unchanged text returns the number itself instead of a rounded one. The single 16777215
    // shown with 7 digits reads 16777220, so parsing it again would alter a value the user never
    // touched.
    return text == showntext ? shownnumber : strtonum(text);
}

ValueEditorLayout valueeditorlayout(bool details, bool withuncertainty, bool withmetainformation, int distribution)
{
    ValueEditorLayout layout;
    // With the details closed the defaults apply: every group hidden and the small window size.
    if (!details) return layout;
    layout.uncertaintyvisible = withuncertainty;
    layout.metainformationvisible = withmetainformation;
    layout.flowpropertiesvisible = true;
    // These are the codes densitycurve can draw; for "-" or an unknown code the window stays
    // narrow.
    layout.densityvisible = withuncertainty && distribution >= 1 && distribution <= 4;
    layout.height = 471;
    layout.width = layout.densityvisible ? 634 : 198;
    return layout;
}

DensityCurve densitycurve(int distribution, float value, float parameter)
{
    DensityCurve curve;
    // Every early return hands back the curve with drawable still false, which is what drawdensity
    // tests.
    if (distribution < 1 || distribution > 4) return curve;
    const long double v = value;
    const long double p = parameter;
    // The symmetric distributions are drawn around the magnitude of the value, so -10 gives the
    // same curve as 10.
    const long double centre = std::fabs(v);
    Tdistribution d;
    std::function<float(const Tdistribution&, float)> density;
    long double xmax = 0;
    long double mode = centre;
    try {
        switch (distribution) {
        case 1:
            normalparameters(static_cast<float>(centre), parameter, d);
            density = normaldensity;
            // The range ends three times the parameter above the centre: value 10 and parameter 2
            // give 16.
            xmax = centre + 3 * p;
            break;
        case 2:
        case 3:
            (distribution == 2 ? uniformparameters : triangularparameters)(static_cast<float>(centre - p / 2),
                                                                           static_cast<float>(centre + p / 2), d);
            // The density function has to match the one that filled d in the call above, since
            // both are chosen by the same code.
            density = distribution == 2 ? uniformdensity : triangulardensity;
            // The parameter is the full width, half on each side, and a tenth is added beyond the
            // upper bound. Value 10 and width 4 give bounds 8 and 12 and a range up to 13.2.
            xmax = 1.1L * (centre + p / 2);
            break;
        default: {
            // The logarithm below needs a value above 0; written as a negation, the test also
            // stops a value that is not a number.
            if (!(v > 0)) return curve;
            // Subtracting half the squared parameter makes the mean of the distribution equal to
            // the value, as a lognormal mean is exp(mu + p * p / 2). For value 10 and parameter
            // 0.5, mu is about 2.178 and the peak lies at exp(1.928), about 6.87, left of the
            // value.
            const long double mu = std::log(v) - p * p / 2;
            lognormalparameters(static_cast<float>(mu), parameter, d);
            density = lognormaldensity;
            xmax = 3 * v;
            mode = std::exp(mu - p * p);
            break;
        }
        }
    } catch (const KavlaError&) {
        return curve;   // no spread, or bounds out of order: nothing to draw
    }
    // Gives the density at x, or nothing where it raises an error or is not finite, so that one
    // bad point does not lose the whole curve.
    const auto at = [&](long double x) -> std::optional<float> {
        try {
            const float y = density(d, static_cast<float>(x));
            if (std::isfinite(y)) return y;
        } catch (const KavlaError&) {
        }
        return std::nullopt;
    };
    // The density at the mode is the highest of the curve and becomes the top of the window;
    // without a positive height there is nothing to scale to.
    const std::optional<float> ymax = at(mode);
    // The upper limit on xmax keeps the later casts to float within range.
    if (!ymax || !(*ymax > 0) || !(xmax > 0) || xmax > std::numeric_limits<float>::max()) return curve;

    constexpr int points = 1000;
    curve.xs = Tnumvector::createempty();
    curve.ys = Tnumvector::createempty();
    std::uint32_t n = 0;
    for (int i = 1; i <= points; ++i) {
        // The first point lies at 0 and the last at xmax, so there are 999 steps between the 1000
        // points.
        const long double x = xmax * (i - 1) / (points - 1);
        if (const std::optional<float> y = at(x)) {
            // Counts the points kept, not the loop's steps: a point left out makes no hole, and xs
            // and ys stay paired.
            ++n;
            curve.xs.setelement(n, x);
            curve.ys.setelement(n, *y);
        }
    }
    curve.drawable = true;
    curve.title = distributionnames()[static_cast<std::size_t>(distribution)];
    curve.window = {0, static_cast<float>(xmax), 0, *ymax};
    curve.markerx = static_cast<float>(distribution == 4 ? v : centre);
    // Where the density cannot be evaluated the marker gets height 0 and shrinks to a point on the
    // axis.
    curve.markery = at(curve.markerx).value_or(0);
    return curve;
}

void drawdensity(Canvas& image, const DensityCurve& curve)
{
    if (!curve.drawable) {
        // The window is arbitrary here, because nothing is drawn in it after clearing.
        Tplot(image, {0, 1, 0, 1}).clear();
        return;
    }
    // The margins widen only the plot's own window; the axes below still get the unwidened one, so
    // they span exactly the range of the curve.
    Tplot plot = Tplot::createwithmargins(image, curve.window, 0.1F, 0.1F);
    plot.clear();
    plot.drawtitle(curve.title);
    plot.drawaxes(curve.window, "x", "f(x)", true, true);
    plot.firstcolour();
    plot.drawcurve(curve.xs, curve.ys);
    // Must come between the two drawing calls, or the marker would have the colour of the curve.
    plot.nextcolour();
    plot.drawline(curve.markerx, 0, curve.markerx, curve.markery);
}

MetaInformationText splitmetainformation(const std::string& text)
{
    MetaInformationText split;
    const std::size_t close = text.find(')');
    // The test for an empty text comes first because front() needs a character. "dry (air)" does
    // not begin with "(" and is all comment.
    if (text.empty() || text.front() != '(' || close == std::string::npos) {
        split.comment = text;
        return split;
    }
    texttopedigree(text, split.pedigree);
    // Everything after the first ")" is comment, including blanks and further brackets.
    split.comment = text.substr(close + 1);
    return split;
}

std::string joinmetainformation(const Tpedigree& pedigree, const std::string& comment)
{
    // The scores go first, since splitmetainformation looks for them only at the start of the
    // text.
    return pedigreetotext(pedigree) + comment;
}

const std::vector<std::string>& metaformatnames()
{
    static const std::vector<std::string> names{"None", "EcoSpold", "ELCD"};
    return names;
}

// Returns an index into metaformatnames. A single blank already counts as text, which is how the
// blank from metatextforformat shows up as "EcoSpold" later.
int metaformatstart(const std::string& text) { return text.empty() ? 0 : 1; }

std::string metatextforformat(const std::string& text) { return text.empty() ? " " : text; }

const std::array<PedigreeRow, 6>& pedigreerows()
{
    // The text of score s is entry s - 1 of its row. Scores without a description keep a "---"
    // entry, so that the ones after them stay at their index.
    static const std::array<PedigreeRow, 6> rows{{
        {"Reliability",
         {"1 (Verified data based on measurments)",
          "2 (Verified data partly based on measurments OR non-verified data based on measurments)",
          "3 (Non-verified data partly based on qualified estimates)",
          "4 (Qualified estimate (e.g. by industrial expert); data derived from theoretical information "
          "(stoichiometry, enthalpy, etc.))",
          "5 (Non-qulified estimate)"}},
        {"Completeness",
         {"1 (Representative data from all sites relevant for the market considered over an adequate period to "
          "even out of normal fluctuations)",
          "2 (Representative data from >50% of the sites relevant for the market considered over an adequate "
          "period to even out of normal fluctuations)",
          "3 (Representative data from only some sites (<<50%) relevant for the market considered OR of sites but "
          "from shorter time periods)",
          "4 (Representative data from only one site relevant for the market considered OR some sites but from "
          "shorter time periods)",
          "5 (Representativeness unknown or data from a small number of sites AND from shorter time periods)"}},
        {"Temporal corr.",
         {"1 (Less than 3 years of difference to our reference year (2000))",
          "2 (Less than 6 years of difference to our reference year (2000))",
          "3 (Less than 10 years of difference to our reference year (2000))",
          "4 (Less than 15 years of difference to our reference year (2000))",
          "5 (Age of data unknown or more than 15 years of difference to our reference year (2000))"}},
        {"Geographical corr.",
         {"1 (Data from area under study)",
          "2 (Average data from larger area in which the area under study is included)",
          "3 (Data from smaller area than area under study, or from similar area)", "4 ---",
          "5 (Data from unknown OR distinctly different area (north america instead of middle east, OECD-Europe "
          "instead or Russia))"}},
        {"Further techn. corr.",
         {"1 (Data from enterprises, processes and materials under study (i.e. identical technology))", "2 ---",
          "3 (Data on related processes or materials, but same technology, OR Data from processes and materials "
          "under study but from different technology)",
          "4 (Data on related processes or materials, but different technology, OR data on laboratory scale "
          "processes and same technology)",
          "5 (Data on related processes or materials but on laboratory scale of different technology)"}},
        {"Sample size",
         {"1 (>100, continuous measurement, balance of purchased products)", "2 (>20)",
          "3 (>10, aggregated figure in env. report)", "4 (>=3)", "5 (unknown)"}},
    }};
    return rows;
}
