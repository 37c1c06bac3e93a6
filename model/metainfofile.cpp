/*
 * Turns the meta-information of flows, processes and categories, and the codes and comments of
 * matrix entries, into a text of lines beside a project file, and puts such a text back. One set
 * of field templates describes the records; a writer, a blanker and a reader run over them, so
 * written and sought keys are the same strings. metainformationtext writes blocks for items, then
 * the entries; applymetainformation parses, fits blocks to the target by number and name, and
 * places entries through them. Both work on the global item lists, which must be filled first. A
 * hash of the project file ties the two files together.
 */
#include "model/metainfofile.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/metainfo.h"
#include "model/processes.h"

#include "toolkit/fileio.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

// --- the fields of the records, one description for writing, blanking and reading
//
// A visitor V offers text, byte, integer, number, guid, strings (a text vector), group (a
// record inside) and list (a vector of records). R is the record, const while writing.

template <class V, class R>
void datasetfields(V& v, R& d)
{
    // The key strings are the file format itself. Renaming one makes the reader miss that field in
    // files already written, and a missed field stays blank without a message.
    v.byte("type", d.type);
    v.byte("energyValues", d.energyValues);
    v.byte("impactAssessmentResult", d.impactAssessmentResult);
    v.text("timestamp", d.timestamp);
    v.text("version", d.version);
    v.text("internalVersion", d.internalVersion);
    v.text("languageCode", d.languageCode);
    v.text("localLanguageCode", d.localLanguageCode);
}

template <class V, class R>
void sourcefields(V& v, R& s)
{
    // The order of the calls sets only the order of the lines in the file; reading looks each key
    // up by name, so fields may be moved or added without harm to older files.
    v.integer("number", s.number);
    v.integer("sourceType", s.sourceType);
    v.integer("year", s.year);
    v.text("firstAuthor", s.firstAuthor);
    v.text("additionalAuthors", s.additionalAuthors);
    v.text("title", s.title);
    v.text("pageNumbers", s.pageNumbers);
    v.text("nameOfEditors", s.nameOfEditors);
    v.text("titleOfAnthology", s.titleOfAnthology);
    v.text("placeOfPublications", s.placeOfPublications);
    v.text("publisher", s.publisher);
    v.text("journal", s.journal);
    v.text("volumeNo", s.volumeNo);
    v.text("issueNo", s.issueNo);
    v.text("text", s.text);
}

template <class V, class R>
void personfields(V& v, R& p)
{
    v.integer("number", p.number);
    v.text("name", p.name);
    v.text("address", p.address);
    v.text("telephone", p.telephone);
    v.text("telefax", p.telefax);
    v.text("email", p.email);
    v.text("companyCode", p.companyCode);
    v.text("countryCode", p.countryCode);
}

template <class V, class R>
void descriptionfields(V& v, R& d)
{
    v.text("name", d.name);
    v.text("localName", d.localName);
    v.byte("datasetRelatesToProduct", d.datasetRelatesToProduct);
    v.byte("dataValidForEntirePeriod", d.dataValidForEntirePeriod);
    v.byte("copyright", d.copyright);
    v.text("unit", d.unit);
    v.text("category", d.category);
    v.text("subCategory", d.subCategory);
    v.text("localCategory", d.localCategory);
    v.text("localSubCategory", d.localSubCategory);
    v.text("generalComment", d.generalComment);
    v.text("location", d.location);
    v.text("geographyText", d.geographyText);
    v.text("timePeriodText", d.timePeriodText);
    v.text("startYear", d.startYear);
    v.text("endYear", d.endYear);
    v.text("percent", d.percent);
    v.text("productionVolume", d.productionVolume);
    v.text("samplingProcedure", d.samplingProcedure);
    v.text("extrapolations", d.extrapolations);
    v.text("uncertaintyAdjustments", d.uncertaintyAdjustments);
    v.text("proofReadingDetails", d.proofReadingDetails);
    v.text("proofReadingValidator", d.proofReadingValidator);
    v.text("accessRestrictedTo", d.accessRestrictedTo);
    v.text("pageNumbers", d.pageNumbers);
    v.number("amount", d.amount);
    v.integer("number", d.number);
    v.integer("dataEntryByPerson", d.dataEntryByPerson);
    v.integer("qualityNetwork", d.qualityNetwork);
    v.integer("dataGeneratorPerson", d.dataGeneratorPerson);
    v.integer("dataPublishedIn", d.dataPublishedIn);
    v.integer("referenceToPublishedSource", d.referenceToPublishedSource);
    // Three shapes meet here: synonyms are bare texts with keys such as "synonyms.2", sources and
    // persons are lists of records with keys such as "sources.2.title", and datasetinformation is
    // one record inside with keys such as "datasetinformation.version".
    v.strings("synonyms", d.synonyms);
    // The lambdas take the visitor as a parameter rather than capturing v, because a reader passes
    // a new inner visitor with a longer prefix. Using v inside would look the fields up at the
    // outer level.
    v.list("sources", d.sources, [](auto& w, auto& s) { sourcefields(w, s); });
    v.list("persons", d.persons, [](auto& w, auto& p) { personfields(w, p); });
    v.group("datasetinformation", d.datasetinformation, [](auto& w, auto& i) { datasetfields(w, i); });
}

template <class V, class R>
void process1fields(V& v, R& r)
{
    // The description fields are called directly and not through a group, so they share one level
    // with the fields below: "ecospold.name" stands beside "ecospold.formula". A new key here must
    // therefore differ from the keys of descriptionfields.
    descriptionfields(v, r);
    v.byte("infrastructureProcess", r.infrastructureProcess);
    v.byte("infrastructureIncluded", r.infrastructureIncluded);
    v.text("includedProcesses", r.includedProcesses);
    v.text("formula", r.formula);
    v.text("CASNumber", r.CASNumber);
    v.text("statisticalClassification", r.statisticalClassification);
    v.text("technologyText", r.technologyText);
}

template <class V, class R>
void flow1fields(V& v, R& r)
{
    v.integer("number", r.number);
    v.byte("datasetRelatesToProduct", r.datasetRelatesToProduct);
    v.text("category", r.category);
    v.text("subCategory", r.subCategory);
    v.text("localCategory", r.localCategory);
    v.text("localSubCategory", r.localSubCategory);
    v.text("CASNumber", r.CASNumber);
    v.text("name", r.name);
    v.text("location", r.location);
    v.text("unit", r.unit);
    v.text("formula", r.formula);
    v.text("referenceToSource", r.referenceToSource);
    v.text("pageNumbers", r.pageNumbers);
    v.text("localName", r.localName);
    v.text("infrastructureProcess", r.infrastructureProcess);
    v.group("datasetinformation", r.datasetinformation, [](auto& w, auto& i) { datasetfields(w, i); });
}

template <class V, class R>
void referencefields(V& v, R& r)
{
    v.text("uri", r.uri);
    v.text("type", r.type);
    v.text("version", r.version);
    v.text("subReference", r.subReference);
    v.text("shortDescription", r.shortDescription);
    v.text("lang", r.lang);
    v.guid("refObjectId", r.refObjectId);
}

template <class V, class R>
void reference(V& v, const char* key, R& r)
{
    // The key becomes the prefix of the seven fields, as in "referenceToSource.uri". A reference
    // with nothing set leaves no line and is read back as a blank one.
    v.group(key, r, [](auto& w, auto& x) { referencefields(w, x); });
}

template <class V, class R>
void references(V& v, const char* key, R& list)
{
    // Unlike a single reference, each element of a list also has a line of its own, so an element
    // with nothing set still counts towards the length.
    v.list(key, list, [](auto& w, auto& x) { referencefields(w, x); });
}

