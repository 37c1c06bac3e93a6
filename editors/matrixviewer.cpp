/*
 * Presents the model's matrices as one grid and carries out the viewer's edits on them. A
 * MatrixView is a set of blocks, each mapping a rectangle of view cells to one stored matrix;
 * reading, visiting and writing all go through that mapping, with view numbers from 1. Cell edits
 * first check the view, the position and the numbers, then write, then invalidate the touched item
 * kinds and mark the project modified. Inserting, deleting and moving act on the item lists
 * instead, and take the view as const, so it keeps the sizes it was built with.
 */
#include "editors/matrixviewer.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "toolkit/fields.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace {

constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// viewwindowcaption indexes this table with the numeric value of the kind, so the order has to
// follow the enumerators of MatrixViewKind.
const char* const viewnames[matrixviewcount] = {
    "final demand matrix", "technology matrix", "intervention matrix", "characterisation matrix",
    "total matrix",        "category totals matrix", "category weights matrix",
};

// Reads as 0 wherever nothing can be stored: without a matrix, below index 1 or past the used
// part. The callers can therefore ask for a position of a block even if its matrix is smaller.
template <class Matrix>
long double readstored(const Matrix* m, std::int32_t i, std::int32_t j)
{
    if (m == nullptr || i < 1 || j < 1 || u32(i) > m->usedrows || u32(j) > m->usedcolumns) return 0;
    return static_cast<long double>(m->getelement(u32(i), u32(j)));
}

// The stored entries of rows r1..r2 and columns c1..c2 of a matrix (its own numbers), visited
// line by line along the shorter side of the range, so that a row costs its entries.
template <class Matrix, class F>
void visitrange(const Matrix& m, std::int32_t r1, std::int32_t r2, std::int32_t c1, std::int32_t c2, F f)
{
    // Cutting the range to the used part first keeps the line walks inside the matrix and makes a
    // range wholly outside it end at the next test.
    r2 = std::min<std::int32_t>(r2, static_cast<std::int32_t>(m.usedrows));
    c2 = std::min<std::int32_t>(c2, static_cast<std::int32_t>(m.usedcolumns));
    if (r1 > r2 || c1 > c2) return;
    // The walks below deliver whole rows, whole columns or the whole matrix, so the other bounds
    // are tested again for each entry. Stored zeros are dropped, which lets callers count what
    // they get as non-zero cells.
    const auto visit = [&](std::uint32_t i, std::uint32_t j, const auto& v) {
        const long double x = static_cast<long double>(v);
        const auto row = static_cast<std::int32_t>(i);
        const auto column = static_cast<std::int32_t>(j);
        if (x != 0 && row >= r1 && row <= r2 && column >= c1 && column <= c2) f(row, column, x);
    };
    // A range that covers the whole used part needs no line by line access. Otherwise the side
    // with fewer lines is walked: row 5 with columns 1 to 300 takes one row walk, not 300 column
    // walks.
    if (r1 == 1 && c1 == 1 && u32(r2) == m.usedrows && u32(c2) == m.usedcolumns)
        m.forEachEntry(visit);
    else if (r2 - r1 <= c2 - c1)
        for (std::int32_t i = r1; i <= r2; ++i) m.forEachInRow(u32(i), visit);
    else
        for (std::int32_t j = c1; j <= c2; ++j) m.forEachInColumn(u32(j), visit);
}

// With labels and names the display name is used, with labels alone the label, and in the
// remaining cases the name, even if both options are off. Alternatives and families go through
// getname instead of getfullname.
std::string viewitemheader(const ViewItem& item, bool labels, bool names)
{
    const std::int32_t i = item.index;
    const auto pick = [&](const auto& list, auto fullname) {
        if (labels && names) return list.getdisplayname(i);
        if (labels) return list.getlabel(i);
        return fullname(list);
    };
    const auto full = [i](const auto& list) { return list.getfullname(i); };
    const auto plain = [i](const auto& list) { return list.getname(i); };
    switch (item.kind) {
    case 'G': return pick(*economicflows, full);
    case 'I': return pick(*industries, full);
    case 'E': return pick(*environmentalflows, full);
    case 'A': return pick(*alternatives, plain);
    case 'P': return pick(*processes, full);
    case 'C': return pick(*categories, full);
    case 'T': return pick(*totals, full);
    case 'F': return pick(*families, plain);
    default: return {};
    }
}

// The kind decides which label routine applies: 'G', 'I' and 'E' name the rows of entries, while
// the default branch serves the kinds that own entries. No item gives an empty text.
std::string viewitemlabel(const ViewItem& item)
{
    switch (item.kind) {
    case ' ': return {};
    case 'F': return families->getlabel(item.index);
    case 'G':
    case 'I':
    case 'E': return entryrowlabel(item.kind, item.index);
    default: return entryitemlabel(item.kind, item.index);
    }
}

