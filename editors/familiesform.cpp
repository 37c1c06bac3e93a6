/*
 * Builds the families window and keeps its widgets in step with the project's families, while the
 * rules themselves sit behind the functions of editors/families.h. A handler reads its widget,
 * stores through one of those functions and then calls FormClick, which refills the window from
 * the model; most edits take that route through change(). The shared state is family and row, both
 * counted from 1, and m_filling, which marks a refill in progress so that signals raised by it
 * store nothing. A handler that moves to another family or page has to set family, row or the tab
 * before calling FormClick, because FormClick reads all three. Opening goes through
 * openfamilieswindow, which sets them before the dialog runs.
 */
#include "editors/familiesform.h"

#include "editors/valueeditorform.h"
#include "model/categories.h"
#include "model/itemoperations.h"
#include "model/metainfo.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "shell/copyitemforms.h"
#include "shell/kavlaform.h"
#include "shell/printprojectform.h"
#include "toolkit/formlayout.h"
#include "toolkit/help.h"
#include "toolkit/globals.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

// Lives outside the form and is handed to the details button. The constructor sets it again from
// programsettings->viewdetails, so what an earlier window left here does not carry over to the
// next.
bool familiesdetails = false;

namespace {

// Writes a stored text into an edit during a refill. After each keystroke TextChange stores the
// text and FormClick brings it back here, where the comparison normally ends the matter; only a
// stored text that differs from the shown one is written.
void settext(QLineEdit* edit, const std::string& text)
{
    if (str(edit->text()) == text) return;   // keeps the cursor where the user types
    const QSignalBlocker quiet(edit);
    edit->setText(qt(text));
}

// Shows a stored flag. The box's signals are blocked, so a state that comes from the data is not
// reported as if the user had changed it.
void setcheck(QCheckBox* box, bool checked)
{
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

}  // namespace

// Builds the widgets page by page, connects them, and then fills only what does not depend on the
// family: the units and the category names. Everything else waits for FormClick. The category list
// is made once, here; a refill changes its marks but neither its length nor its names.
TFamiliesForm::TFamiliesForm(QWidget* parent) : TZorForm(parent, "Families")
{
    FamilyLabel = new QLabel("&Family");
    ItemComboBox = new QComboBox;
    ItemComboBox->setToolTip("Select impact family of impact categories");
    FamilyLabel->setBuddy(ItemComboBox);
    AddItemButton = button("Ne&w", "Add a new family");
    CopyItemButton = button("Copy ...", "Copy this family");
    DeleteItemButton = button("Delete", "Delete this family");
    NextItemButton = button("Next (&+)", "Show the next family");
    PreviousItemButton = button("Previous (&-)", "Show the previous family");
    LockedCheckBox = checkbox("Locked", false);
    FamilyGroupBox = group("Family", {AddItemButton, CopyItemButton, DeleteItemButton, NextItemButton,
                                      PreviousItemButton, LockedCheckBox});
    static_cast<QVBoxLayout*>(FamilyGroupBox->layout())->addStretch(1);
    auto* familyrow = new QHBoxLayout;
    familyrow->addWidget(FamilyLabel);
    familyrow->addWidget(ItemComboBox, 1);
    body()->addLayout(familyrow);

    NameTabSheet = addpage("Name e&tc");
    SelectFamilyCheckBox = checkbox("Se&lect this family", false);
    ForeignButton = new QPushButton(this);
    setstandardbutton(ForeignButton, buttonrole::foreignchar);
    ForeignButton->setText("&Foreign ...");
    NameEdit = new QLineEdit;
    DescriptionLabel = new QLabel("D&escription");
    DescriptionEdit = new QLineEdit;
    DescriptionLabel->setBuddy(DescriptionEdit);
    IdentificationGroupBox = new QGroupBox("Identification");
    auto* identification = new QFormLayout(IdentificationGroupBox);
    identification->addRow("&Name", NameEdit);
    identification->addRow(DescriptionLabel, DescriptionEdit);
    AuthorEdit = new QLineEdit;
    DateEdit = new QLineEdit;
    TodayButton = button("Today", "Set the date to today");
    DefaultAuthorButton = button("Default author", "Set the author to the project's default author");
    DataEntryGroupBox = new QGroupBox("Data entry");
    auto* dataentry = new QFormLayout(DataEntryGroupBox);
    auto* authorrow = new QHBoxLayout;
    authorrow->addWidget(AuthorEdit, 1);
    authorrow->addWidget(DefaultAuthorButton);
    auto* daterow = new QHBoxLayout;
    daterow->addWidget(DateEdit, 1);
    daterow->addWidget(TodayButton);
    // A row of an edit and its button: the label takes its edit as the control its Alt key
    // goes to, which a label of a row of several controls has not of itself.
    const auto labelled = [](const char* caption, QWidget* edit) {
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        return label;
    };
    dataentry->addRow(labelled("&Author", AuthorEdit), authorrow);
    dataentry->addRow(labelled("&Date", DateEdit), daterow);
    NormalisationCheckBox = checkbox("Family without normalisation", false);
    WeightingCheckBox = checkbox("Family without weighting", false);
    EqualWeightsCheckBox = checkbox("Family with equal weights", false);
    UnitLabel = new QLabel("&Unit");
    UnitComboBox = new QComboBox;
    UnitLabel->setBuddy(UnitComboBox);
    NoYearCheckBox = checkbox("No year in weighted index", false);
    auto* unitrow = new QWidget;
    auto* unitlayout = new QHBoxLayout(unitrow);
    unitlayout->setContentsMargins(0, 0, 0, 0);
    unitlayout->addWidget(UnitLabel);
    unitlayout->addWidget(UnitComboBox, 1);
    PropertiesGroupBox = group("Properties", {NormalisationCheckBox, WeightingCheckBox, EqualWeightsCheckBox,
                                              group("Unit of weights", {unitrow, NoYearCheckBox})});
    auto* namepage = new QVBoxLayout(NameTabSheet);
    auto* selectrow = new QHBoxLayout;
    selectrow->addWidget(SelectFamilyCheckBox);
    selectrow->addStretch(1);
    selectrow->addWidget(ForeignButton);
    namepage->addLayout(selectrow);
    namepage->addWidget(IdentificationGroupBox);
    namepage->addWidget(DataEntryGroupBox);
    namepage->addWidget(PropertiesGroupBox);
    namepage->addStretch(1);

    SelectionTabSheet = addpage("Category &selection");
    SelectCheckListBox = new QListWidget;
    SelectAllButton = button("Select &all", "Select every category");
    UnselectAllButton = button("Unselect a&ll", "Select no category");
    sidelayout(SelectionTabSheet, nullptr, SelectCheckListBox, {SelectAllButton, UnselectAllButton});

    TotalsTabSheet = addpage("Cate&gory totals");
    TotalLabel = new QLabel("&Total");
    TotalComboBox = new QComboBox;
    TotalLabel->setBuddy(TotalComboBox);
    CategoryTotalsStringGrid = new StringGrid;
    CategoryTotalsEditButton = button("&Edit/define", "Edit or define the total of the current category");
    CategoryTotalsUnknownButton = button("&Undefined", "Remove the total of the current category");
    auto* totalrow = new QHBoxLayout;
    totalrow->addWidget(TotalLabel);
    totalrow->addWidget(TotalComboBox, 1);
    sidelayout(TotalsTabSheet, totalrow, CategoryTotalsStringGrid,
               {group("Total", {CategoryTotalsEditButton, CategoryTotalsUnknownButton})});

    WeightsTabSheet = addpage("Category &weights");
    CategoryWeightsStringGrid = new StringGrid;
    SumLabel = new QLabel("Sum: ");
    AddTo1Button = button("Add to 1", "Scale the weights to a sum of 1");
    AddTo100Button = button("Add to 100", "Scale the weights to a sum of 100");
    NormaliseGroupBox = group("Normalise", {SumLabel, AddTo1Button, AddTo100Button});
    CategoryWeightsEditButton = button("&Edit/define", "Edit or define the weight of the current category");
    CategoryWeightsUnknownButton = button("&Undefined", "Remove the weight of the current category");
    sidelayout(WeightsTabSheet, nullptr, CategoryWeightsStringGrid,
               {NormaliseGroupBox, group("Weight", {CategoryWeightsEditButton, CategoryWeightsUnknownButton})});

    // F1 opens the page of the tab that shows: the contexts of the menu items that open them.
    sethelpcontext(NameTabSheet, 430);
    sethelpcontext(SelectionTabSheet, 440);
    sethelpcontext(TotalsTabSheet, 472);
    sethelpcontext(WeightsTabSheet, 481);
    // The pages beside the family group.
    body()->removeWidget(PageControl);
    auto* middle = new QHBoxLayout;
    middle->addWidget(FamilyGroupBox);
    middle->addWidget(PageControl, 1);
    body()->addLayout(middle, 1);

    buttonrow()->insertWidget(0, printbutton());
    buttonrow()->insertWidget(1, detailsbutton(familiesdetails));
    buttonrow()->addWidget(closebutton());

    onclick(AddItemButton, [this] { AddItemButtonClick(); });
    onclick(CopyItemButton, [this] { CopyItemButtonClick(); });
    onclick(DeleteItemButton, [this] { DeleteItemButtonClick(); });
    onclick(NextItemButton, [this] { NextItemButtonClick(); });
    onclick(PreviousItemButton, [this] { PreviousItemButtonClick(); });
    onclick(LockedCheckBox, [this] { LockedCheckBoxClick(); });
    onclick(TodayButton, [this] { TodayButtonClick(); });
    onclick(DefaultAuthorButton, [this] { DefaultAuthorButtonClick(); });
    onclick(SelectFamilyCheckBox, [this] { SelectFamilyCheckBoxClick(); });
    onclick(NormalisationCheckBox, [this] { NormalisationCheckBoxClick(); });
    onclick(WeightingCheckBox, [this] { WeightingCheckBoxClick(); });
    onclick(EqualWeightsCheckBox, [this] { EqualWeightsCheckBoxClick(); });
    onclick(NoYearCheckBox, [this] { NoYearCheckBoxClick(); });
    onclick(SelectAllButton, [this] { SelectAllButtonClick(); });
    onclick(UnselectAllButton, [this] { UnselectAllButtonClick(); });
    onclick(CategoryTotalsEditButton, [this] { EditButtonClick(FamilyValue::total); });
    onclick(CategoryWeightsEditButton, [this] { EditButtonClick(FamilyValue::weight); });
    onclick(CategoryTotalsUnknownButton, [this] { UnknownButtonClick(FamilyValue::total); });
    onclick(CategoryWeightsUnknownButton, [this] { UnknownButtonClick(FamilyValue::weight); });
    onclick(AddTo1Button, [this] { AddToButtonClick(1); });
    onclick(AddTo100Button, [this] { AddToButtonClick(100); });
    const std::pair<QLineEdit*, FamilyText> edits[] = {{NameEdit, FamilyText::name},
                                                       {DescriptionEdit, FamilyText::description},
                                                       {AuthorEdit, FamilyText::author},
                                                       {DateEdit, FamilyText::date}};
    // textEdited is raised by typing and not by setText, so filling an edit from the model cannot
    // come back as a change.
    for (const auto& [edit, field] : edits)
        connect(edit, &QLineEdit::textEdited, this, [this, field] { guarded([this, field] { TextChange(field); }); });
    // activated is raised only when the user picks an entry, not by setCurrentIndex, which
    // FormClick uses on each refill. The same holds for the unit and total combos below.
    connect(ItemComboBox, &QComboBox::activated, this,
            [this](int entry) { guarded([this, entry] { ItemComboBoxChange(entry); }); });
    // The form is given as the filter's parent, so the filter needs no delete of its own.
    ItemComboBox->installEventFilter(
        new KeyFilter(this, [this](char key) { guarded([this, key] { ItemComboBoxKeyPress(key); }); }));
    connect(UnitComboBox, &QComboBox::activated, this,
            [this](int entry) { guarded([this, entry] { UnitComboBoxChange(entry); }); });
    connect(TotalComboBox, &QComboBox::activated, this,
            [this](int entry) { guarded([this, entry] { TotalComboBoxChange(entry); }); });
    // itemChanged is also raised when code sets a check mark, unlike the combos' activated. Code
    // that sets marks therefore has to block the list's signals first.
    connect(SelectCheckListBox, &QListWidget::itemChanged, this,
            [this] { guarded([this] { SelectCheckListBoxClick(); }); });
    for (StringGrid* grid : {CategoryTotalsStringGrid, CategoryWeightsStringGrid}) {
        connectgrid(grid);
        // Edit and Undefined act on the current row, also after a move by the keyboard.
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, grid] {
            guarded([this, grid] {
                // A refill can move the grid's current cell; taking that for a move by the user
                // would start a second FormClick inside the first.
                if (m_filling) return;
                // Grid row 0 holds the headings, so row never goes below 1, the first category.
                // FormClick then sets the buttons for the new row.
                row = std::max(1, grid->griddata().Row);
                FormClick();
            });
        });
    }

    fillunits();
    std::vector<std::string> names;
    for (std::int32_t c = 1; c <= categories->count; ++c) names.push_back(categories->getdisplayname(c));
    {
        const QSignalBlocker quiet(SelectCheckListBox);   // filling the list selects nothing
        SelectCheckListBox->addItems(qtlist(names));
        for (int k = 0; k < SelectCheckListBox->count(); ++k) {
            // The flags leave out ItemIsSelectable: an entry can be ticked but not highlighted, so
            // the check marks are the only selection the list shows.
            SelectCheckListBox->item(k)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // An item has no check box until it is given a check state, so each one starts
            // unticked and gets its real mark from fillselection.
            SelectCheckListBox->item(k)->setCheckState(Qt::Unchecked);
        }
    }
    familiesdetails = programsettings->viewdetails;
    showpage(NameTabSheet);
    resize(720, 500);
    setformlayout(this, formlayout::child);
}

