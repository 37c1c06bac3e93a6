// editors/metabinding.h: what the meta-information editors show of a record, without a window.
// Each record has a view: the texts, checks, choices and rows its editor shows, filled from the
// record, checked and stored back on OK; the editors only copy a view into their controls and
// out again. Beside the views stand the code lists of the EcoSpold editors, the rules of their
// name lists, masks, person and source lists, and the list operations and grids of the ELCD
// editors. The project side (the item editor's and the Edit flow dialog's View) is at the end.
//
// Nothing here adds to the project while a record is shown: a unit or region name that names no
// item is shown as it is and added on OK only.
#pragma once

#include "model/metainfo.h"
#include "toolkit/griddata.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --- the clock of "Now" and of new source data sets

// The local date and time; tests set a fixed one.
using LocalClock = std::function<std::tm()>;
// Installs `clock` (empty: the system's) and returns the one installed before.
LocalClock setlocalclock(LocalClock clock);
// "yyyy-MM-ddTHH:mm", 16 characters, whatever the locale.
std::string nowtext();
// "yyyy-MM-ddTHH:mm:ss".
std::string nowtextwithseconds();

// --- small rules of the boxes

// A mask of the EcoSpold editors ("000000\-00\-0;1;0": 0 a required digit, 9 an optional one, "\"
// before a literal) as a Qt input mask (9 required, 0 optional). The blank is always a space: a
// digit as blank would make typed digits vanish from the text.
std::string qtinputmask(std::string_view editmask);
// What a mask edit's text stores: empty when it holds nothing but the mask's literals ("--" of an
// empty CAS number), else the text.
std::string maskedvalue(const std::string& text, std::string_view qtmask);

// A whole decimal 32-bit integer, an optional sign first; nothing for any other text.
std::optional<std::int32_t> integervalue(std::string_view text);
// "'" + text + "' is not a valid integer value".
std::string invalidinteger(std::string_view text);

// A pick list of item names: the names, the record's text after them when no name equals it (so
// that it shows without being added), then the "new ..." entry. `position` is the last name equal
// to the text, or the text's own entry; -1 for an empty text that names no item.
struct NameChoice {
    std::vector<std::string> entries;
    int position = -1;
    int newentry = 0;   // the "new unit ..." entry
};
NameChoice namechoice(const std::vector<std::string>& names, const std::string& text, const std::string& newentry);
// The item names 1..count of a list.
template <class List>
std::vector<std::string> itemnames(const List& list)
{
    std::vector<std::string> names;
    for (std::int32_t k = 1; k <= list.count; ++k) names.push_back(list.getname(k));
    return names;
}

// The last entry equal to the text, -1 when none is.
int lastequal(const std::vector<std::string>& entries, const std::string& text);

// --- the code lists of the EcoSpold editors

const std::vector<std::string>& sourcetypetexts();       // "0 (Undefined)" .. "7 (Questionnaires)"
const std::vector<std::string>& qualitynetworktexts();   // "0 (-)", "1 (ecoinvent)"
const std::vector<std::string>& datapublishedintexts();
const std::vector<std::string>& accessrestrictedtexts(); // "0 (Public)" .. "3 (Institute)", "-"
const std::vector<std::string>& datasettypetexts();      // "0 (System non-terminated)" .. "5 (...)"
const std::vector<std::string>& energyvaluestexts();     // "0 (Undefined)" .. "2 (Gross values)"

// A source type as the sources grid shows it; empty for a type outside 0..7.
std::string sourcetypetext(std::int32_t type);
// The type a grid cell names: the digit it begins with; an empty cell (or one that begins with no
// digit) keeps `stored`.
std::int32_t sourcetypeofcell(const std::string& cell, std::int32_t stored);
// "0".."3" at 0..3, empty at 4, -1 (nothing selected) for any other text.
int accessposition(const std::string& text);
// The text of a position; -1 keeps `stored`.
std::string accesstext(int position, const std::string& stored);

// --- the EcoSpold data-set information

