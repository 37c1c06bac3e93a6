/*
 * Shows and edits the allocation of one multifunctional process at a time; the tables, the rules
 * on which controls are usable and the changes themselves come from the functions of
 * editors/allocation.h. The 1-based position picks the process out of processlist, and FormClick
 * derives process from it and refills the visible page. Edits of the method, flows, factors and
 * principles run through change(), which refuses a locked process, does the work and calls
 * FormClick again; clearing, the description and the Locked box take paths of their own. The
 * opener sets process before the window is shown, because FormShow looks up its position only
 * then.
 */
#include "editors/allocationform.h"

#include "editors/detail/matrixcell.h"
#include "editors/selectflowform.h"
#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "shell/printprojectform.h"
#include "toolkit/formlayout.h"
#include "toolkit/help.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// Each new window overwrites this from the settings' viewmode, so a value left behind by one
// window does not reach the next.
bool allocationdetails = false;

namespace {

// The order must stay that of the enumeration and of Details: the constructor fills Details[k]
// from detailspages[k], while sheetof and currentflow index Details by the page's value less 1.
// For example partitioning1 has the value 3 and sits at index 2 in both.
constexpr std::array<AllocationPage, 4> detailspages{AllocationPage::surplus, AllocationPage::substitution,
                                                      AllocationPage::partitioning1, AllocationPage::partitioning2};

// Gives 2 for whatever is not partitioning1, so it may be asked only for one of the two
// partitioning pages.
int partitioningof(AllocationPage page) { return page == AllocationPage::partitioning1 ? 1 : 2; }

bool ispartitioning(AllocationPage page)
{
    return page == AllocationPage::partitioning1 || page == AllocationPage::partitioning2;
}

// The flow chooser as the substitution page asks for an equivalent flow: its new-flow box stands
// for "no equivalent flow", never for a new one.
class EquivalentFlowForm : public TSelectFlowForm {
public:
    explicit EquivalentFlowForm(QWidget* owner) : TSelectFlowForm(owner)
    {
        flowkind = 'G';
        NewFlowCheckBox->setText("&No equivalent flow");
        // Both hooks decline, one with false and the other with -1, so neither supplies a new flow
        // when the relabelled box is ticked.
        newflow.wizard = [](char) { return false; };
        newflow.asktype = [] { return -1; };
        // F1 opens the allocation page, which tells what an equivalent flow is and what its box
        // does, not the flow chooser's page of new flows.
        sethelpcontext(this, 330);
    }
    void FormClick() override
    {
        // The title is set after the base class has refreshed, so that a title set there does not
        // remain.
        TSelectFlowForm::FormClick();
        setWindowTitle("Select equivalent flow");
    }
};

// The flow chosen (0 none chosen); `none` when "&No equivalent flow" was ticked.
std::int32_t selectequivalentflow(QWidget* owner, bool& none)
{
    EquivalentFlowForm form(owner);
    // Cancel leaves `none` untouched, so the caller must start it as false; otherwise a cancelled
    // dialog could be taken for a wish to remove the equivalent flow.
    if (form.exec() != QDialog::Accepted) return 0;
    none = form.NewFlowCheckBox->isChecked();
    // A ticked box wins over a flow that is still selected. The caller therefore tells three
    // results apart: none set, a number above 0, and 0 without none, which changes nothing.
    return none || !economicflows->isitem(form.selectedflow) ? 0 : form.selectedflow;
}

std::string diagnosistext(std::int32_t p, std::uint8_t method) { return "Diagnosis: " + allocationstatus(p, method, true); }

}  // namespace

