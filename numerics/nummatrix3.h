// numerics/nummatrix3.h: Tnummatrix3, a 1-based array of numbers indexed by (row, column, layer)
// with declared and used extents, a default element of 0 and the three storage forms of the
// matrix family. The allocation data keep their partition factors in it (flow x process x output).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The fields are public for reading, as in the rest of the container family; change them only
// through the operations, which keep the invariants.
class Tnummatrix3 {
public:
    // Declared extents r x c x l, used extents 0, dense storage. The dense store is allocated
    // when the first element is used, so an array switched to a sparse form while still empty
    // never holds memory for its whole declared box.
    Tnummatrix3(std::uint32_t r, std::uint32_t c, std::uint32_t l);
    Tnummatrix3(Tnummatrix3&&) noexcept = default;
    Tnummatrix3& operator=(Tnummatrix3&&) noexcept = default;
    Tnummatrix3(const Tnummatrix3&) = delete;   // like its family, never copied by accident
    Tnummatrix3& operator=(const Tnummatrix3&) = delete;

    // 1 dense, 2 index map, 3 coordinate list. EMethodNotAvailable while any used extent is not 0.
    void setstorageform(std::uint8_t f);

    // The only write: ERangeError when an index is 0 or beyond its declared extent; ESparseFull
    // when an index map holding 4294967295 entries is asked for one more. Extends the used box,
    // resetting every element that it newly covers.
    void setelement(std::uint32_t i, std::uint32_t j, std::uint32_t k, long double x);
    // ERangeError outside the used box.
    long double getelement(std::uint32_t i, std::uint32_t j, std::uint32_t k) const;

    // Insert a slice of default elements before the index (used extent + 1 appends). ERangeError
    // for index 0, an index beyond used extent + 1, or an axis whose used extent is the declared one.
    void insertrow(std::uint32_t i);
    void insertcolumn(std::uint32_t j);
    void insertlayer(std::uint32_t k);
    // Nothing on an empty axis; else ERangeError outside the used extent. When the last slice
    // goes, all three used extents become 0.
    void deleterow(std::uint32_t i);
    void deletecolumn(std::uint32_t j);
    // The slice at from ends at to, those between move one place towards from. ERangeError
    // unless both lie in the used extent.
    void moverow(std::uint32_t from, std::uint32_t to);
    void movecolumn(std::uint32_t from, std::uint32_t to);
    void movelayer(std::uint32_t from, std::uint32_t to);

    // Used extents r x c x l, every element default (ERangeError beyond the declared extents).
    void setsize(std::uint32_t r, std::uint32_t c, std::uint32_t l);
    void clear();
    // New declared extents, none below its used extent (ERangeError); the used box is kept.
    void setcapacity(std::uint32_t r, std::uint32_t c, std::uint32_t l);

    std::uint32_t countnonzero() const;

    // Calls f(i, j, k, value) for every element that differs from the default: in storage order
    // for the sparse forms (creation order for the coordinate list), row, column, layer
    // ascending for the dense form. Costs the stored entries, not the box, in sparse forms.
    template <class F>
    void forEachEntry(F&& f) const;

    std::uint32_t rows, columns, layers;
    bool autogrow = false;
    std::uint8_t elementtype = 1;
    std::uint8_t storageform = 1;
    std::uint32_t listcapacity = 0;
    std::uint32_t entrycount = 0;
    long double defaultelement = 0;
    std::uint32_t usedrows = 0, usedcolumns = 0, usedlayers = 0;

private:
    struct Cell {
        std::uint32_t i, j, k;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const noexcept;
    };
    enum class Axis { row, column, layer };

    static bool differs(long double x) { return x < 0 || x > 0; }
    std::size_t denseindex(std::uint32_t i, std::uint32_t j, std::uint32_t k) const;
    void allocatedense();
    void resetoutside(std::uint32_t ur, std::uint32_t uc, std::uint32_t ul);
    std::uint32_t findentry(const Cell& c) const;   // 0 when the cell has no entry
    void appendentry(const Cell& c, float value);
    void removeentry(std::uint32_t p);
    void reindexfrom(std::uint32_t p);
    void dropentries();

    std::uint32_t& used(Axis a);
    std::uint32_t declared(Axis a) const;
    static std::uint32_t& coordinate(Cell& c, Axis a);
    template <class F>
    void denselines(Axis a, F f);
    void insertslice(Axis a, std::uint32_t index);
    void deleteslice(Axis a, std::uint32_t index);
    void moveslice(Axis a, std::uint32_t from, std::uint32_t to);
    void rekey(Axis a, std::uint32_t (*map)(std::uint32_t, std::uint32_t, std::uint32_t),
               std::uint32_t p1, std::uint32_t p2);

    // Dense form: the box in row-major order over the declared extents; empty until used.
    std::vector<float> m_dense;
    // Sparse forms: the entries in storage order with their cells, and where each cell's
    // entry sits (position, 1-based). The lookup replaces the map and the linear search alike.
    std::vector<float> m_values;
    std::vector<Cell> m_cells;
    std::unordered_map<Cell, std::uint32_t, CellHash> m_position;
};

template <class F>
void Tnummatrix3::forEachEntry(F&& f) const
{
    if (storageform == 1) {
        if (m_dense.empty()) return;
        for (std::uint32_t i = 1; i <= usedrows; ++i)
            for (std::uint32_t j = 1; j <= usedcolumns; ++j)
                for (std::uint32_t k = 1; k <= usedlayers; ++k) {
                    const float x = m_dense[denseindex(i, j, k)];
                    if (differs(x)) f(i, j, k, static_cast<long double>(x));
                }
        return;
    }
    for (std::uint32_t p = 0; p < entrycount; ++p)
        f(m_cells[p].i, m_cells[p].j, m_cells[p].k, static_cast<long double>(m_values[p]));
}
