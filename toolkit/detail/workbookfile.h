// toolkit/detail/workbookfile.h: what the spreadsheet reader decides in the program's own
// process, before and after a library parses a workbook in a child process (toolkit/
// detail/childprocess.h). The kind of a file comes from its leading bytes, an archive is
// screened before any library sees it, and the cells come back from the child as bytes that
// are decoded here with every count checked. None of it trusts the file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

// Told by the leading bytes: a zip archive (.xlsx, .ods), an OLE compound file (.xls), an
// XML spreadsheet (Excel 2003 XML); anything else is no workbook.
enum class Kind : std::uint8_t { none, zip, compound, xml };
Kind kindof(std::string_view bytes);

// What an archive holds, once its directory has passed the screening.
enum class ArchiveFormat : std::uint8_t { xlsx, ods };
struct Archive {
    ArchiveFormat format = ArchiveFormat::xlsx;
    std::uint64_t unpacked = 0;   // the sum of the declared sizes of its members
};
// The screening of a zip archive, in memory, before anything is unpacked: the directory
// must lie inside the file and agree with the members' own headers; members are stored or
// deflated; no ZIP64; no member declares more than deflate can make of its packed size; and
// the declared sizes together stay under `unpackedceiling(bytes.size())`. nullopt for an
// archive that fails any of these or that is neither an .xlsx nor an .ods workbook.
std::optional<Archive> screenarchive(std::string_view bytes);
std::uint64_t unpackedceiling(std::uint64_t filesize);

// An XML file is read only when it declares the spreadsheet namespace of Excel's XML format
// near its start.
bool isxmlspreadsheet(std::string_view bytes);

// Cells as a parse leaves them: a number stays a number until it is read, so that its text
// follows the decimal separator in force then.
struct Cell {
    bool number = false;
    double value = 0;
    std::string text;
};

using CellKey = std::uint64_t;   // row << 20 | column, both from 0
constexpr int maxcolumns = 1 << 20;
constexpr CellKey cellkey(int row, int column)
{
    return (static_cast<CellKey>(row) << 20) | static_cast<CellKey>(column);
}

struct Sheet {
    std::string name;
    std::map<CellKey, Cell> cells;
    int lastcolumn = -1;   // of the cells ever put with a value; -1 for none

    // An empty text removes the cell; rows and columns outside the sheet are ignored.
    void put(int row, int column, Cell cell);
};

// A range of merged cells, rows and columns from 0, first to last inclusive.
struct MergedRange {
    int firstrow = 0;
    int firstcolumn = 0;
    int lastrow = 0;
    int lastcolumn = 0;
};
// Most cells the merged ranges of one workbook may give a value: ranges are clipped to the rows
// and columns that hold values, so only a file made to exhaust memory comes near it.
constexpr std::uint64_t mergedcellbudget = std::uint64_t{1} << 22;
// A merged range's value belongs to every cell it covers, as a spreadsheet shows it, though the
// file holds it in the range's first cell alone: each other cell of the range, up to the sheet's
// last row and column that hold a value, takes the first cell's value (a range whose first cell
// is empty gives nothing). Counts the cells given against `budget`; false, with the sheet partly
// filled, when the ranges would give more.
bool spreadmerged(Sheet& sheet, const std::vector<MergedRange>& ranges, std::uint64_t& budget);

struct Book {
    std::vector<Sheet> sheets;
};

// The bytes a child sends back, and their reading in the parent. decode gives nullopt for
// bytes that do not hold exactly one well-formed book.
std::string encode(const Book& book);
std::optional<Book> decode(std::string_view bytes);

}  // namespace workbook
