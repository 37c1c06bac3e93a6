/*
 * Keeps a project's data matrices in step with the lists whose item numbers are their rows and
 * columns, and answers questions about the stored entries, such as which process alone produces a
 * flow. Tdatabindings makes one BindingLine per matrix, store pair or vector and one AxisUser per
 * list axis, so an insert, delete, move or reordering in a list reaches each line bound to it.
 * Lists and data objects are found through global pointers, which must be set before the bindings
 * are built. Allocation factors follow the functional flows of a process, not a list, so
 * FunctionalSlotUser looks after them through the replaceable functions of AllocationUpkeep.
 */
#include "model/itemdata.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>

// These pointers start null, and the code below follows them without a test. They must all point
// to their objects before Tdatabindings is constructed, since its constructor binds containers of
// each of them. Nothing here deletes the objects.
Talternativedata* alternativedata = nullptr;
Tprocessdata* processdata = nullptr;
Tindustrydata* industrydata = nullptr;
Tcategorydata* categorydata = nullptr;
Ttotaldata* totaldata = nullptr;
Tfamilydata* familydata = nullptr;
Tallocationfields* allocationfields = nullptr;

namespace {

// The static is built on the first call, so hooks can be installed from any place, even during the
// start of the program. A hook may be unset, which is why invalidatestages and resetcalculation
// test theirs before calling it.
CalculationHooks& calculationhooks()
{
    static CalculationHooks hooks;
    return hooks;
}

// Storage forms are chosen while a matrix is empty. The sparse forms keep memory in
// proportion to the entries, which projects of 20,000 processes need; a container that has
// only the dense form keeps it.
template <class Matrix> void usestorage(Matrix& m, std::uint8_t form)
{
    // The test is made per container type when the template is compiled. For a type without
    // setstorageform the function is empty, so the constructors can hand over any container
    // without knowing which forms it has.
    if constexpr (requires { m.setstorageform(form); }) m.setstorageform(form);
}

// Turns a count into a cell text: 0 gives "none", 1 gives the name in `single`, 3 gives "3".
// Callers pass an empty `single` when the count is not 1, because the name is then neither known
// nor shown.
std::string countortext(std::int32_t n, const std::string& single)
{
    if (n == 0) return "none";
    if (n == 1) return single;
    return std::to_string(n);
}

}  // namespace

void setcalculationhooks(CalculationHooks hooks)
{
    // The whole set is replaced: a hook left empty in the argument switches that call off, and the
    // one installed before is lost.
    calculationhooks() = std::move(hooks);
}

void invalidatestages(StageSet stages)
{
    if (calculationhooks().invalidate) calculationhooks().invalidate(stages);
}

void resetcalculation()
{
    if (calculationhooks().reset) calculationhooks().reset();
}

// ---- allocation upkeep defaults ----

namespace {

// The details of the surplus and substitution methods and both descriptions, for process p:
// what the fields here hold of the allocation.
void clearfielddetails(std::int32_t p)
{
    Tallocationfields& fields = *allocationfields;
    for (std::int32_t e = 1; e <= economicflows->count; ++e) {
        // Only functional flows carry these details, so the entries are found through the process
        // matrix. It must still hold the column of p with its old values when this runs; a flow
        // already removed from it would keep its details.
        if (!processdata->isfunctionalflow(e, p)) continue;
        // The row test on truncate stands for the three matrices, which are bound to the same
        // lists and so share their extents. A flow beyond the used rows has nothing stored and is
        // passed over.
        if (static_cast<std::uint32_t>(e) <= fields.truncate.usedrows) {
            fields.truncate.setelement(e, p, 0);
            fields.equivalentflow.setelement(e, p, 0);
            // The cleared value is 1 here, unlike the 0 of the two matrices above.
            fields.processexchange.setelement(e, p, 1);
        }
    }
    if (static_cast<std::uint32_t>(p) <= fields.descr1.length) fields.descr1.setelement(p, "");
    if (static_cast<std::uint32_t>(p) <= fields.descr2.length) fields.descr2.setelement(p, "");
}

// Every factor of process p in the stores: (flow, slot, value), one list per store.
template <class F> void forEachFactorOf(std::int32_t p, F f)
{
    for (Tnummatrix3* store : allocationfields->stores()) {
        // The factors are copied out before f runs, because f writes to the same store and a visit
        // must not go on over entries that are being changed. Each call walks all entries of the
        // six stores, so its cost grows with the whole project and not with process p alone.
        std::vector<std::tuple<std::uint32_t, std::uint32_t, long double>> factors;
        store->forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double v) {
            if (j == static_cast<std::uint32_t>(p)) factors.emplace_back(i, k, v);
        });
        f(*store, factors);
    }
}

// Builds the functions used when no others are installed. They work on the stores of
// allocationfields and look up the globals when called, not when created, so the set may be built
// before the data objects exist.
AllocationUpkeep defaultupkeep()
{
    AllocationUpkeep upkeep;
    upkeep.requestallocation = [](std::int32_t p) {
        // A process that needs an allocation has at least two functional flows, so the stores get
        // two output slots before factors are entered.
        allocationfields->ensureoutputslots(2);
        if (programsettings->notifyallocationchanges)
            showinformation("Please define allocation method and details for " + processes->getlabel(p));
        itemlistdetail::checkmemoryifset();
    };
    upkeep.clearallocation = [](std::int32_t p) {
        // The call goes through allocationupkeep() and not to the function defined below, so a
        // clearfactors installed by setallocationupkeep is also used by this default.
        allocationupkeep().clearfactors(p);
        clearfielddetails(p);
        processes->item(p).allocationmethod = 1;
        if (programsettings->notifyallocationchanges)
            showinformation("Allocation method and details cleared for " + processes->getlabel(p));
        itemlistdetail::checkmemoryifset();
    };
    upkeep.clearfactors = [](std::int32_t p) {
        forEachFactorOf(p, [p](Tnummatrix3& store, const auto& factors) {
            for (const auto& [i, k, v] : factors) store.setelement(i, static_cast<std::uint32_t>(p), k, 0);
        });
    };
    upkeep.moveslot = [](std::int32_t p, std::int32_t from, std::int32_t to) {
        forEachFactorOf(p, [=](Tnummatrix3& store, const auto& factors) {
            const auto column = static_cast<std::uint32_t>(p);
            // All old slots are emptied before any value is written back. In a single pass the
            // swap of slots 1 and 2 would fail: the value of slot 1 goes to slot 2, and the turn
            // of slot 2 then sets it to 0 again.
            for (const auto& [i, k, v] : factors) store.setelement(i, column, k, 0);
            for (const auto& [i, k, v] : factors) {
                const auto slot = renumberonmove(static_cast<std::int32_t>(k), from, to);
                store.setelement(i, column, static_cast<std::uint32_t>(slot), v);
            }
        });
    };
    upkeep.afterprocessdeleted = [](std::int32_t most) {
        // Without a multifunctional process the stores need no output slots.
        const bool slotsleft = allocationfields->tmatrixall1.usedlayers > 1;
        // slotsleft is read before the loop because tmatrixall1 is itself the first store: its
        // layers go to 0 in the first round, and a test made inside the loop would then skip the
        // other five. With `most` at 0 the stores are emptied, at 1 they keep rows and columns but
        // lose their slots, and from 2 on they stay as they are.
        for (Tnummatrix3* store : allocationfields->stores()) {
            if (most == 0)
                store->clear();
            else if (most == 1 && slotsleft)
                store->setsize(store->usedrows, store->usedcolumns, 0);
        }
    };
    return upkeep;
}

// Starts with the defaults, so allocationupkeep() has all its functions from the first call on.
AllocationUpkeep& upkeepslot()
{
    static AllocationUpkeep upkeep = defaultupkeep();
    return upkeep;
}

}  // namespace

// A caller may fill in just the functions it wants to replace; the empty ones are taken from the
// defaults. Users of allocationupkeep() can therefore call any of them without a test, and
// installing an empty AllocationUpkeep brings all the defaults back.
void setallocationupkeep(AllocationUpkeep upkeep)
{
    const AllocationUpkeep defaults = defaultupkeep();
    if (!upkeep.requestallocation) upkeep.requestallocation = defaults.requestallocation;
    if (!upkeep.clearallocation) upkeep.clearallocation = defaults.clearallocation;
    if (!upkeep.clearfactors) upkeep.clearfactors = defaults.clearfactors;
    if (!upkeep.moveslot) upkeep.moveslot = defaults.moveslot;
    if (!upkeep.afterprocessdeleted) upkeep.afterprocessdeleted = defaults.afterprocessdeleted;
    upkeepslot() = std::move(upkeep);
}

