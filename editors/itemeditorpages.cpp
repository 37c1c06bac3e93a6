/*
 * Turns the sparse matrices of the model into the rows and grids of the item editor's flow pages.
 * build_flow_page picks the row builder for the item's kind, the builders describe a matrix as an
 * EntryLine, and addentries walks it and makes one FlowRow per entry that passes the sign test.
 * flowcolumns then decides which cells are shown, and flowgrid and finishflowpage lay them out, so
 * a row may carry texts that no column displays. The builders read the global project, item data
 * and lists, which must exist before a call; nothing here writes to them.
 */
#include "editors/itemeditorpages.h"

#include "editors/detail/editoritems.h"
#include "editors/detail/flowrows.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfo.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <functional>
#include <optional>

using namespace editordetail;

// The style is a snapshot: a later change of the settings or the project shows only in a style
// taken anew.
FlowPageStyle flowpagestyle(bool details)
{
    FlowPageStyle style;
    style.details = details;
    style.includecodes = programsettings->includecodes;
    style.autowidth = programsettings->autowidth;
    // A stored width of 0 counts as not set and gives 40.
    style.labelwidth = programsettings->labelwidth != 0 ? programsettings->labelwidth : 40;
    style.financialeconomic = projectdata->financialeconomicflows;
    style.financialenvironmental = projectdata->financialenvironmentalflows;
    style.costunit = projectdata->costunit;
    return style;
}

namespace editordetail {

// Headings and cells both follow the list made here, so the order is decided in one place. For a
// process with details and costs on and codes off, the outflow page gives label, name, value,
// unit, cost, uncertainty, meta; the inflow page swaps cost and uncertainty.
std::vector<FlowColumn> flowcolumns(char kind, FlowPage page, const FlowPageStyle& style)
{
    const bool view = isresultview(kind);
    const bool details = style.details;
    std::vector<FlowColumn> columns{FlowColumn::label, FlowColumn::name};
    if (style.includecodes) columns.push_back(FlowColumn::code);
    columns.push_back(FlowColumn::value);
    columns.push_back(FlowColumn::unit);
    const auto add = [&columns](bool present, FlowColumn column) {
        if (present) columns.push_back(column);
    };
    if (economicpage(page)) {
        // Alternatives are left out because alternativerows passes no distributions for its
        // entries.
        const bool uncertainty = details && !view && (kind == 'P' || kind == 'I');
        // The cost does not depend on `view`: a result view computes its own costs and can show
        // them.
        const bool cost = details && style.financialeconomic;
        // The outflow page shows the costs before the uncertainty.
        if (page == FlowPage::inflows) add(uncertainty, FlowColumn::uncertainty);
        add(cost, FlowColumn::cost);
        if (page == FlowPage::outflows) add(uncertainty, FlowColumn::uncertainty);
        add(details && !view && kind == 'P', FlowColumn::meta);
    } else {
        add(details && !view && kind != 'A', FlowColumn::uncertainty);
        add(details && style.financialenvironmental, FlowColumn::cost);
        add(details && !view && (kind == 'P' || kind == 'C'), FlowColumn::meta);
    }
    return columns;
}

std::string columnheading(FlowColumn column, const FlowPageStyle& style)
{
    switch (column) {
    case FlowColumn::label: return "Label";
    case FlowColumn::name: return "Name";
    case FlowColumn::code: return "Code";
    case FlowColumn::value: return "Value";
    case FlowColumn::unit: return "Unit";
    case FlowColumn::uncertainty: return "Uncertainty";
    case FlowColumn::cost: return "Value (" + style.costunit + ")";
    case FlowColumn::meta: return "Meta-information";
    }
    // Reached only by a value outside the listed enumerators.
    return "";
}

// Grid row 0 is kept for the headings, so rows[r] lands in grid row r + 1, and a page without
// entries still has its heading row.
GridData flowgrid(const std::vector<FlowColumn>& columns, const std::vector<FlowRow>& rows, const FlowPageStyle& style)
{
    std::vector<std::string> headings;
    for (const FlowColumn column : columns) headings.push_back(columnheading(column, style));
    GridData grid(static_cast<int>(columns.size()), static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c)
            grid.Cells(static_cast<int>(c), static_cast<int>(r) + 1) = rows[r].cell(columns[c]);
    // Comes after the cells are filled, so that fitting the widths has texts to work on.
    finishflowpage(grid, headings, static_cast<int>(rows.size()), style);
    // The label, name and code come first and say what a row is.
    for (const FlowColumn column : columns) {
        // Stops at the first other column: label, name, code, value gives namecols 3, and without
        // codes 2.
        if (column != FlowColumn::label && column != FlowColumn::name && column != FlowColumn::code) break;
        ++grid.namecols;
    }
    return grid;
}

}  // namespace editordetail

