// exchange/tabsheet.h: the tab-delimited import sheet: the items of one kind (alternatives,
// processes, categories, totals or industries) as columns, the flows as rows. The sheet is
// read and checked whole before the project changes, so a cell that does not convert leaves
// the project as it was; then its items, flows and values are added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GridData;
class ImportRun;
struct ImportOptions;

// A row of a section, its cells as the rules left them.
struct SheetRow {
    std::string name;                  // enclosing quotes removed when the options ask
    std::string code;                  // after the missing-code rule
    std::string third;                 // class, compartment or stage; "-" for an empty cell
    std::string unit;                  // "-" for an empty cell
    bool thirdgiven = false;           // the third cell was not empty: an economic row without a code
                                       // matches only a flow of that class
    bool unitgiven = false;            // the unit cell was not empty: a flow row matches only that unit
    std::int32_t sourcenumber = 0;     // of a code "<EI-ID-n>", when the rows are matched
    std::vector<std::pair<std::int32_t, float>> values;   // item (from 1) and its non-zero value
    std::size_t line = 0;
};

struct ParsedSheet {
    std::vector<std::string> items;        // line 1 from cell 5 up to the first empty cell
    std::vector<std::string> attributes;   // line 2, one per item; empty when nothing follows cell 4
    std::vector<std::vector<SheetRow>> sections;
    std::size_t lines = 0;
};

// How many sections a kind of sheet has (1 or 2).
int sectioncount(int kind);

// Reads the sheet's text without touching the project. `matched`: the flow rows will be
// matched by their codes, so "<EI-ID-" codes must carry a number. Raises EImportFailed
// naming the file and line of the first cell that does not convert, and for a file whose
// line 1 names no item: no sheet at all (an XML file chosen on the wrong page).
ParsedSheet parsesheet(std::string_view text, int kind, bool matched, const ImportOptions& options,
                       const std::string& filename);

// The reader of the page "&Tab-delimited" within its run: reads the file named on the page
// into the project with the page's and the run's options. Raises ECannotOpenImport when the
// file cannot be read and EImportFailed for a malformed sheet, both before the project changes.
void ImportTabDelimitedData(ImportRun& run);

// The same on the text of a sheet already read; `filename` names it in messages.
void readtabsheettext(ImportRun& run, std::string_view text, const std::string& filename);

// The sample sheet of a kind, as the "Sample ..." window shows it (no fixed row or column).
GridData samplesheet(int kind);
// The sample sheet as tab-delimited lines.
std::vector<std::string> samplesheetlines(int kind);
