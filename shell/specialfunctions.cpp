#include "shell/specialfunctions.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/allocationupkeep.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <utility>

namespace {

std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// The end of every special function that changed something: results are recomputed from the
// new data, and the project counts as changed even where a list routine would not mark it.
void changed()
{
    resetcalculation();
    if (status != nullptr) status->markmodified();
}

constexpr std::uint8_t methodnone = 1;
constexpr std::uint8_t methodsurplus = 2;
constexpr std::uint8_t methodsubstitution = 3;
constexpr std::uint8_t methodpartitioning1 = 4;
constexpr std::uint8_t methodpartitioning2 = 5;

bool ispartitioning(std::uint8_t method) { return method == methodpartitioning1 || method == methodpartitioning2; }

// An entry that may lie beyond the used size of its matrix, where it is 0.
float storedentry(const Tnummatrix& m, std::int32_t i, std::int32_t j)
{
    if (u32(i) > m.usedrows || u32(j) > m.usedcolumns) return 0;
    return static_cast<float>(m.getelement(u32(i), u32(j)));
}

// An amount of economic flow e with every digit it is stored with and the flow's unit: "1 kg".
std::string amounttext(float amount, std::int32_t e)
{
    const std::string unit = economicflows->getunitname(e);
    return numtostrfull(amount) + (unit.empty() || unit == "-" ? "" : " " + unit);
}

}  // namespace

// ---- Create all alternatives

std::string createallalternativesquestion()
{
    const std::int32_t made = economicflows->count + industries->count;
    const std::string deleting =
        alternatives->count > 0 ? "delete " + std::to_string(alternatives->count) + " alternatives and " : "";
    return "This will " + deleting + "add " + std::to_string(made) + " new alternatives";
}

std::int32_t createallalternatives(ProgressReporter& progress)
{
    const std::int32_t flows = economicflows->count;
    const std::int32_t sectors = industries->count;
    progress.setmessage("Deleting alternatives");
    // Clearing the list empties every line bound to it: fmatrix and ymatrix go with it.
    alternatives->clear();
    progress.setmessage("Constructing alternatives");
    progress.startsteps(u32(flows + sectors));
    progress.showcancel();
    if (alternatives->capacity < flows + sectors) alternatives->setcapacity(flows + sectors);

    const std::string today = todaytext();
    const std::string author = projectdata != nullptr ? projectdata->defaultauthor : std::string();
    auto add = [&](std::int32_t a, const std::string& name, const std::string& code) {
        alternatives->insertitem(a);
        Talternative& alternative = alternatives->item(a);
        alternative.name = name;
        alternative.code = code;
        alternative.date = today;
        alternative.author = author;
    };
    std::int32_t made = 0;
    bool cancelled = false;
    for (std::int32_t i = 1; i <= flows; ++i) {
        if (progress.cancelled()) {
            cancelled = true;
            break;
        }
        const Teconomicflow& flow = economicflows->item(i);
        const bool waste = flow.kind != 0;
        add(i, (waste ? "Input of " : "Output of ") + flow.name, flow.code);
        alternativedata->fmatrix.setelement(u32(i), u32(i), waste ? -1 : 1);
        ++made;
        progress.step();
    }
    // The industries' alternatives are numbered after every flow's, so they come only after all.
    for (std::int32_t j = 1; !cancelled && j <= sectors; ++j) {
        if (progress.cancelled()) break;
        const Tindustry& industry = industries->item(j);
        add(flows + j, "Output of " + industry.name, industry.code);
        alternativedata->ymatrix.setelement(u32(j), u32(flows + j), 1);
        ++made;
        progress.step();
    }
    progress.hidecancel();
    changed();
    return made;
}

// ---- System expansion

