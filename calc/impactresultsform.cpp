// calc/impactresultsform.cpp
#include "calc/impactresultsform.h"

#include "calc/detail/resultwidgets.h"
#include "calc/familyselection.h"
#include "calc/hooks.h"
#include "calc/impacttables.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/costs.h"
#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/help.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Runs the impact assessment results window. The constructor builds and connects the controls of
// the six pages, and FormCreate then sets what depends on the project and the settings. After that
// FormClick is the common refresh: it corrects the alternative, has it solved and fills the page
// that shows, with tables built elsewhere from source(). The handlers change shared state such as
// `category` or the results and then call FormClick, so they leave the drawing to it. The analysis
// buttons instead pass a level of 3, 4 or 5 to other windows, with a category looked up by the
// label in the current grid row.
const Tfamily* currentfamily()
{
    if (familydata == nullptr || families == nullptr || !families->isitem(familydata->currentfamily)) return nullptr;
    return &families->item(familydata->currentfamily);
}

}  // namespace

TImpactAssessmentResultsForm::TImpactAssessmentResultsForm(QWidget* parent, ItemFactsSource itemfacts)
    : ResultsFormBase(parent, "Impact assessment results", std::move(itemfacts), impactresultsdetails)
{
    ClassificationTabSheet = addpage("C&lassification");
    CategoryLabel = new QLabel(qt("&Category"));
    CategoryComboBox = new QComboBox;
    CategoryComboBox->setMaxVisibleItems(20);
    // Filled at the refresh, after the first show: as wide as its names, not as it was empty.
    CategoryComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CategoryComboBox->setToolTip(qt("Select impact category to which environmental flows are assigned"));
    CategoryLabel->setBuddy(CategoryComboBox);
    NextCategoryButton = button("Ne&xt", "Select next impact category");
    PreviousCategoryButton = button("Previ&ous", "Select previous impact category");
    CategoryGroupBox = group("Category", {NextCategoryButton, PreviousCategoryButton}, true);
    ClassificationStringGrid = resultgrid();
    ResourcesCheckBox = checkbox("Resources", true);
    EmissionsCheckBox = checkbox("Emissions", true);
    AbsentCheckBox = checkbox("Absent", false);
    EnvFlowsGroupBox = group("Env. flows", {ResourcesCheckBox, EmissionsCheckBox, AbsentCheckBox});
    sidelayout(ClassificationTabSheet, filterrow({CategoryLabel, CategoryComboBox, CategoryGroupBox}), ClassificationStringGrid,
               {EnvFlowsGroupBox});

    // The parameters are references to the member pointers, so each call stores three new buttons
    // in the members of one page. The members must be set this way before the group of that page
    // is built from them.
    const auto analyze = [](QPushButton*& contributions, QPushButton*& comparison, QPushButton*& uncertainties) {
        contributions = button("&Contributions", "Give a contribution analysis");
        comparison = button("Co&mparison", "Give a comparative analysis");
        uncertainties = button("&Uncertainties", "Start an uncertainty analysis");
    };
    CharacterisationTabSheet = addpage("C&haracterisation");
    CharacterisationStringGrid = resultgrid();
    analyze(CharacterisationContributionsButton, CharacterisationComparisonButton, CharacterisationUncertaintiesButton);
    CharacterisationAnalyzeGroupBox = group("Analyze", {CharacterisationContributionsButton,
                                                        CharacterisationComparisonButton,
                                                        CharacterisationUncertaintiesButton});
    sidelayout(CharacterisationTabSheet, nullptr, CharacterisationStringGrid, {CharacterisationAnalyzeGroupBox});

    NormalisationTabSheet = addpage("&Normalisation");
    NormalisationStringGrid = resultgrid();
    UnitRadioGroup = new QButtonGroup(this);
    // The button ids run from 0 to 3 in the order of these captions, while time units run from 1
    // to 4, so the code elsewhere adds or subtracts 1: "&Hour" has id 2 and is time unit 3.
    UnitGroupBox = radiogroup("Unit", {"&Year", "&Day", "&Hour", "&Second"}, UnitRadioGroup);
    UnitGroupBox->setToolTip(qt("Select unit for normalised results"));
    analyze(NormalisationContributionsButton, NormalisationComparisonButton, NormalisationUncertaintiesButton);
    GraphButton = button("&Graph", "Show a bar chart of the results");
    NormalisationAnalyzeGroupBox = group("Analyze", {NormalisationContributionsButton, NormalisationComparisonButton,
                                                     GraphButton, NormalisationUncertaintiesButton});
    sidelayout(NormalisationTabSheet, nullptr, NormalisationStringGrid, {UnitGroupBox, NormalisationAnalyzeGroupBox});

    WeightingTabSheet = addpage("&Weighting");
    WeightingStringGrid = resultgrid();
    analyze(WeightingContributionsButton, WeightingComparisonButton, WeightingUncertaintiesButton);
    WeightingAnalyzeGroupBox =
        group("Analyze", {WeightingContributionsButton, WeightingComparisonButton, WeightingUncertaintiesButton});
    sidelayout(WeightingTabSheet, nullptr, WeightingStringGrid, {WeightingAnalyzeGroupBox});

    InformationTabSheet = addpage("In&formation");
    InformationMemo = memo();
    calculatebutton("Calculate or recalculate impact assessment results");
    CloseButton->setDefault(true);   // Return closes on every page: Calculate stands on one of them
    FamilyButton = button("Family ...", "");
    CalculationsGroupBox = group("Calculations", {CalculateButton, FamilyButton});
    sidelayout(InformationTabSheet, nullptr, InformationMemo, {CalculationsGroupBox});

    MatricesTabSheet = addpage("&Matrices");
    // The order of the names matters: FormClick takes index 1 of the matrix list as the
    // characterised intervention matrix and any other index as the characterisation matrix.
    Matrices = matrixpage(MatricesTabSheet, {"Characterisation matrix", "Characterised intervention matrix"});
    fillcombo(Matrices.TransformationComboBox, {"Original", "Transformed", "Scaled"});

    // F1 opens the page of the tab that shows: the contexts of the menu items that open them.
    sethelpcontext(ClassificationTabSheet, 450);
    sethelpcontext(CharacterisationTabSheet, 460);
    sethelpcontext(NormalisationTabSheet, 473);
    sethelpcontext(WeightingTabSheet, 482);
    sethelpcontext(InformationTabSheet, 490);
    sethelpcontext(MatricesTabSheet, 490);
    // Every check box, radio group and list of a page refreshes; the category list sets the
    // category first.
    for (QWidget* page : {ClassificationTabSheet, CharacterisationTabSheet, NormalisationTabSheet, WeightingTabSheet,
                          InformationTabSheet, MatricesTabSheet})
        refreshonchange(page, {CategoryComboBox});
    for (StringGrid* grid : {ClassificationStringGrid, CharacterisationStringGrid, NormalisationStringGrid,
                             WeightingStringGrid})
        connectgrid(grid);
    // A click can move the current row without a refresh, so the Contributions button of this page
    // is judged again here.
    connect(NormalisationStringGrid, &QAbstractItemView::clicked, this,
            [this] { guarded([this] { NormalisationStringGridClick(); }); });

    onclick(FamilyButton, [this] { FamilyButtonClick(); });
    onclick(GraphButton, [this] { GraphButtonClick(); });
    // The buttons get levels 3, 4 and 5 from their place in the list, so the list must keep the
    // order characterisation, normalisation, weighting. Each lambda copies the number into its own
    // `n`; a reference to `level` would outlive this local variable.
    int level = 3;
    for (QPushButton* b : {CharacterisationContributionsButton, NormalisationContributionsButton, WeightingContributionsButton})
        onclick(b, [this, n = level++] { ContributionsButtonClick(n); });
    level = 3;
    for (QPushButton* b : {CharacterisationComparisonButton, NormalisationComparisonButton, WeightingComparisonButton})
        onclick(b, [this, n = level++] { ComparisonButtonClick(n); });
    level = 3;
    for (QPushButton* b : {CharacterisationUncertaintiesButton, NormalisationUncertaintiesButton, WeightingUncertaintiesButton})
        onclick(b, [this, n = level++] { UncertaintiesButtonClick(n); });
    navigate(alternative, 1);
    // The signal `activated` comes from a choice by the user and not from setCurrentIndex, so
    // filling the list in code does not end up here. Index 0 becomes category 1, and an index of
    // -1 (nothing chosen) also gives 1.
    connect(CategoryComboBox, &QComboBox::activated, this, [this](int index) {
        category = std::max(index, 0) + 1;
        guarded([this] { FormClick(); });
    });
    // There is no upper limit here: fillclassification brings the number back to the last entry
    // and disables the button there.
    onclick(NextCategoryButton, [this] {
        ++category;
        FormClick();
    });
    onclick(PreviousCategoryButton, [this] {
        category -= category > 1 ? 1 : 0;
        FormClick();
    });
    // Typed keys go to the search by first letter in CategoryComboBoxKeyPress.
    CategoryComboBox->installEventFilter(new KeyFilter(CategoryComboBox, [this](char key) {
        guarded([this, key] { CategoryComboBoxKeyPress(key); });
    }));
    onclick(ProcessViewButton, [this] { processview(alternative, alternativeitem, '5'); });
    onclick(StageViewButton, [this] { processview(alternative, alternativeitem, '6'); });

    // Must stay last: FormCreate fills, enables and hides controls that the lines above create.
    FormCreate();
}

