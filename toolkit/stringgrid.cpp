#include "toolkit/stringgrid.h"

#include "numerics/errors.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <array>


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

ColumnKind GridTableModel::kind(int col) const
{
    return col >= 0 && static_cast<std::size_t>(col) < m_kinds.size() ? m_kinds[static_cast<std::size_t>(col)]
                                                                        : ColumnKind::text;
}

void GridTableModel::setkind(int col, ColumnKind kind)
{
    if (col >= 0 && static_cast<std::size_t>(col) < m_kinds.size()) m_kinds[static_cast<std::size_t>(col)] = kind;
}

namespace {

QVariant alignment(ColumnKind kind)
{
    return QVariant::fromValue(Qt::Alignment(kind == ColumnKind::number ? Qt::AlignRight | Qt::AlignVCenter
                                                                        : Qt::AlignLeft | Qt::AlignVCenter));
}

}  // namespace

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int col = index.column() + fixedcols();
    const int row = index.row() + fixedrows();
    if (role == Qt::TextAlignmentRole) return alignment(kind(col));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const std::string text = celltext(col, row);
        if (role == Qt::ToolTipRole && text.size() < 20) return {};
        return qt(text);
    }
    if (role == Qt::BackgroundRole && m_grid && (row < m_grid->FixedRows || col < m_grid->FixedCols))
        return QPalette().button();
    return {};
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return alignment(kind(section + fixedcols()));
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return fixedrows() ? qt(celltext(section + fixedcols(), 0)) : QVariant();
    return fixedcols() ? qt(celltext(0, section + fixedrows())) : QVariant();
}

namespace {

// Draws the cells of a grid that makes its cells when drawn: a number is right-aligned, and a
// number or item label wider than its column widens the column once the drawing is done.
class WholeCellDelegate : public QStyledItemDelegate {
public:
    explicit WholeCellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cells of a grid that holds them were measured with the grid (fitcolumns).
        if (!m_grid->lazy()) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const std::string text = str(cell.text);
        const ColumnKind kind = columnkind(1, 0, [&text](int) { return text; });
        if (kind == ColumnKind::number) cell.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        if (kind != ColumnKind::text) {
            const int margins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 2;
            const int width = cell.fontMetrics.horizontalAdvance(cell.text) + margins;
            if (width > option.rect.width())
                QMetaObject::invokeMethod(m_grid, [grid = m_grid, column = index.column(), width] {
                    grid->widencolumn(column, width);
                }, Qt::QueuedConnection);
        }
        const QWidget* widget = cell.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

private:
    StringGrid* m_grid;
};

}  // namespace

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), m_corner(new QLabel(this))
{
    m_model.setgrid(&m_grid);
    setModel(&m_model);
    setItemDelegate(new WholeCellDelegate(this));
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
    setWordWrap(false);
    m_corner->setIndent(2);
    // A width given from outside the sharing (the delegate, the user's drag) is the column's own.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_sparing || column < 0 || static_cast<std::size_t>(column) >= m_spans.size()) return;
        ColumnSpan& span = m_spans[static_cast<std::size_t>(column)];
        span.own = width;
        span.least = std::min(span.least, width);
    });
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
    m_corner->setText(qt(fixedrow && fixedcol ? m_model.celltext(0, 0) : std::string()));
    setEnabled(m_grid.Enabled);
    QPalette look = palette();
    look.setColor(QPalette::Base, m_grid.Color == GridColor::window ? QPalette().color(QPalette::Base)
                                                                    : QPalette().color(QPalette::Button));
    setPalette(look);
    setSelectionBehavior(m_grid.RowSelect ? SelectRows : SelectItems);
    setSelectionMode(SingleSelection);
    fitcolumns(fixedrow, fixedcol);
    // The name column, else the last column, takes the rest of the width; that of a table too
    // large to hold its cells lies far out of view, and stretching it would only measure headings.
    horizontalHeader()->setStretchLastSection(!m_model.lazy() && m_namecolumn < 0);
    givespare();
    const int firstcol = fixedcol ? 1 : 0;
    const QModelIndex current = m_model.index(m_grid.Row - (fixedrow ? 1 : 0), m_grid.Col - firstcol);
    const QSignalBlocker quiet(selectionModel());  // showing the cursor is not a move
    clearSelection();
    // The cursor stands on the current cell, but no row starts selected.
    if (current.isValid()) selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void StringGrid::selectcurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                              (m_grid.RowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    }
    // What a search found, in a list of 20,000, is only found once it shows. A refresh lays the
    // rows out only when the view next draws: the scroll bars must know them first. A found row
    // shows at any column, so the columns stay where the user scrolled them.
    executeDelayedItemsLayout();
    const int across = horizontalScrollBar()->value();
    scrollTo(current);
    if (m_grid.RowSelect) horizontalScrollBar()->setValue(across);
}

