/*
 * Turns a new order into positions, tests positions for the identity and unrolls them into single
 * moves. Only positionsoforder checks its input; movesofpermutation relies on a true permutation
 * with entry 0 unused.
 */
#include "model/permutation.h"

std::vector<std::int32_t> positionsoforder(const std::vector<std::int32_t>& order)
{
    const auto n = static_cast<std::int32_t>(order.size());
    std::vector<std::int32_t> newposition(order.size() + 1, 0);
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t old = order[static_cast<std::size_t>(k - 1)];
        // A slot already filled is non-zero, so this catches duplicates too, and n entries that
        // pass make a full permutation. An empty order gives the one entry 0, not the empty vector
        // of a refusal.
        if (old < 1 || old > n || newposition[static_cast<std::size_t>(old)] != 0) return {};
        newposition[static_cast<std::size_t>(old)] = k;
    }
    return newposition;
}

bool isidentity(const std::vector<std::int32_t>& newposition)
{
    for (std::size_t k = 1; k < newposition.size(); ++k)
        if (newposition[k] != static_cast<std::int32_t>(k)) return false;
    return true;
}

std::vector<std::pair<std::int32_t, std::int32_t>> movesofpermutation(const std::vector<std::int32_t>& newposition)
{
    // current[p]: the old number of the item standing at p as the moves go on.
    const std::size_t n = newposition.empty() ? 0 : newposition.size() - 1;
    std::vector<std::int32_t> current(n + 1, 0);
    for (std::size_t k = 1; k <= n; ++k) current[k] = static_cast<std::int32_t>(k);
    std::vector<std::int32_t> order(n + 1, 0);
    for (std::size_t k = 1; k <= n; ++k) order[static_cast<std::size_t>(newposition[k])] = static_cast<std::int32_t>(k);
    std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    for (std::size_t t = 1; t <= n; ++t) {
        // Places before t are settled. The search has no bound and ends only because order[t]
        // still stands at t or later.
        std::size_t from = t;
        while (current[from] != order[t]) ++from;
        if (from == t) continue;
        moves.emplace_back(static_cast<std::int32_t>(from), static_cast<std::int32_t>(t));
        // The items at t to from - 1 shift up by one. Positions {0, 2, 3, 1} give the order 3, 1,
        // 2: the single move (3, 1) settles it.
        std::rotate(current.begin() + static_cast<std::ptrdiff_t>(t), current.begin() + static_cast<std::ptrdiff_t>(from),
                    current.begin() + static_cast<std::ptrdiff_t>(from + 1));
    }
    return moves;
}
