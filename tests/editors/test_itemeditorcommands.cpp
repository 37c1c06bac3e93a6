// The item editor's New and Delete without the window: the reference type a New keeps, the name
// and sign a new alternative takes from its one flow, and where the index goes after a deletion.
#include "editors/itemeditorcommands.h"

#include "editors/itemeditorfields.h"
#include "tests/editors/editorproject.h"

namespace {

// The commands work on a plain ItemEditorPosition and the project's global data, so these tests
// need no window. The project is built anew for each test.
struct ItemEditorCommands : ::testing::Test {
    EditorProject project;
};

}  // namespace

TEST_F(ItemEditorCommands, NewKeepsTheReferenceTypeOfTheAlternativeShownOnAnEconomicPage)
{
    using namespace editortest;
    // The second argument tells whether an economic page is in view. The kept type is that of the
    // alternative shown: 1 has a single outflow, 2 a single inflow and 3 multiple flows. Off those
    // pages, or for another kind, -1 means that no type is kept.
    EXPECT_EQ(pendingreference(position('A', 1), true), referencechoice::singleoutflow);
    EXPECT_EQ(pendingreference(position('A', 2), true), referencechoice::singleinflow);
    EXPECT_EQ(pendingreference(position('A', 3), true), referencechoice::multipleflows);
    EXPECT_EQ(pendingreference(position('A', 1), false), -1);   // the Name page
    EXPECT_EQ(pendingreference(position('P', 1), true), -1);
    struct Case {
        int pending;
        std::uint8_t viewmode;
        bool connects;
    };
    // The view mode matters for multiple flows, which connect at 0 but not at 1. A pending of -1
    // answers true as well, so this result alone does not tell that a New opens a chooser: the
    // caller has to deal with -1 itself.
    const Case cases[] = {{referencechoice::multipleflows, 0, true}, {referencechoice::multipleflows, 1, false},
                          {referencechoice::singleinflow, 2, true},  {-1, 2, true}};
    for (const Case& c : cases) EXPECT_EQ(connectsreferenceflow(c.pending, c.viewmode), c.connects) << c.pending;
}

TEST_F(ItemEditorCommands, ANewAlternativeIsNamedAfterItsOneFlowAndAWasteIsTurned)
{
    struct Case {
        const char* what;
        int pending;
        std::uint32_t flow;   // economic flow entered by the Connect
        float entry;
        float after;
        const char* name;
        std::optional<FlowPage> page;
    };
    const int out = referencechoice::singleoutflow, in = referencechoice::singleinflow;
    // A positive entry is an outflow and a negative one an inflow. A waste changes sides: scrap
    // entered as outflow with 1 ends at -1, is named "Input of scrap" and sends the editor to the
    // inflow page.
    const Case cases[] = {
        {"a good as outflow", out, 1, 1, 1, "Output of steel", FlowPage::outflows},
        {"a waste as outflow", out, 4, 1, -1, "Input of scrap", FlowPage::inflows},
        {"a good as inflow", in, 1, -1, -1, "Input of steel", FlowPage::inflows},
        {"a waste as inflow", in, 4, -1, 1, "Output of scrap", FlowPage::outflows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemEditorPosition editor = editortest::position('A', 1);
        // appendnewitem moves the position to the new alternative, so its index can be read from
        // there straight afterwards.
        appendnewitem(editor);
        const std::int32_t a = editor.alternativeindex;
        EXPECT_EQ(alternatives->item(a).name, "new alternative");
        // This stands in for the Connect. The entry must be there before namenewalternative runs,
        // because name, sign and page are all derived from it.
        alternativedata->fmatrix.setelement(c.flow, static_cast<std::uint32_t>(a), c.entry);
        EXPECT_EQ(namenewalternative(a, c.pending), c.page);
        EXPECT_EQ(alternatives->item(a).name, c.name);
        EXPECT_FLOAT_EQ(static_cast<float>(alternativedata->fmatrix.getelement(c.flow, a)), c.after);
    }
    // An industry keeps its sign; a cancelled chooser leaves the alternative as it came.
    projectdata->blockA22 = true;
    ItemEditorPosition editor = editortest::position('A', 1);
    appendnewitem(editor);
    // The industry entry goes in the ymatrix, not the fmatrix, and needs block A22 on.
    alternativedata->ymatrix.setelement(1, static_cast<std::uint32_t>(editor.alternativeindex), 1);
    EXPECT_EQ(namenewalternative(editor.alternativeindex, out), FlowPage::outflows);
    EXPECT_EQ(alternatives->item(editor.alternativeindex).name, "Output of power sector");
    // No flow is entered this time, as after a cancelled chooser: there is no page to go to and
    // the first name stays.
    appendnewitem(editor);
    EXPECT_EQ(namenewalternative(editor.alternativeindex, out), std::nullopt);
    EXPECT_EQ(alternatives->item(editor.alternativeindex).name, "new alternative");
}

TEST_F(ItemEditorCommands, DeletingTheLastItemGoesBackToTheFirst)
{
    // Process 4 is the last of four, so after the deletion index 4 names nothing and the editor
    // goes to 1, not to the new last item 3.
    ItemEditorPosition editor = editortest::position('P', 4);
    deletecurrentitem(editor);
    EXPECT_EQ(processes->count, 3);
    EXPECT_EQ(editor.processindex, 1);
    // Deleting in the middle keeps the index: "gas extraction" moves up from 3 to 2 and becomes
    // the current process.
    editor.processindex = 2;
    deletecurrentitem(editor);
    EXPECT_EQ(editor.processindex, 2);
    EXPECT_EQ(processes->item(2).name, "gas extraction");
    ItemEditorPosition category = editortest::position('C', 1);
    appendnewitem(category);
    // The project has two categories, so the new one is added at the end as number 3 and becomes
    // current.
    EXPECT_EQ(category.categoryindex, 3);
    EXPECT_EQ(categories->item(3).name, "new category");
}
