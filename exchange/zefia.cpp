#include "exchange/zefia.h"

#include "exchange/detail/importhelpers.h"
#include "exchange/importfiles.h"
#include "exchange/importoptions.h"
#include "exchange/importrun.h"
#include "model/categories.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/excelfile.h"
#include "toolkit/fields.h"
#include "toolkit/fileio.h"
#include "toolkit/globals.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// The first data column of a table and its first flow row.
constexpr std::size_t firstcolumn = 9;
constexpr int firstrow = 7;

std::string unquoted(std::string_view cell)
{
    std::string text(cell);
    stripquotes(text);
    return text;
}

std::string unquotedorhyphen(std::string_view cell)
{
    std::string text = unquoted(cell);
    return text.empty() ? std::string("-") : text;
}

std::int32_t sourcenumber(std::string_view cell)
{
    const std::string text = unquoted(cell);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool flowsend(std::string_view line) { return line.empty() || line.front() == '\t' || line.front() == '\x1a'; }

// One flow row from its cells (from 1); `sourcecell` differs between text and workbook.
template <class Cell>
ZefRow flowrow(const Cell& cell, std::size_t sourcecell, std::size_t n, const ImportOptions& options)
{
    ZefRow row;
    row.name = unquoted(cell(1));
    row.code = std::string(cell(2));
    normalisemissingcode(options, row.code);
    row.sourcenumber = sourcenumber(cell(sourcecell));
    row.compartment = unquotedorhyphen(cell(7));
    row.unit = unquotedorhyphen(cell(8));
    for (std::size_t j = 1; j <= n; ++j)
        if (const float x = importednumber(options, cell(firstcolumn - 1 + j)); x != 0)
            row.values.emplace_back(static_cast<std::int32_t>(j), x);
    return row;
}

// Whether a header line holds anything after its eight leading cells.
bool hasdata(const TabCells& cells)
{
    for (std::size_t k = firstcolumn; k <= cells.size(); ++k)
        if (!cells[k].empty()) return true;
    return false;
}

// The reading of one table into the project, after it was checked whole. `resident`: the flows the
// project held before the run.
class TableReader {
public:
    // `named`: the flows the run's report named as staying apart from the method's, once a run.
    TableReader(ImportRun& run, const ZefTable& table, std::int32_t resident, std::unordered_set<std::int32_t>& named)
        : m_run(run), m_table(table), m_progress(run.progress()), m_resident(resident), m_named(named)
    {
    }
    // False when the reading stopped (Cancel).
    bool read();

private:
    void readcategories();
    void readtotals();
    bool readflows();
    std::int32_t match(const ZefRow& row, std::int32_t unit, std::int32_t compartment);
    void count(CountLabel label)
    {
        if (m_run.reading() != nullptr) m_run.reading()->updatecount(label);
    }

    ImportRun& m_run;
    const ZefTable& m_table;
    ProgressReporter& m_progress;
    std::int32_t m_resident;
    std::unordered_set<std::int32_t>& m_named;
    std::int32_t m_q = 0;
    std::unique_ptr<EnvironmentalFlowMatcher> m_matcher;
};

bool TableReader::read()
{
    m_progress.setmessage(m_table.totals ? "Reading total names" : "Reading category names");
    if (m_progress.cancelled()) return false;
    // Without a category or total set the rows give no value: their flows would only crowd the
    // project (the report says why nothing was read).
    if (m_table.names.empty()) return true;
    if (m_table.totals)
        readtotals();
    else
        readcategories();
    return readflows();
}

// A family cell left empty beside one that names a family: a header merged over the categories of a
// family, in a workbook whose merges are not read (.xls), gives its name to the first of them alone.
constexpr const char* emptyfamilytally =
    "Categories whose family cell is empty beside one that names a family, put into a family without a name "
    "(a family header merged over several columns?)";

void TableReader::readcategories()
{
    const ZEFIAPageOptions& page = m_run.options().zefia;
    m_q = categories->count;
    const bool namesafamily = std::any_of(m_table.families.begin(), m_table.families.end(),
                                          [](const std::string& family) { return !family.empty(); });
    for (std::size_t j = 0; j < m_table.names.size(); ++j) {
        categories->insertitem(categories->count + 1);
        const std::int32_t c = categories->count;
        Tcategory& category = categories->items[c - 1];
        category.name = m_table.names[j];
        category.author = page.author;
        if (!m_table.descriptions.empty()) category.description = m_table.descriptions[j];
        category.unit = 1;   // "-" until a unit is read: unit 0 would name no unit at all
        if (!m_table.units.empty()) {
            category.unit = units->findoradd(m_table.units[j]);
            count(CountLabel::units);
        }
        if (page.organizefamilies && !m_table.families.empty()) {
            if (m_table.families[j].empty() && namesafamily)
                m_run.tally(emptyfamilytally, categories->getlabel(c) + " " + category.name);
            const std::int32_t f = families->findoradd(m_table.families[j]);
            familydata->categoryselect.setelement(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(c), true);
            tallytwiceinfamily(m_run, f, c);
            count(CountLabel::families);
        }
    }
    count(CountLabel::categories);
}

void TableReader::readtotals()
{
    m_q = totals->count;
    for (std::size_t j = 0; j < m_table.names.size(); ++j) {
        totals->insertitem(totals->count + 1);
        Ttotal& total = totals->items[totals->count - 1];
        total.name = m_table.names[j];
        total.author = m_run.options().zefia.author;
        if (!m_table.descriptions.empty()) total.description = m_table.descriptions[j];
    }
    count(CountLabel::totals);
}

// The resident flow of the row: by its source number where unit and compartment agree, else by
// its code, else, for a row without one, by its name, as a tab-delimited row is found. 0 for none.
std::int32_t TableReader::match(const ZefRow& row, std::int32_t unit, std::int32_t compartment)
{
    std::int32_t r = 0;
    if (row.sourcenumber != 0) r = m_matcher->findmatching(row.code, row.sourcenumber, 0, unit, 1, compartment);
    // Without a flow of that source number the code decides.
    if (r == 0) r = m_matcher->findmatching(row.code, 0, 0, unit, 1, compartment);
    if (r == 0 && !usablecode(row.code)) r = m_matcher->findnamed(row.name, unit, 1, compartment);
    return r;
}

bool TableReader::readflows()
{
    m_progress.setmessage("Reading environmental flows");
    if (m_progress.cancelled()) return false;
    // Made here, not before the table's names: the flows are indexed as the reading finds them.
    m_matcher = std::make_unique<EnvironmentalFlowMatcher>(*environmentalflows);
    // Data sets spell "resources" in more than one letter case; each spelling is one compartment.
    CaselessNames<Tcompartments> compartmentnames(compartments);
    Tnummatrix& target = m_table.totals ? totaldata->totmatrix : categorydata->cmatrix;
    WrittenRows written;
    std::vector<std::int32_t> carriers;   // the flows the table gave values, in the order of their rows
    std::unordered_set<std::int32_t> carried;
    for (const ZefRow& row : m_table.rows) {
        if (m_progress.cancelled()) return false;
        m_progress.step();
        const std::int32_t compartment = compartmentnames.findoradd(row.compartment);
        count(CountLabel::compartments);
        const bool resource = asciilowercase(compartments->getname(compartment)) == "resources";
        const std::int32_t unit = findorhyphen(units, row.unit);
        count(CountLabel::units);
        std::int32_t r = match(row, unit, compartment);
        // A second row on one flow that would write into the same cells is refused alone, before its
        // name is asked about.
        if (const std::size_t first = r == 0 ? 0 : written.collision(r, row.values); first != 0) {
            WrittenRows::tallyrefused(m_run, m_table.workbook ? "row" : "line", row.line, row.name,
                                     environmentalflows->getlabel(r), first);
            continue;
        }
        if (r != 0 && environmentalflows->items[r - 1].name != row.name) {
            Timportedflow flow;
            flow.name = row.name;
            flow.code = row.code;
            flow.unit = unit;
            flow.region = 1;
            flow.compartment = compartment;
            m_matcher->adjustname(m_run.namechoice(), r, flow);
        }
        const bool found = r != 0;
        if (r == 0) r = environmentalflows->count + 1;
        if (m_run.options().zefia.showprogress) m_progress.setmessage("[E] " + row.name);
        if (m_progress.cancelled()) return false;
        if (r > environmentalflows->count) {
            environmentalflows->insertitem(environmentalflows->count + 1);
            r = environmentalflows->count;
            Tenvironmentalflow& flow = environmentalflows->items[r - 1];
            flow.name = row.name;
            flow.code = row.code;
            flow.sourceid = Tsourceid{};
            flow.sourceid.kind = 1;
            flow.sourceid.number = row.sourcenumber;
            flow.compartment = compartment;
            flow.region = 1;
            flow.unit = unit;
            count(CountLabel::environmentalflows);
            if (!found)
                if (const std::int32_t apart = tallymissedflow(m_run, *m_matcher, r, m_resident)) m_named.insert(apart);
        }
        written.add(r, row.line, row.values);
        if (!row.values.empty() && carried.insert(r).second) carriers.push_back(r);
        for (const auto& [j, x] : row.values) {
            const float value = resource ? -x : x;
            const auto item = static_cast<std::uint32_t>(m_q + j);
            if (m_table.totals)
                target.setelement(static_cast<std::uint32_t>(r), item, value);
            else
                target.setelement(item, static_cast<std::uint32_t>(r), value);
        }
    }
    // A flow of a factor's name and compartment in another unit, region or code, which the factors
    // miss: named also where the inventory was read first.
    if (!m_table.totals)
        tallyapartfromfactors(m_run, *m_matcher, carriers, m_named);
    return true;
}

void invalidateafter(bool totalsread, bool categoriesread)
{
    environmentalflows->invalidatecalculation();
    if (categoriesread) categories->invalidatecalculation();
    if (totalsread) totals->invalidatecalculation();
}

// Project cleared when the tab-delimited page says not to append.
void startproject(ImportRun& run)
{
    run.namechoice() = importchoice::ask;
    if (!run.options().tab.append) projectdata->newproject();
}

std::string sheetfailure(const std::string& reason, const std::string& filename, const char* sheet, int row)
{
    std::string text = reason + "\nFile: " + filename + "\nSheet: " + sheet;
    if (row > 0) text += "\nRow: " + std::to_string(row);
    return text;
}

}  // namespace

