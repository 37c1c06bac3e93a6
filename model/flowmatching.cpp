#include "model/flowmatching.h"

#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

AdjustNameDialog& adjustnamedialog()
{
    static AdjustNameDialog dialog;
    return dialog;
}

// Without the editors' window: the three actions in a plain choice; Cancel merges and keeps
// the resident name, as closing the window would.
void plainadjustname(AdjustNameFields& fields)
{
    const int answer = ui().choose({"Merge; use resident name", "Merge; use imported name", "Keep imported flow separate"},
                                   "Adjust name of imported flow: " + fields.flow, 1);
    fields.action = answer >= 1 && answer <= 3 ? answer - 1 : 0;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The UUID's bytes as a key; empty for the null UUID.
std::string uuidkey(const Guid& uuid)
{
    std::string bytes(sizeof uuid, '\0');
    std::memcpy(bytes.data(), &uuid, sizeof uuid);
    return bytes.find_first_not_of('\0') == std::string::npos ? std::string() : bytes;
}

// Item numbers under one key, ascending, so the first that passes a test is the first flow.
using Buckets = std::unordered_map<std::string, std::vector<std::int32_t>>;

std::int32_t firstin(const auto& buckets, const auto& key, const auto& test)
{
    const auto found = buckets.find(key);
    if (found == buckets.end()) return 0;
    for (const std::int32_t k : found->second)
        if (test(k)) return k;
    return 0;
}

// The flow of the code that passes the test: of those, the first of the name given, else the first.
// Flows of other names can share a code (Limestone and Calcium carbonate, one CAS number): a flow
// of the project keeps being found as itself, as when a project is appended to itself.
std::int32_t firstofcode(const auto& buckets, const std::string& code, const std::string& name, const auto& list,
                         const auto& test)
{
    const std::int32_t named =
        firstin(buckets, code, [&](std::int32_t k) { return list.items[k - 1].name == name && test(k); });
    return named != 0 ? named : firstin(buckets, code, test);
}

// The one item under the key that passes the test; 0 when none or more than one does.
std::int32_t onlyin(const auto& buckets, const auto& key, const auto& test)
{
    const auto found = buckets.find(key);
    if (found == buckets.end()) return 0;
    std::int32_t only = 0;
    for (const std::int32_t k : found->second) {
        if (!test(k)) continue;
        if (only != 0) return 0;
        only = k;
    }
    return only;
}

void removefrom(Buckets& buckets, const std::string& key, std::int32_t k)
{
    const auto found = buckets.find(key);
    if (found == buckets.end()) return;
    std::vector<std::int32_t>& items = found->second;
    items.erase(std::remove(items.begin(), items.end(), k), items.end());
}

void insertinto(Buckets& buckets, const std::string& key, std::int32_t k)
{
    std::vector<std::int32_t>& items = buckets[key];
    items.insert(std::lower_bound(items.begin(), items.end(), k), k);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string normalisecode(std::string_view code, std::uint8_t flags)
{
    const char first = code.empty() ? ' ' : code.front();
    if ((flags & codeflag::xgivesnokey) && upper(first) == 'X') return {};
    if ((flags & codeflag::hashgivesnokey) && first == '#') return {};
    std::string key;
    key.reserve(code.size());
    for (const char c : code) {
        if ((flags & codeflag::removeblanks) && c == ' ') continue;
        if ((flags & codeflag::removehyphens) && c == '-') continue;
        key += (flags & codeflag::uppercase) ? upper(c) : c;
    }
    return key;
}

bool is_placeholder_code(std::string_view code)
{
    const std::size_t first = code.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    code = code.substr(first, code.find_last_not_of(' ') + 1 - first);
    // A published release writes "NaN" for 2,104 products and "n.a." for 2,511 emissions: taken
    // as codes they made every such product in kg one flow, and "Nickel compounds" "Mercury
    // compounds". "NA" is not among them: it may be sodium.
    static constexpr std::string_view placeholders[] = {"nan", "n.a.", "n/a", "none", "null", "-"};
    return std::any_of(std::begin(placeholders), std::end(placeholders), [code](std::string_view text) {
        return code.size() == text.size() &&
               std::equal(code.begin(), code.end(), text.begin(), [](char a, char b) { return lower(a) == b; });
    });
}

bool usablecode(std::string_view code)
{
    // Blanks alone are no code, however many: two flows never meet over them.
    return code.find_first_not_of(' ') != std::string_view::npos && code.front() != '?' &&
           !is_placeholder_code(code);
}

void setadjustnamedialog(AdjustNameDialog dialog)
{
    adjustnamedialog() = std::move(dialog);
}

std::string importedflowregionname(const Timportedflow& flow)
{
    return flow.region <= 1 ? std::string() : regions->getname(flow.region);
}

std::string importedflowregiontext(const Timportedflow& flow)
{
    std::string text = importedflowregionname(flow);
    if (flow.compartment > 1) {
        if (!text.empty()) text += ", ";
        text += compartments->getname(flow.compartment);
    }
    return text;
}

std::string importedflowfullname(char letter, const Timportedflow& flow)
{
    if (letter != 'E' && letter != 'G') return {};
    const std::string suffix = letter == 'E' ? importedflowregiontext(flow) : importedflowregionname(flow);
    return suffix.empty() ? flow.name : flow.name + "[" + suffix + "]";
}

namespace {

template <class List>
void settleconflict(List& list, char letter, std::uint8_t& choice, std::int32_t& index, const Timportedflow& flow)
{
    int action = 0;
    if (choice != importchoice::ask) {
        action = choice == importchoice::takeimportedname ? 1 : choice == importchoice::keepseparate ? 2 : 0;
    } else {
        AdjustNameFields fields;
        fields.letter = letter;
        fields.resident = index;
        fields.flow = importedflowfullname(letter, flow);
        fields.name = flow.name;
        fields.code = flow.code;
        fields.region = flow.region >= 1 ? regions->getname(flow.region) : std::string();
        fields.unit = units->getname(flow.unit);
        if (letter == 'G')
            fields.kindcompartment = Teconomicflows::getkindtext(flow.kind, true);
        else
            fields.kindcompartment = flow.compartment >= 1 ? compartments->getname(flow.compartment) : std::string();
        fields.id = sourceidtext(flow.sourceid);
        if (adjustnamedialog())
            adjustnamedialog()(fields);
        else
            plainadjustname(fields);
        action = fields.action >= 0 && fields.action <= 2 ? fields.action : 0;
        if (fields.norepeat) choice = static_cast<std::uint8_t>(action + 1);
    }
    // The action applies to the flow the matching found, whatever the dialog showed.
    if (action == 1 && list.isitem(index)) list.item(index).name = flow.name;
    if (action == 2) index = list.count + 1;
}

// The problem report's row of a conflict: the resident item's label and full name, the imported name.
template <class List>
void logconflict(const List& list, std::int32_t index, Tstrvector& labels, Tstrvector& residentnames,
                 Tstrvector& importednames, const std::string& imported)
{
    const auto append = [](Tstrvector& vector, const std::string& text) {
        const std::uint32_t n = vector.length + 1;
        if (n > vector.capacity) vector.setcapacity(std::max<std::uint32_t>(2 * vector.capacity, n));
        vector.setelement(n, text);
    };
    append(labels, list.getlabel(index));
    append(residentnames, list.getfullname(index));
    append(importednames, imported);
}

}  // namespace

void adjustimportedflowname(std::uint8_t& choice, char letter, std::int32_t& index, const Timportedflow& flow)
{
    if (letter == 'G')
        settleconflict(*economicflows, letter, choice, index, flow);
    else if (letter == 'E')
        settleconflict(*environmentalflows, letter, choice, index, flow);
}

void adjustimportedflownamelogged(std::uint8_t& choice, char letter, std::int32_t& index, Tstrvector& labels,
                                  Tstrvector& residentnames, Tstrvector& importednames, const Timportedflow& flow)
{
    if (letter == 'G')
        logconflict(*economicflows, index, labels, residentnames, importednames, flow.name);
    else if (letter == 'E')
        logconflict(*environmentalflows, index, labels, residentnames, importednames, flow.name);
    else if (letter == 'I')
        logconflict(*industries, index, labels, residentnames, importednames, flow.name);
    adjustimportedflowname(choice, letter, index, flow);
}

// ---------------------------------------------------------------------------------------------
// The index of one list: first flow per data-set number and per UUID, and the flows per exact
// code, per exact name and per normalised code (one table per set of flags, made when first
// asked for). Appended flows are taken in as they come; a list that shrank is indexed anew.

namespace {

template <class List>
class FlowIndex {
public:
    explicit FlowIndex(List& list) : m_list(list) {}

    void sync()
    {
        if (m_list.count < m_seen) {
            m_seen = 0;
            m_bynumber.clear();
            m_byuuid.clear();
            m_bycode.clear();
            m_byname.clear();
            m_bykey.clear();
        }
        for (std::int32_t k = m_seen + 1; k <= m_list.count; ++k) take(k);
        m_seen = m_list.count;
    }

    std::int32_t firstbynumber(std::int32_t number) const
    {
        const auto found = m_bynumber.find(number);
        return found == m_bynumber.end() ? 0 : found->second.front();
    }
    // The first flow with the number that passes the test.
    std::int32_t firstbynumber(std::int32_t number, const auto& test) const { return firstin(m_bynumber, number, test); }
    // The one flow with the number that passes the test; 0 when none or more than one does.
    std::int32_t onlybynumber(std::int32_t number, const auto& test) const { return onlyin(m_bynumber, number, test); }

    std::int32_t firstbyuuid(const Guid& uuid) const
    {
        const std::string key = uuidkey(uuid);
        if (key.empty()) return 0;
        const auto found = m_byuuid.find(key);
        return found == m_byuuid.end() ? 0 : found->second;
    }

    const Buckets& bycode() const { return m_bycode; }
    const Buckets& byname() const { return m_byname; }

    const Buckets& bykey(std::uint8_t flags)
    {
        const auto found = m_bykey.find(flags);
        if (found != m_bykey.end()) return found->second;
        Buckets& buckets = m_bykey[flags];
        for (std::int32_t k = 1; k <= m_seen; ++k) addkey(buckets, flags, k);
        return buckets;
    }

    // From now on the flows there are the only ones found; later ones are counted, not indexed.
    void residentonly()
    {
        sync();
        m_limit = m_seen;
    }

    // After flow k was renamed by the matcher.
    void renamed(std::int32_t k, const std::string& oldname)
    {
        if (k > m_seen || k > m_limit) return;   // not indexed: a later sync takes its name as it is
        removefrom(m_byname, oldname, k);
        insertinto(m_byname, m_list.items[k - 1].name, k);
    }

private:
    void addkey(Buckets& buckets, std::uint8_t flags, std::int32_t k)
    {
        // A code that normalises to nothing identifies nothing: it never joins two flows. Nor
        // does a placeholder, whatever an imported code normalises to ("N a N" to "NaN").
        const std::string& code = m_list.items[k - 1].code;
        if (!usablecode(code)) return;
        std::string key = normalisecode(code, flags);
        if (!key.empty()) buckets[std::move(key)].push_back(k);
    }

    void take(std::int32_t k)
    {
        if (k > m_limit) return;
        const auto& record = m_list.items[k - 1];
        const Tsourceid id = sourceidof(record);
        if (id.number != 0) m_bynumber[id.number].push_back(k);
        if (std::string key = uuidkey(id.uuid); !key.empty()) m_byuuid.try_emplace(std::move(key), k);
        m_bycode[record.code].push_back(k);
        m_byname[record.name].push_back(k);
        for (auto& [flags, buckets] : m_bykey) addkey(buckets, flags, k);
    }

    List& m_list;
    std::int32_t m_seen = 0;
    std::int32_t m_limit = std::numeric_limits<std::int32_t>::max();   // the last flow that is found
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_bynumber;   // ascending
    std::unordered_map<std::string, std::int32_t> m_byuuid;
    Buckets m_bycode;
    Buckets m_byname;
    std::unordered_map<std::uint8_t, Buckets> m_bykey;
};

// Settles the name conflict of resident flow e and keeps the index in step with a rename.
template <class List>
void settle(List& list, FlowIndex<List>& index, char letter, std::uint8_t& choice, std::int32_t& e,
            const Timportedflow& described)
{
    const std::string oldname = list.items[e - 1].name;
    settleconflict(list, letter, choice, e, described);
    if (list.isitem(e) && list.items[e - 1].name != oldname) index.renamed(e, oldname);
}

// The same, logged in the problem report first.
template <class List>
void settlelogged(List& list, FlowIndex<List>& index, char letter, std::uint8_t& choice, std::int32_t& e,
                  Tstrvector& labels, Tstrvector& residentnames, Tstrvector& importednames, const Timportedflow& flow)
{
    logconflict(list, e, labels, residentnames, importednames, flow.name);
    settle(list, index, letter, choice, e, flow);
}

// Whether a flow has what a matching row gives: unit and region unless 0, kind unless 2 (either),
// compartment unless 0.
bool alike(const Teconomicflow& f, std::int32_t unit, std::int32_t region, std::uint8_t kind)
{
    return (unit == 0 || f.unit == unit) && (region == 0 || f.region == region) && (kind == 2 || f.kind == kind);
}

bool alike(const Tenvironmentalflow& f, std::int32_t unit, std::int32_t region, std::int32_t compartment)
{
    return (unit == 0 || f.unit == unit) && (region == 0 || f.region == region) &&
           (compartment == 0 || f.compartment == compartment);
}

// Appends a flow at the end of the list; the caller fills it.
template <class List>
std::int32_t appendflow(List& list)
{
    if (list.count == list.capacity) list.growcapacity();
    list.insertitem(list.count + 1);
    return list.count;
}

}  // namespace

struct FlowMatcher<Teconomicflows>::Index : FlowIndex<Teconomicflows> {
    using FlowIndex::FlowIndex;
};
struct FlowMatcher<Tenvironmentalflows>::Index : FlowIndex<Tenvironmentalflows> {
    using FlowIndex::FlowIndex;
};

// --- economic flows

FlowMatcher<Teconomicflows>::FlowMatcher(Teconomicflows& list) : m_list(list), m_index(std::make_unique<Index>(list))
{
}

FlowMatcher<Teconomicflows>::~FlowMatcher() = default;

void FlowMatcher<Teconomicflows>::residentonly() { m_index->residentonly(); }

std::int32_t FlowMatcher<Teconomicflows>::findmatching(std::string_view code, std::int32_t number,
                                                       std::uint8_t flags, std::int32_t unit, std::int32_t region,
                                                       std::uint8_t kind)
{
    m_index->sync();
    // A number names one product in one unit: a flow of it in another unit (or kind) is another
    // flow, whose amounts a row in this one must not join.
    if (number != 0)
        return m_index->firstbynumber(number, [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, 0, kind); });
    if (!usablecode(code)) return 0;
    const std::string key = normalisecode(code, flags);
    if (key.empty()) return 0;
    return firstin(m_index->bykey(flags), key, [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, region, kind); });
}