// Lists the units in number order, so entry u - 1 is unit u, and puts the name of item 0 with dots
// behind them. With 3 units, entries 0 to 2 are units 1 to 3 and entry 3 asks for a new one;
// UnitComboBoxChange relies on that extra entry being last. Call it again whenever a unit is
// added.
void TFamiliesForm::fillunits()
{
    std::vector<std::string> entries;
    for (std::int32_t u = 1; u <= units->count; ++u) entries.push_back(units->getdisplayname(u));
    entries.push_back(units->getdisplayname(0) + " ...");
    fillcombo(UnitComboBox, entries);
}

// The enumerator's value is the index into the array, so the sheets must stand in the order of
// FamilyPage: name 0, selection 1, totals 2, weights 3. No check is made whether the family can be
// shown there; FormClick does that through familypage.
void TFamiliesForm::choosepage(FamilyPage page)
{
    const std::array<QWidget*, 4> sheets{NameTabSheet, SelectionTabSheet, TotalsTabSheet, WeightsTabSheet};
    showpage(sheets[static_cast<std::size_t>(page)]);
}

// Derives the page from the tab that shows instead of keeping a second record of it. Any sheet
// other than the three tested counts as the Name page.
FamilyPage TFamiliesForm::activefamilypage() const
{
    if (activepage() == SelectionTabSheet) return FamilyPage::selection;
    if (activepage() == TotalsTabSheet) return FamilyPage::totals;
    if (activepage() == WeightsTabSheet) return FamilyPage::weights;
    return FamilyPage::name;
}

