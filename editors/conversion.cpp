/*
 * Converts a coefficient's value and uncertainty parameter to the two numbers of another notation
 * and back. One direction turns the stored singles into captions and texts; the other parses the
 * texts and applies the inverse formula for the same distribution and representation, so a change
 * in one switch needs its counterpart in the other. The arithmetic runs in extended precision and
 * is narrowed to single at the end.
 */
#include "editors/conversion.h"

#include "numerics/errors.h"
#include "toolkit/numtext.h"

#include <cmath>
#include <limits>

namespace {

std::string stored(float x) { return numtostrfull(x); }
std::string computed(long double x) { return extendedtostrfull(x); }

// A single that the program can keep: finite and within the single range.
float keepable(long double x)
{
    // The test comes before the cast, since converting a number beyond the range of float is
    // undefined. 1e39 is refused, while 1e-50 passes and becomes 0.
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max())
        throw EInvalidArgument("The converted parameters are too large");
    return static_cast<float>(x);
}

void checkdistribution(int distribution)
{
    if (distribution < 1 || distribution > 4) throw EInvalidArgument();
}

const char* const lognormalvalue = "The value of a lognormal distribution must be greater than 0";

// Bounds of the uniform and triangular forms, with the message of the representation.
void checkbounds(long double lower, long double upper, Representation representation)
{
    // Equal bounds pass and give a width of 0. A NaN bound fails the comparison and is refused.
    if (upper >= lower) return;
    throw EInvalidArgument(representation == Representation::ecospold ? "MaxValue must not be less than MinValue"
                                                                       : "B must not be less than A");
}

}  // namespace

const std::vector<std::string>& representationnames()
{
    static const std::vector<std::string> names{"KAVLA", "Mathematics", "EcoSpold"};
    return names;
}

std::string conversionnote(int distribution, Representation representation)
{
    if (distribution != 3 || representation != Representation::ecospold) return {};
    return "No field for the most likely value: OK puts the value at the midpoint of MinValue and MaxValue.";
}

ConversionFields conversionfields(int distribution, Representation representation, float v, float q)
{
    checkdistribution(distribution);
    // Worked out from the decimals the stored singles stand for: from their binary rounding,
    // twice a sigma of 0.1 would read 0.200000002980232239.
    const long double lv = decimalvalue(v);
    const long double lq = decimalvalue(q);
    const char* spread = distribution == 1 ? "&Sigma" : distribution == 4 ? "&Phi" : "&Width";
    switch (representation) {
    case Representation::own: return {"&Value", spread, stored(v), stored(q), true, true};
    case Representation::mathematics:
        switch (distribution) {
        case 1: return {"&Mu", "&Sigma", stored(v), stored(q), true, true};
        // The width is split evenly round the value: 10 with a width of 4 reads 8 and 12. Neither
        // text is a stored number, so both flags stay false.
        case 2: return {"&A", "&B", computed(lv - lq / 2), computed(lv + lq / 2)};
        // B is half the width here: a width of 4 reads 2, and readback doubles it.
        case 3: return {"&A", "&B", stored(v), computed(lq / 2), true, false};
        default:
            // The logarithm below needs a value above 0; the negated test catches NaN too.
            if (!(v > 0)) throw EInvalidArgument(lognormalvalue);
            // Xi is the logarithm of the value less half of Phi squared: value 1 with Phi 0.2
            // gives -0.02.
            return {"&Xi", "&Phi", computed(std::log(lv) - lq * lq / 2), stored(q), false, true};
        }
    case Representation::ecospold:
        switch (distribution) {
        case 1: return {"&MeanValue", "&SD95", stored(v), computed(2 * lq), true, false};
        case 2:
        case 3: return {"&MinValue", "&MaxValue", computed(lv - lq / 2), computed(lv + lq / 2)};
        // SD95 is a factor here, so a Phi of 0 reads 1; readback takes half the logarithm.
        default: return {"&MeanValue", "&SD95", stored(v), computed(std::exp(2 * lq)), true, false};
        }
    }
    // Reached only by a number cast to Representation that names none of its entries.
    throw EInvalidArgument();
}

namespace {

ConvertedParameters readback(int distribution, Representation representation, const std::string& text1,
                             const std::string& text2)
{
    // Read as they are written: a Xi of 18 digits read as a single would move the value.
    const long double a = strtoextended(text1);
    const long double b = strtoextended(text2);
    switch (representation) {
    case Representation::own: return {keepable(a), keepable(b)};
    case Representation::mathematics:
        switch (distribution) {
        case 1: return {keepable(a), keepable(b)};
        // Bounds of 8 and 12 give back value 10 and width 4.
        case 2: checkbounds(a, b, representation); return {keepable((a + b) / 2), keepable(b - a)};
        case 3: return {keepable(a), keepable(2 * b)};
        default: return {keepable(std::exp(a + b * b / 2)), keepable(b)};
        }
    case Representation::ecospold:
        switch (distribution) {
        case 1: return {keepable(a), keepable(b / 2)};
        case 2:
        case 3: checkbounds(a, b, representation); return {keepable((a + b) / 2), keepable(b - a)};
        default:
            if (!(b > 0)) throw EInvalidArgument("SD95 must be greater than 0");
            return {keepable(a), keepable(std::log(b) / 2)};
        }
    }
    throw EInvalidArgument();
}

}  // namespace

ConvertedParameters convertback(int distribution, Representation representation, const std::string& text1,
                                const std::string& text2)
{
    checkdistribution(distribution);
    const ConvertedParameters result = readback(distribution, representation, text1, text2);
    // Tested on the narrowed single, because a tiny result can round to 0: a Xi of -200 with a Phi
    // of 0 gives about 1e-87.
    if (distribution == 4 && !(result.value > 0)) throw EInvalidArgument(lognormalvalue);
    return result;
}

ConvertedParameters keptparameters(int distribution, Representation representation, float v, float q,
                                   const std::string& text1, const std::string& text2)
{
    // The texts shown are worked out again here, so v and q must still be the numbers they were
    // made from.
    const ConversionFields shown = conversionfields(distribution, representation, v, q);
    const bool same1 = text1 == shown.text1;
    const bool same2 = text2 == shown.text2;
    // With nothing edited, neither the parsing nor the domain checks of convertback run.
    if (same1 && same2) return {v, q};
    ConvertedParameters result = convertback(distribution, representation, text1, text2);
    // A stored number is restored only where its field shows it directly. With value 1 and Phi 0.2
    // in the mathematical form, changing Phi to 0.4 and leaving Xi at -0.02 moves the value to
    // exp(0.06), about 1.062.
    if (same1 && shown.showsvalue) result.value = v;
    if (same2 && shown.showsparameter) result.parameter = q;
    return result;
}