const AllocationUpkeep& allocationupkeep()
{
    return upkeepslot();
}

// ---- shared helpers of the main lists ----

namespace {
Tdatabindings* activebindings = nullptr;   // the project object's, while it exists
}  // namespace

// Does nothing while no Tdatabindings exists. Lists can then be filled first, as the constructor
// of the bindings sizes the matrices itself.
void itemdatadetail::resizedata(bool exact)
{
    if (activebindings != nullptr) activebindings->resizedata(exact);
}

void itemdatadetail::listcleared(const ItemListBase& list)
{
    if (activebindings != nullptr) activebindings->clearlines(list);
}

std::string itemdatadetail::defaultauthor()
{
    return projectdata != nullptr ? projectdata->defaultauthor : "";
}

// Region 1 is the fallback without a project. regiontext gives an empty text for it, so bracketed
// shows such an item by its name alone.
std::int32_t itemdatadetail::defaultregion()
{
    return projectdata != nullptr ? projectdata->defaultregion : 1;
}

std::string itemdatadetail::regiontext(std::int32_t region)
{
    if (region == 1) return "";
    return regions->getname(region);
}

// Joins without a blank: "Steel" with region text "NL" becomes "Steel[NL]", and with an empty
// region text it stays "Steel".
std::string itemdatadetail::bracketed(const std::string& name, const std::string& regiontext)
{
    if (regiontext.empty()) return name;
    return name + "[" + regiontext + "]";
}

// ---- Talternativedata ----

Talternativedata::Talternativedata()
{
    usestorage(fmatrix, 3);
    usestorage(ymatrix, 3);
}

// Counts the entries of alternative a that pass the test, over the economic flows in fmatrix and
// the industries in ymatrix. A matrix takes part only while its block is switched on in the
// project, so the same data can give other counts after a block is switched. A column beyond the
// used ones counts as empty.
template <class Test> std::int32_t Talternativedata::countentries(std::int32_t a, Test test) const
{
    std::int32_t n = 0;
    const auto visit = [&n, &test](std::uint32_t, std::uint32_t, float v) { n += test(v) ? 1 : 0; };
    const auto column = static_cast<std::uint32_t>(a);
    if (projectdata->blockA11 && column <= fmatrix.usedcolumns) fmatrix.forEachInColumn(column, visit);
    if (projectdata->blockA22 && column <= ymatrix.usedcolumns) ymatrix.forEachInColumn(column, visit);
    return n;
}

// The sign of an entry carries its direction: below zero is an input, above zero an output.
std::int32_t Talternativedata::countinputs(std::int32_t a) const
{
    return countentries(a, [](float v) { return v < 0; });
}

std::int32_t Talternativedata::countoutputs(std::int32_t a) const
{
    return countentries(a, [](float v) { return v > 0; });
}

std::int32_t Talternativedata::countflows(std::int32_t a) const
{
    // Written as two comparisons so that the result equals inputs plus outputs: a stored zero
    // counts in none of the three, and neither does a NaN, which `v != 0` would let through.
    return countentries(a, [](float v) { return v < 0 || v > 0; });
}

// Fills the label with the one flow of the alternative. The number is set only if exactly one
// entry was found and is 0 for none or several; the kind is then that of the last entry seen, so
// callers must look at the number first. A single entry in row 7 of fmatrix, for a flow of kind 0,
// gives kind 'G' and number 7.
void Talternativedata::getflowlabelrecord(std::int32_t a, Titemlabel& label) const
{
    label = Titemlabel{};
    std::int32_t found = 0;
    std::int32_t item = 0;
    const auto column = static_cast<std::uint32_t>(a);
    const auto visit = [&](char kind) {
        return [&, kind](std::uint32_t row, std::uint32_t, float v) {
            if (!(v < 0 || v > 0)) return;
            ++found;
            item = static_cast<std::int32_t>(row);
            // Rows of fmatrix are economic flows, whose own kind chooses between 'G' and 'W'; rows
            // of ymatrix are industries and get 'I' as passed.
            label.kind = kind == 'G' ? (economicflows->item(item).kind == 0 ? 'G' : 'W') : kind;
        };
    };
    if (projectdata->blockA11 && column <= fmatrix.usedcolumns) fmatrix.forEachInColumn(column, visit('G'));
    if (projectdata->blockA22 && column <= ymatrix.usedcolumns) ymatrix.forEachInColumn(column, visit('I'));
    label.number = found == 1 ? item : 0;
}

std::string Talternativedata::getsingleflowlabel(std::int32_t a) const
{
    Titemlabel label;
    getflowlabelrecord(a, label);
    if (label.number == 0) return "";
    return makeitemlabel(label);
}

std::string Talternativedata::getflowstext(std::int32_t a) const
{
    Titemlabel label;
    getflowlabelrecord(a, label);
    // The count is needed beside the label, since the number 0 does not tell "no flow" from
    // "several". With n at 1 the label surely holds the item, because both walk the same entries
    // with the same test.
    const std::int32_t n = countflows(a);
    if (n != 1) return countortext(n, "");
    return label.kind == 'I' ? industries->getdisplayname(label.number)
                             : economicflows->getdisplayname(label.number);
}

// Finds what delivers the single flow of the alternative. For an economic flow this is its one
// producing process; no producer, or more than one, leaves the label empty. An industry delivers
// itself, so its label is passed on as it is. Each way is open only while its block is switched
// on.
void Talternativedata::getdeliveringitem(std::int32_t a, Titemlabel& label) const
{
    label = Titemlabel{};
    Titemlabel single{};
    parseitemlabel(getsingleflowlabel(a), single);
    if (projectdata->blockA11 && (single.kind == 'G' || single.kind == 'W')) {
        const std::int32_t p = processdata->getsingleproducer(single.number);
        if (p != 0) label = Titemlabel{'P', p, ' '};
    }
    if (projectdata->blockA22 && single.kind == 'I' && single.number != 0) label = single;
}

float Talternativedata::getindustryamount(std::int32_t j, std::int32_t a) const
{
    return static_cast<float>(ymatrix.getelement(static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(a)));
}

void Talternativedata::clear()
{
    fmatrix.clear();
    ymatrix.clear();
    // The number would otherwise point to an alternative that the next line removes; 0 stands for
    // no current one.
    currentalternative = 0;
    alternatives->clear();
    // This list also numbers the rows of the process matrix and of the industries' hmatrix, so
    // clearing the alternatives reaches beyond this object.
    economicflows->clear();
}

// ---- Tprocessdata ----

Tprocessdata::Tprocessdata()
{
    for (Tnummatrix* m : {&tmatrix, &tmatrixunc, &imatrix, &imatrixunc, &hmatrix, &hmatrixunc}) usestorage(*m, 2);
    for (Tcountmatrix* m : {&tmatrixdistr, &tmatrixinfo, &imatrixdistr, &imatrixinfo, &hmatrixdistr})
        usestorage(*m, 2);
    usestorage(tmatrixcom, 2);
    usestorage(imatrixcom, 2);
}

// Whether a flow is functional depends on its kind and its stored value together. A change of
// either can change how many functional flows a process has, and with that the output slots its
// factors need.
bool Tprocessdata::isfunctionalflow(std::int32_t e, std::int32_t p) const
{
    const long double v = tmatrix.getelement(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(p));
    return isfunctionalentry(economicflows->item(e).kind, v);
}

namespace {

// The functional flows of process p in list order, from its stored entries alone.
template <class F> void forEachFunctional(const Tnummatrix& tmatrix, std::int32_t p, F f)
{
    const auto column = static_cast<std::uint32_t>(p);
    // A process without a column in the matrix raises instead of counting as one without
    // functional flows. Callers that run while matrix and list may differ in size must limit their
    // loop themselves, as maxfunctionalflows does.
    if (column == 0 || column > tmatrix.usedcolumns) throw ERangeError();
    tmatrix.forEachInColumn(column, [&f](std::uint32_t e, std::uint32_t, float v) {
        // Item numbers start at 1 and the items vector at 0, hence e - 1.
        if (isfunctionalentry(economicflows->items[e - 1].kind, v)) f(static_cast<std::int32_t>(e));
    });
}

}  // namespace

