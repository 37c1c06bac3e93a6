// calc/inventoryresultsform.cpp
#include "calc/inventoryresultsform.h"

#include "calc/detail/resultwidgets.h"
#include "calc/hooks.h"
#include "calc/impacttables.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/costs.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/help.h"
#include "toolkit/numtext.h"
#include "toolkit/outputform.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

// Builds two layers of a results window: a base with the controls and solving steps that windows
// share, and the inventory window with its pages. Control runs through FormClick, which derives
// the item number from the alternative, sets which pages and buttons apply and then fills the
// active page. A table page solves first, turns its lists and boxes into a filter, lets a builder
// make the grid and sets the buttons from the row count. Alternative 0 stands for "none" and is
// kept apart throughout. The system, its results and the project data are globals, so FormCreate
// must dimension the system before a page is filled.
TInventoryResultsForm* inventoryresultsform = nullptr;
bool inventoryresultsdetails = false;
bool impactresultsdetails = false;

// Reads the settings at each call, so a changed setting takes effect at the next refresh. Without
// settings the style keeps its own defaults.
ResultTableStyle resulttablestyle()
{
    ResultTableStyle style;
    if (programsettings != nullptr) {
        style.separatecolumns = programsettings->separatecolumns;
        style.labelwidth = programsettings->labelwidth;
        style.autowidth = programsettings->autowidth;
    }
    return style;
}

// --- What both windows share

ResultsFormBase::ResultsFormBase(QWidget* parent, const std::string& caption, ItemFactsSource itemfacts,
                                 bool& details)
    : TZorForm(parent, caption), facts(std::move(itemfacts))
{
    // The base makes the controls but connects none of the navigation buttons: the derived
    // constructor calls navigate once its own alternative number exists.
    AlternativeLabel = new QLabel(qt("&Alternative"), this);
    AlternativeComboBox = new QComboBox(this);
    AlternativeComboBox->setMaxVisibleItems(20);
    AlternativeComboBox->setToolTip(qt("Select product alternative"));
    AlternativeLabel->setBuddy(AlternativeComboBox);
    NextAlternativeButton = button("Next (&+)", "Select next product alternative");
    PreviousAlternativeButton = button("Previous (&-)", "Select previous product alternative");
    AlternativeGroupBox = group("Alternative", {NextAlternativeButton, PreviousAlternativeButton}, true);
    ProcessViewButton = button("Process", "Show inventory results per process in process form");
    StageViewButton = button("Stage", "Show inventory results per stage in process form");
    ProcessViewGroupBox = group("Process view", {ProcessViewButton, StageViewButton}, true);

    auto* top = new QHBoxLayout;
    auto* choose = new QVBoxLayout;
    choose->addWidget(AlternativeLabel);
    choose->addWidget(AlternativeComboBox);
    top->addLayout(choose, 1);
    top->addWidget(AlternativeGroupBox);
    top->addWidget(ProcessViewGroupBox);
    top->addWidget(group("", {closebutton(), printbutton(), detailsbutton(details)}, true));
    body()->addLayout(top);
    resize(900, 600);
    // Until the main window points Print at the project's change status, the results windows do.
    if (!printmemory)
        printmemory = [] {
            return status != nullptr ? PrintMemory{&status->outputfilename, &status->outputappend} : PrintMemory{};
        };
}

// Ties the navigation to a number the derived window owns. The handlers keep a reference to it, so
// it must live as long as the buttons do. The argument first is the alternative behind list index
// 0: with 0, index 3 means alternative 3; with 1, it means alternative 4.
void ResultsFormBase::navigate(std::uint32_t& alternative, std::uint32_t first)
{
    onclick(NextAlternativeButton, [this, &alternative] {
        // There is no upper bound here. FormClick disables Next at the last active alternative,
        // and this step relies on that.
        ++alternative;
        FormClick();
    });
    onclick(PreviousAlternativeButton, [this, &alternative, first] {
        // The number is unsigned, so stepping below first has to be stopped before the
        // subtraction: at 0 with first 0 it stays 0 instead of wrapping to 4294967295.
        alternative -= alternative > first ? 1 : 0;
        FormClick();
    });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the refresh
    // can set the index without starting itself again. An index of -1 counts as 0, which keeps the
    // cast from wrapping.
    connect(AlternativeComboBox, &QComboBox::activated, this, [this, &alternative, first](int index) {
        alternative = static_cast<std::uint32_t>(std::max(index, 0)) + first;
        guarded([this] { FormClick(); });
    });
}

