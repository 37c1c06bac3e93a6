/*
 * Keeps partition factors, surplus marks and substitution data in step with a process's entries,
 * and carries a process's allocation method out on the data tables. The upkeep methods compare the
 * functional flows as they stand now with the count c taken before the change, so they must run
 * after the entry is stored. Slot numbers follow the order of the functional flows, which is why a
 * change in their number leads to clearing or recomputing factors through applybasis.
 * allocateprocess goes the other way: it reads those details and rewrites p's column, or replaces
 * p by one new process per functional flow. keep_partition_shares wraps a change of amounts and
 * freezes shares that would otherwise shift with it.
 */
#include "model/allocationupkeep.h"

#include "model/detail/entrymoves.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "numerics/nummatrix.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

std::int32_t countfunctional(std::int32_t p) { return static_cast<std::int32_t>(functionalflowsof(p).size()); }

// Bases that compute factors; flexible factors and no basis are left alone.
bool recomputed(std::uint8_t basis)
{
    return basis == basisequal || basis == basisphysical || basis == basiseconomic || basis == basisstandard ||
           basis == basisattribute;
}

// Both partitionings are refreshed, whichever method the process uses at the moment, so the one
// not in use does not lag behind the entries.
void reapplybases(Tallocationdata& data, std::int32_t p)
{
    const Tprocess& process = processes->item(p);
    if (recomputed(process.basis1)) data.applybasis(p, 1);
    if (recomputed(process.basis2)) data.applybasis(p, 2);
}

}  // namespace

void reapply_computed_bases(std::int32_t p)
{
    // The null test covers calls made before the project object has created the allocation data or
    // after it is gone.
    if (allocationdata != nullptr) reapplybases(*allocationdata, p);
}

namespace {

std::string partitionlimitmessage(std::int32_t p)
{
    return "Partitioning allows at most " + std::to_string(outputslots) + " functional flows: " +
           processes->getlabel(p) + " cannot be partitioned";
}

}  // namespace

void Tallocationdata::ensureslots(std::uint32_t n)
{
    // The request is capped, so 30 functional flows still get 26 slots; the loops over slots in
    // this file apply the same cap.
    allocationfields->ensureoutputslots(static_cast<std::int32_t>(std::min(n, outputslots)));
}

// Serves a new entry and also one that just turned functional (see flipeconomicentry). The entry
// starts with zero factors, no surplus mark, no equivalent flow and rate 1; computed bases then
// fill in the factors, while flexible ones stay at 0 until someone enters them.
void Tallocationdata::addeconomicentry(std::int32_t e, std::int32_t p, std::int32_t c)
{
    const std::int32_t n = countfunctional(p);
    Tprocess& process = processes->item(p);
    if (n > c) {
        ensureslots(u32(n));
        // Exactly 2 means the process has just become multifunctional, the one moment at which the
        // project's preset applies; a third functional flow leaves the chosen method alone.
        if (n == 2) {
            const std::int32_t preset = projectdata->defaultprocessallocation;
            if (preset == 0) process.allocationmethod = allocationnone;
            if (preset >= 1 && preset <= 3) {
                process.allocationmethod = allocationpartitioning1;
                // Presets 1 to 3 have the same numbers as the equal, physical and economic bases,
                // so the cast needs no table: preset 3 gives partitioning1 on the economic basis.
                // The second partitioning's basis is not touched.
                process.basis1 = static_cast<std::uint8_t>(preset);
            }
        }
        const bool partitioned = process.allocationmethod == allocationpartitioning1 ||
                                 process.allocationmethod == allocationpartitioning2;
        // This is a notice, not a refusal: the entry stays, and partitionprocess later declines to
        // split the process.
        if (u32(n) > outputslots && partitioned && programsettings->notifyallocationerrors)
            showinformation(partitionlimitmessage(p));
    }
    for (std::int32_t k = 1; k <= std::min(n, static_cast<std::int32_t>(outputslots)); ++k) {
        writefactor(tmatrixall1, e, p, k, 0);
        writefactor(tmatrixall2, e, p, k, 0);
    }
    truncate.setelement(u32(e), u32(p), 0);
    equivalentflow.setelement(u32(e), u32(p), 0);
    processexchange.setelement(u32(e), u32(p), 1);
    // Comes last because it needs the basis set above and must overwrite the zeros just written.
    reapplybases(*this, p);
}

