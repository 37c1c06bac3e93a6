// The item manager offscreen with a scripted user: opened by the main window's command on the
// preset kind, kind switches with their filter and Transformed box, the heading sort, moves of
// the labelled item under a sort, jumps and Back, the contents line's hint, Clean up with its
// question, the hooks of later commands and a picture of the window.
#include "shell/manageitemsform.h"

#include "shell/commands.h"
#include "tests/editors/flowwindows.h"
#include "tests/shell/itemmanagerfixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/imagelist.h"
#include "toolkit/stringgrid.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/testpictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The base class is built before the form, so the project lists and the scripted user exist when
// the constructor lists the economic flows. Each test therefore starts on three rows in the list's
// own order: [G1] steel, [G2] electricity, [W3] scrap. The tests call the form's handlers directly
// and read the outcome from the grid data, the enabled state of the entries and the shared
// globals.
struct Form : ItemManagerFixture {
    TManageItemsForm form;
    Form() { form.KindMenuItemClick(ItemKind::economicflows); }

    const GridData& grid() const { return form.ItemsGrid->griddata(); }
    // Cells takes the column first and then the row. Row 0 holds the headings, so the labels start
    // at row 1 and an empty list gives an empty vector.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> cells;
        for (int r = 1; r < grid().RowCount(); ++r) cells.push_back(grid().Cells(0, r));
        return cells;
    }
    std::string currentlabel() const { return grid().Cells(0, grid().Row); }
    // Writing Row changes only the grid's data, so the grid and the buttons are refreshed by hand
    // to bring the window in line. The history test relies on this too: a line is added per
    // selection made here, not per mouse click.
    void select(int row)
    {
        form.ItemsGrid->griddata().Row = row;
        form.ItemsGrid->refresh();
        form.RefreshButtons();
    }
    // The entries are indexed by the value of the command, so CommandItems has to keep the order
    // of the enumeration.
    bool enabled(ImCommand command) const { return form.CommandItems[static_cast<std::size_t>(command)]->isEnabled(); }
};

TEST_F(Form, TheMainWindowsCommandOpensItOnThePresetKind)
{
    const ScopedCommandHook installed(Cmd::manageitems, {});
    installitemmanager();
    std::string title;
    // The handler is set before the command runs, because runcommandhook returns only after the
    // modal window has closed. Without the close() the test would hang there.
    whenmodal([&title](QWidget* modal) {
        title = str(modal->windowTitle());
        modal->close();
    });
    CommandPreset preset;
    preset.kind = 'E';
    EXPECT_TRUE(runcommandhook(Cmd::manageitems, preset));
    // The last number is read from the list itself, so the test holds whatever spare room the list
    // has.
    EXPECT_EQ(title, "Manage environmental flows (2/2/" + std::to_string(environmentalflows->capacity) + ")");
}

// Opened by the main window, "Find" (Ctrl+F) and the prompt "Go to" (Ctrl+G) belong to the item
// manager: F1 in them opens its page, not the contents; the prompt says inside what it asks.
TEST_F(Form, F1InFindAndGoToOpensTheItemManagersPage)
{
    const ScopedCommandHook installed(Cmd::manageitems, {});
    installitemmanager();
    const testfiles::HelpFolder help;
    testfiles::RealPrompts screen;
    const ScopedUiServices prompts(screen);
    std::string find;
    std::vector<testfiles::SeenPrompt> gotoprompt;
    EXPECT_TRUE(testfiles::whilemodal<TManageItemsForm>(
        [] { runcommandhook(Cmd::manageitems, commandspec(Cmd::manageitems).preset); },
        [&](TManageItemsForm& window) {
            // Ctrl+F blocks until the Find dialog closes, so the F1 press is queued first and runs
            // inside the dialog's own event loop. The reject() then lets presskey return. If no
            // Find dialog opens, find stays empty and the comparison with the page fails.
            QTimer::singleShot(0, [&] {
                if (TFindForm* dialog = testfiles::activemodal<TFindForm>()) {
                    find = testfiles::pressF1(screen);
                    dialog->reject();
                }
            });
            testfiles::presskey(&window, Qt::Key_F, Qt::ControlModifier);
            gotoprompt = testfiles::promptsseen(screen, [&] { testfiles::presskey(&window, Qt::Key_G, Qt::ControlModifier); });
        }));
    const std::string page = help.page("manageitems");
    EXPECT_EQ(find, page);
    // Exactly one prompt is expected, with its window caption, the text inside it and the page
    // that F1 opened from it.
    EXPECT_EQ(gotoprompt, (std::vector<testfiles::SeenPrompt>{{formcaption("Go to"), "Go to", page}}));
}

