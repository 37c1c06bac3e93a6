/*
 * Copies and deletes the items of the model's lists and keeps the data matrices and allocation
 * factors in step with them. A copy is appended at the end of its list, so existing numbers stay
 * valid, and the chosen entries of the source's row or column are then written to the new line.
 * For the main items, a preset first works out from the same matrices which parts there are to
 * copy, and the copy functions read those boxes back. Changes to economic process entries go
 * through one upkeep function that needs the state from before the change. Flows and main items
 * end by invalidating their list's calculation. The lists and data objects are shared globals, and
 * items are numbered from 1.
 */
#include "model/itemoperations.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/detail/entrymoves.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/nummatrix.h"
#include "numerics/nummatrix3.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

using entrymoves::u32;
using entrymoves::valueat;
// The matrices number their lines with unsigned integers and the lists with signed ones; this is
// the way back from u32.
constexpr std::int32_t i32(std::uint32_t i) { return static_cast<std::int32_t>(i); }

// --- reading and writing the data matrices of a new item: its lines may lie beyond the used
// size, where getelement would raise

template <class Matrix, class F>
void visitrow(const Matrix& m, std::int32_t i, F f)
{
    // A line outside the used size counts as empty, so callers may ask for a new item's line
    // before anything is stored in it. The test for i < 1 catches 0, which the comparison with
    // usedrows would let through.
    if (i < 1 || u32(i) > m.usedrows) return;
    m.forEachInRow(u32(i), [&f](std::uint32_t, std::uint32_t j, const auto& v) { f(i32(j), v); });
}

template <class Matrix, class F>
void visitcolumn(const Matrix& m, std::int32_t j, F f)
{
    if (j < 1 || u32(j) > m.usedcolumns) return;
    m.forEachInColumn(u32(j), [&f](std::uint32_t i, std::uint32_t, const auto& v) { f(i32(i), v); });
}

// The stored entries of a line, gathered first: a matrix must not change while it is visited.
template <class Matrix>
auto rowentries(const Matrix& m, std::int32_t i)
{
    // The getelement call stands inside decltype and is never run; it just supplies the value
    // type, so an empty matrix is no problem here.
    std::vector<std::pair<std::int32_t, decltype(m.getelement(1, 1))>> cells;
    visitrow(m, i, [&cells](std::int32_t j, const auto& v) { cells.emplace_back(j, v); });
    return cells;
}

template <class Matrix>
auto columnentries(const Matrix& m, std::int32_t j)
{
    std::vector<std::pair<std::int32_t, decltype(m.getelement(1, 1))>> cells;
    visitcolumn(m, j, [&cells](std::int32_t i, const auto& v) { cells.emplace_back(i, v); });
    return cells;
}

template <class Matrix>
void copyrow(Matrix& m, std::int32_t from, std::int32_t to)
{
    // Stored source entries alone are written. Cells of the target row where the source has
    // nothing keep their content, so the result equals the source just when the target row was
    // empty, as a new item's is.
    for (const auto& [j, v] : rowentries(m, from)) m.setelement(u32(to), u32(j), v);
}

template <class Matrix>
void copycolumn(Matrix& m, std::int32_t from, std::int32_t to)
{
    for (const auto& [i, v] : columnentries(m, from)) m.setelement(u32(i), u32(to), v);
}

template <class Matrix>
void copycell(Matrix& m, std::int32_t i, std::int32_t j, std::int32_t toi, std::int32_t toj)
{
    using Value = decltype(m.getelement(1, 1));
    // Read into a local first, since the write below goes to the same matrix.
    const Value v = valueat(m, i, j);
    // A zero is not written, so this cannot clear a target cell. The callers copy into the column
    // of a new item, where there is nothing to clear.
    if (v != Value{}) m.setelement(u32(toi), u32(toj), v);
}

// A value, its distribution code and its uncertainty, one cell of each.
template <class Values, class Codes, class Spreads>
void copyentry(Values& values, Codes& distr, Spreads& unc, std::int32_t i, std::int32_t j, std::int32_t toi,
               std::int32_t toj)
{
    // The three cells are tested for zero one by one: a distribution code or uncertainty is copied
    // even where the value beside it is zero.
    copycell(values, i, j, toi, toj);
    copycell(distr, i, j, toi, toj);
    copycell(unc, i, j, toi, toj);
}

template <class Values, class Codes, class Spreads>
void copyentryrow(Values& values, Codes& distr, Spreads& unc, std::int32_t from, std::int32_t to)
{
    copyrow(values, from, to);
    copyrow(distr, from, to);
    copyrow(unc, from, to);
}

template <class Values, class Codes, class Spreads>
void copyentrycolumn(Values& values, Codes& distr, Spreads& unc, std::int32_t from, std::int32_t to)
{
    copycolumn(values, from, to);
    copycolumn(distr, from, to);
    copycolumn(unc, from, to);
}

