/*
 * Reads the XML data sets of an ELCD folder (processes, flows, flow properties, unit groups,
 * locations and categories) into the project's lists. Each reader loads a document into an
 * XmlElement tree, checks its root element and picks values through null-tolerant look-ups.
 * References between files are resolved by ElcdFolder, which stays below the folder named on the
 * page, and a flow's unit is found by following flow, flow property and unit group files in turn.
 * One ElcdState per run keeps what was resolved, read and reported, so repeated references cost
 * one look-up and give one message. A failure in the document asked for is thrown to the caller,
 * while one in a document it refers to is noted and the run goes on. Flows can be taken out of the
 * lists again during a run, so remembered labels are tested before they are reused.
 */
#include "exchange/ilcd.h"

#include "exchange/detail/ilcdstate.h"
#include "exchange/detail/importhelpers.h"
#include "exchange/importfiles.h"
#include "exchange/importrun.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <tuple>
#include <type_traits>

namespace fs = std::filesystem;

namespace ilcd {

namespace {

// Folds the ASCII letters alone and ignores the locale; the bytes of other UTF-8 characters pass
// unchanged, so names differing in the case of an accented letter stay different.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowercase(std::string_view s)
{
    std::string t(s);
    for (char& c : t) c = lower(c);
    return t;
}

// The size is tested first because substr with a start before the beginning would wrap around. The
// comparison ignores case, so "A.XML" counts too.
bool endswithxml(std::string_view name) { return name.size() >= 4 && lowercase(name.substr(name.size() - 4)) == ".xml"; }

// The GUID a file name begins with ("<uuid>.xml", "<uuid>_02.01.000.xml"); empty for none.
std::string nameuuid(std::string_view name)
{
    if (endswithxml(name)) name.remove_suffix(4);
    // A longer name counts only when an underscore follows the 36 characters, as before a version;
    // "<uuid>-copy.xml" is thus treated as a name without a UUID.
    if (name.size() < 36 || (name.size() > 36 && name[36] != '_')) return {};
    try {
        // Parsed and written out again so that each spelling of a UUID gives the same key; the
        // look-ups in byuuid use the text of guidtostr as well.
        return guidtostr(strtoguid(std::string(name.substr(0, 36))));
    } catch (const EConvertError&) {
        return {};
    }
}

// The key is the raw bytes, zeros included, so it is a map key and not printable text. The null
// GUID gives an empty key, which callers take as "do not remember", so data sets without a UUID
// never share an entry.
std::string guidkey(const Guid& uuid)
{
    return isnullguid(uuid) ? std::string() : std::string(reinterpret_cast<const char*>(uuid.bytes), sizeof uuid.bytes);
}

// Works on the text of the path alone, without touching the disk: "elcd/flows/../flows/a.xml"
// becomes "elcd/flows/a.xml". An empty path stays empty. The caches of files read are keyed by
// this form.
std::string normalkey(const std::string& path) { return fs::path(path).lexically_normal().string(); }

std::string filenameonly(const std::string& path) { return fs::path(path).filename().string(); }

// Without a line end find gives npos and the whole text is returned.
std::string firstline(const std::string& text) { return text.substr(0, text.find('\n')); }

// Whether `path` lies below `folder`, both resolved.
bool inside(const fs::path& folder, const fs::path& path)
{
    // Compares whole path components, not characters: for the folder /data/elcd the path
    // /data/elcd2/a.xml differs at "elcd2", so end stops short of the folder's end and the result
    // is false. The folder itself is not inside either, since at has then reached the end of the
    // path.
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end() && at != path.end();
}

bool plainname(std::string_view name)
{
    // The view is given its length of 2 because the second character is a NUL, which would
    // otherwise end the literal. Separators are not tested here; plainuri has already split at
    // them.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view(":\0", 2)) == std::string_view::npos;
}

// The UUID written near the top of a data set whose file name does not carry it.
std::string filedatasetuuid(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer sets the stream's fail state, so the number of bytes read
    // decides and not the state. A file that cannot be opened leaves 0 bytes and so gives no UUID.
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // Searching without the opening bracket finds the tag with any namespace prefix, such as
    // "<common:UUID>". The 5 added below is the length of this text.
    const std::size_t tag = head.find("UUID>");
    if (tag == std::string::npos) return {};
    const std::size_t end = head.find('<', tag);
    try {
        return guidtostr(strtoguid(std::string(trimmed(head.substr(tag + 5, end - tag - 5)))));
    } catch (const EConvertError&) {
        return {};
    }
}

}  // namespace

// --- element look-up

bool named(const XmlElement& e, std::string_view names)
{
    // Walks the alternatives between the bars and compares whole names: for "category|class" the
    // first round tests "category", the bar is at 8, and the second round tests "class" from 9.
    for (std::size_t from = 0;;) {
        const std::size_t bar = names.find('|', from);
        if (e.name == names.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from)) return true;
        if (bar == std::string_view::npos) return false;
        from = bar + 1;
    }
}

// The first match in document order wins, whatever the order of the names. Null in gives null out,
// which lets calls be nested without a test at each level.
const XmlElement* child(const XmlElement* e, std::string_view names)
{
    if (e == nullptr) return nullptr;
    for (const XmlElement& c : e->children)
        if (named(c, names)) return &c;
    return nullptr;
}

// A step that is not found makes e null and the remaining steps keep it null. The result points
// into the tree, so the root must outlive it.
const XmlElement* find(const XmlElement* e, std::initializer_list<std::string_view> path)
{
    for (const std::string_view step : path) e = child(e, step);
    return e;
}

// A null element gives an empty list, so callers can loop over the result without a test. The
// pointers are valid as long as the tree is neither changed nor destroyed.
std::vector<const XmlElement*> children(const XmlElement* e, std::string_view names)
{
    std::vector<const XmlElement*> found;
    if (e != nullptr)
        for (const XmlElement& c : e->children)
            if (named(c, names)) found.push_back(&c);
    return found;
}

std::string text(const XmlElement* e) { return e == nullptr ? std::string() : std::string(trimmed(e->text)); }

std::string trimmedtext(const XmlElement* e) { return text(e); }

std::string attribute(const XmlElement* e, std::string_view name)
{
    return e == nullptr ? std::string() : std::string(trimmed(e->value(name)));
}

std::pair<std::string, std::string> categories(const XmlElement* datasetinformation)
{
    const XmlElement* information = child(datasetinformation, "categoryInformation|classificationInformation");
    std::vector<const XmlElement*> entries = children(information, "category|class");
    // 1.1 holds them in a classification (or an elementary-flow categorisation); the first counts.
    if (entries.empty()) entries = children(child(information, "classification|elementaryFlowCategorization"), "category|class");
    // The levels are taken by their position in the document; a level that is not there becomes an
    // empty string.
    return {entries.size() > 0 ? trimmedtext(entries[0]) : std::string(),
            entries.size() > 1 ? trimmedtext(entries[1]) : std::string()};
}

