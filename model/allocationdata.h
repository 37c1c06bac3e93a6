// model/allocationdata.h: how a process with two or more functional flows is turned into one
// column per function (surplus, substitution or one of two partitionings), with the partition
// factors, the substitution data, the recomputation of factors from a basis and the texts that
// tell whether the details of a method are sound.
#pragma once

#include "numerics/nummatrix3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Tcountmatrix;
class Tnummatrix;
class Tstrvector;

// Output slots of a process: the k-th functional flow owns slot k, shown as the letters a..z.
// A process with more functional flows than this cannot be partitioned.
inline constexpr std::uint32_t outputslots = 26;

// Allocation method codes of a process.
enum : std::uint8_t {
    allocationall = 0,   // callers: every method
    allocationnone = 1,
    allocationsurplus = 2,
    allocationsubstitution = 3,
    allocationpartitioning1 = 4,
    allocationpartitioning2 = 5,
};

// Bases of a partitioning.
enum : std::uint8_t {
    basisnone = 0,
    basisequal = 1,
    basisphysical = 2,
    basiseconomic = 3,
    basisstandard = 4,
    basisflexible = 5,
    basisattribute = 6,
};

// The name of a method code ("all", "none", "surplus", "substitution", "partitioning1",
// "partitioning2"); another code leaves the text as it was.
void getmethodname(std::uint8_t m, std::string& text);

// What a computed basis weighs each functional flow k by: its amount a_k, and its price or
// attribute value.
struct FunctionalAmount {
    float amount = 0;
    float weight = 0;   // price (economic basis) or attribute value (attribute basis)
};

// The shares s_k of the functional flows under the equal, physical, economic or attribute
// basis, in single precision slot by slot; all 0 when the weights sum to 0. Empty for another
// basis.
std::vector<float> basisshares(std::uint8_t basis, std::span<const FunctionalAmount> functional);
// The shares partitioning w (1 or 2) of process p gives the functional flows `functional` of
// these amounts (one each) under its basis, with the flows' prices or attribute values as they
// stand; empty unless the basis is equal, physical, economic or attribute.
std::vector<float> computedshares(std::int32_t p, int w, std::span<const std::int32_t> functional,
                                  std::span<const float> amounts);

// The description a computed basis writes for partitioning w: "Equal basis (1/n)" (w = 1) or
// "Equal basis" (w = 2), "Physical basis (unit)", "Economic basis", or the attribute's name.
// `name` is the unit shared by all functional flows ("?" when they differ) or the attribute's
// display name.
std::string basisdescription(std::uint8_t basis, int w, std::uint32_t n, const std::string& name);

// One entry of a partitioned process: its factors in the slots 1..n and the slot it owns when
// it is the k-th functional flow (0 when it is not functional).
struct PartitionEntry {
    std::span<const float> factors;
    std::uint32_t functionalslot = 0;
};
// Whether the entry keeps the rules of a partitioning: a functional flow has 1 in its own slot
// and exactly 0 in the others, another entry lies in [0, 1] in every slot, and every entry's
// factors sum to 1 (near equality as single precision allows).
bool partitionentrysound(const PartitionEntry& entry);
// The diagnosis lines of one entry: per slot, outputnames[k - 1] + ": " + entry name + ": " +
// factor + " => [0, 1]", " => 1" or " => 0"; then, for a bad sum, entry name + ": " + sum + " => 1".
void partitionentrylines(const PartitionEntry& entry, const std::vector<std::string>& outputnames,
                         const std::string& entryname, std::vector<std::string>& lines);

// Status text of surplus or substitution from the remaining functionality r (functional flows
// neither marked as surplus nor substituted): "-" when r is 1, else the short "invalid" or the
// full "invalid surplus: too many functional flows" / "...: no functional flows".
std::string remainingstatustext(std::uint8_t m, std::uint32_t remaining, bool full);
// "Remaining functionality = " + r + " => 1".
std::string remainingline(std::uint32_t remaining);

// What the calculation does with a flow that `count` processes substitute differently: "the
// calculation uses " + flow + " x " + rate + " of " + process + " for both" (or " for all " +
// count), with the equivalent flow and the process of the first substitution as the caller names
// them.
std::string substitutionusedtext(const std::string& flow, float rate, const std::string& process, std::size_t count);

