// editors/itemeditorfields.h: the item editor's Name page without a window: which groups each
// kind shows, what every field holds and whether it can be edited, and the stores that write a
// field back into the current item (name, description, author, date, code, unit, stage and
// region with their "new ..." entries, the lock, the costs and the meta-information format).
// Every store checks the item first: an index that names no item stores nothing.
#pragma once

#include "editors/itemeditor.h"

#include <cstdint>
#include <string>
#include <vector>

// Which groups and fields of the Name page stand for the kind (the Details state included).
struct NamePageLayout {
    bool code = false;
    bool id = false;
    bool properties = false;        // the Properties group (unit)
    bool stage = false;             // the stage label and list inside it
    bool placement = false;         // the Placement group (region)
    bool metainformation = false;
    bool diagnostics = false;       // the "Diagnostics and settings" group
    bool function = false;
    bool valueadded = false;
    bool balance = false;
    bool connections = false;       // the Connections group
    bool direction = false;         // categories
    bool reference = false;         // alternatives
    bool financial = false;         // costs
    bool alternativeboxes = false;  // select and reference alternative
    bool connectionsbuttons = false;   // the "Connections" buttons of the economic pages
    bool description = false;       // the description and the Data entry group
    std::string functioncaption;    // "Ref. flow", "Funct. flow"
};
NamePageLayout namepagelayout(char kind, bool details);

// The choices of the two radio groups (-1: none chosen).
namespace referencechoice {
inline constexpr int singleinflow = 0, singleoutflow = 1, multipleflows = 2;
}
namespace directionchoice {
inline constexpr int resources = 0, emissions = 1, both = 2;
}

// The reference type of alternative a from its inputs and outputs, and the direction of
// category c from its factors (-1 when it has none).
int alternativereference(std::int32_t a);
int categorydirection(std::int32_t c);

// Everything the Name page shows of the current item.
struct NamePage {
    bool hasitems = false;
    bool editallowed = false;
    std::string name, description, code, id, author, date;
    bool nameenabled = false;   // off for automatic alternative names
    std::vector<std::string> units, stages, regions;   // with their "new ..." entry
    int unit = -1, stage = -1, region = -1;            // combo positions
    int metaformat = -1;                               // 0 "None", 1 "EcoSpold", 2 "ELCD"
    bool metaformatenabled = false;
    bool metaeditenabled = false;                      // "Edit ..."
    std::string costs, costsunit;
    std::string function, valueadded, valueaddedunit, balance, connections;
    bool balanceview = false;
    bool connectionsview = false;
    int reference = -1;
    bool referenceenabled = false;
    int direction = -1;
    bool directionenabled = false;
    PageVisibility pagevisible;
};
// `editallowed`: the Locked box is not checked.
NamePage buildnamepage(const ItemEditorPosition& position, bool editallowed);

// The entries of a unit, stage or region combo: every item's display name, then the display
// name of item 0 and " ..." ("new region ...").
template <class List>
std::vector<std::string> listcomboentries(const List& list)
{
    std::vector<std::string> entries;
    for (std::int32_t k = 1; k <= list.count; ++k) entries.push_back(list.getdisplayname(k));
    entries.push_back(list.getdisplayname(0) + " ...");
    return entries;
}

// --- the stores; each marks the project modified when it stores, and returns whether it did

enum class TextField : std::uint8_t { name, description, author, date, code };
// A process with EcoSpold meta-information copies its name, description and date into the
// record as well. Kinds without a code store no code.
bool storetextfield(const ItemEditorPosition& position, TextField field, const std::string& text);
// Combo positions. The last entry of the lists with one (all but the process units) appends an
// item, asks its name and gives it to the current item. A process with EcoSpold
// meta-information copies its stage and region (by name) into the record. An industry with
// numbers per its unit asks for the factor of a new unit ("Change unit") and converts them
// (convert_industry_unit); Cancel keeps them as they are.
bool storeunit(const ItemEditorPosition& position, int comboposition);
bool storestage(const ItemEditorPosition& position, int comboposition);
bool storeregion(const ItemEditorPosition& position, int comboposition);
bool toggleitemlocked(const ItemEditorPosition& position);
// Alternatives and industries: the text as a number into the costs or the price; false, with
// nothing stored, when it is no number. New costs of an alternative invalidate the calculation.
bool storecosts(const ItemEditorPosition& position, const std::string& text);
// The costs as the field shows them: every digit a single holds, so that showing them and
// storing what is shown changes nothing.
std::string coststext(float costs);

// The format a process or category carries.
std::uint8_t presentmetaformat(const ItemEditorPosition& position);
// Gives the process or category meta-information of the chosen format (0 none, 1 EcoSpold,
// 2 ELCD). Asks before a record with the user's work goes, also when switching between the two
// formats; Cancel changes nothing. The present format changes nothing. A category has a record
// for EcoSpold only: switching it to ELCD disposes of its EcoSpold record.
bool changemetaformat(const ItemEditorPosition& position, std::uint8_t format);

// --- the two radio groups

struct PageChoice {
    PageVisibility visible;
    std::optional<FlowPage> active;
};
// "Single inflow", "Single outflow" or "Multiple flows" chosen for an alternative with these
// numbers of inputs and outputs: the economic pages offered, and the one to go to.
PageChoice referencepages(int choice, std::int32_t inputs, std::int32_t outputs);
// "Resources", "Emissions" or "Both" chosen for a category with these numbers of negative and
// positive factors.
PageChoice directionpages(int choice, std::int32_t negative, std::int32_t positive);
