// model/allocationdata.h: how a process with two or more functional flows is turned into one
// column per function (surplus, substitution or one of two partitionings), with the partition
// factors, the substitution data, the recomputation of factors from a basis and the texts that
// tell whether the details of a method are sound.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
