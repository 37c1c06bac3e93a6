/*
 * Shows and edits one item at a time; kind and the index decide which item, and for some kinds the
 * window is a result view that changes nothing. A typical edit checks editallowed, hands the
 * control's value to a store function and calls FormClick, which reads the model back into the
 * controls. FormClick goes through refreshpass to namepart for the Name page, to gridpart for a
 * flow page or to resultpart for a result view. The global editallowed is set during that refresh
 * and read by the handlers, so a refresh for the present item must come before any edit. Adding,
 * copying, deleting, connecting and similar actions come from the installed DataFormHooks, and the
 * refresh keeps a button disabled while its hook is empty.
 */
#include "editors/dataform.h"

#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "editors/connectionsform.h"
#include "editors/detail/editoritems.h"
#include "editors/itemeditorfields.h"
#include "editors/itemeditorpages.h"
#include "editors/itemeditorresults.h"
#include "model/costs.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "shell/commands.h"
#include "shell/kavlaform.h"
#include "shell/manageitemsform.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/help.h"
#include "toolkit/imagelist.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The set is created at the first call, so hooks can be installed at any point of the program's
// start. Until then its functions are empty, which the callers test for.
DataFormHooks& installedhooks()
{
    static DataFormHooks hooks;
    return hooks;
}

QLineEdit* lineedit(bool readonly = false)
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(readonly);
    return edit;
}

// Sets a text without moving the cursor of an edit the user is typing in. A new text shows its
// start: setText leaves the cursor, and with it the view, at the end of a long one.
void settext(QLineEdit* edit, const std::string& text)
{
    const QString shown = qt(text);
    // The name, description, code, author and date are stored at each keystroke, and the refresh
    // that follows comes back here with the stored text. When it equals the shown one, leaving
    // early keeps the cursor where the user is typing.
    if (edit->text() == shown) return;
    edit->setText(shown);
    edit->setCursorPosition(0);
}

// A position outside the list shows an empty box: with three entries the positions 0 to 2 are
// selected, while 3 and -1 both give -1. Filling changes the current entry, so callers block the
// box's signals first.
void setcombo(QComboBox* box, const std::vector<std::string>& entries, int selected)
{
    fillcombo(box, entries);
    box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : -1);
}

// A radio group shows `choice`, or no choice at all (-1).
void setradio(QButtonGroup* buttons, int choice)
{
    const QSignalBlocker quiet(buttons);
    // An exclusive group does not let its checked button be unchecked, so the choice -1 could not
    // be shown without lifting the rule for a moment.
    buttons->setExclusive(false);
    for (QAbstractButton* b : buttons->buttons()) b->setChecked(buttons->id(b) == choice);
    buttons->setExclusive(true);
}

QFormLayout* formlayoutof(QGroupBox* box)
{
    auto* layout = new QFormLayout(box);
    // The default growth of form fields depends on the platform's style; this makes the edits fill
    // the width on each of them.
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return layout;
}

}  // namespace

// Replaces the whole set and returns the former one, so a caller can put it back later or add one
// hook to it and install it again. A set with only one hook filled would empty the others.
DataFormHooks setdataformhooks(DataFormHooks hooks) { return std::exchange(installedhooks(), std::move(hooks)); }

// This is the live set, which the next setdataformhooks changes under the reference; runhook
// therefore takes a copy.
const DataFormHooks& dataformhooks() { return installedhooks(); }

// --- creation

TDataForm::TDataForm(QWidget* parent) : TZorForm(parent, "Item")
{
    // The controls for all kinds are built here, because the kind is assigned only after
    // construction. FormShow and the refresh then hide what the present kind does not use.
    ItemLabel = new QLabel(qt("&Item"));
    ItemComboBox = new QComboBox;
    ItemComboBox->setMaxVisibleItems(20);
    // A list of every process must not be measured entry by entry.
    ItemComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ItemComboBox->setMinimumContentsLength(40);
    ItemLabel->setBuddy(ItemComboBox);
    NextItemButton = button("Next (&+)", "Select next item");
    PreviousItemButton = button("Previous (&-)", "Select previous item");
    AddItemButton = button("Ne&w", "Add new item at the end of the list");
    CopyItemButton = button("Copy ...", "Copy this item");
    DeleteItemButton = button("Delete", "Delete this item");
    LockedCheckBox = checkbox("Locked", false);
    ItemGroupBox = new QGroupBox(qt("Item"));
    auto* itemgrid = new QGridLayout(ItemGroupBox);
    itemgrid->addWidget(NextItemButton, 0, 0);
    itemgrid->addWidget(PreviousItemButton, 0, 1);
    itemgrid->addWidget(LockedCheckBox, 0, 2);
    itemgrid->addWidget(AddItemButton, 1, 0);
    itemgrid->addWidget(CopyItemButton, 1, 1);
    itemgrid->addWidget(DeleteItemButton, 1, 2);
    AllocationLabel = new QLabel;
    DiagnoseAllocationLabel = new QLabel;
    AllocationButton = button("View", "View or edit the allocation of this process");
    AllocationGroupBox = group("Allocation", {AllocationLabel, DiagnoseAllocationLabel, AllocationButton});
    ForeignCharButton = new QPushButton(this);
    setstandardbutton(ForeignCharButton, buttonrole::foreignchar);
    ForeignCharButton->setVisible(allowforeign);
    StandardGroupBox = group("", {printbutton(), closebutton(), detailsbutton(::showdetails)});

    auto* top = new QHBoxLayout;
    auto* choose = new QVBoxLayout;
    choose->addWidget(ItemLabel);
    choose->addWidget(ItemComboBox);
    choose->addStretch(1);
    top->addLayout(choose, 1);
    top->addWidget(ItemGroupBox);
    top->addWidget(AllocationGroupBox);
    top->addWidget(StandardGroupBox);
    body()->addLayout(top);

    NameTabSheet = addpage("Name e&tc");
    DataPageControl = PageControl;
    EconomicInflowsTabSheet = addpage(flowpagecaption(FlowPage::inflows));
    EconomicOutflowsTabSheet = addpage(flowpagecaption(FlowPage::outflows));
    EnvironmentalResourcesTabSheet = addpage(flowpagecaption(FlowPage::resources));
    EnvironmentalEmissionsTabSheet = addpage(flowpagecaption(FlowPage::emissions));
    // The sheets must exist by now: makenamepage puts its layout on NameTabSheet, and makeflowpage
    // reaches its own sheet through the table in members().
    makenamepage();
    for (const FlowPage page : flowpages) makeflowpage(page);
    showpage(NameTabSheet);
    resize(820, 600);

    onclick(NextItemButton, [this] { NextItemButtonClick(); });
    onclick(PreviousItemButton, [this] { PreviousItemButtonClick(); });
    onclick(AddItemButton, [this] { AddItemButtonClick(); });
    onclick(CopyItemButton, [this] { CopyItemButtonClick(); });
    onclick(DeleteItemButton, [this] { DeleteItemButtonClick(); });
    onclick(LockedCheckBox, [this] { LockedCheckBoxClick(); });
    onclick(AllocationButton, [this] { AllocationButtonClick(); });
    // The signal activated comes only from a choice by the user, so setting the current entry
    // during a refresh does not count as moving to another item.
    connect(ItemComboBox, &QComboBox::activated, this, [this](int i) { guarded([this, i] { ItemComboBoxChange(i); }); });
    ItemComboBox->installEventFilter(
        new KeyFilter(ItemComboBox, [this](char key) { guarded([this, key] { ItemComboBoxKeyPress(key); }); }));

    // Every new item editor starts from the user level.
    const std::uint8_t level = programsettings != nullptr ? programsettings->viewmode : 0;
    const bool client = programsettings != nullptr && programsettings->clientedition;
    ::showdetails = (level == 1 && !client) || level == 2;
}

