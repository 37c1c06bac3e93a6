// analysis/ecoefficiencyform.cpp
#include "analysis/ecoefficiencyform.h"

#include "analysis/framerules.h"
#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "toolkit/formlayout.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace {

// The window has no Details button: this flag only tells the frame whether Calculate and
// "Automatic" show (every level but the student's).
bool ecoefficiencydetails = false;

// Without loaded settings the level reads 1: Calculate is offered, since only 0 withholds it, and
// the scaling factors page stays hidden, since only 2 shows it.
int viewmode() { return programsettings != nullptr ? programsettings->viewmode : 1; }

// Takes its own copy of the facts, so moving it into the options leaves the constructor's argument
// intact for m_facts.
AnalysisFrameOptions ecoefficiencyoptions(ItemFactsSource facts)
{
    AnalysisFrameOptions o;
    o.facts = std::move(facts);
    o.checknormalisation = false;   // only the check for categories
    o.checkweighting = false;
    o.refreshsolves = false;   // Calculate solves every alternative
    return o;
}

}  // namespace

TEcoEfficiencyAnalysisForm::TEcoEfficiencyAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, "Eco-efficiency analysis", ecoefficiencydetails, ecoefficiencyoptions(facts)), m_facts(facts)
{
    for (QWidget* w : std::initializer_list<QWidget*>{AlternativeLabel, AlternativeComboBox, NextAlternativeButton,
                                                      PreviousAlternativeButton, DetailsButton})
        w->hide();
    ReferenceLabel = new QLabel(qt("&Reference"));
    ReferenceComboBox = new QComboBox;
    ReferenceComboBox->setToolTip(qt("Select the way in which the results are tabulated, e.g. absolute or relative"));
    ReferenceComboBox->setMaxVisibleItems(20);
    ReferenceLabel->setBuddy(ReferenceComboBox);
    TabulateLabel = new QLabel(qt("Ta&bulate"));
    TabulateComboBox = combo({"Economic and environmental", "Economic/environmental", "Environmental/economic"});
    TabulateLabel->setBuddy(TabulateComboBox);
    auto* choose = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ReferenceLabel, ReferenceComboBox, TabulateLabel, TabulateComboBox})
        choose->addWidget(w);
    choose->addStretch(1);
    grouprow()->insertLayout(0, choose);
    GraphButton->setToolTip(qt("Show a bar chart of the results"));
    // QComboBox::activated comes only from a choice by the user, so filling the lists in code does
    // not start a refresh. Every such choice goes through FormClick, which keeps the columns of
    // the table in step with the tabulation that Calculate and Graph read from the combo box.
    connect(ReferenceComboBox, &QComboBox::activated, this, [this] { guarded([this] { FormClick(); }); });
    connect(TabulateComboBox, &QComboBox::activated, this, [this] { guarded([this] { FormClick(); }); });

    // The order is that of the levels, 1 for scaling factors to 5 for weighting, as in
    // ecoefficiencyunit. A new level needs an entry here, or the loop below runs past the end of
    // the array.
    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        // Adding the grid to the page's layout also makes it a descendant of the page, which is
        // how levelgrid finds it again.
        pagebody(level)->addWidget(grid, 1);
    }
    // Comes last because it fills ReferenceComboBox, which must exist by then.
    FormCreate();
}

void TEcoEfficiencyAnalysisForm::FormCreate()
{
    // Must precede everything below: the count of active alternatives and the active numbers in
    // the rows are read from the dimensioned system in trans.
    dimensionsystem(false);
    TAnalysisForm::FormCreate(trans->activealternatives > 0 ? 1 : 0);
    // Leaves the rows and the reference list empty; showecoefficiencyanalysis then drops the
    // window without showing it.
    if (unsolved) return;
    ecoefficiencydetails = viewmode() != 0;
    m_rows = ecoefficiencyrows(m_facts);
    // Entry 0 is "None (value)" and entry k stands for m_rows[k - 1]. The calculation takes the
    // combo index as its reference unchanged, so neither list may be reordered alone.
    fillcombo(ReferenceComboBox, ecoefficiencyreferences(m_rows));
}

// Takes the first StringGrid found below the page, so a page must hold no second one.
StringGrid* TEcoEfficiencyAnalysisForm::levelgrid(int level) const { return levelpage(level)->findChild<StringGrid*>(); }

