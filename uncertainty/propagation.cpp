// uncertainty/propagation.cpp
#include "uncertainty/propagation.h"

#include "calc/derivatives.h"
#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "model/itemlabel.h"
#include "model/projectdata.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "uncertainty/detail/keptfactors.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Processor seconds of the whole process: the time per run means work done, not waiting.
double cpuseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Result vectors and matrices leave out trailing zeros: what lies beyond reads 0.
float element(const Tnumvector& v, std::uint32_t i)
{
    return i >= 1 && i <= v.length ? static_cast<float>(v.readelement(i)) : 0.0F;
}

float entry(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i >= 1 && j >= 1 && i <= m.usedrows && j <= m.usedcolumns ? static_cast<float>(m.getelement(i, j)) : 0.0F;
}

float runvalue(const Tuncertainresults& run, int level, std::uint32_t item)
{
    switch (level) {
    case 1: return element(run.scaling, item);
    case 2: return element(run.inventory, item);
    case 3: return element(run.characterised, item);
    case 4: return element(run.normalised, item);
    default: return run.weightedindex;
    }
}

float runvalue(const Talluncertainresults& run, int level, std::uint32_t item, std::uint32_t a)
{
    switch (level) {
    case 1: return entry(run.scaling, item, a);
    case 2: return entry(run.inventory, item, a);
    case 3: return entry(run.characterised, item, a);
    case 4: return entry(run.normalised, item, a);
    default: return element(run.weightedindex, a);
    }
}

// Every active alternative's demand in its column of the sampled system's demands; the final
// demand of `trans` stays that of the alternative `results` has solved.
void filldemands(Tnummatrix& demands)
{
    Tnumvector f;
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) {
        trans->demandof(a, f);
        for (std::uint32_t r = 1; r <= f.length && r <= demands.usedrows; ++r)
            if (f.isnonzero(r)) demands.setelement(r, a, f.readelement(r));
    }
}

// The first-order variance of the results of the solved alternative: var(R) = sum_k
// lambda_k^2 uA_k + sum_e w_e^2 uB_e + the terms of Q, T, N and W, with lambda = A^-T c (c the
// weights of R on the scaling factors, by transposed solves with the kept factors), w the
// weights of R on the inventory and uA, uB the spreads of the rows of A and B by data entry
// (calc/derivatives.h). Sums in double precision.
class FirstOrder {
public:
    FirstOrder(EntrySpread& technology, EntrySpread& intervention) : m_technology(technology), m_intervention(intervention) {}

    // The spreads at the scaling factors of the alternative solved now.
    void solved()
    {
        m_uA = m_technology.rows(results->scaling);
        m_uB = m_intervention.rows(results->scaling);
    }

    // lambda of a result: a system quantity, the same for every alternative.
    std::vector<double> adjoint(ResultChoice result)
    {
        if (m_technology.empty()) return {};
        const Ttrans& t = *trans;
        std::vector<double> w(t.columns, 0.0);
        bool any = false;
        if (result.level == 1) {
            if (result.index >= 1 && result.index <= t.columns) w[result.index - 1] = 1;
            any = true;
        } else {
            for (const auto& [e, u] : inventoryweights(result)) {
                if (e > t.interventionmatrix.usedrows) continue;
                t.interventionmatrix.forEachInRow(e, [&, u = u](std::uint32_t, std::uint32_t j, long double b) {
                    if (j <= t.columns && b != 0) {
                        w[j - 1] += u * static_cast<double>(b);
                        any = true;
                    }
                });
            }
        }
        std::vector<double> lambda(t.rows, 0.0);
        if (!any) return lambda;
        if (m_factors.solve(w, lambda, true)) return lambda;
        return resultadjoint(result);
    }

