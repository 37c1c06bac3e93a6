// tests/calc/largesingular.h: singular systems too large for the whole generalised inverse to be
// worked out under partial completeness (rows times columns above 25 million), yet quick to
// solve: the small part that carries the case, beside 5,000 processes that each make their own
// product. Those are blocks of their own, which no demand reaches and the decomposition takes
// one by one.
#pragma once

#include "tests/calc/calcfixture.h"

#include <cstdint>

namespace largesingular {

inline constexpr std::uint32_t fillers = 5000;

// Sparse technology data (a dense store of 5,000 squared would be most of the work), emptied;
// the case puts its part in its first rows and columns.
inline void sparsedata(CalcProject& p)
{
    p.tm = Tnummatrix::createempty();
    p.tm.setstorageform(2);
    p.im = Tnummatrix::createempty();
    p.fm = Tnummatrix::createempty();
}

// The fillers after the case's `flows` products and `processes` processes, and the counts of the
// lists: `envflows` environmental flows, one alternative.
inline void addfillers(CalcProject& p, std::uint32_t flows, std::uint32_t envflows, std::uint32_t processes)
{
    for (std::uint32_t k = 1; k <= fillers; ++k) p.tm.setelement(flows + k, processes + k, 1);
    p.lists(flows + fillers, envflows, processes + fillers);
}

// `n` processes after the first `offset` rows and columns, each making a product of its own and
// taking 0.001 of each of the `width` products after it: a regular system whose factors take far
// more memory than its entries (a band of 80 over 20,000 rows: some 60 MB).
inline void band(CalcProject& p, std::uint32_t offset, std::uint32_t n, std::uint32_t width)
{
    for (std::uint32_t k = 1; k <= n; ++k) {
        p.tm.setelement(offset + k, offset + k, 1);
        for (std::uint32_t b = 1; b <= width && k + b <= n; ++b) p.tm.setelement(offset + k + b, offset + k, -0.001F);
    }
}

// A second producer: P1 makes 1 of G1, P2 makes 2 of G1, P3 makes G2 from 0.5 of G1; they emit 1,
// 2 and 0.5 kg of E1. One unit of G2 is demanded. With the columns as they are (rescaling None)
// the least-norm runs are s = (0.1, 0.2, 1) and g1 = 1; the generalised inverse is
// A^T (A A^T)^-1 = [[0.2, 0.1], [0.4, 0.2], [0, 1]], so the weights of g1 on the rows are
// lambda = M^T (1, 2, 0.5) = (1, 1).
inline void secondproducer(CalcProject& p, std::uint32_t envflows = 1)
{
    sparsedata(p);
    p.tm.setelement(1, 1, 1);
    p.tm.setelement(1, 2, 2);
    p.tm.setelement(1, 3, -0.5);
    p.tm.setelement(2, 3, 1);
    p.im.setelement(1, 1, 1);
    p.im.setelement(1, 2, 2);
    p.im.setelement(1, 3, 0.5);
    p.fm.setelement(2, 1, 1);
    addfillers(p, 2, envflows, 3);
    p.project.rescaling = 0;
}

}  // namespace largesingular
