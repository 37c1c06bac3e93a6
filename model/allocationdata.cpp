/*
 * Works out, stores and checks how a process with several functional flows is allocated: by
 * surplus marks, by equivalent flows with a rate, or by one of two sets of partitioning factors.
 * The functional flows are derived afresh from the signs in processdata->tmatrix, and a flow's
 * place in that list is its slot in the factor stores, so slots follow the data matrix. applybasis
 * fills a set's factors and description from the basis chosen on the process, and the getters read
 * factors, equivalent flows and rates back. getstatustext and diagnose check the same data through
 * shared routines, one giving a short verdict and the other a line per fault.
 */
#include "model/allocationdata.h"

#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "numerics/nummatrix.h"
#include "numerics/special.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

float partitionsum(std::span<const float> factors)
{
    float sum = 0;
    for (const float f : factors) sum += f;
    return sum;
}

// The target a factor of slot k misses, or nullptr when it keeps its rule.
const char* slotfault(const PartitionEntry& entry, std::uint32_t k, float f)
{
    // Slot 0 stands for an entry that is no function of the process, so its factor may be any
    // share from 0 to 1. A NaN fails both comparisons and is reported as out of range.
    if (entry.functionalslot == 0) return f >= 0 && f <= 1 ? nullptr : " => [0, 1]";
    // A functional flow belongs wholly to its own output. Its own slot is compared with a
    // tolerance, while the other slots below must hold exactly 0.
    if (entry.functionalslot == k) return approxequal(1, f) ? nullptr : " => 1";
    return f == 0 ? nullptr : " => 0";
}

}  // namespace

// An unknown method leaves text as the caller passed it, so a caller that needs a definite answer
// has to set it beforehand.
void getmethodname(std::uint8_t m, std::string& text)
{
    switch (m) {
    case allocationall: text = "all"; break;
    case allocationnone: text = "none"; break;
    case allocationsurplus: text = "surplus"; break;
    case allocationsubstitution: text = "substitution"; break;
    case allocationpartitioning1: text = "partitioning1"; break;
    case allocationpartitioning2: text = "partitioning2"; break;
    default: break;
    }
}

// Shares come in the order of the functional flows and add up to 1 unless the total is 0. Absolute
// values are used because a treated waste has a negative amount: physical amounts 3 and -1 give
// 0.75 and 0.25. A basis that computes no shares, such as flexible, returns an empty list, which
// callers must not index.
std::vector<float> basisshares(std::uint8_t basis, std::span<const FunctionalAmount> functional)
{
    const auto n = static_cast<std::uint32_t>(functional.size());
    std::vector<float> shares;
    if (basis == basisequal) {
        shares.assign(n, 1.0F / static_cast<float>(n));
        return shares;
    }
    if (basis != basisphysical && basis != basiseconomic && basis != basisattribute) return shares;
    const auto weighted = [basis](const FunctionalAmount& x) {
        // The economic and attribute bases differ only in the weight the caller supplied. Amounts
        // 2 and 1 with weights 10 and 20 weigh 20 each, so both shares are 0.5.
        return basis == basisphysical ? std::fabs(x.amount) : std::fabs(x.amount * x.weight);
    };
    float total = 0;
    for (const FunctionalAmount& x : functional) total += weighted(x);
    // With a total of 0 every share is 0 instead of the result of a division by zero. The sum then
    // misses 1, and the partitioning check reports the entries.
    for (const FunctionalAmount& x : functional) shares.push_back(total == 0 ? 0.0F : weighted(x) / total);
    return shares;
}

// Takes the amounts from the caller instead of the data matrix; amounts[k] must belong to
// functional[k]. If the lists differ in length, the surplus items of the longer one are ignored
// and fewer shares come back.
std::vector<float> computedshares(std::int32_t p, int w, std::span<const std::int32_t> functional,
                                  std::span<const float> amounts)
{
    const Tprocess& process = processes->item(p);
    const std::uint8_t basis = w == 1 ? process.basis1 : process.basis2;
    const std::int32_t attribute = w == 1 ? process.attribute1 : process.attribute2;
    std::vector<FunctionalAmount> weighed;
    for (std::size_t k = 0; k < functional.size() && k < amounts.size(); ++k) {
        const Teconomicflow& flow = economicflows->item(functional[k]);
        // The price is the weight unless the attribute basis replaces it; the physical and equal
        // bases ignore it. Attribute numbers start at 1, and one that is unset or beyond the
        // flow's values weighs 0, so that flow gets no share.
        float weight = flow.price;
        if (basis == basisattribute)
            weight = attribute >= 1 && static_cast<std::uint32_t>(attribute) <= flow.attributevalues.length
                         ? static_cast<float>(flow.attributevalues.getelement(static_cast<std::uint32_t>(attribute)))
                         : 0.0F;
        weighed.push_back({amounts[k], weight});
    }
    return basisshares(basis, weighed);
}

