/*
 * Supplies the logic behind commands on item lists: which field or editor a column heading stands
 * for, the texts and choices for deleting an item in use, the check of all items, the standard
 * names to insert, and the writer that prints one project item. The check collects its findings in
 * a Report; matrices are scanned once into per-line marks, after which the items are visited in
 * list order. Item numbers start at 1 while the items vectors start at 0, hence the k - 1
 * throughout. The installed writer is state that lasts between calls.
 */
#include "shell/itemcommands.h"

#include "model/allocationdata.h"
#include "model/flowmatching.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "numerics/nummatrix.h"

#include <string_view>
#include <unordered_map>

namespace {

using K = ItemKind;

// Searching backwards from position 0 can match only at the start of the text, so a mismatch costs
// no scan of the rest. The comparison is case-sensitive.
bool startswith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Lists count in signed numbers and matrices index in unsigned ones; these casts keep comparisons
// between the two free of mixed signs.
constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }
constexpr std::int32_t i32(std::uint32_t i) { return static_cast<std::int32_t>(i); }

}  // namespace

char kindletter(ItemKind kind) { return itemkindspec(kind).letters[0]; }

// --- Edit

std::string flowfieldofheading(ItemKind kind, const std::string& heading)
{
    struct Field {
        const char* prefix;
        const char* field;
    };
    // Headings are matched by prefix, so text after it does not matter: "Price (EUR)" still gives
    // "price". The first matching row wins, so a prefix that begins another one must stand after
    // it.
    static const Field economic[] = {{"Code", "code"},    {"Kind", "kind"},       {"Region", "region"},
                                     {"Class", "class"},  {"Unit", "unit"},       {"Price", "price"},
                                     {"Cut-off", "cut-off"}, {"Infra", "infra"}, {"Meta-", "meta-information"},
                                     {"Attributes", "attributes"}};
    static const Field environmental[] = {{"Code", "code"},   {"Region", "region"}, {"Comp", "compartment"},
                                          {"Unit", "unit"},   {"Price", "price"},   {"Meta-", "meta-information"},
                                          {"Attributes", "attributes"}};
    // Generic because the two tables are arrays of different lengths. A heading that matches no
    // prefix falls back to "name".
    const auto find = [&heading](const auto& table) -> std::string {
        for (const Field& f : table)
            if (startswith(heading, f.prefix)) return f.field;
        return "name";
    };
    return kind == K::environmentalflows ? find(environmental) : find(economic);
}

EditorTarget editortarget(ItemKind kind, const std::string& heading, bool multifunctional)
{
    using T = EditorTarget;
    struct Rule {
        const char* prefix;
        T target;
    };
    // The rules are tried in order and the target is returned by value, so nothing refers to the
    // temporary list after the call. An unmatched heading leads to the name editor.
    const auto find = [&heading](std::initializer_list<Rule> rules) {
        for (const Rule& r : rules)
            if (startswith(heading, r.prefix)) return r.target;
        return T::name;
    };
    switch (kind) {
    case K::alternatives:
        return find({{"Costs", T::costs},
                     {"Locked", T::locked},
                     {"Selected", T::selectalternative},
                     {"Reference", T::referencealternative},
                     {"Economic in", T::inflows},
                     {"Economic out", T::outflows}});
    case K::processes:
        // Allocation depends on the process and not just on the heading, so it is settled before
        // the table: a process that is not multifunctional gets the name editor in that column.
        if (startswith(heading, "Alloc")) return multifunctional ? T::allocation : T::name;
        // The prefixes run on far enough to tell neighbouring columns apart: "Economic in" from
        // "Economic out", and "Environmental res" from "Environmental em".
        return find({{"Code", T::code},
                     {"Unit", T::unit},
                     {"Stage", T::stage},
                     {"Region", T::region},
                     {"Locked", T::locked},
                     {"Meta-", T::metainformation},
                     {"Economic in", T::inflows},
                     {"Economic out", T::outflows},
                     {"Environmental res", T::resources},
                     {"Environmental em", T::emissions}});
    case K::categories:
    case K::totals:
        return find({{"Code", T::code},
                     {"Unit", T::unit},
                     {"Region", T::region},
                     {"Locked", T::locked},
                     {"Environmental res", T::resources},
                     {"Environmental em", T::emissions}});
    case K::industries:
        return find({{"Code", T::code},
                     {"Unit", T::unit},
                     {"Stage", T::stage},
                     {"Region", T::region},
                     {"Locked", T::locked},
                     {"Economic in", T::inflows},
                     {"Economic out", T::outflows},
                     {"Environmental res", T::resources},
                     {"Environmental em", T::emissions}});
    case K::families:
        // Two different headings, "Members" and "Categories", open the same category selection.
        return find({{"Unit", T::unit},
                     {"Selected", T::selectalternative},
                     {"Locked", T::locked},
                     {"Members", T::categoryselection},
                     {"Categories", T::categoryselection},
                     {"Total", T::categorytotals}});
    default: return T::name;
    }
}

