/*
 * Keeps a box of single-precision numbers either as one flat array or as a list of entries with a
 * hash from cell to list position. Values enter through setelement, which checks the declared
 * extents, stores or removes, and raises the used extents last. Inserting, deleting and moving
 * along any axis go through three slice routines, which shift lines of the flat array or renumber
 * the listed cells. In the sparse forms m_cells, m_values and m_position must agree whenever an
 * operation ends. Clearing or deleting leaves old numbers in the flat array, so whatever extends
 * the used box has to reset the cells it uncovers.
 */
#include "numerics/nummatrix3.h"

#include "numerics/errors.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t initial_list_capacity = 10;
// Also the slack at which a removal cuts listcapacity back to the entry count. listcapacity is
// only a counter here: the vectors manage their own memory.
constexpr std::uint32_t list_step = 5;
// Positions are 32-bit and start at 1, with 0 meaning no entry, so this is the last position that
// can be given out.
constexpr std::uint32_t full_index_map = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Multiplying between the coordinates makes their order count, so (1, 2, 3) and (3, 2, 1) mix
// differently; the final shift folds high bits into the low ones.
std::size_t Tnummatrix3::CellHash::operator()(const Cell& c) const noexcept
{
    std::uint64_t h = c.i;
    h = h * 0x9E3779B97F4A7C15ULL ^ c.j;
    h = h * 0x9E3779B97F4A7C15ULL ^ c.k;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

Tnummatrix3::Tnummatrix3(std::uint32_t r, std::uint32_t c, std::uint32_t l) : rows(r), columns(c), layers(l) {}

// Layers vary fastest. The strides come from the declared extents, not the used ones: in a 2 x 3 x
// 4 box, cell (2, 1, 3) lies at (1 * 3 + 0) * 4 + 2 = 14. A change of columns or layers therefore
// moves cells.
std::size_t Tnummatrix3::denseindex(std::uint32_t i, std::uint32_t j, std::uint32_t k) const
{
    return ((static_cast<std::size_t>(i) - 1) * columns + (j - 1)) * layers + (k - 1);
}

namespace {

std::size_t cellcount(std::uint32_t r, std::uint32_t c, std::uint32_t l)
{
    std::size_t cells = r;
    for (std::uint32_t factor : {c, l}) {
        // Tested before multiplying, because the product would wrap silently and give too small a
        // store. A zero factor skips the division and makes the count 0.
        if (factor != 0 && cells > std::numeric_limits<std::size_t>::max() / factor) throw std::bad_alloc();
        cells *= factor;
    }
    return cells;
}

}  // namespace

void Tnummatrix3::allocatedense()
{
    const std::size_t cells = cellcount(rows, columns, layers);
    // When the size already fits, the contents stay, so calling this before each write costs
    // nothing. setcapacity lays out an existing store anew itself, so a mere change of shape is
    // not missed here.
    if (m_dense.size() != cells) m_dense.assign(cells, 0.0f);
}

// Resets every cell of the new used box nr x nc x nl that lies outside the current one, so that
// stale values from before a clear or a deletion never show.
void Tnummatrix3::resetoutside(std::uint32_t nr, std::uint32_t nc, std::uint32_t nl)
{
    for (std::uint32_t i = 1; i <= nr; ++i)
        for (std::uint32_t j = 1; j <= nc; ++j) {
            // Inside the old box only the layers past the used ones are new. Growing 2 x 2 x 2 to
            // 2 x 2 x 3 resets just k = 3 in each line, while a new row or column starts at k = 1.
            // This reads the old used extents, so it must run before they are raised.
            const std::uint32_t first = (i <= usedrows && j <= usedcolumns) ? usedlayers + 1 : 1;
            for (std::uint32_t k = first; k <= nl; ++k) m_dense[denseindex(i, j, k)] = 0.0f;
        }
}

std::uint32_t Tnummatrix3::findentry(const Cell& c) const
{
    const auto it = m_position.find(c);
    return it == m_position.end() ? 0 : it->second;
}

void Tnummatrix3::appendentry(const Cell& c, float value)
{
    // A full list of 10 gets a capacity of 15.
    if (entrycount >= listcapacity) listcapacity = entrycount + list_step;
    m_values.push_back(value);
    m_cells.push_back(c);
    ++entrycount;
    m_position[c] = entrycount;
}

// Index map: the last entry moves into the hole. Coordinate list: the later entries close
// ranks, so that the list keeps its creation order.
void Tnummatrix3::removeentry(std::uint32_t p)
{
    // The key must go first, since the cell it is read from is overwritten or erased below.
    m_position.erase(m_cells[p - 1]);
    if (storageform == 2) {
        if (p != entrycount) {
            m_cells[p - 1] = m_cells[entrycount - 1];
            m_values[p - 1] = m_values[entrycount - 1];
            // The moved entry needs its new position: removing 2 of 5 puts the fifth entry at 2.
            // When p is the last entry there is nothing to move, and this line would bring the
            // erased key back.
            m_position[m_cells[p - 1]] = p;
        }
        m_cells.pop_back();
        m_values.pop_back();
    } else {
        m_cells.erase(m_cells.begin() + (p - 1));
        m_values.erase(m_values.begin() + (p - 1));
        // Each entry behind the hole has moved down by one. If the last entry was removed, the
        // loop finds nothing to do.
        reindexfrom(p);
    }
    --entrycount;
    if (listcapacity >= entrycount + list_step) listcapacity = entrycount;
}

void Tnummatrix3::reindexfrom(std::uint32_t p)
{
    for (std::uint32_t q = p; q <= m_cells.size(); ++q) m_position[m_cells[q - 1]] = q;
}

void Tnummatrix3::dropentries()
{
    m_values.clear();
    m_cells.clear();
    m_position.clear();
    entrycount = 0;
}

void Tnummatrix3::setstorageform(std::uint8_t f)
{
    // Asking for the current form succeeds even while the matrix is in use, as this comes before
    // the other checks.
    if (f == storageform) return;
    if (f < 1 || f > 3) throw EInvalidArgument();
    if (usedrows != 0 || usedcolumns != 0 || usedlayers != 0) throw EMethodNotAvailable();
    dropentries();
    if (f == 1) {
        listcapacity = 0;
    } else {
        // Swapping with an empty vector gives the memory back, whereas clear would keep the
        // allocation.
        std::vector<float>().swap(m_dense);
        listcapacity = initial_list_capacity;
    }
    storageform = f;
}

void Tnummatrix3::setelement(std::uint32_t i, std::uint32_t j, std::uint32_t k, long double x)
{
    if (i == 0 || j == 0 || k == 0 || i > rows || j > columns || k > layers) throw ERangeError();
    // Rounding comes before the zero test, so a value too small for single precision counts as 0
    // and takes no sparse entry.
    const float value = static_cast<float>(x);
    const Cell cell{i, j, k};
    const std::uint32_t nr = std::max(usedrows, i), nc = std::max(usedcolumns, j), nl = std::max(usedlayers, k);
    if (storageform == 1) {
        allocatedense();
        // Has to precede the write, or the reset would wipe the new value when its cell is newly
        // covered.
        if (nr != usedrows || nc != usedcolumns || nl != usedlayers) resetoutside(nr, nc, nl);
        m_dense[denseindex(i, j, k)] = value;
    } else {
        const std::uint32_t p = findentry(cell);
        // False for 0 and also for a NaN, so in the sparse forms either one removes an existing
        // entry. The used box still grows to take in the cell.
        if (differs(value)) {
            if (p == 0) {
                if (storageform == 2 && entrycount == full_index_map) throw ESparseFull();
                appendentry(cell, value);
            } else {
                m_values[p - 1] = value;
            }
        } else if (p != 0) {
            removeentry(p);
        }
    }
    // Raised only after the steps that can throw, so a failed write leaves the used box as it was.
    usedrows = nr;
    usedcolumns = nc;
    usedlayers = nl;
}

long double Tnummatrix3::getelement(std::uint32_t i, std::uint32_t j, std::uint32_t k) const
{
    if (i == 0 || j == 0 || k == 0 || i > usedrows || j > usedcolumns || k > usedlayers) throw ERangeError();
    if (storageform == 1) return m_dense[denseindex(i, j, k)];
    const std::uint32_t p = findentry(Cell{i, j, k});
    // A cell inside the used box without an entry reads as the default.
    return p == 0 ? defaultelement : static_cast<long double>(m_values[p - 1]);
}

// Returns a reference, so the slice routines can change the extent of whichever axis they were
// given.
std::uint32_t& Tnummatrix3::used(Axis a)
{
    return a == Axis::row ? usedrows : a == Axis::column ? usedcolumns : usedlayers;
}

std::uint32_t Tnummatrix3::declared(Axis a) const
{
    return a == Axis::row ? rows : a == Axis::column ? columns : layers;
}

std::uint32_t& Tnummatrix3::coordinate(Cell& c, Axis a)
{
    return a == Axis::row ? c.i : a == Axis::column ? c.j : c.k;
}

namespace {

// The other two axes of a slice, in row, column, layer order.
template <class Axis>
std::pair<Axis, Axis> others(Axis a)
{
    if (a == Axis::row) return {Axis::column, Axis::layer};
    if (a == Axis::column) return {Axis::row, Axis::layer};
    return {Axis::row, Axis::column};
}

}  // namespace

// Calls f(at) for every used line of the dense store along axis a, at(s) being the element
// at position s of that line.
template <class F>
void Tnummatrix3::denselines(Axis a, F f)
{
    const auto [b, c] = others(a);
    // Distance between neighbours along the axis: in a 2 x 3 x 4 box it is 12 for rows, 4 for
    // columns and 1 for layers.
    const std::size_t stride = a == Axis::row ? static_cast<std::size_t>(columns) * layers
                               : a == Axis::column ? layers : 1;
    Cell cell{1, 1, 1};
    for (std::uint32_t u = 1; u <= used(b); ++u)
        for (std::uint32_t v = 1; v <= used(c); ++v) {
            coordinate(cell, b) = u;
            coordinate(cell, c) = v;
            // The coordinate along axis a stays 1, so this points at the start of the line. The
            // store must be allocated before any line is visited.
            float* first = &m_dense[denseindex(cell.i, cell.j, cell.k)];
            f([first, stride](std::uint32_t s) -> float& { return first[(s - 1) * stride]; });
        }
}

// Applies a renumbering along one axis to every sparse entry and rebuilds the lookup; the
// entries keep their positions in the list.
void Tnummatrix3::rekey(Axis a, std::uint32_t (*map)(std::uint32_t, std::uint32_t, std::uint32_t),
                        std::uint32_t p1, std::uint32_t p2)
{
    // Keys change in place below, so the old lookup is useless. The map must send different cells
    // to different cells, or two entries would share one key.
    m_position.clear();
    for (std::uint32_t p = 1; p <= m_cells.size(); ++p) {
        Cell& c = m_cells[p - 1];
        std::uint32_t& s = coordinate(c, a);
        s = map(s, p1, p2);
        m_position[c] = p;
    }
}

void Tnummatrix3::insertslice(Axis a, std::uint32_t index)
{
    std::uint32_t& n = used(a);
    if (index == 0 || index > n + 1 || n == declared(a)) throw ERangeError();
    const auto [b, c] = others(a);
    const std::uint32_t nb = used(b), nc = used(c);
    // With another axis empty the box has no cells, and raising the extent is all there is to do.
    if (nb > 0 && nc > 0) {
        if (storageform == 1) {
            // Needed when this insert gives the box its first cells, for example after setsize(0,
            // 2, 2), which allocates nothing.
            allocatedense();
            denselines(a, [&](auto at) {
                // Runs downwards so that no element is overwritten before it is copied: with n = 3
                // and index 2, 3 goes to 4, then 2 to 3. The highest target, n + 1, is within the
                // declared extent by the check above.
                for (std::uint32_t s = n; s >= index; --s) at(s + 1) = at(s);
                at(index) = 0.0f;
            });
        } else {
            rekey(a, [](std::uint32_t s, std::uint32_t at, std::uint32_t) { return s >= at ? s + 1 : s; }, index, 0);
        }
    }
    ++n;
}

void Tnummatrix3::deleteslice(Axis a, std::uint32_t index)
{
    std::uint32_t& n = used(a);
    if (n == 0) return;
    if (index == 0 || index > n) throw ERangeError();
    const auto [b, c] = others(a);
    const std::uint32_t nb = used(b), nc = used(c);
    if (nb > 0 && nc > 0) {
        if (storageform == 1) {
            denselines(a, [&](auto at) {
                // The old last slice keeps its values, but it falls outside the used extent and is
                // reset before it can be read again.
                for (std::uint32_t s = index; s < n; ++s) at(s) = at(s + 1);
            });
        } else {
            // The slice's entries go one by one in the order of their cells, as writing the
            // default into each would remove them.
            std::vector<Cell> doomed;
            for (Cell cell : m_cells)
                if (coordinate(cell, a) == index) doomed.push_back(cell);
            std::sort(doomed.begin(), doomed.end(), [&, b = b, c = c](Cell x, Cell y) {
                return std::pair(coordinate(x, b), coordinate(x, c)) < std::pair(coordinate(y, b), coordinate(y, c));
            });
            if (storageform == 2) {
                // The position is looked up afresh each time, because a removal may have moved a
                // later doomed entry into the hole. The sorted order matters too, as it decides
                // where the surviving entries end up.
                for (const Cell& cell : doomed) removeentry(findentry(cell));
            } else if (!doomed.empty()) {
                // One pass closes all ranks at once, in the same order as one removal at a time.
                std::size_t kept = 0;
                for (std::size_t p = 0; p < m_cells.size(); ++p) {
                    if (coordinate(m_cells[p], a) == index) continue;
                    m_cells[kept] = m_cells[p];
                    m_values[kept] = m_values[p];
                    ++kept;
                }
                // m_position is out of date from here until rekey rebuilds it.
                m_cells.resize(kept);
                m_values.resize(kept);
                entrycount = static_cast<std::uint32_t>(kept);
                if (listcapacity >= entrycount + list_step) listcapacity = entrycount;
            }
            // No entry has the deleted index any more, so closing the gap cannot make two cells
            // collide.
            rekey(a, [](std::uint32_t s, std::uint32_t at, std::uint32_t) { return s > at ? s - 1 : s; }, index, 0);
        }
    }
    // A box without one axis has no cells, so the other two extents are dropped as well.
    if (--n == 0) usedrows = usedcolumns = usedlayers = 0;
}

void Tnummatrix3::moveslice(Axis a, std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t n = used(a);
    if (from == 0 || to == 0 || from > n || to > n) throw ERangeError();
    // Comes after the range check, so equal but invalid indices still throw.
    if (from == to) return;
    const auto [b, c] = others(a);
    const std::uint32_t nb = used(b), nc = used(c);
    if (nb == 0 || nc == 0) return;
    if (storageform == 1) {
        denselines(a, [&](auto at) {
            const float t = at(from);
            if (from < to)
                for (std::uint32_t s = from; s < to; ++s) at(s) = at(s + 1);
            else
                for (std::uint32_t s = from; s > to; --s) at(s) = at(s - 1);
            at(to) = t;
        });
    } else {
        // Moving 2 to 4 turns 2 into 4, 3 into 2 and 4 into 3; moving 4 to 2 turns 4 into 2, 2
        // into 3 and 3 into 4.
        rekey(a,
              [](std::uint32_t s, std::uint32_t f, std::uint32_t t) -> std::uint32_t {
                  if (s == f) return t;
                  if (f < t && s > f && s <= t) return s - 1;
                  if (t < f && s >= t && s < f) return s + 1;
                  return s;
              },
              from, to);
    }
}

void Tnummatrix3::insertrow(std::uint32_t i) { insertslice(Axis::row, i); }
void Tnummatrix3::insertcolumn(std::uint32_t j) { insertslice(Axis::column, j); }
void Tnummatrix3::insertlayer(std::uint32_t k) { insertslice(Axis::layer, k); }
void Tnummatrix3::deleterow(std::uint32_t i) { deleteslice(Axis::row, i); }
void Tnummatrix3::deletecolumn(std::uint32_t j) { deleteslice(Axis::column, j); }
void Tnummatrix3::moverow(std::uint32_t from, std::uint32_t to) { moveslice(Axis::row, from, to); }
void Tnummatrix3::movecolumn(std::uint32_t from, std::uint32_t to) { moveslice(Axis::column, from, to); }
void Tnummatrix3::movelayer(std::uint32_t from, std::uint32_t to) { moveslice(Axis::layer, from, to); }

void Tnummatrix3::setsize(std::uint32_t r, std::uint32_t c, std::uint32_t l)
{
    if (r > rows || c > columns || l > layers) throw ERangeError();
    clear();
    if (r > 0 && c > 0 && l > 0) {
        // Writing the default into the far corner stretches the used box to full size. After clear
        // the dense form resets every cell in it, and the sparse forms store nothing.
        setelement(r, c, l, defaultelement);
    } else {
        // With a zero extent there is no corner to write, as setelement rejects index 0, so the
        // extents are set directly.
        usedrows = r;
        usedcolumns = c;
        usedlayers = l;
    }
}

void Tnummatrix3::clear()
{
    // For the dense form this is the whole job: the old values stay in memory until the box grows
    // over them again.
    usedrows = usedcolumns = usedlayers = 0;
    if (storageform != 1) dropentries();
}

void Tnummatrix3::setcapacity(std::uint32_t r, std::uint32_t c, std::uint32_t l)
{
    if (r < usedrows || c < usedcolumns || l < usedlayers) throw ERangeError();
    if (storageform == 1 && !m_dense.empty()) {
        // A new store is needed because the strides change: cell (2, 1, 1) is at 12 in a 2 x 3 x 4
        // box but at 30 in a 2 x 5 x 6 one. An empty store is skipped and allocated at first use.
        std::vector<float> fresh(cellcount(r, c, l), 0.0f);
        for (std::uint32_t i = 1; i <= usedrows; ++i)
            for (std::uint32_t j = 1; j <= usedcolumns; ++j)
                for (std::uint32_t k = 1; k <= usedlayers; ++k)
                    fresh[((static_cast<std::size_t>(i) - 1) * c + (j - 1)) * l + (k - 1)] = m_dense[denseindex(i, j, k)];
        m_dense.swap(fresh);
    }
    // Must follow the copy, since denseindex still needs the old extents to find the source cells.
    rows = r;
    columns = c;
    layers = l;
}

std::uint32_t Tnummatrix3::countnonzero() const
{
    // Zeros are never stored in the sparse forms, so the entry count is the answer; the dense form
    // has to scan its used box.
    if (storageform != 1) return entrycount;
    std::uint32_t count = 0;
    forEachEntry([&](std::uint32_t, std::uint32_t, std::uint32_t, long double) { ++count; });
    return count;
}
