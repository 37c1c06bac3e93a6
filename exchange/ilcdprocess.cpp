// The ILCD process data set: one process with its record, its meta-information and its
// exchanges, each on the flow it names; a flow listed twice asks the double-entry question.
#include "exchange/detail/ilcdstate.h"
#include "exchange/detail/importhelpers.h"
#include "exchange/importrun.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace ilcd {

namespace {

// One exchange as the file gives it, converted.
struct ProcessExchange {
    Treference2 flow;
    float value = 0;      // the amount for calculation, signed: an input is negative
    std::int32_t distr = 0;   // the distribution, as the program holds it (0 none)
    float parameter = 0;      // its parameter in the file's unit
    std::string named;    // its dataSetInternalID, else "number " and its place in the list
};

constexpr const char* unheld_tally =
    "Exchanges whose uncertainty the program can not hold, entered without a distribution";
constexpr const char* moved_range_tally =
    "Uniform and triangular ranges not centred on the amount, kept as the range of the same width centred on it, "
    "which the runs draw from";
constexpr const char* no_spread_tally = "Lognormal exchanges without spread, entered without a distribution";
constexpr const char* unresolved_tally =
    "Exchanges with a variable whose resulting amount is not given and whose variable is not found, entered with "
    "their mean amount";
constexpr const char* summed_uncertainty_tally =
    "Exchanges added to another of the same flow, their sum entered without a distribution";

// What the reading of a data set tells in the report, once the data set is imported: a line's
// text and the case it names (empty: counted only).
using Told = std::vector<std::pair<const char*, std::string>>;

// The mean values of the data set's variables, by name.
std::unordered_map<std::string, float> variables(const XmlElement& root)
{
    std::unordered_map<std::string, float> values;
    const XmlElement* relations = find(&root, {processinformation, "mathematicalRelations"});
    for (const XmlElement* v : children(relations, "variableParameter"))
        if (const std::optional<float> mean = parse_num(trimmedtext(child(v, "meanValue")), '.'))
            values.try_emplace(attribute(v, "name"), *mean);
    return values;
}

// The distribution of an exchange as the program holds it, of its amount `value` (unsigned, the
// mean amount times the variable, `scale`): a lognormal by its squared geometric standard
// deviation, a normal by its 95 % range in percent of the amount (twice the standard
// deviation), a uniform or triangular one by its width about the amount. A range not centred on
// the amount, and a distribution the program has no kind for, are named in the report.
void readuncertainty(Told& told, const XmlElement& e, float value, double scale, const std::string& where,
                     ProcessExchange& x)
{
    const std::string type = asciilowercase(trimmedtext(child(&e, "uncertaintyDistributionType")));
    if (type.empty() || type == "undefined") return;
    const std::string spread = trimmedtext(child(&e, "relativeStandardDeviation95In"));
    const std::optional<float> relative = parse_num(spread, '.');
    const auto unheld = [&](const std::string& why) { told.emplace_back(unheld_tally, where + ": " + why); };
    if (type == "log-normal" || type == "lognormal") {
        if (!relative) return unheld("log-normal without a squared geometric standard deviation");
        if (*relative <= 1) {
            told.emplace_back(no_spread_tally, std::string());
            return;
        }
        x.distr = 4;
        x.parameter = std::log(*relative) / 2.0F;
        return;
    }
    if (type == "normal") {
        if (!relative || *relative < 0) return unheld("normal without its 95 % range");
        x.distr = 1;
        x.parameter = static_cast<float>(std::abs(value) * *relative / 200.0);
        return;
    }
    if (type == "uniform" || type == "triangular") {
        const std::optional<float> low = parse_num(trimmedtext(child(&e, "minimumAmount")), '.');
        const std::optional<float> high = parse_num(trimmedtext(child(&e, "maximumAmount")), '.');
        if (!low || !high || *high < *low) return unheld(type + " without its minimum and maximum");
        const double from = *low * scale;
        const double to = *high * scale;
        x.distr = type == "uniform" ? 2 : 3;
        x.parameter = static_cast<float>(std::abs(to - from));
        // The program's range lies centred on the amount, which is a triangle's most likely value.
        const double middle = (from + to) / 2;
        if (std::abs(middle - value) > 1e-4 * std::abs(to - from) + 1e-6 * std::abs(value)) {
            const auto number = [](double v) { return format_general(v, 4, '.'); };
            told.emplace_back(moved_range_tally, where + ": file " + number(from) + " to " + number(to) + ", drawn " +
                                                   number(value - x.parameter / 2.0) + " to " +
                                                   number(value + x.parameter / 2.0));
        }
        return;
    }
    unheld("distribution \"" + trimmedtext(child(&e, "uncertaintyDistributionType")) + "\"");
}

// Values of the remembered double-entry choice; 0 asks.
namespace doubleentry {
inline constexpr int ask = 0;
inline constexpr int existing = 1;
inline constexpr int imported = 2;
inline constexpr int total = 3;
}  // namespace doubleentry

// A repeated reference: each one with a "type" joins the list; the first without one ends it.
std::vector<Treference2> referencelist(const XmlElement* parent, std::string_view names)
{
    std::vector<Treference2> list;
    for (const XmlElement* e : children(parent, names)) {
        Treference2 reference = readreference(e);
        if (reference.type.empty()) break;
        list.push_back(std::move(reference));
    }
    return list;
}

void fillprocessmeta(const XmlElement& root, const Guid& uuid, TProcessMetaInformation2& m)
{
    const XmlElement* information = child(&root, processinformation);
    const XmlElement* dsi = child(information, "dataSetInformation");
    m.UUID = uuid;
    m.baseName = text(find(dsi, {"name", "baseName"}));
    m.mixTypeAndLocation = text(find(dsi, {"name", "mixTypeAndLocation|mixAndLocationTypes"}));
    m.synonyms = text(child(dsi, "synonyms"));
    std::tie(m.category0, m.category1) = categories(dsi);
    const XmlElement* classification = child(dsi, "statisticalClassificationCode");
    m.statisticalClassificationCode = attribute(classification, "statisticalClassificationCode");
    m.referenceToSource = readreference(child(classification, "referenceToSource"));
    m.generalComment = text(child(dsi, "generalComment"));

    const XmlElement* reference = child(information, "quantitativeReference");
    m.quantitativeReferenceType = attribute(reference, "type");
    m.referenceToReferenceFlow = text(child(reference, "referenceToReferenceFlow"));
    const XmlElement* time = child(information, "time");
    m.referenceYear = text(child(time, "referenceYear"));
    m.dataSetValidUntil = text(child(time, "dataSetValidUntil"));
    m.timeRepresentativityDescription = text(child(time, "timeRepresentativityDescription|timeRepresentativenessDescription"));
    const XmlElement* location = find(information, {"geography", "locationOfOperationSupplyOrProduction"});
    m.location = attribute(location, "location");
    m.descriptionOfRestrictions = text(child(location, "descriptionOfRestrictions"));
    const XmlElement* technology = child(information, "technology");
    m.technologyDescriptionAndIncludedProcessesAndLCIResults =
        text(child(technology, "technologyDescriptionAndIncludedProcessesAndLCIResults|technologyDescriptionAndIncludedProcesses"));
    m.technologicalApplicability = text(child(technology, "technologicalApplicability"));
    m.referenceToTechnologyFlowDiagrammOrPicture = referencelist(technology, "referenceToTechnologyFlowDiagrammOrPicture");

    const XmlElement* modelling = child(&root, "modellingAndValidation");
    const XmlElement* method = child(modelling, "LCIMethodAndAllocation");
    m.typeOfDataSet = text(child(method, "typeOfDataSet"));
    m.LCIMethodPrinciple = text(child(method, "LCIMethodPrinciple"));
    m.deviationFromLCIMethodPrinciple = text(child(method, "deviationFromLCIMethodPrinciple|deviationsFromLCIMethodPrinciple"));
    m.allocationOrSystemExpansionPrinciples = text(child(method, "allocationOrSystemExpansionPrinciples|LCIMethodApproaches"));
    m.deviationsFromAllocationOrSystemExpansionPrinciplesExplanations = text(child(
        method, "deviationsFromAllocationOrSystemExpansionPrinciplesExplanations|deviationsFromLCIMethodApproaches"));
    m.modellingConstants = text(child(method, "modellingConstants"));
    m.deviationFromModellingConstants = text(child(method, "deviationFromModellingConstants|deviationsFromModellingConstants"));
    m.referenceToLCIMethodAndAllocationPrinciplesAndModellingConstantsDetails = readreference(
        child(method, "referenceToLCIMethodAndAllocationPrinciplesAndModellingConstantsDetails|referenceToLCAMethodDetails"));
    const XmlElement* sources = child(modelling, "dataSourcesTreatmentAndRepresentativeness");
    m.dataCompletenessPrinciples = text(child(sources, "dataCompletenessPrinciples|dataCutOffAndCompletenessPrinciples"));
    m.deviationFromDataCompletenessPrinciples =
        text(child(sources, "deviationFromDataCompletenessPrinciples|deviationsFromCutOffAndCompletenessPrinciples"));
    m.dataSelectionAndCombinationPrinciples = text(child(sources, "dataSelectionAndCombinationPrinciples"));
    m.deviationFromDataSelectionAndCombinationPrinciples = text(
        child(sources, "deviationFromDataSelectionAndCombinationPrinciples|deviationsFromSelectionAndCombinationPrinciples"));
    m.dataTreatmentAndExtrapolationsPrinciples = text(child(sources, "dataTreatmentAndExtrapolationsPrinciples"));
    m.deviationFromDataTreatmentAndExtrapolationsPrinciples = text(child(
        sources, "deviationFromDataTreatmentAndExtrapolationsPrinciples|deviationsFromTreatmentAndExtrapolationPrinciples"));
    m.referenceToDataSource = referencelist(sources, "referenceToDataSource");
    m.samplingProcedure = text(child(sources, "samplingProcedure"));
    m.useAdviceForDataSet = text(child(sources, "useAdviceForDataSet"));
    // 1.1 declares its compliance one level deeper.
    const XmlElement* conformity = child(modelling, "consistencyAndConformity");
    if (conformity == nullptr) conformity = find(modelling, {"complianceDeclarations", "compliance"});
    m.referenceToConformitySystem = readreference(child(conformity, "referenceToConformitySystem|referenceToComplianceSystem"));
    m.approvalOfOverallConformity = text(child(conformity, "approvalOfOverallConformity|approvalOfOverallCompliance"));
    m.nomenclatureAndHierarchyConformity = text(child(conformity, "nomenclatureAndHierarchyConformity|nomenclatureCompliance"));
    m.methodologicalConformity = text(child(conformity, "methodologicalConformity|methodologicalCompliance"));
    m.reviewConformity = text(child(conformity, "reviewConformity|reviewCompliance"));
    m.documentationConformity = text(child(conformity, "documentationConformity|documentationCompliance"));

    const XmlElement* administrative = child(&root, "administrativeInformation");
    const XmlElement* goal = child(administrative, "commissionerAndGoal");
    m.referenceToCommissioner = readreference(child(goal, "referenceToCommissioner"));
    m.intendedApplication = text(child(goal, "intendedApplication|intendedApplications"));
    m.referenceToPersonOrEntityGeneratingTheDataSet =
        readreference(find(administrative, {"dataGenerator", "referenceToPersonOrEntityGeneratingTheDataSet"}));
    const XmlElement* entry = child(administrative, "dataEntryBy");
    m.dateAndTimeCompleted = text(child(entry, "dateAndTimeCompleted|timeStamp"));
    m.referenceToDataSetFormat = readreference(child(entry, "referenceToDataSetFormat"));
    m.referenceToOriginOfDataSet = readreference(child(entry, "referenceToOriginOfDataSet|referenceToConvertedOriginalDataSetFrom"));
    m.referenceToPersonOrEntityEnteringTheData = readreference(child(entry, "referenceToPersonOrEntityEnteringTheData"));
    m.dataSetUseApproval = readreference(child(entry, "dataSetUseApproval|referenceToDataSetUseApproval"));
    const XmlElement* publication = child(administrative, "publicationAndOwnership");
    m.dataSetVersion = text(child(publication, "dataSetVersion"));
    m.permanentDataSetURI = text(child(publication, "permanentDataSetURI"));
    m.workflowAndPublicationStatus = text(child(publication, "workflowAndPublicationStatus"));
    m.referenceToPublication = readreference(child(publication, "referenceToPublication|referenceToUnchangedRepublication"));
    m.referenceToOwnershipOfDataSet = readreference(child(publication, "referenceToOwnershipOfDataSet"));
    m.copyright = text(child(publication, "copyright"));
    m.accessRestrictions = text(child(publication, "accessRestrictions"));
}

// Every exchange converted; a mean amount that is no number fails the file, naming the
// exchange. The amount is the resulting amount, which the format gives for calculation: the mean
// amount times the exchange's variable.
std::vector<ProcessExchange> processexchanges(const XmlElement& root, const std::string& filename, Told& told)
{
    std::vector<ProcessExchange> exchanges;
    std::optional<std::unordered_map<std::string, float>> values;   // of the variables, read when wanted
    std::size_t position = 0;
    for (const XmlElement* e : children(child(&root, "exchanges"), "exchange")) {
        ++position;
        const std::string amount = trimmedtext(child(e, "meanAmount"));
        const std::optional<float> mean = parse_num(amount, '.');
        const std::string id = attribute(e, "dataSetInternalID");
        std::string named = id.empty() ? "number " + std::to_string(position) : id;
        if (!mean) throw EImportFailed(invalid_num_text(amount) + "\nFile: " + filename + "\nExchange: " + named);
        const std::string where = "exchange " + named + " of " + filename;
        float value = *mean;
        if (const std::optional<float> resulting = parse_num(trimmedtext(child(e, "resultingAmount")), '.')) {
            value = *resulting;
        } else if (const std::string variable = trimmedtext(child(e, "referenceToVariable")); !variable.empty()) {
            if (!values) values = variables(root);
            if (const auto found = values->find(variable); found != values->end())
                value = *mean * found->second;
            else
                told.emplace_back(unresolved_tally, where + " (" + variable + ")");
        }
        ProcessExchange x{readreference(child(e, "referenceToFlowDataSet")), value, 0, 0, std::move(named)};
        // The range is given about the mean amount: it goes with the amount the variable makes.
        const double scale = *mean != 0 ? static_cast<double>(value) / *mean : 1.0;
        readuncertainty(told, *e, value, scale, where, x);
        // Only "Input" exactly makes an input; any other direction keeps the value.
        if (trimmedtext(child(e, "exchangeDirection")) == "Input") x.value = -x.value;
        exchanges.push_back(std::move(x));
    }
    return exchanges;
}

// The process the data set is read into: with "&Replace existing data" the one of the same
// name (or base name) and code, cleared of its entries (the run's report counts it); else a new one.
std::int32_t targetprocess(ImportRun& run, const std::string& name, const std::string& basename,
                           const std::string& code)
{
    std::int32_t p = 0;
    if (run.options().ecospold.replace) {
        p = processes->findbynameandcode(name, code);
        if (p == 0 && name != basename) p = processes->findbynameandcode(basename, code);
    }
    if (p != 0) {
        clearimportedprocess(p);
        run.replaced('P', p);
        return p;
    }
    if (processes->count == processes->capacity) processes->growcapacity();
    processes->insertitem(processes->count + 1);
    return processes->count;
}

// The cell's companions back to none; a cell that held nothing has none.
void clearcompanions(const EntryTables& t, std::int32_t flow, std::int32_t p)
{
    const auto i = static_cast<std::uint32_t>(flow), j = static_cast<std::uint32_t>(p);
    const auto clear = [&](auto& m, auto none) {
        if (i <= m.usedrows && j <= m.usedcolumns && m.getelement(i, j) != none) m.setelement(i, j, none);
    };
    clear(t.distr, 0U);
    clear(t.unc, 0.0F);
    clear(t.info, 0U);
    clear(t.com, std::string());
}

}  // namespace