// Adds the maximized flag to the states already set, then runs the first full refresh, so the
// window comes up with a filled page.
void ResultsFormBase::FormShow()
{
    if (programsettings != nullptr && programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

// Bundles what the table builders read. Both trans and results are dereferenced, so they must
// exist before a table is asked for, and the style is taken from the settings as they are now.
ResultSource ResultsFormBase::source() const { return {*trans, *results, facts, resulttablestyle()}; }

// The gate before results are read: on false the caller must return without building a table. With
// diagnose set, a failure first brings up the Information page and then reports that there is no
// solution, so the message stands over the page that explains it.
bool ResultsFormBase::solveshown(std::uint32_t alternative, bool diagnose)
{
    if (solvewithprogress(alternative)) return true;
    if (diagnose) {
        showpage(InformationTabSheet);
        nosolution();
    }
    return false;
}

// Passes false for diagnose, so a failed solve leaves the current page standing. The supply is
// computed before the editor opens, because the editor is opened to show results. Kind '2' comes
// from the Process button and '3' from the Stage button.
void ResultsFormBase::processview(std::uint32_t alternative, std::int32_t alternativeitem, char kind)
{
    if (!solveshown(alternative, false)) return;
    results->computesupply();
    openitemeditorresults(kind, alternativeitem);
}

// Works on a copy because the callers go on reading the row count of their own table after this
// call. Whole-row selection is switched on here, so the builders need not know about it.
void ResultsFormBase::showtable(StringGrid* grid, const GridData& table)
{
    GridData shown = table;
    shown.RowSelect = true;
    grid->setData(std::move(shown));
    // The builder fitted the widths without a font; the widget measures in its own.
    if (resulttablestyle().autowidth) formatgrid(grid, gridflag::fitwidths);
}

// Makes the controls of a matrix page and returns pointers to them. The variety list is left
// empty, since its entries depend on the matrix chosen; fillvarieties supplies them at each
// refresh.
MatrixPageControls ResultsFormBase::matrixpage(QWidget* page, const std::vector<std::string>& matrices)
{
    MatrixPageControls m;
    m.MatrixLabel = new QLabel(qt("Matrix"));
    m.MatrixComboBox = combo(matrices);
    m.TransformationLabel = new QLabel(qt("Variety"));
    m.TransformationComboBox = new QComboBox;
    m.MatricesStringGrid = new StringGrid;
    // A single plain cell stands in the grid until a table is built. With both fixed counts at 0
    // it is an ordinary cell and not a heading.
    GridData empty(1, 1);
    empty.FixedRows = 0;
    empty.FixedCols = 0;
    m.MatricesStringGrid->setData(empty);
    m.NoZerosCheckBox = checkbox("No zeros", true);
    m.OnlySignCheckBox = checkbox("Only sign", false);
    m.RowLabelsCheckBox = checkbox("Labels", true);
    m.RowNamesCheckBox = checkbox("Names", false);
    m.ColumnLabelsCheckBox = checkbox("Labels", true);
    m.ColumnNamesCheckBox = checkbox("Names", false);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m.MatrixLabel);
    lists->addWidget(m.MatrixComboBox, 1);
    lists->addWidget(m.TransformationLabel);
    lists->addWidget(m.TransformationComboBox, 1);
    sidelayout(page, lists, m.MatricesStringGrid,
               {group("Values", {m.NoZerosCheckBox, m.OnlySignCheckBox}),
                group("Row ID", {m.RowLabelsCheckBox, m.RowNamesCheckBox}),
                group("Column ID", {m.ColumnLabelsCheckBox, m.ColumnNamesCheckBox})});
    connectgrid(m.MatricesStringGrid);
    return m;
}

// Keeps the chosen position, not the chosen text, when the matrix changes. An empty list starts at
// entry 0; position 1 stays 1 if the new list has it; position 4 becomes -1 when the new list has
// three entries.
void ResultsFormBase::fillvarieties(MatrixPageControls& m, MatrixKind kind)
{
    // Clearing and refilling would otherwise signal changes, and each change on a page starts a
    // refresh, which would come back here.
    const QSignalBlocker quiet(m.TransformationComboBox);
    const int had = m.TransformationComboBox->count() == 0 ? 0 : m.TransformationComboBox->currentIndex();
    m.TransformationComboBox->clear();
    m.TransformationComboBox->addItems(qtlist(varietyentries(kind)));
    // An entry the new list lacks leaves the list without a selection, and no table is built.
    m.TransformationComboBox->setCurrentIndex(had < m.TransformationComboBox->count() ? had : -1);
}

// Prepares the chosen variety and then builds the table. If the user declines or no solution
// exists, the choice falls back to the original variety and that table is still built. Asking to
// scale without an alternative also resets the list, but returns with the grid as it was.
void ResultsFormBase::showmatrix(MatrixPageControls& m, MatrixKind kind, std::uint32_t alternative,
                                 std::int32_t alternativeitem)
{
    int v = m.TransformationComboBox->currentIndex();
    if (v < 0) return;
    // Changes the list and the local v together, so the table built below is of the variety the
    // list shows. The signals are blocked because the refresh is already running.
    const auto original = [&m, &v] {
        const QSignalBlocker quiet(m.TransformationComboBox);
        m.TransformationComboBox->setCurrentIndex(variety::original);
        v = variety::original;
    };
    if (needsscaling(kind, v) && alternative == 0) {
        showinformation("Can not scale without alternative");
        original();
        return;
    }
    MatrixPreparation ready = makematrixready(kind, v, alternative);
    bool declined = false;
    if (ready.readiness == MatrixReadiness::askfirst) {
        declined = !askconfirmation(ready.question);
        // The extra argument carries the user's consent, so the second call does the work the
        // first one asked about. It can still end without a solution, which is why the readiness
        // is tested again below.
        if (!declined) ready = makematrixready(kind, v, alternative, true);
    }
    if (declined || ready.readiness == MatrixReadiness::nosolution) original();
    if (ready.readiness == MatrixReadiness::nosolution) nosolution();

    // Set after the questions and messages above, so that those appear with the normal cursor. It
    // lasts until the method returns.
    const BusyCursor busy;
    MatrixChoice choice;
    choice.kind = kind;
    choice.variety = v;
    choice.nozeros = m.NoZerosCheckBox->isChecked();
    choice.onlysign = m.OnlySignCheckBox->isChecked();
    choice.rowid = {m.RowLabelsCheckBox->isChecked(), m.RowNamesCheckBox->isChecked()};
    choice.columnid = {m.ColumnLabelsCheckBox->isChecked(), m.ColumnNamesCheckBox->isChecked()};
    choice.alternative = alternative;
    choice.alternativeitem = alternativeitem;
    const MatrixTable table = build_matrix_table(source(), choice);
    showmatrixtable(m.MatricesStringGrid, table, resulttablestyle());
    PrintButton->setEnabled(table.rows >= 2);
}

// Sorting rearranges the grid's own data, so the built order is lost afterwards. A double click on
// the first heading therefore refreshes the page to build the rows anew instead of sorting.
void ResultsFormBase::sortonheader(StringGrid* grid, int col, bool numeric, bool keeplast)
{
    if (col == 0) {
        FormClick();   // the order in which the rows were built
        return;
    }
    // The sort works directly on the data inside the grid, which does not notice by itself; the
    // refresh after it makes the new order visible.
    inprogress("Sorting table", [&] { sortresultgrid(grid->griddata(), col, numeric, keeplast); });
    grid->refresh();
}

// Carries a selection over to the contribution analysis. The numbers for column, flow and category
// count from 1, and the callers here pass 1 for those that their level does not select.
void handtocontribution(int level, std::uint32_t alternative, std::uint32_t column, std::uint32_t flow,
                        std::uint32_t category)
{
    ContributionPreset preset;
    preset.level = level;
    preset.alternative = alternative;
    preset.column = column;
    preset.flow = flow;
    preset.category = category;
    opencontributionanalysis(preset);
}

// --- The inventory results window

TInventoryResultsForm::TInventoryResultsForm(QWidget* parent, ItemFactsSource itemfacts)
    : ResultsFormBase(parent, "Inventory results", std::move(itemfacts), inventoryresultsdetails)
{
    // The constructor makes the pages in the order of the tabs, then makes the connections and
    // leaves the contents to FormCreate. The boxes set here decide what the first table holds:
    // positive and avoided processes are in, sleeping ones are out.
    ScalingFactorsTabSheet = addpage("&Scaling factors");
    ScalingFactorsStringGrid = resultgrid();
    ScalingFactorsStageLabel = new QLabel(qt("Stage"));
    ScalingFactorsStageComboBox = new QComboBox;
    ScalingFactorsRegionLabel = new QLabel(qt("Region"));
    ScalingFactorsRegionComboBox = new QComboBox;
    ScalingFactorsContributionsButton = button("&Contributions", "Give a contribution analysis");
    ScalingFactorsComparisonButton = button("Co&mparison", "Give a comparative analysis");
    ScalingFactorsUncertaintiesButton = button("&Uncertainties", "Start an uncertainty analysis");
    ScalingFactorsAnalyzeGroupBox = group("Analyze", {ScalingFactorsContributionsButton, ScalingFactorsComparisonButton,
                                                      ScalingFactorsUncertaintiesButton});
    ScalingFactorsPositiveCheckBox = checkbox("Positive", true);
    ScalingFactorsAvoidedCheckBox = checkbox("Avoided", true);
    ScalingFactorsSleepingCheckBox = checkbox("Sleeping", false);
    ScalingFactorsProcessesGroupBox = group(
        "Processes", {ScalingFactorsPositiveCheckBox, ScalingFactorsAvoidedCheckBox, ScalingFactorsSleepingCheckBox});
    sidelayout(ScalingFactorsTabSheet,
               filterrow({ScalingFactorsStageLabel, ScalingFactorsStageComboBox, ScalingFactorsRegionLabel,
                          ScalingFactorsRegionComboBox}),
               ScalingFactorsStringGrid, {ScalingFactorsProcessesGroupBox, ScalingFactorsAnalyzeGroupBox});

    InventoryTableTabSheet = addpage("&Inventory table");
    InventoryTableStringGrid = resultgrid();
    InventoryTableCompartmentLabel = new QLabel(qt("Compartment"));
    InventoryTableCompartmentComboBox = new QComboBox;
    InventoryTableRegionLabel = new QLabel(qt("Region"));
    InventoryTableRegionComboBox = new QComboBox;
    NormalizedCheckBox = checkbox("Normalized", false);
    InventoryTableContributionsButton = button("&Contributions", "Give a contribution analysis");
    InventoryTableComparisonButton = button("Co&mparison", "Give a comparative analysis");
    InventoryTableUncertaintiesButton = button("&Uncertainties", "Start an uncertainty analysis");
    InventoryTableAnalyzeGroupBox = group("Analyze", {InventoryTableContributionsButton, InventoryTableComparisonButton,
                                                      InventoryTableUncertaintiesButton});
    // Resources and emissions start checked and absent flows do not, so the first inventory table
    // leaves out the flows that the Absent box would add.
    ResourcesCheckBox = checkbox("Resources", true);
    EmissionsCheckBox = checkbox("Emissions", true);
    AbsentCheckBox = checkbox("Absent", false);
    EnvFlowsGroupBox = group("Env. flows", {ResourcesCheckBox, EmissionsCheckBox, AbsentCheckBox});
    sidelayout(InventoryTableTabSheet,
               filterrow({InventoryTableCompartmentLabel, InventoryTableCompartmentComboBox, InventoryTableRegionLabel,
                          InventoryTableRegionComboBox, NormalizedCheckBox}),
               InventoryTableStringGrid, {EnvFlowsGroupBox, InventoryTableAnalyzeGroupBox});

    InformationTabSheet = addpage("In&formation");
    InformationMemo = memo();
    TabulateProcessesCheckBox = checkbox("Processes", false);
    TabulateEconomicFlowsCheckBox = checkbox("Econ. flows", false);
    TabulateTransformedCheckBox = checkbox("Transf'ed", true);
    TabulateResultsCheckBox = checkbox("Results", true);
    calculatebutton("Calculate or recalculate inventory results");
    CloseButton->setDefault(true);   // Return closes on every page: Calculate stands on one of them
    OptionsButton = button("Options ...", "Go to the advanced inventory calculation options");
    CalculationsGroupBox = group("Calculations", {CalculateButton, OptionsButton});
    sidelayout(InformationTabSheet, nullptr, InformationMemo,
               {group("Tabulate", {TabulateProcessesCheckBox, TabulateEconomicFlowsCheckBox, TabulateTransformedCheckBox,
                                   TabulateResultsCheckBox}),
                CalculationsGroupBox});

    DiagnosisTabSheet = addpage("Diagnosis");
    DiagnosisMemo = memo();
    MultiFunctionCheckBox = checkbox("Multi-func.", true);
    NoFunctionCheckBox = checkbox("No func.", false);
    ProcessesNotAttachedCheckBox = checkbox("Not att.", false);
    MultiBrandCheckBox = checkbox("Multi-brand", true);
    NoBrandCheckBox = checkbox("No brand", false);
    FlowsNotAttachedCheckBox = checkbox("Not att.", false);
    EnvironmentalNotAttachedCheckBox = checkbox("Not att.", false);
    EmptyRowsCheckBox = checkbox("Empty rows", false);
    EmptyColumnsCheckBox = checkbox("Empty col's", false);
    sidelayout(DiagnosisTabSheet, nullptr, DiagnosisMemo,
               {group("Processes", {MultiFunctionCheckBox, NoFunctionCheckBox, ProcessesNotAttachedCheckBox}),
                group("Econ. flows", {MultiBrandCheckBox, NoBrandCheckBox, FlowsNotAttachedCheckBox}),
                group("Env. flows", {EnvironmentalNotAttachedCheckBox}),
                group("Technol. matrix", {EmptyRowsCheckBox, EmptyColumnsCheckBox})});

    MatricesTabSheet = addpage("&Matrices");
    // The position in this list is cast to MatrixKind by FormClick, so a name added or moved here
    // needs the same change in that enum.
    Matrices = matrixpage(MatricesTabSheet,
                          {"Technology matrix", "Intervention matrix", "Process matrix", "Intensity matrix"});

    EconomicFlowsTabSheet = addpage("&Economic flows");
    EconomicFlowsStringGrid = resultgrid();
    EconomicFlowsRadioGroup = new QButtonGroup(this);
    // The id of the checked button is cast to EconomicFlowsView, so the order of these captions
    // and the enum must agree.
    QGroupBox* kinds = radiogroup("Econ. flows", {"Cut-off", "Surplus", "Discrepancy"}, EconomicFlowsRadioGroup);
    StatisticsButton = button("Statistics", "");
    EconomicPositiveCheckBox = checkbox("Positive", true);
    EconomicNegativeCheckBox = checkbox("Negative", true);
    EconomicZeroCheckBox = checkbox("Zero", false);
    sidelayout(EconomicFlowsTabSheet, nullptr, EconomicFlowsStringGrid,
               {kinds, group("Analyze", {StatisticsButton}),
                group("Tabulate", {EconomicPositiveCheckBox, EconomicNegativeCheckBox, EconomicZeroCheckBox})});

    RescalingTabSheet = addpage("&Rescaling");
    RescalingStringGrid = resultgrid();
    sidelayout(RescalingTabSheet, nullptr, RescalingStringGrid, {});

    ValueAddedTabSheet = addpage("&Value added");
    ValueAddedStringGrid = resultgrid();
    ValueAddedStageLabel = new QLabel(qt("Stage"));
    ValueAddedStageComboBox = new QComboBox;
    ValueAddedRegionLabel = new QLabel(qt("Region"));
    ValueAddedRegionComboBox = new QComboBox;
    ValueAddedPositiveCheckBox = checkbox("Positive", true);
    ValueAddedAvoidedCheckBox = checkbox("Avoided", true);
    ValueAddedSleepingCheckBox = checkbox("Sleeping", false);
    ValueAddedProcessesGroupBox =
        group("Processes", {ValueAddedPositiveCheckBox, ValueAddedAvoidedCheckBox, ValueAddedSleepingCheckBox});
    ValueAddedTabulateRadioGroup = new QButtonGroup(this);
    // The value-added page takes id 1, "Stages", as the request for a table per stage; a swap of
    // the two captions would turn that test around.
    ValueAddedTabulateGroupBox = radiogroup("Tabulate", {"Processes", "Stages"}, ValueAddedTabulateRadioGroup);
    // The three labels start empty. Their captions and figures are written together whenever the
    // page is filled.
    ValueAddedLabel = new QLabel;
    LifeCycleCostsLabel = new QLabel;
    CostsLabel = new QLabel;
    UploadCostsButton = button("Upload costs", "");
    TotalGroupBox = group("Total", {ValueAddedLabel, LifeCycleCostsLabel, CostsLabel, UploadCostsButton});
    sidelayout(ValueAddedTabSheet,
               filterrow({ValueAddedStageLabel, ValueAddedStageComboBox, ValueAddedRegionLabel, ValueAddedRegionComboBox}),
               ValueAddedStringGrid, {ValueAddedProcessesGroupBox, ValueAddedTabulateGroupBox, TotalGroupBox});

    // F1 on the pages of the solve's state opens their own page of the manual; the others are
    // the inventory table's, the window's by its class.
    sethelpcontext(InformationTabSheet, 350);
    sethelpcontext(DiagnosisTabSheet, 350);
    sethelpcontext(MatricesTabSheet, 350);
    // Every change of a list, box or radio group of a page refreshes.
    for (QWidget* page : {ScalingFactorsTabSheet, InventoryTableTabSheet, InformationTabSheet, DiagnosisTabSheet,
                          MatricesTabSheet, EconomicFlowsTabSheet, RescalingTabSheet, ValueAddedTabSheet})
        refreshonchange(page);
    for (StringGrid* grid : {ScalingFactorsStringGrid, InventoryTableStringGrid, EconomicFlowsStringGrid,
                             RescalingStringGrid, ValueAddedStringGrid})
        connectgrid(grid);

    onclick(OptionsButton, [this] { OptionsButtonClick(); });
    onclick(StatisticsButton, [this] { StatisticsButtonClick(); });
    onclick(UploadCostsButton, [this] { UploadCostsButtonClick(); });
    onclick(ScalingFactorsContributionsButton, [this] { ContributionsButtonClick(1); });
    onclick(InventoryTableContributionsButton, [this] { ContributionsButtonClick(2); });
    onclick(ScalingFactorsComparisonButton, [this] { ComparisonButtonClick(1); });
    onclick(InventoryTableComparisonButton, [this] { ComparisonButtonClick(2); });
    onclick(ScalingFactorsUncertaintiesButton, [this] { UncertaintiesButtonClick(1); });
    onclick(InventoryTableUncertaintiesButton, [this] { UncertaintiesButtonClick(2); });
    // List index 0 is "none", which is alternative 0, so here index and alternative number are the
    // same.
    navigate(alternative, 0);
    // The filter has the list as its parent and is deleted with it. It lets a typed letter jump to
    // an alternative by name.
    AlternativeComboBox->installEventFilter(new KeyFilter(AlternativeComboBox, [this](char key) {
        guarded([this, key] { AlternativeComboBoxKeyPress(key); });
    }));
    // The handler holds the window and not the numbers, so a click uses the alternative current at
    // that moment.
    onclick(ProcessViewButton, [this] { processview(alternative, alternativeitem, '2'); });
    onclick(StageViewButton, [this] { processview(alternative, alternativeitem, '3'); });

    // Comes last because it fills lists and shows pages that must all have been made by now.
    FormCreate();
}

// Clears the global only if it points here, so that destroying one window does not unregister
// another that was shown later.
TInventoryResultsForm::~TInventoryResultsForm()
{
    if (inventoryresultsform == this) inventoryresultsform = nullptr;
}

// The window shown last is the one the global points to; being made is not enough to be
// registered.
void TInventoryResultsForm::showEvent(QShowEvent* event)
{
    inventoryresultsform = this;
    ResultsFormBase::showEvent(event);
}

// The counterpart of showEvent: a hidden window is no longer found through the global, though it
// still exists and registers again when shown.
void TInventoryResultsForm::hideEvent(QHideEvent* event)
{
    if (inventoryresultsform == this) inventoryresultsform = nullptr;
    ResultsFormBase::hideEvent(event);
}

// Dimensions the system before trans is asked for the number and names of the alternatives, and
// then fills the lists whose entries hold while the window exists.
void TInventoryResultsForm::FormCreate()
{
    setformlayout(this, formlayout::child);
    dimensionsystem(true);
    // "none" takes index 0 so that index and alternative number match: with two active
    // alternatives the list has indexes 0, 1 and 2.
    std::vector<std::string> entries{"none"};
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) entries.push_back(alternativedisplayname(source(), a));
    fillcombo(AlternativeComboBox, entries);
    if (trans->input.alternatives == 0) alternative = 0;
    showpage(InventoryTableTabSheet);
    fillitemcombo(ScalingFactorsRegionComboBox, "All regions", regions, nullptr);
    fillitemcombo(ValueAddedRegionComboBox, "All regions", regions, nullptr);
    fillitemcombo(ScalingFactorsStageComboBox, "All stages", stages, nullptr);
    fillitemcombo(ValueAddedStageComboBox, "All stages", stages, nullptr);
    // The inventory table's lists get one more entry at the end, which fillinventorytable
    // recognises by its position. The lists of the other pages pass nullptr and have no such
    // entry.
    fillitemcombo(InventoryTableCompartmentComboBox, "All compartments", compartments, "Aggregated compartments");
    fillitemcombo(InventoryTableRegionComboBox, "All regions", regions, "Aggregated regions");
    // Set here and not in FormClick, since it depends on the project and not on the alternative or
    // the details button.
    setpagevisible(ValueAddedTabSheet, projectdata->financialeconomicflows);
    // The flag is a global, so making a window resets it from the settings. View mode 2 starts
    // with details; without settings they are off.
    inventoryresultsdetails = programsettings != nullptr && programsettings->viewmode == 2;
}

