// uncertainty/uncertaintyanalysisform.cpp
#include "uncertainty/uncertaintyanalysisform.h"

#include "analysis/framerules.h"
#include "calc/detail/resultwidgets.h"
#include "calc/hooks.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "shell/commands.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"
#include "uncertainty/sensitivitywindows.h"
#include "uncertainty/uncertaintyanalysissettingsform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

bool uncertaintyanalysisdetails = false;

namespace {

AnalysisFrameOptions uncertaintyoptions(ItemFactsSource facts)
{
    AnalysisFrameOptions o;
    o.facts = std::move(facts);
    o.allalternatives = true;
    o.calculation = false;   // Calculate without "Automatic", in a group of the window's own
    return o;
}

const char* const allentries[] = {"All processes", "All environmental flows", "All categories", "All categories",
                                  "All weighted indices"};

ResultTableStyle gridstyle()
{
    ResultTableStyle style;
    if (programsettings != nullptr) {
        style.labelwidth = programsettings->labelwidth;
        style.autowidth = programsettings->autowidth;
    }
    return style;
}

// Puts an entry for all items before the entries of a level's combo (item data 0), keeping the
// others as the frame made them: the item number is the entry's data either way.
void addallentry(QComboBox* box, const char* text)
{
    const QSignalBlocker quiet(box);
    box->insertItem(0, qt(text), 0U);
}

}  // namespace

TUncertaintyAnalysisForm::TUncertaintyAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TAnalysisForm(parent, "Uncertainty analysis", uncertaintyanalysisdetails, uncertaintyoptions(facts)),
      m_facts(std::move(facts))
{
    SettingsButton = button("&Settings ...", "Choose the method and the tables of the results");
    auto* calculation = group("Calculation", {calculatebutton("Start calculation"), SettingsButton});
    grouprow()->insertWidget(0, calculation);
    onclick(SettingsButton, [this] { SettingsButtonClick(); });
    addexpert(AnalyzeGroupBox);

    StringGrid** grids[] = {&ScalingFactorsStringGrid, &InventoryAnalysisStringGrid, &CharacterisationStringGrid,
                            &NormalisationStringGrid, &WeightingStringGrid};
    for (int level = 1; level <= levelcount; ++level) {
        StringGrid* grid = resultgrid();
        *grids[level - 1] = grid;
        connectgrid(grid);
        pagebody(level)->addWidget(grid, 1);
    }

    MatricesTabSheet = addpage("&Matrices");
    MatrixComboBox = combo({"Technology matrix", "Intervention matrix", "Characterisation matrix", "Totals matrix"});
    ValuesComboBox = combo({"Baseline", "Mean", "Variance"});
    MatricesStringGrid = resultgrid();
    auto* matrices = new QVBoxLayout(MatricesTabSheet);
    auto* choose = new QHBoxLayout;
    choose->addWidget(new QLabel(qt("Matrix")));
    choose->addWidget(MatrixComboBox);
    choose->addWidget(new QLabel(qt("Values")));
    choose->addWidget(ValuesComboBox);
    choose->addStretch(1);
    matrices->addLayout(choose);
    matrices->addWidget(MatricesStringGrid, 1);
    refreshonchange(MatricesTabSheet);

    LeftOutLabel = notelabel();
    body()->addWidget(LeftOutLabel);
    FirstOrderLabel = notelabel();
    body()->addWidget(FirstOrderLabel);

    FormCreate(0);
    if (unsolved) return;
    for (int level = 1; level <= levelcount; ++level) addallentry(selector(level).combo, allentries[level - 1]);
    process = flow = category = 0;
    index = 1;
}

TUncertaintyAnalysisForm::~TUncertaintyAnalysisForm() = default;

StringGrid* TUncertaintyAnalysisForm::levelgrid(int level) const
{
    switch (level) {
    case 1: return ScalingFactorsStringGrid;
    case 2: return InventoryAnalysisStringGrid;
    case 3: return CharacterisationStringGrid;
    case 4: return NormalisationStringGrid;
    default: return WeightingStringGrid;
    }
}

UncertaintyView TUncertaintyAnalysisForm::view()
{
    UncertaintyView v;
    v.level = activelevel();
    v.alternative = alternative;
    v.items = {process, flow, category, category, index};
    v.runs = static_cast<std::uint32_t>(std::max(0, sessionsettings->montecarloruns));
    return v;
}

void TUncertaintyAnalysisForm::showonly(int level)
{
    m_onlylevel = level;
    onlylevel(level);
}

void TUncertaintyAnalysisForm::done(int result)
{
    // The runs live as long as the window shows: a window opened later starts without them.
    m_stored.discard();
    uncertaintyruns.clear();
    TAnalysisForm::done(result);
}