struct DatasetInformationView {
    int type = 0;           // position in the (disabled) type list
    int energyvalues = 0;
    bool impactassessmentresult = false;
    std::string timestamp;
    std::string version;
    std::string internalversion;
    std::string languagecode;
    std::string locallanguagecode;
    bool operator==(const DatasetInformationView&) const = default;
};
DatasetInformationView datasetinformationview(const TDatasetInformation& record);
// The type is shown but never changed.
void storedatasetinformation(const DatasetInformationView& view, TDatasetInformation& record);

// --- the EcoSpold process and category editor

// The free texts of the process editor, each in its edit box.
enum class Meta1Text : std::uint8_t {
    name, localname, category, subcategory, localcategory, localsubcategory, generalcomment, geographytext,
    timeperiodtext, startyear, endyear, productionvolume, samplingprocedure, extrapolations,
    uncertaintyadjustments, proofreadingdetails, pagenumbers, percent,
    // processes only
    includedprocesses, formula, casnumber, statisticalclassification, technologytext,
};
inline constexpr std::size_t meta1textcount = 23;
inline constexpr std::size_t meta1sharedcount = 18;   // the texts a category has too

using GridRows = std::vector<std::vector<std::string>>;

struct ProcessMeta1View {
    bool category = false;   // an impact category's record: shown for reading only
    std::string number;      // an empty text for a category
    std::array<std::string, meta1textcount> texts;
    bool infrastructureprocess = false;
    bool infrastructureincluded = false;
    bool datasetrelatestoproduct = false;
    bool datavalidforentireperiod = false;
    bool copyright = false;
    std::string amount;      // read-only
    std::string unit;        // names, as the pick lists show them
    std::string location;
    std::vector<std::string> synonyms;
    int qualitynetwork = 0;
    int datapublishedin = 0;
    int accessrestrictedto = -1;
    // The stored validator, data-entry person, data generator and published source as text; OK
    // takes the entries then chosen (empty: none).
    std::string validator;
    std::string dataentryperson;
    std::string datagenerator;
    std::string publishedsource;
    GridRows sources;   // 15 cells a row, as the sources grid shows them
    GridRows persons;   // 8 cells a row
    DatasetInformationView datasetinformation;
    bool operator==(const ProcessMeta1View&) const = default;
};
ProcessMeta1View processmeta1view(const TProcessMetaInformation1& record);
ProcessMeta1View categorymeta1view(const TCategoryMetaInformation1& record);
// Empty when OK may store; else the first conversion error: the number, a source's number or
// year, a person's number (an empty source year or grid number reads as 0).
std::string checkmeta1view(const ProcessMeta1View& view);
// Stores the view: checks first and raises EConvertError with the check's text before anything
// changes. The amount is shown only and stays as stored.
void storeprocessmeta1(const ProcessMeta1View& view, TProcessMetaInformation1& record);

// The grids: the header row and one row per source or person.
GridData sourcesgrid(const GridRows& rows);
GridData personsgrid(const GridRows& rows);
// A new row: number "0", type "0 (Undefined)", the rest empty.
std::vector<std::string> newsourcerow();
std::vector<std::string> newpersonrow();
// The numbers (first cells) of the rows: what the person and published-source lists offer.
std::vector<std::string> rownumbers(const GridRows& rows);

// --- the EcoSpold flow editor

enum class Flow1Text : std::uint8_t {
    name, localname, category, localcategory, subcategory, localsubcategory, formula, casnumber,
    referencetosource, pagenumbers,
};
inline constexpr std::size_t flow1textcount = 10;

struct FlowMeta1View {
    bool economic = true;   // environmental flows have no infrastructure box
    std::string number;
    bool datasetrelatestoproduct = false;
    std::array<std::string, flow1textcount> texts;
    std::string location;
    std::string unit;
    bool infrastructureprocess = false;
    DatasetInformationView datasetinformation;
    bool operator==(const FlowMeta1View&) const = default;
};
// An economic flow's infrastructure text other than TRUE or FALSE (any case) reads as false;
// `warning` then gets the text to show.
FlowMeta1View flowmeta1view(const TFlowMetaInformation1& record, bool economic, std::string& warning);
std::string checkflowmeta1view(const FlowMeta1View& view);
// Raises EConvertError before anything changes. An economic flow's infrastructure is stored as
// "TRUE" or "FALSE"; an environmental flow's text is never rewritten.
void storeflowmeta1(const FlowMeta1View& view, TFlowMetaInformation1& record);

