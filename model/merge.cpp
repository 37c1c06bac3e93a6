#include "model/merge.h"

#include "model/allocationdata.h"
#include "model/allocationupkeep.h"
#include "model/categories.h"
#include "model/detail/entrymoves.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "numerics/nummatrix3.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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

EntryTable totalentries() { return {&totaldata->totmatrix, &totaldata->totmatrixdistr, &totaldata->totmatrixunc}; }
EntryTable alternativeentries() { return {&alternativedata->fmatrix}; }
EntryTable characterisation()
{
    Tcategorydata& d = *categorydata;
    return {&d.cmatrix, &d.cmatrixdistr, &d.cmatrixunc, &d.cmatrixinfo, &d.cmatrixcom, false};
}

// The factors of one entry of a process in the slots 1..n of both partitionings.
using SlotFactors = std::array<std::vector<float>, 2>;
using StorePair = std::array<Tnummatrix3*, 2>;

SlotFactors factorsof(const StorePair& stores, std::int32_t row, std::int32_t q, std::size_t n)
{
    SlotFactors f;
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t k = 1; k <= n; ++k)
            f[s].push_back(readfactor(*stores[s], row, q, static_cast<std::int32_t>(k)));
    return f;
}

// Writes the factors of an entry, and 0 into the slots beyond them up to `clear`.
void writeslots(const StorePair& stores, std::int32_t row, std::int32_t q, const SlotFactors& f, std::size_t clear)
{
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t k = 1; k <= std::max(clear, f[s].size()); ++k) {
            const float v = k <= f[s].size() ? f[s][k - 1] : 0.0F;
            if (v != 0 || readfactor(*stores[s], row, q, static_cast<std::int32_t>(k)) != 0)
                writefactor(*stores[s], row, q, static_cast<std::int32_t>(k), v);
        }
}

// The shares of an entry that took the child's amount wc (already at the rate) onto the
// parent's wp: each slot gets what both gave it, so that every column keeps its amount.
SlotFactors combined(const SlotFactors& child, const SlotFactors& parent, long double wc, long double wp)
{
    if (wp == 0) return child;
    SlotFactors f = parent;
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t k = 0; k < f[s].size(); ++k) {
            const long double c = k < child[s].size() ? child[s][k] : 0.0L;
            f[s][k] = wc + wp == 0 ? 0.0F : static_cast<float>((wc * c + wp * f[s][k]) / (wc + wp));
        }
    return f;
}

std::size_t usedslots(const StorePair& stores) { return std::max(stores[0]->usedlayers, stores[1]->usedlayers); }

// --- economic flows

// Equivalent flows that named the child name the parent; their exchange rates, amounts of the
// equivalent flow, are counted in its units. The parent itself, once counted as the child, is
// that flow now: its substitution goes (a flow that counted as itself would have no row).
void repointequivalents(std::int32_t c, std::int32_t p, float rate)
{
    Tallocationdata& a = *allocationdata;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    a.equivalentflow.forEachEntry([&](std::uint32_t e, std::uint32_t q, std::uint32_t v) {
        if (static_cast<std::int32_t>(v) == c) cells.emplace_back(e, q);
    });
    for (const auto& [e, q] : cells) {
        if (e == u32(p)) {
            a.equivalentflow.setelement(e, q, 0);
            a.processexchange.setelement(e, q, 1);
            continue;
        }
        a.equivalentflow.setelement(e, q, u32(p));
        const auto ex = valueat(a.processexchange, static_cast<std::int32_t>(e), static_cast<std::int32_t>(q));
        a.processexchange.setelement(e, q, ex * rate);
    }
}

// The rows of a value matrix with an entry in column q.
std::vector<std::int32_t> rowsin(const Tnummatrix& values, std::int32_t q)
{
    std::vector<std::int32_t> rows;
    if (u32(q) <= values.usedcolumns)
        values.forEachInColumn(u32(q), [&rows](std::uint32_t i, std::uint32_t, long double v) {
            if (v != 0) rows.push_back(static_cast<std::int32_t>(i));
        });
    return rows;
}

// What a multifunctional process says of its entries before a merge changes them.
struct ProcessAllocation {
    std::vector<std::int32_t> functional;   // in list order: flow k owns slot k
    std::map<std::int32_t, SlotFactors> economic, industry, environmental;
};

ProcessAllocation keepallocation(std::int32_t q)
{
    Tallocationdata& a = *allocationdata;
    ProcessAllocation kept;
    kept.functional = functionalflowsof(q);
    const std::size_t n = std::min<std::size_t>(kept.functional.size(), outputslots);
    for (const std::int32_t e : rowsin(processdata->tmatrix, q))
        kept.economic[e] = factorsof({&a.tmatrixall1, &a.tmatrixall2}, e, q, n);
    for (const std::int32_t j : rowsin(processdata->hmatrix, q))
        kept.industry[j] = factorsof({&a.hmatrixall1, &a.hmatrixall2}, j, q, n);
    for (const std::int32_t g : rowsin(processdata->imatrix, q))
        kept.environmental[g] = factorsof({&a.imatrixall1, &a.imatrixall2}, g, q, n);
    return kept;
}

