// The flow handlers through their real dialogs offscreen: the chooser with its presets, then the
// value editor, each answered as a user would.
#include "editors/flowconnectionsform.h"

#include "editors/selectflowform.h"
#include "editors/valueeditorform.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "tests/editors/editorproject.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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
    EXPECT_EQ(alternatives->items[0].name, "Input of [W2] scrap car");
    EXPECT_TRUE(status->modified);
}