    // var(R) with lambda from adjoint() for the same result.
    float variance(ResultChoice result, const std::vector<double>& lambda) const
    {
        // A normalised result of a category without normalisation value is 0 by definition.
        if (result.level == 4 && element(results->normalisationvalues, result.index) == 0) return 0;
        double sum = 0;
        for (std::size_t k = 0; k < lambda.size() && k < m_uA.size(); ++k) sum += lambda[k] * lambda[k] * m_uA[k];
        if (result.level >= 2)
            for (const auto& [e, u] : inventoryweights(result))
                if (e <= m_uB.size()) sum += u * u * m_uB[e - 1];
        otherparameterterms(
            result, [](std::uint32_t c) { return element(results->normalisationvalues, c) != 0; },
            [&sum](char, std::uint32_t, std::uint32_t, long double t) { sum += static_cast<double>(t); });
        return static_cast<float>(std::max(sum, 0.0));
    }

private:
    // The weights of the result on the inventory that are not 0, by environmental flow: one
    // flow's own on level 2 (a table of every flow asks for each).
    static std::vector<std::pair<std::uint32_t, double>> inventoryweights(ResultChoice result)
    {
        if (result.level == 2) return {{result.index, 1.0}};
        std::vector<std::pair<std::uint32_t, double>> nonzero;
        const std::vector<double> u = flowweights(result);
        for (std::uint32_t e = 1; e <= u.size(); ++e)
            if (u[e - 1] != 0) nonzero.emplace_back(e, u[e - 1]);
        return nonzero;
    }

    EntrySpread& m_technology;
    EntrySpread& m_intervention;
    std::vector<double> m_uA, m_uB;
    uncertainty::detail::KeptFactors m_factors;
};

ResultChoice resultof(int level, std::uint32_t item)
{
    return {static_cast<std::uint8_t>(level), level == 5 ? 0U : item};
}

// "[A2], [A5] and 3 more alternatives": five named, then the count of the others, or all six
// (never "1 more").
std::string labelsnamed(const std::vector<std::string>& labels, const char* more)
{
    const std::size_t shown = labels.size() == 6 ? 6 : 5;
    std::string text;
    for (std::size_t k = 0; k < labels.size() && k < shown; ++k) {
        if (k > 0) text += k + 1 == labels.size() ? " and " : ", ";
        text += labels[k];
    }
    if (labels.size() > shown) text += " and " + std::to_string(labels.size() - shown) + " more " + more;
    return text;
}

// The columns of a table that an entry no run can draw stops, named: the alternatives (all
// alternatives at once), else the items of the level.
std::string columnsnamed(const UncertaintyView& view, const std::vector<std::uint32_t>& columns)
{
    std::vector<std::string> labels;
    for (const std::uint32_t c : columns) {
        if (view.alternative == 0) labels.push_back(trans->getalternativelabel(c));
        else if (view.level == 1) labels.push_back(trans->getcolumnlabel(c));
        else if (view.level == 2) labels.push_back(makeitemlabel(Titemlabel{'E', static_cast<std::int32_t>(c), ' '}));
        else labels.push_back(trans->getcategorylabel(c));
    }
    return labelsnamed(labels, view.alternative == 0 ? "alternatives" : "items");
}

