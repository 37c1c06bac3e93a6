/*
 * Runs the item manager's three process conversions from the dialog to the finished result. Each
 * handler takes the manager's selected process, lets a modal dialog choose between all processes
 * and that one, and calls the model's function for the choice. The dialogs convert nothing
 * themselves: they hold the choice, and the rescale dialog also works out the present and target
 * values that the handler reads after OK. Cancel returns before the model is touched. After a
 * conversion the handlers mark the project modified and refresh the manager.
 */
#include "shell/processconversionsform.h"

#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processconversions.h"
#include "model/processes.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "shell/detail/okcancel.h"
#include "shell/manageitemsform.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The common end of the handlers, reached only after an accepted dialog. Marking comes before the
// refresh, so whatever the manager redraws already sees the modified status.
void changed(TManageItemsForm& form)
{
    status->markmodified();
    form.FormClick();
}

// Puts a line break between entries and none at the end: "a" and "b" give "a\nb". An empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

void converttoindustry(TManageItemsForm& form)
{
    // The manager may be showing another kind of item, whose number would mean nothing as a
    // process; 0 then stands for no process.
    const std::int32_t selected = form.kind() == ItemKind::processes ? form.selecteditem() : 0;
    TConvertProcessForm dialog(&form);
    if (selected == 0) {
        // The constructor has checked button 1, so button 0 is checked before the other is
        // disabled. Otherwise the disabled choice would stay the checked one and lead to a
        // conversion of process 0.
        dialog.ProcessesButtons->button(0)->setChecked(true);
        dialog.ProcessesButtons->button(1)->setEnabled(false);
    }
    if (dialog.exec() != QDialog::Accepted) return;
    ConversionReport report;
    if (dialog.ProcessesButtons->checkedId() == 0) {
        ProgressTask progress("Converting " + std::to_string(processes->count) + " processes");
        progress->showcancel();
        report = convertallprocesses(&*progress);
        // The task is finished before any warning is shown, so the message does not come up while
        // the progress is still running.
        progress.finish();
    } else {
        report = convertprocess(selected);
    }
    // One message for all that could not be converted, not one per process.
    if (!report.warnings.empty()) showwarning(joined(report.warnings));
    // Runs whether or not there were warnings, since other processes may have been converted.
    changed(form);
}

void allocate(TManageItemsForm& form)
{
    TAllocateProcessForm dialog(&form);
    // Must be set before exec: FormShow reads it to choose the first button and to decide whether
    // there is a choice at all.
    dialog.process = form.kind() == ItemKind::processes ? form.selecteditem() : 0;
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.ProcessesButtons->checkedId() == 0) {
        // Counts the eligible processes, as the dialog's first button does, and not the whole
        // list.
        ProgressTask progress("Allocating " + std::to_string(counteligibleprocesses()) + " processes");
        progress->showcancel();
        allocateallprocesses(&*progress);
        progress.finish();
    } else {
        allocateoneprocess(dialog.process);
    }
    changed(form);
}

void rescale(TManageItemsForm& form)
{
    TRescaleProcessesForm dialog(&form);
    dialog.process = form.kind() == ItemKind::processes ? form.selecteditem() : 0;
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.ProcessesButtons->checkedId() == 0) {
        ProgressTask progress("Rescaling " + std::to_string(processes->count) + " processes");
        progress->showcancel();
        // For all processes only the target goes to the model; the dialog has tested it against a
        // present value of 1.
        rescaleallprocesses(dialog.targetvalue, &*progress);
        progress.finish();
    } else {
        // Both values are needed here: the amount the chosen flow has now and the amount it is to
        // get.
        rescaleoneprocess(dialog.process, dialog.currentvalue, dialog.targetvalue);
    }
    changed(form);
}

}  // namespace

// --- Convert process

TConvertProcessForm::TConvertProcessForm(QWidget* owner) : TZorForm(owner, "Convert process")
{
    ProcessesButtons = new QButtonGroup(this);
    ProcessesRadioGroup = radiogroup("Processes", {"&All processes", "&Only selected process"}, ProcessesButtons);
    ProcessesButtons->button(1)->setChecked(true);
    body()->addWidget(ProcessesRadioGroup);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    detail::dialoglayout(this, 280, 150);
}

// --- Allocate process

TAllocateProcessForm::TAllocateProcessForm(QWidget* owner) : TZorForm(owner, "Allocate process")
{
    // No button is checked here, because the right default depends on the process, which the
    // caller sets after construction.
    ProcessesButtons = new QButtonGroup(this);
    ProcessesRadioGroup =
        radiogroup("Processes", {"&All multi-functional processes", "Only &selected process"}, ProcessesButtons);
    body()->addWidget(ProcessesRadioGroup);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    detail::dialoglayout(this, 300, 150);
}

