/*
 * Moves five wizards through their steps without any window. The window writes the user's choices
 * into inputs, asks page() what to show and calls next() or previous(), which change the step and
 * hand it to the wizard's arrive(). Step 0 is the shared welcome page, and some later steps have
 * no page but act as soon as they are reached. The item of a wizard is made only in the forward
 * move past its last page, while a new unit, compartment or nested flow is added to the project
 * when it is chosen.
 */
#include "editors/wizards.h"

#include "editors/smalldialogs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"

#include <algorithm>
#include <utility>

namespace {

using namespace wizardcontrol;

const char* const unittext = "Please select the unit in which the flow is to be specified (e.g., kg).";

// The entry chosen in a combo box of a simple list ending with its new-item entry.
template <class List> int chooseentry(List& list, int position)
{
    // Positions 0 to count - 1 are items, and position count is the new-item entry. With 3 items,
    // position 3 appends item 4, and 4 - 1 = 3 is its position in the refilled list.
    if (position == list.count) return appendnameditem(list) - 1;
    return position;
}

// +1 for a good, -1 for a waste: a product leaves its process, a treated waste enters it.
float functionalsign(std::int32_t flow) { return economicflows->item(flow).kind == 1 ? -1.0F : 1.0F; }

}  // namespace

WizardSteps::WizardSteps(std::string initialname) : m_initialname(std::move(initialname))
{
    // Read from the member, because the parameter was moved from. namepage later compares with the
    // same text to see whether the user changed it.
    inputs.name = m_initialname;
}

WizardPage WizardSteps::page() const
{
    if (step > 0) return laterpage();
    WizardPage welcome;
    // The form removes the '\r' before it shows the text.
    welcome.text = "Welcome!\n\r" + sentence();
    welcome.previousenabled = false;
    return welcome;
}

WizardEnd WizardSteps::next()
{
    // leave() runs while step still names the page being left; arrive() runs with the new step and
    // may change it again.
    leave();
    ++step;
    return arrive(true);
}

WizardEnd WizardSteps::previous()
{
    // The welcome page has nothing before it. Further on, arrive(false) tells a wizard that it is
    // going back, so that it makes no item; leave() is not called.
    if (step == 0) return WizardEnd::stay;
    --step;
    return arrive(false);
}

int WizardSteps::chooseunit(int position)
{
    // The stored position counts from 0, so the item number is one higher; the arrive methods add
    // that 1.
    inputs.unit = chooseentry(*units, position);
    return inputs.unit;
}

int WizardSteps::choosecompartment(int position)
{
    inputs.compartment = chooseentry(*compartments, position);
    return inputs.compartment;
}

WizardPage WizardSteps::namepage(const char* text) const
{
    // all_of is true for an empty text, so "" counts as blank just like "  ". A name with inner
    // spaces, such as "waste water", does not.
    const bool blank = std::all_of(inputs.name.begin(), inputs.name.end(), [](char c) { return c == ' ' || c == '\t'; });
    WizardPage page;
    page.text = text;
    page.controls = name;
    // The default text is refused too: "New process" left as it is keeps Next disabled.
    page.nextenabled = !blank && inputs.name != m_initialname;
    page.focus = name;
    return page;
}

// ---- new economic flow

NewEconomicFlowSteps::NewEconomicFlowSteps() : WizardSteps("New economic flow") {}

std::string NewEconomicFlowSteps::sentence() const
{
    return "This wizard will guide you in defining a new economic flow.";
}

WizardPage NewEconomicFlowSteps::laterpage() const
{
    WizardPage page;
    if (step == 1) {
        page.text = "Please select the kind of the flow: good or waste.";
        page.controls = flowtype;
        // With no radio button checked the type is -1; Next is then disabled and the focus goes to
        // the radio group instead.
        page.nextenabled = inputs.flowtype == 0 || inputs.flowtype == 1;
        page.focus = page.nextenabled ? 0 : flowtype;
    } else if (step == 2) {
        page = namepage(inputs.flowtype == 1 ? "Please enter a name for the new flow (e.g., waste water)."
                                             : "Please enter a name for the new flow (e.g., steel).");
    } else {
        page.text = unittext;
        page.controls = unit;
        page.next = "&Finish";
    }
    return page;
}

WizardEnd NewEconomicFlowSteps::arrive(bool forward)
{
    // Pages exist for steps 1 to 3, so step 4 is reached by Finish on the unit page.
    if (!forward || step < 4) return WizardEnd::stay;
    // Inserting at count + 1 appends, and count then points at the new flow: with 7 flows it goes
    // in at 8 and is read back as item(8).
    economicflows->insertitem(economicflows->count + 1);
    Teconomicflow& flow = economicflows->item(economicflows->count);
    flow.name = inputs.name;
    flow.kind = inputs.flowtype == 1 ? 1 : 0;
    // The unit is stored by its item number: position 0 in the list is unit 1.
    flow.unit = inputs.unit + 1;
    return WizardEnd::ok;
}

// ---- new environmental flow

NewEnvironmentalFlowSteps::NewEnvironmentalFlowSteps() : WizardSteps("New environmental flow") {}

std::string NewEnvironmentalFlowSteps::sentence() const
{
    return "This wizard will guide you in defining a new flow.";
}

WizardPage NewEnvironmentalFlowSteps::laterpage() const
{
    WizardPage page;
    if (step == 1) {
        page = namepage("Please enter a name for the new flow (e.g., CO2).");
    } else if (step == 2) {
        page.text = "Please select the emission compartment (e.g., air).";
        page.controls = compartment;
    } else {
        page.text = unittext;
        page.controls = unit;
        page.next = "&Finish";
    }
    return page;
}