// Joins two category levels with an underscore: "Energy" and "Electricity" give
// "Energy_Electricity". When one level is empty the other stands alone, without a stray
// underscore.
std::string fullname(const std::string& level0, const std::string& level1)
{
    if (level0.empty()) return level1;
    return level1.empty() ? level0 : level0 + "_" + level1;
}

// Turns a conversion error into EImportFailed with the file's name, so that a data set whose UUID
// cannot be read is refused as a whole. readflow calls this before it changes any list.
Guid datasetuuid(const std::string& text, const std::string& filename)
{
    try {
        return strtoguid(text);
    } catch (const EConvertError& e) {
        throw EImportFailed(importfailuretext(std::string(e.what()) + " (UUID of the data set)", filename, 0));
    }
}

// --- the ELCD folder

struct ElcdFolder::Listing {
    // Names that differ in case alone share one key, and the first one listed keeps it.
    std::unordered_map<std::string, fs::path> byname;                // lower-case file name
    // Keyed by the text of guidtostr. The order matters: the last path of a vector is taken as the
    // latest version, so whoever adds to a vector must sort it again.
    std::unordered_map<std::string, std::vector<fs::path>> byuuid;   // the versions, sorted by name
    std::vector<fs::path> unnamed;                                   // names without a UUID
    // Set once the files in unnamed have been opened for their UUIDs, which is put off until a
    // reference cannot be found by file names.
    bool unnamedread = false;
};

ElcdFolder::ElcdFolder(const fs::path& root) : m_root(root)
{
    std::error_code error;
    if (!root.empty() && fs::is_directory(root, error)) {
        fs::path real = fs::weakly_canonical(root, error);
        // A trailing separator would leave an empty last component, which inside() could not match
        // against a file's path, so the parent path is taken then. When the root is empty or no
        // directory, m_realroot stays empty and nothing resolves.
        if (!error) m_realroot = real.has_filename() ? real : real.parent_path();
    }
}

// Defined here, where Listing is a complete type, because destroying the unique_ptr members needs
// that.
ElcdFolder::~ElcdFolder() = default;

ElcdFolder::Listing* ElcdFolder::listing(std::string_view folder)
{
    if (m_realroot.empty() || !plainname(folder)) return nullptr;
    // The key is folded, so "Flows" and "flows" share one listing. A folder without files gets an
    // empty listing that is kept too, and the disk is scanned once per folder.
    std::unique_ptr<Listing>& slot = m_listings[lowercase(folder)];
    if (slot) return slot.get();
    slot = std::make_unique<Listing>();
    for (const std::string& file : listfiles(findignorecase(m_root.string(), std::string(folder)).string(), ".xml")) {
        const fs::path path(file);
        const std::string name = path.filename().string();
        slot->byname.try_emplace(lowercase(name), path);
        if (const std::string key = nameuuid(name); !key.empty())
            slot->byuuid[key].push_back(path);
        else
            slot->unnamed.push_back(path);
    }
    return slot.get();
}

// Applied to each candidate before resolvefresh hands it out, not when the folder is listed, so a
// file that has gone or grown beyond ilcdmaxbytes since then is passed over.
bool ElcdFolder::acceptable(const fs::path& file) const
{
    std::error_code error;
    if (!fs::is_regular_file(file, error) || error) return false;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > ilcdmaxbytes) return false;
    // A link inside the folder must not lead out of it.
    const fs::path real = fs::weakly_canonical(file, error);
    return !error && inside(m_realroot, real);
}

// Accepts just the form "../folder/file", with either kind of slash. "../flows/a.xml" gives
// "flows" and "a.xml"; "../../flows/a.xml" has four steps and "flows/a.xml" two, so both give
// nullopt. A doubled slash makes an empty step and fails the count as well.
std::optional<std::pair<std::string, std::string>> plainuri(std::string_view uri)
{
    std::vector<std::string_view> steps;
    for (std::size_t from = 0;;) {
        const std::size_t separator = uri.find_first_of("/\\", from);
        steps.push_back(uri.substr(from, separator == std::string_view::npos ? std::string_view::npos : separator - from));
        if (separator == std::string_view::npos) break;
        from = separator + 1;
    }
    if (steps.size() != 3 || steps[0] != ".." || !plainname(steps[1]) || !plainname(steps[2])) return std::nullopt;
    return std::pair{std::string(steps[1]), std::string(steps[2])};
}

std::string ElcdFolder::resolve(const Treference2& reference, std::string_view folder)
{
    if (m_realroot.empty()) return {};
    // The memo key is the folder, the uri and the UUID, divided by NULs so that different parts
    // cannot run together into the same key. The UUID bytes may hold NULs themselves but stand
    // last.
    std::string memo(folder);
    memo += '\0';
    memo += trimmed(reference.uri);
    memo += '\0';
    memo += guidkey(reference.refObjectId);
    if (const auto found = m_resolved.find(memo); found != m_resolved.end()) return found->second;
    // Worked out before the memo is touched, because resolvefresh may clear m_resolved on the way.
    // An empty result is remembered too, so a reference that leads nowhere is not searched for
    // again.
    std::string file = resolvefresh(reference, folder);
    m_resolved.emplace(std::move(memo), file);
    return file;
}

// Goes from the most exact match to the loosest: the file the uri names, another version of that
// file, then the refObjectId in the uri's folder and in the given one. Within a folder, files
// named by UUID are tried before the others are opened. Each candidate must pass acceptable(), and
// an empty string means that none did.
std::string ElcdFolder::resolvefresh(const Treference2& reference, std::string_view folder)
{
    const auto take = [this](const fs::path* file) { return file != nullptr && acceptable(*file); };
    const auto latest = [](Listing* l, const std::string& key) -> const fs::path* {
        if (l == nullptr || key.empty()) return nullptr;
        const auto found = l->byuuid.find(key);
        // back() is defined because a vector in byuuid is created by its first push_back. Versions
        // compare as text, so "_02.00.000" comes after "_01.00.000".
        return found == l->byuuid.end() ? nullptr : &found->second.back();
    };
    const std::optional<std::pair<std::string, std::string>> uri = plainuri(trimmed(reference.uri));
    if (uri) {
        Listing* l = listing(uri->first);
        if (l != nullptr) {
            const std::string name = lowercase(uri->second);
            // A uri may leave out the extension, so the name is tried as it stands and with
            // ".xml". When it already has the extension the second candidate is empty and matches
            // no file.
            for (const std::string& candidate : {name, endswithxml(name) ? std::string() : name + ".xml"}) {
                const auto found = l->byname.find(candidate);
                if (found != l->byname.end() && take(&found->second)) return found->second.string();
            }
            // Another version of the data set the uri names.
            if (const fs::path* file = latest(l, nameuuid(uri->second)); take(file)) return file->string();
        }
    }
    if (isnullguid(reference.refObjectId)) return {};
    const std::string key = guidtostr(reference.refObjectId);
    // Without a usable uri the first entry is empty and listing() answers nullptr. When both
    // entries name the same folder, the second round repeats cheap map look-ups only, since
    // unnamedread is set by then.
    for (const std::string_view where : {uri ? std::string_view(uri->first) : std::string_view(), folder}) {
        Listing* l = listing(where);
        if (l == nullptr) continue;
        if (const fs::path* file = latest(l, key); take(file)) return file->string();
        if (!l->unnamedread) {
            // Files named otherwise are looked into once, for their UUIDs.
            l->unnamedread = true;
            // Opening the other files can supply UUIDs that earlier searches did not find, so the
            // remembered results, misses among them, are dropped.
            m_resolved.clear();
            for (const fs::path& file : l->unnamed)
                if (const std::string inner = filedatasetuuid(file); !inner.empty()) l->byuuid[inner].push_back(file);
            // The paths just added stand at the ends of their vectors; without sorting, latest()
            // would take one of them whatever its version.
            for (auto& [k, files] : l->byuuid) std::sort(files.begin(), files.end());
            if (const fs::path* file = latest(l, key); take(file)) return file->string();
        }
    }
    return {};
}

