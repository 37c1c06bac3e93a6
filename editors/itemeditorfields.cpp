/*
 * Computes what the Name page shows for the current item and writes edited fields back into the
 * project. Reading starts at buildnamepage, which resolves the position to an item index and fills
 * a NamePage from the item's record, the project's matrices and the unit, stage and region lists.
 * The field stores run the other way: they resolve the item, reject kinds and positions that do
 * not fit, write through storechoice, and on a change refresh a process's EcoSpold record where
 * needed and mark the project modified. Both directions work on the global project lists, so these
 * have to be loaded before a call.
 */
#include "editors/itemeditorfields.h"

#include "editors/detail/editoritems.h"
#include "model/costs.h"
#include "model/flowconversions.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfo.h"
#include "model/status.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

using namespace editordetail;

// The flags start out false, so a case names just what its kind turns on. A flag set to `details`
// shows its group only in the Details state; one set from projectdata follows the project's
// settings whatever that state is. An unknown kind gets the description flag and nothing else.
NamePageLayout namepagelayout(char kind, bool details)
{
    NamePageLayout l;
    l.description = details;
    switch (kind) {
    case 'A':
        l.diagnostics = l.function = l.reference = l.alternativeboxes = true;
        l.connections = l.connectionsbuttons = details;
        l.financial = projectdata->financialeconomicflows;
        l.functioncaption = "Ref. flow";
        break;
    case 'P':
        l.code = l.id = l.properties = l.stage = l.placement = l.metainformation = details;
        l.valueadded = l.balance = l.connections = l.connectionsbuttons = details;
        l.diagnostics = l.function = true;
        l.functioncaption = "Funct. flow";
        break;
    case 'I':
        l.code = l.properties = l.stage = l.placement = details;
        l.balance = l.connections = l.connectionsbuttons = details;
        l.diagnostics = l.function = true;
        // For an industry the value added depends on the project's financial setting, while for a
        // process it depends on the Details state.
        l.valueadded = projectdata->financialalternatives;
        l.financial = projectdata->financialeconomicflows;
        l.functioncaption = "Function";
        break;
    case 'C':
        l.properties = l.diagnostics = l.direction = true;
        l.code = l.id = l.placement = l.metainformation = l.connectionsbuttons = details;
        break;
    case 'T': l.placement = details; break;
    default: break;
    }
    return l;
}

// --- what the page shows

int alternativereference(std::int32_t a)
{
    const std::int32_t inputs = alternativedata->countinputs(a);
    const std::int32_t outputs = alternativedata->countoutputs(a);
    // Worked cases: 1 input and no output is a single inflow. 2 inputs and no output match none of
    // the tests and end as multiple flows, and so do 1 input and 1 output.
    if (inputs == 0 && outputs == 0) return -1;
    if (inputs == 1 && outputs == 0) return referencechoice::singleinflow;
    if (inputs == 0 && outputs == 1) return referencechoice::singleoutflow;
    return referencechoice::multipleflows;
}

int categorydirection(std::int32_t c)
{
    const std::int32_t negative = categorydata->countnegativefactors(c);
    const std::int32_t positive = categorydata->countpositivefactors(c);
    // This test has to come first: an empty category also has no positive factors and would
    // otherwise count as resources. After it only the presence of a sign matters, so 5 negative
    // and 0 positive give resources, and one positive factor more gives both.
    if (negative == 0 && positive == 0) return -1;
    if (positive == 0) return directionchoice::resources;
    if (negative == 0) return directionchoice::emissions;
    return directionchoice::both;
}