template <class Matrix>
bool anyinrow(const Matrix& m, std::int32_t i)
{
    bool any = false;
    // Compares values instead of counting visits, so a stored zero does not pass for an entry. The
    // visit is not cut short; after a first hit the remaining cells just skip the comparison.
    visitrow(m, i, [&any](std::int32_t, const auto& v) { any = any || v != std::remove_cvref_t<decltype(v)>{}; });
    return any;
}

template <class Matrix>
bool anyincolumn(const Matrix& m, std::int32_t j)
{
    bool any = false;
    visitcolumn(m, j, [&any](std::int32_t, const auto& v) { any = any || v != std::remove_cvref_t<decltype(v)>{}; });
    return any;
}

std::string copyname(const std::string& name) { return "Copy of " + name; }

// The meta-information record of the source's format, copied into a new record of the copy.
// An ELCD record keeps the UUID its creation gave it.
template <class List>
void copyflowmetainformation(List& list, std::int32_t from, std::int32_t to)
{
    // Taken by value, because the record it comes from is looked up again after
    // newmetainformation. A format other than 1 or 2 gives the copy format 0 and no record.
    const std::uint8_t format = list.item(from).metaformat;
    if (format != 1 && format != 2) {
        list.item(to).metaformat = 0;
        return;
    }
    list.newmetainformation(to, format);
    auto& copy = list.item(to);
    const auto& source = list.item(from);
    if (format == 1 && source.metainformation1) copy.metainformation1.create(*source.metainformation1);
    if (format == 2 && source.metainformation2) {
        // create replaces the whole record, UUID included, so the copy's own one is set aside here
        // and put back afterwards. Otherwise two flows would share the source's UUID.
        const Guid uuid = copy.metainformation2->UUID;
        copy.metainformation2.create(*source.metainformation2);
        copy.metainformation2->UUID = uuid;
    }
    copy.metaformat = format;
}

// A new economic flow named "Copy of " + f's name: with `kindandunit` f's kind and unit (so that
// an entry copied to it keeps its meaning), with `descriptive` also f's code, class and region,
// cut-off state 1 and a copy of its meta-information.
std::int32_t cloneflow(std::int32_t f, bool descriptive, bool kindandunit = true)
{
    Teconomicflows& list = *economicflows;
    // The result is unused. The lookup comes before the insert so that, if it raises for f,
    // nothing has been appended yet.
    list.item(f);
    const std::int32_t n = list.count + 1;
    list.insertitem(n);
    // The record array may have moved: both records are looked up afresh.
    Teconomicflow& clone = list.item(n);
    const Teconomicflow& source = list.item(f);
    clone.name = copyname(source.name);
    // Descriptive data implies kind and unit, even when the caller passes false for kindandunit.
    // With both off the clone takes over just the name.
    if (kindandunit || descriptive) {
        clone.kind = source.kind;
        clone.unit = source.unit;
    }
    if (descriptive) {
        clone.code = source.code;
        clone.klass = source.klass;
        clone.region = source.region;
        clone.cutoff = 1;
        copyflowmetainformation(list, f, n);
    }
    return n;
}

// W and G both stand for the economic flow list; other letters pass through unchanged.
char mainkind(char kind) { return kind == 'W' ? 'G' : kind; }

}  // namespace

// --- allocation upkeep

void economicentrychanged(std::int32_t e, std::int32_t p, float before, std::int32_t functionalbefore)
{
    // To be called after the new amount is in tmatrix, with the old amount and the number of
    // functional flows counted before the write. The two amounts choose the upkeep: 0 to 5 adds an
    // entry, 5 to 0 removes one, 5 to -5 flips it, and 5 to 7 applies the process's basis again.
    if (allocationdata == nullptr) return;
    // Narrowed to float so that it is compared in the same precision as the old amount; otherwise
    // an unchanged entry could look changed.
    const auto after = static_cast<float>(valueat(processdata->tmatrix, e, p));
    if (before == after) return;
    if (before == 0) {
        allocationdata->addeconomicentry(e, p, functionalbefore);
    } else if (after == 0) {
        allocationdata->removeeconomicentry(p, functionalbefore);
    } else if ((before < 0) != (after < 0)) {
        allocationdata->flipeconomicentry(e, p, functionalbefore);
    } else {
        // Equal, physical, economic, attribute and standard factors follow from the amounts.
        const Tprocess& process = processes->item(p);
        // Only the basis belonging to the method in use is applied again. With basisnone the
        // stored factors do not follow from the amounts and are left as they are.
        if (process.allocationmethod == allocationpartitioning1 && process.basis1 != basisnone)
            allocationdata->applybasis(p, 1);
        if (process.allocationmethod == allocationpartitioning2 && process.basis2 != basisnone)
            allocationdata->applybasis(p, 2);
    }
}

// --- flows and simple items

