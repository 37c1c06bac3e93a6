// numerics/detail/blocksplit.cpp
#include "numerics/detail/blocksplit.h"

#include <numeric>

namespace numerics::detail {

namespace {

// Union-find over rows (0..m-1) and columns (m..m+n-1).
struct Joined {
    std::vector<std::uint32_t> parent;
    explicit Joined(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0U); }
    // Path halving: each node passed is pointed at its grandparent, so a lookup also shortens
    // later ones and changes `parent`.
    std::uint32_t find(std::uint32_t x)
    {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    }
    // Where both already share a root, this assigns the root to itself and changes nothing.
    void join(std::uint32_t x, std::uint32_t y) { parent[find(x)] = find(y); }
};

}  // namespace

BlockSplit splitblocks(const CscMatrix& a)
{
    const auto m = static_cast<std::uint32_t>(a.rows);
    const auto n = static_cast<std::uint32_t>(a.columns);
    BlockSplit parts;
    parts.rowblock.assign(m, -1);
    parts.columnblock.assign(n, -1);
    Joined joined(std::size_t{m} + n);
    for (std::uint32_t j = 0; j < n; ++j)
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
            if (a.values[static_cast<std::size_t>(p)] != 0) joined.join(static_cast<std::uint32_t>(a.rowindex[p]), m + j);
    // Indexed by node but filled only at the roots; -1 until a block is numbered.
    std::vector<std::int32_t> blockof(std::size_t{m} + n, -1);
    const auto blockat = [&](std::uint32_t x) {
        const std::uint32_t root = joined.find(x);
        if (blockof[root] < 0) {
            blockof[root] = static_cast<std::int32_t>(parts.rows.size());
            parts.rows.emplace_back();
            parts.columns.emplace_back();
        }
        return blockof[root];
    };
    // Columns go first, so blocks are numbered by their lowest column: with 3 rows and non-zeros
    // at (0,0), (2,0) and (1,2), columnblock is 0, -1, 1 and rowblock 0, 1, 0.
    for (std::uint32_t j = 0; j < n; ++j) {
        // A column storing only zeros is not empty here: it gets a block without rows.
        if (a.colstart[j + 1] == a.colstart[j]) continue;   // an empty column runs 0 whatever is asked
        parts.columnblock[j] = blockat(m + j);
        parts.columns[static_cast<std::size_t>(parts.columnblock[j])].push_back(j);
    }
    for (std::uint32_t i = 0; i < m; ++i) {
        // Joined rows hang beneath a column's root, numbered above, so only unjoined rows are
        // skipped and keep -1.
        if (joined.find(i) == i && blockof[i] < 0) continue;   // a row no column reaches
        parts.rowblock[i] = blockat(i);
        parts.rows[static_cast<std::size_t>(parts.rowblock[i])].push_back(i);
    }
    return parts;
}

}  // namespace numerics::detail
