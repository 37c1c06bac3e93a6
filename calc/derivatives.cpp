// calc/derivatives.cpp: the variance inputs of `trans` and the derivatives of the five result
// levels with respect to the parameters of the system.
#include "calc/derivatives.h"

#include "calc/detail/systemplan.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/entrytable.h"
#include "numerics/errors.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>

namespace {

using calc::detail::SystemPlan;

void storevariance(const SystemPlan& plan, Tnummatrix& target)
{
    std::vector<double> v;
    plan.variance(v);
    plan.store(v, target);
}

void storevariance(const SystemPlan& plan, Tnumvector& target)
{
    std::vector<double> v;
    plan.variance(v);
    calc::detail::storevector(target, plan.column(v));
}

// The gate to the globals: the one-letter readers below dereference results and trans without a
// test of their own, so a routine must pass here before it uses them. solved is 0 before a solve
// and 2 when the pseudo-inverse gave the solution.
const Tresults& solvedresults()
{
    if (results == nullptr || results->solved == 0 || trans == nullptr) throw ENotExecuted("Prior method not executed");
    return *results;
}

// The inverse stands whole under full completeness, and the pseudo-inverse also under partial
// completeness unless the system is large (then only its demanded columns stand, and the
// decomposition the solve kept gives the rest through the adjoint).
bool wholeinverse(const Tresults& r) { return r.fullinverse; }

// Decides what divides a characterised result: with both a family and a total set the divisor
// depends on the factors and totals, otherwise it is the family's own value.
bool hastotalset(const Ttrans& t) { return t.input.currentfamily != 0 && t.input.totalset != 0; }

// Indices count from 1, and 0 needs its own test because an unsigned 0 would pass i > n.
void checkindex(std::uint32_t i, std::uint32_t n)
{
    if (i == 0 || i > n) throw ERangeError();
}

long double s(std::uint32_t j) { return results->scaling.getelement(j); }
long double g(std::uint32_t e) { return results->inventory.getelement(e); }
long double h(std::uint32_t c) { return results->characterised.getelement(c); }
long double N(std::uint32_t c) { return results->normalisationvalues.getelement(c); }
long double W(std::uint32_t c) { return trans->weights.getelement(c); }
long double Q(std::uint32_t c, std::uint32_t e) { return trans->characterisationmatrix.getelement(c, e); }
// Without a total set this reads as 0, which removes the second term of the quotient rule in the
// characterisation derivatives and leaves the plain 1/N part.
long double T(std::uint32_t e) { return hastotalset(*trans) ? trans->normalisationtotals.getelement(e) : 0.0L; }

// lambda(k) of the result: read from the inverse or the intensity matrix when they are whole,
// else from one transposed solve.
long double lambda(ResultChoice result, std::uint32_t k)
{
    const Tresults& r = solvedresults();
    checkindex(k, trans->rows);
    // At level 1 the weights w are a unit vector, so A^-T w is simply row `index` of the inverse
    // and a single element answers. Returning here also keeps level 1 away from flowweights, which
    // rejects it.
    if (wholeinverse(r) && result.level == 1) {
        checkindex(result.index, trans->columns);
        return r.inverse.getelement(result.index, k);
    }
    // For the other levels w = B^T u, so lambda = (B A^-1)^T u: the weights u summed against
    // column k of the intensity matrix. A column beyond usedcolumns holds nothing and gives 0.
    if (wholeinverse(r) && r.intensitybuilt) {
        const std::vector<double> u = flowweights(result);
        long double sum = 0;
        if (k <= r.intensitymatrix.usedcolumns)
            r.intensitymatrix.forEachInColumn(k, [&](std::uint32_t e, std::uint32_t, long double z) {
                if (e <= u.size()) sum += u[e - 1] * z;
            });
        return sum;
    }
    // Computes the whole adjoint to return one element, so a loop over many coefficients is far
    // cheaper through technologyderivatives, which does this once.
    return resultadjoint(result)[k - 1];
}

// Follows from A s = f with f fixed: a change dA moves s by -A^-1 dA s. With a 1 x 1 system A = 2
// and f = 4, s = 2 and lambda = 0.5, giving -0.5 x 2 = -1, the same as the derivative -f/A^2 =
// -4/4.
float technologyterm(ResultChoice result, std::uint32_t k, std::uint32_t j)
{
    solvedresults();
    const long double sj = s(j);
    return static_cast<float>(-lambda(result, k) * sj);
}

}  // namespace

