// model/rearrange.h: the item manager's commands that reorder a list or rewrite one field of
// many items at once, without their dialogs: sorting a list alphabetically, the neighbours the
// Move item dialog shows, changing the codes, locking and unlocking every process, and removing
// the cut-off economic flows. They work on any list of the item-list protocol; the item manager
// picks the list of its view.
//
// None of them marks the project modified: the caller does, also for a sort (a new order is a
// change the file must keep). The lists' own moves and deletions invalidate the calculation.
#pragma once

#include "model/itemlist.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

// --- Sort alphabetically

// The order that sorts the keys (key k - 1 of item k) by their bytes, capitals before small
// letters; equal keys keep their order, and the items below `first` stay where they are.
std::vector<std::int32_t> sortedorder(const std::vector<std::string>& keys, std::int32_t first);

// The key of item i: the full name (with the region, and for environmental flows the
// compartment) or the name.
template <class List>
std::string sortkey(const List& list, std::int32_t i, bool fullname)
{
    if constexpr (requires { list.getfullname(i); })
        if (fullname) return list.getfullname(i);
    return list.getname(i);
}

// "Sorting " + m + " items": m leaves out the fixed item "-" of a simple list.
template <class List>
std::int32_t sortcount(const List& list)
{
    return List::hasnoneitem ? std::max(list.count - 1, 0) : list.count;
}

// Sorts the list in one rearrangement. The keys are read one step per item with a cancel test,
// so Cancel leaves the list as it was; the rearrangement itself is a single pass. Returns
// whether the order changed.
template <class List>
bool sortitems(List& list, bool fullname, ProgressReporter* progress)
{
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(list.count));
    if (progress) progress->startsteps(static_cast<std::uint32_t>(list.count));
    for (std::int32_t i = 1; i <= list.count; ++i) {
        if (progress) {
            if (progress->cancelled()) return false;
            progress->step();
        }
        keys.push_back(sortkey(list, i, fullname));
    }
    const std::vector<std::int32_t> order = sortedorder(keys, List::hasnoneitem ? 2 : 1);
    std::vector<std::int32_t> same(order.size());
    std::iota(same.begin(), same.end(), 1);
    if (order == same) return false;
    list.permuteitems(order);
    return true;
}

// --- Move to position

// What the Move item dialog shows beside the chosen position p of item c in a list of n items
// (names by `name`): "move to begin" and "move to end" at the ends.
struct MoveNeighbours {
    std::string after;
    std::string before;
};
MoveNeighbours moveneighbours(std::int32_t c, std::int32_t p, std::int32_t n,
                              const std::function<std::string(std::int32_t)>& name);

// --- Change code

struct ChangeCodeOptions {
    enum class Items : std::uint8_t { all, withoutcode, selected };
    enum class Text : std::uint8_t { name, fullname, id };
    Items items = Items::all;
    Text text = Text::name;
    std::string prefix = "<";
    std::string suffix = ">";
};

// The items the options name (`selected` for the third choice), ascending.
template <class List>
std::vector<std::int32_t> codeitems(const List& list, const ChangeCodeOptions& options, std::int32_t selected)
{
    using Items = ChangeCodeOptions::Items;
    std::vector<std::int32_t> found;
    for (std::int32_t i = 1; i <= list.count; ++i)
        if (options.items == Items::all || (options.items == Items::withoutcode && list.items[i - 1].code.empty()) ||
            (options.items == Items::selected && i == selected))
            found.push_back(i);
    return found;
}

// code := prefix + text + suffix for each of the items, the text by the options: the name, the
// full name or the source id (empty for a list whose items carry none).
template <class List>
void changecodes(List& list, const ChangeCodeOptions& options, const std::vector<std::int32_t>& items)
{
    for (std::int32_t i : items) {
        std::string text;
        if (options.text == ChangeCodeOptions::Text::id) {
            if constexpr (requires { list.getsourceid(i); }) text = list.getsourceid(i);
        } else {
            text = sortkey(list, i, options.text == ChangeCodeOptions::Text::fullname);
        }
        list.item(i).code = options.prefix + text + options.suffix;
    }
}

// --- Change lock

// Locks or unlocks every process. Unlocking needs the project lock's permission to edit
// processes; without it nothing changes and the answer is false.
bool changeprocesslocks(bool lock);
inline constexpr const char* cannotunlockmessage =
    "Cannot unlock processes. See Manage project | protection for general protective settings.";

// --- Remove cut-off economic flows

// The economic flows cut off by hand or automatically (state 0 or 2), ascending.
std::vector<std::int32_t> cutoffflows();
// The alternatives whose reference flows include one of the flows, ascending.
std::vector<std::int32_t> alternativesusing(const std::vector<std::int32_t>& flows);
// The allocated processes whose allocation goes or changes when the flows go, each as
// "[P2] plant (partitioning1): " + what becomes of it: a process left with one output loses
// its allocation; a partitioned one that loses an output has the factors of the others cleared
// (computed again where its basis computes them); surplus or substitution loses its remaining
// output, or the equivalent flow of a substitution goes. A surplus or substituted output that
// goes changes nothing and is not named.
std::vector<std::string> allocationlosses(const std::vector<std::int32_t>& flows);
// Clears every process entry of economic flow e one by one, as the item editor clears an entry,
// so that each process's allocation follows a lost functional flow; the flow's row stays for a
// later batch deletion.
void releaseflow(std::int32_t e);
// Deletes the flows (ascending) as Delete would, each leaving its processes first so that
// their allocation follows, the last first with one step each; the deletion itself is one
// batch. Returns how many went.
std::int32_t removeflows(const std::vector<std::int32_t>& flows, ProgressReporter* progress);
