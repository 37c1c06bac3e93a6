#include "model/flowmatching.h"

#include "model/processes.h"
#include "model/projectdata.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MatchingFixture : ::testing::Test {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;

    MatchingFixture()
    {
        project.newproject();
        units->findoradd("kg");       // unit 2
        units->findoradd("MJ");       // unit 3
        regions->findoradd("NL");     // region 2
        compartments->findoradd("air");   // compartment 2
    }
    ~MatchingFixture() override { setadjustnamedialog({}); }

    // Look-ups by data-set number need flows that carry one.
    static bool flowscarrysourceids() { return hassourceid<Teconomicflow>; }

    static std::int32_t addeconomic(const std::string& name, const std::string& code, std::int32_t unit = 2,
                                    std::int32_t region = 1, std::uint8_t kind = 0, std::int32_t number = 0)
    {
        economicflows->insertitem(economicflows->count + 1);
        Teconomicflow& flow = economicflows->items[economicflows->count - 1];
        flow.name = name;
        flow.code = code;
        flow.unit = unit;
        flow.region = region;
        flow.kind = kind;
        Tsourceid id;
        id.kind = number != 0 ? 1 : 0;
        id.number = number;
        setsourceid(flow, id);
        return economicflows->count;
    }
    static std::int32_t addenvironmental(const std::string& name, const std::string& code, std::int32_t unit = 2,
                                         std::int32_t region = 1, std::int32_t compartment = 2)
    {
        environmentalflows->insertitem(environmentalflows->count + 1);
        Tenvironmentalflow& flow = environmentalflows->items[environmentalflows->count - 1];
        flow.name = name;
        flow.code = code;
        flow.unit = unit;
        flow.region = region;
        flow.compartment = compartment;
        return environmentalflows->count;
    }
    static Timportedflow imported(const std::string& name, const std::string& code, std::int32_t number = 0)
    {
        Timportedflow flow;
        flow.name = name;
        flow.code = code;
        flow.unit = 2;
        flow.region = 1;
        flow.kind = 0;
        flow.compartment = 2;
        flow.sourceid.kind = number != 0 ? 1 : 0;
        flow.sourceid.number = number;
        return flow;
    }
};

}  // namespace

TEST(normalisecode, RemovesUpperCasesOrGivesNoKeyAsTheFlagsSay)
{
    struct Case { const char* code; std::uint8_t flags; const char* key; };
    const Case cases[] = {
        {"50-00-0", 2, "50000"}, {"5000 0", 1, "50000"}, {"abc", 4, "ABC"}, {" a-b c", 7, "ABC"},
        {"x-1", 8, ""}, {"X-1", 8, ""}, {"x-1", 0, "x-1"},
        {"#12", 16, ""}, {"#12", 8, "#12"},
        {"", 8, ""},        // an empty code begins with a blank, not an X
        {"-", 2, ""},       // normalised away entirely
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(normalisecode(c.code, c.flags), c.key);
    }
}

TEST_F(MatchingFixture, FindmatchingTakesTheNumberAloneElseTheKeyWithUnitRegionAndKind)
{
    addeconomic("steel", "S-1", 2, 1, 0, 7);   // 1
    addeconomic("steel", "s1", 3, 2, 0);       // 2: other unit
    addeconomic("steel", "S 1", 2, 2, 0);      // 3
    addeconomic("scrap", "S1", 2, 2, 1);       // 4: a waste
    addeconomic("blank", "", 2, 1, 0);         // 5
    addeconomic("blanks", "  ", 2, 1, 0);      // 6
    struct Case { const char* code; std::int32_t number; std::uint8_t flags; std::int32_t unit, region; std::uint8_t kind; std::int32_t found; };
    const Case cases[] = {
        {"S1", 7, 7, 2, 1, 0, flowscarrysourceids() ? 1 : 0},   // by number, codes not looked at
        {"S1", 8, 7, 2, 1, 0, 0},     // a number nobody carries finds nothing, even with a matching code
        {"s-1", 0, 7, 2, 0, 2, 1},    // region and kind left open: the first
        {"s-1", 0, 7, 2, 2, 2, 3},
        {"s-1", 0, 7, 2, 2, 1, 4},
        {"s-1", 0, 7, 3, 0, 2, 2},
        {"s-1", 0, 0, 2, 0, 2, 0},    // without flags "s-1" is no other flow's code
        {"?S1", 0, 7, 2, 0, 2, 0},    // not usable
        {"", 0, 7, 2, 0, 2, 0},
        {"  ", 0, 0, 2, 0, 2, 0},     // blanks alone are no code: flow 6 is not found by them
        // An X code gives no key under flag 8: it must not be taken for the empty code of flow 5.
        {"X99", 0, 8, 2, 0, 2, 0},
        {"#9", 0, 16, 2, 0, 2, 0},
    };
    EconomicFlowMatcher matcher(*economicflows);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.flags));
        EXPECT_EQ(matcher.findmatching(c.code, c.number, c.flags, c.unit, c.region, c.kind), c.found);
        EXPECT_EQ(findmatching(*economicflows, c.code, c.number, c.flags, c.unit, c.region, c.kind), c.found);
    }
}

