/*
 * Builds the text grid of one item manager view, with its sort mark and title, and the captions
 * and filter entries that go with it. builditemgrid picks a filler by kind; the filler lays down
 * columns, each a heading, a width and a function from a number to a text, and the numbers that
 * become rows. Cells are worked out only after the filler has returned, so whatever a cell
 * function uses has to outlive it. Connection columns are collected beforehand in passes over a
 * matrix or list and shared with their cell functions. The transformed views read matrices of
 * trans, so preparetrans has to run before their fillers. Item numbers count from 1, while the
 * vectors behind them count from 0.
 */
#include "shell/itemmanagergrid.h"

#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/costs.h"
#include "model/itemdata.h"
#include "model/projectdata.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace {

using Cell = std::function<std::string(std::int32_t)>;

// One grid column before its texts exist. The cell function receives an item or matrix line
// number, not a grid row, and runs after the filler has ended: capture shared pointers, values or
// references to the global lists, but no reference to a filler's own locals.
struct Column {
    std::string header;
    int width;
    Cell cell;
};

// The columns of a view, in order; a column whose condition fails is left out.
class Columns {
public:
    // The condition decides only whether the column is stored. The arguments are evaluated by the
    // caller either way, so the fillers put costly preparation, such as collecting labels, inside
    // an if of their own.
    void add(bool when, std::string header, int width, Cell cell)
    {
        if (when) m_columns.push_back({std::move(header), width, std::move(cell)});
    }
    const std::vector<Column>& all() const { return m_columns; }

private:
    std::vector<Column> m_columns;
};

std::string yesno(bool flag) { return flag ? "yes" : "-"; }
std::string dashifzero(std::int64_t n) { return n == 0 ? "-" : std::to_string(n); }
// A price of exactly 0 reads as no price; a small one still goes through numtostr.
std::string priceorDash(float price) { return price == 0 ? "-" : numtostr(price); }
std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }

std::string metatext(std::uint8_t format)
{
    std::string text;
    datasourcetext(format, text);
    return text;
}

// The word brings its own opening bracket and this adds the closing one: "Price (" with a cost
// unit of "EUR" gives "Price (EUR)".
std::string costheader(const char* word) { return std::string(word) + projectdata->costunit + ")"; }

// Turns a number counted from 1 into a vector index, so item 1 is index 0. The number has to be at
// least 1, as 0 would wrap to the largest size_t. Called with n + 1 it yields n as a size, which
// is how the vectors below are dimensioned.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }
std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// The labels of every item of a list, made once per refresh.
template <class List>
std::vector<std::string> labelsof(const List& list)
{
    // The label of item i lands at index i - 1; LabelLines::collect and attributelabels count on
    // that position.
    std::vector<std::string> labels;
    labels.reserve(at(list.count + 1));
    for (std::int32_t i = 1; i <= list.count; ++i) labels.push_back(list.getlabel(i));
    return labels;
}

// Per item, the labels of the entries of its line that pass `keep`, in the order of the other
// axis; filled in one pass over the stored entries of the matrix. `byrow`: the item is the
// row and the labels name the columns, else the reverse. Each label is followed by
// `separator`.
class LabelLines {
public:
    // Makes one empty line per item: at(items + 1) is simply items, so an empty list gives no
    // lines at all.
    explicit LabelLines(std::int32_t items) : m_lines(at(items + 1)) {}

    template <class Matrix, class Keep>
    LabelLines& collect(const Matrix& m, bool byrow, const std::vector<std::string>& labels, Keep keep,
                        const char* separator = " ")
    {
        m.forEachEntry([&](std::uint32_t i, std::uint32_t j, auto v) {
            if (!keep(v)) return;
            const std::uint32_t item = byrow ? i : j;
            const std::uint32_t other = byrow ? j : i;
            // Entries whose row or column lies outside the items or the labels are dropped, so a
            // matrix larger than its list cannot index past either vector. Zero is tested
            // separately because both numbers are unsigned and 1 is subtracted below.
            if (item == 0 || item > m_lines.size() || other == 0 || other > labels.size()) return;
            m_lines[item - 1] += labels[other - 1];
            m_lines[item - 1] += separator;
        });
        return *this;
    }
    // Unlike collect, this checks no range: the item has to be between 1 and the number of lines.
    void append(std::int32_t item, const std::string& text) { m_lines[at(item)] += text; }
    const std::string& line(std::int32_t item) const { return m_lines[at(item)]; }
    // "-" for an item without labels.
    std::string cell(std::int32_t item) const { return orDash(m_lines[at(item)]); }

private:
    std::vector<std::string> m_lines;
};

// The tests passed as `keep`. They are plain functions, so they also fit the function pointer
// parameter in alternativegrid. A stored zero passes neither the negative nor the positive test
// and therefore shows up in no signed column.
bool negative(long double v) { return v < 0; }
bool positive(long double v) { return v > 0; }
bool nonzero(long double v) { return v != 0; }
bool isset(bool v) { return v; }

// A column of label lines: "-" for an item without labels, or the empty cell when `bare`.
void linecolumn(Columns& c, std::string header, int width, std::shared_ptr<const LabelLines> lines, bool bare = false)
{
    // The cell function holds a share of the lines, which keeps them alive after the filler's own
    // pointer is gone.
    c.add(true, std::move(header), width,
          [lines = std::move(lines), bare](std::int32_t i) { return bare ? lines->line(i) : lines->cell(i); });
}

// Two columns from one matrix: the labels of its negative entries, then of its positive ones.
template <class Matrix>
void signedcolumns(Columns& c, int width, std::string negativeheader, std::string positiveheader, std::int32_t items,
                   const Matrix& m, bool byrow, const std::vector<std::string>& labels, bool bare = false,
                   const char* separator = " ")
{
    // The sign alone decides the column: the negative side holds inflows, resources or inputs, the
    // positive side outflows, emissions or outputs. A line with entries -2, 0 and 5 puts its first
    // label in one column, its third in the other and its second in neither. The matrix is walked
    // once for each sign.
    auto in = std::make_shared<LabelLines>(items);
    auto out = std::make_shared<LabelLines>(items);
    in->collect(m, byrow, labels, negative, separator);
    out->collect(m, byrow, labels, positive, separator);
    linecolumn(c, std::move(negativeheader), width, std::move(in), bare);
    linecolumn(c, std::move(positiveheader), width, std::move(out), bare);
}

// Usage columns of the simple lists: per item of the simple list, the labels of the records
// of one referring list that point to it, and the number of such references over all columns.
class Usage {
public:
    // All counts start at 0 and no column exists yet; each add call brings one column and raises
    // the shared counts.
    explicit Usage(std::int32_t items) : m_items(items), m_counts(at(items + 1), 0) {}

