// analysis/analysisform.cpp
#include "analysis/analysisform.h"

#include "analysis/framerules.h"
#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/categories.h"
#include "model/settings.h"
#include "model/status.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Builds the frame shared by the analysis windows and keeps its controls in step with the chosen
// alternative and items. The selector handlers don't touch the other controls: they store the new
// number in a field such as `alternative` or `flow` and call FormClick, and refreshframe then
// writes the fields back into combos, buttons and tabs. FormCreate has to succeed before the first
// refresh, because it fills the combos whose item data refreshframe searches. The suppress limit
// and the "Automatic" choice live in sessionsettings instead, and are read back from there.
const char* const levelcaptions[] = {"&1: Scaling factors", "&2: Inventory analysis", "&3: Characterisation",
                                     "&4: Normalisation", "&5: Weighting"};
const char* const itemcaptions[] = {"Process", "Environmental flow", "Category", "Category", "Index"};

// Entries with the item's number as item data: a selection never relies on a position.
void fillnumbered(QComboBox* box, const std::vector<std::pair<std::uint32_t, std::string>>& entries)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& [number, text] : entries) box->addItem(qt(text), number);
}

// A number that isn't listed gives index -1 from findData, which leaves the combo with no
// selection: alternative 0 shows blank in a window without the "All alternatives" entry.
void selectnumber(QComboBox* box, std::uint32_t number)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(number));
}

std::uint32_t numberat(const QComboBox* box, int index) { return box->itemData(index).toUInt(); }

void setbuttons(QPushButton* next, QPushButton* previous, const SelectorButtons& state)
{
    next->setEnabled(state.next);
    previous->setEnabled(state.previous);
}

}  // namespace

QGroupBox* suppressbelowgroup(QSpinBox*& spin)
{
    spin = new QSpinBox;
    spin->setRange(0, 50);
    spin->setToolTip(qt("Do no tabulate contributions lower than this limit"));
    // The spin box and its percent sign share one wrapper, so the group receives them as a single
    // entry and they stay side by side.
    auto* percent = new QWidget;
    auto* row = new QHBoxLayout(percent);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(spin);
    row->addWidget(new QLabel(qt("%")));
    return group("Suppress below", {percent});
}

