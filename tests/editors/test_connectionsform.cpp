// The Connections window offscreen: its selections, Set focus, Edit and the key "q", the depth,
// Expand with its node cap, and Print as a picture.
#include "editors/connectionsform.h"

#include "editors/dataform.h"
#include "model/status.h"
#include "tests/editors/editorproject.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/outputform.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Drives the Connections window by calling its handlers directly, then checks the global
// selections, the buttons and the tree. A test sets process or alternative first, brings the
// window up with screenshot() or exec(), and then walks the tree with node(). A call that opens a
// modal dialog blocks until the dialog closes, so whenmodal has to come before it: its zero timer
// fires once the dialog's event loop runs and hands over the active modal widget.
template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// The item of the node reached by child positions from the first root, opened on the way.
QTreeWidgetItem* node(TConnectionsForm& form, std::initializer_list<int> path)
{
    // An empty path gives the root itself and leaves it as it is, expanded or not.
    QTreeWidgetItem* item = form.TreeView->topLevelItem(0);
    for (const int k : path) {
        // Expanding comes first because an item's children are made when it is expanded; before
        // that child(k) would find nothing.
        item->setExpanded(true);
        item = item->child(k);
    }
    return item;
}

struct ConnectionsWindow : ::testing::Test {
    EditorProject project;

    ConnectionsWindow() { programsettings->viewmode = 2; }   // the "Process" group shown
};

TEST_F(ConnectionsWindow, SelectionsStartEmptyAndFollowTheNodeClicked)
{
    // Set to non-zero values so that the zeros below show the constructor clearing them.
    selectedprocess = 3;
    selectedalternative = 1;
    TConnectionsForm form;
    EXPECT_EQ(selectedprocess, 0);
    EXPECT_EQ(selectedalternative, 0);
    form.process = 1;
    form.screenshot();
    EXPECT_FALSE(form.EditButton->isEnabled());
    // isVisible() is true only while the window itself is shown, so this also relies on
    // screenshot() having shown the form.
    EXPECT_TRUE(form.ProcessGroupBox->isVisible());

    form.TreeViewMouseDown(node(form, {}));   // the root: Edit, but no new focus
    EXPECT_TRUE(form.EditButton->isEnabled());
    EXPECT_FALSE(form.SetFocusButton->isEnabled());
    form.TreeViewMouseDown(node(form, {0, 0}));   // "electricity": selects nothing
    EXPECT_EQ(selectedprocess, 0);
    EXPECT_FALSE(form.EditButton->isEnabled());

    form.TreeViewMouseDown(node(form, {0, 0, 0}));   // the power plant
    ASSERT_TRUE(form.SetFocusButton->isEnabled());
    form.SetFocusButtonClick();
    EXPECT_EQ(form.process, 2);
    EXPECT_EQ(str(form.TreeView->topLevelItem(0)->text(0)), "power plant");
    EXPECT_FALSE(form.SetFocusButton->isEnabled());
}

