/*
 * Gives the wizard step machines their windows. One form class holds the controls of all pages and
 * shows those that the current page names; the derived forms only supply a caption and a machine.
 * The data goes round in a circle: readinputs copies the controls into the machine, the machine
 * moves or judges the input, and FormClick shows the resulting page. Since FormClick itself begins
 * by reading the controls, anything the machine changed must be put back into them before it is
 * called. The functions at the end run a wizard modally and report its result.
 */
#include "editors/wizardsform.h"

#include "editors/smalldialogs.h"
#include "editors/smalldialogsform.h"
#include "model/flows.h"
#include "model/simplelists.h"
#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace {

using namespace wizardcontrol;

// The nested wizard of the process and alternative wizards: the two flow wizards.
NestedWizard flowwizards(QWidget* owner)
{
    // The economic flow wizard appends its flow at the end of the list, so after OK the count is
    // the number of the new flow. Cancel gives 0 in both cases.
    return [owner](bool newflow) -> std::int32_t {
        if (newflow) return runwizardneweconomicflow(owner) ? economicflows->count : 0;
        return runwizardselecteconomicflow(owner);
    };
}

}  // namespace

// Takes over the machine and creates the controls of every page at once; later steps only show or
// hide them.
TWizardForm::TWizardForm(QWidget* owner, const char* caption, std::unique_ptr<WizardSteps> steps)
    : TZorForm(owner, caption), m_steps(std::move(steps))
{
    WelcomeLabel = new QLabel("Welcome!");
    WelcomeLabel->setWordWrap(true);
    // Room for three lines of text, so that the controls below do not shift between short and
    // longer instructions.
    WelcomeLabel->setMinimumHeight(WelcomeLabel->fontMetrics().lineSpacing() * 3);
    FlowTypeButtons = new QButtonGroup(this);
    FlowTypeRadioGroup = radiogroup("Flow type",
                                    {"&Good (e.g., a product, a material, electricity, transport)",
                                     "&Waste (e.g., waste water, a used product)"},
                                    FlowTypeButtons);
    NameEdit = new QLineEdit;
    NameLabel = buddylabel("&Name", NameEdit);
    CompartmentComboBox = new QComboBox;
    CompartmentLabel = buddylabel("&Compartment", CompartmentComboBox);
    UnitComboBox = new QComboBox;
    UnitLabel = buddylabel("&Unit", UnitComboBox);
    FlowComboBox = new QComboBox;
    FlowComboBox->setMaxVisibleItems(20);
    FunctionalFlowButtons = new QButtonGroup(this);
    FunctionalFlowRadioGroup = radiogroup("Functional flow",
                                          {"&New flow (to be defined right now)",
                                           "&Existing flow (to be slected right now)"},
                                          FunctionalFlowButtons);
    body()->addWidget(WelcomeLabel);
    for (QWidget* w : std::initializer_list<QWidget*>{FlowTypeRadioGroup, NameLabel, NameEdit, CompartmentLabel,
                                                      CompartmentComboBox, UnitLabel, UnitComboBox, FlowComboBox,
                                                      FunctionalFlowRadioGroup})
        body()->addWidget(w);
    body()->addStretch(1);

    PreviousButton = button("< &Previous", "");
    NextButton = button("&Next >", "");
    CancelButton = new QPushButton;
    setstandardbutton(CancelButton, buttonrole::cancel);
    for (QPushButton* b : {PreviousButton, NextButton, CancelButton}) buttonrow()->addWidget(b);
    // Makes the Enter key press Next.
    NextButton->setDefault(true);
    onclick(NextButton, [this] { NextButtonClick(); });
    onclick(PreviousButton, [this] { PreviousButtonClick(); });
    // Any change can alter what the page allows, such as Next for a blank name, so the whole page
    // is evaluated again.
    const auto refresh = [this] { guarded([this] { FormClick(); }); };
    connect(FlowTypeButtons, &QButtonGroup::idClicked, this, refresh);
    connect(FunctionalFlowButtons, &QButtonGroup::idClicked, this, refresh);
    connect(NameEdit, &QLineEdit::textEdited, this, refresh);
    connect(FlowComboBox, &QComboBox::activated, this, refresh);
    // These two boxes have their own handlers, because their last entry adds an item and the list
    // must then be refilled.
    connect(UnitComboBox, &QComboBox::activated, this, [this] { guarded([this] { UnitComboBoxChange(); }); });
    connect(CompartmentComboBox, &QComboBox::activated, this,
            [this] { guarded([this] { CompartmentComboBoxChange(); }); });

    // Must come before FormClick, which starts by copying the edit into the machine; an empty edit
    // would wipe the initial name there.
    NameEdit->setText(qt(m_steps->inputs.name));
    FormClick();
    dialogsize(this, 420, 260);   // every page fits; the controls of the other pages are hidden
}

