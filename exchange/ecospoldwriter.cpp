#include "exchange/ecospoldwriter.h"

#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/numtext.h"
#include "toolkit/prog.h"
#include "toolkit/uiservices.h"
#include "toolkit/xml.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr const char* crlf = "\r\n";

// Attribute values and element content alike: the characters XML gives a meaning to as
// entities, and line breaks and tabs as references, which an attribute would otherwise read
// back as blanks and content as a plain line feed.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

// The attribute text of one element, in the order the attributes are added.
class Attributes {
public:
    Attributes& add(std::string_view name, std::string_view value)
    {
        if (!Txml::validname(name)) throw EInvalidArgument();
        m_text += ' ';
        m_text.append(name);
        m_text += "=\"";
        m_text += escaped(value);
        m_text += '"';
        return *this;
    }
    Attributes& add(std::string_view name, std::int32_t value) { return add(name, std::to_string(value)); }
    Attributes& flag(std::string_view name, bool value) { return add(name, value ? "true" : "false"); }
    // Without the leading blank, as Txml takes attribute texts.
    std::string text() const { return m_text.empty() ? std::string() : m_text.substr(1); }

private:
    std::string m_text;
};

std::string emptyelement(std::string_view name, const Attributes& attributes)
{
    std::string s = attributes.text();
    Txml::emptyelement(s, name);
    return s;
}

std::string element(std::string_view name, std::string content)
{
    Txml::element(content, name);
    return content;
}

std::string element(std::string_view name, const Attributes& attributes, std::string content)
{
    Txml::elementwithattributes(content, name, attributes.text());
    return content;
}

std::string num7(float x) { return format_general(x, 7, '.'); }
std::string num18(long double x) { return format_general(x, 18, '.'); }

// A boolean kept as text: "true" or "false" whenever it reads as one, else as written.
std::string booleantext(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true" || lower == "1") return "true";
    if (lower == "false" || lower == "0") return "false";
    return text;
}

// An element of a data matrix; the default beyond the area the matrix has reached.
template <class Matrix>
auto entry(const Matrix& m, std::int32_t i, std::int32_t j)
{
    using Value = std::remove_cvref_t<decltype(m.getelement(1, 1))>;
    const auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(j);
    if (r <= m.usedrows && c <= m.usedcolumns) return Value(m.getelement(r, c));
    return Value{};
}

// The item's EcoSpold record, or for the time of the call one made from its fields: the item's
// format and records are put back as they were, also when the fill raises.
template <class List>
auto ecospoldrecord(List& list, std::int32_t i, const auto& fill)
{
    auto& item = list.items[i - 1];
    using Record = std::remove_cvref_t<decltype(*item.metainformation1)>;
    if (item.metaformat == metaformat_ecospold && item.metainformation1) return Record(*item.metainformation1);
    struct Restore {
        decltype(item)& target;
        std::uint8_t format;
        decltype(item.metainformation1) record;
        ~Restore()
        {
            target.metaformat = format;
            target.metainformation1 = std::move(record);
        }
    } restore{item, item.metaformat, item.metainformation1};
    fill(i);
    return Record(*list.items[i - 1].metainformation1);
}

TProcessMetaInformation1 processrecord(std::int32_t p)
{
    return ecospoldrecord(*processes, p, [](std::int32_t i) {
        processes->newmetainformation(i, metaformat_ecospold);
        processes->fillmetainformation(i, 0);
    });
}

TFlowMetaInformation1 flowrecord(bool economic, std::int32_t k)
{
    if (economic) {
        return ecospoldrecord(*economicflows, k, [](std::int32_t i) {
            economicflows->newmetainformation(i, metaformat_ecospold);
            economicflows->fillmetainformation(i);
        });
    }
    return ecospoldrecord(*environmentalflows, k, [](std::int32_t i) {
        environmentalflows->newmetainformation(i, metaformat_ecospold);
        environmentalflows->fillmetainformation(i);
    });
}

Attributes datasetattributes(std::int32_t number, const EcospoldStamp& stamp)
{
    Attributes a;
    a.add("validCompanyCodes", "CompanyCodes.xml")
        .add("validRegionalCodes", "RegionalCodes.xml")
        .add("validCategories", "Categories.xml")
        .add("validUnits", "Units.xml")
        .add("number", number)
        .add("timestamp", stamp.timestamp)
        .add("generator", stamp.generator)
        .add("internalSchemaVersion", "1.0");
    return a;
}