// Runs after every change. The order matters: visibility first, then the alternative, then the
// fallback to a visible page, then the filling, and last the buttons that depend on whether that
// filling solved the system.
void TInventoryResultsForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes after the page it explains
    const bool details = showdetails();
    setpagevisible(ScalingFactorsTabSheet, details);
    setpagevisible(EconomicFlowsTabSheet, details);
    setpagevisible(MatricesTabSheet, details);
    setpagevisible(RescalingTabSheet, details && projectdata->rescaling != 0);
    ProcessViewGroupBox->setVisible(details);

    // The item number is derived again at each refresh and must not be set elsewhere. For "none"
    // it is 0 and trans is not asked.
    alternativeitem = alternative == 0 ? 0 : trans->alternativeitem(alternative);
    {
        const QSignalBlocker quietcombo(AlternativeComboBox);
        AlternativeComboBox->setCurrentIndex(static_cast<int>(alternative));
    }
    // These two lines are the limits of the navigation. With three active alternatives, Next is
    // off at 3 and Previous is off at 0.
    NextAlternativeButton->setEnabled(alternative < trans->activealternatives);
    PreviousAlternativeButton->setEnabled(alternative != 0);
    if (alternative == 0) {
        // Without an alternative these four pages have nothing to show. Three of them come back
        // through the details lines above when an alternative is chosen; the inventory table does
        // not depend on details, so the other branch has to show it again.
        for (QWidget* page : {ScalingFactorsTabSheet, InventoryTableTabSheet, EconomicFlowsTabSheet, RescalingTabSheet})
            setpagevisible(page, false);
    } else {
        setpagevisible(InventoryTableTabSheet, true);
    }
    // The steps above may have hidden the page the user was on, for instance when going from
    // alternative 1 to "none" on the inventory table. The Information page is not hidden by them
    // and can take its place.
    if (!pagevisible(activepage())) showpage(InformationTabSheet);

    // Process or industry data may be missing, and a null pointer is passed in its place. Scaling
    // factors look at tmatrixunc alone; the inventory table also accepts uncertainty in
    // imatrixunc.
    const bool technologyuncertain = anyuncertainty({processdata ? &processdata->tmatrixunc : nullptr,
                                                     industrydata ? &industrydata->tmatrixunc : nullptr});
    ScalingFactorsUncertaintiesButton->setEnabled(technologyuncertain);
    InventoryTableUncertaintiesButton->setEnabled(
        technologyuncertain || anyuncertainty({processdata ? &processdata->imatrixunc : nullptr,
                                               industrydata ? &industrydata->imatrixunc : nullptr}));

    // Read once, before filling. A failed solve switches to the Information page, and the tests
    // below must go on comparing with the page that was active when they began, so that a single
    // page is filled in this pass.
    QWidget* const active = activepage();
    if (active == ScalingFactorsTabSheet) fillscalingfactors();
    if (active == InventoryTableTabSheet) fillinventorytable();
    if (active == InformationTabSheet) fillinformation();
    if (active == DiagnosisTabSheet) filldiagnosis();
    if (active == MatricesTabSheet) {
        ProcessViewGroupBox->setVisible(details);
        // The varieties depend on the matrix, so their list is renewed before showmatrix reads the
        // selection from it. No selection counts as the first matrix.
        const auto kind = static_cast<MatrixKind>(std::max(Matrices.MatrixComboBox->currentIndex(), 0));
        fillvarieties(Matrices, kind);
        showmatrix(Matrices, kind, alternative, alternativeitem);
    }
    if (active == EconomicFlowsTabSheet) filleconomicflows();
    if (active == RescalingTabSheet) fillrescaling();
    if (active == ValueAddedTabSheet) fillvalueadded();

    // Tested after the page is filled, because filling may have solved the system just now.
    const bool viewable = results->solved != 0 && alternative != 0;
    ProcessViewButton->setEnabled(viewable);
    StageViewButton->setEnabled(viewable);
}

