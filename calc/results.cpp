// calc/results.cpp: solving the system and the five result levels.
#include "calc/results.h"

#include "calc/coefficientcheck.h"
#include "calc/detail/itemnames.h"
#include "calc/hooks.h"
#include "calc/matrixpages.h"
#include "calc/solveadvice.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/costs.h"
#include "numerics/algebra.h"
#include "numerics/cancel.h"
#include "numerics/detail/blas.h"
#include "numerics/detail/sparselu.h"
#include "numerics/errorbound.h"
#include "numerics/errors.h"
#include "numerics/pseudoinverse.h"
#include "numerics/rowgaps.h"
#include "numerics/solvers.h"
#include "numerics/spectral.h"
#include "toolkit/detail/childprocess.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/numtext.h"
#include "toolkit/stopwatch.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <sched.h>
#include <cfloat>
#include <optional>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

Tresults* results = nullptr;

namespace {

// Half a unit in the last place of a single: how far rounding moves a stored entry, relatively.
constexpr long double storedrounding = FLT_EPSILON / 2;

std::uint8_t solverprecision(std::int32_t value) { return value == 2 ? 2 : value == 3 ? 3 : 1; }

// The inversion methods 1 LU, 2 Gauss-Jordan, 3 SVD, 4 power series as algorithm codes.
std::uint8_t invertalgorithm(std::int32_t method)
{
    static const std::uint8_t codes[] = {1, 1, 3, 4, 5};
    return codes[std::clamp(method, 1, 4)];
}

std::uint8_t equationsalgorithm(std::int32_t method)
{
    static const std::uint8_t codes[] = {1, 1, 4, 5, 6};
    return codes[std::clamp(method, 1, 4)];
}

void storevector(Tnumvector& v, const std::vector<long double>& values)
{
    sizevector(v, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0) v.setelement(static_cast<std::uint32_t>(i + 1), values[i]);
}

// A fresh matrix of the given form able to take r x c.
Tnummatrix freshmatrix(std::uint8_t form, std::uint32_t r, std::uint32_t c)
{
    Tnummatrix m;
    m.setstorageform(form);
    m.setcapacity(r, c);
    m.setsize(r, c);
    return m;
}

// Whether solve(a) has nothing left to build: the system solved, every stage built and the
// levels of a standing while f is still a's demand.
bool levelsstand(const Tresults& r, std::uint32_t a)
{
    const Ttrans& t = *trans;
    return r.solved != 0 && t.interventionbuilt && t.characterisationbuilt && t.totalsbuilt && t.weightsbuilt &&
           (a == 0 || (a == r.solvedalternative && t.demandset && t.demandalternative == a));
}

}  // namespace

// The Cancel button, the steps and the step-counting cancel hook for the length of one
// inversion, and the window kept painted while a decomposition runs between two polls. However
// the scope is left it puts back the hook that was in force and gives Cancel and the steps back
// as it found them: an analysis that solves alternative after alternative keeps its Cancel and
// its own count of steps, a Cancel pressed before the inversion still stops it afterwards, and
// one pressed during the inversion stops it too.
class Tresults::SolveProgress {
public:
    SolveProgress()
        : m_reporter(progressform),
          m_found(m_reporter != nullptr ? m_reporter->state() : ProgressReporter::State{}),
          m_oldhook(prog.cancelhook),
          m_alive(progressform)
    {
        if (m_reporter == nullptr) return;
        m_reporter->showcancel();
        prog.setcancelhook(progressstepcancelled);
    }
    ~SolveProgress()
    {
        prog.setcancelhook(m_oldhook);
        if (m_reporter != nullptr) {
            ProgressReporter::State back = m_found;
            back.pressed = back.pressed || (back.visible && m_reporter->cancelflag());
            m_reporter->restore(back);
        }
    }
    SolveProgress(const SolveProgress&) = delete;
    SolveProgress& operator=(const SolveProgress&) = delete;

    void startsteps(std::uint32_t n)
    {
        if (m_reporter != nullptr) m_reporter->startsteps(n);
    }
    // Whether the user cancelled while the hook was installed.
    bool cancelled() const { return m_reporter != nullptr && prog.cancelled; }

private:
    ProgressReporter* m_reporter;
    ProgressReporter::State m_found;
    CancelHook m_oldhook;
    KeepWindowAlive m_alive;
};

std::function<double()>& freememoryprobe()
{
    static std::function<double()> probe;
    return probe;
}

double freememory(bool* limited)
{
    if (limited != nullptr) *limited = false;
    if (const std::function<double()>& probe = freememoryprobe()) return probe();
    // MemAvailable: what can be taken without swapping, page cache given back included.
    double available = HUGE_VAL, kilobytes = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    while (meminfo >> key >> kilobytes) {
        if (key == "MemAvailable:") {
            available = kilobytes * 1024;
            break;
        }
        meminfo.ignore(256, '\n');
    }
    // A shared machine or a batch system may limit the address space of the program, and so of
    // the child of a long factorisation, which starts as its copy.
    const auto left = static_cast<double>(addressspaceleft());
    if (limited != nullptr) *limited = left < available;
    return std::min(available, left);
}

ResultInputProvider& resultinputprovider()
{
    static ResultInputProvider provider;
    return provider;
}

Tresults::Tresults() { refreshinput(); }

Tresults::~Tresults() = default;

void Tresults::dropfactors() noexcept
{
    m_factors.drop();
    m_pseudo.reset();
    m_pseudoscale.clear();
}

void Tresults::refreshinput()
{
    if (const ResultInputProvider& provider = resultinputprovider()) provider(input);
}

void Tresults::clear()
{
    solved = 0;
    solvedalternative = 0;
    for (Tnumvector* v : {&scaling, &inventory, &supply, &cutoffflows, &truncatedflows, &characterised,
                          &normalisationvalues, &normalised, &weightedindexvector, &columnscale})
        v->clear();
    inverse.clear();
    // The decomposition is the inverse in another form; no later solve takes it up again.
    m_pseudo.reset();
    m_pseudoscale.clear();
    intensitymatrix.clear();
    intensitybuilt = false;
    weightedindex = 0;
    inversiontime = 0;
    intensitytime = 0;
    montecarlotime = 0;
    cancelled = false;
    unsolved.clear();
    m_findings = SolveFindings{};
    m_told.fill(false);
    ++m_calculation;
}

void Tresults::solve(std::uint32_t a)
{
    refreshinput();
    if (progressform != nullptr && input.notices) {
        progressform->noticeflags = input.noticeflags;
        progressform->noticedelay = noticedelayforlevel(input.longtasknotice);
    }
    if (!trans->dimensioned) trans->dimension();
    if (!levelsstand(*this, a)) {
        // Before anything is built: no result may rest on a coefficient that is not finite.
        if (const std::string fault = find_nonfinite_coefficient(trans->input); !fault.empty()) {
            showinformation(fault);
            clear();
            return;
        }
    }
    if (solved == 0) {
        const SystemInput& in = trans->input;
        if (in.processes == 0 && in.industries == 0) {
            showinformation("No processes/industries defined");
            clear();
            return;
        }
        if (in.economicflows == 0 && in.industries == 0) {
            showinformation("No economic flows/industries defined");
            clear();
            return;
        }
        solvedalternative = 0;
        if (!trans->technologybuilt) trans->buildtechnologymatrix();
        skipempty = input.skipempty == 2 && trans->hasemptyrowcolumn();
        const Tcputime watch;
        solvesystem(true);
        inversiontime = watch.seconds();
        if (solved == 0) return;
    }
    if (!trans->interventionbuilt) trans->buildinterventionmatrix();
    if (!trans->characterisationbuilt) trans->buildcharacterisationmatrix();
    if (!trans->totalsbuilt) trans->buildnormalisationtotals();
    if (!trans->weightsbuilt) trans->buildweights();
    // The levels of a stand while f is still a's demand: other callers set f for other
    // alternatives, and a change of the demand data clears the flag. A warning about them that
    // went unseen (its page failed) is still due.
    if (levelsstand(*this, a)) {
        tell_reports(a);
        return;
    }
    trans->setfinaldemand(a);
    computescaling();
    computeinventory();
    computecharacterisation();
    computenormalisationvalues();
    computenormalisation();
    computeweighting();
    solvedalternative = a;
    tell_reports(a);
}

void Tresults::tell_once(Report kind, const std::function<std::string()>& text)
{
    const auto k = static_cast<std::size_t>(kind);
    if (m_told[k]) return;
    const std::string told = text();
    if (told.empty()) return;
    tell_dropped_demands(told, [this, k, calculation = m_calculation] {
        if (calculation == m_calculation) m_told[k] = true;
    });
}

