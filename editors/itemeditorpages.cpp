#include "editors/itemeditorpages.h"

#include "editors/detail/editoritems.h"
#include "editors/detail/flowrows.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfo.h"
#include "toolkit/numtext.h"

using namespace editordetail;

FlowPageStyle flowpagestyle(bool details)
{
    FlowPageStyle style;
    style.details = details;
    style.includecodes = programsettings->includecodes;
    style.autowidth = programsettings->autowidth;
    style.labelwidth = programsettings->labelwidth != 0 ? programsettings->labelwidth : 40;
    style.financialeconomic = projectdata->financialeconomicflows;
    style.financialenvironmental = projectdata->financialenvironmentalflows;
    style.costunit = projectdata->costunit;
    return style;
}

namespace editordetail {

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
        const bool uncertainty = details && !view && (kind == 'P' || kind == 'I');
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
    return "";
}

GridData flowgrid(const std::vector<FlowColumn>& columns, const std::vector<FlowRow>& rows, const FlowPageStyle& style)
{
    std::vector<std::string> headings;
    for (const FlowColumn column : columns) headings.push_back(columnheading(column, style));
    GridData grid(static_cast<int>(columns.size()), static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c)
            grid.Cells(static_cast<int>(c), static_cast<int>(r) + 1) = rows[r].cell(columns[c]);
    finishflowpage(grid, headings, static_cast<int>(rows.size()), style);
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
    grid.setColCount(static_cast<int>(headings.size()));
    grid.setRowCount(datarows + 1);
    for (std::size_t c = 0; c < headings.size(); ++c) grid.Cells(static_cast<int>(c), 0) = headings[c];
    grid.FixedRows = 1;
    grid.FixedCols = 1;
    grid.RowSelect = true;
    grid.setcolwidth(0, style.labelwidth);
    if (grid.ColCount() > 1) grid.setcolwidth(1, 200);
    formatgrid(grid, style.autowidth ? gridflag::fitwidths : 0);
}

namespace {

// An element of a companion matrix; the default outside the part it has reached.
template <class Matrix>
auto companion(const Matrix& m, std::int32_t i, std::int32_t j) -> decltype(m.getelement(1, 1))
{
    if (i < 1 || j < 1 || static_cast<std::uint32_t>(i) > m.usedrows || static_cast<std::uint32_t>(j) > m.usedcolumns)
        return {};
    return m.getelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
}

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
    row.value = extendedtostr(negated ? -entry : entry);
    if (cost) row.cost = negated ? extendedtostr(-static_cast<long double>(*cost)) : numtostr(*cost);
}

// The entries of a column with the page's sign.
template <class F>
void entriesofsign(const Tnummatrix& m, std::int32_t j, bool negative, F&& f)
{
    eachincolumn(m, j, [&](std::int32_t i, long double v) {
        if (negative ? v < 0 : v > 0) f(i, v);
    });
}