// The name counts only for the physical basis (a unit) and the attribute basis (the attribute
// itself). The fraction is written for the first set only: with three functions, "Equal basis
// (1/3)" for w 1 and "Equal basis" for w 2.
std::string basisdescription(std::uint8_t basis, int w, std::uint32_t n, const std::string& name)
{
    switch (basis) {
    case basisequal: return w == 1 ? "Equal basis (1/" + std::to_string(n) + ")" : "Equal basis";
    case basisphysical: return "Physical basis (" + name + ")";
    case basiseconomic: return "Economic basis";
    case basisattribute: return name;
    default: return "";
    }
}

// Slots count from 1 and the vector from 0, hence k - 1. Both tests are needed: 0.5 and 0.3 are
// each in range but add up to 0.8. An entry without factors sums to 0 and is not sound.
bool partitionentrysound(const PartitionEntry& entry)
{
    for (std::uint32_t k = 1; k <= entry.factors.size(); ++k)
        if (slotfault(entry, k, entry.factors[k - 1]) != nullptr) return false;
    return approxequal(1, partitionsum(entry.factors));
}

// Applies the same rules as partitionentrysound but reports every miss. One entry can yield
// several lines: shared factors 1.5 and 0 give a range line for the first output and a sum line
// "1.5 => 1". There must be a name for every factor, since at() throws otherwise.
void partitionentrylines(const PartitionEntry& entry, const std::vector<std::string>& outputnames,
                         const std::string& entryname, std::vector<std::string>& lines)
{
    for (std::uint32_t k = 1; k <= entry.factors.size(); ++k) {
        const float f = entry.factors[k - 1];
        if (const char* target = slotfault(entry, k, f))
            lines.push_back(outputnames.at(k - 1) + ": " + entryname + ": " + numtostr(f) + target);
    }
    if (const float sum = partitionsum(entry.factors); !approxequal(1, sum))
        lines.push_back(entryname + ": " + numtostr(sum) + " => 1");
}

// Exactly one flow must keep its function, and "-" means that this holds. getstatustext compares
// with that text, so the two must change together. For surplus in full, 0 gives "invalid surplus:
// no functional flows" and 3 gives "invalid surplus: too many functional flows".
std::string remainingstatustext(std::uint8_t m, std::uint32_t remaining, bool full)
{
    if (remaining == 1) return "-";
    if (!full) return "invalid";
    const std::string method = m == allocationsurplus ? "surplus" : "substitution";
    return "invalid " + method + (remaining > 1 ? ": too many functional flows" : ": no functional flows");
}

std::string remainingline(std::uint32_t remaining)
{
    return "Remaining functionality = " + std::to_string(remaining) + " => 1";
}

std::string substitutionusedtext(const std::string& flow, float rate, const std::string& process, std::size_t count)
{
    return "the calculation uses " + flow + " x " + numtostr(rate) + " of " + process +
           (count == 2 ? std::string(" for both") : " for all " + std::to_string(count));
}

// Zeros are passed over, so an entry without a factor does not count against the value the others
// share. That also lets a candidate of 0 mean "none seen yet". The comparison is exact: 0.4, 0,
// 0.4 stays uniform, while 0.4, 0.6 is marked mixed.
void UniformFactor::visit(float factor)
{
    if (factor == 0) return;
    if (m_candidate == 0)
        m_candidate = factor;
    else if (factor != m_candidate)
        m_mixed = true;
}

// ---------------------------------------------------------------- the allocation data

Tallocationdata* allocationdata = nullptr;

