// calc/uncertain.h: Monte Carlo runs of the system. Tuncertaintrans draws every data entry of
// A, B, Q, the normalisation totals or values and the weights; Tuncertainresults solves one draw
// for one demand, Talluncertainresults for every column of the demands at once with the same
// draw. Runs are reproducible after seedrandom (numerics/random.h); without it the generator
// seeds from the clock.
//
// The samplers write their draw into the members (technologymatrix, interventionmatrix,
// characterisationmatrix: the sizes and index-map form of the matrices of `trans`), which a
// caller then reads element by element. A run draws into system() only and leaves those
// members as they were: storing every draw in the index-map form would cost more than the
// solve on a large system. A draw whose system cannot be solved is a failed run: it is
// counted, and its result members are emptied so that nothing of it can pass for a result.
#pragma once

#include "calc/detail/systemplan.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <string>
#include <vector>

// A system the runs cannot solve. Every Monte Carlo or perturbed run solves its changed system
// with the normal inverse, which needs as many processes as flows and a regular matrix; "Try
// both" gives results for a system with more of the one than of the other, or a singular one,
// through the pseudo-inverse, but its runs would all fail. The message says so in words, and
// what the user can do.
struct ERectangularSystem : KavlaError {
    using KavlaError::KavlaError;
};

// Whose runs ask, for the words of the message: the Monte Carlo runs of the uncertainty and
// discernibility analyses, or the numerical perturbation of the technology matrix.
enum class SystemRuns : std::uint8_t { montecarlo, perturbation };

// Raises ERectangularSystem unless the runs can solve the system of `trans` (dimensioned, A
// built): as many rows as columns once the empty rows and columns the runs leave out are gone
// (calc/detail/systemplan.h), and, where the results stand on the pseudo-inverse, a matrix
// the runs' solver can solve. Call it before the first run, so that no run fails for it.
void checkrunsystem(SystemRuns runs);

// A data entry whose distribution no run can draw (a negative or undefined dispersion, such as
// the negative width of a range whose bounds came in the wrong order), and the results it
// reaches. The Monte Carlo runs and the first-order expansion judge an entry alike: it stops the
// results it reaches, and no other.
struct UndrawableEntry {
    std::string entry;          // "the technology coefficient of [G3] steel in [P2] mill"
    std::string distribution;   // "T(-0.0047)"
    // Of the alternatives asked, those whose result asked (any item of the level, or the one
    // item) it reaches; and of the items asked, those it moves. Both ascending.
    std::vector<std::uint32_t> alternatives;
    std::vector<std::uint32_t> items;
};

// The entries of the system of `trans` (dimensioned, A built) that no run can draw, with the
// results of `level` each reaches at the baseline: of its items (`item`, or all with 0; columns,
// environmental flows, selected categories, the one weighted index) those whose value its change
// moves through the system (an entry of A by A^-1, of B the inventory of its flow, of Q the
// indicator of its category, then on through Q, the normalisation values and the weights), and
// of `alternatives` (active numbers) those for which it is at work: an entry of A or B where the
// alternative's scaling factors of its columns are not 0, a characterisation factor where its
// inventory of the flow is not 0, a normalisation total or value or a weight for every one. A
// result is reached where both hold. Solves each alternative through `results`. Empty when every
// entry can be drawn.
std::vector<UndrawableEntry> undrawableentries(std::uint8_t level, const std::vector<std::uint32_t>& alternatives,
                                               std::uint32_t item);
// The alternatives some entry reaches, ascending without repeats.
std::vector<std::uint32_t> stoppedalternatives(const std::vector<UndrawableEntry>& entries);
// What stops alternative `alternative` (0: any), after `who` ("Monte Carlo runs cannot draw "):
// the first entry that reaches it, the count of the others, and what to do. Empty when none
// reaches it.
std::string undrawabletext(const std::vector<UndrawableEntry>& entries, std::uint32_t alternative,
                           const std::string& who);

class Tuncertaintrans : public calc::detail::RunTrans {
public:
    // From `trans`, which must be dimensioned with A built (the analyses solve first).
    Tuncertaintrans();

    // One value of a data entry: kind 0 or a = 0 give b; normal, uniform and triangular about
    // b; lognormal with mean |b| and b's sign; EInvalidArgument for a negative dispersion.
    static float drawvalue(std::uint32_t kind, float a, float b);

    // One draw of each member; a position that exists is drawn also where its value is 0.
    void sampletechnologymatrix();
    void sampleinterventionmatrix();
    void samplecharacterisationmatrix();
    // The totals of the family's total set (zeros without one); the selected categories' weights.
    void sampletotals();
    void sampleweights();
    // From now on every entry no run can draw is drawn as its value: for runs whose results it
    // does not reach (undrawableentries).
    void holdundrawable();
};

class Tuncertainresults : public calc::detail::RunLevels {
public:
    std::uint32_t failedruns = 0;
    // Whether the last run solved has a scaling factor of the other sign than the baseline of its
    // demand (below 0 where the baseline's is above, or above where it is below): so does a draw
    // past a singularity of the technology matrix, where the determinant has the other sign, or
    // one that takes an input across 0. Counted in crossedruns.
    bool crossed = false;
    std::uint32_t crossedruns = 0;

    Tuncertainresults();
    // One run of levels 1..level for the final demand of `trans` with the global
    // `uncertaintrans`: false (counted in failedruns, members emptied) when the draw cannot be
    // solved. The members of higher levels keep what they held.
    bool montecarlorun(std::uint8_t level);
    // The same for the demand of active alternative `alternative`, whatever final demand
    // `trans` holds. ERangeError for a number outside 1..activealternatives.
    bool montecarlorun(std::uint32_t alternative, std::uint8_t level);

private:
    bool runfor(const std::vector<double>& demand, std::uint8_t level);

    std::vector<double> m_demand, m_baseline;   // the baseline of the last demand run
};

class Talluncertainresults {
public:
    Tnummatrix scaling;               // columns x alternatives
    Tnummatrix inventory;             // environmental flows x alternatives
    Tnummatrix characterised;         // selected categories x alternatives
    Tnumvector normalisationvalues;   // selected categories
    Tnummatrix normalised;            // selected categories x alternatives
    Tnumvector weightedindex;         // alternatives
    std::uint32_t failedruns = 0;
    // As for one alternative: the last run turned a scaling factor's sign for some demand.
    bool crossed = false;
    std::uint32_t crossedruns = 0;

    Talluncertainresults();
    // One run for every column of the demands of the global `uncertaintrans`, all with the same
    // draw; false as for one alternative.
    bool montecarlorun(std::uint8_t level);

private:
    void clearlevels();

    std::vector<double> m_demand, m_baseline;   // of every column of the demands, as last run
};

extern Tuncertaintrans* uncertaintrans;
extern Tuncertainresults* uncertainresults;
extern Talluncertainresults* alluncertainresults;
