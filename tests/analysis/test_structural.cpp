// The pages of the structural analysis without a window, on the small hand-solved system:
// the sparsity plot, the stability table, the intensity matrix by each of its routes, the
// dispersion and component grids, and the functional links.
#include "analysis/structural.h"

#include "model/projectdata.h"
#include "numerics/errors.h"
#include "tests/analysis/analysisfixture.h"
#include "tests/calc/largesingular.h"
#include "tests/toolkit/memorylimit.h"
#include "toolkit/globals.h"
#include "toolkit/recordingcanvas.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Structural : public ::testing::Test, public AnalysisProject {};

}  // namespace

TEST(sparsityframe, WindowReachesATenthAndOneBeyondTheMatrixRoundingHalvesToEven)
{
    struct Case {
        std::uint32_t columns, rows;
        Trectangle window;
    };
    const Case cases[] = {
        {8, 10, {-2, 10, -2, 12}},   // 10 rows by 8 columns
        {5, 15, {-1, 7, -3, 17}},    // -0.5 rounds to 0, 5.5 to 6; -1.5 to -2, 16.5 to 16
        {0, 0, {-1, 1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        const SparsityFrame f = sparsityframe(c.columns, c.rows);
        EXPECT_EQ(f.window.xmin, c.window.xmin);
        EXPECT_EQ(f.window.xmax, c.window.xmax);
        EXPECT_EQ(f.window.ymin, c.window.ymin);
        EXPECT_EQ(f.window.ymax, c.window.ymax);
        EXPECT_EQ(f.axes.xmax, static_cast<float>(c.columns));
        EXPECT_EQ(f.axes.ymax, static_cast<float>(c.rows));
    }
}

TEST_F(Structural, SparsityOfAMarksEachNonZeroEntryAndTitlesItsDensity)
{
    solve();
    const SparsitySource a = sparsityof(trans->technologymatrix, sparsityaxes(SparsityMatrix::technology));
    RecordingCanvas canvas(200, 200);
    ASSERT_TRUE(drawsparsity(canvas, a, true));
    EXPECT_EQ(canvas.ofkind(CallKind::ellipse).size(), 3u);
    const std::vector<std::string> texts = canvas.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Sparsity: 0.75"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "[G/W]"), texts.end());

    // The refresh: the axes of the matrix alone.
    RecordingCanvas empty(200, 200);
    ASSERT_TRUE(drawsparsity(empty, a, false));
    EXPECT_TRUE(empty.ofkind(CallKind::ellipse).empty());
    const std::vector<std::string> axes = empty.texts();
    EXPECT_EQ(std::find(axes.begin(), axes.end(), "Sparsity: 0.75"), axes.end());

    // The three matrices' axes, on a system of 2 rows, 2 columns and 3 environmental flows.
    in.environmentalflows = 3;
    trans->dimension();
    struct Axes {
        SparsityMatrix matrix;
        std::uint32_t columns, rows;
        const char *x, *y;
    };
    for (const Axes& e : {Axes{SparsityMatrix::technology, 2, 2, "[P]", "[G/W]"},
                          Axes{SparsityMatrix::intervention, 2, 3, "[P]", "[E]"},
                          Axes{SparsityMatrix::intensity, 2, 3, "[G/W]", "[E]"}}) {
        const SparsitySource s = sparsityaxes(e.matrix);
        EXPECT_EQ(s.columns, e.columns);
        EXPECT_EQ(s.rows, e.rows);
        EXPECT_EQ(s.xtitle, e.x);
        EXPECT_EQ(s.ytitle, e.y);
    }
}

TEST(drawsparsity, MoreEntriesThanPixelsArePaintedAsRunsOfTheMarkersMask)
{
    Tnummatrix m(30, 30);
    m.setsize(30, 30);
    for (std::uint32_t i = 1; i <= 30; ++i)
        for (std::uint32_t j = 1; j <= 30; j += 2) m.setelement(i, j, 1);   // 450 entries
    SparsitySource axes;
    axes.columns = axes.rows = 30;
    const SparsitySource s = sparsityof(m, axes);
    RecordingCanvas canvas(16, 16);   // 256 pixels
    ASSERT_TRUE(drawsparsity(canvas, s, true));
    EXPECT_TRUE(canvas.ofkind(CallKind::ellipse).empty());
    const std::vector<CanvasCall> runs = canvas.ofkind(CallKind::fillrect);
    ASSERT_GT(runs.size(), 1u);   // the first clears the picture
    for (std::size_t k = 1; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].rect.bottom - runs[k].rect.top, 1);
        EXPECT_GT(runs[k].rect.right, runs[k].rect.left);
        EXPECT_EQ(runs[k].state.brushcolour, colourblack);
    }
}