std::int32_t FlowMatcher<Teconomicflows>::findnamed(const std::string& name, std::int32_t unit, std::int32_t region,
                                                    std::uint8_t kind, std::int32_t klass, bool alone)
{
    m_index->sync();
    const auto fits = [&](std::int32_t k) {
        const Teconomicflow& f = m_list.items[k - 1];
        return alike(f, unit, region, kind) && (klass == 0 || f.klass == klass);
    };
    return alone ? onlyin(m_index->byname(), name, fits) : firstin(m_index->byname(), name, fits);
}

std::int32_t FlowMatcher<Teconomicflows>::find_coded_alone(std::string_view code, std::uint8_t flags,
                                                           std::int32_t unit, std::int32_t region, std::uint8_t kind)
{
    m_index->sync();
    const std::string key = usablecode(code) ? normalisecode(code, flags) : std::string();
    if (key.empty()) return 0;
    return onlyin(m_index->bykey(flags), key, [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, region, kind); });
}

std::vector<std::int32_t> FlowMatcher<Teconomicflows>::namesakes(const std::string& name)
{
    m_index->sync();
    const auto found = m_index->byname().find(name);
    return found == m_index->byname().end() ? std::vector<std::int32_t>{} : found->second;
}

std::int32_t FlowMatcher<Teconomicflows>::find_numbered_alone(std::int32_t number, std::int32_t unit,
                                                              std::uint8_t kind)
{
    m_index->sync();
    if (number == 0) return 0;
    return m_index->onlybynumber(number, [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, 0, kind); });
}

