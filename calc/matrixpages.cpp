// calc/matrixpages.cpp
#include "calc/matrixpages.h"

#include "calc/detail/resulttables.h"
#include "calc/impacttables.h"
#include "calc/results.h"
#include "calc/solveadvice.h"
#include "calc/trans.h"
#include "model/itemdata.h"
#include "model/projectdata.h"
#include "toolkit/numtext.h"

#include <cmath>
#include <sstream>

using resulttables::at;
using resulttables::element;
using resulttables::entry;

namespace {

// Lets a caller iterate or read a data matrix that was not given as if it had no entries, with no
// null check of its own. The matrix passed in is returned by reference, not copied, and the empty
// one is a single shared object that lives until the program ends.
const Tnummatrix& orempty(const Tnummatrix* m)
{
    static const Tnummatrix empty(0, 0);
    return m == nullptr ? empty : *m;
}

// x times y over the stored entries only, whatever the used sizes: a data matrix may be used
// over fewer rows or columns than its partner.
void multiplyentries(const Tnummatrix& x, const Tnummatrix& y, Tnummatrix& product)
{
    x.forEachEntry([&](std::uint32_t i, std::uint32_t k, long double v) {
        // An entry x(i, k) needs row k of y. Where y is used over fewer rows there is nothing to
        // multiply with, so the entry adds nothing to the product, as if the missing row were
        // zero.
        if (k > y.usedrows || v == 0) return;
        y.forEachInRow(k, [&](std::uint32_t, std::uint32_t j, long double w) {
            // The sum over k arrives one term at a time, so the cell is read back and written with
            // the new term. With x(1,2)=3, y(2,4)=5, x(1,3)=2 and y(3,4)=1, product(1,4) becomes
            // 15 and then 17. Whatever the product already holds is added to, so the caller must
            // pass an empty one.
            product.setelement(i, j, entry(product, i, j) + v * w);
        });
    });
}

// Per process and per economic flow, what the diagnosis and the information count, in one
// pass over the entries of the technology data.
struct FlowCounts {
    // The vectors are indexed by item number, which starts at 1. Slot 0 exists but stays at its
    // initial value.
    std::vector<std::int32_t> functional;   // per process
    std::vector<std::string> functionallabels;
    std::vector<std::int32_t> entries;      // per process: non-zero entries
    std::vector<std::int32_t> outputs;      // per flow: entries > 0
    std::vector<std::int32_t> inputs;       // per flow: entries < 0
    // The labels are appended one after another without a separator, in the order in which the
    // matrix hands out its entries.
    std::vector<std::string> producerlabels;   // per good: processes with entries > 0
};

// Shared by the information page and the diagnosis, so that both count from the same entries. It
// reads the project's own technology data, not the transformed matrix, so cut-off and allocation
// do not change these counts.
FlowCounts countflows(const ResultSource& src)
{
    const SystemInput& in = src.trans.input;
    FlowCounts n;
    // One slot more than there are items, so that the item number can be used as the index without
    // subtracting 1.
    n.functional.assign(in.processes + 1, 0);
    n.functionallabels.assign(in.processes + 1, std::string());
    n.entries.assign(in.processes + 1, 0);
    n.outputs.assign(in.economicflows + 1, 0);
    n.inputs.assign(in.economicflows + 1, 0);
    n.producerlabels.assign(in.economicflows + 1, std::string());
    orempty(in.tmatrix).forEachEntry([&](std::uint32_t e, std::uint32_t p, long double v) {
        // The vectors are sized by the system's counts, not by the matrix, so an entry beyond them
        // must be skipped before anything is indexed. A stored zero is skipped too: it does not
        // attach a process to a flow.
        if (e > in.economicflows || p > in.processes || v == 0) return;
        ++n.entries[p];
        const std::uint8_t kind = at(in.flowkind, e, 0);
        if (v > 0) ++n.outputs[e];
        if (v < 0) ++n.inputs[e];
        // Kind 0 is a good, which is supplied by a positive entry. For waste a positive entry is
        // waste that is given off, so its process is not noted as a producer.
        if (kind == 0 && v > 0) n.producerlabels[e] += src.facts('P', static_cast<std::int32_t>(p)).label;
        if (isfunctionalentry(kind, v)) {
            ++n.functional[p];
            n.functionallabels[p] += src.facts('G', static_cast<std::int32_t>(e)).label;
        }
    });
    return n;
}

// Takes the counts as arguments because the page asks twice: once for the whole matrix and once
// for what remains without its empty rows and columns.
std::string shapeline(std::uint64_t rows, std::uint64_t columns)
{
    if (rows == columns) return "* square technology matrix";
    if (rows > columns) return "* rectangular technology matrix: more economic flows than processes";
    return "* rectangular technology matrix: more processes than economic flows";
}

}  // namespace

