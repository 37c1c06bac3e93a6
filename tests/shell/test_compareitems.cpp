// The rows of Compare items on the small steel project: fields with "=" or "<>", amounts with
// their signs, the uncertainty columns of the details, and the pages each kind offers.
#include "shell/compareitems.h"

#include "model/costs.h"
#include "tests/shell/itemmanagerfixture.h"

namespace {

using Row = std::vector<std::string>;

// Cells takes the column first and the row second. Whole rows as text let a test compare a line of
// the grid in one go.
Row cells(const GridData& grid, int row)
{
    Row r;
    for (int c = 0; c < grid.ColCount(); ++c) r.push_back(grid.Cells(c, row));
    return r;
}

// Row 0 is included, so an expected table has to begin with its headings.
std::vector<Row> rows(const GridData& grid)
{
    std::vector<Row> all;
    for (int r = 0; r < grid.RowCount(); ++r) all.push_back(cells(grid, r));
    return all;
}

struct CompareItems : ItemManagerFixture {
    // The expected names below stand without labels, so the setting is off before a test body
    // runs. The Label column of the amount pages is filled all the same.
    CompareItems() { programsettings->includelabels = false; }
};

}  // namespace

TEST_F(CompareItems, AnItemAgainstItselfIsEqualInEveryRow)
{
    for (const char kind : {'P', 'G', 'E', 'A', 'C', 'T', 'F', 'U', 'R'}) {
        SCOPED_TRACE(kind);
        const GridData names = comparenamepage(kind, 1, 1);
        // Without at least one row below the headings the loop would pass without comparing
        // anything. The amount pages have no such demand, as an item may have no amounts at all.
        ASSERT_GT(names.RowCount(), 1);
        for (int r = 1; r < names.RowCount(); ++r) EXPECT_EQ(names.Cells(2, r), "=") << names.Cells(0, r);
        for (const ComparePage page : {ComparePage::economic, ComparePage::environmental}) {
            const GridData amounts = compareamountpage(kind, page, 1, 1, true, 40);
            // The sign stands in column 3 here and in column 2 on the name page, because an amount
            // row begins with both a label and a name.
            for (int r = 1; r < amounts.RowCount(); ++r) EXPECT_EQ(amounts.Cells(3, r), "=");
        }
    }
}

TEST_F(CompareItems, TwoProcessesListEveryEntryOfEitherWithTheSignOfTheNumbers)
{
    processdata->imatrix.setelement(2, 2, -0.02F);   // the power plant takes lead, which the other emits
    // A flow is listed when either process has an amount for it, and the other side then shows 0:
    // steel is 1 against 0. The sign compares the numbers as they are, not their sizes, so -2 is
    // less than 1. Flow 3 is in neither process and gets no row.
    EXPECT_EQ(rows(compareamountpage('P', ComparePage::economic, 1, 2, false, 40)),
              (std::vector<Row>{{"Label", "Name", "Amount1", "Comparison", "Amount2", "Unit"},
                                {"[G1]", "steel", "1", ">", "0", "kg"},
                                {"[G2]", "electricity", "-2", "<", "1", "MJ"}}));
    // The lead set above shows as -0.02 on the side of process 2, and 0.01 is greater than it.
    // Item 1 may have the higher number: the columns follow the order of the arguments.
    EXPECT_EQ(rows(compareamountpage('P', ComparePage::environmental, 3, 2, false, 40)),
              (std::vector<Row>{{"Label", "Name", "Amount1", "Comparison", "Amount2", "Unit"},
                                {"[E1]", "CO2", "0", "<", "0.3", "-"},
                                {"[E2]", "lead", "0.01", ">", "-0.02", "-"}}));
    const GridData names = comparenamepage('P', 1, 3);
    EXPECT_EQ(cells(names, 0), (Row{"Field", "Value1", "Comparison", "Value2"}));
    // The rows of the name page are addressed by position, so a field added or moved in the page
    // shifts the 6 and the 10 below.
    EXPECT_EQ(cells(names, 1), (Row{"Name", "steel production", "<>", "scrap treatment"}));
    EXPECT_EQ(cells(names, 6), (Row{"Stage", "production", "<>", "use"}));
    EXPECT_EQ(cells(names, 10), (Row{"Allocation", "none", "=", "none"}));
    EXPECT_EQ(names.colwidth(0), 200);
}

TEST_F(CompareItems, DetailsAddBothUncertaintiesComparedAsStored)
{
    // Kind and size of an uncertainty sit in two matrices, both indexed by flow and then process.
    // Flow 2, electricity, gets one in process 1 and in process 2.
    processdata->tmatrixdistr.setelement(2, 1, 1);
    processdata->tmatrixunc.setelement(2, 1, 0.1F);
    processdata->tmatrixdistr.setelement(2, 2, 1);
    processdata->tmatrixunc.setelement(2, 2, 0.1000001F);   // shows as 0.1, yet differs
    // Without the details the page keeps its six columns, even though uncertainties are stored.
    EXPECT_EQ(compareamountpage('P', ComparePage::economic, 1, 2, false, 40).ColCount(), 6);
    const GridData grid = compareamountpage('P', ComparePage::economic, 1, 2, true, 40);
    ASSERT_EQ(grid.ColCount(), 9);
    EXPECT_EQ(cells(grid, 0)[6], "Uncertainty1");
    // Row 1 is steel, which has no uncertainty on either side: two dashes that count as equal.
    EXPECT_EQ((Row{grid.Cells(6, 1), grid.Cells(7, 1), grid.Cells(8, 1)}), (Row{"-", "=", "-"}));
    // Both texts read N(0.1), but 0.1F and 0.1000001F are different floats. A comparison of the
    // shown texts would give "=" here.
    EXPECT_EQ((Row{grid.Cells(6, 2), grid.Cells(7, 2), grid.Cells(8, 2)}), (Row{"N(0.1)", "<>", "N(0.1)"}));
    // Alternatives keep no uncertainties: six columns whatever the details.
    EXPECT_EQ(compareamountpage('A', ComparePage::economic, 1, 2, true, 40).ColCount(), 6);
}

