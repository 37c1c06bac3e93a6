// The matrix viewer offscreen on a small steel project, with the user (and the clipboard) played
// by a script.
#include "editors/matrixviewerform.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "shell/commands.h"
#include "tests/editors/flowwindows.h"
#include "tests/editors/editorproject.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/widgets.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/toolkit/testpictures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// Tests start from this small project. The technology view lays two flows and one industry against
// two processes and the same industry, which gives the 3*3 size the tests expect. Member order
// matters: scope takes a reference to user, so user must be constructed first and destroyed last.
struct MatrixViewer : ::testing::Test {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;

    MatrixViewer()
    {
        project.newproject();
        programsettings->includelabels = true;
        editortest::addnames(*economicflows, {"steel, low-alloyed", "scrap iron"});
        // The items vector counts from 0, so this is the second flow, scrap iron. Its kind shows
        // in the heading, which reads [W2], while the untouched first flow reads [G1].
        economicflows->items[1].kind = 1;
        editortest::addnames(*industries, {"basic iron and steel"});
        editortest::addnames(*environmentalflows, {"carbon dioxide, fossil", "water, cooling"});
        editortest::addnames(*processes, {"hot rolling, steel", "electric arc furnace"});
        editortest::addnames(*alternatives, {"car body"});
        editortest::addnames(*categories, {"climate change"});
        editortest::addnames(*totals, {"Europe 2000"});
        editortest::addnames(*families, {"family A"});
        // Matrix elements count from 1, row before column: flow 2 of process 1 is 0.0385. The
        // technology view joins this matrix with the industry's own elements, set below through
        // industrydata.
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->tmatrix.setelement(2, 1, 0.0385);
        processdata->tmatrix.setelement(1, 2, -1.08);
        processdata->imatrix.setelement(1, 1, 0.162);
        processdata->imatrix.setelement(1, 2, 0.433);
        industrydata->tmatrix.setelement(1, 1, 0.215);
        categorydata->cmatrix.setelement(1, 1, 1);
        totaldata->totmatrix.setelement(1, 1, 4.22e12);
        alternativedata->fmatrix.setelement(1, 1, 1200);
        // Cleared last, so that a true flag in a test comes from what the test did and not from
        // this setup.
        status->modified = false;
    }

    static std::string panel(const TMatrixViewerForm& form, int k) { return str(form.StatusPanels[k]->text()); }
    // Setting the scripted text tells the form nothing. The change notice is delivered by hand
    // here, because the form rereads the clipboard on that notice and not on a click.
    void clipboard(TMatrixViewerForm& form, const std::string& text)
    {
        user.clipboard = text;
        form.clipboardchanged();
    }
    static float tech(std::uint32_t i, std::uint32_t j) { return float(processdata->tmatrix.getelement(i, j)); }
};

}  // namespace

TEST_F(MatrixViewer, OpensOnTheTechnologyMatrixWithHeadingsAndCounts)
{
    TMatrixViewerForm form;
    form.FormClick();
    EXPECT_EQ(str(form.windowTitle()), "Matrix viewer (technology matrix)");
    // Three matrix rows and the heading row above them. The status panel below counts the matrix
    // rows without the heading.
    EXPECT_EQ(form.MatrixStringGrid->gridrows(), 4);
    // celltext takes the column first, then the row, with the headings in column 0 and row 0. The
    // element of flow 1 and process 2 is therefore read as (2, 1), the reverse of the matrix
    // order.
    EXPECT_EQ(form.MatrixStringGrid->celltext(1, 0), "[P1] hot rolling, steel");
    EXPECT_EQ(form.MatrixStringGrid->celltext(0, 2), "[W2] scrap iron");
    EXPECT_EQ(form.MatrixStringGrid->celltext(2, 1), "-1.08");
    EXPECT_EQ(panel(form, 0), "3 rows");
    EXPECT_EQ(panel(form, 1), "3 columns");
    EXPECT_EQ(panel(form, 2), "1 selected row");
    EXPECT_EQ(str(form.ViewMenuItems[1]->text()), "[&A] Technology matrix (3*3)");
    // The size stands in the menu text of a view that has not been opened yet.
    EXPECT_EQ(str(form.ViewMenuItems[4]->text()), "[&H] Total matrix (2*1)");
    EXPECT_TRUE(form.ViewMenuItems[1]->isChecked());
    form.resize(900, 300);
    // What is tested is that a picture can be made and saved; its pixels are compared with
    // nothing.
    EXPECT_TRUE(form.screenshot().save(testpicture("matrixviewer.png"), "PNG"));

    form.chooseview(MatrixViewKind::finaldemand);
    EXPECT_EQ(str(form.windowTitle()), "Matrix viewer (final demand matrix)");
    EXPECT_FALSE(form.DistributionMenuItem->isEnabled());
    // The grid uses a short format: 1200 turns into 1.2E3, while -1.08 above stays plain.
    EXPECT_EQ(form.MatrixStringGrid->celltext(1, 1), "1.2E3");
}

