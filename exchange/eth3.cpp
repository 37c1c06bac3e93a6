#include "exchange/eth3.h"

#include "exchange/detail/importhelpers.h"
#include "exchange/importfiles.h"
#include "exchange/importoptions.h"
#include "exchange/importrun.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/fields.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The run's limits of the aggregated files: flows the run adds. Processes per file are limited
// by the capacity of the process list, which the run raises to 1200 at least.
constexpr std::int32_t leastprocesscapacity = 1200;
constexpr std::int32_t economiclimit = 1200;
constexpr std::int32_t environmentallimit = 650;
// The first flows an aggregated run adds are resources, the later ones emissions.
constexpr std::int32_t lastresource = 42;

// Positions in the setup's stage and class lists.
constexpr int wasteclass = 14;   // "Abfaelle unbehandelt": its flows are wastes

// The position of an ETH-3 category in the setup's stages and classes; -1 for one not listed.
int categoryposition(std::int32_t category)
{
    if (category >= 3 && category <= 17) return category - 3;
    if (category >= 21 && category <= 24) return category - 6;
    if (category == 28) return 19;
    return -1;
}

// Positions in the unaggregated setup's compartments.
namespace unaggregated {
inline constexpr int mineral = 0;   // "Nichten. Ressourcen"
inline constexpr int energy = 1;    // "En. Ressourcen"
inline constexpr int air = 2;
inline constexpr int water = 3;
inline constexpr int soil = 4;
inline constexpr int sea = 5;
}  // namespace unaggregated

bool isenvironmental(std::int32_t category)
{
    return category == 0 || category == 1 || category == 2 || category == 18 || category == 19 || category == 20;
}

bool endswith(const std::string& text, std::string_view ending) { return text.ends_with(ending); }

// A name that ends in one of the two-character endings loses it; true when it did.
bool dropending(std::string& name, std::initializer_list<std::string_view> endings)
{
    for (const std::string_view ending : endings) {
        if (name.size() > ending.size() && endswith(name, ending)) {
            name.resize(name.size() - ending.size());
            return true;
        }
    }
    return false;
}

// What the ETH-3 readers keep through one run: the hashed look-ups by code and the flows the run
// added.
struct ETH3State {
    EconomicFlowMatcher economic{*economicflows};
    EnvironmentalFlowMatcher environmental{*environmentalflows};
    std::int32_t economicadded = 0;
    std::int32_t environmentaladded = 0;
    std::vector<std::int32_t> bought;          // the economic flows that rows of inputs or outputs added
    std::unordered_set<std::int32_t> made;     // the products of the run's processes
    // How the rows enter each of the flows they added: taken in (a positive amount, a good bought
    // or a waste sent to treatment), given off (a negative one, a co-product or a waste), or both.
    std::unordered_map<std::int32_t, std::uint8_t> directions;
};

namespace direction {
inline constexpr std::uint8_t takenin = 1;
inline constexpr std::uint8_t givenoff = 2;
}  // namespace direction

ETH3State& eth3state(ImportRun& run)
{
    std::shared_ptr<void>& state = run.readerstate();
    if (!state) state = std::make_shared<ETH3State>();
    return *static_cast<ETH3State*>(state.get());
}

// A stage, class or compartment the setup appended, by position; found or added by its name
// when the run made no setup.
template <class List>
std::int32_t setupitem(List* list, const std::vector<std::int32_t>& appended, const std::vector<std::string>& names,
                       int position)
{
    if (position < 0) return 1;
    const auto k = static_cast<std::size_t>(position);
    if (k < appended.size()) return appended[k];
    return k < names.size() ? findorhyphen(list, names[k]) : 1;
}

