/*
 * Works out what entries summed from several exchanges need beyond their sum. ColumnSums is filled
 * by add; weigh and summedentries then find exchanges by the positions given to add, so they need
 * that same data set's vector. SummedShares turns stored fractions into amounts for each flow and
 * slot.
 */
#include "exchange/detail/ecospoldentries.h"

#include "model/processes.h"

#include <algorithm>
#include <filesystem>

float signedamount(const EcospoldExchange& x)
{
    return !x.meanValue ? 0.0F : isinput(x) ? -*x.meanValue : *x.meanValue;
}

std::string ecospolddatasetname(std::int32_t p, std::int32_t number, const std::string& filename)
{
    return processes->getlabel(p) + " " + processes->items[p - 1].name + " (data set " + std::to_string(number) +
           " of " + std::filesystem::path(filename).filename().string() + ")";
}

void ColumnSums::weigh(const std::vector<EcospoldExchange>& exchanges)
{
    const auto gross = [&](std::size_t k) { return std::abs(static_cast<double>(signedamount(exchanges[k]))); };
    // An entry of one exchange gets 0, so netszero holds for it at exactly 0. Inputs of 0.1 and
    // 0.2 against an output of 0.3 give a gross of 0.6.
    for (Entry& e : m_entries) e.gross = e.exchanges > 1 ? gross(e.first) : 0;
    for (const auto& [entry, exchange] : m_added) m_entries[entry].gross += gross(exchange);
}

std::vector<ColumnSums::Summed> ColumnSums::summedentries(const std::vector<EcospoldExchange>& exchanges) const
{
    std::vector<std::vector<std::size_t>> members(m_entries.size());
    for (const auto& [entry, exchange] : m_added) {
        // m_added leaves out the exchange that made the entry, so it goes in front here.
        if (members[entry].empty()) members[entry].push_back(m_entries[entry].first);
        members[entry].push_back(exchange);
    }
    const auto named = [&](std::size_t k) {
        const EcospoldExchange& x = exchanges[k];
        return std::tie(x.name, x.category, x.subCategory, x.unit, x.location);
    };
    std::vector<Summed> summed;
    for (std::size_t e = 0; e < members.size(); ++e) {
        std::vector<std::size_t>& listed = members[e];
        if (listed.empty()) continue;
        std::vector<std::size_t> inorder = listed;
        std::sort(listed.begin(), listed.end(), [&](std::size_t a, std::size_t b) { return named(a) < named(b); });
        // Sorting put like flows side by side: A, B, A becomes A, A, B and counts 2 flows in 3
        // exchanges.
        std::int64_t flows = 1;
        for (std::size_t k = 1; k < listed.size(); ++k)
            if (named(listed[k - 1]) != named(listed[k])) ++flows;
        // The pointer into m_entries holds until the next add or start.
        summed.push_back({&m_entries[e], static_cast<std::int64_t>(listed.size()), flows, std::move(inorder)});
    }
    return summed;
}

void SummedShares::allocated(const std::function<double(std::int32_t number)>& amount,
                             const std::function<void(std::int32_t flow, std::int32_t slot, double allocated)>& to) const
{
    std::map<std::pair<std::int32_t, std::int32_t>, double> sums(m_whole.begin(), m_whole.end());
    // A pair without a whole amount starts at 0. Fractions 0.25 and 0.5 of amounts 8 and 4 add 2 +
    // 2 = 4.
    for (const auto& [key, fraction] : m_fractions)
        sums[{std::get<0>(key), std::get<1>(key)}] += fraction * amount(std::get<3>(key));
    for (const auto& [key, sum] : sums) to(key.first, key.second, sum);
}
