/*
 * Changes one entry at a time in the matrices that tie flows and industries to an item. A handler
 * turns item and row into an EntryAddress, writes through it, invalidates the calculation stage
 * that invalidatedlist picks and then marks the project modified. Connect and Transfer ask the
 * chooser first, turn down a flow whose entry is in use, and only then append a new flow and
 * write. The item passed in is a snapshot that is not updated as entries are written. The sign of
 * a value carries its direction, so reading for display and storing must apply the same sign rule.
 */
#include "editors/flowconnections.h"

#include "editors/itemeditorfields.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/entrytable.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "toolkit/uiservices.h"

#include <cmath>

namespace {

// The handlers whose invalidation differs.
enum class Change : std::uint8_t { connect, edit, transfer, disconnect, flip };

// The list whose invalidatecalculation follows a change of an entry: 'G' economic flows, 'E'
// environmental flows, else the item's own list.
char invalidatedlist(Change change, char item, char rowkind)
{
    // Expects a row kind already folded by entryrowkind. Connecting an environmental flow to a
    // process gives 'E' and connecting an industry to it gives 'G', while connecting an economic
    // flow to an industry gives 'I', the item's own list. Categories and totals give their own
    // letter in every case.
    switch (change) {
    case Change::connect:
    case Change::transfer:
        if (item == 'A' || item == 'P') return rowkind == 'E' ? 'E' : 'G';
        if (item == 'I') return rowkind == 'E' ? 'E' : 'I';
        return item;
    case Change::edit:
        if (item == 'P') return rowkind == 'E' ? 'E' : 'G';
        return item;
    case Change::disconnect:
        if (item == 'P' && rowkind != 'I') return rowkind;
        return item;
    case Change::flip: return item;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return item;
}

void invalidate(Change change, char item, char rowkind)
{
    // Letters other than 'G' and 'E' are item letters, which invalidateentryitem takes as they
    // are.
    switch (const char list = invalidatedlist(change, item, rowkind)) {
    case 'G': economicflows->invalidatecalculation(); break;
    case 'E': environmentalflows->invalidatecalculation(); break;
    default: invalidateentryitem(list); break;
    }
}

void markmodified()
{
    // Without a status object the mark is skipped, so the handlers also run where none was
    // created.
    if (status != nullptr) status->markmodified();
}

void checkmemoryifset()
{
    if (projectdata != nullptr) projectdata->checkmemoryifset();
}

// The entry of the row, whose letter may be a waste's.
EntryAddress addressof(const ConnectionItem& item, const EntryRow& row)
{
    // Folding the kind here lets every later test compare with 'G', 'I' and 'E' only: row 3 of
    // kind 'W' on process 2 becomes the address 'P', 2, 'G', 3.
    return {item.kind, item.index, entryrowkind(row.kind), row.number};
}

// The industry table of an industry: input coefficients of either sign, edited with their sign.
bool industrytable(const ConnectionItem& item, char rowkind) { return item.kind == 'I' && rowkind == 'I'; }

// The region of the item when the project lets it restrict the chooser, else 0.
std::int32_t regionfilter(const ConnectionItem& item)
{
    // The lists differ in type, hence the generic lambda. isitem is asked before the record is
    // read, because item numbers start at 1 and the vector at 0: index 0 must not become -1.
    const auto regionof = [&item](const auto& list, bool flag) -> std::int32_t {
        return flag && list.isitem(item.index) ? list.items[item.index - 1].region : 0;
    };
    switch (item.kind) {
    case 'P': return regionof(*processes, projectdata->flowregionprocesses);
    case 'I': return regionof(*industries, projectdata->flowregionindustries);
    case 'C': return regionof(*categories, projectdata->flowregioncategories);
    case 'T': return regionof(*totals, projectdata->flowregiontotals);
    // Alternatives end here, so their chooser starts without a region.
    default: return 0;
    }
}

}  // namespace

bool alternative_name_made_up(std::int32_t a)
{
    // rfind from position 0 can match only at the very start, so "Output of steel" counts as made
    // up and "Steel, Output of mill" does not.
    const std::string& name = alternatives->item(a).name;
    const auto begins = [&name](const char* start) { return name.rfind(start, 0) == 0; };
    return name.empty() || name == alternatives->getdisplayname(0) || begins("Output of ") || begins("Input of ");
}

namespace {

// An alternative with a single reference flow is named after it, unless the user named it.
void namealternative(const ConnectionItem& item, FlowPage page)
{
    // Only the choice of multiple flows stops the naming; -1, no choice yet, lets it through. The
    // choice is the one the caller read before the entry was written.
    if (item.kind != 'A' || item.referencechoice == referencechoice::multipleflows) return;
    if (!alternative_name_made_up(item.index)) return;
    alternatives->item(item.index).name =
        std::string(page == FlowPage::inflows ? "Input of " : "Output of ") + alternativedata->getflowstext(item.index);
}

// A row the list counts + 1 for a new flow: the flow appended, and a flow's Edit flow dialog on
// its name. Returns false for a number outside the list.
bool appendifnew(char rowkind, std::int32_t number, bool& isnew)
{
    // The count is taken before anything is inserted. With 5 flows, 6 means a new one, while 0 and
    // 7 are refused and leave the list as it was.
    const std::int32_t count = entryrowcount(rowkind);
    isnew = number == count + 1;
    if (number < 1 || number > count + 1) return false;
    if (!isnew) return true;
    switch (rowkind) {
    case 'G':
        // The item must exist before its dialog can open on it. How the dialog ends is not looked
        // at here, so the caller goes on to write the entry either way.
        economicflows->insertitem(number);
        economicflows->edititem(number, true, "name");
        break;
    case 'E':
        environmentalflows->insertitem(number);
        environmentalflows->edititem(number, true, "name");
        break;
    default: industries->insertitem(number); break;
    }
    return true;
}

// The in-use warning when the row's entry of the item is not 0 (a new flow has none).
bool warnedinuse(const ConnectionItem& item, char rowkind, std::int32_t number)
{
    // The range test comes first, so that the entry of a flow not yet appended is never read. Only
    // the value decides: an entry of value 0 counts as free even if it still has a text or a
    // distribution.
    if (number > entryrowcount(rowkind) || readentryvalue({item.kind, item.index, rowkind, number}) == 0) return false;
    showwarning(inusewarning(item.kind, rowkind, entryrowlabel(rowkind, number)));
    return true;
}

const char* rownoun(char rowkind)
{
    switch (rowkind) {
    case 'G': return "economic flow";
    case 'I': return "industry";
    default: return "environmental flow";
    }
}

}  // namespace

bool inputpage(FlowPage page) { return page == FlowPage::inflows || page == FlowPage::resources; }

FlowFilter chooserrequest(const ConnectionItem& item, FlowPage page, bool connect)
{
    FlowFilter request;
    if (economicpage(page)) {
        // Transfer sets up as Connect on the outflow page.
        const bool inflows = connect && page == FlowPage::inflows;
        // Later assignments win: 'H' overrides 'I', which overrides 'G'. When connecting an inflow
        // the item's kind decides on 'I'; otherwise blockA22 does, whatever the item is.
        request.flowkind = 'G';
        if (inflows ? item.kind == 'I' : projectdata->blockA22) request.flowkind = 'I';
        if (projectdata->blockA12 || projectdata->blockA21) request.flowkind = 'H';
    } else {
        request.flowkind = 'E';
    }
    request.region = regionfilter(item);
    // An alternative's inflows are chosen among wastes, its outflows among goods.
    if (connect && item.kind == 'A') {
        (page == FlowPage::inflows ? request.goods : request.wastes) = false;
        // Cleared for both pages of an alternative, but not for Transfer, which keeps the defaults
        // of the filter.
        request.cutoffflows = false;
    }
    return request;
}

std::string inusewarning(char item, char rowkind, const std::string& label)
{
    const char* row = rowkind == 'I' ? "Industry " : rowkind == 'E' ? "Environmental flow " : "Economic flow ";
    const char* owner = item == 'A'   ? "alternative"
                        : item == 'P' ? "process"
                        : item == 'I' ? "industry"
                        : item == 'C' ? "category"
                                      : "total";
    return row + label + " already in use by " + owner;
}

ValueEditorFields coefficientfields(const ConnectionItem& item, FlowPage page, const EntryRow& row)
{
    const EntryAddress at = addressof(item, row);
    // Asked only to learn what this kind of entry can hold: a null matrix means there is no
    // uncertainty or text to show.
    const EntryMatrices matrices = entrymatrices(at.item, at.row);
    const Tentry entry = readentry(at);
    const std::int32_t r = row.number;
    const std::int32_t i = item.index;
    ValueEditorFields fields;
    switch (page) {
    case FlowPage::inflows: fields.caption = "Edit economic inflow"; break;
    case FlowPage::outflows: fields.caption = "Edit economic outflow"; break;
    case FlowPage::resources: fields.caption = "Edit environmental resource"; break;
    case FlowPage::emissions: fields.caption = "Edit environmental emission"; break;
    }
    switch (at.row) {
    // Switches on the folded kind, so a waste is looked up among the economic flows.
    case 'G': fields.flowtext = economicflows->getdisplayname(r); break;
    case 'I': fields.flowtext = industries->getdisplayname(r); break;
    default: fields.flowtext = environmentalflows->getdisplayname(r); break;
    }
    // The argument order differs between the getters: processes and industries take row then item,
    // a category takes item then row, and alternatives and totals need the row alone.
    switch (item.kind) {
    case 'A':
        fields.unittext = at.row == 'G' ? getflowunittext(*alternativedata, r) : getindustryunittext(*alternativedata, r);
        break;
    case 'P':
        fields.unittext = at.row == 'G'   ? getflowunittext(*processdata, r, i)
                          : at.row == 'I' ? getindustryunittext(*processdata, r, i)
                                          : getinterventionunittext(*processdata, r, i);
        break;
    case 'I':
        fields.unittext = at.row == 'G'   ? getflowunittext(*industrydata, r, i)
                          : at.row == 'I' ? getindustryunittext(*industrydata, r, i)
                                          : getinterventionunittext(*industrydata, r, i);
        break;
    case 'C': fields.unittext = getfactorunittext(*categorydata, i, r); break;
    default: fields.unittext = getunittext(*totaldata, r); break;
    }
    fields.withuncertainty = matrices.distr != nullptr && item.showdetails;
    fields.withmetainformation = matrices.com != nullptr && item.showdetails;
    if (industrytable(item, at.row))
        fields.value = std::fabs(entry.value);
    else
        fields.value = inputpage(page) ? -entry.value : entry.value;
    // Filled in even when the editor is told not to show them, because storecoefficient writes
    // them all back; left at their defaults they would overwrite what the entry holds.
    fields.distribution = entry.distribution;
    fields.parameter = entry.parameter;
    fields.metainformationtext = entry.metainformation;
    // "Edit ..." of the flow may change its name and unit, and convert the stored entry.
    fields.reload = [item, page, row](ValueEditorFields& shown) {
        // Builds the fields afresh from the project but copies only these four, so a distribution
        // or text already changed in the editor survives, while a value typed but not yet stored
        // is replaced by the stored one. Item and row are captured by value because the callback
        // outlives this call.
        const ValueEditorFields now = coefficientfields(item, page, row);
        shown.flowtext = now.flowtext;
        shown.unittext = now.unittext;
        shown.value = now.value;
        shown.parameter = now.parameter;
    };
    return fields;
}

void storecoefficient(const ConnectionItem& item, FlowPage page, const EntryRow& row, const ValueEditorFields& fields)
{
    const EntryAddress at = addressof(item, row);
    float value = fields.value;
    // The sign comes from the entry as it stands, so it must be read before the write below:
    // stored -3 and entered 4 gives -4. A stored 0 counts as positive.
    if (industrytable(item, at.row))
        value = readentryvalue(at) < 0 ? -fields.value : fields.value;
    else if (inputpage(page))
        value = -fields.value;
    writeentryvalue(at, value);
    writeentryuncertainty(at, fields.distribution, fields.parameter);
    writeentrymetainformation(at, fields.metainformationtext);
}

bool editentry(const ConnectionItem& item, FlowPage page, const EntryRow& row, const ConnectionDialogs& dialogs)
{
    ValueEditorFields fields = coefficientfields(item, page, row);
    // A missing editor counts as Cancel. Nothing has been written at this point, so neither the
    // calculation nor the modified mark is touched.
    if (!dialogs.editcoefficient || !dialogs.editcoefficient(fields)) return false;
    storecoefficient(item, page, row, fields);
    invalidate(Change::edit, item.kind, entryrowkind(row.kind));
    markmodified();
    return true;
}

namespace {

// Connect up to the value editor; the chooser's answer comes in.
EntryRow connectchosen(const ConnectionItem& item, FlowPage page, const FlowChoice& chosen,
                       const ConnectionDialogs& dialogs)
{
    const char rowkind = entryrowkind(chosen.kind);
    bool isnew = false;
    // appendifnew must stay last in the condition: it changes the project, and a choice refused by
    // one of the other tests must not leave a new flow behind.
    if (chosen.flow == 0 || !isentrypair(item.kind, rowkind) || warnedinuse(item, rowkind, chosen.flow) ||
        !appendifnew(rowkind, chosen.flow, isnew))
        return {};
    const EntryRow row{rowkind, chosen.flow};
    const EntryAddress at = addressof(item, row);
    // The unit entry: -1 for an inflow or resource, +1 for an outflow or emission; +1 in the
    // industry table, whichever page it comes from.
    writeentryvalue(at, !industrytable(item, rowkind) && inputpage(page) ? -1.0F : 1.0F);
    // An entry edited to 0 passes as free but may still have a distribution, which would otherwise
    // apply to the new unit value. A text left from an earlier connection is kept.
    writeentrydistribution(at, 0);
    if (industrytable(item, rowkind)) writeentryparameter(at, 0);
    // A flow appended just now does not name the alternative here, whereas transferchosen names it
    // after a new flow too. The entry has to be written first, as the name is built from the
    // alternative's flows.
    if (!isnew) namealternative(item, page);
    // The entry is written: the calculation and the modified mark follow whatever the dialogs
    // after it do.
    invalidate(Change::connect, item.kind, rowkind);
    markmodified();
    // Shown before the value editor opens, so the new row is already in view behind it.
    if (dialogs.showentry) dialogs.showentry(page, row);
    // The result is ignored on purpose: on Cancel the connection stays, with the value 1 or -1
    // written above.
    editentry(item, page, row, dialogs);
    return row;
}

// Transfer once the chooser has answered.
EntryRow transferchosen(const ConnectionItem& item, FlowPage page, const EntryRow& row, const FlowChoice& chosen,
                        const ConnectionDialogs& dialogs)
{
    if (chosen.flow == 0) return {};
    const char rowkind = entryrowkind(row.kind);
    // The entry moves within its own matrix: a flow of another kind would take an entry of
    // another matrix that happens to have the same number.
    if (entryrowkind(chosen.kind) != rowkind) {
        showwarning(entryrowlabel(rowkind, row.number) + " can only be transferred to another " + rownoun(rowkind));
        return {};
    }
    bool isnew = false;
    // Choosing the source flow itself also ends here while its entry is not 0, so an entry is not
    // moved onto itself and then cleared.
    if (warnedinuse(item, rowkind, chosen.flow) || !appendifnew(rowkind, chosen.flow, isnew)) return {};
    const EntryAddress target{item.kind, item.index, rowkind, chosen.flow};
    const EntryAddress source = addressof(item, row);
    // A new flow is appended at the end, so the source's number still holds after the insertion.
    // The whole entry is copied out before the target is written.
    const Tentry moved = readentry(source);
    writeentryvalue(target, moved.value);
    writeentryuncertainty(target, moved.distribution, moved.parameter);
    writeentrymetainformation(target, moved.metainformation);
    clearentry(source);
    // clearentry leaves the text in place, which Disconnect relies on; a transfer has to empty it
    // separately.
    writeentrymetainformation(source, "");
    // Runs after the source is cleared, so the name is taken from the flows the alternative has
    // after the move.
    namealternative(item, page);
    // One call covers both ends, since source and target share the item and the row kind.
    invalidate(Change::transfer, item.kind, rowkind);
    markmodified();
    const EntryRow to{rowkind, chosen.flow};
    if (dialogs.showentry) dialogs.showentry(page, to);
    return to;
}

FlowChoice ask(const ConnectionDialogs& dialogs, const FlowFilter& filter)
{
    // An empty callback gives the same answer as a cancelled chooser, flow 0, and the handlers
    // then change nothing.
    return dialogs.chooseflow ? dialogs.chooseflow(filter) : FlowChoice{};
}

}  // namespace

EntryRow connectflow(const ConnectionItem& item, FlowPage page, const ConnectionDialogs& dialogs)
{
    const EntryRow row = connectchosen(item, page, ask(dialogs, chooserrequest(item, page, true)), dialogs);
    // Reached on every outcome, also when the chooser was cancelled or the flow refused.
    checkmemoryifset();
    return row;
}

std::string disconnectquestion(const ConnectionItem& item, const EntryRow& row)
{
    // Uses the row's own letter rather than the folded one, so the question names the flow as the
    // row does.
    const std::string flow = makeitemlabel({row.kind, row.number});
    return "Disconnect " + flow + " from " + entryitemlabel(item.kind, item.index) + "?\r\n(This will not delete " + flow +
           " from the project.)";
}

bool disconnectflow(const ConnectionItem& item, const EntryRow& row)
{
    const bool confirmed = askconfirmation(disconnectquestion(item, row));
    if (confirmed) {
        clearentry(addressof(item, row));
        invalidate(Change::disconnect, item.kind, entryrowkind(row.kind));
    }
    markmodified();
    checkmemoryifset();
    return confirmed;
}

void flipentry(const ConnectionItem& item, const EntryRow& row)
{
    const EntryAddress at = addressof(item, row);
    // Only the sign changes: -2 on the inflow page becomes 2 and belongs to the outflow page.
    // Distribution, parameter and text stay, and a second flip restores the entry.
    writeentryvalue(at, -readentryvalue(at));
    invalidate(Change::flip, item.kind, at.row);
    markmodified();
    checkmemoryifset();
}

EntryRow transferentry(const ConnectionItem& item, FlowPage page, const EntryRow& row, const ConnectionDialogs& dialogs)
{
    const EntryRow to = transferchosen(item, page, row, ask(dialogs, chooserrequest(item, page, false)), dialogs);
    checkmemoryifset();
    return to;
}

void cutoffflow(std::int32_t flow, bool checked)
{
    // The flow number is not checked here; the caller makes sure that it exists.
    economicflows->item(flow).cutoff = checked ? 0 : 1;
    economicflows->invalidatecalculation();
    markmodified();
}

bool sortflowgrid(GridData& grid, int column)
{
    if (column <= 0) return false;
    const std::string& heading = grid.Cells(column, 0);
    // Worked out before the sort, because the heading is a reference into the grid being sorted.
    // "Value" and "Value (" plus anything count as numbers; a heading such as "Values" sorts as
    // text.
    const bool numbers = heading == "Value" || heading.rfind("Value (", 0) == 0;
    sortgrid(grid, column, numbers ? sortflag::numeric : 0);
    return true;
}
