// editors/wizards.h: the five wizards as step machines without their windows. A machine holds
// the step and what the user set in the controls, says what the page of the step shows, moves
// on Next and Previous, and on its last step appends the item it makes. The process and
// alternative wizards ask for their product or reference flow through a nested wizard, given
// to them as a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The controls a page shows besides the instruction text and the buttons.
namespace wizardcontrol {
inline constexpr unsigned flowtype = 1;         // "Flow type": good or waste
inline constexpr unsigned name = 2;             // NameLabel and NameEdit
inline constexpr unsigned unit = 4;             // UnitLabel and UnitComboBox
inline constexpr unsigned compartment = 8;      // CompartmentLabel and CompartmentComboBox
inline constexpr unsigned flow = 16;            // FlowComboBox
inline constexpr unsigned functionalflow = 32;  // "Functional flow": new or existing
}  // namespace wizardcontrol

struct WizardPage {
    std::string text;                  // WelcomeLabel
    unsigned controls = 0;             // bits of wizardcontrol
    std::string next = "&Next >";      // or "&Finish"
    bool nextenabled = true;
    bool previousenabled = true;
    unsigned focus = 0;                // the control focused; 0 the Next button
    bool namereadonly = false;
};

// What the controls hold; positions count from 0 (entry k stands for item k + 1).
struct WizardInputs {
    int flowtype = 0;          // 0 good, 1 waste, -1 none selected
    std::string name;
    int unit = 0;
    int compartment = 0;
    int flow = 0;              // -1 none
    int functionalflow = 0;    // 0 a new flow, 1 an existing flow
};

enum class WizardEnd : std::uint8_t {
    stay,   // a page is shown
    ok,     // the item is made: the window closes with OK
};

// The nested wizard of the process and alternative wizards: a new economic flow (true) or the
// choice of an existing one (false); the flow's number, 0 when it was cancelled.
using NestedWizard = std::function<std::int32_t(bool newflow)>;

class WizardSteps {
public:
    virtual ~WizardSteps() = default;

    int step = 0;
    WizardInputs inputs;

    // The page of the current step.
    WizardPage page() const;
    // Next: the step advances; a step without a page of its own runs at once (the nested
    // wizard, or the item made). `ok` when the item was made.
    WizardEnd next();
    // Previous: the step goes back, and a step without a page runs again.
    WizardEnd previous();

    // The unit or compartment entry chosen; the last entry ("new unit ...") appends an item and
    // lets the user name it. Returns the position now chosen.
    int chooseunit(int position);
    int choosecompartment(int position);

protected:
    explicit WizardSteps(std::string initialname = {});
    virtual std::string sentence() const = 0;       // of the welcome page
    virtual WizardPage laterpage() const = 0;       // of steps 1 and up
    // The step was reached; forward: by Next.
    virtual WizardEnd arrive(bool /*forward*/) { return WizardEnd::stay; }
    // Next was pressed, before the step advances.
    virtual void leave() {}
    // The page that asks for a name: Next while the name is not blank and differs from the
    // text the edit starts with.
    WizardPage namepage(const char* text) const;

private:
    std::string m_initialname;
};

class NewEconomicFlowSteps final : public WizardSteps {
public:
    NewEconomicFlowSteps();

protected:
    std::string sentence() const override;
    WizardPage laterpage() const override;
    WizardEnd arrive(bool forward) override;
};

class NewEnvironmentalFlowSteps final : public WizardSteps {
public:
    NewEnvironmentalFlowSteps();

protected:
    std::string sentence() const override;
    WizardPage laterpage() const override;
    WizardEnd arrive(bool forward) override;
};

class SelectEconomicFlowSteps final : public WizardSteps {
public:
    SelectEconomicFlowSteps();
    std::int32_t selectedflow = 0;   // the result once the wizard ended with OK

protected:
    std::string sentence() const override;
    WizardPage laterpage() const override;
    WizardEnd arrive(bool forward) override;
};

// The process and alternative wizards: a flow question answered by the nested wizard.
class NewProcessSteps final : public WizardSteps {
public:
    explicit NewProcessSteps(NestedWizard nested);
    std::string processname;
    std::int32_t productflow = 0;

protected:
    std::string sentence() const override;
    WizardPage laterpage() const override;
    WizardEnd arrive(bool forward) override;
    void leave() override;

private:
    NestedWizard m_nested;
};

class NewAlternativeSteps final : public WizardSteps {
public:
    explicit NewAlternativeSteps(NestedWizard nested);
    std::int32_t referenceflow = 0;

protected:
    std::string sentence() const override;
    WizardPage laterpage() const override;
    WizardEnd arrive(bool forward) override;

private:
    NestedWizard m_nested;
};
