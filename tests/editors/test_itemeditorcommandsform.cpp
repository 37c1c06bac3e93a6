// The item editor's New, Copy, Delete, Print and alternative boxes offscreen on the steel project,
// the user played by a script and the chooser and dialogs answered as they open; and the windows
// that open the editor: the item manager's runner and the alternative selection's New.
#include "editors/itemeditorcommandsform.h"

#include "calc/results.h"
#include "editors/dataform.h"
#include "editors/flowconnections.h"
#include "model/status.h"
#include "shell/alternativeselection.h"
#include "shell/copyitemforms.h"
#include "shell/itemcommandsform.h"
#include "shell/manageitemsform.h"
#include "editors/wizardsform.h"
#include "tests/editors/editorproject.h"
#include "tests/editors/flowwindows.h"
#include "tests/shell/itemmanagerwindow.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/outputsink.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <array>

namespace {

// Everything installitemcommands installs, put back when the test ends.
struct InstalledItemCommands {
    // The hooks are saved as the members are constructed, before the constructor body installs the
    // new ones. The form hooks start from those now in force; the other three start empty.
    ScopedHook<DataFormHooks> hooks{setdataformhooks, dataformhooks()};
    ScopedHook<AlternativeEditor> editor{setalternativeeditor, {}};
    ScopedHook<ProjectItemWriter> writer{setprojectitemwriter, {}};
    ScopedHook<ItemEditorRunner> runner{setitemeditorrunner, {}};
    std::array<ItemManagerHook, imcommandcount> manager;
    InstalledItemCommands()
    {
        // setitemmanagerhook returns the hook it replaces, which is kept per command. This loop
        // has to run before installitemcommands; afterwards it would save the hooks just installed
        // and the destructor would put those back.
        for (std::size_t c = 0; c < imcommandcount; ++c) manager[c] = setitemmanagerhook(static_cast<ImCommand>(c), {});
        installitemcommands();
    }
    ~InstalledItemCommands()
    {
        // The destructor body runs before the members are destroyed, so the manager's hooks are
        // back first and the ScopedHook members follow in reverse order.
        for (std::size_t c = 0; c < imcommandcount; ++c) setitemmanagerhook(static_cast<ImCommand>(c), manager[c]);
    }
    // A copy would put the saved hooks back a second time, when its own life ends.
    InstalledItemCommands(const InstalledItemCommands&) = delete;
    InstalledItemCommands& operator=(const InstalledItemCommands&) = delete;
};

// The flow connections' Connect, its chooser answering with one flow and its value editor
// cancelled: what the New of an alternative runs on an economic page.
DataFormHooks connectingto(char kind, std::int32_t flow)
{
    // Starting from the present hooks replaces connect alone and keeps the others that the fixture
    // installed.
    DataFormHooks hooks = dataformhooks();
    hooks.connect = [kind, flow](TDataForm& form, FlowPage page) {
        ConnectionDialogs dialogs;
        dialogs.chooseflow = [kind, flow](const FlowFilter&) { return FlowChoice{kind, flow, ' '}; };
        // False is the answer of a cancelled value editor, so the entry keeps the value that
        // connectflow gave it.
        dialogs.editcoefficient = [](ValueEditorFields&) { return false; };
        dialogs.showentry = [](FlowPage, const EntryRow&) {};
        // The index is read when the hook runs, not when it is made. By then New has moved the
        // form to the new alternative, so that is the one connected.
        connectflow(ConnectionItem{'A', form.alternativeindex, false, -1}, page, dialogs);
    };
    return hooks;
}

struct EditorCommands : ::testing::Test {
    // The project is declared before the installed commands, so it is there before they are
    // installed and is destroyed after the hooks are put back.
    EditorProject project;
    InstalledItemCommands installed;

    static std::unique_ptr<TDataForm> open(char kind, std::int32_t index, QWidget* page = nullptr)
    {
        auto form = std::make_unique<TDataForm>();
        // index() stands for the index that belongs to the form's kind, so the kind has to be set
        // first.
        form->kind = kind;
        form->index() = index;
        // The tests set index and page directly, without the user's clicks, and call FormClick
        // after it so that the form takes up the new state.
        form->FormClick();
        form->screenshot();
        if (page != nullptr) {
            form->showpage(page);
            form->FormClick();
        }
        return form;
    }
};

}  // namespace

