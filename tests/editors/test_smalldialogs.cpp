/*
 * Checks the functions behind three small dialogs: the texts and entries offered for choosing an
 * item of a given kind, the rule for a conversion factor, and the fields and entries that describe
 * a flow already in the project. It also covers adding an item through the last entry of a list,
 * where the name is asked for after the item exists. No dialog is opened; the functions are called
 * directly on the fixture's project, and scripted answers stand in for the user.
 */
#include "editors/smalldialogs.h"

#include "model/categories.h"
#include "tests/editors/flowfixture.h"

#include <string>
#include <vector>

namespace {

struct SmallDialogs : FlowProject {
    // Turned off so that the entries are plain names, "steel" and not a label followed by the
    // name.
    SmallDialogs() { programsettings->includelabels = false; }
};

}  // namespace

TEST_F(SmallDialogs, SelectItemListsTheItemsOfItsKindOrNoneForAnUnknownKind)
{
    economic("steel");
    environmental("CO2");
    categories->insertitem(1);
    categories->item(1).name = "climate change";
    totals->insertitem(1);
    totals->item(1).name = "Europe 2000";
    struct Case { char kind; const char* caption; const char* label; std::vector<std::string> entries; };
    // No alternative was added, so 'A' gives its own caption with an empty list, while the unknown
    // kind 'X' gives general texts and an empty list instead of failing.
    const Case cases[] = {
        {'G', "Select economic flow", "&Flow", {"steel"}},
        {'E', "Select environmental flow", "&Flow", {"CO2"}},
        {'C', "Select category", "&Category", {"climate change"}},   // the export window asks for it
        {'T', "Select total", "&Total", {"Europe 2000"}},
        {'R', "Select region", "&Region", {"-", "NL", "DE", "FR"}},
        {'A', "Select alternative", "&Alternative", {}},
        {'X', "Select item", "Item", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const SelectItemSpec spec = selectitemspec(c.kind);
        EXPECT_EQ(spec.caption, c.caption);
        EXPECT_EQ(spec.label, c.label);
        EXPECT_EQ(spec.entries, c.entries);
    }
}

TEST(conversionacceptable, OnlyANumberAboveZero)
{
    struct Case { const char* text; bool ok; };
    // The whole text must be a number above zero: "1e3" passes, while "0" fails on its value and
    // "1 000" because the blank is not accepted as a thousands separator.
    const Case cases[] = {{"1", true}, {"0.001", true}, {"1e3", true}, {"0", false},
                          {"-2", false}, {"abc", false}, {"", false}, {"1 000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(conversionacceptable(c.text), c.ok);
    }
}

TEST_F(SmallDialogs, TheResidentSideShowsTheFlowByItsListsNames)
{
    // The flow holds numbers for its lists, here region 4, and the fields must give the names
    // behind them: "FR".
    const std::int32_t g = economic("scrap iron", 1, 4);
    economicflows->item(g).code = "S-1";
    economicflows->item(g).sourceid.number = 4711;
    const std::int32_t e = environmental("CO2", 2, 2);
    const ResidentFlowFields waste = residentflowfields('W', g);
    EXPECT_EQ(waste.name, "scrap iron");
    EXPECT_EQ(waste.code, "S-1");
    EXPECT_EQ(waste.region, "FR");
    EXPECT_EQ(waste.unit, "kg");
    EXPECT_EQ(waste.kindcompartment, "waste");
    EXPECT_EQ(waste.id, "4711");
    const ResidentFlowFields emission = residentflowfields('E', e);
    EXPECT_EQ(emission.kindcompartment, "air");
    // No source number was set for this flow, and it shows as "0" rather than as an empty text.
    EXPECT_EQ(emission.id, "0");
    EXPECT_EQ(residentflowentries('E'), std::vector<std::string>{"CO2[NL, air]"});
}

TEST_F(SmallDialogs, TheNewItemEntryAppendsAnItemThatStaysAlsoUnnamed)
{
    EXPECT_EQ(newitementries(*compartments), (std::vector<std::string>{"-", "air", "water", "new compartment ..."}));
    user.answertext("soil");
    // The project starts with three compartments, counting "-", so the new one is number 4.
    EXPECT_EQ(appendnameditem(*compartments), 4);
    EXPECT_EQ(compartments->getname(4), "soil");
    user.answercancel();
    // Cancelling the question does not take the item back: number 5 stays, named like the entry
    // without its dots.
    EXPECT_EQ(appendnameditem(*compartments), 5);
    EXPECT_EQ(compartments->getname(5), "new compartment");
    EXPECT_TRUE(status->modified);
}