// Sets up what is decided once per window: the names of the alternatives, the start page, the
// edition and which analyses are possible. It reads `trans` without a check, so the calculation
// data must exist before the window is made. FormClick does not repeat these decisions.
void TImpactAssessmentResultsForm::FormCreate()
{
    setformlayout(this, formlayout::child);
    dimensionsystem(true);
    std::vector<std::string> names;
    // The names are added in order from alternative 1, so the list index is the alternative number
    // minus 1; FormClick relies on that when it sets the index.
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) names.push_back(alternativedisplayname(source(), a));
    fillcombo(AlternativeComboBox, names);
    showpage(CharacterisationTabSheet);
    // A comparison needs at least two alternatives.
    for (QPushButton* b : {CharacterisationComparisonButton, NormalisationComparisonButton, WeightingComparisonButton})
        b->setEnabled(trans->activealternatives > 1);
    const bool client = programsettings != nullptr && programsettings->clientedition;
    for (QPushButton* b : {CharacterisationUncertaintiesButton, NormalisationUncertaintiesButton,
                           WeightingUncertaintiesButton})
        b->setVisible(!client);
    // Each page can use the uncertainties of the steps before it, so the tests build up:
    // characterisation looks at these five matrices, normalisation adds the totals and weighting
    // adds the weights. If only the weights have uncertainties, `u` and `totals` are false and
    // just the weighting button is enabled. A data object that is absent is passed as a null
    // pointer instead of being dereferenced.
    const bool u = anyuncertainty({processdata ? &processdata->tmatrixunc : nullptr,
                                   industrydata ? &industrydata->tmatrixunc : nullptr,
                                   processdata ? &processdata->imatrixunc : nullptr,
                                   industrydata ? &industrydata->imatrixunc : nullptr,
                                   categorydata ? &categorydata->cmatrixunc : nullptr});
    const bool totals = u || anyuncertainty({totaldata ? &totaldata->totmatrixunc : nullptr});
    CharacterisationUncertaintiesButton->setEnabled(u);
    NormalisationUncertaintiesButton->setEnabled(totals);
    WeightingUncertaintiesButton->setEnabled(totals || anyuncertainty({familydata ? &familydata->weightmatrixunc : nullptr}));
    const int unit = sessionsettings != nullptr ? sessionsettings->timeunit : 1;
    // The stored unit is brought into 1 to 4 before it becomes a button id. A stored 3 checks id
    // 2, "&Hour"; a stored 7 is taken as 4 and checks "&Second". Without session settings the unit
    // is 1, "&Year".
    if (QAbstractButton* b = UnitRadioGroup->button(std::clamp(unit, 1, 4) - 1)) b->setChecked(true);
    if (currentfamily() != nullptr)
        setWindowTitle(qt("Impact assessment results - " + families->getdisplayname(familydata->currentfamily)));
    // The fill methods read this same flag to show or hide the extra groups of their pages.
    impactresultsdetails = programsettings != nullptr && programsettings->viewdetails;
    // The client edition keeps the characterisation and information pages. FormClick tests the
    // edition again for the matrices page, because it sets the visibility of that page at each
    // refresh.
    if (client)
        for (QWidget* page : {ClassificationTabSheet, NormalisationTabSheet, WeightingTabSheet, MatricesTabSheet})
            setpagevisible(page, false);
}

