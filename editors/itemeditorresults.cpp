/*
 * Computes what one selection of a solved alternative takes in and gives out, then turns the
 * amounts into pages and captions. resultamounts runs first; its vectors feed both
 * build_result_page and buildresultitempart, so rows and counts rest on the same numbers. The sign
 * carries the direction up to the last step: negative amounts go to inflows and resources,
 * positive ones to outflows and emissions, and only the texts drop the minus. Matrices and result
 * vectors count from 1 while the vectors of ResultAmounts start at 0, hence the index shifts.
 */
#include "editors/itemeditorresults.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "editors/detail/editoritems.h"
#include "editors/detail/flowrows.h"
#include "model/flows.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <cmath>

using namespace editordetail;

namespace {

// A column past the end of the scaling vector gets factor 0, which makes addscaledcolumn skip it.
float scalingof(const Tresults& results, std::uint32_t c)
{
    return c <= results.scaling.length ? static_cast<float>(results.scaling.readelement(c)) : 0.0F;
}

// Column c of a system matrix times its scaling factor, added into `amounts` in single precision.
void addscaledcolumn(const Tnummatrix& m, std::uint32_t c, float s, std::vector<float>& amounts)
{
    if (s == 0) return;
    eachincolumn(m, static_cast<std::int32_t>(c), [&](std::int32_t i, long double v) {
        // An index past the end of `amounts` is dropped, not written out of bounds. An entry of -2
        // in a column with factor 3 adds -6.
        if (static_cast<std::size_t>(i) <= amounts.size()) amounts[static_cast<std::size_t>(i) - 1] += static_cast<float>(v) * s;
    });
}

// The result has n elements whatever the source holds: a shorter vector leaves zeros at the end, a
// longer one is cut.
std::vector<float> copied(const Tnumvector& v, std::size_t n)
{
    std::vector<float> out(n, 0.0F);
    for (std::uint32_t i = 1; i <= v.length && i <= n; ++i) out[i - 1] = static_cast<float>(v.readelement(i));
    return out;
}

}  // namespace

ResultAmounts resultamounts(const Ttrans& trans, const Tresults& results, char kind, std::int32_t selection)
{
    ResultAmounts amounts;
    const std::size_t flowcount = trans.input.environmentalflows;
    const bool characterisation = ischaracterisationview(kind);
    amounts.all = selection == 0;
    if (amounts.all) {
        amounts.rows = copied(results.supply, trans.rows);
        amounts.flows = copied(results.inventory, flowcount);
        if (characterisation) amounts.categories = copied(results.characterised, trans.categories);
        return amounts;
    }
    // Full length and zero at the start, because several columns may add into the same row.
    amounts.rows.assign(trans.rows, 0.0F);
    amounts.flows.assign(flowcount, 0.0F);
    const auto addcolumn = [&](std::uint32_t c) {
        const float s = scalingof(results, c);
        addscaledcolumn(trans.technologymatrix, c, s, amounts.rows);
        addscaledcolumn(trans.interventionmatrix, c, s, amounts.flows);
    };
    // A column view reads the selection as a column number, a stage view as a stage whose columns
    // are summed. Amounts can cancel within a stage: +4 in one column and -4 in another leave 0,
    // and that row is not listed.
    if (iscolumnview(kind)) {
        // A number past the last column adds nothing, so the amounts stay 0.
        if (static_cast<std::uint32_t>(selection) <= trans.columns) addcolumn(static_cast<std::uint32_t>(selection));
    } else {
        for (std::uint32_t c = 1; c <= trans.columns; ++c)
            if (trans.getcolumnstage(c) == static_cast<std::uint32_t>(selection)) addcolumn(c);
    }
    // Needs the finished flow amounts, so it follows the summing above. Flow 3 with amount 5 and a
    // factor of 2 for category 1 adds 10 to categories[0].
    if (characterisation) {
        // The part's share of each category result: Q times its amounts.
        amounts.categories.assign(trans.categories, 0.0F);
        const Tnummatrix& q = trans.characterisationmatrix;
        for (std::size_t k = 1; k <= amounts.flows.size(); ++k) {
            const float g = amounts.flows[k - 1];
            // A zero flow would only add zeros, so its column is not walked.
            if (g == 0) continue;
            eachincolumn(q, static_cast<std::int32_t>(k), [&](std::int32_t c, long double v) {
                if (static_cast<std::size_t>(c) <= amounts.categories.size())
                    amounts.categories[static_cast<std::size_t>(c) - 1] += static_cast<float>(v) * g;
            });
        }
    }
    return amounts;
}

