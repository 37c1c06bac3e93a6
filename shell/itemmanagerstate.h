// shell/itemmanagerstate.h: the item manager's decisions without a window: which commands are
// available for the kind, view and selection (RefreshButtons' table), the zoom steps, where a
// jump goes and which row it lands on, the contents line's hint, the history and the captions
// that follow the search text and the Back target.
#pragma once

#include "model/itemlabel.h"
#include "shell/itemkinds.h"
#include "toolkit/griddata.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The commands whose state the manager decides, in menu order.
enum class ImCommand : std::uint8_t {
    add, copy, edit, deleteitem, merge, compare,
    find, findnext, print,
    rearrange, moveup, movedown, movetotop, movetobottom, movetoposition, sort,
    checkall, insertstandard, removequotes, changecode, changelock, cleanup,
    convertwaste, converteconomic, removecutoff, monetarize, convertenvironmental,
    checkbalance, showconnections, rescale, allocate, converttoindustry,
    mergesubclasses, mergesubstages, mergesubcompartments,
    count
};
inline constexpr std::size_t imcommandcount = static_cast<std::size_t>(ImCommand::count);

struct CommandEntry {
    bool enabled = false;
    bool visible = true;
    friend bool operator==(const CommandEntry&, const CommandEntry&) = default;
};
using CommandStates = std::array<CommandEntry, imcommandcount>;

// What the decision reads, all of it afresh on every call.
struct ButtonInputs {
    ItemKind kind = ItemKind::economicflows;
    bool transformed = false;      // a transformed view is shown
    std::int32_t rows = 0;         // n: item rows of the grid
    std::int32_t row = 0;          // r: the current grid row, 0 without item rows
    std::int32_t number = 0;       // q: the item number in the current row's label
    std::int32_t filter = 0;       // k: the filter entry, 0 none
    bool sorted = false;           // a sort column is chosen
    std::int32_t count = 0;        // of the kind's list
    std::int32_t capacity = 0;
    bool locked = false;           // the item of the current row
    bool permission = true;        // the project lock's edit permission of the kind
    bool editindustries = true;    // that of industries (Convert process to industry)
    bool findtext = false;         // a search string is kept
};

// The state of every command. Moves work on the item whose label stands in the current row, so
// they are offered by that item's number; the grid's own row dragging is `rowmoving`.
CommandStates decidecommands(const ButtonInputs& in);
const CommandEntry& entry(const CommandStates& states, ImCommand command);

// The inputs as the project stands, for the grid as shown.
ButtonInputs buttoninputs(ItemKind kind, bool transformed, const GridData& grid, std::int32_t filter, bool sorted,
                          bool findtext);

// Whether rows may be dragged: allowed by the setting, and the rows are the list in its order
// (no filter, no sort, not transformed).
bool rowmoving(bool allowdrag, std::int32_t filter, bool sorted, bool transformed);

// The item records of "Insert standard": how many a simple list receives (0 for other kinds).
std::int32_t standarditemcount(ItemKind kind);

// --- captions and history

// "&Back to " + the label, or "&Back" without one.
std::string backcaption(const std::string& backlabel);
// "Find next", followed by " '" + text + "'" when there is one.
std::string findnextcaption(const std::string& findtext);
// Puts the line at the top of the history unless the top line already equals it.
void addhistory(std::vector<std::string>& history, const std::string& line);

// --- zoom

struct GridZoom {
    int rowheight = 24;
    int columnwidth = 64;        // the grid's default column width
    int labelwidth = 40;         // gridlabelwidth
    int namewidth = 200;         // gridnamewidth
    int othercolumnwidth = 64;   // gridcolumnwidth
    int fontsize = 8;
    friend bool operator==(const GridZoom&, const GridZoom&) = default;
};
GridZoom originalzoom(int labelwidth);
// Each value times or divided by 1.15 in extended precision, rounded to the nearest integer,
// halves to even (10 becomes 12, 50 becomes 58).
int zoomedin(int value);
int zoomedout(int value);
GridZoom zoomin(const GridZoom& zoom);
GridZoom zoomout(const GridZoom& zoom);

// --- jumps

struct JumpTarget {
    ItemKind kind;
    Titemlabel label;
};
// The target of a text that is exactly an item label (blanks around it trimmed); nothing
// otherwise.
std::optional<JumpTarget> jumptarget(std::string_view text);
// The first item row whose label names the target's item (G and W alike; a label without a
// suffix also finds the item's lettered columns); 0 when no row does.
int rowoftarget(const GridData& grid, const JumpTarget& target);

// --- contents line

// The byte index of the character under the horizontal position x: the end of the first
// prefix whose width reaches x; nothing when the whole line is narrower.
std::optional<std::size_t> characterat(const std::string& line, int x, const TextMeasure& measure);
// The label between the nearest "[" at or before `at` and the first "]" after it, when that
// text is a label.
std::optional<JumpTarget> labelaround(const std::string& line, std::size_t at);
// The hint for the character at `at`: the label between the nearest "[" at or before it and
// the first "]" after it, a blank and the item's description. Empty when that text is not the
// label of an existing item: the kind, number and suffix are checked before any list is asked,
// so a label out of an imported name never raises a message or reads beyond a list.
std::string hinttext(const std::string& line, std::size_t at);

// --- what outlives the window

// The item manager's variables that live as long as the program; each new window resets them
// (`reset`). The current numbers are the items the item operations act on: each operation
// sets the one of its kind from the label of the current row before it acts.
struct ItemManagerVariables {
    std::int32_t currentflow = 1;   // economic and environmental flows alike
    std::int32_t currentunit = 1;
    std::int32_t currentstage = 1;
    std::int32_t currentklass = 1;
    std::int32_t currentcompartment = 1;
    std::int32_t currentregion = 1;
    std::int32_t currentattribute = 1;
    std::int32_t currentalternative = 1;
    std::int32_t currentprocess = 1;
    std::int32_t currentcategory = 1;
    std::int32_t currentfamily = 1;
    std::int32_t currenttotal = 1;
    std::int32_t currentindustry = 1;
    std::int16_t sortcolumn = 0;     // 0 the natural order
    std::string findtext;
    std::uint8_t findoptions = 0;    // findflag bits
    std::string backlabel;           // the row left by the last jump
    std::int16_t gridlabelwidth = 40;
    std::int16_t gridnamewidth = 200;
    std::int16_t gridcolumnwidth = 64;

    // The current number of a kind.
    std::int32_t& current(ItemKind kind);
    // As at a window's creation: current numbers 1, natural order, no search, no Back target,
    // the initial widths with this label width.
    void reset(int labelwidth);
};
extern ItemManagerVariables manageitemsunit;