// --- the run

MetaUuids::MetaUuids() : m_entries(16)
{
    for (std::int32_t k = 1; k <= economicflows->count; ++k) {
        const Teconomicflow& f = economicflows->items[k - 1];
        if (f.metaformat == metaformat_elcd && f.metainformation2) add('G', k, f.metainformation2->UUID);
    }
    for (std::int32_t k = 1; k <= environmentalflows->count; ++k) {
        const Tenvironmentalflow& f = environmentalflows->items[k - 1];
        if (f.metaformat == metaformat_elcd && f.metainformation2) add('E', k, f.metainformation2->UUID);
    }
}

// Returns the entry holding uuid or, where there is none, the free entry it belongs in. A null
// GUID marks a free entry, so callers must sort out null UUIDs beforehand.
std::size_t MetaUuids::slot(const Guid& uuid) const noexcept
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    // Copied because the byte array need not be aligned for 64-bit access.
    std::memcpy(&high, uuid.bytes, sizeof high);
    std::memcpy(&low, uuid.bytes + sizeof high, sizeof low);
    // UUIDs made by counting differ in a few bytes only: every bit is mixed into the low bits
    // that choose the slot.
    std::uint64_t h = high * 0x9E3779B97F4A7C15ULL ^ low;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    const std::size_t mask = m_entries.size() - 1;
    const Guid free{};
    // Collisions move on to the next entry and wrap around: with 16 entries the mask is 15 and
    // entry 15 is followed by entry 0. The loop ends because add() leaves at least half of the
    // entries free.
    std::size_t s = h & mask;
    while (!(m_entries[s].uuid == uuid) && !(m_entries[s].uuid == free)) s = (s + 1) & mask;
    return s;
}

void MetaUuids::add(char letter, std::int32_t k, const Guid& uuid)
{
    if (isnullguid(uuid)) return;
    std::size_t s = slot(uuid);
    if (isnullguid(m_entries[s].uuid)) {
        // Keeps the table at most half full: with 16 entries the eighth UUID still fits (2 * 8 =
        // 16), and the ninth (18) doubles the table to 32.
        if (2 * (m_used + 1) > m_entries.size()) {
            std::vector<Entry> old(m_entries.size() * 2);
            old.swap(m_entries);
            // After the swap old holds the former entries and m_entries is empty; each one is
            // placed anew, since its slot depends on the size of the table.
            for (const Entry& e : old)
                if (!isnullguid(e.uuid)) m_entries[slot(e.uuid)] = e;
            // The slot found above belonged to the smaller table.
            s = slot(uuid);
        }
        m_entries[s].uuid = uuid;
        ++m_used;
    }
    // Each letter other than 'E' counts as economic, so goods and wastes share the field. Zero
    // means that no flow is recorded, as list numbers start at 1.
    std::int32_t& first = letter == 'E' ? m_entries[s].environmental : m_entries[s].economic;
    if (first == 0 || k < first) first = k;   // the first in list order counts
}

Titemlabel MetaUuids::find(const Guid& uuid) const
{
    if (isnullguid(uuid)) return {};
    const Entry& e = m_entries[slot(uuid)];
    if (isnullguid(e.uuid)) return {};
    // An entry is taken only while its flow still carries the record (a failed file may have
    // taken flows out again).
    const auto carries = [&uuid](const auto& list, std::int32_t k) {
        if (k < 1 || k > list.count) return false;
        const auto& f = list.items[k - 1];
        return f.metaformat == metaformat_elcd && f.metainformation2 && f.metainformation2->UUID == uuid;
    };
    // Economic flows are tried before environmental ones when both carry the UUID. Whether the
    // label is 'W' or 'G' is read from the flow now, not from what was recorded.
    if (carries(*economicflows, e.economic))
        return {economicflows->items[e.economic - 1].kind != 0 ? 'W' : 'G', e.economic, ' '};
    if (carries(*environmentalflows, e.environmental)) return {'E', e.environmental, ' '};
    return {};
}

ElcdState::ElcdState(ImportRun& importrun)
    : run(importrun), economic(*economicflows), environmental(*environmentalflows)
{
}

ElcdFolder& ElcdState::folder()
{
    // Without an ELCD folder nothing resolves: references never reach beyond the folder named.
    if (!m_folder) {
        const std::string& path = run.options().elcd.path;
        // Made at the first use and kept for the run. An empty path gives a folder whose resolve()
        // returns empty for each reference, so callers need no case of their own.
        m_folder = std::make_unique<ElcdFolder>(path.empty() ? fs::path() : importfolder(path));
    }
    return *m_folder;
}

// Returns the normalized path, ready as a key for the caches, or an empty string after the miss
// has been noted. Flow references go through folder().resolve() instead, because their misses are
// tallied per exchange.
std::string ElcdState::resolve(const Treference2& reference, std::string_view folder, const std::string& from)
{
    std::string file = this->folder().resolve(reference, folder);
    if (!file.empty()) return normalkey(file);
    missing(reference, folder, from);
    return {};
}

namespace {

// What a reference names: its uri, else its UUID.
std::string referencetarget(const Treference2& reference)
{
    const std::string uri(trimmed(reference.uri));
    return !uri.empty() ? uri : "with the UUID " + guidtostr(reference.refObjectId);
}

// Where a referenced file was looked for: the folder the uri names and `folder`, below the ELCD
// folder of the page.
std::string lookedfor(const std::string& elcdpath, const Treference2& reference, std::string_view folder)
{
    if (elcdpath.empty()) return "no ELCD folder is given on the page (\"&Path\")";
    const fs::path root = importfolder(elcdpath);
    std::vector<std::string> places;
    if (const auto uri = plainuri(trimmed(reference.uri))) places.push_back((root / uri->first).string());
    // The second place is added only when it differs from the first, so the message does not name
    // one folder twice; there are never more than two.
    if (const std::string place = (root / std::string(folder)).string();
        std::find(places.begin(), places.end(), place) == places.end())
        places.push_back(place);
    std::string text = "looked for in " + places.front();
    if (places.size() > 1) text += " and " + places.back();
    return text;
}

}  // namespace

