// calc/familyselection.cpp
#include "calc/familyselection.h"

#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/imagelist.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user choose one of the project's families or none, and stores the choice in
// familydata->currentfamily, counted from 1, with 0 for none. The constructor fills the list and
// shows the present choice; from then on the check box decides through FormClick whether the list
// can be used. The choice is written only in OKButtonClick, which a double-click on an enabled
// list reaches too.
TSelectFamilyForm::TSelectFamilyForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select family"));
    setwindowimage(this, 14);
    FamilyLabel = new QLabel(QStringLiteral("&Family"), this);
    FamilyListBox = new QListWidget(this);
    FamilyLabel->setBuddy(FamilyListBox);
    NoFamilyCheckBox = new QCheckBox(QStringLiteral("&No family"), this);
    OKButton = new QPushButton(this);
    CancelButton = new QPushButton(this);
    setstandardbutton(OKButton, buttonrole::ok);
    setstandardbutton(CancelButton, buttonrole::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NoFamilyCheckBox);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FamilyLabel);
    layout->addWidget(FamilyListBox, 1);
    layout->addLayout(buttons);
    resize(360, 300);
    setformlayout(this, formlayout::child);

    // Families count from 1 and list rows from 0, so family 3 stands in row 2. Without families
    // the list stays empty.
    for (std::int32_t f = 1; families != nullptr && f <= families->count; ++f)
        FamilyListBox->addItem(qt(families->getdisplayname(f)));
    const std::int32_t current = familydata != nullptr ? familydata->currentfamily : 0;
    // A number beyond the list, such as 4 with three families, is shown as no family.
    if (current != 0 && current <= FamilyListBox->count())
        FamilyListBox->setCurrentRow(current - 1);
    else
        NoFamilyCheckBox->setChecked(true);
    // setChecked does not emit clicked, so the state of the list has to be set by hand here.
    FormClick();

    connect(NoFamilyCheckBox, &QCheckBox::clicked, this, &TSelectFamilyForm::NoFamilyCheckBoxClick);
    // setstandardbutton makes OK accept; the choice is stored first.
    disconnect(OKButton, &QPushButton::clicked, nullptr, nullptr);
    connect(OKButton, &QPushButton::clicked, this, &TSelectFamilyForm::OKButtonClick);
    connect(FamilyListBox, &QListWidget::itemDoubleClicked, this, &TSelectFamilyForm::FamilyListBoxDblClick);
}

void TSelectFamilyForm::FormClick()
{
    // An empty list stays disabled even with the box unchecked.
    FamilyListBox->setEnabled(!NoFamilyCheckBox->isChecked() && FamilyListBox->count() > 0);
}

void TSelectFamilyForm::NoFamilyCheckBoxClick()
{
    FormClick();
    if (!NoFamilyCheckBox->isChecked() && FamilyListBox->count() > 0) {
        FamilyListBox->setFocus();
        // Gives OK a row to store; an earlier selection is replaced by the first family.
        FamilyListBox->setCurrentRow(0);
    }
}

void TSelectFamilyForm::OKButtonClick()
{
    // With no row selected currentRow is -1, which gives 0, the same as no family.
    familydata->currentfamily = NoFamilyCheckBox->isChecked() ? 0 : FamilyListBox->currentRow() + 1;
    // Runs on every OK, even when the same family was chosen again.
    families->invalidatecalculation();
    status->markmodified();
    accept();
}

void TSelectFamilyForm::FamilyListBoxDblClick()
{
    if (FamilyListBox->isEnabled()) OKButtonClick();
}
