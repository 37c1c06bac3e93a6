// What the item editor prints, written into a recording sink from the page builders: the header
// of each kind, the sections of all pages with their block ends, and one page alone.
#include "editors/itemeditoroutput.h"

#include "model/projectdata.h"
#include "tests/editors/editorproject.h"
#include "toolkit/outputsink.h"

namespace {

using Lines = std::vector<std::string>;

// Every call as one line: the text, "grid" with the labels of its rows, or "end".
struct Recorder : OutputSink {
    Lines lines;
    void writeline(const std::string& text) override { lines.push_back(text); }
    void writegrid(const GridData& grid) override
    {
        std::string text = "grid";
        // Row 0 holds the headings, so labels start at row 1, and Cells takes the column before
        // the row. A grid without items is recorded as plain "grid".
        for (int r = 1; r < grid.RowCount(); ++r) text += " " + grid.Cells(0, r);
        lines.push_back(text);
    }
    void enditem() override { lines.emplace_back("end"); }
};

struct ItemEditorOutput : ::testing::Test {
    EditorProject project;

    // Prints into a new sink on every call, so the lines of one call never mix with those of
    // another. It is static but still depends on the fixture's project, which the output reads
    // through the globals.
    static Lines printed(char kind, std::int32_t index, bool allpages, std::optional<FlowPage> page = std::nullopt)
    {
        Recorder sink;
        outputitem(editortest::position(kind, index), allpages, page, sink);
        return sink.lines;
    }
};

}  // namespace

// A category separates its blocks by empty lines and not by enditem. No separator follows the last
// block. Climate change has no resources, yet that section still gets its title and a grid without
// rows.
TEST_F(ItemEditorOutput, AllPagesOfACategoryAreItsHeaderAndItsTwoSectionsBetweenEmptyLines)
{
    Tcategory& c = categories->item(1);
    c.description = "method A, 100 years";
    c.code = "GWP100";
    c.author = "J. Guinée";
    c.date = "2024-03-01";
    EXPECT_EQ(printed('C', 1, true),
              (Lines{"Category = climate change", "Description = method A, 100 years", "Code = GWP100",
                     "Author = J. Guinée", "Date = 2024-03-01", "", "Environmental resources", "grid", "",
                     "Environmental emissions", "grid [E1] [E3]"}));
}

TEST_F(ItemEditorOutput, TheBlocksOfProcessesAndAlternativesEndAsItems)
{
    Tprocess& p = processes->item(1);
    p.description = "BOF route";
    p.code = "SM";
    p.author = "R. Heijungs";
    p.date = "2023-01-01";
    // The region shows up twice: as "[NL]" behind the process name and on a line of its own.
    p.region = 2;
    EXPECT_EQ(printed('P', 1, true),
              (Lines{"Process = steel making[NL]", "Description = BOF route", "Code = SM", "ID = -",
                     "Stage = production", "Region = NL", "Author = R. Heijungs", "Date = 2023-01-01", "end",
                     "Economic inflows", "grid [G2] [G3] [G6] [I1]", "end", "Economic outflows", "grid [G1] [W4]", "end",
                     "Environmental resources", "grid [E2]", "end", "Environmental emissions", "grid [E1]"}));

    // The costs line of an alternative is tested with this switch on. An alternative prints only
    // its two economic sections, with "end" between blocks and none after the last.
    projectdata->financialalternatives = true;
    alternatives->item(1).cost = 12.5F;
    alternatives->item(1).author = "me";
    alternatives->item(1).date = "today";
    EXPECT_EQ(printed('A', 1, true), (Lines{"Alternative = 1 kg steel", "Description = ", "Author = me", "Date = today",
                                            "Costs = 12.5 EUR", "end", "Economic inflows", "grid", "end",
                                            "Economic outflows", "grid [G1]"}));
}

TEST_F(ItemEditorOutput, OnlyThisPageWritesWhatThePageInViewShows)
{
    struct Case {
        char kind;
        std::optional<FlowPage> page;
        Lines lines;
    };
    const Case cases[] = {
        {'P', FlowPage::outflows, {"Economic outflows", "grid [G1] [W4]"}},
        {'I', FlowPage::outflows, {"Economic outflows", "grid [G2]"}},   // not among its sections, yet shown
        {'C', FlowPage::inflows, {}},                                    // a page the kind does not have
        {'T', std::nullopt, {"Total = Europe 2000", "Description = ", "Author = " + totals->item(1).author,
                             "Date = " + totals->item(1).date}},
    };
    // With allpages false a given page prints its title and grid without the item's header, while
    // nullopt prints the header alone. A page that the kind does not have gives no lines at all.
    for (const Case& c : cases) EXPECT_EQ(printed(c.kind, 1, false, c.page), c.lines) << c.kind;
    // Process 9 does not exist: the header and the grids drop out, but the section titles and the
    // block ends are still written.
    EXPECT_EQ(printed('P', 9, true), (Lines{"end", "Economic inflows", "end", "Economic outflows", "end",
                                            "Environmental resources", "end", "Environmental emissions"}));
}

// A plain TEST is used because the ItemEditorOutput fixture would set up an EditorProject beside
// the ChainProject needed here.
TEST(ItemEditorOutputViews, AResultViewNamesItsAlternativeAndTheStageInView)
{
    ChainProject project;
    // The result views show amounts from the solved system, so this has to come before the first
    // output.
    project.solve();
    ItemEditorPosition view;
    view.kind = '3';
    view.alternativeindex = 1;
    view.resultstage = 3;
    Recorder sink;
    outputitem(view, false, std::nullopt, sink);
    EXPECT_EQ(sink.lines, (Lines{"Alternative = 1 kg steel", "Stage = energy"}));
    sink.lines.clear();
    outputitem(view, true, std::nullopt, sink);
    // Two header lines, one separator, four sections of a title and a grid, and three separators
    // between them make 14 lines. It is an ASSERT because the next checks index into the list. The
    // first section title follows the header and its separator, at index 3.
    ASSERT_EQ(sink.lines.size(), 2U + 1 + 4 * 2 + 3);
    EXPECT_EQ(sink.lines[3], "Economic inflows");
    EXPECT_EQ(sink.lines.back(), "grid [E1] [E3]");   // the power plant's emissions
}