// Each section is appended when its box in `choice` is ticked, in a fixed order, and reads what
// the caller has left in `src`; nothing is calculated or solved here. `alternative` is the one
// chosen on the page, 0 for none, and matters only to the part on the solved results.
std::vector<std::string> inventoryinformationlines(const ResultSource& src, const Tprojectdata& options,
                                                   const InformationChoice& choice, std::uint32_t alternative)
{
    const Ttrans& trans = src.trans;
    const Tresults& results = src.results;
    const SystemInput& in = trans.input;
    std::vector<std::string> lines;
    const auto add = [&lines](std::string text, std::uint64_t n) { lines.push_back(text + std::to_string(n)); };
    // Counting passes over the whole technology matrix and looks up labels, so it is done when one
    // of the two sections that use it is wanted. Otherwise the vectors stay empty and must not be
    // indexed.
    const FlowCounts counts = choice.processes || choice.economicflows ? countflows(src) : FlowCounts{};
    if (choice.processes) {
        lines.push_back("Processes");
        add("* number of processes: ", in.processes);
        std::uint64_t independent = 0;
        std::uint64_t unused = 0;
        for (std::uint32_t p = 1; p <= in.processes; ++p) {
            const auto functional = static_cast<std::uint64_t>(counts.functional[p]);
            // Partitioning splits a process into one independent process per function, while any
            // other process counts as one whatever it provides. A partitioned process with 3
            // functions and an ordinary one therefore make 4 independent processes.
            independent += trans.ispartitioned(static_cast<std::int32_t>(p)) ? functional : 1;
            // Unused means without a function here. Such a process may still have inputs, so this
            // number can be larger than that of the processes without any entry, which the
            // diagnosis lists separately.
            unused += functional == 0 ? 1 : 0;
        }
        add("* number of independent processes: ", independent);
        add("* number of unused processes: ", unused);
        add("* number of industries: ", in.industries);
    }
    if (choice.economicflows) {
        std::uint64_t manual = 0, automatic = 0, cutoff = 0, truncated = 0, substituted = 0, unused = 0;
        for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
            // State 1 is a flow that stays in the system, 0 one cut off by hand and 2 one cut off
            // automatically. The total below counts whatever differs from 1, not the sum of the
            // two lines above it.
            const std::uint8_t state = at(in.flowcutoff, e, 1);
            manual += state == 0 ? 1 : 0;
            automatic += state == 2 ? 1 : 0;
            cutoff += state != 1 ? 1 : 0;
            truncated += at(in.truncated, e, 0) != 0 ? 1 : 0;
            substituted += at(in.equivalentflow, e, 0) != 0 ? 1 : 0;
            // Both counts are of non-zero entries, so their sum is 0 exactly when no process makes
            // or uses the flow.
            unused += counts.outputs[e] + counts.inputs[e] == 0 ? 1 : 0;
        }
        lines.push_back("Economic flows");
        add("* number of economic flows: ", in.economicflows);
        add("* number of manually cut-off flows: ", manual);
        add("* number of automatically cut-off flows: ", automatic);
        add("* number of total cut-off flows: ", cutoff);
        add("* number of truncated flows: ", truncated);
        add("* number of substituted flows: ", substituted);
        // Subtracted as signed numbers because the three counts are made independently of each
        // other, so their sum can exceed the number of flows. Unsigned, a result of -1 would be
        // printed as a number of twenty digits.
        lines.push_back("* number of independent economic flows: " +
                        std::to_string(static_cast<std::int64_t>(in.economicflows) -
                                       static_cast<std::int64_t>(cutoff + truncated + substituted)));
        add("* number of unused economic flows: ", unused);
        add("* number of industries: ", in.industries);
    }
    if (choice.transformed) {
        lines.push_back("Transformed technology matrix");
        lines.push_back("* analysis method: " + results.analysiskind());
        add("* number of economic flows+industries (equations): ", trans.rows);
        add("* number of processes+industries (unknowns): ", trans.columns);
        lines.push_back(shapeline(trans.rows, trans.columns));
        // With setting 1 the reduced size is shown at all times. With setting 2 it depends on
        // `results.skipempty`, so it is shown when the results say that empty rows and columns
        // were skipped.
        if (options.skipempty == 1 || (options.skipempty == 2 && results.skipempty)) {
            const Tnummatrix& a = trans.technologymatrix;
            // Flags by row and column number from 1, hence the extra slot. Rows and columns beyond
            // the used sizes hold no entries, so leaving them out does not change the counts.
            std::vector<char> rowused(a.usedrows + 1, 0);
            std::vector<char> columnused(a.usedcolumns + 1, 0);
            a.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
                // One non-zero entry is enough to keep both its row and its column. A stored zero
                // keeps neither.
                if (v != 0) rowused[i] = columnused[j] = 1;
            });
            const auto used = [](const std::vector<char>& v) {
                std::uint64_t n = 0;
                for (const char c : v) n += c != 0 ? 1 : 0;
                return n;
            };
            lines.push_back("* skip empty rows and columns");
            add("* number of non-empty economic flows+industries (equations): ", used(rowused));
            add("* number of non-empty processes+industries (unknowns): ", used(columnused));
            lines.push_back(shapeline(used(rowused), used(columnused)));
        }
    }
    if (choice.results) {
        lines.push_back("Inventory status");
        // Added to the name of the inversion method below, for the normal and the pseudo-inverse
        // alike. Any setting other than 1 or 2 adds nothing.
        const std::string rescaled = options.rescaling == 1   ? " (rescaled with standardized columns)"
                                     : options.rescaling == 2 ? " (rescaled with normalized columns)"
                                                              : "";
        // `solved` is 1 after a normal inverse, 2 after a pseudo-inverse and 0 without a solution.
        // The method and precision shown next come from `options`, the settings as they are now.
        if (results.solved == 1) {
            lines.push_back("* solved with: normal inverse");
            static const char* const methods[] = {"LU factorisation", "Gauss-Jordan elimination",
                                                  "singular value decomposition", "power series expansion"};
            // Methods are numbered from 1 but the array from 0, hence the subtraction: setting 2
            // reads element 1, Gauss-Jordan elimination. A setting outside 1 to 4 leaves the line
            // out rather than reading past the array.
            if (options.inversionmethod >= 1 && options.inversionmethod <= 4)
                lines.push_back(std::string("* inversion method: ") + methods[options.inversionmethod - 1] + rescaled);
            static const char* const precisions[] = {"* inversion precision: default (single)",
                                                     "* inversion precision: single", "* inversion precision: double",
                                                     "* inversion precision: quadruplle"};
            // Unlike the methods, precisions are numbered from 0, so the setting is the index
            // itself once its range is checked.
            if (options.inversionprecision >= 0 && options.inversionprecision <= 3)
                lines.push_back(precisions[options.inversionprecision]);
        } else if (results.solved == 2) {
            // The pseudo-inverse is taken of A with its columns rescaled too, which decides which of
            // many solutions it gives: the page says so.
            lines.push_back("* solved with: pseudo-inverse");
            if (options.pseudoinversionmethod == 1)
                lines.push_back("* inversion method: singular value decomposition" + rescaled);
            if (options.pseudoinversionmethod == 2) lines.push_back("* inversion method: matrix inversion" + rescaled);
        }
        if (results.solved != 0) {
            // Both are needed: the results must belong to an alternative, and one must be chosen
            // on the page. The name shown is that of the solved alternative, which need not be the
            // chosen one.
            if (results.solvedalternative != 0 && alternative != 0) {
                lines.push_back("* alternative solved: " + alternativedisplayname(src, results.solvedalternative));
                for (const std::string& flow : dropped_flows(trans, results.solvedalternative))
                    lines.push_back("* " + flow + ": its demand is missing from the results");
                lines.push_back("* minimum residual = " + numtostr(results.residualnorm()));
                // A condition number is at least 1: 0 says that this solve computed none (the
                // pseudo-inverse, or an analysis that solved without it).
                lines.push_back("* condition number = " +
                                (results.conditionnumber != 0 ? numtostr(results.conditionnumber) : std::string("not computed")));
            } else {
                lines.push_back("* alternative solved: none");
            }
            // Repeated in the unsolved branch below, because an invalid allocation matters as much
            // when there is no solution, and may help to explain why.
            for (const AllocationWarning& warning : trans.allocation_warnings) lines.push_back("* " + warning.text);
            lines.push_back("* time for constructing inverse technology matrix: " + numtostrfull(results.inversiontime) +
                            " s");
            lines.push_back("* time for constructing intensity matrix: " + numtostrfull(results.intensitytime) + " s");
            lines.push_back("* time per Monte Carlo run: " + numtostrfull(results.montecarlotime) + " s");
        } else {
            lines.push_back("* not solved");
            // A cancelled calculation is reported as such even if `failed` is set too, so that
            // stopping it does not read as a singular matrix. When neither is set, "not solved"
            // stands alone.
            if (results.cancelled)
                lines.push_back("* calculation cancelled");
            else if (results.failed != 0)
                lines.push_back("* singular matrix");
            for (const AllocationWarning& warning : trans.allocation_warnings) lines.push_back("* " + warning.text);
        }
    }
    return lines;
}

