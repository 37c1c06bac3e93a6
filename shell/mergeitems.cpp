/*
 * Builds the texts and the OK state of the merge and conversion dialogs from the global item
 * lists, without changing those lists. mergeflowsview picks the list by the kind letter, lets
 * fillsides collect the parents and the simple lines, replaces both sides with fuller ones for
 * flows, and then judges the rate. Item numbers start at 1 throughout, so a parent's place in the
 * returned list is its number less 1.
 */
#include "shell/mergeitems.h"

#include "model/flows.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"

#include <utility>

namespace {

const char* mergeword(char kind)
{
    switch (kind) {
    case 'G':
    case 'W': return "Merge economic flow ";
    case 'E': return "Merge environmental flow ";
    case 'U': return "Merge unit ";
    case 'S': return "Merge stage ";
    case 'K': return "Merge class ";
    case 'M': return "Merge compartment ";
    case 'R': return "Merge region ";
    // An unknown letter is an error of the caller, not something to show; mergeflowsview throws
    // the same error before it gets here.
    default: throw ERangeError();
    }
}

template <class List>
MergeSide simpleside(const List& list, std::int32_t i)
{
    MergeSide side;
    side.display = list.getdisplayname(i);
    // The bare label is kept beside the "Label: " line because the caption and the conversion line
    // use it without the prefix.
    side.item = list.getlabel(i);
    side.label = "Label: " + side.item;
    side.name = "Name: " + list.getname(i);
    return side;
}

// The lines of a flow; `kindline` and `regionline` are what the two lists say there.
template <class List>
MergeSide flowside(const List& list, std::int32_t i, std::string kindline, std::string regionline)
{
    // Starts from the simple lines and adds the four that only flows have, so a change in
    // simpleside reaches all kinds.
    MergeSide side = simpleside(list, i);
    side.code = "Code: " + list.item(i).code;
    side.kind = std::move(kindline);
    side.unit = "Unit: " + list.getunitname(i);
    side.region = std::move(regionline);
    return side;
}

MergeSide economicside(std::int32_t i)
{
    return flowside(*economicflows, i, "Kind: " + Teconomicflows::getkindtext(economicflows->item(i).kind, true),
                    "Region: " + economicflows->getregiontext(i));
}

MergeSide environmentalside(std::int32_t i)
{
    const Tenvironmentalflow& flow = environmentalflows->item(i);
    return flowside(*environmentalflows, i, "Compartment: " + compartments->getname(flow.compartment),
                    "Region: " + regions->getname(flow.region));
}

template <class List>
void fillsides(MergeFlowsView& view, const List& list, std::int32_t child, std::int32_t parent)
{
    // The form turns a list index back into an item number by adding 1, so no item may be skipped
    // or sorted here.
    for (std::int32_t k = 1; k <= list.count; ++k) view.parents.push_back(list.getdisplayname(k));
    view.child = simpleside(list, child);
    view.parent = simpleside(list, parent);
}

}  // namespace

MergeFlowsView mergeflowsview(char kind, std::int32_t child, std::int32_t parent, const std::string& ratetext)
{
    MergeFlowsView view;
    view.flows = kind == 'G' || kind == 'W' || kind == 'E';
    switch (kind) {
    case 'G':
    case 'W':
        // fillsides is needed here for the parents; the simple sides it also sets are replaced by
        // the two lines that follow.
        fillsides(view, *economicflows, child, parent);
        view.child = economicside(child);
        view.parent = economicside(parent);
        break;
    case 'E':
        fillsides(view, *environmentalflows, child, parent);
        view.child = environmentalside(child);
        view.parent = environmentalside(parent);
        break;
    case 'U': fillsides(view, *units, child, parent); break;
    case 'S': fillsides(view, *stages, child, parent); break;
    case 'K': fillsides(view, *klasses, child, parent); break;
    case 'M': fillsides(view, *compartments, child, parent); break;
    case 'R': fillsides(view, *regions, child, parent); break;
    default: throw ERangeError();
    }
    view.caption = mergeword(kind) + view.child.item;
    // For the simple kinds the rate text is never read: factor stays 1, the conversion line stays
    // empty, and only the last check can disable OK.
    view.ok = true;
    if (view.flows) {
        const std::optional<float> rate = parse_num(ratetext, DecimalSeparator);
        if (!rate) {
            view.conversion = "Conversion: ";
            view.ok = false;
        } else {
            // The factor is stored even when it is 0 or negative, and the conversion line still
            // shows it; only OK is withheld.
            view.factor = *rate;
            // One unit of the child is `factor` units of the parent: amounts take the rate.
            const auto unitof = [kind](std::int32_t i) {
                return kind == 'E' ? environmentalflows->getunitname(i) : economicflows->getunitname(i);
            };
            // For child [E2] in g, parent [E1] in kg and a rate of 0.001 this reads "Conversion: 1
            // g [E2] = 0.001 kg [E1]".
            view.conversion = "Conversion: 1 " + unitof(child) + " " + view.child.item + " = " +
                              numtostr(*rate) + " " + unitof(parent) + " " + view.parent.item;
            view.ok = *rate > 0;
        }
    }
    // Comes last so that a valid rate cannot enable OK again for an item merged into itself.
    if (child == parent) view.ok = false;
    return view;
}

std::string allwastescaption(std::int32_t n) { return "&All " + std::to_string(n) + " wastes"; }

// The number is the one after the present last flow: with 12 environmental flows the text ends in
// [E13].
std::string newenvironmentalflowtext() { return "New flow: [E" + std::to_string(environmentalflows->count + 1) + "]"; }

std::string neweconomicflowtext(std::uint8_t kind)
{
    // Goods and wastes share one list and one numbering, so with 20 economic flows the next is
    // [W21] or [G21]. The explicit std::string is needed because two character pointers cannot be
    // added.
    return std::string("New flow: [") + (kind == 1 ? "W" : "G") + std::to_string(economicflows->count + 1) + "]";
}

std::vector<std::string> compartmententries()
{
    std::vector<std::string> entries;
    for (std::int32_t k = 1; k <= compartments->count; ++k) entries.push_back(compartments->getdisplayname(k));
    // Item 0's display name serves as the new-compartment entry. Being last, it has the index
    // compartments->count, while compartment k keeps index k - 1.
    entries.push_back(compartments->getdisplayname(0) + " ...");
    return entries;
}

std::string monetarizingmessage()
{
    return "Monetarizing " + std::to_string(economicflows->count) + " economic flows";
}
