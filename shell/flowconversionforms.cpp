/*
 * Builds the dialogs that ask how flows are to be converted, and hands the answers back as plain
 * values. Each ask function creates its form on the stack, gives it what depends on the selected
 * flow, runs it modally and reads the widgets only after acceptance; a cancelled dialog gives an
 * empty optional. The constructors lay out widgets without knowing the flow, so texts and lists
 * that depend on the model are filled in FormShow. Radio button ids and combo positions carry the
 * answers, so the order of captions and entries is part of the contract with the callers.
 */
#include "shell/flowconversionforms.h"

#include "model/flowconversions.h"
#include "model/flows.h"
#include "shell/detail/okcancel.h"
#include "shell/mergeitems.h"
#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Called as the last step of the constructors, when the body is filled. The minimum size is
// cleared before the resize because Qt does not let resize go below a widget's minimum.
void dialoglayout(QWidget* form, int width, int height)
{
    form->setMinimumSize(0, 0);
    form->resize(width, height);
    setformlayout(form, formlayout::dialog);
}

// The two reconnect boxes, both checked, in their group.
QGroupBox* reconnectgroup(QCheckBox*& processes, QCheckBox*& industries)
{
    // Both pointers are references to the form's own members, so creating the boxes here also sets
    // the fields that the ask functions read after OK.
    processes = checkbox("Reconnect with &processes", true);
    industries = checkbox("Reconnect with &industries", true);
    return group("Reconnect", {processes, industries});
}

}  // namespace

// --- Convert waste

TConvertWasteForm::TConvertWasteForm(QWidget* owner) : TZorForm(owner, "Convert waste")
{
    PrefixEdit = new QLineEdit("Treatment of ");
    SuffixEdit = new QLineEdit;
    auto* fields = new QFormLayout;
    fields->addRow("&Prefix", PrefixEdit);
    fields->addRow("&Suffix", SuffixEdit);
    WastesButtons = new QButtonGroup(this);
    // The captions' order gives the ids used below: 0 for all wastes, 1 for the selected one.
    // Swapping the captions would reverse the answer of askconvertwaste.
    WastesRadioGroup = radiogroup("Wastes", {"&All wastes", "&Only selected waste"}, WastesButtons);
    body()->addLayout(fields);
    body()->addWidget(WastesRadioGroup);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    dialoglayout(this, 340, 220);
}

// When the selected flow is no waste, button 0 is checked and the group disabled. A disabled group
// keeps its checked button, so askconvertwaste then still reads id 0 and reports all wastes.
void TConvertWasteForm::preset(bool selectediswaste)
{
    WastesButtons->button(selectediswaste ? 1 : 0)->setChecked(true);
    WastesRadioGroup->setEnabled(selectediswaste);
}

// Without wastes there is nothing to convert, so a count of 0 disables OK and leaves Cancel as the
// way out.
void TConvertWasteForm::FormShow()
{
    const std::int32_t n = countwastes();
    WastesButtons->button(0)->setText(qt(allwastescaption(n)));
    OKButton->setEnabled(n > 0);
}

// The preset must come before exec, since the constructor checks neither radio button itself. Id 0
// becomes all = true, id 1 all = false; prefix and suffix are passed on as typed, empty texts
// included.
std::optional<WasteConversion> askconvertwaste(QWidget* owner, bool selectediswaste)
{
    TConvertWasteForm form(owner);
    form.preset(selectediswaste);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return WasteConversion{str(form.PrefixEdit->text()), str(form.SuffixEdit->text()), form.WastesButtons->checkedId() == 0};
}

// --- Convert economic flow