void Tallocationdata::flipeconomicentry(std::int32_t e, std::int32_t p, std::int32_t c)
{
    const std::int32_t n = countfunctional(p);
    // With fewer than two functional flows both before and after, there is nothing to allocate.
    // Going from 1 to 2 is handled as an added entry, from 2 to 1 as a removed one, and an
    // unchanged count does nothing.
    if (n < 2 && c < 2) return;
    if (n > c) addeconomicentry(e, p, c);
    if (n < c) removeeconomicentry(p, c);
}

void Tallocationdata::removeeconomicentry(std::int32_t p, std::int32_t c)
{
    const std::int32_t n = countfunctional(p);
    // The entry that went was not functional, so the slots keep their owners and the factors
    // stand.
    if (n >= c) return;
    // The slots now belong to other flows than before: no old factor may survive.
    clearfactors(p, std::min(u32(n), outputslots));
    // From 3 functional flows to 2, the computed bases refill the cleared factors. From 2 to 1,
    // nothing is left to divide and the method falls back to none.
    if (n > 1)
        reapplybases(*this, p);
    else
        processes->item(p).allocationmethod = allocationnone;
}

namespace {
void zeroenvironmental(Tallocationdata& data, std::int32_t g, std::int32_t p, std::int32_t n)
{
    for (std::int32_t k = 1; k <= std::min(n, static_cast<std::int32_t>(outputslots)); ++k) {
        writefactor(data.imatrixall1, g, p, k, 0);
        writefactor(data.imatrixall2, g, p, k, 0);
    }
}
}  // namespace

void Tallocationdata::addenvironmentalentry(std::int32_t g, std::int32_t p)
{
    const std::int32_t n = countfunctional(p);
    if (n < 2) return;
    // Zeroing comes before the recomputation because flexible factors are not recomputed: without
    // it the entry could take over factors left at this line by an earlier one.
    zeroenvironmental(*this, g, p, n);
    reapplybases(*this, p);
}

void Tallocationdata::removeenvironmentalentry(std::int32_t g, std::int32_t p)
{
    const std::int32_t n = countfunctional(p);
    // The functional flows are the same as before, so the factors of the other entries stay valid
    // and no basis is reapplied.
    if (n >= 2) zeroenvironmental(*this, g, p, n);
}

void Tallocationdata::requestallocation(std::int32_t p)
{
    // A process that becomes multifunctional needs a second slot before factors can be stored for
    // it.
    ensureslots(2);
    if (programsettings->notifyallocationchanges)
        showinformation("Please define allocation method and details for " + processes->getlabel(p));
    projectdata->checkmemoryifset();
}

void Tallocationdata::clearallocation(std::int32_t p)
{
    if (u32(countfunctional(p)) == tmatrixall1.usedlayers) ensureslots(tmatrixall1.usedlayers + 1);
    // Code 0 clears the details of every method, not just the current one, so choosing a method
    // again later starts from nothing.
    cleardetails(p, allocationall);
    processes->item(p).allocationmethod = allocationnone;
    if (programsettings->notifyallocationchanges)
        showinformation("Allocation method and details cleared for " + processes->getlabel(p));
    projectdata->checkmemoryifset();
}