// The window shows the picture of the kind it lists, and each kind's tool button that picture.
TEST_F(Form, TheWindowAndTheKindButtonsShowThePictureOfTheirKind)
{
    // The loop visits only the kinds listed here, so a new kind needs its own entry to be covered.
    // The numbers do not follow the order of the kinds.
    const std::pair<ItemKind, int> pictures[] = {
        {ItemKind::economicflows, 15}, {ItemKind::environmentalflows, 13}, {ItemKind::units, 22},
        {ItemKind::stages, 20},        {ItemKind::klasses, 17},           {ItemKind::compartments, 18},
        {ItemKind::regions, 19},       {ItemKind::attributes, 23},        {ItemKind::alternatives, 11},
        {ItemKind::processes, 10},     {ItemKind::categories, 12},        {ItemKind::families, 14},
        {ItemKind::totals, 21},        {ItemKind::industries, 16}};
    for (const auto& [kind, picture] : pictures) {
        SCOPED_TRACE(itemkindspec(kind).title);
        form.KindMenuItemClick(kind);
        EXPECT_EQ(imageindex(&form), picture);
        EXPECT_FALSE(form.windowIcon().isNull());
        // KindButtons is indexed by the value of the kind, as CommandItems is by the command.
        const QAction* button = form.KindButtons[static_cast<std::size_t>(kind)];
        EXPECT_EQ(imageindex(button), picture);
        EXPECT_FALSE(button->icon().isNull());
    }
    for (const QAction* tool : {form.EditButton, form.AddButton, form.DeleteButton, form.FindButton,
                                form.FindNextButton, form.ItemDetailsButton, form.ConnectionDetailsButton})
        EXPECT_FALSE(tool->icon().isNull());
}

TEST_F(Form, AKindSwitchResetsFilterAndOrderAndSetsTheTransformedBox)
{
    // Filter and sort are both moved off their defaults first, otherwise the switch of kind would
    // have nothing to reset.
    form.ShowComboBox->setCurrentIndex(2);
    // The arguments are column and row. Row 0 is the heading, so this sorts by the name column and
    // puts " *" behind its heading; a double click on an item row runs the edit command instead.
    form.StringGridDblClick(1, 0);
    EXPECT_EQ(manageitemsunit.sortcolumn, 1);
    EXPECT_EQ(grid().Cells(1, 0), "Full name *");
    form.KindMenuItemClick(ItemKind::processes);
    EXPECT_EQ(form.ShowComboBox->currentIndex(), 0);
    EXPECT_EQ(form.ShowComboBox->count(), 4);
    EXPECT_EQ(manageitemsunit.sortcolumn, 0);
    EXPECT_EQ(grid().Cells(0, 0), "Label *");

    // The box is ticked while processes are listed and survives the switch to economic flows,
    // which have a transformed view. Environmental flows have none, so that switch both clears and
    // disables it.
    form.TransformedCheckBox->setChecked(true);
    form.KindMenuItemClick(ItemKind::economicflows);
    EXPECT_TRUE(form.TransformedCheckBox->isChecked());
    EXPECT_EQ(str(form.windowTitle()), "Manage economic flows (transformed) (3/3)");
    form.KindMenuItemClick(ItemKind::environmentalflows);
    EXPECT_FALSE(form.TransformedCheckBox->isChecked());
    EXPECT_FALSE(form.TransformedCheckBox->isEnabled());
    EXPECT_EQ(form.ShowComboBox->itemText(0), "All compartments");
}

TEST_F(Form, AMoveUnderASortMovesTheItemOfTheRowsLabel)
{
    form.StringGridDblClick(1, 0);   // by name: electricity, scrap, steel
    ASSERT_EQ(labels(), (std::vector<std::string>{"[G2]", "[W3]", "[G1]"}));
    // Row and item number differ under the sort: row 2 is item 3. Moving item 3 to the top gives
    // scrap, steel, electricity; had the row been taken for the item number, electricity would
    // have moved.
    select(2);   // scrap, item 3
    ASSERT_TRUE(enabled(ImCommand::movetotop));
    form.runcommand(ImCommand::movetotop);
    EXPECT_EQ(economicflows->item(1).name, "scrap");
    EXPECT_EQ(economicflows->item(2).name, "steel");
    // The number in a label is the item's position, so scrap changes from [W3] to [W1] by the move
    // while its letter stays.
    EXPECT_EQ(currentlabel(), "[W1]") << "the cursor follows the item";
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(manageitemsunit.sortcolumn, 1) << "the order by name stays";
}