std::int32_t FlowMatcher<Teconomicflows>::findimported(const std::string& name, const std::string& code,
                                                       const Tsourceid& sourceid, std::int32_t unit,
                                                       std::int32_t region, std::uint8_t kind, bool noname)
{
    m_index->sync();
    // One number may name a product in more than one unit (or as a good and as a waste): a
    // flow of another unit or kind is another flow, whose amounts this one's must not join.
    const auto sameunit = [&](std::int32_t k) {
        const Teconomicflow& f = m_list.items[k - 1];
        return f.unit == unit && (kind == 2 || f.kind == kind);
    };
    if (sourceid.number != 0)
        if (const std::int32_t k = m_index->firstbynumber(sourceid.number, sameunit)) return k;
    if (const std::int32_t k = m_index->firstbyuuid(sourceid.uuid)) return k;
    if (noname) return 0;
    const auto same = [&](std::int32_t k) {
        return sameunit(k) && (region == 0 || m_list.items[k - 1].region == region);
    };
    // A coded flow is found by its code (under any name), so that a coded flow appended twice is
    // not doubled; a placeholder says the flow has none, and it is found by its name.
    if (!code.empty() && !is_placeholder_code(code))
        return usablecode(code) ? firstofcode(m_index->bycode(), code, name, m_list, same) : 0;
    return firstin(m_index->byname(), name, same);
}

