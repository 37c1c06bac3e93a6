/*
 * Shows the functional unit of the alternatives on one page and creates new alternatives on the
 * other. Choosing a unit rebuilds the check list and m_flows together, so row k of the list stands
 * for m_flows[k]; the Add step depends on that match. Bulk changes to the list run with its
 * signals blocked and end in one explicit recount, which also decides whether Add is enabled.
 * After adding, the overview page and the main form are refreshed from the model.
 */
#include "shell/functionalunitform.h"

#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "shell/alternativeselection.h"
#include "shell/kavlaform.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFunctionalUnitForm::TFunctionalUnitForm(QWidget* parent) : TZorForm(parent, "Functional unit")
{
    OverviewTabSheet = addpage("Overview");
    AddTabSheet = addpage("Add");
    AlternativesLabel = new QLabel;
    AlternativesStringGrid = resultgrid();
    // The buddy gives the grid the focus when the mnemonic in the label's text is pressed;
    // FormClick writes that text, ampersand included.
    AlternativesLabel->setBuddy(AlternativesStringGrid);
    CommunalityLabel = new QLabel;
    auto* overview = new QVBoxLayout(OverviewTabSheet);
    overview->addWidget(AlternativesLabel);
    overview->addWidget(AlternativesStringGrid, 1);
    overview->addWidget(CommunalityLabel);

    UnitComboBox = new QComboBox;
    ReferenceFlowsCheckListBox = new QListWidget;
    TotalLabel = new QLabel;
    SelectedLabel = new QLabel;
    SelectAllButton = button("Select all", "");
    UnselectAllButton = button("Unselect all", "");
    AmountEdit = new QLineEdit("1");
    AddButton = button("Add", "Add one alternative for every flow checked");
    auto* unitlabel = new QLabel("&Unit");
    unitlabel->setBuddy(UnitComboBox);
    auto* flowslabel = new QLabel("&Reference flows");
    flowslabel->setBuddy(ReferenceFlowsCheckListBox);
    auto* amountlabel = new QLabel("&Amount");
    amountlabel->setBuddy(AmountEdit);
    auto* left = new QVBoxLayout;
    left->addWidget(unitlabel);
    left->addWidget(UnitComboBox);
    left->addWidget(flowslabel);
    left->addWidget(ReferenceFlowsCheckListBox, 1);
    left->addWidget(TotalLabel);
    auto* right = new QVBoxLayout;
    right->addWidget(group("Selection", {SelectedLabel, SelectAllButton, UnselectAllButton}));
    right->addWidget(amountlabel);
    right->addWidget(AmountEdit);
    right->addWidget(AddButton);
    right->addStretch(1);
    auto* add = new QHBoxLayout(AddTabSheet);
    add->addLayout(left, 1);
    add->addLayout(right);

    // The activated signal comes from a user's choice and not from code that fills the box or sets
    // its index, which is why the constructor calls UnitComboBoxChange itself.
    connect(UnitComboBox, &QComboBox::activated, this, [this] { guarded([this] { UnitComboBoxChange(); }); });
    // Qt emits itemChanged for every change to an item, also one made by code, so loops over the
    // rows have to block the list's signals.
    connect(ReferenceFlowsCheckListBox, &QListWidget::itemChanged, this,
            [this] { guarded([this] { ReferenceFlowsCheckListBoxClickCheck(); }); });
    onclick(SelectAllButton, [this] { SelectAllButtonClick(); });
    onclick(UnselectAllButton, [this] { UnselectAllButtonClick(); });
    onclick(AddButton, [this] { AddButtonClick(); });

    buttonrow()->addWidget(closebutton());
    resize(640, 440);
    setformlayout(this, formlayout::dialog);
    showpage(OverviewTabSheet);
    // The first fill runs once all widgets exist: the overview first, then the units, then the
    // flows of the unit that the combo box shows.
    FormClick();
    std::vector<std::string> names;
    // Units are numbered from 1 and added without gaps, so combo index 0 is unit 1. Leaving a unit
    // out or sorting the names would break the index + 1 in UnitComboBoxChange.
    for (std::int32_t u = 1; u <= units->count; ++u) names.push_back(units->getdisplayname(u));
    fillcombo(UnitComboBox, names);
    UnitComboBoxChange();
}