void readprocess(ImportRun& run, const XmlElement& root, const std::string& filename)
{
    // Everything that can fail is read before the project changes.
    const XmlElement* dsi = find(&root, {processinformation, "dataSetInformation"});
    const Guid uuid = datasetuuid(trimmedtext(child(dsi, "UUID")), filename);
    Told told;
    const std::vector<ProcessExchange> exchanges = processexchanges(root, filename, told);
    TProcessMetaInformation2 meta;
    fillprocessmeta(root, uuid, meta);
    if (run.progress().cancelled()) return;
    for (const auto& [line, name] : told) {
        if (name.empty())
            run.tally(line);
        else
            run.tally(line, name);
    }

    const ELCDPageOptions& page = run.options().elcd;
    const std::string basename(trimmed(meta.baseName));
    const std::string mix(trimmed(meta.mixTypeAndLocation));
    const std::string name = mix.empty() ? basename : basename + "; " + mix;
    const std::string code(trimmed(meta.statisticalClassificationCode));
    const std::int32_t p = targetprocess(run, name, basename, code);
    const std::string author = meta.referenceToPersonOrEntityEnteringTheData.shortDescription;
    const std::int32_t region = findorhyphen(regions, std::string(trimmed(meta.location)));
    const std::int32_t stage = findorhyphen(stages, page.fullstagenames ? fullname(meta.category0, meta.category1) : meta.category0);
    {
        Tprocess& process = processes->items[p - 1];
        process.name = name;
        process.code = code;
        process.sourceid = Tsourceid{metaformat_elcd, 0, uuid};
        process.description = meta.generalComment;
        process.region = region;
        process.stage = stage;
        process.date = std::string(trimmed(meta.dateAndTimeCompleted));
        process.author = author;
    }
    if (page.withmetainformation) {
        processes->newmetainformation(p, std::move(meta));
    }
    showcounts(run);

    ElcdState& state = elcdstate(run);
    Tprocessdata& data = *processdata;
    const EntryTables economic{data.tmatrix, data.tmatrixdistr, data.tmatrixunc, data.tmatrixinfo, data.tmatrixcom};
    const EntryTables environmental{data.imatrix, data.imatrixdistr, data.imatrixunc, data.imatrixinfo, data.imatrixcom};
    int remembered = doubleentry::ask;
    for (const ProcessExchange& x : exchanges) {
        const FlowFound found = referencedflow(state, x.flow, filename);
        const Titemlabel& flow = found.label;
        if (flow.kind == ' ') {
            // A missing or unreadable flow file is named once by the look-up; a reference that
            // names no file at all would otherwise lose its exchange without a word.
            if (trimmed(x.flow.uri).empty() && isnullguid(x.flow.refObjectId))
                run.note("Not read, its flow reference names no data set: exchange " + x.named + " of " + filename +
                         (x.flow.shortDescription.empty() ? std::string() : " (" + x.flow.shortDescription + ")"));
            continue;
        }
        const bool iselementary = flow.kind == 'E';
        const EntryTables& t = iselementary ? environmental : economic;
        const float existing = matrixcell(t.values, flow.number, p);
        // In the unit of the project's flow; a spread given in amounts goes with them.
        float value = static_cast<float>(x.value * found.factor);
        const float parameter =
            x.distr == 4 ? x.parameter : static_cast<float>(x.parameter * std::abs(found.factor));
        int action = doubleentry::imported;
        if (existing != 0) {
            action = remembered;
            if (action == doubleentry::ask) {
                const std::string unit = iselementary ? environmentalflows->getunitname(flow.number)
                                                      : economicflows->getunitname(flow.number);
                DoubleEntryQuestion question;
                question.item = "Process: " + processes->getdisplayname(p);
                question.flow = iselementary ? "Environmental flow: " + environmentalflows->getdisplayname(flow.number)
                                             : "Economic flow: " + economicflows->getdisplayname(flow.number);
                question.existing = "Existing value: " + extendedtostr(existing) + " " + unit;
                question.imported = "Imported value: " + numtostr(value) + " " + unit;
                run.user().askdoubleentry(question);
                action = std::clamp(question.action, 0, 2) + 1;
                if (question.norepeat) remembered = action;
            }
            // The value kept keeps its distribution.
            if (action == doubleentry::existing) continue;
        }
        const auto i = static_cast<std::uint32_t>(flow.number), j = static_cast<std::uint32_t>(p);
        if (action == doubleentry::total) {
            value += existing;
            // A sum of two amounts is no longer what either distribution describes.
            const bool distributed = i <= t.distr.usedrows && j <= t.distr.usedcolumns && t.distr.getelement(i, j) != 0;
            if (x.distr != 0 || distributed) state.run.tally(summed_uncertainty_tally);
        }
        setmatrixcell(t.values, flow.number, p, value, false);
        clearcompanions(t, flow.number, p);
        if (x.distr != 0 && action != doubleentry::total) {
            t.distr.setelement(i, j, static_cast<std::uint32_t>(x.distr));
            t.unc.setelement(i, j, parameter);
        }
    }
    economicflows->invalidatecalculation();
    environmentalflows->invalidatecalculation();
    processes->invalidatecalculation();
    showcounts(run);
}

}  // namespace ilcd
