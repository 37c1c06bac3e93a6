// analysis/comparativeform.cpp
#include "analysis/comparativeform.h"

#include "analysis/contributionanalysisform.h"
#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "toolkit/formlayout.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

// Runs the modal window that sets the active alternatives against a reference on one result level.
// FormClick draws the active level's table with headings but no values, and Calculate fills a copy
// of that table: constructcomparison solves the alternatives into store, and tabulatecomparison
// turns store into cell text. The store remembers which level it holds, so while that mark stands
// another reference or mode needs no new solves. Print, graph and contributions then read the
// grid, and their buttons go off at each refresh until a calculation completes. The openers fix
// level, reference or mode before the first FormClick.
bool comparativeanalysisdetails = false;

namespace {

const char* const caption = "Comparative analysis";

// With no settings loaded the answer is false, so the window then works as the ordinary edition.
bool clientedition() { return programsettings != nullptr && programsettings->clientedition; }

std::string costunit() { return projectdata != nullptr ? projectdata->costunit : std::string(); }

// The first column as wide as the program's label setting, the names 200 pixels; numbers,
// units and labels are never cut by the grid itself.
void setlook(StringGrid* grid, GridData table)
{
    table.setcolwidth(0, programsettings != nullptr ? programsettings->labelwidth : 40);
    table.setcolwidth(1, 200);
    grid->setData(std::move(table));
    formatgrid(grid, programsettings != nullptr && programsettings->autowidth ? gridflag::fitwidths : 0);
}

// The frame's selectors have no use here: the table has every alternative and every item.
void hideselectors(TAnalysisForm& form)
{
    // The frame's widgets are hidden, not deleted: the base class owns them and its pointers to
    // them stay valid.
    for (QWidget* w : std::initializer_list<QWidget*>{form.AlternativeLabel, form.AlternativeComboBox,
                                                      form.NextAlternativeButton, form.PreviousAlternativeButton})
        w->hide();
    for (int level = 1; level <= levelcount; ++level) {
        const TAnalysisForm::ItemSelector& s = form.selector(level);
        for (QWidget* w : std::initializer_list<QWidget*>{s.label, s.combo, s.next, s.previous}) w->hide();
    }
}

}  // namespace

// The dialog changes nothing by itself. The caller fills it with setsettings before exec and reads
// settings() after an accepted close. A new switch needs its line in both of these, or it falls
// back to its default whenever the dialog is accepted.
TComparativeAnalysisSettingsForm::TComparativeAnalysisSettingsForm(QWidget* parent) : TZorForm(parent, "Settings")
{
    RankedCheckBox = checkbox("&Ranked values", false);
    PerUnitCostCheckBox = checkbox("Per unit &cost", false);
    LogarithmCheckBox = checkbox("&Logarithm of ratio", false);
    ReductionCheckBox = checkbox("&Difference as reduction", false);
    TransposedCheckBox = checkbox("&Transposed table", false);
    body()->addWidget(group("Tabulate", {RankedCheckBox, PerUnitCostCheckBox, LogarithmCheckBox, ReductionCheckBox,
                                         TransposedCheckBox}));
    std::tie(OKButton, CancelButton) = okandcancelbuttons();
    resize(260, 220);
    setformlayout(this, formlayout::dialog);
}

void TComparativeAnalysisSettingsForm::setsettings(const ComparisonSettings& s)
{
    RankedCheckBox->setChecked(s.rankedvalues);
    PerUnitCostCheckBox->setChecked(s.perunitcost);
    LogarithmCheckBox->setChecked(s.logarithmofratio);
    ReductionCheckBox->setChecked(s.differenceasreduction);
    TransposedCheckBox->setChecked(s.transposedtable);
}

ComparisonSettings TComparativeAnalysisSettingsForm::settings() const
{
    ComparisonSettings s;
    s.rankedvalues = RankedCheckBox->isChecked();
    s.perunitcost = PerUnitCostCheckBox->isChecked();
    s.logarithmofratio = LogarithmCheckBox->isChecked();
    s.differenceasreduction = ReductionCheckBox->isChecked();
    s.transposedtable = TransposedCheckBox->isChecked();
    return s;
}