// Refreshes the window in a fixed order: visible pages and groups first, then the alternative, the
// solve, and last the contents of the active page. Other pages keep their old contents until they
// are the active one at a refresh. When solveshown returns false, the method stops before any page
// is filled.
void TImpactAssessmentResultsForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes after the page it explains
    const bool details = showdetails();
    const bool client = programsettings != nullptr && programsettings->clientedition;
    setpagevisible(MatricesTabSheet, details && !client);
    for (QWidget* w : std::initializer_list<QWidget*>{CharacterisationAnalyzeGroupBox, NormalisationAnalyzeGroupBox,
                                                      WeightingAnalyzeGroupBox, ProcessViewGroupBox, CalculateButton})
        w->setVisible(details);
    // The page that was open may just have been hidden, for example the matrices when the details
    // are switched off. The information page takes its place before anything is filled.
    if (!pagevisible(activepage())) showpage(InformationTabSheet);

    // The upper bound is at least 1 because std::clamp needs a lower bound that is not above the
    // upper one. With no active alternatives the number stays 1; with 4 of them a request for 6
    // becomes 4.
    alternative = std::clamp<std::uint32_t>(alternative, 1, std::max<std::uint32_t>(trans->activealternatives, 1));
    // Derived from the corrected number, so it has to follow the clamp. Printing, the matrix page
    // and the process view use this item.
    alternativeitem = trans->alternativeitem(alternative);
    {
        // The list only follows `alternative` here. Blocking its signals keeps this change from
        // being handled as a choice by the user, which could start a refresh inside this one.
        const QSignalBlocker quietcombo(AlternativeComboBox);
        AlternativeComboBox->setCurrentIndex(static_cast<int>(alternative) - 1);
    }
    NextAlternativeButton->setEnabled(alternative < trans->activealternatives);
    PreviousAlternativeButton->setEnabled(alternative > 1);

    const bool solved = solveshown(alternative);
    // Copies the radio choice to the session before a page is filled, because fillweighting takes
    // its time unit from there. With no button checked checkedId is -1, which ends up as unit 1.
    if (sessionsettings != nullptr) sessionsettings->timeunit = std::max(UnitRadioGroup->checkedId(), 0) + 1;
    // The view buttons follow the state of the results object and not the return value of
    // solveshown, and they are set before the early return, so they are up to date after a failed
    // solve too.
    const bool viewable = results->solved != 0;
    ProcessViewButton->setEnabled(viewable);
    StageViewButton->setEnabled(viewable);
    if (!solved) return;
    PrintButton->setEnabled(true);
    // The page is read once, after the visibility has been settled. A fill method that switches
    // pages therefore does not cause a second fill in this pass.
    QWidget* const active = activepage();
    if (active == ClassificationTabSheet) fillclassification();
    if (active == CharacterisationTabSheet) fillcharacterisation();
    if (active == NormalisationTabSheet) fillnormalisation();
    if (active == WeightingTabSheet) fillweighting();
    if (active == InformationTabSheet) fillinformation();
    if (active == MatricesTabSheet) {
        const auto kind = Matrices.MatrixComboBox->currentIndex() == 1 ? MatrixKind::characterisedintervention
                                                                       : MatrixKind::characterisation;
        showmatrix(Matrices, kind, alternative, alternativeitem);
    }
}

