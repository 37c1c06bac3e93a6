/*
 * Decides which item manager commands are enabled or visible, and does the small grid work around
 * them: zoom steps, jump targets, label hints and the remembered current items. buttoninputs takes
 * a snapshot of the grid, the lists and the permissions, and decidecommands turns that snapshot
 * into a state per command without looking at the project again. Typed or pointed-at text goes
 * through jumptarget, whose result either finds a grid row or, once the item is known to exist,
 * becomes a hint. Grid row 0 is the heading throughout, so row 0 and item number 0 both stand for
 * nothing selected or found.
 */
#include "shell/itemmanagerstate.h"

#include "calc/trans.h"
#include "model/projectdata.h"

#include <cmath>

namespace {

using C = ImCommand;

// The columns of the decision table.
enum class Group : std::uint8_t { flows, flowstransformed, environmental, simple, attributes, main, transformed };

// The transformed flag wins over the kind: a list of units passed with it set lands in the
// transformed group and loses its editing commands.
Group groupof(const ButtonInputs& in)
{
    if (in.transformed) return in.kind == ItemKind::economicflows ? Group::flowstransformed : Group::transformed;
    switch (in.kind) {
    case ItemKind::economicflows: return Group::flows;
    case ItemKind::environmentalflows: return Group::environmental;
    case ItemKind::units:
    case ItemKind::stages:
    case ItemKind::klasses:
    case ItemKind::compartments:
    case ItemKind::regions: return Group::simple;
    case ItemKind::attributes: return Group::attributes;
    // A kind added to the enumeration without a case here is treated as a main kind, with the
    // permission and lock rules of those.
    default: return Group::main;
    }
}

// Writes through a reference into the caller's array, so it must not outlive that array. A command
// set twice keeps the last setting.
class Table {
public:
    explicit Table(CommandStates& states) : m_states(states) {}
    // A command set with false stays visible but disabled; only hidden takes it out of sight.
    void on(C command, bool enabled) { m_states[static_cast<std::size_t>(command)] = {enabled, true}; }
    void hidden(C command) { m_states[static_cast<std::size_t>(command)] = {false, false}; }
    bool is(C command) const { return m_states[static_cast<std::size_t>(command)].enabled; }

private:
    CommandStates& m_states;
};

}  // namespace

