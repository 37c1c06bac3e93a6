// uncertainty/detail/keptfactors.cpp
#include "uncertainty/detail/keptfactors.h"

#include "calc/results.h"
#include "calc/trans.h"

#include <algorithm>
#include <vector>

namespace uncertainty::detail {

bool KeptFactors::solve(std::span<const double> b, std::span<double> x, bool transposed)
{
    const Ttrans& t = *trans;
    if (t.rows != t.columns || b.size() != t.rows || x.size() != t.rows) return false;
    if (results->solved == 2) {
        // The runs came from the generalised inverse: where it cut a singular value, an LU of A
        // made here would answer another, ill-conditioned system than the one the results show.
        std::vector<double> out;
        const bool ok = transposed ? results->adjoint(b, out) : results->pseudosolve(b, out);
        if (!ok || out.size() != x.size()) return false;
        std::copy(out.begin(), out.end(), x.begin());
        return true;
    }
    // The kept factors belong to A D (D the column factors): A^-1 b = D (A D)^-1 b and
    // A^-T b = (A D)^-T (D b).
    const FactorCache& kept = results->factors();
    const Tnumvector& d = results->columnscale;
    if (kept.factorised() && kept.size() == t.rows && d.length >= t.columns) {
        std::vector<double> rhs(b.begin(), b.end());
        if (transposed)
            for (std::uint32_t j = 1; j <= t.columns; ++j) rhs[j - 1] *= static_cast<double>(d.readelement(j));
        if (kept.solve(rhs, x, transposed)) {
            if (!transposed)
                for (std::uint32_t j = 1; j <= t.columns; ++j) x[j - 1] *= static_cast<double>(d.readelement(j));
            return true;
        }
    }
    if (m_own < 0) m_own = m_factors.factorise(t.technologymatrix).failureflag == 0 ? 1 : 0;
    return m_own == 1 && m_factors.solve(b, x, transposed);
}

}  // namespace uncertainty::detail