namespace {

// A negative index turns into a very large one, so the range checks test for at least 1 on the
// signed value as well.
constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// Room for index n on an axis of declared extent `declared`: half as much again, so that lists
// growing one item at a time do not relayout a store each time.
std::uint32_t grown(std::uint32_t declared, std::uint32_t n)
{
    // With 10 declared, asking for 11 gives 10 + 5 + 4 = 19, and asking for 40 gives 40. The added
    // 4 lets an axis of extent 0 or 1 grow by more than a single step.
    return n <= declared ? declared : std::max(n, declared + declared / 2 + 4);
}

// An axis that is already large enough keeps its extent, so growing one never shrinks another.
// Layers grow only to the slot asked for, without the spare room that rows and columns get.
void reserve(Tnummatrix3& store, std::uint32_t i, std::uint32_t j, std::uint32_t k)
{
    if (i > store.rows || j > store.columns || k > store.layers)
        store.setcapacity(grown(store.rows, i), grown(store.columns, j), std::max(store.layers, k));
}

// Tests the used extents, which may be smaller than the declared ones. The signed tests come first
// so that 0 and negative indices are refused before the conversion.
bool withinused(const Tnummatrix3& store, std::int32_t i, std::int32_t j, std::int32_t k)
{
    return i >= 1 && j >= 1 && k >= 1 && u32(i) <= store.usedrows && u32(j) <= store.usedcolumns &&
           u32(k) <= store.usedlayers;
}

// Factors outside the used extents read 0 already; writing a 0 there would only widen them.
void zerofactor(Tnummatrix3& store, std::int32_t i, std::int32_t j, std::int32_t k)
{
    if (withinused(store, i, j, k)) store.setelement(u32(i), u32(j), u32(k), 0);
}

// Visits the stored entries of column p of a data matrix (row, value); nothing when the matrix
// has not reached column p.
template <class F>
void visitcolumn(const Tnummatrix& m, std::int32_t p, F&& f)
{
    // The test for zero is made on the stored long double, before the value is narrowed to float.
    // The matrix is being walked during the callbacks, so they must not write to it; those here
    // write only to the factor stores.
    if (p < 1 || u32(p) > m.usedcolumns) return;
    m.forEachInColumn(u32(p), [&](std::uint32_t i, std::uint32_t, long double v) {
        if (v != 0) f(static_cast<std::int32_t>(i), static_cast<float>(v));
    });
}

std::uint8_t methodof(std::int32_t p) { return processes->item(p).allocationmethod; }

// "output of steel" for a good delivered, "input of scrap" for a waste treated.
std::string functiontext(std::int32_t x, std::int32_t p)
{
    // Only a flow of kind 1 with a negative amount is named as an input; every other combination
    // is worded as an output.
    const Teconomicflow& flow = economicflows->item(x);
    const float amount = processdata->tmatrix.getelement(u32(x), u32(p));
    const bool input = flow.kind == 1 && amount < 0;
    return (input ? programsettings->inputtext : programsettings->outputtext) + flow.name;
}

// The display name of output k of a partitioned process: "[P3b] mill; output of bran".
std::string outputname(std::int32_t p, const std::vector<std::int32_t>& functional, std::uint32_t k)
{
    std::string name;
    // Slot 1 gets the letter a, slot 2 the letter b, and slot 26 ends at z. partitioningfaults
    // returns before it builds names for more slots than are allowed, which keeps the letter in
    // the alphabet.
    if (programsettings->includelabels)
        name = "[P" + std::to_string(p) + static_cast<char>('a' + k - 1) + "] ";
    return name + processes->item(p).name + "; " + functiontext(functional[k - 1], p);
}

// Returns 0 for a flow that is not functional, the same value slotfault takes to mean a shared
// entry.
std::uint32_t slotoffunctional(const std::vector<std::int32_t>& functional, std::int32_t e)
{
    const auto at = std::find(functional.begin(), functional.end(), e);
    return at == functional.end() ? 0 : static_cast<std::uint32_t>(at - functional.begin()) + 1;
}

// Factors of entry i of p in slots 1..n.
std::vector<float> factorsof(const Tnummatrix3& store, std::int32_t i, std::int32_t p, std::uint32_t n)
{
    std::vector<float> factors(n);
    for (std::uint32_t k = 1; k <= n; ++k) factors[k - 1] = readfactor(store, i, p, static_cast<std::int32_t>(k));
    return factors;
}

float matrixvalue(const Tnummatrix& m, std::int32_t i, std::int32_t j)
{
    // Outside the used extents the matrix's own default is returned, not 0. For the exchange rates
    // that default is 1, so a rate nobody set reads as 1.
    if (i < 1 || j < 1 || u32(i) > m.usedrows || u32(j) > m.usedcolumns) return m.defaultelement;
    return static_cast<float>(m.getelement(u32(i), u32(j)));
}

}  // namespace

// A factor never written reads as 0 and causes no growth, so callers may ask for any index, 0 and
// negative ones included.
float readfactor(const Tnummatrix3& store, std::int32_t i, std::int32_t j, std::int32_t k)
{
    return withinused(store, i, j, k) ? static_cast<float>(store.getelement(u32(i), u32(j), u32(k))) : 0.0F;
}

void writefactor(Tnummatrix3& store, std::int32_t i, std::int32_t j, std::int32_t k, float value)
{
    // A zero takes the path that never enlarges the store. Any other value makes room first and
    // then writes; on that path the indices are not checked and must be at least 1.
    if (value == 0) {
        zerofactor(store, i, j, k);
        return;
    }
    reserve(store, u32(i), u32(j), u32(k));
    store.setelement(u32(i), u32(j), u32(k), value);
}

// Copies p's factors from entry from to entry to, pairing the stores of both lists by position.
// Fewer than two functional flows means there is no partitioning to carry over.
void copyfactors(std::span<Tnummatrix3* const> source, std::int32_t from, std::span<Tnummatrix3* const> target,
                 std::int32_t to, std::int32_t p, std::int32_t n)
{
    if (n < 2) return;
    for (std::size_t w = 0; w < std::min(source.size(), target.size()); ++w)
        for (std::int32_t k = 1; k <= std::min(n, static_cast<std::int32_t>(outputslots)); ++k) {
            const float f = readfactor(*source[w], from, p, k);
            // A zero is still written over a nonzero target, or an old factor would survive the
            // copy. Only when both are 0 is there nothing to do.
            if (f != 0 || readfactor(*target[w], to, p, k) != 0) writefactor(*target[w], to, p, k, f);
        }
}