void Tallocationdata::cleanup(std::int32_t p)
{
    const Tnummatrix& tmatrix = processdata->tmatrix;
    // A row or column beyond the used extents counts as having no entry; the bounds are tested
    // first so that getelement is not asked for such a cell.
    const auto hasentry = [p](const Tnummatrix& m, std::uint32_t i) {
        return i <= m.usedrows && u32(p) <= m.usedcolumns && m.getelement(i, u32(p)) != 0;
    };
    // The cells are gathered first and zeroed afterwards, so the store does not change while
    // forEachEntry is walking it. Slots are not filtered, so factors beyond the present number of
    // functional flows go as well.
    const auto zeroabsent = [&](Tnummatrix3& store, const Tnummatrix& values) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
        store.forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double) {
            if (j == u32(p) && !hasentry(values, i)) cells.emplace_back(i, k);
        });
        for (const auto& [i, k] : cells) store.setelement(i, u32(p), k, 0);
    };
    zeroabsent(tmatrixall1, tmatrix);
    zeroabsent(tmatrixall2, tmatrix);
    zeroabsent(hmatrixall1, processdata->hmatrix);
    zeroabsent(hmatrixall2, processdata->hmatrix);
    zeroabsent(imatrixall1, processdata->imatrix);
    zeroabsent(imatrixall2, processdata->imatrix);
    for (std::uint32_t e = 1; e <= truncate.usedrows && u32(p) <= truncate.usedcolumns; ++e) {
        if (hasentry(tmatrix, e)) continue;
        truncate.setelement(e, u32(p), 0);
        equivalentflow.setelement(e, u32(p), 0);
        // The default rate: an entry-less flow has no rate that anything reads.
        processexchange.setelement(e, u32(p), processexchange.defaultelement);
    }
}

namespace {

std::string functionname(std::int32_t x, float amount)
{
    const Teconomicflow& flow = economicflows->item(x);
    // A functional flow with a negative amount is a waste taken in, so its new process is named
    // with the input text; the others get the output text.
    const bool input = flow.kind == 1 && amount < 0;
    return (input ? programsettings->inputtext : programsettings->outputtext) + flow.name;
}

// Column p of a value matrix with its distributions times the factors of slot k, into column
// q: each part carries the distribution of the entry it shares out, an absolute spread (normal,
// uniform, triangular) scaled with the entry and a relative one (lognormal) as it is.
void sharecolumn(const entrymoves::EntryTable& t, const Tnummatrix3& factors, std::int32_t p, std::int32_t q,
                 std::int32_t k)
{
    // Rows are collected before anything is written, because column q lies in the same table that
    // is being walked.
    std::vector<std::int32_t> rows;
    if (u32(p) <= t.values->usedcolumns)
        t.values->forEachInColumn(u32(p), [&rows](std::uint32_t i, std::uint32_t, long double v) {
            if (v != 0) rows.push_back(static_cast<std::int32_t>(i));
        });
    for (const std::int32_t i : rows) {
        const long double factor = readfactor(factors, i, p, k);
        // A zero share leaves the cell in column q empty instead of storing a zero entry with a
        // distribution. With a factor of 0.25, an entry of 10 becomes 2.5.
        if (factor == 0) continue;
        entrymoves::writeentry(t, i, q, entrymoves::scaled(entrymoves::readentry(t, i, p), factor));
    }
}

// Replaces p by one process per functional flow, slot k giving the k-th one. Too many functional
// flows end it before anything is changed.
void partitionprocess(std::int32_t p, int w)
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    if (functional.size() > outputslots) {
        showinformation("Partitioning allows at most " + std::to_string(outputslots) + " functional flows: " +
                        processes->getlabel(p) + " cannot be allocated");
        return;
    }
    // The factors the calculation shares the process out by: a basis that computes them does so
    // from the amounts and prices as they stand now, whatever was stored before a price or an
    // amount changed, or in a file that never held them.
    allocationdata->applybasis(p, w);
    const Tallocationdata::Stores set = allocationdata->stores(w);
    for (std::uint32_t k = 1; k <= functional.size(); ++k) {
        // New processes are appended at the end, so p keeps its number while the loop still reads
        // from it. The references to both processes are fetched after the insertion, not carried
        // across it.
        processes->insertitem(processes->count + 1);
        const std::int32_t q = processes->count;
        const Tprocess& source = processes->item(p);
        Tprocess& made = processes->item(q);
        const std::int32_t x = functional[k - 1];
        made.name = source.name + "; " +
                    functionname(x, static_cast<float>(processdata->tmatrix.getelement(u32(x), u32(p))));
        made.description = source.description;
        made.author = source.author;
        made.unit = source.unit;
        made.stage = source.stage;
        made.region = source.region;
        const auto slot = static_cast<std::int32_t>(k);
        Tprocessdata& d = *processdata;
        sharecolumn({&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc}, set.economic, p, q, slot);
        sharecolumn({&d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc}, set.industry, p, q, slot);
        sharecolumn({&d.imatrix, &d.imatrixdistr, &d.imatrixunc}, set.environmental, p, q, slot);
        // The source id of a single-function process names its flow's data set once the
        // meta-information records carry one.
    }
    // Deleting p has to wait until the last slot is done, since each new column is computed from
    // p's entries and factors.
    processes->deleteitem(p);
}

}  // namespace

