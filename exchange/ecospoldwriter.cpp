#include "exchange/ecospoldwriter.h"

#include "exchange/detail/leftout.h"
#include "exchange/tabexport.h"
#include "model/allocationdata.h"
#include "model/detail/keptfactors.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/numtext.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/uiservices.h"
#include "toolkit/xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

constexpr const char* crlf = "\r\n";

// The texts of the document being written that held characters XML does not allow, each once
// however often it is written (a flow's name stands in every exchange of the flow); none while
// no document is written.
std::set<std::string>* mendedtexts = nullptr;

// Attribute values and element content alike: the characters XML gives a meaning to as
// entities, and line breaks and tabs as references, which an attribute would otherwise read
// back as blanks and content as a plain line feed. Characters XML does not allow are left out,
// and the text is counted among the mended ones.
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
    if (Txml::drop_disallowed_characters(out) && mendedtexts) mendedtexts->emplace(text);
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

// A stored single as the decimal it stands for: the shortest text that reads back as it (0.004,
// not 0.00400000018998980522).
std::string numbertext(float x) { return storedtext(x); }

// A figure worked out from stored singles, as the decimal the user means: worked in extended
// precision from the decimals the singles stand for, then rounded to a single once, so that 1.05
// less half of 0.1 is 1 (worked in single precision, 0.99999994).
std::string workedtext(long double x) { return storedtext(static_cast<float>(x)); }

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