// Builds the page in two columns for all kinds and wires it; namepagelayout decides later which
// parts are seen. In spite of their names, the handlers ending in Exit for the text fields run at
// each keystroke and those for the boxes at each choice. The costs are the exception and wait
// until editing is finished.
QWidget* TDataForm::makenamepage()
{
    MetaInformationFormatComboBox = combo({"None", "EcoSpold", "ELCD"});
    IDLabel = new QLabel(qt("ID"));
    IDEdit = lineedit(true);
    ViewMetaInformationButton = button("Edit ...", "View or edit the meta-information");
    MetaInformationGroupBox = new QGroupBox(qt("Meta-information"));
    {
        auto* l = formlayoutof(MetaInformationGroupBox);
        l->addRow(qt("Format"), MetaInformationFormatComboBox);
        l->addRow(IDLabel, IDEdit);
        l->addRow(ViewMetaInformationButton);
    }
    NameEdit = lineedit();
    DescriptionLabel = new QLabel(qt("Description"));
    DescriptionEdit = lineedit();
    CodeLabel = new QLabel(qt("Code"));
    CodeEdit = lineedit();
    IdentificationGroupBox = new QGroupBox(qt("Identification"));
    {
        auto* l = formlayoutof(IdentificationGroupBox);
        l->addRow(qt("&Name"), NameEdit);
        l->addRow(DescriptionLabel, DescriptionEdit);
        l->addRow(CodeLabel, CodeEdit);
    }
    UnitComboBox = new QComboBox;
    StageLabel = new QLabel(qt("Stage"));
    StageComboBox = new QComboBox;
    PropertiesGroupBox = new QGroupBox(qt("Properties"));
    {
        auto* l = formlayoutof(PropertiesGroupBox);
        l->addRow(qt("Unit"), UnitComboBox);
        l->addRow(StageLabel, StageComboBox);
    }
    RegionComboBox = new QComboBox;
    PlacementGroupBox = new QGroupBox(qt("Placement"));
    formlayoutof(PlacementGroupBox)->addRow(qt("Region"), RegionComboBox);
    AuthorEdit = lineedit();
    DateEdit = lineedit();
    TodayButton = button("Today", "Set the date to today");
    DefaultAuthorButton = button("Default author", "Set the author to the project's default author");
    DataEntryGroupBox = new QGroupBox(qt("Data entry"));
    {
        auto* l = formlayoutof(DataEntryGroupBox);
        l->addRow(qt("Author"), AuthorEdit);
        l->addRow(qt("Date"), DateEdit);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(TodayButton);
        buttons->addWidget(DefaultAuthorButton);
        buttons->addStretch(1);
        l->addRow(buttons);
    }
    FunctionLabel = new QLabel(qt("Function"));
    FunctionEdit = lineedit(true);
    ValueLabel = new QLabel(qt("Value added"));
    ValueEdit = lineedit(true);
    ValueUnitEdit = lineedit(true);
    BalanceLabel = new QLabel;
    BalanceButton = button("View", "Show the balance per unit");
    BalanceGroupBox = group("Balance", {BalanceLabel, BalanceButton}, true);
    ConnectionsLabel = new QLabel(qt("None"));
    ConnectionsButton = button("View", "Show the connections");
    ConnectionsGroupBox = group("Connections", {ConnectionsLabel, ConnectionsButton}, true);
    DirectionButtons = new QButtonGroup(this);
    DirectionRadioGroup = radiogroup("Direction", {"Resources", "Emissions", "Both"}, DirectionButtons);
    ReferenceButtons = new QButtonGroup(this);
    ReferenceRadioGroup = radiogroup("Reference flow", {"Single inflow", "Single outflow", "Multiple flows"}, ReferenceButtons);
    DiagnosticsGroupBox = new QGroupBox(qt("Diagnostics and settings"));
    {
        auto* l = new QGridLayout(DiagnosticsGroupBox);
        l->addWidget(FunctionLabel, 0, 0);
        l->addWidget(FunctionEdit, 0, 1, 1, 2);
        l->addWidget(ValueLabel, 1, 0);
        l->addWidget(ValueEdit, 1, 1);
        l->addWidget(ValueUnitEdit, 1, 2);
        l->addWidget(BalanceGroupBox, 2, 0, 1, 3);
        l->addWidget(ConnectionsGroupBox, 3, 0, 1, 3);
        l->addWidget(DirectionRadioGroup, 4, 0, 1, 3);
        l->addWidget(ReferenceRadioGroup, 5, 0, 1, 3);
    }
    CostsEdit = lineedit();
    CostsUnitEdit = lineedit(true);
    FinancialInformationGroupBox = group("Financial information (costs)", {CostsEdit, CostsUnitEdit}, true);
    SelectAlternativeCheckBox = checkbox("Se&lect this alternative", false);
    ReferenceAlternativeCheckBox = checkbox("Select as re&ference alternative", false);

    auto* left = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(IdentificationGroupBox), static_cast<QWidget*>(PropertiesGroupBox),
                       static_cast<QWidget*>(PlacementGroupBox), static_cast<QWidget*>(DataEntryGroupBox)})
        left->addWidget(w);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(MetaInformationGroupBox), static_cast<QWidget*>(DiagnosticsGroupBox),
                       static_cast<QWidget*>(FinancialInformationGroupBox),
                       static_cast<QWidget*>(SelectAlternativeCheckBox),
                       static_cast<QWidget*>(ReferenceAlternativeCheckBox)})
        right->addWidget(w);
    right->addStretch(1);
    right->addWidget(ForeignCharButton, 0, Qt::AlignRight);
    auto* columns = new QHBoxLayout(NameTabSheet);
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    // Only what the user does is an edit: filling a control emits none of these.
    const auto onedit = [this](QLineEdit* edit, void (TDataForm::*handler)()) {
        connect(edit, &QLineEdit::textEdited, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    onedit(NameEdit, &TDataForm::NameEditExit);
    onedit(DescriptionEdit, &TDataForm::DescriptionEditExit);
    onedit(AuthorEdit, &TDataForm::AuthorEditExit);
    onedit(DateEdit, &TDataForm::DateEditExit);
    onedit(CodeEdit, &TDataForm::CodeEditExit);
    const auto onchoice = [this](QComboBox* box, void (TDataForm::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    onchoice(UnitComboBox, &TDataForm::UnitComboBoxExit);
    onchoice(StageComboBox, &TDataForm::StageComboBoxExit);
    onchoice(RegionComboBox, &TDataForm::RegionComboBoxExit);
    connect(MetaInformationFormatComboBox, &QComboBox::activated, this,
            [this](int i) { guarded([this, i] { MetaInformationFormatComboBoxChange(i); }); });
    connect(ReferenceButtons, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([this, id] { ReferenceRadioGroupClick(id); }); });
    connect(DirectionButtons, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([this, id] { DirectionRadioGroupClick(id); }); });
    // Typing only raises the flag, since a half-typed number need not be one that can be stored.
    // While the flag is up namepart leaves the text alone, and CostsEditExit or FormCloseQuery
    // stores it.
    connect(CostsEdit, &QLineEdit::textEdited, this, [this] { m_costsedited = true; });
    connect(CostsEdit, &QLineEdit::editingFinished, this, [this] { guarded([this] { CostsEditExit(); }); });
    onclick(TodayButton, [this] { TodayButtonClick(); });
    onclick(DefaultAuthorButton, [this] { DefaultAuthorButtonClick(); });
    onclick(ViewMetaInformationButton, [this] { ViewMetaInformationButtonClick(); });
    onclick(BalanceButton, [this] { BalanceButtonClick(); });
    onclick(ConnectionsButton, [this] { ConnectionsButtonClick(); });
    // The hook is called without a test, and calling an empty std::function throws. What prevents
    // that is itempart, which keeps this box and the next one disabled while their hooks are
    // empty.
    onclick(SelectAlternativeCheckBox, [this] { runhook([this](const DataFormHooks& h) { h.selectalternative(*this); }); });
    onclick(ReferenceAlternativeCheckBox,
            [this] { runhook([this](const DataFormHooks& h) { h.referencealternative(*this); }); });
    return NameTabSheet;
}

namespace {

// Where each flow page keeps its controls among the window's members.
struct FlowPageMembers {
    // These are pointers to members and not to controls, so they belong to no particular window:
    // one table serves all windows, and this->*m.grid gives the grid of the window at hand.
    QWidget* TDataForm::*sheet;
    StringGrid* TDataForm::*grid;
    QGroupBox* TDataForm::*buttons;
    QPushButton* TDataForm::*connect;
    QPushButton* TDataForm::*disconnect;
    QPushButton* TDataForm::*edit;
    QPushButton* TDataForm::*flip;
    QPushButton* TDataForm::*transfer;
    QCheckBox* TDataForm::*cutoff;           // the economic pages alone
    QPushButton* TDataForm::*connections;
};

// The rows must stand in the order in which at() numbers the pages. The two environmental rows
// have null for the cut-off box and the Connections button, so these two must be tested before
// they are applied to a window.
const FlowPageMembers& members(FlowPage page)
{
    using F = TDataForm;
    static const std::array<FlowPageMembers, 4> table{{
        {&F::EconomicInflowsTabSheet, &F::EconomicInflowsStringGrid, &F::EconomicInflowGroupBox,
         &F::ConnectEconomicInflowButton, &F::DisconnectEconomicInflowButton, &F::EditEconomicInflowButton,
         &F::FlipEconomicInflowButton, &F::TransferEconomicInflowButton, &F::CutInflowCheckBox,
         &F::ConnectionsInflowsButton},
        {&F::EconomicOutflowsTabSheet, &F::EconomicOutflowsStringGrid, &F::EconomicOutflowGroupBox,
         &F::ConnectEconomicOutflowButton, &F::DisconnectEconomicOutflowButton, &F::EditEconomicOutflowButton,
         &F::FlipEconomicOutflowButton, &F::TransferEconomicOutflowButton, &F::CutOutflowCheckBox,
         &F::ConnectionsOutflowsButton},
        {&F::EnvironmentalResourcesTabSheet, &F::EnvironmentalResourcesStringGrid, &F::EnvironmentalResourceGroupBox,
         &F::ConnectEnvironmentalResourceButton, &F::DisconnectEnvironmentalResourceButton,
         &F::EditEnvironmentalResourceButton, &F::FlipEnvironmentalResourceButton,
         &F::TransferEnvironmentalResourceButton, nullptr, nullptr},
        {&F::EnvironmentalEmissionsTabSheet, &F::EnvironmentalEmissionsStringGrid, &F::EnvironmentalEmissionGroupBox,
         &F::ConnectEnvironmentalEmissionButton, &F::DisconnectEnvironmentalEmissionButton,
         &F::EditEnvironmentalEmissionButton, &F::FlipEnvironmentalEmissionButton,
         &F::TransferEnvironmentalEmissionButton, nullptr, nullptr},
    }};
    return table[at(page)];
}

}  // namespace

// Builds any of the four pages with the same code: members(page) tells in which named members the
// new controls are kept. The sheet itself must have been added before. The economic pages get two
// more controls, the cut-off box and the Connections button.
void TDataForm::makeflowpage(FlowPage page)
{
    const FlowPageMembers& m = members(page);
    const bool economic = economicpage(page);
    StringGrid* grid = this->*m.grid = resultgrid();
    this->*m.connect = button("&Connect", "Connect a flow to this item");
    this->*m.disconnect = button("&Disconnect", "Disconnect the selected flow");
    this->*m.edit = button("&Edit coef.", "Edit the coefficient of the selected flow");
    this->*m.flip = button("Flip direction", "Move the selected flow to the other page");
    this->*m.transfer = button("Transfer", "Transfer the selected flow to another item");
    this->*m.buttons = group(economic ? "Econ. flow" : "Env. flow",
                             {this->*m.connect, this->*m.disconnect, this->*m.edit, this->*m.flip, this->*m.transfer});
    // On the environmental pages these two member pointers are null and must not be applied to the
    // window.
    if (economic) {
        this->*m.cutoff = checkbox("&Cut off", false);
        QPushButton* connections = this->*m.connections =
            button("Connections", "Show the processes connected through these flows");
        (this->*m.buttons)->layout()->addWidget(this->*m.cutoff);
        (this->*m.buttons)->layout()->addWidget(connections);
        // The Connections button calls the window's own method and not a hook, so it is left out
        // of the wiring below.
        onclick(connections, [this, page] {
            page == FlowPage::inflows ? ConnectionsInflowsButtonClick() : ConnectionsOutflowsButtonClick();
        });
    }
    sidelayout(this->*m.sheet, nullptr, grid, {this->*m.buttons});
    connectgrid(grid);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, page, grid](const QModelIndex& current) {
                // An invalid index means that no row is current any more; the remembered row is
                // kept for the next refresh.
                if (!current.isValid()) return;
                // m_currentrow counts the heading as row 0. With the header visible the model's
                // row 0 is the first data row, so 1 is added: model row 2 becomes 3. With the
                // header hidden the model's number is taken as it is.
                m_currentrow[at(page)] = current.row() + (grid->horizontalHeader()->isHidden() ? 0 : 1);
                guarded([this, page] { FlowStringGridClick(page); });
            });
    // The buttons of the flow connections, through their hooks; off until a refresh finds them wired.
    const FlowPageControls c = flowpage(page);
    // Takes a pointer to the member of DataFormHooks, not the function in it, so a click runs the
    // hook installed at that moment even when it was set after this window was built.
    const auto wire = [this, page](QAbstractButton* b, std::function<void(TDataForm&, FlowPage)> DataFormHooks::*hook) {
        b->setEnabled(false);
        onclick(b, [this, page, hook] { runhook([this, page, hook](const DataFormHooks& h) { (h.*hook)(*this, page); }); });
    };
    wire(c.connect, &DataFormHooks::connect);
    wire(c.disconnect, &DataFormHooks::disconnect);
    wire(c.edit, &DataFormHooks::editcoefficient);
    wire(c.flip, &DataFormHooks::flip);
    wire(c.transfer, &DataFormHooks::transfer);
    if (c.cutoff != nullptr) wire(c.cutoff, &DataFormHooks::cutoff);
}

