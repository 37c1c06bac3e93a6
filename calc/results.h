// calc/results.h: the solution of the current system and the five result levels of one
// alternative: 1 scaling factors, 2 inventory, 3 characterisation, 4 normalisation,
// 5 weighting. Tresults::solve is the calculation driver every window and analysis calls; it
// rebuilds only what is stale, and one factorisation of A serves every demand.
#pragma once

#include "calc/factorcache.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "numerics/pseudoinverse.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// What the results read besides `trans`: the project's calculation options, the end-of-task
// notices of a long solve and the unit texts. The installed provider fills it at every solve
// (and when the object is made); without one it keeps what the caller set.
struct ResultInput {
    std::int32_t solutionmethod = 1;          // 1 normal inverse, 2 pseudo-inverse, 3 try both
    std::int32_t inversionmethod = 1;         // 1 LU, 2 Gauss-Jordan, 3 SVD, 4 power series
    std::int32_t pseudoinversionmethod = 1;   // 1 SVD, 2 matrix inversion
    std::int32_t inversionprecision = 0;      // 0..3
    std::int32_t rescaling = 1;               // 0 none, 1 standardize, 2 normalize each column
    std::int32_t skipempty = 0;               // 0 never, 1 always, 2 when necessary
    bool completeness = false;                // the whole inverse, else the demanded columns
    // Notices of the progress window: set only when `notices` (the program has its settings).
    bool notices = false;
    std::uint8_t noticeflags = 0;
    std::uint8_t longtasknotice = 0;   // level 0 "Never" .. 7 "1 hr"
    // Unit texts, asked when shown (the lists may change between solves): the session's time
    // unit (1 year, 2 day, 3 hour, 4 sec); the name of unit u of the units list ("" for none);
    // the weighted index's unit of the current family ("" without one). Unset: 1 and "".
    std::function<std::int32_t()> timeunit;
    std::function<std::string(std::uint32_t u)> unitname;
    std::function<std::string()> weightedindexunit;
};

using ResultInputProvider = std::function<void(ResultInput& input)>;

// The memory a solve may take (bytes): what the system reports available, within what a limit on
// the program's address space leaves (`limited`: the limit is the smaller), unless a test put in
// its own figure (the default is an empty function).
std::function<double()>& freememoryprobe();
double freememory(bool* limited = nullptr);

// A row of A s = f whose supply a solution leaves away from its demand beyond the rounding of
// the work (judged against the row's own terms).
struct UnmetRow {
    std::uint32_t row = 0;
    long double supplied = 0, demanded = 0;
    // The gap over what the answer could move the row by (the row's norm times the norm of the
    // runs, of the rescaled columns): which of the rows is told first, in any unit.
    long double weight = 0;
    // Met once every singular value that the extended arithmetic resolves is kept: the cut-off
    // of the precision asked for left the gap, not the system.
    bool rounding = false;
    // The gap in the row's own terms: over the sum of the magnitudes of its supply and demand
    // terms (1: nothing of it is met). The largest gaps so measured are told first.
    long double share = 1;
};

// An active alternative whose solution leaves rows unmet, in row order.
struct UnmetDemand {
    std::uint32_t alternative = 0;
    std::vector<UnmetRow> rows;
};

// An active alternative whose runs the data as stored do not determine: moving the stored entries
// of A and f within their rounding (half a unit in the last place of a single) can move a run by
// more than a hundredth of its largest run. The estimate is the componentwise forward error bound
// u |M| (|A| |s| + |f|) of its runs s, M the inverse (or the generalised inverse) that gave them,
// and for a least-squares answer u |M| |M|^T |A|^T |f - A s| besides.
struct UndeterminedDemand {
    std::uint32_t alternative = 0;
    long double largestrun = 0;    // of |s|
    long double largestmove = 0;   // the estimate over all runs
    // The columns (1-based) whose runs move by more than a hundredth of the largest run, and by
    // how far, the largest move first.
    std::vector<std::pair<std::uint32_t, long double>> moved;
};