// The slot after the merge of each slot before: the slot of the flow that carries that output
// on (the parent where the child was), 0 for an output that is gone.
std::vector<std::size_t> slotsafter(const std::vector<std::int32_t>& before, const std::vector<std::int32_t>& after,
                                    std::int32_t c, std::int32_t p)
{
    std::vector<std::size_t> to;
    for (const std::int32_t x : before) {
        const std::int32_t carrier = x == c ? p : x;
        const auto at = std::find(after.begin(), after.end(), carrier);
        to.push_back(at == after.end() ? 0 : static_cast<std::size_t>(at - after.begin()) + 1);
    }
    return to;
}

// Each factor goes to the slot its output went to; two outputs made one add their shares.
SlotFactors remap(const SlotFactors& old, const std::vector<std::size_t>& to, std::size_t n)
{
    SlotFactors f{std::vector<float>(n, 0.0F), std::vector<float>(n, 0.0F)};
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t k = 0; k < old[s].size() && k < to.size(); ++k)
            if (to[k] != 0 && to[k] <= n) f[s][to[k] - 1] += old[s][k];
    return f;
}

// --- what a merge does to the allocation of a process, worked out before anything changes, so
// that the question says what the merge then does

bool isoutput(const std::vector<std::int32_t>& flows, std::int32_t e)
{
    return std::find(flows.begin(), flows.end(), e) != flows.end();
}

// Flow e has a use outside process q: an entry in another process, an industry or an
// alternative, or a substitution that counts another flow as e.
bool usedbeyond(std::int32_t e, std::int32_t q)
{
    const auto nonzero = [](const Tnummatrix& m, std::int32_t row, std::int32_t skip) {
        bool found = false;
        if (row >= 1 && u32(row) <= m.usedrows)
            m.forEachInRow(u32(row), [&](std::uint32_t, std::uint32_t j, long double v) {
                found = found || (v != 0 && static_cast<std::int32_t>(j) != skip);
            });
        return found;
    };
    if (nonzero(processdata->tmatrix, e, q) || nonzero(industrydata->hmatrix, e, 0) ||
        nonzero(alternativedata->fmatrix, e, 0))
        return true;
    bool named = false;
    allocationdata->equivalentflow.forEachEntry(
        [&](std::uint32_t, std::uint32_t, std::uint32_t a) { named = named || a == u32(e); });
    return named;
}

// Equal within what single precision leaves of a rate or a share.
bool nearlyequal(long double a, long double b)
{
    return std::fabs(a - b) <= 1e-5L * std::max({std::fabs(a), std::fabs(b), 1e-30L});
}

struct AllocationPlan {
    std::uint8_t method = 0;
    std::vector<std::int32_t> before, after;   // functional flows; the parent where it is one after
    bool childoutput = false, parentoutput = false, output = false;
    // A substitution the merge makes void: the child counted as the parent, or the parent as the
    // child, and the two become one. `substituted` is the flow it replaced, 0 none.
    std::int32_t substituted = 0;
    float rate = 1;
    bool ratekept = false;          // the merge counts one as the other at the substitution's rate
    // The child's surplus or substitution mark cannot go to the parent: the parent has other uses,
    // where the mark would act as well (a surplus leaves the system everywhere, a substituted flow
    // counts as its equivalent everywhere).
    bool dropmark = false;
    // The partitioning whose computed basis would share the same outputs out otherwise after the
    // merge: its factors stay, with the basis set to flexible (0 none).
    int flexible = 0;
    std::vector<float> sharesbefore, sharesafter;
};

bool sharebasis(std::uint8_t basis)
{
    return basis == basisequal || basis == basisphysical || basis == basiseconomic || basis == basisattribute;
}

// The shares of a computed basis: would they change when the outputs stay the same outputs
// (taken over by the parent or joined in it)?
void planshares(AllocationPlan& plan, std::int32_t q, std::int32_t c, std::int32_t p, long double merged)
{
    const int w = plan.method == allocationpartitioning1 ? 1 : plan.method == allocationpartitioning2 ? 2 : 0;
    if (w == 0 || plan.before.size() < 2 || plan.after.size() < 2 || plan.before.size() > outputslots) return;
    const Tprocess& process = processes->item(q);
    if (!sharebasis(w == 1 ? process.basis1 : process.basis2)) return;
    const std::vector<std::size_t> to = slotsafter(plan.before, plan.after, c, p);
    std::vector<char> reached(plan.after.size(), 0);
    for (const std::size_t k : to) {
        if (k == 0) return;   // an output goes: the shares of the rest change by the meaning of the merge
        reached[k - 1] = 1;
    }
    if (std::find(reached.begin(), reached.end(), 0) != reached.end()) return;   // a new output
    const auto amount = [q](std::int32_t x) { return static_cast<float>(valueat(processdata->tmatrix, x, q)); };
    std::vector<float> amountsbefore, amountsafter;
    for (const std::int32_t x : plan.before) amountsbefore.push_back(amount(x));
    for (const std::int32_t x : plan.after) amountsafter.push_back(x == p ? static_cast<float>(merged) : amount(x));
    const std::vector<float> before = computedshares(q, w, plan.before, amountsbefore);
    std::vector<float> remapped(plan.after.size(), 0.0F);
    for (std::size_t k = 0; k < before.size(); ++k) remapped[to[k] - 1] += before[k];
    const std::vector<float> after = computedshares(q, w, plan.after, amountsafter);
    bool same = after.size() == remapped.size();
    for (std::size_t k = 0; same && k < after.size(); ++k) same = std::fabs(after[k] - remapped[k]) <= 1e-5F;
    if (same) return;
    plan.flexible = w;
    plan.sharesbefore = remapped;
    plan.sharesafter = after;
}

