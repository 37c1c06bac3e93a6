// uncertainty/perturbationanalysisform.h: the window "Perturbation analysis"
// (TPerturbationAnalysisForm): how sensitive one result of one alternative is to every element
// of one input matrix, which each tab's "Tabulate" radio group chooses. The multipliers
// (uncertainty/perturbation.h) are listed by size or laid out as a matrix, with a bar chart
// and Print; the settings dialog chooses the method, Delta, the limit and the layout.
#pragma once

#include "analysis/analysisform.h"
#include "uncertainty/perturbation.h"

#include <array>
#include <cstdint>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// The details mode of the window for the program run; set afresh at every creation.
extern bool perturbationanalysisdetails;

class TPerturbationAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TPerturbationAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    // The "Tabulate" radio group of a level: ScalingFactorsRadioGroup .. WeightingRadioGroup,
    // with the codes 1 .. level (button id = code - 1).
    QGroupBox* tabulategroup(int level) const { return m_groups[static_cast<std::size_t>(level - 1)]; }
    QButtonGroup* tabulatebuttons(int level) const { return m_buttons[static_cast<std::size_t>(level - 1)]; }
    QPushButton* SettingsButton;
    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;
    // Under analytical multipliers of a system the pseudo-inverse solved: what they are.
    QLabel* FirstOrderLabel;

    // Reset at every creation; the settings dialog changes them.
    PerturbationSettings settings;

    // What the active tab's controls choose.
    PerturbationChoice choice();
    // The multipliers of the last calculation (the grid reads them while it shows them).
    const Multipliers& multipliers() const { return *m_multipliers; }

    void FormClick() override;
    void CalculateButtonClick() override;
    void SettingsButtonClick();
    void GraphButtonClick() override;
    // The index combo's key searches the categories and chooses `category`.
    void ComboBoxKeyPress(int level, char key) override;
    void PrintButtonClick() override;
    void griddoubleclick(StringGrid* grid, int col, int row) override;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    void showtable(const PerturbationTable& table);

    ItemFactsSource m_facts;
    std::array<QGroupBox*, 5> m_groups{};
    std::array<QButtonGroup*, 5> m_buttons{};
    std::shared_ptr<Multipliers> m_multipliers = std::make_shared<Multipliers>();
};

// Creates the window, stops when it found no solution, presets alternative 1 and every item
// "All" on tab 2, refreshes, shows it modally and frees it.
void showperturbationanalysis();