// --- Delete of a simple list

namespace {

// Covers just the simple lists. Another kind raises ERangeError, and so do the reassign texts
// built from it.
const char* simplenoun(ItemKind kind)
{
    switch (kind) {
    case K::units: return "Unit";
    case K::stages: return "Stage";
    case K::klasses: return "Class";
    case K::compartments: return "Compartment";
    case K::regions: return "Region";
    case K::attributes: return "Attribute";
    default: throw ERangeError();
    }
}

// Lowers the first letter only, for use inside a sentence: 'U' (65 + 20) plus 32 gives 'u', so
// "Unit" becomes "unit". Empty text and text that starts with anything but A to Z come back
// unchanged.
std::string lowered(std::string text)
{
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') text.front() = static_cast<char>(text.front() + 32);
    return text;
}

}  // namespace

std::string reassignlabel(ItemKind kind)
{
    return std::string(simplenoun(kind)) + " is in use. What to do with items that use it?";
}

std::string reassignassigncaption(ItemKind kind) { return "&Assign other " + lowered(simplenoun(kind)); }

// Each pair keeps the item's own number, since positions shift after the gap: deleting item 2 of 4
// gives the numbers 1, 3, 4 at positions 0, 1, 2. The numbers are those from before the deletion.
// A list with no other item gives no choices.
std::vector<std::pair<std::int32_t, std::string>> reassignchoices(ItemKind kind, std::int32_t deleted)
{
    std::vector<std::pair<std::int32_t, std::string>> choices;
    withitemlist(kind, [&](const auto& list) {
        for (std::int32_t k = 1; k <= list.count; ++k)
            if (k != deleted) choices.emplace_back(k, list.getdisplayname(k));
    });
    return choices;
}

// An empty result means that no users would be removed along with the item, so there is nothing to
// ask. With n = 1 the text ends in "the item that uses it", with n = 3 in "the 3 items that use
// it".
std::string removalquestion(ItemKind kind, std::int32_t item)
{
    const std::int32_t n = countremovedusers(kindletter(kind), item);
    if (n == 0) return {};
    const std::string label = withitemlist(kind, [item](const auto& list) { return list.getlabel(item); });
    const std::string users = n == 1 ? "the item that uses it" : "the " + std::to_string(n) + " items that use it";
    return "Delete " + lowered(simplenoun(kind)) + " " + label + " and " + users + "?";
}

// --- Check all items

