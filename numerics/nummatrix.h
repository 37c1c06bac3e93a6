// numerics/nummatrix.h: the 1-based two-dimensional containers of numbers, integers, counts,
// texts and flags that hold the project's data, the system matrices and every work matrix.
//
// Each matrix has a declared size (`rows` x `columns`: the limit of writes unless auto-grow is
// on) and a used size (`usedrows` x `usedcolumns`: the limit of reads), and a default element
// (0, the empty text, false) that fills every gap and that the sparse forms do not store.
// Storage forms, chosen while the matrix is empty: 1 dense, 2 index map, 3 coordinate list.
// They behave alike from outside; the two sparse forms use memory in proportion to their
// entries. Every check comes before the first change: a failed call leaves the matrix as it
// was (except ESparseFull after an auto-grow write, which keeps the raised declared size).
// The fields are public for reading; only the operations write them.
//
// Visiting stored entries, for sums, products and factorisations that must not scan rows x
// columns (F is called as f(row, column, value), with the value type of the class):
//   forEachEntry(f)        every entry, row by row, columns ascending
//   forEachInRow(i, f)     the entries of row i, columns ascending
//   forEachInColumn(j, f)  the entries of column j, rows ascending
// The sparse forms visit exactly their stored entries (after a narrowing setnumtype an entry
// may read 0 and is still visited, as isnonzero reports it); the dense form visits the used
// elements that differ from the default. The callable must not change the matrix.
// A sparse row or column visit costs its entries; a whole visit costs the entries plus one
// step per used row. The dense form costs the used area. A sparse matrix given whole by
// assigncolumns, or filled with new cells in the order of rows (or of columns), keeps just
// its entries in those lines and pays once, at the first read or change that needs more, for
// an index of both axes; a matrix filled by rows and then visited by column turns its lines
// into columns once instead.
#pragma once

#include "numerics/detail/matrixcore.h"
#include "numerics/detail/valuestore.h"
#include "numerics/numvector.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Numbers, passed in and out as extended values and stored rounded to the element type
// (1 single, the default; 2 double; 3 extended).
class Tnummatrix : private detail::MatrixCore<detail::NumStore> {
    using Core = detail::MatrixCore<detail::NumStore>;

public:
    using Core::autogrow;
    using Core::columns;
    using Core::defaultelement;
    using Core::entrycount;
    using Core::listcapacity;
    using Core::rows;
    using Core::storageform;
    using Core::usedcolumns;
    using Core::usedrows;
    std::uint8_t elementtype = 1;

    Tnummatrix() : Core(0, 0) {}                                  // create (0, 0)
    Tnummatrix(std::uint32_t r, std::uint32_t c) : Core(r, c) {}  // create (r, c): fixed, dense
    static Tnummatrix createempty();                               // 5 x 5, auto-grow
    // A fixed matrix of the source's declared size, form and element type with the same used
    // size and elements; the index-map form numbers the copied entries in row-major order.
    static Tnummatrix createcopy(const Tnummatrix& source);

    Tnummatrix(Tnummatrix&&) noexcept = default;
    Tnummatrix& operator=(Tnummatrix&&) noexcept = default;
    Tnummatrix(const Tnummatrix&) = delete;   // copies go through createcopy
    Tnummatrix& operator=(const Tnummatrix&) = delete;

    // f in 1..3; EMethodNotAvailable once anything is used.
    using Core::setstorageform;
    // t in 1..3; keeps the contents. In the sparse forms entries keep their positions, also
    // when a value rounds to 0 (countstoredzeros counts those).
    void setnumtype(std::uint8_t t);
    std::uint32_t maxrows() const noexcept { return autogrow ? 2147483647u : rows; }
    std::uint32_t maxcolumns() const noexcept { return autogrow ? 2147483647u : columns; }

    using Core::getelement;     // range error outside the used area
    using Core::readelement;    // unchecked, inside the used area
    using Core::setelement;     // range error beyond the declared size unless auto-grow
    using Core::storeelement;   // unchecked
    // Unchecked, inside the used area. Dense: whether the element differs from 0 (a NaN does).
    // Sparse: whether the cell has a stored entry.
    bool iszero(std::uint32_t i, std::uint32_t j) const { return !hasentry(i, j); }
    bool isnonzero(std::uint32_t i, std::uint32_t j) const { return hasentry(i, j); }
    // Range error outside the used area; 0 or a NaN changes nothing. A sum equal to the
    // default removes a sparse entry.
    void addtoelement(std::uint32_t i, std::uint32_t j, long double x);
    // Range error outside the used area; 1 or a NaN changes nothing; 0 writes 0 without
    // multiplying (and removes a sparse entry).
    void multiplyelement(std::uint32_t i, std::uint32_t j, long double x);