void TWizardForm::FormShow()
{
    if (!m_filled) {   // once: a window shown again keeps what was chosen
        // The lists end with a new-item entry. The machine's positions are set to 0 along with
        // them, because readinputs does not read these two boxes.
        fillcombo(UnitComboBox, newitementries(*units));
        fillcombo(CompartmentComboBox, newitementries(*compartments));
        m_steps->inputs.unit = 0;
        m_steps->inputs.compartment = 0;
        m_filled = true;
    }
    FormClick();
    NextButton->setFocus();
}

void TWizardForm::readinputs()
{
    WizardInputs& in = m_steps->inputs;
    // checkedId is -1 when no button is checked, which the machine takes as no choice.
    in.flowtype = FlowTypeButtons->checkedId();
    in.name = str(NameEdit->text());
    in.functionalflow = FunctionalFlowButtons->checkedId();
    // An empty box would report -1. Until the list is filled, the value the machine set on
    // reaching the step is kept.
    if (FlowComboBox->count() > 0) in.flow = FlowComboBox->currentIndex();
}

void TWizardForm::fillflows()
{
    std::vector<std::string> names;
    // Names go in by item number without gaps, so position 0 is flow 1 and the machine can convert
    // by adding 1.
    for (std::int32_t k = 1; k <= economicflows->count; ++k) names.push_back(economicflows->getdisplayname(k));
    fillcombo(FlowComboBox, names);
    setcurrent(FlowComboBox, m_steps->inputs.flow);
}

// Shows the page of the current step from the machine's answer and is the only place that sets
// visibility, button states and focus. It does not move the step, so it can be called after any
// change.
void TWizardForm::FormClick()
{
    readinputs();
    const WizardPage page = m_steps->page();
    // The welcome text contains "\n\r"; only the line feed is wanted in the label.
    WelcomeLabel->setText(qt(page.text).remove('\r'));
    const auto show = [&page](std::initializer_list<QWidget*> widgets, unsigned control) {
        // controls is a set of bits: a page with the value 2 has 2 & 2 != 0 for the name controls
        // and 2 & 4 == 0 for the unit controls.
        for (QWidget* w : widgets) w->setVisible((page.controls & control) != 0);
    };
    show({FlowTypeRadioGroup}, flowtype);
    show({NameLabel, NameEdit}, name);
    show({UnitLabel, UnitComboBox}, unit);
    show({CompartmentLabel, CompartmentComboBox}, compartment);
    show({FlowComboBox}, flow);
    show({FunctionalFlowRadioGroup}, functionalflow);
    // Filled only on the first refresh after reaching the page. Picking a flow also ends up here,
    // and there is no need to rebuild the list under the user's choice.
    if ((page.controls & flow) != 0 && m_flowpage != m_steps->step) {
        fillflows();   // filled anew each time the page is reached
        m_flowpage = m_steps->step;
    }
    NameEdit->setReadOnly(page.namereadonly);
    NextButton->setText(qt(page.next));
    NextButton->setEnabled(page.nextenabled);
    PreviousButton->setEnabled(page.previousenabled);
    // The constructor calls this before the window is shown; there is no focus to move then.
    if (!isVisible()) return;
    if (page.focus == name)
        NameEdit->setFocus();
    else if (page.focus == flowtype && FlowTypeButtons->buttons().size() > 0)
        FlowTypeButtons->buttons().front()->setFocus();
    else if (page.focus == 0 && NextButton->isEnabled())
        NextButton->setFocus();
}

void TWizardForm::NextButtonClick()
{
    // The machine decides on its inputs, so they are brought up to date before it moves.
    readinputs();
    if (m_steps->next() == WizardEnd::ok) {
        QDialog::accept();
        return;
    }
    // -1 matches no step, so the flow page fills its list anew when it comes up, including flows
    // added in the meantime.
    m_flowpage = -1;
    // The machine may have replaced the name, as the process wizard does with its product's name.
    // Without this line FormClick would read the old text back over it.
    NameEdit->setText(qt(m_steps->inputs.name));
    FormClick();
}

