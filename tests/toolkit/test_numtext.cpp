/*
 * Checks the conversions between numbers, truth values and text, and the checks on the bounds of
 * intervals and rectangles. Number text depends on two globals, digits and DecimalSeparator, so
 * the tests of number text set both through a FormatSettings before they convert anything. Tables
 * of cases then go through the writing or the reading functions, and one test sends values through
 * both under one setting. Bad input has to raise an exception, and for text the message is
 * compared word for word.
 */
#include "toolkit/numtext.h"

#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {
// The number-format globals for one test; the old values come back on exit.
struct FormatSettings {
    // Keep the object in a named local: a temporary would give the old values back before the
    // conversion runs. Nested objects are undone in reverse order.
    FormatSettings(int d, char separator) : m_digits(digits, d), m_separator(DecimalSeparator, separator) {}
    ScopedValue<int> m_digits;
    ScopedValue<char> m_separator;
};

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(numtostr, FollowsDigitsAndSeparator)
{
    struct Case { int digits; char separator; float x; const char* text; };
    // The count of digits decides the form. With 3 digits 123 is written out, but 1234.5 needs
    // four before the point and becomes 1.23E3. 999.96 rounds to 1000, now four digits, so 1E3.
    // Small values stay plain down to 0.0001. Zeros at the end are dropped, as in 3.4E38, and 0
    // digits leave only the sign.
    const Case cases[] = {
        {3, '.', 1234.5f, "1.23E3"},     {3, '.', 123.0f, "123"},
        {3, '.', 0.00012345f, "0.000123"}, {3, '.', 0.000012345f, "1.23E-5"},
        {3, '.', -0.5f, "-0.5"},         {3, '.', 0.0f, "0"},
        {3, '.', -0.0f, "0"},            {3, '.', 0.0001f, "0.0001"},
        {3, '.', 0.00001f, "1E-5"},      {3, '.', -2.5e-7f, "-2.5E-7"},
        {3, '.', 12345.0f, "1.23E4"},    {2, '.', 120.0f, "1.2E2"},
        {3, '.', 120.0f, "120"},         {3, '.', 999.96f, "1E3"},   // the carry adds a digit
        {1, '.', 0.123f, "0.12"},        // never fewer than two digits
        {2, '.', 0.125f, "0.13"},        {2, '.', -12.5f, "-13"},    // halves away from zero
        {0, '.', 5.0f, "+"},             {0, '.', 0.0f, "0"},         {0, '.', -5.0f, "-"},
        {4, ',', 0.5f, "0,5"},           {4, ',', -1.5e-7f, "-1,5E-7"},
        {5, '.', 1.0f / 3.0f, "0.33333"}, {6, '.', 1e-3f, "0.001"},
        {9, '.', 1.0f / 3.0f, "0.3333333"},   // above 6 the seven-digit form
        {3, '.', infinity, "INF"},  {3, '.', -infinity, "-INF"},  {3, '.', not_a_number, "NAN"},
        {3, '.', FLT_MAX, "3.4E38"},     {8, '.', FLT_MAX, "3.402823E38"},
        {8, '.', std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {8, '.', 16777216.0f, "1.677722E7"}, {8, '.', 1234567.0f, "1234567"},
    };
    for (const Case& c : cases) {
        // The digits are in the trace because the text alone is ambiguous: "0" is expected for 3
        // digits and for 0.
        SCOPED_TRACE(testing::Message() << c.text << " digits " << c.digits);
        const FormatSettings settings(c.digits, c.separator);
        EXPECT_EQ(numtostr(c.x), c.text);
    }
}

TEST(extendedtostr, UsesUpToSeventeenDigitsThenEighteen)
{
    struct Case { int digits; long double x; const char* text; };
    // These need a long double wider than a double: in a double 1e-4000 would be zero, not a small
    // positive value. A setting of 30 still gives 18 digits, 1.84467440737095516E19.
    const Case cases[] = {
        {9, 1.0L / 3.0L, "0.333333333"},
        {17, 2.0L / 3.0L, "0.66666666666666667"},
        {18, 1.0L / 3.0L, "0.333333333333333333"},
        {30, 18446744073709551616.0L, "1.84467440737095516E19"},
        {3, 0.1L, "0.1"},
        {0, 1e-4000L, "+"},   // below the single range, still positive
        {3, -std::numeric_limits<long double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FormatSettings settings(c.digits, '.');
        EXPECT_EQ(extendedtostr(c.x), c.text);
    }
}

TEST(numtostrfull, SevenAndEighteenDigitsWhateverTheSetting)
{
    // Two digits are in force to show that they are ignored: under them the stored single 0.1f
    // could not show its eighteen digits.
    const FormatSettings settings(2, '.');
    EXPECT_EQ(numtostrfull(0.1f), "0.1");
    EXPECT_EQ(numtostrfull(0.0f), "0");
    EXPECT_EQ(extendedtostrfull(0.1f), "0.100000001490116119");   // the stored single shows
    EXPECT_EQ(extendedtostrfull(0.0L), "0");
}

TEST(strtonum, ReadsTheNumberSyntaxUnderTheSeparator)
{
    struct Case { const char* text; char separator; float value; };
    // Spaces around the number, a plus sign and a missing digit on one side of the separator are
    // all accepted. Values are compared exactly, so the text must round to the nearest single.
    const Case cases[] = {{"1e3", '.', 1000.0f},     {" -2.5 ", '.', -2.5f},  {"+.5", '.', 0.5f},
                          {"5.", '.', 5.0f},         {"1,5", ',', 1.5f},      {"1E-2", '.', 0.01f},
                          {"1e-50", '.', 0.0f},      // too small for a single is zero
                          {"3.4028234e38", '.', FLT_MAX}, {"0.1", '.', 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FormatSettings settings(3, c.separator);
        EXPECT_EQ(strtonum(c.text), c.value);
    }
}

TEST(strtonum, RaisesConvertErrorWithTheText)
{
    // Too large raises an error, while too small, as 1e-50 above, reads as zero. INF and NAN are
    // refused although numtostr writes them, so such texts do not read back.
    const char* bad[] = {"1,5", "1e40", "-1e40", "", " ", ".", "1.2.3", "1e", "e5", "abc",
                         "1 2", "0x10", "INF", "NAN", "1.5kg"};
    const FormatSettings settings(3, '.');
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            strtonum(text);
            // Reached only when the text was accepted; the failure is recorded and the loop goes
            // on with the next text.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid num value");
        }
    }
    // Set while the point setting is still alive; the inner object goes first, so the globals step
    // back in order.
    const FormatSettings comma(3, ',');
    EXPECT_THROW(strtonum("1.5"), EConvertError);
}

// Seven digits carry any value typed with seven digits, under either separator.
TEST(numtostr, TextsReadBackUnderEitherSeparator)
{
    for (const char separator : {'.', ','}) {
        const FormatSettings settings(7, separator);
        // Each value is typed with at most seven digits, -123456.7 with exactly seven. An
        // arbitrary single can need nine and would not survive this trip.
        for (const float x : {0.1f, -123456.7f, 3.0e-30f, 7.0e20f, 1.0e38f}) {
            SCOPED_TRACE(numtostr(x));
            EXPECT_EQ(strtonum(numtostr(x)), x);
        }
    }
}

TEST(strtoboolean, AcceptsTrueAndFalseInAnyCaseOnly)
{
    EXPECT_TRUE(strtoboolean("true"));
    EXPECT_TRUE(strtoboolean("TrUe"));
    EXPECT_FALSE(strtoboolean("FALSE"));
    EXPECT_EQ(booleantostr(true), "TRUE");
    EXPECT_EQ(booleantostr(false), "FALSE");
    // Unlike strtonum, no space is tolerated: "TRUE " fails. "truex" shows that a matching
    // beginning is not enough.
    for (const char* text : {"yes", "TRUE ", "", "1", "truex"}) {
        SCOPED_TRACE(text);
        try {
            strtoboolean(text);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid boolean value");
        }
    }
}

TEST(makeinterval, AllowsEqualBoundsRejectsReversed)
{
    const Tinterval flat = makeinterval(2, 2);
    EXPECT_EQ(flat.lower, 2);
    EXPECT_EQ(flat.upper, 2);
    EXPECT_THROW(makeinterval(3, 2), EInvalidArgument);

    const Trectangle r = makerectangle(makeinterval(0, 1), makeinterval(-2, 3));
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 1);
    EXPECT_EQ(r.ymin, -2);
    EXPECT_EQ(r.ymax, 3);
    // The reversed intervals are built with braces, since makeinterval would throw first; this way
    // the check inside makerectangle is reached, once for y and once for x.
    EXPECT_THROW(makerectangle(Tinterval{0, 1}, Tinterval{3, 2}), EInvalidArgument);
    EXPECT_THROW(makerectangle(Tinterval{1, 0}, Tinterval{2, 3}), EInvalidArgument);
}
