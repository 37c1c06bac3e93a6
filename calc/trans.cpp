// calc/trans.cpp: dimensioning and building of the system matrices.
#include "calc/trans.h"

#include "calc/detail/itemnames.h"
#include "calc/results.h"
#include "model/allocationdata.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "numerics/special.h"
#include "toolkit/numtext.h"
#include "toolkit/scoped.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

// Turns the borrowed project data of a SystemInput record into the numbered system that the solve
// works on: the technology and intervention matrices, final demand, characterisation, totals and
// weights. Ttrans::dimension comes first. It has the installed provider fill the record, then
// gives rows, columns, alternatives and categories their numbers in index vectors where 0 means
// "not in the system". The builders size and fill the matrices through those index vectors, so
// they depend on the last dimensioning. Labels made at that time are parsed back later to find the
// item behind a row or column. Rebuilding a matrix also marks the results computed from the old
// one as outdated.
Ttrans* trans = nullptr;

namespace {

// A local static is constructed at the first call, so a provider can be installed whatever the
// order in which the program's global objects are initialised. The setter and the getter both go
// through this one object.
SystemInputProvider& installedprovider()
{
    static SystemInputProvider provider;
    return provider;
}

// Kept apart from the provider above because the two fill different records: that one fills
// `input` at dimensioning, this one the copy of facts that processfacts keeps.
SystemInputProvider& installedfactsprovider()
{
    static SystemInputProvider provider;
    return provider;
}

// Reads item i (1-based) of a per-item vector, or `otherwise` when the vector does not reach it.
// Testing i >= 1 before the cast matters: a negative number would otherwise turn into a huge
// unsigned one.
template <class T>
T itemof(const std::vector<T>& v, std::int32_t i, T otherwise)
{
    return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? v[i - 1] : otherwise;
}

template <class Vector>
void emptyvector(Vector& v)
{
    v.clear();
    v.setcapacity(0);
}

void emptymatrix(Tnummatrix& m)
{
    m.clear();
    m.setcapacity(0, 0);
}

// Per-item vectors shorter than their list read as the defaults of new items.
template <class T>
void fit(std::vector<T>& v, std::uint32_t n, T value)
{
    // Vectors only grow here. One that is longer than its list keeps its tail, which loops over
    // the list count do not reach.
    if (v.size() < n) v.resize(n, value);
}

// Visits the entries of column j of a borrowed data matrix within its first `rows` rows; null
// visits nothing.
template <class F>
void forcolumn(const Tnummatrix* m, std::uint32_t j, std::uint32_t rows, F&& f)
{
    // A data matrix may be smaller than the list it belongs to, since items without data need no
    // stored column. Such a column counts as empty, not as an error.
    if (m == nullptr || j == 0 || j > m->usedcolumns) return;
    m->forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
        // The row limit protects the callers, which use i as an index into per-item vectors such
        // as flowkind and exchangerate. Stored zeros are skipped, so a callback can take each
        // visit as a real entry.
        if (i <= rows && v != 0) f(i, v);
    });
}

// The row-wise twin of forcolumn, with the same treatment of null, of rows beyond the used ones
// and of stored zeros.
template <class F>
void forrow(const Tnummatrix* m, std::uint32_t i, std::uint32_t columns, F&& f)
{
    if (m == nullptr || i == 0 || i > m->usedrows) return;
    m->forEachInRow(i, [&](std::uint32_t, std::uint32_t j, long double v) {
        if (j <= columns && v != 0) f(j, v);
    });
}

// Used to estimate how much room a matrix assembly needs. Entries that end up without a row are
// counted too, so the number is a guess, not an exact size.
std::size_t storedentries(std::initializer_list<const Tnummatrix*> matrices)
{
    std::size_t n = 0;
    for (const Tnummatrix* m : matrices)
        if (m != nullptr) n += m->countnonzero();
    return n;
}

// Reads one entry of a borrowed matrix, with 0 for a null matrix and for anything outside the used
// size, so callers need not check the matrix's dimensions first.
long double readentry(const Tnummatrix* m, std::uint32_t i, std::uint32_t j)
{
    if (m == nullptr || i == 0 || j == 0 || i > m->usedrows || j > m->usedcolumns) return 0;
    return m->readelement(i, j);
}

std::string label(char kind, std::int32_t number)
{
    return makeitemlabel(Titemlabel{kind, number, ' '});
}

}  // namespace

// Hands back the provider that was installed before, so a caller that replaces it for a while can
// put it back afterwards.
SystemInputProvider setsysteminputprovider(SystemInputProvider provider)
{
    return std::exchange(installedprovider(), std::move(provider));
}

const SystemInputProvider& systeminputprovider() { return installedprovider(); }

// As above for the facts provider: the return value is the one replaced, empty when none was
// installed.
SystemInputProvider setprocessfactsprovider(SystemInputProvider provider)
{
    return std::exchange(installedfactsprovider(), std::move(provider));
}

const SystemInputProvider& processfactsprovider() { return installedfactsprovider(); }

Ttrans::Ttrans()
{
    technologymatrix.setstorageform(2);
    technologyvariance.setstorageform(2);
    interventionmatrix.setstorageform(2);
    interventionvariance.setstorageform(2);
    characterisationmatrix.setstorageform(2);
    characterisationvariance.setstorageform(2);
}

// Empties what dimensioning and the builders made. `input` is left alone on purpose: dimension
// calls this before asking the provider, and where none is installed the record must still hold
// what the caller put in it.
void Ttrans::reset()
{
    // The copy of facts may describe lists that have changed since, so processfacts asks its
    // provider again the next time it needs them.
    m_factsfresh = false;
    rows = 0;
    columns = 0;
    categories = 0;
    currentalternative = 0;
    emptyvector(columnindex);
    emptyvector(rowindex);
    emptyvector(alternativeindex);
    emptyvector(categoryindex);
    emptyvector(columnlabels);
    emptyvector(rowlabels);
    for (Tnummatrix* m : {&technologymatrix, &technologyvariance, &interventionmatrix, &interventionvariance,
                          &characterisationmatrix, &characterisationvariance})
        emptymatrix(*m);
    for (Tnumvector* v : {&finaldemand, &normalisationtotals, &totalsvariance, &normalisationvariance, &weights,
                          &weightsvariance})
        emptyvector(*v);
    stages = StageSet();
    demandalternative = 0;
    unplacedsubstitutions.clear();
    dropped_demands.clear();
    allocation_warnings.clear();
    m_functional.clear();
    // The counts of used rows and columns belong to the matrix that was just emptied.
    m_nonempty.reset();
    // Stored results refer to the old row and column numbers and would be read against the wrong
    // items once the system is numbered anew. The global may be null, so the system also works
    // without a results object.
    if (results != nullptr) {
        results->solved = 0;
        results->intensitybuilt = false;
        results->clear();
        results->dropfactors();
    }
}

// Fills one list of functional flows per process. The position of a flow in its list, from 1, is
// the output number k that output_column, the partition factors and the letters of the column
// labels all use, so the order must not change between them. It indexes flowkind directly and
// therefore needs the vectors fitted to the list counts first.
void Ttrans::computefunctionalflows()
{
    m_functional.assign(input.processes, {});
    // Column by column, each process's flows in list order; the data are read as they are kept.
    for (std::uint32_t p = 1; p <= input.processes; ++p)
        forcolumn(input.tmatrix, p, input.economicflows, [&](std::uint32_t e, long double v) {
            if (isfunctionalentry(input.flowkind[e - 1], v)) m_functional[p - 1].push_back(static_cast<std::int32_t>(e));
        });
}