ExpansionResult systemexpansion(ProgressReporter& progress)
{
    ExpansionResult result;
    progress.setmessage(results->solveprogresstext(0));
    results->solve(0);
    if (results->solved == 0) return result;
    result.solved = true;

    // What is written, gathered first: each alternative's demand must be the one it was solved
    // with, whatever comes before it in the list.
    struct Addition {
        std::int32_t flow;
        std::int32_t alternative;   // place in the list
        float amount;
        float replaced;             // the alternative's own demand of the flow before, 0 none
    };
    std::vector<Addition> additions;
    std::vector<std::int32_t> counts(u32(alternatives->count) + 1, 0);
    std::vector<char> expanded(u32(economicflows->count) + 1, 0);
    for (std::int32_t a = 1; a <= alternatives->count; ++a) {
        // The solver counts the alternatives selected for calculation; the data is by place.
        const std::int32_t active = u32(a) <= trans->alternativeindex.length ? trans->alternativeindex.getelement(u32(a)) : 0;
        if (active <= 0) continue;
        progress.setmessage(results->solveprogresstext(u32(active)));
        results->solve(u32(active));
        if (results->solved == 0) return ExpansionResult{};
        results->computetruncatedflows();
        const std::vector<std::uint8_t>& truncated = trans->input.truncated;
        for (std::int32_t k = 1; k <= economicflows->count; ++k) {
            if (u32(k) > truncated.size() || truncated[u32(k) - 1] == 0) continue;
            const float t = u32(k) <= results->truncatedflows.length
                                ? static_cast<float>(results->truncatedflows.readelement(u32(k)))
                                : 0.0F;
            if (t == 0) continue;
            additions.push_back({k, a, t, storedentry(alternativedata->fmatrix, k, a)});
            expanded[u32(k)] = 1;
            ++counts[u32(a)];
        }
    }
    for (const Addition& add : additions) alternativedata->fmatrix.setelement(u32(add.flow), u32(add.alternative), add.amount);

    // A surplus process whose surplus is now demanded must deliver it instead of dropping it.
    std::vector<std::int32_t> switched;
    const Tcountmatrix& truncate = allocationdata->truncate;
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        Tprocess& process = processes->item(p);
        if (process.allocationmethod != methodsurplus || u32(p) > truncate.usedcolumns) continue;
        bool hits = false;
        truncate.forEachInColumn(u32(p), [&](std::uint32_t e, std::uint32_t, std::uint32_t marked) {
            if (marked != 0 && e < expanded.size() && expanded[e] != 0) hits = true;
        });
        if (!hits) continue;
        process.allocationmethod = methodnone;
        switched.push_back(p);
    }

    result.lines.push_back("Expanded systems");
    for (std::int32_t a = 1; a <= alternatives->count; ++a) {
        result.lines.push_back(alternatives->getlabel(a) + ": " + std::to_string(counts[u32(a)]) + " flows");
        // The user's own demand of a flow is gone from the project once the expansion writes its
        // surplus there: each such demand is named with what it was.
        for (const Addition& add : additions)
            if (add.alternative == a && add.replaced != 0 && add.replaced != add.amount)
                result.lines.push_back(alternatives->getlabel(a) + ": own demand of " +
                                       economicflows->getlabel(add.flow) + " " + economicflows->getname(add.flow) +
                                       " replaced: " + amounttext(add.replaced, add.flow) + " by " +
                                       amounttext(add.amount, add.flow));
    }
    result.lines.push_back("Surplus allocation removed");
    for (const std::int32_t p : switched) result.lines.push_back(processes->getlabel(p));
    if (projectdata->solutionmethod == 1) {
        projectdata->solutionmethod = 3;
        result.lines.push_back("Inventory method changed from normal into normal+pseudo");
    }
    changed();
    return result;
}

// ---- Aggregate process data

