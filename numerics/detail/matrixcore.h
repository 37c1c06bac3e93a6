// numerics/detail/matrixcore.h: what the five matrix classes share: declared and used size,
// auto-grow, the default element and the three storage forms with the same outward behaviour.
// Each public matrix class inherits it privately and publishes the operations it has.
//
// Storage:
// - form 1 (dense): one row-major store. It is allocated when the used area first holds an
//   element, so a matrix switched to a sparse form while empty never allocates it, and an
//   auto-grow matrix keeps spare columns in its rows so that growing one column at a time
//   does not copy the whole store each time.
// - forms 2 (index map) and 3 (coordinate list): a value list by slot and a SparseIndex;
//   nothing is allocated per declared cell. The list capacity is kept by the rules of the
//   value list (10 at first, +5 when full, down to the entry count once 5 slots are spare)
//   while the memory itself grows geometrically.
//   Before the SparseIndex is built, the entries may be kept as compressed lines (a
//   position per entry in lines of one axis, the other coordinate and the value at that
//   position): a matrix given whole as compressed columns (assigncompressed) starts so, and
//   so does an empty matrix filled by writes of new cells in the order of the rows (or of the
//   columns), which are appended. Reads by cell and along the lines' axis are answered from
//   the lines, and so is a visit of every entry; the first visit by column of compressed rows
//   turns them once into compressed columns (counting sort). Anything else (a visit by row of
//   compressed columns, a new cell out of order, a removal, a change of lines) builds the
//   SparseIndex from them (settle). The slot of every entry, that is its place in the value
//   list, stays the order of writes, so that positions come out as if the entries had been
//   written one by one into the index all along.
//
// Row operations are written once for both axes: axis 0 works on rows, axis 1 on columns.
#pragma once

#include "numerics/detail/sparseindex.h"
#include "numerics/detail/valuestore.h"
#include "numerics/errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace detail {