std::int32_t setupstage(ImportRun& run, int position)
{
    return setupitem(stages, run.eth3setup().stages, eth3classnames(), position);
}
std::int32_t setupclass(ImportRun& run, int position)
{
    return setupitem(klasses, run.eth3setup().classes, eth3classnames(), position);
}
std::int32_t setupcompartment(ImportRun& run, bool aggregated, int position)
{
    return setupitem(compartments, run.eth3setup().compartments, eth3compartmentnames(aggregated), position);
}

// The cells of one line, read and converted; a conversion that fails names the file, the
// line and the text. The lines are pulled from the file one by one.
class LineReader {
public:
    LineReader(LineStream::Source source, const std::string& filename) : m_lines(std::move(source)), m_filename(filename) {}

    // The next line; false at the end of the text.
    bool next()
    {
        std::string_view line;
        if (!m_lines.next(line)) return false;
        m_line = line;
        m_cells = TabCells(line);
        return true;
    }
    // An empty line or one beginning with a tab ends the data.
    bool enddata() const { return m_line.empty() || m_line.front() == '\t'; }
    std::int64_t linenumber() const { return static_cast<std::int64_t>(m_lines.linenumber()); }
    std::uintmax_t pulled() const { return m_lines.pulled(); }

    std::string cell(std::size_t k) const { return m_cells.text(k); }
    std::int32_t integer(std::size_t k) const
    {
        const std::optional<std::int32_t> n = parseinteger(m_cells[k]);
        if (!n) fail(invalidintegertext(m_cells[k]));
        return *n;
    }
    // An empty cell reads 0.
    float amount(std::string_view cell) const
    {
        if (trimmed(cell).empty()) return 0;
        const std::optional<float> x = parse_num(cell, '.');
        if (!x) fail(invalid_num_text(cell));
        return *x;
    }
    [[noreturn]] void fail(const std::string& reason) const
    {
        throw EImportFailed(importfailuretext(reason, m_filename, linenumber()));
    }

private:
    LineStream m_lines;
    const std::string& m_filename;
    std::string_view m_line;
    TabCells m_cells{std::string_view()};
};

// Where the readers pull a file's lines from, each time anew: the file, or a text at hand.
using LineOpener = std::function<std::unique_ptr<LineReader>()>;

// A file up to this size is read once, its rows kept from the check to the import; a larger one
// is read twice, so that what is held is one row at a time.
constexpr std::uintmax_t keptbytes = std::uintmax_t{8} << 20;

// A row is kept while the file is within keptbytes; once past it, none is, and the file is read
// again to import it.
template <class Row>
void keeprow(std::vector<Row>& rows, Row& row, bool& keep, std::uintmax_t pulled)
{
    keep = keep && pulled <= keptbytes;
    if (keep)
        rows.push_back(std::move(row));
    else
        rows.clear();
}

std::string readname(const std::string& cell, bool removequotes)
{
    std::string name = cell;
    if (removequotes) stripquotes(name);
    return name;
}

std::int32_t unitnamed(const std::string& name) { return findorhyphen(units, name); }

// A flow appended to its list, named and coded by `name`, in region 1.
template <class List>
auto& appendflow(List& list, const std::string& name)
{
    if (list.count == list.capacity) list.growcapacity();
    list.insertitem(list.count + 1);
    auto& flow = list.items[list.count - 1];
    flow.name = name;
    flow.code = name;
    flow.region = 1;
    return flow;
}

std::int32_t appendeconomic(const std::string& name, std::int32_t unit, std::int32_t klass, bool waste)
{
    Teconomicflow& flow = appendflow(*economicflows, name);
    flow.unit = unit;
    flow.klass = klass;
    flow.kind = waste ? 1 : 0;
    return economicflows->count;
}

std::int32_t appendenvironmental(const std::string& name, std::int32_t unit, std::int32_t compartment)
{
    Tenvironmentalflow& flow = appendflow(*environmentalflows, name);
    flow.unit = unit;
    flow.compartment = compartment;
    return environmentalflows->count;
}