std::vector<FlowRow> alternativerows(std::int32_t a, bool inflows)
{
    std::vector<FlowRow> rows;
    const Talternativedata& data = *alternativedata;
    entriesofsign(data.fmatrix, a, inflows, [&](std::int32_t e, long double v) {
        FlowRow row = economicrow(e);
        row.unit = getflowunittext(data, e);
        setamounts(row, v, inflows, getflowcost(data, e, a));
        rows.push_back(std::move(row));
    });
    entriesofsign(data.ymatrix, a, inflows, [&](std::int32_t j, long double v) {
        FlowRow row = industryrow(j);
        row.unit = getindustryunittext(data, j);
        setamounts(row, v, inflows, data.getindustryamount(j, a));
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<FlowRow> processrows(std::int32_t p, FlowPage page)
{
    std::vector<FlowRow> rows;
    const Tprocessdata& data = *processdata;
    const bool negative = page == FlowPage::inflows || page == FlowPage::resources;
    if (!economicpage(page)) {
        entriesofsign(data.imatrix, p, negative, [&](std::int32_t g, long double v) {
            FlowRow row = environmentalrow(g);
            row.unit = getinterventionunittext(data, g, p);
            row.uncertainty = spread(data.imatrixdistr, data.imatrixunc, g, p);
            row.meta = companion(data.imatrixcom, g, p);
            setamounts(row, v, negative, getinterventioncost(data, g, p));
            rows.push_back(std::move(row));
        });
        return rows;
    }
    entriesofsign(data.tmatrix, p, negative, [&](std::int32_t e, long double v) {
        FlowRow row = economicrow(e);
        row.unit = getflowunittext(data, e, p);
        row.uncertainty = spread(data.tmatrixdistr, data.tmatrixunc, e, p);
        row.meta = companion(data.tmatrixcom, e, p);
        setamounts(row, v, negative, getflowcost(data, e, p));
        rows.push_back(std::move(row));
    });
    entriesofsign(data.hmatrix, p, negative, [&](std::int32_t j, long double v) {
        FlowRow row = industryrow(j);
        row.unit = getindustryunittext(data, j, p);
        row.uncertainty = spread(data.hmatrixdistr, data.hmatrixunc, j, p);
        setamounts(row, v, negative, getindustrycost(data, j, p));
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<FlowRow> industryrows(std::int32_t i, FlowPage page)
{
    std::vector<FlowRow> rows;
    const Tindustrydata& data = *industrydata;
    const bool negative = page == FlowPage::inflows || page == FlowPage::resources;
    if (!economicpage(page)) {
        entriesofsign(data.imatrix, i, negative, [&](std::int32_t g, long double v) {
            FlowRow row = environmentalrow(g);
            row.unit = getinterventionunittext(data, g, i);
            row.uncertainty = spread(data.imatrixdistr, data.imatrixunc, g, i);
            setamounts(row, v, negative, getinterventioncost(data, g, i));
            rows.push_back(std::move(row));
        });
        return rows;
    }
    entriesofsign(data.hmatrix, i, negative, [&](std::int32_t e, long double v) {
        FlowRow row = economicrow(e);
        row.unit = getflowunittext(data, e, i);
        row.uncertainty = spread(data.hmatrixdistr, data.hmatrixunc, e, i);
        setamounts(row, v, negative, getflowcost(data, e, i));
        rows.push_back(std::move(row));
    });
    if (page == FlowPage::inflows) {
        // Input coefficients of the industry-by-industry table: every entry, shown as stored.
        eachincolumn(data.tmatrix, i, [&](std::int32_t j, long double v) {
            FlowRow row = industryrow(j);
            row.unit = getindustryunittext(data, j, i);
            row.uncertainty = spread(data.tmatrixdistr, data.tmatrixunc, j, i);
            row.value = extendedtostr(v);
            row.cost = numtostr(getindustrycost(data, j, i));
            rows.push_back(std::move(row));
        });
    }
    return rows;
}

std::vector<FlowRow> categoryrows(std::int32_t c, bool resources)
{
    std::vector<FlowRow> rows;
    const Tcategorydata& data = *categorydata;
    eachinrow(data.cmatrix, c, [&](std::int32_t g, long double v) {
        if (resources ? v >= 0 : v <= 0) return;
        FlowRow row = environmentalrow(g);
        row.unit = getfactorunittext(data, c, g);
        row.uncertainty = spread(data.cmatrixdistr, data.cmatrixunc, c, g);
        row.meta = companion(data.cmatrixcom, c, g);
        setamounts(row, v, resources, std::nullopt);
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<FlowRow> totalrows(std::int32_t t, bool resources)
{
    std::vector<FlowRow> rows;
    const Ttotaldata& data = *totaldata;
    entriesofsign(data.totmatrix, t, resources, [&](std::int32_t g, long double v) {
        FlowRow row = environmentalrow(g);
        row.unit = getunittext(data, g);
        row.uncertainty = spread(data.totmatrixdistr, data.totmatrixunc, g, t);
        setamounts(row, v, resources, std::nullopt);
        rows.push_back(std::move(row));
    });
    return rows;
}

}  // namespace

GridData build_flow_page(char kind, std::int32_t item, FlowPage page, const FlowPageStyle& style)
{
    std::vector<FlowRow> rows;
    const bool economic = economicpage(page);
    const bool negative = page == FlowPage::inflows || page == FlowPage::resources;
    switch (kind) {
    case 'A':
        if (economic) rows = alternativerows(item, negative);
        break;
    case 'P': rows = processrows(item, page); break;
    case 'I': rows = industryrows(item, page); break;
    case 'C':
        if (!economic) rows = categoryrows(item, negative);
        break;
    case 'T':
        if (!economic) rows = totalrows(item, negative);
        break;
    default: throw ERangeError();
    }
    return flowgrid(flowcolumns(kind, page, style), rows, style);
}

CutOffBox cutoffbox(char kind, char labelkind, std::int32_t flow, bool allowed)
{
    CutOffBox box;
    if ((labelkind != 'G' && labelkind != 'W') || !economicflows->isitem(flow)) return box;
    box.checked = economicflows->item(flow).cutoff == 0;
    box.enabled = allowed && kind == 'P' && (!projectdata->automaticcutoff || !processdata->hasnoproducer(flow));
    return box;
}
