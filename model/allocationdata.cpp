#include "model/allocationdata.h"

#include "toolkit/numtext.h"

#include <cmath>

namespace {

// Agreement to about six digits, as the factor rules ask; numbers of opposite sign never agree.
bool nearlyequal(float a, float b)
{
    const float product = a * b;
    if (product == 0) return std::fabs(a - b) < 1e-6F;
    if (product < 0) return false;
    const float ratio = b / a;
    return ratio > 0.999999F && ratio < 1.000001F;
}

float partitionsum(std::span<const float> factors)
{
    float sum = 0;
    for (const float f : factors) sum += f;
    return sum;
}

// The target a factor of slot k misses, or nullptr when it keeps its rule.
const char* slotfault(const PartitionEntry& entry, std::uint32_t k, float f)
{
    if (entry.functionalslot == 0) return f >= 0 && f <= 1 ? nullptr : " => [0, 1]";
    if (entry.functionalslot == k) return nearlyequal(1, f) ? nullptr : " => 1";
    return f == 0 ? nullptr : " => 0";
}

}  // namespace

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
        return basis == basisphysical ? std::fabs(x.amount) : std::fabs(x.amount * x.weight);
    };
    float total = 0;
    for (const FunctionalAmount& x : functional) total += weighted(x);
    for (const FunctionalAmount& x : functional) shares.push_back(total == 0 ? 0.0F : weighted(x) / total);
    return shares;
}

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

bool partitionentrysound(const PartitionEntry& entry)
{
    for (std::uint32_t k = 1; k <= entry.factors.size(); ++k)
        if (slotfault(entry, k, entry.factors[k - 1]) != nullptr) return false;
    return nearlyequal(1, partitionsum(entry.factors));
}

void partitionentrylines(const PartitionEntry& entry, const std::vector<std::string>& outputnames,
                         const std::string& entryname, std::vector<std::string>& lines)
{
    for (std::uint32_t k = 1; k <= entry.factors.size(); ++k) {
        const float f = entry.factors[k - 1];
        if (const char* target = slotfault(entry, k, f))
            lines.push_back(outputnames.at(k - 1) + ": " + entryname + ": " + numtostr(f) + target);
    }
    if (const float sum = partitionsum(entry.factors); !nearlyequal(1, sum))
        lines.push_back(entryname + ": " + numtostr(sum) + " => 1");
}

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

void UniformFactor::visit(float factor)
{
    if (factor == 0) return;
    if (m_candidate == 0)
        m_candidate = factor;
    else if (factor != m_candidate)
        m_mixed = true;
}
