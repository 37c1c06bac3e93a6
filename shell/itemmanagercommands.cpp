/*
 * Carries out the item manager's list commands on the model: moving and dragging items, cleaning
 * up unused ones, stripping quotes from names and reading a grid row. Item numbers count from 1,
 * and 0 stands for no item or a refused move. Commands that change a list mark the project
 * modified themselves.
 */
#include "shell/itemmanagercommands.h"

#include "model/projectdata.h"
#include "toolkit/fields.h"
#include "toolkit/progress.h"

#include <string_view>

namespace {

void markmodified()
{
    if (status != nullptr) status->markmodified();
}

}  // namespace

std::int32_t itemofrow(const GridData& grid, ItemKind kind, int row)
{
    if (row < 1 || row >= grid.RowCount() || grid.ColCount() == 0) return 0;
    const std::optional<JumpTarget> target = jumptarget(grid.Cells(0, row));
    // The label's number is checked against the list as it is now, so a row whose item no longer
    // exists gives 0.
    if (!target || target->kind != kind || !isitemofkind(kind, target->label.number)) return 0;
    return target->label.number;
}

// The result is not range-checked: moveup from 1 gives 0 and movedown from the last item gives
// count + 1, both of which moveitemto refuses.
std::int32_t movetarget(ImCommand command, std::int32_t from, std::int32_t count)
{
    switch (command) {
    case ImCommand::moveup: return from - 1;
    case ImCommand::movedown: return from + 1;
    case ImCommand::movetotop: return 1;
    case ImCommand::movetobottom: return count;
    default: return 0;
    }
}

std::int32_t moveitemto(ItemKind kind, std::int32_t from, std::int32_t to)
{
    const bool simple = itemkindspec(kind).simple;
    // Item 1 of a simple list keeps its place, so a move to the top ends at 2. This comes before
    // the range check, which then refuses 2 in a list of one item.
    if (simple && to == 1) to = 2;
    const std::int32_t count = itemcount(kind);
    if (from < 1 || from > count || to < 1 || to > count || (simple && from == 1)) return 0;
    ProgressTask progress("Moving item");
    withitemlist(kind, [&](auto& list) { list.moveitem(from, to); });
    markmodified();
    progress.finish();
    return to;
}

std::int32_t dragitem(ItemKind kind, std::int32_t from, std::int32_t to)
{
    // A drop on item 1 is refused here; moveitemto would shift it to 2 instead.
    if (itemkindspec(kind).simple && (from == 1 || to == 1)) return 0;
    if (!editpermission(kind)) return 0;
    return moveitemto(kind, from, to);
}

std::vector<std::int32_t> unuseditems(ItemKind kind)
{
    return withitemlist(kind, [](const auto& list) {
        using List = std::remove_cvref_t<decltype(list)>;
        // One extra slot lets item numbers index directly; slot 0 stays unused.
        std::vector<char> inuse(static_cast<std::size_t>(list.count) + 1, 0);
        list.references().markused(list, inuse);
        std::vector<std::int32_t> unused;
        for (std::int32_t k = List::firstpurged; k <= list.count; ++k)
            if (!inuse[static_cast<std::size_t>(k)]) unused.push_back(k);
        return unused;
    });
}

std::string cleanupquestion(ItemKind kind, std::size_t count)
{
    if (count == 1) {
        const char* noun = withitemlist(kind, [](const auto& list) {
            return std::remove_cvref_t<decltype(list)>::noun;
        });
        return std::string("Delete 1 unused ") + noun + "?";
    }
    // "Cleaning up unused units": the plural is the message's end.
    const std::string_view message = itemkindspec(kind).cleanupmessage;
    // For units and a count of 3 this cuts out "unused units", giving "Delete 3 unused units?".
    // Each cleanupmessage must contain "unused", or substr throws.
    const std::string_view plural = message.substr(message.find("unused"));
    return "Delete " + std::to_string(count) + " " + std::string(plural) + "?";
}

std::size_t cleanupunused(ItemKind kind)
{
    ProgressTask progress(itemkindspec(kind).cleanupmessage);
    const std::vector<std::int32_t> unused = unuseditems(kind);
    if (!unused.empty()) {
        withitemlist(kind, [&unused](auto& list) { list.deleteitems(unused); });
        markmodified();
    }
    progress.finish();
    return unused.size();
}

std::int32_t removequotationmarks(ItemKind kind)
{
    const std::int32_t changed = withitemlist(kind, [](auto& list) {
        std::int32_t n = 0;
        for (std::int32_t i = 1; i <= list.count; ++i) {
            std::string& name = list.items[static_cast<std::size_t>(i - 1)].name;
            const std::size_t before = name.size();
            stripquotes(name);
            // stripquotes edits the name in place, so a changed length is what tells a changed
            // name.
            if (name.size() != before) ++n;
        }
        return n;
    });
    // A changed name is a change of the project like any other: it must be saved.
    if (changed > 0) markmodified();
    return changed;
}

std::vector<std::string> propertieslines(const GridData& grid, int col, int row)
{
    const auto cell = [&grid](int c, int r) {
        return c >= 0 && c < grid.ColCount() && r >= 0 && r < grid.RowCount() ? grid.Cells(c, r) : std::string();
    };
    return {"Row: " + cell(0, row), "Column: " + cell(col, 0), "Item: " + cell(1, row), "Value: " + cell(col, row)};
}