TEST_F(EditorCommands, NewWithSingleOutflowNamesTheAlternativeAfterAGoodAndTurnsAWaste)
{
    struct Case {
        char kind;
        std::int32_t flow;
        const char* name;
        float entry;
        bool outflows;   // the page shown afterwards
    };
    // Both flows are connected as an outflow with entry 1. Steel stays so; scrap is a waste, is
    // turned to -1 and ends on the inflow page.
    const Case cases[] = {{'G', 1, "Output of steel", 1, true}, {'W', 4, "Input of scrap", -1, false}};
    programsettings->viewmode = 1;
    programsettings->includelabels = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so that each case's chooser is taken away before the next one
        // is wired.
        const ScopedHook<DataFormHooks> wired(setdataformhooks, connectingto(c.kind, c.flow));
        const auto form = open('A', 1, nullptr);
        form->showpage(form->EconomicOutflowsTabSheet);   // "Single outflow" shown before New
        form->FormClick();
        // Cleared just before the click, so that the check at the end shows that New itself marked
        // the project.
        status->modified = false;
        form->AddItemButtonClick();
        const std::int32_t a = alternatives->count;
        EXPECT_EQ(form->alternativeindex, a);
        EXPECT_EQ(alternatives->item(a).name, c.name);
        EXPECT_FLOAT_EQ(static_cast<float>(alternativedata->fmatrix.getelement(c.flow, a)), c.entry);
        // One flow still: turning a waste changes the sign of its entry and adds no second one.
        EXPECT_EQ(alternativedata->countflows(a), 1);
        EXPECT_EQ(form->activepage(), c.outflows ? form->EconomicOutflowsTabSheet : form->EconomicInflowsTabSheet);
        EXPECT_TRUE(status->modified);
    }
}

TEST_F(EditorCommands, NewGoesThroughTheFlowConnectionsOnceTheyAreWired)
{
    DataFormHooks hooks = dataformhooks();
    std::vector<FlowPage> connected;
    hooks.connect = [&connected](TDataForm& form, FlowPage page) {
        connected.push_back(page);
        // Stands for a chooser answered with steel as an inflow. The negative entry is what leads
        // to the name "Input of steel".
        alternativedata->fmatrix.setelement(1, static_cast<std::uint32_t>(form.alternativeindex), -1);
    };
    const ScopedHook<DataFormHooks> wired(setdataformhooks, hooks);
    programsettings->includelabels = false;
    const auto form = open('A', 2);   // a single inflow
    form->showpage(form->EconomicInflowsTabSheet);
    form->FormClick();
    form->AddItemButtonClick();
    // One call, with the page that follows from the single inflow of alternative 2. The project
    // has three alternatives, so the new one is number 4.
    EXPECT_EQ(connected, std::vector<FlowPage>{FlowPage::inflows});
    EXPECT_EQ(alternatives->item(4).name, "Input of steel");
}

TEST_F(EditorCommands, NewOnTheNamePageOrWithMultipleFlowsOpensNoChooser)
{
    // At view mode 1 multiple flows do not connect (see connectsreferenceflow), so the second New
    // below has to end without a chooser.
    programsettings->viewmode = 1;
    const auto form = open('A', 3);
    form->AddItemButtonClick();   // the Name page: no reference type is kept
    EXPECT_EQ(alternatives->item(4).name, "new alternative");
    EXPECT_EQ(form->activepage(), form->NameTabSheet);
    // The first New made alternative 4 current. Going back to 3 matters because the kept type
    // comes from the alternative shown.
    form->alternativeindex = 3;
    form->showpage(form->EconomicOutflowsTabSheet);
    form->FormClick();
    form->AddItemButtonClick();   // "Multiple flows" above the student level: the common end
    // Three alternatives and two made here. The second New started on the outflow page, yet it
    // ends on the Name page like the first.
    EXPECT_EQ(alternatives->count, 5);
    EXPECT_EQ(form->activepage(), form->NameTabSheet);
}

TEST_F(EditorCommands, CopyMakesTheCopyCurrentOnItsNamePage)
{
    const auto form = open('P', 4);   // combined heat and power: two functions
    form->showpage(form->EconomicInflowsTabSheet);
    form->FormClick();
    // The script must be set before the click: the dialog is modal, so CopyItemButtonClick does
    // not return until the script has closed it.
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TCopyItemForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->windowTitle()), "Copy process [P4]");
        EXPECT_TRUE(dialog->WithClonedFunctionalEconomicFlowsCheckBox->isChecked());
        // The box starts checked for a process with functional flows, so this click turns cloning
        // off.
        dialog->WithClonedFunctionalEconomicFlowsCheckBox->click();   // share the flows
        dialog->accept();
    });
    form->CopyItemButtonClick();
    // An ASSERT, because the checks below read process 5 and mean nothing if the copy was not
    // made.
    ASSERT_EQ(processes->count, 5);
    EXPECT_EQ(form->processindex, 5);
    EXPECT_EQ(str(form->NameEdit->text()), "Copy of combined heat and power");
    EXPECT_EQ(form->activepage(), form->NameTabSheet);
    // Row 5 is heat and column 5 the copy. With the flows shared, the copy's amount of 2 stands in
    // the row of the original flow.
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(5, 5)), 2);   // heat
    EXPECT_EQ(form->ItemComboBox->count(), 5);
    EXPECT_TRUE(form->screenshot().save(testpicture("itemeditor_copy.png"), "PNG"));
}

