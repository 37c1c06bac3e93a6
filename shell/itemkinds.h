// shell/itemkinds.h: the fourteen kinds of item the item manager lists, in one table that every
// part of the manager reads: label letters, list, View entry, tree text, title, icon, filter and
// whether the kind has a transformed view; and one visitor that reaches the list of a kind.
#pragma once

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// In the order of the View menu.
enum class ItemKind : std::uint8_t {
    economicflows, environmentalflows, units, stages, klasses, compartments, regions, attributes,
    alternatives, processes, categories, families, totals, industries, count
};
inline constexpr std::size_t itemkindcount = static_cast<std::size_t>(ItemKind::count);

// What fills the filter box: "All" alone, or its first entry and the display names of a list.
enum class FilterList : std::uint8_t { none, klasses, compartments, stages };

// What a kind switch does to the Transformed box.
enum class TransformedRule : std::uint8_t {
    kept,       // enabled, its checked state kept
    cleared,    // unchecked and disabled
    untouched,  // left as it is
};

struct ItemKindSpec {
    ItemKind kind;
    const char* letters;        // label letters: "GW" for economic flows
    const char* viewcaption;    // the View entry as designed
    const char* basecaption;    // the View entry as every refresh sets it again
    char shortcut;              // the View entry's key
    const char* hint;           // of the kind's tool button
    const char* treetext;       // node of the navigation tree
    const char* title;          // window title
    int icon;                   // index in the main window's image list
    FilterList filter;
    const char* filterall;      // entry 0 of the filter box
    TransformedRule transformed;
    bool hastransformedview;    // economic flows, alternatives, processes, categories
    bool simple;                // units, stages, classes, compartments, regions: item 1 is "-"
    const char* cleanupmessage; // progress message of "Clean up unused items"
};

const std::array<ItemKindSpec, itemkindcount>& itemkindtable();
const ItemKindSpec& itemkindspec(ItemKind kind);

// The kind of a label letter (G and W both economic flows); nothing for a letter of no kind.
std::optional<ItemKind> itemkindofletter(char letter);
// The kind whose tree node reads `text`; nothing for the root or an unknown text.
std::optional<ItemKind> itemkindoftreetext(const std::string& text);
// The tree nodes in the tree's order (which differs from the View menu's: totals before
// families).
const std::array<ItemKind, itemkindcount>& treeorder();

// Runs f with the list of the kind (the global object, which must exist); returns what f returns.
template <class F>
decltype(auto) withitemlist(ItemKind kind, F&& f)
{
    switch (kind) {
    case ItemKind::economicflows: return f(*economicflows);
    case ItemKind::environmentalflows: return f(*environmentalflows);
    case ItemKind::units: return f(*units);
    case ItemKind::stages: return f(*stages);
    case ItemKind::klasses: return f(*klasses);
    case ItemKind::compartments: return f(*compartments);
    case ItemKind::regions: return f(*regions);
    case ItemKind::attributes: return f(*attributes);
    case ItemKind::alternatives: return f(*alternatives);
    case ItemKind::processes: return f(*processes);
    case ItemKind::categories: return f(*categories);
    case ItemKind::families: return f(*families);
    case ItemKind::totals: return f(*totals);
    case ItemKind::industries:
    case ItemKind::count: break;
    }
    return f(*industries);
}

std::int32_t itemcount(ItemKind kind);
std::int32_t itemcapacity(ItemKind kind);
// Whether the number names an item of the kind's list now.
bool isitemofkind(ItemKind kind, std::int32_t number);

// The edit permission of the project lock for a main kind; true for flows and simple lists.
bool editpermission(ItemKind kind);
// The Locked flag of item `number` of a main kind; false for other kinds or numbers.
bool itemlocked(ItemKind kind, std::int32_t number);
