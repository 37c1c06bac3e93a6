// calc/inventoryresultsform.h: the window "Inventory results" (TInventoryResultsForm) that shows
// one alternative's scaling factors, inventory table, economic flows, rescaling and value added,
// the information, diagnosis and matrix pages; and what it shares with its twin, the impact
// assessment results window: the alternative navigation, the solve with its progress window
// and diagnosis offer, print, sorting, the matrix page and the hand-offs to the analyses.
// The windows keep no results: every refresh solves the shown alternative and rebuilds the
// active page from plain table builders (calc/inventorytables.h, calc/matrixpages.h).
#pragma once

#include "calc/matrixpages.h"

#include <QDialog>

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
class QTabWidget;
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

// What both result windows share.
class ResultsFormBase : public QDialog {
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
    QPushButton* CloseButton;
    QPushButton* PrintButton;
    QPushButton* DetailsButton;
    QTabWidget* PageControl;

    // Rebuilds everything the window shows.
    virtual void FormClick() = 0;
    // Showing the window refreshes it, so callers only preset it.
    virtual void FormShow() = 0;
    virtual void PrintButtonClick() = 0;
    // A double click on grid cell (col, row): row 0 sorts or rebuilds, a data row may hand
    // over to the contribution analysis.
    virtual void griddoubleclick(StringGrid* grid, int col, int row) = 0;

    // The page with this caption (with its "&"), or nullptr.
    QWidget* page(const std::string& caption) const;
    void showpage(const std::string& caption);
    std::string activepage() const;
    bool pagevisible(const std::string& caption) const;

    // The window as shown, also offscreen (for screenshots).
    QImage screenshot();

protected:
    ResultsFormBase(QWidget* parent, const std::string& caption, ItemFactsSource facts);
    void showEvent(QShowEvent* event) override;
    // A click on the window itself, not on one of its controls, refreshes it.
    void mouseReleaseEvent(QMouseEvent* event) override;

    ResultSource source() const;
    QWidget* addpage(const std::string& caption);
    void setpagevisible(const std::string& caption, bool visible);
    void setdetailsbutton(bool details);
    // Runs a handler; what it raises is reported in a message box and the window stays open.
    void guarded(const std::function<void()>& handler);
    // Connects every change of the controls of `parent` to FormClick.
    void refreshon(QCheckBox* box);
    void refreshon(QComboBox* box);
    void refreshon(QButtonGroup* group);
    // A click runs the handler, guarded; with `refresh`, the window refreshes afterwards.
    void onclick(QPushButton* button, std::function<void()> handler, bool refresh = false);

    // Solves under a progress window; false without a solution. With `diagnose`, no solution
    // makes the information page active and offers the diagnosis. An exception leaves the
    // results unsolved and passes on.
    bool solveshown(std::uint32_t alternative, bool diagnose = true);
    // Process and Stage: solve, supply, then the item editor's result view of this kind.
    void processview(std::uint32_t alternative, std::int32_t alternativeitem, char kind);

    // A result table into its grid; Print follows the rows.
    void showtable(StringGrid* grid, const GridData& table);
    void showlines(QPlainTextEdit* memo, const std::vector<std::string>& lines);
    // Print through the output dialog: the heading lines, then the grid or the memo; a page
    // with neither delivers nothing.
    // The matrix page prints the whole table it reads its cells from.
    void printpage(const std::vector<std::string>& heading, const StringGrid* grid, const QPlainTextEdit* memo,
                   bool matrixpage = false);

    // The matrix page shared by both windows.
    MatrixPageControls matrixpage(QWidget* page, const std::vector<std::string>& matrices);
    void fillvarieties(MatrixPageControls& m, MatrixKind kind);
    // Prepares the chosen variety (solve, full inverse) and shows its table; a variety that
    // cannot be prepared falls back to "Original".
    void showmatrix(MatrixPageControls& m, MatrixKind kind, std::uint32_t alternative, std::int32_t alternativeitem);

    // Sorting on a header double click: column 0 rebuilds the page.
    void sortonheader(StringGrid* grid, int col, bool numeric, bool keeplast);
    void connectgrid(StringGrid* grid);

    MatrixTable m_matrix;   // the table a lazy matrix grid reads its cells from
};

class TInventoryResultsForm : public ResultsFormBase {
    Q_OBJECT
public:
    explicit TInventoryResultsForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);
    ~TInventoryResultsForm() override;

    std::uint32_t alternative = 1;      // active number; 0 "none"
    std::int32_t alternativeitem = 0;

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
    QPushButton* CalculateButton;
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
    void FormShow() override;
    void FormClick() override;
    void PrintButtonClick() override;
    void DetailsButtonClick();
    void CalculateButtonClick();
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