template <class V, class R>
void flow2fields(V& v, R& r)
{
    v.guid("UUID", r.UUID);
    v.text("baseName", r.baseName);
    v.text("treatmentStandardsRoutes", r.treatmentStandardsRoutes);
    v.text("mixTypeAndLocation", r.mixTypeAndLocation);
    v.text("flowProperties", r.flowProperties);
    v.text("synonyms", r.synonyms);
    v.text("category0", r.category0);
    v.text("category1", r.category1);
    v.text("CASNumber", r.CASNumber);
    v.text("sumFormula", r.sumFormula);
    v.text("generalComment", r.generalComment);
    // A list within a list: the second reference of the first classification has the key
    // "statisticalClassification.1.referenceToSource.2", and its address field adds ".uri" to
    // that. While reading, inner and outer elements draw on the same budget, Block::elementsleft.
    v.list("statisticalClassification", r.statisticalClassification, [](auto& w, auto& c) {
        w.text("classification", c.classification);
        references(w, "referenceToSource", c.referenceToSource);
    });
    v.text("referenceToReferenceFlowProperty", r.referenceToReferenceFlowProperty);
    v.text("locationOfSupply", r.locationOfSupply);
    v.text("typeOfDataSet", r.typeOfDataSet);
    references(v, "referenceToSupportedImpactAssessmentMethods", r.referenceToSupportedImpactAssessmentMethods);
    v.text("dateAndTimeCompleted", r.dateAndTimeCompleted);
    v.text("dataSetVersion", r.dataSetVersion);
    v.text("permanentDataSetURI", r.permanentDataSetURI);
    v.text("copyright", r.copyright);
    v.text("accessRestriction", r.accessRestriction);
    reference(v, "referenceToDataSetFormat", r.referenceToDataSetFormat);
    reference(v, "referenceToPersonOrEntityEnteringTheData", r.referenceToPersonOrEntityEnteringTheData);
    reference(v, "referenceToOwnershipOfData", r.referenceToOwnershipOfData);
    v.list("flowPropertiesList", r.flowPropertiesList, [](auto& w, auto& p) {
        // The helpers get w, the visitor of this element, and not v; with v the reference would
        // lose the "flowPropertiesList.1." part of its key.
        reference(w, "referenceToFlowPropertyDataSet", p.referenceToFlowPropertyDataSet);
        w.text("dataSetInternalID", p.dataSetInternalID);
        w.text("meanValue", p.meanValue);
        w.text("minimumValue", p.minimumValue);
        w.text("maximumValue", p.maximumValue);
        w.text("uncertaintyDistributionType", p.uncertaintyDistributionType);
        w.text("relativeStandardDeviation95In", p.relativeStandardDeviation95In);
        w.text("dataDerivationTypeStatus", p.dataDerivationTypeStatus);
    });
}

template <class V, class R>
void process2fields(V& v, R& r)
{
    // A null id writes no line, so after reading, the null id set by the blanker stands for "none
    // given".
    v.guid("UUID", r.UUID);
    v.text("baseName", r.baseName);
    v.text("mixTypeAndLocation", r.mixTypeAndLocation);
    v.text("synonyms", r.synonyms);
    v.text("category0", r.category0);
    v.text("category1", r.category1);
    v.text("statisticalClassificationCode", r.statisticalClassificationCode);
    v.text("generalComment", r.generalComment);
    v.text("quantitativeReferenceType", r.quantitativeReferenceType);
    v.text("referenceToReferenceFlow", r.referenceToReferenceFlow);
    v.text("referenceYear", r.referenceYear);
    v.text("dataSetValidUntil", r.dataSetValidUntil);
    v.text("timeRepresentativityDescription", r.timeRepresentativityDescription);
    v.text("location", r.location);
    v.text("descriptionOfRestrictions", r.descriptionOfRestrictions);
    v.text("technologyDescriptionAndIncludedProcessesAndLCIResults",
           r.technologyDescriptionAndIncludedProcessesAndLCIResults);
    v.text("technologicalApplicability", r.technologicalApplicability);
    v.text("typeOfDataSet", r.typeOfDataSet);
    v.text("LCIMethodPrinciple", r.LCIMethodPrinciple);
    v.text("deviationFromLCIMethodPrinciple", r.deviationFromLCIMethodPrinciple);
    v.text("allocationOrSystemExpansionPrinciples", r.allocationOrSystemExpansionPrinciples);
    v.text("deviationsFromAllocationOrSystemExpansionPrinciplesExplanations",
           r.deviationsFromAllocationOrSystemExpansionPrinciplesExplanations);
    v.text("modellingConstants", r.modellingConstants);
    v.text("deviationFromModellingConstants", r.deviationFromModellingConstants);
    v.text("dataCompletenessPrinciples", r.dataCompletenessPrinciples);
    v.text("deviationFromDataCompletenessPrinciples", r.deviationFromDataCompletenessPrinciples);
    v.text("dataSelectionAndCombinationPrinciples", r.dataSelectionAndCombinationPrinciples);
    v.text("deviationFromDataSelectionAndCombinationPrinciples", r.deviationFromDataSelectionAndCombinationPrinciples);
    v.text("dataTreatmentAndExtrapolationsPrinciples", r.dataTreatmentAndExtrapolationsPrinciples);
    v.text("deviationFromDataTreatmentAndExtrapolationsPrinciples",
           r.deviationFromDataTreatmentAndExtrapolationsPrinciples);
    v.text("samplingProcedure", r.samplingProcedure);
    v.text("useAdviceForDataSet", r.useAdviceForDataSet);
    v.text("approvalOfOverallConformity", r.approvalOfOverallConformity);
    v.text("nomenclatureAndHierarchyConformity", r.nomenclatureAndHierarchyConformity);
    v.text("methodologicalConformity", r.methodologicalConformity);
    v.text("reviewConformity", r.reviewConformity);
    v.text("documentationConformity", r.documentationConformity);
    v.text("intendedApplication", r.intendedApplication);
    v.text("dateAndTimeCompleted", r.dateAndTimeCompleted);
    v.text("dataSetVersion", r.dataSetVersion);
    v.text("permanentDataSetURI", r.permanentDataSetURI);
    v.text("workflowAndPublicationStatus", r.workflowAndPublicationStatus);
    v.text("copyright", r.copyright);
    v.text("accessRestrictions", r.accessRestrictions);
    reference(v, "referenceToSource", r.referenceToSource);
    reference(v, "referenceToLCIMethodAndAllocationPrinciplesAndModellingConstantsDetails",
              r.referenceToLCIMethodAndAllocationPrinciplesAndModellingConstantsDetails);
    reference(v, "referenceToConformitySystem", r.referenceToConformitySystem);
    reference(v, "referenceToCommissioner", r.referenceToCommissioner);
    reference(v, "referenceToPersonOrEntityGeneratingTheDataSet", r.referenceToPersonOrEntityGeneratingTheDataSet);
    reference(v, "referenceToDataSetFormat", r.referenceToDataSetFormat);
    reference(v, "referenceToOriginOfDataSet", r.referenceToOriginOfDataSet);
    reference(v, "referenceToPersonOrEntityEnteringTheData", r.referenceToPersonOrEntityEnteringTheData);
    reference(v, "dataSetUseApproval", r.dataSetUseApproval);
    reference(v, "referenceToPublication", r.referenceToPublication);
    reference(v, "referenceToOwnershipOfDataSet", r.referenceToOwnershipOfDataSet);
    references(v, "referenceToTechnologyFlowDiagrammOrPicture", r.referenceToTechnologyFlowDiagrammOrPicture);
    references(v, "referenceToDataSource", r.referenceToDataSource);
}

template <class V, class R>
void sourceidfields(V& v, R& id)
{
    // takesourceid looks for these three names with "sourceid." in front to see whether a block
    // holds an id at all. A name changed or added here must be changed or added there too.
    v.byte("kind", id.kind);
    v.integer("number", id.number);
    v.guid("uuid", id.uuid);
}

// --- texts on one line

std::string escaped(std::string_view text)
{
    // Tabs separate fields and line ends separate lines, so neither may appear raw in a value. The
    // backslash is doubled as well, since otherwise a text that really holds a backslash and a t
    // would come back as a tab.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}

// Undoes escaped in one pass from left to right, taking each backslash together with the character
// after it. Two backslashes followed by n thus give one backslash and the letter n, not a line
// end; replacing the sequences one kind after another would get this wrong.
std::string unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash with nothing after it is kept as it is. The length test also guards the read
        // of the next character below.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        default: out += text[i];   // "\\" and anything a later version may escape
        }
    }
    return out;
}

std::string numbertext(float x)
{
    // to_chars without a format gives the shortest digits that from_chars reads back to the same
    // float, and it ignores the locale, so a decimal comma can never get in. For 0.1f the text is
    // "0.1".
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, x).ptr;
    return std::string(digits, end);
}

// "sources.2": the key of a list's element.
std::string elementkey(std::string_view list, std::uint32_t k)
{
    // Elements count from 1, as in the text vectors; takefield rejects an element number 0.
    std::string key(list);
    key += '.';
    key += std::to_string(k);
    return key;
}

// --- writing

class FieldWriter {
public:
    // Only a reference to the text is held. The text must outlive the writer, and the caller may
    // add lines of its own to it in between, as metainformationtext does with the headers.
    explicit FieldWriter(std::string& out) : m_out(out) {}