// After a failed solve the grid keeps its earlier table and the buttons their earlier state, since
// the method returns before touching them.
void TInventoryResultsForm::fillscalingfactors()
{
    const bool details = inventoryresultsdetails;
    for (QWidget* w : std::initializer_list<QWidget*>{ScalingFactorsProcessesGroupBox, ScalingFactorsAnalyzeGroupBox,
                                                      ScalingFactorsStageLabel, ScalingFactorsStageComboBox,
                                                      ScalingFactorsRegionLabel, ScalingFactorsRegionComboBox})
        w->setVisible(details);
    if (!solveshown(alternative)) return;
    const BusyCursor busy;
    ColumnFilter filter;
    // Index 0 is the "All" entry and means no restriction; an empty selection, index -1, is
    // treated the same way.
    filter.stage = std::max(ScalingFactorsStageComboBox->currentIndex(), 0);
    filter.region = std::max(ScalingFactorsRegionComboBox->currentIndex(), 0);
    filter.positive = ScalingFactorsPositiveCheckBox->isChecked();
    filter.avoided = ScalingFactorsAvoidedCheckBox->isChecked();
    filter.sleeping = ScalingFactorsSleepingCheckBox->isChecked();
    const GridData table = build_scaling_table(source(), filter);
    showtable(ScalingFactorsStringGrid, table);
    // Row 0 holds the headings, so two rows mean at least one result. Comparing also needs a
    // second alternative.
    PrintButton->setEnabled(table.RowCount() >= 2);
    ScalingFactorsContributionsButton->setEnabled(table.RowCount() >= 2);
    ScalingFactorsComparisonButton->setEnabled(table.RowCount() >= 2 && trans->input.alternatives >= 2);
}