    template <class List, class Field>
    const LabelLines& add(const List& list, Field field)
    {
        // The returned reference stays valid when further columns are added, because growing a
        // deque at its end does not move its elements. A vector here would leave earlier
        // references dangling.
        LabelLines& lines = m_columns.emplace_back(m_items);
        for (std::int32_t r = 1; r <= list.count; ++r) {
            const std::int32_t target = field(list.items[at(r)]);
            if (target >= 1 && target <= m_items) refer(lines, target, list.getlabel(r));
        }
        return lines;
    }
    // Attributes: the flows with a value of the attribute.
    template <class List>
    const LabelLines& addattributes(const List& list)
    {
        // One flow may be counted several times here, once for each attribute in which it has a
        // non-zero value.
        LabelLines& lines = m_columns.emplace_back(m_items);
        for (std::int32_t r = 1; r <= list.count; ++r) {
            const Tnumvector& values = list.items[at(r)].attributevalues;
            // A flow's value vector need not be as long as the attribute list, so only the part
            // they have in common is read.
            const std::uint32_t last = std::min(values.length, u32(m_items));
            for (std::uint32_t b = 1; b <= last; ++b)
                if (values.getelement(b) != 0) refer(lines, static_cast<std::int32_t>(b), list.getlabel(r));
        }
        return lines;
    }
    // The number covers all columns added so far, so it is final only once the last add call is
    // done. usagecolumns fills every column before any cell is asked for.
    std::string inuse(std::int32_t item) const { return dashifzero(m_counts[at(item)]); }

private:
    // The one place where a label and the count change, which keeps the number in use equal to the
    // labels shown over all usage columns. The target has to be checked by the caller.
    void refer(LabelLines& lines, std::int32_t target, const std::string& label)
    {
        lines.append(target, label + " ");
        ++m_counts[at(target)];
    }

    std::int32_t m_items;
    std::deque<LabelLines> m_columns;   // the columns keep their addresses
    std::vector<std::int64_t> m_counts;
};

// Labels of the attributes with a non-zero value in the flow's vector.
std::string attributelabels(const Tnumvector& values, const std::vector<std::string>& labels)
{
    std::string text;
    // The shorter of the two lengths bounds the loop: values beyond the known labels are ignored,
    // and attributes beyond the vector count as having no value.
    const std::uint32_t last = std::min<std::uint32_t>(values.length, static_cast<std::uint32_t>(labels.size()));
    for (std::uint32_t b = 1; b <= last; ++b)
        if (values.getelement(b) != 0) text += labels[b - 1] + " ";
    return orDash(text);
}

// The index map's number as text; "-" for 0 or outside the map.
std::string mapped(const Tintvector& map, std::int64_t i)
{
    // The index arrives in 64 bits because industrygrid passes a sum of two numbers; it is checked
    // against the map before being narrowed to 32 bits.
    if (i < 1 || i > static_cast<std::int64_t>(map.length)) return "-";
    return dashifzero(map.getelement(static_cast<std::uint32_t>(i)));
}

// Guards each use of trans in the plain views, which can be shown without a calculation. The
// transformed fillers do not test it themselves and rely on builditemgrid having done so.
bool hascalculation() { return trans != nullptr; }

// Does nothing without a calculation or when the dimensions are already set, so it may be called
// on every refresh.
void dimensioned()
{
    if (hascalculation() && !trans->dimensioned) trans->dimension();
}

// The stages of the calculation a view reads, each built only when its flag is clear.
void preparetrans(ItemKind kind, bool transformed, bool connections)
{
    if (!hascalculation()) return;
    // A transformed view needs the dimensions in any case. A plain view needs them only for its
    // "Trans..." column, which the five kinds named here show with their connections; the other
    // kinds never read trans.
    const bool needsdimension =
        transformed || (connections && (kind == ItemKind::economicflows || kind == ItemKind::alternatives ||
                                        kind == ItemKind::processes || kind == ItemKind::categories ||
                                        kind == ItemKind::industries));
    if (!needsdimension) return;
    dimensioned();
    // The plain views stop here: they read index maps and column numbers from trans, but none of
    // the matrices built below.
    if (!transformed) return;
    // Flows read the technology matrix, processes that one and the intervention matrix, categories
    // the characterisation matrix. Alternatives need none of the three. A transformed column that
    // reads another matrix needs its build step added here.
    if ((kind == ItemKind::economicflows || kind == ItemKind::processes) && !trans->technologybuilt)
        trans->buildtechnologymatrix();
    if (kind == ItemKind::processes && !trans->interventionbuilt) trans->buildinterventionmatrix();
    if (kind == ItemKind::categories && !trans->characterisationbuilt) trans->buildcharacterisationmatrix();
}

// What a filler leaves for builditemgrid. The texts are not made yet: grid row r is later filled
// by calling each column's cell function with rows[r - 1].
struct Built {
    Columns columns;
    std::vector<std::int32_t> rows;   // item (or matrix line) of each grid row
    std::string title;
    std::int32_t examined = 0;        // progress steps
};

// The rows 1..n that pass the filter test, with one progress step per line examined.
template <class Pass>
std::vector<std::int32_t> passing(std::int32_t n, ProgressReporter* progress, Pass pass)
{
    // The number of steps is announced before the loop, and a step is also made for lines the
    // filter rejects. With 100 items of which 8 pass, the progress still runs to 100.
    if (progress != nullptr) progress->startsteps(static_cast<std::uint32_t>(std::max(n, 0)));
    std::vector<std::int32_t> rows;
    rows.reserve(at(n + 1));
    for (std::int32_t i = 1; i <= n; ++i) {
        if (pass(i)) rows.push_back(i);
        if (progress != nullptr) progress->step();
    }
    return rows;
}
std::vector<std::int32_t> everyone(std::int32_t n, ProgressReporter* progress)
{
    // Goes through passing, although nothing is rejected, so that views without a filter report
    // their progress in the same way.
    return passing(n, progress, [](std::int32_t) { return true; });
}

// The name column: "Name" with the stored name under item details, else "Full name".
template <class List>
void labelandnamecolumns(Columns& c, const ItemView& v, const GridWidths& w, const List& list)
{
    // Label and name have to be the first two columns of a view, since builditemgrid marks two
    // name columns without looking at the headings.
    c.add(true, "Label", w.label, [&list](std::int32_t i) { return list.getlabel(i); });
    if (v.details)
        c.add(true, "Name", w.name, [&list](std::int32_t i) { return list.items[at(i)].name; });
    else
        c.add(true, "Full name", w.name, [&list](std::int32_t i) { return list.getfullname(i); });
}
template <class List>
void labelandstorednamecolumns(Columns& c, const GridWidths& w, const List& list)
{
    // For lists that show the stored name whether or not details are on. The order of the two
    // columns matters here as well.
    c.add(true, "Label", w.label, [&list](std::int32_t i) { return list.getlabel(i); });
    c.add(true, "Name", w.name, [&list](std::int32_t i) { return list.items[at(i)].name; });
}

// --- the lists as they are

void economicflowgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Teconomicflows& list = *economicflows;
    // Called ahead of the columns and whether or not details are shown. The cut-off cells read the
    // list later, when the grid is filled.
    if (projectdata->automaticcutoff) autocutoffforview();
    Columns& c = b.columns;
    labelandnamecolumns(c, v, w, list);
    c.add(D, "Code", w.column, [&list](std::int32_t i) { return list.items[at(i)].code; });
    c.add(true, "Kind", w.label, [&list](std::int32_t i) { return Teconomicflows::getkindtext(list.items[at(i)].kind, true); });
    c.add(D, "Region", w.column, [&list](std::int32_t i) { return regions->getdisplayname(list.items[at(i)].region); });
    c.add(D, "Class", w.column, [&list](std::int32_t i) { return klasses->getdisplayname(list.items[at(i)].klass); });
    c.add(true, "Unit", w.column, [&list](std::int32_t i) { return units->getdisplayname(list.items[at(i)].unit); });
    // Needs both the details and the project's financial option. The heading is put together even
    // when the column is then left out.
    c.add(D && projectdata->financialeconomicflows, costheader("Price ("), w.label,
          [&list](std::int32_t i) { return priceorDash(list.items[at(i)].price); });
    c.add(D, "Cut-off", w.label, [&list](std::int32_t i) { return Teconomicflows::getcutofftext(list.items[at(i)].cutoff); });
    c.add(D, "Infra", w.label, [&list](std::int32_t i) { return yesno(list.items[at(i)].infra != 0); });
    c.add(D, "Meta-information", w.label, [&list](std::int32_t i) { return metatext(list.items[at(i)].metaformat); });
    c.add(D, "ID", w.label, [&list](std::int32_t i) { return sourceidtext(list.items[at(i)].sourceid); });
    if (D) {
        // The labels are made once and held by the cell function through a shared pointer, because
        // this block ends long before the first cell is worked out. The if avoids listing them
        // when details are off.
        auto labels = std::make_shared<std::vector<std::string>>(labelsof(*attributes));
        c.add(true, "Attributes", w.column,
              [&list, labels](std::int32_t i) { return attributelabels(list.items[at(i)].attributevalues, *labels); });
    }
    c.add(D, "Truncated", w.label, [](std::int32_t i) { return yesno(allocationdata->istruncated(i)); });
    // An equivalent flow of 0 means there is none; any other number is an economic flow and is
    // shown by its display name.
    c.add(D, "Substituted", w.column, [](std::int32_t i) {
        const std::int32_t e = allocationdata->getequivalentflow(i);
        return e == 0 ? std::string("-") : economicflows->getdisplayname(e);
    });
    c.add(D, "Brand", w.column, [](std::int32_t i) { return processdata->getproducerstext(i); });
    if (X) {
        // Asks for the dimensions only, which the "Transflow" column needs for its row index.
        // Without a calculation this returns at once and that column shows "-".
        preparetrans(v.kind, false, true);
        // These labels may be plain locals: signedcolumns copies them into the lines before it
        // returns, and no cell function refers to them afterwards.
        const auto altlabels = labelsof(*alternatives);
        const auto proclabels = labelsof(*processes);
        // The alternatives' labels run together.
        signedcolumns(c, w.column, "Inflow of alternative", "Outflow of alternative", list.count,
                      alternativedata->fmatrix, true, altlabels, false, "");
        // In this matrix the economic flows are the rows and the processes the columns, hence
        // `byrow` here and its opposite in processgrid.
        signedcolumns(c, w.column, "Inflow of process", "Outflow of process", list.count, processdata->tmatrix, true,
                      proclabels);
        c.add(true, "Transflow", w.label,
              [](std::int32_t i) { return hascalculation() ? mapped(trans->rowindex, i) : std::string("-"); });
    }
    // A filter below 1 shows all flows; otherwise it is the number of a class, and only flows of
    // that class become rows. The connection texts are still collected for the whole list, since
    // rows keep their item numbers.
    const std::int32_t k = v.filter;
    b.rows = passing(list.count, progress, [&](std::int32_t i) { return k < 1 || list.items[at(i)].klass == k; });
}

void environmentalflowgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Tenvironmentalflows& list = *environmentalflows;
    Columns& c = b.columns;
    labelandnamecolumns(c, v, w, list);
    c.add(D, "Code", w.column, [&list](std::int32_t i) { return list.items[at(i)].code; });
    c.add(D, "Region", w.column, [&list](std::int32_t i) { return regions->getdisplayname(list.items[at(i)].region); });
    c.add(true, "Compartment", w.column,
          [&list](std::int32_t i) { return compartments->getdisplayname(list.items[at(i)].compartment); });
    c.add(true, "Unit", w.column, [&list](std::int32_t i) { return units->getdisplayname(list.items[at(i)].unit); });
    c.add(D && projectdata->financialenvironmentalflows, costheader("Price ("), w.label,
          [&list](std::int32_t i) { return priceorDash(list.items[at(i)].price); });
    c.add(D, "Meta-information", w.label, [&list](std::int32_t i) { return metatext(list.items[at(i)].metaformat); });
    c.add(D, "ID", w.label, [&list](std::int32_t i) { return sourceidtext(list.items[at(i)].sourceid); });
    if (D) {
        // Shared with the cell function for the same reason as in economicflowgrid: the cells
        // outlive this block.
        auto labels = std::make_shared<std::vector<std::string>>(labelsof(*attributes));
        c.add(true, "Attributes", w.column,
              [&list, labels](std::int32_t i) { return attributelabels(list.items[at(i)].attributevalues, *labels); });
    }
    if (X) {
        const auto proclabels = labelsof(*processes);
        const auto catlabels = labelsof(*categories);
        const auto totlabels = labelsof(*totals);
        const auto indlabels = labelsof(*industries);
        // Describes one matrix that mentions environmental flows. It holds references to the
        // matrices and to the label vectors above, which is enough because the loop below uses
        // them up at once.
        struct Source {
            const char* noun;
            const Tnummatrix& matrix;
            bool byrow;
            const std::vector<std::string>& labels;
        };
        // The flows are the rows of the process, total and industry matrices but the columns of
        // the category matrix, so only that one has `byrow` off.
        const Source sources[] = {{"process", processdata->imatrix, true, proclabels},
                                  {"category", categorydata->cmatrix, false, catlabels},
                                  {"total", totaldata->totmatrix, true, totlabels},
                                  {"industry", industrydata->imatrix, true, indlabels}};
        // Each source yields two columns, so a view with connections gains eight, from "Resource
        // of process" to "Emission of industry" in the order of the table.
        for (const Source& source : sources)
            signedcolumns(c, w.column, std::string("Resource of ") + source.noun, std::string("Emission of ") + source.noun,
                          list.count, source.matrix, source.byrow, source.labels);
    }
    // Here the filter is the number of a compartment; below 1 all flows are shown.
    const std::int32_t k = v.filter;
    b.rows = passing(list.count, progress, [&](std::int32_t i) { return k < 1 || list.items[at(i)].compartment == k; });
}

