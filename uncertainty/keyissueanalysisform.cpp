// uncertainty/keyissueanalysisform.cpp
#include "uncertainty/keyissueanalysisform.h"

#include "analysis/framerules.h"
#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/numvector.h"
#include "toolkit/formlayout.h"
#include "toolkit/plot.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/sensitivity.h"
#include "uncertainty/sensitivitywindows.h"
#include "uncertainty/uncertaintytables.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

// Builds a window with a grid and two grouping boxes for each of the five result levels and runs
// the key issue calculation for the active one. A click on a box ends in FormClick, which
// refreshes the solution, cuts the grid back to its heading row and decides whether Calculate may
// be pressed. CalculateButtonClick gathers the controls into a KeyIssueChoice, fills the grid and
// enables Print and the pie chart. Both of these take the table from the grid instead of
// calculating again, so FormClick disables them until the next calculation.
bool keyissueanalysisdetails = false;

namespace {

AnalysisFrameOptions keyissueoptions(ItemFactsSource facts)
{
    AnalysisFrameOptions o;
    o.facts = std::move(facts);
    o.calculation = false;   // Calculate without "Automatic", in a group of the window's own
    o.suppress = true;
    return o;
}

}  // namespace

// The base is initialised before the members, so keyissueoptions gets its own copy of facts before
// the parameter is moved into m_facts.
TKeyIssueAnalysisForm::TKeyIssueAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, "Key issue analysis", keyissueanalysisdetails, keyissueoptions(facts)), m_facts(std::move(facts))
{
    auto* calculation = group("Calculation", {calculatebutton("Start calculation")});
    grouprow()->insertWidget(0, calculation);
    GraphButton->setToolTip(qt("Show a pie chart of the results"));
    SuppressSpinEdit->setRange(0, 100);
    // Tab 1 follows the user skill; there is nothing else to show or hide.
    DetailsButton->hide();

    // Pointers to the named grid members, in level order, let one loop create the five pages and
    // still fill the member that levelgrid returns for that level.
    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        TabulateBoxes& b = m_boxes[static_cast<std::size_t>(level - 1)];
        b.processes = checkbox(level <= 2 ? "Processes" : "Proc/Cat", true);
        b.flows = checkbox(level == 1 ? "Econ. flows" : "Flows", true);
        // Changing a box changes the label columns, so the old rows no longer fit their headings;
        // FormClick replaces them with the new heading row and Calculate must be pressed again.
        onclick(b.processes, [this] { FormClick(); });
        onclick(b.flows, [this] { FormClick(); });
        auto* side = new QVBoxLayout;
        side->addWidget(group("Ta&bulate", {b.processes, b.flows}));
        side->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addWidget(grid, 1);
        row->addLayout(side);
        pagebody(level)->addLayout(row);
    }
    FirstOrderLabel = notelabel();
    body()->addWidget(FirstOrderLabel);
    FormCreate(0);
}

StringGrid* TKeyIssueAnalysisForm::levelgrid(int level) const
{
    switch (level) {
    case 1: return ScalingFactorsStringGrid;
    case 2: return InventoryAnalysisStringGrid;
    case 3: return CharacterisationStringGrid;
    case 4: return NormalisationStringGrid;
    default: return WeightingStringGrid;
    }
}

KeyIssueChoice TKeyIssueAnalysisForm::choice()
{
    KeyIssueChoice c;
    c.level = activelevel();
    c.alternative = alternative;
    c.item = itemnumber(c.level);
    c.processes = tabulate(c.level).processes->isChecked();
    c.flows = tabulate(c.level).flows->isChecked();
    c.limit = sessionsettings->suppressbelow;
    return c;
}

void TKeyIssueAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    const bool solved = refreshframe();
    // All three buttons start disabled, so a failed refresh leaves nothing to press. Calculate may
    // come back below; Print and Graph wait for a calculation that yields rows.
    CalculateButton->setEnabled(false);
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);
    FirstOrderLabel->hide();
    if (solved) {
        const KeyIssueChoice c = choice();
        StringGrid* grid = levelgrid(c.level);
        showsensitivitytable(grid, keyissueheadings(c, keyissueunit(c.level, c.item)), 0);
        // A normalised result needs a normalisation value to divide by.
        const bool normalised = c.level != 4 || (c.item <= results->normalisationvalues.length &&
                                                 results->normalisationvalues.isnonzero(c.item));
        CalculateButton->setEnabled(normalised);
    }
    finishrefresh();
}

void TKeyIssueAnalysisForm::CalculateButtonClick()
{
    CalculateButton->setEnabled(false);
    // Calculate is off while the calculation runs; this guard turns it on again on each way out,
    // the early returns for no solution and for Cancel included.
    const EnabledAtEnd enable{CalculateButton};
    const KeyIssueChoice c = choice();
    StringGrid* grid = levelgrid(c.level);
    const KeyIssueTable table = calculatekeyissues(c, m_facts);
    // Shown before the end is checked: after Cancel or without a solution the grid holds the
    // heading row alone, so no rows of an earlier run remain.
    showsensitivitytable(grid, table.grid, 0);
    if (table.end == KeyIssueEnd::nosolution) {
        nosolution();
        return;
    }
    if (table.end != KeyIssueEnd::done) return;
    showfirstordernote(FirstOrderLabel, table.datarows > 0);
    PrintButton->setEnabled(table.datarows > 0);
    GraphButton->setEnabled(table.datarows > 0);
    CalculateButton->setText(qt("Recalculate"));
}

void TKeyIssueAnalysisForm::GraphButtonClick()
{
    const int level = activelevel();
    // The slices come from the cells on show, so the pie agrees with the table as displayed.
    const KeyIssueChart chart = keyissuechart(levelgrid(level)->griddata());
    piechart(chartnumbers(chart.values), chartlabels(chart.labels), str(selector(level).combo->currentText()),
             "Key issue analysis");
}

void TKeyIssueAnalysisForm::PrintButtonClick()
{
    const int level = activelevel();
    const std::string name = str(AlternativeComboBox->currentText());
    std::vector<std::string> heading = sensitivityprintheading(level, &name, str(selector(level).combo->currentText()), true);
    addfirstordernote(FirstOrderLabel, heading);
    printgrid(heading, levelgrid(level));
}

void TKeyIssueAnalysisForm::griddoubleclick(StringGrid* /*grid*/, int /*col*/, int /*row*/)
{
    // The button's state stands for "there are rows to draw", so a double click on a bare heading
    // row does nothing.
    if (GraphButton->isEnabled()) GraphButtonClick();
}

void showkeyissueanalysis()
{
    auto form = std::make_unique<TKeyIssueAnalysisForm>(ownerwindow());
    // The constructor has already tried to solve; without a solution the form is freed here and
    // never shown.
    if (form->unsolved) return;
    form->alternative = 1;
    form->process = form->flow = form->category = form->index = 1;
    // FormClick reads the active page and the item numbers, so both are set before it is called.
    form->showpage(form->InventoryAnalysisTabSheet);
    form->FormClick();
    form->exec();
}

void TKeyIssueAnalysisForm::ComboBoxKeyPress(int level, char key)
{
    // Level 0 is not one of the five result pages; its keys go on to the base class, those of the
    // item combos end here.
    if (level == 0) TAnalysisForm::ComboBoxKeyPress(level, key);
}
