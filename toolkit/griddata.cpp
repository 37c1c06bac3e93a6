#include "toolkit/griddata.h"

#include "numerics/errors.h"

#include <algorithm>
#include <utility>

void GridCells::resize(int cols, int rows)
{
    if (cols < 0 || rows < 0) throw ERangeError();
    if (cols == m_cols && rows == m_rows) return;
    std::vector<std::string> text(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            text[static_cast<std::size_t>(r) * cols + c] = std::move(at(c, r));
    m_text = std::move(text);
    m_cols = cols;
    m_rows = rows;
}

std::string& GridCells::at(int col, int row)
{
    return const_cast<std::string&>(std::as_const(*this).at(col, row));
}

const std::string& GridCells::at(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) throw ERangeError();
    return m_text[static_cast<std::size_t>(row) * m_cols + col];
}

void GridCells::swaprows(int a, int b)
{
    if (a == b) return;
    for (int c = 0; c < m_cols; ++c) std::swap(at(c, a), at(c, b));
}

void GridCells::swapcols(int a, int b)
{
    if (a == b) return;
    for (int r = 0; r < m_rows; ++r) std::swap(at(a, r), at(b, r));
}

void GridData::setColCount(int n) { Cells.resize(n, RowCount()); }

void GridData::setRowCount(int n) { Cells.resize(ColCount(), n); }

int GridData::colwidth(int col) const
{
    return col >= 0 && col < static_cast<int>(ColWidths.size()) ? ColWidths[col] : DefaultColWidth;
}

void GridData::setcolwidth(int col, int width)
{
    if (col < 0 || col >= ColCount()) throw ERangeError();
    if (col >= static_cast<int>(ColWidths.size())) ColWidths.resize(col + 1, DefaultColWidth);
    ColWidths[col] = width;
}
