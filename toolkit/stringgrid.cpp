#include "toolkit/stringgrid.h"

#include "numerics/errors.h"
#include "toolkit/detail/qtext.h"

#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>

using detail::qtext;

void GridTableModel::setgrid(const GridData* grid)
{
    beginResetModel();
    m_grid = grid;
    m_source = nullptr;
    endResetModel();
}

void GridTableModel::setsource(int cols, int rows, CellSource source)
{
    beginResetModel();
    m_source = std::move(source);
    m_cols = cols;
    m_rows = rows;
    endResetModel();
}

void GridTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int GridTableModel::gridcols() const { return m_source ? m_cols : m_grid ? m_grid->ColCount() : 0; }

int GridTableModel::gridrows() const { return m_source ? m_rows : m_grid ? m_grid->RowCount() : 0; }

std::string GridTableModel::celltext(int col, int row) const
{
    if (col < 0 || row < 0 || col >= gridcols() || row >= gridrows()) return {};
    return m_source ? m_source(col, row) : m_grid->Cells(col, row);
}

// Only one fixed row and column can be headers; more fixed lines show as grey cells.
int GridTableModel::fixedrows() const { return m_grid && m_grid->FixedRows > 0 && gridrows() > 0 ? 1 : 0; }

int GridTableModel::fixedcols() const { return m_grid && m_grid->FixedCols > 0 && gridcols() > 0 ? 1 : 0; }

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, gridrows() - fixedrows());
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, gridcols() - fixedcols());
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int col = index.column() + fixedcols();
    const int row = index.row() + fixedrows();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const std::string text = celltext(col, row);
        if (role == Qt::ToolTipRole && text.size() < 20) return {};
        return qtext(text);
    }
    if (role == Qt::BackgroundRole && m_grid && (row < m_grid->FixedRows || col < m_grid->FixedCols))
        return QPalette().button();
    return {};
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return fixedrows() ? qtext(celltext(section + fixedcols(), 0)) : QVariant();
    return fixedcols() ? qtext(celltext(0, section + fixedrows())) : QVariant();
}

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), m_corner(new QLabel(this))
{
    m_model.setgrid(&m_grid);
    setModel(&m_model);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionsClickable(true);
    // Widths and heights are the grid's to choose, down to the 16-pixel cells of a picker.
    horizontalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setHorizontalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    m_corner->setIndent(2);
    refresh();
}

void StringGrid::setData(GridData grid)
{
    m_grid = std::move(grid);
    m_model.setgrid(&m_grid);
    refresh();
}

void StringGrid::setsource(int cols, int rows, GridTableModel::CellSource source, GridData look)
{
    m_grid = std::move(look);
    m_model.setsource(cols, rows, std::move(source));
    refresh();
}

void StringGrid::refresh()
{
    m_model.refresh();
    const bool fixedrow = m_grid.FixedRows > 0 && gridrows() > 0;
    const bool fixedcol = m_grid.FixedCols > 0 && gridcols() > 0;
    horizontalHeader()->setVisible(fixedrow);
    verticalHeader()->setVisible(fixedcol);
    m_corner->setVisible(fixedrow && fixedcol);
    m_corner->setText(qtext(fixedrow && fixedcol ? m_model.celltext(0, 0) : std::string()));
    setEnabled(m_grid.Enabled);
    QPalette look = palette();
    look.setColor(QPalette::Base, m_grid.Color == GridColor::window ? QPalette().color(QPalette::Base)
                                                                    : QPalette().color(QPalette::Button));
    setPalette(look);
    setSelectionBehavior(m_grid.RowSelect ? SelectRows : SelectItems);
    setSelectionMode(SingleSelection);
    const int firstcol = fixedcol ? 1 : 0;
    horizontalHeader()->setDefaultSectionSize(m_grid.DefaultColWidth);
    for (int c = 0; c < m_model.columnCount(); ++c) setColumnWidth(c, m_grid.colwidth(c + firstcol));
    if (fixedcol) verticalHeader()->setFixedWidth(m_grid.colwidth(0));
    const QModelIndex current = m_model.index(m_grid.Row - (fixedrow ? 1 : 0), m_grid.Col - firstcol);
    if (current.isValid()) {
        const QSignalBlocker quiet(selectionModel());  // showing the cursor is not a move
        setCurrentIndex(current);
    }
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    m_grid.Row = current.row() + (horizontalHeader()->isHidden() ? 0 : 1);
    m_grid.Col = current.column() + (verticalHeader()->isHidden() ? 0 : 1);
}

void StringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The top-left fixed cell shows its text where the two headers meet.
    m_corner->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(),
                          horizontalHeader()->height());
}

GridData StringGrid::wholetable() const
{
    if (!m_model.lazy()) return m_grid;
    // Above this many cells a table is not turned into text at once.
    constexpr long long printablecells = 20'000'000;
    if (static_cast<long long>(gridcols()) * gridrows() > printablecells)
        throw EInvalidArgument("Table too large to print: " + std::to_string(gridrows()) + " rows of " +
                               std::to_string(gridcols()) + " columns");
    GridData whole = m_grid;
    whole.Cells.resize(gridcols(), gridrows());
    for (int r = 0; r < gridrows(); ++r)
        for (int c = 0; c < gridcols(); ++c) whole.Cells(c, r) = m_model.celltext(c, r);
    return whole;
}

int StringGrid::gridrowat(const QPoint& pos) const
{
    const QHeaderView* header = horizontalHeader();
    if (!header->isHidden() && pos.y() >= header->y() && pos.y() < header->geometry().bottom() + 1)
        return 0;
    const int y = viewport()->mapFrom(this, pos).y();
    if (y < 0 || y >= viewport()->height()) return -1;
    const int row = rowAt(y);
    return row < 0 ? -1 : row + (header->isHidden() ? 0 : 1);
}

int StringGrid::gridcolat(const QPoint& pos) const
{
    const QHeaderView* header = verticalHeader();
    if (!header->isHidden() && pos.x() >= header->x() && pos.x() < header->geometry().right() + 1)
        return 0;
    const int x = viewport()->mapFrom(this, pos).x();
    if (x < 0 || x >= viewport()->width()) return -1;
    const int col = columnAt(x);
    return col < 0 ? -1 : col + (header->isHidden() ? 0 : 1);
}

int gridrowatmouse(const StringGrid* grid) { return grid->gridrowat(grid->mapFromGlobal(QCursor::pos())); }

int gridcolatmouse(const StringGrid* grid) { return grid->gridcolat(grid->mapFromGlobal(QCursor::pos())); }