namespace {

// s = inverse f over the stored entries of the inverse's demanded columns, in extended precision.
std::vector<long double> scalingof(const Tnummatrix& inverse, const Tnumvector& f, std::uint32_t columns)
{
    std::vector<long double> s(columns, 0.0L);
    const std::uint32_t reach = std::min(f.length, inverse.usedcolumns);
    for (std::uint32_t k = 1; k <= reach; ++k) {
        const long double demand = f.readelement(k);
        if (demand == 0) continue;
        inverse.forEachInColumn(k, [&](std::uint32_t i, std::uint32_t, long double v) {
            if (i <= s.size()) s[i - 1] += v * demand;
        });
    }
    return s;
}

// s = D G f, the runs of demand f (per row) by the generalised inverse G of A D itself, in extended
// precision (`scale`: D, per column 0-based): a sum of its stored columns rounded to single cancels
// where the demand mixes rows whose columns run the same processes both ways (a demand met
// exactly came out off by twice its largest run).
std::vector<long double> pseudoruns(const numerics::PseudoInverse& g, std::span<const long double> scale, const Tnumvector& f)
{
    std::vector<long double> b(g.rows(), 0.0L), x;
    for (std::uint32_t r = 1; r <= std::min(f.length, g.rows()); ++r) b[r - 1] = f.readelement(r);
    g.solve(b, x);
    for (std::size_t j = 0; j < x.size() && j < scale.size(); ++j) x[j] *= scale[j];
    return x;
}

// The gaps of the rows of one demand as the results tell them (1-based rows); a gap that the answer
// keeping every singular value the arithmetic resolves closes (`still` does not list it) is the
// cut-off's.
std::vector<UnmetRow> unmetrowsof(const std::vector<numerics::RowGap>& gaps, const std::vector<numerics::RowGap>& still)
{
    std::vector<UnmetRow> rows;
    for (const numerics::RowGap& g : gaps)
        rows.push_back({g.row + 1, g.supplied, g.demanded, g.weight,
                        std::none_of(still.begin(), still.end(), [&g](const numerics::RowGap& r) { return r.row == g.row; }),
                        g.share});
    return rows;
}

// The demand of active alternative a as a dense vector of the rows; empty when it demands nothing.
std::vector<long double> demandvector(std::uint32_t a, std::uint32_t rows)
{
    Tnumvector f;
    trans->demandof(a, f);
    std::vector<long double> demand(rows, 0.0L);
    bool any = false;
    for (std::uint32_t r = 1; r <= std::min(f.length, rows); ++r)
        if (f.isnonzero(r)) {
            demand[r - 1] = f.readelement(r);
            any = true;
        }
    if (!any) demand.clear();
    return demand;
}

long double precisionepsilon(std::int32_t inversionprecision)
{
    return inversionprecision == 3 ? LDBL_EPSILON : inversionprecision == 2 ? DBL_EPSILON : FLT_EPSILON;
}

// The figures of a solve as the matrix pages give them: MB and s to three digits.
std::string figure(double x) { return format_general(x, 3, '.'); }

std::string outofmemorytext(bool normal, std::uint32_t rows, std::uint32_t columns, const std::string& why)
{
    std::ostringstream text;
    text << "There is not enough memory to compute the " << (normal ? "inverse" : "pseudo-inverse")
         << " of the technology matrix (" << rows << " x " << columns << ")" << (why.empty() ? "" : ": ") << why
         << ". The inventory is not solved; the project is as it was.";
    return text.str();
}

// Lack of memory in the child process of a decomposition, with its figures: taken wherever
// lack of memory is, and said in its own words where the solve tells why it stopped.
class ChildOutOfMemory : public std::bad_alloc {
public:
    explicit ChildOutOfMemory(const std::string& text) : m_text(std::make_shared<const std::string>(text)) {}
    const char* what() const noexcept override { return m_text->c_str(); }

private:
    std::shared_ptr<const std::string> m_text;   // shared: an exception is copied without throwing
};

// The processors this program may run on: how many child processes work side by side.
std::uint32_t processorsavailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::uint32_t>(std::max(CPU_COUNT(&set), 1));
    return 1;
}

// The limits of the numerics' work in a child process: `memory` its room, `bytes` the most it
// sends back; no time limit but the user's, whose Cancel (the task's stop) ends it.
ChildLimits numericslimits(double memory, double bytes)
{
    ChildLimits limits;
    limits.memory = static_cast<std::uint64_t>(std::min(memory, 1e15));
    limits.cpuseconds = limits.wallseconds = 7 * 24 * 3600;
    limits.output = static_cast<std::size_t>(std::min(bytes, 1e15));
    limits.going = [] { return !numerics::stopasked(); };
    return limits;
}

// Pieces of the numerics' work side by side, each in a child process, as one long decomposition
// runs apart: a Cancel ends them all at once. The memory free is shared among them.
numerics::detail::RunTogether runtogether()
{
    return [](const std::vector<numerics::detail::ApartWork>& works, double bytes) -> std::optional<std::vector<std::string>> {
        const ChildLimits limits = numericslimits(freememory() / static_cast<double>(std::max<std::size_t>(works.size(), 1)), bytes);
        const std::vector<std::function<std::string(const ChildProgress&)>> each(works.begin(), works.end());
        std::vector<ChildResult> children = runinchildren(each, limits);
        std::vector<std::string> out;
        // Where the system starts no more processes, the work is done here as without them.
        if (std::any_of(children.begin(), children.end(), [](const ChildResult& c) { return !c.started; })) return out;
        for (ChildResult& child : children) {
            if (child.ending == ChildEnding::stopped) return std::nullopt;
            if (child.ending == ChildEnding::memory) throw ChildOutOfMemory("the work side by side " + childending(child));
            if (child.ending != ChildEnding::finished)
                throw EInvalidOp(child.ending == ChildEnding::failed && !child.message.empty() ? child.message
                                                                                               : "the work side by side " + childending(child));
            out.push_back(std::move(child.bytes));
        }
        return out;
    };
}

// The rows that some active alternative demands, 1-based, in row order.
std::vector<std::uint32_t> demandedrows(std::uint32_t rows)
{
    std::vector<char> marked(std::size_t{rows} + 1, 0);
    Tnumvector demand;
    for (std::uint32_t d = 1; d <= trans->activealternatives; ++d) {
        trans->demandof(d, demand);
        for (std::uint32_t i = 1; i <= std::min(demand.length, rows); ++i)
            if (demand.isnonzero(i)) marked[i] = 1;
    }
    std::vector<std::uint32_t> demanded;
    for (std::uint32_t i = 1; i <= rows; ++i)
        if (marked[i] != 0) demanded.push_back(i);
    return demanded;
}

// A pseudo-inverse estimated to take longer than this, or more memory, is asked for first.
constexpr double askseconds = 20;
constexpr double askbytes = 1024.0 * 1048576.0;

}  // namespace

void Tresults::tell_reports(std::uint32_t a)
{
    if (a == 0) return;
    const std::vector<DroppedDemand>& dropped = trans->dropped_demands;
    if (std::any_of(dropped.begin(), dropped.end(), [a](const DroppedDemand& d) { return d.alternative == a; }))
        tell_once(Report::dropped, [] { return dropped_demands_message(*trans); });
    tell_once(Report::allocation, [] { return allocation_warnings_message(*trans); });
    if (solved == 0 || a > trans->activealternatives) return;
    const std::vector<UnmetDemand>& unmet = m_findings.unmet;
    if (std::any_of(unmet.begin(), unmet.end(), [a](const UnmetDemand& u) { return u.alternative == a; }))
        tell_once(Report::unmet, [this] { return unmet_demands_message(*trans, input, solved, m_findings.unmet); });
    // The runs of an alternative that runs none of the processes of the null space are the only
    // sensible ones: running those would only add runs that cancel out.
    const std::vector<std::uint32_t>& many = m_findings.manyanswers;
    if (std::find(many.begin(), many.end(), a) != many.end())
        tell_once(Report::manyanswers, [this] {
            return one_of_many_message(*trans, input, m_findings.nullcolumns, m_findings.manyanswers);
        });
    if (m_told[static_cast<std::size_t>(Report::undetermined)]) return;
    judgeundetermined();
    if (m_findings.undeterminedoutofmemory || m_findings.undeterminedcancelled || !m_findings.undeterminedfailure.empty())
        tell_once(Report::undetermined, [this] {
            return undetermined_unjudged_message(m_findings.undeterminedcancelled, m_findings.undeterminedfailure);
        });
    const std::vector<UndeterminedDemand>& undetermined = m_findings.undetermined;
    if (std::any_of(undetermined.begin(), undetermined.end(), [a](const UndeterminedDemand& u) { return u.alternative == a; }))
        tell_once(Report::undetermined, [this] { return undetermined_runs_message(*trans, input, m_findings.undetermined); });
}

void Tresults::markemptyrows(bool removeempty)
{
    m_emptyrow.clear();
    if (!removeempty) return;
    const Ttrans::NonemptyLines& used = trans->nonempty_lines();
    if (used.rows == trans->rows) return;
    m_emptyrow.assign(used.row.size(), 0);
    for (std::size_t i = 1; i < used.row.size(); ++i) m_emptyrow[i] = used.row[i] == 0 ? 1 : 0;
}

void Tresults::listemptyrowdemands()
{
    std::vector<DroppedDemand>& list = trans->dropped_demands;
    std::erase_if(list, [](const DroppedDemand& d) { return d.cause == DropCause::emptyrow; });
    // The pseudo-inverse keeps every row: a demand on an empty one is a residual it leaves.
    if (solved != 1 || m_emptyrow.empty()) return;
    bool added = false;
    Tnumvector demand;
    for (std::uint32_t d = 1; d <= trans->activealternatives; ++d) {
        trans->demandof(d, demand);
        for (std::uint32_t i = 1; i <= std::min<std::size_t>(demand.length, m_emptyrow.size() - 1); ++i) {
            if (m_emptyrow[i] == 0 || !demand.isnonzero(i)) continue;
            const Ttrans::ColumnItem row = trans->rowitem(i);
            if (row.kind == 'I' || row.number <= 0) continue;   // the industry block keeps its diagonal
            list.push_back({d, row.number, DropCause::emptyrow});
            added = true;
        }
    }
    if (added)
        std::stable_sort(list.begin(), list.end(),
                         [](const DroppedDemand& x, const DroppedDemand& y) { return x.alternative < y.alternative; });
}

namespace {

using numerics::detail::CscMatrix;

// A in compressed columns, 0-based, each column multiplied by its factor as it is copied and
// rounded to single, as a stored element of the rescaled matrix is.
CscMatrix scaledcolumns(const Tnummatrix& a, const Tnumvector& scale)
{
    CscMatrix m;
    m.rows = static_cast<CscMatrix::index>(a.usedrows);
    m.columns = static_cast<CscMatrix::index>(a.usedcolumns);
    m.colstart.assign(std::size_t{a.usedcolumns} + 1, 0);
    const std::size_t entries = a.countnonzero();
    m.rowindex.reserve(entries);
    m.values.reserve(entries);
    for (std::uint32_t j = 1; j <= a.usedcolumns; ++j) {
        const long double factor = scale.readelement(j);
        a.forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
            const auto x = static_cast<float>(v * factor);
            if (x == 0) return;
            m.rowindex.push_back(static_cast<CscMatrix::index>(i - 1));
            m.values.push_back(x);
        });
        m.colstart[j] = static_cast<CscMatrix::index>(m.rowindex.size());
    }
    return m;
}

