// calc/trans.h: the transformed system of the current project. Ttrans decides which economic
// flows and industries become rows and which processes (one column per output of a
// partitioned process) and industries become columns, keeps the maps from items to rows and
// columns with their labels, builds the technology, intervention, characterisation,
// normalisation and weighting stages, and keeps one done flag per stage so that a solve
// rebuilds only what changed. Every index is 1-based.
#pragma once

#include "calc/systeminput.h"
#include "model/stages.h"
#include "numerics/decompositions.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One done flag of a stage set, read and written by name like a plain flag.
class StageFlag {
public:
    StageFlag(StageSet& set, stage::Stage s) : m_set(set), m_stage(s) {}
    StageFlag(const StageFlag&) = delete;
    operator bool() const { return m_set.has(m_stage); }   // NOLINT: reads as the flag it names
    StageFlag& operator=(bool on)
    {
        m_set.set(m_stage, on);
        return *this;
    }
    StageFlag& operator=(const StageFlag& other) { return *this = static_cast<bool>(other); }

private:
    StageSet& m_set;
    stage::Stage m_stage;
};

// Why an economic flow has no row of its own in the system, so that a demand on it reaches no
// process and is missing from the alternative's results (all zero when it is the alternative's
// only reference flow). The first that applies, in the order the dimensioning tests them.
enum class DropCause : std::uint8_t {
    noproducer,        // cut off automatically: no process provides it
    cutbyhand,         // cut off by hand although a process provides it
    truncated,         // treated as surplus by the surplus allocation of a process
    substitution,      // counts as an equivalent flow that has no row itself
    cutbyhandunmade,   // cut off by hand, and no process provides it either
    processblockoff,   // an economic flow, while the process block (A11) is off
    industryblockoff,  // an industry, while the industry block (A22) is off
    emptyrow,          // kept in the system, but no process makes or uses it: the solve leaves its row out
};

// An active alternative's demand on an economic flow or an industry without a row.
struct DroppedDemand {
    std::uint32_t alternative = 0;   // active number
    std::int32_t flow = 0;           // economic flow, or industry where `industry` is set
    DropCause cause = DropCause::noproducer;
    // The surplus-allocated process that truncates the flow, or the equivalent flow; 0 none.
    std::int32_t other = 0;
    bool industry = false;
};

// Allocation that the calculation carries out otherwise than the allocation window's settings
// suggest, found when A is built (after the bases are applied), so that the results can say so.
struct AllocationWarning {
    enum class Kind : std::uint8_t {
        invalidpartitioning,   // an exchange's factors do not add up to 1, or an output lacks its product
        physicalunits,         // a physical basis adds amounts of different units
        substitutionrates,     // processes substitute one flow differently; the first serves all
    };
    Kind kind = Kind::invalidpartitioning;
    std::string text;   // "process [P1] CHP plant: ...", without a leading "* "
};

class Ttrans {
public:
    // The done flags, one per build stage (model/stages.h). Each is also reachable by its
    // stage's name, which reads and writes its bit: `if (!trans->technologybuilt) ...`.
    StageSet stages;
    StageFlag dimensioned{stages, stage::dimensioned};
    StageFlag technologybuilt{stages, stage::technologybuilt};
    StageFlag technologyvariancebuilt{stages, stage::technologyvariancebuilt};
    StageFlag interventionbuilt{stages, stage::interventionbuilt};
    StageFlag interventionvariancebuilt{stages, stage::interventionvariancebuilt};
    StageFlag demandset{stages, stage::demandset};
    StageFlag characterisationbuilt{stages, stage::characterisationbuilt};
    StageFlag characterisationvariancebuilt{stages, stage::characterisationvariancebuilt};
    StageFlag totalsbuilt{stages, stage::totalsbuilt};
    StageFlag totalsvariancebuilt{stages, stage::totalsvariancebuilt};
    StageFlag normalisationvariancebuilt{stages, stage::normalisationvariancebuilt};
    StageFlag weightsbuilt{stages, stage::weightsbuilt};
    StageFlag weightsvariancebuilt{stages, stage::weightsvariancebuilt};

    // Index maps: processes then industries; economic flows then industries; 0 not in the system.
    Tintvector columnindex;
    Tintvector rowindex;
    Tintvector alternativeindex;   // active number of each alternative, 0 inactive
    Tintvector categoryindex;      // selected number of each category, 0 unselected
    Tstrvector columnlabels;
    Tstrvector rowlabels;

    std::uint32_t economicflowcount = 0;
    std::uint32_t processcount = 0;
    std::uint32_t processrows = 0;
    std::uint32_t processcolumns = 0;
    std::uint32_t activealternatives = 0;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t categories = 0;
    std::uint32_t currentalternative = 0;

