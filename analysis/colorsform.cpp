// analysis/colorsform.cpp
#include "analysis/colorsform.h"

#include "editors/smalldialogsform.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Lets the user give processes and economic flows one of four flowchart colours and lists the
// items that have the checked colour. The window keeps no list of its own: the add and delete
// handlers change the caller's FlowchartColours directly, then call FormShow, which rebuilds the
// grid from it. The checked radio button, read through code(), decides both what is listed and
// which colour is given.
std::string itemname(const ColourEntry& e)
{
    switch (e.kind) {
    case 'P': return processes != nullptr ? processes->getdisplayname(e.number) : std::string();
    case 'G': return economicflows != nullptr ? economicflows->getdisplayname(e.number) : std::string();
    default: return stages != nullptr ? stages->getdisplayname(e.number) : std::string();
    }
}

}  // namespace

TColorsForm::TColorsForm(QWidget* parent, FlowchartColours& colours) : TZorForm(parent, "Colors"), m_colours(colours)
{
    ColorRadioGroup = new QButtonGroup(this);
    QGroupBox* colour = radiogroup("Color", {"Red", "Blue", "Green", "Yellow"}, ColorRadioGroup);
    // Four columns: the colours side by side.
    delete colour->layout();
    // A widget holds one layout at a time, so the old one had to go before this one could be
    // installed. The radio buttons survive that, being children of the group box and not of its
    // layout.
    auto* across = new QHBoxLayout(colour);
    for (QAbstractButton* b : ColorRadioGroup->buttons()) across->addWidget(b);
    ColorStringGrid = new StringGrid;
    AddEconomicFlowButton = button("Economic flow", "Give an economic flow this colour");
    AddProcessButton = button("Process", "Give a process this colour");
    AddStageButton = button("Stage", "Give a stage this colour");
    DeleteSelectedButton = button("Selected", "Take the colour from the selected item");
    DeleteAllButton = button("All", "Take every colour from the processes and economic flows");

    body()->addWidget(colour);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ColorStringGrid, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(group("Add", {AddEconomicFlowButton, AddProcessButton, AddStageButton}));
    side->addWidget(group("Delete", {DeleteSelectedButton, DeleteAllButton}));
    side->addStretch(1);
    middle->addLayout(side);
    body()->addLayout(middle, 1);
    buttonrow()->addWidget(closebutton());
    CloseButton->setAutoDefault(true);

    // Refills the grid at each colour click, so the rows belong to the colour that code() returns;
    // DeleteSelectedButtonClick depends on that match.
    connect(ColorRadioGroup, &QButtonGroup::idClicked, this, [this] { guarded([this] { FormShow(); }); });
    onclick(AddProcessButton, [this] { AddProcessButtonClick(); });
    onclick(AddEconomicFlowButton, [this] { AddEconomicFlowButtonClick(); });
    onclick(DeleteSelectedButton, [this] { DeleteSelectedButtonClick(); });
    onclick(DeleteAllButton, [this] { DeleteAllButtonClick(); });
    resize(460, 420);
}

// Colour codes lie one above the button ids: id 2 gives code 3. With no button checked, checkedId
// is -1 and the code is 0.
std::uint32_t TColorsForm::code() const { return static_cast<std::uint32_t>(ColorRadioGroup->checkedId() + 1); }

void TColorsForm::FormShow()
{
    const std::vector<ColourEntry> entries = colourentries(m_colours, code());
    // One row more than there are entries, for the heading in row 0: three entries give four rows,
    // with entry k in row k + 1.
    GridData g(1, static_cast<int>(entries.size()) + 1);
    g.Cells[0][0] = "Item";
    for (std::size_t k = 0; k < entries.size(); ++k) g.Cells[0][static_cast<int>(k + 1)] = itemname(entries[k]);
    g.setcolwidth(0, 280);
    g.RowSelect = true;
    ColorStringGrid->setData(std::move(g));
    // One column: with a fixed first column the list could not be selected for "Selected".
    formatgrid(ColorStringGrid, gridflag::nofixedcol);
}

void TColorsForm::AddProcessButtonClick()
{
    const std::int32_t p = selectitem(this, 'P');
    // A result of 0 or less means no item to colour, and the colours stay as they are.
    if (p > 0) m_colours.setcode('P', p, code());
    FormShow();
}

void TColorsForm::AddEconomicFlowButtonClick()
{
    const std::int32_t e = selectitem(this, 'G');
    if (e > 0) m_colours.setcode('G', e, code());
    FormShow();
}

void TColorsForm::DeleteSelectedButtonClick()
{
    // Takes off the heading row to get back to the entry's position: row 3 is entry 2. The heading
    // itself would give -1.
    deletecolourentry(m_colours, code(), ColorStringGrid->griddata().Row - 1);
    FormShow();
}

void TColorsForm::DeleteAllButtonClick()
{
    deleteallcolours(m_colours);
    FormShow();
}