// x := (A D)^-1 b (or its transpose) by factors of A D without the rows and columns left out
// (`keptrows`, `keptcolumns`, 1-based; empty: none left out), 0 on what was left out.
bool solvekept(const FactorCache& lu, const std::vector<std::uint32_t>& keptrows,
               const std::vector<std::uint32_t>& keptcolumns, std::span<const double> in, std::span<double> out,
               bool transposed)
{
    const std::uint32_t size = lu.size();
    // Without transposing, `in` is per row and `out` per column; transposed the other way round.
    const std::vector<std::uint32_t>& from = transposed ? keptcolumns : keptrows;
    const std::vector<std::uint32_t>& to = transposed ? keptrows : keptcolumns;
    std::vector<double> b(size), y(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t at = from.empty() ? i : from[i] - 1;
        b[i] = at < in.size() ? in[at] : 0.0;
    }
    if (!lu.solve(b, y, transposed, false)) return false;
    std::fill(out.begin(), out.end(), 0.0);
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t at = to.empty() ? i : to[i] - 1;
        if (at < out.size()) out[at] = y[i];
    }
    return true;
}

// The index-map matrix of compressed columns, for the library's inverters and solvers.
Tnummatrix indexmapof(const CscMatrix& m)
{
    std::vector<std::uint32_t> start(m.colstart.begin(), m.colstart.end());
    std::vector<std::uint32_t> row(m.rowindex.size());
    std::vector<float> values(m.values.size());
    for (std::size_t p = 0; p < row.size(); ++p) {
        row[p] = static_cast<std::uint32_t>(m.rowindex[p] + 1);
        values[p] = static_cast<float>(m.values[p]);
    }
    Tnummatrix a = freshmatrix(2, static_cast<std::uint32_t>(m.rows), static_cast<std::uint32_t>(m.columns));
    a.assigncolumns(static_cast<std::uint32_t>(m.rows), static_cast<std::uint32_t>(m.columns), std::move(start),
                    std::move(row), std::move(values));
    return a;
}

// The largest sum of magnitudes over the columns, summed in single as matrixnorm1 sums them.
float columnnorm1(const CscMatrix& m)
{
    float largest = 0;
    for (CscMatrix::index j = 0; j < m.columns; ++j) {
        float sum = 0;
        for (auto p = m.colstart[j]; p < m.colstart[j + 1]; ++p)
            sum = static_cast<float>(sum + std::fabs(static_cast<long double>(m.values[p])));
        largest = std::max(largest, sum);
    }
    return largest;
}

}  // namespace

// The rescaled technology matrix of one solve: compressed columns for the sparse LU, and the
// index-map form only where a library routine of another method asks for it.
struct Tresults::ScaledSystem {
    CscMatrix columns;
    std::vector<long double> factors;   // of the columns, 1-based (index 0 unused)
    float norm1 = 0;
    std::optional<Tnummatrix> matrix;

    const Tnummatrix& indexmap()
    {
        if (!matrix) matrix.emplace(indexmapof(columns));
        return *matrix;
    }
};

void Tresults::solvesystem(bool wantcondition)
{
    refreshinput();
    const ResultInput& opt = input;
    const Tnummatrix& built = trans->technologymatrix;
    if (columnscale.capacity < trans->columns) columnscale.setcapacity(trans->columns);
    onesvector(trans->columns, columnscale);   // no columns: "Invalid argument" to the caller

    // The solvers work on a rescaled copy; A itself is never touched, so it is the built
    // matrix again whatever the solver throws or the user does. Each factor is a power of two
    // near 1 / the column's norm (or largest magnitude): the rescaled entries and the unscaled
    // inverse are then exact, and the rescaling changes nothing but the rounding of the solve.
    if (opt.rescaling == 1 || opt.rescaling == 2) {
        const ColumnFactor::Measure measure = opt.rescaling == 1 ? ColumnFactor::norm : ColumnFactor::largest;
        for (std::uint32_t j = 1; j <= built.usedcolumns; ++j) {
            ColumnFactor column;
            built.forEachInColumn(j, [&column](std::uint32_t, std::uint32_t, long double v) { column.add(v); });
            if (const long double factor = column.factor_by(measure); factor != 1) columnscale.setelement(j, factor);
        }
    }
    ScaledSystem a;
    a.columns = scaledcolumns(built, columnscale);
    a.factors.assign(std::size_t{trans->columns} + 1, 1.0L);
    for (std::uint32_t j = 1; j <= trans->columns; ++j) a.factors[j] = columnscale.readelement(j);
    a.norm1 = columnnorm1(a.columns);
    // The kept factors belong to A with the column factors they were made with.
    std::vector<float> scales(trans->columns);
    for (std::uint32_t j = 1; j <= trans->columns; ++j) scales[j - 1] = static_cast<float>(columnscale.readelement(j));
    if (scales != m_factorscale) m_factors.drop();
    m_factorscale = std::move(scales);
    // Gone before the work starts: beside its successor it would add its own size to the peak of
    // the next decomposition.
    m_pseudo.reset();
    m_pseudoscale.clear();
    conditionnumber = 0;
    conditionestimated = false;
    failed = 0;
    cancelled = false;
    m_findings = SolveFindings{};
    m_usedfactors = false;
    markemptyrows(opt.skipempty == 1 || skipempty);
    unsolved.clear();
    bool pseudo = false;
    try {
        switch (opt.solutionmethod) {
        case 2:
            pseudo = true;
            pseudoinvertsystem(a);
            break;
        case 3:
            // A Cancel stops the task, and so does work that would not fit: the pseudo-inverse
            // would only start another long step.
            if (!invertsystem(a, wantcondition) && !cancelled && unsolved.empty()) {
                pseudo = true;
                pseudoinvertsystem(a);
            } else if (solved == 1 && singularindouble(a.norm1)) {
                // Factors of a matrix that double cannot tell from a singular one answer with runs
                // as large as the rounding makes them (1E15 on a loop that takes all it makes):
                // the pseudo-inverse decides what is singular in it.
                clear();
                m_factors.drop();
                pseudo = true;
                pseudoinvertsystem(a);
            }
            break;
        default: invertsystem(a, wantcondition); break;
        }
    } catch (const std::bad_alloc& e) {
        // Whatever route ran out: what it held is given back as the exception leaves it, the
        // results go, and A, built apart from the solvers' copies, is as it was.
        clear();
        m_factors.drop();
        const auto* said = dynamic_cast<const ChildOutOfMemory*>(&e);
        unsolved = outofmemorytext(!pseudo, trans->rows, trans->columns, said != nullptr ? said->what() : "");
    } catch (const EInvalidOp& e) {
        // The sparse route of the pseudo-inverse says what failed in its own words.
        if (!pseudo) throw;
        clear();
        m_factors.drop();
        std::ostringstream text;
        text << "The pseudo-inverse of the technology matrix (" << trans->rows << " x " << trans->columns
             << ") could not be computed: " << e.what() << ". The inventory is not solved; the project is as it was.";
        unsolved = text.str();
    }
    // The sparse LU is backward stable: its solution meets the demand up to rounding whatever the
    // condition of A, and a large system need not pay for the check.
    if (solved == 1 && !m_usedfactors) judgeinverse(a);
    listemptyrowdemands();
    intensitybuilt = false;
}

bool Tresults::invertsystem(ScaledSystem& a, bool wantcondition)
{
    const ResultInput& opt = input;
    const bool removeempty = opt.skipempty == 1 || skipempty;
    // Nothing was inverted, so nothing failed to invert: the diagnosis must not call a
    // non-square matrix singular.
    if (trans->rows != trans->columns && !removeempty) {
        clear();
        return false;
    }
    bool ok = false;
    bool stopped = false;
    failed = 1;   // until the inversion succeeds: an exception of the inverter leaves it set
    float inversenorm = -1;   // norm1 of the inverse before unscaling, where the solve gave it
    {
        SolveProgress progress;
        if (opt.completeness && usefactors(removeempty)) {
            // LU on a sparse A: one factorisation, one solve per column of the inverse.
            progress.startsteps(trans->rows);
            std::vector<std::uint32_t> all(trans->rows);
            for (std::uint32_t r = 1; r <= trans->rows; ++r) all[r - 1] = r;
            inverse = freshmatrix(1, trans->columns, trans->rows);
            ok = solvebyfactors(a, all, false, inversenorm);
            fullinverse = true;
        } else if (opt.completeness) {
            progress.startsteps(trans->rows);
            Tinvertmatrix inverter;
            inverter.setscaling(0);
            inverter.setremoveempty(removeempty);
            inverter.setalgorithm(invertalgorithm(opt.inversionmethod));
            inverter.setprecision(solverprecision(opt.inversionprecision));
            inverter.set_condition_wanted(false);   // norm1 x norm1 below; no dense SVD of A
            ok = inverter.execute(a.indexmap());
            if (ok) {
                inverse = freshmatrix(1, trans->columns, trans->rows);
                inverter.getresult(inverse);
            }
            inverter.getstatistics(trans->solvestatus);
            fullinverse = true;
        } else {
            try {
                ok = solvepartial(a, removeempty, solverprecision(opt.inversionprecision), progress, inversenorm);
            } catch (const std::bad_alloc&) {
                throw;   // not a failure of the system: said as such by solvesystem
            } catch (...) {   // partial completeness: any exception of the solver is a failure
                ok = false;
            }
            if (!ok) trans->solvestatus.failureflag = 1;
            fullinverse = false;
        }
        stopped = progress.cancelled();
        if (stopped) ok = false;
    }
    failed = ok ? 0 : 1;
    if (!ok) {
        clear();
        cancelled = stopped;
        // Gauss-Jordan and the SVD refuse a matrix their precision cannot tell from a singular
        // one; "Try both" goes on to the pseudo-inverse instead.
        if (!stopped && opt.solutionmethod == 1 && (opt.inversionmethod == 2 || opt.inversionmethod == 3))
            unsolved = precisionlimittext(*trans, opt, estimatedcondition(a.indexmap()));
        return false;
    }
    solved = 1;
    if (wantcondition && a.columns.rows > 0 && a.columns.columns > 0 && inverse.usedrows > 0) {
        conditionnumber = a.norm1 * (inversenorm >= 0 ? inversenorm : matrixnorm1(inverse));
        conditionestimated = !fullinverse;
    }
    // The sparse LU's columns were unscaled as they were stored.
    if (inversenorm < 0) unscaleinverse();
    return true;
}