// Carries out p's current method on the stored data. Surplus and substitution change p's own
// column, partitioning replaces p by new processes, and any other method leaves the data as it is.
void allocateprocess(std::int32_t p)
{
    Tnummatrix& tmatrix = processdata->tmatrix;
    // An entry that goes takes its distribution along, so that no spread stays on an empty cell.
    const entrymoves::EntryTable entries{&tmatrix, &processdata->tmatrixdistr, &processdata->tmatrixunc};
    switch (processes->item(p).allocationmethod) {
    case allocationsurplus: {
        const Tcountmatrix& truncate = allocationdata->truncate;
        if (u32(p) > truncate.usedcolumns) return;
        std::vector<std::uint32_t> surplus;
        truncate.forEachInColumn(u32(p), [&](std::uint32_t e, std::uint32_t, std::uint32_t marked) {
            if (marked != 0) surplus.push_back(e);
        });
        // The surplus flow's entry is emptied, while its mark stays in the allocation data.
        for (const std::uint32_t e : surplus)
            if (e <= tmatrix.usedrows) entrymoves::clearentry(entries, static_cast<std::int32_t>(e), p);
        return;
    }
    case allocationsubstitution: {
        const Tcountmatrix& equivalentflow = allocationdata->equivalentflow;
        if (u32(p) > equivalentflow.usedcolumns) return;
        std::vector<std::pair<std::uint32_t, std::int32_t>> substituted;
        equivalentflow.forEachInColumn(u32(p), [&](std::uint32_t e, std::uint32_t, std::uint32_t a) {
            if (a != 0) substituted.emplace_back(e, static_cast<std::int32_t>(a));
        });
        for (const auto& [e, a] : substituted) {
            const long double rate = allocationdata->processexchange.getelement(e, u32(p));
            const entrymoves::Entry substitute = entrymoves::readentry(entries, static_cast<std::int32_t>(e), p);
            // Read afresh for each pair, so two flows that count as the same equivalent add up.
            // With 3 of e at rate 2 and -10 already in the equivalent's cell, the cell becomes -4
            // and e is emptied.
            entrymoves::Entry equivalent = entrymoves::readentry(entries, a, p);
            // Onto an empty cell the amount comes with its distribution, at the rate.
            if (equivalent.value == 0)
                equivalent = entrymoves::scaled(substitute, rate);
            else
                equivalent.value = static_cast<float>(equivalent.value + substitute.value * rate);
            // When the amounts cancel to exactly 0, an empty entry is written so that no
            // distribution remains on a cell without a value.
            entrymoves::writeentry(entries, a, p, equivalent.value != 0 ? equivalent : entrymoves::Entry{});
            entrymoves::clearentry(entries, static_cast<std::int32_t>(e), p);
        }
        return;
    }
    case allocationpartitioning1: partitionprocess(p, 1); return;
    case allocationpartitioning2: partitionprocess(p, 2); return;
    default: return;
    }
}