std::int32_t copyeconomicflow(std::int32_t e, const CopyFlowOptions& options)
{
    // If entries go along, the clone needs the kind and unit that give the amounts their meaning,
    // even when the metadata option is off.
    const bool entries = options.alternatives || options.processes || options.industries;
    const std::int32_t n = cloneflow(e, options.metadata, entries);
    if (options.alternatives) {
        copyrow(alternativedata->fmatrix, e, n);
        alternatives->invalidatecalculation();
    }
    if (options.processes) {
        Tprocessdata& data = *processdata;
        for (const auto& [p, v] : rowentries(data.tmatrix, e)) {
            // Counted before the write, as economicentrychanged requires. The same number shows
            // afterwards what the entry is: with 2 functional flows before, a copied output makes
            // 3 and keeps the factors the upkeep gave it, while a copied input leaves 2 and takes
            // its source's factors.
            const std::int32_t before = data.countfunctionalflows(p);
            data.tmatrix.setelement(u32(n), u32(p), v);
            // The old amount is 0 because the row is new, so a nonzero value takes the adding
            // branch.
            economicentrychanged(n, p, 0, before);
            // An input or other entry that is no output is shared out as its source is.
            if (allocationdata != nullptr && data.countfunctionalflows(p) == before)
                copyfactors(allocationdata->economicstores(), e, allocationdata->economicstores(), n, p, before);
        }
        // Codes and uncertainties have no part in the allocation upkeep, so their rows are copied
        // in one go after the loop.
        copyrow(data.tmatrixdistr, e, n);
        copyrow(data.tmatrixunc, e, n);
        processes->invalidatecalculation();
    }
    if (options.industries) {
        copyentryrow(industrydata->hmatrix, industrydata->hmatrixdistr, industrydata->hmatrixunc, e, n);
        industries->invalidatecalculation();
    }
    economicflows->invalidatecalculation();
    return n;
}

std::int32_t copyenvironmentalflow(std::int32_t g, const CopyFlowOptions& options)
{
    Tenvironmentalflows& list = *environmentalflows;
    list.item(g);
    const std::int32_t n = list.count + 1;
    list.insertitem(n);
    Tenvironmentalflow& copy = list.item(n);
    const Tenvironmentalflow& source = list.item(g);
    copy.name = copyname(source.name);
    // Amounts are expressed in the flow's unit, so the unit goes along as soon as one kind of
    // entry is copied.
    const bool entries = options.processes || options.industries || options.categories || options.totals;
    if (options.metadata || entries) copy.unit = source.unit;
    if (options.metadata) {
        copy.code = source.code;
        copy.compartment = source.compartment;
        copy.region = source.region;
        copyflowmetainformation(list, g, n);
    }
    if (options.processes) {
        Tprocessdata& data = *processdata;
        for (const auto& [p, v] : rowentries(data.imatrix, g)) {
            data.imatrix.setelement(u32(n), u32(p), v);
            // Without allocation data the entry itself is still copied; there are just no factors
            // to keep up.
            if (allocationdata == nullptr) continue;
            // The entry is made known to the allocation data first, and its source's factors are
            // written after that. In the other order the adding step would come last and could
            // undo the copied factors.
            allocationdata->addenvironmentalentry(n, p);
            // Shared out among the outputs as its source is.
            copyfactors(allocationdata->environmentalstores(), g, allocationdata->environmentalstores(), n, p,
                        data.countfunctionalflows(p));
        }
        copyrow(data.imatrixdistr, g, n);
        copyrow(data.imatrixunc, g, n);
        processes->invalidatecalculation();
    }
    if (options.industries) {
        copyentryrow(industrydata->imatrix, industrydata->imatrixdistr, industrydata->imatrixunc, g, n);
        industries->invalidatecalculation();
    }
    if (options.categories) {
        // Here environmental flows are the columns, while in the process, industry and total
        // matrices they are the rows.
        copyentrycolumn(categorydata->cmatrix, categorydata->cmatrixdistr, categorydata->cmatrixunc, g, n);
        categories->invalidatecalculation();
    }
    if (options.totals) {
        copyentryrow(totaldata->totmatrix, totaldata->totmatrixdistr, totaldata->totmatrixunc, g, n);
        totals->invalidatecalculation();
    }
    list.invalidatecalculation();
    return n;
}

namespace {

template <class List>
std::int32_t copysimple(List& list, std::int32_t i)
{
    // Looked up before the insert, as in cloneflow, so that a failing lookup leaves the list
    // unchanged.
    list.item(i);
    const std::int32_t n = list.count + 1;
    list.insertitem(n);
    // Just the name is taken over; the other fields stay as insertitem left them. copyname returns
    // a string of its own, so reading and writing the same list in one statement does no harm.
    list.item(n).name = copyname(list.item(i).name);
    return n;
}

// Runs f with the simple list of the kind; ERangeError for another letter.
template <class F>
decltype(auto) withsimplelist(char kind, F&& f)
{
    // The return type is deduced from the calls, so f must return the same type for each of these
    // lists or the function does not compile.
    switch (kind) {
    case 'U': return f(*units);
    case 'S': return f(*stages);
    case 'K': return f(*klasses);
    case 'M': return f(*compartments);
    case 'R': return f(*regions);
    case 'B': return f(*attributes);
    default: throw ERangeError();
    }
}

template <class F>
decltype(auto) withmainlist(char kind, F&& f)
{
    // Goes through mainkind, so W reaches the economic flows just as G does.
    switch (mainkind(kind)) {
    case 'G': return f(*economicflows);
    case 'E': return f(*environmentalflows);
    case 'A': return f(*alternatives);
    case 'P': return f(*processes);
    case 'C': return f(*categories);
    case 'F': return f(*families);
    case 'T': return f(*totals);
    case 'I': return f(*industries);
    default: throw ERangeError();
    }
}

}  // namespace

