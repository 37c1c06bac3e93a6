/*
 * Answers what the item editor shows and where it may move, without touching a window. The kind
 * letter of a position decides, through index(), which of its fields is the current one;
 * itemcount, currentitem and the moving functions all work from that pair. A position can name an
 * item its list does not have, so currentitem turns such an index into 0 before builditempart
 * reads item data. builditempart then collects the enabled states, texts and page captions for one
 * refresh. The lists, matrices and settings are read from shared model objects at each call, so
 * nothing here goes stale after an edit.
 */
#include "editors/itemeditor.h"

#include "calc/trans.h"
#include "editors/detail/editoritems.h"
#include "model/allocationdata.h"
#include "model/itemdata.h"
#include "model/projectdata.h"

#include <algorithm>

bool showdetails = false;
bool editallowed = false;
char selectedflowkind = ' ';
std::int32_t selectedflow = 0;
char selectedflowsuffix = ' ';

using namespace editordetail;

const char* flowpagecaption(FlowPage page)
{
    switch (page) {
    case FlowPage::inflows: return "Economic &inflows";
    case FlowPage::outflows: return "Economic &outflows";
    case FlowPage::resources: return "Environmental &resources";
    case FlowPage::emissions: return "Environmental e&missions";
    }
    return "";
}

// Returns a reference so that callers move the position in place. Each kind has its own field,
// except that '2' and '5' share the column and '3' and '6' the stage, so changing the kind and
// back finds the old place again. An unknown letter throws, which means kind must be set before
// index() is used.
std::int32_t& ItemEditorPosition::index()
{
    switch (kind) {
    case 'A': return alternativeindex;
    case 'P': return processindex;
    case 'I': return industryindex;
    case 'C': return categoryindex;
    case 'T': return totalindex;
    case '2':
    case '5': return resultcolumn;
    case '3':
    case '6': return resultstage;
    default: throw ERangeError();
    }
}

// The cast only reuses the switch above; the reference is read and copied at once, so a const
// position is not changed.
std::int32_t ItemEditorPosition::index() const { return const_cast<ItemEditorPosition*>(this)->index(); }

bool iseditablekind(char kind) { return kind == 'A' || kind == 'P' || kind == 'I' || kind == 'C' || kind == 'T'; }
bool isresultview(char kind) { return kind == '2' || kind == '3' || kind == '5' || kind == '6'; }
bool iscolumnview(char kind) { return kind == '2' || kind == '5'; }
bool ischaracterisationview(char kind) { return kind == '5' || kind == '6'; }

// Without a calculated system a column view counts 0, yet index 0 ("all") stays a valid place in
// it. That is why callers pair this count with the first index of the kind, 0 or 1.
std::int32_t itemcount(char kind)
{
    if (iscolumnview(kind)) return trans != nullptr ? static_cast<std::int32_t>(trans->columns) : 0;
    if (isresultview(kind)) return stages->count;
    return withitemlist(kind, [](const auto& list) { return list.count; });
}

// With 3 items, index 3 gives 3 and index 4 gives 0. In a result view the "all" index 0 gives 0
// too, so there a 0 does not mean that nothing is shown.
std::int32_t currentitem(const ItemEditorPosition& position)
{
    const std::int32_t i = position.index();
    return i >= 1 && i <= itemcount(position.kind) ? i : 0;
}

void keepinlist(ItemEditorPosition& position)
{
    const std::int32_t count = itemcount(position.kind);
    std::int32_t& i = position.index();
    const std::int32_t first = isresultview(position.kind) ? 0 : 1;
    // With 3 items index 5 becomes 3 and index 0 becomes 1. An empty editable list has count 0
    // below first 1 and leaves the index alone, since no valid value exists; a view without
    // columns goes back to 0.
    if (count >= first) i = std::clamp(i, first, std::max(count, first));
}

// --- texts of the kinds

