/*
 * Builds the auto-growing vectors and implements the arithmetic, type change, copy and search that
 * the shared core leaves to the number and count vectors. Callers' indices are 1-based while the
 * store counts from 0, so the arithmetic checks the range first and then shifts by one.
 */
#include "numerics/numvector.h"

#include <cmath>

namespace {
template <class V> V grown()
{
    V v(5);
    v.autogrow = true;
    return v;
}
}  // namespace

Tnumvector Tnumvector::createempty() { return grown<Tnumvector>(); }
Tintvector Tintvector::createempty() { return grown<Tintvector>(); }
Tcountvector Tcountvector::createempty() { return grown<Tcountvector>(); }
Tstrvector Tstrvector::createempty() { return grown<Tstrvector>(); }
Tbooleanvector Tbooleanvector::createempty() { return grown<Tbooleanvector>(); }

Tnumvector Tnumvector::createcopy(const Tnumvector& source)
{
    Tnumvector copy(source.capacity);
    // Must precede the element writes: in the initial single type, 0.1 from a double source would
    // lose digits.
    copy.setnumtype(source.elementtype);
    copy.setsize(source.length);
    for (std::uint32_t i = 1; i <= source.length; ++i) copy.storeelement(i, source.readelement(i));
    return copy;
}

void Tnumvector::setnumtype(std::uint8_t t)
{
    if (t < 1 || t > 3) throw EInvalidArgument();
    if (t == elementtype) return;
    // Converts the store before the tag changes, so a throw here leaves elementtype unchanged.
    m_store.settype(t, length);
    elementtype = t;
}

void Tnumvector::addtoelement(std::uint32_t i, long double x)
{
    if (i == 0 || i > length) throw ERangeError();
    if (x == 0 || std::isnan(x)) return;
    m_store.set(i - 1, m_store.get(i - 1) + x);
}

void Tnumvector::multiplyelement(std::uint32_t i, long double x)
{
    if (i == 0 || i > length) throw ERangeError();
    if (x == 1 || std::isnan(x)) return;
    m_store.set(i - 1, x == 0 ? 0.0L : m_store.get(i - 1) * x);
}

void Tnumvector::findvalue(long double x, Tcountvector& positions) const
{
    positions.clear();
    for (std::uint32_t p = 1; p <= length; ++p) {
        const long double v = readelement(p);
        // Comparisons with a NaN are false, so a NaN element matches any x, and a NaN x matches
        // every element.
        if (v < x || v > x) continue;
        if (positions.maxlength() == positions.length) throw ERangeError();
        positions.insertelement(positions.length + 1);
        positions.setelement(positions.length, p);
    }
}

// A negative x converts modulo 2^32: -1 becomes 4294967295, and 5 plus that wraps to 4.
void Tcountvector::addtoelement(std::uint32_t i, std::int32_t x)
{
    if (i == 0 || i > length) throw ERangeError();
    if (x == 0) return;
    // Unsigned arithmetic wraps at 32 bits, which is the element width.
    m_store.set(i - 1, m_store.get(i - 1) + static_cast<std::uint32_t>(x));
}
