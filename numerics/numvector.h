// numerics/numvector.h: the five 1-based vectors every layer keeps its lists of values in:
// numbers, signed integers, counts, texts and flags. Each has a capacity (the limit of writes
// unless auto-grow is on), a length (the limit of reads) and a default element (0, the empty
// text, false) that fills every gap. Growth is exact: an auto-grow write at i > capacity makes
// the capacity i. Every index, size or capacity out of range raises ERangeError before anything
// changes. The fields are public for reading; only the operations write them.
#pragma once

#include "numerics/detail/valuestore.h"
#include "numerics/detail/vectorcore.h"

#include <cstdint>
#include <string>
#include <utility>

// Exchange the values of two variables; the vectors and matrices swap through them.
inline void swapsingle(float& a, float& b) noexcept { std::swap(a, b); }
inline void swapdouble(double& a, double& b) noexcept { std::swap(a, b); }
inline void swapextended(long double& a, long double& b) noexcept { std::swap(a, b); }
inline void swapshortint(std::int8_t& a, std::int8_t& b) noexcept { std::swap(a, b); }
inline void swapsmallint(std::int16_t& a, std::int16_t& b) noexcept { std::swap(a, b); }
inline void swapinteger(std::int32_t& a, std::int32_t& b) noexcept { std::swap(a, b); }
inline void swapcardinal(std::uint32_t& a, std::uint32_t& b) noexcept { std::swap(a, b); }

class Tcountvector;

// Numbers, passed in and out as extended values and stored rounded to the element type
// (1 single, the default; 2 double; 3 extended).
class Tnumvector : private detail::VectorCore<detail::NumStore> {
    using Core = detail::VectorCore<detail::NumStore>;

public:
    using Core::autogrow;
    using Core::capacity;
    using Core::defaultelement;
    using Core::length;
    std::uint8_t elementtype = 1;

    explicit Tnumvector(std::uint32_t n = 0) : Core(n) {}   // create (n): fixed capacity n
    static Tnumvector createempty();                          // capacity 5, auto-grow
    static Tnumvector createcopy(const Tnumvector& source);   // fixed capacity, same type and elements

    Tnumvector(Tnumvector&&) noexcept = default;
    Tnumvector& operator=(Tnumvector&&) noexcept = default;
    Tnumvector(const Tnumvector&) = delete;   // copies go through createcopy
    Tnumvector& operator=(const Tnumvector&) = delete;

    using Core::clear;
    using Core::deleteelement;
    using Core::getelement;
    using Core::insertelement;
    using Core::maxlength;
    using Core::readelement;
    using Core::setcapacity;
    using Core::setelement;
    using Core::setsize;
    using Core::storeelement;
    using Core::swapelements;

    // t in 1..3; converts elements 1..length, rounding when narrowing.
    void setnumtype(std::uint8_t t);
    // Unchecked: element i is not 0 (true for a NaN).
    bool isnonzero(std::uint32_t i) const { return detail::differs(readelement(i), 0.0L); }
    // Range error unless 1 <= i <= length. Adding 0 or a NaN changes nothing; the sum is formed
    // in extended precision and rounded once.
    void addtoelement(std::uint32_t i, long double x);
    // Range error unless 1 <= i <= length. A factor of 1 or a NaN changes nothing; 0 sets the
    // element to 0 without multiplying, so an infinite or NaN element becomes 0 too.
    void multiplyelement(std::uint32_t i, long double x);
    // Clears `positions`, then appends each p whose element neither compares less nor greater
    // than x, in increasing order. Range error when `positions` is full (it may hold the first
    // matches already).
    void findvalue(long double x, Tcountvector& positions) const;
};

// Signed 32-bit integers (element type 3; no operation changes it).
class Tintvector : private detail::VectorCore<detail::PlainStore<std::int32_t>> {
    using Core = detail::VectorCore<detail::PlainStore<std::int32_t>>;

public:
    using Core::autogrow;
    using Core::capacity;
    using Core::defaultelement;
    using Core::length;
    std::uint8_t elementtype = 3;

