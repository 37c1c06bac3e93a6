/*
 * Lists the economic flows in a grid and turns the buttons, the box and a double click on a row
 * into calls of changecutoff or deleteflows, each followed by a full refresh. FormClick is that
 * refresh: it reads the project's switch, finds the producers, puts the rows back in list order
 * and then fills the grid, the labels and the button states. Two members carry the result between
 * events: m_order gives the flow number of each row, m_producers the last search for producers.
 * Both go stale when the flow list changes, so code that changes flows must end in FormClick.
 * Sorting by a heading skips FormClick, which would undo the new order.
 */
#include "editors/cutoffform.h"

#include "editors/cutoff.h"
#include "model/flows.h"
#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

// The constructor assigns it from the program setting, so the value an earlier window left here
// does not carry over to a new one.
bool cutoffdetails = false;

TCutOffForm::TCutOffForm(QWidget* owner) : TZorForm(owner, "Cut-off")
{
    CutOffStringGrid = new StringGrid;
    ManualLabel = new QLabel("Manual: ");
    AutoLabel = new QLabel("Auto: ");
    CutAllButton = button("Cut all", "Select all economic flows as cut-off");
    UncutAllButton = button("Uncut all", "Unselect all economic flows as cut-off");
    CutButton = button("Cut", "Select the active economic flow as cut-off");
    UncutButton = button("Uncut", "Unselect the active economic flow as cut-off");
    CutOffGroupBox = group("Cut-off", {ManualLabel, AutoLabel, CutAllButton, UncutAllButton, CutButton, UncutButton});
    MissingLabel = new QLabel("Number: ");
    CutMissingFlowsButton = button(
        "Cut", "Select all goods that lack a production process and all wastes that lack a treatment process");
    AutoCutOffCheckBox = checkbox("Au&tomatic", false);
    AutoCutOffCheckBox->setToolTip("Automatically select all goods that lack a production process and all wastes "
                                   "that lack a treatment process");
    DeleteMissingFlowsButton = button(
        "Delete ...", "Delete all goods that lack a production process and all wastes that lack a treatment process");
    MissingFlowsGroupBox =
        group("Missing flows", {MissingLabel, CutMissingFlowsButton, AutoCutOffCheckBox, DeleteMissingFlowsButton});
    InfraLabel = new QLabel("Number: ");
    CutInfrastructureButton =
        button("Cut", "Select all goods that lack a production process and all wastes that are infrastructure processes");
    InfraGroupBox = group("Infra", {InfraLabel, CutInfrastructureButton});

    auto* content = new QWidget;
    sidelayout(content, nullptr, CutOffStringGrid, {CutOffGroupBox, MissingFlowsGroupBox, InfraGroupBox});
    body()->addWidget(content, 1);
    printbutton()->setToolTip("Print this list");
    buttonrow()->insertWidget(0, PrintButton);
    buttonrow()->insertWidget(1, detailsbutton(cutoffdetails));
    buttonrow()->addWidget(closebutton());

    onclick(CutButton, [this] { CutButtonClick(); });
    onclick(UncutButton, [this] { UncutButtonClick(); });
    onclick(CutAllButton, [this] { CutAllButtonClick(); });
    onclick(UncutAllButton, [this] { UncutAllButtonClick(); });
    onclick(CutMissingFlowsButton, [this] { CutMissingFlowsButtonClick(); });
    onclick(AutoCutOffCheckBox, [this] { AutoCutOffCheckBoxClick(); });
    onclick(CutInfrastructureButton, [this] { CutInfrastructureButtonClick(); });
    onclick(DeleteMissingFlowsButton, [this] { DeleteMissingFlowsButtonClick(); });
    connectgrid(CutOffStringGrid);
    // The selection model reports a move by keyboard as well as by mouse, so "Cut" and "Uncut"
    // follow the row however it was reached.
    connect(CutOffStringGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { guarded([this] { CutOffStringGridClick(); }); });

    cutoffdetails = programsettings->viewdetails;
    resize(640, 480);
    setformlayout(this, formlayout::child);
}