// The usage columns of a simple list (and attributes): "Number in use" and one column per
// referring list.
using UsageFill = std::function<const LabelLines&(Usage&)>;
// `users` pairs a heading with a function that scans one referring list and adds its column to the
// shared Usage.
void usagecolumns(Columns& c, const GridWidths& w, std::int32_t items,
                  const std::vector<std::pair<std::string, UsageFill>>& users)
{
    auto usage = std::make_shared<Usage>(items);
    std::vector<const LabelLines*> lines;
    // All referring lists are scanned here, before any cell exists, so "Number in use" includes
    // every one of them although its column stands in front. The pointers stay good while the
    // Usage grows because its columns never move.
    for (const auto& user : users) lines.push_back(&user.second(*usage));
    c.add(true, "Number in use", w.column, [usage](std::int32_t i) { return usage->inuse(i); });
    for (std::size_t n = 0; n < users.size(); ++n) {
        const LabelLines* l = lines[n];
        // The plain pointer points into the Usage; capturing `usage` beside it, though the body
        // does not name it, keeps that object alive until the cells are read.
        c.add(true, users[n].first, w.column, [usage, l](std::int32_t i) { return l->cell(i); });
    }
}

// These three read the reference field of a record for Usage::add. Each works for any record type
// with a field of that name, so one definition serves several lists.
template <class Record>
std::int32_t unitof(const Record& r) { return r.unit; }
template <class Record>
std::int32_t regionof(const Record& r) { return r.region; }
template <class Record>
std::int32_t stageof(const Record& r) { return r.stage; }

// Serves the lists whose items are mainly referred to by others: units, stages, classes,
// compartments, regions and attributes. The switch only describes who may refer to the kind; the
// referring lists are scanned at the end, and only when connections are shown.
void simplelistgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    Columns& c = b.columns;
    const bool D = v.details, X = v.connections;
    // withitemlist passes the list belonging to the kind, so one generic function covers lists of
    // different types. The label and name columns are laid down here, ahead of what the switch
    // adds.
    withitemlist(v.kind, [&](const auto& list) {
        labelandstorednamecolumns(c, w, list);
        b.rows = everyone(list.count, progress);
    });
    const std::int32_t n = itemcount(v.kind);
    std::vector<std::pair<std::string, UsageFill>> users;
    switch (v.kind) {
    case ItemKind::units:
        // A new list whose records carry a unit has to be entered here, or its references will be
        // absent from both the columns and the number in use. The same holds for the other cases.
        users = {{"Unit of economic flow", [](Usage& u) -> const LabelLines& { return u.add(*economicflows, unitof<Teconomicflow>); }},
                 {"Unit of environmental flow", [](Usage& u) -> const LabelLines& { return u.add(*environmentalflows, unitof<Tenvironmentalflow>); }},
                 {"Unit of category", [](Usage& u) -> const LabelLines& { return u.add(*categories, unitof<Tcategory>); }},
                 {"Unit of family", [](Usage& u) -> const LabelLines& { return u.add(*families, unitof<Tfamily>); }},
                 {"Unit of industry", [](Usage& u) -> const LabelLines& { return u.add(*industries, unitof<Tindustry>); }},
                 {"Unit of attribute", [](Usage& u) -> const LabelLines& { return u.add(*attributes, unitof<Tattribute>); }}};
        break;
    case ItemKind::stages:
        users = {{"Stage of process", [](Usage& u) -> const LabelLines& { return u.add(*processes, stageof<Tprocess>); }},
                 {"Stage of industry", [](Usage& u) -> const LabelLines& { return u.add(*industries, stageof<Tindustry>); }}};
        break;
    case ItemKind::klasses:
        users = {{"Class of economic flow",
                  [](Usage& u) -> const LabelLines& { return u.add(*economicflows, [](const Teconomicflow& f) { return f.klass; }); }}};
        break;
    case ItemKind::compartments:
        users = {{"Compartment of environmental flow", [](Usage& u) -> const LabelLines& {
                      return u.add(*environmentalflows, [](const Tenvironmentalflow& f) { return f.compartment; });
                  }}};
        break;
    case ItemKind::regions:
        // Added inside the switch, so it stands between the name and the usage columns. It belongs
        // to the details, not to the connections.
        c.add(D, "Default region", w.column, [](std::int32_t i) { return yesno(i == projectdata->defaultregion); });
        users = {{"Region of economic flow", [](Usage& u) -> const LabelLines& { return u.add(*economicflows, regionof<Teconomicflow>); }},
                 {"Region of environmental flow", [](Usage& u) -> const LabelLines& { return u.add(*environmentalflows, regionof<Tenvironmentalflow>); }},
                 {"Region of process", [](Usage& u) -> const LabelLines& { return u.add(*processes, regionof<Tprocess>); }},
                 {"Region of category", [](Usage& u) -> const LabelLines& { return u.add(*categories, regionof<Tcategory>); }},
                 {"Region of total", [](Usage& u) -> const LabelLines& { return u.add(*totals, regionof<Ttotal>); }},
                 {"Region of industry", [](Usage& u) -> const LabelLines& { return u.add(*industries, regionof<Tindustry>); }}};
        break;
    case ItemKind::attributes:
        c.add(true, "Unit", w.column, [](std::int32_t i) { return units->getdisplayname(attributes->items[at(i)].unit); });
        // Attributes are not referred to by a single number: a flow holds a vector of values, so
        // addattributes is used in place of add.
        users = {{"Attribute of economic flow", [](Usage& u) -> const LabelLines& { return u.addattributes(*economicflows); }},
                 {"Attribute of environmental flow", [](Usage& u) -> const LabelLines& { return u.addattributes(*environmentalflows); }}};
        break;
    default: break;
    }
    if (X) usagecolumns(c, w, n, users);
}

// The labels of the entries of each item's column (or row) of two matrices, the second's after
// the first's.
std::shared_ptr<LabelLines> joined(std::int32_t items, const std::function<void(LabelLines&)>& first,
                                   const std::function<void(LabelLines&)>& second)
{
    // The second set is collected apart and then appended item by item, so an item's labels from
    // the first matrix stay in front. "A B " from the first and "I " from the second become "A B I
    // ".
    auto a = std::make_shared<LabelLines>(items);
    LabelLines b(items);
    first(*a);
    second(b);
    for (std::int32_t i = 1; i <= items; ++i) a->append(i, b.line(i));
    return a;
}

void alternativegrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Talternatives& list = *alternatives;
    Columns& c = b.columns;
    labelandstorednamecolumns(c, w, list);
    // Shows the cost as a number even when it is 0, unlike the price columns, which print "-"
    // then.
    c.add(D && projectdata->financialalternatives, costheader("Costs ("), w.column,
          [&list](std::int32_t a) { return numtostr(list.items[at(a)].cost); });
    c.add(D, "Selected", w.label, [&list](std::int32_t a) { return yesno(list.items[at(a)].active != 0); });
    c.add(D, "Reference", w.label, [](std::int32_t a) { return yesno(a == alternativedata->currentalternative); });
    c.add(D, "Locked", w.label, [&list](std::int32_t a) { return yesno(list.items[at(a)].locked != 0); });
    c.add(D, "Reference flow", w.column, [](std::int32_t a) { return alternativedata->getflowstext(a); });
    if (X) {
        preparetrans(v.kind, false, true);
        const auto flowlabels = labelsof(*economicflows);
        const auto indlabels = labelsof(*industries);
        // Called once for each sign. Alternatives are the columns of both matrices, so `byrow` is
        // off, and the labels of economic flows come before those of industries. Capturing by
        // reference is fine, as joined runs both functions before it returns.
        const auto lines = [&](bool (*keep)(long double)) {
            return joined(
                list.count, [&](LabelLines& l) { l.collect(alternativedata->fmatrix, false, flowlabels, keep); },
                [&](LabelLines& l) { l.collect(alternativedata->ymatrix, false, indlabels, keep); });
        };
        linecolumn(c, "Economic inflows", w.column, lines(negative));
        linecolumn(c, "Economic outflows", w.column, lines(positive));
        c.add(true, "Transalternative", w.label, [](std::int32_t a) {
            // An alternative beyond the end of the index shows "-", so the lookup below never goes
            // outside the vector.
            if (!hascalculation() || a > static_cast<std::int32_t>(trans->alternativeindex.length)) return std::string("-");
            const std::int32_t j = trans->alternativeindex.getelement(u32(a));
            // Only a number of 1 or more is a place in the calculated system; anything lower shows
            // "-".
            return j >= 1 ? std::to_string(j) : std::string("-");
        });
    }
    b.rows = everyone(list.count, progress);
}

// "5, 6, 7" for a partitioned process with three functions whose first column is 5.
std::string transprocesstext(std::int32_t p)
{
    // Tests trans itself because processgrid hands this function over directly as a cell function,
    // which may be called without a calculation. A process beyond the index also gives "-".
    if (!hascalculation() || p > static_cast<std::int32_t>(trans->columnindex.length)) return "-";
    std::string text;
    // An unpartitioned process has one column at most, so only its first output is asked for; a
    // partitioned one is asked once per functional flow.
    const std::int32_t n = trans->ispartitioned(p) ? trans->countfunctionalflows(p) : 1;
    for (std::int32_t k = 1; k <= n; ++k)   // an output without a row has no column
        if (const std::uint32_t column = trans->output_column(p, k); column != 0)
            text += (text.empty() ? "" : ", ") + std::to_string(column);
    return text.empty() ? "-" : text;
}

void processgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Tprocesses& list = *processes;
    Columns& c = b.columns;
    labelandnamecolumns(c, v, w, list);
    c.add(D, "Code", w.column, [&list](std::int32_t p) { return list.items[at(p)].code; });
    c.add(D, "Unit", w.column, [&list](std::int32_t p) { return list.getunitname(p); });
    c.add(D, "Stage", w.column, [&list](std::int32_t p) { return stages->getdisplayname(list.items[at(p)].stage); });
    c.add(D, "Region", w.column, [&list](std::int32_t p) { return regions->getdisplayname(list.items[at(p)].region); });
    // Allocation matters only when a process has more than one functional flow; with none or one
    // the cell is "-".
    c.add(true, "Allocation", w.column, [](std::int32_t p) {
        return processdata->countfunctionalflows(p) > 1 ? allocationdata->getdetailstext(p) : std::string("-");
    });
    c.add(D, "Meta-information", w.label, [&list](std::int32_t p) { return metatext(list.items[at(p)].metaformat); });
    c.add(D, "ID", w.label, [&list](std::int32_t p) { return sourceidtext(list.items[at(p)].sourceid); });
    c.add(D, "Locked", w.label, [&list](std::int32_t p) { return yesno(list.items[at(p)].locked != 0); });
    c.add(D && projectdata->financialeconomicflows, costheader("Value added ("), w.label,
          [](std::int32_t p) { return numtostr(getcosts(*processdata, p)); });
    c.add(D, "Functional flow", w.column, [](std::int32_t p) { return processdata->getfunctionalflowstext(p); });
    c.add(D, "Allocation diagnostics", w.column, [&list](std::int32_t p) {
        std::string text;
        allocationdata->getstatustext(p, list.items[at(p)].allocationmethod, text, false);
        return text;
    });
    if (X) {
        preparetrans(v.kind, false, true);
        const auto flowlabels = labelsof(*economicflows);
        const auto envlabels = labelsof(*environmentalflows);
        const auto indlabels = labelsof(*industries);
        // The inflows join two sources: negative entries of the economic flows, then the
        // industries with an entry of either sign. Testing the industries for a sign would lose
        // part of them.
        auto in = joined(
            list.count, [&](LabelLines& l) { l.collect(processdata->tmatrix, false, flowlabels, negative); },
            [&](LabelLines& l) { l.collect(processdata->hmatrix, false, indlabels, nonzero); });
        // The outflows come from the economic flows alone, so no joining is needed. signedcolumns
        // is not used for this pair because the two sides have different sources.
        auto out = std::make_shared<LabelLines>(list.count);
        out->collect(processdata->tmatrix, false, flowlabels, positive);
        linecolumn(c, "Economic inflows", w.column, in);
        linecolumn(c, "Economic outflows", w.column, out);
        signedcolumns(c, w.column, "Environmental resources", "Environmental emissions", list.count,
                      processdata->imatrix, false, envlabels);
        c.add(true, "Transprocess", w.label, transprocesstext);
    }
    // For processes the filter is the number of a stage; below 1 every process is shown.
    const std::int32_t k = v.filter;
    b.rows = passing(list.count, progress, [&](std::int32_t p) { return k < 1 || list.items[at(p)].stage == k; });
}

void categorygrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Tcategories& list = *categories;
    Columns& c = b.columns;
    labelandnamecolumns(c, v, w, list);
    c.add(D, "Code", w.column, [&list](std::int32_t i) { return list.items[at(i)].code; });
    c.add(true, "Unit", w.column, [&list](std::int32_t i) { return units->getdisplayname(list.items[at(i)].unit); });
    c.add(D, "Region", w.column, [&list](std::int32_t i) { return regions->getdisplayname(list.items[at(i)].region); });
    c.add(D, "Meta-information", w.label, [&list](std::int32_t i) { return metatext(list.items[at(i)].metaformat); });
    // Categories show their own number here, with "-" for 0, rather than the source ID text that
    // flows and processes use.
    c.add(D, "ID", w.label, [&list](std::int32_t i) { return dashifzero(list.items[at(i)].number); });
    c.add(D, "Locked", w.label, [&list](std::int32_t i) { return yesno(list.items[at(i)].locked != 0); });
    c.add(D, "Direction", w.column, [](std::int32_t i) { return categorydata->getorientationtext(i); });
    if (X) {
        preparetrans(v.kind, false, true);
        const auto famlabels = labelsof(*families);
        const auto envlabels = labelsof(*environmentalflows);
        auto members = std::make_shared<LabelLines>(list.count);
        // The selection matrix has families as rows and categories as columns. Here the item is
        // the category, so `byrow` is off; familygrid reads the same matrix the other way round.
        members->collect(familydata->categoryselect, false, famlabels, isset);
        linecolumn(c, "Member of family", w.column, members);
        signedcolumns(c, w.column, "Environmental resources", "Environmental emissions", list.count,
                      categorydata->cmatrix, true, envlabels);
        // Looks up the category in the index map of the calculation; a map value of 0 shows "-".
        c.add(true, "Transcategory", w.label,
              [](std::int32_t i) { return hascalculation() ? mapped(trans->categoryindex, i) : std::string("-"); });
    }
    b.rows = everyone(list.count, progress);
}

void familygrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Tfamilies& list = *families;
    Columns& c = b.columns;
    labelandstorednamecolumns(c, w, list);
    // Writes "no" where the other yes or no columns write "-", so yesno cannot stand in for it.
    c.add(D, "Selected", w.label, [](std::int32_t f) { return std::string(f == familydata->currentfamily ? "yes" : "no"); });
    c.add(D, "Total", w.label, [&list](std::int32_t f) {
        // A family without a total holds 0, which has to be caught before the label is looked up.
        const std::int32_t t = list.items[at(f)].totalset;
        return t == 0 ? std::string("-") : totals->getlabel(t);
    });
    c.add(D, "Locked", w.label, [&list](std::int32_t f) { return yesno(list.items[at(f)].locked != 0); });
    // The only column that needs details and connections together.
    c.add(D && X, "Members", w.column, [](std::int32_t f) { return std::to_string(familydata->selectedcategorycount(f)); });
    if (X) {
        const auto catlabels = labelsof(*categories);
        auto members = std::make_shared<LabelLines>(list.count);
        // Families are the rows of the selection matrix, so each line gathers the labels of the
        // categories set in its row.
        members->collect(familydata->categoryselect, true, catlabels, isset);
        linecolumn(c, "Categories", w.column, members);
    }
    b.rows = everyone(list.count, progress);
}

void totalgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Ttotals& list = *totals;
    Columns& c = b.columns;
    labelandstorednamecolumns(c, w, list);
    c.add(D, "Region", w.column, [&list](std::int32_t t) { return regions->getdisplayname(list.items[at(t)].region); });
    c.add(D, "Locked", w.label, [&list](std::int32_t t) { return yesno(list.items[at(t)].locked != 0); });
    if (X) {
        // Only families refer to totals, so usagecolumns is not used and no number in use is
        // shown. As there, the cell function captures `usage` to keep the line it points to alive.
        auto usage = std::make_shared<Usage>(list.count);
        const LabelLines* forfamily = &usage->add(*families, [](const Tfamily& f) { return f.totalset; });
        const auto envlabels = labelsof(*environmentalflows);
        c.add(true, "Total for family", w.column, [usage, forfamily](std::int32_t t) { return forfamily->cell(t); });
        signedcolumns(c, w.column, "Environmental resources", "Environmental emissions", list.count,
                      totaldata->totmatrix, false, envlabels);
    }
    b.rows = everyone(list.count, progress);
}

void industrygrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Tindustries& list = *industries;
    Columns& c = b.columns;
    labelandnamecolumns(c, v, w, list);
    c.add(D, "Code", w.column, [&list](std::int32_t n) { return list.items[at(n)].code; });
    c.add(true, "Unit", w.column, [&list](std::int32_t n) { return units->getdisplayname(list.items[at(n)].unit); });
    c.add(D, "Stage", w.column, [&list](std::int32_t n) { return stages->getdisplayname(list.items[at(n)].stage); });
    c.add(D, "Region", w.column, [&list](std::int32_t n) { return regions->getdisplayname(list.items[at(n)].region); });
    c.add(D, "Locked", w.label, [&list](std::int32_t n) { return yesno(list.items[at(n)].locked != 0); });
    if (X) {
        preparetrans(v.kind, false, true);
        const auto flowlabels = labelsof(*economicflows);
        const auto envlabels = labelsof(*environmentalflows);
        const auto indlabels = labelsof(*industries);
        const auto altlabels = labelsof(*alternatives);
        const auto proclabels = labelsof(*processes);
        // Economic inflows again join two matrices: negative entries of economic flows, then every
        // industry with a non-zero entry. Both have the receiving industry as column, so `byrow`
        // is off.
        auto in = joined(
            list.count, [&](LabelLines& l) { l.collect(industrydata->hmatrix, false, flowlabels, negative); },
            [&](LabelLines& l) { l.collect(industrydata->tmatrix, false, indlabels, nonzero); });
        linecolumn(c, "Economic inflows", w.column, in);
        signedcolumns(c, w.column, "Environmental resources", "Environmental emissions", list.count,
                      industrydata->imatrix, false, envlabels);
        // In the matrices of the alternatives and of the processes the industries are the rows, so
        // `byrow` is on for these two pairs.
        signedcolumns(c, w.column, "Input of alternative", "Output of alternative", list.count,
                      alternativedata->ymatrix, true, altlabels);
        signedcolumns(c, w.column, "Input of process", "Output of process", list.count, processdata->hmatrix, true,
                      proclabels);
        // Industries follow the economic flows in the row index. With an economicflowcount of 40,
        // industry 3 is looked up at place 43. The count comes from the calculation, not from the
        // current list, so that the offset matches the map. The sum is made in 64 bits before
        // mapped checks it.
        c.add(true, "Transflow", w.column, [](std::int32_t n) {
            return hascalculation() ? mapped(trans->rowindex, trans->economicflowcount + static_cast<std::int64_t>(n))
                                    : std::string("-");
        });
        // The same offset for columns: industries come after the processes, so processcount is
        // added to the industry's number.
        c.add(true, "Transprocess", w.column, [](std::int32_t n) {
            return hascalculation() ? mapped(trans->columnindex, trans->processcount + static_cast<std::int64_t>(n))
                                    : std::string("-");
        });
    }
    const std::int32_t k = v.filter;
    b.rows = passing(list.count, progress, [&](std::int32_t n) { return k < 1 || list.items[at(n)].stage == k; });
}

// --- the transformed views: rows and columns of the calculated system

std::int32_t i32(std::uint32_t n) { return static_cast<std::int32_t>(n); }

void transformedflowgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    // Dereferenced without a test, so this may run only after builditemgrid has found a
    // calculation and preparetrans has built its matrices. From here on the numbers are rows of
    // the calculated system, not items of the economic flow list.
    const Ttrans& t = *trans;
    Columns& c = b.columns;
    c.add(true, "Label", w.label, [&t](std::int32_t r) { return t.getrowlabel(u32(r)); });
    if (D)
        c.add(true, "Name", w.name, [&t](std::int32_t r) { return t.getrowname(u32(r)); });
    else
        c.add(true, "Full name", w.name, [&t](std::int32_t r) { return t.getrowfullname(u32(r)); });
    c.add(true, "Kind", w.label, [&t](std::int32_t r) { return Teconomicflows::getkindtext(t.getrowkind(u32(r)), true); });
    c.add(D, "Class", w.column, [&t](std::int32_t r) { return klasses->getdisplayname(i32(t.getrowclass(u32(r)))); });
    c.add(D && projectdata->financialeconomicflows, costheader("Price ("), w.label,
          [&t](std::int32_t r) { return priceorDash(t.getrowprice(u32(r))); });
    if (X) {
        c.add(true, "Brand", w.column, [&t](std::int32_t r) { return t.getrowproducers(u32(r)); });
        // Each active alternative's demand once, into a vector of its own: showing the view
        // leaves the calculation's final demand as it was.
        auto altin = std::make_shared<LabelLines>(i32(t.rows));
        auto altout = std::make_shared<LabelLines>(i32(t.rows));
        for (std::uint32_t j = 1; j <= t.activealternatives; ++j) {
            Tnumvector demand;
            t.demandof(j, demand);
            const std::string label = t.getalternativelabel(j);
            // The demand vector may be shorter than the system has rows; the rows beyond it then
            // count as without demand.
            const std::uint32_t last = std::min(demand.length, t.rows);
            for (std::uint32_t r = 1; r <= last; ++r) {
                const long double f = demand.getelement(r);
                // The label is appended without a separator, so the labels of several alternatives
                // run together, as in the plain view. A demand of 0 adds nothing to either side.
                if (f < 0) altin->append(i32(r), label);
                if (f > 0) altout->append(i32(r), label);
            }
        }
        // Column k gets index k - 1, the order LabelLines::collect expects of its labels.
        std::vector<std::string> columnlabels;
        for (std::uint32_t k = 1; k <= t.columns; ++k) columnlabels.push_back(t.getcolumnlabel(k));
        linecolumn(c, "Inflow of alternative", w.column, altin);
        linecolumn(c, "Outflow of alternative", w.column, altout);
        // `bare` is on, so a row without entries leaves these two cells empty, whereas the two
        // alternative columns before them show "-".
        signedcolumns(c, w.column, "Inflow of process", "Outflow of process", i32(t.rows), t.technologymatrix, true,
                      columnlabels, true);
        c.add(true, "Transflow", w.label, [](std::int32_t r) { return std::to_string(r); });
    }
    // The filter is still a class number and is compared with the class of the system's row, so
    // the same choice works in the plain and the transformed view.
    const std::int32_t k = v.filter;
    b.rows = passing(i32(t.rows), progress, [&](std::int32_t r) { return k < 1 || i32(t.getrowclass(u32(r))) == k; });
}

void transformedalternativegrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Ttrans& t = *trans;
    Columns& c = b.columns;
    c.add(true, "Label", w.label, [&t](std::int32_t j) { return t.getalternativelabel(u32(j)); });
    c.add(true, "Name", w.name, [&t](std::int32_t j) { return t.getalternativename(u32(j)); });
    c.add(D && projectdata->financialalternatives, costheader("Costs ("), w.column,
          [&t](std::int32_t j) { return numtostr(t.getalternativecost(u32(j))); });
    // Belongs to the connections here, while the plain view lists the reference flow among the
    // details.
    c.add(X, "Reference flow", w.column, [&t](std::int32_t j) { return t.getalternativereferenceflows(u32(j)); });
    c.add(X, "Transalternative", w.label, [](std::int32_t j) { return std::to_string(j); });
    // Only the active alternatives have a place in the calculated system, so the rows run to their
    // number and not to the length of the list.
    b.rows = everyone(i32(t.activealternatives), progress);
}

void transformedprocessgrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    // As in transformedflowgrid, trans has to exist and be prepared. Here the numbers are columns
    // of the system.
    const Ttrans& t = *trans;
    Columns& c = b.columns;
    c.add(true, "Label", w.label, [&t](std::int32_t k) { return t.getcolumnlabel(u32(k)); });
    if (D)
        c.add(true, "Name", w.name, [&t](std::int32_t k) { return t.getcolumnname(u32(k)); });
    else
        c.add(true, "Full name", w.name, [&t](std::int32_t k) { return t.getcolumnfullname(u32(k)); });
    c.add(true, "Unit", w.column, [&t](std::int32_t k) { return t.getcolumnunitname(u32(k)); });
    c.add(true, "Stage", w.column, [&t](std::int32_t k) { return stages->getdisplayname(i32(t.getcolumnstage(u32(k)))); });
    if (X) {
        c.add(true, "Functional flow", w.column, [&t](std::int32_t k) { return t.getcolumnfunctions(u32(k)); });
        std::vector<std::string> rowlabels;
        for (std::uint32_t r = 1; r <= t.rows; ++r) rowlabels.push_back(t.getrowlabel(r));
        const auto envlabels = labelsof(*environmentalflows);
        // The technology matrix is read by column this time, with the row labels as texts. Empty
        // cells stay empty for this pair; the environmental pair below shows "-".
        signedcolumns(c, w.column, "Economic inflows", "Economic outflows", i32(t.columns), t.technologymatrix, false,
                      rowlabels, true);
        signedcolumns(c, w.column, "Environmental resources", "Environmental emissions", i32(t.columns),
                      t.interventionmatrix, false, envlabels);
        c.add(true, "Transprocess", w.label, [](std::int32_t k) { return std::to_string(k); });
    }
    // A stage number, compared with the stage of the system's column; below 1 all columns pass.
    const std::int32_t f = v.filter;
    b.rows = passing(i32(t.columns), progress, [&](std::int32_t k) { return f < 1 || i32(t.getcolumnstage(u32(k))) == f; });
}

void transformedcategorygrid(Built& b, const ItemView& v, const GridWidths& w, ProgressReporter* progress)
{
    const bool D = v.details, X = v.connections;
    const Ttrans& t = *trans;
    Columns& c = b.columns;
    c.add(true, "Label", w.label, [&t](std::int32_t j) { return t.getcategorylabel(u32(j)); });
    if (D)
        c.add(true, "Name", w.name, [&t](std::int32_t j) { return t.getcategoryname(u32(j)); });
    else
        c.add(true, "Full name", w.name, [&t](std::int32_t j) { return t.getcategoryfullname(u32(j)); });
    c.add(true, "Unit", w.column, [&t](std::int32_t j) { return t.getcategoryunitname(u32(j)); });
    if (X) {
        c.add(true, "Direction", w.column, [&t](std::int32_t j) { return t.getcategoryorientation(u32(j)); });
        const auto envlabels = labelsof(*environmentalflows);
        // The categories are the rows of the characterisation matrix, as they are in the category
        // matrix of the plain view.
        signedcolumns(c, w.column, "Environmental resources", "Environmental emissions", i32(t.categories),
                      t.characterisationmatrix, true, envlabels);
        c.add(true, "Transcategory", w.label, [](std::int32_t j) { return std::to_string(j); });
    }
    b.rows = everyone(i32(t.categories), progress);
}

