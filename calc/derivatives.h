// calc/derivatives.h: the derivatives of one result with respect to every coefficient of the
// technology matrix at once, for first-order uncertainty and perturbation analyses of large
// systems. Every result R of the solved alternative is a weighted sum w . s of the scaling
// factors, so dR/dA(k, j) = -lambda(k) s(j) with lambda = A^-T w: one transposed solve with
// the kept factorisation instead of the whole inverse. The per-coefficient routines and the
// variance builders are members of Ttrans (trans.h).
#pragma once

#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calc::detail {
class SystemPlan;
}

// What the first-order figures (variances, key issues, analytical multipliers) say beside them
// where the results stand on the pseudo-inverse: they are figures of the normal-inverse
// formula above, which the solution of such a system does not follow (it has a residual, or
// is not the only one), so they may be wrong. Empty where the normal inverse solved it.
std::string firstordernote();

// The result R of a level: 1 scaling factor of column `index`, 2 inventory of environmental
// flow `index`, 3 characterised and 4 normalised result of selected category `index`,
// 5 the weighted index (`index` not read). ERangeError for a level or index outside.
struct ResultChoice {
    std::uint8_t level = 1;
    std::uint32_t index = 1;
};

// u with R = u . g, one weight per environmental flow, for the results of levels 2..5
// (ERangeError for level 1).
std::vector<double> flowweights(ResultChoice result);
// w with R = w . s, one weight per column of A.
std::vector<double> resultweights(ResultChoice result);
// lambda = A^-T w, one value per row of A. Uses the kept factors of the solve, else the whole
// inverse when it stands, else factorises A afresh; under the pseudo-inverse lambda = M^T w (M
// the generalised inverse), from the whole of it when it stands, else by the decomposition the
// solve kept. ENotExecuted when the system is not solved or A cannot be factorised.
std::vector<double> resultadjoint(ResultChoice result);
// dR/dA(k, j) at every stored coefficient (k, j) of A, into a rows x columns matrix of the
// index-map form.
void technologyderivatives(ResultChoice result, Tnummatrix& derivatives);

// The first-order spread of the uncertain data entries of A or of B. A data entry is one
// parameter however many coefficients it feeds: an entry of a partitioned process feeds one
// coefficient per output, times its partition factor, and a Monte Carlo run draws it once, so
// its derivatives are summed before they are squared. The coefficients of an entry lie in one
// row k, and the derivative of a result with respect to the coefficient (k, j) is r(k) s(j)
// (r = -lambda for A, the result's weights on the inventory for B): the entry's term is
// r(k)^2 D^2 var(entry), D the sum over its coefficients of s(j) x factor. An entry that feeds
// one coefficient gives the term of that coefficient as the variance stores of trans have it.
class EntrySpread {
public:
    enum class Matrix : std::uint8_t { technology, intervention };
    // From the data of the dimensioned trans (partition factors current).
    explicit EntrySpread(Matrix matrix);
    ~EntrySpread();
    EntrySpread(const EntrySpread&) = delete;
    EntrySpread& operator=(const EntrySpread&) = delete;

    // No entry has a spread.
    bool empty() const { return m_uncertain.empty(); }
    // Per row k of the matrix, the sum over its entries of D^2 var(entry), at scaling factors s.
    std::vector<double> rows(const Tnumvector& s) const;
    // Each coefficient's share of its entry's term, s(j) x factor x D x var(entry): the shares
    // of an entry add up to D^2 var(entry), and the share of an entry's only coefficient is the
    // whole term. f(k, j, share) for every share that is not 0 (one entry's coefficients
    // together; two entries on one coefficient give a share each).
    void shares(const Tnumvector& s, const std::function<void(std::uint32_t, std::uint32_t, double)>& f) const;

private:
    struct Uncertain {
        std::uint32_t entry;
        double variance;
    };
    std::unique_ptr<calc::detail::SystemPlan> m_plan;
    std::vector<Uncertain> m_uncertain;
};

// The first-order terms (dR/dp)^2 var(p) of the parameters outside A and B for the result of
// the solved alternative: characterisation factors Q(c, e) of the selected categories, totals
// T(e), normalisation values N(c) and weights W(c), from the variance stores of trans (the
// caller builds them) and the derivatives of trans. Level 3 and 4 take the factors (and N) of
// their own category; level 5 those of the categories `counts` keeps. add(kind, i, j, t) for
// every term that is not 0: kind 'Q' (c, e), 'T' (e, 0), 'N' (c, 0), 'W' (c, 0).
void otherparameterterms(ResultChoice result, const std::function<bool(std::uint32_t)>& counts,
                         const std::function<void(char, std::uint32_t, std::uint32_t, long double)>& add);
