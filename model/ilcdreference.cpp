#include "model/ilcdreference.h"

#include "toolkit/fileio.h"
#include "toolkit/fileroutines.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool iswhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(std::string_view text)
{
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && iswhite(text[from])) ++from;
    while (to > from && iswhite(text[to - 1])) --to;
    return std::string(text.substr(from, to - from));
}

// The GUID of a text read from a file: blanks around it do not count.
Guid fileguid(std::string_view text) { return strtoguid(trimmed(text)); }

struct ElementParts {
    bool found = false;
    std::string attributes;
    std::string content;   // as it stands: a leaf's entities are not yet replaced
};

// Takes the first element of that exact name out of `text`, with or without attributes,
// self-closing or not. The toolkit's takes each expect one of these shapes; a child inside a
// reference or data set may come in any of them.
ElementParts takeelementparts(std::string& text, std::string_view name)
{
    ElementParts parts;
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    std::size_t start = text.find(open);
    while (start != std::string::npos) {
        const std::size_t after = start + open.size();
        if (after < text.size() && (iswhite(text[after]) || text[after] == '>' || text[after] == '/')) break;
        start = text.find(open, after);   // a longer name with the same beginning
    }
    if (start == std::string::npos) return parts;
    const std::size_t tagend = text.find('>', start + open.size());
    if (tagend == std::string::npos) return parts;
    const bool selfclosing = text[tagend - 1] == '/';
    const std::size_t attributesend = selfclosing ? tagend - 1 : tagend;
    parts.attributes = text.substr(start + open.size(), attributesend - start - open.size());
    std::size_t end = tagend + 1;
    if (!selfclosing) {
        const std::size_t closeat = text.find(close, tagend + 1);
        if (closeat == std::string::npos) return parts;
        parts.content = text.substr(tagend + 1, closeat - tagend - 1);
        end = closeat + close.size();
    }
    parts.found = true;
    text.erase(start, end - start);
    return parts;
}

// The text of a leaf element: its entities replaced once.
std::string leaftext(std::string content)
{
    if (content.find('<') == std::string::npos) Txml::unescape(content);
    return content;
}

// ILCD writes most elements with the "common:" prefix; files differ on which.
ElementParts takecommonelement(std::string& text, std::string_view name)
{
    ElementParts parts = takeelementparts(text, "common:" + std::string(name));
    return parts.found ? parts : takeelementparts(text, name);
}

// Fills the reference from the toolkit's take of an element with attributes: its attribute
// text directly followed by its content. Attribute values hold no "<", so the first one opens
// the children, whose texts must not be searched for attributes (a description may well read
// "version=2"). A refObjectId that is not a GUID raises before the reference changes.
void fillreference(std::string text, Treference2& reference)
{
    const std::size_t children = std::min(text.find('<'), text.size());
    std::string attributes = text.substr(0, children);
    std::string content = text.substr(children);
    Treference2 read;
    std::string refobjectid;
    Txml::takeattribute(attributes, "uri", read.uri);
    Txml::takeattribute(attributes, "refObjectId", refobjectid);
    Txml::takeattribute(attributes, "type", read.type);
    Txml::takeattribute(attributes, "version", read.version);
    read.refObjectId = fileguid(refobjectid);
    read.subReference = leaftext(takeelementparts(content, "subReference").content);
    ElementParts description = takeelementparts(content, "common:shortDescription");
    Txml::takeattribute(description.attributes, "xml:lang", read.lang);
    read.shortDescription = leaftext(std::move(description.content));
    reference = std::move(read);
}

void cannotopen()
{
    ui().beep();
    showinformation("Can not open file");
}

void readdatasetreference(const std::string& filename, std::string_view datasetname,
                          std::string_view informationname, Treference2& reference)
{
    std::optional<std::string> file = readilcdfile(filename);
    if (!file) {
        cannotopen();
        return;
    }
    std::string dataset = takeelementparts(*file, datasetname).content;
    std::string information = takeelementparts(dataset, informationname).content;
    std::string setinformation = takeelementparts(information, "dataSetInformation").content;
    const std::string uuid = takecommonelement(setinformation, "UUID").content;
    const std::string shortname = leaftext(takecommonelement(setinformation, "shortName").content);
    std::string administrative = takeelementparts(dataset, "administrativeInformation").content;
    // Only the format reference's type and version are kept, so its identifier is not read.
    ElementParts format = takecommonelement(administrative, "referenceToDataSetFormat");
    std::string type;
    std::string version;
    Txml::takeattribute(format.attributes, "type", type);
    Txml::takeattribute(format.attributes, "version", version);
    const Guid id = fileguid(uuid);
    resetreference(reference);
    reference.uri = filename;
    reference.refObjectId = id;
    reference.version = std::move(version);
    reference.type = std::move(type);
    reference.shortDescription = shortname;
}

bool isseparator(char c) { return c == '/' || c == '\\'; }

// A web address, a mail address or another scheme: something no data folder holds.
bool hasscheme(std::string_view uri)
{
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos) return false;
    const std::size_t separator = uri.find_first_of("/\\");
    return separator == std::string_view::npos || colon < separator;
}

bool isweb(std::string_view uri) { return uri.starts_with("http://") || uri.starts_with("https://"); }

// Normalised, without the empty last step a trailing separator leaves.
fs::path normalfolder(const fs::path& folder)
{
    fs::path normal = folder.lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

// Whether `path` lies below `folder`, both normalised.
bool inside(const fs::path& folder, const fs::path& path)
{
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end() && at != path.end();
}

ReferenceDialog& referencedialog()
{
    static ReferenceDialog dialog;
    return dialog;
}

}  // namespace