namespace {

// "a, b and c"
std::string joinnames(const std::vector<std::string>& names)
{
    std::string text;
    // The first name gets no separator, and this is tested before the last one, so a single name
    // stands without "and". Two names give "a and b", three "a, b and c", and an empty list an
    // empty text.
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

}  // namespace

// Each ticked check collects its lines in `found`, and `section` then moves them under a heading.
// Most checks count in the project's data and so need no solution; the warnings, loops,
// proportional processes and unplaced substitutions come from the transformed system in
// `src.trans`.
std::vector<std::string> diagnosislines(const ResultSource& src, const DiagnosisChoice& choice)
{
    const SystemInput& in = src.trans.input;
    const FlowCounts n = countflows(src);
    const auto pname = [&src](std::uint32_t p) { return src.facts('P', static_cast<std::int32_t>(p)).displayname; };
    const auto ename = [&src](std::uint32_t e) { return src.facts('G', static_cast<std::int32_t>(e)).displayname; };
    // A flow that is cut off or truncated has no part in the system, so the checks on who supplies
    // it pass it over: it is no problem that nobody makes it.
    const auto insystem = [&in](std::uint32_t e) { return at(in.flowcutoff, e, 1) == 1 && at(in.truncated, e, 0) == 0; };
    // Waste turns the roles round: the process that removes it has the negative entry and delivers
    // the service, while a positive entry is waste waiting for removal.
    const auto waste = [&in](std::uint32_t e) { return at(in.flowkind, e, 0) == 1; };
    std::vector<std::string> lines;
    // A heading stands only above what it finds: an empty section says nothing.
    std::vector<std::string> found;
    // Must be called after each check and before the next one starts, even when nothing was found:
    // it empties `found`, and lines left in it would appear under the next heading.
    const auto section = [&lines, &found](const char* heading) {
        if (!found.empty()) {
            lines.push_back(heading);
            lines.insert(lines.end(), found.begin(), found.end());
        }
        found.clear();
    };
    if (choice.processesnotattached) {
        for (std::uint32_t p = 1; p <= in.processes; ++p)
            if (n.entries[p] == 0) found.push_back("* " + pname(p));
        section("Processes that are not attached to any economic flow:");
    }
    if (choice.nofunction) {
        for (std::uint32_t p = 1; p <= in.processes; ++p)
            if (n.functional[p] == 0) found.push_back("* " + pname(p));
        section("Processes that provide no function:");
    }
    if (choice.multifunction) {
        // Method 1, also the fallback for a process without a setting, means that no allocation
        // was chosen. Processes with another method are left to the check on invalid partitioning
        // that follows.
        for (std::uint32_t p = 1; p <= in.processes; ++p)
            if (n.functional[p] >= 2 && at(in.allocationmethod, p, 1) == 1)
                found.push_back("* " + pname(p) + " (" + std::to_string(n.functional[p]) + ": " + n.functionallabels[p] +
                                ")");
        section("Processes that provide more than one function and are not allocated:");
        // Allocated, but so that the calculation cannot carry it out as set.
        const std::vector<AllocationWarning> warnings = src.trans.technologybuilt ? src.trans.allocation_warnings
                                                        : src.trans.dimensioned      ? src.trans.findallocationwarnings()
                                                                                     : std::vector<AllocationWarning>{};
        for (const AllocationWarning& w : warnings)
            if (w.kind == AllocationWarning::Kind::invalidpartitioning) found.push_back("* " + w.text);
        section("Processes that provide more than one function and whose partitioning is invalid:");
    }
    if (choice.flowsnotattached) {
        for (std::uint32_t e = 1; e <= in.economicflows; ++e)
            if (n.outputs[e] + n.inputs[e] == 0) found.push_back("* " + ename(e));
        section("Economic flows that are not attached to any process:");
    }
    if (choice.nobrand) {
        for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
            if (!insystem(e)) continue;
            // A good is unproduced when processes take it and none makes it; a waste when
            // processes give it off and none removes it. A flow without any entry fails both tests
            // and is left to the check on flows that are not attached.
            const bool unproduced = waste(e) ? n.outputs[e] > 0 && n.inputs[e] == 0 : n.inputs[e] > 0 && n.outputs[e] == 0;
            if (unproduced) found.push_back("* " + ename(e));
        }
        section("Economic flows that come from no process:");
    }
    if (choice.multibrand) {
        for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
            if (!insystem(e)) continue;
            // Shows the number of producers and their labels, for example "* steel (2: P3P7)" for
            // a good made by the processes labelled P3 and P7.
            if (!waste(e) && n.outputs[e] >= 2)
                found.push_back("* " + ename(e) + " (" + std::to_string(n.outputs[e]) + ": " + n.producerlabels[e] + ")");
            if (waste(e) && n.outputs[e] > 0 && n.inputs[e] == 0) found.push_back("* " + ename(e) + " is produced but not removed.");
            // For waste the competing processes are those that remove it, so the inputs are
            // counted. No labels are shown, since only the producers of goods were collected.
            if (waste(e) && n.inputs[e] >= 2) found.push_back("* " + ename(e) + " (" + std::to_string(n.inputs[e]) + ")");
        }
        section("Economic flows that come from more than one process:");
    }
    if (choice.environmentalnotattached) {
        std::vector<char> attached(in.environmentalflows + 1, 0);
        orempty(in.imatrix).forEachEntry([&](std::uint32_t i, std::uint32_t p, long double v) {
            // The matrix may be larger than the system's counts, so the range is checked before
            // the flag is set. One non-zero entry in any process is enough, whatever its sign.
            if (i <= in.environmentalflows && p <= in.processes && v != 0) attached[i] = 1;
        });
        for (std::uint32_t i = 1; i <= in.environmentalflows; ++i)
            if (attached[i] == 0) found.push_back("* " + src.facts('E', static_cast<std::int32_t>(i)).displayname);
        section("Environmental flows that are not attached to any process:");
    }
    if (choice.emptyrows) {
        // The same test as for flows that are not attached, but with the row number, so that the
        // flow can be found on the matrix page. With both boxes ticked the flow appears in both
        // sections.
        for (std::uint32_t e = 1; e <= in.economicflows; ++e)
            if (n.outputs[e] + n.inputs[e] == 0) found.push_back("* Row " + std::to_string(e) + " (" + ename(e) + ")");
        section("Empty rows in the technology matrix:");
    }
    if (choice.emptycolumns) {
        for (std::uint32_t p = 1; p <= in.processes; ++p)
            if (n.entries[p] == 0) found.push_back("* Column " + std::to_string(p) + " (" + pname(p) + ")");
        section("Empty columns in the technology matrix:");
    }
    // Whatever is ticked, as no box covers them: processes of the system whose runs no data can
    // tell apart keep it from being solved as surely as a flow nobody makes.
    std::vector<std::string> loops, proportional;
    for (const Degeneracy& d : find_degeneracies(src.trans)) {
        std::vector<std::string> names, products;
        for (const std::uint32_t j : d.columns) {
            const Ttrans::ColumnItem c = src.trans.columnitem(j);
            // A column that stands for a single item is named by that item's facts. A number of 0
            // or less means that there is no such item, and the column's own label is used.
            names.push_back(c.number > 0 ? src.facts(c.kind, c.number).displayname : src.trans.getcolumnlabel(j));
        }
        for (const std::uint32_t r : d.rows) {
            const Ttrans::ColumnItem c = src.trans.rowitem(r);
            // A row of kind 'P' lies in the block of the process data, where rows are economic
            // flows, so its facts must be asked for as 'G'. Asked for as 'P', the number would
            // name an unrelated process.
            products.push_back(c.number > 0 ? src.facts(c.kind == 'P' ? 'G' : c.kind, c.number).displayname
                                            : src.trans.getrowlabel(r));
        }
        (d.kind == Degeneracy::Kind::loop ? loops : proportional)
            .push_back("* " + joinnames(names) + (d.kind == Degeneracy::Kind::loop ? "" : " (" + joinnames(products) + ")"));
    }
    // The two lists were filled in one pass over the degeneracies, in whatever order they came.
    // Each is now handed to `found` in turn, and `section` empties it in between.
    found = loops;
    section("Loops that take all they make:");
    found = proportional;
    section("Processes that make the same products in the same proportions:");
    // Whatever is ticked: these amounts are left out of every result, and nothing else says so.
    for (const std::string& line : src.trans.unplacedsubstitutions) found.push_back("* " + line);
    section("Substituted economic flows whose equivalent flow has no row in the system:");
    // Reached with no lines when every ticked check came up empty, and also when no box is ticked
    // and the unconditional checks find nothing.
    if (lines.empty()) lines.push_back("None of the problems ticked is found.");
    return lines;
}

