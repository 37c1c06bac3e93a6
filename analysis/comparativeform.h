// analysis/comparativeform.h: the window "Comparative analysis" (TComparativeAnalysisForm):
// the results of all active alternatives on one result level side by side against a reference,
// with its bar and radar charts and the hand-off of a row to the contribution window; and its
// settings dialog (TComparativeAnalysisSettingsForm). The construction and the tables are
// analysis/comparison.h.
#pragma once

#include "analysis/analysisform.h"
#include "analysis/comparison.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// The details mode of the window for the program run; set afresh at every creation.
extern bool comparativeanalysisdetails;

class TComparativeAnalysisSettingsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TComparativeAnalysisSettingsForm(QWidget* parent = nullptr);

    QCheckBox* RankedCheckBox;
    QCheckBox* PerUnitCostCheckBox;
    QCheckBox* LogarithmCheckBox;
    QCheckBox* ReductionCheckBox;
    QCheckBox* TransposedCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void setsettings(const ComparisonSettings& settings);
    ComparisonSettings settings() const;
};

class TComparativeAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TComparativeAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    QLabel* ReferenceLabel;
    QComboBox* ReferenceComboBox;   // "None", the active alternatives, "Smallest", "Largest"
    QGroupBox* TabulateGroupBox;
    QComboBox* ValueComboBox;       // "Val/Ref", "Val-Ref", "Rel.change"
    QPushButton* SettingsButton;
    QPushButton* ContributionsButton;
    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;

    // The stored values with the level they hold, and the five switches.
    ComparisonStore store;
    ComparisonSettings settings;
    // How each alternative is solved during a construction.
    AlternativeSolver solvealternative = solveactivealternative;

    // Openers: only this level's tab; the reference entry fixed; the value combo fixed.
    void fixlevel(int level);
    void fixreference(int entry);
    void fixmode();

    ComparisonChoice choice() const;
    void FormClick() override;
    void CalculateButtonClick() override;
    void PrintButtonClick() override;
    void SettingsButtonClick();
    void GraphButtonClick() override;
    void ContributionsButtonClick();
    // A single click on a cell of a grid (grid coordinates).
    void gridclick(StringGrid* grid, int col, int row);
    void griddoubleclick(StringGrid* grid, int col, int row) override;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    void FormCreate();
    ItemFactsSource m_facts;
    bool m_levelfixed = false;
    bool m_modefixed = false;
};

// How an opener shows the window. The main window names the tab; the result windows show their
// level alone with "Automatic" checked; the client edition's panel checks "Automatic" and fixes
// the reference (0 "None", else an active number) and, for its indicator, the value combo.
struct ComparativeOpening {
    int level = 2;
    bool onlylevel = false;
    bool automatic = false;
    std::optional<int> reference;
    bool fixmode = false;
};
// Creates the window, stops when it found no solution, presets it, refreshes, shows it modally
// and frees it.
void showcomparativeanalysis(const ComparativeOpening& opening);
