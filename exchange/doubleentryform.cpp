/*
 * Shows one double-entry question as a modal window and brings the user's choice back. The
 * question travels in a DoubleEntryQuestion: setquestion copies it into the widgets, exec blocks
 * until the window closes, and takeanswer writes back only the action and the don't-ask-again
 * mark. The button ids must match the action numbers 0 to 2.
 */
#include "exchange/doubleentryform.h"

#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TDoubleEntryForm::TDoubleEntryForm(QWidget* parent) : TZorForm(parent, "Double entry")
{
    ItemLabel = new QLabel("Item");
    FlowLabel = new QLabel("Flow");
    ExistingLabel = new QLabel("Existing value");
    ImportedLabel = new QLabel("Imported value");
    ActionButtons = new QButtonGroup(this);
    ActionRadioGroup =
        radiogroup("Action", {"Use &existing value", "Use &imported value", "Use &net or total value"}, ActionButtons);
    NoRepeatCheckBox = checkbox("&Don't ask again", false);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    for (QLabel* label : {ItemLabel, FlowLabel, ExistingLabel, ImportedLabel}) lines->addWidget(label);
    body()->addLayout(lines);
    body()->addSpacing(8);
    body()->addWidget(ActionRadioGroup);
    body()->addWidget(NoRepeatCheckBox);
    body()->addStretch(1);
    buttonrow()->addStretch(1);
    buttonrow()->addWidget(closebutton());
    // An empty question puts placeholder texts in the lines. It has to follow the creation of the
    // labels, buttons and check box, which setquestion uses.
    setquestion({});
    setformlayout(this, formlayout::dialog);
}

void TDoubleEntryForm::setquestion(const DoubleEntryQuestion& question)
{
    ItemLabel->setText(qt(question.item.empty() ? "Item" : question.item));
    FlowLabel->setText(qt(question.flow.empty() ? "Flow" : question.flow));
    ExistingLabel->setText(qt(question.existing.empty() ? "Existing value" : question.existing));
    ImportedLabel->setText(qt(question.imported.empty() ? "Imported value" : question.imported));
    // An action out of range is brought to the nearest valid one, 7 to 2 and -1 to 0, because
    // button() returns null for an unknown id.
    ActionButtons->button(std::clamp(question.action, 0, 2))->setChecked(true);
    NoRepeatCheckBox->setChecked(question.norepeat);
    // As wide as the longest line, so that no name or value is cut; no wider than it needs.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void TDoubleEntryForm::takeanswer(DoubleEntryQuestion& question) const
{
    // checkedId() is -1 when no button is checked; that counts as 0, keeping the existing value.
    question.action = std::max(ActionButtons->checkedId(), 0);
    question.norepeat = NoRepeatCheckBox->isChecked();
}

void askdoubleentrywindow(DoubleEntryQuestion& question)
{
    // Null when no modal window is open; the main window is then the parent.
    QWidget* owner = QApplication::activeModalWidget();
    TDoubleEntryForm form(owner != nullptr ? owner : mainwindow());
    form.setquestion(question);
    // Closing the window in any way takes the action selected then.
    form.exec();
    form.takeanswer(question);
}
