// calc/uncertain.cpp
#include "calc/uncertain.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "model/metainfo.h"
#include "numerics/errors.h"
#include "numerics/random.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

Tuncertaintrans* uncertaintrans = nullptr;
Tuncertainresults* uncertainresults = nullptr;
Talluncertainresults* alluncertainresults = nullptr;

using calc::detail::LevelVectors;
using calc::detail::RunSystem;
using calc::detail::SystemPlan;

namespace {

// A row, column, flow or category as a message names it: its label and its name (where it has
// one of its own).
std::string named(std::string label, const std::string& name)
{
    if (!name.empty() && name != label) label += " " + name;
    return label;
}
std::string rownamed(std::uint32_t row) { return named(trans->getrowlabel(row), trans->getrowname(row)); }
std::string columnnamed(std::uint32_t column) { return named(trans->getcolumnlabel(column), trans->getcolumnname(column)); }
std::string categorynamed(std::uint32_t c) { return named(trans->getcategorylabel(c), trans->getcategoryname(c)); }
std::string flownamed(std::uint32_t e)
{
    const auto flow = static_cast<std::int32_t>(e);
    return named(makeitemlabel(Titemlabel{'E', flow, ' '}),
                 trans->input.itemtext ? trans->input.itemtext('E', flow, ItemText::name) : std::string());
}

// The data entry of a plan as the windows name its position: the matrix and the labels and
// names of its (first) row and column.
std::string entryname(const SystemPlan& plan, std::size_t k, char matrix)
{
    const calc::detail::PlanEntry& entry = plan.entries[k];
    if (entry.terms == 0) return "a data entry";
    const std::uint32_t slot = plan.terms[entry.firstterm].slot;
    const auto row = static_cast<std::uint32_t>(plan.pattern.rowindex[slot] + 1);
    const std::uint32_t column = plan.slotcolumn[slot] + 1;
    switch (matrix) {
    case 'A': return "the technology coefficient of " + rownamed(row) + " in " + columnnamed(column);
    case 'B': return "the intervention of " + flownamed(row) + " in " + columnnamed(column);
    case 'Q': return "the characterisation factor of " + categorynamed(row) + " for " + flownamed(column);
    case 'T': return "the normalisation total of " + flownamed(row);
    case 'N': return "the normalisation value of " + categorynamed(row);
    default: return "the weight of " + categorynamed(row);
    }
}

std::string distributionof(const SystemPlan& plan, std::size_t k)
{
    const calc::detail::PlanEntry& e = plan.entries[k];
    return distributiontext(static_cast<std::int32_t>(e.kind), e.a);
}

constexpr const char* refusedtext = " has a negative or undefined dispersion";

// One draw of a plan's entries into values. An entry whose distribution the library refuses
// (a dispersion below 0) is named, instead of a bare "Invalid argument": the first draw meets
// it before any solve. The analyses hold the entries that reach none of their results.
void sample(const SystemPlan& plan, std::vector<double>& values, char matrix)
{
    try {
        plan.draw(values);
    } catch (const EInvalidArgument&) {
        const std::int64_t k = plan.refusedentry();
        if (k < 0) throw;
        throw EInvalidArgument("Monte Carlo runs cannot draw " + entryname(plan, static_cast<std::size_t>(k), matrix) +
                               ": its distribution " + distributionof(plan, static_cast<std::size_t>(k)) + refusedtext +
                               ". Correct its uncertainty.");
    }
}

RunSystem& runsystem()
{
    if (uncertaintrans == nullptr) throw ENotExecuted("Prior method not executed");
    return uncertaintrans->system();
}

// Draws what the levels up to `level` read after A (A is drawn and solved first). A run keeps
// its draw in the run system only: writing it into the index-map members too would cost more
// than the factorisation on a large system.
void samplelevels(RunSystem& s, std::uint8_t level)
{
    if (level > 1) sample(s.b, s.bvalues, 'B');
    if (level > 2) sample(s.q, s.qvalues, 'Q');
    if (level > 3) sample(s.totals, s.tvalues, 'T');
    // The family's own normalisation values count where it has no total set: the first-order
    // variance and the key issues count their spread, so the runs draw it too.
    if (level > 3 && !s.totalset) sample(s.familyvalues, s.nvalues, 'N');
    if (level > 4) sample(s.weights, s.wvalues, 'W');
}

void sampletechnology(RunSystem& s)
{
    s.changedtechnology();   // first: a draw that raises must not leave the old factors in force
    sample(s.a, s.avalues, 'A');
}

void checklevel(std::uint8_t level)
{
    if (level < 1 || level > 5) throw EInvalidArgument("Invalid argument");
}

// Rows and columns of A as a run solves it: without the empty ones where the runs leave them out.
std::pair<std::uint32_t, std::uint32_t> runsize(const Ttrans& t)
{
    if (!calc::detail::runsremoveempty(t)) return {t.rows, t.columns};
    const Ttrans::NonemptyLines& used = t.nonempty_lines();
    return {used.rows, used.columns};
}

// Whether a run solves the system of `trans` as it stands (a singular A fails every run).
bool runssolve()
{
    RunSystem system(*trans);
    std::vector<double> demand(system.a.rows, 0.0), scaling(system.a.columns, 0.0);
    return system.solve(demand, scaling);
}

// Whether runs s (`count` demands, one after another) give a scaling factor of the other sign than
// the baseline of their demand, either way, both beyond the rounding of the largest baseline
// factor of that demand. A draw past a singularity of the technology matrix (its determinant of
// the other sign) turns them all; an input drawn across 0 may turn those it feeds. The baseline
// is worked out once per demand.
bool crosses(RunSystem& system, std::span<const double> demand, std::span<const double> s, std::uint32_t count,
             std::vector<double>& demanded, std::vector<double>& baseline)
{
    if (!std::equal(demand.begin(), demand.end(), demanded.begin(), demanded.end())) {
        demanded.assign(demand.begin(), demand.end());
        baseline.assign(s.size(), 0.0);
        if (!system.solveplain(demand, baseline, count)) baseline.assign(s.size(), 0.0);
    }
    const std::size_t columns = count == 0 ? 0 : s.size() / count;
    for (std::size_t first = 0; first < s.size(); first += columns) {
        double largest = 0;
        for (std::size_t j = first; j < first + columns; ++j) largest = std::max(largest, std::fabs(baseline[j]));
        const double rounding = 1e-9 * largest;
        for (std::size_t j = first; j < first + columns; ++j)
            if ((s[j] < -rounding && baseline[j] > rounding) || (s[j] > rounding && baseline[j] < -rounding)) return true;
    }
    return false;
}

std::string counted(std::uint32_t n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// A dispersion no draw takes: not above 0 (a NaN included) where it is not 0, in one of the four
// distributions. A lognormal of the value 0 is drawn as 0 whatever its dispersion, which the
// plans know; here it counts, so that a project none of whose data can be refused is told by one
// pass over its spreads, without the plans.
bool refusable(std::uint32_t kind, long double a) { return kind >= 1 && kind <= 4 && a != 0 && !(a > 0); }

bool anyrefusable(const SystemInput& in)
{
    bool any = false;
    for (const SystemInput::Spread* s : {&in.tspread, &in.ispread, &in.hspread, &in.industrytspread, &in.industryispread,
                                         &in.industryhspread, &in.cspread, &in.totspread}) {
        if (s->distr == nullptr || s->unc == nullptr) continue;
        s->distr->forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t kind) {
            if (!any && i <= s->unc->usedrows && j <= s->unc->usedcolumns) any = refusable(kind, s->unc->readelement(i, j));
        });
    }
    for (std::size_t c = 0; c < in.familytotalsdistr.size() && c < in.familytotalsunc.size(); ++c)
        any = any || refusable(in.familytotalsdistr[c], in.familytotalsunc[c]);
    for (std::size_t c = 0; c < in.familyweightsdistr.size() && c < in.familyweightsunc.size(); ++c)
        any = any || refusable(in.familyweightsdistr[c], in.familyweightsunc[c]);
    return any;
}

}  // namespace