namespace {

// The first entry of a view by process, by the blocks of the project. Without either block the
// system has no columns, but the entry that stands for all of them is still offered.
std::pair<std::string, std::string> columnviewfirst()
{
    const bool a11 = projectdata->blockA11;
    const bool a22 = projectdata->blockA22;
    // Both blocks must be tested before A22 alone; the last return serves A11 alone as well as a
    // project with neither.
    if (a11 && a22) return {"&Pr./ind.", "All processes/industries"};
    if (a22) return {"&Industries", "All industries"};
    return {"&Process", "All processes"};
}

}  // namespace

// The column views take only the label from the pair; its second text is the combo's first entry.
// The result views give no image, so the field keeps its default of -1.
KindTexts kindtexts(char kind)
{
    switch (kind) {
    case 'A': return {"Alternative", "&Alternative", "Alternatives", 210, 11};
    case 'P': return {"Process", "&Process", "Processes", 310, 10};
    case 'I': return {"Industry", "&Industry", "Industries", 310, 16};
    case 'C': return {"Category", "&Category", "Categories", 411, 12};
    case 'T': return {"Total", "&Total", "Totals", 411, 21};
    case '2': return {"Process", columnviewfirst().first, "Inventory table - process view", 310};
    case '5': return {"Process", columnviewfirst().first, "Characterisation table - process view", 310};
    case '3': return {"Stage", "&Stage", "Inventory table - stage view", 310};
    case '6': return {"Stage", "&Stage", "Characterisation table - stage view", 310};
    default: throw ERangeError();
    }
}

std::string itemdisplayname(char kind, std::int32_t item)
{
    return withitemlist(kind, [item](const auto& list) { return list.getdisplayname(item); });
}

// The order of the entries is what selectcomboentry counts on: position 0 is "All ..." (index 0)
// in a view but item 1 in an editable list. An entry added or left out here shifts every selection
// after it.
std::vector<std::string> itemcomboentries(char kind)
{
    std::vector<std::string> entries;
    const std::int32_t count = itemcount(kind);
    // One more than the count leaves room for the "All ..." entry of the views.
    entries.reserve(static_cast<std::size_t>(count) + 1);
    if (iscolumnview(kind)) {
        entries.push_back(columnviewfirst().second);
        for (std::int32_t c = 1; c <= count; ++c)
            entries.push_back(trans->getcolumndisplayname(static_cast<std::uint32_t>(c)));
    } else if (isresultview(kind)) {
        entries.emplace_back("All stages");
        for (std::int32_t s = 1; s <= count; ++s) entries.push_back(stages->getdisplayname(s));
    } else {
        withitemlist(kind, [&entries, count](const auto& list) {
            for (std::int32_t k = 1; k <= count; ++k) entries.push_back(list.getdisplayname(k));
        });
    }
    return entries;
}

// --- moving between items

namespace {

// The lowest index a kind can have. It doubles as the offset between combo position, counted from
// 0, and index.
std::int32_t firstindex(char kind) { return isresultview(kind) ? 0 : 1; }

}  // namespace

// In a view with 3 stages the index runs from 0 to 3, so Next is on at 0, 1 and 2 and off at 3. An
// empty editable list at index 1 has neither Next nor Previous, as 1 is not below 0 and not above
// 1.
bool nextenabled(const ItemEditorPosition& position) { return position.index() < itemcount(position.kind); }

bool previousenabled(const ItemEditorPosition& position) { return position.index() > firstindex(position.kind); }

void selectcomboentry(ItemEditorPosition& position, int comboposition)
{
    // Combo position 2 is item 3 of an editable kind but column 2 of a view. Position -1, a combo
    // with no selection, gives 0 or -1, which is below the first index, so the position stays as
    // it was.
    const std::int32_t i = comboposition + firstindex(position.kind);
    if (i >= firstindex(position.kind) && i <= itemcount(position.kind)) position.index() = i;
}

void nextitem(ItemEditorPosition& position)
{
    if (nextenabled(position)) ++position.index();
}

void previousitem(ItemEditorPosition& position)
{
    if (previousenabled(position)) --position.index();
}