// The lambda is called on the spot to make the base class's argument. At that moment m_facts is
// not yet constructed, so it must take the parameter facts and not the member.
TComparativeAnalysisForm::TComparativeAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, caption, comparativeanalysisdetails,
                    [&facts] {
                        AnalysisFrameOptions o;
                        o.facts = facts;
                        o.refreshsolves = false;   // Calculate solves every alternative
                        return o;
                    }()),
      m_facts(facts)
{
    hideselectors(*this);
    ReferenceLabel = new QLabel(qt("&Reference"));
    ReferenceComboBox = new QComboBox;
    ReferenceComboBox->setToolTip(qt("Select product alternative"));
    ReferenceComboBox->setMaxVisibleItems(20);
    ReferenceComboBox->setMinimumContentsLength(24);
    ReferenceLabel->setBuddy(ReferenceComboBox);
    auto* reference = new QVBoxLayout;
    reference->addWidget(ReferenceLabel);
    reference->addWidget(ReferenceComboBox);
    reference->addStretch(1);
    grouprow()->insertLayout(0, reference);

    ValueComboBox = combo({"Val/Ref", "Val-Ref", "Rel.change"});
    SettingsButton = button("Settings", "Change the way results are shown");
    TabulateGroupBox = group("Tabulate", {ValueComboBox, SettingsButton});
    grouprow()->insertWidget(1, TabulateGroupBox);
    addexpert(TabulateGroupBox);
    addexpert(AnalyzeGroupBox);
    GraphButton->setToolTip(qt("Show a bar chart of the results"));
    ContributionsButton = button("&Contributions", "Give a contribution analysis");
    AnalyzeGroupBox->layout()->addWidget(ContributionsButton);

    // Qt sends activated when the user picks an entry, not when code sets the index, so the
    // setCurrentIndex calls in this class do not start FormClick through these connections.
    connect(ReferenceComboBox, &QComboBox::activated, this, [this] { guarded([this] { FormClick(); }); });
    connect(ValueComboBox, &QComboBox::activated, this, [this] { guarded([this] { FormClick(); }); });
    onclick(SettingsButton, [this] { SettingsButtonClick(); });
    onclick(ContributionsButton, [this] {
        if (ContributionsButton->isEnabled()) ContributionsButtonClick();
    });

    // The addresses of the five grid fields in level order: entry 0 is level 1, entry 4 is level
    // 5. The loop below writes the fields through them, so levelcount must not exceed the length
    // of this list.
    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        connect(grid, &QAbstractItemView::clicked, this, [this, grid](const QModelIndex& index) {
            // The model does not count a heading that the view shows as a header, while gridclick
            // counts it as column or row 0. With the horizontal header shown, model row 0 is
            // therefore grid row 1; with it hidden both counts agree.
            const int col = index.column() + (grid->verticalHeader()->isHidden() ? 0 : 1);
            const int row = index.row() + (grid->horizontalHeader()->isHidden() ? 0 : 1);
            guarded([=, this] { gridclick(grid, col, row); });
        });
        pagebody(level)->addWidget(grid, 1);
    }
    // Must stay last: it fills the combo boxes created above.
    FormCreate();
}

// Sizes the system, lets the base class solve, then sets the combo boxes, the store and the
// switches to their starting state. When the solve fails it leaves early with unsolved set and the
// reference list empty, which is why showcomparativeanalysis tests unsolved before it presets
// anything.
void TComparativeAnalysisForm::FormCreate()
{
    // The first alternative solved: the system can be solved (a project without active
    // alternatives only solves the system).
    dimensionsystem(false);
    TAnalysisForm::FormCreate(trans->activealternatives > 0 ? 1 : 0);
    if (unsolved) return;
    // The place in this list is the reference number used in all of the comparison code: 0 is
    // none, 1 to n the active alternatives, n+1 the smallest and n+2 the largest. With three
    // alternatives, "Smallest" is 4 and "Largest" is 5. tabulatecomparison relies on this order.
    std::vector<std::string> references{"None"};
    for (const ComparisonAlternative& a : comparisonalternatives()) references.push_back(a.displayname);
    references.insert(references.end(), {"Smallest", "Largest"});
    fillcombo(ReferenceComboBox, references);
    const QSignalBlocker quiet(ReferenceComboBox);
    ReferenceComboBox->setCurrentIndex(currentreference(trans->input.currentalternative));
    store.comparisonmatrix = Tnummatrix(1, trans->activealternatives);
    // Levels count from 1, so 0 matches none of them and the first Calculate has to construct the
    // values.
    store.comparisonlevel = 0;
    store.undefined.clear();
    settings = {};
    const QSignalBlocker quietmode(ValueComboBox);
    // No entry is chosen while there is no reference to compare with; FormClick picks the ratio
    // once a reference is set.
    ValueComboBox->setCurrentIndex(-1);
    if (clientedition()) {
        settings.differenceasreduction = true;
        settings.transposedtable = true;
        // Holds only if a reference is set as well: with "None" chosen, the next FormClick clears
        // the mode again.
        ValueComboBox->setCurrentIndex(comparisonmode::relativechange);
    }
}

