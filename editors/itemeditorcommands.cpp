/*
 * Changes the lists behind the item editor and keeps its position on a real item afterwards. For a
 * new alternative the order matters: pendingreference reads the alternative still shown,
 * appendnewitem then makes the new one current, and namenewalternative runs once a flow is
 * connected.
 */
#include "editors/itemeditorcommands.h"

#include "editors/flowconnections.h"
#include "editors/itemeditorfields.h"
#include "model/categories.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "numerics/nummatrix.h"

int pendingreference(const ItemEditorPosition& position, bool economicpage)
{
    if (position.kind != 'A' || !economicpage) return -1;
    const std::int32_t a = currentitem(position);
    return a == 0 ? -1 : alternativereference(a);
}

bool connectsreferenceflow(int pending, std::uint8_t viewmode)
{
    return viewmode == 0 || pending != referencechoice::multipleflows;
}

void appendnewitem(ItemEditorPosition& position)
{
    const auto append = [&position](auto& list) {
        list.insertitem(list.count + 1);
        // The count is read again after the insertion, so it is the number of the new item: 4
        // items become 5 and index 5.
        position.index() = list.count;
    };
    switch (position.kind) {
    case 'A': append(*alternatives); break;
    case 'P': append(*processes); break;
    case 'C': append(*categories); break;
    case 'T': append(*totals); break;
    case 'I': append(*industries); break;
    default: break;
    }
}

std::optional<FlowPage> namenewalternative(std::int32_t a, int pending)
{
    if (pending != referencechoice::singleinflow && pending != referencechoice::singleoutflow) return std::nullopt;
    Titemlabel label;
    parseitemlabel(alternativedata->getsingleflowlabel(a), label);
    if (label.number == 0 || (label.kind != 'G' && label.kind != 'W' && label.kind != 'I')) return std::nullopt;
    const bool outflow = pending == referencechoice::singleoutflow;
    bool output = outflow;
    if (label.kind == 'W') {
        // A waste asked for as an outflow has its entry's sign turned, is named "Input of ..." and
        // sends the editor to the inflows page. The stored coefficient changes, so the earlier
        // calculation no longer holds.
        alternativedata->fmatrix.multiplyelement(static_cast<std::uint32_t>(label.number), static_cast<std::uint32_t>(a), -1);
        output = !outflow;
        alternatives->invalidatecalculation();
    }
    if (alternative_name_made_up(a))
        alternatives->item(a).name = (output ? "Output of " : "Input of ") + alternativedata->getflowstext(a);
    return output ? FlowPage::outflows : FlowPage::inflows;
}

void deletecurrentitem(ItemEditorPosition& position)
{
    const std::int32_t item = currentitem(position);
    if (item == 0) return;
    deletemainitem(position.kind, item);
    std::int32_t& index = position.index();
    // Compared with the count after the deletion: removing item 3 of 3 goes to 1, while removing
    // item 2 stays at 2, now the former third.
    if (index > itemcount(position.kind) || index == 0) index = 1;
}