// A function is a positive amount of a flow of kind 0 or a negative amount of a flow of kind 1.
// The order of this list fixes the slot numbers for every caller, so changing the order of the
// walk would attach stored factors to other outputs.
std::vector<std::int32_t> functionalflowsof(std::int32_t p)
{
    std::vector<std::int32_t> functional;
    visitcolumn(processdata->tmatrix, p, [&](std::int32_t e, float v) {
        const std::uint8_t kind = economicflows->item(e).kind;
        if ((v > 0 && kind == 0) || (v < 0 && kind == 1)) functional.push_back(e);
    });
    return functional;
}

Tallocationdata::Tallocationdata()
    : tmatrixall1(allocationfields->tmatrixall1), tmatrixall2(allocationfields->tmatrixall2),
      hmatrixall1(allocationfields->hmatrixall1), hmatrixall2(allocationfields->hmatrixall2),
      imatrixall1(allocationfields->imatrixall1), imatrixall2(allocationfields->imatrixall2),
      truncate(allocationfields->truncate), equivalentflow(allocationfields->equivalentflow),
      processexchange(allocationfields->processexchange), descr1(allocationfields->descr1),
      descr2(allocationfields->descr2)
{
    // A rate matters only where an equivalent flow is set; everywhere else it is 1, the
    // default, so that the rates of a large project are not a dense table of ones.
    if (processexchange.usedrows == 0 && processexchange.usedcolumns == 0) processexchange.defaultelement = 1;
    // The hooks hold this object's address, so they are valid only while it lives; the destructor
    // takes them out again.
    AllocationUpkeep upkeep;
    upkeep.requestallocation = [this](std::int32_t p) { requestallocation(p); };
    upkeep.clearallocation = [this](std::int32_t p) { clearallocation(p); };
    setallocationupkeep(std::move(upkeep));
}

Tallocationdata::~Tallocationdata()
{
    // Puts empty hooks in place so that no later upkeep call reaches the destroyed object.
    setallocationupkeep({});
}

// Any w other than 2 gives the first set, so callers must pass 1 or 2 to get the one they mean.
Tallocationdata::Stores Tallocationdata::stores(int w)
{
    if (w == 2) return {tmatrixall2, hmatrixall2, imatrixall2};
    return {tmatrixall1, hmatrixall1, imatrixall1};
}

bool Tallocationdata::istruncated(std::int32_t e) const { return truncating_process(e) != 0; }

// Returns the lowest-numbered process that marks e and has surplus as its present method, or 0.
// Marks left by a process that has since changed method are ignored: with marks in 3 and 7, the
// answer is 3, or 7 if 3 now uses substitution. The minimum is kept explicitly, so the order of
// the walk does not matter.
std::int32_t Tallocationdata::truncating_process(std::int32_t e) const
{
    if (e < 1 || u32(e) > truncate.usedrows) return 0;
    std::int32_t first = 0;
    truncate.forEachInRow(u32(e), [&](std::uint32_t, std::uint32_t p, std::uint32_t marked) {
        const auto q = static_cast<std::int32_t>(p);
        if (marked != 0 && methodof(q) == allocationsurplus && (first == 0 || q < first)) first = q;
    });
    return first;
}

namespace {
// The first process in list order that substitutes e, 0 when none does.
std::int32_t firstsubstitution(const Tcountmatrix& equivalentflow, std::int32_t e)
{
    if (e < 1 || u32(e) > equivalentflow.usedrows) return 0;
    std::int32_t first = 0;
    equivalentflow.forEachInRow(u32(e), [&](std::uint32_t, std::uint32_t p, std::uint32_t a) {
        const auto q = static_cast<std::int32_t>(p);
        if (a != 0 && methodof(q) == allocationsubstitution && (first == 0 || q < first)) first = q;
    });
    return first;
}
}  // namespace

// This and getexchangerate both go through firstsubstitution, so the equivalent flow and the rate
// always come from the same process. 0 means that e is not substituted.
std::int32_t Tallocationdata::getequivalentflow(std::int32_t e) const
{
    const std::int32_t p = firstsubstitution(equivalentflow, e);
    return p == 0 ? 0 : static_cast<std::int32_t>(equivalentflow.getelement(u32(e), u32(p)));
}

float Tallocationdata::getexchangerate(std::int32_t e) const
{
    const std::int32_t p = firstsubstitution(equivalentflow, e);
    return p == 0 ? 1.0F : matrixvalue(processexchange, e, p);
}

// Lists every process that at present substitutes e, with the flow and rate each one uses.
std::vector<Tallocationdata::Substitution> Tallocationdata::substitutions_of(std::int32_t e) const
{
    std::vector<Substitution> found;
    if (e < 1 || u32(e) > equivalentflow.usedrows) return found;
    equivalentflow.forEachInRow(u32(e), [&](std::uint32_t, std::uint32_t p, std::uint32_t a) {
        const auto q = static_cast<std::int32_t>(p);
        if (a != 0 && methodof(q) == allocationsubstitution)
            found.push_back({q, static_cast<std::int32_t>(a), matrixvalue(processexchange, e, q)});
    });
    // Sorting by process puts the one firstsubstitution would choose at the front;
    // substitutionconflicts relies on that to tell which substitution is used.
    std::sort(found.begin(), found.end(), [](const Substitution& x, const Substitution& y) { return x.process < y.process; });
    return found;
}