std::int32_t Tprocessdata::countfunctionalflows(std::int32_t p) const
{
    std::int32_t n = 0;
    forEachFunctional(tmatrix, p, [&n](std::int32_t) { ++n; });
    return n;
}

// Keeps the last flow seen and counts along; 0 answers both for none and for several. That is
// unambiguous as a "no single flow" mark because item numbers start at 1.
std::int32_t Tprocessdata::getsinglefunctionalflow(std::int32_t p) const
{
    std::int32_t n = 0;
    std::int32_t flow = 0;
    forEachFunctional(tmatrix, p, [&](std::int32_t e) { ++n, flow = e; });
    return n == 1 ? flow : 0;
}

// The caller's vector loses its old contents and is left with autogrow switched on.
void Tprocessdata::listfunctionalflows(std::int32_t p, Tcountvector& flows) const
{
    flows.clear();
    flows.autogrow = true;   // appending is what the vector is for here
    forEachFunctional(tmatrix, p, [&flows](std::int32_t e) {
        flows.setelement(flows.length + 1, static_cast<std::uint32_t>(e));
    });
}

std::string Tprocessdata::getfunctionalflowstext(std::int32_t p) const
{
    const std::int32_t n = countfunctionalflows(p);
    return countortext(n, n == 1 ? economicflows->getdisplayname(getsinglefunctionalflow(p)) : "");
}

std::string Tprocessdata::getfunctionalflowlabels(std::int32_t p) const
{
    std::string labels;
    forEachFunctional(tmatrix, p, [&labels](std::int32_t e) { labels += economicflows->getlabel(e); });
    return labels;
}

std::int32_t Tprocessdata::maxfunctionalflows() const
{
    std::int32_t most = 0;
    // Both limits are needed. While a list is changing, its count and the matrix's used columns
    // can differ, and countfunctionalflows raises for a column that is not there.
    for (std::int32_t p = 1; p <= processes->count && static_cast<std::uint32_t>(p) <= tmatrix.usedcolumns; ++p)
        most = std::max(most, countfunctionalflows(p));
    return most;
}

// Calls f for each process that has flow e as a functional flow, by walking the flow's row. A
// number outside the list raises, but a listed flow whose row the matrix does not hold yet has no
// producers. The flow's kind is read once, as it is the same along the row.
template <class F> void Tprocessdata::forEachProducer(std::int32_t e, F f) const
{
    const auto row = static_cast<std::uint32_t>(e);
    if (row == 0 || static_cast<std::int32_t>(row) > economicflows->count) throw ERangeError();
    if (row > tmatrix.usedrows) return;
    const std::uint8_t kind = economicflows->items[e - 1].kind;
    tmatrix.forEachInRow(row, [&](std::uint32_t, std::uint32_t p, float v) {
        if (isfunctionalentry(kind, v)) f(static_cast<std::int32_t>(p));
    });
}

// Gives 0 for a flow with no producer and also for one with several, so a caller that must tell
// these apart needs hasnoproducer too.
std::int32_t Tprocessdata::getsingleproducer(std::int32_t e) const
{
    std::int32_t n = 0;
    std::int32_t producer = 0;
    forEachProducer(e, [&](std::int32_t p) { ++n, producer = p; });
    return n == 1 ? producer : 0;
}

std::string Tprocessdata::getproducerstext(std::int32_t e) const
{
    std::int32_t n = 0;
    forEachProducer(e, [&n](std::int32_t) { ++n; });
    return countortext(n, n == 1 ? processes->getdisplayname(getsingleproducer(e)) : "");
}

std::string Tprocessdata::getproducerlabels(std::int32_t e) const
{
    std::string labels;
    forEachProducer(e, [&labels](std::int32_t p) { labels += processes->getlabel(p); });
    return labels;
}

bool Tprocessdata::hasnoproducer(std::int32_t e) const
{
    bool none = true;
    forEachProducer(e, [&none](std::int32_t) { none = false; });
    return none;
}

// Multiplies one row or column by a factor and adapts its uncertainties. Values take the factor
// with its sign, uncertainties its absolute size, since a spread cannot turn negative: with factor
// -2 a value of 3 becomes -6 and an uncertainty of 0.5 becomes 1. A line beyond the used extent of
// `values` is left alone, uncertainties included.
void itemdatadetail::scaleline(Tnummatrix& values, const Tcountmatrix* distr, Tnummatrix* unc, MatrixAxis axis,
                               std::int32_t line, long double factor)
{
    const auto k = static_cast<std::uint32_t>(line);
    const bool rows = axis == MatrixAxis::rows;
    if (k == 0 || k > (rows ? values.usedrows : values.usedcolumns)) return;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    // Gathers the positions first, so that multiplyelement does not change the matrix while it is
    // being visited.
    const auto collect = [&cells](std::uint32_t i, std::uint32_t j, const auto&) { cells.emplace_back(i, j); };
    rows ? values.forEachInRow(k, collect) : values.forEachInColumn(k, collect);
    for (const auto& [i, j] : cells) values.multiplyelement(i, j, factor);
    if (unc == nullptr || distr == nullptr) return;
    // The uncertainties are gathered anew from their own matrix, because an entry there need not
    // have a counterpart among the values.
    cells.clear();
    rows ? unc->forEachInRow(k, collect) : unc->forEachInColumn(k, collect);
    for (const auto& [i, j] : cells) {
        // Whether an uncertainty scales with its value depends on the distribution code of the
        // cell: codes 1 to 3 do, others stay. A cell outside the extent of distr reads as code 0
        // and so keeps its uncertainty.
        const std::uint32_t code = i <= distr->usedrows && j <= distr->usedcolumns ? distr->getelement(i, j) : 0;
        if (code >= 1 && code <= 3) unc->multiplyelement(i, j, std::fabs(factor));
    }
}

// Scales the process's whole column in its three value matrices. The allocation factors and
// details are not touched.
void Tprocessdata::rescaleprocess(std::int32_t p, float factor)
{
    if (!processes->isitem(p)) throw ERangeError();
    using itemdatadetail::scaleline;
    scaleline(tmatrix, &tmatrixdistr, &tmatrixunc, MatrixAxis::columns, p, factor);
    scaleline(imatrix, &imatrixdistr, &imatrixunc, MatrixAxis::columns, p, factor);
    scaleline(hmatrix, &hmatrixdistr, &hmatrixunc, MatrixAxis::columns, p, factor);
}

void Tprocessdata::clear()
{
    tmatrix.clear(), tmatrixdistr.clear(), tmatrixunc.clear(), tmatrixinfo.clear(), tmatrixcom.clear();
    imatrix.clear(), imatrixdistr.clear(), imatrixunc.clear(), imatrixinfo.clear(), imatrixcom.clear();
    hmatrix.clear(), hmatrixdistr.clear(), hmatrixunc.clear();
    // The lists are shared: economicflows also serves the alternatives and industries, and
    // environmentalflows the categories, totals and industries.
    processes->clear();
    economicflows->clear();
    environmentalflows->clear();
}

// ---- Tindustrydata, Tcategorydata, Ttotaldata, Tfamilydata ----

Tindustrydata::Tindustrydata()
{
    for (Tnummatrix* m : {&tmatrix, &tmatrixunc, &imatrix, &imatrixunc, &hmatrix, &hmatrixunc}) usestorage(*m, 2);
    for (Tcountmatrix* m : {&tmatrixdistr, &imatrixdistr, &hmatrixdistr}) usestorage(*m, 2);
}

void Tindustrydata::clear()
{
    tmatrix.clear(), tmatrixdistr.clear(), tmatrixunc.clear();
    imatrix.clear(), imatrixdistr.clear(), imatrixunc.clear();
    hmatrix.clear(), hmatrixdistr.clear(), hmatrixunc.clear();
    industries->clear();
}

Tcategorydata::Tcategorydata()
{
    usestorage(cmatrix, 2);
    usestorage(cmatrixdistr, 2);
    usestorage(cmatrixunc, 2);
    usestorage(cmatrixinfo, 2);
    usestorage(cmatrixcom, 2);
}

// The comparison adds 1 for each negative factor and 0 otherwise, so stored zeros count neither
// here nor among the positive ones.
std::int32_t Tcategorydata::countnegativefactors(std::int32_t c) const
{
    std::int32_t n = 0;
    cmatrix.forEachInRow(static_cast<std::uint32_t>(c), [&n](std::uint32_t, std::uint32_t, float v) { n += v < 0; });
    return n;
}