TEST_F(Form, DraggingMovesRowsOnlyInTheListsOwnOrder)
{
    EXPECT_FALSE(form.ItemsGrid->verticalHeader()->sectionsMovable());
    form.AllowDraggingMenuItemClick();
    EXPECT_TRUE(programsettings->allowdrag);
    EXPECT_TRUE(form.ItemsGrid->verticalHeader()->sectionsMovable());
    // Row 3 is dropped on row 1, so [G1] [G2] [W3] becomes scrap, steel, electricity. The numbers
    // are dealt out again by position, which gives [W1] [G2] [G3].
    form.StringGridRowMoved(3, 1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"[W1]", "[G2]", "[G3]"}));
    EXPECT_EQ(currentlabel(), "[W1]");
    form.StringGridDblClick(1, 0);   // by name: no dragging under a sort
    EXPECT_FALSE(form.ItemsGrid->verticalHeader()->sectionsMovable());
    // The handler itself must ignore a move under a sort, not just the header. Scrap is item 1 by
    // now, and it would no longer be if rows 1 and 3 were taken for item numbers.
    form.StringGridRowMoved(1, 3);
    EXPECT_EQ(economicflows->item(1).name, "scrap");
}

TEST_F(Form, GoToPreparesTheKindAndBackReturns)
{
    form.ShowComboBox->setCurrentIndex(2);   // the class metals
    // FormClick lists the items again with the chosen filter. One of the two items before [W3] is
    // hidden by it, so [W3] stands in row 2 instead of row 3.
    form.FormClick();
    select(2);   // [W3]
    user.answertext("[P3]");
    form.GoToMenuItemClick();
    EXPECT_EQ(form.kind(), ItemKind::processes);
    EXPECT_EQ(form.ShowComboBox->currentIndex(), 0) << "stage 2 would hide [P3]";
    EXPECT_EQ(currentlabel(), "[P3]");
    EXPECT_EQ(str(form.BackMenuItem->text()), "&Back to [W3]");
    form.BackMenuItemClick();
    EXPECT_EQ(form.kind(), ItemKind::economicflows);
    EXPECT_EQ(currentlabel(), "[W3]");
    // Going back records the place just left, so the entry now leads to [P3] and a second Back
    // would return there.
    EXPECT_EQ(str(form.BackMenuItem->text()), "&Back to [P3]");

    user.answertext("steel");   // not a label: nothing happens
    form.GoToMenuItemClick();
    EXPECT_EQ(form.kind(), ItemKind::economicflows);
    // Nothing left pending shows that the prompt did come and took the answer, so the kind stayed
    // because the text was refused and not because nobody asked.
    EXPECT_EQ(user.pending(), 0U);
}

// In a long list Find, "Find next" and "Go to" leave the item they reach in view, not the list
// at its top with the item selected somewhere below.
TEST_F(Form, FindAndGoToScrollToTheItemTheyReach)
{
    // The new flows follow the three of the fixture, so the number in each name equals the
    // position: "flow 2500" is [G2500].
    for (int k = 4; k <= 3000; ++k) economic(("flow " + std::to_string(k)).c_str(), 0, 2, 2);
    form.resize(900, 500);
    form.show();
    form.KindMenuItemClick(ItemKind::economicflows);
    // The window has to be shown and its events handled before positions are asked for, since
    // visualRect and the viewport depend on a finished layout.
    QApplication::processEvents();
    StringGrid* list = form.ItemsGrid;
    const auto inview = [list](int row) {
        // The model has no row for the headings, so grid row 1 is model row 0.
        const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
        return cell.isValid() && list->viewport()->rect().contains(cell);
    };
    // The target must start out of view, or the later checks would pass without any scrolling.
    ASSERT_FALSE(inview(2500));
    // Set before the Find command, which blocks until its dialog is answered.
    whenmodal([](QWidget* modal) {
        auto* find = qobject_cast<TFindForm*>(modal);
        ASSERT_NE(find, nullptr);
        find->TextEdit->setText("flow 2500");
        find->OKButton->click();
    });
    form.FindMenuItemClick();
    EXPECT_EQ(currentlabel(), "[G2500]");
    EXPECT_TRUE(inview(2500));
    form.FindNextMenuItemClick();   // on from there: "flow 25000" there is none
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information).back(), "Search string 'flow 2500' not found");

    user.answertext("[G2999]");
    form.GoToMenuItemClick();
    EXPECT_EQ(currentlabel(), "[G2999]");
    EXPECT_TRUE(inview(2999));
    // Back returns to the item that was current when "Go to" was called, which is the one Find had
    // reached.
    form.BackMenuItemClick();
    EXPECT_EQ(currentlabel(), "[G2500]");
    EXPECT_TRUE(inview(2500));
    form.hide();
}

