/*
 * Asks the user for the two decisions a merge needs and hands them back as plain values. askmerge
 * sets kind and child on a modal form; FormShow fills the parent list and calls FormClick, which
 * rebuilds the view through mergeflowsview. FormClick also runs on a new parent or rate text, so
 * parent and factor hold the state last shown. askadjustvalue fills its form from a collision,
 * runs it and turns the way it was left into a FactorAnswer.
 */
#include "shell/mergeforms.h"

#include "model/categories.h"
#include "model/flows.h"
#include "shell/detail/okcancel.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QLineEdit* readonlybox()
{
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    return box;
}

// The describing lines of one side, stacked in a group.
QGroupBox* sidegroup(const char* title, QWidget* top, std::array<QLabel*, 6>& labels)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(top);
    // The labels are stored through the reference into the form's own array, where showside finds
    // them later; the group box owns them through its layout.
    for (QLabel*& label : labels) {
        label = new QLabel;
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return box;
}

// Pairs the strings with the labels by position, so the order of `lines` fixes what each label
// shows. Only indexes 0 and 1, label and name, stay visible for the simple kinds, whose other
// strings are empty.
void showside(const std::array<QLabel*, 6>& labels, const MergeSide& side, bool flows)
{
    const std::array<const std::string*, 6> lines{&side.label, &side.name, &side.code, &side.kind, &side.unit, &side.region};
    for (std::size_t k = 0; k < labels.size(); ++k) {
        labels[k]->setText(qt(*lines[k]));
        labels[k]->setVisible(k < 2 || flows);
    }
}

}  // namespace

// --- Merge flows

TMergeFlowsForm::TMergeFlowsForm(QWidget* owner) : TZorForm(owner, "Merge")
{
    ChildEdit = readonlybox();
    ParentComboBox = new QComboBox;
    ParentComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* sides = new QHBoxLayout;
    sides->addWidget(sidegroup("Child", ChildEdit, ChildLabels), 1);
    sides->addWidget(sidegroup("Parent", ParentComboBox, ParentLabels), 1);
    body()->addLayout(sides);
    // The text is set before the signals are connected below, so FormClick does not run while the
    // caller has yet to set kind and child.
    ValueEdit = new QLineEdit("1");
    ConversionLabel = new QLabel;
    ExchangeRateGroupBox = group("Exchange rate", {ValueEdit, ConversionLabel});
    body()->addWidget(ExchangeRateGroupBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    connect(ParentComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FormClick(); }); });
    connect(ValueEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { FormClick(); }); });
    setMinimumSize(0, 0);
    resize(560, 340);
    setformlayout(this, formlayout::dialog);
}

void TMergeFlowsForm::FormShow()
{
    // The child stands in as its own parent here, because only the caption and the list of parents
    // are taken from this view.
    const MergeFlowsView view = mergeflowsview(kind, child, child, str(ValueEdit->text()));
    setWindowTitle(qt(view.caption));
    {
        const QSignalBlocker quiet(ParentComboBox);   // filling the list is no choice
        fillcombo(ParentComboBox, view.parents);
        // Item numbers start at 1 and list indexes at 0, so child 5 selects index 4. Starting on
        // the child itself keeps OK disabled until another parent is chosen.
        ParentComboBox->setCurrentIndex(child - 1);
    }
    ParentComboBox->setFocus();
    // The combo box was silent while it was filled, so this call sets the labels, the conversion
    // line and OK for the first time.
    FormClick();
}

void TMergeFlowsForm::FormClick()
{
    parent = ParentComboBox->currentIndex() + 1;
    const MergeFlowsView view = mergeflowsview(kind, child, parent, str(ValueEdit->text()));
    ChildEdit->setText(qt(view.child.display));
    showside(ChildLabels, view.child, view.flows);
    showside(ParentLabels, view.parent, view.flows);
    ExchangeRateGroupBox->setVisible(view.flows);
    ConversionLabel->setText(qt(view.conversion));
    // A rate that cannot be read leaves the view's factor at 1, but the same view then disables
    // OK.
    factor = view.factor;
    OKButton->setEnabled(view.ok);
}

std::optional<MergeChoice> askmerge(QWidget* owner, char kind, std::int32_t child)
{
    TMergeFlowsForm form(owner);
    // FormShow reads kind and child, so both must be set before exec.
    form.kind = kind;
    form.child = child;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return MergeChoice{form.parent, form.factor};
}

// --- Adjust value

TAdjustValueForm::TAdjustValueForm(QWidget* owner) : TZorForm(owner, "Adjust value")
{
    auto* heading = new QLabel("Parent and child data do not match");
    ParentFlowEdit = readonlybox();
    ParentValueEdit = readonlybox();
    ChildFlowEdit = readonlybox();
    ChildValueEdit = readonlybox();
    CategoryEdit = readonlybox();
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel("Parent"), 0, 0);
    boxes->addWidget(ParentFlowEdit, 0, 1);
    boxes->addWidget(ParentValueEdit, 0, 2);
    boxes->addWidget(new QLabel("Child"), 1, 0);
    boxes->addWidget(ChildFlowEdit, 1, 1);
    boxes->addWidget(ChildValueEdit, 1, 2);
    boxes->addWidget(new QLabel("Category"), 2, 0);
    boxes->addWidget(CategoryEdit, 2, 1, 1, 2);
    boxes->setColumnStretch(1, 3);
    boxes->setColumnStretch(2, 1);
    ActionButtons = new QButtonGroup(this);
    // The order of the texts matters: answer() adds 1 to the id of the checked button to get a
    // FactorChoice, so the buttons and that enumeration have to change together.
    ActionRadioGroup =
        radiogroup("Action", {"Use &parent's value", "Use &child's values", "Use &largest value"}, ActionButtons);
    DoNotAskCheckBox = checkbox("&Do not ask again", false);
    body()->addWidget(heading);
    body()->addLayout(boxes);
    body()->addWidget(ActionRadioGroup);
    body()->addWidget(DoNotAskCheckBox);
    buttonrow()->addWidget(closebutton());
    // The flag is read after exec has returned, so it does not matter in which order this and
    // other handlers of the click run.
    connect(CloseButton, &QPushButton::clicked, this, [this] { m_closed = true; });
    setMinimumSize(0, 0);
    resize(520, 300);
    setformlayout(this, formlayout::dialog);
}

void TAdjustValueForm::preset(const FactorCollision& collision)
{
    ParentFlowEdit->setText(qt(environmentalflows->getdisplayname(collision.parentflow)));
    ChildFlowEdit->setText(qt(environmentalflows->getdisplayname(collision.childflow)));
    CategoryEdit->setText(qt(categories->getdisplayname(collision.category)));
    ParentValueEdit->setText(qt(numtostr(collision.parentvalue)));
    ChildValueEdit->setText(qt(extendedtostr(collision.childvalue)));
}

FactorAnswer TAdjustValueForm::answer() const
{
    // Leaving in any other way also drops the check box: the answer says false for it even when it
    // was ticked.
    if (!m_closed) return {FactorChoice::parent, false};
    // The ids 0, 1 and 2 become the values 1, 2 and 3; "Use largest value" has id 2 and so gives
    // 3.
    return {static_cast<FactorChoice>(ActionButtons->checkedId() + 1), DoNotAskCheckBox->isChecked()};
}

FactorAnswer askadjustvalue(QWidget* owner, const FactorCollision& collision)
{
    TAdjustValueForm form(owner);
    form.preset(collision);
    // The result of exec is not needed, since answer() goes by m_closed.
    form.exec();
    return form.answer();
}
