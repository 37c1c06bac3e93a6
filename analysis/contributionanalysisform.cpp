// analysis/contributionanalysisform.cpp
#include "analysis/contributionanalysisform.h"

#include "analysis/analysishooks.h"
#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/plot.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// The window turns the state of its controls into a ContributionChoice, lets decomposecontribution
// build the table and shows it in the grid of the active level. FormClick is the refresh: it
// solves through refreshframe, applies the check box rules and leaves only a heading row, with
// Calculate enabled where there is something to decompose. CalculateButtonClick then fills the
// grid and stores the label column count and kept percentage, which GraphButtonClick needs to read
// that grid back, so a chart depends on a calculation before it. The box rules must run before the
// choice is read, because the choice takes over only ticks that survive them.
bool contributionanalysisdetails = false;

namespace {

AnalysisFrameOptions contributionoptions(ItemFactsSource facts)
{
    AnalysisFrameOptions o;
    o.facts = std::move(facts);
    o.allalternatives = true;
    o.itemhints = {"Select environmental flow to be decomposed", "Select environmental flow to be decomposed",
                   "Select impact category to be decomposed", "", ""};
    o.suppress = true;
    o.checkweighting = false;   // the weighted index of a family without weighting is shown (0)
    return o;
}

// Label columns 200 pixels, value columns 64 or as wide as their heading: a unit in a heading
// is never cut.
void setwidths(GridData& grid, int labelcolumns, const QFontMetrics& metrics)
{
    for (int col = 0; col < grid.ColCount(); ++col) {
        // Only the heading in row 0 is measured, not the data below it. A value heading of 80
        // pixels gives 92, while one of 40 gives 52 and is raised to 64.
        const int heading = metrics.horizontalAdvance(qt(grid.Cells[col][0])) + 12;
        grid.setcolwidth(col, col < labelcolumns ? 200 : std::max(64, heading));
    }
}

// A box the level lacks is nullptr and counts as unticked, so callers can pass every member of
// TabulateBoxes without asking for the level.
bool ticked(const QCheckBox* box) { return box != nullptr && box->isChecked() && box->isEnabled(); }

// Signals are blocked because this runs in the middle of a refresh, and unticking a box must not
// set off handlers of its own. The former tick is not remembered: a box that is enabled again
// later comes back unticked.
void setbox(QCheckBox* box, bool enabled)
{
    if (box == nullptr) return;
    const QSignalBlocker quiet(box);
    box->setEnabled(enabled);
    if (!enabled) box->setChecked(false);
}

}  // namespace