TAllocationForm::TAllocationForm(QWidget* parent) : TZorForm(parent, "Allocation")
{
    // The list is taken once and kept while the window lives. Entry i of the combo box is
    // processlist[i], and position is i + 1; the two must stay in step, since the combo's index is
    // turned straight into a position.
    processlist = multifunctionalprocesses();
    std::vector<std::string> names;
    names.reserve(processlist.size());
    for (const std::int32_t p : processlist) names.push_back(processes->getdisplayname(p));
    ProcessNameComboBox = combo(names);
    PreviousProcessButton = button("Previous (&-)", "Show the previous multifunctional process");
    NextProcessButton = button("Next (&+)", "Show the next multifunctional process");
    LockedCheckBox = checkbox("Locked", false);
    auto* processrow = new QWidget;
    auto* processlayout = new QHBoxLayout(processrow);
    processlayout->setContentsMargins(0, 0, 0, 0);
    processlayout->addWidget(ProcessNameComboBox, 1);
    for (QWidget* w : {static_cast<QWidget*>(PreviousProcessButton), static_cast<QWidget*>(NextProcessButton),
                       static_cast<QWidget*>(LockedCheckBox)})
        processlayout->addWidget(w);
    ProcessGroupBox = group("Process", {processrow});
    CurrentDetailsLabel = new QLabel;
    CurrentDetailsGroupBox = group("Current details", {CurrentDetailsLabel});
    auto* top = new QHBoxLayout;
    top->addWidget(ProcessGroupBox, 1);
    top->addWidget(CurrentDetailsGroupBox);
    body()->addLayout(top);

    GeneralTabSheet = addpage("&General");
    AllocationMethodButtons = new QButtonGroup(this);
    // The captions stand in the order of the methods 1..5 and their button ids run from 0, so id +
    // 1 is the method: Partitioning1 has id 3 and method 4.
    AllocationMethodRadioGroup = radiogroup(
        "Allocation method", {"&None", "Surp&lus", "Su&bstitution", "Partitioning&1", "Partitioning&2"},
        AllocationMethodButtons);
    EditCurrentButton = button("&Edit", "Edit the details of the selected allocation method");
    CheckCurrentButton = button("&Check", "Check the details of the selected allocation method");
    FunctionalFlowsLabel = new QLabel("Functional flows");
    FunctionalFlowsStringGrid = new StringGrid;
    DiagnosisLabel = new QLabel;
    auto* generalgrid = new QWidget;
    auto* generallayout = new QVBoxLayout(generalgrid);
    generallayout->setContentsMargins(0, 0, 0, 0);
    generallayout->addWidget(FunctionalFlowsLabel);
    generallayout->addWidget(FunctionalFlowsStringGrid, 1);
    sidelayout(GeneralTabSheet, nullptr, generalgrid,
               {AllocationMethodRadioGroup, EditCurrentButton, CheckCurrentButton, DiagnosisLabel});

    const std::array<const char*, 4> captions{"Surpl&us details", "Sub&stitution details", "Partitioning&1 details",
                                              "Partioning&2 details"};
    // Builds the four details pages alike; only the partitionings get a principle group, an
    // attribute combo and a description, and for the others these pointers stay null. The handlers
    // capture page by value because the loop variable is gone by the time they run.
    for (std::size_t k = 0; k < detailspages.size(); ++k) {
        const AllocationPage page = detailspages[k];
        DetailsPage& d = Details[k];
        d.sheet = addpage(captions[k]);
        d.grid = new StringGrid;
        d.edit = button(page == AllocationPage::surplus ? "Cut" : "&Edit", "Edit the current cell");
        d.clear = button("C&lear", "Clear the details of this method");
        d.check = button("Chec&k", "Check the details of this method");
        d.select = checkbox("Select", false);
        d.diagnosis = new QLabel;
        d.diagnosis->setWordWrap(true);
        if (ispartitioning(page)) {
            d.principle = new QButtonGroup(this);
            d.principlegroup = radiogroup("Principle", {"Equal", "Physical", "Economic", "Standard", "Flexible", "Attribute"},
                                          d.principle);
            d.principle->setExclusive(true);
            d.attribute = new QComboBox;
            d.descriptionlabel = new QLabel("Description");
            d.description = new QLineEdit;
            // Inside the group's layout the combo becomes a child of the group, so disabling the
            // principle group disables the combo too, whatever its own state.
            d.principlegroup->layout()->addWidget(d.attribute);
            connect(d.principle, &QButtonGroup::idClicked, this,
                    [this, page] { guarded([this, page] { PrincipleRadioGroupClick(page); }); });
            // Picking another attribute runs the same handler as a click on a principle: the
            // principle still checked is applied again, now with the new combo position.
            connect(d.attribute, &QComboBox::activated, this,
                    [this, page] { guarded([this, page] { PrincipleRadioGroupClick(page); }); });
            // textEdited reports only what the user types, not setText, so filling the page does
            // not store the description back.
            connect(d.description, &QLineEdit::textEdited, this,
                    [this, page] { guarded([this, page] { DescriptionChange(page); }); });
        }
        auto* gridpart = new QWidget;
        auto* gridlayout = new QVBoxLayout(gridpart);
        gridlayout->setContentsMargins(0, 0, 0, 0);
        if (d.description != nullptr) {
            auto* descriptionrow = new QHBoxLayout;
            descriptionrow->addWidget(d.descriptionlabel);
            descriptionrow->addWidget(d.description, 1);
            gridlayout->addLayout(descriptionrow);
        }
        gridlayout->addWidget(d.grid, 1);
        gridlayout->addWidget(d.diagnosis);
        if (d.principlegroup != nullptr)
            sidelayout(d.sheet, nullptr, gridpart, {d.select, d.principlegroup, d.edit, d.clear, d.check});
        else
            sidelayout(d.sheet, nullptr, gridpart, {d.select, d.edit, d.clear, d.check});
        onclick(d.edit, [this, page] { EditButtonClick(page); });
        onclick(d.clear, [this, page] { ClearButtonClick(page); });
        onclick(d.check, [this, page] { CheckButtonClick(page); });
        onclick(d.select, [this, page] { SelectCheckBoxClick(page); });
        connectgrid(d.grid);
        // A click into the grid decides what Edit may do.
        connect(d.grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { guarded([this] { FormClick(); }); });
    }
    // Attribute number b lands at combo index b - 1, the offset filldetails uses when it shows the
    // stored attribute. The labels are read only here, once per window.
    if (attributes != nullptr)
        for (DetailsPage& d : Details)
            if (d.attribute != nullptr)
                for (std::int32_t b = 1; b <= attributes->count; ++b) d.attribute->addItem(qt(attributes->getlabel(b)));

    connect(AllocationMethodButtons, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([this, id] { AllocationMethodRadioGroupClick(id); }); });
    onclick(EditCurrentButton, [this] { EditCurrentButtonClick(); });
    onclick(CheckCurrentButton, [this] { CheckCurrentButtonClick(); });
    onclick(NextProcessButton, [this] { NextProcessButtonClick(); });
    onclick(PreviousProcessButton, [this] { PreviousProcessButtonClick(); });
    onclick(LockedCheckBox, [this] { LockedCheckBoxClick(); });
    connect(ProcessNameComboBox, &QComboBox::activated, this,
            [this](int entry) { guarded([this, entry] { ProcessNameComboBoxChange(entry); }); });
    ProcessNameComboBox->installEventFilter(
        new KeyFilter(this, [this](char key) { guarded([this, key] { ProcessNameComboBoxKeyPress(key); }); }));

    buttonrow()->insertWidget(0, printbutton());
    buttonrow()->insertWidget(1, detailsbutton(allocationdetails));
    buttonrow()->addWidget(closebutton());
    // Close asks first when the allocation is unsound; the window frame asks nothing.
    QObject::disconnect(CloseButton, &QPushButton::clicked, CloseButton, nullptr);
    onclick(CloseButton, [this] { CloseButtonClick(); });

    std::string caption = "Allocation";
    // With sizes switched on, a list of three processes gives the title "Allocation (3)".
    if (programsettings->includesizes) caption += " (" + std::to_string(processlist.size()) + ")";
    setWindowTitle(qt(caption));
    allocationdetails = programsettings->viewmode == 2;
    showpage(GeneralTabSheet);
    resize(760, 520);
    setformlayout(this, formlayout::child);
}

