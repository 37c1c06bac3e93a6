#include "model/processconversions.h"

#include "model/allocationdata.h"
#include "model/allocationupkeep.h"
#include "model/detail/entrymoves.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/rearrange.h"
#include "numerics/special.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using entrymoves::u32;

using entrymoves::EntryTable;

// Entry (i, j) of `from` into (r, c) of `to`, times the factor (its magnitude when `magnitude`),
// with its distribution and spread as every scaled entry takes them.
void carry(const EntryTable& from, std::uint32_t i, std::uint32_t j, const EntryTable& to, std::uint32_t r,
           std::uint32_t c, long double factor, bool magnitude = false)
{
    const auto at = [](std::uint32_t k) { return static_cast<std::int32_t>(k); };
    entrymoves::Entry e = entrymoves::scaled(entrymoves::readentry(from, at(i), at(j)), factor);
    if (magnitude) e.value = std::fabs(e.value);
    entrymoves::writeentry(to, at(r), at(c), e);
}

template <class F> void eachinrow(const Tnummatrix& m, std::int32_t i, F f)
{
    if (i < 1 || u32(i) > m.usedrows) return;
    std::vector<std::pair<std::uint32_t, long double>> found;
    m.forEachInRow(u32(i), [&found](std::uint32_t, std::uint32_t j, long double v) { found.emplace_back(j, v); });
    for (const auto& [j, v] : found) f(j, v);
}

template <class F> void eachincolumn(const Tnummatrix& m, std::int32_t j, F f)
{
    if (j < 1 || u32(j) > m.usedcolumns) return;
    std::vector<std::pair<std::uint32_t, long double>> found;
    m.forEachInColumn(u32(j), [&found](std::uint32_t i, std::uint32_t, long double v) { found.emplace_back(i, v); });
    for (const auto& [i, v] : found) f(i, v);
}

std::string notconverted(std::int32_t p) { return "Process " + processes->getlabel(p) + " could not be converted"; }

// The spread of the product's amount q goes with the industry: its inputs are per unit of q, so
// a share of q too high or too low makes all of them lower or higher at once, as the spread of
// its own output 1 - t(n, n) does, with t(n, n) = 0 and the spread of q relative to q. A
// lognormal spread, which cannot stand on an amount of 0, goes as a normal one of the same
// variance.
void carryproductspread(const entrymoves::Entry& product, std::uint32_t industry)
{
    if (product.distr == 0 || product.unc == 0 || product.value == 0) return;
    Tindustrydata& id = *industrydata;
    const long double q = std::fabs(static_cast<long double>(product.value));
    std::uint32_t kind = product.distr;
    long double spread = product.unc / q;
    if (kind == distribution_lognormal) {
        kind = distribution_normal;
        spread = std::sqrt(std::expm1(static_cast<long double>(product.unc) * product.unc));
    }
    id.tmatrixdistr.setelement(industry, industry, kind);
    id.tmatrixunc.setelement(industry, industry, spread);
}