// The item when its kind is one of `kinds`, else none.
ViewItem openable(const ViewItem& item, std::string_view kinds)
{
    // The blank kind is excluded first, so that no item stays no item whatever `kinds` holds.
    return item.kind != ' ' && kinds.find(item.kind) != std::string_view::npos ? item : ViewItem{};
}

// The intersection of a selection with the rows and columns of a block, in the block's
// matrix numbers; empty when they do not meet.
struct Range {
    // Bounds are inclusive and count from 1 within the block, so an empty range is one whose first
    // bound exceeds its last.
    std::int32_t r1, r2, c1, c2;
    bool empty() const { return r1 > r2 || c1 > c2; }
};
// For a block with firstrow 10 and 5 rows, covering view rows 11 to 15, a selection of rows 12 to
// 20 gives 2 to 5. A selection of rows 1 to 8 gives 1 to -2, which empty() recognises.
Range within(const MatrixView::Block& b, const ViewSelection& s)
{
    return {std::max(s.firstrow, b.firstrow + 1) - b.firstrow, std::min(s.lastrow, b.firstrow + b.rows) - b.firstrow,
            std::max(s.firstcolumn, b.firstcolumn + 1) - b.firstcolumn,
            std::min(s.lastcolumn, b.firstcolumn + b.columns) - b.firstcolumn};
}

// Call it after the writes. Each item kind whose block meets the selection is invalidated once,
// however many cells changed; `status` may be null and is then skipped.
void markwritten(const MatrixView& view, const ViewSelection& selection)
{
    for (const char item : view.writtenitems(selection)) invalidateentryitem(item);
    if (status != nullptr) status->markmodified();
}

// A size of 0 passes, so an empty block at a valid position is accepted. The last row is row +
// rows - 1: three rows from row 4 need a view of at least 6.
void checkinside(const MatrixView& view, std::int32_t row, std::int32_t column, std::int32_t rows,
                 std::int32_t columns)
{
    if (row < 1 || column < 1 || rows < 0 || columns < 0 || row + rows - 1 > view.rows() ||
        column + columns - 1 > view.columns())
        throw ERangeError();
}

// Throws where clearselection quietly returns 0; the writing functions use it as a precondition.
void checkwritable(const MatrixView& view)
{
    if (!view.writable()) throw EInvalidArgument("The cells of this view cannot be edited");
}

}  // namespace

// ---- the view

MatrixView::MatrixView(const MatrixViewOptions& options) : m_options(options)
{
    // The counts are read once and fix the layout. After an item has been inserted or deleted, a
    // new view is needed for rows and columns to match the lists again.
    const std::int32_t e = economicflows->count;
    const std::int32_t i = industries->count;
    const std::int32_t n = environmentalflows->count;
    const std::int32_t p = processes->count;
    // Looks up the value, distribution and parameter matrices of one pair of item and row kinds;
    // addblock then keeps the one that the content option asks for.
    const auto entry = [this](std::int32_t r0, std::int32_t rows, std::int32_t c0, std::int32_t columns, char item,
                              char row) {
        const EntryMatrices m = entrymatrices(item, row);
        addblock(r0, rows, c0, columns, item, row, m.value, m.distr, m.unc);
    };
    switch (options.kind) {
    case MatrixViewKind::finaldemand:
        m_rows = e + i;
        m_columns = alternatives->count;
        // Rows up to the split are economic flows, those after it industries. With 3 flows and 2
        // industries, view row 4 is industry 1.
        m_rowsplit = e;
        entry(0, e, 0, m_columns, 'A', 'G');
        entry(e, i, 0, m_columns, 'A', 'I');
        break;
    case MatrixViewKind::technology:
        m_rows = e + i;
        m_columns = p + i;
        m_rowsplit = e;
        m_columnsplit = p;
        // Four blocks tile the view: processes left and industries right, economic flows above and
        // industries below. They do not overlap, so a cell belongs to one block at most.
        entry(0, e, 0, p, 'P', 'G');
        entry(e, i, 0, p, 'P', 'I');
        entry(0, e, p, i, 'I', 'G');
        entry(e, i, p, i, 'I', 'I');
        break;
    case MatrixViewKind::intervention:
        m_rows = n;
        m_columns = p + i;
        m_columnsplit = p;
        entry(0, n, 0, p, 'P', 'E');
        entry(0, n, p, i, 'I', 'E');
        break;
    case MatrixViewKind::characterisation:
        m_rows = categories->count;
        m_columns = n;
        entry(0, m_rows, 0, n, 'C', 'E');
        break;
    case MatrixViewKind::total:
        m_rows = n;
        m_columns = totals->count;
        entry(0, n, 0, m_columns, 'T', 'E');
        break;
    case MatrixViewKind::categorytotals:
    case MatrixViewKind::categoryweights: {
        m_rows = families->count;
        m_columns = categories->count;
        const Tfamilydata& f = *familydata;
        const bool weights = options.kind == MatrixViewKind::categoryweights;
        // The blank item kind marks a block without entry addresses: entryat returns nothing for
        // it, and writtenitems passes over it.
        addblock(0, m_rows, 0, m_columns, ' ', ' ', weights ? &f.weightmatrix : &f.totalmatrix,
                 weights ? &f.weightmatrixdistr : &f.totalmatrixdistr, weights ? &f.weightmatrixunc : &f.totalmatrixunc);
        break;
    }
    }
}