bool Tresults::singularindouble(long double norm) const
{
    // Only the sparse LU accepts any pivot that is not exactly 0; the other methods refuse a
    // matrix their precision cannot tell from a singular one themselves.
    if (!m_usedfactors || !m_factors.factorised()) return false;
    const std::uint32_t n = m_factors.size();
    if (n == 0) return false;
    // |(A D)^-1|_1 by the estimator of Hager and Higham through the factors the solve made, and
    // |A D|_1 (`norm`) as the rescaled columns give it; singular in double where the condition
    // reaches 1 / (eps n), where a decomposition in double cuts the smallest singular value.
    const long double inverse = inversenorm1(n, [this](std::span<const double> b, std::span<double> x, bool transposed) {
        return m_factors.solve(b, x, transposed, false);
    });
    if (!(inverse > 0)) return true;
    return norm * inverse * DBL_EPSILON * n >= 1;
}

bool Tresults::solvepartial(ScaledSystem& a, bool removeempty, std::uint8_t precision, SolveProgress& progress,
                            float& inversenorm)
{
    const ResultInput& opt = input;
    const std::uint32_t rows = trans->rows;
    const std::uint32_t columns = trans->columns;
    // The rows some active alternative demands, in row order: one unit right-hand side each.
    // Each demand goes into a vector of its own: the final demand of trans stays as it was.
    std::vector<char> marked(rows + 1, 0);
    Tnumvector demand;
    for (std::uint32_t d = 1; d <= trans->activealternatives; ++d) {
        trans->demandof(d, demand);
        for (std::uint32_t i = 1; i <= demand.length; ++i)
            if (demand.isnonzero(i)) marked[i] = 1;
    }
    // A demand on a row left out as empty drops out, as the whole inverse has no column for it.
    for (std::uint32_t i = 1; i < m_emptyrow.size() && i <= rows; ++i)
        if (m_emptyrow[i] != 0) marked[i] = 0;
    std::vector<std::uint32_t> demanded;
    for (std::uint32_t i = 1; i <= rows; ++i)
        if (marked[i] != 0) demanded.push_back(i);
    const bool nodemand = demanded.empty();
    if (nodemand) demanded.push_back(1);   // one zero right-hand side: the system is still tested
    progress.startsteps(static_cast<std::uint32_t>(demanded.size()));

    inverse = freshmatrix(2, columns, rows);
    if (usefactors(removeempty)) return solvebyfactors(a, demanded, nodemand, inversenorm);
    Tnummatrix rhs = freshmatrix(2, rows, static_cast<std::uint32_t>(demanded.size()));
    if (!nodemand)
        for (std::uint32_t k = 1; k <= demanded.size(); ++k) rhs.storeelement(demanded[k - 1], k, 1);
    Tsolveequations solver;
    solver.setscaling(0);
    solver.setremoveempty(removeempty);
    solver.setalgorithm(equationsalgorithm(opt.inversionmethod));
    solver.setprecision(precision);
    const bool ok = solver.execute(a.indexmap(), rhs);
    solver.getstatistics(trans->solvestatus);
    if (!ok) return false;
    Tnummatrix x = Tnummatrix::createempty();
    solver.getresult(x);
    x.forEachEntry([&](std::uint32_t j, std::uint32_t k, long double v) {
        if (j <= columns) inverse.storeelement(j, demanded[k - 1], v);
    });
    return true;
}

bool Tresults::usefactors(bool removeempty) const
{
    if (input.inversionmethod != 1 || trans->rows == 0) return false;
    if (!(removeempty && trans->hasemptyrowcolumn())) return trans->rows == trans->columns;
    const Ttrans::NonemptyLines& used = trans->nonempty_lines();
    return used.rows == used.columns && used.rows > 0;
}

CscMatrix Tresults::keptpart(const CscMatrix& a, std::vector<std::uint32_t>& keptrows,
                             std::vector<std::uint32_t>& keptcolumns)
{
    // Without the rows and columns that hold no entry, as the solvers leave them out: a demand on
    // such a row reaches no process.
    keptrows.clear();
    keptcolumns.clear();
    const Ttrans::NonemptyLines& used = trans->nonempty_lines();
    std::vector<CscMatrix::index> position(std::size_t{trans->rows} + 1, -1);
    for (std::uint32_t r = 1; r <= trans->rows; ++r)
        if (r < used.row.size() && used.row[r] != 0) {
            position[r] = static_cast<CscMatrix::index>(keptrows.size());
            keptrows.push_back(r);
        }
    CscMatrix reduced;
    reduced.rows = static_cast<CscMatrix::index>(keptrows.size());
    reduced.colstart.assign(1, 0);
    for (std::uint32_t j = 1; j <= trans->columns && j <= static_cast<std::uint32_t>(a.columns); ++j) {
        if (j >= used.column.size() || used.column[j] == 0) continue;
        keptcolumns.push_back(j);
        for (auto p = a.colstart[j - 1]; p < a.colstart[j]; ++p) {
            const CscMatrix::index r = position[static_cast<std::size_t>(a.rowindex[p]) + 1];
            if (r < 0) continue;
            reduced.rowindex.push_back(r);
            reduced.values.push_back(a.values[static_cast<std::size_t>(p)]);
        }
        reduced.colstart.push_back(static_cast<CscMatrix::index>(reduced.rowindex.size()));
    }
    reduced.columns = static_cast<CscMatrix::index>(keptcolumns.size());
    return reduced;
}

bool Tresults::factorisekept(CscMatrix a, bool removeempty)
{
    m_keptrows.clear();
    m_keptcolumns.clear();
    if (removeempty && trans->hasemptyrowcolumn()) a = keptpart(a, m_keptrows, m_keptcolumns);
    trans->solvestatus = m_factors.factorise(std::move(a));
    return m_factors.factorised();
}

bool Tresults::solvebyfactors(ScaledSystem& a, const std::vector<std::uint32_t>& columns, bool zero, float& inversenorm)
{
    m_usedfactors = true;
    const bool removeempty = input.skipempty == 1 || skipempty;
    // "Try both" may need A again for the pseudo-inverse; otherwise the factors take it.
    if (!m_factors.factorised() &&
        !factorisekept(input.solutionmethod == 3 ? CscMatrix(a.columns) : std::move(a.columns), removeempty))
        return false;
    const std::uint32_t n = trans->rows;
    const std::uint32_t size = m_factors.size();
    // Full rows and columns of the factorised ones (the same where nothing was left out).
    const auto fullrow = [this](std::uint32_t i) { return m_keptrows.empty() ? i + 1 : m_keptrows[i]; };
    const auto fullcolumn = [this](std::uint32_t i) { return m_keptcolumns.empty() ? i + 1 : m_keptcolumns[i]; };
    std::vector<std::uint32_t> position(std::size_t{n} + 1, UINT32_MAX);
    for (std::uint32_t i = 0; i < size; ++i) position[fullrow(i)] = i;
    // The columns of the inverse go in at once, each unscaled as it is stored (row j of the
    // inverse of A D times the factor of column j), and the norm of the scaled inverse is
    // taken on the way for the condition number.
    std::vector<std::uint32_t> start(std::size_t{n} + 1, 0), rowof;
    std::vector<float> values;
    std::vector<double> b(size, 0.0), x(size, 0.0);
    inversenorm = 0;
    std::uint32_t next = 1;   // the next column of the inverse to close
    for (const std::uint32_t r : columns) {
        const std::uint32_t at = position[r];
        if (!zero && at != UINT32_MAX) b[at] = 1.0;
        const bool solved = m_factors.solve(b, x);
        if (at != UINT32_MAX) b[at] = 0.0;
        if (!solved) return false;
        for (; next <= r; ++next) start[next] = static_cast<std::uint32_t>(rowof.size());
        float sum = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            const auto stored = static_cast<float>(x[i]);
            if (stored == 0) continue;
            sum = static_cast<float>(sum + std::fabs(static_cast<long double>(stored)));
            const std::uint32_t j = fullcolumn(i);
            const auto value = static_cast<float>(static_cast<long double>(stored) * columnscale.readelement(j));
            if (value == 0) continue;
            rowof.push_back(j);
            values.push_back(value);
        }
        start[r] = static_cast<std::uint32_t>(rowof.size());
        inversenorm = std::max(inversenorm, sum);
        if (numerics::pollcancel()) return false;   // also counts one progress step
    }
    for (; next <= n; ++next) start[next] = static_cast<std::uint32_t>(rowof.size());
    inverse.assigncolumns(trans->columns, n, std::move(start), std::move(rowof), std::move(values));
    return true;
}

bool Tresults::adjoint(std::span<const double> w, std::vector<double>& lambda)
{
    lambda.assign(trans->rows, 0.0);
    if (solved == 2) {
        // M = D G, G the generalised inverse of A D that the decomposition gives: M^T w = G^T (D w).
        if (!m_pseudo) return false;
        const std::uint32_t n = m_pseudo->columns();
        std::vector<long double> scaled(n, 0.0L), out;
        for (std::uint32_t j = 0; j < n && j < w.size(); ++j)
            scaled[j] = w[j] * (j < m_pseudoscale.size() ? m_pseudoscale[j] : 1.0L);
        m_pseudo->solvetransposed(scaled, out);
        for (std::size_t k = 0; k < out.size() && k < lambda.size(); ++k) {
            lambda[k] = static_cast<double>(out[k]);
            if (!std::isfinite(lambda[k])) return false;
        }
        return true;
    }
    if (!m_factors.factorised()) {
        // The solve kept no factors (another inversion method): A as the solve left it, rescaled
        // and without the rows and columns it left out.
        if (columnscale.length != trans->columns) return false;
        if (!factorisekept(scaledcolumns(trans->technologymatrix, columnscale), input.skipempty == 1 || skipempty))
            return false;
    }
    // The factors belong to A D (D the column factors): A^-T w = (A D)^-T (D w).
    std::vector<double> scaled(trans->columns, 0.0);
    for (std::uint32_t j = 1; j <= trans->columns && j <= w.size(); ++j)
        scaled[j - 1] = w[j - 1] * static_cast<double>(columnscale.readelement(j));
    return solvekept(m_factors, m_keptrows, m_keptcolumns, scaled, lambda, true);
}

bool Tresults::pseudosolve(std::span<const double> b, std::vector<double>& x) const
{
    // M = D G, G the generalised inverse of A D: M b = D (G b).
    if (solved != 2 || !m_pseudo) return false;
    const std::vector<long double> rhs(b.begin(), b.end());
    std::vector<long double> out;
    m_pseudo->solve(rhs, out);
    x.assign(out.size(), 0.0);
    for (std::size_t j = 0; j < out.size(); ++j) {
        x[j] = static_cast<double>(out[j] * (j < m_pseudoscale.size() ? m_pseudoscale[j] : 1.0L));
        if (!std::isfinite(x[j])) return false;
    }
    return true;
}