// `details` is kept as a reference, so the flag passed in must outlive the window.
TAnalysisForm::TAnalysisForm(QWidget* parent, const std::string& caption, bool& details,
                             const AnalysisFrameOptions& options)
    : TZorForm(parent, caption), m_options(options), m_details(details), m_grouprow(new QHBoxLayout)
{
    AlternativeLabel = new QLabel(qt("&Alternative"));
    AlternativeComboBox = new QComboBox;
    AlternativeComboBox->setMaxVisibleItems(20);
    AlternativeComboBox->setToolTip(qt("Select product alternative"));
    AlternativeLabel->setBuddy(AlternativeComboBox);
    NextAlternativeButton = button("Next (&+)", "Select next product alternative");
    PreviousAlternativeButton = button("Previous (&-)", "Select previous product alternative");
    auto* choose = new QVBoxLayout;
    choose->addWidget(AlternativeLabel);
    auto* line = new QHBoxLayout;
    line->addWidget(AlternativeComboBox, 1);
    line->addWidget(NextAlternativeButton);
    line->addWidget(PreviousAlternativeButton);
    choose->addLayout(line);
    choose->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(choose, 1);
    // The row goes into the layout while still empty; the groups below, and those a derived window
    // adds through grouprow(), fill it from left to right.
    top->addLayout(m_grouprow);
    body()->addLayout(top);

    // A group that isn't asked for leaves its pointers null, which is why the refresh code tests
    // each of them before use.
    if (options.calculation) {
        AutoCalculateCheckBox = checkbox("Automatic", false);
        CalculationGroupBox = group("Calculation", {calculatebutton("Start calculation"), AutoCalculateCheckBox});
        m_grouprow->addWidget(CalculationGroupBox);
        // Bound to clicked, which setChecked doesn't emit: only a user's click stores the setting,
        // and code that checks the box has to call the handler itself.
        connect(AutoCalculateCheckBox, &QCheckBox::clicked, this, [this] { guarded([this] { AutoCalculateCheckBoxClick(); }); });
    }
    if (options.graph) {
        GraphButton = button("&Graph", "Show a chart of the results");
        AnalyzeGroupBox = group("Analyze", {GraphButton});
        m_grouprow->addWidget(AnalyzeGroupBox);
        onclick(GraphButton, [this] {
            if (GraphButton->isEnabled()) GraphButtonClick();
        });
    }
    if (options.suppress) {
        SuppressGroupBox = suppressbelowgroup(SuppressSpinEdit);
        m_grouprow->addWidget(SuppressGroupBox);
        connect(SuppressSpinEdit, &QSpinBox::valueChanged, this, [this] { guarded([this] { SuppressSpinEditChange(); }); });
    }

    // Addresses of the page members, in level order, so that the loop can fill them; the order has
    // to agree with levelpage().
    QWidget** pages[] = {&ScalingFactorsTabSheet, &InventoryAnalysisTabSheet, &CharacterisationTabSheet,
                         &NormalisationTabSheet, &WeightingTabSheet};
    for (int level = 1; level <= levelcount; ++level) {
        QWidget* page = addpage(levelcaptions[level - 1]);
        *pages[level - 1] = page;
        ItemSelector& s = m_selectors[static_cast<std::size_t>(level - 1)];
        s.label = new QLabel(qt(itemcaptions[level - 1]));
        s.combo = new QComboBox;
        s.combo->setMaxVisibleItems(20);
        s.combo->setToolTip(qt(options.itemhints[static_cast<std::size_t>(level - 1)]));
        s.label->setBuddy(s.combo);
        s.next = button("Ne&xt", "Select next item");
        s.previous = button("Previ&ous", "Select previous item");
        auto* layout = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        row->addWidget(s.label);
        row->addWidget(s.combo, 1);
        row->addWidget(s.next);
        row->addWidget(s.previous);
        layout->addLayout(row);
        m_pagebodies[static_cast<std::size_t>(level - 1)] = new QVBoxLayout;
        layout->addLayout(m_pagebodies[static_cast<std::size_t>(level - 1)], 1);

        // The level is captured by value, since the loop variable is gone when the handler runs.
        // Levels 3 and 4 write the same field, so a category chosen on one tab is also the one
        // shown on the other.
        connect(s.combo, &QComboBox::activated, this, [this, level](int i) {
            guarded([this, level, i] {
                itemnumber(level) = numberat(selector(level).combo, i);
                FormClick();
            });
        });
        // No bound is tested in the Next and Previous handlers. They rely on the button states
        // that refreshframe sets from the range 1 to itemcount(level); the numbers are unsigned,
        // so a step down from 0 would wrap to a huge value.
        onclick(s.next, [this, level] {
            ++itemnumber(level);
            FormClick();
        });
        onclick(s.previous, [this, level] {
            --itemnumber(level);
            FormClick();
        });
        s.combo->installEventFilter(new KeyFilter(s.combo, [this, level](char key) {
            guarded([this, level, key] { ComboBoxKeyPress(level, key); });
        }));
    }
    connect(AlternativeComboBox, &QComboBox::activated, this, [this](int i) {
        guarded([this, i] {
            alternative = numberat(AlternativeComboBox, i);
            FormClick();
        });
    });
    onclick(NextAlternativeButton, [this] {
        ++alternative;
        FormClick();
    });
    onclick(PreviousAlternativeButton, [this] {
        --alternative;
        FormClick();
    });
    AlternativeComboBox->installEventFilter(new KeyFilter(AlternativeComboBox, [this](char key) {
        guarded([this, key] { ComboBoxKeyPress(0, key); });
    }));

    buttonrow()->addWidget(closebutton());
    buttonrow()->addWidget(printbutton());
    buttonrow()->addWidget(detailsbutton(m_details));
    resize(900, 620);
    // A source already set is kept. The function captures nothing of this window and looks
    // `status` up at each call, handing out an empty PrintMemory while there is none.
    if (!printmemory)
        printmemory = [] {
            return status != nullptr ? PrintMemory{&status->outputfilename, &status->outputappend} : PrintMemory{};
        };
}

