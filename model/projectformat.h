// model/projectformat.h: what a project file of each version holds, and the exact form of its
// lines. The writer and the reader both follow this file and nothing else, so a version, a
// count line or a field that exists in one of them exists in the other.
//
// A project file is text, one value per line (Ttextfile): the version line "KAVLA " + version,
// the count lines, the header (project texts, the names of the simple lists, the lock), then
// the sections from "[economic flows]" to "[project information]". Versions only ever add
// lines; Tprojectlayout says which ones a version has.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --- versions

// The twenty versions in their order; a later version holds every line of an earlier one
// unless Tprojectlayout says otherwise.
enum class Tprojectversion : std::uint8_t {
    v1_0, v2_0, v2_1, v2_2, v2_3, v2_4, v2_5, v2_6, v2_7, v2_8,
    v3_0, v3_1, v3_2, v3_3, v4_0, v4_1, v4_2, v4_3, v5_0, v5_1
};

inline constexpr std::array<std::string_view, 20> projectversions = {
    "1.0", "2.0", "2.1", "2.2", "2.3", "2.4", "2.5", "2.6", "2.7", "2.8",
    "3.0", "3.1", "3.2", "3.3", "4.0", "4.1", "4.2", "4.3", "5.0", "5.1"};

inline constexpr Tprojectversion currentprojectversion = Tprojectversion::v5_1;

// The version a text names exactly ("5.1"); nothing for any other text.
std::optional<Tprojectversion> parseprojectversion(std::string_view text);
std::string_view projectversiontext(Tprojectversion version);

// The first line: "KAVLA " + version text. A file whose first six characters differ is no
// project file.
inline constexpr std::string_view projectfilesignature = "KAVLA ";
std::string projectversionline(Tprojectversion version);

// Default file extensions of the file dialogs; the reader and writer take any name.
inline constexpr std::string_view projectextension = ".lca";
inline constexpr std::string_view clientprojectextension = ".grb";
// The backup copy of the open project: its file name with this extension.
inline constexpr std::string_view backupextension = ".LC!";
// `filename` with its extension (if any) replaced by ".LC!".
std::string backupfilenamefor(const std::string& filename);
// The time stamp a project keeps of its file (`Tproject.savedon`): the file's modification
// time as local date-time text "yyyy-mm-dd hh:mm:ss"; empty when the file cannot be read.
std::string savedontext(const std::string& filename);

// --- section header lines (from 2.2; older files have none)

namespace projectsection {
inline constexpr std::string_view economicflows = "[economic flows]";
inline constexpr std::string_view environmentalflows = "[environmental flows]";
inline constexpr std::string_view processes = "[processes]";
inline constexpr std::string_view industries = "[industries]";   // from 5.0
inline constexpr std::string_view categories = "[categories]";   // totals and families follow
inline constexpr std::string_view technologymatrix = "[technology matrix]";
inline constexpr std::string_view interventionmatrix = "[intervention matrix]";
inline constexpr std::string_view tallocationmatrix = "[tallocation matrix]";
inline constexpr std::string_view iallocationmatrix = "[iallocation matrix]";
inline constexpr std::string_view characterisationmatrix = "[characterisation matrix]";
inline constexpr std::string_view projectinformation = "[project information]";
// Written in the current version after the last line of "[project information]", only when
// the project holds something for it: values that the older layout has no line for. Readers
// that stop after the project information never see it. See the additional blocks below.
inline constexpr std::string_view additionalinformation = "[additional information]";
}  // namespace projectsection

// --- count lines

// The count lines in the order of the file, numbered as they stand in a file of the current
// version (1 units ... 32 characterisation uncertainties).
enum class Tprojectcount : std::uint8_t {
    units = 1,
    klasses,
    stages,
    compartments,
    regions,
    attributes,
    alternatives,
    processes,
    economicflows,
    environmentalflows,
    industries,
    totals,
    families,
    categories,
    technologyentries,            // economic flow x process
    industrytableentries,         // economic flow x industry
    industryinputentries,         // industry x process
    interindustryentries,         // industry x industry
    interventionentries,          // environmental flow x process
    industryinterventionentries,  // environmental flow x industry
    characterisationentries,      // category x environmental flow
    economicpartitioning1,        // first-partitioning factors of economic flows
    environmentalpartitioning1,
    economicpartitioning2,        // second partitioning
    environmentalpartitioning2,
    descriptions1,                // descriptions of the first partitioning
    descriptions2,
    industrypartitioning1,
    industrypartitioning2,
    technologyuncertainties,      // 2.2 layout; later versions still carry the line
    interventionuncertainties,
    characterisationuncertainties
};

