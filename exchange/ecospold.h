// exchange/ecospold.h: EcoSpold 1 data sets as the program reads them: unit, system-terminated
// and multioutput process data sets become processes, impact-category data sets categories
// with their factors, elementary-flow data sets environmental flows; and the translation list
// "EIID.txt" of the ecoinvent flow numbers. The format's group codes, compartments and
// uncertainty mapping live here for the writer too (exchange/ecospoldwriter.h).
//
// A file is read as a stream, one data set at a time, each imported as it comes, so that what
// is held while reading is one data set whatever the file's size. A value that does not convert
// fails the file with its name, the data set, the attribute and the text, and so does a file that
// is no whole document: the project is left as it was (what the file appended goes again, and the
// flows it found take back their names, codes and marks). With "&Replace existing data" a file
// is checked whole before its first data set is imported, and a process data set is read into
// the process of its number (ecospoldownnumber), name and location, else into the one process of
// its name, location and products that has no number telling it apart, wherever it stands in the
// list (once in a run, and only where the file holds no other data set of that name, location and
// products that finds no process by its number: twins the file numbered anew are told apart by
// what they make, never by their numbers); the process keeps its code, source id, what the data
// set leaves out, and the name and location the list shows. A data set that could be several
// processes (twins) is not read; one that finds none, or that the file cannot tell from another
// data set of the same process, is added; the run's report names each (and a product an added
// process makes that a process of the project makes too), the processes that keep a name the
// file does not give them, and counts the processes replaced. Optional numbers and booleans that are absent or empty
// read as 0 and false, as the schema allows them to be left out.
//
// A flow that a process data set lists more than once gets one entry, the signed sum of its
// exchanges (an input and an output of one flow net to their difference), and so do flows the
// import joins (the merge options, a compartment's letter case, an ecoinvent number). The run's
// report counts the exchanges added either way, and names the data sets whose reference product
// nets to zero or less: they make nothing. A summed entry's partition factor for a co-product
// is its exchanges' fractions weighed by their amounts, so that each co-product carries the
// amounts the file allocates to it; where they net to zero the report says it was not kept, and
// where they need factors outside 0..1 (an input and an output of other fractions) it names
// them. A co-product listed twice (or two the import joins) has one output slot, which adds the
// fractions of both. Published data sets name only the inputs and emissions in their
// allocations: a co-product that no allocation names keeps its own output whole (1 in its own
// slot, 0 in the others). The report also names the exchanges no allocation names (in no
// result; a co-product never), the data sets whose fractions give one exchange factors outside
// 0..1 (kept), those whose fractions of an exchange add up to 1 rather than 100 (read as
// percent all the same), and the data sets of more than one product that come in without an
// allocation. A uniform or triangular range is drawn about the mean value, the entry's value, and
// never beyond the range the file gives: where the file does not centre it on the mean value, it
// is narrowed to the part about the mean value that the file's range holds, and the report counts
// and names such ranges; where the mean value lies outside the range (or on a bound), the exchange
// is kept without a distribution, and the report names each by its data set.
// With "Data from &ecoinvent" an exchange found by its number only on a flow of another unit (or
// kind) finds or makes a flow of its own unit, and the report counts these too.
//
// An impact category's factor located GLO applies to the project's flow without a region, and one
// without a location to the flow of region GLO. A flow has one factor in a category, its first
// exchange's: subcompartments that merge keep one factor per unit of the substance, not their
// sum. The report names the factors so left out that differ, a factor's flow added beside one of
// the same name and compartment that it missed by unit, region or code, and a category that joins
// a family holding one of its name already.
#pragma once

#include "model/metainfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ImportRun;

// Larger files are refused before they are read.
inline constexpr std::uintmax_t ecospoldmaxbytes = std::uintmax_t{1} << 30;

// Values of the data sets' `type`.
namespace ecospoldtype {
inline constexpr int unitprocess = 1;
inline constexpr int systemterminated = 2;
inline constexpr int elementaryflow = 3;
inline constexpr int impactcategory = 4;
inline constexpr int multioutput = 5;
}  // namespace ecospoldtype

// What an exchange of a process is, by its inputGroup or outputGroup code.
enum class ExchangeGroup : std::uint8_t { none, economicinput, economicoutput, environmentalinput, environmentaloutput };

// inputGroup "1", "2", "3", "5" economic and "4" environmental input; without an inputGroup,
// outputGroup "0" to "3" economic and "4" environmental output; anything else none.
ExchangeGroup exchangegroup(const std::optional<std::string>& inputgroup, const std::string& outputgroup);

// A distribution in the program's codes (0 none, 1 normal, 2 uniform, 3 triangular,
// 4 lognormal) with its one parameter.
struct EntryUncertainty {
    std::int32_t distr = 0;
    float parameter = 0;
    bool nospread = false;   // a lognormal whose standard deviation gives no spread
    bool reversed = false;   // a range whose minValue is above its maxValue
    bool offrange = false;   // a range that does not hold the mean value: no distribution kept
};
// EcoSpold's uncertaintyType 1 lognormal, 2 normal, 3 triangular, 4 uniform; any other type
// none. A lognormal whose geometric standardDeviation95 is 1 or less (0 included, as published
// files write it) spreads nothing: none, marked `nospread`. A range is the width between its
// bounds, taken in order where minValue is above maxValue (marked `reversed`): the file gives a
// range, and a negative width is none.
EntryUncertainty uncertaintyfromecospold(std::int32_t type, std::string_view sd95text, float sd95, float minvalue,
                                         float maxvalue);

