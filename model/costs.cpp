/*
 * Prices the columns of the process and industry data, checks their balance per unit, works out
 * how many runs an alternative demands, and builds the unit texts that go with the figures. The
 * sums and balances go through visitcolumn, which hands on the nonzero entries of one matrix
 * column, and take prices and units from the global lists, so those must exist first. Signs matter
 * throughout: in process data inputs are negative, while purchases between industries are
 * positive. The figures for an alternative count money spent as positive; those for a process or
 * industry column are net proceeds, with the opposite sign.
 */
#include "model/costs.h"

#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The position is the code stored as a process's unit, so the order is fixed: timeunitword takes 1
// to 4 as time units and totimeunit has its factors under the same codes.
constexpr std::array<const char*, 9> processunitnames{"-", "year", "day", "hour", "sec",
                                                      "km2", "m2", "ha", "ha*yr"};

}  // namespace

std::string timeunitword(std::int32_t timeunit)
{
    // The codes 1..4 of a process's unit are the time units.
    return timeunit >= 1 && timeunit <= 4 ? processunitnames[std::size_t(timeunit)] : "";
}

// A code past the end of the table leaves text as the caller set it. The code is unsigned, so the
// upper bound is the only test needed.
void getprocessunitname(std::uint8_t code, std::string& text)
{
    if (code < processunitnames.size()) text = processunitnames[code];
}

// With a session time unit outside 1 to 4 the word is empty and text keeps its earlier content.
void gettimeunitword(std::string& text)
{
    if (std::string word = timeunitword(sessionsettings->timeunit); !word.empty()) text = std::move(word);
}

float totimeunit(float x) { return totimeunit(x, sessionsettings->timeunit); }

// Turns a number of years into the given unit: 2 years become 730 for code 2 (day) and 17520 for
// code 3 (hour). Code 1 is the year itself and, like a code outside the table, returns x
// unchanged.
float totimeunit(float x, std::int32_t timeunit)
{
    switch (timeunit) {
    case 2: return 365.0F * x;
    case 3: return 8760.0F * x;
    case 4: return 31536000.0F * x;
    default: return x;
    }
}

// With time unit 1, "kg" becomes "kg*year" and the unitless "-" becomes just "year". With noyear
// the name passes through untouched, "-" included.
std::string normalisedunittext(const std::string& unitname, bool noyear, std::int32_t timeunit)
{
    if (noyear) return unitname;
    std::string text = unitname == "-" ? "" : unitname + "*";
    text += timeunitword(timeunit);
    return text;
}

// A row in kg and a column in EUR give "kg/EUR". A column without a unit adds no divisor, and when
// neither side has a unit the text is empty.
std::string ratiounittext(const std::string& rowunit, bool rowhasunit, const std::string& columnunit,
                          bool columnhasunit)
{
    if (!rowhasunit && !columnhasunit) return "";
    if (columnhasunit) return rowunit + "/" + columnunit;
    return rowunit;
}

void nocategoriesmessage() { showinformation("No categories defined or selected"); }
void nonormalisationmessage() { showinformation("Family without normalisation"); }
void noweightingmessage() { showinformation("Family without weighting"); }

// The sum keeps the signs so that inputs and outputs cancel; the magnitude and the number of terms
// are kept only to set the rounding tolerance in balanced.
void UnitBalance::add(float amount)
{
    m_sum += amount;
    m_magnitude += std::fabs(amount);
    ++m_terms;
}

// For 1000 and -999.9 the tolerance is 2 * FLT_EPSILON * 1999.9, about 0.0005, so the difference
// of 0.1 counts as an imbalance. With no terms both sides are 0, which the <= accepts as balanced.
bool UnitBalance::balanced() const
{
    // Each addition rounds by at most half an epsilon of the running magnitude, so n terms stay
    // within n epsilons of it; a true imbalance of the data is far larger than that.
    return std::fabs(m_sum) <= float(m_terms) * FLT_EPSILON * m_magnitude;
}

// A positive sum means more going out than coming in, hence a surplus; the minus sign of a
// shortage stays in the number.
std::string UnitBalance::line(const std::string& unitname) const
{
    if (balanced()) return unitname + ": OK";
    return unitname + (m_sum > 0 ? ": surplus of " : ": shortage of ") + numtostr(m_sum);
}