    Tnummatrix technologymatrix;       // A: rows x columns
    Tnummatrix technologyvariance;
    Tnummatrix interventionmatrix;     // B: environmental flows x columns
    Tnummatrix interventionvariance;
    Tnumvector finaldemand;            // f: rows
    std::uint32_t demandalternative = 0;   // whose demand f holds (active number), 0 none
    Tnummatrix characterisationmatrix; // Q: categories x environmental flows
    Tnummatrix characterisationvariance;
    Tnumvector normalisationtotals;    // T: environmental flows
    Tnumvector totalsvariance;
    Tnumvector normalisationvariance;
    Tnumvector weights;                // W: categories
    Tnumvector weightsvariance;

    Tsolvestatistics solvestatus;

    // What the calculation reads; refreshed by the installed provider at every dimensioning.
    SystemInput input;
    // Substituted flows whose equivalent flow has no row: their entries cannot enter A, so the
    // dimensioning lists them here (one line each) for the diagnosis instead of dropping them.
    std::vector<std::string> unplacedsubstitutions;
    // Every demand of an active alternative on an economic flow without a row, whatever keeps
    // the flow out of the system, by alternative in list order; the dimensioning lists them so
    // that the results can say so instead of passing zeros for a result.
    std::vector<DroppedDemand> dropped_demands;
    // What the allocation does otherwise than set, in process and flow order; made by the
    // technology builder, emptied by a reset.
    std::vector<AllocationWarning> allocation_warnings;

    // The six matrices in the index-map storage form; everything empty.
    Ttrans();

    // Empties the object and clears every done flag; the results become unsolved and empty.
    void reset();
    // Index maps, labels, counts and capacities from the project (see systeminput.h). A process
    // whose allocation method does not fit (fewer than two functional flows) gets method none
    // and the project is marked modified.
    void dimension();

    // Builders; each requires the dimensioned state and sets its done flag.
    void buildtechnologymatrix();
    void buildinterventionmatrix();
    // f of the alternative with active number a (1..activealternatives).
    void setfinaldemand(std::uint32_t a);
    // The same demand into f, leaving the final demand of trans as it is.
    void demandof(std::uint32_t a, Tnumvector& f) const;
    void buildcharacterisationmatrix();
    void buildnormalisationtotals();
    void buildweights();
    // Which rows and columns of A hold a non-zero entry: flags 1-based (index 0 unused) and
    // their counts. Worked out at the first call after A is built and kept until A is built
    // again or emptied, so that the solve, the runs and the derivatives read one scan.
    struct NonemptyLines {
        std::vector<char> row, column;
        std::uint32_t rows = 0, columns = 0;
    };
    const NonemptyLines& nonempty_lines() const;
    // The allocation warnings of the dimensioned system as they stand now (what
    // `allocation_warnings` holds once A is built), for the diagnosis before any solve.
    std::vector<AllocationWarning> findallocationwarnings() const;
    // Some column or some row of A without a non-zero entry (columns first).
    bool hasemptyrowcolumn() const;

    // Functional flows and partitioned columns of the processes. On the dimensioned system
    // they read what the dimensioning read; otherwise the project as it stands now (see
    // processfactsprovider), so that the editors may ask them at any time.
    bool isfunctionalflow(std::int32_t e, std::int32_t p) const;
    std::int32_t countfunctionalflows(std::int32_t p) const;
    std::int32_t getfunctionalflow(std::int32_t p, std::int32_t k) const;   // 0 when fewer than k
    std::int32_t getsystemfunctioncount(std::int32_t p) const;
    bool ispartitioned(std::int32_t p) const;
    // The column of output k (1..26) of partitioned process p, or of p itself when it is not
    // partitioned (k then does not matter); 0 when p has no column or output k none. An output
    // without a row (cut off, truncated by a surplus allocation, or counted as a flow that has
    // no row) would deliver nothing the system asks for: it leaves the system with its column
    // and its share of p's burdens.
    std::uint32_t output_column(std::int32_t p, std::int32_t k) const;
    bool isfunctional(std::uint32_t row, std::uint32_t column) const;   // reads A
    static std::string partitionedlabel(std::int32_t p, std::int32_t k);
    // The output text of output k of process p: the output text and the flow's name for a good
    // it delivers, the input text and the name for a waste it treats; empty otherwise.
    std::string functiontext(std::int32_t p, std::int32_t k, bool fullname = false) const;
    std::string functiondisplaytext(std::int32_t p, std::int32_t k) const;
    std::string partitionedname(std::int32_t p, std::int32_t k) const;       // process name + "; " + function
    std::string partitionedfullname(std::int32_t p, std::int32_t k) const;
    std::string partitioneddisplayname(std::int32_t p, std::int32_t k) const;

