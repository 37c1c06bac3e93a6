/*
 * Moves data between an item's plain field set and its EcoSpold or ILCD record. A new... function
 * makes a record with its data-set type or a fresh UUID, a fill... function writes the item's
 * fields over it, and a take... function copies the record's fields back into the field set. Fills
 * and takes work on names only, so turning a name back into a list item is left to the caller. The
 * functions keep no state between calls, and each changes only the objects passed to it. Small
 * routines for CAS numbers, dates and uncertainty distributions complete the set; the EcoSpold
 * flow and process fills use the CAS test to place an item's code.
 */
#include "model/metainfo.h"

#include "numerics/errors.h"
#include "toolkit/numtext.h"

#include <cmath>
#include <ctime>

// --- source ids and references

std::string sourceidtext(const Tsourceid& id)
{
    // The kind is not looked at: a number other than 0 wins even when a UUID is also set.
    if (id.number != 0) return std::to_string(id.number);
    if (isnullguid(id.uuid)) return "-";
    return guidtostr(id.uuid);
}

bool samesourceid(const Tsourceid& a, const Tsourceid& b)
{
    // Ids of different kinds never match, whatever number or UUID they have in common.
    if (a.kind != b.kind) return false;
    if (a.kind == 1) return a.number == b.number;
    if (a.kind == 2) return a.uuid == b.uuid;
    return false;
}

void resetreference(Treference2& reference)
{
    reference.uri.clear();
    reference.refObjectId = nullguid();
}

// --- the synonym vector

SynonymVector::SynonymVector() : Tstrvector(Tstrvector::createempty()) {}

SynonymVector::SynonymVector(const SynonymVector& other) : Tstrvector(other.capacity)
{
    // Growth setting and default element are copied before the elements go in. Elements count from
    // 1, so the loop includes `length` itself.
    autogrow = other.autogrow;
    defaultelement = other.defaultelement;
    for (std::uint32_t i = 1; i <= other.length; ++i) setelement(i, other.getelement(i));
}