// Depends on its argument alone, apart from the fixed counts of standarditemcount, so the same
// inputs give the same states. Each rule is an or over groups; since exactly one group holds, at
// most one of its parts applies.
CommandStates decidecommands(const ButtonInputs& in)
{
    CommandStates states{};
    Table t(states);
    const Group g = groupof(in);
    const bool flows = g == Group::flows || g == Group::environmental;
    const bool simple = g == Group::simple;
    const bool attrs = g == Group::attributes;
    const bool main = g == Group::main;
    const bool listed = flows || simple || attrs || main;   // not a transformed view
    const bool perm = in.permission;
    // n counts the rows shown after filtering, count the whole list, and r is a position in the
    // grid. With a filter that shows items 2, 5 and 9, grid row 2 gives r = 2, n = 3 and q = 5, so
    // rules about the place in the list must use q and count.
    const std::int32_t n = in.rows, r = in.row, count = in.count;
    // The item of the current row, by its label: 0 without a row.
    const std::int32_t q = r >= 1 ? in.number : 0;
    const bool k0 = in.filter == 0;

    t.on(C::add, flows || simple || attrs || (main && perm));
    t.on(C::copy, (flows && n >= 1) || simple || attrs || (main && perm));
    // The first item of a simple list is kept from edit, delete and merge, hence q >= 2 there,
    // while flows and attributes have no such reserved item.
    t.on(C::edit, (flows && n >= 1) || (simple && q >= 2) || (attrs && r >= 1) || main);
    t.on(C::deleteitem, (flows && n >= 1) || (simple && q >= 2) || (attrs && r >= 1) ||
                            (main && perm && r >= 1 && !in.locked));
    // Attributes are never merged: nothing of theirs would move to the parent.
    t.on(C::merge, (flows && n >= 2) || (simple && q >= 2 && count > 1));
    // Simple lists need more than two entries because the reserved first one does not count: with
    // 3 there are two left to compare.
    t.on(C::compare, (flows && n >= 2) || ((simple || attrs) && count > 2) || (main && n >= 2));
    t.on(C::find, (flows && n >= 1) || simple || attrs || main);
    // Reads back the state of find, so it has to come after the line that sets it.
    t.on(C::findnext, t.is(C::find) && in.findtext);
    t.on(C::print, ((flows || g == Group::flowstransformed) && n >= 1) || simple || attrs || main ||
                       g == Group::transformed);

    // Rearranging: only the list in its own order, and the item by its label.
    t.on(C::rearrange, listed && k0);
    // Item 2 of a simple list may not move above the reserved first one. In a list of four, item 1
    // moves neither way, item 2 only down, item 3 both ways and item 4 only up.
    const bool up = (flows && q > 1) || (simple && q > 2) || (attrs && q > 1) || (main && k0 && q > 1 && perm);
    const bool down = ((flows || attrs) && q >= 1 && q < count) || (simple && q > 1 && q < count) ||
                      (main && k0 && q >= 1 && q < count && perm);
    t.on(C::moveup, listed && up);
    t.on(C::movedown, listed && down);
    t.on(C::movetotop, listed && up);
    t.on(C::movetobottom, listed && down);
    t.on(C::movetoposition, flows || (simple && q > 1) || (attrs && r >= 1) || (main && k0 && perm));
    t.on(C::sort, (flows && n >= 2) || (simple && count > 2) || (attrs && count > 1) || (main && n >= 1 && perm));

    t.on(C::checkall, (flows && n >= 1) || (simple && count > 1) || (attrs && count > 0) || main);
    if (simple || attrs) {
        const std::int32_t needed = standarditemcount(in.kind);
        // The standard set goes only into an untouched list: a simple one holding just its
        // reserved item, or an attribute list with nothing in it. For units the capacity must be
        // at least 8.
        t.on(C::insertstandard, simple ? count == 1 && in.capacity >= needed : count == 0 && in.capacity >= needed);
    } else {
        t.hidden(C::insertstandard);
    }
    t.on(C::removequotes, (g == Group::environmental && n >= 1) || (simple && q >= 2) || (attrs && r >= 1) ||
                              (main && perm));
    // The first flow of the list has a code like any other.
    t.on(C::changecode, (flows && r >= 1) ||
                            (main && perm &&
                             (in.kind == ItemKind::processes || in.kind == ItemKind::categories ||
                              in.kind == ItemKind::industries)));
    // Locks are changed in bulk for processes only.
    t.on(C::changelock, main && perm && in.kind == ItemKind::processes);
    t.on(C::cleanup, (g == Group::flows && n >= 1) || (g == Group::environmental && n >= 1) || (simple && r > 1) ||
                         (attrs && r >= 1) || (main && perm));

    const bool economic = g == Group::flows && n >= 1;
    t.on(C::convertwaste, economic);
    t.on(C::converteconomic, economic);
    t.on(C::removecutoff, economic);
    t.on(C::monetarize, economic);
    t.on(C::convertenvironmental, g == Group::environmental && n >= 1);

    const bool processview = main && in.kind == ItemKind::processes;
    // Unlike most commands, this one and showconnections vanish for kinds they do not apply to
    // instead of being greyed.
    if (processview || (main && in.kind == ItemKind::industries))
        t.on(C::checkbalance, true);
    else
        t.hidden(C::checkbalance);
    if (processview || (main && in.kind == ItemKind::alternatives))
        t.on(C::showconnections, true);
    else
        t.hidden(C::showconnections);
    t.on(C::rescale, processview && perm);
    t.on(C::allocate, processview && perm);
    t.on(C::converttoindustry, processview && perm && in.editindustries);
    t.on(C::mergesubclasses, simple && in.kind == ItemKind::klasses && count > 2);
    t.on(C::mergesubstages, simple && in.kind == ItemKind::stages && count > 2);
    t.on(C::mergesubcompartments, simple && in.kind == ItemKind::compartments && count > 2);
    return states;
}

// The reference points into states, so do not keep it when states is a temporary.
const CommandEntry& entry(const CommandStates& states, ImCommand command)
{
    return states[static_cast<std::size_t>(command)];
}

// Reads the lists, locks and permissions as they are at the call, so take a new snapshot after the
// grid, its current row or the project changes.
ButtonInputs buttoninputs(ItemKind kind, bool transformed, const GridData& grid, std::int32_t filter, bool sorted,
                          bool findtext)
{
    ButtonInputs in;
    in.kind = kind;
    in.transformed = transformed;
    // Leaves out the heading row; the lower bound keeps a grid without any rows from giving -1.
    in.rows = std::max(grid.RowCount() - 1, 0);
    // A current row on the heading or past the last item becomes 0, which the rules read as no
    // row.
    in.row = in.rows >= 1 && grid.Row >= 1 && grid.Row <= in.rows ? grid.Row : 0;
    // The number comes from the label in column 0 and not from the row, since filtering or sorting
    // breaks the match between them.
    if (in.row >= 1 && grid.ColCount() > 0) {
        Titemlabel label;
        parseitemlabel(grid.Cells(0, in.row), label);
        in.number = label.number;
    }
    in.filter = filter;
    in.sorted = sorted;
    in.count = itemcount(kind);
    in.capacity = itemcapacity(kind);
    in.locked = !transformed && itemlocked(kind, in.number);
    in.permission = editpermission(kind);
    in.editindustries = protection.editindustries;
    in.findtext = findtext;
    return in;
}

