// editors/detail/matrixcell.h: reading one element of a data matrix that may not have reached
// that row or column yet (the matrices grow with their lists), as the allocation and families
// rules need it.
#pragma once

#include <cstdint>

namespace editordetail {

// The element (i, j), the matrix's default outside its used area.
template <class M>
auto storedcell(const M& m, std::int32_t i, std::int32_t j) -> decltype(m.getelement(1, 1))
{
    if (i < 1 || j < 1 || static_cast<std::uint32_t>(i) > m.usedrows || static_cast<std::uint32_t>(j) > m.usedcolumns)
        return m.defaultelement;
    return m.getelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
}

}  // namespace editordetail
