/*
 * Checks that a matrix view leads from grid cells and matrix lines to the stored tables and items
 * behind them, and that edits through it reach the right place. ViewerProject fills a small
 * project in the global tables and installs a hook that gathers the invalidated calculation
 * stages. Its helper builds a MatrixView, which the tests hand to free functions that write,
 * paste, copy, clear, insert and delete. The results are then read from the tables themselves, so
 * an error in the view's addressing cannot hide itself.
 */
#include "editors/matrixviewer.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/editors/editorproject.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two economic flows (a good and a waste), one industry, two environmental flows, two processes,
// one alternative, one category, one total and one family, with a few entries in each table.
struct ViewerProject : ::testing::Test {
    ScriptedUiServices user;
    // Refers to user and must stay declared after it, so that it is constructed later and
    // destroyed earlier.
    ScopedUiServices scope{user};
    Tprojectdata project;
    // Collects the stages reported by the hook. A test that looks at one write has to empty it
    // first.
    StageSet invalidated;

    ViewerProject()
    {
        // The project is set up before any names or elements are added, since everything below
        // goes into its tables.
        project.newproject();
        programsettings->includelabels = true;
        // Stages are joined to those already seen, so several reports during one edit are all
        // kept.
        setcalculationhooks({[this](StageSet stages) { invalidated = invalidated | stages; }, {}});
        editortest::addnames(*economicflows, {"steel", "scrap"});
        // Kind 1 makes scrap a waste, which gives it the label [W2] instead of one with a G.
        economicflows->items[1].kind = 1;
        editortest::addnames(*industries, {"mining"});
        editortest::addnames(*environmentalflows, {"CO2", "water"});
        editortest::addnames(*processes, {"rolling", "melting"});
        editortest::addnames(*alternatives, {"car"});
        editortest::addnames(*categories, {"climate"});
        editortest::addnames(*totals, {"Europe"});
        editortest::addnames(*families, {"method"});
        // The tables take the row first and then the column: element (2, 1) is the 0.25 of flow 2
        // in process 1.
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->tmatrix.setelement(2, 1, 0.25);
        processdata->tmatrix.setelement(1, 2, -0.5);
        // The element of -0.5 also gets a distribution code and a parameter, so tests can tell
        // whether an edit of one content leaves the others alone.
        processdata->tmatrixdistr.setelement(1, 2, 2);
        processdata->tmatrixunc.setelement(1, 2, 0.1);
        industrydata->tmatrix.setelement(1, 1, 0.2);
        processdata->imatrix.setelement(1, 1, 3);
        categorydata->cmatrix.setelement(1, 1, 1);
        totaldata->totmatrix.setelement(1, 1, 100);
        familydata->weightmatrix.setelement(1, 1, 0.5);
        alternativedata->fmatrix.setelement(1, 1, 1);
        // Cleared last, so that a set flag in a test comes from the test's own edits and not from
        // the set-up.
        status->modified = false;
    }
    // The hook holds a pointer to this fixture, so it has to be taken away before the fixture is
    // gone.
    ~ViewerProject() override { setcalculationhooks({}); }

    // The defaults show values with both labels and names. With both switched off the heading row
    // and column disappear, and grid positions shift by one.
    static MatrixView view(MatrixViewKind kind, MatrixContent content = MatrixContent::value, bool labels = true,
                           bool names = true)
    {
        return MatrixView({kind, content, true, labels, names});
    }
};

// Narrowed to float so that EXPECT_FLOAT_EQ compares in single precision.
float at(const Tnummatrix& m, std::uint32_t i, std::uint32_t j) { return float(m.getelement(i, j)); }

}  // namespace

