// uncertainty/discernibilityanalysisform.cpp
#include "uncertainty/discernibilityanalysisform.h"

#include "analysis/framerules.h"
#include "calc/hooks.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/numvector.h"
#include "toolkit/formlayout.h"
#include "toolkit/plot.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/sensitivity.h"
#include "uncertainty/sensitivitywindows.h"
#include "uncertainty/uncertaintyrules.h"
#include "uncertainty/uncertaintytables.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Compares all active alternatives on shared Monte Carlo runs and shows the outcome in one grid
// per level. A refresh through FormClick stores the headings and baselines and shows a table
// without numbers; CalculateButtonClick then draws runs, or takes the stored ones, and fills that
// table. Calculation therefore relies on a refresh having come first, since it builds its grid
// from m_headings and m_baselines. Changes of method or run count discard the runs, while another
// tabulation keeps them. Chart and print read the grid as displayed, not the runs.
bool discernibilityanalysisdetails = false;

namespace {

AnalysisFrameOptions discernibilityoptions(ItemFactsSource facts)
{
    AnalysisFrameOptions o;
    o.facts = std::move(facts);
    const char* const category = "Select impact category of which the sensitivity is to be analysed";
    o.itemhints = {"", "Select environmental flow of which the sensitivity is to be analysed", category, category, category};
    o.calculation = false;   // Calculate without "Automatic", in a group of the window's own
    o.refreshsolves = false;   // the runs solve every alternative at once
    return o;
}

}  // namespace

// The base class is built before m_facts, so the options take their copy of the facts first and
// the move comes afterwards. Swapping the two uses would hand the frame an emptied source.
TDiscernibilityAnalysisForm::TDiscernibilityAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, "Discernibility analysis", discernibilityanalysisdetails, discernibilityoptions(facts)),
      m_facts(std::move(facts))
{
    // Every active alternative is compared: no alternative to choose.
    for (QWidget* w : std::initializer_list<QWidget*>{AlternativeLabel, AlternativeComboBox, NextAlternativeButton,
                                                      PreviousAlternativeButton})
        w->hide();
    DetailsButton->hide();
    static const char* const captions[] = {"&Scaling factors", "&Inventory analysis", "C&haracterisation",
                                           "&Normalisation", "&Weighting"};
    // Levels count from 1 and captions from 0, so level 2 takes captions[1], the inventory
    // caption. The tab is found through its page, not by assuming that tab position equals level.
    for (int level = 1; level <= levelcount; ++level)
        PageControl->setTabText(PageControl->indexOf(levelpage(level)), qt(captions[level - 1]));

    RunsLabel = new QLabel(qt("&Runs"));
    RunsEdit = new QLineEdit;
    RunsEdit->setToolTip(qt("Number of Monte Carlo trials"));
    RunsLabel->setBuddy(RunsEdit);
    auto* runs = new QWidget;
    auto* runsline = new QHBoxLayout(runs);
    runsline->setContentsMargins(0, 0, 0, 0);
    runsline->addWidget(RunsLabel);
    runsline->addWidget(RunsEdit);
    auto* calculation = group("Calculation", {calculatebutton("Run discernibility analysis"), runs});
    CalculateButton->setText(qt("&Calculate"));
    grouprow()->insertWidget(0, calculation);

    MethodButtons = new QButtonGroup(this);
    MethodRadioGroup = radiogroup("&Method", {"Value", "Rank"}, MethodButtons);
    MethodRadioGroup->setToolTip(qt("Choose the statistical principle"));
    // idClicked answers only to the user, so this preset starts no refresh. Button id 1 is "Rank",
    // which key() tests for.
    MethodButtons->button(1)->setChecked(true);
    connect(MethodButtons, &QButtonGroup::idClicked, this, [this] { guarded([this] { LevelPageControlChange(); }); });
    grouprow()->addWidget(MethodRadioGroup);

    WithSignificanceTestCheckBox = checkbox("Significance", true);
    TabulateComboBox = combo({"Parametric statistics", "Non-parametric statistics", "Runs"});
    // With the preset below this opens on table D: indices 1 and 1 mean not "Runs" but
    // "Dependent". The boxes are connected through activated, which setCurrentIndex does not emit.
    TabulateComboBox->setCurrentIndex(discernibility::nonparametric);
    DependenceComboBox = combo({"Independent", "Dependent", "Correlations"});
    DependenceComboBox->setCurrentIndex(discernibility::dependent);
    TabulateGroupBox = group("Tabulate", {WithSignificanceTestCheckBox, TabulateComboBox, DependenceComboBox});
    grouprow()->addWidget(TabulateGroupBox);
    grouprow()->addStretch(1);
    onclick(WithSignificanceTestCheckBox, [this] { FormClick(); });
    for (QComboBox* box : {TabulateComboBox, DependenceComboBox})
        connect(box, &QComboBox::activated, this, [this] { guarded([this] { FormClick(); }); });
    connect(RunsEdit, &QLineEdit::textEdited, this, [this] { guarded([this] { RunsEditChange(); }); });
    GraphButton->setToolTip(qt("Show a bar chart of the results"));

    // The array holds the addresses of the five grid members, so the loop can fill them in the
    // order of the levels that levelgrid relies on.
    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        pagebody(level)->addWidget(grid, 1);
    }
    RunNotesLabel = notelabel();
    body()->addWidget(RunNotesLabel);
    FormCreate(0);
    // Without a solution the run count stays blank; showdiscernibilityanalysis tests the same flag
    // and never shows the window.
    if (unsolved) return;
    const QSignalBlocker quiet(RunsEdit);
    RunsEdit->setText(qt(std::to_string(sessionsettings->montecarloruns)));
}