// Collects the controls of one page so that the other methods need no case for each page. It may
// be called only after makeflowpage has filled the members. The cut-off box and the Connections
// button are null on the environmental pages, and callers test them before use.
TDataForm::FlowPageControls TDataForm::flowpage(FlowPage page) const
{
    const FlowPageMembers& m = members(page);
    return {this->*m.sheet,
            this->*m.grid,
            this->*m.buttons,
            this->*m.connect,
            this->*m.disconnect,
            this->*m.edit,
            this->*m.flip,
            this->*m.transfer,
            m.cutoff != nullptr ? this->*m.cutoff : nullptr,
            m.connections != nullptr ? this->*m.connections : nullptr};
}

// No value means that none of the flow pages is in front; refreshpass then fills the Name page.
std::optional<FlowPage> TDataForm::activeflowpage() const
{
    for (const FlowPage page : flowpages)
        if (activepage() == flowpage(page).sheet) return page;
    return std::nullopt;
}

// --- showing

void TDataForm::FormShow()
{
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    const KindTexts texts = kindtexts(kind);
    sethelpcontext(this, texts.helpcontext);
    ItemGroupBox->setTitle(qt(texts.itemgroup));
    ItemLabel->setText(qt(texts.itemlabel));
    // A result view loses the controls that change items and all the buttons beside its grids, and
    // keeps moving, printing and the details switch.
    if (isresultview(kind)) {
        setWindowTitle(qt(texts.caption));
        for (QWidget* w : {static_cast<QWidget*>(AddItemButton), static_cast<QWidget*>(CopyItemButton),
                           static_cast<QWidget*>(DeleteItemButton), static_cast<QWidget*>(LockedCheckBox),
                           static_cast<QWidget*>(AllocationGroupBox)})
            w->hide();
        for (const FlowPage page : flowpages) flowpage(page).buttons->hide();
        // The emissions page is brought to the front before the Name page is hidden, so the page
        // in front is not one that has just disappeared.
        showpage(EnvironmentalEmissionsTabSheet);
        setpagevisible(NameTabSheet, false);
    } else {
        // Alternatives ('A') have only the economic pages, processes ('P') all four. Kind 'I' has
        // all four as well, but its outflows only when one of the three blocks is in use. Any
        // other editable kind has only the environmental pages. itempart and namepart can change
        // this again through their page visibility.
        const bool economic = kind == 'A' || kind == 'P' || kind == 'I';
        const bool environmental = kind != 'A';
        setpagevisible(EconomicInflowsTabSheet, economic);
        setpagevisible(EconomicOutflowsTabSheet,
                       kind == 'I' ? projectdata->blockA12 || projectdata->blockA21 || projectdata->blockA22 : economic);
        setpagevisible(EnvironmentalResourcesTabSheet, environmental);
        setpagevisible(EnvironmentalEmissionsTabSheet, environmental);
    }
    FormClick();
}