// A compartment the reader made of a category and a subcategory ("air_low population density")
// goes back into the two, so that peers see the category and the reader joins them again; a name
// with nothing after its first "_" stays whole in the category, which the reader takes alone.
void splitcompartment(TFlowMetaInformation1& record)
{
    const std::size_t cut = record.category.find('_');
    if (cut == std::string::npos || cut + 1 == record.category.size()) return;
    record.subCategory = record.category.substr(cut + 1);
    record.category.resize(cut);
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
        splitcompartment(*environmentalflows->items[i - 1].metainformation1);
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
                                              .add("amount", numbertext(m.amount))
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

// Visits the flows with a non-zero entry in process p: f(economic, flow), economic flows first,
// each kind in list order.
template <class F>
void forEachExchangeOf(std::int32_t p, F f)
{
    const auto column = static_cast<std::uint32_t>(p);
    for (const bool economic : {true, false}) {
        const Tnummatrix& m = economic ? processdata->tmatrix : processdata->imatrix;
        if (column > m.usedcolumns) continue;
        m.forEachInColumn(column, [&](std::uint32_t i, std::uint32_t, long double v) {
            if (v != 0) f(economic, static_cast<std::int32_t>(i));
        });
    }
}

// The flows of one document, each with its record and the one number it carries in every data
// set: the reader finds a flow by that number ("Data from ecoinvent") and an allocation names
// exchanges by it, so one number must never name two flows, economic or environmental. A flow
// keeps its record's number (its item number when the record has none) unless an earlier flow
// took it; economic flows come first, each kind in list order, and a flow that gives way gets a
// number above all others.
class DocumentFlows {
public:
    struct Flow {
        TFlowMetaInformation1 record;
        std::int32_t number = 0;
    };

    void add(bool economic, std::int32_t flow) { m_flows.try_emplace(Key{!economic, flow}); }
    void addexchangesof(std::int32_t p)
    {
        forEachExchangeOf(p, [this](bool economic, std::int32_t flow) { add(economic, flow); });
    }
    void number()
    {
        std::int64_t highest = 0;
        for (auto& [key, flow] : m_flows) {
            flow.record = flowrecord(!key.first, key.second);
            flow.number = flow.record.number != 0 ? flow.record.number : key.second;
            highest = std::max<std::int64_t>(highest, flow.number);
        }
        std::set<std::int32_t> used;
        std::int64_t next = highest < std::numeric_limits<std::int32_t>::max() ? highest + 1 : 1;
        for (auto& [key, flow] : m_flows) {
            if (used.insert(flow.number).second) continue;
            while (used.contains(static_cast<std::int32_t>(next))) ++next;
            flow.number = static_cast<std::int32_t>(next);
            used.insert(flow.number);
        }
    }
    const Flow& operator()(bool economic, std::int32_t flow) const { return m_flows.at(Key{!economic, flow}); }

private:
    using Key = std::pair<bool, std::int32_t>;   // environmental, item number
    std::map<Key, Flow> m_flows;
};

// One exchange of a process.
struct Exchange {
    bool economic = true;
    std::int32_t flow = 0;
    const DocumentFlows::Flow* file = nullptr;
};

// The exchanges of process p, economic flows first, each in list order.
std::vector<Exchange> exchangesof(std::int32_t p, const DocumentFlows& flows)
{
    std::vector<Exchange> exchanges;
    forEachExchangeOf(p, [&](bool economic, std::int32_t flow) {
        exchanges.push_back({economic, flow, &flows(economic, flow)});
    });
    return exchanges;
}

// The group of an economic entry. A good goes out as a product (0) and comes in from the
// technosphere (5). A waste always stands in "waste to treatment" (3), the only group the reader
// takes for a waste, with its signed amount: a waste given off is a positive output, which is
// no product; a waste taken in for treatment a negative one, the treatment's function.
struct Group {
    const char* element;
    const char* code;
    bool signedamount;
};
Group groupof(bool economic, bool waste, float v)
{
    if (!economic) return v > 0 ? Group{"outputGroup", "4", false} : Group{"inputGroup", "4", false};
    if (waste) return {"outputGroup", "3", true};
    return v > 0 ? Group{"outputGroup", "0", false} : Group{"inputGroup", "5", false};
}

std::string exchangeelement(std::int32_t p, const Exchange& x)
{
    const TFlowMetaInformation1& r = x.file->record;
    const Tprocessdata& data = *processdata;
    const Tnummatrix& values = x.economic ? data.tmatrix : data.imatrix;
    const float v = static_cast<float>(entry(values, x.flow, p));
    const auto distr = static_cast<std::int32_t>(entry(x.economic ? data.tmatrixdistr : data.imatrixdistr, x.flow, p));
    const float unc = static_cast<float>(entry(x.economic ? data.tmatrixunc : data.imatrixunc, x.flow, p));
    const std::string comment = entry(x.economic ? data.tmatrixcom : data.imatrixcom, x.flow, p);
    const Group group = groupof(x.economic, x.economic && economicflows->items[x.flow - 1].kind != 0, v);

    Attributes a;
    a.add("number", x.file->number)
        .add("category", r.category)
        .add("subCategory", r.subCategory)
        .add("localCategory", r.localCategory)
        .add("localSubCategory", r.localSubCategory)
        .add("CASNumber", r.CASNumber)
        .add("name", r.name)
        .add("location", r.location)
        .add("unit", r.unit);
    const float amount = group.signedamount ? v : std::fabs(v);
    std::int32_t kind = distr;
    float parameter = unc;
    float low = amount;
    if (distr >= 1 && distr <= 4) convertuncertainty(UncertaintyDirection::toecospold, kind, parameter, low);
    // The type as the conversion gives it; the figures from the decimals of amount and parameter,
    // so that a uniform 1.05 of width 0.1 goes out as 1 to 1.1, as typed.
    const long double mean = decimalvalue(amount), spread = decimalvalue(unc);
    switch (distr) {
    case 4:
    case 1:
        a.add("uncertaintyType", kind)
            .add("meanValue", numbertext(amount))
            .add("standardDeviation95", workedtext(distr == 4 ? std::exp(2 * spread) : 2 * spread));
        break;
    case 3:
    case 2:
        a.add("uncertaintyType", kind)
            .add("meanValue", numbertext(amount))
            .add("minValue", workedtext(mean - spread / 2))
            .add("maxValue", workedtext(mean + spread / 2));
        break;
    default: a.add("uncertaintyType", "0").add("meanValue", numbertext(amount)); break;
    }
    a.add("formula", r.formula)
        .add("generalComment", comment)
        .add("localName", r.localName)
        .add("infrastructureProcess", booleantext(r.infrastructureProcess));
    return element("exchange", a, element(group.element, group.code));
}

// The shares a computed basis (equal, physical, economic, attribute) gives the functional flows of
// p, worked from the decimals of their amounts and prices as the user typed them; empty under
// another basis and where the basis is not applied (fewer than two products, or more than the
// slots). The basis itself shares in single precision, where 0.03 kg beside 0.07 kg gets
// 0.29999998, not 0.3.
std::vector<long double> decimalshares(std::int32_t p, const std::vector<std::int32_t>& functional)
{
    const Tprocess& process = processes->items[p - 1];
    const std::uint8_t basis = process.basis1;
    const std::size_t n = functional.size();
    if (n < 2 || n > outputslots) return {};
    if (basis == basisequal) return std::vector<long double>(n, 1.0L / static_cast<long double>(n));
    if (basis != basisphysical && basis != basiseconomic && basis != basisattribute) return {};
    std::vector<long double> weighted;
    long double total = 0;
    for (const std::int32_t x : functional) {
        const Teconomicflow& flow = economicflows->items[x - 1];
        const std::int32_t attribute = process.attribute1;
        float weight = flow.price;
        if (basis == basisattribute)
            weight = attribute >= 1 && static_cast<std::uint32_t>(attribute) <= flow.attributevalues.length
                         ? static_cast<float>(flow.attributevalues.getelement(static_cast<std::uint32_t>(attribute)))
                         : 0.0F;
        const long double amount = decimalvalue(static_cast<float>(entry(processdata->tmatrix, x, p)));
        weighted.push_back(std::fabs(basis == basisphysical ? amount : amount * decimalvalue(weight)));
        total += weighted.back();
    }
    for (long double& w : weighted) w = total == 0 ? 0 : w / total;
    return weighted;
}

// The fraction (percent) of a partitioning factor as the decimal the user means: a share of a
// computed basis from its decimals, a typed factor from the decimal it stands for (0.3 gives 30,
// not 30.0000011920928955). The share stands in only where it is the factor the calculation uses,
// to a few steps of a single.
std::string fractiontext(float factor, const std::optional<long double>& share)
{
    if (share) {
        const auto worked = static_cast<float>(*share);
        const float step = std::nextafter(std::fabs(factor), INFINITY) - std::fabs(factor);
        if (std::fabs(worked - factor) <= 4 * step) return workedtext(*share * 100);
    }
    return workedtext(decimalvalue(factor) * 100);
}

// Partitioning factors of a process allocated by partitioning1: per functional flow, one
// element per exchange naming the share of that exchange the product carries.
std::string allocationelements(std::int32_t p, const std::vector<Exchange>& exchanges)
{
    if (processes->items[p - 1].allocationmethod != allocationpartitioning1) return {};
    std::string out;
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    const std::vector<long double> shares = decimalshares(p, functional);
    for (std::size_t s = 0; s < functional.size(); ++s) {
        const auto product = std::find_if(exchanges.begin(), exchanges.end(), [&](const Exchange& x) {
            return x.economic && x.flow == functional[s];
        });
        if (product == exchanges.end()) continue;
        for (const Exchange& x : exchanges) {
            const Tnummatrix3& store = x.economic ? allocationfields->tmatrixall1 : allocationfields->imatrixall1;
            const float factor = readfactor(store, x.flow, p, static_cast<std::int32_t>(s) + 1);
            // A basis gives its share to every exchange but the products, which keep their own.
            const bool shared = !shares.empty() && !(x.economic && std::find(functional.begin(), functional.end(),
                                                                             x.flow) != functional.end());
            out += element("allocation",
                           Attributes()
                               .add("referenceToCoProduct", product->file->number)
                               .add("allocationMethod", "-1")
                               .add("fraction", fractiontext(factor, shared ? std::optional(shares[s]) : std::nullopt)),
                           element("referenceToInputOutput", std::to_string(x.file->number)));
        }
    }
    return out;
}

// The reference exchange of the process's reference function: the functional flow of the
// reference function's name, else the first functional flow; 0 when the process has none.
std::int32_t referenceflow(std::int32_t p, const std::string& name)
{
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    if (functional.empty()) return 0;
    const auto named = std::find_if(functional.begin(), functional.end(),
                                    [&](std::int32_t e) { return economicflows->items[e - 1].name == name; });
    return named != functional.end() ? *named : functional.front();
}

std::string processdataset(std::int32_t p, std::int32_t number, const DocumentFlows& flows, const EcospoldStamp& stamp)
{
    TProcessMetaInformation1 record = processrecord(p);
    // The reference function states how much of its reference exchange the data set describes,
    // so that a reader that scales by it reads the amounts as the project holds them. A waste
    // treated, a negative amount, gives the amount treated.
    if (const std::int32_t reference = referenceflow(p, record.name); reference != 0) {
        if (record.unit.empty()) record.unit = units->getname(economicflows->items[reference - 1].unit);
        record.amount = std::fabs(static_cast<float>(entry(processdata->tmatrix, reference, p)));
    }
    const std::string meta = metainformation(record);
    const std::vector<Exchange> exchanges = exchangesof(p, flows);
    std::string flowdata;
    for (const Exchange& x : exchanges) flowdata += exchangeelement(p, x);
    flowdata += allocationelements(p, exchanges);
    return element("dataset", datasetattributes(number, stamp),
                   meta + element("flowData", std::move(flowdata)));
}

// Numbered as the flow's exchanges are, and with its code and region, so that the data set and
// the exchanges name one flow, found by number ("Data from ecoinvent") or by name.
std::string flowdataset(std::int32_t g, const DocumentFlows& flows, const EcospoldStamp& stamp)
{
    const DocumentFlows::Flow& flow = flows(false, g);
    const TFlowMetaInformation1& r = flow.record;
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
                                              .add("formula", r.formula)
                                              .add("CASNumber", r.CASNumber)
                                              .flag("infrastructureIncluded", false)
                                              .flag("datasetRelatesToProduct", false)) +
        emptyelement("geography", Attributes().add("location", r.location)) +
        emptyelement("dataSetInformation", Attributes()
                                               .add("type", "3")
                                               .flag("impactAssessmentResult", false)
                                               .add("timestamp", stamp.timestamp)
                                               .add("version", "0.0")
                                               .add("internalVersion", "0.0")
                                               .add("energyValues", "0")
                                               .add("languageCode", "en")
                                               .add("localLanguageCode", "de"));
    return element("dataset", datasetattributes(flow.number, stamp),
                   element("metaInformation", element("processInformation", information)));
}

