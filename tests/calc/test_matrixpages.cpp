// The information, diagnosis and matrix pages on hand-made systems.
#include "calc/matrixpages.h"

#include "tests/calc/handsystems.h"
#include "tests/calc/resultfixture.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

namespace {

// Checks, cell by cell, the text that matrix pages show for small systems whose numbers can be
// worked out by hand. A test fills the fixture's lists and matrices and takes the calculation as
// far as its page needs: dimension for data as entered, solve for scaled values, and a solve with
// completeness plus buildintensitymatrix for M. Then choice names a matrix and table renders it
// from source() into a grid with headings in row 0 and column 0. The information and diagnosis
// pages are compared as lists of lines instead. Tests that change the system or the solution
// method midway call reset or clear before calculating again.
class MatrixPages : public ResultFixture {
public:
    // The alternative is set twice, as the index and as the item number, and the two are the same
    // number in these systems. Passing 0 asks for a page without an alternative, which drops the
    // demand column.
    MatrixChoice choice(MatrixKind kind, int v, std::uint32_t alternative = 1)
    {
        MatrixChoice c;
        c.kind = kind;
        c.variety = v;
        c.alternative = alternative;
        c.alternativeitem = static_cast<std::int32_t>(alternative);
        return c;
    }
    GridData table(const MatrixChoice& c) { return build_matrix_table(source(), c).grid(); }
};

// nozeros wins over onlysign: a zero becomes empty text when both are set. With onlysign alone a
// zero stays "0", as it has no sign to show, while -2.5 becomes "-" and 0.125 becomes "+".
TEST(formatmatrixcell, NoZerosAndOnlySign)
{
    struct Case {
        long double x;
        bool nozeros, onlysign;
        const char* text;
    };
    const Case cases[] = {{0, true, false, ""},    {0, true, true, ""},      {0, false, true, "0"},
                          {-2.5, true, true, "-"}, {0.125, true, true, "+"}, {-2.5, false, false, "-2.5"},
                          {0, false, false, "0"}};
    for (const Case& c : cases) EXPECT_EQ(formatmatrixcell(c.x, c.nozeros, c.onlysign), c.text);
}

TEST_F(MatrixPages, OriginalTechnologyMatrixEndsInTheAlternativesDemand)
{
    chain();
    // Dimensioning is enough here: the original variety shows the data as entered, so nothing has
    // to be built or solved.
    trans->dimension();
    const GridData g = table(choice(MatrixKind::technology, variety::original));
    ASSERT_EQ(g.ColCount(), 4);   // P + I + 2
    ASSERT_EQ(g.RowCount(), 3);   // E + I + 1
    EXPECT_EQ(row(g, 0), (Cells{"", "[P1]", "[P2]", "[A1]"}));
    EXPECT_EQ(row(g, 1), (Cells{"[G1]", "1", "", "1"}));
    EXPECT_EQ(row(g, 2), (Cells{"[G2]", "-0.5", "1", ""}));
    // Without an alternative the last column goes, which leaves the heading column and the two
    // processes: 3.
    EXPECT_EQ(table(choice(MatrixKind::technology, variety::original, 0)).ColCount(), 3);
}

TEST_F(MatrixPages, IndustriesJoinTheOriginalTechnologyMatrixAsOneMinusTheirTable)
{
    chain();
    // Called after chain(), this keeps the chain's coefficients and adds two industries, so the P1
    // and P2 columns of the economic flows still hold 1, -0.5 and 1.
    lists(2, 4, 2, 1, 2);
    itm.setelement(1, 1, 0.25);
    itm.setelement(2, 1, 0.5);
    hm.setelement(2, 1, -3);    // P1 takes 3 of industry 2's output
    ihm.setelement(1, 2, -4);   // industry 2 takes 4 G1
    // The alternative's demand on an industry comes from ym, not fm; it ends up in the last column
    // of row [I1].
    ym.setelement(1, 1, 7);
    trans->dimension();
    const GridData g = table(choice(MatrixKind::technology, variety::original));
    EXPECT_EQ(row(g, 0), (Cells{"", "[P1]", "[P2]", "[I1]", "[I2]", "[A1]"}));
    EXPECT_EQ(row(g, 1), (Cells{"[G1]", "1", "", "", "-4", "1"}));
    EXPECT_EQ(row(g, 3), (Cells{"[I1]", "", "", "0.75", "", "7"}));
    EXPECT_EQ(row(g, 4), (Cells{"[I2]", "-3", "", "-0.5", "1", ""}));
}

TEST_F(MatrixPages, HeadingsFollowLabelsAndNames)
{
    chain();
    solve();
    struct Case {
        bool labels, names;
        const char* column;
        const char* row;
        const char* alternative;
    };
    // Label and name are joined by one space when both are on, and with both off the heading is
    // empty text. The demand column's heading follows the same switches as the others.
    const Case cases[] = {{true, true, "[P1] p1", "[G1] g1", "[A1] a1"},
                          {true, false, "[P1]", "[G1]", "[A1]"},
                          {false, true, "p1", "g1", "a1"},
                          {false, false, "", "", ""}};
    for (const Case& c : cases) {
        MatrixChoice m = choice(MatrixKind::technology, variety::transformed);
        m.columnid = {c.labels, c.names};
        m.rowid = {c.labels, c.names};
        const GridData g = table(m);
        // Cells is indexed by column first, then row: [1][0] heads the first process, [0][1] the
        // first flow and [3][0] the demand.
        EXPECT_EQ(g.Cells[1][0], c.column);
        EXPECT_EQ(g.Cells[0][1], c.row);
        EXPECT_EQ(g.Cells[3][0], c.alternative);
    }
}

TEST_F(MatrixPages, ScaledTechnologyAndInterventionCarryScalingAndDemand)
{
    chain();
    solve();   // s = (1, 0.5)
    MatrixChoice m = choice(MatrixKind::technology, variety::scaled);
    // With zeros shown, a cell that holds 0 can be told from one that has no value: the corner
    // where the scaling row meets the demand column stays empty even now.
    m.nozeros = false;
    GridData g = table(m);
    EXPECT_EQ(row(g, 1), (Cells{"[G1]", "1", "0", "1"}));
    // Each coefficient is multiplied by the scaling factor of its column: -0.5 x 1 and 1 x 0.5.
    // They add up to 0, the demand on G2, so the row also shows that the system balances.
    EXPECT_EQ(row(g, 2), (Cells{"[G2]", "-0.5", "0.5", "0"}));
    EXPECT_EQ(row(g, 3), (Cells{"[A1]", "1", "0.5", ""}));

    g = table(choice(MatrixKind::intervention, variety::scaled));
    // The last column is the row's total, the inventory result: 2 x 1 + 1 x 0.5 = 2.5.
    EXPECT_EQ(row(g, 1), (Cells{"[E1]", "2", "0.5", "2.5"}));
    EXPECT_EQ(row(g, 3), (Cells{"[E3]", "-1", "", "-1"}));
    EXPECT_EQ(row(g, 5), (Cells{"[A1]", "1", "0.5", ""}));

    g = table(choice(MatrixKind::process, variety::scaled));
    // Two economic and four environmental flows, plus the heading row and the scaling row. The
    // first environmental flow therefore stands in row 3 and the scaling factors in row 7.
    ASSERT_EQ(g.RowCount(), 2 + 4 + 2);
    EXPECT_EQ(row(g, 2), (Cells{"[G2]", "-0.5", "0.5", ""}));
    EXPECT_EQ(row(g, 3), (Cells{"[E1]", "2", "0.5", "2.5"}));
    EXPECT_EQ(row(g, 7), (Cells{"[A1]", "1", "0.5", ""}));
}

// The original variety is drawn before any solve, so the alternative's total of an environmental
// flow is unknown and shows as "?", also for E3, where P2 has no entry. There is no scaling row
// either, hence + 1 where the scaled page has + 2.
TEST_F(MatrixPages, ProcessMatrixOriginalShowsAQuestionMarkForFlowsOfTheAlternative)
{
    chain();
    trans->dimension();
    const GridData g = table(choice(MatrixKind::process, variety::original));
    ASSERT_EQ(g.RowCount(), 2 + 4 + 1);
    EXPECT_EQ(row(g, 3), (Cells{"[E1]", "2", "1", "?"}));
    EXPECT_EQ(row(g, 5), (Cells{"[E3]", "-1", "", "?"}));
}

TEST_F(MatrixPages, InverseAndIntensityMatrices)
{
    chain();
    // Must be set before the solve: the inverse page and M both need the whole inverse, not just
    // the part that one demand uses.
    project.completeness = true;
    solve();   // inverse of A: [[1, 0], [0.5, 1]]; M = B x inverse
    // M is a product with the inverse, so it can only be built after the solve. E1 on G1 is 2 x 1
    // + 1 x 0.5 = 2.5, and E2 on G1 is 3 x 0.5 = 1.5.
    results->buildintensitymatrix();
    GridData g = table(choice(MatrixKind::technology, variety::inverted));
    EXPECT_EQ(row(g, 0), (Cells{"", "[G1]", "[G2]"}));   // the system's rows head the columns
    EXPECT_EQ(row(g, 1), (Cells{"[P1]", "1", ""}));
    EXPECT_EQ(row(g, 2), (Cells{"[P2]", "0.5", "1"}));

    g = table(choice(MatrixKind::intensity, variety::original));
    EXPECT_EQ(row(g, 0), (Cells{"", "[G1]", "[G2]", "[A1]"}));
    EXPECT_EQ(row(g, 1), (Cells{"[E1]", "2.5", "1", "2.5"}));
    EXPECT_EQ(row(g, 2), (Cells{"[E2]", "1.5", "3", "1.5"}));
    // The bottom row is the demand itself, one G1, and the last column is M times that demand, so
    // it repeats the G1 column.
    EXPECT_EQ(row(g, 5), (Cells{"[A1]", "1", "", ""}));

    // For the intensity matrix this variety is the transpose: the flows E1 to E4 become the
    // columns, and the demand's results move from the last column to the last row.
    g = table(choice(MatrixKind::intensity, variety::transformed));
    EXPECT_EQ(row(g, 0), (Cells{"", "[E1]", "[E2]", "[E3]", "[E4]", "[A1]"}));
    EXPECT_EQ(row(g, 2), (Cells{"[G2]", "1", "3", "", "", ""}));
    EXPECT_EQ(row(g, 3), (Cells{"[A1]", "2.5", "1.5", "-1", "", ""}));

    g = table(choice(MatrixKind::intensity, variety::scaled));   // M x f: only G1 is demanded
    EXPECT_EQ(row(g, 1), (Cells{"[E1]", "2.5", "", "2.5"}));
}

namespace {
// The progress window of a solve, whose events (at each step) and keep-alive (between them) let
// the pages behind it repaint.
class RepaintingReporter : public ProgressReporter {
public:
    // Has to be set before the window receives an event, since calling an empty std::function
    // throws.
    std::function<void()> repaint;

protected:
    void processmessages() override { repaint(); }
    void processrepaints() override { repaint(); }
};
}  // namespace

// A page of results that repaints while a solve runs (the pseudo-inverse lets its window's events
// run at each step, and the pages behind it repaint) shows what it showed or nothing: never the zeros of
// the emptied results or a half-made inverse. Afterwards the same table shows the new results.
TEST_F(MatrixPages, APageRepaintedWhileASolveRunsShowsItsOldCellsOrNothing)
{
    chain();
    project.solutionmethod = 2;
    project.completeness = true;
    const std::pair<MatrixKind, int> pages[] = {{MatrixKind::technology, variety::inverted},
                                                {MatrixKind::technology, variety::scaled},
                                                {MatrixKind::intervention, variety::scaled},
                                                {MatrixKind::intensity, variety::original}};
    for (const auto& [kind, v] : pages) {
        // The variety constants count from 0 in the order of the names, so one serves as an index
        // into the list.
        SCOPED_TRACE(varietyentries(kind)[static_cast<std::size_t>(v)]);
        solve();
        results->buildintensitymatrix();
        MatrixChoice c = choice(kind, v);
        c.nozeros = false;   // a zero would show as "0"
        // The table is kept across the solve and asked for its grid again at each repaint; before
        // is the fixed copy that those grids are held against.
        const MatrixTable shown = build_matrix_table(source(), c);
        const GridData before = shown.grid();
        int repaints = 0;
        RepaintingReporter window;
        window.repaint = [&] {
            ++repaints;
            const GridData now = shown.grid();
            // Headings are skipped here; only the cells with values must be the old text or empty.
            for (int r = 1; r < now.RowCount(); ++r)
                for (int col = 1; col < now.ColCount(); ++col) {
                    if (now.Cells[col][r].empty()) continue;   // nothing: allowed
                    EXPECT_EQ(now.Cells[col][r], before.Cells[col][r]) << col << ", " << r;
                }
        };
        {
            // The window is declared outside this block, so it outlives the time in which
            // progressform points at it.
            const ScopedValue<ProgressReporter*> progress(progressform, &window);
            results->clear();   // Recalculate
            results->solve(1);
        }
        // Without this the test would pass even if the solve never let the window repaint, as the
        // comparisons sit in the callback.
        EXPECT_GT(repaints, 0);
        // The intensity page needs M of the new solve; the other pages do not use it.
        results->buildintensitymatrix();
        const GridData after = shown.grid();
        for (int r = 0; r < after.RowCount(); ++r) EXPECT_EQ(row(after, r), row(before, r));
    }
}

TEST_F(MatrixPages, CharacterisationMatricesOfTheImpactWindow)
{
    chain();
    solve();
    GridData g = table(choice(MatrixKind::characterisation, variety::scaled));   // Q(c, n) x g(n)
    EXPECT_EQ(row(g, 0), (Cells{"", "[E1]", "[E2]", "[E3]", "[E4]", "[A1]"}));
    // Each cell is the characterisation factor times the inventory result: 1 x 2.5 and 2 x 1.5 =
    // 3, together 5.5. The last row repeats the inventory results.
    EXPECT_EQ(row(g, 1), (Cells{"[C1]", "2.5", "3", "", "", "5.5"}));
    EXPECT_EQ(row(g, 3), (Cells{"[A1]", "2.5", "1.5", "-1", "", ""}));

    g = table(choice(MatrixKind::characterisedintervention, variety::transformed));   // Q x B
    // Q x B for one run of each process: P2 gives 1 x 1 + 2 x 3 = 7.
    EXPECT_EQ(row(g, 1), (Cells{"[C1]", "2", "7"}));
    EXPECT_EQ(row(g, 2), (Cells{"[C2]", "1", "0.5"}));
    g = table(choice(MatrixKind::characterisedintervention, variety::original));
    EXPECT_EQ(row(g, 1), (Cells{"[C1]", "2", "7"}));
    g = table(choice(MatrixKind::characterisedintervention, variety::scaled));
    // Scaling gives 7 x 0.5 = 3.5 for P2 and a total of 5.5, the same C1 result that the flows
    // gave above.
    EXPECT_EQ(row(g, 1), (Cells{"[C1]", "2", "3.5", "5.5"}));
    EXPECT_EQ(row(g, 3), (Cells{"[A1]", "1", "0.5", ""}));
}

TEST_F(MatrixPages, VarietyListsAndWhatTheyNeed)
{
    EXPECT_EQ(varietyentries(MatrixKind::technology), (Cells{"Original", "Transformed", "Scaled", "Inverted"}));
    EXPECT_EQ(varietyentries(MatrixKind::intensity), (Cells{"Original", "Transposed", "Scaled"}));
    EXPECT_EQ(varietyentries(MatrixKind::process), (Cells{"Original", "Transformed", "Scaled"}));
    EXPECT_TRUE(needsfullinverse(MatrixKind::technology, variety::inverted));
    EXPECT_FALSE(needsfullinverse(MatrixKind::technology, variety::scaled));
    EXPECT_TRUE(needsfullinverse(MatrixKind::intensity, variety::original));
    // No system is set up in this test; asking for an inverse of the intervention matrix gives a
    // table of one column instead of an error.
    EXPECT_EQ(build_matrix_table(source(), choice(MatrixKind::intervention, variety::inverted)).cols, 1);
}

TEST_F(MatrixPages, InformationReportsSystemAndSolve)
{
    chain();
    project.inversionprecision = 0;
    solve();
    results->computesupply();
    InformationChoice all;
    // These two sections are added to those that are on by default, the transformed matrix and the
    // inventory status.
    all.processes = all.economicflows = true;
    const std::vector<std::string> lines = inventoryinformationlines(source(), project, all, 1);
    const std::vector<std::string> head = {
        "Processes",
        "* number of processes: 2",
        "* number of independent processes: 2",
        "* number of unused processes: 0",
        "* number of industries: 0",
        "Economic flows",
        "* number of economic flows: 2",
        "* number of manually cut-off flows: 0",
        "* number of automatically cut-off flows: 0",
        "* number of total cut-off flows: 0",
        "* number of truncated flows: 0",
        "* number of substituted flows: 0",
        "* number of independent economic flows: 2",
        "* number of unused economic flows: 0",
        "* number of industries: 0",
        "Transformed technology matrix",
        "* analysis method: process analysis",
        "* number of economic flows+industries (equations): 2",
        "* number of processes+industries (unknowns): 2",
        "* square technology matrix",
        "Inventory status",
        "* solved with: normal inverse",
        "* inversion method: LU factorisation (rescaled with standardized columns)",
        "* inversion precision: default (single)",
        "* alternative solved: [A1] a1",
        "* minimum residual = 0",
    };
    ASSERT_GE(lines.size(), head.size() + 4);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
    // Only the start is compared, because the number itself depends on rounding; the run time in
    // the last line is treated the same way.
    EXPECT_EQ(lines[head.size()].rfind("* condition number = ", 0), 0u);
    EXPECT_NE(lines[head.size()], "* condition number = not computed");
    EXPECT_EQ(lines.back().rfind("* time per Monte Carlo run: ", 0), 0u);

    // The pseudo-inverse computes no condition number (0 would read as a perfect one), and it is
    // taken of A with its columns rescaled, as the normal inverse is.
    project.solutionmethod = 2;
    // The results of the normal inverse must go first, so that the next solve uses the method just
    // set.
    results->clear();
    solve();
    results->computesupply();
    InformationChoice onlystatus;
    onlystatus.transformed = false;
    const std::vector<std::string> pseudo = inventoryinformationlines(source(), project, onlystatus, 1);
    ASSERT_GE(pseudo.size(), 6U);
    EXPECT_EQ(std::vector<std::string>(pseudo.begin(), pseudo.begin() + 4),
              (Cells{"Inventory status", "* solved with: pseudo-inverse", "* inversion method: singular value decomposition (rescaled with standardized columns)",
                     "* alternative solved: [A1] a1"}));
    EXPECT_EQ(pseudo[5], "* condition number = not computed");
    project.solutionmethod = 1;

    results->clear();
    InformationChoice onlyresults;
    onlyresults.transformed = false;
    // Once the results are cleared the status shrinks to one line: no method, precision or
    // alternative is reported.
    EXPECT_EQ(inventoryinformationlines(source(), project, onlyresults, 1), (Cells{"Inventory status", "* not solved"}));
}

TEST_F(MatrixPages, DiagnosisFindsTheDataProblemsOfEachSection)
{
    // P1 makes G1 and G2 without allocation; P2 makes G1 from G3, which nobody makes; P3 is
    // empty; W4 is a waste that P2 leaves and nobody treats; G5 is not used; E2 untouched.
    lists(5, 2, 3);
    // Kind 1 marks the fourth flow as a waste. Its positive amount at P2 is then waste left
    // behind, not a function, so P2 counts as a process with one function.
    in.flowkind = {0, 0, 0, 1, 0};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 1);
    tm.setelement(1, 2, 1);
    tm.setelement(3, 2, -1);
    tm.setelement(4, 2, 0.5);
    im.setelement(1, 1, 1);
    names[{'G', 4}] = facts('G', 4);
    names[{'G', 4}].label = "[W4]";
    names[{'G', 4}].displayname = "[W4] w4";
    trans->dimension();
    DiagnosisChoice all{true, true, true, true, true, true, true, true, true};
    // One item can stand under several headings: P3 has no flows at all, so it is unattached,
    // without function and an empty column. For a waste, coming from no process means that none
    // treats it, which is why W4 stands beside G3.
    EXPECT_EQ(diagnosislines(source(), all),
              (Cells{"Processes that are not attached to any economic flow:", "* [P3] p3",
                     "Processes that provide no function:", "* [P3] p3",
                     "Processes that provide more than one function and are not allocated:",
                     "* [P1] p1 (2: [G1][G2])",
                     "Economic flows that are not attached to any process:", "* [G5] g5",
                     "Economic flows that come from no process:", "* [G3] g3", "* [W4] w4",
                     "Economic flows that come from more than one process:", "* [G1] g1 (2: [P1][P2])",
                     "* [W4] w4 is produced but not removed.",
                     "Environmental flows that are not attached to any process:", "* [E2] e2",
                     "Empty rows in the technology matrix:", "* Row 5 ([G5] g5)",
                     "Empty columns in the technology matrix:", "* Column 3 ([P3] p3)"}));
    // Every process with one function and every flow made once: no heading stands over nothing
    // (the headings alone read as findings), and the page says that nothing was found.
    DiagnosisChoice defaults;
    // Shrinks the system to P1 making G1 and emitting E1. The older coefficients stay in the
    // matrices but lie outside the lists.
    lists(1, 1, 1);
    trans->reset();
    trans->dimension();
    EXPECT_EQ(diagnosislines(source(), defaults), Cells{"None of the problems ticked is found."});
    // A partitioning whose factors of G3 add up to 0.9 keeps the system from being solved as set;
    // the Diagnosis left it out. Before the system is built and after.
    tm = Tnummatrix::createempty();
    im = Tnummatrix::createempty();
    handsystems::partitioning(*this);
    // Output 1 keeps its 0.8 of G3, so 0.8 + 0.1 = 0.9 of the 10 is allocated and 1 is in no
    // output, the "1 of 10" expected below.
    factors[{'G', 3, 1, 2}] = 0.1F;
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built);
        trans->reset();
        trans->dimension();
        if (built) trans->buildtechnologymatrix();
        const Cells lines = diagnosislines(source(), defaults);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0], "Processes that provide more than one function and whose partitioning is invalid:");
        EXPECT_EQ(lines[1], "* process [P1]: its partitioning1 is invalid; in no output, so out of the system: economic "
                            "flow [G3] 1 of 10");
    }
}

