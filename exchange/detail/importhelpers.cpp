/*
 * Gives the import readers their common tools: cleaning text and numbers, reading and writing
 * matrix cells, keeping name indexes while a run lasts, emptying a process before it is read anew,
 * and reporting flows or categories that share a name yet stay apart. List items are numbered from
 * 1 and stored one place lower, hence the many `- 1`. The tally functions leave the model as it
 * is: they compare items and hand text to the run. The name indexes hang on one pointer shared by
 * the whole program, which ScopedNameIndexes sets and resets.
 */
#include "exchange/detail/importhelpers.h"

#include "exchange/importrun.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"

#include <charconv>
#include <system_error>
#include <vector>

// The result is a view into the caller's characters, so it must not outlive them. A text of blanks
// alone ends as an empty view.
std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string asciilowercase(std::string_view s)
{
    std::string folded(s);
    // Works byte by byte without the locale, so the result is the same on every machine. Accented
    // capitals keep their case, and names that differ only in those stay different.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::optional<std::int32_t> parseinteger(std::string_view text)
{
    text = trimmed(text);
    // std::from_chars accepts a minus sign but no plus, so a leading plus is taken off first.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12a" and "3.5" stop early and give none, and
    // 2147483648 gives none because it overflows 32 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

float matrixcell(const Tnummatrix& m, std::int32_t i, std::int32_t j)
{
    // A negative index becomes a huge unsigned number, so the bound test below answers 0 for it as
    // for any cell beyond the used part.
    const auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(j);
    return r <= m.usedrows && c <= m.usedcolumns ? static_cast<float>(m.getelement(r, c)) : 0.0F;
}

void setmatrixcell(Tnummatrix& m, std::int32_t i, std::int32_t j, float value, bool add)
{
    // With a cell holding 2 and a value of 3, adding stores 5 and replacing stores 3. A cell the
    // matrix has not reached counts as 0, so the first addition stores the value itself.
    const float sum = add ? matrixcell(m, i, j) + value : value;
    m.setelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), sum);
}

namespace {

// The indexes of the run in force, by list; none outside a run.
std::unordered_map<const void*, importdetail::NameIndex>* runindexes = nullptr;

}  // namespace

importdetail::NameIndex* importdetail::nameindex(const void* list)
{
    // The first request for a list creates its empty index, with `seen` at 0, which makes
    // findorhyphen read the list from item 1. The address stays good while other lists are added,
    // since an unordered_map does not move its elements.
    return runindexes == nullptr ? nullptr : &(*runindexes)[list];
}

ScopedNameIndexes::ScopedNameIndexes()
{
    // A map that is already there is emptied and used again, so a new scope starts without entries
    // from before.
    if (runindexes == nullptr) runindexes = new std::unordered_map<const void*, importdetail::NameIndex>();
    else runindexes->clear();
}

ScopedNameIndexes::~ScopedNameIndexes()
{
    delete runindexes;
    // The null pointer is what tells nameindex that no run is in force; findorhyphen then falls
    // back on the list's own findoradd.
    runindexes = nullptr;
}

void ScopedNameIndexes::forget()
{
    // This destroys the NameIndex objects themselves, so a pointer obtained from nameindex earlier
    // must not be used afterwards. findorhyphen asks for it anew at each call.
    if (runindexes != nullptr) runindexes->clear();
}

namespace {

// Calls `visit` with (row, column) for the entries of one line, whichever way the line runs. For
// column 3 with entries in rows 2 and 5 it visits (2, 3) and (5, 3). A line beyond the used part
// has nothing to visit.
template <class Matrix, class Visit>
void clearline(Matrix& m, std::int32_t line, bool column, Visit visit)
{
    // The positions are gathered first because `visit` writes to the matrix, which must not change
    // while it is being walked.
    std::vector<std::uint32_t> others;
    const auto k = static_cast<std::uint32_t>(line);
    if (column && k <= m.usedcolumns) m.forEachInColumn(k, [&](std::uint32_t i, std::uint32_t, auto) { others.push_back(i); });
    if (!column && k <= m.usedrows) m.forEachInRow(k, [&](std::uint32_t, std::uint32_t j, auto) { others.push_back(j); });
    for (const std::uint32_t o : others) visit(column ? o : k, column ? k : o);
}

}  // namespace