namespace {

// Which results of a level a change of one data entry moves, worked out with the magnitudes of
// the plain system (every coefficient and every change taken by its absolute value, so that no
// cancellation hides a result it reaches): a change of the scaling factors moves the inventory
// through B, that of the inventory the indicators through Q, of the indicators or the
// normalisation values the normalised results of the categories with a normalisation value, and
// of those or of the weights the weighted index.
class Reach {
public:
    Reach(RunSystem& system, std::uint8_t level) : m_system(system), m_level(level)
    {
        const auto magnitudes = [](std::vector<double> v) {
            for (double& x : v) x = std::fabs(x);
            return v;
        };
        m_b = magnitudes(system.bvalues);
        m_q = magnitudes(system.qvalues);
        if (level >= 4) {
            m_N = system.totalset ? std::vector<double>(system.q.rows, 0.0) : system.familyvalues.column(system.nvalues);
            if (system.totalset) system.q.multiply(system.qvalues, system.totals.column(system.tvalues), m_N);
            m_w = system.weights.column(system.wvalues);
        }
    }

    std::uint32_t items() const
    {
        switch (m_level) {
        case 1: return m_system.a.columns;
        case 2: return m_system.b.rows;
        case 3:
        case 4: return m_system.q.rows;
        default: return 1;
        }
    }
    // The items moved by a change of the scaling factors along d (columns); none where d is empty.
    std::vector<char> ofscaling(const std::vector<double>& d) const
    {
        if (m_level == 1) return nonzero(d);
        std::vector<double> g(m_system.b.rows, 0.0);
        m_system.b.multiply(m_b, d, g);
        return ofinventory(g);
    }
    std::vector<char> ofinventory(const std::vector<double>& g) const
    {
        if (m_level == 2) return nonzero(g);
        std::vector<double> h(m_system.q.rows, 0.0);
        m_system.q.multiply(m_q, g, h);
        return ofindicators(h);
    }
    // Of the indicators, or (the same items) of the normalisation values; on level 5 the index,
    // where a category it weighs moves.
    std::vector<char> ofindicators(const std::vector<double>& h) const
    {
        if (m_level == 3) return nonzero(h);
        std::vector<double> n(h.size(), 0.0);
        for (std::size_t c = 0; c < h.size() && c < m_N.size(); ++c)
            if (m_N[c] != 0) n[c] = h[c];
        if (m_level == 4) return nonzero(n);
        for (std::size_t c = 0; c < n.size(); ++c) n[c] *= c < m_w.size() ? std::fabs(m_w[c]) : 0.0;
        return ofweights(n);
    }
    // Of the weights along w, or of the weighted normalised results: the one weighted index.
    std::vector<char> ofweights(const std::vector<double>& w) const
    {
        bool moves = false;
        for (std::size_t c = 0; c < w.size() && c < m_N.size() && !moves; ++c) moves = w[c] != 0 && m_N[c] != 0;
        return {static_cast<char>(moves ? 1 : 0)};
    }
    // Of the normalisation total of flow e: the normalisation values of the categories that
    // characterise it.
    std::vector<char> oftotal(std::uint32_t e) const
    {
        std::vector<double> g(m_system.b.rows, 0.0);
        if (e >= 1 && e <= g.size()) g[e - 1] = 1;
        std::vector<double> h(m_system.q.rows, 0.0);
        m_system.q.multiply(m_q, g, h);
        return ofindicators(h);
    }

private:
    static std::vector<char> nonzero(const std::vector<double>& v)
    {
        std::vector<char> moved(v.size(), 0);
        for (std::size_t i = 0; i < v.size(); ++i) moved[i] = v[i] != 0 ? 1 : 0;
        return moved;
    }

