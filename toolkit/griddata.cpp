/*
 * Keeps a grid as plain data, with no widget involved, and supplies the operations that format,
 * sort, search and fill it. Cell texts lie in one row-major vector that is reached through a
 * bounds-checked accessor, so a wrong index raises ERangeError. Sorting first turns the cells of
 * the key line into numbers or strings, derives a stable order from them, and then moves whole
 * rows or columns in one pass. Number reading follows the shared DecimalSeparator, so the same
 * cell can sort differently after that setting changes. Column classification, width sharing,
 * status panel lookup and GUID text stand beside this as independent helpers.
 */
#include "toolkit/griddata.h"

#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "toolkit/globals.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

// Texts inside both the old and the new bounds keep their column and row; the rest are dropped or
// start empty.
void GridCells::resize(int cols, int rows)
{
    if (cols < 0 || rows < 0) throw ERangeError();
    if (cols == m_cols && rows == m_rows) return;
    std::vector<std::string> text(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    // The counts change only after this loop, because at() still has to compute its offsets with
    // the old column count.
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            text[static_cast<std::size_t>(r) * cols + c] = std::move(at(c, r));
    m_text = std::move(text);
    m_cols = cols;
    m_rows = rows;
}

std::string& GridCells::at(int col, int row)
{
    // Casting const away is sound here since this overload runs only on a non-const object; the
    // bounds check stays in one place.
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

// Widths are stored only up to the highest column ever set, so a column past the end of ColWidths
// answers with the default.
int GridData::colwidth(int col) const
{
    return col >= 0 && col < static_cast<int>(ColWidths.size()) ? ColWidths[col] : DefaultColWidth;
}

void GridData::setcolwidth(int col, int width)
{
    if (col < 0 || col >= ColCount()) throw ERangeError();
    // Growing the list fixes the skipped columns at the present default; a later change of
    // DefaultColWidth no longer reaches them.
    if (col >= static_cast<int>(ColWidths.size())) ColWidths.resize(col + 1, DefaultColWidth);
    ColWidths[col] = width;
}

namespace {

int measuretext(const TextMeasure& measure, const std::string& text)
{
    if (measure) return measure(text);
    // Characters, not bytes: continuation bytes of UTF-8 add no width.
    return 7 * static_cast<int>(std::count_if(text.begin(), text.end(), [](unsigned char c) {
               // Without a measure each character counts 7 pixels: "né" is three bytes but two
               // characters, so 14.
               return (c & 0xC0) != 0x80;
           }));
}

// The run time's text-to-float reading of a cell: blanks around, sign, digits with the
// current decimal separator, exponent. Anything else is 0, as the sort counts it.
double cellnumber(const std::string& cell)
{
    const auto first = cell.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    std::string text = cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    // With "," as separator, "1,5" reads as 1.5 while "1.5" counts as 0, because from_chars knows
    // only the point and would otherwise accept both.
    if (DecimalSeparator != '.') {
        if (text.find('.') != std::string::npos) return 0;
        std::replace(text.begin(), text.end(), DecimalSeparator, '.');
    }
    // from_chars accepts no leading plus, so it is taken off first.
    if (text.front() == '+') text.erase(0, 1);
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) ||
                          text.front() == '-' || text.front() == '.'))
        return 0;  // from_chars would read "inf" and "nan"
    double x = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    // The whole text must be consumed, so "12 kg" is 0, as is an out-of-range "1e999". The finite
    // check also stops "-inf" and "-nan", which pass the first-character test; a NaN key would
    // break the ordering stable_sort relies on.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(x)) return 0;
    return x;
}

// Changes only a to z, so the bytes of multi-byte UTF-8 characters stay intact, and "é" and "É"
// remain different.
std::string uppercaseascii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The new order of the lines first..count-1 under the sort's comparison, stable.
template <class Key>
std::vector<int> sortedorder(const std::vector<Key>& keys, int first, bool descending)
{
    // Entry i of the result is the old line that moves to position first + i.
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = first + static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key& ka = keys[a - first];
        const Key& kb = keys[b - first];
        // Descending swaps the operands instead of reversing the result, so lines with equal keys
        // keep their original order in both directions.
        return descending ? kb < ka : ka < kb;
    });
    return order;
}

}  // namespace

void GridCells::reorder(const std::vector<int>& order, int first, bool rows)
{
    std::vector<std::string> text(m_text.size());
    const int lines = rows ? m_rows : m_cols;
    for (int line = 0; line < lines; ++line) {
        const int inside = line - first;
        // Lines before first or past the order, such as header lines, stay where they are.
        const int from = inside >= 0 && inside < static_cast<int>(order.size()) ? order[inside] : line;
        for (int k = 0; k < (rows ? m_cols : m_rows); ++k)
            text[rows ? static_cast<std::size_t>(line) * m_cols + k : static_cast<std::size_t>(k) * m_cols + line] =
                std::move(rows ? at(k, from) : at(from, k));
    }
    m_text = std::move(text);
}