TContributionAnalysisForm::TContributionAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, "Contribution analysis", contributionanalysisdetails, contributionoptions(facts))
{
    // The stage count comes from the project, while the source of the names is replaced by the
    // caller's. The base class options received a copy of `facts`, so it can be moved from here.
    m_names = projectcontributionnames();
    m_names.facts = std::move(facts);
    StructureButton = button("Structure", "Reveal the structure of the part of the flow chart connected to this process");
    AnalyzeGroupBox->layout()->addWidget(StructureButton);
    onclick(StructureButton, [this] {
        if (StructureButton->isEnabled()) StructureButtonClick();
    });
    GraphButton->setToolTip(qt("Show a pie chart of the results"));
    addexpert(AnalyzeGroupBox);
    addexpert(SuppressGroupBox);

    // The members are listed in level order, so that entry level - 1 receives the grid of that
    // level. levelgrid() relies on the same order.
    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    WithTotalsCheckBox = nullptr;
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        auto* row = new QHBoxLayout;
        row->addWidget(grid, 1);
        if (level >= 2) {
            // Level 1 never gets here, so its entry in m_boxes keeps its null pointers. Code that
            // dereferences boxes must therefore exclude level 1, as applyrules() does.
            TabulateBoxes& b = m_boxes[static_cast<std::size_t>(level - 1)];
            const bool client = programsettings != nullptr && programsettings->clientedition;
            // The starting ticks differ by level: processes on level 2, environmental flows on
            // levels 3 and 4, categories on level 5. The client edition also starts level 3 with
            // processes; without program settings it counts as not being that edition.
            b.processes = checkbox("Processes", level == 2 || (level == 3 && client));
            b.economicflows = checkbox("Econ. flows", false);
            b.stages = checkbox("Stages", false);
            if (level >= 3) b.envflows = checkbox("Env. flows", level <= 4);
            if (level == 5) b.categories = checkbox("Categories", true);
            auto* side = new QVBoxLayout;
            QGroupBox* tabulate = group("Tabulate", {b.processes, b.economicflows, b.stages});
            for (QCheckBox* box : {b.envflows, b.categories})
                if (box != nullptr) tabulate->layout()->addWidget(box);
            side->addWidget(tabulate);
            if (level == 4) {
                WithTotalsCheckBox = checkbox("With totals", false);
                WithTotalsCheckBox->setToolTip(qt("Include a column with the composition of the category total itself"));
                side->addWidget(WithTotalsCheckBox);
            }
            side->addStretch(1);
            row->addLayout(side);
            // Each change of a box goes through FormClick, which on a solved system replaces the
            // table with the new heading row. A table calculated for other groupings thus does not
            // stay under the changed boxes.
            for (QCheckBox* box : {b.processes, b.economicflows, b.stages, b.envflows, b.categories})
                if (box != nullptr) onclick(box, [this] { FormClick(); });
        }
        pagebody(level)->addLayout(row);
    }
    onclick(WithTotalsCheckBox, [this] { FormClick(); });
    // A click on the inventory grid sorts an all-alternatives table.
    connect(InventoryAnalysisStringGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { guarded([this, section] { InventoryAnalysisStringGridClick(section, 0); }); });
    // The view's index counts data rows from 0, whereas grid coordinates have the heading as row
    // 0, so the first data row is passed on as 1. A click on the header passes 0.
    connect(InventoryAnalysisStringGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        guarded([this, index] { InventoryAnalysisStringGridClick(index.column(), index.row() + 1); });
    });
    FormCreate(0);
}

StringGrid* TContributionAnalysisForm::levelgrid(int level) const
{
    switch (level) {
    case 1: return ScalingFactorsStringGrid;
    case 2: return InventoryAnalysisStringGrid;
    case 3: return CharacterisationStringGrid;
    case 4: return NormalisationStringGrid;
    default: return WeightingStringGrid;
    }
}

// Item numbers start at 1, so 0 or a number beyond the solved system gives an empty unit on levels
// 1 to 3 instead of a lookup out of range. The weighted index has no item to check.
std::string TContributionAnalysisForm::valueunit(int level) const
{
    switch (level) {
    case 1: return process >= 1 && process <= trans->columns ? trans->getcolumnunitname(process) : std::string();
    case 2: return flow >= 1 && flow <= trans->input.environmentalflows ? m_names.facts('E', static_cast<std::int32_t>(flow)).unitname : std::string();
    case 3: return category >= 1 && category <= trans->categories ? trans->getcategoryunitname(category) : std::string();
    case 4: return Tresults::getnormalisationunitname(category);
    default: return Tresults::getweightedindexunit();
    }
}

// Everything is read from the active tab. "With totals" is asked for on level 4 only, since its
// box can still be ticked while another tab is in front.
ContributionChoice TContributionAnalysisForm::choice()
{
    ContributionChoice c;
    c.level = activelevel();
    c.alternative = alternative;
    c.item = itemnumber(c.level);
    const TabulateBoxes& b = tabulate(c.level);
    c.groupings.processes = ticked(b.processes);
    c.groupings.economicflows = ticked(b.economicflows);
    c.groupings.stages = ticked(b.stages);
    c.groupings.envflows = ticked(b.envflows);
    c.groupings.categories = ticked(b.categories);
    c.withtotals = c.level == 4 && ticked(WithTotalsCheckBox);
    c.limit = sessionsettings->suppressbelow;
    return c;
}

// The state is worked out from the present ticks and then written back through setbox. With
// "Processes" unticked, for example, "Stages" is disabled and loses its tick, so the choice() that
// follows no longer groups by stage.
void TContributionAnalysisForm::applyrules(int level)
{
    if (level < 2) return;
    const TabulateBoxes& b = tabulate(level);
    Groupings now;
    now.processes = b.processes->isChecked();
    now.economicflows = b.economicflows->isChecked();
    now.stages = b.stages->isChecked();
    now.envflows = b.envflows != nullptr && b.envflows->isChecked();
    const std::int32_t family = trans->input.currentfamily;
    // Family 0 means that no family is current, so it counts as having no total set and "With
    // totals" stays disabled.
    const GroupingState state = groupingstate(level, now, alternative, referenceflowcount(alternative),
                                              m_names.stagecount, family != 0 && trans->input.totalset != 0);
    setbox(b.economicflows, state.economicflows);
    setbox(b.stages, state.stages);
    if (level == 4) setbox(WithTotalsCheckBox, state.withtotals);
}