// --- the refresh

void TDataForm::FormClick()
{
    // A grid that gets its first row selects it and the refresh runs once more; the second pass
    // finds the row selected, so there is never a third.
    for (int pass = 0; pass < 2; ++pass)
        if (!refresh()) break;
}

// A result of true tells FormClick that a grid has just got its first selected row and that one
// more pass is needed. The access keys are settled after the pass, because the pass sets the
// captions.
bool TDataForm::refresh()
{
    const bool again = refreshpass();
    hiddenpageskeys();
    return again;
}

void TDataForm::hiddenpageskeys()
{
    // A hidden page keeps its access key live once its caption is set again (the counts are, at
    // every refresh): Alt+M in the alternatives opened the hidden emissions page, with no tab
    // selected and its Connect live. A page that is not offered takes no key: the key then falls
    // to the rule for every Alt+letter that is no access key, which types nothing and beeps.
    const QSignalBlocker quiet(PageControl);
    for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabEnabled(i, PageControl->isTabVisible(i));
}

// The main window is refreshed first when there is one. keepinlist comes before the parts that
// read the current item. The plain captions set here are then replaced by those that itempart or
// resultpart works out. The active page is asked for only after itempart, which may hide pages or
// go back to the Name page when there are no items.
bool TDataForm::refreshpass()
{
    if (KAVLAForm != nullptr) KAVLAForm->FormClick();
    keepinlist(*this);
    applydetails();
    for (const FlowPage page : flowpages)
        PageControl->setTabText(PageControl->indexOf(flowpage(page).sheet), qt(flowpagecaption(page)));
    if (isresultview(kind)) return resultpart();
    itempart();
    const std::optional<FlowPage> page = activeflowpage();
    if (!page) {
        namepart();
        return false;
    }
    return gridpart(*page);
}

// Runs before itempart, which settles the parts that depend on the kind. The cut-off box follows
// the same switch as Flip and Transfer and is skipped on the environmental pages, which have none.
void TDataForm::applydetails()
{
    const DetailsLayout layout = detailslayout(showdetails(), isresultview(kind));
    CopyItemButton->setVisible(layout.copyandlocked);
    LockedCheckBox->setVisible(layout.copyandlocked);
    for (const FlowPage page : flowpages) {
        const FlowPageControls c = flowpage(page);
        c.flip->setVisible(layout.flipandtransfer);
        c.transfer->setVisible(layout.flipandtransfer);
        if (c.cutoff != nullptr) c.cutoff->setVisible(layout.flipandtransfer);
    }
    DescriptionLabel->setVisible(layout.description);
    DescriptionEdit->setVisible(layout.description);
    DataEntryGroupBox->setVisible(layout.description);
}

// The list is rebuilt only when it was marked stale or when the kind or the number of items
// differs from the last filling, since a list of all processes is long. A new name alone changes
// none of these, so code that renames an item must call renamecomboentry or set m_combostale.
void TDataForm::fillitemcombo()
{
    const std::int32_t count = itemcount(kind);
    if (m_combostale || m_combokind != kind || m_combocount != count) {
        fillcombo(ItemComboBox, itemcomboentries(kind));
        m_combostale = false;
        m_combokind = kind;
        m_combocount = count;
    }
    const QSignalBlocker quiet(ItemComboBox);
    // A result view's index is already a position in the list. The other kinds count their items
    // from 1, so item 5 is entry 4, and item 0, no item, becomes -1 and leaves the box empty.
    const int selected = isresultview(kind) ? index() : currentitem(*this) - 1;
    ItemComboBox->setCurrentIndex(selected < ItemComboBox->count() ? selected : -1);
}