std::int32_t Tcategorydata::countpositivefactors(std::int32_t c) const
{
    std::int32_t n = 0;
    cmatrix.forEachInRow(static_cast<std::uint32_t>(c), [&n](std::uint32_t, std::uint32_t, float v) { n += v > 0; });
    return n;
}

// Judged by the signs that occur among the factors, not by their number or size: -1 beside 200 is
// already "mixed". A category with no factors, or with zeros alone, gives "none".
std::string Tcategorydata::getorientationtext(std::int32_t c) const
{
    const bool negative = countnegativefactors(c) > 0;
    const bool positive = countpositivefactors(c) > 0;
    if (negative && positive) return "mixed";
    if (negative) return "resource-oriented";
    if (positive) return "emission-oriented";
    return "none";
}

void Tcategorydata::clear()
{
    cmatrix.clear(), cmatrixdistr.clear(), cmatrixunc.clear(), cmatrixinfo.clear(), cmatrixcom.clear();
    categories->clear();
    environmentalflows->clear();
}

Ttotaldata::Ttotaldata()
{
    usestorage(totmatrix, 2);
    usestorage(totmatrixdistr, 2);
    usestorage(totmatrixunc, 2);
}

void Ttotaldata::clear()
{
    totmatrix.clear(), totmatrixdistr.clear(), totmatrixunc.clear();
    totals->clear();
    environmentalflows->clear();
}

Tfamilydata::Tfamilydata()
{
    usestorage(categoryselect, 2);
    for (Tnummatrix* m : {&totalmatrix, &totalmatrixunc, &weightmatrix, &weightmatrixunc}) usestorage(*m, 2);
    usestorage(totalmatrixdistr, 2);
    usestorage(weightmatrixdistr, 2);
}

std::int32_t Tfamilydata::selectedcategorycount(std::int32_t f) const
{
    // 0 means that no family is chosen, and row 0 does not exist in the matrix.
    if (f == 0) return 0;
    std::int32_t n = 0;
    categoryselect.forEachInRow(static_cast<std::uint32_t>(f), [&n](std::uint32_t, std::uint32_t, bool v) { n += v; });
    return n;
}

// 0 can mean no family or a family without a set of totals. The latter also arises when the set it
// named is deleted, since the follower bound in Tdatabindings then resets totalset to 0.
std::int32_t Tfamilydata::gettotalset(std::int32_t f) const
{
    if (f == 0) return 0;
    return families->item(f).totalset;
}

// For each selected category of family f, sums factor times total over the environmental flows,
// with the totals of the set the family names. Factors 2 and 0.5 with totals 10 and 4 give 22.
// Categories that are not selected get 0. Earlier values are overwritten along with their
// distribution and uncertainty, but without a set of totals everything stays as it was.
void Tfamilydata::computenormalisationvalues(std::int32_t f)
{
    const std::int32_t t = gettotalset(f);
    // A family without normalisation keeps the totals of 1 its flag gave, whatever set it names.
    if (t == 0 || families->item(f).withoutnormalisation != 0) return;
    const auto row = static_cast<std::uint32_t>(f);
    for (std::int32_t c = 1; c <= categories->count; ++c) {
        const auto column = static_cast<std::uint32_t>(c);
        float s = 0;
        if (categoryselect.getelement(row, column)) {
            // `column` is the number of category c and serves twice: as column in the family's
            // matrices and as row in cmatrix, where the categories lie on the rows.
            categorydata->cmatrix.forEachInRow(column, [&s, t](std::uint32_t, std::uint32_t g, float factor) {
                s += factor * static_cast<float>(totaldata->totmatrix.getelement(g, static_cast<std::uint32_t>(t)));
            });
        }
        totalmatrix.setelement(row, column, s);
        totalmatrixdistr.setelement(row, column, 0);
        totalmatrixunc.setelement(row, column, 0);
    }
}

void Tfamilydata::clear()
{
    categoryselect.clear();
    totalmatrix.clear(), totalmatrixdistr.clear(), totalmatrixunc.clear();
    weightmatrix.clear(), weightmatrixdistr.clear(), weightmatrixunc.clear();
    families->clear();
    currentfamily = 0;
}

Tallocationfields::Tallocationfields()
{
    for (Tnummatrix3* store : stores()) store->setstorageform(3);
    usestorage(truncate, 2);
    usestorage(equivalentflow, 2);
    usestorage(processexchange, 2);
}

// The one place that names the six stores, so that clearing, adding slots and visiting factors
// leave none out. The pointers lead to members of this object and are good only as long as it
// lives. The order counts too: tmatrixall1 comes first.
std::array<Tnummatrix3*, 6> Tallocationfields::stores()
{
    return {&tmatrixall1, &tmatrixall2, &hmatrixall1, &hmatrixall2, &imatrixall1, &imatrixall2};
}

// Brings each store to at least n output slots and never takes any away. The capacity is raised
// first to make room; the layers are then added behind the last one, so existing factors keep
// their slot. A store with no layers and n at 2 gets layer 1, then layer 2.
void Tallocationfields::ensureoutputslots(std::int32_t n)
{
    for (Tnummatrix3* store : stores()) {
        if (store->layers < static_cast<std::uint32_t>(n))
            store->setcapacity(store->rows, store->columns, static_cast<std::uint32_t>(n));
        while (store->usedlayers < static_cast<std::uint32_t>(n)) store->insertlayer(store->usedlayers + 1);
    }
}

// Empties the allocation data alone. The method number of each process lies in the process list
// and is not reset here.
void Tallocationfields::clearfields()
{
    for (Tnummatrix3* store : stores()) store->clear();
    truncate.clear();
    equivalentflow.clear();
    processexchange.clear();
    descr1.clear();
    descr2.clear();
}

// ---- the table of bindings ----

// One data matrix (or per-process vector) and the lists on its axes. Axis 0 is rows, axis 1
// columns; a vector has only columns.
struct BindingLine {
    // Object and field appear as "object.field" in the lines of the memory check. The pointers are
    // stored without a copy of the text, so string literals are expected.
    const char* object;
    const char* field;
    // A null pointer means that no list stands on that axis; such an axis gets no AxisUser and is
    // passed over in the check.
    const ItemListBase* lists[2];
    const char* words[2];
    // Says how entries on an axis bear on its list's items: `counted` entries are reported as uses
    // and mark the item, `kept` ones only mark it, and `ignored` ones do neither.
    MatrixUse uses[2];

    BindingLine(const char* o, const char* f, const ItemListBase* rowlist, const char* rowword, MatrixUse rowuse,
                const ItemListBase* columnlist, const char* columnword, MatrixUse columnuse)
        : object(o), field(f), lists{rowlist, columnlist}, words{rowword, columnword}, uses{rowuse, columnuse}
    {
    }
    virtual ~BindingLine() = default;
    // AxisUser objects hold a reference to their line, so a line has to stay the same object for
    // as long as it is bound.
    BindingLine(const BindingLine&) = delete;
    BindingLine& operator=(const BindingLine&) = delete;

    // `used` is the extent filled with lines and should match the list's count; `declared` is the
    // room reserved, which goes with the list's capacity.
    virtual std::uint32_t used(int axis) const = 0;
    virtual std::uint32_t declared(int axis) const = 0;
    virtual void insert(int axis, std::uint32_t k) = 0;
    // The first line of an empty list: size to one line by the other axis's count.
    virtual void sizefirst(int axis, std::uint32_t othercount) = 0;
    virtual void remove(int axis, std::uint32_t k) = 0;
    // The lines, ascending and distinct, as remove from the last would take them.
    virtual void removelines(int axis, const std::vector<std::uint32_t>& lines)
    {
        for (auto k = lines.rbegin(); k != lines.rend(); ++k) remove(axis, *k);
    }
    virtual void move(int axis, std::uint32_t from, std::uint32_t to) = 0;
    // Every line of the axis at its new place at once (newposition as the lists give it).
    virtual void permute(int axis, const std::vector<std::int32_t>& newposition) = 0;
    virtual std::int32_t countline(int axis, std::uint32_t k) const = 0;
    // Indexed by item number. Flags are only set, never reset, so one vector can be passed through
    // many lines and collects the marks of all.
    virtual void markused(int axis, std::vector<char>& inuse) const = 0;
    virtual void setcapacity(std::uint32_t rows, std::uint32_t columns) = 0;
    virtual void clear() = 0;
    // Appends a line per extent whose used size differs from its list's count.
    virtual void check(std::vector<std::string>& lines) const
    {
        for (int axis = 0; axis < 2; ++axis) {
            const ItemListBase* list = lists[axis];
            if (list != nullptr && used(axis) != static_cast<std::uint32_t>(list->count))
                lines.push_back(std::string(object) + "." + field + ": " + words[axis]);
        }
    }
};

