#include "exchange/ecospold.h"

#include "exchange/detail/ecospoldentries.h"
#include "exchange/detail/importhelpers.h"
#include "exchange/ecospoldwriter.h"
#include "exchange/importfiles.h"
#include "exchange/importoptions.h"
#include "exchange/importrun.h"
#include "exchange/xmltree.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/detail/keptfactors.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/fields.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The schema's booleans: "true", "false" (any letter case) and "1", "0".
std::optional<bool> parseboolean(std::string_view text)
{
    text = trimmed(text);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true" || lower == "1") return true;
    if (lower == "false" || lower == "0") return false;
    return std::nullopt;
}

// The first element of that name below `e`, in document order (where a search of the text
// would find it first); nullptr for none or without `e`.
const XmlElement* firstdescendant(const XmlElement* e, std::string_view name)
{
    if (e == nullptr) return nullptr;
    for (const XmlElement& c : e->children) {
        if (c.name == name) return &c;
        if (const XmlElement* found = firstdescendant(&c, name)) return found;
    }
    return nullptr;
}

std::vector<const XmlElement*> childrenof(const XmlElement* e, std::string_view name)
{
    return e == nullptr ? std::vector<const XmlElement*>{} : e->childrennamed(name);
}

// Attribute values of one data set in their kinds; a value that does not convert fails the
// file, naming the data set, the attribute and the text.
class Converter {
public:
    explicit Converter(const std::string& filename) : m_filename(filename) {}

    std::string dataset;   // the data set's number as written

    [[noreturn]] void fail(const std::string& reason, std::string_view element, std::string_view attribute) const
    {
        std::string text = reason + "\nFile: " + m_filename;
        if (!dataset.empty()) text += "\nData set: " + dataset;
        text += "\nAttribute: " + std::string(attribute) + " of " + std::string(element);
        throw EImportFailed(text);
    }

    static std::string text(const XmlElement* e, std::string_view a) { return e == nullptr ? std::string() : e->value(a); }

    std::optional<std::int32_t> optinteger(const XmlElement* e, std::string_view a) const
    {
        const std::string value = text(e, a);
        if (trimmed(value).empty()) return std::nullopt;
        const std::optional<std::int32_t> n = parseinteger(value);
        if (!n) fail(invalidintegertext(value), e->name, a);
        return n;
    }
    std::int32_t integer(const XmlElement* e, std::string_view a) const { return optinteger(e, a).value_or(0); }
    std::uint8_t byte(const XmlElement* e, std::string_view a) const
    {
        const std::int32_t n = integer(e, a);
        if (n < 0 || n > 255) fail(invalidintegertext(text(e, a)), e->name, a);
        return static_cast<std::uint8_t>(n);
    }
    std::optional<float> optreal(const XmlElement* e, std::string_view a) const
    {
        const std::string value = text(e, a);
        if (trimmed(value).empty()) return std::nullopt;
        const std::optional<float> x = parse_num(trimmed(value), '.');
        if (!x) fail(invalidfloattext(value), e->name, a);
        return x;
    }
    float real(const XmlElement* e, std::string_view a) const { return optreal(e, a).value_or(0.0F); }
    std::uint8_t boolean(const XmlElement* e, std::string_view a) const
    {
        const std::string value = text(e, a);
        if (trimmed(value).empty()) return 0;
        const std::optional<bool> b = parseboolean(value);
        if (!b) fail(invalid_boolean_text(value), e->name, a);
        return *b ? 1 : 0;
    }
    // The content of a leaf element as a whole number; none when it is empty.
    std::optional<std::int32_t> content(const XmlElement& e) const
    {
        if (trimmed(e.text).empty()) return std::nullopt;
        const std::optional<std::int32_t> n = parseinteger(e.text);
        if (!n) fail(invalidintegertext(e.text), e.name, "content");
        return n;
    }

private:
    const std::string& m_filename;
};

using Description = TProcessMetaInformation1;

template <class> struct MemberClass;
template <class C, class T> struct MemberClass<T C::*> {
    using type = C;
};

// A field of a description, or of its data-set information.
template <auto Field, class D> auto& fieldof(D& d)
{
    if constexpr (std::is_same_v<typename MemberClass<decltype(Field)>::type, TDatasetInformation>)
        return d.datasetinformation.*Field;
    else
        return d.*Field;
}
template <auto Field>
void keepfield(Description& to, const Description& from)
{
    fieldof<Field>(to) = fieldof<Field>(from);
}
template <auto Field>
void keepsourcefield(Tsource1& to, const Tsource1& from)
{
    to.*Field = from.*Field;
}

bool present(const XmlElement* e, std::string_view attribute) { return e != nullptr && e->has(attribute); }

// Reads the fields of a description in their kinds, noting those the data set does not hold.
class DescriptionReader {
public:
    DescriptionReader(const Converter& c, EcospoldDataSet& d) : m_c(c), m_d(d), m(d.meta) {}

    template <auto Field> void text(const XmlElement* e, std::string_view a)
    {
        field<Field>(e, a) = Converter::text(e, a);
    }
    template <auto Field> void boolean(const XmlElement* e, std::string_view a)
    {
        field<Field>(e, a) = m_c.boolean(e, a);
    }
    template <auto Field> void integer(const XmlElement* e, std::string_view a)
    {
        field<Field>(e, a) = m_c.integer(e, a);
    }
    template <auto Field> void byte(const XmlElement* e, std::string_view a) { field<Field>(e, a) = m_c.byte(e, a); }
    template <auto Field> void real(const XmlElement* e, std::string_view a) { field<Field>(e, a) = m_c.real(e, a); }
    // The content of a child element, absent with the element.
    template <auto Field> void content(const XmlElement* child)
    {
        if (child == nullptr)
            m_d.absent.push_back(&keepfield<Field>);
        else
            m.*Field = child->text;
    }
    // The whole list where its element is absent.
    template <auto Field> void list(bool held)
    {
        if (!held) m_d.absent.push_back(&keepfield<Field>);
    }

private:
    template <auto Field> auto& field(const XmlElement* e, std::string_view a)
    {
        if (!present(e, a)) m_d.absent.push_back(&keepfield<Field>);
        return fieldof<Field>(m);
    }

    const Converter& m_c;
    EcospoldDataSet& m_d;
    Description& m;
};

template <auto Field, class Value>
void sourcefield(Tsource1& source, const XmlElement& s, std::string_view a, Value value,
                 std::vector<KeptSourceField>& absent)
{
    source.*Field = std::move(value);
    if (!s.has(a)) absent.push_back(&keepsourcefield<Field>);
}

// A source's attributes, noting those the element does not hold.
Tsource1 parsesource(const XmlElement& s, const Converter& c, std::vector<KeptSourceField>& absent)
{
    using S = Tsource1;
    Tsource1 source;
    sourcefield<&S::number>(source, s, "number", c.integer(&s, "number"), absent);
    sourcefield<&S::sourceType>(source, s, "sourceType", c.integer(&s, "sourceType"), absent);
    sourcefield<&S::firstAuthor>(source, s, "firstAuthor", s.value("firstAuthor"), absent);
    sourcefield<&S::additionalAuthors>(source, s, "additionalAuthors", s.value("additionalAuthors"), absent);
    sourcefield<&S::year>(source, s, "year", c.integer(&s, "year"), absent);
    sourcefield<&S::title>(source, s, "title", s.value("title"), absent);
    sourcefield<&S::pageNumbers>(source, s, "pageNumbers", s.value("pageNumbers"), absent);
    sourcefield<&S::nameOfEditors>(source, s, "nameOfEditors", s.value("nameOfEditors"), absent);
    sourcefield<&S::titleOfAnthology>(source, s, "titleOfAnthology", s.value("titleOfAnthology"), absent);
    sourcefield<&S::placeOfPublications>(source, s, "placeOfPublications", s.value("placeOfPublications"), absent);
    sourcefield<&S::publisher>(source, s, "publisher", s.value("publisher"), absent);
    sourcefield<&S::journal>(source, s, "journal", s.value("journal"), absent);
    sourcefield<&S::volumeNo>(source, s, "volumeNo", s.value("volumeNo"), absent);
    sourcefield<&S::issueNo>(source, s, "issueNo", s.value("issueNo"), absent);
    sourcefield<&S::text>(source, s, "text", s.value("text"), absent);
    return source;
}

// What processes and impact categories share: reference function, geography, time period,
// data-set information, modelling and validation, administrative information.
void parsedescription(const XmlElement& ds, const Converter& c, bool process, EcospoldDataSet& d)
{
    using D = Description;
    DescriptionReader r(c, d);
    D& m = d.meta;
    const XmlElement* rf = firstdescendant(&ds, "referenceFunction");
    r.text<&D::name>(rf, "name");
    r.text<&D::localName>(rf, "localName");
    r.text<&D::unit>(rf, "unit");
    r.text<&D::category>(rf, "category");
    r.text<&D::subCategory>(rf, "subCategory");
    r.text<&D::localCategory>(rf, "localCategory");
    r.text<&D::localSubCategory>(rf, "localSubCategory");
    r.real<&D::amount>(rf, "amount");
    r.text<&D::generalComment>(rf, "generalComment");
    r.boolean<&D::datasetRelatesToProduct>(rf, "datasetRelatesToProduct");
    if (process) {
        r.boolean<&D::infrastructureProcess>(rf, "infrastructureProcess");
        r.text<&D::includedProcesses>(rf, "includedProcesses");
        r.text<&D::formula>(rf, "formula");
        r.text<&D::CASNumber>(rf, "CASNumber");
        r.text<&D::statisticalClassification>(rf, "statisticalClassification");
        r.boolean<&D::infrastructureIncluded>(rf, "infrastructureIncluded");
    }
    const std::vector<const XmlElement*> synonyms = childrenof(rf, "synonym");
    for (const XmlElement* synonym : synonyms) m.synonyms.setelement(m.synonyms.length + 1, synonym->text);
    r.list<&D::synonyms>(!synonyms.empty());

    const XmlElement* geography = firstdescendant(&ds, "geography");
    r.text<&D::location>(geography, "location");
    r.text<&D::geographyText>(geography, "text");
    if (process) r.text<&D::technologyText>(firstdescendant(&ds, "technology"), "text");
    const XmlElement* period = firstdescendant(&ds, "timePeriod");
    r.boolean<&D::dataValidForEntirePeriod>(period, "dataValidForEntirePeriod");
    r.text<&D::timePeriodText>(period, "text");
    r.content<&D::startYear>(firstdescendant(period, "startYear"));
    r.content<&D::endYear>(firstdescendant(period, "endYear"));

    const XmlElement* info = firstdescendant(&ds, "dataSetInformation");
    using I = TDatasetInformation;
    r.byte<&I::type>(info, "type");
    r.boolean<&I::impactAssessmentResult>(info, "impactAssessmentResult");
    r.text<&I::timestamp>(info, "timestamp");
    r.text<&I::version>(info, "version");
    r.text<&I::internalVersion>(info, "internalVersion");
    r.byte<&I::energyValues>(info, "energyValues");
    r.text<&I::languageCode>(info, "languageCode");
    r.text<&I::localLanguageCode>(info, "localLanguageCode");

    const XmlElement* modelling = firstdescendant(&ds, "modellingAndValidation");
    const XmlElement* representativeness = firstdescendant(modelling, "representativeness");
    r.text<&D::percent>(representativeness, "percent");
    r.text<&D::productionVolume>(representativeness, "productionVolume");
    r.text<&D::samplingProcedure>(representativeness, "samplingProcedure");
    r.text<&D::extrapolations>(representativeness, "extrapolations");
    r.text<&D::uncertaintyAdjustments>(representativeness, "uncertaintyAdjustments");
    for (const XmlElement* s : childrenof(modelling, "source"))
        m.sources.push_back(parsesource(*s, c, d.absentinsources.emplace_back()));
    r.list<&D::sources>(modelling != nullptr);
    const XmlElement* validation = firstdescendant(modelling, "validation");
    r.text<&D::proofReadingDetails>(validation, "proofReadingDetails");
    r.text<&D::proofReadingValidator>(validation, "proofReadingValidator");

    const XmlElement* administrative = firstdescendant(&ds, "administrativeInformation");
    const XmlElement* entry = firstdescendant(administrative, "dataEntryBy");
    r.integer<&D::dataEntryByPerson>(entry, "person");
    r.integer<&D::qualityNetwork>(entry, "qualityNetwork");
    const XmlElement* generator = firstdescendant(administrative, "dataGeneratorAndPublication");
    r.integer<&D::dataGeneratorPerson>(generator, "person");
    r.integer<&D::dataPublishedIn>(generator, "dataPublishedIn");
    // A process names a published source only when it was published (code 2 and above).
    if (!process || m.dataPublishedIn >= 2)
        r.integer<&D::referenceToPublishedSource>(generator, "referenceToPublishedSource");
    r.boolean<&D::copyright>(generator, "copyright");
    r.text<&D::accessRestrictedTo>(generator, "accessRestrictedTo");
    r.text<&D::pageNumbers>(generator, "pageNumbers");
    for (const XmlElement* p : childrenof(administrative, "person")) {
        TPerson1 person;
        person.number = c.integer(p, "number");
        person.name = c.text(p, "name");
        person.address = c.text(p, "address");
        person.telephone = c.text(p, "telephone");
        person.telefax = c.text(p, "telefax");
        person.email = c.text(p, "email");
        person.companyCode = c.text(p, "companyCode");
        person.countryCode = c.text(p, "countryCode");
        m.persons.push_back(std::move(person));
    }
    r.list<&D::persons>(administrative != nullptr);
}

// How far the centre of a range may lie from its mean value, or its mean value outside it, before
// the report says so: the rounding of the decimals a file writes and of their singles.
double rangetolerance(double low, double high, double mean) { return 1e-4 * std::abs(high - low) + 1e-6 * std::abs(mean); }