void TWizardForm::PreviousButtonClick()
{
    readinputs();
    // The result can be ignored: going back ends in stay for each of the wizards, so the window
    // remains open.
    m_steps->previous();
    m_flowpage = -1;
    NameEdit->setText(qt(m_steps->inputs.name));
    FormClick();
}

void TWizardForm::UnitComboBoxChange()
{
    // With 3 units, choosing position 3 adds a fourth. The list is then rebuilt with the new name
    // in it and position 3 selected, which is now the new unit and no longer the new-item entry.
    const int chosen = m_steps->chooseunit(UnitComboBox->currentIndex());
    fillcombo(UnitComboBox, newitementries(*units));
    setcurrent(UnitComboBox, chosen);
    FormClick();
}

void TWizardForm::CompartmentComboBoxChange()
{
    // Works as for units: the list is refilled even when an existing entry was chosen, and the
    // position from the machine is selected again.
    const int chosen = m_steps->choosecompartment(CompartmentComboBox->currentIndex());
    fillcombo(CompartmentComboBox, newitementries(*compartments));
    setcurrent(CompartmentComboBox, chosen);
    FormClick();
}

TWizardNewEconomicFlowForm::TWizardNewEconomicFlowForm(QWidget* owner)
    : TWizardForm(owner, "Wizard new economic flow", std::make_unique<NewEconomicFlowSteps>())
{
}

TWizardNewEnvironmentalFlowForm::TWizardNewEnvironmentalFlowForm(QWidget* owner)
    : TWizardForm(owner, "Wizard new environmental flow", std::make_unique<NewEnvironmentalFlowSteps>())
{
}

TWizardSelectEconomicFlowForm::TWizardSelectEconomicFlowForm(QWidget* owner)
    : TWizardForm(owner, "Wizard select economic flow", std::make_unique<SelectEconomicFlowSteps>())
{
}

std::int32_t TWizardSelectEconomicFlowForm::selectedflow()
{
    // The cast holds because this form's constructor always passes a SelectEconomicFlowSteps. The
    // number is 0 until the wizard has ended with OK.
    return static_cast<SelectEconomicFlowSteps&>(steps()).selectedflow;
}

// A callback from the caller takes the place of the two flow windows, so the product can be
// supplied without opening them. Otherwise they open with this form as owner.
TWizardNewProcessForm::TWizardNewProcessForm(QWidget* owner, NestedWizard nested)
    : TWizardForm(owner, "Wizard new process",
                  std::make_unique<NewProcessSteps>(nested ? std::move(nested) : flowwizards(this)))
{
}

// Chooses the source of the reference flow in the same way as the process wizard.
TWizardNewAlternativeForm::TWizardNewAlternativeForm(QWidget* owner, NestedWizard nested)
    : TWizardForm(owner, "Wizard new alternative",
                  std::make_unique<NewAlternativeSteps>(nested ? std::move(nested) : flowwizards(this)))
{
}

// True means that the flow has been appended as the last one, which flowwizards relies on to find
// its number.
bool runwizardneweconomicflow(QWidget* owner)
{
    TWizardNewEconomicFlowForm form(owner);
    return form.exec() == QDialog::Accepted;
}

bool runwizardnewenvironmentalflow(QWidget* owner)
{
    TWizardNewEnvironmentalFlowForm form(owner);
    return form.exec() == QDialog::Accepted;
}

// Gives the flow's number, counted from 1, or 0 after Cancel. The number is read while the form
// still exists, since it lives in the form's machine.
std::int32_t runwizardselecteconomicflow(QWidget* owner)
{
    TWizardSelectEconomicFlowForm form(owner);
    return form.exec() == QDialog::Accepted ? form.selectedflow() : 0;
}

// False means that no process was added; a flow defined in the nested wizard before the cancel
// stays in the project.
bool runwizardnewprocess(QWidget* owner)
{
    TWizardNewProcessForm form(owner);
    return form.exec() == QDialog::Accepted;
}

// After OK the new alternative is the last in the list and has its reference flow set.
bool runwizardnewalternative(QWidget* owner)
{
    TWizardNewAlternativeForm form(owner);
    return form.exec() == QDialog::Accepted;
}
