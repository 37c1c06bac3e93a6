/*
 * Fills a tabbed window that sets two items of one kind side by side. The caller sets kind and
 * item1 before the show; FormShow then fills both item fields, offers the amount pages the kind
 * has and ends in FormClick. FormClick rebuilds the table of the current page alone, from item1,
 * the box position and the shared details flag, so the other grids keep their old rows until it
 * runs for them. Sorting and printing work on whatever table the grid holds at that moment.
 */
#include "shell/compareitemsform.h"

#include "model/settings.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

bool compareitemsdetails = false;

namespace {

// The layout belongs to the page, so the page becomes the grid's parent and deletes it.
StringGrid* comparegrid(QWidget* page)
{
    auto* grid = new StringGrid;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid);
    return grid;
}

}  // namespace

TCompareItemsForm::TCompareItemsForm(QWidget* owner) : TZorForm(owner, "Compare items")
{
    Item1Label = new QLabel("Item1");
    Item1Edit = new QLineEdit;
    Item1Edit->setReadOnly(true);
    Item2ComboBox = new QComboBox;
    // The width follows the minimum length set below, not the longest entry, so a long item name
    // cannot widen the window.
    Item2ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Item2ComboBox->setMinimumContentsLength(40);
    Item2Label = new QLabel("&Item2");
    Item2Label->setBuddy(Item2ComboBox);
    auto* items = new QGridLayout;
    items->addWidget(Item1Label, 0, 0);
    items->addWidget(Item1Edit, 0, 1);
    items->addWidget(Item2Label, 1, 0);
    items->addWidget(Item2ComboBox, 1, 1);
    body()->addLayout(items);
    NameTabSheet = addpage("&Name etc.");
    EconomicFlowsTabSheet = addpage("Economic flows");
    EnvironmentalFlowsTabSheet = addpage("Environmental flows");
    NameStringGrid = comparegrid(NameTabSheet);
    EconomicFlowsStringGrid = comparegrid(EconomicFlowsTabSheet);
    EnvironmentalFlowsStringGrid = comparegrid(EnvironmentalFlowsTabSheet);
    for (StringGrid* grid : {NameStringGrid, EconomicFlowsStringGrid, EnvironmentalFlowsStringGrid}) connectgrid(grid);
    connect(Item2ComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FormClick(); }); });

    buttonrow()->addWidget(printbutton());
    buttonrow()->addWidget(closebutton());
    // One flag serves every window, so creating another one resets it for those already open; they
    // follow at their next FormClick.
    compareitemsdetails = programsettings->viewmode == 2;
    buttonrow()->addWidget(detailsbutton(compareitemsdetails));
    resize(760, 520);
    setformlayout(this, formlayout::child);
}

std::int32_t TCompareItemsForm::item2() const
{
    // The position names the item, whatever its text shows: with labels off no text does.
    return Item2ComboBox->currentIndex() + 1;
}

void TCompareItemsForm::FormShow()
{
    const CompareLayout layout = comparelayout(kind);
    setWindowTitle(qt(layout.caption));
    const std::vector<std::string> entries = compareentries(kind);
    // An item1 outside the list, such as 6 with 5 entries, leaves the field empty instead of
    // indexing past the end.
    Item1Edit->setText(item1 >= 1 && item1 <= static_cast<std::int32_t>(entries.size())
                           ? qt(entries[static_cast<std::size_t>(item1 - 1)])
                           : QString());
    {
        // Filling the box and setting its position would each emit currentIndexChanged and build a
        // table; the FormClick below does it once, after the pages are set.
        const QSignalBlocker quiet(Item2ComboBox);
        fillcombo(Item2ComboBox, entries);
        // The window opens with item 1 compared to itself: item1 = 3 selects position 2. Past the
        // end, -1 selects nothing and item2() gives 0.
        Item2ComboBox->setCurrentIndex(item1 - 1 < Item2ComboBox->count() ? item1 - 1 : -1);
    }
    setpagevisible(EconomicFlowsTabSheet, layout.economic);
    setpagevisible(EnvironmentalFlowsTabSheet, layout.environmental);
    if (layout.economic) PageControl->setTabText(PageControl->indexOf(EconomicFlowsTabSheet), qt(layout.economiccaption));
    if (layout.environmental)
        PageControl->setTabText(PageControl->indexOf(EnvironmentalFlowsTabSheet), qt(layout.environmentalcaption));
    // The name page is never hidden here, so it is a valid start for each kind.
    showpage(NameTabSheet);
    Item2ComboBox->setFocus();
    FormClick();
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
}

StringGrid* TCompareItemsForm::activegrid() const
{
    QWidget* page = activepage();
    if (page == EconomicFlowsTabSheet) return EconomicFlowsStringGrid;
    if (page == EnvironmentalFlowsTabSheet) return EnvironmentalFlowsStringGrid;
    return NameStringGrid;
}

void TCompareItemsForm::FormClick()
{
    showdetails();
    const std::int32_t second = item2();
    StringGrid* grid = activegrid();
    GridData table;
    if (second < 1) {
        table = GridData(1, 1);
    } else if (grid == NameStringGrid) {
        table = comparenamepage(kind, item1, second);
    } else {
        const ComparePage page = grid == EconomicFlowsStringGrid ? ComparePage::economic : ComparePage::environmental;
        table = compareamountpage(kind, page, item1, second, compareitemsdetails, programsettings->labelwidth);
    }
    // Row 0 holds the headings, so one row means no data. This is read now because the table is
    // moved into the grid below.
    const bool rows = table.RowCount() > 1;
    // Every heading reads whole, "Comparison" and "Uncertainty1" too.
    const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
    // A column grows to its heading plus 16 pixels but never shrinks: with a heading of 70, a
    // width of 60 becomes 86 and a width of 100 stays.
    for (int col = 0; col < table.ColCount(); ++col)
        table.setcolwidth(col, std::max(table.colwidth(col), metrics.horizontalAdvance(qt(table.Cells(col, 0))) + 16));
    grid->setData(std::move(table));
    formatgrid(grid, programsettings->autowidth ? gridflag::fitwidths : 0);
    PrintButton->setEnabled(rows);
}

void TCompareItemsForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (row != 0) return;
    if (col == 0) {
        // Sorting reorders the grid's own rows, so the list order comes back by building the table
        // afresh.
        FormClick();
        return;
    }
    if (col > 0 && col < grid->gridcols()) sortgrid(grid, col, 0);
}

void TCompareItemsForm::PrintButtonClick()
{
    const GridData& table = activegrid()->griddata();
    if (table.RowCount() < 2) return;
    printtable({}, table);
}