// The partitioning1 factors of the processes written as the calculation computes them: for the
// time of the export each process's basis is applied again (a price edited since the last
// calculation changes an economic basis). What the stores and descriptions held is kept when the
// object is made and put back when it goes, also when applying a basis fails half way, so that
// the export leaves the project as it was.
class AppliedBases {
public:
    explicit AppliedBases(const std::vector<Titemlabel>& labels)
    {
        for (const Titemlabel& label : labels) {
            if (label.kind != 'P') continue;
            const Tprocess& process = processes->items[label.number - 1];
            if (process.allocationmethod == allocationpartitioning1 && process.basis1 != basisflexible)
                m_processes.push_back(static_cast<std::uint32_t>(label.number));
        }
        std::sort(m_processes.begin(), m_processes.end());
        m_processes.erase(std::unique(m_processes.begin(), m_processes.end()), m_processes.end());
        if (m_processes.empty()) return;
        Tallocationfields& a = *allocationfields;
        for (Tnummatrix3* store : {&a.tmatrixall1, &a.hmatrixall1, &a.imatrixall1}) m_kept.emplace_back(*store, m_processes);
        for (const std::uint32_t p : m_processes)
            m_descriptions.emplace_back(p, p <= a.descr1.length ? a.descr1.getelement(p) : std::string());
    }
    // Applies the bases: a step of its own, so that what fails in it finds the object made.
    void apply() const
    {
        for (const std::uint32_t p : m_processes) allocationdata->applybasis(static_cast<std::int32_t>(p), 1);
    }
    ~AppliedBases()
    {
        for (const KeptFactors& kept : m_kept) kept.putback();
        Tstrvector& descriptions = allocationfields->descr1;
        for (const auto& [p, text] : m_descriptions)
            if (p <= descriptions.length) descriptions.setelement(p, text);
    }
    AppliedBases(const AppliedBases&) = delete;
    AppliedBases& operator=(const AppliedBases&) = delete;

private:
    std::vector<std::uint32_t> m_processes;   // ascending
    std::vector<KeptFactors> m_kept;
    std::vector<std::pair<std::uint32_t, std::string>> m_descriptions;
};