std::string firstordernote()
{
    if (results == nullptr || results->solved != 2) return {};
    return "These are first-order figures of the normal-inverse formula. This system is solved by the pseudo-inverse, "
           "for which they may be wrong.";
}

// Reads trans and the normalisation values directly, so the system must be solved before the call;
// lambda and resultweights see to that through solvedresults.
std::vector<double> flowweights(ResultChoice result)
{
    const Ttrans& t = *trans;
    const std::uint32_t flows = t.input.environmentalflows;
    std::vector<double> u(flows, 0.0);
    // Adds row c of the characterisation matrix, scaled, into u. It accumulates because level 5
    // calls it once per category: factors 10 and 5 on one flow, scaled by 0.5 and 0.2, give that
    // flow the weight 5 + 1 = 6.
    auto addcategory = [&](std::uint32_t c, long double factor) {
        if (factor == 0 || c > t.characterisationmatrix.usedrows) return;
        t.characterisationmatrix.forEachInRow(c, [&](std::uint32_t, std::uint32_t e, long double q) {
            if (e <= flows) u[e - 1] += static_cast<double>(factor * q);
        });
    };
    switch (result.level) {
    case 2:
        checkindex(result.index, flows);
        u[result.index - 1] = 1;
        break;
    case 3:
        checkindex(result.index, t.categories);
        addcategory(result.index, 1);
        break;
    case 4:
        checkindex(result.index, t.categories);
        // A category with normalisation value 0 leaves u all zero, so its derivatives come out as
        // 0 instead of dividing by zero. N can be held constant here because it does not depend on
        // A or B.
        if (N(result.index) != 0) addcategory(result.index, 1 / N(result.index));
        break;
    case 5:
        // The index is not read at this level, which is why dweighteddtechnology can pass 0 for
        // it.
        for (std::uint32_t c = 1; c <= t.categories; ++c)
            if (N(c) != 0) addcategory(c, W(c) / N(c));
        break;
    default: throw ERangeError();
    }
    return u;
}

std::vector<double> resultweights(ResultChoice result)
{
    solvedresults();
    const Ttrans& t = *trans;
    std::vector<double> w(t.columns, 0.0);
    // The result is the scaling factor itself, so its weights are 1 in its own column and 0
    // elsewhere, and B is not involved.
    if (result.level == 1) {
        checkindex(result.index, t.columns);
        w[result.index - 1] = 1;
        return w;
    }
    const std::vector<double> u = flowweights(result);
    // w = B^T u: since g = B s, an entry b in row e and column j passes the weight of flow e on to
    // column j. With u(e) = 6 and b = 2 it adds 12 to w(j).
    t.interventionmatrix.forEachEntry([&](std::uint32_t e, std::uint32_t j, long double b) {
        if (e <= u.size() && j <= w.size()) w[j - 1] += u[e - 1] * static_cast<double>(b);
    });
    return w;
}

