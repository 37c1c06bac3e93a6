/*
 * Checks the building blocks of the project file format: the versions and the lines each one has,
 * the codes that differ between file and model, the joined lines, the encoding of text with line
 * breaks, backup names and the quick number parsers. Nearly all of it is tables of input and
 * expected result, with no project open. The real-number parser is instead held against
 * std::from_chars: fromchars gives the reference and expectsamenumber compares the two bit by bit,
 * over chosen and random texts. One test changes the global DecimalSeparator and has to put it
 * back.
 */
#include "model/projectformat.h"

#include "toolkit/globals.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

TEST(parseprojectversion, KnowsExactlyTheTwentyVersionsInOrder)
{
    // The enumerators serve as indexes into projectversions, so a version added to one has to be
    // added at the same place in the other.
    for (std::size_t i = 0; i < projectversions.size(); ++i) {
        const auto version = parseprojectversion(projectversions[i]);
        ASSERT_TRUE(version.has_value());
        EXPECT_EQ(static_cast<std::size_t>(*version), i);
        EXPECT_EQ(projectversiontext(*version), projectversions[i]);
    }
    // Near misses: an unknown number, a trailing blank, a missing point and a missing minor part
    // are all refused rather than rounded to a known version.
    for (const char* text : {"", "5.2", "3.4", "5.1 ", "51", "1"}) EXPECT_FALSE(parseprojectversion(text)) << text;
    EXPECT_EQ(projectversionline(currentprojectversion), "KAVLA 5.1");
}

TEST(Tprojectlayout, CountLinesFollowTheirFirstVersion)
{
    using C = Tprojectcount;
    const std::vector<C> v10 = {C::units, C::processes, C::economicflows, C::environmentalflows, C::categories,
                                C::technologyentries, C::interventionentries, C::characterisationentries,
                                C::economicpartitioning1, C::environmentalpartitioning1};
    // Comparing vectors checks the order too, which matters because the count lines are told apart
    // by their position.
    EXPECT_EQ(Tprojectlayout(Tprojectversion::v1_0).countlines(), v10);
    EXPECT_EQ(Tprojectlayout(Tprojectversion::v5_1).countlines().size(), 32U);
    // 4.3 has no industry lines (11, 16-18, 20, 28, 29) and no attributes (6).
    const auto v43 = Tprojectlayout(Tprojectversion::v4_3);
    // The 32 lines of 5.1 less the eight checked below: seven for industries and one for
    // attributes.
    EXPECT_EQ(v43.countlines().size(), 24U);
    for (const C c : {C::industries, C::industrytableentries, C::industryinputentries, C::interindustryentries,
                      C::industryinterventionentries, C::industrypartitioning1, C::industrypartitioning2,
                      C::attributes})
        EXPECT_FALSE(v43.has(c));
    EXPECT_TRUE(v43.has(C::descriptions2));
}