// Hiding the filter controls does not switch them off: with details off, their last settings still
// decide which flows the table shows.
void TInventoryResultsForm::fillinventorytable()
{
    const bool details = inventoryresultsdetails;
    for (QWidget* w : std::initializer_list<QWidget*>{EnvFlowsGroupBox, InventoryTableAnalyzeGroupBox, NormalizedCheckBox,
                                                      InventoryTableCompartmentLabel, InventoryTableCompartmentComboBox,
                                                      InventoryTableRegionLabel, InventoryTableRegionComboBox})
        w->setVisible(details);
    ProcessViewGroupBox->setVisible(details);
    // Normalizing needs a total set for the current family. Without one the box is also cleared,
    // because a box that is merely disabled would keep its check and the filter would still ask
    // for normalized figures.
    const bool totals = familydata != nullptr && familydata->gettotalset(familydata->currentfamily) != 0;
    NormalizedCheckBox->setEnabled(totals);
    if (!totals) NormalizedCheckBox->setChecked(false);
    if (!solveshown(alternative)) return;
    InventoryTableContributionsButton->setEnabled(true);
    const BusyCursor busy;
    const int compartment = InventoryTableCompartmentComboBox->currentIndex();
    const int region = InventoryTableRegionComboBox->currentIndex();
    InventoryFilter filter;
    // The last entry stands for aggregation. In a list of five entries, index 4 becomes
    // aggregated, index 2 stays item 2 and index 0 is "All".
    filter.compartment = compartment == InventoryTableCompartmentComboBox->count() - 1 ? aggregated : std::max(compartment, 0);
    filter.region = region == InventoryTableRegionComboBox->count() - 1 ? aggregated : std::max(region, 0);
    const bool aggregating = filter.compartment == aggregated || filter.region == aggregated;
    // Aggregated rows are not normalized, so the box is cleared before the filter reads it further
    // down. The test of the totals above enables it again at a later refresh without aggregation.
    if (aggregating) {
        NormalizedCheckBox->setChecked(false);
        NormalizedCheckBox->setEnabled(false);
    }
    filter.resources = ResourcesCheckBox->isChecked();
    filter.emissions = EmissionsCheckBox->isChecked();
    filter.absent = AbsentCheckBox->isChecked();
    filter.normalized = NormalizedCheckBox->isChecked();
    filter.timeunitword = timeunitword(sessionsettings != nullptr ? sessionsettings->timeunit : 1);
    const GridData table = build_inventory_table(source(), filter);
    showtable(InventoryTableStringGrid, table);
    PrintButton->setEnabled(table.RowCount() >= 2);
    // An aggregated row names no single flow, and the contribution analysis takes its flow number
    // from the row's label. The analyses are therefore off while aggregating.
    InventoryTableContributionsButton->setEnabled(!aggregating && table.RowCount() >= 2);
    InventoryTableComparisonButton->setEnabled(!aggregating && table.RowCount() >= 2 && trans->input.alternatives >= 2);
}