// The entries no run can draw, judged for the view's results: its item (or every item of the
// level, with one alternative) of its alternative (every active one for all alternatives). What
// one reaches is stopped: the alternatives it reaches of all at once, or the items of one
// alternative. A result shown alone that one reaches is refused in `who`'s words ("Monte Carlo
// runs cannot draw "), and so are all columns when it reaches each; otherwise the stopped columns
// are returned, with the words for the window. `any`: some entry cannot be drawn, whether it
// stops anything or not.
StoppedColumns judgeundrawable(const UncertaintyView& view, const std::string& who, bool& any)
{
    std::vector<std::uint32_t> asked;
    if (view.alternative != 0) asked.push_back(view.alternative);
    for (std::uint32_t a = 1; view.alternative == 0 && a <= trans->activealternatives; ++a) asked.push_back(a);
    const std::uint32_t item = view.level == 5 ? 1 : view.item();
    const std::vector<UndrawableEntry> undrawable = undrawableentries(static_cast<std::uint8_t>(view.level), asked, item);
    any = !undrawable.empty();
    StoppedColumns stopped;
    std::size_t columns = asked.size();
    if (view.alternative == 0) {
        stopped.columns = stoppedalternatives(undrawable);
    } else {
        for (const UndrawableEntry& e : undrawable)
            if (!e.alternatives.empty()) stopped.columns.insert(stopped.columns.end(), e.items.begin(), e.items.end());
        std::sort(stopped.columns.begin(), stopped.columns.end());
        stopped.columns.erase(std::unique(stopped.columns.begin(), stopped.columns.end()), stopped.columns.end());
        columns = item != 0 ? 1 : levelitemcount(view.level);
    }
    if (stopped.columns.empty()) return stopped;
    if (stopped.columns.size() >= columns) throw EInvalidArgument(undrawabletext(undrawable, view.alternative, who));
    stopped.note = "Nothing for " + columnsnamed(view, stopped.columns) + ": " + undrawabletext(undrawable, view.alternative, who);
    return stopped;
}

}  // namespace

float levelbaseline(int level, std::uint32_t item)
{
    switch (level) {
    case 1: return element(results->scaling, item);
    case 2: return element(results->inventory, item);
    case 3: return element(results->characterised, item);
    case 4: return element(results->normalised, item);
    default: return results->weightedindexvector.length >= 1 ? element(results->weightedindexvector, 1) : results->weightedindex;
    }
}

std::uint32_t levelitemcount(int level)
{
    switch (level) {
    case 1: return trans->columns;
    case 2: return trans->input.environmentalflows;
    case 3:
    case 4: return trans->categories;
    default: return 1;
    }
}

PropagationEnd drawruns(const UncertaintyView& view, RunStore& store)
{
    store.clear();
    if (layoutof(view.alternative, view.item()) == UncertaintyLayout::none) return PropagationEnd::done;
    if (view.level < 1 || view.level > 5 || view.runs == 0) throw EInvalidArgument();
    if (!solvewithprogress(view.alternative)) return PropagationEnd::nosolution;
    checkrunsystem(SystemRuns::montecarlo);
    bool undrawable = false;
    StoppedColumns stopped = judgeundrawable(view, "Monte Carlo runs cannot draw ", undrawable);
    const bool all = view.alternative == 0;
    const std::uint32_t columns = all ? trans->activealternatives : levelitemcount(view.level);
    const auto level = static_cast<std::uint8_t>(view.level);
    store.reset(view.runs, columns);
    store.stopped = std::move(stopped);
    std::vector<float> values(columns);

    ProgressTask progress("Running Monte Carlo trials");
    progress->startsteps(view.runs);
    progress->showcancel();
    const double start = cpuseconds();
    const OwnedGlobal<Tuncertaintrans> sampled(uncertaintrans);
    // What cannot be drawn reaches none of the results the runs keep.
    if (undrawable) uncertaintrans->holdundrawable();
    // One draw after another; `take` stores the values of a solved draw.
    auto runall = [&](auto&& run, auto&& take) {
        for (std::uint32_t r = 1; r <= view.runs; ++r) {
            if (progress->cancelled()) return false;
            progress->step();
            if (run()) {
                take();
                store.addrun(values);
            } else {
                store.addfailed();
            }
        }
        return true;
    };
    bool complete = false;
    if (all) {
        filldemands(uncertaintrans->demands);
        const OwnedGlobal<Talluncertainresults> runs(alluncertainresults);
        complete = runall([&] { return runs->montecarlorun(level); },
                          [&] {
                              for (std::uint32_t a = 1; a <= columns; ++a)
                                  values[a - 1] = runvalue(*runs, view.level, view.item(), a);
                              if (runs->crossed) store.addcrossed();
                          });
    } else {
        const OwnedGlobal<Tuncertainresults> runs(uncertainresults);
        complete = runall([&] { return runs->montecarlorun(view.alternative, level); },
                          [&] {
                              for (std::uint32_t c = 1; c <= columns; ++c) values[c - 1] = runvalue(*runs, view.level, c);
                              if (runs->crossed) store.addcrossed();
                          });
    }
    if (!complete) {
        store.clear();
        return PropagationEnd::cancelled;
    }
    results->montecarlotime = static_cast<float>((cpuseconds() - start) / view.runs);
    progress.finish();
    return PropagationEnd::done;
}

