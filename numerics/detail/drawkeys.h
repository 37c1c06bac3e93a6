// numerics/detail/drawkeys.h: directions for moves of stored data within their rounding that
// depend on what each entry is, not on where the lists put it: a key of its own value, the values
// of its column and those of its row (sums of their mixed bits, which no order changes). A demand
// told in one order of the lists and not in another would be told by chance.
#pragma once

#include "numerics/detail/sparselu.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace numerics::detail {

inline std::uint64_t mixed(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct DrawKeys {
    std::vector<std::uint64_t> entry;   // per stored entry of the matrix
    std::vector<std::uint64_t> row;     // per row

    explicit DrawKeys(const CscMatrix& a)
        : entry(a.values.size()), row(static_cast<std::size_t>(std::max<CscMatrix::index>(a.rows, 0)), 0)
    {
        const auto n = static_cast<std::size_t>(std::max<CscMatrix::index>(a.columns, 0));
        std::vector<std::uint64_t> column(n, 0);
        for (std::size_t j = 0; j < n; ++j)
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
                const std::uint64_t k = mixed(bitsof(a.values[static_cast<std::size_t>(p)]));
                column[j] += k;
                row[static_cast<std::size_t>(a.rowindex[static_cast<std::size_t>(p)])] += k;
            }
        // Each line's own key mixed once, not once per entry: a pass over a database per solve.
        std::vector<std::uint64_t> rowkey(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) rowkey[i] = mixed(row[i]);
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint64_t columnkey = std::rotl(mixed(column[j]), 29);
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p) {
                const auto at = static_cast<std::size_t>(p);
                entry[at] = mixed(bitsof(a.values[at]) ^ rowkey[static_cast<std::size_t>(a.rowindex[at])] ^ columnkey);
            }
        }
    }
    // +1 or -1: the direction of what `key` stands for in draw `draw`; the same data are judged
    // alike every time.
    static double sign(std::uint64_t key, std::uint64_t draw) { return (mixed(key ^ drawkey(draw)) >> 63) != 0 ? 1.0 : -1.0; }
    static std::uint64_t drawkey(std::uint64_t draw) { return mixed(0x6b61766c6a756467ULL + draw); }
    // Of an amount of a demand on a row.
    std::uint64_t demandkey(std::uint32_t r, double amount) const
    {
        return mixed((r < row.size() ? mixed(row[r]) : 0) ^ bitsof(amount) ^ 0x64656d616e64ULL);
    }
    static std::uint64_t bitsof(double v) { return std::bit_cast<std::uint64_t>(v); }
};

}  // namespace numerics::detail