// Shows the flows that belong to the chosen entry of the category list. The entries are the S
// selected categories followed by three special ones, so the valid range is 1 to S + 3.
void TImpactAssessmentResultsForm::fillclassification()
{
    EnvFlowsGroupBox->setVisible(impactresultsdetails);
    // S is kept as a signed number so that it can be compared and added with `category` and the
    // entry constants.
    const auto s = static_cast<std::int32_t>(trans->categories);
    // The number of categories may differ from the last refresh, and the Next button counts on
    // without a limit. With 10 selected categories the range is 1 to 13, so 14 becomes 13.
    category = std::clamp(category, 1, s + notfollowedentry);
    fillcombo(CategoryComboBox, classificationentries(source()));
    {
        // Selects the entry again after the list has been refilled, with the signals blocked
        // because `category` already holds the choice.
        const QSignalBlocker quiet(CategoryComboBox);
        CategoryComboBox->setCurrentIndex(category - 1);
    }
    NextCategoryButton->setEnabled(category < s + notfollowedentry);
    PreviousCategoryButton->setEnabled(category > 1);
    const BusyCursor busy;
    // The table of the flows not followed reads the cut-off flows from the results, so they must
    // be computed before it is built. The other entries do not use them, so the work is done for
    // this entry alone.
    if (category == s + notfollowedentry) results->computecutoffflows();
    ClassificationFilter filter;
    filter.entry = category;
    filter.resources = ResourcesCheckBox->isChecked();
    filter.emissions = EmissionsCheckBox->isChecked();
    filter.absent = AbsentCheckBox->isChecked();
    showtable(ClassificationStringGrid, build_classification_table(source(), filter));
}

