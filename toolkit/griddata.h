// toolkit/griddata.h: the content and look of a string grid, without a widget.
// Tables are built, sorted, searched and formatted here, so the builders and their tests
// need no display; toolkit/stringgrid.h shows a GridData. Indices count from 0 as in a
// string grid: row 0 and column 0 are the fixed header cells unless FixedRows/FixedCols
// say otherwise.
#pragma once

#include <string>
#include <vector>

// The cells, addressed column first: `Cells[col][row]` or `Cells(col, row)`.
class GridCells {
public:
    class Column {
    public:
        std::string& operator[](int row) { return m_cells->at(m_col, row); }
        const std::string& operator[](int row) const { return m_cells->at(m_col, row); }

    private:
        friend class GridCells;
        Column(GridCells* cells, int col) : m_cells(cells), m_col(col) {}
        GridCells* m_cells;
        int m_col;
    };
    class ConstColumn {
    public:
        const std::string& operator[](int row) const { return m_cells->at(m_col, row); }

    private:
        friend class GridCells;
        ConstColumn(const GridCells* cells, int col) : m_cells(cells), m_col(col) {}
        const GridCells* m_cells;
        int m_col;
    };

    Column operator[](int col) { return Column(this, col); }
    ConstColumn operator[](int col) const { return ConstColumn(this, col); }
    std::string& operator()(int col, int row) { return at(col, row); }
    const std::string& operator()(int col, int row) const { return at(col, row); }

    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    // Keeps the cells that stay inside the new size; new cells are empty.
    void resize(int cols, int rows);
    void swaprows(int a, int b);
    void swapcols(int a, int b);

    // Raise ERangeError outside the grid.
    std::string& at(int col, int row);
    const std::string& at(int col, int row) const;

private:
    int m_cols = 0;
    int m_rows = 0;
    std::vector<std::string> m_text;  // row by row
};

enum class GridColor : unsigned char { window, buttonface };

class GridData {
public:
    // A new grid is 5 x 5 with one fixed row and column, as a new string grid.
    GridData() { Cells.resize(5, 5); }
    GridData(int cols, int rows) { Cells.resize(cols, rows); }

    GridCells Cells;

    int ColCount() const { return Cells.cols(); }
    int RowCount() const { return Cells.rows(); }
    void setColCount(int n);
    void setRowCount(int n);

    int FixedRows = 1;
    int FixedCols = 1;
    int Row = 1;  // the current cell
    int Col = 1;

    // Look, set by the grid routines below and read by the widget.
    bool Enabled = true;
    GridColor Color = GridColor::window;
    bool RowSelect = false;  // a click selects the whole row; a search then reads every cell
    int DefaultColWidth = 64;
    // Widths in pixels by column; a column without an entry has DefaultColWidth.
    std::vector<int> ColWidths;
    int colwidth(int col) const;
    void setcolwidth(int col, int width);
};