// Sets what does not depend on the page in front: caption, visible groups, item list, buttons and
// tabs. Most action buttons need two things, the leave given by the ItemPart and an installed
// hook. The permission it puts in editallowed is provisional, as namepart or gridpart replaces it
// in the same pass.
void TDataForm::itempart()
{
    const ItemPart part = builditempart(*this, ::showdetails);
    const NamePageLayout layout = namepagelayout(kind, ::showdetails);
    const DataFormHooks& hooks = dataformhooks();
    setwindowimage(this, kindtexts(kind).image);
    setWindowTitle(qt(part.caption));
    ::editallowed = part.permission;

    // What the kind shows on the Name page and beside the grids.
    CodeLabel->setVisible(layout.code);
    CodeEdit->setVisible(layout.code);
    IDLabel->setVisible(layout.id);
    IDEdit->setVisible(layout.id);
    PropertiesGroupBox->setVisible(layout.properties);
    StageLabel->setVisible(layout.stage);
    StageComboBox->setVisible(layout.stage);
    PlacementGroupBox->setVisible(layout.placement);
    MetaInformationGroupBox->setVisible(layout.metainformation);
    DiagnosticsGroupBox->setVisible(layout.diagnostics);
    FunctionLabel->setVisible(layout.function);
    FunctionEdit->setVisible(layout.function);
    FunctionLabel->setText(qt(layout.functioncaption));
    ValueLabel->setVisible(layout.valueadded);
    ValueEdit->setVisible(layout.valueadded);
    ValueUnitEdit->setVisible(layout.valueadded);
    BalanceGroupBox->setVisible(layout.balance);
    ConnectionsGroupBox->setVisible(layout.connections);
    DirectionRadioGroup->setVisible(layout.direction);
    ReferenceRadioGroup->setVisible(layout.reference);
    FinancialInformationGroupBox->setVisible(layout.financial);
    SelectAlternativeCheckBox->setVisible(layout.alternativeboxes);
    ReferenceAlternativeCheckBox->setVisible(layout.alternativeboxes);
    ConnectionsInflowsButton->setVisible(layout.connectionsbuttons);
    ConnectionsOutflowsButton->setVisible(layout.connectionsbuttons);
    ConnectionsInflowsButton->setEnabled(part.hasitems);
    ConnectionsOutflowsButton->setEnabled(part.hasitems);

    fillitemcombo();
    ItemLabel->setEnabled(part.hasitems);
    ItemComboBox->setEnabled(part.hasitems);
    NextItemButton->setEnabled(part.next);
    PreviousItemButton->setEnabled(part.previous);
    AddItemButton->setEnabled(part.newitem && hooks.newitem);
    CopyItemButton->setEnabled(part.copy && hooks.copyitem);
    DeleteItemButton->setEnabled(part.remove && hooks.deleteitem);
    {
        // namepart and gridpart derive editallowed from this box, so it has to be set before they
        // run. The signals are blocked so that showing the lock does not switch it.
        const QSignalBlocker quiet(LockedCheckBox);
        LockedCheckBox->setEnabled(part.lockedenabled);
        LockedCheckBox->setChecked(part.lockedchecked);
    }
    PrintButton->setEnabled(part.print && hooks.print);
    PageControl->setEnabled(part.hasitems);
    // With no items the Name page comes to the front. refreshpass then finds no active flow page
    // and runs namepart, which disables the fields.
    if (!part.hasitems) showpage(NameTabSheet);
    {
        const QSignalBlocker quietselect(SelectAlternativeCheckBox);
        const QSignalBlocker quietreference(ReferenceAlternativeCheckBox);
        SelectAlternativeCheckBox->setEnabled(part.selectalternativeenabled && hooks.selectalternative);
        SelectAlternativeCheckBox->setChecked(part.selectalternativechecked);
        ReferenceAlternativeCheckBox->setEnabled(part.referencealternativeenabled && hooks.referencealternative);
        ReferenceAlternativeCheckBox->setChecked(part.referencealternativechecked);
    }
    // Only processes have an allocation, so for another kind the group stays hidden whatever the
    // part says.
    AllocationGroupBox->setVisible(kind == 'P' && part.allocationgroup);
    AllocationLabel->setText(qt(part.allocationlabel));
    DiagnoseAllocationLabel->setText(qt(part.diagnoseallocationlabel));
    AllocationButton->setEnabled(part.allocationbutton && hooks.allocation);
    for (const FlowPage page : flowpages)
        PageControl->setTabText(PageControl->indexOf(flowpage(page).sheet), qt(part.pagecaptions[at(page)]));
    // Comes after the captions, because giving a hidden tab a caption makes its access key live
    // again and applypages ends by switching such tabs off.
    applypages(part.pagevisible);
}

// An entry without a value leaves its page as it is; only entries that hold true or false are
// applied. The access keys are settled here as well, because ReferenceRadioGroupClick can change
// the pages and return without a refresh.
void TDataForm::applypages(const PageVisibility& visible)
{
    for (const FlowPage page : flowpages)
        if (visible[at(page)]) setpagevisible(flowpage(page).sheet, *visible[at(page)]);
    hiddenpageskeys();
}

// Copies the texts, choices and permissions worked out by buildnamepage into the controls. What
// may be edited is taken from the Locked box, which itempart has just set. Groups that the kind
// does not show are filled all the same, as their visibility is settled elsewhere.
void TDataForm::namepart()
{
    ::editallowed = !LockedCheckBox->isChecked();
    const bool allowed = ::editallowed;
    const NamePage page = buildnamepage(*this, allowed);
    const bool has = page.hasitems;
    // The array lives until the end of the method, so refilling the four boxes and setting their
    // entries sends no signals on the way.
    const QSignalBlocker quiet[]{QSignalBlocker(UnitComboBox), QSignalBlocker(StageComboBox),
                                 QSignalBlocker(RegionComboBox), QSignalBlocker(MetaInformationFormatComboBox)};
    // A locked item's fields stay enabled but read-only, so their texts can still be selected and
    // copied. Without an item, or when the field itself is switched off, they are disabled.
    const auto field = [has, allowed](QLineEdit* edit, const std::string& text, bool enabled = true) {
        settext(edit, text);
        edit->setEnabled(has && enabled);
        edit->setReadOnly(!allowed || !enabled);
    };
    field(NameEdit, page.name, page.nameenabled);
    field(DescriptionEdit, page.description);
    field(CodeEdit, page.code);
    field(AuthorEdit, page.author);
    field(DateEdit, page.date);
    settext(IDEdit, page.id);
    IDEdit->setEnabled(has);
    setcombo(UnitComboBox, page.units, page.unit);
    setcombo(StageComboBox, page.stages, page.stage);
    setcombo(RegionComboBox, page.regions, page.region);
    for (QComboBox* box : {UnitComboBox, StageComboBox, RegionComboBox}) box->setEnabled(has && allowed);
    MetaInformationFormatComboBox->setCurrentIndex(page.metaformat);
    MetaInformationFormatComboBox->setEnabled(has && page.metaformatenabled);
    ViewMetaInformationButton->setEnabled(has && page.metaeditenabled && dataformhooks().viewmetainformation);
    // A cost that has been typed but not stored is left as it is, since any refresh in between
    // would overwrite it with the old amount. For this reason the methods that move to another
    // item lower the flag first.
    if (!m_costsedited) settext(CostsEdit, page.costs);
    CostsEdit->setEnabled(has);
    CostsEdit->setReadOnly(!allowed);
    settext(CostsUnitEdit, page.costsunit);
    for (QWidget* w : {static_cast<QWidget*>(TodayButton), static_cast<QWidget*>(DefaultAuthorButton),
                       static_cast<QWidget*>(ForeignCharButton)})
        w->setEnabled(has && allowed);
    settext(FunctionEdit, page.function);
    settext(ValueEdit, page.valueadded);
    settext(ValueUnitEdit, page.valueaddedunit);
    BalanceLabel->setText(qt(page.balance));
    BalanceButton->setEnabled(page.balanceview);
    // Kind 'I' keeps the text the label was created with.
    if (kind != 'I') ConnectionsLabel->setText(qt(page.connections));
    ConnectionsButton->setEnabled(page.connectionsview);
    // Both radio groups are set from the model at each refresh, so a choice that led to no change
    // goes back to what the item has.
    setradio(ReferenceButtons, page.reference);
    ReferenceRadioGroup->setEnabled(page.referenceenabled);
    setradio(DirectionButtons, page.direction);
    DirectionRadioGroup->setEnabled(page.directionenabled);
    applypages(page.pagevisible);
}

