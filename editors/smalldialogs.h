// editors/smalldialogs.h: the rules of the four small item dialogs without their windows (the
// items a "Select item" dialog offers, the resident side of "Adjust name of imported flow", the
// factor "Change unit" accepts), and the new-item entry that ends the combo boxes of units,
// regions, classes and compartments in every editor.
#pragma once

#include "model/itemlist.h"

#include <cstdint>
#include <string>
#include <vector>

// What "Select item" shows for a kind character; an unknown kind gives "Select item", "Item"
// and no entries.
struct SelectItemSpec {
    std::string caption;
    std::string label;
    std::vector<std::string> entries;   // display names of the items in list order
};
SelectItemSpec selectitemspec(char kind);

// The factor of "Change unit" may be taken: a number greater than 0.
bool conversionacceptable(const std::string& text);

// The resident flow as "Adjust name of imported flow" shows it ('G' or 'W' economic, 'E'
// environmental).
struct ResidentFlowFields {
    std::string name;
    std::string code;
    std::string region;
    std::string unit;
    std::string kindcompartment;   // "good" or "waste", or the compartment's name
    std::string id;                // the number of its source id
};
ResidentFlowFields residentflowfields(char letter, std::int32_t flow);
// The display names of every flow of the letter's list, in list order.
std::vector<std::string> residentflowentries(char letter);

// A combo box of a simple list: the display names of items 1..count, then the new-item entry,
// the display name of item 0 followed by " ..." ("new unit ...").
template <class List> std::vector<std::string> newitementries(const List& list)
{
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(list.count) + 1);
    for (std::int32_t k = 1; k <= list.count; ++k) entries.push_back(list.getdisplayname(k));
    entries.push_back(list.getdisplayname(0) + " ...");
    return entries;
}

// The new-item entry chosen: an item is appended ("new unit") and offered for naming; it
// stays, under its default name when the naming is cancelled, and the project is marked
// modified either way. Returns its number.
template <class List> std::int32_t appendnameditem(List& list)
{
    list.insertitem(list.count + 1);
    itemlistdetail::markprojectmodified();
    list.edititem(list.count);
    return list.count;
}