// --- Matrix pages

std::vector<std::string> varietyentries(MatrixKind kind)
{
    // The texts name the values of `variety` that the table builder tests. For the intensity
    // matrix "Transposed" takes the place of "Transformed", and the builder reads
    // `variety::transformed` as the request to swap its axes.
    switch (kind) {
    case MatrixKind::technology: return {"Original", "Transformed", "Scaled", "Inverted"};
    case MatrixKind::intensity: return {"Original", "Transposed", "Scaled"};
    default: return {"Original", "Transformed", "Scaled"};
    }
}

// The scaled pages multiply by figures of one alternative, such as scaling factors, inventory or
// final demand, whatever the matrix. The kind is therefore not looked at.
bool needsscaling(MatrixKind /*kind*/, int v) { return v == variety::scaled; }

// The inverse itself is one page; the three intensity pages show the intensity matrix, which is
// derived from it. The range test relies on the `variety` values running from original to scaled
// without a gap.
bool needsfullinverse(MatrixKind kind, int v)
{
    return (kind == MatrixKind::technology && v == variety::inverted) ||
           (kind == MatrixKind::intensity && v >= variety::original && v <= variety::scaled);
}

std::string formatmatrixcell(long double x, bool nozeros, bool onlysign)
{
    // Tested before the sign, so a zero is blank in sign mode too. The test is on the long double:
    // 1e-60 is not zero here, although it becomes 0 when narrowed to float for the text below.
    if (nozeros && x == 0) return {};
    if (onlysign) return std::string(1, signchar(static_cast<float>(x)));
    return numtostr(static_cast<float>(x));
}

