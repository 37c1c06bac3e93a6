/*
 * Turns a source data set into the text of its XML file and reads such files back with a small tag
 * scan instead of an XML parser. On the way out, each raw text is escaped once and the finished
 * markup is then wrapped from the inside outward; the writer splits the result into its two lines.
 * On the way in, findlocal cuts out one element at a time, and readsourcedataset applies it to
 * ever smaller pieces, so that a name is looked up within its parent. Identities of other data
 * sets come from the same scan and are checked in a separate call.
 */
#include "editors/sourcedataset.h"

#include "editors/metabinding.h"
#include "model/ilcdreference.h"
#include "toolkit/textfile.h"
#include "toolkit/xml.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace {

const char* const stylesheet =
    "<?xml-stylesheet version=\"1.0\" href=\"../../stylesheets/source2html.xsl\" type=\"text/xsl\"?>";

bool iswhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Texts are escaped in full: a "<" or "&" of the user's text would otherwise end the element or
// start an entity, and a line break would cut the data set's line in two. Attribute values also
// get their quotes escaped, and an "&amp;" the user typed becomes "&amp;amp;", so that it reads
// back as typed (the toolkit's escape would keep it, and the reader turn it into "&").
std::string escapedtext(std::string_view text, bool attributevalue = false)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        // findlocal takes the first ">" after a tag's name as the end of that tag, so a raw one
        // inside an attribute value would cut the tag short when the file is read back.
        case '>': escaped += "&gt;"; break;
        case '\r': escaped += "&#13;"; break;
        case '\n': escaped += "&#10;"; break;
        // Attribute values are written between double quotes, so a quote in them would end the
        // value early; in element content it can stay as typed.
        case '"': escaped += attributevalue ? "&quot;" : "\""; break;
        case '\'': escaped += attributevalue ? "&apos;" : "'"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string element(std::string content, std::string_view name)
{
    // The toolkit call wraps the string it is given in place, so the content is taken by value and
    // the caller's string stays unchanged.
    Txml::element(content, name);
    return content;
}

std::string element(std::string content, std::string_view name, std::string_view attributes)
{
    Txml::elementwithattributes(content, name, attributes);
    return content;
}

std::string attribute(std::string_view name, std::string_view value)
{
    // The leading blank lets calls be joined with "+" into an attribute list that can follow an
    // element name directly: a name "level" with the value "0" gives a blank and then level="0".
    return " " + std::string(name) + "=\"" + escapedtext(value, true) + "\"";
}

std::string englishtext(std::string_view name, std::string_view text)
{
    return element(escapedtext(text), name, attribute("xml:lang", "en"));
}

struct Found {
    bool found = false;
    std::string attributes;
    std::string content;
};

// The first element whose local name is `local`, whatever its prefix, with or without
// attributes, self-closing or not.
Found findlocal(std::string_view text, std::string_view local)
{
    std::size_t pos = 0;
    // Walks from one "<" to the next and compares the local name of each tag, so elements are
    // tested in document order and at any depth.
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        const std::size_t namestart = pos + 1;
        std::size_t nameend = namestart;
        while (nameend < text.size() && !iswhite(text[nameend]) && text[nameend] != '>' && text[nameend] != '/')
            ++nameend;
        // A closing tag yields an empty name, because the scan above stops at its "/"; the test
        // below then passes over it.
        const std::string_view qualified = text.substr(namestart, nameend - namestart);
        // The part up to the last colon is the prefix: "common:category" is compared as
        // "category".
        const std::size_t colon = qualified.rfind(':');
        const std::string_view name = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        // Moved on before any "continue", so the search advances past this name and next looks
        // inside the element just refused.
        pos = nameend;
        if (qualified.empty() || name != local) continue;
        const std::size_t tagend = text.find('>', nameend);
        if (tagend == std::string_view::npos) return {};
        // The index is valid because the name is not empty, so at least one character lies between
        // "<" and ">".
        const bool selfclosing = text[tagend - 1] == '/';
        Found found;
        // Keeps the blank before the first attribute and drops the closing "/": a tag with
        // uri="x"/ after its name gives a blank and uri="x". attributevalue relies on a blank or
        // the start of the text before a name.
        found.attributes = std::string(text.substr(nameend, (selfclosing ? tagend - 1 : tagend) - nameend));
        if (!selfclosing) {
            // The end tag is sought with the prefix the start tag had, since the local name alone
            // would not match "</common:category>".
            const std::string close = "</" + std::string(qualified) + ">";
            const std::size_t closeat = text.find(close, tagend + 1);
            // An element without its end tag counts as not found, and the search does not go on to
            // a later one of the same name.
            if (closeat == std::string_view::npos) return {};
            found.content = std::string(text.substr(tagend + 1, closeat - tagend - 1));
        }
        found.found = true;
        return found;
    }
    return {};
}