void ElcdState::missing(const Treference2& reference, std::string_view folder, const std::string& from)
{
    if (trimmed(reference.uri).empty() && isnullguid(reference.refObjectId)) return;   // refers to nothing
    const std::string target = referencetarget(reference);
    // insert() tells whether the target is new, so a target many files refer to gives one note,
    // which names the first file that did.
    if (reported.insert(target).second)
        run.note("Can not open file " + target + " (referred to by " + filenameonly(from) + "), " +
                 lookedfor(run.options().elcd.path, reference, folder));
}

void ElcdState::missing_flow(const Treference2& reference, const std::string& from)
{
    // A reference that names nothing the process reader names itself.
    if (trimmed(reference.uri).empty() && isnullguid(reference.refObjectId)) return;
    static const std::string tally = "Exchanges left out, the flow data set they name not found";
    const std::string target = referencetarget(reference);
    // The first miss of a target passes the details, the later ones just the heading, so the tally
    // counts each exchange left out while the details appear once per target.
    if (reported.insert(target).second)
        run.tally(tally, target + " (named by " + filenameonly(from) + "), " +
                             lookedfor(run.options().elcd.path, reference, "flows"));
    else
        run.tally(tally);
}

void ElcdState::unreadable(const std::string& file, const std::string& why)
{
    // Shares the set with the missing references. A file is noted once, with the first reason met,
    // even when several data sets lead to it.
    if (reported.insert(file).second) run.note("Can not read file " + file + ": " + why);
}

// The state is created at the first call and lives with the run, which it refers to. The cast
// relies on nothing but an ElcdState being put into readerstate(); the shared_ptr<void> still
// destroys the object as the type it was made with.
ElcdState& elcdstate(ImportRun& run)
{
    std::shared_ptr<void>& state = run.readerstate();
    if (!state) state = std::make_shared<ElcdState>(run);
    return *static_cast<ElcdState*>(state.get());
}

XmlElement parsedocument(std::string_view text, const std::string& filename)
{
    try {
        return parsexmldocument(text);
    } catch (const EXmlMalformed& e) {
        throw EImportFailed(importfailuretext(e.what(), filename, 0));
    }
}

XmlElement loaddocument(const std::string& filename)
{
    std::error_code error;
    // An error in asking for the size is not reported here; the open below then decides whether
    // the file can be read.
    if (const std::uintmax_t size = fs::file_size(filename, error); !error && size > ilcdmaxbytes)
        throw EImportFailed(importfailuretext("The file is larger than 256 MB and is not read", filename, 0));
    // Pulled in pieces: the tree of the data set is held, not the file's text beside it.
    auto file = std::make_shared<TextFileStream>();
    if (!file->open(filename)) throw ECannotOpenImport();
    const BusyCursor busy;
    try {
        // The callback holds its own share of the stream, so the stream stays open while the
        // reader pulls from it. Only malformed XML is turned into EImportFailed; other exceptions
        // pass through to the caller.
        return XmlPullReader([file](char* into, std::size_t size) { return file->read(into, size); }).document();
    } catch (const EXmlMalformed& e) {
        throw EImportFailed(importfailuretext(e.what(), filename, 0));
    }
}

// For documents another one refers to: each of the three failures becomes a note and nullopt, so
// one bad reference does not end the import of the data set that holds it. The consequence is
// appended to the reason to tell the user what follows from it.
std::optional<XmlElement> loadreferenced(ElcdState& state, const std::string& filename, std::string_view consequence)
{
    try {
        return loaddocument(filename);
    } catch (const ECannotOpenImport& e) {
        state.unreadable(filename, e.what() + std::string(consequence));
    } catch (const ECannotReadImport& e) {
        state.unreadable(filename, e.reason + std::string(consequence));
    } catch (const EImportFailed& e) {
        // Only the first line is kept, since the note already names the file.
        state.unreadable(filename, firstline(e.what()) + std::string(consequence));
    }
    return std::nullopt;
}

// A note and no exception: a file of another kind is skipped and the run goes on with the next.
void wrongroot(ImportRun& run, const XmlElement& root, const std::string& filename)
{
    run.note("Not read, its root element <" + root.name + "> is not the one expected: " + filename);
}

void showcounts(ImportRun& run)
{
    ReadingProgress* reading = run.reading();
    // A run without a progress display has nothing to update.
    if (reading == nullptr) return;
    for (const CountLabel label : {CountLabel::regions, CountLabel::stages, CountLabel::compartments, CountLabel::classes,
                                   CountLabel::units, CountLabel::environmentalflows, CountLabel::economicflows,
                                   CountLabel::processes})
        reading->updatecount(label);
}

// --- unit groups and flow properties