// A uniform or triangular range is drawn about the entry's value, the mean value: where the file
// does not centre the range on it, the draws keep to the file's range, about the mean value as far
// as the nearer bound; a mean value outside the range, or on a bound, has no range about it
// inside the file's: the exchange is kept without a distribution (`offrange`).
void keepdrawsinrange(EcospoldExchange& x)
{
    if (!x.range || !x.meanValue || (x.uncertainty.distr != 2 && x.uncertainty.distr != 3)) return;
    const double mean = *x.meanValue;
    const double low = std::min(x.range->minValue, x.range->maxValue);
    const double high = std::max(x.range->minValue, x.range->maxValue);
    if (std::abs((low + high) / 2 - mean) <= rangetolerance(low, high, mean)) return;
    // From the decimals the file wrote: 2 (16.652 - 16.3) is 0.696, as the writer gives it back.
    const auto decimal = [](double v) { return decimalvalue(static_cast<float>(v)); };
    const auto width = static_cast<double>(2 * std::min(decimal(mean) - decimal(low), decimal(high) - decimal(mean)));
    if (width > rangetolerance(low, high, mean)) {
        x.uncertainty.parameter = static_cast<float>(width);
        return;
    }
    x.uncertainty.distr = 0;
    x.uncertainty.parameter = 0;
    x.uncertainty.offrange = true;
}

EcospoldExchange parseexchange(const XmlElement& e, const Converter& c, bool grouped)
{
    EcospoldExchange x;
    x.number = c.integer(&e, "number");
    x.name = e.value("name");
    x.location = e.value("location");
    x.CASNumber = e.value("CASNumber");
    x.unit = e.value("unit");
    x.category = e.value("category");
    x.subCategory = e.value("subCategory");
    x.localCategory = e.value("localCategory");
    x.localSubCategory = e.value("localSubCategory");
    x.localName = e.value("localName");
    x.formula = e.value("formula");
    x.referenceToSource = e.value("referenceToSource");
    x.pageNumbers = e.value("pageNumbers");
    x.infrastructureProcess = e.value("infrastructureProcess");
    x.generalComment = e.value("generalComment");
    x.meanValue = c.optreal(&e, "meanValue");
    if (const std::optional<std::int32_t> type = c.optinteger(&e, "uncertaintyType")) {
        // Only the attributes the type uses are read.
        const bool spread = *type == 1 || *type == 2;
        const bool range = *type == 3 || *type == 4;
        const float sd95 = spread ? c.real(&e, "standardDeviation95") : 0.0F;
        const float minvalue = range ? c.real(&e, "minValue") : 0.0F;
        const float maxvalue = range ? c.real(&e, "maxValue") : 0.0F;
        try {
            x.uncertainty = uncertaintyfromecospold(*type, trimmed(e.value("standardDeviation95")), sd95, minvalue, maxvalue);
        } catch (const EInvalidArgument& error) {
            c.fail(error.what(), e.name, "standardDeviation95");
        }
        // The most likely value is only told in the report: a text that is no number there
        // fails no file.
        if (range)
            x.range = EcospoldExchange::Range{minvalue, maxvalue,
                                              *type == 3 ? parse_num(trimmed(e.value("mostLikelyValue")), '.')
                                                         : std::nullopt};
        keepdrawsinrange(x);
    }
    if (grouped) {
        std::optional<std::string> input;
        if (const XmlElement* group = e.child("inputGroup")) input = std::string(trimmed(group->text));
        const XmlElement* output = e.child("outputGroup");
        const std::string outputgroup = output == nullptr ? std::string() : std::string(trimmed(output->text));
        x.group = exchangegroup(input, outputgroup);
        x.waste = x.group == ExchangeGroup::economicoutput && !input && outputgroup == "3";
        x.reference = x.group == ExchangeGroup::economicoutput && !input && outputgroup == "0";
        if (x.group == ExchangeGroup::economicoutput && x.meanValue)
            x.infrastructure = c.boolean(&e, "infrastructureProcess") != 0;
    }
    return x;
}

EcospoldDataSet parsedataset(const XmlElement& ds, Converter& c)
{
    EcospoldDataSet d;
    c.dataset = std::string(trimmed(ds.value("number")));
    d.number = c.integer(&ds, "number");
    const XmlElement* info = firstdescendant(firstdescendant(&ds, "processInformation"), "dataSetInformation");
    d.type = c.integer(info, "type");
    const XmlElement* flowdata = firstdescendant(&ds, "flowData");
    switch (d.type) {
    case ecospoldtype::unitprocess:
    case ecospoldtype::systemterminated:
    case ecospoldtype::multioutput:
    case ecospoldtype::impactcategory: {
        const bool process = d.type != ecospoldtype::impactcategory;
        parsedescription(ds, c, process, d);
        const std::vector<const XmlElement*> exchanges = childrenof(flowdata, "exchange");
        d.exchanges.reserve(exchanges.size());
        for (const XmlElement* e : exchanges) d.exchanges.push_back(parseexchange(*e, c, process));
        if (d.type == ecospoldtype::multioutput) {
            for (const XmlElement* a : childrenof(flowdata, "allocation")) {
                EcospoldAllocation allocation;
                allocation.referenceToCoProduct = c.optinteger(a, "referenceToCoProduct");
                allocation.fraction = c.real(a, "fraction");
                for (const XmlElement* r : a->childrennamed("referenceToInputOutput"))
                    if (const std::optional<std::int32_t> n = c.content(*r)) allocation.referenceToInputOutput.push_back(*n);
                d.allocations.push_back(std::move(allocation));
            }
        }
        break;
    }
    case ecospoldtype::elementaryflow: {
        const XmlElement* rf = firstdescendant(&ds, "referenceFunction");
        TProcessMetaInformation1& m = d.meta;
        for (auto [field, name] : {std::pair{&m.name, "name"}, {&m.localName, "localName"}, {&m.unit, "unit"},
                                   {&m.category, "category"}, {&m.subCategory, "subCategory"},
                                   {&m.localCategory, "localCategory"}, {&m.localSubCategory, "localSubCategory"},
                                   {&m.formula, "formula"}, {&m.CASNumber, "CASNumber"}})
            *field = c.text(rf, name);
        m.location = c.text(firstdescendant(&ds, "geography"), "location");
        break;
    }
    default: break;   // another type: read no further
    }
    return d;
}

// ---------------------------------------------------------------------------------------------
// Applying the data sets

std::string flowkey(const std::string& name, std::int32_t a, std::int32_t b, std::int32_t c)
{
    std::string key = name;
    for (const std::int32_t n : {a, b, c}) {
        key += '\x1f';
        key += std::to_string(n);
    }
    return key;
}

std::string keyof(const Teconomicflow& f) { return flowkey(f.name, f.unit, f.region, f.kind); }
std::string keyof(const Tenvironmentalflow& f) { return flowkey(f.name, f.compartment, f.unit, f.region); }

// The first flow of a list per name and classification (economic: unit, region and kind;
// environmental: compartment, unit and region), hashed and kept in step with flows appended
// at the end; a rename elsewhere asks for a new index.
template <class List>
class FlowNames {
public:
    explicit FlowNames(List& list) : m_list(list) {}
    std::int32_t find(const std::string& key)
    {
        if (m_stale || m_list.count < m_seen) {
            m_first.clear();
            m_seen = 0;
            m_stale = false;
        }
        for (std::int32_t k = m_seen + 1; k <= m_list.count; ++k) m_first.try_emplace(keyof(m_list.items[k - 1]), k);
        m_seen = m_list.count;
        const auto found = m_first.find(key);
        return found == m_first.end() ? 0 : found->second;
    }
    void renamed() { m_stale = true; }

private:
    List& m_list;
    std::unordered_map<std::string, std::int32_t> m_first;
    std::int32_t m_seen = 0;
    bool m_stale = false;
};

struct RenameRow {
    const char* contains;
    const char* newname;   // nullptr: the name stays
    std::int32_t number;   // 0: none (the Nitrogen row chooses by compartment)
    const char* compartment;   // nullptr: unchanged
};

// "Merge biogenic and fossil": the variants of a substance become one flow.
constexpr RenameRow biogenicrows[] = {
    {"Carbon dioxide,", "Carbon dioxide", 2698, "air"},
    {"Carbon monoxide,", "Carbon monoxide", 2713, nullptr},
    {"Methane, biogenic", "Methane", 3153, nullptr},
    {"Methane, fossil", "Methane", 3153, nullptr},
    {"Nitrogen, org", "Nitrogen", 0, nullptr},
    {"Particulates,", "Particulates", 3308, nullptr},
};

// "&Merge subcompartments" without the above: the air emissions of every kind in "air".
constexpr RenameRow subcompartmentrows[] = {
    {"Carbon dioxide, biogenic", "Carbon dioxide", 0, "air"},
    {"Carbon dioxide, fossil", nullptr, 0, "air"},
    {"Carbon dioxide, in air", nullptr, 0, "resources"},
    {"Carbon monoxide, biogenic", "Carbon monoxide", 0, "air"},
    {"Carbon monoxide, fossil", nullptr, 0, "air"},
    {"Methane, biogenic", "Methane", 0, "air"},
    {"Methane, fossil", nullptr, 0, "air"},
    {"Particulates, < 2.5 um", "Particulates", 0, "air"},
    {"Particulates, > 10 um", nullptr, 0, "air"},
    {"Particulates, > 2.5 um, and < 10um", nullptr, 0, "air"},
};

// Where one environmental exchange goes before the look-up.
struct EnvironmentalTarget {
    std::string name;
    std::string compartment;
    std::int32_t number = 0;   // the renaming's flow number, 0 none
};

constexpr const char* newprocessestally =
    "Data sets that find no process of their number, name and location, nor one of their name, location and "
    "products without a number of its own, read as new processes";
constexpr const char* undecidedtally =
    "Data sets read as new processes beside a process of their name, location and products without a number of "
    "its own: the file holds more than one such data set and cannot tell which was written of it, which keeps its "
    "data";
constexpr const char* alikeprocessestally =
    "Data sets not read: processes of their name and location that the file cannot tell apart (none has a number "
    "of its own, or they share one)";
constexpr const char* twindatasetstally =
    "Data sets not read: the file holds more than one of their number, name and location, and cannot tell which "
    "process each was written of";
constexpr const char* keptnametally =
    "Processes read anew that keep the name and location they have in the project, where their data set gives "
    "others";
constexpr const char* twoproducerstally =
    "Data sets read as new processes that make what a process of the project makes, so that it now has more than "
    "one producer";

// Process k as the list shows it: "[P3] steel[RER]".
std::string shownprocess(std::int32_t k) { return processes->getlabel(k) + " " + processes->getfullname(k); }

// A process data set's name and location as one key, an empty location as "-".
std::string processkey(const std::string& name, const std::string& location)
{
    return name + '\x1f' + (location.empty() ? std::string("-") : location);
}

// What a process data set makes: its exchanges that read as functional flows (goods put out,
// wastes taken in for treatment), as `ecospoldproducts` joins them.
std::string datasetproducts(const EcospoldDataSet& d)
{
    std::vector<std::string> products;
    for (const EcospoldExchange& x : d.exchanges)
        if ((x.group == ExchangeGroup::economicinput || x.group == ExchangeGroup::economicoutput) &&
            isfunctionalentry(x.waste ? 1 : 0, signedamount(x)))
            products.push_back(ecospoldproduct(x.name, x.unit, x.location));
    return ecospoldproducts(std::move(products));
}

// The process data sets of one file by number, name and location: read with "&Replace existing
// data", a file is checked whole before it is imported, and what a data set finds depends on the
// others of its file.
class FileDataSets {
public:
    void add(const EcospoldDataSet& d)
    {
        if (d.type != ecospoldtype::unitprocess && d.type != ecospoldtype::systemterminated &&
            d.type != ecospoldtype::multioutput)
            return;
        const std::string key = processkey(d.meta.name, d.meta.location);
        if (++m_count[{d.number, key}] == 1) {
            m_numbers[key].push_back(d.number);
            m_products[{d.number, key}] = datasetproducts(d);
        }
        m_keys[d.number].insert(key);
    }
    // How many data sets of the file have this number and key.
    std::int32_t count(std::int32_t number, const std::string& key) const
    {
        const auto at = m_count.find({number, key});
        return at == m_count.end() ? 0 : at->second;
    }
    // Whether the file gives this number to a data set of another key.
    bool givesaway(std::int32_t number, const std::string& key) const
    {
        const auto at = m_keys.find(number);
        return at != m_keys.end() && (at->second.size() > 1 || !at->second.contains(key));
    }
    // What the data set of this number and key makes (of the first, where the file holds more).
    const std::string& products(std::int32_t number, const std::string& key) const
    {
        return m_products.at({number, key});
    }
    // The numbers of the data sets of this key and these products that may read into a process by
    // its name, location and products alone: those the file holds once and that `finds` no process
    // by number. Only where there is one does it tell which data set was written of such a
    // process: the export numbers a process without a number of its own anew, and the numbers of
    // twins say nothing of which was which. Asked before the file has read any data set of the
    // key, and kept for the file.
    template <class Finds>
    const std::vector<std::int32_t>& fallbacks(const std::string& key, const std::string& products, const Finds& finds)
    {
        const auto [at, added] = m_fallbacks.try_emplace(key + '\x1d' + products);
        if (added) {
            if (const auto numbers = m_numbers.find(key); numbers != m_numbers.end())
                for (const std::int32_t n : numbers->second)
                    if (count(n, key) == 1 && this->products(n, key) == products && !finds(n)) at->second.push_back(n);
        }
        return at->second;
    }

private:
    std::map<std::pair<std::int32_t, std::string>, std::int32_t> m_count;
    std::map<std::pair<std::int32_t, std::string>, std::string> m_products;
    std::unordered_map<std::int32_t, std::set<std::string>> m_keys;
    std::unordered_map<std::string, std::vector<std::int32_t>> m_numbers;   // of a key, each once
    std::unordered_map<std::string, std::vector<std::int32_t>> m_fallbacks;
};

