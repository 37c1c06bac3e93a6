// model/metainfo.h: the meta-information an economic flow, environmental flow, process or
// impact category may carry, in EcoSpold 1 (format code 1) or ILCD as the ELCD database
// publishes it (format code 2), with the helpers that create, fill, take back and convert it.
// Field names are the element and attribute names of the two formats.
//
// The records are plain values: they copy deeply and free what they own. The helpers take
// what they need of an item as a plain set of fields (names of list items already resolved),
// so that the item lists only look names up and call `findoradd` on what comes back.
//
// Records live in memory only; the project file does not hold them. Any text of any record
// may hold line breaks (imports keep them); where a take copies one into an item (a
// process's description), the project file keeps its lines through `encodefiletext`
// (model/projectformat.h).
#pragma once

#include "numerics/numvector.h"
#include "toolkit/griddata.h"   // Guid

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Format codes of an item's meta-information.
inline constexpr std::uint8_t metaformat_none = 0;
inline constexpr std::uint8_t metaformat_ecospold = 1;
inline constexpr std::uint8_t metaformat_elcd = 2;

// --- source ids

// Where a flow or process came from: kind 0 none, 1 EcoSpold (the number counts), 2 ELCD (the
// UUID counts).
struct Tsourceid {
    std::uint8_t kind = 0;
    std::int32_t number = 0;   // 0 = none
    Guid uuid{};               // null = none
};

// The number when it is not 0; else "-" for the null GUID; else the GUID text without braces.
std::string sourceidtext(const Tsourceid& id);
// Kind 1 with equal numbers, or kind 2 with equal GUIDs; kind 0 never matches.
bool samesourceid(const Tsourceid& a, const Tsourceid& b);

// --- ILCD references

// A reference from one ILCD data set to another. `uri` is relative to the referring data
// set (it usually begins "../"); model/ilcdreference.h reads, resolves and opens it.
struct Treference2 {
    std::string uri;
    std::string type;
    std::string version;
    std::string subReference;
    std::string shortDescription;
    std::string lang;      // xml:lang of the short description
    Guid refObjectId{};    // null: no reference
};

// Empties the uri and nulls refObjectId; the other fields stay.
void resetreference(Treference2& reference);

// --- EcoSpold records

struct TDatasetInformation {
    // 0 system non-terminated, 1 unit process, 2 system terminated, 3 elementary flow,
    // 4 impact category, 5 multioutput process
    std::uint8_t type = 0;
    std::uint8_t energyValues = 0;   // 0 undefined, 1 net values, 2 gross values
    std::uint8_t impactAssessmentResult = 0;
    std::string timestamp;
    std::string version;
    std::string internalVersion;
    std::string languageCode = "en";
    std::string localLanguageCode = "de";
};

struct Tsource1 {
    std::int32_t number = 0;
    std::int32_t sourceType = 0;
    std::int32_t year = 0;
    std::string firstAuthor;
    std::string additionalAuthors;
    std::string title;
    std::string pageNumbers;
    std::string nameOfEditors;
    std::string titleOfAnthology;
    std::string placeOfPublications;
    std::string publisher;
    std::string journal;
    std::string volumeNo;
    std::string issueNo;
    std::string text;
};

struct TPerson1 {
    std::int32_t number = 0;
    std::string name;
    std::string address;
    std::string telephone;
    std::string telefax;
    std::string email;
    std::string companyCode;
    std::string countryCode;
};

// A text vector that copies element by element, so that the records holding one copy as
// values. Starts empty and growing, as a new text vector does.
class SynonymVector : public Tstrvector {
public:
    SynonymVector();
    SynonymVector(const SynonymVector& other);
    SynonymVector& operator=(const SynonymVector& other);
    SynonymVector(SynonymVector&&) noexcept = default;
    SynonymVector& operator=(SynonymVector&&) noexcept = default;
    ~SynonymVector() = default;
};

struct TFlowMetaInformation1 {
    std::int32_t number = 0;
    std::uint8_t datasetRelatesToProduct = 0;
    std::string category;
    std::string subCategory;
    std::string localCategory;
    std::string localSubCategory;
    std::string CASNumber;
    std::string name;
    std::string location;   // region name
    std::string unit;       // unit name
    std::string formula;
    std::string referenceToSource;
    std::string pageNumbers;
    std::string localName;
    std::string infrastructureProcess = "false";   // a boolean as text
    TDatasetInformation datasetinformation;
};

