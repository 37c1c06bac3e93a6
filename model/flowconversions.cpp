#include "model/flowconversions.h"

#include "model/allocationdata.h"
#include "model/allocationupkeep.h"
#include "model/detail/entrymoves.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/progress.h"

#include <algorithm>

using namespace entrymoves;

namespace {

// A step of the progress, and whether the user cancelled before it.
bool stopped(ProgressReporter* progress)
{
    if (progress == nullptr) return false;
    if (progress->cancelled()) return true;
    progress->step();
    return false;
}

void startsteps(ProgressReporter* progress, std::int32_t n)
{
    if (progress == nullptr) return;
    progress->showcancel();
    progress->startsteps(static_cast<std::uint32_t>(n));
}

// What a flow keeps when it changes list.
template <class From, class To>
void carryrecord(const From& from, To& to)
{
    to.name = from.name;
    to.code = from.code;
    to.unit = from.unit;
    to.region = from.region;
    to.price = from.price;
    to.sourceid = from.sourceid;
    to.metaformat = from.metaformat;
    to.metainformation1 = from.metainformation1;
    to.metainformation2 = from.metainformation2;
    const std::uint32_t n = std::min(from.attributevalues.length, to.attributevalues.length);
    for (std::uint32_t k = 1; k <= n; ++k) to.attributevalues.setelement(k, from.attributevalues.getelement(k));
}

// A new last item of the list that carries what `source` keeps when it changes list.
template <class List, class From>
std::int32_t appendcarried(List& list, const From& source)
{
    const std::int32_t n = list.count + 1;
    list.insertitem(n);
    carryrecord(source, list.item(n));
    return n;
}

std::string counted(std::int32_t n, const std::string& noun, const std::string& plural)
{
    return std::to_string(n) + " " + (n == 1 ? noun : plural);
}

}  // namespace

// --- wastes to goods

std::int32_t countwastes()
{
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= economicflows->count; ++i) n += economicflows->items[i - 1].kind == 1 ? 1 : 0;
    return n;
}

std::int32_t convertwastes(const std::string& prefix, const std::string& suffix, std::int32_t only,
                           ProgressReporter* progress)
{
    Teconomicflows& list = *economicflows;
    if (only != 0) {
        if (list.item(only).kind != 1) return 0;
        list.convertwastetogood(only, prefix, suffix);
        return 1;
    }
    std::int32_t converted = 0;
    startsteps(progress, list.count);
    for (std::int32_t i = 1; i <= list.count; ++i) {
        if (stopped(progress)) break;
        if (list.items[i - 1].kind != 1) continue;
        list.convertwastetogood(i, prefix, suffix);
        ++converted;
    }
    return converted;
}

// --- economic and environmental flows

std::string economicconversionquestion(std::int32_t e)
{
    const std::string label = economicflows->getlabel(e) + " " + economicflows->item(e).name;
    std::int32_t inalternatives = 0;
    const EntryTable references{&alternativedata->fmatrix};
    inalternatives = static_cast<std::int32_t>(entriesof(references, e).size());
    std::int32_t functional = 0;
    for (const std::int32_t p : entriesof(processeconomic(), e))
        functional += processdata->isfunctionalflow(e, p) ? 1 : 0;
    if (inalternatives == 0 && functional == 0) return {};
    std::string lost;
    if (inalternatives > 0) lost = "its entries in " + counted(inalternatives, "alternative", "alternatives");
    if (functional > 0)
        lost += (lost.empty() ? "" : " and ") + std::string("its function in ") +
                counted(functional, "process", "processes");
    return "An environmental flow has no place in alternatives and is no function of a process: converting " + label +
           " loses " + lost + ". Continue?";
}