// Shared by the table and the statistics, so both cover the same flows. No checked button gives id
// -1, which is taken as the first view.
EconomicFlowsFilter TInventoryResultsForm::economicflowsfilter() const
{
    EconomicFlowsFilter filter;
    filter.view = static_cast<EconomicFlowsView>(std::max(EconomicFlowsRadioGroup->checkedId(), 0));
    filter.positive = EconomicPositiveCheckBox->isChecked();
    filter.negative = EconomicNegativeCheckBox->isChecked();
    filter.zero = EconomicZeroCheckBox->isChecked();
    return filter;
}

void TInventoryResultsForm::filleconomicflows()
{
    ProcessViewGroupBox->setVisible(inventoryresultsdetails);
    if (!solveshown(alternative)) return;
    const BusyCursor busy;
    const EconomicFlowsFilter filter = economicflowsfilter();
    // Each view reads flows of its own from the results, and those must be computed before the
    // table is built.
    switch (filter.view) {
    case EconomicFlowsView::cutoff: results->computecutoffflows(); break;
    case EconomicFlowsView::surplus: results->computetruncatedflows(); break;
    case EconomicFlowsView::discrepancy: results->computesupply(); break;
    }
    const GridData table = build_economicflows_table(source(), filter);
    showtable(EconomicFlowsStringGrid, table);
    PrintButton->setEnabled(table.RowCount() >= 2);
    // The statistics are about discrepancies, so the other two views leave the button disabled
    // even when their tables have rows.
    StatisticsButton->setEnabled(filter.view == EconomicFlowsView::discrepancy && table.RowCount() >= 2);
}

// Takes no filter, so the table depends on the source alone. The page is offered when details are
// on and the project has rescaling set.
void TInventoryResultsForm::fillrescaling()
{
    if (!solveshown(alternative)) return;
    const BusyCursor busy;
    const GridData table = build_rescaling_table(source());
    showtable(RescalingStringGrid, table);
    PrintButton->setEnabled(table.RowCount() >= 2);
}

ColumnFilter TInventoryResultsForm::valueaddedfilter() const
{
    ColumnFilter filter;
    filter.stage = std::max(ValueAddedStageComboBox->currentIndex(), 0);
    filter.region = std::max(ValueAddedRegionComboBox->currentIndex(), 0);
    filter.positive = ValueAddedPositiveCheckBox->isChecked();
    filter.avoided = ValueAddedAvoidedCheckBox->isChecked();
    filter.sleeping = ValueAddedSleepingCheckBox->isChecked();
    return filter;
}