void TAllocationForm::restricttoprocess()
{
    // The flag is needed besides the disabled controls, because FormClick sets the state of Next
    // and Previous anew at each refresh and would otherwise switch them on again.
    m_restricted = true;
    ProcessNameComboBox->setEnabled(false);
    NextProcessButton->setEnabled(false);
    PreviousProcessButton->setEnabled(false);
}

// Turns the process set by the opener into a position: found at index 4 it becomes 5. A process
// that is not in the list starts the window at the first entry, and FormClick then replaces
// process accordingly.
void TAllocationForm::FormShow()
{
    const auto at = std::find(processlist.begin(), processlist.end(), process);
    position = at == processlist.end() ? 1 : static_cast<std::int32_t>(at - processlist.begin()) + 1;
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

// General has no entry in Details and must be caught first, since its value 0 less 1 would wrap to
// a huge index.
QWidget* TAllocationForm::sheetof(AllocationPage page) const
{
    return page == AllocationPage::general ? GeneralTabSheet : Details[static_cast<std::size_t>(page) - 1].sheet;
}

AllocationPage TAllocationForm::activeallocationpage() const
{
    for (const AllocationPage page : detailspages)
        if (activepage() == sheetof(page)) return page;
    return AllocationPage::general;
}

// A number that is no existing process counts as not locked, so a caller that is about to change
// data must also test isitem, as change() does.
bool TAllocationForm::locked() const { return processes->isitem(process) && allocationlocked(process); }

// The one refresh of the window, called after edits, navigation and clicks into a grid. It takes
// position as given and derives process, the navigation buttons, the captions and the visible page
// from it, so navigating means setting position, not process.
void TAllocationForm::FormClick()
{
    const bool showing = showdetails();
    LockedCheckBox->setVisible(showing);
    CurrentDetailsGroupBox->setVisible(showing);
    // An empty list must leave here: the clamp below would get an upper bound of 0 under a lower
    // bound of 1, which std::clamp does not allow, and there would be no entry to read.
    if (processlist.empty()) {
        ProcessGroupBox->setEnabled(false);
        PageControl->setEnabled(false);
        PrintButton->setEnabled(false);
        return;
    }
    position = std::clamp<std::int32_t>(position, 1, static_cast<std::int32_t>(processlist.size()));
    // Factors that follow from a basis are brought up to date before they are shown.
    allocationdata->applybasis(process, 1);
    allocationdata->applybasis(process, 2);
    {
        const QSignalBlocker quiet(ProcessNameComboBox);
        ProcessNameComboBox->setCurrentIndex(position - 1);
    }
    process = processlist[static_cast<std::size_t>(position - 1)];
    const bool navigation = ProcessNameComboBox->isEnabled() && !m_restricted;
    NextProcessButton->setEnabled(navigation && position < static_cast<std::int32_t>(processlist.size()));
    PreviousProcessButton->setEnabled(navigation && position > 1);
    PageControl->setTabText(PageControl->indexOf(details(AllocationPage::partitioning1).sheet),
                            qt(partitioningcaption(process, 1)));
    PageControl->setTabText(PageControl->indexOf(details(AllocationPage::partitioning2).sheet),
                            qt(partitioningcaption(process, 2)));
    {
        const QSignalBlocker quiet(LockedCheckBox);
        // The box shows either kind of lock, the process's own flag or the project's, but can be
        // clicked only while the project allows processes to be edited.
        LockedCheckBox->setEnabled(protection.editprocesses);
        LockedCheckBox->setChecked(allocationlocked(process));
    }
    CurrentDetailsLabel->setText(qt(allocationdata->getdetailstext(process)));
    const AllocationPage page = activeallocationpage();
    // Only the visible page is filled. Code that switches pages has to call FormClick afterwards,
    // as EditCurrentButtonClick does, to bring the new page up to date.
    if (page == AllocationPage::general)
        fillgeneral();
    else
        filldetails(page);
}

void TAllocationForm::fillgeneral()
{
    const std::uint8_t method = processes->item(process).allocationmethod;
    const AllocationEnables on = allocationenables(process, AllocationPage::general, 0, 0);
    {
        const QSignalBlocker quiet(AllocationMethodButtons);
        // Undoes the + 1 of the click handler: method 4 checks button 3. A method without a button
        // leaves the marks as they are.
        if (QAbstractButton* b = AllocationMethodButtons->button(method - 1)) b->setChecked(true);
    }
    AllocationMethodRadioGroup->setEnabled(on.method);
    EditCurrentButton->setEnabled(on.editcurrent);
    const GridData table = functionalflowstable(process);
    FunctionalFlowsStringGrid->setData(table);
    // The first row holds the headings, so a table of four rows counts three flows.
    FunctionalFlowsLabel->setText(qt("Functional flows (" + std::to_string(table.RowCount() - 1) + ")"));
    DiagnosisLabel->setText(qt(allocationstatus(process, method, false)));
}

// Refills a details page in a fixed order: remember the current cell, replace the table, then ask
// what is enabled for the cell that is current in the new table. The Select box, the buttons and
// the diagnosis follow, and the partitionings add their principle, attribute and description.
void TAllocationForm::filldetails(AllocationPage page)
{
    DetailsPage& d = details(page);
    const std::uint8_t method = pagemethod(page);
    const int row = d.grid->griddata().Row;
    const int col = d.grid->griddata().Col;
    GridData table;
    switch (page) {
    case AllocationPage::surplus: table = surplustable(process); break;
    case AllocationPage::substitution: table = substitutiontable(process); break;
    default: table = partitioningtable(process, partitioningof(page)); break;
    }
    // Keeps the user's cell across the refill as far as the new table reaches: row 7 in a table of
    // five rows becomes 4, the last one. A table with headings only still gets row 1, which does
    // not exist there; currentflow answers 0 for it.
    table.Row = std::clamp(row, 1, std::max(1, table.RowCount() - 1));
    table.Col = std::clamp(col, 0, std::max(0, table.ColCount() - 1));
    {
        // Needed because a change of the current cell calls FormClick, which comes back to this
        // method; unblocked, replacing the table could start a refresh within the refresh.
        const QSignalBlocker quiet(d.grid->selectionModel());
        d.grid->setData(std::move(table));
    }
    const AllocationEnables on =
        allocationenables(process, page, d.grid->griddata().Row, d.grid->griddata().Col);
    {
        const QSignalBlocker quiet(d.select);
        d.select->setChecked(processes->item(process).allocationmethod == method);
    }
    // On the surplus and substitution pages Select depends on the lock alone; the partitionings
    // follow allocationenables.
    d.select->setEnabled(ispartitioning(page) ? on.select : !locked());
    d.edit->setEnabled(on.edit);
    d.clear->setEnabled(on.clear);
    d.diagnosis->setText(qt(diagnosistext(process, method)));
    if (page == AllocationPage::surplus) {
        const std::int32_t flow = currentflow(page);
        // The test for a flow comes first, as it also proves that the row lies within the table
        // before the Surplus cell in column 2 is read.
        d.edit->setText(flow != 0 && surplustable(process).Cells[2][d.grid->griddata().Row] == "yes" ? "Un&cut" : "Cut");
    }
    if (!ispartitioning(page)) return;
    const int w = partitioningof(page);
    const Tprocess& record = processes->item(process);
    const std::uint8_t basis = w == 1 ? record.basis1 : record.basis2;
    {
        const QSignalBlocker quiet(d.principle);
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted while the marks are cleared. Without this a process with basis 0 would go on
        // showing the principle of the process before it. A basis of 4 checks button 3, Standard.
        d.principle->setExclusive(false);
        for (QAbstractButton* b : d.principle->buttons()) b->setChecked(false);
        if (basis >= 1 && basis <= 6) d.principle->button(basis - 1)->setChecked(true);
        d.principle->setExclusive(true);
    }
    d.principlegroup->setEnabled(on.principle);
    d.grid->setEnabled(on.grid);
    {
        const QSignalBlocker quiet(d.attribute);
        const std::int32_t attribute = w == 1 ? record.attribute1 : record.attribute2;
        // Stored attributes count from 1 and combo entries from 0, so attribute 3 selects entry 2;
        // -1 leaves the combo empty under the other principles.
        d.attribute->setCurrentIndex(basis == basisattribute ? attribute - 1 : -1);
    }
    d.attribute->setEnabled(on.attribute);
    d.descriptionlabel->setEnabled(on.description);
    d.description->setEnabled(on.description);
    const Tstrvector& descriptions = w == 1 ? allocationdata->descr1 : allocationdata->descr2;
    // The description list can be shorter than the process number; such a process has an empty
    // description.
    const std::string text =
        static_cast<std::uint32_t>(process) <= descriptions.length ? descriptions.getelement(static_cast<std::uint32_t>(process)) : "";
    // Typing stores the text at once, so during an edit both are usually equal. Setting it
    // regardless would move the cursor to the end of the line at each refresh.
    if (str(d.description->text()) != text) {
        const QSignalBlocker quiet(d.description);
        d.description->setText(qt(text));
    }
}

// Finds the economic flow of the current row by parsing the label in column 0, so it depends on
// the tables keeping their labels there. The heading row, a row past the end, another kind of
// label or a flow that does not exist give 0. Not to be called for General, which has no entry in
// Details.
std::int32_t TAllocationForm::currentflow(AllocationPage page) const
{
    const StringGrid* grid = Details[static_cast<std::size_t>(page) - 1].grid;
    const int row = grid->griddata().Row;
    if (row < 1 || row >= grid->griddata().RowCount()) return 0;
    Titemlabel label;
    parseitemlabel(grid->griddata().Cells[0][row], label);
    return (label.kind == 'G' || label.kind == 'W') && economicflows->isitem(label.number) ? label.number : 0;
}

// The common path of edits: the lock is tested before the work, and the refresh follows even if
// the user cancelled a prompt within it. The functions of editors/allocation.h leave the refresh
// to their caller, so work passed in here need not do it.
void TAllocationForm::change(const std::function<void()>& work)
{
    if (!processes->isitem(process) || locked()) return;   // also when a control was reached some other way
    work();
    FormClick();
}

void TAllocationForm::AllocationMethodRadioGroupClick(int position)
{
    change([&] { setallocationmethod(process, static_cast<std::uint8_t>(position + 1)); });
}

void TAllocationForm::EditCurrentButtonClick()
{
    const std::uint8_t method = processes->item(process).allocationmethod;
    // Without a method there is no details page to open, and detailspage would answer General.
    if (method == allocationnone) return;
    showpage(sheetof(detailspage(method)));
    FormClick();
}

void TAllocationForm::CheckCurrentButtonClick()
{
    const std::uint8_t method = processes->item(process).allocationmethod;
    // Without a method the check is that of surplus: how much functionality remains.
    checkallocation(process, method == allocationnone ? std::uint8_t{allocationsurplus} : method);
}

void TAllocationForm::EditButtonClick(AllocationPage page)
{
    DetailsPage& d = details(page);
    const int row = d.grid->griddata().Row;
    const int col = d.grid->griddata().Col;
    // Asked again here because a double click arrives without passing the Edit button, whose
    // disabled state would have stopped it.
    if (!allocationenables(process, page, row, col).edit) return;
    switch (page) {
    case AllocationPage::surplus:
        if (const std::int32_t e = currentflow(page); e != 0) change([&] { togglesurplus(process, e); });
        return;
    case AllocationPage::substitution: {
        const std::int32_t e = currentflow(page);
        if (e == 0) return;
        change([&] {
            // Column 2 holds the equivalent flow and opens the flow chooser; another column for
            // which Edit is enabled leads to the exchange rate.
            if (col == 2) {
                bool none = false;
                const std::int32_t chosen = selectequivalentflow(this, none);
                if (none)
                    setequivalentflow(process, e, 0);
                else if (chosen > 0)
                    setequivalentflow(process, e, chosen);
            } else {
                editexchangerate(process, e);
            }
        });
        return;
    }
    default: {
        const int w = partitioningof(page);
        const std::string label = d.grid->griddata().Cells[0][row];
        // Label and Name fill columns 0 and 1, so the first functional output stands in column 2
        // and col - 1 gives its number, 1. The row is passed by its label, not its index.
        change([&] { editpartitionfactor(process, w, col - 1, label); });
        return;
    }
    }
}

// Makes the clicked cell current and then acts as the Edit button would. Row and Col must be
// written into the grid's data first, since EditButtonClick and currentflow read the cell from
// there. Headings, and a grid that belongs to no details page, do nothing.
void TAllocationForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    for (const AllocationPage page : detailspages) {
        DetailsPage& d = details(page);
        if (grid != d.grid || row < 1) continue;
        GridData& cells = d.grid->griddata();
        cells.Row = row;
        cells.Col = col;
        if (page == AllocationPage::substitution) {
            // The flow is chosen, or its rate edited when it has an equivalent flow to rate.
            const std::int32_t e = currentflow(page);
            // The clicked column is overruled: a double click on the name of a flow that has an
            // equivalent flow goes to column 3, its rate, and on one without to column 2, the
            // chooser.
            cells.Col = e != 0 && editordetail::storedcell(allocationdata->equivalentflow, e, process) != 0 ? 3 : 2;
        }
        EditButtonClick(page);
        return;
    }
}