// Numbers the system in steps that depend on each other: the record is filled and its vectors
// fitted, functional flows are found, rows are given to economic flows, then columns to processes,
// and industries follow behind both. Alternatives and categories come last. Nothing is put in the
// matrices here; the builders do that from the index vectors left behind.
void Ttrans::dimension()
{
    reset();
    // For the length of this call processfacts and functionalflows answer from `input` and the
    // table being made, though `dimensioned` may still be false. Without it the helpers called
    // below could read the separate facts record and number the system from other data.
    const ScopedValue dimensioning(m_dimensioning, true);
    if (const SystemInputProvider& provider = systeminputprovider()) provider(input);
    SystemInput& in = input;
    // The defaults are those of an untouched item: a good, in the system, neither truncated nor
    // substituted, at rate 1, a process without allocation, an active alternative. Categories
    // default to not selected. After this the vectors can be indexed by item number without a
    // check.
    fit(in.flowkind, in.economicflows, std::uint8_t{0});
    fit(in.flowcutoff, in.economicflows, std::uint8_t{1});
    fit(in.truncated, in.economicflows, std::uint8_t{0});
    fit(in.equivalentflow, in.economicflows, 0);
    fit(in.exchangerate, in.economicflows, 1.0F);
    fit(in.truncated_by, in.economicflows, 0);
    fit(in.allocationmethod, in.processes, std::uint8_t{1});
    fit(in.alternativeactive, in.alternatives, std::uint8_t{1});
    fit(in.alternativecost, in.alternatives, 0.0F);
    fit(in.categoryselected, in.categories, std::uint8_t{0});
    fit(in.familytotals, in.categories, 0.0F);
    fit(in.familyweights, in.categories, 0.0F);
    // Must come after flowkind is fitted and before the allocation methods are tested, because
    // that test counts the flows found here.
    computefunctionalflows();

    // Processes or economic flows fill the first part and industries the part behind it, at
    // processes + j and economicflows + j. These positions hold even when a block is switched off;
    // the elements of that block then simply stay 0.
    sizevector(columnindex, in.processes + in.industries);
    sizevector(rowindex, in.economicflows + in.industries);
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    // The names are pushed in step with the numbers handed out, so element j - 1 is the label of
    // column or row j. Giving out a number without pushing a name would shift the labels behind
    // it.
    std::vector<std::string> columnnames;
    std::vector<std::string> rownames;
    if (in.blockA11) {
        // A method that no longer fits becomes none; that is a change of project data.
        for (std::uint32_t p = 1; p <= in.processes; ++p) {
            // Allocation divides a process over two functional flows or more; with none or one
            // there is nothing to divide. The change is made before the columns are given out,
            // since ispartitioned reads this same field. The adapter is told as well, so that the
            // project keeps the same method as the record.
            if (in.allocationmethod[p - 1] != 1 && countfunctionalflows(p) < 2) {
                in.allocationmethod[p - 1] = 1;
                if (in.setallocationmethod) in.setallocationmethod(p, 1);
                if (status != nullptr) status->markmodified();
            }
        }
        // First pass: flows that stand in the system in their own right get rows in list order.
        // Say flow 2 of four is cut off and flow 4 counts as flow 1: flow 1 gets row 1, flow 3
        // gets row 2, and flows 2 and 4 stay at 0 for now. The W or G in the label is what
        // getrowkind later reads to tell waste from goods.
        for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
            if (in.flowcutoff[e - 1] == 1 && in.truncated[e - 1] == 0 && in.equivalentflow[e - 1] == 0) {
                rowindex.setelement(e, ++row);
                rownames.push_back(label(in.flowkind[e - 1] != 0 ? 'W' : 'G', e));
            }
        }
        // Second pass: a substituted flow shares the row of its equivalent. It needs the first
        // pass complete, because the equivalent may come later in the list. With the flows above,
        // flow 4 now points to row 1 as well, and amounts of flows 1 and 4 are added on that row.
        for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
            const std::int32_t equivalent = in.equivalentflow[e - 1];
            if (in.flowcutoff[e - 1] != 1 || in.truncated[e - 1] != 0 || equivalent == 0) continue;
            // The equivalent's number comes from project data, so it is checked against the list
            // before it is used as an index. A number outside the list is treated like an
            // equivalent without a row.
            const bool known = equivalent >= 1 && static_cast<std::uint32_t>(equivalent) <= in.economicflows;
            const std::int32_t shared = known ? rowindex.getelement(equivalent) : 0;
            rowindex.setelement(e, shared);
            if (shared == 0)
                unplacedsubstitutions.push_back(item_with_kind(in, 'G', e) + " counts as " +
                                                (known ? item_with_kind(in, 'G', static_cast<std::uint32_t>(equivalent))
                                                       : "economic flow " + std::to_string(equivalent)) +
                                                ", which has no row in the system: its amounts are left out");
        }
        // The rows first: a partitioned process keeps the column of an output only where the
        // output has a row (output_column).
        for (std::uint32_t p = 1; p <= in.processes; ++p) {
            // A partitioned process takes one column for each output that has a row, next to each
            // other, and columnindex holds the first of them. With columns up to 4 taken and rows
            // for outputs 1 and 3 of process 7, these get columns 5 and 6, labelled [P7a] and
            // [P7c]. The letter follows the output number, not the column, so a skipped output
            // leaves a gap in the letters.
            if (ispartitioned(p)) {
                const std::vector<std::int32_t>& outputs = m_functional[p - 1];
                for (std::size_t k = 1; k <= outputs.size(); ++k) {
                    if (!flow_has_row(outputs[k - 1])) continue;
                    // Set at the first output that gets a column and left alone for the later
                    // ones; hence column + 1, as the counter goes up only after the label is
                    // stored.
                    if (columnindex.getelement(p) == 0) columnindex.setelement(p, column + 1);
                    columnnames.push_back(partitionedlabel(p, static_cast<std::int32_t>(k)));
                    ++column;
                }
            } else if (getsystemfunctioncount(p) >= 1) {
                // A process with no functional flow in the system gets no column and keeps 0. The
                // count behind this test looks at the cut-off state alone, whereas a partitioned
                // process is judged output by output on having a row.
                columnindex.setelement(p, ++column);
                columnnames.push_back(label('P', p));
            }
        }
        processcount = in.processes;
        economicflowcount = in.economicflows;
    } else {
        processcount = 0;
        economicflowcount = 0;
    }
    // Taken before the industries are added: these two are the offsets at which the industry part
    // starts, and buildtechnologymatrix uses processrows to place the industry table.
    processcolumns = column;
    processrows = row;
    if (in.blockA22) {
        // Every industry gets both a row and a column, without a test of its data. With the
        // process block off the offsets are 0, so industry 3 stands in column 3, although its
        // place in columnindex is still processes + 3.
        for (std::uint32_t j = 1; j <= in.industries; ++j) {
            columnindex.setelement(in.processes + j, processcolumns + j);
            rowindex.setelement(in.economicflows + j, processrows + j);
            columnnames.push_back(label('I', j));
            rownames.push_back(label('I', j));
        }
        column += in.industries;
        row += in.industries;
    }
    columns = column;
    rows = row;
    sizevector(columnlabels, columns);
    for (std::uint32_t j = 1; j <= columns; ++j) columnlabels.setelement(j, columnnames[j - 1]);
    sizevector(rowlabels, rows);
    for (std::uint32_t i = 1; i <= rows; ++i) rowlabels.setelement(i, rownames[i - 1]);

    sizevector(alternativeindex, in.alternatives);
    activealternatives = 0;
    currentalternative = 0;
    // Active alternatives are numbered from 1 without gaps and inactive ones keep 0. The current
    // alternative takes the count reached at its place in the list: with flags 1, 0, 1 and the
    // second one current, the result is 1, the active one before it. It is 0 when no active
    // alternative stands at or before it.
    for (std::uint32_t x = 1; x <= in.alternatives; ++x) {
        if (in.alternativeactive[x - 1] != 0) alternativeindex.setelement(x, ++activealternatives);
        if (static_cast<std::int32_t>(x) == in.currentalternative) currentalternative = activealternatives;
    }
    // Needs both the final row index and the alternative numbers, since it lists the demands of
    // active alternatives that found no row.
    listdroppeddemands();
    sizevector(categoryindex, in.categories);
    categories = 0;
    // Without a current family no category gets a number, so the characterisation matrix and the
    // weights are sized for none.
    if (in.currentfamily != 0)
        for (std::uint32_t c = 1; c <= in.categories; ++c)
            if (in.categoryselected[c - 1] != 0) categoryindex.setelement(c, ++categories);

    if (results != nullptr) {
        results->clear();
        results->solved = 0;
        results->solvedalternative = 0;
    }
    // From here on questions about processes are answered from `input` and the table of functional
    // flows instead of the facts provider.
    dimensioned = true;
}

// Walks the demands of the active alternatives and records those whose economic flow or industry
// has no row, each with its cause. The results would otherwise miss them silently, as demandof
// passes over demands without a row.
void Ttrans::listdroppeddemands()
{
    const SystemInput& in = input;
    // Per economic flow, whether some process provides it; made at the first demand that drops,
    // as most calculations have none.
    std::vector<char> provided;
    // Finds the cause by testing the conditions under which dimension withholds a row, in a fixed
    // order: the block, the cut-off, the truncation, and what is left. The order decides which
    // cause is told when several hold; a flow both cut off and truncated is reported as cut off.
    const auto dropped = [&](std::uint32_t a, std::uint32_t e) {
        DroppedDemand d{a, static_cast<std::int32_t>(e)};
        if (!in.blockA11) {
            d.cause = DropCause::processblockoff;
            return d;
        }
        if (provided.empty()) {
            // One element more than there are flows, so that flow numbers can be used as indexes
            // directly; element 0 is unused.
            provided.assign(in.economicflows + 1, 0);
            for (const std::vector<std::int32_t>& outputs : m_functional)
                for (const std::int32_t f : outputs) provided[f] = 1;
        }
        if (in.flowcutoff[e - 1] != 1) {
            // A flow cut off by hand stays cut off when a process comes to make it.
            if (provided[e] != 0) d.cause = DropCause::cutbyhand;
            else d.cause = in.flowcutoff[e - 1] == 0 ? DropCause::cutbyhandunmade : DropCause::noproducer;
        } else if (in.truncated[e - 1] != 0) {
            d.cause = DropCause::truncated;
            d.other = in.truncated_by[e - 1];
        } else {
            // A flow that is neither cut off nor truncated gets its own row unless it has an
            // equivalent, so a missing row here must come from an equivalent that has none itself.
            d.cause = DropCause::substitution;
            d.other = in.equivalentflow[e - 1];
        }
        return d;
    };
    for (std::uint32_t x = 1; x <= in.alternatives; ++x) {
        const auto a = static_cast<std::uint32_t>(alternativeindex.getelement(x));
        // Inactive alternatives are not calculated, so a demand of theirs that has no row is no
        // loss to report.
        if (a == 0) continue;
        forcolumn(in.fmatrix, x, in.economicflows, [&](std::uint32_t e, long double) {
            if (!in.blockA11 || rowindex.getelement(e) == 0) dropped_demands.push_back(dropped(a, e));
        });
        // With the industry block on every industry has a row.
        if (!in.blockA22)
            forcolumn(in.ymatrix, x, in.industries, [&](std::uint32_t j, long double) {
                // The last field marks `flow` as the number of an industry, not of an economic
                // flow; droppedflow needs it to pick the right list for the name.
                dropped_demands.push_back({a, static_cast<std::int32_t>(j), DropCause::industryblockoff, 0, true});
            });
    }
}

