/*
 * Three modal dialogs that collect the choices for copying items or for replacing one that is
 * being deleted. Each is run by an ask function, which builds the form on the stack, sets its
 * inputs, calls exec and returns the choices, or nullopt unless OK closed it. Inputs must be set
 * before exec, because showing the form runs FormShow, which derives lists and enabled states from
 * them. The choices are read after exec, while the form and its widgets still exist.
 */
#include "shell/copyitemforms.h"

#include "shell/detail/okcancel.h"
#include "shell/itemcommands.h"
#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using detail::dialoglayout;

// A disabled box keeps its check mark in Qt, so both tests are needed: checked but disabled counts
// as false.
bool ticked(const QCheckBox* box) { return box->isEnabled() && box->isChecked(); }

}  // namespace

// --- Copy flow

TCopyFlowForm::TCopyFlowForm(QWidget* owner) : TZorForm(owner, "Copy flow")
{
    ProcessesCheckBox = checkbox("With &processes", false);
    CategoriesCheckBox = checkbox("With &categories", false);
    TotalsCheckBox = checkbox("With &totals", false);
    AlternativesCheckBox = checkbox("With &alternatives", false);
    IndustriesCheckBox = checkbox("With &industries", false);
    MetadataCheckBox = checkbox("With metadata", true);
    CopyLinksGroupBox = group("Copy links", {ProcessesCheckBox, CategoriesCheckBox, TotalsCheckBox, AlternativesCheckBox,
                                             IndustriesCheckBox, MetadataCheckBox});
    body()->addWidget(CopyLinksGroupBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    dialoglayout(this, 280, 260);
}

CopyFlowOptions TCopyFlowForm::options() const
{
    CopyFlowOptions o;
    o.processes = ticked(ProcessesCheckBox);
    o.categories = ticked(CategoriesCheckBox);
    o.totals = ticked(TotalsCheckBox);
    o.alternatives = ticked(AlternativesCheckBox);
    o.industries = ticked(IndustriesCheckBox);
    o.metadata = ticked(MetadataCheckBox);
    return o;
}

std::optional<CopyFlowOptions> askcopyflow(QWidget* owner, const std::string& caption, bool economic)
{
    TCopyFlowForm form(owner);
    form.setWindowTitle(qt(caption));
    // The kind of flow decides which links can be asked for. An economic flow gets alternatives
    // but no categories or totals, any other flow the reverse; a box disabled here comes back
    // false through ticked().
    form.CategoriesCheckBox->setEnabled(!economic);
    form.TotalsCheckBox->setEnabled(!economic);
    form.AlternativesCheckBox->setEnabled(economic);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.options();
}

// --- Reassign items

TReassignItemForm::TReassignItemForm(QWidget* owner) : TZorForm(owner, "Reassign items")
{
    Label = new QLabel;
    Label->setWordWrap(true);
    // The ids carry meaning throughout this form: 0 removes, 1 assigns. Changing the order of the
    // two captions would swap what accept() reads.
    RadioButtons = new QButtonGroup(this);
    RadioGroup = radiogroup("RadioGroup", {"&Remove these items", "&Assign other"}, RadioButtons);
    RadioButtons->button(1)->setChecked(true);
    ComboBox = new QComboBox;
    body()->addWidget(Label);
    body()->addWidget(RadioGroup);
    body()->addWidget(ComboBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    // idClicked comes from user clicks only, not from setChecked, which is why FormShow calls
    // RadioGroupClick itself.
    connect(RadioButtons, &QButtonGroup::idClicked, this, [this] { guarded([this] { RadioGroupClick(); }); });
    dialoglayout(this, 360, 220);
}

void TReassignItemForm::FormShow()
{
    // The caller must have set kind to a letter that has an ItemKind before the form is shown.
    const ItemKind list = *itemkindofletter(kind);
    Label->setText(qt(reassignlabel(list)));
    RadioButtons->button(1)->setText(qt(reassignassigncaption(list)));
    // m_choices and the names are filled in step, so a position in the box is also the index of
    // its item number. Clearing first keeps that true when the form is shown again.
    m_choices.clear();
    std::vector<std::string> names;
    for (auto& [number, name] : reassignchoices(list, item)) {
        m_choices.push_back(number);
        names.push_back(std::move(name));
    }
    fillcombo(ComboBox, names);
    // With nothing else of the kind left, the users can only go.
    RadioButtons->button(1)->setEnabled(!m_choices.empty());
    // Disabling a radio button does not uncheck it. Without this line "assign" would stay chosen
    // with an empty list, and accept() would refuse to close the dialog.
    if (m_choices.empty()) RadioButtons->button(0)->setChecked(true);
    RadioGroupClick();
}

void TReassignItemForm::RadioGroupClick() { ComboBox->setEnabled(RadioButtons->checkedId() == 1); }

// Overrides the dialog's accept, so OK leaves the form open while "assign" is chosen without a
// valid entry. Removing needs no entry.
void TReassignItemForm::accept()
{
    const int entry = ComboBox->currentIndex();
    const bool assign = RadioButtons->checkedId() == 1;
    if (assign && (entry < 0 || entry >= static_cast<int>(m_choices.size()))) return;
    // The position is turned into an item number: with choices 2 and 5, entry 1 gives 5. It must
    // be stored before the base accept closes the form, since askreassign reads it next.
    replacement = assign ? m_choices[static_cast<std::size_t>(entry)] : 0;
    TZorForm::accept();
}

std::optional<std::int32_t> askreassign(QWidget* owner, char kind, std::int32_t item)
{
    TReassignItemForm form(owner);
    form.kind = kind;
    form.item = item;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.replacement;
}

// --- Copy item

TCopyItemForm::TCopyItemForm(QWidget* owner) : TZorForm(owner, "Copy item")
{
    NameEdit = new QLineEdit;
    auto* namerow = new QFormLayout;
    namerow->addRow(qt("&Name"), NameEdit);
    body()->addLayout(namerow);
    CopyEnvironmentalFlowsCheckBox = checkbox("With environmental flows", false);
    CopyMetadataCheckBox = checkbox("With descriptive data", true);
    CopyFamiliesCheckBox = checkbox("With families", false);
    CopyAllocationCheckBox = checkbox("With allocation data", false);
    CopyCategoriesCheckBox = checkbox("With selection, totals and weights", false);
    CopyNonFunctionalEconomicFlowsCheckBox = checkbox("With non-functional flows", false);
    CopyFunctionalEconomicFlowsCheckBox = checkbox("With functional flows", false);
    WithClonedFunctionalEconomicFlowsCheckBox = checkbox("Clone functional flows", false);
    EconomicFlowsGroupBox =
        group("With economic flows", {CopyNonFunctionalEconomicFlowsCheckBox, CopyFunctionalEconomicFlowsCheckBox,
                                      WithClonedFunctionalEconomicFlowsCheckBox});
    CopyLinksGroupBox = group("Copy links", {EconomicFlowsGroupBox, CopyEnvironmentalFlowsCheckBox, CopyMetadataCheckBox,
                                             CopyFamiliesCheckBox, CopyAllocationCheckBox, CopyCategoriesCheckBox});
    body()->addWidget(CopyLinksGroupBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    onclick(CopyFunctionalEconomicFlowsCheckBox, [this] { CopyFunctionalEconomicFlowsCheckBoxClick(); });
    dialoglayout(this, 360, 380);
}

// The single table that ties options to boxes: preset() writes through it and options() reads
// through it, so the two cannot drift apart. A new option needs a row here and a larger array
// size; the order of rows does not matter.
std::array<std::pair<CopyBox CopyItemOptions::*, QCheckBox*>, 8> TCopyItemForm::boxes() const
{
    return {{{&CopyItemOptions::descriptive, CopyMetadataCheckBox},
             {&CopyItemOptions::functional, CopyFunctionalEconomicFlowsCheckBox},
             {&CopyItemOptions::clone, WithClonedFunctionalEconomicFlowsCheckBox},
             {&CopyItemOptions::nonfunctional, CopyNonFunctionalEconomicFlowsCheckBox},
             {&CopyItemOptions::environmental, CopyEnvironmentalFlowsCheckBox},
             {&CopyItemOptions::families, CopyFamiliesCheckBox},
             {&CopyItemOptions::allocation, CopyAllocationCheckBox},
             {&CopyItemOptions::selection, CopyCategoriesCheckBox}}};
}

void TCopyItemForm::preset(const CopyItemOptions& o)
{
    setWindowTitle(qt(o.caption));
    NameEdit->setText(qt(o.name));
    for (const auto& [field, box] : boxes()) {
        // Keeps handlers from running while only some of the boxes are set.
        const QSignalBlocker quiet(box);
        box->setEnabled((o.*field).enabled);
        // A disabled box is shown unchecked whatever the preset says: enabled false with checked
        // true comes back from options() as false and false.
        box->setChecked((o.*field).enabled && (o.*field).checked);
    }
}

CopyItemOptions TCopyItemForm::options() const
{
    CopyItemOptions o;
    o.caption = str(windowTitle());
    o.name = str(NameEdit->text());
    // Enabled is the state at this moment, not the preset one: the clone box reads as disabled
    // once functional flows are unticked.
    for (const auto& [field, box] : boxes()) o.*field = {box->isEnabled(), box->isChecked()};
    return o;
}

// Runs after preset(), so the clone box is enabled by the functional box alone, whatever its own
// preset was. Its check mark survives only if functional flows are ticked.
void TCopyItemForm::FormShow() { CopyFunctionalEconomicFlowsCheckBoxClick(); }

void TCopyItemForm::CopyFunctionalEconomicFlowsCheckBoxClick()
{
    const bool functional = ticked(CopyFunctionalEconomicFlowsCheckBox);
    WithClonedFunctionalEconomicFlowsCheckBox->setEnabled(functional);
    // The mark is cleared, not just greyed, so ticking functional flows again does not bring
    // cloning back.
    if (!functional) WithClonedFunctionalEconomicFlowsCheckBox->setChecked(false);
}

std::optional<CopyItemOptions> askcopyitem(QWidget* owner, const CopyItemOptions& preset)
{
    TCopyItemForm form(owner);
    form.preset(preset);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.options();
}