namespace {

template <class Record>
void identification(NamePage& page, const Record& record)
{
    page.name = record.name;
    page.description = record.description;
    page.author = record.author;
    page.date = record.date;
    // Decided at compile time, so a record type without a code member can use this template too;
    // page.code then stays empty.
    if constexpr (requires { record.code; }) page.code = record.code;
}

// The position of an entry is the unit code itself, counted from 0. That is why a process's unit
// goes into the combo unshifted, unlike the stages and regions, whose items count from 1. There is
// no "new ..." entry here.
std::vector<std::string> processunitentries()
{
    std::vector<std::string> entries;
    for (std::int32_t code = 0; code < countprocessunits(); ++code) {
        std::string text;
        getprocessunitname(static_cast<std::uint8_t>(code), text);
        entries.push_back(text);
    }
    return entries;
}

std::string balancetext(bool balanced) { return balanced ? "OK" : "not OK"; }

// Inputs + outputs of a process's economic flows; with both blocks its industry inputs count too.
std::string processconnections(std::int32_t p)
{
    if (!projectdata->blockA11) return "-";
    const SignCounts flows = countcolumn(processdata->tmatrix, p);
    std::int32_t inputs = flows.negative;
    // Industry entries count as inputs whatever their sign. With 2 negative and 1 positive
    // economic flows and 3 nonzero industry entries the text is "5+1"; without this block it is
    // "2+1".
    if (projectdata->blockA22) inputs += countcolumn(processdata->hmatrix, p).nonzero();
    return std::to_string(inputs) + "+" + std::to_string(flows.positive);
}

void setreference(NamePage& page, std::int32_t a)
{
    page.reference = alternativereference(a);
    // With multiple flows present the choice is fixed by the data, so the group is disabled. An
    // alternative without flows (-1) keeps it enabled, and the user can choose which page to start
    // on.
    page.referenceenabled = page.reference != referencechoice::multipleflows && page.editallowed;
    // The zero counts are placeholders: they influence only the page to go to, which is dropped
    // here, and not which pages are visible.
    page.pagevisible = referencepages(page.reference, 0, 0).visible;
}

void setdirection(NamePage& page, std::int32_t c)
{
    page.direction = categorydirection(c);
    // Follows the same rule as setreference: factors of both signs fix the direction, while one
    // sign or none leaves the choice open as long as the item may be edited.
    page.directionenabled = page.direction != directionchoice::both && page.editallowed;
    page.pagevisible = directionpages(page.direction, 0, 0).visible;
}

}  // namespace

NamePage buildnamepage(const ItemEditorPosition& position, bool allowed)
{
    NamePage page;
    page.editallowed = allowed;
    const std::int32_t item = currentitem(position);
    // Without a current item the page keeps its defaults: hasitems false, the fields disabled and
    // the combos at -1. Returning here also keeps index 0 away from the record reads below.
    if (item == 0) {
        for (std::string* text : {&page.function, &page.valueadded, &page.balance, &page.connections}) *text = std::string("-");
        return page;
    }
    page.hasitems = true;
    page.nameenabled = true;
    const std::string& costunit = projectdata->costunit;
    switch (position.kind) {
    case 'A': {
        identification(page, alternatives->item(item));
        // Shows the generated name in place of the record's own and closes the field, so the
        // generated text is not typed over. The stored name is left as it is.
        if (programsettings->automaticalternativenames) {
            page.name = alternatives->getname(item);
            page.nameenabled = false;
        }
        page.costs = coststext(alternatives->item(item).cost);
        page.costsunit = costunit;
        page.function = alternativedata->getflowstext(item);
        page.connections = std::string("-");
        page.connectionsview = true;
        setreference(page, item);
        break;
    }
    case 'P': {
        const Tprocess& process = processes->item(item);
        identification(page, process);
        page.id = sourceidtext(process.sourceid);
        page.units = processunitentries();
        page.unit = process.unit;
        page.stages = listcomboentries(*stages);
        // Stages and regions count from 1 and combo positions from 0. Stage 3 therefore selects
        // position 2, and a stage of 0 becomes -1, which selects nothing.
        page.stage = process.stage - 1;
        page.regions = listcomboentries(*regions);
        page.region = process.region - 1;
        page.metaformat = process.metaformat;
        page.metaformatenabled = allowed;
        page.function = processdata->getfunctionalflowstext(item);
        page.valueadded = numtostr(getcosts(*processdata, item));
        // Unit code 0 adds no "/unit" part, so the value added is then given in the plain cost
        // unit.
        page.valueaddedunit = costunit + (process.unit != 0 ? "/" + processes->getunitname(item) : std::string());
        const bool balanced = isbalanced(*processdata, item);
        page.balance = balancetext(balanced);
        // The view is offered only when there is an imbalance to look at.
        page.balanceview = !balanced;
        page.connections = processconnections(item);
        page.connectionsview = true;
        break;
    }
    case 'I': {
        const Tindustry& industry = industries->item(item);
        identification(page, industry);
        page.units = listcomboentries(*units);
        page.unit = industry.unit - 1;
        page.stages = listcomboentries(*stages);
        page.stage = industry.stage - 1;
        page.regions = listcomboentries(*regions);
        page.region = industry.region - 1;
        page.costs = coststext(industry.price);
        page.costsunit = costunit + "/" + units->getname(industry.unit);
        page.function = getindustrydisplayname(*industrydata, item);
        page.valueadded = numtostr(getcosts(*industrydata, item));
        page.valueaddedunit = costunit + "/" + units->getname(industry.unit);
        const bool balanced = isbalanced(*industrydata, item);
        page.balance = balancetext(balanced);
        page.balanceview = !balanced;
        page.connections = std::string("None");
        page.connectionsview = true;
        break;
    }
    case 'C': {
        const Tcategory& category = categories->item(item);
        identification(page, category);
        page.id = category.number == 0 ? "-" : std::to_string(category.number);
        page.units = listcomboentries(*units);
        page.unit = category.unit - 1;
        page.regions = listcomboentries(*regions);
        page.region = category.region - 1;
        page.metaformat = category.metaformat;
        page.metaformatenabled = true;   // the format can be read also while the item is locked
        setdirection(page, item);
        break;
    }
    case 'T': {
        const Ttotal& total = totals->item(item);
        identification(page, total);
        page.regions = listcomboentries(*regions);
        page.region = total.region - 1;
        break;
    }
    default: break;
    }
    // The format is still -1 for alternatives, industries and totals, and 0 stands for none, so
    // both leave the edit button off. The lock plays no part: a locked item's meta-information can
    // still be opened.
    page.metaeditenabled = page.metaformat > 0;
    return page;
}