// Replaces the table of the active page by one with headings and empty value cells. Values
// calculated before are dropped, because they belong to another item, reference or tabulation.
void TEcoEfficiencyAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    refreshframe();
    setpagevisible(ScalingFactorsTabSheet, viewmode() == 2);
    // Hiding the scaling factors page may have hidden the active one. The level is read only after
    // this switch, so that headings, unit and grid belong to the page on view.
    if (!pagevisible(activepage())) showpage(InventoryAnalysisTabSheet);
    const int level = activelevel();
    GridData table = ecoefficiencyheadings(m_rows, TabulateComboBox->currentIndex(), ecoefficiencyunit(level, itemnumber(level)),
                                           projectdata != nullptr ? projectdata->costunit : std::string());
    table.setcolwidth(0, programsettings != nullptr ? programsettings->labelwidth : 40);
    table.setcolwidth(1, 200);
    StringGrid* grid = levelgrid(level);
    grid->setData(std::move(table));
    formatgrid(grid, programsettings != nullptr && programsettings->autowidth ? gridflag::fitwidths : 0);
    CalculateButton->setEnabled(true);
    // The value cells are empty now; a completed calculation is what brings Graph and Print back
    // through calculated().
    GraphButton->setEnabled(false);
    PrintButton->setEnabled(false);
    finishrefresh();
}

// Works on a copy of the shown table and puts it back when the loop ends, so the grid changes once
// and not row by row.
void TEcoEfficiencyAnalysisForm::CalculateButtonClick()
{
    const int level = activelevel();
    StringGrid* grid = levelgrid(level);
    GridData table = grid->griddata();
    ConstructionResult done;
    // A report of the solves (a demand that drops out) comes after the progress window.
    const HeldReports held;
    {
        const BusyCursor busy;
        ProgressTask task(results->solveprogresstext(1));
        done = calculateecoefficiency(table, m_rows, ReferenceComboBox->currentIndex(), TabulateComboBox->currentIndex(),
                                      level, itemnumber(level), solvealternative, *task);
        if (done.complete) task.finish();
    }
    // Done after a cancelled or failed run as well: the rows reached before the stop show their
    // values, the others stay empty.
    grid->setData(std::move(table));
    formatgrid(grid, programsettings != nullptr && programsettings->autowidth ? gridflag::fitwidths : 0);
    // A calculation cut short leaves rows empty: nothing to print or draw, and Calculate stays.
    if (done.complete) calculated(!m_rows.empty(), true);
    // A cancelled run is incomplete too but carries no failure text, so it ends without a message.
    if (!done.failure.empty()) ui().message(MessageKind::error, done.failure);
}

// The chart is made from the cell texts of the grid, not from a new solve, so it follows the rows
// as they now stand, sorted or not.
void TEcoEfficiencyAnalysisForm::GraphButtonClick()
{
    const int tabulate = TabulateComboBox->currentIndex();
    const int level = activelevel();
    drawecoefficiencychart(ecoefficiencychart(levelgrid(level)->griddata(), tabulate), tabulate,
                           str(selector(level).combo->currentText()));
}

void TEcoEfficiencyAnalysisForm::PrintButtonClick()
{
    const int level = activelevel();
    const std::string item = str(selector(level).combo->currentText());
    std::vector<std::string> heading = printheading(level, 0, {}, item);
    heading.erase(heading.begin());   // no alternative: the rows are the alternatives
    if (level == 5) heading.push_back("Index = " + item);
    printgrid(heading, levelgrid(level));
}

// Acts on the heading row alone. The label column restores the project's order by rebuilding the
// table, which empties the values, so they must be calculated again; the name column sorts as text
// and the value columns as numbers.
void TEcoEfficiencyAnalysisForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (row > 0) return;
    if (col == 0)
        FormClick();
    else
        sortgrid(grid, col, (col == 1 ? 0 : sortflag::numeric) | sortflag::descending);
}

void showecoefficiencyanalysis()
{
    auto form = std::make_unique<TEcoEfficiencyAnalysisForm>(ownerwindow());
    if (form->unsolved) return;
    // The item numbers must be set before FormClick, which looks up the unit of the chosen item
    // for the headings.
    for (int level = 1; level <= levelcount; ++level) form->itemnumber(level) = 1;
    form->showpage(form->InventoryAnalysisTabSheet);
    form->FormClick();
    form->exec();
}
