/*
 * Answers the Edit flow dialog's questions from plain arguments and the global flow lists, and
 * reads and writes a flow's attribute values. Kind 'E' selects the environmental list, any other
 * kind the economic one. The OK decision joins a search for another flow of the same identity with
 * a test of the price text. Flows, attributes and vector elements count from 1, which leaves 0
 * free to mean that no duplicate was found. Storing an attribute value changes the project at
 * once; the other functions leave the flows as they are.
 */
#include "editors/editflow.h"

#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/numvector.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"

namespace {

// The attribute values of a flow of either list.
Tnumvector& attributevalues(char kind, std::int32_t index)
{
    return kind == 'E' ? environmentalflows->item(index).attributevalues : economicflows->item(index).attributevalues;
}

}  // namespace

EditFlowLayout editflowlayout(char kind, bool details, std::uint8_t viewmode, bool clientedition,
                              bool financialeconomic, bool financialenvironmental, std::int32_t attributecount)
{
    const bool economic = kind != 'E';
    EditFlowLayout shown;
    shown.code = details;
    shown.cutoff = economic && details;
    shown.kind = economic;
    shown.klass = economic && details;
    shown.region = details;
    shown.compartment = !economic;
    // The group has to stay for an environmental flow with details off, because the compartment
    // inside it still shows then.
    shown.placement = details || !economic;
    shown.metainformation = details;
    shown.id = details && viewmode != 0;
    shown.attributes = details || clientedition;
    shown.attributesenabled = attributecount > 0;
    shown.financial = details && (economic ? financialeconomic : financialenvironmental);
    return shown;
}

std::int32_t findduplicateflow(char kind, std::int32_t index, const std::string& name, std::int32_t region,
                               std::int32_t compartment)
{
    if (kind == 'E') {
        for (std::int32_t i = 1; i <= environmentalflows->count; ++i) {
            const Tenvironmentalflow& flow = environmentalflows->items[i - 1];
            // Skipping index lets a flow keep its own name: flow 3 does not collide with itself,
            // while flow 5 with the same name and place gives 5.
            if (i != index && flow.name == name && flow.region == region && flow.compartment == compartment) return i;
        }
        return 0;
    }
    for (std::int32_t i = 1; i <= economicflows->count; ++i) {
        const Teconomicflow& flow = economicflows->items[i - 1];
        if (i != index && flow.name == name && flow.region == region) return i;
    }
    return 0;
}

bool priceacceptable(const std::string& text, char kind, bool waste)
{
    const std::optional<float> price = parse_num(text, DecimalSeparator);
    if (!price) return false;
    if (kind == 'E') return true;
    // Zero passes for both kinds; -2.5 is accepted for a waste and refused for a good.
    return waste ? *price <= 0 : *price >= 0;
}

bool editflowokallowed(const EditFlowInput& input)
{
    if (input.viewmode != 0 &&
        findduplicateflow(input.kind, input.index, input.name, input.region, input.compartment) != 0)
        return false;
    return priceacceptable(input.price, input.kind, input.waste);
}

std::vector<std::string> matchingwastekeywords(const std::string& name, const Tstrvector& keywords)
{
    std::vector<std::string> found;
    for (std::uint32_t k = 1; k <= keywords.length; ++k) {
        const std::string keyword = keywords.getelement(k);
        if (name.find(keyword) != std::string::npos) found.push_back(keyword);
    }
    return found;
}

GridData attributestable(char kind, std::int32_t index)
{
    const std::string flowunit =
        kind == 'E' ? environmentalflows->getunitname(index) : economicflows->getunitname(index);
    const Tnumvector& values = attributevalues(kind, index);
    // Row 0 holds the headings, so row a shows attribute a; the attributes window relies on this
    // to turn a selected row into an attribute number.
    GridData grid(4, attributes->count + 1);
    grid.Cells(0, 0) = "Label";
    grid.Cells(1, 0) = "Name";
    grid.namecols = 2;
    grid.Cells(2, 0) = "Value";
    grid.Cells(3, 0) = "Unit";
    for (std::int32_t a = 1; a <= attributes->count; ++a) {
        grid.Cells(0, a) = attributes->getlabel(a);
        grid.Cells(1, a) = attributes->getname(a);
        const auto k = static_cast<std::uint32_t>(a);
        // A flow's vector may be shorter than the attribute list; the values it lacks show as 0.
        grid.Cells(2, a) = extendedtostr(k <= values.length ? values.getelement(k) : 0);
        grid.Cells(3, a) = attributes->getunitname(a) + "/" + flowunit;
    }
    grid.setcolwidth(1, 200);
    return grid;
}

float getattributevalue(char kind, std::int32_t index, std::int32_t attribute)
{
    const Tnumvector& values = attributevalues(kind, index);
    const auto k = static_cast<std::uint32_t>(attribute);
    // A negative number turns into a very large unsigned one and fails the length test, so it
    // reads 0 too.
    return k >= 1 && k <= values.length ? static_cast<float>(values.getelement(k)) : 0.0F;
}

void setattributevalue(char kind, std::int32_t index, std::int32_t attribute, float value)
{
    attributes->item(attribute);   // a range error for a number that names no attribute
    Tnumvector& values = attributevalues(kind, index);
    const auto k = static_cast<std::uint32_t>(attribute);
    if (k > values.capacity) values.setcapacity(k);
    values.setelement(k, value);
    processes->invalidatecalculation();
    status->markmodified();
}