// --- the stores

namespace {

// The process's EcoSpold record follows its fields.
void followmetainformation(char kind, std::int32_t item)
{
    // The kind is tested first because the index belongs to the list of that kind; looked up in
    // processes for another kind it would name an unrelated process.
    if (kind == 'P' && processes->item(item).metaformat == metaformat_ecospold) processes->fillmetainformation(item, 0);
}

// The item of a combo of `list` at `comboposition`: the last position appends an item, named by
// the user at once. 0 when the position lies outside the combo.
template <class List>
std::int32_t chooseoradd(List& list, int comboposition)
{
    // With 3 items in the list, positions 0 to 2 give items 1 to 3, position 3 appends and gives
    // item 4, and position 4 or -1 gives 0.
    if (comboposition < 0 || comboposition > list.count) return 0;
    if (comboposition < list.count) return comboposition + 1;
    // Appended before anyone points at it: the list moves the references to its new place.
    list.insertitem(list.count + 1);
    // The new item is the last one, so after the insertion the count is its index.
    list.edititem(list.count);
    return list.count;
}

}  // namespace

bool storetextfield(const ItemEditorPosition& position, TextField field, const std::string& text)
{
    const std::int32_t item = currentitem(position);
    if (item == 0) return false;
    // The lambda is compiled once for each list type that withitemlist can pass, so it may only
    // use members that all these records share, unless a `requires` guards them.
    const bool stored = withitemlist(position.kind, [&](auto& list) {
        auto& record = list.item(item);
        switch (field) {
        case TextField::name: return storechoice(record.name, text);
        case TextField::description: return storechoice(record.description, text);
        case TextField::author: return storechoice(record.author, text);
        case TextField::date: return storechoice(record.date, text);
        case TextField::code:
            if constexpr (requires { record.code; }) {
                if (position.kind == 'A') return false;   // alternatives keep their code out of sight
                return storechoice(record.code, text);
            }
            return false;
        }
        return false;
    });
    if (!stored) return false;
    // Author and code are not among the fields copied into the EcoSpold record, so storing them
    // needs no refill.
    if (field == TextField::name || field == TextField::description || field == TextField::date)
        followmetainformation(position.kind, item);
    status->markmodified();
    return true;
}