void MatrixView::addblock(std::int32_t firstrow, std::int32_t rows, std::int32_t firstcolumn, std::int32_t columns,
                          char item, char rowkind, const Tnummatrix* value, const Tcountmatrix* distr,
                          const Tnummatrix* unc)
{
    // An empty list gives no block, so the remaining code can rely on blocks with at least one row
    // and column.
    if (rows <= 0 || columns <= 0) return;
    // Only for 'C' is the owning item the row of the stored matrix; entryat uses the last flag to
    // order the two indices.
    Block b{firstrow, rows, firstcolumn, columns, item, rowkind, item == 'C'};
    // At most one of `values` and `codes` gets set, and readers choose between them by testing for
    // null.
    switch (m_options.content) {
    case MatrixContent::value: b.values = value; break;
    case MatrixContent::distribution: b.codes = distr; break;
    case MatrixContent::uncertainty: b.values = unc; break;
    }
    m_blocks.push_back(b);
}

// Decides for the whole view, not per cell. The final demand matrix can be edited only while it
// shows values, the total and family matrices not at all.
bool MatrixView::writable() const
{
    switch (m_options.kind) {
    case MatrixViewKind::total:
    case MatrixViewKind::categorytotals:
    case MatrixViewKind::categoryweights: return false;
    case MatrixViewKind::finaldemand: return m_options.content == MatrixContent::value;   // values only
    default: return true;
    }
}

// With headers grid row 0 is the heading and grid row 5 is matrix row 5; without them grid row 0
// is matrix row 1. The answer 0 means heading or outside.
std::int32_t MatrixView::matrixrow(int gridrow) const
{
    const std::int32_t row = headers() ? gridrow : gridrow + 1;
    return row >= 1 && row <= m_rows ? row : 0;
}

std::int32_t MatrixView::matrixcolumn(int gridcol) const
{
    const std::int32_t column = headers() ? gridcol : gridcol + 1;
    return column >= 1 && column <= m_columns ? column : 0;
}

// Turns a view row into a list index by taking off the split: with a split of 3, row 5 is industry
// 2. A row outside the view gives an empty item, which the insert functions read as "no position".
ViewItem MatrixView::rowitem(std::int32_t row) const
{
    if (row < 1 || row > m_rows) return {};
    switch (m_options.kind) {
    case MatrixViewKind::finaldemand:
    case MatrixViewKind::technology: return row <= m_rowsplit ? ViewItem{'G', row} : ViewItem{'I', row - m_rowsplit};
    case MatrixViewKind::intervention:
    case MatrixViewKind::total: return {'E', row};
    case MatrixViewKind::characterisation: return {'C', row};
    default: return {'F', row};
    }
}

// The counterpart of rowitem. The technology and intervention matrices share the column split
// between processes and industries; the default branch serves the two family matrices, whose
// columns are categories.
ViewItem MatrixView::columnitem(std::int32_t column) const
{
    if (column < 1 || column > m_columns) return {};
    switch (m_options.kind) {
    case MatrixViewKind::finaldemand: return {'A', column};
    case MatrixViewKind::technology:
    case MatrixViewKind::intervention:
        return column <= m_columnsplit ? ViewItem{'P', column} : ViewItem{'I', column - m_columnsplit};
    case MatrixViewKind::characterisation: return {'E', column};
    case MatrixViewKind::total: return {'T', column};
    default: return {'C', column};
    }
}

std::string MatrixView::rowheader(std::int32_t row) const
{
    return viewitemheader(rowitem(row), m_options.showlabels, m_options.shownames);
}

std::string MatrixView::columnheader(std::int32_t column) const
{
    return viewitemheader(columnitem(column), m_options.showlabels, m_options.shownames);
}

std::string MatrixView::rowlabel(std::int32_t row) const { return viewitemlabel(rowitem(row)); }

std::string MatrixView::columnlabel(std::int32_t column) const { return viewitemlabel(columnitem(column)); }