template <class Store> class MatrixCore {
public:
    using value_type = typename Store::value_type;

    // Read by callers, written only by the operations below.
    std::uint32_t rows = 0;      // declared size: the limit of writes unless auto-grow is on
    std::uint32_t columns = 0;
    bool autogrow = false;
    std::uint8_t storageform = 1;
    std::uint32_t listcapacity = 0;
    std::uint32_t entrycount = 0;
    value_type defaultelement{};
    std::uint32_t usedrows = 0;  // used size: the limit of reads
    std::uint32_t usedcolumns = 0;

    MatrixCore(std::uint32_t r, std::uint32_t c) : rows(r), columns(c) {}

    void setstorageform(std::uint8_t f)
    {
        if (f < 1 || f > 3) throw EInvalidArgument();
        if (f == storageform) return;
        if (usedrows != 0 || usedcolumns != 0) throw EMethodNotAvailable();
        m_dense.release();
        m_allocated = false;
        m_values.release();
        m_index.clear();
        dropcompressed();
        entrycount = 0;
        listcapacity = f == 1 ? 0 : 10;
        storageform = f;
    }

    void setelement(std::uint32_t i, std::uint32_t j, const value_type& x)
    {
        if (i == 0 || j == 0 || (!autogrow && (i > rows || j > columns))) throw ERangeError();
        storeelement(i, j, x);
    }

    // Unchecked write: the caller has made the test of setelement.
    void storeelement(std::uint32_t i, std::uint32_t j, const value_type& x)
    {
        if (autogrow && (i > rows || j > columns)) {
            rows = std::max(rows, i);
            columns = std::max(columns, j);
            growdense();
        }
        if (storageform == 1) {
            extendused(std::max(usedrows, i), std::max(usedcolumns, j));
            m_dense.set(at(i, j), x);
        } else {
            writeentry(i, j, x);
            usedrows = std::max(usedrows, i);
            usedcolumns = std::max(usedcolumns, j);
        }
    }

    value_type getelement(std::uint32_t i, std::uint32_t j) const
    {
        checkused(i, j);
        return readelement(i, j);
    }

    // Unchecked read inside the used area.
    value_type readelement(std::uint32_t i, std::uint32_t j) const
    {
        if (storageform == 1) return m_dense.get(at(i, j));
        const std::uint32_t slot = findslot(i, j);
        return slot == SparseIndex::none ? defaultelement : m_values.get(slot);
    }

    void insertrow(std::uint32_t i) { insertline(0, i); }
    void insertcolumn(std::uint32_t j) { insertline(1, j); }
    void deleterow(std::uint32_t i) { deleteline(0, i); }
    void deletecolumn(std::uint32_t j) { deleteline(1, j); }
    void deleterows(const std::vector<std::uint32_t>& rows) { deletelines(0, rows); }
    void deletecolumns(const std::vector<std::uint32_t>& columns) { deletelines(1, columns); }
    void moverow(std::uint32_t from, std::uint32_t to) { moveline(0, from, to); }
    void movecolumn(std::uint32_t from, std::uint32_t to) { moveline(1, from, to); }

    // r x c default elements (no entries in the sparse forms); r x 0 and 0 x c are sizes too.
    void setsize(std::uint32_t r, std::uint32_t c)
    {
        if (!autogrow && (r > rows || c > columns)) throw ERangeError();
        clear();
        if (r > 0 && c > 0) {
            storeelement(r, c, defaultelement);
            return;
        }
        if (r > rows || c > columns) {
            // An auto-grow matrix of r x 0 or 0 x c still declares what it uses, so that a
            // later insert never writes beyond the store.
            rows = std::max(rows, r);
            columns = std::max(columns, c);
            growdense();
        }
        usedrows = r;
        usedcolumns = c;
    }

    // Used size 0 x 0; the declared size and the list capacity stay.
    void clear() noexcept
    {
        usedrows = 0;
        usedcolumns = 0;
        if (storageform != 1) {
            entrycount = 0;
            m_index.clear();
            dropcompressed();
            m_values.release();
        }
    }

    void setcapacity(std::uint32_t r, std::uint32_t c)
    {
        if (r < usedrows || c < usedcolumns) throw ERangeError();
        rows = r;
        columns = c;
        if (m_allocated && (r != m_storerows || c != m_stride)) relayout(r, c);
    }

    // The stored entries; in the dense form the used elements that differ from the default.
    std::uint32_t countnonzero() const
    {
        if (storageform != 1) return entrycount;
        std::uint32_t count = 0;
        forEachEntry([&count](std::uint32_t, std::uint32_t, const value_type&) { ++count; });
        return count;
    }

    // Visits (row, column, value) of every stored entry, row by row with columns ascending.
    // The sparse forms visit only their entries; the dense form scans the used area and skips
    // elements equal to the default (a NaN is kept and visited).
    template <class F> void forEachEntry(F&& f) const
    {
        if (storageform == 1) {
            for (std::uint32_t i = 1; i <= usedrows; ++i) denseline(0, i, f);
            return;
        }
        if (m_compressed && m_caxis == 1) {
            visitcolumnsbyrow(f);
            return;
        }
        if (m_compressed) {
            const Visit visit(*this);
            for (std::uint32_t i = 1; i < m_cstart.size(); ++i) sparseline(0, i, f);
            return;
        }
        for (std::uint32_t i = 1; i <= m_index.linecount(0); ++i) sparseline(0, i, f);
    }

    // The same for row i (columns ascending) or column j (rows ascending); range error
    // outside the used rows or columns.
    template <class F> void forEachInRow(std::uint32_t i, F&& f) const
    {
        if (i == 0 || i > usedrows) throw ERangeError();
        storageform == 1 ? denseline(0, i, f) : sparseline(0, i, f);
    }

    template <class F> void forEachInColumn(std::uint32_t j, F&& f) const
    {
        if (j == 0 || j > usedcolumns) throw ERangeError();
        storageform == 1 ? denseline(1, j, f) : sparseline(1, j, f);
    }

    // 1-based position of the entry of (i, j) in the value list; 0 when the cell has none or
    // the form is dense. Removing an entry moves the last one into its place in the index-map
    // form and closes ranks in the coordinate-list form, where finding the position costs a
    // pass over the list (meant for checks, not for loops).
    std::uint32_t entryposition(std::uint32_t i, std::uint32_t j) const
    {
        checkused(i, j);
        if (storageform == 1) return 0;
        const std::uint32_t slot = findslot(i, j);
        if (slot == SparseIndex::none) return 0;
        // Compressed lines have no holes: the rank of a slot is the slot.
        if (m_compressed) return slotat(slot) + 1;
        return storageform == 2 ? slot + 1 : m_index.rank(slot);
    }

protected:
    std::uint32_t& declared(int axis) { return axis == 0 ? rows : columns; }
    std::uint32_t& used(int axis) { return axis == 0 ? usedrows : usedcolumns; }
    std::uint32_t used(int axis) const { return axis == 0 ? usedrows : usedcolumns; }
    // The cell at position `pos` of line `line` of the axis, as (row, column).
    static std::pair<std::uint32_t, std::uint32_t> cell(int axis, std::uint32_t line, std::uint32_t pos)
    {
        return axis == 0 ? std::pair{line, pos} : std::pair{pos, line};
    }

    void checkused(std::uint32_t i, std::uint32_t j) const
    {
        if (i == 0 || j == 0 || i > usedrows || j > usedcolumns) throw ERangeError();
    }

    bool hasentry(std::uint32_t i, std::uint32_t j) const
    {
        if (storageform == 1) return differs(m_dense.get(at(i, j)), defaultelement);
        return findslot(i, j) != SparseIndex::none;
    }

    // The slot of cell (i, j) of a sparse form, or none; while compressed, the position of
    // its entry in the lines (where its value is).
    std::uint32_t findslot(std::uint32_t i, std::uint32_t j) const
    {
        if (!m_compressed) return m_index.find(i, j);
        const auto [k, other] = cell(m_caxis, i, j);
        if (k >= m_cstart.size()) return SparseIndex::none;
        const auto first = m_cother.begin() + m_cstart[k - 1];
        const auto last = m_cother.begin() + m_cstart[k];
        const auto it = std::lower_bound(first, last, other);
        return it != last && *it == other ? static_cast<std::uint32_t>(it - m_cother.begin()) : SparseIndex::none;
    }

    // The slot of the entry at position p of the compressed lines.
    std::uint32_t slotat(std::uint32_t p) const { return m_cslot.empty() ? p : m_cslot[p]; }

    // Builds the index of the compressed lines, each entry in its slot, and puts the values
    // in slot order.
    void settle() const
    {
        if (!m_compressed) return;
        m_index.assignlines(m_caxis, m_cstart, m_cother, m_cslot);
        if (!m_cslot.empty()) {
            Store byslot = m_values.blank();
            byslot.resize(m_values.size());
            for (std::size_t p = 0; p < m_cslot.size(); ++p) byslot.set(m_cslot[p], m_values.get(p));
            m_values = std::move(byslot);
        }
        dropcompressed();
    }

    void dropcompressed() const noexcept
    {
        m_compressed = false;
        std::vector<std::uint32_t>().swap(m_cstart);
        std::vector<std::uint32_t>().swap(m_cother);
        std::vector<std::uint32_t>().swap(m_cslot);
    }

    // The offsets that lines of the other axis would have (a counting sort of the compressed
    // entries by their other coordinate): line k holds start[k - 1] .. start[k] - 1.
    std::vector<std::uint32_t> acrossstarts() const
    {
        std::uint32_t lines = 0;
        for (std::uint32_t o : m_cother) lines = std::max(lines, o);
        std::vector<std::uint32_t> start(std::size_t{lines} + 1, 0);
        for (std::uint32_t o : m_cother) ++start[o];
        for (std::uint32_t k = 1; k <= lines; ++k) start[k] += start[k - 1];
        return start;
    }

    // Compressed rows become compressed columns, the entries keeping their slots and values.
    void transpose() const
    {
        const std::size_t n = m_cother.size();
        std::vector<std::uint32_t> start = acrossstarts();
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        std::vector<std::uint32_t> other(n), slot(n);
        Store values = m_values.blank();
        values.resize(n);
        for (std::uint32_t k = 1; k < m_cstart.size(); ++k) {
            for (std::uint32_t p = m_cstart[k - 1]; p < m_cstart[k]; ++p) {
                const std::uint32_t q = next[m_cother[p] - 1]++;
                other[q] = k;
                slot[q] = slotat(p);
                values.set(q, m_values.get(p));
            }
        }
        m_caxis = 1 - m_caxis;
        m_cstart = std::move(start);
        m_cother = std::move(other);
        m_cslot = std::move(slot);
        m_values = std::move(values);
    }

    // Every entry of compressed columns, row by row, without building anything lasting: one
    // counting sort of the positions by row.
    template <class F> void visitcolumnsbyrow(F& f) const
    {
        const Visit visit(*this);
        std::vector<std::uint32_t> start = acrossstarts();
        const auto lines = static_cast<std::uint32_t>(start.size() - 1);
        std::vector<std::uint32_t> position(m_cother.size()), column(m_cother.size());
        for (std::uint32_t j = 1; j < m_cstart.size(); ++j) {
            for (std::uint32_t p = m_cstart[j - 1]; p < m_cstart[j]; ++p) {
                const std::uint32_t q = start[m_cother[p] - 1]++;
                position[q] = p;
                column[q] = j;
            }
        }
        std::uint32_t q = 0;
        for (std::uint32_t i = 1; i <= lines; ++i)
            for (; q < start[i - 1]; ++q) f(i, column[q], m_values.get(position[q]));
    }

    // While empty or compressed: the write of cell (i, j) made on the compressed lines, or false
    // when it needs the index (a removal, or a new cell out of the lines' order).
    bool writecompressed(std::uint32_t i, std::uint32_t j, const value_type& x)
    {
        if (!m_compressed) {
            if (entrycount != 0) return false;
            m_index.clear();
            m_values.release();
            dropcompressed();
            m_caxis = 0;
            m_compressed = true;
        }
        const std::uint32_t p = findslot(i, j);
        const bool value = differs(x, defaultelement);
        if (p != SparseIndex::none) {
            if (!value) return false;
            m_values.set(p, x);
            return true;
        }
        if (!value) return true;
        if (entrycount >= 0xFFFFFFFEu) return false;
        if (!appendable(i, j)) {
            if (!turnable(i, j)) return false;
            turn();
        }
        if (entrycount >= listcapacity) listcapacity = entrycount + 5;
        const auto [k, other] = cell(m_caxis, i, j);
        if (m_cstart.empty()) m_cstart.push_back(0);
        while (m_cstart.size() <= k) m_cstart.push_back(m_cstart.back());
        ++m_cstart.back();
        const std::size_t n = m_cother.size();
        // Geometric growth by a quarter: a large list filled entry by entry keeps little slack.
        if (n == m_cother.capacity()) {
            const std::size_t room = n + n / 4 + 8;
            m_cother.reserve(room);
            m_values.reserve(room);
            if (!m_cslot.empty()) m_cslot.reserve(room);
        }
        m_cother.push_back(other);
        m_values.resize(n + 1);
        m_values.set(n, x);
        if (!m_cslot.empty()) m_cslot.push_back(entrycount);
        ++entrycount;
        return true;
    }

    // The line of the last position of the compressed lines (they end with a non-empty one).
    std::uint32_t lastline() const { return static_cast<std::uint32_t>(m_cstart.size() - 1); }

    // Whether a new entry at (i, j) comes after every entry of the compressed lines.
    bool appendable(std::uint32_t i, std::uint32_t j) const
    {
        if (m_cother.empty()) return true;
        const auto [k, other] = cell(m_caxis, i, j);
        return k > lastline() || (k == lastline() && other > m_cother.back());
    }

    // Entries that all lie in one line of the other axis are in order along both axes (a
    // matrix filled by columns starts as one column of rows): whether the new entry at (i, j)
    // comes after them along the other axis. Asked once, before a turn or the index.
    bool turnable(std::uint32_t i, std::uint32_t j) const
    {
        const std::uint32_t line = m_cother.front();
        if (std::any_of(m_cother.begin(), m_cother.end(), [line](std::uint32_t o) { return o != line; })) return false;
        const auto [k, other] = cell(1 - m_caxis, i, j);
        return k > line || (k == line && other > lastline());
    }

    // The entries of turnable lines become one line of the other axis, in the same positions.
    void turn()
    {
        std::vector<std::uint32_t> lines(m_cother.size());
        for (std::uint32_t k = 1; k < m_cstart.size(); ++k)
            std::fill(lines.begin() + m_cstart[k - 1], lines.begin() + m_cstart[k], k);
        m_cstart.assign(std::size_t{m_cother.front()} + 1, 0);
        m_cstart.back() = static_cast<std::uint32_t>(lines.size());
        m_cother = std::move(lines);
        m_caxis = 1 - m_caxis;
    }

    // The whole matrix from compressed columns (see Tnummatrix::assigncolumns); V is what the
    // store takes over as its values.
    template <class V>
    void assigncompressed(std::uint32_t r, std::uint32_t c, std::vector<std::uint32_t> start,
                          std::vector<std::uint32_t> row, std::vector<V> values)
    {
        const std::size_t n = row.size();
        bool fits = start.size() == std::size_t{c} + 1 && start[0] == 0 && start[c] == n && values.size() == n &&
                    n <= 0xFFFFFFFEu;
        for (std::uint32_t j = 1; fits && j <= c; ++j) {
            fits = start[j] >= start[j - 1] && start[j] <= n;
            for (std::uint32_t p = start[j - 1]; fits && p < start[j]; ++p)
                fits = row[p] >= 1 && row[p] <= r && (p == start[j - 1] || row[p] > row[p - 1]);
        }
        if (!fits) throw EInvalidArgument("Arrays of incompatible dimension");
        if (!autogrow && (r > rows || c > columns)) throw ERangeError();
        if (storageform == 1) {
            setsize(r, c);
            for (std::uint32_t j = 1; j <= c; ++j)
                for (std::uint32_t p = start[j - 1]; p < start[j]; ++p) storeelement(row[p], j, values[p]);
            return;
        }
        clear();
        rows = std::max(rows, r);
        columns = std::max(columns, c);
        // An entry equal to the default is not stored: such entries are squeezed out in place.
        std::size_t kept = 0;
        for (std::uint32_t j = 1, p = 0; j <= c; ++j) {
            for (; p < start[j]; ++p) {
                if (!differs(static_cast<value_type>(values[p]), defaultelement)) continue;
                row[kept] = row[p];
                values[kept] = values[p];
                ++kept;
            }
            start[j] = static_cast<std::uint32_t>(kept);
        }
        if (kept < n) {   // the arrays are kept as they are: no spare room
            row.resize(kept);
            row.shrink_to_fit();
            values.resize(kept);
            values.shrink_to_fit();
        }
        m_values.adopt(std::move(values));
        adoptcolumns(r, c, std::move(start), std::move(row));
    }

    // Sparse forms: the used size becomes r x c (the caller has checked the declared size) with
    // the entries of compressed columns; the caller has put their values into m_values by slot,
    // none equal to the default. The list capacity grows as if they had been written one by one.
    void adoptcolumns(std::uint32_t r, std::uint32_t c, std::vector<std::uint32_t>&& start,
                      std::vector<std::uint32_t>&& row)
    {
        m_index.clear();
        dropcompressed();
        entrycount = static_cast<std::uint32_t>(row.size());
        if (entrycount > listcapacity) listcapacity += (entrycount - listcapacity + 4) / 5 * 5;
        usedrows = r;
        usedcolumns = c;
        // The lines end with a non-empty one, so that writes in column order append.
        while (start.size() > 1 && start[start.size() - 2] == start.back()) start.pop_back();
        m_cstart = std::move(start);
        m_cother = std::move(row);
        m_caxis = 1;
        m_compressed = true;
    }

    std::size_t at(std::uint32_t i, std::uint32_t j) const
    {
        return static_cast<std::size_t>(i - 1) * m_stride + (j - 1);
    }

    void ensuredense()
    {
        if (m_allocated) return;
        m_storerows = rows;
        m_stride = columns;
        m_dense.resize(static_cast<std::size_t>(rows) * columns);
        m_allocated = true;
    }

    // After the declared size grew by auto-grow: keep spare columns so that growth one column
    // at a time stays cheap; rows are appended to the store.
    void growdense()
    {
        if (!m_allocated) return;
        if (columns > m_stride) {
            relayout(rows, std::max(columns, m_stride + m_stride / 2));
        } else if (rows > m_storerows) {
            m_storerows = rows;
            m_dense.resize(static_cast<std::size_t>(rows) * m_stride);
        }
    }

    void relayout(std::uint32_t storerows, std::uint32_t stride)
    {
        Store fresh = m_dense.blank();
        fresh.resize(static_cast<std::size_t>(storerows) * stride);
        for (std::uint32_t i = 1; i <= usedrows; ++i)
            for (std::uint32_t j = 1; j <= usedcolumns; ++j)
                fresh.set(static_cast<std::size_t>(i - 1) * stride + (j - 1), m_dense.get(at(i, j)));
        m_dense = std::move(fresh);
        m_storerows = storerows;
        m_stride = stride;
    }

    // Makes the used size r x c (not smaller than now); in the dense form every newly covered
    // element takes the default, so that no read sees a stale value.
    void extendused(std::uint32_t r, std::uint32_t c)
    {
        if (storageform == 1 && r > 0 && c > 0 && (r > usedrows || c > usedcolumns)) {
            ensuredense();
            for (std::uint32_t i = 1; i <= usedrows && c > usedcolumns; ++i)
                for (std::uint32_t j = usedcolumns + 1; j <= c; ++j) m_dense.set(at(i, j), defaultelement);
            for (std::uint32_t i = usedrows + 1; i <= r; ++i)
                for (std::uint32_t j = 1; j <= c; ++j) m_dense.set(at(i, j), defaultelement);
        }
        usedrows = r;
        usedcolumns = c;
    }

    // Sparse write of one cell: a new entry, a changed value or a removal.
    void writeentry(std::uint32_t i, std::uint32_t j, const value_type& x)
    {
        if ((m_compressed || entrycount == 0) && writecompressed(i, j, x)) return;
        settle();
        std::uint32_t slot = m_index.find(i, j);
        if (differs(x, defaultelement)) {
            if (slot == SparseIndex::none) {
                if (storageform == 2 && entrycount == 0xFFFFFFFFu) throw ESparseFull();
                if (entrycount >= listcapacity) listcapacity = entrycount + 5;
                slot = m_index.add(i, j);
                if (m_values.size() <= slot) m_values.resize(slot + 1);
                ++entrycount;
            }
            m_values.set(slot, x);
        } else if (slot != SparseIndex::none) {
            removeentry(slot);
        }
    }

    void removeentry(std::uint32_t slot)
    {
        if (storageform == 2) {
            const std::uint32_t moved = m_index.removeswap(slot);
            if (moved != SparseIndex::none) m_values.set(slot, m_values.get(moved));
        } else {
            m_index.removehole(slot);
            if (m_index.wantscompaction()) {
                const std::vector<std::uint32_t> kept = m_index.compact();
                for (std::size_t k = 0; k < kept.size(); ++k) m_values.set(k, m_values.get(kept[k]));
                m_values.resize(kept.size());
                m_values.shrink();
            }
        }
        m_values.resize(m_index.slotcount());
        --entrycount;
        if (listcapacity >= entrycount + 5) listcapacity = entrycount;
    }

    // Dense: moves n lines of the axis from line src to line dst (overlap allowed), over the
    // used positions of the other axis.
    void moveblock(int axis, std::uint32_t src, std::uint32_t dst, std::uint32_t n)
    {
        if (n == 0) return;
        if (axis == 0) {
            m_dense.move(at(dst, 1), at(src, 1), static_cast<std::size_t>(n) * m_stride);
        } else {
            for (std::uint32_t i = 1; i <= usedrows; ++i) m_dense.move(at(i, dst), at(i, src), n);
        }
    }

    std::vector<value_type> saveline(int axis, std::uint32_t k) const
    {
        std::vector<value_type> saved;
        for (std::uint32_t s = 1; s <= used(1 - axis); ++s) {
            const auto [i, j] = cell(axis, k, s);
            saved.push_back(readelement(i, j));
        }
        return saved;
    }

    void putline(int axis, std::uint32_t k, const std::vector<value_type>& values)
    {
        for (std::uint32_t s = 1; s <= values.size(); ++s) {
            const auto [i, j] = cell(axis, k, s);
            m_dense.set(at(i, j), values[s - 1]);
        }
    }

    void insertline(int axis, std::uint32_t k)
    {
        settle();
        const int other = 1 - axis;
        if (k == 0 || k > used(axis) + 1 || (!autogrow && used(axis) == declared(axis))) throw ERangeError();
        if (used(axis) == declared(axis)) {
            // Every form grows the declared size with the used size, so the used area stays
            // inside the declared one.
            ++declared(axis);
            growdense();
        }
        if (used(other) > 0) {
            if (storageform == 1) {
                ensuredense();
                moveblock(axis, k, k + 1, used(axis) - k + 1);
                putline(axis, k, std::vector<value_type>(used(other), defaultelement));
            } else {
                m_index.insertline(axis, k);
            }
        }
        ++used(axis);
    }

    void deleteline(int axis, std::uint32_t k)
    {
        settle();
        const int other = 1 - axis;
        if (used(axis) == 0) return;
        if (k == 0 || k > used(axis)) throw ERangeError();
        if (used(other) > 0) {
            if (storageform == 1) {
                moveblock(axis, k + 1, k, used(axis) - k);
            } else {
                removelineentries(axis, k);
                m_index.eraseline(axis, k);
            }
        }
        if (--used(axis) == 0) used(other) = 0;
    }

    // The lines, ascending and distinct, go at once with the result of deleting them one by
    // one from the last (the same entry positions and list capacity), but the lines left are
    // renumbered, or the dense store moved, once. Every check comes first.
    void deletelines(int axis, const std::vector<std::uint32_t>& lines)
    {
        const int other = 1 - axis;
        if (used(axis) == 0 || lines.empty()) return;
        settle();
        for (std::size_t n = 0; n < lines.size(); ++n)
            if (lines[n] == 0 || lines[n] > used(axis) || (n > 0 && lines[n] <= lines[n - 1])) throw ERangeError();
        if (used(other) > 0) {
            if (storageform == 1) {
                // Each run of kept lines moves down once, by the number of lines erased below it.
                std::uint32_t dst = lines.front();
                for (std::size_t n = 0; n < lines.size(); ++n) {
                    const std::uint32_t from = lines[n] + 1;
                    const std::uint32_t end = n + 1 < lines.size() ? lines[n + 1] : used(axis) + 1;
                    moveblock(axis, from, dst, end - from);
                    dst += end - from;
                }
            } else {
                for (auto k = lines.rbegin(); k != lines.rend(); ++k) removelineentries(axis, *k);
                m_index.eraselines(axis, lines);
            }
        }
        used(axis) -= static_cast<std::uint32_t>(lines.size());
        if (used(axis) == 0) used(other) = 0;
    }

    // Entries go one by one in ascending order, each by the removal rule of the form.
    void removelineentries(int axis, std::uint32_t k)
    {
        std::vector<std::uint32_t> positions;
        if (const SparseIndex::Line* l = m_index.line(axis, k))
            for (const SparseIndex::Item& it : *l) positions.push_back(it.other);
        for (std::uint32_t s : positions) {
            const auto [i, j] = cell(axis, k, s);
            removeentry(m_index.find(i, j));
        }
    }

    void moveline(int axis, std::uint32_t from, std::uint32_t to)
    {
        settle();
        if (from == 0 || to == 0 || from > used(axis) || to > used(axis)) throw ERangeError();
        if (from == to || used(1 - axis) == 0) return;
        if (storageform == 1) {
            const std::vector<value_type> moving = saveline(axis, from);
            if (from < to)
                moveblock(axis, from + 1, from, to - from);
            else
                moveblock(axis, to, to + 1, from - to);
            putline(axis, to, moving);
        } else if (storageform == 2) {
            const std::uint32_t lo = std::min(from, to);
            std::vector<std::uint32_t> target;
            for (std::uint32_t k = lo; k <= std::max(from, to); ++k)
                target.push_back(k == from ? to : from < to ? k - 1 : k + 1);
            m_index.permutelines(axis, lo, target);
        } else {
            movelistline(axis, from, to);
        }
    }

    void swaplines(int axis, std::uint32_t a, std::uint32_t b)
    {
        settle();
        if (a == 0 || b == 0 || a > used(axis) || b > used(axis)) throw ERangeError();
        if (a == b) return;
        if (storageform == 1) {
            for (std::uint32_t s = 1; s <= used(1 - axis); ++s) {
                const auto [ia, ja] = cell(axis, a, s);
                const auto [ib, jb] = cell(axis, b, s);
                m_dense.swap(at(ia, ja), at(ib, jb));
            }
        } else if (storageform == 2) {
            const std::uint32_t lo = std::min(a, b);
            std::vector<std::uint32_t> target;
            for (std::uint32_t k = lo; k <= std::max(a, b); ++k) target.push_back(k == a ? b : k == b ? a : k);
            m_index.permutelines(axis, lo, target);
        } else {
            swaplistlines(axis, a, b);
        }
    }

    // Coordinate list: the move is a series of element writes, position by position of the
    // other axis, each line taking the value of its neighbour and the moved line landing last.
    // Only the writes that can change the list (those touching an entry) are made, in the
    // same order, so the list order and capacity come out as if every write had been made.
    void movelistline(int axis, std::uint32_t from, std::uint32_t to)
    {
        const int other = 1 - axis;
        const std::uint32_t lo = std::min(from, to);
        const std::uint32_t hi = std::max(from, to);
        for (std::uint32_t s = 1; s <= used(other); ++s) {
            const SparseIndex::Line* l = m_index.line(other, s);
            if (!l) continue;
            // Values of line s at positions lo..hi that hold an entry, ascending.
            std::vector<std::pair<std::uint32_t, value_type>> present;
            auto it = std::lower_bound(l->begin(), l->end(), lo,
                                       [](const SparseIndex::Item& a, std::uint32_t v) { return a.other < v; });
            for (; it != l->end() && it->other <= hi; ++it) present.emplace_back(it->other, m_values.get(it->slot));
            if (present.empty()) continue;
            auto original = [&present, this](std::uint32_t k) {
                auto p = std::lower_bound(present.begin(), present.end(), k,
                                          [](const auto& e, std::uint32_t v) { return e.first < v; });
                return p != present.end() && p->first == k ? p->second : defaultelement;
            };
            // Each write puts into line w the original value of its neighbour n(w).
            std::vector<std::uint32_t> writes;
            for (const auto& [k, v] : present) {
                if (from < to) {   // w = from..to-1 ascending takes w+1
                    if (k > from) writes.push_back(k - 1);
                    if (k < to) writes.push_back(k);
                } else {           // w = from..to+1 descending takes w-1
                    if (k > to) writes.push_back(k);
                    if (k + 1 <= from) writes.push_back(k + 1);
                }
            }
            std::sort(writes.begin(), writes.end());
            writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
            if (to < from) std::reverse(writes.begin(), writes.end());
            const value_type moving = original(from);
            for (std::uint32_t w : writes) {
                const auto [i, j] = cell(axis, w, s);
                writeentry(i, j, original(from < to ? w + 1 : w - 1));
            }
            const auto [i, j] = cell(axis, to, s);
            writeentry(i, j, moving);
        }
    }

    // Coordinate list: for each position of the other axis both elements are read and each
    // written into the other's place, first line a, then line b.
    void swaplistlines(int axis, std::uint32_t a, std::uint32_t b)
    {
        std::vector<std::uint32_t> positions;
        for (std::uint32_t k : {a, b})
            if (const SparseIndex::Line* l = m_index.line(axis, k))
                for (const SparseIndex::Item& it : *l) positions.push_back(it.other);
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (std::uint32_t s : positions) {
            const auto [ia, ja] = cell(axis, a, s);
            const auto [ib, jb] = cell(axis, b, s);
            const value_type va = readelement(ia, ja);
            const value_type vb = readelement(ib, jb);
            writeentry(ia, ja, vb);
            writeentry(ib, jb, va);
        }
    }

    template <class F> void denseline(int axis, std::uint32_t k, F& f) const
    {
        for (std::uint32_t s = 1; s <= used(1 - axis); ++s) {
            const auto [i, j] = cell(axis, k, s);
            const value_type v = m_dense.get(at(i, j));
            if (differs(v, defaultelement)) f(i, j, v);
        }
    }

    template <class F> void sparseline(int axis, std::uint32_t k, F& f) const
    {
        if (m_compressed && axis != m_caxis && m_visits > 0) {
            // Asked from inside a visit of the lines, which must stay as they are: a search
            // in every line.
            const Visit visit(*this);
            for (std::uint32_t q = 1; q < m_cstart.size(); ++q) {
                const auto [i, j] = cell(m_caxis, q, k);
                const std::uint32_t p = findslot(i, j);
                if (p != SparseIndex::none) f(i, j, m_values.get(p));
            }
            return;
        }
        if (m_compressed && axis == 1 && m_caxis == 0) transpose();
        if (m_compressed && axis == m_caxis) {
            if (k >= m_cstart.size()) return;
            const Visit visit(*this);
            for (std::uint32_t p = m_cstart[k - 1]; p < m_cstart[k]; ++p) {
                const auto [i, j] = cell(axis, k, m_cother[p]);
                f(i, j, m_values.get(p));
            }
            return;
        }
        settle();
        const SparseIndex::Line* l = m_index.line(axis, k);
        if (!l) return;
        for (const SparseIndex::Item& it : *l) {
            const auto [i, j] = cell(axis, k, it.other);
            f(i, j, m_values.get(it.slot));
        }
    }

    Store m_dense;                    // form 1, row-major with m_stride slots per row
    std::uint32_t m_storerows = 0;
    std::uint32_t m_stride = 0;
    bool m_allocated = false;
    // Forms 2 and 3: by slot, or while compressed by position in the lines.
    mutable Store m_values;
    mutable SparseIndex m_index;      // forms 2 and 3; built late (settle)
    // Forms 2 and 3 while compressed: the entries as lines of axis m_caxis (0 rows, 1
    // columns): offsets per line up to the last non-empty one, and per position the other
    // coordinate (ascending within a line) and the slot, unless every slot is its position.
    mutable bool m_compressed = false;
    mutable int m_caxis = 1;
    mutable std::vector<std::uint32_t> m_cstart;
    mutable std::vector<std::uint32_t> m_cother;
    mutable std::vector<std::uint32_t> m_cslot;
    // Visits of the compressed lines under way: a read from inside one (by the visitor) must
    // not turn or settle the lines it walks.
    mutable int m_visits = 0;
    struct Visit {
        const MatrixCore& core;
        explicit Visit(const MatrixCore& c) : core(c) { ++core.m_visits; }
        ~Visit() { --core.m_visits; }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
    };
};

}  // namespace detail