ZefTable parsezeftext(std::string_view text, bool totals, const ImportOptions& options, const std::string& filename)
{
    ZefTable table;
    table.totals = totals;
    table.lines = countlines(text);
    LineCursor cursor(text);
    std::string_view line;
    const auto fail = [&](const std::string& reason) {
        throw EImportFailed(importfailuretext(reason, filename, static_cast<std::int64_t>(cursor.linenumber())));
    };
    if (!cursor.next(line)) fail("The file holds no data");
    std::vector<std::string> header(6);
    header[0] = std::string(line);
    for (std::size_t k = 1; k < 6 && cursor.next(line); ++k) header[k] = std::string(line);
    const auto cellsfrom = [](const TabCells& cells, std::size_t n, auto convert) {
        std::vector<std::string> values;
        for (std::size_t j = 0; j < n; ++j) values.push_back(convert(cells[firstcolumn + j]));
        return values;
    };
    const auto names = [](const TabCells& cells) {
        std::vector<std::string> values;
        for (std::size_t k = firstcolumn; k <= cells.size() && !cells[k].empty(); ++k) values.push_back(unquoted(cells[k]));
        return values;
    };
    if (totals) {
        table.names = names(TabCells(header[3]));
    } else {
        table.names = names(TabCells(header[2]));
        const std::size_t n = table.names.size();
        if (const TabCells cells(header[3]); hasdata(cells))
            table.descriptions = cellsfrom(cells, n, [](std::string_view cell) { return std::string(cell); });
        if (const TabCells cells(header[5]); hasdata(cells)) table.units = cellsfrom(cells, n, unquotedorhyphen);
        if (const TabCells cells(header[1]); hasdata(cells)) table.families = cellsfrom(cells, n, unquoted);
    }
    const std::size_t n = table.names.size();
    while (cursor.next(line) && !flowsend(line)) {
        const TabCells cells(line);
        try {
            table.rows.push_back(flowrow([&](std::size_t k) { return cells[k]; }, 4, n, options));
            table.rows.back().line = cursor.linenumber();
        } catch (const EConvertError& e) {
            fail(e.what());
        }
    }
    return table;
}