namespace {

// Zero matches neither direction and is left out of rows and counts alike.
bool listed(float amount, bool negative) { return negative ? amount < 0 : amount > 0; }

std::vector<FlowRow> economicrows(const Ttrans& trans, const ResultAmounts& amounts, bool inflows, bool withcosts)
{
    std::vector<FlowRow> rows;
    float sum = 0;
    for (std::uint32_t i = 1; i <= amounts.rows.size(); ++i) {
        const float amount = amounts.rows[i - 1];
        if (!listed(amount, inflows)) continue;
        FlowRow row{trans.getrowlabel(i), trans.getrowfullname(i), trans.getrowsecondname(i)};
        row.value = numtostr(std::fabs(amount));
        row.unit = units->getname(static_cast<std::int32_t>(trans.getrowunit(i)));
        if (withcosts) {
            // The signed amount keeps the sum signed too: an inflow of -4 at price 2.5 costs -10,
            // shown as 10 in its row and added as -10. The closing row flips the sum once at the
            // end.
            const float cost = trans.getrowprice(i) * amount;
            sum += cost;
            row.cost = numtostr(inflows ? -cost : cost);
        }
        rows.push_back(std::move(row));
    }
    if (!rows.empty()) {
        // The closing row has only a name and perhaps a cost; amounts in different units are not
        // added up.
        FlowRow closing;
        closing.name = inflows ? "All inflows" : "All outflows";
        if (withcosts) closing.cost = numtostr(inflows ? -sum : sum);
        rows.push_back(std::move(closing));
    }
    return rows;
}

std::vector<FlowRow> environmentalrows(const Tresults& results, const ResultAmounts& amounts, bool resources)
{
    std::vector<FlowRow> rows;
    for (std::int32_t k = 1; static_cast<std::size_t>(k) <= amounts.flows.size(); ++k) {
        const float amount = amounts.flows[static_cast<std::size_t>(k) - 1];
        if (!listed(amount, resources)) continue;
        FlowRow row{environmentalflows->getlabel(k), environmentalflows->getfullname(k),
                    environmentalflows->item(k).code};
        row.value = numtostr(std::fabs(amount));
        // For the whole system the unit name comes from the results, for a single column or stage
        // from the flow's own entry in the list.
        row.unit = amounts.all ? results.getinventoryunitname(static_cast<std::uint32_t>(k))
                               : environmentalflows->getunitname(k);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FlowRow> categoryrows(const Ttrans& trans, const ResultAmounts& amounts, bool negative)
{
    std::vector<FlowRow> rows;
    for (std::uint32_t c = 1; c <= amounts.categories.size(); ++c) {
        const float h = amounts.categories[c - 1];
        if (!listed(h, negative)) continue;
        // No code is given, so a code column stays empty for categories.
        FlowRow row{trans.getcategorylabel(c), trans.getcategoryfullname(c)};
        row.value = numtostr(std::fabs(h));
        row.unit = trans.getcategoryunitname(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Uses the same test as the row builders, so the number in a caption equals the rows listed,
// without the closing sum row.
std::int32_t countsign(const std::vector<float>& amounts, bool negative)
{
    std::int32_t n = 0;
    for (const float a : amounts) n += listed(a, negative) ? 1 : 0;
    return n;
}

}  // namespace

GridData build_result_page(const Ttrans& trans, const Tresults& results, const ResultAmounts& amounts, char kind,
                           FlowPage page, const FlowPageStyle& style)
{
    const std::vector<FlowColumn> columns = flowcolumns(kind, page, style);
    // Read from the chosen columns, so prices are looked up only for a page that shows them.
    const bool withcosts = std::find(columns.begin(), columns.end(), FlowColumn::cost) != columns.end();
    const bool negative = page == FlowPage::inflows || page == FlowPage::resources;
    std::vector<FlowRow> rows;
    if (economicpage(page))
        rows = economicrows(trans, amounts, negative, withcosts);
    else if (ischaracterisationview(kind))
        rows = categoryrows(trans, amounts, negative);
    else
        rows = environmentalrows(results, amounts, negative);
    return flowgrid(columns, rows, style);
}

ResultItemPart buildresultitempart(const ItemEditorPosition& position, const ResultAmounts& amounts, bool includesizes)
{
    ResultItemPart part;
    part.next = nextenabled(position);
    part.previous = previousenabled(position);
    // Plain captions go in first, so that the early return below leaves usable ones.
    for (const FlowPage page : flowpages) part.pagecaptions[at(page)] = flowpagecaption(page);
    // One column or stage of a characterisation view counts nothing.
    if (!includesizes || (!amounts.all && ischaracterisationview(position.kind))) return part;
    // The environmental pages of a characterisation view list categories, so these are counted in
    // place of flows.
    const std::vector<float>& environmental = ischaracterisationview(position.kind) ? amounts.categories : amounts.flows;
    part.pagecaptions[at(FlowPage::inflows)] = countedcaption(FlowPage::inflows, countsign(amounts.rows, true));
    part.pagecaptions[at(FlowPage::outflows)] = countedcaption(FlowPage::outflows, countsign(amounts.rows, false));
    part.pagecaptions[at(FlowPage::resources)] = countedcaption(FlowPage::resources, countsign(environmental, true));
    part.pagecaptions[at(FlowPage::emissions)] = countedcaption(FlowPage::emissions, countsign(environmental, false));
    return part;
}