std::int32_t appendprocess(const std::string& name, const std::string& author, std::int32_t stage)
{
    if (processes->count == processes->capacity) processes->growcapacity();
    processes->insertitem(processes->count + 1);
    Tprocess& process = processes->items[processes->count - 1];
    process.name = name;
    process.author = author;
    process.stage = stage;
    return processes->count;
}

void showprogress(ImportRun& run, const std::string& filename, std::int64_t line)
{
    ReadingProgress* reading = run.reading();
    if (reading == nullptr) return;
    reading->setfile(filename);
    reading->setline(line);
    for (const CountLabel label :
         {CountLabel::processes, CountLabel::units, CountLabel::economicflows, CountLabel::environmentalflows})
        reading->updatecount(label);
}

void finish(ImportRun& run, const std::string& filename, std::int64_t line)
{
    economicflows->invalidatecalculation();
    environmentalflows->invalidatecalculation();
    processes->invalidatecalculation();
    showprogress(run, filename, line);
}

// --- the category file

struct CategoryRow {
    std::int32_t category = 0;
    std::string name;
    std::string unit;
    std::vector<float> amounts;   // one per process
    std::vector<char> infra;      // the amount cell ended in " i"
};

struct CategoryFile {
    std::vector<std::int32_t> categories;   // one per process
    std::vector<std::string> names;
    std::vector<std::string> units;
    std::vector<CategoryRow> rows;
    std::int64_t lines = 0;
};

// The three lines before the rows: categories, names and units of the processes.
void readcategoryheader(LineReader& in, bool removequotes, CategoryFile& file)
{
    if (in.next())
        for (std::size_t k = 4; !in.cell(k).empty(); ++k) file.categories.push_back(in.integer(k));
    const std::size_t s = file.categories.size();
    if (in.next())
        for (std::size_t q = 0; q < s; ++q) file.names.push_back(readname(in.cell(4 + q), removequotes));
    file.names.resize(s);
    if (in.next())
        for (std::size_t q = 0; q < s; ++q) file.units.push_back(in.cell(4 + q));
    file.units.resize(s);
}

// The next row of a flow; false at the end of the data.
bool nextcategoryrow(LineReader& in, std::size_t s, bool removequotes, CategoryRow& row)
{
    if (!in.next() || in.enddata()) return false;
    row = CategoryRow();
    row.category = in.integer(1);
    row.name = readname(in.cell(2), removequotes);
    row.unit = in.cell(3);
    for (std::size_t q = 0; q < s; ++q) {
        std::string cell = in.cell(4 + q);
        const bool infra = !isenvironmental(row.category) && dropending(cell, {" i"});
        row.amounts.push_back(in.amount(cell));
        row.infra.push_back(infra ? 1 : 0);
    }
    return true;
}

// The compartment of an environmental row, its name shortened as the row category and the page
// ask; `resource` tells whether its amounts enter negated.
std::int32_t rowcompartment(ImportRun& run, std::int32_t category, std::string& name, bool& resource)
{
    resource = category == 1 || category == 2;
    switch (category) {
    case 1: return setupcompartment(run, false, unaggregated::mineral);
    case 2: return setupcompartment(run, false, unaggregated::energy);
    case 18:
    case 20:
        if (run.options().eth3.merge) dropending(name, {" s", " p", " m"});
        return setupcompartment(run, false, category == 18 ? unaggregated::air : unaggregated::soil);
    case 19:
        if (name.size() > 2 && endswith(name, " f")) {
            name.resize(name.size() - 2);
            return setupcompartment(run, false, unaggregated::water);
        }
        if (name.size() > 2 && endswith(name, " s")) {
            name.resize(name.size() - 2);
            return setupcompartment(run, false, unaggregated::sea);
        }
        return 1;
    default: return 1;
    }
}