    explicit Tintvector(std::uint32_t n = 0) : Core(n) {}
    static Tintvector createempty();

    Tintvector(Tintvector&&) noexcept = default;
    Tintvector& operator=(Tintvector&&) noexcept = default;
    Tintvector(const Tintvector&) = delete;
    Tintvector& operator=(const Tintvector&) = delete;

    using Core::clear;
    using Core::getelement;
    using Core::maxlength;
    using Core::readelement;
    using Core::setcapacity;
    using Core::setelement;
    using Core::setsize;
    using Core::storeelement;
    using Core::swapelements;
};

// Unsigned 32-bit integers (element type 3; no operation changes it).
class Tcountvector : private detail::VectorCore<detail::PlainStore<std::uint32_t>> {
    using Core = detail::VectorCore<detail::PlainStore<std::uint32_t>>;

public:
    using Core::autogrow;
    using Core::capacity;
    using Core::defaultelement;
    using Core::length;
    std::uint8_t elementtype = 3;

    explicit Tcountvector(std::uint32_t n = 0) : Core(n) {}
    static Tcountvector createempty();

    Tcountvector(Tcountvector&&) noexcept = default;
    Tcountvector& operator=(Tcountvector&&) noexcept = default;
    Tcountvector(const Tcountvector&) = delete;
    Tcountvector& operator=(const Tcountvector&) = delete;

    using Core::clear;
    using Core::getelement;
    using Core::insertelement;
    using Core::maxlength;
    using Core::readelement;
    using Core::setelement;
    using Core::setsize;
    using Core::storeelement;

    // Range error unless 1 <= i <= length. Adds a signed amount, wrapping at 32 bits
    // (0 - 1 gives 4294967295); an amount of 0 changes nothing.
    void addtoelement(std::uint32_t i, std::int32_t x);
};

// Texts (value strings: a read returns a copy).
class Tstrvector : private detail::VectorCore<detail::PlainStore<std::string>> {
    using Core = detail::VectorCore<detail::PlainStore<std::string>>;

public:
    using Core::autogrow;
    using Core::capacity;
    using Core::defaultelement;
    using Core::length;

    explicit Tstrvector(std::uint32_t n = 0) : Core(n) {}
    static Tstrvector createempty();

    Tstrvector(Tstrvector&&) noexcept = default;
    Tstrvector& operator=(Tstrvector&&) noexcept = default;
    Tstrvector(const Tstrvector&) = delete;
    Tstrvector& operator=(const Tstrvector&) = delete;

    using Core::clear;
    using Core::countnondefault;   // the non-empty texts
    using Core::deleteelement;
    using Core::getelement;
    using Core::insertelement;
    using Core::moveelement;
    using Core::setcapacity;
    using Core::setelement;
    using Core::setsize;
    using Core::trimcapacity;      // capacity becomes the length
};

// Flags.
class Tbooleanvector : private detail::VectorCore<detail::PlainStore<std::uint8_t, bool>> {
    using Core = detail::VectorCore<detail::PlainStore<std::uint8_t, bool>>;

public:
    using Core::autogrow;
    using Core::capacity;
    using Core::defaultelement;
    using Core::length;

    explicit Tbooleanvector(std::uint32_t n = 0) : Core(n) {}
    static Tbooleanvector createempty();

    Tbooleanvector(Tbooleanvector&&) noexcept = default;
    Tbooleanvector& operator=(Tbooleanvector&&) noexcept = default;
    Tbooleanvector(const Tbooleanvector&) = delete;
    Tbooleanvector& operator=(const Tbooleanvector&) = delete;

    using Core::clear;
    using Core::getelement;
    using Core::setelement;
    using Core::setsize;
};

// v holds n default elements, its capacity raised to n where it is smaller (never lowered, so
// that a vector sized again and again keeps its memory).
template <class Vector>
void sizevector(Vector& v, std::uint32_t n)
{
    v.clear();
    if (v.capacity < n) v.setcapacity(n);
    v.setsize(n);
}