// The compartment of a category and subcategory: merged as the ecoinvent categories ask
// ("water"/"ocean" is "marine water", ...), else category + "_" + subcategory, or the category
// alone when the subcategory is empty. The rule is one for exchanges, impact-category factors
// and elementary-flow data sets: a flow that a file names in each of them is one flow.
std::string ecospoldcompartment(const std::string& category, const std::string& subcategory, bool merge);

struct EcospoldExchange {
    std::int32_t number = 0;
    std::string name;
    std::string location;
    std::string CASNumber;
    std::string unit;
    std::string category;
    std::string subCategory;
    std::string localCategory;
    std::string localSubCategory;
    std::string localName;
    std::string formula;
    std::string referenceToSource;
    std::string pageNumbers;
    std::string infrastructureProcess;   // as written
    std::string generalComment;
    std::optional<float> meanValue;      // none: the attribute is absent or empty
    EntryUncertainty uncertainty;
    // The range of a uniform or triangular distribution as the file gives it.
    struct Range {
        float minValue = 0;
        float maxValue = 0;
        std::optional<float> mostLikelyValue;   // a triangle's, where given
    };
    std::optional<Range> range;
    ExchangeGroup group = ExchangeGroup::none;
    bool waste = false;                  // an economic output in outputGroup 3: waste to treatment
    bool reference = false;              // an economic output in outputGroup 0: the reference product
    bool infrastructure = false;         // an economic output's infrastructureProcess read as a boolean
};

struct EcospoldAllocation {
    std::optional<std::int32_t> referenceToCoProduct;
    float fraction = 0;                  // percent
    std::vector<std::int32_t> referenceToInputOutput;
};

// A field of a process's or category's description that its data set does not hold (the
// attribute or element is absent): `to` takes it from `from`.
using KeptField = void (*)(TProcessMetaInformation1& to, const TProcessMetaInformation1& from);
using KeptSourceField = void (*)(Tsource1& to, const Tsource1& from);

struct EcospoldDataSet {
    std::int32_t number = 0;
    std::int32_t type = 0;
    // Every attribute the data set describes itself with; for an impact category its
    // description part, for an elementary flow the reference function and the location.
    TProcessMetaInformation1 meta;
    std::vector<EcospoldExchange> exchanges;
    std::vector<EcospoldAllocation> allocations;
    // What the description of a process or category does not hold: its fields whose attribute or
    // element is absent, the synonyms where it has none, the sources and persons where their
    // element is absent, and per source of `meta` its own absent attributes.
    std::vector<KeptField> absent;
    std::vector<std::vector<KeptSourceField>> absentinsources;
};

// The description read from the data set, with what the data set does not hold taken from the one
// the item had: read anew with "&Replace existing data", an item keeps there what it had, so that
// a file that leaves a field out (an older export of this program, which wrote no time-period
// text, or another program's) does not empty it. A source takes what it lacks from the item's
// first source of its number.
void keepabsent(const EcospoldDataSet& d, TProcessMetaInformation1& read, const TProcessMetaInformation1& had);

// Every `dataset` of the document, converted. Raises EImportFailed naming the file, and for a
// value that does not convert the data set, the attribute and the text. Data sets of another
// type keep their number and type only. Nothing for a document whose root is not `ecoSpold`.
std::optional<std::vector<EcospoldDataSet>> parseecospold(std::string_view text, const std::string& filename);

// The readers of the import run. A file that cannot be opened raises ECannotOpenImport, a
// malformed one EImportFailed, both before the project changes.
void readecospoldfile(ImportRun& run, const std::string& filename);
// Once the files of a run are read (also after Cancel or a failed file): the report names each
// product or waste that the data sets take in and no process makes, beside one of the same name,
// unit and kind that a process makes in another region.
void afterecospoldfiles(ImportRun& run);
// The reader on a text already read; `filename` names it in messages.
void readecospoldtext(ImportRun& run, std::string_view text, const std::string& filename);
// "EIID.txt": a heading, then per line name (one pair of quotes removed), compartment, unit
// and ecoinvent number, up to an empty line, a line that begins with a tab or one without a
// number. The listed flows the project lacks (by name and compartment) are appended.
void readecoinventtranslationlist(ImportRun& run, const std::string& filename);
void readecoinventtranslationtext(ImportRun& run, std::string_view text, const std::string& filename);

// The scanner's view of one file: the number of data sets and the texts of the columns "ID",
// "Name", "Category", "Subcategory", "Location", "Type" and "Infrastructure process". A file
// that cannot be read or is no document gives empty texts; an odd value is shown as written.
struct EcospoldFileSummary {
    std::string count;
    std::string ids;
    std::string names;
    std::string categories;
    std::string subcategories;
    std::string locations;
    std::string type;
    std::string infrastructure;
};
EcospoldFileSummary summariseecospoldfile(const std::string& filename);
EcospoldFileSummary summariseecospoldtext(std::string_view text);
// The same as the texts of the scanner's columns "#" to "Infrastructure process".
std::vector<std::string> ecospoldscancells(const std::string& filename);