// What the EcoSpold data sets of a process and of an impact category both describe.
struct EcoSpoldDescription1 {
    std::string name;
    std::string localName;
    std::uint8_t datasetRelatesToProduct = 0;
    std::uint8_t dataValidForEntirePeriod = 0;
    std::uint8_t copyright = 0;
    std::string unit;
    std::string category;   // a process's stage name when filled from the process
    std::string subCategory;
    std::string localCategory;
    std::string localSubCategory;
    std::string generalComment;   // the item's description when filled
    std::string location;         // region name
    std::string geographyText;
    std::string timePeriodText;
    std::string startYear;
    std::string endYear;
    std::string percent;   // representativeness
    std::string productionVolume;
    std::string samplingProcedure;
    std::string extrapolations;
    std::string uncertaintyAdjustments;
    std::string proofReadingDetails;
    std::string proofReadingValidator;
    std::string accessRestrictedTo;
    std::string pageNumbers;
    float amount = 1.0F;
    std::int32_t number = 0;   // EcoSpold data-set number
    std::int32_t dataEntryByPerson = 0;   // person number
    std::int32_t qualityNetwork = 0;
    std::int32_t dataGeneratorPerson = 0;   // person number of dataGeneratorAndPublication
    std::int32_t dataPublishedIn = 0;
    std::int32_t referenceToPublishedSource = 0;   // source number
    SynonymVector synonyms;   // one synonym per element
    std::vector<Tsource1> sources;
    std::vector<TPerson1> persons;
    TDatasetInformation datasetinformation;
};

// Data-set type 1 or 5.
struct TProcessMetaInformation1 : EcoSpoldDescription1 {
    TProcessMetaInformation1() { datasetRelatesToProduct = 1; }
    std::uint8_t infrastructureProcess = 0;
    std::uint8_t infrastructureIncluded = 0;
    std::string includedProcesses;
    std::string formula;
    std::string CASNumber;
    std::string statisticalClassification;
    std::string technologyText;
};

// Data-set type 4. The category's helpers leave the fields past `uncertaintyAdjustments`
// at their defaults.
struct TCategoryMetaInformation1 : EcoSpoldDescription1 {};

// --- ILCD records

struct Tstatisticalclassification {
    std::string classification;
    std::vector<Treference2> referenceToSource;
};

// Used only by the ILCD flow editor.
struct Tcompletenessavailabilityimpactfactors {
    std::string type;
    std::string value;
};

struct Tflowproperty {
    Treference2 referenceToFlowPropertyDataSet;
    std::string dataSetInternalID;
    std::string meanValue;
    std::string minimumValue;
    std::string maximumValue;
    std::string uncertaintyDistributionType;
    std::string relativeStandardDeviation95In;
    std::string dataDerivationTypeStatus;
};

struct TFlowMetaInformation2 {
    Guid UUID{};
    std::string baseName;
    std::string treatmentStandardsRoutes;
    std::string mixTypeAndLocation;
    std::string flowProperties;
    std::string synonyms;
    std::string category0;   // the first "common:category" (level 0)
    std::string category1;   // the second (level 1)
    std::string CASNumber;
    std::string sumFormula;
    std::string generalComment;
    std::vector<Tstatisticalclassification> statisticalClassification;
    std::string referenceToReferenceFlowProperty;
    std::string locationOfSupply;
    std::string typeOfDataSet;   // "Elementary flow", "Product flow" or "Waste flow"
    std::vector<Treference2> referenceToSupportedImpactAssessmentMethods;
    std::string dateAndTimeCompleted;
    std::string dataSetVersion;
    std::string permanentDataSetURI;
    std::string copyright;
    std::string accessRestriction;
    Treference2 referenceToDataSetFormat;
    Treference2 referenceToPersonOrEntityEnteringTheData;
    Treference2 referenceToOwnershipOfData;
    std::vector<Tflowproperty> flowPropertiesList;
};