std::string metainformation(const TProcessMetaInformation1& m)
{
    const TDatasetInformation& d = m.datasetinformation;
    std::string processinformation =
        emptyelement("referenceFunction", Attributes()
                                              .add("name", m.name)
                                              .add("localName", m.localName)
                                              .flag("infrastructureProcess", m.infrastructureProcess != 0)
                                              .add("unit", m.unit)
                                              .add("category", m.category)
                                              .add("subCategory", m.subCategory)
                                              .add("localCategory", m.localCategory)
                                              .add("localSubCategory", m.localSubCategory)
                                              .add("amount", num7(m.amount))
                                              .add("includedProcesses", m.includedProcesses)
                                              .add("generalComment", m.generalComment)
                                              .flag("infrastructureIncluded", m.infrastructureIncluded != 0)
                                              .flag("datasetRelatesToProduct", m.datasetRelatesToProduct != 0)) +
        emptyelement("geography", Attributes().add("location", m.location).add("text", m.geographyText)) +
        emptyelement("technology", Attributes().add("text", m.technologyText)) +
        element("timePeriod", Attributes().flag("dataValidForEntirePeriod", m.dataValidForEntirePeriod != 0),
                element("startYear", escaped(m.startYear)) + element("endYear", escaped(m.endYear))) +
        emptyelement("dataSetInformation", Attributes()
                                               .add("type", d.type)
                                               .flag("impactAssessmentResult", d.impactAssessmentResult != 0)
                                               .add("timestamp", d.timestamp)
                                               .add("version", d.version)
                                               .add("internalVersion", d.internalVersion)
                                               .add("energyValues", d.energyValues)
                                               .add("languageCode", d.languageCode)
                                               .add("localLanguageCode", d.localLanguageCode));

    std::string modelling = emptyelement("representativeness", Attributes()
                                                                   .add("productionVolume", m.productionVolume)
                                                                   .add("samplingProcedure", m.samplingProcedure)
                                                                   .add("extrapolations", m.extrapolations)
                                                                   .add("uncertaintyAdjustments", m.uncertaintyAdjustments));
    for (const Tsource1& s : m.sources)
        modelling += emptyelement("source", Attributes()
                                                .add("number", s.number)
                                                .add("sourceType", s.sourceType)
                                                .add("firstAuthor", s.firstAuthor)
                                                .add("additionalAuthors", s.additionalAuthors)
                                                .add("year", s.year)
                                                .add("title", s.title)
                                                .add("titleOfAnthology", s.titleOfAnthology)
                                                .add("placeOfPublications", s.placeOfPublications)
                                                .add("publisher", s.publisher)
                                                .add("volumeNo", s.volumeNo)
                                                .add("text", s.text));
    modelling += emptyelement("validation", Attributes()
                                                .add("proofReadingDetails", m.proofReadingDetails)
                                                .add("proofReadingValidator", m.proofReadingValidator));

    std::string administrative =
        emptyelement("dataEntryBy", Attributes().add("person", m.dataEntryByPerson).add("qualityNetwork", m.qualityNetwork)) +
        emptyelement("dataGeneratorAndPublication", Attributes()
                                                        .add("person", m.dataGeneratorPerson)
                                                        .add("dataPublishedIn", m.dataPublishedIn)
                                                        .add("referenceToPublishedSource", m.referenceToPublishedSource)
                                                        .flag("copyright", m.copyright != 0)
                                                        .add("accessRestrictedTo", m.accessRestrictedTo)
                                                        .add("pageNumbers", m.pageNumbers));
    for (const TPerson1& p : m.persons)
        administrative += emptyelement("person", Attributes()
                                                     .add("number", p.number)
                                                     .add("name", p.name)
                                                     .add("address", p.address)
                                                     .add("telephone", p.telephone)
                                                     .add("telefax", p.telefax)
                                                     .add("email", p.email)
                                                     .add("companyCode", p.companyCode)
                                                     .add("countryCode", p.countryCode));
    return element("metaInformation", element("processInformation", std::move(processinformation)) +
                                          element("modellingAndValidation", std::move(modelling)) +
                                          element("administrativeInformation", std::move(administrative)));
}