TEST_F(Form, TheTreeSwitchesKindAndTheHistoryGrowsOnlyWithThePanel)
{
    form.NavigationPanelMenuItemClick();
    EXPECT_TRUE(programsettings->navigationpanel);
    // Selecting the same item twice in a row adds one line, while coming back to it later adds
    // another. The newest line stands first, so the four selections leave G1, G2, G1.
    select(1);
    select(1);
    select(2);
    select(1);
    EXPECT_EQ(form.history(), (std::vector<std::string>{"[G1] steel", "[G2] electricity", "[G1] steel"}));
    QTreeWidgetItem* units = form.TreeView->topLevelItem(0)->child(2);
    form.TreeViewChange(units);
    EXPECT_EQ(form.kind(), ItemKind::units);
    ASSERT_EQ(form.history().front(), "[U1] -");
    form.HistoryListBoxClick(2);
    EXPECT_EQ(form.kind(), ItemKind::economicflows);
    EXPECT_EQ(currentlabel(), "[G2]");
    form.NavigationPanelMenuItemClick();
    // Counted after the panel is hidden, so that only the next selection could make a difference.
    const std::size_t lines = form.history().size();
    select(3);
    EXPECT_EQ(form.history().size(), lines);
    EXPECT_FALSE(form.ClearHistoryMenuItem->isEnabled());
}

TEST_F(Form, TheHintOfAnImportedNameAsksNothing)
{
    economicflows->item(1).name = "[P999] imported steel";
    economicflows->item(2).name = "power from [P2]";
    // The names were written straight into the items, so the list must be filled again before the
    // grid shows them.
    form.FormClick();
    select(1);
    // Column 1 holds the name; the contents line follows the cursor's column as well as its row.
    form.ItemsGrid->griddata().Col = 1;
    form.RefreshButtons();
    ASSERT_EQ(str(form.ContentsEdit->text()), "[P999] imported steel");
    // Steps of three pixels take the pointer across the label at the start of the text. No process
    // 999 exists, so the hint must stay the general one at each position.
    for (int x = 1; x < 200; x += 3) form.ContentsEditMouseMove(x);
    EXPECT_EQ(str(form.ContentsEdit->toolTip()), "Line with full contents of current cell");
    select(2);
    const QFontMetrics metrics(form.ContentsEdit->font());
    // The width of the text up to "[P", plus one pixel, puts the pointer on the digit of the label
    // whatever font is in use.
    form.ContentsEditMouseMove(metrics.horizontalAdvance("power from [P") + 1);
    EXPECT_EQ(str(form.ContentsEdit->toolTip()), "[P2] power plant ");
    form.ContentsEditMouseMove(1);
    EXPECT_EQ(str(form.ContentsEdit->toolTip()), "Line with full contents of current cell");
    EXPECT_TRUE(user.shown.empty());
}

TEST_F(Form, CleanUpAsksWithTheNumberFirst)
{
    // Two units that nothing uses join the three of the fixture, which makes five. Cancel must
    // leave all five, and OK must bring the count back to three.
    named(*units, {"m3", "t"});
    form.KindMenuItemClick(ItemKind::units);
    select(2);
    user.answerbutton(DialogButton::cancel);
    form.CleanUpMenuItemClick();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question), std::vector<std::string>{"Delete 2 unused units?"});
    EXPECT_EQ(units->count, 5);
    user.answerbutton(DialogButton::ok);
    form.CleanUpMenuItemClick();
    EXPECT_EQ(units->count, 3);
    // A result of 0 from rfind with start 0 means the title begins with this text; the numbers
    // after it are left open.
    EXPECT_EQ(str(form.windowTitle()).rfind("Manage units (3/", 0), 0U);
}

