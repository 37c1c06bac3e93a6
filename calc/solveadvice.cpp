// calc/solveadvice.cpp
#include "calc/solveadvice.h"

#include "calc/detail/itemnames.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Lines of one kind a message lists before it counts the rest: the box stays on the screen.
constexpr std::size_t listedrows = 6;           // rows of one alternative
constexpr std::size_t listedalternatives = 4;   // alternatives of a warning on several
constexpr std::size_t inlinerows = 1;           // rows given with each of several alternatives
constexpr std::size_t listedcauses = 6;         // causes of one kind
constexpr std::size_t listednames = 3;          // flows or processes named in one line

std::string rowname(const Ttrans& t, std::uint32_t row)
{
    const Ttrans::ColumnItem item = t.rowitem(row);
    return item.number > 0 ? item_with_kind(t.input, item.kind, static_cast<std::uint32_t>(item.number))
                           : t.getrowlabel(row);
}

std::string columnname(const Ttrans& t, std::uint32_t j)
{
    const Ttrans::ColumnItem c = t.columnitem(j);
    if (c.number <= 0) return t.getcolumnlabel(j);
    if (c.kind == 'P' && c.output != 0) return "process " + t.getcolumnlabel(j) + " " + t.partitionedname(c.number, c.output);
    return item_with_kind(t.input, c.kind, static_cast<std::uint32_t>(c.number));
}

// "1 process", "2 processes"
std::string count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "1 more row", "2 more rows"
std::string more(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " more " + (n == 1 ? one : many);
}