// The process a data set read with "&Replace existing data" reads anew. The export writes a
// process under its own number (ecospoldownnumber) where that tells it apart, else under a new
// number no process has: so a data set reads anew the one process of its number, name and
// location; where none has them, the one process of its name, location and products that the
// export may have numbered anew (it has no number, or shares its number with another process, or
// the file gives its number to another process's data set), provided the file holds no other data
// set of that name, location and products that could be its (FileDataSets::fallbacks), once in a
// run. What a process makes tells twins apart where their numbers do not, and keeps a data set
// from a namesake the user made since. Several processes: twins the file cannot tell apart, named
// and not read. Several data sets for one process: read as new processes beside it, named
// (`undecided`). None: the data set is a new process. Places in the list are not trusted (older
// exports numbered processes by place): sorting and deleting move them. The name and location
// are those the export writes (the process's EcoSpold record's, where it has one).
class ProcessFinder {
public:
    struct Found {
        std::int32_t p = 0;                 // 0: none
        std::vector<std::int32_t> alike;    // the processes that cannot be told apart
        std::int32_t undecided = 0;         // the process the data set may have been written of
    };

    Found find(std::int32_t number, const std::string& key, FileDataSets& file)
    {
        index();
        if (const auto same = m_byboth.find(both(number, key)); same != m_byboth.end() && !same->second.empty()) {
            if (same->second.size() == 1) return {same->second.front(), {}};
            return {0, same->second};
        }
        const std::string& products = file.products(number, key);
        std::vector<std::int32_t> found;
        if (const auto named = m_bykey.find(key); named != m_bykey.end())
            for (const std::int32_t p : named->second)
                if (!m_served.contains(p) && numberedanew(p, key, file) && ecospoldprocessproducts(p) == products)
                    found.push_back(p);
        if (found.size() > 1) return {0, std::move(found)};
        if (found.empty()) return {};
        const auto findsbynumber = [&](std::int32_t n) {
            const auto same = m_byboth.find(both(n, key));
            return same != m_byboth.end() && !same->second.empty();
        };
        const std::vector<std::int32_t>& candidates = file.fallbacks(key, products, findsbynumber);
        if (candidates.size() == 1 && candidates.front() == number) return {found.front(), {}};
        return {0, {}, found.front()};
    }

    // Process p was read anew from a data set of the run: no other data set finds it by its name
    // and location alone.
    void served(std::int32_t p) { m_served.insert(p); }

    // Process p's own number may have changed.
    void renumbered(std::int32_t p)
    {
        if (p > m_seen) return;   // indexed when next found
        std::optional<std::int32_t>& was = m_numbers[static_cast<std::size_t>(p - 1)];
        const std::optional<std::int32_t> now = ecospoldownnumber(processes->items[p - 1]);
        if (was == now) return;
        const std::string& key = m_keys[static_cast<std::size_t>(p - 1)];
        if (was) {
            std::vector<std::int32_t>& same = m_byboth[both(*was, key)];
            same.erase(std::remove(same.begin(), same.end(), p), same.end());
            --m_owners[*was];
        }
        if (now) {
            m_byboth[both(*now, key)].push_back(p);
            ++m_owners[*now];
        }
        was = now;
    }

    // A file that failed has put processes back as they were: everything is indexed anew.
    void reset()
    {
        m_seen = 0;
        m_numbers.clear();
        m_keys.clear();
        m_byboth.clear();
        m_owners.clear();
        m_bykey.clear();
        m_served.clear();
    }

private:
    static std::string both(std::int32_t number, const std::string& key) { return std::to_string(number) + '\x1e' + key; }

    bool numberedanew(std::int32_t p, const std::string& key, const FileDataSets& file) const
    {
        const std::optional<std::int32_t> number = m_numbers[static_cast<std::size_t>(p - 1)];
        if (!number) return true;
        if (file.count(*number, key) > 0) return false;   // its own data set
        return m_owners.at(*number) > 1 || file.givesaway(*number, key);
    }

    // Indexes the processes appended since (the run's own among them). Kept from file to file of
    // a run: indexing a project of 20,000 processes for every file of a folder would cost more
    // than the files.
    void index()
    {
        if (processes->count < m_seen) reset();
        for (std::int32_t p = m_seen + 1; p <= processes->count; ++p) {
            const std::optional<std::int32_t> number = ecospoldownnumber(processes->items[p - 1]);
            std::string key = processkey(ecospoldprocessname(p), ecospoldprocesslocation(p));
            if (number) {
                m_byboth[both(*number, key)].push_back(p);
                ++m_owners[*number];
            }
            m_bykey[key].push_back(p);
            m_numbers.push_back(number);
            m_keys.push_back(std::move(key));
        }
        m_seen = processes->count;
    }

    std::int32_t m_seen = 0;
    std::vector<std::optional<std::int32_t>> m_numbers;   // of each process indexed
    std::vector<std::string> m_keys;
    std::unordered_map<std::string, std::vector<std::int32_t>> m_byboth;   // number and key
    std::unordered_map<std::int32_t, std::int32_t> m_owners;               // processes of a number
    std::unordered_map<std::string, std::vector<std::int32_t>> m_bykey;
    std::unordered_set<std::int32_t> m_served;
};

// The flow look-ups of a run, kept from file to file: indexing the lists once per file would
// cost the list's length for every file of a folder.
struct EcospoldRunState {
    EconomicFlowMatcher economic{*economicflows};
    EnvironmentalFlowMatcher environmental{*environmentalflows};
    FlowNames<Teconomicflows> economicnames{*economicflows};
    FlowNames<Tenvironmentalflows> environmentalnames{*environmentalflows};
    // Data sets spell one compartment or class in more than one letter case.
    CaselessNames<Tcompartments> compartmentnames{compartments};
    CaselessNames<Tklasses> classnames{klasses};
    ColumnSums sums;
    // The environmental flows the run appended for the factors of a method: a factor's flow appended
    // beside any other flow of its name and compartment is named in the report, and so is an
    // exchange's flow appended beside one that carries factors.
    std::unordered_set<std::int32_t> methodflows;
    // The flows the report named as staying apart from a flow that carries factors: named once a run.
    std::unordered_set<std::int32_t> namedapart;
    // The economic flows the exchanges named, in the order first named; and those the report named as
    // taken in beside a namesake that a process makes in another region.
    std::vector<std::int32_t> economicread;
    std::unordered_set<std::int32_t> economicseen;
    std::unordered_set<std::int32_t> productsnamed;
    // The region GLO (0: none) as last found, and the length of the region list then.
    std::int32_t global = 0;
    std::int32_t regionsscanned = -1;
    ProcessFinder processfinder;            // "&Replace existing data"
    std::int32_t heldbefore = processes->count;   // the processes of the project before the run
    std::vector<std::int32_t> references;   // the flows of a data set's reference product
    // The flow of each exchange of a multioutput data set (environmental negative, 0: none).
    std::vector<std::int32_t> flows;
};

EcospoldRunState& runstate(ImportRun& run)
{
    std::shared_ptr<void>& state = run.readerstate();
    if (!state) state = std::make_shared<EcospoldRunState>();
    return *static_cast<EcospoldRunState*>(state.get());
}

// What a file changes in flows that were in the project before it: their names (a flow found by
// its source id or code under another name), codes (a flow without one takes the first it is
// read with) and infrastructure marks. Each flow's first values are kept, so that a file that
// fails puts them back; what it appended goes with the items the run takes out again.
class FlowJournal {
public:
    FlowJournal() : m_economiccount(economicflows->count), m_environmentalcount(environmentalflows->count) {}

    // Before flow k (0: none) of its list may change.
    void keep(bool economic, std::int32_t k)
    {
        if (k < 1 || k > (economic ? m_economiccount : m_environmentalcount)) return;
        auto& kept = economic ? m_economic : m_environmental;
        if (kept.contains(k)) return;
        if (economic) {
            const Teconomicflow& f = economicflows->items[k - 1];
            kept.emplace(k, Kept{f.name, f.code, f.infra});
        } else {
            const Tenvironmentalflow& f = environmentalflows->items[k - 1];
            kept.emplace(k, Kept{f.name, f.code, 0});
        }
    }

    void putback() const
    {
        for (const auto& [k, was] : m_economic) {
            if (k > economicflows->count) continue;
            Teconomicflow& f = economicflows->items[k - 1];
            f.name = was.name;
            f.code = was.code;
            f.infra = was.infra;
        }
        for (const auto& [k, was] : m_environmental) {
            if (k > environmentalflows->count) continue;
            Tenvironmentalflow& f = environmentalflows->items[k - 1];
            f.name = was.name;
            f.code = was.code;
        }
    }

private:
    struct Kept {
        std::string name;
        std::string code;
        decltype(Teconomicflow::infra) infra;
    };
    std::int32_t m_economiccount;
    std::int32_t m_environmentalcount;
    std::unordered_map<std::int32_t, Kept> m_economic;
    std::unordered_map<std::int32_t, Kept> m_environmental;
};

// The entries of one column (a process) or row (a category) of a table, kept to be put back.
template <class Matrix>
class KeptLine {
public:
    KeptLine(Matrix& matrix, std::uint32_t line, bool column) : m_matrix(matrix), m_line(line), m_column(column)
    {
        visit([this](std::uint32_t other, const Value& x) { m_entries.emplace_back(other, x); });
    }

    // The line as it was kept: whatever was written into it since goes first.
    void putback() const
    {
        std::vector<std::uint32_t> written;
        visit([&written](std::uint32_t other, const Value&) { written.push_back(other); });
        for (const std::uint32_t other : written) set(other, m_matrix.defaultelement);
        for (const auto& [other, x] : m_entries) set(other, x);
    }

private:
    using Value = std::remove_cvref_t<decltype(Matrix::defaultelement)>;

    template <class Visit> void visit(Visit visit) const
    {
        if (m_column && m_line <= m_matrix.usedcolumns)
            m_matrix.forEachInColumn(m_line, [&](std::uint32_t i, std::uint32_t, const Value& x) { visit(i, x); });
        if (!m_column && m_line <= m_matrix.usedrows)
            m_matrix.forEachInRow(m_line, [&](std::uint32_t, std::uint32_t j, const Value& x) { visit(j, x); });
    }
    void set(std::uint32_t other, const Value& x) const
    {
        if (m_column)
            m_matrix.setelement(other, m_line, x);
        else
            m_matrix.setelement(m_line, other, x);
    }

    Matrix& m_matrix;
    std::uint32_t m_line;
    bool m_column;
    std::vector<std::pair<std::uint32_t, Value>> m_entries;
};

// The entries of one item's line in each of the five tables of a kind of entry.
struct KeptEntries {
    KeptEntries(const EntryTables& t, std::uint32_t line, bool column)
        : values(t.values, line, column), distr(t.distr, line, column), unc(t.unc, line, column),
          info(t.info, line, column), com(t.com, line, column)
    {
    }
    void putback() const
    {
        values.putback();
        distr.putback();
        unc.putback();
        info.putback();
        com.putback();
    }

    KeptLine<Tnummatrix> values;
    KeptLine<Tcountmatrix> distr;
    KeptLine<Tnummatrix> unc;
    KeptLine<Tcountmatrix> info;
    KeptLine<Tstrmatrix> com;
};

// What "Replace existing data" writes over in the processes and categories the project held
// before the file: each one's record and every entry the file clears and writes anew, kept
// before the first change, so that a file that fails puts them back.
class ReusedItems {
public:
    ReusedItems()
        : m_processcount(processes->count), m_categorycount(categories->count),
          m_flowcounts{economicflows->count, environmentalflows->count}
    {
    }

    // Before process p is cleared for the data set that replaces it.
    void keepprocess(std::int32_t p)
    {
        if (p > m_processcount || !m_keptprocesses.insert(p).second) return;
        const auto j = static_cast<std::uint32_t>(p);
        Tprocessdata& data = *processdata;
        Tallocationdata& allocation = *allocationdata;
        KeptProcess& kept = m_processes.emplace_back(KeptProcess{
            p, processes->items[p - 1],
            KeptEntries({data.tmatrix, data.tmatrixdistr, data.tmatrixunc, data.tmatrixinfo, data.tmatrixcom}, j, true),
            KeptEntries({data.imatrix, data.imatrixdistr, data.imatrixunc, data.imatrixinfo, data.imatrixcom}, j, true),
            KeptLine<Tcountmatrix>(allocation.truncate, j, true),
            KeptLine<Tcountmatrix>(allocation.equivalentflow, j, true),
            KeptLine<Tnummatrix>(allocation.processexchange, j, true), {}, text(allocation.descr1, j),
            text(allocation.descr2, j)});
        for (Tnummatrix3* store : {&allocation.tmatrixall1, &allocation.hmatrixall1, &allocation.imatrixall1,
                                   &allocation.tmatrixall2, &allocation.hmatrixall2, &allocation.imatrixall2})
            kept.factors.emplace_back(*store, std::vector<std::uint32_t>{j});
    }

    // Before a flow that was in the project without a record takes the one of the file. A flow the
    // file appended goes again with the file.
    void keepflowrecord(bool economic, std::int32_t k)
    {
        if (k > m_flowcounts[economic ? 0 : 1]) return;
        const auto keep = [&](const auto& flow) {
            m_flowrecords.push_back({economic, k, flow.metaformat, flow.metainformation1});
        };
        if (economic)
            keep(economicflows->items[k - 1]);
        else
            keep(environmentalflows->items[k - 1]);
    }

    // Before category c is cleared for the data set that replaces it.
    void keepcategory(std::int32_t c)
    {
        if (c > m_categorycount || !m_keptcategories.insert(c).second) return;
        Tcategorydata& data = *categorydata;
        m_categories.push_back(KeptCategory{
            c, categories->items[c - 1],
            KeptEntries({data.cmatrix, data.cmatrixdistr, data.cmatrixunc, data.cmatrixinfo, data.cmatrixcom},
                        static_cast<std::uint32_t>(c), false)});
    }

