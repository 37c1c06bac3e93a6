// shell/mergeitems.h: what the Merge dialog and the flow conversion dialogs show, without a
// window: captions, the child's and the parent's describing lines, the conversion line of the
// exchange rate and whether OK may be pressed; the texts of the conversions. The merges and
// conversions themselves are the model's (model/merge.h, model/flowconversions.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The describing lines of one side of the Merge dialog; flows fill all of them, the simple
// kinds only the first three.
struct MergeSide {
    std::string display;   // the display name
    std::string item;      // the item label, "[G5]"
    std::string label;     // "Label: [G5]"
    std::string name;      // "Name: steel"
    std::string code;      // "Code: ..."
    std::string kind;      // "Kind: good" (economic flows) or "Compartment: air" (environmental)
    std::string unit;      // "Unit: kg"
    std::string region;    // "Region: ..."
};

struct MergeFlowsView {
    std::string caption;                 // "Merge economic flow [G5]"
    std::vector<std::string> parents;    // every item of the kind, display names in list order
    bool flows = false;                  // the code, kind, unit and region lines and the exchange rate show
    MergeSide child;
    MergeSide parent;
    float factor = 1;                    // read from the rate's text (flows)
    std::string conversion;              // "Conversion: 1 g [E2] = 0.001 kg [E1]"
    bool ok = false;                     // OK enabled
};

// The dialog for child and parent (item numbers) of kind 'G'/'W', 'E', 'U', 'S', 'K', 'M' or
// 'R', the exchange rate typed as `ratetext`. One unit of the child is `factor` units of the
// parent. OK stays disabled while the rate cannot be read or is not above 0 (flows) and while
// the parent is the child.
MergeFlowsView mergeflowsview(char kind, std::int32_t child, std::int32_t parent, const std::string& ratetext);

// --- the flow conversion dialogs

// "&All " + n + " wastes".
std::string allwastescaption(std::int32_t n);
// "New flow: [E" + (environmental flows + 1) + "]".
std::string newenvironmentalflowtext();
// "New flow: [W" / "[G" + (economic flows + 1) + "]" for a waste (kind 1) or a good.
std::string neweconomicflowtext(std::uint8_t kind);
// The compartment entries: every compartment's display name, then the new-compartment entry
// ("new compartment ...").
std::vector<std::string> compartmententries();
// "Monetarizing " + count + " economic flows".
std::string monetarizingmessage();