TEST_F(MatchingFixture, EnvironmentalFindmatchingComparesTheCompartmentUnlessZero)
{
    addenvironmental("CO2", "124-38-9", 2, 1, 1);
    addenvironmental("CO2", "124389", 2, 1, 2);
    EXPECT_EQ(findmatching(*environmentalflows, "124-38-9", 0, 2, 2, 0, 2), 2);
    EXPECT_EQ(findmatching(*environmentalflows, "124-38-9", 0, 2, 2, 0, 0), 1);
    EXPECT_EQ(findmatching(*environmentalflows, "124-38-9", 0, 2, 3, 0, 0), 0);
}

TEST_F(MatchingFixture, EconomicFindimportedGoesByNumberThenCodeThenName)
{
    addeconomic("steel", "S1", 2, 2, 0, 7);   // 1
    addeconomic("steel", "", 2, 2, 0);        // 2
    addeconomic("steel", "", 2, 1, 1);        // 3: a waste in region 1
    addeconomic("steel", "S1", 3, 2, 0, 7);   // 4: the same number in MJ
    EconomicFlowMatcher matcher(*economicflows);
    Tsourceid none;
    Tsourceid seven;
    seven.kind = 1;
    seven.number = 7;
    const std::int32_t bynumber = flowscarrysourceids() ? 1 : 0;
    EXPECT_EQ(matcher.findimported("other", "", seven, 2, 1, 0, true), bynumber);   // the number wins over name and region
    EXPECT_EQ(matcher.findimported("other", "", seven, 2, 1, 2, true), bynumber);   // kind 2 is either
    // A flow of the number in another unit or kind is another flow.
    EXPECT_EQ(matcher.findimported("steel", "", seven, 3, 2, 0, true), flowscarrysourceids() ? 4 : 0);
    EXPECT_EQ(matcher.findimported("steel", "", seven, 2, 2, 1, true), 0);
    EXPECT_EQ(matcher.findimported("steel", "", seven, 5, 2, 2, true), 0);
    // The sheets' look-up by number: the unit (unless 0) and kind (unless 2) as above, never the
    // region or code. It took the number alone, so that a row per kg met a flow of it in MJ.
    EXPECT_EQ(matcher.findmatching("", 7, 0, 0, 9, 2), bynumber);
    EXPECT_EQ(matcher.findmatching("", 7, 0, 3, 2, 2), flowscarrysourceids() ? 4 : 0);
    EXPECT_EQ(matcher.findmatching("", 7, 0, 5, 2, 1), 0);
    EXPECT_EQ(matcher.findimported("steel", "", none, 2, 0, 2, true), 0);    // noname
    EXPECT_EQ(matcher.findimported("steel", "", none, 2, 0, 2, false), 1);   // by name, whatever its code
    EXPECT_EQ(matcher.findimported("steel", "", none, 2, 1, 2, false), 3);
    EXPECT_EQ(matcher.findimported("steel", "", none, 2, 0, 1, false), 3);
    EXPECT_EQ(matcher.findimported("steel", "", none, 2, 2, 1, false), 0);
    // A coded flow is found by its code (under any name), so that appending it again adds nothing.
    EXPECT_EQ(matcher.findimported("iron", "S1", none, 2, 2, 0, false), 1);
    EXPECT_EQ(matcher.findimported("steel", "S2", none, 2, 2, 0, false), 0);
    EXPECT_EQ(matcher.findimported("steel", "?", none, 2, 2, 0, false), 0);
}