namespace {

// Gathers the lines of one check. Headings do not count as findings, so a check that wrote several
// headings and nothing below them still ends with "no problems".
class Report {
public:
    void heading(const char* text) { m_lines.emplace_back(text); }
    void finding(const std::string& text)
    {
        m_lines.push_back("* " + text);
        m_found = true;
    }
    // Moves the lines out, so this is the last call on a report.
    std::vector<std::string> lines()
    {
        if (!m_found) m_lines.emplace_back("no problems");
        return std::move(m_lines);
    }

private:
    std::vector<std::string> m_lines;
    bool m_found = false;
};

// Per line of a matrix (its rows or its columns): whether it holds a positive and a negative
// entry, from one pass over the stored entries.
struct Signs {
    // Indexed directly by the item number from 1 to n; slot 0 is spare, which is why the vectors
    // hold n + 1 elements.
    std::vector<char> positive, negative;
    explicit Signs(std::int32_t n) : positive(static_cast<std::size_t>(n) + 1), negative(static_cast<std::size_t>(n) + 1) {}
    // A line whose stored entries are all zero has neither mark and counts as empty.
    bool any(std::int32_t k) const { return positive[k] || negative[k]; }
};

template <class Matrix>
void addsigns(const Matrix& m, bool byrow, Signs& signs)
{
    // Marks are only ever set, so calls for several matrices add up in one Signs. Entries beyond
    // the list's count are skipped, which keeps the index within the vectors, and a stored zero
    // marks nothing.
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, const auto& v) {
        const std::size_t k = byrow ? i : j;
        if (k >= signs.positive.size()) return;
        if (v > 0) signs.positive[k] = 1;
        if (v < 0) signs.negative[k] = 1;
    });
}

template <class Matrix>
Signs signsof(const Matrix& m, bool byrow, std::int32_t n)
{
    Signs signs(n);
    addsigns(m, byrow, signs);
    return signs;
}

// The same finding as asking, for every flow, for the first later flow whose code is exactly
// the same (a code that identifies nothing never matches) and whose other fields `key` gives
// are equal: the flows are bucketed by code and fields, each bucket in list order.
template <class List, class Key>
void duplicates(const List& list, Key key, Report& report)
{
    // The key joins code and fields with the unit separator character, so that code "A1" with
    // region 2 and code "A" with region 12 do not run together into the same text.
    std::unordered_map<std::string, std::vector<std::int32_t>> buckets;
    std::vector<const std::vector<std::int32_t>*> bucketof(static_cast<std::size_t>(list.count) + 1, nullptr);
    std::vector<std::uint32_t> place(static_cast<std::size_t>(list.count) + 1, 0);
    for (std::int32_t k = 1; k <= list.count; ++k) {
        const auto& flow = list.items[k - 1];
        if (!usablecode(flow.code)) continue;
        std::vector<std::int32_t>& bucket = buckets[flow.code + '\x1f' + key(flow)];
        // The place is the bucket's size before the flow is added, so the flow's successor, if
        // there is one, stands at place + 1.
        place[k] = static_cast<std::uint32_t>(bucket.size());
        bucket.push_back(k);
    }
    // The pointers are taken after all buckets are filled; from here on the map is not changed, so
    // they stay valid. Flows without a usable code keep a null pointer.
    for (auto& [text, bucket] : buckets)
        for (const std::int32_t k : bucket) bucketof[k] = &bucket;
    // Walks the list and not the map, whose order is unspecified, so findings come in list order.
    // A bucket {2, 5, 9} gives two findings, 2 with 5 and 5 with 9; flow 9 is the last of its
    // bucket and gives none.
    for (std::int32_t k = 1; k <= list.count; ++k) {
        const std::vector<std::int32_t>* bucket = bucketof[k];
        if (bucket == nullptr || place[k] + 1 >= bucket->size()) continue;
        const std::int32_t other = (*bucket)[place[k] + 1];
        report.finding(list.getdisplayname(k) + " (" + list.items[k - 1].code + ") resembles " +
                       list.getdisplayname(other) + " (" + list.items[other - 1].code + ")");
    }
}