// "a, b, c and 2 more"
std::string listtext(const std::vector<std::string>& names, std::size_t shown = listednames)
{
    std::string text;
    const std::size_t n = std::min(names.size(), shown);
    for (std::size_t i = 0; i < n; ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// Whether the entry v of A on row r makes what the row stands for: a good (or an industry's
// output) put out, a waste taken in.
bool makes(const Ttrans& t, std::uint32_t r, long double v) { return t.getrowkind(r) == 1 ? v < 0 : v > 0; }

// Who makes and who takes each row of A as built, 1-based.
struct Shape {
    std::vector<std::vector<std::uint32_t>> makers;   // per row: the columns that make it
    std::vector<std::vector<std::uint32_t>> made;     // per column: the rows it makes
    std::vector<std::vector<std::uint32_t>> takes;    // per column: the rows it takes in
    std::vector<char> rowused, columnused;
};

Shape shapeof(const Ttrans& t)
{
    Shape s;
    s.makers.assign(std::size_t{t.rows} + 1, {});
    s.made.assign(std::size_t{t.columns} + 1, {});
    s.takes.assign(std::size_t{t.columns} + 1, {});
    s.rowused.assign(std::size_t{t.rows} + 1, 0);
    s.columnused.assign(std::size_t{t.columns} + 1, 0);
    t.technologymatrix.forEachEntry([&](std::uint32_t r, std::uint32_t j, long double v) {
        if (r > t.rows || j > t.columns || v == 0) return;
        s.rowused[r] = s.columnused[j] = 1;
        if (makes(t, r, v)) {
            s.makers[r].push_back(j);
            s.made[j].push_back(r);
        } else {
            s.takes[j].push_back(r);
        }
    });
    return s;
}

// The allocation of the process of column j as the allocation window names it.
std::string allocationof(const Ttrans& t, std::int32_t process)
{
    std::string method;
    const std::vector<std::uint8_t>& methods = t.input.allocationmethod;
    getmethodname(static_cast<std::uint8_t>(static_cast<std::size_t>(process) <= methods.size() ? methods[process - 1] : 1),
                  method);
    return method;
}

// What keeps a demand from being met, found in the supply chain of the rows given: rows it takes
// that no column makes, and process columns that make several rows at once.
struct ChainCauses {
    std::vector<std::uint32_t> unproduced;
    std::vector<std::uint32_t> multioutput;
};

ChainCauses chaincauses(const Ttrans& t, const Shape& s, const std::vector<std::uint32_t>& start)
{
    ChainCauses causes;
    std::vector<char> rowseen(std::size_t{t.rows} + 1, 0), columnseen(std::size_t{t.columns} + 1, 0);
    std::vector<std::uint32_t> stack;
    for (const std::uint32_t r : start)
        if (r >= 1 && r <= t.rows && rowseen[r] == 0) {
            rowseen[r] = 1;
            stack.push_back(r);
        }
    while (!stack.empty()) {
        const std::uint32_t r = stack.back();
        stack.pop_back();
        for (const std::uint32_t j : s.makers[r]) {
            if (columnseen[j] != 0) continue;
            columnseen[j] = 1;
            for (const std::uint32_t i : s.takes[j])
                if (rowseen[i] == 0) {
                    rowseen[i] = 1;
                    stack.push_back(i);
                }
        }
    }
    for (std::uint32_t r = 1; r <= t.rows; ++r)
        if (rowseen[r] != 0 && s.makers[r].empty()) causes.unproduced.push_back(r);
    for (std::uint32_t j = 1; j <= t.columns; ++j) {
        const Ttrans::ColumnItem column = t.columnitem(j);
        if (columnseen[j] != 0 && s.made[j].size() >= 2 && column.kind == 'P' && column.number > 0)
            causes.multioutput.push_back(j);
    }
    return causes;
}

std::string multioutputline(const Ttrans& t, const Shape& s, std::uint32_t j)
{
    std::vector<std::string> names;
    for (const std::uint32_t r : s.made[j]) names.push_back(rowname(t, r));
    const Ttrans::ColumnItem column = t.columnitem(j);
    return item_with_kind(t.input, 'P', static_cast<std::uint32_t>(column.number)) + " makes " + listtext(names) +
           " in one column, as its allocation (" + allocationof(t, column.number) + ") leaves them";
}

std::string quantity(const ResultInput& input, const Ttrans& t, std::uint32_t row, long double v)
{
    const std::string unit = input.unitname ? input.unitname(t.getrowunit(row)) : std::string();
    return extendedtostr(v) + (unit.empty() ? "" : " " + unit);
}

// "economic flow [G2] x: 15 kg supplied where 30 kg is demanded (15 kg short, 50 % of the
// demand)": each flow in its own unit, never added to another.
std::string rowtext(const Ttrans& t, const ResultInput& input, const UnmetRow& r)
{
    const long double gap = r.supplied - r.demanded;
    std::string text = rowname(t, r.row) + ": " + quantity(input, t, r.row, r.supplied) + " supplied where " +
                       quantity(input, t, r.row, r.demanded) + " is demanded (" +
                       quantity(input, t, r.row, std::fabs(gap)) + (gap < 0 ? " short" : " over");
    if (r.demanded != 0) text += ", " + extendedtostr(100 * std::fabs(gap) / std::fabs(r.demanded)) + " % of the demand";
    return text + ")";
}

// The rows of one alternative in the order they are told: demanded rows first, then the others
// by how far they are from being met, relative to what the answer could move them by.
std::vector<const UnmetRow*> toldorder(const UnmetDemand& u)
{
    std::vector<const UnmetRow*> rows, others;
    for (const UnmetRow& r : u.rows) (r.demanded != 0 ? rows : others).push_back(&r);
    std::stable_sort(others.begin(), others.end(), [](const UnmetRow* x, const UnmetRow* y) { return x->weight > y->weight; });
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

std::string rescalingname(std::int32_t rescaling)
{
    return rescaling == 1 ? "\"Standardize each column\"" : rescaling == 2 ? "\"Normalize each column\"" : "\"None\"";
}

// What to do where the cut-off of the precision chosen (or its rounding) left the gap.
std::string roundingadvice(const ResultInput& input)
{
    std::vector<std::string> choices;
    if (input.inversionprecision != 3) choices.push_back("choose the inversion precision \"Quadruple\"");
    choices.push_back(input.rescaling == 1   ? "try the rescaling " + rescalingname(2)
                      : input.rescaling == 2 ? "try the rescaling " + rescalingname(1)
                                             : "rescale the columns (" + rescalingname(1) + ")");
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) text += (i == 0 ? "" : ", or ") + choices[i];
    return text + " (Advanced inventory calculation)";
}

}  // namespace

std::string unmet_demands_message(const Ttrans& t, const ResultInput& input, std::uint8_t solved,
                                  const std::vector<UnmetDemand>& unmet)
{
    if (unmet.empty()) return {};
    const auto alternative = [&t](const UnmetDemand& u) {
        return item_with_kind(t.input, 'A', static_cast<std::uint32_t>(t.alternativeitem(u.alternative)));
    };
    bool anyrounding = false, allrounding = true;
    std::vector<std::uint32_t> start;
    Tnumvector f;
    for (const UnmetDemand& u : unmet) {
        for (const UnmetRow& r : u.rows) {
            anyrounding = anyrounding || r.rounding;
            allrounding = allrounding && r.rounding;
            start.push_back(r.row);
        }
        t.demandof(u.alternative, f);
        for (std::uint32_t r = 1; r <= std::min(f.length, t.rows); ++r)
            if (f.isnonzero(r)) start.push_back(r);
    }
    const Shape shape = shapeof(t);
    const bool normalequations = solved == 2 && input.pseudoinversionmethod == 2;
    // The gaps the cut-off left are told as such; the causes of the others are looked for in the
    // supply chains of the demands concerned.
    const ChainCauses causes = solved == 2 && !allrounding ? chaincauses(t, shape, start) : ChainCauses{};
    const bool structural = !causes.unproduced.empty() || !causes.multioutput.empty();
    std::string reason;
    if (solved != 2)
        reason = "the normal inverse does not solve the system exactly in the inversion method and precision chosen";
    else if (allrounding)
        reason = "the pseudo-inverse does not solve the system exactly in the precision chosen";
    else if (normalequations && !structural)
        reason = "the pseudo-inverse by matrix inversion does not solve the system exactly, as the normal equations "
                 "square its condition";
    else
        reason = "the system has no exact solution, and the pseudo-inverse gives the least-squares one";

    std::string text;
    if (unmet.size() == 1) {
        const UnmetDemand& u = unmet.front();
        text = "The demand of " + alternative(u) + " is not met: " + reason + ". Supply and demand of the rows it misses:";
        const std::vector<const UnmetRow*> rows = toldorder(u);
        for (std::size_t i = 0; i < std::min(rows.size(), listedrows); ++i) text += "\n* " + rowtext(t, input, *rows[i]);
        if (rows.size() > listedrows) text += "\n* and " + more(rows.size() - listedrows, "row", "rows");
    } else {
        text = "The demands of " + std::to_string(unmet.size()) + " alternatives are not met: " + reason +
               ". Supply and demand of the rows each misses:";
        for (std::size_t a = 0; a < std::min(unmet.size(), listedalternatives); ++a) {
            const UnmetDemand& u = unmet[a];
            const std::vector<const UnmetRow*> rows = toldorder(u);
            text += "\n* " + alternative(u) + ": ";
            for (std::size_t i = 0; i < std::min(rows.size(), inlinerows); ++i)
                text += (i == 0 ? "" : "; ") + rowtext(t, input, *rows[i]);
            if (rows.size() > inlinerows) text += "; and " + more(rows.size() - inlinerows, "row", "rows");
        }
        if (unmet.size() > listedalternatives)
            text += "\n* and " + more(unmet.size() - listedalternatives, "alternative", "alternatives");
    }

    if (solved != 2)
        return text + "\nWhat to do: the system is nearly singular for the inversion method and precision chosen; "
                      "choose LU factorisation or a higher precision (Advanced inventory calculation).";
    if (allrounding)
        return text + "\nWhat to do: every row can be met, but the system is too ill-conditioned for the cut-off of "
                      "the precision chosen: " +
               roundingadvice(input) + ".";
    if (normalequations && !structural)
        return text + "\nWhat to do: choose the pseudo-inversion method \"Singular value decomposition\" (Advanced "
                      "inventory calculation).";
    text += "\nWhat to do:";
    if (!causes.unproduced.empty()) {
        std::vector<std::string> names;
        for (const std::uint32_t r : causes.unproduced) names.push_back(rowname(t, r));
        text += "\n* " + listtext(names) + (causes.unproduced.size() == 1 ? " comes" : " come") +
                " from no process: give each flow a process that makes it, or cut off the flows no process makes "
                "(the Diagnosis page lists them).";
    }
    if (causes.multioutput.size() == 1) {
        text += "\n* " + multioutputline(t, shape, causes.multioutput.front()) +
                ": choose an allocation that gives each its own column (Allocation window).";
    } else if (!causes.multioutput.empty()) {
        // Several: named in one line, each box line of them is one the user need not read.
        std::vector<std::string> names;
        for (const std::uint32_t j : causes.multioutput) names.push_back(columnname(t, j));
        text += "\n* " + listtext(names) + " make several products in one column, as their allocation leaves them: "
                "choose an allocation that gives each its own column (Allocation window; the Diagnosis page lists "
                "them).";
    }
    if (!structural)
        text += "\n* the flows its supply chain reaches cannot all be balanced: the Diagnosis page lists what keeps the "
                "system from being solved exactly.";
    if (anyrounding)
        text += "\n* some rows are met once every singular value is kept: " + roundingadvice(input) + ".";
    return text;
}

std::string one_of_many_message(const Ttrans& t, const std::vector<std::uint32_t>& nullcolumns)
{
    if (nullcolumns.empty()) return {};
    std::string text = "The solution is one of many: the system solved has fewer independent columns than columns, "
                       "so other runs of some processes meet the demand as well, and the pseudo-inverse chose the "
                       "runs of these (the rescaling decides which):";
    for (std::size_t i = 0; i < std::min(nullcolumns.size(), listedrows); ++i)
        text += "\n* " + columnname(t, nullcolumns[i]);
    if (nullcolumns.size() > listedrows) text += "\n* and " + std::to_string(nullcolumns.size() - listedrows) + " more";
    return text + "\nWhat to do: let one process make each flow: choose an allocation for a process whose co-product "
                  "another process makes, or cut off what two processes make alike (the Diagnosis page lists the flows "
                  "that come from more than one process).";
}

std::vector<std::string> unsolvable_causes(const Ttrans& t)
{
    std::vector<std::string> lines;
    if (!t.technologybuilt) return lines;
    const Shape s = shapeof(t);
    std::uint32_t rows = 0, columns = 0;
    for (std::uint32_t r = 1; r <= t.rows; ++r) rows += s.rowused[r] != 0 ? 1 : 0;
    for (std::uint32_t j = 1; j <= t.columns; ++j) columns += s.columnused[j] != 0 ? 1 : 0;
    if (t.rows != t.columns)
        lines.push_back("the system has " + count(t.rows, "economic flow", "economic flows") + " and " +
                        count(t.columns, "process", "processes") +
                        (rows != t.rows || columns != t.columns
                             ? " (" + std::to_string(rows) + " and " + std::to_string(columns) + " with an entry)"
                             : std::string()) +
                        ": a normal inverse needs as many of each");
    // One line per kind of cause: the first few named, the rest counted.
    const auto add = [&lines](const std::vector<std::string>& found, const std::string& what) {
        if (found.empty()) return;
        lines.push_back(what + ": " + listtext(found));
    };
    std::vector<std::string> several, none, multi, emptyrows, emptycolumns;
    for (std::uint32_t r = 1; r <= t.rows; ++r) {
        if (s.makers[r].size() >= 2) {
            std::vector<std::string> labels;
            for (const std::uint32_t j : s.makers[r]) labels.push_back(t.getcolumnlabel(j));
            several.push_back(rowname(t, r) + " (" + listtext(labels) + ")");
        }
        if (s.makers[r].empty() && s.rowused[r] != 0) none.push_back(rowname(t, r));
        if (s.rowused[r] == 0) emptyrows.push_back(rowname(t, r));
    }
    for (std::uint32_t j = 1; j <= t.columns; ++j) {
        const Ttrans::ColumnItem column = t.columnitem(j);
        if (s.made[j].size() >= 2 && column.kind == 'P' && column.number > 0) {
            std::vector<std::string> labels;
            for (const std::uint32_t r : s.made[j]) labels.push_back(t.getrowlabel(r));
            multi.push_back(columnname(t, j) + " (" + listtext(labels) + ", " + allocationof(t, column.number) + ")");
        }
        if (s.columnused[j] == 0) emptycolumns.push_back(columnname(t, j));
    }
    add(several, "flows that come from more than one process");
    add(none, "flows that come from no process");
    add(multi, "processes that make several products in one column");
    add(emptyrows, "flows without an entry in the system");
    add(emptycolumns, "processes without an entry in the system");
    std::vector<std::string> invalid;
    for (const AllocationWarning& w : t.allocation_warnings)
        if (w.kind == AllocationWarning::Kind::invalidpartitioning) invalid.push_back(w.text);
    for (std::size_t i = 0; i < std::min(invalid.size(), listedcauses); ++i) lines.push_back(invalid[i]);
    if (invalid.size() > listedcauses)
        lines.push_back("and " + more(invalid.size() - listedcauses, "invalid partitioning", "invalid partitionings"));
    return lines;
}