namespace {

// The figures of the value-added page's Total group, each after its caption: the group shows
// them on two lines, Print on one.
std::array<std::pair<std::string, std::string>, 3> valueaddedtotals(const ResultSource& src, std::int32_t alternativeitem)
{
    // "none" has no costs: its item number 0 names no column of the alternatives' data.
    const bool known =
        projectdata->financialalternatives && alternatives != nullptr && alternatives->isitem(alternativeitem);
    // The item's cost is read only where known holds, so a number the alternatives lack is not
    // looked up; a dash stands there instead. The order of the three pairs is the order of the
    // labels that fillvalueadded fills.
    return {{{"Value added:", numtostr(static_cast<float>(valueaddedtotal(src)))},
             {"Life-cycle costs:", alternativeitem != 0 ? lifecyclecoststext(src, alternativeitem) : "-"},
             {"Costs:", known ? numtostr(alternatives->item(alternativeitem).cost) : "-"}}};
}

}  // namespace

// Builds the table per process or per stage and then the totals beside it. The totals take the
// source and the alternative but not the filter, so the lists and boxes do not change them.
void TInventoryResultsForm::fillvalueadded()
{
    if (!solveshown(alternative)) return;
    const BusyCursor busy;
    const bool perstage = ValueAddedTabulateRadioGroup->checkedId() == 1;
    ValueAddedProcessesGroupBox->setTitle(qt(perstage ? "Stages" : "Processes"));
    // The stage and region lists are turned off for a table per stage but keep their selections,
    // which are in force again when the user goes back to processes.
    for (QWidget* w : std::initializer_list<QWidget*>{ValueAddedStageLabel, ValueAddedStageComboBox,
                                                      ValueAddedRegionLabel, ValueAddedRegionComboBox})
        w->setEnabled(!perstage);
    const std::string& unit = projectdata->costunit;
    const GridData table = build_valueadded_table(source(), valueaddedfilter(), perstage,
                                                  stages != nullptr ? stages->count : 0, unit);
    showtable(ValueAddedStringGrid, table);
    TotalGroupBox->setTitle(qt("Total (" + unit + ")"));
    const auto totals = valueaddedtotals(source(), alternativeitem);
    const std::array<QLabel*, 3> labels{ValueAddedLabel, LifeCycleCostsLabel, CostsLabel};
    // Pairs each label with the figure at the same position, so both arrays must keep one order.
    // The carriage return puts the figure under its caption.
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(qt(totals[i].first + "\r" + totals[i].second));
    UploadCostsButton->setEnabled(projectdata->financialalternatives);
    PrintButton->setEnabled(table.RowCount() >= 2);
}

// Does not start a solve, unlike the table pages. That is why it can be shown when a solve has
// failed or before one has been run.
void TInventoryResultsForm::fillinformation()
{
    CalculationsGroupBox->setVisible(inventoryresultsdetails);
    const BusyCursor busy;
    // The supply is computed only where a solution for an alternative exists and one is selected;
    // in the other cases the page is built from what is there.
    if (results->solved != 0 && results->solvedalternative != 0 && alternative != 0) results->computesupply();
    InformationChoice choice;
    choice.processes = TabulateProcessesCheckBox->isChecked();
    choice.economicflows = TabulateEconomicFlowsCheckBox->isChecked();
    choice.transformed = TabulateTransformedCheckBox->isChecked();
    choice.results = TabulateResultsCheckBox->isChecked();
    dimensionsystem(false);
    const std::vector<std::string> lines = inventoryinformationlines(source(), *projectdata, choice, alternative);
    setlines(InformationMemo, lines);
    PrintButton->setEnabled(!lines.empty());
    CalculateButton->setText(qt(results->solved != 0 ? "Recalculate" : "Calculate"));
}

// Describes how the system is put together and needs no solution, so it also works for a project
// that cannot be solved. The system is built before the lines are drawn from it.
void TInventoryResultsForm::filldiagnosis()
{
    // A flow the automatic cut-off flips makes the solved system stale.
    if (projectdata->automaticcutoff) autocutoffforview();
    const BusyCursor busy;
    builddiagnosedsystem();
    DiagnosisChoice choice;
    choice.multifunction = MultiFunctionCheckBox->isChecked();
    choice.nofunction = NoFunctionCheckBox->isChecked();
    choice.processesnotattached = ProcessesNotAttachedCheckBox->isChecked();
    choice.multibrand = MultiBrandCheckBox->isChecked();
    choice.nobrand = NoBrandCheckBox->isChecked();
    choice.flowsnotattached = FlowsNotAttachedCheckBox->isChecked();
    choice.environmentalnotattached = EnvironmentalNotAttachedCheckBox->isChecked();
    choice.emptyrows = EmptyRowsCheckBox->isChecked();
    choice.emptycolumns = EmptyColumnsCheckBox->isChecked();
    const std::vector<std::string> lines = diagnosislines(source(), choice);
    setlines(DiagnosisMemo, lines);
    PrintButton->setEnabled(!lines.empty());
}

// Prints what the active page shows. The two text pages go out without a heading, the tables with
// the name of the alternative above them.
void TInventoryResultsForm::PrintButtonClick()
{
    QWidget* const active = activepage();
    const std::vector<std::string> heading{
        "Alternative = " + (alternativeitem == 0 ? std::string("none") : facts('A', alternativeitem).displayname)};
    if (active == InformationTabSheet) return printmemo({}, InformationMemo);
    if (active == DiagnosisTabSheet) return printmemo({}, DiagnosisMemo);
    if (active == ValueAddedTabSheet) return printvalueadded(heading);
    const StringGrid* grid = active == ScalingFactorsTabSheet   ? ScalingFactorsStringGrid
                             : active == InventoryTableTabSheet ? InventoryTableStringGrid
                             : active == EconomicFlowsTabSheet  ? EconomicFlowsStringGrid
                             : active == MatricesTabSheet       ? Matrices.MatricesStringGrid
                                                                : nullptr;
    if (grid != nullptr) return printgrid(heading, grid);
    printwith(nullptr);   // the rescaling page delivers nothing
}