// Callers test families->isitem(family) first, because family is 1 even when there are no
// families.
bool TFamiliesForm::editable() const { return familyeditable(family); }

void TFamiliesForm::FormShow()
{
    // Adds the maximised state to the flags the window already has instead of replacing them.
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

// Refills the window from the model: main window first, then what the details setting shows, the
// family list, the enables and last the one page that shows. The other pages keep their old
// contents until their tab is chosen and a refill runs for it. It is called after refused and
// cancelled changes too, since that is what puts a control back to the stored value.
void TFamiliesForm::FormClick()
{
    // Held for the whole refill: change() and the grids' row handler return at once while it is
    // set. Being scoped, it is put back on every way out, exceptions included.
    const ScopedValue filling(m_filling, true);
    if (KAVLAForm != nullptr) KAVLAForm->FormClick();   // its menus and status bar follow every change
    const bool details = showdetails();
    for (QWidget* w : {static_cast<QWidget*>(CopyItemButton), static_cast<QWidget*>(LockedCheckBox),
                       static_cast<QWidget*>(DescriptionLabel), static_cast<QWidget*>(DescriptionEdit),
                       static_cast<QWidget*>(PropertiesGroupBox), static_cast<QWidget*>(DataEntryGroupBox),
                       static_cast<QWidget*>(NormaliseGroupBox)})
        w->setVisible(details);
    ForeignButton->setVisible(allowforeign);
    std::string caption = "Families";
    if (programsettings->includesizes) caption += " (" + std::to_string(families->count) + ")";
    setWindowTitle(qt(caption));
    // Back to the bare caption first. The count is added below only when categories are selected,
    // so without this line a family with none would keep the count of the family shown before it.
    PageControl->setTabText(PageControl->indexOf(SelectionTabSheet), "Category &selection");

    const bool any = families->count > 0;
    if (any) {
        // Brings any number into range, so callers may hand over one that no longer exists: with 4
        // families, 5 becomes 4 and 0 becomes 1.
        family = std::clamp<std::int32_t>(family, 1, families->count);
        familydata->computenormalisationvalues(family);
        std::vector<std::string> names;
        for (std::int32_t f = 1; f <= families->count; ++f) names.push_back(families->getdisplayname(f));
        fillcombo(ItemComboBox, names);
        ItemComboBox->setCurrentIndex(family - 1);
        const std::int32_t selected = familydata->selectedcategorycount(family);
        if (programsettings->includesizes && selected > 0)
            PageControl->setTabText(PageControl->indexOf(SelectionTabSheet),
                                    qt("Category &selection (" + std::to_string(selected) + ")"));
    } else {
        // Without families the number still stays at 1, and the Name page is the only one that can
        // be shown empty. The functions that need to know get 0 instead, as in the call of
        // familyenables below.
        family = 1;
        fillcombo(ItemComboBox, {});
        showpage(NameTabSheet);
    }
    // row may still belong to the table of the previous family here. The enables that depend on it
    // are asked for again in filltotals and fillweights, after showtable has corrected it.
    const FamilyEnables on = familyenables(any ? family : 0, row);
    PageControl->setEnabled(on.familylist);
    FamilyLabel->setEnabled(on.familylist);
    ItemComboBox->setEnabled(on.familylist);
    AddItemButton->setEnabled(on.newfamily);
    CopyItemButton->setEnabled(on.copy);
    DeleteItemButton->setEnabled(on.remove);
    LockedCheckBox->setEnabled(on.locked);
    setcheck(LockedCheckBox, on.lockedchecked);
    PrintButton->setEnabled(on.print);
    NextItemButton->setEnabled(on.next);
    PreviousItemButton->setEnabled(on.previous);

    // The tab the user chose is only a request. If that page refuses the family, familypage shows
    // the reason and returns another page, so the tab has to be set again from the result before
    // anything is filled.
    const FamilyPage page = any ? familypage(family, activefamilypage()) : FamilyPage::name;
    choosepage(page);
    switch (page) {
    case FamilyPage::name: fillname(on); break;
    case FamilyPage::selection: fillselection(on); break;
    case FamilyPage::totals: filltotals(on); break;
    case FamilyPage::weights: fillweights(on); break;
    }
}

// Without a family the edits are emptied and disabled. With a family that may not change they stay
// enabled but read-only, so the text can still be selected and copied.
void TFamiliesForm::fillname(const FamilyEnables& on)
{
    const bool any = families->isitem(family) && on.familylist;
    const std::array<std::pair<QLineEdit*, std::string>, 4> edits{
        {{NameEdit, any ? families->item(family).name : ""},
         {DescriptionEdit, any ? families->item(family).description : ""},
         {AuthorEdit, any ? families->item(family).author : ""},
         {DateEdit, any ? families->item(family).date : ""}}};
    for (const auto& [edit, text] : edits) {
        edit->setEnabled(any);
        edit->setReadOnly(!on.edits);
        settext(edit, text);
    }
    for (QWidget* w : {static_cast<QWidget*>(TodayButton), static_cast<QWidget*>(DefaultAuthorButton),
                       static_cast<QWidget*>(ForeignButton)})
        w->setEnabled(on.today);
    SelectFamilyCheckBox->setEnabled(on.selectfamily);
    NormalisationCheckBox->setEnabled(on.flags);
    WeightingCheckBox->setEnabled(on.flags);
    for (QWidget* w : {static_cast<QWidget*>(EqualWeightsCheckBox), static_cast<QWidget*>(UnitLabel),
                       static_cast<QWidget*>(UnitComboBox), static_cast<QWidget*>(NoYearCheckBox)})
        w->setEnabled(on.weightsoptions);
    // Takes the place of the family when there is none, so the flags below can be read without a
    // test for each. It has to outlive f, which may refer to it.
    const Tfamily none{};
    const Tfamily& f = any ? families->item(family) : none;
    setcheck(SelectFamilyCheckBox, any && familydata->currentfamily == family);
    setcheck(NormalisationCheckBox, f.withoutnormalisation != 0);
    setcheck(WeightingCheckBox, f.withoutweighting != 0);
    setcheck(EqualWeightsCheckBox, f.equalweights != 0);
    setcheck(NoYearCheckBox, f.noyear != 0);
    const QSignalBlocker quiet(UnitComboBox);
    // Units count from 1 and entries from 0. A unit below 1 shows the first entry and one beyond
    // the list the last: with 4 entries, unit 9 gives 8 and is held to 3. The upper bound cannot
    // drop below 0, because fillunits adds at least one entry.
    UnitComboBox->setCurrentIndex(any ? std::clamp(f.unit - 1, 0, UnitComboBox->count() - 1) : 0);
}

// Sets the marks of the list from row family of the selection matrix.
void TFamiliesForm::fillselection(const FamilyEnables& on)
{
    // Otherwise each mark set below would raise itemChanged, and the handler would walk the whole
    // half-filled list before change() turned it away.
    const QSignalBlocker quiet(SelectCheckListBox);
    for (int k = 0; k < SelectCheckListBox->count() && k < categories->count; ++k) {
        // The used part of the matrix can be smaller than the project, so both bounds are tested
        // before the element is read, and anything outside counts as not selected. k counts from 0
        // and the matrix from 1: k = 4 is category 5, which needs at least 5 used columns.
        const bool chosen = familydata->categoryselect.usedrows >= static_cast<std::uint32_t>(family) &&
                            familydata->categoryselect.usedcolumns > static_cast<std::uint32_t>(k) &&
                            familydata->categoryselect.getelement(static_cast<std::uint32_t>(family),
                                                                  static_cast<std::uint32_t>(k + 1));
        SelectCheckListBox->item(k)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    SelectCheckListBox->setEnabled(on.selection);
    SelectAllButton->setEnabled(on.selection);
    UnselectAllButton->setEnabled(on.selection);
}

// Puts a fresh table in the grid and keeps the current row where it can. Both tables share row, so
// switching between totals and weights stays on the same category.
void TFamiliesForm::showtable(StringGrid* grid, GridData table)
{
    // The heading is one of the RowCount rows. For 3 categories RowCount is 4, so row 3 stays and
    // row 5 goes back to 1. With the heading alone row is 1 as well, though no category stands
    // there; currentcategory then returns 0.
    if (table.RowCount() - 1 < row) row = 1;
    table.Row = row;
    table.Col = 1;
    const QSignalBlocker quiet(grid->selectionModel());
    grid->setData(std::move(table));
}

void TFamiliesForm::filltotals(const FamilyEnables& on)
{
    // "none" takes entry 0, which makes the entry number equal to the total set number.
    // TotalComboBoxChange depends on this and passes the entry on without adding 1.
    std::vector<std::string> sets{"none"};
    for (std::int32_t t = 1; t <= totals->count; ++t) sets.push_back(totals->getdisplayname(t));
    {
        const QSignalBlocker quiet(TotalComboBox);
        fillcombo(TotalComboBox, sets);
        // A set number beyond the list shows the last set, and one below 0 shows "none"; the
        // stored number is not altered.
        TotalComboBox->setCurrentIndex(std::clamp(families->item(family).totalset, 0, totals->count));
    }
    TotalLabel->setEnabled(on.totalset);
    TotalComboBox->setEnabled(on.totalset);
    showtable(CategoryTotalsStringGrid, categorytotalstable(family));
    // Asked again because showtable may just have set row back to 1, while on was worked out for
    // the row before that.
    const FamilyEnables now = familyenables(family, row);
    CategoryTotalsEditButton->setEnabled(now.totaledit);
    CategoryTotalsUnknownButton->setEnabled(now.totalundefined);
}

// Leaves its argument unused: each enable needed here is taken after showtable has settled row.
void TFamiliesForm::fillweights(const FamilyEnables&)
{
    showtable(CategoryWeightsStringGrid, categoryweightstable(family));
    const FamilyEnables now = familyenables(family, row);
    CategoryWeightsEditButton->setEnabled(now.weightedit);
    CategoryWeightsUnknownButton->setEnabled(now.weightundefined);
    SumLabel->setText(qt(weightsumtext(family)));
    AddTo1Button->setEnabled(now.addto);
    AddTo100Button->setEnabled(now.addto);
}

// Turns the current grid row into a category number. With categories 3, 5 and 8 selected, row 2
// gives 5 and row 4 gives 0. Category numbers start at 1, so 0 means that there is nothing to act
// on, and callers have to test for it.
std::int32_t TFamiliesForm::currentcategory() const
{
    const std::vector<std::int32_t> rows = selectedcategories(family);
    return row >= 1 && row <= static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)] : 0;
}