TEST_F(ViewerProject, GridCellsAddressElementsWithAndWithoutHeadings)
{
    const MatrixView shown = view(MatrixViewKind::technology);
    EXPECT_EQ(shown.rows(), 3);      // 2 economic flows + 1 industry
    EXPECT_EQ(shown.columns(), 3);   // 2 processes + 1 industry
    // One more than rows(), for the line with the column headings.
    EXPECT_EQ(shown.gridrows(), 4);
    EXPECT_EQ(shown.matrixrow(0), 0);
    EXPECT_EQ(shown.matrixrow(1), 1);
    EXPECT_EQ(shown.matrixcolumn(3), 3);
    // Matrix lines count from 1, so 0 means that the grid position is no element. It stands for
    // the heading line as well as for a position past the end.
    EXPECT_EQ(shown.matrixcolumn(4), 0);
    EXPECT_EQ(shown.gridcell(0, 0), "");
    EXPECT_EQ(shown.gridcell(1, 0), "[P1] rolling");
    EXPECT_EQ(shown.gridcell(0, 3), "[I1] mining");
    // gridcell takes the column before the row, so (1, 2) shows table element (2, 1).
    EXPECT_EQ(shown.gridcell(1, 2), "0.25");
    // Row 3 lies past the two flows and column 3 past the two processes, so this cell is element
    // (1, 1) of the industry table.
    EXPECT_EQ(shown.gridcell(3, 3), "0.2");

    // Without headings grid cell (0, 0) is element (1, 1), and the first line is a matrix line.
    const MatrixView bare = view(MatrixViewKind::technology, MatrixContent::value, false, false);
    EXPECT_FALSE(bare.headers());
    EXPECT_EQ(bare.gridrows(), 3);
    EXPECT_EQ(bare.matrixrow(0), 1);
    EXPECT_EQ(bare.matrixcolumn(0), 1);
    EXPECT_EQ(bare.matrixrow(3), 0);
    // The inverse of matrixrow: element row 1 is grid row 0 when there are no headings.
    EXPECT_EQ(bare.gridrow(1), 0);
    EXPECT_EQ(bare.gridcell(0, 0), "1");
    EXPECT_EQ(bare.gridcell(2, 2), "0.2");
    EXPECT_EQ(rownametarget(bare, bare.matrixrow(0)).kind, 'G');
    EXPECT_EQ(columnnametarget(bare, bare.matrixcolumn(0)).kind, 'P');

    // Items behind the lines, block by block.
    EXPECT_EQ(shown.rowitem(2).kind, 'G');
    EXPECT_EQ(shown.rowitem(3).kind, 'I');
    // The index starts again at 1 in each block: row 3 minus the two economic flows is industry 1.
    EXPECT_EQ(shown.rowitem(3).index, 1);
    EXPECT_EQ(shown.columnitem(3).kind, 'I');
    // A waste has its own letter in the label, while its item kind stays 'G' like that of a good.
    EXPECT_EQ(shown.rowlabel(2), "[W2]");
}

TEST_F(ViewerProject, HeadingsFollowShowLabelsAndShowNames)
{
    struct Case {
        bool labels, names;
        const char *row, *column;
    };
    // The fourth combination, neither labels nor names, has no headings to compare; the test above
    // covers it.
    const Case cases[] = {{true, true, "[G1] steel", "[A1] car"},
                          {true, false, "[G1]", "[A1]"},
                          {false, true, "steel", "car"}};
    for (const Case& c : cases) {
        const MatrixView v = view(MatrixViewKind::finaldemand, MatrixContent::value, c.labels, c.names);
        EXPECT_EQ(v.rowheader(1), c.row);
        EXPECT_EQ(v.columnheader(1), c.column);
    }
    // Sizes are rows by columns, with industries counted where they form a block: 2 flows + 1
    // industry by 2 processes + 1 industry. The intervention matrix has the same columns, but its
    // rows are the 2 environmental flows alone.
    EXPECT_EQ(viewmenucaption(MatrixViewKind::technology), "[&A] Technology matrix (3*3)");
    EXPECT_EQ(viewmenucaption(MatrixViewKind::intervention), "[&B] Intervention matrix (2*3)");
    EXPECT_EQ(viewmenucaption(MatrixViewKind::total), "[&H] Total matrix (2*1)");
    EXPECT_EQ(viewmenucaption(MatrixViewKind::categorytotals), "[&T] Category totals matrix (1*1)");
    EXPECT_EQ(viewwindowcaption(MatrixViewKind::characterisation), "Matrix viewer (characterisation matrix)");
}