// Dragging is allowed only while the grid shows the full list in its own order, where a row's
// position is also the item's place in the list.
bool rowmoving(bool allowdrag, std::int32_t filter, bool sorted, bool transformed)
{
    return allowdrag && filter == 0 && !sorted && !transformed;
}

// Kinds without a standard set give 0.
std::int32_t standarditemcount(ItemKind kind)
{
    switch (kind) {
    case ItemKind::units: return 8;
    case ItemKind::stages:
    case ItemKind::klasses:
    case ItemKind::compartments:
    case ItemKind::attributes: return 5;
    case ItemKind::regions: return 7;
    default: return 0;
    }
}

std::string backcaption(const std::string& backlabel)
{
    return backlabel.empty() ? "&Back" : "&Back to " + backlabel;
}

std::string findnextcaption(const std::string& findtext)
{
    return findtext.empty() ? "Find next" : "Find next '" + findtext + "'";
}

// Newest line first. Only an immediate repeat is dropped: entering A, B, A leaves three lines.
void addhistory(std::vector<std::string>& history, const std::string& line)
{
    if (!history.empty() && history.front() == line) return;
    history.insert(history.begin(), line);
}

// Every size except the label width keeps the default of GridZoom.
GridZoom originalzoom(int labelwidth)
{
    GridZoom zoom;
    zoom.labelwidth = labelwidth;
    return zoom;
}

namespace {
constexpr long double zoomfactor = 1.15L;
// Nearest integer, halves to even (the rounding mode in force is to nearest).
int roundeven(long double x) { return static_cast<int>(std::nearbyint(x)); }

// The values fill GridZoom by position, so their order here must match the order of its members.
template <class Step>
GridZoom zoomed(const GridZoom& z, Step step)
{
    return {step(z.rowheight), step(z.columnwidth), step(z.labelwidth), step(z.namewidth), step(z.othercolumnwidth),
            step(z.fontsize)};
}
}  // namespace

// Each step rounds to whole units: 64 becomes 73.6 and so 74, and zooming out again gives 64.3 and
// so 64.
int zoomedin(int value) { return roundeven(static_cast<long double>(value) * zoomfactor); }
int zoomedout(int value) { return roundeven(static_cast<long double>(value) / zoomfactor); }
GridZoom zoomin(const GridZoom& zoom) { return zoomed(zoom, zoomedin); }
GridZoom zoomout(const GridZoom& zoom) { return zoomed(zoom, zoomedout); }

// Trims spaces only, then lets the label's letter choose the kind. Text that is blank or has no
// known letter gives nothing; whether the item exists is not checked here, so callers must do
// that.
std::optional<JumpTarget> jumptarget(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    Titemlabel label;
    parseitemlabel(text, label);
    const std::optional<ItemKind> kind = itemkindofletter(label.kind);
    if (label.kind == ' ' || !kind) return std::nullopt;
    return JumpTarget{*kind, label};
}

// Returns 0, the heading row, when no row matches.
int rowoftarget(const GridData& grid, const JumpTarget& target)
{
    if (grid.ColCount() == 0) return 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        Titemlabel label;
        parseitemlabel(grid.Cells(0, row), label);
        if (label.kind == ' ' || itemkindofletter(label.kind) != target.kind || label.number != target.label.number)
            continue;
        // A target without a suffix takes the first row with its number, so item 3 finds row 3a if
        // that comes before 3b; a target with one needs the same letter.
        if (target.label.suffix == ' ' || label.suffix == target.label.suffix) return row;
    }
    return 0;
}

// Finds the first prefix that reaches x and returns the byte index where its last character
// starts. Without a measure each byte counts as 7 wide: for "abc" and x = 10, one character
// reaches 7, two reach 14, so the result is 1. An empty line or an x beyond the text gives
// nothing.
std::optional<std::size_t> characterat(const std::string& line, int x, const TextMeasure& measure)
{
    const auto width = [&](std::size_t length) {
        const std::string prefix = line.substr(0, length);
        return measure ? measure(prefix) : static_cast<int>(7 * prefix.size());
    };
    for (std::size_t end = 1; end <= line.size(); ++end) {
        // Only whole characters: a prefix never ends inside a UTF-8 sequence.
        if (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0U) == 0x80U) continue;
        if (width(end) >= x) {
            // end lies just past the character, so step back over continuation bytes to its lead
            // byte.
            std::size_t start = end - 1;
            while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0U) == 0x80U) --start;
            return start;
        }
    }
    return std::nullopt;
}

