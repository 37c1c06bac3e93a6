/*
 * Builds the tables, control states, edits and text output for the allocation details of a process
 * p. Edits go into the process record or the stores of allocationdata, and most then call changed,
 * which invalidates the calculation and marks the project modified; the tables are built afresh
 * from those stores on each call. Two partitionings exist side by side, and w (1 or 2) picks the
 * basis, attribute, description and factor stores. Outputs k count from 1 in the order of
 * functionalflowsof, and the partitioning grid, its captions and its edits all rely on that order.
 */
#include "editors/allocation.h"

#include "calc/trans.h"
#include "editors/detail/editoritems.h"
#include "editors/detail/matrixcell.h"
#include "model/allocationdata.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "toolkit/numtext.h"
#include "toolkit/outputsink.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// The stored entries of column p of a data matrix (row, value), rows ascending.
template <class F>
void eachincolumn(const Tnummatrix& m, std::int32_t p, F&& f)
{
    // A process without a used column in this matrix has no entries here, so the column is not
    // asked for.
    if (p < 1 || u32(p) > m.usedcolumns) return;
    // A stored zero is passed over and counts as no entry.
    m.forEachInColumn(u32(p), [&](std::uint32_t i, std::uint32_t, long double v) {
        if (v != 0) f(static_cast<std::int32_t>(i), v);
    });
}

using editordetail::storedcell;

float entry(std::int32_t e, std::int32_t p) { return static_cast<float>(storedcell(processdata->tmatrix, e, p)); }

// For edits that can alter results; a change of descriptive text marks the project modified
// without this.
void changed()
{
    processes->invalidatecalculation();
    status->markmodified();
}

int gridflags() { return programsettings->autowidth ? gridflag::fitwidths : 0; }

void firstwidths(GridData& g)
{
    g.setcolwidth(0, std::max<int>(programsettings->labelwidth, 40));
    if (g.ColCount() > 1) g.setcolwidth(1, 200);
}

std::string methodname(std::uint8_t m)
{
    std::string name;
    getmethodname(m, name);
    return name;
}

// The position of a caption plus 1 is the basis code: "Equal" is 1 and "Attribute" 6.
// choosepartitioningprinciple and allocationoutput both convert that way, so reordering the
// captions would give stored codes other names.
const std::vector<std::string>& principlecaptions()
{
    static const std::vector<std::string> captions{"Equal", "Physical", "Economic", "Standard", "Flexible", "Attribute"};
    return captions;
}

std::uint8_t basisof(std::int32_t p, int w)
{
    const Tprocess& process = processes->item(p);
    return w == 1 ? process.basis1 : process.basis2;
}

// The vector may be shorter than the process number; a process beyond its length has an empty
// description.
std::string storeddescription(std::int32_t p, int w)
{
    const Tstrvector& d = w == 1 ? allocationdata->descr1 : allocationdata->descr2;
    return u32(p) <= d.length ? d.getelement(u32(p)) : std::string();
}

// The rows of a partitioning: every entry of p in the order of its grid.
struct PartitionRow {
    char kind;   // 'G' economic flow, 'I' industry, 'E' environmental flow
    std::int32_t item;
};
// The order is economic flows, industries, environmental flows, with ascending numbers within each
// group. The grid shows its rows in this order, and offeredstandardfactor depends on it for which
// factor it finds last.
std::vector<PartitionRow> partitionrows(std::int32_t p)
{
    std::vector<PartitionRow> rows;
    eachincolumn(processdata->tmatrix, p, [&](std::int32_t e, long double) { rows.push_back({'G', e}); });
    eachincolumn(processdata->hmatrix, p, [&](std::int32_t j, long double) { rows.push_back({'I', j}); });
    eachincolumn(processdata->imatrix, p, [&](std::int32_t g, long double) { rows.push_back({'E', g}); });
    return rows;
}