StringGrid* TDiscernibilityAnalysisForm::levelgrid(int level) const
{
    switch (level) {
    case 1: return ScalingFactorsStringGrid;
    case 2: return InventoryAnalysisStringGrid;
    case 3: return CharacterisationStringGrid;
    case 4: return NormalisationStringGrid;
    default: return WeightingStringGrid;
    }
}

DiscernibilityKey TDiscernibilityAnalysisForm::key()
{
    DiscernibilityKey k;
    k.level = activelevel();
    k.item = itemnumber(k.level);
    k.rank = MethodButtons->checkedId() == 1;
    // A negative setting becomes 0 here. Cast directly, -5 would wrap round to 4294967295 - 4 =
    // 4294967291 runs.
    k.runs = static_cast<std::uint32_t>(std::max(0, sessionsettings->montecarloruns));
    return k;
}

DiscernibilityTable TDiscernibilityAnalysisForm::table() const
{
    return discernibilitytable(TabulateComboBox->currentIndex(), DependenceComboBox->currentIndex());
}

void TDiscernibilityAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    const bool solved = refreshframe();
    // The grid is about to lose its numbers, so print and chart stay off until a calculation ends.
    // This happens before the test of solved, so a failed refresh leaves them off too.
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);
    RunNotesLabel->hide();
    CalculateButton->setText(qt("Calculate"));
    CalculateButton->setEnabled(solved);
    if (!solved) return;
    const DiscernibilityKey k = key();
    // Has to run on each refresh, before Calculate asks stored(): it drops the runs when the key
    // differs from the last one seen.
    discernibilityruns.observe(k);
    const DiscernibilityTable t = table();
    {
        // Signals are held so that changing the box from code starts no handler within this
        // refresh. Leaving table C enables the box again but does not bring back its tick.
        const QSignalBlocker quiet(WithSignificanceTestCheckBox);
        if (t == DiscernibilityTable::C) WithSignificanceTestCheckBox->setChecked(false);
        WithSignificanceTestCheckBox->setEnabled(t != DiscernibilityTable::C);
    }
    m_headings = discernibilityfacts(k.level, k.item, m_facts);
    m_baselines.clear();
    // Only table C has a baseline row, and the baselines cost a solve per alternative, so other
    // tables leave the vector empty.
    if (t == DiscernibilityTable::C) m_baselines = discernibilitybaselines(k.level, k.item, k.rank);
    showsensitivitytable(levelgrid(k.level), discernibilityheadings(t, m_headings, m_baselines), 0);
}

void TDiscernibilityAnalysisForm::LevelPageControlChange()
{
    // Discards even where the key stays equal, which observe alone would not do.
    discernibilityruns.discard();
    FormClick();
}

void TDiscernibilityAnalysisForm::RunsEditChange()
{
    // Text that gives no count leaves the setting and the field alone, yet the runs are still
    // discarded below. A valid count goes into the session settings, from which key() and the next
    // window read it.
    if (const std::optional<std::uint32_t> n = runcountoftext(str(RunsEdit->text()))) {
        sessionsettings->montecarloruns = static_cast<std::int32_t>(*n);
        const QSignalBlocker quiet(RunsEdit);
        RunsEdit->setText(qt(std::to_string(*n)));
    }
    LevelPageControlChange();
}