// The common route for an edit of the current family. The work runs only when the family exists
// and may change, but the refill follows either way: a click that was refused, or cancelled in a
// question asked by the work, is undone on the screen by showing the stored state again.
void TFamiliesForm::change(const std::function<void()>& work)
{
    if (m_filling) return;
    if (families->isitem(family) && editable()) work();
    FormClick();
}

// Asks only for the project's permission, not editable(): a lock on the family now shown does not
// stop a new one from being added.
void TFamiliesForm::AddItemButtonClick()
{
    if (!familieseditallowed()) return;
    family = newfamily();
    row = 1;
    // The tab is set before the refill, which fills only the page that shows.
    showpage(NameTabSheet);
    FormClick();
    // The made-up name is there to be typed over.
    NameEdit->setFocus();
    NameEdit->selectAll();
}

// A locked family can be copied, since the original is only read. Cancel in the dialog leaves
// before anything is touched, while OK makes the copy the current family.
void TFamiliesForm::CopyItemButtonClick()
{
    if (!familieseditallowed() || !families->isitem(family)) return;
    const std::optional<CopyItemOptions> options = askcopyitem(this, familycopypreset(family));
    if (!options) return;
    family = copyfamily(family, familycopy(*options));
    row = 1;
    showpage(NameTabSheet);
    FormClick();
    NameEdit->setFocus();
}