// One exchange of a process: the flow, its record and the number it is written under.
struct Exchange {
    bool economic = true;
    std::int32_t flow = 0;
    TFlowMetaInformation1 record;
    std::int32_t number = 0;
};

// The exchanges of process p, economic flows first, each in list order. A record without a
// number is written under the item's index; a number already used in the data set gives way
// to one above all others, so that every allocation reference names one exchange.
std::vector<Exchange> exchangesof(std::int32_t p)
{
    std::vector<Exchange> exchanges;
    const auto column = static_cast<std::uint32_t>(p);
    const auto collect = [&](const Tnummatrix& m, bool economic) {
        if (column > m.usedcolumns) return;
        m.forEachInColumn(column, [&](std::uint32_t i, std::uint32_t, long double v) {
            if (v != 0) exchanges.push_back({economic, static_cast<std::int32_t>(i), {}, 0});
        });
    };
    collect(processdata->tmatrix, true);
    collect(processdata->imatrix, false);
    std::int32_t highest = 0;
    for (Exchange& x : exchanges) {
        x.record = flowrecord(x.economic, x.flow);
        x.number = x.record.number != 0 ? x.record.number : x.flow;
        highest = std::max(highest, x.number);
    }
    std::set<std::int32_t> used;
    for (Exchange& x : exchanges)
        if (!used.insert(x.number).second) used.insert(x.number = ++highest);
    return exchanges;
}

std::string exchangeelement(std::int32_t p, const Exchange& x)
{
    const TFlowMetaInformation1& r = x.record;
    const Tprocessdata& data = *processdata;
    const Tnummatrix& values = x.economic ? data.tmatrix : data.imatrix;
    const float v = static_cast<float>(entry(values, x.flow, p));
    const auto distr = static_cast<std::int32_t>(entry(x.economic ? data.tmatrixdistr : data.imatrixdistr, x.flow, p));
    const float unc = static_cast<float>(entry(x.economic ? data.tmatrixunc : data.imatrixunc, x.flow, p));
    const std::string comment = entry(x.economic ? data.tmatrixcom : data.imatrixcom, x.flow, p);

    Attributes a;
    a.add("number", x.number)
        .add("category", r.category)
        .add("subCategory", r.subCategory)
        .add("localCategory", r.localCategory)
        .add("localSubCategory", r.localSubCategory)
        .add("CASNumber", r.CASNumber)
        .add("name", r.name)
        .add("location", r.location)
        .add("unit", r.unit);
    const float amount = std::fabs(v);
    std::int32_t kind = distr;
    float parameter = unc;
    float low = amount;
    if (distr >= 1 && distr <= 4) convertuncertainty(UncertaintyDirection::toecospold, kind, parameter, low);
    switch (distr) {
    case 4:
    case 1:
        a.add("uncertaintyType", kind).add("meanValue", num7(amount)).add("standardDeviation95", num7(parameter));
        break;
    case 3:
    case 2:
        a.add("uncertaintyType", kind).add("meanValue", num18(amount)).add("minValue", num7(low)).add("maxValue", num7(parameter));
        break;
    default: a.add("uncertaintyType", "0").add("meanValue", num18(amount)); break;
    }
    a.add("formula", r.formula)
        .add("generalComment", comment)
        .add("localName", r.localName)
        .add("infrastructureProcess", booleantext(r.infrastructureProcess));
    const bool output = v > 0;
    const char* code = x.economic ? (output ? "0" : "5") : "4";
    return element("exchange", a, element(output ? "outputGroup" : "inputGroup", code));
}

// Partitioning factors of a process allocated by partitioning1: per functional flow, one
// element per exchange naming the share of that exchange the product carries.
std::string allocationelements(std::int32_t p, const std::vector<Exchange>& exchanges)
{
    if (processes->items[p - 1].allocationmethod != allocationpartitioning1) return {};
    std::string out;
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    for (std::size_t s = 0; s < functional.size(); ++s) {
        const auto product = std::find_if(exchanges.begin(), exchanges.end(), [&](const Exchange& x) {
            return x.economic && x.flow == functional[s];
        });
        if (product == exchanges.end()) continue;
        for (const Exchange& x : exchanges) {
            const Tnummatrix3& store = x.economic ? allocationfields->tmatrixall1 : allocationfields->imatrixall1;
            const long double factor = readfactor(store, x.flow, p, static_cast<std::int32_t>(s) + 1);
            out += element("allocation",
                           Attributes()
                               .add("referenceToCoProduct", product->number)
                               .add("allocationMethod", "-1")
                               .add("fraction", num18(factor * 100)),
                           element("referenceToInputOutput", std::to_string(x.number)));
        }
    }
    return out;
}