TEST_F(MatrixViewer, PasteOnlyACompatibleBlockAndCheckItWholeFirst)
{
    TMatrixViewerForm form;
    form.FormClick();
    clipboard(form, "1\t2\r\n3\t4\r\n5\t6\r\n");
    // The four numbers are first row, last row, first column and last column, so this selects 3
    // rows by 2 columns. The line break that ends the clipboard text does not count as a fourth
    // row.
    form.selectcells({1, 3, 1, 2});
    EXPECT_EQ(panel(form, 4), "Matrix of size 3*2 on clipboard (compatible)");
    EXPECT_TRUE(form.PasteMenuItem->isEnabled());
    form.PasteMenuItemClick();
    EXPECT_FLOAT_EQ(tech(2, 2), 4);
    EXPECT_FLOAT_EQ(float(industrydata->tmatrix.getelement(1, 1)), 0.215F);   // column 3 untouched
    // The third row of the view is the industry, not a flow, so the pasted 5 and 6 land in
    // hmatrix, as row 1 there.
    EXPECT_FLOAT_EQ(float(processdata->hmatrix.getelement(1, 2)), 6);
    EXPECT_TRUE(status->modified);

    // Also six cells, but 2*3 instead of 3*2: the shape has to match, not just the number of
    // cells.
    form.selectcells({1, 2, 1, 3});
    EXPECT_EQ(panel(form, 4), "Matrix of size 3*2 on clipboard (incompatible)");
    EXPECT_FALSE(form.PasteMenuItem->isEnabled());

    // The counts come from the first line: a ragged block is refused before anything is written.
    clipboard(form, "7\t8\n9\n10\t11");
    form.selectcells({1, 3, 1, 2});
    ASSERT_TRUE(form.PasteMenuItem->isEnabled());
    // The command is still enabled because the first line has two fields and there are three
    // lines. The refusal comes at the paste itself, and guarded lets the test read it as an error
    // shown to the user.
    form.guarded([&form] { form.PasteMenuItemClick(); });
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error).back(), "Line 2 of the clipboard does not hold 2 fields");
    // The first line, 7 and 8, is valid by itself. Had the paste written line by line, this
    // element would now be 7.
    EXPECT_FLOAT_EQ(tech(1, 1), 1);

    // One cell and a word.
    clipboard(form, "abc");
    // A word fits a single cell by size, so the panel calls it compatible. Whether it is a number
    // is found out at the paste.
    form.setcurrentcell(1, 1);
    EXPECT_EQ(panel(form, 4), "Text 'abc' on clipboard (compatible)");
    form.guarded([&form] { form.PasteMenuItemClick(); });
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error).back(), "'abc' is not a valid num value");
    EXPECT_FLOAT_EQ(tech(1, 1), 1);
}

TEST_F(MatrixViewer, TheClipboardIsReadWhenItChangesNotAtEachClick)
{
    TMatrixViewerForm form;
    form.FormClick();
    user.clipboard = "1\t2";
    // Moving to another cell after the text was replaced leaves the old panel text standing, which
    // shows that a click does not read the clipboard.
    form.setcurrentcell(2, 2);
    EXPECT_EQ(panel(form, 4), "No text on clipboard (incompatible)");
    form.clipboardchanged();
    EXPECT_EQ(panel(form, 4), "Matrix of size 1*2 on clipboard (incompatible)");

    // Copy puts the range on the clipboard and reads it back.
    form.selectcells({1, 2, 1, 2});
    form.CopyMenuItemClick();
    // The elements are held in single precision and copied with 18 significant digits, so -1.08
    // and 0.0385 show their rounding. An element that was not set is copied as 0, and no line
    // break follows the last row.
    EXPECT_EQ(user.clipboard, "1\t-1.08000004291534424\r\n0.0384999997913837433\t0");
    EXPECT_EQ(panel(form, 4), "Matrix of size 2*2 on clipboard (compatible)");
}

TEST_F(MatrixViewer, EditValueWritesTheElementAndMarksTheProject)
{
    TMatrixViewerForm form;
    form.FormClick();
    // setcurrentcell takes the matrix row first and leaves the headings out of the count, so this
    // is the -1.08 element that celltext reads at (2, 1).
    form.setcurrentcell(1, 2);
    ASSERT_TRUE(form.EditValueMenuItem->isEnabled());
    // The answer is queued before the click, because the prompt opens and is answered inside the
    // click.
    user.answertext("-2.5");
    form.EditValueMenuItemClick();
    EXPECT_FLOAT_EQ(tech(1, 2), -2.5F);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(form.MatrixStringGrid->celltext(2, 1), "-2.5");

    // Distribution codes beyond 4 are refused with a message.
    form.choosecontent(MatrixContent::distribution);
    form.setcurrentcell(1, 2);
    user.answertext("7");
    form.guarded([&form] { form.EditValueMenuItemClick(); });
    EXPECT_EQ(processdata->tmatrixdistr.getelement(1, 2), 0U);
    EXPECT_FALSE(user.texts(ScriptedUiServices::Shown::error).empty());
}