// The plan of process q, which holds an entry of the child, of the parent as a substitute of
// the child, or both.
AllocationPlan planallocation(std::int32_t q, std::int32_t c, std::int32_t p, float f)
{
    const Tallocationdata& a = *allocationdata;
    AllocationPlan plan;
    plan.method = processes->item(q).allocationmethod;
    plan.before = functionalflowsof(q);
    plan.childoutput = isoutput(plan.before, c);
    plan.parentoutput = isoutput(plan.before, p);
    const long double merged = static_cast<long double>(f) * valueat(processdata->tmatrix, c, q) +
                               valueat(processdata->tmatrix, p, q);
    plan.output = valueat(processdata->tmatrix, c, q) != 0 ? isfunctionalentry(economicflows->item(p).kind, merged)
                                                           : plan.parentoutput;
    for (const std::int32_t x : plan.before)
        if (x != c && x != p) plan.after.push_back(x);
    if (plan.output) {
        plan.after.push_back(p);
        std::sort(plan.after.begin(), plan.after.end());
    }
    const std::uint32_t childequivalent = valueat(a.equivalentflow, c, q);
    const std::uint32_t parentequivalent = valueat(a.equivalentflow, p, q);
    if (childequivalent == u32(p)) {
        plan.substituted = c;
        plan.rate = static_cast<float>(valueat(a.processexchange, c, q));
        plan.ratekept = nearlyequal(f, plan.rate);
    } else if (parentequivalent == u32(c)) {
        plan.substituted = p;
        plan.rate = static_cast<float>(valueat(a.processexchange, p, q));
        plan.ratekept = nearlyequal(static_cast<long double>(f) * plan.rate, 1);
    }
    const bool voided = plan.substituted != 0 && plan.method == allocationsubstitution;
    if (plan.childoutput && !plan.parentoutput && plan.output && !voided) {
        const bool surplus = plan.method == allocationsurplus && valueat(a.truncate, c, q) != 0;
        const bool substitution = plan.method == allocationsubstitution && childequivalent != 0;
        plan.dropmark = (surplus || substitution) && usedbeyond(p, q);
    }
    planshares(plan, q, c, p, merged);
    return plan;
}

// The processes whose allocation a merge of c into p may touch, with their plans: those with an
// entry of the child and those that count the parent as the child.
std::map<std::int32_t, AllocationPlan> planallocations(std::int32_t c, std::int32_t p, float f)
{
    std::map<std::int32_t, AllocationPlan> plans;
    if (allocationdata == nullptr) return plans;
    for (const std::int32_t q : entriesof(processeconomic(), c))
        if (valueat(processdata->tmatrix, c, q) != 0) plans.emplace(q, planallocation(q, c, p, f));
    std::vector<std::int32_t> counting;
    if (u32(p) <= allocationdata->equivalentflow.usedrows)
        allocationdata->equivalentflow.forEachInRow(u32(p), [&](std::uint32_t, std::uint32_t q, std::uint32_t a) {
            if (a == u32(c)) counting.push_back(static_cast<std::int32_t>(q));
        });
    for (const std::int32_t q : counting)
        if (!plans.contains(q)) plans.emplace(q, planallocation(q, c, p, f));
    return plans;
}