// The base class refresh has to come first, as it would wipe a table calculated before it. The
// flag is cleared even when Calculate is disabled, so a later showing does not calculate unasked.
void TContributionAnalysisForm::FormShow()
{
    TAnalysisForm::FormShow();
    if (calculateonshow && CalculateButton->isEnabled()) CalculateButtonClick();
    calculateonshow = false;
}

void TContributionAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    const bool solved = refreshframe();
    const int level = activelevel();
    StringGrid* grid = levelgrid(level);
    // All four buttons go off before the result of the solve is looked at, so a failed solve
    // leaves them off. Print, Graph and Structure also stay off after a good one, because the grid
    // then holds headings only.
    CalculateButton->setEnabled(false);
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);
    StructureButton->setEnabled(false);
    if (solved) {
        applyrules(level);
        // This must follow applyrules(): the headings and the number of label columns depend on
        // the ticks the rules leave.
        const ContributionChoice c = choice();
        const std::vector<std::string> headings = contributionheadings(c, valueunit(level));
        GridData heading(static_cast<int>(headings.size()), 1);
        for (std::size_t col = 0; col < headings.size(); ++col) heading.Cells[static_cast<int>(col)][0] = headings[col];
        setwidths(heading, static_cast<int>(labelheadings(level, c.groupings).size()), grid->fontMetrics());
        heading.RowSelect = true;
        grid->setData(std::move(heading));
        gridlook(grid);
        // Nothing to decompose for one alternative: a value of 0 has no percentages.
        CalculateButton->setEnabled(alternative == 0 || decomposedvalue(level, c.item) != 0);
    }
    finishrefresh();
}

void TContributionAnalysisForm::CalculateButtonClick()
{
    const ContributionChoice c = choice();
    const ContributionTable table = decomposecontribution(c, m_names, valueunit(c.level));
    StringGrid* grid = levelgrid(c.level);
    GridData shown = table.grid;
    setwidths(shown, table.labelcolumns, grid->fontMetrics());
    shown.RowSelect = true;
    grid->setData(std::move(shown));
    gridlook(grid);
    // Kept for GraphButtonClick, which has only the grid to read and cannot tell from it where the
    // label columns end or what the kept rows summed to before rounding.
    m_labelcolumns = table.labelcolumns;
    m_keptpercent = table.keptpercent;
    const bool rows = table.datarows > 0;
    if (table.complete) {
        // A negative percentage rules out a pie, but all alternatives are drawn as stacked bars,
        // so `drawable` matters for a single alternative only.
        calculated(rows, c.alternative == 0 || table.drawable);
    } else {
        // Stopped: what was written stays, but nothing passes for a finished calculation.
        PrintButton->setEnabled(rows);
    }
    StructureButton->setEnabled(table.structure && hasfunctionallinks());
    // The message comes after the grid and buttons are set, so the columns finished before the
    // failure are already in place when it appears.
    if (!table.failure.empty()) ui().message(MessageKind::error, table.failure);
}