numerics::PseudoInverseAsked Tresults::pseudoasked() const
{
    numerics::PseudoInverseAsked asked;
    // In extended precision whatever is asked, so that only the stored inverse is rounded; the
    // cut-off is that of a least-squares solver in double, or in extended for quadruple.
    asked.precision = input.inversionprecision == 3 ? 3 : 2;
    asked.normalequations = input.pseudoinversionmethod == 2;
    asked.equilibrate = input.rescaling != 1 && input.rescaling != 2;
    return asked;
}

bool Tresults::pseudoinvertsystem(ScaledSystem& a)
{
    const ResultInput& opt = input;
    // Of A with its columns rescaled, as the normal inverse: the cut-off of the singular values
    // means something only on comparable columns (on A as built, with a process in t beside one
    // in mg, all but a few fall below it at once). Without a rescaling the decomposition still
    // works on comparable columns, and the answer is that of A as built. Where the answer is not
    // unique, the rescaling decides which of the many the pseudo-inverse gives (said once, with
    // the processes concerned). A failed normal inverse (under "Try both") emptied the results,
    // the column factors with them.
    if (columnscale.length != trans->columns) onesvector(trans->columns, columnscale);
    for (std::uint32_t j = 1; j <= trans->columns && j < a.factors.size(); ++j)
        if (a.factors[j] != 1) columnscale.setelement(j, a.factors[j]);
    m_factors.drop();
    inverse = Tnummatrix::createempty();
    numerics::PseudoInverseAsked asked = pseudoasked();
    const std::uint32_t rows = trans->rows, columns = trans->columns;
    // The columns of the generalised inverse to work out: all of them, as the analyses read it
    // whole; under partial completeness, where the whole would be large, only those of the
    // demanded rows, as the normal inverse does.
    const bool whole = opt.completeness || std::uint64_t{rows} * columns <= largeinverse;
    std::vector<std::uint32_t> wanted;
    if (whole) {
        wanted.resize(rows);
        for (std::uint32_t k = 1; k <= rows; ++k) wanted[k - 1] = k;
    } else {
        wanted = demandedrows(rows);
    }
    // The columns of the inverse and the demands answered afterwards choose the route with it.
    asked.answers = wanted.size() + trans->activealternatives;
    // Before any work: what it would take, refused where it cannot fit, asked where it is long
    // or large. The stored inverse counts as if each run were stored.
    {
        numerics::PseudoInverseFigures need = numerics::PseudoInverse::estimate(a.columns, asked, wanted.size());
        const double bytes = need.bytes + 8.0 * static_cast<double>(wanted.size()) * columns;
        // Whether the stored data determine the runs is judged afterwards by solving the system
        // again with the data moved within their rounding, each alternative answered once: twice
        // at random, and where loops take all they make or producers are proportional, up to three
        // times more there (opened, closed and nearly closed).
        const double resolves = find_degeneracies(*trans).empty() ? 2 : 5;
        const auto judgingof = [&](const numerics::PseudoInverseFigures& figures) {
            const double perdemand = wanted.empty() ? 0.0 : figures.answerseconds / static_cast<double>(wanted.size());
            return resolves * (figures.seconds - figures.answerseconds + perdemand * static_cast<double>(trans->activealternatives));
        };
        // A quote near the question's threshold is quoted again on the speed of the BLAS measured
        // anew: measured once at a busy moment it would ask all session, at a quiet one not enough.
        if (const double total = need.seconds + judgingof(need); total > askseconds / 2 && total < 2 * askseconds) {
            numerics::detail::remeasurekernelflop();
            need = numerics::PseudoInverse::estimate(a.columns, asked, wanted.size());
        }
        const double judging = judgingof(need);
        std::ostringstream text;
        text << "The pseudo-inverse of the technology matrix (" << rows << " x " << columns << ") needs about "
             << figure(bytes / 1048576.0) << " MB of memory and " << figure(need.seconds) << " s to compute";
        if (judging >= 1) text << ", and about " << figure(judging) << " s more to judge what the stored data determine";
        bool limited = false;
        if (const double available = freememory(&limited); bytes > available) {
            clear();
            text << "; " << figure(available / 1048576.0) << " MB are free"
                 << (limited ? " under the limit on the program's address space" : "")
                 << ". The inventory is not solved; the project is as it was.";
            unsolved = text.str();
            return false;
        }
        if ((need.seconds + judging > askseconds || bytes > askbytes) && !askconfirmation(text.str() + ". Continue?")) {
            clear();
            cancelled = true;
            return false;
        }
    }
    // A block the sparse factorisations cannot decide goes to the dense decomposition only where
    // the user agrees to what that takes.
    asked.confirm = [rows, columns](std::uint32_t processes, double bytes, double seconds) {
        std::ostringstream text;
        text << "The sparse factorisations of a block of " << processes << " processes of the technology matrix (" << rows
             << " x " << columns << ") cannot decide its rank. The dense decomposition of the block needs about "
             << figure(bytes / 1048576.0) << " MB of memory and " << figure(seconds) << " s. Continue?";
        return askconfirmation(text.str());
    };
    // A long decomposition runs in a child process, which a Cancel ends at once; what it tells of
    // its progress moves the bar by the steps counted for it.
    asked.apart = [](const numerics::detail::ApartWork& work, double bytes) -> std::optional<std::string> {
        ChildLimits limits = numericslimits(freememory(), bytes);
        std::uint32_t shown = 0;
        // A Cancel heard at a step ends the steps there: the child is stopped at the next ask.
        bool heard = false;
        limits.progress = [&shown, &heard](double fraction) {
            const auto target = static_cast<std::uint32_t>(std::clamp(fraction, 0.0, 1.0) * numerics::PseudoInverse::apartsteps);
            for (; shown < target && !heard; ++shown) heard = numerics::pollcancel();
        };
        limits.going = [&heard] { return !heard && !numerics::stopasked(); };
        ChildResult child = runinchild(work, limits);
        if (heard || child.ending == ChildEnding::stopped) return std::nullopt;
        if (child.ending == ChildEnding::finished) {
            // The steps the child did not tell, so that the count stays true.
            for (; shown < numerics::PseudoInverse::apartsteps; ++shown) numerics::pollcancel();
            return std::move(child.bytes);
        }
        if (child.ending == ChildEnding::memory) throw ChildOutOfMemory("the decomposition " + childending(child));
        throw EInvalidOp(child.ending == ChildEnding::failed && !child.message.empty() ? child.message
                                                                                       : "the decomposition " + childending(child));
    };
    asked.run_together = runtogether();
    asked.processors = processorsavailable();
    auto kept = std::make_unique<numerics::PseudoInverse>();
    numerics::PseudoInverse& decomposition = *kept;
    bool ok = false, stopped = false;
    {
        SolveProgress progress;
        progress.startsteps(static_cast<std::uint32_t>(std::min<std::uint64_t>(
            numerics::PseudoInverse::decomposesteps(a.columns, asked) + wanted.size(), UINT32_MAX)));
        ok = decomposition.decompose(a.columns, asked, [] { return !numerics::pollcancel(); });
        if (ok) {
            // The inverse column by column, each run unscaled by its column factor as it is
            // stored, and rounded only then.
            std::vector<std::uint32_t> start(std::size_t{rows} + 1, 0), rowof;
            std::vector<float> values;
            std::vector<long double> x;
            std::uint32_t next = 1;   // the next column of the inverse to close
            for (const std::uint32_t k : wanted) {
                if (!ok) break;
                decomposition.column(k - 1, x);
                for (; next <= k; ++next) start[next] = static_cast<std::uint32_t>(rowof.size());
                for (std::uint32_t j = 1; j <= columns; ++j) {
                    const auto value = static_cast<float>(x[j - 1] * a.factors[j]);
                    if (value == 0) continue;
                    if (!std::isfinite(value)) ok = false;
                    rowof.push_back(j);
                    values.push_back(value);
                }
                start[k] = static_cast<std::uint32_t>(rowof.size());
                if (numerics::pollcancel()) ok = false;
            }
            for (; next <= rows; ++next) start[next] = static_cast<std::uint32_t>(rowof.size());
            if (ok) {
                inverse = freshmatrix(2, columns, rows);
                inverse.assigncolumns(columns, rows, std::move(start), std::move(rowof), std::move(values));
            }
        }
        stopped = progress.cancelled() || decomposition.stopped();
    }
    trans->solvestatus.rows = rows;
    trans->solvestatus.columns = columns;
    trans->solvestatus.failureflag = ok && !stopped ? 0 : 1;
    const long double ratio = decomposition.condition();
    trans->solvestatus.conditionnumber = !ok                   ? 0.0F
                                         : asked.normalequations ? 0.1F
                                         : ratio < infinitecondition ? static_cast<float>(ratio)
                                                                      : infinitecondition;
    if (!ok || stopped) {
        clear();
        cancelled = stopped;
        return false;
    }
    solved = 2;
    fullinverse = whole;
    decomposition.forgetcolumns();
    m_findings.rank = decomposition.rank();
    const std::vector<double>& share = decomposition.nullshare();
    // A column whose share of the null space is beyond the rounding of the decomposition (its
    // runs move by a millionth of the move of the whole) is one whose runs were chosen.
    for (std::uint32_t j = 1; j <= columns; ++j)
        if (share[j - 1] > 1e-12) m_findings.nullcolumns.push_back(j);
    // The demands judged on the answer in extended precision, not on the stored inverse: a row is
    // unmet beyond the rounding of the work, and where the finest cut-off meets it, the cut-off
    // of the precision asked for is why. The singular value decomposition is backward stable, the
    // normal equations are not. Either way the condition is that of the values the cut-off keeps,
    // for the finest cut-off too (its own condition would call every gap rounding).
    const long double condition = std::max<long double>(decomposition.keptcondition(), std::max(rows, columns));
    const numerics::RowRounding work =
        asked.normalequations ? numerics::RowRounding::forward(a.columns, LDBL_EPSILON, condition)
                              : numerics::RowRounding::backward(a.columns, asked.equilibrate, condition, decomposition.resolution());
    // What a step of the stored data moves a row by is worked out through the same answers.
    const auto finite = [](const std::vector<long double>& v) {
        return std::all_of(v.begin(), v.end(), [](long double e) { return std::isfinite(e); });
    };
    numerics::RowRounding::Route route;
    route.answer = [&](std::span<const long double> g, std::vector<long double>& x) {
        decomposition.solve(g, x);
        return finite(x);
    };
    route.transposed = [&](std::span<const long double> v, std::vector<long double>& b) {
        decomposition.solvetransposed(v, b);
        return finite(b);
    };
    std::vector<long double> y, finer;
    for (std::uint32_t d = 1; d <= trans->activealternatives; ++d) {
        const std::vector<long double> f = demandvector(d, rows);
        if (f.empty()) continue;
        decomposition.solve(f, y);
        const std::vector<numerics::RowGap> gaps = work.unmet(a.columns, y, f, {}, &route);
        if (gaps.empty()) continue;
        decomposition.solve(f, finer, true);
        m_findings.unmet.push_back({d, unmetrowsof(gaps, work.unmet(a.columns, finer, f, {}, &route))});
    }
    // For each alternative, whether its runs (as the results compute them from the inverse) run a
    // column of the null space by more than the rounding of the stored entries resolves, in the
    // metric of the rescaled columns: an alternative asking coal alone, of which two steel makers
    // in the null space take some, gets runs of 1E-19 or 1E-9 on them from the rounding of the
    // decomposition or of the data, and its answer is not one of many for that.
    // Kept for the runs shown and for what needs more of M than its stored columns: the
    // derivatives, the structural analysis and the bound on how far rounding moves the runs.
    m_pseudoscale.assign(a.factors.size() > 1 ? a.factors.begin() + 1 : a.factors.end(), a.factors.end());
    m_pseudoasked = asked;
    m_pseudo = std::move(kept);
    if (!m_findings.nullcolumns.empty()) {
        Tnumvector demand;
        for (std::uint32_t d = 1; d <= trans->activealternatives; ++d) {
            trans->demandof(d, demand);
            std::vector<long double> y = shownruns(demand);
            long double largest = 0;
            for (std::uint32_t j = 1; j <= columns; ++j) {
                y[j - 1] = static_cast<float>(y[j - 1]) / (j < a.factors.size() ? a.factors[j] : 1.0L);
                largest = std::max(largest, std::fabs(y[j - 1]));
            }
            if (std::any_of(m_findings.nullcolumns.begin(), m_findings.nullcolumns.end(), [&](std::uint32_t j) {
                    return std::fabs(y[j - 1]) > storedrounding * largest;
                }))
                m_findings.manyanswers.push_back(d);
        }
    }
    return true;
}