// For economic flows the region is the extra field that must agree, besides the code, for two to
// count as the same. The row marks of the technology matrix are taken once and serve both later
// findings.
void checkeconomicflows(Report& report)
{
    const Teconomicflows& list = *economicflows;
    report.heading("Economic flows that appear more than once:");
    duplicates(list, [](const Teconomicflow& f) { return std::to_string(f.region); }, report);
    const Signs signs = signsof(processdata->tmatrix, true, list.count);
    report.heading("Economic flows that are not attached to any process:");
    for (std::int32_t e = 1; e <= list.count; ++e)
        if (!signs.any(e)) report.finding(list.getdisplayname(e));
    report.heading("Economic flows that come from no process:");
    for (std::int32_t e = 1; e <= list.count; ++e) {
        const Teconomicflow& flow = list.items[e - 1];
        // For kind 0 the row must have a negative entry and no positive one, for other kinds the
        // reverse. A kind 0 row with -2 and -1 qualifies, one with -2 and 3 does not. A row
        // without entries fails both tests and is left to the finding before this one.
        const bool missing = flow.kind == 0 ? signs.negative[e] && !signs.positive[e]
                                            : signs.positive[e] && !signs.negative[e];
        // A flow is also left out when its cutoff field is not 1 or when the allocation data says
        // it is truncated.
        if (missing && flow.cutoff == 1 && !allocationdata->istruncated(e)) report.finding(list.getdisplayname(e));
    }
}

// Here both compartment and region must agree with the code, so the same substance emitted to air
// and to water is no duplicate.
void checkenvironmentalflows(Report& report)
{
    report.heading("Environmental flows that appear more than once:");
    duplicates(
        *environmentalflows,
        [](const Tenvironmentalflow& f) { return std::to_string(f.compartment) + '\x1f' + std::to_string(f.region); },
        report);
}

void checkprocesses(Report& report)
{
    const Tprocesses& list = *processes;
    // Processes are columns, so both matrices are scanned with byrow false, and a nonzero entry in
    // either one marks the process as attached.
    const Signs attached = [&list] {
        Signs s = signsof(processdata->tmatrix, false, list.count);
        addsigns(processdata->hmatrix, false, s);
        return s;
    }();
    // Functional flows per process, in one pass.
    std::vector<std::int32_t> functional(static_cast<std::size_t>(list.count) + 1, 0);
    // Counts functional entries by column in a single pass over the stored ones instead of one
    // scan per process. The bounds are tested before the flow's kind is read, so entries outside
    // either list are passed over.
    processdata->tmatrix.forEachEntry([&](std::uint32_t e, std::uint32_t p, long double v) {
        if (i32(p) <= list.count && e <= u32(economicflows->count) &&
            isfunctionalentry(economicflows->items[e - 1].kind, v))
            ++functional[p];
    });
    report.heading("Processes that are not attached to any economic flow:");
    for (std::int32_t p = 1; p <= list.count; ++p)
        if (!attached.any(p)) report.finding(list.getdisplayname(p));
    report.heading("Processes that provide no function:");
    for (std::int32_t p = 1; p <= list.count; ++p)
        if (functional[p] == 0) report.finding(list.getdisplayname(p));
    report.heading("Processes that provide more than one function and are not allocated:");
    // The last two findings exclude each other: a count of 0 belongs to the one before, and a
    // count above 1 appears here only while no allocation method is set. Exactly one function is
    // never reported.
    for (std::int32_t p = 1; p <= list.count; ++p)
        if (functional[p] > 1 && list.items[p - 1].allocationmethod == allocationnone)
            report.finding(list.getdisplayname(p));
}

// Items k of the list whose line (by row or by column) holds no entry in any of the matrices.
template <class List, class... Matrices>
void unattached(const List& list, const char* heading, bool byrow, Report& report, const Matrices&... matrices)
{
    // The fold below runs addsigns for each matrix in turn on the same marks, so an item is
    // reported only if its line is empty in all of them.
    Signs signs(list.count);
    (addsigns(matrices, byrow, signs), ...);
    report.heading(heading);
    for (std::int32_t k = 1; k <= list.count; ++k)
        if (!signs.any(k)) report.finding(list.getdisplayname(k));
}

// Marks the item each record of a list points to through `field`.
template <class List, class Field>
void markfield(const List& list, Field field, std::vector<char>& used)
{
    // The field is a pointer to a member, so one loop serves units, stages, regions and the rest.
    // Values below 1 or beyond the target list point to no item and are ignored.
    for (std::int32_t k = 1; k <= list.count; ++k) {
        const std::int32_t v = list.items[k - 1].*field;
        if (v >= 1 && static_cast<std::size_t>(v) < used.size()) used[static_cast<std::size_t>(v)] = 1;
    }
}