std::string_view trimmedlabel(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The labels of the selection that name a process or an environmental flow, in order up to the
// first empty one, a process once; the others told in `notes`.
std::vector<Titemlabel> selectedlabels(const std::string& selection, std::vector<std::string>& notes)
{
    std::vector<Titemlabel> labels;
    std::unordered_set<std::int32_t> written;   // processes
    std::size_t from = 0;
    while (from <= selection.size()) {
        const std::size_t comma = std::min(selection.find(',', from), selection.size());
        const std::string_view text = trimmedlabel(std::string_view(selection).substr(from, comma - from));
        from = comma + 1;
        if (text.empty()) break;
        Titemlabel label;
        parseitemlabel(text, label);
        if (label.kind == 'P' && processes->isitem(label.number)) {
            // Twice in one file, a process's data set would be two of one number.
            if (written.insert(label.number).second) labels.push_back(label);
        } else if (label.kind == 'E' && environmentalflows->isitem(label.number)) {
            labels.push_back(label);
        } else if (label.kind == 'P' || label.kind == 'E') {
            notes.push_back(std::string(text) + ": no such item");
        } else {
            notes.push_back(std::string(text) + ": only processes and environmental flows are written");
        }
    }
    return labels;
}

// The report as the user reads it; empty when there is nothing to tell.
std::string ecospoldreporttext(const EcospoldReport& report)
{
    std::string text;
    if (!report.notes.empty()) {
        text = "Not exported:";
        for (const std::string& n : report.notes) text += "\n" + n;
    }
    if (!report.allocationleftout.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "Written without their allocation, which an EcoSpold 1 file holds only as the factors of "
                "partitioning1; each of their products stands in the file as a product of the data set:";
        for (const std::string& line : report.allocationleftout) text += "\n" + line;
    }
    if (!report.cutoffleftout.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "Cut off by hand in the project, which an EcoSpold file cannot say; read back, these flows are "
                "in the system:";
        for (const std::string& line : report.cutoffleftout) text += "\n" + line;
    }
    if (!report.purchasesleftout.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "Written without their purchases from industries, which an EcoSpold file cannot hold; read back, "
                "these processes buy nothing from industries:";
        for (const std::string& line : report.purchasesleftout) text += "\n" + line;
    }
    if (report.mendedtexts > 0) {
        if (!text.empty()) text += "\n\n";
        text += std::to_string(report.mendedtexts) + (report.mendedtexts == 1 ? " text" : " texts") +
                " held control characters, which XML does not allow; " +
                (report.mendedtexts == 1 ? "it is" : "they are") + " written without them.";
    }
    return text;
}

// Cancel pressed while the document was written.
struct ExportCancelled {};

// The document handed to `out` piece by piece, data set by data set, so that what is held is
// one data set whatever the size of the export. `progress` (none: nobody to tell) gets one step
// per data set and is asked for Cancel between them; Cancel raises ExportCancelled.
void writedocument(const std::string& selection, const EcospoldStamp& stamp, EcospoldReport& report,
                   const std::function<void(std::string_view)>& out, ProgressReporter* progress)
{
    std::set<std::string> mended;
    const ScopedValue counting(mendedtexts, &mended);
    const std::vector<Titemlabel> labels = selectedlabels(selection, report.notes);
    if (progress) progress->startsteps(static_cast<std::uint32_t>(labels.size()));
    const auto step = [progress] {
        if (!progress) return;
        progress->step();
        if (progress->cancelled()) throw ExportCancelled();
    };
    DocumentFlows flows;
    for (const Titemlabel& label : labels) {
        if (label.kind == 'P')
            flows.addexchangesof(label.number);
        else
            flows.add(false, label.number);
    }
    flows.number();
    std::vector<std::int32_t> written;
    for (const Titemlabel& label : labels)
        if (label.kind == 'P') written.push_back(label.number);
    const std::vector<std::int32_t> numbers = ecospoldprocessnumbers(written);
    std::string declaration;
    Txml::header(declaration);
    const Attributes root = Attributes()
                                .add("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance")
                                .add("xmlns", "http://www.EcoInvent.org/EcoSpold01")
                                .add("xsi:schemaLocation",
                                     "http://www.EcoInvent.org/EcoSpold01 ..\\EcoSpold01Dataset.xsd");
    out(declaration + crlf + "<ecoSpold " + root.text() + ">");
    {
        const AppliedBases applied(labels);
        applied.apply();
        for (const Titemlabel& label : labels) {
            out(label.kind == 'P'
                    ? processdataset(label.number, numbers[static_cast<std::size_t>(label.number - 1)], flows, stamp)
                    : flowdataset(label.number, flows, stamp));
            step();
        }
    }
    out(std::string("</ecoSpold>") + crlf);
    std::vector<std::int32_t> exchanged;
    for (const Titemlabel& label : labels) {
        if (label.kind != 'P') continue;
        if (std::string line = allocationleftout(label.number, false); !line.empty())
            report.allocationleftout.push_back(std::move(line));
        if (std::string line = purchasesleftout(label.number); !line.empty())
            report.purchasesleftout.push_back(std::move(line));
        const auto p = static_cast<std::uint32_t>(label.number);
        if (p <= processdata->tmatrix.usedcolumns)
            processdata->tmatrix.forEachInColumn(p, [&](std::uint32_t e, std::uint32_t, long double v) {
                if (v != 0) exchanged.push_back(static_cast<std::int32_t>(e));
            });
    }
    report.cutoffleftout = cutoffbyhand(std::move(exchanged));
    report.mendedtexts = static_cast<std::int32_t>(mended.size());
}

// What the user reads after Cancel: the file as it was, or none.
std::string cancelledtext(const std::string& filename)
{
    std::error_code ec;
    if (std::filesystem::exists(filename, ec)) return "Export was cancelled: \"" + filename + "\" is as it was.";
    return "Export was cancelled: \"" + filename + "\" was not written.";
}

}  // namespace