std::vector<std::string> flowpagecolumns(char kind, FlowPage page, const FlowPageStyle& style)
{
    std::vector<std::string> headings;
    for (const FlowColumn column : flowcolumns(kind, page, style)) headings.push_back(columnheading(column, style));
    return headings;
}

void finishflowpage(GridData& grid, const std::vector<std::string>& headings, int datarows, const FlowPageStyle& style)
{
    // The size follows the headings and the row count given, so the grid agrees with them whatever
    // size it had before.
    grid.setColCount(static_cast<int>(headings.size()));
    grid.setRowCount(datarows + 1);
    for (std::size_t c = 0; c < headings.size(); ++c) grid.Cells(static_cast<int>(c), 0) = headings[c];
    grid.FixedRows = 1;
    grid.FixedCols = 1;
    grid.RowSelect = true;
    // Columns 0 and 1 get set widths. The later ones get at least 7 per heading character plus 4:
    // "Uncertainty" has 11 characters and so gets 81 or more.
    grid.setcolwidth(0, style.labelwidth);
    if (grid.ColCount() > 1) grid.setcolwidth(1, 200);
    // The short cells of a column ("-") must not cut its heading ("Uncertainty").
    for (int c = 2; c < grid.ColCount(); ++c)
        grid.setcolwidth(c, std::max(grid.colwidth(c), 7 * static_cast<int>(headings[static_cast<std::size_t>(c)].size()) + 4));
    formatgrid(grid, style.autowidth ? gridflag::fitwidths : 0);
}

