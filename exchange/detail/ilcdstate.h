// exchange/detail/ilcdstate.h: what the ILCD readers share within one import run: element
// look-up under the 1.0 and 1.1 names, the ELCD folder with its references resolved safely,
// and the run's hashed look-ups and caches, so that every referenced file is read at most once
// and every flow is found without a scan of its list.
#pragma once

#include "exchange/ilcd.h"
#include "exchange/detail/importhelpers.h"
#include "exchange/xmltree.h"
#include "model/flowmatching.h"
#include "model/itemlabel.h"
#include "model/metainfo.h"
#include "model/simplelists.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ImportRun;

namespace ilcd {

// --- element look-up. Names are local names (the tree drops prefixes); "a|b" accepts either,
// so that one role is found under its 1.0 and its 1.1 name.

bool named(const XmlElement& e, std::string_view names);
const XmlElement* child(const XmlElement* e, std::string_view names);
// Down a path of children; nullptr when a step is missing.
const XmlElement* find(const XmlElement* e, std::initializer_list<std::string_view> path);
std::vector<const XmlElement*> children(const XmlElement* e, std::string_view names);
// The element's text without the blanks, tabs and line ends around it (published files indent
// their texts); empty without the element. Both names say the same.
std::string text(const XmlElement* e);
std::string trimmedtext(const XmlElement* e);
// An attribute's value, trimmed alike.
std::string attribute(const XmlElement* e, std::string_view name);
// The first and second category (or class) of a data set's categoryInformation or
// classificationInformation, trimmed.
std::pair<std::string, std::string> categories(const XmlElement* datasetinformation);
// The name of a stage or class with full names: "level 0_level 1", the one that is there when
// the other is empty.
std::string fullname(const std::string& level0, const std::string& level1);
// The UUID text as a GUID; the null GUID for an empty text. A malformed one fails the file.
Guid datasetuuid(const std::string& text, const std::string& filename);

// The roots of the data sets.
inline constexpr std::string_view processroot = "processDataSet|processOrLCIResultDataSet";
inline constexpr std::string_view processinformation = "processInformation|processOrLCIResultInformation";

// --- the ELCD folder

// The files of one ELCD folder that references may name. Folder and file names are matched
// ignoring letter case; a listing is made once per folder and kept.
class ElcdFolder {
public:
    explicit ElcdFolder(const std::filesystem::path& root);
    ~ElcdFolder();
    ElcdFolder(const ElcdFolder&) = delete;
    ElcdFolder& operator=(const ElcdFolder&) = delete;

    // The file the reference names, looked for in the uri's folder and then in `folder`; empty
    // when none is found or the one found fails the checks (header).
    std::string resolve(const Treference2& reference, std::string_view folder);

private:
    struct Listing;
    Listing* listing(std::string_view folder);
    std::string resolvefresh(const Treference2& reference, std::string_view folder);
    bool acceptable(const std::filesystem::path& file) const;

    std::filesystem::path m_root;
    std::filesystem::path m_realroot;   // empty: the folder does not exist
    std::unordered_map<std::string, std::unique_ptr<Listing>> m_listings;
    // The answers given, by folder, uri and UUID: a process names the same flow files over and
    // over, and each answer costs the checks' file system calls. Forgotten whenever a listing
    // learns the UUIDs of its files named otherwise, since that can change a later answer.
    std::unordered_map<std::string, std::string> m_resolved;
};

// A uri in the one form followed, "../<folder>/<file>" with plain names: folder and file;
// nothing for any other text.
std::optional<std::pair<std::string, std::string>> plainuri(std::string_view uri);

// --- the run

// Where the flows of the project are found by the UUID of their ILCD meta-information: the
// first economic flow with it, else the first environmental flow.
class MetaUuids {
public:
    MetaUuids();
    Titemlabel find(const Guid& uuid) const;
    // After flow k of the list of `letter` ('G', 'W' or 'E') got a record with this UUID.
    void add(char letter, std::int32_t k, const Guid& uuid);

private:
    // Looked up for every exchange, in a project that soon outgrows the processor's caches: one
    // flat table probed in place, where a node-based map chases a cache miss or two per look-up.
    struct Entry {
        Guid uuid;                           // the null GUID: a free slot
        std::int32_t economic = 0;           // the first economic flow with it; 0: none
        std::int32_t environmental = 0;      // the first environmental flow with it; 0: none
    };
    // The slot that holds the UUID, or the free slot where it would go.
    std::size_t slot(const Guid& uuid) const noexcept;
    std::vector<Entry> m_entries;   // a power of two long, at most half full
    std::size_t m_used = 0;
};

// A unit group as the flows' amounts need it: its reference unit and every unit with its mean
// value, the amount of the reference unit that one of it is.
struct UnitGroup {
    std::optional<std::string> reference;   // none: the group names none
    std::vector<std::pair<std::string, double>> units;
};

// A flow an exchange names, and what its amounts are multiplied by to enter the project: 1, or
// the conversion into the unit of the project's flow from the unit the data set's group gives.
struct FlowFound {
    Titemlabel label;
    double factor = 1;
};

// What the ILCD readers keep through one import run.
struct ElcdState {
    explicit ElcdState(ImportRun& run);