void TAllocateProcessForm::FormShow()
{
    const std::int32_t n = counteligibleprocesses();
    ProcessesButtons->button(0)->setText(qt("&All " + std::to_string(n) + " multi-functional processes"));
    // The test for an existing item comes first, so allocationeligible is not asked about process
    // 0 or a number that names no process.
    const bool eligible = processes->isitem(process) && allocationeligible(process);
    ProcessesButtons->button(eligible ? 1 : 0)->setChecked(true);
    // With an ineligible process the whole group is disabled while button 0 is checked, so OK can
    // only mean all of them.
    ProcessesRadioGroup->setEnabled(eligible);
    OKButton->setEnabled(n > 0);
}

// --- Rescale processes

TRescaleProcessesForm::TRescaleProcessesForm(QWidget* owner) : TZorForm(owner, "Rescale processes")
{
    ProcessesButtons = new QButtonGroup(this);
    ProcessesRadioGroup =
        radiogroup("Processes", {"&All mono-functional processes", "&Only selected process"}, ProcessesButtons);
    ProcessesButtons->button(1)->setChecked(true);
    ValueEdit = new QLineEdit;
    FlowComboBox = new QComboBox;
    FlowGroupBox = group("Flow", {FlowComboBox});
    auto* value = new QFormLayout;
    value->addRow(qt("&Value"), ValueEdit);
    body()->addWidget(ProcessesRadioGroup);
    body()->addLayout(value);
    body()->addWidget(FlowGroupBox);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    detail::dialoglayout(this, 380, 240);
    // idClicked reports user clicks only, so code that checks a button must call the handler
    // itself, as FormShow does.
    connect(ProcessesButtons, &QButtonGroup::idClicked, this, [this] { guarded([this] { ProcessesRadioGroupClick(); }); });
    connect(FlowComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FlowComboBoxChange(); }); });
    connect(ValueEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { ValueEditChange(); }); });
}

void TRescaleProcessesForm::FormShow()
{
    // Without a selected process only all of them can be rescaled.
    if (!processes->isitem(process)) {
        ProcessesButtons->button(0)->setChecked(true);
        ProcessesButtons->button(1)->setEnabled(false);
    }
    ProcessesRadioGroupClick();
}

void TRescaleProcessesForm::ProcessesRadioGroupClick()
{
    const bool selected = ProcessesButtons->checkedId() == 1;
    FlowGroupBox->setVisible(selected);
    if (!selected) {
        currentvalue = 1;
        ValueEdit->setText(qt("1"));
        // Needed although textChanged is connected: setting a text equal to the old one sends no
        // signal, and the check must be repeated against the new currentvalue.
        ValueEditChange();
        return;
    }
    // Kept in the order of the names below, so a list index is also an index into m_flows.
    m_flows = rescaleflows(process);
    std::vector<std::string> names;
    for (std::int32_t e : m_flows) names.push_back(economicflows->getfullname(e));
    const std::int32_t start = rescalestartflow(process);
    {
        // Filling the list would otherwise call FlowComboBoxChange for passing entries; it is
        // called once, after the start flow is chosen.
        const QSignalBlocker quiet(FlowComboBox);
        fillcombo(FlowComboBox, names);
        for (std::size_t k = 0; k < m_flows.size(); ++k)
            if (m_flows[k] == start) FlowComboBox->setCurrentIndex(static_cast<int>(k));
    }
    FlowComboBoxChange();
}

void TRescaleProcessesForm::FlowComboBoxChange()
{
    const int entry = FlowComboBox->currentIndex();
    // Stays 0 when the list is empty and the index is -1, so no amount of an earlier flow remains.
    currentvalue = 0;
    if (entry >= 0 && entry < static_cast<int>(m_flows.size()))
        currentvalue = processdata->tmatrix.getelement(static_cast<std::uint32_t>(m_flows[static_cast<std::size_t>(entry)]),
                                                       static_cast<std::uint32_t>(process));
    ValueEdit->setText(qt(numtostrfull(static_cast<float>(currentvalue))));
    ValueEditChange();
}

void TRescaleProcessesForm::ValueEditChange()
{
    bool valid = false;
    try {
        // Text that is no number throws before the assignment, so targetvalue keeps its last
        // value; OK is then disabled, and the handler does not get to use it.
        targetvalue = strtonum(str(ValueEdit->text()));
        valid = rescaletargetvalid(currentvalue, targetvalue);
    } catch (const EConvertError&) {
        valid = false;
    }
    OKButton->setEnabled(valid);
}

void installprocessconversions()
{
    setitemmanagerhook(ImCommand::converttoindustry, converttoindustry);
    setitemmanagerhook(ImCommand::allocate, allocate);
    setitemmanagerhook(ImCommand::rescale, rescale);
}
