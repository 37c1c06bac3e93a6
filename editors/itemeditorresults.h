// editors/itemeditorresults.h: the item editor's result views of a solved alternative, without a
// window: for all columns of the technology matrix together, one column, all stages or one stage,
// what flows in and out of that part of the system. The amounts come from the supply vector and
// the inventory (all), or from the stored entries of one column or of the columns of one stage
// times their scaling factors; nothing is solved or changed here.
#pragma once

#include "editors/itemeditor.h"
#include "editors/itemeditorpages.h"
#include "toolkit/griddata.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Ttrans;
class Tresults;

// The amounts of one selection: per row of the technology matrix, per environmental flow and, in
// the characterisation views, per selected category (index i - 1 for item i). Zero: not listed.
struct ResultAmounts {
    bool all = true;
    std::vector<float> rows;
    std::vector<float> flows;
    std::vector<float> categories;
};
// `kind` '2', '3', '5' or '6'; `selection` the view's column or stage, 0 all. The alternative
// must be solved with its supply computed. In the characterisation views one column or stage
// shows its share of each category result: the characterisation factors times its amounts.
ResultAmounts resultamounts(const Ttrans& trans, const Tresults& results, char kind, std::int32_t selection);

// A page of a result view. The economic pages end with a row "All inflows" or "All outflows"
// that sums the costs, when they list anything. The environmental pages list environmental flows
// (inventory views) or selected categories (characterisation views).
GridData build_result_page(const Ttrans& trans, const Tresults& results, const ResultAmounts& amounts, char kind,
                           FlowPage page, const FlowPageStyle& style);

// The item part of a result view: the moves offered and the page captions with their counts.
struct ResultItemPart {
    bool next = false;
    bool previous = false;
    std::array<std::string, 4> pagecaptions;
};
ResultItemPart buildresultitempart(const ItemEditorPosition& position, const ResultAmounts& amounts,
                                   bool includesizes);