namespace {

// A unit group's reference unit (none when no unit has the reference's ID) and its units with
// their mean values; a mean value that is no number is left out.
UnitGroup readunitgroup(const XmlElement& root)
{
    UnitGroup group;
    const std::string id = trimmedtext(find(&root, {"unitGroupInformation", "quantitativeReference", "referenceToReferenceUnit"}));
    for (const XmlElement* unit : children(child(&root, "units"), "unit")) {
        std::string name = trimmedtext(child(unit, "name"));
        // Without the test for an empty ID, a unit lacking the attribute would match a group that
        // names no reference. The name is copied here because it may be moved away just below, and
        // a unit whose mean value is no number can still be the reference.
        if (!id.empty() && !group.reference && trimmed(unit->value("dataSetInternalID")) == id) group.reference = name;
        if (const std::optional<float> mean = parse_num(trimmedtext(child(unit, "meanValue")), '.'))
            group.units.emplace_back(std::move(name), *mean);
    }
    return group;
}

// Returns 0 when no name is known, which callers take as "no unit"; otherwise the number of the
// unit in the list, where it is added if needed.
std::int32_t addunit(ImportRun& run, const std::optional<std::string>& name)
{
    if (!name) return 0;
    const std::int32_t unit = findorhyphen(units, *name);
    showcounts(run);
    return unit;
}

// A referenced unit group file, each file read once; nullptr when it cannot be read.
const UnitGroup* unitgroupfile(ElcdState& state, const std::string& file)
{
    if (const auto found = state.unitgroups.find(file); found != state.unitgroups.end()) return &found->second;
    UnitGroup group;
    if (const std::optional<XmlElement> root = loadreferenced(state, file)) {
        if (named(*root, "unitGroupDataSet"))
            group = readunitgroup(*root);
        else
            state.unreadable(file, "no unit group data set");
    }
    // A file that failed is stored as an empty group, so it is neither opened nor reported again.
    // Such a group has no reference unit, and flowunit and inunitof then act as they do without a
    // group.
    return &state.unitgroups.emplace(file, std::move(group)).first->second;
}

Treference2 unitgroupreference(const XmlElement& root)
{
    return readreference(find(&root, {"flowPropertiesInformation", "quantitativeReference", "referenceToReferenceUnitGroup"}));
}

// The unit group file of a referenced flow property file, each file read once; empty for none.
std::string propertyunitgroup(ElcdState& state, const std::string& file)
{
    // An empty result is remembered as well, so a property whose unit group cannot be found is
    // followed once.
    if (const auto found = state.properties.find(file); found != state.properties.end()) return found->second;
    std::string group;
    if (const std::optional<XmlElement> root = loadreferenced(state, file)) {
        if (named(*root, "flowPropertyDataSet"))
            group = state.resolve(unitgroupreference(*root), "unitgroups", file);
        else
            state.unreadable(file, "no flow property data set");
    }
    state.properties.emplace(file, group);
    return group;
}

std::int32_t unitgroupfromroot(ImportRun& run, const XmlElement& root, const std::string& filename)
{
    if (!named(root, "unitGroupDataSet")) {
        wrongroot(run, root, filename);
        return 0;
    }
    return addunit(run, readunitgroup(root).reference);
}

// A flow property names no unit itself: its unit group file does, so that reference is followed
// and the group's reference unit added. Returns 0 when the root is another one or the group or its
// reference unit cannot be had.
std::int32_t flowpropertyfromroot(ImportRun& run, const XmlElement& root, const std::string& filename)
{
    if (!named(root, "flowPropertyDataSet")) {
        wrongroot(run, root, filename);
        return 0;
    }
    ElcdState& state = elcdstate(run);
    const std::string group = state.resolve(unitgroupreference(root), "unitgroups", filename);
    return group.empty() ? 0 : addunit(run, unitgroupfile(state, group)->reference);
}

// --- flows

std::vector<const XmlElement*> flowpropertyentries(const XmlElement& root)
{
    const XmlElement* list = child(&root, "flowProperties");   // 1.1
    if (list == nullptr) list = find(&root, {"flowPropertiesAndLCIAFactors", "flowProperties"});
    return children(list, "flowProperty");
}

// The unit group of a flow's reference flow property; nullptr when the property or its group
// cannot be found.
const UnitGroup* flowunitgroup(ElcdState& state, const XmlElement& root, const std::string& filename)
{
    const std::string id =
        trimmedtext(find(&root, {"flowInformation", "quantitativeReference", "referenceToReferenceFlowProperty"}));
    for (const XmlElement* entry : flowpropertyentries(root)) {
        // The entry whose internal ID the quantitative reference names decides alone. When its
        // property or group cannot be resolved the search ends with nullptr; the other entries
        // measure the flow in other quantities and would give a wrong unit.
        if (trimmed(entry->value("dataSetInternalID")) != id) continue;
        const Treference2 reference = readreference(child(entry, "referenceToFlowPropertyDataSet"));
        const std::string property = state.resolve(reference, "flowproperties", filename);
        const std::string group = property.empty() ? std::string() : propertyunitgroup(state, property);
        return group.empty() ? nullptr : unitgroupfile(state, group);
    }
    return nullptr;
}

// The unit of a flow to be added: the reference unit of its unit group. A flow whose property or
// unit group cannot be found gets "-" and is named in the report.
std::int32_t flowunit(ElcdState& state, const UnitGroup* group, const std::string& filename, const std::string& name)
{
    if (const std::int32_t unit = group != nullptr ? addunit(state.run, group->reference) : 0; unit != 0) return unit;
    state.run.note("Without a unit, given \"-\": the flow " + name + " (" + filenameonly(filename) + ")");
    // Unit 1 is the entry "-" of the units list.
    return 1;
}

constexpr const char* converted_unit_tally =
    "Flows the project holds in another unit than the unit group of the ELCD data gives, their amounts converted "
    "through the group";
constexpr const char* apart_unit_tally =
    "Flows the project holds in a unit the unit group of the ELCD data does not hold, kept apart as flows of their own";

// The name of the flow's unit; a number outside the units list reads as "-", so it can be compared
// with names from a unit group.
template <class List>
std::string unitof(const List& list, std::int32_t k)
{
    const std::int32_t unit = list.items[k - 1].unit;
    return unit >= 1 && unit <= units->count ? units->items[unit - 1].name : std::string("-");
}

// The flow of the same source UUID as flow `resident` in `unit`, appended where the list has none,
// with the resident's other fields.
template <class List>
std::int32_t apartflow(List& list, std::int32_t resident, std::int32_t unit)
{
    // Copied, because adding to the list may move its items.
    const Guid uuid = list.items[resident - 1].sourceid.uuid;
    // A flow set apart earlier is met again here by its UUID and unit, so a second reference does
    // not add another copy. A null UUID never matches, as unrelated flows without one would be
    // merged.
    for (std::int32_t k = 1; k <= list.count; ++k)
        if (list.items[k - 1].unit == unit && !isnullguid(uuid) && list.items[k - 1].sourceid.uuid == uuid) return k;
    if (list.count == list.capacity) list.growcapacity();
    list.insertitem(list.count + 1);
    // Both references are taken after the list has grown; taken earlier, they could point into
    // storage that was given up.
    const auto& from = list.items[resident - 1];
    auto& added = list.items[list.count - 1];
    added.name = from.name;
    added.code = from.code;
    added.region = from.region;
    added.sourceid = from.sourceid;
    added.unit = unit;
    if constexpr (std::is_same_v<List, Teconomicflows>) {
        added.klass = from.klass;
        added.kind = from.kind;
    } else {
        added.compartment = from.compartment;
    }
    return list.count;
}

// Flow `label`, which the project holds, as the data set with the unit group gives its amounts:
// in the flow's own unit; or converted into it, where the group holds that unit too (1500 g of a
// flow in kg come in as 1.5); or, where it does not, on a flow of its own in the group's unit.
template <class List>
FlowFound inunitof(ElcdState& state, List& list, const Titemlabel& label, const UnitGroup* group)
{
    // Without a reference unit there is nothing to compare with, so the amounts are taken as they
    // stand.
    if (group == nullptr || !group->reference) return {label, 1};
    const std::string resident = unitof(list, label.number);
    if (resident == *group->reference) return {label, 1};
    const auto meanof = [group](const std::string& name) -> std::optional<double> {
        // A mean of zero or less is treated as not given, since the means are divided by each
        // other below.
        for (const auto& [unit, mean] : group->units)
            if (unit == name && mean > 0) return mean;
        return std::nullopt;
    };
    const std::string name = list.items[label.number - 1].name;   // a copy: a flow may be appended below
    const std::optional<double> reference = meanof(*group->reference);
    if (const std::optional<double> mean = meanof(resident); mean && reference) {
        // The means say how much of the group's common measure one unit holds. With g as reference
        // (mean 1) and the flow held in kg (mean 1000) the factor is 1 / 1000 = 0.001, and 1500 g
        // become 1.5 kg.
        const double factor = *reference / *mean;
        state.run.tally(converted_unit_tally, list.getlabel(label.number) + " " + name + ": 1 " + *group->reference +
                                                  " = " + format_general(factor, 6, '.') + " " + resident);
        return {label, factor};
    }
    // Reached when the group lacks a usable mean for either unit. No factor can be formed then, so
    // the amounts go to a flow of their own, unconverted.
    const std::int32_t apart = apartflow(list, label.number, addunit(state.run, group->reference));
    state.run.tally(apart_unit_tally, list.getlabel(apart) + " " + name + " in " + *group->reference + " beside " +
                                          list.getlabel(label.number) + " in " + resident);
    return {{label.kind, apart, ' '}, 1};
}

FlowFound inunitof(ElcdState& state, const Titemlabel& label, const UnitGroup* group)
{
    return label.kind == 'E' ? inunitof(state, *environmentalflows, label, group)
                             : inunitof(state, *economicflows, label, group);
}

// Elements the data set lacks leave their fields empty, as the look-ups accept null. Numbers are
// kept as the text they were written in. The record must be a new one, because the classifications
// and flow properties are appended to its lists.
void fillflowmeta(const XmlElement& root, const Guid& uuid, TFlowMetaInformation2& m)
{
    const XmlElement* information = child(&root, "flowInformation");
    const XmlElement* dsi = child(information, "dataSetInformation");
    const XmlElement* name = child(dsi, "name");
    m.UUID = uuid;
    m.baseName = text(child(name, "baseName"));
    m.treatmentStandardsRoutes = text(child(name, "treatmentStandardsRoutes"));
    // Names divided by a bar here and below are alternative spellings of the same element; the
    // first one found in the document is taken.
    m.mixTypeAndLocation = text(child(name, "mixTypeAndLocation|mixAndLocationTypes"));
    m.flowProperties = text(child(name, "flowProperties"));
    m.synonyms = text(child(dsi, "synonyms"));
    std::tie(m.category0, m.category1) = categories(dsi);
    m.CASNumber = text(child(dsi, "CASNumber"));
    m.sumFormula = text(child(dsi, "sumFormula"));
    for (const XmlElement* s : children(dsi, "statisticalClassification")) {
        Tstatisticalclassification entry;
        entry.classification = attribute(s, "statisticalClassification");
        for (const XmlElement* r : children(s, "referenceToSource")) entry.referenceToSource.push_back(readreference(r));
        m.statisticalClassification.push_back(std::move(entry));
    }
    m.generalComment = text(child(dsi, "generalComment"));
    m.referenceToReferenceFlowProperty = text(find(information, {"quantitativeReference", "referenceToReferenceFlowProperty"}));
    m.locationOfSupply = text(find(information, {"geography", "locationOfSupply"}));
    for (const XmlElement* entry : flowpropertyentries(root)) {
        Tflowproperty p;
        p.referenceToFlowPropertyDataSet = readreference(child(entry, "referenceToFlowPropertyDataSet"));
        p.dataSetInternalID = attribute(entry, "dataSetInternalID");
        p.meanValue = text(child(entry, "meanValue"));
        p.minimumValue = text(child(entry, "minimumValue"));
        p.maximumValue = text(child(entry, "maximumValue"));
        p.uncertaintyDistributionType = text(child(entry, "uncertaintyDistributionType"));
        p.relativeStandardDeviation95In = text(child(entry, "relativeStandardDeviation95In"));
        p.dataDerivationTypeStatus = text(child(entry, "dataDerivationTypeStatus"));
        m.flowPropertiesList.push_back(std::move(p));
    }
    m.typeOfDataSet = text(find(&root, {"modellingAndValidation", "LCIMethod", "typeOfDataSet"}));
    const XmlElement* administrative = child(&root, "administrativeInformation");
    const XmlElement* entry = child(administrative, "dataEntryBy");
    m.dateAndTimeCompleted = text(child(entry, "dateAndTimeCompleted|timeStamp"));
    m.referenceToDataSetFormat = readreference(child(entry, "referenceToDataSetFormat"));
    m.referenceToPersonOrEntityEnteringTheData = readreference(child(entry, "referenceToPersonOrEntityEnteringTheData"));
    const XmlElement* publication = child(administrative, "publicationAndOwnership");
    m.dataSetVersion = text(child(publication, "dataSetVersion"));
    m.permanentDataSetURI = text(child(publication, "permanentDataSetURI"));
    m.referenceToOwnershipOfData = readreference(child(publication, "referenceToOwnershipOfData|referenceToOwnershipOfDataSet"));
    m.copyright = text(child(publication, "copyright"));
    m.accessRestriction = text(child(publication, "accessRestriction|accessRestrictions"));
}

// A label still naming a flow of its list.
bool current(const Titemlabel& label)
{
    if (label.kind == 'E') return label.number >= 1 && label.number <= environmentalflows->count;
    // Tests the kind and the range only, not whether the number still means the same flow. A label
    // of kind ' ', which stands for no flow, gives false, so a caller that remembers misses must
    // test for that kind itself.
    return (label.kind == 'G' || label.kind == 'W') && label.number >= 1 && label.number <= economicflows->count;
}

}  // namespace