struct TProcessMetaInformation2 {
    Guid UUID{};
    // dataSetInformation
    std::string baseName;
    std::string mixTypeAndLocation;
    std::string synonyms;
    std::string category0;
    std::string category1;
    std::string statisticalClassificationCode;
    std::string generalComment;
    // quantitativeReference, time, geography, technology
    std::string quantitativeReferenceType;   // the "type" attribute
    std::string referenceToReferenceFlow;
    std::string referenceYear;
    std::string dataSetValidUntil;
    std::string timeRepresentativityDescription;
    std::string location;   // attribute of locationOfOperationSupplyOrProduction
    std::string descriptionOfRestrictions;
    std::string technologyDescriptionAndIncludedProcessesAndLCIResults;
    std::string technologicalApplicability;
    // modellingAndValidation
    std::string typeOfDataSet;
    std::string LCIMethodPrinciple;
    std::string deviationFromLCIMethodPrinciple;
    std::string allocationOrSystemExpansionPrinciples;
    std::string deviationsFromAllocationOrSystemExpansionPrinciplesExplanations;
    std::string modellingConstants;
    std::string deviationFromModellingConstants;
    std::string dataCompletenessPrinciples;
    std::string deviationFromDataCompletenessPrinciples;
    std::string dataSelectionAndCombinationPrinciples;
    std::string deviationFromDataSelectionAndCombinationPrinciples;
    std::string dataTreatmentAndExtrapolationsPrinciples;
    std::string deviationFromDataTreatmentAndExtrapolationsPrinciples;
    std::string samplingProcedure;
    std::string useAdviceForDataSet;
    std::string approvalOfOverallConformity;
    std::string nomenclatureAndHierarchyConformity;
    std::string methodologicalConformity;
    std::string reviewConformity;
    std::string documentationConformity;
    // administrativeInformation
    std::string intendedApplication;
    std::string dateAndTimeCompleted;
    std::string dataSetVersion;
    std::string permanentDataSetURI;
    std::string workflowAndPublicationStatus;
    std::string copyright;
    std::string accessRestrictions;
    // references
    Treference2 referenceToSource;   // of the statistical classification
    Treference2 referenceToLCIMethodAndAllocationPrinciplesAndModellingConstantsDetails;
    Treference2 referenceToConformitySystem;
    Treference2 referenceToCommissioner;
    Treference2 referenceToPersonOrEntityGeneratingTheDataSet;
    Treference2 referenceToDataSetFormat;
    Treference2 referenceToOriginOfDataSet;
    Treference2 referenceToPersonOrEntityEnteringTheData;
    Treference2 dataSetUseApproval;
    Treference2 referenceToPublication;
    Treference2 referenceToOwnershipOfDataSet;
    std::vector<Treference2> referenceToTechnologyFlowDiagrammOrPicture;
    std::vector<Treference2> referenceToDataSource;
};

// --- the record an item owns

// An item's record of one format: absent until created, freed with the item, and copied
// whole when the item is copied (the item manager's copy gets records of its own).
template <class T>
class MetaRecord {
public:
    MetaRecord() = default;
    MetaRecord(const MetaRecord& other) : m_record(other ? std::make_unique<T>(*other) : nullptr) {}
    MetaRecord& operator=(const MetaRecord& other)
    {
        if (this != &other) m_record = other ? std::make_unique<T>(*other) : nullptr;
        return *this;
    }
    MetaRecord(MetaRecord&&) noexcept = default;
    MetaRecord& operator=(MetaRecord&&) noexcept = default;
    ~MetaRecord() = default;

    // Replaces any record held before.
    T& create(T record)
    {
        m_record = std::make_unique<T>(std::move(record));
        return *m_record;
    }
    void dispose() noexcept { m_record.reset(); }

    explicit operator bool() const noexcept { return m_record != nullptr; }
    T* get() const noexcept { return m_record.get(); }
    T& operator*() const { return *m_record; }
    T* operator->() const noexcept { return m_record.get(); }

private:
    std::unique_ptr<T> m_record;
};

// --- new records (newmetainformation of the lists)

// `economic`: an economic flow (relates to product, data-set type 1) rather than an
// environmental one (type 3).
TFlowMetaInformation1 newflowmetainformation1(bool economic);
// A new UUID; every text and array empty, the references reset.
TFlowMetaInformation2 newflowmetainformation2();
// Data-set type 1 (unit process) below two functional flows, else 5 (multioutput process).
TProcessMetaInformation1 newprocessmetainformation1(std::uint32_t functionalflows);
TProcessMetaInformation2 newprocessmetainformation2();
TCategoryMetaInformation1 newcategorymetainformation1();

