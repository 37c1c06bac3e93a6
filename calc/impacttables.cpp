// calc/impacttables.cpp
#include "calc/impacttables.h"

#include "calc/detail/resulttables.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/costs.h"
#include "model/itemlabel.h"

#include <algorithm>
#include <cctype>

using resulttables::element;
using resulttables::entry;
using resulttables::TableRows;

namespace {

// Turns a solved calculation into the texts and numbers that the results window shows, without
// touching a widget. The table builders follow one path: they start TableRows with headings that
// depend on the column style, add rows of label, names, value and unit, and let finish make the
// grid. Categories and flows are counted from 1. The alternative must be solved beforehand, and
// the cut-off flows computed for the entry that lists them. A category with a normalisation value
// of 0 counts as undefined in both the table and the graph.
std::vector<std::string> flowheadings(bool separate)
{
    if (separate) return {"Label", "Name", "Compartment", "Region"};
    return {"Label", "Environmental flow"};
}

// The unit text is handed over by address, so it is kept in a local variable that lives until
// flowrow returns.
void addflow(const ResultSource& src, TableRows& t, std::uint32_t i, long double g)
{
    const std::string unit = src.results.getinventoryunitname(i);
    resulttables::flowrow(src, t, 'E', i, extendedtostr(g), &unit);
}

// The sign decides the group: negative amounts are resources, positive ones emissions and exactly
// 0 is absent. With the default filter -2.5 and 3 pass and 0 does not.
bool passesflowfilter(const ClassificationFilter& filter, long double g)
{
    return (filter.resources && g < 0) || (filter.emissions && g > 0) || (filter.absent && g == 0);
}

// The label and name cells of selected category c.
std::vector<std::string>& categoryrow(const ResultSource& src, TableRows& t, std::uint32_t c)
{
    // The returned reference points into `t`, so a caller must complete the row with value and
    // unit before it adds another.
    std::vector<std::string>& row = t.add(src.trans.getcategorylabel(c));
    const ItemFacts f = src.facts('C', src.trans.categoryitem(c));
    // The number of cells has to agree with categoryheadings: label, name and region in separate
    // columns, otherwise label and one full name.
    if (src.style.separatecolumns)
        row.insert(row.end(), {src.trans.getcategoryname(c), f.regionname});
    else
        row.push_back(f.fullname);
    return row;
}

std::vector<std::string> categoryheadings(bool separate)
{
    if (separate) return {"Label", "Name", "Region"};
    return {"Label", "Category"};
}

}  // namespace

std::vector<std::string> classificationentries(const ResultSource& src)
{
    std::vector<std::string> entries;
    for (std::uint32_t c = 1; c <= src.trans.categories; ++c)
        entries.push_back(src.facts('C', src.trans.categoryitem(c)).displayname);
    // Their order must match the entry constants, because the combo position is used as the entry
    // number. With 10 categories these are entries 11, 12 and 13.
    entries.insert(entries.end(), {"Flows without characterisation factors", "Flows without normalisation totals",
                                   "Flows not followed"});
    return entries;
}

GridData build_classification_table(const ResultSource& src, const ClassificationFilter& filter)
{
    const SystemInput& in = src.trans.input;
    const auto s = static_cast<std::int32_t>(src.trans.categories);
    const Tnummatrix& q = src.trans.characterisationmatrix;
    const std::int32_t k = filter.entry;
    // This entry lists economic flows instead of environmental ones, so it has its own headings
    // and returns early. The resources, emissions and absent choices do not apply to it.
    if (k == s + notfollowedentry) {
        TableRows t(src.style.separatecolumns ? std::vector<std::string>{"Label", "Name", "Region"}
                                              : std::vector<std::string>{"Label", "Economic flow"},
                    {"Value", "Unit"});
        for (std::uint32_t i = 1; i <= in.economicflows; ++i) {
            // Flows marked with 1 in the cut-off table are left out, and so are flows with an
            // amount of 0.
            if (resulttables::at(in.flowcutoff, i, 1) == 1) continue;
            const long double v = element(src.results.cutoffflows, i);
            if (v == 0) continue;
            resulttables::flowrow(src, t, 'G', i, extendedtostr(v));
        }
        return t.finish(src.style);
    }
    TableRows t(flowheadings(src.style.separatecolumns), {"Value", "Unit"});
    for (std::uint32_t i = 1; i <= in.environmentalflows; ++i) {
        const long double g = element(src.results.inventory, i);
        if (!passesflowfilter(filter, g)) continue;
        bool listed = false;
        if (k >= 1 && k <= s) {
            // A flow belongs to a category when its factor there is not 0, whatever its amount.
            listed = entry(q, static_cast<std::uint32_t>(k), i) != 0;
        } else if (k == s + withoutfactorsentry) {
            listed = true;
            // The loop stops at the first factor that is not 0, which removes the flow from the
            // list. With no selected categories it does not run, and each flow that passes the
            // filter is listed.
            for (std::int32_t c = 1; c <= s && listed; ++c) listed = entry(q, static_cast<std::uint32_t>(c), i) == 0;
        } else if (k == s + withouttotalsentry) {
            // Needs at least one set of totals. Flows with amount 0 are left out here even when
            // the absent ones are asked for.
            listed = in.totalset > 0 && g != 0 && resulttables::flowtotal(in, i) == 0;
        }
        if (listed) addflow(src, t, i, g);
    }
    return t.finish(src.style);
}