// firstrow and firstcolumn are offsets counted from 0, so a block starts one past them. The
// pointer leads into the view's own list and is valid only as long as the view is.
const MatrixView::Block* MatrixView::blockat(std::int32_t row, std::int32_t column) const
{
    for (const Block& b : m_blocks)
        if (row > b.firstrow && row <= b.firstrow + b.rows && column > b.firstcolumn &&
            column <= b.firstcolumn + b.columns)
            return &b;
    return nullptr;
}

// A cell without a block reads as 0, just like a cell whose value is not stored, so the caller
// cannot tell them apart.
long double MatrixView::element(std::int32_t row, std::int32_t column) const
{
    const Block* b = blockat(row, column);
    if (b == nullptr) return 0;
    const std::int32_t i = row - b->firstrow;
    const std::int32_t j = column - b->firstcolumn;
    return b->codes != nullptr ? readstored(b->codes, i, j) : readstored(b->values, i, j);
}

std::string MatrixView::elementtext(std::int32_t row, std::int32_t column) const
{
    const long double x = element(row, column);
    // Blank and zero look the same in the grid unless the option to show zeros is on.
    if (x == 0 && !m_options.showzeros) return {};
    return extendedtostr(x);
}

std::string MatrixView::gridcell(int col, int row) const
{
    // Heading cells must be handled before the conversion below, which would turn them into matrix
    // position 0. The corner cell stays empty.
    if (headers()) {
        if (row == 0) return col == 0 ? std::string() : columnheader(col);
        if (col == 0) return rowheader(row);
    }
    return elementtext(matrixrow(row), matrixcolumn(col));
}

// Gives the address used for writing: the owning item first, then the row entry. Intervention cell
// (7, 2) of a process becomes 'P' 2 with 'E' 7; characterisation cell (2, 7) becomes 'C' 2 with
// 'E' 7, since its items are rows.
std::optional<EntryAddress> MatrixView::entryat(std::int32_t row, std::int32_t column) const
{
    const Block* b = blockat(row, column);
    if (b == nullptr || b->item == ' ') return std::nullopt;
    const std::int32_t i = row - b->firstrow;
    const std::int32_t j = column - b->firstcolumn;
    return b->itemrows ? EntryAddress{b->item, i, b->rowkind, j} : EntryAddress{b->item, j, b->rowkind, i};
}

// Returns an empty text when the number is acceptable. Paste, block writes and single writes all
// ask here, so they share one set of rules and messages.
std::string MatrixView::refusal(long double x) const
{
    // Values are stored in single precision, so a larger long double would not fit. NaN and
    // infinity end here as well, before the comparisons below.
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max())
        return "Numbers must be finite and within the range of a single";
    switch (m_options.content) {
    case MatrixContent::distribution:
        if (x != std::nearbyint(x) || x < 0 || x > 4)
            return "Distribution codes are 0 (none), 1 (normal), 2 (uniform), 3 (triangular) or 4 (lognormal)";
        break;
    case MatrixContent::uncertainty:
        if (x < 0) return "Uncertainty parameters cannot be negative";
        break;
    case MatrixContent::value: break;
    }
    return {};
}

// Does the storing alone: callers have to call markwritten afterwards, once for a whole block
// instead of once per cell.
void MatrixView::write(std::int32_t row, std::int32_t column, long double x) const
{
    checkwritable(*this);
    const std::string refused = refusal(x);
    if (!refused.empty()) throw EInvalidArgument(refused);
    const std::optional<EntryAddress> at = entryat(row, column);
    if (!at) throw ERangeError();
    switch (m_options.content) {
    case MatrixContent::value: writeentryvalue(*at, static_cast<float>(x)); break;
    // The cast to a byte loses nothing, because refusal let only whole numbers from 0 to 4
    // through.
    case MatrixContent::distribution: writeentrydistribution(*at, static_cast<std::uint8_t>(x)); break;
    case MatrixContent::uncertainty: writeentryparameter(*at, static_cast<float>(x)); break;
    }
}

// Goes block by block, and within a block along its shorter side, so the order of calls is not row
// by row. Callers that need an order place the entries themselves, as copytext does.
void MatrixView::visitstored(const ViewSelection& selection,
                             const std::function<void(std::int32_t, std::int32_t, long double)>& f) const
{
    if (!selection.any()) return;
    for (const Block& b : m_blocks) {
        const Range r = within(b, selection);
        if (r.empty()) continue;
        // Block numbers are turned back into view numbers, so `f` sees the same numbering as the
        // selection.
        const auto shifted = [&](std::int32_t i, std::int32_t j, long double x) {
            f(i + b.firstrow, j + b.firstcolumn, x);
        };
        if (b.codes != nullptr) visitrange(*b.codes, r.r1, r.r2, r.c1, r.c2, shifted);
        if (b.values != nullptr) visitrange(*b.values, r.r1, r.r2, r.c1, r.c2, shifted);
    }
}