std::vector<double> resultadjoint(ResultChoice result)
{
    const Tresults& r = solvedresults();
    const Ttrans& t = *trans;
    const std::vector<double> w = resultweights(result);
    const std::uint32_t n = t.rows;
    std::vector<double> adjoint(n, 0.0);
    // The solve's factors, where it kept them, solve in double.
    if (r.factors().factorised() && results->adjoint(w, adjoint)) return adjoint;
    // lambda = M^T w from the stored inverse. Its rows run over the columns of A and its columns
    // over the rows of A, hence w is read by j and the adjoint written by k.
    if (wholeinverse(r)) {
        r.inverse.forEachEntry([&](std::uint32_t j, std::uint32_t k, long double v) {
            if (j <= w.size() && k <= n) adjoint[k - 1] += w[j - 1] * static_cast<double>(v);
        });
        return adjoint;
    }
    // By the solve's own factors, of A as it solved it (rescaled, without the rows and columns
    // it left out as empty: a demand on such a row reaches no process, lambda 0); a regular A
    // has none to leave out. Under the pseudo-inverse M^T w by the decomposition the solve kept:
    // the system is solved, whether or not A has an inverse.
    bool ok = false;
    // Only a shortage of memory is turned into a message for the user; other exceptions pass
    // through unchanged.
    try {
        ok = results->adjoint(w, adjoint);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("There is not enough memory to factorise the technology matrix (" + std::to_string(t.rows) +
                           " x " + std::to_string(t.columns) +
                           ") for the derivatives of the results. Nothing is calculated and the project is as it was; "
                           "close other programs and calculate again.");
    }
    if (!ok) throw ENotExecuted(r.solved == 2 ? "Prior method not executed" : "Could not solve inventory");
    return adjoint;
}

// One adjoint serves all coefficients, each then costing a single multiplication by s(j).
void technologyderivatives(ResultChoice result, Tnummatrix& derivatives)
{
    // Computed before the target is touched, so an exception from the solve leaves the caller's
    // matrix as it was.
    const std::vector<double> adjoint = resultadjoint(result);
    const Ttrans& t = *trans;
    const Tnumvector& scaling = results->scaling;
    derivatives.clear();
    // Grows what is too small and never shrinks: each dimension asked for is the larger of the
    // present one and that of A.
    if (derivatives.rows < t.rows || derivatives.columns < t.columns)
        derivatives.setcapacity(std::max(derivatives.rows, t.rows), std::max(derivatives.columns, t.columns));
    derivatives.setsize(t.rows, t.columns);
    // A is walked for its pattern alone and the coefficient's value is ignored. A column beyond
    // the scaling vector counts as s(j) = 0, and zero derivatives are not stored.
    t.technologymatrix.forEachEntry([&](std::uint32_t k, std::uint32_t j, long double) {
        const long double sj = j <= scaling.length ? scaling.readelement(j) : 0.0L;
        const long double d = -adjoint[k - 1] * sj;
        if (d != 0) derivatives.storeelement(k, j, d);
    });
}

// --- Variance inputs -----------------------------------------------------------------------

float Ttrans::variance(std::uint32_t kind, float a, float b)
{
    return static_cast<float>(distributionvariance(kind, a, b));
}

// As in the other builders below, the flag is set last, so an exception while the store is being
// filled does not mark it as built.
void Ttrans::buildtechnologyvariance()
{
    storevariance(calc::detail::plantechnology(*this), technologyvariance);
    technologyvariancebuilt = true;
}

void Ttrans::buildinterventionvariance()
{
    storevariance(calc::detail::planintervention(*this), interventionvariance);
    interventionvariancebuilt = true;
}

void Ttrans::buildcharacterisationvariance()
{
    storevariance(calc::detail::plancharacterisation(*this), characterisationvariance);
    characterisationvariancebuilt = true;
}

void Ttrans::buildtotalsvariance()
{
    storevariance(calc::detail::plantotals(*this), totalsvariance);
    totalsvariancebuilt = true;
}

// This store, with those of the factors, totals and weights, is what otherparameterterms reads; it
// builds none of them itself.
void Ttrans::buildnormalisationvariance()
{
    storevariance(calc::detail::plannormalisationvalues(*this), normalisationvariance);
    normalisationvariancebuilt = true;
}

void Ttrans::buildweightsvariance()
{
    storevariance(calc::detail::planweights(*this), weightsvariance);
    weightsvariancebuilt = true;
}

// --- Derivatives ---------------------------------------------------------------------------
// The technology derivatives are with respect to the coefficient of A, whichever block it is
// in: -lambda(k) s(j) everywhere. A coefficient of the industry block is 1 - t or -t of its
// data entry t; the uncertainty analyses use squares, and the perturbation changes the same
// coefficient, so both sides of a multiplier speak of one parameter.

