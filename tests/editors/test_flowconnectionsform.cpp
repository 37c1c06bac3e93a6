// The flow handlers through their real dialogs offscreen: the chooser with its presets, then the
// value editor, each answered as a user would.
#include "editors/flowconnectionsform.h"

#include "editors/dataform.h"
#include "editors/selectflowform.h"
#include "editors/valueeditorform.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "tests/editors/editorproject.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Runs `act` on the next modal dialog of this type once it is up.
template <class Dialog>
void whenmodal(std::function<void(Dialog&)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            whenmodal<Dialog>(act);
    });
}

struct ConnectionWindows : ::testing::Test {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;

    ConnectionWindows()
    {
        project.newproject();
        programsettings->includelabels = true;
        editortest::addnames(*economicflows, {"car", "scrap car", "steel"});
        economicflows->items[1].kind = 1;
        editortest::addnames(*alternatives, {"driving"});
        editortest::addnames(*processes, {"shredding"});
        processdata->tmatrix.setelement(2, 1, -1);   // it takes the scrap: the waste is in the system
    }
};

}  // namespace

TEST_F(ConnectionWindows, AnAlternativesInflowIsChosenAmongWastesAndEditedInTheValueEditor)
{
    std::vector<EntryRow> shown;
    const ConnectionDialogs dialogs =
        connectiondialogs(nullptr, [&shown](FlowPage, const EntryRow& row) { shown.push_back(row); });
    whenmodal<TSelectFlowForm>([](TSelectFlowForm& chooser) {
        EXPECT_FALSE(chooser.GoodsCheckBox->isChecked());
        EXPECT_TRUE(chooser.WastesCheckBox->isChecked());
        EXPECT_FALSE(chooser.CutOffCheckBox->isChecked());
        ASSERT_EQ(chooser.rows().size(), 1U);   // the one waste
        chooser.FlowStringGrid->griddata().Row = 1;
        whenmodal<TEditValueAndUncertaintyForm>([](TEditValueAndUncertaintyForm& editor) {
            EXPECT_EQ(str(editor.windowTitle()), "Edit economic inflow");
            EXPECT_EQ(str(editor.FlowEdit->text()), "[W2] scrap car");
            EXPECT_EQ(str(editor.ValueEdit->text()), "1");
            editor.ValueEdit->setText("2");
            emit editor.ValueEdit->textEdited("2");
            editor.OKButtonClick();
        });
        chooser.OKButtonClick();
    });
    const EntryRow row = connectflow({'A', 1, true, 0}, FlowPage::inflows, dialogs);
    EXPECT_EQ(row.number, 2);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].number, 2);
    EXPECT_FLOAT_EQ(float(alternativedata->fmatrix.getelement(2, 1)), -2);
    EXPECT_EQ(alternatives->items[0].name, "driving");   // a name the user gave stays
    EXPECT_TRUE(status->modified);
}

namespace {

// The steel project's item editor with the flow handlers wired; the hooks before come back.
struct ItemEditorConnections : ::testing::Test {
    EditorProject project;
    const ScopedHook<DataFormHooks> restore = ScopedHook<DataFormHooks>::adopt(setdataformhooks, dataformhooks());
    std::unique_ptr<TDataForm> form;

    ItemEditorConnections()
    {
        programsettings->includecodes = true;   // Code is column 2, Value column 3
        installflowconnections();
        form = std::make_unique<TDataForm>();
        form->kind = 'P';
        form->index() = 1;
        form->FormClick();
        form->screenshot();
        form->showpage(form->EconomicInflowsTabSheet);
        form->FormClick();
    }
    std::string currentlabel(const StringGrid* grid) const
    {
        return grid->celltext(0, grid->currentIndex().row() + 1);
    }
    void choose(const StringGrid* grid, const std::string& label)
    {
        for (int line = 1; line < grid->gridrows(); ++line)
            if (grid->celltext(0, line) == label) {
                const_cast<StringGrid*>(grid)->setCurrentIndex(grid->model()->index(line - 1, 0));
                return;
            }
        ADD_FAILURE() << label;
    }
    std::vector<std::string> labels(const StringGrid* grid) const
    {
        std::vector<std::string> shown;
        for (int line = 1; line < grid->gridrows(); ++line) shown.push_back(grid->celltext(0, line));
        return shown;
    }
};

}  // namespace

