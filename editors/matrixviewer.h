// editors/matrixviewer.h: the matrix viewer without a window. A MatrixView shows one of the
// project's matrices (final demand, technology, intervention, characterisation, totals, category
// totals or weights) as blocks of the data matrices side by side, without copying them: each
// cell is read from its data matrix when it is asked for, and each write goes to the entry it
// stands for. Beside it the rules of the window: addressing of grid cells, the status texts,
// which commands are open, clipboard blocks parsed and checked whole before anything is
// written, and the commands that insert, delete, move and clear.
#pragma once

#include "model/entrytable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Tcountmatrix;
class Tnummatrix;

// The seven views in the order of the View menu.
enum class MatrixViewKind : std::uint8_t {
    finaldemand,
    technology,
    intervention,
    characterisation,
    total,
    categorytotals,
    categoryweights,
};
inline constexpr int matrixviewcount = 7;

// What the cells show: the values, the distribution codes or the uncertainty parameters.
enum class MatrixContent : std::uint8_t { value, distribution, uncertainty };

struct MatrixViewOptions {
    MatrixViewKind kind = MatrixViewKind::technology;
    MatrixContent content = MatrixContent::value;
    bool showzeros = true;
    bool showlabels = true;
    bool shownames = true;
};

// The item behind a row or a column: 'G' economic flow, 'I' industry, 'E' environmental flow,
// 'A', 'P', 'C', 'T', 'F'; its number in its list.
struct ViewItem {
    char kind = ' ';
    std::int32_t index = 0;
};

// The rows and columns of a selection in matrix numbers, first <= last; none when the current
// cell is a heading and nothing is selected.
struct ViewSelection {
    std::int32_t firstrow = 0;
    std::int32_t lastrow = 0;
    std::int32_t firstcolumn = 0;
    std::int32_t lastcolumn = 0;
    bool any() const { return firstrow > 0 && firstcolumn > 0; }
    bool range() const { return any() && (lastrow > firstrow || lastcolumn > firstcolumn); }
    std::int32_t rows() const { return any() ? lastrow - firstrow + 1 : 0; }
    std::int32_t columns() const { return any() ? lastcolumn - firstcolumn + 1 : 0; }
};

class MatrixView {
public:
    // The counts of the lists are taken now; a view is made again after the lists change.
    explicit MatrixView(const MatrixViewOptions& options);

    const MatrixViewOptions& options() const { return m_options; }
    std::int32_t rows() const { return m_rows; }
    std::int32_t columns() const { return m_columns; }
    // Heading row and column shown: labels, names or both.
    bool headers() const { return m_options.showlabels || m_options.shownames; }
    // The cells the view never writes: totals and the family views.
    bool writable() const;

    // --- grid cells and matrix elements. With headers grid cell (col, row) is element (row,
    // col); without them element (row + 1, col + 1).
    int gridrows() const { return m_rows + (headers() ? 1 : 0); }
    int gridcols() const { return m_columns + (headers() ? 1 : 0); }
    // The matrix row (column) of a grid row (column); 0 for a heading or a line outside.
    std::int32_t matrixrow(int gridrow) const;
    std::int32_t matrixcolumn(int gridcol) const;
    int gridrow(std::int32_t row) const { return headers() ? row : row - 1; }
    int gridcol(std::int32_t column) const { return headers() ? column : column - 1; }

    ViewItem rowitem(std::int32_t row) const;
    ViewItem columnitem(std::int32_t column) const;
    // The heading texts by Show labels and Show names; the item label of every line.
    std::string rowheader(std::int32_t row) const;
    std::string columnheader(std::int32_t column) const;
    std::string rowlabel(std::int32_t row) const;
    std::string columnlabel(std::int32_t column) const;

    // The element as stored (distribution codes as numbers); 0 outside the view.
    long double element(std::int32_t row, std::int32_t column) const;
    // extendedtostr of the element; empty for 0 unless Show zeros.
    std::string elementtext(std::int32_t row, std::int32_t column) const;
    // A grid cell as shown: headings, then elements.
    std::string gridcell(int col, int row) const;

    // The entry behind an element of the first five views; none in the family views.
    std::optional<EntryAddress> entryat(std::int32_t row, std::int32_t column) const;

    // Why a number cannot be written into this view's cells; empty when it can. Numbers are
    // finite; distribution codes 0..4; parameters not below 0.
    std::string refusal(long double x) const;
    // Writes one element into its data matrix, the value with the allocation upkeep of the
    // entry table. EInvalidArgument with the refusal for a number the view takes not, or for a
    // view that is not writable; ERangeError outside the view. Neither invalidates nor marks.
    void write(std::int32_t row, std::int32_t column, long double x) const;

    // Every stored element of the content shown inside the selection, as (row, column, value);
    // visits only the entries the data matrices hold, block by block.
    void visitstored(const ViewSelection& within,
                     const std::function<void(std::int32_t row, std::int32_t column, long double x)>& f) const;
    // The items whose invalidatecalculation a write into the selection needs ('A', 'P', ...).
    std::vector<char> writtenitems(const ViewSelection& within) const;

    // One block of the view: a data matrix of the content shown over a range of rows and
    // columns (public for the visits of the helpers of this file).
    struct Block {
        std::int32_t firstrow = 0;   // the block's rows are firstrow + 1 .. firstrow + rows
        std::int32_t rows = 0;
        std::int32_t firstcolumn = 0;
        std::int32_t columns = 0;
        char item = ' ';              // the entry pair of the block; ' ' in the family views
        char rowkind = ' ';
        bool itemrows = false;        // the item is the view's row (characterisation factors)
        const Tnummatrix* values = nullptr;     // the content shown, one of the two
        const Tcountmatrix* codes = nullptr;
    };
    const std::vector<Block>& blocks() const { return m_blocks; }

private:
    const Block* blockat(std::int32_t row, std::int32_t column) const;
    void addblock(std::int32_t firstrow, std::int32_t rows, std::int32_t firstcolumn, std::int32_t columns, char item,
                  char rowkind, const Tnummatrix* value, const Tcountmatrix* distr, const Tnummatrix* unc);