std::string processdataset(std::int32_t p, const EcospoldStamp& stamp)
{
    const std::string meta = metainformation(processrecord(p));
    const std::vector<Exchange> exchanges = exchangesof(p);
    std::string flowdata;
    for (const Exchange& x : exchanges) flowdata += exchangeelement(p, x);
    flowdata += allocationelements(p, exchanges);
    return element("dataset", datasetattributes(p, stamp), meta + element("flowData", std::move(flowdata)));
}

std::string flowdataset(std::int32_t g, const EcospoldStamp& stamp)
{
    const TFlowMetaInformation1 r = flowrecord(false, g);
    const std::string information =
        emptyelement("referenceFunction", Attributes()
                                              .add("name", r.name)
                                              .add("localName", r.localName)
                                              .flag("infrastructureProcess", false)
                                              .add("unit", r.unit)
                                              .add("category", r.category)
                                              .add("subCategory", r.subCategory)
                                              .add("localCategory", r.localCategory)
                                              .add("localSubCategory", r.localSubCategory)
                                              .add("amount", "1")
                                              .flag("infrastructureIncluded", false)
                                              .flag("datasetRelatesToProduct", false)) +
        emptyelement("dataSetInformation", Attributes()
                                               .add("type", "3")
                                               .flag("impactAssessmentResult", false)
                                               .add("timestamp", stamp.timestamp)
                                               .add("version", "0.0")
                                               .add("internalVersion", "0.0")
                                               .add("energyValues", "0")
                                               .add("languageCode", "en")
                                               .add("localLanguageCode", "de"));
    return element("dataset", datasetattributes(g, stamp),
                   element("metaInformation", element("processInformation", information)));
}

std::string_view trimmedlabel(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string ecospolddocument(const std::string& selection, const EcospoldStamp& stamp, std::vector<std::string>& notes)
{
    std::string datasets;
    std::size_t from = 0;
    while (from <= selection.size()) {
        const std::size_t comma = std::min(selection.find(',', from), selection.size());
        const std::string_view text = trimmedlabel(std::string_view(selection).substr(from, comma - from));
        from = comma + 1;
        if (text.empty()) break;
        Titemlabel label;
        parseitemlabel(text, label);
        if (label.kind == 'P' && processes->isitem(label.number)) {
            datasets += processdataset(label.number, stamp);
        } else if (label.kind == 'E' && environmentalflows->isitem(label.number)) {
            datasets += flowdataset(label.number, stamp);
        } else if (label.kind == 'P' || label.kind == 'E') {
            notes.push_back(std::string(text) + ": no such item");
        } else {
            notes.push_back(std::string(text) + ": only processes and environmental flows are written");
        }
    }
    const std::string root = element("ecoSpold",
                                     Attributes()
                                         .add("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance")
                                         .add("xmlns", "http://www.EcoInvent.org/EcoSpold01")
                                         .add("xsi:schemaLocation", "http://www.EcoInvent.org/EcoSpold01 ..\\EcoSpold01Dataset.xsd"),
                                     std::move(datasets));
    std::string declaration;
    Txml::header(declaration);
    return declaration + crlf + root + crlf;
}

bool ExportEcospoldData(const std::string& filename, const std::string& selection)
{
    std::vector<std::string> notes;
    const std::string document = ecospolddocument(selection, {isodatetime(), settingsprog().namever}, notes);
    try {
        write_file_atomically(filename, document);
    } catch (const EFileError&) {
        ui().message(MessageKind::information, "File could not be exported");
        return false;
    }
    if (!notes.empty()) {
        std::string text = "Not exported:";
        for (const std::string& n : notes) text += "\n" + n;
        ui().message(MessageKind::information, text);
    }
    return true;
}
