// What the Merge dialog and the flow conversion dialogs show, without a window, on the small steel
// project: the sides of a flow and of a simple item, the conversion line of the exchange rate and
// when OK may be pressed.
#include "shell/mergeitems.h"

#include "tests/shell/itemmanagerfixture.h"

namespace {

// Labels are switched on here because the captions, lists and conversion lines below are compared
// with them included.
struct MergeTexts : ItemManagerFixture {
    MergeTexts() { programsettings->includelabels = true; }
};

// The arguments are the kind letter, the child's number, the parent's number and the rate as typed
// text. Merging W3 into G1 at "2" reads as 1 kg of the child being worth 2 kg of the parent.
TEST_F(MergeTexts, AFlowShowsBothSidesAndTheRateOneChildUnitIsWorth)
{
    const MergeFlowsView view = mergeflowsview('G', 3, 1, "2");
    EXPECT_EQ(view.caption, "Merge economic flow [W3]");
    EXPECT_TRUE(view.flows);
    // The child stays in the list of parents, so choosing it is possible and has to be caught by
    // the ok flag.
    EXPECT_EQ(view.parents, (std::vector<std::string>{"[G1] steel", "[G2] electricity", "[W3] scrap"}));
    EXPECT_EQ(view.child.display, "[W3] scrap");
    EXPECT_EQ(view.child.kind, "Kind: waste");
    EXPECT_EQ(view.parent.label, "Label: [G1]");
    EXPECT_EQ(view.parent.name, "Name: steel");
    EXPECT_EQ(view.parent.unit, "Unit: kg");
    EXPECT_EQ(view.conversion, "Conversion: 1 kg [W3] = 2 kg [G1]");
    EXPECT_EQ(view.factor, 2);
    EXPECT_TRUE(view.ok);

    const MergeFlowsView lead = mergeflowsview('E', 2, 1, "1");
    EXPECT_EQ(lead.caption, "Merge environmental flow [E2]");
    // For an environmental flow the kind field carries the compartment.
    EXPECT_EQ(lead.child.kind, "Compartment: water");
    EXPECT_EQ(lead.parent.region, "Region: -");
}

// Text that is no number leaves the conversion line empty, while 0 and -1 are still shown as a
// conversion but refused. In the last case the rate is good and the parent, 2, is the child
// itself.
TEST_F(MergeTexts, OkWaitsForARateAboveZeroAndAnotherParent)
{
    struct Case { const char* rate; std::int32_t parent; bool ok; const char* conversion; };
    const Case cases[] = {
        {"0.5", 1, true, "Conversion: 1 MJ [G2] = 0.5 kg [G1]"},
        {"abc", 1, false, "Conversion: "},
        {"", 1, false, "Conversion: "},
        {"0", 1, false, "Conversion: 1 MJ [G2] = 0 kg [G1]"},
        {"-1", 1, false, "Conversion: 1 MJ [G2] = -1 kg [G1]"},
        {"1", 2, false, "Conversion: 1 MJ [G2] = 1 MJ [G2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const MergeFlowsView view = mergeflowsview('G', 2, c.parent, c.rate);
        EXPECT_EQ(view.ok, c.ok);
        EXPECT_EQ(view.conversion, c.conversion);
    }
}

TEST_F(MergeTexts, ASimpleItemShowsLabelAndNameOnly)
{
    // The rate text is no number on purpose: ok still comes out true, so a rate plays no part for
    // a unit.
    const MergeFlowsView view = mergeflowsview('U', 3, 2, "not read");
    EXPECT_EQ(view.caption, "Merge unit [U3]");
    EXPECT_FALSE(view.flows);
    EXPECT_EQ(view.parents, (std::vector<std::string>{"[U1] -", "[U2] kg", "[U3] MJ"}));
    EXPECT_EQ(view.child.name, "Name: MJ");
    EXPECT_TRUE(view.child.unit.empty());
    EXPECT_TRUE(view.ok);
}

// New numbers follow from the counts in the project: two environmental flows give E3, three
// economic flows give 4. The argument picks the letter, 1 for a waste and 0 for a good.
TEST_F(MergeTexts, TheConversionDialogsNameTheNewFlow)
{
    EXPECT_EQ(allwastescaption(1), "&All 1 wastes");
    EXPECT_EQ(newenvironmentalflowtext(), "New flow: [E3]");
    EXPECT_EQ(neweconomicflowtext(1), "New flow: [W4]");
    EXPECT_EQ(neweconomicflowtext(0), "New flow: [G4]");
    EXPECT_EQ(compartmententries(), (std::vector<std::string>{"[M1] -", "[M2] air", "[M3] water", "new compartment ..."}));
    EXPECT_EQ(monetarizingmessage(), "Monetarizing 3 economic flows");
}

}  // namespace