TEST_F(ConnectionsWindow, TheKeyQDoesWhatEditDoesOnlyWhereEditIsOffered)
{
    TConnectionsForm form;
    form.alternative = 1;
    form.EditButton->hide();   // as the item editor opens it for an alternative
    form.screenshot();
    form.TreeViewMouseDown(node(form, {0, 0, 0}));   // steel making
    // A process is selected, so it is the hidden button and not an empty selection that keeps "q"
    // from acting.
    ASSERT_EQ(selectedprocess, 1);
    form.FormKeyPress('q');   // no item editor opens
    EXPECT_EQ(form.process, 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ConnectionsWindow, EditOpensTheItemEditorOrHandsTheProcessBack)
{
    TConnectionsForm form;
    form.process = 1;
    form.screenshot();
    form.TreeViewMouseDown(node(form, {0, 1, 0}));   // gas extraction
    char shownkind = 0;
    std::int32_t shownprocess = 0;
    whenmodal([&](QWidget* modal) {
        auto* editor = qobject_cast<TDataForm*>(modal);
        ASSERT_NE(editor, nullptr);
        shownkind = editor->kind;
        shownprocess = editor->processindex;
        // The editor is cancelled, yet form.process becomes 3 below: moving the tree does not
        // depend on an OK.
        editor->reject();
    });
    form.EditButtonClick();
    EXPECT_EQ(shownkind, 'P');
    EXPECT_EQ(shownprocess, 3);
    EXPECT_EQ(form.process, 3);   // the tree now stands on it
    EXPECT_EQ(str(form.TreeView->topLevelItem(0)->text(0)), "gas extraction");

    TConnectionsForm chooser;
    chooser.process = 1;
    // With returnprocess set, Edit opens no editor but closes the window as accepted, with the
    // chosen process left in process.
    chooser.returnprocess = true;
    chooser.direction = -1;
    whenmodal([&chooser](QWidget*) {
        ASSERT_EQ(chooser.TreeView->topLevelItem(0)->childCount() + 0, 0);   // collapsed below its root
        chooser.TreeViewMouseDown(node(chooser, {0, 0, 1}));   // combined heat and power
        chooser.FormKeyPress('q');
    });
    EXPECT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_EQ(chooser.process, 4);
}

TEST_F(ConnectionsWindow, OrdersRebuildTheTreeAndExpandStopsAtTheCap)
{
    // Forty processes in two rings: odd ones make G7 from G8, even ones G8 from G7.
    editortest::addnames(*economicflows, {"pulp", "paper"});
    // Each process has 20 suppliers and 20 takers in the other ring. That makes 40 process nodes
    // at level 1, 1600 at level 2 and 64000 at level 3, so a depth of 6 must run into the cap.
    for (std::int32_t p = 5; p <= 44; ++p) {
        processes->insertitem(p);
        processdata->tmatrix.setelement(p % 2 != 0 ? 7 : 8, p, 1);
        processdata->tmatrix.setelement(p % 2 != 0 ? 8 : 7, p, -1);
    }
    TConnectionsForm form;
    form.process = 5;
    form.screenshot();
    form.OrdersSpinEdit->setValue(6);
    ASSERT_EQ(form.roots().size(), 1U);
    // A pending neighbour shows that the tree was rebuilt for the new depth; at depth 1 it would
    // have nothing to open.
    EXPECT_TRUE(form.roots()[0]->children[0]->children[0]->children[0]->pending());
    form.ExpandButtonClick();
    EXPECT_EQ(project.user.texts(ScriptedUiServices::Shown::information),
              (std::vector<std::string>{"The tree was expanded up to 20000 nodes; open the nodes further down one by one."}));
    EXPECT_GE(countnodes(*form.roots()[0]), TConnectionsForm::expandcap);
    // The cap may be passed by a little, because opening one process adds up to 2 directions, 2
    // flows and 40 processes, 44 nodes at once.
    EXPECT_LT(countnodes(*form.roots()[0]), 2 * TConnectionsForm::expandcap);
    form.CollapseButtonClick();
    EXPECT_FALSE(form.TreeView->topLevelItem(0)->isExpanded());
}

TEST_F(ConnectionsWindow, PrintsTheTreeAsAPicture)
{
    testfiles::TempFolder dir;
    const auto target = dir.path / "tree.bmp";
    programsettings->includelabels = true;
    TConnectionsForm form;
    form.process = 1;
    form.OrdersSpinEdit->setValue(2);
    form.screenshot();
    form.ExpandButtonClick();
    whenmodal([&target](QWidget* modal) {
        auto* dialog = qobject_cast<TOutputForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->OptionCheckBox->isVisible());
        EXPECT_EQ(str(dialog->OptionCheckBox->text()), "Only this page of the form");
        dialog->DestinationRadioGroupClick(3);
        dialog->FileNameEdit->setText(qt(target.string()));
        // QLineEdit::setText does not emit textEdited, so the handler is called by hand and the
        // test does not depend on which signal it is connected to.
        dialog->FileNameEditChange();
        dialog->OKButtonClick();
    });
    form.PrintButtonClick();
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(status->outputfilename, target.string());
    EXPECT_TRUE(form.screenshot().save(testpicture("connectionsform.png"), "PNG"));
}

}  // namespace
