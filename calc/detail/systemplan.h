// calc/detail/systemplan.h: the system matrices of `trans` written as sums over the project's
// data entries, worked out once per analysis. Each matrix is a fixed pattern of slots in
// compressed-column order; every data entry (with its distribution) adds its value times a
// coefficient (exchange rate, partition factor, -1 in the industry block) to one slot or, in a
// partitioned process, to one slot per output. A Monte Carlo draw, a variance or the plain
// values then fill the same pattern without walking the project again, and the sparse LU can
// reuse its analysis of that pattern from run to run.
#pragma once

#include "calc/trans.h"
#include "numerics/detail/sparselu.h"
#include "numerics/random.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace calc::detail {

// One data entry: its distribution code, dispersion and value, and the range of its terms.
struct PlanEntry {
    std::uint32_t kind = 0;
    float a = 0;
    float b = 0;
    std::uint32_t firstterm = 0;
    std::uint32_t terms = 0;
};

struct PlanTerm {
    std::uint32_t slot = 0;
    double coefficient = 0;
};

class SystemPlan {
public:
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    // The slots; `pattern.values` holds what a slot is without any entry (1 on the diagonal of
    // the industry block, else 0).
    numerics::detail::CscMatrix pattern;
    std::vector<std::uint32_t> slotcolumn;   // 0-based column of each slot
    std::vector<PlanEntry> entries;
    std::vector<PlanTerm> terms;

    // values := the slots with each entry replaced by value(entry).
    template <class F>
    void evaluate(std::vector<double>& values, F&& value) const
    {
        values = pattern.values;
        for (const PlanEntry& e : entries) {
            const double x = value(e);
            if (x == 0) continue;
            for (std::uint32_t t = e.firstterm; t < e.firstterm + e.terms; ++t)
                values[terms[t].slot] += x * terms[t].coefficient;
        }
    }
    // values := the slots with every entry drawn from its distribution (drawvalue of
    // numerics/random.h, entry by entry in order). The entries are made ready for drawing at
    // the first draw and kept.
    void draw(std::vector<double>& values) const;
    // The variance of every slot: independent entries, each scaled by the square of its
    // coefficient (a variance scales with the square of a factor, not with the factor).
    void variance(std::vector<double>& values) const;
    // m := rows x columns with the non-zero values; a zero is not stored.
    void store(const std::vector<double>& values, Tnummatrix& m) const;
    // y := M x for the slot values given.
    void multiply(const std::vector<double>& values, std::span<const double> x, std::span<double> y) const;
    // The slot of (row, column), 1-based; -1 where A, B or Q has no coefficient.
    std::int64_t slot(std::uint32_t row, std::uint32_t column) const;
    // The one-column plans (totals, weights, normalisation values) as a vector of rows.
    std::vector<double> column(const std::vector<double>& values) const;
    // The first entry whose distribution cannot be drawn (draw raises for it: a negative or
    // undefined dispersion), -1 when every one can; and all of them, in order.
    std::int64_t refusedentry() const;
    std::vector<std::uint32_t> refusedentries() const;
    // From now on draw gives each entry it cannot draw its value: for an analysis in which that
    // entry reaches none of the results asked.
    void holdrefused() const;

private:
    void prepare() const;

    mutable std::vector<Tpreparedvalue> m_prepared;
    mutable std::vector<float> m_drawn;
    mutable bool m_direct = false;   // see draw
};

// The first n elements of v in double precision (0 beyond its length).
std::vector<double> densevector(const Tnumvector& v, std::uint32_t n);
// target := values, sized to them; a zero is not stored.
void storevector(Tnumvector& target, const std::vector<double>& values);

// The plans of A, B, Q and of the vectors T (totals), W (weights) and the family's own
// normalisation values; trans must be dimensioned (and its partition factors current).
SystemPlan plantechnology(const Ttrans& t);
SystemPlan planintervention(const Ttrans& t);
SystemPlan plancharacterisation(const Ttrans& t);
SystemPlan plantotals(const Ttrans& t);
SystemPlan planweights(const Ttrans& t);
SystemPlan plannormalisationvalues(const Ttrans& t);

