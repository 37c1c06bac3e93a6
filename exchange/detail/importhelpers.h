// exchange/detail/importhelpers.h: what the readers of published data sets (EcoSpold, ILCD,
// ETH-3) share: trimming, finding a list item by a name that may be empty, reading and writing
// one cell of a data matrix, and clearing what a re-used item held before it is read anew.
#pragma once

#include "numerics/nummatrix.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Blanks, tabs and line ends at both ends removed.
std::string_view trimmed(std::string_view s);
// A whole number in decimal, optionally signed, blanks around it allowed; none for any other
// text, the empty one included.
std::optional<std::int32_t> parseinteger(std::string_view text);

// The item of that name, added when new; an empty name stands for none, item 1 ("-"), so that
// no item without a name is made.
template <class List>
std::int32_t findorhyphen(List* list, const std::string& name)
{
    return list->findoradd(name.empty() ? std::string("-") : name);
}

// The cell (i, j), 0 where the matrix has not reached.
float matrixcell(const Tnummatrix& m, std::int32_t i, std::int32_t j);
// The cell becomes the value, or the value added to what it holds.
void setmatrixcell(Tnummatrix& m, std::int32_t i, std::int32_t j, float value, bool add);

// The value, comment and uncertainty matrices of one kind of entry.
struct EntryTables {
    Tnummatrix& values;
    Tcountmatrix& distr;
    Tnummatrix& unc;
    Tcountmatrix& info;
    Tstrmatrix& com;
};
// Every entry of column (a process) or row (a category) `line` back to its default.
void clearentries(const EntryTables& t, std::int32_t line, bool column);
// A process that an import reads anew: its allocation details and every entry of its column in
// the technology and intervention tables go, so that values are never added to old ones.
void clearimportedprocess(std::int32_t p);