inline constexpr std::size_t projectcountlinecount = 32;

struct Tcountline {
    Tprojectcount count;
    Tprojectversion from;          // first version with the line
    std::int32_t absentvalue;      // what a file without the line stands for
};

// Every count line in file order with its first version and its default.
extern const std::array<Tcountline, projectcountlinecount> projectcountlines;

// --- which lines a version holds

// One flag per line or group of lines whose presence depends on the version. Built from the
// version once; writer and reader test these flags and never compare versions themselves.
struct Tprojectlayout {
    Tprojectversion version = currentprojectversion;

    bool compartments = false;        // 2.0: compartment names, compartment of environmental flows
    bool codes = false;               // 2.1: codes of flows, processes, categories
    bool sectionheaders = false;      // 2.2: a header line before each section
    bool uncertaintycounts = false;   // 2.2: count lines 30 to 32
    bool familyuncertainty = false;   // 2.2: kind and uncertainty in the family blocks
    bool densekindlayout = false;     // 2.2 only: dense kind blocks and uncertainty lists
    bool entrykinds = false;          // 2.3: kind (and uncertainty) in every matrix entry
    bool alternativelist = false;     // 2.4: count of alternatives, any number of them
    bool families = false;            // 2.5: families, one block per family in each category
    bool processallocation = false;   // 2.6: allocation triple per flow and process
    bool alternativeentries = false;  // 2.6: alternatives as entry lists, not one value per flow
    bool familyflags = false;         // 2.6: "without normalisation" and "equal weights"
    bool stages = false;              // 2.7
    bool klasses = false;             // 2.8
    bool totals = false;              // 3.0: total sets; the total set of families
    bool rescaling = false;           // 3.1
    bool costs = false;               // 3.2: cost of alternatives, cost unit
    bool protection = false;          // 3.3: five permissions and the password
    bool regions = false;             // 4.0: region names, region of processes
    bool familyunit = false;          // 4.0: unit and "no year" of families
    bool economicflowprice = false;   // 4.1
    bool itemregions = false;         // 4.1: region of environmental flows, categories, totals
    bool datasetnumbers = false;      // 4.2
    bool economicflowregion = false;  // 4.2
    bool inversionoptions = false;    // 4.2: inversion and pseudo-inversion method, precision
    bool infrastructure = false;      // 4.3: infrastructure flag of economic flows
    bool secondpartitioning = false;  // 4.3: its factors and the partitioning descriptions
    bool completeness = false;        // 4.3: completeness and skip-empty
    bool industries = false;          // 5.0: industries and their tables and factors
    bool joinedlines = false;         // 5.0: unit and allocation lines with tab-joined fields
    bool blockflags = false;          // 5.0: the four block flags
    bool attributes = false;          // 5.1: attributes and the values of every flow
    bool financialflags = false;      // 5.1
    bool additionalinformation = false;   // 5.1: the block after the project information
    // Project lines that old versions carried and later ones dropped (written, never read).
    bool includelabelsline = false;   // 2.0 to 3.0
    bool detailslines = false;        // 2.1 to 3.0: full details and digits
    bool montecarloline = false;      // 2.2 to 3.0

    explicit Tprojectlayout(Tprojectversion v = currentprojectversion);

    // Whether the version has this count line.
    bool has(Tprojectcount count) const;
    // The count lines of the version, in file order.
    std::vector<Tprojectcount> countlines() const;
};

// --- field values as the file holds them

// The per-flow allocation triple of files before 2.6 carries no data of the present model:
// the writer writes this one (not truncated, no equivalent flow, exchange 1).
inline constexpr std::int32_t formerallocationtruncate = 0;
inline constexpr std::int32_t formerallocationequivalent = 0;
inline constexpr float formerallocationexchange = 1;

// Economic-flow kind: the file holds 1 for a good and anything else for a waste; the model
// 0 good, 1 waste.
std::int32_t filekind(std::uint8_t kind);
std::uint8_t modelkind(std::int32_t filekind);