int TAnalysisForm::activelevel() const
{
    const QWidget* page = activepage();
    for (int level = 1; level <= levelcount; ++level)
        if (levelpage(level) == page) return level;
    // With no matching page the answer is tab 2, the same one that FormCreate opens and
    // refreshframe falls back to.
    return 2;
}

QWidget* TAnalysisForm::levelpage(int level) const
{
    switch (level) {
    case 1: return ScalingFactorsTabSheet;
    case 2: return InventoryAnalysisTabSheet;
    case 3: return CharacterisationTabSheet;
    case 4: return NormalisationTabSheet;
    default: return WeightingTabSheet;
    }
}

// Returns the field itself, not a copy: the selector handlers assign to it and step it in place.
std::uint32_t& TAnalysisForm::itemnumber(int level)
{
    switch (level) {
    case 1: return process;
    case 2: return flow;
    case 3:
    case 4: return category;
    default: return index;
    }
}

// Upper bound of the item numbers, used both to fill the combos and to set the Next and Previous
// buttons. Level 5 has the single weighted index, so its range is 1 to 1.
std::uint32_t TAnalysisForm::itemcount(int level) const
{
    switch (level) {
    case 1: return trans->columns;
    case 2: return trans->input.environmentalflows;
    case 3:
    case 4: return trans->categories;
    default: return 1;
    }
}

void TAnalysisForm::FormCreate(std::uint32_t solvealternative)
{
    unsolved = false;
    dimensionsystem(false);
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    // The extra entry shifts positions against numbers: with three alternatives the numbers 0, 1,
    // 2, 3 stand at positions 0 to 3, without it 1, 2, 3 stand at positions 0 to 2. Handlers
    // therefore read the item data and not the position.
    if (m_options.allalternatives) entries.emplace_back(0, "All alternatives");
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) entries.emplace_back(a, trans->getalternativedisplayname(a));
    fillnumbered(AlternativeComboBox, entries);
    try {
        // Both failure paths return before the item combos are filled and a tab is chosen, so a
        // window with `unsolved` set isn't ready for a refresh.
        if (!solvewithprogress(solvealternative)) {
            unsolved = true;
            nosolution();
            return;
        }
    } catch (const std::exception& e) {
        // The progress window went with its scope; the opener frees this window unshown.
        unsolved = true;
        ui().message(MessageKind::error, e.what());
        return;
    }
    fillitemcombos();
    showpage(InventoryAnalysisTabSheet);
    if (AutoCalculateCheckBox != nullptr) {
        const QSignalBlocker quiet(AutoCalculateCheckBox);   // creating the window changes no setting
        AutoCalculateCheckBox->setChecked(sessionsettings->automaticcalculation);
    }
    // Writes through the reference, so each successful creation resets the window class's own flag
    // from the program settings.
    m_details = programsettings->viewmode == 2;
}

void TAnalysisForm::fillitemcombos()
{
    for (int level = 1; level <= levelcount; ++level) {
        std::vector<std::pair<std::uint32_t, std::string>> entries;
        const std::uint32_t n = itemcount(level);
        for (std::uint32_t k = 1; k <= n; ++k) {
            switch (level) {
            case 1: entries.emplace_back(k, trans->getcolumndisplayname(k)); break;
            case 2: entries.emplace_back(k, m_options.facts('E', static_cast<std::int32_t>(k)).displayname); break;
            case 5: entries.emplace_back(k, "Weighted index"); break;
            default: entries.emplace_back(k, trans->getcategorydisplayname(k)); break;
            }
        }
        fillnumbered(selector(level).combo, entries);
    }
}