    // Range errors: insert at 0 or beyond used + 1, or into a full fixed matrix; delete, move
    // and swap outside the used range. Deleting from an empty matrix does nothing; deleting
    // the last row (column) empties the matrix. Auto-grow inserts raise the declared size.
    // deleterows and deletecolumns take the lines ascending and distinct (a range error
    // otherwise, before any change) and end as deleting them one by one from the last would,
    // in one pass over the entries.
    using Core::deletecolumn;
    using Core::deletecolumns;
    using Core::deleterow;
    using Core::deleterows;
    using Core::insertcolumn;
    using Core::insertrow;
    using Core::movecolumn;   // (from, to): the column at from ends at to
    using Core::moverow;
    void swaprows(std::uint32_t i, std::uint32_t k) { swaplines(0, i, k); }
    void swapcolumns(std::uint32_t j, std::uint32_t k) { swaplines(1, j, k); }

    // Writes v into column j. With used rows, v's length must equal them (EInvalidArgument
    // "Arrays of incompatible dimension"); a matrix with no used rows takes v's length as its
    // used rows in every form. Columns between the used ones and j become default.
    void setcolumn(std::uint32_t j, const Tnumvector& v);
    // v becomes the used rows of column j; a column beyond the used ones reads as defaults.
    // A fixed matrix wants v's capacity to hold the used rows (EInvalidArgument otherwise).
    void getcolumn(std::uint32_t j, Tnumvector& v) const;

    using Core::clear;         // used size 0 x 0; declared size and list capacity stay
    using Core::setcapacity;   // range error below the used size
    using Core::setsize;       // range error beyond the declared size of a fixed matrix

    // The whole matrix at once from compressed columns, as builders make it: used size r x c
    // (range error beyond the declared size of a fixed matrix; auto-grow raises it), column j
    // holding the 1-based rows row[start[j - 1]] .. row[start[j] - 1], ascending, with their
    // values (rounded to the element type; an entry equal to 0 is not stored). The result is
    // the matrix those writes would give. The sparse forms keep the columns as they are until
    // something needs the rows or a change, so a matrix read only by column and by cell costs
    // its values and rows alone. EInvalidArgument for arrays that do not fit together.
    void assigncolumns(std::uint32_t r, std::uint32_t c, std::vector<std::uint32_t> start,
                       std::vector<std::uint32_t> row, std::vector<float> values);

    using Core::countnonzero;
    // countnonzero / (usedrows x usedcolumns) in single precision; 1 for an empty used area.
    float density() const;
    // Sparse forms: stored entries whose value equals the default; dense: 0.
    std::uint32_t countstoredzeros() const;

    using Core::entryposition;
    using Core::forEachEntry;
    using Core::forEachInColumn;
    using Core::forEachInRow;
};

// Signed 32-bit integers; always dense, never auto-grow.
class Tintmatrix : private detail::MatrixCore<detail::PlainStore<std::int32_t>> {
    using Core = detail::MatrixCore<detail::PlainStore<std::int32_t>>;

public:
    using Core::autogrow;
    using Core::columns;
    using Core::defaultelement;
    using Core::entrycount;
    using Core::listcapacity;
    using Core::rows;
    using Core::storageform;
    using Core::usedcolumns;
    using Core::usedrows;
    std::uint8_t elementtype = 3;

    Tintmatrix() : Core(0, 0) {}
    Tintmatrix(std::uint32_t r, std::uint32_t c) : Core(r, c) {}
    Tintmatrix(Tintmatrix&&) noexcept = default;
    Tintmatrix& operator=(Tintmatrix&&) noexcept = default;
    Tintmatrix(const Tintmatrix&) = delete;
    Tintmatrix& operator=(const Tintmatrix&) = delete;

    using Core::getelement;
    using Core::readelement;
    using Core::setelement;
    using Core::storeelement;
    // Range error outside the used area; adds a signed amount wrapping at 32 bits; 0 does nothing.
    void addtoelement(std::uint32_t i, std::uint32_t j, std::int32_t x);

    using Core::deletecolumn;
    using Core::deletecolumns;
    using Core::deleterow;
    using Core::deleterows;
    using Core::insertcolumn;
    using Core::insertrow;
    using Core::movecolumn;
    using Core::moverow;
    using Core::clear;
    using Core::setcapacity;
    using Core::setsize;
    using Core::forEachEntry;
    using Core::forEachInColumn;
    using Core::forEachInRow;
};

// Unsigned 32-bit integers; any storage form, never auto-grow.
class Tcountmatrix : private detail::MatrixCore<detail::PlainStore<std::uint32_t>> {
    using Core = detail::MatrixCore<detail::PlainStore<std::uint32_t>>;

public:
    using Core::autogrow;
    using Core::columns;
    using Core::defaultelement;
    using Core::entrycount;
    using Core::listcapacity;
    using Core::rows;
    using Core::storageform;
    using Core::usedcolumns;
    using Core::usedrows;
    std::uint8_t elementtype = 3;