void TImpactAssessmentResultsForm::fillcharacterisation()
{
    const BusyCursor busy;
    showtable(CharacterisationStringGrid, build_characterisation_table(source()));
}

void TImpactAssessmentResultsForm::fillnormalisation()
{
    UnitGroupBox->setVisible(impactresultsdetails);
    if (const Tfamily* f = currentfamily(); f != nullptr && f->withoutnormalisation != 0) {
        showpage(InformationTabSheet);
        showinformation("Family without normalisation");
    }
    const BusyCursor busy;
    showtable(NormalisationStringGrid, build_normalisation_table(source(), std::max(UnitRadioGroup->checkedId(), 0) + 1));
    // Filling the grid can change its rows and the current one, so the Contributions button is set
    // after showtable.
    NormalisationStringGridClick();
    // The chart is offered from two categories on.
    GraphButton->setEnabled(trans->categories > 1);
}

void TImpactAssessmentResultsForm::fillweighting()
{
    const Tfamily* f = currentfamily();
    if (f != nullptr && f->withoutweighting != 0) {
        showpage(InformationTabSheet);
        showinformation("Family without weighting");
    }
    // Without a current family the defaults apply: the unit "-" and an index per year. The name
    // also stays "-" when the family refers to a unit that does not exist.
    WeightingUnit unit;
    if (f != nullptr) {
        unit.noyear = !index_per_year(*f);
        if (units != nullptr && units->isitem(f->unit)) unit.unitname = units->getname(f->unit);
    }
    // FormClick has stored the radio choice of the normalisation page in the session before this
    // runs, so both pages use the same time unit.
    unit.timeunit = sessionsettings != nullptr ? sessionsettings->timeunit : 1;
    showtable(WeightingStringGrid, build_weighting_table(source(), unit));
}

