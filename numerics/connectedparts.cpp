// numerics/connectedparts.cpp
#include "numerics/connectedparts.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace numerics {

std::vector<std::vector<std::uint32_t>> connectedparts(std::span<const std::uint32_t> start,
                                                       std::span<const std::uint32_t> link)
{
    // The last entry of start only closes the last node's links, hence the minus 1; an empty start
    // gives no nodes and no parts.
    const auto n = static_cast<std::uint32_t>(start.empty() ? 0 : start.size() - 1);
    constexpr std::uint32_t unseen = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> order(n, unseen), low(n, 0), stack;
    std::vector<bool> stacked(n, false);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;   // a node and its next link
    std::vector<std::vector<std::uint32_t>> parts;
    std::uint32_t counter = 0;
    const auto visit = [&](std::uint32_t v) {
        order[v] = low[v] = counter++;
        stack.push_back(v);
        stacked[v] = true;
        calls.emplace_back(v, start[v]);
    };
    for (std::uint32_t first = 0; first < n; ++first) {
        if (order[first] != unseen) continue;
        visit(first);
        while (!calls.empty()) {
            const std::uint32_t v = calls.back().first;
            const std::uint32_t position = calls.back().second;
            if (position < start[v + 1]) {
                // Advanced before visit, which pushes a new last entry onto calls.
                ++calls.back().second;
                // A visited node no longer stacked belongs to a finished part, so a link to it
                // must not lower low[v].
                const std::uint32_t w = link[position];
                if (order[w] == unseen)
                    visit(w);
                else if (stacked[w])
                    low[v] = std::min(low[v], order[w]);
                continue;
            }
            // Equality means v reaches no earlier node still stacked, so v and everything above it
            // form one part. With links 0 to 1, 1 to 0 and 1 to 2, node 2 closes first, then 1
            // passes its low of 0 to node 0, giving {2}, {1, 0}.
            if (low[v] == order[v]) {
                std::vector<std::uint32_t> part;
                std::uint32_t w = unseen;
                do {
                    w = stack.back();
                    stack.pop_back();
                    stacked[w] = false;
                    part.push_back(w);
                } while (w != v);
                parts.push_back(std::move(part));
            }
            calls.pop_back();
            // Hands the result to the node that called v, as a return from recursion would.
            if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
        }
    }
    return parts;
}

}  // namespace numerics