int StringGrid::fitwidth(int col, const std::vector<int>& rows, int headingrows, ColumnKind& kind) const
{
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const int r : rows) texts.push_back(m_model.celltext(col, r));
    kind = columnkind(static_cast<int>(texts.size()), headingrows,
                      [&texts](int i) { return texts[static_cast<std::size_t>(i)]; });
    // Headings alone are measured when they are what the lazy grid's data cells are judged by.
    const bool headingsonly = headingrows >= static_cast<int>(rows.size());
    // A column of text shows its heading whole; its cells may be elided.
    const bool textcolumn = kind == ColumnKind::text && !headingsonly;
    // A cell draws its text inside the item margins, a heading inside the header margins;
    // column 0 is drawn by the row headings.
    const bool rowheading = col == 0 && !verticalHeader()->isHidden();
    const int cellmargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const int headingmargins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    const QFontMetrics cellfont(font());
    const QFontMetrics headingfont(horizontalHeader()->font());
    int width = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool heading = rowheading || static_cast<int>(i) < headingrows;
        if (textcolumn && !(static_cast<int>(i) < headingrows)) continue;
        width = std::max(width, (heading ? headingfont : cellfont).horizontalAdvance(qt(texts[i])) +
                                    (heading ? headingmargins : cellmargins));
    }
    return width;
}

int StringGrid::textwidth(int col, const std::vector<int>& rows) const
{
    const QFontMetrics cellfont(font());
    const int cellmargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    int width = 0;
    for (const int r : rows) {
        const std::string text = m_model.celltext(col, r);
        if (!text.empty()) width = std::max(width, cellfont.horizontalAdvance(qt(text)) + cellmargins);
    }
    return width;
}

void StringGrid::choosenamecolumn(const std::vector<int>& columns, const std::vector<int>& rows, int firstcol)
{
    m_namecolumn = -1;
    int widest = 0;
    for (const int c : columns) {
        const ColumnKind kind = columnkind(static_cast<int>(rows.size()), 0, [&](int i) {
            return m_model.celltext(c, rows[static_cast<std::size_t>(i)]);
        });
        if (kind != ColumnKind::text) continue;
        const int width = textwidth(c, rows);
        if (width > widest) {
            widest = width;
            m_namecolumn = c - firstcol;
        }
    }
}

void StringGrid::givespare()
{
    if (m_sparing) return;
    const int count = std::min(m_model.columnCount(), static_cast<int>(m_spans.size()));
    std::vector<ColumnSpan> spans(m_spans.begin(), m_spans.begin() + count);
    for (int c = 0; c < count; ++c)
        if (isColumnHidden(c)) spans[static_cast<std::size_t>(c)] = {};
    const std::vector<int> widths =
        sharecolumnwidths(spans, viewport()->width(), m_namecolumn < count ? m_namecolumn : -1);
    m_sparing = true;
    for (int c = 0; c < count; ++c) {
        const int width = widths[static_cast<std::size_t>(c)];
        if (!isColumnHidden(c) && width != columnWidth(c)) setColumnWidth(c, width);
    }
    m_sparing = false;
}