TEST_F(MatchingFixture, EnvironmentalFindimportedByCodeAloneOrByNameWithEverythingEqual)
{
    addenvironmental("CO2", "124-38-9", 2, 1, 2);
    addenvironmental("lead", "", 2, 2, 2);
    addenvironmental("zinc", "  ", 2, 1, 2);
    EnvironmentalFlowMatcher matcher(*environmentalflows);
    const Tsourceid none;
    EXPECT_EQ(matcher.findimported("carbon dioxide", "124-38-9", none, 2, 1, 2, false), 1);
    EXPECT_EQ(matcher.findimported("carbon dioxide", "124-38-9", none, 2, 1, 0, false), 0);   // 0 is no wildcard here
    EXPECT_EQ(matcher.findimported("CO2", " ", none, 2, 1, 2, false), 0);
    EXPECT_EQ(matcher.findimported("CO2", "?1", none, 2, 1, 2, false), 0);
    EXPECT_EQ(matcher.findimported("zinc", "  ", none, 2, 1, 2, false), 0);   // blanks alone are no code
    EXPECT_EQ(matcher.findimported("lead", "", none, 2, 2, 2, false), 2);
    EXPECT_EQ(matcher.findimported("lead", "", none, 2, 1, 2, false), 0);
}

// The flow found by its number, or by its code where neither flow has a source id, under
// another name: the remembered choice renames it, keeps it, or appends the imported flow beside
// it (a code alone may be shared by two different flows); the other list is never touched.
TEST_F(MatchingFixture, FindoraddimportedSettlesANameConflictByTheChoice)
{
    if (!flowscarrysourceids()) GTEST_SKIP() << "the flow records carry no source id yet";
    addenvironmental("steel", "");
    struct Case { std::uint8_t choice; std::int32_t result; const char* name1; std::int32_t count; };
    const Case cases[] = {
        {importchoice::keepresidentname, 1, "steel", 1},
        {importchoice::takeimportedname, 1, "iron", 1},
        {importchoice::keepseparate, 2, "steel", 2},
    };
    for (const bool bycode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.choice) + (bycode ? " by code" : " by number"));
            while (economicflows->count > 0) economicflows->deleteitem(economicflows->count);
            addeconomic("steel", "S1", 2, 1, 0, bycode ? 0 : 7);
            std::uint8_t choice = c.choice;
            Timportedflow flow = bycode ? imported("iron", "S1") : imported("iron", "S9", 7);
            flow.klass = 1;
            EXPECT_EQ(findoraddimported(*economicflows, flow, choice, false), c.result);
            EXPECT_EQ(economicflows->items[0].name, c.name1);
            EXPECT_EQ(economicflows->count, c.count);
            EXPECT_EQ(choice, c.choice);
            EXPECT_TRUE(user.shown.empty());
            EXPECT_EQ(environmentalflows->items[0].name, "steel");
        }
    }
    EXPECT_EQ(economicflows->items[1].name, "iron");   // kept apart, with the imported fields
    EXPECT_EQ(economicflows->items[1].code, "S1");
}