TEST_F(ItemEditorConnections, ConnectChoosesEditsAndSelectsTheNewRow)
{
    ASSERT_TRUE(form->ConnectEconomicInflowButton->isEnabled());
    whenmodal<TSelectFlowForm>([](TSelectFlowForm& chooser) {
        const auto& rows = chooser.rows();
        const auto heat = std::find_if(rows.begin(), rows.end(), [](const FlowRow& r) { return r.list == 'G' && r.item == 5; });
        ASSERT_NE(heat, rows.end());
        chooser.FlowStringGrid->griddata().Row = static_cast<int>(heat - rows.begin()) + 1;
        whenmodal<TEditValueAndUncertaintyForm>([](TEditValueAndUncertaintyForm& editor) {
            EXPECT_EQ(str(editor.windowTitle()), "Edit economic inflow");
            EXPECT_EQ(str(editor.ValueEdit->text()), "1");
            editor.ValueEdit->setText("0.4");
            emit editor.ValueEdit->textEdited("0.4");
            editor.OKButtonClick();
        });
        chooser.OKButtonClick();
    });
    form->ConnectEconomicInflowButton->click();
    EXPECT_FLOAT_EQ(float(processdata->tmatrix.getelement(5, 1)), -0.4F);
    EXPECT_EQ(currentlabel(form->EconomicInflowsStringGrid), "[G5]");
    EXPECT_EQ(selectedflow, 5);
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(form->screenshot().save(testpicture("itemeditor-connected.png"), "PNG"));

    // Disconnect reads the row from the grid and asks first.
    project.user.answerbutton(DialogButton::ok);
    form->DisconnectEconomicInflowButton->click();
    EXPECT_EQ(project.user.shown.back().text,
              "Disconnect [G5] from [P1]?\r\n(This will not delete [G5] from the project.)");
    EXPECT_FLOAT_EQ(float(processdata->tmatrix.getelement(5, 1)), 0);
}

TEST_F(ItemEditorConnections, AValueHeadingSortsAsNumbersAndLabelsRestoreTheOrder)
{
    processdata->tmatrix.setelement(6, 1, -10);   // coal: 10 sorts after 3 as a number only
    form->FormClick();
    const StringGrid* grid = form->EconomicInflowsStringGrid;
    ASSERT_EQ(grid->celltext(3, 0), "Value");
    const std::vector<std::string> built = labels(grid);
    dataformhooks().griddoubleclick(*form, FlowPage::inflows, 3, 0);
    const std::vector<std::string> sorted = labels(grid);
    EXPECT_EQ(sorted.front(), "[I1]");   // 0.2
    EXPECT_EQ(sorted.back(), "[G6]");    // 10
    dataformhooks().griddoubleclick(*form, FlowPage::inflows, 0, 0);
    EXPECT_EQ(labels(grid), built);
}

TEST_F(ItemEditorConnections, CutOffMarksTheSelectedFlow)
{
    choose(form->EconomicInflowsStringGrid, "[G2]");   // electricity, made by the power plant
    ASSERT_TRUE(form->CutInflowCheckBox->isEnabled());
    form->CutInflowCheckBox->click();
    EXPECT_EQ(economicflows->items[1].cutoff, 0);
    EXPECT_TRUE(status->modified);
}

// A new alternative named by the user keeps its name when its reference flow is chosen after the
// name; one left as "new alternative" is named after the flow.
TEST_F(ItemEditorConnections, ANameTypedForANewAlternativeStaysWhenSingleOutflowIsChosen)
{
    programsettings->includelabels = false;
    for (const char* typed : {"my steel", ""}) {
        SCOPED_TRACE(typed);
        // New on the Name page: an alternative without a flow, named "new alternative".
        alternatives->insertitem(alternatives->count + 1);
        const std::int32_t a = alternatives->count;
        TDataForm editor;
        editor.kind = 'A';
        editor.index() = a;
        editor.showpage(editor.NameTabSheet);
        editor.FormClick();
        if (*typed != '\0') {
            editor.NameEdit->setText(typed);
            emit editor.NameEdit->textEdited(editor.NameEdit->text());
        }
        whenmodal<TSelectFlowForm>([](TSelectFlowForm& chooser) {
            const auto& rows = chooser.rows();
            const auto steel = std::find_if(rows.begin(), rows.end(), [](const FlowRow& r) { return r.list == 'G' && r.item == 1; });
            ASSERT_NE(steel, rows.end());
            chooser.FlowStringGrid->griddata().Row = static_cast<int>(steel - rows.begin()) + 1;
            whenmodal<TEditValueAndUncertaintyForm>([](TEditValueAndUncertaintyForm& value) { value.OKButtonClick(); });
            chooser.OKButtonClick();
        });
        editor.ReferenceButtons->button(1)->click();   // "Single outflow"
        EXPECT_FLOAT_EQ(float(alternativedata->fmatrix.getelement(1, static_cast<std::uint32_t>(a))), 1);
        EXPECT_EQ(alternatives->item(a).name, *typed != '\0' ? typed : "Output of steel");
    }
}

// Flipping the one reference flow of an alternative moves it to the other page, which hides the
// page it stood on: the page it went to comes up filled, its row selected.
TEST_F(ItemEditorConnections, FlippingAnAlternativesOnlyFlowShowsThePageItWentTo)
{
    TDataForm editor;
    editor.kind = 'A';
    editor.index() = 1;   // 1 kg steel, a single outflow
    editor.FormClick();
    editor.showpage(editor.EconomicOutflowsTabSheet);
    editor.FormClick();
    choose(editor.EconomicOutflowsStringGrid, "[G1]");
    selectedflowkind = 'G';
    selectedflow = 1;
    editor.FlipEconomicOutflowButton->click();
    EXPECT_FLOAT_EQ(float(alternativedata->fmatrix.getelement(1, 1)), -1);
    EXPECT_EQ(editor.activepage(), editor.EconomicInflowsTabSheet);
    EXPECT_EQ(labels(editor.EconomicInflowsStringGrid), std::vector<std::string>{"[G1]"});
    EXPECT_EQ(currentlabel(editor.EconomicInflowsStringGrid), "[G1]");
}