// Tests the lock itself instead of using change(). The question is asked in
// clearallocationdetails, so after Cancel the refresh merely shows the same data again.
void TAllocationForm::ClearButtonClick(AllocationPage page)
{
    if (locked()) return;
    clearallocationdetails(process, pagemethod(page));
    FormClick();
}

// Checking needs no lock test and no refresh, so it also works for a locked process.
void TAllocationForm::CheckButtonClick(AllocationPage page) { checkallocation(process, pagemethod(page)); }

void TAllocationForm::SelectCheckBoxClick(AllocationPage page)
{
    const bool checked = details(page).select->isChecked();
    // The click has already flipped the box on the screen; the refresh sets it back to the method
    // really stored.
    if (locked()) {
        FormClick();
        return;
    }
    change([&] { selectpagemethod(process, page, checked); });
}

void TAllocationForm::PrincipleRadioGroupClick(AllocationPage page)
{
    DetailsPage& d = details(page);
    const int position = d.principle->checkedId();
    // No principle is checked while the basis is outside 1..6, and then there is nothing to apply.
    // As with Select, the refresh restores what the click altered on the screen.
    if (position < 0 || locked()) {
        FormClick();
        return;
    }
    change([&] { choosepartitioningprinciple(process, partitioningof(page), position, d.attribute->currentIndex()); });
}

