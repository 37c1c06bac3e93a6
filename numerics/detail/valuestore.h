// numerics/detail/valuestore.h: the element stores behind the vectors and matrices.
// A store is a flat, 0-based array of slots; the containers put their 1-based logic on top.
// NumStore keeps numbers as single, double or extended floats by element type; PlainStore
// keeps one fixed C++ type. Both pass values in and out as their `value_type`.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace detail {

// A value differs from the default unless it compares equal to it. A NaN is a value, not the
// default: every form keeps it and the visitors show it, so a NaN read from a file is never
// taken silently for a 0 (the calculation refuses it by name instead).
inline bool differs(long double a, long double b) { return !(a == b); }
inline bool differs(std::int32_t a, std::int32_t b) { return a != b; }
inline bool differs(std::uint32_t a, std::uint32_t b) { return a != b; }
inline bool differs(bool a, bool b) { return a != b; }
inline bool differs(const std::string& a, const std::string& b) { return a != b; }   // byte by byte

// Numbers in one of three widths: 1 = single, 2 = double, 3 = extended. Only the array of the
// current width holds slots. A write rounds to the width (to nearest); a read widens exactly.
class NumStore {
public:
    using value_type = long double;

    std::uint8_t type() const noexcept { return m_type; }
    std::size_t size() const noexcept { return m_size; }

    // An empty store of the same width.
    NumStore blank() const
    {
        NumStore other;
        other.m_type = m_type;
        return other;
    }

    void resize(std::size_t n)
    {
        visit([n](auto& v) { v.resize(n); });
        m_size = n;
    }

    // Gives memory back after a large shrink; the slots stay.
    void shrink()
    {
        visit([](auto& v) { v.shrink_to_fit(); });
    }

    // Room for n slots, so that growing to them does not reallocate.
    void reserve(std::size_t n)
    {
        visit([n](auto& v) { v.reserve(n); });
    }

    void release()
    {
        visit([](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); });
        m_size = 0;
    }

    long double get(std::size_t k) const
    {
        switch (m_type) {
        case 1: return m_single[k];
        case 2: return m_double[k];
        default: return m_extended[k];
        }
    }

    void set(std::size_t k, long double x)
    {
        switch (m_type) {
        case 1: m_single[k] = static_cast<float>(x); break;
        case 2: m_double[k] = static_cast<double>(x); break;
        default: m_extended[k] = x; break;
        }
    }

    // The values become the slots, rounded to the width (single: taken over as they are).
    void adopt(std::vector<float>&& values)
    {
        if (m_type == 1) {
            m_single = std::move(values);
            m_size = m_single.size();
            return;
        }
        resize(values.size());
        for (std::size_t k = 0; k < values.size(); ++k) set(k, values[k]);
    }

    // Moves n slots from src to dst; the ranges may overlap.
    void move(std::size_t dst, std::size_t src, std::size_t n)
    {
        visit([=](auto& v) { moveslots(v, dst, src, n); });
    }

    void swap(std::size_t a, std::size_t b)
    {
        visit([=](auto& v) { std::swap(v[a], v[b]); });
    }

    // Converts the first `keep` slots to width t (rounding when narrowing) and frees the old array.
    void settype(std::uint8_t t, std::size_t keep)
    {
        if (t == m_type) return;
        NumStore other;
        other.m_type = t;
        other.resize(m_size);
        for (std::size_t k = 0; k < keep && k < m_size; ++k) other.set(k, get(k));
        *this = std::move(other);
    }

private:
    template <class F> void visit(F&& f)
    {
        switch (m_type) {
        case 1: f(m_single); break;
        case 2: f(m_double); break;
        default: f(m_extended); break;
        }
    }

    template <class V> static void moveslots(V& v, std::size_t dst, std::size_t src, std::size_t n)
    {
        if (n == 0 || dst == src) return;
        if (dst < src)
            std::move(v.begin() + src, v.begin() + src + n, v.begin() + dst);
        else
            std::move_backward(v.begin() + src, v.begin() + src + n, v.begin() + dst + n);
    }

    std::uint8_t m_type = 1;
    std::size_t m_size = 0;
    std::vector<float> m_single;
    std::vector<double> m_double;
    std::vector<long double> m_extended;
};

// One fixed element type T, passed in and out as V (booleans are kept as one byte each).
template <class T, class V = T> class PlainStore {
public:
    using value_type = V;

    std::size_t size() const noexcept { return m_slots.size(); }
    PlainStore blank() const { return {}; }
    void resize(std::size_t n) { m_slots.resize(n); }
    void shrink() { m_slots.shrink_to_fit(); }
    void reserve(std::size_t n) { m_slots.reserve(n); }
    void release() { std::vector<T>().swap(m_slots); }
    V get(std::size_t k) const { return static_cast<V>(m_slots[k]); }
    void adopt(std::vector<T>&& values) { m_slots = std::move(values); }
    void set(std::size_t k, const V& x) { m_slots[k] = static_cast<T>(x); }
    void swap(std::size_t a, std::size_t b) { std::swap(m_slots[a], m_slots[b]); }

    void move(std::size_t dst, std::size_t src, std::size_t n)
    {
        if (n == 0 || dst == src) return;
        auto v = m_slots.begin();
        if (dst < src)
            std::move(v + src, v + src + n, v + dst);
        else
            std::move_backward(v + src, v + src + n, v + dst + n);
    }

private:
    std::vector<T> m_slots;
};

}  // namespace detail