namespace {

// The intensity matrix (environmental flows x rows) in compressed columns, from B and the
// factorisation of the solve: row e is B_e A^-1, the solution of A^T x = B_e^T. The factors
// belong to A with its columns multiplied by `scale`, so A^-1 = D (A D)^-1 and the right-hand
// side is D B_e^T.
struct Intensity {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> row;
    std::vector<float> values;
};

Intensity intensitybysolves(const FactorCache& factors, const Tnumvector& scale, std::uint32_t flows, std::uint32_t n)
{
    const Tnummatrix& b = trans->interventionmatrix;
    std::vector<std::vector<std::pair<std::uint32_t, double>>> rowsofb(flows);
    b.forEachEntry([&](std::uint32_t e, std::uint32_t j, long double v) {
        if (e <= flows && j <= n) rowsofb[e - 1].emplace_back(j, static_cast<double>(v));
    });
    // Column-major, so that the compressed columns are read off in order; one float per element
    // (the cumulative interventions are dense), never the inverse.
    std::vector<float> dense(std::size_t{flows} * n, 0.0F);
    std::vector<double> rhs(n), x(n);
    for (std::uint32_t e = 1; e <= flows; ++e) {
        if (rowsofb[e - 1].empty()) continue;
        std::fill(rhs.begin(), rhs.end(), 0.0);
        for (const auto& [j, v] : rowsofb[e - 1]) {
            const double d = j <= scale.length ? static_cast<double>(scale.readelement(j)) : 1.0;
            rhs[j - 1] = v * d;
        }
        if (!factors.solve(rhs, x, true)) continue;
        for (std::uint32_t r = 0; r < n; ++r) dense[std::size_t{r} * flows + (e - 1)] = static_cast<float>(x[r]);
    }
    Intensity m;
    m.start.assign(std::size_t{n} + 1, 0);
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t e = 0; e < flows; ++e) {
            const float v = dense[std::size_t{r} * flows + e];
            if (v == 0) continue;
            m.row.push_back(e + 1);
            m.values.push_back(v);
        }
        m.start[r + 1] = static_cast<std::uint32_t>(m.row.size());
    }
    return m;
}

struct KeptRow {
    std::string name;
    std::string code;
    std::int32_t unit;
    bool good;
};

}  // namespace

AggregateEnd aggregateprocessdata(ProgressReporter& progress)
{
    const Tprojectdata& project = *projectdata;
    if (!project.blockA11 || project.blockA12 || project.blockA21 || project.blockA22) return AggregateEnd::refused;
    progress.setmessage(results->solveprogresstext(0));
    results->solve(0);
    if (results->solved == 0) return AggregateEnd::nosolution;
    // A pseudo-inverse or a non-square system has no one process per row to aggregate into.
    if (results->solved != 1 || trans->rows != trans->columns) return AggregateEnd::refused;

    progress.setmessage(Tresults::intensityprogresstext());
    const std::uint32_t n = trans->rows;
    const std::uint32_t flows = u32(environmentalflows->count);
    // The solve's own factors where its method kept them; else one factorisation of A here, as
    // a partial inverse holds only the demanded columns.
    FactorCache own;
    const FactorCache* factors = &results->factors();
    const Tnumvector unscaled;
    const Tnumvector* scale = &results->columnscale;
    if (!factors->factorised() || factors->size() != n) {
        own.factorise(trans->technologymatrix);
        if (!own.factorised()) return AggregateEnd::nosolution;
        factors = &own;
        scale = &unscaled;
    }
    Intensity intensity = intensitybysolves(*factors, *scale, flows, n);

    progress.setmessage("Updating process data");
    std::vector<KeptRow> kept;
    kept.reserve(n);
    for (std::uint32_t r = 1; r <= n; ++r)
        kept.push_back({trans->getrowname(r), trans->getrowsecondname(r), static_cast<std::int32_t>(trans->getrowunit(r)),
                        trans->getrowkind(r) == 0});
    // The calculation reads the lists about to go: it goes first.
    resetcalculation();

    economicflows->clear();
    processes->clear();
    alternatives->clear();
    allocationdata->clear();
    economicflows->setcapacity(std::max(economicflows->capacity, static_cast<std::int32_t>(n)));
    processes->setcapacity(std::max(processes->capacity, static_cast<std::int32_t>(n)));
    for (std::uint32_t r = 1; r <= n; ++r) {
        economicflows->insertitem(static_cast<std::int32_t>(r));
        Teconomicflow& flow = economicflows->item(static_cast<std::int32_t>(r));
        flow.name = kept[r - 1].name;
        flow.code = kept[r - 1].code;
        flow.unit = kept[r - 1].unit;
        flow.kind = kept[r - 1].good ? 0 : 1;
    }
    for (std::uint32_t c = 1; c <= n; ++c) {
        processes->insertitem(static_cast<std::int32_t>(c));
        processes->item(static_cast<std::int32_t>(c)).name = kept[c - 1].name;
    }
    // A waste's process takes in one unit of it and its interventions change sign with it.
    std::vector<std::uint32_t> diagonalstart(std::size_t{n} + 1), diagonalrow(n);
    std::vector<float> diagonal(n);
    for (std::uint32_t r = 1; r <= n; ++r) {
        const bool good = kept[r - 1].good;
        diagonalstart[r] = r;
        diagonalrow[r - 1] = r;
        diagonal[r - 1] = good ? 1.0F : -1.0F;
        if (!good)
            for (std::uint32_t p = intensity.start[r - 1]; p < intensity.start[r]; ++p) intensity.values[p] = -intensity.values[p];
    }
    processdata->tmatrix.assigncolumns(n, n, std::move(diagonalstart), std::move(diagonalrow), std::move(diagonal));
    processdata->imatrix.assigncolumns(flows, n, std::move(intensity.start), std::move(intensity.row),
                                       std::move(intensity.values));
    changed();
    return AggregateEnd::done;
}