namespace {

PropagationEnd firstorderfigures(const UncertaintyView& view, FirstOrderResult& result)
{
    result = {};
    const std::uint32_t k = view.item();
    if (view.level < 1 || view.level > 5 || layoutof(view.alternative, k) == UncertaintyLayout::none)
        return PropagationEnd::done;
    if (!solvewithprogress(view.alternative)) return PropagationEnd::nosolution;
    const std::uint32_t items = levelitemcount(view.level);
    if (k > items) throw ERangeError();
    // An entry the runs cannot draw has no variance either: judged alike, it stops the same.
    bool undrawable = false;   // an entry reaching no result adds nothing to a variance
    StoppedColumns stopped = judgeundrawable(view, "The first-order expansion cannot take ", undrawable);

    // A report of the solves (a demand that drops out) comes after the progress window.
    const HeldReports held;
    ProgressTask progress("Constructing sd technology matrix");
    EntrySpread technology(EntrySpread::Matrix::technology);
    progress->setmessage("Constructing sd intervention matrix");
    if (!trans->interventionbuilt) trans->buildinterventionmatrix();
    EntrySpread intervention(EntrySpread::Matrix::intervention);
    progress->setmessage("Constructing sd characterisation matrix");
    if (!trans->characterisationvariancebuilt) trans->buildcharacterisationvariance();
    progress->setmessage("Constructing sd total vector");
    if (!trans->totalsvariancebuilt) trans->buildtotalsvariance();
    if (!trans->normalisationvariancebuilt) trans->buildnormalisationvariance();
    if (!trans->weightsvariancebuilt) trans->buildweightsvariance();
    progress->setmessage("Calculating uncertainties");
    progress->showcancel();
    FirstOrder terms(technology, intervention);

    if (view.alternative != 0) {
        // One alternative: a column per item of the level (only the chosen one's filled).
        const std::uint32_t first = k == 0 ? 1 : k;
        const std::uint32_t last = k == 0 ? items : k;
        result.baseline.assign(items, 0.0F);
        result.variance.assign(items, 0.0F);
        result.stopped = std::move(stopped);
        terms.solved();
        progress->startsteps(last - first + 1);
        for (std::uint32_t c = first; c <= last; ++c) {
            if (progress->cancelled()) {
                result = {};
                return PropagationEnd::cancelled;
            }
            progress->step();
            const ResultChoice r = resultof(view.level, c);
            result.baseline[c - 1] = levelbaseline(view.level, c);
            if (!result.stopped.has(c)) result.variance[c - 1] = terms.variance(r, terms.adjoint(r));
        }
    } else {
        // All alternatives, one item: lambda belongs to the system, not to an alternative.
        const std::uint32_t n = trans->activealternatives;
        result.baseline.assign(n, 0.0F);
        result.variance.assign(n, 0.0F);
        result.stopped = std::move(stopped);
        const ResultChoice r = resultof(view.level, k);
        std::vector<double> lambda;
        progress->startsteps(n);
        for (std::uint32_t a = 1; a <= n; ++a) {
            if (progress->cancelled()) {
                result = {};
                return PropagationEnd::cancelled;
            }
            progress->step();
            results->solve(a);
            if (results->solved == 0) {
                result = {};
                return PropagationEnd::nosolution;
            }
            terms.solved();
            if (a == 1) lambda = terms.adjoint(r);
            result.baseline[a - 1] = levelbaseline(view.level, k);
            if (!result.stopped.has(a)) result.variance[a - 1] = terms.variance(r, lambda);
        }
    }
    progress.finish();
    return PropagationEnd::done;
}

}  // namespace