SynonymVector& SynonymVector::operator=(const SynonymVector& other)
{
    if (this != &other) {
        // The copy is completed before anything is moved in, so an exception while copying leaves
        // this vector with its old contents.
        SynonymVector copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// --- new records

namespace {

TDatasetInformation newdatasetinformation(std::uint8_t type)
{
    TDatasetInformation info;
    info.type = type;
    return info;
}

// 0 or 1 functional flows give type 1; 2 or more give type 5.
std::uint8_t processdatasettype(std::uint32_t functionalflows) { return functionalflows < 2 ? 1 : 5; }

// EcoSpold keeps a code of CAS shape as the CAS number and anything else as the formula.
template <class Record>
void fillcode(Record& record, const std::string& code)
{
    // "124-38-9" goes to CASNumber, "CO2" to formula. An empty code has no CAS shape and counts as
    // a formula.
    if (iscasnumber(code)) {
        record.CASNumber = code;
        record.formula.clear();
    } else {
        record.formula = code;
    }
}

// Without a source number the item number stands in: source number 0 and item 12 give 12.
std::int32_t ecospoldnumber(const Tsourceid& id, std::int32_t item) { return id.number != 0 ? id.number : item; }

}  // namespace

TFlowMetaInformation1 newflowmetainformation1(bool economic)
{
    TFlowMetaInformation1 record;
    record.datasetRelatesToProduct = economic ? 1 : 0;
    record.datasetinformation = newdatasetinformation(economic ? 1 : 3);
    return record;
}

TFlowMetaInformation2 newflowmetainformation2()
{
    TFlowMetaInformation2 record;
    record.UUID = newguid();
    return record;
}

TProcessMetaInformation1 newprocessmetainformation1(std::uint32_t functionalflows)
{
    TProcessMetaInformation1 record;
    record.datasetinformation = newdatasetinformation(processdatasettype(functionalflows));
    return record;
}

TProcessMetaInformation2 newprocessmetainformation2()
{
    TProcessMetaInformation2 record;
    record.UUID = newguid();
    return record;
}

TCategoryMetaInformation1 newcategorymetainformation1()
{
    TCategoryMetaInformation1 record;
    record.datasetinformation = newdatasetinformation(4);
    return record;
}

// --- flows

void fillflowmetainformation1(TFlowMetaInformation1& record, const FlowFields& flow)
{
    record.number = ecospoldnumber(flow.sourceid, flow.item);
    record.datasetRelatesToProduct = flow.economic ? 1 : 0;
    record.category = flow.categoryname;
    record.subCategory.clear();
    record.localCategory.clear();
    record.localSubCategory.clear();
    fillcode(record, flow.code);
    record.name = flow.name;
    record.location = flow.regionname;
    record.unit = flow.unitname;
    record.referenceToSource.clear();
    record.pageNumbers.clear();
    record.localName.clear();
    // An environmental flow always gets "false", whatever its `infra` holds.
    record.infrastructureProcess = flow.economic ? booleantostr(flow.infra) : "false";
    TDatasetInformation& info = record.datasetinformation;
    info.impactAssessmentResult = 0;
    info.timestamp.clear();
    info.version.clear();
    info.internalVersion.clear();
    info.languageCode = "en";
    info.localLanguageCode = "de";
    info.type = 3;
}

void fillflowmetainformation2(TFlowMetaInformation2& record, const FlowFields& flow)
{
    if (isnullguid(record.UUID)) record.UUID = newguid();
    record.baseName = flow.name;
    record.treatmentStandardsRoutes.clear();
    record.mixTypeAndLocation.clear();
    record.flowProperties.clear();
    record.synonyms.clear();
    record.category0 = flow.categoryname;
    record.category1.clear();
    record.CASNumber = flow.code;
    record.sumFormula.clear();
    record.generalComment.clear();
    record.referenceToReferenceFlowProperty.clear();
    record.dateAndTimeCompleted.clear();
    record.dataSetVersion.clear();
    record.permanentDataSetURI.clear();
    record.copyright.clear();
    record.accessRestriction.clear();
    record.locationOfSupply = flow.regionname;
    // `kind` counts only for economic flows: 0 gives "Product flow", any other value "Waste flow".
    record.typeOfDataSet = !flow.economic ? "Elementary flow" : flow.kind == 0 ? "Product flow" : "Waste flow";
    record.statisticalClassification.clear();
    record.referenceToSupportedImpactAssessmentMethods.clear();
    record.flowPropertiesList.clear();
    // Only the uri and the object id of these three go; their type, version and description texts
    // survive the fill.
    resetreference(record.referenceToDataSetFormat);
    resetreference(record.referenceToPersonOrEntityEnteringTheData);
    resetreference(record.referenceToOwnershipOfData);
}

void takeflowmetainformation1(const TFlowMetaInformation1& record, FlowFields& flow)
{
    // The one conversion that can fail comes first, so a failure leaves the flow as it was.
    const bool infra = flow.economic ? strtoboolean(record.infrastructureProcess) : flow.infra;
    flow.sourceid.kind = 1;
    // The number may be one the fill took from the item: item 12 without a source number is filled
    // as 12, and taking that record back makes 12 its EcoSpold source number.
    flow.sourceid.number = record.number;
    flow.categoryname = record.category;
    flow.code = record.CASNumber;
    flow.name = record.name;
    flow.regionname = record.location;
    flow.unitname = record.unit;
    flow.infra = infra;
}

// --- processes

void fillprocessmetainformation1(TProcessMetaInformation1& record, const ProcessFields& process)
{
    record.number = ecospoldnumber(process.sourceid, process.item);
    record.name = process.name;
    record.category = process.stagename;
    fillcode(record, process.code);
    record.generalComment = process.description;
    record.location = process.regionname;
    record.datasetinformation.timestamp = process.date;
    // Worked out again on every fill, because the number of functional flows may have changed
    // since the record was created.
    record.datasetinformation.type = processdatasettype(process.functionalflows);
}

void fillprocessmetainformation2(TProcessMetaInformation2& record, const ProcessFields& process)
{
    // Unlike the flow fill, this one does not touch the UUID, so the record must already have it
    // from newprocessmetainformation2.
    record.baseName = process.name;
    record.category0 = process.stagename;
    record.statisticalClassificationCode = process.code;
    record.generalComment = process.description;
    record.location = process.regionname;
    record.dateAndTimeCompleted = process.date;
}

void copyprocessname(const TProcessMetaInformation1& from, TProcessMetaInformation2& to) { to.baseName = from.name; }

void copyprocessname(const TProcessMetaInformation2& from, TProcessMetaInformation1& to) { to.name = from.baseName; }

void takeprocessmetainformation1(const TProcessMetaInformation1& record, ProcessFields& process)
{
    process.sourceid.kind = 1;
    process.sourceid.number = record.number;
    process.name = record.name;
    process.stagename = record.category;
    process.description = record.generalComment;
    process.regionname = record.location;
    process.date = record.datasetinformation.timestamp;
}

void takeprocessmetainformation2(const TProcessMetaInformation2& record, ProcessFields& process)
{
    process.name = record.baseName;
    process.stagename = record.category0;
    process.description = record.generalComment;
    process.regionname = record.location;
    process.date = record.dateAndTimeCompleted;
}

// --- categories

void fillcategorymetainformation1(TCategoryMetaInformation1& record, const CategoryFields& category)
{
    // The fill sets every field, most of them back to their defaults: start from those.
    TCategoryMetaInformation1 filled = newcategorymetainformation1();
    filled.number = category.number != 0 ? category.number : category.item;
    filled.name = category.name;
    filled.unit = category.unitname;
    filled.generalComment = category.description;
    filled.location = category.regionname;
    filled.datasetinformation.timestamp = category.date;
    // Assigned in one move at the end, so a failure while building leaves the old record whole.
    // Sources, persons and synonyms held before are dropped here.
    record = std::move(filled);
}

// --- small routines

bool iscasnumber(std::string_view text)
{
    // Registry numbers are written without leading zeros ("124-38-9"); EcoSpold files pad the
    // first part to six digits ("000124-38-9"). Both are CAS numbers.
    const std::size_t first = text.find('-');
    // After the first part come exactly five characters: hyphen, two digits, hyphen, check digit.
    // For "124-38-9" `first` is 3, the size 8 and the second hyphen at index 6. The order matters:
    // text without a hyphen makes `first` npos, which the test against 7 rejects before anything
    // is added to it, and the size test keeps `first + 3` inside the text.
    if (first < 2 || first > 7 || text.size() != first + 5 || text[first + 3] != '-') return false;
    // Every position but the two hyphens must be an ASCII digit, so a further hyphen fails as
    // well.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != first && i != first + 3 && (text[i] < '0' || text[i] > '9')) return false;
    return true;
}

namespace {
std::string formattime(const char* pattern)
{
    // localtime_r fills the caller's own struct, where localtime would share a static one between
    // threads. strftime returns 0 when the result does not fit, which would give an empty text;
    // the longer pattern used here needs 19 characters for a four-digit year.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, n);
}
}  // namespace

// The year first and in full: the one date form every user reads alike.
std::string todaytext() { return formattime("%Y-%m-%d"); }

std::string isodatetime() { return formattime("%Y-%m-%dT%H:%M:%S"); }

// The two directions mirror each other: system codes 1, 2, 3, 4 become EcoSpold types 2, 4, 3, 1,
// and the reverse. `kind`, `parameter` and `value` are changed in place, so a second call in the
// same direction would convert again. Kind 0 and unknown kinds pass through unchanged.
void convertuncertainty(UncertaintyDirection direction, std::int32_t& kind, float& parameter, float& value)
{
    if (direction == UncertaintyDirection::toecospold) {
        switch (kind) {
        case 1:   // normal: the 95% standard deviation
            kind = 2;
            // About 95% of a normal distribution lies within two standard deviations: 0.5 becomes
            // 1.
            parameter = 2.0F * parameter;
            break;
        case 2:   // uniform and triangular: minimum and maximum around the value
        case 3: {
            kind = kind == 2 ? 4 : 3;
            // Kept aside because `value` is overwritten with the minimum before the maximum is
            // worked out. Value 10 with width 4 becomes minimum 8 and maximum 12.
            const float centre = value;
            value = centre - parameter / 2.0F;
            parameter = centre + parameter / 2.0F;
            break;
        }
        case 4:   // lognormal: the geometric 95% standard deviation
            kind = 1;
            // `value` stays as it is. A logarithmic deviation of 0.5 becomes exp(1), about 2.718,
            // and the other direction takes ln(2.718) / 2 back to 0.5.
            parameter = std::exp(2.0F * parameter);
            break;
        default:
            break;
        }
        return;
    }
    switch (kind) {
    case 1:
        // Written as a negated comparison so that NaN is refused too. It stands before the
        // assignments, so the caller's three variables are intact when it throws.
        if (!(parameter > 0.0F))
            throw EInvalidArgument("Lognormal uncertainty needs a standardDeviation95 greater than 0, not "
                                   + numtostrfull(parameter));
        kind = 4;
        parameter = std::log(parameter) / 2.0F;
        break;
    case 2:
        kind = 1;
        parameter = parameter / 2.0F;
        break;
    case 3:
    case 4: {
        kind = kind == 4 ? 2 : 3;
        // From the decimals the bounds stand for: 1 to 1.1 is a width of 0.1, where the singles'
        // difference is 0.10000002.
        const long double minimum = decimalvalue(value);
        const long double maximum = decimalvalue(parameter);
        // Both bounds are read before either variable is overwritten. Minimum 8 and maximum 12
        // give value 10 and width 4; for a triangular distribution too, the value becomes the
        // midpoint of the bounds.
        value = static_cast<float>((minimum + maximum) / 2);
        parameter = static_cast<float>(maximum - minimum);
        break;
    }
    default:
        break;
    }
}

std::string distributiontext(std::int32_t kind, float parameter)
{
    static constexpr const char* prefixes[] = {"N(", "U(", "T(", "L("};
    if (kind == 0) return "-";
    // Keeps the index `kind - 1` within the four prefixes. The kinds are the system's codes, so an
    // EcoSpold type must go through convertuncertainty first: its type 1 is lognormal, but would
    // show here as "N(".
    if (kind < 1 || kind > 4) return {};
    return prefixes[kind - 1] + numtostr(parameter) + ")";
}