float Ttrans::dscalingdtechnology(std::uint32_t i, std::uint32_t k, std::uint32_t j) const
{
    return technologyterm({1, i}, k, j);
}

float Ttrans::dinventorydtechnology(std::uint32_t e, std::uint32_t k, std::uint32_t j) const
{
    return technologyterm({2, e}, k, j);
}

// g(e) is the sum over j of B(e, j) s(j), so a coefficient in another row k has no influence and
// one in row e counts by s(j).
float Ttrans::dinventorydintervention(std::uint32_t e, std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    checkindex(e, input.environmentalflows);
    checkindex(k, input.environmentalflows);
    const long double sj = s(j);
    return e == k ? static_cast<float>(sj) : 0.0F;
}

float Ttrans::dcharacteriseddtechnology(std::uint32_t c, std::uint32_t k, std::uint32_t j) const
{
    return technologyterm({3, c}, k, j);
}

// A change of B(k, j) moves the inventory of flow k by s(j), and the factor Q(c, k) carries that
// into category c.
float Ttrans::dcharacteriseddintervention(std::uint32_t c, std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    return static_cast<float>(Q(c, k) * s(j));
}

float Ttrans::dcharacteriseddcharacterisation(std::uint32_t c, std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    checkindex(c, categories);
    checkindex(k, categories);
    const long double gj = g(j);
    return c == k ? static_cast<float>(gj) : 0.0F;
}

float Ttrans::dnormaliseddtechnology(std::uint32_t c, std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    // Agrees with flowweights, which gives such a category no weights, and saves the solve.
    if (N(c) == 0) return 0;
    return technologyterm({4, c}, k, j);
}

float Ttrans::dnormaliseddintervention(std::uint32_t c, std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    const long double q = Q(c, k), sj = s(j), n = N(c);
    return n == 0 ? 0.0F : static_cast<float>(q * sj / n);
}

// The quotient rule on h(c)/N(c), where under a total set the factor stands in both h and N. With
// a single flow, Q = 2, g = 6 and T = 1.5: h = 12, N = 3, and 6/3 - 12 x 1.5/9 = 0, as it must be,
// since Q cancels from the ratio.
float Ttrans::dnormaliseddcharacterisation(std::uint32_t c, std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    checkindex(k, categories);
    const long double n = N(c), gj = g(j), tj = T(j);
    if (c != k || n == 0) return 0;
    return static_cast<float>(gj / n - h(c) * tj / (n * n));
}

// A total acts through the divisor alone, with dN(c)/dT(j) = Q(c, j); without a total set it does
// not enter N and the derivative is 0.
float Ttrans::dnormaliseddtotal(std::uint32_t c, std::uint32_t j) const
{
    solvedresults();
    const long double n = N(c), q = Q(c, j);
    if (!hastotalset(*this) || n == 0) return 0;
    return static_cast<float>(-q * h(c) / (n * n));
}

float Ttrans::dnormaliseddnormalisation(std::uint32_t c, std::uint32_t k) const
{
    solvedresults();
    checkindex(k, categories);
    const long double n = N(c);
    // With a total set the family's own value is not what divides: no dependence on it.
    if (c != k || n == 0 || hastotalset(*this)) return 0;
    return static_cast<float>(-h(c) / (n * n));
}

float Ttrans::dweighteddtechnology(std::uint32_t k, std::uint32_t j) const { return technologyterm({5, 0}, k, j); }

float Ttrans::dweighteddintervention(std::uint32_t k, std::uint32_t j) const
{
    solvedresults();
    checkindex(k, input.environmentalflows);
    long double sum = 0;
    // The sum is the level 5 weight of flow k as flowweights builds it, so both must skip the same
    // categories, those with N = 0.
    for (std::uint32_t c = 1; c <= categories; ++c)
        if (N(c) != 0) sum += Q(c, k) * W(c) / N(c);
    return static_cast<float>(s(j) * sum);
}