namespace {
// A process that is not partitioned gets 1, so multiplying by the factor leaves its amounts
// unchanged. The method on the process, not the caller, selects the set of factors.
float partitionfactor(const Tnummatrix3& one, const Tnummatrix3& two, std::int32_t x, std::int32_t p, std::int32_t k)
{
    switch (methodof(p)) {
    case allocationpartitioning1: return readfactor(one, x, p, k);
    case allocationpartitioning2: return readfactor(two, x, p, k);
    default: return 1;
    }
}
}  // namespace

float Tallocationdata::getflowfactor(std::int32_t e, std::int32_t p, std::int32_t k) const
{
    return partitionfactor(tmatrixall1, tmatrixall2, e, p, k);
}

float Tallocationdata::getindustryfactor(std::int32_t j, std::int32_t p, std::int32_t k) const
{
    return partitionfactor(hmatrixall1, hmatrixall2, j, p, k);
}

float Tallocationdata::getinterventionfactor(std::int32_t g, std::int32_t p, std::int32_t k) const
{
    return partitionfactor(imatrixall1, imatrixall2, g, p, k);
}

// Brings back to 1 every rate without an equivalent flow, such as a 2.5 left after its
// substitution was removed. The cells are collected first so that the matrix is not written while
// it is being walked.
void Tallocationdata::setdefaultexchangerates()
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reset;
    processexchange.forEachEntry([&](std::uint32_t e, std::uint32_t p, long double rate) {
        if (rate != 1 && equivalentflow.getelement(e, p) == 0) reset.emplace_back(e, p);
    });
    for (const auto& [e, p] : reset) processexchange.setelement(e, p, 1);
}

// Gives each functional flow 1 in its own slot and 0 in the others of the list. With two functions
// the first flow gets 1, 0 and the second 0, 1, which is what slotfault demands.
void Tallocationdata::resetfunctionalfactors(std::int32_t p, int w, const std::vector<std::int32_t>& functional)
{
    Tnummatrix3& store = stores(w).economic;
    for (std::uint32_t k = 1; k <= functional.size(); ++k)
        for (std::uint32_t slot = 1; slot <= functional.size(); ++slot)
            writefactor(store, functional[slot - 1], p, static_cast<std::int32_t>(k), slot == k ? 1.0F : 0.0F);
}

// The list must not be empty, since its first flow sets the unit to compare with. 0 means that the
// units differ.
std::int32_t Tallocationdata::getcommonunit(const std::vector<std::int32_t>& functional) const
{
    const std::int32_t unit = economicflows->item(functional.front()).unit;
    for (const std::int32_t x : functional)
        if (economicflows->item(x).unit != unit) return 0;
    return unit;
}

// Expects one of the four bases that compute shares, the same one as on the process, because
// computedshares reads the basis from there. Any other would return no shares, and the writes
// below index one share per functional flow.
void Tallocationdata::applysharebasis(std::int32_t p, int w, std::uint8_t basis,
                                      const std::vector<std::int32_t>& functional)
{
    const Tprocess& process = processes->item(p);
    const std::int32_t attribute = w == 1 ? process.attribute1 : process.attribute2;
    std::vector<float> amounts;
    // One amount per functional flow, in the same order, so that computedshares returns as many
    // shares as there are slots.
    for (const std::int32_t x : functional)
        amounts.push_back(static_cast<float>(processdata->tmatrix.getelement(u32(x), u32(p))));
    const std::vector<float> shares = computedshares(p, w, functional, amounts);
    const auto n = static_cast<std::uint32_t>(functional.size());
    const Stores set = stores(w);
    const auto share = [&](Tnummatrix3& store, std::int32_t i) {
        for (std::uint32_t k = 1; k <= n; ++k) writefactor(store, i, p, static_cast<std::int32_t>(k), shares[k - 1]);
    };
    // Functional flows get their fixed 1 and 0 factors, while every other entry of the column gets
    // the shares. The walk below skips functional flows, or the shares would overwrite those fixed
    // factors.
    resetfunctionalfactors(p, w, functional);
    visitcolumn(processdata->tmatrix, p, [&](std::int32_t e, float) {
        if (slotoffunctional(functional, e) == 0) share(set.economic, e);
    });
    visitcolumn(processdata->hmatrix, p, [&](std::int32_t j, float) { share(set.industry, j); });
    visitcolumn(processdata->imatrix, p, [&](std::int32_t g, float) { share(set.environmental, g); });

    std::string name;
    // The description names the unit the amounts are in. With different units the shares are
    // computed all the same and the name becomes "?"; diagnose reports the mixture.
    if (basis == basisphysical) {
        const std::int32_t unit = getcommonunit(functional);
        name = unit == 0 ? "?" : units->item(unit).name;
    }
    if (basis == basisattribute && attribute >= 1 && attribute <= attributes->count)
        name = attributes->getdisplayname(attribute);
    Tstrvector& description = w == 1 ? descr1 : descr2;
    // Under the attribute basis the description is the user's to type: the attribute's name only
    // fills an empty one, so that a typed text outlives every later recompute.
    if (basis == basisattribute && u32(p) <= description.length && !description.getelement(u32(p)).empty()) return;
    description.setelement(u32(p), basisdescription(basis, w, n, name));
}

