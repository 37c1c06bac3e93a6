// uncertainty/perturbationanalysisform.cpp
#include "uncertainty/perturbationanalysisform.h"

#include "analysis/framerules.h"
#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/numvector.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/plot.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/perturbationanalysissettingsform.h"
#include "uncertainty/sensitivity.h"
#include "uncertainty/sensitivitywindows.h"
#include "uncertainty/uncertaintytables.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

// Drives the window that tabulates perturbation multipliers, with one page per result level. The
// selected page, alternative, item, parameter matrix and settings are gathered into one
// PerturbationChoice, which both the calculation and the table builder take. FormClick solves for
// a new selection, replaces the held multipliers with an empty set and shows headings alone;
// CalculateButtonClick then fills that set and the page's grid. The chart is built again from the
// held multipliers and the current choice, so a change of choice has to pass through FormClick
// first.
bool perturbationanalysisdetails = false;

namespace {

AnalysisFrameOptions perturbationoptions(ItemFactsSource facts)
{
    AnalysisFrameOptions o;
    o.facts = std::move(facts);
    o.calculation = false;   // Calculate without "Automatic", beside the settings
    return o;
}

// Indexed by level - 1. Characterisation and normalisation both list categories, hence the
// repeated entry.
const char* const allentries[] = {"All processes", "All environmental flows", "All categories", "All categories",
                                  "All indices"};

}  // namespace

// The base class is initialised before m_facts, so the options get a copy of `facts` and only the
// member takes it by move; moving it in the base's arguments would leave m_facts with a moved-from
// source.
TPerturbationAnalysisForm::TPerturbationAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, "Perturbation analysis", perturbationanalysisdetails, perturbationoptions(facts)),
      m_facts(std::move(facts))
{
    SettingsButton = button("&Settings ...", "Change the advanced settings");
    auto* calculation = group("Calculation", {calculatebutton("Start calculation"), SettingsButton});
    grouprow()->insertWidget(0, calculation);
    onclick(SettingsButton, [this] { SettingsButtonClick(); });
    GraphButton->setToolTip(qt("Show a bar chart of the results"));
    addexpert(AnalyzeGroupBox);

    // Pointers to the grid members, in level order, let one loop build the pages and still set
    // each named member.
    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        auto* buttons = new QButtonGroup(this);
        // A level offers the parameter matrices with codes 1 to level: level 3 takes the first
        // three captions, up to "Char.matr.", and level 5 takes all five.
        QGroupBox* box = ::radiogroup("Tabulate", std::vector<std::string>(parametercaptions, parametercaptions + level), buttons);
        m_groups[static_cast<std::size_t>(level - 1)] = box;
        m_buttons[static_cast<std::size_t>(level - 1)] = buttons;
        connect(buttons, &QButtonGroup::idClicked, this, [this] { guarded([this] { FormClick(); }); });
        auto* side = new QVBoxLayout;
        side->addWidget(box);
        side->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addWidget(grid, 1);
        row->addLayout(side);
        pagebody(level)->addLayout(row);
    }
    FirstOrderLabel = notelabel();
    body()->addWidget(FirstOrderLabel);
    FormCreate(0);
    if (unsolved) return;
    for (int level = 1; level <= levelcount; ++level) {
        QComboBox* box = selector(level).combo;
        // Inserting above the current entry shifts the combo's index, which Qt signals as a
        // change; blocked here, it starts no refresh while the window is still being built.
        const QSignalBlocker quiet(box);
        box->insertItem(0, qt(allentries[level - 1]), 0U);
    }
    alternative = 1;
    // 0 stands for the "All" entry just inserted at the top of the selectors, so the window opens
    // on every item.
    process = flow = category = index = 0;
}

StringGrid* TPerturbationAnalysisForm::levelgrid(int level) const
{
    switch (level) {
    case 1: return ScalingFactorsStringGrid;
    case 2: return InventoryAnalysisStringGrid;
    case 3: return CharacterisationStringGrid;
    case 4: return NormalisationStringGrid;
    default: return WeightingStringGrid;
    }
}

PerturbationChoice TPerturbationAnalysisForm::choice()
{
    PerturbationChoice c;
    c.level = activelevel();
    // Button ids count from 0 and codes from 1, so id 2 gives code 3. With no button checked Qt
    // returns -1, which becomes 0 and is raised to code 1.
    c.code = std::max(1, tabulatebuttons(c.level)->checkedId() + 1);
    c.alternative = alternative;
    c.item = itemnumber(c.level);
    c.settings = settings;
    return c;
}

void TPerturbationAnalysisForm::showtable(const PerturbationTable& table)
{
    // The matrix layout has a column of row labels to hold fixed; the list has none.
    showsensitivitytable(levelgrid(activelevel()), table.cells, table.matrix ? 1 : 0, table.widths);
}

void TPerturbationAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    const bool solved = refreshframe();
    CalculateButton->setEnabled(false);
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);
    FirstOrderLabel->hide();
    if (solved) {
        // The item selectors begin with "All": their numbers run from 0.
        const int level = activelevel();
        const ItemSelector& s = selector(level);
        const SelectorButtons buttons = selectorbuttons(s.label->isEnabled(), itemnumber(level), 0, itemcount(level));
        s.next->setEnabled(buttons.next);
        s.previous->setEnabled(buttons.previous);
        // A new object rather than a cleared one: a table still shown draws its cells from the
        // multipliers it shares, and these must not change under it.
        m_multipliers = std::make_shared<Multipliers>();
        const PerturbationChoice c = choice();
        showtable(perturbationtable(c, nullptr, m_facts));
        // Every item at once is listed (the level's item leads each row); a matrix shows one.
        CalculateButton->setEnabled(!(c.settings.matrix && c.item == 0));
    }
    finishrefresh();
}

void TPerturbationAnalysisForm::CalculateButtonClick()
{
    CalculateButton->setEnabled(false);
    // Enables the button again on every way out, the return after a cancel included.
    const EnabledAtEnd enable{CalculateButton};
    const PerturbationChoice c = choice();
    m_multipliers = std::make_shared<Multipliers>();
    showtable(perturbationtable(c, nullptr, m_facts));
    // Only a cancel stops here, with the headings left in the grid; a result of 0 goes on to the
    // table like a finished calculation.
    if (calculatemultipliers(c, *m_multipliers) == PerturbationEnd::cancelled) return;
    showtable(perturbationtable(c, m_multipliers, m_facts));
    // Only the technology multipliers follow the normal-inverse formula; the others stand on s.
    showfirstordernote(FirstOrderLabel, c.settings.analytical && c.code == 1);
    CalculateButton->setText(qt("Recalculate"));
    PrintButton->setEnabled(true);
    GraphButton->setEnabled(true);
}

void TPerturbationAnalysisForm::ComboBoxKeyPress(int level, char key)
{
    if (level != 5) {
        TAnalysisForm::ComboBoxKeyPress(level, key);
        return;
    }
    // Category numbers start at 1 and positions in the name list at 0: category 3 is passed as 2,
    // and a returned 4 becomes 5. The cast comes before the subtraction so that category 0 gives
    // -1 instead of wrapping round.
    category = static_cast<std::uint32_t>(nextbyinitial(itemnames(3), static_cast<int>(category) - 1, key) + 1);
    FormClick();
}

void TPerturbationAnalysisForm::SettingsButtonClick()
{
    TPerturbationAnalysisSettingsForm dialog(this);
    dialog.show(settings);
    if (dialog.exec() == QDialog::Accepted) settings = dialog.settings();
    // Runs after a dismissed dialog too, so the page returns to its headings either way.
    FormClick();
}

void TPerturbationAnalysisForm::GraphButtonClick()
{
    const int level = activelevel();
    const PerturbationTable table = perturbationtable(choice(), m_multipliers, m_facts);
    const PerturbationChart chart = perturbationchart(table.cells);
    const std::string title = level == 5 ? std::string("weighted index") : str(selector(level).combo->currentText());
    // The range always takes in -1 and 1, so multipliers of at most 0.2 are still drawn against
    // the full unit scale.
    const Tinterval range = makeinterval(chart.lower, chart.upper);
    // With every item listed, the level's item leads each row; a label made from the first two
    // cells would not identify the matrix element, so the bars go without.
    if (level != 5 && itemnumber(level) == 0)
        barchartnoerrorsunlabelled(chartnumbers(chart.values), range, "", title, "Perturbation analysis");
    else
        barchartnoerrors(chartnumbers(chart.values), range, "", chartlabels(chart.labels), title, "Perturbation analysis");
}

void TPerturbationAnalysisForm::PrintButtonClick()
{
    const int level = activelevel();
    const std::string name = str(AlternativeComboBox->currentText());
    std::vector<std::string> heading = sensitivityprintheading(level, &name, str(selector(level).combo->currentText()), false);
    addfirstordernote(FirstOrderLabel, heading);
    // Prints the grid as it stands, without building the table again.
    printgrid(heading, levelgrid(level));
}

void TPerturbationAnalysisForm::griddoubleclick(StringGrid* /*grid*/, int /*col*/, int /*row*/)
{
    if (GraphButton->isEnabled()) GraphButtonClick();
}

void showperturbationanalysis()
{
    auto form = std::make_unique<TPerturbationAnalysisForm>(ownerwindow());
    if (form->unsolved) return;
    // The page comes first because FormClick works on the active level.
    form->showpage(form->InventoryAnalysisTabSheet);
    form->FormClick();
    form->exec();
}