TEST(stabilitytable, SixRowsWithTheSpectralRadiusAndAQuestionMarkForWhatFailed)
{
    StabilityValues v;
    v.determinant = DecimalDeterminant{1, 0};
    v.spectralradius = 1.28f;
    const GridData g = stabilitytable(&v);
    const Rows expected = {{"Property", "Value"},
                           {"Determinant", "1"},
                           {"Condition number (L1)", "?"},
                           {"Condition number (L2)", "?"},
                           {"Condition number (LF)", "?"},
                           {"Condition number (Linf)", "?"},
                           {"Spectral radius", "1.28"}};
    EXPECT_EQ(gridrows(g), expected);
    EXPECT_EQ(stabilitytable(nullptr).Cells[1][1], "");
}

// A determinant reads as numtostr writes a number, within the range of a single and beyond it
// (500 processes each making 0.5 have 0.5^500 = 3.05E-151, where a single read 0), by the digits
// setting, with a mantissa that rounds up to 10 carried into the power of ten.
TEST(determinant_text, TheDigitsOfTheMantissaAndThePowerOfTen)
{
    struct Case {
        DecimalDeterminant d;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {{3.0549363634996047, -151}, 3, "3.05E-151"}, {{3.0549363634996047, -151}, 6, "3.05494E-151"},
        {{3.0549363634996047, -151}, 9, "3.054936E-151"}, {{-1.5, 400}, 3, "-1.5E400"},
        {{9.9996, -200}, 3, "1E-199"},                {{2.5, 3}, 3, "2.5E3"},
        {{1.25, 1}, 3, "12.5"},                      {{0, 0}, 3, "0"},
        {{-7, -60}, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScopedValue<int> digitsetting(digits, c.digits);
        EXPECT_EQ(determinant_text(c.d), c.text);
    }
}

TEST_F(Structural, TransposedIntensityIsTheSameByTheKeptFactorsTheWholeInverseAndFreshFactors)
{
    // Z = B A^-1 = [[4, 4], [1, 0]]: Z^T = [[4, 1], [4, 0]].
    struct Route {
        const char* name;
        bool completeness;
        std::int32_t method;
    };
    for (const Route route : {Route{"kept factors", false, 1}, Route{"whole inverse", true, 1},
                              Route{"fresh factors", false, 2}}) {
        SCOPED_TRACE(route.name);
        project.completeness = route.completeness;
        project.inversionmethod = route.method;
        solve(0);
        ColumnTable z;
        ASSERT_TRUE(buildtransposedintensity(z));
        EXPECT_EQ(z.rows, 2u);
        EXPECT_EQ(z.columns, 2u);
        EXPECT_EQ(z.values, (std::vector<float>{4, 4, 1, 0}));
        EXPECT_EQ(z.density(), 0.75f);
    }
    results->clear();
    ColumnTable z;
    EXPECT_THROW(buildtransposedintensity(z), ENotExecuted);
}

// Under partial completeness the pseudo-inverse of so large a system stands in its demanded column
// only, and the intensity matrix said "Could not solve inventory" of a solved system: it factorised
// A, which has no inverse. Now the decomposition of the solve gives Z^T = M^T B^T, as the whole
// inverse does under full completeness: E1 weighs G1 and G2 by lambda = (1, 1), the products of
// the processes of their own by nothing (tests/calc/largesingular.h).
TEST_F(Structural, TransposedIntensityOfALargeSingularSystemUnderEitherCompleteness)
{
    largesingular::secondproducer(*this, 2);
    project.solutionmethod = 3;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "partial");
        project.completeness = full;
        solve(0);
        ASSERT_EQ(results->solved, 2);
        EXPECT_EQ(results->fullinverse, full);
        ColumnTable z;
        ASSERT_TRUE(buildtransposedintensity(z));
        ASSERT_EQ(z.rows, 2 + largesingular::fillers);
        ASSERT_EQ(z.columns, 2U);
        EXPECT_NEAR(z.values[0], 1, 1e-6);
        EXPECT_NEAR(z.values[1], 1, 1e-6);
        EXPECT_EQ(z.countnonzero(), 2U);
    }
}

