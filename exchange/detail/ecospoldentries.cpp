#include "exchange/detail/ecospoldentries.h"

#include <algorithm>

std::vector<ColumnSums::Summed> ColumnSums::summedentries(const std::vector<EcospoldExchange>& exchanges) const
{
    std::vector<std::vector<std::size_t>> members(m_entries.size());
    for (const auto& [entry, exchange] : m_added) {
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
        std::sort(listed.begin(), listed.end(), [&](std::size_t a, std::size_t b) { return named(a) < named(b); });
        std::int64_t flows = 1;
        for (std::size_t k = 1; k < listed.size(); ++k)
            if (named(listed[k - 1]) != named(listed[k])) ++flows;
        summed.push_back({&m_entries[e], static_cast<std::int64_t>(listed.size()), flows});
    }
    return summed;
}