// --- fill and take (fillmetainformation and takemetainformation of the lists)

// What the records hold of a flow, with its class, compartment, region and unit as names.
struct FlowFields {
    std::int32_t item = 0;   // item number: the EcoSpold number when the source id has none
    bool economic = true;
    std::uint8_t kind = 0;   // economic flows: 0 good, 1 waste
    std::string name;
    std::string code;
    std::string categoryname;   // class (economic) or compartment (environmental)
    std::string regionname;
    std::string unitname;
    bool infra = false;   // economic flows only
    Tsourceid sourceid;
};

void fillflowmetainformation1(TFlowMetaInformation1& record, const FlowFields& flow);
// A null UUID is replaced by a new one; an existing UUID stays.
void fillflowmetainformation2(TFlowMetaInformation2& record, const FlowFields& flow);
// Source id kind 1 with the record's number (the UUID stays), name, code (from CASNumber),
// category, region and unit names, and for economic flows the infrastructure flag. An
// `infrastructureProcess` that is not "TRUE" or "FALSE" in some letter case raises
// EConvertError before anything changes. `item`, `economic` and `kind` are not touched.
void takeflowmetainformation1(const TFlowMetaInformation1& record, FlowFields& flow);

// What the records hold of a process, with its stage and region as names.
struct ProcessFields {
    std::int32_t item = 0;
    std::string name;
    std::string code;
    std::string description;
    std::string date;
    std::string stagename;
    std::string regionname;
    Tsourceid sourceid;
    std::uint32_t functionalflows = 0;   // decides the EcoSpold data-set type
};

// Mode 0 of the process fill: only the fields the process supplies change.
void fillprocessmetainformation1(TProcessMetaInformation1& record, const ProcessFields& process);
void fillprocessmetainformation2(TProcessMetaInformation2& record, const ProcessFields& process);
// Modes 1 and 2 of the process fill, when the user switches format: the name goes across.
void copyprocessname(const TProcessMetaInformation1& from, TProcessMetaInformation2& to);
void copyprocessname(const TProcessMetaInformation2& from, TProcessMetaInformation1& to);
// The code is not taken back. EcoSpold also sets source id kind 1 with the record's number.
void takeprocessmetainformation1(const TProcessMetaInformation1& record, ProcessFields& process);
void takeprocessmetainformation2(const TProcessMetaInformation2& record, ProcessFields& process);

// What the record holds of an impact category, with its unit and region as names.
struct CategoryFields {
    std::int32_t item = 0;
    std::int32_t number = 0;   // the category's own EcoSpold number; 0 = none
    std::string name;
    std::string description;
    std::string date;
    std::string unitname;
    std::string regionname;
};

// Rewrites the whole record from the category: what the category does not supply is
// emptied or zeroed.
void fillcategorymetainformation1(TCategoryMetaInformation1& record, const CategoryFields& category);

// --- small routines

// Two to seven digits, "-", two digits, "-", one digit: the usual form and EcoSpold's padded
// one (the check digit is not verified).
bool iscasnumber(std::string_view text);

// Today's local date as yyyy-mm-dd (the date of every new item).
std::string todaytext();
// The current local date and time as yyyy-mm-ddThh:mm:ss.
std::string isodatetime();

enum class UncertaintyDirection : std::uint8_t { toecospold, fromecospold };

// Converts a distribution between the system's codes (0 none, 1 normal, 2 uniform,
// 3 triangular, 4 lognormal; one parameter: standard deviation, width centred on the value,
// or standard deviation of the logarithm) and EcoSpold's uncertainty types (0 undefined,
// 1 lognormal, 2 normal, 3 triangular, 4 uniform; standardDeviation95, or minimum in
// `value` and maximum in `parameter`). Works in single precision. A lognormal from EcoSpold
// whose standardDeviation95 is not greater than 0 has no logarithm: EInvalidArgument,
// nothing changed.
void convertuncertainty(UncertaintyDirection direction, std::int32_t& kind, float& parameter,
                        float& value);

// "-" for kind 0, "N(p)", "U(p)", "T(p)", "L(p)" for kinds 1-4 with p as numtostr writes it,
// empty for any other kind.
std::string distributiontext(std::int32_t kind, float parameter);