// Fills a page's grid and keeps its selected row where possible. With a table of 4 rows there are
// 3 data rows: a remembered row 7 becomes 3, a remembered 0 becomes 1. Only this last case returns
// true, to ask for another pass. A table without data rows sets the remembered row to 0 and
// returns false.
bool TDataForm::showflowgrid(FlowPage page, GridData table)
{
    int& row = m_currentrow[at(page)];
    const int datarows = table.RowCount() - 1;
    bool first = false;
    if (datarows <= 0) {
        row = 0;
    } else if (row < 1) {
        row = 1;
        first = true;
    } else {
        row = std::min(row, datarows);
    }
    // The grid's own row is at least 1 even without data, while the remembered row stays 0; the
    // other methods go by the latter to tell whether anything is selected.
    table.Row = std::max(row, 1);
    table.Col = 1;
    StringGrid* grid = flowpage(page).grid;
    {
        // Filling the grid moves its current row. Were the signal let through, it would overwrite
        // m_currentrow and run FlowStringGridClick in the middle of the filling; the callers run
        // that method themselves once the table is in place.
        const QSignalBlocker quiet(grid->selectionModel());
        grid->setData(std::move(table));
        if (programsettings->autowidth) formatgrid(grid, gridflag::fitwidths);
        if (row > 0) grid->selectcurrent();
    }
    return first;
}

// Disconnect, Flip, Transfer and Edit need a selected row, while Connect must also work on an
// empty page. All of them need editallowed and their hook, so editallowed has to be up to date
// before the call.
void TDataForm::enablepagebuttons(FlowPage page, bool rows)
{
    const DataFormHooks& hooks = dataformhooks();
    const FlowPageControls c = flowpage(page);
    const bool allowed = ::editallowed;
    c.disconnect->setEnabled(allowed && rows && hooks.disconnect);
    c.flip->setEnabled(allowed && rows && hooks.flip);
    c.transfer->setEnabled(allowed && rows && hooks.transfer);
    c.edit->setEnabled(allowed && rows && hooks.editcoefficient);
    bool connectable = allowed && hooks.connect;
    // An alternative with one reference flow takes no second one on either page.
    const std::int32_t item = currentitem(*this);
    // countflows is asked for the alternative as a whole, so one connected outflow also disables
    // Connect on the inflows page.
    if (kind == 'A' && economicpage(page) && item != 0 && alternativereference(item) != referencechoice::multipleflows &&
        alternativedata->countflows(item) > 0)
        connectable = false;
    c.connect->setEnabled(connectable);
    if (c.cutoff != nullptr) {
        const QSignalBlocker quiet(c.cutoff);
        // This is only the first answer: FlowStringGridClick, which gridpart calls next, sets the
        // box again by the flow in the selected row.
        c.cutoff->setEnabled(allowed && hooks.cutoff);
        if (!rows) {
            c.cutoff->setEnabled(false);
            c.cutoff->setChecked(false);
        }
    }
}

// showflowgrid comes first because it settles the remembered row, which tells enablepagebuttons
// whether there are rows and FlowStringGridClick which flow is selected. That last call is needed
// because the grid was filled with its signals blocked. With no current item the page is left
// alone.
bool TDataForm::gridpart(FlowPage page)
{
    const std::int32_t item = currentitem(*this);
    if (item == 0) return false;
    const bool first = showflowgrid(page, build_flow_page(kind, item, page, flowpagestyle(::showdetails)));
    ::editallowed = !LockedCheckBox->isChecked();
    enablepagebuttons(page, m_currentrow[at(page)] > 0);
    FlowStringGridClick(page);
    return first;
}

// Moving, printing and captions are refreshed even when nothing has been calculated, in which case
// the amounts stay empty. A grid is built only for a solved result and an active flow page.
bool TDataForm::resultpart()
{
    ::editallowed = false;   // a result view changes nothing
    fillitemcombo();
    ResultAmounts amounts;
    // The pointers are tested before solved is read, as either can be null before a calculation.
    const bool solved = trans != nullptr && results != nullptr && results->solved != 0;
    if (solved) amounts = resultamounts(*trans, *results, kind, index());
    const ResultItemPart part = buildresultitempart(*this, amounts, programsettings->includesizes);
    NextItemButton->setEnabled(part.next);
    PreviousItemButton->setEnabled(part.previous);
    PrintButton->setEnabled(dataformhooks().print != nullptr);
    for (const FlowPage page : flowpages)
        PageControl->setTabText(PageControl->indexOf(flowpage(page).sheet), qt(part.pagecaptions[at(page)]));
    const std::optional<FlowPage> page = activeflowpage();
    if (!page || !solved) return false;
    const bool first =
        showflowgrid(*page, build_result_page(*trans, *results, amounts, kind, *page, flowpagestyle(::showdetails)));
    FlowStringGridClick(*page);
    return first;
}

// Takes the selected flow's kind, number and suffix from the label in column 0 and keeps them in
// the window for actions on that flow. With no valid row the label stays at its initial values, so
// the selection of the row before does not linger. It runs both when the user changes the row and
// at the end of a refresh.
void TDataForm::FlowStringGridClick(FlowPage page)
{
    const FlowPageControls c = flowpage(page);
    const int row = m_currentrow[at(page)];
    Titemlabel label;
    if (row >= 1 && row < c.grid->gridrows()) parseitemlabel(c.grid->celltext(0, row), label);
    selectedflowkind = label.kind;
    selectedflow = label.number;
    selectedflowsuffix = label.suffix;
    // The environmental pages have no cut-off box, and a result view hides it with its group, so
    // both are done here.
    if (c.cutoff == nullptr || isresultview(kind)) return;
    const CutOffBox box = cutoffbox(kind, label.kind, label.number, ::editallowed);
    // Showing the state of the flow in a new row must not count as switching its cut-off.
    const QSignalBlocker quiet(c.cutoff);
    c.cutoff->setEnabled(box.enabled && dataformhooks().cutoff);
    c.cutoff->setChecked(box.checked);
}