// The five levels of one run in double precision; N and n per selected category.
struct LevelVectors {
    std::vector<double> s, g, h, N, n;
    float w = 0;   // summed in single precision, as the deterministic weighted index is
};

// Whether a run leaves out the empty rows and columns of A, as the solve of `results` does:
// skip-empty "Always", or "When necessary" where A has an empty row or column.
bool runsremoveempty(const Ttrans& t);

// The system of one run: the plans of A, B, Q, T, W and the family's normalisation values
// with the values of the run in them, and the sparse LU of A, whose analysis of the pattern is
// kept from run to run. Solves follow the project's solution options: LU on a square system
// goes to the sparse LU; the other methods go through the library's solve driver.
class RunSystem {
public:
    SystemPlan a, b, q, totals, weights, familyvalues;
    std::vector<double> avalues, bvalues, qvalues, tvalues, wvalues, nvalues;
    bool totalset = false;   // normalisation by Q T, else by the family's own values

    // Plans and plain values from trans (dimensioned, A built).
    explicit RunSystem(const Ttrans& t);
    RunSystem(const RunSystem&) = delete;
    RunSystem& operator=(const RunSystem&) = delete;

    // s := A^-1 f for the current A values (columns of F at once: f is rows x count, column by
    // column). False when A cannot be solved or a solution is not finite; no exception for a
    // singular A.
    bool solve(std::span<const double> f, std::span<double> s, std::uint32_t count = 1);
    // The same for the plain A (the values of trans), whatever was drawn: the baseline a run is
    // held against.
    bool solveplain(std::span<const double> f, std::span<double> s, std::uint32_t count = 1);
    // A^-1 e_k into u for the plain A, by its kept factors; false without them (another
    // solution method, a singular A).
    bool solveunit(std::uint32_t k, std::span<double> u);
    // The A values changed (a draw): the next solve refines on the factors of the plain A and,
    // where that does not converge fast, factorises the new values on the kept analysis.
    void changedtechnology() noexcept
    {
        m_changed = true;
        m_runfactored = false;
    }
    // g, h, N, n and w from v.s, for levels 2..level.
    void levels(std::uint8_t level, LevelVectors& v) const;

private:
    bool factorise(numerics::detail::SparseLu& lu, const std::vector<double>& values);
    bool plainfactors();
    bool refine(std::span<const double> f, std::span<double> s) const;

    bool m_sparse = true;   // LU asked on a square system
    bool m_removeempty = false;
    std::vector<char> m_emptyrow;   // 0-based: a row of the plain A left out as empty; empty when none is
    std::vector<double> m_plain;   // A as trans has it
    bool m_changed = false;
    int m_plainstate = -1;   // factors of the plain A: -1 not made yet, 0 singular, 1 made
    bool m_runfactored = false;
    mutable std::vector<double> m_residual, m_step;   // refinement workspace, kept from run to run
    numerics::detail::SparseLu m_lu;      // the plain A
    numerics::detail::SparseLu m_runlu;   // the last changed A, when refinement did not serve
};

// The members shared by the perturbed and the Monte Carlo copies of the system, sized from
// `trans`, which must be dimensioned with A built (ENotExecuted otherwise).
class RunTrans {
public:
    Tnummatrix demands;                  // rows x alternatives in the list, filled by the caller
    Tnummatrix technologymatrix;         // index-map form
    Tnummatrix interventionmatrix;
    Tnummatrix characterisationmatrix;
    Tnumvector normalisationtotals;      // environmental flows
    Tnumvector weights;                  // selected categories

    RunSystem& system() { return *m_system; }

protected:
    RunTrans();
    std::unique_ptr<RunSystem> m_system;
};

// The members of a run result shared by the perturbed and the Monte Carlo result objects.
class RunLevels {
public:
    Tnumvector scaling;               // columns
    Tnumvector inventory;             // environmental flows
    Tnumvector characterised;         // selected categories
    Tnumvector normalisationvalues;
    Tnumvector normalised;
    float weightedindex = 0;

protected:
    // Stores levels 1..level; the members of higher levels keep what they held.
    void storelevels(std::uint8_t level, const LevelVectors& v);
    // A failed run leaves nothing that could pass for a result: every member emptied.
    void clearlevels();
};

}  // namespace calc::detail
