// uncertainty/discernibilityanalysisform.h: the window "Discernibility analysis"
// (TDiscernibilityAnalysisForm): can the active alternatives be told apart under the
// uncertainty of the input data? Paired Monte Carlo runs of all alternatives
// (uncertainty/discernibility.h) give, for one result, statistics per alternative with a test
// against 0, pairwise comparisons, correlations or the runs themselves, by "Value" or "Rank";
// the runs are kept for another tabulation until the level, item, method or run count changes.
#pragma once

#include "analysis/analysisform.h"
#include "uncertainty/discernibility.h"

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class StringGrid;

// Tab 1 shows only at the scientist level; the window has no Details button.
extern bool discernibilityanalysisdetails;

class TDiscernibilityAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TDiscernibilityAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    QLabel* RunsLabel;                     // "&Runs"
    QLineEdit* RunsEdit;
    QGroupBox* MethodRadioGroup;           // "&Method": "Value", "Rank"
    QButtonGroup* MethodButtons;           // id 0 "Value", 1 "Rank"
    QGroupBox* TabulateGroupBox;
    QCheckBox* WithSignificanceTestCheckBox;
    QComboBox* TabulateComboBox;           // discernibility::parametric .. runs
    QComboBox* DependenceComboBox;         // discernibility::independent .. correlations
    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;
    // What the runs of the table say beside it (runs left out, scaling factors of the other sign
    // than the baseline's); hidden when nothing. Printed before the table.
    QLabel* RunNotesLabel;

    DiscernibilityRuns discernibilityruns;

    // What the runs of the window belong to now, and the table its "Tabulate" choices give.
    DiscernibilityKey key();
    DiscernibilityTable table() const;

    void FormClick() override;
    // The stored runs discarded, then the refresh (the method's radio buttons).
    void LevelPageControlChange();
    void RunsEditChange();
    void CalculateButtonClick() override;
    void GraphButtonClick() override;
    void PrintButtonClick() override;
    void griddoubleclick(StringGrid* grid, int col, int row) override;
    // Closing frees the stored runs.
    void done(int result) override;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    ItemFactsSource m_facts;
    DiscernibilityFacts m_headings;
    std::vector<float> m_baselines;
};

// Creates the window, stops when it found no solution, presets item 1 of every level on
// tab 2, refreshes, shows it modally and frees it.
void showdiscernibilityanalysis();