// A grid with nothing beyond its header is disabled and greyed; otherwise it is enabled and gets
// its fixed lines back, so the call can be repeated whenever the contents change.
void formatgrid(GridData& grid, int flags, const TextMeasure& measure)
{
    const bool fixedrow = (flags & gridflag::nofixedrow) == 0;
    const bool fixedcol = (flags & gridflag::nofixedcol) == 0;
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    const auto nodata = [&grid] {
        grid.Enabled = false;
        grid.Color = GridColor::buttonface;
    };
    if (rows <= 1 && cols <= 1 && fixedrow && fixedcol) {
        nodata();
        grid.FixedRows = 0;
        grid.FixedCols = 0;
    } else if (rows <= 1 && fixedrow) {
        nodata();  // a header row only
        grid.FixedRows = 0;
    } else if (cols <= 1 && fixedcol) {
        nodata();  // a header column only
        grid.FixedCols = 0;
    } else {
        if (flags & gridflag::fitwidths) {
            for (int c = 0; c < cols; ++c) {
                int widest = 0;
                for (int r = 0; r < rows; ++r)
                    widest = std::max(widest, measuretext(measure, grid.Cells(c, r)));
                // Header cells count towards the widest text, and 4 pixels are added: a widest
                // cell of 35 gives a column of 39.
                grid.setcolwidth(c, widest + 4);
            }
        }
        grid.Enabled = true;
        grid.Color = GridColor::window;
        grid.FixedRows = fixedrow ? 1 : 0;
        grid.FixedCols = fixedcol ? 1 : 0;
    }
    // A string grid keeps at least one scrolling row and column.
    grid.FixedRows = std::max(0, std::min(grid.FixedRows, rows - 1));
    // The header-only branches leave the other fixed count as it was, so both are limited here.
    // With no rows at all, rows - 1 is -1 and the outer max brings the count back to 0.
    grid.FixedCols = std::max(0, std::min(grid.FixedCols, cols - 1));
}

namespace {

bool isitemlabel(const std::string& text)
{
    // "[" kind letter, an optional minus, digits, an optional suffix letter, "]"
    std::size_t i = 1;
    // The shortest label is four characters, such as "[A1]"; this length check also keeps the
    // fixed indexes below in range.
    if (text.size() < 4 || text.front() != '[' || text.back() != ']' || !std::isupper(static_cast<unsigned char>(text[1])))
        return false;
    ++i;
    if (text[i] == '-') ++i;
    const std::size_t digitsstart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == digitsstart) return false;
    // The closing bracket is no digit, so the digit loop has stopped at it or earlier and text[i]
    // exists. "[A-12b]" passes, "[A-]" fails for want of digits.
    if (std::islower(static_cast<unsigned char>(text[i]))) ++i;
    return i == text.size() - 1;
}

// The syntax of a number text of any size: sign, digits with one separator, exponent.
bool isnumbertext(const std::string& text)
{
    if (text == "undefined" || text == "+" || text == "-") return true;
    std::size_t i = 0;
    const auto digitsrun = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t mantissa = digitsrun();
    if (i < text.size() && (text[i] == '.' || text[i] == DecimalSeparator)) {
        ++i;
        mantissa += digitsrun();
    }
    // Digits on both sides of the separator are added up, so "5." and ".5" pass and a lone "."
    // does not.
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (digitsrun() == 0) return false;
    }
    return i == text.size();
}

// A number tested for significance: the number, a blank and one to three stars ("0.004 **").
// It belongs to a column of numbers; the cell itself stays text where it is written out.
bool isstarrednumber(const std::string& text)
{
    const std::size_t blank = text.rfind(' ');
    // One to three characters must follow the last blank: in "0.004 **" the blank is at 5 of 8,
    // which leaves two.
    if (blank == std::string::npos || blank + 1 == text.size() || text.size() - blank - 1 > 3) return false;
    if (text.find_first_not_of('*', blank + 1) != std::string::npos) return false;
    return isnumbertext(text.substr(0, blank));
}

}  // namespace

