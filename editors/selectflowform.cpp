/*
 * Runs the flow chooser window and hands the picked label back to the caller. selectflow sets the
 * kind and region before the window opens, FormShow fills the filter lists, and FormClick then
 * rebuilds, sorts and captions the rows and has showlist give the grid a source that reads them.
 * OK and Cancel leave their result in the selected members, where flow 0 means no choice even if
 * the window closed with OK. The sort column is a global that FormShow resets.
 */
#include "editors/selectflowform.h"

#include "editors/smalldialogsform.h"
#include "editors/wizardsform.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/imagelist.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// Set from the program's view setting whenever a chooser is constructed, so a new window does not
// inherit the state of the one before.
bool selectflowdetails = false;
// Counts the columns as shown: 2 is the code while codes are included and the unit while they are
// not.
int selectflowsortcolumn = 0;

namespace {

// The window's picture by the kind of flow offered; the mixed list keeps the one it has.
int flowkindimage(char flowkind)
{
    switch (flowkind) {
    case 'G': return 15;
    case 'E': return 13;
    case 'I': return 16;
    default: return -1;
    }
}

}  // namespace

// Creates the filter controls for every kind of flow, because the kind is assigned only after
// construction. FormShow hides those that do not fit.
TSelectFlowForm::TSelectFlowForm(QWidget* owner) : TZorForm(owner, "Select flow")
{
    KlassComboBox = new QComboBox;
    CompartmentComboBox = new QComboBox;
    RegionComboBox = new QComboBox;
    KlassLabel = buddylabel("&Class", KlassComboBox);
    CompartmentLabel = buddylabel("&Comp.", CompartmentComboBox);
    RegionLabel = buddylabel("&Reg.", RegionComboBox);
    CutOffCheckBox = checkbox("Cut-off flows", true);
    GoodsCheckBox = checkbox("Goods", true);
    WastesCheckBox = checkbox("Wastes", true);
    TabulateGroupBox = new QGroupBox("Tabulate");
    auto* filters = new QGridLayout(TabulateGroupBox);
    filters->addWidget(KlassLabel, 0, 0);
    filters->addWidget(KlassComboBox, 0, 1);
    filters->addWidget(CompartmentLabel, 0, 2);
    filters->addWidget(CompartmentComboBox, 0, 3);
    filters->addWidget(RegionLabel, 0, 4);
    filters->addWidget(RegionComboBox, 0, 5);
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {CutOffCheckBox, GoodsCheckBox, WastesCheckBox}) boxes->addWidget(box);
    boxes->addStretch(1);
    filters->addLayout(boxes, 1, 0, 1, 6);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(5, 1);

    FlowStringGrid = new StringGrid;
    NewFlowCheckBox = checkbox("&New flow", false);
    FlowGroupBox = group("Flow", {FlowStringGrid, NewFlowCheckBox});
    body()->addWidget(TabulateGroupBox);
    body()->addWidget(FlowGroupBox, 1);

    detailsbutton(selectflowdetails);
    buttonrow()->insertWidget(0, DetailsButton);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);

    refreshonchange(TabulateGroupBox);
    onclick(NewFlowCheckBox, [this] { NewFlowCheckBoxClick(); });
    connectgrid(FlowStringGrid);
    FlowStringGrid->installEventFilter(
        new KeyFilter(FlowStringGrid, [this](char key) { guarded([=, this] { FlowStringGridKeyPress(key); }); }));

    // newflowchoice calls these runners, so the choice rules need no window of their own. It
    // passes only 'G' or 'E' to the wizard.
    newflow.wizard = [this](char list) {
        return list == 'E' ? runwizardnewenvironmentalflow(this) : runwizardneweconomicflow(this);
    };
    newflow.asktype = [this] { return asknewflowtype(this); };

    resize(480, 520);
    setformlayout(this, formlayout::child);
    selectflowdetails = programsettings->viewdetails;
    // The row chosen waits for OK: the list built anew would stand on its first row again.
    keepinputonclick();
}