// Looks the grid up on its page instead of through the five fields; this works because the
// constructor puts a result grid on each level's page.
StringGrid* TComparativeAnalysisForm::levelgrid(int level) const { return levelpage(level)->findChild<StringGrid*>(); }

// The flag keeps FormClick from showing or hiding pages for the client edition, which would undo
// the choice of a single tab.
void TComparativeAnalysisForm::fixlevel(int level)
{
    m_levelfixed = true;
    onlylevel(level);
}

// The entry counts as the combo box does, so 0 is "None" and an active alternative has its own
// number. The signal is blocked because the opener calls FormClick itself afterwards.
void TComparativeAnalysisForm::fixreference(int entry)
{
    const QSignalBlocker quiet(ReferenceComboBox);
    ReferenceComboBox->setCurrentIndex(entry);
    ReferenceComboBox->setEnabled(false);
    ReferenceLabel->setEnabled(false);
}

// Disabling the combo box alone would not last, since FormClick sets its enabled state at each
// refresh; the flag makes that state stay off.
void TComparativeAnalysisForm::fixmode()
{
    m_modefixed = true;
    ValueComboBox->setEnabled(false);
}

// An empty reference box gives index -1, which is taken as 0, no reference. The mode may remain
// -1; the functions that receive the choice test for reference 0 before they look at the mode.
ComparisonChoice TComparativeAnalysisForm::choice() const
{
    ComparisonChoice c;
    c.reference = std::max(ReferenceComboBox->currentIndex(), 0);
    c.mode = ValueComboBox->currentIndex();
    c.settings = settings;
    return c;
}

// Redraws the active level with headings and empty value cells after a change of reference, mode
// or settings. The store is left alone, so a Calculate that follows on the same level may need to
// do no more than the tabulation.
void TComparativeAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    const bool solved = refreshframe();
    if (clientedition() && !m_levelfixed) {
        // The client edition shows the characterisation alone unless details are asked for.
        const bool details = comparativeanalysisdetails;
        for (QWidget* page : {InventoryAnalysisTabSheet, NormalisationTabSheet, WeightingTabSheet})
            setpagevisible(page, details);
        // Hiding pages can take away the one in view, so a page that is sure to be shown comes to
        // the front.
        if (!pagevisible(activepage())) showpage(CharacterisationTabSheet);
    }
    {
        const QSignalBlocker quiet(ValueComboBox);
        const bool reference = ReferenceComboBox->currentIndex() > 0;
        ValueComboBox->setEnabled(reference && !m_modefixed);
        if (!reference)
            ValueComboBox->setCurrentIndex(-1);
        else if (ValueComboBox->currentIndex() < 0)
            ValueComboBox->setCurrentIndex(comparisonmode::ratio);
    }
    // Read after the page may have changed above, otherwise the table would be built for a page
    // that is now hidden.
    const int level = activelevel();
    // The values are about to leave the grid. gridclick also takes an enabled PrintButton as the
    // sign of a calculated table, so this must go off with them.
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);
    ContributionsButton->setEnabled(false);
    CalculateButton->setEnabled(solved);
    if (solved) {
        StringGrid* grid = levelgrid(level);
        setlook(grid, comparisonheaders(comparisonitems(level, m_facts), comparisonalternatives(), choice(), costunit()));
        // The value columns are empty until Calculate: their headings, the alternatives' (or
        // the items') names, must still show whole. The names keep their column.
        showcellswhole(grid, 1, 1);
    }
    finishrefresh();
}