void Tresults::judgeinverse(const ScaledSystem& a)
{
    // A normal inverse formed in single precision (or by another method than the sparse LU) may
    // miss a demand where A is ill-conditioned: judged on the inverse as stored, as the results
    // are computed from it.
    const long double eps = precisionepsilon(input.inversionprecision);
    // The condition number when this solve computed one (norm1 x norm1, of the rescaled system),
    // else the size: the rounding of the inverse grows with it.
    const long double condition =
        std::max<long double>(conditionnumber, std::max(trans->rows, trans->columns));
    const numerics::RowRounding work = numerics::RowRounding::forward(a.columns, eps, condition);
    const std::span<const char> leftout =
        m_emptyrow.empty() ? std::span<const char>() : std::span<const char>(m_emptyrow).subspan(1);
    for (std::uint32_t d = 1; d <= trans->activealternatives; ++d) {
        const std::vector<long double> f = demandvector(d, trans->rows);
        if (f.empty()) continue;
        Tnumvector demand;
        trans->demandof(d, demand);
        std::vector<long double> y = scalingof(inverse, demand, trans->columns);
        for (std::uint32_t j = 1; j <= y.size(); ++j)
            y[j - 1] = static_cast<float>(y[j - 1]) / (j < a.factors.size() ? a.factors[j] : 1.0L);
        const std::vector<numerics::RowGap> gaps = work.unmet(a.columns, y, f, leftout);
        if (!gaps.empty()) m_findings.unmet.push_back({d, unmetrowsof(gaps, gaps)});
    }
}

namespace {

// A run that the rounding of the stored entries can move by a hundredth of the largest run is not
// determined by the data.
constexpr double undeterminedshare = 1e-2;

// The demand of an alternative as the judgement reads it: (row 0-based, amount as stored).
std::vector<std::pair<std::uint32_t, double>> demandpairs(const Tnumvector& f, std::uint32_t rows)
{
    std::vector<std::pair<std::uint32_t, double>> pairs;
    for (std::uint32_t r = 1; r <= std::min(f.length, rows); ++r)
        if (f.isnonzero(r)) pairs.emplace_back(r - 1, static_cast<double>(f.readelement(r)));
    return pairs;
}

}  // namespace

// What a new solve of the route on moved values leaves to answer demands with.
struct Tresults::Resolved {
    enum class By : std::uint8_t { none, factors, decomposition, columns } by = By::none;
    FactorCache lu;
    std::vector<std::uint32_t> keptrows, keptcolumns;
    std::unique_ptr<numerics::PseudoInverse> pseudo;
    // Another method: the rescaled runs of each demanded row (a column each), and per row its
    // column (1-based, 0 for none).
    Tnummatrix x = Tnummatrix::createempty();
    std::vector<std::uint32_t> position;
    std::string failure;   // the words of the last refusal of the route
};

bool Tresults::resolvenormal(const CscMatrix& scaled, Resolved& r)
{
    const bool removeempty = input.skipempty == 1 || skipempty;
    if (usefactors(removeempty)) {
        r.lu.drop();
        CscMatrix kept = removeempty && trans->hasemptyrowcolumn() ? keptpart(scaled, r.keptrows, r.keptcolumns)
                                                                    : CscMatrix(scaled);
        if (!r.lu.factorise(std::move(kept)).failureflag && r.lu.factorised()) {
            r.by = Resolved::By::factors;
            return true;
        }
        return false;
    }
    if (trans->rows != trans->columns && !removeempty) return false;
    // Another method: its answers to every demanded row, as the partial solve makes them.
    const std::vector<std::uint32_t> demanded = demandedrows(trans->rows);
    if (demanded.empty()) return false;
    Tnummatrix rhs = freshmatrix(2, trans->rows, static_cast<std::uint32_t>(demanded.size()));
    r.position.assign(std::size_t{trans->rows} + 1, 0);
    for (std::uint32_t k = 1; k <= demanded.size(); ++k) {
        rhs.storeelement(demanded[k - 1], k, 1);
        r.position[demanded[k - 1]] = k;
    }
    Tsolveequations solver;
    solver.setscaling(0);
    solver.setremoveempty(removeempty);
    solver.setalgorithm(equationsalgorithm(input.inversionmethod));
    solver.setprecision(solverprecision(input.inversionprecision));
    bool ok = false;
    try {
        ok = solver.execute(indexmapof(scaled), rhs);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const KavlaError&) {
        return false;
    }
    if (!ok) return false;
    r.x = Tnummatrix::createempty();
    solver.getresult(r.x);
    r.by = Resolved::By::columns;
    return true;
}

bool Tresults::resolve(const CscMatrix& scaled, Resolved& r, bool apart)
{
    r.by = Resolved::By::none;
    // The route of the solution method as the solve took it: the normal inverse, and the
    // pseudo-inverse where that fails under "Try both".
    if (input.solutionmethod != 2 && resolvenormal(scaled, r)) return true;
    if (input.solutionmethod == 1) return false;
    // As the solve made it where it made one, each block by the route that decided it there; else
    // as "Try both" would have made it.
    r.pseudo = std::make_unique<numerics::PseudoInverse>();
    const auto going = [] { return !numerics::pollcancel(); };
    const bool made = solved == 2 && m_pseudo;
    // In a child process already, the decomposition runs there.
    numerics::PseudoInverseAsked asked = made ? m_pseudoasked : pseudoasked();
    if (!apart) asked.apart = {};
    try {
        if (!(made ? r.pseudo->decomposelike(scaled, *m_pseudo, asked, going) : r.pseudo->decompose(scaled, asked, going)) ||
            r.pseudo->stopped())
            return false;
    } catch (const KavlaError& e) {
        // The route refuses the moved data (a process of its own failed, say): that draw says
        // nothing, and where none is solved the judgement is said not made, in these words.
        r.failure = e.what();
        return false;
    }
    r.by = Resolved::By::decomposition;
    return true;
}

bool Tresults::answer(const Resolved& r, std::span<const std::pair<std::uint32_t, double>> f, std::vector<double>& y) const
{
    const std::uint32_t rows = trans->rows, columns = trans->columns;
    y.assign(columns, 0.0);
    switch (r.by) {
    case Resolved::By::factors: {
        std::vector<double> b(rows, 0.0);
        for (const auto& [row, amount] : f)
            if (row < rows) b[row] = amount;
        return solvekept(r.lu, r.keptrows, r.keptcolumns, b, y, false);
    }
    case Resolved::By::decomposition: {
        // As the runs shown come from the decomposition: one answer of the whole demand.
        std::vector<long double> b(r.pseudo->rows(), 0.0L), x;
        for (const auto& [row, amount] : f)
            if (row < b.size()) b[row] = amount;
        r.pseudo->solve(b, x);
        for (std::size_t j = 0; j < x.size() && j < y.size(); ++j) y[j] = static_cast<double>(x[j]);
        break;
    }
    case Resolved::By::columns:
        for (const auto& [row, stated] : f) {
            const std::uint32_t k = row + 1 < r.position.size() ? r.position[row + 1] : 0;
            if (k == 0 || k > r.x.usedcolumns) continue;
            const double amount = stated;   // a lambda cannot take a structured binding in clang 14
            r.x.forEachInColumn(k, [&](std::uint32_t j, std::uint32_t, long double v) {
                if (j <= columns) y[j - 1] += static_cast<double>(v) * amount;
            });
        }
        break;
    case Resolved::By::none: return false;
    }
    return std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
}

