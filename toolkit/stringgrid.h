// toolkit/stringgrid.h: the string-grid widget: shows a GridData through a table model that
// reads a cell only when it is drawn, so a table of any size costs no widget per cell.
// The fixed row 0 and column 0 are drawn as the view's headers, so they stay in place while
// the data scroll. Grid coordinates (Cells[col][row], Row, Col) count the fixed cells.
// Every grid of the program shows numbers right-aligned and never cuts a number, a unit or an
// item label: such a column is at least as wide as its widest cell in the grid's font (the
// widths the grid data give are minimum widths). The name column (the text column with the
// widest cells) takes the spare width, so that no name is elided while another column has room
// to give; a grid without one stretches its last column. Where the columns do not fit the view
// but would if the columns of text were narrower, those give up width, the widest first and
// down to their headings, so that no number lies out of view while a name could make room.
// No row starts selected.
#pragma once

#include "toolkit/griddata.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The text of a cell of a large table, made when the cell is drawn (grid coordinates).
    using CellSource = std::function<std::string(int col, int row)>;

    explicit GridTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows `grid` (not owned); call refresh() after changing it.
    void setgrid(const GridData* grid);
    // Shows cols x rows cells made by `source`; the look still comes from the grid.
    void setsource(int cols, int rows, CellSource source);
    void refresh();
    // The cells come from a cell source, not from the grid.
    bool lazy() const { return static_cast<bool>(m_source); }
    // The kinds of the columns (grid coordinates) as the view measured them.
    void setkinds(std::vector<ColumnKind> kinds) { m_kinds = std::move(kinds); }
    void setkind(int col, ColumnKind kind);
    ColumnKind kind(int col) const;

    int gridcols() const;
    int gridrows() const;
    std::string celltext(int col, int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int fixedrows() const;
    int fixedcols() const;

    const GridData* m_grid = nullptr;
    CellSource m_source;
    std::vector<ColumnKind> m_kinds;
    int m_cols = 0;
    int m_rows = 0;
};

class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    // The content and look; after changing it call refresh().
    GridData& griddata() { return m_grid; }
    const GridData& griddata() const { return m_grid; }
    // Replaces the content and shows it.
    void setData(GridData grid);
    // Shows a large table whose cells are made when drawn; `look` gives fixed cells, widths
    // and colours (its own cells are not shown).
    void setsource(int cols, int rows, GridTableModel::CellSource source, GridData look = GridData(0, 0));
    // Shows the grid data again: cells, fixed cells, look, widths and the current cell.
    void refresh();
    // Selects the current row (or cell) as a search that found it does, and scrolls it into view,
    // also right after a refresh.
    void selectcurrent();
    // A column (of the view) at least this wide; the grid's delegate asks while drawing.
    void widencolumn(int column, int width);

    // The text of a cell as shown (grid coordinates).
    std::string celltext(int col, int row) const { return m_model.celltext(col, row); }
    int gridcols() const { return m_model.gridcols(); }
    int gridrows() const { return m_model.gridrows(); }
    // The cells are made when drawn (setsource).
    bool lazy() const { return m_model.lazy(); }
    // Every cell as shown, also of a grid that makes its cells when drawn (for the output
    // dialog). Raises EInvalidArgument with a message for a table too large to hold as text.
    GridData wholetable() const;

    // In a window that shows one table to be read whole: a column of text is as wide as its
    // widest cell too, not only its heading, so that where the view has room every name shows
    // whole and not the name column's alone. A grid that makes its cells when drawn is not
    // concerned. Takes effect with the next content.
    void set_whole_text(bool on) { m_wholetext = on; }
    // The width that shows every column at its own width: the row headings, the columns, the
    // frame and a vertical scroll bar.
    int whole_width() const;

    // The grid cell under a point of the widget, -1 outside the cells.
    int gridrowat(const QPoint& pos) const;
    int gridcolat(const QPoint& pos) const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The kinds of the columns and the widths that show their cells whole: every cell of a
    // grid at once; of a grid that makes its cells when drawn, those about to be drawn.
    void fitcolumns(bool fixedrow, bool fixedcol);
    void fitvisible();
    // The width that shows the cells of these rows of a column whole, 0 for a text column.
    int fitwidth(int col, const std::vector<int>& rows, int headingrows, ColumnKind& kind) const;
    // The widest of these cells of a column, in the grid's font.
    int textwidth(int col, const std::vector<int>& rows) const;
    // Of these columns (grid coordinates), the text column with the widest of these cells.
    void choosenamecolumn(const std::vector<int>& columns, const std::vector<int>& rows, int firstcol);
    // The width of the view shared out among the columns (sharecolumnwidths): the name column
    // gets what the others leave, and the columns of text give way to the others.
    void givespare();

    GridData m_grid;
    GridTableModel m_model;
    QLabel* m_corner;
    std::array<int, 4> m_measuredview{};   // the rows and columns in view when last measured
    int m_namecolumn = -1;   // the view's column that takes the spare width, -1 none
    // By column of the view: the width last given by the grid's data, the fitting or the user,
    // and the narrowest the sharing may make it.
    std::vector<ColumnSpan> m_spans;
    bool m_sparing = false;  // givespare is resizing a column
    bool m_wholetext = false;  // columns of text as wide as their cells (set_whole_text)
};

// The row and column of the grid cell under the mouse cursor, -1 outside the cells.
int gridrowatmouse(const StringGrid* grid);
int gridcolatmouse(const StringGrid* grid);