// A category file's processes and products appended, then its rows one by one.
class CategoryImport {
public:
    CategoryImport(ImportRun& run, const CategoryFile& file)
        : m_run(run), m_state(eth3state(run)), m_page(run.options().eth3), m_data(*processdata),
          m_economicbefore(economicflows->count)
    {
        const std::size_t s = file.categories.size();
        int position = -1;
        for (std::size_t q = 0; q < s; ++q) {
            // A category not listed takes the stage of the column before it ("-" for the first).
            if (const int listed = categoryposition(file.categories[q]); listed >= 0) position = listed;
            m_positions.push_back(position);
            m_columns.push_back(appendprocess(file.names[q], m_page.author, setupstage(run, position)));
        }
        for (std::size_t q = 0; q < s; ++q) {
            const std::int32_t p = m_columns[q];
            const std::int32_t unit = unitnamed(file.units[q]);
            const std::string& name = processes->items[p - 1].name;
            std::int32_t product = m_state.economic.findmatching(name, 0, 0, unit, processes->items[p - 1].region, 2);
            if (product == 0)
                product = appendeconomic(name, unit, setupclass(run, m_positions[q]), m_positions[q] == wasteclass);
            m_state.made.insert(product);
            setmatrixcell(m_data.tmatrix, product, p, economicflows->items[product - 1].kind != 0 ? -1.0F : 1.0F, false);
        }
    }

    void row(const CategoryRow& row)
    {
        const std::size_t s = m_columns.size();
        std::string name = row.name;
        const std::int32_t unit = unitnamed(row.unit);
        if (isenvironmental(row.category)) {
            bool resource = false;
            const std::int32_t compartment = rowcompartment(m_run, row.category, name, resource);
            std::int32_t g = m_state.environmental.findmatching(name, 0, 0, unit, 1, compartment);
            if (g == 0) g = appendenvironmental(name, unit, compartment);
            // Entries of one process on one flow add up: air and soil flows merged over their
            // endings, or a flow listed twice.
            for (std::size_t q = 0; q < s; ++q)
                if (row.amounts[q] != 0)
                    setmatrixcell(m_data.imatrix, g, m_columns[q], resource ? -row.amounts[q] : row.amounts[q], true);
        } else {
            const int classposition = categoryposition(row.category);
            std::int32_t e = m_state.economic.findmatching(name, 0, 0, unit, 1, 2);
            if (e == 0) {
                e = appendeconomic(name, unit, setupclass(m_run, classposition), classposition == wasteclass);
                m_state.bought.push_back(e);
                m_state.directions.erase(e);   // of a flow a failed file had added under this number
            }
            Teconomicflow& flow = economicflows->items[e - 1];
            for (std::size_t q = 0; q < s; ++q) {
                if (row.infra[q] != 0 && flow.infra != 1) {
                    if (e <= m_economicbefore) m_marked.emplace_back(e, flow.infra);
                    flow.infra = 1;
                }
                // A process that takes in some of its own product nets it against its output.
                if (row.amounts[q] != 0) {
                    setmatrixcell(m_data.tmatrix, e, m_columns[q], flow.kind != 0 ? row.amounts[q] : -row.amounts[q], true);
                    m_state.directions[e] |= row.amounts[q] > 0 ? direction::takenin : direction::givenoff;
                }
            }
        }
    }

    // A file that failed: the flows that were in the project before it take back their marks
    // (what it appended goes with the items the run takes out again).
    void putback() const
    {
        for (const auto& [e, infra] : m_marked)
            if (e <= economicflows->count) economicflows->items[e - 1].infra = infra;
    }

private:
    ImportRun& m_run;
    ETH3State& m_state;
    const ETH3PageOptions& m_page;
    Tprocessdata& m_data;
    std::vector<std::int32_t> m_columns;   // the processes, one per column
    std::vector<int> m_positions;          // the stage position of each, -1 for "-"
    std::int32_t m_economicbefore;         // the economic flows the project held before the file
    // The flows of the project this file marked as infrastructure, with their marks before.
    std::vector<std::pair<std::int32_t, decltype(Teconomicflow::infra)>> m_marked;
};

