#include "editors/conversion.h"

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

long double number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

}  // namespace

TEST(conversionfields, ShowEachRepresentationAsTheDialogLabelsIt)
{
    struct Case {
        int distribution;
        Representation representation;
        float v, q;
        const char *label1, *label2, *text1, *text2;
    };
    const Case cases[] = {
        {1, Representation::own, 10, 2, "&Value", "&Sigma", "10", "2"},
        {1, Representation::mathematics, 10, 2, "&Mu", "&Sigma", "10", "2"},
        {1, Representation::ecospold, 10, 2, "&MeanValue", "&SD95", "10", "4"},
        {2, Representation::own, 10, 4, "&Value", "&Width", "10", "4"},
        {2, Representation::mathematics, 10, 4, "&A", "&B", "8", "12"},
        {2, Representation::ecospold, 10, 4, "&MinValue", "&MaxValue", "8", "12"},
        // The triangular mathematics form shows the mode and half the width, not the bounds.
        {3, Representation::mathematics, 10, 4, "&A", "&B", "10", "2"},
        {3, Representation::ecospold, 10, 4, "&MinValue", "&MaxValue", "8", "12"},
        {4, Representation::own, 10, 0.5F, "&Value", "&Phi", "10", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distribution) + " " + std::to_string(int(c.representation)));
        const ConversionFields f = conversionfields(c.distribution, c.representation, c.v, c.q);
        EXPECT_EQ(f.label1, c.label1);
        EXPECT_EQ(f.label2, c.label2);
        EXPECT_EQ(f.text1, c.text1);
        EXPECT_EQ(f.text2, c.text2);
    }
}

TEST(conversionfields, LognormalParametersInEighteenDigits)
{
    const ConversionFields maths = conversionfields(4, Representation::mathematics, 10, 0.5F);
    EXPECT_EQ(maths.label1, "&Xi");
    EXPECT_NEAR(double(number(maths.text1)), 2.302585092994045684 - 0.125, 1e-15);   // ln 10 - 0.5^2/2
    EXPECT_EQ(maths.text2, "0.5");
    const ConversionFields ecospold = conversionfields(4, Representation::ecospold, 10, 0.5F);
    EXPECT_EQ(ecospold.text1, "10");
    EXPECT_NEAR(double(number(ecospold.text2)), std::numbers::e, 1e-15);   // exp(2 x 0.5)

    // Back again: the value and phi the dialog was given.
    const ConvertedParameters fromxi = convertback(4, Representation::mathematics, maths.text1, maths.text2);
    EXPECT_FLOAT_EQ(fromxi.value, 10);
    EXPECT_FLOAT_EQ(fromxi.parameter, 0.5F);
    const ConvertedParameters fromsd95 = convertback(4, Representation::ecospold, ecospold.text1, ecospold.text2);
    EXPECT_FLOAT_EQ(fromsd95.value, 10);
    EXPECT_FLOAT_EQ(fromsd95.parameter, 0.5F);
}

TEST(convertback, ReadsEveryRepresentationIntoValueAndParameter)
{
    struct Case {
        int distribution;
        Representation representation;
        const char *text1, *text2;
        float v, q;
    };
    const Case cases[] = {
        {1, Representation::own, "10", "2", 10, 2},
        {1, Representation::mathematics, "10", "2", 10, 2},
        {1, Representation::ecospold, "10", "4", 10, 2},
        {2, Representation::mathematics, "6", "14", 10, 8},
        {2, Representation::ecospold, "8", "12", 10, 4},
        {2, Representation::mathematics, "5", "5", 5, 0},   // equal bounds: no width, still in the domain
        {3, Representation::mathematics, "10", "2", 10, 4},
        {3, Representation::ecospold, "6", "14", 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distribution) + " " + c.text1 + " " + c.text2);
        const ConvertedParameters r = convertback(c.distribution, c.representation, c.text1, c.text2);
        EXPECT_FLOAT_EQ(r.value, c.v);
        EXPECT_FLOAT_EQ(r.parameter, c.q);
    }
}