    void putback() const
    {
        Tallocationdata& allocation = *allocationdata;
        for (const KeptProcess& kept : m_processes) {
            const auto j = static_cast<std::uint32_t>(kept.p);
            kept.technology.putback();
            kept.interventions.putback();
            kept.truncate.putback();
            kept.equivalentflow.putback();
            kept.processexchange.putback();
            for (const KeptFactors& factors : kept.factors) factors.putback();
            if (kept.descr1) allocation.descr1.setelement(j, *kept.descr1);
            if (kept.descr2) allocation.descr2.setelement(j, *kept.descr2);
            processes->items[kept.p - 1] = kept.record;
        }
        for (const KeptCategory& kept : m_categories) {
            kept.factors.putback();
            categories->items[kept.c - 1] = kept.record;
        }
        for (const KeptFlowRecord& kept : m_flowrecords) {
            if (kept.k > (kept.economic ? economicflows->count : environmentalflows->count)) continue;
            auto putback = [&kept](auto& flow) {
                flow.metaformat = kept.format;
                flow.metainformation1 = kept.record;
            };
            if (kept.economic)
                putback(economicflows->items[kept.k - 1]);
            else
                putback(environmentalflows->items[kept.k - 1]);
        }
    }

private:
    struct KeptProcess {
        std::int32_t p;
        Tprocess record;
        KeptEntries technology;
        KeptEntries interventions;
        KeptLine<Tcountmatrix> truncate;
        KeptLine<Tcountmatrix> equivalentflow;
        KeptLine<Tnummatrix> processexchange;
        std::vector<KeptFactors> factors;
        std::optional<std::string> descr1;   // none: the vector does not reach the process
        std::optional<std::string> descr2;
    };
    struct KeptCategory {
        std::int32_t c;
        Tcategory record;
        KeptEntries factors;
    };
    struct KeptFlowRecord {
        bool economic;
        std::int32_t k;
        std::uint8_t format;
        MetaRecord<TFlowMetaInformation1> record;
    };

    static std::optional<std::string> text(const Tstrvector& texts, std::uint32_t k)
    {
        if (k > texts.length) return std::nullopt;
        return texts.getelement(k);
    }

    std::int32_t m_processcount;
    std::int32_t m_categorycount;
    std::array<std::int32_t, 2> m_flowcounts;   // economic, environmental
    std::unordered_set<std::int32_t> m_keptprocesses;
    std::unordered_set<std::int32_t> m_keptcategories;
    std::vector<KeptProcess> m_processes;
    std::vector<KeptCategory> m_categories;
    std::vector<KeptFlowRecord> m_flowrecords;
};

constexpr const char* nospreadtally = "Lognormal exchanges without spread, stored without a distribution";
constexpr const char* movedrangetally =
    "Uniform and triangular ranges not centred on the mean value, drawn symmetric about it within the file's range";

// The range as the file gives it and as it is drawn ("file 8 to 14, most likely 10, drawn 8 to
// 12"), for a range the file does not centre on the mean value, or a triangle whose most likely
// value is not its centre (keepdrawsinrange); empty for a range drawn as the file gives it.
std::string movedrange(const EcospoldExchange& x)
{
    if (!x.range || !x.meanValue || (x.uncertainty.distr != 2 && x.uncertainty.distr != 3)) return {};
    const EcospoldExchange::Range& r = *x.range;
    const double mean = *x.meanValue;
    const double low = r.minValue;
    const double high = r.maxValue;
    const double middle = (low + high) / 2;
    const double tolerance = rangetolerance(low, high, mean);
    const bool offcentre = std::abs(middle - mean) > tolerance;
    const bool skewed = r.mostLikelyValue && std::abs(*r.mostLikelyValue - middle) > tolerance;
    if (!offcentre && !skewed) return {};
    const auto number = [](double v) { return format_general(v, 4, DecimalSeparator); };
    const double half = x.uncertainty.parameter / 2.0;
    std::string text = "file " + number(low) + " to " + number(high);
    if (r.mostLikelyValue) text += ", most likely " + number(*r.mostLikelyValue);
    return text + ", drawn " + number(mean - half) + " to " + number(mean + half);
}

// A range that does not hold its exchange's mean value, kept without a distribution: "Transport,
// pipeline (mean 0.00136, range 0.0068 to 0.0021)". Empty for any other exchange.
std::string rangewithoutmean(const EcospoldExchange& x)
{
    if (!x.uncertainty.offrange) return {};
    const auto number = [](double v) { return format_general(v, 4, DecimalSeparator); };
    return x.name + " (mean " + number(*x.meanValue) + ", range " + number(x.range->minValue) + " to " +
           number(x.range->maxValue) + ")";
}

// A uniform or triangular range whose minimum the file gives above its maximum, read with its
// bounds in order: "Transport, combination truck (minValue 0.015, maxValue 0.005)". Empty for
// any other exchange. The report names each, by its data set.
std::string reversedrange(const EcospoldExchange& x)
{
    if (!x.uncertainty.reversed || !x.range) return {};
    const auto number = [](double v) { return format_general(v, 4, DecimalSeparator); };
    return x.name + " (minValue " + number(x.range->minValue) + ", maxValue " + number(x.range->maxValue) + ")";
}

// One line of a data set's exchanges of a kind (`what`), each named; nothing when there are none.
void noteexchanges(ImportRun& run, const std::string& what, const std::string& dataset,
                   const std::vector<std::string>& exchanges)
{
    if (exchanges.empty()) return;
    std::string line = what + ", in " + dataset + ": ";
    for (std::size_t k = 0; k < exchanges.size(); ++k) line += (k == 0 ? "" : "; ") + exchanges[k];
    run.note(line);
}

// What a data set's ranges need said, each by its exchange: those read with their bounds in order,
// and those whose mean value no range about it inside the file's holds.
struct RangeNotes {
    std::vector<std::string> reversed, offrange;

    void add(const EcospoldExchange& x)
    {
        if (std::string range = reversedrange(x); !range.empty()) reversed.push_back(std::move(range));
        if (std::string range = rangewithoutmean(x); !range.empty()) offrange.push_back(std::move(range));
    }
    void note(ImportRun& run, const std::string& dataset) const
    {
        noteexchanges(run, "Ranges whose minimum is above their maximum, read with their bounds in order", dataset,
                      reversed);
        noteexchanges(run,
                      "Ranges whose mean value lies outside them or on a bound, so that no range about it lies "
                      "within the file's: stored without a distribution, the runs taking the mean value as it is",
                      dataset, offrange);
    }
};

// A number is no flow of its own: the flow it names must have the exchange's unit (and kind).
constexpr const char* othereconomicunittally =
    "Economic exchanges whose number names a flow of another unit or kind, kept on a flow of their own";
constexpr const char* otherenvironmentalunittally =
    "Environmental exchanges whose number names a flow of another unit, kept on a flow of their own";
constexpr const char* summedtally = "Exchanges added to others of the same flow in one data set";
constexpr const char* summeddatasetstally = "Data sets that list a flow more than once";
constexpr const char* joinedtally =
    "Exchanges added to others of another flow in one data set, as the import joins the flows";
constexpr const char* sharefractionstally =
    "Data sets whose allocation fractions of an exchange add up to 1, not 100: read as percent, as the format "
    "defines them, they sum to 1 % and carry 1 % of the exchange to the products";
constexpr const char* shares_read_tally =
    "Data sets whose allocation fractions of every exchange add up to 1, not 100: read as shares of the exchange, "
    "not as percent, as the format defines them";

// An exchange number of a multioutput data set: the flow it names (environmental negative) and
// the signed amount of the exchanges of that number.
struct NumberedExchange {
    std::int32_t flow = 0;
    double amount = 0;
};
using ExchangeNumbers = std::unordered_map<std::int32_t, NumberedExchange>;

class EcospoldImport {
public:
    EcospoldImport(ImportRun& run, const std::string& filename)
        : m_run(run), m_page(run.options().ecospold), m_filename(filename), m_state(runstate(run)),
          m_economic(m_state.economic), m_environmental(m_state.environmental),
          m_economicnames(m_state.economicnames), m_environmentalnames(m_state.environmentalnames)
    {
    }

    void read(const EcospoldDataSet& d);
    void finish();
    // A file that failed: the flows, and the processes and categories it replaced, as they were
    // before it.
    void putback() const
    {
        m_reused.putback();
        m_journal.putback();
        m_state.processfinder.reset();
    }
    // With "&Replace existing data": the file's process data sets, before the first is read.
    void setfile(FileDataSets datasets) { m_file = std::move(datasets); }

private:
    void process(const EcospoldDataSet& d);
    void category(const EcospoldDataSet& d);
    void elementaryflow(const EcospoldDataSet& d);
    void allocate(std::int32_t p, const EcospoldDataSet& d, const ExchangeNumbers& map);
    void tallysums(std::int32_t p, const EcospoldDataSet& d);
    void checkreference(std::int32_t p, const EcospoldDataSet& d);
    void tallyproducers(std::int32_t p, std::int32_t product, const EcospoldDataSet& d);

    std::int32_t economicflow(const Timportedflow& flow, bool& added);
    std::int32_t environmentalflow(const Timportedflow& flow, bool& added);
    std::int32_t biogenicflow(const EnvironmentalTarget& target, const std::string& code, std::int32_t number,
                              std::int32_t unit, std::int32_t region);
    std::int32_t mergedflow(const Timportedflow& flow);
    std::int32_t globalregion();
    std::int32_t sharedregion(const Timportedflow& flow);
    std::int32_t sharedproductregion(const Timportedflow& flow);
    template <class Holds> std::int32_t regionheld(std::int32_t region, const Holds& holds);
    void tallybeside(std::int32_t added, bool forfactors);
    std::int32_t appendenvironmental(const Timportedflow& flow);
    void tallyplaceholder(const std::string& code);
    EnvironmentalTarget biogenictarget(std::string name, std::string compartment) const;
    EnvironmentalTarget subcompartmenttarget(std::string name, std::string compartment) const;
    void addflowmeta(bool economic, std::int32_t k, TFlowMetaInformation1 record);
    // Whether the flow found or added for an exchange takes the exchange's record: one added, with
    // "Import meta-information"; with "&Replace existing data" also one that was there without a
    // record, as after reading back what this program wrote of a project that had none.
    bool takesflowmeta(bool economic, std::int32_t k, bool added);

    std::string idcode(const std::string& cas, std::int32_t number) const
    {
        if (cas.empty() && m_page.genuineecoinvent && m_page.assigncas) return "<EI-ID-" + std::to_string(number) + ">";
        return cas;
    }
    Tsourceid sourceid(std::int32_t number) const
    {
        Tsourceid id;
        if (m_page.genuineecoinvent) {
            id.kind = 1;
            id.number = number;
        }
        return id;
    }
    bool merging() const { return m_page.mergesubcompartments || m_page.mergebiogenic; }
    std::int32_t compartmentnamed(const std::string& name) { return m_state.compartmentnames.findoradd(name); }
    void note(const std::string& text) { m_notes.push_back(text); }
    void showcounts() const;

    ImportRun& m_run;
    const EcospoldPageOptions& m_page;
    const std::string& m_filename;
    EcospoldRunState& m_state;
    FileDataSets m_file;
    std::unordered_set<std::string> m_toldtwins;   // the data sets of m_file named as twins
    EconomicFlowMatcher& m_economic;
    EnvironmentalFlowMatcher& m_environmental;
    FlowNames<Teconomicflows>& m_economicnames;
    FlowNames<Tenvironmentalflows>& m_environmentalnames;
    std::vector<std::string> m_notes;
    FlowJournal m_journal;
    ReusedItems m_reused;
};

TFlowMetaInformation1 exchangemeta(const EcospoldExchange& x, bool economic, const std::string& name)
{
    TFlowMetaInformation1 r = newflowmetainformation1(economic);
    r.number = x.number;
    r.category = x.category;
    r.subCategory = x.subCategory;
    r.localCategory = x.localCategory;
    r.localSubCategory = x.localSubCategory;
    r.CASNumber = x.CASNumber;
    r.name = name;
    r.localName = x.localName;
    r.location = x.location;
    r.unit = x.unit;
    r.formula = x.formula;
    r.referenceToSource = x.referenceToSource;
    r.pageNumbers = x.pageNumbers;
    // Kept as a boolean text the flow editor can take back; another text as written.
    const std::optional<bool> infra = parseboolean(x.infrastructureProcess);
    r.infrastructureProcess = infra ? (*infra ? "true" : "false") : x.infrastructureProcess;
    return r;
}

void EcospoldImport::addflowmeta(bool economic, std::int32_t k, TFlowMetaInformation1 record)
{
    if (economic) {
        economicflows->newmetainformation(k, metaformat_ecospold);
        *economicflows->items[k - 1].metainformation1 = std::move(record);
    } else {
        environmentalflows->newmetainformation(k, metaformat_ecospold);
        *environmentalflows->items[k - 1].metainformation1 = std::move(record);
    }
}

bool EcospoldImport::takesflowmeta(bool economic, std::int32_t k, bool added)
{
    if (!m_page.withmetainformation || k < 1) return false;
    if (added) return true;
    const std::uint8_t format =
        economic ? economicflows->items[k - 1].metaformat : environmentalflows->items[k - 1].metaformat;
    if (!m_page.replace || format != 0) return false;
    m_reused.keepflowrecord(economic, k);
    return true;
}

void EcospoldImport::showcounts() const
{
    ReadingProgress* reading = m_run.reading();
    if (reading == nullptr) return;
    for (const CountLabel label : {CountLabel::processes, CountLabel::categories, CountLabel::families,
                                   CountLabel::units, CountLabel::stages, CountLabel::classes, CountLabel::regions,
                                   CountLabel::compartments, CountLabel::economicflows,
                                   CountLabel::environmentalflows})
        reading->updatecount(label);
}

// By source number first (a name conflict settled as the run says), then by name and
// classification; appended only when neither finds a flow.
std::int32_t EcospoldImport::economicflow(const Timportedflow& flow, bool& added)
{
    const std::int32_t before = economicflows->count;
    std::int32_t e = 0;
    if (flow.sourceid.number != 0) {
        const std::int32_t byid = m_economic.findimported(flow.name, flow.code, flow.sourceid, flow.unit, flow.region,
                                                          flow.kind, true);
        // The number alone would have found a flow of another unit or kind.
        if (const std::int32_t first = m_economic.findmatching({}, flow.sourceid.number, 0, 0, 0, 2);
            first != 0 && first != byid)
            m_run.tally(othereconomicunittally);
        if (byid != 0) {
            const bool othername = economicflows->items[byid - 1].name != flow.name;
            m_journal.keep(true, byid);
            e = m_economic.findoraddimported(flow, m_run.namechoice(), true);
            if (othername) m_economicnames.renamed();
        }
    }
    if (e == 0) e = m_economicnames.find(flowkey(flow.name, flow.unit, flow.region, flow.kind));
    // Found by neither, it is appended: the look-up goes by no code and, here, by no name.
    if (e == 0) e = m_economic.findoraddimported(flow, m_run.namechoice(), true);
    added = economicflows->count > before;
    if (added) tallyplaceholder(flow.code);
    return e;
}

