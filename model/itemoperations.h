// model/itemoperations.h: the operations that copy or delete one item of a list as a whole,
// with everything that hangs on it (its rows and columns in the data matrices, its
// meta-information, the allocation stores of the processes it touches). They are the model's
// side of the item manager's and the item editor's Copy and Delete, and of the later commands
// that merge and convert items; windows only choose the options and ask the questions.
//
// Every copy is appended at the end of its list; the copy's number is returned. Item kinds are
// the letters of the item labels: 'G' (or 'W') economic flows, 'E' environmental flows, 'A'
// alternatives, 'P' processes, 'C' categories, 'T' totals, 'I' industries, 'F' families and the
// simple lists 'U' units, 'S' stages, 'K' classes, 'M' compartments, 'R' regions, 'B'
// attributes. The operations invalidate what they change but leave marking the project
// modified to their callers, which mark it also when a dialog was cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- keeping a process's allocation in step with its economic entries

// The one routine to call after the entry of economic flow e in process p was written: `before`
// is the value the entry had and `functionalbefore` the process's functional flows counted
// before the write. A new entry joins the allocation stores, a cleared one leaves them, a
// reversed sign is settled by the functional counts before and after; any other change of a
// partitioned process's amount recomputes the factors its basis derives from the amounts.
void economicentrychanged(std::int32_t e, std::int32_t p, float before, std::int32_t functionalbefore);

// --- copying flows and simple items

// The boxes of the copy flow dialog.
struct CopyFlowOptions {
    bool processes = false;
    bool categories = false;     // environmental flows only
    bool totals = false;         // environmental flows only
    bool alternatives = false;   // economic flows only
    bool industries = false;
    bool metadata = true;
};

// "Copy of " + the name; with metadata the code, kind, class, unit and region, cut-off state 1
// (in the system) and a copy of the meta-information record of the flow's format (an ELCD copy
// gets its own UUID: two flows must not pass for one data set). Whatever is copied of the
// entries comes with the flow's kind and unit, so that each entry keeps its meaning. A copied
// entry that is functional in a process gives that process its allocation entry; one that is
// not takes its source's partition factors. Price, infrastructure mark, attribute values and
// source id stay the list's defaults.
std::int32_t copyeconomicflow(std::int32_t e, const CopyFlowOptions& options);
// The same for an environmental flow: code, compartment, unit and region; entries in processes
// (with their source's partition factors), industries, characterisation factors and totals.
std::int32_t copyenvironmentalflow(std::int32_t g, const CopyFlowOptions& options);
// A unit, stage, class, compartment, region or attribute named "Copy of " + the name; nothing
// else is copied (an attribute keeps the unit a new attribute gets).
std::int32_t copysimpleitem(char kind, std::int32_t i);

// --- copying alternatives, processes, categories, totals and industries

// One box of the copy item dialog.
struct CopyBox {
    bool enabled = false;
    bool checked = false;
};

// The copy item dialog as its callers preset it, and what it gives back on OK.
struct CopyItemOptions {
    std::string caption = "Copy item";
    std::string name;
    CopyBox descriptive{true, true};   // "With descriptive data"
    CopyBox functional;                // "With functional flows"
    CopyBox clone;                     // "Clone functional flows"
    CopyBox nonfunctional;             // "With non-functional flows"
    CopyBox environmental;             // "With environmental flows"
    CopyBox families;                  // "With families"
    CopyBox allocation;                // "With allocation data"
    CopyBox selection;                 // "With selection, totals and weights" (families window)
};

// The dialog preset for item s of kind 'A', 'P', 'C', 'T' or 'I': caption "Copy process " +
// label, name "Copy of " + name, and each box enabled and checked by what the item has.
CopyItemOptions copyitempreset(char kind, std::int32_t s);

// Called for every functional flow cloned, in order, once the clone stands with its entry: the
// Edit flow dialog opens on it.
using ClonedFlow = std::function<void(std::int32_t flow)>;

// Appends a copy of item s of kind 'A', 'P', 'C', 'T' or 'I' named `options.name`, with what the
// checked boxes ask (a disabled box counts as unchecked). Only values, distribution codes and
// uncertainty values of entries are copied, not their information codes and comments. Cloned
// functional flows are appended to the economic flows with the source flow's kind and unit, and
// everything of the source process's allocation that belongs to a cloned flow goes to its clone.
// The allocation data of a process are its method (with its environmental flows), its bases,
// descriptions and the partition factors of all its entries, the industry entries included.
std::int32_t copymainitem(char kind, std::int32_t s, const CopyItemOptions& options, const ClonedFlow& cloned = {});

// --- deleting

// "Process [P3] is in use. Delete anyhow?" for a main kind ("Economic flow ", "Environmental
// flow ", "Alternative ", "Process ", "Category ", "Family ", "Total ", "Industry ").
std::string inusequestion(char kind, std::int32_t i);
// Deletes item i of a main kind with its rows and columns everywhere. An economic flow leaves
// every process it was an entry of first, through the allocation upkeep, so that the process's
// allocation stores follow the lost functional flow.
void deletemainitem(char kind, std::int32_t i);
// Deletes item i of a simple list. replacement 0: the items that use it are deleted (and the
// items that use those, as an attribute's flows); else they point to the replacement.
void deletesimpleitem(char kind, std::int32_t i, std::int32_t replacement);
// The items that deleting item i of a simple list without a replacement removes from the other
// lists, the cascade included.
std::int32_t countremovedusers(char kind, std::int32_t i);