// A kind is listed once even if several of its blocks meet the selection, as for 'P' over flows
// and industries in the technology matrix.
std::vector<char> MatrixView::writtenitems(const ViewSelection& selection) const
{
    std::vector<char> items;
    for (const Block& b : m_blocks)
        if (b.item != ' ' && !within(b, selection).empty() &&
            std::find(items.begin(), items.end(), b.item) == items.end())
            items.push_back(b.item);
    return items;
}

// ---- captions

std::string viewmenucaption(MatrixViewKind kind)
{
    const std::int32_t e = economicflows->count;
    const std::int32_t i = industries->count;
    const std::int32_t n = environmentalflows->count;
    const std::int32_t p = processes->count;
    const std::int32_t c = categories->count;
    // Gives the size as rows*columns, such as " (5*7)".
    const auto size = [](std::int32_t rows, std::int32_t columns) {
        return " (" + std::to_string(rows) + "*" + std::to_string(columns) + ")";
    };
    switch (kind) {
    case MatrixViewKind::finaldemand: return "[&F] Final demand matrix" + size(e + i, alternatives->count);
    case MatrixViewKind::technology: return "[&A] Technology matrix" + size(e + i, i + p);
    case MatrixViewKind::intervention: return "[&B] Intervention matrix" + size(n, p + i);
    case MatrixViewKind::characterisation: return "[&Q] Characterisation matrix" + size(c, n);
    case MatrixViewKind::total: return "[&H] Total matrix" + size(n, totals->count);
    case MatrixViewKind::categorytotals: return "[&T] Category totals matrix" + size(c, families->count);
    case MatrixViewKind::categoryweights: return "[&W] Category weights matrix" + size(c, families->count);
    }
    return {};
}

std::string viewwindowcaption(MatrixViewKind kind)
{
    return "Matrix viewer (" + std::string(viewnames[static_cast<int>(kind)]) + ")";
}

// ---- status bar

std::string countpaneltext(std::int64_t n, const std::string& noun)
{
    // Only 1 takes the singular: "1 row", but "0 rows" and "2 rows".
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

ClipboardInfo readclipboardinfo()
{
    return {clipboardrowcount(), clipboardcolumncount(), pasteclipboardtext()};
}

std::string clipboardpaneltext(const ClipboardInfo& clipboard)
{
    // More than one row or column counts as a matrix, exactly one cell is quoted as text, and what
    // remains, such as 0 by 0, is reported as no text.
    if (clipboard.rows > 1 || clipboard.columns > 1)
        return "Matrix of size " + std::to_string(clipboard.rows) + "*" + std::to_string(clipboard.columns) +
               " on clipboard";
    if (clipboard.rows == 1 && clipboard.columns == 1) return "Text '" + clipboard.firstline + "' on clipboard";
    return "No text on clipboard";
}

// Works out which commands apply, from three situations: a selected range, a single current cell,
// or neither. A range takes precedence, and then the current cell counts only for the two name
// commands.
ViewerCommands viewercommands(const MatrixView& view, const ViewSelection& selection, std::int32_t currentrow,
                              std::int32_t currentcolumn, const ClipboardInfo& clipboard)
{
    ViewerCommands c;
    const MatrixViewKind kind = view.options().kind;
    const bool family = kind == MatrixViewKind::categorytotals || kind == MatrixViewKind::categoryweights;
    const bool cell = currentrow > 0 && currentcolumn > 0;
    const bool range = selection.range();
    c.clipboardtext = clipboardpaneltext(clipboard);
    if (range) {
        // The clipboard has to match the range exactly in both directions: a 2*3 block cannot go
        // into a 3*2 range, nor be repeated over a larger one.
        c.paste = view.writable() && clipboard.rows == selection.rows() && clipboard.columns == selection.columns();
        c.selectedrows = selection.rows();
        c.selectedcolumns = selection.columns();
    } else if (cell) {
        c.editvalue = view.writable();
        c.paste = view.writable() && clipboard.rows == 1 && clipboard.columns == 1;
        c.selectedrows = 1;
        c.selectedcolumns = 1;
    }
    // Follows the branches above because it needs the final value of `paste`; the note therefore
    // also says incompatible for a view that cannot be edited.
    if (range || cell) c.clipboardtext += c.paste ? " (compatible)" : " (incompatible)";
    c.copy = range || cell;
    c.clear = (range || cell) && view.writable();
    // A view without rows or columns has no cell to stand on: insert makes the first one.
    const bool empty = view.rows() == 0 || view.columns() == 0;
    // Inserting needs one position, so a range rules it out. The two family matrices have no
    // insert, in line with insertrow and insertcolumn returning false for them.
    c.insertrow = !range && !family && (cell || empty);
    c.insertcolumn = !range && !family && (cell || empty);
    const bool rowknown = range || currentrow > 0;
    const bool columnknown = range || currentcolumn > 0;
    // These conditions mirror deleterows, moverowsup and deletecolumns, which refuse other kinds
    // of view; change both sides together.
    c.deleterow = kind == MatrixViewKind::finaldemand && rowknown;
    c.deletecolumn = kind == MatrixViewKind::technology && columnknown;
    c.moverowup = kind == MatrixViewKind::finaldemand && rowknown;
    c.editrowname = !family && currentrow > 0;
    c.editcolumnname = !family && currentcolumn > 0;
    return c;
}

// ---- clipboard blocks

namespace {

// The next line of a text from `at` (CR LF, LF or CR end it); false at the end.
bool nextline(const std::string& text, std::size_t& at, std::string& line)
{
    // `at` moves past the line end with each call, so a text that ends with a line break yields no
    // extra empty line after it.
    if (at >= text.size()) return false;
    const std::size_t end = text.find_first_of("\r\n", at);
    line.assign(text, at, (end == std::string::npos ? text.size() : end) - at);
    // CR LF is consumed as one break; taken as two, it would produce an empty line between any two
    // lines.
    at = end == std::string::npos ? text.size() : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return true;
}

}  // namespace

// Returns the numbers row by row, the order that writeblock expects. Nothing is written here, so a
// bad field on the last line leaves the project as it was. Lines after the first `rows` are not
// looked at.
std::vector<long double> parsepasteblock(const MatrixView& view, const std::string& text, std::int32_t rows,
                                         std::int32_t columns)
{
    std::vector<long double> values;
    values.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(std::max(columns, 0)));
    std::size_t at = 0;
    std::string line;
    std::string field;
    for (std::int32_t r = 1; r <= rows; ++r) {
        // An empty line counts as missing, because it holds no field to convert.
        if (!nextline(text, at, line) || line.empty())
            throw EInvalidArgument("The clipboard holds fewer than " + std::to_string(rows) + " lines");
        std::int32_t fields = 0;
        do {
            cuttabfield(line, field);
            ++fields;
            // Stops at the first surplus field without converting it; the count is then columns +
            // 1 and fails the comparison after the loop.
            if (fields > columns) break;
            const long double x = strtonum(field);
            const std::string refused = view.refusal(x);
            // Refusing here lets the message name the line and the field, which the later check in
            // writeblock cannot do.
            if (!refused.empty())
                throw EInvalidArgument("Line " + std::to_string(r) + ", field " + std::to_string(fields) + ": " +
                                       refused);
            values.push_back(x);
        } while (!line.empty());
        if (fields != columns)
            throw EInvalidArgument("Line " + std::to_string(r) + " of the clipboard does not hold " +
                                   std::to_string(columns) + " fields");
    }
    return values;
}