void TUncertaintyAnalysisForm::showtable(StringGrid* grid)
{
    const int flags = gridstyle().autowidth ? gridflag::fitwidths : 0;
    if (m_table.lazy()) {
        GridData look = m_table.grid;
        look.FixedRows = 1;
        look.FixedCols = 1;
        look.RowSelect = true;
        grid->setsource(m_table.cols, m_table.rows, m_table.cell, std::move(look));
        return;
    }
    GridData shown = m_table.grid;
    shown.RowSelect = true;
    grid->setData(std::move(shown));
    formatgrid(grid, flags);
    if (flags != 0) return;
    // The widths of the tables are least widths: no heading, label, p-value or "undefined" is
    // cut. Only the names of a table of items keep their column.
    const GridData& g = grid->griddata();
    showcellswhole(grid, g.ColCount() > 1 && g.Cells[1][0] == "Name" ? 1 : -1);
}

void TUncertaintyAnalysisForm::showheadings(const UncertaintyView& v)
{
    m_table = uncertaintyheadings(v, tableform(), m_level, gridstyle().labelwidth);
    showtable(levelgrid(v.level));
}

void TUncertaintyAnalysisForm::showleftout()
{
    std::vector<std::string> lines;
    if (m_table.filled) {
        if (uncertaintysampling)
            lines = runnotes(uncertaintyruns);
        else if (!m_firstorder.stopped.note.empty())
            lines.push_back(m_firstorder.stopped.note);
    }
    shownotelines(LeftOutLabel, lines);
}

void TUncertaintyAnalysisForm::FormClick()
{
    const HeldReports held;   // a report of the solves comes once the table shows what it explains
    const bool details = uncertaintyanalysisdetails;
    setpagevisible(MatricesTabSheet, details);
    // Opened on one page by a result window: with details tab 1 shows again too.
    if (m_onlylevel != 0 && m_onlylevel != 1) setpagevisible(ScalingFactorsTabSheet, details);
    const bool solved = refreshframe();
    CalculateButton->setEnabled(false);
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);
    LeftOutLabel->hide();
    FirstOrderLabel->hide();
    if (!solved) {
        finishrefresh();
        return;
    }
    if (activepage() == MatricesTabSheet) {
        refreshmatrices();
        finishrefresh();
        return;
    }
    // The item selectors begin with "All": their numbers run from 0.
    const int level = activelevel();
    const ItemSelector& s = selector(level);
    const SelectorButtons buttons = selectorbuttons(s.label->isEnabled(), itemnumber(level), 0, itemcount(level));
    s.next->setEnabled(buttons.next);
    s.previous->setEnabled(buttons.previous);

    const UncertaintyView v = view();
    m_stored.observe(v);
    m_level = levelfacts(v, m_facts);
    showheadings(v);
    CalculateButton->setEnabled(m_table.calculate);
    finishrefresh();
    // Only stored runs of this level are tabulated again; nothing else calculates here.
    if (uncertaintysampling && m_stored.tabulates(v) && m_table.calculate) UpdateClick();
}

void TUncertaintyAnalysisForm::CalculateButtonClick()
{
    m_stored.discard();
    UpdateClick();
}

void TUncertaintyAnalysisForm::UpdateClick()
{
    const HeldReports held;   // a report of the solves comes once the table shows what it explains
    CalculateButton->setEnabled(false);
    const EnabledAtEnd enable{CalculateButton};

    if (activepage() == MatricesTabSheet) {
        calculatematrices();
        return;
    }
    const UncertaintyView v = view();
    const int level = v.level;
    PropagationEnd end = PropagationEnd::done;
    // A system the runs cannot solve, or none, leaves nothing calculated and nothing to print.
    if (uncertaintysampling) {
        if (!m_stored.tabulates(v)) {
            end = drawruns(v, uncertaintyruns);
            if (end == PropagationEnd::done) m_stored.store(v);
        }
    } else {
        end = firstorder(v, m_firstorder);
    }
    if (end == PropagationEnd::nosolution) {
        nosolution();
        return;
    }
    if (end == PropagationEnd::outofmemory) ui().message(MessageKind::error, firstordermemorytext(trans->rows, trans->columns));
    // From here what stands can be printed however the calculation ends: after Cancel the
    // headings and baselines, after an error of the tables the rows before it.
    const EnabledAtEnd printable{PrintButton};
    if (end != PropagationEnd::done) {
        // The figures on screen are those of the calculation before, which the new one was to
        // replace: they go, and the caption says that nothing stands calculated.
        showheadings(v);
        LeftOutLabel->hide();
        FirstOrderLabel->hide();
        GraphButton->setEnabled(false);
        CalculateButton->setText(qt("Calculate"));
        return;
    }
    if (uncertaintysampling)
        tabulatesampled(m_table, v, samplingresultsmode, m_level, uncertaintyruns);
    else
        tabulatefirstorder(m_table, v, m_firstorder);
    showtable(levelgrid(level));
    showleftout();
    showfirstordernote(FirstOrderLabel, !uncertaintysampling && m_table.filled);
    calculated(m_table.filled, m_table.graph);
}

void TUncertaintyAnalysisForm::refreshmatrices()
{
    const auto matrix = static_cast<InputMatrix>(MatrixComboBox->currentIndex());
    const MatrixTable table = inputmatrixtable(matrix, static_cast<InputValues>(ValuesComboBox->currentIndex()), nullptr, m_facts);
    showmatrixtable(MatricesStringGrid, table, gridstyle());
    CalculateButton->setEnabled(matrix != InputMatrix::totals);
}