void TFamiliesForm::DeleteItemButtonClick()
{
    if (!families->isitem(family) || !editable()) return;
    // Stays -1 when the user answers the question in deletefamily with Cancel, and the family
    // shown then remains the same.
    std::int32_t next = -1;
    inprogress("Deleting item", [&] { next = deletefamily(family); });
    // A result of 0 means that no family is left; it is raised to 1, the number FormClick also
    // uses for an empty project.
    if (next >= 0) family = std::max(next, 1);
    FormClick();
}

// Stops at the last family instead of going round to the first. row is left alone, so the same
// table row stays current if the next family has that many categories.
void TFamiliesForm::NextItemButtonClick()
{
    if (family < families->count) ++family;
    FormClick();
}

void TFamiliesForm::PreviousItemButtonClick()
{
    if (family > 1) --family;
    FormClick();
}

void TFamiliesForm::ItemComboBoxChange(int entry)
{
    family = entry + 1;
    FormClick();
}

// When no later family begins with the letter, the number comes back unchanged and the refill
// shows the same family.
void TFamiliesForm::ItemComboBoxKeyPress(char key)
{
    family = nextfamilybyinitial(family, key);
    FormClick();
}

// Tests the project lock alone. With editable() in its place a locked family could never be
// unlocked, because the lock itself would refuse the click.
void TFamiliesForm::LockedCheckBoxClick()
{
    if (families->isitem(family) && familieseditallowed()) togglefamilylock(family);
    FormClick();
}