// Every row read and converted, then every row imported: a cell that does not convert fails the
// file before the project changes.
void readcategory(ImportRun& run, const LineOpener& open, const std::string& filename)
{
    showprogress(run, filename, 0);
    const bool removequotes = run.options().eth3.removequotes;
    CategoryFile file;
    bool keep = true;
    {
        const std::unique_ptr<LineReader> in = open();
        readcategoryheader(*in, removequotes, file);
        CategoryRow row;
        while (nextcategoryrow(*in, file.categories.size(), removequotes, row))
            keeprow(file.rows, row, keep, in->pulled());
        file.lines = in->linenumber();
    }
    CategoryImport import(run, file);
    try {
        if (keep) {
            for (const CategoryRow& row : file.rows) import.row(row);
        } else {
            // The second reading can still fail (the disk) after rows were imported.
            const std::unique_ptr<LineReader> in = open();
            CategoryFile again;
            readcategoryheader(*in, removequotes, again);
            CategoryRow row;
            while (nextcategoryrow(*in, again.categories.size(), removequotes, row)) import.row(row);
        }
    } catch (...) {
        import.putback();
        throw;
    }
    finish(run, filename, file.lines);
}

// --- the aggregated file

struct ResemisRow {
    std::string name;
    std::string unit;
    std::vector<float> amounts;
};

struct ResemisFile {
    std::vector<std::string> names;
    std::vector<std::string> units;
    std::vector<ResemisRow> rows;
    std::int32_t restricted = 0;   // the limit of process columns the file went over; 0 none
    std::int64_t lines = 0;
};

// The two lines before the rows: names and units of the processes, at most `processlimit`.
void readresemisheader(LineReader& in, bool removequotes, std::int32_t processlimit, ResemisFile& file)
{
    if (in.next()) {
        for (std::size_t k = 3; !in.cell(k).empty(); ++k) {
            if (static_cast<std::int32_t>(file.names.size()) == processlimit) {
                file.restricted = processlimit;
                break;
            }
            file.names.push_back(readname(in.cell(k), removequotes));
        }
    }
    const std::size_t s = file.names.size();
    if (in.next())
        for (std::size_t q = 0; q < s; ++q) file.units.push_back(in.cell(4 + q));
    file.units.resize(s);
}

bool nextresemisrow(LineReader& in, std::size_t s, bool removequotes, ResemisRow& row)
{
    if (!in.next() || in.enddata()) return false;
    row = ResemisRow();
    row.name = readname(in.cell(1), removequotes);
    row.unit = in.cell(2);
    for (std::size_t q = 0; q < s; ++q) row.amounts.push_back(in.amount(in.cell(3 + q)));
    return true;
}

// An aggregated file's processes and products appended, then its rows one by one. The run's
// limit of flows stops the file: told, and the file finished.
class ResemisImport {
public:
    ResemisImport(ImportRun& run, const ResemisFile& file, const std::string& filename)
        : m_run(run), m_state(eth3state(run)), m_data(*processdata), m_filename(filename), m_lines(file.lines)
    {
        if (file.restricted != 0)
            run.user().message(MessageKind::information, "Number of processes restricted to " + std::to_string(file.restricted));
        for (const std::string& name : file.names) m_columns.push_back(appendprocess(name, run.options().eth3.author, 1));
        m_resource = setupcompartment(run, true, 0);
        m_emission = setupcompartment(run, true, 1);
        for (std::size_t q = 0; q < m_columns.size(); ++q) {
            const std::int32_t p = m_columns[q];
            const std::int32_t unit = unitnamed(file.units[q]);
            std::int32_t product = m_state.economic.findmatching(file.names[q], 0, 0, unit, processes->items[p - 1].region, 2);
            if (product == 0) {
                if (m_state.economicadded == economiclimit) {
                    stop("economic flows", economiclimit);
                    return;
                }
                product = appendeconomic(file.names[q], unit, 1, false);
                ++m_state.economicadded;
            }
            m_state.made.insert(product);
            setmatrixcell(m_data.tmatrix, product, p, 1.0F, false);
        }
    }