// --- moving between items

void TDataForm::ItemComboBoxChange(int position)
{
    selectcomboentry(*this, position);
    // Lowering the flag lets namepart show the cost of the new item; otherwise the text typed for
    // the old one would stay in the field and could be stored in the new item.
    m_costsedited = false;
    FormClick();
}

// The index is compared before and after, because many keys move nowhere. Those must not drop a
// cost being typed or start a refresh.
void TDataForm::ItemComboBoxKeyPress(char key)
{
    const int before = index();
    itemcombokey(*this, ItemComboBox->currentIndex(), ItemComboBox->count(), key);
    if (index() == before) return;
    m_costsedited = false;
    FormClick();
}

void TDataForm::NextItemButtonClick()
{
    nextitem(*this);
    m_costsedited = false;
    FormClick();
}

void TDataForm::PreviousItemButtonClick()
{
    previousitem(*this);
    m_costsedited = false;
    FormClick();
}

// --- the fields

void TDataForm::renamecomboentry()
{
    // Changes the one entry, since fillitemcombo would not notice a new name while the number of
    // items stays the same. Item 5 is entry 4. An item outside the list, such as 0, is skipped.
    const std::int32_t item = currentitem(*this);
    if (item >= 1 && item <= ItemComboBox->count())
        ItemComboBox->setItemText(item - 1, qt(itemdisplayname(kind, item)));
}

// The common way for the text fields. The list of items is touched only when storetextfield
// reports success and the field is the name, the one among them that the list shows. The refresh
// follows in either case and brings the caption and the other fields in line with the model.
void TDataForm::storefield(TextField field, const QLineEdit* edit)
{
    if (!::editallowed) return;
    if (storetextfield(*this, field, str(edit->text())) && field == TextField::name) renamecomboentry();
    FormClick();
}

void TDataForm::NameEditExit() { storefield(TextField::name, NameEdit); }
void TDataForm::DescriptionEditExit() { storefield(TextField::description, DescriptionEdit); }
void TDataForm::AuthorEditExit() { storefield(TextField::author, AuthorEdit); }
void TDataForm::DateEditExit() { storefield(TextField::date, DateEdit); }
void TDataForm::CodeEditExit() { storefield(TextField::code, CodeEdit); }

void TDataForm::UnitComboBoxExit()
{
    if (!::editallowed) return;
    // The position is handed over and not the text. It counts within the list that namepart put in
    // the box, so the box must not be refilled between the choice and this call.
    storeunit(*this, UnitComboBox->currentIndex());
    FormClick();
}

void TDataForm::StageComboBoxExit()
{
    if (!::editallowed) return;
    storestage(*this, StageComboBox->currentIndex());
    FormClick();
}

void TDataForm::RegionComboBoxExit()
{
    if (!::editallowed) return;
    // The region is part of the shown name.
    if (storeregion(*this, RegionComboBox->currentIndex())) renamecomboentry();
    FormClick();
}

void TDataForm::TodayButtonClick()
{
    if (!::editallowed) return;
    // The date goes to the model and not to DateEdit; the refresh then brings it into the field,
    // so there is one way by which the field gets its text.
    storetextfield(*this, TextField::date, todaytext());
    FormClick();
}

void TDataForm::DefaultAuthorButtonClick()
{
    if (!::editallowed) return;
    storetextfield(*this, TextField::author, projectdata->defaultauthor);
    FormClick();
}

// The click has already turned the box, but the box does not decide: the item's own lock is
// toggled, and the refresh sets the box from the model. Where the kind may not be edited nothing
// is toggled, and the refresh turns the box back.
void TDataForm::LockedCheckBoxClick()
{
    // The box is offered only where the project lock allows editing the kind.
    if (editordetail::kindpermission(kind)) toggleitemlocked(*this);
    FormClick();
}

// For alternatives only. A single inflow or outflow at once asks for that flow through the connect
// hook, and the count afterwards tells whether one was connected. If an outflow is asked for and
// the user cancels, countoutputs is still 0 and the window returns to the Name page, where the
// refresh restores the earlier choice.
void TDataForm::ReferenceRadioGroupClick(int choice)
{
    const std::int32_t a = currentitem(*this);
    if (kind != 'A' || a == 0 || !::editallowed) return;
    const PageChoice pages =
        referencepages(choice, alternativedata->countinputs(a), alternativedata->countoutputs(a));
    applypages(pages.visible);
    // This choice stores nothing. It only offers other pages, and returns without calling
    // FormClick.
    if (choice == referencechoice::multipleflows) {
        if (pages.active) showpage(flowpage(*pages.active).sheet);
        return;
    }
    const FlowPage page = choice == referencechoice::singleinflow ? FlowPage::inflows : FlowPage::outflows;
    if (dataformhooks().connect) runhook([this, page](const DataFormHooks& h) { h.connect(*this, page); });
    // Cancel in the flow chooser (or in the value asked next) connects nothing: the alternative is
    // as it was, and so is the window, back on this page with the choice it had; an empty grey
    // page of inflows that the alternative does not have would show until another tab is clicked.
    const bool connected = page == FlowPage::inflows ? alternativedata->countinputs(a) > 0
                                                     : alternativedata->countoutputs(a) > 0;
    showpage(connected ? flowpage(page).sheet : NameTabSheet);
    FormClick();
}

// For kind 'C' only. Nothing is stored: the choice and the numbers of negative and positive
// factors decide which pages are offered and which one opens, so editallowed is not asked. The
// pages are made visible before one of them is brought to the front.
void TDataForm::DirectionRadioGroupClick(int choice)
{
    const std::int32_t c = currentitem(*this);
    if (kind != 'C' || c == 0) return;
    const PageChoice pages =
        directionpages(choice, categorydata->countnegativefactors(c), categorydata->countpositivefactors(c));
    applypages(pages.visible);
    if (pages.active) showpage(flowpage(*pages.active).sheet);
    FormClick();
}

void TDataForm::CostsEditExit()
{
    // Only what the user typed is stored, never what a visit leaves behind, nor into a locked item.
    if (!m_costsedited || !::editallowed) return;
    // After a refused text the flag stays up. The refresh therefore does not overwrite the text,
    // and closing the window tries to store it again. The field gets the focus back with its text
    // selected for correction.
    if (!storecosts(*this, str(CostsEdit->text()))) {
        CostsEdit->setFocus();
        CostsEdit->selectAll();
        return;
    }
    m_costsedited = false;
    FormClick();
}

// Tells whether the window may close, after storing a cost that is typed but still pending, since
// a window can be closed while the cursor is in the field. When the text is refused the answer is
// false, and the field is selected. Where no cost is shown, or nothing was typed, the window may
// close at once.
bool TDataForm::FormCloseQuery()
{
    // isVisibleTo asks whether the field would be seen inside this window, so the answer does not
    // depend on the window itself being on the screen.
    const bool costsshown = activepage() == NameTabSheet && CostsEdit->isVisibleTo(this) && CostsEdit->isEnabled();
    if (!costsshown || (kind != 'A' && kind != 'I') || !m_costsedited || !::editallowed) return true;
    if (storecosts(*this, str(CostsEdit->text()))) {
        m_costsedited = false;
        return true;
    }
    CostsEdit->setFocus();
    CostsEdit->selectAll();
    return false;
}