// The members of Stores are references, so the result stays valid after `set` is gone and writing
// through it changes allocationdata. A kind other than 'G' or 'I' gives the environmental store.
Tnummatrix3& storeof(char kind, int w)
{
    const Tallocationdata::Stores set = allocationdata->stores(w);
    return kind == 'G' ? set.economic : kind == 'I' ? set.industry : set.environmental;
}

// The kind is tested first because the numbers of the three kinds overlap: industry 4 is not
// functional just because economic flow 4 is.
bool isfunctional(const std::vector<std::int32_t>& functional, const PartitionRow& row)
{
    return row.kind == 'G' && std::find(functional.begin(), functional.end(), row.item) != functional.end();
}

// Output k of every non-functional entry of p, industries as well as flows.
void writeuniformfactor(std::int32_t p, int w, std::int32_t k, float value)
{
    // Rows of functional flows keep their factors; the value goes to the remaining rows for this
    // one output.
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    for (const PartitionRow& row : partitionrows(p))
        if (!isfunctional(functional, row)) writefactor(storeof(row.kind, w), row.item, p, k, value);
}

// The part of output k's column heading before its name: "[P4a]" when labels are shown.
std::string outputlabelprefix(std::int32_t p, std::int32_t k)
{
    // Names shown without labels: the output's text is what its column heading says.
    const std::string text = trans->functiondisplaytext(p, k);
    // Without a label in the text the prefix is empty, and the whole text names the output
    // instead.
    const std::string label = itemlabelprefix(text);
    return label.empty() ? text : label;
}

// The unit of the exchange rate of functional flow e replaced by flow a: the rate turns an
// amount of e into one of a, so it is a's unit per e's unit ("MJ/kg": MJ of fuel per kg of chips).
std::string exchangerateunit(std::int32_t e, std::int32_t a)
{
    return economicflows->getunitname(a) + "/" + economicflows->getunitname(e);
}

// A factor of 1.2 is questioned whatever the settings say, one of -0.2 only when
// notifyallocationerrors is on; 0 and 1 themselves pass.
bool confirmfactor(float value)
{
    if (value > 1 || (value < 0 && programsettings->notifyallocationerrors))
        return askconfirmation("Allocation factors are almost always between 0 and 1. Continue?");
    return true;
}

// The functional flows' common unit (0 when two differ) and the sum of their prices.
std::int32_t commonunit(const std::vector<std::int32_t>& functional)
{
    // No functional flows give 0 as well, so the physical principle asks its question for them
    // too.
    if (functional.empty()) return 0;
    const std::int32_t unit = economicflows->item(functional.front()).unit;
    for (const std::int32_t e : functional)
        if (economicflows->item(e).unit != unit) return 0;
    return unit;
}

float pricesum(const std::vector<std::int32_t>& functional)
{
    float sum = 0;
    for (const std::int32_t e : functional) sum += economicflows->item(e).price;
    return sum;
}

}  // namespace

// Relies on the method codes from surplus to partitioning2 being consecutive and each one above
// the value of its page. Methods outside that range have no details page and lead to the general
// one.
AllocationPage detailspage(std::uint8_t method)
{
    if (method < allocationsurplus || method > allocationpartitioning2) return AllocationPage::general;
    return static_cast<AllocationPage>(method - 1);
}

// Undoes the subtraction in detailspage and checks no range, so it is meant for a page that has a
// method of its own.
std::uint8_t pagemethod(AllocationPage page) { return static_cast<std::uint8_t>(static_cast<int>(page) + 1); }