void TImpactAssessmentResultsForm::fillinformation()
{
    CalculationsGroupBox->setVisible(impactresultsdetails);
    const std::vector<std::string> lines = impactinformationlines(source(), categories != nullptr ? categories->count : 0);
    setlines(InformationMemo, lines);
    PrintButton->setEnabled(!lines.empty());
    // The caption depends on whether the results hold a solved alternative; 0 stands for none.
    CalculateButton->setText(qt(results->solvedalternative != 0 ? "Recalculate" : "Calculate"));
}

// Prints the active page under a heading with the alternative. The information page is text and
// goes to printmemo; the others print their grid as it stands. On the classification page the
// chosen category is added to the heading, since the table itself does not name it.
void TImpactAssessmentResultsForm::PrintButtonClick()
{
    QWidget* const active = activepage();
    std::vector<std::string> heading{"Alternative = " + facts('A', alternativeitem).displayname};
    if (active == InformationTabSheet) return printmemo(heading, InformationMemo);
    if (active == ClassificationTabSheet) heading.push_back("Category = " + str(CategoryComboBox->currentText()));
    const StringGrid* grid = active == ClassificationTabSheet     ? ClassificationStringGrid
                             : active == CharacterisationTabSheet ? CharacterisationStringGrid
                             : active == NormalisationTabSheet    ? NormalisationStringGrid
                             : active == WeightingTabSheet        ? WeightingStringGrid
                             : active == MatricesTabSheet         ? Matrices.MatricesStringGrid
                                                                  : nullptr;
    if (grid != nullptr) printgrid(heading, grid);
}

// Empties the results before the refresh, so that FormClick goes through solveshown without the
// old numbers in place.
void TImpactAssessmentResultsForm::CalculateButtonClick()
{
    results->clear();
    FormClick();
}

// The choice of no family is switched off because this window presents results for a family. The
// return value of the dialog is not used: the window is refreshed after a cancel as well.
void TImpactAssessmentResultsForm::FamilyButtonClick()
{
    TSelectFamilyForm dialog(this);
    dialog.NoFamilyCheckBox->setEnabled(false);
    dialog.exec();
    FormClick();
}

void TImpactAssessmentResultsForm::GraphButtonClick()
{
    // The handler is public and can be called without a click, so it tests the button state
    // itself.
    if (!GraphButton->isEnabled()) return;
    // The bars follow the grid's rows (it may be sorted) and take their numbers from the results.
    std::vector<std::uint32_t> order;
    const GridData& g = NormalisationStringGrid->griddata();
    // Row 0 holds the headings. Each row is traced back to its category by the label in column 0:
    // rows showing the labels of categories 3, 1 and 2 give the order 3, 1, 2. A label that
    // matches no category adds nothing.
    for (int r = 1; r < g.RowCount(); ++r) {
        for (std::uint32_t c = 1; c <= trans->categories; ++c)
            if (trans->getcategorylabel(c) == g.Cells[0][r]) order.push_back(c);
    }
    const GraphData graph = normalisationgraph(source(), std::max(UnitRadioGroup->checkedId(), 0) + 1, order);
    Tnumvector values(static_cast<std::uint32_t>(graph.values.size()));
    Tstrvector labels(static_cast<std::uint32_t>(graph.labels.size()));
    // These vectors count from 1 and the std::vector members from 0, hence the i - 1.
    for (std::uint32_t i = 1; i <= graph.values.size(); ++i) {
        values.setelement(i, graph.values[i - 1]);
        labels.setelement(i, graph.labels[i - 1]);
    }
    barchartnoerrors(values, graph.range, "Normalisation", labels, str(AlternativeComboBox->currentText()), "");
}

// Searches by label because a sorted grid no longer has category c in row c. The heading row, a
// row outside the grid and an unknown label all give 0; with equal labels the lowest category
// number is returned.
std::uint32_t TImpactAssessmentResultsForm::rowcategory(const StringGrid* grid) const
{
    const GridData& g = grid->griddata();
    if (g.Row < 1 || g.Row >= g.RowCount()) return 0;
    for (std::uint32_t c = 1; c <= trans->categories; ++c)
        if (trans->getcategorylabel(c) == g.Cells[0][g.Row]) return c;
    return 0;
}