    // Accessors on the dimensioned object; a row or column out of range raises ERangeError.
    std::string getcolumnlabel(std::uint32_t column) const;
    std::string getcolumnname(std::uint32_t column) const;
    std::string getcolumnfullname(std::uint32_t column) const;
    std::string getcolumndisplayname(std::uint32_t column) const;
    std::string getcolumnunitname(std::uint32_t column) const;
    float getcolumnvalueadded(std::uint32_t column) const;
    // Value added of output k of partitioned process p: its shares of the process's entries.
    float partitionedvalueadded(std::int32_t p, std::int32_t k) const;
    std::uint32_t getcolumnstage(std::uint32_t column) const;    // 0 when neither process nor industry
    std::uint32_t getcolumnregion(std::uint32_t column) const;
    // The partitioned forms for a lettered column, else the plain ones.
    std::string getpartitionedcolumnname(std::uint32_t column) const { return getcolumnname(column); }
    std::string getpartitionedcolumnfullname(std::uint32_t column) const { return getcolumnfullname(column); }
    std::string getpartitionedcolumndisplayname(std::uint32_t column) const { return getcolumndisplayname(column); }
    // "none", the display name of the one functional row, or their number as text.
    std::string getcolumnfunctions(std::uint32_t column) const;
    std::string getrowlabel(std::uint32_t row) const;
    std::string getrowname(std::uint32_t row) const;
    std::string getrowfullname(std::uint32_t row) const;
    std::string getrowdisplayname(std::uint32_t row) const;
    std::string getrowsecondname(std::uint32_t row) const;
    std::string getrowproducers(std::uint32_t row) const;
    std::uint8_t getrowkind(std::uint32_t row) const;   // 0 good (also an industry), 1 waste
    std::string getrowlabeltext(std::uint32_t row) const { return getrowlabel(row); }
    std::uint32_t getrowclass(std::uint32_t row) const;    // 1 for an industry
    std::uint32_t getrowregion(std::uint32_t row) const;
    std::uint32_t getrowunit(std::uint32_t row) const;
    float getrowprice(std::uint32_t row) const;
    std::string getalternativelabel(std::uint32_t a) const;
    std::string getalternativename(std::uint32_t a) const;
    std::string getalternativedisplayname(std::uint32_t a) const;
    float getalternativecost(std::uint32_t a) const;
    std::string getalternativereferenceflows(std::uint32_t a) const;
    std::string getcategorylabel(std::uint32_t c) const;
    std::string getcategoryname(std::uint32_t c) const;
    std::string getcategoryfullname(std::uint32_t c) const;
    std::string getcategorydisplayname(std::uint32_t c) const;
    std::string getcategoryunitname(std::uint32_t c) const;
    std::string getcategoryregiontext(std::uint32_t c) const;
    // Label and name callbacks of the one-row weighting tables.
    static std::string getemptytext(std::uint32_t) { return ""; }
    static std::string getweightedindexlabel(std::uint32_t) { return "Weighted index"; }
    static std::string getweightedindexname(std::uint32_t) { return "Weighted index"; }
    // "none", "resource-oriented", "emission-oriented" or "mixed" from row c of Q.
    std::string getcategoryorientation(std::uint32_t c) const;