// While this partitioning is the selected method, the caption tells how many functional flows have
// a non-zero factor to their own output. With three flows of which one has 0 there, the caption
// for w = 1 ends in "(2)"; when none is 0, or the method is another, the plain caption stays.
std::string partitioningcaption(std::int32_t p, int w)
{
    const std::string plain = w == 1 ? "Partitioning&1 details" : "Partioning&2 details";
    const std::uint8_t method = w == 1 ? allocationpartitioning1 : allocationpartitioning2;
    if (processes->item(p).allocationmethod != method) return plain;
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    const Tnummatrix3& store = storeof('G', w);
    std::int32_t count = 0;
    // Flow k of the zero-based vector belongs to output k + 1.
    for (std::size_t k = 0; k < functional.size(); ++k)
        if (readfactor(store, functional[k], p, static_cast<std::int32_t>(k + 1)) != 0) ++count;
    if (count == static_cast<std::int32_t>(functional.size())) return plain;
    return "Partitioning" + std::to_string(w) + " details (" + std::to_string(count) + ")";
}

// A status of "-" becomes "OK", the exact text that allocationmayclose compares with.
std::string allocationstatus(std::int32_t p, std::uint8_t m, bool full)
{
    std::string text;
    allocationdata->getstatustext(p, m, text, full);
    return text == "-" ? "OK" : text;
}

// Either the general protection or the lock of the process itself is enough to block editing.
bool allocationlocked(std::int32_t p) { return !protection.editprocesses || processes->item(p).locked != 0; }

GridData functionalflowstable(std::int32_t p)
{
    const bool proceeds = projectdata->financialeconomicflows;
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    // Row 0 holds the headings, so the flows start at row 1. The sixth column exists only with
    // financial flows, and its cells must be written under the same condition.
    GridData g(proceeds ? 6 : 5, static_cast<int>(functional.size()) + 1);
    const char* headings[] = {"Label", "Name", "Direction", "Amount", "Unit"};
    for (int c = 0; c < 5; ++c) g.Cells[c][0] = headings[c];
    g.namecols = 2;
    if (proceeds) g.Cells[5][0] = "Proceeds (" + projectdata->costunit + ")";
    int r = 0;
    for (const std::int32_t e : functional) {
        ++r;
        const long double v = storedcell(processdata->tmatrix, e, p);
        g.Cells[0][r] = economicflows->getlabel(e);
        g.Cells[1][r] = economicflows->getfullname(e);
        // The sign of the entry carries the direction, and the amount is shown without it: -2
        // appears as "input" with amount 2.
        g.Cells[2][r] = v > 0 ? "output" : "input";
        g.Cells[3][r] = v > 0 ? numtostr(static_cast<float>(v)) : extendedtostr(std::fabs(v));
        g.Cells[4][r] = getflowunittext(*processdata, e, p);
        if (proceeds) g.Cells[5][r] = numtostr(std::fabs(getflowcost(*processdata, e, p)));
    }
    firstwidths(g);
    formatgrid(g, 0);
    return g;
}

GridData surplustable(std::int32_t p)
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    GridData g(3, static_cast<int>(functional.size()) + 1);
    g.Cells[0][0] = "Label";
    g.Cells[1][0] = "Functional flow";
    g.Cells[2][0] = "Surplus";
    int r = 0;
    for (const std::int32_t e : functional) {
        ++r;
        g.Cells[0][r] = economicflows->getlabel(e);
        g.Cells[1][r] = economicflows->getfullname(e);
        // Any non-zero mark means surplus; togglesurplus writes 1 and 0.
        g.Cells[2][r] = storedcell(allocationdata->truncate, e, p) != 0 ? "yes" : "-";
    }
    firstwidths(g);
    g.setcolwidth(2, 64);
    formatgrid(g, gridflags());
    return g;
}

GridData substitutiontable(std::int32_t p)
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    GridData g(5, static_cast<int>(functional.size()) + 1);
    const char* headings[] = {"Label", "Functional flow", "Equivalent flow", "Exchange rate", "Unit"};
    for (int c = 0; c < 5; ++c) g.Cells[c][0] = headings[c];
    int r = 0;
    for (const std::int32_t e : functional) {
        ++r;
        g.Cells[0][r] = economicflows->getlabel(e);
        g.Cells[1][r] = economicflows->getfullname(e);
        const auto equivalent = static_cast<std::int32_t>(storedcell(allocationdata->equivalentflow, e, p));
        // A stored 0, or a number that is no economic flow now, shows "none" and leaves the rate
        // and unit cells empty.
        if (economicflows->isitem(equivalent)) {
            g.Cells[2][r] = economicflows->getdisplayname(equivalent);
            g.Cells[3][r] = extendedtostr(storedcell(allocationdata->processexchange, e, p));
            g.Cells[4][r] = exchangerateunit(e, equivalent);
        } else {
            g.Cells[2][r] = "none";
        }
    }
    firstwidths(g);
    g.setcolwidth(2, 200);
    formatgrid(g, gridflags());
    return g;
}