TEST_F(ViewerProject, WritesGoToTheDataMatrixOfTheirBlockAndInvalidateAndMark)
{
    struct Case {
        MatrixViewKind kind;
        MatrixContent content;
        std::int32_t row, column;
        // Reads the element straight from the table where it should have landed, without going
        // through the view.
        std::function<float()> stored;
    };
    // Row and column are view lines, while the lambdas use indices within a block. Technology line
    // (3, 2) is industry 1 in process 2 and belongs in hmatrix(1, 2) of the process data; line (2,
    // 3) is flow 2 in industry 1 and belongs in hmatrix(2, 1) of the industry data.
    const Case cases[] = {
        {MatrixViewKind::technology, MatrixContent::value, 2, 2, [] { return at(processdata->tmatrix, 2, 2); }},
        {MatrixViewKind::technology, MatrixContent::value, 3, 2, [] { return at(processdata->hmatrix, 1, 2); }},
        {MatrixViewKind::technology, MatrixContent::value, 2, 3, [] { return at(industrydata->hmatrix, 2, 1); }},
        {MatrixViewKind::technology, MatrixContent::value, 3, 3, [] { return at(industrydata->tmatrix, 1, 1); }},
        {MatrixViewKind::technology, MatrixContent::distribution, 2, 2,
         [] { return float(processdata->tmatrixdistr.getelement(2, 2)); }},
        {MatrixViewKind::technology, MatrixContent::uncertainty, 2, 2, [] { return at(processdata->tmatrixunc, 2, 2); }},
        {MatrixViewKind::intervention, MatrixContent::value, 2, 3, [] { return at(industrydata->imatrix, 2, 1); }},
        {MatrixViewKind::characterisation, MatrixContent::value, 1, 2, [] { return at(categorydata->cmatrix, 1, 2); }},
        {MatrixViewKind::finaldemand, MatrixContent::value, 3, 1, [] { return at(alternativedata->ymatrix, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.kind) << " " << int(c.content) << " " << c.row << "," << c.column);
        // Flag and stages are reset for each row, or the first write would satisfy the checks of
        // all later ones.
        status->modified = false;
        invalidated = {};
        const MatrixView v = view(c.kind, c.content);
        // Row before column here, the other way round from gridcell.
        writeelement(v, c.row, c.column, 3);
        EXPECT_FLOAT_EQ(c.stored(), 3);
        // The same view object shows the new value, so it does not have to be built again after a
        // write.
        EXPECT_FLOAT_EQ(float(v.element(c.row, c.column)), 3);
        EXPECT_TRUE(status->modified);
        EXPECT_TRUE(invalidated.has(stage::dimensioned));
    }
    // A characterisation factor is one cell: its category's row, its flow's column.
    EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 1, 1), 1);
}

TEST_F(ViewerProject, TheTotalAndFamilyViewsWriteNothing)
{
    for (const MatrixViewKind kind :
         {MatrixViewKind::total, MatrixViewKind::categorytotals, MatrixViewKind::categoryweights}) {
        const MatrixView v = view(kind);
        EXPECT_FALSE(v.writable());
        // A direct write to such a view is an error and throws, whereas clearing a selection
        // simply reports that 0 elements were cleared.
        EXPECT_THROW(writeelement(v, 1, 1, 2), EInvalidArgument);
        EXPECT_EQ(clearselection(v, {1, 1, 1, 1}), 0);
        // The clipboard fits the single selected cell, so paste can only be off because the view
        // is not writable. Copying reads and stays available.
        const ViewerCommands c = viewercommands(v, {1, 1, 1, 1}, 1, 1, {1, 1, "2"});
        EXPECT_FALSE(c.editvalue);
        EXPECT_FALSE(c.paste);
        EXPECT_FALSE(c.clear);
        EXPECT_TRUE(c.copy);
    }
    EXPECT_FLOAT_EQ(at(totaldata->totmatrix, 1, 1), 100);
    EXPECT_FLOAT_EQ(at(familydata->weightmatrix, 1, 1), 0.5F);
    EXPECT_FLOAT_EQ(float(view(MatrixViewKind::categoryweights).element(1, 1)), 0.5F);
    EXPECT_FALSE(status->modified);
}

TEST_F(ViewerProject, DistributionCodesAndParametersAreCheckedBeforeTheyAreWritten)
{
    const MatrixView codes = view(MatrixViewKind::technology, MatrixContent::distribution);
    // 5 is one past the highest code accepted below, 1.5 is not whole and -1 is negative.
    for (const long double bad : {5.0L, 1.5L, -1.0L}) {
        EXPECT_THROW(writeelement(codes, 1, 2, bad), EInvalidArgument) << double(bad);
    }
    // The code from the set-up is still there, so the check comes before the write and not after
    // it.
    EXPECT_EQ(processdata->tmatrixdistr.getelement(1, 2), 2U);
    writeelement(codes, 1, 2, 4);
    EXPECT_EQ(processdata->tmatrixdistr.getelement(1, 2), 4U);
    const MatrixView parameters = view(MatrixViewKind::technology, MatrixContent::uncertainty);
    EXPECT_EQ(parameters.refusal(-0.1L), "Uncertainty parameters cannot be negative");
    // An empty text means that the value is accepted; 0 is the lowest parameter allowed.
    EXPECT_EQ(parameters.refusal(0), "");
    // 1e39 is above the largest single, about 3.4e38, so it is refused although it is a valid long
    // double.
    EXPECT_NE(view(MatrixViewKind::technology).refusal(1e39L), "");
}

