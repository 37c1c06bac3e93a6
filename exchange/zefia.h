// exchange/zefia.h: the ZEF-IA impact-assessment data set: characterisation factors (one column
// per impact category, one row per environmental flow) and normalisation data (one column per
// total set), as a workbook with the sheets "characterisation factors" and "normalisation
// data" or as tab-delimited text holding one of the two tables. Each table is read and checked
// whole before the project changes; then the categories or total sets are appended, the flows
// matched or appended and the values written.
//
// A row meets the project's flow of its code, or, without a code, of its name, in its compartment
// (whatever its letter case) and unit; by its source number only where unit and compartment
// agree. A row that becomes a flow beside one of its name and compartment in another unit, region
// or code, a second row on one flow (refused alone, the rest read), a category that joins a family
// holding one of its name, and a table of which nothing is read are named in the run's report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ImportRun;
class TExcelFile;
struct ImportOptions;

inline constexpr const char* zefcategoriessheet = "characterisation factors";
inline constexpr const char* zeftotalssheet = "normalisation data";

struct ZefRow {
    std::string name;                  // enclosing quotes removed
    std::string code;                  // after the missing-code rule
    std::int32_t sourcenumber = 0;     // 0 when empty or not a whole number
    std::string compartment;           // quotes removed, "-" for an empty cell
    std::string unit;
    std::vector<std::pair<std::int32_t, float>> values;   // column (from 1) and its non-zero value
    std::size_t line = 0;              // of the text, or row of the sheet
};

struct ZefTable {
    bool totals = false;               // total sets, else categories
    std::vector<std::string> names;
    std::vector<std::string> descriptions;   // one per name, or none
    std::vector<std::string> units;          // categories: one per name, or none
    std::vector<std::string> families;       // categories: one per name, or none
    std::vector<ZefRow> rows;
    std::size_t lines = 0;                   // text: lines of the file
    bool workbook = false;                   // rows are a sheet's, not lines of a text
};

// Why the table gives nothing to read, as the run's report says it; empty when it gives something.
std::string emptyzeftable(const ZefTable& table, const std::string& filename);

// The text table (categories or totals) without touching the project. Raises EImportFailed
// naming the file and line of the first value that does not convert.
ZefTable parsezeftext(std::string_view text, bool totals, const ImportOptions& options, const std::string& filename);
// The table of the selected sheet of a workbook; a failure names the sheet and the row. Numbers
// of the workbook are read in the import's decimal separator, whatever the program's.
ZefTable parsezefsheet(const TExcelFile& workbook, bool totals, const ImportOptions& options,
                       const std::string& filename);

// The readers of the page "&ZEF-IA" within their run. ECannotOpenImport when the file or
// workbook cannot be read, EImportFailed for a malformed table, both before the project changes.
void ImportZEFIATabData(ImportRun& run);
void ImportZEFIAXLSData(ImportRun& run);
// The text reader on a text already read; `filename` names it in messages.
void readzeftext(ImportRun& run, std::string_view text, const std::string& filename);