GridData partitioningtable(std::int32_t p, int w)
{
    const auto n = static_cast<std::int32_t>(functionalflowsof(p).size());
    const std::vector<PartitionRow> rows = partitionrows(p);
    // Output k stands in column 1 + k, after label and name, so two outputs make four columns. The
    // rows include the functional flows themselves.
    GridData g(2 + n, static_cast<int>(rows.size()) + 1);
    g.Cells[0][0] = "Label";
    g.Cells[1][0] = "Name";
    g.namecols = 2;
    for (std::int32_t k = 1; k <= n; ++k) g.Cells[1 + k][0] = trans->functiondisplaytext(p, k);
    int r = 0;
    for (const PartitionRow& row : rows) {
        ++r;
        switch (row.kind) {
        case 'G':
            g.Cells[0][r] = economicflows->getlabel(row.item);
            g.Cells[1][r] = economicflows->getfullname(row.item);
            break;
        case 'I':
            g.Cells[0][r] = industries->getlabel(row.item);
            g.Cells[1][r] = industries->getfullname(row.item);
            break;
        default:
            g.Cells[0][r] = environmentalflows->getlabel(row.item);
            g.Cells[1][r] = environmentalflows->getfullname(row.item);
            break;
        }
        // The store must change with the kind of the row, since an item number is unique within
        // its kind alone.
        const Tnummatrix3& store = storeof(row.kind, w);
        for (std::int32_t k = 1; k <= n; ++k) g.Cells[1 + k][r] = extendedtostr(readfactor(store, row.item, p, k));
    }
    firstwidths(g);
    formatgrid(g, gridflags());
    return g;
}

// `row` and `col` are grid positions, row 0 being the headings. Flags that the case of a page does
// not set keep the defaults of AllocationEnables or the values given before the switch.
AllocationEnables allocationenables(std::int32_t p, AllocationPage page, int row, int col)
{
    AllocationEnables on;
    const bool locked = allocationlocked(p);
    const Tprocess& process = processes->item(p);
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    // Besides the headings this rules out rows past the last flow, which keeps the index row - 1
    // on the substitution page within the vector.
    const bool datarow = row >= 1 && row <= static_cast<int>(functional.size());
    // With a single functional flow there is nothing to divide, so a method can be chosen from two
    // flows on.
    on.method = functional.size() > 1 && !locked;
    on.editcurrent = process.allocationmethod != allocationnone;
    on.select = !locked;
    switch (page) {
    // Takes back the select flag set above for the other pages.
    case AllocationPage::general: on.select = false; break;
    case AllocationPage::surplus:
        on.edit = !locked && datarow;
        on.clear = !locked;
        break;
    case AllocationPage::substitution: {
        bool equivalent = false;
        if (datarow)
            equivalent = storedcell(allocationdata->equivalentflow, functional[static_cast<std::size_t>(row - 1)], p) != 0;
        // Column 2 opens the choice of the equivalent flow; column 3, its exchange rate, needs
        // such a flow to be stored first.
        on.edit = !locked && datarow && (col == 2 || (col == 3 && equivalent));
        on.clear = !locked;
        break;
    }
    case AllocationPage::partitioning1:
    case AllocationPage::partitioning2: {
        const std::uint8_t basis = basisof(p, page == AllocationPage::partitioning1 ? 1 : 2);
        on.principle = !locked;
        on.grid = basis != basisnone;
        on.clear = basis != basisnone && !locked;
        on.select = basis != basisnone && !locked;
        // The comparison leans on the order of the basis codes: Standard, Flexible and Attribute
        // take a description, Equal, Physical and Economic do not.
        on.description = basis >= basisstandard && !locked;
        // Only the factors of Standard and Flexible are typed; the other principles compute them.
        on.edit = (basis == basisstandard || basis == basisflexible) && row > 0 && col > 1 && !locked;
        on.attribute = basis == basisattribute && !locked;
        break;
    }
    }
    return on;
}

