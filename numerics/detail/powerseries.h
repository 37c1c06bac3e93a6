// numerics/detail/powerseries.h: the power series A^-1 B = Q sum_k C^k B for a technology
// matrix, with C = I - A Q kept row-compressed so that each term costs the entries of A.
#pragma once

#include "numerics/detail/densework.h"

#include <cstdint>
#include <vector>

class Tnummatrix;

namespace numerics::detail {

class PowerSeries {
public:
    // Arranges A (one positive element per column) as the column arrangement prescribes;
    // raises "Non-square matrix" or "Invalid argument" (empty). A matrix that has no such
    // arrangement is not of the technology kind: every run of its series fails.
    explicit PowerSeries(const Tnummatrix& a);

    std::uint32_t size() const noexcept { return m_n; }
    bool arranged() const noexcept { return m_arranged; }

    struct Outcome {
        bool failed = false;
        float ratio = 0;
        std::uint32_t iterations = 0;
    };
    // Sums the series for the columns of `start` (n x k, in the working precision) and writes
    // Q times the sum into `result` (n x k, its own type). `result` is untouched on failure:
    // no arrangement, a cancel, divergence or a value that is not finite in `result`'s type.
    Outcome run(const Dense& start, float tolerance, std::uint32_t limit, Dense& result) const;

private:
    struct Entry {
        std::uint32_t column;
        long double value;
    };
    std::uint32_t m_n = 0;
    bool m_arranged = false;
    std::vector<std::size_t> m_rowstart;   // row i of C: m_entries[m_rowstart[i-1] .. m_rowstart[i])
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_position;   // column j of A becomes column m_position[j] of M
    std::vector<long double> m_scale;        // and is multiplied by m_scale[j]
};

}  // namespace numerics::detail