std::string content(std::string_view text, std::string_view local) { return findlocal(text, local).content; }

// The text of a leaf element, its entities replaced once.
std::string leaf(std::string_view text, std::string_view local)
{
    std::string value = content(text, local);
    // A value that still holds "<" contains markup and is returned raw; replacing its entities
    // would mix escaped text with real tags.
    if (value.find('<') == std::string::npos) Txml::unescape(value);
    return value;
}

// The value of the attribute of exactly that name.
std::string attributevalue(std::string_view attributes, std::string_view name)
{
    std::size_t pos = 0;
    while ((pos = attributes.find(name, pos)) != std::string_view::npos) {
        // Refuses a hit in the middle of a longer name: looking for "lang" in xml:lang="en" finds
        // it after a colon, not after a blank, and goes on.
        const bool startsname = pos == 0 || iswhite(attributes[pos - 1]);
        std::size_t at = pos + name.size();
        // Set before the checks, so that each "continue" resumes behind this hit and the loop
        // cannot find it again.
        pos = at;
        if (!startsname) continue;
        while (at < attributes.size() && iswhite(attributes[at])) ++at;
        if (at >= attributes.size() || attributes[at] != '=') continue;
        ++at;
        while (at < attributes.size() && iswhite(attributes[at])) ++at;
        if (at >= attributes.size() || (attributes[at] != '"' && attributes[at] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside.
        const std::size_t end = attributes.find(attributes[at], at + 1);
        if (end == std::string_view::npos) return {};
        std::string value(attributes.substr(at + 1, end - at - 1));
        Txml::unescape(value);
        return value;
    }
    return {};
}

std::string trimmed(std::string text)
{
    const auto white = [](char c) { return iswhite(c); };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), white));
    // The base of the reverse iterator points just behind the last character that is not white. A
    // text of blanks alone was already emptied by the erase before, and nothing is left to do
    // here.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), white).base(), text.end());
    return text;
}