// Recomputes one set of factors from the basis on the process. With fewer than two functional
// flows, or more than there are slots, it returns before looking at the basis, so nothing is
// written or cleared.
void Tallocationdata::applybasis(std::int32_t p, int w)
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    // More functions than slots cannot be partitioned; the status says so.
    if (functional.size() < 2 || functional.size() > outputslots) return;
    const Tprocess& process = processes->item(p);
    const std::uint8_t basis = w == 1 ? process.basis1 : process.basis2;
    switch (basis) {
    case basisnone: cleardetails(p, w == 1 ? allocationpartitioning1 : allocationpartitioning2); return;
    case basisequal:
    case basisphysical:
    case basiseconomic:
    case basisattribute: applysharebasis(p, w, basis, functional); return;
    // Spreads one factor per slot over all entries that are not functional. An entry just added
    // still reads 0 and is skipped by the uniform visit, so it does not disturb the value the
    // others share. Each round reads and writes slot k alone, so the slots still to come are read
    // as they were.
    case basisstandard: {
        resetfunctionalfactors(p, w, functional);
        const Stores set = stores(w);
        for (std::uint32_t k = 1; k <= functional.size(); ++k) {
            const auto slot = static_cast<std::int32_t>(k);
            const float u = getuniformfactor(p, slot, w);
            visitcolumn(processdata->tmatrix, p, [&](std::int32_t e, float) {
                if (slotoffunctional(functional, e) == 0) writefactor(set.economic, e, p, slot, u);
            });
            visitcolumn(processdata->hmatrix, p, [&](std::int32_t j, float) { writefactor(set.industry, j, p, slot, u); });
            visitcolumn(processdata->imatrix, p,
                        [&](std::int32_t g, float) { writefactor(set.environmental, g, p, slot, u); });
        }
        return;
    }
    default: return;   // flexible: the typed factors stay
    }
}

// Looks over the factors in slot k of all entries of p except the functional flows, whose fixed 1
// and 0 would otherwise make nearly every slot look mixed. A w other than 1 or 2 gives 0.
float Tallocationdata::getuniformfactor(std::int32_t p, std::int32_t k, int w) const
{
    if (w != 1 && w != 2) return 0;
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    const Tnummatrix3& economic = w == 1 ? tmatrixall1 : tmatrixall2;
    const Tnummatrix3& industry = w == 1 ? hmatrixall1 : hmatrixall2;
    const Tnummatrix3& environmental = w == 1 ? imatrixall1 : imatrixall2;
    UniformFactor uniform;
    visitcolumn(processdata->tmatrix, p, [&](std::int32_t e, float) {
        if (slotoffunctional(functional, e) == 0) uniform.visit(readfactor(economic, e, p, k));
    });
    visitcolumn(processdata->hmatrix, p, [&](std::int32_t j, float) { uniform.visit(readfactor(industry, j, p, k)); });
    visitcolumn(processdata->imatrix, p,
                [&](std::int32_t g, float) { uniform.visit(readfactor(environmental, g, p, k)); });
    return uniform.result();
}

namespace {
// Functional flows of p that keep their function under surplus (no surplus mark) or
// substitution (no equivalent flow).
std::vector<std::int32_t> remainingflows(const Tallocationdata& data, std::int32_t p, std::uint8_t m,
                                         const std::vector<std::int32_t>& functional)
{
    // Any m other than surplus is judged by equivalent flows, so callers pass only those two
    // methods. A flow beyond the used rows has no mark and therefore keeps its function.
    std::vector<std::int32_t> remaining;
    for (const std::int32_t x : functional) {
        const bool gone = m == allocationsurplus
                              ? u32(x) <= data.truncate.usedrows && data.truncate.getelement(u32(x), u32(p)) != 0
                              : u32(x) <= data.equivalentflow.usedrows && data.equivalentflow.getelement(u32(x), u32(p)) != 0;
        if (!gone) remaining.push_back(x);
    }
    return remaining;
}
}  // namespace

