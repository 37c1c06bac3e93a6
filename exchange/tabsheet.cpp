#include "exchange/tabsheet.h"

#include "exchange/detail/importhelpers.h"
#include "exchange/importfiles.h"
#include "exchange/importoptions.h"
#include "exchange/importrun.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/fields.h"
#include "toolkit/griddata.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

namespace {

constexpr const char* nosheetreason =
    "Line 1 names no item: the file is no tab-delimited sheet\n"
    "Line 1 of a sheet holds four cells of headings and then the name of each item, one a cell, the "
    "cells separated by tabs. An XML file (EcoSpold or ILCD) is read on its own page, \"Ecospold\" or "
    "\"ELCD\".";

constexpr const char* shared_name_tally =
    "Industry rows whose name heads more than one column, none of them of the row's code, added as industries of "
    "their own";

constexpr const char* several_units_tally =
    "Rows with a code but no unit that more than one flow of that code fits, added as flows of their own";

constexpr const char* besideresidenttally =
    "Flows added beside a flow of the same name that the project holds, which has another code, unit, "
    "compartment, region or kind (good or waste)";

bool sectionend(std::string_view line) { return line.empty() || line.front() == '\t' || line.front() == '\x1a'; }

std::string orhyphen(std::string_view cell) { return cell.empty() ? std::string("-") : std::string(cell); }

std::string itemname(const ImportOptions& options, std::string_view cell)
{
    std::string name(cell);
    if (options.removequotes) stripquotes(name);
    return name;
}

// What a section holds: its rows' kind and where their values go.
enum class RowKind : std::uint8_t { economic, environmental, industry };

RowKind rowkind(int kind, std::size_t section)
{
    if (section == 0) {
        if (kind == sheetkind::categories || kind == sheetkind::totals) return RowKind::environmental;
        if (kind == sheetkind::industries) return RowKind::industry;
        return RowKind::economic;
    }
    return RowKind::environmental;
}

float valueat(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i <= m.usedrows && j <= m.usedcolumns ? static_cast<float>(m.getelement(i, j)) : 0.0F;
}

template <class List>
std::int32_t appenditem(List& list)
{
    list.insertitem(list.count + 1);
    return list.count;
}

// The reading of one sheet into the project, after it was checked whole.
class SheetReader {
public:
    SheetReader(ImportRun& run, const ParsedSheet& sheet)
        : m_run(run), m_sheet(sheet), m_page(run.options().tab), m_options(run.importoptions())
    {
    }

    void read();

private:
    void readitems();
    void readattributes();
    // False when the run was cancelled.
    bool readsection(std::size_t section);
    std::int32_t economicrow(const SheetRow& row, std::size_t k, std::string& name);
    std::int32_t environmentalrow(const SheetRow& row, std::size_t k, std::string& name);
    std::int32_t industryrow(const SheetRow& row);
    Tnummatrix* target(std::size_t section);
    void writevalues(const SheetRow& row, std::size_t section, std::int32_t r);
    void problemreport();
    // Whether a code gives nothing to match by: empty, blanks, unknown, or missing by the rules.
    bool nocode(const std::string& code) const
    {
        return !usablecode(code) || normalisecode(code, m_options.tolerance).empty();
    }
    template <class List, class Matcher>
    void notebeside(const List& list, Matcher& matcher, std::int32_t resident, std::int32_t added);
    // A row without a unit whose code more than one flow fits: added, and named beside the first.
    template <class List>
    void note_several(const List& list, std::int32_t first, std::int32_t added)
    {
        m_run.tally(several_units_tally,
                    list.getlabel(added) + " " + list.items[added - 1].name + " beside " + list.getlabel(first));
    }
    void count(CountLabel label)
    {
        if (m_run.reading() != nullptr) m_run.reading()->updatecount(label);
    }
    bool matched() const { return m_page.append && m_options.matchcodes; }
    // Asked of the run each time: the run closes its progress window before the problem report,
    // and a reference kept to it would outlive it.
    ProgressReporter& progress() const { return m_run.progress(); }