    bool stopped() const { return m_stopped; }

    // False once the file is stopped.
    bool row(const ResemisRow& row)
    {
        if (m_stopped) return false;
        const std::int32_t unit = unitnamed(row.unit);
        std::int32_t g = m_state.environmental.findmatching(row.name, 0, 0, unit, 0, 0);
        if (g == 0) {
            if (m_state.environmentaladded == environmentallimit) {
                stop("environmental flows", environmentallimit);
                return false;
            }
            ++m_state.environmentaladded;
            g = appendenvironmental(row.name, unit, m_state.environmentaladded <= lastresource ? m_resource : m_emission);
        }
        const bool negate = isresource(environmentalflows->items[g - 1].compartment);
        for (std::size_t q = 0; q < m_columns.size(); ++q)
            if (row.amounts[q] != 0)
                setmatrixcell(m_data.imatrix, g, m_columns[q], negate ? -row.amounts[q] : row.amounts[q], true);
        return true;
    }

private:
    bool isresource(std::int32_t compartment) const
    {
        // The "Resource" compartments of earlier aggregated runs count as this run's.
        return compartment == m_resource || compartments->getname(compartment) == compartments->getname(m_resource);
    }
    void stop(const std::string& what, std::int32_t count)
    {
        m_stopped = true;
        m_run.user().message(MessageKind::information, "Number of " + what + " restricted to " + std::to_string(count));
        finish(m_run, m_filename, m_lines);
    }

    ImportRun& m_run;
    ETH3State& m_state;
    Tprocessdata& m_data;
    const std::string& m_filename;
    std::int64_t m_lines;
    std::vector<std::int32_t> m_columns;
    std::int32_t m_resource = 0;
    std::int32_t m_emission = 0;
    bool m_stopped = false;
};

void readresemis(ImportRun& run, const LineOpener& open, const std::string& filename)
{
    showprogress(run, filename, 0);
    const bool removequotes = run.options().eth3.removequotes;
    const std::int32_t processlimit = std::max(processes->capacity, leastprocesscapacity);
    ResemisFile file;
    bool keep = true;
    {
        const std::unique_ptr<LineReader> in = open();
        readresemisheader(*in, removequotes, processlimit, file);
        ResemisRow row;
        while (nextresemisrow(*in, file.names.size(), removequotes, row))
            keeprow(file.rows, row, keep, in->pulled());
        file.lines = in->linenumber();
    }
    ResemisImport import(run, file, filename);
    if (import.stopped()) return;
    if (keep) {
        for (const ResemisRow& row : file.rows)
            if (!import.row(row)) return;
    } else {
        const std::unique_ptr<LineReader> in = open();
        ResemisFile again;
        readresemisheader(*in, removequotes, processlimit, again);
        ResemisRow row;
        while (nextresemisrow(*in, again.names.size(), removequotes, row))
            if (!import.row(row)) return;
    }
    finish(run, filename, file.lines);
}

// --- the translation list

struct Translation {
    std::string name;
    std::string code;
    std::string unit;
    // Without "Merge air flows with p/s/m": the name without its water or sea ending, which the
    // flows of those media never keep, for a name no flow has as it is written.
    std::string shortened;
};