// Gives one line for each other process that substitutes a flow of p by another flow or at another
// rate, compared exactly. If processes 2, 5 and 8 use the same flow at rates 1, 1 and 2, asking
// for 5 gives one line, about 8, which adds that the rate of 2 is used for all 3.
std::vector<std::string> Tallocationdata::substitutionconflicts(std::int32_t p) const
{
    std::vector<std::string> lines;
    for (const std::int32_t x : functionalflowsof(p)) {
        if (u32(x) > equivalentflow.usedrows) continue;
        const auto a = static_cast<std::int32_t>(equivalentflow.getelement(u32(x), u32(p)));
        if (a == 0) continue;
        const float rate = matrixvalue(processexchange, x, p);
        const std::vector<Substitution> all = substitutions_of(x);
        for (const Substitution& other : all) {
            if (other.process == p || (other.equivalent == a && other.rate == rate)) continue;
            // The calculation keeps one substitution per flow: the first process's, for every process.
            const Substitution& used = all.front();
            lines.push_back(economicflows->getdisplayname(x) + ": substituted by " + economicflows->getdisplayname(a) +
                            " x " + numtostr(rate) + " here, by " + economicflows->getdisplayname(other.equivalent) +
                            " x " + numtostr(other.rate) + " in " + processes->getlabel(other.process) +
                            "; " + substitutionusedtext(economicflows->getdisplayname(used.equivalent), used.rate,
                                                        processes->getlabel(used.process), all.size()));
        }
    }
    return lines;
}

// Judges p as if its method were m, which need not be the method it has. "-" means nothing is
// wrong, and full chooses between the reason and the bare word "invalid".
void Tallocationdata::getstatustext(std::int32_t p, std::uint8_t m, std::string& text, bool full) const
{
    text = "-";
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    const auto n = static_cast<std::uint32_t>(functional.size());
    switch (m) {
    case allocationnone:
        if (n > 1) text = "not allocated";
        return;
    case allocationsurplus:
    case allocationsubstitution:
        // The number of remaining flows is judged first; conflicts with other processes are looked
        // for only when that number is right, so the first fault is the one shown.
        text = remainingstatustext(m, static_cast<std::uint32_t>(remainingflows(*this, p, m, functional).size()), full);
        // Two processes substituting one flow differently: the calculation takes the first.
        if (text == "-" && m == allocationsubstitution && !substitutionconflicts(p).empty())
            text = full ? "invalid substitution: substituted differently by another process" : "invalid";
        return;
    case allocationpartitioning1:
    case allocationpartitioning2: {
        if (n > outputslots) {
            text = full ? "invalid partitioning: more than 26 functional flows" : "invalid";
            return;
        }
        std::vector<std::string> lines;
        // Uses the same check as diagnose, so a status of "invalid" always has lines to explain
        // it. Without functional flows the factor lists are empty and sum to 0, so a process that
        // has any entries is invalid.
        partitioningfaults(p, m, lines);
        if (!lines.empty()) text = full ? "invalid partitioning" : "invalid";
        return;
    }
    default: return;
    }
}

// Adds to lines without clearing them, so a caller can gather several diagnoses in one list.
void Tallocationdata::diagnose(std::int32_t p, std::uint8_t m, std::vector<std::string>& lines) const
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    const auto n = static_cast<std::uint32_t>(functional.size());
    if (m == allocationnone) {
        if (n > 1) lines.push_back(remainingline(n));
        return;
    }
    if (m == allocationsurplus || m == allocationsubstitution) {
        const auto r = static_cast<std::uint32_t>(remainingflows(*this, p, m, functional).size());
        if (r != 1) lines.push_back(remainingline(r));
        if (m == allocationsubstitution)
            for (std::string& line : substitutionconflicts(p)) lines.push_back(std::move(line));
        return;
    }
    if (m != allocationpartitioning1 && m != allocationpartitioning2) return;
    partitioningfaults(p, m, lines);
    // Mixed units are reported here but not counted by getstatustext, so a process can show "-" as
    // its status and still get this line.
    const std::vector<std::int32_t> mixed = physical_units_differ(p, m == allocationpartitioning1 ? 1 : 2);
    if (mixed.empty()) return;
    std::string units;
    for (const std::int32_t x : mixed)
        units += (units.empty() ? "" : ", ") + economicflows->getdisplayname(x) + " in " + economicflows->getunitname(x);
    lines.push_back("Physical basis over different units: " + units + " (their amounts are added as they are) => one unit");
}

// Returns all functional flows of p, not just the odd ones, when the physical basis would add
// amounts in different units; otherwise the list is empty. The size is tested first because
// getcommonunit needs a flow to start from.
std::vector<std::int32_t> Tallocationdata::physical_units_differ(std::int32_t p, int w) const
{
    const Tprocess& process = processes->item(p);
    if ((w == 1 ? process.basis1 : process.basis2) != basisphysical) return {};
    std::vector<std::int32_t> functional = functionalflowsof(p);
    if (functional.size() < 2 || getcommonunit(functional) != 0) return {};
    return functional;
}