namespace {

// Economic flows named for a message: kind, label and name, and, where another flow bears the
// same name (a large database may list two flows of one name), its region and unit.
class FlowNames {
public:
    // Counts how often each name occurs, which takes a text lookup for every economic flow in the
    // list. Make one object per message and reuse it for all its lines.
    explicit FlowNames(const SystemInput& in) : m_in(in)
    {
        if (!in.itemtext) return;
        for (std::uint32_t e = 1; e <= in.economicflows; ++e)
            ++m_count[in.itemtext('G', static_cast<std::int32_t>(e), ItemText::name)];
    }

    // A name borne by a single flow is left as it is. For a name that occurs twice or more the
    // region, if there is one, and the unit are added, as in "(region X, unit kg)".
    std::string operator()(std::int32_t e) const
    {
        std::string text = item_with_kind(m_in, 'G', static_cast<std::uint32_t>(e));
        if (!m_in.itemtext) return text;
        const auto shared = m_count.find(m_in.itemtext('G', e, ItemText::name));
        if (shared == m_count.end() || shared->second < 2) return text;
        const std::string region = m_in.itemtext('G', e, ItemText::regiontext);
        return text + " (" + (region.empty() ? "" : "region " + region + ", ") + "unit " +
               m_in.itemtext('G', e, ItemText::unitname) + ")";
    }

private:
    // A reference, not a copy: the object must not outlive the record it was made from.
    const SystemInput& m_in;
    std::unordered_map<std::string, int> m_count;
};

// A report of the calculation: its heading, a line per item (at most 8, then the count of the
// rest: a project made by "Create all alternatives" may hold many, and the box must stay on the
// screen with its OK button: 20 items of a published database, each two or three lines long,
// made it 842 pixels high), then "What to do:" with the advice for each kind of item that occurs,
// in kind order.
std::string reportmessage(std::string text, std::size_t count, const std::function<std::size_t(std::size_t)>& kind,
                          const std::function<std::string(std::size_t)>& line, std::span<const char* const> advice)
{
    constexpr std::size_t listed = 8;
    // Kinds are marked for all items, also those beyond the eight that are written out, so the
    // advice covers what is merely counted. The checked access throws when a kind has no advice
    // text, instead of writing past the vector.
    std::vector<char> occurs(advice.size(), 0);
    for (std::size_t i = 0; i < count; ++i) {
        occurs.at(kind(i)) = 1;
        if (i < listed) text += "\n* " + line(i);
    }
    // With 20 items, 8 are written out and this line says "and 12 more".
    if (count > listed) text += "\n* and " + std::to_string(count - listed) + " more";
    text += "\nWhat to do:";
    for (std::size_t k = 0; k < advice.size(); ++k)
        if (occurs[k] != 0) text += std::string("\n* ") + advice[k];
    return text;
}

// The flow of a dropped demand and why it has no row.
std::string droppedflow(const SystemInput& in, const FlowNames& flow, const DroppedDemand& d)
{
    // For an industry the number is looked up in the industry list and no region or unit is added,
    // since FlowNames counts names of economic flows only.
    std::string text = d.industry ? item_with_kind(in, 'I', static_cast<std::uint32_t>(d.flow)) : flow(d.flow);
    switch (d.cause) {
    case DropCause::noproducer: return text + " comes from no process";
    case DropCause::cutbyhand: return text + " is cut off by hand";
    case DropCause::truncated:
        return text + " is truncated by the surplus allocation of " +
               (d.other != 0 ? item_with_kind(in, 'P', static_cast<std::uint32_t>(d.other)) : std::string("a process"));
    case DropCause::substitution:
        return text + " counts as " + flow(d.other) + ", which has no row in the system";
    case DropCause::cutbyhandunmade: return text + " is cut off by hand and comes from no process";
    case DropCause::processblockoff: return text + " has no row while the process block (A11) is off";
    case DropCause::industryblockoff: return text + " has no row while the industry block (A22) is off";
    // Unlike the other causes this one is not set by listdroppeddemands: the flow does have a row
    // here, but the row holds no entries.
    case DropCause::emptyrow: return text + " is made and used by no process, so the solve leaves its row out";
    }
    return text;
}

}  // namespace

std::string dropped_demands_message(const Ttrans& t)
{
    const std::vector<DroppedDemand>& demands = t.dropped_demands;
    if (demands.empty()) return {};
    const FlowNames flow(t.input);
    // The numeric value of the cause is the index into this table, so its texts must stay in the
    // order of the enumeration, and a new cause needs a text at its own position.
    static const char* const whattodo[] = {   // by DropCause
        "a flow that comes from no process: add a process that provides it, or change the reference flows of the "
        "alternative",
        "a flow cut off by hand: put it back in the system (Uncut in the Cut-off window)",
        "a flow truncated by a surplus allocation: change the allocation of the process (Allocation window)",
        "a flow that counts as an equivalent flow without a row: give the equivalent flow a process that provides "
        "it, or put it back in the system",
        "a flow cut off by hand that comes from no process: add a process that provides it and put the flow back in "
        "the system (Uncut in the Cut-off window), or change the reference flows of the alternative",
        "a demand on an economic flow while the process block is off: switch the block A11 on (Manage project, page "
        "Settings), or demand industries",
        "a demand on an industry while the industry block is off: switch the block A22 on (Manage project, page "
        "Settings), or demand economic flows",
        "a flow that no process makes or uses: add a process that provides it, or change the reference flows of the "
        "alternative",
    };
    return reportmessage(
        "A demand of an alternative drops out of the system: its flow or industry has no row in the "
        "system solved, so the demand is missing from the results of the alternative:",
        demands.size(), [&](std::size_t i) { return static_cast<std::size_t>(demands[i].cause); },
        [&](std::size_t i) {
            // Dropped demands carry the number among the active alternatives, while names go by
            // list number, so the number is turned back first.
            const auto item = static_cast<std::uint32_t>(t.alternativeitem(demands[i].alternative));
            return item_with_kind(t.input, 'A', item) + ": " + droppedflow(t.input, flow, demands[i]);
        },
        whattodo);
}

// Gives the texts for one active alternative, for a caller that shows them beside its results.
// Number 0 stands for "not active" and gives an empty list.
std::vector<std::string> dropped_flows(const Ttrans& t, std::uint32_t a)
{
    std::vector<std::string> flows;
    if (a == 0) return flows;
    // Made at the first demand that matches, because counting the names goes through all economic
    // flows and most calls may have nothing to name.
    std::optional<FlowNames> flow;
    for (const DroppedDemand& d : t.dropped_demands) {
        if (d.alternative != a) continue;
        if (!flow) flow.emplace(t.input);
        flows.push_back(droppedflow(t.input, *flow, d));
    }
    return flows;
}

namespace {

// "economic flow [G3] natural gas 20 MJ": an entry of a process with its amount (a magnitude).
std::string entrytext(const SystemInput& in, char kind, std::uint32_t x, long double amount)
{
    // The sign is dropped because the text gives the size of the exchange. The amount is rounded
    // to single precision, as the stored data are, so no digits appear that the data do not have.
    std::string text = item_with_kind(in, kind, x) + " " + numtostr(static_cast<float>(std::fabs(amount)));
    const std::string unit = in.itemtext ? in.itemtext(kind, static_cast<std::int32_t>(x), ItemText::unitname) : "";
    return unit.empty() ? text : text + " " + unit;
}

// Texts joined by ", ", the first `shown` of them and the count of the rest.
std::string listtext(const std::vector<std::string>& texts, std::size_t shown = 5)
{
    std::string text;
    // With seven texts and the default of five, the result is the first five and "and 2 more".
    // Callers that must show everything pass the size of the list as `shown`.
    for (std::size_t i = 0; i < texts.size() && i < shown; ++i) text += (i == 0 ? "" : ", ") + texts[i];
    if (texts.size() > shown) text += " and " + std::to_string(texts.size() - shown) + " more";
    return text;
}

}  // namespace