std::string filenameof(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

SourceDataSet newsourcedataset()
{
    SourceDataSet dataset;
    dataset.uuid = guidtostr(newguid());
    dataset.dateandtimecompleted = nowtextwithseconds();
    dataset.datasetversion = "01.00.000";
    Treference2& format = dataset.formatreference;
    format.type = "source data";
    // The file name in this uri repeats the UUID and the version set below; the three have to be
    // changed together.
    format.uri = "ELCD_format_1_0_Data_set_formats_5bb337b3-9a1a-11da-a72b-0800200c9a68_01.00.000.xml";
    format.refObjectId = strtoguid("5bb337b3-9a1a-11da-a72b-0800200c9a68");
    format.version = "01.00.000";
    format.shortDescription = "ELCD format 1.0";
    format.lang = "en";
    return dataset;
}

std::string sourcedatasettext(const SourceDataSet& dataset)
{
    const Treference2& format = dataset.formatreference;
    // Built from the innermost element outward: only raw fields go through escapedtext, while
    // results of element are joined as they are. Escaping a finished element would turn its tags
    // into text.
    const std::string information = element(
        element(escapedtext(dataset.uuid), "UUID") + englishtext("shortName", dataset.shortname) +
            element(escapedtext(dataset.sourcecitation), "sourceCitation") +
            element(element(escapedtext(dataset.categoryinformation), "common:category", attribute("level", "0")),
                    "categoryInformation") +
            element(escapedtext(dataset.publicationtype), "publicationType") + [&] {
                // The string starts as the attribute list and becomes the whole empty element in
                // place; the lambda gives that call a variable to change in the middle of the
                // expression.
                std::string uri = attribute("uri", dataset.digitalfile);
                Txml::emptyelement(uri, "referenceToDigitalFile");
                return uri;
            }(),
        "dataSetInformation");
    const std::string formatattributes = attribute("type", format.type) + attribute("uri", format.uri) +
                                         attribute("refObjectId", guidtostr(format.refObjectId)) +
                                         attribute("version", format.version);
    const std::string administrative = element(
        element(element(escapedtext(dataset.dateandtimecompleted), "dateAndTimeCompleted") +
                    element(englishtext("common:shortDescription", format.shortDescription),
                            "referenceToDataSetFormat", formatattributes),
                "dataEntryBy") +
            element(element(escapedtext(dataset.datasetversion), "dataSetVersion") +
                        element(escapedtext(dataset.permanentdataseturi), "permanentDataSetURI"),
                    "publicationAndOwnership"),
        "administrativeInformation");
    const std::string rootattributes =
        attribute("xmlns", ilcdsourcenamespace) + attribute("xmlns:common", ilcdcommonnamespace) +
        attribute("xmlns:xsi", xmlschemainstancenamespace) +
        attribute("xsi:schemaLocation", std::string(ilcdsourcenamespace) + " ../../schemas/ELCD_SourceDataSet.xsd") +
        attribute("categories", "../ELCDCategories.xml") + attribute("version", "1.0");
    std::string declaration;
    Txml::header(declaration);
    // writesourcedataset depends on this shape: a line break after the declaration, none inside
    // the second line, and one at the very end. No field can add a break, since escapedtext turns
    // CR and LF into entities.
    return declaration + "\r\n" + stylesheet +
           element(element(information, "sourceInformation") + administrative, "sourceDataSet", rootattributes) +
           "\r\n";
}

void writesourcedataset(const std::string& filename, const SourceDataSet& dataset)
{
    const std::string text = sourcedatasettext(dataset);
    const std::size_t firstend = text.find("\r\n");
    Ttextfile file = Ttextfile::createwriter(filename);
    file.writestring(text.substr(0, firstend));
    // Skips the two characters of the first break and leaves out the two of the last, hence the 4.
    // For "AB", CR LF, "CDE", CR LF the size is 9 and firstend is 2, so 9 - 2 - 4 = 3 characters,
    // "CDE", are written.
    file.writestring(text.substr(firstend + 2, text.size() - firstend - 4));
    file.close();
}

std::optional<SourceDataSet> readsourcedataset(const std::string& filename)
{
    const std::optional<std::string> text = readilcdfile(filename);
    if (!text) return std::nullopt;
    SourceDataSet dataset;
    // Narrowed step by step, so that an element of the same name elsewhere in the file is not
    // taken. A missing parent gives an empty text, in which the later lookups find nothing.
    const std::string information = content(content(*text, "sourceInformation"), "dataSetInformation");
    // Blanks or line breaks around the UUID are removed, as files may be laid out differently from
    // the ones written here; the other texts keep theirs.
    dataset.uuid = trimmed(leaf(information, "UUID"));
    dataset.shortname = leaf(information, "shortName");
    dataset.sourcecitation = leaf(information, "sourceCitation");
    dataset.categoryinformation = leaf(content(information, "categoryInformation"), "category");
    dataset.publicationtype = leaf(information, "publicationType");
    // The uri sits in an attribute of an element that is written empty, so the attributes are read
    // and not the content.
    dataset.digitalfile = attributevalue(findlocal(information, "referenceToDigitalFile").attributes, "uri");
    const std::string administrative = content(*text, "administrativeInformation");
    const std::string entry = content(administrative, "dataEntryBy");
    dataset.dateandtimecompleted = leaf(entry, "dateAndTimeCompleted");
    const Found format = findlocal(entry, "referenceToDataSetFormat");
    Treference2& reference = dataset.formatreference;
    reference.type = attributevalue(format.attributes, "type");
    reference.uri = attributevalue(format.attributes, "uri");
    reference.refObjectId = strtoguid(trimmed(attributevalue(format.attributes, "refObjectId")));
    reference.version = attributevalue(format.attributes, "version");
    reference.subReference = leaf(format.content, "subReference");
    // The element is looked up here for its attributes, which hold the language; its text comes
    // through leaf, which also replaces the entities.
    const Found description = findlocal(format.content, "shortDescription");
    reference.lang = attributevalue(description.attributes, "xml:lang");
    reference.shortDescription = leaf(format.content, "shortDescription");
    const std::string publication = content(administrative, "publicationAndOwnership");
    dataset.datasetversion = leaf(publication, "dataSetVersion");
    dataset.permanentdataseturi = leaf(publication, "permanentDataSetURI");
    return dataset;
}

std::string withxmlextension(const std::string& filename)
{
    // A name of fewer than four characters leaves this empty and so gets the extension.
    std::string end = filename.size() >= 4 ? filename.substr(filename.size() - 4) : std::string();
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char can hold for letters outside ASCII.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".xml" ? filename : filename + ".xml";
}

std::string proposedsourcefilename(const SourceDataSet& dataset)
{
    std::string name = dataset.shortname + "_" + dataset.uuid + "_" + dataset.datasetversion;
    std::replace(name.begin(), name.end(), ' ', '_');
    // With version "01.00.000" the name ends in ".000", which is not ".xml", so the result ends in
    // "_01.00.000.xml".
    return withxmlextension(name);
}

Treference2 savedsourcereference(const SourceDataSet& dataset, const std::string& filename)
{
    // Starts as a copy of the format reference, so what is not overwritten below, such as the
    // language, is carried over.
    Treference2 reference = dataset.formatreference;
    reference.refObjectId = strtoguid(dataset.uuid);
    reference.shortDescription = dataset.shortname;
    reference.version = dataset.datasetversion;
    reference.uri = "..\\sources\\" + filenameof(filename);
    reference.type = "source data set";
    // The sub-reference copied above belongs to the data set format and says nothing about the
    // saved file.
    reference.subReference.clear();
    return reference;
}

std::optional<DataSetIdentity> readdatasetidentity(const std::string& filename)
{
    const std::optional<std::string> text = readilcdfile(filename);
    if (!text) return std::nullopt;
    DataSetIdentity identity;
    // Searched in the whole text, because the element around it has a different name in each kind
    // of data set.
    const std::string information = content(*text, "dataSetInformation");
    identity.uuid = trimmed(leaf(information, "UUID"));
    identity.shortname = leaf(information, "shortName");
    identity.version = leaf(*text, "dataSetVersion");
    const std::string format = findlocal(*text, "referenceToDataSetFormat").attributes;
    identity.formattype = attributevalue(format, "type");
    identity.formatversion = attributevalue(format, "version");
    return identity;
}

std::string checkdatasetidentity(const DataSetIdentity& identity, const std::string& filename)
{
    if (identity.uuid.empty()) return "No UUID found in " + filenameof(filename);
    try {
        // Called for its exception alone: the number is dropped, and a text it refuses gives the
        // message to return.
        strtoguid(identity.uuid);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
