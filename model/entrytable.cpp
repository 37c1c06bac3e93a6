/*
 * Reads and writes single matrix entries, each found by an item letter, a row letter and two
 * 1-based indexes. The letters choose the matrices, and one cell position then serves the amount,
 * its spread and its comment alike. Reads beyond the used size give the default, while writes
 * first check both indexes against the list counts. A new amount in a process's economic or
 * environmental row is also reported to the allocation data, which needs the state from before the
 * change. No write here invalidates a calculation; that is a separate call. The variance functions
 * at the end work on plain numbers and touch no matrix.
 */
#include "model/entrytable.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"

#include <cmath>

namespace {

// A negative index wraps to a huge number (-1 gives 4294967295), so the upper bound in inused
// rejects it.
constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

struct Cell {
    std::uint32_t i;
    std::uint32_t j;
};

// Item 2 with row 5 is cell (2, 5) where the items are the rows, and (5, 2) in the other matrices.
Cell cellof(const EntryMatrices& m, const EntryAddress& at)
{
    return m.itemrows ? Cell{u32(at.itemindex), u32(at.rowindex)} : Cell{u32(at.rowindex), u32(at.itemindex)};
}

template <class Matrix>
bool inused(const Matrix& m, Cell c)
{
    return c.i >= 1 && c.j >= 1 && c.i <= m.usedrows && c.j <= m.usedcolumns;
}

// A companion the pair does not keep (null) reads like an unused cell: 0 or an empty text.
template <class Matrix>
auto readat(const Matrix* m, Cell c) -> decltype(m->getelement(1, 1))
{
    if (m == nullptr || !inused(*m, c)) return {};
    return m->getelement(c.i, c.j);
}

// The checks every write makes first.
EntryMatrices checked(const EntryAddress& at)
{
    // A wrong letter pair raises EInvalidArgument here, before either index is looked at. The
    // limits below are the list counts, not the used size, so a write may go to a cell that reads
    // still give as the default.
    const EntryMatrices m = entrymatrices(at.item, at.row);
    if (at.itemindex < 1 || at.itemindex > entryitemcount(at.item)) throw ERangeError();
    if (at.rowindex < 1 || at.rowindex > entryrowcount(at.row)) throw ERangeError();
    return m;
}

// Industry rows of a process are left out: amounts there are written without telling
// allocationdata.
bool allocated(const EntryAddress& at)
{
    return at.item == 'P' && entryrowkind(at.row) != 'I' && allocationdata != nullptr;
}

}  // namespace

char entryrowkind(char row) { return row == 'W' ? 'G' : row; }

bool isentrypair(char item, char row)
{
    switch (entryrowkind(row)) {
    case 'G':
    case 'I': return item == 'A' || item == 'P' || item == 'I';
    case 'E': return item == 'P' || item == 'I' || item == 'C' || item == 'T';
    default: return false;
    }
}

EntryMatrices entrymatrices(char item, char row)
{
    if (!isentrypair(item, row)) throw EInvalidArgument();
    const char r = entryrowkind(row);
    // The same member name holds different rows per object: hmatrix has the industry rows of a
    // process but the economic rows of an industry, whose industry rows are in tmatrix.
    switch (item) {
    case 'A': return {r == 'G' ? &alternativedata->fmatrix : &alternativedata->ymatrix};
    case 'P': {
        Tprocessdata& d = *processdata;
        if (r == 'G') return {&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc, &d.tmatrixcom};
        if (r == 'I') return {&d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc};
        return {&d.imatrix, &d.imatrixdistr, &d.imatrixunc, &d.imatrixcom};
    }
    case 'I': {
        Tindustrydata& d = *industrydata;
        if (r == 'G') return {&d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc};
        if (r == 'I') return {&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc};
        return {&d.imatrix, &d.imatrixdistr, &d.imatrixunc};
    }
    case 'C': {
        Tcategorydata& d = *categorydata;
        // The last value sets itemrows: categories are the rows here and flows the columns.
        return {&d.cmatrix, &d.cmatrixdistr, &d.cmatrixunc, &d.cmatrixcom, true};
    }
    // Only 'T' with 'E' gets this far, as isentrypair has refused the rest.
    default: {
        Ttotaldata& d = *totaldata;
        return {&d.totmatrix, &d.totmatrixdistr, &d.totmatrixunc};
    }
    }
}

std::int32_t entryitemcount(char item)
{
    switch (item) {
    case 'A': return alternatives->count;
    case 'P': return processes->count;
    case 'I': return industries->count;
    case 'C': return categories->count;
    case 'T': return totals->count;
    default: return 0;
    }
}

std::int32_t entryrowcount(char row)
{
    switch (entryrowkind(row)) {
    case 'G': return economicflows->count;
    case 'I': return industries->count;
    case 'E': return environmentalflows->count;
    default: return 0;
    }
}

// The letter is not checked: whatever is not 'G', 'W' or 'I' is looked up as an environmental
// flow.
std::string entryrowlabel(char row, std::int32_t index)
{
    switch (entryrowkind(row)) {
    case 'G': return economicflows->getlabel(index);
    case 'I': return industries->getlabel(index);
    default: return environmentalflows->getlabel(index);
    }
}

std::string entryitemlabel(char item, std::int32_t index)
{
    switch (item) {
    case 'A': return alternatives->getlabel(index);
    case 'P': return processes->getlabel(index);
    case 'I': return industries->getlabel(index);
    case 'C': return categories->getlabel(index);
    default: return totals->getlabel(index);
    }
}

