#include "model/merge.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/detail/entrymoves.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "numerics/nummatrix3.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace entrymoves;

float choosefactor(FactorChoice choice, float parentvalue, float childvalue)
{
    switch (choice) {
    case FactorChoice::child: return childvalue;
    case FactorChoice::largest:
        if (parentvalue > 0) return std::max(parentvalue, childvalue);
        if (parentvalue < 0) return std::min(parentvalue, childvalue);
        return childvalue;
    default: return parentvalue;
    }
}

bool mergeablekind(char kind)
{
    return kind == 'G' || kind == 'W' || kind == 'E' || kind == 'U' || kind == 'S' || kind == 'K' || kind == 'M' ||
           kind == 'R';
}

namespace {

EntryTable processeconomic()
{
    Tprocessdata& d = *processdata;
    return {&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc, &d.tmatrixinfo, &d.tmatrixcom, true};
}
EntryTable processenvironmental()
{
    Tprocessdata& d = *processdata;
    return {&d.imatrix, &d.imatrixdistr, &d.imatrixunc, &d.imatrixinfo, &d.imatrixcom, true};
}
EntryTable industryeconomic() { return {&industrydata->hmatrix, &industrydata->hmatrixdistr, &industrydata->hmatrixunc}; }
EntryTable industryenvironmental()
{
    return {&industrydata->imatrix, &industrydata->imatrixdistr, &industrydata->imatrixunc};
}
EntryTable totalentries() { return {&totaldata->totmatrix, &totaldata->totmatrixdistr, &totaldata->totmatrixunc}; }
EntryTable alternativeentries() { return {&alternativedata->fmatrix}; }
EntryTable characterisation()
{
    Tcategorydata& d = *categorydata;
    return {&d.cmatrix, &d.cmatrixdistr, &d.cmatrixunc, &d.cmatrixinfo, &d.cmatrixcom, false};
}

std::uint32_t slots(const Tnummatrix3& store) { return store.usedlayers; }

// The partition factors of a flow in process q, slot by slot, of the given stores.
template <std::size_t N>
std::array<std::vector<float>, N> readfactors(const std::array<Tnummatrix3*, N>& stores, std::int32_t flow,
                                              std::int32_t q)
{
    std::array<std::vector<float>, N> factors;
    for (std::size_t s = 0; s < N; ++s)
        for (std::uint32_t k = 1; k <= slots(*stores[s]); ++k)
            factors[s].push_back(readfactor(*stores[s], flow, q, static_cast<std::int32_t>(k)));
    return factors;
}

template <std::size_t N>
void writefactors(const std::array<Tnummatrix3*, N>& stores, std::int32_t flow, std::int32_t q,
                  const std::array<std::vector<float>, N>& factors)
{
    for (std::size_t s = 0; s < N; ++s)
        for (std::size_t k = 0; k < factors[s].size(); ++k)
            if (factors[s][k] != 0 || readfactor(*stores[s], flow, q, static_cast<std::int32_t>(k + 1)) != 0)
                writefactor(*stores[s], flow, q, static_cast<std::int32_t>(k + 1), factors[s][k]);
}

// --- economic flows

// Equivalent flows that named the child name the parent; their exchange rates, amounts of the
// equivalent flow, are counted in its units.
void repointequivalents(std::int32_t c, std::int32_t p, float rate)
{
    Tallocationdata& a = *allocationdata;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    a.equivalentflow.forEachEntry([&](std::uint32_t e, std::uint32_t q, std::uint32_t v) {
        if (static_cast<std::int32_t>(v) == c) cells.emplace_back(e, q);
    });
    for (const auto& [e, q] : cells) {
        a.equivalentflow.setelement(e, q, u32(p));
        const auto ex = valueat(a.processexchange, static_cast<std::int32_t>(e), static_cast<std::int32_t>(q));
        a.processexchange.setelement(e, q, ex * rate);
    }
}

void mergeeconomic(std::int32_t c, std::int32_t p, float f)
{
    const EntryTable t = processeconomic();
    Tprocessdata& data = *processdata;
    const std::uint8_t childkind = economicflows->item(c).kind;
    const std::uint8_t parentkind = economicflows->item(p).kind;
    if (allocationdata != nullptr) repointequivalents(c, p, f);
    for (const std::int32_t q : entriesof(t, c)) {
        const Entry child = readentry(t, c, q);
        const Entry parent = readentry(t, p, q);
        std::array<std::vector<float>, 2> factors;
        std::uint32_t surplus = 0, equivalent = 0;
        float exchange = 1;
        if (allocationdata != nullptr) {
            Tallocationdata& a = *allocationdata;
            factors = readfactors(std::array{&a.tmatrixall1, &a.tmatrixall2}, c, q);
            surplus = valueat(a.truncate, c, q);
            equivalent = valueat(a.equivalentflow, c, q);
            exchange = static_cast<float>(valueat(a.processexchange, c, q));
        }
        // The child leaves the process as Delete takes it out, then the parent's entry changes
        // as an edit does: the allocation follows both steps.
        std::int32_t before = data.countfunctionalflows(q);
        clearentry(t, c, q);
        economicentrychanged(c, q, child.value, before);
        before = data.countfunctionalflows(q);
        Entry merged = parent;
        if (parent.value == 0)
            merged = scaled(child, f);
        else
            merged.value = static_cast<float>(static_cast<long double>(f) * child.value + parent.value);
        writeentry(t, p, q, merged);
        economicentrychanged(p, q, parent.value, before);
        if (allocationdata == nullptr || parent.value != 0 || merged.value == 0) continue;
        // The parent took the child's place: what the process said of the child it now says of
        // the parent, where the functions stayed where they were.
        Tallocationdata& a = *allocationdata;
        const bool childfunctional = isfunctionalentry(childkind, child.value);
        const bool parentfunctional = isfunctionalentry(parentkind, merged.value);
        if (!childfunctional && !parentfunctional)
            writefactors(std::array{&a.tmatrixall1, &a.tmatrixall2}, p, q, factors);
        if (childfunctional && parentfunctional) {
            writeat(a.truncate, p, q, surplus);
            writeat(a.equivalentflow, p, q, equivalent);
            if (equivalent != 0) a.processexchange.setelement(u32(p), u32(q), exchange / f);
        }
    }
    moveline(alternativeentries(), c, p, f);
    moveline(industryeconomic(), c, p, f);
    processes->invalidatecalculation();
    alternatives->invalidatecalculation();
    industries->invalidatecalculation();
    deletemainitem('G', c);
}

// --- environmental flows

// The child's characterisation factors onto the parent's, per unit of the parent (v / rate).
// `remembered`: the choice for the rest of a twin merge; null asks for every collision.
void movefactors(std::int32_t c, std::int32_t p, float rate, const FactorDecision& decide, FactorChoice* remembered)
{
    const EntryTable t = characterisation();
    for (const std::int32_t k : entriesof(t, c)) {
        const Entry child = scaled(readentry(t, c, k), 1.0L / rate);
        Entry parent = readentry(t, p, k);
        clearentry(t, c, k);
        if (parent.value == 0) {
            writeentry(t, p, k, child);
            continue;
        }
        if (parent.value == child.value || child.value == 0) continue;
        FactorChoice choice = remembered != nullptr ? *remembered : FactorChoice::ask;
        if (choice == FactorChoice::ask) {
            const FactorAnswer answer =
                decide ? decide({p, c, k, parent.value, child.value}) : FactorAnswer{FactorChoice::parent, false};
            choice = answer.choice == FactorChoice::ask ? FactorChoice::parent : answer.choice;
            if (remembered != nullptr && answer.donotask) *remembered = choice;
        }
        parent.value = choosefactor(choice, parent.value, child.value);
        writeentry(t, p, k, parent);
    }
}

// The child's process entries onto the parent's; the partition factors of the child go to the
// parent where the parent had no entry, and leave the child in any case.
void moveinterventions(std::int32_t c, std::int32_t p, float rate)
{
    const EntryTable t = processenvironmental();
    for (const std::int32_t q : entriesof(t, c)) {
        const float before = moveentry(t, c, p, q, rate);
        if (allocationdata == nullptr) continue;
        Tallocationdata& a = *allocationdata;
        const std::array stores{&a.imatrixall1, &a.imatrixall2};
        const auto factors = readfactors(stores, c, q);
        if (before == 0) writefactors(stores, p, q, factors);
        writefactors(stores, c, q, decltype(factors){std::vector<float>(factors[0].size()),
                                                     std::vector<float>(factors[1].size())});
    }
}

void mergeenvironmental(std::int32_t c, std::int32_t p, float f, const FactorDecision& decide)
{
    moveinterventions(c, p, f);
    moveline(industryenvironmental(), c, p, f);
    moveline(totalentries(), c, p, f);
    movefactors(c, p, f, decide, nullptr);
    processes->invalidatecalculation();
    industries->invalidatecalculation();
    categories->invalidatecalculation();
    totals->invalidatecalculation();
    environmentalflows->deleteitem(c);
}

// --- compartments

using TwinKey = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>;   // name, region, unit, compartment

struct TwinKeyHash {
    std::size_t operator()(const TwinKey& k) const
    {
        std::size_t h = std::hash<std::string>()(std::get<0>(k));
        for (const std::int32_t v : {std::get<1>(k), std::get<2>(k), std::get<3>(k)})
            h = h * 1000003u ^ std::hash<std::int32_t>()(v);
        return h;
    }
};

TwinKey twinkey(std::int32_t s, std::int32_t compartment)
{
    const Tenvironmentalflow& flow = environmentalflows->item(s);
    return {flow.name, flow.region, flow.unit, compartment};
}

// The first flow of each name, region, unit and compartment, and the flows of each compartment
// in list order, made in one pass over the flows.
struct TwinIndex {
    std::unordered_map<TwinKey, std::int32_t, TwinKeyHash> first;
    std::vector<std::vector<std::int32_t>> members;   // by compartment
};

TwinIndex indextwins()
{
    TwinIndex index;
    index.members.resize(static_cast<std::size_t>(compartments->count) + 1);
    for (std::int32_t s = 1; s <= environmentalflows->count; ++s) {
        const std::int32_t c = environmentalflows->items[s - 1].compartment;
        index.first.emplace(twinkey(s, c), s);
        if (c >= 1 && c <= compartments->count) index.members[static_cast<std::size_t>(c)].push_back(s);
    }
    return index;
}

// Every flow of compartment c empties into its first twin in compartment p, with no rate; then
// the flows of c belong to p. The index follows the flows that change compartment.
void mergetwins(std::int32_t c, std::int32_t p, const FactorDecision& decide, TwinIndex& index)
{
    FactorChoice remembered = FactorChoice::ask;
    bool changed = false;
    for (const std::int32_t s : index.members[static_cast<std::size_t>(c)]) {
        const TwinKey key = twinkey(s, p);
        const auto twin = index.first.find(key);
        if (twin != index.first.end()) {
            const std::int32_t m = twin->second;
            moveinterventions(s, m, 1);
            moveline(industryenvironmental(), s, m, 1);
            moveline(totalentries(), s, m, 1);
            movefactors(s, m, 1, decide, &remembered);
            changed = true;
            if (s < m) twin->second = s;   // the first flow of the key once s stands in p
        } else {
            index.first.emplace(key, s);
        }
    }
    // The flows of c stand in p from here on, in list order.
    std::vector<std::int32_t>& into = index.members[static_cast<std::size_t>(p)];
    std::vector<std::int32_t>& from = index.members[static_cast<std::size_t>(c)];
    std::vector<std::int32_t> joined;
    std::merge(into.begin(), into.end(), from.begin(), from.end(), std::back_inserter(joined));
    into = std::move(joined);
    from.clear();
    if (!changed) return;
    processes->invalidatecalculation();
    industries->invalidatecalculation();
    categories->invalidatecalculation();
    totals->invalidatecalculation();
}

// --- simple items

template <class F>
void withsubitemlist(char kind, F&& f)
{
    switch (kind) {
    case 'K': f(*klasses); return;
    case 'S': f(*stages); return;
    case 'M': f(*compartments); return;
    default: throw ERangeError();
    }
}

std::string pluralnoun(char kind)
{
    switch (kind) {
    case 'K': return "classes";
    case 'S': return "stages";
    default: return "compartments";
    }
}

void checkmerge(char kind, std::int32_t child, std::int32_t parent, float factor)
{
    if (!mergeablekind(kind) || child == parent) throw ERangeError();
    const auto check = [child, parent](const auto& list) {
        if (!list.isitem(child) || !list.isitem(parent)) throw ERangeError();
    };
    switch (kind) {
    case 'G':
    case 'W': check(*economicflows); break;
    case 'E': check(*environmentalflows); break;
    case 'U': check(*units); break;
    case 'S': check(*stages); break;
    case 'K': check(*klasses); break;
    case 'M': check(*compartments); break;
    default: check(*regions); break;
    }
    if ((kind == 'G' || kind == 'W' || kind == 'E') && !(factor > 0)) throw ERangeError();
    // Item 1 "-" of a simple list is never deleted.
    if (kind != 'G' && kind != 'W' && kind != 'E' && child == 1) throw ERangeError();
}

}  // namespace