// The uniform factor of a slot: the first non-zero factor when every later non-zero factor
// equals it, else 0; 0 when there is none.
class UniformFactor {
public:
    void visit(float factor);
    float result() const { return m_mixed ? 0.0F : m_candidate; }

private:
    float m_candidate = 0;
    bool m_mixed = false;
};

// ---------------------------------------------------------------- the allocation data

// The factor stores of both partitionings (economic flows, industries or environmental flows x
// processes x output slots), the surplus marks, the substitution data and the descriptions. The
// table of bindings keeps them with the other per-item data (`allocationfields`), so that they
// follow the lists; they are named here under their own names. Unsound details are stored as entered and
// reported by the status texts and the diagnosis. Nothing here invalidates the calculation or
// marks the project modified: the callers do.
class Tallocationdata {
public:
    Tnummatrix3& tmatrixall1;   // economic flows x processes x slots, partitioning1
    Tnummatrix3& tmatrixall2;
    Tnummatrix3& hmatrixall1;   // industries x processes x slots
    Tnummatrix3& hmatrixall2;
    Tnummatrix3& imatrixall1;   // environmental flows x processes x slots
    Tnummatrix3& imatrixall2;
    Tcountmatrix& truncate;           // economic flows x processes: 1 a surplus flow
    Tcountmatrix& equivalentflow;     // economic flows x processes: the flow it counts as, 0 none
    Tnummatrix& processexchange;      // economic flows x processes: amount of the equivalent flow
    Tstrvector& descr1;               // per process: description of partitioning1
    Tstrvector& descr2;

    // Needs the lists and `allocationfields`; the lists' requests for and clearing of an
    // allocation on a change of flow kind come here while it lives.
    Tallocationdata();
    ~Tallocationdata();
    Tallocationdata(const Tallocationdata&) = delete;
    Tallocationdata& operator=(const Tallocationdata&) = delete;

    // --- read by the calculation
    // Whether a process allocated by surplus marks e as a surplus.
    bool istruncated(std::int32_t e) const;
    // The first process (list order) allocated by surplus that marks e as a surplus; 0 none.
    std::int32_t truncating_process(std::int32_t e) const;
    // A process allocated by substitution that replaces e: the flow it counts e as, at its rate.
    struct Substitution {
        std::int32_t process = 0;
        std::int32_t equivalent = 0;
        float rate = 1;
    };
    // Every process that substitutes e, in list order; the calculation takes the first for all.
    std::vector<Substitution> substitutions_of(std::int32_t e) const;
    // The equivalent flow of e in the first process (list order) that substitutes it; 0 none.
    std::int32_t getequivalentflow(std::int32_t e) const;
    // The exchange rate of that same process; 1 when none substitutes e.
    float getexchangerate(std::int32_t e) const;
    // The factor of slot k of partitioning 1 or 2, by p's method; 1 for any other method
    // without reading a store. A slot beyond the used ones reads 0.
    float getflowfactor(std::int32_t e, std::int32_t p, std::int32_t k) const;
    float getindustryfactor(std::int32_t j, std::int32_t p, std::int32_t k) const;
    float getinterventionfactor(std::int32_t g, std::int32_t p, std::int32_t k) const;
    // Exchange rate 1 wherever no equivalent flow is set.
    void setdefaultexchangerates();
    // The factors of partitioning w of p from its basis, and the description of a computed
    // basis (the attribute basis writes only into an empty description: it may be typed).
    void applybasis(std::int32_t p, int w);

    // --- texts and checks
    // Short text of the details of p's current method ("none", "surplus: [G2]", "equal", ...).
    std::string getdetailstext(std::int32_t p) const;
    // "-" when the details of method m are sound for p, else the short or the full fault text.
    void getstatustext(std::int32_t p, std::uint8_t m, std::string& text, bool full) const;
    // Appends one line per fault of method m for p, then a line for a physical basis over
    // functional flows of different units (which the status does not count as a fault: the basis
    // gives its factors, but adds amounts of different units).
    void diagnose(std::int32_t p, std::uint8_t m, std::vector<std::string>& lines) const;
    // The functional flows of p when partitioning w adds their amounts on the physical basis
    // although their units differ; empty otherwise.
    std::vector<std::int32_t> physical_units_differ(std::int32_t p, int w) const;
    // The common non-zero factor of slot k of partitioning w over p's non-functional entries.
    float getuniformfactor(std::int32_t p, std::int32_t k, int w) const;