std::string copytext(const MatrixView& view, const ViewSelection& selection)
{
    if (!selection.any()) return {};
    // A single cell is copied as one number without a tab or line break, converted to single
    // precision first.
    if (!selection.range()) return numtostrfull(static_cast<float>(view.element(selection.firstrow, selection.firstcolumn)));
    // Row by row: the row's stored elements over a row of zeros, then its text.
    std::vector<long double> row(static_cast<std::size_t>(selection.columns()));
    std::string text;
    for (std::int32_t r = selection.firstrow; r <= selection.lastrow; ++r) {
        // Only stored entries are visited, so the buffer is reset for each row; otherwise numbers
        // of the row above would remain in the gaps.
        std::fill(row.begin(), row.end(), 0.0L);
        view.visitstored({r, r, selection.firstcolumn, selection.lastcolumn},
                         [&](std::int32_t, std::int32_t c, long double x) {
                             row[static_cast<std::size_t>(c - selection.firstcolumn)] = x;
                         });
        // Breaks go between rows only. A 2*2 range with 1 and 2.5 on its diagonal gives "1", tab,
        // "0", CR LF, "0", tab, "2.5", with nothing after it.
        if (r > selection.firstrow) text += "\r\n";
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) text += '\t';
            text += row[k] == 0 ? std::string("0") : extendedtostrfull(row[k]);
        }
    }
    return text;
}

void visitgridlines(const MatrixView& view, const std::function<void(const std::string&)>& f)
{
    // One string is reused for all lines, so `f` has to copy a line that it wants to keep.
    std::string line;
    for (int r = 0; r < view.gridrows(); ++r) {
        line.clear();
        for (int c = 0; c < view.gridcols(); ++c) {
            if (c > 0) line += '\t';
            line += view.gridcell(c, r);
        }
        f(line);
    }
}

// ---- writes

void writeelement(const MatrixView& view, std::int32_t row, std::int32_t column, long double x)
{
    // Checks the position for a clear range error before write looks for a block.
    checkinside(view, row, column, 1, 1);
    view.write(row, column, x);
    markwritten(view, {row, row, column, column});
}