// The array must follow the order of FamilyText, whose value is the index: author is 2 and picks
// AuthorEdit. This runs for every typed character, not when the edit is left.
void TFamiliesForm::TextChange(FamilyText field)
{
    const std::array<QLineEdit*, 4> edits{NameEdit, DescriptionEdit, AuthorEdit, DateEdit};
    const std::string text = str(edits[static_cast<std::size_t>(field)]->text());
    change([&] { setfamilytext(family, field, text); });
}

void TFamiliesForm::TodayButtonClick()
{
    change([&] { setfamilytext(family, FamilyText::date, todaytext()); });
}

void TFamiliesForm::DefaultAuthorButtonClick()
{
    change([&] { setfamilytext(family, FamilyText::author, projectdata->defaultauthor); });
}

// Choosing the current family counts as a change here, so on a locked family the click does
// nothing and the box goes back.
void TFamiliesForm::SelectFamilyCheckBoxClick()
{
    const bool checked = SelectFamilyCheckBox->isChecked();
    change([&] { selectthisfamily(family, checked); });
}

// The result of the setter is not needed: after Cancel the flag is as it was, and the refill in
// change() resets the box from it. The other two flags that ask first work the same way.
void TFamiliesForm::NormalisationCheckBoxClick()
{
    const bool checked = NormalisationCheckBox->isChecked();
    change([&] { setwithoutnormalisation(family, checked); });
}