void TContributionAnalysisForm::GraphButtonClick()
{
    const int level = activelevel();
    const StringGrid* grid = levelgrid(level);
    const bool all = alternative == 0;
    const ContributionChart chart = contributionchart(grid->griddata(), m_labelcolumns, all, m_keptpercent);
    const std::string itemtext = str(selector(level).combo->currentText());
    if (!all) {
        Tnumvector values(static_cast<std::uint32_t>(chart.values.size()));
        Tstrvector labels(static_cast<std::uint32_t>(chart.labels.size()));
        // Elements are written by number up to the length, so the length is first raised to the
        // full capacity. The toolkit vectors count from 1 and the chart's from 0, hence the k - 1
        // below.
        values.setsize(values.capacity);
        labels.setsize(labels.capacity);
        for (std::uint32_t k = 1; k <= values.length; ++k) {
            values.setelement(k, chart.values[k - 1]);
            labels.setelement(k, chart.labels[k - 1]);
        }
        piechart(values, labels, str(AlternativeComboBox->currentText()) + " - " + itemtext, "Contribution analysis");
        return;
    }
    const auto parts = static_cast<std::uint32_t>(chart.parts.size());
    // The number of bars is taken from the first row, which does not exist in an empty chart.
    // Three rows over four alternatives give a 3 by 4 matrix whose element (3, 4) comes from
    // parts[2][3].
    const auto bars = parts == 0 ? 0U : static_cast<std::uint32_t>(chart.parts.front().size());
    Tnummatrix m(parts, bars);
    m.setsize(parts, bars);
    Tstrvector labels(parts);
    labels.setsize(parts);
    for (std::uint32_t r = 1; r <= parts; ++r) {
        labels.setelement(r, chart.labels[r - 1]);
        for (std::uint32_t c = 1; c <= bars; ++c) m.setelement(r, c, chart.parts[r - 1][c - 1]);
    }
    stackedbarchart(m, makeinterval(0, 100), "", labels, itemtext, "Contribution analysis");
}

void TContributionAnalysisForm::StructureButtonClick()
{
    FunctionalLinksRequest request;
    request.alternative = alternative;   // the alternative's own number
    const int level = activelevel();
    const GridData& g = levelgrid(level)->griddata();
    // The process of the selected row: its "Process" cell, also where an economic-flow
    // column comes first (tab 1 and the closing row name no process: the first entry).
    for (int col = 0; level >= 2 && g.Row >= 1 && g.Row < g.RowCount() && col < g.ColCount(); ++col)
        if (g.Cells[col][0] == "Process" && g.Cells[col][g.Row] != "All") request.process = g.Cells[col][g.Row];
    openfunctionallinks(request);
}

// The row plays no part: a click on a data cell sorts by its column just as one on the heading
// does. Column 0 refreshes instead, which leaves the heading row until Calculate is pressed. With
// a single alternative the click does nothing here.
void TContributionAnalysisForm::InventoryAnalysisStringGridClick(int col, int /*row*/)
{
    if (alternative != 0 || col < 0) return;
    if (col == 0) {
        FormClick();
        return;
    }
    sortgrid(InventoryAnalysisStringGrid, col, sortflag::numeric | sortflag::descending);
}

// On a data row of any level's grid this is a shortcut for the Structure button and obeys its
// enabled state. Only the heading of the inventory grid sorts. In an all-alternatives table with 2
// label columns and 4 active alternatives, 6 - 4 = 2, so columns 2 to 5 sort as numbers, largest
// first, and column 1 sorts with no flags.
void TContributionAnalysisForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (row > 0) {
        if (StructureButton->isEnabled()) StructureButtonClick();
        return;
    }
    if (grid != InventoryAnalysisStringGrid) return;
    if (col == 0) {
        FormClick();
    } else if (col >= grid->gridcols() - static_cast<int>(trans->activealternatives)) {
        sortgrid(grid, col, sortflag::numeric | sortflag::descending);
    } else {
        sortgrid(grid, col, 0);
    }
}

void showcontributionanalysis(const ContributionOpening& opening)
{
    auto form = std::make_unique<TContributionAnalysisForm>(ownerwindow());
    if (form->unsolved) return;
    // Active alternatives are numbered from 1, so their count is also the number of the last one.
    // Alternative and item are set before FormClick below, which solves and builds the headings
    // for them.
    form->alternative = opening.lastalternative ? trans->activealternatives : opening.alternative;
    if (opening.level >= 1 && opening.level <= levelcount) form->itemnumber(opening.level) = opening.item;
    if (opening.locked) {
        form->onlylevel(opening.level);
        form->lockalternative();
        form->lockitem(opening.level);
    } else {
        form->showpage(form->levelpage(opening.level));
    }
    form->FormClick();
    if (opening.locked) {
        form->checkautomatic();
        form->CloseButton->setFocus();
    }
    // Only a request is left here; the calculation itself runs in FormShow, once exec() shows the
    // window.
    form->calculateonshow = opening.calculate;
    form->exec();
}