// `values` holds rows * columns numbers, row by row: in a block of 3 columns, element 4 is the
// second number of the second row.
void writeblock(const MatrixView& view, std::int32_t row, std::int32_t column, std::int32_t rows,
                std::int32_t columns, const std::vector<long double>& values)
{
    checkwritable(view);
    checkinside(view, row, column, rows, columns);
    if (values.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns))
        throw EInvalidArgument("Arrays of incompatible dimension");
    // All numbers are tested before the first one is written, so that a refused number cannot
    // leave half a block behind.
    for (const long double x : values) {
        const std::string refused = view.refusal(x);
        if (!refused.empty()) throw EInvalidArgument(refused);
    }
    std::size_t k = 0;
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < columns; ++j) view.write(row + i, column + j, values[k++]);
    // An empty block wrote nothing, so it must not mark the project as modified.
    if (rows > 0 && columns > 0) markwritten(view, {row, row + rows - 1, column, column + columns - 1});
}

// Returns the number of non-zero cells set to 0. A view that cannot be edited or an empty
// selection gives 0 without an error, and clearing cells that are all zero leaves the project
// unmarked.
std::int64_t clearselection(const MatrixView& view, const ViewSelection& selection)
{
    if (!view.writable() || !selection.any()) return 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    // The cells are collected first, so that no matrix is written while it is being visited.
    view.visitstored(selection, [&cells](std::int32_t r, std::int32_t c, long double) { cells.emplace_back(r, c); });
    for (const auto& [r, c] : cells) view.write(r, c, 0);
    if (!cells.empty()) markwritten(view, selection);
    return static_cast<std::int64_t>(cells.size());
}

// ---- rows and columns

namespace {

// Used after changes to the lists, where no range of cells describes what has changed.
void markstructure()
{
    if (status != nullptr) status->markmodified();
}

}  // namespace

// The item under the row decides which list grows: on an industry row an industry is inserted,
// otherwise an economic flow. Without a valid row the index falls back to 1, which is how an empty
// view gets its first item.
bool insertrow(const MatrixView& view, std::int32_t row)
{
    const ViewItem at = view.rowitem(row);
    switch (view.options().kind) {
    case MatrixViewKind::finaldemand:
    case MatrixViewKind::technology:
        if (at.kind == 'I')
            industries->insertitem(at.index);
        else
            economicflows->insertitem(at.kind == 'G' ? at.index : 1);
        break;
    case MatrixViewKind::intervention:
    case MatrixViewKind::total: environmentalflows->insertitem(at.kind == 'E' ? at.index : 1); break;
    case MatrixViewKind::characterisation: categories->insertitem(at.kind == 'C' ? at.index : 1); break;
    default: return false;
    }
    markstructure();
    return true;
}

// Works like insertrow for the lists behind the columns. In the technology and intervention
// matrices a column past the processes inserts an industry, and a position outside the view
// inserts a process at 1.
bool insertcolumn(const MatrixView& view, std::int32_t column)
{
    const ViewItem at = view.columnitem(column);
    switch (view.options().kind) {
    case MatrixViewKind::finaldemand: alternatives->insertitem(at.kind == 'A' ? at.index : 1); break;
    case MatrixViewKind::technology:
    case MatrixViewKind::intervention:
        if (at.kind == 'I')
            industries->insertitem(at.index);
        else
            processes->insertitem(at.kind == 'P' ? at.index : 1);
        break;
    case MatrixViewKind::characterisation: environmentalflows->insertitem(at.kind == 'E' ? at.index : 1); break;
    case MatrixViewKind::total: totals->insertitem(at.kind == 'T' ? at.index : 1); break;
    default: return false;
    }
    markstructure();
    return true;
}

std::string deletequestion(const MatrixView& view, std::int32_t first, std::int32_t count, bool rows)
{
    // Only a single row or column is named by its label; for several the question gives just their
    // number.
    if (count > 1) return "Delete " + std::to_string(count) + "?";
    return "Delete " + (rows ? view.rowlabel(first) : view.columnlabel(first)) + "?";
}

bool deleterows(const MatrixView& view, std::int32_t first, std::int32_t count)
{
    if (view.options().kind != MatrixViewKind::finaldemand) return false;
    // `first` stays the same, because the next row moves into the deleted place. With 3 flows and
    // 2 industries, first 3 and count 2: flow 3 goes, 2 flows remain, and row 3 is now industry 3
    // - 2 = 1.
    for (std::int32_t k = 0; k < count; ++k) {
        // Rows past the economic flows as they stand after the deletions before.
        if (first <= economicflows->count)
            economicflows->deleteitem(first);
        else
            industries->deleteitem(first - economicflows->count);
    }
    markstructure();
    return true;
}