PropagationEnd firstorder(const UncertaintyView& view, FirstOrderResult& result)
{
    try {
        return firstorderfigures(view, result);
    } catch (const std::bad_alloc&) {
    } catch (const EOutOfMemory&) {
    }
    // What the work held went with the exception; the solve's results and the project stand.
    result = {};
    return PropagationEnd::outofmemory;
}

std::string firstordermemorytext(std::uint32_t rows, std::uint32_t columns)
{
    return "There is not enough memory for the first-order figures: they factorise the technology matrix (" +
           std::to_string(rows) + " x " + std::to_string(columns) +
           ") once more for the derivatives of the results. Nothing is calculated and the project is as it was; "
           "close other programs and calculate again.";
}

// --- The Matrices tab -------------------------------------------------------------------------

namespace {

const Tnummatrix& enginematrix(InputMatrix matrix)
{
    switch (matrix) {
    case InputMatrix::technology: return trans->technologymatrix;
    case InputMatrix::intervention: return trans->interventionmatrix;
    default: return trans->characterisationmatrix;
    }
}

const Tnummatrix& enginevariance(InputMatrix matrix)
{
    switch (matrix) {
    case InputMatrix::technology: return trans->technologyvariance;
    case InputMatrix::intervention: return trans->interventionvariance;
    default: return trans->characterisationvariance;
    }
}

// The matrix and its variance store built, each unless its done flag says it is current.
void buildinput(InputMatrix matrix)
{
    switch (matrix) {
    case InputMatrix::technology:
        if (!trans->technologybuilt) trans->buildtechnologymatrix();
        if (!trans->technologyvariancebuilt) trans->buildtechnologyvariance();
        break;
    case InputMatrix::intervention:
        if (!trans->interventionbuilt) trans->buildinterventionmatrix();
        if (!trans->interventionvariancebuilt) trans->buildinterventionvariance();
        break;
    default:
        if (!trans->characterisationbuilt) trans->buildcharacterisationmatrix();
        if (!trans->characterisationvariancebuilt) trans->buildcharacterisationvariance();
        break;
    }
}

// The sums of one coefficient over the draws, as deviations from its value in the matrix.
struct Deviations {
    double value = 0;     // the coefficient in the engine's matrix
    double sum = 0;       // of x - value over the draws that hold it
    double squares = 0;
    std::uint32_t drawn = 0;   // draws that hold it; the others hold 0 there
};

void sizeto(Tnummatrix& m, const Tnummatrix& like)
{
    m = Tnummatrix();
    m.setstorageform(2);
    m.setcapacity(like.rows, like.columns);
    m.setsize(like.usedrows, like.usedcolumns);
}

}  // namespace

