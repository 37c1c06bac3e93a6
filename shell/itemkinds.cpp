/*
 * Answers questions about an item kind from two sources: the constant table for texts, letters and
 * rules, and the global lists, reached through withitemlist, for counts, item tests and lock
 * flags. A letter or tree text becomes a kind by searching the table; a kind then selects its row
 * directly by enum value. The list lookups read the live model, so the global lists must exist
 * before they are called.
 */
#include "shell/itemkinds.h"

#include "model/projectdata.h"

#include <cstring>

namespace {

using K = ItemKind;
using F = FilterList;
using T = TransformedRule;

// The texts as the window has always shown them, "Manage attrbutes" and the blank after
// "&Environmental flows " included.
constexpr std::array<ItemKindSpec, itemkindcount> table{{
    {K::economicflows, "GW", "Economic flows (&goods/wastes)", "Economic flows (&goods/wastes)", 'G',
     "Economic flows (G)", "Economic flows", "Manage economic flows", 15, F::klasses, "All classes", T::kept, true,
     false, "Cleaning up unused economic flows"},
    {K::environmentalflows, "E", "&Environmental flows ", "&Environmental flows", 'E', "Environmental flows (E)",
     "Environmental flows", "Manage environmental flows", 13, F::compartments, "All compartments", T::cleared,
     false, false, "Cleaning up unused environmental flows"},
    {K::units, "U", "&Units", "&Units", 'U', "Units (U)", "Units", "Manage units", 22, F::none, "All", T::cleared,
     false, true, "Cleaning up unused units"},
    {K::stages, "S", "&Stages", "&Stages", 'S', "Stages (S)", "Stages", "Manage stages", 20, F::none, "All",
     T::cleared, false, true, "Cleaning up unused stages"},
    {K::klasses, "K", "Classes (&k)", "Classes (&k)", 'K', "Classes (K)", "Classes", "Manage classes", 17, F::none,
     "All", T::cleared, false, true, "Cleaning up unused classes"},
    {K::compartments, "M", "Co&mpartments", "Co&mpartments", 'M', "Compartments (M)", "Compartments",
     "Manage compartments", 18, F::none, "All", T::cleared, false, true, "Cleaning up unused compartments"},
    {K::regions, "R", "&Regions", "&Regions", 'R', "Regions (R)", "Regions", "Manage regions", 19, F::none, "All",
     T::cleared, false, true, "Cleaning up unused regions"},
    {K::attributes, "B", "Attri&butes", "Attri&butes", 'B', "Attributes (B)", "Attributes", "Manage attrbutes", 23,
     F::none, "All", T::cleared, false, false, "Cleaning up unused attributes"},
    {K::alternatives, "A", "&Alternatives", "&Alternatives", 'A', "Alternatives (A)", "Alternatives",
     "Manage alternatives", 11, F::none, "All", T::kept, true, false, "Cleaning up unused alternatives"},
    {K::processes, "P", "&Processes", "&Processes", 'P', "Processes (P)", "Processes", "Manage processes", 10,
     F::stages, "All stages", T::kept, true, false, "Cleaning up unused processes"},
    {K::categories, "C", "&Categories", "&Categories", 'C', "Categories (C)", "Categories", "Manage categories", 12,
     F::none, "All", T::kept, true, false, "Cleaning up unused categories"},
    {K::families, "F", "&Families", "&Families", 'F', "Families (F)", "Families", "Manage families", 14, F::none,
     "All", T::cleared, false, false, "Cleaning up unused families"},
    {K::totals, "T", "&Totals", "&Totals", 'T', "Totals (T)", "Totals", "Manage totals", 21, F::none, "All",
     T::cleared, false, false, "Cleaning up unused totals"},
    {K::industries, "I", "&Industries", "&Industries", 'I', "Industries (I)", "Industries", "Manage industries", 16,
     F::stages, "All stages", T::untouched, false, false, "Cleaning up unused industries"},
}};

// Each kind has to stand here once. With one left out the array would still compile, its last
// place filled with value 0, which is economicflows: that kind would appear twice and the missing
// one not at all.
constexpr std::array<ItemKind, itemkindcount> tree{
    K::economicflows, K::environmentalflows, K::units,      K::stages,     K::klasses,
    K::compartments,  K::regions,            K::attributes, K::alternatives, K::processes,
    K::categories,    K::totals,             K::families,   K::industries};

}  // namespace

const std::array<ItemKindSpec, itemkindcount>& itemkindtable() { return table; }

// The enum value is the row index, so the table rows must follow the order of ItemKind: processes
// has value 9 and reads the tenth row. ItemKind::count lies past the last row, and at() throws
// std::out_of_range for it.
const ItemKindSpec& itemkindspec(ItemKind kind) { return table.at(static_cast<std::size_t>(kind)); }

std::optional<ItemKind> itemkindofletter(char letter)
{
    // strchr also finds the terminating zero of a string, so without this test '\0' would match
    // the first row and come back as economicflows.
    if (letter == '\0') return std::nullopt;
    for (const ItemKindSpec& spec : table)
        if (std::strchr(spec.letters, letter) != nullptr) return spec.kind;
    return std::nullopt;
}

// The whole text must match, case included: "Units" gives units, the hint text "Units (U)"
// nothing.
std::optional<ItemKind> itemkindoftreetext(const std::string& text)
{
    for (const ItemKindSpec& spec : table)
        if (text == spec.treetext) return spec.kind;
    return std::nullopt;
}

const std::array<ItemKind, itemkindcount>& treeorder() { return tree; }

std::int32_t itemcount(ItemKind kind)
{
    return withitemlist(kind, [](const auto& list) { return list.count; });
}

std::int32_t itemcapacity(ItemKind kind)
{
    return withitemlist(kind, [](const auto& list) { return list.capacity; });
}

bool isitemofkind(ItemKind kind, std::int32_t number)
{
    return withitemlist(kind, [number](const auto& list) { return list.isitem(number); });
}

bool editpermission(ItemKind kind)
{
    switch (kind) {
    case K::alternatives: return protection.editalternatives;
    case K::processes: return protection.editprocesses;
    case K::categories: return protection.editcategories;
    case K::families: return protection.editfamilies;
    case K::totals: return protection.edittotals;
    case K::industries: return protection.editindustries;
    // Flows, attributes and the simple lists get true without a look at the project lock.
    default: return true;
    }
}

bool itemlocked(ItemKind kind, std::int32_t number)
{
    return withitemlist(kind, [number](const auto& list) {
        // Decided at compile time for each list type: items without a locked field take the else
        // branch. The items[0] here is never evaluated, so an empty list does no harm. Items are
        // numbered from 1 but stored from 0, and isitem must come first, because number 0 would
        // turn into a huge index.
        if constexpr (requires { list.items[0].locked; })
            return list.isitem(number) && list.items[static_cast<std::size_t>(number - 1)].locked != 0;
        else
            return false;
    });
}
