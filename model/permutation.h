// model/permutation.h: rearranging a whole list at once. A rearrangement is given either as the
// new order (order[k - 1]: the old number of the item that comes to stand at k) or as the new
// position of every item (newposition[i]: where old item i goes; entry 0 unused and 0). The
// lists take the order (Titemlist::permuteitems); their users take the positions, since that is
// what renumbering a reference needs. The helpers here rearrange a matrix, a vector or a set of
// references in one pass over what they hold, so a sort of 20,000 items costs one pass per
// matrix and not one per exchange.
#pragma once

#include "numerics/numvector.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The positions of an order. Entries that are no permutation of 1..n give an empty vector.
std::vector<std::int32_t> positionsoforder(const std::vector<std::int32_t>& order);

// Whether the positions leave every item where it is.
bool isidentity(const std::vector<std::int32_t>& newposition);

// A reference to an item after the rearrangement; 0 (none) and numbers outside the list stay.
inline std::int32_t renumberonpermute(std::int32_t reference, const std::vector<std::int32_t>& newposition)
{
    if (reference <= 0 || static_cast<std::size_t>(reference) >= newposition.size()) return reference;
    return newposition[static_cast<std::size_t>(reference)];
}

// The rearrangement as single moves (the item that belongs at t goes there, t = 1, 2, ...), for
// a holder of references that knows only how to move one item.
std::vector<std::pair<std::int32_t, std::int32_t>> movesofpermutation(const std::vector<std::int32_t>& newposition);

// Rows (axis 0) or columns (axis 1) of a matrix of the numerics library rearranged: the entries
// are read once, the matrix emptied to its used size and the entries written at their new
// places. Lines beyond the used size (a list item without a line yet) keep no entries, so an
// entry never leaves the used area: a line whose new place lies beyond it is impossible, since
// every item up to the used size has its line.
template <class Matrix>
void permutematrixlines(Matrix& m, int axis, const std::vector<std::int32_t>& newposition)
{
    const std::uint32_t used = axis == 0 ? m.usedrows : m.usedcolumns;
    if (used == 0 || m.usedrows == 0 || m.usedcolumns == 0) return;
    using Value = std::remove_cvref_t<decltype(m.defaultelement)>;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, Value>> entries;
    m.forEachEntry([&entries](std::uint32_t i, std::uint32_t j, const auto& v) { entries.emplace_back(i, j, v); });
    const auto moved = [&newposition, used](std::uint32_t k) {
        const std::int32_t to = renumberonpermute(static_cast<std::int32_t>(k), newposition);
        return to >= 1 && static_cast<std::uint32_t>(to) <= used ? static_cast<std::uint32_t>(to) : k;
    };
    const std::uint32_t r = m.usedrows, c = m.usedcolumns;
    m.clear();
    m.setsize(r, c);
    for (auto& [i, j, v] : entries) {
        if (axis == 0)
            m.setelement(moved(i), j, v);
        else
            m.setelement(i, moved(j), v);
    }
}

// The same for the rows (axis 0) or columns (axis 1) of a three-dimensional store.
template <class Matrix3>
void permutematrix3lines(Matrix3& m, int axis, const std::vector<std::int32_t>& newposition)
{
    const std::uint32_t used = axis == 0 ? m.usedrows : m.usedcolumns;
    if (used == 0 || m.usedlayers == 0) return;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, long double>> entries;
    m.forEachEntry([&entries](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double v) {
        entries.emplace_back(i, j, k, v);
    });
    const auto moved = [&newposition, used](std::uint32_t k) {
        const std::int32_t to = renumberonpermute(static_cast<std::int32_t>(k), newposition);
        return to >= 1 && static_cast<std::uint32_t>(to) <= used ? static_cast<std::uint32_t>(to) : k;
    };
    const std::uint32_t r = m.usedrows, c = m.usedcolumns, l = m.usedlayers;
    m.clear();
    m.setsize(r, c, l);
    for (auto& [i, j, k, v] : entries) {
        if (axis == 0)
            m.setelement(moved(i), j, k, v);
        else
            m.setelement(i, moved(j), k, v);
    }
}

// The elements of a vector indexed by the list rearranged. Elements beyond the length are
// default; when a value moves beyond it the vector grows to take it.
template <class Vector>
void permutevector(Vector& v, const std::vector<std::int32_t>& newposition)
{
    const std::uint32_t length = v.length;
    if (length == 0) return;
    using Value = std::remove_cvref_t<decltype(v.defaultelement)>;
    std::vector<Value> old;
    old.reserve(length);
    std::uint32_t needed = length;
    for (std::uint32_t k = 1; k <= length; ++k) {
        old.push_back(static_cast<Value>(v.getelement(k)));
        const std::int32_t to = renumberonpermute(static_cast<std::int32_t>(k), newposition);
        if (old.back() != v.defaultelement && to > 0) needed = std::max(needed, static_cast<std::uint32_t>(to));
    }
    sizevector(v, needed);
    for (std::uint32_t k = 1; k <= length; ++k) {
        if (old[k - 1] == v.defaultelement) continue;
        const std::int32_t to = renumberonpermute(static_cast<std::int32_t>(k), newposition);
        v.setelement(to > 0 ? static_cast<std::uint32_t>(to) : k, old[k - 1]);
    }
}