bool storeunit(const ItemEditorPosition& position, int comboposition)
{
    const std::int32_t item = currentitem(position);
    if (item == 0) return false;
    bool stored = false;
    switch (position.kind) {
    case 'P':
        // Process units have no entry that appends, so the count itself is already out of range,
        // and a valid position is stored directly as the unit code.
        if (comboposition < 0 || comboposition >= countprocessunits()) return false;
        stored = storechoice(processes->item(item).unit, comboposition);
        break;
    case 'I': {
        const std::int32_t unit = chooseoradd(*units, comboposition);
        if (unit == 0) return false;
        // Read before the store below overwrites it, since the conversion goes from the old unit
        // to the new one.
        const std::int32_t old = industries->item(item).unit;
        // Its numbers are per unit of its output: asked for the factor, they follow the unit
        // as an economic flow's do; Cancel keeps them as they are, under the new unit.
        if (unit != old && industryhasunitnumbers(item)) {
            // Only a factor above 0 converts the numbers. Either way the code goes on to store the
            // new unit.
            const long double factor = askunitconversion(old, unit);
            if (factor > 0) convert_industry_unit(item, factor);
        }
        stored = storechoice(industries->item(item).unit, unit);
        break;
    }
    case 'C': {
        // A category just takes the new unit; its factors are not converted and no factor is asked
        // for.
        const std::int32_t unit = chooseoradd(*units, comboposition);
        if (unit == 0) return false;
        stored = storechoice(categories->item(item).unit, unit);
        break;
    }
    default: return false;
    }
    if (!stored) return false;
    status->markmodified();
    return true;
}

bool storestage(const ItemEditorPosition& position, int comboposition)
{
    const std::int32_t item = currentitem(position);
    // The kind is checked before chooseoradd, which may append a stage; a kind without a stage
    // would otherwise leave a new entry behind that no item uses.
    if (item == 0 || (position.kind != 'P' && position.kind != 'I')) return false;
    const std::int32_t stage = chooseoradd(*stages, comboposition);
    if (stage == 0) return false;
    // The conditional yields the chosen field itself, so storechoice writes into the record. This
    // relies on both stage fields having the same type.
    if (!storechoice(position.kind == 'P' ? processes->item(item).stage : industries->item(item).stage, stage))
        return false;
    followmetainformation(position.kind, item);
    status->markmodified();
    return true;
}

bool storeregion(const ItemEditorPosition& position, int comboposition)
{
    const std::int32_t item = currentitem(position);
    // Alternatives are turned away before chooseoradd can append a region for them.
    if (item == 0 || position.kind == 'A') return false;
    const std::int32_t region = chooseoradd(*regions, comboposition);
    if (region == 0) return false;
    const bool stored = withitemlist(position.kind, [&](auto& list) {
        if constexpr (requires { list.item(item).region; }) return storechoice(list.item(item).region, region);
        return false;
    });
    if (!stored) return false;
    followmetainformation(position.kind, item);
    status->markmodified();
    return true;
}

bool toggleitemlocked(const ItemEditorPosition& position)
{
    const std::int32_t item = currentitem(position);
    if (item == 0) return false;
    withitemlist(position.kind, [item](auto& list) {
        // Taken by reference so that the record itself changes. Any nonzero value counts as locked
        // and becomes 0; 0 becomes 1. A toggle is a change by nature, so no comparison precedes
        // the marking.
        auto& locked = list.item(item).locked;
        locked = locked != 0 ? 0 : 1;
    });
    status->markmodified();
    return true;
}

std::string coststext(float costs)
{
    // The fewest digits from the usual seven up that read back as the stored single.
    for (int precision = 7; precision < 9; ++precision) {
        // Example: 16777216 rounded to seven digits reads back as 16777220, so the loop goes on to
        // eight digits, which give the stored value. 0.1 already passes with seven. Text that does
        // not parse compares unequal and also moves on.
        std::string text = format_general(costs, precision, DecimalSeparator);
        if (parse_num(text, DecimalSeparator) == costs) return text;
    }
    // Nine significant digits identify any finite single, so this last form needs no check.
    return format_general(costs, 9, DecimalSeparator);
}

// The result tells whether the text was accepted as a number, so retyping the stored costs gives
// true although nothing is written or marked.
bool storecosts(const ItemEditorPosition& position, const std::string& text)
{
    const std::int32_t item = currentitem(position);
    if (item == 0 || (position.kind != 'A' && position.kind != 'I')) return false;
    const std::optional<float> value = parse_num(text, DecimalSeparator);
    if (!value) return false;
    if (!storechoice(position.kind == 'A' ? alternatives->item(item).cost : industries->item(item).price, *value))
        return true;   // a number, the one stored: nothing to mark
    // The calculation keeps the alternatives' costs it read (eco-efficiency, per unit cost); an
    // industry's price it reads where it is used.
    if (position.kind == 'A') alternatives->invalidatecalculation();
    status->markmodified();
    return true;
}