void itemcombokey(ItemEditorPosition& position, int selected, int entries, char key)
{
    // Must come before withitemlist, because the view kinds take their entries from columns and
    // stages and have no typed search.
    if (!iseditablekind(position.kind)) return;
    const std::int32_t i = withitemlist(position.kind, [&](const auto& list) {
        return list.findnextbyinitial(selected, entries, key);
    });
    // A search result outside the list leaves the current item unchanged.
    if (i >= 1 && i <= itemcount(position.kind)) position.index() = i;
}

// --- Details

DetailsLayout detailslayout(bool details, bool resultview)
{
    DetailsLayout layout;
    layout.lessbutton = details;
    // A result view has no item of its own to copy or lock, so these stay hidden there even with
    // Details on.
    layout.copyandlocked = details && !resultview;
    layout.flipandtransfer = details;
    layout.description = details;
    return layout;
}

// --- item part

std::string countedcaption(FlowPage page, std::int32_t count)
{
    const std::string caption = flowpagecaption(page);
    return count == 0 ? caption : caption + " (" + std::to_string(count) + ")";
}

std::string countedcaption(FlowPage page, std::int32_t first, std::int32_t second)
{
    const std::string caption = flowpagecaption(page);
    // The bare caption needs both counts at zero; with only one at zero both are still written, as
    // in "(3+0)", so the reader can tell which part the entries belong to.
    if (first == 0 && second == 0) return caption;
    return caption + " (" + std::to_string(first) + "+" + std::to_string(second) + ")";
}

namespace {

// The counts of the item's entries on each page, by the blocks of the project.
std::array<std::string, 4> pagecaptions(char kind, std::int32_t item)
{
    std::array<std::string, 4> caption;
    for (const FlowPage page : flowpages) caption[at(page)] = flowpagecaption(page);
    const bool a11 = projectdata->blockA11;
    const bool a22 = projectdata->blockA22;
    // Economic pages of alternatives and processes: flows (t) and industries (u).
    const auto economic = [&](const SignCounts& t, const SignCounts& u) {
        // With 3 negative flow entries and 1 negative industry entry, both blocks give "(3+1)".
        // With one block only, that block's count stands alone, "(3)" for A11 or "(1)" for A22.
        // With neither the captions stay bare.
        if (a11 && a22) {
            caption[at(FlowPage::inflows)] = countedcaption(FlowPage::inflows, t.negative, u.negative);
            caption[at(FlowPage::outflows)] = countedcaption(FlowPage::outflows, t.positive, u.positive);
        } else if (a11 || a22) {
            const SignCounts& n = a11 ? t : u;
            caption[at(FlowPage::inflows)] = countedcaption(FlowPage::inflows, n.negative);
            caption[at(FlowPage::outflows)] = countedcaption(FlowPage::outflows, n.positive);
        }
    };
    const auto environmental = [&](const SignCounts& n) {
        caption[at(FlowPage::resources)] = countedcaption(FlowPage::resources, n.negative);
        caption[at(FlowPage::emissions)] = countedcaption(FlowPage::emissions, n.positive);
    };
    switch (kind) {
    case 'A':
        economic(countcolumn(alternativedata->fmatrix, item), countcolumn(alternativedata->ymatrix, item));
        break;
    case 'P':
        economic(countcolumn(processdata->tmatrix, item), countcolumn(processdata->hmatrix, item));
        environmental(countcolumn(processdata->imatrix, item));
        break;
    case 'I': {
        // For an industry the two matrices play different parts: the entries of hmatrix are split
        // by sign over both pages, while those of tmatrix all count as inflows whatever their
        // sign. With 2 negative and 1 positive in the first and 4 nonzero in the second, both
        // blocks give "(2+4)" for inflows and "(1)" for outflows.
        const SignCounts t = countcolumn(industrydata->hmatrix, item);
        const std::int32_t u = countcolumn(industrydata->tmatrix, item).nonzero();
        if (a11 && a22) {
            caption[at(FlowPage::inflows)] = countedcaption(FlowPage::inflows, t.negative, u);
            caption[at(FlowPage::outflows)] = countedcaption(FlowPage::outflows, t.positive);
        } else if (a11) {
            caption[at(FlowPage::inflows)] = countedcaption(FlowPage::inflows, t.negative);
            caption[at(FlowPage::outflows)] = countedcaption(FlowPage::outflows, t.positive);
        } else if (a22) {
            caption[at(FlowPage::inflows)] = countedcaption(FlowPage::inflows, u);
        }
        environmental(countcolumn(industrydata->imatrix, item));
        break;
    }
    // A category is a row of its matrix, where the other kinds are columns of theirs, hence
    // countrow; swapping the two would count another item's entries.
    case 'C': environmental(countrow(categorydata->cmatrix, item)); break;
    case 'T': environmental(countcolumn(totaldata->totmatrix, item)); break;
    default: break;
    }
    return caption;
}

std::uint8_t itemlocked(char kind, std::int32_t item)
{
    return withitemlist(kind, [item](const auto& list) { return list.item(item).locked; });
}

}  // namespace

