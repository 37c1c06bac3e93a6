// The goal-and-scope windows without the windows: the reference flows and their communality,
// adding alternatives, and selecting them.
#include "shell/alternativeselection.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "shell/commands.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Four economic flows (three in kg, one in MJ) and four alternatives: the first demands two
// flows, the others one kilogram each of steel, glass and paper.
struct Alternatives : InstalledProject {
    Alternatives()
    {
        demo::addnames(*units, {"kg", "MJ"});
        demo::addnames(*economicflows, {"steel", "glass", "paper", "power"});
        // Indexes into the name lists count from 1, and a new project already holds one unit ahead
        // of these two, so kg is 2 and MJ is 3.
        for (std::int32_t e = 1; e <= 4; ++e) economicflows->items[e - 1].unit = e == 4 ? 3 : 2;
        demo::addnames(*alternatives, {"mixed", "steel car", "glass car", "paper car"});
        // Column 1 gets two entries and so has no single amount to show. Columns 2 to 4 get one
        // entry of 1 kg each, which gives them a common "1 kg" until a test changes one.
        demand(1, 1, 1);
        demand(4, 1, 1);
        demand(1, 2, 1);
        demand(2, 3, 1);
        demand(3, 4, 1);
        // Cleared last, so that a test's check of the flag sees only what the test itself did.
        status->modified = false;
    }
    // Flow first, alternative second: the row and column order of fmatrix. Both count from 1,
    // unlike the items vectors, which are indexed from 0.
    static void demand(std::int32_t e, std::int32_t a, float x)
    {
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(a), x);
    }
    // Cells takes the column before the row, so the row stays fixed while c runs.
    static Lines row(const GridData& grid, int r)
    {
        Lines cells;
        for (int c = 0; c < grid.ColCount(); ++c) cells.push_back(grid.Cells(c, r));
        return cells;
    }
};

TEST(communality, TheFirstTextSetsItAnyOtherClearsItForGoodAndRowsWithoutOneAreSkipped)
{
    using T = std::vector<std::optional<std::string>>;
    EXPECT_EQ(communality(T{"1 kg", "1 kg", "1 kg"}), "1 kg");
    // The third text equals the first again, but the mismatch in between stands.
    EXPECT_EQ(communality(T{"1 kg", "2 kg", "1 kg"}), "");
    // A row without a value, such as an alternative with two reference flows, neither sets the
    // common text nor clears it.
    EXPECT_EQ(communality(T{std::nullopt, "1 kg", std::nullopt, "1 kg"}), "1 kg");
    // No rows at all give the same empty text as a mismatch, so a caller can't tell the two apart
    // by the result.
    EXPECT_EQ(communality(T{}), "");
}

TEST(functionalunittable, ShowsEachReferenceFlowAndTheirCommonUnitWithoutLookingAtDisplayNames)
{
    for (const bool labels : {false, true}) {
        SCOPED_TRACE(labels);
        // A fresh project for each setting, because the demand changed at the end of the pass
        // would otherwise spoil the next one.
        Alternatives p;
        programsettings->includelabels = labels;
        std::string common;
        GridData grid = functionalunittable(common);
        // One heading row and four alternatives; asserted, since the checks below read rows by
        // number.
        ASSERT_EQ(grid.RowCount(), 5);
        EXPECT_EQ(Alternatives::row(grid, 0), (Lines{"Label", "Name", "Reference flow", "Amount", "Unit"}));
        // Two flows: their number, and no part in the communality.
        EXPECT_EQ(Alternatives::row(grid, 1), (Lines{"[A1]", "mixed", "2", "-", "-"}));
        // The labels setting alters only the text of the flow; the alternative's own name stays
        // bare in both passes.
        EXPECT_EQ(Alternatives::row(grid, 2),
                  (Lines{"[A2]", "steel car", labels ? "[G1] steel" : "steel", "1", "kg"}));
        EXPECT_EQ(common, "1 kg");
        EXPECT_EQ(communalitycaption(common), "Communality: 1 kg");
        // Paper goes from 1 to 2 kg, so the rows read 1, 1 and 2 kg. The second call has to
        // overwrite the "1 kg" still held in common.
        Alternatives::demand(3, 4, 2);
        functionalunittable(common);
        EXPECT_EQ(communalitycaption(common), "Communality: none");
    }
}