namespace {

// An element of a companion matrix; the default outside the part it has reached.
template <class Matrix>
auto companion(const Matrix& m, std::int32_t i, std::int32_t j) -> decltype(m.getelement(1, 1))
{
    // A companion matrix can have a smaller used part than its value matrix, so a valid entry may
    // have no partner here; it then reads as the default, 0 for numbers. The test against 1 comes
    // before the casts, since a negative index cast to unsigned would become a huge one.
    if (i < 1 || j < 1 || static_cast<std::uint32_t>(i) > m.usedrows || static_cast<std::uint32_t>(j) > m.usedcolumns)
        return {};
    return m.getelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
}

// Where neither matrix reaches the entry, both the code and the parameter go into the text as 0.
std::string spread(const Tcountmatrix& distr, const Tnummatrix& unc, std::int32_t i, std::int32_t j)
{
    return distributiontext(static_cast<std::int32_t>(companion(distr, i, j)), static_cast<float>(companion(unc, i, j)));
}

// One row of an economic flow, an industry or an environmental flow with the item's entry.
FlowRow economicrow(std::int32_t e)
{
    const Teconomicflow& flow = economicflows->item(e);
    return {economicflows->getlabel(e), economicflows->getfullname(e), flow.code};
}
FlowRow industryrow(std::int32_t j)
{
    return {industries->getlabel(j), industries->getfullname(j), industries->item(j).code};
}
FlowRow environmentalrow(std::int32_t g)
{
    return {environmentalflows->getlabel(g), environmentalflows->getfullname(g), environmentalflows->item(g).code};
}

// Value and cost in the page's sign: inflows and resources show minus the entry.
void setamounts(FlowRow& row, long double entry, bool negated, std::optional<float> cost)
{
    // A stored -2.5 on an inflow page is shown as 2.5. The cost is negated together with the
    // entry, so both cells of a row follow one sign rule; without a cost its cell stays as it was.
    row.value = extendedtostr(negated ? -entry : entry);
    if (cost) row.cost = negated ? extendedtostr(-static_cast<long double>(*cost)) : numtostr(*cost);
}

// One data matrix of the item's entries, and what a row shows beside each entry of row item k.
struct EntryLine {
    // Held by reference, like the pointers below: an EntryLine serves one addentries call, and its
    // matrices must outlast that call.
    const Tnummatrix& values;
    FlowRow (*rowof)(std::int32_t k);
    std::function<std::string(std::int32_t k)> unit;
    std::function<std::optional<float>(std::int32_t k)> cost;   // empty: no cost
    // Set distr and unc together: addentries tests only distr and then reads both. Null leaves the
    // uncertainty cell empty.
    const Tcountmatrix* distr = nullptr;
    const Tnummatrix* unc = nullptr;
    // Null leaves the meta cell empty.
    const Tstrmatrix* comments = nullptr;
    bool byrow = false;   // the item is a row (a category's factors), not a column
};

// The rows of the entries of the item with the page's sign.
void addentries(std::vector<FlowRow>& rows, const EntryLine& line, std::int32_t item, bool negative)
{
    const auto add = [&](std::int32_t k, long double v) {
        // A stored zero fails both tests, so it appears on neither page of a pair.
        if (negative ? v >= 0 : v <= 0) return;
        // The companions share the orientation of the values. Category 2 with flow 7 reads element
        // (2, 7), while process 2 with flow 7 reads (7, 2).
        const std::int32_t i = line.byrow ? item : k;
        const std::int32_t j = line.byrow ? k : item;
        FlowRow row = line.rowof(k);
        row.unit = line.unit(k);
        if (line.distr != nullptr) row.uncertainty = spread(*line.distr, *line.unc, i, j);
        if (line.comments != nullptr) row.meta = companion(*line.comments, i, j);
        // An empty std::function throws when called, hence the test before the call.
        setamounts(row, v, negative, line.cost ? line.cost(k) : std::nullopt);
        rows.push_back(std::move(row));
    };
    if (line.byrow)
        eachinrow(line.values, item, add);
    else
        eachincolumn(line.values, item, add);
}

std::vector<FlowRow> alternativerows(std::int32_t a, bool negative)
{
    const Talternativedata& d = *alternativedata;
    std::vector<FlowRow> rows;
    // The lambdas refer to local variables by reference, which is enough because addentries calls
    // them before it returns.
    addentries(rows, {d.fmatrix, economicrow, [&](std::int32_t e) { return getflowunittext(d, e); },
                      [&](std::int32_t e) { return getflowcost(d, e, a); }},
               a, negative);
    // The cost column of an industry shows its amount.
    addentries(rows, {d.ymatrix, industryrow, [&](std::int32_t j) { return getindustryunittext(d, j); },
                      [&](std::int32_t j) { return d.getindustryamount(j, a); }},
               a, negative);
    return rows;
}

// `negative` has to agree with `page`: the page only chooses the matrices, the flag alone chooses
// the sign. Economic flows are appended before industries, which fixes the row order.
std::vector<FlowRow> processrows(std::int32_t p, FlowPage page, bool negative)
{
    const Tprocessdata& d = *processdata;
    std::vector<FlowRow> rows;
    if (!economicpage(page)) {
        addentries(rows, {d.imatrix, environmentalrow, [&](std::int32_t g) { return getinterventionunittext(d, g, p); },
                          [&](std::int32_t g) { return getinterventioncost(d, g, p); }, &d.imatrixdistr,
                          &d.imatrixunc, &d.imatrixcom},
                   p, negative);
        return rows;
    }
    addentries(rows, {d.tmatrix, economicrow, [&](std::int32_t e) { return getflowunittext(d, e, p); },
                      [&](std::int32_t e) { return getflowcost(d, e, p); }, &d.tmatrixdistr, &d.tmatrixunc,
                      &d.tmatrixcom},
               p, negative);
    // No comment matrix is passed, so industry rows keep an empty meta cell below economic flows
    // that may fill theirs.
    addentries(rows, {d.hmatrix, industryrow, [&](std::int32_t j) { return getindustryunittext(d, j, p); },
                      [&](std::int32_t j) { return getindustrycost(d, j, p); }, &d.hmatrixdistr, &d.hmatrixunc},
               p, negative);
    return rows;
}

// Same scheme as processrows, but without comments, and with a second economic matrix that is
// treated differently on the inflow page.
std::vector<FlowRow> industryrows(std::int32_t i, FlowPage page, bool negative)
{
    const Tindustrydata& d = *industrydata;
    std::vector<FlowRow> rows;
    if (!economicpage(page)) {
        addentries(rows, {d.imatrix, environmentalrow, [&](std::int32_t g) { return getinterventionunittext(d, g, i); },
                          [&](std::int32_t g) { return getinterventioncost(d, g, i); }, &d.imatrixdistr,
                          &d.imatrixunc},
                   i, negative);
        return rows;
    }
    addentries(rows, {d.hmatrix, economicrow, [&](std::int32_t e) { return getflowunittext(d, e, i); },
                      [&](std::int32_t e) { return getflowcost(d, e, i); }, &d.hmatrixdistr, &d.hmatrixunc},
               i, negative);
    // These entries bypass addentries and so its sign test and negation. With 0.2 and -0.1 in the
    // column, the inflow page lists both with their signs and the outflow page lists neither.
    if (page == FlowPage::inflows) {
        // Input coefficients of the industry-by-industry table: every entry, shown as stored.
        eachincolumn(d.tmatrix, i, [&](std::int32_t j, long double v) {
            FlowRow row = industryrow(j);
            row.unit = getindustryunittext(d, j, i);
            row.uncertainty = spread(d.tmatrixdistr, d.tmatrixunc, j, i);
            row.value = extendedtostr(v);
            row.cost = numtostr(getindustrycost(d, j, i));
            rows.push_back(std::move(row));
        });
    }
    return rows;
}

}  // namespace