TEST(Tprojectlayout, LinesDroppedAfterThreeOhAndTheTwoTwoLayout)
{
    struct Case { Tprojectversion v; bool labels, details, montecarlo, dense, kinds; };
    // The values follow the order of the struct's fields. Labels start at 2.0, details at 2.1 and
    // the Monte Carlo line at 2.2, and all three are gone in 3.1. Of these versions only 2.2 has
    // the dense layout, and it has no entry kinds.
    const Case cases[] = {{Tprojectversion::v1_0, false, false, false, false, false},
                          {Tprojectversion::v2_0, true, false, false, false, false},
                          {Tprojectversion::v2_1, true, true, false, false, false},
                          {Tprojectversion::v2_2, true, true, true, true, false},
                          {Tprojectversion::v2_3, true, true, true, false, true},
                          {Tprojectversion::v3_0, true, true, true, false, true},
                          {Tprojectversion::v3_1, false, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(projectversiontext(c.v));
        const Tprojectlayout layout(c.v);
        EXPECT_EQ(layout.includelabelsline, c.labels);
        EXPECT_EQ(layout.detailslines, c.details);
        EXPECT_EQ(layout.montecarloline, c.montecarlo);
        EXPECT_EQ(layout.densekindlayout, c.dense);
        EXPECT_EQ(layout.entrykinds, c.kinds);
    }
}

TEST(fieldcodes, KindCutoffAndBasisMapBothWays)
{
    EXPECT_EQ(filekind(0), 1);   // good
    EXPECT_EQ(filekind(1), 0);
    EXPECT_EQ(modelkind(1), 0);
    EXPECT_EQ(modelkind(7), 1);   // anything but 1 is a waste
    for (std::uint8_t cutoff : {0, 1, 2}) EXPECT_EQ(modelcutoff(filecutoff(cutoff)), cutoff);
    EXPECT_EQ(filecutoff(0), 1);   // cut off by the user
    EXPECT_EQ(modelcutoff(9), 2);
    // The file writes a basis one lower than the model holds it: 0 becomes -1, and the attribute
    // basis 6 becomes 5.
    for (std::uint8_t basis = 0; basis <= attributebasis; ++basis) EXPECT_EQ(modelbasis(filebasis(basis)), basis);
    EXPECT_EQ(filebasis(0), -1);
    EXPECT_EQ(filerescaling(3), 0);
    EXPECT_EQ(modelsolutionmethod(0), 1);
}

TEST(joinedlines, NumbersUseAPointWhateverTheSeparator)
{
    const char old = DecimalSeparator;
    DecimalSeparator = ',';
    EXPECT_EQ(joinedcostline(1234.5F, true), "1234.5\t1");
    EXPECT_EQ(joinedcostline(0, false), "0\t0");
    // Seven significant digits are written.
    EXPECT_EQ(joinednum(1.0F / 3.0F), "0.3333333");
    // A failed EXPECT does not leave the test, so this line is reached and later tests get their
    // separator back.
    DecimalSeparator = old;
    EXPECT_EQ(joinedlockedline(3, false), "3\t0");
}

TEST(joinedallocationline, AttributesFollowOnlyAttributeBases)
{
    // Basis 0 is written as -1 and takes no attribute, so the 7 is dropped; the second basis is
    // the attribute basis, written as 5, and its attribute 9 follows at the end.
    EXPECT_EQ(joinedallocationline(4, 0, attributebasis, 7, 9), "4\t-1\t5\t9");
    EXPECT_EQ(joinedallocationline(4, attributebasis, attributebasis, 7, 9), "4\t5\t5\t7\t9");
    EXPECT_EQ(joinedallocationline(1, flexiblebasis, flexiblebasis, 7, 9), "1\t4\t4");
}

TEST(encodefiletext, LineBreaksBecomeOneLineAndComeBack)
{
    // Each kind of line break must come back as itself, so the encoding has to tell CR LF, CR and
    // LF apart and not merge them into one.
    for (const char* text : {"plain", "", "two\nlines", "windows\r\nbreak", "old mac\rbreak", "\n\n"}) {
        const std::string line = encodefiletext(text);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_EQ(decodefiletext(line), text);
    }
    EXPECT_EQ(encodefiletext("caf\xC3\xA9"), "caf\xC3\xA9");   // other text unchanged
}

TEST(backupfilenamefor, ReplacesOnlyTheExtensionOfTheFileName)
{
    EXPECT_EQ(backupfilenamefor("/home/u/a.lca"), "/home/u/a.LC!");
    // The dot belongs to the folder "u.v", so the name has no extension and the new one is added.
    EXPECT_EQ(backupfilenamefor("/home/u.v/a"), "/home/u.v/a.LC!");
    EXPECT_EQ(backupfilenamefor("a.b.grb"), "a.b.LC!");
}

namespace {
// The reference: what std::from_chars gives for the text without its blanks (nothing when it
// refuses the text or the value is out of a single's range).
std::optional<float> fromchars(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "1.2.3"
    // would pass as 1.2 without the check on end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void expectsamenumber(const std::string& text)
{
    const std::optional<float> quick = parse_plain_number(text);
    // A refusal passes unnoticed here, so this helper proves that the answers given are right, not
    // that a given text is answered.
    if (!quick) return;   // the general way takes it
    const std::optional<float> reference = fromchars(text);
    ASSERT_TRUE(reference.has_value()) << text;
    // Comparing bits tells -0 from 0, which == would call equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*quick), std::bit_cast<std::uint32_t>(*reference)) << text;
}
}  // namespace

TEST(parse_plain_number, RoundsAsFromCharsDoes)
{
    // Exactly between two singles (1 + 2^-24, 2^24 + 1), just beside such a midpoint, the
    // smallest normal single, signed zeros, leading zeros and the writer's real form.
    for (const char* text : {"1.000000059604644775390625", "1.0000000596046448", "1.0000000596046447",
                             "16777217", "16777217.000000001", "1.17549435E-38", "1.1754942E-38", "-0", "0.000",
                             "-0.0e5", "0000123.4500", " 1.50000000000000E-0003", "-2.71828182845905E+0000",
                             "3.40282346638529E+0038", "3.4028236E38", "1e22", "1e-22", "123456789012345678",
                             ".5", "5.", "0.1", "-7.000001"})
        expectsamenumber(text);
    // Needs an actual value, where expectsamenumber would also accept a refusal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*parse_plain_number("-0")), std::bit_cast<std::uint32_t>(-0.0F));

    // Texts the general way must judge, or refuse.
    for (const char* text : {"", "-", ".", "+1", "1e", "1e+", "1.2.3", "1,5", "INF", "nan", "0x10", "1 2", "--1"})
        EXPECT_FALSE(parse_plain_number(text)) << text;

    // Random singles in the writer's real form (15 digits) and in 9 digits, over the whole
    // range the quick way serves.
    std::mt19937 random(25);
    // As bit patterns these run from zero to the largest finite single, subnormals included, and
    // leave out infinity and NaN. The sign bit is added below for every second number.
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7F7FFFFFU);
    // n is used as a length without a check, so every text must fit. The longest comes from
    // "%.20f" below 2e6: a sign, 7 digits, the point and 20 decimals, 29 characters.
    char buffer[64];
    for (int k = 0; k < 200000; ++k) {
        const float x = std::bit_cast<float>(bits(random) | (k % 2 == 0 ? 0x80000000U : 0));
        // Nine digits are enough to identify any single; seven are not, so those texts also fall
        // between singles and test the rounding.
        for (const int digits : {9, 15, 7}) {
            const int n = std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, static_cast<double>(x));
            expectsamenumber(std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
    // Plain decimals as other programs write them, long runs of digits before and after the
    // point included.
    std::uniform_real_distribution<double> plain(-2e6, 2e6);
    for (int k = 0; k < 100000; ++k) {
        // Dividing by 1 up to 1e11 spreads the sizes; the smallest, at most 2e-5, turn into
        // "0.000" or "-0.000" under "%.3f".
        const double x = plain(random) / std::pow(10.0, k % 12);
        for (const char* form : {"%.9g", "%.12f", "%.20f", "%.3f"}) {
            const int n = std::snprintf(buffer, sizeof buffer, form, x);
            expectsamenumber(std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
}

TEST(parse_plain_integer, TakesWhatFromCharsTakes)
{
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0}, {" 42\t", 42}, {"+7", 7}, {"-7", -7}, {"+-7", -7}, {"0000012", 12},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt}, {"", std::nullopt},
        {"-", std::nullopt}, {"++1", std::nullopt}, {"1.0", std::nullopt}, {"1 2", std::nullopt},
        {"12a", std::nullopt}};
    // One plus sign is skipped before the number is read, so "+-7" gives -7 while "++1" is
    // refused. The lowest value, -2147483648, has no positive counterpart in 32 bits, so a parser
    // may not build the magnitude in that type and negate it afterwards.
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_plain_integer(text), expected) << text;
}