// The allocation of q again after the child's entry went onto the parent's: every factor in
// the slot of the output it belonged to, the parent's entry sharing out the child's amount
// (weight wc, already at the rate) and its own (wp) as both did; surplus and substitution marks
// of the child on the parent where the parent had no entry, and where both were outputs, a mark
// only where both had it; none where the plan drops the mark or the mark would name the parent
// itself. A parent's output that took a child's input keeps its own marks. A computed basis the plan keeps from changing the shares becomes flexible. With one
// output left the process is no longer allocated.
void restoreallocation(std::int32_t q, const ProcessAllocation& kept, std::int32_t c, std::int32_t p, float wc,
                       float wp, float rate, const AllocationPlan& plan)
{
    Tallocationdata& a = *allocationdata;
    const std::vector<std::int32_t> after = functionalflowsof(q);
    // Slots beyond the stores' (a process of more outputs cannot be partitioned) hold nothing.
    const std::size_t n = std::min<std::size_t>(after.size(), outputslots);
    const std::size_t was = std::min<std::size_t>(kept.functional.size(), outputslots);
    Tprocess& process = processes->item(q);
    if (n < 2) {
        a.cleardetails(q, allocationall);
        process.allocationmethod = allocationnone;
        return;
    }
    allocationfields->ensureoutputslots(static_cast<std::int32_t>(n));
    const std::vector<std::size_t> to = slotsafter(kept.functional, after, c, p);
    const auto found = [](const std::map<std::int32_t, SlotFactors>& rows, std::int32_t row) {
        const auto it = rows.find(row);
        return it == rows.end() ? SlotFactors{} : it->second;
    };
    const auto restore = [&](const StorePair& stores, const std::map<std::int32_t, SlotFactors>& rows) {
        for (const auto& [row, factors] : rows) writeslots(stores, row, q, remap(factors, to, n), was);
    };
    // The parent's shares: the child's and its own, weighed by the amounts they bring.
    std::map<std::int32_t, SlotFactors> economic = kept.economic;
    economic.erase(c);
    economic.erase(p);
    const SlotFactors merged = combined(remap(found(kept.economic, c), to, n), remap(found(kept.economic, p), to, n), wc, wp);
    const StorePair tstores{&a.tmatrixall1, &a.tmatrixall2};
    restore(tstores, economic);
    writeslots(tstores, c, q, {}, was);
    writeslots(tstores, p, q, merged, was);
    restore({&a.hmatrixall1, &a.hmatrixall2}, kept.industry);
    restore({&a.imatrixall1, &a.imatrixall2}, kept.environmental);

    const bool childoutput = std::find(kept.functional.begin(), kept.functional.end(), c) != kept.functional.end();
    const bool parentoutput = std::find(kept.functional.begin(), kept.functional.end(), p) != kept.functional.end();
    const bool output = std::find(after.begin(), after.end(), p) != after.end();
    const std::uint32_t surplus = valueat(a.truncate, c, q), parentsurplus = valueat(a.truncate, p, q);
    const std::uint32_t equivalent = valueat(a.equivalentflow, c, q), parentequivalent = valueat(a.equivalentflow, p, q);
    const auto exchange = static_cast<float>(valueat(a.processexchange, c, q));
    std::uint32_t marksurplus = 0, markequivalent = 0;
    float markexchange = 1;
    if (output && childoutput && parentoutput) {
        marksurplus = surplus != 0 && parentsurplus != 0 ? 1 : 0;
        if (equivalent != 0 && parentequivalent != 0) {
            markequivalent = parentequivalent;
            markexchange = static_cast<float>(valueat(a.processexchange, p, q));
        }
    } else if (output && childoutput && !plan.dropmark) {
        marksurplus = surplus;
        markequivalent = equivalent;
        if (equivalent != 0) markexchange = exchange / rate;
    } else if (output && parentoutput && !childoutput) {
        // The child came as an input: the parent's output keeps its marks, as it does in a
        // process where the child has no entry.
        marksurplus = parentsurplus;
        markequivalent = parentequivalent;
        if (parentequivalent != 0) markexchange = static_cast<float>(valueat(a.processexchange, p, q));
    }
    if (markequivalent == u32(p)) {
        markequivalent = 0;
        markexchange = 1;
    }
    writeat(a.truncate, p, q, marksurplus);
    writeat(a.equivalentflow, p, q, markequivalent);
    a.processexchange.setelement(u32(p), u32(q), markexchange);
    if (plan.flexible == 1) process.basis1 = basisflexible;
    if (plan.flexible == 2) process.basis2 = basisflexible;
    reapply_computed_bases(q);
}