    ImportRun& run;
    EconomicFlowMatcher economic;
    EnvironmentalFlowMatcher environmental;
    MetaUuids metauuids;
    // Flows' compartments and classes whose names differ in letter case only are one.
    CaselessNames<Tcompartments> compartmentnames{compartments};
    CaselessNames<Tklasses> classnames{klasses};
    // Each file read once: a flow file's flow, a flow property's unit group file, a unit group.
    std::unordered_map<std::string, FlowFound> flows;
    std::unordered_map<std::string, std::string> properties;
    std::unordered_map<std::string, UnitGroup> unitgroups;
    // The flow each UUID the exchanges name came to in this run, its unit compared once.
    std::unordered_map<std::string, FlowFound> by_uuid;
    std::unordered_set<std::string> reported;   // referenced files named in the report

    // The ELCD folder of the page, which every reference resolves against.
    ElcdFolder& folder();
    // The file a reference of `from` names; empty, and named in the report once, when there is
    // none.
    std::string resolve(const Treference2& reference, std::string_view folder, const std::string& from);
    // A referenced file that is not there, named in the report once with where it was looked
    // for (`folder` below the ELCD folder, and the uri's own).
    void missing(const Treference2& reference, std::string_view folder, const std::string& from);
    // A flow file that is not there: the exchanges that name it are left out, each counted and
    // the file named once.
    void missing_flow(const Treference2& reference, const std::string& from);
    // A referenced file that could not be read, named in the report once.
    void unreadable(const std::string& file, const std::string& why);

private:
    std::unique_ptr<ElcdFolder> m_folder;
};

ElcdState& elcdstate(ImportRun& run);

// A file read whole and parsed. A chosen file: ECannotOpenImport when it cannot be opened,
// EImportFailed when it is too large or no document.
XmlElement loaddocument(const std::string& filename);
// The same from a text.
XmlElement parsedocument(std::string_view text, const std::string& filename);
// A referenced file: nothing, after naming it in the report, when it cannot be read; what
// follows from that for the data is told after the reason.
std::optional<XmlElement> loadreferenced(ElcdState& state, const std::string& filename,
                                         std::string_view consequence = {});
// A file whose root is not the one the reader reads, named in the report.
void wrongroot(ImportRun& run, const XmlElement& root, const std::string& filename);

// The flow of a flow data set already read: added or found, with its meta-information. A flow
// the project holds in another unit than the data set's unit group gives is converted through
// the group, or kept apart as a flow of its own where the group does not hold the project's
// unit; either is named in the report.
FlowFound readflow(ElcdState& state, const XmlElement& root, const std::string& filename, bool economic,
                   bool environmental, bool fullclassnames);
// The flow a flow file referred to by `from` holds, each file read once in the run, its unit
// compared as readflow does; kind ' ' when the file is missing, unreadable or of another type.
FlowFound referencedflow(ElcdState& state, const Treference2& reference, const std::string& from);
// The process reader on a process data set already read (exchange/ilcdprocess.cpp).
void readprocess(ImportRun& run, const XmlElement& root, const std::string& filename);

// The counts of the reading-progress window, while one is open.
void showcounts(ImportRun& run);

}  // namespace ilcd
