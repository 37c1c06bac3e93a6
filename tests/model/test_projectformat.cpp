#include "model/projectformat.h"

#include "toolkit/globals.h"

#include <gtest/gtest.h>

TEST(parseprojectversion, KnowsExactlyTheTwentyVersionsInOrder)
{
    for (std::size_t i = 0; i < projectversions.size(); ++i) {
        const auto version = parseprojectversion(projectversions[i]);
        ASSERT_TRUE(version.has_value());
        EXPECT_EQ(static_cast<std::size_t>(*version), i);
        EXPECT_EQ(projectversiontext(*version), projectversions[i]);
    }
    for (const char* text : {"", "5.2", "3.4", "5.1 ", "51", "1"}) EXPECT_FALSE(parseprojectversion(text)) << text;
    EXPECT_EQ(projectversionline(currentprojectversion), "KAVLA 5.1");
}

TEST(Tprojectlayout, CountLinesFollowTheirFirstVersion)
{
    using C = Tprojectcount;
    const std::vector<C> v10 = {C::units, C::processes, C::economicflows, C::environmentalflows, C::categories,
                                C::technologyentries, C::interventionentries, C::characterisationentries,
                                C::economicpartitioning1, C::environmentalpartitioning1};
    EXPECT_EQ(Tprojectlayout(Tprojectversion::v1_0).countlines(), v10);
    EXPECT_EQ(Tprojectlayout(Tprojectversion::v5_1).countlines().size(), 32U);
    // 4.3 has no industry lines (11, 16-18, 20, 28, 29) and no attributes (6).
    const auto v43 = Tprojectlayout(Tprojectversion::v4_3);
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
    EXPECT_EQ(joinednum(1.0F / 3.0F), "0.3333333");
    DecimalSeparator = old;
    EXPECT_EQ(joinedlockedline(3, false), "3\t0");
}

TEST(joinedallocationline, AttributesFollowOnlyAttributeBases)
{
    EXPECT_EQ(joinedallocationline(4, 0, attributebasis, 7, 9), "4\t-1\t5\t9");
    EXPECT_EQ(joinedallocationline(4, attributebasis, attributebasis, 7, 9), "4\t5\t5\t7\t9");
    EXPECT_EQ(joinedallocationline(1, flexiblebasis, flexiblebasis, 7, 9), "1\t4\t4");
}

TEST(encodefiletext, LineBreaksBecomeOneLineAndComeBack)
{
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
    EXPECT_EQ(backupfilenamefor("/home/u.v/a"), "/home/u.v/a.LC!");
    EXPECT_EQ(backupfilenamefor("a.b.grb"), "a.b.LC!");
}