// ---------------------------------------------------------------- with the data objects

namespace {

constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// Makes no range check of its own; storedvalue is the variant for an entry the matrix may not have
// reached.
float value(const Tnummatrix& m, std::int32_t i, std::int32_t j)
{
    return static_cast<float>(m.getelement(u32(i), u32(j)));
}

// An entry that may lie beyond the used size of its matrix, where it is 0.
float storedvalue(const Tnummatrix& m, std::int32_t i, std::int32_t j)
{
    if (i < 1 || j < 1 || u32(i) > m.usedrows || u32(j) > m.usedcolumns) return 0;
    return value(m, i, j);
}

// Visits the entries of column j (row, value); nothing when the matrix has not reached j.
template <class F>
void visitcolumn(const Tnummatrix& m, std::int32_t j, F&& f)
{
    // A column beyond the used size counts as empty, so its cost is 0 and its balance is OK.
    if (j < 1 || u32(j) > m.usedcolumns) return;
    m.forEachInColumn(u32(j), [&](std::uint32_t i, std::uint32_t, long double v) {
        // Zeros are skipped so that they don't count as terms in UnitBalance, where each term
        // widens the tolerance. Amounts are narrowed to float here, and columncostfigure relies on
        // that when it recovers the decimal figure.
        if (v != 0) f(static_cast<std::int32_t>(i), static_cast<float>(v));
    });
}

// These three are passed as the Price argument of the column sums, so each must match the list
// that numbers the rows of the matrix it is used with.
float economicprice(std::int32_t e) { return economicflows->item(e).price; }
float industryprice(std::int32_t j) { return industries->item(j).price; }
float environmentalprice(std::int32_t g) { return environmentalflows->item(g).price; }

// Sum of amount x price over the column, in the order of the entries.
template <class Price>
float columncost(const Tnummatrix& m, std::int32_t j, Price price, std::int32_t skipped = 0)
{
    float sum = 0;
    visitcolumn(m, j, [&](std::int32_t i, float amount) {
        // Rows are numbered from 1, so the default of 0 for skipped leaves no entry out.
        if (i != skipped) sum += amount * price(i);
    });
    return sum;
}

// The same from the figures the stored singles stand for, in extended precision: 0.1 kg at 0.4
// costs 0.04, where the singles' product is 0.040000003.
template <class Price>
long double columncostfigure(const Tnummatrix& m, std::int32_t j, Price price, std::int32_t skipped = 0)
{
    long double sum = 0;
    visitcolumn(m, j, [&](std::int32_t i, float amount) {
        // Both factors are turned into their decimal figures before multiplying; converting the
        // product afterwards would keep the error of the singles.
        if (i != skipped) sum += decimalvalue(amount) * decimalvalue(price(i));
    });
    return sum;
}

// Unit 1 counts as having no unit, so it never becomes a divisor in a ratio text.
bool hasunit(std::int32_t unit) { return unit > 1; }

// The balance of one column per unit: economic flows, then industries, then environmental
// flows, each over its own table.
std::vector<UnitBalance> columnbalances(const Tnummatrix& economic, const Tnummatrix& industry,
                                        const Tnummatrix& environmental, std::int32_t j)
{
    // One slot more than there are units, so that a unit number is its own index; slot 0 stays
    // empty.
    std::vector<UnitBalance> balances(u32(units->count) + 1);
    const auto add = [&](std::int32_t unit, float amount) {
        // An entry whose unit number is not in the list is left out of the balance.
        if (unit >= 1 && unit <= units->count) balances[u32(unit)].add(amount);
    };
    visitcolumn(economic, j, [&](std::int32_t e, float v) { add(economicflows->item(e).unit, v); });
    visitcolumn(industry, j, [&](std::int32_t i, float v) { add(industries->item(i).unit, v); });
    visitcolumn(environmental, j, [&](std::int32_t g, float v) { add(environmentalflows->item(g).unit, v); });
    return balances;
}

// Slots without entries are balanced by definition, so slot 0 and unused units cannot affect the
// result.
bool allbalanced(const std::vector<UnitBalance>& balances)
{
    for (const UnitBalance& balance : balances)
        if (!balance.balanced()) return false;
    return true;
}

void showbalances(const std::string& name, const std::vector<UnitBalance>& balances)
{
    // Marks the units carried by some flow or industry of the project, not just by this column. A
    // unit in use that the column doesn't touch is listed as OK, and one that nothing carries is
    // not listed.
    std::vector<char> carried(balances.size(), 0);
    const auto mark = [&](std::int32_t unit) {
        if (unit >= 1 && u32(unit) < carried.size()) carried[u32(unit)] = 1;
    };
    for (const Teconomicflow& flow : std::span(economicflows->items.data(), u32(economicflows->count)))
        mark(flow.unit);
    for (const Tindustry& item : std::span(industries->items.data(), u32(industries->count))) mark(item.unit);
    for (const Tenvironmentalflow& flow : std::span(environmentalflows->items.data(), u32(environmentalflows->count)))
        mark(flow.unit);
    std::vector<std::string> lines;
    for (std::int32_t u = 1; u <= units->count; ++u)
        if (carried[u32(u)]) lines.push_back(balances[u32(u)].line(units->getdisplayname(u)));
    ui().showtext("Balance: " + name, lines);
}

// Process units are codes into processunitnames, where 0 is "-", so the test is against 0 here and
// not hasunit, which is for numbers in the units list.
std::string perprocessunit(std::string text, std::int32_t p)
{
    if (processes->item(p).unit != 0) text += "/" + processes->getunitname(p);
    return text;
}

std::string perindustryunit(std::string rowunit, bool rowhasunit, std::int32_t j)
{
    return ratiounittext(rowunit, rowhasunit, industries->getunitname(j), hasunit(industries->item(j).unit));
}

// The process or industry that delivers alternative a's one reference flow, and that flow.
struct Delivery {
    Titemlabel item;
    Titemlabel flow;
};
Delivery deliveryof(const Talternativedata& data, std::int32_t a)
{
    Delivery d;
    data.getdeliveringitem(a, d.item);
    parseitemlabel(data.getsingleflowlabel(a), d.flow);
    return d;
}

}  // namespace