std::int32_t EcospoldImport::environmentalflow(const Timportedflow& flow, bool& added)
{
    const std::int32_t before = environmentalflows->count;
    std::int32_t g = 0;
    if (flow.sourceid.number != 0) {
        const std::int32_t byid = m_environmental.findimported(flow.name, flow.code, flow.sourceid, flow.unit,
                                                               flow.region, flow.compartment, true);
        if (const std::int32_t first = m_environmental.findmatching({}, flow.sourceid.number, 0, 0, 0, 0);
            first != 0 && first != byid)
            m_run.tally(otherenvironmentalunittally);
        if (byid != 0) {
            const bool othername = environmentalflows->items[byid - 1].name != flow.name;
            m_journal.keep(false, byid);
            g = m_environmental.findoraddimported(flow, m_run.namechoice(), true);
            if (othername) m_environmentalnames.renamed();
        }
    }
    if (g == 0) {
        g = m_environmentalnames.find(flowkey(flow.name, flow.compartment, flow.unit, flow.region));
        // A flow listed without a code (from "EIID.txt") takes the first code it is read with.
        if (g != 0 && environmentalflows->items[g - 1].code.empty()) {
            m_journal.keep(false, g);
            environmentalflows->items[g - 1].code = flow.code;
        }
    }
    if (g == 0) g = m_environmental.findoraddimported(flow, m_run.namechoice(), true);   // appended
    added = environmentalflows->count > before;
    if (added) tallyplaceholder(flow.code);
    return g;
}

std::int32_t EcospoldImport::appendenvironmental(const Timportedflow& flow)
{
    Tenvironmentalflows& list = *environmentalflows;
    if (list.count == list.capacity) list.growcapacity();
    list.insertitem(list.count + 1);
    Tenvironmentalflow& added = list.items[list.count - 1];
    added.name = flow.name;
    added.code = flow.code;
    added.sourceid = flow.sourceid;
    added.unit = flow.unit;
    added.compartment = flow.compartment;
    added.region = flow.region;
    tallyplaceholder(flow.code);
    return list.count;
}

// A flow added with a code that stands for none ("NaN", "n.a.") keeps it as the file wrote it;
// the report says that appends, sheets and methods find such a flow by its name, never by it.
void EcospoldImport::tallyplaceholder(const std::string& code)
{
    if (is_placeholder_code(code))
        m_run.tally("Flows added whose code \"" + code + "\" stands for none, kept as read and never used to match them");
}

// The merging paths find by name and classification alone.
std::int32_t EcospoldImport::mergedflow(const Timportedflow& flow)
{
    const std::int32_t g = m_environmentalnames.find(flowkey(flow.name, flow.compartment, flow.unit, flow.region));
    if (g == 0) return appendenvironmental(flow);
    if (environmentalflows->items[g - 1].code.empty()) {
        m_journal.keep(false, g);
        environmentalflows->items[g - 1].code = flow.code;
    }
    return g;
}

// The region GLO of the region list, 0 while it has none; found again only when the list grew.
std::int32_t EcospoldImport::globalregion()
{
    std::int32_t& k = m_state.global;
    if (k >= 1 && k <= regions->count && regions->items[k - 1].name == "GLO") return k;
    if (k == 0 && m_state.regionsscanned == regions->count) return 0;
    k = 0;
    for (std::int32_t r = regions->count; r >= 1 && k == 0; --r)
        if (regions->items[r - 1].name == "GLO") k = r;
    m_state.regionsscanned = regions->count;
    return k;
}

// Of no region (1) and GLO, the one the project `holds` a flow in where it holds it in only the
// other of the two; else, and for any other region, `region` itself.
template <class Holds>
std::int32_t EcospoldImport::regionheld(std::int32_t region, const Holds& holds)
{
    const std::int32_t global = globalregion();
    if (global == 0 || (region != 1 && region != global)) return region;
    const std::int32_t other = region == global ? 1 : global;
    return !holds(region) && holds(other) ? other : region;
}

// An elementary flow without a location and one located GLO are one flow: a method's factors are
// located GLO and an inventory's exchanges have no location, or the other way round, and either may
// be read first. Where the project holds the flow only in the other of the two regions, the
// imported flow takes that region, whatever it is (an exchange, a factor or an elementary-flow
// data set); holding it in neither or in both, its own.
std::int32_t EcospoldImport::sharedregion(const Timportedflow& flow)
{
    return regionheld(flow.region, [&](std::int32_t region) {
        if (m_environmentalnames.find(flowkey(flow.name, flow.compartment, flow.unit, region)) != 0) return true;
        return !flow.code.empty() &&
               m_environmental.findimported(flow.name, flow.code, Tsourceid{}, flow.unit, region, flow.compartment,
                                            false) != 0;
    });
}

// A product (or waste) without a location and one located GLO are one flow too: a data set takes in
// a product located GLO that its producer gives off without a location, or the other way round, in
// either order. Where the project holds the flow only in the other of the two regions, the exchange
// takes that region; holding it in neither or in both, its own.
std::int32_t EcospoldImport::sharedproductregion(const Timportedflow& flow)
{
    return regionheld(flow.region, [&](std::int32_t region) {
        return m_economicnames.find(flowkey(flow.name, flow.unit, region, flow.kind)) != 0;
    });
}

constexpr const char* besidefactorstally =
    "Flows added for the exchanges of a data set beside a flow of the same name and compartment that carries the "
    "factors of a method, which the factors do not reach: its unit, region or code differs";

// Flow `added`, just appended, named where it stays apart from a flow of its name and compartment:
// for a factor, from any flow the run did not append for factors; for an exchange or an elementary
// flow, from a flow that carries factors.
void EcospoldImport::tallybeside(std::int32_t added, bool forfactors)
{
    if (forfactors) {
        m_state.methodflows.insert(added);
        if (const std::int32_t apart = tallyflowbeside(
                m_run, m_environmental, added, [this](std::int32_t k) { return !m_state.methodflows.contains(k); },
                missedbymethodtally))
            m_state.namedapart.insert(apart);
        return;
    }
    m_state.methodflows.erase(added);   // a number a failed file's flow had
    const Tnummatrix& factors = categorydata->cmatrix;
    const std::int32_t beside = tallyflowbeside(
        m_run, m_environmental, added,
        [&factors](std::int32_t k) {
            bool carries = false;
            if (static_cast<std::uint32_t>(k) <= factors.usedcolumns)
                factors.forEachInColumn(static_cast<std::uint32_t>(k), [&carries](std::uint32_t, std::uint32_t, const auto& x) {
                    carries = carries || x != 0;
                });
            return carries;
        },
        besidefactorstally);
    if (beside != 0) m_state.namedapart.insert(added);
}

EnvironmentalTarget EcospoldImport::biogenictarget(std::string name, std::string compartment) const
{
    std::int32_t number = 0;
    for (const RenameRow& row : biogenicrows) {
        if (name.find(row.contains) == std::string::npos) continue;
        name = row.newname;
        if (!m_page.mergesubcompartments) continue;
        if (row.compartment != nullptr) compartment = row.compartment;
        if (row.number != 0) {
            number = row.number;
        } else if (compartment == "fresh water") {
            number = 5085;
        } else if (compartment == "marine water") {
            number = 5082;
        }
    }
    return {std::move(name), std::move(compartment), number};
}

EnvironmentalTarget EcospoldImport::subcompartmenttarget(std::string name, std::string compartment) const
{
    if (m_page.mergesubcompartments) {
        for (const RenameRow& row : subcompartmentrows) {
            if (name.find(row.contains) == std::string::npos) continue;
            if (row.newname != nullptr) name = row.newname;
            compartment = row.compartment;
        }
    }
    return {std::move(name), std::move(compartment), 0};
}

// "Merge biogenic and fossil": found by name and classification; a flow found without a code
// takes the exchange's; a new flow has the renaming's number, else the exchange's.
std::int32_t EcospoldImport::biogenicflow(const EnvironmentalTarget& target, const std::string& code,
                                          std::int32_t number, std::int32_t unit, std::int32_t region)
{
    Timportedflow flow;
    flow.name = target.name;
    flow.compartment = compartmentnamed(target.compartment);
    flow.unit = unit;
    flow.region = region;
    flow.region = sharedregion(flow);
    const std::int32_t g = m_environmentalnames.find(flowkey(flow.name, flow.compartment, flow.unit, flow.region));
    if (g != 0) {
        m_journal.keep(false, g);
        Tenvironmentalflow& found = environmentalflows->items[g - 1];
        if (found.code.empty()) found.code = idcode(code, found.sourceid.number);
        return g;
    }
    flow.code = code;
    flow.sourceid.number = target.number != 0 ? target.number : number;
    flow.sourceid.kind = flow.sourceid.number != 0 ? 1 : 0;
    return appendenvironmental(flow);
}

void EcospoldImport::read(const EcospoldDataSet& d)
{
    switch (d.type) {
    case ecospoldtype::unitprocess:
    case ecospoldtype::systemterminated:
    case ecospoldtype::multioutput: process(d); break;
    case ecospoldtype::impactcategory: category(d); break;
    case ecospoldtype::elementaryflow: elementaryflow(d); break;
    default: return;
    }
    showcounts();
}