TEST(convertback, RefusesNumbersOutsideTheDomainWithAMessage)
{
    struct Case {
        int distribution;
        Representation representation;
        const char *text1, *text2, *message;
    };
    const Case cases[] = {
        {2, Representation::mathematics, "12", "8", "B must not be less than A"},
        {2, Representation::ecospold, "12", "8", "MaxValue must not be less than MinValue"},
        {3, Representation::ecospold, "12", "8", "MaxValue must not be less than MinValue"},
        {4, Representation::ecospold, "10", "0", "SD95 must be greater than 0"},
        {4, Representation::ecospold, "10", "-2", "SD95 must be greater than 0"},
        {4, Representation::own, "-1", "0.5", "The value of a lognormal distribution must be greater than 0"},
        {4, Representation::ecospold, "0", "2", "The value of a lognormal distribution must be greater than 0"},
        {4, Representation::mathematics, "100", "1", "The converted parameters are too large"},   // e^100.5
        {2, Representation::mathematics, "-3e38", "3e38", "The converted parameters are too large"},   // width 6e38
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            convertback(c.distribution, c.representation, c.text1, c.text2);
            ADD_FAILURE() << "accepted " << c.text1 << " " << c.text2;
        } catch (const EInvalidArgument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    try {
        convertback(1, Representation::own, "abc", "1");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid num value");
    }
    // A lognormal value of 0 has no logarithm to show.
    EXPECT_THROW(conversionfields(4, Representation::mathematics, 0, 0.5F), EInvalidArgument);
    EXPECT_THROW(conversionfields(0, Representation::own, 1, 1), EInvalidArgument);
}

// A figure worked out from stored singles shows the digits the decimals behind them give, not
// the singles' binary rounding in eighteen digits (0.200000002980232239, and a Xi wrong in its
// eighth digit). The references are worked out by hand in 40-digit decimal arithmetic.
TEST(conversionfields, ComputedFiguresShowTheDigitsTheyHave)
{
    struct Case {
        int distribution;
        Representation representation;
        float v, q;
        const char *text1, *text2;
    };
    const Case cases[] = {
        {1, Representation::ecospold, 1, 0.1F, "1", "0.2"},   // the 95 % range of N(1, 0.1)
        {4, Representation::mathematics, 0.85F, 0.1F, "-0.167518929497774913", "0.1"},   // ln 0.85 - 0.005
        {4, Representation::ecospold, 10, 0.5F, "10", "2.71828182845904524"},             // e
        {2, Representation::mathematics, 0.3F, 0.1F, "0.25", "0.35"},
        {3, Representation::ecospold, 1e-11F, 2e-12F, "9E-12", "1.1E-11"},
        {2, Representation::ecospold, 1e7F, 0.2F, "9999999.9", "10000000.1"},
        {3, Representation::mathematics, 0.7F, 0.3F, "0.7", "0.15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text1) + " " + c.text2);
        const ConversionFields f = conversionfields(c.distribution, c.representation, c.v, c.q);
        EXPECT_EQ(f.text1, c.text1);
        EXPECT_EQ(f.text2, c.text2);
        // What is shown reads back as the single it came from.
        const ConvertedParameters back = convertback(c.distribution, c.representation, f.text1, f.text2);
        EXPECT_EQ(back.value, c.v);
        EXPECT_EQ(back.parameter, c.q);
    }
}

// OK on texts left as they were shown changes nothing, although seven digits do not give every
// single back; a text typed anew is read as typed, and the other keeps its stored number.
TEST(keptparameters, TextsLeftAsShownKeepTheStoredNumbers)
{
    const float v = std::nextafter(2.5F, 3.0F);   // shows as 2.5
    const float q = 0.123456789F;                 // shows as 0.1234568
    for (const Representation r : {Representation::own, Representation::mathematics, Representation::ecospold}) {
        SCOPED_TRACE(int(r));
        const ConversionFields f = conversionfields(4, r, v, q);
        const ConvertedParameters same = keptparameters(4, r, v, q, f.text1, f.text2);
        EXPECT_EQ(same.value, v);
        EXPECT_EQ(same.parameter, q);
    }
    const ConversionFields own = conversionfields(1, Representation::own, v, q);
    const ConvertedParameters sigma = keptparameters(1, Representation::own, v, q, own.text1, "0.3");
    EXPECT_EQ(sigma.value, v);
    EXPECT_EQ(sigma.parameter, 0.3F);
    const ConvertedParameters value = keptparameters(1, Representation::own, v, q, "4", own.text2);
    EXPECT_EQ(value.value, 4);
    EXPECT_EQ(value.parameter, q);
    // A figure worked out from both reads what is typed: EcoSpold's MeanValue kept, SD95 typed.
    const ConversionFields ecospold = conversionfields(1, Representation::ecospold, v, q);
    const ConvertedParameters sd95 = keptparameters(1, Representation::ecospold, v, q, ecospold.text1, "1");
    EXPECT_EQ(sd95.value, v);
    EXPECT_EQ(sd95.parameter, 0.5F);
}
