// The item manager's item commands offscreen on the small steel project, the user played by a
// script: deleting a unit with and without users, copying a unit and a flow, the report of Check
// all items, Insert standard, Compare and Print, and the editors of the main kinds through the
// runner.
#include "shell/itemcommandsform.h"

#include "model/status.h"
#include "shell/compareitemsform.h"
#include "shell/copyitemforms.h"
#include "shell/manageitemsform.h"
#include "tests/editors/flowwindows.h"
#include "tests/shell/itemmanagerfixture.h"
#include "tests/shell/itemmanagerwindow.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/stringgrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

struct ItemCommandsForm : ItemManagerFixture {
    InstalledItemManagerHooks commands{installitemmanagercommands};
    TManageItemsForm form;
    ItemCommandsForm() { programsettings->includelabels = true; }

    void open(ItemKind kind, const char* label) { openon(form, kind, label); }
    std::string currentlabel() const
    {
        const GridData& grid = form.ItemsGrid->griddata();
        return grid.Cells(0, grid.Row);
    }
};

}  // namespace

TEST_F(ItemCommandsForm, AUnitNothingUsesGoesWithoutAQuestion)
{
    named(*units, {"Bq"});
    open(ItemKind::units, "[U4]");
    const std::int32_t room = units->capacity;
    form.runcommand(ImCommand::deleteitem);
    EXPECT_EQ(units->count, 3);
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(user.shown.empty());
    // The title counts at once; the list keeps its room for items to come (Minimize gives it back).
    EXPECT_EQ(units->capacity, room);
    EXPECT_EQ(str(form.windowTitle()), "Manage units (3/" + std::to_string(room) + ")");
}

TEST_F(ItemCommandsForm, AUnitInUseAsksWhatBecomesOfItsUsers)
{
    open(ItemKind::units, "[U2]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TReassignItemForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->Label->text()), "Unit is in use. What to do with items that use it?");
        EXPECT_EQ(dialog->ComboBox->count(), 2);   // "-" and MJ, not kg itself
        dialog->reject();
    });
    form.runcommand(ImCommand::deleteitem);
    EXPECT_EQ(units->count, 3);
    EXPECT_FALSE(status->modified);

    // Assign MJ: steel and scrap are measured in MJ from now on.
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TReassignItemForm*>(modal);
        dialog->ComboBox->setCurrentIndex(1);
        dialog->accept();
    });
    form.runcommand(ImCommand::deleteitem);
    ASSERT_EQ(units->count, 2);
    EXPECT_EQ(economicflows->item(1).unit, 2);
    EXPECT_EQ(economicflows->item(3).unit, 2);
    EXPECT_TRUE(status->modified);
}

TEST_F(ItemCommandsForm, RemovingTheUsersIsConfirmedWithTheirNumber)
{
    open(ItemKind::klasses, "[K2]");
    const auto remove = [](QWidget* modal) {
        auto* dialog = qobject_cast<TReassignItemForm*>(modal);
        dialog->RadioButtons->button(0)->click();
        EXPECT_FALSE(dialog->ComboBox->isEnabled());
        dialog->accept();
    };
    whenmodal(remove);
    user.answerbutton(DialogButton::cancel);
    form.runcommand(ImCommand::deleteitem);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Delete class [K2] and the 2 items that use it?"});
    EXPECT_EQ(economicflows->count, 3);
    whenmodal(remove);
    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::deleteitem);
    EXPECT_EQ(economicflows->count, 1);   // steel and scrap went with their class
    EXPECT_EQ(klasses->count, 2);
}

TEST_F(ItemCommandsForm, AProcessInUseIsDeletedOnlyWhenConfirmed)
{
    open(ItemKind::processes, "[P1]");
    user.answerbutton(DialogButton::cancel);
    form.runcommand(ImCommand::deleteitem);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Process [P1] is in use. Delete anyhow?"});
    EXPECT_EQ(processes->count, 3);
    EXPECT_FALSE(status->modified);
}

TEST_F(ItemCommandsForm, CopiesAreAppendedSelectedAndNamed)
{
    open(ItemKind::units, "[U2]");
    user.answertext("kg dry matter");
    form.runcommand(ImCommand::copy);
    EXPECT_EQ(units->count, 4);
    EXPECT_EQ(units->item(4).name, "kg dry matter");
    EXPECT_EQ(user.shown.back().text.find("Edit unit [U4]") != std::string::npos, true);
    EXPECT_EQ(currentlabel(), "[U4]");

    open(ItemKind::economicflows, "[G2]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TCopyFlowForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->windowTitle()), "Copy economic flow [G2]");
        EXPECT_FALSE(dialog->TotalsCheckBox->isEnabled());
        dialog->ProcessesCheckBox->setChecked(true);
        dialog->accept();
    });
    user.answertext("electricity, copied");
    form.runcommand(ImCommand::copy);
    ASSERT_EQ(economicflows->count, 4);
    EXPECT_EQ(economicflows->item(4).name, "electricity, copied");
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(4, 2)), 1);
    EXPECT_EQ(currentlabel(), "[G4]");
    EXPECT_TRUE(status->modified);
}

