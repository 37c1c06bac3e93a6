// shell/itemcommands.h: the item commands of the item manager without its window: which field or
// control an Edit opens on, the texts and choices of the Reassign items dialog, the question
// before "Remove these items", the report of Check all items and the standard items of Insert
// standard. The copies and deletions themselves are the model's (model/itemoperations.h).
//
// It also holds Print project's door to the item editor's writer, which stands above this
// library: the editor registers it, Print project calls `writeprojectitem`.
#pragma once

#include "shell/itemkinds.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class OutputSink;

// The kind's label letter ('G' for economic flows).
char kindletter(ItemKind kind);

// --- Edit: what the header of the grid's current column opens

// The field the flow dialog focuses for a column heading of the economic or environmental flows
// ("code", "kind", "region", "class", "unit", "price", "cut-off", "infra", "meta-information",
// "attributes", "compartment"; "name" for any other heading). Headings are compared by their
// first characters, case-sensitive.
std::string flowfieldofheading(ItemKind kind, const std::string& heading);

// The control or page of the item editor (or the families window) an Edit opens on.
enum class EditorTarget : std::uint8_t {
    name, code, unit, stage, region, locked, metainformation, costs,
    selectalternative, referencealternative,
    inflows, outflows, resources, emissions,
    allocation,   // the allocation window first, then the editor on the name
    categoryselection, categorytotals,   // the families window's pages
};
// For alternatives, processes, categories, totals, industries and families; `multifunctional`:
// the process has more than one functional flow ("Alloc" opens the allocation window only then).
EditorTarget editortarget(ItemKind kind, const std::string& heading, bool multifunctional);

// --- Delete of a simple list

// "Unit is in use. What to do with items that use it?" and "&Assign other unit".
std::string reassignlabel(ItemKind kind);
std::string reassignassigncaption(ItemKind kind);
// The items that may take the place of item `deleted`: every other item, as (number, display
// name), in list order. The deleted item itself is no replacement.
std::vector<std::pair<std::int32_t, std::string>> reassignchoices(ItemKind kind, std::int32_t deleted);
// The question before "&Remove these items" deletes the users: "Delete unit [U2] and the 3
// items that use it?"; empty when nothing else would go.
std::string removalquestion(ItemKind kind, std::int32_t item);

// --- Check all items

// The report of the kind: each heading, the finding lines "* " + display name below it, and
// "no problems" at the end when there is no finding. Duplicate flows are found through a hash
// on the fields that must match, so the whole list costs one pass.
std::vector<std::string> checkitems(ItemKind kind);

// --- Insert standard

// The names Insert standard writes into the kind's list (empty for a kind without any).
const std::vector<std::string>& standardnames(ItemKind kind);
// Appends the standard names to the kind's list through its insertitem, so that everything
// bound to the list (an attribute's value in every flow) grows with it. Returns how many.
std::int32_t insertstandarditems(ItemKind kind);

// --- Print project's writer of the items the item editor shows

using ProjectItemWriter = std::function<void(char kind, std::int32_t index, OutputSink& sink)>;
// Installs (empty: removes) the writer; returns the one before.
ProjectItemWriter setprojectitemwriter(ProjectItemWriter writer);
// Writes item `index` of kind 'A', 'P', 'I', 'T' or 'C' with all its pages; false, with nothing
// written, while no writer is installed.
bool writeprojectitem(char kind, std::int32_t index, OutputSink& sink);