std::vector<Translation> parsetranslations(std::string_view text, bool merge)
{
    std::vector<Translation> rows;
    LineCursor cursor(text);
    std::string_view line;
    cursor.next(line);
    cursor.next(line);   // two lines of headings
    while (cursor.next(line) && !line.empty() && line.front() != '\t') {
        const TabCells cells(line);
        Translation row{cells.text(1), cells.text(2), cells.text(4), {}};
        if (merge) {
            dropending(row.name, {" f", " s", " p", " m"});
        } else {
            std::string name = row.name;
            if (dropending(name, {" f", " s"})) row.shortened = std::move(name);
        }
        if (row.unit.empty()) row.unit = "-";
        rows.push_back(std::move(row));
    }
    return rows;
}

// The energy resources join the other resources and the run's compartments take English names;
// only when this run made them.
void translatecompartments(ImportRun& run)
{
    const std::vector<std::int32_t>& made = run.eth3setup().compartments;
    if (made.size() != eth3compartmentnames(false).size()) {
        run.note("The compartments were left as they are: this run did not add those of the unaggregated data");
        return;
    }
    compartments->deleteitem(made[unaggregated::energy], made[unaggregated::mineral]);
    const auto after = [&](int position) {
        const std::int32_t k = made[static_cast<std::size_t>(position)];
        return k > made[unaggregated::energy] ? k - 1 : k;
    };
    compartments->items[after(unaggregated::mineral) - 1].name = "resources";
    compartments->items[after(unaggregated::air) - 1].name = "air";
    compartments->items[after(unaggregated::water) - 1].name = "fresh water";
    compartments->items[after(unaggregated::soil) - 1].name = "indus. soil";
    compartments->items[after(unaggregated::sea) - 1].name = "marine water";
    ScopedNameIndexes::forget();
}

void applytranslations(const std::vector<Translation>& rows)
{
    // The flows of region 1 by their code, in list order; a flow coded anew is entered under its
    // new code, and an entry whose flow has another code by now is passed over.
    std::unordered_map<std::string, std::vector<std::int32_t>> bycode;
    for (std::int32_t k = 1; k <= environmentalflows->count; ++k)
        if (environmentalflows->items[k - 1].region == 1) bycode[environmentalflows->items[k - 1].code].push_back(k);
    for (const Translation& row : rows) {
        std::int32_t unit = 0;   // the last unit of that name
        for (std::int32_t u = units->count; u >= 1 && unit == 0; --u)
            if (units->items[u - 1].name == row.unit) unit = u;
        if (unit == 0) continue;
        // The first flow of that code and unit takes the new code; false when there is none.
        const auto recode = [&](const std::string& name) {
            const auto found = bycode.find(name);
            if (found == bycode.end()) return false;
            for (const std::int32_t k : found->second) {
                Tenvironmentalflow& flow = environmentalflows->items[k - 1];
                if (flow.code != name || flow.unit != unit) continue;
                flow.code = row.code;
                std::vector<std::int32_t>& recoded = bycode[row.code];
                recoded.insert(std::lower_bound(recoded.begin(), recoded.end(), k), k);
                return true;
            }
            return false;
        };
        if (!recode(row.name) && !row.shortened.empty()) recode(row.shortened);
    }
    environmentalflows->invalidatecalculation();
}

// The lines of a text at hand.
LineOpener textlines(std::string_view text, const std::string& filename)
{
    return [text, &filename] {
        return std::make_unique<LineReader>(
            [text, at = std::size_t{0}](char* into, std::size_t size) mutable {
                const std::size_t n = std::min(size, text.size() - at);
                text.copy(into, n, at);
                at += n;
                return n;
            },
            filename);
    };
}

// The lines of a file, pulled from it in pieces.
LineOpener filelines(const std::string& filename)
{
    return [&filename] {
        auto file = std::make_shared<TextFileStream>();
        if (!file->open(filename)) throw ECannotOpenImport();
        return std::make_unique<LineReader>([file](char* into, std::size_t size) { return file->read(into, size); },
                                            filename);
    };
}

std::string readorfail(const std::string& filename)
{
    std::optional<std::string> text = readtextfile(filename);
    if (!text) throw ECannotOpenImport();
    return std::move(*text);
}