std::int32_t FlowMatcher<Teconomicflows>::findduplicate(const std::string& code, std::int32_t region,
                                                        std::int32_t start)
{
    m_index->sync();
    if (!usablecode(code)) return 0;
    return firstin(m_index->bycode(), code,
                   [&](std::int32_t k) { return k > start && m_list.items[k - 1].region == region; });
}

std::int32_t FlowMatcher<Teconomicflows>::findoraddimported(const Timportedflow& flow, std::uint8_t& choice,
                                                            bool noname)
{
    std::int32_t e = findimported(flow.name, flow.code, flow.sourceid, flow.unit, flow.region, flow.kind, noname);
    // Found by its code with no source id on either side, a flow of another name may be another
    // flow that shares the code: the user settles it as for a flow found by its source id.
    const auto sameorigin = [&flow](const Tsourceid& resident) {
        return samesourceid(resident, flow.sourceid) || (resident.kind == 0 && flow.sourceid.kind == 0);
    };
    if (e != 0 && sameorigin(sourceidof(m_list.items[e - 1])) && m_list.items[e - 1].name != flow.name) {
        Timportedflow described = flow;
        described.compartment = 0;
        settle(m_list, *m_index, 'G', choice, e, described);
    }
    if (m_list.isitem(e)) return e;
    const std::int32_t k = appendflow(m_list);
    Teconomicflow& added = m_list.items[k - 1];
    added.name = flow.name;
    added.code = flow.code;
    setsourceid(added, flow.sourceid);
    added.kind = flow.kind == 1 ? 1 : 0;
    added.unit = flow.unit;
    added.klass = flow.klass;
    added.region = flow.region;
    added.price = flow.price;
    added.infra = flow.infra ? 1 : 0;
    m_index->sync();
    return k;
}