template <class List>
void unused(const List& list, const char* heading, const std::vector<char>& used, std::int32_t first, Report& report)
{
    // Reporting starts at `first`: the callers pass 2 for lists whose item 1 is never to be
    // reported as unused, and 1 for attributes. The marks must come from usedof on the same list,
    // so that every k has a slot.
    report.heading(heading);
    for (std::int32_t k = first; k <= list.count; ++k)
        if (!used[static_cast<std::size_t>(k)]) report.finding(list.getdisplayname(k));
}

template <class List>
std::vector<char> usedof(const List& list)
{
    // One slot more than there are items, so item numbers index it directly; all start as not
    // used.
    return std::vector<char>(static_cast<std::size_t>(list.count) + 1, 0);
}

template <class Flows>
void markattributes(const Flows& flows, std::vector<char>& used)
{
    // A flow refers to attributes by position in its value vector, not through a single field as
    // in markfield. The loop stops at the shorter of the vector and the marks, and a value of zero
    // does not count as use.
    for (std::int32_t k = 1; k <= flows.count; ++k) {
        const Tnumvector& values = flows.items[k - 1].attributevalues;
        for (std::uint32_t b = 1; b <= values.length && b < used.size(); ++b)
            if (values.isnonzero(b)) used[b] = 1;
    }
}

}  // namespace

std::vector<std::string> checkitems(ItemKind kind)
{
    Report report;
    // Each kind fills the same report, and the common return adds "no problems" if nothing was
    // found.
    switch (kind) {
    case K::economicflows: checkeconomicflows(report); break;
    case K::environmentalflows: checkenvironmentalflows(report); break;
    case K::alternatives:
        report.heading("Alternatives that have no reference flow:");
        for (std::int32_t a = 1; a <= alternatives->count; ++a)
            if (alternativedata->countflows(a) == 0) report.finding(alternatives->getdisplayname(a));
        break;
    case K::processes: checkprocesses(report); break;
    case K::categories:
        // Categories are the rows of their matrix, whereas totals and industries below are columns
        // of theirs; the flag has to match the matrix's orientation.
        unattached(*categories, "Categories that are not attached to any environmental flow:", true, report,
                   categorydata->cmatrix);
        break;
    case K::families:
        report.heading("Families that are not attached to any category:");
        for (std::int32_t f = 1; f <= families->count; ++f)
            if (familydata->selectedcategorycount(f) == 0) report.finding(families->getdisplayname(f));
        break;
    case K::totals:
        unattached(*totals, "Totals that are not attached to any environmental flow:", false, report, totaldata->totmatrix);
        break;
    case K::industries:
        unattached(*industries, "Industries that are not attached to any economic flow:", false, report,
                   industrydata->hmatrix, industrydata->tmatrix);
        break;
    case K::units: {
        // The pattern for the simple lists: clear marks, mark from every list that has such a
        // field, then report what stayed unmarked. A list left out here would make items used only
        // by it appear as unused.
        std::vector<char> used = usedof(*units);
        markfield(*economicflows, &Teconomicflow::unit, used);
        markfield(*environmentalflows, &Tenvironmentalflow::unit, used);
        markfield(*categories, &Tcategory::unit, used);
        markfield(*families, &Tfamily::unit, used);
        markfield(*industries, &Tindustry::unit, used);
        // An attribute is measured in its unit: the unit is in use.
        markfield(*attributes, &Tattribute::unit, used);
        unused(*units, "Units that are not used:", used, 2, report);
        break;
    }
    case K::stages: {
        std::vector<char> used = usedof(*stages);
        markfield(*processes, &Tprocess::stage, used);
        markfield(*industries, &Tindustry::stage, used);
        unused(*stages, "Stages that are not used:", used, 2, report);
        break;
    }
    case K::klasses: {
        std::vector<char> used = usedof(*klasses);
        markfield(*economicflows, &Teconomicflow::klass, used);
        unused(*klasses, "Classess that are not used:", used, 2, report);
        break;
    }
    case K::compartments: {
        std::vector<char> used = usedof(*compartments);
        markfield(*environmentalflows, &Tenvironmentalflow::compartment, used);
        unused(*compartments, "Compartments that are not used:", used, 2, report);
        break;
    }
    case K::regions: {
        std::vector<char> used = usedof(*regions);
        markfield(*economicflows, &Teconomicflow::region, used);
        markfield(*environmentalflows, &Tenvironmentalflow::region, used);
        markfield(*processes, &Tprocess::region, used);
        markfield(*industries, &Tindustry::region, used);
        markfield(*categories, &Tcategory::region, used);
        markfield(*totals, &Ttotal::region, used);
        unused(*regions, "Regions that are not used:", used, 2, report);
        break;
    }
    case K::attributes: {
        std::vector<char> used = usedof(*attributes);
        markattributes(*economicflows, used);
        markattributes(*environmentalflows, used);
        unused(*attributes, "Attributes that are not used:", used, 1, report);
        break;
    }
    // The count value names no list, so its report is the single line "no problems".
    case K::count: break;
    }
    return report.lines();
}