std::string ecospolddocument(const std::string& selection, const EcospoldStamp& stamp, EcospoldReport& report)
{
    std::string document;
    writedocument(selection, stamp, report, [&document](std::string_view part) { document += part; }, nullptr);
    return document;
}

std::string ecospoldgenerator()
{
    std::string generator = settingsprog().programname;
    for (const auto& [name, value] : buildversionresource())
        if (name == "ProductVersion") generator += " " + value;
    return generator;
}

bool ExportEcospoldData(const std::string& filename, const std::string& selection)
{
    EcospoldReport report;
    std::optional<ProgressTask> task(std::in_place, "Writing EcoSpold data sets");
    (*task)->noticeflags = programsettings->noticeflags;
    (*task)->noticedelay = noticedelayforlevel(programsettings->longtasknotice);
    (*task)->showcancel();
    std::optional<std::string> refused;
    try {
        // The document goes to a temporary file beside the target, renamed over it only when
        // whole: a failure or Cancel leaves the old file as it was.
        AtomicFileWriter file(filename);
        writedocument(selection, {isodatetime(), ecospoldgenerator()}, report,
                      [&file](std::string_view part) { file.write(part); }, &**task);
        (*task)->hidecancel();
        (*task)->setmessage("Closing file");
        file.commit();
    } catch (const EFileError&) {
        refused = "File could not be exported";
    } catch (const ExportCancelled&) {
        refused = cancelledtext(filename);
    }
    if (refused) {
        // The progress window goes first: the message is the one thing left on the screen.
        task.reset();
        ui().message(MessageKind::information, *refused);
        return false;
    }
    task->finish();
    task.reset();
    if (const std::string text = ecospoldreporttext(report); !text.empty()) ui().message(MessageKind::information, text);
    return true;
}