// Money spent by one run of the delivering process, or for one unit of the delivering industry's
// output. Taking in 2 kg at a price of 3 is stored as -2, sums to -6 and is negated to a cost of
// 6. Proceeds from other outputs lower the result, and an alternative delivered by neither kind
// costs 0.
long double costsfigure(const Talternativedata& data, std::int32_t a)
{
    const Delivery delivering = deliveryof(data, a);
    if (delivering.item.kind == 'P') {
        const std::int32_t p = delivering.item.number;
        const Titemlabel& reference = delivering.flow;
        // The flow delivered is no cost of delivering it, a waste treated as little as a good made.
        const std::int32_t e0 = reference.kind == 'G' || reference.kind == 'W' ? reference.number : 0;
        // Inputs are negative and cost money; a purchase from an industry is an input like any
        // other, so it counts with the same sign as the economic and environmental inputs.
        long double costs = -columncostfigure(processdata->tmatrix, p, economicprice, e0);
        costs -= columncostfigure(processdata->hmatrix, p, industryprice);
        costs -= columncostfigure(processdata->imatrix, p, environmentalprice);
        return costs;
    }
    if (delivering.item.kind == 'I') {
        const std::int32_t n = delivering.item.number;
        long double costs = -columncostfigure(industrydata->hmatrix, n, economicprice);
        // Purchases from industries are stored as positive shares here, so they are added, while
        // the economic and environmental inputs are negative and are subtracted.
        costs += columncostfigure(industrydata->tmatrix, n, industryprice);
        costs -= columncostfigure(industrydata->imatrix, n, environmentalprice);
        return costs;
    }
    return 0;
}

// The sum stays in extended precision and is rounded to float once, at the end.
float getcosts(const Talternativedata& data, std::int32_t a) { return static_cast<float>(costsfigure(data, a)); }

