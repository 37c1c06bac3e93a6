/*
 * Takes the shared calculation objects to the state a result page needs, with each solve here
 * going through one function that shows progress and reports success. The build steps run in a
 * fixed order: dimension the system, then fill its matrices, then set a final demand. The built
 * flags on trans and results keep finished steps from being repeated. A request for the whole
 * inverse can stop halfway with a question, and the caller comes back with confirmed set.
 */
#include "calc/matrixready.h"

#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"

bool solvewithprogress(std::uint32_t alternative)
{
    // Declared before the task, so it is destroyed after it, on a throw as well.
    const HeldReports held;   // told once the progress window is gone
    ProgressTask task(results->solveprogresstext(alternative));
    try {
        results->solve(alternative);
    } catch (...) {
        results->solved = 0;   // a half-done solve must not pass for a solution
        throw;
    }
    task.finish();
    return results->solved != 0;
}

bool recalculate(std::uint32_t alternative)
{
    results->solved = 0;
    results->clear();
    return solvewithprogress(alternative);
}

void dimensionsystem(bool again)
{
    if (again || !trans->dimensioned) trans->dimension();
}

void builddiagnosedsystem()
{
    dimensionsystem(false);
    if (!trans->technologybuilt) trans->buildtechnologymatrix();
}

namespace {

// The whole inverse, also where the project solves only the demanded rows.
MatrixPreparation solvefullinverse(std::uint32_t alternative, bool confirmed)
{
    if (results->fullinverse || projectdata->completeness)
        return {solvewithprogress(alternative) ? MatrixReadiness::ready : MatrixReadiness::nosolution, {}};
    dimensionsystem(false);
    if (!trans->technologybuilt) trans->buildtechnologymatrix();
    // Widened before multiplying: 70,000 by 70,000 gives 4.9 billion elements, more than 32 bits
    // hold.
    const std::uint64_t elements = static_cast<std::uint64_t>(trans->rows) * trans->columns;
    // Exactly 25,000,000 elements, as in 5,000 by 5,000, still goes ahead without a question.
    if (elements > largeinverse && !confirmed) {
        const InverseEstimate estimate =
            estimatefullinverse(trans->rows, trans->columns, trans->technologymatrix.countnonzero());
        return {MatrixReadiness::askfirst, fullinversequestion(estimate, trans->rows, trans->columns)};
    }
    // The option holds only for this scope, so it is restored on return and on a throw alike.
    const ScopedValue full(projectdata->completeness, true);
    results->solved = 0;
    return {solvewithprogress(alternative) ? MatrixReadiness::ready : MatrixReadiness::nosolution, {}};
}

void buildtransformed(MatrixKind kind, std::uint32_t alternative)
{
    // A standing solution keeps its dimensions; only an unsolved system is dimensioned anew,
    // before the built flags are read.
    if (results->solved == 0) trans->dimension();
    if ((kind == MatrixKind::technology || kind == MatrixKind::process) && !trans->technologybuilt)
        trans->buildtechnologymatrix();
    if (kind != MatrixKind::technology && !trans->interventionbuilt) trans->buildinterventionmatrix();
    if ((kind == MatrixKind::characterisation || kind == MatrixKind::characterisedintervention) &&
        !trans->characterisationbuilt)
        trans->buildcharacterisationmatrix();
    if (kind == MatrixKind::technology && alternative != 0) trans->setfinaldemand(alternative);
}

}  // namespace

MatrixPreparation makematrixready(MatrixKind kind, int variety, std::uint32_t alternative, bool confirmed)
{
    if (needsscaling(kind, variety) && !solvewithprogress(alternative)) return {MatrixReadiness::nosolution, {}};
    // The scaled intensity matrix needs both: the alternative's demand and the whole inverse.
    if (needsfullinverse(kind, variety)) {
        MatrixPreparation full = solvefullinverse(alternative, confirmed);
        // A question or a failed solve goes back before the intensity matrix is touched.
        if (full.readiness != MatrixReadiness::ready) return full;
        if (kind == MatrixKind::intensity && !results->intensitybuilt) results->buildintensitymatrix();
    } else if (variety == variety::transformed) {
        buildtransformed(kind, alternative);
    }
    return {};
}