// Computes the totals again rather than reading them from the labels, whose text has a line break
// between caption and figure; on paper a tab separates them. The table and the totals are closed
// as two separate items.
void TInventoryResultsForm::printvalueadded(const std::vector<std::string>& heading)
{
    printwith([&](TOutputForm& form) {
        for (const std::string& line : heading) form.writeline(line);
        form.writegrid(ValueAddedStringGrid->wholetable());
        form.enditem();
        form.writeline(str(TotalGroupBox->title()));
        for (const auto& [caption, figure] : valueaddedtotals(source(), alternativeitem))
            form.writeline(caption + "\t" + figure);
        form.enditem();
    });
}

// The new solve must come before the refresh, which then fills the page from it and sets the text
// of the button. Reports are held across both steps, as this holder is made first and released
// last.
void TInventoryResultsForm::CalculateButtonClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows the new numbers
    recalculate(alternative);
    FormClick();
}

void TInventoryResultsForm::OptionsButtonClick() { openmanageprojectadvanced(); }

// The enabled test limits this to the discrepancy view with at least one row. The supply is
// computed before the values are read, as it is for the table.
void TInventoryResultsForm::StatisticsButtonClick()
{
    if (!StatisticsButton->isEnabled()) return;
    results->computesupply();
    ui().showtext("Discrepancies", discrepancy_statistics(discrepancy_values(source(), economicflowsfilter())));
}

void TInventoryResultsForm::UploadCostsButtonClick()
{
    // The figure the page shows, for the alternative solved as the page shows it.
    if (alternatives != nullptr && alternatives->isitem(alternativeitem) && solveshown(alternative)) {
        float& cost = alternatives->item(alternativeitem).cost;
        const std::optional<float> shown = definedlifecyclecosts(source(), alternativeitem);
        // An undefined figure (a quotient by 0) is no cost of 0: the cost stays as it was.
        if (!shown) {
            ui().message(MessageKind::information, "The life-cycle costs are " + Tresults::undefinedtext() +
                                                          ": the cost of the alternative is not changed.");
            return;
        }
        // The cost is saved with the project: a change nobody is asked to save would be lost;
        // the calculation keeps the costs it read.
        if (cost != *shown) {
            // Reached only when the figure differs, so uploading the same cost twice does not mark
            // the project as modified a second time.
            cost = *shown;
            alternatives->invalidatecalculation();
            status->markmodified();
        }
    }
    // Also runs when nothing was stored, for example with "none" selected. The undefined case has
    // returned before this and leaves the page as it is.
    FormClick();
}

// Opens the analysis for the selected row. It goes by the row's label and not by its position, so
// the right process or flow is found after sorting as well.
void TInventoryResultsForm::ContributionsButtonClick(int level)
{
    StringGrid* grid = level == 1 ? ScalingFactorsStringGrid : InventoryTableStringGrid;
    QPushButton* b = level == 1 ? ScalingFactorsContributionsButton : InventoryTableContributionsButton;
    // A double click on a row also leads here, without the button, so the button's state is tested
    // to hold back both ways in.
    if (!b->isEnabled()) return;
    const GridData& g = grid->griddata();
    // Row 0 is the heading and becomes 1. The inner max keeps the upper limit from falling below
    // the lower one, which std::clamp requires. With five rows, row 7 becomes 4; with the heading
    // alone the result is 1, which is past the end, so the label stays empty.
    const int row = std::clamp(g.Row, 1, std::max(g.RowCount() - 1, 1));
    const std::string label = row < g.RowCount() ? g.Cells[0][row] : std::string();
    if (level == 1) {
        std::uint32_t column = 1;
        // Looks through all columns for the label. Without a match, column 1 stays selected; if
        // two columns had the same label, the later one would win.
        for (std::uint32_t c = 1; c <= trans->columns; ++c)
            if (trans->getcolumnlabel(c) == label) column = c;
        handtocontribution(1, alternative, column, 1, 1);
    } else {
        Titemlabel parsed;
        parseitemlabel(label, parsed);
        // A number below 1 is raised to 1 before the cast: -1 would otherwise become 4294967295 as
        // an unsigned flow number.
        handtocontribution(2, alternative, 1, static_cast<std::uint32_t>(std::max(parsed.number, 1)), 1);
    }
}

// Passes the level and no alternative, since the analysis compares alternatives with each other.
void TInventoryResultsForm::ComparisonButtonClick(int level)
{
    if ((level == 1 ? ScalingFactorsComparisonButton : InventoryTableComparisonButton)->isEnabled())
        opencomparativeanalysis(level);
}

// Unlike the comparison, this one concerns a single alternative, so the current number goes along.
void TInventoryResultsForm::UncertaintiesButtonClick(int level)
{
    if ((level == 1 ? ScalingFactorsUncertaintiesButton : InventoryTableUncertaintiesButton)->isEnabled())
        openuncertaintyanalysis(level, alternative);
}

// Goes to the next alternative whose name begins with the key, so pressing it again moves on. The
// search does not wrap and case counts: with "Apple", "Bag" and "Axe", an "A" pressed at 1 leads
// to 3, and pressed again stays at 3.
void TInventoryResultsForm::AlternativeComboBoxKeyPress(char key)
{
    // The first entry is "none", so the highest alternative number is one less than the number of
    // entries.
    const auto n = static_cast<std::uint32_t>(AlternativeComboBox->count() - 1);
    for (std::uint32_t a = alternative + 1; a <= n; ++a) {
        const std::string name = trans->getalternativename(a);
        // The test for an empty name must come first, because front() may not be called on an
        // empty string.
        if (!name.empty() && name.front() == key) {
            alternative = a;
            break;
        }
    }
    FormClick();
}

// A double click on a heading sorts, and one on a row of the first two tables opens the
// contribution analysis. On the other grids it just selects the row.
void TInventoryResultsForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (row == 0) {
        const std::string header = col < grid->griddata().ColCount() ? grid->griddata().Cells[col][0] : std::string();
        // The text of the heading decides between sorting by number and by text. The value-added
        // table alone asks for its last row to be kept.
        sortonheader(grid, col, isnumberheading(header), grid == ValueAddedStringGrid);
        return;
    }
    // Stored before the calls below, because ContributionsButtonClick takes the row from the
    // grid's data and not from an argument.
    grid->griddata().Row = row;
    if (grid == ScalingFactorsStringGrid) ContributionsButtonClick(1);
    if (grid == InventoryTableStringGrid) ContributionsButtonClick(2);
}