// The warnings are kept so that a message can be made after the solve. buildtechnologymatrix calls
// this once the partition factors have been recomputed; earlier, the check would judge old
// factors.
void Ttrans::listallocationwarnings() { allocation_warnings = findallocationwarnings(); }

// Looks for three things: partitionings whose factors lose or repeat part of an exchange, physical
// bases that add unlike units, and flows that several processes substitute in different ways. It
// reads the partition factors as they stand and changes nothing, so it can be called without
// touching the stored list.
std::vector<AllocationWarning> Ttrans::findallocationwarnings() const
{
    std::vector<AllocationWarning> warnings;
    const SystemInput& in = input;
    if (!in.blockA11) return warnings;
    using Kind = AllocationWarning::Kind;
    for (std::uint32_t p = 1; p <= in.processes && p <= m_functional.size(); ++p) {
        const auto process = static_cast<std::int32_t>(p);
        if (!ispartitioned(process) || !in.partitionfactor) continue;
        const std::vector<std::int32_t>& outputs = m_functional[p - 1];
        // Method 4 is the first partitioning of a process and 5 the second; the callbacks and the
        // message use 1 and 2.
        const std::int32_t partitioning = in.allocationmethod[p - 1] == 4 ? 1 : 2;
        const std::string w = std::to_string(partitioning);
        // The calculation carries an exchange whole wherever its factors add up to 1, even
        // where the Allocation window's check finds fault (an own-slot factor of 1.0066 beside
        // -0.0066 for a product the process takes in again, factors outside 0..1 from a file's
        // own fractions): these are said by that check, not here. What the results get wrong
        // is said here: the part of an exchange that no output carries leaves the system, the
        // part beyond 1 is counted more than once, and an output without its own product (an
        // own-slot factor of 0, as a flexible basis may leave it) makes nothing and leaves the
        // system unsolvable.
        std::vector<std::string> leaving, repeated, productless;
        const auto check = [&](char store, const Tnummatrix* m, std::uint32_t rows) {
            forcolumn(m, p, rows, [&](std::uint32_t x, long double v) {
                // Added in single precision and compared with a tolerance, so three factors of one
                // third are not reported because of rounding.
                float sum = 0;
                for (std::size_t k = 1; k <= outputs.size(); ++k)
                    sum += in.partitionfactor(store, static_cast<std::int32_t>(x), process, static_cast<std::int32_t>(k));
                if (approxequal(1, sum)) return;
                if (sum < 1) {
                    // What is reported is the part that gets lost. An exchange of 20 MJ whose
                    // factors add up to 0.75 loses 20 x (1 - 0.75) = 5, told as "5 MJ of 20". When
                    // the factors add up to 0 the whole amount is lost and "of" would only repeat
                    // it.
                    std::string text = entrytext(in, store, x, v * (1 - static_cast<long double>(sum)));
                    if (sum != 0) text += " of " + numtostr(static_cast<float>(std::fabs(v)));
                    leaving.push_back(text);
                } else {
                    // Here the whole amount is given with the sum of its factors, for example "20
                    // MJ x 1.5" for an exchange that enters the system one and a half times.
                    repeated.push_back(entrytext(in, store, x, v) + " x " + numtostr(sum));
                }
            });
        };
        check('G', in.tmatrix, in.economicflows);
        check('I', in.hmatrix, in.industries);
        check('E', in.imatrix, in.environmentalflows);
        // Outputs without a column are passed over: they take no place in the system, so a factor
        // of 0 for their own product does no harm there.
        for (std::size_t k = 1; k <= outputs.size(); ++k)
            if (output_column(process, static_cast<std::int32_t>(k)) != 0 &&
                in.partitionfactor('G', outputs[k - 1], process, static_cast<std::int32_t>(k)) <= 0)
                productless.push_back(partitionedlabel(process, static_cast<std::int32_t>(k)) + " " +
                                      item_with_kind(in, 'G', static_cast<std::uint32_t>(outputs[k - 1])));
        // One warning per process, with up to three parts, so a process with many faulty exchanges
        // takes one item of the report.
        if (!leaving.empty() || !repeated.empty() || !productless.empty()) {
            std::string text = item_with_kind(in, 'P', p) + ": its partitioning" + w + " is invalid";
            if (!leaving.empty()) text += "; in no output, so out of the system: " + listtext(leaving);
            if (!repeated.empty()) text += "; in the outputs more than once: " + listtext(repeated);
            if (!productless.empty()) text += "; outputs without their own product: " + listtext(productless);
            warnings.push_back({Kind::invalidpartitioning, std::move(text)});
        }

        // The physical basis adds the amounts as they are: 10 MJ and 4 kWh make 14 of nothing.
        if (!in.physical_units_differ) continue;
        const std::vector<std::int32_t> mixed = in.physical_units_differ(process, partitioning);
        if (mixed.empty()) continue;
        std::vector<FunctionalAmount> amounts;
        std::vector<std::string> named;
        for (const std::int32_t e : mixed) {
            const long double v = readentry(in.tmatrix, static_cast<std::uint32_t>(e), p);
            amounts.push_back({static_cast<float>(v), 0});
            named.push_back(entrytext(in, 'G', static_cast<std::uint32_t>(e), v));
        }
        // The shares that the physical basis gives for these amounts, in the same order as the
        // named flows, so the reader can match one list with the other. Both are written in full
        // for that reason.
        std::vector<std::string> shares;
        for (const float share : basisshares(basisphysical, amounts)) shares.push_back(numtostr(share));
        warnings.push_back({Kind::physicalunits, item_with_kind(in, 'P', p) +
                                                                ": the physical basis of its partitioning" + w +
                                                                " adds amounts of different units into the shares " +
                                                                listtext(shares, shares.size()) + ": " +
                                                                listtext(named, named.size())});
    }

    // A substituted flow counts in every process as the first substitution says.
    if (!in.substitutions_of) return warnings;
    for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
        // Only flows that get their row through an equivalent, as in the second pass of dimension,
        // are counted at an exchange rate. For others a disagreement between processes has no
        // effect on the system.
        if (in.equivalentflow[e - 1] == 0 || in.flowcutoff[e - 1] != 1 || in.truncated[e - 1] != 0) continue;
        const std::vector<SystemInput::Substitution> all = in.substitutions_of(static_cast<std::int32_t>(e));
        // A single substitution, or several that agree on both the equivalent flow and the rate,
        // leaves no doubt about what is counted. The rates are compared exactly, so any difference
        // between stored values is reported.
        if (all.size() < 2 || std::all_of(all.begin(), all.end(), [&](const SystemInput::Substitution& x) {
                return x.equivalent == all[0].equivalent && x.rate == all[0].rate;
            }))
            continue;
        const auto as = [&in](const SystemInput::Substitution& x) {
            return item_with_kind(in, 'G', static_cast<std::uint32_t>(x.equivalent)) + " x " + numtostr(x.rate);
        };
        std::vector<std::string> by;
        for (const SystemInput::Substitution& x : all)
            by.push_back(item_with_kind(in, 'P', static_cast<std::uint32_t>(x.process)) + " as " + as(x));
        // The message names what each process asks for and then the first substitution, which is
        // the one the calculation uses for all of them.
        warnings.push_back(
            {Kind::substitutionrates,
             item_with_kind(in, 'G', e) + " is substituted by " + listtext(by, by.size()) + ": " +
                 substitutionusedtext(item_with_kind(in, 'G', static_cast<std::uint32_t>(all[0].equivalent)), all[0].rate,
                                      label('P', all[0].process), all.size())});
    }
    return warnings;
}

// Words the list stored at the last build of A; it does not check anew, so changes made since then
// are not reflected. `unsolved` changes the heading only: the warnings are offered as a possible
// reason when there are no results.
std::string allocation_warnings_message(const Ttrans& t, bool unsolved)
{
    const std::vector<AllocationWarning>& warnings = t.allocation_warnings;
    if (warnings.empty()) return {};
    static const char* const whattodo[] = {   // by AllocationWarning::Kind
        ("an invalid partitioning: give every exchange of the process factors that add up to 1 over its outputs, "
         "and each output its own product (Check in the Allocation window lists each one): under the economic basis "
         "the functional flows need prices, under the standard basis each output one factor for every exchange; or "
         "choose another principle"),
        "a physical basis over different units: choose another principle, or give the functional flows one unit",
        "one flow substituted differently: give every process that substitutes it the same equivalent flow and "
        "exchange rate (Allocation window, page Substitution details)",
    };
    return reportmessage(
        unsolved ? "An allocation does not hold as it is set, which may be why:"
                 : "An allocation does not hold as it is set; the results follow what the calculation makes of it:",
        warnings.size(), [&](std::size_t i) { return static_cast<std::size_t>(warnings[i].kind); },
        [&](std::size_t i) { return warnings[i].text; }, whattodo);
}