    // --- clearing
    // The details of method m for p (0 all methods; 1 nothing).
    void cleardetails(std::int32_t p, std::uint8_t m);
    // Empties the six stores, the surplus marks, the substitution data and the descriptions.
    void clear();

    // --- upkeep while the item editor and the lists change entries (model/allocationupkeep.cpp)
    // c is the number of functional flows of p before the caller changed the entry.
    void addeconomicentry(std::int32_t e, std::int32_t p, std::int32_t c);
    void flipeconomicentry(std::int32_t e, std::int32_t p, std::int32_t c);
    void removeeconomicentry(std::int32_t p, std::int32_t c);
    void addenvironmentalentry(std::int32_t g, std::int32_t p);
    void removeenvironmentalentry(std::int32_t g, std::int32_t p);
    // p just became multifunctional, or single-functional, through a change of flow kind.
    void requestallocation(std::int32_t p);
    void clearallocation(std::int32_t p);
    // Factors and details of the entries that p no longer has.
    void cleanup(std::int32_t p);

    // The two store sets: 1 (tmatrixall1, hmatrixall1, imatrixall1) or 2.
    struct Stores {
        Tnummatrix3& economic;
        Tnummatrix3& industry;
        Tnummatrix3& environmental;
    };
    Stores stores(int w);
    // The stores of the economic (environmental) entries of processes, partitioning1 and 2.
    std::array<Tnummatrix3*, 2> economicstores() { return {&tmatrixall1, &tmatrixall2}; }
    std::array<Tnummatrix3*, 2> environmentalstores() { return {&imatrixall1, &imatrixall2}; }

private:
    void resetfunctionalfactors(std::int32_t p, int w, const std::vector<std::int32_t>& functional);
    void applysharebasis(std::int32_t p, int w, std::uint8_t basis, const std::vector<std::int32_t>& functional);
    std::int32_t getcommonunit(const std::vector<std::int32_t>& functional) const;
    // Every factor of p in slots 1..n (all six stores, all rows).
    void clearfactors(std::int32_t p, std::uint32_t n);
    void clearfactorsofstores(std::int32_t p, std::uint32_t n, const Stores& set);
    // At least n slots in every store (never more than `outputslots`).
    void ensureslots(std::uint32_t n);
    // Conflicting substitutions of p's functional flows by other processes.
    std::vector<std::string> substitutionconflicts(std::int32_t p) const;
    // The lines of the partitioning rules that p breaks under method m (4 or 5).
    void partitioningfaults(std::int32_t p, std::uint8_t m, std::vector<std::string>& lines) const;
};

// Created by the project object; null before start-up and after shut-down.
extern Tallocationdata* allocationdata;

// A factor of a store, 0 outside its used extents (a line the store has not reached yet).
float readfactor(const Tnummatrix3& store, std::int32_t i, std::int32_t j, std::int32_t k);
// Writes a factor, making room in the store's declared extents first (geometric growth).
void writefactor(Tnummatrix3& store, std::int32_t i, std::int32_t j, std::int32_t k, float value);
// The factors of line `from` of the stores `source` in process p, slots 1..n, for line `to` of the
// stores `target` (each store of `source` into the one at its place in `target`: the two
// partitionings): an entry that changes line keeps the shares it had. Nothing where n < 2.
void copyfactors(std::span<Tnummatrix3* const> source, std::int32_t from, std::span<Tnummatrix3* const> target,
                 std::int32_t to, std::int32_t p, std::int32_t n);

// The functional flows of p in list order (goods with a positive entry, wastes with a negative
// one), from the stored entries of its column.
std::vector<std::int32_t> functionalflowsof(std::int32_t p);