// Cut-off: the file holds 0 in the system, 1 cut off by the user, 2 cut off automatically;
// the model 1, 0 and 2. Any other file value reads as 2.
std::int32_t filecutoff(std::uint8_t cutoff);
std::uint8_t modelcutoff(std::int32_t filecutoff);

// Partitioning basis: the file holds the model's basis minus 1 ("-1" none .. "5" attribute).
inline constexpr std::uint8_t attributebasis = 6;   // model value of the attribute basis
inline constexpr std::uint8_t flexiblebasis = 5;    // both bases of processes from files before 5.0
std::int32_t filebasis(std::uint8_t basis);
std::uint8_t modelbasis(std::int32_t filebasis);

// Rescaling is written as 1 or 2, any other value as 0.
std::int32_t filerescaling(std::int32_t rescaling);
// Solution method 0 in a file stands for 1.
std::int32_t modelsolutionmethod(std::int32_t filemethod);

// --- joined lines (from 5.0)

// Fields of a joined line, separated by one tab: integers in decimal, the one number in
// seven significant digits with "." whatever the decimal separator, flags "1" or "0".
std::string joinedint(std::int32_t n);
std::string joinednum(float x);
std::string joinedflag(bool b);
std::string joinfields(const std::vector<std::string>& fields);

// The unit line of processes, industries, categories and families (and the region line of
// totals) from 5.0: value, tab, locked flag.
std::string joinedlockedline(std::int32_t value, bool locked);
// The allocation line of a process from 5.0: method, basis 1 and basis 2 as file bases, then
// attribute 1 when basis 1 is the attribute basis and attribute 2 when basis 2 is.
std::string joinedallocationline(std::uint8_t method, std::uint8_t basis1, std::uint8_t basis2,
                                 std::int32_t attribute1, std::int32_t attribute2);
// The cost line of an alternative from 5.0: cost, tab, locked flag.
std::string joinedcostline(float cost, bool locked);

// --- texts

// A text with line breaks would become several lines and shift every later value. Each CR is
// written as U+2029 and each LF as U+2028 (so CR LF becomes both, in that order); the reader
// turns them back. Texts without line breaks are written unchanged, so files written before
// this rule read as they always did; a text that held U+2028 or U+2029 itself reads back
// with line breaks in their place.
std::string encodefiletext(std::string_view text);
std::string decodefiletext(std::string_view line);

// --- the additional information (current version, after the project information)
//
// "[additional information]", then blocks until the end of the file. A block is its key line,
// a count line n and n value lines, one value per item of its kind in file order. A reader
// skips the n lines of a key it does not know; a block is written only when some item holds
// a value other than its default, and the section line only when a block follows.
namespace additionalblock {
inline constexpr std::string_view environmentalflowprices = "environmental flow prices";   // numbers
inline constexpr std::string_view industryprices = "industry prices";                       // numbers
inline constexpr std::string_view alternativecodes = "alternative codes";                   // texts
inline constexpr std::string_view activealternatives = "active alternatives";               // flags
inline constexpr std::string_view industrypermission = "edit industries";                   // one flag
}  // namespace additionalblock

// --- number lines, read fast

// A whole-number or number line in the plain forms the writer puts (blanks around it, an
// optional "-", digits with at most one ".", an optional exponent), read without a copy and
// rounded exactly as std::from_chars rounds. Nothing for every other text, and for a value
// whose exact rounding needs the general way (far exponents, long mantissas, a rounding that
// lands exactly between two singles, values beyond the normal range of a single): the caller
// then takes its general parse.
std::optional<float> parse_plain_number(std::string_view text);
// The same into `number`, true when read: the form a loop over a million lines calls, as a
// float and a flag handed back together cost a trip through memory.
bool parse_plain_number(std::string_view text, float& number);
// A value line without the blanks and tabs around it.
inline std::string_view without_file_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Blanks around it, an optional "+", then what std::from_chars takes as an int32_t. Inline: a
// data matrix has a million of these lines.
inline std::optional<std::int32_t> parse_plain_integer(std::string_view text)
{
    text = without_file_blanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;   // |INT32_MIN|
    std::uint64_t value = 0;
    for (const char c : text) {
        const unsigned d = static_cast<unsigned>(c) - '0';
        if (d >= 10) return std::nullopt;
        value = value * 10 + d;
        if (value > limit) return std::nullopt;
    }
    if (!negative && value == limit) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

