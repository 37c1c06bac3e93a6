// editors/detail/editoritems.h: what the item editor's rules share about the five kinds of item
// it edits: the list of a kind, its lock permission, and the entries of one line of a data
// matrix by sign, visited through the stored entries only.
#pragma once

#include "model/categories.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"

#include <cstdint>
#include <utility>

namespace editordetail {

// Calls f with the list of an editable kind ('A', 'P', 'I', 'C', 'T'); ERangeError for another.
template <class F>
decltype(auto) withitemlist(char kind, F&& f)
{
    switch (kind) {
    case 'A': return std::forward<F>(f)(*alternatives);
    case 'P': return std::forward<F>(f)(*processes);
    case 'I': return std::forward<F>(f)(*industries);
    case 'C': return std::forward<F>(f)(*categories);
    case 'T': return std::forward<F>(f)(*totals);
    default: throw ERangeError();
    }
}

// Stores `value` in `field` when it differs; true when it did. A combo that chooses the entry it
// already shows (a slow click re-selects it), or a text typed back as it was, is no edit, and
// must not mark the project modified.
template <class Field, class Value>
bool storechoice(Field& field, const Value& value)
{
    if (field == value) return false;
    field = value;
    return true;
}

// The project lock's permission for the kind.
inline bool kindpermission(char kind)
{
    switch (kind) {
    case 'A': return protection.editalternatives;
    case 'P': return protection.editprocesses;
    case 'I': return protection.editindustries;
    case 'C': return protection.editcategories;
    case 'T': return protection.edittotals;
    default: return false;
    }
}

// The stored entries of column j (or row i), rows (columns) ascending; nothing for a line the
// matrix has not reached yet. Entries that read 0 are skipped.
template <class Matrix, class F>
void eachincolumn(const Matrix& m, std::int32_t j, F&& f)
{
    if (j < 1 || static_cast<std::uint32_t>(j) > m.usedcolumns) return;
    m.forEachInColumn(static_cast<std::uint32_t>(j), [&](std::uint32_t i, std::uint32_t, auto v) {
        if (v != 0) f(static_cast<std::int32_t>(i), v);
    });
}
template <class Matrix, class F>
void eachinrow(const Matrix& m, std::int32_t i, F&& f)
{
    if (i < 1 || static_cast<std::uint32_t>(i) > m.usedrows) return;
    m.forEachInRow(static_cast<std::uint32_t>(i), [&](std::uint32_t, std::uint32_t j, auto v) {
        if (v != 0) f(static_cast<std::int32_t>(j), v);
    });
}

struct SignCounts {
    std::int32_t negative = 0;
    std::int32_t positive = 0;
    std::int32_t nonzero() const { return negative + positive; }
};
inline SignCounts countcolumn(const Tnummatrix& m, std::int32_t j)
{
    SignCounts n;
    eachincolumn(m, j, [&n](std::int32_t, long double v) { ++(v < 0 ? n.negative : n.positive); });
    return n;
}
inline SignCounts countrow(const Tnummatrix& m, std::int32_t i)
{
    SignCounts n;
    eachinrow(m, i, [&n](std::int32_t, long double v) { ++(v < 0 ? n.negative : n.positive); });
    return n;
}

}  // namespace editordetail