namespace {

// The description of an existing item; the label has been checked against its list.
std::string describe(ItemKind kind, const Titemlabel& label)
{
    // Labels count from 1 and the items vectors from 0, hence i - 1 below; a number of 0 or beyond
    // the list would read outside the vector.
    const std::int32_t i = label.number;
    switch (kind) {
    case ItemKind::economicflows:
        return economicflows->getfullname(i) + " " + economicflows->items[static_cast<std::size_t>(i - 1)].code;
    case ItemKind::environmentalflows:
        return environmentalflows->getfullname(i) + " " +
               environmentalflows->items[static_cast<std::size_t>(i - 1)].code;
    case ItemKind::processes:
        // The letter becomes a number from 1, so suffix b asks for the second function.
        if (label.suffix != ' ') return trans->partitionedfullname(i, label.suffix - 'a' + 1);
        return processes->getfullname(i) + " " + processes->items[static_cast<std::size_t>(i - 1)].code;
    case ItemKind::categories: return categories->getfullname(i);
    case ItemKind::totals: return totals->getfullname(i);
    case ItemKind::industries:
        return industries->getfullname(i) + " " + industries->items[static_cast<std::size_t>(i - 1)].code;
    default: return withitemlist(kind, [i](const auto& list) { return list.getname(i); });
    }
}

// A suffix letter names a function of a process that has that many.
bool validsuffix(ItemKind kind, const Titemlabel& label)
{
    if (label.suffix == ' ') return true;
    if (kind != ItemKind::processes || trans == nullptr) return false;
    // Suffix c needs at least three functional flows. The test above has already ruled out a
    // missing trans.
    return label.suffix - 'a' + 1 <= trans->countfunctionalflows(label.number);
}

}  // namespace

// Looks for the last opening bracket at or before the position and the first closing one at or
// after it, so pointing at either bracket counts. In "see [P12] ok", position 6 finds brackets at
// 4 and 8 and passes on "[P12]".
std::optional<JumpTarget> labelaround(const std::string& line, std::size_t at)
{
    if (at >= line.size()) return std::nullopt;
    const std::size_t open = line.rfind('[', at);
    if (open == std::string::npos) return std::nullopt;
    const std::size_t close = line.find(']', std::max(open, at));
    if (close == std::string::npos) return std::nullopt;
    return jumptarget(std::string_view(line).substr(open, close - open + 1));
}

std::string hinttext(const std::string& line, std::size_t at)
{
    const std::optional<JumpTarget> target = labelaround(line, at);
    // The order matters: the item must exist before its functional flows are counted, and both
    // checks must pass before describe indexes the lists.
    if (!target || !isitemofkind(target->kind, target->label.number) || !validsuffix(target->kind, target->label))
        return "";
    std::string label = makeitemlabel(target->label);
    // The suffix goes in front of the label's last character.
    if (target->label.suffix != ' ') label.insert(label.size() - 1, 1, target->label.suffix);
    return label + " " + describe(target->kind, target->label);
}

ItemManagerVariables manageitemsunit;

// Returns a reference, so callers can also set the current item through it. Both flow kinds share
// one value, and kinds not listed fall to the industry one.
std::int32_t& ItemManagerVariables::current(ItemKind kind)
{
    switch (kind) {
    case ItemKind::economicflows:
    case ItemKind::environmentalflows: return currentflow;
    case ItemKind::units: return currentunit;
    case ItemKind::stages: return currentstage;
    case ItemKind::klasses: return currentklass;
    case ItemKind::compartments: return currentcompartment;
    case ItemKind::regions: return currentregion;
    case ItemKind::attributes: return currentattribute;
    case ItemKind::alternatives: return currentalternative;
    case ItemKind::processes: return currentprocess;
    case ItemKind::categories: return currentcategory;
    case ItemKind::families: return currentfamily;
    case ItemKind::totals: return currenttotal;
    default: return currentindustry;
    }
}

void ItemManagerVariables::reset(int labelwidth)
{
    *this = ItemManagerVariables{};
    // Must follow the assignment above, which would otherwise put the default width back. The
    // width is stored in 16 bits, so it should stay within 32767.
    gridlabelwidth = static_cast<std::int16_t>(labelwidth);
}