// Divides the demand by what one run delivers: 1000 kg at 250 kg per run gives 4 runs, and a waste
// demand of -10 treated at -2 per run gives 5.
std::optional<long double> demandedrunsfigure(const Talternativedata& data, std::int32_t a)
{
    const Delivery delivering = deliveryof(data, a);
    // No delivering process or industry gives 0 runs, which callers can tell from the empty result
    // for a deliverer that delivers nothing.
    if (delivering.item.kind != 'P' && delivering.item.kind != 'I') return 0.0L;
    // The sign follows the system's A s = f: a waste treatment takes its waste in as the demand
    // names it, and both negative make positive runs.
    long double demanded = 0;
    long double delivered = 0;
    if (delivering.item.kind == 'P') {
        // Read through storedvalue because either matrix may not reach this flow yet; the entry
        // then counts as 0.
        demanded = decimalvalue(storedvalue(data.fmatrix, delivering.flow.number, a));
        delivered = decimalvalue(storedvalue(processdata->tmatrix, delivering.flow.number, delivering.item.number));
    } else if (delivering.item.kind == 'I') {
        const std::int32_t n = delivering.item.number;
        demanded = decimalvalue(storedvalue(data.ymatrix, n, a));
        // An industry makes 1 unit and uses part of it itself. With an own use of 0.2 it delivers
        // 0.8, so a demand of 8 takes 10 units.
        delivered = 1 - decimalvalue(storedvalue(industrydata->tmatrix, n, n));
    }
    // Guards the division; the caller gets no value instead of an infinite number of runs.
    if (delivered == 0) return std::nullopt;
    return demanded / delivered;
}

std::optional<float> demanded_runs(const Talternativedata& data, std::int32_t a)
{
    const std::optional<long double> runs = demandedrunsfigure(data, a);
    if (!runs) return std::nullopt;
    return static_cast<float>(*runs);
}

float getflowcost(const Talternativedata& data, std::int32_t e, std::int32_t a)
{
    return value(data.fmatrix, e, a) * economicprice(e);
}

// Adds the signed amounts as they are, so the result is what the process earns net: -2 at 3 and 1
// at 10 give 4. Unlike costsfigure it has the opposite sign and leaves no reference flow out.
float getcosts(const Tprocessdata& data, std::int32_t p)
{
    float costs = columncost(data.tmatrix, p, economicprice);
    costs += columncost(data.hmatrix, p, industryprice);
    costs += columncost(data.imatrix, p, environmentalprice);
    return costs;
}

float getflowcost(const Tprocessdata& data, std::int32_t e, std::int32_t p)
{
    return value(data.tmatrix, e, p) * economicprice(e);
}

float getindustrycost(const Tprocessdata& data, std::int32_t j, std::int32_t p)
{
    return value(data.hmatrix, j, p) * industryprice(j);
}

float getinterventioncost(const Tprocessdata& data, std::int32_t g, std::int32_t p)
{
    return value(data.imatrix, g, p) * environmentalprice(g);
}

float getcosts(const Tindustrydata& data, std::int32_t j)
{
    // One unit of its output is worth its price: 1 for an industry in the cost unit, 1000 for one
    // whose unit became kEUR, where a fixed 1 would turn 0.8 per EUR into -199 per kEUR.
    float costs = industryprice(j) - columncost(data.tmatrix, j, industryprice);
    costs += columncost(data.hmatrix, j, economicprice);
    costs += columncost(data.imatrix, j, environmentalprice);
    return costs;
}

// Positive for a purchase, though getcosts subtracts it, so these figures need their sign turned
// before they are added to the flow and intervention costs.
float getindustrycost(const Tindustrydata& data, std::int32_t i, std::int32_t j)
{
    return value(data.tmatrix, i, j) * industryprice(i);
}

float getflowcost(const Tindustrydata& data, std::int32_t e, std::int32_t j)
{
    return value(data.hmatrix, e, j) * economicprice(e);
}

float getinterventioncost(const Tindustrydata& data, std::int32_t g, std::int32_t j)
{
    return value(data.imatrix, g, j) * environmentalprice(g);
}

bool isbalanced(const Tprocessdata& data, std::int32_t p)
{
    return allbalanced(columnbalances(data.tmatrix, data.hmatrix, data.imatrix, p));
}