// ---- Standardize technology matrix

namespace {

// The functional flows process p will have once its allocation is written into the data, one
// list per process it becomes (a partitioning makes one per functional flow). Functional
// status survives the conversion of wastes, which reverses a waste's kind and its entries.
std::vector<std::vector<std::int32_t>> functionalafterallocation(std::int32_t p)
{
    Tcountvector listed;
    processdata->listfunctionalflows(p, listed);
    std::vector<std::int32_t> functional;
    for (std::uint32_t k = 1; k <= listed.length; ++k) functional.push_back(static_cast<std::int32_t>(listed.readelement(k)));
    const std::uint8_t method = processes->item(p).allocationmethod;
    if (functional.empty()) return {{}};
    if (ispartitioning(method)) {
        std::vector<std::vector<std::int32_t>> parts;
        for (const std::int32_t f : functional) parts.push_back({f});
        return parts;
    }
    if (method == methodsurplus) {
        const Tcountmatrix& truncate = allocationdata->truncate;
        std::erase_if(functional, [&](std::int32_t e) {
            return u32(p) <= truncate.usedcolumns && u32(e) <= truncate.usedrows && truncate.getelement(u32(e), u32(p)) != 0;
        });
        return {functional};
    }
    if (method == methodsubstitution) {
        // The column as allocateprocess will leave it: each substituted amount moved to its
        // equivalent flow at the exchange rate.
        const Tnummatrix& t = processdata->tmatrix;
        std::map<std::int32_t, long double> column;
        if (u32(p) <= t.usedcolumns)
            t.forEachInColumn(u32(p), [&](std::uint32_t e, std::uint32_t, long double v) { column[static_cast<std::int32_t>(e)] = v; });
        const Tcountmatrix& equivalent = allocationdata->equivalentflow;
        if (u32(p) <= equivalent.usedcolumns)
            equivalent.forEachInColumn(u32(p), [&](std::uint32_t e, std::uint32_t, std::uint32_t a) {
                if (a == 0) return;
                const long double rate = allocationdata->processexchange.getelement(e, u32(p));
                column[static_cast<std::int32_t>(a)] += column[static_cast<std::int32_t>(e)] * rate;
                column[static_cast<std::int32_t>(e)] = 0;
            });
        functional.clear();
        for (const auto& [e, v] : column)
            if (e <= economicflows->count && isfunctionalentry(economicflows->item(e).kind, v)) functional.push_back(e);
        return {functional};
    }
    return {functional};
}

}  // namespace

std::string standardizerefusal()
{
    for (std::int32_t p = 1; p <= processes->count; ++p)
        if (processdata->countfunctionalflows(p) > 1 && processes->item(p).allocationmethod == methodnone)
            return unallocatedrefusal;
    std::vector<std::int32_t> deliveredby(u32(economicflows->count) + 1, 0);
    std::int32_t made = 0;
    for (std::int32_t p = 1; p <= processes->count; ++p)
        for (const std::vector<std::int32_t>& functional : functionalafterallocation(p)) {
            ++made;
            if (functional.size() != 1)
                return "Process " + processes->getlabel(p) + " will not have exactly one functional flow of its own.";
            const std::int32_t f = functional.front();
            if (deliveredby[u32(f)] != 0)
                return "Processes " + processes->getlabel(deliveredby[u32(f)]) + " and " + processes->getlabel(p) +
                       " have the same functional flow " + economicflows->getlabel(f) + ".";
            deliveredby[u32(f)] = p;
        }
    if (made > economicflows->count) return "The system has more processes than economic flows.";
    return {};
}