// Chooses the record that answers questions about processes. During and after dimensioning that is
// `input`, so the answers agree with the system that was numbered. Before it, the facts provider
// fills a separate record, kept until the next reset. Without such a provider `input` is read as
// it stands. The reference may point to the kept copy, so do not hold it across a reset and a new
// question.
const SystemInput& Ttrans::processfacts() const
{
    if (dimensioned || m_dimensioning) return input;
    const SystemInputProvider& provider = processfactsprovider();
    if (!provider) return input;
    if (!m_factsfresh) {
        // Starts from a blank record, so nothing from an earlier filling remains where the
        // provider leaves a field unset.
        m_facts = SystemInput{};
        provider(m_facts);
        m_factsfresh = true;
    }
    return m_facts;
}

// Returns the functional flows of process p in list order, from the table made at dimensioning or,
// before that, from the data directly. A process number outside the list gives an empty vector.
// The result is a copy, so it remains valid when the table is rebuilt.
std::vector<std::int32_t> Ttrans::functionalflows(std::int32_t p) const
{
    if (dimensioned || m_dimensioning) {
        if (p < 1 || static_cast<std::size_t>(p) > m_functional.size()) return {};
        return m_functional[p - 1];
    }
    // This record has not been through the fitting in dimension, so its vectors may be shorter
    // than the lists. That is why the flow kind is read with a default below.
    const SystemInput& in = processfacts();
    std::vector<std::int32_t> flows;
    if (p >= 1 && static_cast<std::uint32_t>(p) <= in.processes)
        forcolumn(in.tmatrix, static_cast<std::uint32_t>(p), in.economicflows, [&](std::uint32_t e, long double v) {
            if (isfunctionalentry(itemof(in.flowkind, static_cast<std::int32_t>(e), std::uint8_t{0}), v))
                flows.push_back(static_cast<std::int32_t>(e));
        });
    return flows;
}

// Tests the entry in the project data itself and not the table of dimension. It can therefore be
// asked about any pair; a process outside the matrix reads as an entry of 0.
bool Ttrans::isfunctionalflow(std::int32_t e, std::int32_t p) const
{
    const SystemInput& in = processfacts();
    if (e < 1 || p < 1 || static_cast<std::uint32_t>(e) > in.economicflows) return false;
    const long double v = readentry(in.tmatrix, e, p);
    return isfunctionalentry(itemof(in.flowkind, e, std::uint8_t{0}), v);
}

std::int32_t Ttrans::countfunctionalflows(std::int32_t p) const
{
    // The size is taken from the table where it exists, which saves copying the list for each
    // process in the loops of dimension. Any other number goes through functionalflows, which
    // gives an empty list when it is out of range.
    if ((dimensioned || m_dimensioning) && p >= 1 && static_cast<std::size_t>(p) <= m_functional.size())
        return static_cast<std::int32_t>(m_functional[p - 1].size());
    return static_cast<std::int32_t>(functionalflows(p).size());
}

// `k` counts from 1, as in the column labels. The answer 0 means that the process has no such
// output, and 0 is no valid flow number.
std::int32_t Ttrans::getfunctionalflow(std::int32_t p, std::int32_t k) const
{
    const std::vector<std::int32_t> flows = functionalflows(p);
    return k >= 1 && static_cast<std::size_t>(k) <= flows.size() ? flows[k - 1] : 0;
}

// Counts the functional flows that are not cut off. A flow missing from the cut-off vector counts
// as being in the system, which is the same default as dimension uses.
std::int32_t Ttrans::getsystemfunctioncount(std::int32_t p) const
{
    const std::vector<std::int32_t> flows = functionalflows(p);
    const SystemInput& in = processfacts();
    return static_cast<std::int32_t>(std::count_if(flows.begin(), flows.end(), [&](std::int32_t e) {
        return itemof(in.flowcutoff, e, std::uint8_t{1}) == 1;
    }));
}

// An unknown process number reads as method 1, no allocation, and so is not partitioned.
bool Ttrans::ispartitioned(std::int32_t p) const
{
    const std::uint8_t method = itemof(processfacts().allocationmethod, p, std::uint8_t{1});
    return method == 4 || method == 5;
}

// Finds the column of output k of process p from the first column kept in columnindex, by counting
// the earlier outputs that have rows. If the first is column 5 and outputs 1 and 3 have rows,
// output 3 is in 5 + 1 + 0 = 6 and output 2 gives 0. This must follow the same rule as the column
// loop in dimension, or entries land in another output's column. For a process that is not
// partitioned, k is ignored.
std::uint32_t Ttrans::output_column(std::int32_t p, std::int32_t k) const
{
    if (p < 1 || static_cast<std::uint32_t>(p) > columnindex.length) return 0;
    auto column = static_cast<std::uint32_t>(columnindex.getelement(static_cast<std::uint32_t>(p)));
    if (column == 0 || !ispartitioned(p)) return column;
    const std::vector<std::int32_t> outputs = functionalflows(p);
    if (k < 1 || static_cast<std::size_t>(k) > outputs.size()) return 0;
    if (!flow_has_row(outputs[k - 1])) return 0;
    for (std::int32_t i = 1; i < k; ++i) column += flow_has_row(outputs[i - 1]) ? 1 : 0;
    return column;
}

// True also for a substituted flow that shares the row of its equivalent. The length test lets it
// answer false while no index has been made yet.
bool Ttrans::flow_has_row(std::int32_t e) const
{
    return e >= 1 && static_cast<std::uint32_t>(e) <= rowindex.length && rowindex.getelement(static_cast<std::uint32_t>(e)) != 0;
}

// Letter a stands for output 1 (96 + 1 is its character code), c for output 3, as in [P7c]. The
// range a to z allows outputs 1 to 26; columnitem recognises no other letter when it reads the
// label back.
std::string Ttrans::partitionedlabel(std::int32_t p, std::int32_t k)
{
    return "[P" + std::to_string(p) + static_cast<char>(96 + k) + "]";
}

namespace {

// Compressed columns built one column at a time, as the engine's matrices are: the entries of a
// column may come in any row order and meet on one row (flows that share a row through an
// equivalent flow), and are summed there in the order they come, each sum rounded to single as
// a stored element is.
class ColumnAssembly {
public:
    // `entries`: about as many as will be stored; a column's room is not doubled over and over
    // while a large matrix is assembled, and the room kept is what the entries need.
    explicit ColumnAssembly(std::size_t entries)
    {
        // Column j holds the entries from start j - 1 up to, but not including, start j (counted
        // from 0). The leading 0 is the start of the first column.
        m_start.push_back(0);
        m_row.reserve(entries);
        m_value.reserve(entries);
    }

    // Entries wait here until next closes the column, because sorting and adding need the column
    // complete.
    void add(std::uint32_t row, long double value) { m_pending.push_back({row, value}); }

    // Closes the current column.
    void next()
    {
        // Stable: entries on one row keep their order. Columns are short and nearly sorted.
        for (std::size_t k = 1; k < m_pending.size(); ++k)
            for (std::size_t q = k; q > 0 && m_pending[q - 1].row > m_pending[q].row; --q)
                std::swap(m_pending[q - 1], m_pending[q]);
        // Each pass takes all entries of one row. With 2 on row 3, 5 on row 1 and -2 on row 3, the
        // sorted column stores 5 on row 1 and nothing on row 3. The sum is rounded at every step,
        // so the order of the entries can change its last digit; the stable sort keeps that order
        // fixed.
        for (std::size_t k = 0; k < m_pending.size();) {
            const std::uint32_t row = m_pending[k].row;
            float sum = 0;
            for (; k < m_pending.size() && m_pending[k].row == row; ++k)
                sum = static_cast<float>(static_cast<long double>(sum) + m_pending[k].value);
            // Amounts that cancel out leave no stored element, so the count of stored entries and
            // the search for empty rows see only real ones.
            if (sum != 0) {
                m_row.push_back(row);
                m_value.push_back(sum);
            }
        }
        m_pending.clear();
        // An empty column also gets its end recorded. Calling next exactly once per column is what
        // keeps the later columns at their right numbers.
        m_start.push_back(static_cast<std::uint32_t>(m_row.size()));
    }

    // Hands the assembled arrays over by moving them, so the object cannot be used for a second
    // matrix. It expects `columns` calls of next, which together with the leading 0 make columns +
    // 1 starts.
    void into(Tnummatrix& m, std::uint32_t rows, std::uint32_t columns)
    {
        // Spare room of up to an eighth is accepted: with 800 entries stored, up to 100 unused
        // places stay. Shrinking copies the arrays, which is not worth it for less.
        if (m_row.capacity() - m_row.size() > m_row.size() / 8) {   // partitioned columns outgrew the guess
            m_row.shrink_to_fit();
            m_value.shrink_to_fit();
        }
        m.assigncolumns(rows, columns, std::move(m_start), std::move(m_row), std::move(m_value));
    }

private:
    struct Pending {
        std::uint32_t row;
        long double value;
    };
    std::vector<Pending> m_pending;
    std::vector<std::uint32_t> m_start, m_row;
    std::vector<float> m_value;
};

}  // namespace