// Industry data holds industries in tmatrix and economic flows in hmatrix, the reverse of process
// data, so the two are swapped to fit the parameter order of columnbalances.
bool isbalanced(const Tindustrydata& data, std::int32_t j)
{
    return allbalanced(columnbalances(data.hmatrix, data.tmatrix, data.imatrix, j));
}

void showbalance(const Tprocessdata& data, std::int32_t p)
{
    showbalances(processes->getdisplayname(p), columnbalances(data.tmatrix, data.hmatrix, data.imatrix, p));
}

void showbalance(const Tindustrydata& data, std::int32_t j)
{
    showbalances(industries->getdisplayname(j), columnbalances(data.hmatrix, data.tmatrix, data.imatrix, j));
}

// Amounts of an alternative are totals and not amounts per run or per unit of output, so their
// unit has no divisor.
std::string getflowunittext(const Talternativedata&, std::int32_t e) { return economicflows->getunitname(e); }
std::string getindustryunittext(const Talternativedata&, std::int32_t j) { return industries->getunitname(j); }

// The divisor is the process's own unit: a flow in kg of a process in days reads "kg/day", and
// with unit code 0 it stays "kg".
std::string getflowunittext(const Tprocessdata&, std::int32_t e, std::int32_t p)
{
    return perprocessunit(economicflows->getunitname(e), p);
}

std::string getindustryunittext(const Tprocessdata&, std::int32_t j, std::int32_t p)
{
    return perprocessunit(industries->getunitname(j), p);
}

std::string getinterventionunittext(const Tprocessdata&, std::int32_t g, std::int32_t p)
{
    return perprocessunit(environmentalflows->getunitname(g), p);
}

// The divisor is the unit of the column industry j; with unit 1 there the row unit stands alone.
std::string getindustryunittext(const Tindustrydata&, std::int32_t i, std::int32_t j)
{
    return perindustryunit(industries->getunitname(i), hasunit(industries->item(i).unit), j);
}

std::string getflowunittext(const Tindustrydata&, std::int32_t e, std::int32_t j)
{
    return perindustryunit(economicflows->getunitname(e), hasunit(economicflows->item(e).unit), j);
}

std::string getinterventionunittext(const Tindustrydata&, std::int32_t g, std::int32_t j)
{
    return perindustryunit(environmentalflows->getunitname(g), hasunit(environmentalflows->item(g).unit), j);
}

std::string getindustrydisplayname(const Tindustrydata&, std::int32_t i) { return industries->getdisplayname(i); }

std::string getfactorunittext(const Tcategorydata&, std::int32_t c, std::int32_t g)
{
    return categories->getunitname(c) + "/" + environmentalflows->getunitname(g);
}

// Reference totals are amounts per year, whatever time unit the session uses.
std::string getunittext(const Ttotaldata&, std::int32_t g) { return environmentalflows->getunitname(g) + "/yr"; }

std::string getcategoryunittext(const Tfamilydata&, std::int32_t c) { return categories->getunitname(c) + "/yr"; }

// The "/yr" appears when noyear is set, the same case in which getnormalisedunit leaves the time
// out of the index's unit.
std::string getunittext(const Tfamilies& list, std::int32_t f)
{
    const Tfamily& family = list.item(f);
    return units->getname(family.unit) + (family.noyear != 0 ? "/yr" : "");
}

// Decides both the unit text and the conversion of the number, so that the two agree. A family
// that skips normalisation has no yearly total to divide by and so carries no time.
bool index_per_year(const Tfamily& family) { return family.noyear == 0 && family.withoutnormalisation == 0; }

// The test is negated because normalisedunittext asks whether to leave the time out. The current
// family must be a valid item.
std::string getnormalisedunit(const Tfamilydata& data)
{
    const Tfamily& family = families->item(data.currentfamily);
    return normalisedunittext(units->getname(family.unit), !index_per_year(family), sessionsettings->timeunit);
}

// Converts only where getnormalisedunit names the time unit: with days chosen, an index of 2
// becomes 730 for a family with time and stays 2 for one without.
float familytotimeunit(const Tfamilydata& data, float x)
{
    return index_per_year(families->item(data.currentfamily)) ? totimeunit(x) : x;
}