void setallocationmethod(std::int32_t p, std::uint8_t method)
{
    // The calculation is invalidated only when storechoice returns true.
    if (editordetail::storechoice(processes->item(p).allocationmethod, method)) changed();
}

// Unticking stores "no method", whichever method was selected before.
void selectpagemethod(std::int32_t p, AllocationPage page, bool checked)
{
    setallocationmethod(p, checked ? pagemethod(page) : std::uint8_t{allocationnone});
}

void togglesurplus(std::int32_t p, std::int32_t e)
{
    Tcountmatrix& truncate = allocationdata->truncate;
    truncate.setelement(u32(e), u32(p), storedcell(truncate, e, p) != 0 ? 0 : 1);
    changed();
}

// An equivalent of 0 removes the choice and skips the check. A flow that already has an entry in
// the process is refused with a message, and nothing is stored.
bool setequivalentflow(std::int32_t p, std::int32_t e, std::int32_t equivalent)
{
    if (equivalent != 0 && entry(equivalent, p) != 0) {
        showinformation("Equivalent flow " + economicflows->getlabel(equivalent) + " " +
                        economicflows->getname(equivalent) + " already in use by process " + processes->getlabel(p) +
                        " " + processes->getname(p));
        return false;
    }
    allocationdata->equivalentflow.setelement(u32(e), u32(p), u32(equivalent));
    // The rate returns to 1 with each accepted choice, so a rate typed for an earlier equivalent
    // flow does not carry over to the new one.
    allocationdata->processexchange.setelement(u32(e), u32(p), 1);
    changed();
    return true;
}

bool editexchangerate(std::int32_t p, std::int32_t e)
{
    const auto equivalent = static_cast<std::int32_t>(storedcell(allocationdata->equivalentflow, e, p));
    std::string prompt = "Edit exchange rate";
    // Said in full, since a rate between flows of one unit ("kg/kg") shows no direction.
    if (economicflows->isitem(equivalent))
        prompt += ": " + economicflows->getunitname(equivalent) + " " + economicflows->getname(equivalent) + " per " +
                  economicflows->getunitname(e) + " " + economicflows->getname(e);
    float rate = static_cast<float>(storedcell(allocationdata->processexchange, e, p));
    // Any answer other than 1 leaves the stored rate and the project untouched.
    if (inputnum(rate, prompt) != 1) return false;
    allocationdata->processexchange.setelement(u32(e), u32(p), rate);
    changed();
    return true;
}