// Gives names rather than the display names that the combos show. Item k stands at position k - 1,
// an offset that ComboBoxKeyPress has to undo.
std::vector<std::string> TAnalysisForm::itemnames(int level) const
{
    std::vector<std::string> names;
    const std::uint32_t n = itemcount(level);
    for (std::uint32_t k = 1; k <= n; ++k) {
        switch (level) {
        case 1: names.push_back(trans->getcolumnname(k)); break;
        case 2: names.push_back(m_options.facts('E', static_cast<std::int32_t>(k)).name); break;
        default: names.push_back(trans->getcategoryfullname(k)); break;
        }
    }
    return names;
}

void TAnalysisForm::lockalternative()
{
    AlternativeComboBox->setEnabled(false);
    // The label's enabled state doubles as the lock: refreshframe passes it to selectorbuttons, so
    // Next and Previous follow at the next refresh. The item labels work the same way.
    AlternativeLabel->setEnabled(false);
}

void TAnalysisForm::lockitem(int level)
{
    selector(level).combo->setEnabled(false);
    selector(level).label->setEnabled(false);
}

void TAnalysisForm::onlylevel(int level)
{
    // A nonzero value also stops refreshframe from showing or hiding tab 1 by the details flag,
    // which would otherwise undo this choice.
    m_onlylevel = level;
    for (int l = 1; l <= levelcount; ++l) setpagevisible(levelpage(l), l == level);
    showpage(levelpage(level));
}

void TAnalysisForm::checkautomatic()
{
    if (AutoCalculateCheckBox == nullptr || AutoCalculateCheckBox->isChecked()) return;
    AutoCalculateCheckBox->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called directly to store the setting
    // and refresh.
    AutoCalculateCheckBoxClick();
}