// Checks only entries with a nonzero amount in the data matrices; factors stored for entries the
// process no longer has are not looked at.
void Tallocationdata::partitioningfaults(std::int32_t p, std::uint8_t m, std::vector<std::string>& lines) const
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    const auto n = static_cast<std::uint32_t>(functional.size());
    // Beyond the slot limit the factors cannot all be stored, so this one line replaces the checks
    // of the entries.
    if (n > outputslots) {
        lines.push_back("Functional flows = " + std::to_string(n) + " => at most " + std::to_string(outputslots));
        return;
    }
    const int w = m == allocationpartitioning1 ? 1 : 2;
    const Tnummatrix3& economic = w == 1 ? tmatrixall1 : tmatrixall2;
    const Tnummatrix3& industry = w == 1 ? hmatrixall1 : hmatrixall2;
    const Tnummatrix3& environmental = w == 1 ? imatrixall1 : imatrixall2;
    std::vector<std::string> outputs;
    for (std::uint32_t k = 1; k <= n; ++k) outputs.push_back(outputname(p, functional, k));
    visitcolumn(processdata->tmatrix, p, [&](std::int32_t e, float) {
        // Only economic flows can be functional, so they alone pass a slot. Industries and
        // environmental flows pass 0 and are held to the range and the sum.
        const std::vector<float> factors = factorsof(economic, e, p, n);
        partitionentrylines({factors, slotoffunctional(functional, e)}, outputs, economicflows->getdisplayname(e), lines);
    });
    visitcolumn(processdata->hmatrix, p, [&](std::int32_t j, float) {
        const std::vector<float> factors = factorsof(industry, j, p, n);
        partitionentrylines({factors, 0}, outputs, industries->getdisplayname(j), lines);
    });
    visitcolumn(processdata->imatrix, p, [&](std::int32_t g, float) {
        const std::vector<float> factors = factorsof(environmental, g, p, n);
        partitionentrylines({factors, 0}, outputs, environmentalflows->getdisplayname(g), lines);
    });
}

std::string Tallocationdata::getdetailstext(std::int32_t p) const
{
    const Tprocess& process = processes->item(p);
    switch (process.allocationmethod) {
    case allocationnone: return "none";
    case allocationsurplus:
    case allocationsubstitution: {
        const std::uint8_t m = process.allocationmethod;
        const std::vector<std::int32_t> remaining = remainingflows(*this, p, m, functionalflowsof(p));
        // The label below names the single flow that keeps its function; with none or several
        // there is no such flow to name.
        if (remaining.size() != 1) return "error";
        return (m == allocationsurplus ? "surplus: " : "substitution: ") + economicflows->getlabel(remaining.front());
    }
    case allocationpartitioning1:
    case allocationpartitioning2: {
        const bool one = process.allocationmethod == allocationpartitioning1;
        switch (one ? process.basis1 : process.basis2) {
        case basisnone: return "error";
        case basisequal: return "equal";
        case basisphysical: return "physical";
        case basiseconomic: return "economic";
        case basisstandard: return "standard";
        case basisflexible: return "flexible";
        case basisattribute: return "attribute: " + attributes->getlabel(one ? process.attribute1 : process.attribute2);
        default: return "";
        }
    }
    default: return "";
    }
}

// Walks the whole store instead of the data matrix column, so factors of entries the process no
// longer has are cleared too. The cells are noted first and zeroed afterwards, which keeps the
// store unchanged during the walk.
void Tallocationdata::clearfactorsofstores(std::int32_t p, std::uint32_t n, const Stores& set)
{
    for (Tnummatrix3* store : {&set.economic, &set.industry, &set.environmental}) {
        std::vector<std::tuple<std::uint32_t, std::uint32_t>> cells;
        store->forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double) {
            if (j == u32(p) && k <= n) cells.emplace_back(i, k);
        });
        for (const auto& [i, k] : cells) store->setelement(i, u32(p), k, 0);
    }
}

void Tallocationdata::clearfactors(std::int32_t p, std::uint32_t n)
{
    clearfactorsofstores(p, n, stores(1));
    clearfactorsofstores(p, n, stores(2));
}

// Clears what the user entered for one method and leaves the method and basis on the process
// alone. allocationall calls it again for each of the four methods that have details.
void Tallocationdata::cleardetails(std::int32_t p, std::uint8_t m)
{
    switch (m) {
    case allocationall:
        for (const std::uint8_t each : {allocationsurplus, allocationsubstitution, allocationpartitioning1,
                                        allocationpartitioning2})
            cleardetails(p, each);
        return;
    case allocationsurplus:
        for (const std::int32_t x : functionalflowsof(p)) truncate.setelement(u32(x), u32(p), 0);
        return;
    case allocationsubstitution:
        // The rate goes back to 1, not 0, because 1 is what a flow without an equivalent flow is
        // expected to have. The flows are those that are functional at the time of the call.
        for (const std::int32_t x : functionalflowsof(p)) {
            equivalentflow.setelement(u32(x), u32(p), 0);
            processexchange.setelement(u32(x), u32(p), 1);
        }
        return;
    case allocationpartitioning1:
    case allocationpartitioning2: {
        const int w = m == allocationpartitioning1 ? 1 : 2;
        // Clears all slots, not just as many as there are functional flows now, so factors from a
        // time with more functions go as well. The description is emptied too, which lets an
        // attribute basis fill in its name again.
        clearfactorsofstores(p, outputslots, stores(w));
        (w == 1 ? descr1 : descr2).setelement(u32(p), "");
        return;
    }
    default: return;
    }
}

// Leaves the clearing to allocationfields, from which the constructor took the members; the upkeep
// hooks stay in place.
void Tallocationdata::clear()
{
    allocationfields->clearfields();
}
