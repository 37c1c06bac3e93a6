// toolkit/excelfile.h: spreadsheet workbooks read and written without an office program.
// `TExcelFile` reads a workbook (.xlsx, .ods and Excel's XML through liborcus, .xls through
// libfreexl) as the importers want it: sheet names, cell texts and tab-joined rows. The file
// may come from anywhere: its kind is told by its leading bytes, an archive is screened
// before it is unpacked, and the library parses it in a child process with limits on memory
// and time (toolkit/detail/childprocess.h), so that no file can take the program down.
// `OutputWorkbook` is the workbook the output dialog fills, one sheet per output, written
// through libxlsxwriter. Neither runs a macro, a formula or another program.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace workbook {
struct Book;
}

class TExcelFile {
public:
    // Opens the workbook, lists its worksheets in order and selects the first. The kind of
    // workbook is told by its content, not its name. Raises EFileError "Can not open file"
    // when the file is missing, larger than 256 MB, not a workbook these readers understand,
    // damaged, or more than its parse may take in memory or time.
    explicit TExcelFile(const std::string& filename);
    ~TExcelFile();
    TExcelFile(const TExcelFile&) = delete;
    TExcelFile& operator=(const TExcelFile&) = delete;

    const std::vector<std::string>& sheetnames() const { return m_sheetnames; }
    // Selects the first sheet named exactly `name` (letter case counts). Raises EFileError
    // "Sheet \"" + name + "\" not found" when none is, leaving the selection as it was.
    void selectsheet(const std::string& name);
    // Number of the selected sheet, from 1.
    int sheet() const { return m_sheet; }

    // The column (from 1) of the last used cell of the whole selected sheet; 1 for an empty
    // sheet, as a spreadsheet's last cell is A1 then.
    int lastcolumn() const;
    // The value of a cell (row and column from 1) of the selected sheet as text: text as it
    // stands, a number in the general format with 15 significant digits and the decimal
    // separator of the number texts, "True" or "False", an error by its name ("#DIV/0!"),
    // and an empty cell or one beyond the used range as "". A formula gives the result the
    // file holds for it. Raises ERangeError for a row or column below 1.
    std::string cell(int row, int column) const;
    // For columns 1 to lastcolumn: a tab, then the cell's text. The text therefore begins
    // with a tab.
    std::string rowtext(int row) const;

private:
    std::unique_ptr<workbook::Book> m_book;
    std::vector<std::string> m_sheetnames;
    int m_sheet = 1;
};

// The workbook of the output dialog's spreadsheet destination for one run of the program.
// Each output adds one sheet; save() writes all sheets so far as one .xlsx file.
class OutputWorkbook {
public:
    // Lines are cut into tab fields, one cell each: a trailing tab adds no cell and an empty
    // line gives one empty cell. A field that is a number under `separator` becomes a
    // number cell, unless `textfields` (by line, then field; OutputText::textfields) keeps it
    // text or it is a name like a number ("0012", namelikenumber); every other field a text
    // cell, so that "=", "+", "-" or "@" at its start never makes a formula.
    void addtextsheet(const std::string& name, const std::vector<std::string>& lines, char separator,
                      const std::vector<std::vector<bool>>& textfields = {});
    // A sheet showing one picture (PNG or JPEG bytes) at its top left corner.
    void addpicturesheet(const std::string& name, std::string picture);

    int sheetcount() const { return static_cast<int>(m_sheets.size()); }

    // Writes the whole workbook under `filename`, replacing the file only when complete.
    // Raises EFileError with libxlsxwriter's reason when a sheet or cell cannot be written
    // (a name Excel refuses, a text or table too large for a sheet) or the file cannot be.
    void save(const std::string& filename) const;

private:
    struct Cell {
        bool number = false;
        double value = 0;
        std::string text;
    };
    struct Sheet {
        std::string name;
        std::vector<std::vector<Cell>> rows;
        std::string picture;
    };
    std::vector<Sheet> m_sheets;
};