void TFamiliesForm::WeightingCheckBoxClick()
{
    const bool checked = WeightingCheckBox->isChecked();
    change([&] { setwithoutweighting(family, checked); });
}

void TFamiliesForm::EqualWeightsCheckBoxClick()
{
    const bool checked = EqualWeightsCheckBox->isChecked();
    change([&] { setequalweights(family, checked); });
}

void TFamiliesForm::NoYearCheckBoxClick()
{
    const bool checked = NoYearCheckBox->isChecked();
    change([&] { setnoyear(family, checked); });
}

// Adding a unit happens inside the work, so a family that may not change does not leave an extra
// unit behind.
void TFamiliesForm::UnitComboBoxChange(int entry)
{
    change([&] {
        std::int32_t unit = entry + 1;
        // With 3 units, entry 3 gives unit 4, which is past the count; one is appended, the count
        // becomes 4 and unit 4 is the new one. The combo is rebuilt here because a refill only
        // selects an entry and does not renew the list.
        if (unit > units->count) {   // "new unit ...": a unit is added and named
            units->insertitem(units->count + 1);
            unit = units->count;
            units->edititem(unit);
            fillunits();
        }
        setfamilyunit(family, unit);
    });
}

// One tick sends the marks of the whole list, not just the one that changed. Element k is category
// k + 1, in the order in which the constructor added the names.
void TFamiliesForm::SelectCheckListBoxClick()
{
    std::vector<bool> marks;
    for (int k = 0; k < SelectCheckListBox->count(); ++k)
        marks.push_back(SelectCheckListBox->item(k)->checkState() == Qt::Checked);
    change([&] { setcategoryselection(family, marks); });
}