GridData build_characterisation_table(const ResultSource& src)
{
    TableRows t(categoryheadings(src.style.separatecolumns), {"Value", "Unit"});
    for (std::uint32_t c = 1; c <= src.trans.categories; ++c) {
        std::vector<std::string>& row = categoryrow(src, t, c);
        row.push_back(extendedtostr(element(src.results.characterised, c)));
        row.push_back(src.results.getcharacterisationunitname(c));
    }
    return t.finish(src.style);
}

GridData build_normalisation_table(const ResultSource& src, std::int32_t timeunit)
{
    TableRows t(categoryheadings(src.style.separatecolumns), {"Value", "Unit"});
    for (std::uint32_t c = 1; c <= src.trans.categories; ++c) {
        std::vector<std::string>& row = categoryrow(src, t, c);
        if (element(src.results.normalisationvalues, c) != 0) {
            row.push_back(numtostr(totimeunit(static_cast<float>(element(src.results.normalised, c)), timeunit)));
            row.push_back(timeunitword(timeunit));
        } else {
            // The empty unit cell keeps the row as wide as the headings.
            row.push_back(Tresults::undefinedtext());
            row.push_back("");
        }
    }
    return t.finish(src.style);
}

std::string weightingunittext(const WeightingUnit& unit)
{
    return normalisedunittext(unit.unitname, unit.noyear, unit.timeunit);
}

GridData build_weighting_table(const ResultSource& src, const WeightingUnit& unit)
{
    TableRows t({"Label", "Name"}, {"Value", "Unit"});
    // An index that is not per year is shown as it is; converting it to a time unit would change
    // its meaning.
    const float index = unit.noyear ? src.results.weightedindex : totimeunit(src.results.weightedindex, unit.timeunit);
    // Since C++17 the call to add is evaluated before the arguments of insert, so last() is the
    // row that was just added.
    t.add("").insert(t.last().end(), {"Weighted index", numtostr(index), weightingunittext(unit)});
    return t.finish(src.style);
}

std::string alternativedisplayname(const ResultSource& src, std::uint32_t a)
{
    return src.facts('A', src.trans.alternativeitem(a)).displayname;
}

std::vector<std::string> impactinformationlines(const ResultSource& src, std::int32_t categorycount)
{
    const std::uint32_t solved = src.results.solvedalternative;
    std::vector<std::string> lines{
        "Number of categories: " + std::to_string(categorycount),
        "Number of selected categories: " + std::to_string(src.trans.categories),
        "Number of environmental flows: " + std::to_string(src.trans.input.environmentalflows),
        "Impact assessment status: solved",
        "Alternative solved: " + (solved == 0 ? std::string("none") : alternativedisplayname(src, solved))};
    // Taken by value because the first letter is changed. The cast to unsigned char is needed
    // since toupper is undefined for negative values, which a plain char can hold.
    for (std::string flow : dropped_flows(src.trans, solved)) {
        flow[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(flow[0])));   // begins the line
        lines.push_back(flow + ": its demand is missing from the results");
    }
    return lines;
}

GraphData normalisationgraph(const ResultSource& src, std::int32_t timeunit, const std::vector<std::uint32_t>& order)
{
    std::vector<std::uint32_t> rows = order;
    if (rows.empty())
        for (std::uint32_t c = 1; c <= src.trans.categories; ++c) rows.push_back(c);
    GraphData g;
    // One place per row is reserved in advance, so an undefined category keeps its position with
    // value 0 and an empty label. For the order 3, 1, 2 with category 1 undefined, the second
    // place stays empty and the others do not shift.
    g.values.assign(rows.size(), 0.0F);
    g.labels.assign(rows.size(), std::string());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::uint32_t c = rows[r];
        if (element(src.results.normalisationvalues, c) == 0) continue;   // "undefined": no bar
        g.values[r] = totimeunit(static_cast<float>(element(src.results.normalised, c)), timeunit);
        g.labels[r] = itemlabelprefix(src.trans.getcategorylabel(c));
    }
    // The range takes in 0 so that the bars have a base line: values 2 and 5 give 0 to 5, and -3
    // and -1 give -3 to 0. The test for an empty list is needed because min_element would then
    // return an end iterator that must not be read.
    float low = 0;
    float high = 0;
    if (!g.values.empty()) {
        low = std::min(0.0F, *std::min_element(g.values.begin(), g.values.end()));
        high = std::max(0.0F, *std::max_element(g.values.begin(), g.values.end()));
    }
    g.range = makeinterval(low, high);
    return g;
}