// --- Insert standard

const std::vector<std::string>& standardnames(ItemKind kind)
{
    // Static vectors, so the references returned stay valid for the whole run. Kinds without
    // standard names get the empty one, which insertstandarditems takes as nothing to do.
    static const std::vector<std::string> none;
    static const std::vector<std::string> unitnames{"kg", "MJ", "m", "m2", "m3", "ton*km", "Bq"};
    static const std::vector<std::string> stagenames{"production of energy and raw materials", "production of product",
                                                     "use of product", "waste treatment and recycling"};
    static const std::vector<std::string> classnames{"material", "product", "energy", "transport"};
    static const std::vector<std::string> compartmentnames{"air", "water", "soil", "mines"};
    static const std::vector<std::string> regionnames{"Africa", "Asia", "Europe", "North-America", "Oceania",
                                                      "South-America"};
    static const std::vector<std::string> attributenames{"energy content", "mass"};
    switch (kind) {
    case K::units: return unitnames;
    case K::stages: return stagenames;
    case K::klasses: return classnames;
    case K::compartments: return compartmentnames;
    case K::regions: return regionnames;
    case K::attributes: return attributenames;
    default: return none;
    }
}

std::int32_t insertstandarditems(ItemKind kind)
{
    const std::vector<std::string>& names = standardnames(kind);
    if (names.empty()) return 0;
    withitemlist(kind, [&names](auto& list) {
        for (const std::string& name : names) {
            // Each name goes in at count + 1, the end of the list, so existing numbers do not
            // shift. The insertion raises count, so list.count then denotes the new item. Names
            // are not compared with those present: a second call appends them again.
            list.insertitem(list.count + 1);
            list.item(list.count).name = name;
        }
    });
    // The number of items added, for example 7 for units.
    return static_cast<std::int32_t>(names.size());
}

// --- Print project's writer

namespace {
ProjectItemWriter& installedwriter()
{
    // Created on first use, so it does not depend on the initialization order of other files'
    // globals. It stays empty until a writer is set.
    static ProjectItemWriter writer;
    return writer;
}
}  // namespace

// Returns the writer that was installed before, so a caller can put it back later.
ProjectItemWriter setprojectitemwriter(ProjectItemWriter writer) { return std::exchange(installedwriter(), std::move(writer)); }

bool writeprojectitem(char kind, std::int32_t index, OutputSink& sink)
{
    // Works on a copy, so a writer that installs another one while it runs does not replace the
    // object being called.
    const ProjectItemWriter writer = installedwriter();
    // Without a writer the sink is left untouched and false tells the caller that nothing was
    // written. True means only that the writer was called and returned.
    if (!writer) return false;
    writer(kind, index, sink);
    return true;
}
