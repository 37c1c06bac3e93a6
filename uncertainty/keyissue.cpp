// uncertainty/keyissue.cpp
#include "uncertainty/keyissue.h"

#include "analysis/framerules.h"
#include "calc/derivatives.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "model/itemlabel.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "uncertainty/sensitivity.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

namespace {

// --- The rows of each level and grouping, as data ---------------------------------------------
//
// A recipe is a list of blocks; a block runs its lines once or once per row of A, column,
// environmental flow or selected category (the outer index), and a line runs once or once per
// non-zero term of an inner index: the rows of A in the column, the environmental flows in the
// column, the categories of the flow. Each run of a line gives at most one table row, its labels
// named by the line and its value the sum of the line's terms.

enum class Outer : std::uint8_t { once, row, column, flow, category };
enum class Inner : std::uint8_t { none, row, flow, category };
// A label: a fixed text, or the name of the loop's row, column, flow or category, or of the
// result's own flow k or category c.
enum class Name : std::uint8_t { text, row, column, flow, category, itemflow, itemcategory };
struct Label {
    Name name = Name::text;
    const char* text = "";
};
// A term set: the coefficients of one store, all of them, those of the outer index (the row or
// column of A; the flow or column of B; the flow or category of Q; the flow of T; the category
// of N and W) or the one of the outer and inner index.
enum class Store : std::uint8_t { A, B, Q, T, N, W };
enum class Scope : std::uint8_t { all, outer, cell };
struct Term {
    Store store;
    Scope scope;
};
struct Line {
    Inner inner = Inner::none;
    std::vector<Label> labels;
    std::vector<Term> terms;
};
struct Block {
    Outer outer = Outer::once;
    std::vector<Line> lines;
};
using Recipe = std::vector<Block>;

Label text(const char* t) { return {Name::text, t}; }
constexpr Label row{Name::row}, column{Name::column}, flow{Name::flow}, category{Name::category},
    itemflow{Name::itemflow}, itemcategory{Name::itemcategory};
constexpr Term Aall{Store::A, Scope::all}, Aouter{Store::A, Scope::outer}, Acell{Store::A, Scope::cell},
    Ball{Store::B, Scope::all}, Bouter{Store::B, Scope::outer}, Bcell{Store::B, Scope::cell},
    Qall{Store::Q, Scope::all}, Qouter{Store::Q, Scope::outer}, Qcell{Store::Q, Scope::cell},
    Tall{Store::T, Scope::all}, Touter{Store::T, Scope::outer}, Nall{Store::N, Scope::all},
    Nouter{Store::N, Scope::outer}, Wall{Store::W, Scope::all}, Wouter{Store::W, Scope::outer};

Recipe join(std::initializer_list<Recipe> parts)
{
    Recipe r;
    for (const Recipe& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Grouping: 0 neither box, 1 only the flows box, 2 only the processes box, 3 both.
int grouping(bool processes, bool flows) { return (flows ? 1 : 0) + (processes ? 2 : 0); }

const std::array<std::array<Recipe, 4>, 5>& recipes()
{
    static const std::array<std::array<Recipe, 4>, 5> table = [] {
        const Recipe neither3{{Outer::once,
                               {{Inner::none, {text("All economic flows"), text("All processes")}, {Aall}},
                                {Inner::none, {text("All environmental flows"), text("All processes")}, {Ball}},
                                {Inner::none, {text("All environmental flows"), text("All categories")}, {Qall}}}}};
        const Recipe proccat3{{Outer::column, {{Inner::none, {text("All flows"), column}, {Aouter, Bouter}}}},
                              {Outer::once, {{Inner::none, {text("All environmental flows"), itemcategory}, {Qall}}}}};
        const Recipe both3{{Outer::column,
                            {{Inner::row, {row, column}, {Acell}}, {Inner::flow, {flow, column}, {Bcell}}}},
                           {Outer::flow, {{Inner::none, {flow, itemcategory}, {Qouter}}}}};
        const Recipe rowsA{{Outer::row, {{Inner::none, {row, text("All processes")}, {Aouter}}}}};
        const Recipe total{{Outer::once, {{Inner::none, {text("All environmental flows"), text("Total")}, {Tall}}}}};
        const Recipe normalisation{{Outer::once, {{Inner::none, {text("Total"), text("Category")}, {Nall}}}}};
        std::array<std::array<Recipe, 4>, 5> t;
        t[0] = {Recipe{{Outer::once, {{Inner::none, {}, {Aall}}}}},
                Recipe{{Outer::row, {{Inner::none, {row}, {Aouter}}}}},
                Recipe{{Outer::column, {{Inner::none, {column}, {Aouter}}}}},
                Recipe{{Outer::column, {{Inner::row, {row, column}, {Acell}}}}}};
        t[1] = {Recipe{{Outer::once,
                        {{Inner::none, {text("All economic flows")}, {Aall}},
                         {Inner::none, {text("All environmental flows")}, {Ball}}}}},
                Recipe{{Outer::row, {{Inner::none, {row}, {Aouter}}}},
                       {Outer::once, {{Inner::none, {itemflow}, {Ball}}}}},
                Recipe{{Outer::column,
                        {{Inner::none, {text("All economic flows"), column}, {Aouter}},
                         {Inner::none, {text("All environmental flows"), column}, {Bouter}}}}},
                Recipe{{Outer::column, {{Inner::row, {row, column}, {Acell}}, {Inner::none, {itemflow, column}, {Bouter}}}}}};
        t[2] = {neither3,
                join({rowsA, {{Outer::flow, {{Inner::none, {flow, text("All processes/categories")}, {Bouter, Qouter}}}}}}),
                proccat3, both3};
        t[3] = {join({neither3, total, normalisation}),
                join({rowsA,
                      {{Outer::flow,
                        {{Inner::none, {flow, text("All processes/categories/total")}, {Bouter, Qouter, Touter}}}}},
                      normalisation}),
                join({proccat3, total, normalisation}),
                join({both3, {{Outer::flow, {{Inner::none, {flow, text("Total")}, {Touter}}}}}, normalisation})};
        t[4] = {Recipe{{Outer::once,
                        {{Inner::none, {text("All economic flows"), text("All processes")}, {Aall}},
                         {Inner::none, {text("All environmental flows"), text("All processes")}, {Ball}},
                         {Inner::none, {text("All environmental flows"), text("All categories")}, {Qall}},
                         {Inner::none, {text("All environmental flows"), text("Total")}, {Tall}},
                         {Inner::none, {text("Total"), text("All categories")}, {Nall}},
                         {Inner::none, {text("Weight"), text("All categories")}, {Wall}}}}},
                join({rowsA,
                      {{Outer::flow,
                        {{Inner::none, {flow, text("All processes/categories/total")}, {Bouter, Qouter, Touter}}}},
                       {Outer::once, {{Inner::none, {text("Total/weight"), text("All categories")}, {Nall, Wall}}}}}}),
                Recipe{{Outer::column, {{Inner::none, {text("All flows"), column}, {Aouter, Bouter}}}},
                       {Outer::category, {{Inner::none, {text("All environmental flows"), category}, {Qouter}}}},
                       {Outer::once, {{Inner::none, {text("All environmental flows"), text("Total")}, {Tall}}}},
                       {Outer::category,
                        {{Inner::none, {text("Total"), category}, {Nouter}},
                         {Inner::none, {text("Weight"), category}, {Wouter}}}}},
                Recipe{{Outer::column,
                        {{Inner::row, {row, column}, {Acell}}, {Inner::flow, {flow, column}, {Bcell}}}},
                       {Outer::flow, {{Inner::category, {flow, category}, {Qcell}}}},
                       {Outer::flow, {{Inner::none, {flow, text("Total")}, {Touter}}}},
                       {Outer::category, {{Inner::none, {text("Total"), category}, {Nouter}}}},
                       {Outer::category, {{Inner::none, {text("Weight"), category}, {Wouter}}}}}};
        return t;
    }();
    return table;
}

// --- The terms ---------------------------------------------------------------------------------

// One non-zero term of a matrix store: its outer index (column of A and B, flow of Q), its
// inner index (row of A, flow of B, category of Q) and t.
struct Cell {
    std::uint32_t outer = 0;
    std::uint32_t inner = 0;
    double t = 0;
};

// The terms of a matrix store, summed by its two indices and kept one by one in the order the
// inner loops visit them.
struct MatrixTerms {
    std::vector<double> byrow;      // by the row of the store (row of A, flow of B, category of Q)
    std::vector<double> bycolumn;   // by its column (column of A and B, flow of Q)
    double total = 0;
    std::vector<Cell> cells;        // by column, then row
    std::vector<std::size_t> first; // cells[first[c - 1] .. first[c]) belong to column c

    MatrixTerms(std::uint32_t rows, std::uint32_t columns) : byrow(rows, 0.0), bycolumn(columns, 0.0) {}

    void add(std::uint32_t row, std::uint32_t column, long double t)
    {
        if (t == 0 || row == 0 || column == 0 || row > byrow.size() || column > bycolumn.size()) return;
        const auto x = static_cast<double>(t);
        byrow[row - 1] += x;
        bycolumn[column - 1] += x;
        total += x;
        cells.push_back({column, row, x});
    }
    void finish()
    {
        std::sort(cells.begin(), cells.end(),
                  [](const Cell& a, const Cell& b) { return a.outer != b.outer ? a.outer < b.outer : a.inner < b.inner; });
        first.assign(bycolumn.size() + 1, 0);
        std::size_t k = 0;
        for (std::uint32_t c = 1; c <= bycolumn.size(); ++c) {
            while (k < cells.size() && cells[k].outer < c) ++k;
            first[c - 1] = k;
        }
        first[bycolumn.size()] = cells.size();
    }
};

struct VectorTerms {
    std::vector<double> t;
    double total = 0;
    explicit VectorTerms(std::uint32_t n) : t(n, 0.0) {}
    void add(std::uint32_t i, long double x)
    {
        if (x == 0 || i == 0 || i > t.size()) return;
        t[i - 1] += static_cast<double>(x);
        total += static_cast<double>(x);
    }
};

float at(const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length ? static_cast<float>(v.readelement(i)) : 0.0F; }

struct Terms {
    MatrixTerms A, B, Q;
    VectorTerms T, N, W;

    Terms(const Ttrans& t, std::uint32_t flows)
        : A(t.rows, t.columns), B(flows, t.columns), Q(t.categories, flows), T(flows), N(t.categories), W(t.categories)
    {
    }

    // The sum of a term set in a run of a line of a block over `outer` (index `index`).
    double value(Term term, Outer outer, std::uint32_t index, const Cell* cell) const
    {
        switch (term.store) {
        case Store::A: return pick(A, term.scope, outer == Outer::row, index, cell);
        case Store::B: return pick(B, term.scope, outer == Outer::flow, index, cell);
        case Store::Q: return pick(Q, term.scope, outer == Outer::category, index, cell);
        case Store::T: return term.scope == Scope::all ? T.total : T.t[index - 1];
        case Store::N: return term.scope == Scope::all ? N.total : N.t[index - 1];
        case Store::W: return term.scope == Scope::all ? W.total : W.t[index - 1];
        }
        return 0;
    }

private:
    // A line over rows of A reads the rows of A; over columns the columns of A and B; over
    // flows the rows of B and the columns of Q; over categories the rows of Q.
    static double pick(const MatrixTerms& m, Scope scope, bool byrow, std::uint32_t index, const Cell* cell)
    {
        switch (scope) {
        case Scope::all: return m.total;
        case Scope::cell: return cell != nullptr ? cell->t : 0.0;
        case Scope::outer: return byrow ? m.byrow[index - 1] : m.bycolumn[index - 1];
        }
        return 0;
    }
};

// The weights u of the result on the inventory (R = u . g); none on level 1.
std::vector<double> inventoryweights(const KeyIssueChoice& c)
{
    if (c.level == 1) return {};
    return flowweights({static_cast<std::uint8_t>(c.level), c.level == 5 ? 0U : c.item});
}

// The spreads of the data entries of A and B, each entry one parameter (calc/derivatives.h).
struct Spreads {
    const EntrySpread& technology;
    const EntrySpread& intervention;
};

// Every term of the level; false on Cancel. A data entry that feeds several coefficients (the
// outputs of a partitioned process) gives one term, shared out over its coefficients.
bool computeterms(const KeyIssueChoice& c, const Spreads& spreads, Terms& terms, CancelPoll& poll)
{
    const ResultChoice result{static_cast<std::uint8_t>(c.level), c.level == 5 ? 0U : c.item};
    const std::vector<double> lambda = resultadjoint(result);

    // dR/dA(i, j) = -lambda_i s_j and dR/dB(e, j) = u_e s_j: the shares of the entries times
    // lambda_i^2 or u_e^2.
    spreads.technology.shares(results->scaling, [&](std::uint32_t i, std::uint32_t j, double share) {
        if (i <= lambda.size()) terms.A.add(i, j, static_cast<long double>(lambda[i - 1]) * lambda[i - 1] * share);
    });
    terms.A.finish();
    if (poll.step()) return false;
    if (c.level >= 2) {
        const std::vector<double> u = inventoryweights(c);
        spreads.intervention.shares(results->scaling, [&](std::uint32_t e, std::uint32_t j, double share) {
            if (e <= u.size() && u[e - 1] != 0) terms.B.add(e, j, static_cast<long double>(u[e - 1]) * u[e - 1] * share);
        });
    }
    terms.B.finish();
    if (poll.step()) return false;

    // Q, T, N and W by the engine's derivatives; on level 5 only the categories whose
    // normalised result is not 0.
    otherparameterterms(
        result, [](std::uint32_t d) { return at(results->normalised, d) != 0; },
        [&](char kind, std::uint32_t i, std::uint32_t j, long double t) {
            switch (kind) {
            case 'Q': terms.Q.add(i, j, t); break;
            case 'T': terms.T.add(i, t); break;
            case 'N': terms.N.add(i, t); break;
            default: terms.W.add(i, t); break;
            }
        });
    terms.Q.finish();
    return !poll.step();
}

std::string labeltext(Label label, std::uint32_t outer, const Cell* cell, Inner inner, const KeyIssueChoice& c,
                      const ItemFactsSource& facts)
{
    // The index a label names: the inner loop's where it runs over that kind, else the outer one's.
    auto index = [&](Name name) -> std::uint32_t {
        const bool innermatch = (name == Name::row && inner == Inner::row) || (name == Name::flow && inner == Inner::flow) ||
                                (name == Name::category && inner == Inner::category);
        return innermatch && cell != nullptr ? cell->inner : outer;
    };
    switch (label.name) {
    case Name::text: return label.text;
    case Name::row: return trans->getrowdisplayname(index(Name::row));
    case Name::column: return trans->getcolumndisplayname(outer);
    case Name::flow: return facts('E', static_cast<std::int32_t>(index(Name::flow))).displayname;
    case Name::category: return trans->getcategorydisplayname(index(Name::category));
    case Name::itemflow: return facts('E', static_cast<std::int32_t>(c.item)).displayname;
    case Name::itemcategory: return trans->getcategorydisplayname(c.item);
    }
    return {};
}

std::uint32_t outercount(Outer outer, std::uint32_t flows)
{
    switch (outer) {
    case Outer::once: return 1;
    case Outer::row: return trans->rows;
    case Outer::column: return trans->columns;
    case Outer::flow: return flows;
    case Outer::category: return trans->categories;
    }
    return 0;
}

// The cells an inner loop visits in a run of its block: the terms of A or B in the column, of
// Q in the flow.
std::pair<const Cell*, const Cell*> innercells(const Terms& terms, Inner inner, std::uint32_t outer)
{
    const MatrixTerms* m = inner == Inner::row ? &terms.A : inner == Inner::flow ? &terms.B : &terms.Q;
    if (outer == 0 || outer >= m->first.size()) return {nullptr, nullptr};
    const Cell* base = m->cells.data();
    return {base + m->first[outer - 1], base + m->first[outer]};
}

// The rows of the recipe; false on Cancel.
bool addrows(const KeyIssueChoice& c, const Terms& terms, float variance, ContributionRows& rows,
             const ItemFactsSource& facts, CancelPoll& poll)
{
    const std::uint32_t flows = trans->input.environmentalflows;
    const Recipe& recipe = recipes()[static_cast<std::size_t>(c.level - 1)][static_cast<std::size_t>(grouping(c.processes, c.flows))];
    for (const Block& block : recipe) {
        const std::uint32_t n = outercount(block.outer, flows);
        for (std::uint32_t k = 1; k <= n; ++k) {
            if (poll.step()) return false;
            for (const Line& line : block.lines) {
                auto emit = [&](const Cell* cell) {
                    double sum = 0;
                    for (const Term term : line.terms) sum += terms.value(term, block.outer, k, cell);
                    const auto t = static_cast<float>(sum);
                    if (!rows.keeps(t, variance)) return;
                    std::vector<std::string> labels;
                    for (const Label label : line.labels)
                        labels.push_back(labeltext(label, k, cell, line.inner, c, facts));
                    rows.addrow(labels, t, variance);
                };
                if (line.inner == Inner::none) {
                    emit(nullptr);
                    continue;
                }
                const auto [begin, end] = innercells(terms, line.inner, k);
                for (const Cell* cell = begin; cell != end; ++cell) emit(cell);
            }
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> keyissuelabels(int level, bool processes, bool flows)
{
    switch (level) {
    case 1:
        if (processes && flows) return {"Economic flow", "Process"};
        if (processes) return {"Process"};
        if (flows) return {"Economic flow"};
        return {};
    case 2:
        if (processes) return {"Flow", "Process"};
        return {"Flow"};
    default: return {"Flow", "Process/Category"};
    }
}

std::string keyissueunit(int level, std::uint32_t item)
{
    switch (level) {
    case 1: return item >= 1 && item <= trans->columns ? results->getscalingunitname(item) : std::string();
    case 2: return results->getinventoryunitname(item);
    case 3: return item >= 1 && item <= trans->categories ? results->getcharacterisationunitname(item) : std::string();
    case 4: return Tresults::getnormalisationunitname(item);
    default: return Tresults::getweightingunitname(1);
    }
}

namespace {

std::vector<std::string> headingsof(const KeyIssueChoice& c, const std::string& unit)
{
    std::vector<std::string> h = keyissuelabels(c.level, c.processes, c.flows);
    h.push_back("Variance (" + unit + "^2)");
    h.emplace_back("%");
    return h;
}

void setwidths(GridData& grid, int labelcolumns)
{
    for (int col = 0; col < grid.ColCount(); ++col) grid.setcolwidth(col, col < labelcolumns ? 200 : 64);
}

}  // namespace

GridData keyissueheadings(const KeyIssueChoice& choice, const std::string& unit)
{
    const std::vector<std::string> h = headingsof(choice, unit);
    GridData grid(static_cast<int>(h.size()), 1);
    for (std::size_t col = 0; col < h.size(); ++col) grid.Cells[static_cast<int>(col)][0] = h[col];
    setwidths(grid, static_cast<int>(h.size()) - 2);
    return grid;
}

KeyIssueTable calculatekeyissues(const KeyIssueChoice& choice, const ItemFactsSource& facts)
{
    KeyIssueTable table;
    if (!solvewithprogress(choice.alternative)) {
        table.end = KeyIssueEnd::nosolution;
        table.grid = keyissueheadings(choice, keyissueunit(choice.level, choice.item));
        return table;
    }
    // An entry no run can draw has no variance either: judged for the result, as the uncertainty
    // analysis judges it.
    const std::vector<UndrawableEntry> undrawable = undrawableentries(
        static_cast<std::uint8_t>(choice.level), {choice.alternative}, choice.level == 5 ? 1 : choice.item);
    if (!stoppedalternatives(undrawable).empty())
        throw EInvalidArgument(undrawabletext(undrawable, choice.alternative, "The key issue analysis cannot take "));
    const std::string unit = keyissueunit(choice.level, choice.item);
    table.grid = keyissueheadings(choice, unit);
    Ttrans& t = *trans;
    ProgressTask progress("Constructing technology matrix");
    if (!t.technologybuilt) t.buildtechnologymatrix();
    progress->setmessage("Constructing intervention matrix");
    if (!t.interventionbuilt) t.buildinterventionmatrix();
    // The spreads of A and B by data entry, in place of their variance stores (which hold one
    // variance per coefficient).
    progress->setmessage("Constructing sd technology matrix");
    const EntrySpread technology(EntrySpread::Matrix::technology);
    progress->setmessage("Constructing sd intervention matrix");
    const EntrySpread intervention(EntrySpread::Matrix::intervention);
    const Spreads spreads{technology, intervention};
    progress->setmessage("Constructing sd characterisation matrix");
    if (!t.characterisationvariancebuilt) t.buildcharacterisationvariance();
    progress->setmessage("Constructing sd total vector");
    if (!t.totalsvariancebuilt) t.buildtotalsvariance();
    if (!t.normalisationvariancebuilt) t.buildnormalisationvariance();
    if (!t.weightsvariancebuilt) t.buildweightsvariance();

    progress->setmessage("Calculating variance");
    progress->showcancel();
    CancelPoll poll(*progress);
    const std::uint32_t flows = t.input.environmentalflows;
    Terms terms(t, flows);
    if (!computeterms(choice, spreads, terms, poll)) {
        table.end = KeyIssueEnd::cancelled;
        return table;
    }
    const auto variance = static_cast<float>(terms.A.total + terms.B.total + terms.Q.total + terms.T.total +
                                             terms.N.total + terms.W.total);
    table.variance = variance;

    progress->setmessage("Calculating key issues");
    std::uint64_t steps = 0;
    for (const Block& block : recipes()[static_cast<std::size_t>(choice.level - 1)][static_cast<std::size_t>(grouping(choice.processes, choice.flows))])
        steps += outercount(block.outer, flows);
    progress->startsteps(static_cast<std::uint32_t>(std::min<std::uint64_t>(steps, UINT32_MAX)));
    const std::vector<std::string> h = headingsof(choice, unit);
    const int labelcolumns = static_cast<int>(h.size()) - 2;
    ContributionRows rows(h, labelcolumns, choice.limit);
    rows.sortbypercent();
    if (!addrows(choice, terms, variance, rows, facts, poll)) {
        table.end = KeyIssueEnd::cancelled;
        return table;
    }
    table.grid = rows.finish(false);
    setwidths(table.grid, labelcolumns);
    table.datarows = rows.datarows();
    progress.finish();
    return table;
}

KeyIssueChart keyissuechart(const GridData& table)
{
    KeyIssueChart chart;
    const int last = table.ColCount() - 1;
    if (table.RowCount() < 3 || last < 0) return chart;
    const int closing = table.RowCount() - 1;
    for (int r = 1; r < closing; ++r) {
        chart.values.push_back(strtonum(table.Cells[last][r]));
        chart.labels.push_back(itemlabelprefix(table.Cells[0][r]));
    }
    const long kept = std::strtol(table.Cells[last][closing].c_str(), nullptr, 10);
    if (kept < 100) {
        chart.values.push_back(static_cast<float>(100 - kept));
        chart.labels.emplace_back("other");
    }
    return chart;
}
