// exchange/detail/importhelpers.h: what the readers of published data sets (EcoSpold, ILCD,
// ETH-3) share: trimming, finding a list item by a name that may be empty, reading and writing
// one cell of a data matrix, and clearing what a re-used item held before it is read anew.
#pragma once

#include "numerics/nummatrix.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Blanks, tabs and line ends at both ends removed.
std::string_view trimmed(std::string_view s);
// A whole number in decimal, optionally signed, blanks around it allowed; none for any other
// text, the empty one included.
std::optional<std::int32_t> parseinteger(std::string_view text);

namespace importdetail {

// The last item of each name in a simple list, hashed: kept while an import run lasts, in step
// with the items appended to the list, and made anew when the list shrank or an item was renamed.
struct NameIndex {
    std::int32_t seen = 0;
    std::unordered_map<std::string, std::int32_t> last;
};
// The index of the list while an import run lasts; nullptr outside one.
NameIndex* nameindex(const void* list);

}  // namespace importdetail

// While an import run lasts, the readers find units, stages, classes, compartments and regions
// by their names through hashed indexes, so that reading an exchange costs no scan of a list.
class ScopedNameIndexes {
public:
    ScopedNameIndexes();
    ~ScopedNameIndexes();
    ScopedNameIndexes(const ScopedNameIndexes&) = delete;
    ScopedNameIndexes& operator=(const ScopedNameIndexes&) = delete;
    // After items were renamed: the indexes are made anew.
    static void forget();
};

// The item of that name (the last of them), added when new; an empty name stands for none,
// item 1 ("-"), so that no item without a name is made.
template <class List>
std::int32_t findorhyphen(List* list, const std::string& name)
{
    static const std::string hyphen = "-";
    const std::string& key = name.empty() ? hyphen : name;
    importdetail::NameIndex* index = importdetail::nameindex(list);
    if (index == nullptr) return list->findoradd(key);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (list->count < index->seen) {
            index->last.clear();
            index->seen = 0;
        }
        for (std::int32_t k = index->seen + 1; k <= list->count; ++k) index->last[list->items[k - 1].name] = k;
        index->seen = list->count;
        const auto found = index->last.find(key);
        if (found == index->last.end()) break;
        if (found->second <= list->count && list->items[found->second - 1].name == key) return found->second;
        // Renamed meanwhile: the index is made anew.
        index->last.clear();
        index->seen = 0;
    }
    return list->findoradd(key);
}

// The text with A to Z as a to z; other bytes, those of UTF-8 sequences included, as they are.
std::string asciilowercase(std::string_view s);

// The items of a classifying list (compartments, classes) that imported flows are filed under,
// found by name whatever its letter case, so that "Air_unspecified" and "air_unspecified" in one
// data set are one compartment: the last item of exactly that name, as `findoradd` finds it,
// else the first whose name differs in letter case only, else a new item with the name as
// written, whose spelling later names then take. Hashed, and kept in step with the items others
// append meanwhile.
template <class List>
class CaselessNames {
public:
    explicit CaselessNames(List* list) : m_list(list) {}

    // The item named `name`, "-" for an empty name.
    std::int32_t findoradd(const std::string& name)
    {
        const std::string wanted = name.empty() ? std::string("-") : name;
        const std::string folded = asciilowercase(wanted);
        sync();
        std::int32_t k = lookup(wanted, folded);
        if (k == 0 && m_stale) {   // a name changed under the index: index the list anew
            m_seen = 0;
            sync();
            k = lookup(wanted, folded);
        }
        if (k != 0) return k;
        m_list->insertitem(m_list->count + 1);
        m_list->items[m_list->count - 1].name = wanted;
        sync();
        return m_list->count;
    }

private:
    void sync()
    {
        if (m_seen > m_list->count || m_seen == 0) {
            m_exact.clear();
            m_folded.clear();
            m_seen = 0;
            m_stale = false;
        }
        for (std::int32_t k = m_seen + 1; k <= m_list->count; ++k) {
            const std::string& name = m_list->items[k - 1].name;
            m_exact[name] = k;
            m_folded.try_emplace(asciilowercase(name), k);
        }
        m_seen = m_list->count;
    }
    // An entry counts only while its item still carries the name it was indexed under.
    std::int32_t lookup(const std::string& wanted, const std::string& folded)
    {
        if (const auto found = m_exact.find(wanted); found != m_exact.end()) {
            m_stale = m_list->items[found->second - 1].name != wanted;
            return m_stale ? 0 : found->second;
        }
        if (const auto found = m_folded.find(folded); found != m_folded.end()) {
            m_stale = asciilowercase(m_list->items[found->second - 1].name) != folded;
            return m_stale ? 0 : found->second;
        }
        return 0;
    }

    List* m_list;
    std::unordered_map<std::string, std::int32_t> m_exact;
    std::unordered_map<std::string, std::int32_t> m_folded;
    std::int32_t m_seen = 0;
    bool m_stale = false;
};