std::int32_t copysimpleitem(char kind, std::int32_t i)
{
    return withsimplelist(kind, [i](auto& list) { return copysimple(list, i); });
}

// --- main items: the dialog's preset

namespace {

bool functionalinalternative(std::int32_t e, std::int32_t a)
{
    // Whether an entry is a function depends on the flow's kind together with its amount in this
    // alternative, so the same flow can be functional in one alternative and not in another.
    return isfunctionalentry(economicflows->item(e).kind, valueat(alternativedata->fmatrix, e, a));
}

// The alternative's functional entries: economic flows, then industries with a positive entry.
struct Functional {
    std::vector<std::int32_t> flows;
    std::vector<std::int32_t> industries;
};

Functional functionalofalternative(std::int32_t a)
{
    Functional f;
    visitcolumn(alternativedata->fmatrix, a, [&f, a](std::int32_t e, const auto& v) {
        if (v != 0 && functionalinalternative(e, a)) f.flows.push_back(e);
    });
    // The sign decides for industries: with entries 3 and -2, the first is functional and the
    // second belongs to the nonfunctional part.
    visitcolumn(alternativedata->ymatrix, a, [&f](std::int32_t k, const auto& v) {
        if (v > 0) f.industries.push_back(k);
    });
    return f;
}

std::int32_t countnonzero(const Tnummatrix& m, std::int32_t column)
{
    std::int32_t n = 0;
    // The comparison adds 1 or 0, so stored zeros are not counted.
    visitcolumn(m, column, [&n](std::int32_t, const auto& v) { n += v != 0; });
    return n;
}

// A box is offered and ticked under the same condition: with nothing to copy it is disabled and
// off.
CopyBox checkedwhen(bool has) { return {has, has}; }

std::string kindword(char kind)
{
    switch (mainkind(kind)) {
    case 'G': return "Economic flow ";
    case 'E': return "Environmental flow ";
    case 'A': return "Alternative ";
    case 'P': return "Process ";
    case 'C': return "Category ";
    case 'F': return "Family ";
    case 'T': return "Total ";
    case 'I': return "Industry ";
    default: throw ERangeError();
    }
}

// Knows just the kinds that copymainitem handles and does not go through mainkind. For flows and
// families the preset therefore ends here with ERangeError, before its own switch is reached.
std::string copycaptionword(char kind)
{
    switch (kind) {
    case 'A': return "Copy alternative ";
    case 'P': return "Copy process ";
    case 'C': return "Copy category ";
    case 'T': return "Copy total ";
    case 'I': return "Copy industry ";
    default: throw ERangeError();
    }
}

}  // namespace

CopyItemOptions copyitempreset(char kind, std::int32_t s)
{
    // Boxes that a kind does not set below keep the defaults of CopyItemOptions.
    CopyItemOptions o;
    withmainlist(kind, [&o, kind, s](auto& list) {
        o.caption = copycaptionword(kind) + list.getlabel(s);
        o.name = copyname(list.item(s).name);
    });
    switch (kind) {
    case 'A': {
        // A demand entry that is no function (fuel returned: a good demanded as an input) is one
        // of the alternative's entries as much as its reference flows are.
        const Functional functional = functionalofalternative(s);
        const auto functionalcount = static_cast<std::int32_t>(functional.flows.size() + functional.industries.size());
        o.functional = checkedwhen(functionalcount > 0);
        // Functional entries are nonzero cells of the same two columns, so any surplus is
        // nonfunctional. With 3 demand entries and 1 industry entry, 2 of them functional, 4 > 2
        // turns the box on.
        const std::int32_t entries =
            countnonzero(alternativedata->fmatrix, s) + countnonzero(alternativedata->ymatrix, s);
        o.nonfunctional = checkedwhen(entries > functionalcount);
        break;
    }
    case 'P': {
        const Tprocessdata& data = *processdata;
        const std::int32_t functional = data.countfunctionalflows(s);
        o.functional = checkedwhen(functional > 0);
        o.nonfunctional = checkedwhen(anyincolumn(data.tmatrix, s) || anyincolumn(data.hmatrix, s));
        o.environmental = checkedwhen(anyincolumn(data.imatrix, s));
        // Allocation divides a process among its functional flows, so there is something to copy
        // from two of them upwards.
        o.allocation = checkedwhen(functional >= 2);
        break;
    }
    case 'C': {
        // Categories are the rows of cmatrix but the columns of categoryselect, hence the two
        // different tests.
        o.environmental = checkedwhen(anyinrow(categorydata->cmatrix, s));
        o.families = checkedwhen(anyincolumn(familydata->categoryselect, s));
        break;
    }
    case 'T': o.environmental = checkedwhen(anyincolumn(totaldata->totmatrix, s)); break;
    case 'I': {
        const Tindustrydata& data = *industrydata;
        o.nonfunctional = checkedwhen(anyincolumn(data.hmatrix, s) || anyincolumn(data.tmatrix, s));
        o.environmental = checkedwhen(anyincolumn(data.imatrix, s));
        break;
    }
    default: throw ERangeError();
    }
    // Cloning concerns the functional entries, so its box starts in the same state as theirs. This
    // has to come after the switch, which sets that state.
    o.clone = o.functional;
    return o;
}