void EcospoldImport::process(const EcospoldDataSet& d)
{
    const std::int32_t number = m_page.genuineecoinvent ? d.number : 0;
    const std::string code = std::to_string(d.number);
    const std::int32_t region = findorhyphen(regions, d.meta.location);
    std::int32_t p = 0;
    std::optional<std::string> keptname;   // the name and region the process keeps, if not the file's
    std::int32_t keptregion = 0;
    std::int32_t undecided = 0;            // the process it may be of, which the file cannot tell

    if (m_page.replace) {
        const std::string key = processkey(d.meta.name, d.meta.location);
        const std::string dataset = "data set " + code + " " + itemdatadetail::bracketed(d.meta.name, d.meta.location) +
                                    " of " + fs::path(m_filename).filename().string();
        if (const std::int32_t twins = m_file.count(d.number, key); twins > 1) {
            if (m_toldtwins.insert(code + '\x1f' + key).second)
                m_run.tally(twindatasetstally, dataset + " (" + std::to_string(twins) + " in the file)");
            return;
        }
        const ProcessFinder::Found found = m_state.processfinder.find(d.number, key, m_file);
        if (!found.alike.empty()) {
            // By the names the list shows: a copy carries its source's record, whose name the file has.
            std::string names;
            for (const std::int32_t k : found.alike) names += (names.empty() ? "" : ", ") + shownprocess(k);
            m_run.tally(alikeprocessestally, dataset + ": " + names);
            return;
        }
        p = found.p;
        undecided = found.undecided;
        if (p != 0) {
            m_state.processfinder.served(p);
            // Found by the name and location its record gives, it keeps those the list shows, which
            // the user gave it since (a copy, or a rename that left the record as it was).
            const Tprocess& had = processes->items[p - 1];
            if (had.name != d.meta.name || had.region != region) {
                keptname = had.name;
                keptregion = had.region;
                m_run.tally(keptnametally, shownprocess(p) + " (" + dataset + ")");
            }
        }
    }
    const bool replacing = p != 0;
    TProcessMetaInformation1 m = d.meta;
    if (replacing) {
        // What the data set does not hold stays as the process had it.
        const Tprocess& had = processes->items[p - 1];
        if (had.metainformation1) {
            keepabsent(d, m, *had.metainformation1);
        } else {
            TProcessMetaInformation1 own = d.meta;
            own.generalComment = had.description;
            own.datasetinformation.timestamp = had.date;
            keepabsent(d, m, own);
        }
        m_reused.keepprocess(p);
        clearimportedprocess(p);
        m_run.replaced('P', p);
    } else {
        if (processes->count == processes->capacity) processes->growcapacity();
        processes->insertitem(processes->count + 1);
        p = processes->count;
    }
    if (m_page.withmetainformation) {
        processes->newmetainformation(p, metaformat_ecospold);
        TProcessMetaInformation1& record = *processes->items[p - 1].metainformation1;
        record = m;
        record.number = d.number;   // the data set's own, ecoinvent's or not
    }
    const bool withsub = m_page.subcategoryinstage && !m.subCategory.empty();
    const std::int32_t stage = findorhyphen(stages, withsub ? m.category + "_" + m.subCategory : m.category);
    {
        Tprocess& process = processes->items[p - 1];
        process.name = keptname.value_or(m.name);
        // A process read anew keeps its code and source id, by which a file finds it, unless the
        // data set is ecoinvent's, whose number is its source id.
        if (!replacing) process.code = code;
        if (!replacing || m_page.genuineecoinvent) process.sourceid = sourceid(number);
        process.description = m.generalComment;
        process.date = m.datasetinformation.timestamp;
        process.region = keptname ? keptregion : region;
        process.author = m_page.author;
        process.stage = stage;
    }
    if (m_page.replace) {
        m_state.processfinder.renumbered(p);
        const std::string dataset = "data set " + code + " of " + fs::path(m_filename).filename().string();
        if (undecided != 0)
            m_run.tally(undecidedtally, shownprocess(p) + " (" + dataset + "): " + shownprocess(undecided));
        else if (!replacing)
            m_run.tally(newprocessestally, shownprocess(p) + " (" + dataset + ")");
    }

    Tprocessdata& data = *processdata;
    const EntryTables economic{data.tmatrix, data.tmatrixdistr, data.tmatrixunc, data.tmatrixinfo, data.tmatrixcom};
    const EntryTables environmental{data.imatrix, data.imatrixdistr, data.imatrixunc, data.imatrixinfo, data.imatrixcom};
    ExchangeNumbers map;
    ColumnSums& sums = m_state.sums;
    sums.start();
    std::vector<std::int32_t>& references = m_state.references;
    references.clear();
    std::vector<std::int32_t>& flows = m_state.flows;
    flows.assign(d.type == ecospoldtype::multioutput ? d.exchanges.size() : 0, 0);
    RangeNotes ranges;
    for (std::size_t n = 0; n < d.exchanges.size(); ++n) {
        const EcospoldExchange& x = d.exchanges[n];
        if (x.group == ExchangeGroup::none) continue;
        const bool iseconomic = x.group == ExchangeGroup::economicinput || x.group == ExchangeGroup::economicoutput;
        const std::int32_t unit = findorhyphen(units, x.unit);
        const std::int32_t flowregion = findorhyphen(regions, x.location);
        std::int32_t k = 0;
        if (iseconomic) {
            const bool withclass = m_page.subcategoryinclass && !x.subCategory.empty();
            Timportedflow flow;
            flow.name = x.name;
            flow.code = idcode(x.CASNumber, x.number);
            flow.sourceid = sourceid(x.number);
            flow.kind = x.waste ? 1 : 0;
            flow.unit = unit;
            flow.region = flowregion;
            flow.klass = m_state.classnames.findoradd(withclass ? x.category + "_" + x.subCategory : x.category);
            flow.region = sharedproductregion(flow);
            bool added = false;
            k = economicflow(flow, added);
            if (m_state.economicseen.insert(k).second) m_state.economicread.push_back(k);
            if (takesflowmeta(true, k, added)) addflowmeta(true, k, exchangemeta(x, true, flow.name));
        } else {
            const std::string compartment = ecospoldcompartment(x.category, x.subCategory, m_page.mergesubcompartments);
            const std::int32_t before = environmentalflows->count;
            if (m_page.mergebiogenic) {
                k = biogenicflow(biogenictarget(x.name, compartment), x.CASNumber, sourceid(x.number).number, unit,
                                 flowregion);
            } else {
                const EnvironmentalTarget target = subcompartmenttarget(x.name, compartment);
                Timportedflow flow;
                flow.name = target.name;
                flow.code = idcode(x.CASNumber, x.number);
                flow.sourceid = sourceid(x.number);
                flow.unit = unit;
                flow.region = flowregion;
                flow.compartment = compartmentnamed(target.compartment);
                flow.region = sharedregion(flow);
                bool added = false;
                k = environmentalflow(flow, added);
                if (takesflowmeta(false, k, added)) addflowmeta(false, k, exchangemeta(x, false, flow.name));
            }
            if (environmentalflows->count > before) tallybeside(k, false);
        }
        if (x.reference) references.push_back(k);
        if (d.type == ecospoldtype::multioutput) {
            flows[n] = iseconomic ? k : -k;
            // A number given twice names the flow of its last exchange, with the amounts of
            // that flow's exchanges of the number.
            const float amount = signedamount(x);
            const NumberedExchange numbered{iseconomic ? k : -k, amount};
            if (const auto [at, added] = map.try_emplace(x.number, numbered); !added) {
                if (at->second.flow == numbered.flow)
                    at->second.amount += amount;
                else
                    at->second = numbered;
            }
        }

        // An exchange without a value leaves its entry alone: no value, comment or uncertainty.
        if (!x.meanValue) continue;
        const EntryTables& t = iseconomic ? economic : environmental;
        sums.add(iseconomic, k, signedamount(x), x.uncertainty, n);
        if (x.group == ExchangeGroup::economicoutput && x.infrastructure) {
            m_journal.keep(true, k);
            economicflows->items[k - 1].infra = 1;
        }
        if (m_page.withmetainformation && !x.generalComment.empty()) {
            t.info.setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p), 1);
            t.com.setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p), x.generalComment);
        }
        if (x.uncertainty.nospread) m_run.tally(nospreadtally);
        ranges.add(x);
    }
    ranges.note(m_run, ecospolddatasetname(p, d.number, m_filename));
    // The process's column is empty here (new, or cleared for replacing): each entry is set once.
    for (const ColumnSums::Entry& e : sums.entries()) {
        const EntryTables& t = e.economic ? economic : environmental;
        const auto i = static_cast<std::uint32_t>(e.flow), j = static_cast<std::uint32_t>(p);
        t.values.setelement(i, j, static_cast<float>(e.sum));
        const EntryUncertainty u = ColumnSums::of(e);
        if (u.distr != 0) {
            t.distr.setelement(i, j, static_cast<std::uint32_t>(u.distr));
            t.unc.setelement(i, j, u.parameter);
            // Kept, the distribution is that of its one exchange, moved by the others' amounts.
            const EcospoldExchange& x = d.exchanges[e.distributedat];
            if (const std::string moved = movedrange(x); !moved.empty())
                m_run.tally(movedrangetally, x.name + " in " + ecospolddatasetname(p, d.number, m_filename) + ": " + moved);
        }
    }
    if (sums.summed()) {
        sums.weigh(d.exchanges);
        tallysums(p, d);
    }
    if (!references.empty()) checkreference(p, d);
    if (d.type == ecospoldtype::multioutput) allocate(p, d, map);
    std::int32_t products = 0;
    for (const ColumnSums::Entry& e : sums.entries()) {
        if (!e.economic || !isfunctionalentry(economicflows->items[e.flow - 1].kind, static_cast<float>(e.sum)))
            continue;
        ++products;
        if (m_page.replace && !replacing) tallyproducers(p, e.flow, d);
    }
    tallyunallocated(m_run, p, products, "Data sets", ecospolddatasetname(p, d.number, m_filename));
}

// Read as a new process with "&Replace existing data", a data set whose product a process of the
// project makes was likely written of that process, renamed or moved since: the product now has
// two producers, which is named.
void EcospoldImport::tallyproducers(std::int32_t p, std::int32_t product, const EcospoldDataSet& d)
{
    // The first few by name: a product of many producers (a grid mix of every region) needs no list.
    constexpr std::int32_t named = 3;
    std::string others;
    std::int32_t count = 0;
    const std::uint8_t kind = economicflows->items[product - 1].kind;
    processdata->tmatrix.forEachInRow(static_cast<std::uint32_t>(product), [&](std::uint32_t, std::uint32_t q, float v) {
        const auto other = static_cast<std::int32_t>(q);
        if (other == p || other > m_state.heldbefore || !isfunctionalentry(kind, v)) return;
        if (++count <= named) others += (others.empty() ? "" : ", ") + shownprocess(other);
    });
    if (count > named) others += " and " + std::to_string(count - named) + " more";
    if (!others.empty())
        m_run.tally(twoproducerstally, shownprocess(p) + " (data set " + std::to_string(d.number) + " of " +
                                           fs::path(m_filename).filename().string() + "): " +
                                           economicflows->getlabel(product) + " " + economicflows->getfullname(product) +
                                           ", also made by " + others);
}

// What the report counts of the entries summed in a data set: the exchanges that list a flow
// again, and those the import added to the entry of another flow; and it names each entry whose
// exchanges' distributions no one distribution of their sum holds, with those distributions.
void EcospoldImport::tallysums(std::int32_t p, const EcospoldDataSet& d)
{
    bool repeated = false;
    std::vector<std::string> dropped;
    for (const ColumnSums::Summed& summed : m_state.sums.summedentries(d.exchanges)) {
        if (summed.exchanges > summed.flows) {
            m_run.tally(summedtally, summed.exchanges - summed.flows);
            if (!std::exchange(repeated, true)) m_run.tally(summeddatasetstally);
        }
        if (summed.flows > 1) m_run.tally(joinedtally, summed.flows - 1);
        const ColumnSums::Entry& e = *summed.entry;
        if (e.distributed == 0 || ColumnSums::of(e).distr != 0) continue;
        std::string spreads;
        for (const std::size_t k : summed.members)
            if (const EntryUncertainty& u = d.exchanges[k].uncertainty; u.distr != 0)
                spreads += (spreads.empty() ? "" : " and ") + distributiontext(u.distr, u.parameter);
        const std::string flow = e.economic ? economicflows->getlabel(e.flow) + " " + economicflows->items[e.flow - 1].name
                                            : environmentalflows->getlabel(e.flow) + " " +
                                                  environmentalflows->items[e.flow - 1].name;
        dropped.push_back(flow + " (" + spreads + ")");
    }
    noteexchanges(m_run,
                  "Entries summed from exchanges whose distributions no one distribution of the sum holds, stored "
                  "without a distribution",
                  ecospolddatasetname(p, d.number, m_filename), dropped);
}

// A data set whose reference product nets to zero or less (listed again as an input, say)
// makes nothing and drops out of every system; its sum is what the file says, and it is named.
void EcospoldImport::checkreference(std::int32_t p, const EcospoldDataSet& d)
{
    for (const std::int32_t e : m_state.references) {
        const ColumnSums::Entry* entry = m_state.sums.find(true, e);
        if (entry == nullptr || entry->sum <= 0 || ColumnSums::netszero(*entry)) {
            m_run.note("Makes nothing, its reference product nets to zero or less: " +
                       ecospolddatasetname(p, d.number, m_filename));
            return;
        }
    }
}

void EcospoldImport::allocate(std::int32_t p, const EcospoldDataSet& d, const ExchangeNumbers& map)
{
    const std::string label = processes->getlabel(p);
    const std::vector<std::int32_t> functional = functionalflowsof(p);
    // The output slot of each allocation element (0: not read), and the slots that more than
    // one co-product falls on (listed twice, or joined by the import into one flow): these add
    // the fractions of their co-products.
    std::vector<std::int32_t> slots(d.allocations.size(), 0);
    std::vector<std::optional<std::int32_t>> coproductof(outputslots + 1);
    std::vector<bool> shared(outputslots + 1, false);
    for (std::size_t i = 0; i < d.allocations.size(); ++i) {
        const EcospoldAllocation& a = d.allocations[i];
        if (!a.referenceToCoProduct) continue;
        const auto coproduct = map.find(*a.referenceToCoProduct);
        const auto own = coproduct == map.end()
                             ? functional.end()
                             : std::find(functional.begin(), functional.end(), coproduct->second.flow);
        if (own == functional.end()) {
            note(label + ": the co-product " + std::to_string(*a.referenceToCoProduct) +
                 " is no product of the data set; its allocation is not read");
            continue;
        }
        const auto slot = static_cast<std::int32_t>(own - functional.begin()) + 1;
        if (slot > static_cast<std::int32_t>(outputslots)) {
            note(label + ": more than " + std::to_string(outputslots) + " products; the allocation of product " +
                 std::to_string(*a.referenceToCoProduct) + " is not read");
            continue;
        }
        slots[i] = slot;
        std::optional<std::int32_t>& first = coproductof[static_cast<std::size_t>(slot)];
        if (!first)
            first = *a.referenceToCoProduct;
        else if (*first != *a.referenceToCoProduct)
            shared[static_cast<std::size_t>(slot)] = true;
    }
    if (std::all_of(slots.begin(), slots.end(), [](std::int32_t slot) { return slot == 0; })) return;
    Tprocess& process = processes->items[p - 1];
    process.allocationmethod = allocationpartitioning1;
    process.basis1 = basisflexible;
    allocationfields->descr1.setelement(static_cast<std::uint32_t>(p), "ecoinvent");

    const auto store = [](std::int32_t k) -> Tnummatrix3& {
        return k > 0 ? allocationfields->tmatrixall1 : allocationfields->imatrixall1;
    };
    const auto flowname = [](std::int32_t k) {
        return k > 0 ? economicflows->items[k - 1].name : environmentalflows->items[-k - 1].name;
    };
    const std::string dataset = ecospolddatasetname(p, d.number, m_filename);
    // Entries summed from several exchanges, and the entries of a shared slot, are weighed once
    // every allocation is read.
    SummedShares summed;
    SummedShares inshared;
    std::unordered_set<std::int32_t> named;   // the exchange numbers an allocation read refers to
    std::unordered_map<std::int32_t, double> fractions;   // of each exchange number, over the co-products
    // The flows of one exchange whose fractions, as the file gives them, are factors outside
    // 0..1, in the order they come.
    std::vector<std::int32_t> outside;
    const auto written = [&](std::int32_t k, std::int32_t slot, float factor) {
        writefactor(store(k), std::abs(k), p, slot, factor);
        if ((factor < 0 || factor > 1) && std::find(outside.begin(), outside.end(), k) == outside.end())
            outside.push_back(k);
    };
    // The fractions of each exchange over the co-products, first: where every allocated
    // exchange's add up to 1 and none to 100, the data set gives shares where the format asks for
    // percent (published files write 1.0 and 0.0), and they are read as shares. An exchange
    // allocated to no product (its fractions all 0) tells neither.
    for (std::size_t i = 0; i < d.allocations.size(); ++i)
        if (slots[i] != 0)
            for (const std::int32_t number : d.allocations[i].referenceToInputOutput)
                if (map.contains(number)) fractions[number] += d.allocations[i].fraction;
    const auto one = [](const auto& f) { return std::abs(f.second - 1) < 1e-3; };
    const bool shares = std::any_of(fractions.begin(), fractions.end(), one) &&
                        std::all_of(fractions.begin(), fractions.end(),
                                    [&](const auto& f) { return one(f) || std::abs(f.second) < 1e-6; });
    const float whole = shares ? 1.0F : 100.0F;
    for (std::size_t i = 0; i < d.allocations.size(); ++i) {
        const std::int32_t slot = slots[i];
        if (slot == 0) continue;
        const EcospoldAllocation& a = d.allocations[i];
        const float factor = a.fraction / whole;
        for (const std::int32_t number : a.referenceToInputOutput) {
            const auto flow = map.find(number);
            if (flow == map.end()) {
                note(label + ": the allocation refers to exchange " + std::to_string(number) +
                     ", which the data set does not have");
                continue;
            }
            named.insert(number);
            const std::int32_t k = flow->second.flow;
            if (const ColumnSums::Entry* entry = m_state.sums.find(k > 0, std::abs(k));
                entry != nullptr && entry->exchanges > 1) {
                summed.set(k, slot, *a.referenceToCoProduct, number, factor);
            } else if (shared[static_cast<std::size_t>(slot)]) {
                // One exchange: the fraction each co-product gives the flow, whatever the number.
                inshared.set(k, slot, *a.referenceToCoProduct, 0, factor);
            } else {
                written(k, slot, factor);
            }
        }
    }
    inshared.allocated([](std::int32_t) { return 1.0; }, [&](std::int32_t k, std::int32_t slot, double fraction) {
        written(k, slot, static_cast<float>(fraction));
    });
    // Published data sets name the inputs and emissions in their allocations, not the
    // co-products: a co-product no allocation names has 1 in its own slot and 0 in the others
    // (where the stores start). One that an allocation names keeps the file's fractions. Where an
    // allocation names another exchange of the co-product's flow (the product taken in again),
    // the entry is summed, and each output exchange of the product that no allocation names goes
    // whole to its own slot, weighed by its amount beside the exchanges the allocations name.
    const std::vector<std::int32_t>& flows = m_state.flows;
    std::unordered_set<std::int32_t> namedflows;
    for (const std::int32_t number : named) namedflows.insert(map.at(number).flow);
    const auto isnamed = [&](const EcospoldExchange& x, std::int32_t k) {
        // A number given twice names the flow of its last exchange only.
        return named.contains(x.number) && map.at(x.number).flow == k;
    };
    const std::size_t products = std::min<std::size_t>(functional.size(), outputslots);
    for (std::size_t slot = 1; slot <= products; ++slot) {
        const std::int32_t e = functional[slot - 1];
        if (!namedflows.contains(e)) {
            writefactor(allocationfields->tmatrixall1, e, p, static_cast<std::int32_t>(slot), 1);
            continue;
        }
        const ColumnSums::Entry* entry = m_state.sums.find(true, e);
        if (entry == nullptr || entry->exchanges < 2) continue;
        for (std::size_t n = 0; n < d.exchanges.size(); ++n) {
            const EcospoldExchange& x = d.exchanges[n];
            if (flows[n] == e && x.group == ExchangeGroup::economicoutput && !isnamed(x, e))
                summed.whole(e, static_cast<std::int32_t>(slot), signedamount(x));
        }
    }
    if (!outside.empty()) {
        std::string line = "Allocation factors outside 0 to 1 as the file's fractions give them, kept; the Allocation "
                           "window's check calls them invalid: " + dataset;
        for (const std::int32_t k : outside) line += ", " + flowname(k);
        m_run.note(line);
    }
    // Published files give fractions of 1.0 and 0.0, shares where the format asks for percent.
    if (shares)
        m_run.tally(shares_read_tally, dataset);
    else if (std::any_of(fractions.begin(), fractions.end(), one))
        m_run.tally(sharefractionstally, dataset);
    // An entry of several exchanges gives each co-product the amounts the file allocates to
    // it: each slot's fractions weighed by the amounts they refer to, over the entry's sum.
    // Where the amounts cancel, no factor carries them; an input and an output of other
    // fractions need factors outside 0..1, which the Allocation window's check calls invalid.
    summed.allocated([&map](std::int32_t number) { return map.at(number).amount; },
                     [&](std::int32_t k, std::int32_t slot, double allocated) {
                         const ColumnSums::Entry& entry = *m_state.sums.find(k > 0, std::abs(k));
                         if (ColumnSums::netszero(entry)) {
                             m_run.note("Allocation of an entry not kept, its exchanges net to zero: " + dataset +
                                        ", " + flowname(k));
                             return;
                         }
                         const auto factor = static_cast<float>(allocated / entry.sum);
                         writefactor(store(k), std::abs(k), p, slot, factor);
                         if (factor < 0 || factor > 1)
                             m_run.note("Allocation factors outside 0 to 1 that carry the amounts the file "
                                        "allocates; the Allocation window's check calls them invalid: " +
                                        dataset + ", " + flowname(k));
                     });
    // An exchange no allocation names has the factor 0 for every product: its amount is in no
    // result.
    if (functional.size() < 2) return;
    for (std::size_t n = 0; n < d.exchanges.size(); ++n) {
        const EcospoldExchange& x = d.exchanges[n];
        if (flows[n] == 0 || signedamount(x) == 0) continue;
        if (flows[n] > 0 && std::find(functional.begin(), functional.end(), flows[n]) != functional.end()) continue;
        if (isnamed(x, flows[n])) continue;
        m_run.note("In no result, no allocation of its data set names the exchange: " + dataset + ", " +
                   flowname(flows[n]) + " (exchange " + std::to_string(x.number) + ")");
    }
}