bool deletecolumns(const MatrixView& view, std::int32_t first, std::int32_t count)
{
    if (view.options().kind != MatrixViewKind::technology) return false;
    // The same scheme as in deleterows: the process count is read again on each pass, so a run of
    // columns may continue from the processes into the industries.
    for (std::int32_t k = 0; k < count; ++k) {
        if (first <= processes->count)
            processes->deleteitem(first);
        else
            industries->deleteitem(first - processes->count);
    }
    markstructure();
    return true;
}

// Shifts rows first to last up by one place within their own list. For rows 3 to 5 the moves are 3
// to 2, 4 to 3 and 5 to 4, so the row that was 2 ends up as 5; this needs ascending order.
bool moverowsup(const MatrixView& view, std::int32_t first, std::int32_t last)
{
    if (view.options().kind != MatrixViewKind::finaldemand) return false;
    // Moving changes no count, so the border between flows and industries can be read once, unlike
    // in deleterows.
    const std::int32_t e = economicflows->count;
    bool moved = false;
    try {
        for (std::int32_t r = first; r <= last; ++r) {
            if (r <= e)
                economicflows->moveitem(r, r - 1);
            else
                industries->moveitem(r - e, r - e - 1);
            moved = true;
        }
    } catch (...) {
        // If a later move throws, the earlier ones remain, so the project has to be marked before
        // the error goes on to the caller.
        if (moved) markstructure();
        throw;
    }
    if (moved) markstructure();
    return true;
}

// Families are not among the kinds here, so a row of the two family matrices gives no item to
// open.
ViewItem rownametarget(const MatrixView& view, std::int32_t row) { return openable(view.rowitem(row), "GEIC"); }

ViewItem columnnametarget(const MatrixView& view, std::int32_t column)
{
    // Categories are left out: they form the columns of the family matrices only, where
    // viewercommands offers no name editing either.
    return openable(view.columnitem(column), "APIET");
}

// ---- column widths

std::vector<int> autocolumnwidths(const MatrixView& view, const std::function<int(const std::string&)>& measure)
{
    const int gridcols = view.gridcols();
    const int first = view.headers() ? 1 : 0;
    std::vector<int> widths(static_cast<std::size_t>(std::max(gridcols, 0)), 0);
    std::vector<std::string> longest(widths.size());
    // Counts the non-zero entries per column; fewer than the number of rows means that the column
    // has at least one zero cell.
    std::vector<std::int32_t> stored(widths.size(), 0);
    const auto keep = [&](int col, std::string text) {
        std::string& kept = longest[static_cast<std::size_t>(col)];
        // Keeps the first of several texts of equal length, so the result depends on length alone
        // and not on the digits.
        if (text.size() > kept.size()) kept = std::move(text);
    };
    // Number texts of one length differ little in width: only the longest of a column is
    // measured.
    view.visitstored({1, view.rows(), 1, view.columns()}, [&](std::int32_t, std::int32_t c, long double x) {
        const int col = view.gridcol(c);
        ++stored[static_cast<std::size_t>(col)];
        keep(col, extendedtostr(x));
    });
    // A width is the widest of longest number, heading and shown zero, plus 4 for spacing: a
    // number of 52 under a heading of 40 gives 56.
    for (int col = 0; col < gridcols; ++col) {
        const std::size_t k = static_cast<std::size_t>(col);
        int width = longest[k].empty() ? 0 : measure(longest[k]);
        if (view.headers()) {
            const std::string heading = col == 0 ? std::string() : view.columnheader(col);
            width = std::max(width, measure(heading));
        }
        // Zeros are not visited above, so a column that holds only zeros would otherwise be sized
        // for its heading alone, or for nothing without headers.
        if (col >= first && view.options().showzeros && stored[k] < view.rows()) width = std::max(width, measure("0"));
        widths[k] = width + 4;
    }
    // Replaces the width that the loop gave column 0, which has no numbers. All row headings are
    // measured here, because names of equal length can differ in width.
    if (view.headers() && gridcols > 0) {
        // The heading column holds the row headings.
        int width = 0;
        for (std::int32_t r = 1; r <= view.rows(); ++r) width = std::max(width, measure(view.rowheader(r)));
        widths[0] = width + 4;
    }
    return widths;
}

// ---- properties

std::vector<std::string> propertieslines(const MatrixView& view, const ViewSelection& selection)
{
    if (!selection.any()) return {};
    if (selection.range())
        return {"Rows: " + view.rowlabel(selection.firstrow) + " - " + view.rowlabel(selection.lastrow),
                "Columns: " + view.columnlabel(selection.firstcolumn) + " - " + view.columnlabel(selection.lastcolumn)};
    return {"Row: " + view.rowlabel(selection.firstrow), "Column: " + view.columnlabel(selection.firstcolumn),
            "Value: " + extendedtostr(view.element(selection.firstrow, selection.firstcolumn))};
}
