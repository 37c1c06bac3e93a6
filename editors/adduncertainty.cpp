/*
 * Writes a distribution code and a spread parameter next to the non-zero entries of the chosen
 * value matrices, all from one coefficient of variation. adduncertainty turns that coefficient
 * into a factor once, then hands each matrix with its two companions to addto, which derives an
 * entry's parameter through addeduncertainty. The preview goes through the same two functions, so
 * its curve matches what an entry of 1 would get. Data and item lists are globals of the model;
 * the list that a written matrix belongs to has its calculation invalidated.
 */
#include "editors/adduncertainty.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <cmath>

namespace {

// One value matrix with its companions.
struct Companions {
    const Tnummatrix& values;
    Tcountmatrix& distr;
    Tnummatrix& unc;
};

// Rows marked in `skiprows` are left out.
std::uint64_t addto(const Companions& m, const AddUncertaintyChoice& choice, float factor,
                    const std::vector<char>* skiprows = nullptr)
{
    const auto code = static_cast<std::uint32_t>(choice.distribution);
    std::uint64_t n = 0;
    m.values.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        if (v == 0) return;
        // A row beyond the end of `skiprows` counts as not marked, so a short vector is allowed.
        if (skiprows != nullptr && i < skiprows->size() && (*skiprows)[i] != 0) return;
        // The bounds come before the read because a companion may be used less far than its
        // values; an entry outside it has no distribution yet and gets one.
        if (!choice.overridepresent && i <= m.distr.usedrows && j <= m.distr.usedcolumns && m.distr.getelement(i, j) != 0)
            return;
        m.distr.setelement(i, j, code);
        m.unc.setelement(i, j, addeduncertainty(choice.distribution, factor, static_cast<float>(v)));
        ++n;
    });
    return n;
}

bool chosen(const AddUncertaintyChoice& choice, UncertainMatrices m) { return choice.matrices[static_cast<std::size_t>(m)]; }

}  // namespace

std::array<bool, uncertainmatricescount> uncertainmatricesavailable()
{
    // A box needs at least one possible row and one possible column. With 2 processes but no
    // industries and no economic flows, nG + nI is 0 and the technology box stays off. The results
    // must stand in the order of UncertainMatrices.
    const std::int32_t nP = processes->count, nI = industries->count, nG = economicflows->count;
    const std::int32_t nE = environmentalflows->count, nC = categories->count, nT = totals->count;
    const std::int32_t nF = families->count;
    return {nP + nI > 0 && nG + nI > 0, nP + nI > 0 && nE > 0, nC > 0 && nE > 0, nT > 0 && nE > 0,
            nF > 0 && nC > 0,          nF > 0 && nC > 0};
}

std::optional<float> cvfromtext(const std::string& text)
{
    // A KavlaError while the text is read means there is no usable number; infinities and NaN are
    // turned away by the finite test.
    try {
        const float cv = strtonum(text);
        if (std::isfinite(cv) && cv > 0) return cv;
    } catch (const KavlaError&) {
    }
    return std::nullopt;
}

bool adduncertaintyready(const AddUncertaintyChoice& choice, const std::string& cvtext)
{
    bool anymatrix = false;
    for (const bool m : choice.matrices) anymatrix = anymatrix || m;
    return choice.distribution >= 1 && choice.distribution <= 4 && anymatrix && cvfromtext(cvtext).has_value();
}

// The factors make the standard deviation equal CV times the value: a uniform distribution has
// width / sqrt(12), a symmetric triangular one width / sqrt(24). For a CV of 0.1 they are 0.1,
// about 0.346, about 0.490 and, for lognormal, about 0.0998.
float uncertaintyfactor(int distribution, float cv)
{
    switch (distribution) {
    case 1: return cv;
    case 2: return cv * 2.0F * std::sqrt(3.0F);
    case 3: return cv * 2.0F * std::sqrt(6.0F);
    case 4: return std::sqrt(std::log(cv * cv + 1.0F));
    default: return 0;
    }
}

float addeduncertainty(int distribution, float factor, float v)
{
    // With a factor of 0.1 a normal entry of -20 gets 2, the sign dropped. A lognormal spread is
    // relative already, so the size of the value plays no part.
    return distribution == 4 ? factor : factor * std::fabs(v);
}

DensityCurve adduncertaintypreview(int distribution, float cv)
{
    // The value editor's curve of a value of 1 with the parameter that value would get: its
    // lognormal sits at ln 1 - spread^2 / 2, the location of a mean of 1.
    return densitycurve(distribution, 1.0F, addeduncertainty(distribution, uncertaintyfactor(distribution, cv), 1.0F));
}

std::uint64_t adduncertainty(const AddUncertaintyChoice& choice)
{
    const float p = uncertaintyfactor(choice.distribution, choice.cv);
    std::uint64_t n = 0;
    Tprocessdata& pd = *processdata;
    Tindustrydata& id = *industrydata;
    if (chosen(choice, UncertainMatrices::technology)) {
        n += addto({pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc}, choice, p);
        n += addto({pd.hmatrix, pd.hmatrixdistr, pd.hmatrixunc}, choice, p);
        n += addto({id.hmatrix, id.hmatrixdistr, id.hmatrixunc}, choice, p);
        n += addto({id.tmatrix, id.tmatrixdistr, id.tmatrixunc}, choice, p);
        processes->invalidatecalculation();
    }
    if (chosen(choice, UncertainMatrices::intervention)) {
        n += addto({pd.imatrix, pd.imatrixdistr, pd.imatrixunc}, choice, p);
        n += addto({id.imatrix, id.imatrixdistr, id.imatrixunc}, choice, p);
        processes->invalidatecalculation();
    }
    if (chosen(choice, UncertainMatrices::characterisation)) {
        Tcategorydata& cd = *categorydata;
        n += addto({cd.cmatrix, cd.cmatrixdistr, cd.cmatrixunc}, choice, p);
        categories->invalidatecalculation();
    }
    if (chosen(choice, UncertainMatrices::totals)) {
        Ttotaldata& td = *totaldata;
        n += addto({td.totmatrix, td.totmatrixdistr, td.totmatrixunc}, choice, p);
        totals->invalidatecalculation();
    }
    Tfamilydata& fd = *familydata;
    // Family numbers count from 1, hence the extra element at index 0 of `computed`.
    if (chosen(choice, UncertainMatrices::categorytotals)) {
        // A total set recomputes these totals without a distribution at the next refresh.
        std::vector<char> computed(static_cast<std::size_t>(families->count) + 1, 0);
        std::string leftout;
        for (std::int32_t f = 1; f <= families->count; ++f)
            if (families->item(f).totalset != 0) {
                computed[static_cast<std::size_t>(f)] = 1;
                leftout += (leftout.empty() ? "" : ", ") + families->getlabel(f);
            }
        n += addto({fd.totalmatrix, fd.totalmatrixdistr, fd.totalmatrixunc}, choice, p, &computed);
        families->invalidatecalculation();
        if (!leftout.empty())
            showwarning("Category totals computed from a total set get no uncertainty: " + leftout);
    }
    if (chosen(choice, UncertainMatrices::categoryweights)) {
        n += addto({fd.weightmatrix, fd.weightmatrixdistr, fd.weightmatrixunc}, choice, p);
        families->invalidatecalculation();
    }
    // Reached for any choice, so the project is marked modified even when n is 0.
    status->markmodified();
    return n;
}
