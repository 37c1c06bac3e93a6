// calc/perturbed.cpp
#include "calc/perturbed.h"

#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "toolkit/scoped.h"

#include <cmath>
#include <utility>

// Both start null; checkrecompute refuses to run until perturbedtrans is set.
Tperturbedtrans* perturbedtrans = nullptr;
Tperturbedresults* perturbedresults = nullptr;

using calc::detail::RunSystem;
using calc::detail::SystemPlan;

namespace {

// The plan's matrix with the coefficient at (row, column) times the perturbation.
void buildperturbed(const SystemPlan& plan, const std::vector<double>& values, std::uint32_t row,
                    std::uint32_t column, Tnummatrix& target)
{
    // Works on a copy, so the system's own values stay unperturbed. A negative slot means the plan
    // holds no coefficient there, and the matrix is stored unchanged.
    std::vector<double> perturbed = values;
    const std::int64_t slot = plan.slot(row, column);
    if (slot >= 0) perturbed[static_cast<std::size_t>(slot)] *= Tperturbedtrans::perturbation();
    plan.store(perturbed, target);
}

}  // namespace

Tperturbedtrans::Tperturbedtrans() = default;

double Tperturbedtrans::perturbation()
{
    // A factor, not an increment: without session settings it is about 1.01, so a coefficient of 2
    // becomes 2.02.
    return 1.0 + static_cast<double>(sessionsettings != nullptr ? sessionsettings->perturbationdelta : 0.01F);
}

void Tperturbedtrans::buildtechnologymatrix(std::uint32_t row, std::uint32_t column)
{
    buildperturbed(m_system->a, m_system->avalues, row, column, technologymatrix);
}

void Tperturbedtrans::buildinterventionmatrix(std::uint32_t row, std::uint32_t column)
{
    buildperturbed(m_system->b, m_system->bvalues, row, column, interventionmatrix);
}

void Tperturbedtrans::buildcharacterisationmatrix(std::uint32_t row, std::uint32_t column)
{
    buildperturbed(m_system->q, m_system->qvalues, row, column, characterisationmatrix);
}

Tperturbedresults::Tperturbedresults() = default;

bool Tperturbedresults::solveperturbed(RunSystem& system, const std::vector<double>& demand, std::uint32_t row,
                                       std::uint32_t column, std::vector<double>& s)
{
    // The unperturbed solution is kept between calls, so perturbing many coefficients under one
    // demand costs one base solve. A failed base solve is tried again at the next call, since
    // m_baseok stays false.
    if (!m_baseok || demand != m_demand) {
        m_base.assign(system.a.columns, 0.0);
        m_baseok = system.solve(demand, m_base);
        m_demand = demand;
    }
    if (!m_baseok) return false;
    s = m_base;
    // A place without a stored coefficient has nothing to multiply, so the base solution already
    // in s is the answer.
    const std::int64_t slot = system.a.slot(row, column);
    if (slot < 0) return true;
    double& coefficient = system.avalues[static_cast<std::size_t>(slot)];
    // The absolute change d. It is 0 for a zero coefficient or a zero delta, and the base solution
    // stands again.
    const double change = coefficient * (Tperturbedtrans::perturbation() - 1);
    if (change == 0) return true;
    // One coefficient changes: A + d e_row e_column^T. With the factors of A kept, its solution
    // is s - u d s(column) / (1 + d u(column)), u = A^-1 e_row: one solve, no factorisation.
    std::vector<double> u(system.a.columns, 0.0);
    // Example with A = (2), demand 4 and delta 0.01: s = 2, d = 0.02, u = 0.5. The denominator is
    // 1.01 and the step 0.0396, so s becomes 1.9802, which is 4 / 2.02.
    if (system.solveunit(row, u)) {
        const double denominator = 1 + change * u[column - 1];
        // Rows and columns count from 1, the vectors from 0.
        const double step = change * m_base[column - 1] / denominator;
        // 1 + d u(column) is det(A') / det(A): near 0 the perturbed system is singular.
        if (std::fabs(denominator) < 1e-12 || !std::isfinite(step)) return false;
        for (std::size_t j = 0; j < s.size(); ++j) s[j] -= u[j] * step;
        return true;
    }
    // Without kept factors: solve A' itself, and have A back however the solve ends.
    const ScopedValue perturbed(coefficient, coefficient + change);
    // The value was changed in place through a reference, so the system has to be told before it
    // solves.
    system.changedtechnology();
    return system.solve(demand, s);
}

namespace {

// Both public overloads pass through here first, so recomputefor can rely on a kind of 1 to 3 and
// on non-null globals.
void checkrecompute(std::uint8_t kind, std::uint8_t level)
{
    if (kind < 1 || kind > 3 || level < 1 || level > 5) throw EInvalidArgument("Invalid argument");
    if (perturbedtrans == nullptr || trans == nullptr) throw ENotExecuted("Prior method not executed");
}

}  // namespace

bool Tperturbedresults::recompute(std::uint8_t kind, std::uint32_t column, std::uint32_t row, std::uint8_t level)
{
    checkrecompute(kind, level);
    // Uses the final demand currently set in trans, spread out to one value per row.
    return recomputefor(calc::detail::densevector(trans->finaldemand, trans->rows), kind, column, row, level);
}

bool Tperturbedresults::recompute(std::uint32_t alternative, std::uint8_t kind, std::uint8_t level, std::uint32_t row,
                                  std::uint32_t column)
{
    checkrecompute(kind, level);
    // Active alternatives are numbered from 1, so 0 is refused here, although solvewithprogress
    // accepts it.
    if (alternative == 0 || alternative > trans->activealternatives) throw ERangeError();
    Tnumvector demand;
    trans->demandof(alternative, demand);
    if (kind == 3) std::swap(row, column);
    return recomputefor(calc::detail::densevector(demand, trans->rows), kind, column, row, level);
}

bool Tperturbedresults::recomputefor(const std::vector<double>& demand, std::uint8_t kind, std::uint32_t column,
                                     std::uint32_t row, std::uint8_t level)
{
    RunSystem& system = perturbedtrans->system();
    calc::detail::LevelVectors v;
    // Only kind 1 changes A. Kinds 2 and 3 pass 0 for both indices, which names no coefficient in
    // numbering from 1, to get the base solution. On failure the levels are cleared, so none from
    // an earlier call remain.
    if (!solveperturbed(system, demand, kind == 1 ? row : 0, kind == 1 ? column : 0, v.s)) {
        clearlevels();
        return false;
    }
    // B or Q perturbed in place for the levels, and put back at once.
    std::vector<double>* values = kind == 2 ? &system.bvalues : kind == 3 ? &system.qvalues : nullptr;
    const SystemPlan* plan = kind == 2 ? &system.b : kind == 3 ? &system.q : nullptr;
    // Stays -1 for kind 1, which turns off both the change and the restoring below.
    const std::int64_t slot = plan != nullptr ? plan->slot(row, column) : -1;
    const double kept = slot >= 0 ? (*values)[static_cast<std::size_t>(slot)] : 0.0;
    if (slot >= 0) (*values)[static_cast<std::size_t>(slot)] = kept * Tperturbedtrans::perturbation();
    system.levels(level, v);
    // Writes back the saved value instead of dividing by the factor, which could leave a rounding
    // error that builds up over repeated calls.
    if (slot >= 0) (*values)[static_cast<std::size_t>(slot)] = kept;
    storelevels(level, v);
    return true;
}