    ImportRun& m_run;
    const ParsedSheet& m_sheet;
    const TabPageOptions& m_page;
    const ImportOptions& m_options;
    std::int32_t m_q = 0;                     // the count of the kind's list before the run
    std::vector<std::int32_t> m_columns;      // industry of item j (from 1) in m_columns[j - 1]
    // name: the industries of the columns it heads, in column order
    std::unordered_map<std::string, std::vector<std::int32_t>> m_columnsnamed;
    std::int32_t m_residenteconomic = 0;      // the flows the project held before the sheet
    std::int32_t m_residentenvironmental = 0;
    std::unique_ptr<EconomicFlowMatcher> m_economic;
    std::unique_ptr<EnvironmentalFlowMatcher> m_environmental;
    WrittenRows m_written;   // of the section being read
    Tstrvector m_labels = Tstrvector::createempty();
    Tstrvector m_residentnames = Tstrvector::createempty();
    Tstrvector m_importednames = Tstrvector::createempty();
};

void SheetReader::read()
{
    progress().setmessage("File openened");
    progress().startsteps(static_cast<std::uint32_t>(m_sheet.lines));
    progress().showcancel();
    if (!m_page.append) projectdata->newproject();
    m_residenteconomic = economicflows->count;
    m_residentenvironmental = environmentalflows->count;
    if (!progress().cancelled()) {
        progress().step();
        readitems();
        readattributes();
        bool goon = true;
        for (std::size_t s = 0; goon && s < m_sheet.sections.size(); ++s) goon = readsection(s);
        if (goon) progress().setmessage("Closing file");
    }
    // The reading is over: its progress window goes before the problem report shows.
    m_run.closeprogress();
    problemreport();
}

void SheetReader::readitems()
{
    progress().setmessage("Reading item names");
    const auto fill = [this](auto& record, const std::string& name) {
        record.name = name;
        record.author = m_page.author;
    };
    switch (m_page.kind) {
    case sheetkind::alternatives:
        m_q = alternatives->count;
        for (const std::string& name : m_sheet.items) fill(alternatives->items[appenditem(*alternatives) - 1], name);
        break;
    case sheetkind::processes:
        m_q = processes->count;
        for (const std::string& name : m_sheet.items) fill(processes->items[appenditem(*processes) - 1], name);
        break;
    case sheetkind::categories:
        m_q = categories->count;
        for (const std::string& name : m_sheet.items) {
            Tcategory& category = categories->items[appenditem(*categories) - 1];
            fill(category, name);
            // "-": no unit until line 2 gives one (unit 0 would name no unit at all).
            category.unit = 1;
        }
        break;
    case sheetkind::totals:
        m_q = totals->count;
        for (const std::string& name : m_sheet.items) fill(totals->items[appenditem(*totals) - 1], name);
        break;
    case sheetkind::industries: {
        m_q = industries->count;
        // A regional table heads several columns with one name ("agriculture" of DE01 and of
        // FR01): their codes in line 2 tell them apart, also where the project's industries are
        // reused, so that no two columns fall on one industry.
        std::unordered_map<std::string, int> heads;
        for (const std::string& name : m_sheet.items) ++heads[name];
        for (std::size_t j = 0; j < m_sheet.items.size(); ++j) {
            const std::string& name = m_sheet.items[j];
            const bool shared = heads[name] > 1;
            const std::string code = shared && j < m_sheet.attributes.size() ? m_sheet.attributes[j] : std::string();
            std::int32_t c = 0;
            if (m_page.insertindustries) c = shared ? industries->findbynameandcode(name, code) : industries->findbyname(name);
            if (c == 0) {
                c = appenditem(*industries);
                fill(industries->items[c - 1], name);
                if (m_page.insertindustries) industries->items[c - 1].code = code;
            }
            m_columns.push_back(c);
            std::vector<std::int32_t>& named = m_columnsnamed[name];
            if (std::find(named.begin(), named.end(), c) == named.end()) named.push_back(c);
        }
        break;
    }
    default: break;
    }
}

void SheetReader::readattributes()
{
    progress().step();
    if (m_sheet.attributes.empty()) return;
    for (std::size_t j = 0; j < m_sheet.items.size(); ++j) {
        const std::string& cell = m_sheet.attributes[j];
        const std::int32_t item = m_q + static_cast<std::int32_t>(j) + 1;
        if (m_page.kind == sheetkind::processes) {
            const std::string name = cell.empty() ? std::string("-") : cell;
            std::int32_t code = 0;
            for (std::int32_t k = 0; k < countprocessunits(); ++k) {
                std::string text;
                getprocessunitname(static_cast<std::uint8_t>(k), text);
                if (text == name) code = k;
            }
            processes->items[item - 1].unit = code;
        } else if (m_page.kind == sheetkind::categories) {
            categories->items[item - 1].unit = units->findoradd(orhyphen(cell));
            count(CountLabel::units);
        } else if (m_page.kind == sheetkind::industries && !m_page.insertindustries) {
            industries->items[item - 1].code = cell;
        }
    }
}

std::int32_t SheetReader::economicrow(const SheetRow& row, std::size_t k, std::string& name)
{
    const std::int32_t region = extractregionsuffix(m_options, name, m_run.reading());
    const std::int32_t klass = klasses->findoradd(row.third);
    count(CountLabel::classes);
    const std::uint8_t kind = wastekind(m_options, row.third);
    const std::int32_t unit = units->findoradd(row.unit);
    count(CountLabel::units);
    std::int32_t r = static_cast<std::int32_t>(k);
    std::int32_t several = 0;   // the first of the flows a row without a unit could mean
    if (matched()) {
        if (!m_economic) m_economic = std::make_unique<EconomicFlowMatcher>(*economicflows);
        // An empty unit cell matches a flow of any unit, which then keeps its own: the one flow of
        // the row's code that fits, as a row without a code joins the one flow of its name.
        const std::int32_t matchunit = row.unitgiven ? unit : 0;
        // A data-set number may name a product in two units: a row without a unit joins only the
        // one flow of its number that fits.
        if (row.sourcenumber != 0) {
            if (row.unitgiven)
                r = m_economic->findmatching(row.code, row.sourcenumber, 0, unit, region, kind);
            else if ((r = m_economic->find_numbered_alone(row.sourcenumber, 0, kind)) == 0)
                several = m_economic->findmatching(row.code, row.sourcenumber, 0, 0, region, kind);
        } else if (row.unitgiven) {
            r = m_economic->findmatching(row.code, 0, m_options.tolerance, unit, region, kind);
        } else if ((r = m_economic->find_coded_alone(row.code, m_options.tolerance, 0, region, kind)) == 0) {
            several = m_economic->findmatching(row.code, 0, m_options.tolerance, 0, region, kind);
        }
        // A row without a code has its name: the flow of that name, unit, region, kind and class
        // (where the row gives one). Without a unit the row joins only the one flow that fits; of
        // two (kg and t, say) it would take the first, and a second row the same.
        if (r == 0 && nocode(row.code))
            r = m_economic->findnamed(name, matchunit, region, kind, row.thirdgiven ? klass : 0, !row.unitgiven);
        // A row refused as a second on its flow is not asked about.
        if (r != 0 && m_written.collision(r, row.values) != 0) return r;
        if (r != 0 && economicflows->items[r - 1].name != name) {
            Timportedflow flow;
            flow.name = name;
            flow.code = row.code;
            flow.kind = kind;
            flow.unit = unit;
            flow.region = region;
            m_economic->adjustnamelogged(m_run.namechoice(), r, m_labels, m_residentnames, m_importednames, flow);
        }
        if (r == 0) r = economicflows->count + 1;
    }
    progress().setmessage("[G] " + name);
    if (r > economicflows->count) {
        r = appenditem(*economicflows);
        Teconomicflow& flow = economicflows->items[r - 1];
        flow.name = name;
        flow.code = row.code;
        flow.klass = klass;
        flow.kind = kind;
        flow.region = region;
        flow.unit = unit;
        if (several != 0)
            note_several(*economicflows, several, r);
        else if (matched())
            notebeside(*economicflows, *m_economic, m_residenteconomic, r);
    }
    return r;
}

std::int32_t SheetReader::environmentalrow(const SheetRow& row, std::size_t k, std::string& name)
{
    const std::int32_t region = extractregionsuffix(m_options, name, m_run.reading());
    const std::int32_t compartment = compartments->findoradd(row.third);
    count(CountLabel::compartments);
    const std::int32_t unit = units->findoradd(row.unit);
    count(CountLabel::units);
    std::int32_t r = static_cast<std::int32_t>(k);
    std::int32_t several = 0;   // the first of the flows a row without a unit could mean
    if (matched()) {
        if (!m_environmental) m_environmental = std::make_unique<EnvironmentalFlowMatcher>(*environmentalflows);
        r = 0;
        // An empty unit cell matches a flow of any unit, which then keeps its own: the one flow of
        // the row's code that fits, as a row without a code joins the one flow of its name.
        const std::int32_t matchunit = row.unitgiven ? unit : 0;
        // A data-set number may name a flow in two units: a row without a unit joins only the one
        // flow of its number that fits.
        if (row.sourcenumber != 0) {
            if (row.unitgiven)
                r = m_environmental->findmatching(row.code, row.sourcenumber, 0, unit, region, compartment);
            else if ((r = m_environmental->find_numbered_alone(row.sourcenumber, 0, compartment)) == 0)
                several = m_environmental->findmatching(row.code, row.sourcenumber, 0, 0, region, compartment);
        }
        // Without a flow of that data-set number the code decides, as for any other code.
        if (r == 0 && several == 0) {
            if (row.unitgiven)
                r = m_environmental->findmatching(row.code, 0, m_options.tolerance, unit, region, compartment);
            else if ((r = m_environmental->find_coded_alone(row.code, m_options.tolerance, 0, region, compartment)) == 0)
                several = m_environmental->findmatching(row.code, 0, m_options.tolerance, 0, region, compartment);
        }
        // A row without a code has its name: the flow of that name, compartment, region and unit;
        // without a unit, the one flow that fits.
        if (r == 0 && nocode(row.code))
            r = m_environmental->findnamed(name, matchunit, region, compartment, !row.unitgiven);
        // A row refused as a second on its flow is not asked about.
        if (r != 0 && m_written.collision(r, row.values) != 0) return r;
        if (r != 0 && environmentalflows->items[r - 1].name != name) {
            Timportedflow flow;
            flow.name = name;
            flow.code = row.code;
            flow.unit = unit;
            flow.region = region;
            flow.compartment = compartment;
            m_environmental->adjustnamelogged(m_run.namechoice(), r, m_labels, m_residentnames, m_importednames, flow);
        }
        if (r == 0) r = environmentalflows->count + 1;
    }
    progress().setmessage("[E] " + name);
    if (r > environmentalflows->count) {
        r = appenditem(*environmentalflows);
        Tenvironmentalflow& flow = environmentalflows->items[r - 1];
        flow.name = name;
        flow.code = row.code;
        flow.compartment = compartment;
        flow.region = region;
        flow.unit = unit;
        if (several != 0)
            note_several(*environmentalflows, several, r);
        else if (matched())
            notebeside(*environmentalflows, *m_environmental, m_residentenvironmental, r);
    }
    return r;
}

// A row that became a new flow although the project held one of the same name before the sheet
// (code, unit, compartment, region or kind told them apart): the report names it, so that the
// user sees where a sheet may have meant a flow the project has.
template <class List, class Matcher>
void SheetReader::notebeside(const List& list, Matcher& matcher, std::int32_t resident, std::int32_t added)
{
    const std::string& name = list.items[added - 1].name;
    std::int32_t same = 0;
    if constexpr (std::is_same_v<List, Teconomicflows>)
        same = matcher.findnamed(name, 0, 0, 2);
    else
        same = matcher.findnamed(name, 0, 0, 0);
    if (same == 0 || same > resident) return;
    m_run.tally(besideresidenttally, list.getlabel(added) + " " + name + " beside " + list.getlabel(same));
}

std::int32_t SheetReader::industryrow(const SheetRow& row)
{
    const std::int32_t stage = stages->findoradd(row.third);
    count(CountLabel::stages);
    const std::int32_t unit = units->findoradd(row.unit);
    count(CountLabel::units);
    progress().setmessage("Industry = " + row.name);
    // An input-output table is square: the row of an industry that heads a column is that
    // column's industry. The row takes the column of its name and code; its name alone decides
    // only where it heads one column, whatever code either side carries.
    if (const auto named = m_columnsnamed.find(row.name); named != m_columnsnamed.end()) {
        const std::vector<std::int32_t>& columns = named->second;
        std::int32_t c = 0;
        for (const std::int32_t k : columns)
            if (c == 0 && !row.code.empty() && industries->items[k - 1].code == row.code) c = k;
        if (c == 0 && columns.size() == 1) {
            c = columns.front();
            if (industries->items[c - 1].code.empty()) industries->items[c - 1].code = row.code;
        }
        if (c != 0) {
            Tindustry& industry = industries->items[c - 1];
            // An industry of a code of its own keeps what that code describes.
            if (industry.code == row.code) {
                industry.unit = unit;
                industry.stage = stage;
            }
            return c;
        }
        m_run.tally(shared_name_tally, row.name + " " + (row.code.empty() ? std::string("(no code)") : row.code));
    }
    std::int32_t r = industries->findbynameandcode(row.name, row.code);
    if (r == 0) {
        r = appenditem(*industries);
        industries->items[r - 1].name = row.name;
        industries->items[r - 1].code = row.code;
    }
    industries->items[r - 1].unit = unit;
    industries->items[r - 1].stage = stage;
    return r;
}

Tnummatrix* SheetReader::target(std::size_t section)
{
    switch (m_page.kind) {
    case sheetkind::alternatives: return section == 0 ? &alternativedata->fmatrix : nullptr;
    case sheetkind::processes: return section == 0 ? &processdata->tmatrix : &processdata->imatrix;
    case sheetkind::categories: return &categorydata->cmatrix;
    case sheetkind::totals: return &totaldata->totmatrix;
    case sheetkind::industries: return section == 0 ? &industrydata->tmatrix : &industrydata->imatrix;
    default: return nullptr;
    }
}

void SheetReader::writevalues(const SheetRow& row, std::size_t section, std::int32_t r)
{
    Tnummatrix* m = target(section);
    if (m == nullptr) return;
    for (const auto& [j, x] : row.values) {
        const std::int32_t item = m_page.kind == sheetkind::industries ? m_columns[j - 1] : m_q + j;
        // Categories hold their factors by row; every other table by column.
        const bool byrow = m_page.kind == sheetkind::categories;
        const auto i = static_cast<std::uint32_t>(byrow ? item : r);
        const auto c = static_cast<std::uint32_t>(byrow ? r : item);
        if (mayoverridevalue(m_options, x, valueat(*m, i, c), m_run.user())) m->setelement(i, c, x);
    }
}

bool SheetReader::readsection(std::size_t section)
{
    const RowKind kind = rowkind(m_page.kind, section);
    const std::vector<SheetRow>& rows = m_sheet.sections[section];
    // Two rows of a section on one flow (or industry) would write into the same cells: a row that
    // writes a cell an earlier row wrote for its flow is refused alone, named with its line, and
    // the rest of the section is read.
    const bool checked = target(section) != nullptr;
    m_written.clear();
    for (std::size_t k = 1; k <= rows.size(); ++k) {
        if (progress().cancelled()) return false;
        progress().step();
        const SheetRow& row = rows[k - 1];
        std::string name = row.name;
        std::int32_t r = 0;
        switch (kind) {
        case RowKind::economic: r = economicrow(row, k, name); break;
        case RowKind::environmental: r = environmentalrow(row, k, name); break;
        case RowKind::industry: r = industryrow(row); break;
        }
        if (checked) {
            if (const std::size_t first = m_written.collision(r, row.values); first != 0) {
                const std::string label = kind == RowKind::economic        ? economicflows->getlabel(r)
                                          : kind == RowKind::environmental ? environmentalflows->getlabel(r)
                                                                           : industries->getlabel(r);
                WrittenRows::tallyrefused(m_run, "line", row.line, name, label, first);
                continue;
            }
            m_written.add(r, row.line, row.values);
        }
        writevalues(row, section, r);
    }
    // The end line of the section.
    progress().step();
    return true;
}

void SheetReader::problemreport()
{
    const std::uint32_t n = m_labels.length;
    if (n == 0) return;
    GridData grid(3, static_cast<int>(n) + 1);
    grid.Cells[0][0] = "Label";
    grid.Cells[1][0] = "Name";
    grid.Cells[2][0] = "Imported";
    for (std::uint32_t k = 1; k <= n; ++k) {
        grid.Cells[0][static_cast<int>(k)] = m_labels.getelement(k);
        grid.Cells[1][static_cast<int>(k)] = m_residentnames.getelement(k);
        grid.Cells[2][static_cast<int>(k)] = m_importednames.getelement(k);
    }
    m_run.user().showtable("Detected problems in matching flows", grid);
}

}  // namespace