std::vector<std::vector<double>> Tresults::nearbyexact(const CscMatrix& scaled, std::span<const long double> scale) const
{
    // Only a generalised inverse drops a value as it reaches zero, answering otherwise on such a
    // system than beside it; and only where it keeps values the stored singles barely resolve can
    // the data be within their rounding of one (a step of every entry moves the singular values by
    // some u sqrt(n) of the largest).
    if (solved != 2 || !m_pseudo) return {};
    const std::vector<Degeneracy> found = find_degeneracies(*trans);
    if (found.empty()) return {};
    const auto position = [&scaled](const EntryChange& c) -> std::optional<std::size_t> {
        if (c.column == 0 || c.column > static_cast<std::uint32_t>(scaled.columns)) return std::nullopt;
        const auto first = scaled.rowindex.begin() + scaled.colstart[c.column - 1];
        const auto last = scaled.rowindex.begin() + scaled.colstart[c.column];
        const auto at = std::lower_bound(first, last, static_cast<CscMatrix::index>(c.row - 1));
        if (at == last || *at != static_cast<CscMatrix::index>(c.row - 1)) return std::nullopt;
        return static_cast<std::size_t>(at - scaled.rowindex.begin());
    };
    std::vector<std::vector<double>> systems;
    // One stored exactly as such, which the pseudo-inverse cuts, is opened by a step of its
    // entries (each toward zero): a step of the data lands on a regular system there, which no
    // answer of the stored one foretells, and the random draws open it only now and then (a loop
    // of two processes stays closed under 6 of the 16 sign patterns of its four entries).
    {
        std::vector<double> moves(scaled.values.size(), 0.0);
        for (const Degeneracy& d : found) {
            const std::vector<EntryChange> changes = exact_degeneracy(*trans, d, 1);
            const bool exact = std::all_of(changes.begin(), changes.end(), [](const EntryChange& c) {
                return c.value == trans->technologymatrix.getelement(c.row, c.column);
            });
            if (!exact) continue;
            for (const EntryChange& c : changes)
                if (const auto p = position(c)) moves[*p] = -std::copysign(numerics::singlestep(scaled.values[*p]), scaled.values[*p]);
        }
        if (std::any_of(moves.begin(), moves.end(), [](double v) { return v != 0; })) systems.push_back(std::move(moves));
    }
    // Every loop that takes all it makes and every group of processes making the same products in
    // the same proportions, within the rounding, made exact at once, and brought 64 times nearer
    // than stored (as near as the nearest steps of the data come without reaching it). Only where
    // the pseudo-inverse keeps values the stored singles barely resolve can the data be within
    // their rounding of such a system (a step of every entry moves the singular values by some
    // u sqrt(n) of the largest).
    const long double reach = std::ldexp(1.0L, 20) / std::sqrt(static_cast<long double>(std::max(trans->rows, trans->columns)));
    if (m_pseudo->keptcondition() < reach) return systems;
    for (const long double closing : {1.0L, 63.0L / 64}) {
        std::vector<double> moves(scaled.values.size(), 0.0);
        for (const Degeneracy& d : found)
            for (const EntryChange& c : exact_degeneracy(*trans, d, closing))
                if (const auto p = position(c)) moves[*p] = static_cast<double>(c.value * scale[c.column - 1]) - scaled.values[*p];
        if (std::any_of(moves.begin(), moves.end(), [](double v) { return v != 0; })) systems.push_back(std::move(moves));
    }
    return systems;
}

void Tresults::judgeundetermined()
{
    if (m_findings.undeterminedjudged) return;
    m_findings.undeterminedjudged = true;
    m_findings.undetermined.clear();
    if (solved == 0 || trans->rows == 0 || trans->columns == 0 || columnscale.length != trans->columns) return;
    const std::uint32_t rows = trans->rows, columns = trans->columns;
    const bool removeempty = input.skipempty == 1 || skipempty;
    // The system as the route took it: A D, the stored singles times the column factors.
    const CscMatrix scaled = scaledcolumns(trans->technologymatrix, columnscale);
    std::vector<long double> scale(columns);
    for (std::uint32_t j = 1; j <= columns; ++j) scale[j - 1] = columnscale.readelement(j);

    // Factors made here for the products, where the solve made none (another inversion method), are
    // not kept: they stand for no solve (the derivatives make their own).
    struct Made {
        Tresults* r = nullptr;
        ~Made()
        {
            if (r == nullptr) return;
            r->m_factors.drop();
            r->m_keptrows.clear();
            r->m_keptcolumns.clear();
        }
    } made;
    numerics::AnswerRoute route;
    Resolved again;
    try {
        if (solved == 1 && !m_factors.factorised()) {
            made.r = this;
            if (!factorisekept(CscMatrix(scaled), removeempty)) return;
        }
        if (solved == 2 && m_pseudo) {
            const numerics::PseudoInverse& g = *m_pseudo;
            route.generalised = true;
            route.rank = g.rank();
            route.apply = [&g](std::span<const double> in, std::span<double> out) {
                std::vector<long double> b(in.begin(), in.end()), x;
                b.resize(g.rows(), 0.0L);
                g.solve(b, x);
                for (std::size_t j = 0; j < out.size(); ++j) out[j] = j < x.size() ? static_cast<double>(x[j]) : 0.0;
                return std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); });
            };
            route.applytransposed = [&g](std::span<const double> in, std::span<double> out) {
                std::vector<long double> y(in.begin(), in.end()), b;
                y.resize(g.columns(), 0.0L);
                g.solvetransposed(y, b);
                for (std::size_t k = 0; k < out.size(); ++k) out[k] = k < b.size() ? static_cast<double>(b[k]) : 0.0;
                return std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); });
            };
        } else if (solved == 1) {
            route.apply = [this](std::span<const double> in, std::span<double> out) {
                return solvekept(m_factors, m_keptrows, m_keptcolumns, in, out, false);
            };
            route.applytransposed = [this](std::span<const double> in, std::span<double> out) {
                return solvekept(m_factors, m_keptrows, m_keptcolumns, in, out, true);
            };
        }
        // The sparse LU and the pseudo-inverse take values between two singles; the other methods
        // store A in single.
        route.finevalues = input.solutionmethod == 2 || usefactors(removeempty) ||
                           (input.solutionmethod == 3 && trans->rows != trans->columns && !removeempty);
        // Under the pseudo-inverse, each new solve whose decomposition takes a moment and runs here
        // goes side by side with the others, each in a child process, where the memory allows.
        if (solved == 2 && m_pseudo) {
            const numerics::PseudoInverseFigures one = numerics::PseudoInverse::estimate(scaled, m_pseudoasked, 0);
            // As many at once as there are processors and half the memory free holds.
            const auto fit = static_cast<std::uint32_t>(std::clamp(freememory() / 2 / std::max(one.bytes, 1.0), 0.0, 64.0));
            const std::uint32_t processors = std::min(processorsavailable(), fit);
            if (processors > 1 && one.seconds > 0.02 && one.seconds <= m_pseudoasked.apartabove) {
                route.together = runtogether();
                route.processors = processors;
            }
        }
        route.resolve = [this, &again, apart = !route.together](const CscMatrix& other) { return resolve(other, again, apart); };
        route.answer = [this, &again](std::span<const std::pair<std::uint32_t, double>> f, std::vector<double>& y) {
            return answer(again, f, y);
        };
        route.refusal = [&again] { return again.failure; };

        // Each alternative's runs as the results give them; of a least-squares answer that leaves
        // rows unmet, the residual of the decomposition's own answer besides.
        Tnumvector demand;
        std::vector<long double> b, x;
        const auto alternative = [&](std::size_t k, numerics::JudgedDemand& one) {
            const auto d = static_cast<std::uint32_t>(k + 1);
            trans->demandof(d, demand);
            one.f = demandpairs(demand, rows);
            const std::vector<long double> s = shownruns(demand);
            one.runs.assign(columns, 0.0);
            for (std::uint32_t j = 0; j < columns; ++j) one.runs[j] = static_cast<float>(s[j]);
            one.residual.clear();
            const bool leftunmet = std::any_of(m_findings.unmet.begin(), m_findings.unmet.end(),
                                               [d](const UnmetDemand& u) { return u.alternative == d; });
            if (!one.withresidual || solved != 2 || !m_pseudo || !leftunmet) return;
            b.assign(m_pseudo->rows(), 0.0L);
            for (const auto& [row, amount] : one.f) b[row] = amount;
            m_pseudo->solve(b, x);
            one.residual.assign(rows, 0.0);
            for (const auto& [row, amount] : one.f) one.residual[row] = amount;
            for (std::uint32_t j = 0; j < columns && j < x.size(); ++j)
                for (auto p = scaled.colstart[j]; p < scaled.colstart[j + 1]; ++p)
                    one.residual[static_cast<std::size_t>(scaled.rowindex[p])] -=
                        static_cast<double>(scaled.values[p] * x[j]);
        };
        // Steps and Cancel only once the route solves anew (the few products before need none).
        std::optional<SolveProgress> progress;
        const auto going = [&] {
            if (!progress) {
                // A Cancel pressed as the solve's own steps closed, before these showed, asked
                // to stop what was still to come: this.
                const bool pressed = progressform != nullptr && progressform->cancelflag();
                progress.emplace();
                if (pressed) progressform->requestcancel();
                const std::uint64_t decomposition =
                    input.solutionmethod == 1          ? 0
                    : solved == 2 && m_pseudo ? numerics::PseudoInverse::decomposesteps(scaled, m_pseudoasked)
                                              : numerics::PseudoInverse::decomposesteps(scaled, pseudoasked());
                progress->startsteps(static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * (decomposition + 1), UINT32_MAX)));
            }
            return !numerics::pollcancel();
        };
        const numerics::RoundingJudgement judgement =
            numerics::judge_rounding_moves(scaled, scale, trans->activealternatives, alternative, route,
                                           undeterminedshare, going, nearbyexact(scaled, scale));
        // A Cancel ends the judgement only: the results stand, and say that it was not made.
        m_findings.undeterminedcancelled = progress && progress->cancelled();
        progress.reset();
        if (m_findings.undeterminedcancelled) return;
        if (!judgement.judged) m_findings.undeterminedfailure = judgement.refusal;
        for (const numerics::RoundingMove& m : judgement.moved) {
            UndeterminedDemand u{static_cast<std::uint32_t>(m.demand + 1), m.largestrun, m.move, {}};
            for (const auto& [j, by] : m.moved) u.moved.emplace_back(j + 1, by);
            m_findings.undetermined.push_back(std::move(u));
        }
    } catch (const std::bad_alloc&) {
        // What the judgement held is given back as the exception leaves; the results stand.
        m_findings.undetermined.clear();
        m_findings.undeterminedoutofmemory = true;
    } catch (const EInvalidOp& e) {
        // A child process of the new solves ended otherwise than with its answer: the judgement
        // is not made, and says why.
        m_findings.undetermined.clear();
        m_findings.undeterminedfailure = e.what();
    }
}

