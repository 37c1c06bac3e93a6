// shell/itemmanagercommands.h: the item manager's commands that change or read the lists, without
// a window: moving an item (by menu or by dragging its row), cleaning up unused items, removing
// quotation marks, the balance of a process and the Properties lines. Every command takes the
// item from the label of the grid row it works on, never from the row number.
#pragma once

#include "shell/itemkinds.h"
#include "shell/itemmanagerstate.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

// The item of a grid row, by its label; 0 for a row that is not an item row or whose label
// names no item of the kind.
std::int32_t itemofrow(const GridData& grid, ItemKind kind, int row);

// The position an item at `from` goes to by Move up, Move down, Move to top or Move to bottom
// (0 for another command).
std::int32_t movetarget(ImCommand command, std::int32_t from, std::int32_t count);

// Moves item `from` of the kind's list to position `to` under the progress message "Moving
// item" and marks the project modified. The fixed first item of units, stages, classes,
// compartments and regions stays first: a target of 1 becomes 2. Returns where the item went;
// 0 when nothing moved (a number outside the list, or the first item of such a list).
std::int32_t moveitemto(ItemKind kind, std::int32_t from, std::int32_t to);

// A dragged row: item `from` dropped where item `to` stood. Nothing moves when the drop would
// move the fixed first item of a simple list, or when the kind's edit permission is off.
// Returns where the item went, 0 when nothing moved.
std::int32_t dragitem(ItemKind kind, std::int32_t from, std::int32_t to);

// The items "Clean up unused items" would delete: those no user keeps, from the list's first
// purgeable item on (never the fixed first item of a simple list).
std::vector<std::int32_t> unuseditems(ItemKind kind);
// The question asked before: "Delete the 3 unused units?" (singular for one item).
std::string cleanupquestion(ItemKind kind, std::size_t count);
// Deletes those items under the kind's progress message, in one pass; marks the project
// modified when any went. Returns how many.
std::size_t cleanupunused(ItemKind kind);

// Removes one pair of enclosing double quotes from every name of the kind's list; marks the
// project modified when a name changed. Returns how many changed.
std::int32_t removequotationmarks(ItemKind kind);

// The four lines of "Properties": the row's label, the column's heading, the row's name and the
// cell's text.
std::vector<std::string> propertieslines(const GridData& grid, int col, int row);