// Reads a flow data set into the list its type calls for and returns its label with the factor for
// its amounts. The UUID is read first and an unreadable one throws, even for a type not wanted. A
// type that is not asked for gives an empty result before any list is changed.
FlowFound readflow(ElcdState& state, const XmlElement& root, const std::string& filename, bool economic,
                   bool environmental, bool fullclassnames)
{
    ImportRun& run = state.run;
    const XmlElement* dsi = find(&root, {"flowInformation", "dataSetInformation"});
    const Guid uuid = datasetuuid(trimmedtext(child(dsi, "UUID")), filename);
    const std::string type = trimmedtext(find(&root, {"modellingAndValidation", "LCIMethod", "typeOfDataSet"}));
    const bool elementary = type == "Elementary flow";
    const bool waste = type == "Waste flow";
    if (!(elementary && environmental) && !((type == "Product flow" || waste) && economic)) return {};
    const auto [level0, level1] = categories(dsi);
    Timportedflow flow;
    flow.name = trimmedtext(find(dsi, {"name", "baseName"}));
    flow.code = trimmedtext(child(dsi, "CASNumber"));
    flow.sourceid.kind = metaformat_elcd;
    flow.sourceid.uuid = uuid;
    flow.region = 1;
    // Found before the flow is matched, because a new flow needs its unit when it is added and a
    // known one must be compared with it.
    const UnitGroup* group = flowunitgroup(state, root, filename);
    // A flow found by its UUID keeps its unit: the data set's amounts are brought to it. One the
    // user keeps apart from it, or one that is new, takes the data set's unit.
    const auto found = [&](auto& list, auto& matcher, char letter, std::int32_t existing) -> FlowFound {
        // The count before the call tells afterwards whether the flow was added (k above it) or
        // matched with one already there.
        const std::int32_t before = list.count;
        if (existing == 0) flow.unit = flowunit(state, group, filename, flow.name);
        const std::int32_t k = matcher.findoraddimported(flow, run.namechoice(), true);
        Titemlabel label{letter, k, ' '};
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(list)>, Teconomicflows>)
            if (list.items[k - 1].kind != 0) label.kind = 'W';
        // The flow was known but has been added beside the known one all the same, so no unit had
        // been set for it yet; it gets the data set's unit now.
        if (existing != 0 && k > before) list.items[k - 1].unit = flowunit(state, group, filename, flow.name);
        if (existing == 0 || k > before) return {label, 1};
        // Only a flow that was found beforehand and matched again comes here. One that was just
        // added is in the data set's own unit and has the factor 1.
        return inunitof(state, list, label, group);
    };
    FlowFound result;
    if (elementary) {
        // The medium is the second level ("Emissions to air", "Emissions to fresh water"): the
        // top level alone ("Emissions") files carbon dioxide to air and to water as one flow.
        flow.compartment = state.compartmentnames.findoradd(level1.empty() ? level0 : level1);
        const std::int32_t existing =
            state.environmental.findimported(flow.name, flow.code, flow.sourceid, 0, 1, flow.compartment, true);
        result = found(*environmentalflows, state.environmental, 'E', existing);
    } else {
        // Must build the name the same way as the list of categories does, or the flow would open
        // a second class.
        flow.klass = state.classnames.findoradd(fullclassnames ? fullname(level0, level1) : level0);
        flow.kind = waste ? 1 : 0;
        const std::int32_t existing = state.economic.findimported(flow.name, flow.code, flow.sourceid, 0, 0, 2, true);
        result = found(*economicflows, state.economic, 'G', existing);
    }
    const Titemlabel& label = result.label;
    // The record goes to the flow in the result, which is the one set apart when the units could
    // not be converted.
    if (run.options().elcd.withmetainformation) {
        TFlowMetaInformation2 record;
        fillflowmeta(root, uuid, record);
        if (label.kind == 'E')
            environmentalflows->newmetainformation(label.number, std::move(record));
        else
            economicflows->newmetainformation(label.number, std::move(record));
        // Recorded at once, so that later references in the same run find the flow by its
        // meta-information.
        state.metauuids.add(label.kind, label.number, uuid);
    }
    showcounts(run);
    if (const std::string key = guidkey(uuid); !key.empty()) state.by_uuid[key] = result;
    return result;
}