TEST_F(ItemCommandsForm, CheckInsertCompareAndPrint)
{
    open(ItemKind::stages, "[S2]");
    form.runcommand(ImCommand::checkall);
    ASSERT_EQ(user.shown.size(), 1U);
    EXPECT_EQ(user.shown[0].text, "Check all items");
    EXPECT_EQ(user.shown[0].lines, (std::vector<std::string>{"Stages that are not used:", "no problems"}));

    attributes->setcapacity(5);   // the command is offered to a list with room for its items
    open(ItemKind::attributes, "");
    form.runcommand(ImCommand::insertstandard);
    EXPECT_EQ(attributes->count, 2);
    EXPECT_TRUE(status->modified);

    open(ItemKind::processes, "[P2]");
    char kind = ' ';
    std::int32_t item = 0;
    whenmodal([&](QWidget* modal) {
        auto* window = qobject_cast<TCompareItemsForm*>(modal);
        ASSERT_NE(window, nullptr);
        kind = window->kind;
        item = window->item1;
        window->close();
    });
    form.runcommand(ImCommand::compare);
    EXPECT_EQ(kind, 'P');
    EXPECT_EQ(item, 2);

    const testfiles::TempFolder folder;
    const std::vector<std::string> lines = printedlines([this] { form.runcommand(ImCommand::print); }, folder);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[2].substr(0, lines[2].find('\t')), "[P2]");
}

TEST_F(ItemCommandsForm, TheMainKindsOpenTheirEditorThroughTheRunner)
{
    std::vector<std::string> calls;
    ItemEditorRunner runner;
    runner.edit = [&calls](ItemKind, std::int32_t index, EditorTarget target) {
        calls.push_back("edit " + std::to_string(index) + " " + std::to_string(static_cast<int>(target)));
    };
    runner.copy = [&calls](ItemKind, std::int32_t index) { calls.push_back("copy " + std::to_string(index)); };
    const ScopedHook<ItemEditorRunner> installed(setitemeditorrunner, runner);
    open(ItemKind::processes, "[P3]");
    form.ItemsGrid->griddata().Col = 0;   // the label column: the name
    form.runcommand(ImCommand::edit);
    EXPECT_FALSE(status->modified);   // the editor stored nothing
    form.runcommand(ImCommand::copy);
    EXPECT_EQ(calls, (std::vector<std::string>{"edit 3 0", "copy 3"}));
    EXPECT_FALSE(status->modified);   // nor did the copy: the editor marks a copy it makes
}

// Opening an item's dialog and cancelling it leaves nothing to save; OK stores, and so does Add,
// whose new item stays whatever its dialog's answer.
TEST_F(ItemCommandsForm, EditMarksTheProjectModifiedOnlyWhenSomethingWasStored)
{
    struct Case {
        ItemKind kind;
        const char* label;
        ImCommand command;
        const char* answer;   // the name typed, or null for Cancel
        bool modified;
    };
    const Case cases[] = {
        {ItemKind::economicflows, "[G2]", ImCommand::edit, nullptr, false},
        {ItemKind::economicflows, "[G2]", ImCommand::edit, "power", true},
        {ItemKind::environmentalflows, "[E1]", ImCommand::edit, nullptr, false},
        {ItemKind::units, "[U2]", ImCommand::edit, nullptr, false},
        {ItemKind::units, "[U2]", ImCommand::edit, "kilogram", true},
        {ItemKind::economicflows, "[G2]", ImCommand::add, nullptr, true},
        {ItemKind::units, "[U2]", ImCommand::add, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.label << " " << (c.command == ImCommand::add ? "add " : "edit ")
                                          << (c.answer != nullptr ? c.answer : "cancelled"));
        open(c.kind, c.label);
        if (c.answer != nullptr)
            user.answertext(c.answer);
        else
            user.answercancel();
        form.runcommand(c.command);
        EXPECT_EQ(user.pending(), 0U);
        EXPECT_EQ(status->modified, c.modified);
    }
    EXPECT_EQ(economicflows->item(2).name, "power");
    EXPECT_EQ(economicflows->count, 4);
}
