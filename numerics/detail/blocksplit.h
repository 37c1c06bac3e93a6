// numerics/detail/blocksplit.h: the blocks of a sparse matrix that share no row and no column,
// which a decomposition, and the rounding it leaves, takes apart one by one.
#pragma once

#include "numerics/detail/sparselu.h"

#include <cstdint>
#include <vector>

namespace numerics::detail {

// For each block its rows and columns (ascending), and per row and column its block (-1: an empty
// column, or a row no column reaches). Entries of value 0 join nothing.
struct BlockSplit {
    std::vector<std::vector<std::uint32_t>> rows, columns;
    std::vector<std::int32_t> rowblock, columnblock;
};

BlockSplit splitblocks(const CscMatrix& a);

}  // namespace numerics::detail