// Tries the cheapest source first: the results remembered by UUID, then the file in the flows
// folder, which is read once, and without a file the flows the project already holds. An empty
// label tells the caller to leave the exchange out.
FlowFound referencedflow(ElcdState& state, const Treference2& reference, const std::string& from)
{
    static constexpr std::string_view leftout = "; the exchanges that name it are left out";
    // Each flow is looked up and its unit compared once in a run; the exchanges after the first
    // that name it find it here.
    const std::string key = guidkey(reference.refObjectId);
    // A remembered label may point beyond the list when flows were taken out again after a failed
    // file, so it is reused only while current.
    if (const auto seen = state.by_uuid.find(key); !key.empty() && seen != state.by_uuid.end() && current(seen->second.label))
        return seen->second;
    const Titemlabel byrecord = state.metauuids.find(reference.refObjectId);
    // Resolved by the folder directly and not by state.resolve(), which would note the miss even
    // when the project itself holds the flow.
    const std::string file = normalkey(state.folder().resolve(reference, "flows"));
    FlowFound result;
    if (file.empty() || file == ".") {
        // No file: the flow the project holds by the UUID of its meta-information or of its source
        // id serves, in its own unit.
        Tsourceid id;
        id.kind = metaformat_elcd;
        id.uuid = reference.refObjectId;
        if (byrecord.kind != ' ') {
            result.label = byrecord;
        } else if (const std::int32_t k = state.economic.findimported({}, {}, id, 0, 0, 2, true)) {
            result.label = {economicflows->items[k - 1].kind != 0 ? 'W' : 'G', k, ' '};
        } else if (const std::int32_t k = state.environmental.findimported({}, {}, id, 0, 0, 0, true)) {
            result.label = {'E', k, ' '};
        } else {
            // Nothing is remembered for this miss, so each further exchange naming the flow comes
            // here again and is counted in the tally.
            state.missing_flow(reference, from);
            return {};
        }
    } else if (const auto read = state.flows.find(file);
               read != state.flows.end() && (read->second.label.kind == ' ' || current(read->second.label))) {
        // A remembered result of kind ' ' is a file that gave no flow; it is returned as it is, so
        // the file is not opened for each exchange. A label that is no longer current is not
        // reused, and the file is read again.
        return read->second;
    } else {
        // A flow the project holds by its meta-information serves where its file does not.
        result.label = byrecord;
        const std::string_view consequence = byrecord.kind == ' ' ? leftout : std::string_view();
        if (const std::optional<XmlElement> root = loadreferenced(state, file, consequence)) {
            if (!named(*root, "flowDataSet")) {
                state.unreadable(file, "no flow data set" + std::string(consequence));
            } else {
                try {
                    // A flow the project holds by its meta-information keeps its record; the file
                    // tells in which unit the amounts come.
                    result = byrecord.kind != ' ' ? inunitof(state, byrecord, flowunitgroup(state, *root, file))
                                                  : readflow(state, *root, file, true, true,
                                                             state.run.options().elcd.fullclassnames);
                } catch (const EImportFailed& e) {
                    state.unreadable(file, firstline(e.what()) + std::string(consequence));
                }
            }
        }
        // Stored after failures too; the branch above relies on that.
        state.flows[file] = result;
    }
    if (!key.empty() && result.label.kind != ' ') state.by_uuid[key] = result;
    return result;
}

}  // namespace ilcd

using namespace ilcd;

Treference2 readreference(const XmlElement* element)
{
    Treference2 reference;
    if (element == nullptr) return reference;
    reference.uri = attribute(element, "uri");
    reference.type = attribute(element, "type");
    reference.version = attribute(element, "version");
    try {
        // A UUID that cannot be read becomes the null GUID and does not fail the data set, since
        // the uri may still lead to the file.
        reference.refObjectId = strtoguid(attribute(element, "refObjectId"));
    } catch (const EConvertError&) {
        reference.refObjectId = Guid{};
    }
    reference.subReference = text(child(element, "subReference"));
    const XmlElement* description = child(element, "shortDescription");
    reference.shortDescription = text(description);
    reference.lang = attribute(description, "xml:lang");
    return reference;
}

