// calc/inventoryresultsform.h: the window "Inventory results" (TInventoryResultsForm) that shows
// one alternative's scaling factors, inventory table, economic flows, rescaling and value added,
// the information, diagnosis and matrix pages; and what it shares with its twin, the impact
// assessment results window: the alternative navigation, the solve with its progress window
// and diagnosis offer, sorting, the matrix page and the hand-offs to the analyses.
// The windows keep no results: every refresh solves the shown alternative and rebuilds the
// active page from plain table builders (calc/inventorytables.h, calc/matrixpages.h).
#pragma once

#include "calc/matrixpages.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class StringGrid;

// The details mode of each window for the program run; reset at every creation.
extern bool inventoryresultsdetails;
extern bool impactresultsdetails;

// The program settings the result tables follow.
ResultTableStyle resulttablestyle();

// The controls of a "&Matrices" page: matrix and variety lists, the grid and the boxes of the
// cell rule and of the headings.
struct MatrixPageControls {
    QLabel* MatrixLabel = nullptr;
    QComboBox* MatrixComboBox = nullptr;
    QLabel* TransformationLabel = nullptr;
    QComboBox* TransformationComboBox = nullptr;
    StringGrid* MatricesStringGrid = nullptr;
    QCheckBox* NoZerosCheckBox = nullptr;
    QCheckBox* OnlySignCheckBox = nullptr;
    QCheckBox* RowLabelsCheckBox = nullptr;
    QCheckBox* RowNamesCheckBox = nullptr;
    QCheckBox* ColumnLabelsCheckBox = nullptr;
    QCheckBox* ColumnNamesCheckBox = nullptr;
};

// What both result windows share beyond the frame: the alternative navigation, the solve of
// what is shown with its diagnosis offer, the process view and the matrix page.
class ResultsFormBase : public TZorForm {
    Q_OBJECT
public:
    // The names beside the numbers: the project's lists, or what a test gives.
    ItemFactsSource facts;

    QLabel* AlternativeLabel;
    QComboBox* AlternativeComboBox;
    QGroupBox* AlternativeGroupBox;
    QPushButton* NextAlternativeButton;
    QPushButton* PreviousAlternativeButton;
    QGroupBox* ProcessViewGroupBox;
    QPushButton* ProcessViewButton;
    QPushButton* StageViewButton;
    // The page a failed solve turns to.
    QWidget* InformationTabSheet = nullptr;

    // Showing the window refreshes it, so callers only preset it.
    void FormShow() override;

protected:
    // `details`: the window's details flag, which its Details button toggles.
    ResultsFormBase(QWidget* parent, const std::string& caption, ItemFactsSource facts, bool& details);

    ResultSource source() const;
    // Next, Previous and the alternative combo move `alternative` (the window's field) and
    // refresh; `first` is the number of the combo's first entry (0 "none", or 1).
    void navigate(std::uint32_t& alternative, std::uint32_t first);

    // Solves under a progress window; false without a solution. With `diagnose`, no solution
    // makes the information page active and offers the diagnosis. An exception leaves the
    // results unsolved and passes on.
    bool solveshown(std::uint32_t alternative, bool diagnose = true);
    // Process and Stage: solve, supply, then the item editor's result view of this kind.
    void processview(std::uint32_t alternative, std::int32_t alternativeitem, char kind);

    // A result table into its grid, rows selected whole.
    void showtable(StringGrid* grid, const GridData& table);

    // The matrix page shared by both windows.
    MatrixPageControls matrixpage(QWidget* page, const std::vector<std::string>& matrices);
    void fillvarieties(MatrixPageControls& m, MatrixKind kind);
    // Makes the chosen variety ready and shows its table; a variety that cannot be made ready
    // falls back to "Original".
    void showmatrix(MatrixPageControls& m, MatrixKind kind, std::uint32_t alternative, std::int32_t alternativeitem);

    // Sorting on a header double click: column 0 rebuilds the page.
    void sortonheader(StringGrid* grid, int col, bool numeric, bool keeplast);
};