// Works on a copy of the headed table and puts it back into the grid when the solves are over,
// whether they completed or not.
void TComparativeAnalysisForm::CalculateButtonClick()
{
    const int level = activelevel();
    StringGrid* grid = levelgrid(level);
    GridData table = grid->griddata();
    const ComparisonChoice c = choice();
    // The number of items follows from the table's shape: label and name columns come off a
    // transposed table, the heading row off the other. Ten categories give 12 columns or 11 rows,
    // and 10 items either way.
    const auto items = static_cast<std::uint32_t>(c.settings.transposedtable ? table.ColCount() - 2 : table.RowCount() - 1);
    std::vector<float> costs;
    // The costs are stored from index 0, so alternative a has costs[a - 1], as constructcomparison
    // expects.
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) costs.push_back(trans->getalternativecost(a));
    ConstructionResult built;
    // A report of the solves (a demand that drops out) comes after the progress window.
    const HeldReports held;
    {
        const BusyCursor busy;
        ProgressTask task(results->solveprogresstext(1));
        // Returns at once as complete when the store already holds this level. Otherwise it solves
        // the alternatives one by one and can end early through a cancel or a failure.
        built = constructcomparison(store, level, items, costs, c.settings.perunitcost, solvealternative, *task);
        if (built.complete) {
            task->setmessage("Constructing reference values");
            tabulatecomparison(table, store, c);
            task.finish();
        }
    }
    // Outside the block above, so the busy cursor and the progress task are gone before the grid
    // is filled and a message can appear.
    setlook(grid, std::move(table));
    showcellswhole(grid, 1, 1);
    // A construction cut short is no calculation: nothing to print or draw, and Calculate stays.
    if (built.complete && grid->gridrows() > 1) {
        calculated(true, true);
        ContributionsButton->setEnabled(true);
    }
    // The failure text comes from an exception in a solve. A cancel leaves it empty and so brings
    // no message.
    if (!built.failure.empty()) ui().message(MessageKind::error, built.failure);
}

void TComparativeAnalysisForm::PrintButtonClick()
{
    // The table names its alternatives and items; what it sets them against it does not.
    const std::string mode = ValueComboBox->currentIndex() >= 0 ? str(ValueComboBox->currentText()) : std::string();
    printgrid(comparisonprintheading(str(ReferenceComboBox->currentText()), mode, choice()), levelgrid(activelevel()));
}

void TComparativeAnalysisForm::SettingsButtonClick()
{
    TComparativeAnalysisSettingsForm dialog(this);
    dialog.setsettings(settings);
    if (dialog.exec() != QDialog::Accepted) return;
    const ComparisonSettings chosen = dialog.settings();
    // Cost division is built into the stored values, so a change of it makes them useless and the
    // next Calculate solves again. The other four switches take effect in the headings and the
    // tabulation and leave the store valid.
    if (chosen.perunitcost != settings.perunitcost) store.comparisonlevel = 0;
    settings = chosen;
    FormClick();
}