namespace {

// Fits a two-dimensional container of any element type to the BindingLine calls, with axis 0 as
// rows and axis 1 as columns. It refers to the container without owning it, so the data object
// must outlive the line.
template <class Matrix> class MatrixLine final : public BindingLine {
public:
    MatrixLine(Matrix& m, const char* o, const char* f, const ItemListBase* rowlist, const char* rowword,
               MatrixUse rowuse, const ItemListBase* columnlist, const char* columnword, MatrixUse columnuse)
        : BindingLine(o, f, rowlist, rowword, rowuse, columnlist, columnword, columnuse), m_matrix(m)
    {
    }

    std::uint32_t used(int axis) const override { return axis == 0 ? m_matrix.usedrows : m_matrix.usedcolumns; }
    std::uint32_t declared(int axis) const override { return axis == 0 ? m_matrix.rows : m_matrix.columns; }
    void insert(int axis, std::uint32_t k) override
    {
        // Appending only widens the used size; a shifting insert visits every stored entry,
        // which would make adding items one by one quadratic.
        const std::uint32_t other = used(1 - axis);
        if (k == used(axis) + 1 && k <= declared(axis) && other > 0) {
            // Writing the default value into the new line's last cell raises the used extent
            // without changing any data. With 3 rows and 4 columns in use, row 4 comes about by
            // writing cell (4, 4). That needs at least one line on the other axis and enough
            // reserved room; otherwise the ordinary insert below is taken.
            axis == 0 ? m_matrix.setelement(k, other, m_matrix.defaultelement)
                      : m_matrix.setelement(other, k, m_matrix.defaultelement);
            return;
        }
        axis == 0 ? m_matrix.insertrow(k) : m_matrix.insertcolumn(k);
    }
    void sizefirst(int axis, std::uint32_t other) override
    {
        axis == 0 ? m_matrix.setsize(1, other) : m_matrix.setsize(other, 1);
    }
    void remove(int axis, std::uint32_t k) override
    {
        // A matrix can be shorter than its list, for instance while its other list is empty; there
        // is then no line to delete.
        if (k <= used(axis)) axis == 0 ? m_matrix.deleterow(k) : m_matrix.deletecolumn(k);
    }
    void removelines(int axis, const std::vector<std::uint32_t>& lines) override
    {
        // Lines beyond the used ones are skipped, as remove skips them.
        const auto end = std::upper_bound(lines.begin(), lines.end(), used(axis));
        // The cut relies on `lines` being ascending: with 5 lines in use, 2, 5 and 7 leave 2 and
        // 5. The deletion is then done in one call for all of them.
        const std::vector<std::uint32_t> present(lines.begin(), end);
        axis == 0 ? m_matrix.deleterows(present) : m_matrix.deletecolumns(present);
    }
    void move(int axis, std::uint32_t from, std::uint32_t to) override
    {
        // If either end lies outside the used lines, nothing is moved at all.
        if (from <= used(axis) && to <= used(axis)) axis == 0 ? m_matrix.moverow(from, to) : m_matrix.movecolumn(from, to);
    }
    void permute(int axis, const std::vector<std::int32_t>& newposition) override
    {
        permutematrixlines(m_matrix, axis, newposition);
    }
    std::int32_t countline(int axis, std::uint32_t k) const override
    {
        if (k == 0 || k > used(axis)) return 0;
        std::int32_t n = 0;
        const auto count = [&n](std::uint32_t, std::uint32_t, const auto& value) {
            // Compares with the empty value of the element type, so a stored 0, false or empty
            // text is no use of the item.
            if (value != std::remove_cvref_t<decltype(value)>{}) ++n;
        };
        axis == 0 ? m_matrix.forEachInRow(k, count) : m_matrix.forEachInColumn(k, count);
        return n;
    }
    void markused(int axis, std::vector<char>& inuse) const override
    {
        m_matrix.forEachEntry([&](std::uint32_t i, std::uint32_t j, const auto& value) {
            const std::uint32_t k = axis == 0 ? i : j;
            // The size test drops entries of lines beyond the flags the caller provided, which
            // would otherwise be written outside the vector.
            if (value != std::remove_cvref_t<decltype(value)>{} && k < inuse.size()) inuse[k] = 1;
        });
    }
    void setcapacity(std::uint32_t rows, std::uint32_t columns) override { m_matrix.setcapacity(rows, columns); }
    void clear() override { m_matrix.clear(); }

private:
    Matrix& m_matrix;
};

// A pair of factor stores (partitioning 1 and 2) over one flow list and the processes; their
// third extent (output slots) follows the functional flows, not a list.
class StorePairLine final : public BindingLine {
public:
    StorePairLine(Tnummatrix3& one, Tnummatrix3& two, const char* field1, const char* field2,
                  const ItemListBase* rowlist, const char* rowword, const ItemListBase* processlist)
        : BindingLine("allocationdata", field1, rowlist, rowword, MatrixUse::ignored, processlist, "processes",
                      MatrixUse::ignored),
          m_stores{&one, &two},
          m_fields{field1, field2}
    {
    }
    std::uint32_t used(int axis) const override
    {
        // The first store speaks for both: inserts, sizes and capacities are applied to the two
        // alike, so their extents go together.
        return axis == 0 ? m_stores[0]->usedrows : m_stores[0]->usedcolumns;
    }
    std::uint32_t declared(int axis) const override { return axis == 0 ? m_stores[0]->rows : m_stores[0]->columns; }
    void insert(int axis, std::uint32_t k) override
    {
        for (Tnummatrix3* s : m_stores) axis == 0 ? s->insertrow(k) : s->insertcolumn(k);
    }
    void sizefirst(int axis, std::uint32_t other) override
    {
        // No list gives the number of output slots, so it is worked out from the process matrix as
        // it stands at this moment.
        const auto slots = static_cast<std::uint32_t>(processdata->maxfunctionalflows());
        for (Tnummatrix3* s : m_stores) axis == 0 ? s->setsize(1, other, slots) : s->setsize(other, 1, slots);
    }
    void remove(int axis, std::uint32_t k) override
    {
        // Each store is tested against its own extent, so one that is shorter than its partner is
        // skipped and the other still loses its line.
        for (Tnummatrix3* s : m_stores)
            if (k <= (axis == 0 ? s->usedrows : s->usedcolumns)) axis == 0 ? s->deleterow(k) : s->deletecolumn(k);
    }
    void move(int axis, std::uint32_t from, std::uint32_t to) override
    {
        for (Tnummatrix3* s : m_stores) {
            const std::uint32_t n = axis == 0 ? s->usedrows : s->usedcolumns;
            if (from <= n && to <= n) axis == 0 ? s->moverow(from, to) : s->movecolumn(from, to);
        }
    }
    void permute(int axis, const std::vector<std::int32_t>& newposition) override
    {
        for (Tnummatrix3* s : m_stores) permutematrix3lines(*s, axis, newposition);
    }
    // Factors are derived from entries in the process data, so they do not by themselves make a
    // flow or a process used.
    std::int32_t countline(int, std::uint32_t) const override { return 0; }
    void markused(int, std::vector<char>&) const override {}
    void setcapacity(std::uint32_t rows, std::uint32_t columns) override
    {
        // Room is reserved for at least 26 layers, or for as many as the store already has, so a
        // change of rows or columns never cuts off slots.
        for (Tnummatrix3* s : m_stores) s->setcapacity(rows, columns, std::max(26U, s->layers));
    }
    void clear() override
    {
        for (Tnummatrix3* s : m_stores) s->clear();
    }
    // Rows of both, processes of both, then output slots of both against the largest number
    // of functional flows; only while some process is multifunctional, since the stores of
    // single-functional processes keep no slots.
    void check(std::vector<std::string>& lines) const override
    {
        const std::int32_t most = processdata->maxfunctionalflows();
        if (most < 2) return;
        for (int axis = 0; axis < 3; ++axis)
            for (int w = 0; w < 2; ++w) {
                const Tnummatrix3& s = *m_stores[w];
                const bool wrong = axis == 0   ? s.usedrows != static_cast<std::uint32_t>(lists[0]->count)
                                   : axis == 1 ? s.usedcolumns != static_cast<std::uint32_t>(lists[1]->count)
                                               : s.usedlayers != static_cast<std::uint32_t>(most);
                if (wrong)
                    lines.push_back(std::string("allocationdata.") + m_fields[w] + ": " +
                                    (axis == 0 ? words[0] : axis == 1 ? words[1] : "multiprocesses"));
            }
    }

private:
    Tnummatrix3* m_stores[2];
    const char* m_fields[2];
};

// Binds a text vector with one element per item. The vector stands on axis 1 with no list on axis
// 0, so list events come for axis 1 alone and the axis argument can be ignored.
class VectorLine final : public BindingLine {
public:
    VectorLine(Tstrvector& v, const char* o, const char* f, const ItemListBase* list, const char* word)
        : BindingLine(o, f, nullptr, "", MatrixUse::ignored, list, word, MatrixUse::ignored), m_vector(v)
    {
    }
    std::uint32_t used(int) const override { return m_vector.length; }
    std::uint32_t declared(int) const override { return m_vector.capacity; }
    void insert(int, std::uint32_t k) override { m_vector.insertelement(k); }
    void sizefirst(int, std::uint32_t) override { m_vector.setsize(1); }
    void remove(int, std::uint32_t k) override
    {
        if (k <= m_vector.length) m_vector.deleteelement(k);
    }
    void move(int, std::uint32_t from, std::uint32_t to) override
    {
        if (from <= m_vector.length && to <= m_vector.length) m_vector.moveelement(from, to);
    }
    void permute(int, const std::vector<std::int32_t>& newposition) override { permutevector(m_vector, newposition); }
    std::int32_t countline(int, std::uint32_t) const override { return 0; }
    void markused(int, std::vector<char>&) const override {}
    void setcapacity(std::uint32_t, std::uint32_t columns) override { m_vector.setcapacity(columns); }
    void clear() override { m_vector.clear(); }

private:
    Tstrvector& m_vector;
};

// One axis of one binding line as a user of the list on that axis.
class AxisUser final : public ScopedReference {
public:
    // The axis must have a list, since the constructor follows its pointer; Tdatabindings tests
    // this before creating a user. The line must live longer than the user.
    AxisUser(ReferenceTable& table, BindingLine& line, int axis)
        : ScopedReference(table, *line.lists[axis], Referrer::datamatrices), m_line(line), m_axis(axis)
    {
    }