void TSelectFlowForm::FormShow()
{
    selectflowsortcolumn = 0;
    const bool economic = flowkind == 'G' || flowkind == 'H';
    const bool environmental = flowkind == 'E';
    {
        // Filling the lists and choosing an entry would send change signals while the filters are
        // half set. The blockers end with this block, before FormClick builds the list.
        const QSignalBlocker quiet1(KlassComboBox), quiet2(CompartmentComboBox), quiet3(RegionComboBox);
        fillitemcombo(KlassComboBox, "All classes", klasses, nullptr);
        fillitemcombo(CompartmentComboBox, "All compartments", compartments, nullptr);
        fillitemcombo(RegionComboBox, "All regions", regions, nullptr);
        // Entry 0 is "All regions", so region n stands at index n. With 3 regions a filter of 3 is
        // kept, while 4 or -1 falls back to all.
        RegionComboBox->setCurrentIndex(regionfilter >= 0 && regionfilter <= regions->count ? regionfilter : 0);
    }
    for (QWidget* w : {static_cast<QWidget*>(KlassLabel), static_cast<QWidget*>(KlassComboBox)})
        w->setVisible(economic);
    for (QWidget* w : {static_cast<QWidget*>(CompartmentLabel), static_cast<QWidget*>(CompartmentComboBox)})
        w->setVisible(environmental);
    for (QCheckBox* box : {CutOffCheckBox, GoodsCheckBox, WastesCheckBox}) box->setVisible(economic);
    if (flowkind == 'G') setWindowTitle("Select flow");
    if (const int image = flowkindimage(flowkind); image >= 0) setwindowimage(this, image);
    // Must be set before FormClick, which sorts by it; economic flows then open ordered by name.
    if (flowkind == 'G' && programsettings->clientedition) selectflowsortcolumn = 1;
    FormClick();
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
}

FlowFilter TSelectFlowForm::filter() const
{
    FlowFilter f;
    f.flowkind = flowkind;
    // A combo box without a current entry gives -1, which becomes 0, the value that lets
    // everything pass.
    f.klass = std::max(KlassComboBox->currentIndex(), 0);
    f.compartment = std::max(CompartmentComboBox->currentIndex(), 0);
    f.region = std::max(RegionComboBox->currentIndex(), 0);
    const bool economic = flowkind == 'G' || flowkind == 'H';
    // A filter whose controls are hidden for this kind must not drop rows, so it gets its pass-all
    // value. The region stays, as its box is shown for every kind.
    if (flowkind != 'G' && flowkind != 'H') f.klass = 0;
    if (flowkind != 'E') f.compartment = 0;
    f.cutoffflows = !economic || CutOffCheckBox->isChecked();
    f.goods = !economic || GoodsCheckBox->isChecked();
    f.wastes = !economic || WastesCheckBox->isChecked();
    return f;
}

// Rebuilds everything that depends on the filters, the sort column or the settings. Each sort
// starts from freshly built rows, so column 0 brings back list order and equal cells stay in list
// order rather than in that of the previous sort.
void TSelectFlowForm::FormClick()
{
    const bool details = showdetails();
    TabulateGroupBox->setVisible(details);
    const BusyCursor busy;
    // Taken once per rebuild, so that sorting, headings and cells agree on the columns even if the
    // setting changes before the next one.
    m_includecodes = programsettings->includecodes;
    m_rows = buildflowrows(filter());
    sortflowrows(m_rows, selectflowsortcolumn, m_includecodes);
    setWindowTitle(qt(selectflowcaption(flowkind, programsettings->includesizes, m_rows.size())));
    showlist();
    // An empty list can only be confirmed for a new flow.
    OKButton->setEnabled(!m_rows.empty() || NewFlowCheckBox->isChecked());
}

void TSelectFlowForm::showlist()
{
    const std::vector<std::string> headings = flowheadings(m_includecodes);
    const int cols = static_cast<int>(headings.size());
    // One more than the flows, for the headings in row 0; grid row r shows m_rows[r - 1].
    const int rows = static_cast<int>(m_rows.size()) + 1;
    GridData look(cols, 0);
    look.RowSelect = true;
    look.setcolwidth(0, 40);
    look.setcolwidth(1, 200);
    if (rows == 1) {   // only the headings: a grey, disabled grid
        look.FixedCols = 0;
        look.Enabled = false;
        look.Color = GridColor::buttonface;
    }
    // Keeps the grid disabled across a rebuild while a new flow is asked for, and never re-enables
    // the empty one.
    look.Enabled = look.Enabled && !NewFlowCheckBox->isChecked();
    // Codes (CAS numbers and the like) show whole, and with fitted widths the names too;
    // labels and units the grid never cuts anyway.
    const QFontMetrics metrics(FlowStringGrid->font());
    // Measures the cell text of every row, so it is called only for columns that need it. A
    // longest code of 80 pixels gives a width of 92; one of 30 gives 42, which the minimum raises
    // to 64.
    const auto widest = [&](int col) {
        int width = 0;
        for (const FlowRow& row : m_rows)
            width = std::max(width, metrics.horizontalAdvance(qt(flowcell(row, col, m_includecodes))));
        return width + 12;
    };
    if (m_includecodes) look.setcolwidth(2, std::max(64, widest(2)));
    if (programsettings->autowidth) look.setcolwidth(1, std::max(200, widest(1)));
    std::vector<std::string> shown = headings;
    // The star marks the sorted column, or the label for list order. The range check keeps the
    // index inside the headings.
    const int sorted = selectflowsortcolumn > 0 && selectflowsortcolumn < cols ? selectflowsortcolumn : 0;
    shown[static_cast<std::size_t>(sorted)] += " *";
    const bool codes = m_includecodes;
    // The source reads m_rows whenever the grid asks for a cell, but the row count is fixed here.
    // Code that changes m_rows must therefore call showlist before the grid draws again.
    FlowStringGrid->setsource(
        cols, rows,
        [this, shown, codes](int col, int row) -> std::string {
            if (row == 0) return shown[static_cast<std::size_t>(col)];
            return flowcell(m_rows[static_cast<std::size_t>(row - 1)], col, codes);
        },
        std::move(look));
}