void readelcdlocations(ImportRun& run, const std::string& filename)
{
    const XmlElement root = loaddocument(filename);
    if (!named(root, "ELCDLocations|ILCDLocations")) {
        wrongroot(run, root, filename);
        return;
    }
    const bool full = run.options().elcd.fullregionnames;
    // With full region names the text of the element is taken, otherwise its "value" attribute.
    for (const XmlElement* location : children(&root, "location"))
        findorhyphen(regions, full ? trimmedtext(location) : std::string(trimmed(location->value("value"))));
    showcounts(run);
}

void readelcdcategories(ImportRun& run, const std::string& filename)
{
    const XmlElement root = loaddocument(filename);
    if (!named(root, "ELCDCategories|ILCDCategories")) {
        wrongroot(run, root, filename);
        return;
    }
    const bool full = run.options().elcd.fullstagenames;
    const auto nameof = [](const XmlElement* category) { return std::string(trimmed(category->value("name"))); };
    for (const XmlElement* top : children(child(&root, "processCategories"), "category")) {
        if (!full) {
            findorhyphen(stages, nameof(top));
            continue;
        }
        // Each subcategory becomes one stage joined to its category; a category without
        // subcategories adds none in this mode.
        for (const XmlElement* sub : children(top, "category")) findorhyphen(stages, fullname(nameof(top), nameof(sub)));
    }
    // Compartments and classes are found as the flow reader finds them, whatever their letter
    // case, so that a flow meets the one listed.
    CaselessNames<Tcompartments>& compartmentnames = elcdstate(run).compartmentnames;
    CaselessNames<Tklasses>& classnames = elcdstate(run).classnames;
    for (const XmlElement* top : children(child(&root, "flowCategories"), "category")) {
        const std::string name = nameof(top);
        // The first letters of the category's name tell the elementary flows, filed by
        // compartment, from the others, filed by class. The test respects case.
        if (name.starts_with("Emi") || name.starts_with("Res")) {
            // An elementary flow is filed under its medium, the subcategory ("Emissions to air"),
            // and under the category only where it names none: the list offers both.
            compartmentnames.findoradd(name);
            for (const XmlElement* sub : children(top, "category")) compartmentnames.findoradd(nameof(sub));
        } else if (!full) {
            classnames.findoradd(name);
        } else {
            for (const XmlElement* sub : children(top, "category")) classnames.findoradd(fullname(name, nameof(sub)));
        }
    }
    showcounts(run);
}

std::int32_t readelcdunitgroup(ImportRun& run, const std::string& filename)
{
    return unitgroupfromroot(run, loaddocument(filename), filename);
}

std::int32_t readelcdflowproperty(ImportRun& run, const std::string& filename)
{
    return flowpropertyfromroot(run, loaddocument(filename), filename);
}

Titemlabel readelcdflow(ImportRun& run, const std::string& filename, bool economic, bool environmental,
                        bool fullclassnames)
{
    const XmlElement root = loaddocument(filename);
    if (!named(root, "flowDataSet")) {
        wrongroot(run, root, filename);
        return {};
    }
    ElcdState& state = elcdstate(run);
    const FlowFound found = readflow(state, root, filename, economic, environmental, fullclassnames);
    // Only a flow read in full: the process reader reads a file again for a flow kind skipped here.
    if (economic && environmental) state.flows[normalkey(filename)] = found;
    // Only the label is returned; the factor that may belong to it is not.
    return found.label;
}

void readelcdflowfile(ImportRun& run, const std::string& filename)
{
    const ELCDPageOptions& page = run.options().elcd;
    readelcdflow(run, filename, page.importeconomicflows, page.importenvironmentalflows, page.fullclassnames);
}

void readelcdprocess(ImportRun& run, const std::string& filename)
{
    const XmlElement root = loaddocument(filename);
    if (!named(root, processroot)) {
        wrongroot(run, root, filename);
        return;
    }
    readprocess(run, root, filename);
}

namespace {

// The root element decides which reader is used, not the file name or the folder it lies in.
void readdataset(ImportRun& run, const XmlElement& root, const std::string& filename)
{
    if (named(root, processroot)) {
        readprocess(run, root, filename);
    } else if (named(root, "unitGroupDataSet")) {
        unitgroupfromroot(run, root, filename);
    } else if (named(root, "flowPropertyDataSet")) {
        flowpropertyfromroot(run, root, filename);
    } else if (named(root, "flowDataSet")) {
        ElcdState& state = elcdstate(run);
        // Both kinds of flow are asked for, so the result is complete and can be remembered; a
        // process read later in the run that names this file uses it without reading the file
        // again.
        state.flows[normalkey(filename)] = readflow(state, root, filename, true, true, run.options().elcd.fullclassnames);
    } else {
        wrongroot(run, root, filename);
    }
}

}  // namespace

void readelcddataset(ImportRun& run, const std::string& filename)
{
    readdataset(run, loaddocument(filename), filename);
}

// For a data set that is already in memory: the text is parsed as it is, and the file name serves
// as its name in messages and as the key for a flow.
void readelcdtext(ImportRun& run, std::string_view text, const std::string& filename)
{
    readdataset(run, parsedocument(text, filename), filename);
}

namespace {

std::vector<std::string> elcdscanroot(const XmlElement& root)
{
    // The result has six cells in each case: UUID, base name, two category levels, location and
    // type of data set. A document that is no process, or has no data set information, gives six
    // empty ones, so each row keeps its width.
    std::vector<std::string> cells(6);
    if (!named(root, processroot)) return cells;
    const XmlElement* information = child(&root, processinformation);
    const XmlElement* dsi = child(information, "dataSetInformation");
    if (dsi == nullptr) return cells;
    const auto [level0, level1] = categories(dsi);
    return {trimmedtext(child(dsi, "UUID")),
            trimmedtext(find(dsi, {"name", "baseName"})),
            level0,
            level1,
            std::string(trimmed(attribute(find(information, {"geography", "locationOfOperationSupplyOrProduction"}), "location"))),
            trimmedtext(find(&root, {"modellingAndValidation", "LCIMethodAndAllocation", "typeOfDataSet"}))};
}

}  // namespace

// Malformed XML gives an empty row and no exception, so one bad data set does not stop a scan of
// many.
std::vector<std::string> elcdscantext(std::string_view text)
{
    try {
        return elcdscanroot(parsexmldocument(text));
    } catch (const EXmlMalformed&) {
        return std::vector<std::string>(6);
    }
}

std::vector<std::string> elcdscancells(const std::string& filename)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(filename, error);
    // Tested before loading, so a file that is too large or whose size cannot be read gives an
    // empty row without being opened.
    if (error || size > ilcdmaxbytes) return std::vector<std::string>(6);
    try {
        return elcdscanroot(loaddocument(filename));
    } catch (const ECannotOpenImport&) {
    } catch (const ECannotReadImport&) {
        // A file that opened but could not be read is passed on to the caller, unlike the other
        // two failures, which end in an empty row.
        throw;
    } catch (const EImportFailed&) {
    }
    return std::vector<std::string>(6);
}