// `position` is the zero-based place in principlecaptions and `attribute` the zero-based place of
// the attribute, negative when none is given. `basis` and `attributeindex` are references into the
// process, so an assignment takes effect at once.
void choosepartitioningprinciple(std::int32_t p, int w, int position, int attribute)
{
    Tprocess& process = processes->item(p);
    std::uint8_t& basis = w == 1 ? process.basis1 : process.basis2;
    std::int32_t& attributeindex = w == 1 ? process.attribute1 : process.attribute2;
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    switch (position + 1) {
    case basisphysical:
        // Refusing the question does not restore the earlier principle: the basis becomes Equal.
        // The economic case below does the same when the prices add up to 0.
        basis = commonunit(functional) == 0 &&
                        !askconfirmation("There is no common physical unit for the functional flows. Continue anyway?")
                    ? basisequal
                    : basisphysical;
        break;
    case basiseconomic:
        basis = pricesum(functional) == 0 &&
                        !askconfirmation("There are no appropriate prices defined for the functional flows. Continue anyway?")
                    ? basisequal
                    : basiseconomic;
        break;
    case basisstandard:
        basis = basisstandard;
        // Each output is asked for in turn. A prompt that is not confirmed leaves the factors of
        // its output as they are, and the loop goes on with the next.
        for (std::int32_t k = 1; k <= static_cast<std::int32_t>(functional.size()); ++k) {
            float value = allocationdata->getuniformfactor(p, k, w);
            if (inputnum(value, "Allocation factor for " + outputlabelprefix(p, k)) == 1)
                writeuniformfactor(p, w, k, value);
        }
        break;
    case basisattribute:
        // The attribute the partitioning already rests on, chosen again: nothing to apply.
        if (basis == basisattribute && attributeindex == (attribute >= 0 ? attribute + 1 : 1) &&
            attributeindex <= attributes->count)
            return;
        // Attributes are stored counting from 1: `attribute` 2 is stored as 3, and a negative one
        // as 1. Without any attributes the basis is cleared, and applybasis still runs on that.
        if (attributes->count > 0) {
            basis = basisattribute;
            attributeindex = attribute >= 0 ? attribute + 1 : 1;
            // A new basis names itself; the description typed for the old one goes.
            (w == 1 ? allocationdata->descr1 : allocationdata->descr2).setelement(u32(p), "");
        } else {
            showwarning("No attributes defined");
            basis = basisnone;
        }
        break;
    // Equal (position 0) and Flexible (position 4) arrive here. The clamp keeps stray positions
    // within the codes: -1 becomes 1 and 7 becomes 5.
    default: basis = static_cast<std::uint8_t>(std::clamp(position + 1, 1, 5)); break;
    }
    // Must follow the switch, because the basis, the attribute and the typed standard factors have
    // to be stored before the basis is applied.
    allocationdata->applybasis(p, w);
    changed();
}

// The value that the prompt for a standard factor starts with: the last one in row order that is
// neither 0 nor 1. Rows with 1, 0, 0.3 and 0.4 offer 0.4; if there is no such factor, 0 is
// offered.
float offeredstandardfactor(std::int32_t p, int w, std::int32_t k)
{
    float offered = 0;
    for (const PartitionRow& row : partitionrows(p)) {
        const float f = readfactor(storeof(row.kind, w), row.item, p, k);
        if (f != 0 && f != 1) offered = f;
    }
    return offered;
}

// Under Standard one answer goes to all non-functional rows of output k, whatever row was picked;
// under Flexible it goes to the single row that `rowlabel` names. False means that nothing was
// written.
bool editpartitionfactor(std::int32_t p, int w, std::int32_t k, const std::string& rowlabel)
{
    const std::string prompt = "Edit allocation factor for " + outputlabelprefix(p, k);
    switch (basisof(p, w)) {
    case basisstandard: {
        float value = offeredstandardfactor(p, w, k);
        if (inputnum(value, prompt) != 1 || !confirmfactor(value)) return false;
        writeuniformfactor(p, w, k, value);
        break;
    }
    case basisflexible: {
        Titemlabel label;
        parseitemlabel(rowlabel, label);
        // `kind` stays 0 unless the label names an existing item, which stops a heading or an
        // unreadable label from reaching a store. Labels 'G' and 'W' both mean an economic flow.
        char kind = 0;
        if ((label.kind == 'G' || label.kind == 'W') && economicflows->isitem(label.number)) kind = 'G';
        if (label.kind == 'I' && industries->isitem(label.number)) kind = 'I';
        if (label.kind == 'E' && environmentalflows->isitem(label.number)) kind = 'E';
        if (kind == 0) return false;
        Tnummatrix3& store = storeof(kind, w);
        float value = readfactor(store, label.number, p, k);
        if (inputnum(value, prompt + " and " + rowlabel) != 1 || !confirmfactor(value)) return false;
        writefactor(store, label.number, p, k, value);
        break;
    }
    default: return false;
    }
    changed();
    return true;
}