void TAnalysisForm::FormShow()
{
    if (programsettings != nullptr && programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

bool TAnalysisForm::refreshframe()
{
    const bool details = showdetails();
    for (QWidget* control : m_expert) control->setVisible(details);
    if (m_onlylevel == 0) setpagevisible(ScalingFactorsTabSheet, details);
    // When details go off while tab 1 is active, its page has just been hidden; moving to tab 2
    // keeps activelevel() on a tab the user can see.
    if (!pagevisible(activepage())) showpage(InventoryAnalysisTabSheet);
    // Without details the Calculation group is hidden and the user can't press Calculate, so the
    // box is checked to make finishrefresh run the calculation.
    if (!details && AutoCalculateCheckBox != nullptr) {
        const QSignalBlocker quiet(AutoCalculateCheckBox);   // the session's setting stays
        AutoCalculateCheckBox->setChecked(true);
    }
    if (CalculationGroupBox != nullptr) CalculationGroupBox->setVisible(details);
    // Return presses a button the user sees: Calculate while it shows, else Close (a hidden
    // default button takes the key and does nothing).
    if (CalculateButton != nullptr && CloseButton != nullptr) (details ? CalculateButton : CloseButton)->setDefault(true);

    if (SuppressSpinEdit != nullptr) {
        // setValue emits valueChanged when the limit differs, and the handler would then start a
        // second refresh inside this one.
        const QSignalBlocker quiet(SuppressSpinEdit);
        SuppressSpinEdit->setValue(sessionsettings->suppressbelow);
    }
    selectnumber(AlternativeComboBox, alternative);
    // The lower bound is 0 where "All alternatives" is offered: three alternatives give the range
    // 0 to 3, otherwise 1 to 3.
    setbuttons(NextAlternativeButton, PreviousAlternativeButton,
               selectorbuttons(AlternativeLabel->isEnabled(), alternative, m_options.allalternatives ? 0 : 1,
                               trans->activealternatives));
    // By now the alternative selector already shows the new choice. A failed solve leaves the
    // fallback and the item selector untouched, and the caller has to stop there.
    if (m_options.refreshsolves && !solvewithprogress(alternative)) return false;

    FamilyState family;
    family.categories = trans->categories;
    const std::int32_t f = trans->input.currentfamily;
    // With no family list, or a current family that isn't in it, both flags keep their defaults.
    if (families != nullptr && families->isitem(f)) {
        family.withoutnormalisation = families->item(f).withoutnormalisation != 0;
        family.withoutweighting = families->item(f).withoutweighting != 0;
    }
    const LevelFallback fallback =
        levelfallback(activelevel(), family, m_options.checknormalisation, m_options.checkweighting);
    if (!fallback.message.empty()) {
        showpage(levelpage(fallback.level));
        showinformation(fallback.message);
    }

    // Read again because the fallback may have changed the tab; the level from before would update
    // the wrong selector.
    const int level = activelevel();
    const ItemSelector& s = selector(level);
    selectnumber(s.combo, itemnumber(level));
    setbuttons(s.next, s.previous, selectorbuttons(s.label->isEnabled(), itemnumber(level), 1, itemcount(level)));
    return true;
}

void TAnalysisForm::finishrefresh()
{
    if (CalculateButton == nullptr) return;
    CalculateButton->setText(qt("Calculate"));
    // A button that is still disabled from an earlier automatic run skips the calculation, so it
    // has to be enabled again before this call when new results are due.
    if (AutoCalculateCheckBox != nullptr && AutoCalculateCheckBox->isChecked() && CalculateButton->isEnabled()) {
        CalculateButtonClick();
        // The calculation may have set the caption to "Recalculate" through calculated(), so it is
        // put back before the button is disabled.
        CalculateButton->setText(qt("Calculate"));
        CalculateButton->setEnabled(false);
    }
}

void TAnalysisForm::calculated(bool rows, bool graph)
{
    // Without rows the buttons and the caption stay as they were; nothing is disabled here.
    if (!rows) return;
    PrintButton->setEnabled(true);
    if (GraphButton != nullptr) GraphButton->setEnabled(graph);
    if (CalculateButton != nullptr) CalculateButton->setText(qt("Recalculate"));
}

void TAnalysisForm::gridlook(StringGrid* grid)
{
    const bool fit = programsettings != nullptr && programsettings->autowidth;
    formatgrid(grid, gridflag::nofixedcol | (fit ? gridflag::fitwidths : 0));
}

void TAnalysisForm::showcellswhole(StringGrid* grid, int keep, int rows)
{
    const QFontMetrics metrics(grid->font());
    GridData& g = grid->griddata();
    const int last = rows < 0 ? g.RowCount() : std::min(rows, g.RowCount());
    for (int col = 0; col < g.ColCount(); ++col) {
        if (col == keep) continue;
        // Starts from the present width, so a column can grow but not shrink. At width 60, a
        // longest text of 75 pixels gives 75 + 12 = 87, while one of 40 gives 52 and the column
        // stays at 60.
        int widest = g.colwidth(col);
        for (int row = 0; row < last; ++row)
            widest = std::max(widest, metrics.horizontalAdvance(qt(g.Cells[col][row])) + 12);
        g.setcolwidth(col, widest);
    }
    grid->refresh();
}

void TAnalysisForm::PrintButtonClick()
{
    const int level = activelevel();
    printgrid(printheading(level, alternative, str(AlternativeComboBox->currentText()), str(selector(level).combo->currentText())),
              levelgrid(level));
}

void TAnalysisForm::AutoCalculateCheckBoxClick()
{
    sessionsettings->automaticcalculation = AutoCalculateCheckBox->isChecked();
    FormClick();
}

void TAnalysisForm::SuppressSpinEditChange()
{
    sessionsettings->suppressbelow = SuppressSpinEdit->value();
    FormClick();
}

void TAnalysisForm::ComboBoxKeyPress(int level, char key)
{
    if (level >= 1 && level <= 4) {
        const std::vector<std::string> names = itemnames(level);
        // Items count from 1 and the name list from 0: item 4 is searched from position 3, and a
        // hit at position 5 becomes item 6.
        itemnumber(level) = static_cast<std::uint32_t>(nextbyinitial(names, static_cast<int>(itemnumber(level)) - 1, key) + 1);
    }
    FormClick();
}
