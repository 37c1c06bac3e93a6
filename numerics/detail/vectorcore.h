// numerics/detail/vectorcore.h: the design the five vector classes share: a capacity, a length
// in use, an auto-grow flag and a default element that fills every gap. Each public vector class
// inherits it privately and publishes the operations it has.
#pragma once

#include "numerics/detail/valuestore.h"
#include "numerics/errors.h"

#include <algorithm>
#include <cstdint>

namespace detail {

template <class Store> class VectorCore {
public:
    using value_type = typename Store::value_type;

    // Read by callers, written only by the operations below.
    std::uint32_t capacity = 0;
    bool autogrow = false;
    value_type defaultelement{};
    std::uint32_t length = 0;

    explicit VectorCore(std::uint32_t n) : capacity(n) { m_store.resize(n); }

    std::uint32_t maxlength() const noexcept { return autogrow ? 2147483647u : capacity; }

    void setelement(std::uint32_t i, const value_type& x)
    {
        if (i == 0 || (!autogrow && i > capacity)) throw ERangeError();
        storeelement(i, x);
    }

    // Unchecked write: the caller has made the test of setelement.
    void storeelement(std::uint32_t i, const value_type& x)
    {
        if (autogrow && i > capacity) {
            capacity = i;   // growth is exact
            m_store.resize(i);
        }
        for (std::uint32_t p = length + 1; p < i; ++p) m_store.set(p - 1, defaultelement);
        length = std::max(length, i);
        m_store.set(i - 1, x);
    }

    value_type getelement(std::uint32_t i) const
    {
        if (i == 0 || i > length) throw ERangeError();
        return m_store.get(i - 1);
    }

    // Unchecked read: the caller guarantees 1 <= i <= length.
    value_type readelement(std::uint32_t i) const { return m_store.get(i - 1); }

    void insertelement(std::uint32_t i)
    {
        if (i == 0 || i > length + 1 || (!autogrow && length == capacity)) throw ERangeError();
        if (length == capacity) {
            ++capacity;
            m_store.resize(capacity);
        }
        m_store.move(i, i - 1, length - (i - 1));
        m_store.set(i - 1, defaultelement);
        ++length;
    }

    // An empty vector ignores the call whatever i is.
    void deleteelement(std::uint32_t i)
    {
        if (length == 0) return;
        if (i == 0 || i > length) throw ERangeError();
        m_store.move(i - 1, i, length - i);
        --length;
    }

    void swapelements(std::uint32_t i, std::uint32_t j)
    {
        if (i == 0 || j == 0 || i > length || j > length) throw ERangeError();
        if (i != j) m_store.swap(i - 1, j - 1);
    }

    // The element at i ends at j; those between move one place towards i.
    void moveelement(std::uint32_t i, std::uint32_t j)
    {
        if (i == 0 || j == 0 || i > length || j > length) throw ERangeError();
        if (i == j) return;
        const value_type moved = m_store.get(i - 1);
        if (i < j)
            m_store.move(i - 1, i, j - i);
        else
            m_store.move(j, j - 1, i - j);
        m_store.set(j - 1, moved);
    }

    // n default elements; the old contents are gone.
    void setsize(std::uint32_t n)
    {
        if (!autogrow && n > capacity) throw ERangeError();
        clear();
        if (n > 0) storeelement(n, defaultelement);
    }

    void clear() noexcept { length = 0; }

    void setcapacity(std::uint32_t n)
    {
        if (n < length) throw ERangeError();
        const bool shrinking = n < capacity;
        capacity = n;
        m_store.resize(n);
        if (shrinking) m_store.shrink();
    }

    void trimcapacity() { setcapacity(length); }

    std::uint32_t countnondefault() const
    {
        std::uint32_t count = 0;
        for (std::uint32_t p = 0; p < length; ++p)
            if (differs(m_store.get(p), defaultelement)) ++count;
        return count;
    }

protected:
    Store m_store;
};

}  // namespace detail