// --- main items: the copy

namespace {

// Both are needed: a box that is ticked but disabled counts as off.
bool on(const CopyBox& box) { return box.enabled && box.checked; }

// Appends an item of the list named `name`; with descriptive data it takes the source's code
// (where the kind has one), description, author and date, and the fields named.
template <class List, class... Fields>
std::int32_t appendcopy(List& list, std::int32_t s, const std::string& name, bool descriptive, Fields... fields)
{
    // s is not checked before the append, so callers must look it up first. The source is fetched
    // after the insert, because a reference taken earlier could point into a record array that has
    // moved.
    list.insertitem(list.count + 1);
    const std::int32_t n = list.count;
    auto& copy = list.item(n);
    const auto& source = list.item(s);
    copy.name = name;
    if (descriptive) {
        if constexpr (requires { copy.code; }) copy.code = source.code;
        copy.description = source.description;
        copy.author = source.author;
        copy.date = source.date;
        ((copy.*fields = source.*fields), ...);
    }
    return n;
}

// Not its price: a new industry's price is the list's default.
std::int32_t cloneindustry(std::int32_t k, bool descriptive)
{
    // copyname makes a separate string, so the name stays valid while the insert may move the
    // record it was read from.
    return appendcopy(*industries, k, copyname(industries->item(k).name), descriptive, &Tindustry::unit,
                      &Tindustry::stage, &Tindustry::region);
}

std::int32_t copyalternative(std::int32_t s, const CopyItemOptions& o, const ClonedFlow& cloned)
{
    // Both steps below share this one classification, so an entry cannot be taken by both or
    // missed by both.
    const Functional functional = functionalofalternative(s);
    const std::int32_t n = appendcopy(*alternatives, s, o.name, on(o.descriptive), &Talternative::cost);
    Talternativedata& data = *alternativedata;
    if (on(o.functional)) {
        for (const std::int32_t f : functional.flows) {
            // Without cloning, the copy refers to the same flow as its source.
            if (!on(o.clone)) {
                copycell(data.fmatrix, f, s, f, n);
                continue;
            }
            const std::int32_t clone = cloneflow(f, on(o.descriptive));
            // The amount moves to another row as well as another column: if flow 4 is cloned as
            // 12, cell (4, s) is written to (12, n).
            copycell(data.fmatrix, f, s, clone, n);
            // The callback may be empty. It reports cloned flows; the industries cloned below are
            // not passed to it.
            if (cloned) cloned(clone);
        }
        for (const std::int32_t k : functional.industries) {
            const std::int32_t target = on(o.clone) ? cloneindustry(k, on(o.descriptive)) : k;
            copycell(data.ymatrix, k, s, target, n);
        }
    }
    // With the functional box off, the functional entries are left out of the copy altogether;
    // this step does not pick them up.
    if (on(o.nonfunctional)) {
        // The functional entries are the previous step's: copied there, or replaced by clones.
        for (const auto& [e, v] : columnentries(data.fmatrix, s))
            if (std::find(functional.flows.begin(), functional.flows.end(), e) == functional.flows.end())
                data.fmatrix.setelement(u32(e), u32(n), v);
        for (const auto& [k, v] : columnentries(data.ymatrix, s))
            if (std::find(functional.industries.begin(), functional.industries.end(), k) == functional.industries.end())
                data.ymatrix.setelement(u32(k), u32(n), v);
    }
    alternatives->invalidatecalculation();
    return n;
}

std::int32_t copyprocess(std::int32_t s, const CopyItemOptions& o, const ClonedFlow& cloned)
{
    Tprocessdata& data = *processdata;
    // Determined before anything is written. The order of this list is also the order in which
    // clones are appended further down.
    const std::vector<std::int32_t> functional = functionalflowsof(s);
    const auto isfunctional = [&functional](std::int32_t e) {
        return std::find(functional.begin(), functional.end(), e) != functional.end();
    };
    const std::int32_t n = appendcopy(*processes, s, o.name, on(o.descriptive), &Tprocess::unit, &Tprocess::stage,
                                      &Tprocess::region);
    if (on(o.descriptive)) {
        const std::uint8_t format = processes->item(s).metaformat;
        if (format == 1 || format == 2) {
            processes->newmetainformation(n, format);
            Tprocess& copy = processes->item(n);
            const Tprocess& source = processes->item(s);
            if (format == 1 && source.metainformation1) copy.metainformation1.create(*source.metainformation1);
            copy.metaformat = format;
        } else {
            processes->item(n).metaformat = 0;
        }
    }
    if (on(o.nonfunctional)) {
        // The gathered value v is not used: copyentry reads the cell again along with its code and
        // uncertainty. Gathering is still needed, since tmatrix changes inside the loop.
        for (const auto& [e, v] : columnentries(data.tmatrix, s))
            if (!isfunctional(e)) copyentry(data.tmatrix, data.tmatrixdistr, data.tmatrixunc, e, s, e, n);
        // Industry entries are not split into functional and other ones here, so the whole column
        // goes with this box.
        copyentrycolumn(data.hmatrix, data.hmatrixdistr, data.hmatrixunc, s, n);
    }
    // Row of each functional flow of s in the copy: the flow itself, or its clone.
    std::unordered_map<std::int32_t, std::int32_t> rowinscopy;
    if (on(o.functional)) {
        for (const std::int32_t f : functional) {
            const std::int32_t target = on(o.clone) ? cloneflow(f, on(o.descriptive)) : f;
            copyentry(data.tmatrix, data.tmatrixdistr, data.tmatrixunc, f, s, target, n);
            rowinscopy[f] = target;
            // Reports real clones only; without cloning the target is the flow itself.
            if (target != f && cloned) cloned(target);
        }
    }
    // A flow missing from the map keeps its own row, be it nonfunctional or left out because the
    // functional box is off. If flow 3 was cloned as 9, row(3) gives 9 and row(5) gives 5.
    const auto row = [&rowinscopy](std::int32_t e) {
        const auto found = rowinscopy.find(e);
        return found == rowinscopy.end() ? e : found->second;
    };
    Tallocationfields& fields = *allocationfields;
    if (on(o.environmental)) {
        copyentrycolumn(data.imatrix, data.imatrixdistr, data.imatrixunc, s, n);
        // The method and the three settings per flow below go with the environmental box; the
        // bases and factors go with the allocation box.
        processes->item(n).allocationmethod = processes->item(s).allocationmethod;
        // The rows go through the map so that a setting made for a cloned flow ends up at its
        // clone and not at the original.
        for (const auto& [e, v] : columnentries(fields.truncate, s)) fields.truncate.setelement(u32(row(e)), u32(n), v);
        for (const auto& [e, v] : columnentries(fields.equivalentflow, s))
            fields.equivalentflow.setelement(u32(row(e)), u32(n), v);
        for (const auto& [e, v] : columnentries(fields.processexchange, s))
            fields.processexchange.setelement(u32(row(e)), u32(n), v);
    }
    if (on(o.allocation)) {
        // The bases and descriptions belong to the factors they made.
        Tprocess& copy = processes->item(n);
        const Tprocess& source = processes->item(s);
        copy.basis1 = source.basis1;
        copy.basis2 = source.basis2;
        copy.attribute1 = source.attribute1;
        copy.attribute2 = source.attribute2;
        // The description vectors may be shorter than the process list; a source beyond their
        // length has no description to copy.
        for (Tstrvector* descr : {&fields.descr1, &fields.descr2})
            if (u32(s) <= descr->length) descr->setelement(u32(n), descr->getelement(u32(s)));
        // The stores have a limited number of slots per entry, so functional flows beyond
        // outputslots have no factor to read.
        const auto slots = static_cast<std::int32_t>(std::min<std::size_t>(functional.size(), outputslots));
        // Inside this block the lambda hides the function of the same name that the flow copies
        // above use.
        const auto copyfactors = [&](Tnummatrix3& store, const Tnummatrix& values, bool economic) {
            // The source's entries tell which rows can have factors. The visited matrix is not the
            // one written to, so nothing needs gathering first.
            visitcolumn(values, s, [&](std::int32_t i, const auto&) {
                for (std::int32_t k = 1; k <= slots; ++k) {
                    // The slot number k stays the same, since clones were appended in the order of
                    // the functional flows. With process 4 copied as 11 and flow 3 cloned as 9, a
                    // factor 0.25 at (3, 4, 2) goes to (9, 11, 2).
                    const float factor = readfactor(store, i, s, k);
                    if (factor != 0) writefactor(store, economic ? row(i) : i, n, k, factor);
                }
            });
        };
        // The last argument sends rows through the clone map. That is right for economic flows
        // only: industry and environmental rows have numbers of their own, which could coincide
        // with a cloned flow's.
        copyfactors(fields.tmatrixall1, data.tmatrix, true);
        copyfactors(fields.tmatrixall2, data.tmatrix, true);
        // The industry entries' factors too: without them the copy's partitioning would not
        // sum to 1 for its industry inputs and would be reported invalid.
        copyfactors(fields.hmatrixall1, data.hmatrix, false);
        copyfactors(fields.hmatrixall2, data.hmatrix, false);
        copyfactors(fields.imatrixall1, data.imatrix, false);
        copyfactors(fields.imatrixall2, data.imatrix, false);
    }
    processes->invalidatecalculation();
    return n;
}

std::int32_t copycategory(std::int32_t s, const CopyItemOptions& o)
{
    const std::int32_t n = appendcopy(*categories, s, o.name, on(o.descriptive), &Tcategory::unit, &Tcategory::region);
    if (on(o.descriptive) && categories->item(s).metaformat == 1) {
        categories->newmetainformation(n, 1);
        Tcategory& copy = categories->item(n);
        const Tcategory& source = categories->item(s);
        if (source.metainformation1) copy.metainformation1.create(*source.metainformation1);
    }
    // The category is a row of this matrix, while in the family matrices below it is a column.
    if (on(o.environmental))
        copyentryrow(categorydata->cmatrix, categorydata->cmatrixdistr, categorydata->cmatrixunc, s, n);
    if (on(o.families)) {
        Tfamilydata& data = *familydata;
        // The families' selection of the category is copied together with its entries in the two
        // family matrices, so the copy takes part in the same families with the same numbers. That
        // changes the families' data, so their calculation is invalidated too.
        copycolumn(data.categoryselect, s, n);
        copyentrycolumn(data.totalmatrix, data.totalmatrixdistr, data.totalmatrixunc, s, n);
        copyentrycolumn(data.weightmatrix, data.weightmatrixdistr, data.weightmatrixunc, s, n);
        families->invalidatecalculation();
    }
    categories->invalidatecalculation();
    return n;
}

std::int32_t copytotal(std::int32_t s, const CopyItemOptions& o)
{
    // Not its region.
    const std::int32_t n = appendcopy(*totals, s, o.name, on(o.descriptive));
    // Totals are the columns here and environmental flows the rows, the reverse of the category
    // matrix.
    if (on(o.environmental))
        copyentrycolumn(totaldata->totmatrix, totaldata->totmatrixdistr, totaldata->totmatrixunc, s, n);
    totals->invalidatecalculation();
    return n;
}

std::int32_t copyindustry(std::int32_t s, const CopyItemOptions& o)
{
    // As in cloneindustry, the price is not among the fields taken over.
    const std::int32_t n = appendcopy(*industries, s, o.name, on(o.descriptive), &Tindustry::unit, &Tindustry::stage,
                                      &Tindustry::region);
    Tindustrydata& data = *industrydata;
    // Just the new industry's own columns are filled. The functional and clone boxes are not
    // consulted for an industry.
    if (on(o.nonfunctional)) {
        copyentrycolumn(data.hmatrix, data.hmatrixdistr, data.hmatrixunc, s, n);
        copyentrycolumn(data.tmatrix, data.tmatrixdistr, data.tmatrixunc, s, n);
    }
    if (on(o.environmental)) copyentrycolumn(data.imatrix, data.imatrixdistr, data.imatrixunc, s, n);
    industries->invalidatecalculation();
    return n;
}

}  // namespace