void FlowMatcher<Teconomicflows>::adjustnamelogged(std::uint8_t& choice, std::int32_t& index, Tstrvector& labels,
                                                   Tstrvector& residentnames, Tstrvector& importednames,
                                                   const Timportedflow& flow)
{
    m_index->sync();
    settlelogged(m_list, *m_index, 'G', choice, index, labels, residentnames, importednames, flow);
}

// --- environmental flows

FlowMatcher<Tenvironmentalflows>::FlowMatcher(Tenvironmentalflows& list)
    : m_list(list), m_index(std::make_unique<Index>(list))
{
}

FlowMatcher<Tenvironmentalflows>::~FlowMatcher() = default;

void FlowMatcher<Tenvironmentalflows>::residentonly() { m_index->residentonly(); }

std::int32_t FlowMatcher<Tenvironmentalflows>::findmatching(std::string_view code, std::int32_t number,
                                                            std::uint8_t flags, std::int32_t unit,
                                                            std::int32_t region, std::int32_t compartment)
{
    m_index->sync();
    // A factor per kg on a flow of that number in g would be wrong by a thousand.
    if (number != 0)
        return m_index->firstbynumber(
            number, [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, 0, compartment); });
    if (!usablecode(code)) return 0;
    const std::string key = normalisecode(code, flags);
    if (key.empty()) return 0;
    return firstin(m_index->bykey(flags), key,
                   [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, region, compartment); });
}