void EcospoldImport::category(const EcospoldDataSet& d)
{
    TProcessMetaInformation1 m = d.meta;
    const std::int32_t number = m_page.genuineecoinvent ? d.number : 0;
    const std::string name = m.subCategory + "_" + m.name;
    const std::string code = std::to_string(d.number);
    Tcategorydata& data = *categorydata;
    const EntryTables factors{data.cmatrix, data.cmatrixdistr, data.cmatrixunc, data.cmatrixinfo, data.cmatrixcom};
    std::int32_t c = m_page.replace ? categories->findbynameandcode(name, code) : 0;
    std::int32_t family = 0;   // that the new category joined
    if (c != 0) {
        // What the data set does not hold stays as the category had it.
        const Tcategory& had = categories->items[c - 1];
        TProcessMetaInformation1 own = d.meta;
        if (had.metainformation1) static_cast<EcoSpoldDescription1&>(own) = *had.metainformation1;
        if (!had.metainformation1) {
            own.generalComment = had.description;
            own.datasetinformation.timestamp = had.date;
        }
        keepabsent(d, m, own);
        m_reused.keepcategory(c);
        clearentries(factors, c, false);
        m_run.replaced('C', c);
    } else {
        if (categories->count == categories->capacity) categories->growcapacity();
        categories->insertitem(categories->count + 1);
        c = categories->count;
        // An empty category attribute names the family without a name.
        const std::int32_t f = families->findoradd(m.category);
        familydata->categoryselect.setelement(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(c), true);
        family = f;
    }
    if (m_page.withmetainformation) {
        categories->newmetainformation(c, metaformat_ecospold);
        TCategoryMetaInformation1& record = *categories->items[c - 1].metainformation1;
        static_cast<EcoSpoldDescription1&>(record) = static_cast<const EcoSpoldDescription1&>(m);
        record.number = d.number;
    }
    const std::int32_t unit = findorhyphen(units, m.unit);
    const std::int32_t region = findorhyphen(regions, m.location);
    {
        Tcategory& category = categories->items[c - 1];
        category.name = name;
        category.code = code;
        category.number = number;
        category.description = m.generalComment;
        category.date = m.datasetinformation.timestamp;
        category.unit = unit;
        category.region = region;
        category.author = m_page.author;
    }
    if (family != 0) tallytwiceinfamily(m_run, family, c);
    // The factor of each flow, from the first exchange on it: the subcompartments that merge into
    // one flow keep one factor per unit of the substance, not their sum.
    std::unordered_map<std::int32_t, float> factorof;
    RangeNotes ranges;
    for (const EcospoldExchange& x : d.exchanges) {
        Timportedflow flow;
        flow.name = x.name;
        flow.code = idcode(x.CASNumber, x.number);
        flow.sourceid = sourceid(x.number);
        flow.unit = findorhyphen(units, x.unit);
        flow.region = findorhyphen(regions, x.location);
        flow.compartment = compartmentnamed(ecospoldcompartment(x.category, x.subCategory, m_page.mergesubcompartments));
        flow.region = sharedregion(flow);
        const std::int32_t before = environmentalflows->count;
        std::int32_t g = 0;
        if (merging()) {
            flow.sourceid = Tsourceid{};
            g = mergedflow(flow);
        } else {
            bool added = false;
            g = environmentalflow(flow, added);
            if (added && m_page.withmetainformation) addflowmeta(false, g, exchangemeta(x, false, flow.name));
        }
        if (environmentalflows->count > before) tallybeside(g, true);
        if (!x.meanValue) continue;   // no value: no comment or uncertainty either
        // By the compartment's name in the list: exchanges whose compartments differ in letter
        // case only are filed under one compartment and take one sign.
        const bool resource = compartments->getname(flow.compartment).starts_with("resource");
        const float factor = resource ? -*x.meanValue : *x.meanValue;
        if (const auto [first, fresh] = factorof.try_emplace(g, factor); !fresh) {
            if (first->second != factor)
                m_run.tally("Factors of one flow that differ, in subcompartments merged into it or listed twice in a "
                            "data set: the first kept",
                            categories->getlabel(c) + " " + name + ", " + environmentalflows->getlabel(g) + " " +
                                environmentalflows->items[g - 1].name + ": " + numtostr(first->second) + ", not " +
                                numtostr(factor));
            continue;
        }
        setmatrixcell(factors.values, c, g, factor, false);
        const auto row = static_cast<std::uint32_t>(c), column = static_cast<std::uint32_t>(g);
        if (m_page.withmetainformation && !x.generalComment.empty()) {
            factors.info.setelement(row, column, 1);
            factors.com.setelement(row, column, x.generalComment);
        }
        if (x.uncertainty.nospread) m_run.tally(nospreadtally);
        ranges.add(x);
        if (x.uncertainty.distr != 0) {
            factors.distr.setelement(row, column, static_cast<std::uint32_t>(x.uncertainty.distr));
            factors.unc.setelement(row, column, x.uncertainty.parameter);
            if (const std::string moved = movedrange(x); !moved.empty())
                m_run.tally(movedrangetally, x.name + " in " + categories->getlabel(c) + " " + name + " (data set " +
                                                 std::to_string(d.number) + " of " +
                                                 fs::path(m_filename).filename().string() + "): " + moved);
        }
    }
    ranges.note(m_run, categories->getlabel(c) + " " + name + " (data set " + std::to_string(d.number) + " of " +
                           fs::path(m_filename).filename().string() + ")");
    // A flow of a factor's name and compartment that the factors miss (CO2 located DE beside the CO2
    // a factor located GLO reached) is named also where the inventory was read first.
    std::vector<std::int32_t> carriers;
    for (const auto& [g, factor] : factorof) carriers.push_back(g);
    std::sort(carriers.begin(), carriers.end());
    tallyapartfromfactors(m_run, m_environmental, carriers, m_state.namedapart);
}

void EcospoldImport::elementaryflow(const EcospoldDataSet& d)
{
    const TProcessMetaInformation1& m = d.meta;
    const std::int32_t unit = findorhyphen(units, m.unit);
    const std::string compartment = ecospoldcompartment(m.category, m.subCategory, m_page.mergesubcompartments);
    const std::int32_t region = findorhyphen(regions, m.location);
    const std::string code = idcode(m.CASNumber, d.number);
    const std::int32_t before = environmentalflows->count;
    if (m_page.mergebiogenic) {
        const std::int32_t g = biogenicflow(biogenictarget(m.name, compartment), code, sourceid(d.number).number, unit, region);
        if (environmentalflows->count > before) tallybeside(g, false);
        return;
    }
    Timportedflow flow;
    flow.name = m.name;
    flow.code = code;
    flow.sourceid = sourceid(d.number);
    flow.unit = unit;
    flow.region = region;
    flow.compartment = compartmentnamed(compartment);
    flow.region = sharedregion(flow);
    bool added = false;
    const std::int32_t g = environmentalflow(flow, added);
    if (added) tallybeside(g, false);
    if (added && m_page.withmetainformation) {
        EcospoldExchange x;
        x.number = d.number;
        x.category = m.category;
        x.subCategory = m.subCategory;
        x.localCategory = m.localCategory;
        x.localSubCategory = m.localSubCategory;
        x.CASNumber = m.CASNumber;
        x.localName = m.localName;
        x.location = m.location;
        x.unit = m.unit;
        x.formula = m.formula;
        x.infrastructureProcess = "false";
        addflowmeta(false, g, exchangemeta(x, false, flow.name));
    }
}

void EcospoldImport::finish()
{
    economicflows->invalidatecalculation();
    environmentalflows->invalidatecalculation();
    processes->invalidatecalculation();
    categories->invalidatecalculation();
    if (m_notes.empty()) return;
    std::string text = "Some allocation data of " + m_filename + " were not read:";
    constexpr std::size_t shown = 20;
    for (std::size_t k = 0; k < m_notes.size() && k < shown; ++k) text += "\n" + m_notes[k];
    if (m_notes.size() > shown) text += "\n... and " + std::to_string(m_notes.size() - shown) + " more";
    m_run.user().message(MessageKind::information, text);
}

// The summary's texts of the data sets of one document, one data set after the other.
class Summary {
public:
    void add(const XmlElement& ds)
    {
        const XmlElement* information = firstdescendant(&ds, "processInformation");
        const XmlElement* rf = firstdescendant(information, "referenceFunction");
        const bool first = m_count == 0;
        join(m_s.ids, std::string(trimmed(ds.value("number"))), first);
        join(m_s.names, Converter::text(rf, "name"), first);
        join(m_s.categories, Converter::text(rf, "category"), first);
        join(m_s.subcategories, Converter::text(rf, "subCategory"), first);
        join(m_s.locations, Converter::text(firstdescendant(information, "geography"), "location"), first);
        const std::string type(trimmed(Converter::text(firstdescendant(information, "dataSetInformation"), "type")));
        if (first)
            m_firsttype = type;
        else if (type != m_firsttype)
            m_mixed = true;
        // The last data set's counts.
        const std::string infra = Converter::text(rf, "infrastructureProcess");
        const std::optional<bool> b = parseboolean(infra);
        m_s.infrastructure = trimmed(infra).empty() ? std::string() : b ? (*b ? "+" : "-") : infra;
        ++m_count;
    }

    EcospoldFileSummary done()
    {
        static const char* const typenames[] = {"unit process", "system terminated", "elementary flow",
                                                "impact category", "multioutput process"};
        m_s.count = std::to_string(m_count);
        const std::optional<std::int32_t> code = parseinteger(m_firsttype);
        if (m_mixed)
            m_s.type = "mixed";
        else if (code && *code >= 1 && *code <= 5)
            m_s.type = typenames[*code - 1];
        return std::move(m_s);
    }

private:
    static void join(std::string& to, const std::string& value, bool first)
    {
        if (!first) to += "; ";
        to += value;
    }