// Reverses columnindex: for each column of the system, the item it comes from and, for a
// partitioned process, which output. Both matrix builders walk this list, so their columns are in
// the same order and refer to the same items.
std::vector<Ttrans::ColumnItem> Ttrans::columnsources() const
{
    std::vector<ColumnItem> sources(columns);
    // Ignores 0 and numbers beyond the system, so an item without a column needs no test of its
    // own.
    const auto place = [&](std::int32_t c, ColumnItem item) {
        if (c >= 1 && static_cast<std::uint32_t>(c) <= columns) sources[c - 1] = item;
    };
    // With the process block off the processes have index 0 and are passed over, which leaves the
    // columns to the industries.
    for (std::uint32_t p = 1; p <= input.processes && p <= columnindex.length; ++p) {
        const std::int32_t c = columnindex.getelement(p);
        if (c == 0) continue;
        if (!ispartitioned(static_cast<std::int32_t>(p))) {
            place(c, {'P', static_cast<std::int32_t>(p), 0});
            continue;
        }
        for (std::int32_t k = 1; k <= countfunctionalflows(static_cast<std::int32_t>(p)); ++k)
            if (const std::uint32_t column = output_column(static_cast<std::int32_t>(p), k); column != 0)
                place(static_cast<std::int32_t>(column), {'P', static_cast<std::int32_t>(p), k});
    }
    for (std::uint32_t i = 1; i <= input.industries && input.processes + i <= columnindex.length; ++i)
        place(columnindex.getelement(input.processes + i), {'I', static_cast<std::int32_t>(i), 0});
    return sources;
}

// Assembles A column by column from the stored entries of the data matrices. Each entry is sent to
// the row its flow or industry has in rowindex, converted by exchange rate and partition factor
// where these apply. Afterwards the allocation is checked and the factorisation of the old matrix
// is dropped. It needs a current dimensioning, as the size and both index vectors come from there.
void Ttrans::buildtechnologymatrix()
{
    SystemInput& in = input;
    sizematrix(technologymatrix, rows, columns);
    auto rate = [&](std::uint32_t e) { return static_cast<long double>(in.exchangerate[e - 1]); };
    auto factor = [&](char store, std::uint32_t x, std::int32_t p, std::int32_t k) {
        return in.partitionfactor ? static_cast<long double>(in.partitionfactor(store, static_cast<std::int32_t>(x), p, k)) : 1.0L;
    };
    // Factors that follow from a basis, such as prices or amounts, are recomputed before any is
    // read, since those data may have changed. buildinterventionmatrix does not do this itself and
    // reads the factors as they are left here.
    if (in.blockA11)
        for (std::uint32_t p = 1; p <= in.processes; ++p)
            if (ispartitioned(p) && in.applybasis) in.applybasis(p, in.allocationmethod[p - 1] == 4 ? 1 : 2);
    // Column by column over the stored entries of the data: the process data (A11) and the
    // industry inputs of processes (A21) in a process column; the industry table (A22: 1 - t on
    // the diagonal, -t elsewhere) and the economic inputs of industries (A12) in an industry one.
    m_nonempty.reset();
    // The industries are added to the estimate because the diagonal of the industry table may need
    // a 1 where the data store nothing.
    ColumnAssembly a(storedentries({in.tmatrix, in.hmatrix, in.industrytmatrix, in.industryhmatrix}) + in.industries);
    for (const ColumnItem& source : columnsources()) {
        const std::int32_t p = source.number;
        const std::int32_t k = source.output;
        if (source.kind == 'P') {
            if (in.blockA11)
                forcolumn(in.tmatrix, p, in.economicflows, [&](std::uint32_t e, long double v) {
                    // 0 means that the flow is cut off, truncated or without an equivalent in the
                    // system; its amount is then left out of A.
                    const std::int32_t r = rowindex.getelement(e);
                    // The rate turns an amount into that of the flow whose row it goes to. An
                    // entry of 2 at rate 0.5 counts as 1, and with a partition factor of 0.25 the
                    // output's column gets 0.25. Output 0 means an undivided process, which has no
                    // factor.
                    if (r != 0) a.add(r, k == 0 ? v * rate(e) : v * rate(e) * factor('G', e, p, k));
                });
            if (in.blockA21)
                forcolumn(in.hmatrix, p, in.industries, [&](std::uint32_t j, long double v) {
                    const std::int32_t r = rowindex.getelement(in.economicflows + j);
                    // Industry inputs have no exchange rate, so the partition factor is the only
                    // thing that changes them.
                    if (r != 0) a.add(r, k == 0 ? v : v * factor('I', j, p, k));
                });
        } else if (source.kind == 'I') {
            const auto i = static_cast<std::uint32_t>(p);
            if (in.blockA22) {
                // Records whether the data hold an own use of industry i. With 0.2 stored the
                // diagonal becomes 1 - 0.2 = 0.8 in the loop. If nothing is stored, or a zero that
                // forcolumn skips, the loop does not reach the diagonal and the plain 1 has to be
                // added afterwards.
                bool diagonal = false;
                forcolumn(in.industrytmatrix, i, in.industries, [&](std::uint32_t j, long double t) {
                    diagonal = diagonal || j == i;
                    a.add(processrows + j, (j == i ? 1.0L : 0.0L) - t);
                });
                if (!diagonal) a.add(processrows + i, 1);
            }
            if (in.blockA12)
                forcolumn(in.industryhmatrix, i, in.economicflows, [&](std::uint32_t e, long double v) {
                    const std::int32_t r = rowindex.getelement(e);
                    if (r != 0) a.add(r, v * rate(e));
                });
        }
        // Called for every source, also one that added nothing, so that an empty column keeps its
        // place.
        a.next();
    }
    a.into(technologymatrix, rows, columns);
    // At this point the factors are the ones A was built with, so the warnings describe the very
    // matrix that will be solved.
    listallocationwarnings();
    technologybuilt = true;
    // A factorisation belongs to one matrix. Keeping the old one would solve new demands with the
    // previous system.
    if (results != nullptr) {
        results->intensitybuilt = false;
        results->dropfactors();
    }
}

// Assembles the environmental flows per column of A. The rows are the list numbers of the
// environmental flows themselves: there is no cut-off and no index vector for them. Columns come
// from columnsources and so match those of A. Build A first when allocation data changed, because
// that is where the partition factors are recomputed.
void Ttrans::buildinterventionmatrix()
{
    SystemInput& in = input;
    sizematrix(interventionmatrix, in.environmentalflows, columns);
    ColumnAssembly b(storedentries({in.imatrix, in.industryimatrix}));
    for (const ColumnItem& source : columnsources()) {
        const std::int32_t p = source.number;
        const std::int32_t k = source.output;
        if (source.kind == 'P' && in.blockA11)
            forcolumn(in.imatrix, p, in.environmentalflows, [&](std::uint32_t g, long double v) {
                const long double f = k == 0 || !in.partitionfactor ? 1.0L : in.partitionfactor('E', static_cast<std::int32_t>(g), p, k);
                b.add(g, v * f);
            });
        if (source.kind == 'I' && in.blockA22) forcolumn(in.industryimatrix, p, in.environmentalflows, [&](std::uint32_t g, long double v) { b.add(g, v); });
        b.next();
    }
    b.into(interventionmatrix, in.environmentalflows, columns);
    interventionbuilt = true;
    // The factorisation of A is kept, since this matrix plays no part in it; only what was
    // computed from the interventions has to be done again.
    if (results != nullptr) {
        results->intensitybuilt = false;
        results->solvedalternative = 0;
    }
}

// Records which alternative the vector was made for along with the vector itself, so that later
// code can tell whose demand it holds.
void Ttrans::setfinaldemand(std::uint32_t a)
{
    demandof(a, finaldemand);
    demandalternative = a;
    demandset = true;
}

// Writes the demand of active alternative a into a vector of the caller, without touching the
// stored one. A number that no alternative has leads to item 0, whose column visits nothing, so no
// demand is entered.
void Ttrans::demandof(std::uint32_t a, Tnumvector& f) const
{
    const std::int32_t x = alternativeitem(a);
    sizevector(f, rows);
    if (input.blockA11)
        forcolumn(input.fmatrix, x, input.economicflows, [&](std::uint32_t e, long double v) {
            const std::int32_t r = rowindex.getelement(e);
            // Added rather than set, because flows that share a row may both be demanded: 3 of a
            // flow and 4 of another that counts as it at rate 0.5 give 3 + 2 = 5 on that row.
            if (r != 0) f.addtoelement(r, v * input.exchangerate[e - 1]);
        });
    if (input.blockA22)
        forcolumn(input.ymatrix, x, input.industries, [&](std::uint32_t j, long double v) {
            const std::int32_t r = rowindex.getelement(input.economicflows + j);
            // Setting is enough here, as each industry has a row to itself.
            if (r != 0) f.setelement(r, v);
        });
}

// Copies the selected categories into consecutive rows. If categories 2 and 5 are selected they
// become rows 1 and 2. The columns are environmental flow numbers, the same as the rows of the
// intervention matrix.
void Ttrans::buildcharacterisationmatrix()
{
    sizematrix(characterisationmatrix, categories, input.environmentalflows);
    for (std::uint32_t i = 1; i <= input.categories; ++i) {
        const std::int32_t s = categoryindex.getelement(i);
        if (s != 0)
            forrow(input.cmatrix, i, input.environmentalflows,
                   [&](std::uint32_t g, long double v) { characterisationmatrix.setelement(s, g, v); });
    }
    characterisationbuilt = true;
    if (results != nullptr) results->solvedalternative = 0;
}