std::int32_t FlowMatcher<Tenvironmentalflows>::findnamed(const std::string& name, std::int32_t unit,
                                                         std::int32_t region, std::int32_t compartment, bool alone)
{
    m_index->sync();
    const auto fits = [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, region, compartment); };
    return alone ? onlyin(m_index->byname(), name, fits) : firstin(m_index->byname(), name, fits);
}

std::int32_t FlowMatcher<Tenvironmentalflows>::find_coded_alone(std::string_view code, std::uint8_t flags,
                                                                std::int32_t unit, std::int32_t region,
                                                                std::int32_t compartment)
{
    m_index->sync();
    const std::string key = usablecode(code) ? normalisecode(code, flags) : std::string();
    if (key.empty()) return 0;
    return onlyin(m_index->bykey(flags), key,
                  [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, region, compartment); });
}

std::int32_t FlowMatcher<Tenvironmentalflows>::find_numbered_alone(std::int32_t number, std::int32_t unit,
                                                                   std::int32_t compartment)
{
    m_index->sync();
    if (number == 0) return 0;
    return m_index->onlybynumber(number,
                                 [&](std::int32_t k) { return alike(m_list.items[k - 1], unit, 0, compartment); });
}

std::vector<std::int32_t> FlowMatcher<Tenvironmentalflows>::namesakes(const std::string& name)
{
    m_index->sync();
    const auto found = m_index->byname().find(name);
    return found == m_index->byname().end() ? std::vector<std::int32_t>{} : found->second;
}

std::int32_t FlowMatcher<Tenvironmentalflows>::findimported(const std::string& name, const std::string& code,
                                                            const Tsourceid& sourceid, std::int32_t unit,
                                                            std::int32_t region, std::int32_t compartment,
                                                            bool noname)
{
    m_index->sync();
    if (sourceid.number != 0)
        if (const std::int32_t k = m_index->firstbynumber(
                sourceid.number, [&](std::int32_t k) { return m_list.items[k - 1].unit == unit; }))
            return k;
    if (const std::int32_t k = m_index->firstbyuuid(sourceid.uuid)) return k;
    // A placeholder says the flow has no code: it is found by its name, as one with an empty code.
    const bool coded = !code.empty() && !is_placeholder_code(code);
    if (noname || (coded && !usablecode(code))) return 0;
    const auto same = [&](std::int32_t k) {
        const Tenvironmentalflow& f = m_list.items[k - 1];
        return f.unit == unit && f.region == region && f.compartment == compartment;
    };
    return coded ? firstofcode(m_index->bycode(), code, name, m_list, same) : firstin(m_index->byname(), name, same);
}

