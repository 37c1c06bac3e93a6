// analysis/analysisform.h: TAnalysisForm, the frame every analysis window stands on
// (contribution, comparative, eco-efficiency; uncertainty, perturbation, discernibility, key
// issue). It shows one tab per result level with the item selector of that level, the
// alternative selector, the Calculation ("Calculate", "Automatic"), Analyze ("&Graph") and
// "Suppress below" groups that a window asks for, and Close, "Print ..." and Details. Every
// refresh solves the chosen alternative; the rules it follows are plain functions in
// analysis/framerules.h.
//
// A window derives from it, builds its pages' content under pagebody(level) and, in its
// FormClick, calls refreshframe(), fills the active tab and ends with finishrefresh().
// Openers create the window, stop when `unsolved` is set, preset the fields (lockalternative
// and lockitem fix a choice), call FormClick, show it modally and free it.
#pragma once

#include "calc/inventorytables.h"
#include "toolkit/zorform.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class StringGrid;

// What a window takes of the frame.
struct AnalysisFrameOptions {
    // The names of the environmental flows (kind 'E') and stages ('S') beside the engine's.
    ItemFactsSource facts = projectitemfacts;
    bool allalternatives = false;   // the alternative combo begins with "All alternatives"
    // The hint of each level's item combo, levels 1 to 5.
    std::array<const char*, 5> itemhints{"", "", "", "", ""};
    bool calculation = true;        // "Calculate" with "Automatic"
    bool graph = true;              // the Analyze group with "&Graph"
    bool suppress = false;          // "Suppress below"
    bool checknormalisation = true; // level 4 falls back for a family without normalisation
    bool checkweighting = true;     // level 5 falls back for a family without weighting
    // The refresh solves the chosen alternative; the windows that set every alternative side
    // by side solve in their calculation only.
    bool refreshsolves = true;
};

// The "Suppress below" group of the windows that share the session's limit: a spin edit of 0 to
// 50 with "%" after it.
QGroupBox* suppressbelowgroup(QSpinBox*& spin);

class TAnalysisForm : public TZorForm {
    Q_OBJECT
public:
    // Active number of the alternative (1 .. activealternatives; 0 all alternatives where the
    // combo offers them) and the item of each level: column, environmental flow, category
    // (levels 3 and 4 share it), index. Items count from 1.
    std::uint32_t alternative = 0;
    std::uint32_t process = 1;
    std::uint32_t flow = 1;
    std::uint32_t category = 1;
    std::uint32_t index = 1;
    // FormCreate found no solution (or the solve failed): the opener frees the window unshown.
    bool unsolved = false;

    QWidget* ScalingFactorsTabSheet;     // "&1: Scaling factors"
    QWidget* InventoryAnalysisTabSheet;  // "&2: Inventory analysis"
    QWidget* CharacterisationTabSheet;   // "&3: Characterisation"
    QWidget* NormalisationTabSheet;      // "&4: Normalisation"
    QWidget* WeightingTabSheet;          // "&5: Weighting"

    QLabel* AlternativeLabel;
    QComboBox* AlternativeComboBox;
    QPushButton* NextAlternativeButton;
    QPushButton* PreviousAlternativeButton;
    // The item selector of a level: ProcessComboBox, FlowComboBox, CategoryComboBox,
    // TotalComboBox, IndexComboBox with their labels and Next and Previous buttons.
    struct ItemSelector {
        QLabel* label = nullptr;
        QComboBox* combo = nullptr;
        QPushButton* next = nullptr;
        QPushButton* previous = nullptr;
    };
    const ItemSelector& selector(int level) const { return m_selectors[static_cast<std::size_t>(level - 1)]; }

    QGroupBox* CalculationGroupBox = nullptr;
    QCheckBox* AutoCalculateCheckBox = nullptr;
    QGroupBox* AnalyzeGroupBox = nullptr;
    QPushButton* GraphButton = nullptr;
    QGroupBox* SuppressGroupBox = nullptr;
    QSpinBox* SuppressSpinEdit = nullptr;

    // The level of the active tab (1 .. 5) and the tab of a level.
    int activelevel() const;
    QWidget* levelpage(int level) const;
    // The item number of a level (levels 3 and 4 share `category`).
    std::uint32_t& itemnumber(int level);
    std::uint32_t itemcount(int level) const;

    // Openers: fix the alternative or the item of a level (combo, label, Next and Previous
    // disabled); show only the tab of one level.
    void lockalternative();
    void lockitem(int level);
    void onlylevel(int level);
    // Checks "Automatic" as a click would: an unchecked box turns the session's setting on.
    void checkautomatic();

    // Maximized when the program settings ask for it, then the refresh.
    void FormShow() override;
    void PrintButtonClick() override;
    virtual void GraphButtonClick() {}
    void AutoCalculateCheckBoxClick();
    void SuppressSpinEditChange();
    // A key typed in the combo of a level (0 the alternative combo): the jump to the next item
    // whose name begins with it, then the refresh (the alternative and index combos only
    // refresh). A window whose combos act otherwise overrides it.
    virtual void ComboBoxKeyPress(int level, char key);

protected:
    // `details`: the window class's details flag, which Details toggles.
    TAnalysisForm(QWidget* parent, const std::string& caption, bool& details, const AnalysisFrameOptions& options);

    // The content of a level's tab, below its item selector.
    QVBoxLayout* pagebody(int level) const { return m_pagebodies[static_cast<std::size_t>(level - 1)]; }
    // The row of groups right of the alternative selector: Calculation, Analyze, Suppress,
    // then what the window adds.
    QHBoxLayout* grouprow() const { return m_grouprow; }
    // Shown only with details (tab 1 always counts as expert).
    void addexpert(QWidget* control) { m_expert.push_back(control); }

    // Dimensions the system, fills the lists, solves `solvealternative` under the progress
    // window and makes tab 2 active. No solution, or a solve that raises: `unsolved`, with the
    // diagnosis offer or the error message; the opener frees the window.
    void FormCreate(std::uint32_t solvealternative = 0);
    // The frame's part of the refresh, in order: details, "Suppress below", the alternative
    // selector, the solve of `alternative` (unless the options say the refresh solves nothing),
    // the fallback of levels 3 to 5 (one message) and the active level's item selector. False
    // when the alternative could not be solved.
    bool refreshframe();
    // The end of the refresh: caption "Calculate"; with "Automatic" checked an enabled
    // Calculate runs at once and is then disabled.
    void finishrefresh();
    // After a calculation: with data rows Print is enabled, Graph where the chart can show
    // them, and Calculate reads "Recalculate".
    void calculated(bool rows, bool graph);
    // The grid look of the result grids: no fixed column, widths fitted when asked.
    static void gridlook(StringGrid* grid);
    // Widens every column but `keep` (-1: none) to show each of its cells in the first `rows`
    // rows (-1: all) whole in the grid's font, the heading row too: a heading over cells not
    // yet calculated is not cut.
    static void showcellswhole(StringGrid* grid, int keep, int rows = -1);
    // The active level's grid, for Print.
    virtual StringGrid* levelgrid(int level) const = 0;

private:
    void fillitemcombos();

protected:
    // The names the key-press jump searches: of the columns' processes, the environmental
    // flows, the categories.
    std::vector<std::string> itemnames(int level) const;

private:

    AnalysisFrameOptions m_options;
    bool& m_details;
    std::array<ItemSelector, 5> m_selectors;
    std::array<QVBoxLayout*, 5> m_pagebodies{};
    QHBoxLayout* m_grouprow;
    int m_onlylevel = 0;
    std::vector<QWidget*> m_expert;
};
