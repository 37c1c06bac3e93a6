/*
 * Finds the entries of a sparse matrix by cell, row or column, without holding their values. An
 * entry stands in two sorted lines, one per axis, and both items name the slot where m_coord
 * records its cell. Adding writes the coordinates and then links; removing unlinks while the
 * coordinates can still lead to both items. Renumbering lines changes the coordinates and the
 * crossing items together and leaves the slots alone. Numbers start at 1, so 0 is free to mark a
 * hole.
 */
#include "numerics/detail/sparseindex.h"

#include <algorithm>
#include <utility>

namespace detail {
namespace {
using Item = SparseIndex::Item;

bool byother(const Item& a, std::uint32_t other) { return a.other < other; }

// Gives the place where `other` is or would be inserted. unlink() and item() use the result
// unchecked, so they need an entry that is linked.
SparseIndex::Line::iterator locate(SparseIndex::Line& line, std::uint32_t other)
{
    return std::lower_bound(line.begin(), line.end(), other, byother);
}

// Inserting one item out of place costs a short walk; a sort would cost more on long lines.
void restoreorder(SparseIndex::Line& line)
{
    for (std::size_t k = 1; k < line.size(); ++k) {
        const Item moving = line[k];
        std::size_t p = k;
        for (; p > 0 && line[p - 1].other > moving.other; --p) line[p] = line[p - 1];
        line[p] = moving;
    }
}
}  // namespace

std::uint32_t SparseIndex::find(std::uint32_t i, std::uint32_t j) const noexcept
{
    const Line* row = line(0, i);
    const Line* column = line(1, j);
    // An entry is in both its lines, so one missing line already proves the cell empty.
    if (!row || !column) return none;
    // Search the shorter of the two lines.
    const bool inrow = row->size() <= column->size();
    const Line& l = inrow ? *row : *column;
    const std::uint32_t other = inrow ? j : i;
    auto it = std::lower_bound(l.begin(), l.end(), other, byother);
    return it != l.end() && it->other == other ? it->slot : none;
}

std::uint32_t SparseIndex::add(std::uint32_t i, std::uint32_t j)
{
    const auto slot = slotcount();
    m_coord[0].push_back(i);
    m_coord[1].push_back(j);
    link(slot);
    ++m_live;
    return slot;
}

void SparseIndex::link(std::uint32_t slot)
{
    // Reads the cell from m_coord, so the coordinates have to be stored before this runs.
    for (int axis = 0; axis < 2; ++axis) {
        const std::uint32_t k = m_coord[axis][slot];
        const std::uint32_t other = m_coord[1 - axis][slot];
        if (m_lines[axis].size() < k) m_lines[axis].resize(k);
        Line& l = m_lines[axis][k - 1];
        // A new process's column comes after all others in its flows' rows: such items are
        // appended without a search along a row that grows with the project.
        if (l.empty() || l.back().other < other)
            l.push_back(Item{other, slot});
        else
            l.insert(locate(l, other), Item{other, slot});
    }
}

// Finds both items through the slot's coordinates, so it must run before these are overwritten or
// zeroed. A line that loses its last item stays as an empty line.
void SparseIndex::unlink(std::uint32_t slot)
{
    for (int axis = 0; axis < 2; ++axis) {
        Line& l = m_lines[axis][m_coord[axis][slot] - 1];
        l.erase(locate(l, m_coord[1 - axis][slot]));
    }
}

SparseIndex::Item* SparseIndex::item(int axis, std::uint32_t slot)
{
    Line& l = m_lines[axis][m_coord[axis][slot] - 1];
    return &*locate(l, m_coord[1 - axis][slot]);
}

// With slots 0..4, removing 1 renames the two items of slot 4 to 1, copies its coordinates there,
// shortens the lists to 4 and returns 4. The last slot must be live, since its coordinates are
// used to find its items.
std::uint32_t SparseIndex::removeswap(std::uint32_t slot)
{
    unlink(slot);
    --m_live;
    const std::uint32_t last = slotcount() - 1;
    if (slot == last) {
        m_coord[0].pop_back();
        m_coord[1].pop_back();
        return none;
    }
    item(0, last)->slot = slot;
    item(1, last)->slot = slot;
    m_coord[0][slot] = m_coord[0][last];
    m_coord[1][slot] = m_coord[1][last];
    m_coord[0].pop_back();
    m_coord[1].pop_back();
    return last;
}

// Dropping holes at the end can take earlier ones along: with 3 already a hole in slots 0..4,
// removing 4 leaves three slots.
void SparseIndex::removehole(std::uint32_t slot)
{
    unlink(slot);
    --m_live;
    m_coord[0][slot] = 0;
    m_coord[1][slot] = 0;
    // Holes at the end cost nothing to drop.
    while (!m_coord[0].empty() && m_coord[0].back() == 0) {
        m_coord[0].pop_back();
        m_coord[1].pop_back();
    }
}

bool SparseIndex::wantscompaction() const noexcept
{
    const std::uint32_t holes = slotcount() - m_live;
    // With 10 live entries it takes 65 holes, with 100 live ones 101; the fixed floor keeps small
    // lists from being squeezed again and again.
    return holes > 64 && holes > m_live;
}

std::vector<std::uint32_t> SparseIndex::compact()
{
    std::vector<std::uint32_t> kept;
    kept.reserve(m_live);
    std::vector<std::uint32_t> renumber(slotcount(), none);
    // Writing in place is possible because kept.size() never exceeds s, so no slot is overwritten
    // before it is read. With holes at 1 and 3 of slots 0..4, kept becomes {0, 2, 4}, and slot 4
    // is renumbered 2.
    for (std::uint32_t s = 0; s < slotcount(); ++s) {
        if (ishole(s)) continue;
        renumber[s] = static_cast<std::uint32_t>(kept.size());
        m_coord[0][kept.size()] = m_coord[0][s];
        m_coord[1][kept.size()] = m_coord[1][s];
        kept.push_back(s);
    }
    m_coord[0].resize(kept.size());
    m_coord[1].resize(kept.size());
    m_coord[0].shrink_to_fit();
    m_coord[1].shrink_to_fit();
    // Holes were unlinked, so no item meets a `none` in renumber; the order within lines depends
    // on `other` and is unchanged.
    for (auto& lines : m_lines)
        for (Line& l : lines)
            for (Item& it : l) it.slot = renumber[it.slot];
    return kept;
}

std::uint32_t SparseIndex::rank(std::uint32_t slot) const noexcept
{
    std::uint32_t position = 1;
    // Walks the slots before this one, so the cost grows with the slot number; without holes the
    // answer is slot + 1.
    for (std::uint32_t s = 0; s < slot; ++s)
        if (!ishole(s)) ++position;
    return position;
}

void SparseIndex::clear() noexcept
{
    // Swapping with an empty vector gives the memory back, which the vector's own clear() would
    // not.
    for (auto& lines : m_lines) std::vector<Line>().swap(lines);
    for (auto& c : m_coord) std::vector<std::uint32_t>().swap(c);
    m_live = 0;
}

void SparseIndex::assignlines(int axis, const std::vector<std::uint32_t>& start,
                              const std::vector<std::uint32_t>& other, const std::vector<std::uint32_t>& slots)
{
    clear();
    const auto lines = static_cast<std::uint32_t>(start.empty() ? 0 : start.size() - 1);
    const auto entries = static_cast<std::uint32_t>(other.size());
    std::uint32_t lastline = 0, lastother = 0;
    // Empty lines at the end are not stored; line() answers nullptr for them just the same.
    for (std::uint32_t k = 1; k <= lines; ++k)
        if (start[k] > start[k - 1]) lastline = k;
    for (std::uint32_t o : other) lastother = std::max(lastother, o);
    m_coord[0].resize(entries);
    m_coord[1].resize(entries);
    std::vector<Line>& own = m_lines[axis];
    std::vector<Line>& across = m_lines[1 - axis];
    own.resize(lastline);
    std::vector<std::uint32_t> perother(std::size_t{lastother} + 1, 0);
    for (std::uint32_t o : other) ++perother[o];
    across.resize(lastother);
    for (std::uint32_t o = 1; o <= lastother; ++o) across[o - 1].reserve(perother[o]);
    for (std::uint32_t k = 1; k <= lastline; ++k) {
        Line& l = own[k - 1];
        l.reserve(start[k] - start[k - 1]);
        for (std::uint32_t p = start[k - 1]; p < start[k]; ++p) {
            const std::uint32_t slot = slots.empty() ? p : slots[p];
            m_coord[axis][slot] = k;
            m_coord[1 - axis][slot] = other[p];
            l.push_back(Item{other[p], slot});
            across[other[p] - 1].push_back(Item{k, slot});
        }
    }
    m_live = entries;
}

const SparseIndex::Line* SparseIndex::line(int axis, std::uint32_t k) const noexcept
{
    if (k == 0 || k > m_lines[axis].size()) return nullptr;
    const Line& l = m_lines[axis][k - 1];
    return l.empty() ? nullptr : &l;
}

// `i` is at least 1, so the zero of a hole is not raised. Numbers from i on rise alike, which
// keeps the crossing lines sorted.
void SparseIndex::insertline(int axis, std::uint32_t i)
{
    if (i - 1 < m_lines[axis].size()) m_lines[axis].insert(m_lines[axis].begin() + (i - 1), Line{});
    for (std::uint32_t& c : m_coord[axis])
        if (c >= i) ++c;
    for (Line& l : m_lines[1 - axis])
        for (Item& it : l)
            if (it.other >= i) ++it.other;
}

void SparseIndex::eraseline(int axis, std::uint32_t i)
{
    if (i - 1 < m_lines[axis].size()) m_lines[axis].erase(m_lines[axis].begin() + (i - 1));
    for (std::uint32_t& c : m_coord[axis])
        if (c > i) --c;
    for (Line& l : m_lines[1 - axis])
        for (Item& it : l)
            if (it.other > i) --it.other;
}

void SparseIndex::eraselines(int axis, const std::vector<std::uint32_t>& lines)
{
    if (lines.empty()) return;
    std::vector<Line>& own = m_lines[axis];
    std::size_t kept = 0;
    auto erased = lines.begin();
    for (std::size_t k = 0; k < own.size(); ++k) {
        while (erased != lines.end() && *erased < k + 1) ++erased;
        if (erased != lines.end() && *erased == k + 1) continue;
        // The test avoids moving a line onto itself, which could lose its contents.
        if (kept != k) own[kept] = std::move(own[k]);
        ++kept;
    }
    own.resize(kept);
    // The erased lines below a number: what it loses.
    const auto below = [&lines](std::uint32_t c) {
        return static_cast<std::uint32_t>(std::lower_bound(lines.begin(), lines.end(), c) - lines.begin());
    };
    // Erasing {2, 5} turns 4 into 3 and 6 into 4. Holes stay 0, being below the first erased line.
    for (std::uint32_t& c : m_coord[axis])
        if (c > lines.front()) c -= below(c);
    for (Line& l : m_lines[1 - axis])
        for (Item& it : l)
            if (it.other > lines.front()) it.other -= below(it.other);
}

void SparseIndex::permutelines(int axis, std::uint32_t lo, const std::vector<std::uint32_t>& target)
{
    const auto hi = static_cast<std::uint32_t>(lo + target.size() - 1);
    auto& lines = m_lines[axis];
    if (lines.size() < lo) return;   // no entry in the range
    if (lines.size() < hi) lines.resize(hi);

    // Only lines that change number are touched, so a swap of two far rows costs their entries.
    std::vector<std::pair<std::uint32_t, Line>> moving;
    std::vector<std::uint32_t> touched;   // the lines of the other axis that hold a moved entry
    for (std::uint32_t k = lo; k <= hi; ++k) {
        const std::uint32_t to = target[k - lo];
        if (to == k) continue;
        for (const Item& it : lines[k - 1]) {
            m_coord[axis][it.slot] = to;
            touched.push_back(it.other);
        }
        // The moved lines are all taken out before any is put back, as a target place may still
        // hold a line waiting to move.
        moving.emplace_back(to, std::move(lines[k - 1]));
    }
    for (auto& [to, l] : moving) lines[to - 1] = std::move(l);

    // A crossing line may hold several moved entries but must be renumbered once: a second pass
    // over a swap of 2 and 4 would undo it.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (std::uint32_t k : touched) {
        Line& l = m_lines[1 - axis][k - 1];
        for (Item& it : l)
            if (it.other >= lo && it.other <= hi) it.other = target[it.other - lo];
        // The new numbers can break the ascending order that the binary searches rely on.
        restoreorder(l);
    }
}

}  // namespace detail
