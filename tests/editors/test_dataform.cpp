// The item editor offscreen on the steel and chain projects, the user played by a script:
// opening a kind, typing in its fields, the lock, the costs, the buttons of later parts, the
// refresh's one extra pass, the connections hand-back and the result views; screenshots go to
// the folder of test pictures.
#include "editors/dataform.h"

#include "calc/hooks.h"
#include "editors/connectionsform.h"
#include "editors/detail/editoritems.h"
#include "editors/flowconnectionsform.h"
#include "editors/selectflowform.h"
#include "model/metainfo.h"
#include "model/projectreader.h"
#include "model/status.h"
#include "shell/commands.h"
#include "shell/kavlaform.h"
#include "tests/editors/editorproject.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/globals.h"
#include "toolkit/help.h"
#include "toolkit/imagelist.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// Every hook of the later parts, doing nothing: their buttons may be enabled.
DataFormHooks everyhook()
{
    DataFormHooks h;
    const auto page = [](TDataForm&, FlowPage) {};
    h.connect = h.disconnect = h.editcoefficient = h.flip = h.transfer = h.cutoff = page;
    h.griddoubleclick = [](TDataForm&, FlowPage, int, int) {};
    const auto form = [](TDataForm&) {};
    h.newitem = h.copyitem = h.deleteitem = h.print = h.viewmetainformation = form;
    h.selectalternative = h.referencealternative = form;
    h.allocation = [](std::int32_t) {};
    return h;
}

// As the callers open it: kind and index, a refresh, then shown (offscreen), which sets the mode.
std::unique_ptr<TDataForm> open(char kind, std::int32_t index)
{
    auto form = std::make_unique<TDataForm>();
    form->kind = kind;
    form->index() = index;
    form->FormClick();
    form->screenshot();
    return form;
}

void savescreenshot(TDataForm& form, const char* name)
{
    const QImage picture = form.screenshot();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(testpicture(name), "PNG"));
}

struct DataForm : ::testing::Test {
    EditorProject project;
};