// Rebuilds the overview from the model. functionalunittable also fills the common text through its
// argument, so it has to run before the communality caption is made.
void TFunctionalUnitForm::FormClick()
{
    std::string common;
    AlternativesStringGrid->setData(functionalunittable(common));
    formatgrid(AlternativesStringGrid, gridflag::fitwidths);
    AlternativesLabel->setText(qt("&Alternatives (" + std::to_string(alternatives->count) + "): "));
    CommunalityLabel->setText(qt(communalitycaption(common)));
}

void TFunctionalUnitForm::UnitComboBoxChange()
{
    m_flows = flowsofunit(UnitComboBox->currentIndex() + 1);
    {
        // An item made with the list as its parent is inserted at once, so setting its check state
        // would otherwise start a recount for each row while the list is half built.
        const QSignalBlocker quiet(ReferenceFlowsCheckListBox);
        ReferenceFlowsCheckListBox->clear();
        for (const std::int32_t e : m_flows) {
            auto* item = new QListWidgetItem(qt(economicflows->getdisplayname(e)), ReferenceFlowsCheckListBox);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Qt draws a check box only for an item that has a check state. Starting unchecked
            // also means that no choice carries over from the former unit.
            item->setCheckState(Qt::Unchecked);
        }
    }
    TotalLabel->setText(qt("Total: " + std::to_string(m_flows.size())));
    // With the signals blocked nothing has been counted yet; this call sets the selected number to
    // 0 and disables Add.
    ReferenceFlowsCheckListBoxClickCheck();
}

// Counts afresh from the rows instead of keeping a running number, so it is right after a single
// click as well as after a bulk change.
void TFunctionalUnitForm::ReferenceFlowsCheckListBoxClickCheck()
{
    int checked = 0;
    for (int k = 0; k < ReferenceFlowsCheckListBox->count(); ++k)
        if (ReferenceFlowsCheckListBox->item(k)->checkState() == Qt::Checked) ++checked;
    SelectedLabel->setText(qt("Selected: " + std::to_string(checked)));
    AddButton->setEnabled(checked > 0);
}

// One recount after the loop replaces one for each changed row: with 200 flows, unblocked signals
// would mean up to 200 recounts of 200 rows each.
void TFunctionalUnitForm::checkall(bool checked)
{
    {
        const QSignalBlocker quiet(ReferenceFlowsCheckListBox);
        for (int k = 0; k < ReferenceFlowsCheckListBox->count(); ++k)
            ReferenceFlowsCheckListBox->item(k)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    ReferenceFlowsCheckListBoxClickCheck();
}

void TFunctionalUnitForm::SelectAllButtonClick() { checkall(true); }

void TFunctionalUnitForm::UnselectAllButtonClick() { checkall(false); }

void TFunctionalUnitForm::AddButtonClick()
{
    // Raises the conversion error of a text that is not a number before anything is added.
    const float amount = strtonum(str(AmountEdit->text()));
    // Rows are translated to flow numbers through m_flows: with m_flows {4, 7, 9} and rows 0 and 2
    // checked, chosen becomes {4, 9}.
    std::vector<std::int32_t> chosen;
    for (int k = 0; k < ReferenceFlowsCheckListBox->count(); ++k)
        if (ReferenceFlowsCheckListBox->item(k)->checkState() == Qt::Checked)
            chosen.push_back(m_flows[static_cast<std::size_t>(k)]);
    addalternatives(chosen, amount);
    showpage(OverviewTabSheet);
    FormClick();
    // The main form is refreshed only if it exists; the pointer may be null.
    if (KAVLAForm != nullptr) KAVLAForm->FormClick();
}