void setpartitioningdescription(std::int32_t p, int w, const std::string& text)
{
    // Leaving the text as it was must not mark the project modified.
    if (storeddescription(p, w) == text) return;
    (w == 1 ? allocationdata->descr1 : allocationdata->descr2).setelement(u32(p), text);
    status->markmodified();
}

bool clearallocationdetails(std::int32_t p, std::uint8_t m)
{
    if (!askconfirmation("Clear current allocation details?")) return false;
    allocationdata->cleardetails(p, m);
    // The basis lives in the process and not in allocationdata, so it is reset separately; with no
    // basis the grid of that page is disabled. The selected method of the process stays.
    if (m == allocationpartitioning1) processes->item(p).basis1 = basisnone;
    if (m == allocationpartitioning2) processes->item(p).basis2 = basisnone;
    changed();
    return true;
}

void checkallocation(std::int32_t p, std::uint8_t m)
{
    std::vector<std::string> lines;
    // diagnose reports by adding lines; an empty list is the sign of success.
    allocationdata->diagnose(p, m, lines);
    if (lines.empty())
        showinformation("Allocation details pass test");
    else
        ui().showtext("Check allocation details: " + processes->getdisplayname(p), lines);
}

bool allocationmayclose(std::int32_t p)
{
    // A number that is no process now has nothing to ask about, and the lookup of its method below
    // would have no item to read.
    if (!processes->isitem(p)) return true;
    if (allocationstatus(p, processes->item(p).allocationmethod, false) == "OK") return true;
    return askconfirmation("Selected allocation is probably incomplete or erroneous. Close anyhow?");
}

// With `allpages` the parts are written one after another and closed by enditem, except the last,
// which is left open. A single page is written without enditem, and a partitioning page then also
// omits its description and principle.
void allocationoutput(OutputSink& sink, std::int32_t p, bool allpages, AllocationPage page)
{
    const auto heading = [&](std::uint8_t m) { sink.writeline("Details of allocation method " + methodname(m) + ":"); };
    const auto wants = [&](AllocationPage part) { return allpages || page == part; };
    if (wants(AllocationPage::general)) {
        sink.writeline("Process = " + processes->getdisplayname(p));
        sink.writeline("Functional flows:");
        sink.writegrid(functionalflowstable(p));
        sink.writeline("Selected allocation method = " + methodname(processes->item(p).allocationmethod));
        if (allpages) sink.enditem();
    }
    if (wants(AllocationPage::surplus)) {
        heading(allocationsurplus);
        sink.writeline("Economic flow\tTreated as surplus");
        // The tab separates the two columns of the heading line; a flow that is no surplus has no
        // second column.
        for (const std::int32_t e : functionalflowsof(p))
            sink.writeline(economicflows->getdisplayname(e) + (storedcell(allocationdata->truncate, e, p) != 0 ? "\tyes" : ""));
        if (allpages) sink.enditem();
    }
    if (wants(AllocationPage::substitution)) {
        heading(allocationsubstitution);
        sink.writegrid(substitutiontable(p));
        if (allpages) sink.enditem();
    }
    for (int w = 1; w <= 2; ++w) {
        if (!wants(w == 1 ? AllocationPage::partitioning1 : AllocationPage::partitioning2)) continue;
        heading(w == 1 ? allocationpartitioning1 : allocationpartitioning2);
        if (allpages) {
            sink.writeline(storeddescription(p, w));
            const std::uint8_t basis = basisof(p, w);
            // The range test guards the index basis - 1; a process without a basis prints "none".
            sink.writeline(basis >= basisequal && basis <= basisattribute ? principlecaptions()[basis - 1] : "none");
        }
        sink.writegrid(partitioningtable(p, w));
        if (allpages && w == 1) sink.enditem();
    }
}