void mergeitems(char kind, std::int32_t child, std::int32_t parent, float factor, const FactorDecision& decide)
{
    checkmerge(kind, child, parent, factor);
    switch (kind) {
    case 'G':
    case 'W': mergeeconomic(child, parent, factor); break;
    case 'E': mergeenvironmental(child, parent, factor, decide); break;
    case 'M': {
        TwinIndex index = indextwins();
        mergetwins(child, parent, decide, index);
        environmentalflows->invalidatecalculation();
        deletesimpleitem(kind, child, parent);
        break;
    }
    default:
        deletesimpleitem(kind, child, parent);
        economicflows->invalidatecalculation();
        environmentalflows->invalidatecalculation();
        processes->invalidatecalculation();
        categories->invalidatecalculation();
        industries->invalidatecalculation();
        totals->invalidatecalculation();
        break;
    }
    itemlistdetail::markprojectmodified();
}

std::string mergesubitemsquestion(char kind)
{
    switch (kind) {
    case 'K': return "This will merge all classes like \"materials_plastics\" and \"materials_natural\" into \"materials\".";
    case 'S':
        return "This will merge all stages like \"production_plastics\" and \"production_natural\" into \"production\".";
    default: return "This will merge all compartments like \"air_urban\" and \"air_rural\" into \"air\".";
    }
}