    void iteminserted(std::int32_t i) override
    {
        const ItemListBase& list = *m_line.lists[m_axis];
        const bool wasempty = list.count == 0;   // the list counts the new item afterwards
        // For the first item of a list, the line is inserted and then sized to one line by the
        // other list's count: the first process in a project with 12 economic flows gives a 12 x 1
        // tmatrix. Later items only need the insert.
        const ItemListBase* other = m_line.lists[1 - m_axis];
        // A square table (industries x industries) starts at 1 x 1, sized by its first axis.
        if (wasempty && other == &list && m_line.used(m_axis) == 1) return;
        m_line.insert(m_axis, static_cast<std::uint32_t>(i));
        if (!wasempty) return;
        // A vector has no other list and passes 0, which its sizefirst ignores. In a square table
        // the other list is this same one, whose count is still 0, so 1 is given directly; the
        // second axis then finds size 1 and returns early above.
        const std::int32_t othercount = other == nullptr ? 0 : (other == &list ? 1 : other->count);
        m_line.sizefirst(m_axis, static_cast<std::uint32_t>(othercount));
    }
    void itemdeleted(std::int32_t i, std::int32_t) override { m_line.remove(m_axis, static_cast<std::uint32_t>(i)); }
    void itemsdeleted(const std::vector<std::int32_t>& items) override
    {
        m_line.removelines(m_axis, std::vector<std::uint32_t>(items.begin(), items.end()));
    }
    void itemmoved(std::int32_t from, std::int32_t to) override
    {
        m_line.move(m_axis, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
    }
    void itemspermuted(const std::vector<std::int32_t>& newposition) override
    {
        // A square table is bound once per axis: each user rearranges its own.
        m_line.permute(m_axis, newposition);
    }
    std::int32_t countuses(std::int32_t i) const override
    {
        // An axis marked `kept` answers 0 here but still marks its items in markused. An industry
        // that is only demanded by an alternative thus shows no uses and yet is not purged.
        if (m_line.uses[m_axis] != MatrixUse::counted) return 0;
        return m_line.countline(m_axis, static_cast<std::uint32_t>(i));
    }
    void markused(std::vector<char>& inuse) const override
    {
        if (m_line.uses[m_axis] != MatrixUse::ignored) m_line.markused(m_axis, inuse);
    }

private:
    BindingLine& m_line;
    int m_axis;
};

// Item numbers held outside the lists' records and the data lines: they follow inserts,
// deletes (a number of the deleted item becomes 0) and moves, and are never counted as uses.
class NumberFollower final : public ScopedReference {
public:
    using Visit = std::function<void(const std::function<void(std::int32_t&)>&)>;

    // `visit` receives a change and applies it to each number it looks after. It finds the numbers
    // anew at each event instead of holding their addresses, so the records that contain them may
    // move in memory between events.
    NumberFollower(ReferenceTable& table, const ItemListBase& list, Referrer rank, Visit visit)
        : ScopedReference(table, list, rank), m_visit(std::move(visit))
    {
    }
    void iteminserted(std::int32_t i) override
    {
        m_visit([i](std::int32_t& n) { n = renumberoninsert(n, i); });
    }
    void itemdeleted(std::int32_t i, std::int32_t) override
    {
        // The deleted item is tested first, as renumbering covers only the numbers that remain. If
        // item 3 goes, 5 becomes 4 and 3 becomes 0, meaning none.
        m_visit([i](std::int32_t& n) { n = n == i ? 0 : renumberondelete(n, i); });
    }
    void itemmoved(std::int32_t from, std::int32_t to) override
    {
        m_visit([from, to](std::int32_t& n) { n = renumberonmove(n, from, to); });
    }
    void itemspermuted(const std::vector<std::int32_t>& newposition) override
    {
        m_visit([&newposition](std::int32_t& n) { n = renumberonpermute(n, newposition); });
    }
    std::int32_t countuses(std::int32_t) const override { return 0; }
    void markused(std::vector<char>&) const override {}

private:
    Visit m_visit;
};

// Every value of a matrix of item numbers (the equivalent flows), renumbered in place.
void renumbervalues(Tcountmatrix& m, const std::function<void(std::int32_t&)>& change)
{
    // Changes are gathered during the visit and written after it, because writing could disturb
    // the walk over the entries. Values that stay the same are not written at all.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> changed;
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t value) {
        auto n = static_cast<std::int32_t>(value);
        change(n);
        if (n != static_cast<std::int32_t>(value)) changed.emplace_back(i, j, static_cast<std::uint32_t>(n));
    });
    for (const auto& [i, j, n] : changed) m.setelement(i, j, n);
}