    void text(const char* key, const std::string& value)
    {
        // Left-out fields keep the file small and lose nothing, because readrecord and
        // FieldReader::list blank a record before reading it.
        if (!value.empty()) line(key, escaped(value));
    }
    void byte(const char* key, std::uint8_t value)
    {
        if (value != 0) line(key, std::to_string(value));
    }
    void integer(const char* key, std::int32_t value)
    {
        if (value != 0) line(key, std::to_string(value));
    }
    void number(const char* key, float value)
    {
        // NaN is written as a value of its own. Negative zero compares equal to zero, so it gets
        // no line and is read back as plain zero.
        if (value != 0 || std::isnan(value)) line(key, numbertext(value));
    }
    void guid(const char* key, const Guid& value)
    {
        if (!isnullguid(value)) line(key, guidtostr(value));
    }
    void strings(const char* key, const Tstrvector& list)
    {
        // Every element has its line, an empty one too: the list keeps its length.
        for (std::uint32_t k = 1; k <= list.length; ++k) line(elementkey(key, k), escaped(list.getelement(k)));
    }
    // Lengthens the prefix while the fields are written and cuts it back afterwards, so groups can
    // nest: within "ecospold." the group datasetinformation writes
    // "ecospold.datasetinformation.version". A group leaves no line of its own; where presence
    // matters, the caller writes a marker first.
    template <class T, class F>
    void group(const char* key, const T& record, F fields)
    {
        const std::size_t size = m_prefix.size();
        m_prefix += key;
        m_prefix += '.';
        fields(*this, record);
        m_prefix.resize(size);
    }
    template <class T, class F>
    void list(const char* key, const std::vector<T>& records, F fields)
    {
        // The length is taken once, before the loop, and each element starts from it. With key
        // "sources" and two records, the lines are "sources.1", its fields as "sources.1.title"
        // and so on, then "sources.2" with its fields.
        const std::size_t size = m_prefix.size();
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::string element = elementkey(key, static_cast<std::uint32_t>(k + 1));
            // The marker must stay even though fields follow it. takefield learns a list's length
            // from keys that end in a number, and "sources.1.title" does not; the marker is also
            // the line that pays for this element in the reader's budget.
            marker(element);
            m_prefix += element;
            m_prefix += '.';
            fields(*this, records[k]);
            // Without this cut the second element would be written as "sources.1.sources.2.".
            m_prefix.resize(size);
        }
    }
    // A line of its own key: a record or list element that is there, whatever it holds.
    void marker(std::string_view key)
    {
        // No tab follows the key, so takefield stores it with an empty value, and takerecords can
        // ask whether the key is there.
        m_out += m_prefix;
        m_out += key;
        m_out += "\r\n";
    }

private:
    // The value must be escaped already; it is copied as it stands. CR LF is written whatever the
    // platform, and the reader accepts LF alone as well.
    void line(std::string_view key, std::string_view value)
    {
        m_out += m_prefix;
        m_out += key;
        m_out += '\t';
        m_out += value;
        m_out += "\r\n";
    }

    std::string& m_out;
    // What goes in front of the next key: empty, or ending in a dot. group and list leave it as
    // they found it.
    std::string m_prefix;
};

// Everything empty or zero, so that what a reader does not find stays as the writer left it out.
struct FieldBlanker {
    // The signatures match those of the other visitors, so the same field templates can run over
    // it; the keys are not needed.
    void text(const char*, std::string& value) { value.clear(); }
    void byte(const char*, std::uint8_t& value) { value = 0; }
    void integer(const char*, std::int32_t& value) { value = 0; }
    void number(const char*, float& value) { value = 0; }
    void guid(const char*, Guid& value) { value = nullguid(); }
    void strings(const char*, Tstrvector& list) { list.setsize(0); }
    template <class T, class F>
    void group(const char*, T& record, F fields)
    {
        fields(*this, record);
    }
    template <class T, class F>
    void list(const char*, std::vector<T>& records, F)
    {
        // The function for the elements goes unused, since no element is left to blank.
        records.clear();
    }
};

// --- reading

// One item's lines: each key with its value, and each list with its length (the highest element
// number whose line is there).
struct Block {
    // The item as the file numbers it, not as the open project does; fitof turns one into the
    // other.
    Titemlabel label;
    std::string name;
    std::string header;   // as the file names the item, for messages
    // Keys are full, with all prefixes, and values are still escaped; FieldReader unescapes texts
    // when it hands them out. The transparent comparison lets the map be searched with other
    // string types.
    std::map<std::string, std::string, std::less<>> values;
    std::map<std::string, std::uint32_t, std::less<>> lengths;
    bool complete = false;   // another block or the end followed it
    // The list elements the reading may still make: every element written has a line of its
    // own in its block, so all the lists of a block together, nested ones included, are never
    // longer than its lines. Bounding each list alone by them would let a block of n lines make
    // n elements in each of n nested lists.
    mutable std::uint32_t elementsleft = 0;
    // The first list left empty for want of lines, and how many more were.
    mutable std::string overrun;
    // This and the two members above are mutable because readers hold the block const and still
    // have to share one running count across all their nested copies.
    mutable std::uint32_t overruns = 0;
    // The keys given more than once, in the order met: the first line of a key counts.
    std::vector<std::string> repeated;
};

// Looks up each field by prefix and key in a block. A missing key leaves the value alone, so the
// record must be blanked beforehand; a value that cannot be read leaves it alone too and puts the
// full key into the faults, from which applymetainformation makes one message per block.
class FieldReader {
public:
    FieldReader(const Block& block, std::string prefix, std::set<std::string>& faults)
        : m_block(block), m_prefix(std::move(prefix)), m_faults(faults)
    {
    }

    void text(const char* key, std::string& value)
    {
        if (const std::string* found = find(key)) value = unescaped(*found);
    }
    void byte(const char* key, std::uint8_t& value)
    {
        // whole has checked the range, so the cast loses nothing: "255" is taken, "256" becomes a
        // fault and the field stays as it was.
        if (const auto n = whole(key, 0, 255)) value = static_cast<std::uint8_t>(*n);
    }
    void integer(const char* key, std::int32_t& value)
    {
        using limits = std::numeric_limits<std::int32_t>;
        if (const auto n = whole(key, limits::min(), limits::max())) value = static_cast<std::int32_t>(*n);
    }
    void number(const char* key, float& value)
    {
        const std::string* found = find(key);
        if (!found) return;
        float x = 0;
        const auto [end, error] = std::from_chars(found->data(), found->data() + found->size(), x);
        // The number must fill the whole value. "1.5" is taken, while "1.5 kg" parses as 1.5 but
        // stops early and is a fault.
        if (error == std::errc() && end == found->data() + found->size())
            value = x;
        else
            fault(key);
    }
    void guid(const char* key, Guid& value)
    {
        const std::string* found = find(key);
        if (!found) return;
        try {
            // strtoguid reports a malformed id by throwing. Catching it here limits the damage to
            // this one field, and the rest of the block is still read.
            value = strtoguid(*found);
        } catch (const std::exception&) {
            fault(key);
        }
    }
    void strings(const char* key, Tstrvector& list)
    {
        // The length comes from the highest number met, so lines may be missing in between: with
        // only "synonyms.1" and "synonyms.3" the list gets three texts, the second one empty.
        // Elements are set in ascending order from an emptied list.
        const std::uint32_t n = elements(key);
        list.setsize(0);
        for (std::uint32_t k = 1; k <= n; ++k) {
            const std::string* found = find(elementkey(key, k));
            list.setelement(k, found ? unescaped(*found) : std::string());
        }
    }
    template <class T, class F>
    void group(const char* key, T& record, F fields)
    {
        // The inner reader shares the block and the fault set and differs only in its prefix, so a
        // fault deep inside is still reported with its full key.
        FieldReader inner(m_block, m_prefix + key + ".", m_faults);
        fields(inner, record);
    }
    template <class T, class F>
    void list(const char* key, std::vector<T>& records, F fields)
    {
        // Asking for the length also spends it from the block's budget, so elements must be called
        // once per list and not again just to look.
        const std::uint32_t n = elements(key);
        records.assign(n, T{});
        for (std::uint32_t k = 1; k <= n; ++k) {
            FieldBlanker blank;
            // Each new element is blanked before it is read, as readrecord does for the outermost
            // record; a field without a line then reads as empty or zero whatever T starts with.
            fields(blank, records[k - 1]);
            FieldReader inner(m_block, m_prefix + elementkey(key, k) + ".", m_faults);
            fields(inner, records[k - 1]);
        }
    }

private:
    const std::string* find(std::string_view key) const
    {
        // A null result means that the key has no line. A key that stands alone on its line gives
        // a pointer to an empty text instead, which number, whole and guid try to parse.
        const auto at = m_block.values.find(m_prefix + std::string(key));
        return at == m_block.values.end() ? nullptr : &at->second;
    }
    // The length of a list, taken from what the block's lines still allow; a list longer than
    // that is left empty.
    std::uint32_t elements(std::string_view key) const
    {
        // A list without any line has length 0 and costs nothing. With 5 lines in the block, a
        // list of 3 leaves 2; a following list that claims 4 stays empty and leaves the 2
        // untouched, so a later list of 2 still gets its elements.
        const auto at = m_block.lengths.find(m_prefix + std::string(key));
        const std::uint32_t n = at == m_block.lengths.end() ? 0 : at->second;
        if (n <= m_block.elementsleft) {
            m_block.elementsleft -= n;
            return n;
        }
        // The old value of the counter is tested, so only the first list that did not fit is
        // named, while every further one is still counted.
        if (m_block.overruns++ == 0) m_block.overrun = m_prefix + std::string(key);
        return 0;
    }
    // Parses into 64 bits first, so a number too large for the field is seen as out of range
    // instead of being cut down to fit. Trailing characters, an empty value and a leading plus
    // sign are faults as well.
    std::optional<std::int64_t> whole(const char* key, std::int64_t least, std::int64_t most)
    {
        const std::string* found = find(key);
        if (!found) return std::nullopt;
        std::int64_t n = 0;
        const auto [end, error] = std::from_chars(found->data(), found->data() + found->size(), n);
        if (error != std::errc() || end != found->data() + found->size() || n < least || n > most) {
            fault(key);
            return std::nullopt;
        }
        return n;
    }
    // A set keeps a key once however often it fails, and gives the message a sorted order.
    void fault(std::string_view key) { m_faults.insert(m_prefix + std::string(key)); }

