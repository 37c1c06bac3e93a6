// calc/detail/resulttables.h: what the table builders of the result windows share: reads that
// treat a missing element as 0, and the rows of a table collected before the grid is made.
#pragma once

#include "calc/inventorytables.h"
#include "calc/systeminput.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

namespace resulttables {

// Element i of a result vector; 0 past its length (a level that was never computed).
inline long double element(const Tnumvector& v, std::uint32_t i) { return i <= v.length ? v.getelement(i) : 0.0L; }

// Element (i, j) of a data or system matrix; 0 outside its used area.
inline long double entry(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i >= 1 && j >= 1 && i <= m.usedrows && j <= m.usedcolumns ? m.getelement(i, j) : 0.0L;
}

// The total of environmental flow i in the current family's total set; 0 without one.
inline long double flowtotal(const SystemInput& in, std::uint32_t i)
{
    if (in.totmatrix == nullptr || in.totalset <= 0) return 0.0L;
    return entry(*in.totmatrix, i, static_cast<std::uint32_t>(in.totalset));
}

// Element i - 1 of a per-item vector of the system input, `fallback` past its end.
template <class T, class U>
T at(const std::vector<T>& v, std::uint32_t i, U fallback)
{
    return i >= 1 && i <= v.size() ? v[i - 1] : static_cast<T>(fallback);
}

// The heading row and the listed rows; the grid has exactly the heading's columns: first those
// that say what a row is (its label and names), then those of its values. The names stay text
// in every output, also where each reads as a number.
class TableRows {
public:
    TableRows(std::vector<std::string> names, const std::vector<std::string>& values)
        : m_headings(std::move(names)), m_namecols(static_cast<int>(m_headings.size()))
    {
        m_headings.insert(m_headings.end(), values.begin(), values.end());
    }
    // A new row starting with its label cell.
    std::vector<std::string>& add(std::string label)
    {
        m_rows.push_back({std::move(label)});
        return m_rows.back();
    }
    std::vector<std::string>& last() { return m_rows.back(); }
    int count() const { return static_cast<int>(m_rows.size()); }

    GridData finish(const ResultTableStyle& style) const
    {
        GridData grid(static_cast<int>(m_headings.size()), count() + 1);
        for (std::size_t c = 0; c < m_headings.size(); ++c) grid.Cells[static_cast<int>(c)][0] = m_headings[c];
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            for (std::size_t c = 0; c < m_rows[r].size() && c < m_headings.size(); ++c)
                grid.Cells[static_cast<int>(c)][static_cast<int>(r + 1)] = m_rows[r][c];
        grid.namecols = m_namecols;
        finishtable(grid, count(), style);
        return grid;
    }

private:
    std::vector<std::string> m_headings;
    int m_namecols;
    std::vector<std::vector<std::string>> m_rows;
};

// A row of a flow table (kind 'G' economic, 'E' environmental): the label, the name cells
// (name, compartment for an environmental flow, region; or the full name), the value and the
// unit (the flow's own unit when none is given).
inline void flowrow(const ResultSource& src, TableRows& t, char kind, std::uint32_t i, std::string value,
                    const std::string* unit = nullptr)
{
    const ItemFacts f = src.facts(kind, static_cast<std::int32_t>(i));
    std::vector<std::string>& row = t.add(f.label);
    if (src.style.separatecolumns) {
        row.push_back(f.name);
        if (kind == 'E') row.push_back(f.compartmentname);
        row.push_back(f.regionname);
    } else {
        row.push_back(f.fullname);
    }
    row.push_back(std::move(value));
    row.push_back(unit != nullptr ? *unit : f.unitname);
}

}  // namespace resulttables