TEST_F(ViewerProject, StatusTextsAndCommandsFollowSelectionAndClipboard)
{
    EXPECT_EQ(countpaneltext(1, "row"), "1 row");
    EXPECT_EQ(countpaneltext(3, "selected column"), "3 selected columns");
    const MatrixView v = view(MatrixViewKind::technology);
    const ClipboardInfo block{3, 2, "1\t2"};
    // A selection is given as first row, last row, first column, last column. {1, 3, 1, 2} is
    // three rows by two columns and fits the clipboard. Commands for one cell, such as editing its
    // value, are off while several are selected.
    const ViewerCommands compatible = viewercommands(v, {1, 3, 1, 2}, 1, 1, block);
    EXPECT_EQ(compatible.clipboardtext, "Matrix of size 3*2 on clipboard (compatible)");
    EXPECT_TRUE(compatible.paste);
    EXPECT_FALSE(compatible.editvalue);
    EXPECT_FALSE(compatible.insertrow);
    EXPECT_EQ(compatible.selectedrows, 3);
    EXPECT_EQ(compatible.selectedcolumns, 2);
    // Two by three has as many cells as three by two, but the shape has to match and not the
    // count.
    const ViewerCommands incompatible = viewercommands(v, {1, 2, 1, 3}, 1, 1, block);
    EXPECT_EQ(incompatible.clipboardtext, "Matrix of size 3*2 on clipboard (incompatible)");
    EXPECT_FALSE(incompatible.paste);

    // Only the size decides whether the clipboard counts as compatible. "abc" is offered for
    // pasting, and parsing it as a number is left to the paste itself.
    const ViewerCommands single = viewercommands(v, {2, 2, 1, 1}, 2, 1, {1, 1, "abc"});
    EXPECT_EQ(single.clipboardtext, "Text 'abc' on clipboard (compatible)");
    EXPECT_TRUE(single.paste);
    EXPECT_TRUE(single.editvalue);
    EXPECT_TRUE(single.insertrow);
    EXPECT_FALSE(single.deleterow);   // rows are deleted in the final demand view
    EXPECT_TRUE(single.deletecolumn);
    EXPECT_EQ(single.selectedrows, 1);
    // On a heading nothing is selected and nothing says compatible.
    const ViewerCommands heading = viewercommands(v, {}, 0, 1, {});
    EXPECT_EQ(heading.clipboardtext, "No text on clipboard");
    EXPECT_FALSE(heading.copy);
    EXPECT_FALSE(heading.insertrow);
    // Row 0 with column 1 is a column heading, so its name can be edited although no element is
    // selected.
    EXPECT_TRUE(heading.editcolumnname);

    // A view without rows still lets the first row be inserted.
    processes->clear();
    // The columns of the intervention view are processes and industries, so both must be emptied
    // to reach zero columns.
    industries->clear();
    const MatrixView empty = view(MatrixViewKind::intervention);
    EXPECT_EQ(empty.columns(), 0);
    EXPECT_TRUE(viewercommands(empty, {}, 0, 0, {}).insertcolumn);
    ASSERT_TRUE(insertcolumn(empty, 0));
    // With no column to tell the block, the inserted item is a process.
    EXPECT_EQ(processes->count, 1);
}

