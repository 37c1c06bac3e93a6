// toolkit/griddata.h: the content and look of a string grid, without a widget.
// Tables are built, sorted, searched and formatted here, so the builders and their tests
// need no display; toolkit/stringgrid.h shows a GridData. Indices count from 0 as in a
// string grid: row 0 and column 0 are the fixed header cells unless FixedRows/FixedCols
// say otherwise.
#pragma once

#include <functional>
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
    // Line first + i takes the cells of line order[i]; `order` is a permutation of
    // first..first + order.size() - 1.
    void reorderrows(const std::vector<int>& order, int first) { reorder(order, first, true); }
    void reordercols(const std::vector<int>& order, int first) { reorder(order, first, false); }

    // Raise ERangeError outside the grid.
    std::string& at(int col, int row);
    const std::string& at(int col, int row) const;

private:
    void reorder(const std::vector<int>& order, int first, bool rows);

    int m_cols = 0;
    int m_rows = 0;
    std::vector<std::string> m_text;  // row by row
};

class Tstrmatrix;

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
    // The first namecols columns say what each row is (its label, names, region): their cells
    // are text in every output, also a name that reads as a number (an industry named 1010).
    // The builder of a table sets it; the other columns are told by their cells (columnkind).
    int namecols = 0;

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

// --- Grid routines: the same look and behaviour for every table of the program.

// Flags of formatgrid.
namespace gridflag {
inline constexpr int fitwidths = 1;
inline constexpr int nofixedrow = 2;
inline constexpr int nofixedcol = 4;
}  // namespace gridflag

// Flags of sortgrid.
namespace sortflag {
inline constexpr int numeric = 1;
inline constexpr int ignorecase = 2;  // numeric: compare absolute values
inline constexpr int descending = 4;
inline constexpr int columns = 8;     // sort the columns by a row
}  // namespace sortflag

// Flags of findingrid.
namespace findflag {
inline constexpr int upwards = 1;
inline constexpr int casesensitive = 2;
inline constexpr int wholegrid = 4;
}  // namespace findflag

// The width of a text in pixels in the grid's font; the widget passes its font metrics.
// Empty: 7 pixels per character, for code without a font.
using TextMeasure = std::function<int(const std::string& text)>;

// A grid with no data (one row or one column without its flag) is disabled and grey with
// no fixed cells on that side; any other is enabled and white with one fixed row unless
// nofixedrow and one fixed column unless nofixedcol. fitwidths gives each column the width
// of its widest text plus 4 pixels.
void formatgrid(GridData& grid, int flags, const TextMeasure& measure = {});

// How a column shows its cells whatever width it is given: numbers right-aligned, and numbers,
// units and item labels never cut (such a column is at least as wide as its widest cell).
enum class ColumnKind : unsigned char { text, number, unit, label };

// The kind of a column from its cells: `cell`(row) for rows 0 .. rows - 1, the first
// `fixedrows` of them headings. A column headed "Unit" holds units; one whose data cells are
// all item labels ("[P12]", "[P1234b]"; "-" stands for a row of several items) holds labels; one
// whose data cells are all numbers (or "undefined", a sign under 0 digits, or a number followed
// by a blank and its significance stars) holds numbers.
// Empty cells fit every kind; a column without a filled data cell holds text.
ColumnKind columnkind(int rows, int fixedrows, const std::function<std::string(int row)>& cell);

// A column of a grid's view as the width of the view is shared out: the width that shows it as
// it is, and the narrowest it may become (a column of text: its heading; any other none narrower).
struct ColumnSpan {
    int own = 0;
    int least = 0;
};

// The widths of the columns in a view `available` pixels wide. Columns that fit keep their own
// widths, and the column `spare` (-1 none) takes the room left. Columns that do not fit at their
// own widths but would at their least give up width, the widest first and down to a common
// width, until every column is in view; columns that would not fit even so keep their own
// widths, and the view scrolls.
std::vector<int> sharecolumnwidths(const std::vector<ColumnSpan>& columns, int available, int spare);

// Sorts the data rows (below the fixed rows) by the cells of column `index`, or with
// sortflag::columns the data columns by row `index`; whole rows (columns) move, fixed cells
// included. Equal keys keep their order. Numeric keys that do not convert count as 0.
// Raises ERangeError when `index` is not a column (row) of the grid.
void sortgrid(GridData& grid, int index, int flags);

// The first cell at or after the search start that contains `text`; makes its row the
// current row and returns true. Row 0 is never searched and the search does not wrap.
// A row-select grid is searched in every cell of a row, else in the current column only.
bool findingrid(GridData& grid, const std::string& text, int flags);

// The matrix with its numbers around it: row 0 holds the column numbers 1..columns,
// column 0 the row numbers 1..rows, cell (c, r) the element (r, c); one fixed row when the
// matrix has rows and one fixed column when it has columns; column width 50.
void strmatrixtogrid(const Tstrmatrix& matrix, GridData& grid);

// The status-bar panel under a point: -1 unless the bar lies along the top or bottom of its
// window and 0 < y < height; else the index of the panel counting widths from the left, the
// last one right of all panels.
int statuspanelat(int x, int y, int height, bool topOrBottom, const std::vector<int>& widths);

// --- GUID text: five groups of 8-4-4-4-12 upper-case hexadecimal digits, no braces.
struct Guid {
    unsigned char bytes[16] = {};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// The null GUID gives the empty text.
std::string guidtostr(const Guid& guid);
// The empty text gives the null GUID; letters of either case are read. Raises EConvertError
// "'" + text + "' is not a valid GUID value" for a malformed text.
Guid strtoguid(const std::string& text);
Guid newguid();
Guid nullguid();
bool isnullguid(const Guid& guid);