    RunSystem& m_system;
    std::uint8_t m_level;
    std::vector<double> m_b, m_q, m_N, m_w;
};

}  // namespace

std::vector<UndrawableEntry> undrawableentries(std::uint8_t level, const std::vector<std::uint32_t>& alternatives,
                                               std::uint32_t item)
{
    checklevel(level);
    if (trans == nullptr || !trans->dimensioned || !trans->technologybuilt) throw ENotExecuted("Prior method not executed");
    const Ttrans& t = *trans;
    if (!anyrefusable(t.input)) return {};
    RunSystem system(t);
    // The plans whose entries the runs of the level draw, each with its refused entries.
    struct Refused {
        const SystemPlan* plan;
        char matrix;
        std::vector<std::uint32_t> entries;
    };
    std::vector<Refused> refused;
    auto consider = [&refused](const SystemPlan& plan, char matrix) {
        std::vector<std::uint32_t> entries = plan.refusedentries();
        if (!entries.empty()) refused.push_back({&plan, matrix, std::move(entries)});
    };
    consider(system.a, 'A');
    if (level > 1) consider(system.b, 'B');
    if (level > 2) consider(system.q, 'Q');
    if (level > 3) consider(system.totalset ? system.totals : system.familyvalues, system.totalset ? 'T' : 'N');
    if (level > 4) consider(system.weights, 'W');
    std::vector<UndrawableEntry> found;
    // Per entry the items of the level it moves, whichever alternative is solved.
    const Reach reach(system, level);
    std::vector<std::vector<char>> moves;
    for (const Refused& r : refused)
        for (const std::uint32_t k : r.entries) {
            found.push_back({entryname(*r.plan, k, r.matrix), distributionof(*r.plan, k), {}, {}});
            const calc::detail::PlanEntry& e = r.plan->entries[k];
            const auto rowof = [&](std::uint32_t term) {
                return static_cast<std::uint32_t>(r.plan->pattern.rowindex[r.plan->terms[term].slot] + 1);
            };
            std::vector<char> moved(reach.items(), 0);
            const auto add = [&moved](const std::vector<char>& more) {
                for (std::size_t i = 0; i < moved.size() && i < more.size(); ++i) moved[i] = moved[i] | more[i];
            };
            for (std::uint32_t term = e.firstterm; term < e.firstterm + e.terms; ++term) {
                const std::uint32_t row = rowof(term);
                switch (r.matrix) {
                case 'A': {
                    // A change of A(i, j) moves the scaling factors along A^-1 e_i.
                    std::vector<double> unit(system.a.rows, 0.0), d(system.a.columns, 0.0);
                    unit[row - 1] = 1;
                    if (system.solveplain(unit, d)) {
                        for (double& x : d) x = std::fabs(x);
                        add(reach.ofscaling(d));
                    } else {
                        moved.assign(moved.size(), 1);   // unknown: every item
                    }
                    break;
                }
                case 'B': {
                    std::vector<double> g(system.b.rows, 0.0);
                    g[row - 1] = 1;
                    add(reach.ofinventory(g));
                    break;
                }
                case 'Q':
                case 'N': {
                    std::vector<double> h(system.q.rows, 0.0);
                    h[row - 1] = 1;
                    add(reach.ofindicators(h));
                    break;
                }
                case 'T': add(reach.oftotal(row)); break;
                default: {
                    std::vector<double> w(system.q.rows, 0.0);
                    w[row - 1] = 1;
                    add(reach.ofweights(w));
                    break;
                }
                }
            }
            moves.push_back(std::move(moved));
        }
    if (found.empty()) return found;
    for (std::size_t k = 0; k < found.size(); ++k)
        for (std::uint32_t i = 1; i <= moves[k].size(); ++i)
            if (moves[k][i - 1] != 0 && (item == 0 || i == item)) found[k].items.push_back(i);

    const auto element = [](const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length && v.isnonzero(i); };
    for (const std::uint32_t a : alternatives) {
        results->solve(a);
        if (results->solved == 0 || results->solvedalternative != a) continue;   // no baseline, nothing to reach
        std::size_t next = 0;
        for (const Refused& r : refused)
            for (const std::uint32_t k : r.entries) {
                UndrawableEntry& entry = found[next++];
                if (entry.items.empty()) continue;   // none of the results asked
                // The entry's change is at work where the alternative runs its columns (A, B), or
                // has inventory of its flow (Q, also where a total set makes it a normalisation
                // value); a normalisation total or value or a weight is at work for every one.
                const calc::detail::PlanEntry& e = r.plan->entries[k];
                bool works = r.matrix == 'T' || r.matrix == 'N' || r.matrix == 'W' ||
                             (r.matrix == 'Q' && level > 3 && system.totalset);
                for (std::uint32_t term = e.firstterm; !works && term < e.firstterm + e.terms; ++term) {
                    const std::uint32_t column = r.plan->slotcolumn[r.plan->terms[term].slot] + 1;
                    works = element(r.matrix == 'Q' ? results->inventory : results->scaling, column);
                }
                if (works) entry.alternatives.push_back(a);
            }
    }
    return found;
}