void TImpactAssessmentResultsForm::NormalisationStringGridClick()
{
    const std::uint32_t c = rowcategory(NormalisationStringGrid);
    // The order of the tests matters: 0 means that no category was found, and getelement is
    // reached only with an index inside the vector. A normalised result of 0 has no contributions
    // to show, so the button is then disabled.
    NormalisationContributionsButton->setEnabled(c != 0 && c <= results->normalised.length &&
                                                 results->normalised.getelement(c) != 0);
}

// Opens the contribution analysis for the current alternative. Besides the buttons,
// griddoubleclick calls this directly, so the enabled state is tested here; otherwise a double
// click would get past a disabled button.
void TImpactAssessmentResultsForm::ContributionsButtonClick(int level)
{
    QPushButton* b = level == 3   ? CharacterisationContributionsButton
                     : level == 4 ? NormalisationContributionsButton
                                  : WeightingContributionsButton;
    if (!b->isEnabled()) return;
    // Without a usable current row, rowcategory gives 0 and the analysis starts at category 1.
    // Level 5 keeps 1 because the weighting table has a single index row and no categories.
    std::uint32_t c = 1;
    if (level == 3) c = std::max<std::uint32_t>(rowcategory(CharacterisationStringGrid), 1);
    if (level == 4) c = std::max<std::uint32_t>(rowcategory(NormalisationStringGrid), 1);
    handtocontribution(level, alternative, 1, 1, c);
}

// The alternative is not passed on, since the comparison covers more than one; the uncertainty
// analysis below does receive it.
void TImpactAssessmentResultsForm::ComparisonButtonClick(int level)
{
    QPushButton* b = level == 3   ? CharacterisationComparisonButton
                     : level == 4 ? NormalisationComparisonButton
                                  : WeightingComparisonButton;
    if (b->isEnabled()) opencomparativeanalysis(level);
}

void TImpactAssessmentResultsForm::UncertaintiesButtonClick(int level)
{
    QPushButton* b = level == 3   ? CharacterisationUncertaintiesButton
                     : level == 4 ? NormalisationUncertaintiesButton
                                  : WeightingUncertaintiesButton;
    if (b->isEnabled()) openuncertaintyanalysis(level, alternative);
}

// Moves to the next category whose name begins with the key, starting after the current one, so
// repeated presses step through the matches. With the names "Acid", "Aqua" and "Climate" and
// category 1, the key A selects 2, and a second A stays there because the search does not wrap
// round. The comparison is exact, so case counts. The three special entries are not searched, and
// without a match the refresh runs with the old category.
void TImpactAssessmentResultsForm::CategoryComboBoxKeyPress(char key)
{
    for (std::int32_t c = category + 1; c <= static_cast<std::int32_t>(trans->categories); ++c) {
        const std::string name = trans->getcategoryname(static_cast<std::uint32_t>(c));
        if (!name.empty() && name.front() == key) {
            category = c;
            break;
        }
    }
    FormClick();
}

// A double click on the heading row sorts the table; on any other row it opens the contribution
// analysis of that page. The classification and matrix grids have no analysis, so there only the
// current row is set.
void TImpactAssessmentResultsForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (row == 0) {
        // The weighting table has one row, and the rows of a matrix keep their order, so neither
        // is sorted.
        if (grid == WeightingStringGrid || grid == Matrices.MatricesStringGrid) return;
        const std::string header = col < grid->griddata().ColCount() ? grid->griddata().Cells[col][0] : std::string();
        sortonheader(grid, col, isnumberheading(header), false);
        return;
    }
    // Has to come first: ContributionsButtonClick finds the category through the current row of
    // the grid.
    grid->griddata().Row = row;
    if (grid == CharacterisationStringGrid) ContributionsButtonClick(3);
    if (grid == NormalisationStringGrid) ContributionsButtonClick(4);
    if (grid == WeightingStringGrid) ContributionsButtonClick(5);
}