// Process p into a new industry; returns the functional flow, which the caller deletes.
std::int32_t makeindustry(std::int32_t p)
{
    Tprocessdata& pd = *processdata;
    Tindustrydata& id = *industrydata;
    const std::int32_t d = pd.getsinglefunctionalflow(p);
    economicflows->convertwastetogood(d, "Treatment of ", "");
    const Teconomicflow& flow = economicflows->item(d);
    industries->insertitem(industries->count + 1);
    const std::int32_t n = industries->count;
    Tindustry& made = industries->item(n);
    const Tprocess& source = processes->item(p);
    made.name = flow.name;
    made.code = flow.code;
    made.description = source.description;
    made.author = source.author;
    made.date = source.date;
    made.stage = source.stage;
    made.unit = flow.unit;
    made.region = flow.region;
    made.price = flow.price;

    const long double q = pd.tmatrix.readelement(u32(d), u32(p));
    // Values, distributions and spreads; information codes and comments stay with the process.
    const EntryTable ptm{&pd.tmatrix, &pd.tmatrixdistr, &pd.tmatrixunc};
    const EntryTable phm{&pd.hmatrix, &pd.hmatrixdistr, &pd.hmatrixunc};
    const EntryTable pim{&pd.imatrix, &pd.imatrixdistr, &pd.imatrixunc};
    const EntryTable itm{&id.tmatrix, &id.tmatrixdistr, &id.tmatrixunc};
    const EntryTable ihm{&id.hmatrix, &id.hmatrixdistr, &id.hmatrixunc};
    const EntryTable iim{&id.imatrix, &id.imatrixdistr, &id.imatrixunc};
    const auto column = u32(p), industry = u32(n);
    eachincolumn(pd.tmatrix, p, [&](std::uint32_t i, long double) {
        if (i != u32(d)) carry(ptm, i, column, ihm, i, industry, 1 / q);
    });
    eachincolumn(pd.hmatrix, p, [&](std::uint32_t h, long double) {
        if (h < industry) carry(phm, h, column, itm, h, industry, 1 / q, true);
    });
    eachincolumn(pd.imatrix, p, [&](std::uint32_t k, long double) { carry(pim, k, column, iim, k, industry, 1 / q); });
    eachinrow(alternativedata->fmatrix, d, [&](std::uint32_t a, long double v) {
        alternativedata->ymatrix.setelement(industry, a, v);
    });
    eachinrow(pd.tmatrix, d, [&](std::uint32_t l, long double v) {
        if (v < 0) carry(ptm, u32(d), l, phm, industry, l, 1);
    });
    eachinrow(id.hmatrix, d, [&](std::uint32_t m, long double) {
        if (m < industry) carry(ihm, u32(d), m, itm, industry, m, -1);
    });
    carryproductspread(entrymoves::readentry(ptm, d, p), industry);
    return d;
}

// The blocks after processes became industries: the input-output block on; the process block
// and the links off once no process is left, and the links on when the industries are new.
void setblocks()
{
    Tprojectdata& project = *projectdata;
    if (processes->count == 0) {
        project.blockA11 = project.blockA12 = project.blockA21 = false;
    } else if (!project.blockA22) {
        project.blockA12 = project.blockA21 = true;
    }
    project.blockA22 = true;
}

}  // namespace

std::string conversionrefusal(std::int32_t p)
{
    const std::int32_t d = processdata->getsinglefunctionalflow(p);
    if (d == 0) return notconverted(p) + ": it needs exactly one functional flow";
    bool shared = false;
    eachinrow(processdata->tmatrix, d, [&](std::uint32_t l, long double) {
        if (static_cast<std::int32_t>(l) != p && processdata->isfunctionalflow(d, static_cast<std::int32_t>(l))) shared = true;
    });
    if (shared) return notconverted(p) + ": other processes also produce " + economicflows->getlabel(d);
    return {};
}

ConversionReport convertallprocesses(ProgressReporter* progress)
{
    ConversionReport report;
    const std::int32_t count = processes->count;
    if (progress) progress->startsteps(u32(count));
    std::vector<std::int32_t> converted, products;
    for (std::int32_t p = 1; p <= count; ++p) {
        if (progress) {
            if (progress->cancelled()) {
                report.cancelled = true;
                break;
            }
            progress->step();
        }
        if (std::string refusal = conversionrefusal(p); !refusal.empty()) {
            report.warnings.push_back(std::move(refusal));
            continue;
        }
        // The product's entries go at once, so that no later process carries them into its
        // industry; the rows of all the products go together at the end.
        const std::int32_t d = makeindustry(p);
        releaseflow(d);
        products.push_back(d);
        converted.push_back(p);
    }
    if (progress) {
        progress->setmessage("Deleting " + std::to_string(converted.size()) + " processes");
        progress->hidecancel();
    }
    std::sort(products.begin(), products.end());
    economicflows->deleteitems(products);
    processes->deleteitems(converted);
    report.converted = static_cast<std::int32_t>(converted.size());
    if (report.converted > 0) setblocks();
    return report;
}