void TDiscernibilityAnalysisForm::CalculateButtonClick()
{
    CalculateButton->setEnabled(false);
    // Enables the button again on every way out, including the early returns and an exception.
    const EnabledAtEnd enable{CalculateButton};
    // Runs still stored count as done, so going from table D to A only tabulates again and draws
    // nothing new.
    const DiscernibilityKey k = key();
    // A system the runs cannot solve, or none, leaves nothing calculated and nothing to print.
    const PropagationEnd end = discernibilityruns.stored() ? PropagationEnd::done : discernibilityruns.draw(k);
    if (end == PropagationEnd::nosolution) {
        nosolution();
        return;
    }
    // From here what stands can be printed however the calculation ends: after Cancel the
    // headings, after an error of the tables the rows before it.
    const EnabledAtEnd printable{PrintButton};
    // A cancelled draw keeps no runs, so the caption stays "Calculate" and the next click draws
    // afresh.
    if (end != PropagationEnd::done) return;
    const DiscernibilityTable t = table();
    StringGrid* grid = levelgrid(k.level);
    // Starts from fresh headings each time, so a recalculation never writes over old numbers.
    GridData g = discernibilityheadings(t, m_headings, m_baselines);
    if (t == DiscernibilityTable::C) {
        // With 100 runs kept, row 0 holds the headings, row 1 the baselines and run 100 sits in
        // row 101. The cell function owns a copy of the runs, so the grid can still draw after
        // they are discarded.
        const DiscernibilityRunsTable runs = discernibilityrunstable(g, discernibilityruns.runs);
        MatrixTable cells;
        cells.cols = runs.cols;
        cells.rows = runs.rows;
        cells.cell = runs.cell;
        showsensitivitytable(grid, cells, 0, {});
    } else {
        tabulatediscernibility(g, t, discernibilityruns.runs, TabulateComboBox->currentIndex() == discernibility::parametric,
                               WithSignificanceTestCheckBox->isChecked());
        showsensitivitytable(grid, std::move(g), 0);
    }
    shownotelines(RunNotesLabel, runnotes(discernibilityruns.runs));
    CalculateButton->setText(qt("Recalculate"));
    // The chart needs the mean and standard deviation of table A, so no other table enables it.
    GraphButton->setEnabled(t == DiscernibilityTable::A);
}

void TDiscernibilityAnalysisForm::GraphButtonClick()
{
    const int level = activelevel();
    // Reads the numbers back from the grid, so the bars match the rounded figures on screen.
    const DiscernibilityChart chart = discernibilitychart(levelgrid(level)->griddata());
    const std::string title = level == 5 ? std::string("weighted index") : str(selector(level).combo->currentText());
    barchartdefaultcaption(chartnumbers(chart.values), chartnumbers(chart.errors), chart.range, "",
                           chartlabels(chart.labels), title);
}

void TDiscernibilityAnalysisForm::PrintButtonClick()
{
    const int level = activelevel();
    std::vector<std::string> heading = sensitivityprintheading(level, nullptr, str(selector(level).combo->currentText()), true);
    addnotelines(RunNotesLabel, heading);
    printgrid(heading, levelgrid(level));
}

void TDiscernibilityAnalysisForm::griddoubleclick(StringGrid* /*grid*/, int /*col*/, int /*row*/)
{
    // The button's state stands for "a filled table A is showing"; without this test a double
    // click could chart bare headings.
    if (GraphButton->isEnabled()) GraphButtonClick();
}

void TDiscernibilityAnalysisForm::done(int result)
{
    discernibilityruns.discard();
    TAnalysisForm::done(result);
}

void showdiscernibilityanalysis()
{
    auto form = std::make_unique<TDiscernibilityAnalysisForm>(ownerwindow());
    if (form->unsolved) return;
    // The choices are set before the refresh, because key() and the headings are derived from
    // them.
    form->alternative = 0;
    form->process = form->flow = form->category = form->index = 1;
    form->showpage(form->InventoryAnalysisTabSheet);
    // Fills m_headings before the modal loop starts, so the first Calculate finds them ready.
    form->FormClick();
    form->exec();
}