    Tcountmatrix() : Core(0, 0) {}
    Tcountmatrix(std::uint32_t r, std::uint32_t c) : Core(r, c) {}
    Tcountmatrix(Tcountmatrix&&) noexcept = default;
    Tcountmatrix& operator=(Tcountmatrix&&) noexcept = default;
    Tcountmatrix(const Tcountmatrix&) = delete;
    Tcountmatrix& operator=(const Tcountmatrix&) = delete;

    using Core::setstorageform;
    using Core::getelement;
    using Core::readelement;
    using Core::setelement;
    using Core::storeelement;
    using Core::deletecolumn;
    using Core::deletecolumns;
    using Core::deleterow;
    using Core::deleterows;
    using Core::insertcolumn;
    using Core::insertrow;
    using Core::movecolumn;
    using Core::moverow;
    using Core::clear;
    using Core::setcapacity;
    using Core::setsize;
    // As Tnummatrix::assigncolumns.
    void assigncolumns(std::uint32_t r, std::uint32_t c, std::vector<std::uint32_t> start,
                       std::vector<std::uint32_t> row, std::vector<std::uint32_t> values);
    using Core::entryposition;
    using Core::forEachEntry;
    using Core::forEachInColumn;
    using Core::forEachInRow;
};

// Texts (value strings: a read returns a copy); any storage form; createempty grows.
class Tstrmatrix : private detail::MatrixCore<detail::PlainStore<std::string>> {
    using Core = detail::MatrixCore<detail::PlainStore<std::string>>;

public:
    using Core::autogrow;
    using Core::columns;
    using Core::defaultelement;
    using Core::entrycount;
    using Core::listcapacity;
    using Core::rows;
    using Core::storageform;
    using Core::usedcolumns;
    using Core::usedrows;

    Tstrmatrix() : Core(0, 0) {}
    Tstrmatrix(std::uint32_t r, std::uint32_t c) : Core(r, c) {}
    static Tstrmatrix createempty();   // 5 x 5, auto-grow
    Tstrmatrix(Tstrmatrix&&) noexcept = default;
    Tstrmatrix& operator=(Tstrmatrix&&) noexcept = default;
    Tstrmatrix(const Tstrmatrix&) = delete;
    Tstrmatrix& operator=(const Tstrmatrix&) = delete;

    using Core::setstorageform;
    using Core::getelement;
    using Core::setelement;
    using Core::deletecolumn;
    using Core::deletecolumns;
    using Core::deleterow;
    using Core::deleterows;
    using Core::insertcolumn;
    using Core::insertrow;
    using Core::movecolumn;
    using Core::moverow;
    using Core::clear;
    using Core::setcapacity;
    using Core::setsize;
    using Core::entryposition;
    using Core::forEachEntry;
    using Core::forEachInColumn;
    using Core::forEachInRow;
};

// Flags; always dense, never auto-grow.
class Tbooleanmatrix : private detail::MatrixCore<detail::PlainStore<std::uint8_t, bool>> {
    using Core = detail::MatrixCore<detail::PlainStore<std::uint8_t, bool>>;

public:
    using Core::autogrow;
    using Core::columns;
    using Core::defaultelement;
    using Core::rows;
    using Core::storageform;
    using Core::usedcolumns;
    using Core::usedrows;

    Tbooleanmatrix() : Core(0, 0) {}
    Tbooleanmatrix(std::uint32_t r, std::uint32_t c) : Core(r, c) {}
    Tbooleanmatrix(Tbooleanmatrix&&) noexcept = default;
    Tbooleanmatrix& operator=(Tbooleanmatrix&&) noexcept = default;
    Tbooleanmatrix(const Tbooleanmatrix&) = delete;
    Tbooleanmatrix& operator=(const Tbooleanmatrix&) = delete;

    using Core::getelement;
    using Core::setelement;
    using Core::deletecolumn;
    using Core::deletecolumns;
    using Core::deleterow;
    using Core::deleterows;
    using Core::insertcolumn;
    using Core::insertrow;
    using Core::movecolumn;
    using Core::moverow;
    using Core::clear;
    using Core::setcapacity;
    using Core::setsize;
    using Core::forEachEntry;
    using Core::forEachInColumn;
    using Core::forEachInRow;
};

// m is r x c of default elements (no entries in the sparse forms), its declared size raised
// to r x c where it is smaller.
inline void sizematrix(Tnummatrix& m, std::uint32_t r, std::uint32_t c)
{
    m.clear();
    if (m.rows < r || m.columns < c) m.setcapacity(std::max(m.rows, r), std::max(m.columns, c));
    m.setsize(r, c);
}