// metaformat_none is also the answer when there is no item or the kind carries no
// meta-information, so a caller cannot tell these cases apart from an item without a record.
std::uint8_t presentmetaformat(const ItemEditorPosition& position)
{
    const std::int32_t item = currentitem(position);
    if (item == 0) return metaformat_none;
    if (position.kind == 'P') return processes->item(item).metaformat;
    if (position.kind == 'C') return categories->item(item).metaformat;
    return metaformat_none;
}

bool changemetaformat(const ItemEditorPosition& position, std::uint8_t format)
{
    const std::int32_t item = currentitem(position);
    // The upper bound relies on ELCD having the highest format number; a format added after it
    // would be refused here.
    if (item == 0 || format > metaformat_elcd) return false;
    if (position.kind == 'P') {
        Tprocess& process = processes->item(item);
        const std::uint8_t present = process.metaformat;
        if (format == present) return false;
        // A format can be set without a record behind it. Going from EcoSpold to ELCD asks only if
        // the EcoSpold record exists, whereas going to none asks in either case.
        const bool recordgoes = (present == metaformat_ecospold && process.metainformation1) ||
                                (present == metaformat_elcd && process.metainformation2);
        if ((format == metaformat_none || recordgoes) &&
            !askconfirmation("This will delete the present meta-information for this process."))
            return false;
        // A process keeps the two formats' records in separate fields, so the new one is created
        // and filled while the present one still exists. The disposal has to come after the fill,
        // which is given the present format.
        if (format != metaformat_none) {
            processes->newmetainformation(item, format);
            processes->fillmetainformation(item, present);
        }
        processes->disposemetainformation(item, present);
        process.metaformat = format;
    } else if (position.kind == 'C') {
        const Tcategory& category = categories->item(item);
        const std::uint8_t present = category.metaformat;
        if (format == present) return false;
        const bool recordgoes = present == metaformat_ecospold && category.metainformation1;
        if ((format == metaformat_none || recordgoes) &&
            !askconfirmation("This will delete the present meta-information for this category."))
            return false;
        // Here the order is reversed: the present record goes first, and the new one is filled
        // without being told an earlier format.
        categories->disposemetainformation(item);
        if (format != metaformat_none) {
            categories->newmetainformation(item, format);
            categories->fillmetainformation(item);
        }
    } else {
        return false;
    }
    status->markmodified();
    return true;
}

// --- the two radio groups

namespace {

// The first choice offers the first page, the second the second, the third both (choosing no
// page to go to unless one of `tofirst` and `tosecond` holds); no choice offers neither.
PageChoice pairpages(int choice, FlowPage first, FlowPage second, bool tofirst, bool tosecond)
{
    // A choice of -1 matches none of the tests below, which leaves both pages hidden and no page
    // to go to.
    PageChoice c;
    c.visible[at(first)] = choice == 0 || choice == 2;
    c.visible[at(second)] = choice == 1 || choice == 2;
    if (choice == 0 || (choice == 2 && tofirst)) c.active = first;
    // Comes second, so when both conditions hold for the third choice the second page wins: a
    // multiple-flows alternative with 3 inputs and 2 outputs goes to the outflows.
    if (choice == 1 || (choice == 2 && tosecond)) c.active = second;
    return c;
}

}  // namespace

PageChoice referencepages(int choice, std::int32_t inputs, std::int32_t outputs)
{
    // Under multiple flows a side attracts the user once it has more than one flow: 2 inputs and 1
    // output go to the inflows, 1 and 1 stay on the present page. For the single choices the
    // counts do not matter.
    return pairpages(choice, FlowPage::inflows, FlowPage::outflows, inputs > 1, outputs > 1);
}

PageChoice directionpages(int choice, std::int32_t negative, std::int32_t positive)
{
    // "Both" goes to a page that has no entry yet.
    return pairpages(choice, FlowPage::resources, FlowPage::emissions, negative == 0, positive == 0);
}