// The constructor leaves m_order empty and the grid without a source; the refresh called here
// gives the window its first contents.
void TCutOffForm::FormShow()
{
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

// Read from the protection settings at each call and not stored, so a lock set while the window is
// open counts from the next click or refresh.
bool TCutOffForm::locked() const { return !protection.editprocesses; }

// The order of the steps matters. autocutoffforview runs first, so that the search for producers
// and the counts see the states it leaves. m_order must be complete before showgrid, whose cell
// function reads it, and enablebuttons comes last because it needs the selected row, the new
// m_producers and the state of the box.
void TCutOffForm::FormClick()
{
    const bool details = showdetails();
    for (QWidget* w : {static_cast<QWidget*>(CutAllButton), static_cast<QWidget*>(UncutAllButton),
                       static_cast<QWidget*>(InfraGroupBox)})
        w->setVisible(details);
    {
        const QSignalBlocker quiet(AutoCutOffCheckBox);   // showing the option is not switching it
        AutoCutOffCheckBox->setChecked(projectdata->automaticcutoff);
    }
    if (projectdata->automaticcutoff) autocutoffforview();
    m_producers = findproducers();
    m_order.resize(static_cast<std::size_t>(economicflows->count));
    // With three flows m_order becomes 1, 2, 3, so grid row i shows flow i again. With no flows it
    // stays empty and showgrid shows the headings alone.
    std::iota(m_order.begin(), m_order.end(), 1);
    showgrid();
    enablebuttons();
}

// The grid gets a function for its cells, not their texts. Row 0 asks cutoffcell for the headings,
// row r for flow m_order[r - 1]: after a sort to 3, 1, 2 grid row 1 shows flow 3. The function
// reads m_order at the time of the call, but keeps the value of the details switch it was made
// with, which must fit the number of columns set here.
void TCutOffForm::showgrid()
{
    const int cols = cutoffdetails ? 4 : 3;
    const int rows = static_cast<int>(m_order.size()) + 1;
    // Taken before setsource replaces the grid's data. The row number is kept and not the flow, so
    // after a sort the same row may hold another flow.
    const int current = CutOffStringGrid->griddata().Row;
    GridData look(cols, 0);
    look.RowSelect = true;
    look.setcolwidth(0, std::max<int>(programsettings->labelwidth, 40));
    look.setcolwidth(1, 200);
    look.setcolwidth(2, cutoffdetails ? 40 : 64);
    if (cols == 4) look.setcolwidth(3, 64);
    if (rows == 1) {   // only the headings: a grey, disabled grid
        look.FixedCols = 0;
        look.Enabled = false;
        look.Color = GridColor::buttonface;
    }
    // A row outside the new list falls back to 1: when ten flows shrink to four, rows is 5 and a
    // former row 8 becomes 1. An empty list also gets 1, which selectedflow answers with 0.
    look.Row = current >= 1 && current < rows ? current : 1;
    const bool details = cutoffdetails;
    CutOffStringGrid->setsource(
        cols, rows,
        [this, details](int col, int row) {
            return cutoffcell(col, row == 0 ? 0 : m_order[static_cast<std::size_t>(row - 1)], details);
        },
        std::move(look));
}

// Both ends are tested, because the grid's row can be 1 while m_order is empty.
std::int32_t TCutOffForm::selectedflow() const
{
    const int row = CutOffStringGrid->griddata().Row;
    if (row < 1 || row > static_cast<int>(m_order.size())) return 0;
    return m_order[static_cast<std::size_t>(row - 1)];
}

// Uses the producers found by the last FormClick, so moving through the rows does not search the
// technology matrix again.
void TCutOffForm::enablebuttons()
{
    const CutOffCounts counts = countcutoff(m_producers);
    ManualLabel->setText(qt("Manual: " + std::to_string(counts.manual)));
    AutoLabel->setText(qt("Auto: " + std::to_string(counts.automatic)));
    MissingLabel->setText(qt("Number: " + std::to_string(counts.missing)));
    InfraLabel->setText(qt("Number: " + std::to_string(counts.infra)));
    std::string caption = "Cut-off";
    // With 120 flows, 5 cut by hand and 7 automatically, the caption reads "Cut-off (120/12)".
    if (programsettings->includesizes)
        caption += " (" + std::to_string(counts.flows) + "/" + std::to_string(counts.manual + counts.automatic) + ")";
    setWindowTitle(qt(caption));
    const std::int32_t flow = selectedflow();
    // Flow 0 means no selection and must not reach item(); cutoffenables takes -1 for it.
    const int state = flow == 0 ? -1 : economicflows->item(flow).cutoff;
    const CutOffEnables on = cutoffenables(counts, state, AutoCutOffCheckBox->isChecked(), locked());
    CutButton->setEnabled(on.cut);
    UncutButton->setEnabled(on.uncut);
    CutAllButton->setEnabled(on.cutall);
    UncutAllButton->setEnabled(on.uncutall);
    CutMissingFlowsButton->setEnabled(on.cutmissing);
    AutoCutOffCheckBox->setEnabled(on.automatic);
    CutInfrastructureButton->setEnabled(on.cutinfra);
    DeleteMissingFlowsButton->setEnabled(on.deletemissing);
}

void TCutOffForm::CutOffStringGridClick() { enablebuttons(); }

// The refresh follows even when no state changed. It also puts the rows back in list order, so a
// change made in a sorted list ends the sort.
void TCutOffForm::change(CutOffChange what, std::int32_t flow)
{
    if (locked()) return;   // also when the control was reached some other way
    changecutoff(what, flow);
    FormClick();
}

// With no row selected nothing is changed and no refresh runs.
void TCutOffForm::CutButtonClick()
{
    if (const std::int32_t flow = selectedflow(); flow != 0) change(CutOffChange::cut, flow);
}

void TCutOffForm::UncutButtonClick()
{
    if (const std::int32_t flow = selectedflow(); flow != 0) change(CutOffChange::uncut, flow);
}

void TCutOffForm::CutAllButtonClick() { change(CutOffChange::cutall); }
void TCutOffForm::UncutAllButtonClick() { change(CutOffChange::uncutall); }
void TCutOffForm::CutMissingFlowsButtonClick() { change(CutOffChange::cutmissing); }
void TCutOffForm::CutInfrastructureButtonClick() { change(CutOffChange::cutinfra); }

void TCutOffForm::AutoCutOffCheckBoxClick()
{
    // The box has already turned when the click arrives, so a checked box means that the automatic
    // cut-off is to be switched on.
    change(AutoCutOffCheckBox->isChecked() ? CutOffChange::automaticon : CutOffChange::automaticoff);
}

// A flow's row toggles that flow. The heading of column 0 brings back the list order, and the
// other headings sort by their column.
void TCutOffForm::griddoubleclick(StringGrid*, int col, int row)
{
    if (row > 0) {
        if (row <= static_cast<int>(m_order.size()))
            change(CutOffChange::toggle, m_order[static_cast<std::size_t>(row - 1)]);
        return;
    }
    if (col <= 0) {
        FormClick();   // the lists' order again
        return;
    }
    // By the column's text, byte order, equal texts keeping their order; no state changes.
    const bool details = cutoffdetails;
    // Indexed by flow number and not by row, so the comparison finds a flow's text wherever the
    // sort has moved it; hence the extra element for the unused 0. Each text is made once per
    // flow, not at each comparison. The sort starts from the present order, so sorting by one
    // column and then another keeps the first order among equal texts.
    std::vector<std::string> keys(static_cast<std::size_t>(economicflows->count) + 1);
    for (const std::int32_t flow : m_order) keys[static_cast<std::size_t>(flow)] = cutoffcell(col, flow, details);
    std::stable_sort(m_order.begin(), m_order.end(), [&keys](std::int32_t a, std::int32_t b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    showgrid();
    enablebuttons();
}

void TCutOffForm::DeleteMissingFlowsButtonClick()
{
    if (locked()) return;
    // The set is found once; the question, the progress and the deletion all work on it.
    const std::vector<std::int32_t> doomed = deletableflows(findproducers());
    if (doomed.empty()) return;
    const std::string n = std::to_string(doomed.size());
    if (!askconfirmation("This will delete " + n + " economic flows. Continue?")) return;
    {
        // The inner block ends the progress task before the window is refreshed. The number of
        // steps equals the number of flows, because deleteflows takes one step for each.
        ProgressTask task("Deleting " + n + " flows");
        task->startsteps(static_cast<std::uint32_t>(doomed.size()));
        task->showcancel();
        deleteflows(doomed, *task);
        task.finish();
    }
    // Needed after a Cancel too: the flows deleted until then have shifted the numbers behind
    // them, and m_order and m_producers still hold the old ones.
    FormClick();
}

// The table is built without m_order, so a sort on the screen does not reach the print.
void TCutOffForm::PrintButtonClick()
{
    printtable({}, cutoffprinttable());
}

void opencutoffwindow()
{
    TCutOffForm form(mainwindow());
    form.exec();
}