void Ttrans::buildnormalisationtotals()
{
    sizevector(normalisationtotals, input.environmentalflows);
    // Without a family or a total set nothing is filled in; a family may then use its own totals
    // per category, which are kept in the record.
    if (input.currentfamily != 0 && input.totalset != 0)
        forcolumn(input.totmatrix, input.totalset, input.environmentalflows,
                  [&](std::uint32_t g, long double v) { normalisationtotals.setelement(g, v); });
    totalsbuilt = true;
    if (results != nullptr) results->solvedalternative = 0;
}

// Puts the weights in the order of the selected categories, the same as the rows of the
// characterisation matrix. familyweights is indexed directly and relies on dimension having fitted
// it to the list.
void Ttrans::buildweights()
{
    sizevector(weights, categories);
    for (std::uint32_t i = 1; i <= input.categories; ++i) {
        const std::int32_t s = categoryindex.getelement(i);
        if (s != 0) weights.setelement(s, input.familyweights[i - 1]);
    }
    weightsbuilt = true;
    if (results != nullptr) results->solvedalternative = 0;
}

// A line without a nonzero entry makes the count of used lines smaller than the size of the
// system, so comparing the counts is enough.
bool Ttrans::hasemptyrowcolumn() const
{
    const NonemptyLines& used = nonempty_lines();
    return used.rows < rows || used.columns < columns;
}

// Finds which rows and columns of A hold at least one nonzero entry, and keeps the answer because
// it takes a pass over the whole matrix. The reference points to the kept copy, which the next
// recount or reset replaces.
const Ttrans::NonemptyLines& Ttrans::nonempty_lines() const
{
    // Kept only for A as the builder made it, and for the counts it was made with.
    if (m_nonempty && technologybuilt && m_nonempty->row.size() == std::size_t{rows} + 1 &&
        m_nonempty->column.size() == std::size_t{columns} + 1)
        return *m_nonempty;
    // The flag vectors have one element more than there are lines, so row i is element i. Their
    // sizes also show, at the next call, whether the system still has the same dimensions.
    NonemptyLines lines;
    lines.row.assign(std::size_t{rows} + 1, 0);
    lines.column.assign(std::size_t{columns} + 1, 0);
    for (std::uint32_t j = 1; j <= std::min(technologymatrix.usedcolumns, columns); ++j)
        technologymatrix.forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
            // One nonzero entry proves both its row and its column used.
            if (v != 0 && i <= rows) lines.row[i] = lines.column[j] = 1;
        });
    const auto used = [](const std::vector<char>& flags) {
        // Skips element 0, which stands for no line.
        return static_cast<std::uint32_t>(std::count(flags.begin() + 1, flags.end(), 1));
    };
    lines.rows = used(lines.row);
    lines.columns = used(lines.column);
    m_nonempty = std::move(lines);
    return *m_nonempty;
}

// Works out the item behind a column from its label. In [P7c] the character before the bracket is
// a letter, so output c (99 - 96 = 3) is split off and [P7] is parsed; in [P7] that character is a
// digit and the output stays at its default. The labels must therefore keep the form that
// dimension and partitionedlabel give them.
Ttrans::ColumnItem Ttrans::columnitem(std::uint32_t column) const
{
    const std::string text = columnlabels.getelement(column);
    ColumnItem item;
    Titemlabel parsed;
    if (text.size() >= 3 && text[text.size() - 2] >= 'a' && text[text.size() - 2] <= 'z') {
        parseitemlabel(text.substr(0, text.size() - 2) + "]", parsed);
        item.output = text[text.size() - 2] - 96;
    } else {
        parseitemlabel(text, parsed);
    }
    item.kind = parsed.kind;
    item.number = parsed.number;
    return item;
}

Ttrans::ColumnItem Ttrans::rowitem(std::uint32_t row) const
{
    Titemlabel parsed;
    parseitemlabel(rowlabels.getelement(row), parsed);
    return ColumnItem{parsed.kind, parsed.number, 0};
}

// Judges the entry of A, after exchange rates, partition factors and shared rows have been
// applied, whereas isfunctionalflow judges the project data. The two can differ for the same
// process and flow.
bool Ttrans::isfunctional(std::uint32_t row, std::uint32_t column) const
{
    return isfunctionalentry(getrowkind(row), technologymatrix.getelement(row, column));
}

// Industry rows count as goods, as anything that is not labelled W does.
std::uint8_t Ttrans::getrowkind(std::uint32_t row) const { return rowitem(row).kind == 'W' ? 1 : 0; }

// Searches the index vector for the list number of an active alternative, or gives 0 when there is
// none. `a` must be 1 or more, because 0 is what the inactive alternatives hold and would match
// the first of these.
std::int32_t Ttrans::alternativeitem(std::uint32_t a) const
{
    for (std::uint32_t x = 1; x <= alternativeindex.length; ++x)
        if (static_cast<std::uint32_t>(alternativeindex.getelement(x)) == a) return static_cast<std::int32_t>(x);
    return 0;
}

// The same search for categories, and with the same condition: numbers start at 1, as categories
// that are not selected hold 0.
std::int32_t Ttrans::categoryitem(std::uint32_t c) const
{
    for (std::uint32_t i = 1; i <= categoryindex.length; ++i)
        if (static_cast<std::uint32_t>(categoryindex.getelement(i)) == c) return static_cast<std::int32_t>(i);
    return 0;
}

std::string Ttrans::itemtext(char kind, std::int32_t item, ItemText text) const
{
    // The installed texts read the lists as they stand; only before the first dimensioning
    // must they come from the facts provider.
    const auto& texts = input.itemtext ? input.itemtext : processfacts().itemtext;
    if (texts) return texts(kind, item, text);
    // With no texts installed the label stands in for the three names. Codes, units, regions and
    // reference flows have no substitute and come back empty.
    if (text == ItemText::name || text == ItemText::fullname || text == ItemText::displayname) return label(kind, item);
    return {};
}

// Names output k of process p with the prefix from the settings. A waste flow is a function of the
// process that takes it in, so it gets the input text. Empty when there is no such output or no
// settings are loaded.
std::string Ttrans::functiontext(std::int32_t p, std::int32_t k, bool fullname) const
{
    const std::int32_t e = getfunctionalflow(p, k);
    if (e == 0 || programsettings == nullptr) return {};
    const bool waste = itemof(processfacts().flowkind, e, std::uint8_t{0}) != 0;
    return (waste ? programsettings->inputtext : programsettings->outputtext) +
           itemtext(waste ? 'W' : 'G', e, fullname ? ItemText::fullname : ItemText::name);
}

namespace {
bool labelsshown() { return programsettings != nullptr && programsettings->includelabels; }
}  // namespace

std::string Ttrans::functiondisplaytext(std::int32_t p, std::int32_t k) const
{
    return labelsshown() ? partitionedlabel(p, k) + " " + functiontext(p, k) : functiontext(p, k);
}

std::string Ttrans::partitionedname(std::int32_t p, std::int32_t k) const
{
    return itemtext('P', p, ItemText::name) + "; " + functiontext(p, k);
}

std::string Ttrans::partitionedfullname(std::int32_t p, std::int32_t k) const
{
    return itemtext('P', p, ItemText::fullname) + "; " + functiontext(p, k, true);
}

std::string Ttrans::partitioneddisplayname(std::int32_t p, std::int32_t k) const
{
    return labelsshown() ? partitionedlabel(p, k) + " " + partitionedname(p, k) : partitionedname(p, k);
}

// The names of a partitioned column include its output, so that the columns of one process can be
// told apart. Other texts, such as code or region, belong to the process as a whole and are the
// same for all its outputs.
std::string Ttrans::columntext(std::uint32_t column, ItemText text) const
{
    const ColumnItem item = columnitem(column);
    if (item.output == 0) return itemtext(item.kind, item.number, text);
    switch (text) {
    case ItemText::name: return partitionedname(item.number, item.output);
    case ItemText::fullname: return partitionedfullname(item.number, item.output);
    case ItemText::displayname: return partitioneddisplayname(item.number, item.output);
    default: return itemtext('P', item.number, text);
    }
}

double Ttrans::itemvalue(char kind, std::int32_t item, ItemValue value) const
{
    // Wastes and goods stand in one list of economic flows, so W is passed on as G; the two differ
    // in the label only.
    return input.itemvalue ? input.itemvalue(kind == 'W' ? 'G' : kind, item, value) : 0.0;
}

std::uint32_t Ttrans::getcolumnstage(std::uint32_t column) const
{
    const ColumnItem item = columnitem(column);
    // For a partitioned column the number is that of the process, so all its outputs report the
    // same stage.
    return static_cast<std::uint32_t>(itemvalue(item.kind, item.number, ItemValue::stage));
}