WizardEnd NewEnvironmentalFlowSteps::arrive(bool forward)
{
    // Step 4 again follows the last page. The flow is appended and filled as in the economic
    // wizard, with a compartment in place of a kind.
    if (!forward || step < 4) return WizardEnd::stay;
    environmentalflows->insertitem(environmentalflows->count + 1);
    Tenvironmentalflow& flow = environmentalflows->item(environmentalflows->count);
    flow.name = inputs.name;
    flow.compartment = inputs.compartment + 1;
    flow.unit = inputs.unit + 1;
    return WizardEnd::ok;
}

// ---- select economic flow

SelectEconomicFlowSteps::SelectEconomicFlowSteps() = default;

std::string SelectEconomicFlowSteps::sentence() const
{
    return "This wizard will guide you in selecting an economic flow.";
}

WizardPage SelectEconomicFlowSteps::laterpage() const
{
    WizardPage page;
    page.text = "Please select the flow (e.g., steel).";
    page.controls = flow;
    // With no flow in the project there is nothing to choose: Next never reports flow 0.
    page.nextenabled = inputs.flow >= 0 && inputs.flow < economicflows->count;
    return page;
}

WizardEnd SelectEconomicFlowSteps::arrive(bool forward)
{
    // -1 marks an empty project. laterpage then keeps Next disabled, so step 2 and its result are
    // not reached.
    if (step == 1) inputs.flow = economicflows->count > 0 ? 0 : -1;   // the list is filled anew
    if (!forward || step < 2) return WizardEnd::stay;
    // Position 0 becomes flow 1, which leaves 0 free to mean that no flow was selected.
    selectedflow = inputs.flow + 1;
    return WizardEnd::ok;
}

// ---- new process

NewProcessSteps::NewProcessSteps(NestedWizard nested) : WizardSteps("New process"), m_nested(std::move(nested)) {}

std::string NewProcessSteps::sentence() const
{
    return "This wizard will guide you in defining a new process.";
}

WizardPage NewProcessSteps::laterpage() const
{
    WizardPage page;
    if (step == 1) {
        page = namepage("Please enter a name for the new process (e.g., steel production).");
    } else if (step == 2) {
        page.text = "Please enter the product of the process (e.g., steel).";
        page.controls = functionalflow;
    } else {
        // This is step 4. Step 3 has no page, as arrive() runs the nested wizard there.
        page.text = "This is the product of the new process.";
        page.controls = name;
        page.namereadonly = true;
        page.next = "&Finish";
    }
    return page;
}

void NewProcessSteps::leave()
{
    // The name is saved now because step 3 puts the product's name into inputs.name, to show it in
    // the same edit.
    if (step == 1) processname = inputs.name;
}

WizardEnd NewProcessSteps::arrive(bool forward)
{
    // Tested without looking at the direction: Previous from the product page comes through here
    // as well and asks for the flow again.
    if (step == 3) {
        const std::int32_t flow = m_nested ? m_nested(inputs.functionalflow == 0) : 0;
        // The nested wizard gives 0 when cancelled, and so does a missing callback. The upper
        // bound keeps a wrong number from reaching the flow list.
        if (flow < 1 || flow > economicflows->count) {
            step = 2;   // no product: the flow question again
            return WizardEnd::stay;
        }
        productflow = flow;
        inputs.name = economicflows->getdisplayname(flow);
        // Skips straight to the product page, so Next on step 2 ends at step 4 and Finish there
        // leads to step 5.
        step = 4;
        return WizardEnd::stay;
    }
    if (!forward || step < 5) return WizardEnd::stay;
    processes->insertitem(processes->count + 1);
    const std::int32_t p = processes->count;
    processes->item(p).name = processname;
    const auto row = static_cast<std::uint32_t>(productflow);
    const auto column = static_cast<std::uint32_t>(p);
    // The product is the row and the new process the column. For waste flow 3 and process 5,
    // element (3, 5) becomes -1; for a good it becomes 1.
    processdata->tmatrix.setelement(row, column, functionalsign(productflow));
    // The distribution, parameter and comment of the same cell are set as well, so that the new
    // coefficient starts without uncertainty or text.
    processdata->tmatrixdistr.setelement(row, column, 0);
    processdata->tmatrixinfo.setelement(row, column, 0);
    processdata->tmatrixcom.setelement(row, column, "");
    return WizardEnd::ok;
}

// ---- new alternative

NewAlternativeSteps::NewAlternativeSteps(NestedWizard nested) : m_nested(std::move(nested)) {}

std::string NewAlternativeSteps::sentence() const
{
    return "This wizard will guide you in defining a new alternative.";
}

WizardPage NewAlternativeSteps::laterpage() const
{
    WizardPage page;
    page.text = "Please enter the reference flow of the alternative (e.g., railway transport).";
    page.controls = functionalflow;
    return page;
}

WizardEnd NewAlternativeSteps::arrive(bool forward)
{
    // The only page is step 1, so the nested wizard runs at step 2, and only going forward.
    if (!forward || step < 2) return WizardEnd::stay;
    const std::int32_t flow = m_nested ? m_nested(inputs.functionalflow == 0) : 0;
    if (flow < 1 || flow > economicflows->count) {
        // No flow was chosen: the question is shown again and no alternative has been added yet.
        step = 1;
        return WizardEnd::stay;
    }
    referenceflow = flow;
    alternatives->insertitem(alternatives->count + 1);
    // The column is the alternative just appended. A good as reference flow, say number 4, gets 1
    // in row 4, and a waste gets -1.
    alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(flow),
                                        static_cast<std::uint32_t>(alternatives->count), functionalsign(flow));
    return WizardEnd::ok;
}