TEST_F(ViewerProject, APasteIsParsedAndCheckedWholeBeforeAnythingIsWritten)
{
    const MatrixView v = view(MatrixViewKind::technology);
    // Parsing accepts line ends of either kind, a single tab at the end of a line and a line end
    // after the last line. It only returns the values; writing them is a separate step, so a bad
    // field further on cannot leave a half-pasted block.
    const std::vector<long double> block = parsepasteblock(v, "1\t2\r\n3\t4\t\r\n", 2, 2);
    EXPECT_EQ(block, (std::vector<long double>{1, 2, 3, 4}));
    // The values go in row by row from element (1, 1): the fourth one, 4, ends up in (2, 2).
    writeblock(v, 1, 1, 2, 2, block);
    EXPECT_FLOAT_EQ(at(processdata->tmatrix, 2, 2), 4);
    EXPECT_TRUE(status->modified);

    struct Case {
        const char* text;
        const char* message;
    };
    // Too few and too many fields get the same message. In the last case the empty line ends the
    // block, so only one line counts and the complaint is about lines, not fields.
    const Case ragged[] = {
        {"1\t2\n3", "Line 2 of the clipboard does not hold 2 fields"},
        {"1\t2\n3\t4\t5", "Line 2 of the clipboard does not hold 2 fields"},
        {"1\t2", "The clipboard holds fewer than 2 lines"},
        {"1\t2\n\n3\t4", "The clipboard holds fewer than 2 lines"},
    };
    for (const Case& c : ragged) {
        // Caught by hand because the text of the message is compared, which EXPECT_THROW cannot
        // do. ADD_FAILURE reports the case where nothing is thrown.
        try {
            parsepasteblock(v, c.text, 2, 2);
            ADD_FAILURE() << c.text;
        } catch (const EInvalidArgument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A field that is no number raises a different exception type from a block of the wrong shape.
    EXPECT_THROW(parsepasteblock(v, "1\tabc\n3\t4", 2, 2), EConvertError);
    const MatrixView codes = view(MatrixViewKind::technology, MatrixContent::distribution);
    try {
        parsepasteblock(codes, "1\t2\n3\t7", 2, 2);
        ADD_FAILURE();
    } catch (const EInvalidArgument& e) {
        // rfind with position 0 finds the text only at the very start, so this is a prefix check.
        // The code 7 is refused with its place in the block, ahead of the view's own reason.
        EXPECT_EQ(std::string(e.what()).rfind("Line 2, field 2: Distribution codes are", 0), 0U) << e.what();
    }
}

TEST_F(ViewerProject, CopyGivesTheRangeInFullPrecisionRowByRow)
{
    const MatrixView v = view(MatrixViewKind::technology);
    // Fields are separated by tabs and lines by CR LF, with none after the last line. An element
    // that is not stored is copied as 0.
    EXPECT_EQ(copytext(v, {1, 2, 1, 2}), "1\t-0.5\r\n0.25\t0");
    EXPECT_EQ(copytext(v, {2, 2, 1, 1}), "0.25");
    processdata->tmatrix.setelement(2, 2, 1.0F / 3);
    // A single cell is copied as the short text, but the same element within a larger range gets
    // all its digits, as the next check shows. The extra digits are those of the single nearest to
    // 1/3.
    EXPECT_EQ(copytext(v, {2, 2, 2, 2}), "0.3333333");
    EXPECT_EQ(copytext(v, {2, 2, 1, 2}), "0.25\t0.333333343267440796");
}

TEST_F(ViewerProject, ClearVisitsTheStoredEntriesOfTheSelection)
{
    const MatrixView v = view(MatrixViewKind::technology);
    // Nine cells are selected, but the count is of stored entries: 1, 0.25 and -0.5 from the
    // processes and 0.2 from the industry.
    EXPECT_EQ(clearselection(v, {1, 3, 1, 3}), 4);   // tmatrix x 3 and the industry table
    EXPECT_EQ(processdata->tmatrix.countnonzero(), 0U);
    EXPECT_EQ(industrydata->tmatrix.countnonzero(), 0U);
    EXPECT_EQ(processdata->tmatrixdistr.getelement(1, 2), 2U);   // only the content shown
    EXPECT_FLOAT_EQ(at(processdata->imatrix, 1, 1), 3);
    EXPECT_TRUE(status->modified);
    status->modified = false;
    EXPECT_EQ(clearselection(v, {1, 3, 1, 3}), 0);
    EXPECT_FALSE(status->modified);   // nothing to clear, nothing changed
}

TEST_F(ViewerProject, RowsAndColumnsAreItemsOfTheirBlock)
{
    // The last process column inserts a process there; an industry column an industry.
    ASSERT_TRUE(insertcolumn(view(MatrixViewKind::technology), 2));
    EXPECT_EQ(processes->count, 3);
    // The new process takes place 2, and melting moves up to 3.
    EXPECT_EQ(processes->items[2].name, "melting");
    // There are three processes by now, so column 4 is the first industry; before the insertion it
    // would have been past the end.
    ASSERT_TRUE(insertcolumn(view(MatrixViewKind::technology), 4));
    EXPECT_EQ(industries->count, 2);
    ASSERT_TRUE(insertrow(view(MatrixViewKind::technology), 3));   // row 3 is industry 1
    EXPECT_EQ(industries->count, 3);
    // This view has no rows that can be inserted, so the call returns false and changes nothing.
    EXPECT_FALSE(insertrow(view(MatrixViewKind::categorytotals), 1));

    // Deleting P3, I1 and I2 from column 3: a process, then two industries.
    const MatrixView tech = view(MatrixViewKind::technology);
    // The third argument is a number of lines, not the last line. Several lines are asked about by
    // their count, a single one by its label.
    EXPECT_EQ(deletequestion(tech, 3, 3, false), "Delete 3?");
    EXPECT_EQ(deletequestion(tech, 3, 1, false), "Delete [P3]?");
    // The three columns cross a block border: P3 goes from the processes, then two of the three
    // industries, which leaves 2 and 1.
    ASSERT_TRUE(deletecolumns(tech, 3, 3));
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(industries->count, 1);
    EXPECT_TRUE(status->modified);

    // Final demand rows 2 (the last flow) to 3 (the first industry): the flow moves, the
    // industry cannot.
    const MatrixView demand = view(MatrixViewKind::finaldemand);
    // The rows are handled one after another, so the flow has already changed places when the
    // industry raises the error. The exception does not undo that move, which is why scrap stands
    // first.
    EXPECT_THROW(moverowsup(demand, 2, 3), ERangeError);
    EXPECT_EQ(economicflows->items[0].name, "scrap");

    // Name commands: industries open as industries, wherever they stand.
    EXPECT_EQ(rownametarget(demand, 3).kind, 'I');
    EXPECT_EQ(rownametarget(tech, 1).kind, 'G');
    EXPECT_EQ(columnnametarget(view(MatrixViewKind::intervention), 3).kind, 'I');
    EXPECT_EQ(columnnametarget(view(MatrixViewKind::intervention), 3).index, 1);
    EXPECT_EQ(columnnametarget(view(MatrixViewKind::total), 1).kind, 'T');
    EXPECT_EQ(rownametarget(view(MatrixViewKind::characterisation), 1).kind, 'C');
    // A blank kind means that there is no item to open: these rows are families, for which the
    // command has no target.
    EXPECT_EQ(rownametarget(view(MatrixViewKind::categoryweights), 1).kind, ' ');
}

TEST_F(ViewerProject, AutoWidthMeasuresHeadingsAndStoredElements)
{
    const auto measure = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
    const std::vector<int> widths = autocolumnwidths(view(MatrixViewKind::technology), measure);
    // The row headings take a column of their own in front of the three matrix columns.
    ASSERT_EQ(widths.size(), 4U);
    EXPECT_EQ(widths[0], 7 * 11 + 4);   // the widest row heading, "[I1] mining"
    // The heading has 12 characters and gives 88, wider than the elements below it, the longest of
    // which is "0.25". The 4 is added once for each column.
    EXPECT_EQ(widths[1], 7 * 12 + 4);   // "[P1] rolling"
    EXPECT_EQ(widths[3], 7 * 11 + 4);   // "[I1] mining"
    const std::vector<int> bare =
        autocolumnwidths(view(MatrixViewKind::technology, MatrixContent::value, false, false), measure);
    ASSERT_EQ(bare.size(), 3U);
    // Without headings only the elements count, and the widest one decides: "0.25" has 4
    // characters and gives 32, although "1" stands in the same column.
    EXPECT_EQ(bare[0], 7 * 4 + 4);   // "0.25"
    EXPECT_EQ(bare[1], 7 * 4 + 4);   // "-0.5"
    EXPECT_EQ(bare[2], 7 * 3 + 4);   // "0.2"
}

TEST_F(ViewerProject, PropertiesNameTheSelection)
{
    const MatrixView v = view(MatrixViewKind::technology);
    // A range is named by the labels of its two ends, which may lie in different blocks. Only a
    // single cell also gets a line with its value.
    EXPECT_EQ(propertieslines(v, {1, 3, 2, 3}),
              (std::vector<std::string>{"Rows: [G1] - [I1]", "Columns: [P2] - [I1]"}));
    EXPECT_EQ(propertieslines(v, {1, 1, 2, 2}), (std::vector<std::string>{"Row: [G1]", "Column: [P2]", "Value: -0.5"}));
}