// A kind outside the five cases, a result view's included, raises ERangeError. An alternative gets
// no environmental rows, and a category or total no economic ones; such a page is a grid with
// headings alone.
GridData build_flow_page(char kind, std::int32_t item, FlowPage page, const FlowPageStyle& style)
{
    std::vector<FlowRow> rows;
    const bool economic = economicpage(page);
    // What enters an item is stored with a minus sign, so these two pages pick the negative
    // entries.
    const bool negative = page == FlowPage::inflows || page == FlowPage::resources;
    switch (kind) {
    case 'A':
        if (economic) rows = alternativerows(item, negative);
        break;
    case 'P': rows = processrows(item, page, negative); break;
    case 'I': rows = industryrows(item, page, negative); break;
    case 'C':
        if (!economic) {
            const Tcategorydata& d = *categorydata;
            // The empty braces stand for the missing cost function, and the final `true` marks the
            // category as a row of cmatrix, so the walk goes along that row.
            addentries(rows, {d.cmatrix, environmentalrow, [&](std::int32_t g) { return getfactorunittext(d, item, g); },
                              {}, &d.cmatrixdistr, &d.cmatrixunc, &d.cmatrixcom, true},
                       item, negative);
        }
        break;
    case 'T':
        if (!economic) {
            const Ttotaldata& d = *totaldata;
            // A total is a column, as a process is, so byrow keeps its default.
            addentries(rows, {d.totmatrix, environmentalrow, [](std::int32_t g) { return getunittext(*totaldata, g); },
                              {}, &d.totmatrixdistr, &d.totmatrixunc},
                       item, negative);
        }
        break;
    default: throw ERangeError();
    }
    // The rows were built without regard to the style; the column list drops what this page does
    // not show.
    return flowgrid(flowcolumns(kind, page, style), rows, style);
}

CutOffBox cutoffbox(char kind, char labelkind, std::int32_t flow, bool allowed)
{
    CutOffBox box;
    // The early return leaves both flags false. isitem is asked before the flow is read, so an
    // index that names no flow is not looked up.
    if ((labelkind != 'G' && labelkind != 'W') || !economicflows->isitem(flow)) return box;
    box.checked = economicflows->item(flow).cutoff == 0;
    // With the automatic cut-off on, the box is locked for a flow for which hasnoproducer holds.
    // Otherwise a process may change it as long as the caller allows editing.
    box.enabled = allowed && kind == 'P' && (!projectdata->automaticcutoff || !processdata->hasnoproducer(flow));
    return box;
}