namespace {

// The whole number a text is written as by the reader ("1234", "-5"), if it is one.
std::optional<std::int32_t> wholenumber(const std::string& text)
{
    std::int32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || std::to_string(n) != text) return std::nullopt;
    return n;
}

// A text as the document holds it, without the characters XML does not allow.
std::string asdocumentholds(std::string text)
{
    Txml::drop_disallowed_characters(text);
    return text;
}

const TProcessMetaInformation1* ownrecord(const Tprocess& process)
{
    return process.metaformat == metaformat_ecospold ? process.metainformation1.get() : nullptr;
}

}  // namespace

std::optional<std::int32_t> ecospoldownnumber(const Tprocess& process)
{
    if (process.sourceid.number != 0) return process.sourceid.number;
    return wholenumber(process.code);
}

std::vector<std::int32_t> ecospoldprocessnumbers(const std::vector<std::int32_t>& written)
{
    const std::int32_t count = processes->count;
    std::vector<std::optional<std::int32_t>> own(static_cast<std::size_t>(count));
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> owners;   // number: the processes that have it
    std::int64_t highest = count;
    for (std::int32_t p = 1; p <= count; ++p) {
        own[static_cast<std::size_t>(p - 1)] = ecospoldownnumber(processes->items[p - 1]);
        if (const std::optional<std::int32_t> n = own[static_cast<std::size_t>(p - 1)]) {
            owners[*n].push_back(p);
            highest = std::max<std::int64_t>(highest, *n);
        }
    }
    // Processes of one number, name and location are twins, which their number does not tell apart.
    const auto key = [](std::int32_t p) { return ecospoldprocessname(p) + '\x1f' + ecospoldprocesslocation(p); };
    std::map<std::pair<std::int32_t, std::string>, std::int32_t> alike;
    for (const auto& [n, same] : owners)
        if (same.size() > 1)
            for (const std::int32_t p : same) ++alike[{n, key(p)}];
    const auto twinned = [&](std::int32_t p, std::int32_t n) {
        return owners.at(n).size() > 1 && alike.at({n, key(p)}) > 1;
    };
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(count), 0);
    std::unordered_set<std::int32_t> given;
    std::vector<std::int32_t> without;
    for (const std::int32_t p : written) {
        const std::optional<std::int32_t> n = own[static_cast<std::size_t>(p - 1)];
        if (n && !given.contains(*n) && !twinned(p, *n)) {
            numbers[static_cast<std::size_t>(p - 1)] = *n;
            given.insert(*n);
        } else {
            without.push_back(p);
        }
    }
    // Above the largest number while there is room; then the first numbers nothing has.
    std::int64_t next = highest + 1;
    for (const std::int32_t p : without) {
        for (;;) {
            if (next > std::numeric_limits<std::int32_t>::max()) next = 1;
            const auto n = static_cast<std::int32_t>(next);
            if (!given.contains(n) && !owners.contains(n)) break;
            ++next;
        }
        numbers[static_cast<std::size_t>(p - 1)] = static_cast<std::int32_t>(next);
        given.insert(static_cast<std::int32_t>(next++));
    }
    return numbers;
}