// P1 makes G1 from 2 G2, which counts as G3; G3 is cut off by hand, so G2 has no row to count
// on and its amounts are in no result. The diagnosis says so whatever is ticked.
TEST_F(MatrixPages, DiagnosisNamesASubstitutedFlowWhoseEquivalentHasNoRow)
{
    chain();
    lists(3, 1, 1);
    // Cut-off 0 takes G3 out by hand, and the 3 in second place makes G2 count as G3. The vectors
    // start at 0 while the flow numbers start at 1.
    in.flowcutoff = {1, 1, 0};
    in.equivalentflow = {0, 3, 0};
    tm.setelement(2, 1, -2);
    trans->dimension();
    // All nine switches are off, so this finding does not depend on a choice.
    EXPECT_EQ(diagnosislines(source(), DiagnosisChoice{false, false, false, false, false, false, false, false, false}),
              (Cells{"Substituted economic flows whose equivalent flow has no row in the system:",
                     "* economic flow [G2] g2 counts as economic flow [G3] g3, which has no row in the system: its "
                     "amounts are left out"}));
}

TEST(estimatefullinverse, SizeAndQuestion)
{
    // 20000 x 20000 = 400 million elements; at 4 bytes each, divided by 1048576, that is 1525.9
    // MB, which the question rounds to 1.53E3.
    const InverseEstimate e = estimatefullinverse(20000, 20000, 100000);
    EXPECT_EQ(e.elements, 400000000u);
    EXPECT_NEAR(e.megabytes, 1525.9, 0.1);   // 4 bytes each
    EXPECT_GT(e.seconds, 1.0);
    EXPECT_EQ(fullinversequestion(e, 20000, 20000).rfind("The inverse of the technology matrix (20000 x 20000) needs about 1.53E3 MB", 0),
              0u);
    EXPECT_LT(estimatefullinverse(100, 100, 300).elements, largeinverse);
}

}  // namespace