    // The reader owns neither the block nor the fault set; both must outlive it and the inner
    // readers made from it.
    const Block& m_block;
    std::string m_prefix;
    std::set<std::string>& m_faults;
};

// Makes a blank record and then fills in what the block holds under the key. The key has to be the
// one the writer used for both the marker and the group, "ecospold" or "elcd". Reading spends the
// block's element budget, so a record should be read only once.
template <class T, class F>
T readrecord(const Block& block, const char* key, std::set<std::string>& faults, F fields)
{
    T record{};
    FieldBlanker blank;
    fields(blank, record);
    FieldReader reader(block, std::string(key) + ".", faults);
    fields(reader, record);
    return record;
}

// --- the lists of items the file names

enum class Kind : std::uint8_t { economic, environmental, process, category };

// G and W are one kind because both letters number the same list of economic flows. A flow whose
// letter differs from the one in the file is therefore still found by its number and name.
std::optional<Kind> kindof(char letter)
{
    switch (letter) {
    case 'G':
    case 'W': return Kind::economic;
    case 'E': return Kind::environmental;
    case 'P': return Kind::process;
    case 'C': return Kind::category;
    default: return std::nullopt;
    }
}

// Words for the messages only; the file itself uses the letters of the labels.
const char* nounof(Kind kind, bool plural)
{
    switch (kind) {
    case Kind::economic: return plural ? "economic flows" : "economic flow";
    case Kind::environmental: return plural ? "environmental flows" : "environmental flow";
    case Kind::process: return plural ? "processes" : "process";
    default: return plural ? "categories" : "category";
    }
}

// --- what an item holds beyond the project file

template <class Record>
bool hasmeta(const Record& item)
{
    bool any = item.metaformat != 0 || static_cast<bool>(item.metainformation1);
    // The second record is asked for only where the type has one, so the same function serves
    // categories, which are written and read with an ecospold record alone. For such a type the
    // statement is dropped at compile time.
    if constexpr (requires { item.metainformation2; }) any = any || static_cast<bool>(item.metainformation2);
    return any;
}

// Whether the project file gives the data-set id back: it holds the EcoSpold number where the
// version has its line, and reads it as an EcoSpold id; an ELCD id it cannot hold.
bool sourceidkept(const Tsourceid& id, bool datasetnumbers)
{
    // For example, kind 1 with number 42 and a null uuid is kept when datasetnumbers is true. When
    // it is false the number would be lost, so the block has to carry the id. Kind 2, or a uuid
    // that is not null, goes into the block in either case.
    return isnullguid(id.uuid) && id.kind != 2 && (datasetnumbers || id.number == 0);
}

// The matrix name is a plain pointer to one of the literals given by metainformationtext, so
// nothing has to be freed. The labels hold file numbers, not project numbers.
struct Entry {
    const char* matrix;
    Titemlabel row, column;
    std::uint32_t info;
    std::string comment;
};

// Every entry whose code or comment is set, with row and column among the saved items.
void collectentries(const char* matrix, const Tcountmatrix& info, const Tstrmatrix& comments,
                    const std::vector<std::int32_t>& rowfile, const std::vector<std::int32_t>& columnfile,
                    const std::function<Titemlabel(std::int32_t)>& rowlabel,
                    const std::function<Titemlabel(std::int32_t)>& columnlabel, std::vector<Entry>& into)
{
    // Maps a cell to its place in the result, so that a code and a comment on the same cell end up
    // in one entry. The map is new for each call and its places start at the present size of the
    // result, which lets three matrices be gathered into one vector.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> at;
    const auto entry = [&](std::uint32_t i, std::uint32_t j) -> Entry* {
        // Cells and items count from 1. A cell outside the item lists is passed over.
        if (i == 0 || j == 0 || i > rowfile.size() || j > columnfile.size()) return nullptr;
        const std::int32_t r = rowfile[i - 1], c = columnfile[j - 1];
        // 0 means that the row or column item is not being saved, and its entry is left out with
        // it.
        if (r == 0 || c == 0) return nullptr;
        // The size is taken before the push, so it is exactly the place the new entry gets. The
        // returned pointer may be used only until the next call, because a push can move the
        // entries.
        const auto [place, added] = at.try_emplace({i, j}, into.size());
        if (added) into.push_back({matrix, rowlabel(r), columnlabel(c), 0, {}});
        return &into[place->second];
    };
    info.forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t code) {
        // Zero codes and empty texts make no entry by themselves, so a stored but blank cell does
        // not bring a line into the file.
        if (code != 0)
            if (Entry* e = entry(i, j)) e->info = code;
    });
    comments.forEachEntry([&](std::uint32_t i, std::uint32_t j, const std::string& text) {
        if (!text.empty())
            if (Entry* e = entry(i, j)) e->comment = text;
    });
}

// Project item -> file item of one list.
std::vector<std::int32_t> fileitems(const std::vector<std::int32_t>& saved, std::int32_t count)
{
    // Turns the list around: saved says which project item each file item is, the result says
    // which file item each project item becomes, with 0 for none. With saved {3, 1} and a count of
    // 4 it is {2, 0, 1, 0}. Numbers outside 1 to count are ignored.
    std::vector<std::int32_t> file(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (std::size_t k = 0; k < saved.size(); ++k) {
        const std::int32_t i = saved[k];
        if (i >= 1 && i <= count) file[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(k + 1);
    }
    return file;
}

}  // namespace

// Swaps a known project extension for its pair and otherwise adds one: "work/plan.lca" gives
// "work/plan.lcm", "PLAN.LCA" gives "PLAN.LCM", and "plan.txt" gives "plan.txt.lcm".
std::string metainformationfilename(const std::string& projectfile)
{
    const std::size_t slash = projectfile.find_last_of('/');
    const std::size_t dot = projectfile.find_last_of('.');
    // A dot counts only after the last slash. In "data.v2/plan" the dot belongs to the folder, and
    // the name becomes "data.v2/plan.lcm".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string extension = projectfile.substr(dot);
        std::string lower = extension;
        // The characters go through unsigned char because tolower is undefined for negative
        // values, which bytes beyond ASCII can be where char is signed.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const char* paired = lower == ".lca" ? ".lcm" : lower == ".grb" ? ".grm" : lower == ".lc!" ? ".lm!" : nullptr;
        if (paired) {
            // One capital is enough to make the whole new extension upper case: ".Lca" is paired
            // with ".LCM".
            const bool upper = extension != lower;
            std::string side = paired;
            if (upper)
                std::transform(side.begin(), side.end(), side.begin(), [](unsigned char c) { return std::toupper(c); });
            return projectfile.substr(0, dot) + side;
        }
    }
    return projectfile + ".lcm";
}

// Tests the beginning only and says nothing about the version, which applymetainformation checks
// separately. The head must be long enough to hold the whole signature.
bool ismetainformationfile(std::string_view head) { return head.starts_with(metainformationsignature); }

std::string emptymetainformationtext()
{
    // A complete file without blocks: the first line passes the version check and the end marker
    // is there, so applying it changes nothing and gives no message.
    return std::string(metainformationsignature) + std::string(metainformationversion) + "\r\n[end]\r\n";
}

std::int64_t countdatasetnumbers(const MetaFileItems& saved)
{
    // The number whatever the id's kind: it is what the project file's line holds.
    std::int64_t n = 0;
    // The saved lists hold project item numbers, which go straight to the global lists; an item
    // adds at most 1 to the count.
    for (const std::int32_t i : saved.economicflows) n += economicflows->item(i).sourceid.number != 0 ? 1 : 0;
    for (const std::int32_t i : saved.environmentalflows) n += environmentalflows->item(i).sourceid.number != 0 ? 1 : 0;
    for (const std::int32_t i : saved.processes) n += processes->item(i).sourceid.number != 0 ? 1 : 0;
    for (const std::int32_t i : saved.categories) n += categories->item(i).number != 0 ? 1 : 0;
    return n;
}

