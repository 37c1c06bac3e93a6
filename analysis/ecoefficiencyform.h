// analysis/ecoefficiencyform.h: the window "Eco-efficiency analysis"
// (TEcoEfficiencyAnalysisForm): for every alternative of the project the result of one item
// beside the alternative's cost, or one of their ratios, optionally less a reference
// alternative's, with its point or bar chart. The table is analysis/ecoefficiency.h.
#pragma once

#include "analysis/analysisform.h"
#include "analysis/ecoefficiency.h"

#include <vector>

class QComboBox;
class QLabel;
class StringGrid;

class TEcoEfficiencyAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TEcoEfficiencyAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    QLabel* ReferenceLabel;
    QComboBox* ReferenceComboBox;   // "None (value)", then "[A1] = 0" for every alternative
    QLabel* TabulateLabel;
    QComboBox* TabulateComboBox;
    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;

    // How each alternative is solved during a calculation.
    AlternativeSolver solvealternative = solveactivealternative;

    void FormClick() override;
    void CalculateButtonClick() override;
    void GraphButtonClick() override;
    void PrintButtonClick() override;
    void griddoubleclick(StringGrid* grid, int col, int row) override;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    void FormCreate();
    ItemFactsSource m_facts;
    std::vector<EcoEfficiencyRow> m_rows;
};

// The main window's opener: every item 1, the inventory tab.
void showecoefficiencyanalysis();