ConversionReport convertprocess(std::int32_t p)
{
    ConversionReport report;
    if (std::string refusal = conversionrefusal(p); !refusal.empty()) {
        report.warnings.push_back(std::move(refusal));
        return report;
    }
    const std::int32_t d = makeindustry(p);
    deletemainitem('P', p);
    deletemainitem('G', d);
    report.converted = 1;
    setblocks();
    return report;
}

bool allocationeligible(std::int32_t p)
{
    const std::uint8_t method = processes->item(p).allocationmethod;
    return processdata->countfunctionalflows(p) > 0 &&
           (method == allocationsurplus || method == allocationpartitioning1 || method == allocationpartitioning2);
}

std::int32_t counteligibleprocesses()
{
    std::int32_t n = 0;
    for (std::int32_t p = 1; p <= processes->count; ++p) n += allocationeligible(p) ? 1 : 0;
    return n;
}

namespace {

// Allocates p; true when a partitioning replaced it by its parts (at the end of the list, where
// they get the method "none": they are allocated for good).
bool allocateandmark(std::int32_t p)
{
    const std::int32_t before = processes->count;
    const std::uint8_t method = processes->item(p).allocationmethod;
    const std::int32_t outputs = processdata->countfunctionalflows(p);
    allocateprocess(p);
    const bool partitioned = (method == allocationpartitioning1 || method == allocationpartitioning2) &&
                             processes->count == before - 1 + outputs;
    if (partitioned)
        for (std::int32_t q = processes->count - outputs + 1; q <= processes->count; ++q)
            processes->item(q).allocationmethod = 1;
    return partitioned;
}

}  // namespace

void allocateoneprocess(std::int32_t p)
{
    allocateandmark(p);
    processes->invalidatecalculation();
}

std::int32_t allocateallprocesses(ProgressReporter* progress)
{
    // The originals are taken once: partitioning deletes a process (the later ones move down by
    // one) and appends its parts, which are not allocated again.
    std::vector<std::int32_t> originals;
    for (std::int32_t p = 1; p <= processes->count; ++p)
        if (allocationeligible(p)) originals.push_back(p);
    if (progress) progress->startsteps(u32(static_cast<std::int32_t>(originals.size())));
    std::int32_t removed = 0, done = 0;
    for (std::int32_t original : originals) {
        if (progress) {
            if (progress->cancelled()) break;
            progress->step();
        }
        if (allocateandmark(original - removed)) ++removed;
        ++done;
    }
    resetcalculation();
    return done;
}

std::vector<std::int32_t> rescaleflows(std::int32_t p)
{
    std::vector<std::int32_t> flows;
    eachincolumn(processdata->tmatrix, p, [&flows](std::uint32_t e, long double v) {
        if (v != 0) flows.push_back(static_cast<std::int32_t>(e));
    });
    return flows;
}

std::int32_t rescalestartflow(std::int32_t p)
{
    if (const std::int32_t d = processdata->getsinglefunctionalflow(p); d != 0) return d;
    const std::vector<std::int32_t> flows = rescaleflows(p);
    return flows.empty() ? 0 : flows.front();
}

bool rescaletargetvalid(long double current, long double target) { return current * target > 0; }

std::int32_t rescaleallprocesses(long double target, ProgressReporter* progress)
{
    if (progress) progress->startsteps(u32(processes->count));
    std::int32_t done = 0;
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        const std::int32_t d = processdata->getsinglefunctionalflow(p);
        if (d == 0) continue;
        if (progress) {
            if (progress->cancelled()) break;
            progress->step();
        }
        const long double amount = processdata->tmatrix.readelement(u32(d), u32(p));
        processdata->rescaleprocess(p, static_cast<float>(std::fabs(target / amount)));
        ++done;
    }
    if (done > 0) processes->invalidatecalculation();
    return done;
}

void rescaleoneprocess(std::int32_t p, long double current, long double target)
{
    processdata->rescaleprocess(p, static_cast<float>(target / current));
    processes->invalidatecalculation();
}