std::string mergesubitemsmessage(char kind)
{
    std::int32_t count = 0;
    withsubitemlist(kind, [&count](const auto& list) { count = list.count; });
    return "Merging " + std::to_string(count - 1) + " " + pluralnoun(kind);
}

std::int32_t mergesubitems(char kind, ProgressReporter* progress, const FactorDecision& decide)
{
    std::int32_t merged = 0;
    withsubitemlist(kind, [&](auto& list) {
        // Group in list order: the first item of a base receives the later ones that carry "_".
        std::unordered_map<std::string, std::int32_t> first;
        std::vector<std::int32_t> target(static_cast<std::size_t>(list.count) + 1, 0);
        std::map<std::int32_t, std::vector<std::int32_t>> groups;   // target -> merged items, ascending
        for (std::int32_t i = 2; i <= list.count; ++i) {
            const std::string& name = list.items[i - 1].name;
            const std::size_t cut = name.find('_');
            const std::string base = cut == std::string::npos ? name : name.substr(0, cut);
            const auto [at, isnew] = first.emplace(base, i);
            if (!isnew && cut != std::string::npos) {
                target[i] = at->second;
                groups[at->second].push_back(i);
            }
        }
        TwinIndex twins = kind == 'M' ? indextwins() : TwinIndex{};
        std::vector<std::int32_t> doomed;
        bool changed = false;
        for (std::int32_t i = 2; i <= list.count; ++i) {
            if (target[i] != 0) continue;
            if (progress != nullptr && progress->cancelled()) break;
            std::string& name = list.items[i - 1].name;
            const std::size_t cut = name.find('_');
            if (cut != std::string::npos) {
                name.resize(cut);
                changed = true;
            }
            const auto group = groups.find(i);
            if (group == groups.end()) continue;
            if (kind == 'M')
                for (const std::int32_t j : group->second) mergetwins(j, i, decide, twins);
            doomed.insert(doomed.end(), group->second.begin(), group->second.end());
        }
        if (doomed.empty()) {
            if (changed) itemlistdetail::markprojectmodified();
            return;
        }
        std::sort(doomed.begin(), doomed.end());
        // The users point to the targets, then the merged items go in one batch.
        const auto repoint = [&target](auto& users, auto field) {
            for (std::int32_t k = 1; k <= users.count; ++k) {
                std::int32_t& v = users.items[k - 1].*field;
                if (v >= 1 && v < static_cast<std::int32_t>(target.size()) && target[v] != 0) v = target[v];
            }
        };
        std::vector<char> done(target.size(), 0);
        for (const std::int32_t j : doomed) done[j] = 1;
        for (std::int32_t j = 1; j < static_cast<std::int32_t>(target.size()); ++j)
            if (!done[j]) target[j] = 0;   // a group that Cancel left out keeps its items
        if (kind == 'K') {
            repoint(*economicflows, &Teconomicflow::klass);
            economicflows->invalidatecalculation();
        } else if (kind == 'S') {
            repoint(*processes, &Tprocess::stage);
            repoint(*industries, &Tindustry::stage);
            processes->invalidatecalculation();
            industries->invalidatecalculation();
        } else {
            repoint(*environmentalflows, &Tenvironmentalflow::compartment);
            environmentalflows->invalidatecalculation();
        }
        list.deleteitems(doomed);
        merged = static_cast<std::int32_t>(doomed.size());
        itemlistdetail::markprojectmodified();
    });
    return merged;
}