void TFamiliesForm::SelectAllButtonClick()
{
    change([&] { selectallcategories(family, true); });
}

void TFamiliesForm::UnselectAllButtonClick()
{
    change([&] { selectallcategories(family, false); });
}

// The answer of settotalset is not used: if the user keeps the original totals, the refill sets
// the combo back to the stored set.
void TFamiliesForm::TotalComboBoxChange(int entry)
{
    if (!m_filling && families->isitem(family) && editable()) settotalset(family, entry);
    FormClick();
}

void TFamiliesForm::EditButtonClick(FamilyValue which)
{
    // The enables are checked here as well, because a double click in the grid arrives without
    // passing the button and its disabled state.
    const FamilyEnables on = familyenables(family, row);
    const std::int32_t c = currentcategory();
    if (c == 0 || !(which == FamilyValue::total ? on.totaledit : on.weightedit)) return;
    TEditValueAndUncertaintyForm editor(this);
    // Assigns only the ValueEditorFields part of the dialog and leaves its widgets and window
    // state alone. After OK the same part, now holding the user's input, is what storefamilyvalue
    // receives.
    static_cast<ValueEditorFields&>(editor) = familyvaluefields(family, which, c);
    editor.allowzero = true;   // 0 leaves the value undefined
    editor.FlowLabel->setText("Cat.");
    editor.setWindowTitle(qt(editor.caption));
    if (editor.exec() == QDialog::Accepted) storefamilyvalue(family, which, c, editor);
    FormClick();
}

// The category is settled before change() runs, whose refill may move row. The question to the
// user comes from undefinefamilyvalue, so it appears only for a family that may change.
void TFamiliesForm::UnknownButtonClick(FamilyValue which)
{
    const std::int32_t c = currentcategory();
    if (c == 0) return;
    change([&] { undefinefamilyvalue(family, which, c); });
}

void TFamiliesForm::AddToButtonClick(float target)
{
    change([&] { scaleweights(family, target); });
}

// A double click on the headings is ignored. Otherwise row is set first, since EditButtonClick
// takes its category from row and not from the grid.
void TFamiliesForm::griddoubleclick(StringGrid* grid, int, int gridrow)
{
    if (gridrow < 1) return;
    row = gridrow;
    EditButtonClick(grid == CategoryTotalsStringGrid ? FamilyValue::total : FamilyValue::weight);
}

// Passes the page that shows as well, which counts only when allpages is false.
void TFamiliesForm::outputitem(OutputSink& sink, bool allpages)
{
    if (families->isitem(family)) familyoutput(sink, family, allpages, activefamilypage());
}

void TFamiliesForm::PrintButtonClick()
{
    if (!families->isitem(family)) return;
    printwithpages(this, [this](OutputSink& sink, bool allpages) { outputitem(sink, allpages); });
}

// The form lives on the stack and exec returns when the window is closed, so start must not keep
// its reference. start runs before the window is shown and can still change the family, row or
// page. The values given are not checked here: the first FormClick clamps the family and asks
// whether the page can show it.
void openfamilieswindow(std::int32_t family, FamilyPage page, const std::function<void(TFamiliesForm&)>& start)
{
    TFamiliesForm form(mainwindow());
    form.family = family;
    form.row = 1;
    form.choosepage(page);
    if (start) start(form);
    form.exec();
}