// Ending the dialog goes through here. Returning before the base method leaves the window open
// with the field that needs correcting.
void TDataForm::done(int result)
{
    if (!FormCloseQuery()) return;
    TZorForm::done(result);
}

void TDataForm::MetaInformationFormatComboBoxChange(int format)
{
    // A locked item shows its format, but its records stay as they are; the user is told why the
    // choice goes back.
    if (::editallowed)
        changemetaformat(*this, static_cast<std::uint8_t>(format));
    else if (format != presentmetaformat(*this))
        showwarning(editordetail::kindpermission(kind)
                        ? "This item is locked: unlock it to change its meta-information format."
                        : "The project lock does not allow changing this kind of item.");
    // The format is read back from the item and not taken from the choice, because the change may
    // have been refused: if the item has format 1 and a choice of 2 is turned down, the box goes
    // back to 1. Format 0 is "None", which leaves nothing for "Edit ..." to open.
    const std::uint8_t present = presentmetaformat(*this);
    const QSignalBlocker quiet(MetaInformationFormatComboBox);
    MetaInformationFormatComboBox->setCurrentIndex(present);
    ViewMetaInformationButton->setEnabled(present != 0 && dataformhooks().viewmetainformation);
}

// This hook receives only the number of the process and not the window, so the refresh has to be
// done here.
void TDataForm::AllocationButtonClick()
{
    const std::int32_t p = currentitem(*this);
    if (kind != 'P' || p == 0 || !dataformhooks().allocation) return;
    runhook([p](const DataFormHooks& h) { h.allocation(p); });
    FormClick();
}

// The direction is -1 from the inflows page, 1 from the outflows page and 0 from the Name page. It
// is passed on for processes only; an alternative opens without it and without the Edit button.
void TDataForm::openconnections(std::int32_t direction)
{
    const std::int32_t item = currentitem(*this);
    if (item == 0 || (kind != 'A' && kind != 'P')) return;
    {
        TConnectionsForm form(this);
        if (kind == 'A') {
            form.alternative = item;
            form.process = 0;
            form.EditButton->hide();
        } else {
            form.alternative = 0;
            form.process = item;
            form.returnprocess = true;
            form.direction = direction;
        }
        form.exec();
        // The connections window can come back with another process than it was given, and the
        // editor then moves to it. The number is tested first, because it may no longer be an
        // item.
        if (kind == 'P' && processes->isitem(form.process)) processindex = form.process;
    }
    // An item editor opened from the tree may have renamed or added items.
    m_combostale = true;
    FormClick();
}

void TDataForm::ConnectionsInflowsButtonClick() { openconnections(-1); }
void TDataForm::ConnectionsOutflowsButtonClick() { openconnections(1); }
void TDataForm::ConnectionsButtonClick() { openconnections(0); }

// Processes and kind 'I' keep their data in different tables, and the same display works on
// either. Other kinds do nothing here.
void TDataForm::BalanceButtonClick()
{
    const std::int32_t item = currentitem(*this);
    if (item == 0) return;
    if (kind == 'P') showbalance(*processdata, item);
    if (kind == 'I') showbalance(*industrydata, item);
}

// --- the buttons of later parts

void TDataForm::runhook(const std::function<void(const DataFormHooks&)>& call)
{
    // A copy, so that the function being run stays alive even when it installs other hooks.
    const DataFormHooks hooks = dataformhooks();
    // Set before the call, because the hook may refresh this window itself and must then get a new
    // list. The number of items alone would not show a rename, or one item deleted and another
    // added.
    m_combostale = true;
    call(hooks);
}

// The hook gets the window itself, and no refresh follows here, so showing the new item is left to
// the hook. Copying and deleting work in the same way.
void TDataForm::AddItemButtonClick()
{
    if (dataformhooks().newitem) runhook([this](const DataFormHooks& h) { h.newitem(*this); });
}

void TDataForm::CopyItemButtonClick()
{
    if (dataformhooks().copyitem) runhook([this](const DataFormHooks& h) { h.copyitem(*this); });
}

void TDataForm::DeleteItemButtonClick()
{
    if (dataformhooks().deleteitem) runhook([this](const DataFormHooks& h) { h.deleteitem(*this); });
}

// Does not go through runhook, so printing does not mark the list of items for rebuilding.
void TDataForm::PrintButtonClick()
{
    if (dataformhooks().print) dataformhooks().print(*this);
}

void TDataForm::ViewMetaInformationButtonClick()
{
    if (dataformhooks().viewmetainformation) runhook([this](const DataFormHooks& h) { h.viewmetainformation(*this); });
}

// The grid tells which page is meant, by comparison with the grid of each page; a grid that
// belongs to none of them is ignored. The row and column go to the hook as they came, so the hook
// has to deal with the heading row itself.
void TDataForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (isresultview(kind) || !dataformhooks().griddoubleclick) return;
    for (const FlowPage page : flowpages)
        if (flowpage(page).grid == grid)
            runhook([this, page, col, row](const DataFormHooks& h) { h.griddoubleclick(*this, page, col, row); });
}

// --- opening

void openitemeditor(char kind, std::int32_t index, QWidget* owner)
{
    // The main window is the owner when none is given. The refresh reads the kind and the index,
    // so both are set before it. An index of 0 or less opens the first item.
    TDataForm form(owner != nullptr ? owner : KAVLAForm);
    form.kind = kind;
    form.index() = index > 0 ? index : 1;
    form.FormClick();
    form.exec();
}

// Registers this window with the parts of the program that open it, which then know only the hooks
// and not TDataForm. Until it has run, those hooks do not lead here.
void installitemeditor()
{
    // The five commands share one opener, as the preset that comes with each command carries the
    // kind and the index.
    for (const Cmd cmd : {Cmd::alternativeeditor, Cmd::processeditor, Cmd::industryeditor, Cmd::categoryeditor,
                          Cmd::interventiontotals})
        setcommandhook(cmd, [](const CommandPreset& preset) { openitemeditor(preset.kind, preset.index); });
    // The set is taken out, given one more function and put back, so hooks that others installed
    // before are kept. Installing a set with this function alone would lose them.
    ResultWindowHooks hooks = setresultwindowhooks({});
    hooks.itemeditorresults = [](char kind, std::int32_t alternativeitem) {
        TDataForm form(KAVLAForm);
        form.kind = kind;
        // A result view starts from the alternative it is given, with column and stage at 0. The
        // number is taken as it comes, without the correction that openitemeditor makes to its
        // index.
        form.alternativeindex = alternativeitem;
        form.resultcolumn = 0;
        form.resultstage = 0;
        form.exec();
    };
    setresultwindowhooks(std::move(hooks));
    // The item manager stands below the editors: its Connections command opens this window.
    setconnectionshook([](std::int32_t alternative, std::int32_t process) {
        TConnectionsForm form(KAVLAForm);
        form.alternative = alternative;
        form.process = process;
        form.exec();
    });
}