ZefTable parsezefsheet(const TExcelFile& workbook, bool totals, const ImportOptions& options,
                       const std::string& filename)
{
    // The workbook gives its numbers as texts in the program's separator: for this reading it
    // is the import's, so that a number cell converts whatever separator was chosen.
    const ScopedValue separator(DecimalSeparator, options.decimalseparator);
    const char* sheet = totals ? zeftotalssheet : zefcategoriessheet;
    ZefTable table;
    table.totals = totals;
    table.workbook = true;
    const auto cell = [&](int row, std::size_t column) { return workbook.cell(row, static_cast<int>(column)); };
    const int namerow = totals ? 4 : 3;
    for (std::size_t column = firstcolumn;; ++column) {
        const std::string name = cell(namerow, column);
        if (name.empty()) break;
        table.names.push_back(unquoted(name));
        if (totals) {
            table.descriptions.push_back(name);
        } else {
            table.descriptions.push_back(cell(4, column));
            table.units.push_back(unquotedorhyphen(cell(6, column)));
            table.families.push_back(unquoted(cell(2, column)));
        }
    }
    const std::size_t n = table.names.size();
    for (int row = firstrow;; ++row) {
        std::vector<std::string> cells;
        for (std::size_t column = 1; column < firstcolumn + n; ++column) {
            cells.push_back(cell(row, column));
            if (column == 1 && cells.front().empty()) break;
        }
        if (cells.front().empty()) break;
        try {
            table.rows.push_back(flowrow([&](std::size_t k) { return std::string_view(cells[k - 1]); }, 3, n, options));
            table.rows.back().line = static_cast<std::size_t>(row);
        } catch (const EConvertError& e) {
            throw EImportFailed(sheetfailure(e.what(), filename, sheet, row));
        }
    }
    return table;
}

