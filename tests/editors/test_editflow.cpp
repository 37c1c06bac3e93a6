/*
 * Checks the rules behind editing an economic ('G') or environmental ('E') flow by calling them
 * directly, with no window involved. Layout, price and keyword rules work from their arguments
 * alone and are tested plainly, while duplicate search, the OK decision and attribute storage look
 * at flows in a project and so run on the FlowProject fixture. The OK decision combines the
 * duplicate and price rules, so its test changes one input at a time to show which rule refuses.
 * Storing an attribute value also reaches shared state: it marks the project modified and clears
 * calculation stages.
 */
#include "editors/editflow.h"

#include "numerics/errors.h"
#include "tests/editors/flowfixture.h"

#include <string>
#include <vector>

namespace {

using EditFlow = FlowProject;

// Elements are numbered from 1: k is raised before each store, so the first word lands at 1 and an
// empty list leaves the vector empty.
Tstrvector keywords(std::initializer_list<const char*> words)
{
    Tstrvector v = Tstrvector::createempty();
    std::uint32_t k = 0;
    for (const char* w : words) v.setelement(++k, w);
    return v;
}

}  // namespace

TEST(editflowlayout, DetailsLevelEditionAndProjectOptionsDecideWhatShows)
{
    // The expected layout is filled by position in the order listed below, so a field inserted in
    // the middle of EditFlowLayout shifts the values of each row without a compile error.
    struct Case {
        const char* what;
        char kind;
        bool details;
        std::uint8_t viewmode;
        bool client;
        EditFlowLayout shown;
    };
    // code, cutoff, kind, klass, region, compartment, placement, metainformation, id,
    // attributes, attributesenabled, financial
    const Case cases[] = {
        {"economic, details", 'G', true, 2, false,
         {true, true, true, true, true, false, true, true, true, true, true, true}},
        {"economic, no details", 'G', false, 2, false,
         {false, false, true, false, false, false, false, false, false, false, true, false}},
        {"economic, student with details: no ID", 'G', true, 0, false,
         {true, true, true, true, true, false, true, true, false, true, true, true}},
        {"economic, client edition without details: attributes", 'G', false, 2, true,
         {false, false, true, false, false, false, false, false, false, true, true, false}},
        {"environmental, details: no price option", 'E', true, 2, false,
         {true, false, false, false, true, true, true, true, true, true, true, false}},
        {"environmental, no details: the compartment stays", 'E', false, 2, false,
         {false, false, false, false, false, true, true, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditFlowLayout s = editflowlayout(c.kind, c.details, c.viewmode, c.client, true, false, 2);
        const EditFlowLayout& e = c.shown;
        // One expectation per field makes a failure name the field, and since none of them is
        // fatal, one run reports each wrong field of a row. A field added to the layout goes
        // unchecked until it gets a line here.
        EXPECT_EQ(s.code, e.code);
        EXPECT_EQ(s.cutoff, e.cutoff);
        EXPECT_EQ(s.kind, e.kind);
        EXPECT_EQ(s.klass, e.klass);
        EXPECT_EQ(s.region, e.region);
        EXPECT_EQ(s.compartment, e.compartment);
        EXPECT_EQ(s.placement, e.placement);
        EXPECT_EQ(s.metainformation, e.metainformation);
        EXPECT_EQ(s.id, e.id);
        EXPECT_EQ(s.attributes, e.attributes);
        EXPECT_EQ(s.attributesenabled, e.attributesenabled);
        EXPECT_EQ(s.financial, e.financial);
    }
    EXPECT_FALSE(editflowlayout('G', true, 2, false, true, false, 0).attributesenabled);   // no attribute
}

TEST_F(EditFlow, ADuplicateIsAnotherFlowOfTheSameNameAndPlace)
{
    economic("steel", 0, 2);        // G1 NL
    economic("steel", 1, 3);        // W2 DE
    environmental("CO2", 2, 2);     // E1 air NL
    environmental("CO2", 3, 2);     // E2 water NL
    // Name, region and compartment are passed separately from the index, so unsaved values can be
    // tested: the first row asks for flow 2 in region 2 although it is stored in region 3, and
    // gets flow 1. The answer is the index of the clashing flow, or 0 for none; the flow's own
    // index is skipped.
    struct Case { char kind; std::int32_t index; const char* name; std::int32_t region, compartment, found; };
    const Case cases[] = {
        {'G', 2, "steel", 2, 1, 1},      // the good in NL, whatever the kind
        {'G', 2, "steel", 3, 1, 0},      // its own place
        {'G', 1, "steel", 2, 1, 0},      // itself
        {'G', 1, "Steel", 3, 1, 0},      // names compare exactly
        {'E', 2, "CO2", 2, 2, 1},        // the same compartment
        {'E', 2, "CO2", 2, 3, 0},
        {'E', 1, "CO2", 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.index << " " << c.name << " " << c.region << c.compartment);
        EXPECT_EQ(findduplicateflow(c.kind, c.index, c.name, c.region, c.compartment), c.found);
    }
}

TEST(priceacceptable, ANumberWithTheSignOfTheKind)
{
    // The whole text has to be a number with a decimal point, so "1,5" and the empty text fail
    // while "2e3" passes. A good takes zero or more, a waste refuses 5 and takes -5, and for 'E'
    // the sign does not matter.
    struct Case { const char* text; char kind; bool waste; bool ok; };
    const Case cases[] = {{"5", 'G', false, true},    {"0", 'G', false, true},  {"-1", 'G', false, false},
                          {"5", 'G', true, false},    {"-5", 'G', true, true},  {"abc", 'G', false, false},
                          {"", 'G', false, false},    {"1,5", 'G', false, false}, {"-3", 'E', false, true},
                          {"2e3", 'E', false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(priceacceptable(c.text, c.kind, c.waste), c.ok);
    }
}

// OK follows every rule on what the controls hold now: a price refused for a waste is accepted
// once the kind says good, and a duplicate name keeps OK off whatever the price.
TEST_F(EditFlow, OkFollowsEveryRuleOnTheControlsAsTheyAre)
{
    economic("steel", 0, 2);
    economic("scrap", 1, 2);
    // Index 2 is the flow being edited, so its own name is no clash. The refusal that follows
    // comes from the price: 5 is positive while waste is set.
    EditFlowInput in{.kind = 'G', .index = 2, .name = "scrap", .waste = true, .region = 2, .price = "5", .viewmode = 2};
    EXPECT_FALSE(editflowokallowed(in));
    in.waste = false;
    EXPECT_TRUE(editflowokallowed(in));
    in.name = "steel";
    EXPECT_FALSE(editflowokallowed(in));
    in.viewmode = 0;   // the student level looks for no duplicate
    EXPECT_TRUE(editflowokallowed(in));
    // The duplicate rule is still off at this level, so this refusal can come from the price text
    // alone.
    in.price = "five";
    EXPECT_FALSE(editflowokallowed(in));
}

TEST(matchingwastekeywords, OneQuestionPerKeywordFoundCaseSensitive)
{
    EXPECT_EQ(matchingwastekeywords("waste water", keywords({"waste"})), std::vector<std::string>{"waste"});
    // The expected vector stands in extra parentheses because the macro would otherwise split its
    // arguments at the comma inside the braces.
    EXPECT_EQ(matchingwastekeywords("waste water", keywords({"waste", "water"})),
              (std::vector<std::string>{"waste", "water"}));
    EXPECT_TRUE(matchingwastekeywords("Waste water", keywords({"waste"})).empty());
    EXPECT_TRUE(matchingwastekeywords("steel", keywords({"waste"})).empty());
}

TEST_F(EditFlow, AttributeValuesShowPerTheFlowsUnitAndAnEditInvalidatesTheProcesses)
{
    named(*attributes, {"mass", "energy content"});
    attributes->item(2).unit = 4;   // MJ
    const std::int32_t flow = economic("steel");   // unit kg
    setattributevalue('G', flow, 2, 27.5F);
    const GridData grid = attributestable('G', flow);
    // Row 0 holds the headings, so two attributes give three rows. Cells takes the column first
    // and then the row: (2, 2) is the value of attribute 2.
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(0, 0), "Label");
    EXPECT_EQ(grid.Cells(3, 0), "Unit");
    EXPECT_EQ(grid.Cells(0, 2), "[B2]");
    EXPECT_EQ(grid.Cells(1, 2), "energy content");
    EXPECT_EQ(grid.Cells(2, 2), "27.5");
    EXPECT_EQ(grid.Cells(3, 2), "MJ/kg");
    // Attribute 1 has not been given a value yet and shows as 0, not as an empty cell.
    EXPECT_EQ(grid.Cells(2, 1), "0");

    // Cleared after the first store, so that the flag seen below is raised by the next edit alone.
    status->modified = false;
    // Created after the first store and expected to hold a single entry: one edit has to clear the
    // five stages together in one call.
    RecordedInvalidation calculation;
    setattributevalue('G', flow, 1, 7.85F);
    EXPECT_FLOAT_EQ(getattributevalue('G', flow, 1), 7.85F);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(calculation.cleared, std::vector<StageSet>{stage::dimensioned | stage::technologybuilt |
                                                          stage::technologyvariancebuilt | stage::interventionbuilt |
                                                          stage::interventionvariancebuilt});
    // Two attributes are defined, so index 3 is out of range and must throw.
    EXPECT_THROW(setattributevalue('G', flow, 3, 1), ERangeError);
}