// A copy cancelled in its dialog made nothing: nothing to save.
TEST_F(EditorCommands, ACancelledCopyLeavesTheProjectUnmarked)
{
    const auto form = open('P', 4);
    // Cleared first, so that a flag set by the cancelled Copy would show.
    status->modified = false;
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TCopyItemForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    form->CopyItemButtonClick();
    EXPECT_EQ(processes->count, 4);
    EXPECT_FALSE(status->modified);
}

TEST_F(EditorCommands, DeleteAsksForAnItemInUseAndGoesBackToTheFirstAfterTheLast)
{
    const auto form = open('P', 4);
    // The answer is laid ready before the click, as the question comes up within it. Cancel must
    // leave all four processes.
    project.user.answerbutton(DialogButton::cancel);
    form->DeleteItemButtonClick();
    // Comparing the whole list also checks that the question came exactly once.
    EXPECT_EQ(project.user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Process [P4] is in use. Delete anyhow?"});
    EXPECT_EQ(processes->count, 4);
    project.user.answerbutton(DialogButton::ok);
    form->DeleteItemButtonClick();
    EXPECT_EQ(processes->count, 3);
    // Process 4 was the last, so the form goes to 1, and the name field shows that it was
    // refreshed as well.
    EXPECT_EQ(form->processindex, 1);
    EXPECT_EQ(str(form->NameEdit->text()), "steel making");
}

TEST_F(EditorCommands, TheAlternativeBoxesClearTheResultsAsTheSelectionWindowDoes)
{
    const auto form = open('A', 1);
    alternativedata->currentalternative = 1;
    results->solved = 1;
    // Alternative 1 was selected and the reference, so one click clears both marks and the
    // results. The project is not marked as modified: the selection counts as nothing to save.
    form->SelectAlternativeCheckBox->click();   // unselects the reference alternative
    EXPECT_EQ(alternatives->item(1).active, 0);
    EXPECT_EQ(alternativedata->currentalternative, 0);
    EXPECT_EQ(results->solved, 0);
    EXPECT_FALSE(status->modified);
    form->alternativeindex = 3;
    form->FormClick();
    // Set again, because the first click cleared it; otherwise the last check would pass without
    // the second click doing anything.
    results->solved = 1;
    form->ReferenceAlternativeCheckBox->click();
    EXPECT_EQ(alternativedata->currentalternative, 3);
    EXPECT_EQ(results->solved, 0);
}

TEST_F(EditorCommands, PrintWritesAllPagesOrOnlyThePageInView)
{
    const auto form = open('C', 1, nullptr);
    const testfiles::TempFolder folder;
    const std::vector<std::string> all = printedlines([&form] { form->PrintButtonClick(); }, folder);
    // An ASSERT, so that all[0] is not read from an empty list.
    ASSERT_GE(all.size(), 7U);
    EXPECT_EQ(all[0], "Category = climate change");
    EXPECT_EQ(form->activepage(), form->NameTabSheet);   // printing switched no page

    form->showpage(form->EnvironmentalEmissionsTabSheet);
    form->FormClick();
    const auto target = folder.path / "page.txt";
    whenmodal([target](QWidget* modal) {
        auto* dialog = qobject_cast<TOutputForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->OptionCheckBox->isVisibleTo(dialog));
        EXPECT_EQ(str(dialog->OptionCheckBox->text()), "Only this page of the form");
        // With this option just the page in view is written, here the environmental emissions.
        dialog->OptionCheckBox->setChecked(true);
        dialog->DestinationRadioGroupClick(3);
        dialog->FileNameEdit->setText(qt(target.string()));
        // The form's handler is called directly after the text is set, so that the dialog takes
        // the name before OK.
        dialog->FileNameEditChange();
        dialog->OKButtonClick();
    });
    form->PrintButtonClick();
    const std::string text = testfiles::slurp(target);
    // rfind with start 0 can match at the very beginning and nowhere else, so this tests that the
    // text starts with the page's heading. The "Category =" line that opens a full print must be
    // missing.
    EXPECT_EQ(text.rfind("Environmental emissions", 0), 0U);
    EXPECT_EQ(text.find("Category ="), std::string::npos);
}