    // Variance inputs and derivatives of the results (calc/derivatives.cpp). A variance
    // builder walks the data like the builder of the same matrix and stores, per coefficient,
    // the sum of its entries' variances times the square of their exchange rates and partition
    // factors. The derivatives are with respect to the coefficients of A, B and Q at (k, j) of
    // these matrices, to T(j), the per-category normalisation value and the weight of selected
    // category c, for the alternative whose levels stand in `results`; they read the inverse
    // and the intensity matrix when the whole inverse is there, else one transposed solve per
    // call gives the same value (for every coefficient at once see technologyderivatives).
    static float variance(std::uint32_t kind, float a, float b);
    void buildtechnologyvariance();
    void buildinterventionvariance();
    void buildcharacterisationvariance();
    void buildtotalsvariance();
    void buildnormalisationvariance();
    void buildweightsvariance();
    float dscalingdtechnology(std::uint32_t i, std::uint32_t k, std::uint32_t j) const;
    float dinventorydtechnology(std::uint32_t e, std::uint32_t k, std::uint32_t j) const;
    float dinventorydintervention(std::uint32_t e, std::uint32_t k, std::uint32_t j) const;
    float dcharacteriseddtechnology(std::uint32_t c, std::uint32_t k, std::uint32_t j) const;
    float dcharacteriseddintervention(std::uint32_t c, std::uint32_t k, std::uint32_t j) const;
    float dcharacteriseddcharacterisation(std::uint32_t c, std::uint32_t k, std::uint32_t j) const;
    float dnormaliseddtechnology(std::uint32_t c, std::uint32_t k, std::uint32_t j) const;
    float dnormaliseddintervention(std::uint32_t c, std::uint32_t k, std::uint32_t j) const;
    float dnormaliseddcharacterisation(std::uint32_t c, std::uint32_t k, std::uint32_t j) const;
    float dnormaliseddtotal(std::uint32_t c, std::uint32_t j) const;
    float dnormaliseddnormalisation(std::uint32_t c, std::uint32_t k) const;
    float dweighteddtechnology(std::uint32_t k, std::uint32_t j) const;
    float dweighteddintervention(std::uint32_t k, std::uint32_t j) const;
    float dweighteddcharacterisation(std::uint32_t c, std::uint32_t j) const;
    float dweighteddtotal(std::uint32_t j) const;
    float dweighteddnormalisation(std::uint32_t c) const;
    float dweighteddweight(std::uint32_t c) const;

    // Item of a column or row: kind 'P' (with the output k of a partitioned process, else 0)
    // or 'I'; kind 'G'/'W' or 'I' for a row.
    struct ColumnItem {
        char kind = ' ';
        std::int32_t number = 0;
        std::int32_t output = 0;
    };
    ColumnItem columnitem(std::uint32_t column) const;
    // The item of every column, in column order (from the index maps, without the labels).
    std::vector<ColumnItem> columnsources() const;
    ColumnItem rowitem(std::uint32_t row) const;
    // Item number of the alternative with active number a; 0 when none has it.
    std::int32_t alternativeitem(std::uint32_t a) const;
    std::int32_t categoryitem(std::uint32_t c) const;
    // What the functional-flow operations and the trees from data read: `input` while
    // dimensioned or dimensioning, else the project as the facts provider gave it after the
    // last change that cleared `dimensioned` (editors and trees ask once per process: a fresh
    // record per call would cost a pass over the lists each time).
    const SystemInput& processfacts() const;
    // The project changed in what the dimensioning reads: the next processfacts asks again.
    void dropprocessfacts() { m_factsfresh = false; }

private:
    std::string itemtext(char kind, std::int32_t item, ItemText text) const;
    std::string columntext(std::uint32_t column, ItemText text) const;
    std::string rowtext(std::uint32_t row, ItemText text) const;
    double itemvalue(char kind, std::int32_t item, ItemValue value) const;
    std::string alternativetext(std::uint32_t a, ItemText text) const;
    std::string categorytext(std::uint32_t c, ItemText text) const;
    void computefunctionalflows();
    // Fills `dropped_demands` from the rows just numbered.
    void listdroppeddemands();
    // Fills `allocation_warnings` from the partition factors as the builder just read them.
    void listallocationwarnings();
    // Functional flows of p in list order.
    std::vector<std::int32_t> functionalflows(std::int32_t p) const;
    // Whether economic flow e has a row of its own or shares one (as numbered).
    bool flow_has_row(std::int32_t e) const;

    // Functional flows of each process, in list order (filled by the dimensioning).
    std::vector<std::vector<std::int32_t>> m_functional;
    bool m_dimensioning = false;
    mutable SystemInput m_facts;   // the project as last asked for outside the dimensioned state
    mutable bool m_factsfresh = false;
    mutable std::optional<NonemptyLines> m_nonempty;   // of A as built; none: not worked out
};

// What the user is told once per calculation: every alternative and flow of `dropped_demands`
// with its cause, and what to do for each cause. Empty when every demand reaches the system.
std::string dropped_demands_message(const Ttrans& t);
// The flows of active alternative a whose demand drops out, each named with its cause
// ("economic flow [G3] slag is cut off by hand"), for the information pages.
std::vector<std::string> dropped_flows(const Ttrans& t, std::uint32_t a);
// What the user is told once per calculation of `allocation_warnings`: each process or flow,
// and what to do for each kind; `unsolved`: said with a failed solve, as what may be why.
// Empty when the allocation holds as set.
std::string allocation_warnings_message(const Ttrans& t, bool unsolved = false);

// Created by the project object (through the creation hook the calculation installs); null
// before start-up and after shut-down.
extern Ttrans* trans;