// What a solve found that the user should hear of; calc/solveadvice.h words it.
struct SolveFindings {
    // The independent columns of the system the pseudo-inverse solved (0 after a normal inverse).
    std::uint32_t rank = 0;
    // The columns (1-based, ascending) that the null space of the system reaches: runs that other
    // runs can replace, so that the answer is one of many. Empty when it is the only one.
    std::vector<std::uint32_t> nullcolumns;
    // Every active alternative whose solution leaves a demand unmet (none after LU, which solves
    // to the rounding of its factors whatever the condition).
    std::vector<UnmetDemand> unmet;
    // The active alternatives whose runs, once the runs below what the arithmetic resolves are
    // cut, run a column of the null space: for them the answer is one of many.
    std::vector<std::uint32_t> manyanswers;
    // Every active alternative whose runs the data as stored do not determine, once judged
    // (`undeterminedjudged`): worked out when a solved alternative is first reported on, not by
    // every solve (repeated solves of an analysis tell nothing).
    std::vector<UndeterminedDemand> undetermined;
    bool undeterminedjudged = false;
    // Memory ran out while the runs were judged, or the user cancelled the judgement: nothing is
    // known of them.
    bool undeterminedoutofmemory = false;
    bool undeterminedcancelled = false;
    // Why no system with the data moved could be solved (the route refused it in these words).
    std::string undeterminedfailure;
};
// The provider in force; installed by the model's adapter (calc/projectinput.h).
ResultInputProvider& resultinputprovider();

class Tresults {
public:
    std::uint8_t solved = 0;   // 0 not solved, 1 normal inverse, 2 pseudo-inverse
    bool intensitybuilt = false;
    std::uint32_t solvedalternative = 0;   // active number whose levels stand; 0 none
    float conditionnumber = 0;   // norm1(A) x norm1(inverse) of the last normal inversion; 0 none
    // Under partial completeness only the demanded columns of the inverse exist: the condition
    // number above is then an estimate from those columns (a lower bound), and says so here.
    bool conditionestimated = false;
    std::uint8_t failed = 0;     // failure flag of the last normal inversion
    // The last solve was stopped by the user's Cancel: not solved, but nothing failed either.
    bool cancelled = false;
    // Why the last solve left the results unsolved where no diagnosis of the data helps (memory
    // ran out, or the work would not fit): told instead of the diagnosis offer. Empty otherwise.
    std::string unsolved;
    Tnumvector columnscale;      // column rescaling factors of the last solve
    Tnummatrix inverse;          // columns x rows; partial completeness: demanded columns only
    bool fullinverse = false;
    bool skipempty = false;
    Tnummatrix intensitymatrix;  // environmental flows x rows
    Tnumvector scaling;
    Tnumvector inventory;
    Tnumvector supply;
    Tnumvector cutoffflows;      // economic flows + industries
    Tnumvector truncatedflows;
    Tnumvector characterised;
    Tnumvector normalisationvalues;
    Tnumvector normalised;
    float weightedindex = 0;
    Tnumvector weightedindexvector;
    float inversiontime = 0;
    float intensitytime = 0;
    float montecarlotime = 0;
    ResultInput input;

    Tresults();
    ~Tresults();
    Tresults(const Tresults&) = delete;
    Tresults& operator=(const Tresults&) = delete;

    // Unsolved and empty: levels, inverse (and the pseudo-inverse's decomposition), intensity
    // matrix, column factors, times.
    void clear();
    // Solves the system when needed and computes the levels of active alternative a (0: the
    // system only). Messages for a project without processes or flows; a failed solve leaves
    // solved at 0 (the caller offers the diagnosis, see nosolutionquestion). Exceptions of the
    // full inverter pass. Once per calculation (until the next clear) the user is told, when a
    // is concerned: a demand of a that drops out of the system (its flow has no row, or the
    // solve leaves its empty row out), naming every alternative, flow and cause; an allocation
    // that does not hold as set (trans's allocation_warnings); a solution that leaves a residual
    // beyond rounding (a least-squares one), naming every alternative so concerned and the rows
    // whose demand is not met; and a solution that is one of many, naming the processes whose
    // runs the pseudo-inverse chose. calc/solveadvice.h words them.
    void solve(std::uint32_t a);
    // Rescales a copy of A, runs the solution method and leaves A as built, also when the
    // solver throws or the user cancels; `solved` tells the outcome and findings() what else the
    // solve found. The pseudo-inverse is that of A with its columns rescaled (equilibrated for
    // the decomposition where the rescaling is "None"), unscaled by rows afterwards, as the normal
    // inverse is: on columns of units far apart (t beside mg) its cut-off of singular values
    // means nothing otherwise. It counts its steps and stops at Cancel as the normal inverse
    // does; a Cancel ends the solve, also under "Try both".
    void solvesystem(bool wantcondition);