void clearentries(const EntryTables& t, std::int32_t line, bool column)
{
    // An entry of amount 0 is no exchange of a data set, which therefore never holds it: its
    // comment, spread and information code (a note on why the amount is 0) stay. The companions
    // go first, while the amounts still tell which entries are exchanges.
    const auto exchange = [&](std::uint32_t i, std::uint32_t j) { return t.values.getelement(i, j) != 0; };
    clearline(t.distr, line, column, [&](std::uint32_t i, std::uint32_t j) { if (exchange(i, j)) t.distr.setelement(i, j, 0); });
    clearline(t.unc, line, column, [&](std::uint32_t i, std::uint32_t j) { if (exchange(i, j)) t.unc.setelement(i, j, 0); });
    clearline(t.info, line, column, [&](std::uint32_t i, std::uint32_t j) { if (exchange(i, j)) t.info.setelement(i, j, 0); });
    clearline(t.com, line, column, [&](std::uint32_t i, std::uint32_t j) { if (exchange(i, j)) t.com.setelement(i, j, std::string()); });
    clearline(t.values, line, column, [&](std::uint32_t i, std::uint32_t j) { t.values.setelement(i, j, 0); });
}

void clearimportedprocess(std::int32_t p)
{
    // The old allocation details go first: they are found through the functional flows.
    allocationdata->cleardetails(p, allocationall);
    // With the method back at none, tallyunallocated counts the process again unless its reader
    // sets a method.
    processes->item(p).allocationmethod = allocationnone;
    Tprocessdata& data = *processdata;
    clearentries({data.tmatrix, data.tmatrixdistr, data.tmatrixunc, data.tmatrixinfo, data.tmatrixcom}, p, true);
    clearentries({data.imatrix, data.imatrixdistr, data.imatrixunc, data.imatrixinfo, data.imatrixcom}, p, true);
}

void tallyunallocated(ImportRun& run, std::int32_t p, std::int32_t products, const std::string& items,
                      const std::string& name)
{
    // A single product carries the whole process, so allocation matters only from two products on.
    if (products > 1 && processes->items[p - 1].allocationmethod == allocationnone)
        run.tally(items + " of more than one product and no allocation, \"not allocated\", which need an allocation "
                          "before the system can be solved with the normal inverse",
                  name);
}