Tentry readentry(const EntryAddress& at)
{
    const EntryMatrices m = entrymatrices(at.item, at.row);
    const Cell c = cellof(m, at);
    Tentry entry;
    entry.value = static_cast<float>(readat(m.value, c));
    entry.distribution = static_cast<std::uint8_t>(readat(m.distr, c));
    entry.parameter = static_cast<float>(readat(m.unc, c));
    entry.metainformation = readat(m.com, c);
    return entry;
}

float readentryvalue(const EntryAddress& at)
{
    const EntryMatrices m = entrymatrices(at.item, at.row);
    return static_cast<float>(readat(m.value, cellof(m, at)));
}

void writeentryvalue(const EntryAddress& at, float value)
{
    const EntryMatrices m = checked(at);
    const Cell c = cellof(m, at);
    const float old = static_cast<float>(readat(m.value, c));
    if (!allocated(at)) {
        m.value->setelement(c.i, c.j, value);
        return;
    }
    const std::int32_t p = at.itemindex;
    // Counted before setelement, because the new amount can change which flows are functional.
    const std::int32_t before = processdata->countfunctionalflows(p);
    m.value->setelement(c.i, c.j, value);
    // From 0 to 3 is added, 3 to 0 removed, 3 to -2 a flip; 3 to 5 reports nothing.
    const bool added = old == 0 && value != 0;
    const bool removed = old != 0 && value == 0;
    if (entryrowkind(at.row) == 'G') {
        if (added) allocationdata->addeconomicentry(at.rowindex, p, before);
        else if (removed) allocationdata->removeeconomicentry(p, before);
        else if (std::signbit(old) != std::signbit(value)) allocationdata->flipeconomicentry(at.rowindex, p, before);
    } else {
        // A change of sign is not reported for environmental rows.
        if (added) allocationdata->addenvironmentalentry(at.rowindex, p);
        else if (removed) allocationdata->removeenvironmentalentry(at.rowindex, p);
    }
}

void writeentryuncertainty(const EntryAddress& at, std::uint8_t distribution, float parameter)
{
    writeentrydistribution(at, distribution);
    writeentryparameter(at, parameter);
}

// Where the pair keeps no distributions the call does nothing, but bad letters or indexes still
// raise.
void writeentrydistribution(const EntryAddress& at, std::uint8_t distribution)
{
    const EntryMatrices m = checked(at);
    if (m.distr == nullptr) return;
    const Cell c = cellof(m, at);
    m.distr->setelement(c.i, c.j, distribution);
}

void writeentryparameter(const EntryAddress& at, float parameter)
{
    const EntryMatrices m = checked(at);
    if (m.unc == nullptr) return;
    const Cell c = cellof(m, at);
    m.unc->setelement(c.i, c.j, parameter);
}

void writeentrymetainformation(const EntryAddress& at, const std::string& text)
{
    const EntryMatrices m = checked(at);
    if (m.com == nullptr) return;
    const Cell c = cellof(m, at);
    m.com->setelement(c.i, c.j, text);
}

// Goes through writeentryvalue so that the allocation data hears of the removal. The comment text
// stays.
void clearentry(const EntryAddress& at)
{
    writeentryvalue(at, 0);
    writeentryuncertainty(at, 0, 0);
}

void invalidateentryitem(char item)
{
    switch (item) {
    case 'A': alternatives->invalidatecalculation(); break;
    case 'P': processes->invalidatecalculation(); break;
    case 'I': industries->invalidatecalculation(); break;
    case 'C': categories->invalidatecalculation(); break;
    case 'T': totals->invalidatecalculation(); break;
    default: break;
    }
}

// a is the stored parameter, b the amount, used by the lognormal only. With a = 6 the normal gives
// 36, the uniform 3 and the triangular 1.5.
long double distributionvariance(std::uint32_t distribution, long double a, long double b)
{
    switch (distribution) {
    case 1: return a * a;
    case 2: return a * a / 12;
    case 3: return a * a / 24;
    case 4: return std::expm1(a * a) * b * b;
    default: return 0;
    }
}

SumSpread spreadofsum(const SpreadAmount& child, const SpreadAmount& parent, long double sum)
{
    const auto variance = [](const SpreadAmount& e) { return distributionvariance(e.distr, e.unc, e.value); };
    const long double vc = variance(child), vp = variance(parent);
    const SumSpread parents{parent.distr, parent.unc, true};
    if (vc == 0 && vp == 0) return parents;
    // A lognormal without variance (parameter or amount 0) does not count as one here.
    if ((vc > 0 && child.distr == 4) || (vp > 0 && parent.distr == 4)) {
        const auto fits = [sum](const SpreadAmount& e, long double v) {
            // A lognormal lies on one side of zero, so each part that varies must be lognormal and
            // share the sum's sign.
            return v == 0 || (e.distr == 4 && e.value * sum > 0);
        };
        // Inverts the lognormal variance about the sum: 10 with parameter 0.5 plus a fixed 10 has
        // variance 28.4, and sqrt(ln(1 + 28.4/400)) is about 0.26.
        if (sum != 0 && fits(child, vc) && fits(parent, vp))
            return {4, static_cast<float>(std::sqrt(std::log1p((vc + vp) / (sum * sum)))), true};
        return {parent.distr, parent.unc, false};
    }
    // Adding a fixed amount only shifts a distribution, so the one spread there is stays as it
    // stands.
    if (vc == 0) return parents;
    if (vp == 0) return {child.distr, child.unc, true};
    // Variances add, not parameters: 3 and 4 give 5.
    if (child.distr == 1 && parent.distr == 1) return {1, static_cast<float>(std::sqrt(vc + vp)), true};
    return {parent.distr, parent.unc, false};
}