// Published data write "NaN" or "n.a." where a flow has no code. Taken as a code it made every
// such product in kg one flow and put the emissions of "Nickel compounds" on "Mercury
// compounds": it is no code, and such a flow is found by its name, as one without a code.
TEST(is_placeholder_code, TellsTheTextsThatStandForNoCode)
{
    for (const char* code : {"NaN", "nan", "n.a.", " N.A. ", "n/a", "none", "NULL", "-"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(is_placeholder_code(code));
        EXPECT_FALSE(usablecode(code));
    }
    for (const char* code : {"124-38-9", "NaNO3", "n.a.1", "Na", "NA", "--", "N a N", ""}) {   // "Na": sodium
        SCOPED_TRACE(code);
        EXPECT_FALSE(is_placeholder_code(code));
    }
    EXPECT_TRUE(usablecode("NaNO3"));
}

TEST_F(MatchingFixture, AFlowWhoseCodeIsAPlaceholderIsFoundByItsNameAlone)
{
    addeconomic("Disposal, solid waste, unspecified", "NaN", 2, 1, 1);   // 1
    addeconomic("Acetone, at plant", "NaN", 2, 1, 1);                    // 2
    addenvironmental("Mercury compounds", "n.a.");                        // 1
    addenvironmental("Nickel compounds", "n.a.");                         // 2
    addenvironmental("Nickel compounds", "n.a.", 3);                      // 3: in MJ
    EconomicFlowMatcher economic(*economicflows);
    EnvironmentalFlowMatcher environmental(*environmentalflows);
    const Tsourceid none;
    EXPECT_EQ(economic.findimported("Acetone, at plant", " nan", none, 2, 1, 1, false), 2);
    EXPECT_EQ(economic.findimported("Acetone, at plant", "NaN", none, 2, 1, 1, true), 0);   // noname
    EXPECT_EQ(environmental.findimported("Nickel compounds", "N.A.", none, 2, 1, 2, false), 2);
    EXPECT_EQ(environmental.findimported("Nickel compounds", "n.a.", none, 3, 1, 2, false), 3);
    // The sheets' and methods' look-up, and the check for flows that share a code.
    for (const std::uint8_t flags : {0, 7}) {
        EXPECT_EQ(economic.findmatching("NaN", 0, flags, 2, 0, 2), 0);
        EXPECT_EQ(environmental.findmatching("n.a.", 0, flags, 2, 0, 0), 0);
    }
    EXPECT_EQ(environmental.findmatching("N a N", 0, codeflag::removeblanks, 2, 0, 0), 0);
    EXPECT_EQ(findduplicate(*economicflows, "NaN", 1, 0), 0);
    EXPECT_EQ(findduplicate(*environmentalflows, "n.a.", 2, 1, 0), 0);

    // Found or added: each comes in on the flow of its own name, or as a flow of its own; no
    // question is asked, and the code stays as the file wrote it.
    std::uint8_t choice = importchoice::ask;
    Timportedflow lead = imported("Lead compounds", "n.a.");
    EXPECT_EQ(environmental.findoraddimported(lead, choice, false), 4);
    EXPECT_EQ(environmental.findoraddimported(imported("Nickel compounds", "n.a."), choice, false), 2);
    Timportedflow acetone = imported("Acetone, at plant", "NaN");
    acetone.kind = 1;
    EXPECT_EQ(economic.findoraddimported(acetone, choice, false), 2);
    Timportedflow chlorine = imported("Chlorine, at plant", "NaN");
    chlorine.kind = 1;
    EXPECT_EQ(economic.findoraddimported(chlorine, choice, false), 3);
    EXPECT_EQ(economicflows->items[2].code, "NaN");
    EXPECT_EQ(environmentalflows->items[3].code, "n.a.");
    EXPECT_EQ(economicflows->items[0].name, "Disposal, solid waste, unspecified");
    EXPECT_EQ(environmentalflows->items[0].name, "Mercury compounds");
    EXPECT_TRUE(user.shown.empty());
}

TEST_F(MatchingFixture, TheDialogAnswersOnceOrForTheRestOfTheRun)
{
    addenvironmental("CO2", "124-38-9", 2, 2, 2);
    AdjustNameFields seen;
    setadjustnamedialog([&seen](AdjustNameFields& fields) {
        seen = fields;
        fields.action = 1;
        fields.norepeat = true;
    });
    std::uint8_t choice = importchoice::ask;
    Timportedflow flow = imported("carbon dioxide", "124-38-9", 0);
    flow.region = 2;
    EXPECT_EQ(findoraddimported(*environmentalflows, flow, choice, false), 1);
    EXPECT_EQ(environmentalflows->items[0].name, "carbon dioxide");
    EXPECT_EQ(choice, importchoice::takeimportedname);
    EXPECT_EQ(seen.letter, 'E');
    EXPECT_EQ(seen.resident, 1);
    EXPECT_EQ(seen.flow, "carbon dioxide[NL, air]");
    EXPECT_EQ(seen.unit, "kg");
    EXPECT_EQ(seen.kindcompartment, "air");
    EXPECT_EQ(seen.id, "-");

    // Without the window the actions are offered in a plain choice; answered once, it asks again.
    setadjustnamedialog({});
    choice = importchoice::ask;
    user.answerchoice(3);
    flow.name = "CO2 fossil";
    EXPECT_EQ(findoraddimported(*environmentalflows, flow, choice, false), 2);
    EXPECT_EQ(choice, importchoice::ask);
    EXPECT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(environmentalflows->items[1].name, "CO2 fossil");
}

// Flows appended during a run are found by the later look-ups of the same run.
TEST_F(MatchingFixture, AMatcherFindsWhatItAppendedAndFollowsItsRenames)
{
    addenvironmental("CO2", "", 2, 1, 2);
    EnvironmentalFlowMatcher matcher(*environmentalflows);
    std::uint8_t choice = importchoice::takeimportedname;
    Timportedflow flow = imported("lead", "");
    EXPECT_EQ(matcher.findoraddimported(flow, choice, false), 2);
    EXPECT_EQ(matcher.findoraddimported(flow, choice, false), 2);
    Timportedflow renamed = imported("carbon dioxide", "124-38-9");
    environmentalflows->items[0].code = "124-38-9";
    EnvironmentalFlowMatcher fresh(*environmentalflows);
    EXPECT_EQ(fresh.findoraddimported(renamed, choice, false), 1);
    EXPECT_EQ(environmentalflows->items[0].name, "carbon dioxide");
    // The index follows the rename: the flow goes by its new name only.
    EXPECT_EQ(fresh.findimported("carbon dioxide", "", Tsourceid{}, 2, 1, 2, false), 1);
    EXPECT_EQ(fresh.findimported("CO2", "", Tsourceid{}, 2, 1, 2, false), 0);
    EXPECT_EQ(environmentalflows->count, 2);
    // Matching resident flows only, the same flow imported twice is appended twice.
    EnvironmentalFlowMatcher residents(*environmentalflows);
    residents.residentonly();
    EXPECT_EQ(residents.findoraddimported(imported("zinc", ""), choice, false), 3);
    EXPECT_EQ(residents.findoraddimported(imported("zinc", ""), choice, false), 4);
    EXPECT_EQ(residents.findoraddimported(flow, choice, false), 2);
}

TEST_F(MatchingFixture, FindduplicateSearchesAfterStartAndNeverFindsTheFlowItself)
{
    addeconomic("a", "S1", 2, 1);
    addeconomic("b", "S1", 2, 2);
    addeconomic("c", "S1", 2, 1);
    EXPECT_EQ(findduplicate(*economicflows, "S1", 1, 0), 1);
    EXPECT_EQ(findduplicate(*economicflows, "S1", 1, 1), 3);
    EXPECT_EQ(findduplicate(*economicflows, "S1", 1, 3), 0);
    EXPECT_EQ(findduplicate(*economicflows, "", 1, 0), 0);
    addeconomic("d", "  ", 2, 1);
    addeconomic("e", "  ", 2, 1);
    EXPECT_EQ(findduplicate(*economicflows, "  ", 1, 0), 0);   // blanks alone are no code
    addenvironmental("x", "C", 2, 1, 2);
    addenvironmental("y", "C", 2, 1, 1);
    EXPECT_EQ(findduplicate(*environmentalflows, "C", 2, 1, 0), 1);
    EXPECT_EQ(findduplicate(*environmentalflows, "C", 1, 1, 1), 2);
}

TEST_F(MatchingFixture, ImportedFlowNamesShowRegionAndCompartmentBeyondTheFirst)
{
    Timportedflow flow = imported("CO2", "");
    flow.region = 2;
    EXPECT_EQ(importedflowfullname('E', flow), "CO2[NL, air]");
    EXPECT_EQ(importedflowfullname('G', flow), "CO2[NL]");
    EXPECT_EQ(importedflowfullname('P', flow), "");
    flow.region = 0;   // any region has no name, and no message asks for one
    flow.compartment = 1;
    EXPECT_EQ(importedflowfullname('E', flow), "CO2");
    EXPECT_TRUE(user.shown.empty());
}

TEST_F(MatchingFixture, TheLoggedAdjustmentRecordsLabelResidentAndImportedName)
{
    addenvironmental("CO2", "124-38-9", 2, 2, 2);
    Tstrvector labels, residents, importeds;
    std::uint8_t choice = importchoice::keepresidentname;
    std::int32_t index = 1;
    adjustimportedflownamelogged(choice, 'E', index, labels, residents, importeds, imported("carbon dioxide", ""));
    ASSERT_EQ(labels.length, 1U);
    EXPECT_EQ(labels.getelement(1), "[E1]");
    EXPECT_EQ(residents.getelement(1), environmentalflows->getfullname(1));
    EXPECT_EQ(importeds.getelement(1), "carbon dioxide");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(environmentalflows->items[0].name, "CO2");
}