std::int32_t copymainitem(char kind, std::int32_t s, const CopyItemOptions& options, const ClonedFlow& cloned)
{
    // The item is looked up before the copy starts, because appendcopy inserts first and reads the
    // source afterwards. The callback reaches alternatives and processes, the two kinds whose copy
    // can clone flows. Flows and simple items have copy functions of their own.
    switch (kind) {
    case 'A': alternatives->item(s); return copyalternative(s, options, cloned);
    case 'P': processes->item(s); return copyprocess(s, options, cloned);
    case 'C': categories->item(s); return copycategory(s, options);
    case 'T': totals->item(s); return copytotal(s, options);
    case 'I': industries->item(s); return copyindustry(s, options);
    default: throw ERangeError();
    }
}

// --- deleting

std::string inusequestion(char kind, std::int32_t i)
{
    // Builds the text only; whether the item is in use is for the caller to find out.
    return withmainlist(kind, [kind, i](auto& list) { return kindword(kind) + list.getlabel(i) + " is in use. Delete anyhow?"; });
}

void deletemainitem(char kind, std::int32_t i)
{
    // An economic flow's process entries are set to zero one by one before the flow is deleted, so
    // that the allocation upkeep runs for each process concerned while the flow still has its
    // number.
    if (mainkind(kind) == 'G') {
        economicflows->item(i);
        Tprocessdata& data = *processdata;
        for (const auto& [p, v] : rowentries(data.tmatrix, i)) {
            // Must be counted while the entry is still there: if the flow is one of 3 functional
            // flows of p, the upkeep has to be told 3, not 2.
            const std::int32_t before = data.countfunctionalflows(p);
            data.tmatrix.setelement(u32(i), u32(p), 0);
            data.tmatrixdistr.setelement(u32(i), u32(p), 0);
            data.tmatrixunc.setelement(u32(i), u32(p), 0);
            // The cell now holds 0, so a nonzero old value leads to the removing branch, and a
            // stored zero returns without any change.
            economicentrychanged(i, p, static_cast<float>(v), before);
        }
    }
    // Comes last, since the loop above addresses the matrix rows by the flow's present number.
    withmainlist(kind, [i](auto& list) { list.deleteitem(i); });
}

