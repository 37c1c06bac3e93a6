// uncertainty/uncertaintyanalysisform.h: the window "Uncertainty analysis"
// (TUncertaintyAnalysisForm): how the uncertainty of the input data spreads to a result level,
// for one alternative or all of them and one item or all items of the level, by Monte Carlo
// runs or by first-order expansion (uncertainty/propagation.h), tabulated and charted by
// uncertainty/uncertaintytables.h; and, with details, the input matrices with their means and
// variances on the tab "&Matrices". Monte Carlo runs are kept for re-tabulation in another form
// until the rules of uncertainty/uncertaintyrules.h discard them.
#pragma once

#include "analysis/analysisform.h"
#include "uncertainty/propagation.h"
#include "uncertainty/runstore.h"
#include "uncertainty/uncertaintyrules.h"
#include "uncertainty/uncertaintytables.h"

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class StringGrid;

// The details mode of the window for the program run; set afresh at every creation.
extern bool uncertaintyanalysisdetails;

class TUncertaintyAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TUncertaintyAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);
    ~TUncertaintyAnalysisForm() override;

    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;
    QWidget* MatricesTabSheet;     // "&Matrices", shown with details
    QComboBox* MatrixComboBox;     // "Technology matrix" ... "Totals matrix"
    QComboBox* ValuesComboBox;     // "Baseline", "Mean", "Variance"
    StringGrid* MatricesStringGrid;
    QPushButton* SettingsButton;   // "&Settings ..."
    // How many runs were left out because their sampled system had no solution.
    QLabel* LeftOutLabel;
    // Under a first-order table on a system the pseudo-inverse solved: what its figures are.
    QLabel* FirstOrderLabel;

    // The method (true: Monte Carlo runs), the form of the sampling results (samplingresults),
    // the stored runs and their level.
    bool uncertaintysampling = true;
    int samplingresultsmode = samplingresults::parametric;
    RunStore uncertaintyruns;
    int uncertaintyrunslevel() const { return m_stored.level(); }

    // What the window looks at now.
    UncertaintyView view();
    // A result window's opening: only the tab of `level` (with details tab 1 and the Matrices
    // tab too).
    void showonly(int level);
    // The table of the active level as last built.
    const UncertaintyTable& table() const { return m_table; }

    void FormClick() override;
    void CalculateButtonClick() override;
    // The calculation of the active tab: new runs unless stored runs of its level stand, which
    // are tabulated again; first order on every level; the Matrices tab's values.
    void UpdateClick();
    void SettingsButtonClick();
    void GraphButtonClick() override;
    // A key typed in the alternative combo does nothing; the item combos jump.
    void ComboBoxKeyPress(int level, char key) override;
    void PrintButtonClick() override;
    void griddoubleclick(StringGrid* grid, int col, int row) override;
    // Closing frees the stored runs.
    void done(int result) override;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    // The form the tables take: first order has only the parametric one.
    int tableform() const { return uncertaintysampling ? samplingresultsmode : samplingresults::parametric; }
    void showtable(StringGrid* grid);
    // The headings and baselines of the view's table, without figures.
    void showheadings(const UncertaintyView& v);
    void showleftout();
    void refreshmatrices();
    void calculatematrices();

    ItemFactsSource m_facts;
    int m_onlylevel = 0;
    StoredRuns m_stored;
    LevelFacts m_level;
    UncertaintyTable m_table;
    FirstOrderResult m_firstorder;
    InputMatrixStatistics m_matrix;
};

// How an opener shows the window.
struct UncertaintyOpening {
    int level = 2;
    std::uint32_t alternative = 1;   // active number; 0 all alternatives
    // Item numbers of levels 1..5 (0: all items).
    std::array<std::uint32_t, 5> items{0, 0, 0, 0, 1};
    // The result windows: the alternative fixed, only the tab of their page (with details
    // tab 1 and the Matrices tab come back), the focus on Close.
    bool locked = false;
};
// Creates the window, stops when it found no solution, presets it, refreshes, shows it modally
// and frees it.
void showuncertaintyanalysis(const UncertaintyOpening& opening);

// Registers the window with the main window's command and the result windows' hand-off (the
// hooks they had for other windows are kept).
void installuncertaintywindows();