// Writes the file's text, or an empty one when there is nothing the project file would lose. Items
// are numbered by their place in the saved lists, so saved must have the order in which the
// project file stores them; fitof later compares numbers and names on that basis.
std::string metainformationtext(const MetaFileItems& saved, bool datasetnumbers)
{
    // Project item -> file item, for the entries.
    const std::vector<std::int32_t> economicfile = fileitems(saved.economicflows, economicflows->count);
    const std::vector<std::int32_t> environmentalfile = fileitems(saved.environmentalflows, environmentalflows->count);
    const std::vector<std::int32_t> processfile = fileitems(saved.processes, processes->count);
    const std::vector<std::int32_t> categoryfile = fileitems(saved.categories, categories->count);
    // The label functions take a file number k from 1 on. Only the economic one needs the item
    // itself, because the letter depends on the flow's kind.
    const auto economiclabel = [&](std::int32_t k) {
        const Teconomicflow& flow = economicflows->item(saved.economicflows[static_cast<std::size_t>(k - 1)]);
        return Titemlabel{flow.kind == 0 ? 'G' : 'W', k};
    };
    const auto environmentallabel = [](std::int32_t k) { return Titemlabel{'E', k}; };
    const auto processlabel = [](std::int32_t k) { return Titemlabel{'P', k}; };
    const auto categorylabel = [](std::int32_t k) { return Titemlabel{'C', k}; };

    // The entries are gathered before any block is written, though they come last in the file,
    // because the blocks depend on which items the entries name.
    std::vector<Entry> entries;
    // Each call pairs the row list and column list of its matrix, and applymetainformation tests
    // for the same pairing by kind. Swapping two arguments here would make every such entry a
    // misfit on reading.
    collectentries("technology", processdata->tmatrixinfo, processdata->tmatrixcom, economicfile, processfile,
                   economiclabel, processlabel, entries);
    collectentries("intervention", processdata->imatrixinfo, processdata->imatrixcom, environmentalfile, processfile,
                   environmentallabel, processlabel, entries);
    collectentries("characterisation", categorydata->cmatrixinfo, categorydata->cmatrixcom, categoryfile,
                   environmentalfile, categorylabel, environmentallabel, entries);
    // The items an entry names are named with their blocks, so that a reader can check them.
    std::set<std::pair<int, std::int32_t>> named;
    // kindof always has a value here, since the labels come from the functions above and use only
    // the letters G, W, E, P and C.
    for (const Entry& e : entries)
        for (const Titemlabel& label : {e.row, e.column})
            named.insert({static_cast<int>(*kindof(label.kind)), label.number});
    const auto isnamed = [&named](Kind kind, std::int32_t k) { return named.contains({static_cast<int>(kind), k}); };

    std::string text = std::string(metainformationsignature) + std::string(metainformationversion) + "\r\n";
    // Starts a block: label, tab, name. The name is what fitof compares with the project file, so
    // it must be written for each block.
    const auto header = [&text](const Titemlabel& label, const std::string& name) {
        text += makeitemlabel(label);
        text += '\t';
        text += escaped(name);
        text += "\r\n";
    };
    bool any = !entries.empty();
    // The writer appends to the same text as header does, so the lines come out in the order of
    // the calls.
    FieldWriter w(text);
    // Flows and processes alike: their source id where the project file cannot hold it, and
    // their records of either format.
    const auto blocks = [&](const std::vector<std::int32_t>& items, const auto& list, Kind kind, const auto& label,
                            const auto& fields1, const auto& fields2) {
        for (std::size_t k = 1; k <= items.size(); ++k) {
            const auto n = static_cast<std::int32_t>(k);
            const auto& item = list.item(items[k - 1]);
            const bool id = !sourceidkept(item.sourceid, datasetnumbers);
            // An item is passed over only if it has no records, no id to carry and no entry that
            // names it. Without a block for a named item, applymetainformation could not place it
            // and would count its entries as misfits.
            if (!hasmeta(item) && !id && !isnamed(kind, n)) continue;
            header(label(n), item.name);
            w.byte("format", item.metaformat);
            // Visiting the fields through a lambda is needed because a function template cannot be
            // passed as an argument without naming its types.
            if (id) w.group("sourceid", item.sourceid, [](FieldWriter& v, const Tsourceid& s) { sourceidfields(v, s); });
            if (item.metainformation1) {
                // The marker comes first and by itself, because the group writes only fields that
                // hold something. A record that exists but is all blank would otherwise vanish,
                // and takerecords would dispose of it.
                w.marker("ecospold");
                w.group("ecospold", *item.metainformation1, fields1);
            }
            if (item.metainformation2) {
                w.marker("elcd");
                w.group("elcd", *item.metainformation2, fields2);
            }
            // A block that is there only because an entry names its item does not change the flag;
            // the entries have set it already.
            any = any || hasmeta(item) || id;
        }
    };
    const auto flow1 = [](FieldWriter& v, const auto& r) { flow1fields(v, r); };
    const auto flow2 = [](FieldWriter& v, const auto& r) { flow2fields(v, r); };
    blocks(saved.economicflows, *economicflows, Kind::economic, economiclabel, flow1, flow2);
    blocks(saved.environmentalflows, *environmentalflows, Kind::environmental, environmentallabel, flow1, flow2);
    blocks(saved.processes, *processes, Kind::process, processlabel,
           [](FieldWriter& v, const auto& r) { process1fields(v, r); },
           [](FieldWriter& v, const auto& r) { process2fields(v, r); });
    // Categories have a loop of their own because they carry a plain number in place of a source
    // id and are written with one kind of record.
    for (std::size_t k = 1; k <= saved.categories.size(); ++k) {
        const auto n = static_cast<std::int32_t>(k);
        const Tcategory& category = categories->item(saved.categories[k - 1]);
        // The number goes into the block only when the project file is written without data-set
        // numbers.
        const bool number = !datasetnumbers && category.number != 0;
        if (!hasmeta(category) && !number && !isnamed(Kind::category, n)) continue;
        header(categorylabel(n), category.name);
        w.byte("format", category.metaformat);
        if (number) w.integer("number", category.number);
        if (category.metainformation1) {
            w.marker("ecospold");
            w.group("ecospold", *category.metainformation1,
                    [](FieldWriter& v, const auto& r) { descriptionfields(v, r); });
        }
        any = any || hasmeta(category) || number;
    }
    // By now the text holds the first line at least, so the flag decides and not the length.
    // Nothing to keep gives an empty text, which the caller can tell from a real file.
    if (!any) return {};
    if (!entries.empty()) {
        text += "[entries]\r\n";
        for (const Entry& e : entries) {
            text += e.matrix;
            // The five fields and their order are what parse splits again. The code is written
            // even when it is 0, because a line with fewer than five fields is rejected.
            text += '\t' + makeitemlabel(e.row) + '\t' + makeitemlabel(e.column) + '\t' + std::to_string(e.info) +
                    '\t' + escaped(e.comment) + "\r\n";
        }
    }
    // Its absence is how the reader knows that a file was cut short, so nothing of value may be
    // written after it.
    text += "[end]\r\n";
    return text;
}

// --- the stamp of the project file

namespace {

// The tab belongs to the key, so a line that only begins with the same word is not taken for a
// stamp. stampof looks for it on the second line, and parse skips it there.
constexpr std::string_view stampkey = "project\t";

// A hash of a file's bytes, 64 bits: four lanes that take 8 bytes each in turn, so that the
// multiplications of the lanes overlap and a file of gigabytes costs about as much as reading
// it. The bytes make each word in the same order on every machine.
class ContentHash {
public:
    void add(const unsigned char* bytes, std::size_t size)
    {
        // Bytes gather in a block of 32 and are mixed in whenever it is full, so the result does
        // not depend on how the data is cut into calls. Adding 40 bytes mixes 32, leaves 8 waiting
        // and counts 40.
        m_size += size;
        while (size > 0) {
            const std::size_t take = std::min(size, sizeof m_block - m_filled);
            std::memcpy(m_block + m_filled, bytes, take);
            m_filled += take;
            bytes += take;
            size -= take;
            if (m_filled == sizeof m_block) {
                // Lane 0 takes bytes 0 to 7, lane 1 takes 8 to 15, and so on. No lane needs
                // another's value, which is what lets the processor overlap them.
                for (int lane = 0; lane < 4; ++lane) m_lanes[lane] = round(m_lanes[lane], word(m_block + 8 * lane));
                m_filled = 0;
            }
        }
    }

    std::uint64_t size() const { return m_size; }