void deletesimpleitem(char kind, std::int32_t i, std::int32_t replacement)
{
    withsimplelist(kind, [i, replacement](auto& list) { list.deleteitem(i, replacement); });
}

namespace {

// Marks the records of a list whose field names item i.
template <class List, class Field>
void markusers(const List& list, Field field, std::int32_t i, std::vector<char>& marks)
{
    // One place more than there are records, so that marks can be indexed by item number; place 0
    // stays unused. assign also wipes earlier marks, so the vector can be used again for another
    // list.
    marks.assign(static_cast<std::size_t>(list.count) + 1, 0);
    for (std::int32_t k = 1; k <= list.count; ++k)
        if (list.items[k - 1].*field == i) marks[k] = 1;
}

// Works on marks instead of a running total, so a record that qualifies for two reasons is counted
// once.
std::int32_t counted(const std::vector<char>& marks) { return static_cast<std::int32_t>(std::count(marks.begin(), marks.end(), 1)); }

// Flows not marked yet that hold a value for one of the marked attributes: they go with them.
template <class List>
void markattributeusers(const List& list, const std::vector<char>& doomedattributes, std::vector<char>& marks)
{
    // Adds to the marks it is given and does not size them: the vector must already have a place
    // for each record of the list.
    for (std::int32_t k = 1; k <= list.count; ++k) {
        const Tnumvector& values = list.items[k - 1].attributevalues;
        // A flow's value vector may be shorter than the list of attributes, so both lengths bound
        // the loop. It stops at the first doomed attribute that has a value.
        for (std::uint32_t b = 1; b <= values.length && b < doomedattributes.size() && !marks[k]; ++b)
            if (doomedattributes[b] && values.isnonzero(b)) marks[k] = 1;
    }
}

}  // namespace

