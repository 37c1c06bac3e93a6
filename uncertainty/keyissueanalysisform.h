// uncertainty/keyissueanalysisform.h: the window "Key issue analysis"
// (TKeyIssueAnalysisForm): which input uncertainties matter most for one result of one
// alternative. Each tab's two "Tabulate" boxes group the terms of the first-order variance
// (uncertainty/keyissue.h); the table lists them with their share of the variance, largest
// first, with a pie chart and Print.
#pragma once

#include "analysis/analysisform.h"
#include "uncertainty/keyissue.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class StringGrid;

// Tab 1 shows only at the scientist level; the window has no Details button.
extern bool keyissueanalysisdetails;

class TKeyIssueAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TKeyIssueAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    // The "Ta&bulate" boxes of a level: "Processes" or "Proc/Cat", and "Econ. flows" or "Flows".
    struct TabulateBoxes {
        QCheckBox* processes = nullptr;
        QCheckBox* flows = nullptr;
    };
    const TabulateBoxes& tabulate(int level) const { return m_boxes[static_cast<std::size_t>(level - 1)]; }
    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;
    // Under the table of a system the pseudo-inverse solved: what its first-order figures are.
    QLabel* FirstOrderLabel;

    // What the active tab's controls choose.
    KeyIssueChoice choice();

    void FormClick() override;
    void CalculateButtonClick() override;
    void GraphButtonClick() override;
    // The item combos have no key-press jump: a key typed there does nothing.
    void ComboBoxKeyPress(int level, char key) override;
    void PrintButtonClick() override;
    void griddoubleclick(StringGrid* grid, int col, int row) override;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    ItemFactsSource m_facts;
    std::array<TabulateBoxes, 5> m_boxes;
};

// Creates the window, stops when it found no solution, presets alternative 1 and item 1 of
// every level on tab 2, refreshes, shows it modally and frees it.
void showkeyissueanalysis();