    std::uint64_t result() const
    {
        // Works on copies and changes no member, so the hash of the bytes so far can be asked for
        // and more can still be added. The different rotations make it matter which lane holds
        // which value.
        std::uint64_t h = std::rotl(m_lanes[0], 1) + std::rotl(m_lanes[1], 7) + std::rotl(m_lanes[2], 12) +
                          std::rotl(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes) h = (h ^ round(0, lane)) * prime1 + prime4;
        h += m_size;
        std::size_t at = 0;
        // The bytes that did not fill a block are taken as words first and singly after that: of
        // 13 left over, the first 8 make one word and the other 5 follow one at a time.
        for (; at + 8 <= m_filled; at += 8) h = std::rotl(h ^ round(0, word(m_block + at)), 27) * prime1 + prime4;
        for (; at < m_filled; ++at) h = std::rotl(h ^ (m_block[at] * prime5), 11) * prime1;
        // Multiplication carries changes only towards the higher bits; the shifts bring them back
        // down, so that a small difference in the file reaches the whole result.
        h ^= h >> 33;
        h *= prime2;
        h ^= h >> 29;
        h *= prime3;
        h ^= h >> 32;
        return h;
    }

private:
    // These constants, the rotations and the order of the steps are part of the file format.
    // Changing any of them gives other stamps, and files already saved would no longer match their
    // project files.
    static constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL, prime2 = 0xC2B2AE3D27D4EB4FULL,
                                   prime3 = 0x165667B19E3779F9ULL, prime4 = 0x85EBCA77C2B2AE63ULL,
                                   prime5 = 0x27D4EB2F165667C5ULL;

    static std::uint64_t word(const unsigned char* b)
    {
        std::uint64_t w = 0;
        // The first byte ends up lowest: 01 02 followed by zeros gives 0x0201. Copying the bytes
        // straight into an integer would depend on the byte order of the machine.
        for (int k = 7; k >= 0; --k) w = (w << 8) | b[k];
        return w;
    }
    static std::uint64_t round(std::uint64_t lane, std::uint64_t w)
    {
        // Unsigned arithmetic wraps at 64 bits by definition, so overflow is intended here and
        // gives the same value everywhere.
        return std::rotl(lane + w * prime2, 31) * prime1;
    }

    std::uint64_t m_lanes[4] = {prime1 + prime2, prime2, 0, 0 - prime1};
    unsigned char m_block[32] = {};
    // Between calls this is below 32: a full block is mixed in at once. Bytes of the block from
    // here on are left from earlier rounds and are not read.
    std::size_t m_filled = 0;
    std::uint64_t m_size = 0;
};

std::string stamptext(std::uint64_t size, std::uint64_t hash)
{
    char digits[17];
    // Fills the digits from the last to the first, four bits at a time, and keeps leading zeros
    // because stampof wants exactly 16 digits. Size 5 and hash 255 give 5, a tab and
    // 00000000000000ff.
    for (int k = 15; k >= 0; --k, hash >>= 4) digits[k] = "0123456789abcdef"[hash & 15];
    digits[16] = '\0';
    return std::to_string(size) + '\t' + digits;
}

// The stamp a file's second line carries, as written.
std::optional<std::string_view> stampof(std::string_view bytes)
{
    // The result is a view into the bytes given, so it is valid only as long as they are.
    std::size_t at = bytes.find('\n');
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes.substr(at + 1);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(stampkey)) return std::nullopt;
    // A stamp cut short, or one of another form, is none.
    const std::string_view stamp = line.substr(stampkey.size());
    const std::size_t tab = stamp.find('\t');
    // An empty text fails as well, so a stamp without a size is refused. Capital hex digits are
    // refused too, since stamptext does not write them.
    const auto all = [](std::string_view text, const char* of) {
        return !text.empty() && text.find_first_not_of(of) == std::string_view::npos;
    };
    // The hash must be exactly 16 characters after the tab. For size 5 the tab is at 1 and the
    // whole stamp has 18 characters, which is 1 + 17.
    if (tab == std::string_view::npos || !all(stamp.substr(0, tab), "0123456789") || stamp.size() != tab + 17 ||
        !all(stamp.substr(tab + 1), "0123456789abcdef"))
        return std::nullopt;
    return stamp;
}

}  // namespace

std::string projectfilestamp(const std::string& projectfile)
{
    const int fd = fileio::open(projectfile, O_RDONLY);
    if (fd < 0) throw EFileReadError(projectfile, errno, false);
    ContentHash hash;
    // Reads in pieces of 1 MiB, so memory use does not grow with the project file.
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    while (true) {
        const ssize_t n = fileio::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            // The error number is saved before closing, because close can set errno itself and the
            // exception would then name the wrong cause.
            const int error = errno;
            fileio::close(fd);
            throw EFileReadError(projectfile, error, true);
        }
        if (n == 0) break;
        hash.add(buffer.data(), static_cast<std::size_t>(n));
    }
    // A failed close also counts as a failed read, so no stamp is given for it.
    if (fileio::close(fd) != 0) throw EFileReadError(projectfile, errno, true);
    return stamptext(hash.size(), hash.result());
}

std::string stampedmetainformation(std::string_view text, std::string_view stamp)
{
    // The stamp becomes the second line, where stampof looks for it. The text must have a first
    // line that is ended, as those from metainformationtext and emptymetainformationtext have.
    const std::size_t first = text.find('\n') + 1;
    std::string stamped(text.substr(0, first));
    stamped += stampkey;
    stamped += stamp;
    stamped += "\r\n";
    stamped += text.substr(first);
    return stamped;
}

std::optional<bool> savedwithprojectfile(std::string_view bytes, const std::string& projectfile)
{
    // Three answers are possible: no value when there is no usable stamp and nothing can be said,
    // false when the project file differs, and true when size and hash both agree.
    const std::optional<std::string_view> stamp = stampof(bytes);
    if (!stamp) return std::nullopt;
    // Another size needs no reading of the project file.
    struct stat info {};
    // The tab is part of the comparison, so size 12 does not match a stamp that begins with 123.
    // If the file's state cannot be had, the hash below is tried, and a project file that cannot
    // be opened makes it throw.
    if (::stat(projectfile.c_str(), &info) == 0 &&
        !stamp->starts_with(std::to_string(static_cast<std::uint64_t>(info.st_size)) + '\t'))
        return false;
    return *stamp == projectfilestamp(projectfile);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The file's lines, one at a time, without their line ends (CR LF, LF or a lone CR at the end).
class Lines {
public:
    explicit Lines(std::string_view bytes) : m_bytes(bytes) {}
    bool next(std::string_view& line)
    {
        // A line end at the very end of the bytes does not yield one more empty line: "a", CR LF,
        // "b", LF gives "a" and "b" and then false. The lines are views and need the bytes to stay
        // alive.
        if (m_pos >= m_bytes.size()) return false;
        const std::size_t end = m_bytes.find('\n', m_pos);
        line = m_bytes.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos);
        m_pos = end == std::string_view::npos ? m_bytes.size() : end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Like Entry, but it owns the matrix name, which here comes from the file and may be anything.
struct FileEntryLine {
    std::string matrix;
    Titemlabel row, column;
    std::uint32_t info = 0;
    std::string comment;
};

struct Parsed {
    std::vector<Block> blocks;
    std::vector<FileEntryLine> entries;
    std::uint32_t badentries = 0;
    std::uint32_t badlines = 0;
    std::uint32_t linesafterend = 0;   // not empty, after "[end]" (files joined, or a hand's)
    bool ended = false;
};

// A block's key line into its values and list lengths. Element numbers are bounded by the
// block's lines, since every element has a line of its own.
void takefield(Block& block, std::string_view line, std::uint32_t blocklines, std::uint32_t& badlines)
{
    // A line without a tab is a marker: the whole line is the key and the value is empty.
    const std::size_t tab = line.find('\t');
    const std::string_view key = line.substr(0, tab);
    const std::string_view value = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    if (key.empty()) {
        ++badlines;
        return;
    }
    const std::size_t dot = key.find_last_of('.');
    // Only a key whose last part is a number tells of a list element. "ecospold.sources.2" raises
    // the length of "ecospold.sources" to 2, while "ecospold.sources.2.title" is stored as a plain
    // field and leaves the lengths alone.
    if (dot != std::string_view::npos && dot + 1 < key.size()) {
        const std::string_view last = key.substr(dot + 1);
        std::uint32_t k = 0;
        const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), k);
        if (error == std::errc() && end == last.data() + last.size()) {
            // A block of 10 lines cannot hold element 11, so such a number is a damaged line.
            // Without this bound a single line could ask for a list of billions of elements.
            if (k == 0 || k > blocklines) {
                ++badlines;
                return;
            }
            std::uint32_t& length = block.lengths[std::string(key.substr(0, dot))];
            // The highest number counts, so the order of the lines in a block does not matter.
            length = std::max(length, k);
        }
    }
    // A record joined from two, or edited by hand, can give a field twice: as with a block or an
    // entry given twice, the first counts and the later one is named, not silently taken over it.
    if (!block.values.try_emplace(std::string(key), std::string(value)).second) block.repeated.emplace_back(key);
}