void StringGrid::fitcolumns(bool fixedrow, bool fixedcol)
{
    m_measuredview = {};
    const int firstcol = fixedcol ? 1 : 0;
    horizontalHeader()->setDefaultSectionSize(m_grid.DefaultColWidth);
    std::vector<ColumnKind> kinds(static_cast<std::size_t>(std::max(gridcols(), 0)), ColumnKind::text);
    std::vector<int> rows;
    // A grid that makes its cells when drawn is measured as it is drawn (fitvisible).
    if (!m_model.lazy())
        for (int r = 0; r < gridrows(); ++r) rows.push_back(r);
    m_spans.assign(static_cast<std::size_t>(std::max(gridcols() - firstcol, 0)), {});
    std::vector<int> cellrows;   // below the headings: what a column of text shows whole (set_whole_text)
    for (const int r : rows)
        if (!fixedrow || r > 0) cellrows.push_back(r);
    m_sparing = true;   // these are the columns' own widths, recorded below
    for (int c = 0; c < gridcols(); ++c) {
        const int fitted = fitwidth(c, rows, fixedrow ? 1 : 0, kinds[c]);
        int width = std::max(m_grid.colwidth(c), fitted);
        if (m_wholetext && c >= firstcol && kinds[c] == ColumnKind::text) width = std::max(width, textwidth(c, cellrows));
        if (c < firstcol) {
            verticalHeader()->setFixedWidth(width);
            continue;
        }
        setColumnWidth(c - firstcol, width);
        // Only a column of text measured cell by cell may become narrower, down to its heading
        // and never below the width of a label column; the kinds of a grid that makes its cells
        // when drawn are known only as they are drawn.
        constexpr int narrowest = 40;
        const bool gives = !m_model.lazy() && fixedrow && kinds[c] == ColumnKind::text;
        const int least = gives ? std::min(width, std::max(fitted, narrowest)) : width;
        m_spans[static_cast<std::size_t>(c - firstcol)] = {width, least};
    }
    m_sparing = false;
    m_model.setkinds(std::move(kinds));
    // The name column of a grid that makes its cells when drawn is chosen from the rows in view;
    // a grid without headings (a picker of characters or colours) has none.
    m_namecolumn = -1;
    if (m_model.lazy() || !fixedrow) return;
    // A long table is judged by its first rows: the name column is the same further down.
    constexpr int measuredrows = 2000;
    std::vector<int> datarows;
    for (int r = fixedrow ? 1 : 0; r < std::min(gridrows(), measuredrows); ++r) datarows.push_back(r);
    std::vector<int> columns;
    for (int c = firstcol; c < gridcols(); ++c) columns.push_back(c);
    choosenamecolumn(columns, datarows, firstcol);
}

int StringGrid::whole_width() const
{
    int width = 2 * frameWidth() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
    for (std::size_t c = 0; c < m_spans.size(); ++c)
        if (!isColumnHidden(static_cast<int>(c))) width += m_spans[c].own;
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return width;
}

void StringGrid::fitvisible()
{
    // The data cells widen their columns as the delegate draws them; the headings are
    // measured here, only those in view.
    const bool fixedrow = !horizontalHeader()->isHidden();
    const bool fixedcol = !verticalHeader()->isHidden();
    // Measured once per view: a repaint of the same cells measures nothing again.
    const std::array<int, 4> view{rowAt(0), rowAt(viewport()->height() - 1), columnAt(0),
                                  columnAt(viewport()->width() - 1)};
    if (view == m_measuredview) return;
    m_measuredview = view;
    const auto inview = [](int first, int last, int count) {
        std::vector<int> lines;
        if (first < 0) return lines;
        if (last < 0) last = count - 1;
        for (int i = first; i <= last; ++i) lines.push_back(i);
        return lines;
    };
    if (fixedcol) {
        std::vector<int> rows{0};
        for (const int r : inview(rowAt(0), rowAt(viewport()->height() - 1), m_model.rowCount()))
            rows.push_back(r + (fixedrow ? 1 : 0));
        ColumnKind kind = ColumnKind::text;
        const int width = fitwidth(0, rows, static_cast<int>(rows.size()), kind);
        if (width > verticalHeader()->width()) {
            verticalHeader()->setFixedWidth(width);
            // The cells start where the row headings end: without a new layout the wider
            // headings would be drawn over the first column. Not while painting it.
            QMetaObject::invokeMethod(this, [this] {
                updateGeometries();
                viewport()->update();
            }, Qt::QueuedConnection);
        }
    }
    const std::vector<int> columnsinview = inview(columnAt(0), columnAt(viewport()->width() - 1), m_model.columnCount());
    if (fixedrow) {
        for (const int c : columnsinview) {
            ColumnKind kind = ColumnKind::text;
            const int width = fitwidth(c + (fixedcol ? 1 : 0), {0}, 1, kind);
            if (width > columnWidth(c)) setColumnWidth(c, width);
        }
    }
    if (m_namecolumn < 0 && fixedrow) {
        std::vector<int> rows;
        for (const int r : inview(rowAt(0), rowAt(viewport()->height() - 1), m_model.rowCount()))
            rows.push_back(r + (fixedrow ? 1 : 0));
        std::vector<int> columns;
        for (const int c : columnsinview) columns.push_back(c + (fixedcol ? 1 : 0));
        choosenamecolumn(columns, rows, fixedcol ? 1 : 0);
        if (m_namecolumn >= 0) QMetaObject::invokeMethod(this, [this] { givespare(); }, Qt::QueuedConnection);
    }
}

void StringGrid::widencolumn(int column, int width)
{
    if (column >= 0 && width > columnWidth(column)) setColumnWidth(column, width);
}

void StringGrid::paintEvent(QPaintEvent* event)
{
    if (m_model.lazy()) fitvisible();
    QTableView::paintEvent(event);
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
    givespare();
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