// The numbers put after the title. A plain view of a kind with a filter gives shown, count and
// capacity, such as " (12/40/100)"; one without a filter gives " (40/100)". A transformed view has
// no capacity: " (12/35)" means 12 of 35 rows or columns. An empty list adds nothing.
std::string sizesuffix(ItemKind kind, bool transformed, int shown)
{
    if (!programsettings->includesizes) return "";
    // Joins the numbers with slashes and puts the leading space in front, so a caller can append
    // the result as it is.
    const auto text = [](std::initializer_list<std::int64_t> numbers) {
        std::string s;
        for (const std::int64_t n : numbers) {
            if (!s.empty()) s += '/';
            s += std::to_string(n);
        }
        return " (" + s + ")";
    };
    if (transformed) {
        switch (kind) {
        case ItemKind::economicflows: return economicflows->count == 0 ? "" : text({shown, trans->rows});
        case ItemKind::alternatives: return trans->activealternatives == 0 ? "" : text({trans->activealternatives});
        case ItemKind::processes: return trans->columns == 0 ? "" : text({shown, trans->columns});
        case ItemKind::categories: return categories->count == 0 ? "" : text({shown, trans->categories});
        default: return "";
        }
    }
    const std::int32_t count = itemcount(kind);
    if (count == 0) return "";
    // The number shown differs from the count only where a filter exists, so it is left out for
    // the other kinds.
    if (itemkindspec(kind).filter != FilterList::none) return text({shown, count, itemcapacity(kind)});
    return text({count, itemcapacity(kind)});
}

}  // namespace

// The view's flag alone is not enough: for a kind without a transformed view it has no effect, so
// it may stay on while the user changes kinds.
bool istransformedview(const ItemView& view)
{
    return view.transformed && itemkindspec(view.kind).hastransformedview;
}

ItemGrid builditemgrid(const ItemView& view, const GridWidths& widths, ProgressReporter* progress,
                       const TextMeasure& measure)
{
    Built b;
    // Without a calculation the plain view is built instead, and the title then carries no "
    // (transformed)". Everything below uses this value rather than the view's own flag.
    const bool transformed = istransformedview(view) && hascalculation();
    if (transformed) {
        // Has to come before the switch, because the fillers read sizes and matrices of trans
        // straight away.
        preparetrans(view.kind, true, view.connections);
        switch (view.kind) {
        case ItemKind::economicflows: transformedflowgrid(b, view, widths, progress); break;
        case ItemKind::alternatives: transformedalternativegrid(b, view, widths, progress); break;
        case ItemKind::processes: transformedprocessgrid(b, view, widths, progress); break;
        // Stands for the categories. A further kind marked as having a transformed view needs a
        // case of its own, or it would be shown as categories.
        default: transformedcategorygrid(b, view, widths, progress); break;
        }
    } else {
        switch (view.kind) {
        case ItemKind::economicflows: economicflowgrid(b, view, widths, progress); break;
        case ItemKind::environmentalflows: environmentalflowgrid(b, view, widths, progress); break;
        case ItemKind::alternatives: alternativegrid(b, view, widths, progress); break;
        case ItemKind::processes: processgrid(b, view, widths, progress); break;
        case ItemKind::categories: categorygrid(b, view, widths, progress); break;
        case ItemKind::families: familygrid(b, view, widths, progress); break;
        case ItemKind::totals: totalgrid(b, view, widths, progress); break;
        case ItemKind::industries: industrygrid(b, view, widths, progress); break;
        // The simple lists and the attributes share this filler, which has a switch of its own for
        // them.
        default: simplelistgrid(b, view, widths, progress); break;
        }
    }

    ItemGrid result;
    const std::vector<Column>& columns = b.columns.all();
    const int cols = static_cast<int>(columns.size());
    result.shown = static_cast<int>(b.rows.size());
    GridData& grid = result.grid;
    // One row more than the items shown, as row 0 holds the headings. With nothing to show, the
    // grid still has its heading row.
    grid = GridData(cols, result.shown + 1);
    grid.namecols = 2;   // every view begins with the label and the name
    for (int col = 0; col < cols; ++col) {
        const Column& column = columns[static_cast<std::size_t>(col)];
        grid.Cells(col, 0) = column.header;
        grid.setcolwidth(col, column.width);
        // Here the cell functions finally run, once per column and shown row. Rows a filter
        // rejected cost nothing at this point.
        for (int row = 1; row <= result.shown; ++row) grid.Cells(col, row) = column.cell(b.rows[static_cast<std::size_t>(row - 1)]);
    }
    // Comes after the cells are filled, since fitting widths depends on their texts; the fitting
    // is requested only when the autowidth setting is on.
    formatgrid(grid, programsettings->autowidth ? gridflag::fitwidths : 0, measure);
    // A heading is read whole, with room for the sort mark.
    if (measure)
        for (int col = 0; col < cols; ++col)
            grid.setcolwidth(col, std::max(grid.colwidth(col), measure(grid.Cells(col, 0) + " *")));

    // A column set without the chosen column (details switched off) falls back to the natural
    // order rather than sorting by a column that is not there.
    result.sortcolumn = view.sortcolumn >= 0 && view.sortcolumn < cols ? view.sortcolumn : 0;
    // Column 0 stands for the natural order, so nothing is sorted then. After a sort, a grid row
    // no longer matches its place in b.rows, and the item has to be found through the row's label.
    if (result.sortcolumn != 0) sortgrid(grid, result.sortcolumn, sortflag::ignorecase);
    // Added after sorting and after the widths were measured with this same ending, so the marked
    // heading fits. In the natural order the mark stands on the first column.
    if (cols > 0) grid.Cells(result.sortcolumn, 0) += " *";

    result.title = std::string(itemkindspec(view.kind).title);
    if (transformed) result.title += " (transformed)";
    // The sizes come last, after " (transformed)", and are chosen by the view that was really
    // built.
    result.title += sizesuffix(view.kind, transformed, result.shown);
    return result;
}

// Shows the plain count only, such as " (40)", and nothing for an empty list. The caller says
// whether sizes are wanted; the setting is not read here.
std::string viewcaption(ItemKind kind, bool includesizes)
{
    std::string caption = itemkindspec(kind).basecaption;
    const std::int32_t count = itemcount(kind);
    if (includesizes && count > 0) caption += " (" + std::to_string(count) + ")";
    return caption;
}

// Entry 0 is the text for all items and entry i is item i of the filtering list. The position can
// therefore serve directly as the view's filter, where a value below 1 lets everything through.
// Sorting these entries or leaving one out would break that match.
std::vector<std::string> filterentries(ItemKind kind)
{
    const ItemKindSpec& spec = itemkindspec(kind);
    std::vector<std::string> entries{spec.filterall};
    const auto names = [&entries](const auto& list) {
        for (std::int32_t i = 1; i <= list.count; ++i) entries.push_back(list.getdisplayname(i));
    };
    switch (spec.filter) {
    case FilterList::klasses: names(*klasses); break;
    case FilterList::compartments: names(*compartments); break;
    case FilterList::stages: names(*stages); break;
    // A kind without a filter returns just its first entry.
    case FilterList::none: break;
    }
    return entries;
}