    void computescaling();
    void computeinventory();
    void computecharacterisation();
    void computenormalisationvalues();
    void computenormalisation();
    void computeweighting();
    void buildintensitymatrix();
    void computesupply();
    // Scaled amounts of the flows outside the system; a partitioned process contributes each
    // entry once, shared out over its columns by its partition factors, and a co-product that
    // left with its column as often as the process runs for its kept outputs (the largest of
    // their scaling factors).
    void computecutoffflows();
    void computetruncatedflows();
    float residualnorm() const;
    float totalvalueadded() const;

    // "process analysis", "IO analysis", "hybrid analysis", "tiered analysis" or "undefined".
    std::string analysiskind() const;
    static std::string undefinedtext() { return "undefined"; }
    std::string solveprogresstext(std::uint32_t a) const;
    static std::string intensityprogresstext() { return "Constructing intensity matrix"; }
    std::string getscalingunitname(std::uint32_t column) const;
    std::string getinventoryunitname(std::uint32_t flow) const;
    std::string getcharacterisationunitname(std::uint32_t category) const;
    // The time-unit word of the session ("year", "day", "hour", "sec"), for any index. Static,
    // as the tables take them, they read the input record of the global `results`.
    static std::string getnormalisationunitname(std::uint32_t);
    static std::string getweightingunitname(std::uint32_t index) { return getnormalisationunitname(index); }
    std::string getrowunitname(std::uint32_t row) const;
    // The unit of the weighted index of the current family; empty when there is none.
    static std::string getweightedindexunit();

