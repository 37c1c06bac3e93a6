// toolkit/stringgrid.h: the string-grid widget: shows a GridData through a table model that
// reads a cell only when it is drawn, so a table of any size costs no widget per cell.
// The fixed row 0 and column 0 are drawn as the view's headers, so they stay in place while
// the data scroll. Grid coordinates (Cells[col][row], Row, Col) count the fixed cells.
#pragma once

#include "toolkit/griddata.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <string>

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

    // The text of a cell as shown (grid coordinates).
    std::string celltext(int col, int row) const { return m_model.celltext(col, row); }
    int gridcols() const { return m_model.gridcols(); }
    int gridrows() const { return m_model.gridrows(); }
    // Every cell as shown, also of a grid that makes its cells when drawn (for the output
    // dialog). Raises EInvalidArgument with a message for a table too large to hold as text.
    GridData wholetable() const;

    // The grid cell under a point of the widget, -1 outside the cells.
    int gridrowat(const QPoint& pos) const;
    int gridcolat(const QPoint& pos) const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    GridData m_grid;
    GridTableModel m_model;
    QLabel* m_corner;
};

// The row and column of the grid cell under the mouse cursor, -1 outside the cells.
int gridrowatmouse(const StringGrid* grid);
int gridcolatmouse(const StringGrid* grid);