TEST_F(EditorCommands, TheSelectionWindowsNewAndPrintProjectReachTheEditor)
{
    // editalternative opens the editor modally and returns after it is closed, so the script comes
    // first. Closing the editor does not undo the new alternative: the count stays at 4.
    whenmodal([](QWidget* modal) {
        auto* editor = qobject_cast<TDataForm*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->alternativeindex, 4);
        editor->close();
    });
    // Marked as solved so that the clearing by the new alternative can be seen.
    results->solved = 1;
    editalternative(0);
    EXPECT_EQ(alternatives->count, 4);
    EXPECT_EQ(results->solved, 0);

    // Notes each call as one entry, a grid too however many rows it has, so the size checked below
    // is a number of calls: 10.
    struct Recorder : OutputSink {
        std::vector<std::string> lines;
        void writeline(const std::string& text) override { lines.push_back(text); }
        void writegrid(const GridData&) override { lines.emplace_back("grid"); }
        void enditem() override { lines.emplace_back("end"); }
    } sink;
    // An ASSERT, since front() on an empty vector is undefined.
    ASSERT_TRUE(writeprojectitem('T', 1, sink));
    EXPECT_EQ(sink.lines.front(), "Total = Europe 2000");
    EXPECT_EQ(sink.lines.size(), 4U + 1 + 2 + 1 + 2);
}

// The item manager's Edit opens the item editor: closed without a change (Escape) it leaves
// nothing to save, a name typed is stored at once. Add with the process wizard cancelled makes
// no process and leaves nothing to save; without the wizard the new process stays.
TEST_F(EditorCommands, TheItemManagersEditAndAddMarkTheProjectOnlyWhereTheEditorStored)
{
    TManageItemsForm manager;
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. A wrong window
    // therefore gives null, and each caller tests for that before using the form.
    const auto editor = [](QWidget* modal) {
        auto* form = qobject_cast<TDataForm*>(modal);
        EXPECT_NE(form, nullptr);
        return form;
    };
    openon(manager, ItemKind::processes, "[P1]");
    whenmodal([editor](QWidget* modal) {
        if (TDataForm* form = editor(modal)) form->reject();
    });
    manager.runcommand(ImCommand::edit);
    EXPECT_FALSE(status->modified);

    whenmodal([editor](QWidget* modal) {
        if (TDataForm* form = editor(modal)) {
            form->NameEdit->setText("steel");
            // In Qt setText does not emit textEdited, which is meant for the user's typing, so the
            // signal is emitted by hand.
            emit form->NameEdit->textEdited(form->NameEdit->text());
            // The form is left as by Escape, yet the new name stays: it was stored at the edit and
            // not on closing.
            form->reject();
        }
    });
    manager.runcommand(ImCommand::edit);
    EXPECT_EQ(processes->item(1).name, "steel");
    EXPECT_TRUE(status->modified);

    const std::int32_t count = processes->count;
    {
        // The wizard is on just within this block; the Add after it runs with the setting put
        // back.
        const ScopedValue wizard(programsettings->wizardnewprocess, true);
        openon(manager, ItemKind::processes, "[P1]");
        whenmodal([editor](QWidget* modal) {
            auto* wizard = qobject_cast<TWizardForm*>(modal);
            ASSERT_NE(wizard, nullptr);
            // Set before the wizard is cancelled, so that an item editor opening next is closed
            // too and cannot hold up the test.
            whenmodal([editor](QWidget* next) {
                if (TDataForm* form = editor(next)) form->reject();
            });
            wizard->reject();
        });
        manager.runcommand(ImCommand::add);
        // Compared with the count taken before the Add: a process made for the wizard must not
        // remain after the cancel.
        EXPECT_EQ(processes->count, count);
        EXPECT_FALSE(status->modified);
    }
    openon(manager, ItemKind::processes, "[P1]");
    whenmodal([editor](QWidget* modal) {
        if (TDataForm* form = editor(modal)) form->reject();
    });
    manager.runcommand(ImCommand::add);
    // Without the wizard the process is made by the Add itself, so leaving the editor by Escape
    // does not take it back and the project has something to save.
    EXPECT_EQ(processes->count, count + 1);
    EXPECT_TRUE(status->modified);
}