TEST_F(Form, LaterCommandsWaitForTheirHooksAndRunOnTheLabelledItem)
{
    EXPECT_FALSE(enabled(ImCommand::edit));
    std::int32_t edited = 0;
    // The former hook is kept and put back further on, because the hooks are shared by all forms
    // and would otherwise reach later tests with a reference to a dead local.
    const ItemManagerHook old = setitemmanagerhook(ImCommand::edit, [&edited](TManageItemsForm&) {
        edited = manageitemsunit.currentflow;
    });
    form.RefreshButtons();
    EXPECT_TRUE(enabled(ImCommand::edit));
    form.StringGridDblClick(1, 0);   // by name: [G2] first
    form.StringGridDblClick(1, 1);
    // The double click is on row 1, but the sort puts electricity there, so the hook must see item
    // 2.
    EXPECT_EQ(edited, 2);
    setitemmanagerhook(ImCommand::edit, old);
    EXPECT_FALSE(enabled(ImCommand::changelock));
    form.KindMenuItemClick(ItemKind::processes);
    EXPECT_TRUE(form.CommandItems[static_cast<std::size_t>(ImCommand::checkbalance)]->isVisible());
    EXPECT_FALSE(enabled(ImCommand::showconnections)) << "no Connections window installed";

    // Each call is kept as alternative and process, with 0 for the one that does not apply:
    // process 2 gives {0, 2} and alternative 1 gives {1, 0}. The third run, in the transformed
    // view, must add nothing.
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;
    const ConnectionsHook oldconnections = setconnectionshook(
        [&shown](std::int32_t alternative, std::int32_t process) { shown.emplace_back(alternative, process); });
    select(2);
    form.runcommand(ImCommand::showconnections);
    form.KindMenuItemClick(ItemKind::alternatives);
    select(1);
    form.runcommand(ImCommand::showconnections);
    form.TransformedCheckBox->setChecked(true);
    form.FormClick();
    form.runcommand(ImCommand::showconnections);   // not offered in the transformed view
    EXPECT_EQ(shown, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {1, 0}}));
    setconnectionshook(oldconnections);
}

// A key or a tool button reaches a command also while its entry is off: then it does nothing.
TEST_F(Form, ACommandWhoseEntryIsOffDoesNothingWhenCalled)
{
    std::vector<std::int32_t> deleted;   // the item of each run
    // A failing ASSERT leaves the test at once, so the hook is put back by a destructor and not by
    // a last line. The guard is declared after the vector and so goes first, before the vector the
    // hook writes to.
    struct Restore {
        ItemManagerHook old;
        ~Restore() { setitemmanagerhook(ImCommand::deleteitem, std::move(old)); }
    };
    const Restore guard{setitemmanagerhook(ImCommand::deleteitem,
                                           [&deleted](TManageItemsForm& f) { deleted.push_back(f.selecteditem()); })};

    form.KindMenuItemClick(ItemKind::industries);   // no item rows
    ASSERT_FALSE(enabled(ImCommand::deleteitem));
    form.runcommand(ImCommand::deleteitem);
    EXPECT_TRUE(deleted.empty());

    // Set before the kind is listed, so that the entries are worked out with the lock in place.
    processes->item(1).locked = 1;
    form.KindMenuItemClick(ItemKind::processes);
    select(1);
    ASSERT_EQ(currentlabel(), "[P1]");
    EXPECT_FALSE(enabled(ImCommand::deleteitem));
    EXPECT_FALSE(enabled(ImCommand::moveup));
    form.runcommand(ImCommand::deleteitem);
    form.MoveMenuItemClick(ImCommand::moveup);   // the first item has nowhere to go
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(processes->item(1).name, "steel production");

    select(2);   // [P2] is not locked
    form.runcommand(ImCommand::deleteitem);
    EXPECT_EQ(deleted, std::vector<std::int32_t>{2});
    // The hook only notes the item and changes no data, so a set flag would have to come from one
    // of the refused commands.
    EXPECT_FALSE(status->modified);
}

TEST_F(Form, ZoomChangesFontAndWidths)
{
    form.ZoomInMenuItemClick();
    // One step in gives 9 points and two steps out give 7, so a step is one point. The width of
    // the name column changes along with the font.
    EXPECT_EQ(form.ItemsGrid->font().pointSize(), 9);
    EXPECT_EQ(manageitemsunit.gridnamewidth, 230);
    form.ZoomOutMenuItemClick();
    form.ZoomOutMenuItemClick();
    EXPECT_EQ(form.ItemsGrid->font().pointSize(), 7);
    form.OriginalZoomMenuItemClick();
    EXPECT_EQ(form.zoom(), originalzoom(programsettings->labelwidth));
}

TEST_F(Form, WithEveryPanelShownTheListShowsWholeInsideTheWindow)
{
    form.NavigationPanelMenuItemClick();
    form.ItemDetailsMenuItemClick();
    form.ConnectionDetailsMenuItemClick();
    form.KindMenuItemClick(ItemKind::processes);
    select(2);
    // All panels at a height of only 420 leave the list little room, which is where a table would
    // be cut off or pushed outside the window.
    form.resize(1100, 420);
    const QImage picture = form.screenshot();
    EXPECT_FALSE(picture.isNull());
    expectwholetables(form);
    expectinsidewindow(form);
    EXPECT_TRUE(picture.save(testpicture("manageitemsform.png")));
}

}  // namespace