void Tresults::unscaleinverse()
{
    // The inverse of A D is D^-1 A^-1: row j of it times the factor of column j gives A^-1.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, long double>> entries;
    inverse.forEachEntry([&](std::uint32_t j, std::uint32_t k, long double v) {
        if (j <= columnscale.length && columnscale.readelement(j) != 1) entries.emplace_back(j, k, v);
    });
    for (const auto& [j, k, v] : entries) inverse.storeelement(j, k, v * columnscale.readelement(j));
}

std::vector<long double> Tresults::shownruns(const Tnumvector& f) const
{
    std::vector<long double> stored = scalingof(inverse, f, trans->columns);
    if (solved != 2 || !m_pseudo) return stored;
    // The sum of the stored columns, checked against the decomposition's own answer: the columns
    // of a generalised inverse run processes both ways, and a demand that mixes rows can cancel
    // them down to their rounding in single (a demand met exactly came out off by twice its
    // largest run). Where the sum holds to a ten-millionth of the largest run it is kept, as the
    // analyses that read the stored columns see it.
    std::vector<long double> direct = pseudoruns(*m_pseudo, m_pseudoscale, f);
    long double largest = 0, off = 0;
    for (std::size_t j = 0; j < direct.size() && j < stored.size(); ++j) {
        largest = std::max(largest, std::fabs(direct[j]));
        off = std::max(off, std::fabs(stored[j] - direct[j]));
    }
    return off <= 1e-7L * largest ? stored : direct;
}

void Tresults::computescaling() { storevector(scaling, shownruns(trans->finaldemand)); }

namespace {
// y = M x over the stored entries of M, in extended precision; y has M's rows.
// Column by column, skipping the columns whose x is 0; each y(i) still sums its terms in the
// order of the columns.
std::vector<long double> product(const Tnummatrix& m, std::uint32_t rows, const Tnumvector& x)
{
    std::vector<long double> y(rows, 0.0L);
    if (m.usedrows == 0 || m.usedcolumns == 0) return y;
    const std::uint32_t reach = std::min(m.usedcolumns, x.length);
    for (std::uint32_t j = 1; j <= reach; ++j) {
        const long double xj = x.readelement(j);
        if (xj == 0) continue;
        m.forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
            if (i <= rows) y[i - 1] += v * xj;
        });
    }
    return y;
}
}  // namespace

void Tresults::computeinventory()
{
    storevector(inventory, product(trans->interventionmatrix, trans->input.environmentalflows, scaling));
}

void Tresults::computecharacterisation()
{
    storevector(characterised, product(trans->characterisationmatrix, trans->categories, inventory));
}

void Tresults::computenormalisationvalues()
{
    const SystemInput& in = trans->input;
    if (in.currentfamily != 0 && in.totalset != 0) {
        storevector(normalisationvalues, product(trans->characterisationmatrix, trans->categories, trans->normalisationtotals));
        return;
    }
    std::vector<long double> values(trans->categories, 0.0L);
    for (std::uint32_t c = 1; c <= trans->categories; ++c) values[c - 1] = in.familytotals[trans->categoryitem(c) - 1];
    storevector(normalisationvalues, values);
}

void Tresults::computenormalisation()
{
    std::vector<long double> values(trans->categories, 0.0L);
    for (std::uint32_t c = 1; c <= trans->categories; ++c) {
        const long double n = normalisationvalues.readelement(c);
        if (n != 0) values[c - 1] = characterised.readelement(c) / n;
    }
    storevector(normalised, values);
}

void Tresults::computeweighting()
{
    float w = 0;
    for (std::uint32_t c = 1; c <= trans->categories; ++c)
        w += static_cast<float>(trans->weights.readelement(c)) * static_cast<float>(normalised.readelement(c));
    weightedindex = w;
    sizevector(weightedindexvector, 1);
    weightedindexvector.setelement(1, w);
}

void Tresults::buildintensitymatrix()
{
    const Tcputime watch;
    intensitymatrix = freshmatrix(fullinverse ? 1 : 2, trans->input.environmentalflows, trans->rows);
    if (trans->interventionmatrix.usedrows > 0 && trans->interventionmatrix.usedcolumns > 0 && inverse.usedrows > 0)
        multiplymatrices(trans->interventionmatrix, inverse, intensitymatrix);
    intensitytime = watch.seconds();
    intensitybuilt = true;
}

void Tresults::computesupply()
{
    storevector(supply, product(trans->technologymatrix, trans->rows, scaling));
}

float Tresults::residualnorm() const
{
    long double sum = 0;
    for (std::uint32_t r = 1; r <= trans->rows; ++r) {
        const long double f = r <= trans->finaldemand.length ? trans->finaldemand.readelement(r) : 0.0L;
        const long double s = r <= supply.length ? supply.readelement(r) : 0.0L;
        sum += (f - s) * (f - s);
    }
    return static_cast<float>(std::sqrt(sum));
}

float Tresults::totalvalueadded() const
{
    float total = 0;
    for (std::uint32_t j = 1; j <= scaling.length; ++j)
        total += static_cast<float>(scaling.readelement(j)) * trans->getcolumnvalueadded(j);
    return total;
}

void Tresults::sumflows(Tnumvector& target, bool truncatedonly)
{
    const SystemInput& in = trans->input;
    std::vector<long double> sums(in.economicflows + in.industries, 0.0L);
    auto s = [&](std::int32_t column) { return column >= 1 && static_cast<std::uint32_t>(column) <= scaling.length ? scaling.readelement(column) : 0.0L; };
    for (std::uint32_t x = 1; x <= in.economicflows; ++x) {
        const bool counted = truncatedonly ? in.truncated[x - 1] != 0 : in.flowcutoff[x - 1] != 1;
        if (!counted) continue;
        long double sum = 0;
        if (in.blockA11 && in.tmatrix != nullptr && x <= in.tmatrix->usedrows)
            in.tmatrix->forEachInRow(x, [&](std::uint32_t, std::uint32_t p, long double v) {
                if (p > in.processes) return;
                const std::int32_t c = trans->columnindex.getelement(p);
                if (c == 0) return;
                if (!trans->ispartitioned(p)) {
                    sum += v * s(c);
                    return;
                }
                // Each output carries its share of the entry, not the whole entry again.
                long double run = 0;   // the runs of the process itself (below)
                std::int32_t own = 0;  // x as an output of p that left with its column
                for (std::int32_t k = 1; k <= trans->countfunctionalflows(p); ++k) {
                    const std::uint32_t column = trans->output_column(p, k);
                    if (column == 0) {
                        if (trans->getfunctionalflow(p, k) == static_cast<std::int32_t>(x)) own = k;
                        continue;
                    }
                    const long double f = in.partitionfactor ? in.partitionfactor('G', x, p, k) : 1.0F;
                    sum += v * f * s(static_cast<std::int32_t>(column));
                    if (std::fabs(s(static_cast<std::int32_t>(column))) > std::fabs(run)) run = s(static_cast<std::int32_t>(column));
                }
                // A co-product without a row (cut off, or a surplus) leaves the system as the
                // process makes it while it runs to deliver its kept outputs. A run makes every
                // output at once, and the system takes s(k) runs' worth of kept output k: the
                // process runs as often as the largest s(k) asks (largest in size, with its
                // sign), making the other kept outputs beyond what the system takes, as it makes
                // an output nobody asks for. A sum over the columns would count one run once per
                // output; a mean by the partition factors, fewer runs than deliver the largest.
                if (own != 0) sum += v * run;
            });
        if (in.blockA12 && in.industryhmatrix != nullptr && x <= in.industryhmatrix->usedrows)
            in.industryhmatrix->forEachInRow(x, [&](std::uint32_t, std::uint32_t i, long double v) {
                if (i <= in.industries) sum += v * s(trans->columnindex.getelement(in.processes + i));
            });
        sums[x - 1] = sum;
    }
    storevector(target, sums);
}

void Tresults::computecutoffflows() { sumflows(cutoffflows, false); }
void Tresults::computetruncatedflows() { sumflows(truncatedflows, true); }

std::string Tresults::analysiskind() const
{
    const SystemInput& in = trans->input;
    if (in.blockA11 && in.blockA12 && in.blockA21 && in.blockA22) return "hybrid analysis";
    if (in.blockA11 && in.blockA22 && !in.blockA12 && !in.blockA21) return "tiered analysis";
    if (in.blockA11 && !in.blockA12 && !in.blockA21 && !in.blockA22) return "process analysis";
    if (in.blockA22 && !in.blockA11 && !in.blockA12 && !in.blockA21) return "IO analysis";
    return undefinedtext();
}

std::string Tresults::solveprogresstext(std::uint32_t a) const
{
    return a == 0 ? std::string("Inverting technology matrix") : "Solving alternative " + trans->getalternativelabel(a);
}

std::string Tresults::getscalingunitname(std::uint32_t column) const { return trans->getcolumnunitname(column); }

std::string Tresults::getinventoryunitname(std::uint32_t flow) const
{
    return trans->input.itemtext ? trans->input.itemtext('E', static_cast<std::int32_t>(flow), ItemText::unitname) : std::string();
}

std::string Tresults::getcharacterisationunitname(std::uint32_t category) const
{
    return trans->getcategoryunitname(category);
}

std::string Tresults::getnormalisationunitname(std::uint32_t)
{
    return timeunitword(results != nullptr && results->input.timeunit ? results->input.timeunit() : 1);
}

std::string Tresults::getrowunitname(std::uint32_t row) const
{
    return input.unitname ? input.unitname(trans->getrowunit(row)) : std::string();
}

std::string Tresults::getweightedindexunit()
{
    return results != nullptr && results->input.weightedindexunit ? results->input.weightedindexunit() : std::string();
}