std::int32_t countremovedusers(char kind, std::int32_t i)
{
    // Sized in advance because the attribute case marks flows without calling markusers first, and
    // because the final sum counts both vectors even when a case leaves them untouched.
    std::vector<char> economic(static_cast<std::size_t>(economicflows->count) + 1, 0);
    std::vector<char> environmental(static_cast<std::size_t>(environmentalflows->count) + 1, 0);
    std::vector<char> marks;
    std::int32_t others = 0;
    // Counts a list straight away and reuses one scratch vector. This suits lists that are
    // searched by a single field; flows need marks that last, as they can qualify twice.
    const auto add = [&](const auto& list, auto field) {
        markusers(list, field, i, marks);
        others += counted(marks);
    };
    switch (kind) {
    case 'U': {
        // Has to run before markattributeusers, because markusers clears the marks it finds.
        markusers(*economicflows, &Teconomicflow::unit, i, economic);
        markusers(*environmentalflows, &Tenvironmentalflow::unit, i, environmental);
        add(*categories, &Tcategory::unit);
        add(*families, &Tfamily::unit);
        add(*industries, &Tindustry::unit);
        std::vector<char> doomed;
        // Attributes measured in the unit are counted themselves and also bring in the flows with
        // values for them. If economic flows 1 and 2 use the unit and flows 2 and 5 have a value
        // for one such attribute, flows 1, 2 and 5 plus the attribute make 4.
        markusers(*attributes, &Tattribute::unit, i, doomed);
        others += counted(doomed);
        markattributeusers(*economicflows, doomed, economic);
        markattributeusers(*environmentalflows, doomed, environmental);
        break;
    }
    case 'S':
        add(*processes, &Tprocess::stage);
        add(*industries, &Tindustry::stage);
        break;
    case 'K': markusers(*economicflows, &Teconomicflow::klass, i, economic); break;
    case 'M': markusers(*environmentalflows, &Tenvironmentalflow::compartment, i, environmental); break;
    case 'R':
        markusers(*economicflows, &Teconomicflow::region, i, economic);
        markusers(*environmentalflows, &Tenvironmentalflow::region, i, environmental);
        add(*processes, &Tprocess::region);
        add(*categories, &Tcategory::region);
        add(*totals, &Ttotal::region);
        add(*industries, &Tindustry::region);
        break;
    case 'B': {
        std::vector<char> doomed(static_cast<std::size_t>(attributes->count) + 1, 0);
        // Looked up before i serves as an index, so that a number the list rejects does not reach
        // the write below.
        attributes->item(i);
        doomed[static_cast<std::size_t>(i)] = 1;
        markattributeusers(*economicflows, doomed, economic);
        markattributeusers(*environmentalflows, doomed, environmental);
        break;
    }
    default: throw ERangeError();
    }
    return counted(economic) + counted(environmental) + others;
}