// A factor belongs to one category, so only that category's term of the index moves: the
// normalised derivative times W(c).
float Ttrans::dweighteddcharacterisation(std::uint32_t c, std::uint32_t j) const
{
    solvedresults();
    const long double n = N(c), gj = g(j), tj = T(j);
    if (n == 0) return 0;
    return static_cast<float>(W(c) * gj / n - W(c) * h(c) * tj / (n * n));
}

float Ttrans::dweighteddtotal(std::uint32_t j) const
{
    solvedresults();
    checkindex(j, input.environmentalflows);
    if (!hastotalset(*this)) return 0;
    long double sum = 0;
    // One total enters the divisor of each category that has a factor for its flow, so the index
    // needs a sum over the categories where a single normalised result needs one term.
    for (std::uint32_t c = 1; c <= categories; ++c)
        if (N(c) != 0) sum += Q(c, j) * W(c) * h(c) / (N(c) * N(c));
    return static_cast<float>(-sum);
}

float Ttrans::dweighteddnormalisation(std::uint32_t c) const
{
    solvedresults();
    const long double n = N(c);
    if (hastotalset(*this) || n == 0) return 0;
    // With W = 0.5, h = 12 and N = 3 this is -0.5 x 12 / 9, about -0.67.
    return static_cast<float>(-W(c) * h(c) / (n * n));
}

// The index is linear in the weights, so the derivative is the normalised result itself.
float Ttrans::dweighteddweight(std::uint32_t c) const
{
    solvedresults();
    return static_cast<float>(results->normalised.getelement(c));
}

// --- First-order terms by data entry ---------------------------------------------------------

EntrySpread::EntrySpread(Matrix matrix)
    : m_plan(std::make_unique<SystemPlan>(matrix == Matrix::technology ? calc::detail::plantechnology(*trans)
                                                                        : calc::detail::planintervention(*trans)))
{
    // Variances are worked out once here, so rows and shares can be called for many scaling
    // vectors. Entries without terms are dropped, which lets rows read an entry's first term
    // without a test; the kept numbers index m_plan->entries.
    for (std::uint32_t k = 0; k < m_plan->entries.size(); ++k) {
        const calc::detail::PlanEntry& e = m_plan->entries[k];
        const auto v = static_cast<double>(distributionvariance(e.kind, e.a, e.b));
        if (v != 0 && e.terms != 0) m_uncertain.push_back({k, v});
    }
}

// Defined here, where SystemPlan is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
EntrySpread::~EntrySpread() = default;

std::vector<double> EntrySpread::rows(const Tnumvector& s) const
{
    const SystemPlan& plan = *m_plan;
    const std::vector<double> scaling = calc::detail::densevector(s, plan.columns);
    std::vector<double> spread(plan.rows, 0.0);
    for (const Uncertain& u : m_uncertain) {
        const calc::detail::PlanEntry& e = plan.entries[u.entry];
        // Summed over the entry's coefficients before squaring, as they move together. Scaling
        // factors 2 and 3 with factors 0.25 and 0.75 give D = 0.5 + 2.25 = 2.75, and a variance of
        // 0.04 then adds 7.5625 x 0.04 = 0.3025; squaring each part first would give 0.2125.
        double d = 0;
        for (std::uint32_t t = e.firstterm; t < e.firstterm + e.terms; ++t)
            d += scaling[plan.slotcolumn[plan.terms[t].slot]] * plan.terms[t].coefficient;
        // The terms of an entry share one row, so the first one tells it. Rows count from 0 here
        // and in the returned vector.
        const auto row = static_cast<std::size_t>(plan.pattern.rowindex[plan.terms[e.firstterm].slot]);
        spread[row] += d * d * u.variance;
    }
    return spread;
}