Parsed parse(std::string_view bytes)
{
    // Goes through the lines once. After the first line come blocks, then the entries, then the
    // end marker; the flags ended and inentries say which part the present line belongs to.
    Parsed parsed;
    Lines lines(bytes);
    std::string_view line;
    lines.next(line);   // the signature, checked by the caller
    // Lines are gathered per block first, so that a block's element numbers can be checked
    // against its size.
    std::vector<std::string_view> blocklines;
    bool inentries = false;
    const auto closeblock = [&](bool complete) {
        // The flag complete also tells that a block is closed already. Closing again, as "[end]"
        // does after "[entries]", therefore neither reads the fields twice nor resets the element
        // budget.
        if (!parsed.blocks.empty() && !parsed.blocks.back().complete) {
            Block& block = parsed.blocks.back();
            for (const std::string_view l : blocklines)
                takefield(block, l, static_cast<std::uint32_t>(blocklines.size()), parsed.badlines);
            // Set only now, when the number of lines is known; until then it is 0 and any list
            // would be refused.
            block.elementsleft = static_cast<std::uint32_t>(blocklines.size());
            block.complete = complete;
        }
        blocklines.clear();
    };
    while (lines.next(line)) {
        if (parsed.ended) {
            if (!line.empty()) ++parsed.linesafterend;
            continue;
        }
        // The two section marks begin with a bracket just as block headers do, so they have to be
        // tested before the header test further down.
        if (line == "[end]") {
            closeblock(true);
            parsed.ended = true;
            continue;
        }
        if (line == "[entries]") {
            closeblock(true);
            inentries = true;
            continue;
        }
        // Once the entries have begun, block headers are no longer recognised: each line up to the
        // end marker is taken as an entry.
        if (inentries) {
            // matrix, row label, column label, code, comment
            std::string_view fields[5];
            std::size_t n = 0, from = 0;
            while (n < 5) {
                const std::size_t tab = line.find('\t', from);
                // Splits at raw tabs. Tabs within a comment are escaped at this point, so they do
                // not split it.
                fields[n++] = line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
                if (tab == std::string_view::npos) break;
                from = tab + 1;
            }
            FileEntryLine e;
            e.matrix = std::string(fields[0]);
            parseitemlabel(fields[1], e.row);
            parseitemlabel(fields[2], e.column);
            const auto [end, error] = std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), e.info);
            // An entry counts only with all five fields, a code that is a number throughout, and
            // two labels that were read, for which a blank kind is the sign of failure. An empty
            // line has a single field and is counted as bad.
            if (n != 5 || error != std::errc() || end != fields[3].data() + fields[3].size() || e.row.kind == ' ' ||
                e.column.kind == ' ') {
                ++parsed.badentries;
                continue;
            }
            // Unescaping must wait until the line has been split, or a tab in the comment would be
            // taken for a separator.
            e.comment = unescaped(fields[4]);
            parsed.entries.push_back(std::move(e));
            continue;
        }
        if (line.starts_with('[')) {
            closeblock(true);
            const std::size_t tab = line.find('\t');
            Block block;
            // The raw line serves as the name in messages when the header has no tab; otherwise it
            // is replaced below by the label and the readable item name.
            block.header = unescaped(line);
            parseitemlabel(line.substr(0, tab), block.label);
            block.name = tab == std::string_view::npos ? std::string() : unescaped(line.substr(tab + 1));
            if (tab != std::string_view::npos) block.header = makeitemlabel(block.label) + " " + block.name;
            parsed.blocks.push_back(std::move(block));
            continue;
        }
        if (parsed.blocks.empty()) {
            // Ahead of the first block only the stamp and empty lines are expected; anything else
            // is counted so that it can be reported.
            if (!line.empty() && !line.starts_with(stampkey)) ++parsed.badlines;
            continue;
        }
        blocklines.push_back(line);
    }
    // Without an end marker the last block may have lost lines, so it is closed as incomplete. If
    // the file broke off among the entries, the last block was closed before and stays complete.
    if (!parsed.ended) closeblock(false);
    return parsed;
}

// Where an item the file names went in the project, or why it went nowhere.
struct Fit {
    // With an empty fault, 0 means that the item is the right one but was not brought into the
    // project, which is no error and gives no message.
    std::int32_t project = 0;   // 0: not taken
    std::string fault;          // why it does not fit; empty when it does
};

const std::vector<std::string>& namesof(const MetaFileTarget& t, Kind kind)
{
    // The names stand in the order of the project file, so file item n is at n - 1.
    switch (kind) {
    case Kind::economic: return t.economicnames;
    case Kind::environmental: return t.environmentalnames;
    case Kind::process: return t.processnames;
    default: return t.categorynames;
    }
}

const std::vector<std::int32_t>& takenof(const MetaFileTarget& t, Kind kind)
{
    // Indexed by file item like the names, but the values are item numbers of the open project.
    switch (kind) {
    case Kind::economic: return t.taken.economicflows;
    case Kind::environmental: return t.taken.environmentalflows;
    case Kind::process: return t.taken.processes;
    default: return t.taken.categories;
    }
}

// Checks kind, number and name in that order, each test relying on the one before. The name guards
// against a project file that was changed by itself: if item 3 is now another process, its number
// still exists but the records belong elsewhere.
Fit fitof(const MetaFileTarget& target, const Titemlabel& label, const std::string& name)
{
    const std::optional<Kind> kind = kindof(label.kind);
    if (!kind || label.suffix != ' ') return {0, "no item a project holds meta-information for"};
    const std::vector<std::string>& names = namesof(target, *kind);
    if (label.number < 1 || static_cast<std::size_t>(label.number) > names.size())
        return {0, "the project file has " + std::to_string(names.size()) + " " + nounof(*kind, names.size() != 1)};
    const std::string& own = names[static_cast<std::size_t>(label.number - 1)];
    if (own != name)
        return {0, "the project file's " + std::string(nounof(*kind, false)) + " " + std::to_string(label.number) +
                       " is \"" + own + "\""};
    const std::vector<std::int32_t>& taken = takenof(target, *kind);
    const std::size_t at = static_cast<std::size_t>(label.number - 1);
    // A list of taken items shorter than the names is allowed; the items beyond its end count as
    // not taken.
    return {at < taken.size() ? taken[at] : 0, {}};
}

// Takes a block's records into an item that has them or not: the format, the records present
// in the block (and no others), and the data-set id where the block holds one.
template <class Item, class Read1, class Read2>
void takerecords(Item& item, const Block& block, std::set<std::string>& faults, Read1 read1, Read2 read2)
{
    // The format starts at 0 because the writer leaves a zero out, so a block without the key sets
    // the item's format to 0 and does not keep an old one.
    std::uint8_t format = 0;
    FieldReader top(block, "", faults);
    top.byte("format", format);
    item.metaformat = format;
    // The marker decides, not the fields. The record is read only when it is present, and an old
    // record of the item is disposed of when the block has none.
    if (block.values.contains("ecospold"))
        item.metainformation1.create(read1());
    else
        item.metainformation1.dispose();
    if constexpr (requires { item.metainformation2; }) {
        if (block.values.contains("elcd"))
            item.metainformation2.create(read2());
        else
            item.metainformation2.dispose();
    }
}

void takesourceid(Tsourceid& id, const Block& block, std::set<std::string>& faults)
{
    // No id in the block means that the project file holds it, as sourceidkept decided while
    // writing, so the id already read from there must not be overwritten.
    if (!block.values.contains("sourceid.kind") && !block.values.contains("sourceid.number") &&
        !block.values.contains("sourceid.uuid"))
        return;
    Tsourceid read;
    FieldReader reader(block, "sourceid.", faults);
    sourceidfields(reader, read);
    // The id is replaced as a whole, and only if its kind is one of 0 to 2; otherwise the item
    // keeps the one it has.
    if (read.kind <= 2) id = read;
}

}  // namespace