// A "Unit" header decides at once; otherwise each non-empty body cell can rule out label or
// number, and the scan stops when both are out. A column that is empty or holds only "-" and
// "undefined" ends as text.
ColumnKind columnkind(int rows, int fixedrows, const std::function<std::string(int row)>& cell)
{
    for (int r = 0; r < std::min(fixedrows, rows); ++r)
        if (cell(r) == "Unit") return ColumnKind::unit;
    bool labels = true;
    bool numbers = true;
    bool anylabel = false;
    bool anynumber = false;
    for (int r = std::max(fixedrows, 0); r < rows && (labels || numbers); ++r) {
        const std::string text = cell(r);
        if (text.empty()) continue;
        const bool label = isitemlabel(text);
        anylabel = anylabel || label;
        labels = labels && (label || text == "-");
        numbers = numbers && (isnumbertext(text) || isstarrednumber(text));
        // "-" also stands for a row of several items, "undefined" for a number that has none
        anynumber = anynumber || (text != "-" && text != "undefined");
    }
    if (labels && anylabel) return ColumnKind::label;
    return numbers && anynumber ? ColumnKind::number : ColumnKind::text;
}

// Own widths 100, 40 and 60 with least widths of 20 and 151 available: all together need 200, so
// the common width becomes 55, giving 55, 40 and 55, and the remaining pixel goes to the spare
// column.
std::vector<int> sharecolumnwidths(const std::vector<ColumnSpan>& columns, int available, int spare)
{
    // A column at a common width: its own width below it, and never narrower than its least.
    const auto at = [](const ColumnSpan& c, int level) {
        return std::max(std::min(c.least, c.own), std::min(c.own, level));
    };
    const auto total = [&columns, &at](int level) {
        long long sum = 0;
        for (const ColumnSpan& c : columns) sum += at(c, level);
        return sum;
    };
    int widest = 0;
    for (const ColumnSpan& c : columns) widest = std::max(widest, c.own);
    // Their own widths when they fit, or when not even their least widths would; else the
    // widest common width at which all fit.
    int level = widest;
    if (total(widest) > available && total(0) <= available) {
        int low = 0;
        while (low < level) {
            // Rounding up is needed for the search to end: with low = 54 and level = 55, rounding
            // down would give 54 again and again.
            const int mid = low + (level - low + 1) / 2;
            if (total(mid) <= available)
                low = mid;
            else
                level = mid - 1;
        }
    }
    std::vector<int> widths;
    for (const ColumnSpan& c : columns) widths.push_back(at(c, level));
    // The room left, also the pixels a common width leaves, goes to the name column.
    const long long left = available - total(level);
    // A spare index outside the list means no column takes the rest, and a negative rest, when
    // even the least widths are too wide, changes nothing.
    if (spare >= 0 && static_cast<std::size_t>(spare) < widths.size() && left > 0)
        widths[static_cast<std::size_t>(spare)] += static_cast<int>(left);
    return widths;
}

// The index names the key column when rows are sorted and the key row when columns are sorted.
// Fixed lines stay in place, and the selected Row and Col are not moved along with their texts.
void sortgrid(GridData& grid, int index, int flags)
{
    const bool bycolumns = (flags & sortflag::columns) != 0;
    const int keycount = bycolumns ? grid.RowCount() : grid.ColCount();
    if (index < 0 || index >= keycount) throw ERangeError();
    const int first = bycolumns ? grid.FixedCols : grid.FixedRows;
    const int last = bycolumns ? grid.ColCount() : grid.RowCount();
    if (last - first < 2) return;
    const bool descending = (flags & sortflag::descending) != 0;
    const bool folded = (flags & sortflag::ignorecase) != 0;
    const auto key = [&](int line) -> const std::string& {
        return bycolumns ? grid.Cells(line, index) : grid.Cells(index, line);
    };
    std::vector<int> order;
    if (flags & sortflag::numeric) {
        std::vector<double> keys;
        for (int line = first; line < last; ++line) {
            const double x = cellnumber(key(line));
            // In a numeric sort the ignorecase flag means comparing by absolute value, so -5 comes
            // after 3.
            keys.push_back(folded ? std::fabs(x) : x);
        }
        order = sortedorder(keys, first, descending);
    } else {
        std::vector<std::string> keys;
        for (int line = first; line < last; ++line)
            keys.push_back(folded ? uppercaseascii(key(line)) : key(line));
        order = sortedorder(keys, first, descending);  // byte order: character codes
    }
    if (bycolumns)
        grid.Cells.reordercols(order, first);
    else
        grid.Cells.reorderrows(order, first);
}

