/*
 * Moves numbers between the containers and the rounded work objects an algorithm runs on. A load
 * sizes the work object from the used area and rounds each value as it is set; a store goes back
 * through checkfits, then resizes the target, then writes. The allfinite tests belong before an
 * algorithm runs, since nonzero() treats a NaN as 0.
 */
#include "numerics/detail/densework.h"

#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cmath>

namespace numerics::detail {

Dense load(const Tnummatrix& a) { return load(a, a.elementtype); }

// Type 3 keeps the elements of a single matrix exactly; type 1 rounds an extended 0.1 to the
// nearest float.
Dense load(const Tnummatrix& a, std::uint8_t type)
{
    Dense d(a.usedrows, a.usedcolumns, type);
    if (a.storageform == 1) {
        // Every element, NaN included: a NaN taken for 0 would give a plausible wrong answer.
        for (std::uint32_t i = 1; i <= a.usedrows; ++i)
            for (std::uint32_t j = 1; j <= a.usedcolumns; ++j) d.set(i, j, a.readelement(i, j));
    } else {
        // Cells not visited keep the 0 the constructor gave them. forentries would drop a NaN
        // here.
        a.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { d.set(i, j, v); });
    }
    return d;
}

DenseVector load(const Tnumvector& v) { return load(v, v.elementtype); }

DenseVector load(const Tnumvector& v, std::uint8_t type)
{
    DenseVector d(v.length, type);
    for (std::uint32_t i = 1; i <= v.length; ++i) d.set(i, v.readelement(i));
    return d;
}

bool allfinite(const Tnummatrix& a)
{
    bool finite = true;
    // The visit has no early exit, so one bad entry holds the flag false to the end.
    a.forEachEntry([&](std::uint32_t, std::uint32_t, long double v) { finite = finite && std::isfinite(v); });
    return finite;
}

bool allfinite(const Tnumvector& v)
{
    for (std::uint32_t i = 1; i <= v.length; ++i)
        if (!std::isfinite(v.readelement(i))) return false;
    return true;
}

void checkfits(const Tnummatrix& target, std::uint32_t rows, std::uint32_t columns)
{
    if (target.maxrows() < rows || target.maxcolumns() < columns) throw ERangeError();
}

void checkfits(const Tnumvector& target, std::uint32_t length)
{
    if (target.maxlength() < length) throw ERangeError();
}

void store(const Dense& d, Tnummatrix& target)
{
    checkfits(target, d.rows(), d.columns());
    target.setsize(d.rows(), d.columns());
    // nonzero() is false for a NaN, hence the separate test that gets it written.
    for (std::uint32_t i = 1; i <= d.rows(); ++i)
        for (std::uint32_t j = 1; j <= d.columns(); ++j)
            if (nonzero(d(i, j)) || std::isnan(d(i, j))) target.storeelement(i, j, d(i, j));
}

void store(const DenseVector& d, Tnumvector& target)
{
    checkfits(target, d.size());
    target.setsize(d.size());
    // Zeros are written too, unlike in the matrix store.
    for (std::uint32_t i = 1; i <= d.size(); ++i) target.storeelement(i, d(i));
}

}  // namespace numerics::detail