std::string ecospoldprocessname(std::int32_t p)
{
    const Tprocess& process = processes->items[p - 1];
    const TProcessMetaInformation1* record = ownrecord(process);
    return asdocumentholds(record != nullptr ? record->name : process.name);
}

std::string ecospoldprocesslocation(std::int32_t p)
{
    const Tprocess& process = processes->items[p - 1];
    const TProcessMetaInformation1* record = ownrecord(process);
    std::string location = asdocumentholds(record != nullptr ? record->location : regions->getname(process.region));
    return location.empty() ? std::string("-") : location;
}

std::string ecospoldproduct(const std::string& name, const std::string& unit, const std::string& location)
{
    return asdocumentholds(name) + '\x1f' + asdocumentholds(unit) + '\x1f' +
           (location.empty() ? std::string("-") : asdocumentholds(location));
}

std::string ecospoldproducts(std::vector<std::string> products)
{
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());
    std::string joined;
    for (const std::string& product : products) joined += product + '\x1e';
    return joined;
}

std::string ecospoldprocessproducts(std::int32_t p)
{
    std::vector<std::string> products;
    for (const std::int32_t e : functionalflowsof(p)) {
        const Teconomicflow& flow = economicflows->items[e - 1];
        const TFlowMetaInformation1* record =
            flow.metaformat == metaformat_ecospold ? flow.metainformation1.get() : nullptr;
        products.push_back(record != nullptr ? ecospoldproduct(record->name, record->unit, record->location)
                                             : ecospoldproduct(flow.name, units->getname(flow.unit),
                                                               regions->getname(flow.region)));
    }
    return ecospoldproducts(std::move(products));
}