void TSelectFlowForm::OKButtonClick()
{
    if (NewFlowCheckBox->isChecked()) {
        const FlowChoice choice = newflowchoice(flowkind, newflow);
        // A cancelled wizard or question gives flow 0 and leaves the selected members as they
        // were; the window still closes below.
        if (choice.flow != 0) {
            selectedkind = choice.kind;
            selectedflow = choice.flow;
            selectedsuffix = choice.suffix;
        }
    } else {
        const int row = FlowStringGrid->griddata().Row;
        // Without a flow row under the cursor the window stays open.
        if (row < 1 || row > static_cast<int>(m_rows.size())) return;
        const FlowChoice choice = flowchoiceofrow(m_rows[static_cast<std::size_t>(row - 1)]);
        selectedkind = choice.kind;
        selectedflow = choice.flow;
        selectedsuffix = choice.suffix;
    }
    // The base class is called directly, since this form's own accept leads back here.
    QDialog::accept();
}

void TSelectFlowForm::accept()
{
    // A double click or the Enter key can get here without the button, so its state is checked
    // again.
    if (!OKButton->isEnabled()) return;
    guarded([this] { OKButtonClick(); });
}

void TSelectFlowForm::CancelButtonClick()
{
    // Clears any flow number, so that a caller reading the member sees no choice.
    selectedflow = 0;
    QDialog::reject();
}

// Qt also calls this for Escape and for closing the window, so those clear the choice as well.
void TSelectFlowForm::reject() { CancelButtonClick(); }

void TSelectFlowForm::griddoubleclick(StringGrid*, int col, int row)
{
    if (row > 0) {
        if (OKButton->isEnabled()) accept();
        return;
    }
    // A double click on a heading sorts by that column, always ascending; the label heading
    // returns to list order.
    selectflowsortcolumn = col;
    FormClick();
}

void TSelectFlowForm::FlowStringGridKeyPress(char key)
{
    const GridData& grid = FlowStringGrid->griddata();
    const int col = std::max(grid.Col, 0);
    // Searches the column the cursor is in, downwards from the current row. The result is already
    // a grid row: 5 stands for m_rows[4].
    const int found = nextrowbyinitial(grid.Row, static_cast<int>(m_rows.size()), key, [&](int row) {
        return flowcell(m_rows[static_cast<std::size_t>(row - 1)], col, m_includecodes);
    });
    if (found == 0) {
        ui().beep();
        return;
    }
    FlowStringGrid->griddata().Row = found;
    FlowStringGrid->refresh();
    FlowStringGrid->selectcurrent();
}

void TSelectFlowForm::NewFlowCheckBoxClick()
{
    if (NewFlowCheckBox->isChecked()) {
        FlowStringGrid->setEnabled(false);
        OKButton->setEnabled(true);
    } else {
        // FormClick follows because an empty list must end up with both grid and OK disabled
        // again, which enabling the grid alone would not give.
        FlowStringGrid->setEnabled(true);
        FormClick();
    }
}

TNewFlowForm::TNewFlowForm(QWidget* owner) : TZorForm(owner, "New flow")
{
    ItemTypeButtons = new QButtonGroup(this);
    ItemTypeRadioGroup = radiogroup("Item type", {"&Economic flow", "&Industry"}, ItemTypeButtons);
    body()->addWidget(ItemTypeRadioGroup);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    dialogsize(this, 240, 140);
}

int asknewflowtype(QWidget* owner)
{
    TNewFlowForm form(owner);
    if (form.exec() != QDialog::Accepted) return -1;
    // With neither button checked Qt gives -1, the same answer as a cancelled dialog.
    // newflowchoice takes 0 as an economic flow and 1 as an industry.
    return form.ItemTypeButtons->checkedId();
}

FlowChoice selectflow(QWidget* owner, char flowkind, std::int32_t regionfilter)
{
    TSelectFlowForm form(owner);
    // Both values must be in place before exec, because FormShow reads them.
    form.flowkind = flowkind;
    form.regionfilter = regionfilter;
    // Accepted alone is not enough, as a cancelled wizard also closes the chooser with OK. A
    // returned number may lie one past the end of its list, for an item still to be appended.
    if (form.exec() != QDialog::Accepted || form.selectedflow == 0) return {};
    return {form.selectedkind, form.selectedflow, form.selectedsuffix};
}