void TComparativeAnalysisForm::GraphButtonClick()
{
    const GridData& g = levelgrid(activelevel())->griddata();
    const ComparisonChoice c = choice();
    const int n = static_cast<int>(trans->activealternatives);
    int graph = 1;
    // When no radar plot is offered the question is skipped and graph stays 1, the bar chart. An
    // answer other than 1 from the dialog ends the method without a chart.
    if (offersradar(g, c) && choosebetweentwo(graph, "&Bar graph", "&Radar plot", "Graph type") != 1) return;
    if (graph == 2) {
        const ComparisonRadar radar = comparisonradar(g, n);
        const auto rows = static_cast<std::uint32_t>(radar.values.size());
        const auto columns = static_cast<std::uint32_t>(n);
        // The constructor gives the capacity and setsize the part in use, so both are needed
        // before elements are set.
        Tnummatrix m(rows, columns);
        m.setsize(rows, columns);
        Tstrvector axes(rows);
        Tstrvector series(columns);
        axes.setsize(rows);
        series.setsize(columns);
        // The numeric classes count from 1 and the radar's vectors from 0, hence the r - 1 and a -
        // 1.
        for (std::uint32_t r = 1; r <= rows; ++r) {
            axes.setelement(r, radar.axislabels[r - 1]);
            for (std::uint32_t a = 1; a <= columns; ++a) m.setelement(r, a, radar.values[r - 1][a - 1]);
        }
        for (std::uint32_t a = 1; a <= columns; ++a) series.setelement(a, radar.serieslabels[a - 1]);
        radarchart(m, axes, series, "Reference = " + str(ReferenceComboBox->currentText()), caption);
        return;
    }
    const ComparisonBars bars = comparisonbars(g, c.settings.transposedtable, n);
    zerobasedbars(bars.values, bars.labels, "", bars.title, caption);
}

void TComparativeAnalysisForm::ContributionsButtonClick()
{
    const int level = activelevel();
    const GridData& g = levelgrid(level)->griddata();
    const bool transposed = settings.transposedtable;
    std::string label;
    // The first two columns hold the alternatives' label and name, so an item can be picked from
    // column 2 on. Its heading also has name and unit, and itemlabelprefix cuts out the label.
    // Without a valid selection the label stays empty.
    if (transposed && g.Col >= 2 && g.Col < g.ColCount())
        label = itemlabelprefix(g.Cells[g.Col][0]);
    else if (!transposed && g.Row >= 1 && g.Row < g.RowCount())
        label = g.Cells[0][g.Row];
    // The item by its place among the level's items: a label's number counts in the project's
    // list, while the contribution window counts the columns of the system and the selected
    // categories.
    ContributionOpening opening;
    opening.level = level;
    opening.alternative = 0;
    opening.locked = true;
    const std::vector<ComparisonItem> items = comparisonitems(level, m_facts);
    // If no label matches, opening.item keeps its default; with equal labels the last match
    // counts.
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].label == label) opening.item = static_cast<std::uint32_t>(k + 1);
    showcontributionanalysis(opening);
}

void TComparativeAnalysisForm::gridclick(StringGrid* grid, int col, int /*row*/)
{
    // A calculated table only: the chart reads its values.
    if (!PrintButton->isEnabled() || grid != levelgrid(activelevel())) return;
    // In a transposed table the bars come from one item's column, so a click on label or name
    // gives nothing to draw. In the other layout each row is an item and the column does not
    // matter.
    GraphButton->setEnabled(!settings.transposedtable || col >= 2);
}

// On a value row this opens the graph. On the heading of column 0 it runs FormClick, which brings
// back the item order but also empties the values until the next Calculate. Other headings sort by
// their column.
void TComparativeAnalysisForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (row > 0) {
        if (GraphButton->isEnabled()) GraphButtonClick();
        return;
    }
    if (col == 0) {
        FormClick();
        return;
    }
    const int n = static_cast<int>(trans->activealternatives);
    // With three alternatives the values are in columns 2 to 4 and the unit in column 5, which is
    // sorted as text like the name. A transposed table has no unit column, so its numbers run to
    // the last one.
    const int last = settings.transposedtable ? grid->gridcols() - 1 : n + 1;
    sortgrid(grid, col, col >= 2 && col <= last ? sortflag::numeric : 0);
}

void showcomparativeanalysis(const ComparativeOpening& opening)
{
    auto form = std::make_unique<TComparativeAnalysisForm>(ownerwindow());
    if (form->unsolved) return;
    if (opening.onlylevel)
        form->fixlevel(opening.level);
    else
        form->showpage(form->levelpage(opening.level));
    // Reference and mode are preset before FormClick, because the headings and units it draws
    // depend on them.
    if (opening.reference) form->fixreference(*opening.reference);
    if (opening.fixmode) form->fixmode();
    form->FormClick();
    // Comes after FormClick, which has by then drawn the headings and set the state of the
    // Calculate button.
    if (opening.automatic) form->checkautomatic();
    form->CloseButton->setFocus();
    form->exec();
}