// --- ILCD references and their lists

bool samereference(const Treference2& a, const Treference2& b);

// The reference lists of the ELCD process editor, entry r counted from 1. Details: the reference
// dialog on entry r; an entry cleared there (null refObjectId) leaves the list. Add: a new empty
// entry through the dialog, kept only when it then names a data set. Both return whether the
// list changed.
bool editlistentry(std::vector<Treference2>& list, int r);
bool addlistentry(std::vector<Treference2>& list);
// Removes entry r (1..size), the later ones moving up; false outside the list.
template <class T>
bool removeentry(std::vector<T>& list, int r)
{
    if (r < 1 || r > static_cast<int>(list.size())) return false;
    list.erase(list.begin() + (r - 1));
    return true;
}

// One column headed "Short description (" + count + ")", one row per entry.
GridData shortdescriptiongrid(const std::vector<Treference2>& list);
// Two columns "#" and `heading`: the number and the short description of each entry.
GridData numberedreferencegrid(const std::vector<Treference2>& list, const std::string& heading);

// --- the ELCD process editor

enum class Process2Text : std::uint8_t {
    basename, mixtypeandlocation, synonyms, categorylevel0, categorylevel1, statisticalclassificationcode,
    generalcomment, referencetype, referencetoreferenceflow, referenceyear, datasetvaliduntil,
    timerepresentativitydescription, location, descriptionofrestrictions, technologydescription,
    technologicalapplicability, typeofdataset, lcimethodprinciple, deviationfromlcimethodprinciple,
    allocationprinciples, deviationsfromallocationprinciples, modellingconstants,
    deviationfrommodellingconstants, datacompleteness, deviationfromdatacompleteness, dataselectionprinciples,
    deviationfromdataselectionprinciples, datatreatmentprinciples, deviationfromdatatreatmentprinciples,
    samplingprocedure, useadvicefordataset, approvalofoverallconformity, nomenclatureconformity,
    methodologicalconformity, reviewconformity, documentationconformity, intendedapplication,
    dateandtimecompleted, datasetversion, permanentdataseturi, workflowandpublicationstatus, copyright,
    accessrestrictions,
};
inline constexpr std::size_t process2textcount = 43;

// The eleven single references, in the record's order.
enum class Process2Reference : std::uint8_t {
    source, lcimethoddetails, conformitysystem, commissioner, datagenerator, datasetformat, originofdataset,
    dataentryperson, datasetuseapproval, publication, ownership,
};
inline constexpr std::size_t process2referencecount = 11;
// 'S' source or 'C' contact: what the reference dialog's Select offers.
char referencekind(Process2Reference reference);
// Its box is a link to the target's digital file (else an "Open" button opens it).
bool referencelink(Process2Reference reference);

struct ProcessMeta2View {
    std::string uuid;   // guidtostr: empty for the null GUID
    std::array<std::string, process2textcount> texts;
    std::array<Treference2, process2referencecount> references;
    std::vector<Treference2> flowdiagrams;
    std::vector<Treference2> datasources;
    bool operator==(const ProcessMeta2View& other) const;
};
ProcessMeta2View processmeta2view(const TProcessMetaInformation2& record);
// Empty, or the text of a UUID that is no GUID.
std::string checkprocessmeta2view(const ProcessMeta2View& view);
void storeprocessmeta2(const ProcessMeta2View& view, TProcessMetaInformation2& record);

// --- the ELCD flow editor