TEST_F(MatrixViewer, TotalAndFamilyViewsOfferNoEdits)
{
    TMatrixViewerForm form;
    for (const MatrixViewKind kind :
         {MatrixViewKind::total, MatrixViewKind::categorytotals, MatrixViewKind::categoryweights}) {
        form.chooseview(kind);
        form.setcurrentcell(1, 1);
        // A single number would fit the single current cell, so a disabled Paste comes from the
        // kind of view and not from the size of the text.
        clipboard(form, "3");
        EXPECT_FALSE(form.EditValueMenuItem->isEnabled());
        EXPECT_FALSE(form.PasteMenuItem->isEnabled());
        EXPECT_FALSE(form.ClearMenuItem->isEnabled());
        EXPECT_TRUE(form.CopyMenuItem->isEnabled());
        // The handler is called directly, past the disabled menu item, so it has to refuse by
        // itself.
        form.ClearMenuItemClick();   // a key press reaches nothing either
    }
    EXPECT_FLOAT_EQ(float(totaldata->totmatrix.getelement(1, 1)), 4.22e12F);
    EXPECT_FALSE(status->modified);
}

TEST_F(MatrixViewer, WithoutHeadingsTheFirstCellIsAnElementAndItsItemsOpen)
{
    TMatrixViewerForm form;
    // With neither labels nor names to show, the grid drops its heading row and column: 3 grid
    // rows instead of 4, and element (1, 1) moves to cell (0, 0). Unchecking the items is enough
    // to rebuild it.
    form.ShowLabelsMenuItem->setChecked(false);
    form.ShowNamesMenuItem->setChecked(false);
    EXPECT_EQ(form.MatrixStringGrid->gridrows(), 3);
    EXPECT_EQ(form.MatrixStringGrid->celltext(0, 0), "1");
    form.setcurrentcell(1, 1);
    EXPECT_TRUE(form.EditValueMenuItem->isEnabled());
    user.answertext("hot rolled steel");   // the flow's name through the model's plain prompt
    form.EditRowNameMenuItemClick();
    EXPECT_EQ(economicflows->items[0].name, "hot rolled steel");

    // An industry row and column open the industry editor on the industry, not a flow or process.
    std::optional<CommandPreset> opened;
    // This hook takes the place of the industry editor and keeps what it was asked to open. The
    // variable is declared before it, because the hook writes to it by reference.
    const ScopedCommandHook editor(Cmd::industryeditor, [&opened](const CommandPreset& p) { opened = p; });
    // Row 3 and column 3 lie behind two flows and two processes, so both stand for industry 3 - 2
    // = 1, the index expected below.
    form.setcurrentcell(3, 3);
    form.MatrixStringGridClick();
    ASSERT_TRUE(form.EditRowNameMenuItem->isEnabled());
    form.EditRowNameMenuItemClick();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, 'I');
    EXPECT_EQ(opened->index, 1);
    // Emptied so that the column's command has to fill it again; otherwise the row's result would
    // pass for it.
    opened.reset();
    form.EditColumnNameMenuItemClick();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->index, 1);
    // Without the process editor registered, the process column has nothing to open.
    form.setcurrentcell(1, 2);
    // Compared with the hook's presence instead of a fixed value, so the test holds in a program
    // with or without that editor.
    EXPECT_EQ(form.EditColumnNameMenuItem->isEnabled(), hascommandhook(Cmd::processeditor));
}

TEST_F(MatrixViewer, InsertOnAnEmptyViewAndClearTheWholeMatrix)
{
    // The categories go before the form exists, so the view has no row to stand on, and inserting
    // must work without a current row.
    categories->clear();
    TMatrixViewerForm form;
    form.chooseview(MatrixViewKind::characterisation);
    EXPECT_EQ(panel(form, 0), "0 rows");
    ASSERT_TRUE(form.InsertRowMenuItem->isEnabled());
    form.InsertRowMenuItemClick();
    EXPECT_EQ(categories->count, 1);
    EXPECT_EQ(panel(form, 0), "1 row");
    EXPECT_TRUE(status->modified);

    form.chooseview(MatrixViewKind::technology);
    form.SelectMatrixMenuItemClick();
    EXPECT_EQ(panel(form, 2), "3 selected rows");
    // Clearing reaches the matrices that make up this view, the industry's included. The
    // intervention elements belong to another view and must survive.
    form.ClearMenuItemClick();
    EXPECT_EQ(processdata->tmatrix.countnonzero(), 0U);
    EXPECT_EQ(industrydata->tmatrix.countnonzero(), 0U);
    EXPECT_FLOAT_EQ(float(processdata->imatrix.getelement(1, 1)), 0.162F);
}