TEST_F(CompareItems, FamiliesCompareTheirTotalSetsAndEachItsOwnWeightsUnit)
{
    // The project starts with one family; the second goes in behind it, with its own unit and its
    // noyear mark set.
    families->insertitem(2);
    families->item(2).name = "method A";
    families->item(2).noyear = 1;
    families->item(2).unit = 2;
    // The first index is the family and the second the category, so category 1 weighs 1 in family
    // 1 and 0.5 in family 2.
    familydata->weightmatrix.setelement(1, 1, 1);
    familydata->weightmatrix.setelement(2, 1, 0.5F);
    familydata->currentfamily = 0;   // none current: the units are the families' own
    const GridData names = comparenamepage('F', 1, 2);
    // Two families without a total set are equal; a set on one side only, as two lines further on,
    // makes the row differ.
    EXPECT_EQ(cells(names, 6), (Row{"Total", "-", "=", "-"}));
    families->item(2).totalset = 1;
    EXPECT_EQ(cells(comparenamepage('F', 1, 2), 6), (Row{"Total", "-", "<>", "Europe 2000"}));
    const GridData weights = compareamountpage('F', ComparePage::environmental, 1, 2, false, 40);
    ASSERT_EQ(weights.RowCount(), 2);
    // One cell carries the units of both families, joined by " | ". Family 2 has unit 2 and noyear
    // set, so its part is a bare kg, while the part of family 1 comes from normalisedunittext.
    EXPECT_EQ(cells(weights, 1),
              (Row{"[C1]", "climate change", "1", ">", "0.5", normalisedunittext("-", false, 1) + " | kg"}));
}

TEST_F(CompareItems, RegionsTotalsAndFlowsShowTheirOwnFields)
{
    regions->insertitem(3);
    regions->item(3).name = "EU";
    projectdata->defaultregion = 3;
    // The yes comes from the project, which names one region as its default, and not from a field
    // of the region; region 2 therefore shows a dash.
    EXPECT_EQ(cells(comparenamepage('R', 2, 3), 2), (Row{"Default region", "-", "<>", "yes"}));
    totals->insertitem(2);
    totaldata->totmatrix.setelement(2, 2, 7);
    EXPECT_EQ(rows(compareamountpage('T', ComparePage::environmental, 1, 2, false, 40)).size(), 3U);
    const GridData flows = comparenamepage('W', 3, 1);
    // The kind shown is that of the flow itself. The letter W is passed for both items here, yet
    // flow 1 reads good; the letter G further down takes the same pair.
    EXPECT_EQ(cells(flows, 3), (Row{"Kind", "waste", "<>", "good"}));
    EXPECT_EQ(flows.RowCount(), 10);   // no price without financial flows
    projectdata->financialeconomicflows = true;
    // Ten rows, headings included, grow to eleven once the project has financial flows.
    EXPECT_EQ(comparenamepage('G', 3, 1).RowCount(), 11);
}

TEST_F(CompareItems, EachKindOffersItsOwnPages)
{
    struct Case {
        char kind;
        CompareLayout layout;
    };
    // A layout lists the caption of the window, then for the economic and the environmental page
    // whether it is offered and under which caption.
    const Case cases[] = {
        {'A', {"Compare alternatives", true, "Economic flows", false, ""}},
        {'T', {"Compare totals", false, "", true, "Environmental flows"}},
        {'F', {"Compare families", true, "&Totals", true, "&Weights"}},
        {'K', {"Compare classes", false, "", false, ""}},
        {'W', {"Compare economic flows", false, "&Attributes", false, ""}},
        {'E', {"Compare environmental flows", false, "&Attributes", true, "&Characterization factors"}},
    };
    for (const Case& c : cases) {
        const CompareLayout l = comparelayout(c.kind);
        EXPECT_EQ(l.caption, c.layout.caption);
        EXPECT_EQ(l.economic, c.layout.economic) << c.kind;
        EXPECT_EQ(l.environmental, c.layout.environmental) << c.kind;
        // A caption is compared only for a page that is offered, so the empty captions in the
        // table make no demand on the hidden pages.
        if (l.economic) { EXPECT_EQ(l.economiccaption, c.layout.economiccaption); }
        if (l.environmental) { EXPECT_EQ(l.environmentalcaption, c.layout.environmentalcaption); }
    }
    // Comes after the loop on purpose: W and E were expected without the economic page while the
    // project had no attributes.
    attributes->insertitem(1);
    EXPECT_TRUE(comparelayout('E').economic);   // only a project with attributes has the page
    // The entries keep the order of the list, the "-" of item 1 included, so position 0 stands for
    // item 1. The window depends on this when it turns a choice into an item number.
    EXPECT_EQ(compareentries('S'), (std::vector<std::string>{"-", "production", "use"}));
}