// Runs at each keystroke and deliberately goes without FormClick: the description enters neither
// the tables nor the diagnosis shown here.
void TAllocationForm::DescriptionChange(AllocationPage page)
{
    if (locked()) return;
    setpartitioningdescription(process, partitioningof(page), str(details(page).description->text()));
}

void TAllocationForm::NextProcessButtonClick()
{
    if (position < static_cast<std::int32_t>(processlist.size())) ++position;
    FormClick();
}

void TAllocationForm::PreviousProcessButtonClick()
{
    if (position > 1) --position;
    FormClick();
}

void TAllocationForm::ProcessNameComboBoxChange(int entry)
{
    position = entry + 1;
    FormClick();
}

void TAllocationForm::ProcessNameComboBoxKeyPress(char key)
{
    // Position counts from 1, so used as an index it already points to the next process: at
    // position 3 the search begins with the fourth. It does not wrap round, distinguishes capitals
    // from small letters, and stays where it is without a match.
    for (std::size_t k = static_cast<std::size_t>(position); k < processlist.size(); ++k) {
        const std::string& name = processes->item(processlist[k]).name;
        if (!name.empty() && name.front() == key) {
            position = static_cast<std::int32_t>(k) + 1;
            break;
        }
    }
    FormClick();
}

// Cannot go through change(), which refuses a locked process and so could never unlock one. The
// flag is toggled from the record, not read from the box, and FormClick then shows the result. The
// project is marked modified, but the calculation is not invalidated.
void TAllocationForm::LockedCheckBoxClick()
{
    if (!protection.editprocesses) {
        FormClick();
        return;
    }
    Tprocess& record = processes->item(process);
    record.locked = record.locked != 0 ? 0 : 1;
    status->markmodified();
    FormClick();
}

void TAllocationForm::CloseButtonClick()
{
    // Edits are stored as they are made, so reject() discards nothing; it only ends the exec() in
    // openallocationwindow.
    if (allocationmayclose(process)) reject();
}

void TAllocationForm::outputitem(OutputSink& sink, bool allpages)
{
    // The active page matters only when a single page is printed; with allpages it is ignored.
    allocationoutput(sink, process, allpages, activeallocationpage());
}

void TAllocationForm::PrintButtonClick()
{
    printwithpages(this, [this](OutputSink& sink, bool allpages) { outputitem(sink, allpages); });
}

// The process must be set before exec(), which shows the window and thereby has FormShow look it
// up. The call returns only once the window is closed.
void openallocationwindow(std::int32_t process, bool onlythisprocess)
{
    // Opened from the item editor, it belongs to the editor and stays in front of it.
    TAllocationForm form(ownerwindow());
    form.process = process;
    if (onlythisprocess) form.restricttoprocess();
    form.exec();
}