    MatrixViewOptions m_options;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_rowsplit = 0;      // rows up to here are economic flows (final demand, technology)
    std::int32_t m_columnsplit = 0;   // columns up to here are processes (technology, intervention)
    std::vector<Block> m_blocks;
};

// --- captions

// "[&A] Technology matrix (7*5)" and its sisters, with the counts of the lists now.
std::string viewmenucaption(MatrixViewKind kind);
// "Matrix viewer (technology matrix)".
std::string viewwindowcaption(MatrixViewKind kind);

// --- status bar

// "1 row", "3 rows": the count and the noun, with an "s" unless the count is 1.
std::string countpaneltext(std::int64_t n, const std::string& noun);

// The clipboard as the status routine reads it, once per change of the clipboard.
struct ClipboardInfo {
    int rows = 0;            // lines before the first empty line
    int columns = 0;         // tab fields of the first line
    std::string firstline;   // the text as a single field
};
// From the clipboard now (the toolkit's counts).
ClipboardInfo readclipboardinfo();
// "Matrix of size 3*2 on clipboard", "Text 'abc' on clipboard" or "No text on clipboard".
std::string clipboardpaneltext(const ClipboardInfo& clipboard);

// Which commands the Edit menu offers for the selection, and the status panels 2 to 4.
struct ViewerCommands {
    bool copy = false;
    bool clear = false;
    bool paste = false;
    bool editvalue = false;
    bool insertrow = false;
    bool insertcolumn = false;
    bool deleterow = false;
    bool deletecolumn = false;
    bool moverowup = false;
    bool editrowname = false;
    bool editcolumnname = false;
    std::int32_t selectedrows = 0;
    std::int32_t selectedcolumns = 0;
    std::string clipboardtext;   // panel 4, with " (compatible)" or " (incompatible)" while a cell is current
};
// `current` is the current cell's matrix row and column (0 on a heading).
ViewerCommands viewercommands(const MatrixView& view, const ViewSelection& selection, std::int32_t currentrow,
                              std::int32_t currentcolumn, const ClipboardInfo& clipboard);

// --- clipboard blocks

// The clipboard text as a block of rows x columns numbers for this view, row by row, checked
// whole: the first `rows` lines each hold exactly `columns` tab fields (a trailing tab adds
// none), each a number the view takes. EConvertError for a field that is no number,
// EInvalidArgument naming the line for a line of another length or a number the view refuses.
std::vector<long double> parsepasteblock(const MatrixView& view, const std::string& text, std::int32_t rows,
                                         std::int32_t columns);
// The text of a selection: a range one line per row, elements in 18 digits joined by tabs,
// lines ending in CR LF; a single element in 7 digits. Built row by row, never as a copy of the
// matrix.
std::string copytext(const MatrixView& view, const ViewSelection& selection);
// Lines of the grid as shown (headings included), tab-joined, for a print that streams.
void visitgridlines(const MatrixView& view, const std::function<void(const std::string& line)>& f);

// --- writes. Each checks everything before the first write, invalidates the items it wrote
// to and marks the project modified when it wrote anything.

// Writes one element.
void writeelement(const MatrixView& view, std::int32_t row, std::int32_t column, long double x);
// Writes a block (row by row) whose top left element is (row, column).
void writeblock(const MatrixView& view, std::int32_t row, std::int32_t column, std::int32_t rows,
                std::int32_t columns, const std::vector<long double>& values);
// Writes 0 into every element of the selection that holds something; returns how many.
std::int64_t clearselection(const MatrixView& view, const ViewSelection& selection);

// --- rows and columns behind the view. Each returns false when the view has no such command.

// The insert of a row at the current row (0: none known), or of a column.
bool insertrow(const MatrixView& view, std::int32_t row);
bool insertcolumn(const MatrixView& view, std::int32_t column);
// The question before deleting: "Delete 3?" for a range, "Delete [G2]?" for one line.
std::string deletequestion(const MatrixView& view, std::int32_t first, std::int32_t count, bool rows);
// n deletions at the first row (final demand view) or column (technology view), each of the
// economic flow (process) or industry that stands there at that moment.
bool deleterows(const MatrixView& view, std::int32_t first, std::int32_t count);
bool deletecolumns(const MatrixView& view, std::int32_t first, std::int32_t count);
// Each row first..last one place up within its block (final demand view); the first line of a
// block refuses with the list's range error, which ends the move there.
bool moverowsup(const MatrixView& view, std::int32_t first, std::int32_t last);

// What "Edit row name" and "Edit column name" open: the flow edit dialog ('G', 'E') or the item
// editor on an item ('A', 'P', 'I', 'C', 'T'); kind ' ' for nothing.
ViewItem rownametarget(const MatrixView& view, std::int32_t row);
ViewItem columnnametarget(const MatrixView& view, std::int32_t column);

// --- column widths

// Auto width: per grid column the widest heading or shown element plus 4 pixels, the elements
// measured only where the data matrices store one (a column with zeros shown also measures
// "0"). `measure` gives a text's width in pixels.
std::vector<int> autocolumnwidths(const MatrixView& view, const std::function<int(const std::string&)>& measure);

// --- properties

std::vector<std::string> propertieslines(const MatrixView& view, const ViewSelection& selection);