TEST_F(DataForm, TypingANameRenamesTheItemAndItsComboEntryWithoutRefillingTheList)
{
    const auto form = open('P', 1);
    EXPECT_EQ(str(form->windowTitle()), "Processes (4)");
    ASSERT_EQ(form->ItemComboBox->count(), 4);
    EXPECT_EQ(str(form->NameEdit->text()), "steel making");
    QSignalSpy refills(form->ItemComboBox->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(form->ItemComboBox->model(), &QAbstractItemModel::rowsInserted);
    form->NameEdit->setFocus();
    form->NameEdit->end(false);
    QTest::keyClicks(form->NameEdit, ", BOF");
    EXPECT_EQ(processes->items[0].name, "steel making, BOF");
    EXPECT_EQ(str(form->ItemComboBox->itemText(0)), "steel making, BOF");
    EXPECT_EQ(str(form->NameEdit->text()), "steel making, BOF");
    EXPECT_EQ(refills.count() + inserts.count(), 0);
    EXPECT_TRUE(status->modified);
    savescreenshot(*form, "dataform_process.png");
}

// Each kind shows its picture and carries its help context, whose page F1 opens.
TEST_F(DataForm, EachKindShowsItsPictureAndF1OpensThePageOfItsHelpContext)
{
    const testfiles::HelpFolder help;
    struct Case { char kind; int picture; int context; const char* page; };
    const Case cases[] = {{'A', 11, 210, "alternatives"}, {'P', 10, 310, "processes"}, {'I', 16, 310, "processes"},
                          {'C', 12, 411, "categoriesandtotals"}, {'T', 21, 411, "categoriesandtotals"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto form = open(c.kind, 1);
        EXPECT_EQ(imageindex(form.get()), c.picture);
        EXPECT_FALSE(form->windowIcon().isNull());
        EXPECT_EQ(helpcontext(form.get()), c.context);
        project.user.shown.clear();
        QTest::keyClick(form->ItemComboBox, Qt::Key_F1);
        EXPECT_EQ(project.user.texts(ScriptedUiServices::Shown::opened), std::vector<std::string>{help.page(c.page)});
    }
}

// A long text shows its start, not the tail that setText scrolls to.
TEST_F(DataForm, LongTextsShowTheirStartAndNewHasItsHint)
{
    programsettings->viewmode = 2;   // the description with Details
    const std::string longtext(400, 'x');
    processes->items[0].description = "start " + longtext;
    processes->items[1].description = "other " + longtext;
    alternativedata->fmatrix.setelement(2, 1, 1);
    economicflows->items[1].name = "electricity " + longtext;   // in the reference flow's text
    for (const char kind : {'P', 'A'}) {
        SCOPED_TRACE(kind);
        const auto form = open(kind, 1);
        form->resize(600, 400);
        for (QLineEdit* edit : {form->DescriptionEdit, form->FunctionEdit}) {
            if (edit->text().size() < 300) continue;
            EXPECT_EQ(edit->cursorPosition(), 0) << str(edit->text()).substr(0, 20);
        }
        if (kind == 'P') {
            form->NextItemButtonClick();   // another item's text: its start again
            EXPECT_EQ(form->DescriptionEdit->cursorPosition(), 0);
        }
        EXPECT_EQ(str(form->AddItemButton->toolTip()), "Add new item at the end of the list");
    }
}

TEST_F(DataForm, EveryNewEditorStartsItsDetailsFromTheUserLevel)
{
    struct Case { std::uint8_t viewmode; bool client, details; };
    const Case cases[] = {{0, false, false}, {1, false, true}, {1, true, false}, {2, false, true}, {2, true, true}};
    const ScopedValue keep(::showdetails, ::showdetails);
    for (const Case& c : cases) {
        programsettings->viewmode = c.viewmode;
        programsettings->clientedition = c.client;
        ::showdetails = !c.details;
        const TDataForm form;
        EXPECT_EQ(::showdetails, c.details) << int(c.viewmode) << c.client;
    }
}

TEST_F(DataForm, MovingBetweenItemsStopsAtTheEnds)
{
    const auto form = open('P', 3);
    form->NextItemButtonClick();
    EXPECT_EQ(form->processindex, 4);
    EXPECT_FALSE(form->NextItemButton->isEnabled());
    form->NextItemButtonClick();
    EXPECT_EQ(form->processindex, 4);
    form->ItemComboBoxChange(0);
    EXPECT_EQ(form->processindex, 1);
    EXPECT_FALSE(form->PreviousItemButton->isEnabled());
    EXPECT_EQ(str(form->NameEdit->text()), "steel making");
}

TEST_F(DataForm, ButtonsOfLaterPartsStayDisabledUntilWired)
{
    const auto form = open('P', 4);
    for (QWidget* w : {static_cast<QWidget*>(form->AddItemButton), static_cast<QWidget*>(form->CopyItemButton),
                       static_cast<QWidget*>(form->DeleteItemButton), static_cast<QWidget*>(form->PrintButton),
                       static_cast<QWidget*>(form->AllocationButton)})
        EXPECT_FALSE(w->isEnabled());
    form->showpage(form->EconomicInflowsTabSheet);
    form->FormClick();
    EXPECT_FALSE(form->ConnectEconomicInflowButton->isEnabled());
    EXPECT_FALSE(form->EditEconomicInflowButton->isEnabled());

    const ScopedHook wired(setdataformhooks, everyhook());
    form->FormClick();
    EXPECT_TRUE(form->ConnectEconomicInflowButton->isEnabled());
    EXPECT_TRUE(form->EditEconomicInflowButton->isEnabled());
    EXPECT_TRUE(form->AllocationButton->isEnabled());   // two functional flows
    EXPECT_TRUE(form->AddItemButton->isEnabled());
    savescreenshot(*form, "dataform_inflows.png");
}

TEST_F(DataForm, ALockedItemIsShownReadOnly)
{
    const ScopedHook wired(setdataformhooks, everyhook());
    processes->items[0].locked = 1;
    const auto form = open('P', 1);
    EXPECT_TRUE(form->LockedCheckBox->isChecked());
    EXPECT_TRUE(form->NameEdit->isReadOnly());
    EXPECT_TRUE(form->CodeEdit->isReadOnly());
    EXPECT_FALSE(form->UnitComboBox->isEnabled());
    EXPECT_FALSE(form->MetaInformationFormatComboBox->isEnabled());
    EXPECT_FALSE(form->TodayButton->isEnabled());
    form->TodayButtonClick();   // refused also when reached another way
    EXPECT_FALSE(status->modified);
    form->showpage(form->EconomicInflowsTabSheet);
    form->FormClick();
    EXPECT_TRUE(form->EconomicInflowsStringGrid->isEnabled());
    EXPECT_FALSE(form->ConnectEconomicInflowButton->isEnabled());
    EXPECT_FALSE(form->DisconnectEconomicInflowButton->isEnabled());
    EXPECT_FALSE(form->CutInflowCheckBox->isEnabled());

    categories->items[0].locked = 1;
    const auto category = open('C', 1);
    EXPECT_TRUE(category->MetaInformationFormatComboBox->isEnabled());
    category->MetaInformationFormatComboBoxChange(1);   // shown, but the records stay, and the user hears why
    EXPECT_EQ(categories->items[0].metaformat, 0);
    EXPECT_EQ(category->MetaInformationFormatComboBox->currentIndex(), 0);
    EXPECT_EQ(project.user.texts(ScriptedUiServices::Shown::warning),
              std::vector<std::string>{"This item is locked: unlock it to change its meta-information format."});
    category->MetaInformationFormatComboBoxChange(0);   // the format it has: nothing to refuse
    EXPECT_EQ(project.user.texts(ScriptedUiServices::Shown::warning).size(), 1U);
    categories->items[0].locked = 0;
    const ScopedValue projectlock(protection.editcategories, false);
    category->FormClick();
    category->MetaInformationFormatComboBoxChange(2);
    EXPECT_EQ(project.user.texts(ScriptedUiServices::Shown::warning),
              (std::vector<std::string>{"This item is locked: unlock it to change its meta-information format.",
                                        "The project lock does not allow changing this kind of item."}));
    EXPECT_EQ(categories->items[0].metaformat, 0);
    EXPECT_FALSE(status->modified);
}

TEST(DataFormEmpty, AnEmptyListOpensOnTheNamePageWithOnlyNew)
{
    InstalledProject empty;
    const ScopedHook wired(setdataformhooks, everyhook());
    const auto form = open('I', 1);
    EXPECT_TRUE(form->AddItemButton->isEnabled());
    EXPECT_FALSE(form->ItemComboBox->isEnabled());
    EXPECT_FALSE(form->CopyItemButton->isEnabled());
    EXPECT_FALSE(form->PrintButton->isEnabled());
    EXPECT_FALSE(form->PageControl->isEnabled());
    EXPECT_EQ(form->activepage(), form->NameTabSheet);
    EXPECT_FALSE(form->NameEdit->isEnabled());
    EXPECT_EQ(str(form->FunctionEdit->text()), "-");
    QTest::keyClicks(form->ItemComboBox, "p");   // nothing to move to
    EXPECT_EQ(form->industryindex, 1);
}

TEST_F(DataForm, CostsAreShownWholeAndStoredOnlyWhenTheUserEditedThem)
{
    projectdata->financialeconomicflows = true;
    alternatives->items[0].cost = 1234.567F;
    const auto form = open('A', 1);
    ASSERT_TRUE(form->CostsEdit->isVisibleTo(form.get()));
    EXPECT_EQ(str(form->CostsEdit->text()), "1234.567");
    // A visit: in and out again. Nothing is written back, least of all "1.23E3".
    form->CostsEdit->setFocus();
    emit form->CostsEdit->editingFinished();
    EXPECT_FLOAT_EQ(alternatives->items[0].cost, 1234.567F);
    EXPECT_FALSE(status->modified);

    form->CostsEdit->selectAll();
    QTest::keyClicks(form->CostsEdit, "12 EUR");
    form->CostsEditExit();
    EXPECT_FLOAT_EQ(alternatives->items[0].cost, 1234.567F);
    EXPECT_FALSE(form->FormCloseQuery());   // the window stays open with the text selected
    EXPECT_EQ(str(form->CostsEdit->selectedText()), "12 EUR");
    form->CostsEdit->selectAll();
    QTest::keyClicks(form->CostsEdit, "99.5");
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_FLOAT_EQ(alternatives->items[0].cost, 99.5F);

    alternatives->items[1].locked = 1;
    form->NextItemButtonClick();
    QTest::keyClicks(form->CostsEdit, "7");   // read-only: nothing typed
    form->CostsEditExit();
    EXPECT_FLOAT_EQ(alternatives->items[1].cost, 0);
}

// The main window refreshes at every pass of the item editor's refresh.
struct CountingMainWindow : TKAVLAForm {
    int refreshes = 0;
    void FormClick() override
    {
        ++refreshes;
        TKAVLAForm::FormClick();
    }
};

TEST_F(DataForm, SelectingTheFirstRowRunsTheRefreshOnceMoreAtMost)
{
    CountingMainWindow main;
    const auto form = open('P', 1);
    form->showpage(form->EconomicInflowsTabSheet);
    main.refreshes = 0;
    form->FormClick();   // the grid gets its first rows: row 1 is selected, one more pass
    EXPECT_EQ(main.refreshes, 2);
    EXPECT_EQ(selectedflowkind, 'G');
    EXPECT_EQ(selectedflow, 2);
    main.refreshes = 0;
    form->FormClick();
    EXPECT_EQ(main.refreshes, 1);
}

TEST_F(DataForm, ReferenceFlowAndDirectionChooseThePagesOffered)
{
    const auto alternative = open('A', 2);   // one input: scrap to be treated
    EXPECT_TRUE(alternative->ReferenceButtons->button(0)->isChecked());
    EXPECT_TRUE(alternative->pagevisible(alternative->EconomicInflowsTabSheet));
    EXPECT_FALSE(alternative->pagevisible(alternative->EconomicOutflowsTabSheet));
    EXPECT_FALSE(alternative->pagevisible(alternative->EnvironmentalEmissionsTabSheet));
    alternative->NextItemButtonClick();   // steel and electricity: both pages, choice fixed
    EXPECT_TRUE(alternative->ReferenceButtons->button(2)->isChecked());
    EXPECT_FALSE(alternative->ReferenceRadioGroup->isEnabled());
    EXPECT_TRUE(alternative->pagevisible(alternative->EconomicOutflowsTabSheet));
    savescreenshot(*alternative, "dataform_alternative.png");

    const auto category = open('C', 2);   // resource depletion: negative factors only
    EXPECT_TRUE(category->DirectionButtons->button(0)->isChecked());
    EXPECT_FALSE(category->pagevisible(category->EnvironmentalEmissionsTabSheet));
    category->showpage(category->EnvironmentalResourcesTabSheet);
    category->FormClick();
    EXPECT_TRUE(category->pagevisible(category->EnvironmentalEmissionsTabSheet));
    category->DirectionRadioGroupClick(1);   // "Emissions" goes to that page
    EXPECT_EQ(category->activepage(), category->EnvironmentalEmissionsTabSheet);
    EXPECT_EQ(categories->items[1].metaformat, 0);   // choosing a direction changes no data
    EXPECT_FALSE(status->modified);
}

// Regression: the page captions are set again at every refresh, and setting the caption of a
// hidden page brought its access key back: Alt+M in the alternatives opened the hidden emissions
// page, with no tab selected and its Connect live. A hidden page's key is now like any Alt+letter
// that is no access key: it types nothing and beeps. The pages shown still answer theirs.
TEST_F(DataForm, TheAccessKeyOfAHiddenPageOpensNothing)
{
    const auto form = open('A', 2);   // scrap treatment: of the flow pages only the inflows
    form->show();
    QApplication::setActiveWindow(form.get());
    form->NameEdit->setFocus();
    const QString name = form->NameEdit->text();
    const int beeps = project.user.beeps;
    // Emissions, resources, outflows; Connect and Cut off of the hidden pages.
    const Qt::Key hidden[] = {Qt::Key_M, Qt::Key_R, Qt::Key_O, Qt::Key_C};
    for (const Qt::Key key : hidden) {
        SCOPED_TRACE(key);
        QTest::keyClick(form->NameEdit, key, Qt::AltModifier);
        EXPECT_EQ(form->activepage(), form->NameTabSheet);
    }
    EXPECT_EQ(form->NameEdit->text(), name);
    EXPECT_EQ(project.user.beeps, beeps + 4);
    QTest::keyClick(form->NameEdit, Qt::Key_I, Qt::AltModifier);   // "Economic &inflows"
    EXPECT_EQ(form->activepage(), form->EconomicInflowsTabSheet);
    EXPECT_EQ(form->PageControl->currentIndex(), form->PageControl->indexOf(form->EconomicInflowsTabSheet));
}

// Regression: "Single inflow" opens the flow chooser; after its Cancel the editor showed an empty
// grey "Economic inflows" page, which the alternative without flows does not have, until another
// tab was clicked. Cancel changes nothing, in the data or in the window.
TEST_F(DataForm, CancelInTheChooserOfSingleInflowLeavesTheAlternativeAndTheWindowAsTheyWere)
{
    const ScopedHook<DataFormHooks> restore = ScopedHook<DataFormHooks>::adopt(setdataformhooks, dataformhooks());
    installflowconnections();
    alternatives->insertitem(alternatives->count + 1);   // New: no flow yet
    const std::int32_t a = alternatives->count;
    status->modified = false;
    const auto form = open('A', a);
    form->show();
    ASSERT_EQ(form->activepage(), form->NameTabSheet);
    EXPECT_EQ(form->ReferenceButtons->checkedId(), -1);
    bool chooser = false;
    whenmodal([&chooser](QWidget* modal) {
        auto* select = qobject_cast<TSelectFlowForm*>(modal);
        chooser = select != nullptr;
        if (select != nullptr) select->CancelButton->click();
    });
    form->ReferenceButtons->button(0)->click();   // "Single inflow"
    EXPECT_TRUE(chooser);
    EXPECT_EQ(alternativedata->countflows(a), 0);
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(form->activepage(), form->NameTabSheet);
    EXPECT_EQ(form->ReferenceButtons->checkedId(), -1);
    EXPECT_FALSE(form->pagevisible(form->EconomicInflowsTabSheet));
    EXPECT_FALSE(form->pagevisible(form->EconomicOutflowsTabSheet));
    EXPECT_EQ(form->PageControl->currentIndex(), form->PageControl->indexOf(form->NameTabSheet));
}

TEST_F(DataForm, CancellingTheDeletionOfMetaInformationKeepsTheFormat)
{
    processes->newmetainformation(1, metaformat_elcd);
    const auto form = open('P', 1);
    ASSERT_EQ(form->MetaInformationFormatComboBox->currentIndex(), 2);
    project.user.answerbutton(DialogButton::cancel);
    form->MetaInformationFormatComboBoxChange(0);
    EXPECT_EQ(form->MetaInformationFormatComboBox->currentIndex(), 2);
    EXPECT_TRUE(processes->items[0].metainformation2);
}

TEST_F(DataForm, TheInflowsConnectionsHandAProcessBack)
{
    programsettings->viewmode = 2;
    const auto form = open('P', 1);
    whenmodal([](QWidget* modal) {
        auto* tree = qobject_cast<TConnectionsForm*>(modal);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->direction, -1);
        // Root, "upstream", the first flow (electricity), its first producer (the power plant).
        QTreeWidgetItem* root = tree->TreeView->topLevelItem(0);
        root->setExpanded(true);
        QTreeWidgetItem* upstream = root->child(0);
        ASSERT_EQ(str(upstream->text(0)), "upstream");
        upstream->setExpanded(true);
        QTreeWidgetItem* flow = upstream->child(0);
        flow->setExpanded(true);
        tree->TreeViewMouseDown(flow->child(0));
        tree->FormKeyPress('q');
    });
    form->ConnectionsInflowsButtonClick();
    EXPECT_EQ(form->processindex, 2);
    EXPECT_EQ(str(form->NameEdit->text()), "power plant");
}

// The hooks installitemeditor sets, put back as they were when the test ends.
struct InstalledItemEditor {
    static constexpr std::array commands{Cmd::alternativeeditor, Cmd::processeditor, Cmd::industryeditor,
                                         Cmd::categoryeditor, Cmd::interventiontotals};
    std::vector<CommandHook> oldcommands;
    ResultWindowHooks oldresults = setresultwindowhooks({});
    InstalledItemEditor()
    {
        setresultwindowhooks(oldresults);
        for (const Cmd cmd : commands) oldcommands.push_back(setcommandhook(cmd, {}));
        installitemeditor();
    }
    ~InstalledItemEditor()
    {
        setresultwindowhooks(oldresults);
        for (std::size_t k = 0; k < commands.size(); ++k) setcommandhook(commands[k], oldcommands[k]);
    }
};

TEST_F(DataForm, OpensFromItsCommandsAndTheResultWindows)
{
    const InstalledItemEditor installed;
    std::vector<std::pair<char, std::int32_t>> shown;
    const auto record = [&shown](QWidget* modal) {
        auto* form = qobject_cast<TDataForm*>(modal);
        ASSERT_NE(form, nullptr);
        shown.emplace_back(form->kind, form->index());
        form->reject();
    };
    for (const Cmd cmd : InstalledItemEditor::commands) {
        whenmodal(record);
        CommandPreset preset = commandspec(cmd).preset;
        EXPECT_TRUE(runcommandhook(cmd, preset));
    }
    whenmodal(record);
    CommandPreset second = commandspec(Cmd::categoryeditor).preset;
    second.index = 2;   // as the alternative selection's Edit passes the chosen item
    runcommandhook(Cmd::categoryeditor, second);
    EXPECT_EQ(shown, (std::vector<std::pair<char, std::int32_t>>{{'A', 1}, {'P', 1}, {'I', 1}, {'C', 1}, {'T', 1}, {'C', 2}}));
}

// Opening an item of the example project and closing with Esc, without an edit, leaves the
// project unmodified, whatever the kind, the item and the Details state; so does choosing again,
// in a combo, the entry it shows.
TEST(DataFormDemo, OpeningAndClosingWithoutAnEditLeavesTheProjectUnmodified)
{
    InstalledProject installed;
    readproject(KAVLA_TEST_DATA_DIR "/../../examples/demo.lca", false);
    ASSERT_GT(processes->count, 0);
    TKAVLAForm main;
    for (const std::uint8_t viewmode : {0, 2}) {
        programsettings->viewmode = viewmode;
        for (const char kind : {'A', 'P', 'I', 'C', 'T'}) {
            const std::int32_t count = editordetail::withitemlist(kind, [](auto& list) { return list.count; });
            for (std::int32_t item = 1; item <= count; ++item) {
                SCOPED_TRACE(std::string(1, kind) + std::to_string(item) + " viewmode " + std::to_string(viewmode));
                status->modified = false;
                whenmodal([](QWidget* modal) {
                    ASSERT_NE(modal, nullptr);
                    QTest::keyClick(modal, Qt::Key_Escape);
                });
                openitemeditor(kind, item);
                EXPECT_FALSE(status->modified);
            }
        }
    }
    status->modified = false;
    const auto form = open('P', 1);
    for (QComboBox* box : {form->UnitComboBox, form->StageComboBox, form->RegionComboBox})
        emit box->activated(box->currentIndex());   // a slow click on the entry shown
    EXPECT_FALSE(status->modified);
}

TEST(DataFormResults, ResultViewBrowsesColumnsOfTheSolvedAlternative)
{
    ChainProject chain;
    chain.solve();
    projectdata->blockA11 = false;   // whatever the blocks, the view starts on its "All ..." entry
    const auto form = open('2', 0);   // as the result window opens it: all columns
    EXPECT_EQ(form->alternativeindex, 1);
    EXPECT_EQ(str(form->windowTitle()), "Inventory table - process view");
    EXPECT_EQ(str(form->ItemComboBox->itemText(0)), "All processes");
    EXPECT_FALSE(form->pagevisible(form->NameTabSheet));
    EXPECT_FALSE(form->AddItemButton->isVisible());
    EXPECT_EQ(form->activepage(), form->EnvironmentalEmissionsTabSheet);
    EXPECT_EQ(form->EnvironmentalEmissionsStringGrid->celltext(0, 1), "[E1]");
    EXPECT_EQ(str(form->PageControl->tabText(form->PageControl->indexOf(form->EnvironmentalEmissionsTabSheet))),
              "Environmental e&missions (2)");
    QTest::keyClicks(form->ItemComboBox, "s");   // typing does not move a result view
    EXPECT_EQ(form->resultcolumn, 0);
    form->NextItemButtonClick();
    form->NextItemButtonClick();
    EXPECT_EQ(form->resultcolumn, 2);
    EXPECT_FALSE(form->NextItemButton->isEnabled());
    EXPECT_EQ(form->EnvironmentalEmissionsStringGrid->celltext(2, 1), "1");   // 2 x 0.5 kg
    savescreenshot(*form, "dataform_resultview.png");

    // As the result windows' Stage button opens it.
    const InstalledItemEditor installed;
    whenmodal([](QWidget* modal) {
        auto* view = qobject_cast<TDataForm*>(modal);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->kind, '6');
        EXPECT_EQ(view->alternativeindex, 1);
        EXPECT_EQ(view->resultstage, 0);
        EXPECT_EQ(str(view->ItemComboBox->itemText(0)), "All stages");
        view->reject();
    });
    openitemeditorresults('6', 1);
}

}  // namespace
