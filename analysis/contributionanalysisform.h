// analysis/contributionanalysisform.h: the window "Contribution analysis"
// (TContributionAnalysisForm): for one alternative or all of them, how the result of one item
// on a result level is composed of the contributions of economic flows, processes or stages,
// environmental flows and categories (the decomposition is analysis/contribution.h), with its
// pie and stacked-bar charts and the hand-off of a process to the structural window.
#pragma once

#include "analysis/analysisform.h"
#include "analysis/contribution.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QPushButton;
class StringGrid;

// The details mode of the window for the program run; set afresh at every creation.
extern bool contributionanalysisdetails;

class TContributionAnalysisForm : public TAnalysisForm {
    Q_OBJECT
public:
    explicit TContributionAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    // The "Tabulate" boxes of a level (levels 2 to 5; a box the level lacks is nullptr).
    struct TabulateBoxes {
        QCheckBox* processes = nullptr;       // "Processes"
        QCheckBox* economicflows = nullptr;   // "Econ. flows"
        QCheckBox* stages = nullptr;          // "Stages"
        QCheckBox* envflows = nullptr;        // "Env. flows"
        QCheckBox* categories = nullptr;      // "Categories"
    };
    const TabulateBoxes& tabulate(int level) const { return m_boxes[static_cast<std::size_t>(level - 1)]; }
    QCheckBox* WithTotalsCheckBox;
    QPushButton* StructureButton;
    StringGrid* ScalingFactorsStringGrid;
    StringGrid* InventoryAnalysisStringGrid;
    StringGrid* CharacterisationStringGrid;
    StringGrid* NormalisationStringGrid;
    StringGrid* WeightingStringGrid;

    // Analyse total: the table is calculated once the window shows (the refresh of the
    // showing would otherwise replace it with the empty heading row at once).
    bool calculateonshow = false;

    void FormShow() override;
    void FormClick() override;
    void CalculateButtonClick() override;
    void GraphButtonClick() override;
    void StructureButtonClick();
    // A single click on the inventory grid (grid coordinates).
    void InventoryAnalysisStringGridClick(int col, int row);
    void griddoubleclick(StringGrid* grid, int col, int row) override;

    // The choice the active level's controls make.
    ContributionChoice choice();
    // The unit of the value decomposed on a level.
    std::string valueunit(int level) const;

protected:
    StringGrid* levelgrid(int level) const override;

private:
    void applyrules(int level);

    ContributionNames m_names;
    std::array<TabulateBoxes, 5> m_boxes;
    int m_labelcolumns = 0;
    float m_keptpercent = 0;   // of the table calculated last, for the pie's slice "other"
};

// How an opener shows the window.
struct ContributionOpening {
    int level = 2;
    std::uint32_t alternative = 1;   // active number; 0 all alternatives
    bool lastalternative = false;    // the last active alternative instead (Analyse total)
    std::uint32_t item = 1;          // the item of the level
    // Result windows and the comparative window: only this level's tab, the alternative and the
    // item fixed, "Automatic" checked after the refresh, the focus on Close.
    bool locked = false;
    bool calculate = false;          // Analyse total: Calculate after the refresh
};
// Creates the window, stops when it found no solution, presets it, refreshes, shows it modally
// and frees it.
void showcontributionanalysis(const ContributionOpening& opening);