std::uint32_t Ttrans::getcolumnregion(std::uint32_t column) const
{
    const ColumnItem item = columnitem(column);
    return static_cast<std::uint32_t>(itemvalue(item.kind, item.number, ItemValue::region));
}

std::uint32_t Ttrans::getrowclass(std::uint32_t row) const
{
    const ColumnItem item = rowitem(row);
    // Industries have no class of their own in the item numbers, so their rows get the fixed value
    // 1.
    return item.kind == 'I' ? 1 : static_cast<std::uint32_t>(itemvalue(item.kind, item.number, ItemValue::klass));
}

std::uint32_t Ttrans::getrowregion(std::uint32_t row) const
{
    const ColumnItem item = rowitem(row);
    return static_cast<std::uint32_t>(itemvalue(item.kind, item.number, ItemValue::region));
}

std::uint32_t Ttrans::getrowunit(std::uint32_t row) const
{
    const ColumnItem item = rowitem(row);
    return static_cast<std::uint32_t>(itemvalue(item.kind, item.number, ItemValue::unit));
}

float Ttrans::getrowprice(std::uint32_t row) const
{
    const ColumnItem item = rowitem(row);
    return static_cast<float>(itemvalue(item.kind, item.number, ItemValue::price));
}

std::string Ttrans::rowtext(std::uint32_t row, ItemText text) const
{
    const ColumnItem item = rowitem(row);
    return itemtext(item.kind, item.number, text);
}

std::string Ttrans::getcolumnlabel(std::uint32_t column) const { return columnlabels.getelement(column); }
std::string Ttrans::getcolumnname(std::uint32_t column) const { return columntext(column, ItemText::name); }
std::string Ttrans::getcolumnfullname(std::uint32_t column) const { return columntext(column, ItemText::fullname); }
std::string Ttrans::getcolumndisplayname(std::uint32_t column) const { return columntext(column, ItemText::displayname); }
std::string Ttrans::getcolumnunitname(std::uint32_t column) const
{
    const ColumnItem item = columnitem(column);
    return itemtext(item.kind, item.number, ItemText::unitname);
}

// Looks in three places in turn: a partitioned output is computed from its entries, other items
// come from the vectors in the record, and beyond those the callback is asked. Without a callback
// the value added is 0.
float Ttrans::getcolumnvalueadded(std::uint32_t column) const
{
    const ColumnItem item = columnitem(column);
    if (item.kind == 'P' && item.output != 0) return partitionedvalueadded(item.number, item.output);
    if (item.kind != 'P' && item.kind != 'I') return 0;
    const std::vector<float>& given = item.kind == 'P' ? input.processvalueadded : input.industryvalueadded;
    if (item.number >= 1 && static_cast<std::size_t>(item.number) <= given.size()) return given[item.number - 1];
    return input.valueadded ? input.valueadded(item.kind, item.number) : 0.0F;
}

// Each output of a partitioned process earns and pays its share of every entry, as its column
// of A carries it; the whole process's value added on each output would count it once per output.
float Ttrans::partitionedvalueadded(std::int32_t p, std::int32_t k) const
{
    const SystemInput& in = input;
    const auto process = static_cast<std::uint32_t>(p);
    float sum = 0;
    const auto add = [&](char store, const Tnummatrix* m, std::uint32_t rows) {
        forcolumn(m, process, rows, [&](std::uint32_t x, long double v) {
            const auto row = static_cast<std::int32_t>(x);
            // Without item values all prices are 0, and so is the value added of the output.
            const auto price = in.itemvalue ? static_cast<float>(in.itemvalue(store, row, ItemValue::price)) : 0.0F;
            const float factor = in.partitionfactor ? in.partitionfactor(store, row, p, k) : 1.0F;
            // Entries carry their sign, so a negative one lowers the sum. A product of 10 at price
            // 2 and an entry of -4 at price 1, both with factor 0.5, give 10 - 2 = 8.
            sum += static_cast<float>(v) * price * factor;
        });
    };
    add('G', in.tmatrix, in.economicflows);
    add('I', in.hmatrix, in.industries);
    add('E', in.imatrix, in.environmentalflows);
    return sum;
}

namespace {
// "none", the one hit's display name, or the number of hits.
template <class Name>
std::string hitstext(std::uint32_t hits, std::uint32_t only, Name name)
{
    if (hits == 0) return "none";
    if (hits == 1) return name(only);
    return std::to_string(hits);
}
}  // namespace

// Describes what a column makes: "none", the display name of its one functional row, or the number
// of them. Throws when the column is outside the matrix, which is also the case before A is built.
std::string Ttrans::getcolumnfunctions(std::uint32_t column) const
{
    if (column == 0 || column > technologymatrix.usedcolumns) throw ERangeError();
    std::uint32_t hits = 0, only = 0;
    technologymatrix.forEachInColumn(column, [&](std::uint32_t i, std::uint32_t j, long double) {
        // `only` holds the last hit, which is the right one when there is exactly one; hitstext
        // does not use it otherwise.
        if (isfunctional(i, j)) ++hits, only = i;
    });
    return hitstext(hits, only, [&](std::uint32_t r) { return getrowdisplayname(r); });
}

// The same along a row: the columns for which the entry is functional. On a waste row these are
// the processes that take the waste in, not those that produce it.
std::string Ttrans::getrowproducers(std::uint32_t row) const
{
    if (row == 0 || row > technologymatrix.usedrows) throw ERangeError();
    std::uint32_t hits = 0, only = 0;
    technologymatrix.forEachInRow(row, [&](std::uint32_t i, std::uint32_t j, long double) {
        if (isfunctional(i, j)) ++hits, only = j;
    });
    return hitstext(hits, only, [&](std::uint32_t c) { return getcolumndisplayname(c); });
}

std::string Ttrans::getrowlabel(std::uint32_t row) const { return rowlabels.getelement(row); }
std::string Ttrans::getrowname(std::uint32_t row) const { return rowtext(row, ItemText::name); }
std::string Ttrans::getrowfullname(std::uint32_t row) const { return rowtext(row, ItemText::fullname); }
std::string Ttrans::getrowdisplayname(std::uint32_t row) const { return rowtext(row, ItemText::displayname); }
std::string Ttrans::getrowsecondname(std::uint32_t row) const { return rowtext(row, ItemText::code); }

// A number that belongs to no active alternative gives an empty text instead of an error; the
// category texts below work the same way.
std::string Ttrans::alternativetext(std::uint32_t a, ItemText text) const
{
    const std::int32_t x = alternativeitem(a);
    return x == 0 ? std::string() : itemtext('A', x, text);
}

std::string Ttrans::categorytext(std::uint32_t c, ItemText text) const
{
    const std::int32_t i = categoryitem(c);
    return i == 0 ? std::string() : itemtext('C', i, text);
}

std::string Ttrans::getalternativelabel(std::uint32_t a) const
{
    const std::int32_t x = alternativeitem(a);
    return x == 0 ? std::string() : label('A', x);
}

std::string Ttrans::getalternativename(std::uint32_t a) const { return alternativetext(a, ItemText::name); }
std::string Ttrans::getalternativedisplayname(std::uint32_t a) const { return alternativetext(a, ItemText::displayname); }
std::string Ttrans::getalternativereferenceflows(std::uint32_t a) const { return alternativetext(a, ItemText::flows); }

float Ttrans::getalternativecost(std::uint32_t a) const
{
    const std::int32_t x = alternativeitem(a);
    // The item number comes from the index vector, so it lies within the list that dimension
    // fitted the costs to.
    return x == 0 ? 0.0F : input.alternativecost[x - 1];
}

std::string Ttrans::getcategorylabel(std::uint32_t c) const
{
    const std::int32_t i = categoryitem(c);
    return i == 0 ? std::string() : label('C', i);
}

std::string Ttrans::getcategoryname(std::uint32_t c) const { return categorytext(c, ItemText::name); }
std::string Ttrans::getcategoryfullname(std::uint32_t c) const { return categorytext(c, ItemText::fullname); }
std::string Ttrans::getcategorydisplayname(std::uint32_t c) const { return categorytext(c, ItemText::displayname); }
std::string Ttrans::getcategoryunitname(std::uint32_t c) const { return categorytext(c, ItemText::unitname); }
std::string Ttrans::getcategoryregiontext(std::uint32_t c) const { return categorytext(c, ItemText::regiontext); }

// Judges a category by the signs of its factors: positive ones make it emission-oriented, negative
// ones resource-oriented, both together mixed. A category without nonzero factors gives "none". It
// reads the built matrix and throws for a row outside it, so characterisation has to be built
// first.
std::string Ttrans::getcategoryorientation(std::uint32_t c) const
{
    if (c == 0 || c > characterisationmatrix.usedrows) throw ERangeError();
    bool negative = false, positive = false;
    characterisationmatrix.forEachInRow(c, [&](std::uint32_t, std::uint32_t, long double v) {
        negative = negative || v < 0;
        positive = positive || v > 0;
    });
    if (negative && positive) return "mixed";
    if (negative) return "resource-oriented";
    if (positive) return "emission-oriented";
    return "none";
}