TEST(addalternatives, AddsOneAlternativePerFlowWithTheAmountAndMarksTheProjectModified)
{
    Alternatives p;
    const std::vector<std::int32_t> kilograms = flowsofunit(2);
    EXPECT_EQ(kilograms, (std::vector<std::int32_t>{1, 2, 3}));
    // No flow uses unit 1, the entry that was there before kg.
    EXPECT_TRUE(flowsofunit(1).empty());
    // The result is the number added, here 3, which brings the four alternatives to 7.
    EXPECT_EQ(addalternatives(kilograms, 5), 3);
    ASSERT_EQ(alternatives->count, 7);
    for (std::int32_t k = 0; k < 3; ++k) {
        // New alternatives are appended in the order of the flows: flow 1 becomes alternative 5
        // and flow 3 becomes 7. Using k + 1 as the flow works only because the list is exactly 1,
        // 2, 3.
        const std::int32_t a = 5 + k;
        EXPECT_EQ(alternatives->items[a - 1].name, "Output of " + economicflows->getdisplayname(k + 1));
        EXPECT_EQ(alternativedata->fmatrix.getelement(k + 1, a), 5);
    }
    EXPECT_TRUE(status->modified);
}

TEST(selectionorder, SortsByTheTextOfAColumnIgnoringLetterCase)
{
    Alternatives p;
    programsettings->includelabels = false;
    // The capitals matter: a plain byte comparison would put Beta and Delta ahead of alpha.
    const char* names[] = {"alpha", "Beta", "gamma", "Delta"};
    for (std::int32_t a = 1; a <= 4; ++a) alternatives->items[a - 1].name = names[a - 1];
    // The amounts of alternatives 1 to 4 are now "-", 10, 2 and 1. Sorted as numbers, 2 would come
    // before 10; sorted as text it comes after.
    Alternatives::demand(1, 2, 10);
    Alternatives::demand(2, 3, 2);
    EXPECT_EQ(selectionorder(0), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(selectionorder(1), (std::vector<std::int32_t>{1, 2, 4, 3}));
    // Amounts as text: "-" < "1" < "10" < "2".
    EXPECT_EQ(selectionorder(2), (std::vector<std::int32_t>{1, 4, 2, 3}));
    // The star marks the heading of the column sorted on, and moves with it.
    EXPECT_EQ(selectionheadings(2)[2], "Amount *");
    EXPECT_EQ(selectionheadings(0)[0], "Label *");
    // The alternative comes first, then the column counted from 0. Alternative 1 demands two
    // flows, so it has no single name to show.
    EXPECT_EQ(selectioncell(2, 4), "steel");
    EXPECT_EQ(selectioncell(1, 4), "-");
}

TEST(selectionbuttons, FollowTheRowAlternativeTheSelectionAndTheReference)
{
    Alternatives p;
    programsettings->includesizes = true;
    // Position 2 in the vector is alternative 3, the one asked about further down. The caption
    // then gives the total first and the selected count second, 4/3.
    alternatives->items[2].active = 0;
    EXPECT_EQ(selectalternativescaption(), "Select alternatives (4/3)");
    SelectionButtons b = selectionbuttons(2);
    EXPECT_EQ(b.selectcaption, "Un&select");
    EXPECT_TRUE(b.reference);
    EXPECT_FALSE(b.clearreference);
    // Both are enabled because the selection is mixed: one alternative is left to select and three
    // to unselect.
    EXPECT_TRUE(b.selectall);
    EXPECT_TRUE(b.unselectall);
    b = selectionbuttons(3);
    EXPECT_EQ(b.selectcaption, "&Select");
    EXPECT_EQ(b.selecthint, "Select the active alternative");
    EXPECT_FALSE(b.reference);   // an alternative not calculated cannot be the reference

    // Once a row is the reference, its two buttons swap: it can't be set again, only cleared.
    setreferencealternative(2);
    EXPECT_EQ(selectioncell(2, 6), "yes");
    EXPECT_FALSE(selectionbuttons(2).reference);
    EXPECT_TRUE(selectionbuttons(2).clearreference);
    togglealternative(2);   // unselecting the reference clears it
    EXPECT_EQ(alternativedata->currentalternative, 0);
    // A new reference is set first, to show that unselecting everything clears it just as
    // unselecting that one alternative does.
    setreferencealternative(1);
    unselectallalternatives();
    EXPECT_EQ(alternativedata->currentalternative, 0);
    EXPECT_EQ(countactivealternatives(), 0);
    EXPECT_FALSE(selectionbuttons(1).unselectall);
    // Selecting and choosing a reference don't count as changes to the project, unlike adding
    // alternatives.
    EXPECT_FALSE(status->modified);
}

TEST(selectionbuttons, WithoutAlternativesNothingCanBeSelected)
{
    InstalledProject p;
    // Row 0 stands for no alternative, the only row an empty project can offer.
    const SelectionButtons b = selectionbuttons(0);
    EXPECT_FALSE(b.select || b.reference || b.clearreference || b.selectall || b.unselectall || b.edit);
    EXPECT_TRUE(selectionorder(3).empty());
}

// Showing the selection never dimensions the system: a solved alternative stays solved. A
// change of the selection makes the next calculation number the alternatives again.
TEST(countactivealternatives, ShowingTheSelectionKeepsTheSolutionAndChangingItRenumbers)
{
    InstalledProject p;
    demo::builddemoproject();
    results->solve(2);
    ASSERT_NE(results->solved, 0);
    EXPECT_EQ(countactivealternatives(), 2);
    selectalternativescaption();
    selectionbuttons(1);
    // Sorting on each column in turn reads the whole table, so a column that disturbed the
    // calculation would show in the two checks below.
    for (int col = 0; col < selectioncolumns; ++col) selectionorder(col);
    EXPECT_TRUE(trans->dimensioned);
    EXPECT_NE(results->solved, 0);
    // Only A2 stays selected, so after the next solve it is active number 1, although its label is
    // still [A2].
    togglealternative(1);
    EXPECT_FALSE(trans->dimensioned);
    EXPECT_EQ(results->solved, 0);
    results->solve(1);
    EXPECT_EQ(trans->activealternatives, 1U);
    EXPECT_EQ(trans->getalternativelabel(1), "[A2]");
}

// The alternatives command's hook for one test.
struct CommandRecorder {
    std::vector<CommandPreset> runs;
    // runs is declared before this member, so it exists by the time the hook can be called. The
    // lambda holds this, so a recorder must stay where it was made.
    CommandHook old = setcommandhook(Cmd::alternativeeditor, [this](const CommandPreset& p) { runs.push_back(p); });
    ~CommandRecorder() { setcommandhook(Cmd::alternativeeditor, old); }
};

TEST(editalternative, GoesThroughTheEditorsHookOrTheAlternativesCommand)
{
    Alternatives p;
    EXPECT_FALSE(canedit(false));
    CommandRecorder command;
    EXPECT_TRUE(canedit(false));
    // The command alone satisfies canedit(false); canedit(true) asks for the editor's own hook,
    // installed below.
    EXPECT_FALSE(canedit(true));
    editalternative(3);
    ASSERT_EQ(command.runs.size(), 1U);
    EXPECT_EQ(command.runs[0].kind, 'A');
    EXPECT_EQ(command.runs[0].index, 3);
    std::vector<std::int32_t> edited;
    // Declared after edited, so the hook is gone before the vector it writes to.
    const ScopedHook<AlternativeEditor> editor(setalternativeeditor, [&](std::int32_t a) { edited.push_back(a); });
    EXPECT_TRUE(canedit(true));
    // With both hooks present the editor's wins: the command's count stays at 1. Index 0 is passed
    // on unchanged.
    editalternative(0);
    EXPECT_EQ(edited, std::vector<std::int32_t>{0});
    EXPECT_EQ(command.runs.size(), 1U);
}

}  // namespace
