// editors/editflow.h: the rules of the Edit flow dialog without its window: which controls show,
// when OK is allowed (no other flow of the same name and place, a price that is a number with
// the sign of the flow's kind), the waste keywords that ask before a good is stored, the printed
// lines, and the attribute values of a flow with their table.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

class Tstrvector;

// What the dialog shows for a flow of kind 'G' (economic) or 'E' (environmental).
struct EditFlowLayout {
    bool code = false;            // CodeLabel, CodeEdit
    bool cutoff = false;          // CutOffCheckBox, InfraCheckBox (economic flows)
    bool kind = false;            // the kind controls (economic flows)
    bool klass = false;           // KlassLabel, KlassComboBox (economic flows)
    bool region = false;
    bool compartment = false;     // environmental flows, also with details off
    bool placement = false;       // the group of region, class and compartment
    bool metainformation = false;
    bool id = false;              // IDLabel, IDEdit: never at the student level
    bool attributes = false;      // AttributesButton shown
    bool attributesenabled = false;
    bool financial = false;       // the price group
};
// `viewmode` 0 is the student level; the project options say whether prices show for each kind.
EditFlowLayout editflowlayout(char kind, bool details, std::uint8_t viewmode, bool clientedition,
                              bool financialeconomic, bool financialenvironmental, std::int32_t attributecount);

// The first flow of the same list, other than `index`, whose name equals `name` exactly and
// whose region (and, for environmental flows, compartment) is the one chosen; 0 when there is
// none. Kind and unit play no part.
std::int32_t findduplicateflow(char kind, std::int32_t index, const std::string& name, std::int32_t region,
                               std::int32_t compartment);

// Whether a price text may be stored: a number, and for an economic flow not negative for a
// good nor positive for a waste.
bool priceacceptable(const std::string& text, char kind, bool waste);

// What the dialog's controls hold when a rule is evaluated: 1-based items of the lists.
struct EditFlowInput {
    char kind = 'G';
    std::int32_t index = 0;
    std::string name;
    bool waste = false;
    std::int32_t region = 1;
    std::int32_t compartment = 1;
    std::string price;
    std::uint8_t viewmode = 0;    // at the student level no duplicate is looked for
};
// OK is enabled while neither the duplicate rule nor the price rule holds, both evaluated on
// what the controls hold now.
bool editflowokallowed(const EditFlowInput& input);

// The waste keywords found in the name (case-sensitive), once per keyword in list order: each
// asks "Are you sure that the flow is not a waste?" before a good is stored.
std::vector<std::string> matchingwastekeywords(const std::string& name, const Tstrvector& keywords);

// The attribute grid of flow `index` of kind 'G' or 'E': "Label", "Name", "Value", "Unit"; one
// row per attribute with its value and its unit per the flow's unit.
GridData attributestable(char kind, std::int32_t index);
// Stores value `attribute` of the flow. The allocation by an attribute reads these values, so the
// processes' stages are invalidated and the project marked modified.
void setattributevalue(char kind, std::int32_t index, std::int32_t attribute, float value);
float getattributevalue(char kind, std::int32_t index, std::int32_t attribute);