TConvertEconomicFlowForm::TConvertEconomicFlowForm(QWidget* owner) : TZorForm(owner, "Convert economic flow")
{
    OldFlowLabel = new QLabel;
    NewFlowLabel = new QLabel;
    CompartmentComboBox = new QComboBox;
    // The entries arrive only in FormShow, so the combo box is told to follow its contents in
    // width.
    CompartmentComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* fields = new QFormLayout;
    fields->addRow(OldFlowLabel);
    fields->addRow(NewFlowLabel);
    fields->addRow("&Comp.", CompartmentComboBox);
    ReconnectGroupBox = reconnectgroup(ProcessesCheckBox, IndustriesCheckBox);
    body()->addLayout(fields);
    body()->addWidget(ReconnectGroupBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    dialoglayout(this, 380, 220);
}

void TConvertEconomicFlowForm::FormShow()
{
    OldFlowLabel->setText(qt("Old flow: " + economicflows->getlabel(currentflow)));
    NewFlowLabel->setText(qt(newenvironmentalflowtext()));
    const QSignalBlocker quiet(CompartmentComboBox);
    // Entry order matters: askconverteconomic returns the bare index. With 4 compartments, indexes
    // 0 to 3 name them and index 4 is the entry for a new one.
    fillcombo(CompartmentComboBox, compartmententries());
    CompartmentComboBox->setCurrentIndex(0);
}

std::optional<FlowConversion> askconverteconomic(QWidget* owner, std::int32_t flow)
{
    TConvertEconomicFlowForm form(owner);
    // FormShow looks up the old flow's label through this field, so it has to be set before exec.
    form.currentflow = flow;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return FlowConversion{form.CompartmentComboBox->currentIndex(), form.ProcessesCheckBox->isChecked(),
                          form.IndustriesCheckBox->isChecked()};
}

// --- Convert environmental flow

TConvertEnvironmentalFlowForm::TConvertEnvironmentalFlowForm(QWidget* owner)
    : TZorForm(owner, "Convert environmental flow")
{
    OldFlowLabel = new QLabel;
    KindComboBox = combo({"Good", "Waste"});
    NewFlowLabel = new QLabel;
    auto* fields = new QFormLayout;
    fields->addRow(OldFlowLabel);
    fields->addRow("&Kind", KindComboBox);
    fields->addRow(NewFlowLabel);
    ReconnectGroupBox = reconnectgroup(ProcessesCheckBox, IndustriesCheckBox);
    body()->addLayout(fields);
    body()->addWidget(ReconnectGroupBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    {
        // Waste, index 1, is the starting kind. It is chosen before the signal is connected; the
        // label that depends on it is first written by FormShow.
        const QSignalBlocker quiet(KindComboBox);
        KindComboBox->setCurrentIndex(1);
    }
    connect(KindComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FormClick(); }); });
    dialoglayout(this, 380, 220);
}

void TConvertEnvironmentalFlowForm::FormShow()
{
    OldFlowLabel->setText(qt("Old flow: " + environmentalflows->getlabel(currentflow)));
    // Showing the dialog changes no index and so emits no signal; the new flow's label needs this
    // direct call.
    FormClick();
}

void TConvertEnvironmentalFlowForm::FormClick()
{
    // Index 0 gives kind 0 and whatever else kind 1. askconvertenvironmental uses the same
    // mapping, so the label shown and the value returned agree.
    NewFlowLabel->setText(qt(neweconomicflowtext(KindComboBox->currentIndex() == 0 ? 0 : 1)));
}

std::optional<FlowConversion> askconvertenvironmental(QWidget* owner, std::int32_t flow)
{
    TConvertEnvironmentalFlowForm form(owner);
    form.currentflow = flow;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return FlowConversion{form.KindComboBox->currentIndex() == 0 ? 0 : 1, form.ProcessesCheckBox->isChecked(),
                          form.IndustriesCheckBox->isChecked()};
}

// --- Monetarize flow

TMonetarizeEconomicFlowForm::TMonetarizeEconomicFlowForm(QWidget* owner) : TZorForm(owner, "Monetarize flow")
{
    FlowsButtons = new QButtonGroup(this);
    FlowsRadioGroup = radiogroup("Economic flows", {"&All economic flows", "&Only selected flow"}, FlowsButtons);
    FlowsButtons->button(1)->setChecked(true);
    body()->addWidget(FlowsRadioGroup);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    dialoglayout(this, 300, 160);
}

// A priced flow keeps the constructor's choice, button 1, with both options open. Otherwise the
// answer is fixed at button 0 and the group disabled.
void TMonetarizeEconomicFlowForm::preset(bool selectedpriced)
{
    if (selectedpriced) return;
    FlowsButtons->button(0)->setChecked(true);
    FlowsRadioGroup->setEnabled(false);
}

// An engaged optional holding false means the selected flow only, while an empty one means
// cancelled. Callers must test for a value before they look at the bool.
std::optional<bool> askmonetarize(QWidget* owner, bool selectedpriced)
{
    TMonetarizeEconomicFlowForm form(owner);
    form.preset(selectedpriced);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.FlowsButtons->checkedId() == 0;
}