    // The factorisation of the last partial solve, for the perturbed and Monte Carlo runs: it
    // belongs to A with its columns multiplied by `columnscale`.
    const FactorCache& factors() const { return m_factors; }
    // A was rebuilt or emptied: the factors (and the pseudo-inverse's decomposition) no longer
    // belong to it.
    void dropfactors() noexcept;
    // lambda := A^-T w (w per column, lambda per row) on A as the solve left it: rescaled, and
    // without the rows and columns it left out as empty (lambda 0 there), by the kept factors,
    // made from A now where the solve kept none. False when A so reduced is singular. Under the
    // pseudo-inverse lambda := M^T w, M the generalised inverse the runs come from, by the
    // decomposition the solve kept (the whole of M need not be stored); false without one.
    bool adjoint(std::span<const double> w, std::vector<double>& lambda);
    // Under the pseudo-inverse x := M b (b per row, x per column), M the generalised inverse the
    // runs come from, by the decomposition the solve kept; false otherwise (no such solve, or the
    // answer is not finite).
    bool pseudosolve(std::span<const double> b, std::vector<double>& x) const;
    // What the last solve found: its rank, the columns of its null space, the demands it leaves
    // unmet, the alternatives whose answer is one of many; and, once an alternative was solved
    // and reported on, those whose runs the data as stored do not determine.
    const SolveFindings& findings() const { return m_findings; }
    // Works out findings().undetermined now, unless it was for this solve (nothing when unsolved).
    void judgeundetermined();

private:
    class SolveProgress;
    struct ScaledSystem;
    // The installed provider refills `input`.
    void refreshinput();
    bool invertsystem(ScaledSystem& a, bool wantcondition);
    bool pseudoinvertsystem(ScaledSystem& a);
    // What the pseudo-inverse is asked for by the options: precision, method, equilibration.
    numerics::PseudoInverseAsked pseudoasked() const;
    // After a normal inverse by another method than LU: the demands its stored inverse leaves
    // unmet, into m_findings.
    void judgeinverse(const ScaledSystem& a);
    // Whether the sparse LU's factors of the last normal inverse are of a matrix that double
    // cannot tell from a singular one (its condition estimated through them, `norm` the 1-norm of
    // the rescaled A).
    bool singularindouble(long double norm) const;
    // inversenorm: norm1 of the scaled inverse when the sparse LU gave it; left as it was else.
    bool solvepartial(ScaledSystem& a, bool removeempty, std::uint8_t precision, SolveProgress& progress,
                      float& inversenorm);
    // Whether the sparse LU can serve A (LU asked, square once the empty rows and columns are
    // left out where they are to be); then solvebyfactors fills the unscaled inverse columns of
    // the given rows of A, 0 on what was left out.
    bool usefactors(bool removeempty) const;
    // Factorises the rescaled A given, without its empty rows and columns when they are to be
    // left out (m_keptrows and m_keptcolumns then map the factors' rows and columns to A's).
    bool factorisekept(numerics::detail::CscMatrix a, bool removeempty);
    // A without its empty rows and columns, and which rows and columns (1-based) it kept.
    numerics::detail::CscMatrix keptpart(const numerics::detail::CscMatrix& a, std::vector<std::uint32_t>& keptrows,
                                         std::vector<std::uint32_t>& keptcolumns);
    // The route of the last solve taken again on A D with other values on its pattern (the
    // judgement of what the stored data determine), and its answer to a demand f (rows 0-based).
    struct Resolved;
    bool resolvenormal(const numerics::detail::CscMatrix& scaled, Resolved& r);
    // `apart`: a long decomposition may run in a child process of its own (not where the new solve
    // runs in one already).
    bool resolve(const numerics::detail::CscMatrix& scaled, Resolved& r, bool apart);
    bool answer(const Resolved& r, std::span<const std::pair<std::uint32_t, double>> f, std::vector<double>& y) const;
    // The moves of the entries of A D (`scaled`) onto the exact degeneracies the rounding cannot
    // tell the data from, and to 64 times nearer them than stored; empty where there are none or
    // the route does not drop a value as it reaches zero.
    std::vector<std::vector<double>> nearbyexact(const numerics::detail::CscMatrix& scaled,
                                                 std::span<const long double> scale) const;
    bool solvebyfactors(ScaledSystem& a, const std::vector<std::uint32_t>& rows, bool zero, float& inversenorm);
    void unscaleinverse();
    // The runs of demand f as the results show them: under the pseudo-inverse from the
    // decomposition itself, else from the stored inverse.
    std::vector<long double> shownruns(const Tnumvector& f) const;
    // What the results tell the user once per calculation (see solve).
    enum class Report : std::uint8_t { dropped, allocation, unmet, manyanswers, undetermined, count };
    // Tells the text of a report that concerns the alternative just solved, unless the user has
    // seen that report since the last clear: a refresh, another alternative or a Monte Carlo run
    // must not repeat it, but a report held and then dropped with an exception was never seen.
    // `text` is asked only when the report is still due; an empty text tells nothing.
    void tell_once(Report kind, const std::function<std::string()>& text);
    // Every report that concerns active alternative a (0: none).
    void tell_reports(std::uint32_t a);
    void sumflows(Tnumvector& target, bool truncatedonly);
    // The rows the solve leaves out as empty (skip empty rows and columns), and the demands on
    // them listed in `Ttrans::dropped_demands` while the normal inverse stands on A without them.
    void markemptyrows(bool removeempty);
    void listemptyrowdemands();

    FactorCache m_factors;
    // The decomposition of the last pseudo-inverse that solved, of A with its columns multiplied
    // by m_pseudoscale (0-based): M = D times its generalised inverse. Kept while solved is 2,
    // for products with M and M^T where only the demanded columns of M are stored.
    std::unique_ptr<numerics::PseudoInverse> m_pseudo;
    std::vector<long double> m_pseudoscale;
    numerics::PseudoInverseAsked m_pseudoasked;   // what m_pseudo was made with
    std::vector<char> m_emptyrow;   // 1-based: the solve left this row out; empty when none
    std::vector<float> m_factorscale;   // the column factors m_factors was made with
    // The rows and columns of A (1-based) that the factors' rows and columns stand for; empty
    // when nothing was left out.
    std::vector<std::uint32_t> m_keptrows, m_keptcolumns;
    SolveFindings m_findings;
    bool m_usedfactors = false;   // the last normal inverse came from the sparse LU's factors
    std::array<bool, static_cast<std::size_t>(Report::count)> m_told{};   // seen since the last clear
    std::uint32_t m_calculation = 0;   // counts the clears: a report seen late marks only its own
};

extern Tresults* results;
