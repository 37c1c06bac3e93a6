// numerics/detail/vectorbytes.h: vectors of numbers as bytes behind their count, for the way back
// from a child process that did a decomposition, and taken back a piece at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace numerics::detail {

template <class T>
void putvector(std::string& out, const std::vector<T>& v)
{
    const std::uint64_t n = v.size();
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(reinterpret_cast<const char*>(v.data()), n * sizeof(T));
}

// The next vector of `in` from `at` on, copied a piece at a time with `stop` asked between two
// (the factors of a database of 20,000 processes coupled at random are 1.6 GB, which took 1.6 s
// in one copy), and grown a piece at a time too (a resize to the whole first writes it all once
// more). False where the bytes hold no such vector or `stop` said stop.
template <class T>
bool takevector(const std::string& in, std::size_t& at, std::vector<T>& v, const std::function<bool()>& stop)
{
    std::uint64_t n = 0;
    if (in.size() - at < sizeof n) return false;
    std::memcpy(&n, in.data() + at, sizeof n);
    at += sizeof n;
    if (n > (in.size() - at) / sizeof(T)) return false;
    v.clear();
    v.reserve(n);
    constexpr std::size_t piece = (std::size_t{1} << 24) / sizeof(T);
    for (std::size_t from = 0; from < n; from += piece) {
        if (stop()) return false;
        const std::size_t count = std::min<std::size_t>(piece, n - from);
        v.resize(from + count);
        std::memcpy(v.data() + from, in.data() + at + from * sizeof(T), count * sizeof(T));
    }
    at += n * sizeof(T);
    return true;
}

}  // namespace numerics::detail