// What an economic flow's delete and move do to the allocation of the processes that have
// it as a functional flow. Visited before the data lines, which still hold the flow's row.
class FunctionalSlotUser final : public ScopedReference {
public:
    explicit FunctionalSlotUser(ReferenceTable& table)
        : ScopedReference(table, *economicflows, Referrer::processes)
    {
    }
    // A new flow has no entries yet and leaves the order of the others as it was, so the slots of
    // all processes still fit.
    void iteminserted(std::int32_t) override {}
    void itemdeleted(std::int32_t i, std::int32_t) override
    {
        std::map<std::int32_t, std::int32_t> gone;
        losefunctionalflow(i, gone);
    }
    // The flows go from the last while the data lines still hold them all, so a process counts
    // the functional flows that one by one deletion would have left it.
    void itemsdeleted(const std::vector<std::int32_t>& items) override
    {
        std::map<std::int32_t, std::int32_t> gone;
        // Reports each flow as if the later ones were already gone; `gone` keeps the count per
        // process, since the matrix itself has not changed yet.
        for (auto k = items.rbegin(); k != items.rend(); ++k) losefunctionalflow(*k, gone);
    }
    void itemmoved(std::int32_t from, std::int32_t to) override
    {
        for (std::int32_t p : processeswith(from)) {
            if (!processdata->isfunctionalflow(from, p)) continue;
            // Works with the old numbers, as the data lines have not moved yet. `rank` is the
            // flow's present place among the functional flows of p, and `newrank` is 1 plus the
            // others that will come before it. With functional flows 2, 5 and 9, moving flow 2 to
            // place 6 puts only 5 before it: rank 1 becomes 2, and slot 1 moves to 2.
            std::int32_t n = 0, rank = 0, newrank = 1;
            forEachFunctional(processdata->tmatrix, p, [&](std::int32_t e) {
                ++n;
                if (e == from) {
                    rank = n;
                    return;
                }
                // The other flows that will lie before the moved one.
                if ((from > to && e < to) || (from < to && e <= to)) ++newrank;
            });
            // A process with one functional flow has no order to keep, and a move that passes no
            // other functional flow of p leaves the slots right.
            if (n > 1 && rank != newrank) allocationupkeep().moveslot(p, rank, newrank);
        }
    }
    // A process's output slots follow its functional flows in list order, so a new order of
    // the flows can reorder its slots; only processes with two or more are visited.
    void itemspermuted(const std::vector<std::int32_t>& newposition) override
    {
        const auto processcount = static_cast<std::int32_t>(processdata->tmatrix.usedcolumns);
        // The smaller of both counts is the limit, because forEachFunctional raises for a column
        // that is not in the matrix.
        for (std::int32_t p = 1; p <= std::min(processcount, processes->count); ++p) {
            std::vector<std::int32_t> flows;
            forEachFunctional(processdata->tmatrix, p, [&flows](std::int32_t e) { flows.push_back(e); });
            if (flows.size() < 2) continue;
            // slotposition[r]: the new rank of the flow that has rank r now.
            std::vector<std::int32_t> sorted(flows);
            // Sorts the flows by the number they will have. Functional flows 2, 5 and 9 with new
            // numbers 8, 1 and 4 come out as 5, 9, 2, so their slots 1, 2 and 3 have to become 3,
            // 1 and 2.
            std::sort(sorted.begin(), sorted.end(), [&newposition](std::int32_t a, std::int32_t b) {
                return renumberonpermute(a, newposition) < renumberonpermute(b, newposition);
            });
            // Place 0 stays unused, since ranks start at 1 like item numbers.
            std::vector<std::int32_t> slotposition(flows.size() + 1, 0);
            for (std::size_t r = 0; r < flows.size(); ++r)
                slotposition[r + 1] = static_cast<std::int32_t>(
                    std::find(sorted.begin(), sorted.end(), flows[r]) - sorted.begin() + 1);
            // The upkeep can only move one slot at a time, so the new order is split into single
            // moves. Each one builds on the slots as the one before left them, so they must run in
            // the order given.
            for (const auto& [from, to] : movesofpermutation(slotposition)) allocationupkeep().moveslot(p, from, to);
        }
    }
    std::int32_t countuses(std::int32_t) const override { return 0; }
    void markused(std::vector<char>&) const override {}

private:
    // `gone`: per process, its functional flows that went before in the same deletion.
    static void losefunctionalflow(std::int32_t i, std::map<std::int32_t, std::int32_t>& gone)
    {
        for (std::int32_t p : processeswith(i)) {
            if (!processdata->isfunctionalflow(i, p)) continue;
            // The matrix still holds the flow being deleted, so `left` includes it and takes off
            // only those reported earlier. For a process with three functional flows that loses
            // all of them, `left` is 3, 2 and 1: the first two call for a revision, the last one
            // does not, as a single functional flow needs no allocation.
            const std::int32_t left = processdata->countfunctionalflows(p) - gone[p]++;
            if (left < 2) continue;
            // Only the factors go, because their slots no longer fit the remaining flows. The
            // chosen method and the descriptions stay, unlike in clearallocation.
            allocationupkeep().clearfactors(p);
            if (programsettings->notifyallocationchanges)
                showinformation("Please revise allocation details for " + processes->getlabel(p));
        }
    }

    // The processes with an entry for economic flow e, collected before any of them changes.
    static std::vector<std::int32_t> processeswith(std::int32_t e)
    {
        std::vector<std::int32_t> found;
        const auto row = static_cast<std::uint32_t>(e);
        // A flow that was added to the list but has no row in the matrix yet belongs to no
        // process.
        if (row > processdata->tmatrix.usedrows) return found;
        processdata->tmatrix.forEachInRow(row, [&](std::uint32_t, std::uint32_t p, float) {
            found.push_back(static_cast<std::int32_t>(p));
        });
        return found;
    }
};

}  // namespace