enum class Flow2Text : std::uint8_t {
    basename, treatmentstandardsroutes, mixtypeandlocation, flowproperties, synonyms, categorylevel0,
    categorylevel1, casnumber, sumformula, generalcomment, referencetoreferenceflowproperty, locationofsupply,
    typeofdataset, dateandtimecompleted, datasetversion, permanentdataseturi, copyright, accessrestrictions,
};
inline constexpr std::size_t flow2textcount = 18;

struct FlowMeta2View {
    bool economic = true;   // location of supply; environmental flows: supported methods
    std::string uuid;
    std::array<std::string, flow2textcount> texts;
    std::vector<Tstatisticalclassification> classifications;
    std::vector<Treference2> supportedmethods;
    Treference2 datasetformat;
    Treference2 dataenteredby;
    Treference2 ownership;
    GridRows properties;                      // 8 cells a row, as the flow property grid
    std::vector<Treference2> propertyreferences;   // element r belongs to row r
    bool operator==(const FlowMeta2View& other) const;
};
FlowMeta2View flowmeta2view(const TFlowMetaInformation2& record, bool economic);
std::string checkflowmeta2view(const FlowMeta2View& view);
// One property per element of `propertyreferences`, its other values from the row of that number.
void storeflowmeta2(const FlowMeta2View& view, TFlowMetaInformation2& record);

// The grids of the flow editor.
GridData classificationgrid(const std::vector<Tstatisticalclassification>& classifications);
// The sources of classification r; only the header row when r names none.
GridData classificationsourcegrid(const std::vector<Tstatisticalclassification>& classifications, int r);
GridData completenessgrid(const std::vector<Tcompletenessavailabilityimpactfactors>& factors);
GridData flowpropertygrid(const GridRows& rows);
// A property read from a data set: its reference, the next free internal ID, no values.
void addflowproperty(FlowMeta2View& view, const Treference2& reference);

// What the buttons beside the flow editor's lists may do, from the lists and their current rows.
struct Flow2ListState {
    bool classificationeditdelete = false;   // "Edit ..." and "Delete ..." of the classifications
    bool sourceadd = false;                  // "Add ..." of the classification's sources
    bool sourceeditdelete = false;
    bool methodeditdelete = false;
    bool completenesseditdelete = false;
};
Flow2ListState flow2liststate(const FlowMeta2View& view, int classificationrow, std::size_t completenesscount);

// --- the project side

// The ELCD folder: the program setting "ELCDpath".
std::string elcdfolder();
// The file inside the ELCD folder that a uri names; empty when it names none (elcdfilepath).
std::string elcdpath(const std::string& uri);
// The folder of the ELCD folder's data sets of one kind ("sources", "contacts", ...).
std::string elcdsubfolder(const std::string& name);
// The uri of a chosen file as the data set folder `subfolder` names it ("..\sources\x.xml"), or,
// with no subfolder, the bare file name. Nothing when the file does not lie in that folder: such
// a uri would name another file, or none.
std::optional<std::string> urioffile(const std::string& filename, const std::string& subfolder);
// The message that refuses a file outside the folder its uri names.
std::string outsidefoldermessage(const std::string& filename, const std::string& subfolder);

// The unit and region pick lists of an EcoSpold editor for the names its record holds, with
// "new unit ..." and "new region ..." at their ends.
struct MetaNameLists {
    NameChoice units;
    NameChoice regions;
};
MetaNameLists metanamelists(const std::string& unit, const std::string& location);

// OK of the process editors: checks, stores the view into process i's record of its format,
// adds the unit and region names the record now holds, lets the process take its fields from the
// record and marks the project modified when the record or the process changed. The check's
// text raised as EConvertError leaves everything as it was.
void takeprocessmeta1(std::int32_t process, const ProcessMeta1View& view);
void takeprocessmeta2(std::int32_t process, const ProcessMeta2View& view);
// OK of the flow editors, flow i of kind 'G' or 'E'. EcoSpold records give their fields back to
// the flow (name, code, class or compartment, region, unit); ELCD records do not.
void takeflowmeta1(char kind, std::int32_t flow, const FlowMeta1View& view);
void takeflowmeta2(char kind, std::int32_t flow, const FlowMeta2View& view);
