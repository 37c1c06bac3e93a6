/*
 * Turns the program's item lists into plain strings for the dialogs, without touching a window.
 * The kind or flow letter picks the list, and the texts are copied out in list order at each call,
 * so a caller that fills a box before the list grows must ask again. Position p of a returned
 * vector is item p + 1.
 */
#include "editors/smalldialogs.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"

namespace {

// Items count from 1 and the vector from 0: with a count of 3, items 1, 2 and 3 land at positions
// 0, 1 and 2. Item 0 is left out.
template <class List> std::vector<std::string> displaynames(const List& list)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(list.count));
    for (std::int32_t k = 1; k <= list.count; ++k) names.push_back(list.getdisplayname(k));
    return names;
}

}  // namespace

SelectItemSpec selectitemspec(char kind)
{
    switch (kind) {
    case 'G': return {"Select economic flow", "&Flow", displaynames(*economicflows)};
    case 'E': return {"Select environmental flow", "&Flow", displaynames(*environmentalflows)};
    case 'A': return {"Select alternative", "&Alternative", displaynames(*alternatives)};
    case 'P': return {"Select process", "&Process", displaynames(*processes)};
    case 'C': return {"Select category", "&Category", displaynames(*categories)};
    case 'T': return {"Select total", "&Total", displaynames(*totals)};
    case 'R': return {"Select region", "&Region", displaynames(*regions)};
    case 'U': return {"Select unit", "&Unit", displaynames(*units)};
    default: return {"Select item", "Item", {}};
    }
}

bool conversionacceptable(const std::string& text)
{
    const std::optional<float> factor = parse_num(text, DecimalSeparator);
    // The optional is tested before it is read, so a text without a number is refused like 0 or
    // -2.
    return factor && *factor > 0;
}

ResidentFlowFields residentflowfields(char letter, std::int32_t flow)
{
    ResidentFlowFields fields;
    // Every letter but 'E' reads the economic list.
    if (letter == 'E') {
        const Tenvironmentalflow& f = environmentalflows->item(flow);
        fields = {f.name, f.code, regions->getname(f.region), units->getname(f.unit),
                  compartments->getname(f.compartment), std::to_string(f.sourceid.number)};
    } else {
        const Teconomicflow& f = economicflows->item(flow);
        fields = {f.name, f.code, regions->getname(f.region), units->getname(f.unit),
                  Teconomicflows::getkindtext(f.kind, true), std::to_string(f.sourceid.number)};
    }
    return fields;
}

std::vector<std::string> residentflowentries(char letter)
{
    return letter == 'E' ? displaynames(*environmentalflows) : displaynames(*economicflows);
}