// Ties each container to the lists on its axes and registers the users that carry list changes to
// it. The lists and data objects must exist by now, since their addresses are stored for the life
// of the bindings. Order matters: the lines are checked in the order they are bound, and the
// functional-slot user is created before the axis users.
Tdatabindings::Tdatabindings(ReferenceTable& references)
{
    const ItemListBase* e = economicflows;
    const ItemListBase* g = environmentalflows;
    const ItemListBase* a = alternatives;
    const ItemListBase* p = processes;
    const ItemListBase* c = categories;
    const ItemListBase* f = families;
    const ItemListBase* t = totals;
    const ItemListBase* j = industries;
    constexpr MatrixUse counted = MatrixUse::counted;
    constexpr MatrixUse kept = MatrixUse::kept;
    constexpr MatrixUse ignored = MatrixUse::ignored;

    const auto bind = [this](auto& matrix, const char* object, const char* field, const ItemListBase* rows,
                             const char* rowword, MatrixUse rowuse, const ItemListBase* columns,
                             const char* columnword, MatrixUse columnuse) {
        using Matrix = std::remove_cvref_t<decltype(matrix)>;
        // Each line is allocated by itself, so its address stays the same while m_lines grows; the
        // axis users created later refer to it.
        m_lines.push_back(std::make_unique<MatrixLine<Matrix>>(matrix, object, field, rows, rowword, rowuse,
                                                               columns, columnword, columnuse));
    };
    const char* ew = "economic flows";
    const char* gw = "environmental flows";
    const char* jw = "industries";
    const char* pw = "processes";

    // In the order of the memory check's report.
    Talternativedata& ad = *alternativedata;
    bind(ad.fmatrix, "alternativedata", "fmatrix", e, ew, counted, a, "alternatives", counted);
    // An alternative's demand keeps the industry from being purged: deleting it would drop
    // the demand silently.
    bind(ad.ymatrix, "alternativedata", "ymatrix", j, jw, kept, a, "alternatives", counted);

    Tprocessdata& pd = *processdata;
    bind(pd.tmatrix, "processesdata", "tmatrix", e, ew, counted, p, pw, counted);
    // Distributions, uncertainties, info and comments are bound as `ignored`: they follow the list
    // changes, but leftovers in them do not make a flow or process count as used.
    bind(pd.tmatrixdistr, "processesdata", "tmatrixdistr", e, ew, ignored, p, pw, ignored);
    bind(pd.tmatrixunc, "processesdata", "tmatrixunc", e, ew, ignored, p, pw, ignored);
    bind(pd.tmatrixinfo, "processesdata", "tmatrixinfo", e, ew, ignored, p, pw, ignored);
    bind(pd.tmatrixcom, "processesdata", "tmatrixcom", e, ew, ignored, p, pw, ignored);

    Tallocationfields& al = *allocationfields;
    const auto bindstores = [this, p](Tnummatrix3& one, Tnummatrix3& two, const char* field1, const char* field2,
                                      const ItemListBase* rows, const char* rowword) {
        m_lines.push_back(std::make_unique<StorePairLine>(one, two, field1, field2, rows, rowword, p));
    };
    bindstores(al.tmatrixall1, al.tmatrixall2, "tmatrixall1", "tmatrixall2", e, ew);
    bindstores(al.hmatrixall1, al.hmatrixall2, "hmatrixall1", "hmatrixall2", j, jw);
    bind(al.truncate, "allocationdata", "truncate", e, ew, ignored, p, pw, ignored);
    bind(al.equivalentflow, "allocationdata", "equivalentflow", e, ew, ignored, p, pw, ignored);
    bind(al.processexchange, "allocationdata", "processexchange", e, ew, ignored, p, pw, ignored);

    bind(pd.imatrix, "processdata", "imatrix", g, gw, counted, p, pw, counted);
    bind(pd.imatrixdistr, "processdata", "imatrixdistr", g, gw, ignored, p, pw, ignored);
    bind(pd.imatrixunc, "processdata", "imatrixunc", g, gw, ignored, p, pw, ignored);
    bind(pd.imatrixinfo, "processdata", "imatrixinfo", g, gw, ignored, p, pw, ignored);
    bind(pd.imatrixcom, "processdata", "imatrixcom", g, gw, ignored, p, pw, ignored);
    bindstores(al.imatrixall1, al.imatrixall2, "imatrixall1", "imatrixall2", g, gw);

    m_lines.push_back(std::make_unique<VectorLine>(al.descr1, "allocationdata", "descr1", p, pw));
    m_lines.push_back(std::make_unique<VectorLine>(al.descr2, "allocationdata", "descr2", p, pw));

    // An industry's deliveries to processes keep it from being purged without counting as its
    // uses, as with the demand of alternatives.
    bind(pd.hmatrix, "processesdata", "hmatrix", j, jw, kept, p, pw, counted);
    bind(pd.hmatrixdistr, "processesdata", "hmatrixdistr", j, jw, ignored, p, pw, ignored);
    bind(pd.hmatrixunc, "processesdata", "hmatrixunc", j, jw, ignored, p, pw, ignored);

    Tcategorydata& cd = *categorydata;
    bind(cd.cmatrix, "categorydata", "cmatrix", c, "categories", counted, g, gw, counted);
    bind(cd.cmatrixdistr, "categorydata", "cmatrixdistr", c, "categories", ignored, g, gw, ignored);
    bind(cd.cmatrixunc, "categorydata", "cmatrixunc", c, "categories", ignored, g, gw, ignored);
    bind(cd.cmatrixinfo, "categorydata", "cmatrixinfo", c, "categories", ignored, g, gw, ignored);
    bind(cd.cmatrixcom, "categorydata", "cmatrixcom", c, "categories", ignored, g, gw, ignored);

    Ttotaldata& td = *totaldata;
    bind(td.totmatrix, "totaldata", "totmatrix", g, gw, counted, t, "totals", counted);
    bind(td.totmatrixdistr, "totaldata", "totmatrixdistr", g, gw, ignored, t, "totals", ignored);
    bind(td.totmatrixunc, "totaldata", "totmatrixunc", g, gw, ignored, t, "totals", ignored);

    Tfamilydata& fd = *familydata;
    // A selected category makes the family count as used but not the category. Normalisation
    // totals and weights count for neither.
    bind(fd.categoryselect, "familydata", "categoryselect", f, "families", counted, c, "categories", ignored);
    bind(fd.totalmatrix, "familydata", "totalmatrix", f, "families", ignored, c, "categories", ignored);
    bind(fd.totalmatrixdistr, "familydata", "totalmatrixdistr", f, "families", ignored, c, "categories", ignored);
    bind(fd.totalmatrixunc, "familydata", "totalmatrixunc", f, "families", ignored, c, "categories", ignored);
    bind(fd.weightmatrix, "familydata", "weightmatrix", f, "families", ignored, c, "categories", ignored);
    bind(fd.weightmatrixdistr, "familydata", "weightmatrixdistr", f, "families", ignored, c, "categories", ignored);
    bind(fd.weightmatrixunc, "familydata", "weightmatrixunc", f, "families", ignored, c, "categories", ignored);

    Tindustrydata& id = *industrydata;
    // Inputs from other industries keep an industry from being purged but are not its uses.
    bind(id.tmatrix, "industrydata", "tmatrix", j, jw, kept, j, jw, counted);
    bind(id.tmatrixdistr, "industrydata", "tmatrixdistr", j, jw, ignored, j, jw, ignored);
    bind(id.tmatrixunc, "industrydata", "tmatrixunc", j, jw, ignored, j, jw, ignored);
    bind(id.imatrix, "industrydata", "imatrix", g, gw, counted, j, jw, counted);
    bind(id.imatrixdistr, "industrydata", "imatrixdistr", g, gw, ignored, j, jw, ignored);
    bind(id.imatrixunc, "industrydata", "imatrixunc", g, gw, ignored, j, jw, ignored);
    bind(id.hmatrix, "industrydata", "hmatrix", e, ew, counted, j, jw, counted);
    bind(id.hmatrixdistr, "industrydata", "hmatrixdistr", e, ew, ignored, j, jw, ignored);
    bind(id.hmatrixunc, "industrydata", "hmatrixunc", e, ew, ignored, j, jw, ignored);

    // The functional-slot upkeep sees the economic flow's row before the lines drop it.
    m_users.push_back(std::make_unique<FunctionalSlotUser>(references));
    for (const auto& line : m_lines)
        for (int axis = 0; axis < 2; ++axis)
            if (line->lists[axis] != nullptr) m_users.push_back(std::make_unique<AxisUser>(references, *line, axis));

    // The equivalent flows need two kinds of care: the axis users move the rows and columns of the
    // matrix, and this follower renumbers the flow numbers stored in its cells. Without it a cell
    // would name another flow after an insert or delete.
    m_users.push_back(std::make_unique<NumberFollower>(
        references, *economicflows, Referrer::processes,
        [](const auto& change) { renumbervalues(allocationfields->equivalentflow, change); }));
    // When the current alternative is deleted its number becomes 0; any other change keeps it on
    // the same item. The current family below is treated alike.
    m_users.push_back(std::make_unique<NumberFollower>(
        references, *alternatives, Referrer::alternatives,
        [](const auto& change) { change(alternativedata->currentalternative); }));
    m_users.push_back(std::make_unique<NumberFollower>(
        references, *families, Referrer::families, [](const auto& change) { change(familydata->currentfamily); }));
    // Each family names its set of totals by number. If that set is deleted the number becomes 0,
    // and computenormalisationvalues then leaves the family as it is.
    m_users.push_back(std::make_unique<NumberFollower>(references, *totals, Referrer::families, [](const auto& change) {
        for (std::int32_t k = 1; k <= families->count; ++k) change(families->items[k - 1].totalset);
    }));
    // The matrices get room for the lists as they are now, before the helpers in itemdatadetail
    // can reach this object.
    resizedata();
    activebindings = this;
}

Tdatabindings::~Tdatabindings()
{
    // Ends the forwarding from itemdatadetail, which would otherwise call a destroyed object.
    // There is one such pointer, so only one Tdatabindings should live at a time.
    activebindings = nullptr;
}

// One matching axis is enough to empty a line: clearing the economic flows empties the process
// matrix even if the processes remain.
void Tdatabindings::clearlines(const ItemListBase& list)
{
    for (const auto& line : m_lines)
        if (line->lists[0] == &list || line->lists[1] == &list) line->clear();
}

// Fits the reserved room to the capacities of the lists. With `exact` it becomes the list's
// capacity, or the used extent if that is larger, so no data is cut off. Otherwise it only grows,
// and by at least half: with 100 reserved, a capacity of 101 gives 150 and one of 400 gives 400.
// Adding items one by one thus seldom needs a new allocation.
void Tdatabindings::resizedata(bool exact)
{
    for (const auto& line : m_lines) {
        std::uint32_t extent[2];
        for (int axis = 0; axis < 2; ++axis) {
            const ItemListBase* list = line->lists[axis];
            const std::uint32_t declared = line->declared(axis);
            const auto capacity = static_cast<std::uint32_t>(list == nullptr ? 0 : list->capacity);
            if (exact)
                extent[axis] = std::max(capacity, line->used(axis));
            else if (capacity > declared)
                extent[axis] = std::max(capacity, declared + declared / 2);   // by half again
            else
                extent[axis] = declared;
        }
        // Both extents are set in one call, and a line that already fits is left alone, as a
        // change of capacity may mean copying its data.
        if (extent[0] != line->declared(0) || extent[1] != line->declared(1)) line->setcapacity(extent[0], extent[1]);
    }
}

// Returns a text for each extent that disagrees with its list; an empty result means that all the
// checked lines agree.
std::vector<std::string> Tdatabindings::checkmemorylines() const
{
    std::vector<std::string> lines;
    for (const auto& line : m_lines) {
        // A line is checked only if each of its lists has items. With one list empty the matrix
        // has no cells, and its extent on the other axis need not follow that list's count.
        bool checked = true;
        for (const ItemListBase* list : line->lists)
            if (list != nullptr && list->count == 0) checked = false;
        if (checked) line->check(lines);
    }
    return lines;
}