// The cell (i, j), 0 where the matrix has not reached.
float matrixcell(const Tnummatrix& m, std::int32_t i, std::int32_t j);
// The cell becomes the value, or the value added to what it holds.
void setmatrixcell(Tnummatrix& m, std::int32_t i, std::int32_t j, float value, bool add);

// The value, comment and uncertainty matrices of one kind of entry.
struct EntryTables {
    Tnummatrix& values;
    Tcountmatrix& distr;
    Tnummatrix& unc;
    Tcountmatrix& info;
    Tstrmatrix& com;
};
// Every entry of column (a process) or row (a category) `line` back to its default, but for the
// comment, spread and information code of an entry of amount 0, which no data set holds.
void clearentries(const EntryTables& t, std::int32_t line, bool column);
// A process that an import reads anew: its allocation details and every entry of its column in
// the technology and intervention tables go, so that values are never added to old ones.
void clearimportedprocess(std::int32_t p);

class ImportRun;
// A process of more than one product that comes in "not allocated" makes every system that uses
// it one the normal inverse cannot solve, until the user allocates it: the run's report counts
// and names it. `items` is what the format's processes are called in the line ("Data sets",
// "Processes"); `products` the process's functional flows as its reader counted them.
void tallyunallocated(ImportRun& run, std::int32_t p, std::int32_t products, const std::string& items,
                      const std::string& name);

template <class List>
class FlowMatcher;
class Tenvironmentalflows;
// Flow `added`, just appended, where the project holds one of the same name and compartment that
// `counts` accepts and that the added flow misses only for its unit, region or code, as a factor per
// kg misses a flow in g: the run's report names both, and what told them apart, under `tally`.
// Returns the flow named beside it, 0 when none.
std::int32_t tallyflowbeside(ImportRun& run, FlowMatcher<Tenvironmentalflows>& matcher, std::int32_t added,
                             const std::function<bool(std::int32_t)>& counts, const char* tally);
// What the report calls the flows a method's factors or totals are added on beside another.
extern const char* const missedbymethodtally;
// Flow `added`, just appended for a factor or total of an impact method, beside a flow the project
// held before the run (flows 1 to `resident`), which the values then do not reach. Returns that flow,
// 0 when none.
std::int32_t tallymissedflow(ImportRun& run, FlowMatcher<Tenvironmentalflows>& matcher, std::int32_t added,
                             std::int32_t resident);
// What the report calls the flows that a method's factors leave out beside a namesake that has them.
extern const char* const apartfromfactorstally;
// Once a method's factors are read: every flow of the same name and compartment as one of `carriers`
// (the flows that took the factors), not one of them itself, that differs from it in unit, region
// or code, as CO2 located DE beside the CO2 without a region that a factor located GLO reached. The
// factors miss it whichever was read first; the report names it once, as `named` (kept for the run)
// has it. A flow appended beside its namesake is named as it is appended (tallyflowbeside).
void tallyapartfromfactors(ImportRun& run, FlowMatcher<Tenvironmentalflows>& matcher,
                           const std::vector<std::int32_t>& carriers, std::unordered_set<std::int32_t>& named);

class Teconomicflows;
// Once the files of a run are read: each flow of `read` (the economic flows its exchanges named) and
// each of its namesakes of the same unit and kind that processes take in while none makes it, beside
// one in another region that a process makes, which the exchanges do not reach (a product input
// located DE beside its producer's output without a location): the report names it, once as
// `named` has it. The system would cut it off, so that what its producer emits goes missing.
void tallyproductsapart(ImportRun& run, FlowMatcher<Teconomicflows>& matcher, const std::vector<std::int32_t>& read,
                        std::unordered_set<std::int32_t>& named);

// Category c, just selected in family f, where the family holds another category of the same name
// already (a method read twice): the report names both, as a weighting of the family counts each.
void tallytwiceinfamily(ImportRun& run, std::int32_t f, std::int32_t c);

// The cells the rows of one table (of factors, totals or a sheet's section) wrote, flow by flow. A
// row that would write a cell an earlier row wrote for its flow is a second row on that flow: it
// alone is refused, where it stopped the table before.
class WrittenRows {
public:
    using Values = std::vector<std::pair<std::int32_t, float>>;   // column and value

    // The line of an earlier row that wrote one of the row's columns for flow r; 0 when none did.
    std::size_t collision(std::int32_t r, const Values& values) const;
    void add(std::int32_t r, std::size_t line, const Values& values);
    void clear() { m_written.clear(); }
    // Names the refused row in the run's report: `where` is "line" or "row", `label` that of its
    // flow (or industry).
    static void tallyrefused(ImportRun& run, const std::string& where, std::size_t line, const std::string& name,
                             const std::string& label, std::size_t first);

private:
    std::unordered_map<std::int32_t, std::vector<std::pair<std::size_t, std::int32_t>>> m_written;   // line, column
};