GridData MatrixTable::grid() const
{
    // Asks for every cell, headings included, and keeps all the texts. A system of 5000 by 5000
    // makes about 25 million strings, whereas the table itself produces a cell when it is asked
    // for one. Cells are addressed by column first.
    GridData g(cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.Cells[c][r] = cell(c, r);
    return g;
}

namespace {

// A heading by the two boxes of "Row ID" or "Column ID".
std::string heading(const HeadingRule& rule, const std::string& display, const std::string& label,
                    const std::string& full)
{
    // With both boxes ticked the display name is used, with labels only the label, with names only
    // the full name, and with neither the heading is empty.
    if (rule.labels) return rule.names ? display : label;
    return rule.names ? full : std::string();
}

std::string itemheading(const ResultSource& src, const HeadingRule& rule, char kind, std::int32_t item)
{
    const ItemFacts f = src.facts(kind, item);
    return heading(rule, f.displayname, f.label, f.fullname);
}

// One axis of a matrix table: its length and the heading of each position (from 1).
struct Axis {
    // May be 0 for a part that is absent; `concat` then passes over it, since positions start at
    // 1.
    int length = 0;
    std::function<std::string(int)> head;
};

// The axis parts, each heading its own positions; `parts` are laid end to end.
Axis concat(std::vector<Axis> parts)
{
    Axis axis;
    // The lengths must be summed before the parts are moved into the function below, which leaves
    // the vector without them.
    for (const Axis& p : parts) axis.length += p.length;
    axis.head = [parts = std::move(parts)](int k) {
        for (const Axis& p : parts) {
            // `k` is reduced to a position within the part that holds it. With parts of 3 and 2
            // positions, k = 4 is past the first part, becomes 1 and asks the second part for its
            // first heading. Past the end the heading is empty.
            if (k <= p.length) return p.head(k);
            k -= p.length;
        }
        return std::string();
    };
    return axis;
}

// What the cells read, kept alive by every cell maker of the table.
struct Context {
    // Copied, so the facts function and the style belong to the table. `trans` and `results`
    // inside it are still references to the caller's objects, which must outlive the table.
    ResultSource src;
    MatrixChoice choice;
    const SystemInput& in;

    // Cells of the project's technology matrix: flows and industries by processes, industries
    // and the alternative.
    long double originaltechnology(int i, int j, int e, int p, int ind) const
    {
        const int a = choice.alternativeitem;
        // The blocks are told apart by position: rows 1 to e are economic flows and the next `ind`
        // are industries; columns 1 to p are processes, then the industries, then the alternative.
        // Each matrix counts from 1, so the sizes of the earlier blocks are subtracted.
        if (i <= e) {
            if (j <= p) return entry(orempty(in.tmatrix), i, j);
            if (j <= p + ind) return entry(orempty(in.industryhmatrix), i, j - p);
            // The project keeps one column per alternative, so this is read by the alternative's
            // item number and not by its position in the table.
            return entry(orempty(in.fmatrix), i, a);
        }
        const int k = i - e;
        if (j <= p) return entry(orempty(in.hmatrix), k, j);
        if (j <= p + ind) {
            const long double t = entry(orempty(in.industrytmatrix), k, j - p);
            // Industry data hold what one industry buys from another per unit of output, while the
            // matrix shows net output. An own use of 0.2 appears as 0.8 on the diagonal, and a
            // purchase of 0.3 from another industry as -0.3.
            return j - p == k ? 1 - t : -t;
        }
        return entry(orempty(in.ymatrix), k, a);
    }
};

// Works out the axes and the cell function of one matrix page. An object of this class is gone
// before the table is first read, so no function it hands out may capture `this`: they hold the
// shared context, or pointers and references to the transformed system and the results, which
// belong to the caller.
class Layouts {
public:
    Layouts(const ResultSource& src, const MatrixChoice& choice)
        : ctx(std::make_shared<const Context>(Context{src, choice, src.trans.input})), src(ctx->src),
          choice(ctx->choice), in(ctx->in)
    {
    }

    MatrixTable build()
    {
        const auto value = [nz = choice.nozeros, os = choice.onlysign](long double x) {
            return formatmatrixcell(x, nz, os);
        };
        const std::shared_ptr<const Context> c = ctx;
        const bool alt = choice.alternative != 0;
        const Tresults* res = &src.results;
        const Ttrans* tr = &src.trans;
        // Read through the pointer each time a cell is asked for, so the cell shows the vector as
        // it then is and not as it was when the table was made.
        const auto sc = [res](std::uint32_t k) { return element(res->scaling, k); };
        const auto f = [tr](std::uint32_t r) { return element(tr->finaldemand, r); };
        const auto g = [res](std::uint32_t k) { return element(res->inventory, k); };
        const Tnummatrix& a = src.trans.technologymatrix;   // a member of a global object: outlives the table
        const Tnummatrix& b = src.trans.interventionmatrix;   // a member of a global object: outlives the table
        const Tnummatrix& m = src.results.intensitymatrix;   // a member of a global object: outlives the table
        const Tnummatrix& q = src.trans.characterisationmatrix;   // a member of a global object: outlives the table
        const int v = choice.variety;
        // The sizes are copied now and fix the shape of the table, whereas most cells read their
        // matrices later. A change in the system's dimensions therefore calls for a new table.
        const int p = static_cast<int>(in.processes);
        const int e = static_cast<int>(in.economicflows);
        const int ind = static_cast<int>(in.industries);
        const int n = static_cast<int>(in.environmentalflows);
        const int rr = static_cast<int>(src.trans.rows);
        const int cc = static_cast<int>(src.trans.columns);
        const int s = static_cast<int>(src.trans.categories);
        // What a table of results shows stands while the solution it was made from stands. A
        // solve (Recalculate, or a page that needs the whole inverse) empties the results and
        // fills them anew, and its window's keep-alive repaints this page meanwhile: the cells
        // show nothing then, never zeros or a half-filled matrix.
        const std::uint32_t shown = choice.alternative;
        const std::function<bool()> solution = [res] { return res->solved != 0; };
        // Scaling factors, inventory and characterised results belong to one alternative. When
        // another one has been solved since, this table would show the wrong figures under its
        // heading, so its cells go blank.
        const std::function<bool()> levels = [res, shown] { return res->solved != 0 && res->solvedalternative == shown; };
        // The intensity matrix has a flag of its own, because a solution can stand without it.
        const std::function<bool()> intensity = [res] { return res->solved != 0 && res->intensitybuilt; };
        switch (choice.kind) {
        case MatrixKind::technology:
            if (v == variety::original)
                return make(concat({items('P', p, choice.columnid), items('I', ind, choice.columnid), alternative(alt, true)}),
                            concat({items('G', e, choice.rowid), items('I', ind, choice.rowid)}),
                            [c, value, e, p, ind](int i, int j) { return value(c->originaltechnology(i, j, e, p, ind)); });
            // The column after the system's columns, present when an alternative is chosen, holds
            // its final demand.
            if (v == variety::transformed)
                return make(concat({systemcolumns(choice.columnid), alternative(alt, false)}), systemrows(choice.rowid),
                            [&a, f, cc, value](int i, int j) { return value(j > cc ? f(i) : entry(a, i, j)); });
            // Each column is multiplied by its scaling factor, which stands in the last row, and
            // the final demand stands in the last column. A coefficient of 0.5 with a factor of 20
            // gives 10. Where the system is solved without a residual, the products of a row add
            // up to the demand beside them. The corner has no meaning and stays empty.
            if (v == variety::scaled)
                return make(concat({systemcolumns(choice.columnid), alternative(true, false)}),
                            concat({systemrows(choice.rowid), alternativerow()}),
                            whilestanding(levels, [&a, f, sc, rr, cc, value](int i, int j) -> std::string {
                                if (i > rr && j > cc) return {};
                                if (i > rr) return value(sc(j));
                                if (j > cc) return value(f(i));
                                return value(entry(a, i, j) * sc(j));
                            }));
            if (v == variety::inverted) {
                const Tnummatrix& inv = src.results.inverse;
                // The inverse has a row for each column of the system and a column for each of its
                // rows, so the two axes change places. It does not depend on the alternative, so
                // any standing solution will do.
                return make(systemrows(choice.columnid), systemcolumns(choice.rowid),
                            whilestanding(solution, [&inv, value](int i, int j) { return value(entry(inv, i, j)); }));
            }
            break;
        case MatrixKind::intervention:
            if (v == variety::original)
                return make(concat({items('P', p, choice.columnid), items('I', ind, choice.columnid)}),
                            items('E', n, choice.rowid), [c, value, p](int i, int j) {
                                return value(j <= p ? entry(orempty(c->in.imatrix), i, j)
                                                    : entry(orempty(c->in.industryimatrix), i, j - p));
                            });
            if (v == variety::transformed)
                return make(systemcolumns(choice.columnid), items('E', n, choice.rowid),
                            [&b, value](int i, int j) { return value(entry(b, i, j)); });
            // The products of a row add up to the inventory total in its last column, since that
            // total is the sum over the columns of intervention times scaling factor. The last row
            // gives the factors.
            if (v == variety::scaled)
                return make(concat({systemcolumns(choice.columnid), alternative(true, false)}),
                            concat({items('E', n, choice.rowid), alternativerow()}),
                            whilestanding(levels, [&b, g, sc, n, cc, value](int i, int j) -> std::string {
                                if (i > n && j > cc) return {};
                                if (i > n) return value(sc(j));
                                if (j > cc) return value(g(i));
                                return value(entry(b, i, j) * sc(j));
                            }));
            break;
        case MatrixKind::process:
            if (v == variety::original)
                return make(concat({items('P', p, choice.columnid), items('I', ind, choice.columnid), alternative(alt, true)}),
                            concat({items('G', e, choice.rowid), items('I', ind, choice.rowid), items('E', n, choice.rowid)}),
                            [c, value, e, p, ind](int i, int j) -> std::string {
                                // The technology rows come first and share their cells with the
                                // technology page. The rows below are environmental flows,
                                // renumbered from 1.
                                if (i <= e + ind) return value(c->originaltechnology(i, j, e, p, ind));
                                const int flow = i - e - ind;
                                // The project's data give an alternative no environmental flows of
                                // its own, so these cells have no number to show. The text
                                // bypasses the formatting and appears even when zeros are hidden.
                                if (j > p + ind) return "?";
                                return value(j <= p ? entry(orempty(c->in.imatrix), flow, j)
                                                    : entry(orempty(c->in.industryimatrix), flow, j - p));
                            });
            if (v == variety::transformed)
                return make(systemcolumns(choice.columnid), concat({systemrows(choice.rowid), items('E', n, choice.rowid)}),
                            [&a, &b, rr, value](int i, int j) { return value(i <= rr ? entry(a, i, j) : entry(b, i - rr, j)); });
            if (v == variety::scaled)
                return make(concat({systemcolumns(choice.columnid), alternative(true, false)}),
                            concat({systemrows(choice.rowid), items('E', n, choice.rowid), alternativerow()}),
                            whilestanding(levels, [&a, &b, f, g, sc, rr, cc, n, value](int i, int j) -> std::string {
                                // Rows run from the system's rows through the n environmental
                                // flows to the row of scaling factors. The last row is tested
                                // first, so the tests after it need only tell the two matrices
                                // apart.
                                if (i > rr + n) return j > cc ? std::string() : value(sc(j));
                                if (j > cc) return value(i <= rr ? f(i) : g(i - rr));
                                return value((i <= rr ? entry(a, i, j) : entry(b, i - rr, j)) * sc(j));
                            }));
            break;
        case MatrixKind::intensity: {
            const bool transpose = v == variety::transformed;
            const bool scaledvariety = v == variety::scaled;
            // The scaled page needs the extra row and column for the demand and the totals even if
            // no alternative is chosen; the other two show them when there is one.
            const bool withalt = alt || scaledvariety;
            // Both axes are made for either orientation. The flows take the column boxes when
            // transposed and the row boxes otherwise, and the alternative's position at the end of
            // each axis follows the same choice.
            Axis flows = concat({items('E', n, transpose ? choice.columnid : choice.rowid), alternative(withalt, false, !transpose)});
            Axis sysrows = concat({systemrows(transpose ? choice.rowid : choice.columnid), alternative(withalt, false, transpose)});
            // cell(flow k, system row r)
            const auto stands = [intensity, levels, withalt] { return intensity() && (!withalt || levels()); };
            const auto cell = [&m, f, g, n, rr, scaledvariety, value, stands](int k, int r) -> std::string {
                // Asked at each call, as a solve may start after the table is made. The
                // alternative's levels matter only when its row and column are shown; the plain
                // matrix holds for any alternative.
                if (!stands()) return {};
                if (k > n && r > rr) return {};
                if (k > n) return value(f(r));
                if (r > rr) return value(g(k));
                // An intensity is the total of a flow per unit of demand in system row r. Scaled,
                // it is multiplied by that demand: 2.5 per unit with a demand of 4 gives 10. The
                // products of one flow add up to its inventory total in the alternative's column.
                return value(entry(m, k, r) * (scaledvariety ? f(r) : 1.0L));
            };
            // The cell function takes the flow first. Transposed, the flow is the table's column,
            // so the arguments change places and the values stay the same.
            if (transpose) return make(std::move(flows), std::move(sysrows), [cell](int i, int j) { return cell(j, i); });
            return make(std::move(sysrows), std::move(flows), [cell](int i, int j) { return cell(i, j); });
        }
        case MatrixKind::characterisation:
            if (v == variety::original)
                return make(items('E', n, choice.columnid), items('C', static_cast<int>(in.categories), choice.rowid),
                            [c, value](int i, int j) { return value(entry(orempty(c->in.cmatrix), i, j)); });
            // Shows the categories chosen for the calculation, whereas the original page lists all
            // categories of the project.
            if (v == variety::transformed)
                return make(items('E', n, choice.columnid), selectedcategories(),
                            [&q, value](int i, int j) { return value(entry(q, i, j)); });
            if (v == variety::scaled) {
                const auto h = [res](std::uint32_t k) { return element(res->characterised, k); };
                return make(concat({items('E', n, choice.columnid), alternative(true, false)}),
                            concat({selectedcategories(), alternativerow()}),
                            whilestanding(levels, [&q, g, h, n, s, value](int i, int j) -> std::string {
                                if (i > s && j > n) return {};
                                if (i > s) return value(g(j));
                                if (j > n) return value(h(i));
                                return value(entry(q, i, j) * g(j));
                            }));
            }
            break;
        case MatrixKind::characterisedintervention: {
            // The products are made once here and live as long as the table.
            auto product = std::make_shared<Tnummatrix>(Tnummatrix::createempty());
            if (v == variety::original) {
                // Only processes have columns here. The product is taken from the project's data
                // as they are now and is not updated when they change, unlike the pages whose
                // cells read a matrix directly.
                multiplyentries(orempty(in.cmatrix), orempty(in.imatrix), *product);
                return make(items('P', p, choice.columnid), items('C', static_cast<int>(in.categories), choice.rowid),
                            [product, value](int i, int j) { return value(entry(*product, i, j)); });
            }
            // Category by system column, summed over the environmental flows. With factors 25 and
            // 1 and interventions 2 and 3, the cell is 50 + 3 = 53. Both remaining varieties need
            // it, so it is made once before they part.
            multiplyentries(q, b, *product);
            if (v == variety::transformed)
                return make(systemcolumns(choice.columnid), selectedcategories(),
                            [product, value](int i, int j) { return value(entry(*product, i, j)); });
            if (v == variety::scaled) {
                const auto h = [res](std::uint32_t k) { return element(res->characterised, k); };
                return make(concat({systemcolumns(choice.columnid), alternative(true, false)}),
                            concat({selectedcategories(), alternativerow()}),
                            whilestanding(levels, [product, h, sc, s, cc, value](int i, int j) -> std::string {
                                if (i > s && j > cc) return {};
                                if (i > s) return value(sc(j));
                                if (j > cc) return value(h(i));
                                return value(entry(*product, i, j) * sc(j));
                            }));
            }
            break;
        }
        }
        // A variety that the matrix does not have ends here, as a table of one blank cell, so the
        // page has something valid to show.
        return MatrixTable{1, 1, [](int, int) { return std::string(); }};
    }

private:
    Axis items(char kind, int count, const HeadingRule& rule) const
    {
        const std::shared_ptr<const Context> c = ctx;
        // The facts are looked up when a heading is asked for, so a long axis costs nothing until
        // it is shown. The captured context keeps the facts function alive until then.
        return {count, [c, kind, rule](int k) { return itemheading(c->src, rule, kind, k); }};
    }
    Axis systemcolumns(const HeadingRule& rule) const
    {
        // A pointer to the transformed system is captured, not this object, which is destroyed
        // before the first heading is asked for.
        const Ttrans* t = &src.trans;
        return {static_cast<int>(t->columns), [t, rule](int c) {
                    const auto u = static_cast<std::uint32_t>(c);
                    return heading(rule, t->getcolumndisplayname(u), t->getcolumnlabel(u), t->getcolumnfullname(u));
                }};
    }
    Axis systemrows(const HeadingRule& rule) const
    {
        const Ttrans* t = &src.trans;
        return {static_cast<int>(t->rows), [t, rule](int r) {
                    const auto u = static_cast<std::uint32_t>(r);
                    return heading(rule, t->getrowdisplayname(u), t->getrowlabel(u), t->getrowfullname(u));
                }};
    }
    Axis selectedcategories() const
    {
        const std::shared_ptr<const Context> ctxcopy = ctx;
        // Categories stand on the rows in every table that uses this axis, so the row boxes
        // decide.
        const HeadingRule rule = choice.rowid;
        return {static_cast<int>(src.trans.categories), [ctxcopy, rule](int c) {
                    // The position counts the chosen categories and must be turned into the
                    // project's item number first. If the second chosen category is item 7,
                    // position 2 is headed with the facts of item 7.
                    const ItemFacts f =
                        ctxcopy->src.facts('C', ctxcopy->src.trans.categoryitem(static_cast<std::uint32_t>(c)));
                    return heading(rule, f.displayname, f.label, f.fullname);
                }};
    }
    // The alternative's column (headed by "Column ID") or, with `onrows`, its row.
    Axis alternative(bool present, bool original, bool onrows = false) const
    {
        // Absent, the part has length 0 and the axis ends before it. Present without an item, it
        // still takes one position, with a blank heading, so that the cells keep their places.
        if (!present || choice.alternativeitem == 0) return {present ? 1 : 0, [](int) { return std::string(); }};
        const ItemFacts f = src.facts('A', choice.alternativeitem);
        const HeadingRule rule = onrows ? choice.rowid : choice.columnid;
        // The text is made once, as it is the same for the single position. With names only, the
        // original pages show the display name and the others the plain name.
        const std::string text = heading(rule, f.displayname, f.label, original ? f.displayname : f.name);
        return {1, [text](int) { return text; }};
    }
    Axis alternativerow() const { return alternative(true, false, true); }

    using CellMaker = std::function<std::string(int i, int j)>;
    // The cells of a table of results: blank while what they read does not stand.
    static CellMaker whilestanding(std::function<bool()> stands, CellMaker cell)
    {
        // The condition is evaluated for each cell and before the cell itself, so that a repaint
        // in the middle of a solve does not read vectors or matrices that are being emptied or
        // filled.
        return [stands = std::move(stands), cell = std::move(cell)](int i, int j) {
            return stands() ? cell(i, j) : std::string();
        };
    }

    static MatrixTable make(Axis columns, Axis rows, std::function<std::string(int i, int j)> cell)
    {
        MatrixTable t;
        // One more in each direction for the headings, which take column 0 and row 0. The cells
        // then run from 1, as the matrices do.
        t.cols = columns.length + 1;
        t.rows = rows.length + 1;
        t.cell = [columns = std::move(columns), rows = std::move(rows), cell = std::move(cell)](int col, int row) {
            // Headings come from the axes, not from the cell function, so they stay visible when
            // the cells are blank. The corner belongs to neither axis and is empty.
            if (row == 0) return col == 0 ? std::string() : columns.head(col);
            if (col == 0) return rows.head(row);
            // The table is asked by column and then row, but the cell functions take row and then
            // column, as matrices do. The exchange happens here and nowhere else.
            return cell(row, col);
        };
        return t;
    }

    // Must stay declared before the references below: members are initialised in the order of
    // declaration, and those refer to what this one holds.
    std::shared_ptr<const Context> ctx;
    const ResultSource& src;
    const MatrixChoice& choice;
    const SystemInput& in;
};

}  // namespace

MatrixTable build_matrix_table(const ResultSource& src, const MatrixChoice& choice)
{
    // The builder is a temporary; the table keeps what it needs through the functions it carries.
    return Layouts(src, choice).build();
}

InverseEstimate estimatefullinverse(std::uint32_t rows, std::uint32_t columns, std::uint64_t nonzeros)
{
    InverseEstimate e;
    // Widened before multiplying: 70000 by 70000 gives 4.9 thousand million, which does not fit in
    // 32 bits.
    e.elements = static_cast<std::uint64_t>(rows) * columns;
    // Counts one float per element, with a megabyte of 1048576 bytes. 10000 by 10000 gives
    // 400000000 bytes, about 381 MB.
    e.megabytes = static_cast<double>(e.elements) * sizeof(float) / 1048576.0;
    // One solve per row of the system with the factors of A; a solve costs about the entries of
    // the factors, taken as ten times those of A, at some 10^8 entries per second.
    e.seconds = static_cast<double>(rows) * (10.0 * static_cast<double>(nonzeros) + static_cast<double>(columns)) / 1e8;
    return e;
}

// The rows and columns must be those the estimate was made from, because the text shows the sizes
// beside the memory and time and does not check that they agree.
std::string fullinversequestion(const InverseEstimate& e, std::uint32_t rows, std::uint32_t columns)
{
    std::ostringstream text;
    const auto number = [](double x) { return format_general(x, 3, '.'); };
    text << "The inverse of the technology matrix (" << rows << " x " << columns << ") needs about "
         << number(e.megabytes) << " MB of memory and " << number(e.seconds) << " s to compute. Continue?";
    return text.str();
}