std::vector<std::uint32_t> stoppedalternatives(const std::vector<UndrawableEntry>& entries)
{
    std::vector<std::uint32_t> stopped;
    for (const UndrawableEntry& e : entries) stopped.insert(stopped.end(), e.alternatives.begin(), e.alternatives.end());
    std::sort(stopped.begin(), stopped.end());
    stopped.erase(std::unique(stopped.begin(), stopped.end()), stopped.end());
    return stopped;
}

std::string undrawabletext(const std::vector<UndrawableEntry>& entries, std::uint32_t alternative, const std::string& who)
{
    const UndrawableEntry* first = nullptr;
    std::uint32_t others = 0;
    for (const UndrawableEntry& e : entries) {
        const bool reaches = alternative == 0 ? !e.alternatives.empty()
                                              : std::binary_search(e.alternatives.begin(), e.alternatives.end(), alternative);
        if (!reaches) continue;
        if (first == nullptr)
            first = &e;
        else
            ++others;
    }
    if (first == nullptr) return {};
    std::string text = who + first->entry + ": its distribution " + first->distribution + refusedtext;
    if (others > 0) text += " (and " + std::to_string(others) + (others == 1 ? " more such entry)" : " more such entries)");
    return text + ". Correct its uncertainty.";
}

void checkrunsystem(SystemRuns runs)
{
    if (trans == nullptr || !trans->dimensioned || !trans->technologybuilt) throw ENotExecuted("Prior method not executed");
    const auto [rows, columns] = runsize(*trans);
    // A square system the pseudo-inverse solved may still be singular ("Try both" after the
    // normal inverse failed, or the pseudo-inverse chosen): the runs' own solver decides.
    if (rows == columns && (results == nullptr || results->solved != 2 || runssolve())) return;
    std::string text = runs == SystemRuns::montecarlo ? "Monte Carlo runs cannot solve this system"
                                                      : "The numerical method cannot perturb the technology matrix of this system";
    const std::string size = "(" + counted(columns, "process column") + ", " + counted(rows, "flow row") + ")";
    if (rows == columns)
        text += ": its technology matrix is singular " + size + ", so the normal inverse has no solution";
    else
        text += columns > rows ? ": it has more processes than flows " + size : ": it has more flows than processes " + size;
    text += ". Only the pseudo-inverse solves such a system, but every run solves its changed system with the normal "
            "inverse";
    text += rows == columns ? ". " : ", which needs one process for each flow. ";
    if (rows == columns)
        text += "Allocate the multi-functional processes, give each flow one process that makes it, and cut off the flows "
                "that no process makes (the Diagnosis page of the inventory results lists them).";
    else if (columns > rows)
        text += "Allocate the multi-functional processes and leave one process for each flow.";
    else
        text += "Allocate the multi-functional processes, or cut off the flows that no process makes.";
    // The analytical method is no way out: its figures are those of the normal inverse.
    text += runs == SystemRuns::montecarlo ? " The analytical method of the uncertainty analysis"
                                           : " The analytical method (Settings)";
    text += " gives first-order figures of the normal-inverse formula, which may be wrong for such a system.";
    throw ERectangularSystem(text);
}