namespace {

// "region DE", or "no region".
std::string regiontext(std::int32_t region)
{
    // Item 1 of a list is its "-", which stands for no name, so 1 and anything below it read as no
    // region.
    return region <= 1 ? std::string("no region") : "region " + regions->getname(region);
}

// What sets an environmental flow apart from a namesake, as the report names it.
std::string distinction(const Tenvironmentalflow& f, bool unit, bool region, bool code)
{
    std::vector<std::string> parts;
    if (unit) parts.push_back("in " + units->getname(f.unit));
    if (region) parts.push_back(regiontext(f.region));
    if (code) parts.push_back(f.code.empty() ? std::string("no code") : "code " + f.code);
    std::string text;
    // The comma goes before each part but the first, as in "in kg, region DE".
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// "[E7] CO2 (region DE) beside [E2] (no region)": flow a beside its namesake b of the same
// compartment, and what tells them apart; empty where b is of another compartment or nothing does.
std::string besidetext(std::int32_t a, std::int32_t b)
{
    const Tenvironmentalflow& flow = environmentalflows->items[a - 1];
    const Tenvironmentalflow& other = environmentalflows->items[b - 1];
    if (other.compartment != flow.compartment) return {};
    // The same three flags describe both flows, so each side names the same properties and the
    // reader can compare them: where only the code differs, neither side mentions unit or region.
    const bool unit = flow.unit != other.unit, region = flow.region != other.region, code = flow.code != other.code;
    if (!unit && !region && !code) return {};
    return environmentalflows->getlabel(a) + " " + flow.name + " (" + distinction(flow, unit, region, code) +
           ") beside " + environmentalflows->getlabel(b) + " (" + distinction(other, unit, region, code) + ")";
}

}  // namespace

// A const pointer at namespace scope is private to its source file by default; the extern
// declaration in the header is what lets other files use this one.
const char* const missedbymethodtally =
    "Flows added for the values of a method beside a flow of the same name and compartment that the project holds, "
    "which the values do not reach: its unit, region or code differs";

std::int32_t tallyflowbeside(ImportRun& run, FlowMatcher<Tenvironmentalflows>& matcher, std::int32_t added,
                             const std::function<bool(std::int32_t)>& counts, const char* tally)
{
    const Tenvironmentalflow& flow = environmentalflows->items[added - 1];
    for (const std::int32_t same : matcher.namesakes(flow.name)) {
        if (same == added || environmentalflows->items[same - 1].compartment != flow.compartment || !counts(same))
            continue;
        // An empty text means that nothing tells the two apart, so the search goes on to the next
        // namesake. The first one that differs is reported and ends it.
        if (const std::string text = besidetext(added, same); !text.empty()) {
            run.tally(tally, text);
            return same;
        }
    }
    return 0;
}

std::int32_t tallymissedflow(ImportRun& run, FlowMatcher<Tenvironmentalflows>& matcher, std::int32_t added,
                             std::int32_t resident)
{
    // Flows are appended at the end, so the number alone tells old from new: with `resident` at
    // 100, flow 40 qualifies and flow 105, added during the run, does not.
    return tallyflowbeside(run, matcher, added, [resident](std::int32_t k) { return k <= resident; }, missedbymethodtally);
}

const char* const apartfromfactorstally =
    "Flows beside a flow of the same name and compartment that carries the factors of a method, which the factors "
    "do not reach: its unit, region or code differs";

void tallyapartfromfactors(ImportRun& run, FlowMatcher<Tenvironmentalflows>& matcher,
                           const std::vector<std::int32_t>& carriers, std::unordered_set<std::int32_t>& named)
{
    const std::unordered_set<std::int32_t> carries(carriers.begin(), carriers.end());
    for (const std::int32_t g : carriers)
        for (const std::int32_t h : matcher.namesakes(environmentalflows->items[g - 1].name)) {
            if (named.contains(h) || carries.contains(h)) continue;
            if (const std::string text = besidetext(h, g); !text.empty()) {
                // Marked only when a line is really written: a flow skipped here for its
                // compartment can still be named beside a later carrier.
                named.insert(h);
                run.tally(apartfromfactorstally, text);
            }
        }
}

void tallyproductsapart(ImportRun& run, FlowMatcher<Teconomicflows>& matcher, const std::vector<std::int32_t>& read,
                        std::unordered_set<std::int32_t>& named)
{
    // Whether a process makes the flow (a functional entry), and whether one takes it in.
    const Tnummatrix& t = processdata->tmatrix;
    // Remembers the answer for each flow, so a row of the technology matrix is walked at most once
    // per call, however many namesakes ask for it.
    std::unordered_map<std::int32_t, std::pair<bool, bool>> uses;
    const auto madetaken = [&](std::int32_t e) {
        // Not a structured binding: clang 14 cannot capture one in the lambda below.
        const auto emplaced = uses.try_emplace(e, false, false);
        const auto at = emplaced.first;
        // A flow beyond the used rows has no entries and keeps the answer false for both.
        if (emplaced.second && static_cast<std::uint32_t>(e) <= t.usedrows) {
            const std::uint8_t kind = economicflows->items[e - 1].kind;
            t.forEachInRow(static_cast<std::uint32_t>(e), [&](std::uint32_t, std::uint32_t, long double v) {
                // An entry of amount 0 counts neither as making nor as taking in.
                if (v == 0) return;
                (isfunctionalentry(kind, v) ? at->second.first : at->second.second) = true;
            });
        }
        return at->second;
    };
    std::unordered_set<std::string> done;   // the names looked at
    for (const std::int32_t e : read) {
        // One flow stands for its whole name, as all its namesakes are examined together below; a
        // later flow of that name is skipped.
        if (e < 1 || e > economicflows->count || !done.insert(economicflows->items[e - 1].name).second) continue;
        const std::vector<std::int32_t> same = matcher.namesakes(economicflows->items[e - 1].name);
        if (same.size() < 2) continue;
        for (const std::int32_t u : same) {
            if (named.contains(u)) continue;
            const auto [made, taken] = madetaken(u);
            // A flow that some process makes is not cut off, and one that nobody takes in leaves
            // nothing out.
            if (made || !taken) continue;
            const Teconomicflow& apart = economicflows->items[u - 1];
            for (const std::int32_t m : same) {
                const Teconomicflow& maker = economicflows->items[m - 1];
                // The maker may differ from the flow in region only. If flow 12 in kg for DE is
                // merely taken in, flow 5 in kg without a region that a process makes is a match,
                // while a namesake in another unit is not.
                if (m == u || maker.unit != apart.unit || maker.kind != apart.kind || maker.region == apart.region ||
                    !madetaken(m).first)
                    continue;
                named.insert(u);
                run.tally("Products and wastes that data sets take in and no process makes, beside one of the same "
                          "name, unit and kind that a process makes in another region, which the exchanges do not "
                          "reach: cut off, what its process emits is left out",
                          economicflows->getlabel(u) + " " + apart.name + " (" + regiontext(apart.region) + ") beside " +
                              economicflows->getlabel(m) + " (" + regiontext(maker.region) + ")");
                // One maker is enough, so each flow gets a single line even when several regions
                // make it.
                break;
            }
        }
    }
}

void tallytwiceinfamily(ImportRun& run, std::int32_t f, std::int32_t c)
{
    const Tbooleanmatrix& select = familydata->categoryselect;
    const std::string& name = categories->items[c - 1].name;
    for (std::int32_t k = 1; k <= categories->count; ++k) {
        if (k == c || categories->items[k - 1].name != name) continue;
        const auto row = static_cast<std::uint32_t>(f), column = static_cast<std::uint32_t>(k);
        // Rows are families and columns categories; the bounds are tested before the cell is read,
        // and a category outside them counts as not selected.
        if (row > select.usedrows || column > select.usedcolumns || !select.getelement(row, column)) continue;
        run.tally("Categories a family now holds twice under one name (the method read again?), so that its "
                  "weighting counts both",
                  families->getlabel(f) + " " + families->getname(f) + ": " + categories->getlabel(c) + " " + name +
                      " beside " + categories->getlabel(k));
        // Stops at the first namesake, so one call reports one pair at most.
        return;
    }
}

std::size_t WrittenRows::collision(std::int32_t r, const Values& values) const
{
    const auto found = m_written.find(r);
    if (found == m_written.end()) return 0;
    for (const auto& [line, column] : found->second)
        for (const auto& value : values)
            if (value.first == column) return line;
    return 0;
}

// Records the columns without testing them, so `collision` has to be asked before the row is
// added; afterwards the row would collide with itself.
void WrittenRows::add(std::int32_t r, std::size_t line, const Values& values)
{
    auto& cells = m_written[r];
    for (const auto& value : values) cells.emplace_back(line, value.first);
}

void WrittenRows::tallyrefused(ImportRun& run, const std::string& where, std::size_t line, const std::string& name,
                               const std::string& label, std::size_t first)
{
    run.tally("Non-unique code, compartment and unit: rows refused, an earlier row of the table gives their flow a "
              "value in the same column",
              where + " " + std::to_string(line) + " " + name + " (" + label + ", as " + where + " " +
                  std::to_string(first) + ")");
}