int sectioncount(int kind)
{
    return kind == sheetkind::categories || kind == sheetkind::totals ? 1 : 2;
}

ParsedSheet parsesheet(std::string_view text, int kind, bool matched, const ImportOptions& options,
                       const std::string& filename)
{
    ParsedSheet sheet;
    sheet.lines = countlines(text);
    LineCursor cursor(text);
    std::string_view line;
    const auto fail = [&](const std::string& reason) {
        throw EImportFailed(importfailuretext(reason, filename, static_cast<std::int64_t>(cursor.linenumber())));
    };
    if (!cursor.next(line)) fail("The file holds no data");
    {
        const TabCells cells(line);
        for (std::size_t k = 5; k <= cells.size() && !cells[k].empty(); ++k)
            sheet.items.push_back(itemname(options, cells[k]));
    }
    // Without an item the rows would come in as flows of no item: such a file is no sheet (an
    // XML file chosen on this page by mistake comes in as one flow per line).
    if (sheet.items.empty()) fail(nosheetreason);
    const std::size_t n = sheet.items.size();
    if (cursor.next(line)) {
        const TabCells cells(line);
        bool used = false;
        for (std::size_t k = 5; k <= cells.size(); ++k) used = used || !cells[k].empty();
        if (used)
            for (std::size_t j = 1; j <= n; ++j) sheet.attributes.push_back(cells.text(4 + j));
    }
    const int sections = sectioncount(kind);
    for (int s = 0; s < sections; ++s) {
        std::vector<SheetRow>& rows = sheet.sections.emplace_back();
        while (cursor.next(line) && !sectionend(line)) {
            const TabCells cells(line);
            SheetRow& row = rows.emplace_back();
            row.line = cursor.linenumber();
            row.name = itemname(options, cells[1]);
            row.code = cells.text(2);
            normalisemissingcode(options, row.code);
            row.third = orhyphen(cells[3]);
            row.unit = orhyphen(cells[4]);
            row.thirdgiven = !cells[3].empty();
            row.unitgiven = !cells[4].empty();
            try {
                const bool flowrow = rowkind(kind, static_cast<std::size_t>(s)) != RowKind::industry;
                if (matched && flowrow) row.sourcenumber = eiidnumber(row.code);
                for (std::size_t j = 1; j <= n; ++j)
                    if (const float x = importednumber(options, cells[4 + j]); x != 0)
                        row.values.emplace_back(static_cast<std::int32_t>(j), x);
            } catch (const EConvertError& e) {
                fail(e.what());
            }
        }
    }
    return sheet;
}