std::string standardizetechnologymatrix(ProgressReporter& progress)
{
    if (std::string refusal = standardizerefusal(); !refusal.empty()) return refusal;
    progress.startsteps(4);
    progress.setmessage("Converting wastes");
    for (std::int32_t i = 1; i <= economicflows->count; ++i) economicflows->convertwastetogood(i, "Treatment of ", "");

    progress.setmessage("Allocating processes");
    // The original processes in turn: a partitioned one is deleted and its parts appended, so
    // the next original then stands at the same place.
    const std::int32_t originals = processes->count;
    std::int32_t j = 1;
    for (std::int32_t visited = 0; visited < originals; ++visited) {
        Tprocess& process = processes->item(j);
        const std::uint8_t method = process.allocationmethod;
        const bool functional = processdata->countfunctionalflows(j) > 0;
        if (functional && (method == methodsurplus || method == methodsubstitution)) {
            allocateprocess(j);
            // The allocation now stands in the data: applying it again would do it twice.
            processes->item(j).allocationmethod = methodnone;
            allocationdata->cleardetails(j, 0);
        } else if (functional && ispartitioning(method)) {
            allocateprocess(j);
            continue;
        }
        ++j;
    }

    progress.setmessage("Rescaling processes");
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        const std::int32_t f = processdata->getsinglefunctionalflow(p);
        if (f == 0) continue;
        const long double amount = processdata->tmatrix.getelement(u32(f), u32(p));
        if (amount != 0) processdata->rescaleprocess(p, static_cast<float>(std::fabs(1.0L / amount)));
    }

    progress.setmessage("Diagonalizing matrix");
    progress.hidesteps();
    // The flows the processes deliver, in process order, then the others in their order: the
    // order that moving each functional flow to its process's place would leave.
    std::vector<char> placed(u32(economicflows->count) + 1, 0);
    std::vector<std::int32_t> order;
    order.reserve(u32(economicflows->count));
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        const std::int32_t f = processdata->getsinglefunctionalflow(p);
        if (f == 0 || placed[u32(f)] != 0) break;   // foreseen by the refusal; never loop on it
        placed[u32(f)] = 1;
        order.push_back(f);
    }
    if (order.size() == u32(processes->count)) {
        for (std::int32_t e = 1; e <= economicflows->count; ++e)
            if (placed[u32(e)] == 0) order.push_back(e);
        permuteeconomicflows(order);
    }
    changed();
    return {};
}

void permuteeconomicflows(const std::vector<std::int32_t>& order)
{
    const std::int32_t n = economicflows->count;
    std::vector<char> seen(u32(n) + 1, 0);
    for (const std::int32_t e : order)
        if (e < 1 || e > n || std::exchange(seen[u32(e)], 1) != 0) throw EInvalidArgument();
    if (order.size() != u32(n)) throw EInvalidArgument();

    economicflows->permuteitems(order);
}

// ---- Analyse total

std::int32_t analysetotal(std::int32_t total)
{
    const std::string name = totals->item(total).name;
    const std::int32_t flow = economicflows->count + 1;
    economicflows->insertitem(flow);
    economicflows->item(flow).name = "1 year of " + name;
    const std::int32_t process = processes->count + 1;
    processes->insertitem(process);
    processes->item(process).name = name;
    processdata->tmatrix.setelement(u32(flow), u32(process), 1);
    const Tnummatrix& set = totaldata->totmatrix;
    if (u32(total) <= set.usedcolumns)
        set.forEachInColumn(u32(total), [&](std::uint32_t e, std::uint32_t, long double v) {
            processdata->imatrix.setelement(e, u32(process), v);
        });
    const std::int32_t alternative = alternatives->count + 1;
    alternatives->insertitem(alternative);
    alternatives->item(alternative).name = "1 year of " + name;
    alternativedata->fmatrix.setelement(u32(flow), u32(alternative), 1);
    changed();
    return alternative;
}