namespace {

// What is remembered of one partitioning across a change: its basis, its functional flows in slot
// order, and the share of each at the same place.
struct HeldShares {
    std::int32_t process = 0;
    int w = 0;
    std::uint8_t basis = 0;
    std::vector<std::int32_t> functional;
    std::vector<float> shares;
};

// The amounts are taken in the order of `functional`, one for each flow, as computedshares
// requires.
std::vector<float> sharesnow(std::int32_t p, int w, const std::vector<std::int32_t>& functional)
{
    std::vector<float> amounts;
    for (const std::int32_t x : functional)
        amounts.push_back(static_cast<float>(processdata->tmatrix.getelement(u32(x), u32(p))));
    return computedshares(p, w, functional, amounts);
}

}  // namespace

// Runs `change`, which may alter amounts of flow e, without letting it silently shift partition
// shares. Processes whose computed shares would come out different keep their old factors under
// the flexible basis, and their numbers are returned. `change` runs exactly once, even when
// nothing is held.
std::vector<std::int32_t> keep_partition_shares(std::int32_t e, const std::function<void()>& change)
{
    std::vector<HeldShares> held;
    const Tnummatrix& tmatrix = processdata->tmatrix;
    if (allocationdata != nullptr && e >= 1 && u32(e) <= tmatrix.usedrows) {
        std::vector<std::int32_t> candidates;
        tmatrix.forEachInRow(u32(e), [&](std::uint32_t, std::uint32_t p, long double) {
            candidates.push_back(static_cast<std::int32_t>(p));
        });
        for (const std::int32_t p : candidates) {
            Tprocess& process = processes->item(p);
            const int w = process.allocationmethod == allocationpartitioning1   ? 1
                          : process.allocationmethod == allocationpartitioning2 ? 2
                                                                                 : 0;
            // Only the partitioning in use matters, and only where e is itself a functional flow,
            // since the shares are computed from the functional flows' amounts.
            if (w == 0 || !processdata->isfunctionalflow(e, p)) continue;
            std::uint8_t& basis = w == 1 ? process.basis1 : process.basis2;
            if (basis != basisequal && basis != basisphysical && basis != basiseconomic && basis != basisattribute)
                continue;
            const std::vector<std::int32_t> functional = functionalflowsof(p);
            if (functional.size() < 2 || functional.size() > outputslots) continue;
            // The factors as the calculation shares the process out by them, held while the
            // amounts change: no recompute in between.
            allocationdata->applybasis(p, w);
            held.push_back({p, w, basis, functional, sharesnow(p, w, functional)});
            // Marked flexible for the time being, so that a recomputation of bases set off by
            // `change` passes over this partitioning and leaves the factors just stored.
            basis = basisflexible;
        }
    }
    change();
    std::vector<std::int32_t> kept;
    for (const HeldShares& h : held) {
        Tprocess& process = processes->item(h.process);
        std::uint8_t& basis = h.w == 1 ? process.basis1 : process.basis2;
        // The basis must be back before sharesnow is called: under the flexible basis
        // computedshares returns nothing, and the comparison below would then find every share
        // unchanged.
        basis = h.basis;
        // Other outputs than before: the basis shares them out by what they are now.
        const bool sameoutputs = functionalflowsof(h.process) == h.functional;
        bool sameshares = sameoutputs;
        if (sameoutputs) {
            const std::vector<float> after = sharesnow(h.process, h.w, h.functional);
            // The tolerance absorbs single-precision rounding. On the physical basis, amounts 2
            // and 2 give shares 0.5 and 0.5; raising the first to 6 gives 0.75 and 0.25, so the
            // old shares are kept. On the equal basis the shares stay 1/n and the basis survives.
            for (std::size_t k = 0; sameshares && k < after.size() && k < h.shares.size(); ++k)
                sameshares = std::fabs(after[k] - h.shares[k]) <= 1e-5F;
        }
        if (!sameoutputs || sameshares) {
            allocationdata->applybasis(h.process, h.w);
            continue;
        }
        // The factors stored before the change are still in place, so switching to flexible is
        // enough to keep them from later recomputation.
        basis = basisflexible;
        kept.push_back(h.process);
    }
    return kept;
}