void TUncertaintyAnalysisForm::calculatematrices()
{
    const auto matrix = static_cast<InputMatrix>(MatrixComboBox->currentIndex());
    const PropagationEnd end =
        inputmatrixstatistics(matrix, uncertaintysampling, static_cast<std::uint32_t>(sessionsettings->montecarloruns), m_matrix);
    if (end == PropagationEnd::nosolution) {
        nosolution();
        return;
    }
    const EnabledAtEnd printable{PrintButton};
    if (end != PropagationEnd::done) {
        // The statistics were reset for the runs that did not finish: no values stand.
        refreshmatrices();
        CalculateButton->setText(qt("Calculate"));
        return;
    }
    const MatrixTable table = inputmatrixtable(matrix, static_cast<InputValues>(ValuesComboBox->currentIndex()), &m_matrix, m_facts);
    showmatrixtable(MatricesStringGrid, table, gridstyle());
    CalculateButton->setText(qt("Recalculate"));
}

void TUncertaintyAnalysisForm::ComboBoxKeyPress(int level, char key)
{
    if (level != 0) TAnalysisForm::ComboBoxKeyPress(level, key);
}

void TUncertaintyAnalysisForm::SettingsButtonClick()
{
    TUncertaintyAnalysisSettingsForm settings(this);
    settings.AnalyticalRadioButton->setChecked(!uncertaintysampling);
    settings.SamplingRadioButton->setChecked(uncertaintysampling);
    settings.RunsEdit->setText(qt(std::to_string(sessionsettings->montecarloruns)));
    settings.SamplingResultsComboBox->setCurrentIndex(samplingresultsmode);
    if (settings.exec() == QDialog::Accepted) {
        uncertaintysampling = settings.SamplingRadioButton->isChecked();
        // A new run count discards the stored runs: the next refresh sees it differ.
        sessionsettings->montecarloruns = static_cast<std::int32_t>(settings.runs());
        samplingresultsmode = settings.SamplingResultsComboBox->currentIndex();
    }
    FormClick();
    // After the refresh, which disables Calculate for a moment and so would pass the focus on.
    CalculateButton->setFocus();
}

void TUncertaintyAnalysisForm::GraphButtonClick()
{
    if (activepage() == MatricesTabSheet) return;
    const int level = activelevel();
    const UncertaintyChart chart =
        uncertaintychart(m_table, view(), tableform(), str(selector(level).combo->currentText()), uncertaintyruns);
    showuncertaintychart(chart);
}

void TUncertaintyAnalysisForm::PrintButtonClick()
{
    std::vector<std::string> heading = printheading(5, alternative, str(AlternativeComboBox->currentText()), "");
    if (activepage() == MatricesTabSheet) {
        heading.push_back("Matrix = " + str(MatrixComboBox->currentText()));
        printgrid(heading, MatricesStringGrid);
        return;
    }
    addnotelines(LeftOutLabel, heading);
    addfirstordernote(FirstOrderLabel, heading);
    printgrid(heading, levelgrid(activelevel()));
}

void TUncertaintyAnalysisForm::griddoubleclick(StringGrid* grid, int /*col*/, int row)
{
    if (row > 0 && grid != MatricesStringGrid && GraphButton->isEnabled()) GraphButtonClick();
}

void showuncertaintyanalysis(const UncertaintyOpening& opening)
{
    auto form = std::make_unique<TUncertaintyAnalysisForm>(ownerwindow());
    if (form->unsolved) return;
    form->alternative = opening.alternative;
    form->process = opening.items[0];
    form->flow = opening.items[1];
    form->category = opening.items[2];
    form->index = opening.items[4];
    form->showpage(form->InventoryAnalysisTabSheet);
    if (opening.locked) {
        form->lockalternative();
        form->showonly(opening.level >= 1 && opening.level <= levelcount ? opening.level : 2);
    } else if (opening.level >= 1 && opening.level <= levelcount) {
        form->showpage(form->levelpage(opening.level));
    }
    form->FormClick();
    if (opening.locked) form->CloseButton->setFocus();
    form->exec();
}

void installuncertaintywindows()
{
    // The main window: the current alternative (else 1) on tab 2, every item but the weighted
    // index.
    setcommandhook(Cmd::uncertainty, [](const CommandPreset& preset) {
        UncertaintyOpening opening;
        opening.alternative = preset.alternative == StartAlternative::none ? currentalternativeor1()
                                                                           : startalternative(preset.alternative);
        showuncertaintyanalysis(opening);
    });
    // The result windows: their level and alternative fixed, all items.
    ResultWindowHooks hooks = setresultwindowhooks({});
    hooks.uncertaintyanalysis = [](int level, std::uint32_t alternative) {
        UncertaintyOpening opening;
        opening.level = level;
        opening.alternative = alternative;
        opening.items = {0, 0, 0, 0, 0};
        opening.locked = true;
        showuncertaintyanalysis(opening);
    };
    setresultwindowhooks(std::move(hooks));
}