TEST_F(MatrixViewer, DeleteAsksAndPropertiesNameTheCell)
{
    TMatrixViewerForm form;
    form.chooseview(MatrixViewKind::finaldemand);
    form.setcurrentcell(2, 1);
    ASSERT_TRUE(form.DeleteRowMenuItem->isEnabled());
    // The first answer refuses and must leave both flows in place; the second confirms, and one
    // flow remains.
    user.answerbutton(DialogButton::cancel);
    form.DeleteRowMenuItemClick();
    EXPECT_EQ(user.shown.back().text, "Delete [W2]?");
    EXPECT_EQ(economicflows->count, 2);
    user.answerbutton(DialogButton::ok);
    form.DeleteRowMenuItemClick();
    EXPECT_EQ(economicflows->count, 1);

    form.setcurrentcell(1, 1);
    form.PropertiesMenuItemClick();
    EXPECT_EQ(user.shown.back().lines, (std::vector<std::string>{"Row: [G1]", "Column: [A1]", "Value: 1.2E3"}));
    EXPECT_FALSE(form.DeleteColumnMenuItem->isEnabled());   // columns are deleted in the technology view
}

TEST_F(MatrixViewer, PrintWritesTheGridAsShown)
{
    testfiles::TempFolder dir;
    TMatrixViewerForm form;
    form.chooseview(MatrixViewKind::intervention);
    const std::vector<std::string> lines = printedlines([&form] { form.PrintMenuItemClick(); }, dir);
    // One heading line and the two environmental flows. The last field of a line is the industry's
    // column, which is 0 here because nothing was set for it.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[1], "[E1] carbon dioxide, fossil\t0.162\t0.433\t0");
}

// 4000 environmental flows by 2500 processes and the industry: more cells than Copy and Print
// take without asking. The matrices stay sparse, so no cell is held.
TEST_F(MatrixViewer, CopyAndPrintOfAVeryLargeMatrixAskFirstAndCancelChangesNothing)
{
    // The loops begin at the fixture's own counts and append, so they end at exactly 4000 flows
    // and 2500 processes. The industry adds the last of the 2501 columns.
    for (std::int32_t e = environmentalflows->count; e < 4000; ++e) environmentalflows->insertitem(e + 1);
    for (std::int32_t p = processes->count; p < 2500; ++p) processes->insertitem(p + 1);
    TMatrixViewerForm form;
    form.chooseview(MatrixViewKind::intervention);
    ASSERT_EQ(panel(form, 0), "4000 rows");
    ASSERT_EQ(panel(form, 1), "2501 columns");
    bool opened = false;
    // A dialog that opened in spite of the refusal would block the test, so it is noted and closed
    // at once. This must be set up before the click that could open it.
    const auto refuse = [&opened] {
        whenmodal([&opened](QWidget* modal) {
            if (modal == nullptr) return;
            opened = true;
            modal->close();
        });
    };

    user.answerbutton(DialogButton::cancel);
    refuse();
    form.PrintMenuItemClick();
    // Printing counts the headings as well: 4001 rows by 2502 columns are 10010502 cells. The copy
    // further down counts the elements alone, 4000 * 2501 = 10004000.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              (std::vector<std::string>{"The matrix has 10010502 cells. Print all of them?"}));

    const QAbstractItemModel& model = *form.MatrixStringGrid->model();
    form.MatrixStringGrid->selectionModel()->select(
        QItemSelection(model.index(0, 0), model.index(model.rowCount() - 1, model.columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
    // A known text, so that the test can tell an untouched clipboard from one that was emptied or
    // overwritten.
    user.clipboard = "before";
    user.answerbutton(DialogButton::cancel);
    form.CopyMenuItemClick();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question).back(),
              "The selection has 10004000 cells. Copy all of them to the clipboard?");
    EXPECT_EQ(user.clipboard, "before");
    // Gives a dialog that was merely queued the chance to appear before the flag is read.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    // No scripted answer is left over, so both questions were really asked.
    EXPECT_EQ(user.pending(), 0U);
}

TEST_F(MatrixViewer, ItIsTheMainWindowsManageMatricesCommand)
{
    // An empty hook for the length of this test, so the command starts out unregistered even if
    // something installed the viewer earlier.
    const ScopedCommandHook none(Cmd::managematrices, {});
    EXPECT_FALSE(hascommandhook(Cmd::managematrices));
    installmatrixviewer();
    EXPECT_TRUE(hascommandhook(Cmd::managematrices));
}
