#include "model/costs.h"

#include "model/settings.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

namespace {
// The session settings the unit texts read, for one test.
struct Session {
    Tsessionsettings settings;
    Session() { sessionsettings = &settings; }
    ~Session() { sessionsettings = nullptr; }
};
}  // namespace

TEST(getprocessunitname, NineCodesAndOthersLeaveTheText)
{
    const char* names[] = {"-", "year", "day", "hour", "sec", "km2", "m2", "ha", "ha*yr"};
    EXPECT_EQ(countprocessunits(), 9);
    for (std::uint8_t code = 0; code < 9; ++code) {
        std::string text;
        getprocessunitname(code, text);
        EXPECT_EQ(text, names[code]);
    }
    std::string text = "kept";
    getprocessunitname(9, text);
    EXPECT_EQ(text, "kept");
}

TEST(totimeunit, PerYearToTheSessionTimeUnit)
{
    Session session;
    struct Case { std::int32_t timeunit; float result; const char* word; };
    const Case cases[] = {{1, 2, "year"}, {2, 730, "day"}, {3, 17520, "hour"}, {4, 63072000, "sec"}};
    for (const Case& c : cases) {
        session.settings.timeunit = c.timeunit;
        EXPECT_EQ(totimeunit(2), c.result);
        std::string word;
        gettimeunitword(word);
        EXPECT_EQ(word, c.word);
    }
    session.settings.timeunit = 5;
    std::string word = "kept";
    gettimeunitword(word);
    EXPECT_EQ(word, "kept");
}

TEST(normalisedunittext, UnitTimesTimeUnitUnlessNotPerYear)
{
    EXPECT_EQ(normalisedunittext("Pt", false, 2), "Pt*day");
    EXPECT_EQ(normalisedunittext("-", false, 3), "hour");
    EXPECT_EQ(normalisedunittext("-", true, 3), "-");
    EXPECT_EQ(normalisedunittext("Pt", true, 1), "Pt");
    EXPECT_EQ(normalisedunittext("Pt", false, 7), "Pt*");
}

TEST(ratiounittext, ColumnUnitDecidesTheQuotient)
{
    EXPECT_EQ(ratiounittext("-", false, "-", false), "");
    EXPECT_EQ(ratiounittext("kg", true, "EUR", true), "kg/EUR");
    EXPECT_EQ(ratiounittext("-", false, "EUR", true), "-/EUR");
    EXPECT_EQ(ratiounittext("kg", true, "-", false), "kg");
}

TEST(UnitBalance, BalancesWithinSinglePrecisionRoundingOnly)
{
    struct Case { const char* what; std::vector<float> amounts; const char* line; };
    const Case cases[] = {
        {"one good in, one out", {1, -1}, "kg: OK"},
        {"no entry in this unit", {}, "kg: OK"},
        {"rounding of the sum", {0.1F, 0.2F, 0.7F, -1.0F}, "kg: OK"},
        {"rounding at a large scale", {1e7F, 0.3F, -1e7F, -0.3F}, "kg: OK"},
        {"an input only", {-2}, "kg: shortage of -2"},
        {"a small true surplus", {1, -0.999F}, "kg: surplus of 0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitBalance balance;
        for (const float a : c.amounts) balance.add(a);
        EXPECT_EQ(balance.line("kg"), c.line);
        EXPECT_EQ(balance.balanced(), std::string(c.line) == "kg: OK");
    }
}

TEST(nocategoriesmessage, TheThreeFamilyMessages)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    nocategoriesmessage();
    nonormalisationmessage();
    noweightingmessage();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
              (std::vector<std::string>{"No categories defined or selected", "Family without normalisation",
                                        "Family without weighting"}));
}