void mergeeconomic(std::int32_t c, std::int32_t p, float f)
{
    const EntryTable t = processeconomic();
    Tprocessdata& data = *processdata;
    // The question before the merge said what this does to each allocation.
    const std::map<std::int32_t, AllocationPlan> plans = planallocations(c, p, f);
    if (allocationdata != nullptr) repointequivalents(c, p, f);
    for (const std::int32_t q : entriesheld(t, c)) {
        const Entry child = readentry(t, c, q);
        const Entry parent = readentry(t, p, q);
        const Entry merged = addedentry(child, parent, f);
        if (child.value == 0) {
            // A spread or notes on an amount of 0: the amounts, and so the allocation, stay.
            clearentry(t, c, q);
            writeentry(t, p, q, merged);
            continue;
        }
        if (allocationdata != nullptr && data.countfunctionalflows(q) >= 2) {
            // The parent takes the child's place in the allocation: its outputs, factors and marks,
            // the factors as the calculation shares the process out by them.
            const std::uint8_t method = processes->item(q).allocationmethod;
            if (method == allocationpartitioning1 || method == allocationpartitioning2)
                allocationdata->applybasis(q, method == allocationpartitioning1 ? 1 : 2);
            const ProcessAllocation kept = keepallocation(q);
            clearentry(t, c, q);
            writeentry(t, p, q, merged);
            const auto plan = plans.find(q);
            restoreallocation(q, kept, c, p, static_cast<float>(static_cast<long double>(f) * child.value),
                              parent.value, f, plan != plans.end() ? plan->second : AllocationPlan{});
            continue;
        }
        // A process of one function has no allocation to keep: the child leaves it as Delete
        // takes it out, then the parent's entry changes as an edit does.
        std::int32_t before = data.countfunctionalflows(q);
        clearentry(t, c, q);
        economicentrychanged(c, q, child.value, before);
        before = data.countfunctionalflows(q);
        writeentry(t, p, q, merged);
        economicentrychanged(p, q, parent.value, before);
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
// Factors do not add: where the parent has none the child's comes whole; where both are equal
// the parent's stays, with the child's spread where it has none and the notes of both; where
// they differ the value chosen comes with its own spread and notes. A child's factor of 0 with
// a spread or notes is no factor beside the parent's, and a parent's of 0 with them is one.
// `remembered`: the choice for the rest of a twin merge; null asks for every collision.
void movefactors(std::int32_t c, std::int32_t p, float rate, const FactorDecision& decide, FactorChoice* remembered)
{
    const EntryTable t = characterisation();
    for (const std::int32_t k : entriesheld(t, c)) {
        const Entry child = scaled(readentry(t, c, k), 1.0L / rate);
        Entry parent = readentry(t, p, k);
        clearentry(t, c, k);
        if (isblank(parent)) {
            writeentry(t, p, k, child);
            continue;
        }
        if (child.value == 0 && parent.value != 0) continue;
        if (parent.value == child.value) {
            if (parent.distr == 0) {
                parent.distr = child.distr;
                parent.unc = child.unc;
            }
            if (parent.info == 0) parent.info = child.info;
            parent.com = joinednotes(parent.com, child.com);
            writeentry(t, p, k, parent);
            continue;
        }
        FactorChoice choice = remembered != nullptr ? *remembered : FactorChoice::ask;
        if (choice == FactorChoice::ask) {
            const FactorAnswer answer =
                decide ? decide({p, c, k, parent.value, child.value}) : FactorAnswer{FactorChoice::parent, false};
            choice = answer.choice == FactorChoice::ask ? FactorChoice::parent : answer.choice;
            if (remembered != nullptr && answer.donotask) *remembered = choice;
        }
        const bool childs = choosefactor(choice, parent.value, child.value) != parent.value;
        writeentry(t, p, k, childs ? child : parent);
    }
}

// The child's process entries onto the parent's; the parent's entry shares out the child's
// amount as the child did and its own as it did, and the child's factors go.
void moveinterventions(std::int32_t c, std::int32_t p, float rate)
{
    const EntryTable t = processenvironmental();
    for (const std::int32_t q : entriesheld(t, c)) {
        const float amount = readentry(t, c, q).value;
        const float before = moveentry(t, c, p, q, rate);
        if (allocationdata == nullptr) continue;
        Tallocationdata& a = *allocationdata;
        const StorePair stores{&a.imatrixall1, &a.imatrixall2};
        const std::size_t n = usedslots(stores);
        // An amount of 0 brings its spread and notes, and no share of anything.
        if (amount != 0) {
            const SlotFactors child = factorsof(stores, c, q, n);
            const long double weight = static_cast<long double>(rate) * amount;
            writeslots(stores, p, q, combined(child, factorsof(stores, p, q, n), weight, before), n);
        }
        writeslots(stores, c, q, {}, n);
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

// The twins of compartment c's flows in compartment p, in the order a merge of c into p empties
// them: each flow s of c into its first twin m (same name, region and unit), with no rate. Then
// the flows of c belong to p: the index follows them, so that a later merge into p finds them.
// The merge and the question before it take their pairs from here, so that they agree.
std::vector<std::pair<std::int32_t, std::int32_t>> pairtwins(std::int32_t c, std::int32_t p, TwinIndex& index)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const std::int32_t s : index.members[static_cast<std::size_t>(c)]) {
        const TwinKey key = twinkey(s, p);
        const auto twin = index.first.find(key);
        if (twin != index.first.end()) {
            pairs.emplace_back(s, twin->second);
            if (s < twin->second) twin->second = s;   // the first flow of the key once s stands in p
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
    return pairs;
}

// Every flow of compartment c empties into its first twin in compartment p (pairtwins).
void mergetwins(std::int32_t c, std::int32_t p, const FactorDecision& decide, TwinIndex& index)
{
    FactorChoice remembered = FactorChoice::ask;
    const std::vector<std::pair<std::int32_t, std::int32_t>> pairs = pairtwins(c, p, index);
    for (const auto& [s, m] : pairs) {
        moveinterventions(s, m, 1);
        moveline(industryenvironmental(), s, m, 1);
        moveline(totalentries(), s, m, 1);
        movefactors(s, m, 1, decide, &remembered);
    }
    if (pairs.empty()) return;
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

// Who goes into whom in Merge subclasses (substages, subcompartments), grouped in list order:
// the first item of a base receives the later ones that carry "_". One pass through a hash of
// the bases.
struct SubitemGroups {
    std::vector<std::int32_t> target;                          // by item: the one it goes into, 0 none
    std::map<std::int32_t, std::vector<std::int32_t>> groups;   // target -> merged items, ascending
};

template <class List>
SubitemGroups groupsubitems(const List& list)
{
    SubitemGroups grouped;
    grouped.target.assign(static_cast<std::size_t>(list.count) + 1, 0);
    std::unordered_map<std::string, std::int32_t> first;
    for (std::int32_t i = 2; i <= list.count; ++i) {
        const std::string& name = list.items[i - 1].name;
        const std::size_t cut = name.find('_');
        const std::string base = cut == std::string::npos ? name : name.substr(0, cut);
        const auto [at, isnew] = first.emplace(base, i);
        if (!isnew && cut != std::string::npos) {
            grouped.target[i] = at->second;
            grouped.groups[at->second].push_back(i);
        }
    }
    return grouped;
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

namespace {

// "0.667 and 0.333", "0.5, 0.25 and 0.25", "[G1] and [G2]".
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) text += k + 1 == items.size() ? " and " : ", ";
        text += items[k];
    }
    return text;
}

std::string listed(const std::vector<float>& shares)
{
    std::vector<std::string> texts;
    for (const float share : shares) texts.push_back(numtostr(share));
    return listed(texts);
}

const char* basisword(std::uint8_t basis)
{
    switch (basis) {
    case basisequal: return "equal";
    case basisphysical: return "physical";
    case basiseconomic: return "economic";
    default: return "attribute";
    }
}

// What the merge does to the allocation of q, as one line; empty where nothing changes.
std::string planline(std::int32_t q, const AllocationPlan& plan, std::int32_t child, std::int32_t parent, float factor)
{
    const std::string childlabel = economicflows->getlabel(child), parentlabel = economicflows->getlabel(parent);
    const bool haschild = plan.childoutput, hasparent = plan.parentoutput, output = plan.output;
    const std::size_t after = plan.after.size();
    const bool joined = haschild && hasparent && output;
    std::vector<std::string> parts;
    std::string change;
    if (joined)
        change = "its outputs " + childlabel + " and " + parentlabel + " become one";
    else if (haschild && !output)
        change = "its output " + childlabel + " is no output as " + parentlabel;
    else if (hasparent && !output && valueat(processdata->tmatrix, child, q) != 0)
        change = "its output " + parentlabel + " is no output once " + childlabel + " is added to it";
    else if (!haschild && !hasparent && output)
        change = parentlabel + " becomes one more output of it";
    if (!change.empty()) {
        if (after < 2)
            change += ", and with one output left its allocation goes";
        else if (joined)
            change += plan.method == allocationsurplus        ? ", which is a surplus only where both were"
                      : plan.method == allocationsubstitution ? ", which is substituted only where both were"
                                                              : ", with the partition factors of both";
        else if (!output)
            change += ", and the share of that output goes";
        parts.push_back(change);
    }
    if (plan.substituted != 0 && plan.method == allocationsubstitution) {
        const std::int32_t equivalent = plan.substituted == child ? parent : child;
        std::string text = "its substitution of " + economicflows->getlabel(plan.substituted) + " by " +
                           economicflows->getlabel(equivalent) + " x " + numtostr(plan.rate) +
                           " goes, as the two become one";
        text += plan.ratekept ? std::string(" at that rate: the results stay")
                              : " at another rate (1 " + childlabel + " = " + numtostr(factor) + " " + parentlabel +
                                    ")";
        parts.push_back(text);
    }
    if (plan.dropmark) {
        if (plan.method == allocationsurplus) {
            parts.push_back("its surplus " + childlabel + " becomes " + parentlabel +
                            ", an output that counts: as a surplus, " + parentlabel +
                            " would leave the system wherever it is used");
        } else {
            const auto equivalent = static_cast<std::int32_t>(valueat(allocationdata->equivalentflow, child, q));
            parts.push_back("its output " + childlabel + ", substituted by " + economicflows->getlabel(equivalent) +
                            ", becomes " + parentlabel + ", an output that counts: substituted, " + parentlabel +
                            " would count as " + economicflows->getlabel(equivalent) + " wherever it is used");
        }
    }
    if (plan.flexible != 0) {
        const Tprocess& process = processes->item(q);
        if (change.empty() && haschild) parts.push_back("its output " + childlabel + " becomes " + parentlabel);
        std::vector<std::string> outputs;
        for (const std::int32_t x : plan.after) outputs.push_back(economicflows->getlabel(x));
        const std::uint8_t basis = plan.flexible == 1 ? process.basis1 : process.basis2;
        parts.push_back(std::string("its shares by the ") + basisword(basis) + " basis would go from " +
                        listed(plan.sharesbefore) + " to " + listed(plan.sharesafter) + " for " + listed(outputs) +
                        ", so its partition factors stay, with the basis set to flexible");
    }
    if (parts.empty()) return {};
    std::string name;
    getmethodname(plan.method, name);
    std::string line = processes->getlabel(q) + " " + processes->getname(q) + " (" + name + "): " + parts.front();
    for (std::size_t k = 1; k < parts.size(); ++k) line += "; " + parts[k];
    return line;
}

}  // namespace

std::vector<std::string> mergeallocationchanges(std::int32_t child, std::int32_t parent, float factor)
{
    std::vector<std::string> lines;
    if (!economicflows->isitem(child) || !economicflows->isitem(parent) || child == parent || !(factor > 0))
        return lines;
    for (const auto& [q, plan] : planallocations(child, parent, factor)) {
        if (plan.method == allocationnone) continue;
        std::string line = planline(q, plan, child, parent, factor);
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// Process q makes flow e by its entry v: a functional entry that no surplus mark takes out of the
// system and no substitution counts as another flow.
bool makes(std::int32_t e, std::int32_t q, long double v)
{
    if (!isfunctionalentry(economicflows->item(e).kind, v)) return false;
    if (allocationdata == nullptr) return true;
    const std::uint8_t method = processes->item(q).allocationmethod;
    if (method == allocationsurplus && valueat(allocationdata->truncate, e, q) != 0) return false;
    return method != allocationsubstitution || valueat(allocationdata->equivalentflow, e, q) == 0;
}

// "[P1] plant and [P2] power station".
std::string processnames(const std::vector<std::int32_t>& list)
{
    std::vector<std::string> names;
    for (const std::int32_t q : list) names.push_back(processes->getlabel(q) + " " + processes->getname(q));
    return listed(names);
}

}  // namespace

std::vector<std::int32_t> mergeproducers(std::int32_t child, std::int32_t parent, float factor)
{
    if (!economicflows->isitem(child) || !economicflows->isitem(parent) || child == parent || !(factor > 0))
        return {};
    // A flow cut off by the user has no row: its producers ask nothing of the inverse.
    if (economicflows->item(parent).cutoff == 0) return {};
    const Tnummatrix& tmatrix = processdata->tmatrix;
    std::vector<std::int32_t> candidates;
    for (const std::int32_t e : {child, parent})
        if (u32(e) <= tmatrix.usedrows)
            tmatrix.forEachInRow(u32(e), [&candidates](std::uint32_t, std::uint32_t q, long double v) {
                if (v != 0) candidates.push_back(static_cast<std::int32_t>(q));
            });
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::int32_t> after;
    std::vector<std::int32_t> madechild, madeparent;
    for (const std::int32_t q : candidates) {
        const long double c = valueat(tmatrix, child, q), p = valueat(tmatrix, parent, q);
        const bool ofchild = makes(child, q, c), ofparent = makes(parent, q, p);
        // The marks of the output the merge leaves go with it: a producer stays one where either
        // flow was made by it.
        if (!isfunctionalentry(economicflows->item(parent).kind, static_cast<long double>(factor) * c + p) ||
            !(ofchild || ofparent))
            continue;
        after.push_back(q);
        if (ofchild) madechild.push_back(q);
        if (ofparent) madeparent.push_back(q);
    }
    // Two producers the merge brings together: one of the child, another of the parent.
    for (const std::int32_t a : madechild)
        for (const std::int32_t b : madeparent)
            if (a != b) return after;
    return {};
}

namespace {

const char* spreadname(std::uint32_t distr)
{
    switch (distr) {
    case 1: return "normal";
    case 2: return "uniform";
    case 3: return "triangular";
    default: return "lognormal";
    }
}

// "[P1] plant": the place of an entry, by the list of the table's other index.
template <class List>
std::string placeof(const List& list, std::int32_t i)
{
    return list.getlabel(i) + " " + list.getname(i);
}

// The tables of a flow's amounts ('E' environmental, else economic), each with the place an
// entry stands in.
struct PlacedTable {
    EntryTable entries;
    std::function<std::string(std::int32_t)> place;
};

std::vector<PlacedTable> amounttables(char kind)
{
    const auto inprocess = [](std::int32_t q) { return placeof(*processes, q); };
    const auto inindustry = [](std::int32_t j) { return placeof(*industries, j); };
    if (kind == 'E')
        return {{processenvironmental(), inprocess}, {industryenvironmental(), inindustry},
                {totalentries(), [](std::int32_t t) { return placeof(*totals, t); }}};
    return {{processeconomic(), inprocess}, {industryeconomic(), inindustry}};
}

// What becomes of the spreads where the child's entry `given` goes at `factor` onto the
// parent's and no form of spread holds the spread of the sum (as addedentry then does): the
// parent's stays, and where it is lognormal, relative to the amount, the text says what it is on
// the sum. Empty where a form holds it, or where the parent has nothing.
std::string spreadloss(const Entry& given, const Entry& p, float factor)
{
    if (isblank(p)) return {};
    const Entry c = scaled(given, factor);
    const long double sum = static_cast<long double>(factor) * given.value + p.value;
    if (spreadofsum(c, p, sum).carried) return {};
    const long double before = entryvariance(p);
    const long double after = distributionvariance(p.distr, p.unc, sum);
    std::string text;
    if (entryvariance(c) == 0)
        text = std::string("the ") + spreadname(p.distr) + " spread stays" +
               (sum == 0 ? "" : ", on an amount of the other sign");
    else if (before == 0 && after == 0)
        return std::string("its ") + spreadname(c.distr) + " spread goes, and the amount keeps none";
    else
        text = std::string("its ") + spreadname(c.distr) + " spread goes, the " + spreadname(p.distr) + " one stays";
    if (after == before) return text;
    if (after == 0) return text + ", which on a sum of 0 is no spread";
    return text + ", with a variance of " + numtostr(static_cast<float>(after)) + " on the sum " +
           numtostr(static_cast<float>(sum)) + " (" + numtostr(static_cast<float>(before)) + " before)";
}

// Where a merge adds the child's amount onto the parent's and no form of spread holds the spread
// of the sum: one line per entry, saying which spread goes.
std::vector<std::string> spreadlosses(char kind, std::int32_t child, std::int32_t parent, float factor)
{
    std::vector<std::string> lines;
    for (const PlacedTable& t : amounttables(kind))
        for (const std::int32_t other : entriesheld(t.entries, child)) {
            const std::string loss =
                spreadloss(readentry(t.entries, child, other), readentry(t.entries, parent, other), factor);
            if (!loss.empty()) lines.push_back(t.place(other) + ": " + loss);
        }
    return lines;
}

// The same for the twin flows that compartment merges empty, `merges` (child and parent
// compartments) in the order they run: a dry run of their pairing on a copy of the twin index,
// which keeps what each move would write, so that a flow that takes two twins takes the second
// on top of the first. The project stays as it is. "[E3] into [E1] CO2, [P1] plant: ..."
std::vector<std::string> twinspreadlosses(const std::vector<std::pair<std::int32_t, std::int32_t>>& merges)
{
    const std::vector<PlacedTable> tables = amounttables('E');
    TwinIndex index = indextwins();
    std::map<std::tuple<std::size_t, std::int32_t, std::int32_t>, Entry> written;   // table, flow, place
    const auto read = [&](std::size_t k, std::int32_t flow, std::int32_t other) {
        const auto at = written.find({k, flow, other});
        return at != written.end() ? at->second : readentry(tables[k].entries, flow, other);
    };
    std::vector<std::string> lines;
    for (const auto& [c, p] : merges)
        for (const auto& [s, m] : pairtwins(c, p, index))
            for (std::size_t k = 0; k < tables.size(); ++k)
                // A flow is emptied once, as its compartment goes: its entries are the stored ones.
                for (const std::int32_t other : entriesheld(tables[k].entries, s)) {
                    const Entry child = read(k, s, other), parent = read(k, m, other);
                    const std::string loss = spreadloss(child, parent, 1);
                    if (!loss.empty())
                        lines.push_back(environmentalflows->getlabel(s) + " into " + placeof(*environmentalflows, m) +
                                        ", " + tables[k].place(other) + ": " + loss);
                    written[{k, m, other}] = addedentry(child, parent, 1);
                    written[{k, s, other}] = Entry{};
                }
    return lines;
}

// The lines of spreads that go under their heading, the first eight and how many more: a database
// can hold a flow in thousands of processes, and the box stays on the screen.
std::string spreadsection(const std::string& heading, const std::vector<std::string>& lines)
{
    if (lines.empty()) return {};
    constexpr std::size_t shown = 8;
    std::string text = "\nWhere no form of spread holds the spread of the sum, the merged amount keeps the spread of " +
                       heading + " goes:";
    for (std::size_t k = 0; k < lines.size() && k < shown; ++k) text += "\n" + lines[k];
    if (lines.size() > shown) text += "\nand " + std::to_string(lines.size() - shown) + " more";
    return text;
}

// The spreads that the twin merges of a compartment merge, or of Merge subcompartments, drop.
std::string twinspreadsection(const std::vector<std::pair<std::int32_t, std::int32_t>>& merges)
{
    return spreadsection("the flow that receives it and that of the twin emptied into it",
                         twinspreadlosses(merges));
}

// "[G5] scrap iron" or "[E3] carbon dioxide".
std::string flowname(char kind, std::int32_t i)
{
    return kind == 'E' ? placeof(*environmentalflows, i) : placeof(*economicflows, i);
}

}  // namespace

std::string mergequestion(char kind, std::int32_t child, std::int32_t parent, float factor)
{
    if (kind == 'M') {
        if (child == parent || child == 1 || !compartments->isitem(child) || !compartments->isitem(parent)) return {};
        const std::string spreads = twinspreadsection({{child, parent}});
        if (spreads.empty()) return {};
        return "Merging " + placeof(*compartments, child) + " into " + placeof(*compartments, parent) + ":" + spreads +
               ".\nContinue?";
    }
    const bool economic = kind == 'G' || kind == 'W';
    if (!economic && kind != 'E') return {};
    if (!(factor > 0) || child == parent) return {};
    if (economic ? !economicflows->isitem(child) || !economicflows->isitem(parent)
                 : !environmentalflows->isitem(child) || !environmentalflows->isitem(parent))
        return {};
    std::vector<std::string> lines;
    std::vector<std::int32_t> producers;
    if (economic) {
        lines = mergeallocationchanges(child, parent, factor);
        producers = mergeproducers(child, parent, factor);
    }
    const std::vector<std::string> spreads = spreadlosses(kind, child, parent, factor);
    if (lines.empty() && producers.empty() && spreads.empty()) return {};
    const std::string childname = flowname(kind, child), parentname = flowname(kind, parent);
    std::string text = "Merging " + childname + " into " + parentname;
    if (!lines.empty()) {
        text += " changes the allocation of these processes:";
        for (const std::string& line : lines) text += "\n" + line;
    } else {
        text += ":";
    }
    if (!producers.empty()) {
        const std::string count = producers.size() == 2 ? "two" : std::to_string(producers.size());
        text += "\n" + parentname + " will have " + count + " producers, " + processnames(producers) +
                ": the normal inverse then solves no alternative that needs it, whose results need the "
                "pseudo-inverse or a cut-off or allocation that leaves one producer";
    }
    text += spreadsection(parentname + " and that of " + childname, spreads);
    return text + ".\nContinue?";
}

std::string mergesubitemsquestion(char kind)
{
    switch (kind) {
    case 'K': return "This will merge all classes like \"materials_plastics\" and \"materials_natural\" into \"materials\".";
    case 'S':
        return "This will merge all stages like \"production_plastics\" and \"production_natural\" into \"production\".";
    default: break;
    }
    const std::string text = "This will merge all compartments like \"air_urban\" and \"air_rural\" into \"air\".";
    std::vector<std::pair<std::int32_t, std::int32_t>> merges;
    for (const auto& [i, group] : groupsubitems(*compartments).groups)
        for (const std::int32_t j : group) merges.emplace_back(j, i);
    const std::string spreads = twinspreadsection(merges);
    return spreads.empty() ? text : text + spreads + ".\nContinue?";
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
        SubitemGroups grouped = groupsubitems(list);
        std::vector<std::int32_t>& target = grouped.target;
        const std::map<std::int32_t, std::vector<std::int32_t>>& groups = grouped.groups;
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