PropagationEnd inputmatrixstatistics(InputMatrix matrix, bool sampling, std::uint32_t runs, InputMatrixStatistics& out)
{
    out = InputMatrixStatistics{};
    out.matrix = matrix;
    if (matrix == InputMatrix::totals) return PropagationEnd::done;
    if (!trans->dimensioned || !trans->technologybuilt) {
        if (!solvewithprogress(0)) return PropagationEnd::nosolution;
    }
    buildinput(matrix);
    if (!sampling) return PropagationEnd::done;
    if (runs < 2) throw EInvalidArgument();

    ProgressTask progress("Running Monte Carlo trials");
    progress->startsteps(runs);
    progress->showcancel();
    const OwnedGlobal<Tuncertaintrans> sampled(uncertaintrans);
    const Tnummatrix& base = enginematrix(matrix);
    const Tnummatrix* draw = &uncertaintrans->technologymatrix;
    if (matrix == InputMatrix::intervention) draw = &uncertaintrans->interventionmatrix;
    if (matrix == InputMatrix::characterisation) draw = &uncertaintrans->characterisationmatrix;
    std::unordered_map<std::uint64_t, Deviations> sums;
    sums.reserve(base.countnonzero() + 1);
    auto key = [](std::uint32_t i, std::uint32_t j) { return (std::uint64_t{i} << 32) | j; };
    for (std::uint32_t r = 1; r <= runs; ++r) {
        if (progress->cancelled()) return PropagationEnd::cancelled;
        progress->step();
        switch (matrix) {
        case InputMatrix::technology: uncertaintrans->sampletechnologymatrix(); break;
        case InputMatrix::intervention: uncertaintrans->sampleinterventionmatrix(); break;
        default: uncertaintrans->samplecharacterisationmatrix(); break;
        }
        draw->forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) {
            auto [it, fresh] = sums.try_emplace(key(i, j));
            Deviations& d = it->second;
            if (fresh) d.value = entry(base, i, j);
            const double dx = static_cast<double>(x) - d.value;
            d.sum += dx;
            d.squares += dx * dx;
            ++d.drawn;
        });
    }
    // The positions the engine's matrix holds but no draw did still have a mean (0).
    base.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        auto [it, fresh] = sums.try_emplace(key(i, j));
        if (fresh) it->second.value = static_cast<double>(v);
    });
    sizeto(out.mean, base);
    sizeto(out.variance, base);
    const double n = runs;
    for (const auto& [position, d] : sums) {
        const auto i = static_cast<std::uint32_t>(position >> 32);
        const auto j = static_cast<std::uint32_t>(position & 0xffffffffU);
        if (i > out.mean.usedrows || j > out.mean.usedcolumns) continue;
        // A draw without the position held 0 there: a deviation of -value.
        const double absent = n - d.drawn;
        const double sum = d.sum - absent * d.value;
        const double squares = d.squares + absent * d.value * d.value;
        const double mean = d.value + sum / n;
        const double variance = std::max((squares - sum * sum / n) / (n - 1), 0.0);
        if (mean != 0) out.mean.setelement(i, j, mean);
        if (variance != 0) out.variance.setelement(i, j, variance);
    }
    out.sampled = true;
    out.runs = runs;
    progress.finish();
    return PropagationEnd::done;
}

MatrixTable inputmatrixtable(InputMatrix matrix, InputValues values, const InputMatrixStatistics* statistics,
                             const ItemFactsSource& facts)
{
    MatrixTable table;
    if (matrix == InputMatrix::totals) {
        table.cell = [](int, int) { return std::string(); };
        return table;
    }
    const bool flowsasrows = matrix != InputMatrix::technology;
    const std::uint32_t rows = flowsasrows ? trans->input.environmentalflows : trans->rows;
    const std::uint32_t cols = matrix == InputMatrix::characterisation ? trans->categories : trans->columns;
    table.rows = static_cast<int>(rows) + 1;
    table.cols = static_cast<int>(cols) + 1;
    const Tnummatrix* shown = nullptr;
    if (statistics != nullptr && statistics->matrix == matrix) {
        if (values == InputValues::baseline || (values == InputValues::mean && !statistics->sampled)) {
            shown = &enginematrix(matrix);
        } else if (values == InputValues::mean) {
            shown = &statistics->mean;
        } else {
            shown = statistics->sampled ? &statistics->variance : &enginevariance(matrix);
        }
    }
    const bool transposed = matrix == InputMatrix::characterisation;
    table.cell = [=](int col, int row) -> std::string {
        const auto c = static_cast<std::uint32_t>(col);
        const auto r = static_cast<std::uint32_t>(row);
        if (row == 0 && col == 0) return {};
        if (row == 0)
            return matrix == InputMatrix::characterisation ? trans->getcategorylabel(c) : trans->getcolumnlabel(c);
        if (col == 0) return flowsasrows ? facts('E', static_cast<std::int32_t>(r)).label : trans->getrowlabel(r);
        if (shown == nullptr) return {};
        return extendedtostr(transposed ? entry(*shown, c, r) : entry(*shown, r, c));
    };
    return table;
}