std::string emptyzeftable(const ZefTable& table, const std::string& filename)
{
    const bool noname = table.names.empty();
    if (!noname && !table.rows.empty()) return {};
    const char* items = table.totals ? "total set" : "category";
    const int namerow = table.totals ? 4 : 3;
    std::string what = "Nothing read of " + fs::path(filename).filename().string();
    if (table.workbook) what += ", sheet \"" + std::string(table.totals ? zeftotalssheet : zefcategoriessheet) + "\"";
    if (noname)
        return what + ": " + (table.workbook ? "row " : "line ") + std::to_string(namerow) + " names no " + items +
               (table.workbook ? " from column 9 (I" + std::to_string(namerow) + ") on" : " from its 9th cell on");
    return what + ": no flow, " +
           (table.workbook ? std::string("the first cell of row 7 (A7) is empty") : std::string("line 7 is empty or begins with a tab"));
}

void ImportZEFIATabData(ImportRun& run)
{
    const ZEFIAPageOptions& page = run.options().zefia;
    std::optional<std::string> text;
    {
        const BusyCursor busy;
        text = readtextfile(page.filename);
    }
    if (!text) throw ECannotOpenImport();
    readzeftext(run, *text, page.filename);
}

void readzeftext(ImportRun& run, std::string_view text, const std::string& filename)
{
    const bool totals = run.options().zefia.tabdata == 1;
    const ZefTable table = parsezeftext(text, totals, run.importoptions(), filename);
    ProgressReporter& progress = run.progress();
    progress.setmessage("File openened");
    progress.startsteps(static_cast<std::uint32_t>(table.lines));
    progress.showcancel();
    startproject(run);
    if (const std::string why = emptyzeftable(table, filename); !why.empty()) run.note(why);
    std::unordered_set<std::int32_t> named;
    TableReader(run, table, environmentalflows->count, named).read();
    progress.setmessage("Closing file");
    invalidateafter(totals, !totals);
}

void ImportZEFIAXLSData(ImportRun& run)
{
    const ZEFIAPageOptions& page = run.options().zefia;
    ProgressReporter& progress = run.progress();
    progress.setmessage("Opening " + page.filename);
    std::unique_ptr<TExcelFile> workbook;
    try {
        workbook = std::make_unique<TExcelFile>(page.filename);
    } catch (const EFileReadError& e) {
        // Open, but a read failed: a disk's error, not the file's.
        if (e.opened) throw ECannotReadImport(page.filename, std::strerror(e.error));
        throw ECannotOpenImport();
    } catch (const std::exception&) {
        throw ECannotOpenImport();
    }
    progress.setmessage("File openened");
    // Both tables are read before the project changes; a missing sheet is named and skipped.
    std::optional<ZefTable> categorytable, totaltable;
    const auto readsheet = [&](bool totals, std::optional<ZefTable>& table) {
        const char* sheet = totals ? zeftotalssheet : zefcategoriessheet;
        try {
            workbook->selectsheet(sheet);
        } catch (const EFileError& e) {
            run.user().message(MessageKind::information, sheetfailure(e.what(), page.filename, sheet, 0));
            return;
        }
        table = parsezefsheet(*workbook, totals, run.importoptions(), page.filename);
    };
    if (page.xlscategories) readsheet(false, categorytable);
    if (page.xlstotals) readsheet(true, totaltable);
    workbook.reset();
    const std::size_t rows = (categorytable ? categorytable->rows.size() : 0) + (totaltable ? totaltable->rows.size() : 0);
    progress.startsteps(static_cast<std::uint32_t>(rows));
    progress.showcancel();
    startproject(run);
    for (const std::optional<ZefTable>* table : {&categorytable, &totaltable})
        if (*table)
            if (const std::string why = emptyzeftable(**table, page.filename); !why.empty()) run.note(why);
    // The flows of the project before the run: those the first table adds are the method's own.
    const std::int32_t resident = environmentalflows->count;
    bool goon = true;
    std::unordered_set<std::int32_t> named;
    if (categorytable) goon = TableReader(run, *categorytable, resident, named).read();
    if (goon && totaltable) TableReader(run, *totaltable, resident, named).read();
    progress.setmessage("Closing file");
    invalidateafter(totaltable.has_value(), categorytable.has_value());
}