class TInventoryResultsForm : public ResultsFormBase {
    Q_OBJECT
public:
    explicit TInventoryResultsForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);
    ~TInventoryResultsForm() override;

    std::uint32_t alternative = 1;      // active number; 0 "none"
    std::int32_t alternativeitem = 0;

    QWidget* ScalingFactorsTabSheet;    // "&Scaling factors"
    QWidget* InventoryTableTabSheet;    // "&Inventory table"
    QWidget* DiagnosisTabSheet;         // "Diagnosis"
    QWidget* MatricesTabSheet;          // "&Matrices"
    QWidget* EconomicFlowsTabSheet;     // "&Economic flows"
    QWidget* RescalingTabSheet;         // "&Rescaling"
    QWidget* ValueAddedTabSheet;        // "&Value added"

    // "&Scaling factors"
    StringGrid* ScalingFactorsStringGrid;
    QLabel* ScalingFactorsStageLabel;
    QComboBox* ScalingFactorsStageComboBox;
    QLabel* ScalingFactorsRegionLabel;
    QComboBox* ScalingFactorsRegionComboBox;
    QGroupBox* ScalingFactorsAnalyzeGroupBox;
    QPushButton* ScalingFactorsContributionsButton;
    QPushButton* ScalingFactorsComparisonButton;
    QPushButton* ScalingFactorsUncertaintiesButton;
    QGroupBox* ScalingFactorsProcessesGroupBox;
    QCheckBox* ScalingFactorsPositiveCheckBox;
    QCheckBox* ScalingFactorsAvoidedCheckBox;
    QCheckBox* ScalingFactorsSleepingCheckBox;
    // "&Inventory table"
    StringGrid* InventoryTableStringGrid;
    QLabel* InventoryTableCompartmentLabel;
    QComboBox* InventoryTableCompartmentComboBox;
    QLabel* InventoryTableRegionLabel;
    QComboBox* InventoryTableRegionComboBox;
    QCheckBox* NormalizedCheckBox;
    QGroupBox* InventoryTableAnalyzeGroupBox;
    QPushButton* InventoryTableContributionsButton;
    QPushButton* InventoryTableComparisonButton;
    QPushButton* InventoryTableUncertaintiesButton;
    QGroupBox* EnvFlowsGroupBox;
    QCheckBox* ResourcesCheckBox;
    QCheckBox* EmissionsCheckBox;
    QCheckBox* AbsentCheckBox;
    // "In&formation"
    QPlainTextEdit* InformationMemo;
    QCheckBox* TabulateProcessesCheckBox;
    QCheckBox* TabulateEconomicFlowsCheckBox;
    QCheckBox* TabulateTransformedCheckBox;
    QCheckBox* TabulateResultsCheckBox;
    QGroupBox* CalculationsGroupBox;
    QPushButton* OptionsButton;
    // "Diagnosis"
    QPlainTextEdit* DiagnosisMemo;
    QCheckBox* MultiFunctionCheckBox;
    QCheckBox* NoFunctionCheckBox;
    QCheckBox* ProcessesNotAttachedCheckBox;
    QCheckBox* MultiBrandCheckBox;
    QCheckBox* NoBrandCheckBox;
    QCheckBox* FlowsNotAttachedCheckBox;
    QCheckBox* EnvironmentalNotAttachedCheckBox;
    QCheckBox* EmptyRowsCheckBox;
    QCheckBox* EmptyColumnsCheckBox;
    // "&Matrices"
    MatrixPageControls Matrices;
    // "&Economic flows"
    StringGrid* EconomicFlowsStringGrid;
    QButtonGroup* EconomicFlowsRadioGroup;   // 0 "Cut-off", 1 "Surplus", 2 "Discrepancy"
    QPushButton* StatisticsButton;
    QCheckBox* EconomicPositiveCheckBox;
    QCheckBox* EconomicNegativeCheckBox;
    QCheckBox* EconomicZeroCheckBox;
    // "&Rescaling"
    StringGrid* RescalingStringGrid;
    // "&Value added"
    StringGrid* ValueAddedStringGrid;
    QLabel* ValueAddedStageLabel;
    QComboBox* ValueAddedStageComboBox;
    QLabel* ValueAddedRegionLabel;
    QComboBox* ValueAddedRegionComboBox;
    QGroupBox* ValueAddedProcessesGroupBox;
    QCheckBox* ValueAddedPositiveCheckBox;
    QCheckBox* ValueAddedAvoidedCheckBox;
    QCheckBox* ValueAddedSleepingCheckBox;
    QButtonGroup* ValueAddedTabulateRadioGroup;   // 0 "Processes", 1 "Stages"
    QGroupBox* ValueAddedTabulateGroupBox;
    QGroupBox* TotalGroupBox;
    QLabel* ValueAddedLabel;
    QLabel* LifeCycleCostsLabel;
    QLabel* CostsLabel;
    QPushButton* UploadCostsButton;

    void FormCreate();
    void FormClick() override;
    void PrintButtonClick() override;
    void CalculateButtonClick() override;
    void OptionsButtonClick();
    void StatisticsButtonClick();
    void UploadCostsButtonClick();
    // The page's Contributions, Comparison and Uncertainties (level 1 scaling factors, 2 inventory).
    void ContributionsButtonClick(int level);
    void ComparisonButtonClick(int level);
    void UncertaintiesButtonClick(int level);
    void AlternativeComboBoxKeyPress(char key);
    void griddoubleclick(StringGrid* grid, int col, int row) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillscalingfactors();
    void fillinventorytable();
    void filleconomicflows();
    void fillrescaling();
    void fillvalueadded();
    // The value-added page printed: its table and then its Total group as the window shows it.
    void printvalueadded(const std::vector<std::string>& heading);
    void fillinformation();
    void filldiagnosis();
    EconomicFlowsFilter economicflowsfilter() const;
    ColumnFilter valueaddedfilter() const;
};

// The inventory results window while it is showing, else nullptr: the main window's diagnosis
// command switches a showing window to its "Diagnosis" page instead of opening another.
extern TInventoryResultsForm* inventoryresultsform;

// The hand-offs both windows make to the analyses through the hook registry.
void handtocontribution(int level, std::uint32_t alternative, std::uint32_t column, std::uint32_t flow,
                        std::uint32_t category);