// By how the rows enter the flow: a co-product given off in another unit misses the product as an
// input bought in one does.
const char* missed_product_tally(std::uint8_t directions)
{
    switch (directions) {
    case direction::givenoff:
        return "Flows given off that no process makes as its product, beside a flow of the same name in another unit, "
               "which they do not reach";
    case direction::takenin:
        return "Flows taken in that no process makes, beside a flow of the same name in another unit, which they do "
               "not reach";
    default:
        return "Flows taken in and given off that no process makes as its product, beside a flow of the same name in "
               "another unit, which they do not reach";
    }
}

}  // namespace

void note_eth3_purchases(ImportRun& run)
{
    const std::shared_ptr<void>& kept = run.readerstate();
    if (!kept) return;
    const ETH3State& state = *static_cast<const ETH3State*>(kept.get());
    // The flows a row of inputs added that no process of the run makes (a failed file took its
    // own out again), by their code, which is their name.
    std::unordered_map<std::string, std::vector<std::int32_t>> unmade;
    for (const std::int32_t e : state.bought)
        if (e <= economicflows->count && !state.made.contains(e)) unmade[economicflows->items[e - 1].code].push_back(e);
    if (unmade.empty()) return;
    // Of the flows of the same code in another unit, the first that a process of the run makes,
    // else the first of all.
    std::unordered_map<std::string, std::vector<std::int32_t>> bycode;
    for (std::int32_t k = 1; k <= economicflows->count; ++k)
        if (const auto found = unmade.find(economicflows->items[k - 1].code); found != unmade.end())
            bycode[found->first].push_back(k);
    const auto unitof = [](std::int32_t k) { return economicflows->getunitname(k); };
    for (const auto& [code, flows] : unmade) {
        for (const std::int32_t e : flows) {
            std::int32_t missed = 0;
            for (const std::int32_t k : bycode[code]) {
                if (economicflows->items[k - 1].unit == economicflows->items[e - 1].unit) continue;
                if (missed == 0 || (state.made.contains(k) && !state.made.contains(missed))) missed = k;
            }
            if (missed == 0) continue;
            const auto entered = state.directions.find(e);
            run.tally(missed_product_tally(entered == state.directions.end() ? direction::takenin : entered->second),
                      economicflows->getlabel(e) + " " + economicflows->items[e - 1].name + " in " +
                                              unitof(e) + " beside " + economicflows->getlabel(missed) + " in " +
                                              unitof(missed));
        }
    }
}

bool checkimportfile(ImportRun& run, const std::string& filename)
{
    std::error_code error;
    if (!std::filesystem::is_directory(filename, error) && std::ifstream(filename, std::ios::binary)) return true;
    run.user().beep();
    run.user().message(MessageKind::information, "Can not locate files");
    return false;
}

void readeth3categorytext(ImportRun& run, std::string_view text, const std::string& filename)
{
    readcategory(run, textlines(text, filename), filename);
}

void readeth3resemistext(ImportRun& run, std::string_view text, const std::string& filename)
{
    readresemis(run, textlines(text, filename), filename);
}

void readeth3translationtext(ImportRun& run, std::string_view text, const std::string& /*filename*/)
{
    const std::vector<Translation> rows = parsetranslations(text, run.options().eth3.merge);
    translatecompartments(run);
    applytranslations(rows);
}

void readeth3categoryfile(ImportRun& run, const std::string& filename)
{
    readcategory(run, filelines(filename), filename);
}

void readeth3resemisfile(ImportRun& run, const std::string& filename)
{
    readresemis(run, filelines(filename), filename);
}

void readeth3translationlist(ImportRun& run, const std::string& filename)
{
    readeth3translationtext(run, readorfail(filename), filename);
}

void installeth3()
{
    seteth3readers({checkimportfile, readeth3categoryfile, readeth3resemisfile, readeth3translationlist, note_eth3_purchases});
}