std::optional<std::string> readilcdfile(const std::string& filename)
{
    std::string bytes;
    try {
        bytes = readwholefile(filename);
    } catch (const EFileReadError&) {
        return std::nullopt;   // part of a file is no data set either
    }
    std::string text;
    text.reserve(bytes.size());
    std::size_t pos = 0;
    const std::string utf8 = file_text_to_utf8(bytes);
    while (pos < utf8.size()) {
        const char c = utf8[pos++];
        if (c != '\r') {
            text += c;
            continue;
        }
        text += '\n';
        if (pos < utf8.size() && utf8[pos] == '\n') ++pos;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first != std::string::npos && text.compare(first, 5, "<?xml") == 0) {
        const std::size_t end = text.find("?>", first);
        text.erase(0, end == std::string::npos ? text.size() : end + 2);
    }
    return text;
}

void readreference(XmlBuffer& buffer, std::string_view elementname, Treference2& reference)
{
    std::string text;
    Txml::takeelementwithattributes(buffer, elementname, text);
    fillreference(std::move(text), reference);
}

void readreference(std::string& buffer, std::string_view elementname, Treference2& reference)
{
    std::string text;
    Txml::takeelementwithattributes(buffer, elementname, text);
    fillreference(std::move(text), reference);
}

void readsourcereference(const std::string& filename, Treference2& reference)
{
    readdatasetreference(filename, "sourceDataSet", "sourceInformation", reference);
}

void readflowpropertyreference(const std::string& filename, Treference2& reference)
{
    readdatasetreference(filename, "flowPropertyDataSet", "flowPropertiesInformation", reference);
}

std::string elcdfilepath(std::string_view uri, const std::string& elcdfolder)
{
    if (uri.empty() || elcdfolder.empty() || uri.find('\0') != std::string_view::npos) return {};
    if (isseparator(uri.front()) || hasscheme(uri)) return {};
    std::vector<std::string_view> steps;
    bool first = true;
    for (std::size_t from = 0; from <= uri.size();) {
        std::size_t to = from;
        while (to < uri.size() && !isseparator(uri[to])) ++to;
        const std::string_view step = uri.substr(from, to - from);
        from = to + 1;
        // The referring data set lies one folder below the data folder: its first ".." is the
        // step up to the data folder itself.
        if (first && step == "..") {
            first = false;
            continue;
        }
        first = false;
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            if (steps.empty()) return {};   // climbs out of the data folder
            steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    if (steps.empty()) return {};
    const fs::path folder = normalfolder(elcdfolder);
    fs::path path = folder;
    for (std::string_view step : steps) path /= fs::path(step);
    // A link inside the folder must not lead the reference out of it. The real locations
    // are compared as far as they exist.
    std::error_code foldererror;
    std::error_code patherror;
    const fs::path realfolder = normalfolder(fs::weakly_canonical(folder, foldererror));
    const fs::path realpath = fs::weakly_canonical(path, patherror);
    if (foldererror || patherror || !inside(realfolder, realpath)) return {};
    return path.string();
}

namespace {
// The uri of the digital file that the referenced source data set names; nothing when the
// data set lies outside the folder or cannot be opened.
std::optional<std::string> digitalfileuri(const Treference2& reference, const std::string& elcdfolder)
{
    const std::string path = elcdfilepath(reference.uri, elcdfolder);
    std::optional<std::string> file;
    if (!path.empty()) file = readilcdfile(path);
    if (!file) return std::nullopt;
    ElementParts digitalfile = takeelementparts(*file, "referenceToDigitalFile");
    std::string uri;
    Txml::takeattribute(digitalfile.attributes, "uri", uri);
    return uri;
}
}  // namespace

std::string getdigitalfilepath(const Treference2& reference, const std::string& elcdfolder)
{
    return digitalfileuri(reference, elcdfolder).value_or("");
}

bool hasdigitalfile(const Treference2& reference, const std::string& elcdfolder)
{
    return !getdigitalfilepath(reference, elcdfolder).empty();
}

bool opendigitalfile(const Treference2& reference, const std::string& elcdfolder)
{
    const std::optional<std::string> uri = digitalfileuri(reference, elcdfolder);
    if (!uri) {
        cannotopen();
        return false;
    }
    const std::string target = isweb(*uri) ? *uri : elcdfilepath(*uri, elcdfolder);
    if (target.empty()) {
        cannotopen();
        return false;
    }
    return openwithshell(target);
}

std::string referencelinktarget(const Treference2& reference, const std::string& elcdfolder)
{
    return getdigitalfilepath(reference, elcdfolder);
}

ReferenceEdits referenceedits(const Treference2& reference)
{
    return {guidtostr(reference.refObjectId), reference.version,      reference.type,
            reference.uri,                    reference.subReference, reference.shortDescription};
}

void takereferenceedits(const ReferenceEdits& edits, Treference2& reference)
{
    const Guid id = strtoguid(edits.refObjectId);
    reference.refObjectId = id;
    reference.version = edits.version;
    reference.type = edits.type;
    reference.uri = edits.uri;
    reference.subReference = edits.subReference;
    reference.shortDescription = edits.shortDescription;
}

ReferenceDialog setreferencedialog(ReferenceDialog dialog) { return std::exchange(referencedialog(), std::move(dialog)); }

bool editreference(Treference2& reference, char letter)
{
    const ReferenceDialog& dialog = referencedialog();
    if (!dialog) return false;
    ReferenceEdits edits = referenceedits(reference);
    if (!dialog(edits, letter)) return false;
    takereferenceedits(edits, reference);
    return true;
}