Tuncertaintrans::Tuncertaintrans() = default;

float Tuncertaintrans::drawvalue(std::uint32_t kind, float a, float b) { return ::drawvalue(static_cast<int>(kind), a, b); }

void Tuncertaintrans::sampletechnologymatrix()
{
    RunSystem& s = system();
    sampletechnology(s);
    s.a.store(s.avalues, technologymatrix);
}

void Tuncertaintrans::sampleinterventionmatrix()
{
    RunSystem& s = system();
    sample(s.b, s.bvalues, 'B');
    s.b.store(s.bvalues, interventionmatrix);
}

void Tuncertaintrans::samplecharacterisationmatrix()
{
    RunSystem& s = system();
    sample(s.q, s.qvalues, 'Q');
    s.q.store(s.qvalues, characterisationmatrix);
}

void Tuncertaintrans::sampletotals()
{
    RunSystem& s = system();
    sample(s.totals, s.tvalues, 'T');
    calc::detail::storevector(normalisationtotals, s.totals.column(s.tvalues));
}

void Tuncertaintrans::sampleweights()
{
    RunSystem& s = system();
    sample(s.weights, s.wvalues, 'W');
    calc::detail::storevector(weights, s.weights.column(s.wvalues));
}

void Tuncertaintrans::holdundrawable()
{
    RunSystem& s = system();
    for (const SystemPlan* plan : {&s.a, &s.b, &s.q, &s.totals, &s.weights, &s.familyvalues}) plan->holdrefused();
}

