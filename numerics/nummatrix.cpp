/*
 * Creates, copies and edits matrices whose cells sit either in a dense array (storageform 1) or as
 * sparse entries, where an absent cell reads as the default. Indices start at 1, and the used rows
 * and columns lie inside a larger capacity of rows and columns. Edits check their indices first,
 * then branch on the storage form, so a change to one branch usually needs its match in the other.
 */
#include "numerics/nummatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
template <class M> M grown()
{
    M m(5, 5);
    m.autogrow = true;
    return m;
}
}  // namespace

Tnummatrix Tnummatrix::createempty() { return grown<Tnummatrix>(); }
Tstrmatrix Tstrmatrix::createempty() { return grown<Tstrmatrix>(); }

// Form and number type are set before the size and the elements, so that every value is written
// straight into the source's own layout and precision.
Tnummatrix Tnummatrix::createcopy(const Tnummatrix& source)
{
    Tnummatrix copy(source.rows, source.columns);
    copy.setstorageform(source.storageform);
    copy.setnumtype(source.elementtype);
    copy.setsize(source.usedrows, source.usedcolumns);
    if (source.storageform == 1) {
        for (std::uint32_t i = 1; i <= source.usedrows; ++i)
            for (std::uint32_t j = 1; j <= source.usedcolumns; ++j) copy.storeelement(i, j, source.readelement(i, j));
    } else {
        // Absent cells would write the default, which changes nothing in a sparse copy: the
        // entries in row-major order are the whole copy.
        source.forEachEntry([&copy](std::uint32_t i, std::uint32_t j, long double x) { copy.storeelement(i, j, x); });
    }
    return copy;
}

// The arrays come by value and are moved on, so a caller that moves them in pays for no copy here.
void Tnummatrix::assigncolumns(std::uint32_t r, std::uint32_t c, std::vector<std::uint32_t> start,
                               std::vector<std::uint32_t> row, std::vector<float> values)
{
    assigncompressed(r, c, std::move(start), std::move(row), std::move(values));
}

void Tcountmatrix::assigncolumns(std::uint32_t r, std::uint32_t c, std::vector<std::uint32_t> start,
                                 std::vector<std::uint32_t> row, std::vector<std::uint32_t> values)
{
    assigncompressed(r, c, std::move(start), std::move(row), std::move(values));
}

void Tnummatrix::setnumtype(std::uint8_t t)
{
    // Throws before either store is touched, so a refused type leaves the matrix as it was.
    if (t < 1 || t > 3) throw EInvalidArgument();
    if (t == elementtype) return;
    // Both stores are converted at their present length, whichever form is in use, so that
    // elementtype holds for both.
    m_dense.settype(t, m_dense.size());
    m_values.settype(t, m_values.size());
    elementtype = t;
}

void Tnummatrix::addtoelement(std::uint32_t i, std::uint32_t j, long double x)
{
    checkused(i, j);
    // A zero or NaN addend leaves the cell alone, but a bad index has already thrown.
    if (x == 0 || std::isnan(x)) return;
    if (storageform == 1) {
        m_dense.set(at(i, j), m_dense.get(at(i, j)) + x);
    } else {
        storeelement(i, j, readelement(i, j) + x);   // an absent cell reads as the default 0
    }
}

void Tnummatrix::multiplyelement(std::uint32_t i, std::uint32_t j, long double x)
{
    checkused(i, j);
    if (x == 1 || std::isnan(x)) return;
    if (storageform == 1) {
        // Zero is written outright, since an infinite or NaN cell times 0 would give NaN.
        m_dense.set(at(i, j), x == 0 ? 0.0L : m_dense.get(at(i, j)) * x);
    } else if (x == 0) {
        storeelement(i, j, defaultelement);
    } else if (hasentry(i, j)) {
        storeelement(i, j, readelement(i, j) * x);
    }
}

void Tnummatrix::setcolumn(std::uint32_t j, const Tnumvector& v)
{
    const std::uint32_t n = v.length;
    if (j == 0 || (!autogrow && j > columns)) throw ERangeError();
    // Once rows are in use the length must match them exactly; all these checks precede any
    // growth, so a refused vector changes nothing.
    if (usedrows > 0 && n != usedrows) throw EInvalidArgument(errortext::incompatible_dimension);
    if (!autogrow && n > rows) throw ERangeError();
    if (autogrow && (n > rows || j > columns)) {
        // With capacity 5 by 5, a vector of length 3 put in column 7 keeps 5 rows and raises the
        // columns to 7.
        rows = std::max(rows, n);
        columns = std::max(columns, j);
        growdense();
    }
    // A matrix with no used rows takes the vector's length, whatever its form; columns up to
    // j are in use afterwards, the ones skipped holding defaults.
    extendused(std::max(usedrows, n), std::max(usedcolumns, j));
    for (std::uint32_t i = 1; i <= n; ++i) storeelement(i, j, v.readelement(i));
}

void Tnummatrix::getcolumn(std::uint32_t j, Tnumvector& v) const
{
    if (j == 0 || (!autogrow && j > columns)) throw ERangeError();
    if (!autogrow && v.capacity < usedrows) throw EInvalidArgument(errortext::incompatible_dimension);
    v.setsize(usedrows);
    // Outside the used columns nothing has a defined value: such a column reads as defaults.
    const bool inside = j <= usedcolumns;
    for (std::uint32_t i = 1; i <= usedrows; ++i) v.setelement(i, inside ? readelement(i, j) : defaultelement);
}

float Tnummatrix::density() const
{
    if (usedrows == 0 || usedcolumns == 0) return 1.0f;
    // Widened before multiplying, because 70000 by 70000 cells would wrap in 32 bits.
    const long double area = static_cast<long double>(usedrows) * usedcolumns;
    return static_cast<float>(countnonzero() / area);
}

std::uint32_t Tnummatrix::countstoredzeros() const
{
    if (storageform == 1) return 0;
    std::uint32_t zeros = 0;
    forEachEntry([&zeros, this](std::uint32_t, std::uint32_t, long double x) {
        if (!detail::differs(x, defaultelement)) ++zeros;
    });
    return zeros;
}

// A sum past the range wraps: 2147483647 plus 1 gives -2147483648, where signed addition would be
// undefined.
void Tintmatrix::addtoelement(std::uint32_t i, std::uint32_t j, std::int32_t x)
{
    checkused(i, j);
    if (x == 0) return;
    // Unsigned arithmetic wraps at 32 bits, which is the element width.
    const auto sum = static_cast<std::uint32_t>(readelement(i, j)) + static_cast<std::uint32_t>(x);
    m_dense.set(at(i, j), static_cast<std::int32_t>(sum));
}