    EcospoldFileSummary m_s;
    std::size_t m_count = 0;
    std::string m_firsttype;
    bool m_mixed = false;
};

EcospoldFileSummary summarise(XmlPullReader& reader)
{
    try {
        if (reader.root().name != "ecoSpold") return {};
        Summary summary;
        XmlElement ds;
        while (reader.next("dataset", ds)) summary.add(ds);
        return summary.done();
    } catch (const EXmlMalformed&) {
        return {};
    }
}

// Where a reader pulls its document from, each time anew: a file read in pieces, or a text at hand.
using DocumentSource = std::function<std::unique_ptr<XmlPullReader>()>;

bool complete(const EcospoldDataSet& d)
{
    return d.type >= ecospoldtype::unitprocess && d.type <= ecospoldtype::multioutput;
}

// A document of another root is read to its end (it must still be well formed) and noted as not
// read; false then.
bool ecospoldroot(ImportRun& run, XmlPullReader& reader, const std::string& filename)
{
    if (reader.root().name == "ecoSpold") return true;
    XmlElement none;
    while (reader.next("<", none)) {
    }
    run.note("Not read, its root element is not <ecoSpold>: " + filename);
    return false;
}

// The document in one pass, each data set imported as it comes. A value that does not convert,
// or a document that is not whole, fails the file; what it appended goes again (ImportRun) and
// the flows it changed take back their names, codes and marks, so the project is as it was. Of
// two faults, the document's is told, as a reader of the whole text finds it first; after
// Cancel the rest of the file is still checked, not imported.
void importecospold(ImportRun& run, const DocumentSource& open, const std::string& filename)
{
    Converter converter(filename);
    ProgressReporter& progress = run.progress();
    std::optional<EcospoldImport> import;
    bool found = false;
    bool stopped = false;
    try {
        const std::unique_ptr<XmlPullReader> reader = open();
        std::exception_ptr unconverted;
        try {
            if (!ecospoldroot(run, *reader, filename)) return;
            import.emplace(run, filename);
            XmlElement ds;
            while (reader->next("dataset", ds)) {
                if (unconverted) continue;
                EcospoldDataSet d;
                try {
                    d = parsedataset(ds, converter);
                } catch (const EImportFailed&) {
                    unconverted = std::current_exception();
                    continue;
                }
                if (stopped || !complete(d)) continue;
                if (!found) {
                    found = true;
                    if (ReadingProgress* reading = run.reading()) reading->setline(2);
                }
                progress.setmessage("Reading dataset " + std::to_string(d.number));
                if (progress.cancelled()) {
                    stopped = true;
                    continue;
                }
                import->read(d);
            }
        } catch (const EXmlMalformed& e) {
            throw EImportFailed(importfailuretext(e.what(), filename, 0));
        }
        if (unconverted) std::rethrow_exception(unconverted);
    } catch (...) {
        if (import) import->putback();
        throw;
    }
    if (!found) {
        run.user().message(MessageKind::information, "No complete data set found\nFile: " + filename);
        return;
    }
    import->finish();
}

// A file up to this size is read once, its data sets kept from the check to the import; a larger
// one is read twice, so that what is held is one data set at a time.
constexpr std::uintmax_t keptbytes = std::uintmax_t{8} << 20;

// Every data set of the document checked, then imported: a value that does not convert, or a
// document that is not whole, fails the file before the project changes. "&Replace existing data"
// reads so. A larger file can still fail in its second reading: the processes and categories it
// replaced and the flows it found are put back as they were.
void checkthenimportecospold(ImportRun& run, const DocumentSource& open, const std::uintmax_t& pulled,
                             const std::string& filename)
{
    const auto malformed = [&](const EXmlMalformed& e) { return EImportFailed(importfailuretext(e.what(), filename, 0)); };
    Converter converter(filename);
    std::vector<EcospoldDataSet> kept;
    FileDataSets datasets;
    bool keep = true;
    bool found = false;
    {
        const BusyCursor busy;
        const std::unique_ptr<XmlPullReader> reader = open();
        std::exception_ptr unconverted;
        try {
            if (!ecospoldroot(run, *reader, filename)) return;
            XmlElement ds;
            while (reader->next("dataset", ds)) {
                if (unconverted) continue;
                try {
                    EcospoldDataSet d = parsedataset(ds, converter);
                    found = found || complete(d);
                    datasets.add(d);
                    keep = keep && pulled <= keptbytes;
                    if (keep)
                        kept.push_back(std::move(d));
                    else
                        kept.clear();
                } catch (const EImportFailed&) {
                    unconverted = std::current_exception();
                }
            }
        } catch (const EXmlMalformed& e) {
            throw malformed(e);
        }
        if (unconverted) std::rethrow_exception(unconverted);
    }
    if (ReadingProgress* reading = run.reading()) reading->setline(2);
    if (!found) {
        run.user().message(MessageKind::information, "No complete data set found\nFile: " + filename);
        return;
    }
    ProgressReporter& progress = run.progress();
    EcospoldImport import(run, filename);
    import.setfile(std::move(datasets));
    const auto apply = [&](const EcospoldDataSet& d) {
        progress.setmessage("Reading dataset " + std::to_string(d.number));
        if (progress.cancelled()) return false;
        import.read(d);
        return true;
    };
    try {
        if (keep) {
            for (const EcospoldDataSet& d : kept)
                if (!apply(d)) break;
        } else {
            // The second reading can still fail (the disk): the flows found go back as they were.
            const std::unique_ptr<XmlPullReader> reader = open();
            try {
                reader->root();
                XmlElement ds;
                while (reader->next("dataset", ds))
                    if (!apply(parsedataset(ds, converter))) break;
            } catch (const EXmlMalformed& e) {
                throw malformed(e);
            }
        }
    } catch (...) {
        import.putback();
        throw;
    }
    import.finish();
}

void readecospold(ImportRun& run, const DocumentSource& open, const std::uintmax_t& pulled, const std::string& filename)
{
    if (run.options().ecospold.replace)
        checkthenimportecospold(run, open, pulled, filename);
    else
        importecospold(run, open, filename);
}

}  // namespace

void keepabsent(const EcospoldDataSet& d, TProcessMetaInformation1& read, const TProcessMetaInformation1& had)
{
    for (const KeptField keep : d.absent) keep(read, had);
    for (std::size_t k = 0; k < d.absentinsources.size() && k < read.sources.size(); ++k) {
        if (d.absentinsources[k].empty()) continue;
        Tsource1& source = read.sources[k];
        const auto same = std::find_if(had.sources.begin(), had.sources.end(),
                                       [&](const Tsource1& s) { return s.number == source.number; });
        if (same == had.sources.end()) continue;
        for (const KeptSourceField keep : d.absentinsources[k]) keep(source, *same);
    }
}

ExchangeGroup exchangegroup(const std::optional<std::string>& inputgroup, const std::string& outputgroup)
{
    if (inputgroup) {
        const std::string& g = *inputgroup;
        if (g == "1" || g == "2" || g == "3" || g == "5") return ExchangeGroup::economicinput;
        if (g == "4") return ExchangeGroup::environmentalinput;
        return ExchangeGroup::none;
    }
    if (outputgroup == "0" || outputgroup == "1" || outputgroup == "2" || outputgroup == "3")
        return ExchangeGroup::economicoutput;
    if (outputgroup == "4") return ExchangeGroup::environmentaloutput;
    return ExchangeGroup::none;
}

EntryUncertainty uncertaintyfromecospold(std::int32_t type, std::string_view sd95text, float sd95, float minvalue,
                                         float maxvalue)
{
    std::int32_t kind = type;
    float parameter = 0;
    float value = 0;
    switch (type) {
    case 1:
        // ln(sd95) would be 0 or undefined: published files write "0" and "1" for no spread.
        if (sd95 <= 1 || sd95text == "1") return {0, 0, true};
        parameter = sd95;
        break;
    case 2: parameter = sd95; break;
    case 3:
    case 4:
        value = std::min(minvalue, maxvalue);
        parameter = std::max(minvalue, maxvalue);
        break;
    default: return {};
    }
    // The entry keeps its mean value: the centre the conversion gives is not used.
    convertuncertainty(UncertaintyDirection::fromecospold, kind, parameter, value);
    return {kind, parameter, false, (type == 3 || type == 4) && minvalue > maxvalue};
}

std::string ecospoldcompartment(const std::string& category, const std::string& subcategory, bool merge)
{
    if (!merge) return subcategory.empty() ? category : category + "_" + subcategory;
    if (category == "air") return "air";
    if (category == "water") return subcategory == "ocean" ? "marine water" : "fresh water";
    if (category == "soil") return subcategory == "agricultural" || subcategory == "forestry" ? "agric. soil" : "indus. soil";
    if (category == "resource") return subcategory == "land" ? "landscape" : "resources";
    return category;
}

std::optional<std::vector<EcospoldDataSet>> parseecospold(std::string_view text, const std::string& filename)
{
    XmlPullReader reader(text);
    std::vector<EcospoldDataSet> datasets;
    try {
        if (reader.root().name != "ecoSpold") {
            reader.document();
            return std::nullopt;
        }
        XmlElement ds;
        Converter converter(filename);
        while (reader.next("dataset", ds)) datasets.push_back(parsedataset(ds, converter));
    } catch (const EXmlMalformed& e) {
        throw EImportFailed(importfailuretext(e.what(), filename, 0));
    }
    return datasets;
}

void afterecospoldfiles(ImportRun& run)
{
    if (!run.readerstate()) return;   // no file was read
    EcospoldRunState& state = runstate(run);
    tallyproductsapart(run, state.economic, state.economicread, state.productsnamed);
}

void readecospoldfile(ImportRun& run, const std::string& filename)
{
    if (ReadingProgress* reading = run.reading()) reading->setfile(filename);
    std::error_code error;
    if (const std::uintmax_t size = fs::file_size(filename, error); !error && size > ecospoldmaxbytes)
        throw EImportFailed(importfailuretext("The file is larger than 1 GB and is not read", filename, 0));
    std::uintmax_t pulled = 0;
    const DocumentSource open = [&] {
        auto file = std::make_shared<TextFileStream>();
        if (!file->open(filename)) throw ECannotOpenImport();
        pulled = 0;
        return std::make_unique<XmlPullReader>([file, &pulled](char* into, std::size_t size) {
            const std::size_t n = file->read(into, size);
            pulled += n;
            return n;
        });
    };
    if (ReadingProgress* reading = run.reading()) reading->setline(1);
    readecospold(run, open, pulled, filename);
}

void readecospoldtext(ImportRun& run, std::string_view text, const std::string& filename)
{
    const std::uintmax_t pulled = text.size();
    readecospold(run, [text] { return std::make_unique<XmlPullReader>(text); }, pulled, filename);
}

void readecoinventtranslationlist(ImportRun& run, const std::string& filename)
{
    const std::optional<std::string> text = readtextfile(filename);
    if (!text) throw ECannotOpenImport();
    readecoinventtranslationtext(run, *text, filename);
}

void readecoinventtranslationtext(ImportRun& run, std::string_view text, const std::string& filename)
{
    struct Row {
        std::string name;
        std::string compartment;
        std::string unit;
        std::int32_t number = 0;
    };
    std::vector<Row> rows;
    LineCursor cursor(text);
    std::string_view line;
    cursor.next(line);   // the heading
    while (cursor.next(line)) {
        if (line.empty() || line.front() == '\t') break;
        const TabCells cells(line);
        if (trimmed(cells[4]).empty()) break;
        const std::optional<std::int32_t> number = parseinteger(cells[4]);
        if (!number)
            throw EImportFailed(importfailuretext(invalidintegertext(cells[4]), filename,
                                                  static_cast<std::int64_t>(cursor.linenumber())));
        Row row{cells.text(1), cells.text(2), cells.text(3), *number};
        stripquotes(row.name);
        rows.push_back(std::move(row));
    }
    std::unordered_set<std::string> listed;
    for (std::int32_t k = 1; k <= environmentalflows->count; ++k) {
        const Tenvironmentalflow& f = environmentalflows->items[k - 1];
        listed.insert(flowkey(f.name, f.compartment, 0, 0));
    }
    for (const Row& row : rows) {
        const std::int32_t compartment = findorhyphen(compartments, row.compartment);
        const std::int32_t unit = findorhyphen(units, row.unit);
        if (!listed.insert(flowkey(row.name, compartment, 0, 0)).second) continue;
        Tenvironmentalflows& list = *environmentalflows;
        if (list.count == list.capacity) list.growcapacity();
        list.insertitem(list.count + 1);
        Tenvironmentalflow& flow = list.items[list.count - 1];
        flow.name = row.name;
        flow.sourceid.kind = 1;
        flow.sourceid.number = row.number;
        flow.compartment = compartment;
        flow.unit = unit;
        flow.region = 1;
    }
    if (ReadingProgress* reading = run.reading()) {
        reading->updatecount(CountLabel::compartments);
        reading->updatecount(CountLabel::units);
        reading->updatecount(CountLabel::environmentalflows);
    }
    environmentalflows->invalidatecalculation();
}

EcospoldFileSummary summariseecospoldtext(std::string_view text)
{
    XmlPullReader reader(text);
    return summarise(reader);
}

EcospoldFileSummary summariseecospoldfile(const std::string& filename)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(filename, error);
    if (error || size > ecospoldmaxbytes) return {};
    auto file = std::make_shared<TextFileStream>();
    if (!file->open(filename)) return {};
    XmlPullReader reader([file](char* into, std::size_t n) { return file->read(into, n); });
    return summarise(reader);
}

std::vector<std::string> ecospoldscancells(const std::string& filename)
{
    const EcospoldFileSummary s = summariseecospoldfile(filename);
    return {s.count, s.ids, s.names, s.categories, s.subcategories, s.locations, s.type, s.infrastructure};
}