Tuncertainresults::Tuncertainresults() = default;

bool Tuncertainresults::montecarlorun(std::uint8_t level)
{
    checklevel(level);
    runsystem();
    return runfor(calc::detail::densevector(trans->finaldemand, trans->rows), level);
}

bool Tuncertainresults::montecarlorun(std::uint32_t alternative, std::uint8_t level)
{
    checklevel(level);
    runsystem();
    if (alternative == 0 || alternative > trans->activealternatives) throw ERangeError();
    Tnumvector demand;
    trans->demandof(alternative, demand);
    return runfor(calc::detail::densevector(demand, trans->rows), level);
}

bool Tuncertainresults::runfor(const std::vector<double>& demand, std::uint8_t level)
{
    RunSystem& system = runsystem();
    sampletechnology(system);
    LevelVectors v;
    v.s.assign(system.a.columns, 0.0);
    crossed = false;
    if (!system.solve(demand, v.s)) {
        ++failedruns;
        clearlevels();
        return false;
    }
    crossed = crosses(system, demand, v.s, 1, m_demand, m_baseline);
    if (crossed) ++crossedruns;
    samplelevels(system, level);
    system.levels(level, v);
    storelevels(level, v);
    return true;
}

Talluncertainresults::Talluncertainresults()
{
    for (Tnummatrix* m : {&scaling, &inventory, &characterised, &normalised}) m->setstorageform(2);
}

void Talluncertainresults::clearlevels()
{
    for (Tnummatrix* m : {&scaling, &inventory, &characterised, &normalised}) m->clear();
    normalisationvalues.clear();
    weightedindex.clear();
}

bool Talluncertainresults::montecarlorun(std::uint8_t level)
{
    checklevel(level);
    RunSystem& system = runsystem();
    const Tnummatrix& d = uncertaintrans->demands;
    const std::uint32_t rows = system.a.rows;
    const std::uint32_t columns = system.a.columns;
    const std::uint32_t count = std::max(d.columns, d.usedcolumns);
    std::vector<double> demand(std::size_t{rows} * count, 0.0);
    d.forEachEntry([&](std::uint32_t i, std::uint32_t x, long double v) {
        if (i <= rows && x <= count) demand[std::size_t{x - 1} * rows + i - 1] = static_cast<double>(v);
    });
    sampletechnology(system);
    std::vector<double> s(std::size_t{columns} * count, 0.0);
    crossed = false;
    if (!system.solve(demand, s, count)) {
        ++failedruns;
        clearlevels();
        return false;
    }
    crossed = crosses(system, demand, s, count, m_demand, m_baseline);
    if (crossed) ++crossedruns;
    samplelevels(system, level);

    const std::uint32_t flows = system.b.rows;
    const std::uint32_t categories = system.q.rows;
    sizematrix(scaling, columns, count);
    if (level >= 2) sizematrix(inventory, flows, count);
    if (level >= 3) sizematrix(characterised, categories, count);
    if (level >= 4) sizematrix(normalised, categories, count);
    if (level >= 5) sizevector(weightedindex, count);
    auto store = [](Tnummatrix& m, std::uint32_t x, const std::vector<double>& values) {
        for (std::uint32_t i = 0; i < values.size(); ++i)
            if (values[i] != 0) m.storeelement(i + 1, x, values[i]);
    };
    LevelVectors v;
    for (std::uint32_t x = 1; x <= count; ++x) {
        const auto first = s.begin() + static_cast<std::ptrdiff_t>(std::size_t{x - 1} * columns);
        v.s.assign(first, first + columns);
        system.levels(level, v);
        store(scaling, x, v.s);
        if (level >= 2) store(inventory, x, v.g);
        if (level >= 3) store(characterised, x, v.h);
        if (level >= 4) store(normalised, x, v.n);
        if (level >= 5) weightedindex.setelement(x, v.w);
    }
    if (level >= 4) {
        sizevector(normalisationvalues, categories);
        for (std::uint32_t c = 0; c < v.N.size(); ++c)
            if (v.N[c] != 0) normalisationvalues.setelement(c + 1, v.N[c]);
    }
    return true;
}