// Puts the file's content into the open project and returns what could not be taken, one message
// for each matter; an empty result means there was nothing to report. The project's items must be
// in the global lists already, and the target says where each file item went.
std::vector<std::string> applymetainformation(std::string_view bytes, const MetaFileTarget& target)
{
    std::vector<std::string> said;
    std::string_view first = bytes.substr(0, bytes.find('\n'));
    if (first.ends_with('\r')) first.remove_suffix(1);
    // Both checks come before parsing, so a foreign file or one of another version leaves the
    // project untouched.
    if (!ismetainformationfile(first)) {
        said.emplace_back("it is no meta-information file of KAVLA");
        return said;
    }
    const std::string_view version = first.substr(metainformationsignature.size());
    if (version != metainformationversion) {
        said.push_back("it is of version " + std::string(version) + ", which this KAVLA does not read");
        return said;
    }
    const Parsed parsed = parse(bytes);

    // Where each named item went: file item (kind, number) -> project item.
    std::map<std::pair<int, std::int32_t>, std::int32_t> placed;
    for (const Block& block : parsed.blocks) {
        // Only the last block can be incomplete. It is not applied even in part, because fields
        // lost with its end would look as if they had been empty.
        if (!block.complete) {
            said.push_back("the file ends early: " + block.header + " and what follows it could not be read");
            break;
        }
        const Fit fit = fitof(target, block.label, block.name);
        if (!fit.fault.empty()) {
            said.push_back(block.header + ": " + fit.fault);
            continue;
        }
        // A fit without a fault implies a known letter, so the value is there.
        const Kind kind = *kindof(block.label.kind);
        // A file joined from two, or edited by hand, can name an item twice: the first block
        // counts, and the later one is named, not silently taken over it or dropped.
        if (!placed.emplace(std::pair{static_cast<int>(kind), block.label.number}, fit.project).second) {
            said.push_back(block.header + ": a second block for the item, not read");
            continue;
        }
        // The item stays in the map with 0, so a second block for it is still noticed, and entries
        // that name it are counted as misfits below.
        if (fit.project == 0) continue;
        std::set<std::string> faults;
        const auto q = fit.project;
        switch (kind) {
        case Kind::economic:
        case Kind::environmental: {
            const bool economic = kind == Kind::economic;
            // Items numbered up to this count were in the open project before the file was added
            // to it; those above it are newly appended.
            const std::int32_t residents =
                economic ? target.residenteconomicflows : target.residentenvironmentalflows;
            const auto take = [&](auto& flow) {
                // Appending, a flow the open project had keeps what it has.
                const bool resident = q <= residents;
                // A resident flow without any meta-information does take the file's records. The
                // message is given only if the block had records that are now passed over.
                if (resident && hasmeta(flow)) {
                    if (block.values.contains("ecospold") || block.values.contains("elcd"))
                        said.push_back(block.header + ": the open project's " + nounof(kind, false) +
                                       " keeps its own meta-information");
                } else {
                    takerecords(
                        flow, block, faults,
                        [&] {
                            return readrecord<TFlowMetaInformation1>(block, "ecospold", faults,
                                                                     [](auto& v, auto& r) { flow1fields(v, r); });
                        },
                        [&] {
                            return readrecord<TFlowMetaInformation2>(block, "elcd", faults,
                                                                     [](auto& v, auto& r) { flow2fields(v, r); });
                        });
                }
                // Judged apart from the records: a resident flow takes the id only if it has none,
                // that is kind 0 and a null uuid, even when it kept its own meta-information.
                if (!resident || (flow.sourceid.kind == 0 && isnullguid(flow.sourceid.uuid)))
                    takesourceid(flow.sourceid, block, faults);
            };
            if (economic)
                take(economicflows->item(q));
            else
                take(environmentalflows->item(q));
            break;
        }
        case Kind::process: {
            Tprocess& process = processes->item(q);
            // Processes are not tested for being resident: the item's records are replaced by
            // those of the block, or disposed of where the block has none.
            takerecords(
                process, block, faults,
                [&] {
                    return readrecord<TProcessMetaInformation1>(block, "ecospold", faults,
                                                                [](auto& v, auto& r) { process1fields(v, r); });
                },
                [&] {
                    return readrecord<TProcessMetaInformation2>(block, "elcd", faults,
                                                                [](auto& v, auto& r) { process2fields(v, r); });
                });
            takesourceid(process.sourceid, block, faults);
            break;
        }
        case Kind::category: {
            Tcategory& category = categories->item(q);
            // The second reader is only there to fill the parameter; takerecords calls it just for
            // item types that have a metainformation2.
            takerecords(
                category, block, faults,
                [&] {
                    return readrecord<TCategoryMetaInformation1>(block, "ecospold", faults,
                                                                 [](auto& v, auto& r) { descriptionfields(v, r); });
                },
                [] { return 0; });
            FieldReader top(block, "", faults);
            // A block without the key leaves the category's number as the project file gave it.
            top.integer("number", category.number);
            break;
        }
        }
        // Messages about single fields come after the records are taken: the readable fields are
        // in place, and these name the rest.
        if (!faults.empty()) {
            std::string fields;
            for (const std::string& f : faults) fields += (fields.empty() ? "" : ", ") + f;
            said.push_back(block.header + ": values that could not be read (" + fields + ")");
        }
        if (!block.repeated.empty()) {
            std::string keys;
            for (const std::string& k : block.repeated) keys += (keys.empty() ? "" : ", ") + k;
            said.push_back(block.header + ": " + (block.repeated.size() == 1 ? "a field" : "fields") +
                           " given a second time, not read (" + keys + ")");
        }
        if (block.overruns != 0)
            said.push_back(block.header + ": lists with more elements than the block has lines, left empty (" +
                           block.overrun +
                           (block.overruns == 1 ? std::string()
                                                : " and " + std::to_string(block.overruns - 1) + " more") +
                           ")");
    }

    // The entries, where both their items fit.
    std::uint32_t misfits = parsed.badentries;
    // Leads from a label in the file to the project item by way of the blocks taken above. It
    // gives 0 for an unknown letter, for an item whose block was missing or did not fit, and for
    // one not taken.
    const auto projectitem = [&placed](const Titemlabel& label) -> std::int32_t {
        const std::optional<Kind> kind = kindof(label.kind);
        if (!kind) return 0;
        const auto at = placed.find({static_cast<int>(*kind), label.number});
        return at == placed.end() ? 0 : at->second;
    };
    std::uint32_t repeated = 0;
    // Keyed by project items and not by the labels as written, so two lines that reach the same
    // cell count as repeated even if one says G and the other W.
    std::set<std::tuple<std::string, std::int32_t, std::int32_t>> entered;
    for (const FileEntryLine& e : parsed.entries) {
        const std::int32_t r = projectitem(e.row), c = projectitem(e.column);
        // Entries whose items were not placed stay out of the set; otherwise two unrelated ones,
        // both with 0, would look like a repetition.
        if (r > 0 && c > 0 && !entered.emplace(e.matrix, r, c).second) {
            ++repeated;   // the first line of an entry counts, as the first block of an item
            continue;
        }
        Tcountmatrix* info = nullptr;
        Tstrmatrix* comments = nullptr;
        const auto is = [](const Titemlabel& l, Kind k) { return kindof(l.kind) == k; };
        // The matrix name and the kinds of both items must agree. If they do not, info stays null
        // and the entry is counted as a misfit instead of landing in a cell of another meaning.
        if (e.matrix == "technology" && is(e.row, Kind::economic) && is(e.column, Kind::process)) {
            info = &processdata->tmatrixinfo;
            comments = &processdata->tmatrixcom;
        } else if (e.matrix == "intervention" && is(e.row, Kind::environmental) && is(e.column, Kind::process)) {
            info = &processdata->imatrixinfo;
            comments = &processdata->imatrixcom;
        } else if (e.matrix == "characterisation" && is(e.row, Kind::category) && is(e.column, Kind::environmental)) {
            info = &categorydata->cmatrixinfo;
            comments = &categorydata->cmatrixcom;
        }
        if (!info || r <= 0 || c <= 0) {
            ++misfits;
            continue;
        }
        const auto i = static_cast<std::uint32_t>(r), j = static_cast<std::uint32_t>(c);
        try {
            // A zero code or an empty comment is not set, so what the cell already holds stays as
            // it is.
            if (e.info != 0) info->setelement(i, j, e.info);
            if (!e.comment.empty()) comments->setelement(i, j, e.comment);
        } catch (const std::exception&) {
            // An exception from either matrix costs only this entry, and the loop goes on with the
            // next one.
            ++misfits;
        }
    }
    if (misfits != 0)
        said.push_back(std::to_string(misfits) +
                       (misfits == 1 ? " code or comment of a data entry whose items do not fit"
                                     : " codes or comments of data entries whose items do not fit"));
    if (repeated != 0)
        said.push_back(std::to_string(repeated) +
                       (repeated == 1 ? " code or comment of a data entry given a second time, not read"
                                      : " codes or comments of data entries given a second time, not read"));
    if (parsed.badlines != 0)
        said.push_back(std::to_string(parsed.badlines) + (parsed.badlines == 1 ? " line" : " lines") +
                       " that could not be read");
    if (parsed.linesafterend != 0)
        said.push_back(std::to_string(parsed.linesafterend) +
                       (parsed.linesafterend == 1 ? " line after \"[end]\" that was not read"
                                                  : " lines after \"[end]\" that were not read"));
    // Covers a file that broke off before its first block or among the entries. When the last
    // block itself was cut short, the loop over the blocks has said so already, and this keeps it
    // from being said twice.
    if (!parsed.ended && (parsed.blocks.empty() || parsed.blocks.back().complete))
        said.emplace_back("the file ends early: what followed its last line could not be read");
    return said;
}
