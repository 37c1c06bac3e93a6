// editors/flowconnections.h: how the item editor's four flow pages enter the project's data:
// Connect, Disconnect, Edit coef., Flip direction, Transfer and Cut off, each creating, changing,
// moving or removing one entry of the current alternative, process, industry, category or total
// (model/entrytable.h) with its distribution, parameter and meta-information. The dialogs they
// open (the flow chooser, the value editor) come in as callbacks, so the rules run and are
// tested without a window; the item editor wires its buttons to them.
//
// Every write of an entry invalidates the calculation stages that read it and marks the project
// modified, also when a dialog that follows a new connection is cancelled.
#pragma once

#include "editors/itemeditor.h"
#include "editors/selectflow.h"
#include "editors/valueeditor.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Inflows and resources: their entries are stored negative and shown as magnitudes.
bool inputpage(FlowPage page);

// The item editor's state that the handlers read.
struct ConnectionItem {
    char kind = 'P';             // 'A', 'P', 'I', 'C' or 'T'
    std::int32_t index = 0;      // the current item
    bool showdetails = false;    // the editor's Details: the value editor shows uncertainty and text
    // An alternative's "Reference flow" choice: 0 "Single inflow", 1 "Single outflow",
    // 2 "Multiple flows", -1 none.
    int referencechoice = -1;
};

// The row a handler acts on: 'G' or 'W' an economic flow, 'I' an industry, 'E' an environmental
// flow; and its number.
struct EntryRow {
    char kind = ' ';
    std::int32_t number = 0;
};

// The flow chooser on a filter (editors/selectflow.h: its flow kind, the region it starts on,
// its Goods, Wastes and Cut-off flows boxes); a choice of flow 0 when cancelled, the list's
// count + 1 for a new flow.
using FlowChooser = std::function<FlowChoice(const FlowFilter&)>;
// The value editor on the fields; true on OK.
using CoefficientEditor = std::function<bool(ValueEditorFields&)>;
// After a connection or a transfer: make the page active, refresh and select the row.
using ShowEntry = std::function<void(FlowPage page, const EntryRow& row)>;

struct ConnectionDialogs {
    FlowChooser chooseflow;
    CoefficientEditor editcoefficient;
    ShowEntry showentry;
};

// The chooser's set-up for Connect on a page (Transfer: `connect` false, as Connect outflow
// without the alternative's presets). The region filter is the region in the item's record
// when the project's flag for that kind of item is on.
FlowFilter chooserrequest(const ConnectionItem& item, FlowPage page, bool connect);

// Whether alternative a bears a name the program gave it (empty, "new alternative", or one
// beginning "Output of " or "Input of "), which a single reference flow may replace; a name the
// user typed stays.
bool alternative_name_made_up(std::int32_t a);

// "Economic flow [G3] already in use by process" and its sisters.
std::string inusewarning(char item, char rowkind, const std::string& label);

// The value editor's fields for the entry of the row, and the entry written back from them
// after OK: magnitudes by the page's sign, an industry-by-industry coefficient by its own sign.
ValueEditorFields coefficientfields(const ConnectionItem& item, FlowPage page, const EntryRow& row);
void storecoefficient(const ConnectionItem& item, FlowPage page, const EntryRow& row, const ValueEditorFields& fields);

// Edit coef.: the value editor on the entry; on OK the entry is stored, the calculation
// invalidated and the project marked. Returns whether it stored.
bool editentry(const ConnectionItem& item, FlowPage page, const EntryRow& row, const ConnectionDialogs& dialogs);

// Connect: chooser, a new flow appended (and, for a flow, its Edit flow dialog), the unit entry,
// the page shown and the value editor. Returns the connected row (number 0 when nothing was
// connected).
EntryRow connectflow(const ConnectionItem& item, FlowPage page, const ConnectionDialogs& dialogs);

// "Disconnect [G3] from [P1]?" + CR + "\n(This will not delete [G3] from the project.)"
std::string disconnectquestion(const ConnectionItem& item, const EntryRow& row);
// Asks, and on OK clears the entry (its text stays). The project is marked modified either way.
// Returns whether it cleared.
bool disconnectflow(const ConnectionItem& item, const EntryRow& row);

// Flip direction: the entry's value negated.
void flipentry(const ConnectionItem& item, const EntryRow& row);

// Transfer: the entry of `row` moves, value, uncertainty and text, to a flow of the same kind
// chosen in the chooser, which may be new; the source is cleared wholly. Returns the row it
// went to (number 0 when nothing moved).
EntryRow transferentry(const ConnectionItem& item, FlowPage page, const EntryRow& row, const ConnectionDialogs& dialogs);

// Cut off: checked 0 (cut off by the user), unchecked 1 (in the system); the economic-flow
// stages are invalidated and the project marked.
void cutoffflow(std::int32_t flow, bool checked);

// A double click on a heading cell of a flow grid: column 0 returns false (the caller refreshes,
// which restores the built order); the value and cost columns sort as numbers, any other as
// case-sensitive text, ascending.
bool sortflowgrid(GridData& grid, int column);
