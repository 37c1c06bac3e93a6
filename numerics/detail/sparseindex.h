// numerics/detail/sparseindex.h: the compressed index of the two sparse storage forms.
// Each entry lives in a slot (its place in the value list). Per row, the entries sorted by
// column, and per column, the entries sorted by row, name their slots; each slot knows its
// cell. Memory is proportional to the entries plus one empty line per used row and column.
// A lookup is a binary search in one line; a row or column is scanned without touching others.
//
// Two removal rules keep the list positions of the two forms: the index-map form fills the
// hole with the last slot; the coordinate-list form closes ranks, which is done lazily here:
// a removal leaves a hole (a slot whose row is 0) and the holes are squeezed out in one pass
// once they outnumber the live entries, so that no single removal scans the whole matrix.
#pragma once

#include <cstdint>
#include <vector>

namespace detail {

class SparseIndex {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    struct Item {
        std::uint32_t other;   // the column of an entry in a row line, its row in a column line
        std::uint32_t slot;
    };
    using Line = std::vector<Item>;

    std::uint32_t slotcount() const noexcept { return static_cast<std::uint32_t>(m_coord[0].size()); }
    std::uint32_t live() const noexcept { return m_live; }
    bool ishole(std::uint32_t slot) const noexcept { return m_coord[0][slot] == 0; }
    // Row (axis 0) or column (axis 1) of the entry in a slot.
    std::uint32_t coord(int axis, std::uint32_t slot) const noexcept { return m_coord[axis][slot]; }

    // The slot of cell (i, j), or none.
    std::uint32_t find(std::uint32_t i, std::uint32_t j) const noexcept;
    // A new slot at the end for a cell that has no entry.
    std::uint32_t add(std::uint32_t i, std::uint32_t j);
    // Index-map rule: unlinks the slot and moves the last slot into the hole. Returns the slot
    // that moved (the caller moves its value to `slot`), or none when the last slot was removed.
    std::uint32_t removeswap(std::uint32_t slot);
    // Coordinate-list rule: unlinks the slot and leaves a hole.
    void removehole(std::uint32_t slot);
    bool wantscompaction() const noexcept;
    // Squeezes out the holes, keeping order. Returns the old slots in their new order: the
    // caller moves value kept[k] to slot k, for increasing k.
    std::vector<std::uint32_t> compact();
    // 1-based position of a slot among the live slots.
    std::uint32_t rank(std::uint32_t slot) const noexcept;
    void clear() noexcept;
    // Replaces everything by the entries of compressed lines of the axis: line k (1-based)
    // holds the 1-based other coordinates other[start[k - 1]] .. other[start[k] - 1],
    // ascending; the entry at position p takes slot slots[p], or p when slots is empty (the
    // slots are then a permutation of the positions). One pass for the lines, one counting
    // pass for the other axis.
    void assignlines(int axis, const std::vector<std::uint32_t>& start, const std::vector<std::uint32_t>& other,
                     const std::vector<std::uint32_t>& slots);

    // Line k (1-based) of rows (axis 0) or columns (axis 1); nullptr when it holds nothing.
    const Line* line(int axis, std::uint32_t k) const noexcept;
    std::uint32_t linecount(int axis) const noexcept { return static_cast<std::uint32_t>(m_lines[axis].size()); }

    // Lines k >= i of the axis move up by one.
    void insertline(int axis, std::uint32_t i);
    // Line i of the axis, which must be empty, goes; lines above it move down by one.
    void eraseline(int axis, std::uint32_t i);
    // The lines of the axis, ascending, distinct and all empty, go at once: each line left
    // moves down by the number of erased lines below it. One pass, whatever their number.
    void eraselines(int axis, const std::vector<std::uint32_t>& lines);
    // Lines lo..hi of the axis are renumbered: line k becomes line target[k - lo], a
    // permutation of lo..hi. Slots keep their values.
    void permutelines(int axis, std::uint32_t lo, const std::vector<std::uint32_t>& target);

private:
    void link(std::uint32_t slot);
    void unlink(std::uint32_t slot);
    Item* item(int axis, std::uint32_t slot);

    std::vector<Line> m_lines[2];
    std::vector<std::uint32_t> m_coord[2];   // row and column of each slot; row 0 marks a hole
    std::uint32_t m_live = 0;
};

}  // namespace detail