// Fills the defaults of an ItemPart step by step, so whatever is not set stays off. What does not
// depend on an item comes before the test for an empty list, and everything after that test may
// rely on a valid item number.
ItemPart builditempart(const ItemEditorPosition& position, bool details)
{
    ItemPart part;
    const char kind = position.kind;
    const std::int32_t count = itemcount(kind);
    part.caption = kindtexts(kind).caption;
    if (programsettings->includesizes) part.caption += " (" + std::to_string(count) + ")";
    part.permission = kindpermission(kind);
    for (const FlowPage page : flowpages) part.pagecaptions[at(page)] = flowpagecaption(page);
    const std::int32_t item = currentitem(position);
    part.hasitems = item != 0;
    // Set before the early return, because New must work in an empty list, where it is the way to
    // a first item.
    part.newitem = part.permission;
    if (!part.hasitems) {
        if (kind == 'P') {
            // An empty process list still needs texts for the Allocation group, as there is no
            // process to ask for a method or status.
            part.allocationlabel = std::string("None");
            part.diagnoseallocationlabel = std::string("-");
            part.allocationgroup = details;
        }
        return part;
    }
    const bool locked = itemlocked(kind, item) != 0;
    part.next = nextenabled(position);
    part.previous = previousenabled(position);
    part.copy = part.permission;
    // A locked item can still be copied, but not deleted until it is unlocked.
    part.remove = part.permission && !locked;
    part.lockedenabled = part.permission;
    // Without permission the box is shown ticked as well as disabled, so an item reads as locked
    // when the project lock is the reason; its own locked field is not changed.
    part.lockedchecked = locked || !part.permission;
    part.print = true;
    if (kind == 'A') {
        const Talternative& alternative = alternatives->item(item);
        part.selectalternativeenabled = true;
        part.selectalternativechecked = alternative.active != 0;
        // Only an alternative that is selected can be made the reference, so this box follows the
        // state of the other one.
        part.referencealternativeenabled = alternative.active != 0;
        part.referencealternativechecked = alternativedata->currentalternative == item;
    }
    if (kind == 'P') {
        const Tprocess& process = processes->item(item);
        const std::int32_t functional = processdata->countfunctionalflows(item);
        getmethodname(process.allocationmethod, part.allocationlabel);
        allocationdata->getstatustext(item, process.allocationmethod, part.diagnoseallocationlabel, false);
        // The status text "-" is what an empty list shows; for an existing process it is replaced
        // by "OK" to keep the two apart.
        if (part.diagnoseallocationlabel == "-") part.diagnoseallocationlabel = std::string("OK");
        // There is something to allocate only from two functional flows on. With one flow the
        // group appears only under Details and its button is off; with two it appears even without
        // Details, and the button follows the permission.
        part.allocationbutton = functional > 1 && part.permission;
        part.allocationgroup = details || functional >= 2;
    }
    if (kind == 'C') {
        // Other kinds leave pagevisible unset, so their pages keep the visibility they had.
        part.pagevisible[at(FlowPage::resources)] = true;
        part.pagevisible[at(FlowPage::emissions)] = true;
    }
    // Replaces the bare captions set above, and needs a valid item because it reads that item's
    // column or row.
    if (programsettings->includesizes) part.pagecaptions = pagecaptions(kind, item);
    return part;
}