// Selects the first matching row and returns true; without a match Row stays unchanged. Row 0 is
// never searched, whatever FixedRows says, and the search does not wrap round at either end.
bool findingrid(GridData& grid, const std::string& text, int flags)
{
    const bool casesensitive = (flags & findflag::casesensitive) != 0;
    const std::string wanted = casesensitive ? text : uppercaseascii(text);
    const auto matches = [&](const std::string& cell) {
        return (casesensitive ? cell : uppercaseascii(cell)).find(wanted) != std::string::npos;
    };
    const auto rowmatches = [&](int row) {
        // Without row selection only the current column is searched, and a Col outside the grid
        // finds nothing.
        if (!grid.RowSelect)
            return grid.Col >= 0 && grid.Col < grid.ColCount() && matches(grid.Cells(grid.Col, row));
        for (int c = 0; c < grid.ColCount(); ++c)
            if (matches(grid.Cells(c, row))) return true;
        return false;
    };
    const bool whole = (flags & findflag::wholegrid) != 0;
    const int last = grid.RowCount() - 1;
    if (flags & findflag::upwards) {
        // Starting next to the current row lets a repeated call move on to the next match instead
        // of finding the same one.
        for (int r = std::min(whole ? last : grid.Row - 1, last); r >= 1; --r)
            if (rowmatches(r)) return grid.Row = r, true;
    } else {
        for (int r = std::max(whole ? 1 : grid.Row + 1, 1); r <= last; ++r)
            if (rowmatches(r)) return grid.Row = r, true;
    }
    return false;
}

// Matrix indexes start at 1 and grid row 0 and column 0 hold the numbering, so entry (r, c) lands
// in Cells[c][r] without a shift. The grid is replaced as a whole, including its widths and
// selection.
void strmatrixtogrid(const Tstrmatrix& matrix, GridData& grid)
{
    const int rows = static_cast<int>(matrix.usedrows);
    const int cols = static_cast<int>(matrix.usedcolumns);
    GridData result(cols + 1, rows + 1);
    result.DefaultColWidth = 50;
    // An empty matrix leaves a single cell, which must not be fixed.
    result.FixedRows = rows > 0 ? 1 : 0;
    result.FixedCols = cols > 0 ? 1 : 0;
    for (int c = 1; c <= cols; ++c) result.Cells[c][0] = std::to_string(c);
    for (int r = 1; r <= rows; ++r) result.Cells[0][r] = std::to_string(r);
    if (!matrix.defaultelement.empty())
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) result.Cells[c][r] = matrix.defaultelement;
    // Only the stored entries: the other cells hold the default.
    matrix.forEachEntry([&result](std::uint32_t r, std::uint32_t c, const std::string& text) {
        result.Cells[static_cast<int>(c)][static_cast<int>(r)] = text;
    });
    // The result is built apart and moved in last, so an exception on the way leaves the caller's
    // grid as it was.
    grid = std::move(result);
}

// Widths add up to right edges: with {50, 80}, x = 49 is panel 0 and x = 50 is panel 1. Anything
// further right belongs to the last panel.
int statuspanelat(int x, int y, int height, bool topOrBottom, const std::vector<int>& widths)
{
    if (!topOrBottom || y <= 0 || y >= height || widths.empty()) return -1;
    int right = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        right += widths[i];
        if (x < right) return static_cast<int>(i);
    }
    return static_cast<int>(widths.size()) - 1;
}

// Writes the bytes in storage order as upper-case hex, grouped 8-4-4-4-12; the null GUID becomes
// an empty text.
std::string guidtostr(const Guid& guid)
{
    if (isnullguid(guid)) return {};
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[guid.bytes[i] >> 4];
        text += hex[guid.bytes[i] & 15];
    }
    return text;
}

// Accepts exactly the 36-character form in either case, without braces, and raises EConvertError
// for anything else except an empty text, which gives a default Guid.
Guid strtoguid(const std::string& text)
{
    Guid guid;
    if (text.empty()) return guid;
    const auto fail = [&text] { return EConvertError("'" + text + "' is not a valid GUID value"); };
    if (text.size() != 36) throw fail();
    int byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') throw fail();
            ++i;
            continue;
        }
        const auto digit = [&](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            throw fail();
        };
        // Each group between hyphens has an even number of digits, so a pair never straddles a
        // hyphen position; i + 1 stays within the 36 characters and exactly 16 bytes are written.
        guid.bytes[byte++] = static_cast<unsigned char>(digit(text[i]) * 16 + digit(text[i + 1]));
        i += 2;
    }
    return guid;
}

Guid newguid()
{
    Guid guid;
    std::random_device device;
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t r = device();
        for (int k = 0; k < 4; ++k) guid.bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    // Only the upper four bits are replaced: 0xE7 becomes 0x47. This byte is therefore never zero,
    // so a new GUID cannot equal the null one.
    guid.bytes[6] = static_cast<unsigned char>((guid.bytes[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10, so this byte's first hex digit is 8, 9, A or B.
    guid.bytes[8] = static_cast<unsigned char>((guid.bytes[8] & 0x3F) | 0x80);  // variant
    return guid;
}

Guid nullguid() { return Guid{}; }

bool isnullguid(const Guid& guid) { return guid == Guid{}; }
