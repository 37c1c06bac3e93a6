// shell/compareitems.h: the rows of "Compare items" (TCompareItemsForm) without the window: two
// items of one kind side by side, their descriptive fields with "=" or "<>", and their flows,
// attribute values, characterisation factors, totals or weights with both amounts, the sign
// between them and, with details, both uncertainties. Nothing here changes the project.
//
// Kinds are the letters of the item labels: A P I C T F U K S M R B, G and W (both the economic
// flows) and E.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

// The three pages of the window.
enum class ComparePage : std::uint8_t { name, economic, environmental };

// The window as a kind shows it: its caption and which of the two amount pages it offers, with
// their captions.
struct CompareLayout {
    std::string caption;                  // "Compare processes"
    bool economic = false;                // the second page
    std::string economiccaption;          // "Economic flows", "&Totals", "&Attributes"
    bool environmental = false;           // the third page
    std::string environmentalcaption;     // "Environmental flows", "&Weights", "&Characterization factors"
};
CompareLayout comparelayout(char kind);

// The display names of every item of the kind, in list order: the item-2 box, whose entry k - 1
// is item k (whatever the names look like), and the item-1 field.
std::vector<std::string> compareentries(char kind);

// "=" when equal, ">" when the first is greater, "<" when it is smaller.
std::string comparesign(float first, float second);

// The name page: "Field", "Value1", "Comparison", "Value2" and one row per field of the kind.
GridData comparenamepage(char kind, std::int32_t item1, std::int32_t item2);

// An amount page: one row per entry in which either item has a value other than 0, in the order
// of the entry lists (economic flows before industries). With details, pages that keep
// uncertainties add both distributions and their comparison. `labelwidth` is the width of the
// label column.
GridData compareamountpage(char kind, ComparePage page, std::int32_t item1, std::int32_t item2, bool details,
                           int labelwidth);