void ImportTabDelimitedData(ImportRun& run)
{
    const TabPageOptions& page = run.options().tab;
    std::optional<std::string> text;
    {
        const BusyCursor busy;
        text = readtextfile(page.filename);
    }
    if (!text) throw ECannotOpenImport();
    readtabsheettext(run, *text, page.filename);
}

void readtabsheettext(ImportRun& run, std::string_view text, const std::string& filename)
{
    const TabPageOptions& page = run.options().tab;
    const ParsedSheet sheet =
        parsesheet(text, page.kind, page.append && run.importoptions().matchcodes, run.importoptions(), filename);
    SheetReader(run, sheet).read();
    switch (page.kind) {
    case sheetkind::alternatives: alternatives->invalidatecalculation(); break;
    case sheetkind::processes: processes->invalidatecalculation(); break;
    case sheetkind::categories: categories->invalidatecalculation(); break;
    case sheetkind::totals: totals->invalidatecalculation(); break;
    case sheetkind::industries: industries->invalidatecalculation(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

using Table = std::vector<std::vector<std::string>>;

const Table& sampletable(int kind)
{
    static const Table alternativessample{
        {"", "", "", "", "option A", "option B", "option C"},
        {"", "", "", "", "", "", ""},
        {"electricity UK", "QW-12-b", "energy", "MJ", "0", "1000", "0"},
        {"electricity FR", "QW-12-w", "energy", "MJ", "1000", "0", "0"}};
    static const Table processessample{
        {"", "", "", "", "steel production", "electricity generation", "mining of iron ore"},
        {"", "", "", "", "", "", ""},
        {"electricity", "QW-12-b", "energy", "MJ", "-213", "1000", "-48.3"},
        {"steel", "23-de/x", "material", "kg", "1e6", "0", "-5.3"},
        {"", "", "", "", "", "", ""},
        {"CO2", "32-45-98", "to air", "kg", "12", "1.7e4", "0"},
        {"iron ore", "", "resource", "tonne", "0", "-2300", "0"}};
    static const Table categoriessample{
        {"", "", "", "", "global warming", "toxicity", "resource scarcity"},
        {"", "", "", "", "kg CO2", "kg BW", "-"},
        {"CO2", "32-45-98", "to air", "kg", "1", "0", "0"},
        {"Hg", "34-0-77", "to air", "kg", "0", "12e3", "0"},
        {"iron ore", "", "resource", "tonne", "0", "0", "-150"}};
    static const Table totalssample{
        {"", "", "", "", "world 1995", "Europe 1997"},
        {"", "", "", "", "kg CO2", "kg BW"},
        {"CO2", "32-45-98", "to air", "", "1e15", "2e14"},
        {"Hg", "34-0-77", "to air", "kg", "1e8", "3e6"},
        {"iron ore", "", "resource", "tonne", "-1e7", "-2e6"}};
    static const Table industriessample{
        {"", "", "", "", "steel production", "electricity generation", "mining of iron ore"},
        {"", "", "", "", "", "", ""},
        {"steel production", "QW-12-b", "basic materials", "euro", "0.1", "0.3", "0.6"},
        {"electricity generation", "23-de/x", "energy production", "euro", "0.2", "0.4", "0.4"},
        {"mining of iron ore", "13459", "resource mining", "euro", "0.1", "0.7", "0.2"},
        {"", "", "", "", "", "", ""},
        {"CO2", "32-45-98", "to air", "kg", "12", "1.7e4", "0"},
        {"iron ore", "", "resource", "tonne", "0", "-2300", "0"}};
    switch (kind) {
    case sheetkind::alternatives: return alternativessample;
    case sheetkind::categories: return categoriessample;
    case sheetkind::totals: return totalssample;
    case sheetkind::industries: return industriessample;
    default: return processessample;
    }
}

}  // namespace

GridData samplesheet(int kind)
{
    const Table& table = sampletable(kind);
    GridData grid(static_cast<int>(table.front().size()), static_cast<int>(table.size()));
    grid.FixedRows = 0;
    grid.FixedCols = 0;
    for (std::size_t r = 0; r < table.size(); ++r)
        for (std::size_t c = 0; c < table[r].size(); ++c)
            grid.Cells[static_cast<int>(c)][static_cast<int>(r)] = table[r][c];
    return grid;
}

std::vector<std::string> samplesheetlines(int kind)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : sampletable(kind)) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) line += (c == 0 ? "" : "\t") + row[c];
        lines.push_back(line);
    }
    return lines;
}
