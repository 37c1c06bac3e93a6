// editors/wizardsform.h: the five wizard windows ("Wizard new economic flow", "Wizard new
// environmental flow", "Wizard select economic flow", "Wizard new process", "Wizard new
// alternative") on one base that shows the page of its step machine (editors/wizards.h). A
// wizard that ends with OK has appended its item; the run... functions are what callers use.
#pragma once

#include "editors/wizards.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TWizardForm : public TZorForm {
    Q_OBJECT
public:
    QLabel* WelcomeLabel;
    QGroupBox* FlowTypeRadioGroup;
    QButtonGroup* FlowTypeButtons;          // 0 good, 1 waste
    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QLabel* CompartmentLabel;
    QComboBox* CompartmentComboBox;
    QLabel* UnitLabel;
    QComboBox* UnitComboBox;
    QComboBox* FlowComboBox;
    QGroupBox* FunctionalFlowRadioGroup;
    QButtonGroup* FunctionalFlowButtons;    // 0 new flow, 1 existing flow
    QPushButton* PreviousButton;
    QPushButton* NextButton;
    QPushButton* CancelButton;

    WizardSteps& steps() { return *m_steps; }

    // Shows the page of the current step (the window's click, the radio groups and the name
    // edit come here too, so that Next follows what they hold).
    void FormClick() override;
    void NextButtonClick();
    void PreviousButtonClick();
    void UnitComboBoxChange();
    void CompartmentComboBoxChange();
    // Fills the unit and compartment lists, then shows the page.
    void FormShow() override;

protected:
    TWizardForm(QWidget* owner, const char* caption, std::unique_ptr<WizardSteps> steps);

private:
    // The controls' contents into the machine, before it is asked.
    void readinputs();
    void fillflows();

    std::unique_ptr<WizardSteps> m_steps;
    int m_flowpage = -1;   // the step whose flow list was filled last
    bool m_filled = false;  // the unit and compartment lists
};

class TWizardNewEconomicFlowForm final : public TWizardForm {
    Q_OBJECT
public:
    explicit TWizardNewEconomicFlowForm(QWidget* owner = nullptr);
};

class TWizardNewEnvironmentalFlowForm final : public TWizardForm {
    Q_OBJECT
public:
    explicit TWizardNewEnvironmentalFlowForm(QWidget* owner = nullptr);
};

class TWizardSelectEconomicFlowForm final : public TWizardForm {
    Q_OBJECT
public:
    explicit TWizardSelectEconomicFlowForm(QWidget* owner = nullptr);
    std::int32_t selectedflow();
};

class TWizardNewProcessForm final : public TWizardForm {
    Q_OBJECT
public:
    // `nested` defaults to the two flow wizards, owned by this window.
    explicit TWizardNewProcessForm(QWidget* owner = nullptr, NestedWizard nested = {});
};

class TWizardNewAlternativeForm final : public TWizardForm {
    Q_OBJECT
public:
    explicit TWizardNewAlternativeForm(QWidget* owner = nullptr, NestedWizard nested = {});
};

// Each shows its wizard modally. true (or the flow chosen): it ended with OK and its item is
// the last of its list; false (0): cancelled, nothing of its own appended.
bool runwizardneweconomicflow(QWidget* owner);
bool runwizardnewenvironmentalflow(QWidget* owner);
std::int32_t runwizardselecteconomicflow(QWidget* owner);
bool runwizardnewprocess(QWidget* owner);
bool runwizardnewalternative(QWidget* owner);