std::int32_t FlowMatcher<Tenvironmentalflows>::findduplicate(const std::string& code, std::int32_t compartment,
                                                             std::int32_t region, std::int32_t start)
{
    m_index->sync();
    if (!usablecode(code)) return 0;
    return firstin(m_index->bycode(), code, [&](std::int32_t k) {
        const Tenvironmentalflow& f = m_list.items[k - 1];
        return k > start && f.compartment == compartment && f.region == region;
    });
}

std::int32_t FlowMatcher<Tenvironmentalflows>::findoraddimported(const Timportedflow& flow, std::uint8_t& choice,
                                                                 bool noname)
{
    std::int32_t e =
        findimported(flow.name, flow.code, flow.sourceid, flow.unit, flow.region, flow.compartment, noname);
    if (e != 0 && m_list.items[e - 1].name != flow.name) {
        Timportedflow described = flow;
        described.kind = 2;
        settle(m_list, *m_index, 'E', choice, e, described);
    }
    if (m_list.isitem(e)) return e;
    const std::int32_t k = appendflow(m_list);
    Tenvironmentalflow& added = m_list.items[k - 1];
    added.name = flow.name;
    added.code = flow.code;
    setsourceid(added, flow.sourceid);
    added.unit = flow.unit;
    added.compartment = flow.compartment;
    added.region = flow.region;
    m_index->sync();
    return k;
}

void FlowMatcher<Tenvironmentalflows>::adjustname(std::uint8_t& choice, std::int32_t& index, const Timportedflow& flow)
{
    m_index->sync();
    settle(m_list, *m_index, 'E', choice, index, flow);
}

void FlowMatcher<Tenvironmentalflows>::adjustnamelogged(std::uint8_t& choice, std::int32_t& index, Tstrvector& labels,
                                                        Tstrvector& residentnames, Tstrvector& importednames,
                                                        const Timportedflow& flow)
{
    m_index->sync();
    settlelogged(m_list, *m_index, 'E', choice, index, labels, residentnames, importednames, flow);
}

// --- one look-up

std::int32_t findmatching(Teconomicflows& list, std::string_view code, std::int32_t number, std::uint8_t flags,
                          std::int32_t unit, std::int32_t region, std::uint8_t kind)
{
    return EconomicFlowMatcher(list).findmatching(code, number, flags, unit, region, kind);
}

std::int32_t findmatching(Tenvironmentalflows& list, std::string_view code, std::int32_t number,
                          std::uint8_t flags, std::int32_t unit, std::int32_t region, std::int32_t compartment)
{
    return EnvironmentalFlowMatcher(list).findmatching(code, number, flags, unit, region, compartment);
}

std::int32_t findduplicate(Teconomicflows& list, const std::string& code, std::int32_t region, std::int32_t start)
{
    return EconomicFlowMatcher(list).findduplicate(code, region, start);
}

std::int32_t findduplicate(Tenvironmentalflows& list, const std::string& code, std::int32_t compartment,
                           std::int32_t region, std::int32_t start)
{
    return EnvironmentalFlowMatcher(list).findduplicate(code, compartment, region, start);
}

std::int32_t findoraddimported(Teconomicflows& list, const Timportedflow& flow, std::uint8_t& choice, bool noname)
{
    return EconomicFlowMatcher(list).findoraddimported(flow, choice, noname);
}

std::int32_t findoraddimported(Tenvironmentalflows& list, const Timportedflow& flow, std::uint8_t& choice,
                               bool noname)
{
    return EnvironmentalFlowMatcher(list).findoraddimported(flow, choice, noname);
}