void EntrySpread::shares(const Tnumvector& s, const std::function<void(std::uint32_t, std::uint32_t, double)>& f) const
{
    const SystemPlan& plan = *m_plan;
    const std::vector<double> scaling = calc::detail::densevector(s, plan.columns);
    for (const Uncertain& u : m_uncertain) {
        const calc::detail::PlanEntry& e = plan.entries[u.entry];
        double d = 0;
        for (std::uint32_t t = e.firstterm; t < e.firstterm + e.terms; ++t)
            d += scaling[plan.slotcolumn[plan.terms[t].slot]] * plan.terms[t].coefficient;
        // D is a factor of each share, so at 0 the entry has nothing to report, even if its
        // separate parts are not 0.
        if (d == 0) continue;
        for (std::uint32_t t = e.firstterm; t < e.firstterm + e.terms; ++t) {
            const std::uint32_t slot = plan.terms[t].slot;
            const std::uint32_t column = plan.slotcolumn[slot];
            // For parts 0.5 and 2.25, D = 2.75 and variance 0.04 the shares are 0.055 and 0.2475,
            // together the 0.3025 that rows adds. A share is negative where its part has the
            // opposite sign to D.
            const double share = scaling[column] * plan.terms[t].coefficient * d * u.variance;
            // The plan counts rows and columns from 0, the callback gets them from 1.
            if (share != 0) f(static_cast<std::uint32_t>(plan.pattern.rowindex[slot]) + 1, column + 1, share);
        }
    }
}

void otherparameterterms(ResultChoice result, const std::function<bool(std::uint32_t)>& counts,
                         const std::function<void(char, std::uint32_t, std::uint32_t, long double)>& add)
{
    solvedresults();
    const Ttrans& t = *trans;
    const int level = result.level;
    // Scaling factors and inventories do not depend on factors, totals, normalisation values or
    // weights, so levels 1 and 2 have no terms.
    if (level < 3) return;
    const std::uint32_t item = result.index;
    auto square = [](long double x) { return x * x; };
    // An index outside the store reads as variance 0, so a store shorter than the list of
    // categories is no error.
    auto element = [](const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length ? v.readelement(i) : 0.0L; };
    auto keeps = [&](std::uint32_t d) { return level == 5 ? counts(d) : d == item; };
    auto put = [&](char kind, std::uint32_t i, std::uint32_t j, long double term) {
        if (term != 0) add(kind, i, j, term);
    };
    // Walks the stored variances rather than all factors, so derivatives are worked out only where
    // a variance is kept.
    t.characterisationvariance.forEachEntry([&](std::uint32_t d, std::uint32_t e, long double v) {
        if (d > t.categories || !keeps(d)) return;
        long double dr = 0;
        switch (level) {
        // The category is passed both as the result's and as the factor's, because the derivative
        // across two different categories is 0.
        case 3: dr = t.dcharacteriseddcharacterisation(d, d, e); break;
        case 4: dr = t.dnormaliseddcharacterisation(d, d, e); break;
        default: dr = t.dweighteddcharacterisation(d, e); break;
        }
        put('Q', d, e, square(dr) * v);
    });
    // A characterised result is taken before normalisation and weighting, so the factors were its
    // last parameters.
    if (level < 4) return;
    for (std::uint32_t e = 1; e <= t.totalsvariance.length; ++e) {
        const long double v = element(t.totalsvariance, e);
        // The variance is tested first because the level 5 derivative loops over all categories.
        // That sum is not filtered by `counts`: a total is one parameter shared by the categories.
        if (v != 0) put('T', e, 0, square(level == 4 ? t.dnormaliseddtotal(item, e) : t.dweighteddtotal(e)) * v);
    }
    for (std::uint32_t d = 1; d <= t.categories; ++d) {
        if (!keeps(d)) continue;
        const long double vn = element(t.normalisationvariance, d);
        // Under a total set both derivatives return 0, so put drops the term and the family's own
        // values add nothing.
        if (vn != 0) put('N', d, 0, square(level == 4 ? t.dnormaliseddnormalisation(d, d) : t.dweighteddnormalisation(d)) * vn);
        // Weights matter to the index alone. A normalised result of 4 and a weight variance of
        // 0.01 give the term 16 x 0.01 = 0.16.
        const long double vw = element(t.weightsvariance, d);
        if (level == 5 && vw != 0) put('W', d, 0, square(t.dweighteddweight(d)) * vw);
    }
}
