// exchange/tabexport.h: the tab-delimited export of one matrix of the project, without a
// window. The table (row descriptions, the chosen data columns and the alternative's column)
// is built once over the project's data or the calculation's system matrices; a file writer
// streams it row by row, and a preview makes each cell only when the grid draws it, so a
// matrix of 20,000 processes costs neither memory nor time in proportion to its cells.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Tnummatrix;
class Tnumvector;
class TabClassCells;

// The "Data" of the page, in the order of its radio buttons.
enum class TabData : std::uint8_t { technology, intervention, process, characterisation };
// The "Options" of the page.
enum class TabOption : std::uint8_t { unallocated, transformed, scaled };

struct TabExportChoice {
    TabData data = TabData::process;
    TabOption option = TabOption::unallocated;
    bool codes = true;
    std::int32_t alternative = 0;   // position in the alternative list: 0 "None", else the item
    std::int32_t selection = 0;     // 0 "All", k the data column k alone
};

// The entries of the selection list after "All". The transformed and scaled options list the
// columns or selected categories of the calculation system, which is dimensioned first when
// it is not.
std::vector<std::string> tabselectionentries(TabData data, TabOption option);

// The active number of alternative item `alternative` in the dimensioned system; 0 when it
// takes no part in the calculation (or for 0).
std::uint32_t activealternative(std::int32_t alternative);

// Whether OK and Preview may run the choice: the scaled option needs an alternative that
// takes part in the calculation (the system is dimensioned to tell).
bool tabexportready(const TabExportChoice& choice);

// Makes the calculation hold what the table reads: for the transformed and scaled options the
// system matrices built (as a solve builds them) and the alternative's final demand; for an
// alternative column beside environmental rows the inventory of that very alternative, which
// is solved first. False when the scaled option's alternative could not be solved: the
// diagnosis was offered and there is nothing to export. Where another option's alternative
// cannot be solved (or takes no part in the calculation), its calculated cells stay empty.
bool preparetabexport(const TabExportChoice& choice);

// The table of a choice over the project and the calculation as they stand (after
// preparetabexport). Row blocks: the economic rows (technology and process matrix), the
// environmental rows (intervention and process matrix) or the characterisation rows.
class TabExportTable {
public:
    enum class Block : std::uint8_t { economic, environmental, characterisation };
    // What a row description column holds.
    enum class Field : std::uint8_t { name, code, third, unit };
    struct Column {
        std::string label;
        std::string name;
        std::string unit;
    };

    explicit TabExportTable(const TabExportChoice& choice);

    const TabExportChoice& choice() const { return m_choice; }
    // Name, code (with codes), class or compartment, unit.
    int descriptioncolumns() const { return m_choice.codes ? 4 : 3; }
    std::vector<Field> descriptionfields() const;
    const std::vector<Column>& columns() const { return m_columns; }
    bool hasalternative() const { return m_alternative; }
    const std::string& alternativename() const { return m_alternativename; }
    // Whether the last data column shown is the last of its list (all columns, or the last
    // one chosen alone).
    bool lastisendoflist() const { return m_first + static_cast<std::int32_t>(m_columns.size()) - 1 == m_listcount; }
    const std::vector<Block>& blocks() const { return m_blocks; }
    std::int32_t rowcount(Block block) const;

    // Row i (from 1) of a block. The class cell of an economic flow carries its kind as the
    // import reads it with either waste box or both: a waste's begins with "waste" and holds a
    // waste string of the settings, a good's does neither (letters of its class change case).
    std::string rowtext(Block block, std::int32_t i, Field field) const;
    // An economic row whose class cell cannot carry its kind for "Contain a waste string": a good
    // whose class holds a waste string no change of letter case hides (one without a letter), a
    // waste where the settings hold no waste string a cell can carry. `text`: label, name, class.
    struct Unmarked {
        bool waste = false;
        std::string text;
    };
    std::vector<Unmarked> unmarked() const;
    // Data cell (i, k), k counting the shown data columns from 1.
    float value(Block block, std::int32_t i, std::int32_t k) const;
    // The cells of row i that are not zero, k ascending.
    void forEachValue(Block block, std::int32_t i, const std::function<void(std::int32_t k, float v)>& f) const;
    // The alternative's cell of row i; nothing where the calculation holds no value for it.
    std::optional<float> alternativevalue(Block block, std::int32_t i) const;

private:
    // Where the values of a block come from: row i of the table is row i of the matrix, or
    // column i when transposed; each value times the scaling factor of its column when scaled.
    struct Source {
        const Tnummatrix* matrix = nullptr;
        bool transposed = false;
        const Tnumvector* scaling = nullptr;
    };
    const Source& source(Block block) const;
    bool calculated() const { return m_choice.option != TabOption::unallocated; }
    // Economic row i's kind (0 a good) and the name of its class.
    std::pair<std::uint8_t, std::string> economicclass(std::int32_t i) const;

    TabExportChoice m_choice;
    std::int32_t m_first = 1;       // the first data column of the matrix shown
    std::int32_t m_listcount = 0;   // the columns (or categories) of the matrix
    std::vector<Column> m_columns;
    bool m_alternative = false;
    std::string m_alternativename;
    std::uint32_t m_active = 0;   // active number of the alternative, 0 none
    std::vector<Block> m_blocks;
    Source m_economic, m_environmental, m_characterisation;
    std::shared_ptr<TabClassCells> m_classcells;   // the class cells, made once per class and kind
};

// The file's bytes: a first line of names and a second of units after one TAB per row
// description column, then the blocks, with the TABs and line ends of the format (see the
// source). Every value is the shortest text that reads back to the same single, zero "0".
void writetabexport(const TabExportTable& table, const std::function<void(std::string_view bytes)>& sink);

// The shortest text that reads back as the same single; "0" for a zero of either sign.
std::string storedtext(float x);

// What the sheet leaves out, as the message after the export says it: the kinds of the flows whose
// class cells cannot carry them (table.unmarked()); and, of the processes an unallocated matrix
// shows, their allocations (the sheet holds amounts only) and the flows of their exchanges cut off
// by hand (the sheet holds no cut-off), which the transformed and scaled matrices have applied;
// and where the sheet has economic rows, the processes that buy from industries, which only the
// rows of the transformed and scaled systems hold. Empty when nothing.
std::string tabexportleftout(const TabExportTable& table);

// Writes the table into `filename` atomically: a file that cannot be written, or that the user
// may not write, is left as it was and "File could not be exported" is shown. A file written
// is followed by tabexportleftout's message, if any. Returns whether it was written.
bool writetabexportfile(const TabExportTable& table, const std::string& filename);

// The preview: the table in a grid of (col, row) cells from 0, made when asked. Row 0 holds
// the headings, rows 1 and 2 the names and units of the data columns, the data rows follow
// labelled "[G/W" n "]" in row order and by their environmental-flow labels; values show
// under the digits setting.
class TabExportPreview {
public:
    explicit TabExportPreview(const TabExportTable& table);
    int cols() const { return m_cols; }
    int rows() const { return static_cast<int>(m_rowmap.size()); }
    std::string cell(int col, int row) const;

private:
    struct RowPlace {
        std::int8_t block = -1;   // index into the table's blocks; -1 a heading or empty row
        std::int32_t index = 0;   // row of the block, from 1
    };
    const TabExportTable& m_table;
    int m_cols = 0;
    std::vector<RowPlace> m_rowmap;
};