// Memory that runs out for the intensity matrix, or for the factorisation of A it makes where the
// solve kept none (the power series), reached the window as "std::bad_alloc"; now each says what
// it was for, and the results stand. 2,000 environmental flows by 5,002 rows take 38.2 MB; the
// factors of 20,002 processes, each taking of the 80 after it, some 60 MB.
TEST_F(Structural, MemoryThatRunsOutForTheIntensityMatrixOrItsFactorisationIsSaidSo)
{
    struct Case {
        const char* what;
        std::uint32_t envflows;
        std::int32_t method;
        std::size_t spare;
        const char* said;
    };
    const Case cases[] = {
        {"the matrix", 2000, 1, 8U << 20,
         "There is not enough memory for the intensity matrix of 2000 environmental flows by 5002 economic flows "
         "(38.2 MB). Nothing is calculated and the project is as it was; close other programs and calculate again."},
        {"the factorisation", 2, 4, 0,
         "There is not enough memory for a factorisation of the technology matrix (20002 x 20002) for the intensity "
         "matrix. Nothing is calculated and the project is as it was; close other programs and calculate again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        largesingular::sparsedata(*this);
        tm.setelement(1, 1, 1);
        tm.setelement(2, 1, -0.5);
        tm.setelement(2, 2, 1);
        fm.setelement(1, 1, 1);
        largesingular::addfillers(*this, 2, c.envflows, 2);
        if (c.method == 4) {   // factors that need more memory than any a test has spare
            largesingular::band(*this, 2, 20000, 80);
            lists(20002, c.envflows, 20002);
        }
        for (std::uint32_t e = 1; e <= c.envflows; ++e) im.setelement(e, 1, 1);
        project.inversionmethod = c.method;
        project.completeness = false;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        ColumnTable z;
        try {
            const ScopedMemoryLimit tight(c.spare);
            buildtransposedintensity(z);
            ADD_FAILURE() << "no memory ran out";
        } catch (const EOutOfMemory& e) {
            EXPECT_EQ(std::string(e.what()), c.said);
        }
        EXPECT_EQ(results->solved, 1);
        ASSERT_TRUE(buildtransposedintensity(z));   // with the memory back, it is built
    }
}

TEST(dispersioncell, CorrelationsAbove09OnlyStrictlyAndBothSigns)
{
    struct Case {
        double value;
        DispersionForm form;
        const char* text;
    };
    const Case cases[] = {{0.9, DispersionForm::above09, ""},        {0.95, DispersionForm::above09, "0.95"},
                          {-0.95, DispersionForm::above09, "-0.95"}, {0.5, DispersionForm::above09, ""},
                          {0.9, DispersionForm::correlation, "0.9"}, {0.5, DispersionForm::covariance, "0.5"},
                          // A flow without variation has no correlation.
                          {std::nan(""), DispersionForm::correlation, "-"}, {std::nan(""), DispersionForm::above09, "-"}};
    for (const Case& c : cases) EXPECT_EQ(dispersioncell(c.value, c.form), c.text) << c.value;
}

TEST(componenttable, FlowsDownComponentsAcrossAndTheValueRowNamedByTheForm)
{
    Components p;
    p.values = {0.5, 0};
    p.vectors.n = 2;
    p.vectors.values = {0, 1, 1, 0};
    const std::vector<std::string> names = {"[E1] e1", "[E2] e2"};
    const Rows expected = {{"", "1", "2"}, {"[E1] e1", "0", "1"}, {"[E2] e2", "1", "0"}, {"latent root", "0.5", "0"}};
    EXPECT_EQ(gridrows(componenttable(names, &p, false).grid()), expected);
    const MatrixTable empty = componenttable(names, nullptr, true);
    EXPECT_EQ(gridrows(empty.grid()).back(), (Row{"variance", "", ""}));
    EXPECT_EQ(gridrows(dispersiontable(names, nullptr, DispersionForm::covariance).grid()),
              (Rows{{"", "[E1] e1", "[E2] e2"}, {"[E1] e1", "", ""}, {"[E2] e2", "", ""}}));
}

TEST_F(Structural, LinksOfP2WithG2HaveOnePartnerAndTheClosingRow)
{
    solve();
    const LinkFlows flows = linkflowsof(2);
    EXPECT_EQ(flows.rows, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(flows.names, (std::vector<std::string>{"[G2] g2"}));
    EXPECT_EQ(linksflowcaption(2), "Outflo&w");
    const LinksTable t = functionallinks(1, 2, 2, 1);
    EXPECT_EQ(t.partners, 1);
    EXPECT_EQ(gridrows(t.grid), (Rows{{"Process", "Value ()", "%"}, {"[P1] p1", "0.5", "100"}, {"All", "0.5", "100"}}));
    const LinksPie pie = linkspie(t.grid);
    EXPECT_EQ(pie.values, (std::vector<float>{100}));
    EXPECT_EQ(pie.labels, (std::vector<std::string>{"[P1]"}));
}

TEST_F(Structural, APartnerWhoseShareRoundsToTheLimitIsNotListed)
{
    // Alternative 3 takes one G1 and one G2: P2 makes 1.5 G2, for the demand (67 %) and P1 (33 %).
    in.alternatives = 3;
    fm.setelement(1, 3, 1);
    fm.setelement(2, 3, 1);
    solve(3);
    struct Case {
        int limit;
        Rows rows;
    };
    const Case cases[] = {
        {0, {{"[A3] a3", "1", "67"}, {"[P1] p1", "0.5", "33"}, {"All", "1.5", "100"}}},
        {33, {{"[A3] a3", "1", "67"}, {"All", "1", "67"}}},
        {67, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const LinksTable t = functionallinks(3, 2, 2, c.limit);
        Rows rows = gridrows(t.grid);
        rows.erase(rows.begin());
        EXPECT_EQ(rows, c.rows);
        if (c.limit == 33) {
            const LinksPie pie = linkspie(t.grid);
            EXPECT_EQ(pie.values, (std::vector<float>{67, 33}));
            EXPECT_EQ(pie.labels, (std::vector<std::string>{"[A3]", "other"}));
        }
    }
}

TEST_F(Structural, AWasteIsTakenFromItsProducersAndFromADemandForItsTreatment)
{
    // P1 makes G1 and 0.4 of the waste W2, which P2 treats. Alternative 1 takes one G1;
    // alternative 2 hands one W2 to treatment (a negative demand).
    tm.clear();
    fm.clear();
    lists(2, 0, 2, 2);
    in.flowkind = {0, 1};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 0.4);
    tm.setelement(2, 2, -1);
    fm.setelement(1, 1, 1);
    fm.setelement(2, 2, -1);
    solve(1);
    EXPECT_EQ(linkflowsof(2).rows, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(linksflowcaption(2), "Inflo&w");
    EXPECT_EQ(gridrows(functionallinks(1, 2, 2, 1).grid),
              (Rows{{"Process", "Value ()", "%"}, {"[P1] p1", "0.4", "100"}, {"All", "0.4", "100"}}));
    solve(2);
    EXPECT_EQ(gridrows(functionallinks(2, 2, 2, 1).grid),
              (Rows{{"Process", "Value ()", "%"}, {"[A2] a2", "1", "100"}, {"All", "1", "100"}}));
}

TEST_F(Structural, AProcessAtRestHasNoAmountToShareAndTheTableSaysWhy)
{
    secondalternative();
    solve(2);   // s = (0, 1): P1 makes no G1
    const LinksTable t = functionallinks(2, 1, 1, 0);
    EXPECT_EQ(t.partners, 0);
    EXPECT_EQ(t.grid.RowCount(), 1);
    EXPECT_TRUE(linkspie(t.grid).values.empty());
    EXPECT_EQ(t.reason, "[P1] p1 does not run for [A2] a2 (its scaling factor is 0): it has no partners there.");
}

// An empty partner table of a process that runs says why too: P2's G2 for alternative 2 goes to
// the demand (100 %), at the limit of 100 % no share lies above it. With partners listed nothing
// is said; a process without a functional flow has no table at all.
TEST_F(Structural, AnEmptyPartnerTableOfAWorkingProcessSaysWhy)
{
    secondalternative();
    solve(2);
    EXPECT_EQ(functionallinks(2, 2, 2, 100).reason, "No partner's share lies above 100 % (Suppress below).");
    EXPECT_EQ(functionallinks(2, 2, 2, 0).reason, "");
    EXPECT_EQ(nofunctionalflowreason(1), "[P1] p1 has no functional flow: it makes no product and takes in no waste.");
}

TEST(intensitywork, TheBenchmarkSystemIsComputedAtOnceALargerOneAskedForWithItsSizes)
{
    // 20,000 rows, 2,000 flows: 153 MB and 32 MB for the two matrices, well under a minute.
    const DenseWork benchmark = intensitywork(20000, 2000, 237654, true, true, true);
    EXPECT_FALSE(largework(benchmark));
    EXPECT_NEAR(benchmark.megabytes, 152.6 + 30.5 + 61.0, 0.5);
    EXPECT_FALSE(largework(intensitywork(20000, 2000, 237654, false, false, false)));   // all made before
    const DenseWork large = intensitywork(200000, 20000, 2400000, true, true, false);
    EXPECT_TRUE(largework(large));
    const std::string question = largeworkquestion(large, 200000, 20000);
    EXPECT_NE(question.find("20000 environmental flows by 200000 economic flows"), std::string::npos);
    EXPECT_NE(question.find(" MB of memory and "), std::string::npos);
}