std::int32_t convertedtoenvironmental(std::int32_t e, std::int32_t compartment, bool processes, bool industries,
                                      const Confirmation& confirm)
{
    economicflows->item(e);
    if (!compartments->isitem(compartment)) throw ERangeError();
    if (const std::string question = economicconversionquestion(e); !question.empty() && confirm && !confirm(question))
        return 0;
    const std::int32_t n = appendcarried(*environmentalflows, economicflows->item(e));
    environmentalflows->item(n).compartment = compartment;
    if (processes) {
        copyline(processeconomic(), e, processenvironmental(), n);
        // An amount joins the allocation with the shares it had (typed ones too, which no basis
        // gives back); an amount of 0 brings its spread and notes, no share. A function of the
        // process has no share to bring: it goes, as the question said.
        if (allocationdata != nullptr)
            for (const std::int32_t p : entriesof(processenvironmental(), n)) {
                allocationdata->addenvironmentalentry(n, p);
                if (!processdata->isfunctionalflow(e, p))
                    copyfactors(allocationdata->economicstores(), e, allocationdata->environmentalstores(), n, p,
                                processdata->countfunctionalflows(p));
            }
        ::processes->invalidatecalculation();
    }
    if (industries) {
        copyline(industryeconomic(), e, industryenvironmental(), n);
        ::industries->invalidatecalculation();
    }
    deletemainitem('G', e);
    itemlistdetail::markprojectmodified();
    return n;
}

std::int32_t convertedtoeconomic(std::int32_t g, std::uint8_t kind, bool processes, bool industries)
{
    environmentalflows->item(g);
    if (kind > 1) throw ERangeError();
    const std::int32_t n = appendcarried(*economicflows, environmentalflows->item(g));
    economicflows->item(n).kind = kind;
    if (processes) {
        // The functions of each process counted before the new flow's amounts join them.
        std::vector<std::pair<std::int32_t, std::int32_t>> functions;
        for (const std::int32_t p : entriesof(processenvironmental(), g))
            functions.emplace_back(p, processdata->countfunctionalflows(p));
        copyline(processenvironmental(), g, processeconomic(), n);
        for (const auto& [p, before] : functions) {
            economicentrychanged(n, p, 0, before);
            // An amount that is no function of the process keeps the shares it had; one that is
            // a function owns a slot of its own, which the allocation gave it.
            if (allocationdata != nullptr && processdata->countfunctionalflows(p) == before)
                copyfactors(allocationdata->environmentalstores(), g, allocationdata->economicstores(), n, p, before);
        }
        ::processes->invalidatecalculation();
    }
    if (industries) {
        copyline(industryenvironmental(), g, industryeconomic(), n);
        ::industries->invalidatecalculation();
    }
    environmentalflows->deleteitem(g);
    itemlistdetail::markprojectmodified();
    return n;
}

// --- monetarizing

std::string monetarizerefusal()
{
    if (projectdata == nullptr || projectdata->costunit.empty())
        return "The project has no cost unit: enter one in the project's data first";
    return {};
}

namespace {

enum class Money : std::uint8_t { converted, unpriced, negative };

Money monetarizeflow(std::int32_t i, const std::string& costunit, std::vector<std::int32_t>& flexible)
{
    Teconomicflows& list = *economicflows;
    const Teconomicflow& flow = list.item(i);
    if (flow.price == 0) return Money::unpriced;
    if ((flow.kind == 1 ? -flow.price : flow.price) < 0) return Money::negative;
    if (flow.kind == 1) list.convertwastetogood(i, "Treatment of ", "");
    const float c = list.item(i).price;
    std::vector<std::pair<std::int32_t, float>> before;
    for (const std::int32_t p : entriesof(processeconomic(), i))
        before.emplace_back(p, static_cast<float>(valueat(processdata->tmatrix, i, p)));
    // One unit of the flow is c units of money: rates and attribute values follow its amounts. A
    // positive rate keeps every function where it was; bases that read amounts follow them, and
    // one that would share the outputs out otherwise (a physical basis adding money to kg) keeps
    // the factors it gave.
    const std::vector<std::int32_t> kept = keep_partition_shares(i, [&] {
        convert_economic_flow_unit(i, c);
        for (const auto& [p, v] : before) economicentrychanged(i, p, v, processdata->countfunctionalflows(p));
    });
    for (const std::int32_t p : kept)
        if (std::find(flexible.begin(), flexible.end(), p) == flexible.end()) flexible.push_back(p);
    Teconomicflow& changed = list.item(i);
    changed.price = 1;
    changed.unit = units->findoradd(costunit);
    return Money::converted;
}

}  // namespace

MonetarizeOutcome monetarize(std::int32_t only, ProgressReporter* progress)
{
    if (const std::string refusal = monetarizerefusal(); !refusal.empty()) throw EInvalidArgument(refusal);
    const std::string costunit = projectdata->costunit;
    MonetarizeOutcome outcome;
    const auto count = [&outcome](Money m) {
        (m == Money::converted ? outcome.converted : m == Money::unpriced ? outcome.unpriced : outcome.negative)++;
    };
    if (only != 0) {
        count(monetarizeflow(only, costunit, outcome.flexible));
    } else {
        startsteps(progress, economicflows->count);
        for (std::int32_t i = 1; i <= economicflows->count; ++i) {
            if (stopped(progress)) {
                outcome.cancelled = true;
                break;
            }
            count(monetarizeflow(i, costunit, outcome.flexible));
        }
    }
    if (outcome.converted > 0) {
        economicflows->invalidatecalculation();
        processes->invalidatecalculation();
        industries->invalidatecalculation();
        alternatives->invalidatecalculation();
        itemlistdetail::markprojectmodified();
    }
    return outcome;
}

std::vector<std::string> monetarizewarnings(const MonetarizeOutcome& outcome)
{
    std::vector<std::string> lines;
    if (outcome.unpriced > 0) lines.push_back(std::to_string(outcome.unpriced) + " unpriced economic flows skipped");
    if (outcome.negative > 0)
        lines.push_back(std::to_string(outcome.negative) + " economic flows with a negative price skipped");
    for (const std::int32_t p : outcome.flexible)
        lines.push_back(processes->getlabel(p) + " " + processes->getname(p) +
                        ": its partition factors stay as they were, with the basis set to flexible, since its basis "
                        "would share its outputs out otherwise in money");
    return lines;
}

// ---------------------------------------------------------------- an industry's unit

namespace {

// Line k of the table holds a number per unit of k: an amount, or on an amount of 0 a spread
// that scales with the unit (normal, uniform, triangular; a lognormal one is relative).
bool hasunitnumber(const EntryTable& t, std::int32_t k)
{
    for (const std::int32_t other : entriesheld(t, k)) {
        const Entry e = readentry(t, k, other);
        if (e.value != 0 || (e.distr >= 1 && e.distr <= 3 && e.unc != 0)) return true;
    }
    return false;
}

}  // namespace

bool industryhasunitnumbers(std::int32_t j)
{
    if (!industries->isitem(j)) return false;
    Tindustrydata& d = *industrydata;
    Tprocessdata& p = *processdata;
    // What others take of its output: its rows; what it takes per unit of output: its columns.
    const EntryTable rows[] = {{&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc},
                               {&p.hmatrix, &p.hmatrixdistr, &p.hmatrixunc},
                               {&alternativedata->ymatrix}};
    const EntryTable columns[] = {{&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc, nullptr, nullptr, false},
                                  {&d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc, nullptr, nullptr, false},
                                  {&d.imatrix, &d.imatrixdistr, &d.imatrixunc, nullptr, nullptr, false}};
    const auto holds = [j](const EntryTable& t) { return hasunitnumber(t, j); };
    // A new industry's price is no number of the user's.
    return industries->item(j).price != Tindustry{}.price || std::ranges::any_of(rows, holds) ||
           std::ranges::any_of(columns, holds);
}

void convert_industry_unit(std::int32_t j, long double factor)
{
    if (!industries->isitem(j) || !(factor > 0)) throw ERangeError();
    Tindustrydata& d = *industrydata;
    using itemdatadetail::scaleline;
    // The industry table without its own use, which is output per output and stays: scaled once
    // by the row and once back by the column it would come back rounded.
    const EntryTable table{&d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc};
    const Entry ownuse = readentry(table, j, j);
    clearentry(table, j, j);
    scaleline(d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc, MatrixAxis::rows, j, factor);
    scaleline(d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc, MatrixAxis::columns, j, 1 / factor);
    writeentry(table, j, j, ownuse);
    scaleline(d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc, MatrixAxis::columns, j, 1 / factor);
    scaleline(d.imatrix, &d.imatrixdistr, &d.imatrixunc, MatrixAxis::columns, j, 1 / factor);
    Tprocessdata& p = *processdata;
    scaleline(p.hmatrix, &p.hmatrixdistr, &p.hmatrixunc, MatrixAxis::rows, j, factor);
    scaleline(alternativedata->ymatrix, nullptr, nullptr, MatrixAxis::rows, j, factor);
    Tindustry& industry = industries->item(j);
    industry.price = static_cast<float>(industry.price / factor);
    industries->invalidatecalculation();
    processes->invalidatecalculation();
    alternatives->invalidatecalculation();
}
